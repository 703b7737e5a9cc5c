// Speed of reading the suspension's files: the suspension itself, a geometry of 21 x 9 tables, and
// bump rubbers and inventories of growing length, whose time must grow with the number of items,
// not with its square.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "TestEngine.h"
#include "suspension/SuspBumpRubber.h"
#include "suspension/SuspInventory.h"
#include "suspension/SuspVariable.h"
#include "suspension/Suspension.h"

namespace {

using platform::Bounds;
using platform::DoubleArray;

// Builds the input by filling a rubber through its setters and serialising it with State(), so the
// text follows whatever layout the class writes.
std::string RubberText(int32_t pairs) {
  velmora::SuspBumpRubber rubber;
  rubber.SetFreeHeight(30);
  DoubleArray t(Bounds{0, pairs}, Bounds{0, 1});
  // Rows count from 1 and row 0 is not filled here; both columns rise with i, from 10 and 0.5 to
  // 1000 and 50 at 100 pairs.
  for (int32_t i = 1; i <= pairs; ++i) {
    t(i, 0) = 10.0 * i;
    t(i, 1) = 0.5 * i;
  }
  rubber.SetForceDisplacementTable(t);
  return rubber.State();
}

std::string InventoryText(int32_t items) {
  velmora::InventoryItemArray springs(Bounds{0, items});
  for (int32_t i = 1; i <= items; ++i) {
    // Each slot needs its own item before the setters below dereference it; slot 0 gets none.
    springs(i) = std::make_shared<velmora::InventoryItem>();
    springs(i)->SetName("Spring " + std::to_string(i));
    springs(i)->SetValue(50 + i);
  }
  velmora::SuspInventory inventory;
  inventory.SetSpringInventoryItems(springs);
  return inventory.State();
}

std::string GeometryText() {
  DoubleArray t(Bounds{0, 21}, Bounds{0, 9}, Bounds{0, 12});
  for (int32_t k = 1; k <= 12; ++k) {
    // Column 0 and row 0 of each layer hold the axes, 170 to 250 and -40 to 40. They must be
    // filled first, because layer 1 is computed from column 0.
    for (int32_t i = 1; i <= 21; ++i) t(i, 0, k) = 170 + 4.0 * (i - 1);
    for (int32_t j = 1; j <= 9; ++j) t(0, j, k) = -40 + 10.0 * (j - 1);
    // Layer 1 falls from 80 at length 170 to 0 at 250; the other layers run from 1.011 to 1.219.
    for (int32_t i = 1; i <= 21; ++i)
      for (int32_t j = 1; j <= 9; ++j) t(i, j, k) = k == 1 ? 250.0 - t(i, 0, k) : 1.0 + 0.01 * i + 0.001 * j;
  }
  velmora::SuspVariable geometry;
  geometry.SetSuspensionDataTables(t);
  return geometry.State();
}

void BM_ReadSuspension(benchmark::State& state) {
  const std::string text = velmora::Suspension::CreateSampleSuspension()->State();
  velmora::Suspension s;
  // One object takes every read, so its construction is not timed and later passes replace state
  // already loaded.
  for (auto _ : state) s.SetState(text);
}
BENCHMARK(BM_ReadSuspension);

void BM_ReadGeometry(benchmark::State& state) {
  const std::string text = GeometryText();
  velmora::SuspVariable g;
  for (auto _ : state) g.SetState(text);
}
BENCHMARK(BM_ReadGeometry);

void BM_ReadBumpRubber(benchmark::State& state) {
  const std::string text = RubberText(static_cast<int32_t>(state.range(0)));
  velmora::SuspBumpRubber r;
  for (auto _ : state) r.SetState(text);
  // Gives the pair count as N for the fit that Complexity() requests.
  state.SetComplexityN(state.range(0));
}
// Steps of ten separate the growth laws: linear reading takes about 10 times longer per step,
// quadratic about 100.
BENCHMARK(BM_ReadBumpRubber)->Arg(100)->Arg(1000)->Arg(10000)->Complexity();

void BM_ReadInventory(benchmark::State& state) {
  const std::string text = InventoryText(static_cast<int32_t>(state.range(0)));
  velmora::SuspInventory i;
  for (auto _ : state) i.SetState(text);
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ReadInventory)->Arg(100)->Arg(1000)->Arg(10000)->Complexity();

}  // namespace
