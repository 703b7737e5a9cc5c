// Axis: one axis of the plot box. It owns the axis scale (the range Min to Max, given by the host
// or computed from the data's range, and the major intervals, given as a count or as a spacing),
// the tick-label format, visibility and font, the title with its visibility and font, the axis
// line and a zoom factor. While its Axes uses master properties the line, label and title settings
// follow the masters. The axis runs from 0 to 1 in the box's normalised coordinates.
//
// Names kept from older callers: MajorTickCount is LastMajorTickIndex, GetTickValue is
// MajorTickValue, TickLength is TickSize, GetLabelsExtent is GetLabelExtents.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "format/Font.h"
#include "format/MLibFontUtils.h"
#include "format/FormatProperties.h"
#include "format/Line.h"
#include "format/ObjectHolder.h"
#include "platform/Event.h"

namespace bksurface {

class Axes;
class CFontMap;
class PropertyBag;

/// How the range follows the data.
enum EAutoRangeType : int32_t {
  bkcAutoRangeOff = 0,      ///< the host's Min and Max
  bkcAutoRangeExact = 1,    ///< the data range unchanged
  bkcAutoRangeRounded = 2,  ///< the data range rounded outwards to whole intervals
};

/// What decides the major intervals.
enum EIntervalType : int32_t {
  bkcIntervalTypeByIntervalCount = 0,
  bkcIntervalTypeByInterval = 1,
};

/// The persisted values of an axis (their defaults are declared in Axis::Properties; the fonts and the
/// line in it are the axis' own objects' values).
struct AxisFormat {
  int32_t autoRangeType = 0;
  double majorInterval = 0.0;
  int32_t majorIntervalCount = 0;
  int32_t majorIntervalType = 0;
  double max = 0.0;
  double min = 0.0;
  std::string labelsFormat;
  bool labelsVisible = false;
  FontFormat labelsFont;
  std::string title;
  bool titleVisible = false;
  FontFormat titleFont;
  double zoom = 0.0;
  LineFormat axisLine;
  bool operator==(const AxisFormat&) const = default;
};

class Axis {
public:
  /// Error source of the axis.
  static constexpr std::string_view kSource = "bkSurface.Axis";
  /// The normalised ends of every axis.
  static constexpr double kNormalisedMin = 0.0;
  static constexpr double kNormalisedMax = 1.0;

  /// After a change that affects the scale, with the property's name or "AutoRangeOrIntervalValues".
  platform::Event<const std::string&> ScaleChanged;
  /// After a change of one of its fonts while it does not follow the masters, with the font's property name.
  platform::Event<const std::string&> FontChanged;

  /// Line and fonts made, every field zero, empty or false.
  Axis();
  /// "AutoRangeType" (rounded), "MajorInterval" (0), "MajorIntervalCount" (10), "MajorIntervalType"
  /// (by count), "Max", "Min" (0), "LabelsFormat" ("0.00"), "LabelsVisible" (shown), the labels' font
  /// under "LabelFont.", "Title" (""), "TitleVisible" (shown), the title's font under "TitleFont.", "Zoom"
  /// (1), then "AxisLine." (width 2, read with the line's own absent values), in this order. The fonts'
  /// defaults are Arial 8 over the font as it stands, the title's bold; a font reads over its default.
  static const FormatProperties<AxisFormat>& Properties();
  Axis(const Axis&) = delete;
  Axis& operator=(const Axis&) = delete;

  /// 0 to 2, else error 5; the current value does nothing; recalculates, raises "AutoRangeType".
  int32_t AutoRangeType() const noexcept { return s_.autoRangeType; }
  void SetAutoRangeType(int32_t type);
  bksurface::Line& AxisLine() noexcept { return axisLine_; }
  const bksurface::Line& AxisLine() const noexcept { return axisLine_; }
  /// Tick spacing [data units]. A new value recalculates and raises "MajorInterval"; a value that
  /// is not finite is error 5.
  double MajorInterval() const noexcept { return s_.majorInterval; }
  void SetMajorInterval(double interval);
  /// Below 1: error 5; a new value recalculates and raises "MajorIntervalCount".
  int32_t MajorIntervalCount() const noexcept { return s_.majorIntervalCount; }
  void SetMajorIntervalCount(int32_t count);
  /// 0 or 1, else error 5; the current value does nothing; recalculates, raises "MajorIntervalType".
  int32_t MajorIntervalType() const noexcept { return s_.majorIntervalType; }
  void SetMajorIntervalType(int32_t type);
  Font& LabelsFont() noexcept { return labelsFont_; }
  const Font& LabelsFont() const noexcept { return labelsFont_; }
  /// Number format of the tick labels ("0.00"); ignored while the masters govern; no event.
  const std::string& LabelsFormat() const noexcept { return s_.labelsFormat; }
  void SetLabelsFormat(std::string format);
  bool LabelsVisible() const noexcept { return s_.labelsVisible; }
  void SetLabelsVisible(bool visible);
  /// The range in use [data units]. A new value is stored, recalculated (an automatic range puts
  /// its own value back) and raises "Max" / "Min"; a value that is not finite is error 5.
  double Max() const noexcept { return s_.max; }
  void SetMax(double max);
  double Min() const noexcept { return s_.min; }
  void SetMin(double min);
  /// Stored; no event.
  const std::string& Title() const noexcept { return s_.title; }
  void SetTitle(std::string title) { s_.title = std::move(title); }
  Font& TitleFont() noexcept { return titleFont_; }
  const Font& TitleFont() const noexcept { return titleFont_; }
  bool TitleVisible() const noexcept { return s_.titleVisible; }
  void SetTitleVisible(bool visible);
  /// The axis' own scale factor of the box; stored, no test, no event.
  double Zoom() const noexcept { return s_.zoom; }
  void SetZoom(double zoom) noexcept { s_.zoom = zoom; }
  /// The let of a declared property: the property's own let above, with its checks, recalculation
  /// and event (the property pages bind their boxes through it); error 5 for a member without a let.
  void Let(int32_t AxisFormat::*member, int32_t value);
  void Let(double AxisFormat::*member, double value);
  void Let(bool AxisFormat::*member, bool value);
  void Let(std::string AxisFormat::*member, std::string value);

  // Internal operations of the control.
  /// Stores a new data range and recalculates; an equal pair does nothing.
  void SetDataRange(double dataMin, double dataMax);
  double DataMin() const noexcept { return dataMin_; }
  double DataMax() const noexcept { return dataMax_; }
  /// Recomputes Min, Max, MajorInterval and MajorIntervalCount from the data range; raises
  /// "AutoRangeOrIntervalValues" when one of them changed. Without data, with a spacing of 0 or
  /// less by interval, or with a count below 1 by count (values a bag can hold) nothing changes.
  void RecalculateScale();
  /// Keeps the holder of the owning axes.
  void SetHolder(const Axes& axes);
  bool UsesMasterProperties() const;
  static constexpr double NormalisedMin() noexcept { return kNormalisedMin; }
  static constexpr double NormalisedMax() noexcept { return kNormalisedMax; }
  /// Tick length in normalised units: 0.025.
  static constexpr double TickSize() noexcept { return 0.025 * (kNormalisedMax - kNormalisedMin); }
  /// i x MajorInterval + Min.
  double MajorTickValue(int32_t i) const noexcept;
  /// Normalised position of tick i; 0 when Max = Min.
  double MajorTickPosition(int32_t i) const noexcept;
  /// Whole part of (Max - Min) / MajorInterval: ticks 0 to this index. -1 (no tick) while
  /// MajorInterval is not above 0, Max is not above Min or the quotient is not finite; at most
  /// the largest 32-bit number.
  int32_t LastMajorTickIndex() const noexcept;
  /// The value as text in the LabelsFormat pattern, the user's decimal separator.
  std::string FormatLabel(double value) const;
  /// Largest width and height [px] of the tick labels in the font map; 0 and 0 without usable scale.
  void GetLabelExtents(const CFontMap& fontMap, int32_t& width, int32_t& height) const;

  /// The defaults: rounded by count 10, "0.00", labels and title shown, fonts Arial 8 (the title's
  /// bold), range and data range 0, zoom 1, the line's defaults with width 2. No recalculation, no event.
  void ApplyDefaults();
  void WriteProperties(std::string_view prefix, PropertyBag& bag) const;
  /// Everything read first, then stored unchecked, without recalculation or event; a read that
  /// fails changes nothing.
  void ReadProperties(std::string_view prefix, const PropertyBag& bag);

  /// The values read under the prefix, the fonts over their defaults from the axis' own.
  AxisFormat ReadFormat(std::string_view prefix, const PropertyBag& bag) const;
  /// Stores what ReadFormat gave (the fonts through their lets, the line as it is); no event.
  void StoreFormat(const AxisFormat& format);
  AxisFormat Format() const;

private:
  void OnLineChanged();
  void OnFontChanged(Font& font, bool labels, const std::string& name);

  bool updating_ = false;
  double dataMax_ = 0.0;
  double dataMin_ = 0.0;
  std::shared_ptr<CObjectHolder<const Axes>> holder_;
  /// The axis' own values (the fonts and the line in it are not used: the objects hold their own).
  AxisFormat s_;
  bksurface::Line axisLine_;
  Font labelsFont_;
  Font titleFont_;
};

/// Copies every attribute of a font (name, size, bold, italic, underline, strikethrough, weight).
void AssignFont(const Font& source, Font& target);

/// An axis font's default over the font as it stands: Arial 8, a title's bold.
void PresetAxisFont(FontFormat& font, bool bold);
/// Declares a font of an axis' or the axes' format under its key: its seven keys, read over the
/// font's default, its default PresetAxisFont.
template <auto member, class F>
void AddAxisFont(FormatProperties<F>& p, std::string_view key, bool bold) {
  p.Custom(
      key,
      [](std::string_view prefix, PropertyBag& bag, const F& f) { MLibFontUtils::WriteFontFormat(f.*member, prefix, bag); },
      [](std::string_view prefix, const PropertyBag& bag, F& f) {
        f.*member = MLibFontUtils::ReadFontFormat(f.*member, prefix, bag);
      },
      [bold](F& f) { PresetAxisFont(f.*member, bold); });
}

}  // namespace bksurface
