// Shared types of the plot control's formatting objects: colours, the public enumerations, the
// plot positions, and the small helpers every formatting class uses (refused values, flag scopes).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace bksurface {

/// A colour: red in bits 0 to 7, green in 8 to 15, blue in 16 to 23 (0x00BBGGRR), used as it is.
using OleColor = int32_t;

/// Red byte of a colour.
constexpr int32_t RedOf(OleColor c) noexcept { return c & 0xFF; }
/// Green byte of a colour.
constexpr int32_t GreenOf(OleColor c) noexcept { return (c >> 8) & 0xFF; }
/// Blue byte of a colour.
constexpr int32_t BlueOf(OleColor c) noexcept { return (c >> 16) & 0xFF; }
/// The colour of three bytes (each 0 to 255).
constexpr OleColor Rgb(int32_t red, int32_t green, int32_t blue) noexcept { return red + 256 * green + 65536 * blue; }

/// Dash pattern of a line.
enum EDrawStyle : int32_t {
  bkcDrawStyleSolid = 0,
  bkcDrawStyleDash = 1,
  bkcDrawStyleDot = 2,
  bkcDrawStyleDashDot = 3,
  bkcDrawStyleDashDotDot = 4,
};

/// How the contour levels follow the Z range.
enum EAutoSetContoursType : int32_t {
  bkcAutoSetOff = 0,
  bkcAutoSetByInterval = 1,
  bkcAutoSetByIntervalCount = 2,
};

/// The colour map that colours the contour levels.
enum EColorMap : int32_t {
  bkcColorMapNone = 0,
  bkcColorMapUser = 1,
  bkcColorMapBlueRed = 2,
  bkcColorMapRedBlue = 3,
  bkcColorMapRainbow = 4,
  bkcColorMapRainbowReverse = 5,
  bkcColorMapRainbowStriped = 6,
  bkcColorMapZebraStriped = 7,
  bkcColorMapLandSeaDark = 8,
  bkcColorMapLandSeaLight = 9,
};

/// Symbol of the data markers: solid shapes drawn in the box (0, 1), flat shapes drawn on the screen (10 to 14).
enum EDataMarkerShape : int32_t {
  bkcMarkerShape3DCube = 0,
  bkcMarkerShape3DPyramid = 1,
  bkcMarkerShape2DSquare = 10,
  bkcMarkerShape2DTriangle = 11,
  bkcMarkerShape2DCircle = 12,
  bkcMarkerShape2DPlus = 13,
  bkcMarkerShape2DCross = 14,
};

/// How the plot cursor is placed.
enum ECursorMode : int32_t {
  bkcCursorModeManual = 0,
  bkcCursorModeTrackMouse = 1,
};

/// The three plot positions: the data inside the box, and flattened onto the top and bottom faces.
namespace PlotPosition {
inline constexpr int32_t Main = 0;
inline constexpr int32_t Top = 1;
inline constexpr int32_t Bottom = 2;
}  // namespace PlotPosition

/// Error 5 "Invalid procedure call or argument" with the source "bkSurface." and the class name.
[[noreturn]] void RaiseInvalidValue(std::string_view className);

/// Sets a flag (loading flag, re-entrancy guard) for the life of the scope and puts the previous
/// value back when the scope ends, also when it ends by an error.
class FlagScope {
public:
  explicit FlagScope(bool& flag) noexcept : flag_(flag), previous_(flag) { flag_ = true; }
  ~FlagScope() { flag_ = previous_; }
  FlagScope(const FlagScope&) = delete;
  FlagScope& operator=(const FlagScope&) = delete;

private:
  bool& flag_;
  bool previous_;
};

/// A persistence key: the prefix followed by the name.
inline std::string Key(std::string_view prefix, std::string_view name) {
  std::string key;
  key.reserve(prefix.size() + name.size());
  key.append(prefix).append(name);
  return key;
}

}  // namespace bksurface
