// MLibTransform: rotation of a point about a centre in the plane (track geometry).
#pragma once

namespace velmora::MLibTransform {

/// Rotates (x, y) about (cx, cy) (coordinates in one length unit, results in the same) by `angleDegrees` [deg], counter-clockwise for a positive angle in a
/// y-up frame; the degrees-to-radians factor is 0.017453293.
void RotatePoint(double cx, double cy, double x, double y, double angleDegrees, double& rotatedX, double& rotatedY) noexcept;

}  // namespace velmora::MLibTransform
