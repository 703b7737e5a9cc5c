// The sweep window's grid during a 50 x 50 sweep: a whole sweep of 2,500 runs (no lap: each run answers at
// once) with the grid on show, where recording a run tells the table of its one cell; a page switch, which
// copies the stored texts; and, for comparison, one cell's change against the whole table laid out again.
// And a sweep as a user runs it: ten laps of the sample event through the program's run routine, the grid
// and the graph on show.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <filesystem>

#include "OffscreenApplication.h"
#include "TestSupport.h"
#include "UiTestSupport.h"
#include "control/SimControl.h"
#include "results/COutputChannels.h"
#include "sweeps/core/SweepPart.h"
#include "sweeps/core/SweepProgram.h"
#include "shell/widgets/WindowServices.h"
#include "sweeps/window/SweepGridTableModel.h"
#include "sweeps/window/SweepWindowProgram.h"
#include "sweeps/window/frmSweep.h"

namespace {

namespace fs = std::filesystem;

struct WindowSweep {
  WindowSweep() {
    testing_support::OffscreenApplication();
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
    results = platform::DoubleArray(platform::Bounds{0, 400}, platform::Bounds{0, 1});
    velmoraui::SweepWindowHooks h;
    h.message = [](const std::string&, int, const std::string&) { return 1; };
    h.runHooks = [this] {
      velmoraui::SweepRunHooks r = velmoraui::ProgramSweepHooks(*program, *channels);
      r.run = [this] {
        ++runs;
        QApplication::processEvents();  // the engine's cancel poll: the grid repaints what changed
        return true;
      };
      r.dataGood = [] { return true; };
      r.lapTime = [this] { return 60.0 + runs % 97; };
      r.report.lapTime = r.lapTime;
      r.report.results = [this] { return results; };
      return r;
    };
    h.sweepRunning = [this] { return program->App().Sweeping; };
    h.runInProgress = [] { return false; };
    h.projectFolder = [this] { return program->Engine().ProjectFolder(); };
    window = std::make_unique<velmoraui::frmSweep>(&program->SweepParams(), channels.get(), std::move(h));
    velmoraui::SweepSetup& s = window->Setup();
    auto range = [&](int32_t slot, const char* name, double start, double end, double step) {
      velmoraui::CSweepControl& d = s.Slot(slot);
      d.SetParam(program->SweepParams().Item(name));
      d.SetRangeStart(start);
      d.SetRangeEnd(end);
      d.SetRangeStep(step);
    };
    range(1, "Fixed aero Cz", 3.0, 3.49, 0.01);
    range(2, "Drag modifier", 51, 100, 1);
    s.Report().SetReportSpecials(velmoraui::eSpecialGearChanges);  // two pages
    window->SetDimensionCount(2);
    window->show();
    QApplication::processEvents();
  }
  ~WindowSweep() {
    window.reset();
    program.reset();
  }
  testing_support::ScratchFolder home;
  testing_support::EnvScope settings{"VELMORA_SETTINGS_DIR", home.File("settings")};
  testing_support::EnvScope data{"XDG_DATA_HOME", home.File("data")};
  ui_testing::RecordingHost host;
  std::unique_ptr<velmoraui::StartMain> program;
  std::unique_ptr<velmoraui::COutputChannels> channels;
  std::unique_ptr<velmoraui::frmSweep> window;
  platform::DoubleArray results;
  int64_t runs = 0;
};

void BM_Sweep50x50WithTheGridShown(benchmark::State& state) {
  WindowSweep s;
  for (auto _ : state) {
    s.window->StartSweep();
    if (s.window->Runner()->RecordedRuns() != 2500) state.SkipWithError("not every run was recorded");
  }
  state.counters["runs"] = benchmark::Counter(static_cast<double>(s.runs), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Sweep50x50WithTheGridShown)->Unit(benchmark::kMillisecond);

void BM_PageSwitch50x50(benchmark::State& state) {
  WindowSweep s;
  s.window->StartSweep();
  int page = 0;
  for (auto _ : state) {
    page = 1 - page;
    s.window->ChooseMetric(page);
    QApplication::processEvents();
  }
}
BENCHMARK(BM_PageSwitch50x50)->Unit(benchmark::kMicrosecond);

// One run's change as the window tells it (one cell) against the whole table laid out again.
void BM_OneCellOrTheWholeTable(benchmark::State& state) {
  WindowSweep s;
  s.window->StartSweep();
  velmoraui::SweepGridTableModel& model = s.window->GridModel();
  int i = 0;
  for (auto _ : state) {
    ++i;
    if (state.range(0) == 0) model.CellChanged(2 + i % 50, 1 + (i / 50) % 50);
    else model.Reshaped();
    QApplication::processEvents();
  }
}
BENCHMARK(BM_OneCellOrTheWholeTable)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Ten laps of the sample, the drag modifier from 80 to 125 %: the program's run routine, its results in the
// grid and the graph, the modules given back at the end.
void BM_TenLapSweepOfTheSample(benchmark::State& state) {
  WindowSweep s;
  velmoraui::WindowServices windows;
  velmoraui::SweepWindowHooks h = velmoraui::ProgramSweepWindowHooks(*s.program, windows);
  h.message = [](const std::string&, int, const std::string&) { return 1; };
  auto window = std::make_unique<velmoraui::frmSweep>(&s.program->SweepParams(), s.channels.get(), std::move(h));
  velmoraui::CSweepControl& d = window->Setup().Slot(1);
  d.SetParam(s.program->SweepParams().Item("Drag modifier"));
  d.SetRangeStart(80);
  d.SetRangeEnd(125);
  d.SetRangeStep(5);
  window->SetDimensionCount(1);
  window->show();
  QApplication::processEvents();
  for (auto _ : state) {
    window->StartSweep();
    if (window->Runner()->RecordedRuns() != 10) state.SkipWithError("not every lap was recorded");
  }
  window.reset();
}
BENCHMARK(BM_TenLapSweepOfTheSample)->Unit(benchmark::kMillisecond);

}  // namespace
