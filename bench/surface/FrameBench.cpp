// Whole frames of the plot control into a 1280 x 960 picture: a 200 x 200 grid, lit, with contour
// fill and lines (the default levels), axis box, header and legend, with and without contour
// labels (boxes filled and edged). The first frame brings the data
// up to date (scaling, contour lines, fill bands and labels), compiles the display lists and
// renders; a replayed frame renders the compiled lists again (as after a rotation), also with one
// layer left out at a time to show its share. Both read the picture back and copy it into the
// window's picture.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <mutex>

#include "control/Surface.h"
#include "platform/SafeArray.h"

namespace {

using platform::DoubleArray;

constexpr int32_t kNodes = 200;

struct Grid {
  DoubleArray x{{0, kNodes - 1}}, y{{0, kNodes - 1}}, z{{0, kNodes - 1}, {0, kNodes - 1}};
  Grid() {
    for (int32_t i = 0; i < kNodes; ++i) {
      x(i) = i * 0.05;
      y(i) = i * 0.05;
    }
    for (int32_t i = 0; i < kNodes; ++i)
      for (int32_t j = 0; j < kNodes; ++j) z(i, j) = std::sin(x(i) * 0.9) * std::cos(y(j) * 0.7) + 0.05 * x(i);
  }
};

struct Control : bksurface::Surface {
  explicit Control(bool labels) {
    InitProperties();
    Resize(1280, 960);
    SetLightingOn(true);
    Header().SetText("Frame benchmark");
    bksurface::View& v = DataSets().Item(0).ViewMain();
    v.SetContourLabelsVisible(labels);
    v.SetContourLabelsFillVisible(true);
    v.SetContourLabelsEdgeVisible(true);
  }
};

void BM_FirstFrame(benchmark::State& state) {
  const Grid grid;
  Control s(state.range(0) != 0);
  if (!s.OffscreenSurface().IsComplete()) {
    state.SkipWithError("no off-screen OpenGL surface");
    return;
  }
  for (auto _ : state) {
    s.DataSets().Item(0).DataAsRectangularGridSet(grid.x, kNodes, grid.y, kNodes, grid.z);
    s.Refresh();
  }
}
BENCHMARK(BM_FirstFrame)->ArgName("labels")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Frames replayed after rotations of the control's first frame; the fill's triangles as a counter.
void ReplayRotations(benchmark::State& state, Control& s, const Grid& grid) {
  if (!s.OffscreenSurface().IsComplete()) {
    state.SkipWithError("no off-screen OpenGL surface");
    return;
  }
  bksurface::DataSet& d = s.DataSets().Item(0);
  d.DataAsRectangularGridSet(grid.x, kNodes, grid.y, kNodes, grid.z);
  s.Refresh();
  int32_t angle = 30;
  for (auto _ : state) {
    s.SetRotationZ(angle = (angle + 7) % 360);  // the lists stay valid; the frame is drawn afresh
    s.SetRedrawNeeded(true);
    s.Paint();
  }
  if (!s.GetPlot(0)->DisplayListValid()) state.SkipWithError("the display list was not kept");
  double triangles = 0;
  if (d.ViewMain().ContourFillVisible())
    for (const bksurface::TriangleList& band : d.ContourFill()) triangles += band.Count;
  state.counters["fill_triangles"] = triangles;
}

void BM_ReplayedFrame(benchmark::State& state) {
  const Grid grid;
  Control s(state.range(0) != 0);
  ReplayRotations(state, s, grid);
}
BENCHMARK(BM_ReplayedFrame)->ArgName("labels")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The replayed frame with labels, one layer left out at a time (named in the label), so that what
// each layer costs a replay is the difference from the whole frame (0).
void BM_ReplayedFrameWithout(benchmark::State& state) {
  const Grid grid;
  const int64_t layer = state.range(0);
  Control s(layer != 4);
  bksurface::View& v = s.DataSets().Item(0).ViewMain();
  switch (layer) {
    case 0: state.SetLabel("nothing left out"); break;
    case 1: state.SetLabel("contour fill"); v.SetContourFillVisible(false); break;
    case 2: state.SetLabel("contour lines"); v.SetContourLinesVisible(false); break;
    case 3:
      state.SetLabel("faces' grid lines");
      s.Faces().SetMajorGridVisibleMaster(false);
      for (bksurface::Face* f : {&s.Faces().XYFace(), &s.Faces().XZFace(), &s.Faces().YZFace()}) f->SetMajorGridVisible(false);
      break;
    default: state.SetLabel("contour labels"); break;
  }
  ReplayRotations(state, s, grid);
}
BENCHMARK(BM_ReplayedFrameWithout)->ArgName("layer")->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The first frame stage by stage, each in milliseconds per frame: the resampled data and the
// internal data (data_ms: entering the grid, the shown grid, hulls, mesh and scaling), contour
// lines, fill bands and labels (lines_ms, fill_ms, labels_ms; the lines are traced while the fill
// is cut, so the two overlap: contour_ms is the time from the first contour stage's start to the
// last one's end) and the paint (paint_ms: the display lists compiled, the frame rendered and read
// back).
struct StagedControl : Control {
  using Clock = std::chrono::steady_clock;
  double lines = 0, fill = 0, labels = 0, contour = 0;
  explicit StagedControl(bool withLabels) : Control(withLabels) {}
  static double Since(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }
  // The stages of one refresh: the first start and the last end.
  void BeginRefresh() {
    first_ = Clock::time_point::max();
    last_ = Clock::time_point::min();
  }
  void EndRefresh() {
    if (first_ < last_) contour += std::chrono::duration<double, std::milli>(last_ - first_).count();
  }
  void RefreshContourLines(bksurface::DataSet& d, const bksurface::Contours& c) override {
    const Clock::time_point t = Clock::now();
    Control::RefreshContourLines(d, c);
    Stage(lines, t);
  }
  void RefreshContourFill(bksurface::DataSet& d, const bksurface::Contours& c) override {
    const Clock::time_point t = Clock::now();
    Control::RefreshContourFill(d, c);
    Stage(fill, t);
  }
  void RefreshContourLabels(bksurface::DataSet& d) override {
    const Clock::time_point t = Clock::now();
    Control::RefreshContourLabels(d);
    Stage(labels, t);
  }

private:
  // The lines stage runs on a worker thread.
  void Stage(double& total, Clock::time_point start) {
    const Clock::time_point end = Clock::now();
    const std::lock_guard<std::mutex> lock(mutex_);
    total += std::chrono::duration<double, std::milli>(end - start).count();
    first_ = std::min(first_, start);
    last_ = std::max(last_, end);
  }
  std::mutex mutex_;
  Clock::time_point first_ = Clock::time_point::max(), last_ = Clock::time_point::min();
};

void BM_FirstFrameStages(benchmark::State& state) {
  using Clock = StagedControl::Clock;
  const Grid grid;
  StagedControl s(state.range(0) != 0);
  if (!s.OffscreenSurface().IsComplete()) {
    state.SkipWithError("no off-screen OpenGL surface");
    return;
  }
  s.DataSets().Item(0).DataAsRectangularGridSet(grid.x, kNodes, grid.y, kNodes, grid.z);
  s.Refresh();  // the font maps and the first lists, as a window's first paint makes them
  s.lines = s.fill = s.labels = s.contour = 0;
  double refresh = 0, paint = 0;
  for (auto _ : state) {
    const Clock::time_point t0 = Clock::now();
    s.DataSets().Item(0).DataAsRectangularGridSet(grid.x, kNodes, grid.y, kNodes, grid.z);
    s.BeginRefresh();
    s.RefreshDataSets();
    s.EndRefresh();
    const Clock::time_point t1 = Clock::now();
    s.SetRedrawNeeded(true);
    s.Paint();
    refresh += std::chrono::duration<double, std::milli>(t1 - t0).count();
    paint += StagedControl::Since(t1);
  }
  const auto perFrame = benchmark::Counter::kAvgIterations;
  state.counters["data_ms"] = benchmark::Counter(refresh - s.contour, perFrame);
  state.counters["lines_ms"] = benchmark::Counter(s.lines, perFrame);
  state.counters["fill_ms"] = benchmark::Counter(s.fill, perFrame);
  state.counters["labels_ms"] = benchmark::Counter(s.labels, perFrame);
  state.counters["contour_ms"] = benchmark::Counter(s.contour, perFrame);
  state.counters["paint_ms"] = benchmark::Counter(paint, perFrame);
}
BENCHMARK(BM_FirstFrameStages)->ArgName("labels")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
