// Faces and Face: the three drawn faces of the axis box (in the planes z, y and x constant), each
// with a fill, a grid of major lines and an edge outline, and the master formatting that governs
// all three while UseMasterProperties is set. Faces also draws a face and, along two of its edges,
// the two in-plane axes through the control's axis routines.
//
// Names kept from older callers: DrawXYFace is PlotXYFace (likewise XZ and YZ), DrawAxisLineX is
// PlotXAxisLine, DrawTicksX is PlotXTickMarks (likewise Y and Z).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "format/FormatObject.h"
#include "format/FormatProperties.h"
#include "format/FormatTypes.h"
#include "format/Line.h"
#include "format/ObjectHolder.h"
#include "gridding/CLabel.h"

namespace bksurface {

class Axis;
class Faces;
class PropertyBag;

/// The control's axis routines that a face drawing calls for its two axes (positions in the box's
/// normalised coordinates; the labels placed go into the list given).
class IBoxAxes {
public:
  virtual ~IBoxAxes() = default;
  virtual void DrawXAxis(double y, double z, LabelGroup& labels) = 0;
  virtual void DrawYAxis(double x, double z, LabelGroup& labels) = 0;
  virtual void DrawZAxis(double x, double y, bool keepFirstLabel, bool keepLastLabel, LabelGroup& labels) = 0;
};

/// The persisted values of a face (their defaults are declared in Face::Properties).
struct FaceFormat {
  bool edgeVisible = false;
  OleColor fillColor = 0;
  bool fillVisible = false;
  bool majorGridVisible = false;
  LineFormat edgeLine;
  LineFormat majorGridLine;
  bool operator==(const FaceFormat&) const = default;
};

class Face : public FormatObject {
public:
  /// Two lines with the line defaults; the owner gives the defaults.
  Face();

  /// "EdgeVisible", "FillColor" (white), "FillVisible", "MajorGridVisible" (all shown), then
  /// "EdgeLine." (width 2) and "MajorGridLine." (dotted), read with the line's own absent values.
  static const FormatProperties<FaceFormat>& Properties();

  Line& EdgeLine() noexcept { return edgeLine_; }
  const Line& EdgeLine() const noexcept { return edgeLine_; }
  /// The lets do nothing at all while the owner's masters govern; else store and raise the name.
  bool EdgeVisible() const noexcept { return s_.edgeVisible; }
  void SetEdgeVisible(bool visible);
  OleColor FillColor() const noexcept { return s_.fillColor; }
  void SetFillColor(OleColor color);
  bool FillVisible() const noexcept { return s_.fillVisible; }
  void SetFillVisible(bool visible);
  Line& MajorGridLine() noexcept { return majorGridLine_; }
  const Line& MajorGridLine() const noexcept { return majorGridLine_; }
  bool MajorGridVisible() const noexcept { return s_.majorGridVisible; }
  void SetMajorGridVisible(bool visible);
  /// The let of a declared property, as the lets above (the property pages bind their boxes through it).
  template <class T, class V>
  void Let(T FaceFormat::*member, V value) {
    if (UsesMasterProperties()) return;
    PropertyChanged.Raise(Properties().Store(s_, member, value));
  }

  // Internal operations.
  /// White fill, fill, edges and grid shown, edge width 2, dotted grid; no event.
  void ApplyDefaults();
  /// "EdgeVisible", "FillColor", "FillVisible", "MajorGridVisible", then "EdgeLine." and "MajorGridLine.".
  void WriteProperties(std::string_view prefix, PropertyBag& bag) const;
  void ReadProperties(std::string_view prefix, const PropertyBag& bag) { SetFormat(ReadFormat(prefix, bag)); }
  static FaceFormat ReadFormat(std::string_view prefix, const PropertyBag& bag);
  FaceFormat Format() const;
  /// Stores the values; no event.
  void SetFormat(const FaceFormat& format);
  void SetHolder(const Faces& faces);

private:
  bool UsesMasterProperties() const;
  const Faces* Owner() const;
  void OnLineChanged(bool edge);

  Line edgeLine_;
  Line majorGridLine_;
  /// The face's own values (the lines' formats in it are not used: the lines hold their own).
  FaceFormat s_;
  std::shared_ptr<CObjectHolder<const Faces>> holder_;
  bool guard_ = false;
};

/// The persisted values of the faces object, its three faces included (their defaults are
/// declared in Faces::Properties).
struct FacesFormat {
  OleColor fillColorMaster = 0;
  bool fillVisibleMaster = false;
  bool majorGridVisibleMaster = false;
  bool edgeVisibleMaster = false;
  bool useMasterProperties = false;
  LineFormat edgeLineMaster;
  LineFormat majorGridLineMaster;
  FaceFormat xy, xz, yz;
  bool operator==(const FacesFormat&) const = default;
};

class Faces : public FormatObject {
public:
  static constexpr std::string_view kSource = "bkSurface.Faces";

  Faces();

  /// "FillColorMaster", "FillVisibleMaster", "MajorGridVisibleMaster", "EdgeVisibleMaster",
  /// "UseMasterProperties", "EdgeLineMaster.", "MajorGridLineMaster.", then the faces under
  /// "XYFace.", "XZFace.", "YZFace."; the masters' defaults are the faces'.
  static const FormatProperties<FacesFormat>& Properties();

  Line& EdgeLineMaster() noexcept { return edgeLineMaster_; }
  const Line& EdgeLineMaster() const noexcept { return edgeLineMaster_; }
  /// The master lets store, push the masters and raise their name (no change test).
  bool EdgeVisibleMaster() const noexcept { return s_.edgeVisibleMaster; }
  void SetEdgeVisibleMaster(bool visible);
  OleColor FillColorMaster() const noexcept { return s_.fillColorMaster; }
  void SetFillColorMaster(OleColor color);
  bool FillVisibleMaster() const noexcept { return s_.fillVisibleMaster; }
  void SetFillVisibleMaster(bool visible);
  Line& MajorGridLineMaster() noexcept { return majorGridLineMaster_; }
  const Line& MajorGridLineMaster() const noexcept { return majorGridLineMaster_; }
  bool MajorGridVisibleMaster() const noexcept { return s_.majorGridVisibleMaster; }
  void SetMajorGridVisibleMaster(bool visible);
  bool UseMasterProperties() const noexcept { return s_.useMasterProperties; }
  void SetUseMasterProperties(bool use);
  /// The let of a declared master property, as the lets above: stores, pushes the masters and raises
  /// the declared name (the property pages bind their boxes through it).
  template <class T, class V>
  void LetMaster(T FacesFormat::*member, V value) {
    const std::string& change = Properties().Store(s_, member, value);
    ApplyMasterProperties();
    PropertyChanged.Raise(change);
  }
  Face& XYFace() noexcept { return xyFace_; }
  Face& XZFace() noexcept { return xzFace_; }
  Face& YZFace() noexcept { return yzFace_; }
  const Face& XYFace() const noexcept { return xyFace_; }
  const Face& XZFace() const noexcept { return xzFace_; }
  const Face& YZFace() const noexcept { return yzFace_; }

  // Internal operations.
  const std::shared_ptr<CObjectHolder<const Faces>>& GetHolder() const noexcept { return holder_.Holder(); }
  /// The defaults of the masters and the faces (equal, so nothing is pushed); no event.
  void ApplyDefaults();
  void WriteProperties(std::string_view prefix, PropertyBag& bag) const;
  /// Reads everything first (a master line style outside the enumeration, with the masters in
  /// use, is refused with error 380 naming its key; any failed read changes nothing), stores,
  /// pushes the masters, all with the loading flag set, which is cleared on every path.
  void ReadProperties(std::string_view prefix, const PropertyBag& bag);
  FacesFormat Format() const;

  // Drawing, with the control's context current and the box transformation in place. Each draws
  // the face in the plane at the given constant (fill, grid, edges, with depth writes off), then
  // its two axes through the control at the edges chosen by the flags (at the axis' maximum when
  // true); the Z axis without its end labels.
  void PlotXYFace(const Axis& xAxis, const Axis& yAxis, double z, IBoxAxes& control, bool yEdgeAtMax,
                  bool xEdgeAtMax, LabelGroup& xLabels, LabelGroup& yLabels) const;
  void PlotXZFace(const Axis& xAxis, const Axis& zAxis, double y, IBoxAxes& control, bool zEdgeAtMax,
                  bool xEdgeAtMax, LabelGroup& xLabels, LabelGroup& zLabels) const;
  void PlotYZFace(const Axis& yAxis, const Axis& zAxis, double x, IBoxAxes& control, bool zEdgeAtMax,
                  bool yEdgeAtMax, LabelGroup& yLabels, LabelGroup& zLabels) const;
  /// The axis' AxisLine across its normalised range at the two other coordinates.
  static void PlotXAxisLine(const Axis& axis, double y, double z);
  static void PlotYAxisLine(const Axis& axis, double x, double z);
  static void PlotZAxisLine(const Axis& axis, double x, double y);
  /// One line per major tick from the tick's point on the axis by (dx, dy, dz), in the state current.
  static void PlotXTickMarks(const Axis& axis, double y, double z, double dx, double dy, double dz);
  static void PlotYTickMarks(const Axis& axis, double x, double z, double dx, double dy, double dz);
  static void PlotZTickMarks(const Axis& axis, double x, double y, double dx, double dy, double dz);

private:
  friend class Face;
  void ApplyMasterProperties();
  /// Stores the values of the masters and the faces; no event.
  void StoreFormat(const FacesFormat& format);
  void Forward(const char* key, const std::string& name);
  void OnMasterLineChanged(const char* key, const std::string& name);

  HolderAnswer<const Faces> holder_{this};
  Line majorGridLineMaster_;
  Line edgeLineMaster_;
  Face xyFace_, xzFace_, yzFace_;
  /// The masters (the lines' and faces' formats in it are not used: they hold their own).
  FacesFormat s_;
  bool loading_ = false;
};

}  // namespace bksurface
