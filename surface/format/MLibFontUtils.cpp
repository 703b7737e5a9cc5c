// Font persistence, copy and comparison.
#include "format/MLibFontUtils.h"

#include "format/Font.h"
#include "format/FormatTypes.h"
#include "format/PropertyBag.h"

namespace bksurface {

namespace MLibFontUtils {

// Moves fonts between Font objects, plain FontFormat values and the keys of a property bag.
// Reading works out a complete FontFormat first and then applies it through the font's setters.
// Bold and Weight overlap, since boldness is a weight at or above a threshold, so the order in
// which the two are handled decides the result.
void WriteFont(const Font& font, std::string_view prefix, PropertyBag& bag) {
  WriteFontFormat(font.Format(), prefix, bag);
}

void WriteFontFormat(const FontFormat& font, std::string_view prefix, PropertyBag& bag) {
  bag.WriteString(Key(prefix, "Name"), font.name);
  bag.WriteBoolean(Key(prefix, "Bold"), font.weight >= Font::kWeightBoldFrom);
  bag.WriteBoolean(Key(prefix, "Italic"), font.italic);
  bag.WriteCurrency(Key(prefix, "Size"), font.size);
  bag.WriteBoolean(Key(prefix, "Strikethrough"), font.strikethrough);
  bag.WriteBoolean(Key(prefix, "Underline"), font.underline);
  bag.WriteInteger(Key(prefix, "Weight"), font.weight);
}

FontFormat ReadFontFormat(const FontFormat& start, std::string_view prefix, const PropertyBag& bag) {
  // Each default is the value the font would have at that point of the sequence (Bold moves the weight).
  FontFormat f;
  f.name = bag.ReadString(Key(prefix, "Name"), start.name);
  const bool boldGiven = bag.Contains(Key(prefix, "Bold"));
  const bool bold = bag.ReadBoolean(Key(prefix, "Bold"), start.weight >= Font::kWeightBoldFrom);
  f.italic = bag.ReadBoolean(Key(prefix, "Italic"), start.italic);
  f.size = bag.ReadCurrency(Key(prefix, "Size"), start.size);
  f.strikethrough = bag.ReadBoolean(Key(prefix, "Strikethrough"), start.strikethrough);
  f.underline = bag.ReadBoolean(Key(prefix, "Underline"), start.underline);
  // With no Weight key, a given Bold decides the weight. For example, a start weight of 600 stays
  // 600 when both keys are absent, but becomes kWeightBold when only a true Bold is present.
  const int16_t weightBefore = boldGiven ? (bold ? Font::kWeightBold : Font::kWeightNormal) : start.weight;
  f.weight = bag.ReadInteger(Key(prefix, "Weight"), weightBefore);
  return f;
}

void ReadFont(Font& font, std::string_view prefix, const PropertyBag& bag) {
  // Read everything first, then set; so a conversion error leaves the font untouched.
  const FontFormat f = ReadFontFormat(font.Format(), prefix, bag);
  const bool boldGiven = bag.Contains(Key(prefix, "Bold"));
  // The same key was already converted inside ReadFontFormat, so a bad value has raised its error
  // before this point.
  const bool bold = boldGiven && bag.ReadBoolean(Key(prefix, "Bold"), false);
  font.SetName(f.name);
  // SetBold moves the weight, so it has to come before SetWeight, which gives the stored weight
  // the last word.
  if (boldGiven) font.SetBold(bold);
  font.SetItalic(f.italic);
  font.SetSizeTenThousandths(f.size);
  font.SetStrikethrough(f.strikethrough);
  font.SetUnderline(f.underline);
  font.SetWeight(f.weight);
}

void AssignFontFormat(const FontFormat& source, Font& target) {
  target.SetName(source.name);
  target.SetSizeTenThousandths(source.size);
  target.SetItalic(source.italic);
  target.SetUnderline(source.underline);
  target.SetStrikethrough(source.strikethrough);
  // Bold needs no step of its own here, because a FontFormat carries boldness in its weight.
  target.SetWeight(source.weight);
}

}  // namespace MLibFontUtils

namespace MPropertyPageUtils {

void CopyFont(const Font& source, Font& target) {
  target.SetBold(source.Bold());
  target.SetItalic(source.Italic());
  target.SetName(source.Name());
  target.SetSizeTenThousandths(source.SizeTenThousandths());
}

bool FontsDiffer(const Font& a, const Font& b) {
  // Compares just the four properties that CopyFont carries, so fonts that differ only in
  // underline or strikethrough count as equal.
  return a.Bold() != b.Bold() || a.Italic() != b.Italic() || a.Name() != b.Name() ||
         a.SizeTenThousandths() != b.SizeTenThousandths();
}

}  // namespace MPropertyPageUtils

}  // namespace bksurface
