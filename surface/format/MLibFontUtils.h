// Font persistence: a font's seven properties under a key prefix of the property bag, and the font
// copy and comparison that the property pages and the font map cache use.
#pragma once

#include <string_view>

namespace bksurface {

class Font;
struct FontFormat;
class PropertyBag;

namespace MLibFontUtils {

/// Writes prefix + "Name", "Bold", "Italic", "Size", "Strikethrough", "Underline", "Weight", in this
/// order, every one of them always.
void WriteFont(const Font& font, std::string_view prefix, PropertyBag& bag);
void WriteFontFormat(const FontFormat& font, std::string_view prefix, PropertyBag& bag);
/// Reads the same seven keys, each with the font's value as it stands as the default, and sets them
/// on the font one after the other in the same order; a key that is absent leaves its property as it
/// was. Values are taken unchecked. A value that cannot be converted raises its error before the
/// font is touched.
void ReadFont(Font& font, std::string_view prefix, const PropertyBag& bag);
/// The values those seven keys give over `start` (the default of each), as ReadFont would leave a font
/// that starts so.
FontFormat ReadFontFormat(const FontFormat& start, std::string_view prefix, const PropertyBag& bag);
/// Gives a font the values through its lets: Name, Size, Italic, Underline, Strikethrough, Weight.
void AssignFontFormat(const FontFormat& source, Font& target);

}  // namespace MLibFontUtils

namespace MPropertyPageUtils {

/// Copies Bold, Italic, Name and Size, in this order; underline, strikethrough and weight stay.
void CopyFont(const Font& source, Font& target);
/// False when Bold, Italic, Name (exact text, letter case counts) and Size (exact) are all equal.
bool FontsDiffer(const Font& a, const Font& b);

}  // namespace MPropertyPageUtils

}  // namespace bksurface
