// Resampling 2,000 scattered points onto grids of 100 x 100 and 199 x 199 intervals: inverse
// distance (IntervalCount + 1 nodes per axis, every point at every node) and natural-neighbour
// gridding (IntervalCount nodes per axis, Delaunay mesh and one cavity per node); beside them the
// yardstick, a linear interpolation of the same points (their Delaunay triangulation and a height
// query at each of 200 x 200 nodes). Kriging with the resampler's defaults (linear model, range
// from the rectangle, block mode on or off) of 100 to 5,000 points onto 200 x 200 nodes, through
// the kriging library's exports and its worker thread as the data set calls them.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "gridding/CInterpolatorInverseDistance.h"
#include "gridding/CInterpolatorKriging.h"
#include "gridding/CInterpolatorNNGridR.h"
#include "gridding/CTriangulate.h"
#include "gridding/Kriging.h"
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
void Resample(benchmark::State& state, int32_t points = 2000, int32_t intervals = -1, int blockMode = -1) {
  const Scatter s = MakeScatter(points);
  bksurface::Resampling settings;
  settings.ApplyDefaults();
  settings.SetDataLimits(s.xMin, s.xMax, s.yMin, s.yMax);
  settings.SetIntervalCount(intervals >= 0 ? intervals : static_cast<int32_t>(state.range(0)));
  if (blockMode >= 0) settings.Kriging().SetBlockMode(blockMode != 0);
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
BENCHMARK(BM_InverseDistance)->ArgName("intervals")->Arg(100)->Arg(199)->Unit(benchmark::kMillisecond);

void BM_NaturalNeighbour(benchmark::State& state) { Resample<bksurface::CInterpolatorNNGridR>(state); }
BENCHMARK(BM_NaturalNeighbour)->ArgName("intervals")->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);

void BM_Kriging(benchmark::State& state) {
  Resample<bksurface::CInterpolatorKriging>(state, static_cast<int32_t>(state.range(0)), 199,
                                            static_cast<int>(state.range(1)));
}
BENCHMARK(BM_Kriging)
    ->ArgsProduct({{100, 200, 240, 300, 400, 600, 1000, 2000, 5000}, {0, 1}})
    ->ArgNames({"points", "block"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Triangulation of the same 2,000 points and a linear height at each node of a 200 x 200 grid.
void BM_LinearOnTriangles(benchmark::State& state) {
  const Scatter s = MakeScatter(2000);
  constexpr int32_t kNodes = 200;
  for (auto _ : state) {
    bksurface::CTriangulate t;
    t.SetInputData(s.n, s.x, s.y, s.z, 2.2250738585072e-308);
    double sum = 0.0;
    for (int32_t iy = 0; iy < kNodes; ++iy) {
      const double y = s.yMin + (s.yMax - s.yMin) * iy / (kNodes - 1);
      for (int32_t ix = 0; ix < kNodes; ++ix) {
        double z = 0.0;
        if (t.GetZValue(s.xMin + (s.xMax - s.xMin) * ix / (kNodes - 1), y, z)) sum += z;
      }
    }
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_LinearOnTriangles)->Unit(benchmark::kMillisecond);

}  // namespace
