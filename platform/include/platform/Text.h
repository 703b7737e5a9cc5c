// Text helpers for UTF-8 texts that come from Windows-1252 files: comparisons that ignore letter
// case, and character lengths.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

/// Lower-cases ASCII letters and the letters of Windows-1252 (Latin-1 range, Š, Œ, Ž, Ÿ) in a UTF-8
/// text; every character keeps its byte length, so positions found in the folded text hold in the original.
std::string FoldCase(std::string_view text);
/// Whether two texts are equal ignoring letter case as FoldCase folds it.
bool EqualsIgnoreCase(std::string_view a, std::string_view b);
/// Byte length of the UTF-8 character that starts at `pos` (1 for a stray continuation byte).
std::size_t Utf8CharLength(std::string_view text, std::size_t pos) noexcept;

}  // namespace platform
