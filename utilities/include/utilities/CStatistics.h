// CStatistics: descriptive statistics of a one-dimensional array of doubles (mean, extremes with
// their index, sample and population variance and standard deviation, root mean square).
#pragma once

#include <cstdint>

#include "platform/SafeArray.h"
#include "utilities/Common.h"

namespace bku {

/// Stateless statistics of one-dimensional arrays with any lower bound. An unallocated array or one
/// of more than one dimension raises error 9, a NaN element error 5, an overflowing sum error 6.
class CStatistics {
public:
  /// Arithmetic mean, formed as a running mean in index order; 0 for an array of no elements.
  double ArithmeticMean(const platform::DoubleArray& arVals) const;
  /// Largest element; `anMaxIndex` receives its index (the lowest one on ties). Error 9 when empty.
  double Maximum(const platform::DoubleArray& arValues, int32_t& anMaxIndex) const;
  /// Smallest element; `anMinIndex` receives its index (the lowest one on ties). Error 9 when empty.
  double Minimum(const platform::DoubleArray& arValues, int32_t& anMinIndex) const;
  /// Sample standard deviation (divisor n - 1); 0 for fewer than two elements.
  double StandardDeviation(const platform::DoubleArray& arValues) const;
  /// Population standard deviation (divisor n); 0 for an array of no elements.
  double StandardDeviationPop(const platform::DoubleArray& arValues) const;
  /// Sample variance (divisor n - 1); 0 for fewer than two elements.
  double Variance(const platform::DoubleArray& arValues) const;
  /// Population variance (divisor n); 0 for an array of no elements.
  double VariancePop(const platform::DoubleArray& arValues) const;
  /// Root mean square; 0 for an array of no elements.
  double RMS(const platform::DoubleArray& arValues) const;

  /// Runs the class's self-tests, appending the name of every failed case.
  void SelfTest_Main(TestList& aoFailedTests);

private:
  /// Variance with the sample (abSample true) or the population divisor.
  double VarianceCalc(const platform::DoubleArray& arValues, bool abSample, const char* asSource) const;
};

}  // namespace bku
