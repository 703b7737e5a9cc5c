// Opening each component editor (the host's Init, DataGet and Refresh of a new dialog) on the module
// of the sample event it edits, read from a copy of the sample's folder, on the offscreen platform.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "EditorBench.h"
#include "TestSupport.h"
#include "editors/framework/frmInput.h"
#include "powertrain/Energy.h"
#include "powertrain/Engine.h"
#include "powertrain/Gearbox.h"
#include "suspension/Suspension.h"
#include "track/Environment.h"
#include "track/Track.h"
#include "vehicle/Aero.h"
#include "vehicle/Chassis.h"
#include "vehicle/Tyre.h"
#include "vehicle/TyreSet.h"

namespace {

using namespace velmoraui::editors;

/// The sample's folder copied into a scratch folder that is the engine's project folder.
struct SampleBench : editor_bench::Bench {
  SampleBench() {
    std::filesystem::copy(std::string(VELMORA_SAMPLES_DIR) + "/single-seater", scratch.Path(),
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    engine.SetProjectFolder(scratch.Path());
  }
  testing_support::ScratchFolder scratch;
};

/// Opens a new host dialog on the module of class C read from the sample file `file`.
template <class C>
void OpenEditor(benchmark::State& state, const char* file, int32_t powertrainType = -1) {
  SampleBench b;
  C module;
  module.SetEnvironment(&b.engine);
  if constexpr (requires { module.SetPowertrainType(0); }) {
    if (powertrainType >= 0) module.SetPowertrainType(powertrainType);
  }
  if (!module.DataRead(b.scratch.File(file))) {
    state.SkipWithError("the sample module was not read");
    return;
  }
  module.Refresh();
  for (auto _ : state) {
    frmInput dialog(b.env);
    if (!dialog.Prepare(module, 0, eInputModeModule)) state.SkipWithError("the editor did not open");
  }
}

void BM_OpenChassis(benchmark::State& state) { OpenEditor<velmora::Chassis>(state, "chassis.cha"); }
BENCHMARK(BM_OpenChassis)->Unit(benchmark::kMillisecond);
void BM_OpenGearbox(benchmark::State& state) { OpenEditor<velmora::Gearbox>(state, "gearbox.gbx"); }
BENCHMARK(BM_OpenGearbox)->Unit(benchmark::kMillisecond);
void BM_OpenEngine(benchmark::State& state) { OpenEditor<velmora::Engine>(state, "engine.eng"); }
BENCHMARK(BM_OpenEngine)->Unit(benchmark::kMillisecond);
void BM_OpenEnergy(benchmark::State& state) { OpenEditor<velmora::Energy>(state, "hybrid.egy", 4); }
BENCHMARK(BM_OpenEnergy)->Unit(benchmark::kMillisecond);
void BM_OpenAero(benchmark::State& state) { OpenEditor<velmora::Aero>(state, "aero.aro"); }
BENCHMARK(BM_OpenAero)->Unit(benchmark::kMillisecond);
void BM_OpenSuspension(benchmark::State& state) { OpenEditor<velmora::Suspension>(state, "suspension.sus"); }
BENCHMARK(BM_OpenSuspension)->Unit(benchmark::kMillisecond);
void BM_OpenTyreSet(benchmark::State& state) { OpenEditor<velmora::TyreSet>(state, "tyres.tyr"); }
BENCHMARK(BM_OpenTyreSet)->Unit(benchmark::kMillisecond);
void BM_OpenTyre(benchmark::State& state) { OpenEditor<velmora::Tyre>(state, "tyre-front.td1"); }
BENCHMARK(BM_OpenTyre)->Unit(benchmark::kMillisecond);
void BM_OpenTrack(benchmark::State& state) { OpenEditor<velmora::Track>(state, "circuit.trk"); }
BENCHMARK(BM_OpenTrack)->Unit(benchmark::kMillisecond);
void BM_OpenEnvironment(benchmark::State& state) { OpenEditor<velmora::Environment>(state, "ambient.env"); }
BENCHMARK(BM_OpenEnvironment)->Unit(benchmark::kMillisecond);

}  // namespace
