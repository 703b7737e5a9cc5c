// Speed of energy management along a lap with boost rules: a forward pass that prepares every segment
// (record built, boost decided against the lap totals) and refreshes it once with a changed time, on
// the test square at 1,000 and 10,000 segments. A boost is switched on every 20 segments for 10, with
// limited duration, interval, lap total and activations, so that every rule refuses somewhere. The
// time per segment must not grow with the segment count (the lap stays linear in its segments).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "MEnergyTestLap.h"

namespace {

void BM_ForwardLapWithBoostRules(benchmark::State& state) {
  const auto n = static_cast<int32_t>(state.range(0));
  std::vector<std::pair<int32_t, testing_support::EnergyCode>> codes;
  for (int32_t s = 1; s + 10 <= n; s += 20) {
    codes.push_back({s, {velmora::eEnergyFunctionBoost, 80}});
    codes.push_back({s + 10, {1000, 0}});
  }
  testing_support::EnergyTestLap lap(n, codes);
  velmora::Energy& e = lap.energy();
  e.SetBoostDuration(0.4);
  e.SetBoostInterval(0.5);
  e.SetBoostSecondsMax(0.002 * n);
  e.SetBoostActivations(n / 40);
  e.Refresh();
  velmora::LapResultsTable table = lap.Table();
  int64_t boosting = 0;
  for (auto _ : state) {
    lap.model->InitEnergyManagement();
    velmora::PrepareLapResults(table, n);
    for (int32_t s = 1; s <= n; ++s) {
      velmora::SegmentEnergyState r;
      lap.model->PrepareAccelerateSegment(s, table, r);
      lap.model->RefreshSegmentEnergyFunction(s, 0.051, r);
      lap.WriteRecord(table, s, r, velmora::eSenseAccelerating, 0.05);
      testing_support::EnergyTestLap::Row(table, s)[velmora::ch::ESOE] = 2e6;
      boosting += r.BoostStatus >= 5 ? 1 : 0;
    }
    benchmark::DoNotOptimize(table);
  }
  state.SetItemsProcessed(state.iterations() * n);
  state.counters["boosting_share"] =
      static_cast<double>(boosting) / static_cast<double>(state.iterations() * n);
}
BENCHMARK(BM_ForwardLapWithBoostRules)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
