// Caption: the header text at the top of the control, whether it shows, and its font.
// Legend: whether the colour bar of the contour levels is drawn.
#pragma once

#include <string>
#include <string_view>

#include "format/Font.h"
#include "format/FormatObject.h"

namespace bksurface {

class PropertyBag;

class Caption : public FormatObject {
public:
  /// Empty text, shown, and a font of its own that lives as long as the caption. A caption made
  /// here has the font's own defaults until ApplyDefaults or ReadProperties runs.
  Caption();

  /// The font; changing it raises the caption's PropertyChanged with "Font".
  bksurface::Font& Font() noexcept { return font_; }
  const bksurface::Font& Font() const noexcept { return font_; }
  const std::string& Text() const noexcept { return text_; }
  /// Raises "Caption".
  void SetText(std::string text);
  bool Visible() const noexcept { return visible_; }
  /// Raises "Visible".
  void SetVisible(bool visible);

  // Internal operations.
  /// Shown, empty text, font "Arial" 10 points bold; no event.
  void ApplyDefaults();
  /// prefix + "Visible" (default true), prefix + "Caption" (default empty), then the font under the
  /// bare prefix "Font" ("FontName", "FontBold", ...), whatever the prefix.
  void WriteProperties(std::string_view prefix, PropertyBag& bag) const;
  /// The same two keys; the font set to "Arial" 10 points bold and then read under "Font", the
  /// values it holds being the defaults. No event.
  void ReadProperties(std::string_view prefix, const PropertyBag& bag);

private:
  void SetDefaultFont();

  std::string text_;
  bool visible_ = true;
  bool loading_ = false;
  bksurface::Font font_;
};

class Legend : public FormatObject {
public:
  bool Visible() const noexcept { return visible_; }
  /// Raises "Visible".
  void SetVisible(bool visible);

  // Internal operations.
  void ApplyDefaults() noexcept { visible_ = true; }
  /// prefix + "Visible" (default true).
  void WriteProperties(std::string_view prefix, PropertyBag& bag) const;
  void ReadProperties(std::string_view prefix, const PropertyBag& bag);

private:
  bool visible_ = true;
};

}  // namespace bksurface
