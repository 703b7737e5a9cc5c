// Delaunay triangulation of 1,000 to 1,000,000 uniform random points (with Qhull's and CGAL's
// Delaunay of the same points for comparison when they are installed), and height queries at random
// points of a triangulated surface.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <limits>
#include <random>
#include <vector>

#include "gridding/CTriangulate.h"
#include "platform/SafeArray.h"

#ifdef VELMORA_HAVE_CGAL
#include <CGAL/Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#endif

#ifdef VELMORA_HAVE_QHULL
extern "C" {
#include <libqhull_r/qhull_ra.h>
}
#endif

namespace {

// Times the surface's triangulator on random points of the unit square, and the height lookups on
// the finished mesh. All points come from one seeded generator, so a given count hands the same
// input to each triangulator compared. Input is built before the timed loop, which then holds only
// triangulating or querying. The triangle and timing counters are set after the loop, from values
// the rounds left behind.
struct Scatter {
  platform::DoubleArray x, y, z;
  int32_t n = 0;
};

// Each pass draws x, then y, from the same stream, so with an equal seed the first 1,000 points of
// a 10,000-point set are exactly the 1,000-point set. The height is x squared minus y: x = 0.5, y
// = 0.25 gives 0.
Scatter MakeScatter(int n, unsigned seed = 42) {
  std::mt19937 generator(seed);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::vector<double> x, y, z;
  for (int i = 0; i < n; ++i) {
    x.push_back(unit(generator));
    y.push_back(unit(generator));
    z.push_back(x.back() * x.back() - y.back());
  }
  // Aggregate initialisation: the order here must follow the members x, y, z, n of Scatter.
  return {platform::DoubleArray::FromVector(x), platform::DoubleArray::FromVector(y),
          platform::DoubleArray::FromVector(z), n};
}

void BM_Triangulate(benchmark::State& state) {
  const Scatter s = MakeScatter(static_cast<int>(state.range(0)));
  // One object serves all rounds, so its construction and destruction stay outside the timing, and
  // from the second round on it receives points while still holding the previous result.
  bksurface::CTriangulate t;
  for (auto _ : state) {
    t.SetInputData(s.n, s.x, s.y, s.z, 2.2250738585072e-308);
    benchmark::DoNotOptimize(t.TriangleCount());
  }
  state.counters["triangles"] = t.TriangleCount();
}
BENCHMARK(BM_Triangulate)->Arg(1000)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// GetZValue at 100,000 random points of the unit square over a surface of n points.
void BM_HeightQueries(benchmark::State& state) {
  const Scatter s = MakeScatter(static_cast<int>(state.range(0)));
  bksurface::CTriangulate t;
  // The mesh is built once before the loop, so only the queries are timed.
  t.SetInputData(s.n, s.x, s.y, s.z, 2.2250738585072e-308);
  // A seed other than the data's 42, so that the queries do not repeat the data points.
  std::mt19937 generator(7);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  // Query positions are stored beforehand: drawing random numbers inside the loop would be timed
  // too, and each round asks for the same heights.
  std::vector<double> qx(100000), qy(100000);
  for (std::size_t i = 0; i < qx.size(); ++i) {
    qx[i] = unit(generator);
    qy[i] = unit(generator);
  }
  for (auto _ : state) {
    double sum = 0.0;
    for (std::size_t i = 0; i < qx.size(); ++i) {
      double z = 0.0;
      // A query can lie in the unit square yet outside the hull of the data, so only heights
      // reported with true enter the sum. The sum gives the lookups a result the optimiser must
      // keep.
      if (t.GetZValue(qx[i], qy[i], z)) sum += z;
    }
    benchmark::DoNotOptimize(sum);
  }
  // Counts single queries, 100,000 a round, so the reported rate is heights per second.
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(qx.size()));
}
BENCHMARK(BM_HeightQueries)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

#ifdef VELMORA_HAVE_CGAL
using CgalKernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using CgalDelaunay = CGAL::Delaunay_triangulation_2<CgalKernel>;

std::vector<CgalKernel::Point_2> CgalPoints(const Scatter& s) {
  std::vector<CgalKernel::Point_2> points;
  points.reserve(static_cast<std::size_t>(s.n));
  for (int32_t i = 0; i < s.n; ++i) points.emplace_back(s.x(i), s.y(i));
  return points;
}

// CGAL's Delaunay triangulation of the same points, inserted as one range (spatially sorted).
void BM_CgalDelaunay(benchmark::State& state) {
  const std::vector<CgalKernel::Point_2> points = CgalPoints(MakeScatter(static_cast<int>(state.range(0))));
  std::size_t faces = 0;
  for (auto _ : state) {
    // A new triangulation each round, since inserting into a filled one would meet only
    // duplicates; its teardown is timed as well.
    CgalDelaunay dt;
    dt.insert(points.begin(), points.end());
    faces = dt.number_of_faces();
    benchmark::DoNotOptimize(faces);
  }
  state.counters["triangles"] = static_cast<double>(faces);
}
BENCHMARK(BM_CgalDelaunay)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The surface's triangulation and CGAL's, one after the other in every round so that both see the
// same load on the machine: the best round of each and their ratio (surface / CGAL).
void BM_TriangulateBesideCgal(benchmark::State& state) {
  const Scatter s = MakeScatter(static_cast<int>(state.range(0)));
  const std::vector<CgalKernel::Point_2> points = CgalPoints(s);
  bksurface::CTriangulate t;
  // Starting from infinity lets the first round replace both values without a special case.
  double ours = std::numeric_limits<double>::infinity(), theirs = ours;
  using Clock = std::chrono::steady_clock;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    t.SetInputData(s.n, s.x, s.y, s.z, 2.2250738585072e-308);
    benchmark::DoNotOptimize(t.TriangleCount());
    const Clock::time_point middle = Clock::now();
    {
      // The inner braces destroy dt before the end time is taken, so CGAL's teardown counts in its
      // share.
      CgalDelaunay dt;
      dt.insert(points.begin(), points.end());
      benchmark::DoNotOptimize(dt.number_of_faces());
    }
    const Clock::time_point end = Clock::now();
    // Each side keeps its own best round, so the two may come from different rounds: 90 and 120
    // ms, then 100 and 110 ms, leave 90 and 110, a ratio of about 0.82. Below 1 the surface is
    // faster.
    ours = std::min(ours, std::chrono::duration<double, std::milli>(middle - start).count());
    theirs = std::min(theirs, std::chrono::duration<double, std::milli>(end - middle).count());
  }
  state.counters["surface_ms"] = ours;
  state.counters["cgal_ms"] = theirs;
  state.counters["ratio"] = ours / theirs;
}
// The round count is fixed, so both minima are taken over seven rounds. The benchmark's own time
// covers the two triangulations together.
BENCHMARK(BM_TriangulateBesideCgal)->Arg(100000)->Arg(1000000)->Iterations(7)->Unit(benchmark::kMillisecond);
#endif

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
    // The False argument leaves the coordinates owned by the vector, so Qhull does not free them
    // and the next round can use them again.
    const int exitCode = qh_new_qhull(qh, 2, s.n, points.data(), False, options, nullptr, stderr);
    triangles = 0;
    if (exitCode == 0) {
      facetT* facet = nullptr;
      // The macro walks the list through the local names qh and facet, so neither can be renamed.
      // Upper Delaunay facets belong to the far side of the lifted hull and are not triangles of
      // the mesh.
      FORALLfacets {
        if (!facet->upperdelaunay) ++triangles;
      }
    }
    // Runs after a failed build as well. The first call releases the long memory blocks and the
    // second the short ones, in that order, so rounds do not pile up memory.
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
