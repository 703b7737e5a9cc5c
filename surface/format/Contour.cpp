// Contour level and colour-map entry.
#include "format/Contour.h"

#include "format/PropertyBag.h"

namespace bksurface {

// Declares the stored values of a contour level and of a colour-map entry: key, member, default
// and, for the line style, the permitted range. Initial values, reads and writes in both classes
// come from these tables. The contour's single-value setters go through Set, which stores by the
// table and raises the change event, whereas SetLevel writes the members directly and silently.
const FormatProperties<ContourLevel>& Contour::Properties() {
  static const FormatProperties<ContourLevel> properties = [] {
    FormatProperties<ContourLevel> p("Contour");
    p.Add("LineDrawStyle", &ContourLevel::lineDrawStyle, bkcDrawStyleSolid)
        .Check(InRange<bkcDrawStyleSolid, bkcDrawStyleDashDotDot>);
    // A new contour starts with width 0, but a bag without this key reads as width 1.
    p.Add("LineWidth", &ContourLevel::lineWidth, 0).Absent(1);
    p.Add("Value", &ContourLevel::value, 0.0);
    p.Add("ColorBelow", &ContourLevel::colorBelow, 0);
    p.Add("Color", &ContourLevel::color, 0);
    return p;
  }();
  return properties;
}

const FormatProperties<ColorLevelFormat>& ColorLevel::Properties() {
  static const FormatProperties<ColorLevelFormat> properties = [] {
    FormatProperties<ColorLevelFormat> p("ColorLevel");
    p.Add("ColorBelow", &ColorLevelFormat::colorBelow, 0);
    p.Add("Color", &ColorLevelFormat::color, 0);
    p.Add("Value", &ColorLevelFormat::value, 0.0);
    return p;
  }();
  return properties;
}

void Contour::SetColor(OleColor color) { Set(&ContourLevel::color, color); }

void Contour::SetColorBelow(OleColor color) { Set(&ContourLevel::colorBelow, color); }

void Contour::SetLineDrawStyle(int32_t drawStyle) { Set(&ContourLevel::lineDrawStyle, drawStyle); }

void Contour::SetLineWidth(int32_t width) { Set(&ContourLevel::lineWidth, width); }

void Contour::SetLevel(double value, OleColor color, OleColor colorBelow) noexcept {
  level_.value = value;
  // Colour 0 is black and a real choice, so only negative values mean "keep": SetLevel(5.0, -1, 0)
  // changes the value and the lower colour alone.
  if (color >= 0) level_.color = color;
  if (colorBelow >= 0) level_.colorBelow = colorBelow;
}

}  // namespace bksurface
