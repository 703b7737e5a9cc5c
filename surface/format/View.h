// View: how one data set is drawn in one plot position (its mesh, contour fill, lines and labels,
// hulls, markers, transparency, and whether it shows at all). Every data set owns three views
// (Main, Top, Bottom). A change reaches the data set, through the data set's object holder, as
// IViewDataSet::ViewPropertyChanged; a view without a data set raises its own PropertyChanged.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include "format/FormatObject.h"
#include "format/FormatTypes.h"
#include "format/Line.h"
#include "format/Marker.h"
#include "format/ObjectHolder.h"

namespace bksurface {

class PropertyBag;

/// What a view needs of its data set. The data set derives from it, answers its object holder's
/// ObjectRequest with itself and hands that holder to its views through View::ApplyDefaults.
class IViewDataSet {
public:
  virtual ~IViewDataSet() = default;
  /// A setting of the data set's view of a plot position (PlotPosition) changed; the name is the
  /// view's change name ("ContourLabelDensity", "Width", ...). The data set decides what to redo
  /// and tells its collection.
  virtual void ViewPropertyChanged(int32_t plotPosition, const std::string& propName) = 0;
};

/// The settings of a view and the formats of its six children (their defaults are declared in
/// View::Properties).
struct ViewFormat {
  bool userHullClipping = false;
  bool contourFillVisible = false;
  int32_t contourLabelsDensity = 0;
  int32_t contourLabelsLevelSkipping = 0;
  /// Used as a flag: 0 false, anything else true.
  int32_t contourLabelsRotation = 0;
  bool contourLabelsEdgeVisible = false;
  bool contourLabelsFillVisible = false;
  OleColor contourLabelsFillColor = 0;
  bool contourLabelsVisible = false;
  bool contourLinesVisible = false;
  bool dataHullVisible = false;
  bool meshVisible = false;
  bool transparencyOn = false;
  double transparency = 0.0;
  bool useMasterProperties = false;
  bool userHullVisible = false;
  bool visible = false;
  LineFormat contourLabelsEdgeLine;
  LineFormat contourLinesMaster;
  LineFormat dataHullLine;
  MarkerFormat dataMarkersMaster;
  LineFormat meshLine;
  LineFormat userHullLine;
  bool operator==(const ViewFormat&) const = default;
};

class View : public FormatObject {
public:
  /// Children with their own initial values, every setting zero or false, no data set.
  View();

  /// The keys in the bag's order, each its change name: the children "ContourLabelsEdgeLine.",
  /// "ContourLinesMaster.", "DataHullLine.", the settings, the children "DataMarkerMaster." and
  /// "MeshLine.", ...; ApplyDefaults leaves "ContourLabelEdgeVisible" and the markers as they are
  /// and shows only the Main position, while an absent "Visible" reads as true.
  static const FormatProperties<ViewFormat>& Properties();

  bool ContourFillVisible() const noexcept { return s_.contourFillVisible; }
  /// Change name "ContourFillVisible".
  void SetContourFillVisible(bool visible);
  OleColor ContourLabelsFillColor() const noexcept { return s_.contourLabelsFillColor; }
  /// Change name "ContourLabelColor".
  void SetContourLabelsFillColor(OleColor color);
  /// Density of the contour labels along the lines.
  int32_t ContourLabelsDensity() const noexcept { return s_.contourLabelsDensity; }
  /// Below 0: error 5 from "bkSurface.View". Change name "ContourLabelDensity".
  void SetContourLabelsDensity(int32_t density);
  Line& ContourLabelsEdgeLine() noexcept { return contourLabelsEdgeLine_; }
  const Line& ContourLabelsEdgeLine() const noexcept { return contourLabelsEdgeLine_; }
  bool ContourLabelsEdgeVisible() const noexcept { return s_.contourLabelsEdgeVisible; }
  /// Change name "ContourLabelEdgeVisible".
  void SetContourLabelsEdgeVisible(bool visible);
  bool ContourLabelsFillVisible() const noexcept { return s_.contourLabelsFillVisible; }
  /// Change name "ContourLabelFillVisible".
  void SetContourLabelsFillVisible(bool visible);
  /// Levels left out between labelled levels.
  int32_t ContourLabelsLevelSkipping() const noexcept { return s_.contourLabelsLevelSkipping; }
  /// Below 0: error 5 from "bkSurface.View". Change name "ContourLabelLevelSkipping".
  void SetContourLabelsLevelSkipping(int32_t skipping);
  /// True for any stored value other than 0.
  bool ContourLabelsRotation() const noexcept { return s_.contourLabelsRotation != 0; }
  /// Stores -1 or 0. Change name "ContourLabelRotation".
  void SetContourLabelsRotation(bool rotate);
  bool ContourLabelsVisible() const noexcept { return s_.contourLabelsVisible; }
  /// Change name "ContourLabelsVisible".
  void SetContourLabelsVisible(bool visible);
  /// The line of every contour level while UseMasterProperties is set.
  Line& ContourLinesMaster() noexcept { return contourLinesMaster_; }
  const Line& ContourLinesMaster() const noexcept { return contourLinesMaster_; }
  bool ContourLinesVisible() const noexcept { return s_.contourLinesVisible; }
  /// Change name "ContourLinesVisible".
  void SetContourLinesVisible(bool visible);
  Line& DataHullLine() noexcept { return dataHullLine_; }
  const Line& DataHullLine() const noexcept { return dataHullLine_; }
  bool DataHullVisible() const noexcept { return s_.dataHullVisible; }
  /// Change name "DataHullVisible".
  void SetDataHullVisible(bool visible);
  Marker& DataMarkersMaster() noexcept { return dataMarkersMaster_; }
  const Marker& DataMarkersMaster() const noexcept { return dataMarkersMaster_; }
  Line& MeshLine() noexcept { return meshLine_; }
  const Line& MeshLine() const noexcept { return meshLine_; }
  bool MeshVisible() const noexcept { return s_.meshVisible; }
  /// Change name "MeshVisible".
  void SetMeshVisible(bool visible);
  /// Opacity of the contour fill while TransparencyOn is set (1 opaque, 0 invisible).
  double Transparency() const noexcept { return s_.transparency; }
  /// Outside 0 to 1 (or not a number): error 5 from "bkSurface.View". Change name "Transparency".
  void SetTransparency(double transparency);
  bool TransparencyOn() const noexcept { return s_.transparencyOn; }
  /// Change name "TransparencyOn".
  void SetTransparencyOn(bool on);
  /// Contour lines drawn with ContourLinesMaster (set) or with each level's own line format.
  bool UseMasterProperties() const noexcept { return s_.useMasterProperties; }
  /// Raises the view's own PropertyChanged with "UseMasterProperties", never through the data set.
  void SetUseMasterProperties(bool use);
  /// Contour fill and lines left out outside the user hull.
  bool UserHullClipping() const noexcept { return s_.userHullClipping; }
  /// Change name "ClipToUserHull".
  void SetUserHullClipping(bool clip);
  Line& UserHullLine() noexcept { return userHullLine_; }
  const Line& UserHullLine() const noexcept { return userHullLine_; }
  bool UserHullVisible() const noexcept { return s_.userHullVisible; }
  /// Change name "UserHullVisible".
  void SetUserHullVisible(bool visible);
  bool Visible() const noexcept { return s_.visible; }
  /// Change name "Visible".
  void SetVisible(bool visible);

  // Internal operations of the data set.
  /// Binds the view to its data set (when a holder is given: the view keeps the holder, never the
  /// data set) and to a plot position, and gives it its default formatting; no event.
  void ApplyDefaults(const std::shared_ptr<CObjectHolder<IViewDataSet>>& dataSetHolder, int32_t plotPosition);
  /// The plot position given by ApplyDefaults.
  int32_t PlotPosition() const noexcept { return plotPosition_; }
  void WriteProperties(std::string_view prefix, PropertyBag& bag) const;
  /// Unchecked, no event; a read that fails leaves the view as it was.
  void ReadProperties(std::string_view prefix, const PropertyBag& bag) { SetFormat(ReadFormat(prefix, bag)); }
  static ViewFormat ReadFormat(std::string_view prefix, const PropertyBag& bag);
  ViewFormat Format() const noexcept;
  /// Stores every value as it is; no event.
  void SetFormat(const ViewFormat& format) noexcept;
  /// Margin [px] around a contour label whose text is `height` pixels high: 0 for a height of 0 or
  /// less or when neither the edge nor the fill shows; else 0.05 height + 0.5 rounded (halves to
  /// even), at least 1, plus 1 for the edge.
  int32_t ContourLabelMargin(int32_t height) const;
  /// The let of a declared property (the property pages bind their controls through it).
  template <class T, class V>
  void Let(T ViewFormat::*member, V value) {
    if constexpr (std::is_same_v<T, bool>) {
      // Never through the data set, as SetUseMasterProperties.
      if (member == &ViewFormat::useMasterProperties) return SetUseMasterProperties(value);
    }
    Set(member, value);
  }
  /// The common change path: to the data set when the holder yields one, else the view's own event.
  void NotifyPropertyChanged(const std::string& propName);

private:
  void Watch(FormatObject& child);
  template <class T, class V>
  void Set(T ViewFormat::*member, V value) {
    NotifyPropertyChanged(Properties().Store(s_, member, value));
  }

  /// The view's own settings (the children's formats in it are not used: the children hold their own).
  ViewFormat s_;
  std::shared_ptr<CObjectHolder<IViewDataSet>> holder_;
  int32_t plotPosition_ = 0;
  Line contourLabelsEdgeLine_;
  Line contourLinesMaster_;
  Line dataHullLine_;
  Marker dataMarkersMaster_;
  Line meshLine_;
  Line userHullLine_;
};

}  // namespace bksurface
