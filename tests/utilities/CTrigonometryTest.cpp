// Tests of CTrigonometry: the clamped arc sine and cosine, the x-first arc tangent, the library's
// 15-digit pi, degree and polar conversions, and the errors for NaN and overflow.
#include "TestSupport.h"
#include "utilities/CTrigonometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <numbers>

#include "platform/Error.h"

using testing_support::ErrorNumberOf;

namespace {

// Holds a CTrigonometry to angles built from this 15-digit constant, so that a class working with
// full-precision pi would miss the tightest comparisons. The fixture gives each test a fresh
// object, and tables of cases drive the clamping and quadrant checks. Plain results are return
// values, while the polar conversions answer through reference arguments, angle and radius one
// way, x and y the other. The error tests pass their calls to ErrorNumberOf and compare the number
// of the error raised.
constexpr double kPi = 3.14159265358979;
const double kNaN = std::numeric_limits<double>::quiet_NaN();


class CTrigonometryTest : public ::testing::Test {
protected:
  bku::CTrigonometry trig;
};

TEST_F(CTrigonometryTest, PiIsTheFifteenDigitConstantAsADoubleVariant) {
  const platform::Variant pi = trig.Pi();
  ASSERT_EQ(pi.Type(), platform::VarType::Double);
  const double value = pi.ToDouble();
  uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  // The double nearest to pi ends in 2D18, so this pattern lies seven steps of 4.4e-16 below it;
  // comparing bits leaves no room for a nearly equal constant.
  EXPECT_EQ(bits, 0x400921FB54442D11u);
}

TEST_F(CTrigonometryTest, ArcSinAndArcCosInsideAndBeyondTheUnitRange) {
  struct Case {
    double x;
    double asin;
    double acos;
  };
  // The arc cosine of 0.5 is listed as the short pi / 2 less the arc sine. The true value, about
  // 1.0471975511965977, is some 1.7e-15 higher and would fail the 1e-15 tolerance.
  const Case cases[] = {
      {0.5, 0.5235987755982989, 1.047197551196596},
      {-0.5, -0.5235987755982989, kPi / 2 + 0.5235987755982989},
      {0.0, 0.0, kPi / 2},
      {1.0, kPi / 2, 0.0},
      {2.0, kPi / 2, 0.0},
      {1.5, kPi / 2, 0.0},
      {-1.0, -kPi / 2, kPi},
      {-3.0, -kPi / 2, kPi},
      {-7.0, -kPi / 2, kPi},
      {std::numeric_limits<double>::infinity(), kPi / 2, 0.0},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(trig.ArcSin(c.x), c.asin, 1e-15) << "ArcSin " << c.x;
    EXPECT_NEAR(trig.ArcCos(c.x), c.acos, 1e-15) << "ArcCos " << c.x;
  }
  // Clamped values are formed from the library's pi exactly, not the full-precision one.
  EXPECT_EQ(trig.ArcSin(2.0), kPi / 2);
  EXPECT_EQ(trig.ArcCos(-7.0), kPi);
  EXPECT_NE(trig.ArcCos(-7.0), std::numbers::pi);
}

TEST_F(CTrigonometryTest, ArcTan2TakesXFirstAndCoversAllQuadrants) {
  struct Case {
    double x;
    double y;
    double angle;
  };
  // The order is the reverse of std::atan2: (0, 2) points straight up and gives pi / 2, and
  // swapped arguments would turn the last row's 60 degrees into 30. The origin has no direction
  // and is defined as 0.
  const Case cases[] = {
      {0, 0, 0},
      {0, 2, kPi / 2},
      {0, -2, -kPi / 2},
      {2, 0, 0},
      {1, 1, kPi / 4},
      {-1, 1, 3 * kPi / 4},
      {-1, 0, kPi},
      {-1, -1, -3 * kPi / 4},
      {1, -1, -kPi / 4},
      {1, std::sqrt(3.0), std::numbers::pi / 3},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(trig.ArcTan2(c.x, c.y), c.angle, 2e-15) << "(" << c.x << ", " << c.y << ")";
  }
}

TEST_F(CTrigonometryTest, DegreesAndRadiansUseTheLibrarysPi) {
  EXPECT_NEAR(trig.Degrees(kPi), 180.0, 1e-12);
  EXPECT_NEAR(trig.Radians(90.0), kPi / 2, 1e-15);
  EXPECT_NEAR(trig.Radians(180.0), kPi, 1e-15);
  // The 15-digit pi is 3.2e-15 short of the true value: 180 degrees come out that much short.
  EXPECT_LT(trig.Radians(180.0), std::numbers::pi - 2e-15);
  for (const double r : {-4.0, -0.3, 0.0, 1.0, 2.5, 100.0}) {
    EXPECT_NEAR(trig.Radians(trig.Degrees(r)), r, 1e-13) << r;
  }
}

TEST_F(CTrigonometryTest, PolarAndCartesianRoundTrip) {
  double angle = 0.0;
  double radius = 0.0;
  trig.XYToPolar(-3.0, 4.0, angle, radius);
  EXPECT_EQ(radius, 5.0);
  EXPECT_GT(angle, kPi / 2);
  EXPECT_LT(angle, kPi);
  double x = 0.0;
  double y = 0.0;
  trig.PolarToXY(angle, radius, x, y);
  EXPECT_NEAR(x, -3.0, 1e-12);
  EXPECT_NEAR(y, 4.0, 1e-12);

  trig.PolarToXY(kPi / 2, 2.0, x, y);
  // The cosine of the short pi / 2 is about 1.6e-15 rather than 0, and radius 2 doubles it, hence
  // a tolerance instead of an exact match.
  EXPECT_NEAR(x, 0.0, 1e-14);
  EXPECT_NEAR(y, 2.0, 1e-14);
  trig.XYToPolar(0.0, 0.0, angle, radius);
  EXPECT_EQ(angle, 0.0);
  EXPECT_EQ(radius, 0.0);
}

TEST_F(CTrigonometryTest, NaNArgumentsRaiseInvalidArgument) {
  double a = 0.0;
  double b = 0.0;
  // NaN is tried in either position, and with x = 0 as well, where the angle depends on the sign
  // of y alone and a comparison with NaN is false.
  const std::function<void()> calls[] = {
      [&] { trig.ArcSin(kNaN); },
      [&] { trig.ArcCos(kNaN); },
      [&] { trig.ArcTan2(kNaN, 1.0); },
      [&] { trig.ArcTan2(1.0, kNaN); },
      [&] { trig.ArcTan2(0.0, kNaN); },
      [&] { trig.Degrees(kNaN); },
      [&] { trig.Radians(kNaN); },
      [&] { trig.PolarToXY(kNaN, 1.0, a, b); },
      [&] { trig.PolarToXY(1.0, kNaN, a, b); },
      [&] { trig.XYToPolar(kNaN, 1.0, a, b); },
  };
  int n = 0;
  for (const auto& call : calls) EXPECT_EQ(ErrorNumberOf(call), platform::err::kInvalidProcedureCall) << "call " << n++;
}

TEST_F(CTrigonometryTest, OverflowRaisesOverflowAndLeavesOutputsAlone) {
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(ErrorNumberOf([&] { trig.Degrees(1e308); }), platform::err::kOverflow);
  EXPECT_EQ(ErrorNumberOf([&] { trig.Radians(inf); }), platform::err::kOverflow);
  // The quotient y / x would be 1e600, beyond a double, although the angle itself is close to pi /
  // 2.
  EXPECT_EQ(ErrorNumberOf([&] { trig.ArcTan2(1e-300, 1e300); }), platform::err::kOverflow);
  EXPECT_EQ(ErrorNumberOf([&] { trig.ArcTan2(inf, inf); }), platform::err::kOverflow);
  // Marker values: both must survive the two failing conversions below, so outputs may be assigned
  // only once the whole result is known to be good.
  double a = 7.0;
  double b = 8.0;
  EXPECT_EQ(ErrorNumberOf([&] { trig.XYToPolar(1e200, 1e200, a, b); }), platform::err::kOverflow);
  EXPECT_EQ(ErrorNumberOf([&] { trig.PolarToXY(inf, 1.0, a, b); }), platform::err::kOverflow);
  EXPECT_EQ(a, 7.0);
  EXPECT_EQ(b, 8.0);
}

TEST_F(CTrigonometryTest, SelfTestPasses) {
  bku::TestList failed;
  trig.SelfTest_Main(failed);
  EXPECT_EQ(failed, bku::TestList{});
}

}  // namespace
