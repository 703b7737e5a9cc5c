// Numbers as the results show them in grids, tables, axes and labels: in the format of their channel or
// column, and where that format gives every digit a number has ("General Number"), with as many
// significant digits as an engineer reads from a plot or a table. No GUI toolkit.
#pragma once

#include <cstdint>
#include <string>

namespace velmora {
class UnitsConverter;
}

namespace velmoraui {

/// Significant digits of a number whose format gives all of them.
inline constexpr int kShownSignificantDigits = 6;

/// Whether a format pattern gives every digit ("General Number", "General" or none).
bool GivesEveryDigit(const std::string& frmt);
/// A value [display units] in a format pattern; for a format that gives every digit, the value with
/// `kShownSignificantDigits` significant digits and no trailing zeros, in plain digits from 1e-4 up to 1e9
/// and with an exponent beyond ("1.23457E+12"); a value within 1e-12 of a multiple of `step` (a tick's
/// step; 0: none) is that multiple, so that a tick at zero reads 0 and not a rounding remnant.
std::string DisplayNumberText(double value, const std::string& frmt, double step = 0);
/// A value [internal units] of a units class in display units as DisplayNumberText writes it.
std::string DisplayValueText(const velmora::UnitsConverter& units, double value, int32_t unitsClass);

}  // namespace velmoraui
