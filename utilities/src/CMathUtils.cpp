// Array and number routines: tolerant equality, monotonicity and range checks with problem texts,
// the bisection search of sorted tables, variant-array copies and 16-bit word packing.
#include "utilities/CMathUtils.h"

#include <cmath>
#include <optional>

#include "platform/Error.h"
#include "platform/NumberText.h"
#include "platform/Numbers.h"

namespace bku {

using platform::Variant;
using platform::VariantArray;

namespace {

std::string SourceOf(const char* procedure) { return std::string(kAppTitle) + "MathUtils." + procedure; }

/// a - b by the variant rules, nullopt when either is null; error 6 when the difference overflows.
std::optional<double> CheckedDifference(const Variant& a, const Variant& b) {
  const std::optional<double> d = platform::Difference(a, b);
  // The finite check applies to a real difference; a missing one is passed on so that callers can
  // treat null in their own way.
  if (d.has_value()) return platform::CheckedFinite(*d);
  return d;
}

/// A number or a numeric text as its double; anything else unchanged.
Variant NumericCopy(const Variant& v) {
  // Converting numeric text lets "10" be compared with 9 as numbers. Null, missing values and
  // other text go on as they are and are left to the comparison.
  if (v.IsNumber() || (v.IsString() && v.IsNumeric())) return Variant(v.ToDouble());
  return v;
}

/// Three-valued comparison outcomes: true only when the relation definitely holds.
bool DefinitelyLessOrEqual(const Variant& a, const Variant& b) {
  const std::optional<int> c = platform::Compare(a, b);
  // An undetermined comparison counts as false, so a false result does not prove that a is greater
  // than b. IsInBounds relies on this to fail a value just when the violation is certain.
  return c.has_value() && *c <= 0;
}
bool DefinitelyLess(const Variant& a, const Variant& b) {
  const std::optional<int> c = platform::Compare(a, b);
  return c.has_value() && *c < 0;
}
bool DefinitelyEqual(const Variant& a, const Variant& b) {
  const std::optional<int> c = platform::Compare(a, b);
  return c.has_value() && *c == 0;
}

/// The sign-blank number text of a limit; error 13 for a limit that is no number.
std::string N(const Variant& v) { return platform::SignedNumberText(v.ToDouble()); }

// Shared by the three public copies. An Empty source gives one element at index 0 in each
// dimension, not an unallocated array.
void CopyArray(platform::DoubleArray& target, const Variant& source, int rank) {
  if (source.IsEmpty()) {
    const platform::Bounds zero{0, 0};
    switch (rank) {
      case 1: target.ReDim(zero); break;
      case 2: target.ReDim(zero, zero); break;
      default: target.ReDim(zero, zero, zero); break;
    }
    return;
  }
  const VariantArray& a = source.Array();
  // Checked before the conversion, so a source of the wrong rank also leaves the target untouched.
  if (a.Rank() != rank) platform::RaiseSubscriptOutOfRange();
  // Converted whole before it replaces the target, so a failing element leaves the target as it was.
  target = platform::ToDoubleArray(a);
}

}  // namespace

bool CMathUtils::ArrayLocate(const platform::DoubleArray& arXVals, double arX, int32_t& anIndex) const {
  if (arXVals.Rank() != 1) platform::RaiseSubscriptOutOfRange();
  // Hands over the raw elements with their lower bound, so the index found is in the array's own
  // numbering.
  return ArrayLocate(arXVals.data(), arXVals.LBound(1), arXVals.Count(1), arX, anIndex);
}

// Finds the interval of a sorted table that holds arX, in rising or falling order, and returns
// whether arX lies between the end values. anIndex is the lower index of the interval, so with two
// or more elements anIndex + 1 is also an element. It is set on a false result too, but then does
// not bracket arX.
bool CMathUtils::ArrayLocate(const double* arXVals, int32_t lower, int32_t count, double arX,
                             int32_t& anIndex) const {
  // Computed in 64 bits because lower + count can exceed the 32-bit range before the bounds have
  // been checked.
  const int64_t upper = static_cast<int64_t>(lower) + count - 1;
  // An empty table starting at 0 has the upper bound -1 and raises here; one starting at 1 has the
  // upper bound 0 and gets the subscript error below.
  if (lower < 0 || upper < 0) {
    platform::Raise(eErrMathUtilInvalidArrayLimts, SourceOf("ArrayLocate"), "One or more array bounds are below 0");
  }
  if (count <= 0) platform::RaiseSubscriptOutOfRange();
  int32_t lo = lower;
  int32_t hi = static_cast<int32_t>(upper);
  const double* x = arXVals - lower;  // x[i] is the element of index i

  bool rising = false;
  bool inside = false;
  // The direction is read from the end values alone; the order in between is taken for granted.
  // Equal ends that match arX count as rising.
  if (x[lo] <= arX && arX <= x[hi]) {
    rising = true;
    inside = true;
  } else if (x[hi] <= arX && arX <= x[lo]) {
    inside = true;
  }

  if (rising) {
    // A one-element table has no second node to bracket its only value.
    if (count < 2) platform::RaiseSubscriptOutOfRange();
    // A value equal to the second node stays in the first interval. In the table 0, 1, 2, 3 the
    // value 1 gives index 0, while 2 goes through the bisection and gives index 2.
    if (arX <= x[lo + 1]) {
      anIndex = lo;
      return inside;
    }
  }

  while (hi - lo > 1) {
    // Half the distance is added to lo because lo + hi could overflow for large indices.
    const int32_t mid = lo + (hi - lo) / 2;
    // On a node, a rising table moves to the interval that starts there and a falling one to the
    // interval that ends there. In 3, 2, 1, 0 the value 1 gives index 1. The loop stops with hi =
    // lo + 1, so the last element itself is not returned as the index.
    const bool below = rising ? arX >= x[mid] : arX < x[mid];
    if (below) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
  anIndex = lo;
  return inside;
}

void CMathUtils::CopyArray1D(platform::DoubleArray& arTargetArray, const platform::Variant& avArraySource) const {
  CopyArray(arTargetArray, avArraySource, 1);
}

void CMathUtils::CopyArray2D(platform::DoubleArray& arTargetArray, const platform::Variant& avTableSource) const {
  CopyArray(arTargetArray, avTableSource, 2);
}

void CMathUtils::CopyArray3D(platform::DoubleArray& arTargetArray, const platform::Variant& avTableSource) const {
  CopyArray(arTargetArray, avTableSource, 3);
}

// The shift carries the sign, so a high word of -1 comes back as -1 and not as 65535.
int32_t CMathUtils::DWordGetHighWord(int32_t anDWord) const { return anDWord >> 16; }

int32_t CMathUtils::DWordGetLowWord(int32_t anDWord) const {
  const int32_t low = anDWord & 0xFFFF;
  // The mask yields 0 to 65535, and the upper half is folded back to negative: 65535 becomes -1.
  return low > 32767 ? low - 65536 : low;
}

int32_t CMathUtils::DWordMake(int32_t anHighWord, int32_t anLowWord) const {
  if (anHighWord < -32768 || anHighWord > 32767 || anLowWord < -32768 || anLowWord > 32767) {
    platform::Raise(platform::err::kOverflow, SourceOf("DWordMake"));
  }
  // The mask turns a negative low word into its 16-bit pattern, so it does not borrow from the
  // high word. High 1 and low -1 give 65536 + 65535 = 131071, which splits back into 1 and -1.
  return static_cast<int32_t>(static_cast<int64_t>(anHighWord) * 65536 + (anLowWord & 0xFFFF));
}

bool CMathUtils::NumbersAreEqual(const platform::Variant& avNumber1, const platform::Variant& avNumber2,
                                 int32_t anNDPs) const {
  // The tolerance is one whole unit of the last decimal place, not half: 2 places allow 0.01, 0
  // places allow 1, and a negative count widens it further.
  const double tolerance = platform::CheckedDivide(1.0, platform::CheckedPower(10.0, anNDPs));
  const std::optional<double> difference = CheckedDifference(avNumber1, avNumber2);
  // Null on either side counts as equal, which ArraysAreEqual takes over for its elements.
  if (!difference.has_value()) return true;
  return std::fabs(*difference) <= tolerance;
}

bool CMathUtils::ArraysAreEqual(const platform::Variant& avArray1, const platform::Variant& avArray2, int32_t anOrder,
                                int32_t anNDPs) const {
  // Stands outside the try block so that a wrong order reaches the caller as an error instead of
  // being turned into false.
  if (anOrder < 1 || anOrder > 3) platform::Raise(platform::err::kInvalidPropertyValue, SourceOf("ArraysAreEqual"));
  try {
    const VariantArray& a = avArray1.Array();
    const VariantArray& b = avArray2.Array();
    for (int d = 1; d <= anOrder; ++d) {
      // Lower bounds must match as well, so equal values under shifted indices are not equal
      // arrays. The matching bounds are also what allows the loops below to index b with a's
      // range.
      if (a.LBound(d) != b.LBound(d)) return false;
      if (a.UBound(d) != b.UBound(d)) return false;
    }
    switch (anOrder) {
      case 1:
        for (int32_t i = a.LBound(1); i <= a.UBound(1); ++i) {
          if (!NumbersAreEqual(a(i), b(i), anNDPs)) return false;
        }
        break;
      case 2:
        for (int32_t i = a.LBound(1); i <= a.UBound(1); ++i) {
          for (int32_t j = a.LBound(2); j <= a.UBound(2); ++j) {
            if (!NumbersAreEqual(a(i, j), b(i, j), anNDPs)) return false;
          }
        }
        break;
      default:
        for (int32_t i = a.LBound(1); i <= a.UBound(1); ++i) {
          for (int32_t j = a.LBound(2); j <= a.UBound(2); ++j) {
            for (int32_t k = a.LBound(3); k <= a.UBound(3); ++k) {
              if (!NumbersAreEqual(a(i, j, k), b(i, j, k), anNDPs)) return false;
            }
          }
        }
        break;
    }
    return true;
  } catch (const std::exception&) {
    // Arguments that are not arrays, or elements that cannot be subtracted, make the arrays
    // unequal when the failure is a standard exception.
    return false;
  }
}

// Tests each element against the one before it. The order is strict, so two equal neighbours fail
// both scales, and an array of one element passes because it has no pair. asStatusMsg is written
// on failure and otherwise keeps its old text.
bool CMathUtils::ArrayIsMonotonic1D(const platform::Variant& avArray, EMonotonicScale aeScaleType,
                                    const std::string& asName, std::string& asStatusMsg) const {
  const VariantArray& a = avArray.Array();
  for (int32_t i = a.LBound(1) + 1; i <= a.UBound(1); ++i) {
    const std::optional<double> step = CheckedDifference(a(i), a(i - 1));
    // Skipping the pair also means that the values on either side of a null are not compared with
    // each other.
    if (!step.has_value()) continue;  // a null neighbour: undetermined, not a failure
    if (aeScaleType == emsPositive && *step <= 0) {
      asStatusMsg = asName + " must be monotonic positive";
      return false;
    }
    if (aeScaleType == emsNegative && *step >= 0) {
      asStatusMsg = asName + " must be monotonic negative";
      return false;
    }
  }
  return true;
}

// Looks for a definite violation and accepts the rest, so a comparison with null that has no
// outcome passes. The message is written on failure alone.
bool CMathUtils::IsInBounds(const platform::Variant& avValue, const std::string& asName, std::string& asStatusMsg,
                            int32_t aeMode, const platform::Variant& avFirstLimit,
                            const platform::Variant& avSecondLimit) const {
  // Unknown modes are refused up front, before any value is converted. This is what lets the
  // default branch of the second switch stand for evcNotEqual.
  switch (aeMode) {
    case evcGreaterThan:
    case evcLessThan:
    case evcBetween:
    case evcGreaterThan + evcInclusive:
    case evcLessThan + evcInclusive:
    case evcBetween + evcInclusive:
    case evcNotEqual: break;
    default: platform::Raise(platform::err::kInvalidPropertyValue, SourceOf("IsInBounds"));
  }
  const Variant value = NumericCopy(avValue);
  const Variant first = NumericCopy(avFirstLimit);
  const Variant second = NumericCopy(avSecondLimit);

  switch (aeMode) {
    case evcGreaterThan:
      // A strict limit is broken by equality too, hence less-or-equal here, where the inclusive
      // modes use plain less.
      if (DefinitelyLessOrEqual(value, first)) {
        asStatusMsg = asName + " must be greater than " + N(first);
        return false;
      }
      return true;
    case evcLessThan:
      if (DefinitelyLessOrEqual(first, value)) {
        asStatusMsg = asName + " must be less than " + N(first);
        return false;
      }
      return true;
    case evcBetween: {
      const bool low = DefinitelyLessOrEqual(value, first);
      const bool high = DefinitelyLessOrEqual(second, value);
      if (low || high) {
        asStatusMsg = asName + " must be greater than " + N(first) + " and less than " + N(second);
        return false;
      }
      return true;
    }
    case evcGreaterThan + evcInclusive:
      // Equality passes: 10.4 against the limit 10.4 is accepted, 10.39 is not.
      if (DefinitelyLess(value, first)) {
        asStatusMsg = asName + " must be greater than " + N(first);
        return false;
      }
      return true;
    case evcLessThan + evcInclusive:
      if (DefinitelyLess(first, value)) {
        asStatusMsg = asName + " must be less than " + N(first);
        return false;
      }
      return true;
    case evcBetween + evcInclusive: {
      const bool low = DefinitelyLess(value, first);
      const bool high = DefinitelyLess(second, value);
      if (low || high) {
        asStatusMsg = asName + " must be equal to or between " + N(first) + " and" + N(second);
        return false;
      }
      return true;
    }
    default: {  // evcNotEqual
      if (DefinitelyEqual(value, first)) {
        const std::string limit = first.ToString();
        // A limit whose text is empty would leave the usual sentence without an ending, so that
        // case has its own wording.
        asStatusMsg = limit.empty() ? asName + " must not be empty " : asName + " must not equal " + limit;
        return false;
      }
      return true;
    }
  }
}

void CMathUtils::SelfTest_Main(TestList& aoFailedTests) {
  {
    const CMathUtils m;
    bool ok = true;
    const int32_t pairs[][2] = {{7740, 339}, {40, 5}};
    for (const auto& p : pairs) {
      const int32_t d = m.DWordMake(p[0], p[1]);
      // A round trip: the words packed by DWordMake must come back unchanged from the two getters.
      if (m.DWordGetHighWord(d) != p[0] || m.DWordGetLowWord(d) != p[1]) {
        ok = false;
        break;
      }
    }
    if (!ok) aoFailedTests.push_back("MakeDWord");
  }
  {
    struct Case {
      int32_t mode;
      double value;
      double first;
      std::optional<double> second;
      bool expected;
    };
    // The rows lie close to a limit or exactly on it, where a mix-up of strict and inclusive tests
    // shows. In mode 12 with limits 10.4 and 10.6, both limits must pass while 10.39 and 10.61
    // must fail.
    static const Case kCases[] = {
        {1, 10, 9, {}, true},          {1, 10.1, 10, {}, true},        {4, 11, 10, 12, true},
        {4, 10.5, 10.4, 10.6, true},   {12, 10.4, 10.4, 10.6, true},   {12, 10.6, 10.4, 10.6, true},
        {2, 10.6, 10.7, {}, true},     {16, 10.6, 10.7, {}, true},     {1, 10, 11, {}, false},
        {1, 10.1, 10.2, {}, false},    {4, 13, 10, 12, false},         {4, 10.7, 10.4, 10.6, false},
        {12, 10.39, 10.4, 10.6, false}, {12, 10.61, 10.4, 10.6, false}, {2, 10.8, 10.7, {}, false},
        {16, 10.6, 10.6, {}, false},
    };
    for (const Case& c : kCases) {
      std::string msg;
      // A row without a second limit passes a missing argument, as a caller with one limit would.
      const Variant second = c.second.has_value() ? Variant(*c.second) : Variant::Missing();
      if (IsInBounds(c.value, "", msg, c.mode, c.first, second) != c.expected) {
        aoFailedTests.push_back("SelfTest_IsInBounds");
        break;
      }
    }
  }
  {
    std::string msg;
    const Variant rising = Variant::List({0, 1, 2});
    // The same rising list must pass one scale and fail the other; the single value covers the
    // case with no neighbours.
    const bool ok = ArrayIsMonotonic1D(rising, emsPositive, "test", msg) &&
                    !ArrayIsMonotonic1D(rising, emsNegative, "test", msg) &&
                    ArrayIsMonotonic1D(Variant::List({2}), emsPositive, "test", msg);
    if (!ok) aoFailedTests.push_back("SelfTest_ArrayIsMonotonic");
  }
  {
    using platform::Bounds;
    // Builds an array of one to three dimensions from its upper bounds, with lower bounds of 0.
    // The elements are set to 0.0 so that two such arrays can differ in shape but not in content.
    auto zeros = [](std::initializer_list<int32_t> uppers) {
      VariantArray a;
      const int32_t* u = uppers.begin();
      switch (uppers.size()) {
        case 1: a.ReDim(Bounds{0, u[0]}); break;
        case 2: a.ReDim(Bounds{0, u[0]}, Bounds{0, u[1]}); break;
        default: a.ReDim(Bounds{0, u[0]}, Bounds{0, u[1]}, Bounds{0, u[2]}); break;
      }
      for (Variant& v : a) v = 0.0;
      return Variant(std::move(a));
    };
    struct Pair {
      Variant a;
      Variant b;
      int32_t order;
    };
    // Each pair differs in the upper bound of a single dimension, so a comparison that skipped
    // that dimension would be caught.
    const Pair pairs[] = {
        {zeros({3, 3, 3}), zeros({2, 3, 3}), 3}, {zeros({3, 3, 3}), zeros({3, 2, 3}), 3},
        {zeros({3, 3, 3}), zeros({3, 3, 2}), 3}, {zeros({3, 3}), zeros({2, 3}), 2},
        {zeros({3, 3}), zeros({3, 2}), 2},       {zeros({3}), zeros({2}), 1},
    };
    for (const Pair& p : pairs) {
      // Reporting equality is the failure here. The loop stops at the first one, so the test's
      // name is listed once.
      if (ArraysAreEqual(p.a, p.b, p.order, 0)) {
        aoFailedTests.push_back("SelfTest_ArraysAreEqual");
        break;
      }
    }
  }
}

}  // namespace bku
