// Header caption and legend switch.
#include "format/Caption.h"

#include "format/FormatTypes.h"
#include "format/MLibFontUtils.h"
#include "format/PropertyBag.h"

namespace bksurface {

Caption::Caption() {
  font_.PropertyChanged.Subscribe([this](const std::string&) {
    if (!loading_) PropertyChanged.Raise("Font");
  });
}

void Caption::SetText(std::string text) {
  text_ = std::move(text);
  PropertyChanged.Raise("Caption");
}

void Caption::SetVisible(bool visible) {
  visible_ = visible;
  PropertyChanged.Raise("Visible");
}

void Caption::SetDefaultFont() {
  font_.SetBold(true);
  font_.SetName("Arial");
  font_.SetSize(10.0);
}

void Caption::ApplyDefaults() {
  const FlagScope loading(loading_);
  visible_ = true;
  text_.clear();
  SetDefaultFont();
}

void Caption::WriteProperties(std::string_view prefix, PropertyBag& bag) const {
  bag.WriteBoolean(Key(prefix, "Visible"), visible_);
  bag.WriteString(Key(prefix, "Caption"), text_);
  MLibFontUtils::WriteFont(font_, "Font", bag);
}

void Caption::ReadProperties(std::string_view prefix, const PropertyBag& bag) {
  const bool visible = bag.ReadBoolean(Key(prefix, "Visible"), true);
  std::string text = bag.ReadString(Key(prefix, "Caption"), "");
  // The font is read on a scratch font first, so that a value that cannot be converted leaves the
  // caption and its font as they were.
  bksurface::Font scratch;
  scratch.SetBold(true);
  scratch.SetName("Arial");
  scratch.SetSize(10.0);
  MLibFontUtils::ReadFont(scratch, "Font", bag);

  const FlagScope loading(loading_);
  visible_ = visible;
  text_ = std::move(text);
  font_.SetName(scratch.Name());
  font_.SetItalic(scratch.Italic());
  font_.SetSizeTenThousandths(scratch.SizeTenThousandths());
  font_.SetStrikethrough(scratch.Strikethrough());
  font_.SetUnderline(scratch.Underline());
  font_.SetWeight(scratch.Weight());
}

void Legend::SetVisible(bool visible) {
  visible_ = visible;
  PropertyChanged.Raise("Visible");
}

void Legend::WriteProperties(std::string_view prefix, PropertyBag& bag) const {
  bag.WriteBoolean(Key(prefix, "Visible"), visible_);
}

void Legend::ReadProperties(std::string_view prefix, const PropertyBag& bag) {
  visible_ = bag.ReadBoolean(Key(prefix, "Visible"), true);
}

}  // namespace bksurface
