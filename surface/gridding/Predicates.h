// Exact-sign geometric predicates for the triangulation: orientation of three points and the
// position of a point against the circle through three others. A fast floating-point evaluation
// answers whenever its error bound proves the sign; otherwise the sign is computed exactly with
// floating-point expansions, so no decision rests on a rounded zero. The fast evaluation is inline,
// so that the triangulation's inner loops pay no call for the common case.
#pragma once

#include <cmath>

namespace bksurface {

namespace predicates_detail {

inline constexpr double kUnitRoundoff = 1.1102230246251565e-16;  // 2^-53
inline constexpr double kOrientBound = (3.0 + 16.0 * kUnitRoundoff) * kUnitRoundoff;
inline constexpr double kInCircleBound = (10.0 + 96.0 * kUnitRoundoff) * kUnitRoundoff;

// The signs computed exactly (the value's sign is the exact determinant's).
double Orient2dExact(double ax, double ay, double bx, double by, double cx, double cy);
double InCircleExact(double ax, double ay, double bx, double by, double cx, double cy, double dx, double dy);

}  // namespace predicates_detail

/// Positive when a, b, c turn counter-clockwise, negative when clockwise, 0 exactly when collinear.
inline double Orient2d(double ax, double ay, double bx, double by, double cx, double cy) {
  const double left = (ax - cx) * (by - cy);
  const double right = (ay - cy) * (bx - cx);
  const double det = left - right;
  double sum = 0.0;
  if (left > 0.0) {
    if (right <= 0.0) return det;
    sum = left + right;
  } else if (left < 0.0) {
    if (right >= 0.0) return det;
    sum = -left - right;
  } else {
    return det;
  }
  const double bound = predicates_detail::kOrientBound * sum;
  if (det >= bound || -det >= bound) return det;
  return predicates_detail::Orient2dExact(ax, ay, bx, by, cx, cy);
}

/// For a, b, c counter-clockwise: positive when d lies inside their circle, negative outside, 0
/// exactly on it (the sign flips for clockwise a, b, c).
inline double InCircle(double ax, double ay, double bx, double by, double cx, double cy, double dx, double dy) {
  const double adx = ax - dx, ady = ay - dy;
  const double bdx = bx - dx, bdy = by - dy;
  const double cdx = cx - dx, cdy = cy - dy;
  const double bdxcdy = bdx * cdy, cdxbdy = cdx * bdy;
  const double alift = adx * adx + ady * ady;
  const double cdxady = cdx * ady, adxcdy = adx * cdy;
  const double blift = bdx * bdx + bdy * bdy;
  const double adxbdy = adx * bdy, bdxady = bdx * ady;
  const double clift = cdx * cdx + cdy * cdy;
  const double det = alift * (bdxcdy - cdxbdy) + blift * (cdxady - adxcdy) + clift * (adxbdy - bdxady);
  const double permanent = (std::fabs(bdxcdy) + std::fabs(cdxbdy)) * alift +
                           (std::fabs(cdxady) + std::fabs(adxcdy)) * blift +
                           (std::fabs(adxbdy) + std::fabs(bdxady)) * clift;
  const double bound = predicates_detail::kInCircleBound * permanent;
  if (det > bound || -det > bound) return det;
  return predicates_detail::InCircleExact(ax, ay, bx, by, cx, cy, dx, dy);
}

}  // namespace bksurface
