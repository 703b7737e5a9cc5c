// Number text: the data files' number format, the sign-blank form, format patterns and readers.
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "platform/Error.h"
#include "platform/NumberText.h"
#include "platform/NumberTextGeneral.h"
#include "platform/NumberWriting.h"

using testing_support::DecimalSeparatorScope;

// Checks number writers and readers in two ways: small tables pair values with the text or result
// expected, and larger generated sets run the public routines beside their counterparts in
// platform::detail. The writers and the pattern formatter take the decimal separator from the
// user's setting, which a DecimalSeparatorScope fixes for a test, while the strict reader can also
// be handed one directly. Reader results are compared as bit patterns in the generated tests, and
// writer results as whole strings. The generated values come from fixed seeds, so a failing value
// turns up again on the next run.
TEST(NumberText, FifteenSignificantDigitsNoTrailingZerosExponentWhereNeeded) {
  DecimalSeparatorScope dot('.');
  // Fifteen digits hide binary noise: 0.1 + 0.2 is 0.30000000000000004 as a double but is written
  // 0.3. The table also pins both ends of the plain form: 123456789012345 and 0.0001 are written
  // out, while 1e15 and 0.00001 take an exponent of at least two digits. Negative zero loses its
  // sign.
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
    // Starting from text that is already there shows that the number is added at the end and that
    // nothing before it is replaced.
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
  // The invariant form and the signed form below keep the point although the user's separator is a
  // comma; the single form follows the user.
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
  // No separator is set here because the signed form does not follow the user's. It also drops the
  // zero before the point, so 0.1 gives " .1" and -0.1 gives "-.1", but it keeps a lone 0 for zero
  // itself.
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
  // Rounding happens once, straight to the last place shown: 2.345 under "0.0" is 2.3, whereas
  // going through 2.35 would give 2.4. A tie such as 2.5 goes to 3, not to the even 2. A carry may
  // add a digit, as when 999.96 becomes 1000.0. A # place prints nothing for a zero, so 0.4 under
  // "##" is empty, and a percent pattern scales by 100 before it rounds, so 0.1234 becomes 12.34
  // and then 12.3%.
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
  // 12.25 is held exactly in binary, so this is a true tie, and it goes up to 12,3.
  EXPECT_EQ(platform::FormatNumber(12.25, "0.0"), "12,3");
  // With a comma as decimal separator the grouping mark becomes a point, so the two marks stay
  // distinct.
  EXPECT_EQ(platform::FormatNumber(1234.5, "Standard"), "1.234,50");
}

TEST(NumberText, StrictParsingInTheUsersFormat) {
  struct Case {
    const char* text;
    char sep;
    bool ok;
    double value;
  };
  // Blanks, tabs and line ends around the number are accepted, but not inside it, and the
  // separator has to be the one asked for. The two ends of the range differ: 1e-400 is too small
  // and reads as 0 with success, while 1e400 is too large and is refused.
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
    // None of the expected values is -99, so a reader that reported success without storing a
    // result would be caught.
    double v = -99;
    EXPECT_EQ(platform::TryParseNumber(c.text, v, c.sep), c.ok) << c.text;
    if (c.ok) {
      EXPECT_DOUBLE_EQ(v, c.value) << c.text;
    }
  }
}

TEST(NumberText, LeadingNumberReadsAsFarAsItCan) {
  // Reading stops at the first character that cannot continue the number, so 7.2.1 gives 7.2 and a
  // comma ends 1,5 at 1. Blanks between digits are skipped, which makes "1 2 3" read as 123. An
  // exponent without digits is dropped, so 2e is 2, and text with no number at all gives 0 instead
  // of an error.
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
      // No separator is passed, so the reader has to pick up the same one the writer used from the
      // enclosing scope.
      ASSERT_TRUE(platform::TryParseNumber(platform::NumberText(v), back)) << v;
      // The texts are compared, not the doubles, because fifteen digits do not identify every
      // double: 1.0 / 3.0 is written 0.333333333333333, which reads back as a slightly smaller
      // number but is written the same way again.
      EXPECT_EQ(platform::NumberText(back), platform::NumberText(v));
    }
  }
}

TEST(NumberText, LeadingNumberTooLargeForADoubleOverflows) {
  // This reader has no success flag to return, so overflow is raised as an error, while underflow
  // quietly gives zero.
  EXPECT_THROW(platform::LeadingNumber("1e999"), platform::Error);
  EXPECT_EQ(platform::LeadingNumber("1e-999"), 0.0);
}

// The fast paths of the readers and writers against the general routines they stand in for: the same
// acceptance, the same double bit for bit (sign of zero included), the same text byte for byte.
namespace {

// Comparing with == would treat 0.0 and -0.0 as equal; their bit patterns differ in the sign bit.
std::uint64_t Bits(double v) { return std::bit_cast<std::uint64_t>(v); }

// Texts the strict reader meets or could meet: plain numbers, signs, exponents, separators, blanks,
// forms from_chars or strtod would take but the reader refuses, the edges of the double's range.
std::vector<std::string> StrictReaderTexts() {
  std::vector<std::string> texts = {
      "0", "-0", "+0", "1", "-1", "007", "1.5", "-1.5", " 1.5 ", "\t\r\n2\n", "1.", ".5", "-.5", "+.5", "-0.0",
      ".", "-.", "+", "-", "", "   ", "\t", "1e5", "1E5", "1e+5", "1e-5", "1E-05", "-2.5E+07", ".5e1", "5.e1",
      "1e", "1e+", "1e-", "1E+ 5", "1 e5", "e5", ".e5", "1d5", "1D-5", "1.5d+3", "-2D2", "1,5", "1,5e3", ",5", "5,",
      "1 2", "1..2", "1.2.3", "1,2,3", "--1", "+-1", "-+1", "- 1", "1-", "1+", "0x10", "0X1A", "0x1p3", "1p3",
      "nan", "NaN", "-nan", "inf", "-inf", "Inf", "Infinity", "1e400", "-1e400", "1e-400", "-1e-400", "4.9e-324",
      "-4.9e-324", "2.4703282292062327e-324", "2.4703282292062328e-324", "2.4e-324", "1.7976931348623157e308",
      "1.7976931348623158e308", "1.7976931348623159e308", "-1.7976931348623159e308", "2.2250738585072011e-308",
      "2.2250738585072014e-308", "0.1000000000000000055511151231257827021181583404541015625", "9007199254740993",
      "9007199254740993.0000000000000000000001", "123456789012345678901234567890", "1e99999999999",
      "1e-99999999999", "0e99999999999", "00000000000000000000001.5", "1.5\x01", "1.5 x", "x1.5", "\xef\xbc\x91",
      "1_000", " +3.25E+2\t", "\v1", "1\f", "1\r", "1\n\n", "  -  ", "1.5e3.2", "1e3e4", "١",
  };
  texts.push_back(std::string("1") + std::string(400, '0'));
  texts.push_back("0." + std::string(400, '0') + "1");
  // The digits alone are far beyond a double's range, but the exponent brings the value to just
  // under 1, so overflow can only be judged after both are combined.
  texts.push_back(std::string(800, '9') + "e-800");
  texts.push_back("1." + std::string(300, '3') + "e-5");
  // The explicit length keeps the zero byte in the string; built from the pointer alone, the text
  // would end before it and be a plain 1.
  texts.push_back(std::string("1\0", 2));
  // The literal is split in two because \02 written together would be read as a single octal
  // escape.
  texts.push_back(std::string("1\0" "2", 3));
  // Numbers across the range in the forms the writers and other programs produce.
  const double mantissas[] = {1.0, 1.2345678901234567, 2.5, 7.0 / 3.0, 9.999999999999999, 0.1 + 0.2};
  // At -330 the power of ten underflows to zero, the next few steps give subnormal numbers, and
  // steps of 7 end at 307, so every value stays finite.
  for (int e = -330; e <= 310; e += 7)
    for (const double m : mantissas) {
      const double v = m * std::pow(10.0, e);
      char buf[64];
      // The buffer holds 63 characters and a terminator, so snprintf cuts the %.3f text of the
      // largest values short; what remains is a long run of digits that both routines must read
      // alike. The last format adds blanks and an explicit plus sign.
      for (const char* format : {"%.17g", "%.15g", "%.15E", "%.3f", " %+.10e\t"}) {
        std::snprintf(buf, sizeof buf, format, v);
        texts.emplace_back(buf);
        std::snprintf(buf, sizeof buf, format, -v);
        texts.emplace_back(buf);
      }
    }
  return texts;
}

}  // namespace

TEST(NumberText, StrictReaderFastPathMatchesTheGeneralRoutine) {
  for (const std::string& text : StrictReaderTexts())
    for (const char sep : {'.', ','}) {
      // Both results start from the same value, so the bit comparison also covers refused texts:
      // there the two routines must leave the same thing behind.
      double fast = -99.0, general = -99.0;
      const bool fastOk = platform::TryParseNumber(text, fast, sep);
      const bool generalOk = platform::detail::TryParseNumberGeneral(text, general, sep);
      EXPECT_EQ(fastOk, generalOk) << '"' << text << "\" sep " << sep;
      EXPECT_EQ(Bits(fast), Bits(general)) << '"' << text << "\" sep " << sep << ": " << fast << " vs " << general;
    }
}

// Texts at the borders of the reader's exact case (a whole number of at most 2^53 times or divided by a
// power of ten up to 22) and across them: digit counts around 15, 16, 19 and 20, powers around 22,
// leading and trailing zeros, exponents that the point's place offsets, and generated texts of every
// digit count, point place and exponent from -30 to 30.
namespace {

std::vector<std::string> ExactCaseTexts() {
  // 9007199254740993 is 2^53 + 1, halfway between two doubles, and rounds to the even one,
  // 9007199254740992. 1e22 is the largest power of ten that a double holds exactly, so 1e23
  // already needs more than one exact multiplication.
  std::vector<std::string> texts = {
      "9007199254740992", "9007199254740993", "9007199254740994", "9007199254740995", "-9007199254740993",
      "900719925474099.3", "90071992547409.93e2", "9007199254740993e-16", "18014398509481985", "1e22", "1e23",
      "-1e22", "1e-22", "1e-23", "9e22", "9e-22", "123e20", "123e21", "1.23e24", "1.23e25", "0.000123e5",
      "123e-25", "123e-22", "12.3e-21", "0.0000000000000000000001", "0.00000000000000000000001",
      "1000000000000000000000", "10000000000000000000000", "100000000000000000000000", "9999999999999999999",
      "99999999999999999999", "1.000000000000000000", "1.0000000000000000000", "1.00000000000000000000",
      "0000000000000000000000000000001", "0.1", "0.2", "0.3", "0.7", "2.675", "1.005", "8.5", "-0.0e5", "0e-30",
      "0e30", "5e-1", "5e+0", "5e-0", "4.35", "1234567890123456789e-19", "123456789012345678e3",
      "3.0000000000000004", "0.30000000000000004", "4503599627370497.5", "2251799813685248.25",
      "1e010000", "1e-010000", "1e0000000000000000000000005", "1.5e-00022", "1.5e+00022",
  };
  // This xorshift generator must not start at zero, since shifts and exclusive ors would then
  // yield zero for ever.
  std::uint64_t state = 0x2545F4914F6CDD1Dull;
  const auto next = [&state] {
    state ^= state >> 12;
    state ^= state << 25;
    state ^= state >> 27;
    return state * 0x2545F4914F6CDD1Dull;
  };
  for (int n = 0; n < 40000; ++n) {
    // One to twenty digits: 19 always fit in 64 unsigned bits, while 20 may not.
    const int digits = 1 + static_cast<int>(next() % 20);
    std::string body;
    for (int d = 0; d < digits; ++d) body.push_back(static_cast<char>('0' + next() % 10));
    // The place runs from 0 to the full length, so texts such as .123 and 123. occur as well.
    const std::size_t point = next() % (body.size() + 1);
    std::string text = (next() % 4 == 0 ? "-" : "") + body.substr(0, point) + "." + body.substr(point);
    // The remainder 0 to 60 is shifted to -30 to 30. It is converted to int before the
    // subtraction, which in unsigned arithmetic would wrap instead of going negative.
    if (next() % 2 == 0) text += "e" + std::to_string(static_cast<int>(next() % 61) - 30);
    texts.push_back(text);
  }
  return texts;
}

}  // namespace

TEST(NumberText, StrictReaderExactCaseMatchesTheGeneralRoutine) {
  for (const std::string& text : ExactCaseTexts()) {
    double fast = -99.0, general = -99.0;
    const bool fastOk = platform::TryParseNumber(text, fast, '.');
    const bool generalOk = platform::detail::TryParseNumberGeneral(text, general, '.');
    EXPECT_EQ(fastOk, generalOk) << '"' << text << '"';
    EXPECT_EQ(Bits(fast), Bits(general)) << '"' << text << "\": " << fast << " vs " << general;
  }
}

TEST(NumberText, StrictReaderReadsTheShortestTextOfEveryDoubleBackExactly) {
  // An independent check of both routines: the shortest text that names a double reads back as it.
  std::uint64_t state = 0x9E3779B97F4A7C15ull;
  for (int n = 0; n < 20000; ++n) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    const double v = std::bit_cast<double>(state);
    // Arbitrary bits can form an infinity or a NaN, and the reader refuses the texts of both.
    if (!std::isfinite(v)) continue;
    char buf[64];
    // Without a precision argument to_chars writes the shortest digits that identify the double.
    // It adds no terminator, so the string is cut at the pointer it returns.
    const auto res = std::to_chars(buf, buf + sizeof buf, v);
    const std::string text(buf, res.ptr);
    double back = 0.0;
    ASSERT_TRUE(platform::TryParseNumber(text, back, '.')) << text;
    EXPECT_EQ(Bits(back), Bits(v)) << text;
  }
}

TEST(NumberText, WriterFastPathMatchesTheGeneralRoutine) {
  // Whole numbers, halves and the ends of the range are mixed with infinities and a NaN, whose
  // texts must agree too. 1e15 - 0.5 is exactly 999999999999999.5 and carries into a sixteenth
  // digit when rounded to fifteen.
  std::vector<double> values = {
      0.0, -0.0, 1.0, -1.0, 7.0, 10.0, 100.0, 123456789012345.0, -123456789012345.0, 999999999999999.0,
      -999999999999999.0, 1e15, -1e15, 1e15 - 0.5, 1e15 + 2, 999999999999999.5, 9007199254740992.0, 1e14 + 0.5,
      0.5, -0.5, 0.1, 2.5, 1e-5, 4.9e-324, -4.9e-324, 1.7976931348623157e308, -1.7976931348623157e308,
      9.2233720368547758e18, -9.2233720368547758e18, 1e19, -1e19, 1e300, std::numeric_limits<double>::infinity(),
      -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN(), 4503599627370495.5,
      4503599627370496.0, 2147483648.0, -2147483649.0,
  };
  for (int n = -60; n <= 60; ++n) {
    values.push_back(std::ldexp(1.0, n));
    values.push_back(-std::ldexp(3.0, n) + 1.0);
    // The gap between doubles halves just below a power of two, so this neighbour lies closer than
    // the one above.
    values.push_back(std::nextafter(std::ldexp(1.0, n), 0.0));
    values.push_back(std::round(std::ldexp(1.0, n) / 3.0));
  }
  // Decimals of 15, 16 and 17 digits whose 16th digit is a 5 or whose rounding carries (a tie in the
  // shortest digits, 9s that round up to the next power of ten), at the fixed/exponent form borders.
  for (const char* text :
       {"1.234567890123455", "1.2345678901234550001", "1.234567890123445", "9.999999999999995", "9.9999999999999949",
        "9.99999999999999951", "99999999999999.95", "999999999999999.5", "999999999999999.4", "9999999999999999",
        "0.00009999999999999995", "0.0001", "0.00010000000000000005", "1.0000000000000005e-5", "0.1234567890123455",
        "5.000000000000005e300", "2.225073858507202e-308", "1.797693134862315e308", "123.4567890123455",
        "1e22", "1e23", "8.5e15", "0.3", "1.1", "123.456"})
    values.push_back(std::strtod(text, nullptr));
  std::uint64_t state = 0x2545F4914F6CDD1Dull;
  for (int n = 0; n < 20000; ++n) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    values.push_back(std::bit_cast<double>(state));                     // any bits
    values.push_back(static_cast<double>(state % 100000000) / 1000.0);  // data file figures
    // The top 53 bits scaled by 2^-52 give a value from 0 to just under 2, and so a result between
    // 0 and about 2E-4, on both sides of the border at 1E-4.
    values.push_back(std::ldexp(static_cast<double>(state >> 11), -52) * 1e-4);
  }
  for (const char sep : {'.', ','}) {
    DecimalSeparatorScope scope(sep);
    for (const double v : values) {
      std::string fast = "[F]\t", general = "[F]\t";
      platform::AppendNumberText(fast, v);
      platform::detail::AppendNumberTextGeneral(general, v);
      EXPECT_EQ(fast, general) << v << " sep " << sep;
    }
  }
}

// Decimals of 1 to 17 significant digits at every decimal exponent from -7 to 16, both signs, and the
// doubles either side of each: the figures a data file holds, across both borders of the plain form
// (1E-4 and 1E+15), with the 9s that round up to the next power of ten at 15 digits, written with each
// separator at `out` and appended, against the general routine.
TEST(NumberText, WriterShortDecimalsMatchTheGeneralRoutine) {
  std::vector<std::string> mantissas = {"1",  "5",      "25",        "125",        "3",         "7",
                                        "99", "999999", "123456789", "1000000001", "999999999999999",
                                        "100000000000001", "123456789012345", "1234567890123456", "99999999999999999",
                                        "9999999999999995", "4503599627370497"};
  std::uint64_t state = 0x9E3779B97F4A7C15ull;
  for (int n = 0; n < 300; ++n) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    const int digits = 1 + static_cast<int>(state % 15);
    // to_string writes no leading zeros, so a shortened mantissa still starts with a significant
    // digit.
    mantissas.push_back(std::to_string(state >> 4).substr(0, static_cast<std::size_t>(digits)));
  }
  std::vector<double> values;
  for (const std::string& m : mantissas) {
    for (int exponent = -7; exponent <= 16; ++exponent) {
      for (const char* sign : {"", "-"}) {
        // The mantissa with its point after the first digit, at the exponent.
        const std::string text = sign + m.substr(0, 1) + "." + m.substr(1) + "e" + std::to_string(exponent);
        // A one-digit mantissa gives texts such as 5.e-3, with nothing after the point, which
        // strtod accepts.
        const double v = std::strtod(text.c_str(), nullptr);
        values.push_back(v);
        values.push_back(std::nextafter(v, 0.0));
        // 2 * v has the sign of v and a larger magnitude, so this steps away from zero for
        // negative values as well.
        values.push_back(std::nextafter(v, 2 * v));
      }
    }
  }
  // The double just under 1e-4 lies below the plain form's border, but its fifteen rounded digits
  // lie on it.
  for (const double v : {1e-4, std::nextafter(1e-4, 0.0), 0.00009999999999999995, 1e15 - 0.5, 999999999999999.4,
                         99999999999999.99, 0.1 + 0.2, 1.0 / 3.0, 2.0 / 3.0e-4, 1.15, 1.005, 8.675, 0.07})
    values.push_back(v);
  for (const char sep : {'.', ','}) {
    DecimalSeparatorScope scope(sep);
    for (const double v : values) {
      std::string general = "[F]\t";
      platform::detail::AppendNumberTextGeneral(general, v);
      std::string appended = "[F]\t";
      platform::AppendNumberText(appended, v);
      EXPECT_EQ(appended, general) << v << " sep " << sep;
      char text[platform::kNumberTextRoom];
      const char* end = platform::WriteNumberText(text, v);
      // The writer's end pointer gives the length of the text. The cast makes both arguments const
      // char*, since the string's range constructor needs two iterators of one type.
      EXPECT_EQ("[F]\t" + std::string(static_cast<const char*>(text), end), general) << v << " sep " << sep;
    }
  }
}
