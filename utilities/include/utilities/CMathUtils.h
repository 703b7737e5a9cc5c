// CMathUtils: equality of numbers and arrays to a number of decimal places, monotonicity and range
// checks that write a readable problem text, the bisection search of a sorted table, copies of
// variant arrays into arrays of doubles, and 16-bit words of a 32-bit integer.
#pragma once

#include <cstdint>
#include <string>

#include "platform/SafeArray.h"
#include "platform/Variant.h"
#include "utilities/Common.h"

namespace bku {

enum EMonotonicScale : int32_t { emsPositive = 0, emsNegative = 1 };

enum EBoundsChecks : int32_t {
  evcGreaterThan = 1,
  evcLessThan = 2,
  evcBetween = 4,
  evcInclusive = 8,
  evcNotEqual = 16,
};

enum EErrorsMathUtil : int32_t {
  eErrMathUtilInvalidArrayLimts = static_cast<int32_t>(0x80040201u),
};

class CMathUtils {
public:
  /// True when `arX` lies within the sorted (rising or falling) table; `anIndex` is the lower end of the interval to use.
  bool ArrayLocate(const platform::DoubleArray& arXVals, double arX, int32_t& anIndex) const;
  /// Raw form for hot loops: the table as `count` contiguous values whose first index is `lower`.
  bool ArrayLocate(const double* arXVals, int32_t lower, int32_t count, double arX, int32_t& anIndex) const;
  void CopyArray1D(platform::DoubleArray& arTargetArray, const platform::Variant& avArraySource) const;
  void CopyArray2D(platform::DoubleArray& arTargetArray, const platform::Variant& avTableSource) const;
  void CopyArray3D(platform::DoubleArray& arTargetArray, const platform::Variant& avTableSource) const;
  int32_t DWordGetHighWord(int32_t anDWord) const;
  int32_t DWordGetLowWord(int32_t anDWord) const;
  int32_t DWordMake(int32_t anHighWord, int32_t anLowWord) const;
  /// True when the two numbers differ by no more than 10^-anNDPs (and when either is null).
  bool NumbersAreEqual(const platform::Variant& avNumber1, const platform::Variant& avNumber2, int32_t anNDPs) const;
  /// True when both arrays have the same bounds in each of `anOrder` dimensions and equal elements.
  bool ArraysAreEqual(const platform::Variant& avArray1, const platform::Variant& avArray2, int32_t anOrder,
                      int32_t anNDPs) const;
  /// True when the one-dimensional array rises (or falls) strictly; otherwise a problem text.
  bool ArrayIsMonotonic1D(const platform::Variant& avArray, EMonotonicScale aeScaleType, const std::string& asName,
                          std::string& asStatusMsg) const;
  /// True when the value passes the check of `aeMode`; otherwise a problem text beginning with `asName`.
  bool IsInBounds(const platform::Variant& avValue, const std::string& asName, std::string& asStatusMsg, int32_t aeMode,
                  const platform::Variant& avFirstLimit,
                  const platform::Variant& avSecondLimit = platform::Variant::Missing()) const;

  /// Runs the class's self-tests, appending the names of failed groups.
  void SelfTest_Main(TestList& aoFailedTests);
};

}  // namespace bku
