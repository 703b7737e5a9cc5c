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

/// The values of a marker, its edge line's included.
struct MarkerFormat {
  OleColor fillColor = 65535;
  bool edgeVisible = true;
  bool fillVisible = true;
  int32_t shape = bkcMarkerShape3DCube;
  double size = 3.0;
  bool visible = false;
  LineFormat edgeLine{0, bkcDrawStyleSolid, 2};
  bool operator==(const MarkerFormat&) const = default;
};

class Marker : public FormatObject {
public:
  /// A marker with its defaults (ApplyDefaults).
  Marker();

  /// The outline; any change of it raises the marker's PropertyChanged with "EdgeLine.".
  Line& EdgeLine() noexcept { return edgeLine_; }
  const Line& EdgeLine() const noexcept { return edgeLine_; }
  bool EdgeVisible() const noexcept { return edgeVisible_; }
  /// Raises "EdgeVisible".
  void SetEdgeVisible(bool visible);
  OleColor FillColor() const noexcept { return fillColor_; }
  /// Raises "FillColor".
  void SetFillColor(OleColor color);
  bool FillVisible() const noexcept { return fillVisible_; }
  /// Raises "FillVisible".
  void SetFillVisible(bool visible);
  /// An EDataMarkerShape; a value read from a bag may lie outside it.
  int32_t Shape() const noexcept { return shape_; }
  /// 0, 1 or 10 to 14, else error 5 from "bkSurface.Marker"; raises "Shape".
  void SetShape(int32_t shape);
  /// Size: for the solid shapes, the half-size is Size / 200 of each axis' normalised range.
  double Size() const noexcept { return size_; }
  /// Raises "Size".
  void SetSize(double size);
  bool Visible() const noexcept { return visible_; }
  /// Raises "Visible".
  void SetVisible(bool visible);

  /// Whether a shape is one of the two solid shapes drawn in the box.
  static bool IsSolidShape(int32_t shape) noexcept { return shape == bkcMarkerShape3DCube || shape == bkcMarkerShape3DPyramid; }

  // Internal operations.
  /// Yellow fill, fill and edge shown, cube, size 3, hidden; edge line black, solid, width 2. No event.
  void ApplyDefaults() noexcept { SetFormat(MarkerFormat{}); }
  /// "FillColor", "EdgeVisible", "FillVisible", "Shape", "Size", "Visible", then the edge line under "EdgeLine.".
  void WriteProperties(std::string_view prefix, PropertyBag& bag) const;
  /// The same keys (the edge line with the line's own read defaults, width 1), unchecked, no event.
  void ReadProperties(std::string_view prefix, const PropertyBag& bag) { SetFormat(ReadFormat(prefix, bag)); }
  static MarkerFormat ReadFormat(std::string_view prefix, const PropertyBag& bag);
  MarkerFormat Format() const noexcept;
  /// Stores every value as it is; no event.
  void SetFormat(const MarkerFormat& format) noexcept;

private:
  Line edgeLine_;
  bool edgeVisible_ = true;
  OleColor fillColor_ = 65535;
  bool fillVisible_ = true;
  int32_t shape_ = bkcMarkerShape3DCube;
  double size_ = 3.0;
  bool visible_ = false;
};

}  // namespace bksurface
