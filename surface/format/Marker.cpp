// Data marker format.
#include "format/Marker.h"

#include "format/PropertyBag.h"

namespace bksurface {

// Declares the marker's own values and its nested edge line in one shared table that drives
// defaults, storing, reading and writing. The edge line is a live Line object with its own state,
// so Format and SetFormat join and split the two parts.
const FormatProperties<MarkerFormat>& Marker::Properties() {
  static const FormatProperties<MarkerFormat> properties = [] {
    FormatProperties<MarkerFormat> p("Marker");
    p.Add("FillColor", &MarkerFormat::fillColor, 65535);
    p.Add("EdgeVisible", &MarkerFormat::edgeVisible, true);
    p.Add("FillVisible", &MarkerFormat::fillVisible, true);
    // The enumeration has a gap, so a plain range check would let 2 to 9 through.
    p.Add("Shape", &MarkerFormat::shape, bkcMarkerShape3DCube).Check(IsShape);
    p.Add("Size", &MarkerFormat::size, 3.0);
    p.Add("Visible", &MarkerFormat::visible, false);
    p.Child("EdgeLine.", &MarkerFormat::edgeLine, Line::Properties(), LineFormat{0, bkcDrawStyleSolid, 2});
    return p;
  }();
  return properties;
}

Marker::Marker() {
  ApplyDefaults();
  edgeLine_.PropertyChanged.Subscribe([this](const std::string&) { PropertyChanged.Raise("EdgeLine."); });
}

void Marker::SetEdgeVisible(bool visible) { Set(&MarkerFormat::edgeVisible, visible); }

void Marker::SetFillColor(OleColor color) { Set(&MarkerFormat::fillColor, color); }

void Marker::SetFillVisible(bool visible) { Set(&MarkerFormat::fillVisible, visible); }

void Marker::SetShape(int32_t shape) { Set(&MarkerFormat::shape, shape); }

void Marker::SetSize(double size) { Set(&MarkerFormat::size, size); }

void Marker::SetVisible(bool visible) { Set(&MarkerFormat::visible, visible); }

MarkerFormat Marker::Format() const noexcept {
  MarkerFormat f = s_;
  // The edge line inside s_ goes stale once edgeLine_ is changed directly, so the live values
  // replace it.
  f.edgeLine = edgeLine_.Format();
  return f;
}

void Marker::SetFormat(const MarkerFormat& f) noexcept {
  s_ = f;
  // Line::SetFormat raises nothing, so the handler set up in the constructor stays quiet.
  edgeLine_.SetFormat(f.edgeLine);
}

}  // namespace bksurface
