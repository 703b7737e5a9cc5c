// The editors' table control: showing and reading back a stack of 12 pages of 50 x 50, and pasting a
// block of 1,000 lines of 20 fields, on the offscreen platform.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <string>

#include "EditorBench.h"
#include "OffscreenApplication.h"
#include "editors/framework/EditorEnvironment.h"
#include "editors/framework/GridModel.h"
#include "editors/framework/VelmoraGrid.h"
#include "external/EngineServices.h"
#include "platform/NumberText.h"
#include "shell/AppSetting.h"
#include "shell/MMessage.h"
#include "shell/ShellHost.h"
#include "shell/widgets/WindowServices.h"

namespace {

using namespace velmoraui::editors;

using editor_bench::Bench;

void BM_ShowAndReadBack12Pages50x50(benchmark::State& state) {
  Bench b;
  VelmoraGrid grid(b.env);
  grid.Init(eTableTypePages, nullptr, false, "Strut", 0, "Rack", 0, {{"Page", 0}, {"", 0}, {"Value", 0}, {"", 4}});
  // Index 0 is included in each dimension, so the array holds 51 x 51 x 13 = 33,813 values for 12
  // pages of 50 x 50.
  platform::DoubleArray t(platform::Bounds{0, 50}, platform::Bounds{0, 50}, platform::Bounds{0, 12});
  // Fills the storage straight through, index 0 rows and columns included, so the values rise
  // steadily. The added third gives them long fractions, the first being 0.333..., rather than
  // short decimals.
  for (std::size_t i = 0; i < t.size(); ++i) t.data()[i] = 0.001 * static_cast<double>(i) + 1.0 / 3.0;
  for (auto _ : state) {
    grid.DataTableLet(t);
    platform::DoubleArray back = grid.DataTableGet();
    benchmark::DoNotOptimize(back.data());
  }
}
BENCHMARK(BM_ShowAndReadBack12Pages50x50)->Unit(benchmark::kMillisecond);

// The table is loaded once, before the loop, so the time is that of changing pages plus one read
// of the whole table per iteration.
void BM_EveryPageShown12Pages50x50(benchmark::State& state) {
  Bench b;
  VelmoraGrid grid(b.env);
  grid.Init(eTableTypePages, nullptr, false, "Strut", 0, "Rack", 0, {{"Page", 0}, {"", 0}, {"Value", 0}, {"", 0}});
  platform::DoubleArray t(platform::Bounds{0, 50}, platform::Bounds{0, 50}, platform::Bounds{0, 12});
  for (std::size_t i = 0; i < t.size(); ++i) t.data()[i] = static_cast<double>(i);
  grid.DataTableLet(t);
  for (auto _ : state) {
    // Starts at 1 because the previous iteration ended on page 0; with the return to 0 below, that
    // makes 12 page changes. Pages are selected from 0, though the table numbers them from 1.
    for (int32_t i = 1; i < 12; ++i) grid.SelectPage(i);
    grid.SelectPage(0);
    benchmark::DoNotOptimize(grid.DataTableGet().data());
  }
}
BENCHMARK(BM_EveryPageShown12Pages50x50)->Unit(benchmark::kMillisecond);

void BM_Paste1000x20(benchmark::State& state) {
  Bench b;
  VelmoraGrid grid(b.env);
  grid.Init(eTableType2D, nullptr, false, "Row", 0, "Column", 0, {{"Value", 0}, {"", 0}});
  platform::DoubleArray small(platform::Bounds{0, 2}, platform::Bounds{0, 2});
  std::string text;
  for (int r = 0; r < 1000; ++r) {
    for (int c = 0; c < 20; ++c) {
      if (c > 0) text.push_back('\t');
      // Each field is different, from 0.125 to 19999.125, and the .125 is exact in binary, so its
      // text stays short.
      text += platform::NumberText(r * 20 + c + 0.125);
    }
    text += "\r\n";
  }
  // The grid reaches this clipboard through b.env; the text is set once and serves each paste.
  b.windows.text = text;
  for (auto _ : state) {
    state.PauseTiming();
    // Puts the 2 x 2 table back with the clock stopped, so each paste starts from the same small
    // table and not from the previous result.
    grid.DataTableLet(small);
    state.ResumeTiming();
    grid.PagePaste();
    benchmark::DoNotOptimize(grid.DataTableGet().data());
  }
}
BENCHMARK(BM_Paste1000x20)->Unit(benchmark::kMillisecond);

}  // namespace
