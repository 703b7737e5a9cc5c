// Contour level and colour-map entry.
#include "format/Contour.h"

#include "format/PropertyBag.h"

namespace bksurface {

void Contour::SetColor(OleColor color) {
  level_.color = color;
  PropertyChanged.Raise("Color");
}

void Contour::SetColorBelow(OleColor color) {
  level_.colorBelow = color;
  PropertyChanged.Raise("ColorBelow");
}

void Contour::SetLineDrawStyle(int32_t drawStyle) {
  if (drawStyle < bkcDrawStyleSolid || drawStyle > bkcDrawStyleDashDotDot) RaiseInvalidValue("Contour");
  level_.lineDrawStyle = drawStyle;
  PropertyChanged.Raise("LineDrawStyle");
}

void Contour::SetLineWidth(int32_t width) {
  level_.lineWidth = width;
  PropertyChanged.Raise("LineWidth");
}

void Contour::SetLevel(double value, OleColor color, OleColor colorBelow) noexcept {
  level_.value = value;
  if (color >= 0) level_.color = color;
  if (colorBelow >= 0) level_.colorBelow = colorBelow;
}

void Contour::WriteProperties(std::string_view prefix, PropertyBag& bag) const {
  bag.WriteLong(Key(prefix, "LineDrawStyle"), level_.lineDrawStyle);
  bag.WriteLong(Key(prefix, "LineWidth"), level_.lineWidth);
  bag.WriteDouble(Key(prefix, "Value"), level_.value);
  bag.WriteLong(Key(prefix, "ColorBelow"), level_.colorBelow);
  bag.WriteLong(Key(prefix, "Color"), level_.color);
}

ContourLevel Contour::ReadLevel(std::string_view prefix, const PropertyBag& bag) {
  ContourLevel l;
  l.lineDrawStyle = bag.ReadLong(Key(prefix, "LineDrawStyle"), bkcDrawStyleSolid);
  l.lineWidth = bag.ReadLong(Key(prefix, "LineWidth"), 1);
  l.value = bag.ReadDouble(Key(prefix, "Value"), 0.0);
  l.colorBelow = bag.ReadLong(Key(prefix, "ColorBelow"), 0);
  l.color = bag.ReadLong(Key(prefix, "Color"), 0);
  return l;
}

void ColorLevel::WriteProperties(std::string_view prefix, PropertyBag& bag) const {
  bag.WriteLong(Key(prefix, "ColorBelow"), colorBelow_);
  bag.WriteLong(Key(prefix, "Color"), color_);
  bag.WriteDouble(Key(prefix, "Value"), value_);
}

void ColorLevel::ReadProperties(std::string_view prefix, const PropertyBag& bag) {
  const OleColor colorBelow = bag.ReadLong(Key(prefix, "ColorBelow"), 0);
  const OleColor color = bag.ReadLong(Key(prefix, "Color"), 0);
  const double value = bag.ReadDouble(Key(prefix, "Value"), 0.0);
  colorBelow_ = colorBelow;
  color_ = color;
  value_ = value;
}

}  // namespace bksurface
