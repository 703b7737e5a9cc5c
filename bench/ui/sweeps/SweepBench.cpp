// A 200-run sweep of the sample on the program's engine (0) and on 1 and 8 lap workers, and the workers' set-up;
// what a sweep adds to each run of the sample lap: setting the combination (a component file and a real value,
// each with its module's refresh), recording the run's report row and writing its export; the give-back of
// the swept modules from memory; and the sample lap itself for comparison.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <filesystem>

#include "TestSupport.h"
#include "UiTestSupport.h"
#include "control/SimControl.h"
#include "results/COutputChannels.h"
#include "results/CRun.h"
#include "results/RunHistory.h"
#include "sweeps/core/SweepPart.h"
#include "sweeps/core/SweepProgram.h"
#include "sweeps/core/SweepRunner.h"
#include "sweeps/core/SweepSetup.h"

namespace {

namespace fs = std::filesystem;

/// The program on a copy of the sample event, with a two-parameter set-up and its report prepared.
struct SampleSweep {
  SampleSweep() {
    fs::create_directories(home.File("data"));
    fs::create_directories(home.File("event"));
    fs::copy(std::string(VELMORA_SAMPLES_DIR) + "/single-seater", home.File("event"), fs::copy_options::recursive);
    program = std::make_unique<velmoraui::StartMain>(host);
    program->SetSweepPart(velmoraui::ProgramSweepPart());
    program->Init();
    program->AppSettingsGet();
    program->EventOpen(home.File("event/sample.evt"));
    channels = std::make_unique<velmoraui::COutputChannels>(program->Units(), [this] { return program->Engine().ProjectFolder(); });
    channels->Init(program->Engine().Channels());
    setup = std::make_unique<velmoraui::SweepSetup>(&program->SweepParams(), channels.get());
    setup->SetDimensionCount(2);
    setup->Slot(1).SetParam(program->SweepParams().Item("Tyre component FL"));
    setup->Slot(1).StringAdd("tyre-front", 0);
    setup->Slot(1).StringAdd("tyre-rear", 0);
    setup->Slot(2).SetParam(program->SweepParams().Item("Drag modifier"));
    setup->Slot(2).SetRangeStart(90);
    setup->Slot(2).SetRangeEnd(110);
    setup->Slot(2).SetRangeStep(20);
    velmoraui::CSweepReport& r = setup->Report();
    r.SetOutputFolder(home.File("out"));
    r.SetExportResults(true);
    r.SetReportSpecials(7);
    r.SetReportMetrics(true);
    std::vector<std::string> names(41);
    std::vector<int32_t> bits(41);
    names[1] = "SP";
    bits[1] = 15;
    names[2] = "RPM";
    bits[2] = 15;
    r.SetReportChannelsList(names);
    r.SetReportMetricsList(bits);
    hooks = velmoraui::ProgramSweepHooks(*program, *channels);
    program->DoRun();  // results for the rows
  }
  ~SampleSweep() {
    program.reset();
  }
  testing_support::ScratchFolder home;
  testing_support::EnvScope settings{"VELMORA_SETTINGS_DIR", home.File("settings")};
  testing_support::EnvScope data{"XDG_DATA_HOME", home.File("data")};
  ui_testing::RecordingHost host;
  std::unique_ptr<velmoraui::StartMain> program;
  std::unique_ptr<velmoraui::COutputChannels> channels;
  std::unique_ptr<velmoraui::SweepSetup> setup;
  velmoraui::SweepRunHooks hooks;
};

void BM_SampleLap(benchmark::State& state) {
  SampleSweep s;
  for (auto _ : state) s.program->DoRun();
}
BENCHMARK(BM_SampleLap)->Unit(benchmark::kMillisecond);

// The runner's own work per run, the lap left out: the combination set (files first), the row recorded
// and, with `state.range(0)`, the run exported.
void BM_SweepOverheadPerRun(benchmark::State& state) {
  SampleSweep s;
  s.setup->Report().SetExportResults(state.range(0) != 0);
  std::vector<velmoraui::CSweepControl*> dims{&s.setup->Slot(1), &s.setup->Slot(2)};
  for (auto* d : dims) d->SweepStart();
  s.setup->Report().ReportInit(4, 2, dims, s.hooks.report);
  int32_t run = 0;
  for (auto _ : state) {
    run = run % 4 + 1;
    // Alternate the tyre so that its file is read, as at every turn of the slow dimension.
    s.setup->Slot(1).SweepStep() == 0 && s.setup->Slot(1).SweepStart();
    s.setup->Slot(1).ApplyCurrent();
    s.setup->Slot(2).ApplyCurrent();
    s.setup->Report().ReportUpdate(run, dims, s.hooks.report);
  }
  for (auto* d : dims) d->SweepStop();
}
BENCHMARK(BM_SweepOverheadPerRun)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

/// The bytes the heap has handed out and not had back (mmapped blocks included).
std::size_t HeapInUse() {
  const struct mallinfo2 m = ::mallinfo2();
  return m.uordblks + m.hblkhd;
}

// The whole sweep of 200 drag values, the report recorded, on `state.range(0)` lap workers (0: every run on the
// program's engine, one after another).
void BM_Sweep200(benchmark::State& state) {
  SampleSweep s;
  s.setup->SetDimensionCount(1);
  velmoraui::CSweepControl& drag = s.setup->Slot(1);
  drag.SetParam(s.program->SweepParams().Item("Drag modifier"));
  drag.SetRangeStart(80);
  drag.SetRangeEnd(119.8);
  drag.SetRangeStep(0.2);
  s.setup->Report().SetExportResults(false);
  s.setup->Report().SetSaveReportFile(true);
  const int32_t workers = static_cast<int32_t>(state.range(0));
  int32_t recorded = 0;
  double heldPerRun = 0, recordPerRun = 0;
  for (auto _ : state) {
    const std::size_t heapBefore = HeapInUse();
    auto hooks = velmoraui::ProgramSweepHooks(*s.program, *s.channels, {}, workers);
    hooks.report.quiet = true;
    hooks.report.replaceExisting = true;
    velmoraui::SweepRunner runner({&s.setup->Slot(1), &s.setup->Slot(2)}, 1, s.setup->Report(), std::move(hooks));
    runner.Start();
    recorded = runner.RecordedRuns();
    // What the sweep left held with its runs in the history, against the runs' own results matrices.
    const velmoraui::RunHistory& history = s.program->History();
    std::size_t records = 0;
    for (int32_t r = 1; r <= history.RunCount(); ++r)
      if (const auto& results = history.Run(r)->Results()) records += results->Matrix().size() * sizeof(double);
    const double runs = std::max(1, history.RunCount());
    heldPerRun = (static_cast<double>(HeapInUse()) - static_cast<double>(heapBefore)) / runs;
    recordPerRun = static_cast<double>(records) / runs;
    s.program->History().RemoveAllRuns(false);
  }
  if (recorded != 200) state.SkipWithError("not every run was recorded");
  state.counters["runs/s"] = benchmark::Counter(200.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["held_kB_per_run"] = heldPerRun / 1024;
  state.counters["results_kB_per_run"] = recordPerRun / 1024;
}
BENCHMARK(BM_Sweep200)->Arg(0)->Arg(1)->Arg(8)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// What a sweep on `state.range(0)` workers spends before its first lap: an engine, a copy of the event and a
// catalogue for each worker, made on the program's thread.
void BM_WorkersSetUp(benchmark::State& state) {
  SampleSweep s;
  std::vector<velmoraui::CSweepControl*> dims{&s.setup->Slot(1), &s.setup->Slot(2)};
  for (auto _ : state) {
    velmoraui::SweepLapWorkers workers(s.program->Engine(), s.program->Modules(), dims, static_cast<int32_t>(state.range(0)));
    benchmark::DoNotOptimize(workers.Count());
  }
}
BENCHMARK(BM_WorkersSetUp)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond);

// The give-back of the two swept modules (the aero and the tyre set with its tyres) from memory.
void BM_GiveBack(benchmark::State& state) {
  SampleSweep s;
  const velmoraui::SweepEngineAccess& access = *s.program->SweepParams().Item("Drag modifier")->Access();
  const velmoraui::SweepModuleKeep aero(access, 0);
  const velmoraui::SweepModuleKeep tyres(access, 5);
  for (auto _ : state) {
    aero.GiveBack(access);
    tyres.GiveBack(access);
  }
}
BENCHMARK(BM_GiveBack)->Unit(benchmark::kMicrosecond);

}  // namespace
