// Marker: the format of the data-point markers of a view (its DataMarkersMaster): a solid shape
// drawn in the box or a flat one drawn on the screen, its size, fill and edge.
#pragma once

#include <cstdint>
#include <string_view>

#include "format/FormatObject.h"
#include "format/FormatTypes.h"
#include "format/Line.h"

namespace bksurface {

class PropertyBag;

/// The values of a marker, its edge line's included (their defaults are declared in
/// Marker::Properties).
struct MarkerFormat {
  OleColor fillColor = 0;
  bool edgeVisible = false;
  bool fillVisible = false;
  int32_t shape = 0;
  double size = 0.0;
  bool visible = false;
  LineFormat edgeLine;
  bool operator==(const MarkerFormat&) const = default;
};

class Marker : public FormatObject {
public:
  /// "FillColor" (yellow), "EdgeVisible" (true), "FillVisible" (true), "Shape" (cube, an
  /// EDataMarkerShape), "Size" (3), "Visible" (false), then the edge line under "EdgeLine."
  /// (black, solid, width 2; read with the line's own absent values, width 1).
  static const FormatProperties<MarkerFormat>& Properties();

  /// A marker with its defaults (ApplyDefaults).
  Marker();

  /// The outline; any change of it raises the marker's PropertyChanged with "EdgeLine.".
  Line& EdgeLine() noexcept { return edgeLine_; }
  const Line& EdgeLine() const noexcept { return edgeLine_; }
  bool EdgeVisible() const noexcept { return s_.edgeVisible; }
  /// Raises "EdgeVisible".
  void SetEdgeVisible(bool visible);
  OleColor FillColor() const noexcept { return s_.fillColor; }
  /// Raises "FillColor".
  void SetFillColor(OleColor color);
  bool FillVisible() const noexcept { return s_.fillVisible; }
  /// Raises "FillVisible".
  void SetFillVisible(bool visible);
  /// An EDataMarkerShape; a value read from a bag may lie outside it.
  int32_t Shape() const noexcept { return s_.shape; }
  /// 0, 1 or 10 to 14, else error 5 from "bkSurface.Marker"; raises "Shape".
  void SetShape(int32_t shape);
  /// Size: for the solid shapes, the half-size is Size / 200 of each axis' normalised range.
  double Size() const noexcept { return s_.size; }
  /// Raises "Size".
  void SetSize(double size);
  bool Visible() const noexcept { return s_.visible; }
  /// Raises "Visible".
  void SetVisible(bool visible);

  /// Whether a shape is one of the two solid shapes drawn in the box.
  static bool IsSolidShape(int32_t shape) noexcept { return shape == bkcMarkerShape3DCube || shape == bkcMarkerShape3DPyramid; }
  /// Whether a shape is one of the enumeration's.
  static bool IsShape(int32_t shape) noexcept {
    return IsSolidShape(shape) || (shape >= bkcMarkerShape2DSquare && shape <= bkcMarkerShape2DCross);
  }

  // Internal operations.
  /// Yellow fill, fill and edge shown, cube, size 3, hidden; edge line black, solid, width 2. No event.
  void ApplyDefaults() { SetFormat(Properties().Initial()); }
  /// "FillColor", "EdgeVisible", "FillVisible", "Shape", "Size", "Visible", then the edge line under "EdgeLine.".
  void WriteProperties(std::string_view prefix, PropertyBag& bag) const { Properties().Write(prefix, bag, Format()); }
  /// The same keys (the edge line with the line's own read defaults, width 1), unchecked, no event.
  void ReadProperties(std::string_view prefix, const PropertyBag& bag) { SetFormat(ReadFormat(prefix, bag)); }
  static MarkerFormat ReadFormat(std::string_view prefix, const PropertyBag& bag) { return Properties().Read(prefix, bag); }
  MarkerFormat Format() const noexcept;
  /// Stores every value as it is; no event.
  void SetFormat(const MarkerFormat& format) noexcept;

private:
  template <class T, class V>
  void Set(T MarkerFormat::*member, V value) {
    PropertyChanged.Raise(Properties().Store(s_, member, value));
  }

  Line edgeLine_;
  /// The marker's own values (s_.edgeLine is not used: the edge line holds its own).
  MarkerFormat s_;
};

}  // namespace bksurface
