// Rounding and checked arithmetic.
#include "platform/Numbers.h"

#include <limits>

#include "platform/Error.h"

namespace platform {

// Rounds doubles half to even and guards arithmetic whose result must be a finite number. The
// integer conversions round first and test the range afterwards. The checked functions test their
// own domain, if they have one, before the math library is called, and then pass the result
// through CheckedFinite, which raises overflow for infinity and NaN.
double RoundHalfEven(double v) noexcept {
  if (!std::isfinite(v)) return v;
  return std::nearbyint(v);  // the default rounding mode rounds halves to even
}

double RoundHalfEven(double v, int decimals) noexcept {
  if (!std::isfinite(v) || decimals <= 0) return RoundHalfEven(v);
  const double scale = std::pow(10.0, decimals);
  // With 2 decimals 0.125 becomes 12.5, rounds to 12 and gives 0.12.
  const double scaled = v * scale;
  if (!std::isfinite(scaled)) return v;
  return std::nearbyint(scaled) / scale;
}

int32_t ToLongRounded(double v) {
  const double r = RoundHalfEven(v);
  // The negated range also catches NaN, which fails both comparisons. Rounding comes first, so
  // 2147483647.5 becomes 2147483648 and raises.
  if (!(r >= -2147483648.0 && r <= 2147483647.0)) Raise(err::kOverflow, "");
  return static_cast<int32_t>(r);
}

int16_t ToIntegerRounded(double v) {
  const double r = RoundHalfEven(v);
  if (!(r >= -32768.0 && r <= 32767.0)) Raise(err::kOverflow, "");
  return static_cast<int16_t>(r);
}

double CheckedFinite(double v) {
  if (!std::isfinite(v)) Raise(err::kOverflow, "");
  return v;
}

double CheckedDivide(double a, double b) {
  // 1 / 0 raises division by zero, while 0 / 0 and NaN / 0 raise overflow.
  if (b == 0.0) Raise(a == 0.0 || std::isnan(a) ? err::kOverflow : err::kDivisionByZero, "");
  return CheckedFinite(a / b);
}

double CheckedSqrt(double v) {
  if (!(v >= 0.0)) Raise(err::kInvalidProcedureCall, "");
  return CheckedFinite(std::sqrt(v));
}

double CheckedLog(double v) {
  if (!(v > 0.0)) Raise(err::kInvalidProcedureCall, "");
  return CheckedFinite(std::log(v));
}

double CheckedPower(double base, double exponent) {
  if (base < 0.0 && exponent != std::trunc(exponent)) Raise(err::kInvalidProcedureCall, "");
  if (base == 0.0 && exponent < 0.0) Raise(err::kDivisionByZero, "");
  return CheckedFinite(std::pow(base, exponent));
}

double CheckedExp(double v) { return CheckedFinite(std::exp(v)); }

}  // namespace platform
