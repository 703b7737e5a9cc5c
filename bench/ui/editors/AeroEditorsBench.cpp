// The aero editors: one cell edit of a 20 x 20 aero map up to the redrawn 3-D plot, and one keystroke in
// a wind-tunnel offset box of the aero editor up to the totals refreshed (the aero with a map and a trim
// set of the project folder), on the offscreen platform with the plot control's software rendering.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>

#include <memory>
#include <string>

#include "EditorBench.h"
#include "OffscreenApplication.h"
#include "editors/framework/EditorEnvironment.h"
#include "editors/framework/GridModel.h"
#include "editors/framework/NumberBox.h"
#include "editors/framework/VelmoraGrid.h"
#include "editors/framework/frmInput.h"
#include "editors/vehicle/InputAero.h"
#include "editors/vehicle/InputAeroVar.h"
#include "external/EngineServices.h"
#include "shell/AppSetting.h"
#include "shell/MMessage.h"
#include "shell/ShellHost.h"
#include "shell/widgets/WindowServices.h"
#include "vehicle/Aero.h"
#include "vehicle/AeroTrimSet.h"
#include "vehicle/AeroVariable.h"

namespace {

using namespace velmoraui::editors;
using platform::Bounds;

using editor_bench::Bench;


platform::DoubleArray MapTable(int32_t n) {
  platform::DoubleArray t(Bounds{0, n}, Bounds{0, n}, Bounds{0, 3});
  for (int32_t p = 1; p <= 3; ++p) {
    for (int32_t j = 1; j <= n; ++j) t(0, j, p) = 5.0 * j;
    for (int32_t i = 1; i <= n; ++i) {
      t(i, 0, p) = 5.0 * i;
      for (int32_t j = 1; j <= n; ++j) t(i, j, p) = p + 0.01 * i * j + 0.1 * (i - j);
    }
  }
  return t;
}

/// A 20 x 20 map shown in 3-D: each iteration types one cell, which redraws the plot of its page.
void BM_AeroMapCellEditTo3DPlot20x20(benchmark::State& state) {
  Bench b;
  velmora::AeroVariable map;
  map.SetAeroDataTables(MapTable(20));
  map.Refresh();
  frmInput dialog(b.env);
  dialog.Prepare(map, 0, eInputModeModule);
  auto& editor = *dynamic_cast<InputAeroVar*>(dialog.Editor());
  editor.resize(editor.size());
  editor.show();
  editor.Option3D().setChecked(true);
  GridModel& grid = editor.Grid().Model();
  int k = 0;
  for (auto _ : state) {
    grid.setData(grid.index(8, 7), QString::number(1.5 + 0.01 * (++k % 50)), Qt::EditRole);
    benchmark::DoNotOptimize(editor.PlotHasData());
  }
}
BENCHMARK(BM_AeroMapCellEditTo3DPlot20x20)->Unit(benchmark::kMillisecond);

/// The aero editor with a 20 x 20 map and a trim set with a list and a grid: each iteration is one
/// keystroke in the front wind-tunnel offset box, which stores every box, refreshes the aero and shows
/// the totals.
void BM_AeroOffsetKeystrokeLiveRefresh(benchmark::State& state) {
  Bench b;
  QTemporaryDir folder;
  const std::string path = QDir(folder.path()).absolutePath().toStdString() + "/";
  b.engine.SetProjectFolder(path);
  b.env.projectFolder = [path] { return path; };
  velmora::AeroVariable map;
  map.SetAeroDataTables(MapTable(20));
  map.DataWrite(path + "map.ext");
  velmora::AeroTrimSet trims;
  velmora::AeroTrimSet::ItemArray list(Bounds{0, 10});
  for (int32_t i = 1; i <= 10; ++i) {
    list(i) = std::make_shared<velmora::AeroTrimItem>();
    list(i)->SetName("item " + std::to_string(i));
    list(i)->SetCzF(0.01 * i);
  }
  trims.SetTrimListItems(list);
  velmora::AeroTrimSet::ItemArray grid(Bounds{0, 5}, Bounds{0, 5});
  platform::StringArray front(Bounds{0, 5}), rear(Bounds{0, 5});
  for (int32_t i = 1; i <= 5; ++i) {
    front(i) = "F" + std::to_string(i);
    rear(i) = "R" + std::to_string(i);
    for (int32_t j = 1; j <= 5; ++j) {
      grid(i, j) = std::make_shared<velmora::AeroTrimItem>();
      grid(i, j)->SetIsAvailable(true);
    }
  }
  trims.SetTrimGridItems(grid);
  trims.SetTrimGridNamesFront(front);
  trims.SetTrimGridNamesRear(rear);
  trims.DataWrite(path + "trims.trm");
  velmora::Aero aero;
  aero.SetEnvironment(&b.engine);
  aero.SetIsFixedAero(false);
  aero.SetAeroVariableComponentName("map");
  aero.SetAeroTrimSetComponentName("trims");
  platform::StringArray selected(Bounds{0, 2});
  selected(1) = "item 3";
  selected(2) = "item 7";
  aero.SetAeroTrimListSelections(selected);
  aero.Refresh();
  frmInput dialog(b.env);
  dialog.Prepare(aero, 0, eInputModeModule);
  auto& editor = *dynamic_cast<InputAero*>(dialog.Editor());
  QLineEdit& box = editor.OffsetBox(0);
  box.setText("0.1");
  bool longer = false;
  for (auto _ : state) {
    longer = !longer;
    if (longer)
      box.insert("5");
    else
      box.backspace();
    benchmark::DoNotOptimize(aero.OffsetCzf());
  }
}
BENCHMARK(BM_AeroOffsetKeystrokeLiveRefresh)->Unit(benchmark::kMicrosecond);

}  // namespace
