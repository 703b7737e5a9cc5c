// Printing a table of 10,000 states by 40 channels to a PDF printer, page after page, and how much the
// process grew while it did (the pages are made in turn, none kept for another): written into the file
// directly, as a printer making a PDF file has it, and painted through Qt's PDF writer (any other device).
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <QPdfWriter>
#include <QPrinter>

#include <cmath>
#include <cstdio>

#include "../BenchCatalogue.h"
#include "OffscreenApplication.h"
#include "results/PrintLayout.h"
#include "results/dialogs/PrintDocument.h"
#include "results/view/VelmoraTable.h"

namespace {

long MaxRssKb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

/// Prints the table on the device `print` makes for each round, to the file at the path it is given.
template <class Print>
void PrintTable(benchmark::State& state, const Print& print) {
  testing_support::OffscreenApplication();
  bench_ui::Catalogue e;
  int shown = 0;
  for (const auto& c : e.catalogue)
    if (shown < 40 && c->Index() % 7 == 0) {
      c->SetStatus(-1);
      ++shown;
    }
  platform::DoubleArray lap(platform::Bounds{1, 298}, platform::Bounds{1, 10000});
  for (int32_t s = 1; s <= 10000; ++s)
    for (int32_t c = 1; c <= 298; ++c) lap(c, s) = std::sin(0.0007 * s * (1 + c % 7)) * c;
  velmoraui::VelmoraTable table(e.catalogue, e.units);
  table.DisplayTable(lap);
  velmoraui::PrintDocument document(
      velmoraui::printing::MakePageHeader("Velmora", "1.0.0", "/p/bench.evt", "12:00", "17 Dec 2026"));
  document.SetTable(&table.Model());
  const std::string path = "/tmp/velmora-bench-print-" + std::to_string(::getpid()) + ".pdf";
  const long before = MaxRssKb();
  int pages = 0;
  for (auto _ : state) pages = print(document, QString::fromStdString(path));
  state.counters["pages"] = pages;
  state.counters["rss_growth_MB"] = static_cast<double>(MaxRssKb() - before) / 1024.0;
  std::remove(path.c_str());
}
void BM_PrintTable_10000x40(benchmark::State& state) {
  PrintTable(state, [](const velmoraui::PrintDocument& document, const QString& path) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    return document.Paint(printer);
  });
}
BENCHMARK(BM_PrintTable_10000x40)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PrintTable_10000x40_Painted(benchmark::State& state) {
  PrintTable(state, [](const velmoraui::PrintDocument& document, const QString& path) {
    QPdfWriter writer(path);
    writer.setResolution(1200);
    writer.setPageLayout(QPrinter(QPrinter::HighResolution).pageLayout());
    return document.Paint(writer);
  });
}
BENCHMARK(BM_PrintTable_10000x40_Painted)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
