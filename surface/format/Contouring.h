// Contouring: the control's one contouring object. It owns the contour levels shared by every data
// set, colours them from a colour map (a built-in one, the host's UserColorMap, or the colours the
// levels already have), sets them from the Z range, and answers the fill colour of any Z value.
#pragma once

#include <cstdint>
#include <string_view>

#include "format/ColorMap.h"
#include "format/Contours.h"
#include "format/FormatObject.h"
#include "format/FormatProperties.h"
#include "format/NamedColors.h"

namespace bksurface {

class PropertyBag;

/// The settings of the contouring besides its lists (declared in Contouring::Properties).
struct ContouringSettings {
  int32_t autoSetContoursType = 0;
  double autoSetInterval = 0.0;
  int32_t autoSetIntervalCount = 0;
  int32_t colorMapType = 0;
  bool interpolateColors = false;
  bool operator==(const ContouringSettings&) const = default;
};

class Contouring : public FormatObject {
public:
  /// "AutoSetContoursType" (by interval count, an EAutoSetContoursType), "AutoSetInterval" (1),
  /// "AutoSetIntervalCount" (10), "ColorMap" (rainbow, an EColorMapType), "InterpolateColors"
  /// (false); the lists follow.
  static const FormatProperties<ContouringSettings>& Properties();
  /// The colour FindColor answers while there are no levels, so that a surface is still filled.
  static constexpr OleColor kColorWithoutLevels = bkcColorSilver;
  /// The most intervals AutoSetContours sets (kMaxAutoIntervals + 1 levels): a range that would take
  /// more is divided into this many equal intervals instead.
  static constexpr int32_t kMaxAutoIntervals = 10000;

  /// Settings all zero (off, interval 0, count 0, no colour map, no blending) until ApplyDefaults or
  /// ReadProperties; no levels; the user map with its two levels.
  Contouring() = default;

  /// EAutoSetContoursType; a value outside it is error 5 (a value read from a bag is stored unchecked, and
  /// values other than 1 and 2 act as off). Raises "AutoSetContoursType".
  int32_t AutoSetContoursType() const noexcept { return s_.autoSetContoursType; }
  void SetAutoSetContoursType(int32_t type);
  /// Level spacing for bkcAutoSetByInterval [Z units]. Raises "AutoSetInterval".
  double AutoSetInterval() const noexcept { return s_.autoSetInterval; }
  void SetAutoSetInterval(double interval);
  /// Number of intervals for bkcAutoSetByIntervalCount. Raises "AutoSetIntervalCount".
  int32_t AutoSetIntervalCount() const noexcept { return s_.autoSetIntervalCount; }
  void SetAutoSetIntervalCount(int32_t count);
  /// EColorMap; a value outside it is error 5 (a value read from a bag is stored unchecked and builds an
  /// empty map). Raises "ColorMap".
  int32_t ColorMapType() const noexcept { return s_.colorMapType; }
  void SetColorMapType(int32_t type);
  /// The contour levels; always the same object.
  bksurface::Contours& Contours() noexcept { return contours_; }
  const bksurface::Contours& Contours() const noexcept { return contours_; }
  /// The fill colour of a Z value. Exactly on a level (within Contours::kOnLevelTolerance): that
  /// level's Color, or its ColorBelow when asked. Below the lowest level: its ColorBelow. Above the
  /// highest: its Color. Between two levels: the lower one's Color, or with InterpolateColors a blend
  /// from it to the upper one's ColorBelow. Without levels: kColorWithoutLevels. Allocates nothing.
  OleColor FindColor(double zValue, bool isColorBelow) const noexcept;
  /// Whether FindColor blends between levels. Raises "InterpolateColors".
  bool InterpolateColors() const noexcept { return s_.interpolateColors; }
  void SetInterpolateColors(bool interpolate);
  /// The host's own map, used with bkcColorMapUser; always the same object.
  ColorMap& UserColorMap() noexcept { return userColorMap_; }
  const ColorMap& UserColorMap() const noexcept { return userColorMap_; }

  // Internal operations of the control.
  /// Replaces the levels over [zMin, zMax] by interval or by interval count, as AutoSetContoursType
  /// says (off: the levels stay), then colours them (ApplyColorMap). The new levels are worked out
  /// before the old ones go: a level count beyond 32 bits (or not a number) is error 6 from
  /// "bkSurface.Contouring" with the levels and the maps untouched. A setting that gives no level
  /// (interval or count not positive, zMax not above zMin) leaves the list empty.
  void AutoSetContours(double zMin, double zMax);
  /// Automatic by 10 intervals, interval 1, rainbow, no blending; no levels, an empty working map;
  /// the user map untouched. No event.
  void ApplyDefaults();
  /// The five settings ("AutoSetContoursType", "AutoSetInterval", "AutoSetIntervalCount", "ColorMap",
  /// "InterpolateColors"), the levels, the working map (both lists write prefix + "Count"), then the
  /// user map under prefix + "UserColorMap.".
  void WriteProperties(std::string_view prefix, PropertyBag& bag) const;
  /// The same keys, unchecked, no event; the levels read the first "Count", the working map the
  /// second. A bag without the user map's keys leaves the user map as it is. A read that fails
  /// leaves everything as it was.
  void ReadProperties(std::string_view prefix, const PropertyBag& bag);
  /// Colours the levels from the map in use (the user map, or the working map built afresh unless
  /// the type is bkcColorMapNone) by their normalised position between the lowest and the highest
  /// level. With bkcColorMapNone before any automatic setting sampled the levels' own colours, with
  /// no levels, or with a map in use that has no levels, the levels keep their colours.
  void ApplyColorMap();
  /// The colour at t between (valueLo, colorLo) and (valueHi, colorHi), each byte rounded (halves to
  /// even), t clamped to the interval; colorLo when valueHi is not above valueLo.
  static OleColor BlendColor(double t, OleColor colorHi, OleColor colorLo, double valueHi, double valueLo) noexcept;
  /// The map that the built-in maps are built into.
  const ColorMap& WorkingColorMap() const noexcept { return workingColorMap_; }

  /// The let of a declared setting, as the lets above (the property pages bind their boxes through it).
  template <class T, class V>
  void Let(T ContouringSettings::*member, V value) {
    Set(member, value);
  }
  /// The settings as they stand (the contours and the user map apart).
  const ContouringSettings& Settings() const noexcept { return s_; }

private:
  void BuildColorMap();

  ColorMap workingColorMap_;
  ColorMap userColorMap_;
  bksurface::Contours contours_;
  bool colorMapFromContours_ = false;
  /// Every setting 0 until ApplyDefaults.
  ContouringSettings s_;
  template <class T, class V>
  void Set(T ContouringSettings::*member, V value) {
    PropertyChanged.Raise(Properties().Store(s_, member, value));
  }
};

}  // namespace bksurface
