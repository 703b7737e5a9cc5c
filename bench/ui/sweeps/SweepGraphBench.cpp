// The sweep graph: a redraw of a 50 x 50 sweep's worth of points (2,500) into a 1280 x 720 picture, unzoomed
// and zoomed x 16 in X (only the points around the visible window walked), and the cursor's move over it.
#include <benchmark/benchmark.h>

#include <cmath>

#include "OffscreenApplication.h"
#include "foundation/UnitsConverter.h"
#include "sweeps/graph/SweepGraphWidget.h"

namespace {

constexpr int32_t kPoints = 2500;

/// A quantity over 2,500 steps of a parameter, every 25th run not recorded.
struct SweepPlot {
  // Row 1 of the data holds the parameter and row 2 the quantity, both counted from 1 like the
  // info rows that describe them.
  SweepPlot() : data(platform::Bounds{1, 2}, platform::Bounds{1, kPoints}), info(platform::Bounds{1, 2}, platform::Bounds{1, 5}) {
    for (int32_t k = 1; k <= kPoints; ++k) {
      data(1, k) = 0.01 * k;
      // The gaps fall at k = 25, 50 and so on to 2,500: 100 of them, the last point included.
      data(2, k) = k % 25 == 0 ? NAN : 80 + 2 * std::sin(k / 40.0) + 0.3 * std::cos(k / 3.0);
    }
    info(1, 1) = info(1, 2) = platform::Variant("Rear wing angle");
    info(1, 3) = platform::Variant(6);
    info(1, 4) = platform::Variant(0.0);
    // 25 is the parameter at the last step, 0.01 x 2,500, so this value has to follow kPoints and
    // the step above.
    info(1, 5) = platform::Variant(25.0);
    info(2, 1) = info(2, 2) = platform::Variant("Lap time");
    info(2, 3) = platform::Variant(23);
    info(2, 4) = info(2, 5) = platform::Variant(0.0);
  }
  platform::DoubleArray data;
  platform::VariantArray info;
};

void Redraw(benchmark::State& state, int zoomSteps) {
  testing_support::OffscreenApplication();
  velmora::UnitsConverter units;
  const SweepPlot plot;
  velmoraui::SweepGraphWidget widget(units);
  widget.resize(1280, 720);
  velmoraui::SweepGraph& graph = widget.Graph();
  graph.DisplayPlot(plot.data, plot.info, 1, true);
  graph.DrawCursors(3000, 5000, false);
  for (int i = 0; i < zoomSteps; ++i) graph.ZoomIn();
  for (auto _ : state) {
    graph.DisplayPlot(plot.data, plot.info, 1, true);
    benchmark::DoNotOptimize(widget.Picture().constBits());
  }
  // Read after the loop, so the counters describe the last redraw. Both ends count: first 10 and
  // last 19 would be 10 points.
  const velmoraui::plot::TraceLine& line = graph.Scene().lines.front();
  state.counters["zoom x"] = graph.Zoom().zoomX;
  state.counters["points drawn"] = line.last - line.first + 1;
}

void BM_SweepGraphRedraw(benchmark::State& state) { Redraw(state, 0); }
// Four zoom steps make the 16 of the name, a doubling at each; the "zoom x" counter shows the zoom
// really reached.
void BM_SweepGraphRedrawZoomed16(benchmark::State& state) { Redraw(state, 4); }

void BM_SweepGraphCursorMove(benchmark::State& state) {
  testing_support::OffscreenApplication();
  velmora::UnitsConverter units;
  const SweepPlot plot;
  velmoraui::SweepGraph graph(units);
  graph.DisplayPlot(plot.data, plot.info, 1, true);
  double x = 0;
  for (auto _ : state) {
    // The cursor starts at 7 and moves on by 7 up to 9996, then returns to 0, so one move never
    // repeats the position before it.
    x = x >= 9990 ? 0 : x + 7;
    graph.MouseMove(0, x, 5000);
    benchmark::DoNotOptimize(graph.Cursor().valueLabel[0].data());
  }
}

}  // namespace

BENCHMARK(BM_SweepGraphRedraw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SweepGraphRedrawZoomed16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SweepGraphCursorMove)->Unit(benchmark::kMicrosecond);
