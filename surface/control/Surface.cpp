// The plot control: object tree, lifecycle, public members and change handling.
#include "control/Surface.h"

#include <cmath>

#include "control/labels/ContourLabels.h"
#include "platform/MousePointer.h"
#include "platform/Error.h"

namespace bksurface {

namespace {

// Connects the control's settings and its child objects to one refresh sequence. Setters and child
// events store a value or mark cached results stale, and in the usual case then call RefreshIfAuto
// and tell the container which property changed. Refresh applies the pending window settings,
// rebuilds marked fonts, brings the data sets up to date through RefreshDataSets and paints. The
// scaling and contour-level marks are lowered only after their step has succeeded, so an exception
// leaves them set for the next refresh. Because a refresh can run inside a handler, marks have to
// be set before RefreshIfAuto is called.
[[noreturn]] void RaiseSurfaceValue() {
  platform::Raise(platform::err::kInvalidProcedureCall, std::string(Surface::kSource));
}

}  // namespace

// Subscribes to the children first and then marks everything stale, so that the first Refresh
// computes scaling, levels, lines, fill and fonts without relying on an earlier event.
Surface::Surface() {
  // The children exist from here on; each change event is handled by the control.
  axes_.PropertyChanged.Subscribe([this](const std::string& name) { OnAxesPropertyChanged(name); });
  axes_.FontChanged.Subscribe([this](const std::string& name) { OnAxesFontChanged(name); });
  // The flag tells OnScaleChanged whether the Z axis moved; X and Y pass false because they leave
  // the contour levels alone.
  axes_.XAxis().ScaleChanged.Subscribe([this](const std::string& name) { OnScaleChanged(false, name); });
  axes_.YAxis().ScaleChanged.Subscribe([this](const std::string& name) { OnScaleChanged(false, name); });
  axes_.ZAxis().ScaleChanged.Subscribe([this](const std::string& name) { OnScaleChanged(true, name); });
  // A contouring change can affect both the levels and their drawing, so lines, fill and levels
  // are all marked. The axis scaling mark is left alone.
  contouring_.PropertyChanged.Subscribe([this](const std::string& name) {
    dataSets_.InvalidateContourLines();
    dataSets_.InvalidateContourFill();
    contourLevelsDirty_ = true;
    scaling_.InvalidateAllPlots();
    RefreshIfAuto();
    NotifyContainer(name);
  });
  dataSets_.DataChanged.Subscribe([this](int32_t index) {
    // New data can move the axis ranges, and through Z the contour levels. Both marks are set
    // first because RefreshIfAuto may run the whole refresh before it returns.
    scalingDirty_ = contourLevelsDirty_ = true;
    dataSets_.InvalidateContourLines();
    scaling_.InvalidateAllPlots();
    RefreshIfAuto();
    NotifyContainer("DataSet" + std::to_string(index));
  });
  // A view change affects how data is drawn, not its ranges, so only the plots are invalidated.
  // The container gets a joined name, position first, then an underscore and the property.
  dataSets_.ViewChanged.Subscribe([this](const std::string& position, const std::string& name) {
    scaling_.InvalidateAllPlots();
    RefreshIfAuto();
    NotifyContainer(position + "_" + name);
  });
  faces_.PropertyChanged.Subscribe([this](const std::string& name) { OnFormatChanged(name, false); });
  legend_.PropertyChanged.Subscribe([this](const std::string& name) { OnFormatChanged(name, false); });
  for (bksurface::Plot* plot : {&plotMain_, &plotTop_, &plotBottom_})
    plot->PropertyChanged.Subscribe([this](const std::string& name) {
      scaling_.InvalidateAllPlots();
      RefreshIfAuto();
      NotifyContainer(name);
    });
  header_.PropertyChanged.Subscribe([this](const std::string& name) {
    // Only the header's font touches the font maps; its other properties need just a refresh.
    if (name == "Font") fonts_.Reset();
    RefreshIfAuto();
    NotifyContainer(name);
  });
  // The cursor leaves the plots' display lists valid and asks only for a new frame.
  cursor_.PropertyChanged.Subscribe([this](const std::string& name) {
    redrawNeeded_ = true;
    RefreshIfAuto();
    NotifyContainer(name);
  });

  scalingDirty_ = contourLevelsDirty_ = true;
  dataSets_.InvalidateContourLines();
  dataSets_.InvalidateContourFill();
  fonts_.MarkDirty();
  redrawNeeded_ = true;
  labels_.Manager().Init(this);
  borderStylePending_ = appearancePending_ = true;
  suspendAutoRefresh_ = false;
}

// The body runs before the members are destroyed, so ReleaseSurface still finds them alive.
Surface::~Surface() {
  // Nothing is reported from here: the font maps and display lists go with the surface.
  ReleaseSurface();
}

void Surface::NotifyContainer(const std::string& name) { ContainerPropertyChanged.Raise(name); }

void Surface::OnAxesPropertyChanged(const std::string& name) {
  scaling_.InvalidateAllPlots();
  RefreshIfAuto();
  NotifyContainer(name);
}

void Surface::OnAxesFontChanged(const std::string& name) {
  fonts_.Reset();
  RefreshIfAuto();
  NotifyContainer(name);
}

// Rescaling leaves the traced contour lines valid, but labels are placed with the axes and aspect
// scales, so they are marked. With Z the levels are marked too, since they follow the Z range.
void Surface::OnScaleChanged(bool zAxis, const std::string& name) {
  scalingDirty_ = true;
  dataSets_.InvalidateContourLabels();
  scaling_.InvalidateAllPlots();
  if (zAxis) contourLevelsDirty_ = true;
  RefreshIfAuto();
  NotifyContainer(name);
}

void Surface::OnFormatChanged(const std::string& name, bool) {
  RefreshIfAuto();
  NotifyContainer(name);
}

// ---- The control's own properties ----

const FormatProperties<SurfaceFormat>& Surface::Properties() {
  // Built once, on the first call, and shared by every control. The names here are the ones the
  // setters pass to NotifyContainer, so a renamed entry must be changed in both places.
  static const FormatProperties<SurfaceFormat> properties = [] {
    using F = SurfaceFormat;
    FormatProperties<F> p("Surface");
    p.Add("Appearance", &F::appearance, bkcFlat);
    p.Add("AutoRefresh", &F::autoRefresh, false);
    p.Add("BackColor", &F::backColor, 0xFFFFFF);
    p.Add("ForeColor", &F::foreColor, 0);
    p.Add("BorderStyle", &F::borderStyle, bkcNone);
    p.Add("Enabled", &F::enabled, true);
    p.Add("HorizontalOffset", &F::offsetHorizontal, 0.0);
    p.Add("LightingOn", &F::lightingOn, false);
    p.Add("LightingIntensityAmbient", &F::lightingIntensityAmbient, 0.5);
    p.Add("LightingIntensitySpotlight", &F::lightingIntensitySpotlight, 1.0);
    p.Add("LightingMaterialShininess", &F::lightingMaterialShininess, 0.5);
    p.Add("VerticalOffset", &F::offsetVertical, 0.0);
    p.Add("ViewType", &F::plotType, bkcPlotType3D);
    p.Add("XRotation", &F::rotationX, 60);
    p.Add("YRotation", &F::rotationY, 0);
    p.Add("ZRotation", &F::rotationZ, 30);
    p.Add("Zoom", &F::zoom, 1.0);
    return p;
  }();
  return properties;
}

// Collects the values from the fields, except the rotations, which live in the trackball. Reading
// them may create the trackball, so the method cannot be const.
SurfaceFormat Surface::Format() {
  SurfaceFormat f;
  f.appearance = appearance_;
  f.autoRefresh = autoRefresh_;
  f.backColor = backColor_;
  f.foreColor = foreColor_;
  f.borderStyle = borderStyle_;
  f.enabled = enabled_;
  f.offsetHorizontal = offsetHorizontal_;
  f.lightingOn = lightingOn_;
  f.lightingIntensityAmbient = lightingIntensityAmbient_;
  f.lightingIntensitySpotlight = lightingIntensitySpotlight_;
  f.lightingMaterialShininess = lightingMaterialShininess_;
  f.offsetVertical = offsetVertical_;
  f.plotType = plotType_;
  Trackball().GetTrackballPositionAsAngles(f.rotationX, f.rotationY, f.rotationZ);
  f.zoom = zoom_;
  return f;
}

// Finds the setter by comparing member pointers, so a value set by declared property gets the same
// checks and notices as a direct call. The colours arrive here too, because OleColor is the same
// type as int32_t. A new int32_t member needs a line here, or it ends in the error.
void Surface::Let(int32_t SurfaceFormat::*member, int32_t value) {
  if (member == &SurfaceFormat::appearance) return SetAppearance(value);
  if (member == &SurfaceFormat::backColor) return SetBackColor(value);
  if (member == &SurfaceFormat::foreColor) return SetForeColor(value);
  if (member == &SurfaceFormat::borderStyle) return SetBorderStyle(value);
  if (member == &SurfaceFormat::plotType) return SetPlotType(value);
  if (member == &SurfaceFormat::rotationX) return SetRotationX(value);
  if (member == &SurfaceFormat::rotationY) return SetRotationY(value);
  if (member == &SurfaceFormat::rotationZ) return SetRotationZ(value);
  RaiseSurfaceValue();
}

void Surface::Let(bool SurfaceFormat::*member, bool value) {
  if (member == &SurfaceFormat::autoRefresh) return SetAutoRefresh(value);
  if (member == &SurfaceFormat::enabled) return SetEnabled(value);
  if (member == &SurfaceFormat::lightingOn) return SetLightingOn(value);
  RaiseSurfaceValue();
}

void Surface::Let(double SurfaceFormat::*member, double value) {
  if (member == &SurfaceFormat::offsetHorizontal) return SetOffsetHorizontal(value);
  if (member == &SurfaceFormat::offsetVertical) return SetOffsetVertical(value);
  if (member == &SurfaceFormat::lightingIntensityAmbient) return SetLightingIntensityAmbient(value);
  if (member == &SurfaceFormat::lightingIntensitySpotlight) return SetLightingIntensitySpotlight(value);
  if (member == &SurfaceFormat::lightingMaterialShininess) return SetLightingMaterialShininess(value);
  if (member == &SurfaceFormat::zoom) return SetZoom(value);
  RaiseSurfaceValue();
}

// ---- Defaults ----

void Surface::InitProperties() {
  // Holds back the refreshes that child events would start while the defaults go in. The handlers
  // still set their marks and notify the container.
  suspendAutoRefresh_ = true;
  // The declared values; Enabled stays as the container has it.
  const SurfaceFormat initial = Properties().Initial();
  // The control's own values go straight into the fields, so unlike the children's they raise no
  // notice here.
  appearance_ = initial.appearance;
  autoRefresh_ = initial.autoRefresh;
  backColor_ = initial.backColor;
  foreColor_ = initial.foreColor;
  borderStyle_ = initial.borderStyle;
  offsetHorizontal_ = initial.offsetHorizontal;
  offsetVertical_ = initial.offsetVertical;
  plotType_ = initial.plotType;
  zoom_ = initial.zoom;
  lightingMaterialShininess_ = initial.lightingMaterialShininess;
  lightingIntensitySpotlight_ = initial.lightingIntensitySpotlight;
  lightingIntensityAmbient_ = initial.lightingIntensityAmbient;
  axes_.ApplyDefaults();
  contouring_.ApplyDefaults();
  dataSets_.ApplyDefaults();
  faces_.ApplyDefaults();
  legend_.ApplyDefaults();
  plotMain_.ApplyDefaults();
  plotTop_.ApplyDefaults();
  plotBottom_.ApplyDefaults();
  header_.ApplyDefaults();
  // The cursor takes its defaults with the rest of the tree, as a loaded control reads them.
  cursor_.ApplyDefaults();
  Trackball().SetTrackballSize(1.5);
  // The rotation defaults have no fields in this class; they are handed to the trackball.
  Trackball().SetTrackballPositionAsAngles(initial.rotationX, initial.rotationY, initial.rotationZ);
  lightingOn_ = initial.lightingOn;
  suspendAutoRefresh_ = false;
}

// The refresh is called directly because InitProperties has just switched AutoRefresh off, and
// RefreshIfAuto would return without doing anything.
void Surface::Reset() {
  InitProperties();
  scaling_.InvalidateScaling();
  Refresh();
}

// ---- Refresh ----

void Surface::RefreshIfAuto() {
  // A change made by the refresh itself (the axes taking their new scale) starts no second one.
  if (IsDesignMode() || !autoRefresh_ || suspendAutoRefresh_ || refreshing_) return;
  // An exception from here passes through the calling setter before its NotifyContainer: the new
  // value is stored, but the container is not told.
  Refresh();
}

// The order matters: window settings, then fonts, because label texts are measured with them, then
// the data sets, and the paint last. If the data sets fail, the exception leaves before the redraw
// mark is set and nothing is painted.
void Surface::Refresh() {
  platform::CMousePointer busy;
  busy.SetPointer(11);
  const FlagScope refreshing(refreshing_);
  if (borderStylePending_) {
    borderStylePending_ = false;
    windowBorderStyle_ = borderStyle_;
  }
  if (appearancePending_) {
    appearancePending_ = false;
    // Without a border the window keeps the appearance it had, although the pending mark is
    // already lowered.
    if (borderStyle_ != bkcNone) windowAppearance_ = appearance_;
  }
  if (fonts_.Dirty()) {
    // Built for the window's device so that the data sets measure their label texts; left marked,
    // so that the next paint builds them once more when it draws for another device or context.
    const bool own = offscreen_.IsComplete() && !MSurface::IsCurrent(offscreen_) && MSurface::MakeCurrent(offscreen_);
    fonts_.Rebuild(window_.Device, axes_, header_);
    // Releases only a context that was made current here; one that was current beforehand stays
    // so.
    if (own) MSurface::MakeNoneCurrent();
    fonts_.MarkDirty();
    // The labels are measured again with the new maps, as a paint that builds them does.
    dataSets_.InvalidateContourLines();
  }
  RefreshDataSets();
  // Without this mark the paint could copy the previous picture instead of rendering a new one.
  redrawNeeded_ = true;
  Paint();
}

// Runs each stage on the results of the one before: resampled data, axis ranges, contour levels,
// then the derived data. The ranges and levels are skipped while their marks are down.
void Surface::RefreshDataSets() {
  dataSets_.RefreshResampledData();
  if (scalingDirty_) {
    scaling_.SetAxisDataRanges();
    scaling_.CheckAxisRanges();
    scaling_.UpdateXYAspectScales();
    // Lowered after the three calls because axes that take a new scale raise ScaleChanged, which
    // sets the mark again through OnScaleChanged. Lowering it earlier would cause a needless
    // rescale next time. A Z change raised meanwhile also marks the levels, and the next block
    // handles that in the same refresh.
    scalingDirty_ = false;
  }
  if (contourLevelsDirty_) {
    scaling_.ApplyZRangeToContouring();
    contourLevelsDirty_ = false;
  }
  // The control passes itself as the stages object, whose contour methods are the three defined
  // below.
  dataSets_.RefreshDerivedData(contouring_.Contours(), *this);
}

// May run at the same time as the fill stage of the same data set, as LinesBesideFill allows, so
// it must not change anything the fill uses.
void Surface::RefreshContourLines(DataSet& dataSet, const Contours& contours) { dataSet.RefreshContourLines(contours); }

void Surface::RefreshContourFill(DataSet& dataSet, const Contours& contours) {
  dataSet.RefreshContourFill(contours);
  // A lit fill is drawn with its vertices' normals: they are numbered on worker threads while the
  // labels are placed and the frame begins, and the plot that draws the fill waits for them.
  if (!lightingOn_) return;
  // The vertices belong to the data set, not to a view, so the first position with a visible fill
  // is enough and the loop ends there. A position may have no view.
  for (int32_t position = 0; position < 3; ++position) {
    const View* view = dataSet.GetView(position);
    if (view && view->Visible() && view->ContourFillVisible()) {
      dataSet.PrepareContourFillVertices();
      return;
    }
  }
}

void Surface::RefreshContourLabels(DataSet& dataSet) {
  // The qualified name is needed: inside the class the plain name would find this member instead
  // of the free function. The aspect scales must already be current, which RefreshDataSets ensures
  // by rescaling first.
  bksurface::RefreshContourLabels(dataSet, axes_, xAspectScale_, yAspectScale_, fonts_.Labels());
}

// ---- Public members ----

void Surface::SetAppearance(int32_t appearance) {
  if (appearance == windowAppearance_) return;
  if (appearance != bkcFlat && appearance != bkc3d) RaiseSurfaceValue();
  appearance_ = appearance;
  appearancePending_ = true;
  RefreshIfAuto();
  NotifyContainer("Appearance");
}

void Surface::SetAutoRefresh(bool autoRefresh) {
  // Stored before the call below, so switching it on at once refreshes whatever changed while it
  // was off.
  autoRefresh_ = autoRefresh;
  RefreshIfAuto();
  NotifyContainer("AutoRefresh");
}

void Surface::SetBackColor(OleColor color) {
  backColor_ = color;
  RefreshIfAuto();
  NotifyContainer("BackColor");
}

void Surface::SetBorderStyle(int32_t style) {
  if (style == windowBorderStyle_) return;
  // Checked before anything is stored, so a refused style leaves the setting and its pending mark
  // as they were.
  if (style != bkcNone && style != bkcFixedSingle) RaiseSurfaceValue();
  borderStyle_ = style;
  borderStylePending_ = true;
  RefreshIfAuto();
  NotifyContainer("BorderStyle");
}

void Surface::SetEnabled(bool enabled) {
  enabled_ = enabled;
  NotifyContainer("Enabled");
}

void Surface::SetForeColor(OleColor color) {
  foreColor_ = color;
  RefreshIfAuto();
  NotifyContainer("ForeColor");
}

void Surface::SetLighting(double& field, double value, const char* name) {
  // NaN needs its own test because both comparisons are false for it and it would be stored as it
  // is. Otherwise -0.2 becomes 0, 0.4 stays and 1.7 becomes 1.
  field = std::isnan(value) || value < 0.0 ? 0.0 : (value > 1.0 ? 1.0 : value);
  RefreshIfAuto();
  NotifyContainer(name);
}

void Surface::SetLightingIntensityAmbient(double value) {
  SetLighting(lightingIntensityAmbient_, value, "LightingIntensityAmbient");
}

void Surface::SetLightingIntensitySpotlight(double value) {
  SetLighting(lightingIntensitySpotlight_, value, "LightingIntensitySpotlight");
}

void Surface::SetLightingMaterialShininess(double value) {
  SetLighting(lightingMaterialShininess_, value, "LightingMaterialShininess");
}

void Surface::SetLightingOn(bool on) {
  lightingOn_ = on;
  scaling_.InvalidateAllPlots();
  NotifyContainer("LightingOn");
}

void Surface::SetOffsetHorizontal(double offset) {
  offsetHorizontal_ = offset;
  RefreshIfAuto();
  // The container is told the declared property name, which differs from the setter's name here.
  NotifyContainer("HorizontalOffset");
}

void Surface::SetOffsetVertical(double offset) {
  offsetVertical_ = offset;
  RefreshIfAuto();
  NotifyContainer("VerticalOffset");
}

void Surface::SetPlotType(int32_t plotType) {
  if (plotType != bkcPlotType3D && plotType != bkcPlotType2D) RaiseSurfaceValue();
  plotType_ = plotType;
  RefreshIfAuto();
  NotifyContainer("ViewType");
}

// Creates the trackball on first use, which is why the rotation getters are not const.
CTrackball& Surface::Trackball() {
  if (!trackball_) trackball_ = std::make_unique<CTrackball>();
  return *trackball_;
}

int32_t Surface::RotationX() { return Trackball().XRotation(); }
int32_t Surface::RotationY() { return Trackball().YRotation(); }
int32_t Surface::RotationZ() { return Trackball().ZRotation(); }

void Surface::SetRotationX(int32_t degrees) {
  // The angle is kept by the trackball alone; RotationX and Format read it back from there.
  Trackball().SetXRotation(static_cast<int32_t>(NormaliseAngleReal(degrees)));
  RefreshIfAuto();
  NotifyContainer("XRotation");
}

void Surface::SetRotationY(int32_t degrees) {
  Trackball().SetYRotation(static_cast<int32_t>(NormaliseAngleReal(degrees)));
  RefreshIfAuto();
  NotifyContainer("YRotation");
}

void Surface::SetRotationZ(int32_t degrees) {
  Trackball().SetZRotation(static_cast<int32_t>(NormaliseAngleReal(degrees)));
  RefreshIfAuto();
  NotifyContainer("ZRotation");
}

void Surface::SetZoom(double zoom) {
  // Written as a negated comparison so that NaN is refused along with zero and negative values;
  // infinity needs the second test. The old zoom stays on error.
  if (!(zoom > 0.0) || !std::isfinite(zoom)) RaiseSurfaceValue();
  zoom_ = zoom;
  RefreshIfAuto();
  NotifyContainer("Zoom");
}

// ---- Container and input ----

void Surface::SetContainerScale(double pixelsPerUnitX, double pixelsPerUnitY) noexcept {
  // Each direction is judged by itself, and a value that is not positive and finite keeps the
  // previous scale. A call with (2, 0) changes X to 2 and leaves Y alone.
  if (pixelsPerUnitX > 0.0 && std::isfinite(pixelsPerUnitX)) pixelsPerUnitX_ = pixelsPerUnitX;
  if (pixelsPerUnitY > 0.0 && std::isfinite(pixelsPerUnitY)) pixelsPerUnitY_ = pixelsPerUnitY;
}

void Surface::OnMouseDown(int16_t button, int16_t shift, float x, float y) {
  lastMouseX_ = x;
  lastMouseY_ = y;
  // Handlers receive references to this method's own copies, so a handler that changes x or y does
  // not alter the remembered position.
  MouseDown.Raise(button, shift, x, y);
}

void Surface::OnDblClick() { DblClick.Raise(); }

bksurface::Plot* Surface::GetPlot(int32_t position) noexcept {
  switch (position) {
    case 0: return &plotMain_;
    case 1: return &plotTop_;
    case 2: return &plotBottom_;
    default: return nullptr;
  }
}

const bksurface::Plot* Surface::GetPlot(int32_t position) const noexcept {
  // Casting const away is sound here because the other overload only picks an address and changes
  // nothing.
  return const_cast<Surface*>(this)->GetPlot(position);
}

// Records the drawing size only; the off-screen surface is not resized here.
void Surface::SetTargetSize(int32_t width, int32_t height) noexcept {
  width_ = width;
  height_ = height;
}

void Surface::CreatePixelVisibility() {
  // The choice depends on the off-screen surface as it is now, so it has to be made again when
  // that surface changes. The previous tester is destroyed on assignment, and pointers taken from
  // PixelVisibility() before then no longer hold.
  if (MSurface::HasStencilBuffer(offscreen_))
    pixelVisibility_ = std::make_unique<CPixelVisibilityStencil>();
  else
    pixelVisibility_ = std::make_unique<CPixelVisibilityRGB>();
}

}  // namespace bksurface
