// Texture fonts: building one font map (256 glyphs rasterised and uploaded), and plotting 1,000
// texts of ten characters with it, as a frame full of axis and contour labels does.
#include <benchmark/benchmark.h>

#include <GL/gl.h>
#include <GL/glu.h>

#include <string>
#include <vector>

#include "format/Font.h"
#include "control/render/FontMap.h"
#include "control/render/MSurface.h"

namespace {

using namespace bksurface;

// Keeps an off-screen surface current for as long as the object lives; callers test ready before
// they build a font map or draw. A CFontMap declared after it is destroyed first, while the
// surface is still current.
struct Current {
  DibSurface s;
  bool ready = false;
  Current(int32_t w, int32_t h) {
    MSurface::CreateDibSurface(w, h, s);
    ready = s.IsComplete() && MSurface::MakeCurrent(s);
    if (!ready) return;
    glMatrixMode(GL_PROJECTION);
    // One unit is one pixel, with the origin at the lower left. gluOrtho2D multiplies the current
    // matrix, so this counts on a projection that is still the identity; the switch back to
    // GL_MODELVIEW keeps later matrix calls off it.
    gluOrtho2D(0, w, 0, h);
    glMatrixMode(GL_MODELVIEW);
  }
  ~Current() { MSurface::MakeNoneCurrent(); }
};

void BuildFontMap(benchmark::State& state) {
  Current c(64, 64);
  if (!c.ready) return state.SkipWithError(("no surface: " + MSurface::GraphicsBackend()).c_str());
  Font font;
  font.SetSize(static_cast<double>(state.range(0)));
  // One map serves all passes, so from the second pass on Create runs on a map that is already
  // built.
  CFontMap map;
  for (auto _ : state)
    if (!map.Create(DeviceContext{}, font)) return state.SkipWithError("the font map could not be built");
}
BENCHMARK(BuildFontMap)->Arg(10)->Arg(24)->Unit(benchmark::kMillisecond);

void PlotThousandTexts(benchmark::State& state) {
  Current c(1024, 768);
  if (!c.ready) return state.SkipWithError(("no surface: " + MSurface::GraphicsBackend()).c_str());
  Font font;
  CFontMap map;
  if (!map.Create(DeviceContext{}, font)) return state.SkipWithError("the font map could not be built");
  std::vector<std::string> texts;
  for (int i = 0; i < 1000; ++i) texts.push_back("Z " + std::to_string(1000000 + i * 37).substr(0, 8));
  glColor3ub(0, 0, 0);
  for (auto _ : state) {
    // Ten columns 100 units apart and 100 rows 7 apart: text 999 starts at (900, 693), inside the
    // 1024 x 768 surface.
    for (int i = 0; i < 1000; ++i) map.Plot(texts[static_cast<std::size_t>(i)], (i % 10) * 100.0, (i / 10) * 7.0, 0.0);
    glFinish();  // the drawing itself, not only its queueing
  }
  // Each pass counts as 1,000 items, so the reported rate is in texts.
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(PlotThousandTexts)->Unit(benchmark::kMillisecond);

void MeasureThousandTexts(benchmark::State& state) {
  // Nothing is drawn in this benchmark; the small surface is there for building the map.
  Current c(16, 16);
  if (!c.ready) return state.SkipWithError(("no surface: " + MSurface::GraphicsBackend()).c_str());
  Font font;
  CFontMap map;
  if (!map.Create(DeviceContext{}, font)) return state.SkipWithError("the font map could not be built");
  const std::string text = "-1.2345E+3";
  for (auto _ : state) {
    int64_t sum = 0;
    for (int i = 0; i < 1000; ++i) {
      int32_t w = 0, h = 0;
      map.GetTextExtent(text, w, h);
      sum += w + h;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(MeasureThousandTexts);

}  // namespace
