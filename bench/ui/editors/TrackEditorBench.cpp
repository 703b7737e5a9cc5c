// The track editor's grid: filling and reading back 2,000 elements, the segment view of a 5 km lap at
// 1 m segments, and parsing 10,000 energy-function cells.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "OffscreenApplication.h"
#include "editors/framework/GridModel.h"
#include "editors/track/EnergyFunction.h"
#include "editors/track/TrackGrid.h"
#include "foundation/UnitsConverter.h"
#include "track/Track.h"

namespace {

using namespace velmoraui::editors;

/// A round lap of `elements` elements and `length` metres, the given resolution, refreshed.
std::unique_ptr<velmora::Track> RoundTrack(int32_t elements, double length, int32_t resolution) {
  const double pi = std::acos(-1.0);
  // The circumference equals the lap length: 5000 m gives a radius of about 795.8 m.
  const double radius = length / (2 * pi);
  // Bounds include both ends, so there are 16 columns, and elements start at row 0 with no heading
  // row.
  platform::DoubleArray table(platform::Bounds{0, elements - 1}, platform::Bounds{0, 15});
  for (int32_t i = 0; i < elements; ++i) {
    // Using i + 1 makes each row the end point of its element: with 200 elements over 5000 m, row
    // 0 lies near (25.0, 0.39), and the last row, at a full turn, closes the lap at the origin.
    const double a = 2 * pi * (i + 1) / elements;
    table(i, 0) = radius * std::sin(a);
    table(i, 1) = radius - radius * std::cos(a);
    table(i, 3) = radius;
    table(i, 5) = 1;
    // Every 50th row from 0 gets 1, every 50th from 25 gets 1000 and the rest 0, so 200 elements
    // hold four of each mark.
    table(i, 14) = i % 50 == 0 ? 1 : i % 50 == 25 ? 1000 : 0;
  }
  auto track = std::make_unique<velmora::Track>();
  track->SetElementDataTable2(table);
  track->SetResolution(resolution);
  // Refresh comes last, once both the table and the resolution are set.
  track->Refresh();
  return track;
}

// Layout, fill and both reads are all inside the timed loop; only building the track is left out.
void BM_TrackGridFillAndRead2000Elements(benchmark::State& state) {
  testing_support::OffscreenApplication();
  const std::unique_ptr<velmora::Track> owned = RoundTrack(2000, 5000, 2000);
  const velmora::Track& track = *owned;
  const velmora::UnitsConverter& units = velmora::UnitsConverter::Defaults();
  GridModel grid;
  for (auto _ : state) {
    trackgrid::Layout(grid, track.ElementCount(), units);
    // The array returned by the fill is handed to both reads below, so it must outlive them.
    const platform::DoubleArray shown = trackgrid::FillElements(grid, track, units);
    benchmark::DoNotOptimize(trackgrid::ReadElements(grid, &shown).data());
    // and a read of every cell as typed text
    for (int32_t r = 2; r < grid.Rows(); ++r) grid.At(r, 4).hasValue = false;
    // Column 4 has had its hasValue flags cleared from row 2 down, so this read takes a different
    // course there from the one above.
    benchmark::DoNotOptimize(trackgrid::ReadElements(grid, &shown).data());
  }
}
BENCHMARK(BM_TrackGridFillAndRead2000Elements)->Unit(benchmark::kMillisecond);

// Only 200 elements of 25 m each, but a resolution of 5000 over 5000 m, so the segments and not
// the elements make up the load.
void BM_SegmentView5kmAt1m(benchmark::State& state) {
  testing_support::OffscreenApplication();
  const std::unique_ptr<velmora::Track> owned = RoundTrack(200, 5000, 5000);
  const velmora::Track& track = *owned;
  const velmora::UnitsConverter& units = velmora::UnitsConverter::Defaults();
  GridModel grid;
  for (auto _ : state) {
    trackgrid::Layout(grid, track.ElementCount(), units);
    trackgrid::FillSegments(grid, track);
    benchmark::DoNotOptimize(grid.Rows());
  }
  state.counters["segments"] = track.SegmentCount();
}
BENCHMARK(BM_SegmentView5kmAt1m)->Unit(benchmark::kMillisecond);

void BM_Parse10000EnergyFunctionCells(benchmark::State& state) {
  const char* kinds[] = {"+b -r", "+Boost+Lift/-Regen", "-priority", "+motor +turbo", "2005", "", "boost", "+lift,-b"};
  std::vector<std::string> cells;
  // The 8 must match the number of entries in kinds, or the index runs past the array or leaves
  // entries out; each kind appears 1,250 times.
  for (int i = 0; i < 10000; ++i) cells.emplace_back(kinds[i % 8]);
  for (auto _ : state) {
    int64_t sum = 0;
    // Summing the codes uses the result of each parse, so the compiler cannot drop the calls.
    for (const std::string& cell : cells) sum += energyfunction::Parse(cell).code;
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_Parse10000EnergyFunctionCells)->Unit(benchmark::kMillisecond);

}  // namespace
