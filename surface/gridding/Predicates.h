// Exact-sign geometric predicates for the triangulation: orientation of three points and the
// position of a point against the circle through three others. A fast floating-point evaluation
// answers whenever its error bound proves the sign; otherwise the sign is computed exactly with
// floating-point expansions, so no decision rests on a rounded zero.
#pragma once

namespace bksurface {

/// Positive when a, b, c turn counter-clockwise, negative when clockwise, 0 exactly when collinear.
double Orient2d(double ax, double ay, double bx, double by, double cx, double cy);

/// For a, b, c counter-clockwise: positive when d lies inside their circle, negative outside, 0
/// exactly on it (the sign flips for clockwise a, b, c).
double InCircle(double ax, double ay, double bx, double by, double cx, double cy, double dx, double dy);

}  // namespace bksurface
