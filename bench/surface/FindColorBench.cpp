// The fill colour of a Z value: one million lookups over 100 contour levels, as the fill of a
// large surface asks for them once per vertex; with and without blending, and the walk up the list
// that a list out of order falls back to, for comparison.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "format/Contouring.h"
#include "format/PropertyBag.h"

namespace {

constexpr int kLookups = 1000000;

struct Surface {
  bksurface::Contouring contouring;
  std::vector<double> z;
  Surface(bool interpolate, bool outOfOrder) {
    contouring.ApplyDefaults();
    contouring.SetAutoSetIntervalCount(99);  // 100 levels
    contouring.SetInterpolateColors(interpolate);
    contouring.AutoSetContours(-1.0, 1.0);
    if (outOfOrder) {
      // The same levels read back from a bag with the first two swapped: the list is walked.
      bksurface::PropertyBag bag;
      contouring.WriteProperties("", bag);
      bksurface::PropertyBag swapped;
      for (const auto& e : bag.Entries()) {
        std::string key = e.key;
        if (key == "Contour0Value") key = "Contour1Value";
        else if (key == "Contour1Value") key = "Contour0Value";
        swapped.Write(key, e.value);
      }
      contouring.ReadProperties("", swapped);
    }
    std::mt19937 random(3);
    std::uniform_real_distribution<double> height(-1.1, 1.1);
    z.resize(kLookups);
    for (double& v : z) v = height(random);
  }
};

void Lookups(benchmark::State& state, bool interpolate, bool outOfOrder) {
  const Surface s(interpolate, outOfOrder);
  for (auto _ : state) {
    int64_t sum = 0;
    for (double v : s.z) sum += s.contouring.FindColor(v, false);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kLookups);
}

void BM_FindColorMillion(benchmark::State& state) { Lookups(state, false, false); }
void BM_FindColorMillionBlended(benchmark::State& state) { Lookups(state, true, false); }
void BM_FindColorMillionWalked(benchmark::State& state) { Lookups(state, false, true); }

}  // namespace

BENCHMARK(BM_FindColorMillion)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindColorMillionBlended)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindColorMillionWalked)->Unit(benchmark::kMillisecond);
