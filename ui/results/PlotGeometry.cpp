// The plot's geometry: nice steps, automatic and common ranges, the scale table, clipping, margins,
// visible states and zoom.
#include "results/PlotGeometry.h"

#include <algorithm>
#include <cmath>

#include "results/COutputChannels.h"
#include "shell/Caught.h"

namespace velmoraui::plot {
namespace {

// One decade of steps, rising within 1 to 9, so that NiceStep can repeat it for each power of ten
// and its results keep growing with k. The search loops in AutoRange rely on that order.
constexpr double kMultipliers[20] = {1, 1.1, 1.2, 1.3, 1.4, 1.5, 1.6, 1.8, 2, 2.25,
                                     2.5, 3, 3.5, 4, 4.5, 5, 6, 7, 8, 9};
// The slack of 1e-10 lets a crossing computed to lie on an edge still count as inside when
// rounding puts it a hair beyond.
constexpr double kEdgeLow = -1e-10;
constexpr double kEdgeHigh = 10000.0000000001;
/// The last entry of the decades a finite double can reach (10^308 and a little).
constexpr int32_t kLastStep = 20 * 311;

bool InPlot(double v) noexcept { return v >= kEdgeLow && v <= kEdgeHigh; }

}  // namespace

// Splits k-1 into a decade and a place in the table: k = 29 gives i = 28, so multiplier 2 and
// exponent 28 / 20 - 2 = -1, which is 0.2. A k below 1 counts as 1.
double NiceStep(int32_t k) {
  const int32_t i = std::max(k, 1) - 1;
  return kMultipliers[i % 20] * std::pow(10.0, i / 20 - 2);
}

// For data from 3 to 47 a tenth of the span is 4.4, so the first tick is 4.5. Ten of those from 0
// reach only 45, so the tick steps up to 5 and the range becomes 0 to 50. Equal ends take the
// smallest tick, 0.01, and get a range about 0.1 wide.
bool AutoRange(double lo, double hi, double& min, double& max) {
  // The difference is tested as well because two finite ends of opposite sign can still overflow
  // when subtracted.
  if (!std::isfinite(lo) || !std::isfinite(hi) || !std::isfinite(hi - lo)) return false;
  const double step = (hi - lo) / 10;
  int32_t k = 1;
  while (k < kLastStep && NiceStep(k) < step) ++k;
  double tick = NiceStep(k);
  // Step up until ten ticks from the rounded minimum reach the maximum, beyond the table if need be.
  while (k < kLastStep && std::floor(lo / tick) * tick + 10 * tick < hi) tick = NiceStep(++k);
  double first = lo;
  if (first != 0) first = std::floor(first / tick) * tick;
  // Rounding can overflow near the limit of a double, so the outputs are set only after this test.
  if (!std::isfinite(first + 10 * tick)) return false;
  min = first;
  max = first + 10 * tick;
  return true;
}

bool PointInPlot(double x, double y) noexcept { return InPlot(x) && InPlot(y); }

bool PointInPlotExact(double x, double y) noexcept {
  return x >= 0 && x <= kPlotWidth && y >= 0 && y <= kPlotHeight;
}

// Here a and b are the signed distances of the ends from the edge, and t is the fraction of the
// way from p0 to the crossing: x from -100 to 300 against edge 1 gives t = 100 / 400 = 0.25. Equal
// distances mean a segment parallel to the edge, which would divide by zero. A crossing outside
// the plot area is refused and `crossing` stays unchanged.
bool EdgeIntersect(int32_t edge, Point p0, Point p1, Point& crossing) noexcept {
  double a = 0, b = 0;
  switch (edge) {
    case 1: a = p0.x; b = p1.x; break;
    case 2: a = p0.x - kPlotWidth; b = p1.x - kPlotWidth; break;
    case 3: a = p0.y; b = p1.y; break;
    case 4: a = p0.y - kPlotHeight; b = p1.y - kPlotHeight; break;
    default: return false;
  }
  if (a * b > 0 || a == b) return false;
  const double t = -a / (b - a);
  const Point c{p0.x + t * (p1.x - p0.x), p0.y + t * (p1.y - p0.y)};
  if (!PointInPlot(c.x, c.y)) return false;
  crossing = c;
  return true;
}

// An answer of 0 covers both a segment wholly inside and one that misses the area, so the caller
// has to test the ends itself. An answer of 1 doesn't say which output was set; that follows from
// which end lies outside.
int32_t ClipSegment(Point p0, Point p1, Point& entry, Point& exit) noexcept {
  if ((p0.x < 0 && p1.x < 0) || (p0.x > kPlotWidth && p1.x > kPlotWidth) || (p0.y < 0 && p1.y < 0) ||
      (p0.y > kPlotHeight && p1.y > kPlotHeight))
    return 0;
  int32_t count = 0;
  // An end beyond a corner is outside two edges. The edge tried first may be crossed outside the
  // plot area, where EdgeIntersect refuses it, and the next one is then tried.
  const auto crossing = [&](Point from, Point q0, Point q1, Point& out) {
    if (from.x < 0 && EdgeIntersect(1, q0, q1, out)) return true;
    if (from.x > kPlotWidth && EdgeIntersect(2, q0, q1, out)) return true;
    if (from.y < 0 && EdgeIntersect(3, q0, q1, out)) return true;
    if (from.y > kPlotHeight && EdgeIntersect(4, q0, q1, out)) return true;
    return false;
  };
  if (!PointInPlot(p0.x, p0.y) && crossing(p0, p0, p1, entry)) count = 1;
  if (!PointInPlot(p1.x, p1.y) && crossing(p1, p0, p1, exit)) ++count;
  return count;
}

// The surface less 33 digit widths and 7 text heights is what the 10000 units cover. With digits
// 10 wide on a surface of 1330, 1000 remain, so the margins are 1600 units left and 1700 right.
bool PageMargins(double digitW, double digitH, double surfaceW, double surfaceH, Margins& margins) noexcept {
  const double across = surfaceW - 33 * digitW;
  const double down = surfaceH - 7 * digitH;
  // The negated comparisons also reject NaN, which a plain `<= 0` would let through.
  if (!(digitW > 0) || !(digitH > 0) || !(across > 0) || !(down > 0) || !std::isfinite(across + down)) return false;
  margins.left = 16 * digitW * kPlotWidth / across;
  margins.right = 17 * digitW * kPlotWidth / across;
  margins.top = 3 * digitH * kPlotHeight / down;
  margins.bottom = 4 * digitH * kPlotHeight / down;
  return true;
}

// Box corners are in units of the window now shown, so they're divided by the old zoom before the
// old pan is added; the pans must therefore be computed before the zoom changes. From the unzoomed
// state, a box from x 2000 to 4000 gives pan 2000 and zoom 5. A second box from 5000 to 10000 then
// gives pan 5000 / 5 + 2000 = 3000 and zoom 10.
ZoomOutcome ZoomToBox(ZoomState& zoom, double x0, double x1, double y0, double y1) noexcept {
  if (zoom.levels >= kMaxZoomLevels) return ZoomOutcome::Refused;
  if (!(std::fabs(x0 - x1) >= 100) || !(std::fabs(y0 - y1) >= 100)) return ZoomOutcome::Ignored;
  if (x0 > x1) std::swap(x0, x1);
  if (y0 < y1) std::swap(y0, y1);
  const double panX = x0 / zoom.zoomX + zoom.panX;
  const double panY = y1 / zoom.zoomY + zoom.panY;
  if (panX > 10001 && panY > 10001) return ZoomOutcome::Refused;
  zoom.panX = panX;
  zoom.panY = panY;
  zoom.zoomX = kPlotWidth / (x1 - x0) * zoom.zoomX;
  zoom.zoomY = kPlotHeight / (y0 - y1) * zoom.zoomY;
  // The stack stores the level just entered, so its top equals the current state; ZoomOut depends
  // on this.
  zoom.stack[static_cast<std::size_t>(zoom.levels)] = {zoom.zoomX, zoom.zoomY, zoom.panX, zoom.panY};
  ++zoom.levels;
  return ZoomOutcome::Zoomed;
}

void ZoomOut(ZoomState& zoom, bool full) noexcept {
  if (zoom.levels > 0) --zoom.levels;
  if (full) zoom.levels = 0;
  if (zoom.levels > 0) {
    // After the decrement, the entry at levels - 1 is the level below the one just left.
    const ZoomLevel& l = zoom.stack[static_cast<std::size_t>(zoom.levels - 1)];
    zoom.zoomX = l.zoomX;
    zoom.zoomY = l.zoomY;
    zoom.panX = l.panX;
    zoom.panY = l.panY;
  } else {
    zoom.zoomX = zoom.zoomY = 1;
    zoom.panX = zoom.panY = 0;
  }
}

void ZoomInWindow(bool cursorShown, double cursorX, double& a, double& b) noexcept {
  if (cursorShown) {
    a = std::max(cursorX - 2500, 0.0);
    b = a + 5000;
    // A window past the right edge is moved back at full width: a cursor at 9000 gives 5000 to
    // 10000, not 6500 to 11500.
    if (b > kPlotWidth) {
      a = 5000;
      b = kPlotWidth;
    }
  } else {
    a = 2500;
    b = 7500;
  }
}

int32_t GridDivisions(double zoom) noexcept {
  if (!(zoom >= 1) || !std::isfinite(zoom)) return 1;
  // The cap keeps the conversion to int32_t within range for huge zoom factors.
  return static_cast<int32_t>(std::min(std::floor(zoom), 1e6));
}

double ZoomCaptionFactor(const ZoomState& zoom) noexcept {
  return std::sqrt((zoom.zoomX * zoom.zoomX + zoom.zoomY * zoom.zoomY) / 2);
}

// Inverts ToPlot. SetPlotScales leaves a scale of 0 for entries without a usable range or trace,
// hence the guard against division.
double ScaleEntry::ToValue(double c) const noexcept {
  if (scale == 0) return 0;
  const double v = (c + offset) / scale;
  return std::isfinite(v) ? v : 0;
}

double ScaleTable::ValueToPlotY(double v, int32_t trace) const noexcept {
  if (trace < 0 || trace > kMaxTraces) return 0;
  return entries[static_cast<std::size_t>(trace)].ToPlot(v);
}

double ScaleTable::PlotToValueY(double y, int32_t trace) const noexcept {
  if (trace < 0 || trace > kMaxTraces) return 0;
  return entries[static_cast<std::size_t>(trace)].ToValue(y);
}

// The outcome depends on the AutoScale flag, which is cleared once a range is fitted: later calls
// then keep that range unless Min equals Max or the channel is `alwaysFit`.
void FitAutomaticRanges(const velmora::ResultsView& matrix, int32_t matrixChannels, COutputChannels& channels,
                        int32_t alwaysFit) {
  const int32_t n = matrix.StateCount();
  for (int32_t a = 1; a <= matrixChannels; ++a) {
    if (!matrix.HasChannel(a) || !channels.Exists(channels.ShortNameFromIndex(a))) continue;
    COutputChannel& c = *channels.ItemByIndex(a);
    if (a == alwaysFit) c.SetAutoScale(false);
    if (c.Min() != c.Max() && !c.AutoScale() && a != alwaysFit) continue;
    double lo = INFINITY, hi = -INFINITY;
    for (int32_t s = 1; s <= n; ++s) {
      const double v = matrix.At(a, s);
      if (!std::isfinite(v)) continue;  // a gap in the data is no part of its range
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    }
    // The limits are still crossed only when no finite value was found.
    if (lo > hi) continue;
    double min = 0, max = 0;
    // Matrix values are internal, while Min and Max are in display units, so the factor is applied
    // before rounding to nice ticks.
    if (!AutoRange(lo * c.CFactor(), hi * c.CFactor(), min, max)) continue;
    c.SetAutoScale(false);
    c.SetMin(min);
    c.SetMax(max);
  }
}

// Compares the settings before and after the fit and the links to decide whether to write. A
// failed write is logged and doesn't affect the answer, which reports only the links.
bool SetMinMaxAuto(const velmora::ResultsView& matrix, int32_t matrixChannels, COutputChannels& channels,
                   int32_t alwaysFit, std::string& message) {
  struct Persisted {
    double min, max;
    bool autoScale;
    std::string sameAs;
    bool operator==(const Persisted&) const = default;
  };
  const auto snapshot = [&channels] {
    std::vector<Persisted> all;
    all.reserve(channels.NewEnum().size());
    for (const auto& c : channels) all.push_back({c->Min(), c->Max(), c->AutoScale(), c->SameAs()});
    return all;
  };
  const std::vector<Persisted> before = snapshot();
  FitAutomaticRanges(matrix, matrixChannels, channels, alwaysFit);
  // The links are resolved after fitting and before the second snapshot, so whatever they change
  // in these settings also triggers the write.
  const bool resolved = channels.ResolveSameAs(message, false);
  if (!(snapshot() == before)) {
    for (const bool imported : {false, true}) {
      // The try block sits inside the loop so that a failure for the built-in channels doesn't
      // stop the imported ones from being written.
      try {
        channels.DataWrite(imported);
      } catch (const std::exception& e) {
        // the writer reported its failure itself
        LogCaught("PlotGeometry.SetMinMaxAuto", e);
      }
    }
  }
  return resolved;
}

/// The channels of indices 1 to Count that the catalogue holds, in index order.
std::vector<COutputChannel*> ByIndex(COutputChannels& channels) {
  // The pointers are borrowed from the catalogue and must not outlive its channels.
  std::vector<COutputChannel*> all;
  all.reserve(static_cast<std::size_t>(channels.Count()));
  for (int32_t i = 1; i <= channels.Count(); ++i)
    if (channels.Exists(channels.ShortNameFromIndex(i))) all.push_back(channels.ItemByIndex(i).get());
  return all;
}

// Shown channels before the first one with a real range keep their own settings. With ranges 5 to
// 5, 0 to 100 and -20 to 50, the first stays and the other two become -20 to 100.
void LockScales(COutputChannels& channels) {
  const std::vector<COutputChannel*> all = ByIndex(channels);
  std::size_t from = all.size();
  double min = 0, max = 0;
  for (std::size_t i = 0; i < all.size(); ++i)
    if (all[i]->Status() == -1 && all[i]->Min() != all[i]->Max()) {
      from = i;
      min = all[i]->Min();
      max = all[i]->Max();
      break;
    }
  // When no shown channel has a range, all of them take part, starting from 0: flat channels at 5
  // and 8 both get 0 to 8.
  if (from == all.size()) from = 0;
  for (std::size_t i = from; i < all.size(); ++i)
    if (all[i]->Status() == -1) {
      min = std::min(min, all[i]->Min());
      max = std::max(max, all[i]->Max());
    }
  for (std::size_t i = from; i < all.size(); ++i)
    if (all[i]->Status() == -1) {
      all[i]->SetMin(min);
      all[i]->SetMax(max);
    }
}

// The scale takes internal values through display units to zoomed plot units. With Min 50, Max 250
// and factor 3.6, the unzoomed scale is 180 and the offset 2500, so 20 lands at 1100. With zoom 2
// and pan 1000 they become 360 and 7000, giving (1100 - 1000) * 2 = 200.
std::vector<int32_t> SetPlotScales(COutputChannels& channels, int32_t xChannel, const ZoomState& zoom,
                                   ScaleTable& table) {
  std::vector<int32_t> traces;
  for (COutputChannel* c : ByIndex(channels)) {
    const bool isX = c->Index() == xChannel;
    const bool shown = c->Status() == -1;
    if (!isX && !shown) continue;
    if (c->Min() == c->Max()) {
      const double v = c->Min();
      if (v != 0) {
        // For a negative value 1.1 * v is the lower end, so min and max put the ends in order: -10
        // gives -11 to -9.
        c->SetMin(std::min(0.9 * v, 1.1 * v));
        c->SetMax(std::max(0.9 * v, 1.1 * v));
      } else {
        c->SetMin(-10);
        c->SetMax(10);
      }
    }
    const double range = c->Max() - c->Min();
    const bool usable = range != 0 && std::isfinite(range);
    if (isX) {
      ScaleEntry& e = table.entries[0];
      e.scale = usable ? kPlotWidth / range * c->CFactor() * zoom.zoomX : 0;
      e.offset = usable ? (kPlotWidth / range * c->Min() + zoom.panX) * zoom.zoomX : 0;
    }
    // The X channel can also be shown as a trace and then fills both entries. The push comes first
    // so that the new size is the trace's entry number.
    if (shown && static_cast<int32_t>(traces.size()) < kMaxTraces) {
      traces.push_back(c->Index());
      ScaleEntry& e = table.entries[traces.size()];
      e.scale = usable ? c->CFactor() * kPlotHeight / range * zoom.zoomY : 0;
      e.offset = usable ? (kPlotHeight / range * c->Min() + zoom.panY) * zoom.zoomY : 0;
    }
  }
  // Clears entries left from an earlier call with more traces.
  for (std::size_t j = traces.size() + 1; j < table.entries.size(); ++j) table.entries[j] = ScaleEntry{};
  return traces;
}

// The estimate only chooses where the walks start. The first state ends at or before the left edge
// where one exists, so the line entering the window is kept. With 1000 evenly spaced states, an
// axis ending at the last value, zoom 4 and pan 2500, the starts are 250 and 500.
bool VisibleStateRange(const double* x, int32_t n, bool monotonic, double xMax, const ZoomState& zoom,
                       const ScaleTable& table, int32_t& first, int32_t& last) noexcept {
  if (n <= 0 || x == nullptr) return false;
  if (!monotonic) {
    first = 1;
    last = n;
    return true;
  }
  const auto px = [&](int32_t s) { return table.ValueToPlotX(x[s - 1]); };
  double a = 0;
  if (x[n - 1] != 0 && std::isfinite(x[n - 1])) a = xMax / x[n - 1];
  if (!std::isfinite(a)) a = 0;
  // Keeps the estimate within 1 to n before it indexes the array; NaN becomes 1.
  const auto clampState = [n](double v) {
    if (!(v >= 1)) return 1;
    if (v >= n) return n;
    return static_cast<int32_t>(std::nearbyint(v));
  };
  int32_t f = clampState(std::nearbyint(zoom.panX / kPlotWidth * n * a));
  while (px(f) < 0 && f != n) ++f;
  while (px(f) > 0 && f != 1) --f;
  int32_t l = clampState(std::nearbyint(n * a / zoom.zoomX + f));
  while (px(l) < kPlotWidth && l != n) ++l;
  // An estimate past the window walks back to the first state at or beyond its right edge.
  while (l > f && px(l - 1) >= kPlotWidth) --l;
  first = f;
  last = l;
  return true;
}

}  // namespace velmoraui::plot
