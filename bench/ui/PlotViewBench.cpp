// The plot view: DisplayPlot of 40 traces of 20,000 states into a 1920 x 1080 picture, unzoomed and zoomed
// x 16 (only the visible states drawn), and the channel catalogue built with both display properties files.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "OffscreenApplication.h"
#include "foundation/DataChannels.h"
#include "foundation/UnitsConverter.h"
#include "results/COutputChannels.h"
#include "results/view/VelmoraGraph.h"

namespace {

// Times redraws of the plot, at full length and zoomed, and the building of a channel catalogue
// from its saved files. In both, the engine's channels are filled first and the catalogue is
// initialised from them. The plot's channels are then chosen through their status before the graph
// draws them. The lap matrix and the files are made before the timed loops.
struct Engine {
  Engine() : channels(velmora::ChannelEnvironment{&units, [] { return 4; }, [] { return std::string("/tmp/"); }}) {
    velmora::MDataChannels::Init(channels);
  }
  // Declared before channels, whose environment holds its address: members are built in this order
  // and destroyed in reverse, so the converter outlives its user.
  velmora::UnitsConverter units;
  velmora::DataChannels channels;
};

/// A lap of 20,000 states over 5 km with every channel a smooth signal of its own.
platform::DoubleArray Lap(int32_t states, int32_t ldis) {
  platform::DoubleArray m(platform::Bounds{1, 298}, platform::Bounds{1, states});
  // The distance channel rises by 0.25 a state, from 0 at state 1 to 4999.75 at state 20,000. The
  // others are a slow sine scaled by the channel number, plus a small faster ripple.
  for (int32_t s = 1; s <= states; ++s)
    for (int32_t c = 1; c <= 298; ++c)
      m(c, s) = c == ldis ? 0.25 * (s - 1) : std::sin(0.0007 * s * (1 + c % 7)) * c + 0.3 * std::cos(0.05 * s);
  return m;
}

void DisplayPlot(benchmark::State& state, int zoomSteps) {
  testing_support::OffscreenApplication();
  Engine engine;
  velmoraui::COutputChannels catalogue(engine.units, [] { return std::string(); });
  catalogue.Init(engine.channels);
  const int32_t ldis = catalogue.Item("LDIS")->Index();
  int shown = 0;
  // Takes at most 40 channels with an index divisible by 7, leaving out distance. For these c % 7
  // is 0 in Lap, so they share the slowest sine and differ in height.
  for (const auto& c : catalogue)
    if (c->Index() != ldis && shown < 40 && c->Index() % 7 == 0) {
      c->SetStatus(-1);
      ++shown;
    }
  const platform::DoubleArray lap = Lap(20000, ldis);
  const platform::DoubleArray none;
  velmoraui::VelmoraGraph graph(catalogue, engine.units);
  graph.resize(1920, 1080);
  // Drawn once before the loop so that the zoom steps act on a displayed plot and the timed
  // redraws start from the zoomed state.
  graph.DisplayPlot(lap, none, ldis, false, true);
  for (int i = 0; i < zoomSteps; ++i) graph.ZoomIn();
  for (auto _ : state) {
    graph.DisplayPlot(lap, none, ldis, false, true);
    benchmark::DoNotOptimize(graph.Picture().constBits());
  }
  // Reads the first trace, so at least one channel must have been shown. Both ends are inclusive,
  // hence the + 1: first 1 and last 20,000 make 20,000 states.
  const velmoraui::plot::TraceLine& line = graph.Scene().lines.front();
  state.counters["traces"] = static_cast<double>(graph.Scene().lines.size());
  state.counters["states drawn"] = line.last - line.first + 1;
}

void BM_DisplayPlot_40x20000(benchmark::State& state) { DisplayPlot(state, 0); }
void BM_DisplayPlot_40x20000_Zoomed16(benchmark::State& state) { DisplayPlot(state, 4); }
BENCHMARK(BM_DisplayPlot_40x20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DisplayPlot_40x20000_Zoomed16)->Unit(benchmark::kMillisecond);

void BM_CatalogueInitWithBothFiles(benchmark::State& state) {
  const std::string folder = (std::filesystem::temp_directory_path() / "velmora-bench-channels/").string();
  // Clears whatever an interrupted earlier run left, so the first catalogue does not start from
  // old files.
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  {
    Engine engine;
    // The lambda captures folder by reference, so folder has to outlive the catalogue.
    velmoraui::COutputChannels catalogue(engine.units, [&] { return folder; });
    catalogue.Init(engine.channels);
    for (int i = 0; i < 20; ++i) catalogue.CreateImportedChannel("Logged " + std::to_string(i));
    // Gives the channels distinct limits to write: index 10 gets -10 to 15 and, being divisible by
    // 5, the name "SP".
    for (const auto& c : catalogue) {
      c->SetMin(-c->Index());
      c->SetMax(c->Index() * 1.5);
      c->SetSameAs(c->Index() % 5 == 0 ? "SP" : "");
    }
    catalogue.DataWrite(false);
    catalogue.DataWrite(true);
  }
  for (auto _ : state) {
    Engine engine;
    velmoraui::COutputChannels catalogue(engine.units, [&] { return folder; });
    catalogue.Init(engine.channels);  // reads "channel.dat"
    // The engine and catalogue are new each round, so the imported channels are created again,
    // under the names used when writing, before the second read.
    for (int i = 0; i < 20; ++i) catalogue.CreateImportedChannel("Logged " + std::to_string(i));
    catalogue.DataRead(true);
    benchmark::DoNotOptimize(catalogue.Count());
  }
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_CatalogueInitWithBothFiles)->Unit(benchmark::kMillisecond);

}  // namespace
