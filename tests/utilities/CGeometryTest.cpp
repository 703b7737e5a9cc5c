// Tests of CGeometry: vector arithmetic, angles between lines, distance and perpendicular foot
// from a point to a line, rotation matrices, matrix products, and the errors for bad input.
#include "TestSupport.h"
#include "utilities/CGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <numbers>

#include "platform/Error.h"

using testing_support::ErrorNumberOf;

namespace {

using platform::Bounds;
using platform::DoubleArray;

// A quiet NaN passes through plain arithmetic without a C++ exception, so an error number expected
// for it has to be raised on purpose.
const double kNaN = std::numeric_limits<double>::quiet_NaN();


// A plain aggregate, so points can be written as {1, 2, 3} and its members passed as the three
// output arguments. The members have no initial values, which is why results are declared as Vec
// r{}.
struct Vec {
  double x, y, z;
};

// GoogleTest builds a new fixture for each test, so no test sees a geo used by another.
class CGeometryTest : public ::testing::Test {
protected:
  bku::CGeometry geo;

  Vec Transform(const DoubleArray& m, Vec p) const {
    Vec r{};
    geo.TransformPoint(p.x, p.y, p.z, m, r.x, r.y, r.z);
    return r;
  }
  // The empty array is enough here because BuildTransformationMatrix sets the bounds itself.
  // Angles are in degrees.
  Vec Rotate(double degX, double degY, double degZ, Vec p) const {
    DoubleArray m;
    geo.BuildTransformationMatrix(degX, degY, degZ, m);
    return Transform(m, p);
  }
};

// With a tolerance of 0 the check demands equality, which suits results made of small whole
// numbers. Failures are reported at these lines, not at the caller's, and do not end the test.
void ExpectNear(Vec actual, Vec expected, double tolerance) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

TEST_F(CGeometryTest, VectorArithmetic) {
  Vec r{};
  geo.VectorAdd3d(1, 2, 3, 10, 20, 30, r.x, r.y, r.z);
  ExpectNear(r, {11, 22, 33}, 0);
  geo.VectorSubtract3d(1, 2, 3, 10, 20, 30, r.x, r.y, r.z);
  ExpectNear(r, {-9, -18, -27}, 0);
  // Right-handed: x × y = z, y × x = -z, and a general case.
  geo.VectorCrossProduct3d(1, 0, 0, 0, 1, 0, r.x, r.y, r.z);
  ExpectNear(r, {0, 0, 1}, 0);
  geo.VectorCrossProduct3d(0, 1, 0, 1, 0, 0, r.x, r.y, r.z);
  ExpectNear(r, {0, 0, -1}, 0);
  // By components: 2*6 - 3*5 = -3, 3*4 - 1*6 = 6, 1*5 - 2*4 = -3.
  geo.VectorCrossProduct3d(1, 2, 3, 4, 5, 6, r.x, r.y, r.z);
  ExpectNear(r, {-3, 6, -3}, 0);
  double dot = 0;
  geo.VectorDotProduct3d(1, 2, 3, 4, -5, 6, dot);
  EXPECT_EQ(dot, 12.0);
}

TEST_F(CGeometryTest, MagnitudeAndUnitVector) {
  // 9 + 16 + 144 = 169, whose root is exactly 13, so no tolerance is needed.
  EXPECT_EQ(geo.VectorMagnitude3d(3, 4, 12), 13.0);
  EXPECT_EQ(geo.VectorMagnitude3d(0, 0, 0), 0.0);
  EXPECT_EQ(geo.VectorMagnitude3d(-3, 0, -4), 5.0);
  // The nines make an output that was never written show up.
  Vec u{9, 9, 9};
  geo.UnitVector3d(0, 3, -4, u.x, u.y, u.z);
  ExpectNear(u, {0, 0.6, -0.8}, 1e-15);
  // A zero vector has no direction. The rule is a zero result instead of a division by its length,
  // and the unit vector left in u from the call above must be overwritten.
  geo.UnitVector3d(0, 0, 0, u.x, u.y, u.z);
  ExpectNear(u, {0, 0, 0}, 0);
}

TEST_F(CGeometryTest, AngleBetweenLinesFollowsTheirDirections) {
  // Point 1 -> point 2 matters: reversing one line turns 0 into 180.
  EXPECT_NEAR(geo.AngleBetweenLines(0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 2, 0), 63.434949, 1e-6);
  // The directions are (1, 1, 0) and (1, 1, 1), so the cosine is 2 / (√2 * √3) = 0.8165, which is
  // 35.26 degrees.
  EXPECT_NEAR(geo.AngleBetweenLines(1, 1, 3, 2, 2, 3, 0, 0, 2, 1, 1, 3), 35.264390, 1e-6);
  EXPECT_NEAR(geo.AngleBetweenLines(5, 5, 5, 6, 5, 5, 0, 0, 0, -2, 0, 0), 180.0, 1e-6);
  EXPECT_NEAR(geo.AngleBetweenLines(5, 5, 5, 6, 5, 5, 0, 0, 0, 2, 0, 0), 0.0, 1e-6);
  // The dot product is -1 + 4 + 4 = 7 and both lengths are 3. This expectation uses the full pi;
  // the shorter degree factor shifts the result by at most about 2.4e-8 degrees, well inside 1e-6.
  EXPECT_NEAR(geo.AngleBetweenVectors(-1, 2, 2, 1, 2, 2), std::acos(7.0 / 9.0) * 180 / std::numbers::pi, 1e-6);
}

// The shortfall is about 1.2e-8 degrees, so the tolerance of 1e-12 tells this result from an exact
// 90. Changing either constant fails the test.
TEST_F(CGeometryTest, AngleConvertsWithTheNineDigitDegreeFactor) {
  // The arc cosine uses the 15-digit pi and the degree factor pi = 3.141592654, so a right angle
  // comes out a little short of 90.
  EXPECT_NEAR(geo.AngleBetweenVectors(0, 1, 0, 1, 0, 0), 90.0 * 3.14159265358979 / 3.141592654, 1e-12);
}

TEST_F(CGeometryTest, IdenticalDirectionsGiveZeroEvenWhenTheCosineExceedsOne) {
  // For (1, 1, 1) the computed cosine is 1 + 2e-16.
  EXPECT_EQ(geo.AngleBetweenVectors(1, 1, 1, 1, 1, 1), 0.0);
  // Parallel vectors of different length must give exactly 0 too.
  EXPECT_EQ(geo.AngleBetweenVectors(0.7, 0.7, 0.7, 1.4, 1.4, 1.4), 0.0);
  // Arc cosine is steep near 1: a cosine only 1.1e-16 too small already gives about 8.5e-7
  // degrees. The looser tolerance allows for that.
  EXPECT_NEAR(geo.AngleBetweenVectors(2.1, 1, 1, 2.1, 1, 1), 0.0, 1e-5);
}

// A line without length would make the cosine 0 / 0. The result is 0 whether the first line, the
// second or both are degenerate.
TEST_F(CGeometryTest, ZeroLengthLineGivesZeroAngle) {
  EXPECT_EQ(geo.AngleBetweenLines(1, 2, 3, 1, 2, 3, 0, 0, 0, 1, 0, 0), 0.0);
  EXPECT_EQ(geo.AngleBetweenLines(0, 0, 0, 1, 0, 0, 4, 4, 4, 4, 4, 4), 0.0);
  EXPECT_EQ(geo.AngleBetweenVectors(0, 0, 0, 0, 0, 0), 0.0);
}

TEST_F(CGeometryTest, LineDistanceToPoint) {
  // The direction is (2, -1, 3) with squared length 14, and the point lies (0, 1, 0) from point 1.
  // The squared cross product is 14*1 - (-1)*(-1) = 13, hence √(13/14).
  EXPECT_NEAR(geo.LineDistanceToPoint(1, 1, 1, 3, 0, 4, 1, 2, 1), std::sqrt(13.0 / 14.0), 1e-12);
  // The line is infinite: a point beside its extension is measured to the extension.
  EXPECT_NEAR(geo.LineDistanceToPoint(0, 0, 0, 1, 0, 0, 10, 3, 4), 5.0, 1e-12);
  EXPECT_NEAR(geo.LineDistanceToPoint(0, 0, 0, 1, 1, 0, 2, 2, 0), 0.0, 1e-12);
  // Coincident line points give no direction and a distance of 0.
  EXPECT_EQ(geo.LineDistanceToPoint(1, 1, 1, 1, 1, 1, 5, 5, 5), 0.0);
}

TEST_F(CGeometryTest, PerpendicularFootInsideAndBeyondTheSegment) {
  struct Case {
    Vec l1, l2, p, foot;
  };
  // The foot is not clamped to the segment. In the fourth row the direction is (2, 2, 2) and the
  // point's offset (2, 0, 1), so the parameter is 6 / 12 = 0.5 and the foot (2, 2, 2). The second
  // row has parameter 1.5, the third -0.3.
  const Case cases[] = {
      {{0, 0, 0}, {10, 0, 0}, {4, 3, 0}, {4, 0, 0}},
      {{0, 0, 0}, {10, 0, 0}, {15, 0, 2}, {15, 0, 0}},   // beyond point 2
      {{0, 0, 0}, {10, 0, 0}, {-3, -1, 7}, {-3, 0, 0}},  // before point 1
      {{1, 1, 1}, {3, 3, 3}, {3, 1, 2}, {2, 2, 2}},
      {{0, 0, 5}, {0, 2, 5}, {0, 1, 5}, {0, 1, 5}},  // point on the line
  };
  for (const Case& c : cases) {
    Vec f{};
    geo.IntersectNormalPointToLine(c.l1.x, c.l1.y, c.l1.z, c.l2.x, c.l2.y, c.l2.z, c.p.x, c.p.y, c.p.z, f.x, f.y, f.z);
    ExpectNear(f, c.foot, 1e-12);
  }
}

// Unlike LineDistanceToPoint, which answers 0 for coincident line points, the foot has no sensible
// default and an error is raised. The outputs keep the values they had before the call.
TEST_F(CGeometryTest, PerpendicularFootOfCoincidentLinePointsRaisesOverflow) {
  Vec f{7, 8, 9};
  EXPECT_EQ(ErrorNumberOf([&] { geo.IntersectNormalPointToLine(1, 2, 3, 1, 2, 3, 0, 0, 0, f.x, f.y, f.z); }),
            platform::err::kOverflow);
  ExpectNear(f, {7, 8, 9}, 0);
}

TEST_F(CGeometryTest, RotationMatrixOfZeroAnglesIsTheIdentityOverOneToThree) {
  // Wrong bounds and a stray value on entry show that the matrix is dimensioned anew, not filled
  // in place.
  DoubleArray m(Bounds{0, 5}, Bounds{0, 5});
  m(0, 0) = 42;
  geo.BuildTransformationMatrix(0, 0, 0, m);
  // An assertion that ends the test, because the checks below ask for the bounds of a second
  // dimension.
  ASSERT_EQ(m.Rank(), 2);
  EXPECT_EQ(m.LBound(1), 1);
  EXPECT_EQ(m.UBound(1), 3);
  EXPECT_EQ(m.LBound(2), 1);
  EXPECT_EQ(m.UBound(2), 3);
  for (int i = 1; i <= 3; ++i) {
    for (int j = 1; j <= 3; ++j) EXPECT_EQ(m(i, j), i == j ? 1.0 : 0.0) << i << "," << j;
  }
}

TEST_F(CGeometryTest, RotationsTurnAboutFixedAxesXThenYThenZ) {
  // x angle alone leaves the x axis where it is; a positive y angle moves +x towards -z;
  // a positive z angle moves +x towards +y; a positive x angle moves +y towards +z.
  ExpectNear(Rotate(37, 0, 0, {100, 0, 0}), {100, 0, 0}, 0);
  ExpectNear(Rotate(0, 90, 0, {100, 0, 0}), {0, 0, -100}, 1e-6);
  ExpectNear(Rotate(0, 0, 90, {100, 0, 0}), {0, 100, 0}, 1e-6);
  ExpectNear(Rotate(90, 0, 0, {0, 100, 0}), {0, 0, 100}, 1e-6);
  // x first, then y: the y axis goes to z under x = 90, then z goes to x under y = 90.
  ExpectNear(Rotate(90, 90, 0, {0, 100, 0}), {100, 0, 0}, 1e-6);
  // After x = 30 the point is (100, 173.2051, 100). Then y = 30 gives x = 86.6025 + 50 and z = -50
  // + 86.6025.
  ExpectNear(Rotate(30, 30, 0, {100, 200, 0}), {136.6025, 173.2051, 36.6025}, 1e-4);
  // y = 45 gives (70.7107, 0, -70.7107), then z = 45 splits x into 50 and 50. Turning about z
  // first would give (50, 70.7107, -50).
  ExpectNear(Rotate(0, 45, 45, {100, 0, 0}), {50, 50, -70.7107}, 1e-4);
}

TEST_F(CGeometryTest, TransformPointReadsOnlyRowsAndColumnsOneToThree) {
  DoubleArray m(Bounds{0, 4}, Bounds{0, 4});
  for (int i = 0; i <= 4; ++i) {
    for (int j = 0; j <= 4; ++j) m(i, j) = 1000.0;  // noise outside 1..3
  }
  for (int i = 1; i <= 3; ++i) {
    for (int j = 1; j <= 3; ++j) m(i, j) = i == j ? 2.0 : 0.0;
  }
  // One cell off the diagonal tells rows from columns: x = 2*1 + 1*2 = 4 and y = 2*2 = 4. A
  // transposed product would give x = 2 and y = 5.
  m(1, 2) = 1.0;
  ExpectNear(Transform(m, {1, 2, 3}), {4, 4, 6}, 0);
}

TEST_F(CGeometryTest, TransformPointNeedsAThreeByThreeMatrixFromOne) {
  Vec r{};
  // Each array fails in its own way: small has no row 3, zeroBased has nine cells but no index 3,
  // flat has one dimension and unallocated has none.
  const DoubleArray small(Bounds{1, 2}, Bounds{1, 3});
  const DoubleArray zeroBased(Bounds{0, 2}, Bounds{0, 2});
  const DoubleArray flat(Bounds{1, 9});
  const DoubleArray unallocated;
  // Pointers keep the list from copying the arrays.
  for (const DoubleArray* m : {&small, &zeroBased, &flat, &unallocated}) {
    EXPECT_EQ(ErrorNumberOf([&] { geo.TransformPoint(1, 2, 3, *m, r.x, r.y, r.z); }),
              platform::err::kSubscriptOutOfRange);
  }
}

TEST_F(CGeometryTest, MatrixMultiplyGivesRowsOfAByColumnsOfB) {
  DoubleArray a(Bounds{1, 3}, Bounds{1, 3});
  DoubleArray b(Bounds{1, 3}, Bounds{1, 2});
  for (int i = 1; i <= 3; ++i) {
    for (int j = 1; j <= 3; ++j) a(i, j) = 3.0 * (i - 1) + j;
    for (int j = 1; j <= 2; ++j) b(i, j) = 2.0 * (i - 1) + j;
  }
  // The result starts with one dimension, so the bounds checked below can only come from the
  // product.
  DoubleArray c(Bounds{0, 7});
  geo.MatrixMultiply(a, b, c);
  ASSERT_EQ(c.Rank(), 2);
  EXPECT_EQ(c.LBound(1), 1);
  EXPECT_EQ(c.UBound(1), 3);
  EXPECT_EQ(c.LBound(2), 1);
  EXPECT_EQ(c.UBound(2), 2);
  // For example c(1, 1) = 1*1 + 2*3 + 3*5 = 22.
  const double expected[3][2] = {{22, 28}, {49, 64}, {76, 100}};
  for (int i = 1; i <= 3; ++i) {
    for (int j = 1; j <= 2; ++j) EXPECT_EQ(c(i, j), expected[i - 1][j - 1]);
  }
}

TEST_F(CGeometryTest, MatrixMultiplyIgnoresIndexZeroAndMayOverwriteAnOperand) {
  DoubleArray a(Bounds{0, 2}, Bounds{0, 2});
  DoubleArray b(Bounds{0, 2}, Bounds{0, 2});
  for (int i = 0; i <= 2; ++i) {
    for (int j = 0; j <= 2; ++j) {
      // Index 0 holds large values in both operands, so a sum that started at 0 would be far off.
      a(i, j) = 1000.0;
      b(i, j) = -1000.0;
    }
  }
  a(1, 1) = 1, a(1, 2) = 2, a(2, 1) = 3, a(2, 2) = 4;
  b(1, 1) = 5, b(1, 2) = 6, b(2, 1) = 7, b(2, 2) = 8;
  // a is operand and result at once. Writing straight into it would put 19 in a(1, 1), and a(1, 2)
  // would then become 19*6 + 2*8 = 130 instead of 22.
  geo.MatrixMultiply(a, b, a);
  ASSERT_EQ(a.LBound(1), 1);
  EXPECT_EQ(a(1, 1), 19.0);
  EXPECT_EQ(a(1, 2), 22.0);
  EXPECT_EQ(a(2, 1), 43.0);
  EXPECT_EQ(a(2, 2), 50.0);
}

TEST_F(CGeometryTest, MatrixMultiplyWithTooFewRowsInBRaisesAndKeepsTheResult) {
  // The inner index runs to 3, the last column of a, but b ends at row 2.
  const DoubleArray a(Bounds{1, 2}, Bounds{1, 3});
  const DoubleArray b(Bounds{1, 2}, Bounds{1, 2});
  DoubleArray c(Bounds{1, 1}, Bounds{1, 1});
  // A marker that must survive the failed product.
  c(1, 1) = 5;
  EXPECT_EQ(ErrorNumberOf([&] { geo.MatrixMultiply(a, b, c); }), platform::err::kSubscriptOutOfRange);
  EXPECT_EQ(c(1, 1), 5.0);
  EXPECT_EQ(ErrorNumberOf([&] { geo.MatrixMultiply(DoubleArray(Bounds{1, 3}), b, c); }),
            platform::err::kSubscriptOutOfRange);
}

TEST_F(CGeometryTest, NaNArgumentsRaiseInvalidArgument) {
  Vec r{};
  double d = 0;
  DoubleArray m;
  // A valid matrix, so the calls that use it have the NaN as their only bad input.
  geo.BuildTransformationMatrix(0, 0, 0, m);
  DoubleArray withNaN = m;
  withNaN(2, 3) = kNaN;
  DoubleArray square(Bounds{1, 2}, Bounds{1, 2});
  DoubleArray squareNaN = square;
  squareNaN(1, 2) = kNaN;
  DoubleArray product;
  // std::function lets calls with different signatures share one loop. The lambdas capture by
  // reference, so the outputs declared above have to outlive the array.
  const std::function<void()> calls[] = {
      [&] { geo.VectorAdd3d(kNaN, 0, 0, 0, 0, 0, r.x, r.y, r.z); },
      [&] { geo.VectorSubtract3d(0, 0, 0, 0, 0, kNaN, r.x, r.y, r.z); },
      [&] { geo.VectorCrossProduct3d(0, kNaN, 0, 1, 0, 0, r.x, r.y, r.z); },
      [&] { geo.VectorDotProduct3d(0, 0, 0, kNaN, 0, 0, d); },
      [&] { geo.VectorMagnitude3d(0, 0, kNaN); },
      [&] { geo.UnitVector3d(kNaN, 1, 1, r.x, r.y, r.z); },
      [&] { geo.AngleBetweenLines(0, 0, 0, 1, 0, 0, 0, 0, 0, 0, kNaN, 0); },
      [&] { geo.AngleBetweenVectors(kNaN, 1, 0, 1, 0, 0); },
      [&] { geo.LineDistanceToPoint(0, 0, 0, 1, 0, 0, kNaN, 0, 0); },
      [&] { geo.IntersectNormalPointToLine(0, 0, 0, 1, 0, 0, 0, kNaN, 0, r.x, r.y, r.z); },
      [&] { geo.BuildTransformationMatrix(0, kNaN, 0, m); },
      [&] { geo.TransformPoint(1, 1, 1, withNaN, r.x, r.y, r.z); },
      [&] { geo.TransformPoint(kNaN, 1, 1, m, r.x, r.y, r.z); },
      [&] { geo.MatrixMultiply(square, squareNaN, product); },
  };
  int n = 0;
  for (const auto& call : calls) EXPECT_EQ(ErrorNumberOf(call), platform::err::kInvalidProcedureCall) << "call " << n++;
}

TEST_F(CGeometryTest, OverflowRaisesOverflow) {
  Vec r{};
  double d = 0;
  const double inf = std::numeric_limits<double>::infinity();
  DoubleArray m;
  DoubleArray big(Bounds{1, 1}, Bounds{1, 1});
  // 1e200 is an ordinary double, but its square, 1e400, is beyond the largest one, about 1.8e308.
  // Most of the calls below overflow in such a product; the sum 1.7e308 + 1.7e308 does so by
  // addition.
  big(1, 1) = 1e200;
  DoubleArray product;
  const std::function<void()> calls[] = {
      [&] { geo.VectorMagnitude3d(1e200, 0, 0); },
      [&] { geo.VectorDotProduct3d(1e200, 0, 0, 1e200, 0, 0, d); },
      [&] { geo.VectorCrossProduct3d(1e200, 0, 0, 0, 1e200, 0, r.x, r.y, r.z); },
      [&] { geo.VectorAdd3d(1.7e308, 0, 0, 1.7e308, 0, 0, r.x, r.y, r.z); },
      [&] { geo.AngleBetweenVectors(1e200, 0, 0, 1, 1, 0); },
      [&] { geo.BuildTransformationMatrix(inf, 0, 0, m); },
      [&] { geo.MatrixMultiply(big, big, product); },
  };
  int n = 0;
  for (const auto& call : calls) EXPECT_EQ(ErrorNumberOf(call), platform::err::kOverflow) << "call " << n++;
}

TEST_F(CGeometryTest, SelfTestPasses) {
  bku::TestList failed;
  geo.SelfTest_Main(failed);
  // SelfTest_Main reports through the list, so an empty one means that nothing failed.
  EXPECT_EQ(failed, bku::TestList{});
}

}  // namespace
