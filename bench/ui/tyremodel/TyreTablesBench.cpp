// The tyre-model import: building the lateral force, shape factor and aligning torque tables over 201
// slip angles x 25 normal loads x 21 camber angles in each model version, and one evaluation of each
// equation (which allocates nothing: the counter "allocations" stays 0).
#include <benchmark/benchmark.h>

#include <map>
#include <string>

#include "AllocationCounter.h"
#include "editors/tyremodel/TyreModelImport.h"
#include "foundation/UnitsConverter.h"

namespace {

using namespace velmoraui::tyremodel;

/// A full coefficient set of plausible values, read through the check like the dialog's cells.
TyreModelImport Checked(int32_t version) {
  std::map<std::string, std::string> v = {
      {"R0", "0.3135"}, {"Fz0", "4000"}, {"Pi0", "220000"}, {"Pi", "240000"}, {"pCy1", "1.35"}, {"pDy1", "1.05"},
      {"pDy2", "-0.18"}, {"pDy3", "-2.9"}, {"pEy1", "-0.0075"}, {"pEy2", "-0.0063"}, {"pEy3", "-9.99"},
      {"pEy4", "-760"}, {"pKy1", "-21.9"}, {"pKy2", "2.0"}, {"pKy3", "-0.025"}, {"pKy4", "2"}, {"pKy6", "-0.9"},
      {"pKy7", "-0.2"}, {"pHy1", "0.0027"}, {"pHy2", "8.9e-5"}, {"pHy3", "0.031"}, {"pVy1", "0.037"},
      {"pVy2", "-0.01"}, {"pVy3", "-0.33"}, {"pVy4", "-0.7"}, {"ppy1", "-0.6"}, {"ppy3", "-0.17"}, {"pDx1", "1.04"},
      {"pDx2", "-0.083"}, {"pDx3", "0.1"}, {"ppx3", "-0.096"}, {"qBz1", "10.9"}, {"qBz2", "-1.84"},
      {"qBz3", "-0.52"}, {"qBz4", "0.039"}, {"qBz5", "0.415"}, {"qBz9", "8.98"}, {"qCz1", "1.21"},
      {"qDz1", "0.0935"}, {"qDz2", "-0.0092"}, {"qDz3", "-0.057"}, {"qDz4", "0.74"}, {"qDz6", "-0.0068"},
      {"qDz7", "0.0052"}, {"qDz8", "-0.18"}, {"qDz9", "0.03"}, {"qEz1", "-1.57"}, {"qEz2", "0.334"},
      {"qEz4", "0.267"}, {"qEz5", "-3.59"}, {"qHz1", "0.0047"}, {"qHz2", "0.0027"}, {"qHz3", "0.12"},
      {"qHz4", "0.059"}, {"ppz1", "-0.44"}};
  TyreModelImport::TableTexts tables;
  // The texts are pushed in the order TableRows gives for this version, which ties each one to its
  // row. An entry of the map whose name has no row in this version is never looked up.
  for (int32_t t = 0; t < kCoefTableCount; ++t)
    for (Coef c : TableRows(version, t)) {
      const std::string name(CoefName(c));
      const auto it = v.find(name);
      // A coefficient missing from the map gets "1" if it stands in the basics table under a
      // longer name starting with L, and an empty text otherwise.
      const bool scaling = t == eTableBasics && name.size() > 1 && name[0] == 'L';
      tables[static_cast<std::size_t>(t)].push_back(it != v.end() ? it->second : (scaling ? "1" : ""));
    }
  TyreModelImport import;
  // The ranges are checked first, and a failure there skips the coefficient check, so the
  // exception carries the text of the first check that failed. Each count includes both ends: 40 /
  // 0.2 + 1 = 201, 12000 / 500 + 1 = 25 and 10 / 0.5 + 1 = 21.
  CheckMessage message;
  // 201 slip angles, 25 loads, 21 cambers.
  if (!import.CheckValueRanges({RangeTexts{"-20", "20", "0.2"}, RangeTexts{"500", "12500", "500"},
                                RangeTexts{"-5", "5", "0.5"}},
                               message) ||
      !import.CheckModelValues(true, version, tables, message))
    throw std::runtime_error(message.Text());
  return import;
}

void BM_TyreTables(benchmark::State& state) {
  const auto version = static_cast<int32_t>(state.range(0));
  // Checked once, outside the timed loop; each pass builds the tables again in the same object.
  TyreModelImport import = Checked(version);
  const velmora::UnitsConverter units;
  for (auto _ : state) {
    import.BuildTables(eSignISO, units);
    benchmark::DoNotOptimize(import.LateralForceTable().data());
  }
  // Each dimension is one longer than its count of values, 202 x 26 x 22 = 115,544 elements. A
  // change to the ranges in Checked must be carried over here and to the evaluations below.
  if (import.LateralForceTable().size() != 202u * 26u * 22u || !import.GotShapeFactor() || !import.GotAligningTorque())
    state.SkipWithError("tables of the wrong size");
  state.SetLabel(std::string(ModelVersionName(version)));
  // Force and torque take 105,525 points each; the shape factor does not depend on slip and adds
  // 25 x 21 = 525, which makes 211,575.
  state.counters["evaluations"] = 201.0 * 25 * 21 * 2 + 25 * 21;
}
BENCHMARK(BM_TyreTables)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

void BM_Evaluation(benchmark::State& state) {
  const auto version = static_cast<int32_t>(state.range(0));
  const MagicFormula model = Checked(version).Model(eSignSAE);
  double slip = -10;
  // Counted from here so that the allocations of building the model stay out of the figure.
  const std::size_t before = allocation_counter::Count();
  for (auto _ : state) {
    benchmark::DoNotOptimize(model.CalcFy(3500, 1.5, slip) + model.CalcMz(3500, 1.5, slip) +
                             model.CalcShapeFactor(3500, 1.5));
    // Slip climbs by 0.01 from -10 until it has passed 10, then starts again, so successive
    // evaluations get different input.
    slip = slip > 10 ? -10 : slip + 0.01;
  }
  // The difference is taken before the label below builds its string, which could allocate.
  state.counters["allocations"] = static_cast<double>(allocation_counter::Count() - before);
  state.SetLabel(std::string(ModelVersionName(version)));
}
BENCHMARK(BM_Evaluation)->DenseRange(0, 3);

}  // namespace
