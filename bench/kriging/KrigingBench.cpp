// Ordinary kriging of scattered points onto a 100 x 100 grid, whole-data and block mode, on the
// calling thread (with OpenBLAS installed, set OPENBLAS_NUM_THREADS=1 to keep it single-threaded),
// and the cost of one estimate in its two forms.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "kriging/KrigingGridEngine.h"

namespace {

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

void BM_KrigeGrid(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const bool blockMode = state.range(1) != 0;
  const Scatter s = MakeScatter(n);
  const std::vector<double> axis = GridAxis(100);
  for (auto _ : state) {
    kriging::KrigingGridEngine engine;
    engine.SetBlockMode(blockMode ? 1 : 0);
    if (blockMode) {
      engine.SetData(n, s.x.data(), s.y.data(), s.z.data());
    } else {
      engine.SetPoints(n, s.x.data(), s.y.data(), s.z.data());
    }
    engine.SetGridCoordinates(100, axis.data(), 100, axis.data());
    engine.SetRange(std::sqrt(2.0));
    benchmark::DoNotOptimize(engine.Run());
  }
}
BENCHMARK(BM_KrigeGrid)->ArgsProduct({{500, 2000}, {0, 1}})->ArgNames({"points", "block"})->Unit(benchmark::kMillisecond);

// One estimate from a prepared system of 500 points: the dot product with the folded data values
// against the full product with the stored inverse.
void BM_Estimate(benchmark::State& state) {
  const bool fullProduct = state.range(0) != 0;
  const Scatter s = MakeScatter(500);
  kriging::KrigingEngine engine;
  engine.SetPoints(500, s.x.data(), s.y.data(), s.z.data());
  engine.SetRange(std::sqrt(2.0));
  engine.ComputeDistances();
  engine.FillSystem();
  engine.InvertSystem();
  double x = 0.0;
  for (auto _ : state) {
    x = x > 1.0 ? 0.0 : x + 0.001;
    benchmark::DoNotOptimize(fullProduct ? engine.EstimateFromInverse(x, 0.5) : engine.Estimate(x, 0.5));
  }
}
BENCHMARK(BM_Estimate)->Arg(0)->Arg(1)->ArgName("fullProduct");

}  // namespace
