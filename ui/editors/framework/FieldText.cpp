// The editors' text conversions.
#include "editors/framework/FieldText.h"

#include <cmath>
#include <limits>

#include "editors/framework/EditorEnvironment.h"
#include "platform/NumberText.h"
#include "platform/Variant.h"
#include "shell/MMessage.h"
#include "shell/Services.h"

namespace velmoraui::editors::fieldtext {

// Reads the text of the editors' boxes by two routes. The strict one reports unusable text as no
// value, with StrictWhole building on StrictNumber and RoundHalfEven; the tolerant one leaves the
// conversion to Services.
std::optional<double> StrictNumber(const std::string& text) {
  std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return std::nullopt;
  const std::size_t last = text.find_last_not_of(' ');
  double value = 0;
  if (!platform::TryParseNumber(text.substr(first, last - first + 1), value) || !std::isfinite(value))
    return std::nullopt;
  return value;
}

// Relies on the default floating-point rounding mode: 2.5 gives 2 and 3.5 gives 4.
double RoundHalfEven(double value) { return std::nearbyint(value); }

std::optional<int32_t> StrictWhole(const std::string& text) {
  const std::optional<double> value = StrictNumber(text);
  if (!value) return std::nullopt;
  const double whole = RoundHalfEven(*value);
  // Tested after rounding, because casting a double beyond the range is undefined: 2147483647.4
  // passes as 2147483647, while 2147483647.5 rounds to 2147483648 and is refused.
  if (whole < std::numeric_limits<int32_t>::min() || whole > std::numeric_limits<int32_t>::max()) return std::nullopt;
  return static_cast<int32_t>(whole);
}

int32_t TolerantWhole(const std::string& text) { return Services::ValueToLong(platform::Variant(text)); }

double TolerantNumber(const std::string& text) { return Services::ValueToDouble(platform::Variant(text)); }

void RefuseField(EditorEnvironment& env, const std::string& field, const std::string& text, const std::string& why) {
  env.messages.MessageShow("The value \"" + text + "\" of " + field + " cannot be stored: " + why, 48, "");
}

}  // namespace velmoraui::editors::fieldtext
