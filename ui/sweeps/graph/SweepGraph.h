// The sweep graph without a drawing surface: one or more channels against an X channel in the plot space of
// 10000 by 10000 units, with automatic ranges, per-trace scales, palette, title and axes (what one drawing
// shows, as a plot scene), the cursor with its value labels, the zoom box, the keys and four zoom levels.
// A widget paints the scene and hands mouse and keys on in plot units (SweepGraphWidget.h). No GUI toolkit.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/SafeArray.h"
#include "platform/Variant.h"
#include "results/PlotGeometry.h"
#include "results/PlotScene.h"
#include "sweeps/core/SweepReport.h"

namespace velmora {
class UnitsConverter;
}

namespace velmoraui {

/// One channel of the last plot.
struct SweepGraphChannel {
  double min = 0, max = 0;  ///< axis range [display units]
  std::string longName, shortName;
  int32_t unitsClass = 0;
  std::string unitsName;
  double factor = 1;  ///< display units per internal unit
  std::string frmt;
};

/// One trace of the last plot: trace 0 is the X channel, traces 1..40 the other channels in channel order.
struct SweepGraphTrace {
  bool shown = false;
  int32_t channel = 0;  ///< its channel (1..N)
  int32_t colour = 0;   ///< 0x00BBGGRR
  std::string frmt;
  int32_t unitsClass = 0;
  std::shared_ptr<const std::vector<double>> values;  ///< points 1..n at 0..n-1 [internal units]; NaN: no point
};

/// What the cursor shows: its lines, the X value, the value at the cursor's height on the scales of traces 1
/// to 4 and the value of traces 1 to 4 at the cursor's X.
struct SweepGraphCursor {
  bool shown = false;
  double x = 0, y = 0;  ///< plot units; kept while hidden
  bool xLabelShown = false;
  std::string xLabel;
  std::array<bool, plot::kAxisTraces> axisShown{};
  std::array<std::string, plot::kAxisTraces> axisLabel;
  std::array<bool, plot::kAxisTraces> valueShown{};
  std::array<std::string, plot::kAxisTraces> valueLabel;
};

/// Windows key codes the graph answers.
enum ESweepGraphKey : int32_t {
  eKeyEscape = 27,
  eKeyLeft = 37,
  eKeyUp = 38,
  eKeyRight = 39,
  eKeyDown = 40,
  eKeyNumPlus = 107,
  eKeyNumMinus = 109,
  eKeyPlus = 187,
  eKeyMinus = 189,
};
/// Mouse buttons: 1 left, 2 right (a set of them for a move).
enum ESweepGraphButton : int32_t { eButtonLeft = 1, eButtonRight = 2, eButtonMiddle = 4 };

class SweepGraph : public SweepGraphTarget {
public:
  /// A graph whose values are converted and formatted by `units` (which must outlive it).
  explicit SweepGraph(const velmora::UnitsConverter& units);
  ~SweepGraph() override;

  // --- the members the sweep window and the report use ---
  /// Draws channels 1..N of `data` (channel, point) [internal units] against channel `xChannel`. `channelInfo`
  /// has the bounds of `data`'s first dimension and columns 1..3 (long name, short name, units class) or 1..5
  /// (and the axis minimum and maximum [display units]; a minimum not below the maximum asks for an
  /// automatic range). Arrays of another shape, or information that cannot be read, draw nothing and leave
  /// the graph as it was. Raises nothing.
  void DisplayPlot(const platform::DoubleArray& data, const platform::VariantArray& channelInfo, int32_t xChannel,
                   bool xMonotonic) override;
  /// Empties the drawing, hides the cursor and forgets the channels; the zoom level returns to 0 while the
  /// zoom factors stay, so the next plot is drawn at the zoom in force.
  void Clear() override;
  /// As Clear, and the zoom back to the full view (factors 1, offsets 0): a new sweep's first plot is
  /// drawn whole.
  void Reset() override;
  /// Places the cursor at a plot point, or moves it by (x, y) when `isOffset`; hidden outside the plot space
  /// or without a plot.
  void DrawCursors(double x, double y, bool isOffset);
  /// Zooms the X axis in one level about the cursor (monotonic X only).
  void ZoomIn();
  /// One zoom level out, or to the full view when `full`.
  void ZoomOut(bool full);
  bool Enabled() const noexcept { return enabled_; }
  void SetEnabled(bool on) noexcept { enabled_ = on; }
  /// Markers on the traces, from the next drawing on.
  bool ShowMarkers() const noexcept { return showMarkers_; }
  void SetShowMarkers(bool on) noexcept { showMarkers_ = on; }
  /// Traces drawn thick (the application setting), from the next drawing on.
  void SetThickLines(bool on) noexcept { thickLines_ = on; }
  bool SupportsZoom() const noexcept { return true; }
  /// The X channel's short name of the last plot.
  const std::string& XChannelShortName() const noexcept { return xShortName_; }

  // --- input from the drawing surface, in plot units ---
  void MouseDown(int32_t button, double x, double y);
  void MouseMove(int32_t buttons, double x, double y);
  void MouseUp(int32_t button, double x, double y);
  void DoubleClick();
  /// A Windows key code; true when the graph used it.
  bool KeyDown(int32_t keyCode);

  // --- events ---
  std::function<void()> onDblClick;
  std::function<void()> onRightClick;
  /// The X channel's value under the mouse [internal units]; Y always 0.
  std::function<void(double, double)> onMouseMoveData;
  /// The drawing changed (a new plot, a zoom, Clear): paint the scene again.
  std::function<void()> onRedraw;
  /// The cursor or the zoom box changed: paint them again.
  std::function<void()> onOverlay;
  /// A refused zoom sounds through this (the platform's beep by default).
  std::function<void()> beep;

  // --- what one drawing shows, and the state the tests read ---
  /// The scene of the last drawing (not drawn: a blank surface).
  const plot::PlotScene& Scene() const noexcept { return scene_; }
  int32_t ChannelCount() const noexcept { return static_cast<int32_t>(channels_.size()); }
  /// Channel i (1..N) of the last plot.
  const SweepGraphChannel& Channel(int32_t i) const;
  const SweepGraphTrace& Trace(int32_t t) const;
  const plot::ScaleTable& Scales() const noexcept { return scales_; }
  const plot::ZoomState& Zoom() const noexcept { return zoom_; }
  const SweepGraphCursor& Cursor() const noexcept { return cursor_; }
  bool XMonotonic() const noexcept { return xMonotonic_; }
  /// The zoom box while it is dragged [plot units].
  bool ZoomBoxShown() const noexcept { return boxShown_; }
  bool ZoomBoxArmed() const noexcept { return dragging_; }
  plot::Point ZoomBoxFirst() const noexcept { return first_; }
  plot::Point ZoomBoxLast() const noexcept { return last_; }
  /// The plot X of an X value [internal units] and back (0 for a zero scale).
  double DataToPlotX(double v) const noexcept { return scales_.ValueToPlotX(v); }
  double PlotToDataX(double x) const noexcept { return scales_.PlotToValueX(x); }
  double DataToPlotY(double v, int32_t trace) const noexcept { return scales_.ValueToPlotY(v, trace); }
  double PlotToDataY(double y, int32_t trace) const noexcept { return scales_.PlotToValueY(y, trace); }
  /// Trace g's value at the point located for plot X `x`; false beyond the points or at a gap.
  bool TraceValueAtCursor(double x, int32_t trace, double& value) const;
  /// The palette's colour of slot 1..10 (0x00BBGGRR).
  static int32_t PaletteColour(int32_t slot) noexcept;

private:
  void Redraw();
  void BuildScene();
  void SetPlotScales();
  void HideCursor();
  void ZoomToBox(double x0, double x1, double y0, double y1);
  void Changed() const;
  void OverlayChanged() const;

  const velmora::UnitsConverter& units_;
  bool enabled_ = true;
  bool showMarkers_ = false;
  bool thickLines_ = false;
  bool xMonotonic_ = false;
  int32_t xChannel_ = 0;
  std::string xShortName_;
  std::vector<SweepGraphChannel> channels_;
  std::array<SweepGraphTrace, plot::kMaxTraces + 1> traces_{};
  plot::ScaleTable scales_;
  plot::ZoomState zoom_;
  plot::PlotScene scene_;
  SweepGraphCursor cursor_;
  bool dragging_ = false;
  bool boxShown_ = false;
  plot::Point first_, last_;
};

}  // namespace velmoraui
