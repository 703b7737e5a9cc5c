// The general routines behind the fast paths of AppendNumberText and TryParseNumber. They give the
// same results for every input; they stay callable so that tests can hold the fast paths to them.
#pragma once

#include <string>
#include <string_view>

namespace platform::detail {

/// AppendNumberText without its fast path for whole numbers.
void AppendNumberTextGeneral(std::string& out, double v);
/// TryParseNumber without its fast path for plain text with "." as the point.
bool TryParseNumberGeneral(std::string_view text, double& out, char decimalSeparator);

}  // namespace platform::detail
