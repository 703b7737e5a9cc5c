// Kriging resampler settings.
#include "gridding/Kriging.h"

#include "format/FormatTypes.h"
#include "format/PropertyBag.h"

namespace bksurface {

namespace {

// Holds the kriging settings behind setters that store and announce real changes only, and moves
// them to and from a KrigingFormat as a whole. The Let overloads turn a member pointer into a call
// of the matching setter, so they raise the same events. Defaults and loaded values go through
// SetFormat instead, which raises none. Names and defaults for the property bag come from one
// static declaration.
bool Differs(double a, double b) { return a < b || a > b; }

}  // namespace

void Kriging::SetAutoSetRange(bool value) {
  if (value == autoSetRange_) return;
  // Stored before the event, so a handler that reads the property back sees the new value; the
  // other setters keep this order.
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
  // NaN compares as not different, so this setter ignores it; the range and sill setters do the
  // same.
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

void Kriging::Let(bool KrigingFormat::*member, bool value) {
  // Members of one type share an overload, so the pointer's value picks the setter.
  if (member == &KrigingFormat::autoSetRange) return SetAutoSetRange(value);
  if (member == &KrigingFormat::blockMode) return SetBlockMode(value);
  RaiseInvalidValue(Properties().ClassName());
}

void Kriging::Let(EKrigingModelSemiVariogramType KrigingFormat::*member, EKrigingModelSemiVariogramType value) {
  if (member == &KrigingFormat::model) return SetModelSemiVariogram(value);
  RaiseInvalidValue(Properties().ClassName());
}

void Kriging::Let(double KrigingFormat::*member, double value) {
  if (member == &KrigingFormat::nugget) return SetNugget(value);
  if (member == &KrigingFormat::range) return SetRange(value);
  if (member == &KrigingFormat::sill) return SetSill(value);
  RaiseInvalidValue(Properties().ClassName());
}

const FormatProperties<KrigingFormat>& Kriging::Properties() {
  // Built once, on the first call, and shared by all Kriging objects.
  static const FormatProperties<KrigingFormat> properties = [] {
    using F = KrigingFormat;
    FormatProperties<F> p("Kriging");
    // These defaults differ from KrigingFormat's own initialisers: a plain KrigingFormat{} has
    // false here and 0 for the sill, not true and 2.
    p.Add("AutoSetRange", &F::autoSetRange, true);
    p.Add("BlockMode", &F::blockMode, true);
    p.Enumeration("ModelSemiVariogram", &F::model, bkcKrigingMSVLinear);
    p.Add("Nugget", &F::nugget, 1.0);
    p.Add("Range", &F::range, 1.0);
    p.Add("Sill", &F::sill, 2.0);
    return p;
  }();
  return properties;
}

void Kriging::ApplyDefaults() { SetFormat(Properties().Initial()); }

void Kriging::WriteProperties(std::string_view prefix, PropertyBag& bag) const { Properties().Write(prefix, bag, Format()); }

KrigingFormat Kriging::Format() const noexcept {
  // Filled by position, so the order must follow KrigingFormat's members; nugget_ and range_
  // swapped would still compile.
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
