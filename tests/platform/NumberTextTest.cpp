// Number text: the data files' number format, the sign-blank form, format patterns and readers.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "TestSupport.h"
#include "platform/Error.h"
#include "platform/NumberText.h"

using testing_support::DecimalSeparatorScope;

TEST(NumberText, FifteenSignificantDigitsNoTrailingZerosExponentWhereNeeded) {
  DecimalSeparatorScope dot('.');
  const std::pair<double, const char*> cases[] = {
      {0.0, "0"},
      {-0.0, "0"},
      {1.2, "1.2"},
      {-1000.1, "-1000.1"},
      {0.1 + 0.2, "0.3"},
      {1.0 / 3.0, "0.333333333333333"},
      {123456789012345.0, "123456789012345"},
      {1e15, "1E+15"},
      {1.5e20, "1.5E+20"},
      {0.0001, "0.0001"},
      {0.00001, "1E-05"},
      {-2.5e-7, "-2.5E-07"},
      {1e-50, "1E-50"},
      {3.0, "3"},
  };
  for (const auto& [v, text] : cases) {
    EXPECT_EQ(platform::NumberText(v), text) << v;
    std::string appended = "[F]\t";
    platform::AppendNumberText(appended, v);
    EXPECT_EQ(appended, std::string("[F]\t") + text) << v;
  }
}

TEST(NumberText, UsesTheUsersDecimalSeparator) {
  DecimalSeparatorScope comma(',');
  EXPECT_EQ(platform::NumberText(12345.6), "12345,6");
  std::string appended = "x";
  platform::AppendNumberText(appended, -0.25);
  EXPECT_EQ(appended, "x-0,25");
  EXPECT_EQ(platform::NumberTextInvariant(12345.6), "12345.6");
  EXPECT_EQ(platform::SingleText(0.1f), "0,1");
  EXPECT_EQ(platform::SignedNumberText(0.5), " .5");
}

TEST(NumberText, SingleKeepsSevenDigits) {
  DecimalSeparatorScope dot('.');
  EXPECT_EQ(platform::SingleText(1.2f), "1.2");
  EXPECT_EQ(platform::SingleText(1.0f / 3.0f), "0.3333333");
}

TEST(NumberText, SignedTextHasALeadingBlankForNonNegativeNumbers) {
  const std::pair<double, const char*> cases[] = {
      {0.0, " 0"}, {10.0, " 10"}, {-10.0, "-10"}, {0.1, " .1"}, {-0.1, "-.1"}, {1000.0, " 1000"}, {1e-5, " 1E-05"},
  };
  for (const auto& [v, text] : cases) EXPECT_EQ(platform::SignedNumberText(v), text) << v;
}

TEST(NumberText, FormatPatternsRoundHalfAwayFromZeroOnTheDecimalValue) {
  DecimalSeparatorScope dot('.');
  struct Case {
    double v;
    const char* pattern;
    const char* text;
  };
  const Case cases[] = {
      {2.5, "0", "3"},
      {-2.5, "0", "-3"},
      {1.005, "0.00", "1.01"},  // 1.00499999999999989... is 1.005 to 15 digits
      {0.125, "0.00", "0.13"},
      {2.345, "0.0", "2.3"},
      {2.35, "0.0", "2.4"},
      {1234.5678, "0.000", "1234.568"},
      {-0.001, "0.00", "0.00"},  // no minus sign on a value that rounds to zero
      {0.4, "##", ""},
      {5.5, "##", "6"},
      {123.0, "##", "123"},
      {0.1234, "0.0%", "12.3%"},
      {0.5, "0.00%", "50.00%"},
      {7.0, "000", "007"},
      {3.14159, "##0.00", "3.14"},
      {1.5, "+0.00;-0.00", "+1.50"},
      {-1.5, "+0.00;-0.00", "-1.50"},
      {0.06, "#.00", ".06"},
      {1234567.891, "Standard", "1,234,567.89"},
      {2.0, "Fixed", "2.00"},
      {0.1, "General Number", "0.1"},
      {999.96, "0.0", "1000.0"},
      {0.996, "0.00", "1.00"},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::FormatNumber(c.v, c.pattern), c.text) << c.v << " " << c.pattern;
}

TEST(NumberText, FormatUsesTheUsersSeparator) {
  DecimalSeparatorScope comma(',');
  EXPECT_EQ(platform::FormatNumber(12.25, "0.0"), "12,3");
  EXPECT_EQ(platform::FormatNumber(1234.5, "Standard"), "1.234,50");
}

TEST(NumberText, StrictParsingInTheUsersFormat) {
  struct Case {
    const char* text;
    char sep;
    bool ok;
    double value;
  };
  const Case cases[] = {
      {"1.2", '.', true, 1.2},     {" -3.5\t", '.', true, -3.5}, {"+4", '.', true, 4},
      {"1E-05", '.', true, 1e-5},  {"2.5e+3\r\n", '.', true, 2500}, {".5", '.', true, 0.5},
      {"5.", '.', true, 5},        {"12345,6", ',', true, 12345.6}, {"12345,6", '.', false, 0},
      {"1.2", ',', false, 0},      {"", '.', false, 0},           {"  ", '.', false, 0},
      {"elephant", '.', false, 0}, {"1.2.3", '.', false, 0},      {"1e", '.', false, 0},
      {"-", '.', false, 0},        {"1 2", '.', false, 0},        {"1e-400", '.', true, 0},
      {"1e400", '.', false, 0},    {"nan", '.', false, 0},        {"inf", '.', false, 0},
  };
  for (const Case& c : cases) {
    double v = -99;
    EXPECT_EQ(platform::TryParseNumber(c.text, v, c.sep), c.ok) << c.text;
    if (c.ok) {
      EXPECT_DOUBLE_EQ(v, c.value) << c.text;
    }
  }
}

TEST(NumberText, LeadingNumberReadsAsFarAsItCan) {
  const std::pair<const char*, double> cases[] = {
      {"12.5abc", 12.5}, {"  -3", -3},   {"1,5", 1},     {"abc", 0},     {"", 0},      {".5", 0.5},
      {"1 2 3", 123},    {"1E3x", 1000}, {"2e", 2},      {"-", 0},       {"7.2.1", 7.2}, {"\t4\n", 4},
  };
  for (const auto& [text, v] : cases) EXPECT_DOUBLE_EQ(platform::LeadingNumber(text), v) << text;
}

TEST(NumberText, TextWrittenReadsBackExactly) {
  for (char sep : {'.', ','}) {
    DecimalSeparatorScope scope(sep);
    for (double v : {1.2, -1000.1, 0.123, 1e-5, 6.02214076e23, 123456.789012345, 1.0 / 3.0}) {
      double back = 0;
      ASSERT_TRUE(platform::TryParseNumber(platform::NumberText(v), back)) << v;
      EXPECT_EQ(platform::NumberText(back), platform::NumberText(v));
    }
  }
}

TEST(NumberText, LeadingNumberTooLargeForADoubleOverflows) {
  EXPECT_THROW(platform::LeadingNumber("1e999"), platform::Error);
  EXPECT_EQ(platform::LeadingNumber("1e-999"), 0.0);
}
