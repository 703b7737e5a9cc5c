// Master properties.
#include "control/axes/MasterProperties.h"

#include "format/FormatTypes.h"
#include "platform/Error.h"

namespace bksurface {

// Refuses a line whose draw style lies outside solid to dash-dot-dot, both ends allowed, raising
// an error that carries the property name and the refused value.
void CheckMasterLineStyle(const LineFormat& line, std::string_view prefix, std::string_view source) {
  if (line.drawStyle < bkcDrawStyleSolid || line.drawStyle > bkcDrawStyleDashDotDot)
    platform::Raise(platform::err::kInvalidPropertyValue, std::string(source),
                    "Invalid property value: " + Key(prefix, "DrawStyle") + " = " + std::to_string(line.drawStyle));
}

}  // namespace bksurface
