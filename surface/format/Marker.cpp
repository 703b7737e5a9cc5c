// Data marker format.
#include "format/Marker.h"

#include "format/PropertyBag.h"

namespace bksurface {

Marker::Marker() {
  ApplyDefaults();
  edgeLine_.PropertyChanged.Subscribe([this](const std::string&) { PropertyChanged.Raise("EdgeLine."); });
}

void Marker::SetEdgeVisible(bool visible) {
  edgeVisible_ = visible;
  PropertyChanged.Raise("EdgeVisible");
}

void Marker::SetFillColor(OleColor color) {
  fillColor_ = color;
  PropertyChanged.Raise("FillColor");
}

void Marker::SetFillVisible(bool visible) {
  fillVisible_ = visible;
  PropertyChanged.Raise("FillVisible");
}

void Marker::SetShape(int32_t shape) {
  if (!IsSolidShape(shape) && !(shape >= bkcMarkerShape2DSquare && shape <= bkcMarkerShape2DCross)) RaiseInvalidValue("Marker");
  shape_ = shape;
  PropertyChanged.Raise("Shape");
}

void Marker::SetSize(double size) {
  size_ = size;
  PropertyChanged.Raise("Size");
}

void Marker::SetVisible(bool visible) {
  visible_ = visible;
  PropertyChanged.Raise("Visible");
}

void Marker::WriteProperties(std::string_view prefix, PropertyBag& bag) const {
  bag.WriteLong(Key(prefix, "FillColor"), fillColor_);
  bag.WriteBoolean(Key(prefix, "EdgeVisible"), edgeVisible_);
  bag.WriteBoolean(Key(prefix, "FillVisible"), fillVisible_);
  bag.WriteLong(Key(prefix, "Shape"), shape_);
  bag.WriteDouble(Key(prefix, "Size"), size_);
  bag.WriteBoolean(Key(prefix, "Visible"), visible_);
  edgeLine_.WriteProperties(Key(prefix, "EdgeLine."), bag);
}

MarkerFormat Marker::ReadFormat(std::string_view prefix, const PropertyBag& bag) {
  MarkerFormat f;
  f.fillColor = bag.ReadLong(Key(prefix, "FillColor"), 65535);
  f.edgeVisible = bag.ReadBoolean(Key(prefix, "EdgeVisible"), true);
  f.fillVisible = bag.ReadBoolean(Key(prefix, "FillVisible"), true);
  f.shape = bag.ReadLong(Key(prefix, "Shape"), bkcMarkerShape3DCube);
  f.size = bag.ReadDouble(Key(prefix, "Size"), 3.0);
  f.visible = bag.ReadBoolean(Key(prefix, "Visible"), false);
  f.edgeLine = Line::ReadFormat(Key(prefix, "EdgeLine."), bag);
  return f;
}

MarkerFormat Marker::Format() const noexcept {
  return MarkerFormat{fillColor_, edgeVisible_, fillVisible_, shape_, size_, visible_, edgeLine_.Format()};
}

void Marker::SetFormat(const MarkerFormat& f) noexcept {
  fillColor_ = f.fillColor;
  edgeVisible_ = f.edgeVisible;
  fillVisible_ = f.fillVisible;
  shape_ = f.shape;
  size_ = f.size;
  visible_ = f.visible;
  edgeLine_.SetFormat(f.edgeLine);
}

}  // namespace bksurface
