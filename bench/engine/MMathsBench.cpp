// Speed of the MMaths table routines in the solver's inner loops: a 20 x 20 ordinate-table lookup,
// a lookup across the pages of a 20 x 20 x 8 table, a back-interpolation on a 20 x 20 table and a prepared
// row lookup walked as a root search walks.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "foundation/MMaths.h"

namespace {

constexpr int32_t kSize = 20;
constexpr int32_t kPages = 8;

/// A torque-map-like table: rows are speeds 1000..20000, columns throttles 0.05..1, values rising with both.
double MapValue(int32_t i, int32_t j, int32_t page) { return (100.0 + 10.0 * i) * j * (1.0 + 0.1 * page); }

platform::DoubleArray Table2D() {
  platform::DoubleArray t(platform::Bounds{0, kSize}, platform::Bounds{0, kSize});
  for (int32_t i = 1; i <= kSize; ++i) t(i, 0) = 1000.0 * i;
  for (int32_t j = 1; j <= kSize; ++j) t(0, j) = 0.05 * j;
  for (int32_t i = 1; i <= kSize; ++i) {
    for (int32_t j = 1; j <= kSize; ++j) t(i, j) = MapValue(i, j, 0);
  }
  return t;
}

platform::DoubleArray Table3D() {
  platform::DoubleArray t(platform::Bounds{0, kSize}, platform::Bounds{0, kSize}, platform::Bounds{0, kPages});
  for (int32_t k = 1; k <= kPages; ++k) {
    t(0, 0, k) = k;
    for (int32_t i = 1; i <= kSize; ++i) t(i, 0, k) = 1000.0 * i;
    for (int32_t j = 1; j <= kSize; ++j) t(0, j, k) = 0.05 * j;
    for (int32_t i = 1; i <= kSize; ++i) {
      for (int32_t j = 1; j <= kSize; ++j) t(i, j, k) = MapValue(i, j, k);
    }
  }
  return t;
}

/// Ordinates spread over the table, so the linear searches stop at different places.
constexpr double kRows[] = {1500, 7250, 12800, 19100};
constexpr double kCols[] = {0.12, 0.48, 0.73, 0.97};

void BM_InterpolateTableDbl(benchmark::State& state) {
  const platform::DoubleArray t = Table2D();
  int32_t status = 0;
  std::size_t n = 0;
  for (auto _ : state) {
    const double v = velmora::MMaths::InterpolateTableDbl(t, kRows[n & 3], kCols[(n >> 2) & 3], kSize, kSize, status);
    benchmark::DoNotOptimize(v);
    ++n;
  }
}
BENCHMARK(BM_InterpolateTableDbl);

void BM_Interpolate3dTableDbl(benchmark::State& state) {
  const platform::DoubleArray t = Table3D();
  constexpr double kPageOrdinates[] = {1.5, 3, 4.25, 7.75};
  int32_t status = 0;
  std::size_t n = 0;
  for (auto _ : state) {
    const double v = velmora::MMaths::Interpolate3dTableDbl(t, kRows[n & 3], kCols[(n >> 2) & 3],
                                                            kPageOrdinates[(n >> 1) & 3], kSize, kSize, kPages, status);
    benchmark::DoNotOptimize(v);
    ++n;
  }
}
BENCHMARK(BM_Interpolate3dTableDbl);

void BM_BackInterpolateTableDbl(benchmark::State& state) {
  const platform::DoubleArray t = Table2D();
  // Targets reached early, midway and late along the row, and one above every value (clipped).
  constexpr double kTargets[] = {150, 1500, 4200, 1e6};
  int32_t status = 0;
  std::size_t n = 0;
  for (auto _ : state) {
    const double v =
        velmora::MMaths::BackInterpolateTableDbl(t, kRows[n & 3], kTargets[(n >> 2) & 3], kSize, kSize, status);
    benchmark::DoNotOptimize(v);
    ++n;
  }
}
BENCHMARK(BM_BackInterpolateTableDbl);

// A prepared lookup at one column ordinate, walked as a root search walks: steps that stay in an interval,
// cross to the next one, jump across the table and come back.
void BM_RowLookupWalk(benchmark::State& state) {
  const platform::DoubleArray t = Table2D();
  const velmora::MMaths::RowLookup lookup(t, 0, 0.48, kSize, kSize);
  constexpr double kWalk[] = {7250, 7400, 7310, 7320, 8100, 7990, 12800, 7330};
  std::size_t n = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(lookup(kWalk[n & 7]));
    ++n;
  }
}
BENCHMARK(BM_RowLookupWalk);

}  // namespace
