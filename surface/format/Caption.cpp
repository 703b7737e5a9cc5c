// Header caption and legend switch.
#include "format/Caption.h"

#include "format/FormatTypes.h"
#include "format/MLibFontUtils.h"
#include "format/PropertyBag.h"

namespace bksurface {

// Holds the caption's text, visibility and font, and the legend's visibility, and moves them to
// and from a property bag. Each class has one static table, built on the first call, that pairs
// keys with members and defaults; setters, reads and writes all go through it, so a key and its
// default are set in one place. The caption's font is a separate object whose changes are passed
// on as the caption's own "Font" event, except while loading_ is set.
const FormatProperties<CaptionFormat>& Caption::Properties() {
  static const FormatProperties<CaptionFormat> properties = [] {
    FormatProperties<CaptionFormat> p("Caption");
    p.Add("Visible", &CaptionFormat::visible, true);
    p.Add("Caption", &CaptionFormat::text, "");
    return p;
  }();
  return properties;
}

const FormatProperties<LegendFormat>& Legend::Properties() {
  static const FormatProperties<LegendFormat> properties = [] {
    FormatProperties<LegendFormat> p("Legend");
    p.Add("Visible", &LegendFormat::visible, true);
    return p;
  }();
  return properties;
}

Caption::Caption() {
  font_.PropertyChanged.Subscribe([this](const std::string&) {
    // ApplyDefaults and ReadProperties set loading_ around their font changes, so those raise no
    // "Font" event here.
    if (!loading_) PropertyChanged.Raise("Font");
  });
}

void Caption::SetText(std::string text) { PropertyChanged.Raise(Properties().Store(s_, &CaptionFormat::text, std::move(text))); }

void Caption::SetVisible(bool visible) { PropertyChanged.Raise(Properties().Store(s_, &CaptionFormat::visible, visible)); }

void Caption::Let(bool CaptionFormat::*member, bool value) {
  // Going through the setter gives a let the same checks and event as a direct call.
  if (member == &CaptionFormat::visible) return SetVisible(value);
  RaiseInvalidValue(Properties().ClassName());
}

void Caption::Let(std::string CaptionFormat::*member, std::string value) {
  if (member == &CaptionFormat::text) return SetText(std::move(value));
  RaiseInvalidValue(Properties().ClassName());
}

void Caption::SetDefaultFont() {
  font_.SetBold(true);
  font_.SetName("Arial");
  font_.SetSize(10.0);
}

void Caption::ApplyDefaults() {
  const FlagScope loading(loading_);
  s_ = Properties().Initial();
  SetDefaultFont();
}

void Caption::WriteProperties(std::string_view prefix, PropertyBag& bag) const {
  Properties().Write(prefix, bag, s_);
  // The font ignores the prefix, so ReadProperties must use the same bare "Font" to find it again.
  MLibFontUtils::WriteFont(font_, "Font", bag);
}

void Caption::ReadProperties(std::string_view prefix, const PropertyBag& bag) {
  CaptionFormat f = Properties().Read(prefix, bag);
  // The font is read over its default first, so that a value that cannot be converted leaves the
  // caption and its font as they were.
  bksurface::Font preset;
  // These repeat the values of SetDefaultFont and must change together with them.
  preset.SetBold(true);
  preset.SetName("Arial");
  preset.SetSize(10.0);
  const FontFormat font = MLibFontUtils::ReadFontFormat(preset.Format(), "Font", bag);

  const FlagScope loading(loading_);
  // Both reads are complete by now, so a failed read cannot leave new text beside the old font.
  s_ = std::move(f);
  MLibFontUtils::AssignFontFormat(font, font_);
}

void Legend::SetVisible(bool visible) { PropertyChanged.Raise(Properties().Store(s_, &LegendFormat::visible, visible)); }

void Legend::Let(bool LegendFormat::*member, bool value) {
  if (member == &LegendFormat::visible) return SetVisible(value);
  RaiseInvalidValue(Properties().ClassName());
}

void Legend::WriteProperties(std::string_view prefix, PropertyBag& bag) const { Properties().Write(prefix, bag, s_); }

// The assignment happens only after Read returns, so a read that throws keeps the old value.
void Legend::ReadProperties(std::string_view prefix, const PropertyBag& bag) { s_ = Properties().Read(prefix, bag); }

}  // namespace bksurface
