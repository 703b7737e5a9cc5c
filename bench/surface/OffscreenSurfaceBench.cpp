// Off-screen surfaces: making and releasing one at the window sizes the control uses, and reading
// a finished frame back into its bitmap.
#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include "control/render/MSurface.h"

namespace {

using bksurface::DibSurface;
namespace MSurface = bksurface::MSurface;

void CreateAndRelease(benchmark::State& state) {
  const auto w = static_cast<int32_t>(state.range(0)), h = static_cast<int32_t>(state.range(1));
  for (auto _ : state) {
    DibSurface s;
    MSurface::CreateDibSurface(w, h, s);
    if (!s.IsComplete()) {
      state.SkipWithError(("no surface: " + MSurface::GraphicsBackend()).c_str());
      return;
    }
    // The first make-current is when the drawable really comes to life.
    MSurface::MakeCurrent(s);
    MSurface::MakeNoneCurrent();
    MSurface::ReleaseDibSurface(s);
    benchmark::DoNotOptimize(s.Bits);
  }
}
BENCHMARK(CreateAndRelease)->Args({1280, 960})->Args({640, 480})->Unit(benchmark::kMillisecond);

void ReadBackFrame(benchmark::State& state) {
  DibSurface s;
  MSurface::CreateDibSurface(1024, 768, s);
  if (!s.IsComplete() || !MSurface::MakeCurrent(s)) {
    state.SkipWithError(("no surface: " + MSurface::GraphicsBackend()).c_str());
    return;
  }
  float shade = 0.0f;
  for (auto _ : state) {
    shade = shade > 0.9f ? 0.0f : shade + 0.1f;  // a new frame each time
    glClearColor(shade, 0.5f, 1.0f - shade, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glFlush();
    MSurface::ReadBackPixels(s);
    benchmark::DoNotOptimize(s.Bits[0]);
  }
  state.SetBytesProcessed(state.iterations() * s.BitmapInfo.bmiHeader.biSizeImage);
  MSurface::MakeNoneCurrent();
}
BENCHMARK(ReadBackFrame)->Unit(benchmark::kMillisecond);

}  // namespace
