// Inverse-distance resampler settings.
#include "gridding/InverseDistance.h"

#include <cmath>

#include "format/FormatTypes.h"
#include "format/PropertyBag.h"
#include "platform/Error.h"

namespace bksurface {

// Changes the weighting power through a checked setter that raises an event, and saves and loads
// it through one shared property declaration. Loading goes around the setter, so neither the range
// check nor the event applies there.
void InverseDistance::SetWeightingPower(double value) {
  // Two comparisons instead of !=: NaN fails both, so it is dropped here without an error or
  // event.
  if (!(value < weightingPower_ || value > weightingPower_)) return;
  constexpr double kTolerance = 2.22044604925031e-16;
  // Both tests hold only for values of -2.22e-16 or lower: -1 raises, while 0 and -1e-17 are
  // stored.
  if (std::fabs(value) >= kTolerance && value < kTolerance)
    platform::Raise(platform::err::kInvalidProcedureCall, "bkSurface.InverseDistance",
                    "Weighting power must be greater than or equal to 0");
  weightingPower_ = value;
  PropertyChanged.Raise("Weighting");
}

void InverseDistance::Let(double InverseDistanceFormat::*member, double value) {
  if (member == &InverseDistanceFormat::weightingPower) return SetWeightingPower(value);
  RaiseInvalidValue(Properties().ClassName());
}

const FormatProperties<InverseDistanceFormat>& InverseDistance::Properties() {
  static const FormatProperties<InverseDistanceFormat> properties = [] {
    FormatProperties<InverseDistanceFormat> p("InverseDistance");
    p.Add("Weighting", &InverseDistanceFormat::weightingPower, 2.0);
    return p;
  }();
  return properties;
}

void InverseDistance::WriteProperties(std::string_view prefix, PropertyBag& bag) const {
  Properties().Write(prefix, bag, Format());
}

InverseDistanceFormat InverseDistance::ReadFormat(std::string_view prefix, const PropertyBag& bag) {
  return Properties().Read(prefix, bag);
}

}  // namespace bksurface
