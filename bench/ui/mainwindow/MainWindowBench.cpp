// The main window: 20,000 lines appended to the log pane (constant time per line, so the whole burst grows
// in step with the count), the interface reset with the sample event open, and a burst of 50 resizes, which
// draws the view once.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPlainTextEdit>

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

}  // namespace
