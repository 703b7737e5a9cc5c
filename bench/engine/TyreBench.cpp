// Speed of the tyre queries in the solver's inner loops, after Refresh: the lateral force, the loaded radius,
// the vertical force from the deflection curves (general and prepared) and the friction ellipse, each with the
// heap allocations counted per call; and reading the tyre's text.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>

#include "AllocationCounter.h"
#include "vehicle/Tyre.h"

namespace {

constexpr int32_t kSlips = 29;
constexpr int32_t kLoads = 3;
constexpr int32_t kCambers = 3;

/// A tyre with a detailed lateral-force table (29 slip angles, 3 loads, 3 cambers) and a loaded-radius table
/// (3 speeds, 5 loads, 3 cambers), refreshed.
velmora::Tyre& BenchTyre() {
  static velmora::Tyre tyre;
  static bool built = false;
  if (built) return tyre;
  platform::DoubleArray lateral({0, kSlips}, {0, kLoads}, {0, kCambers});
  const double loads[kLoads] = {2000, 4000, 6000};
  for (int32_t k = 1; k <= kCambers; ++k) {
    lateral(0, 0, k) = -2.0 + 2.0 * (k - 1);
    for (int32_t j = 1; j <= kLoads; ++j) lateral(0, j, k) = loads[j - 1];
    for (int32_t i = 1; i <= kSlips; ++i) {
      const double alpha = -14.0 + (i - 1);  // deg
      lateral(i, 0, k) = alpha;
      for (int32_t j = 1; j <= kLoads; ++j)
        lateral(i, j, k) = -loads[j - 1] * (1.6 - 0.05 * j) * std::tanh(alpha / 5.0) * (1 + 0.02 * k);
    }
  }
  platform::DoubleArray radius({0, 3}, {0, 5}, {0, kCambers});
  for (int32_t k = 1; k <= kCambers; ++k) {
    radius(0, 0, k) = -2.0 + 2.0 * (k - 1);
    for (int32_t j = 1; j <= 5; ++j) radius(0, j, k) = 2000.0 * (j - 1);
    for (int32_t i = 1; i <= 3; ++i) {
      radius(i, 0, k) = 30.0 * (i - 1);
      for (int32_t j = 1; j <= 5; ++j) radius(i, j, k) = 330 + i - 0.004 * 2000.0 * (j - 1) * (1 + 0.05 * k);
    }
  }
  tyre.SetLateralForceDataTable(lateral);
  tyre.SetIsFixedSpringRate(false);
  tyre.SetLoadedRadiusDataTable(radius);
  tyre.SetFEShapeFactorFixed(0.9);
  tyre.SetFELossCoefficient(-0.2);
  tyre.SetSide(1);
  tyre.Refresh();
  built = true;
  return tyre;
}

/// Query points spread over (and beyond) the tables.
constexpr double kAlphas[] = {-11.3, -3.7, 0.4, 6.2, 12.9, -15.5, 8.8, 2.1};
constexpr double kLoadPoints[] = {1500, 2600, 3900, 5100, 6800, 3300, 4400, 2200};
constexpr double kCamberPoints[] = {-2.5, -1.2, 0.3, 1.7, 2.4, -0.6, 0.9, 2.0};
constexpr double kSpeeds[] = {5, 22, 47, 63, 15, 38, 70, 0};

template <class Query>
void Run(benchmark::State& state, Query query) {
  std::size_t n = 0;
  const std::size_t before = allocation_counter::Count();
  for (auto _ : state) {
    benchmark::DoNotOptimize(query(n & 7, (n >> 3) & 7));
    ++n;
  }
  state.counters["allocs/call"] =
      benchmark::Counter(static_cast<double>(allocation_counter::Count() - before), benchmark::Counter::kAvgIterations);
}

void BM_TyreLateralForce(benchmark::State& state) {
  const velmora::Tyre& t = BenchTyre();
  Run(state, [&](std::size_t a, std::size_t b) { return t.LateralForce(kAlphas[a], kLoadPoints[b], kCamberPoints[a]); });
}
BENCHMARK(BM_TyreLateralForce);

void BM_TyreLoadedRadius(benchmark::State& state) {
  const velmora::Tyre& t = BenchTyre();
  platform::DoubleArray sv;
  Run(state, [&](std::size_t a, std::size_t b) { return t.LoadedRadius(kSpeeds[a], kLoadPoints[b], kCamberPoints[a], sv); });
}
BENCHMARK(BM_TyreLoadedRadius);

void BM_TyreVerticalForce(benchmark::State& state) {
  const velmora::Tyre& t = BenchTyre();
  platform::DoubleArray sv;
  Run(state, [&](std::size_t a, std::size_t b) { return t.TyreForce(kSpeeds[a], 2.0 + 3.0 * b, kCamberPoints[a], sv); });
}
BENCHMARK(BM_TyreVerticalForce);

// The vertical force prepared at one speed and camber between the curves' ordinates (four curves blended),
// at deflections a hub search walks through: small steps, a step to the next load interval, and a jump.
void BM_TyreForceLookup(benchmark::State& state) {
  const velmora::Tyre& t = BenchTyre();
  platform::DoubleArray sv;
  const velmora::Tyre::ForceLookup lookup(t, 47, 0.3, sv);
  constexpr double kWalk[] = {9.0, 9.4, 9.2, 9.25, 17.5, 9.3, 3.0, 9.27};
  Run(state, [&](std::size_t a, std::size_t) { return lookup(kWalk[a]); });
}
BENCHMARK(BM_TyreForceLookup);

void BM_TyreLatLongMaxForces(benchmark::State& state) {
  const velmora::Tyre& t = BenchTyre();
  platform::DoubleArray sv;
  Run(state, [&](std::size_t a, std::size_t b) {
    double fy = 0, fx = 0;
    t.FindLatLongMaxForces(kAlphas[a], kLoadPoints[b], kCamberPoints[a], sv, fy, fx);
    return fx;
  });
}
BENCHMARK(BM_TyreLatLongMaxForces);

// Reading the bench tyre's text (lateral-force, loaded-radius, rolling-radius and shape-factor tables).
void BM_ReadTyreText(benchmark::State& state) {
  const std::unique_ptr<velmora::Tyre> source = BenchTyre().Clone();
  source->SetIsFixedRollingRadius(false);
  source->SetRollingRadiusDataTable(source->LoadedRadiusDataTable());
  source->SetIsFixedFEShapeFactor(false);
  source->SetFEShapeFactorTable(platform::DoubleArray({0, kLoads}, {0, kCambers}));
  const std::string text = source->State();
  velmora::Tyre tyre;
  for (auto _ : state) {
    tyre.SetState(text);
    benchmark::DoNotOptimize(tyre.LateralForceCounts());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ReadTyreText)->Unit(benchmark::kMicrosecond);

}  // namespace
