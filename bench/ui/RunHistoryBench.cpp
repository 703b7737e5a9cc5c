// The run history: loading 500 saved run folders (metadata and event only, as the loader reads them) and
// reading back one run's results file of all 298 channels by 10,000 states, from memory and from its file.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <charconv>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "BenchCatalogue.h"
#include "EventFiles.h"
#include "control/SimControl.h"
#include "event/SimEvent.h"
#include "external/EngineServices.h"
#include "results/COutputChannels.h"
#include "results/CRun.h"
#include "results/RunFiles.h"
#include "results/RunFolders.h"
#include "results/RunHistory.h"

namespace {

namespace fs = std::filesystem;

/// A scratch folder (ending in "/") removed when the object goes.
struct Scratch {
  // mkdtemp writes the chosen name over the X's, so it needs a writable string. The slash is added
  // afterwards because the template must end in the X's and callers append names directly.
  Scratch() {
    std::string pattern = (fs::temp_directory_path() / "velmora-history-bench-XXXXXX").string();
    path = std::string(::mkdtemp(pattern.data())) + "/";
  }
  ~Scratch() {
    // With an error code remove_all reports failures without throwing, which matters in a
    // destructor.
    std::error_code ec;
    fs::remove_all(path, ec);
  }
  std::string path;
};

// Saves one run, copies its folder until there are as many as asked for, and times only
// LoadRunsFromFile over them.
void LoadRuns(benchmark::State& state) {
  const int32_t runs = static_cast<int32_t>(state.range(0));
  // Declared ahead of the control, event and history, so the folder is removed only after they are
  // destroyed.
  Scratch scratch;
  const std::string project = scratch.path + "project/";
  fs::create_directories(project);
  velmora::SimControl control;
  control.SetProjectFolder(project);
  const std::string eventFile = testing_support::WriteEventFiles(project);
  auto event = std::make_shared<velmora::SimEvent>(control.Services());
  std::string status;
  if (!event->DataReadAll(eventFile, status)) {
    state.SkipWithError("the event cannot be opened");
    return;
  }
  // The lambdas refer to control, which must outlive this object and whatever uses it. The third
  // writes a results file of a single comment line, which keeps the copied folders small. The last
  // names its return type because a plain lambda would return the services by value.
  const velmoraui::RunEngine engine{[&] { return control.ProjectFolder(); },
                                    [&](const std::string& f) { control.SetProjectFolder(f); },
                                    [](const std::string& path) { std::ofstream(path) << "' results\r\n"; },
                                    [&]() -> velmora::EngineServices& { return control.Services(); }};
  // One run saved as the program saves it, then copied under the names of the seconds after it.
  velmoraui::CRun run(std::shared_ptr<velmora::SimEvent>(event->CloneAll()));
  run.SetLapTime(83.5);
  const std::time_t t0 = 1709647629;
  const std::string first = velmoraui::runfolders::MakeRunFolder(project, t0);
  run.DataWrite(first, engine);
  // Starts at 1, since the saved run is number 0. Each copy takes the name of a later second, so
  // the names differ: 500 runs use t0 to t0 + 499. Without the recursive option only the files
  // directly in the folder are copied.
  for (int32_t i = 1; i < runs; ++i)
    fs::copy(first, project + "History/" + velmoraui::runfolders::RunFolderName(t0 + i, 1));
  // One history is loaded again in each round, so the count check after the loop would also fail
  // if runs piled up from round to round.
  velmoraui::RunHistory history(engine, {}, {});
  for (auto _ : state) {
    history.LoadRunsFromFile(project, eventFile);
    benchmark::DoNotOptimize(history.RunCount());
  }
  if (history.RunCount() != runs) state.SkipWithError("not every run folder was loaded");
  state.counters["runs"] = history.RunCount();
  // The count is per round; the flag multiplies it by the rounds before dividing by the time, so
  // 500 runs in 0.25 s show as 2,000 a second.
  state.counters["runs/s"] = benchmark::Counter(runs, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(LoadRuns)->Arg(500)->Unit(benchmark::kMillisecond)->Iterations(3);

/// A results file as the engine's export writes it: every channel of the catalogue, Time, Distance and
/// Speed first, values in display units with 15 significant digits.
std::string ResultsText(const velmoraui::COutputChannels& channels, int32_t states) {
  std::vector<std::shared_ptr<velmoraui::COutputChannel>> columns;
  // The three leading columns are placed first and skipped in the next loop, so no channel appears
  // twice.
  for (const char* lead : {"QTIS", "LDIS", "SP"}) columns.push_back(channels.Item(lead));
  for (const auto& c : channels)
    if (c->ShortName() != "QTIS" && c->ShortName() != "LDIS" && c->ShortName() != "SP") columns.push_back(c);
  std::string text = "' VelmoraCalc\r\n' Export date= 1\r\n' Export time= 2\r\n' Event file= x.evt\r\n' Laptime= 1\r\n";
  for (std::size_t k = 0; k < columns.size(); ++k) {
    // The leading time and distance columns carry fixed headings; the rest use the channel's long
    // name.
    const std::string name = columns[k]->ShortName() == "QTIS"   ? "Time"
                             : columns[k]->ShortName() == "LDIS" ? "Distance"
                                                                 : columns[k]->LongName();
    // The comma goes before each name but the first, so the line has no trailing separator.
    text += (k ? ",\"" : "\"") + name + "\"";
  }
  text += "\r\n";
  for (std::size_t k = 0; k < columns.size(); ++k) text += (k ? ",\"" : "\"") + columns[k]->UnitsName() + "\"";
  text += "\r\n";
  char buf[40];
  for (int32_t s = 1; s <= states; ++s) {
    for (std::size_t k = 0; k < columns.size(); ++k) {
      if (k) text.push_back(',');
      // Differs by column and state; the added third fills the digits, so parsing meets long
      // numbers. Column 0 at state 1 is 0.731 + 0.333..., written 1.06433333333333.
      const double v = (static_cast<double>(k) + 1.0) * 0.731 * s + 1.0 / 3.0;
      const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 15);
      // to_chars writes no terminating zero, so the end of the text is taken from res.ptr.
      text.append(buf, res.ptr);
    }
    text += "\r\n";
  }
  return text;
}

// Parses the same text from memory or through its file, so the difference between the two
// benchmarks is the cost of reading the file.
void ResultsRead(benchmark::State& state, bool fromFile) {
  bench_ui::Catalogue c;
  const int32_t states = static_cast<int32_t>(state.range(0));
  const std::string text = ResultsText(c.catalogue, states);
  Scratch scratch;
  const std::string path = scratch.path + "results.csv";
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // first read. Binary mode keeps the line ends as built.
  std::ofstream(path, std::ios::binary) << text;
  for (auto _ : state) {
    const platform::DoubleArray m = fromFile ? velmoraui::runfiles::ReadResults(path, c.catalogue)
                                             : velmoraui::runfiles::ParseResults(text, path, c.catalogue);
    benchmark::DoNotOptimize(m.data());
  }
  state.counters["MB"] = static_cast<double>(text.size()) / 1e6;
  // Both variants count the length of the text, so their byte rates compare directly.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK_CAPTURE(ResultsRead, text, false)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ResultsRead, file, true)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
