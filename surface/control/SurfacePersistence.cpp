// The plot control's persistence: its own keys and its children's in the bag, and State.
#include <utility>

#include "control/Surface.h"
#include "format/PropertyBag.h"
#include "platform/Error.h"

namespace bksurface {

namespace {

/// Runs an action when the scope ends, however it ends.
template <class F>
class OnExit {
public:
  explicit OnExit(F f) noexcept : f_(std::move(f)) {}
  ~OnExit() { f_(); }
  OnExit(const OnExit&) = delete;
  OnExit& operator=(const OnExit&) = delete;

private:
  F f_;
};

constexpr const char* kAxesPrefix = "Axes.";
constexpr const char* kContouringPrefix = "Contouring.";
constexpr const char* kDataSetsPrefix = "Datasets.";
constexpr const char* kFacesPrefix = "Faces.";
constexpr const char* kLegendPrefix = "Legend";
constexpr const char* kHeaderPrefix = "Header";
constexpr const char* kCursorPrefix = "Cursor.";

}  // namespace

void Surface::WriteProperties(PropertyBag& bag) {
  bag.WriteLong("Appearance", appearance_);
  bag.WriteBoolean("AutoRefresh", autoRefresh_);
  bag.WriteLong("BackColor", static_cast<int32_t>(backColor_));
  bag.WriteLong("ForeColor", static_cast<int32_t>(foreColor_));
  bag.WriteLong("BorderStyle", borderStyle_);
  bag.WriteBoolean("Enabled", enabled_);
  bag.WriteDouble("HorizontalOffset", offsetHorizontal_);
  bag.WriteBoolean("LightingOn", lightingOn_);
  bag.WriteDouble("LightingIntensityAmbient", lightingIntensityAmbient_);
  bag.WriteDouble("LightingIntensitySpotlight", lightingIntensitySpotlight_);
  bag.WriteDouble("LightingMaterialShininess", lightingMaterialShininess_);
  bag.WriteDouble("VerticalOffset", offsetVertical_);
  bag.WriteLong("ViewType", plotType_);
  int32_t x = 0, y = 0, z = 0;
  Trackball().GetTrackballPositionAsAngles(x, y, z);
  bag.WriteLong("XRotation", x);
  bag.WriteLong("YRotation", y);
  bag.WriteLong("ZRotation", z);
  bag.WriteDouble("Zoom", zoom_);

  axes_.WriteProperties(kAxesPrefix, bag);
  contouring_.WriteProperties(kContouringPrefix, bag);
  dataSets_.WriteProperties(kDataSetsPrefix, bag);
  faces_.WriteProperties(kFacesPrefix, bag);
  legend_.WriteProperties(kLegendPrefix, bag);
  header_.WriteProperties(kHeaderPrefix, bag);
  cursor_.WriteProperties(kCursorPrefix, bag);
}

void Surface::ReadProperties(const PropertyBag& bag) {
  suspendAutoRefresh_ = true;
  // However the load ends, also when a value stops it, automatic refresh resumes and everything
  // drawn from the old values is out of date: the next paint or Refresh shows what was loaded.
  const OnExit loaded([this] {
    suspendAutoRefresh_ = false;
    scalingDirty_ = contourLevelsDirty_ = true;
    dataSets_.InvalidateContourLines();
    dataSets_.InvalidateContourFill();
    dataSets_.InvalidateContourLabels();
    fonts_.Reset();
    scaling_.InvalidateAllPlots();
    redrawNeeded_ = true;
  });

  SetAppearance(bag.ReadLong("Appearance", bkcFlat));
  autoRefresh_ = bag.ReadBoolean("AutoRefresh", false);
  backColor_ = static_cast<OleColor>(bag.ReadLong("BackColor", 0xFFFFFF));
  foreColor_ = static_cast<OleColor>(bag.ReadLong("ForeColor", 0));
  SetBorderStyle(bag.ReadLong("BorderStyle", bkcNone));
  enabled_ = bag.ReadBoolean("Enabled", true);
  offsetHorizontal_ = bag.ReadDouble("HorizontalOffset", 0.0);
  lightingOn_ = bag.ReadBoolean("LightingOn", false);
  lightingIntensityAmbient_ = bag.ReadDouble("LightingIntensityAmbient", 0.5);
  lightingIntensitySpotlight_ = bag.ReadDouble("LightingIntensitySpotlight", 1.0);
  lightingMaterialShininess_ = bag.ReadDouble("LightingMaterialShininess", 0.5);
  offsetVertical_ = bag.ReadDouble("VerticalOffset", 0.0);
  plotType_ = bag.ReadLong("ViewType", bkcPlotType3D);
  const int32_t x = bag.ReadLong("XRotation", 60);
  const int32_t y = bag.ReadLong("YRotation", 0);
  const int32_t z = bag.ReadLong("ZRotation", 30);
  Trackball().SetTrackballPositionAsAngles(x, y, z);
  zoom_ = bag.ReadDouble("Zoom", 1.0);

  axes_.ReadProperties(kAxesPrefix, bag);
  contouring_.ReadProperties(kContouringPrefix, bag);
  dataSets_.ReadProperties(kDataSetsPrefix, bag);
  faces_.ReadProperties(kFacesPrefix, bag);
  legend_.ReadProperties(kLegendPrefix, bag);
  header_.ReadProperties(kHeaderPrefix, bag);
  cursor_.ReadProperties(kCursorPrefix, bag);
}

std::vector<uint8_t> Surface::State(int32_t stateType) {
  PropertyBag bag;
  if (stateType == bkcStateTypeFormatting || stateType == bkcStateTypeFormattingAndData) WriteProperties(bag);
  if (stateType == bkcStateTypeFormattingAndData) dataSets_.WriteData(kDataSetsPrefix, bag);
  return bag.Contents();
}

void Surface::SetState(int32_t stateType, std::span<const uint8_t> bytes) {
  PropertyBag bag;
  bag.SetContents(bytes);
  if (stateType == bkcStateTypeFormatting || stateType == bkcStateTypeFormattingAndData) ReadProperties(bag);
  if (stateType == bkcStateTypeFormattingAndData) dataSets_.ReadData(kDataSetsPrefix, bag);
  Refresh();
}

void Surface::SetState(int32_t stateType, const platform::Variant& value) {
  if (!value.IsString())
    platform::Raise(platform::err::kTypeMismatch, std::string(kSource),
                    "Type mismatch: State takes an array of bytes");
  const std::string& text = value.StringRef();
  SetState(stateType, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

}  // namespace bksurface
