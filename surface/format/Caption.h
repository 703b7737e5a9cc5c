// Caption: the header text at the top of the control, whether it shows, and its font.
// Legend: whether the colour bar of the contour levels is drawn.
#pragma once

#include <string>
#include <string_view>

#include "format/Font.h"
#include "format/FormatObject.h"
#include "format/FormatProperties.h"

namespace bksurface {

class PropertyBag;

/// The caption's values besides its font.
struct CaptionFormat {
  bool visible = false;
  std::string text;
  bool operator==(const CaptionFormat&) const = default;
};

/// The legend's one value.
struct LegendFormat {
  bool visible = false;
  bool operator==(const LegendFormat&) const = default;
};

class Caption : public FormatObject {
public:
  /// Empty text, shown, and a font of its own that lives as long as the caption. A caption made
  /// here has the font's own defaults until ApplyDefaults or ReadProperties runs.
  Caption();

  /// "Visible" (true), "Caption" (empty); the font follows under the bare prefix "Font".
  static const FormatProperties<CaptionFormat>& Properties();

  /// The font; changing it raises the caption's PropertyChanged with "Font".
  bksurface::Font& Font() noexcept { return font_; }
  const bksurface::Font& Font() const noexcept { return font_; }
  const std::string& Text() const noexcept { return s_.text; }
  /// Raises "Caption".
  void SetText(std::string text);
  bool Visible() const noexcept { return s_.visible; }
  /// Raises "Visible".
  void SetVisible(bool visible);
  /// Lets by the declared property: each value goes to that property's setter above (error 5 from
  /// "bkSurface.Caption" for a member the declaration does not hold).
  void Let(bool CaptionFormat::*member, bool value);
  void Let(std::string CaptionFormat::*member, std::string value);
  template <class T>
  void Let(T CaptionFormat::*, const T&) {
    RaiseInvalidValue("Caption");
  }
  /// The declared values (the font is the font object's).
  const CaptionFormat& Format() const noexcept { return s_; }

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

  CaptionFormat s_ = Properties().Initial();
  bool loading_ = false;
  bksurface::Font font_;
};

class Legend : public FormatObject {
public:
  /// "Visible" (true).
  static const FormatProperties<LegendFormat>& Properties();

  bool Visible() const noexcept { return s_.visible; }
  /// Raises "Visible".
  void SetVisible(bool visible);
  /// A let by the declared property: the value goes to SetVisible (error 5 from "bkSurface.Legend"
  /// for a member the declaration does not hold).
  void Let(bool LegendFormat::*member, bool value);
  template <class T>
  void Let(T LegendFormat::*, const T&) {
    RaiseInvalidValue("Legend");
  }
  const LegendFormat& Format() const noexcept { return s_; }

  // Internal operations.
  void ApplyDefaults() { s_ = Properties().Initial(); }
  /// prefix + "Visible" (default true).
  void WriteProperties(std::string_view prefix, PropertyBag& bag) const;
  void ReadProperties(std::string_view prefix, const PropertyBag& bag);

private:
  LegendFormat s_ = Properties().Initial();
};

}  // namespace bksurface
