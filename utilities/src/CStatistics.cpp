// Descriptive statistics of one-dimensional arrays of doubles, and the class's self-test.
#include "utilities/CStatistics.h"

#include <cmath>
#include <string>

#include "platform/Error.h"
#include "utilities/CMathUtils.h"

namespace bku {

namespace {

std::string SourceOf(const char* procedure) { return std::string(kAppTitle) + ".CStatistics." + procedure; }

/// The array's elements, after checking that it is allocated and one-dimensional (error 9 otherwise).
struct Elements {
  // Points into the array without owning it, so the array must outlive this view.
  const double* values;
  // The caller's index of the first element; `values` itself is always counted from 0.
  int32_t lower;
  int32_t count;
};

Elements ElementsOf(const platform::DoubleArray& array, const char* procedure) {
  if (array.Rank() != 1) platform::Raise(platform::err::kSubscriptOutOfRange, SourceOf(procedure));
  return Elements{array.data(), array.LBound(1), array.Count(1)};
}

[[noreturn]] void RaiseNaNElement(const char* procedure) {
  platform::Raise(platform::err::kInvalidProcedureCall, SourceOf(procedure),
                  "Invalid procedure call or argument: the array holds an element that is not a number");
}

/// `result` when finite; otherwise error 5 when an element is NaN (the input is at fault), else error 6.
double FiniteResult(double result, const Elements& e, const char* procedure) {
  // NaN elements are looked for only after a result has failed, so the usual path needs no second
  // pass. An infinite element without any NaN ends as error 6.
  if (std::isfinite(result)) return result;
  for (int32_t i = 0; i < e.count; ++i) {
    if (std::isnan(e.values[i])) RaiseNaNElement(procedure);
  }
  platform::Raise(platform::err::kOverflow, SourceOf(procedure));
}

// Updates the mean of the first k elements instead of dividing a full sum, which could overflow
// although the mean itself fits. For 0.9 and 1.3, m is 0.9 after the first step; the second halves
// it to 0.45 and adds 1.3 / 2, giving 1.1. An empty array gives 0.
double RunningMean(const Elements& e) {
  double m = 0.0;
  for (int32_t i = 0; i < e.count; ++i) {
    const double k = static_cast<double>(i) + 1.0;
    // Dividing before the multiplication by k - 1 keeps that product within the size of the old
    // mean; the reverse order could overflow for very large elements.
    m = m / k;
    m = e.values[i] / k + (k - 1.0) * m;
  }
  return m;
}

/// The largest (abGreatest) or smallest element and its index; the first of equal extremes wins.
double Extreme(const platform::DoubleArray& array, bool abGreatest, int32_t& anIndex, const char* procedure) {
  const Elements e = ElementsOf(array, procedure);
  // An empty array has no extreme, so it is an error here, while the mean and the variances return
  // 0 for it.
  if (e.count < 1) platform::Raise(platform::err::kSubscriptOutOfRange, SourceOf(procedure));
  double candidate = e.values[0];
  int32_t at = 0;
  for (int32_t i = 0; i < e.count; ++i) {
    const double x = e.values[i];
    // Must come before the comparison: every comparison with NaN is false, so a NaN would be
    // skipped unnoticed, or stay as the candidate if it came first.
    if (std::isnan(x)) RaiseNaNElement(procedure);
    if (abGreatest ? x > candidate : x < candidate) {
      candidate = x;
      at = i;
    }
  }
  // Converts the offset to the array's own numbering: offset 2 with lower bound 1 gives index 3.
  // The caller's index is left untouched when an error is raised.
  anIndex = e.lower + at;
  return candidate;
}

}  // namespace

double CStatistics::ArithmeticMean(const platform::DoubleArray& arVals) const {
  const Elements e = ElementsOf(arVals, "ArithmeticMean");
  return FiniteResult(RunningMean(e), e, "ArithmeticMean");
}

double CStatistics::Maximum(const platform::DoubleArray& arValues, int32_t& anMaxIndex) const {
  return Extreme(arValues, true, anMaxIndex, "Maximum");
}

double CStatistics::Minimum(const platform::DoubleArray& arValues, int32_t& anMinIndex) const {
  return Extreme(arValues, false, anMinIndex, "Minimum");
}

// Passes its own name down, so an error raised in VarianceCalc names the method the caller used.
double CStatistics::StandardDeviation(const platform::DoubleArray& arValues) const {
  const double v = VarianceCalc(arValues, true, "StandardDeviation");
  return v == 0.0 ? 0.0 : std::sqrt(v);
}

double CStatistics::StandardDeviationPop(const platform::DoubleArray& arValues) const {
  const double v = VarianceCalc(arValues, false, "StandardDeviationPop");
  return v == 0.0 ? 0.0 : std::sqrt(v);
}

double CStatistics::Variance(const platform::DoubleArray& arValues) const {
  return VarianceCalc(arValues, true, "Variance");
}

double CStatistics::VariancePop(const platform::DoubleArray& arValues) const {
  return VarianceCalc(arValues, false, "VariancePop");
}

double CStatistics::RMS(const platform::DoubleArray& arValues) const {
  const Elements e = ElementsOf(arValues, "RMS");
  double s = 0.0;
  for (int32_t i = 0; i < e.count; ++i) s += e.values[i] * e.values[i];
  // Finite elements can still have squares that overflow, so the sum is checked before it is
  // divided.
  s = FiniteResult(s, e, "RMS");
  const double ms = e.count > 0 ? s / e.count : 0.0;
  return ms > 0.0 ? std::sqrt(ms) : ms;
}

// Takes two passes, first the mean, then the squared distances from it. For 0.9, 1.3, 1.4, 1.2,
// 0.8, 1.0 the mean is 1.1 and the squares add up to 0.28; the sample form divides by 5 (0.056),
// the population form by 6 (about 0.047).
double CStatistics::VarianceCalc(const platform::DoubleArray& arValues, bool abSample, const char* asSource) const {
  const Elements e = ElementsOf(arValues, asSource);
  const double mean = FiniteResult(RunningMean(e), e, asSource);
  double s = 0.0;
  for (int32_t i = 0; i < e.count; ++i) {
    const double d = mean - e.values[i];
    s += d * d;
  }
  s = FiniteResult(s, e, asSource);
  // One element makes the sample divisor 0 and an empty array makes it -1; both return 0 instead
  // of dividing.
  const int32_t divisor = abSample ? e.count - 1 : e.count;
  return divisor > 0 ? s / divisor : 0.0;
}

void CStatistics::SelfTest_Main(TestList& aoFailedTests) {
  CStatistics stats;
  CMathUtils maths;
  const platform::DoubleArray z = platform::DoubleArray::FromList({0.0});
  const platform::DoubleArray a = platform::DoubleArray::FromList({0.9, 1.3, 1.4, 1.2, 0.8, 1.0});
  const platform::DoubleArray b = platform::DoubleArray::FromList({1.0});
  int32_t index = 0;

  // Adds one entry per failed check, so a name can appear several times in the list, and the
  // sample and population forms share names.
  const auto check = [&](double actual, double expected, const char* name) {
    if (!maths.NumbersAreEqual(actual, expected, 3)) aoFailedTests.emplace_back(name);
  };
  check(stats.ArithmeticMean(z), 0.0, "Mean");
  check(stats.ArithmeticMean(a), 1.1, "Mean");
  check(stats.ArithmeticMean(b), 1.0, "Mean");
  check(stats.Variance(a), 0.056, "Variance");
  check(stats.Variance(b), 0.0, "Variance");
  check(stats.StandardDeviation(a), 0.237, "StdDev");
  check(stats.StandardDeviation(b), 0.0, "StdDev");
  check(stats.VariancePop(a), 0.047, "Variance");
  check(stats.StandardDeviationPop(a), 0.216, "StdDev");
  check(stats.StandardDeviationPop(b), 0.0, "StdDev");
  check(stats.RMS(a), 1.121, "RMS");
  check(stats.Minimum(a, index), 0.8, "Min");
  check(stats.Minimum(b, index), 1.0, "Min");
  check(stats.Maximum(a, index), 1.4, "Max");
  check(stats.Maximum(b, index), 1.0, "Max");
}

}  // namespace bku
