// The table, report and track-map views: DisplayTable of 40 channels x 50,000 states of a run's results object
// (as the window hands it), alone and followed by 21 pages painted from the top to the bottom of the table, DisplayReport of all 298 channels x 20,000 states, and DrawTrackMap of 10,000
// segments with energy markers.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QTableView>

#include <algorithm>
#include <cmath>

#include "BenchCatalogue.h"
#include "OffscreenApplication.h"
#include "results/RunResults.h"
#include "results/view/VelmoraReport.h"
#include "results/view/VelmoraTable.h"
#include "results/view/VelmoraTrackMap.h"

namespace {

// Times the table, report and track-map views on made-up data. The table and report read a lap
// matrix of channels by states through a catalogue, whose channel status must be set before
// displaying; the track map takes a table of segments instead. Each benchmark starts the offscreen
// application before creating its widget, and prepares its data outside the loop.
platform::DoubleArray Lap(int32_t states) {
  platform::DoubleArray m(platform::Bounds{1, 298}, platform::Bounds{1, states});
  for (int32_t s = 1; s <= states; ++s)
    for (int32_t c = 1; c <= 298; ++c) m(c, s) = std::sin(0.0007 * s * (1 + c % 7)) * c + 0.3 * std::cos(0.05 * s);
  return m;
}

void DisplayTable(benchmark::State& state, int pages) {
  testing_support::OffscreenApplication();
  bench_ui::Catalogue e;
  int shown = 0;
  // Of the indices 1 to 298, 42 are divisible by 7, so the limit of 40 is what ends the choice.
  for (const auto& c : e.catalogue)
    if (shown < 40 && c->Index() % 7 == 0) {
      c->SetStatus(-1);
      ++shown;
    }
  // Built once, because the matrix is large: 298 x 50,000 doubles are about 119 MB, and filling it
  // would swamp the timing.
  const velmoraui::SharedResults lap = velmoraui::RunResults::Of(Lap(50000));
  velmoraui::VelmoraTable table(e.catalogue, e.units);
  table.resize(1920, 1080);
  table.show();
  // The same size as the table, so a whole page fits.
  QImage page(1920, 1080, QImage::Format_RGB32);
  QScrollBar* bar = table.RenderControl()->verticalScrollBar();
  for (auto _ : state) {
    table.DisplayTable(lap);
    // Twenty pages from the top to the bottom, each painted.
    for (int k = 0; k < pages; ++k) {
      // With 21 pages, k = 0 gives the top, k = 10 the middle and k = 20 the maximum. The inner
      // max keeps the divisor at 1 for a single page. The maximum is read after DisplayTable, when
      // the range belongs to the new contents.
      bar->setValue(bar->maximum() * k / std::max(pages - 1, 1));
      // The painter ends with each pass, which it must, as an image takes only one active painter
      // at a time.
      QPainter painter(&page);
      table.render(&painter);
    }
    benchmark::DoNotOptimize(page.constBits());
  }
  state.counters["rows"] = table.Model().GridRows() - 2;
  state.counters["columns"] = table.Model().GridColumns() - 1;
}
void BM_DisplayTable_40x50000(benchmark::State& state) { DisplayTable(state, 0); }
void BM_DisplayTable_40x50000_Scrolled(benchmark::State& state) { DisplayTable(state, 21); }
BENCHMARK(BM_DisplayTable_40x50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DisplayTable_40x50000_Scrolled)->Unit(benchmark::kMillisecond);

void BM_DisplayReport_298x20000(benchmark::State& state) {
  testing_support::OffscreenApplication();
  bench_ui::Catalogue e;
  for (const auto& c : e.catalogue) c->SetStatus(-1);
  const platform::DoubleArray lap = Lap(20000);
  velmoraui::VelmoraReport report(e.catalogue, e.units);
  report.resize(1200, 900);
  velmoraui::ReportContext ctx;
  ctx.gears = velmoraui::GearFigures{{{30, 20, 40}, {50, 40, 30}}, 90, 1};
  for (auto _ : state) {
    report.DisplayReport(lap, ctx);
    benchmark::DoNotOptimize(report.Document().Size());
  }
  state.counters["pieces"] = static_cast<double>(report.Document().Size());
}
BENCHMARK(BM_DisplayReport_298x20000)->Unit(benchmark::kMillisecond);

void BM_DrawTrackMap_10000(benchmark::State& state) {
  testing_support::OffscreenApplication();
  const int32_t n = 10000;
  // Both dimensions start at 0, but the loop below fills rows 1 to n only.
  platform::DoubleArray t(platform::Bounds{0, n}, platform::Bounds{0, 16});
  for (int32_t i = 1; i <= n; ++i) {
    // The angle reaches a full turn at i = n, so the outline ends at (920, 0), where angle 0 would
    // start it, and the track closes.
    const double a = 2 * M_PI * i / n;
    t(i, 0) = 800 * std::cos(a) + 120 * std::cos(5 * a);
    t(i, 1) = 500 * std::sin(a);
    // Alternates in blocks of 200 rows: 0 up to row 199, 0.01 for rows 200 to 399, then 0 again.
    t(i, 3) = (i / 200) % 2 == 0 ? 0 : 0.01;
    // Non-zero on every 250th row: 2000 at 250, 1 at 500 and so on, 20 rows of each kind.
    t(i, 14) = i % 250 == 0 ? (i % 500 == 0 ? 1 : 2000) : 0;
    t(i, 16) = i * 0.5;
  }
  velmoraui::VelmoraTrackMap map;
  map.resize(1200, 800);
  // Loaded once, so the rounds time drawing and not the loading of the table.
  map.Init(t, 1);
  for (auto _ : state) {
    map.DrawTrackMap(true, true);
    map.DrawWindDirection(30);
    map.DrawCursor(1234.5);
    benchmark::DoNotOptimize(map.Picture().constBits());
  }
  state.counters["segments"] = n;
}
BENCHMARK(BM_DrawTrackMap_10000)->Unit(benchmark::kMillisecond);

}  // namespace


