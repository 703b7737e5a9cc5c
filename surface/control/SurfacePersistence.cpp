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
  Properties().Write("", bag, Format());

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

  // Every key is converted before the first is applied; then the two the setters check, in their place.
  const SurfaceFormat f = Properties().Read("", bag);
  SetAppearance(f.appearance);
  autoRefresh_ = f.autoRefresh;
  backColor_ = f.backColor;
  foreColor_ = f.foreColor;
  SetBorderStyle(f.borderStyle);
  enabled_ = f.enabled;
  offsetHorizontal_ = f.offsetHorizontal;
  lightingOn_ = f.lightingOn;
  lightingIntensityAmbient_ = f.lightingIntensityAmbient;
  lightingIntensitySpotlight_ = f.lightingIntensitySpotlight;
  lightingMaterialShininess_ = f.lightingMaterialShininess;
  offsetVertical_ = f.offsetVertical;
  plotType_ = f.plotType;
  Trackball().SetTrackballPositionAsAngles(f.rotationX, f.rotationY, f.rotationZ);
  zoom_ = f.zoom;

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
