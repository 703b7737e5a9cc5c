// Data set view formatting.
#include "format/View.h"

#include "format/PropertyBag.h"
#include "platform/Numbers.h"

namespace bksurface {

namespace {

// One table ties each setting of a view to its bag key, default and permitted range, and nearly
// everything else here runs through it. A setter stores through the table, gets the change name
// back and passes it to the data set or, failing that, to the view's own event. Changes in the
// child lines and markers join the same path through subscriptions made in the constructor. Bag
// writes, bag reads and defaults work on a whole ViewFormat, which Format gathers from the view
// and its children and SetFormat spreads out again without an event.
bool NotNegative(int32_t value) noexcept { return value >= 0; }
// NaN fails both comparisons, so it is refused like a value outside the range.
bool Fraction(double value) noexcept { return value >= 0.0 && value <= 1.0; }

}  // namespace

const FormatProperties<ViewFormat>& View::Properties() {
  // Built on the first call and then shared by every view. Store is handed only a member pointer,
  // so a setting needs its entry here for Set to have a change name to report.
  static const FormatProperties<ViewFormat> properties = [] {
    using F = ViewFormat;
    FormatProperties<F> p("View");
    p.Child("ContourLabelsEdgeLine.", &F::contourLabelsEdgeLine, Line::Properties());
    p.Child("ContourLinesMaster.", &F::contourLinesMaster, Line::Properties());
    p.Child("DataHullLine.", &F::dataHullLine, Line::Properties(), LineFormat{0, bkcDrawStyleSolid, 2});
    p.Add("DataHullVisible", &F::dataHullVisible, true);
    p.Add("ContourFillVisible", &F::contourFillVisible, true);
    p.Add("ContourLabelsVisible", &F::contourLabelsVisible, false);
    p.Add("ContourLabelRotation", &F::contourLabelsRotation, -1);
    // A new view holds false here and still does after ApplyDefaults, despite the true in this
    // entry.
    p.Add("ContourLabelEdgeVisible", &F::contourLabelsEdgeVisible, true).KeepOnDefaults();
    p.Add("ContourLabelFillVisible", &F::contourLabelsFillVisible, true);
    p.Add("ContourLabelColor", &F::contourLabelsFillColor, 65535);
    p.Add("ContourLabelDensity", &F::contourLabelsDensity, 4).Check(NotNegative);
    p.Add("ContourLabelLevelSkipping", &F::contourLabelsLevelSkipping, 0).Check(NotNegative);
    p.Add("ContourLinesVisible", &F::contourLinesVisible, true);
    p.Child("DataMarkerMaster.", &F::dataMarkersMaster, Marker::Properties()).KeepOnDefaults();
    p.Child("MeshLine.", &F::meshLine, Line::Properties());
    p.Add("MeshVisible", &F::meshVisible, false);
    p.Add("UseMasterProperties", &F::useMasterProperties, true);
    p.Child("UserHullLine.", &F::userHullLine, Line::Properties(), LineFormat{0xA9A9A9, bkcDrawStyleSolid, 2});
    p.Add("UserHullVisible", &F::userHullVisible, false);
    p.Add("ClipToUserHull", &F::userHullClipping, false);
    p.Add("Transparency", &F::transparency, 0.5).Check(Fraction);
    p.Add("TransparencyOn", &F::transparencyOn, false);
    // The Main position alone shows by default (ApplyDefaults), but a view read without the key shows.
    p.Add("Visible", &F::visible, false).Absent(true);
    return p;
  }();
  return properties;
}

View::View() {
  Watch(contourLabelsEdgeLine_);
  Watch(contourLinesMaster_);
  Watch(dataHullLine_);
  Watch(dataMarkersMaster_);
  Watch(meshLine_);
  Watch(userHullLine_);
}

// The handler keeps this view's address. The children are members of the same view, so they do not
// outlive it.
void View::Watch(FormatObject& child) {
  // The children's names go on unchanged, without a prefix.
  child.PropertyChanged.Subscribe([this](const std::string& name) { NotifyPropertyChanged(name); });
}

void View::NotifyPropertyChanged(const std::string& propName) {
  // The holder is asked again at each change, so the route follows whether it yields a data set at
  // that moment. When it does, the view's own PropertyChanged stays silent.
  if (IViewDataSet* dataSet = holder_ ? holder_->GetObject() : nullptr) {
    dataSet->ViewPropertyChanged(plotPosition_, propName);
    return;
  }
  PropertyChanged.Raise(propName);
}

// As in the other setters built on Set, a value that Store refuses with an error never reaches the
// notification.
void View::SetContourFillVisible(bool visible) { Set(&ViewFormat::contourFillVisible, visible); }

void View::SetContourLabelsFillColor(OleColor color) { Set(&ViewFormat::contourLabelsFillColor, color); }

void View::SetContourLabelsDensity(int32_t density) { Set(&ViewFormat::contourLabelsDensity, density); }

void View::SetContourLabelsEdgeVisible(bool visible) { Set(&ViewFormat::contourLabelsEdgeVisible, visible); }

void View::SetContourLabelsFillVisible(bool visible) { Set(&ViewFormat::contourLabelsFillVisible, visible); }

void View::SetContourLabelsLevelSkipping(int32_t skipping) { Set(&ViewFormat::contourLabelsLevelSkipping, skipping); }

void View::SetContourLabelsRotation(bool rotate) { Set(&ViewFormat::contourLabelsRotation, rotate ? -1 : 0); }

void View::SetContourLabelsVisible(bool visible) { Set(&ViewFormat::contourLabelsVisible, visible); }

void View::SetContourLinesVisible(bool visible) { Set(&ViewFormat::contourLinesVisible, visible); }

void View::SetDataHullVisible(bool visible) { Set(&ViewFormat::dataHullVisible, visible); }

void View::SetMeshVisible(bool visible) { Set(&ViewFormat::meshVisible, visible); }

void View::SetTransparency(double transparency) { Set(&ViewFormat::transparency, transparency); }

void View::SetTransparencyOn(bool on) { Set(&ViewFormat::transparencyOn, on); }

void View::SetUseMasterProperties(bool use) {
  // Never through the data set.
  PropertyChanged.Raise(Properties().Store(s_, &ViewFormat::useMasterProperties, use));
}

void View::SetUserHullClipping(bool clip) { Set(&ViewFormat::userHullClipping, clip); }

void View::SetUserHullVisible(bool visible) { Set(&ViewFormat::userHullVisible, visible); }

void View::SetVisible(bool visible) { Set(&ViewFormat::visible, visible); }

void View::ApplyDefaults(const std::shared_ptr<CObjectHolder<IViewDataSet>>& dataSetHolder, int32_t plotPosition) {
  // A null holder keeps the earlier binding, while the plot position is replaced in any case.
  if (dataSetHolder) holder_ = dataSetHolder;
  plotPosition_ = plotPosition;
  // Starts from the current state, children included, because ApplyInitial leaves some entries
  // untouched and SetFormat then writes all of them back.
  ViewFormat f = Format();
  Properties().ApplyInitial(f);
  // Must follow ApplyInitial, which would otherwise set the table's false for the Main position
  // too.
  f.visible = plotPosition == PlotPosition::Main;
  SetFormat(f);
}

void View::WriteProperties(std::string_view prefix, PropertyBag& bag) const { Properties().Write(prefix, bag, Format()); }

ViewFormat View::ReadFormat(std::string_view prefix, const PropertyBag& bag) { return Properties().Read(prefix, bag); }

ViewFormat View::Format() const noexcept {
  // The child formats copied from s_ may be stale, since an edit through MeshLine() changes only
  // the child. Each is therefore overwritten below.
  ViewFormat f = s_;
  f.contourLabelsEdgeLine = contourLabelsEdgeLine_.Format();
  f.contourLinesMaster = contourLinesMaster_.Format();
  f.dataHullLine = dataHullLine_.Format();
  f.dataMarkersMaster = dataMarkersMaster_.Format();
  f.meshLine = meshLine_.Format();
  f.userHullLine = userHullLine_.Format();
  return f;
}

// Bypasses the table's checks, so a negative density from a bag is stored as it is.
void View::SetFormat(const ViewFormat& f) noexcept {
  s_ = f;
  contourLabelsEdgeLine_.SetFormat(f.contourLabelsEdgeLine);
  contourLinesMaster_.SetFormat(f.contourLinesMaster);
  dataHullLine_.SetFormat(f.dataHullLine);
  dataMarkersMaster_.SetFormat(f.dataMarkersMaster);
  meshLine_.SetFormat(f.meshLine);
  userHullLine_.SetFormat(f.userHullLine);
}

int32_t View::ContourLabelMargin(int32_t height) const {
  if (height <= 0 || (!s_.contourLabelsEdgeVisible && !s_.contourLabelsFillVisible)) return 0;
  // Halves go to the even neighbour: height 20 gives 1.5 and height 40 gives 2.5, and both become
  // 2, or 3 with the edge showing.
  int32_t t = static_cast<int32_t>(platform::RoundHalfEven(0.05 * height + 0.5));
  if (t == 0) t = 1;
  return s_.contourLabelsEdgeVisible ? t + 1 : t;
}

}  // namespace bksurface
