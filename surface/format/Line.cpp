// Line format.
#include "format/Line.h"

#include "format/PropertyBag.h"

namespace bksurface {

void Line::SetColor(OleColor color) {
  format_.color = color;
  PropertyChanged.Raise("Color");
}

void Line::SetDrawStyle(int32_t drawStyle) {
  if (drawStyle < bkcDrawStyleSolid || drawStyle > bkcDrawStyleDashDotDot) RaiseInvalidValue("Line");
  format_.drawStyle = drawStyle;
  PropertyChanged.Raise("DrawStyle");
}

void Line::SetWidth(int32_t width) {
  format_.width = width;
  PropertyChanged.Raise("Width");
}

void Line::WriteProperties(std::string_view prefix, PropertyBag& bag) const {
  bag.WriteLong(Key(prefix, "Color"), format_.color);
  bag.WriteLong(Key(prefix, "DrawStyle"), format_.drawStyle);
  bag.WriteLong(Key(prefix, "Width"), format_.width);
}

LineFormat Line::ReadFormat(std::string_view prefix, const PropertyBag& bag) {
  LineFormat f;
  f.color = bag.ReadLong(Key(prefix, "Color"), 0);
  f.drawStyle = bag.ReadLong(Key(prefix, "DrawStyle"), bkcDrawStyleSolid);
  f.width = bag.ReadLong(Key(prefix, "Width"), 1);
  return f;
}

void CopyLineFormat(const Line& master, Line& target) {
  const LineFormat m = master.Format();
  target.SetColor(m.color);
  target.SetDrawStyle(m.drawStyle);
  target.SetWidth(m.width);
}

}  // namespace bksurface
