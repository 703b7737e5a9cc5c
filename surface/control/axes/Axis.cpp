// Axis scale, ticks and labels.
#include "control/axes/Axis.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "control/axes/Axes.h"
#include "control/axes/MLibScale.h"
#include "format/FormatTypes.h"
#include "format/MLibFontUtils.h"
#include "format/PropertyBag.h"
#include "control/render/FontMap.h"
#include "gridding/MLibMaths.h"
#include "platform/Error.h"
#include "platform/NumberText.h"
#include "platform/Numbers.h"

namespace bksurface {

namespace {

// Tick counts are held to this limit before conversion, because converting a larger double to
// int32_t is undefined.
constexpr int32_t kLargestCount = std::numeric_limits<int32_t>::max();

[[noreturn]] void RaiseAxisValue() { platform::Raise(platform::err::kInvalidProcedureCall, std::string(Axis::kSource)); }

}  // namespace

void PresetAxisFont(FontFormat& font, bool bold) {
  font.name = "Arial";
  font.size = PropertyValue::Double(8.0).AsCurrency();
  // Without bold the weight stays as the caller had it.
  if (bold) font.weight = Font::kWeightBold;
}

void AssignFont(const Font& source, Font& target) { MLibFontUtils::AssignFontFormat(source.Format(), target); }

const FormatProperties<AxisFormat>& Axis::Properties() {
  static const FormatProperties<AxisFormat> properties = [] {
    using F = AxisFormat;
    FormatProperties<F> p("Axis");
    p.Add("AutoRangeType", &F::autoRangeType, bkcAutoRangeRounded);
    p.Add("MajorInterval", &F::majorInterval, 0.0);
    p.Add("MajorIntervalCount", &F::majorIntervalCount, 10);
    p.Add("MajorIntervalType", &F::majorIntervalType, bkcIntervalTypeByIntervalCount);
    p.Add("Max", &F::max, 0.0);
    p.Add("Min", &F::min, 0.0);
    p.Add("LabelsFormat", &F::labelsFormat, "0.00");
    p.Add("LabelsVisible", &F::labelsVisible, true);
    AddAxisFont<&F::labelsFont>(p, "LabelFont.", false);
    p.Add("Title", &F::title, "");
    p.Add("TitleVisible", &F::titleVisible, true);
    AddAxisFont<&F::titleFont>(p, "TitleFont.", true);
    p.Add("Zoom", &F::zoom, 1.0);
    // An axis line starts from the common line defaults, except for its width of 2.
    LineFormat line = Line::Properties().Initial();
    line.width = 2;
    p.Child("AxisLine.", &F::axisLine, Line::Properties(), line);
    return p;
  }();
  return properties;
}

Axis::Axis() {
  axisLine_.PropertyChanged.Subscribe([this](const std::string&) { OnLineChanged(); });
  labelsFont_.PropertyChanged.Subscribe([this](const std::string& name) { OnFontChanged(labelsFont_, true, name); });
  titleFont_.PropertyChanged.Subscribe([this](const std::string& name) { OnFontChanged(titleFont_, false, name); });
}

void Axis::SetAutoRangeType(int32_t type) {
  // An unchanged value returns before the range check, so only a real change can raise the error.
  if (type == s_.autoRangeType) return;
  if (type < bkcAutoRangeOff || type > bkcAutoRangeRounded) RaiseAxisValue();
  s_.autoRangeType = type;
  // The recalculation may raise its own "AutoRangeOrIntervalValues" first, so a listener can get
  // two events for one change.
  RecalculateScale();
  ScaleChanged.Raise("AutoRangeType");
}

void Axis::SetMajorInterval(double interval) {
  if (!std::isfinite(interval)) RaiseAxisValue();
  if (interval == s_.majorInterval) return;
  s_.majorInterval = interval;
  RecalculateScale();
  ScaleChanged.Raise("MajorInterval");
}

void Axis::SetMajorIntervalCount(int32_t count) {
  if (count < 1) RaiseAxisValue();
  if (count == s_.majorIntervalCount) return;
  s_.majorIntervalCount = count;
  RecalculateScale();
  ScaleChanged.Raise("MajorIntervalCount");
}

void Axis::SetMajorIntervalType(int32_t type) {
  if (type == s_.majorIntervalType) return;
  if (type < bkcIntervalTypeByIntervalCount || type > bkcIntervalTypeByInterval) RaiseAxisValue();
  s_.majorIntervalType = type;
  RecalculateScale();
  ScaleChanged.Raise("MajorIntervalType");
}

void Axis::SetLabelsFormat(std::string format) {
  // Calls are ignored without an error while the masters rule; Axes::ApplyMasterProperties
  // therefore has to get its values in with the flag off.
  if (UsesMasterProperties()) return;
  s_.labelsFormat = std::move(format);
}

void Axis::SetLabelsVisible(bool visible) {
  if (UsesMasterProperties()) return;
  s_.labelsVisible = visible;
}

void Axis::SetTitleVisible(bool visible) {
  if (UsesMasterProperties()) return;
  s_.titleVisible = visible;
}

void Axis::SetMax(double max) {
  if (!std::isfinite(max)) RaiseAxisValue();
  if (max == s_.max) return;
  // Under automatic ranging the recalculation may replace this value at once: with the exact type
  // and data from 2 to 12, a Max of 50 goes back to 12.
  s_.max = max;
  RecalculateScale();
  ScaleChanged.Raise("Max");
}

void Axis::SetMin(double min) {
  if (!std::isfinite(min)) RaiseAxisValue();
  if (min == s_.min) return;
  s_.min = min;
  RecalculateScale();
  ScaleChanged.Raise("Min");
}

// Maps a member pointer to its setter, so that a value arriving this way meets the same checks,
// recalculation and events. A member without a setter here is refused.
void Axis::Let(int32_t AxisFormat::*member, int32_t value) {
  if (member == &AxisFormat::autoRangeType) return SetAutoRangeType(value);
  if (member == &AxisFormat::majorIntervalCount) return SetMajorIntervalCount(value);
  if (member == &AxisFormat::majorIntervalType) return SetMajorIntervalType(value);
  RaiseAxisValue();
}

void Axis::Let(double AxisFormat::*member, double value) {
  if (member == &AxisFormat::majorInterval) return SetMajorInterval(value);
  if (member == &AxisFormat::max) return SetMax(value);
  if (member == &AxisFormat::min) return SetMin(value);
  if (member == &AxisFormat::zoom) return SetZoom(value);
  RaiseAxisValue();
}

void Axis::Let(bool AxisFormat::*member, bool value) {
  if (member == &AxisFormat::labelsVisible) return SetLabelsVisible(value);
  if (member == &AxisFormat::titleVisible) return SetTitleVisible(value);
  RaiseAxisValue();
}

void Axis::Let(std::string AxisFormat::*member, std::string value) {
  if (member == &AxisFormat::labelsFormat) return SetLabelsFormat(std::move(value));
  if (member == &AxisFormat::title) return SetTitle(std::move(value));
  RaiseAxisValue();
}

void Axis::SetDataRange(double dataMin, double dataMax) {
  if (dataMin == dataMin_ && dataMax == dataMax_) return;
  dataMin_ = dataMin;
  dataMax_ = dataMax;
  RecalculateScale();
}

// Derives limits, interval and count from the data range and settings. It works on local copies,
// so each early return leaves the present scale whole.
void Axis::RecalculateScale() {
  if (!(dataMax_ >= dataMin_)) return;  // no data (or limits that do not compare)
  double min = s_.min, max = s_.max, interval = s_.majorInterval;
  int32_t count = s_.majorIntervalCount;
  const bool byCount = s_.majorIntervalType == bkcIntervalTypeByIntervalCount;

  if (s_.autoRangeType == bkcAutoRangeRounded) {
    if (byCount) {
      // A count below 1 can only come from a bag: the scale stays until a usable one arrives.
      if (s_.majorIntervalCount < 1) return;
      // Limits and interval both come out of the rounding; the count is worked out again further
      // down, as the rounded range may need a different number of steps.
      MLibScale::AutoRangeAndInterval(dataMin_, dataMax_, s_.majorIntervalCount, true, false, min, max, interval);
    } else if (s_.majorIntervalType == bkcIntervalTypeByInterval) {
      // A spacing of 0 or less (the default before the host gives one) rounds nothing.
      if (!(s_.majorInterval > 0.0)) return;
      // Here the interval is given and only the limits are rounded to suit it.
      MLibScale::AutoRange(dataMin_, dataMax_, s_.majorInterval, min, max);
    }
  } else {
    if (s_.autoRangeType == bkcAutoRangeExact) {
      // The limits must be set before the interval is divided out of them: data from 2 to 12 with
      // a count of 5 gives an interval of 2. With ranging off the stored limits are used instead.
      min = dataMin_;
      max = dataMax_;
    }
    if (byCount) {
      if (s_.majorIntervalCount < 1) return;
      interval = (max - min) / s_.majorIntervalCount;
    }
  }

  if (interval > 0.0 && std::isfinite(interval)) {
    const double span = max - min;
    if (MLibMaths::IsDivisionSafe(span, interval) && std::isfinite(span)) {
      // The count is the nearest whole number of intervals, halves going to even: a span of 10
      // with an interval of 4 gives 2.5 and so 2.
      const double q = platform::RoundHalfEven(span / interval);
      count = q >= kLargestCount ? kLargestCount : static_cast<int32_t>(q);
    } else {
      // A quotient that cannot be formed counts as too many ticks, not as none.
      count = kLargestCount;
    }
  }
  if (!std::isfinite(min) || !std::isfinite(max) || !std::isfinite(interval)) return;

  // Without this test every recalculation would raise ScaleChanged, even when nothing moved.
  if (min == s_.min && max == s_.max && interval == s_.majorInterval && count == s_.majorIntervalCount) return;
  s_.min = min;
  s_.max = max;
  s_.majorInterval = interval;
  // The new count replaces the requested one and is the starting value of the next recalculation.
  s_.majorIntervalCount = count;
  ScaleChanged.Raise("AutoRangeOrIntervalValues");
}

void Axis::SetHolder(const Axes& axes) { holder_ = axes.GetHolder(); }

bool Axis::UsesMasterProperties() const {
  // An axis without a holder, or whose Axes object is no longer there, goes by its own settings.
  if (!holder_) return false;
  const auto* axes = holder_->GetObject();
  return axes != nullptr && axes->UseMasterProperties();
}

double Axis::MajorTickValue(int32_t i) const noexcept { return i * s_.majorInterval + s_.min; }

// The tick's place as a fraction of the axis: from 10 to 20 with an interval of 2.5, tick 3 lies
// at 0.75. An axis without span puts all ticks at 0.
double Axis::MajorTickPosition(int32_t i) const noexcept {
  const double span = s_.max - s_.min;
  if (span == 0.0) return 0.0;
  // Adding and then subtracting Min repeats the rounding of MajorTickValue, so position and label
  // value agree to the last bit; shortening the sum could change it.
  return (i * s_.majorInterval + s_.min - s_.min) / span;
}

int32_t Axis::LastMajorTickIndex() const noexcept {
  if (!(s_.majorInterval > 0.0) || !(s_.max > s_.min)) return -1;
  // Cut, not rounded, so that no tick passes Max: from 10 to 20 with an interval of 3 the last
  // index is 3, at 19. The result -1 means no ticks and lets loops up to it run zero times.
  const double q = std::trunc((s_.max - s_.min) / s_.majorInterval);
  if (!std::isfinite(q)) return -1;
  return q >= kLargestCount ? kLargestCount : static_cast<int32_t>(q);
}

std::string Axis::FormatLabel(double value) const { return platform::FormatNumber(value, s_.labelsFormat); }

// Formats and measures each major tick's label and keeps the largest width and height, which may
// come from different labels. An axis without ticks gives 0 for both.
void Axis::GetLabelExtents(const CFontMap& fontMap, int32_t& width, int32_t& height) const {
  width = 0;
  height = 0;
  if (s_.min >= s_.max || s_.majorInterval <= 0.0) return;
  const int32_t last = LastMajorTickIndex();
  for (int32_t i = 0; i <= last; ++i) {
    int32_t w = 0, h = 0;
    fontMap.GetTextExtent(FormatLabel(MajorTickValue(i)), w, h);
    width = std::max(width, w);
    height = std::max(height, h);
    // Stops before the increment could overflow when the last index is the largest int32_t.
    if (i == kLargestCount) break;
  }
}

void Axis::OnLineChanged() {
  // While the masters rule, a direct edit of the axis line is undone by copying the master back.
  // The flag stops that copy from calling this handler again.
  if (updating_ || !UsesMasterProperties()) return;
  const auto* axes = holder_->GetObject();
  const FlagScope updating(updating_);
  CopyLineFormat(axes->AxisLineMaster(), axisLine_);
}

void Axis::OnFontChanged(Font& font, bool labels, const std::string& name) {
  if (updating_) return;
  if (UsesMasterProperties()) {
    const auto* axes = holder_->GetObject();
    const FlagScope updating(updating_);
    MPropertyPageUtils::CopyFont(labels ? axes->LabelsFontMaster() : axes->TitleFontMaster(), font);
    // The edit has been undone, so no event is raised; only an axis with its own fonts announces a
    // change.
    return;
  }
  FontChanged.Raise(name);
}

void Axis::ApplyDefaults() {
  const FlagScope updating(updating_);
  AxisFormat f = Format();
  Properties().ApplyInitial(f);
  // Clears the data range as well; the scale is not recalculated until a data range or scale
  // setting changes.
  dataMax_ = dataMin_ = 0.0;
  StoreFormat(f);
}

void Axis::WriteProperties(std::string_view prefix, PropertyBag& bag) const { Properties().Write(prefix, bag, Format()); }

// Builds the values without touching the axis, which lets Axes::ReadProperties read all three
// before storing one.
AxisFormat Axis::ReadFormat(std::string_view prefix, const PropertyBag& bag) const {
  AxisFormat start = Format();
  PresetAxisFont(start.labelsFont, false);
  PresetAxisFont(start.titleFont, true);
  return Properties().Read(prefix, bag, std::move(start));
}

void Axis::StoreFormat(const AxisFormat& f) {
  const FlagScope updating(updating_);
  // Stored without the setters' checks, so a count below 1 or an interval of 0 can get in from a
  // bag; RecalculateScale tests for both.
  s_ = f;
  MLibFontUtils::AssignFontFormat(f.labelsFont, labelsFont_);
  MLibFontUtils::AssignFontFormat(f.titleFont, titleFont_);
  axisLine_.SetFormat(f.axisLine);
}

void Axis::ReadProperties(std::string_view prefix, const PropertyBag& bag) { StoreFormat(ReadFormat(prefix, bag)); }

AxisFormat Axis::Format() const {
  // The fonts and line are taken from the live objects, because an edit made to them does not
  // reach s_.
  AxisFormat f = s_;
  f.labelsFont = labelsFont_.Format();
  f.titleFont = titleFont_.Format();
  f.axisLine = axisLine_.Format();
  return f;
}

}  // namespace bksurface
