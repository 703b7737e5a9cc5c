// Opening the sample event through the main window's command, and laying 40 measured columns of 50,000
// logged rows over a 5 km lap of 1 m segments (5,000 states): the overlay as built (the distance column
// located once for every state), the same through one interpolation per value with every column handed
// over as loosely typed values (for comparison), and the import of the measured file itself.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "TestSupport.h"
#include "UiTestSupport.h"
#include "control/SimControl.h"
#include "foundation/DataChannels.h"
#include "foundation/UnitsClasses.h"
#include "foundation/UnitsConverter.h"
#include "main/MainCommands.h"
#include "results/COutputChannels.h"
#include "results/OverlayData.h"
#include "shell/CMRUFileList.h"
#include "shell/Services.h"
#include "sweeps/core/SweepPart.h"
#include "utilities/CImportColumnData.h"
#include "utilities/CInterpolate.h"

namespace {

namespace fs = std::filesystem;

constexpr int kColumns = 40;
constexpr int kRows = 50000;
constexpr int kStates = 5000;  // 5 km at 1 m
constexpr double kLap = 5000.0;

class NoEditors : public velmoraui::EditorHost {
public:
  velmoraui::EditOutcome Raise(velmora::DataComponent&, int32_t, int32_t) override { return {}; }
};
class NoMenu : public velmoraui::MruMenu {
public:
  void CreateItem(int32_t, bool) override {}
  void ShowItem(int32_t, const std::string&, const std::string&) override {}
};

void BM_OpenSampleEvent(benchmark::State& state) {
  testing_support::ScratchFolder home;
  testing_support::EnvScope settings("VELMORA_SETTINGS_DIR", home.File("settings"));
  testing_support::EnvScope data("XDG_DATA_HOME", home.File("data"));
  fs::create_directories(home.File("data"));
  fs::copy(std::string(VELMORA_SAMPLES_DIR) + "/single-seater", home.File("event"), fs::copy_options::recursive);
  ui_testing::RecordingHost host;
  auto program = std::make_unique<velmoraui::StartMain>(host);
  program->SetSweepPart(velmoraui::ProgramSweepPart());
  program->Init();
  program->AppSettingsGet();
  NoEditors editors;
  NoMenu menu;
  velmoraui::CMRUFileList recent;
  recent.Initialise(menu, 4, false, "Bench");
  velmoraui::MainCommands commands(*program, editors, recent, menu);
  const std::string path = home.File("event/sample.evt");
  for (auto _ : state) {
    if (!commands.EventOpen(path)) state.SkipWithError("the sample event did not open");
    host.calls.clear();
    host.statuses.clear();
  }
  program.reset();
}
BENCHMARK(BM_OpenSampleEvent)->Unit(benchmark::kMillisecond);

/// A catalogue on an engine list of its own, the results of a 5 km lap of 1 m segments, and a measured
/// file of 40 columns (the first the lap distance of a lap 2 % longer) imported once.
struct LoggedLap {
  LoggedLap()
      : engine(velmora::ChannelEnvironment{&units, [] { return 4; }, [this] { return folder; }}),
        channels(units, [this] { return folder; }) {
    velmora::MDataChannels::Init(engine);
    channels.Init(engine);
    ldis = channels.Item("LDIS")->Index();
    results.ReDim(platform::Bounds{0, channels.Count()}, platform::Bounds{0, kStates});
    for (int32_t k = 1; k <= kStates; ++k) results(ldis, k) = kLap * k / kStates;
    file = home.File("logged.asc");
    std::ofstream out(file, std::ios::binary);
    for (int i = 1; i <= 8; ++i) out << "comment\r\n";
    out << "Lap Distance";
    for (int c = 1; c < kColumns; ++c) out << "\tChannel " << c;
    out << "\r\nunits\r\n";
    for (int r = 0; r < kRows; ++r) {
      out << 1.02 * kLap * r / (kRows - 1);
      for (int c = 1; c < kColumns; ++c) out << '\t' << (r % 997) * 0.01 + c;
      out << "\r\n";
    }
    out.close();
    Import(importer);
  }
  void Import(bku::CImportColumnData& into) const {
    into.SetHeaderRow(9);
    into.SetFirstValueRow(11);
    into.SetDelimiter("\t");
    into.SetMaxColumns(kColumns + 1);
    into.SetFilepath(file);
    std::string status;
    if (!into.Import(status)) throw std::runtime_error(status);
  }
  testing_support::ScratchFolder home;
  std::string folder = home.File("project/");
  velmora::UnitsConverter units;
  velmora::DataChannels engine;
  velmoraui::COutputChannels channels;
  platform::DoubleArray results;
  int32_t ldis = 0;
  std::string file;
  bku::CImportColumnData importer;
};

LoggedLap& Lap() {
  static LoggedLap lap;
  return lap;
}

void BM_ImportLoggedFile(benchmark::State& state) {
  LoggedLap& lap = Lap();
  for (auto _ : state) {
    bku::CImportColumnData importer;
    lap.Import(importer);
    benchmark::DoNotOptimize(importer.DataRowCount());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(fs::file_size(lap.file)));
}
BENCHMARK(BM_ImportLoggedFile)->Unit(benchmark::kMillisecond);

void BM_OverlayResample(benchmark::State& state) {
  LoggedLap& lap = Lap();
  const velmoraui::OverlayContext context{lap.channels, lap.units, lap.ldis, velmoraui::kLapDistanceDefault};
  for (auto _ : state) {
    platform::DoubleArray results = lap.results;
    std::string problem;
    if (!velmoraui::ResampleOverlay(lap.importer, context, results, problem)) state.SkipWithError(problem.c_str());
    benchmark::DoNotOptimize(results.data());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kColumns * kStates);
}
BENCHMARK(BM_OverlayResample)->Unit(benchmark::kMillisecond);

/// For comparison: every column handed over as loosely typed values and one table interpolation per value.
void BM_OverlayResamplePerValue(benchmark::State& state) {
  LoggedLap& lap = Lap();
  const bku::CInterpolate interpolate;
  const double factor = lap.units.CFactor(velmora::eUCDistance);
  for (auto _ : state) {
    platform::DoubleArray x;
    velmoraui::Services::VariantToDoubleArray(x, lap.importer.ColumnData(0, -1));
    const double scale = x(kRows - 1) / lap.results(lap.ldis, kStates);
    platform::DoubleArray out(platform::Bounds{1, kColumns}, platform::Bounds{1, kStates});
    for (int32_t c = 0; c < kColumns; ++c) {
      platform::DoubleArray y;
      velmoraui::Services::VariantToDoubleArray(y, lap.importer.ColumnData(c, -1));
      for (int32_t k = 1; k <= kStates; ++k)
        out(c + 1, k) = interpolate.OneDLinearInterpolate(bku::eInterpExtrapolate, x, y,
                                                          lap.results(lap.ldis, k) * factor * scale);
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kColumns * kStates);
}
BENCHMARK(BM_OverlayResamplePerValue)->Unit(benchmark::kMillisecond);

}  // namespace
