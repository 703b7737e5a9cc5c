// Resampling 2,000 scattered points onto a grid of 100 x 100 intervals: inverse distance (101 x 101
// nodes, every point at every node) and natural-neighbour gridding (100 x 100 nodes, Delaunay mesh
// and one cavity per node).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "gridding/CInterpolatorInverseDistance.h"
#include "gridding/CInterpolatorNNGridR.h"
#include "gridding/Resampling.h"
#include "platform/SafeArray.h"

namespace {

using platform::DoubleArray;

struct Scatter {
  DoubleArray x, y, z;
  int32_t n = 0;
  double xMin = 1e300, xMax = -1e300, yMin = 1e300, yMax = -1e300;
};

Scatter MakeScatter(int32_t n) {
  std::mt19937 generator(42);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::vector<double> x, y, z;
  Scatter s;
  for (int32_t i = 0; i < n; ++i) {
    x.push_back(100 * unit(generator));
    y.push_back(50 * unit(generator));
    z.push_back(std::sin(x.back() * 0.1) + y.back() * 0.02);
    s.xMin = std::min(s.xMin, x.back());
    s.xMax = std::max(s.xMax, x.back());
    s.yMin = std::min(s.yMin, y.back());
    s.yMax = std::max(s.yMax, y.back());
  }
  s.x = DoubleArray::FromVector(x);
  s.y = DoubleArray::FromVector(y);
  s.z = DoubleArray::FromVector(z);
  s.n = n;
  return s;
}

template <class Interpolator>
void Resample(benchmark::State& state) {
  const Scatter s = MakeScatter(2000);
  bksurface::Resampling settings;
  settings.ApplyDefaults();
  settings.SetDataLimits(s.xMin, s.xMax, s.yMin, s.yMax);
  settings.SetIntervalCount(100);
  DoubleArray gx, gy, gz;
  for (auto _ : state) {
    Interpolator interpolator;
    interpolator.Init(settings);
    interpolator.SetInputData(s.n, s.x, s.y, s.z);
    interpolator.GetOutputData(gx, gy, gz);
    benchmark::DoNotOptimize(gz.data());
  }
  state.counters["nodes"] = static_cast<double>(gz.size());
}

void BM_InverseDistance(benchmark::State& state) { Resample<bksurface::CInterpolatorInverseDistance>(state); }
BENCHMARK(BM_InverseDistance)->Unit(benchmark::kMillisecond);

void BM_NaturalNeighbour(benchmark::State& state) { Resample<bksurface::CInterpolatorNNGridR>(state); }
BENCHMARK(BM_NaturalNeighbour)->Unit(benchmark::kMillisecond);

}  // namespace
