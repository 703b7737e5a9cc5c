// Speed of the engine lookups the powertrain makes for every vehicle state the solver tries: the
// mapped torque across gear pages, the throttle for a torque, and the delivered-torque factor, on a
// map of 24 rpm rows, 11 throttle columns and 6 gear pages; and the read of the engine's text.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>

#include "powertrain/Engine.h"

namespace {

constexpr int32_t kRows = 24;
constexpr int32_t kCols = 11;
constexpr int32_t kPages = 6;

const velmora::Engine& BenchEngine() {
  static const std::unique_ptr<velmora::Engine> engine = [] {
    auto engine = std::make_unique<velmora::Engine>();
    velmora::Engine& e = *engine;
    platform::DoubleArray map(platform::Bounds{0, kRows}, platform::Bounds{0, kCols}, platform::Bounds{0, kPages});
    for (int32_t p = 1; p <= kPages; ++p) {
      for (int32_t r = 1; r <= kRows; ++r) map(r, 0, p) = 500.0 * r;
      for (int32_t t = 1; t <= kCols; ++t) map(0, t, p) = (t - 1) / 10.0;
      for (int32_t r = 1; r <= kRows; ++r) {
        for (int32_t t = 1; t <= kCols; ++t) map(r, t, p) = -30.0 + (t - 1) * (40.0 + 3.0 * r - 0.1 * r * r) + p;
      }
    }
    e.SetTorqueDataTables(velmora::eUCTorque_N_m, map);
    e.SetMaxRpm(12000);
    e.SetMinRpm(1000);
    e.SetAirboxEfficiency(0.8);
    e.Refresh();
    return engine;
  }();
  return *engine;
}

/// Arguments spread over the map, so the searches stop at different places.
constexpr double kRpm[] = {1250, 4730, 8120, 11640};
constexpr double kThrottle[] = {0.07, 0.43, 0.78, 1.0};
constexpr double kTorque[] = {-12, 95, 260, 410};
constexpr int32_t kGear[] = {1, 3, 4, 6};

void BM_FindEngineTorque(benchmark::State& state) {
  const velmora::Engine& e = BenchEngine();
  platform::DoubleArray stateVector(platform::Bounds{1, 298});
  bool limiter = false;
  std::size_t n = 0;
  for (auto _ : state) {
    const double v = e.FindEngineTorque(0, kGear[(n >> 4) & 3], kRpm[n & 3], kThrottle[(n >> 2) & 3], limiter, stateVector);
    benchmark::DoNotOptimize(v);
    ++n;
  }
}
BENCHMARK(BM_FindEngineTorque);

void BM_FindEngineThrottle(benchmark::State& state) {
  const velmora::Engine& e = BenchEngine();
  platform::DoubleArray stateVector(platform::Bounds{1, 298});
  std::size_t n = 0;
  for (auto _ : state) {
    const double v = e.FindEngineThrottle(0, kGear[(n >> 4) & 3], kRpm[n & 3], kTorque[(n >> 2) & 3], stateVector);
    benchmark::DoNotOptimize(v);
    ++n;
  }
}
BENCHMARK(BM_FindEngineThrottle);

void BM_FindActualTorque(benchmark::State& state) {
  const velmora::Engine& e = BenchEngine();
  std::size_t n = 0;
  for (auto _ : state) {
    const double v = e.FindActualTorque(kTorque[n & 3], 1.18, 20.0 + (n & 7) * 9.0);
    benchmark::DoNotOptimize(v);
    ++n;
  }
}
BENCHMARK(BM_FindActualTorque);

/// Reading an engine's text (the State let of a file read): `maps` maps of the benchmark's map and its
/// fuel table.
void BM_EngineStateRead(benchmark::State& state) {
  const int32_t maps = static_cast<int32_t>(state.range(0));
  velmora::Engine source;
  source.SetState(BenchEngine().State());
  source.SetTorqueDataTablesMulti(velmora::eUCTorque_N_m, velmora::TorqueMapList(static_cast<std::size_t>(maps),
                                                                                  BenchEngine().TorqueDataTables()));
  platform::DoubleArray fuel(platform::Bounds{0, kRows}, platform::Bounds{0, kCols});
  for (int32_t r = 1; r <= kRows; ++r) fuel(r, 0) = 500.0 * r;
  for (int32_t t = 1; t <= kCols; ++t) fuel(0, t) = (t - 1) / 10.0;
  for (int32_t r = 1; r <= kRows; ++r)
    for (int32_t t = 1; t <= kCols; ++t) fuel(r, t) = 240 + r + 2.5 * t;
  source.SetBSFCDataTable(velmora::eUCBSFC_g_per_kW_h, fuel);
  const std::string text = source.State();
  velmora::Engine read;
  for (auto _ : state) read.SetState(text);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_EngineStateRead)->Arg(1)->Arg(4)->Unit(benchmark::kMicrosecond);

}  // namespace
