// MTestRunner: collects the built-in self-tests of the control's maths, coordinate-geometry and
// scale modules into three parallel tables (name, "True" or "False", message) indexed 1 to 500;
// an entry with an empty name is free.
#pragma once

#include <cstdint>

#include "platform/SafeArray.h"

namespace bksurface::MTestRunner {

inline constexpr int32_t kTableSize = 500;

/// Resizes the tables to 1 to 500 (emptying them) and runs the maths, geometry and scale
/// modules' self-tests in this order, each into the entries after the last one written.
void RunTests(platform::StringArray& names, platform::StringArray& results, platform::StringArray& messages);

/// The number of named entries whose result does not read true.
int32_t CountFailures(const platform::StringArray& names, const platform::StringArray& results);

}  // namespace bksurface::MTestRunner
