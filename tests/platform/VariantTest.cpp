// Variant conversions and comparison rules.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "platform/Error.h"
#include "platform/Variant.h"

using testing_support::ErrorNumberOf;

using platform::Variant;
using platform::VariantArray;


// The dot is fixed first because reading "1.5" and writing 1.2 both depend on the decimal
// separator in force.
TEST(Variant, ConvertsLikeTheAutomationRules) {
  testing_support::DecimalSeparatorScope dot('.');
  EXPECT_EQ(Variant().ToDouble(), 0.0);
  EXPECT_EQ(Variant(true).ToDouble(), -1.0);
  EXPECT_EQ(Variant("1.5").ToDouble(), 1.5);
  EXPECT_EQ(Variant(" -2E3 ").ToDouble(), -2000.0);
  // Halves go to the even neighbour, so 2.5 gives 2 while 3.5 gives 4.
  EXPECT_EQ(Variant(2.5).ToLong(), 2);
  EXPECT_EQ(Variant(3.5).ToLong(), 4);
  EXPECT_EQ(Variant(1.2).ToString(), "1.2");
  EXPECT_EQ(Variant(7).ToString(), "7");
  EXPECT_EQ(Variant(true).ToString(), "True");
  EXPECT_EQ(Variant().ToString(), "");
  EXPECT_TRUE(Variant("12").IsNumeric());
  // An empty variant counts as the number 0, whereas a text of no characters is not numeric.
  EXPECT_TRUE(Variant().IsNumeric());
  EXPECT_FALSE(Variant("elephant").IsNumeric());
  EXPECT_FALSE(Variant("").IsNumeric());
  // Failures are told apart by number: 13 for a value of the wrong type, 94 for Null, 6 for a
  // number too large for a long.
  EXPECT_EQ(ErrorNumberOf([] { (void)Variant("elephant").ToDouble(); }), 13);
  EXPECT_EQ(ErrorNumberOf([] { (void)Variant::Null().ToDouble(); }), 94);
  EXPECT_EQ(ErrorNumberOf([] { (void)Variant(1e12).ToLong(); }), 6);
  EXPECT_EQ(ErrorNumberOf([] { (void)Variant(1.0).Array(); }), 13);
}

TEST(Variant, NumberTextFollowsTheUsersSeparator) {
  testing_support::DecimalSeparatorScope comma(',');
  EXPECT_EQ(Variant(1.2).ToString(), "1,2");
  EXPECT_EQ(Variant("1,5").ToDouble(), 1.5);
  // With the comma in force a dot is not accepted as a separator, so "1.5" raises 13 instead of
  // being read as some other number.
  EXPECT_EQ(ErrorNumberOf([] { (void)Variant("1.5").ToDouble(); }), 13);
}

TEST(Variant, ArraysAreValuesCopiedOnWrite) {
  Variant a = Variant::List({1.0, "x", Variant()});
  Variant b = a;
  // The write through b must detach it from a: a(0) stays 1.0 while b(0) becomes 5.0.
  b.ArrayMut()(0) = 5.0;
  EXPECT_EQ(a.Array()(0).ToDouble(), 1.0);
  EXPECT_EQ(b.Array()(0).ToDouble(), 5.0);
  EXPECT_EQ(a.Array().UBound(), 2);
}

TEST(Variant, ComparisonRules) {
  struct Case {
    Variant a, b;
    int expected;
  };
  // A number sorts before a text on either side, an empty variant acts as 0 against a number and
  // as "" against a text, and true equals -1.
  const Case cases[] = {
      {Variant(1.0), Variant(2), -1},         {Variant(2.0), Variant(2), 0},
      {Variant("b"), Variant("a"), 1},        {Variant("A"), Variant("a"), -1},  // by character code
      {Variant(100.0), Variant("a"), -1},     {Variant("a"), Variant(100.0), 1},
      {Variant(), Variant(0.0), 0},           {Variant(), Variant(""), 0},
      {Variant(), Variant("x"), -1},          {Variant(true), Variant(-1), 0},
  };
  for (const Case& c : cases) {
    auto r = platform::Compare(c.a, c.b);
    // Stops the test before an empty result is dereferenced below.
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(*r, c.expected) << c.a.ToString() << " vs " << c.b.ToString();
  }
  // Null has no order against anything here, and does not even equal itself.
  EXPECT_FALSE(platform::Compare(Variant::Null(), Variant(1)).has_value());
  EXPECT_FALSE(platform::Equals(Variant::Null(), Variant::Null()));
}

TEST(Variant, DifferenceUsesVariantArithmetic) {
  testing_support::DecimalSeparatorScope dot('.');
  EXPECT_EQ(*platform::Difference(Variant("3.5"), Variant(1)), 2.5);
  // Empty counts as 0, hence 0 - 1 = -1.
  EXPECT_EQ(*platform::Difference(Variant(), Variant(1.0)), -1.0);
  EXPECT_FALSE(platform::Difference(Variant::Null(), Variant(1.0)).has_value());
  EXPECT_EQ(ErrorNumberOf([] { (void)platform::Difference(Variant("x"), Variant(1.0)); }), 13);
}

TEST(Variant, DoubleArraysConvertBothWays) {
  // The two dimensions start at different lower bounds, 1 and 0, so a conversion that renumbered
  // from zero would show.
  platform::DoubleArray d(platform::Bounds{1, 2}, platform::Bounds{0, 1});
  d(1, 0) = 1.5;
  d(2, 1) = -3;
  Variant v = Variant::FromDoubles(d);
  EXPECT_EQ(v.Array().LBound(1), 1);
  EXPECT_EQ(v.Array()(2, 1).ToDouble(), -3);
  EXPECT_TRUE(platform::ToDoubleArray(v.Array()) == d);
}
