// Cursor: the plot cursor, a point of the axis box drawn in a line format, either at the values the
// host sets or, on a 2-D plot in mouse-tracking mode, under the mouse. The control reads the values
// and never writes them.
#pragma once

#include <cstdint>
#include <string_view>

#include "format/FormatObject.h"
#include "format/FormatTypes.h"
#include "format/Line.h"

namespace bksurface {

class PropertyBag;

/// The values of a cursor, its line's included (their defaults are declared in Cursor::Properties).
struct CursorFormat {
  int32_t mode = 0;
  bool visible = false;
  double xValue = 0.0;
  double yValue = 0.0;
  double zValue = 0.0;
  LineFormat line;
  bool operator==(const CursorFormat&) const = default;
};

class Cursor : public FormatObject {
public:
  /// A line with the line defaults; mode manual (0), hidden, at (0, 0, 0). The control's
  /// ApplyDefaults gives the cursor its defaults.
  Cursor();

  /// "Mode" (mouse tracking, an ECursorMode), "Visible" (false), then "XValue", "YValue", "ZValue"
  /// (0.0, kept by ApplyDefaults) without the prefix, then the line under "Line.".
  static const FormatProperties<CursorFormat>& Properties();

  /// The cursor's line; its changes are raised by the cursor with the line's own names.
  bksurface::Line& Line() noexcept { return line_; }
  const bksurface::Line& Line() const noexcept { return line_; }
  /// An ECursorMode; a value read from a bag may lie outside it.
  int32_t Mode() const noexcept { return s_.mode; }
  /// 0 or 1, else error 5 from "bkSurface.Cursor"; the current mode does nothing; raises "Mode".
  void SetMode(int32_t mode);
  bool Visible() const noexcept { return s_.visible; }
  /// Always stored; raises "Visible", also when unchanged.
  void SetVisible(bool visible);
  /// The cursor's point [data units].
  double XValue() const noexcept { return s_.xValue; }
  double YValue() const noexcept { return s_.yValue; }
  double ZValue() const noexcept { return s_.zValue; }
  /// A value equal to the current one (or not a number) does nothing; another one is stored and
  /// raises "XValue", "YValue" or "ZValue". A current value that is not a number (read from a bag)
  /// gives way to any number.
  void SetXValue(double value);
  void SetYValue(double value);
  void SetZValue(double value);
  /// Lets by the declared property: each value goes to that property's setter above (error 5 from
  /// "bkSurface.Cursor" for a member the declaration does not hold as such).
  void Let(int32_t CursorFormat::*member, int32_t value);
  void Let(bool CursorFormat::*member, bool value);
  void Let(double CursorFormat::*member, double value);
  template <class T>
  void Let(T CursorFormat::*, const T&) {
    RaiseInvalidValue("Cursor");
  }

  // Internal operations.
  /// Line defaults, mouse-tracking mode, hidden; the point stays. No event.
  void ApplyDefaults();
  /// prefix + "Mode" (default 1), prefix + "Visible" (false), then "XValue", "YValue", "ZValue"
  /// (0.0) without the prefix, then the line under prefix + "Line.".
  void WriteProperties(std::string_view prefix, PropertyBag& bag) const;
  /// The same keys, the three values looked up under the bare keys only; unchecked, no event.
  void ReadProperties(std::string_view prefix, const PropertyBag& bag);
  static CursorFormat ReadFormat(std::string_view prefix, const PropertyBag& bag);
  CursorFormat Format() const noexcept;

private:
  bool SetValue(double& field, double value);

  bksurface::Line line_;
  /// The cursor's own values (s_.line is not used: the line holds its own).
  CursorFormat s_;
  bool loading_ = false;
};

}  // namespace bksurface
