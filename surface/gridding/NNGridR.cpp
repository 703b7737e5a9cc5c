// Natural-neighbour resampler settings.
#include "gridding/NNGridR.h"

#include "format/FormatTypes.h"
#include "format/PropertyBag.h"

namespace bksurface {

void NNGridR::SetTaughtness(double value) {
  if (value < 0.0) value = 0.0;
  if (value > 1.0) value = 1.0;
  // Tautness 0.25 is stored as 1.5, and 2 is clamped to 1 and stored as 3. A NaN passes both
  // clamps, but Set finds it neither below nor above the field and so drops it without an event.
  Set(bi_, 2.0 * value + 1.0, "BI");
}

void NNGridR::Let(bool NNGridRFormat::*member, bool value) {
  if (member == &NNGridRFormat::iGrad) return SetUseGradients(value);
  RaiseInvalidValue(Properties().ClassName());
}

void NNGridR::Let(double NNGridRFormat::*member, double value) {
  if (member == &NNGridRFormat::bi) return SetBI(value);
  RaiseInvalidValue(Properties().ClassName());
}

// Assigns the fields directly because Set would raise events. Until this runs, bi_ is 0 and
// Taughtness() gives -0.5; the 1.0 set here makes it 0.
void NNGridR::ApplyDefaults() {
  magX_ = magY_ = magZ_ = 1;
  iChoro_ = densi_ = iGrad_ = nonNeg_ = false;
  extrap_ = true;
  nuldat_ = 0;
  sDip_ = rads_ = optim_ = updir_ = false;
  bi_ = 1.0;
  bj_ = 3.0;
  horiLap_ = 1.0;
  vertLap_ = 1.0;
  clipToFloor_ = false;
  floor_ = 0.0;
}

// Built once, on the first call, then shared by all instances. The defaults given here repeat
// those in ApplyDefaults and NNGridRFormat, so change them together.
const FormatProperties<NNGridRFormat>& NNGridR::Properties() {
  static const FormatProperties<NNGridRFormat> properties = [] {
    FormatProperties<NNGridRFormat> p("NNGridR");
    p.Add("BI", &NNGridRFormat::bi, 1.0);
    p.Add("IGrad", &NNGridRFormat::iGrad, false);
    return p;
  }();
  return properties;
}

void NNGridR::WriteProperties(std::string_view prefix, PropertyBag& bag) const { Properties().Write(prefix, bag, Format()); }

// Touches no object: ReadProperties calls SetFormat only after this has returned, so an exception
// here leaves the old settings whole.
NNGridRFormat NNGridR::ReadFormat(std::string_view prefix, const PropertyBag& bag) { return Properties().Read(prefix, bag); }

}  // namespace bksurface
