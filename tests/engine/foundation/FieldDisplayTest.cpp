// What a field's declaration says of how it is shown: the text of a number to a field's decimals (fixed
// places, or six significant digits that never cut the whole part), and a field's bound, in words and as
// the test of a value.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "TestSupport.h"
#include "foundation/ComponentFields.h"

using velmora::FieldCheck;
using velmora::kSignificantDecimals;
using velmora::ShownNumberText;

TEST(FieldDisplay, NumbersAreShownToTheFieldsDecimals) {
  testing_support::DecimalSeparatorScope dot('.');
  struct Case {
    double value;
    int32_t decimals;
    const char* shown;
  } cases[] = {
      // Six significant digits, trailing zeros dropped: what the editors showed in full before.
      {44.3577552645399, kSignificantDecimals, "44.3578"},
      {1013.25, kSignificantDecimals, "1013.25"},
      {210.75, kSignificantDecimals, "210.75"},
      {-0.0654321987, kSignificantDecimals, "-0.0654322"},
      {57.99999999999999, kSignificantDecimals, "58"},  // 0.58 shown in percent
      // The whole part is never cut, nor rounded away.
      {12300, kSignificantDecimals, "12300"},
      {120751403.37, kSignificantDecimals, "120751403"},
      {999999.6, kSignificantDecimals, "1000000"},
      {-99.9999996, kSignificantDecimals, "-100"},
      {2.000005, kSignificantDecimals, "2.00001"},  // half away from zero on the 15-digit value
      {-2.000005, kSignificantDecimals, "-2.00001"},
      {0.000123456789, kSignificantDecimals, "0.000123457"},
      {1.5e-5, kSignificantDecimals, "0.000015"},
      // Zero, and what six places cannot show, in the exponent form.
      {0, kSignificantDecimals, "0"},
      {-3.2e-7, kSignificantDecimals, "-3.2E-07"},
      {1.5e-10, kSignificantDecimals, "1.5E-10"},
      {2.5e15, kSignificantDecimals, "2.5E+15"},
      // The rounding noise of arithmetic around zero reads as the zero it stands for, either sign.
      {-1.13686837721616e-13, kSignificantDecimals, "0"},
      {-5.55112e-17, kSignificantDecimals, "0"},
      {9.9e-11, kSignificantDecimals, "0"},
      {-1.13686837721616e-13, 3, "0.000"},
      // Fixed places keep their zeros and round half away from zero.
      {0.12345, 3, "0.123"},
      {0, 3, "0.000"},
      {0.0005, 3, "0.001"},
      {95.6, 0, "96"},
      {-0.4, 0, "0"},
  };
  for (const Case& c : cases) EXPECT_EQ(ShownNumberText(c.value, c.decimals), c.shown) << c.value << " " << c.decimals;
  EXPECT_EQ(ShownNumberText(std::numeric_limits<double>::quiet_NaN(), 2), ShownNumberText(std::nan(""), kSignificantDecimals));
}

TEST(FieldDisplay, NumbersAreShownInTheUsersDecimalSeparator) {
  testing_support::DecimalSeparatorScope comma(',');
  EXPECT_EQ(ShownNumberText(44.3577552645399, kSignificantDecimals), "44,3578");
  EXPECT_EQ(ShownNumberText(0.12345, 3), "0,123");
}

TEST(FieldDisplay, ABoundHoldsItsValuesAndSaysItselfInWords) {
  testing_support::DecimalSeparatorScope dot('.');
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    FieldCheck check;
    const char* words;
    double in1, in2, out1, out2;
  } cases[] = {
      {FieldCheck::Above(0), "greater than 0", 1e-12, 1e300, 0, -1},
      {FieldCheck::AtLeast(1), "at least 1", 1, 2, 0.999999, nan},
      {FieldCheck::Within(0, 1), "from 0 to 1", 0, 1, -1e-12, 1.000001},
      {FieldCheck::AboveUpTo(0, 1), "greater than 0 and at most 1", 1, 0.5, 0, 1.5},
      {FieldCheck::AtMost(0), "at most 0", 0, -1e300, 1e-12, nan},
      {FieldCheck::Below(0.1), "less than 0.1", 0.0999999, -5, 0.1, 1},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(c.check.Any());
    EXPECT_EQ(c.check.Text(), c.words);
    for (const double v : {c.in1, c.in2}) EXPECT_TRUE(c.check.Holds(v)) << c.words << " " << v;
    for (const double v : {c.out1, c.out2}) EXPECT_FALSE(c.check.Holds(v)) << c.words << " " << v;
  }
  // Without a bound every value holds, a NaN too, and there is nothing to say.
  const FieldCheck none{};
  EXPECT_FALSE(none.Any());
  EXPECT_TRUE(none.Holds(nan));
  EXPECT_EQ(none.Text(), "");
  EXPECT_EQ(FieldCheck::Within(-2.5, 1e6).Text(), "from -2.5 to 1000000");
}
