// Inverse-distance resampler settings.
#include "gridding/InverseDistance.h"

#include <cmath>

#include "platform/Error.h"

namespace bksurface {

void InverseDistance::SetWeightingPower(double value) {
  if (!(value < weightingPower_ || value > weightingPower_)) return;
  constexpr double kTolerance = 2.22044604925031e-16;
  if (std::fabs(value) >= kTolerance && value < kTolerance)
    platform::Raise(platform::err::kInvalidProcedureCall, "bkSurface.InverseDistance",
                    "Weighting power must be greater than or equal to 0");
  weightingPower_ = value;
  PropertyChanged.Raise("Weighting");
}

}  // namespace bksurface
