// Virtual trackball.
#include "control/render/Trackball.h"

#include <cmath>

#include "gridding/MLibMaths.h"
#include "platform/Numbers.h"

namespace bksurface {

namespace {

/// π as the angle conversions take it.
constexpr double kPi = 3.141592654;

/// Nearest whole number of degrees, halves to even; 0 for a value that is not finite.
int32_t WholeDegrees(double v) noexcept {
  // Converting NaN or an infinity to an integer is undefined, so it is caught before the cast.
  if (!std::isfinite(v)) return 0;
  return static_cast<int32_t>(platform::RoundHalfEven(v));
}

bool AllFinite(const CTrackball::Quaternion& q) noexcept {
  for (double v : q)
    if (!std::isfinite(v)) return false;
  return true;
}

}  // namespace

// Assumes a quaternion of length 1, as nothing is divided by its length here. For z = w = 0.7071,
// a quarter turn about z, m[1] is -1 and m[4] is 1: read row by row this turns x towards y, read
// column by column, as OpenGL does, it is the opposite turn.
void CTrackball::GetRotationMatrix(Matrix& m) const noexcept {
  const double x = currentRotation_[0], y = currentRotation_[1], z = currentRotation_[2], w = currentRotation_[3];
  m[0] = 1.0 - 2.0 * (y * y + z * z);
  m[1] = 2.0 * (x * y - z * w);
  m[2] = 2.0 * (z * x + y * w);
  m[3] = 0.0;
  m[4] = 2.0 * (x * y + z * w);
  m[5] = 1.0 - 2.0 * (z * z + x * x);
  m[6] = 2.0 * (y * z - x * w);
  m[7] = 0.0;
  m[8] = 2.0 * (z * x - y * w);
  m[9] = 2.0 * (y * z + x * w);
  m[10] = 1.0 - 2.0 * (y * y + x * x);
  m[11] = 0.0;
  m[12] = 0.0;
  m[13] = 0.0;
  m[14] = 0.0;
  m[15] = 1.0;
}

void CTrackball::IncrementTrackballPositionByLine(double x1, double y1, double x2, double y2, double width,
                                                  double height) noexcept {
  if (!(std::isfinite(width) && std::isfinite(height)) || width == 0.0 || height == 0.0) return;
  // Maps pixels to -1..1 with y turned upwards: in a 400 x 200 window the point (300, 50) becomes
  // (0.5, 0.5).
  const double p1x = (2.0 * x1 - width) / width, p1y = (height - 2.0 * y1) / height;
  const double p2x = (2.0 * x2 - width) / width, p2y = (height - 2.0 * y2) / height;
  const Quaternion spin = ComputeSpin(p1x, p1y, p2x, p2y);
  Quaternion next;
  CombineRotations(spin, currentRotation_, next);
  // A result that is not finite is dropped. Once stored, it would spoil each later step, since the
  // next rotation is built on this one.
  if (AllFinite(next)) currentRotation_ = next;
}

double CTrackball::ProjectToSurface(double r, double x, double y) noexcept {
  const double d = std::sqrt(x * x + y * y);
  // Near the centre the point lies on a sphere, further out on a hyperbolic sheet; both give -r /
  // √2 at d = r / √2, so a drag crosses the border without a jump. With r = 1, d = 0.5 gives
  // -0.866 and d = 2 gives -0.5 / 2 = -0.25. For a positive r, d = 0 takes this branch and never
  // reaches the division.
  if (d < r * 0.707106781186548) return -std::sqrt(r * r - d * d);
  const double t = r / 1.4142135623731;
  return -(t * t / d);
}

CTrackball::Quaternion CTrackball::ComputeSpin(double p1x, double p1y, double p2x, double p2y) const noexcept {
  // Equal points would give a zero axis, which VectorNormalize cannot scale to length 1, so the
  // identity is returned directly.
  if (p1x == p2x && p1y == p2y) return Quaternion{0.0, 0.0, 0.0, 1.0};
  const double r = trackballSize_;
  Vector p1, p2, a, d;
  VectorSet(p1, p1x, p1y, ProjectToSurface(r, p1x, p1y));
  VectorSet(p2, p2x, p2y, ProjectToSurface(r, p2x, p2y));
  // The order of the operands sets the sense of the turn; exchanging them would reverse it.
  VectorCross(p2, p1, a);
  VectorSubtract(p1, p2, d);
  // Half the chord over the radius is the sine of half the angle: points 0.8 apart with r = 0.8
  // give t = 0.5 and phi = 60 degrees. Points on the outer sheet can be more than 2r apart, hence
  // the limit before ArcSin.
  double t = VectorLength(d) / (2.0 * r);
  if (t > 1.0) t = 1.0;
  if (t < -1.0) t = -1.0;
  const double phi = 2.0 * MLibMaths::ArcSin(t);
  return AxisAngleToQuaternion(a, phi);
}

// The axis is taken by value, so normalizing it leaves the caller's vector alone.
CTrackball::Quaternion CTrackball::AxisAngleToQuaternion(Vector axis, double phi) noexcept {
  VectorNormalize(axis);
  Quaternion q;
  VectorCopy(axis, q);
  VectorScale(q, std::sin(phi / 2.0));
  // Set last, because VectorCopy also copied the axis's fourth element.
  q[3] = std::cos(phi / 2.0);
  return q;
}

// Forms the quaternion product q2 x q1, so exchanging the arguments gives a different rotation.
// The result is written after both inputs have been read, and is normalized so that rounding
// errors do not build up over a long drag.
void CTrackball::CombineRotations(const Quaternion& q1, const Quaternion& q2, Quaternion& dest) noexcept {
  Vector t1, t2, t3, sum;
  VectorCopy(q1, t1);
  VectorScale(t1, q2[3]);
  VectorCopy(q2, t2);
  VectorScale(t2, q1[3]);
  VectorCross(q2, q1, t3);
  VectorAdd(t1, t2, sum);
  VectorAdd(t3, sum, sum);
  const double w = q1[3] * q2[3] - VectorDot(q1, q2);
  dest[0] = sum[0];
  dest[1] = sum[1];
  dest[2] = sum[2];
  dest[3] = w;
  NormalizeQuaternion(dest);
}

void CTrackball::NormalizeQuaternion(Quaternion& q) noexcept {
  const double length = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
  // The quaternion must not be zero: 0 / 0 would give NaN.
  for (double& v : q) v /= length;
}

void CTrackball::SetTrackballPositionAsAngles(int32_t x, int32_t y, int32_t z) noexcept {
  const double a = x * kPi / 180.0, b = y * kPi / 180.0, c = z * kPi / 180.0;
  const double sa = std::sin(a / 2.0), ca = std::cos(a / 2.0);
  const double sb = std::sin(b / 2.0), cb = std::cos(b / 2.0);
  const double sc = std::sin(c / 2.0), cc = std::cos(c / 2.0);
  // The product of the cosines comes first and the x term last; GetTrackballPositionAsAngles
  // relies on this order. Angles 90, 0, 0 give 0.7071, 0, 0, 0.7071.
  Quaternion q{ca * cb * cc + sa * sb * sc, ca * cb * sc - sa * sb * cc, ca * sb * cc + sa * cb * sc,
               sa * cb * cc - ca * sb * sc};
  NormalizeQuaternion(q);
  currentRotation_ = q;
}

void CTrackball::GetTrackballPositionAsAngles(int32_t& x, int32_t& y, int32_t& z) const noexcept {
  const double k = 180.0 / kPi;
  const double q0 = currentRotation_[0], q1 = currentRotation_[1], q2 = currentRotation_[2], q3 = currentRotation_[3];
  // y has to be found first, as the other two angles are divided by the cosine of its rounded
  // value.
  y = WholeDegrees(MLibMaths::ArcSin(2.0 * (q0 * q2 - q1 * q3)) * k);
  const double c = std::cos(y / k);
  z = WholeDegrees(MLibMaths::ArcTan2(2.0 * (q0 * q1 + q2 * q3) / c, (q0 * q0 - q1 * q1 - q2 * q2 + q3 * q3) / c) * k);
  x = WholeDegrees(MLibMaths::ArcTan2(2.0 * (q1 * q2 + q0 * q3) / c, (q0 * q0 + q1 * q1 - q2 * q2 - q3 * q3) / c) * k);
}

// All three angles are worked out, because x cannot be had without y.
int32_t CTrackball::XRotation() const noexcept {
  int32_t x = 0, y = 0, z = 0;
  GetTrackballPositionAsAngles(x, y, z);
  return x;
}

int32_t CTrackball::YRotation() const noexcept {
  int32_t x = 0, y = 0, z = 0;
  GetTrackballPositionAsAngles(x, y, z);
  return y;
}

int32_t CTrackball::ZRotation() const noexcept {
  int32_t x = 0, y = 0, z = 0;
  GetTrackballPositionAsAngles(x, y, z);
  return z;
}

// The other two angles pass through whole degrees, so a position reached by dragging is rounded by
// this call.
void CTrackball::SetXRotation(int32_t degrees) noexcept {
  int32_t x = 0, y = 0, z = 0;
  GetTrackballPositionAsAngles(x, y, z);
  SetTrackballPositionAsAngles(degrees, y, z);
}

// The arcsine limits y to -90..90 when read back: setting 120 with x and z at 0 reads as 60, with
// x and z changed to match.
void CTrackball::SetYRotation(int32_t degrees) noexcept {
  int32_t x = 0, y = 0, z = 0;
  GetTrackballPositionAsAngles(x, y, z);
  SetTrackballPositionAsAngles(x, degrees, z);
}

void CTrackball::SetZRotation(int32_t degrees) noexcept {
  int32_t x = 0, y = 0, z = 0;
  GetTrackballPositionAsAngles(x, y, z);
  SetTrackballPositionAsAngles(x, y, degrees);
}

void CTrackball::VectorZero(Vector& v) noexcept { v[0] = v[1] = v[2] = 0.0; }

void CTrackball::VectorSet(Vector& v, double x, double y, double z) noexcept {
  v[0] = x;
  v[1] = y;
  v[2] = z;
  v[3] = 0.0;
}

void CTrackball::VectorCopy(const Vector& from, Vector& to) noexcept { to = from; }

void CTrackball::VectorAdd(const Vector& a, const Vector& b, Vector& dest) noexcept {
  for (int i = 0; i < 3; ++i) dest[i] = a[i] + b[i];
}

void CTrackball::VectorSubtract(const Vector& a, const Vector& b, Vector& dest) noexcept {
  for (int i = 0; i < 3; ++i) dest[i] = a[i] - b[i];
}

// Leaves the fourth element as it is, so scaling a quaternion's vector part does not touch q[3].
void CTrackball::VectorScale(Vector& v, double factor) noexcept {
  for (int i = 0; i < 3; ++i) v[i] *= factor;
}

void CTrackball::VectorCross(const Vector& a, const Vector& b, Vector& dest) noexcept {
  // Worked out in a temporary, so dest may be one of the operands.
  Vector t{a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0], 0.0};
  dest = t;
}

double CTrackball::VectorDot(const Vector& a, const Vector& b) noexcept {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

double CTrackball::VectorLength(const Vector& v) noexcept { return std::sqrt(VectorDot(v, v)); }

// Needs a vector that is not zero; ComputeSpin returns early for equal points, whose axis would be
// zero.
void CTrackball::VectorNormalize(Vector& v) noexcept { VectorScale(v, 1.0 / VectorLength(v)); }

}  // namespace bksurface
