// CInterpolate: one-dimensional linear table lookup with clipping or extrapolation beyond the
// table, the two-point line formula it rests on, and least-squares polynomial fits in one and two
// variables with their evaluation.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/SafeArray.h"
#include "utilities/CMathUtils.h"
#include "utilities/Common.h"

namespace bku {

/// What a lookup does for an x outside its table.
enum EOutOfBoundsBehaviour : int32_t {
  eInterpClip = 0,         ///< hold the end value
  eInterpExtrapolate = 1,  ///< extend the end segment
};

class CInterpolate {
public:
  /// Ready to use: the lookups search through a new CMathUtils.
  CInterpolate();

  /// The table's value at `arX`, the table being the whole of `arXVals` (rising or falling) with `arYVals` at the same indices.
  double OneDLinearInterpolate(EOutOfBoundsBehaviour aeOutOfBoundsBehaviour, const platform::DoubleArray& arXVals,
                               const platform::DoubleArray& arYVals, double arX) const;
  /// The value at `arXVal` of the straight line through (`arX1`, `arY1`) and (`arX2`, `arY2`); error 380 when X1 = X2.
  double OneDLinearInterpolateFromPoints(double arX1, double arX2, double arY1, double arY2, double arXVal) const;
  /// Least-squares polynomial of degree `anFitOrder`: coefficients 1 to n in ascending powers (the rest 0) and the standard deviation of the data from it.
  void OneDPolynomialFit(const platform::DoubleArray& arX, const platform::DoubleArray& arY, int32_t anFitOrder,
                         platform::DoubleArray& arCoeffs, double& arStdDev) const;
  /// Value at `arX` of the polynomial whose coefficients (ascending powers) stand at indices 1 to the upper bound.
  double OneDPolynomialInterpolate(double arX, const platform::DoubleArray& arCoeffs) const;
  /// Least-squares surface of total degree `anFitOrder` through points indexed from 0: coefficients (power of y, power of x) and the RMS deviation of Z.
  void TwoDPolynomialFit(const platform::DoubleArray& arXData, const platform::DoubleArray& arYData,
                         const platform::DoubleArray& arZData, int32_t anFitOrder, platform::DoubleArray& arCoeffs,
                         double& arRMSDeviation) const;
  /// Value at (`arX`, `arY`) of the surface whose coefficient (a, b) multiplies y^a x^b.
  double TwoDPolynomialInterpolate(const double& arX, const double& arY, const platform::DoubleArray& arCoeffs) const;
  /// The CMathUtils object the lookups search with.
  const std::shared_ptr<CMathUtils>& moUtils() const noexcept { return moUtils_; }
  /// Replaces the CMathUtils object the lookups search with.
  void moUtils(std::shared_ptr<CMathUtils> aoUtils) noexcept { moUtils_ = std::move(aoUtils); }
  /// The value at `arX` of the table made of the elements `anLowerBound` to `anUpperBound` of `arXVals` and `arYVals`.
  double OneDLinearInterpolateWithBounds(EOutOfBoundsBehaviour aeOutOfBoundsBehaviour, const platform::DoubleArray& arXVals,
                                         const platform::DoubleArray& arYVals, double arX, int32_t anLowerBound,
                                         int32_t anUpperBound) const;

  /// Runs the class's self-tests (surface fit, linear lookup, polynomial fit), appending the names of failed tests.
  void SelfTest_Main(TestList& aoFailedTests);

private:
  double TwoDPolynomialRMSDeviation(const platform::DoubleArray& arXData, const platform::DoubleArray& arYData,
                                    const platform::DoubleArray& arZData, const platform::DoubleArray& arCoeffs) const;
  void SelfTest_OneDLinearInterpolate(TestList& aoFailedTests);
  void SelfTest_TwoD(TestList& aoFailedTests);
  void SelfTest_OneDFit(TestList& aoFailedTests);

  std::shared_ptr<CMathUtils> moUtils_;
};

}  // namespace bku
