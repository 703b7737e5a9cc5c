// Numbers to text and back, as the data files and messages write and read them.
//
//   NumberText        the plain text of a number in the user's format: up to 15 significant digits,
//                     no trailing zeros, exponent form ("1E+15", "1E-05") where plain digits don't serve.
//   SignedNumberText  the locale-independent text with a leading blank for non-negative numbers and
//                     no zero before the point (" 10", "-10", " .1"): why messages read "than  0".
//   FormatNumber      a format pattern ("0.00", "0.0%", "##", "General Number", "+0.00;-0.00", ...),
//                     rounding half away from zero on the 15-digit decimal value.
//   TryParseNumber    strict reading in the user's format (blank-padded sign, digits, one separator, exponent).
//   LeadingNumber     tolerant reading of the leading number, "." always the point, stops at the first
//                     character that cannot continue the number; 0 when none.
#pragma once

#include <string>
#include <string_view>

namespace platform {

/// The decimal separator of the user's number format (LC_NUMERIC of the environment), or the override.
char UserDecimalSeparator() noexcept;
/// Overrides the user's decimal separator for this process ('\0' returns to the environment's).
void SetUserDecimalSeparator(char separator) noexcept;

/// Number text in the user's format, 15 significant digits.
std::string NumberText(double v);
/// NumberText appended to `out`, without a text of its own (the data files' writers).
void AppendNumberText(std::string& out, double v);
/// Number text in the user's format of a single-precision value, 7 significant digits.
std::string SingleText(float v);
/// Number text with "." whatever the user's format, 15 significant digits.
std::string NumberTextInvariant(double v);
/// Locale-independent text with a leading blank for zero and positive numbers (" 10", "-2.5", " .1").
std::string SignedNumberText(double v);
/// The number formatted by a pattern, in the user's format.
std::string FormatNumber(double v, std::string_view pattern);

/// Reads a whole text as a number with the user's decimal separator; false when it is none.
bool TryParseNumber(std::string_view text, double& out);
/// Reads a whole text as a number with the given decimal separator; false when it is none.
bool TryParseNumber(std::string_view text, double& out, char decimalSeparator);
/// The leading number of a text, "." as decimal point; blanks, TABs and LFs are skipped; 0 when none.
/// Error 6 when the number is too large for a double.
double LeadingNumber(std::string_view text);

}  // namespace platform
