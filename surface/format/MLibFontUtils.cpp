// Font persistence, copy and comparison.
#include "format/MLibFontUtils.h"

#include "format/Font.h"
#include "format/FormatTypes.h"
#include "format/PropertyBag.h"

namespace bksurface {

namespace MLibFontUtils {

void WriteFont(const Font& font, std::string_view prefix, PropertyBag& bag) {
  bag.WriteString(Key(prefix, "Name"), font.Name());
  bag.WriteBoolean(Key(prefix, "Bold"), font.Bold());
  bag.WriteBoolean(Key(prefix, "Italic"), font.Italic());
  bag.WriteCurrency(Key(prefix, "Size"), font.SizeTenThousandths());
  bag.WriteBoolean(Key(prefix, "Strikethrough"), font.Strikethrough());
  bag.WriteBoolean(Key(prefix, "Underline"), font.Underline());
  bag.WriteInteger(Key(prefix, "Weight"), font.Weight());
}

void ReadFont(Font& font, std::string_view prefix, const PropertyBag& bag) {
  // Read everything first, each default being the value the font would have at that point of the
  // sequence (Bold moves the weight), then set; so a conversion error leaves the font untouched.
  const std::string name = bag.ReadString(Key(prefix, "Name"), font.Name());
  const bool boldGiven = bag.Contains(Key(prefix, "Bold"));
  const bool bold = bag.ReadBoolean(Key(prefix, "Bold"), font.Bold());
  const bool italic = bag.ReadBoolean(Key(prefix, "Italic"), font.Italic());
  const int64_t size = bag.ReadCurrency(Key(prefix, "Size"), font.SizeTenThousandths());
  const bool strikethrough = bag.ReadBoolean(Key(prefix, "Strikethrough"), font.Strikethrough());
  const bool underline = bag.ReadBoolean(Key(prefix, "Underline"), font.Underline());
  const int16_t weightBefore = boldGiven ? (bold ? Font::kWeightBold : Font::kWeightNormal) : font.Weight();
  const int16_t weight = bag.ReadInteger(Key(prefix, "Weight"), weightBefore);

  font.SetName(name);
  if (boldGiven) font.SetBold(bold);
  font.SetItalic(italic);
  font.SetSizeTenThousandths(size);
  font.SetStrikethrough(strikethrough);
  font.SetUnderline(underline);
  font.SetWeight(weight);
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
  return a.Bold() != b.Bold() || a.Italic() != b.Italic() || a.Name() != b.Name() ||
         a.SizeTenThousandths() != b.SizeTenThousandths();
}

}  // namespace MPropertyPageUtils

}  // namespace bksurface
