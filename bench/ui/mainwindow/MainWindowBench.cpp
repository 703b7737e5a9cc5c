// The main window: 20,000 lines appended to the log pane (constant time per line, so the whole burst grows
// in step with the count), the interface reset with the sample event open, a burst of 50 resizes, which
// draws the view once, and the sample lap as the user runs it: Run, Go until the run has ended and the view
// is drawn; the same lap with the options dialog opened just after Go and closed 100 ms later (the run's own
// time, Go to its end, is what counts: a dialog must not hold the run up); and a sweep of 10 runs of the lap
// in the sweep window.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTimer>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "OffscreenApplication.h"
#include "control/SimControl.h"
#include "mainwindow/WindowedHost.h"
#include "mainwindow/frmMain.h"
#include "shell/StartMain.h"
#include "shell/widgets/ShellWindows.h"
#include "sweeps/window/SweepWindowProgram.h"
#include "sweeps/window/frmSweep.h"
#include "utilities/CLog.h"

namespace {

namespace fs = std::filesystem;

/// A started program with its own settings and engine folders, the sample event open.
struct Started {
  std::string home;
  std::unique_ptr<velmoraui::WindowedHost> host;
  std::unique_ptr<velmoraui::StartMain> program;

  Started() {
    testing_support::OffscreenApplication();
    home = (fs::temp_directory_path() / ("velmora-mainwindow-bench-" + std::to_string(::getpid()))).string() + "/";
    fs::create_directories(home + "data");
    ::setenv("VELMORA_SETTINGS_DIR", (home + "settings").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (home + "data").c_str(), 1);
    fs::copy(std::string(VELMORA_SAMPLES_DIR) + "/single-seater", home + "project",
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    host = std::make_unique<velmoraui::WindowedHost>();
    program = std::make_unique<velmoraui::StartMain>(*host);
    host->SetProgram(*program);
    host->Windows().SetMessageBoxShower([](QWidget*, const std::string&, int, const std::string&) { return 1; });
    program->Init();
    program->AppSettingsGet();
    host->LoadMainWindow();
    host->Main()->show();
    program->EventOpen(home + "project/sample.evt");
    QApplication::processEvents();
  }
  ~Started() {
    host->Release();
    program.reset();
    host.reset();
    fs::remove_all(home);
  }
};

void LogPane(benchmark::State& state) {
  Started s;
  velmoraui::frmMain& main = *s.host->Main();
  const std::string line = "* Warning: Segment 1234 at 2345.6 m: the axle state did not settle in 40 steps";
  for (auto _ : state) {
    main.ClearRunLog();
    for (int i = 0; i < state.range(0); ++i) main.LogMessage(line, bku::logNormal);
    benchmark::DoNotOptimize(main.RunLog().blockCount());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(LogPane)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

void ResetUI(benchmark::State& state) {
  Started s;
  velmoraui::frmMain& main = *s.host->Main();
  const bool trackMap = state.range(0) != 0;
  for (auto _ : state) main.ResetUI(trackMap);
}
BENCHMARK(ResetUI)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void ResizeBurst(benchmark::State& state) {
  Started s;
  velmoraui::frmMain& main = *s.host->Main();
  int draws = 0;
  for (auto _ : state) {
    const int before = main.RedrawCount();
    for (int i = 0; i < 50; ++i) main.resize(700 + (i % 10) * 7, 500 + (i % 5) * 9);
    QApplication::processEvents();
    draws += main.RedrawCount() - before;
  }
  state.counters["draws per burst"] = benchmark::Counter(draws, benchmark::Counter::kAvgIterations);
}
BENCHMARK(ResizeBurst)->Unit(benchmark::kMillisecond);

/// Lets the window's messages run until the run in progress has ended [s from `clock`'s start]; at once when
/// none is going on (Go returned after its run).
double WaitForRunEnd(const velmoraui::StartMain& program, const QElapsedTimer& clock) {
  while (program.App().Running) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
  return static_cast<double>(clock.nsecsElapsed()) * 1e-9;
}

void LapInTheWindow(benchmark::State& state) {
  Started s;
  velmoraui::frmMain& main = *s.host->Main();
  for (auto _ : state) {
    QElapsedTimer clock;
    clock.start();
    main.Registry().Run("mnuGo");
    WaitForRunEnd(*s.program, clock);
    QApplication::processEvents();  // the view drawn with the new results
    state.SetIterationTime(static_cast<double>(clock.nsecsElapsed()) * 1e-9);
    if (!s.program->App().ResultsAvailable) state.SkipWithError("the lap gave no results");
  }
}
BENCHMARK(LapInTheWindow)->UseManualTime()->Unit(benchmark::kMillisecond);

// The options dialog opens 1 ms after Go and is closed 100 ms later; the time is Go to the run's end, found
// by a timer that looks every millisecond (it also runs inside the dialog's own message loop).
void LapWithOptionsOpen(benchmark::State& state) {
  Started s;
  velmoraui::frmMain& main = *s.host->Main();
  double shownMs = 0;
  for (auto _ : state) {
    QElapsedTimer clock;
    clock.start();
    double ended = -1;
    QTimer watch;
    watch.setTimerType(Qt::PreciseTimer);
    QObject::connect(&watch, &QTimer::timeout, [&] {
      if (ended < 0 && !s.program->App().Running) ended = static_cast<double>(clock.nsecsElapsed()) * 1e-9;
    });
    watch.start(1);
    bool dialogClosed = false;
    QTimer::singleShot(1, Qt::PreciseTimer, &main, [&] {
      QElapsedTimer shown;
      shown.start();
      QTimer::singleShot(100, Qt::PreciseTimer, [] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) dialog->reject();
      });
      main.Registry().Run("mnuSettings");
      shownMs += static_cast<double>(shown.nsecsElapsed()) * 1e-6;
      dialogClosed = true;
    });
    main.Registry().Run("mnuGo");
    const double returned = WaitForRunEnd(*s.program, clock);
    while (!dialogClosed) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QApplication::processEvents();
    state.SetIterationTime(ended >= 0 ? ended : returned);
  }
  state.counters["dialog ms"] = benchmark::Counter(shownMs, benchmark::Counter::kAvgIterations);
}
BENCHMARK(LapWithOptionsOpen)->UseManualTime()->Unit(benchmark::kMillisecond);

// Ten runs of the sample lap in the sweep window (the drag modifier from 91 to 100), its grid and graph shown.
void SweepOfTenLapsInTheWindow(benchmark::State& state) {
  Started s;
  velmoraui::SweepWindowHooks hooks = velmoraui::ProgramSweepWindowHooks(*s.program, s.host->Services());
  hooks.message = [](const std::string&, int, const std::string&) { return 1; };
  velmoraui::frmSweep window(&s.program->SweepParams(), &s.program->Channels(), std::move(hooks), s.host->Main());
  velmoraui::CSweepControl& slot = window.Setup().Slot(1);
  slot.SetParam(s.program->SweepParams().Item("Drag modifier"));
  slot.SetRangeStart(91);
  slot.SetRangeEnd(100);
  slot.SetRangeStep(1);
  window.SetDimensionCount(1);
  window.show();
  QApplication::processEvents();
  for (auto _ : state) {
    window.StartSweep();
    if (window.Runner()->RecordedRuns() != 10) state.SkipWithError("not every run was recorded");
  }
}
BENCHMARK(SweepOfTenLapsInTheWindow)->Unit(benchmark::kMillisecond);

}  // namespace
