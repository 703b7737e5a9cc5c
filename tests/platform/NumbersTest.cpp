// Rounding and checked arithmetic.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "TestSupport.h"
#include "platform/Error.h"
#include "platform/Numbers.h"

using testing_support::ErrorNumberOf;


// Compares rounding, truncation and checked arithmetic with known results, and lets ErrorNumberOf
// turn each expected failure into the number of the error raised.
TEST(Numbers, RoundsHalvesToEven) {
  const std::pair<double, double> cases[] = {{0.5, 0}, {1.5, 2}, {2.5, 2}, {-2.5, -2}, {-3.5, -4}, {2.4999, 2}, {2.5001, 3}};
  for (const auto& [v, r] : cases) EXPECT_EQ(platform::RoundHalfEven(v), r) << v;
  EXPECT_DOUBLE_EQ(platform::RoundHalfEven(1.2345, 2), 1.23);
  // The argument is above the largest 32-bit value but rounds down to it, so the range has to be
  // checked after rounding; -32768.4 does the same at the lower 16-bit end.
  EXPECT_EQ(platform::ToLongRounded(2147483647.4), 2147483647);
  EXPECT_EQ(platform::ToIntegerRounded(-32768.4), -32768);
  EXPECT_EQ(ErrorNumberOf([] { platform::ToLongRounded(3e9); }), 6);
  EXPECT_EQ(ErrorNumberOf([] { platform::ToLongRounded(std::nan("")); }), 6);
  EXPECT_EQ(ErrorNumberOf([] { platform::ToIntegerRounded(32768); }), 6);
}

TEST(Numbers, TruncationAndFloor) {
  EXPECT_EQ(platform::TruncateToWhole(-2.7), -2);
  EXPECT_EQ(platform::FloorToWhole(-2.7), -3);
  EXPECT_EQ(platform::TruncateToWhole(2.7), 2);
}

TEST(Numbers, CheckedArithmeticRaisesWhereCppWouldGiveInfOrNaN) {
  EXPECT_EQ(platform::CheckedDivide(1, 4), 0.25);
  EXPECT_EQ(ErrorNumberOf([] { platform::CheckedDivide(1, 0); }), 11);
  // Zero over zero is told apart from other divisions by zero: it raises 6, not 11.
  EXPECT_EQ(ErrorNumberOf([] { platform::CheckedDivide(0, 0); }), 6);
  EXPECT_EQ(ErrorNumberOf([] { platform::CheckedDivide(1e308, 1e-308); }), 6);
  EXPECT_EQ(ErrorNumberOf([] { platform::CheckedSqrt(-1); }), 5);
  EXPECT_EQ(ErrorNumberOf([] { platform::CheckedLog(0); }), 5);
  // A negative base is refused only with a fractional exponent here; -2 to the power 3 gives -8.
  EXPECT_EQ(ErrorNumberOf([] { platform::CheckedPower(-8, 1.0 / 3.0); }), 5);
  EXPECT_EQ(platform::CheckedPower(-2, 3), -8);
  EXPECT_EQ(ErrorNumberOf([] { platform::CheckedExp(1000); }), 6);
  EXPECT_EQ(ErrorNumberOf([] { platform::CheckedFinite(std::numeric_limits<double>::infinity()); }), 6);
}
