// Energy-function codes of track elements without windows: a code is start + 1000 x cancel, each a set of
// the function bits Boost 1, Lift 2, Regen 4, Motor 8 and Priority 16. Their text ("+Boost+Lift/-Regen"),
// the parser of what the user types (signed, abbreviated keywords in any case, or the code as a number),
// and the message about words it did not know.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace velmoraui::editors::energyfunction {

/// The function bits.
enum EFunctionBit : int32_t { eBoost = 1, eLift = 2, eRegen = 4, eMotor = 8, ePriority = 16 };
/// The bits a set may hold.
inline constexpr int32_t kAllBits = 31;

/// The started set of a code (its remainder by 1000, with the code's sign).
constexpr int32_t StartOf(int32_t code) noexcept { return code % 1000; }
/// The cancelled set of a code (its thousands; the started set never carries into it).
constexpr int32_t CancelOf(int32_t code) noexcept { return code / 1000; }

/// The text of a code: the started functions, then "/" and the cancelled ones, in bit order; "" for 0.
/// Bits above 16 are not shown.
std::string Text(int32_t code);

/// What a parse found.
struct Parsed {
  int32_t code = 0;
  std::string unknown;          ///< the words not understood, separated by two spaces
  bool nothingRecognised = false;  ///< no function at all (an empty text is not this)
};
/// Parses a text: a number is the code itself (rounded, halves to even; a negative one, one beyond the
/// 32-bit range or one whose sets hold bits above 16 is refused as unknown and gives 0); otherwise words
/// with a "+" (start) or "-" (cancel) in front of a keyword or its abbreviation, separated by blanks, ","
/// or "/". The parse is linear in the text's length.
Parsed Parse(std::string_view text);

/// The message about unknown words or an entry that named no function (lines separated by CR LF); empty
/// when the parse needs none.
std::string UnknownMessage(const Parsed& parsed);

}  // namespace velmoraui::editors::energyfunction
