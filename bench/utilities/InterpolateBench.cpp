// Cost of one linear table lookup in tables of 10, 100 and 1000 points, rising and falling, inside
// the table and beyond its ends: the vehicle models' inner loop.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "utilities/CInterpolate.h"

namespace {

struct Table {
  platform::DoubleArray x, y;
  std::vector<double> probes;  // look-up points spread over the table and a little beyond
  Table(int32_t n, bool falling, double overhang) : x(platform::Bounds{0, n - 1}), y(platform::Bounds{0, n - 1}) {
    for (int32_t i = 0; i < n; ++i) {
      const double xi = 0.1 * i + 0.001 * i * i;
      x(falling ? n - 1 - i : i) = xi;
      y(falling ? n - 1 - i : i) = std::sin(xi);
    }
    const double span = 0.1 * (n - 1) + 0.001 * (n - 1) * (n - 1);
    for (int k = 0; k < 1024; ++k) probes.push_back(-overhang * span + (1 + 2 * overhang) * span * ((k * 617) % 1024) / 1024.0);
  }
};

void Lookup(benchmark::State& state, bool falling, double overhang, bku::EOutOfBoundsBehaviour mode) {
  const Table t(static_cast<int32_t>(state.range(0)), falling, overhang);
  const bku::CInterpolate interp;
  std::size_t k = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(interp.OneDLinearInterpolate(mode, t.x, t.y, t.probes[k]));
    k = (k + 1) & 1023;
  }
}

void BM_LookupRising(benchmark::State& state) { Lookup(state, false, 0.0, bku::eInterpClip); }
void BM_LookupFalling(benchmark::State& state) { Lookup(state, true, 0.0, bku::eInterpClip); }
void BM_LookupExtrapolating(benchmark::State& state) { Lookup(state, false, 0.25, bku::eInterpExtrapolate); }

}  // namespace

BENCHMARK(BM_LookupRising)->Arg(10)->Arg(100)->Arg(1000);
BENCHMARK(BM_LookupFalling)->Arg(10)->Arg(100)->Arg(1000);
BENCHMARK(BM_LookupExtrapolating)->Arg(100);
