// The plot's geometry, without a drawing surface: the square plot space of 10000 by 10000 units, nice
// tick steps and automatic ranges, the scale table that maps values to plot units and back, clipping to
// the plot area, the page margins, the states a zoomed window shows, and the zoom stack. The plot view
// and the sweep graph share these. No GUI toolkit here.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "control/ResultsView.h"

namespace velmoraui {

class COutputChannels;

namespace plot {

/// Extent of the plot area in plot units, both ways.
inline constexpr double kPlotWidth = 10000;
inline constexpr double kPlotHeight = 10000;
/// Number of trace entries of the trace and scale tables (entry 0 is the X channel).
inline constexpr int32_t kMaxTraces = 40;
/// Traces that own an axis label column.
inline constexpr int32_t kAxisTraces = 4;
/// Zoom levels that can be stacked.
inline constexpr int32_t kMaxZoomLevels = 4;

struct Point {
  double x = 0, y = 0;
};

/// The k-th nice step (k from 1): 10^(d-2) times the multipliers 1, 1.1, ... 9 for decade d = (k-1) / 20.
/// Entries 1 to 160 are the table (0.01 to 900000); later entries go on by decades.
double NiceStep(int32_t k);

/// A range of ten ticks that covers the data `lo` to `hi` [display units]: the first nice step not below a
/// tenth of the span, stepped up until ten ticks from the minimum (a multiple of the step, or 0) reach the
/// maximum. False (nothing set) when the span is not finite.
bool AutoRange(double lo, double hi, double& min, double& max);

/// Within the plot area, allowing 1e-10 beyond its edges (clipping of traces).
bool PointInPlot(double x, double y) noexcept;
/// Within the plot area, edges included (grid lines, labels, the cursor and the zoom box).
bool PointInPlotExact(double x, double y) noexcept;

/// The crossing of the segment p0-p1 with edge 1 (left, x = 0), 2 (right), 3 (bottom, y = 0) or 4 (top).
bool EdgeIntersect(int32_t edge, Point p0, Point p1, Point& crossing) noexcept;
/// The crossings of the segment with the plot area's boundary: the entry on p0's side (when p0 is outside)
/// and the exit on p1's side (when p1 is outside); answers their number.
int32_t ClipSegment(Point p0, Point p1, Point& entry, Point& exit) noexcept;

/// Margins around the plot area [plot units].
struct Margins {
  double left = 0, right = 0, top = 0, bottom = 0;
};
/// The margins for a surface of width `surfaceW` and height `surfaceH` whose text "0" is `digitW` wide and
/// `digitH` high (any one unit for all four): 16 and 17 digit widths left and right, 3 and 4 text heights
/// above and below. False when the surface cannot hold them (too small, or of no size).
bool PageMargins(double digitW, double digitH, double surfaceW, double surfaceH, Margins& margins) noexcept;

/// Zoom state: magnification of each axis (1 unzoomed) and the left and bottom edge of the visible window in
/// unzoomed plot units, with the stack of the levels in use.
struct ZoomLevel {
  double zoomX = 1, zoomY = 1, panX = 0, panY = 0;
};
struct ZoomState {
  double zoomX = 1, zoomY = 1, panX = 0, panY = 0;
  int32_t levels = 0;
  std::array<ZoomLevel, kMaxZoomLevels> stack{};
};
/// What a zoom request did.
enum class ZoomOutcome { Zoomed, Ignored, Refused };
/// Zooms into the box with the corners (x0, y0) and (x1, y1) [plot units]: Refused (a beep) at the fifth
/// level or when both new pans lie beyond the full extent, Ignored for a box below 100 units either way.
ZoomOutcome ZoomToBox(ZoomState& zoom, double x0, double x1, double y0, double y1) noexcept;
/// One level out, or fully out.
void ZoomOut(ZoomState& zoom, bool full) noexcept;
/// The X window [a, b] of a zoom in: half the width, centred on the cursor when it is shown.
void ZoomInWindow(bool cursorShown, double cursorX, double& a, double& b) noexcept;
/// The grid's subdivision of an axis by the whole part of its zoom factor (at least 1).
int32_t GridDivisions(double zoom) noexcept;
/// The zoom caption's factor text: " ZOOM x " and the root mean square of both factors with one decimal.
double ZoomCaptionFactor(const ZoomState& zoom) noexcept;

/// One entry of the scale table: a value v in internal units lies at v * scale - offset.
struct ScaleEntry {
  double scale = 0, offset = 0;
  double ToPlot(double v) const noexcept { return v * scale - offset; }
  /// The value at a plot coordinate; 0 for a zero scale or a result that is not finite.
  double ToValue(double c) const noexcept;
};

/// The scale table: entry 0 for the X channel, 1 to 40 for the traces (shown channels in index order).
struct ScaleTable {
  std::array<ScaleEntry, kMaxTraces + 1> entries{};
  double ValueToPlotX(double v) const noexcept { return entries[0].ToPlot(v); }
  double ValueToPlotY(double v, int32_t trace) const noexcept;
  double PlotToValueX(double x) const noexcept { return entries[0].ToValue(x); }
  double PlotToValueY(double y, int32_t trace) const noexcept;
};

/// The automatic range of every channel of the matrix (indices 1 to its channel count) whose Min equals its
/// Max or whose AutoScale is on, and of channel `alwaysFit` (the X channel; 0 for none), over its finite values;
/// AutoScale then goes off. A channel without a finite value keeps its range.
void FitAutomaticRanges(const velmora::ResultsView& matrix, int32_t matrixChannels, COutputChannels& channels,
                        int32_t alwaysFit = 0);
/// The automatic ranges, then the same-as links resolved. The channel files are written only when a setting
/// they hold changed (a zoom step or a redraw of the same data writes nothing). False with the message
/// when the links reported a problem.
bool SetMinMaxAuto(const velmora::ResultsView& matrix, int32_t matrixChannels, COutputChannels& channels,
                   int32_t alwaysFit, std::string& message);
/// One common range for the shown channels (Status -1), taken in index order.
void LockScales(COutputChannels& channels);
/// The scale table for the X channel and the shown channels in engine index order (at most 40); a channel whose Min
/// equals its Max is given 0.9 to 1.1 times its value (-10 to 10 for 0). Answers the engine indices of the
/// traces, trace 1 first.
std::vector<int32_t> SetPlotScales(COutputChannels& channels, int32_t xChannel, const ZoomState& zoom,
                                   ScaleTable& table);

/// The states whose points can fall inside the visible X window: all of them for an X channel that is not
/// monotonic, else from a linear estimate (`xMax`: the X axis's maximum in internal units) and short walks.
/// False (first and last unchanged) without states.
bool VisibleStateRange(const double* xValues, int32_t stateCount, bool monotonic, double xMax,
                       const ZoomState& zoom, const ScaleTable& table, int32_t& first, int32_t& last) noexcept;

}  // namespace plot
}  // namespace velmoraui
