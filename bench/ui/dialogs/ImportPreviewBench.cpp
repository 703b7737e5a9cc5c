// The column import format's preview refresh of a 50 MB logger export (header on line 9, 12 TAB-separated
// channels, about 420,000 lines): the preview's import of the file's start, the dialog's whole refresh
// (raw view and grid included), and, for comparison, the whole file imported as each refresh did before.
#include <benchmark/benchmark.h>

#include <QLineEdit>
#include <QRadioButton>

#include <cstdio>
#include <fstream>
#include <string>

#include "OffscreenApplication.h"
#include "results/ImportFormat.h"
#include "results/dialogs/ResultsDialogServices.h"
#include "results/dialogs/frmImportFormat.h"
#include "shell/widgets/WindowServices.h"
#include "utilities/CImportColumnData.h"

namespace {

namespace importformat = velmoraui::importformat;

/// The log, written once into /dev/shm (else /tmp).
const std::string& LogFile() {
  static const std::string path = [] {
    const std::string folder = std::ifstream("/dev/shm/.").good() ? "/dev/shm/" : "/tmp/";
    const std::string p = folder + "velmora-bench-log-" + std::to_string(::getpid()) + ".asc";
    std::ofstream out(p, std::ios::binary);
    for (int i = 1; i <= 8; ++i) out << "comment line " << i << "\r\n";
    for (int c = 0; c < 12; ++c) out << (c ? "\t" : "") << "Channel " << c;
    out << "\r\n";
    for (int c = 0; c < 12; ++c) out << (c ? "\t" : "") << "unit";
    out << "\r\n";
    char field[32];
    std::size_t written = 0;
    for (long r = 0; written < 50u * 1024 * 1024; ++r) {
      std::string line;
      for (int c = 0; c < 12; ++c) {
        std::snprintf(field, sizeof field, "%s%.4f", c ? "\t" : "", 0.001 * r * (c + 1) + 100.0);
        line += field;
      }
      line += "\r\n";
      out << line;
      written += line.size();
    }
    std::atexit([] { std::remove(LogFile().c_str()); });
    return p;
  }();
  return path;
}

void BM_Preview_50MB(benchmark::State& state) {
  const std::string& path = LogFile();
  bku::CImportColumnData importer;
  importer.SetFilepath(path);
  importformat::PreviewResult r;
  for (auto _ : state) {
    r = importformat::Preview(importer, "9", "11", importformat::eDelimTab, "");
    benchmark::DoNotOptimize(r.imported);
  }
  state.counters["rows_shown"] = importer.DataRowCount();
  state.counters["file_MB"] = static_cast<double>(r.file.size) / (1024.0 * 1024.0);
  if (!r.imported) state.SkipWithError(r.status.c_str());
}
BENCHMARK(BM_Preview_50MB)->Unit(benchmark::kMillisecond);

void BM_DialogRefresh_50MB(benchmark::State& state) {
  testing_support::OffscreenApplication();
  velmoraui::WindowServices windows;
  velmoraui::ResultsDialogServices services(windows);
  velmoraui::frmImportFormat dialog(LogFile(), services);
  // Custom holding a TAB reads the file as Tab does, so every change below previews the file's start.
  dialog.CustomBox()->setText("\t");
  bool custom = false;
  for (auto _ : state) {
    // One change of the delimiter option: one refresh.
    custom = !custom;
    dialog.DelimiterOption(custom ? importformat::eDelimCustom : importformat::eDelimTab)->setChecked(true);
  }
  state.counters["refreshes"] = dialog.RefreshCount();
}
BENCHMARK(BM_DialogRefresh_50MB)->Unit(benchmark::kMillisecond);

void BM_WholeFileImport_50MB(benchmark::State& state) {
  bku::CImportColumnData importer;
  importer.SetFilepath(LogFile());
  importer.SetHeaderRow(9);
  importer.SetFirstValueRow(11);
  importer.SetDelimiter("\t");
  for (auto _ : state) {
    std::string status;
    benchmark::DoNotOptimize(importer.Import(status));
  }
  state.counters["rows"] = importer.DataRowCount();
}
BENCHMARK(BM_WholeFileImport_50MB)->Unit(benchmark::kMillisecond);

}  // namespace
