// Speed of opening a whole event and of copying it: ten modules with a 5 km track at 1 m segments and
// a 20 x 20 aero map, read from their files and refreshed; copies of the event alone and of the event
// with all its modules (which copy data and read no file).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>

#include "EventFiles.h"
#include "TestEngine.h"
#include "event/SimEvent.h"
#include "track/Track.h"

namespace {

/// A folder holding the event's files for the benchmarks' lifetime.
class EventOnDisk {
public:
  EventOnDisk() {
    std::random_device rd;
    folder_ = (std::filesystem::temp_directory_path() / ("velmora-bench-event-" + std::to_string(rd()))).string() + "/";
    std::filesystem::create_directories(folder_);
    testing_support::EventFileOptions options;
    options.trackSegments = 5000;
    options.aeroMapPoints = 20;
    path_ = testing_support::WriteEventFiles(folder_, options);
  }
  ~EventOnDisk() {
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }
  const std::string& Path() const { return path_; }

private:
  std::string folder_;
  std::string path_;
};

/// The benchmarks' engine state, made before the events of every benchmark (and so gone after them).
testing_support::TestEngine& BenchState() {
  static testing_support::TestEngine engine;
  return engine;
}

const EventOnDisk& Files() {
  static const EventOnDisk files;
  return files;
}

void BM_OpenEventWithItsModules(benchmark::State& state) {
  const std::string& path = Files().Path();
  int32_t segments = 0;
  for (auto _ : state) {
    velmora::SimEvent event{BenchState()};
    std::string status;
    if (!event.DataReadAll(path, status)) state.SkipWithError(status.c_str());
    event.Refresh();
    segments = event.TrackModule().SegmentCount();
  }
  state.counters["segments"] = segments;
}
BENCHMARK(BM_OpenEventWithItsModules)->Unit(benchmark::kMillisecond);

void BM_ReadEventFilesOnly(benchmark::State& state) {
  const std::string& path = Files().Path();
  for (auto _ : state) {
    velmora::SimEvent event{BenchState()};
    std::string status;
    if (!event.DataReadAll(path, status)) state.SkipWithError(status.c_str());
    benchmark::DoNotOptimize(event.TrackModule().ElementCount());
  }
}
BENCHMARK(BM_ReadEventFilesOnly)->Unit(benchmark::kMillisecond);

/// The opened, refreshed event the copies are taken of.
velmora::SimEvent& OpenEvent() {
  static velmora::SimEvent event{BenchState()};
  static bool opened = false;
  if (!opened) {
    std::string status;
    event.DataReadAll(Files().Path(), status);
    event.Refresh();
    opened = true;
  }
  return event;
}

void BM_CloneAll(benchmark::State& state) {
  velmora::SimEvent& event = OpenEvent();
  int32_t segments = 0;
  for (auto _ : state) {
    const std::unique_ptr<velmora::SimEvent> copy = event.CloneAll();
    segments = copy->TrackModule().SegmentCount();
  }
  state.counters["segments"] = segments;
}
BENCHMARK(BM_CloneAll)->Unit(benchmark::kMillisecond);

/// A dump of the event followed by extra one-line sections up to `sections` in all.
std::string DumpOfSections(int64_t sections) {
  static std::string packed;
  if (packed.empty()) {
    const std::string dump = std::filesystem::path(Files().Path()).parent_path().string() + "/packed.dmp";
    if (!OpenEvent().DataWriteDump(dump)) return {};
    std::ifstream in(dump, std::ios::binary);
    packed.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::string text = packed;
  int64_t present = 0;
  for (std::size_t at = text.find("\r\n~!~"); at != std::string::npos; at = text.find("\r\n~!~", at + 1)) ++present;
  for (int64_t n = present; n < sections; ++n) text += "~!~extra " + std::to_string(n) + ".txt\r\n[X]\t1\r\n";
  return text;
}

// Unpacking a dump of many sections: up to the dump's limit every file is written; beyond it the dump is
// refused before its sections are gathered, whatever its size.
void BM_UnpackDumpOfSections(benchmark::State& state) {
  const std::string folder = std::filesystem::path(Files().Path()).parent_path().string() + "/unpacked/";
  const std::string dump = folder.substr(0, folder.size() - 9) + "many.dmp";
  {
    std::ofstream out(dump, std::ios::binary | std::ios::trunc);
    out << DumpOfSections(state.range(0));
  }
  bool unpacked = false;
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    state.ResumeTiming();
    velmora::SimEvent event{BenchState()};
    try {
      unpacked = event.DataReadDump(dump, folder);
    } catch (...) {
      unpacked = false;
    }
  }
  state.counters["unpacked"] = unpacked ? 1 : 0;
}
BENCHMARK(BM_UnpackDumpOfSections)->Arg(1000)->Arg(1001)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_CloneEventAlone(benchmark::State& state) {
  velmora::SimEvent& event = OpenEvent();
  for (auto _ : state) benchmark::DoNotOptimize(event.Clone());
}
BENCHMARK(BM_CloneEventAlone)->Unit(benchmark::kMillisecond);

}  // namespace
