// Resampling settings.
#include "gridding/Resampling.h"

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

}  // namespace bksurface
