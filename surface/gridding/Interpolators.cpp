// The library's interpolators by resampler type.
#include "gridding/Interpolators.h"

#include <string>

#include "platform/Error.h"

namespace bksurface {

std::unique_ptr<IInterpolator> CreateInterpolator(EResamplerType type) {
  std::string name;
  switch (type) {
    case bkcResamplerTypeInverseDistance:
      name = "The inverse-distance resampler";
      break;
    case bkcResamplerTypeKriging:
      name = "The kriging resampler";
      break;
    case bkcResamplerTypeNNGridR:
      name = "The natural-neighbour resampler";
      break;
    default:
      platform::Raise(platform::err::kInvalidProcedureCall, "bkContour.Dataset",
                      "Resampler type " + std::to_string(static_cast<int32_t>(type)) + " is not known");
  }
  platform::Raise(platform::err::kInvalidProcedureCall, "bkContour.Dataset", name + " is not available yet");
}

}  // namespace bksurface
