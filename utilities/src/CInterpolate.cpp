// CInterpolate: the linear table lookup and its two-point formula, the class's self-test entry and
// the self-test of the lookup. The polynomial fits are in CInterpolateFits.cpp.
#include "utilities/CInterpolate.h"

#include <cmath>
#include <string>

#include "platform/Error.h"

namespace bku {

namespace {

constexpr const char* kLookup = "OneDLinearInterpolateWithBounds";
constexpr const char* kFromPoints = "OneDLinearInterpolateFromPoints";

// Does not return, so a function may end on a call to it without a return statement, as the
// bounded lookup does.
[[noreturn]] void RaiseIn(int32_t number, const char* procedure, std::string description) {
  platform::Raise(number, std::string(kAppTitle) + ".CInterpolate." + procedure, std::move(description));
}

[[noreturn]] void RaiseOverflow(const char* procedure) {
  platform::Raise(platform::err::kOverflow, std::string(kAppTitle) + ".CInterpolate." + procedure);
}

std::string Range(int32_t lower, int32_t upper) { return std::to_string(lower) + " to " + std::to_string(upper); }

}  // namespace

CInterpolate::CInterpolate() : moUtils_(std::make_shared<CMathUtils>()) {}

// Looks X up in the whole table by passing the X array's own bounds on. The rank is tested first
// because LBound(1) and UBound(1) need a first dimension. Errors carry the bounded lookup's name,
// so both entries report alike.
double CInterpolate::OneDLinearInterpolate(EOutOfBoundsBehaviour aeOutOfBoundsBehaviour,
                                           const platform::DoubleArray& arXVals, const platform::DoubleArray& arYVals,
                                           double arX) const {
  if (arXVals.Rank() != 1) {
    RaiseIn(platform::err::kSubscriptOutOfRange, kLookup,
            arXVals.IsAllocated() ? "The X table is not one-dimensional" : "The X table is not allocated");
  }
  return OneDLinearInterpolateWithBounds(aeOutOfBoundsBehaviour, arXVals, arYVals, arX, arXVals.LBound(1),
                                         arXVals.UBound(1));
}

// Straight line through two points, in either order and not limited to the span between them. For
// (2, 10.5) and (3, 30.5) at 2.5 the slope is 20, and 20 * 0.5 + 10.5 gives 20.5.
double CInterpolate::OneDLinearInterpolateFromPoints(double arX1, double arX2, double arY1, double arY2,
                                                     double arXVal) const {
  const double dx = arX2 - arX1;
  const double dy = arY2 - arY1;
  // Must come before the division. Two identical points still answer for their own X; any other
  // case with equal X values has no defined slope.
  if (dx == 0.0) {
    if (dy == 0.0 && arXVal == arX1) return arY1;
    platform::Raise(platform::err::kInvalidPropertyValue,
                    std::string(kAppTitle) + ".CMathUtils.OneDLinearInterpolateFromPoints", "X values are coincident");
  }
  // Slope first, times the distance from the first point, plus Y1: x = X1 gives Y1 exactly.
  const double slope = dy / dx;
  const double result = slope * (arXVal - arX1) + arY1;
  // Testing the result alone would miss an overflow: X values of -1e308 and 1e308 make dx
  // infinite, the slope 0 and the result a plausible Y1. NaN inputs, which pass the dx test above,
  // are stopped here too.
  if (!std::isfinite(dx) || !std::isfinite(dy) || !std::isfinite(slope) || !std::isfinite(result)) {
    RaiseOverflow(kFromPoints);
  }
  return result;
}

// Interpolates between the two neighbouring elements when X lies inside elements lo to up,
// otherwise clips or extrapolates. The checks run in order: later ones rely on lo <= up and on
// both lying within the X array.
double CInterpolate::OneDLinearInterpolateWithBounds(EOutOfBoundsBehaviour aeOutOfBoundsBehaviour,
                                                     const platform::DoubleArray& arXVals,
                                                     const platform::DoubleArray& arYVals, double arX,
                                                     int32_t anLowerBound, int32_t anUpperBound) const {
  const int32_t lo = anLowerBound;
  const int32_t up = anUpperBound;
  if (!moUtils_) platform::Raise(91, std::string(kAppTitle) + ".CInterpolate." + kLookup);
  if (arXVals.Rank() != 1) {
    RaiseIn(platform::err::kSubscriptOutOfRange, kLookup,
            arXVals.IsAllocated() ? "The X table is not one-dimensional" : "The X table is not allocated");
  }
  const int32_t xl = arXVals.LBound(1);
  const int32_t xu = arXVals.UBound(1);
  // Negative bounds (an empty table from 0 among them) are the search's error to report: whenever
  // lo or up is negative and inside the X array, the array itself has a negative bound.
  int32_t ignored = 0;
  if (lo > up) {
    if (lo < 0 || up < 0) moUtils_->ArrayLocate(arXVals, arX, ignored);
    RaiseIn(platform::err::kSubscriptOutOfRange, kLookup, "The table from index " + Range(lo, up) + " has no elements");
  }
  if (lo < xl || up > xu) {
    RaiseIn(platform::err::kSubscriptOutOfRange, kLookup,
            "The table bounds " + Range(lo, up) + " lie outside the X array (" + Range(xl, xu) + ")");
  }
  // Testing lo is enough, since lo <= up holds by now.
  if (lo < 0) {
    moUtils_->ArrayLocate(arXVals, arX, ignored);
    RaiseIn(eErrMathUtilInvalidArrayLimts, kLookup, "One or more array bounds are below 0");
  }
  // The Y array may have other bounds than X, but must hold the same indices. Both ends present
  // means that everything between is too.
  if (!arYVals.Contains(lo) || !arYVals.Contains(up)) {
    RaiseIn(platform::err::kSubscriptOutOfRange, kLookup,
            "The Y table does not hold the indices " + Range(lo, up) + " of the X table");
  }
  // A NaN compares false with everything, so without this test it would pass for a value beyond
  // the upper end and clip to the last Y.
  if (std::isnan(arX)) RaiseIn(platform::err::kInvalidPropertyValue, kLookup, "The X value to look up is not a number");

  // The search covers only the elements lo to up: the bounds name the whole table.
  const int32_t count = up - lo + 1;
  // The data starts at index xl, not 0: with X bounds 2 to 10 and lo 5, x points 3 elements in.
  // From here x[0] is element lo and x[count - 1] is element up.
  const double* x = arXVals.data() + (lo - xl);
  int32_t index = lo;
  bool inside = false;
  if (count == 1) {
    // One point has no neighbour to interpolate with. Any other X counts as outside, where
    // clipping still works and extrapolating raises an error.
    if (arX == x[0]) {
      RaiseIn(platform::err::kSubscriptOutOfRange, kLookup, "A table of one point cannot be interpolated");
    }
  } else {
    // The index comes back in the arrays' own numbering, hence lo as an argument, and names the
    // lower-index element of the pair used below.
    inside = moUtils_->ArrayLocate(x, lo, count, arX, index);
  }
  if (inside) {
    return OneDLinearInterpolateFromPoints(arXVals(index), arXVals(index + 1), arYVals(index), arYVals(index + 1), arX);
  }

  // Outside the table: a falling table (or one with equal ends) has its lower-index end above.
  const bool rising = x[0] < x[count - 1];
  // For X values 3, 2, 1 and a lookup at 4, rising is false and 4 > 3, so the lower-index end is
  // chosen.
  const bool atLowerEnd = rising ? arX < x[0] : arX > x[0];
  switch (aeOutOfBoundsBehaviour) {
    case eInterpClip: {
      const int32_t end = atLowerEnd ? lo : up;
      const double y = arYVals(end);
      // Clipping bypasses the two-point formula and its finite checks, so the Y value is tested
      // here.
      if (!std::isfinite(y)) {
        RaiseIn(platform::err::kOverflow, kLookup, "The Y value at index " + std::to_string(end) + " is not a finite number");
      }
      return y;
    }
    case eInterpExtrapolate:
      if (count == 1) RaiseIn(platform::err::kSubscriptOutOfRange, kLookup, "A table of one point cannot be extrapolated");
      if (atLowerEnd) {
        return OneDLinearInterpolateFromPoints(arXVals(lo), arXVals(lo + 1), arYVals(lo), arYVals(lo + 1), arX);
      }
      // The end point goes first, so the distance is measured from it. With (3, 30.5) and (2,
      // 10.5) at 4, the slope is 20 and the result 50.5.
      return OneDLinearInterpolateFromPoints(arXVals(up), arXVals(up - 1), arYVals(up), arYVals(up - 1), arX);
  }
  // Reached only when the behaviour matches neither case, and only for an X outside the table;
  // inside it the behaviour is never examined.
  RaiseIn(platform::err::kInvalidPropertyValue, kLookup,
          "Out-of-bounds behaviour " + std::to_string(static_cast<int32_t>(aeOutOfBoundsBehaviour)) +
              " is not recognised");
}

void CInterpolate::SelfTest_Main(TestList& aoFailedTests) {
  SelfTest_TwoD(aoFailedTests);
  SelfTest_OneDLinearInterpolate(aoFailedTests);
  SelfTest_OneDFit(aoFailedTests);
}

// Adds one name at most, however many checks would fail, as the first failure ends the run.
void CInterpolate::SelfTest_OneDLinearInterpolate(TestList& aoFailedTests) {
  const CMathUtils utils;
  const platform::DoubleArray y = platform::DoubleArray::FromList({2.2, 10.5, 30.5});
  const auto near4 = [&](double value, double expected) { return utils.NumbersAreEqual(value, expected, 4); };
  const auto passes = [&]() {
    const platform::DoubleArray rising = platform::DoubleArray::FromList({1, 2, 3});
    const auto extrapolate = [&](double at) { return OneDLinearInterpolate(eInterpExtrapolate, rising, y, at); };
    const auto clip = [&](double at) { return OneDLinearInterpolate(eInterpClip, rising, y, at); };
    if (extrapolate(1) != 2.2 || extrapolate(2) != 10.5 || extrapolate(3) != 30.5 || extrapolate(2.5) != 20.5) {
      return false;
    }
    // The first segment's slope, 10.5 - 2.2, is not exact in binary, so this value is compared
    // with a tolerance, unlike the table points above.
    if (!near4(extrapolate(0), -6.1)) return false;
    if (!(std::fabs(extrapolate(-1) - -14.4) < 0.0000001) || !(std::fabs(extrapolate(4) - 50.5) < 0.0000001)) {
      return false;
    }
    if (clip(-1) != 2.2 || clip(4) != 30.5) return false;

    // The same Y values over descending X: at 2.5 the slope is -8.3, and -8.3 * -0.5 + 2.2 gives
    // 6.35.
    const platform::DoubleArray falling = platform::DoubleArray::FromList({3, 2, 1});
    const auto extrapolateF = [&](double at) { return OneDLinearInterpolate(eInterpExtrapolate, falling, y, at); };
    const auto clipF = [&](double at) { return OneDLinearInterpolate(eInterpClip, falling, y, at); };
    if (extrapolateF(1) != 30.5 || extrapolateF(2) != 10.5 || extrapolateF(3) != 2.2) return false;
    if (!near4(extrapolateF(2.5), 6.35) || !near4(extrapolateF(0), 50.5) || !near4(extrapolateF(-1), 70.5) ||
        !near4(extrapolateF(4), -6.1)) {
      return false;
    }
    return near4(clipF(-1), 30.5) && near4(clipF(4), 2.2);
  };
  if (!passes()) aoFailedTests.push_back("OneDLinearInterpolate");
}

}  // namespace bku
