// Surface: the plot control. It creates its whole object tree once (axes, faces, contouring,
// data sets, legend, header, cursor, the three plot positions), owns it for its lifetime and
// listens to the children's change events; its own properties are the view settings (plot type,
// rotation, zoom, offsets, lighting, colours, border). It scales the axes to the data, keeps the
// GL transformation of the last frame for projecting and picking, and places and thins labels.
//
// The container is whatever hosts the control: it hears of every persisted property change
// through ContainerPropertyChanged, tells the control whether it runs in user mode (always, for a
// headless host) and how its position units relate to pixels.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "control/axes/Axes.h"
#include "control/axes/Faces.h"
#include "format/Caption.h"
#include "format/Contouring.h"
#include "format/Cursor.h"
#include "format/FormatProperties.h"
#include "control/labels/CLabelsManager.h"
#include "control/SurfaceFonts.h"
#include "control/SurfaceLabels.h"
#include "control/SurfaceMarkerPass.h"
#include "control/SurfaceProjection.h"
#include "control/SurfaceRenderer.h"
#include "control/SurfaceScaling.h"
#include "control/plot/Plot.h"
#include "control/render/DeviceImage.h"
#include "control/render/MSurface.h"
#include "control/render/Trackball.h"
#include "gridding/DataSets.h"
#include "platform/Event.h"
#include "platform/Variant.h"

namespace bksurface {

class CFontMap;
class CLine;

/// Appearance of the control in its container.
enum EAppearance : int32_t { bkcFlat = 0, bkc3d = 1 };
/// Border of the control's window.
enum EBorderStyle : int32_t { bkcNone = 0, bkcFixedSingle = 1 };
/// 3-D surface or 2-D map.
enum EPlotType : int32_t { bkcPlotType3D = 0, bkcPlotType2D = 1 };
/// What State carries: the formatting, or the formatting and the data sets' data.
enum EStateType : int32_t { bkcStateTypeFormatting = 0, bkcStateTypeFormattingAndData = 1 };

/// The control's own persisted values, its view settings (their defaults are declared in
/// Surface::Properties). The rotations are the trackball's angles [deg].
struct SurfaceFormat {
  int32_t appearance = bkcFlat;
  bool autoRefresh = false;
  OleColor backColor = 0;
  OleColor foreColor = 0;
  int32_t borderStyle = bkcNone;
  bool enabled = false;
  double offsetHorizontal = 0.0;
  bool lightingOn = false;
  double lightingIntensityAmbient = 0.0;
  double lightingIntensitySpotlight = 0.0;
  double lightingMaterialShininess = 0.0;
  double offsetVertical = 0.0;
  int32_t plotType = bkcPlotType3D;
  int32_t rotationX = 0, rotationY = 0, rotationZ = 0;
  double zoom = 0.0;
  bool operator==(const SurfaceFormat&) const = default;
};

/// Where an axis' labels and title go, decided on screen for one drawn axis.
struct AxisLabelPlacement {
  int32_t HorizontalCode = 0;  ///< 0 centred, 1 right of the anchor, 2 left of it
  int32_t VerticalCode = 0;    ///< 0 above, 1 centred, 2 below
  int32_t TitleCode = 0;       ///< 0 above, 2 below, in the title's turned frame
  bool BoxSide = false;        ///< the box centre lies opposite to the normal
  double NormalX = 0.0, NormalY = 0.0;
};

class Surface;
/// The host's property sheet: opened on the control, returns when the sheet is closed.
using PropertyPagesHook = std::function<void(Surface&)>;
/// Installs the host's property sheet (an empty hook removes it); returns the previous one.
PropertyPagesHook SetPropertyPagesHook(PropertyPagesHook hook);

class Surface : public IContourStages, public IBoxAxes, public IPlotHost, public ILabelProjection {
public:
  static constexpr std::string_view kSource = "bkSurface.Surface";
  /// An axis whose minimum exceeds its maximum (hexadecimal 800400C9).
  static constexpr int32_t kAxisRangeError = static_cast<int32_t>(0x800400C9u);

  /// On every mouse-button press over the control, after the position is remembered: button,
  /// shift state, X and Y in pixels of the control.
  platform::Event<int16_t&, int16_t&, float&, float&> MouseDown;
  /// On every mouse move, X and Y in the container's position units.
  platform::Event<int16_t&, int16_t&, float&, float&> MouseMove;
  platform::Event<> DblClick;
  /// The container notification: the persisted property named changed.
  platform::Event<const std::string&> ContainerPropertyChanged;

  /// Creates the object tree; the view settings are those of a new control only after
  /// InitProperties (which the container runs).
  Surface();
  ~Surface() override;
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;

  // ---- Public members ----
  int32_t Appearance() const noexcept { return appearance_; }
  /// The appearance the window shows already does nothing; other than 0 and 1 is error 5.
  void SetAppearance(int32_t appearance);
  bool AutoRefresh() const noexcept { return autoRefresh_; }
  void SetAutoRefresh(bool autoRefresh);
  bksurface::Axes& Axes() noexcept { return axes_; }
  const bksurface::Axes& Axes() const noexcept { return axes_; }
  OleColor BackColor() const noexcept { return backColor_; }
  void SetBackColor(OleColor color);
  int32_t BorderStyle() const noexcept { return borderStyle_; }
  void SetBorderStyle(int32_t style);
  bksurface::Contouring& Contouring() noexcept { return contouring_; }
  const bksurface::Contouring& Contouring() const noexcept { return contouring_; }
  /// The data X and Y under a point in the container's coordinates, on a 2-D plot: false in 3-D,
  /// outside the picture, or where the depth under it does not unproject (the outputs are not
  /// written then). Between paints the surface's context is made current for the depth read and
  /// released again; without a complete surface the answer is false.
  bool ConvertInternalToScaledCoordinates(double internalX, double internalY, double& scaledX, double& scaledY);
  bksurface::Cursor& Cursor() noexcept { return cursor_; }
  const bksurface::Cursor& Cursor() const noexcept { return cursor_; }
  bksurface::DataSets& DataSets() noexcept { return dataSets_; }
  const bksurface::DataSets& DataSets() const noexcept { return dataSets_; }
  bool Enabled() const noexcept { return enabled_; }
  /// Notifies "Enabled"; no refresh.
  void SetEnabled(bool enabled);
  bksurface::Faces& Faces() noexcept { return faces_; }
  const bksurface::Faces& Faces() const noexcept { return faces_; }
  OleColor ForeColor() const noexcept { return foreColor_; }
  void SetForeColor(OleColor color);
  Caption& Header() noexcept { return header_; }
  const Caption& Header() const noexcept { return header_; }
  bksurface::Legend& Legend() noexcept { return legend_; }
  const bksurface::Legend& Legend() const noexcept { return legend_; }
  /// The three lighting values are clamped to [0, 1]; a value that is not a number becomes 0.
  double LightingIntensityAmbient() const noexcept { return lightingIntensityAmbient_; }
  void SetLightingIntensityAmbient(double value);
  double LightingIntensitySpotlight() const noexcept { return lightingIntensitySpotlight_; }
  void SetLightingIntensitySpotlight(double value);
  double LightingMaterialShininess() const noexcept { return lightingMaterialShininess_; }
  void SetLightingMaterialShininess(double value);
  bool LightingOn() const noexcept { return lightingOn_; }
  /// Marks the plots' display lists out of date; never refreshes by itself.
  void SetLightingOn(bool on);
  /// Stored unchecked; notifies "HorizontalOffset" / "VerticalOffset".
  double OffsetHorizontal() const noexcept { return offsetHorizontal_; }
  void SetOffsetHorizontal(double offset);
  double OffsetVertical() const noexcept { return offsetVertical_; }
  void SetOffsetVertical(double offset);
  int32_t PlotType() const noexcept { return plotType_; }
  /// Other than 0 and 1: error 5; notifies "ViewType".
  void SetPlotType(int32_t plotType);
  /// Brings the data sets, the axis scales and the contour levels up to date, applies a pending
  /// border style and appearance to the window and paints it afresh. Errors of the data sets and
  /// of the axis ranges reach the caller with their marks kept.
  void Refresh();
  /// Draws the plot at Width x Height pixels into the caller's picture at (Left, Top) (unstretched,
  /// clipped to the picture), then redraws the control's own window at its own size.
  void DrawToDC(DeviceImage& hDC, int32_t left, int32_t top, int32_t width, int32_t height);
  /// Hands the last frame drawn (header and padded rows) to the host's clipboard; false when there
  /// is no clipboard, it is held elsewhere or refuses, or there is no frame.
  bool CopyToClipboard();
  /// The defaults (every data set emptied), scaling and contour levels dirty, then Refresh.
  void Reset();
  /// The trackball's angles [deg]. A let brings the value into [0, 360] (360 stays).
  int32_t RotationX();
  int32_t RotationY();
  int32_t RotationZ();
  void SetRotationX(int32_t degrees);
  void SetRotationY(int32_t degrees);
  void SetRotationZ(int32_t degrees);
  double Zoom() const noexcept { return zoom_; }
  /// Not above 0 (or not a number): error 5.
  void SetZoom(double zoom);
  /// The control's own properties: "Appearance" (flat), "AutoRefresh" (false), "BackColor" (white),
  /// "ForeColor" (black), "BorderStyle" (none), "Enabled" (true), "HorizontalOffset" (0),
  /// "LightingOn" (false), "LightingIntensityAmbient" (0.5), "LightingIntensitySpotlight" (1),
  /// "LightingMaterialShininess" (0.5), "VerticalOffset" (0), "ViewType" (3-D), "XRotation" (60),
  /// "YRotation" (0), "ZRotation" (30), "Zoom" (1), in the order of the bag.
  static const FormatProperties<SurfaceFormat>& Properties();
  /// The control's own values as they stand.
  SurfaceFormat Format();
  /// Lets by the declared property: each value goes to that property's setter above, with its check,
  /// its refresh and its notification (error 5 from "bkSurface.Surface" for a member not declared).
  void Let(int32_t SurfaceFormat::*member, int32_t value);
  void Let(bool SurfaceFormat::*member, bool value);
  void Let(double SurfaceFormat::*member, double value);
  template <class T>
  void Let(T SurfaceFormat::*, const T&) {
    RaiseInvalidValue("Surface");
  }

  // ---- Persistence, diagnostics and sample data ----
  /// The container saves the control: its own keys, then Axes, Contouring, the data sets' formatting,
  /// Faces, Legend, Header (its font under the bare "Font" keys) and Cursor.
  void WriteProperties(PropertyBag& bag);
  /// The container loads the control, with automatic refresh held off until the load ends (also
  /// when it stops on an error). The control's own keys are all converted before the first is
  /// applied; "Appearance" and "BorderStyle" pass the setters' check (error 5, the keys before them
  /// applied); the other values are stored unchecked. Nothing is refreshed.
  void ReadProperties(const PropertyBag& bag);
  /// The bag's bytes: type 0 the formatting, type 1 the formatting and the data, any other type
  /// an empty bag.
  std::vector<uint8_t> State(int32_t stateType);
  /// Loads bytes that State gave: corrupt bytes are error 380 before anything is read; then the
  /// formatting (and with type 1 the data), any other type reading nothing; Refresh in every case.
  void SetState(int32_t stateType, std::span<const uint8_t> bytes);
  /// The automation form: a text carries its bytes as they are; any other value is error 13, with
  /// nothing read and no refresh.
  void SetState(int32_t stateType, const platform::Variant& value);
  /// Actions(0) 1: save the state file (State with type 1) to the path Actions(1); 2: load it from
  /// there; 3: save the last frame drawn as a PNG picture there; anything else nothing. Files are
  /// written beside the path and renamed over it, and only over a regular file. A failure is shown
  /// through the host's message sink ("Error: " description " (" number ")"); nothing is raised.
  void Diagnostics(const platform::VariantArray& actions) noexcept;
  /// Resets the control and shows the built-in sample surface (MSurface::LoadSampleData).
  void ShowSampleData();
  /// Runs the self-tests of the maths, geometry and scale modules; true when none failed.
  bool RunSelfTests();
  /// Opens the property sheet on the control through the host's hook (SetPropertyPagesHook) and
  /// returns when it is closed; nothing happens without a hook.
  void ShowPropertyPages();

  // ---- The container's side ----
  /// The defaults of a new control (also run by Reset).
  void InitProperties();
  /// The container's ambient user mode (true unless a host says otherwise).
  void SetAmbientUserMode(bool userMode) noexcept { ambientUserMode_ = userMode; }
  /// Pixels per container position unit, across and down (1 for a host that works in pixels).
  void SetContainerScale(double pixelsPerUnitX, double pixelsPerUnitY) noexcept;
  /// What the window shows: border style and appearance take effect at the next Refresh.
  int32_t WindowAppearance() const noexcept { return windowAppearance_; }
  int32_t WindowBorderStyle() const noexcept { return windowBorderStyle_; }
  /// Mouse input over the control [px]: remembered and raised to the host.
  void OnMouseDown(int16_t button, int16_t shift, float x, float y);
  void OnMouseMove(int16_t button, int16_t shift, float x, float y);
  void OnDblClick();
  /// Key down: lighting (S D Q W O P), zoom (keypad + and -), rotation (the arrows) through the
  /// public setters, the preset views (page up, page down, end, home); every key paints.
  void OnKeyDown(int16_t keyCode, int16_t shift);
  float LastMouseX() const noexcept { return lastMouseX_; }
  float LastMouseY() const noexcept { return lastMouseY_; }
  /// The window's resize event: the window's picture takes the new inner size [px] and the
  /// off-screen surface is made again at it (a failure is not reported).
  void Resize(int32_t width, int32_t height);
  /// The window's paint event; never raises.
  void Paint() noexcept;
  /// The window's inner size [px] and its picture (what the last paint copied there).
  int32_t ScaleWidth() const noexcept { return window_.Width(); }
  int32_t ScaleHeight() const noexcept { return window_.Height(); }
  const DeviceImage& Window() const noexcept { return window_; }
  DeviceImage& Window() noexcept { return window_; }

  // ---- Internal operations of the control's classes ----
  /// RefreshIfAuto: Refresh when AutoRefresh is on, properties are not being loaded, the control
  /// runs in user mode and no refresh is under way.
  void RefreshIfAuto();
  /// The plot of position 0, 1 or 2; nullptr for another.
  bksurface::Plot* GetPlot(int32_t position) noexcept;
  const bksurface::Plot* GetPlot(int32_t position) const noexcept;
  CTrackball& Trackball();
  /// The font maps.
  SurfaceFonts& Fonts() noexcept { return fonts_; }
  const SurfaceFonts& Fonts() const noexcept { return fonts_; }
  /// Label placement on screen.
  SurfaceLabels& Labels() noexcept { return labels_; }
  const SurfaceLabels& Labels() const noexcept { return labels_; }
  /// The off-screen surface of the window's picture and the size of the drawing [px].
  DibSurface& OffscreenSurface() noexcept { return offscreen_; }
  void SetTargetSize(int32_t width, int32_t height) noexcept;
  // Off-screen surface and painting.
  void RecreateSurface();
  void ReleaseSurface() noexcept;
  void DeletePlotDisplayLists() noexcept;
  /// Makes the surface's context current, rebuilds stale font maps (and the data sets with them),
  /// renders when a redraw is needed, reads the picture back, copies it to the device at (x, y)
  /// and makes no context current. Each step that fails is skipped; nothing is raised.
  void PaintTo(DeviceImage& hDC, DibSurface& surface, int32_t x, int32_t y) noexcept;
  void ApplyViewPreset(int32_t keyCode);
  /// Width and height [px] left for the plot after the strips, as the last frame found them.
  double PlotAreaWidth() const noexcept { return plotWidth_; }
  double PlotAreaHeight() const noexcept { return plotHeight_; }
  bool FarFaceAtYMin() const noexcept { return farFaceAtYMin_; }
  bool FarFaceAtXMin() const noexcept { return farFaceAtXMin_; }

  /// The render passes of a frame.
  SurfaceRenderer& Renderer() noexcept { return renderer_; }

  // Axis box.
  void DrawXAxis(double y, double z, LabelGroup& labels) override;
  void DrawYAxis(double x, double z, LabelGroup& labels) override;
  void DrawZAxis(double x, double y, bool keepFirstLabel, bool keepLastLabel, LabelGroup& labels) override;


  // What the plots read of the control.
  const bksurface::DataSets& PlotDataSets() const override { return dataSets_; }
  const bksurface::Contouring& PlotContouring() const override { return contouring_; }
  const bksurface::Axes& PlotAxes() const override { return axes_; }
  bool PlotLightingOn() const override { return lightingOn_; }
  void PlotDrawMarker(const View& view, double x, double y, double z) override { markers_.DrawMarker(view, x, y, z); }
  int32_t TargetWidth() const noexcept { return width_; }
  int32_t TargetHeight() const noexcept { return height_; }
  /// The contour stages of a refresh: lines and fill with the contour levels, labels placed with
  /// the axes, the aspect scales and the tick-label font map.
  void RefreshContourLines(DataSet& dataSet, const Contours& contours) override;
  void RefreshContourFill(DataSet& dataSet, const Contours& contours) override;
  void RefreshContourLabels(DataSet& dataSet) override;
  /// The control's lines and fill stages share nothing they change: a data set's lines are traced
  /// while its fill is cut.
  bool LinesBesideFill() const override { return true; }

  // Flags of the refresh.
  bool ScalingDirty() const noexcept { return scalingDirty_; }
  bool ContourLevelsDirty() const noexcept { return contourLevelsDirty_; }
  bool RedrawNeeded() const noexcept { return redrawNeeded_; }
  void SetRedrawNeeded(bool needed) noexcept { redrawNeeded_ = needed; }
  bool AppearancePending() const noexcept { return appearancePending_; }
  bool BorderStylePending() const noexcept { return borderStylePending_; }

  // Axis scaling and text metrics.
  /// The data-set part of a refresh: resampling, the rescale sequence while the flags are set,
  /// then the derived data of every data set.
  void RefreshDataSets();
  /// Axis scaling and text metrics.
  SurfaceScaling& Scaling() noexcept { return scaling_; }
  const SurfaceScaling& Scaling() const noexcept { return scaling_; }

  // Projection and screen geometry.
  /// The projection of the last frame and the screen geometry worked out with it.
  SurfaceProjection& Projection() noexcept { return screen_; }
  const SurfaceProjection& Projection() const noexcept { return screen_; }
  bool ProjectPoint(double x, double y, double z, double& winX, double& winY, double& winZ) const override {
    return screen_.ProjectPoint(x, y, z, winX, winY, winZ);
  }
  double GetLineScreenAngle(const CLine& line, std::optional<bool> keepUpright) const override {
    return screen_.GetLineScreenAngle(line, keepUpright);
  }
  static int32_t NormaliseAngle(int32_t angle) noexcept;
  static double NormaliseAngleReal(double angle) noexcept;
  static double GetShininessExponent(double value) noexcept { return 1.0 + 19.0 * value; }
  bool IsDesignMode() const noexcept { return !ambientUserMode_; }
  /// The window triangle of the last axis placed: its left and right ends and the box centre.
  const std::array<double, 3>& AxisLabelTriangleX() const noexcept { return triangleX_; }
  const std::array<double, 3>& AxisLabelTriangleY() const noexcept { return triangleY_; }

  // Labels.
  /// Whether the far Z face is the one at Z minimum (the render pass's choice of faces).
  bool FarFaceAtZMin() const noexcept { return farFaceAtZMin_; }
  void SetFarFaceAtZMin(bool atMin) noexcept { farFaceAtZMin_ = atMin; }
  void UpdateContourLabelsScreenInfo(int32_t position) override { labels_.UpdateContourLabelsScreenInfo(position); }
  /// The pixel test chosen for the surface (stencil when it has stencil bits); null before.
  IPixelVisibility* PixelVisibility() noexcept { return pixelVisibility_.get(); }
  void CreatePixelVisibility();

private:
  friend class SurfaceLabels;
  friend class SurfaceProjection;
  friend class SurfaceRenderer;
  friend class SurfaceScaling;
  friend class SurfaceMarkerPass;
  void NotifyContainer(const std::string& name);
  void SetLighting(double& field, double value, const char* name);
  void OnAxesPropertyChanged(const std::string& name);
  void OnAxesFontChanged(const std::string& name);
  void OnScaleChanged(bool zAxis, const std::string& name);
  void OnFormatChanged(const std::string& name, bool contourChange);

  bksurface::Contouring contouring_;
  bksurface::DataSets dataSets_;
  bksurface::Axes axes_;
  bksurface::Faces faces_;
  bksurface::Legend legend_;
  bksurface::Plot plotMain_{0}, plotTop_{1}, plotBottom_{2};
  Caption header_;
  SurfaceFonts fonts_;
  SurfaceLabels labels_{*this};
  bksurface::Cursor cursor_;
  std::unique_ptr<CTrackball> trackball_;
  DibSurface offscreen_;
  /// The surface a paint renders into (the own one, or DrawToDC's); null between paints.
  DibSurface* renderTarget_ = nullptr;
  DeviceImage window_;
  std::unique_ptr<IPixelVisibility> pixelVisibility_;
  SurfaceMarkerPass markers_{*this};
  SurfaceRenderer renderer_{*this};
  SurfaceScaling scaling_{*this};
  SurfaceProjection screen_{*this};

  // View settings.
  int32_t appearance_ = bkcFlat;
  bool autoRefresh_ = false;
  OleColor backColor_ = 0xFFFFFF;
  int32_t borderStyle_ = bkcNone;
  OleColor foreColor_ = 0;
  bool lightingOn_ = false;
  double offsetHorizontal_ = 0.0, offsetVertical_ = 0.0;
  int32_t plotType_ = bkcPlotType3D;
  double zoom_ = 1.0;
  double lightingMaterialShininess_ = 0.5;
  double lightingIntensitySpotlight_ = 1.0;
  double lightingIntensityAmbient_ = 0.5;

  // Window and container.
  int32_t windowAppearance_ = bkcFlat;
  int32_t windowBorderStyle_ = bkcNone;
  bool enabled_ = true;
  bool ambientUserMode_ = true;
  double pixelsPerUnitX_ = 1.0, pixelsPerUnitY_ = 1.0;
  float lastMouseX_ = 0.0f, lastMouseY_ = 0.0f;
  int32_t width_ = 0, height_ = 0;

  // Refresh state.
  bool scalingDirty_ = false;
  bool contourLevelsDirty_ = false;
  bool suspendAutoRefresh_ = false;
  bool refreshing_ = false;
  bool redrawNeeded_ = false;
  bool borderStylePending_ = false;
  bool appearancePending_ = false;

  // Scaling and text metrics.
  double xAspectScale_ = 0.0, yAspectScale_ = 0.0;
  int32_t maxLabelWidth_ = 0, maxLabelHeight_ = 0, zLabelWidth_ = 0;
  int32_t maxTitleWidth_ = 0, maxTitleHeight_ = 0;

  // Captured transformation.
  std::array<double, 16> modelview_{};
  std::array<double, 16> projection_{};
  std::array<int32_t, 4> viewport_{};
  std::array<double, 3> triangleX_{}, triangleY_{};
  bool farFaceAtZMin_ = false;
  bool farFaceAtYMin_ = false;
  bool farFaceAtXMin_ = false;
  double plotWidth_ = 0.0, plotHeight_ = 0.0;
};

}  // namespace bksurface
