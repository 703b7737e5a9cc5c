// The sweep graph's model: reading a plot's arrays, automatic ranges, scales, palette and scene, the cursor,
// the zoom box, the keys and the zoom levels.
#include "sweeps/graph/SweepGraph.h"

#include <algorithm>
#include <cmath>

#include "foundation/UnitsConverter.h"
#include "platform/Error.h"
#include "platform/MessageSink.h"
#include "shell/Caught.h"
#include "utilities/CMathUtils.h"

namespace velmoraui {
namespace {

using plot::kPlotHeight;
using plot::kPlotWidth;

constexpr int32_t kPalette[10] = {0x0000FF, 0xFF0000, 0x008000, 0xFF00FF, 0x00FF00,
                                  0xFFFF00, 0x008080, 0x808000, 0x000080, 0x800000};

/// The palette's cycle, restarted by every drawing: the first colour handed out after a restart is slot 2.
class Palette {
public:
  Palette() { Next(true); }
  int32_t Next(bool restart = false) noexcept {
    slot_ = restart ? 1 : slot_ % 10 + 1;
    return kPalette[slot_ - 1];
  }

private:
  int32_t slot_ = 0;
};

/// Whether the arrays have the shape a plot needs: channels 1..N (N at least 2) by points ..n (n at least 2),
/// and information of the same channel bounds by columns 1..3 or 1..5.
bool ShapeIsPlottable(const platform::DoubleArray& data, const platform::VariantArray& info) {
  if (data.Rank() != 2 || info.Rank() != 2) return false;
  if (data.LBound(1) != 1 || data.UBound(1) < 2 || data.UBound(2) < 2) return false;
  if (info.LBound(1) != data.LBound(1) || info.UBound(1) != data.UBound(1)) return false;
  return info.LBound(2) == 1 && (info.UBound(2) == 3 || info.UBound(2) == 5);
}

/// The range of a flat series at `v` [display units]: ten nice steps centred on the step nearest to it, so
/// that its trace stands across the middle of the plot. The step is the first nice step not below a
/// millionth of the value (0.01 up to 10,000), so that the ends stay apart at any size. False when the
/// range cannot be held.
bool FlatRange(double v, double& min, double& max) {
  if (!std::isfinite(v)) return false;
  const double least = std::abs(v) * 1e-6;
  int32_t k = 1;
  while (k < 20 * 311 && plot::NiceStep(k) < least) ++k;
  const double step = plot::NiceStep(k);
  const double centre = std::round(v / step) * step;
  const double a = centre - 5 * step, b = centre + 5 * step;
  if (!std::isfinite(a) || !std::isfinite(b) || !(a < v && v < b)) return false;
  min = a;
  max = b;
  return true;
}

/// The automatic range of values [display units] that are not all gaps: ten nice steps covering them; a
/// series of one value stands in the middle of its range (FlatRange).
void AutomaticRange(const std::vector<double>& values, double factor, double& min, double& max) {
  double lo = INFINITY, hi = -INFINITY;
  for (double v : values) {
    if (!std::isfinite(v)) continue;  // a point not recorded is no part of the range
    lo = std::min(lo, v * factor);
    hi = std::max(hi, v * factor);
  }
  if (lo > hi) lo = hi = 0;
  else if (lo == hi && FlatRange(lo, min, max)) return;
  double a = 0, b = 0;
  if (!plot::AutoRange(lo, hi, a, b)) {
    if (!plot::AutoRange(0, 0, a, b)) return;
  }
  min = a;
  max = b;
}

}  // namespace

SweepGraph::SweepGraph(const velmora::UnitsConverter& units) : beep([] { platform::Beep(); }), units_(units) {}

SweepGraph::~SweepGraph() = default;

int32_t SweepGraph::PaletteColour(int32_t slot) noexcept {
  if (slot < 1 || slot > 10) return 0;
  return kPalette[slot - 1];
}

const SweepGraphChannel& SweepGraph::Channel(int32_t i) const {
  if (i < 1 || i > ChannelCount()) platform::RaiseSubscriptOutOfRange();
  return channels_[static_cast<std::size_t>(i - 1)];
}

const SweepGraphTrace& SweepGraph::Trace(int32_t t) const {
  if (t < 0 || t > plot::kMaxTraces) platform::RaiseSubscriptOutOfRange();
  return traces_[static_cast<std::size_t>(t)];
}

void SweepGraph::Changed() const {
  if (onRedraw) onRedraw();
}

void SweepGraph::OverlayChanged() const {
  if (onOverlay) onOverlay();
}

void SweepGraph::DisplayPlot(const platform::DoubleArray& data, const platform::VariantArray& info, int32_t xChannel,
                             bool xMonotonic) {
  try {
    if (!ShapeIsPlottable(data, info)) return;
    const int32_t n = data.UBound(1);
    if (xChannel < 1 || xChannel > n) return;
    // The records are built aside and replace the graph's only when every channel could be read.
    std::vector<SweepGraphChannel> channels(static_cast<std::size_t>(n));
    std::vector<std::vector<double>> rows(static_cast<std::size_t>(n));
    const bool ranged = info.UBound(2) == 5;
    const int32_t firstPoint = data.LBound(2), lastPoint = data.UBound(2);
    for (int32_t c = 1; c <= n; ++c) {
      SweepGraphChannel& ch = channels[static_cast<std::size_t>(c - 1)];
      ch.longName = info(c, 1).ToString();
      ch.shortName = info(c, 2).ToString();
      const double cls = info(c, 3).ToDouble();
      if (!(cls >= 0 && cls <= 1000) || cls != std::floor(cls)) platform::Raise(13, "SweepGraph.DisplayPlot", "Units class");
      ch.unitsClass = static_cast<int32_t>(cls);
      ch.unitsName = units_.UnitsName(ch.unitsClass);
      ch.factor = units_.CFactor(ch.unitsClass);
      ch.frmt = units_.Frmt(ch.unitsClass);
      if (ranged) {
        ch.min = info(c, 4).IsEmpty() ? 0 : info(c, 4).ToDouble();
        ch.max = info(c, 5).IsEmpty() ? 0 : info(c, 5).ToDouble();
      }
      std::vector<double>& row = rows[static_cast<std::size_t>(c - 1)];
      row.reserve(static_cast<std::size_t>(lastPoint - firstPoint + 1));
      for (int32_t p = firstPoint; p <= lastPoint; ++p) row.push_back(data(c, p));
      if (!(ch.min < ch.max) || !std::isfinite(ch.max - ch.min)) AutomaticRange(row, ch.factor, ch.min, ch.max);
    }

    channels_ = std::move(channels);
    xChannel_ = xChannel;
    xMonotonic_ = xMonotonic;
    HideCursor();
    if (zoom_.zoomX == 0 || zoom_.zoomY == 0) zoom_ = plot::ZoomState{};
    Palette palette;
    for (SweepGraphTrace& t : traces_) t = SweepGraphTrace{};
    int32_t trace = 0;
    for (int32_t c = 1; c <= n && trace < plot::kMaxTraces; ++c) {
      if (c == xChannel) continue;
      SweepGraphTrace& t = traces_[static_cast<std::size_t>(++trace)];
      const SweepGraphChannel& ch = channels_[static_cast<std::size_t>(c - 1)];
      t.shown = true;
      t.channel = c;
      t.colour = palette.Next();
      t.frmt = ch.frmt;
      t.unitsClass = ch.unitsClass;
      t.values = std::make_shared<const std::vector<double>>(std::move(rows[static_cast<std::size_t>(c - 1)]));
    }
    const SweepGraphChannel& x = channels_[static_cast<std::size_t>(xChannel - 1)];
    xShortName_ = x.shortName;
    SweepGraphTrace& t0 = traces_[0];
    t0.channel = xChannel;
    t0.colour = palette.Next();
    t0.frmt = x.frmt;
    t0.unitsClass = x.unitsClass;
    t0.values = std::make_shared<const std::vector<double>>(std::move(rows[static_cast<std::size_t>(xChannel - 1)]));
    Redraw();
  } catch (const std::exception& e) {
    // arrays whose content cannot be read draw nothing
    LogCaught("SweepGraph.DisplayPlot", e);
  }
}

void SweepGraph::Clear() {
  channels_.clear();
  zoom_.levels = 0;
  dragging_ = boxShown_ = false;
  HideCursor();
  scene_ = plot::PlotScene{};
  Changed();
}

void SweepGraph::Reset() {
  zoom_ = plot::ZoomState{};
  Clear();
}

void SweepGraph::SetPlotScales() {
  const auto entry = [](const SweepGraphChannel& ch, double zoom, double pan) {
    plot::ScaleEntry e;
    const double range = ch.max - ch.min;
    if (range == 0 || !std::isfinite(range)) return e;
    const double f = kPlotWidth / range;
    e.scale = f * ch.factor * zoom;
    e.offset = (f * ch.min + pan) * zoom;
    return e;
  };
  scales_ = plot::ScaleTable{};
  if (xChannel_ < 1 || xChannel_ > ChannelCount()) return;
  scales_.entries[0] = entry(channels_[static_cast<std::size_t>(xChannel_ - 1)], zoom_.zoomX, zoom_.panX);
  for (int32_t t = 1; t <= plot::kMaxTraces; ++t) {
    const SweepGraphTrace& tr = traces_[static_cast<std::size_t>(t)];
    if (!tr.shown) continue;
    scales_.entries[static_cast<std::size_t>(t)] = entry(channels_[static_cast<std::size_t>(tr.channel - 1)], zoom_.zoomY, zoom_.panY);
  }
}

void SweepGraph::BuildScene() {
  plot::PlotScene s;
  s.drawn = true;
  s.zoom = zoom_;
  s.thickLines = thickLines_;
  s.markers = showMarkers_;
  const SweepGraphChannel& x = channels_[static_cast<std::size_t>(xChannel_ - 1)];
  // The axes are named by the channels' long names.
  s.xAxis = {x.min, x.max, x.frmt, traces_[0].colour, x.unitsName, x.longName};
  std::string names;
  for (int32_t t = 1; t <= plot::kMaxTraces; ++t) {
    const SweepGraphTrace& tr = traces_[static_cast<std::size_t>(t)];
    if (!tr.shown) continue;
    const SweepGraphChannel& ch = channels_[static_cast<std::size_t>(tr.channel - 1)];
    if (t <= plot::kAxisTraces) s.yAxes.push_back({ch.min, ch.max, tr.frmt, tr.colour, ch.unitsName, ch.longName});
    names += (names.empty() ? "" : ", ") + ch.shortName;
  }
  if (!names.empty()) s.title = names + " v " + x.shortName;

  // Only the points from the last at or left of the left edge to the first at or right of the right edge.
  int32_t first = 0, last = 0;
  const std::vector<double>& xs = *traces_[0].values;
  double xMax = 0;
  try {
    xMax = units_.CIntVal(x.max, x.unitsClass);
  } catch (const std::exception& e) {
    LogCaught("SweepGraph.BuildScene", e);
  }
  plot::VisibleStateRange(xs.data(), static_cast<int32_t>(xs.size()), xMonotonic_, xMax, zoom_, scales_, first, last);
  for (int32_t t = 1; t <= plot::kMaxTraces; ++t) {
    const SweepGraphTrace& tr = traces_[static_cast<std::size_t>(t)];
    if (!tr.shown) continue;
    plot::TraceLine line;
    line.x = traces_[0].values;
    line.y = tr.values;
    line.sx = scales_.entries[0];
    line.sy = scales_.entries[static_cast<std::size_t>(t)];
    line.first = first;
    line.last = last;
    line.colour = tr.colour;
    s.lines.push_back(std::move(line));
  }
  scene_ = std::move(s);
}

void SweepGraph::Redraw() {
  HideCursor();
  if (channels_.empty() || !traces_[0].values) {
    Changed();
    return;
  }
  SetPlotScales();
  BuildScene();
  Changed();
}

void SweepGraph::HideCursor() {
  const double x = cursor_.x, y = cursor_.y;
  const bool wasShown = cursor_.shown;
  cursor_ = SweepGraphCursor{};
  cursor_.x = x;
  cursor_.y = y;
  if (wasShown) OverlayChanged();
}

bool SweepGraph::TraceValueAtCursor(double x, int32_t trace, double& value) const {
  if (trace < 1 || trace > plot::kMaxTraces) return false;
  const SweepGraphTrace& xs = traces_[0];
  const SweepGraphTrace& t = traces_[static_cast<std::size_t>(trace)];
  if (!t.shown || !xs.values || !t.values || xs.values->empty()) return false;
  const double v = PlotToDataX(x);
  int32_t index = 0;
  bku::CMathUtils math;
  // Beyond the points (a run still to come) no point is found, and a gap has no value.
  if (!math.ArrayLocate(xs.values->data(), 1, static_cast<int32_t>(xs.values->size()), v, index)) return false;
  if (index < 1 || static_cast<std::size_t>(index) > t.values->size()) return false;
  value = (*t.values)[static_cast<std::size_t>(index - 1)];
  return std::isfinite(value);
}

void SweepGraph::DrawCursors(double x, double y, bool isOffset) {
  if (isOffset) {
    x += cursor_.x;
    y += cursor_.y;
  }
  // An empty graph (none drawn yet, or cleared) shows no cursor.
  if (channels_.empty() || scales_.entries[0].scale == 0 || scales_.entries[1].scale == 0 ||
      !plot::PointInPlotExact(x, y)) {
    HideCursor();
    return;
  }
  SweepGraphCursor c;
  c.shown = true;
  c.x = x;
  c.y = y;
  for (int32_t g = 1; g <= plot::kAxisTraces; ++g) {
    const auto k = static_cast<std::size_t>(g - 1);
    const SweepGraphTrace& t = traces_[static_cast<std::size_t>(g)];
    if (!t.shown) continue;
    try {
      c.axisLabel[k] = units_.CExtStr(platform::Variant(PlotToDataY(y, g)), t.unitsClass);
      c.axisShown[k] = true;
    } catch (const std::exception& e) {
      LogCaught("SweepGraph.DrawCursors", e);
    }
    double value = 0;
    if (xMonotonic_ && TraceValueAtCursor(x, g, value)) {
      try {
        c.valueLabel[k] = units_.CExtStr(platform::Variant(value), t.unitsClass);
        c.valueShown[k] = true;
      } catch (const std::exception& e) {
        LogCaught("SweepGraph.DrawCursors", e);
      }
    }
  }
  try {
    c.xLabel = units_.CExtStr(platform::Variant(PlotToDataX(x)), traces_[0].unitsClass);
    c.xLabelShown = true;
  } catch (const std::exception& e) {
    LogCaught("SweepGraph.DrawCursors", e);
  }
  cursor_ = std::move(c);
  OverlayChanged();
}

void SweepGraph::ZoomToBox(double x0, double x1, double y0, double y1) {
  switch (plot::ZoomToBox(zoom_, x0, x1, y0, y1)) {
    case plot::ZoomOutcome::Refused:
      if (beep) beep();
      return;
    case plot::ZoomOutcome::Ignored:
      return;
    case plot::ZoomOutcome::Zoomed:
      Redraw();
      return;
  }
}

void SweepGraph::ZoomIn() {
  if (!xMonotonic_) return;
  double a = 0, b = 0;
  const bool cursorShown = cursor_.shown;
  plot::ZoomInWindow(cursorShown, cursor_.x, a, b);
  ZoomToBox(a, b, kPlotHeight, 0);
  // The redraw hid the cursor: it comes back where it was, and only when it was shown.
  if (cursorShown) DrawCursors(0, 0, true);
}

void SweepGraph::ZoomOut(bool full) {
  plot::ZoomOut(zoom_, full);
  Redraw();
}

void SweepGraph::MouseDown(int32_t button, double x, double y) {
  if (!enabled_) return;
  if (button == eButtonLeft) {
    // Only a press inside the plot space starts a box, so no box is drawn from an older corner.
    dragging_ = plot::PointInPlotExact(x, y);
    if (dragging_) first_ = last_ = {x, y};
  } else if (button == eButtonRight) {
    if (onRightClick) onRightClick();
  }
}

void SweepGraph::MouseMove(int32_t buttons, double x, double y) {
  if (!enabled_) return;
  DrawCursors(x, y, false);
  if (onMouseMoveData) onMouseMoveData(channels_.empty() ? 0.0 : PlotToDataX(x), 0);
  if (dragging_ && buttons == eButtonLeft) {
    last_ = {std::clamp(x, 0.0, kPlotWidth), std::clamp(y, 0.0, kPlotHeight)};
    boxShown_ = true;
    OverlayChanged();
  }
}

void SweepGraph::MouseUp(int32_t, double, double) {
  if (!enabled_) return;
  if (!dragging_) return;
  dragging_ = false;
  if (!boxShown_) return;
  boxShown_ = false;
  OverlayChanged();
  ZoomToBox(first_.x, last_.x, first_.y, last_.y);
}

void SweepGraph::DoubleClick() {
  if (enabled_ && onDblClick) onDblClick();
}

bool SweepGraph::KeyDown(int32_t key) {
  if (!enabled_) return false;
  switch (key) {
    case eKeyEscape: ZoomOut(true); return true;
    case eKeyNumMinus:
    case eKeyMinus: ZoomOut(false); return true;
    case eKeyNumPlus:
    case eKeyPlus: ZoomIn(); return true;
    case eKeyLeft: DrawCursors(-1, 0, true); return true;
    case eKeyRight: DrawCursors(1, 0, true); return true;
    case eKeyUp: DrawCursors(0, 1, true); return true;
    case eKeyDown: DrawCursors(0, -1, true); return true;
    default: return false;
  }
}

}  // namespace velmoraui
