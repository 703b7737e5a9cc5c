// Kriging resampler settings.
#include "gridding/Kriging.h"

namespace bksurface {

namespace {

bool Differs(double a, double b) { return a < b || a > b; }

}  // namespace

void Kriging::SetAutoSetRange(bool value) {
  if (value == autoSetRange_) return;
  autoSetRange_ = value;
  PropertyChanged.Raise("AutoSetRange");
}

void Kriging::SetBlockMode(bool value) {
  if (value == blockMode_) return;
  blockMode_ = value;
  PropertyChanged.Raise("BlockMode");
}

void Kriging::SetModelSemiVariogram(EKrigingModelSemiVariogramType value) {
  if (value == model_) return;
  model_ = value;
  PropertyChanged.Raise("ModelSemiVariogram");
}

void Kriging::SetNugget(double value) {
  if (!Differs(value, nugget_)) return;
  nugget_ = value;
  PropertyChanged.Raise("Nugget");
}

void Kriging::SetRange(double value) {
  if (!Differs(value, range_)) return;
  range_ = value;
  PropertyChanged.Raise("Range");
}

void Kriging::SetSill(double value) {
  if (!Differs(value, sill_)) return;
  sill_ = value;
  PropertyChanged.Raise("Sill");
}

void Kriging::ApplyDefaults() {
  autoSetRange_ = true;
  blockMode_ = true;
  model_ = bkcKrigingMSVLinear;
  nugget_ = 1.0;
  range_ = 1.0;
  sill_ = 2.0;
}

}  // namespace bksurface
