// Axis scale rounding: the module's own self-tests, the cases the axes rely on, and the search
// that goes past the nine mantissas.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "TestSupport.h"
#include "control/axes/MLibScale.h"
#include "platform/SafeArray.h"

using namespace bksurface;

TEST(MLibScale, SelfTestsPassAndFillTheirTables) {
  platform::StringArray names({0, 3}), results({0, 3}), messages({0, 3});
  int16_t counter = 0;
  MLibScale::RunSelfTest(1, counter, names, results, messages);
  EXPECT_EQ(counter, 2);
  EXPECT_EQ(names(1), "MLibScale.SelfTest_AutoRange");
  EXPECT_EQ(names(2), "MLibScale.SelfTest_AutoRangeAndInterval");
  EXPECT_EQ(results(1), "True");
  EXPECT_EQ(results(2), "True");
  EXPECT_EQ(messages(1), "");
  EXPECT_EQ(names(0), "");
}

TEST(MLibScale, IntervalIndicesCountQuotientsNearAWholeNumberAsIt) {
  struct Case {
    double a, b, c, low, high;
  } cases[] = {
      {1.9, 2.8, 0.1, 19, 28},  // 1.9 / 0.1 evaluates just below 19
      {-2, 10, 2, -1, 5},
      {-2.1, 10, 2, -2, 5},
      {0.9, 9.1, 2, 0, 5},
      {-7, -3, 2, -4, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.a);
    double low = 0, high = 0;
    MLibScale::GetIntervalIndices(c.a, c.b, c.c, low, high);
    EXPECT_EQ(low, c.low);
    EXPECT_EQ(high, c.high);
  }
}

TEST(MLibScale, DegenerateRangesWidenAroundTheirValue) {
  struct Case {
    double v, min, max;
  } cases[] = {{5, 4.95, 5.05}, {0, -0.05, 0.05}, {123, 118, 128}, {0.5, 0.45, 0.55}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.v);
    double min = c.v, max = c.v;
    MLibScale::WidenDegenerateRange(min, max);
    EXPECT_NEAR(min, c.min, 1e-12);
    EXPECT_NEAR(max, c.max, 1e-12);
  }
  double min = 1, max = 2;
  MLibScale::WidenDegenerateRange(min, max);
  EXPECT_EQ(min, 1);
  EXPECT_EQ(max, 2);
  // At the top of the number range only the minimum moves.
  min = max = 1.79e308;
  MLibScale::WidenDegenerateRange(min, max);
  EXPECT_EQ(max, 1.79e308);
  EXPECT_EQ(min, 1.79e308 - 1e307);
}

TEST(MLibScale, ADegenerateRangeGetsTheWidenedRangeAndAFittingInterval) {
  double lo = 0, hi = 0, interval = 0;
  MLibScale::AutoRangeAndInterval(5, 5, 5, true, false, lo, hi, interval);
  EXPECT_NEAR(interval, 0.03, 1e-15);
  EXPECT_NEAR(lo, 4.95, 1e-12);
  EXPECT_NEAR(hi, 5.07, 1e-12);
}

// With one interval a range that fits none of the nine mantissas at its power of ten goes on
// at the next powers and still covers the data: 2.95 ... 3.05 gets 0.4 (2.8 ... 3.2). A range
// that straddles a multiple of every candidate up to its span gets two intervals of the first
// candidate not below the span.
TEST(MLibScale, OneIntervalFitsAnyFiniteRange) {
  struct Case {
    double min, max;
    bool straddles;
  } cases[] = {{2.95, 3.05, false}, {29.9, 30.1, false},      {1e299, 1.7e308, false}, {-628.19, 147.58, true},
               {-1e300, 1e300, true}, {-1e-300, 1e-300, true}, {0, 0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.min);
    double lo = 0, hi = 0, interval = 0;
    MLibScale::AutoRangeAndInterval(c.min, c.max, 1, true, false, lo, hi, interval);
    EXPECT_TRUE(std::isfinite(lo) && std::isfinite(hi) && std::isfinite(interval));
    EXPECT_GT(interval, 0.0);
    EXPECT_LE(lo, c.min);
    EXPECT_GE(hi, c.max);
    double low = 0, high = 0;
    MLibScale::GetIntervalIndices(lo, hi, interval, low, high);
    EXPECT_EQ(high - low, c.straddles ? 2.0 : 1.0);
  }
  double lo = 0, hi = 0, interval = 0;
  MLibScale::AutoRangeAndInterval(2.95, 3.05, 1, true, false, lo, hi, interval);
  EXPECT_DOUBLE_EQ(interval, 0.4);
  EXPECT_DOUBLE_EQ(lo, 2.8);
  EXPECT_DOUBLE_EQ(hi, 3.2);
  MLibScale::AutoRangeAndInterval(-628.19, 147.58, 1, true, false, lo, hi, interval);
  EXPECT_EQ(interval, 800.0);
  EXPECT_EQ(lo, -800.0);
  EXPECT_EQ(hi, 800.0);
}

TEST(MLibScale, RefusesACountBelowOneAndLimitsThatAreNotFinite) {
  double lo = 7, hi = 8, interval = 9;
  const double inf = std::numeric_limits<double>::infinity();
  for (auto [min, max, n] : {std::tuple{0.0, 1.0, 0}, {0.0, inf, 5}, {std::nan(""), 1.0, 5}}) {
    const auto raised = testing_support::Catch([&] { MLibScale::AutoRangeAndInterval(min, max, n, true, false, lo, hi, interval); });
    EXPECT_EQ(raised.number, 5);
    EXPECT_EQ(raised.source, "bkSurface.MLibScale");
  }
  EXPECT_EQ(lo, 7);
  EXPECT_EQ(interval, 9);
}
