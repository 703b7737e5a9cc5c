// Least-squares polynomial fits of CInterpolate in one and two variables, their evaluation, and
// the errors for data that cannot be fitted.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "TestSupport.h"
#include "platform/Error.h"
#include "utilities/CInterpolate.h"

using testing_support::Catch;
using testing_support::Raised;

namespace {

using bku::CInterpolate;
using platform::Bounds;
using platform::DoubleArray;

// Fits polynomials to small data sets whose answers can be worked out by hand, then feeds the
// coefficients to the matching interpolate method to check that both agree on their layout. In one
// variable the coefficients start at index 1 with the constant term; in two they form a table from
// 0, indexed by power of y and then power of x. Each fit also returns its scatter through a
// reference argument. Unusable input goes through Catch, which hands back the number and
// description of the error raised.
DoubleArray List(std::initializer_list<double> v, int32_t lower = 0) { return DoubleArray::FromList(v, lower); }

// Relative agreement to double rounding.
void ExpectClose(double value, double expected, double scale = 1.0) {
  // The scale sets a floor for the tolerance: with the default of 1 it is never below 1e-12, even
  // for an expected value of 0. A scale of 0 makes the check purely relative.
  EXPECT_NEAR(value, expected, 1e-12 * std::max(std::fabs(expected), scale));
}

TEST(OneDPolynomialFit, QuadraticThroughFourPointsAnyLowerBound) {
  CInterpolate interp;
  // The lower bound of the data must not show in the result: the coefficients start at 1 for all
  // three.
  for (const int32_t lower : {0, 1, 7}) {
    DoubleArray coeffs;
    // A deviation cannot be negative, so -1 left in place would show that the fit never assigned
    // it.
    double stdDev = -1;
    interp.OneDPolynomialFit(List({1, 2, 3, 4}, lower), List({0, 5, 15, 80}, lower), 2, coeffs, stdDev);
    // 15 x^2 - 50 x + 37.5; the residuals 2.5, -7.5, 7.5, -2.5 give sqrt(125 / 3).
    ASSERT_EQ(coeffs.LBound(), 1);
    // There are as many coefficients as points, not order + 1, and those above the order are set
    // to exactly 0.
    ASSERT_EQ(coeffs.UBound(), 4);
    ExpectClose(coeffs(1), 37.5);
    ExpectClose(coeffs(2), -50);
    ExpectClose(coeffs(3), 15);
    EXPECT_EQ(coeffs(4), 0);
    // The divisor is the number of points less one, 4 - 1 = 3, whatever the order; the three
    // fitted coefficients are not taken off as degrees of freedom.
    ExpectClose(stdDev, std::sqrt(125.0 / 3.0));
    ExpectClose(interp.OneDPolynomialInterpolate(2.5, coeffs), 6.25);
  }
}

TEST(OneDPolynomialFit, FullOrderPassesThroughEveryPoint) {
  CInterpolate interp;
  const DoubleArray x = List({-2, -0.5, 0, 1, 3});
  const DoubleArray y = List({4, -1, 2, 0.5, 7});
  DoubleArray coeffs;
  double stdDev = -1;
  // Five points and five coefficients leave no freedom, so the curve meets every point and the
  // deviation is only rounding.
  interp.OneDPolynomialFit(x, y, 4, coeffs, stdDev);
  for (int32_t i = 0; i <= 4; ++i) EXPECT_NEAR(interp.OneDPolynomialInterpolate(x(i), coeffs), y(i), 1e-11) << x(i);
  EXPECT_NEAR(stdDev, 0, 1e-11);
}

TEST(OneDPolynomialFit, OrderZeroGivesTheMeanAndSampleDeviation) {
  CInterpolate interp;
  DoubleArray coeffs;
  double stdDev = -1;
  interp.OneDPolynomialFit(List({5, 1, 3, 2}), List({2, 4, 4, 6}), 0, coeffs, stdDev);
  ASSERT_EQ(coeffs.UBound(), 4);
  ExpectClose(coeffs(1), 4);
  EXPECT_EQ(coeffs(2), 0);
  // The deviations from the mean 4 are -2, 0, 0 and 2, with squares adding up to 8 over 4 - 1
  // points.
  ExpectClose(stdDev, std::sqrt(8.0 / 3.0));
  ExpectClose(interp.OneDPolynomialInterpolate(100, coeffs), 4);
}

TEST(OneDPolynomialFit, DataThatCannotBeFittedRaises) {
  CInterpolate interp;
  DoubleArray coeffs;
  double stdDev = 0;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    DoubleArray x;
    DoubleArray y;
    int32_t order;
    int32_t number;
    std::string description;
  };
  // Number 9 goes with the shape and size of the arrays, 6 with data too poor for the result, and
  // 380 with a bad value or order. Counting points is not enough: {1, 1, 2, 2} has four, more than
  // order 2 needs, but only two different X values, so it fails with 6 and not 9.
  const Case cases[] = {
      {List({1, 2}), List({1, 2}), 2, 9, "A fit of order 2 needs at least 3 points, not 2"},
      {List({1, 2, 3}), List({1, 2}), 1, 9, "The Y data does not hold the indices 0 to 2"},
      {List({1, 2, 3}), List({1, 2, 3}, 1), 1, 9, "The Y data does not hold the indices 0 to 2"},
      {DoubleArray(), List({1}), 0, 9, "The X data is not allocated"},
      {DoubleArray(Bounds{0, -1}), DoubleArray(Bounds{0, -1}), 0, 9, "The X data has no points"},
      {List({2, 2, 2}), List({1, 2, 3}), 1, 6, "A fit of order 1 needs at least 2 different X values, not 1"},
      {List({1, 1, 2, 2}), List({1, 2, 3, 4}), 2, 6, "A fit of order 2 needs at least 3 different X values, not 2"},
      {List({3}), List({4}), 0, 6, "The standard deviation of a single point is undefined"},
      {List({1, 2, 3}), List({1, nan, 3}), 1, 380, "The Y value at index 1 is not a finite number"},
      {List({1, 2, 3}), List({1, 2, 3}), -1, 380, "The fit order must be 0 or more"},
  };
  for (const Case& c : cases) {
    const Raised r = Catch([&] { interp.OneDPolynomialFit(c.x, c.y, c.order, coeffs, stdDev); });
    EXPECT_EQ(r.number, c.number) << c.description;
    EXPECT_EQ(r.description, c.description);
  }
  // A single point still leaves its value as the constant term before the deviation fails.
  Catch([&] { interp.OneDPolynomialFit(List({3}), List({4}), 0, coeffs, stdDev); });
  EXPECT_EQ(coeffs(1), 4);
}

TEST(OneDPolynomialInterpolate, ReadsCoefficientsFromIndexOne) {
  CInterpolate interp;
  EXPECT_EQ(interp.OneDPolynomialInterpolate(2.5, List({37.5, -50, 15}, 1)), 6.25);
  EXPECT_EQ(interp.OneDPolynomialInterpolate(2.5, List({999, 37.5, -50, 15}, 0)), 6.25);  // element 0 ignored
  EXPECT_EQ(interp.OneDPolynomialInterpolate(0, List({3, 2}, 1)), 3);                      // 0^0 is 1
  // Only index 0 exists, which is skipped, so no term is left and the sum is 0.
  EXPECT_EQ(interp.OneDPolynomialInterpolate(5, List({8}, 0)), 0);
  // An array starting at 2 has no index 1 to hold the constant term.
  EXPECT_EQ(Catch([&] { interp.OneDPolynomialInterpolate(1, List({1, 2}, 2)); }).number, 9);
  EXPECT_EQ(Catch([&] { interp.OneDPolynomialInterpolate(1, DoubleArray()); }).number, 9);
  // The square of 1e200 is 1e400, beyond the range of a double.
  EXPECT_EQ(Catch([&] { interp.OneDPolynomialInterpolate(1e200, List({0, 0, 1}, 1)); }).number, 6);
  EXPECT_EQ(Catch([&] { interp.OneDPolynomialInterpolate(std::nan(""), List({1}, 1)); }).number, 380);
}

// Points of z = 1 + 2x + 3y + 4xy + 5x^2 - y^2 on a 4 by 5 grid, indexed from 0.
struct Surface {
  DoubleArray x{Bounds{0, 19}}, y{Bounds{0, 19}}, z{Bounds{0, 19}};
  Surface() {
    int32_t k = 0;
    for (int32_t i = 0; i < 4; ++i) {
      for (int32_t j = 0; j < 5; ++j, ++k) {
        // Four x values from -1.5 to 1.5 and five y values from 0 to 2 are more than the three per
        // direction a quadratic needs, so the points determine all six coefficients.
        x(k) = i - 1.5;
        y(k) = 0.5 * j;
        z(k) = 1 + 2 * x(k) + 3 * y(k) + 4 * x(k) * y(k) + 5 * x(k) * x(k) - y(k) * y(k);
      }
    }
  }
};

TEST(TwoDPolynomialFit, RecoversAQuadraticSurfaceWithPowerOfYFirst) {
  CInterpolate interp;
  const Surface s;
  DoubleArray coeffs;
  double rms = -1;
  interp.TwoDPolynomialFit(s.x, s.y, s.z, 2, coeffs, rms);
  ASSERT_EQ(coeffs.Rank(), 2);
  ASSERT_EQ(coeffs.UBound(1), 2);
  ASSERT_EQ(coeffs.UBound(2), 2);
  // For example, 4xy sits at [1][1] and -y^2 at [2][0]. The places where the two powers add up to
  // more than 2 are not part of the fit and must read 0.
  const double expected[3][3] = {{1, 2, 5}, {3, 4, 0}, {-1, 0, 0}};  // [power of y][power of x]
  for (int32_t a = 0; a <= 2; ++a) {
    for (int32_t b = 0; b <= 2; ++b) EXPECT_NEAR(coeffs(a, b), expected[a][b], 1e-10) << a << "," << b;
  }
  EXPECT_NEAR(rms, 0, 1e-10);
  ExpectClose(interp.TwoDPolynomialInterpolate(0.3, -1.2, coeffs),
              1 + 2 * 0.3 + 3 * -1.2 + 4 * 0.3 * -1.2 + 5 * 0.3 * 0.3 - 1.2 * 1.2, 10);
}

TEST(TwoDPolynomialFit, CubicOfACosineGridAtAKnownPoint) {
  CInterpolate interp;
  const double pi = 4 * std::atan(1.0);
  DoubleArray x(Bounds{0, 120}), y(Bounds{0, 120}), z(Bounds{0, 120});
  int32_t k = 0;
  // Eleven by eleven grid points fill the indices 0 to 120, with k running on across the rows.
  for (int32_t i = -5; i <= 5; ++i) {
    for (int32_t j = -5; j <= 5; ++j, ++k) {
      x(k) = i;
      y(k) = j;
      z(k) = -std::cos(pi * 3 * i / 10) * std::cos(j * pi / 10);
    }
  }
  DoubleArray coeffs;
  double rms = 0;
  interp.TwoDPolynomialFit(x, y, z, 3, coeffs, rms);
  // With the scale of 0 the tolerance is 1e-12 of the value itself, about 6e-15.
  ExpectClose(interp.TwoDPolynomialInterpolate(1.1, 2.2, coeffs), -0.00590613907411203, 0);
  EXPECT_GT(rms, 0.1);  // a cubic cannot follow the cosines
}

TEST(TwoDPolynomialFit, OrderZeroGivesTheMeanAndRMSAboutIt) {
  CInterpolate interp;
  DoubleArray coeffs;
  double rms = -1;
  interp.TwoDPolynomialFit(List({0, 1, 2, 3}), List({3, 1, 0, 2}), List({1, 2, 3, 6}), 0, coeffs, rms);
  ASSERT_EQ(coeffs.UBound(1), 0);
  ExpectClose(coeffs(0, 0), 3);
  // The deviations from the mean 3 are -2, -1, 0 and 3, with squares adding up to 14. The divisor
  // here is the number of points, 4, not one less as in the fit of one variable.
  ExpectClose(rms, std::sqrt(14.0 / 4.0));
}

TEST(TwoDPolynomialFit, DataThatCannotBeFittedRaises) {
  CInterpolate interp;
  DoubleArray coeffs;
  double rms = 0;
  const Surface s;
  // Used for x and y alike, it puts every point on y = x, where the x and y terms of a plane
  // cannot be told apart.
  const DoubleArray line = List({0, 1, 2, 3});
  struct Case {
    DoubleArray x, y, z;
    int32_t order;
    // A 0 marks the singular case, which may end in either of two error numbers and is recognised
    // by its description instead.
    int32_t number;
  };
  const Case cases[] = {
      {List({0, 1}), List({0, 1}), List({0, 1}), 1, 11},             // 3 terms, 2 points
      {line, line, List({1, 2, 0, 5}), 1, 0},                        // points on a line: singular
      {List({0, 1, 2}, 1), List({0, 1, 2}), List({0, 1, 2}), 0, 9},  // no index 0
      {s.x, s.y, List({1, 2}), 1, 9},                                // Z shorter than X
      {DoubleArray(Bounds{0, -1}), DoubleArray(), DoubleArray(), 0, 9},
      {s.x, s.y, s.z, -1, 380},
  };
  for (const Case& c : cases) {
    const Raised r = Catch([&] { interp.TwoDPolynomialFit(c.x, c.y, c.z, c.order, coeffs, rms); });
    if (c.number == 0) {
      // Singular normal equations: a zero pivot is a division by zero (0 / 0 an overflow).
      EXPECT_TRUE(r.number == 11 || r.number == 6) << r.number;
      EXPECT_EQ(r.description, "The normal equations are singular: the points do not determine the surface");
    } else {
      EXPECT_EQ(r.number, c.number) << r.description;
    }
  }
}

TEST(TwoDPolynomialInterpolate, ReadsOnlyTheTermsOfTheOrder) {
  CInterpolate interp;
  DoubleArray c(Bounds{0, 1}, Bounds{0, 1});
  c(0, 0) = 1;
  c(0, 1) = 2;    // x
  c(1, 0) = 3;    // y
  c(1, 1) = 100;  // xy is above order 1
  // The order comes from the table's upper bound, 1, and limits the sum of both powers. The result
  // is 1 + 4 + 15 = 20; counting the xy term would add 1000.
  EXPECT_EQ(interp.TwoDPolynomialInterpolate(2, 5, c), 1 + 2 * 2 + 3 * 5);
  DoubleArray single(Bounds{0, 0}, Bounds{0, 0});
  single(0, 0) = -4.5;
  EXPECT_EQ(interp.TwoDPolynomialInterpolate(9, 9, single), -4.5);
  EXPECT_EQ(Catch([&] { interp.TwoDPolynomialInterpolate(1, 1, List({1, 2})); }).number, 9);
  // Powers start at 0, so a table from 1 has no place for the constant term.
  DoubleArray fromOne(Bounds{1, 2}, Bounds{1, 2});
  EXPECT_EQ(Catch([&] { interp.TwoDPolynomialInterpolate(1, 1, fromOne); }).number, 9);
  DoubleArray square(Bounds{0, 2}, Bounds{0, 2});
  square(0, 2) = 1;  // x^2
  EXPECT_EQ(Catch([&] { interp.TwoDPolynomialInterpolate(1e200, 0, square); }).number, 6);
}

}  // namespace
