// Tests of CStatistics: values of the descriptive statistics, indices of the extremes in the
// array's own bounds, empty and malformed arrays, NaN elements and overflow.
#include "TestSupport.h"
#include "utilities/CStatistics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "platform/Error.h"

using testing_support::ErrorNumberOf;

namespace {

using platform::DoubleArray;


// Checks the statistics of CStatistics against known values, then its rules for empty, malformed,
// NaN and overflowing input. The fixture gives each test a fresh object and a six-element sample.
// Expected values follow one scheme: the sample forms divide the squared deviations by n - 1, the
// Pop forms by n, and a standard deviation is the root of its variance. Rules that hold for the
// nine operations alike run through AllOperations, which wraps them in one signature. An allocated
// array without elements gives 0 for the averages and spreads, while the extremes raise.
class CStatisticsTest : public ::testing::Test {
protected:
  bku::CStatistics stats;
  const DoubleArray a = DoubleArray::FromList({0.9, 1.3, 1.4, 1.2, 0.8, 1.0});
};

TEST_F(CStatisticsTest, DescriptiveValuesOfAKnownSample) {
  EXPECT_NEAR(stats.ArithmeticMean(a), 1.1, 1e-12);
  // The sum is 6.6 and the mean 1.1, so the squared deviations add up to 0.28. Divided by 5 that
  // gives 0.056; the population form divides by 6.
  EXPECT_NEAR(stats.Variance(a), 0.056, 1e-12);
  EXPECT_NEAR(stats.VariancePop(a), 0.28 / 6.0, 1e-12);
  EXPECT_NEAR(stats.StandardDeviation(a), 0.23664, 5e-6);
  EXPECT_NEAR(stats.StandardDeviationPop(a), 0.21602, 5e-6);
  // The squares add up to 7.54; a sixth of that is 1.25667, whose root is 1.12101. Values given to
  // five decimals get a tolerance of 5e-6, half a unit of the last place.
  EXPECT_NEAR(stats.RMS(a), 1.12101, 5e-6);
}

TEST_F(CStatisticsTest, SymmetricPairSeparatesSampleFromPopulation) {
  const DoubleArray pair = DoubleArray::FromList({-2.0, 2.0});
  EXPECT_EQ(stats.ArithmeticMean(pair), 0.0);
  EXPECT_EQ(stats.RMS(pair), 2.0);
  // The squared deviations add up to 8, so dividing by 2 gives 4 and dividing by 1 gives 8. With a
  // mean of 0 the RMS equals the population deviation. These values are exact in binary and
  // compared without a tolerance, unlike the root of 8.
  EXPECT_EQ(stats.VariancePop(pair), 4.0);
  EXPECT_EQ(stats.Variance(pair), 8.0);
  EXPECT_NEAR(stats.StandardDeviation(pair), std::sqrt(8.0), 1e-15);
  EXPECT_EQ(stats.StandardDeviationPop(pair), 2.0);
}

TEST_F(CStatisticsTest, SingleElementHasNoSpread) {
  const DoubleArray one = DoubleArray::FromList({1.0}, 3);
  int32_t index = -1;
  EXPECT_EQ(stats.ArithmeticMean(one), 1.0);
  // With one element n - 1 is 0, so the sample form has to return 0 instead of dividing.
  EXPECT_EQ(stats.Variance(one), 0.0);
  EXPECT_EQ(stats.VariancePop(one), 0.0);
  EXPECT_EQ(stats.StandardDeviation(one), 0.0);
  EXPECT_EQ(stats.StandardDeviationPop(one), 0.0);
  EXPECT_EQ(stats.RMS(one), 1.0);
  EXPECT_EQ(stats.Maximum(one, index), 1.0);
  EXPECT_EQ(index, 3);
  // Reset so that the 3 expected next must come from Minimum and not from the Maximum call before
  // it.
  index = -1;
  EXPECT_EQ(stats.Minimum(one, index), 1.0);
  EXPECT_EQ(index, 3);
}

TEST_F(CStatisticsTest, AllZerosGiveZeroRmsAndSpread) {
  const DoubleArray zeros = DoubleArray::FromList({0.0, 0.0, 0.0});
  EXPECT_EQ(stats.RMS(zeros), 0.0);
  EXPECT_EQ(stats.StandardDeviation(zeros), 0.0);
  EXPECT_EQ(stats.StandardDeviationPop(zeros), 0.0);
}

TEST_F(CStatisticsTest, ExtremesReportTheArraysOwnIndexAndTheFirstOfTies) {
  struct Case {
    std::vector<double> values;
    int32_t lower;
    double max;
    int32_t maxIndex;
    double min;
    int32_t minIndex;
  };
  // In {3, 7, 7, 1} with lower bound 1, the first 7 is at 2 and the smallest value at 4. The row
  // starting at -2 checks negative indices. The last row has negative values alone, so a search
  // for the maximum that started from 0 would return 0 instead of -1.
  const Case cases[] = {
      {{0.9, 1.3, 1.4, 1.2, 0.8, 1.0}, 0, 1.4, 2, 0.8, 4},
      {{3, 7, 7, 1}, 1, 7, 2, 1, 4},
      {{4, 9, 2}, 5, 9, 6, 2, 7},
      {{9, 2, 2, 9}, -2, 9, -2, 2, -1},
      {{-5, -1, -3}, 0, -1, 1, -5, 0},
  };
  for (const Case& c : cases) {
    const DoubleArray values = DoubleArray::FromVector(c.values, c.lower);
    int32_t maxIndex = -99;
    int32_t minIndex = -99;
    EXPECT_EQ(stats.Maximum(values, maxIndex), c.max);
    EXPECT_EQ(maxIndex, c.maxIndex) << "lower bound " << c.lower;
    EXPECT_EQ(stats.Minimum(values, minIndex), c.min);
    EXPECT_EQ(minIndex, c.minIndex) << "lower bound " << c.lower;
  }
}

TEST_F(CStatisticsTest, MeanOfHugeValuesDoesNotOverflow) {
  // The running mean never forms the sum, which would overflow here.
  const double big = 1e308;
  const DoubleArray values = DoubleArray::FromList({big, big, big});
  // The sum would be 3e308, beyond the limit of about 1.8e308. The tolerance is scaled by the
  // value, because neighbouring doubles of this size lie far more than 1e-15 apart.
  EXPECT_NEAR(stats.ArithmeticMean(values), big, big * 1e-15);
}

TEST_F(CStatisticsTest, MeanOfAnAscendingSequence) {
  std::vector<double> values;
  for (int i = 1; i <= 1000; ++i) values.push_back(i);
  EXPECT_NEAR(stats.ArithmeticMean(DoubleArray::FromVector(values, 1)), 500.5, 1e-9);
}

TEST_F(CStatisticsTest, ArrayOfNoElements) {
  // Allocated but without elements, which differs from the unallocated array of a later test,
  // where the averages raise too.
  const DoubleArray empty(platform::Bounds{0, -1});
  EXPECT_EQ(stats.ArithmeticMean(empty), 0.0);
  EXPECT_EQ(stats.Variance(empty), 0.0);
  EXPECT_EQ(stats.VariancePop(empty), 0.0);
  EXPECT_EQ(stats.StandardDeviation(empty), 0.0);
  EXPECT_EQ(stats.StandardDeviationPop(empty), 0.0);
  EXPECT_EQ(stats.RMS(empty), 0.0);
  int32_t index = 0;
  EXPECT_EQ(ErrorNumberOf([&] { stats.Maximum(empty, index); }), platform::err::kSubscriptOutOfRange);
  EXPECT_EQ(ErrorNumberOf([&] { stats.Minimum(empty, index); }), platform::err::kSubscriptOutOfRange);
}

/// Every operation applied to one array, named for the failure messages.
std::vector<std::pair<std::string, std::function<void(const DoubleArray&)>>> AllOperations(
    const bku::CStatistics& stats) {
  // The lambdas refer to the caller's stats object, so the list must not outlive it. Results and
  // indices are dropped, as the callers look at the raised error alone.
  return {
      {"ArithmeticMean", [&](const DoubleArray& v) { stats.ArithmeticMean(v); }},
      {"Maximum", [&](const DoubleArray& v) { int32_t i = 0; stats.Maximum(v, i); }},
      {"Minimum", [&](const DoubleArray& v) { int32_t i = 0; stats.Minimum(v, i); }},
      {"StandardDeviation", [&](const DoubleArray& v) { stats.StandardDeviation(v); }},
      {"StandardDeviationPop", [&](const DoubleArray& v) { stats.StandardDeviationPop(v); }},
      {"Variance", [&](const DoubleArray& v) { stats.Variance(v); }},
      {"VariancePop", [&](const DoubleArray& v) { stats.VariancePop(v); }},
      {"RMS", [&](const DoubleArray& v) { stats.RMS(v); }},
  };
}

TEST_F(CStatisticsTest, UnallocatedOrMultiDimensionalArraysRaiseSubscriptOutOfRange) {
  const DoubleArray unallocated;
  const DoubleArray table(platform::Bounds{0, 1}, platform::Bounds{0, 1});
  for (const auto& [name, op] : AllOperations(stats)) {
    EXPECT_EQ(ErrorNumberOf([&] { op(unallocated); }), platform::err::kSubscriptOutOfRange) << name;
    EXPECT_EQ(ErrorNumberOf([&] { op(table); }), platform::err::kSubscriptOutOfRange) << name;
  }
}

TEST_F(CStatisticsTest, NaNElementRaisesInvalidArgumentWhereverItStands) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Position matters because comparisons with NaN are false: as the starting value it would remain
  // the extreme, and further on it would be passed over unnoticed. Both places must raise instead.
  const DoubleArray first = DoubleArray::FromList({nan, 1.0, 2.0});
  const DoubleArray middle = DoubleArray::FromList({1.0, nan, 2.0});
  for (const auto& [name, op] : AllOperations(stats)) {
    EXPECT_EQ(ErrorNumberOf([&] { op(first); }), platform::err::kInvalidProcedureCall) << name;
    EXPECT_EQ(ErrorNumberOf([&] { op(middle); }), platform::err::kInvalidProcedureCall) << name;
  }
}

TEST_F(CStatisticsTest, OverflowingSumsRaiseOverflow) {
  // The mean is 0, but each squared deviation is 1e400, beyond the range of a double, so the sum
  // fails before any division or root could bring it back.
  const DoubleArray spread = DoubleArray::FromList({1e200, -1e200});
  EXPECT_EQ(ErrorNumberOf([&] { stats.Variance(spread); }), platform::err::kOverflow);
  EXPECT_EQ(ErrorNumberOf([&] { stats.VariancePop(spread); }), platform::err::kOverflow);
  EXPECT_EQ(ErrorNumberOf([&] { stats.StandardDeviation(spread); }), platform::err::kOverflow);
  EXPECT_EQ(ErrorNumberOf([&] { stats.RMS(spread); }), platform::err::kOverflow);
  const DoubleArray infinite = DoubleArray::FromList({1.0, std::numeric_limits<double>::infinity()});
  // An infinite element counts as an overflow too, while a NaN element gives an invalid argument.
  EXPECT_EQ(ErrorNumberOf([&] { stats.ArithmeticMean(infinite); }), platform::err::kOverflow);
}

TEST_F(CStatisticsTest, ErrorsNameTheOperation) {
  try {
    int32_t index = 0;
    // An unallocated array is the simplest way to make the call raise. The error is caught by hand
    // because its source text is needed, not its number.
    stats.Minimum(DoubleArray(), index);
    FAIL() << "no error raised";
  } catch (const platform::Error& e) {
    EXPECT_EQ(e.Source(), "bkUtilities.CStatistics.Minimum");
  }
}

TEST_F(CStatisticsTest, SelfTestPasses) {
  // Starts empty, so any failure the self-test records makes the lists differ.
  bku::TestList failed;
  stats.SelfTest_Main(failed);
  EXPECT_EQ(failed, bku::TestList{});
}

}  // namespace
