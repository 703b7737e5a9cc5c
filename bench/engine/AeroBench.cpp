// Speed of the aero queries the solver makes for every vehicle state: the aero map's lookup at a
// front and rear ride-height pair, the module's six coefficients from the map with its offsets, and
// the forces, each with the heap allocations made per query (expected 0); and the reads of the aero
// map's, the trim set's and the aero file's texts.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>

#include "AllocationCounter.h"
#include "track/Environment.h"
#include "vehicle/Aero.h"

namespace {

using platform::Bounds;

constexpr int32_t kFront = 15;  // front ride-height ordinates, 10 to 80 mm
constexpr int32_t kRear = 20;   // rear ride-height ordinates, 20 to 115 mm

/// A map of kFront by kRear ride heights whose values vary smoothly with both.
std::unique_ptr<velmora::AeroVariable> Map() {
  auto map = std::make_unique<velmora::AeroVariable>();
  platform::DoubleArray t(Bounds{0, kFront}, Bounds{0, kRear}, Bounds{0, 3});
  for (int32_t p = 1; p <= 3; ++p) {
    for (int32_t i = 1; i <= kFront; ++i) t(i, 0, p) = 5.0 * (i + 1);
    for (int32_t j = 1; j <= kRear; ++j) t(0, j, p) = 5.0 * (j + 3);
    for (int32_t i = 1; i <= kFront; ++i)
      for (int32_t j = 1; j <= kRear; ++j) t(i, j, p) = p == 3 ? 40 + 0.3 * i - 0.2 * j : p * (3.0 - 0.01 * i - 0.02 * j);
  }
  map->SetAeroDataTables(t);
  map->Refresh();
  return map;
}

/// Ride-height pairs spread over the map and a little beyond it, so the searches stop at different places.
struct Heights {
  double front[64];
  double rear[64];
  Heights() {
    for (int i = 0; i < 64; ++i) {
      front[i] = 12.0 + (i * 37 % 64) * 1.1;  // 12 to 81 mm
      rear[i] = 22.0 + (i * 23 % 64) * 1.5;   // 22 to 116.5 mm
    }
  }
};

void BM_AeroMapLookup(benchmark::State& state) {
  const auto map = Map();
  const Heights h;
  double cz = 0, cx = 0, balance = 0;
  bool clipped = false;
  int n = 0;
  const std::size_t before = allocation_counter::Count();
  for (auto _ : state) {
    map->AeroCoeffsAtRideHeights(h.front[n], h.rear[n], cz, cx, balance, clipped);
    benchmark::DoNotOptimize(cz);
    benchmark::DoNotOptimize(cx);
    benchmark::DoNotOptimize(balance);
    n = (n + 1) & 63;
  }
  state.counters["allocs/query"] =
      benchmark::Counter(static_cast<double>(allocation_counter::Count() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_AeroMapLookup);

void BM_AeroFindAeroCoeffsFromTheMap(benchmark::State& state) {
  velmora::Aero aero;
  aero.SetIsFixedAero(false);
  aero.SetAeroVariable(Map());
  aero.SetFrontWingAngle(2);
  aero.SetWTOffsetCzf(0.01);
  aero.Refresh();
  platform::DoubleArray stateVector(Bounds{0, 298});
  const Heights h;
  velmora::AeroCoeffs coeffs;
  // The first clamped lookup after a Refresh writes the clip warning (dropped here, as outside a run
  // the log is not open); it is made before the measurement, which then holds only the query itself.
  aero.FindAeroCoeffs(200, 200, 55.0, 0, 0, 0, stateVector, coeffs);
  int n = 0;
  const std::size_t before = allocation_counter::Count();
  for (auto _ : state) {
    aero.FindAeroCoeffs(h.front[n], h.rear[n], 55.0, 0.001, -0.002, 0.0005, stateVector, coeffs);
    benchmark::DoNotOptimize(coeffs);
    n = (n + 1) & 63;
  }
  state.counters["allocs/query"] =
      benchmark::Counter(static_cast<double>(allocation_counter::Count() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_AeroFindAeroCoeffsFromTheMap);

void BM_AeroFindAeroForces(benchmark::State& state) {
  velmora::Environment environment;
  velmora::Aero aero;
  aero.SetRefArea(1.4);
  aero.SetEventLinks({&environment, nullptr, nullptr, {}});
  const velmora::AeroCoeffs coeffs{0.9, 3.1, 1.6, 1.5, 48, 3.4};
  velmora::AeroForces forces;
  double speed = 10;
  const std::size_t before = allocation_counter::Count();
  for (auto _ : state) {
    aero.FindAeroForces(coeffs, speed, forces);
    benchmark::DoNotOptimize(forces);
    speed = speed > 90 ? 10 : speed + 0.5;
  }
  state.counters["allocs/query"] =
      benchmark::Counter(static_cast<double>(allocation_counter::Count() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_AeroFindAeroForces);

// --- file reads --------------------------------------------------------------------------------

/// The aero map's text of a map of `front` by `rear` ride heights.
std::string MapText(int32_t front, int32_t rear) {
  velmora::AeroVariable map;
  platform::DoubleArray t(Bounds{0, front}, Bounds{0, rear}, Bounds{0, 3});
  for (int32_t p = 1; p <= 3; ++p) {
    for (int32_t i = 1; i <= front; ++i) t(i, 0, p) = 2.5 * (i + 1);
    for (int32_t j = 1; j <= rear; ++j) t(0, j, p) = 2.5 * (j + 3);
    for (int32_t i = 1; i <= front; ++i)
      for (int32_t j = 1; j <= rear; ++j) t(i, j, p) = p == 3 ? 40 + 0.3 * i - 0.2 * j : p * (3.0 - 0.01 * i - 0.02 * j);
  }
  map.SetAeroDataTables(t);
  map.SetFrontWingAngleRef(10);
  map.SetFrontWingCzfRate(0.02);
  return map.State();
}

/// Reading an aero map's text (the State let of a file read): arguments are the front and rear counts.
void BM_AeroMapStateRead(benchmark::State& state) {
  const std::string text = MapText(static_cast<int32_t>(state.range(0)), static_cast<int32_t>(state.range(1)));
  velmora::AeroVariable map;
  for (auto _ : state) map.SetState(text);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_AeroMapStateRead)->Args({kFront, kRear})->Args({60, 80})->Unit(benchmark::kMicrosecond);

/// Reading a trim set's text with `n` list items and an n by n grid.
void BM_AeroTrimSetStateRead(benchmark::State& state) {
  const int32_t n = static_cast<int32_t>(state.range(0));
  velmora::AeroTrimSet set;
  velmora::AeroTrimSet::ItemArray list(Bounds{0, n});
  velmora::AeroTrimSet::ItemArray grid(Bounds{0, n}, Bounds{0, n});
  platform::StringArray front(Bounds{0, n}), rear(Bounds{0, n});
  for (int32_t i = 1; i <= n; ++i) {
    auto item = std::make_shared<velmora::AeroTrimItem>();
    item->SetName("trim " + std::to_string(i));
    item->SetCzF(0.01 * i);
    item->SetCx(0.001 * i);
    list(i) = item;
    front(i) = "front " + std::to_string(i);
    rear(i) = "rear " + std::to_string(i);
    for (int32_t j = 1; j <= n; ++j) {
      auto cell = std::make_shared<velmora::AeroTrimItem>();
      cell->SetCzR(0.01 * j);
      cell->SetIsAvailable((i + j) % 2 == 0);
      grid(i, j) = cell;
    }
  }
  set.SetTrimListItems(list);
  set.SetTrimGridItems(grid);
  set.SetTrimGridNamesFront(front);
  set.SetTrimGridNamesRear(rear);
  const std::string text = set.State();
  velmora::AeroTrimSet read;
  for (auto _ : state) read.SetState(text);
  state.counters["items"] = static_cast<double>(n + n * n);
}
BENCHMARK(BM_AeroTrimSetStateRead)->Arg(8)->Arg(32)->Arg(64)->Unit(benchmark::kMicrosecond);

/// Reading an aero file with `n` trim-list and `n` trim-grid selections.
void BM_AeroStateReadWithSelections(benchmark::State& state) {
  const int32_t n = static_cast<int32_t>(state.range(0));
  velmora::Aero aero;
  platform::StringArray list(Bounds{0, n}), grid(Bounds{0, n});
  for (int32_t i = 1; i <= n; ++i) {
    list(i) = "trim " + std::to_string(i);
    grid(i) = "front " + std::to_string(i) + "~rear " + std::to_string(i);
  }
  aero.SetAeroTrimListSelections(list);
  aero.SetAeroTrimGridSelections(grid);
  aero.SetFixedCz(2.5);
  const std::string text = aero.State();
  velmora::Aero read;
  for (auto _ : state) read.SetState(text);
  state.counters["selections"] = static_cast<double>(2 * n);
}
BENCHMARK(BM_AeroStateReadWithSelections)->Arg(16)->Arg(1024)->Arg(4096)->Unit(benchmark::kMicrosecond);

/// Writing the State of an aero module with `n` trim-list and `n` trim-grid selections: one field each,
/// so the time grows with n, not with its square.
void BM_AeroStateWriteWithSelections(benchmark::State& state) {
  const int32_t n = static_cast<int32_t>(state.range(0));
  velmora::Aero aero;
  platform::StringArray list(Bounds{0, n}), grid(Bounds{0, n});
  for (int32_t i = 1; i <= n; ++i) {
    list(i) = "trim " + std::to_string(i);
    grid(i) = "front " + std::to_string(i) + "~rear " + std::to_string(i);
  }
  aero.SetAeroTrimListSelections(list);
  aero.SetAeroTrimGridSelections(grid);
  for (auto _ : state) benchmark::DoNotOptimize(aero.State());
  state.counters["selections"] = static_cast<double>(2 * n);
  state.SetComplexityN(n);
}
BENCHMARK(BM_AeroStateWriteWithSelections)->Arg(1024)->Arg(4096)->Arg(16384)->Complexity()->Unit(benchmark::kMicrosecond);

}  // namespace
