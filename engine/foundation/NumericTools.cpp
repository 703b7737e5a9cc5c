// The shared numeric tools.
#include "foundation/NumericTools.h"

#include "utilities/CInterpolate.h"
#include "utilities/CMathUtils.h"
#include "utilities/CTrigonometry.h"

namespace velmora {

// Each accessor builds its tool on the first call and returns that same const instance afterwards;
// function-local statics make this first construction thread-safe and independent of start-up
// order.
const bku::CInterpolate& Interpolation() noexcept {
  static const bku::CInterpolate interpolation;
  return interpolation;
}

const bku::CMathUtils& MathTools() noexcept {
  static const bku::CMathUtils math;
  return math;
}

const bku::CTrigonometry& Trigonometry() noexcept {
  static const bku::CTrigonometry trigonometry;
  return trigonometry;
}

}  // namespace velmora
