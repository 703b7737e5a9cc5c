// Thinning 5,000 contour labels across levels: 50 levels of 100 labels each, as a dense contour
// map places them over an 800 x 600 picture, some turned along their lines, at two depths; the
// labels are filed in a grid of window cells so that each one meets only its neighbours. Beside
// it, for comparison, the same thinning testing every pair, and the along-line pass.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>

#include "control/labels/CLabelsManager.h"

namespace {

using bksurface::CLabel;
using bksurface::CLabelsManager;
using bksurface::LabelGroup;
using bksurface::LabelGroupArray;

LabelGroupArray ContourLabels(int levels, int perLevel) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> x(0, 800), y(0, 600), depth(0.3, 0.7), angle(-90, 90);
  std::uniform_int_distribution<int> width(20, 45), turned(0, 1);
  LabelGroupArray all;
  for (int level = 0; level < levels; ++level) {
    auto group = std::make_shared<LabelGroup>();
    for (int k = 0; k < perLevel; ++k) {
      auto l = std::make_shared<CLabel>();
      l->ScreenX = x(rng), l->ScreenY = y(rng), l->ScreenZ = depth(rng);
      l->TextWidth = width(rng), l->TextHeight = 12, l->Margin = 2;
      l->Rotate = turned(rng) == 1;
      l->Angle = angle(rng);
      group->push_back(l);
    }
    all.push_back(group);
  }
  return all;
}

void ShowAll(const LabelGroupArray& labels) {
  for (const auto& g : labels)
    for (const auto& l : *g) l->Hide = false;
}

// Every pair, in the same visiting order.
void EveryPair(const LabelGroupArray& labels) {
  const std::size_t n = labels.size();
  for (std::size_t p = 0; p < 2; ++p)
    for (std::size_t i = p; i < n; i += 2) {
      const std::size_t m = labels[i]->size();
      for (std::size_t q = 0; q < 2; ++q)
        for (std::size_t k = q; k < m; k += 2) {
          const CLabel& l = *(*labels[i])[k];
          if (l.Hide) continue;
          const double w = l.TextWidth + 2 * l.Margin, h = l.TextHeight + 2 * l.Margin;
          for (const auto& g : labels)
            for (const auto& other : *g)
              if (other.get() != &l && !other->Hide && l.ScreenZ - other->ScreenZ <= 2.2204460492503102e-14 &&
                  CLabelsManager::IsNearLabel(w * w + h * h, l.ScreenX, l.ScreenY, *other) &&
                  CLabelsManager::LabelsOverlap(*other, l))
                other->Hide = true;
        }
    }
}

void BM_ThinAcrossLevels_Grid(benchmark::State& state) {
  const LabelGroupArray labels = ContourLabels(50, 100);
  for (auto _ : state) {
    state.PauseTiming();
    ShowAll(labels);
    state.ResumeTiming();
    CLabelsManager::LabelsFilter(labels);
  }
  state.SetItemsProcessed(state.iterations() * 5000);
}
BENCHMARK(BM_ThinAcrossLevels_Grid)->Unit(benchmark::kMillisecond);

void BM_ThinAcrossLevels_EveryPair(benchmark::State& state) {
  const LabelGroupArray labels = ContourLabels(50, 100);
  for (auto _ : state) {
    state.PauseTiming();
    ShowAll(labels);
    state.ResumeTiming();
    EveryPair(labels);
  }
  state.SetItemsProcessed(state.iterations() * 5000);
}
BENCHMARK(BM_ThinAcrossLevels_EveryPair)->Unit(benchmark::kMillisecond);

void BM_ThinAlongLines(benchmark::State& state) {
  const LabelGroupArray labels = ContourLabels(50, 100);
  for (auto _ : state) {
    state.PauseTiming();
    ShowAll(labels);
    state.ResumeTiming();
    CLabelsManager::LabelsFilterAlongLines(labels);
  }
  state.SetItemsProcessed(state.iterations() * 5000);
}
BENCHMARK(BM_ThinAlongLines)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
