// Plot cursor.
#include "format/Cursor.h"

#include <cmath>

#include "format/PropertyBag.h"

namespace bksurface {

Cursor::Cursor() {
  line_.PropertyChanged.Subscribe([this](const std::string& name) {
    if (!loading_) PropertyChanged.Raise(name);
  });
}

void Cursor::SetMode(int32_t mode) {
  if (mode < bkcCursorModeManual || mode > bkcCursorModeTrackMouse) RaiseInvalidValue("Cursor");
  if (mode == mode_) return;
  mode_ = mode;
  if (!loading_) PropertyChanged.Raise("Mode");
}

void Cursor::SetVisible(bool visible) {
  visible_ = visible;
  if (!loading_) PropertyChanged.Raise("Visible");
}

bool Cursor::SetValue(double& field, double value) {
  if (std::isnan(value)) return false;
  if (!std::isnan(field) && value == field) return false;
  field = value;
  return !loading_;
}

void Cursor::SetXValue(double value) {
  if (SetValue(xValue_, value)) PropertyChanged.Raise("XValue");
}

void Cursor::SetYValue(double value) {
  if (SetValue(yValue_, value)) PropertyChanged.Raise("YValue");
}

void Cursor::SetZValue(double value) {
  if (SetValue(zValue_, value)) PropertyChanged.Raise("ZValue");
}

void Cursor::ApplyDefaults() {
  const FlagScope loading(loading_);
  line_.ApplyDefaults();
  mode_ = bkcCursorModeTrackMouse;
  visible_ = false;
}

void Cursor::WriteProperties(std::string_view prefix, PropertyBag& bag) const {
  bag.WriteLong(Key(prefix, "Mode"), mode_);
  bag.WriteBoolean(Key(prefix, "Visible"), visible_);
  bag.WriteDouble("XValue", xValue_);
  bag.WriteDouble("YValue", yValue_);
  bag.WriteDouble("ZValue", zValue_);
  line_.WriteProperties(Key(prefix, "Line."), bag);
}

CursorFormat Cursor::ReadFormat(std::string_view prefix, const PropertyBag& bag) {
  CursorFormat f;
  f.mode = bag.ReadLong(Key(prefix, "Mode"), bkcCursorModeTrackMouse);
  f.visible = bag.ReadBoolean(Key(prefix, "Visible"), false);
  f.xValue = bag.ReadDouble("XValue", 0.0);
  f.yValue = bag.ReadDouble("YValue", 0.0);
  f.zValue = bag.ReadDouble("ZValue", 0.0);
  f.line = bksurface::Line::ReadFormat(Key(prefix, "Line."), bag);
  return f;
}

void Cursor::ReadProperties(std::string_view prefix, const PropertyBag& bag) {
  const CursorFormat f = ReadFormat(prefix, bag);
  const FlagScope loading(loading_);
  mode_ = f.mode;
  visible_ = f.visible;
  xValue_ = f.xValue;
  yValue_ = f.yValue;
  zValue_ = f.zValue;
  line_.SetFormat(f.line);
}

CursorFormat Cursor::Format() const noexcept { return CursorFormat{mode_, visible_, xValue_, yValue_, zValue_, line_.Format()}; }

}  // namespace bksurface
