// Frames of the control in use at 1280 x 960 (llvmpipe without a GPU): a 2-D map with 900 flat
// data markers beside the same map without them, and a drag frame (the left button held, the
// trackball turned, the display lists replayed).
#include <benchmark/benchmark.h>

#include <cmath>

#include "control/Surface.h"
#include "control/render/MLibGDI.h"
#include "platform/SafeArray.h"

using namespace bksurface;

namespace {

/// An n x n grid over 0 ... 10 of a smooth hill.
void SetHill(DataSet& d, int32_t n) {
  platform::DoubleArray x({0, n - 1}), y({0, n - 1}), z({0, n - 1}, {0, n - 1});
  for (int32_t i = 0; i < n; ++i) x(i) = y(i) = 10.0 * i / (n - 1);
  for (int32_t i = 0; i < n; ++i)
    for (int32_t j = 0; j < n; ++j) z(i, j) = std::sin(x(i) / 3.0) * std::cos(y(j) / 4.0);
  d.DataAsRectangularGridSet(x, n, y, n, z);
}

struct WindowedSurface : Surface {
  WindowedSurface() {
    InitProperties();
    Resize(1280, 960);
  }
};

void MapFrame(benchmark::State& state, bool markers) {
  WindowedSurface s;
  s.SetPlotType(bkcPlotType2D);
  SetHill(s.DataSets().Item(0), 30);  // 900 input points
  Marker& m = s.DataSets().Item(0).ViewMain().DataMarkersMaster();
  m.SetVisible(markers);
  m.SetShape(bkcMarkerShape2DSquare);
  m.SetSize(2);
  s.Refresh();  // data, contours and display lists once
  if (!s.OffscreenSurface().IsComplete()) {
    state.SkipWithError("no off-screen surface");
    return;
  }
  for (auto _ : state) {
    s.SetRedrawNeeded(true);
    s.Paint();
  }
  state.counters["markers"] = markers ? 900 : 0;
}

void BM_MapFrameWith900FlatMarkers(benchmark::State& state) { MapFrame(state, true); }
void BM_MapFrameWithoutMarkers(benchmark::State& state) { MapFrame(state, false); }

void BM_DragFrame(benchmark::State& state) {
  WindowedSurface s;
  SetHill(s.DataSets().Item(0), static_cast<int32_t>(state.range(0)));
  s.SetLightingOn(true);
  s.Refresh();
  if (!s.OffscreenSurface().IsComplete()) {
    state.SkipWithError("no off-screen surface");
    return;
  }
  MLibGDI::KeyStateHook held;
  held.keyDown = [](int32_t code) { return code == MLibGDI::kLeftButton; };
  const MLibGDI::KeyStateHook previous = MLibGDI::SetKeyStateHook(held);
  s.OnMouseDown(1, 0, 640, 480);
  float x = 640;
  for (auto _ : state) {
    x = x >= 900 ? 400 : x + 3;  // a steady drag, back and forth across the window
    s.OnMouseMove(1, 0, x, 480);
  }
  MLibGDI::SetKeyStateHook(previous);
}

}  // namespace

BENCHMARK(BM_MapFrameWith900FlatMarkers)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_MapFrameWithoutMarkers)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_DragFrame)->Arg(30)->Arg(200)->Unit(benchmark::kMillisecond)->MinTime(2.0);
