// Ordinary kriging of scattered points onto a 200 x 200 grid, whole-data and block mode, on the
// calling thread: the whole run, the same run stage by stage (fill: distances and system;
// factorisation and solve; estimates over the grid), one dense LU solve of the same bordered system
// as the yardstick of the factorisation, and the cost of one estimate in its two forms.
// The linear algebra is whatever libblas.so.3 and liblapack.so.3 resolve to (README, "Linear
// algebra"); OPENBLAS_NUM_THREADS pins OpenBLAS's threads. Run with --benchmark_repetitions and
// read the medians: the machine may be shared.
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
    ->ArgsProduct({{100, 200, 201, 300, 600, 1000, 2000, 5000}, {0, 1}})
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

// One dense LU solve (DGESV, one right-hand side) of the bordered whole-data system.
void BM_DenseLuSolve(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const Scatter s = MakeScatter(n);
  kriging::KrigingEngine engine;
  engine.SetModel(kModel);
  engine.SetRange(kRange);
  const int m = n + 1;
  const auto mm = static_cast<std::size_t>(m);
  std::vector<double> system(mm * mm, 0.0);
  for (std::size_t j = 0; j < static_cast<std::size_t>(n); ++j) {
    for (std::size_t i = 0; i < static_cast<std::size_t>(n); ++i) {
      system[i + j * mm] = engine.Variogram(std::hypot(s.x[i] - s.x[j], s.y[i] - s.y[j]));
    }
    system[j + static_cast<std::size_t>(n) * mm] = 1.0;
    system[static_cast<std::size_t>(n) + j * mm] = 1.0;
  }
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
