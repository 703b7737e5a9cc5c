// Rotation of a point about a centre.
#include "foundation/MLibTransform.h"

#include <cmath>

namespace velmora::MLibTransform {

// Turns the offset from the centre; inputs are copies, so the outputs may be the caller's own x
// and y.
void RotatePoint(double cx, double cy, double x, double y, double angleDegrees, double& rotatedX,
                 double& rotatedY) noexcept {
  const double a = angleDegrees * 0.017453293;
  const double c = std::cos(a);
  const double s = std::sin(a);
  // About (0, 0), 90 degrees takes (1, 0) to roughly (0, 1).
  rotatedX = cx + c * (x - cx) - s * (y - cy);
  rotatedY = cy + (x - cx) * s + (y - cy) * c;
}

}  // namespace velmora::MLibTransform
