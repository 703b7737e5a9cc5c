// Data set view formatting.
#include "format/View.h"

#include "format/PropertyBag.h"
#include "platform/Numbers.h"

namespace bksurface {

View::View() {
  Watch(contourLabelsEdgeLine_);
  Watch(contourLinesMaster_);
  Watch(dataHullLine_);
  Watch(dataMarkersMaster_);
  Watch(meshLine_);
  Watch(userHullLine_);
}

void View::Watch(FormatObject& child) {
  // The children's names go on unchanged, without a prefix.
  child.PropertyChanged.Subscribe([this](const std::string& name) { NotifyPropertyChanged(name); });
}

void View::NotifyPropertyChanged(const std::string& propName) {
  if (IViewDataSet* dataSet = holder_ ? holder_->GetObject() : nullptr) {
    dataSet->ViewPropertyChanged(plotPosition_, propName);
    return;
  }
  PropertyChanged.Raise(propName);
}

void View::SetContourFillVisible(bool visible) {
  s_.contourFillVisible = visible;
  NotifyPropertyChanged("ContourFillVisible");
}

void View::SetContourLabelsFillColor(OleColor color) {
  s_.contourLabelsFillColor = color;
  NotifyPropertyChanged("ContourLabelColor");
}

void View::SetContourLabelsDensity(int32_t density) {
  if (density < 0) RaiseInvalidValue("View");
  s_.contourLabelsDensity = density;
  NotifyPropertyChanged("ContourLabelDensity");
}

void View::SetContourLabelsEdgeVisible(bool visible) {
  s_.contourLabelsEdgeVisible = visible;
  NotifyPropertyChanged("ContourLabelEdgeVisible");
}

void View::SetContourLabelsFillVisible(bool visible) {
  s_.contourLabelsFillVisible = visible;
  NotifyPropertyChanged("ContourLabelFillVisible");
}

void View::SetContourLabelsLevelSkipping(int32_t skipping) {
  if (skipping < 0) RaiseInvalidValue("View");
  s_.contourLabelsLevelSkipping = skipping;
  NotifyPropertyChanged("ContourLabelLevelSkipping");
}

void View::SetContourLabelsRotation(bool rotate) {
  s_.contourLabelsRotation = rotate ? -1 : 0;
  NotifyPropertyChanged("ContourLabelRotation");
}

void View::SetContourLabelsVisible(bool visible) {
  s_.contourLabelsVisible = visible;
  NotifyPropertyChanged("ContourLabelsVisible");
}

void View::SetContourLinesVisible(bool visible) {
  s_.contourLinesVisible = visible;
  NotifyPropertyChanged("ContourLinesVisible");
}

void View::SetDataHullVisible(bool visible) {
  s_.dataHullVisible = visible;
  NotifyPropertyChanged("DataHullVisible");
}

void View::SetMeshVisible(bool visible) {
  s_.meshVisible = visible;
  NotifyPropertyChanged("MeshVisible");
}

void View::SetTransparency(double transparency) {
  if (!(transparency >= 0.0 && transparency <= 1.0)) RaiseInvalidValue("View");
  s_.transparency = transparency;
  NotifyPropertyChanged("Transparency");
}

void View::SetTransparencyOn(bool on) {
  s_.transparencyOn = on;
  NotifyPropertyChanged("TransparencyOn");
}

void View::SetUseMasterProperties(bool use) {
  s_.useMasterProperties = use;
  PropertyChanged.Raise("UseMasterProperties");
}

void View::SetUserHullClipping(bool clip) {
  s_.userHullClipping = clip;
  NotifyPropertyChanged("ClipToUserHull");
}

void View::SetUserHullVisible(bool visible) {
  s_.userHullVisible = visible;
  NotifyPropertyChanged("UserHullVisible");
}

void View::SetVisible(bool visible) {
  s_.visible = visible;
  NotifyPropertyChanged("Visible");
}

void View::ApplyDefaults(const std::shared_ptr<CObjectHolder<IViewDataSet>>& dataSetHolder, int32_t plotPosition) {
  if (dataSetHolder) holder_ = dataSetHolder;
  plotPosition_ = plotPosition;
  contourLabelsEdgeLine_.ApplyDefaults();
  contourLinesMaster_.ApplyDefaults();
  dataHullLine_.SetFormat(LineFormat{0, bkcDrawStyleSolid, 2});
  s_.contourLabelsLevelSkipping = 0;
  s_.contourLabelsVisible = false;
  s_.dataHullVisible = true;
  s_.contourFillVisible = true;
  s_.contourLabelsDensity = 4;
  s_.contourLabelsRotation = -1;
  s_.contourLabelsFillVisible = true;
  s_.contourLabelsFillColor = 65535;
  s_.contourLinesVisible = true;
  meshLine_.ApplyDefaults();
  s_.meshVisible = false;
  s_.transparency = 0.5;
  s_.transparencyOn = false;
  s_.useMasterProperties = true;
  userHullLine_.SetFormat(LineFormat{0xA9A9A9, bkcDrawStyleSolid, 2});
  s_.userHullVisible = false;
  s_.userHullClipping = false;
  s_.visible = plotPosition == PlotPosition::Main;
}

void View::WriteProperties(std::string_view prefix, PropertyBag& bag) const {
  contourLabelsEdgeLine_.WriteProperties(Key(prefix, "ContourLabelsEdgeLine."), bag);
  contourLinesMaster_.WriteProperties(Key(prefix, "ContourLinesMaster."), bag);
  dataHullLine_.WriteProperties(Key(prefix, "DataHullLine."), bag);
  bag.WriteBoolean(Key(prefix, "DataHullVisible"), s_.dataHullVisible);
  bag.WriteBoolean(Key(prefix, "ContourFillVisible"), s_.contourFillVisible);
  bag.WriteBoolean(Key(prefix, "ContourLabelsVisible"), s_.contourLabelsVisible);
  bag.WriteLong(Key(prefix, "ContourLabelRotation"), s_.contourLabelsRotation);
  bag.WriteBoolean(Key(prefix, "ContourLabelEdgeVisible"), s_.contourLabelsEdgeVisible);
  bag.WriteBoolean(Key(prefix, "ContourLabelFillVisible"), s_.contourLabelsFillVisible);
  bag.WriteLong(Key(prefix, "ContourLabelColor"), s_.contourLabelsFillColor);
  bag.WriteLong(Key(prefix, "ContourLabelDensity"), s_.contourLabelsDensity);
  bag.WriteLong(Key(prefix, "ContourLabelLevelSkipping"), s_.contourLabelsLevelSkipping);
  bag.WriteBoolean(Key(prefix, "ContourLinesVisible"), s_.contourLinesVisible);
  dataMarkersMaster_.WriteProperties(Key(prefix, "DataMarkerMaster."), bag);
  meshLine_.WriteProperties(Key(prefix, "MeshLine."), bag);
  bag.WriteBoolean(Key(prefix, "MeshVisible"), s_.meshVisible);
  bag.WriteBoolean(Key(prefix, "UseMasterProperties"), s_.useMasterProperties);
  userHullLine_.WriteProperties(Key(prefix, "UserHullLine."), bag);
  bag.WriteBoolean(Key(prefix, "UserHullVisible"), s_.userHullVisible);
  bag.WriteBoolean(Key(prefix, "ClipToUserHull"), s_.userHullClipping);
  bag.WriteDouble(Key(prefix, "Transparency"), s_.transparency);
  bag.WriteBoolean(Key(prefix, "TransparencyOn"), s_.transparencyOn);
  bag.WriteBoolean(Key(prefix, "Visible"), s_.visible);
}

ViewFormat View::ReadFormat(std::string_view prefix, const PropertyBag& bag) {
  ViewFormat f;
  ViewSettings& s = f.settings;
  f.contourLabelsEdgeLine = Line::ReadFormat(Key(prefix, "ContourLabelsEdgeLine."), bag);
  f.contourLinesMaster = Line::ReadFormat(Key(prefix, "ContourLinesMaster."), bag);
  f.dataHullLine = Line::ReadFormat(Key(prefix, "DataHullLine."), bag);
  s.dataHullVisible = bag.ReadBoolean(Key(prefix, "DataHullVisible"), true);
  s.contourFillVisible = bag.ReadBoolean(Key(prefix, "ContourFillVisible"), true);
  s.contourLabelsVisible = bag.ReadBoolean(Key(prefix, "ContourLabelsVisible"), false);
  s.contourLabelsRotation = bag.ReadLong(Key(prefix, "ContourLabelRotation"), -1);
  s.contourLabelsEdgeVisible = bag.ReadBoolean(Key(prefix, "ContourLabelEdgeVisible"), true);
  s.contourLabelsFillVisible = bag.ReadBoolean(Key(prefix, "ContourLabelFillVisible"), true);
  s.contourLabelsFillColor = bag.ReadLong(Key(prefix, "ContourLabelColor"), 65535);
  s.contourLabelsDensity = bag.ReadLong(Key(prefix, "ContourLabelDensity"), 4);
  s.contourLabelsLevelSkipping = bag.ReadLong(Key(prefix, "ContourLabelLevelSkipping"), 0);
  s.contourLinesVisible = bag.ReadBoolean(Key(prefix, "ContourLinesVisible"), true);
  f.dataMarkersMaster = Marker::ReadFormat(Key(prefix, "DataMarkerMaster."), bag);
  f.meshLine = Line::ReadFormat(Key(prefix, "MeshLine."), bag);
  s.meshVisible = bag.ReadBoolean(Key(prefix, "MeshVisible"), false);
  s.transparency = bag.ReadDouble(Key(prefix, "Transparency"), 0.5);
  s.transparencyOn = bag.ReadBoolean(Key(prefix, "TransparencyOn"), false);
  s.useMasterProperties = bag.ReadBoolean(Key(prefix, "UseMasterProperties"), true);
  f.userHullLine = Line::ReadFormat(Key(prefix, "UserHullLine."), bag);
  s.userHullVisible = bag.ReadBoolean(Key(prefix, "UserHullVisible"), false);
  s.userHullClipping = bag.ReadBoolean(Key(prefix, "ClipToUserHull"), false);
  s.visible = bag.ReadBoolean(Key(prefix, "Visible"), true);
  return f;
}

ViewFormat View::Format() const noexcept {
  return ViewFormat{s_,
                    contourLabelsEdgeLine_.Format(),
                    contourLinesMaster_.Format(),
                    dataHullLine_.Format(),
                    dataMarkersMaster_.Format(),
                    meshLine_.Format(),
                    userHullLine_.Format()};
}

void View::SetFormat(const ViewFormat& f) noexcept {
  s_ = f.settings;
  contourLabelsEdgeLine_.SetFormat(f.contourLabelsEdgeLine);
  contourLinesMaster_.SetFormat(f.contourLinesMaster);
  dataHullLine_.SetFormat(f.dataHullLine);
  dataMarkersMaster_.SetFormat(f.dataMarkersMaster);
  meshLine_.SetFormat(f.meshLine);
  userHullLine_.SetFormat(f.userHullLine);
}

int32_t View::ContourLabelMargin(int32_t height) const {
  if (height <= 0 || (!s_.contourLabelsEdgeVisible && !s_.contourLabelsFillVisible)) return 0;
  int32_t t = static_cast<int32_t>(platform::RoundHalfEven(0.05 * height + 0.5));
  if (t == 0) t = 1;
  return s_.contourLabelsEdgeVisible ? t + 1 : t;
}

}  // namespace bksurface
