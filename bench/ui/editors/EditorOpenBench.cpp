// Opening each component editor (the host's Init, DataGet and Refresh of a new dialog) on the module
// of the sample event it edits, read from a copy of the sample's folder, on the offscreen platform.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "EditorBench.h"
#include "TestSupport.h"
#include "editors/event/InputEnvironment.h"
#include "editors/framework/NumberBox.h"
#include "editors/framework/frmInput.h"
#include "event/SimEvent.h"
#include "powertrain/Energy.h"
#include "powertrain/Engine.h"
#include "powertrain/Gearbox.h"
#include "suspension/SuspBumpRubber.h"
#include "suspension/SuspVariable.h"
#include "suspension/Suspension.h"
#include "track/Environment.h"
#include "track/Track.h"
#include "track/TrackProfile.h"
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
void BM_OpenBumpRubber(benchmark::State& state) { OpenEditor<velmora::SuspBumpRubber>(state, "bump-rubber-front.rub"); }
BENCHMARK(BM_OpenBumpRubber)->Unit(benchmark::kMillisecond);
void BM_OpenSuspVariable(benchmark::State& state) { OpenEditor<velmora::SuspVariable>(state, "geometry-front.svr"); }
BENCHMARK(BM_OpenSuspVariable)->Unit(benchmark::kMillisecond);
void BM_OpenTyreSet(benchmark::State& state) { OpenEditor<velmora::TyreSet>(state, "tyres.tyr"); }
BENCHMARK(BM_OpenTyreSet)->Unit(benchmark::kMillisecond);
void BM_OpenTyre(benchmark::State& state) { OpenEditor<velmora::Tyre>(state, "tyre-front.td1"); }
BENCHMARK(BM_OpenTyre)->Unit(benchmark::kMillisecond);
void BM_OpenTrack(benchmark::State& state) { OpenEditor<velmora::Track>(state, "circuit.trk"); }
BENCHMARK(BM_OpenTrack)->Unit(benchmark::kMillisecond);
/// The profile editor on a profile of 200 points (the sample has none), as its stand-alone command opens it.
void BM_OpenTrackProfile(benchmark::State& state) {
  SampleBench b;
  velmora::TrackProfile profile;
  profile.SetEnvironment(&b.engine);
  platform::DoubleArray points(platform::Bounds{0, 199}, platform::Bounds{0, 3});
  for (int32_t i = 0; i < 200; ++i) {
    points(i, 0) = 25.0 * i;
    points(i, 1) = 0.01 * (i % 17);
    points(i, 2) = 0.1 * (i % 23);
    points(i, 3) = 1 + i % 6;
  }
  profile.SetTrackProfileTable(points);
  for (auto _ : state) {
    frmInput dialog(b.env);
    if (!dialog.Prepare(profile, 0, eInputModeStandalone)) state.SkipWithError("the editor did not open");
  }
}
BENCHMARK(BM_OpenTrackProfile)->Unit(benchmark::kMillisecond);
void BM_OpenEnvironment(benchmark::State& state) { OpenEditor<velmora::Environment>(state, "ambient.env"); }
BENCHMARK(BM_OpenEnvironment)->Unit(benchmark::kMillisecond);

/// One keystroke's text in the environment editor's pressure box: the atmosphere written, derived and shown.
[[gnu::noinline]] void TypeIntoPressureBox(InputEnvironment& editor, const QString& text) {
  editor.PressureBox().setText(text);
}

/// Typing into the pressure box of the sample's environment, one text change an iteration.
void BM_EnvironmentPressureKeystroke(benchmark::State& state) {
  SampleBench b;
  velmora::Environment environment;
  environment.SetEnvironment(&b.engine);
  if (!environment.DataRead(b.scratch.File("ambient.env"))) {
    state.SkipWithError("the sample module was not read");
    return;
  }
  environment.Refresh();
  frmInput dialog(b.env);
  if (!dialog.Prepare(environment, 0, eInputModeModule)) {
    state.SkipWithError("the editor did not open");
    return;
  }
  auto& editor = *dynamic_cast<InputEnvironment*>(dialog.Editor());
  const QString texts[2] = {QStringLiteral("1001"), QStringLiteral("1002")};
  int i = 0;
  for (auto _ : state) TypeIntoPressureBox(editor, texts[i++ % 2]);
}
BENCHMARK(BM_EnvironmentPressureKeystroke)->Unit(benchmark::kMicrosecond);

/// The event editor on the sample event itself (its modules read with it).
void BM_OpenEvent(benchmark::State& state) {
  SampleBench b;
  velmora::SimEvent event(b.engine);
  if (!event.DataRead(b.scratch.File("sample.evt"))) {
    state.SkipWithError("the sample event was not read");
    return;
  }
  for (auto _ : state) {
    frmInput dialog(b.env);
    if (!dialog.Prepare(event, 0, eInputModeModule)) state.SkipWithError("the editor did not open");
  }
}
BENCHMARK(BM_OpenEvent)->Unit(benchmark::kMillisecond);

}  // namespace
