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

/// Direction a monotonic array must take.
enum EMonotonicScale : int32_t {
  emsPositive = 0,  ///< strictly rising
  emsNegative = 1,  ///< strictly falling
};

/// Flags of the range check; only 1, 2, 4, 9, 10, 12 and 16 are valid combinations.
enum EBoundsChecks : int32_t {
  evcGreaterThan = 1,  ///< above the first limit
  evcLessThan = 2,     ///< below the first limit
  evcBetween = 4,      ///< between the first and the second limit
  evcInclusive = 8,    ///< limits themselves allowed (added to one of the three above)
  evcNotEqual = 16,    ///< different from the first limit
};

/// Errors raised by CMathUtils.
enum EErrorsMathUtil : int32_t {
  /// "One or more array bounds are below 0" (ArrayLocate).
  eErrMathUtilInvalidArrayLimts = static_cast<int32_t>(0x80040201u),
};

class CMathUtils {
public:
  /// True when `arX` lies within the sorted (rising or falling) table; `anIndex` is the lower end of the interval to use.
  /// Error 80040201 for a bound below 0, error 9 for an unallocated table.
  bool ArrayLocate(const platform::DoubleArray& arXVals, double arX, int32_t& anIndex) const;
  /// Raw form for hot loops: the table as `count` contiguous values whose first index is `lower`.
  bool ArrayLocate(const double* arXVals, int32_t lower, int32_t count, double arX, int32_t& anIndex) const;
  /// Re-dimensions the target to the bounds of the 1-D variant array and copies it as doubles (empty: (0 To 0) = 0).
  void CopyArray1D(platform::DoubleArray& arTargetArray, const platform::Variant& avArraySource) const;
  /// As CopyArray1D for a 2-D variant array.
  void CopyArray2D(platform::DoubleArray& arTargetArray, const platform::Variant& avTableSource) const;
  /// As CopyArray1D for a 3-D variant array.
  void CopyArray3D(platform::DoubleArray& arTargetArray, const platform::Variant& avTableSource) const;
  /// The upper 16 bits as a signed value (-32768 ... 32767).
  int32_t DWordGetHighWord(int32_t anDWord) const;
  /// The lower 16 bits as a signed value (-32768 ... 32767).
  int32_t DWordGetLowWord(int32_t anDWord) const;
  /// hi * 65536 + the lower 16 bits of lo; error 6 when either lies outside -32768 ... 32767.
  int32_t DWordMake(int32_t anHighWord, int32_t anLowWord) const;
  /// True when the two numbers differ by no more than 10^-anNDPs (and when either is null).
  bool NumbersAreEqual(const platform::Variant& avNumber1, const platform::Variant& avNumber2, int32_t anNDPs) const;
  /// True when both arrays have the same bounds in each of `anOrder` dimensions and equal elements;
  /// false on any error inside; error 380 for an order other than 1, 2 or 3.
  bool ArraysAreEqual(const platform::Variant& avArray1, const platform::Variant& avArray2, int32_t anOrder,
                      int32_t anNDPs) const;
  /// True when the one-dimensional array rises (or falls) strictly; otherwise a problem text.
  bool ArrayIsMonotonic1D(const platform::Variant& avArray, EMonotonicScale aeScaleType, const std::string& asName,
                          std::string& asStatusMsg) const;
  /// True when the value passes the check of `aeMode`; otherwise a problem text beginning with `asName`.
  /// Error 380 for a mode that is none of the EBoundsChecks combinations 1, 2, 4, 9, 10, 12, 16.
  bool IsInBounds(const platform::Variant& avValue, const std::string& asName, std::string& asStatusMsg, int32_t aeMode,
                  const platform::Variant& avFirstLimit,
                  const platform::Variant& avSecondLimit = platform::Variant::Missing()) const;

  /// Runs the class's self-tests, appending the names of failed groups.
  void SelfTest_Main(TestList& aoFailedTests);
};

}  // namespace bku
