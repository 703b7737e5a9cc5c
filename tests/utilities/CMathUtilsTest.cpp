// CMathUtils: tolerant equality, monotonicity and range checks, table search, copies, 16-bit words.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <optional>
#include <random>
#include <vector>

#include "TestSupport.h"
#include "platform/Error.h"
#include "utilities/CMathUtils.h"

using testing_support::ErrorNumberOf;

using bku::CMathUtils;
using platform::Bounds;
using platform::DoubleArray;
using platform::Variant;
using platform::VariantArray;

namespace {

// Checks CMathUtils from the outside: most tests run a table of inputs through one shared const
// object and compare the result, the output argument and the raised error number. Where source and
// description matter too, ErrorOf runs the call and hands back the caught platform::Error, or
// nullopt if nothing was thrown; other exception types pass through. Vec and Filled build the
// variant arrays that the cases need. Output arguments start from a marker such as "before" or
// -99, so a value left alone can be told from one that was written.
std::optional<platform::Error> ErrorOf(auto&& f) {
  try {
    f();
  } catch (const platform::Error& e) {
    return e;
  }
  return std::nullopt;
}


/// A 1-D variant array of the given values, indexed from `lower`.
Variant Vec(std::initializer_list<Variant> items, int32_t lower = 0) {
  return Variant(VariantArray::FromList(items, lower));
}

/// A variant array of the given bounds filled with `fill`.
Variant Filled(std::initializer_list<Bounds> dims, Variant fill = 0.0) {
  VariantArray a;
  // The pointer stays valid for the whole call, because the list's backing array lives until the
  // caller's full expression ends.
  const Bounds* d = dims.begin();
  // A call must pass one, two or three bounds: the default branch reads d[2] without looking at
  // the count again.
  switch (dims.size()) {
    case 1: a.ReDim(d[0]); break;
    case 2: a.ReDim(d[0], d[1]); break;
    default: a.ReDim(d[0], d[1], d[2]); break;
  }
  for (Variant& v : a) v = fill;
  return Variant(std::move(a));
}

// Being const, this object also requires that the comparison, search, copy and word methods used
// below are const members.
const CMathUtils kMath;

}  // namespace

// ---------------------------------------------------------------------------------------------
// NumbersAreEqual

TEST(CMathUtilsNumbersAreEqual, ComparesToTheGivenDecimalPlaces) {
  // One case passes the text "1.1", which has to convert to the number 1.1 whatever separator the
  // machine is set to.
  testing_support::DecimalSeparatorScope dot('.');
  struct Case {
    Variant a, b;
    int32_t ndps;
    bool expected;
  };
  // The tolerance is 10^-ndps. With 3 places it is 0.001, so 1.1 and 1.1004 (0.0004 apart) are
  // equal and 1.1 and 1.1011 are not. With 0 places it is 1, and with -1 it grows to 10, so 0
  // equals 9.9 but not 10.5. Empty counts as 0. True counts as -1: taken as 1 it would be 2 away
  // from -1 and fail. A null on either side gives equal.
  const Case cases[] = {
      {1.1, 1.1004, 3, true},     {1.1, 1.1011, 3, false},   {5, 5.4, 0, true},
      {5, 6.5, 0, false},         {0, 9.9, -1, true},        {0, 10.5, -1, false},
      {-2.0, -2.0, 15, true},     {1.0, 1.0 + 1e-6, 7, false}, {1.0, 1.0 + 1e-6, 5, true},
      {1.0, 1.0 + 2e-5, 5, false}, {"1.1", 1.1, 6, true},     {Variant(), 0.0, 6, true},
      {Variant(), 0.5, 1, false}, {true, -1, 0, true},       {Variant::Null(), 5.0, 3, true},
      {5.0, Variant::Null(), 3, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(kMath.NumbersAreEqual(c.a, c.b, c.ndps), c.expected)
        << (c.a.IsNull() ? "null" : c.a.ToString()) << " vs " << (c.b.IsNull() ? "null" : c.b.ToString())
        << " to " << c.ndps;
  }
}

TEST(CMathUtilsNumbersAreEqual, RaisesForNonNumbersAndOverflow) {
  // Number 13 covers both a text that is no number and an array standing where a single value is
  // needed.
  EXPECT_EQ(ErrorNumberOf([] { (void)kMath.NumbersAreEqual("elephant", 1.0, 3); }), 13);
  EXPECT_EQ(ErrorNumberOf([] { (void)kMath.NumbersAreEqual(Vec({1.0}), 1.0, 3); }), 13);
  // The difference overflows.
  EXPECT_EQ(ErrorNumberOf([] { (void)kMath.NumbersAreEqual(1e308, -1e308, 3); }), 6);
  // 10^400 overflows; 10^-400 is 0 and the tolerance divides by it.
  EXPECT_EQ(ErrorNumberOf([] { (void)kMath.NumbersAreEqual(1.0, 1.0, 400); }), 6);
  // Both operands are equal here, yet the call raises, so equality does not skip the step that
  // forms the tolerance. Division by zero has its own number, 11, apart from the 6 of an overflow.
  EXPECT_EQ(ErrorNumberOf([] { (void)kMath.NumbersAreEqual(1.0, 1.0, -400); }), 11);
}

// ---------------------------------------------------------------------------------------------
// ArraysAreEqual

TEST(CMathUtilsArraysAreEqual, EqualBoundsAndElements) {
  const Variant a1 = Vec({1.0, 2.0, 3.0});
  // The third argument is the number of dimensions and the fourth the decimal places: 0.0004 is
  // within 0.001, while the 0.0011 of the next call is not.
  EXPECT_TRUE(kMath.ArraysAreEqual(a1, Vec({1.0, 2.0004, 3.0}), 1, 3));
  EXPECT_FALSE(kMath.ArraysAreEqual(a1, Vec({1.0, 2.0011, 3.0}), 1, 3));
  // Element types may differ as long as the values and bounds match: here doubles meet integers,
  // both indexed from 4.
  EXPECT_TRUE(kMath.ArraysAreEqual(Vec({1.0, 2.0}, 4), Vec({1, 2}, 4), 1, 6));

  Variant b2 = Filled({{1, 3}, {2, 4}}, 1.5);
  // The copy has its own elements. Writing to c2 below must leave b2 as it was, or the two would
  // still compare equal.
  Variant c2 = b2;
  EXPECT_TRUE(kMath.ArraysAreEqual(b2, c2, 2, 6));
  c2.ArrayMut()(3, 4) = 1.6;  // last element only
  EXPECT_FALSE(kMath.ArraysAreEqual(b2, c2, 2, 6));
  // With 0 places the tolerance is 1, so the difference of 0.1 in the last element no longer
  // counts.
  EXPECT_TRUE(kMath.ArraysAreEqual(b2, c2, 2, 0));

  Variant b3 = Filled({{0, 2}, {-1, 1}, {1, 2}});
  Variant c3 = b3;
  EXPECT_TRUE(kMath.ArraysAreEqual(b3, c3, 3, 6));
  // The changed element lies inside the bounds 0..2, -1..1 and 1..2, so it is found only if the
  // comparison walks the third dimension as well and uses the real lower bounds.
  c3.ArrayMut()(1, 0, 2) = 0.5;
  EXPECT_FALSE(kMath.ArraysAreEqual(b3, c3, 3, 6));
  // Null elements do not make the arrays differ.
  EXPECT_TRUE(kMath.ArraysAreEqual(Vec({Variant::Null(), 1.0}), Vec({7.0, 1.0}), 1, 6));
}

TEST(CMathUtilsArraysAreEqual, DifferentBoundsAreUnequalInEitherOrder) {
  struct Case {
    Variant a, b;
    int32_t order;
  };
  // Elements that share a position from the start have equal values, so a difference in the bounds
  // alone must give false. The second pair holds the same three numbers at 1..3 and at 0..2; the
  // two last pairs differ in one bound of their last dimension.
  const Case cases[] = {
      {Vec({1.0, 2.0, 3.0}), Vec({1.0, 2.0, 3.0, 4.0}), 1},
      {Vec({1.0, 2.0, 3.0}, 1), Vec({1.0, 2.0, 3.0}, 0), 1},
      {Filled({{0, 3}, {0, 3}}), Filled({{0, 3}, {1, 3}}), 2},
      {Filled({{0, 3}, {0, 3}, {0, 3}}), Filled({{0, 3}, {0, 3}, {0, 4}}), 3},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(kMath.ArraysAreEqual(c.a, c.b, c.order, 0)) << "order " << c.order;
    // Swapping the arguments catches a comparison that walks the bounds of its first array alone:
    // {1, 2, 3} agrees with the first three elements of {1, 2, 3, 4}, so one order could pass by
    // accident.
    EXPECT_FALSE(kMath.ArraysAreEqual(c.b, c.a, c.order, 0)) << "order " << c.order << " swapped";
  }
}

TEST(CMathUtilsArraysAreEqual, ErrorsInsideGiveFalse) {
  const Variant twoD = Filled({{0, 1}, {0, 1}});
  const Variant threeD = Filled({{0, 1}, {0, 1}, {0, 1}});
  EXPECT_FALSE(kMath.ArraysAreEqual(twoD, twoD, 1, 3));      // wrong number of dimensions
  EXPECT_FALSE(kMath.ArraysAreEqual(threeD, threeD, 2, 3));  // more dimensions than the order
  EXPECT_FALSE(kMath.ArraysAreEqual(twoD, twoD, 3, 3));      // fewer dimensions than the order
  EXPECT_FALSE(kMath.ArraysAreEqual(5.0, 5.0, 1, 3));        // not arrays
  // The same text on both sides is still unequal, because the elements are compared as numbers and
  // "a" has no numeric value. This and the two calls below meet the conditions for which
  // NumbersAreEqual raises 13 or 6; here the caller just gets false.
  EXPECT_FALSE(kMath.ArraysAreEqual(Vec({"a"}), Vec({"a"}), 1, 3));
  EXPECT_FALSE(kMath.ArraysAreEqual(Vec({1e308}), Vec({-1e308}), 1, 3));
  EXPECT_FALSE(kMath.ArraysAreEqual(Vec({1.0}), Vec({1.0}), 1, 400));
}

TEST(CMathUtilsArraysAreEqual, UnknownOrderRaisesInvalidPropertyValue) {
  // Orders 1 to 3 are valid, so 0 and 4 are the nearest values outside. The arrays are equal and
  // well formed, which leaves the order as the sole cause of the error. Unlike the errors in the
  // test above, this one reaches the caller.
  for (int32_t order : {0, 4, 5, -1}) {
    const auto e = ErrorOf([&] { (void)kMath.ArraysAreEqual(Vec({1.0}), Vec({1.0}), order, 3); });
    // Stops the test here if nothing was raised, since reading through an empty optional below
    // would be undefined.
    ASSERT_TRUE(e.has_value()) << "order " << order;
    EXPECT_EQ(e->Number(), 380);
    EXPECT_EQ(e->Source(), "bkUtilitiesMathUtils.ArraysAreEqual");
    EXPECT_EQ(e->Description(), "Invalid property value");
  }
}

// ---------------------------------------------------------------------------------------------
// ArrayIsMonotonic1D

TEST(CMathUtilsArrayIsMonotonic1D, StrictSteps) {
  struct Case {
    Variant array;
    bku::EMonotonicScale scale;
    bool expected;
    const char* text;  // expected status text, nullptr = untouched
  };
  // Steps must be strict, so the tie in {1, 2, 2, 3} fails in both directions. One element has no
  // step and passes. An unknown scale such as 7 checks nothing, so even {1, 1, 1} passes. A null
  // leaves the steps beside it undetermined, and they do not fail. In {"1", 2.0, empty} the text
  // counts as 1 and empty as 0, so the values rise from 1 to 2 and then fall to 0.
  const Case cases[] = {
      {Vec({0, 1, 2}), bku::emsPositive, true, nullptr},
      {Vec({0, 1, 2}), bku::emsNegative, false, "x must be monotonic negative"},
      {Vec({3.0, 2.5, -1.0}, 7), bku::emsNegative, true, nullptr},
      {Vec({3.0, 2.5, -1.0}, 7), bku::emsPositive, false, "x must be monotonic positive"},
      {Vec({1, 2, 2, 3}), bku::emsPositive, false, "x must be monotonic positive"},
      {Vec({1, 2, 2, 3}), bku::emsNegative, false, "x must be monotonic negative"},
      {Vec({2}), bku::emsPositive, true, nullptr},
      {Vec({2}), bku::emsNegative, true, nullptr},
      {Vec({1, 3, 2}, -2), bku::emsPositive, false, "x must be monotonic positive"},
      {Vec({1, 1, 1}), static_cast<bku::EMonotonicScale>(7), true, nullptr},
      {Vec({1, Variant::Null(), 3}), bku::emsPositive, true, nullptr},
      {Vec({"1", 2.0, Variant()}), bku::emsPositive, false, "x must be monotonic positive"},
  };
  for (const Case& c : cases) {
    // Set afresh for each case, so a text left by an earlier failure cannot pass for one written
    // now.
    std::string msg = "before";
    EXPECT_EQ(kMath.ArrayIsMonotonic1D(c.array, c.scale, "x", msg), c.expected);
    EXPECT_EQ(msg, c.text ? c.text : "before");
  }
}

TEST(CMathUtilsArrayIsMonotonic1D, RaisesForBadArguments) {
  std::string msg;
  EXPECT_EQ(ErrorNumberOf([&] { (void)kMath.ArrayIsMonotonic1D(1.0, bku::emsPositive, "x", msg); }), 13);
  EXPECT_EQ(ErrorNumberOf([&] { (void)kMath.ArrayIsMonotonic1D(Vec({1, "b"}), bku::emsPositive, "x", msg); }), 13);
  EXPECT_EQ(ErrorNumberOf([&] {
              (void)kMath.ArrayIsMonotonic1D(Filled({{0, 2}, {0, 2}}), bku::emsPositive, "x", msg);
            }),
            9);
  // The rise from -1e308 to 1e308 is in the right direction but still raises 6: the step is formed
  // as a difference, and 2e308 is beyond the range of a double.
  EXPECT_EQ(ErrorNumberOf([&] { (void)kMath.ArrayIsMonotonic1D(Vec({-1e308, 1e308}), bku::emsPositive, "x", msg); }),
            6);
  // None of the four raising calls wrote a text, so a caller may rely on the message being
  // untouched after an error.
  EXPECT_EQ(msg, "");
}

// ---------------------------------------------------------------------------------------------
// IsInBounds

TEST(CMathUtilsIsInBounds, ChecksAndProblemTexts) {
  testing_support::DecimalSeparatorScope dot('.');
  // Stands for the omitted second limit in the modes that take a single one.
  const Variant none = Variant::Missing();
  struct Case {
    int32_t mode;
    Variant value, first, second;
    const char* text;  // nullptr: passes with the text untouched
  };
  // Mode 1 is greater than, 2 less than, 4 strictly between and 16 not equal; adding 8 to the
  // first three lets the limits themselves pass, so 10 passes modes 9 and 10 against 10. Numbers
  // in the texts keep a place for the sign, hence two spaces before 10 but one before -10, and 0.5
  // is written as .5. The limit "10" is compared as a number: as texts, "5" would sort after "10"
  // and the check would pass.
  const Case cases[] = {
      {1, 5, 10, none, "x must be greater than  10"},
      {1, 5, -10, none, nullptr},
      {1, -20, -10, none, "x must be greater than -10"},
      {1, 10, 10, none, "x must be greater than  10"},
      {1, 0.2, 0.5, none, "x must be greater than  .5"},
      {1, 5, "10", none, "x must be greater than  10"},
      {1, "5", 10, none, "x must be greater than  10"},
      {1, Variant(), 0, none, "x must be greater than  0"},
      {2, 10, 10, none, "x must be less than  10"},
      {2, 9.99, 10, none, nullptr},
      {4, 11, 10, 12, nullptr},
      {4, 10, 10, 12, "x must be greater than  10 and less than  12"},
      {4, 12, 10, 12, "x must be greater than  10 and less than  12"},
      {4, 13, 10, 12, "x must be greater than  10 and less than  12"},
      {4, 9, -10, -2.5, "x must be greater than -10 and less than -2.5"},
      {9, 10, 10, none, nullptr},
      {9, 9.99, 10, none, "x must be greater than  10"},
      {10, 10, 10, none, nullptr},
      {10, 10.01, 10, none, "x must be less than  10"},
      {12, 10, 10, 12, nullptr},
      {12, 11, 10, 12, nullptr},
      {12, 12, 10, 12, nullptr},
      {12, 9, 10, 12, "x must be equal to or between  10 and 12"},
      {12, 13, -12, -10, "x must be equal to or between -12 and-10"},
      {16, 3, 3, none, "x must not equal 3"},
      {16, "3", 3, none, "x must not equal 3"},
      {16, 3, 4, none, nullptr},
      {16, "", "", none, "x must not be empty "},
      {16, "abc", "", none, nullptr},
      {16, "abc", "abc", none, "x must not equal abc"},
      {16, "abc", "ABC", none, nullptr},
      // Texts compare as texts (case-sensitive); a number is less than any non-numeric text.
      {1, "b", "a", none, nullptr},
      {2, "A", "a", none, nullptr},
      {2, 5, "abc", none, nullptr},
      // Null makes a comparison undetermined: the check does not fail.
      {1, Variant::Null(), 10, none, nullptr},
      {16, Variant::Null(), Variant::Null(), none, nullptr},
      {4, 11, 10, Variant::Null(), nullptr},
      {4, 9, 10, Variant::Null(), "x must be greater than  10 and less than "},
  };
  for (const Case& c : cases) {
    std::string msg = "before";
    bool result = false;
    const auto e = ErrorOf([&] { result = kMath.IsInBounds(c.value, "x", msg, c.mode, c.first, c.second); });
    // With limits 10 and null, the value 11 passes: it is above 10 and the other half is
    // undetermined. The value 9 fails the first half, which settles the result. The text in that
    // row only marks the case as failing and is not compared, since the call ends in an error.
    if (c.second.IsNull() && c.text) {
      // The failing between-check cannot write N(null): conversion of null raises.
      ASSERT_TRUE(e.has_value());
      EXPECT_EQ(e->Number(), 94);
      continue;
    }
    ASSERT_FALSE(e.has_value()) << "mode " << c.mode << ": error " << e->Number();
    EXPECT_EQ(result, c.text == nullptr) << "mode " << c.mode << " expecting " << (c.text ? c.text : "pass");
    EXPECT_EQ(msg, c.text ? c.text : "before");
  }
}

TEST(CMathUtilsIsInBounds, NumberTextIsInvariantButPlainTextFollowsTheUser) {
  testing_support::DecimalSeparatorScope comma(',');
  std::string msg;
  EXPECT_FALSE(kMath.IsInBounds(1.0, "v", msg, bku::evcGreaterThan, 2.5));
  EXPECT_EQ(msg, "v must be greater than  2.5");
  // Under a comma the text "2,5" equals the number 2.5, so the not-equal check fails. Its text
  // shows 2,5, whereas the greater-than text above writes the same limit as 2.5.
  EXPECT_FALSE(kMath.IsInBounds("2,5", "v", msg, bku::evcNotEqual, 2.5));
  EXPECT_EQ(msg, "v must not equal 2,5");
}

TEST(CMathUtilsIsInBounds, NonNumericLimitRaisesWhileWritingTheText) {
  std::string msg = "before";
  // A number is less than a non-numeric text, so the check itself fails without an error; the 13
  // comes afterwards, when "abc" has to be written as a number.
  EXPECT_EQ(ErrorNumberOf([&] { (void)kMath.IsInBounds(5, "x", msg, bku::evcGreaterThan, "abc"); }), 13);
  // The check that passes never writes the text.
  EXPECT_TRUE(kMath.IsInBounds(5, "x", msg, bku::evcLessThan, "abc"));
  EXPECT_EQ(msg, "before");
}

TEST(CMathUtilsIsInBounds, UnknownModeRaisesInvalidPropertyValue) {
  // The mode is not a free set of flags. Combinations such as 3 (1 + 2), 17 (16 + 1) and 24 (16 +
  // 8) are refused, and so is 8 alone. Up to 17 the list holds each non-negative value that is not
  // a valid mode.
  for (int32_t mode : {0, 3, 5, 6, 7, 8, 11, 13, 14, 15, 17, 24, -1}) {
    std::string msg = "before";
    const auto e = ErrorOf([&] { (void)kMath.IsInBounds(1e9, "x", msg, mode, 0, 1); });
    ASSERT_TRUE(e.has_value()) << "mode " << mode;
    EXPECT_EQ(e->Number(), 380);
    EXPECT_EQ(e->Source(), "bkUtilitiesMathUtils.IsInBounds");
    EXPECT_EQ(e->Description(), "Invalid property value");
    EXPECT_EQ(msg, "before");
  }
}

// ---------------------------------------------------------------------------------------------
// ArrayLocate

namespace {
/// Runs ArrayLocate through both forms, checking that they agree.
bool Locate(const DoubleArray& t, double x, int32_t& index) {
  // The two forms start from different markers, -99 here and -77 below. If neither wrote its
  // index, the comparison at the end would still fail.
  int32_t rawIndex = -99;
  // This form takes the address of the first element, its index and the number of elements, not
  // the upper bound. The index it returns is in the table's own bounds, like that of the array
  // form.
  const bool raw = kMath.ArrayLocate(t.data(), t.LBound(1), t.Count(1), x, rawIndex);
  index = -77;
  const bool result = kMath.ArrayLocate(t, x, index);
  EXPECT_EQ(raw, result) << "x = " << x;
  EXPECT_EQ(rawIndex, index) << "x = " << x;
  return result;
}
}  // namespace

TEST(CMathUtilsArrayLocate, RisingAndFallingTables) {
  struct Case {
    int32_t lower;
    std::vector<double> table;
    double x;
    int32_t index;  // relative to the lower bound
    bool inside;
  };
  const std::vector<double> up{1, 2, 3, 4, 5};
  const std::vector<double> down{5, 4, 3, 2, 1};
  // The index names the lower end of an interval, so five entries give 0 to 3. A value equal to an
  // inner entry borders two intervals and either may come back: in the rising table 2 gives 0 (1
  // to 2), but 3 gives 2 (3 to 4). Outside the table the result is false, with index 0 for a value
  // above the entries and the last interval for one below them, whichever way the table runs. A
  // caller must therefore test the result before using the index.
  const Case cases[] = {
      {0, up, 1.5, 0, true},   {0, up, 1, 0, true},     {0, up, 2, 0, true},    {0, up, 3, 2, true},
      {0, up, 3.5, 2, true},   {0, up, 4, 3, true},     {0, up, 5, 3, true},    {0, up, 0, 3, false},
      {0, up, 6, 0, false},    {0, down, 4.5, 0, true}, {0, down, 5, 0, true},  {0, down, 4, 0, true},
      {0, down, 3, 1, true},   {0, down, 2, 2, true},   {0, down, 1, 3, true},  {0, down, 6, 0, false},
      {0, down, 0, 3, false},  {3, up, 3, 2, true},     {3, up, 1.5, 0, true},  {3, up, 0, 3, false},
      {3, down, 3, 1, true},   {3, down, 6, 0, false},  {0, {1, 2}, 2, 0, true}, {0, {2, 1}, 1.5, 0, true},
      {0, {1, 2}, 3, 0, false}, {0, {1, 2}, 0, 0, false},
  };
  for (const Case& c : cases) {
    const DoubleArray t = DoubleArray::FromVector(c.table, c.lower);
    int32_t index = 0;
    EXPECT_EQ(Locate(t, c.x, index), c.inside) << "x = " << c.x << ", first " << c.table.front();
    EXPECT_EQ(index, c.lower + c.index) << "x = " << c.x << ", first " << c.table.front();
  }
}

TEST(CMathUtilsArrayLocate, BracketsEveryValueOfALongTable) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> step(0.01, 3.0);
  std::vector<double> values(100);
  double x = -50;
  // The running sum x grows by at least 0.01 per entry, so the table rises strictly and has no
  // ties. The fixed seed repeats the same table on each run with the same library.
  for (double& v : values) v = (x += step(rng));
  for (bool falling : {false, true}) {
    std::vector<double> t = values;
    if (falling) std::reverse(t.begin(), t.end());
    const DoubleArray table = DoubleArray::FromVector(t, 1);
    // The range is taken from the rising values, not from t, because the distribution needs its
    // lower limit first and a reversed table would swap them.
    std::uniform_real_distribution<double> within(values.front(), values.back());
    for (int n = 0; n < 2000; ++n) {
      // The first 100 probes are the entries themselves, both ends included; the other 1900 fall
      // anywhere between.
      const double probe = n < 100 ? values[n] : within(rng);
      int32_t i = 0;
      ASSERT_TRUE(Locate(table, probe, i)) << probe;
      ASSERT_GE(i, 1);
      // The table is indexed 1 to 100, so 99 is the last interval start. The assertion comes
      // before table(i + 1) is read.
      ASSERT_LE(i, 99);
      const double a = table(i);
      const double b = table(i + 1);
      // Taking the smaller and larger end makes the check fit both directions. Both ends are
      // inclusive, because a probe equal to an entry may land in either interval beside it.
      EXPECT_LE(std::min(a, b), probe) << probe;
      EXPECT_GE(std::max(a, b), probe) << probe;
    }
  }
}

TEST(CMathUtilsArrayLocate, NegativeBoundsRaiseTheLimitError) {
  const DoubleArray negative = DoubleArray::FromList({1, 2, 3}, -1);
  // Bounds 0 to -1 hold no element, yet the limit error comes first because the upper bound is
  // below 0. The equally empty bounds 5 to 4 in the next test give 9 instead.
  const DoubleArray none(Bounds{0, -1});
  int32_t index = 42;
  for (const DoubleArray* t : {&negative, &none}) {
    const auto e = ErrorOf([&] { (void)kMath.ArrayLocate(*t, 1.5, index); });
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(e->Number(), static_cast<int32_t>(0x80040201u));
    EXPECT_EQ(e->Number(), bku::eErrMathUtilInvalidArrayLimts);
    EXPECT_EQ(e->Source(), "bkUtilitiesMathUtils.ArrayLocate");
    EXPECT_EQ(e->Description(), "One or more array bounds are below 0");
  }
  const double raw[] = {1, 2, 3};
  EXPECT_EQ(ErrorNumberOf([&] { (void)kMath.ArrayLocate(raw, -2, 3, 1.5, index); }),
            bku::eErrMathUtilInvalidArrayLimts);
  // The index still has its starting value after three raising calls, although 1.5 lies within the
  // data.
  EXPECT_EQ(index, 42);
}

TEST(CMathUtilsArrayLocate, OneElementAndUnallocatedTables) {
  const DoubleArray one = DoubleArray::FromList({4.0}, 2);
  int32_t index = -1;
  // 4.0 is inside the table, but an interval needs a second entry, so the call raises 9. For 3.0
  // and 5.0 no interval is needed: the result is false and the index is the lower bound, 2.
  EXPECT_EQ(ErrorNumberOf([&] { (void)kMath.ArrayLocate(one, 4.0, index); }), 9);
  EXPECT_FALSE(kMath.ArrayLocate(one, 3.0, index));
  EXPECT_EQ(index, 2);
  index = -1;
  EXPECT_FALSE(kMath.ArrayLocate(one, 5.0, index));
  EXPECT_EQ(index, 2);

  EXPECT_EQ(ErrorNumberOf([&] { (void)kMath.ArrayLocate(DoubleArray(), 1.0, index); }), 9);
  EXPECT_EQ(ErrorNumberOf([&] { (void)kMath.ArrayLocate(DoubleArray(Bounds{5, 4}), 1.0, index); }), 9);
  EXPECT_EQ(ErrorNumberOf([&] { (void)kMath.ArrayLocate(DoubleArray(Bounds{0, 2}, Bounds{0, 2}), 0.0, index); }), 9);
}

// ---------------------------------------------------------------------------------------------
// CopyArray1D / 2D / 3D

TEST(CMathUtilsCopyArray, EmptySourceGivesOneZero) {
  // The target's old state does not matter: here it is indexed 3 to 5, below it has the wrong
  // rank, and last it is unallocated. Each ends as a single element at index 0.
  DoubleArray t1 = DoubleArray::FromList({5, 6, 7}, 3);
  kMath.CopyArray1D(t1, Variant());
  EXPECT_EQ(t1, DoubleArray(Bounds{0, 0}));
  DoubleArray t2 = DoubleArray::FromList({5});
  kMath.CopyArray2D(t2, Variant());
  EXPECT_EQ(t2, DoubleArray(Bounds{0, 0}, Bounds{0, 0}));
  DoubleArray t3;
  kMath.CopyArray3D(t3, Variant());
  EXPECT_EQ(t3, DoubleArray(Bounds{0, 0}, Bounds{0, 0}, Bounds{0, 0}));
}

TEST(CMathUtilsCopyArray, KeepsBoundsAndConvertsElements) {
  testing_support::DecimalSeparatorScope dot('.');
  VariantArray src2(Bounds{1, 3}, Bounds{2, 4});
  // Values such as 12 and 21 tell the two indices apart, and the bounds 1..3 and 2..4 differ, so
  // swapped dimensions or bounds moved to 0 would show.
  for (int32_t i = 1; i <= 3; ++i)
    for (int32_t j = 2; j <= 4; ++j) src2(i, j) = Variant(10 * i + j);
  DoubleArray t2 = DoubleArray::FromList({9, 9});
  kMath.CopyArray2D(t2, Variant(src2));
  ASSERT_EQ(t2.Rank(), 2);
  EXPECT_EQ(t2.LBound(1), 1);
  EXPECT_EQ(t2.UBound(1), 3);
  EXPECT_EQ(t2.LBound(2), 2);
  EXPECT_EQ(t2.UBound(2), 4);
  for (int32_t i = 1; i <= 3; ++i)
    for (int32_t j = 2; j <= 4; ++j) EXPECT_EQ(t2(i, j), 10 * i + j);

  DoubleArray t1;
  // Text is converted, true becomes -1 and empty becomes 0. The float 2.25 is exact in binary, so
  // the comparison needs no tolerance.
  kMath.CopyArray1D(t1, Vec({"1.5", true, Variant(), 2.25f}, -2));
  EXPECT_EQ(t1, DoubleArray::FromList({1.5, -1, 0, 2.25}, -2));

  VariantArray src3(Bounds{0, 1}, Bounds{1, 1}, Bounds{-1, 0});
  // Two of the four elements are set; the others stay empty and must arrive as 0.
  src3(1, 1, -1) = Variant("7");
  src3(0, 1, 0) = Variant(-3.5);
  DoubleArray t3;
  kMath.CopyArray3D(t3, Variant(src3));
  DoubleArray expected3(Bounds{0, 1}, Bounds{1, 1}, Bounds{-1, 0});
  expected3(1, 1, -1) = 7;
  expected3(0, 1, 0) = -3.5;
  EXPECT_EQ(t3, expected3);
}

TEST(CMathUtilsCopyArray, BadSourcesRaiseAndLeaveTheTarget) {
  const DoubleArray before = DoubleArray::FromList({1, 2});
  DoubleArray t = before;
  EXPECT_EQ(ErrorNumberOf([&] { kMath.CopyArray1D(t, 3.0); }), 13);
  // 1.0 converts before "x" fails. A copy that wrote straight into the target would leave it half
  // changed, which the last check of this test would show.
  EXPECT_EQ(ErrorNumberOf([&] { kMath.CopyArray1D(t, Vec({1.0, "x"})); }), 13);
  EXPECT_EQ(ErrorNumberOf([&] { kMath.CopyArray2D(t, Vec({1.0})); }), 9);
  EXPECT_EQ(ErrorNumberOf([&] { kMath.CopyArray1D(t, Filled({{0, 1}, {0, 1}})); }), 9);
  EXPECT_EQ(ErrorNumberOf([&] { kMath.CopyArray3D(t, Filled({{0, 1}, {0, 1}})); }), 9);
  // An unallocated array raises 9, unlike the empty variant, which gives one zero.
  EXPECT_EQ(ErrorNumberOf([&] { kMath.CopyArray1D(t, Variant(VariantArray())); }), 9);
  EXPECT_EQ(t, before);
}

// ---------------------------------------------------------------------------------------------
// 16-bit words

TEST(CMathUtilsDWord, SplitsAndJoins) {
  // The high word comes first. Both are signed, but the low word adds its 16 bits as an unsigned
  // amount: 0 and -32768 make 32768, and 32767 and -1 make INT32_MAX. Splitting gives signed words
  // back, so 65535 is high 0 and low -1.
  EXPECT_EQ(kMath.DWordMake(-1, -1), -1);
  EXPECT_EQ(kMath.DWordGetHighWord(-65536), -1);
  EXPECT_EQ(kMath.DWordGetLowWord(-65536), 0);
  EXPECT_EQ(kMath.DWordGetLowWord(65535), -1);
  EXPECT_EQ(kMath.DWordGetHighWord(65535), 0);
  EXPECT_EQ(kMath.DWordMake(7740, 339), 7740 * 65536 + 339);
  EXPECT_EQ(kMath.DWordMake(0, -32768), 32768);
  EXPECT_EQ(kMath.DWordMake(-32768, 0), INT32_MIN);
  EXPECT_EQ(kMath.DWordMake(32767, -1), INT32_MAX);
  for (int32_t d : {0, 1, -1, 32767, 32768, 65535, 65536, -65536, 123456789, -987654321, INT32_MIN, INT32_MAX}) {
    const int32_t hi = kMath.DWordGetHighWord(d);
    const int32_t lo = kMath.DWordGetLowWord(d);
    EXPECT_GE(hi, -32768);
    EXPECT_LE(hi, 32767);
    EXPECT_GE(lo, -32768);
    EXPECT_LE(lo, 32767);
    EXPECT_EQ(kMath.DWordMake(hi, lo), d) << d;
  }
}

TEST(CMathUtilsDWord, WordsOutsideSixteenBitsOverflow) {
  // Pairs are high word, low word. 32768 and -32769 are the nearest values outside the signed
  // range. 40000 would fit in 16 unsigned bits but is refused as well, so callers must pass it as
  // -25536.
  const int32_t bad[][2] = {{0, 40000}, {40000, 0}, {32768, 0}, {0, -32769}, {-32769, 0}, {INT32_MIN, 0}};
  for (const auto& p : bad) EXPECT_EQ(ErrorNumberOf([&] { (void)kMath.DWordMake(p[0], p[1]); }), 6) << p[0] << ", " << p[1];
}

// ---------------------------------------------------------------------------------------------
// Self-test entry

TEST(CMathUtilsSelfTest, AllGroupsPassAndOnlyAppend) {
  CMathUtils m;
  // The entry already in the list shows two things at once: a self-test that cleared the list
  // would lose it, and one that recorded a failure would add another.
  bku::TestList failed{"earlier"};
  m.SelfTest_Main(failed);
  EXPECT_EQ(failed, bku::TestList{"earlier"});
}
