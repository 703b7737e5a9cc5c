// Maths routines: angles and their quadrant rules, overflow guards, vectors, array extremes, the
// matrix product, bilinear grid lookup and the module's self-test.
#include "gridding/MLibMaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "TestSupport.h"

namespace {

using bksurface::MLibMaths;
using testing_support::ErrorNumberOf;

// Expected angles are built from this constant rather than from the module's own kHalfPi, so an
// error in the module's constant cannot cancel out of the comparison.
constexpr double kPi = 3.14159265358979323846;

// The arguments come in the order y, x, as in the library's atan2, but the results differ in two
// ways: the range is [0, 2 pi) instead of (-pi, pi], and the origin gives pi / 2 instead of 0.
TEST(MLibMaths, ArcTan2FollowsItsQuadrantRules) {
  struct Case {
    double y, x, expected;
  };
  // Two rows show that a coordinate close to zero counts as zero. For (5e-9, -2) the true angle is
  // pi - 2.5e-9, far outside the 1e-14 tolerance, so the row passes only if the result snaps to
  // pi. In the same way (-2, 5e-9) must snap to 3 pi / 2.
  const Case cases[] = {
      {0, 0, kPi / 2},          {1, 0, kPi / 2},          {-1, 0, 3 * kPi / 2},    {0, -1, kPi},
      {-1, -1, 5 * kPi / 4},    {0, 1, 0},                {1, 1, kPi / 4},         {1, -1, 3 * kPi / 4},
      {-1, 1, 7 * kPi / 4},     {5e-9, -2, kPi},          {-2, 5e-9, 3 * kPi / 2}, {std::sqrt(3.0), 1, kPi / 3},
      {-0.5, -std::sqrt(0.75), 7 * kPi / 6},
  };
  for (const Case& c : cases) {
    const double a = MLibMaths::ArcTan2(c.y, c.x);
    EXPECT_NEAR(a, c.expected, 1e-14) << "(" << c.y << ", " << c.x << ")";
    EXPECT_GE(a, 0.0);
    // The upper end is open: a direction just below the positive x axis may come near 2 pi but
    // must not reach it, and the axis itself is 0.
    EXPECT_LT(a, 2 * kPi);
  }
  // Agrees with the library's atan2 brought into [0, 2 pi) away from the axes.
  for (int k = 0; k < 360; ++k) {
    // The half degree keeps the samples off the axes, where the snapping rule would take over. The
    // smallest coordinate is 3 sin(0.5 degrees), about 0.026, far above the 5e-9 that counts as
    // zero.
    const double angle = (k + 0.5) * kPi / 180.0;
    const double expected = angle;
    EXPECT_NEAR(MLibMaths::ArcTan2(3.0 * std::sin(angle), 3.0 * std::cos(angle)), expected, 1e-13) << k;
  }
}

TEST(MLibMaths, ArcSinCeilingAndAngleConversions) {
  // The module's pi / 2 and degree factor are short of the exact values by about 1e-15.
  EXPECT_EQ(MLibMaths::ArcSin(2), MLibMaths::kHalfPi);
  // Arguments at or beyond the ends of [-1, 1] give exactly plus or minus kHalfPi; std::asin(2)
  // would be NaN. This lets a sine that rounding has pushed slightly past 1 still yield an angle.
  EXPECT_EQ(MLibMaths::ArcSin(-1), -MLibMaths::kHalfPi);
  EXPECT_NEAR(MLibMaths::ArcSin(0.5), kPi / 6, 1e-15);
  EXPECT_NEAR(MLibMaths::ArcSin(-0.3), std::asin(-0.3), 1e-15);
  // Rounding goes towards positive infinity, not away from zero: -1.5 becomes -1 while 2.0001
  // becomes 3, and whole numbers stay as they are. A result of -0.0 for -0.5 would also pass,
  // since it compares equal to 0.
  const std::pair<double, double> ceilings[] = {{-1.5, -1}, {2, 2}, {2.0001, 3}, {-0.5, 0}, {0, 0}, {-3, -3}};
  for (const auto& [x, expected] : ceilings) EXPECT_EQ(MLibMaths::Ceiling(x), expected) << x;
  EXPECT_NEAR(MLibMaths::Degrees(kPi), 180.0, 1e-12);
  EXPECT_NEAR(MLibMaths::Radians(90.0), kPi / 2, 1e-14);
  EXPECT_DOUBLE_EQ(MLibMaths::Degrees(MLibMaths::Radians(37.5)), 37.5);
}

TEST(MLibMaths, MinMaxLogAndRelativeEpsilon) {
  EXPECT_EQ(MLibMaths::Max(1, 2), 2);
  EXPECT_EQ(MLibMaths::Max(2, 1), 2);
  EXPECT_EQ(MLibMaths::Min(1, 2), 1);
  EXPECT_EQ(MLibMaths::Min(2, 1), 1);
  EXPECT_DOUBLE_EQ(MLibMaths::LogBase(1000, 10), 3.0);
  EXPECT_DOUBLE_EQ(MLibMaths::LogBase(0.125, 2), -3.0);
  // A number or base that is not positive has no logarithm and raises error 5. Base 1 is a valid
  // argument to the logarithm but its logarithm is 0, so it raises the different error 11.
  EXPECT_EQ(ErrorNumberOf([] { MLibMaths::LogBase(0, 10); }), 5);
  EXPECT_EQ(ErrorNumberOf([] { MLibMaths::LogBase(10, -2); }), 5);
  EXPECT_EQ(ErrorNumberOf([] { MLibMaths::LogBase(10, 1); }), 11);
  // The sign of the argument is dropped, so the tolerance stays positive: -4 gives about 8.9e-16.
  EXPECT_EQ(MLibMaths::RelativeEpsilon(-4.0), 4.0 * 2.22044604925031e-16);
}

TEST(MLibMaths, OverflowGuards) {
  const double big = MLibMaths::kLargestDouble;
  struct Case {
    const char* name;
    bool (*guard)(double, double);
    double a, b;
    bool expected;
  };
  // The rows sit on both sides of the largest double, about 1.797e308. 1e300 / 1e-10 would be
  // 1e310 and is refused, while 1e300 / 1e-8 is 1e308 and fits. -1e200 * -1e109 shows that
  // magnitudes matter, not signs. -1e308 - 8e307 is -1.8e308, only just too large. A zero divisor
  // is refused, but a zero numerator passes even over 1e-300.
  const Case cases[] = {
      {"div", MLibMaths::IsDivisionSafe, 1e300, 1e-10, false},
      {"div", MLibMaths::IsDivisionSafe, 5, 0, false},
      {"div", MLibMaths::IsDivisionSafe, 5, 2, true},
      {"div", MLibMaths::IsDivisionSafe, 1e300, 1e-8, true},
      {"div", MLibMaths::IsDivisionSafe, 0, 1e-300, true},
      {"mul", MLibMaths::IsMultiplicationSafe, 1e300, 1e10, false},
      {"mul", MLibMaths::IsMultiplicationSafe, 1e300, 0.5, true},
      {"mul", MLibMaths::IsMultiplicationSafe, 1e200, 1e100, true},
      {"mul", MLibMaths::IsMultiplicationSafe, -1e200, -1e109, false},
      {"sub", MLibMaths::IsSubtractionSafe, big, 1, true},
      {"sub", MLibMaths::IsSubtractionSafe, big, -big, false},
      {"sub", MLibMaths::IsSubtractionSafe, 1e308, -1e307, true},
      {"sub", MLibMaths::IsSubtractionSafe, -1e308, 8e307, false},
  };
  for (const Case& c : cases) EXPECT_EQ(c.guard(c.a, c.b), c.expected) << c.name << " " << c.a << " " << c.b;
}

TEST(MLibMaths, VectorRoutines) {
  EXPECT_EQ(MLibMaths::VectorLength3d(0, 0, 0), 0.0);
  EXPECT_DOUBLE_EQ(MLibMaths::VectorLength3d(2, -3, 6), 7.0);
  // The receivers start at 9 so that the zeros below prove the routine wrote them. A vector of
  // length 0 has no direction, and the result is the zero vector rather than NaN from 0 / 0.
  double ux = 9, uy = 9, uz = 9;
  MLibMaths::UnitVector3d(0, 0, 0, ux, uy, uz);
  EXPECT_EQ(ux, 0.0);
  EXPECT_EQ(uy, 0.0);
  EXPECT_EQ(uz, 0.0);
  MLibMaths::UnitVector3d(3, 0, 4, ux, uy, uz);
  EXPECT_DOUBLE_EQ(ux, 0.6);
  EXPECT_EQ(uy, 0.0);
  EXPECT_DOUBLE_EQ(uz, 0.8);
  double cx = 0, cy = 0, cz = 0;
  MLibMaths::CrossProduct3d(1, 0, 0, 0, 1, 0, cx, cy, cz);
  EXPECT_EQ(cx, 0.0);
  EXPECT_EQ(cy, 0.0);
  EXPECT_EQ(cz, 1.0);
  // The parts are 2*6 - 3*5 = -3, 3*4 - 1*6 = 6 and 1*5 - 2*4 = -3. They are small whole numbers,
  // so exact comparison holds.
  MLibMaths::CrossProduct3d(1, 2, 3, 4, 5, 6, cx, cy, cz);
  EXPECT_EQ(cx, -3.0);
  EXPECT_EQ(cy, 6.0);
  EXPECT_EQ(cz, -3.0);
  // The receivers may be the inputs themselves.
  double ax = 1, ay = 2, az = 3;
  // This fails if a component is stored before the others have been computed. With ax already
  // overwritten by -3, the second part would be 3*4 - (-3)*6 = 30 instead of 6.
  MLibMaths::CrossProduct3d(ax, ay, az, 4, 5, 6, ax, ay, az);
  EXPECT_EQ(ax, -3.0);
  EXPECT_EQ(ay, 6.0);
  EXPECT_EQ(az, -3.0);
  MLibMaths::VectorDifference3d(5, 7, 9, 1, 2, 3, cx, cy, cz);
  EXPECT_EQ(cx, 4.0);
  EXPECT_EQ(cy, 5.0);
  EXPECT_EQ(cz, 6.0);
}

TEST(MLibMaths, ArrayExtremes) {
  double lo = 0, hi = 0;
  // A falling array: every element lowers the minimum, the first one also sets the maximum.
  MLibMaths::ArrayMinMax(platform::DoubleArray::FromList({3, 2, 1}, 1), lo, hi);
  EXPECT_EQ(lo, 1.0);
  EXPECT_EQ(hi, 3.0);
  MLibMaths::ArrayMinMax(platform::DoubleArray::FromList({5}), lo, hi);
  EXPECT_EQ(lo, 5.0);
  EXPECT_EQ(hi, 5.0);
  // The lower bound is -2, and both extremes lie away from the ends, so the scan has to follow the
  // array's own bounds and cannot assume 0 or 1.
  MLibMaths::ArrayMinMax(platform::DoubleArray::FromList({-2, 7, 0.5, -9, 3}, -2), lo, hi);
  EXPECT_EQ(lo, -9.0);
  EXPECT_EQ(hi, 7.0);
  // Bounds 1 to 0 make an array without elements. That is not an error: the results keep their
  // starting values, which leaves the minimum above the maximum, and a caller can recognise the
  // empty case by that.
  MLibMaths::ArrayMinMax(platform::DoubleArray(platform::Bounds{1, 0}), lo, hi);
  EXPECT_EQ(lo, MLibMaths::kLargestDouble);
  EXPECT_EQ(hi, -MLibMaths::kLargestDouble);
  const platform::DoubleArray grid = testing_support::Table2d({{4, -1, 2}, {8, 0, -3}});
  MLibMaths::ArrayMinMax2d(grid, lo, hi);
  EXPECT_EQ(lo, -3.0);
  EXPECT_EQ(hi, 8.0);
  // A two-dimensional array passed to the one-dimensional routine raises error 9, and so does an
  // array that was never dimensioned, unlike the empty one above.
  EXPECT_EQ(ErrorNumberOf([&] { MLibMaths::ArrayMinMax(grid, lo, hi); }), 9);
  EXPECT_EQ(ErrorNumberOf([&] { MLibMaths::ArrayMinMax(platform::DoubleArray(), lo, hi); }), 9);
}

TEST(MLibMaths, MatrixProduct) {
  platform::DoubleArray a({1, 2}, {1, 3});
  platform::DoubleArray b({1, 3}, {1, 1});
  const double av[2][3] = {{1, -2, 0.5}, {3, 4, -1}};
  const double bv[3] = {2, 1, 4};
  for (int i = 1; i <= 2; ++i)
    for (int l = 1; l <= 3; ++l) a(i, l) = av[i - 1][l - 1];
  for (int l = 1; l <= 3; ++l) b(l, 1) = bv[l - 1];
  platform::DoubleArray c({0, 5}, {0, 5});
  // The result array goes in as 6 x 6 from index 0 and must come back with the rows of A and the
  // columns of B, both counted from 1, so its earlier shape has no influence.
  MLibMaths::MatrixMultiply(a, b, c);
  ASSERT_EQ(c.LBound(1), 1);
  ASSERT_EQ(c.UBound(1), 2);
  ASSERT_EQ(c.LBound(2), 1);
  ASSERT_EQ(c.UBound(2), 1);
  // Row 1 gives 1*2 - 2*1 + 0.5*4 = 2 and row 2 gives 3*2 + 4*1 - 1*4 = 6.
  EXPECT_EQ(c(1, 1), 2.0);
  EXPECT_EQ(c(2, 1), 6.0);
  // B with too few rows for A's columns.
  platform::DoubleArray shortB({1, 2}, {1, 1});
  EXPECT_EQ(ErrorNumberOf([&] { MLibMaths::MatrixMultiply(a, shortB, c); }), 9);
}

struct GridCase {
  double x, y;
  bool inside;
  double z;
};

// A 2 x 2 grid with z = x + 2y, given with each axis rising or falling.
void CheckUnitGrid(bool xFalls, bool yFalls) {
  const platform::DoubleArray gx = xFalls ? platform::DoubleArray::FromList({1, 0}) : platform::DoubleArray::FromList({0, 1});
  const platform::DoubleArray gy = yFalls ? platform::DoubleArray::FromList({1, 0}) : platform::DoubleArray::FromList({0, 1});
  platform::DoubleArray gz({0, 1}, {0, 1});
  // Heights are computed from the axis values, not the indices, so the four orientations describe
  // one surface and share one case table. With x falling, gz(0, 0) belongs to x = 1 and holds 1
  // instead of 0.
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j) gz(i, j) = gx(i) + 2 * gy(j);
  // The last two rows probe the edge: -1e-20 lies outside by less than the lookup's tolerance and
  // is accepted, whereas -0.01 is refused. 1 + 1e-17 rounds to exactly 1 in a double, so that row
  // asks for the corner itself.
  const GridCase cases[] = {
      {0.5, 0.5, true, 1.5}, {1, 1, true, 3}, {0, 0, true, 0}, {0.25, 0.75, true, 1.75}, {1, 0.5, true, 2},
      {1.1, 0.5, false, 0},  {0.5, -0.01, false, 0},        {-1e-20, 0, true, 0}, {1 + 1e-17, 1, true, 3},
  };
  for (const GridCase& c : cases) {
    // The marker shows that a point outside the grid leaves the receiver untouched, so callers
    // must test the return value before using z.
    double z = -99;
    EXPECT_EQ(MLibMaths::InterpolateGrid(c.x, c.y, gx, gy, gz, z), c.inside) << c.x << ", " << c.y;
    if (c.inside) {
      EXPECT_NEAR(z, c.z, 1e-15) << c.x << ", " << c.y << " falls " << xFalls << yFalls;
    } else {
      EXPECT_EQ(z, -99.0);
    }
  }
}

TEST(MLibMaths, InterpolateGridOnRisingAndFallingAxes) {
  CheckUnitGrid(false, false);
  CheckUnitGrid(true, false);
  CheckUnitGrid(false, true);
  CheckUnitGrid(true, true);
}

TEST(MLibMaths, InterpolateGridIsBilinearInsideEveryCell) {
  // Uneven falling x axis, rising y axis, z = 1 + 2x - y + 0.5xy: bilinear, so reproduced exactly.
  const platform::DoubleArray gx = platform::DoubleArray::FromList({4, 2.5, 1, 0});
  const platform::DoubleArray gy = platform::DoubleArray::FromList({-1, 0, 3});
  platform::DoubleArray gz({0, 3}, {0, 2});
  // The xy term bends the surface within each cell, so a lookup that splits cells into flat
  // triangles would not reproduce it. The uneven axes also catch any assumption of constant
  // spacing.
  const auto f = [](double x, double y) { return 1 + 2 * x - y + 0.5 * x * y; };
  for (int i = 0; i <= 3; ++i)
    for (int j = 0; j <= 2; ++j) gz(i, j) = f(gx(i), gy(j));
  for (double x = 0; x <= 4; x += 0.37)
    for (double y = -1; y <= 3; y += 0.29) {
      double z = 0;
      ASSERT_TRUE(MLibMaths::InterpolateGrid(x, y, gx, gy, gz, z)) << x << ", " << y;
      EXPECT_NEAR(z, f(x, y), 1e-12) << x << ", " << y;
    }
  // Nodes themselves.
  double z = 0;
  // Four cells meet at this node. Whichever one the search picks, the value must be 1 + 5 - 0 + 0
  // = 6.
  ASSERT_TRUE(MLibMaths::InterpolateGrid(2.5, 0, gx, gy, gz, z));
  EXPECT_NEAR(z, f(2.5, 0), 1e-15);
}

TEST(MLibMaths, SelfTestWritesItsEntry) {
  platform::StringArray names({1, 500}), results({1, 500}), messages({1, 500});
  int16_t counter = 0;
  // The first argument is the entry to start at, and the counter comes back as the last entry
  // written. With a single test both are 7, and the entries on either side must stay empty.
  MLibMaths::RunSelfTest(7, counter, names, results, messages);
  EXPECT_EQ(counter, 7);
  EXPECT_EQ(names(7), "MLibMaths.test_MatrixMultiplication");
  EXPECT_EQ(results(7), "True");
  EXPECT_EQ(messages(7), "");
  EXPECT_EQ(names(6), "");
  EXPECT_EQ(names(8), "");
  std::string name;
  EXPECT_TRUE(MLibMaths::test_MatrixMultiplication(name));
  EXPECT_EQ(name, "MLibMaths.test_MatrixMultiplication");
  // An entry outside the tables is the array layer's error.
  EXPECT_EQ(ErrorNumberOf([&] { MLibMaths::RunSelfTest(501, counter, names, results, messages); }), 9);
}

}  // namespace
