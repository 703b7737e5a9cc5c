// Line: the format of every line the control draws (axis lines, face edges and grids, mesh, hulls,
// contour lines, marker edges, the cursor).
#pragma once

#include <cstdint>
#include <string_view>

#include "format/FormatObject.h"
#include "format/FormatProperties.h"
#include "format/FormatTypes.h"

namespace bksurface {

class PropertyBag;

/// The three values of a line (their defaults are declared in Line::Properties).
struct LineFormat {
  OleColor color = 0;
  int32_t drawStyle = 0;
  /// Width [px]; 0 means that the line is not drawn.
  int32_t width = 0;
  bool operator==(const LineFormat&) const = default;
};

class Line : public FormatObject {
public:
  /// "Color" (default black), "DrawStyle" (solid, an EDrawStyle), "Width" (1), in this order.
  static const FormatProperties<LineFormat>& Properties();

  /// A line with the defaults: black, solid, width 1.
  Line() : format_(Properties().Initial()) {}

  OleColor Color() const noexcept { return format_.color; }
  /// Raises "Color".
  void SetColor(OleColor color);
  /// An EDrawStyle; a value read from a bag may lie outside it.
  int32_t DrawStyle() const noexcept { return format_.drawStyle; }
  /// 0 to 4, else error 5 from "bkSurface.Line"; raises "DrawStyle".
  void SetDrawStyle(int32_t drawStyle);
  /// Width [px], stored as given.
  int32_t Width() const noexcept { return format_.width; }
  /// Raises "Width".
  void SetWidth(int32_t width);
  /// The let of a declared member: checked by the declaration, stored, its change raised.
  template <class T, class V>
  void Set(T LineFormat::*member, V value) {
    PropertyChanged.Raise(Properties().Store(format_, member, value));
  }

  // Internal operations of the control's own classes.
  /// Black, solid, width 1; no event.
  void ApplyDefaults() { format_ = Properties().Initial(); }
  /// prefix + "Color" (default 0), "DrawStyle" (0), "Width" (1), in this order.
  void WriteProperties(std::string_view prefix, PropertyBag& bag) const;
  /// The same keys, stored unchecked, no event.
  void ReadProperties(std::string_view prefix, const PropertyBag& bag) { format_ = ReadFormat(prefix, bag); }
  /// The three values under the prefix, each key's default where it is absent.
  static LineFormat ReadFormat(std::string_view prefix, const PropertyBag& bag);
  const LineFormat& Format() const noexcept { return format_; }
  /// Stores the three values as they are; no event.
  void SetFormat(const LineFormat& format) noexcept { format_ = format; }

private:
  LineFormat format_;
};

/// Copies a master line into another through the other's lets, Color, DrawStyle and Width in this
/// order, so that it raises its three events (how an owner imposes its master line on its children).
/// A master style outside the enumeration (read from a bag) is refused by the let, error 5, after
/// the colour was copied.
void CopyLineFormat(const Line& master, Line& target);

}  // namespace bksurface
