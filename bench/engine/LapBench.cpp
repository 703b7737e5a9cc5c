// Speed of a whole lap: the sample single-seater (with its energy system) on the 5 km test circuit and on
// its own road course, a flying lap from the empty table to the post-processed results, at 5 m, 1 m and
// 0.25 m segments. Reports
// the time per segment, the states (CalcState calls) and cornering trials per segment; the cost of a lap
// should grow linearly with its segments.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <memory>
#include <string>

#include "EventFiles.h"
#include "event/SimEvent.h"
#include "external/StartMain.h"
#include "powertrain/Energy.h"
#include "solver/LapEnergyLink.h"
#include "solver/LapSolver.h"
#include "solver/MEnergy.h"
#include "solver/MPowertrain.h"
#include "track/Track.h"
#include "utilities/CLog.h"

namespace {

/// The sample event on the 5 km test circuit (`circuit`) or on its own 4.6 km circuit, cut into `segments`.
std::shared_ptr<velmora::SimEvent> OpenSample(int32_t segments, bool circuit) {
  velmora::StartMain::Reset();
  velmora::StartMain::Get().SetRunMode(4);
  auto event = std::make_shared<velmora::SimEvent>();
  std::string status;
  if (!event->DataReadAll(std::string(VELMORA_SAMPLES_DIR) + "/single-seater/sample.evt", status)) {
    std::fprintf(stderr, "The sample event cannot be opened: %s\n", status.c_str());
    std::abort();
  }
  if (circuit)
    testing_support::event_files::BuildCircuit(event->TrackModule(), segments);
  else
    event->TrackModule().SetResolution(segments);
  event->Refresh();
  event->TrackModule().Refresh();
  event->SetRPLapType(velmora::eLapRoadCourseFlying);
  velmora::StartMain::Get().SetCurrentEvent(event);
  event->BecameCurrent();
  // The driver writes to the run log, as in a run (diagnostics off).
  static const std::string folder = [] {
    char name[] = "/tmp/velmora-lap-bench-XXXXXX";
    const char* made = mkdtemp(name);
    return std::string(made != nullptr ? made : "/tmp");
  }();
  bku::CLog& log = velmora::StartMain::Get().RunLog();
  log.Initialise(folder + "/log.txt", 50000, false, false, platform::Variant("bench"));
  log.StartLogging();
  return event;
}

void RunLaps(benchmark::State& state, bool circuit) {
  const double spacing = static_cast<double>(state.range(0)) / 100.0;  // [m]
  const double length = circuit ? 5000 : 4612.5;
  auto event = OpenSample(static_cast<int32_t>(length / spacing), circuit);
  const int32_t n = event->TrackModule().SegmentCount();
  velmora::LapResultsTable results, reference;
  int64_t states = 0, trials = 0, laps = 0;
  for (auto _ : state) {
    velmora::StartMain& engine = velmora::StartMain::Get();
    velmora::MPowertrain powertrain(engine, *event);
    velmora::MEnergy energy(engine, *event);
    energy.AttachPowertrain(powertrain);
    velmora::LapContext context(engine, *event, powertrain);
    velmora::MEnergyLapLink link(energy, context);
    context.energy = &link;
    velmora::Lap::LapSolver solver(context, &energy);
    velmora::Lap::DoLapMain(engine, *event, velmora::Lap::MakeLapSteps(solver, context, &energy), results, reference);
    states += context.counters.states;
    trials += solver.CorneringTrials();
    ++laps;
  }
  const double segments = static_cast<double>(n) * static_cast<double>(laps);
  state.counters["segments"] = n;
  state.counters["lap_time_s"] = results(velmora::ch::QTIS, n);
  state.counters["states_per_segment"] = static_cast<double>(states) / segments;
  state.counters["corner_trials_per_segment"] = static_cast<double>(trials) / segments;
  state.counters["time_per_segment"] =
      benchmark::Counter(segments, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  velmora::StartMain::Reset();
}

/// The 5 km stadium of the test support (two straights, two 200 m half circles): mostly flat out.
void BM_CircuitLap(benchmark::State& state) { RunLaps(state, true); }
/// The sample's own road course (twelve corners from 17 to 250 m radius, braking zones, boost).
void BM_SampleLap(benchmark::State& state) { RunLaps(state, false); }

}  // namespace

// Segment spacing in centimetres.
BENCHMARK(BM_CircuitLap)->Arg(500)->Arg(100)->Arg(25)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SampleLap)->Arg(500)->Arg(100)->Arg(25)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
