// Axis scale, ticks and labels.
#include "control/axes/Axis.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "control/axes/Axes.h"
#include "control/axes/MLibScale.h"
#include "format/MLibFontUtils.h"
#include "format/PropertyBag.h"
#include "control/render/FontMap.h"
#include "gridding/MLibMaths.h"
#include "platform/Error.h"
#include "platform/NumberText.h"
#include "platform/Numbers.h"

namespace bksurface {

namespace {

constexpr int32_t kLargestCount = std::numeric_limits<int32_t>::max();

[[noreturn]] void RaiseAxisValue() { platform::Raise(platform::err::kInvalidProcedureCall, std::string(Axis::kSource)); }

void PresetFont(Font& font, bool bold) {
  font.SetName("Arial");
  font.SetSize(8.0);
  if (bold) font.SetBold(true);
}

}  // namespace

void AssignFont(const Font& source, Font& target) {
  target.SetName(source.Name());
  target.SetSizeTenThousandths(source.SizeTenThousandths());
  target.SetItalic(source.Italic());
  target.SetUnderline(source.Underline());
  target.SetStrikethrough(source.Strikethrough());
  target.SetWeight(source.Weight());
}

Axis::Axis() {
  axisLine_.PropertyChanged.Subscribe([this](const std::string&) { OnLineChanged(); });
  labelsFont_.PropertyChanged.Subscribe([this](const std::string& name) { OnFontChanged(labelsFont_, true, name); });
  titleFont_.PropertyChanged.Subscribe([this](const std::string& name) { OnFontChanged(titleFont_, false, name); });
}

void Axis::SetAutoRangeType(int32_t type) {
  if (type == autoRangeType_) return;
  if (type < bkcAutoRangeOff || type > bkcAutoRangeRounded) RaiseAxisValue();
  autoRangeType_ = type;
  RecalculateScale();
  ScaleChanged.Raise("AutoRangeType");
}

void Axis::SetMajorInterval(double interval) {
  if (!std::isfinite(interval)) RaiseAxisValue();
  if (interval == majorInterval_) return;
  majorInterval_ = interval;
  RecalculateScale();
  ScaleChanged.Raise("MajorInterval");
}

void Axis::SetMajorIntervalCount(int32_t count) {
  if (count < 1) RaiseAxisValue();
  if (count == majorIntervalCount_) return;
  majorIntervalCount_ = count;
  RecalculateScale();
  ScaleChanged.Raise("MajorIntervalCount");
}

void Axis::SetMajorIntervalType(int32_t type) {
  if (type == majorIntervalType_) return;
  if (type < bkcIntervalTypeByIntervalCount || type > bkcIntervalTypeByInterval) RaiseAxisValue();
  majorIntervalType_ = type;
  RecalculateScale();
  ScaleChanged.Raise("MajorIntervalType");
}

void Axis::SetLabelsFormat(std::string format) {
  if (UsesMasterProperties()) return;
  labelsFormat_ = std::move(format);
}

void Axis::SetLabelsVisible(bool visible) {
  if (UsesMasterProperties()) return;
  labelsVisible_ = visible;
}

void Axis::SetTitleVisible(bool visible) {
  if (UsesMasterProperties()) return;
  titleVisible_ = visible;
}

void Axis::SetMax(double max) {
  if (!std::isfinite(max)) RaiseAxisValue();
  if (max == max_) return;
  max_ = max;
  RecalculateScale();
  ScaleChanged.Raise("Max");
}

void Axis::SetMin(double min) {
  if (!std::isfinite(min)) RaiseAxisValue();
  if (min == min_) return;
  min_ = min;
  RecalculateScale();
  ScaleChanged.Raise("Min");
}

void Axis::SetDataRange(double dataMin, double dataMax) {
  if (dataMin == dataMin_ && dataMax == dataMax_) return;
  dataMin_ = dataMin;
  dataMax_ = dataMax;
  RecalculateScale();
}

void Axis::RecalculateScale() {
  if (!(dataMax_ >= dataMin_)) return;  // no data (or limits that do not compare)
  double min = min_, max = max_, interval = majorInterval_;
  int32_t count = majorIntervalCount_;
  const bool byCount = majorIntervalType_ == bkcIntervalTypeByIntervalCount;

  if (autoRangeType_ == bkcAutoRangeRounded) {
    if (byCount) {
      // A count below 1 can only come from a bag: the scale stays until a usable one arrives.
      if (majorIntervalCount_ < 1) return;
      MLibScale::AutoRangeAndInterval(dataMin_, dataMax_, majorIntervalCount_, true, false, min, max, interval);
    } else if (majorIntervalType_ == bkcIntervalTypeByInterval) {
      // A spacing of 0 or less (the default before the host gives one) rounds nothing.
      if (!(majorInterval_ > 0.0)) return;
      MLibScale::AutoRange(dataMin_, dataMax_, majorInterval_, min, max);
    }
  } else {
    if (autoRangeType_ == bkcAutoRangeExact) {
      min = dataMin_;
      max = dataMax_;
    }
    if (byCount) {
      if (majorIntervalCount_ < 1) return;
      interval = (max - min) / majorIntervalCount_;
    }
  }

  if (interval > 0.0 && std::isfinite(interval)) {
    const double span = max - min;
    if (MLibMaths::IsDivisionSafe(span, interval) && std::isfinite(span)) {
      const double q = platform::RoundHalfEven(span / interval);
      count = q >= kLargestCount ? kLargestCount : static_cast<int32_t>(q);
    } else {
      count = kLargestCount;
    }
  }
  if (!std::isfinite(min) || !std::isfinite(max) || !std::isfinite(interval)) return;

  if (min == min_ && max == max_ && interval == majorInterval_ && count == majorIntervalCount_) return;
  min_ = min;
  max_ = max;
  majorInterval_ = interval;
  majorIntervalCount_ = count;
  ScaleChanged.Raise("AutoRangeOrIntervalValues");
}

void Axis::SetHolder(const Axes& axes) { holder_ = axes.GetHolder(); }

bool Axis::UsesMasterProperties() const {
  if (!holder_) return false;
  const auto* axes = holder_->GetObject();
  return axes != nullptr && axes->UseMasterProperties();
}

double Axis::MajorTickValue(int32_t i) const noexcept { return i * majorInterval_ + min_; }

double Axis::MajorTickPosition(int32_t i) const noexcept {
  const double span = max_ - min_;
  if (span == 0.0) return 0.0;
  return (i * majorInterval_ + min_ - min_) / span;
}

int32_t Axis::LastMajorTickIndex() const noexcept {
  if (!(majorInterval_ > 0.0) || !(max_ > min_)) return -1;
  const double q = std::trunc((max_ - min_) / majorInterval_);
  if (!std::isfinite(q)) return -1;
  return q >= kLargestCount ? kLargestCount : static_cast<int32_t>(q);
}

std::string Axis::FormatLabel(double value) const { return platform::FormatNumber(value, labelsFormat_); }

void Axis::GetLabelExtents(const CFontMap& fontMap, int32_t& width, int32_t& height) const {
  width = 0;
  height = 0;
  if (min_ >= max_ || majorInterval_ <= 0.0) return;
  const int32_t last = LastMajorTickIndex();
  for (int32_t i = 0; i <= last; ++i) {
    int32_t w = 0, h = 0;
    fontMap.GetTextExtent(FormatLabel(MajorTickValue(i)), w, h);
    width = std::max(width, w);
    height = std::max(height, h);
    if (i == kLargestCount) break;
  }
}

void Axis::OnLineChanged() {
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
    return;
  }
  FontChanged.Raise(name);
}

void Axis::ApplyDefaults() {
  const FlagScope updating(updating_);
  autoRangeType_ = bkcAutoRangeRounded;
  majorInterval_ = 0.0;
  majorIntervalCount_ = 10;
  majorIntervalType_ = bkcIntervalTypeByIntervalCount;
  labelsFormat_ = "0.00";
  labelsVisible_ = true;
  PresetFont(labelsFont_, false);
  PresetFont(titleFont_, true);
  max_ = min_ = 0.0;
  dataMax_ = dataMin_ = 0.0;
  title_.clear();
  titleVisible_ = true;
  zoom_ = 1.0;
  axisLine_.ApplyDefaults();
  axisLine_.SetWidth(2);
}

void Axis::WriteProperties(std::string_view prefix, PropertyBag& bag) const {
  bag.WriteLong(Key(prefix, "AutoRangeType"), autoRangeType_);
  bag.WriteDouble(Key(prefix, "MajorInterval"), majorInterval_);
  bag.WriteLong(Key(prefix, "MajorIntervalCount"), majorIntervalCount_);
  bag.WriteLong(Key(prefix, "MajorIntervalType"), majorIntervalType_);
  bag.WriteDouble(Key(prefix, "Max"), max_);
  bag.WriteDouble(Key(prefix, "Min"), min_);
  bag.WriteString(Key(prefix, "LabelsFormat"), labelsFormat_);
  bag.WriteBoolean(Key(prefix, "LabelsVisible"), labelsVisible_);
  MLibFontUtils::WriteFont(labelsFont_, Key(prefix, "LabelFont."), bag);
  bag.WriteString(Key(prefix, "Title"), title_);
  bag.WriteBoolean(Key(prefix, "TitleVisible"), titleVisible_);
  MLibFontUtils::WriteFont(titleFont_, Key(prefix, "TitleFont."), bag);
  bag.WriteDouble(Key(prefix, "Zoom"), zoom_);
  axisLine_.WriteProperties(Key(prefix, "AxisLine."), bag);
}

Axis::ReadResult Axis::ReadFormat(std::string_view prefix, const PropertyBag& bag) const {
  ReadResult r;
  AxisFormat& f = r.format;
  f.autoRangeType = bag.ReadLong(Key(prefix, "AutoRangeType"), bkcAutoRangeRounded);
  f.majorInterval = bag.ReadDouble(Key(prefix, "MajorInterval"), 0.0);
  f.majorIntervalCount = bag.ReadLong(Key(prefix, "MajorIntervalCount"), 10);
  f.majorIntervalType = bag.ReadLong(Key(prefix, "MajorIntervalType"), bkcIntervalTypeByIntervalCount);
  f.labelsFormat = bag.ReadString(Key(prefix, "LabelsFormat"), "0.00");
  f.labelsVisible = bag.ReadBoolean(Key(prefix, "LabelsVisible"), true);
  r.labelsFont = std::make_unique<Font>();
  AssignFont(labelsFont_, *r.labelsFont);
  PresetFont(*r.labelsFont, false);
  MLibFontUtils::ReadFont(*r.labelsFont, Key(prefix, "LabelFont."), bag);
  r.titleFont = std::make_unique<Font>();
  AssignFont(titleFont_, *r.titleFont);
  PresetFont(*r.titleFont, true);
  MLibFontUtils::ReadFont(*r.titleFont, Key(prefix, "TitleFont."), bag);
  f.max = bag.ReadDouble(Key(prefix, "Max"), 0.0);
  f.min = bag.ReadDouble(Key(prefix, "Min"), 0.0);
  f.title = bag.ReadString(Key(prefix, "Title"), "");
  f.titleVisible = bag.ReadBoolean(Key(prefix, "TitleVisible"), true);
  f.zoom = bag.ReadDouble(Key(prefix, "Zoom"), 1.0);
  f.axisLine = Line::ReadFormat(Key(prefix, "AxisLine."), bag);
  return r;
}

void Axis::StoreFormat(const ReadResult& r) {
  const FlagScope updating(updating_);
  const AxisFormat& f = r.format;
  autoRangeType_ = f.autoRangeType;
  majorInterval_ = f.majorInterval;
  majorIntervalCount_ = f.majorIntervalCount;
  majorIntervalType_ = f.majorIntervalType;
  labelsFormat_ = f.labelsFormat;
  labelsVisible_ = f.labelsVisible;
  if (r.labelsFont) AssignFont(*r.labelsFont, labelsFont_);
  if (r.titleFont) AssignFont(*r.titleFont, titleFont_);
  max_ = f.max;
  min_ = f.min;
  title_ = f.title;
  titleVisible_ = f.titleVisible;
  zoom_ = f.zoom;
  axisLine_.SetFormat(f.axisLine);
}

void Axis::ReadProperties(std::string_view prefix, const PropertyBag& bag) { StoreFormat(ReadFormat(prefix, bag)); }

AxisFormat Axis::Format() const {
  AxisFormat f;
  f.autoRangeType = autoRangeType_;
  f.majorInterval = majorInterval_;
  f.majorIntervalCount = majorIntervalCount_;
  f.majorIntervalType = majorIntervalType_;
  f.max = max_;
  f.min = min_;
  f.labelsFormat = labelsFormat_;
  f.labelsVisible = labelsVisible_;
  f.title = title_;
  f.titleVisible = titleVisible_;
  f.zoom = zoom_;
  f.axisLine = axisLine_.Format();
  return f;
}

}  // namespace bksurface
