// Ordinary kriging of scattered points onto a 200 x 200 grid, whole-data and block mode: the whole
// run as the worker does it (the engine shares its work out to threads and keeps LAPACK on one),
// the same run stage by stage (fill: distances and system; factorisation and solve; estimates over
// the grid, the whole-data ones in a loop of the benchmark's own on one thread), one dense LU solve
// of the same bordered system, the cost of one estimate in its two forms, and two ratios timed side
// by side in one run, so that both sides see the same machine: whole-data kriging over one dense
// LU solve (DGESV) of its own system, and block mode over whole data.
// The linear algebra is whatever libblas.so.3 and liblapack.so.3 resolve to (README, "Linear
// algebra"); OPENBLAS_NUM_THREADS pins OpenBLAS's threads, which the dense LU solve uses (the
// kriging engine keeps OpenBLAS on its calling thread whatever the count). Run with
// --benchmark_repetitions and read the medians: the machine may be shared.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstddef>
#include <random>
#include <vector>

#include "kriging/KrigingGridEngine.h"

extern "C" void dgesv_(const int* n, const int* nrhs, double* a, const int* lda, int* ipiv, double* b, const int* ldb,
                       int* info);

namespace {

constexpr int kGridSize = 200;
// The exponential model: every variogram value costs an exponential.
constexpr int kModel = 2;
constexpr double kRange = 0.5;

struct Scatter {
  std::vector<double> x;
  std::vector<double> y;
  std::vector<double> z;
};

// n points uniform in the unit square with a smooth surface plus noise, from a fixed seed.
Scatter MakeScatter(int n) {
  std::mt19937 generator(17);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  Scatter s;
  for (int i = 0; i < n; ++i) {
    const double x = unit(generator);
    const double y = unit(generator);
    s.x.push_back(x);
    s.y.push_back(y);
    s.z.push_back(std::sin(3.0 * x) * std::cos(2.0 * y) + 0.05 * unit(generator));
  }
  return s;
}

std::vector<double> GridAxis(int count) {
  std::vector<double> axis(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) axis[static_cast<std::size_t>(i)] = static_cast<double>(i) / (count - 1);
  return axis;
}

// Enters the points (partitioned in block mode) and the grid, with the benchmark's model.
void Load(kriging::KrigingGridEngine& engine, const Scatter& s, bool blockMode, const std::vector<double>& axis) {
  const int n = static_cast<int>(s.x.size());
  engine.SetBlockMode(blockMode ? 1 : 0);
  if (blockMode) {
    engine.SetData(n, s.x.data(), s.y.data(), s.z.data());
  } else {
    engine.SetPoints(n, s.x.data(), s.y.data(), s.z.data());
  }
  engine.SetGridCoordinates(kGridSize, axis.data(), kGridSize, axis.data());
  engine.SetModel(kModel);
  engine.SetRange(kRange);
}

// The whole run as the worker does it.
void BM_KrigeGrid(benchmark::State& state) {
  const bool blockMode = state.range(1) != 0;
  const Scatter s = MakeScatter(static_cast<int>(state.range(0)));
  const std::vector<double> axis = GridAxis(kGridSize);
  for (auto _ : state) {
    kriging::KrigingGridEngine engine;
    Load(engine, s, blockMode, axis);
    benchmark::DoNotOptimize(engine.Run());
  }
}
BENCHMARK(BM_KrigeGrid)
    ->ArgsProduct({{50, 100, 200, 201, 300, 600, 1000, 2000, 5000}, {0, 1}})
    ->ArgNames({"points", "block"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

// The run stage by stage, each summed over the systems (one, or one per block): fill_ms for the
// distances and the system, solve_ms for the factorisation and the solve, estimate_ms for the pass
// over the grid nodes. The engine is loaded once, so that the whole-data stages reuse their arrays
// and show the arithmetic rather than the first touch of fresh memory (BM_KrigeGrid has that). In
// block mode the estimates are the block pass itself less its fill and solve stages, timed apart.
void BM_Stages(benchmark::State& state) {
  const bool blockMode = state.range(1) != 0;
  const Scatter s = MakeScatter(static_cast<int>(state.range(0)));
  const std::vector<double> axis = GridAxis(kGridSize);
  double fill = 0.0;
  double solve = 0.0;
  double estimate = 0.0;
  kriging::KrigingGridEngine engine;
  Load(engine, s, blockMode, axis);
  engine.AllocateGrid();
  std::vector<double> values(static_cast<std::size_t>(kGridSize) * kGridSize);
  const int systems = blockMode ? engine.GetBlockCount() : 1;
  for (auto _ : state) {
    double passFill = 0.0;
    double passSolve = 0.0;
    for (int b = 0; b < systems; ++b) {
      const Clock::time_point t0 = Clock::now();
      if (blockMode) engine.SelectBlock(b);
      engine.ComputeDistances();
      engine.FillSystem();
      const Clock::time_point t1 = Clock::now();
      benchmark::DoNotOptimize(engine.InvertSystem());
      const Clock::time_point t2 = Clock::now();
      passFill += Milliseconds(t0, t1);
      passSolve += Milliseconds(t1, t2);
    }
    const Clock::time_point t3 = Clock::now();
    if (blockMode) {
      benchmark::DoNotOptimize(engine.CalculateBlocks());
    } else {
      for (int iy = 0; iy < kGridSize; ++iy) {
        for (int ix = 0; ix < kGridSize; ++ix) {
          values[static_cast<std::size_t>(iy) * kGridSize + ix] =
              engine.Estimate(axis[static_cast<std::size_t>(ix)], axis[static_cast<std::size_t>(iy)]);
        }
      }
      benchmark::DoNotOptimize(values.data());
    }
    const double pass = Milliseconds(t3, Clock::now());
    fill += passFill;
    solve += passSolve;
    estimate += blockMode ? pass - passFill - passSolve : pass;
  }
  state.counters["fill_ms"] = benchmark::Counter(fill, benchmark::Counter::kAvgIterations);
  state.counters["solve_ms"] = benchmark::Counter(solve, benchmark::Counter::kAvgIterations);
  state.counters["estimate_ms"] = benchmark::Counter(estimate, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_Stages)
    ->ArgsProduct({{300, 500, 2000}, {0, 1}})
    ->ArgNames({"points", "block"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The bordered whole-data system of the points, column-major, as the engine fills it.
std::vector<double> BorderedSystem(const Scatter& s) {
  const int n = static_cast<int>(s.x.size());
  kriging::KrigingEngine engine;
  engine.SetModel(kModel);
  engine.SetRange(kRange);
  const auto mm = static_cast<std::size_t>(n) + 1;
  std::vector<double> system(mm * mm, 0.0);
  for (std::size_t j = 0; j < static_cast<std::size_t>(n); ++j) {
    for (std::size_t i = 0; i < static_cast<std::size_t>(n); ++i) {
      system[i + j * mm] = engine.Variogram(std::hypot(s.x[i] - s.x[j], s.y[i] - s.y[j]));
    }
    system[j + static_cast<std::size_t>(n) * mm] = 1.0;
    system[static_cast<std::size_t>(n) + j * mm] = 1.0;
  }
  return system;
}

// One dense LU solve (DGESV, one right-hand side) of the bordered whole-data system.
void BM_DenseLuSolve(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const Scatter s = MakeScatter(n);
  const std::vector<double> system = BorderedSystem(s);
  const int m = n + 1;
  const auto mm = static_cast<std::size_t>(m);
  std::vector<double> a(system.size());
  std::vector<double> b(mm);
  std::vector<int> pivots(mm);
  for (auto _ : state) {
    state.PauseTiming();
    a = system;
    for (std::size_t i = 0; i < static_cast<std::size_t>(n); ++i) b[i] = s.z[i];
    b[mm - 1] = 0.0;
    state.ResumeTiming();
    const int one = 1;
    int info = 0;
    dgesv_(&m, &one, a.data(), &m, pivots.data(), b.data(), &m, &info);
    benchmark::DoNotOptimize(b.data());
  }
}
BENCHMARK(BM_DenseLuSolve)->Arg(500)->Arg(2000)->ArgName("points")->Unit(benchmark::kMillisecond)->UseRealTime();

// Each iteration runs whole-data kriging (data entered, then the worker's run) and then one DGESV
// of its system; krige_ms and lu_ms are their times, ratio their quotient over all iterations.
void BM_WholeDataOverDenseLu(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const Scatter s = MakeScatter(n);
  const std::vector<double> axis = GridAxis(kGridSize);
  const std::vector<double> system = BorderedSystem(s);
  const int m = n + 1;
  std::vector<double> a(system.size());
  std::vector<double> b(static_cast<std::size_t>(m));
  std::vector<int> pivots(static_cast<std::size_t>(m));
  double krige = 0.0;
  double lu = 0.0;
  for (auto _ : state) {
    const Clock::time_point t0 = Clock::now();
    {
      kriging::KrigingGridEngine engine;
      Load(engine, s, false, axis);
      benchmark::DoNotOptimize(engine.Run());
    }
    const Clock::time_point t1 = Clock::now();
    a = system;
    for (int i = 0; i < n; ++i) b[static_cast<std::size_t>(i)] = s.z[static_cast<std::size_t>(i)];
    b[static_cast<std::size_t>(n)] = 0.0;
    const Clock::time_point t2 = Clock::now();
    const int one = 1;
    int info = 0;
    dgesv_(&m, &one, a.data(), &m, pivots.data(), b.data(), &m, &info);
    benchmark::DoNotOptimize(b.data());
    const Clock::time_point t3 = Clock::now();
    krige += Milliseconds(t0, t1);
    lu += Milliseconds(t2, t3);
    state.SetIterationTime((Milliseconds(t0, t1) + Milliseconds(t2, t3)) / 1000.0);
  }
  state.counters["krige_ms"] = benchmark::Counter(krige, benchmark::Counter::kAvgIterations);
  state.counters["lu_ms"] = benchmark::Counter(lu, benchmark::Counter::kAvgIterations);
  state.counters["ratio"] = lu > 0.0 ? krige / lu : 0.0;
}
BENCHMARK(BM_WholeDataOverDenseLu)->Arg(500)->Arg(2000)->ArgName("points")->Unit(benchmark::kMillisecond)->UseManualTime();

// Each iteration runs the same points whole-data and in block mode (which goes first alternates),
// each as the worker does it; whole_ms and block_ms are their times, ratio block over whole. Up to
// 200 points both modes run the same whole-data system, so there the ratio shows the noise.
void BM_BlockOverWholeData(benchmark::State& state) {
  const Scatter s = MakeScatter(static_cast<int>(state.range(0)));
  const std::vector<double> axis = GridAxis(kGridSize);
  double whole = 0.0;
  double block = 0.0;
  int first = 0;
  for (auto _ : state) {
    double times[2] = {0.0, 0.0};
    first = 1 - first;
    for (int blockMode : {first, 1 - first}) {
      const Clock::time_point t0 = Clock::now();
      kriging::KrigingGridEngine engine;
      Load(engine, s, blockMode != 0, axis);
      benchmark::DoNotOptimize(engine.Run());
      times[blockMode] = Milliseconds(t0, Clock::now());
    }
    whole += times[0];
    block += times[1];
    state.SetIterationTime((times[0] + times[1]) / 1000.0);
  }
  state.counters["whole_ms"] = benchmark::Counter(whole, benchmark::Counter::kAvgIterations);
  state.counters["block_ms"] = benchmark::Counter(block, benchmark::Counter::kAvgIterations);
  state.counters["ratio"] = whole > 0.0 ? block / whole : 0.0;
}
BENCHMARK(BM_BlockOverWholeData)
    ->Arg(50)->Arg(200)->Arg(201)->Arg(240)->Arg(300)->Arg(450)->Arg(600)->Arg(1000)->Arg(2000)->Arg(5000)
    ->ArgName("points")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

// One estimate from a prepared whole-data system: the dot product with the data values' solution,
// under each model, at 500 and 2,000 points.
void BM_Estimate(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const Scatter s = MakeScatter(n);
  kriging::KrigingEngine engine;
  engine.SetPoints(n, s.x.data(), s.y.data(), s.z.data());
  engine.SetModel(static_cast<int>(state.range(1)));
  engine.SetRange(kRange);
  engine.ComputeDistances();
  engine.FillSystem();
  engine.InvertSystem();
  double x = 0.0;
  for (auto _ : state) {
    x = x > 1.0 ? 0.0 : x + 0.001;
    benchmark::DoNotOptimize(engine.Estimate(x, 0.5));
  }
}
BENCHMARK(BM_Estimate)->ArgsProduct({{500, 2000}, {0, 1, 2, 3}})->ArgNames({"points", "model"});

// One estimate the long way: a solve with the factors for the kriging weights.
void BM_EstimateFromWeights(benchmark::State& state) {
  const Scatter s = MakeScatter(500);
  kriging::KrigingEngine engine;
  engine.SetPoints(500, s.x.data(), s.y.data(), s.z.data());
  engine.SetModel(kModel);
  engine.SetRange(kRange);
  engine.ComputeDistances();
  engine.FillSystem();
  engine.InvertSystem();
  double x = 0.0;
  for (auto _ : state) {
    x = x > 1.0 ? 0.0 : x + 0.001;
    benchmark::DoNotOptimize(engine.EstimateFromWeights(x, 0.5));
  }
}
BENCHMARK(BM_EstimateFromWeights);

}  // namespace
