// Speed of the sorted-table search on a 100-point table, in both the array and the raw-pointer form.
#include <benchmark/benchmark.h>

#include <vector>

#include "utilities/CMathUtils.h"

namespace {

// Times three searches with the same pattern: a table is built once outside the timed loop, then
// each pass looks up one value and hands both the result and the found index to DoNotOptimize, so
// that the search cannot be dropped as unused. The rising table here runs from 0 to 4999.5, its
// gaps widening from 1.5 to 99.5, and Probes spreads its values over that span.
platform::DoubleArray RisingTable() {
  std::vector<double> v(100);
  for (int i = 0; i < 100; ++i) v[i] = 0.5 * i * i + i;  // uneven spacing
  return platform::DoubleArray::FromVector(std::move(v), 0);
}

/// Probe values spread over the table, stepped through so the branch pattern is not trivial.
std::vector<double> Probes(const platform::DoubleArray& t) {
  std::vector<double> p(257);
  const double span = t(99) - t(0);
  // 97 and 257 share no factor, so the remainders visit 0 to 256 once each in scattered order;
  // divided by 256 they reach both ends of the table.
  for (size_t i = 0; i < p.size(); ++i) p[i] = t(0) + span * static_cast<double>((i * 97) % p.size()) / 256.0;
  return p;
}

void BM_ArrayLocate100(benchmark::State& state) {
  const bku::CMathUtils math;
  const platform::DoubleArray table = RisingTable();
  const std::vector<double> probes = Probes(table);
  size_t n = 0;
  int32_t index = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(math.ArrayLocate(table, probes[n], index));
    benchmark::DoNotOptimize(index);
    if (++n == probes.size()) n = 0;
  }
}
BENCHMARK(BM_ArrayLocate100);

void BM_ArrayLocate100Raw(benchmark::State& state) {
  const bku::CMathUtils math;
  const platform::DoubleArray table = RisingTable();
  const std::vector<double> probes = Probes(table);
  size_t n = 0;
  int32_t index = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(math.ArrayLocate(table.data(), 0, 100, probes[n], index));
    benchmark::DoNotOptimize(index);
    if (++n == probes.size()) n = 0;
  }
}
BENCHMARK(BM_ArrayLocate100Raw);

void BM_ArrayLocate100Falling(benchmark::State& state) {
  const bku::CMathUtils math;
  std::vector<double> v(100);
  for (int i = 0; i < 100; ++i) v[i] = 1000.0 - 3.0 * i;
  const platform::DoubleArray table = platform::DoubleArray::FromVector(std::move(v), 1);
  size_t n = 0;
  int32_t index = 0;
  for (auto _ : state) {
    // The remainder runs from 0 to 296, so x stays between 1000 and 704, inside a table that falls
    // from 1000 to 703.
    const double x = 1000.0 - static_cast<double>((n * 37) % 297);
    benchmark::DoNotOptimize(math.ArrayLocate(table, x, index));
    benchmark::DoNotOptimize(index);
    ++n;
  }
}
BENCHMARK(BM_ArrayLocate100Falling);

}  // namespace
