// The library's interpolators by resampler type.
#include "gridding/Interpolators.h"

#include <string>

#include "gridding/CInterpolatorInverseDistance.h"
#include "gridding/CInterpolatorKriging.h"
#include "gridding/CInterpolatorNNGridR.h"
#include "platform/Error.h"

namespace bksurface {

// Maps a resampler type to a newly made interpolator that the caller owns, not yet initialised,
// and raises an error that gives the type's number when no case matches.
std::unique_ptr<IInterpolator> CreateInterpolator(EResamplerType type) {
  switch (type) {
    case bkcResamplerTypeInverseDistance:
      return std::make_unique<CInterpolatorInverseDistance>();
    case bkcResamplerTypeKriging:
      return std::make_unique<CInterpolatorKriging>();
    case bkcResamplerTypeNNGridR:
      return std::make_unique<CInterpolatorNNGridR>();
    // The type for no resampling also ends here, as does a number cast to the enum without a case.
    default:
      platform::Raise(platform::err::kInvalidProcedureCall, "bkContour.Dataset",
                      "Resampler type " + std::to_string(static_cast<int32_t>(type)) + " is not known");
  }
}

}  // namespace bksurface
