// Kriging resampler settings.
#include "gridding/Kriging.h"

#include "format/FormatTypes.h"
#include "format/PropertyBag.h"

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

void Kriging::WriteProperties(std::string_view prefix, PropertyBag& bag) const {
  bag.WriteBoolean(Key(prefix, "AutoSetRange"), autoSetRange_);
  bag.WriteBoolean(Key(prefix, "BlockMode"), blockMode_);
  bag.WriteLong(Key(prefix, "ModelSemiVariogram"), model_);
  bag.WriteDouble(Key(prefix, "Nugget"), nugget_);
  bag.WriteDouble(Key(prefix, "Range"), range_);
  bag.WriteDouble(Key(prefix, "Sill"), sill_);
}

KrigingFormat Kriging::ReadFormat(std::string_view prefix, const PropertyBag& bag) {
  KrigingFormat f;
  f.autoSetRange = bag.ReadBoolean(Key(prefix, "AutoSetRange"), true);
  f.blockMode = bag.ReadBoolean(Key(prefix, "BlockMode"), true);
  f.model = static_cast<EKrigingModelSemiVariogramType>(bag.ReadLong(Key(prefix, "ModelSemiVariogram"), 0));
  f.nugget = bag.ReadDouble(Key(prefix, "Nugget"), 1.0);
  f.range = bag.ReadDouble(Key(prefix, "Range"), 1.0);
  f.sill = bag.ReadDouble(Key(prefix, "Sill"), 2.0);
  return f;
}

KrigingFormat Kriging::Format() const noexcept {
  return KrigingFormat{autoSetRange_, blockMode_, model_, nugget_, range_, sill_};
}

void Kriging::SetFormat(const KrigingFormat& f) noexcept {
  autoSetRange_ = f.autoSetRange;
  blockMode_ = f.blockMode;
  model_ = f.model;
  nugget_ = f.nugget;
  range_ = f.range;
  sill_ = f.sill;
}

}  // namespace bksurface
