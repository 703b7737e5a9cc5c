// Contouring a 200 x 200 grid with 20 levels: the contour lines (tracing and joining) and the fill
// bands (cutting, fanning, hull flags, normals, hull outlines), without and with a user hull of 32
// points; the lit fill's vertex numbering and normals on one thread and on as many as serve.
#include <benchmark/benchmark.h>

#include <cmath>

#include "control/plot/Plot.h"
#include "format/Contours.h"
#include "gridding/DataSet.h"
#include "gridding/DataSets.h"
#include "platform/SafeArray.h"

namespace {

using platform::DoubleArray;

constexpr int32_t kNodes = 200;
constexpr int32_t kLevels = 20;

// A data set made ready for contouring, with its levels. The benchmarks build it before their
// timed loop, so this preparation is not measured. The order counts: the input and the hull go in
// first, then the two refreshes run, and only then are ZMin and ZMax read for the levels.
struct Fixture {
  bksurface::DataSets sets;
  bksurface::Contours levels;
  explicit Fixture(bool userHull) {
    bksurface::DataSet& ds = sets.Item(0);
    DoubleArray x({0, kNodes - 1}), y({0, kNodes - 1}), z({0, kNodes - 1}, {0, kNodes - 1});
    for (int32_t i = 0; i < kNodes; ++i) {
      x(i) = i * 0.05;
      y(i) = i * 0.05;
    }
    for (int32_t i = 0; i < kNodes; ++i)
      for (int32_t j = 0; j < kNodes; ++j) z(i, j) = std::sin(x(i) * 0.9) * std::cos(y(j) * 0.7) + 0.05 * x(i);
    ds.DataAsRectangularGridSet(x, kNodes, y, kNodes, z);
    if (userHull) {
      // An ellipse round (5, 5): x from 1.5 to 8.5 and y from 2 to 8, inside the grid's 0 to 9.95.
      // Point 31 stops one step short of point 0, so the first point is not repeated.
      DoubleArray hx({0, 31}), hy({0, 31});
      for (int32_t i = 0; i < 32; ++i) {
        hx(i) = 5.0 + 3.5 * std::cos(i * 2 * M_PI / 32);
        hy(i) = 5.0 + 3.0 * std::sin(i * 2 * M_PI / 32);
      }
      ds.UserHullSet(32, hx, hy);
    }
    ds.RefreshResampledData();
    ds.RefreshInternalData();
    // Half steps keep the levels off the extremes: the first lies 2.5 % of the range above ZMin,
    // the last 2.5 % below ZMax.
    for (int32_t k = 0; k < kLevels; ++k)
      levels.Add(ds.ZMin() + (ds.ZMax() - ds.ZMin()) * (k + 0.5) / kLevels, 0, 0);
  }
  bksurface::DataSet& Data() { return sets.Item(0); }
};

void BM_ContourLines(benchmark::State& state) {
  Fixture f(state.range(0) != 0);
  for (auto _ : state) {
    f.Data().RefreshContourLines(f.levels);
    benchmark::DoNotOptimize(f.Data().ContourLines().data());
  }
  state.counters["triangles"] = f.Data().Triangles().Count;
}
BENCHMARK(BM_ContourLines)->Arg(0)->Arg(1)->ArgName("userHull")->Unit(benchmark::kMillisecond);

void BM_ContourFill(benchmark::State& state) {
  Fixture f(state.range(0) != 0);
  int64_t pieces = 0;
  for (auto _ : state) {
    f.Data().RefreshContourFill(f.levels);
    // Started again in each pass, so that the counter gives the triangles of one fill, not a sum
    // over the passes.
    pieces = 0;
    for (const bksurface::TriangleList& band : f.Data().ContourFill()) pieces += band.Count;
    benchmark::DoNotOptimize(pieces);
  }
  state.counters["fillTriangles"] = static_cast<double>(pieces);
}
BENCHMARK(BM_ContourFill)->Arg(0)->Arg(1)->ArgName("userHull")->Unit(benchmark::kMillisecond);

void BM_FillVertexNormals(benchmark::State& state) {
  Fixture f(false);
  // The bands are cut once, outside the timing; the loop measures the numbering and normals alone.
  f.Data().RefreshContourFill(f.levels);
  std::vector<int32_t> corners;
  std::vector<double> nx, ny, nz;
  int32_t vertices = 0;
  for (auto _ : state) {
    vertices = bksurface::Plot::FillVertexNormals(f.Data().ContourFill(), corners, nx, ny, nz,
                                                  static_cast<int32_t>(state.range(0)));
    benchmark::DoNotOptimize(corners.data());
  }
  state.counters["vertices"] = vertices;
  state.counters["corners"] = static_cast<double>(corners.size());
}
// 1 is the single-thread run; 0 leaves the number of threads to FillVertexNormals.
BENCHMARK(BM_FillVertexNormals)->Arg(1)->Arg(0)->ArgName("threads")->Unit(benchmark::kMillisecond);

}  // namespace
