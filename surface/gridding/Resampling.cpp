// Resampling settings.
#include "gridding/Resampling.h"

#include "format/FormatTypes.h"
#include "format/PropertyBag.h"
#include "platform/Error.h"

namespace bksurface {

namespace {

constexpr double kLargest = 1.79769313486231e308;

bool Differs(double a, double b) { return a < b || a > b; }

}  // namespace

Resampling::Resampling() : dataXMin_(kLargest), dataXMax_(-kLargest), dataYMin_(kLargest), dataYMax_(-kLargest) {
  const auto forward = [this](const std::string& name) { PropertyChanged.Raise(name); };
  inverseDistance_.PropertyChanged.Subscribe(forward);
  kriging_.PropertyChanged.Subscribe(forward);
  nnGridR_.PropertyChanged.Subscribe(forward);
}

void Resampling::SetAutoRange(bool value) {
  if (value == autoRange_) return;
  autoRange_ = value;
  ApplyAutomaticRectangle();
  RecomputeIntervals();
  PropertyChanged.Raise("AutoRange");
}

void Resampling::SetIntervalCount(int32_t value) {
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
  xMax_ = xMin_ = yMax_ = yMin_ = 0.0;
  autoRange_ = true;
  intervalCount_ = 10;
  resamplerType_ = bkcResamplerTypeNone;
  inverseDistance_.ApplyDefaults();
  kriging_.ApplyDefaults();
  nnGridR_.ApplyDefaults();
}

void Resampling::SetDataLimits(double xMin, double xMax, double yMin, double yMax) {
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
  if (intervalCount_ < 1) return;
  xInterval_ = (xMax_ - xMin_) / intervalCount_;
  yInterval_ = (yMax_ - yMin_) / intervalCount_;
}

void Resampling::WriteProperties(std::string_view prefix, PropertyBag& bag) const {
  bag.WriteBoolean(Key(prefix, "AutoRange"), autoRange_);
  bag.WriteLong(Key(prefix, "IntervalCount"), intervalCount_);
  bag.WriteLong(Key(prefix, "ResamperType"), resamplerType_);
  bag.WriteDouble(Key(prefix, "XMax"), xMax_);
  bag.WriteDouble(Key(prefix, "XMin"), xMin_);
  bag.WriteDouble(Key(prefix, "YMax"), yMax_);
  bag.WriteDouble(Key(prefix, "YMin"), yMin_);
  kriging_.WriteProperties(Key(prefix, "Kriging."), bag);
  inverseDistance_.WriteProperties(Key(prefix, "InverseDistance."), bag);
  nnGridR_.WriteProperties(Key(prefix, "NNGridr"), bag);
}

ResamplingFormat Resampling::ReadFormat(std::string_view prefix, const PropertyBag& bag) {
  ResamplingFormat f;
  f.autoRange = bag.ReadBoolean(Key(prefix, "AutoRange"), true);
  f.intervalCount = bag.ReadLong(Key(prefix, "IntervalCount"), 10);
  f.resamplerType = static_cast<EResamplerType>(bag.ReadLong(Key(prefix, "ResamperType"), 0));
  f.xMax = bag.ReadDouble(Key(prefix, "XMax"), 0.0);
  f.xMin = bag.ReadDouble(Key(prefix, "XMin"), 0.0);
  f.yMax = bag.ReadDouble(Key(prefix, "YMax"), 0.0);
  f.yMin = bag.ReadDouble(Key(prefix, "YMin"), 0.0);
  f.kriging = ::bksurface::Kriging::ReadFormat(Key(prefix, "Kriging."), bag);
  f.inverseDistance = ::bksurface::InverseDistance::ReadFormat(Key(prefix, "InverseDistance."), bag);
  f.nnGridR = ::bksurface::NNGridR::ReadFormat(Key(prefix, "NNGridr"), bag);
  return f;
}

ResamplingFormat Resampling::Format() const noexcept {
  return ResamplingFormat{autoRange_,      intervalCount_,           resamplerType_,    xMax_, xMin_, yMax_, yMin_,
                          kriging_.Format(), inverseDistance_.Format(), nnGridR_.Format()};
}

void Resampling::SetFormat(const ResamplingFormat& f) noexcept {
  autoRange_ = f.autoRange;
  intervalCount_ = f.intervalCount;
  resamplerType_ = f.resamplerType;
  xMax_ = f.xMax;
  xMin_ = f.xMin;
  yMax_ = f.yMax;
  yMin_ = f.yMin;
  kriging_.SetFormat(f.kriging);
  inverseDistance_.SetFormat(f.inverseDistance);
  nnGridR_.SetFormat(f.nnGridR);
  RecomputeIntervals();
}

}  // namespace bksurface
