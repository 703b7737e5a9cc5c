// Line format.
#include "format/Line.h"

#include "format/PropertyBag.h"

namespace bksurface {

// Keeps a line's three properties in one table, built on the first call and shared by every line,
// so that key names, defaults and the style check live in one place. The setters store through
// Set, which also raises the change, while ReadFormat only hands back values.
const FormatProperties<LineFormat>& Line::Properties() {
  static const FormatProperties<LineFormat> properties = [] {
    FormatProperties<LineFormat> p("Line");
    p.Add("Color", &LineFormat::color, 0);
    p.Add("DrawStyle", &LineFormat::drawStyle, bkcDrawStyleSolid).Check(InRange<bkcDrawStyleSolid, bkcDrawStyleDashDotDot>);
    p.Add("Width", &LineFormat::width, 1);
    return p;
  }();
  return properties;
}

void Line::SetColor(OleColor color) { Set(&LineFormat::color, color); }

void Line::SetDrawStyle(int32_t drawStyle) { Set(&LineFormat::drawStyle, drawStyle); }

void Line::SetWidth(int32_t width) { Set(&LineFormat::width, width); }

void Line::WriteProperties(std::string_view prefix, PropertyBag& bag) const { Properties().Write(prefix, bag, format_); }

LineFormat Line::ReadFormat(std::string_view prefix, const PropertyBag& bag) { return Properties().Read(prefix, bag); }

void CopyLineFormat(const Line& master, Line& target) {
  // Going through Set instead of SetFormat is what makes the target check each value and raise its
  // events.
  Line::Properties().CopyThroughLets(master.Format(), [&](auto member, auto value) { target.Set(member, value); });
}

}  // namespace bksurface
