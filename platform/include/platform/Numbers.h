// Rounding, truncation and checked arithmetic. Where C++ would quietly give inf or NaN, the
// checked forms raise the standard errors the data checks expect (6 overflow, 11 division by
// zero, 5 invalid argument).
#pragma once

#include <cmath>
#include <cstdint>

namespace platform {

/// Rounds to the nearest whole number, halves to even (2.5 -> 2, 3.5 -> 4).
double RoundHalfEven(double v) noexcept;
/// Rounds to `decimals` decimal places, halves to even on the scaled value.
double RoundHalfEven(double v, int decimals) noexcept;
/// Rounds half to even into a 32-bit integer; error 6 beyond its range (or for NaN).
int32_t ToLongRounded(double v);
/// Rounds half to even into a 16-bit integer; error 6 beyond its range.
int16_t ToIntegerRounded(double v);
/// The whole part, towards zero (-2.7 -> -2).
inline double TruncateToWhole(double v) noexcept { return std::trunc(v); }
/// The largest whole number not above v (-2.7 -> -3).
inline double FloorToWhole(double v) noexcept { return std::floor(v); }

/// v, or error 6 "Overflow" when v is infinite or NaN.
double CheckedFinite(double v);
/// a / b; error 11 "Division by zero" for b = 0 (error 6 for 0 / 0), error 6 on overflow.
double CheckedDivide(double a, double b);
/// Square root; error 5 for a negative argument.
double CheckedSqrt(double v);
/// Natural logarithm; error 5 for an argument at or below 0.
double CheckedLog(double v);
/// base ^ exponent; error 5 for a negative base with a fractional exponent, 6 on overflow.
double CheckedPower(double base, double exponent);
/// Exponential; error 6 on overflow.
double CheckedExp(double v);

}  // namespace platform
