// The linear table lookup: interpolation, clipping and extrapolation over rising and falling tables,
// the bounded lookup, the two-point formula, bad tables, and the class's self-test entry.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "TestSupport.h"
#include "platform/Error.h"
#include "utilities/CInterpolate.h"

using testing_support::Catch;
using testing_support::Raised;

namespace {

using bku::CInterpolate;
using bku::eInterpClip;
using bku::eInterpExtrapolate;
using bku::EOutOfBoundsBehaviour;
using platform::Bounds;
using platform::DoubleArray;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
// The literal is larger than the greatest int32_t, so it is written unsigned and cast; the error
// number the tests compare with is therefore negative.
constexpr int32_t kInvalidArrayLimits = static_cast<int32_t>(0x80040201u);
const std::string kLookupSource = "bkUtilities.CInterpolate.OneDLinearInterpolateWithBounds";

// The lower argument gives the index of the first value, so List({10, 20, 30}, 5) holds its values
// at indices 5 to 7.
DoubleArray List(std::initializer_list<double> v, int32_t lower = 0) { return DoubleArray::FromList(v, lower); }

// Lets a test pass a mode that has no enumerator, such as 2 or 7, to reach the branch for
// unrecognised modes.
EOutOfBoundsBehaviour Mode(int32_t v) { return static_cast<EOutOfBoundsBehaviour>(v); }

TEST(CInterpolate, SelfTestEntryReportsNoFailures) {
  CInterpolate interp;
  // The list starts with an entry so that the comparison below catches both a failure being added
  // and earlier results being cleared.
  bku::TestList failed{"earlier"};
  interp.SelfTest_Main(failed);
  EXPECT_EQ(failed, bku::TestList{"earlier"});
}

TEST(CInterpolate, RisingAndFallingTablesInterpolateClipAndExtrapolate) {
  const DoubleArray y = List({2.2, 10.5, 30.5});
  const DoubleArray rising = List({1, 2, 3});
  const DoubleArray falling = List({3, 2, 1});
  struct Case {
    const DoubleArray* x;
    EOutOfBoundsBehaviour mode;
    double at;
    double expected;
    bool exact;
  };
  // Outside the table the nearest segment is extended. Below the rising table its slope is 10.5 -
  // 2.2 = 8.3, so x = 0 gives 2.2 - 8.3 = -6.1 and x = -1 gives -14.4; above it the slope is 20,
  // so x = 4 gives 50.5. The falling table pairs the same Y values with reversed X, so x = 0
  // extends the segment of slope -20 and gives 50.5.
  const Case cases[] = {
      {&rising, eInterpExtrapolate, 1, 2.2, true},      {&rising, eInterpExtrapolate, 2, 10.5, true},
      {&rising, eInterpExtrapolate, 3, 30.5, true},     {&rising, eInterpExtrapolate, 2.5, 20.5, true},
      {&rising, eInterpExtrapolate, 0, -6.1, false},    {&rising, eInterpExtrapolate, -1, -14.4, false},
      {&rising, eInterpExtrapolate, 4, 50.5, false},    {&rising, eInterpClip, -1, 2.2, true},
      {&rising, eInterpClip, 4, 30.5, true},            {&rising, eInterpClip, 1.5, 6.35, false},
      {&falling, eInterpExtrapolate, 1, 30.5, true},    {&falling, eInterpExtrapolate, 2, 10.5, true},
      {&falling, eInterpExtrapolate, 3, 2.2, true},     {&falling, eInterpExtrapolate, 2.5, 6.35, false},
      {&falling, eInterpExtrapolate, 0, 50.5, false},   {&falling, eInterpExtrapolate, -1, 70.5, false},
      {&falling, eInterpExtrapolate, 4, -6.1, false},   {&falling, eInterpClip, -1, 30.5, true},
      {&falling, eInterpClip, 4, 2.2, true},            {&falling, eInterpClip, 1.5, 20.5, false},
  };
  CInterpolate interp;
  for (const Case& c : cases) {
    const double v = interp.OneDLinearInterpolate(c.mode, *c.x, y, c.at);
    const std::string what = std::string(c.x == &rising ? "rising" : "falling") + " mode " +
                             std::to_string(static_cast<int>(c.mode)) + " at " + std::to_string(c.at);
    // Rows marked exact must match to the last bit: the table's own points, clipped ends and x =
    // 2.5 on the rising table. The others allow for rounding in the slope and the product.
    if (c.exact) {
      EXPECT_EQ(v, c.expected) << what;
    } else {
      EXPECT_NEAR(v, c.expected, 1e-12) << what;
    }
  }
}

TEST(CInterpolate, TablesKeepTheirOwnLowerBounds) {
  CInterpolate interp;
  // Y is indexed with X's indices; a Y longer than X is accepted.
  const DoubleArray x = List({10, 20, 30}, 5);
  // The 99 at index 8 has no X partner and must not affect an answer. x = 25 lies midway between
  // X(6) = 20 and X(7) = 30, giving (2 + 4) / 2 = 3; x = 40 extends that segment's slope of 0.2 to
  // 4 + 10 * 0.2 = 6.
  const DoubleArray y = List({1, 2, 4, 99}, 5);
  EXPECT_NEAR(interp.OneDLinearInterpolate(eInterpClip, x, y, 25), 3, 1e-15);
  EXPECT_NEAR(interp.OneDLinearInterpolate(eInterpExtrapolate, x, y, 40), 6, 1e-15);
  EXPECT_EQ(interp.OneDLinearInterpolate(eInterpClip, x, y, 0), 1);
}

TEST(CInterpolate, EndValuesAreInterpolatedNotClipped) {
  CInterpolate interp;
  const DoubleArray x = List({0.1, 0.7, 1.3});
  const DoubleArray y = List({-3.3, 8.1, 2.9});
  // An unknown mode would refuse an x outside the table, so answering proves the ends count as inside.
  EXPECT_NEAR(interp.OneDLinearInterpolate(Mode(7), x, y, 0.1), -3.3, 1e-14);
  EXPECT_NEAR(interp.OneDLinearInterpolate(Mode(7), x, y, 1.3), 2.9, 1e-14);
  // An inner point for comparison: 1.0 is midway between 0.7 and 1.3, so the answer is (8.1 + 2.9)
  // / 2 = 5.5.
  EXPECT_NEAR(interp.OneDLinearInterpolate(Mode(7), x, y, 1.0), 5.5, 1e-14);
}

TEST(CInterpolate, UnknownModeOutsideTheTableRaises380) {
  CInterpolate interp;
  const DoubleArray x = List({1, 2, 3});
  const DoubleArray y = List({2.2, 10.5, 30.5});
  // One x below the table and one above it, because the mode matters on both sides.
  for (const double at : {0.0, 4.0}) {
    const Raised r = Catch([&] { interp.OneDLinearInterpolate(Mode(2), x, y, at); });
    EXPECT_EQ(r.number, 380) << at;
    EXPECT_EQ(r.source, kLookupSource);
    EXPECT_EQ(r.description, "Out-of-bounds behaviour 2 is not recognised");
  }
}

TEST(CInterpolate, EqualEndValuesCountAsAFallingTable) {
  CInterpolate interp;
  // Neither end is greater, so the direction comes down to how the lookup treats a tie. Treated as
  // rising, the two clipped answers below would swap: x = 3 would give 3 and x = 1 would give 1.
  const DoubleArray x = List({2, 2});
  const DoubleArray y = List({1, 3});
  EXPECT_EQ(interp.OneDLinearInterpolate(eInterpClip, x, y, 3), 1);  // above X(lo): the lower-index end
  EXPECT_EQ(interp.OneDLinearInterpolate(eInterpClip, x, y, 1), 3);
}

TEST(CInterpolate, TwoPointFormulaAndCoincidentX) {
  CInterpolate interp;
  EXPECT_EQ(interp.OneDLinearInterpolateFromPoints(1, 3, 10, 20, 1), 10);
  EXPECT_EQ(interp.OneDLinearInterpolateFromPoints(1, 3, 10, 20, 2), 15);
  // The formula has no range of its own and extends the line: the slope is (20 - 10) / (3 - 1) =
  // 5, so x = -1 gives 10 - 2 * 5 = 0.
  EXPECT_EQ(interp.OneDLinearInterpolateFromPoints(1, 3, 10, 20, -1), 0);
  // Coincident X values are accepted only when the Y values agree and x is that same X; there is
  // then one possible answer and no division by zero.
  EXPECT_EQ(interp.OneDLinearInterpolateFromPoints(2, 2, 7, 7, 2), 7);
  // Each row breaks that exception differently: Y values that differ at the shared X, equal Y
  // values with x elsewhere, and both at once.
  const double coincident[][5] = {{2, 2, 7, 8, 2}, {2, 2, 7, 7, 2.5}, {2, 2, 7, 8, 3}};
  for (const auto& c : coincident) {
    const Raised r = Catch([&] { interp.OneDLinearInterpolateFromPoints(c[0], c[1], c[2], c[3], c[4]); });
    EXPECT_EQ(r.number, 380);
    EXPECT_EQ(r.description, "X values are coincident");
    // The source names CMathUtils although the call goes through CInterpolate, so code that
    // matches on the source must expect that name.
    EXPECT_EQ(r.source, "bkUtilities.CMathUtils.OneDLinearInterpolateFromPoints");
  }
}

TEST(CInterpolate, LookupOnCoincidentXRaises380UnlessTheYAgree) {
  CInterpolate interp;
  const DoubleArray x = List({1, 1, 2});
  // x = 1 equals the first X and so counts as inside the table. It is interpolated on the segment
  // between the two points at X = 1, whose Y values 5 and 6 disagree.
  EXPECT_EQ(Catch([&] { interp.OneDLinearInterpolate(eInterpClip, x, List({5, 6, 7}), 1); }).number, 380);
  // Extrapolating below the table also uses the first two points, which share an X and give no
  // slope.
  EXPECT_EQ(Catch([&] { interp.OneDLinearInterpolate(eInterpExtrapolate, x, List({5, 6, 7}), 0); }).number, 380);
  EXPECT_EQ(interp.OneDLinearInterpolate(eInterpClip, x, List({5, 5, 7}), 1), 5);
  // The coincident pair does not spoil the next segment: from (1, 5) to (2, 7), x = 1.5 gives 6.
  EXPECT_NEAR(interp.OneDLinearInterpolate(eInterpClip, x, List({5, 5, 7}), 1.5), 6, 1e-15);
}

TEST(CInterpolate, BoundedLookupUsesOnlyTheElementsBetweenItsBounds) {
  CInterpolate interp;
  const DoubleArray x = List({0, 1, 2, 3, 4});
  const DoubleArray y = List({0, 10, 40, 90, 160});
  // The same points in reverse order. Indices 1 to 3 still cover X values 1 to 3, so one set of
  // expected values serves both directions.
  const DoubleArray xf = List({4, 3, 2, 1, 0});
  const DoubleArray yf = List({160, 90, 40, 10, 0});
  struct Case {
    EOutOfBoundsBehaviour mode;
    double at;
    double expected;
  };
  // Table from index 1 to 3: X 1..3 with Y 10, 40, 90; x = 0.5 and 3.5 lie outside it.
  const Case cases[] = {
      {eInterpClip, 0.5, 10}, {eInterpExtrapolate, 0.5, -5}, {eInterpClip, 3.5, 90},
      {eInterpExtrapolate, 3.5, 115}, {eInterpClip, 2.5, 65}, {eInterpExtrapolate, 1, 10},
  };
  // The extrapolated rows show that points beyond the bounds are ignored. At x = 0.5 the segment
  // from (1, 10) to (2, 40) gives 10 - 0.5 * 30 = -5, where the whole table would give 5; at x =
  // 3.5 it is 90 + 0.5 * 50 = 115, not 125.
  for (const Case& c : cases) {
    EXPECT_NEAR(interp.OneDLinearInterpolateWithBounds(c.mode, x, y, c.at, 1, 3), c.expected, 1e-12) << c.at;
    EXPECT_NEAR(interp.OneDLinearInterpolateWithBounds(c.mode, xf, yf, c.at, 1, 3), c.expected, 1e-12)
        << "falling " << c.at;
  }
  // The whole array as bounds is the unbounded lookup.
  EXPECT_EQ(interp.OneDLinearInterpolateWithBounds(eInterpExtrapolate, x, y, 4.5, 0, 4),
            interp.OneDLinearInterpolate(eInterpExtrapolate, x, y, 4.5));
}

TEST(CInterpolate, BoundsThatDoNotNameATableRaise) {
  CInterpolate interp;
  const DoubleArray x = List({0, 1, 2, 3});
  const DoubleArray y = List({0, 1, 2, 3});
  const Raised outside = Catch([&] { interp.OneDLinearInterpolateWithBounds(eInterpClip, x, y, 1, 1, 4); });
  EXPECT_EQ(outside.number, 9);
  EXPECT_EQ(outside.source, kLookupSource);
  EXPECT_EQ(outside.description, "The table bounds 1 to 4 lie outside the X array (0 to 3)");
  EXPECT_EQ(Catch([&] { interp.OneDLinearInterpolateWithBounds(eInterpClip, x, y, 1, -1, 3); }).number, 9);
  // Both indices exist in X, so this case passes the range test above and is refused only because
  // the first lies after the last.
  const Raised reversed = Catch([&] { interp.OneDLinearInterpolateWithBounds(eInterpClip, x, y, 1, 3, 1); });
  EXPECT_EQ(reversed.number, 9);
  EXPECT_EQ(reversed.description, "The table from index 3 to 1 has no elements");
}

TEST(CInterpolate, NegativeBoundsAndEmptyTablesRaiseTheSearchError) {
  CInterpolate interp;
  const DoubleArray negative = List({1, 2, 3}, -1);
  // An empty array from 0 has the upper bound -1, so it gets the same error as a table that starts
  // at index -1.
  const DoubleArray empty(Bounds{0, -1});
  for (const DoubleArray* x : {&negative, &empty}) {
    const Raised r = Catch([&] { interp.OneDLinearInterpolate(eInterpClip, *x, *x, 1.5); });
    EXPECT_EQ(r.number, kInvalidArrayLimits);
    EXPECT_EQ(r.description, "One or more array bounds are below 0");
  }
  // Also empty, but neither bound is below 0, so it is refused with 9 instead of the search error.
  const DoubleArray emptyFromFive(Bounds{5, 4});
  EXPECT_EQ(Catch([&] { interp.OneDLinearInterpolate(eInterpClip, emptyFromFive, emptyFromFive, 1); }).number, 9);
}

TEST(CInterpolate, BadTablesRaiseSubscriptOutOfRange) {
  CInterpolate interp;
  const DoubleArray x = List({1, 2, 3});
  const DoubleArray unallocated;
  const DoubleArray twoD(Bounds{0, 2}, Bounds{0, 1});
  struct Case {
    const DoubleArray* x;
    const DoubleArray* y;
    std::string description;
  };
  const DoubleArray shortY = List({1, 2});
  // As many values as X, but at indices 1 to 3. Index 0 is missing, so comparing lengths alone
  // would let it through.
  const DoubleArray shiftedY = List({1, 2, 3}, 1);
  const Case cases[] = {
      {&unallocated, &x, "The X table is not allocated"},
      {&twoD, &x, "The X table is not one-dimensional"},
      {&x, &shortY, "The Y table does not hold the indices 0 to 2 of the X table"},
      {&x, &shiftedY, "The Y table does not hold the indices 0 to 2 of the X table"},
      {&x, &unallocated, "The Y table does not hold the indices 0 to 2 of the X table"},
  };
  for (const Case& c : cases) {
    // x = 2.5 needs only indices 1 and 2: a short Y is refused whatever x is looked up.
    const Raised r = Catch([&] { interp.OneDLinearInterpolate(eInterpClip, *c.x, *c.y, 2.5); });
    EXPECT_EQ(r.number, 9) << c.description;
    EXPECT_EQ(r.description, c.description);
  }
}

TEST(CInterpolate, OnePointTableClipsButCannotInterpolateOrExtrapolate) {
  CInterpolate interp;
  const DoubleArray x = List({4});
  const DoubleArray y = List({7.5});
  EXPECT_EQ(interp.OneDLinearInterpolate(eInterpClip, x, y, 3), 7.5);
  EXPECT_EQ(interp.OneDLinearInterpolate(eInterpClip, x, y, 5), 7.5);
  // x equal to the only X is inside the table, so clipping does not apply, and interpolation needs
  // a second point that is not there.
  EXPECT_EQ(Catch([&] { interp.OneDLinearInterpolate(eInterpClip, x, y, 4); }).number, 9);
  EXPECT_EQ(Catch([&] { interp.OneDLinearInterpolate(eInterpExtrapolate, x, y, 5); }).number, 9);
}

TEST(CInterpolate, NaNAndOverflowRaiseInsteadOfAnsweringNaNOrInfinity) {
  CInterpolate interp;
  const DoubleArray x = List({1, 2, 3});
  const DoubleArray y = List({2.2, 10.5, 30.5});
  // NaN compares false with every number, so no range test could place it. It is refused as a bad
  // argument with 380, while the results that cannot be represented, below, raise 6.
  const Raised nanX = Catch([&] { interp.OneDLinearInterpolate(eInterpClip, x, y, kNaN); });
  EXPECT_EQ(nanX.number, 380);
  EXPECT_EQ(nanX.description, "The X value to look up is not a number");
  // Non-finite table values met by the lookup.
  EXPECT_EQ(Catch([&] { interp.OneDLinearInterpolate(eInterpClip, x, List({kNaN, 1, 2}), 0); }).number, 6);
  EXPECT_EQ(Catch([&] { interp.OneDLinearInterpolate(eInterpClip, x, List({0, kNaN, 2}), 2.5); }).number, 6);
  EXPECT_EQ(Catch([&] { interp.OneDLinearInterpolate(eInterpClip, List({1, kNaN, 3}), y, 2.5); }).number, 6);
  // A slope or a distance beyond the double range.
  const DoubleArray tiny = List({0, 1e-300});
  // The slope would be 1e300 / 1e-300 = 1e600, far beyond the largest double of about 1.8e308.
  EXPECT_EQ(Catch([&] { interp.OneDLinearInterpolate(eInterpExtrapolate, tiny, List({0, 1e300}), 1); }).number, 6);
  EXPECT_EQ(Catch([&] { interp.OneDLinearInterpolate(eInterpExtrapolate, x, y, kInf); }).number, 6);
  // The distance between the X values, 2e308, overflows although the true answer, 0.5, is an
  // ordinary number.
  EXPECT_EQ(Catch([&] { interp.OneDLinearInterpolateFromPoints(-1e308, 1e308, 0, 1, 0); }).number, 6);
  // Clipping an infinite x is sound: the end value.
  EXPECT_EQ(interp.OneDLinearInterpolate(eInterpClip, x, y, kInf), 30.5);
  EXPECT_EQ(interp.OneDLinearInterpolate(eInterpClip, x, y, -kInf), 2.2);
}

TEST(CInterpolate, SearchObjectCanBeReplaced) {
  CInterpolate interp;
  ASSERT_NE(interp.moUtils(), nullptr);
  auto utils = std::make_shared<bku::CMathUtils>();
  interp.moUtils(utils);
  // The getter returns the very object that was set, so the lookup object shares it with the
  // caller.
  EXPECT_EQ(interp.moUtils(), utils);
  const DoubleArray x = List({1, 2});
  EXPECT_NEAR(interp.OneDLinearInterpolate(eInterpClip, x, x, 1.5), 1.5, 1e-15);
  // The setter accepts null; the error, 91, comes only when a lookup needs the search object.
  interp.moUtils(nullptr);
  EXPECT_EQ(Catch([&] { interp.OneDLinearInterpolate(eInterpClip, x, x, 1.5); }).number, 91);
}

TEST(CInterpolate, LongTableMatchesTheBracketingSegment) {
  // Every interval of a rising and of a falling table of 100 points, including the inner nodes.
  CInterpolate interp;
  DoubleArray x(Bounds{1, 100}), y(Bounds{1, 100}), xf(Bounds{1, 100});
  for (int32_t i = 1; i <= 100; ++i) {
    x(i) = i * 0.5;
    y(i) = std::sin(i * 0.1);
    // Index i goes to 101 - i, so 1 and 100 swap and the falling table holds the same points in
    // reverse.
    xf(101 - i) = x(i);
  }
  DoubleArray yf(Bounds{1, 100});
  for (int32_t i = 1; i <= 100; ++i) yf(101 - i) = y(i);
  for (int32_t i = 1; i < 100; ++i) {
    // The fraction 0.0 lands on a node and 0.999 falls just short of the next one, where choosing
    // the wrong neighbouring segment would show.
    for (const double f : {0.0, 0.3, 0.999}) {
      const double at = x(i) + f * 0.5;
      // The nodes are 0.5 apart, so f is the fraction of the interval covered. For i = 1 and f =
      // 0.3, x is 0.65 and the answer is sin(0.1) plus 0.3 of the step to sin(0.2).
      const double expected = y(i) + (y(i + 1) - y(i)) * f;
      EXPECT_NEAR(interp.OneDLinearInterpolate(eInterpClip, x, y, at), expected, 1e-13) << at;
      EXPECT_NEAR(interp.OneDLinearInterpolate(eInterpClip, xf, yf, at), expected, 1e-13) << "falling " << at;
    }
  }
}

}  // namespace
