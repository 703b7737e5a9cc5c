// Speed of the results export: a 5 km lap at 1 m segments (5000 states of 298 channels) written as
// comma-separated text and as a Pi Toolbox data set, by state and resampled every metre.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "control/ResultsExport.h"
#include "control/ResultsView.h"

namespace {

constexpr int32_t kChannels = 298;
constexpr int32_t kStates = 5000;

/// A lap's table: time and distance rising, every other channel a smooth value of many digits.
struct Lap {
  Lap() : values(static_cast<std::size_t>(kChannels) * kStates) {
    std::mt19937 random(7);
    std::uniform_real_distribution<double> scale(0.1, 5000.0);
    std::vector<double> scales(kChannels + 1);
    for (double& s : scales) s = scale(random);
    double time = 0;
    for (int32_t s = 1; s <= kStates; ++s) {
      double* row = values.data() + static_cast<std::size_t>(s - 1) * kChannels;
      const double speed = 40.0 + 30.0 * std::sin(s * 0.003);
      time += 1.0 / speed;
      for (int32_t c = 1; c <= kChannels; ++c) row[c - 1] = scales[c] * std::sin(s * 0.01 + c);
      row[250 - 1] = time;
      row[251 - 1] = s;
      row[2 - 1] = speed;
    }
    for (int32_t c = 1; c <= kChannels; ++c) {
      velmora::Export::Column column;
      column.channel = c;
      column.name = "Channel " + std::to_string(c);
      column.units = "unit";
      column.factor = c % 3 == 0 ? 3.6 : 1.0;
      columns.push_back(column);
    }
    folder = (std::filesystem::temp_directory_path() / ("velmora-bench-export-" + std::to_string(std::random_device()()))).string();
    std::filesystem::create_directories(folder);
  }
  ~Lap() {
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
  velmora::ResultsView View() const { return velmora::ResultsView::OfRows(values.data(), kChannels, kStates); }

  std::vector<double> values;
  std::vector<velmora::Export::Column> columns;
  std::string folder;
};

const Lap& TheLap() {
  static const Lap lap;
  return lap;
}

void BM_ExportLap(benchmark::State& state) {
  const Lap& lap = TheLap();
  const auto format = static_cast<int32_t>(state.range(0));
  const auto base = static_cast<int32_t>(state.range(1));
  velmora::Export::Header header;
  header.applicationTitle = "VelmoraCalc";
  header.eventFilepath = "/events/lap.evt";
  const std::string path = lap.folder + "/lap.txt";
  for (auto _ : state) velmora::Export::WriteExport(path, lap.View(), lap.columns, header, base, 1.0, format);
  state.SetItemsProcessed(state.iterations() * kStates * kChannels);
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
}
// Format (1 comma-separated, 2 Pi Toolbox) and base (0 by state, 2 every metre).
BENCHMARK(BM_ExportLap)->Args({1, 0})->Args({2, 0})->Args({1, 2})->Args({2, 2})->Unit(benchmark::kMillisecond);

}  // namespace
