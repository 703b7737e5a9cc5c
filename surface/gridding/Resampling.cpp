// Resampling settings.
#include "gridding/Resampling.h"

#include "format/FormatTypes.h"
#include "format/PropertyBag.h"
#include "platform/Error.h"

namespace bksurface {

namespace {

// Keeps the resampling rectangle, its interval count and the intervals derived from them
// consistent, and announces changes. A setter stores its value, lets the data extents overwrite
// the rectangle while AutoRange is on, recomputes the intervals and only then raises
// PropertyChanged, so handlers read finished state. Loading a format or the defaults bypasses the
// setters and their checks. This constant marks empty extents: the minimum starts at +kLargest and
// the maximum at -kLargest.
constexpr double kLargest = 1.79769313486231e308;

// Both comparisons are false for NaN, so a NaN counts as equal and the setters ignore it.
bool Differs(double a, double b) { return a < b || a > b; }

}  // namespace

Resampling::Resampling() : dataXMin_(kLargest), dataXMax_(-kLargest), dataYMin_(kLargest), dataYMax_(-kLargest) {
  // The children's events are raised again on this object under the child's property name, so one
  // subscription here hears all three resamplers. The handler captures this, which must therefore
  // stay at its address.
  const auto forward = [this](const std::string& name) { PropertyChanged.Raise(name); };
  inverseDistance_.PropertyChanged.Subscribe(forward);
  kriging_.PropertyChanged.Subscribe(forward);
  nnGridR_.PropertyChanged.Subscribe(forward);
}

void Resampling::SetAutoRange(bool value) {
  if (value == autoRange_) return;
  autoRange_ = value;
  // Switching on copies the data extents into the rectangle; switching off leaves the current
  // rectangle as the starting point for limits set by hand.
  ApplyAutomaticRectangle();
  RecomputeIntervals();
  PropertyChanged.Raise("AutoRange");
}

void Resampling::SetIntervalCount(int32_t value) {
  // Checked before anything is stored, because RecomputeIntervals divides by the count.
  if (value < 1) platform::Raise(platform::err::kInvalidProcedureCall, "Resampling");
  if (value == intervalCount_) return;
  intervalCount_ = value;
  RecomputeIntervals();
  PropertyChanged.Raise("IntervalCount");
}

void Resampling::SetResamplerType(EResamplerType value) {
  if (value == resamplerType_) return;
  resamplerType_ = value;
  PropertyChanged.Raise("ResamperType");
}

void Resampling::Let(bool ResamplingFormat::*member, bool value) {
  // Pointers to members are compared to find the setter, so a new field of this type in
  // ResamplingFormat needs its own line here or its let raises an error.
  if (member == &ResamplingFormat::autoRange) return SetAutoRange(value);
  RaiseInvalidValue(Properties().ClassName());
}

void Resampling::Let(int32_t ResamplingFormat::*member, int32_t value) {
  if (member == &ResamplingFormat::intervalCount) return SetIntervalCount(value);
  RaiseInvalidValue(Properties().ClassName());
}

void Resampling::Let(EResamplerType ResamplingFormat::*member, EResamplerType value) {
  if (member == &ResamplingFormat::resamplerType) return SetResamplerType(value);
  RaiseInvalidValue(Properties().ClassName());
}

void Resampling::Let(double ResamplingFormat::*member, double value) {
  if (member == &ResamplingFormat::xMax) return SetXMax(value);
  if (member == &ResamplingFormat::xMin) return SetXMin(value);
  if (member == &ResamplingFormat::yMax) return SetYMax(value);
  if (member == &ResamplingFormat::yMin) return SetYMin(value);
  RaiseInvalidValue(Properties().ClassName());
}

// The field is one of the four rectangle members. With AutoRange on and data from 0 to 10, setting
// XMax to 20 stores 20, then ApplyAutomaticRectangle puts 10 back, and "XMax" is raised all the
// same.
void Resampling::SetLimit(double& field, double value, const char* name) {
  if (!Differs(value, field)) return;
  field = value;
  ApplyAutomaticRectangle();
  RecomputeIntervals();
  PropertyChanged.Raise(name);
}

void Resampling::ApplyDefaults() {
  dataXMin_ = dataYMin_ = kLargest;
  dataXMax_ = dataYMax_ = -kLargest;
  StoreOwnFormat(Properties().Initial());
  inverseDistance_.ApplyDefaults();
  kriging_.ApplyDefaults();
  nnGridR_.ApplyDefaults();
}

void Resampling::SetDataLimits(double xMin, double xMax, double yMin, double yMax) {
  // One differing extent is enough to go on. With AutoRange off the rectangle stays, yet the new
  // extents are kept for when it is switched on.
  if (!Differs(xMin, dataXMin_) && !Differs(xMax, dataXMax_) && !Differs(yMin, dataYMin_) &&
      !Differs(yMax, dataYMax_))
    return;
  dataXMin_ = xMin;
  dataXMax_ = xMax;
  dataYMin_ = yMin;
  dataYMax_ = yMax;
  ApplyAutomaticRectangle();
  RecomputeIntervals();
  PropertyChanged.Raise("Limits");
}

void Resampling::ApplyAutomaticRectangle() {
  if (!autoRange_) return;
  xMin_ = dataXMin_;
  xMax_ = dataXMax_;
  yMin_ = dataYMin_;
  yMax_ = dataYMax_;
}

void Resampling::RecomputeIntervals() {
  // SetFormat stores the count unchecked, so it can be 0 here; the previous intervals then stay
  // instead of a division by zero. Otherwise 0 to 5 with 10 intervals gives 0.5.
  if (intervalCount_ < 1) return;
  xInterval_ = (xMax_ - xMin_) / intervalCount_;
  yInterval_ = (yMax_ - yMin_) / intervalCount_;
}

const FormatProperties<ResamplingFormat>& Resampling::Properties() {
  static const FormatProperties<ResamplingFormat> properties = [] {
    using F = ResamplingFormat;
    FormatProperties<F> p("Resampling");
    p.Add("AutoRange", &F::autoRange, true);
    p.Add("IntervalCount", &F::intervalCount, 10);
    // The keys are the persisted names, spelling included; a changed key would no longer match
    // settings already stored.
    p.Enumeration("ResamperType", &F::resamplerType, bkcResamplerTypeNone);
    p.Add("XMax", &F::xMax, 0.0);
    p.Add("XMin", &F::xMin, 0.0);
    p.Add("YMax", &F::yMax, 0.0);
    p.Add("YMin", &F::yMin, 0.0);
    p.Child("Kriging.", &F::kriging, ::bksurface::Kriging::Properties());
    p.Child("InverseDistance.", &F::inverseDistance, ::bksurface::InverseDistance::Properties());
    p.Child("NNGridr", &F::nnGridR, ::bksurface::NNGridR::Properties());
    return p;
  }();
  return properties;
}

void Resampling::WriteProperties(std::string_view prefix, PropertyBag& bag) const { Properties().Write(prefix, bag, Format()); }

ResamplingFormat Resampling::Format() const noexcept {
  // Positional initialisation in the declaration order of ResamplingFormat: each maximum comes
  // before its minimum, and swapping two doubles would still compile.
  return ResamplingFormat{autoRange_,      intervalCount_,           resamplerType_,    xMax_, xMin_, yMax_, yMin_,
                          kriging_.Format(), inverseDistance_.Format(), nnGridR_.Format()};
}

void Resampling::StoreOwnFormat(const ResamplingFormat& f) noexcept {
  autoRange_ = f.autoRange;
  intervalCount_ = f.intervalCount;
  resamplerType_ = f.resamplerType;
  xMax_ = f.xMax;
  xMin_ = f.xMin;
  yMax_ = f.yMax;
  yMin_ = f.yMin;
}

void Resampling::SetFormat(const ResamplingFormat& f) noexcept {
  StoreOwnFormat(f);
  kriging_.SetFormat(f.kriging);
  inverseDistance_.SetFormat(f.inverseDistance);
  nnGridR_.SetFormat(f.nnGridR);
  // Needed because the intervals are not part of the format. The stored rectangle is taken as it
  // is, even with AutoRange on.
  RecomputeIntervals();
}

}  // namespace bksurface
