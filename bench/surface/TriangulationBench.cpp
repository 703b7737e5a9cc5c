// Delaunay triangulation of 1,000 to 100,000 uniform random points (with Qhull's Delaunay of the
// same points for comparison), and height queries at random points of a triangulated surface.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "gridding/CTriangulate.h"
#include "platform/SafeArray.h"

#ifdef VELMORA_HAVE_QHULL
extern "C" {
#include <libqhull_r/qhull_ra.h>
}
#endif

namespace {

struct Scatter {
  platform::DoubleArray x, y, z;
  int32_t n = 0;
};

Scatter MakeScatter(int n, unsigned seed = 42) {
  std::mt19937 generator(seed);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::vector<double> x, y, z;
  for (int i = 0; i < n; ++i) {
    x.push_back(unit(generator));
    y.push_back(unit(generator));
    z.push_back(x.back() * x.back() - y.back());
  }
  return {platform::DoubleArray::FromVector(x), platform::DoubleArray::FromVector(y),
          platform::DoubleArray::FromVector(z), n};
}

void BM_Triangulate(benchmark::State& state) {
  const Scatter s = MakeScatter(static_cast<int>(state.range(0)));
  bksurface::CTriangulate t;
  for (auto _ : state) {
    t.SetInputData(s.n, s.x, s.y, s.z, 2.2250738585072e-308);
    benchmark::DoNotOptimize(t.TriangleCount());
  }
  state.counters["triangles"] = t.TriangleCount();
}
BENCHMARK(BM_Triangulate)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// GetZValue at 100,000 random points of the unit square over a surface of n points.
void BM_HeightQueries(benchmark::State& state) {
  const Scatter s = MakeScatter(static_cast<int>(state.range(0)));
  bksurface::CTriangulate t;
  t.SetInputData(s.n, s.x, s.y, s.z, 2.2250738585072e-308);
  std::mt19937 generator(7);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::vector<double> qx(100000), qy(100000);
  for (std::size_t i = 0; i < qx.size(); ++i) {
    qx[i] = unit(generator);
    qy[i] = unit(generator);
  }
  for (auto _ : state) {
    double sum = 0.0;
    for (std::size_t i = 0; i < qx.size(); ++i) {
      double z = 0.0;
      if (t.GetZValue(qx[i], qy[i], z)) sum += z;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(qx.size()));
}
BENCHMARK(BM_HeightQueries)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

#ifdef VELMORA_HAVE_QHULL
void BM_QhullDelaunay(benchmark::State& state) {
  const Scatter s = MakeScatter(static_cast<int>(state.range(0)));
  std::vector<coordT> points;
  for (int32_t i = 0; i < s.n; ++i) {
    points.push_back(s.x(i));
    points.push_back(s.y(i));
  }
  int64_t triangles = 0;
  for (auto _ : state) {
    qhT context;
    qhT* qh = &context;
    qh_zero(qh, stderr);
    char options[] = "qhull d Qt Qbb Qz";
    const int exitCode = qh_new_qhull(qh, 2, s.n, points.data(), False, options, nullptr, stderr);
    triangles = 0;
    if (exitCode == 0) {
      facetT* facet = nullptr;
      FORALLfacets {
        if (!facet->upperdelaunay) ++triangles;
      }
    }
    qh_freeqhull(qh, !qh_ALL);
    int curlong = 0, totlong = 0;
    qh_memfreeshort(qh, &curlong, &totlong);
    benchmark::DoNotOptimize(triangles);
  }
  state.counters["triangles"] = static_cast<double>(triangles);
}
BENCHMARK(BM_QhullDelaunay)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
#endif

}  // namespace
