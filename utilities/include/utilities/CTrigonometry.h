// CTrigonometry: arc sine and arc cosine built from the arc tangent, a two-argument arc tangent
// (x first), degree and radian conversion, the library's value of pi, polar and Cartesian points.
#pragma once

#include "platform/Variant.h"
#include "utilities/Common.h"

namespace bku {

/// Stateless trigonometry; angles in radians unless a name says degrees. Every operation uses the
/// library's 15-digit pi. A NaN argument raises error 5, a result that overflows error 6.
class CTrigonometry {
public:
  /// The library's pi, 3.14159265358979 (not the full-precision value).
  static constexpr double kPi = 3.14159265358979;

  /// Arc cosine [rad] in 0 … pi; arguments at or beyond ±1 are clamped (>= 1 gives 0, <= -1 gives pi).
  double ArcCos(double arValue) const;
  /// Arc sine [rad] in -pi/2 … pi/2; arguments at or beyond ±1 are clamped to ±pi/2.
  double ArcSin(double arValue) const;
  /// Angle [rad] of the point (arX, arY) in -pi … pi; note x comes first. The origin gives 0.
  double ArcTan2(double arX, double arY) const;
  /// Radians converted to degrees [deg].
  double Degrees(double arRadians) const;
  /// The library's pi as a variant holding a double.
  platform::Variant Pi() const;
  /// Cartesian point of the angle `arRadians` [rad] and radius `arRradius`.
  void PolarToXY(double arRadians, double arRradius, double& arX, double& arY) const;
  /// Degrees converted to radians [rad].
  double Radians(double arDegrees) const;
  /// Angle [rad] (from ArcTan2) and radius of the point (arX, arY).
  void XYToPolar(double arX, double arY, double& arRadians, double& arRadius) const;

  /// Runs the class's self-tests, appending "ArcSin" for every failed case.
  void SelfTest_Main(TestList& aoFailedTests);
};

}  // namespace bku
