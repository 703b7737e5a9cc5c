// Trigonometry with the library's 15-digit pi, and the class's self-test.
#include "utilities/CTrigonometry.h"

#include <cmath>
#include <string>

#include "platform/Error.h"
#include "utilities/CMathUtils.h"

namespace bku {

namespace {

constexpr double kPi = CTrigonometry::kPi;
constexpr double kHalfPi = kPi / 2.0;

std::string SourceOf(const char* procedure) { return std::string(kAppTitle) + ".CTrigonometry." + procedure; }

// Returns 0 for NaN as well, so callers rule NaN out first.
double Sign(double v) { return v > 0.0 ? 1.0 : (v < 0.0 ? -1.0 : 0.0); }

/// Error 5 for a NaN argument: no angle or length can be formed from it.
void RequireNumber(double v, const char* procedure) {
  if (std::isnan(v)) {
    platform::Raise(platform::err::kInvalidProcedureCall, SourceOf(procedure),
                    "Invalid procedure call or argument: an argument is not a number");
  }
}

/// `v` when finite, else error 6 (an overflow or an invalid operation such as the sine of infinity).
double Finite(double v, const char* procedure) {
  if (!std::isfinite(v)) platform::Raise(platform::err::kOverflow, SourceOf(procedure));
  return v;
}

}  // namespace

// Subtracts the arc sine, obtained through the arc tangent, from half of pi. For 0.5 the quotient
// is about 0.577, its arc tangent 0.524, and the result 1.047.
double CTrigonometry::ArcCos(double arValue) const {
  RequireNumber(arValue, "ArcCos");
  // The strict limit keeps the square root above zero; at 1 or -1 the division would be by zero.
  if (std::fabs(arValue) < 1.0) return kHalfPi - std::atan(arValue / std::sqrt(1.0 - arValue * arValue));
  // Gives 0 from 1 upwards and pi from -1 downwards, so arguments outside the range count as the
  // nearest limit.
  return kHalfPi - Sign(arValue) * kHalfPi;
}

double CTrigonometry::ArcSin(double arValue) const {
  RequireNumber(arValue, "ArcSin");
  if (std::fabs(arValue) < 1.0) return std::atan(arValue / std::sqrt(1.0 - arValue * arValue));
  return Sign(arValue) * kHalfPi;
}

// Takes x before y, the reverse of std::atan2. The quotient alone cannot tell opposite quadrants
// apart, so a negative x shifts the angle by pi: (-1, 1) gives -pi/4 + pi = 3pi/4, and (-1, -1)
// gives pi/4 - pi = -3pi/4.
double CTrigonometry::ArcTan2(double arX, double arY) const {
  RequireNumber(arX, "ArcTan2");
  RequireNumber(arY, "ArcTan2");
  // Handles the vertical axis without dividing by zero; the origin gets angle 0.
  if (arX == 0.0) return Sign(arY) * kHalfPi;
  // A quotient that overflows (or infinity over infinity) has no arc tangent to take.
  const double base = std::atan(Finite(arY / arX, "ArcTan2"));
  if (arX > 0.0) return base;
  // A y of zero counts as positive, so the negative x axis is pi, not -pi.
  return arY >= 0.0 ? base + kPi : base - kPi;
}

double CTrigonometry::Degrees(double arRadians) const {
  RequireNumber(arRadians, "Degrees");
  return Finite(arRadians * 180.0 / kPi, "Degrees");
}

platform::Variant CTrigonometry::Pi() const { return platform::Variant(kPi); }

void CTrigonometry::PolarToXY(double arRadians, double arRradius, double& arX, double& arY) const {
  RequireNumber(arRadians, "PolarToXY");
  RequireNumber(arRradius, "PolarToXY");
  // Both coordinates are computed before either output is written, so an error leaves the caller's
  // variables unchanged.
  const double x = Finite(std::cos(arRadians) * arRradius, "PolarToXY");
  const double y = Finite(std::sin(arRadians) * arRradius, "PolarToXY");
  arX = x;
  arY = y;
}

double CTrigonometry::Radians(double arDegrees) const {
  RequireNumber(arDegrees, "Radians");
  return Finite(arDegrees * kPi / 180.0, "Radians");
}

void CTrigonometry::XYToPolar(double arX, double arY, double& arRadians, double& arRadius) const {
  // Runs first and rejects NaN for both coordinates; such errors therefore carry ArcTan2 as their
  // source.
  const double angle = ArcTan2(arX, arY);
  const double radius = std::sqrt(Finite(arX * arX + arY * arY, "XYToPolar"));
  arRadians = angle;
  arRadius = radius;
}

void CTrigonometry::SelfTest_Main(TestList& aoFailedTests) {
  CTrigonometry trig;
  CMathUtils maths;
  struct Case {
    double value;
    double expected;
  };
  // The value 1.0 covers the branch of ArcSin that bypasses the quotient.
  static constexpr Case kCases[] = {
      {-0.5, -0.523598775598299},
      {0.0, 0.0},
      {0.5, 0.523598775598299},
      {1.0, 1.5707963267949},
  };
  for (const Case& c : kCases) {
    if (!maths.NumbersAreEqual(trig.ArcSin(c.value), c.expected, 13)) aoFailedTests.emplace_back("ArcSin");
  }
}

}  // namespace bku
