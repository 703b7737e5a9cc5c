// Contour: one contour level with its colours and the format of its line. ColorLevel: one entry of
// a colour map, a normalised position with a colour.
#pragma once

#include <cstdint>
#include <string_view>

#include "format/FormatObject.h"
#include "format/FormatProperties.h"
#include "format/FormatTypes.h"

namespace bksurface {

class PropertyBag;

/// The values of a contour level (declared in Contour::Properties).
struct ContourLevel {
  double value = 0.0;
  OleColor color = 0;
  OleColor colorBelow = 0;
  int32_t lineDrawStyle = 0;
  int32_t lineWidth = 0;
  bool operator==(const ContourLevel&) const = default;
};

/// The values of a colour-map entry (declared in ColorLevel::Properties).
struct ColorLevelFormat {
  OleColor colorBelow = 0;
  OleColor color = 0;
  double value = 0.0;
  bool operator==(const ColorLevelFormat&) const = default;
};

class Contour : public FormatObject {
public:
  /// "LineDrawStyle" (solid, an EDrawStyle), "LineWidth" (0; absent 1), "Value" (0.0),
  /// "ColorBelow" (0), "Color" (0), in this order.
  static const FormatProperties<ContourLevel>& Properties();

  /// Every value 0: value 0, black, solid, width 0.
  Contour() : level_(Properties().Initial()) {}

  /// The Z value of the level.
  double Value() const noexcept { return level_.value; }
  /// Colour from this level up to the next one.
  OleColor Color() const noexcept { return level_.color; }
  /// Raises "Color".
  void SetColor(OleColor color);
  /// Colour just below this level (below the lowest level, and the end colour of a blended band).
  OleColor ColorBelow() const noexcept { return level_.colorBelow; }
  /// Raises "ColorBelow".
  void SetColorBelow(OleColor color);
  /// Dash pattern of the level's line (EDrawStyle).
  int32_t LineDrawStyle() const noexcept { return level_.lineDrawStyle; }
  /// 0 to 4, else error 5 from "bkSurface.Contour"; raises "LineDrawStyle".
  void SetLineDrawStyle(int32_t drawStyle);
  /// Width of the level's line [px].
  int32_t LineWidth() const noexcept { return level_.lineWidth; }
  /// Raises "LineWidth".
  void SetLineWidth(int32_t width);

  // Internal operations.
  /// Stores the value, and each colour only when it is not negative (a negative colour keeps the
  /// current one); no event. The lists call it; a level inside a list keeps its place by value.
  void SetLevel(double value, OleColor color, OleColor colorBelow) noexcept;
  /// prefix + "LineDrawStyle" (default 0), "LineWidth" (1), "Value" (0.0), "ColorBelow" (0), "Color" (0).
  void WriteProperties(std::string_view prefix, PropertyBag& bag) const { Properties().Write(prefix, bag, level_); }
  /// The same keys, stored unchecked, no event.
  void ReadProperties(std::string_view prefix, const PropertyBag& bag) { level_ = ReadLevel(prefix, bag); }
  static ContourLevel ReadLevel(std::string_view prefix, const PropertyBag& bag) { return Properties().Read(prefix, bag); }
  const ContourLevel& Level() const noexcept { return level_; }

private:
  template <class T, class V>
  void Set(T ContourLevel::*member, V value) {
    PropertyChanged.Raise(Properties().Store(level_, member, value));
  }

  ContourLevel level_;
};

class ColorLevel {
public:
  /// "ColorBelow" (0), "Color" (0), "Value" (0.0), in this order.
  static const FormatProperties<ColorLevelFormat>& Properties();

  ColorLevel() = default;
  ColorLevel(const ColorLevel&) = delete;
  ColorLevel& operator=(const ColorLevel&) = delete;

  /// Normalised position in the map (0 the lowest contour, 1 the highest).
  double Value() const noexcept { return s_.value; }
  OleColor Color() const noexcept { return s_.color; }

  // Internal operations.
  OleColor ColorBelow() const noexcept { return s_.colorBelow; }
  /// Stores both.
  void SetLevel(OleColor color, double value) noexcept {
    s_.color = color;
    s_.value = value;
  }
  void WriteProperties(std::string_view prefix, PropertyBag& bag) const { Properties().Write(prefix, bag, s_); }
  /// The same keys; a read that fails changes nothing.
  void ReadProperties(std::string_view prefix, const PropertyBag& bag) { s_ = Properties().Read(prefix, bag); }

private:
  ColorLevelFormat s_ = Properties().Initial();
};

}  // namespace bksurface
