/*
 * Turns numbers into display text by one of two routes, chosen by the format pattern. A pattern
 * with a definite layout goes to the platform formatter or the units converter; one that gives
 * every digit is written here with a limited number of significant digits. Values in internal
 * units are converted first and then take the same path. A pattern the formatter refuses also
 * falls back to the digits written here.
 */
#include "results/NumberDisplay.h"

#include <cmath>
#include <cstdio>

#include "foundation/UnitsConverter.h"
#include "platform/Error.h"
#include "platform/NumberText.h"

namespace velmoraui {

// The match is exact and case-sensitive; any other pattern is handed to the formatter.
bool GivesEveryDigit(const std::string& frmt) {
  return frmt.empty() || frmt == "General Number" || frmt == "General" || frmt == "general number";
}

std::string DisplayNumberText(double value, const std::string& frmt, double step) {
  if (step > 0 && std::isfinite(step) && std::isfinite(value)) {
    const double k = std::round(value / step);
    // Snaps a tick to its multiple: with step 0.1, a value of 1e-17 gives k = 0 and becomes 0.
    if (std::fabs(value - k * step) <= 1e-9 * step) value = k * step;
    // Also turns a negative zero into a plain one: -1e-17 with step 0.1 rounds to k = -0.
    if (std::fabs(value) < 1e-12 * step) value = 0;
  }
  if (!GivesEveryDigit(frmt)) {
    try {
      return platform::FormatNumber(value, frmt);
    } catch (const platform::Error&) {
      // a pattern the formatter does not take: the number as below
    }
  }
  // Infinity, NaN and zero must leave before the logarithm below, which has no usable magnitude
  // for them.
  if (!std::isfinite(value)) return platform::NumberText(value);
  if (value == 0) return "0";
  const double a = std::fabs(value);
  char text[64];
  if (a >= 1e-4 && a < 1e9) {
    // Plain digits: the decimals that give the significant digits, trailing zeros dropped.
    const int magnitude = static_cast<int>(std::floor(std::log10(a)));
    // 123.456789 has magnitude 2, so 3 decimals give "123.457". For 12345678 the count would be
    // -2; it is held at 0 and all digits before the point stay.
    const int decimals = std::max(0, kShownSignificantDigits - 1 - magnitude);
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    std::string s = text;
    // Zeros are dropped only behind a point, so "1200000" keeps its own.
    if (s.find('.') != std::string::npos) {
      while (!s.empty() && s.back() == '0') s.pop_back();
      if (!s.empty() && s.back() == '.') s.pop_back();
    }
    if (s == "-0") s = "0";
    // The user's decimal separator, as the formatter writes it.
    const std::string point = platform::FormatNumber(0.5, "0.0").substr(1, 1);
    if (point != "." )
      if (const std::size_t at = s.find('.'); at != std::string::npos) s.replace(at, 1, point);
    return s;
  }
  std::snprintf(text, sizeof text, "%.*E", kShownSignificantDigits - 1, value);
  std::string s = text;
  // "1.23450E+12": the mantissa's trailing zeros dropped, the exponent as written.
  const std::size_t e = s.find('E');
  std::string mantissa = s.substr(0, e), exponent = s.substr(e);
  // The loop needs no empty check because the point stops it: "5.00000" becomes "5." and then "5",
  // giving "5E-05" for 0.00005.
  if (mantissa.find('.') != std::string::npos) {
    while (mantissa.back() == '0') mantissa.pop_back();
    if (mantissa.back() == '.') mantissa.pop_back();
  }
  const std::string point = platform::FormatNumber(0.5, "0.0").substr(1, 1);
  if (point != ".")
    if (const std::size_t at = mantissa.find('.'); at != std::string::npos) mantissa.replace(at, 1, point);
  return mantissa + exponent;
}

std::string DisplayValueText(const velmora::UnitsConverter& units, double value, int32_t unitsClass) {
  const std::string frmt = units.Frmt(unitsClass);
  // Here the converter both converts and formats; the line below converts alone and passes no
  // step, so no snapping takes place.
  if (!GivesEveryDigit(frmt)) return units.CExtStr(platform::Variant(value), unitsClass);
  return DisplayNumberText(units.CExtVal(value, unitsClass), frmt);
}

}  // namespace velmoraui
