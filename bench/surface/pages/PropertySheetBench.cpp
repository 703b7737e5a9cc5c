// Every click in the property sheet rebuilds the topic tree and binds the new page: one click
// between two view nodes, with 1, 10 and 100 data sets (5 nodes each) on the offscreen platform.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDialog>
#include <QTreeWidget>
#include <cstdlib>
#include <memory>

#include "control/Surface.h"
#include "control/pages/PageServices.h"
#include "control/pages/ppgSurface.h"

namespace {

// Times a click in the property sheet, from selecting a tree node until the pending events are
// handled. The application must exist before the sheet, and the surface and dialog services are
// declared ahead of the sheet so that they are destroyed after it.
QApplication& App() {
  // QApplication keeps references to argc and argv, so they must live as long as it does.
  static int argc = 1;
  static char name[] = "property-sheet-bench";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    return new QApplication(argc, argv);
  }();
  return *app;
}

// Answers each request as a cancelled dialog would, so nothing waits for a user.
class NoDialogs : public bksurface::pages::IPageServices {
public:
  bool ChooseColor(int32_t&, QWidget*) override { return false; }
  bool ChooseFont(bksurface::pages::PageFont&, QWidget*) override { return false; }
  QString InputBox(const QString&, const QString&, const QString&, QWidget*) override { return {}; }
  void ShowMessage(const QString&, QWidget*) override {}
  int Exec(QDialog&) override { return 0; }
};

void BM_ClickRebuildsTreeAndBindsPage(benchmark::State& state) {
  App();
  const auto count = static_cast<int32_t>(state.range(0));
  auto surface = std::make_unique<bksurface::Surface>();
  surface->InitProperties();
  surface->DataSets().SetCount(count);
  NoDialogs services;
  bksurface::pages::ppgSurface sheet(*surface, services);
  const QString keys[2] = {QStringLiteral("Main View %1").arg(count - 1), QStringLiteral("Resampling 0")};
  int n = 0;
  for (auto _ : state) {
    // The low bit of n alternates the two keys; selecting the node that is already current would
    // not signal a change.
    sheet.Tree().setCurrentItem(sheet.Node(keys[n++ & 1]));
    // Work queued by the click is run here, inside the timing.
    QCoreApplication::processEvents();
    benchmark::DoNotOptimize(sheet.PageKey());
  }
  state.counters["nodes"] = static_cast<double>(10 + 5 * count);
}
BENCHMARK(BM_ClickRebuildsTreeAndBindsPage)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);

}  // namespace
