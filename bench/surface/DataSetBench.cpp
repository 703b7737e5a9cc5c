// Data set refreshes: a 100 x 100 grid and 10,000 scattered points brought from their input to
// internal data, hulls, surface triangles and mesh lines (with and without a user hull), and the
// scattered setter with its triangulation.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "gridding/DataSet.h"
#include "gridding/DataSets.h"
#include "platform/SafeArray.h"

namespace {

using platform::DoubleArray;

// The array bounds are inclusive, hence n - 1. With n = 100, x runs from 0 to 49.5 and y from 100
// to 199; a user hull has to be placed to suit.
void SetGrid(bksurface::DataSet& ds, int32_t n) {
  DoubleArray x({0, n - 1}), y({0, n - 1}), z({0, n - 1}, {0, n - 1});
  for (int32_t i = 0; i < n; ++i) {
    x(i) = i * 0.5;
    y(i) = 100.0 + i;
  }
  for (int32_t i = 0; i < n; ++i)
    for (int32_t j = 0; j < n; ++j) z(i, j) = std::sin(x(i) * 0.2) * std::cos(y(j) * 0.1);
  ds.DataAsRectangularGridSet(x, n, y, n, z);
}

struct Scatter {
  DoubleArray x, y, z;
  int32_t n = 0;
};

Scatter MakeScatter(int32_t n) {
  // The fixed seed repeats the same points on each run, so timings can be compared. Each point
  // draws x before y from the one generator; another order would give other points.
  std::mt19937 generator(42);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::vector<double> x, y, z;
  for (int32_t i = 0; i < n; ++i) {
    x.push_back(100 * unit(generator));
    y.push_back(50 * unit(generator));
    z.push_back(std::sin(x.back() * 0.1) + y.back() * 0.02);
  }
  return {DoubleArray::FromVector(x), DoubleArray::FromVector(y), DoubleArray::FromVector(z), n};
}

// A user hull: a polygon of 32 points well inside the data.
void SetUserHull(bksurface::DataSet& ds, double cx, double cy, double rx, double ry) {
  DoubleArray hx({0, 31}), hy({0, 31});
  // Steps of 11.25 degrees: point 0 is (cx + rx, cy), point 8 is (cx, cy + ry), and point 31 stops
  // short of point 0 instead of repeating it.
  for (int32_t i = 0; i < 32; ++i) {
    hx(i) = cx + rx * std::cos(i * 2 * M_PI / 32);
    hy(i) = cy + ry * std::sin(i * 2 * M_PI / 32);
  }
  ds.UserHullSet(32, hx, hy);
}

void Refresh(bksurface::DataSet& ds) {
  ds.RefreshResampledData();
  ds.RefreshInternalData();
}

void BM_GridRefresh(benchmark::State& state) {
  bksurface::DataSets sets;
  bksurface::DataSet& ds = sets.Item(0);
  SetGrid(ds, 100);
  // The hull spans x 10 to 40 and y 120 to 180, within the grid. It is set before the loop, so
  // only the refreshes are timed, not the setter.
  if (state.range(0) != 0) SetUserHull(ds, 25, 150, 15, 30);
  for (auto _ : state) {
    Refresh(ds);
    benchmark::DoNotOptimize(ds.Triangles().Count);
  }
  state.counters["triangles"] = ds.Triangles().Count;
}
BENCHMARK(BM_GridRefresh)->ArgName("userHull")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ScatteredRefresh(benchmark::State& state) {
  const Scatter s = MakeScatter(10000);
  bksurface::DataSets sets;
  bksurface::DataSet& ds = sets.Item(0);
  ds.DataAsSparseGridSet(s.n, s.x, s.y, s.z);
  // Spans x 20 to 80 and y 10 to 40, within the scatter's 100 by 50.
  if (state.range(0) != 0) SetUserHull(ds, 50, 25, 30, 15);
  for (auto _ : state) {
    Refresh(ds);
    benchmark::DoNotOptimize(ds.Triangles().Count);
  }
  state.counters["triangles"] = ds.Triangles().Count;
}
BENCHMARK(BM_ScatteredRefresh)->ArgName("userHull")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ScatteredSetAndRefresh(benchmark::State& state) {
  const Scatter s = MakeScatter(10000);
  bksurface::DataSets sets;
  bksurface::DataSet& ds = sets.Item(0);
  for (auto _ : state) {
    // The setter is inside the loop here, so this time less that of BM_ScatteredRefresh without a
    // hull is roughly the cost of entering and triangulating the points.
    ds.DataAsSparseGridSet(s.n, s.x, s.y, s.z);
    Refresh(ds);
    benchmark::DoNotOptimize(ds.Triangles().Count);
  }
}
BENCHMARK(BM_ScatteredSetAndRefresh)->Unit(benchmark::kMillisecond);

}  // namespace
