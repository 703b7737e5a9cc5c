// CTrackball: turns the 3-D view with the mouse as if rolling a ball that fills the window. A drag
// carries the point of the ball under the previous mouse position to under the current one and
// composes that turn onto the view's rotation, kept as a unit quaternion; the rotation goes to the
// renderer as a 4 x 4 matrix and to and from three whole-degree angles (the control's RotationX,
// RotationY and RotationZ).
#pragma once

#include <array>
#include <cstdint>

namespace bksurface {

class CTrackball {
public:
  /// Four slots: a rotation (x, y, z vector part, w scalar part), or a 3-vector in slots 0 to 2.
  using Quaternion = std::array<double, 4>;
  using Vector = std::array<double, 4>;
  /// A matrix in the element order glMultMatrixd takes.
  using Matrix = std::array<double, 16>;

  /// The identity rotation (0, 0, 0, 1) and a ball of radius 1.
  CTrackball() = default;

  /// The matrix of the current rotation.
  void GetRotationMatrix(Matrix& m) const noexcept;
  /// Composes the turn of a drag from window pixel (x1, y1) to (x2, y2) in a window of
  /// width x height pixels, y downwards. A window of zero (or not finite) width or height, or a
  /// drag whose turn cannot be worked out, leaves the rotation as it was.
  void IncrementTrackballPositionByLine(double x1, double y1, double x2, double y2, double width,
                                        double height) noexcept;
  /// Replaces the rotation by a turn of x degrees about the x axis, then y about the fixed y axis,
  /// then z about the fixed z axis (stored in the order of the angle conversions).
  void SetTrackballPositionAsAngles(int32_t x, int32_t y, int32_t z) noexcept;
  /// The rotation as three whole-degree angles: x and z from 0 to 360, y from -90 to 90.
  void GetTrackballPositionAsAngles(int32_t& x, int32_t& y, int32_t& z) const noexcept;

  /// Radius of the ball in normalised window units (the window spans -1 to 1); not checked.
  double TrackballSize() const noexcept { return trackballSize_; }
  void SetTrackballSize(double size) noexcept { trackballSize_ = size; }
  /// One angle of GetTrackballPositionAsAngles [deg]; setting one keeps the other two.
  int32_t XRotation() const noexcept;
  void SetXRotation(int32_t degrees) noexcept;
  int32_t YRotation() const noexcept;
  void SetYRotation(int32_t degrees) noexcept;
  int32_t ZRotation() const noexcept;
  void SetZRotation(int32_t degrees) noexcept;

  /// The rotation held.
  const Quaternion& CurrentRotation() const noexcept { return currentRotation_; }

  /// Depth of the window point (x, y) on a ball of radius r: the sphere near the centre, a
  /// hyperbolic sheet from r x 0.707106781186548 out; negative (the ball bulges towards -z).
  static double ProjectToSurface(double r, double x, double y) noexcept;

private:
  Quaternion ComputeSpin(double p1x, double p1y, double p2x, double p2y) const noexcept;
  static Quaternion AxisAngleToQuaternion(Vector axis, double phi) noexcept;
  static void CombineRotations(const Quaternion& q1, const Quaternion& q2, Quaternion& dest) noexcept;
  static void NormalizeQuaternion(Quaternion& q) noexcept;

  static void VectorZero(Vector& v) noexcept;
  static void VectorSet(Vector& v, double x, double y, double z) noexcept;
  static void VectorCopy(const Vector& from, Vector& to) noexcept;
  static void VectorAdd(const Vector& a, const Vector& b, Vector& dest) noexcept;
  static void VectorSubtract(const Vector& a, const Vector& b, Vector& dest) noexcept;
  static void VectorScale(Vector& v, double factor) noexcept;
  static void VectorCross(const Vector& a, const Vector& b, Vector& dest) noexcept;
  static double VectorDot(const Vector& a, const Vector& b) noexcept;
  static double VectorLength(const Vector& v) noexcept;
  static void VectorNormalize(Vector& v) noexcept;

  double trackballSize_ = 1.0;
  Quaternion currentRotation_{0.0, 0.0, 0.0, 1.0};
};

}  // namespace bksurface
