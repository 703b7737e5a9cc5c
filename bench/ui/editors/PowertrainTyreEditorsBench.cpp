// The powertrain and tyre editors: a torque page of 40 rpm rows by 20 throttle columns shown and stored
// for each of 10 gears (as plain page code and through the engine editor's gear list), and a tyre whose
// four three-way tables are 41 x 10 x 11 loaded into the tyre editor, on the offscreen platform.
#include <benchmark/benchmark.h>

#include <QComboBox>

#include <string>

#include "EditorBench.h"
#include "OffscreenApplication.h"
#include "editors/framework/EditorEnvironment.h"
#include "editors/framework/GridModel.h"
#include "editors/framework/frmInput.h"
#include "editors/powertrain/InputEngine.h"
#include "editors/powertrain/TorquePage.h"
#include "editors/vehicle/InputTyre.h"
#include "external/EngineServices.h"
#include "foundation/UnitsClasses.h"
#include "platform/NumberText.h"
#include "powertrain/Engine.h"
#include "shell/AppSetting.h"
#include "shell/MMessage.h"
#include "shell/ShellHost.h"
#include "shell/widgets/WindowServices.h"
#include "vehicle/Tyre.h"

namespace {

using namespace velmoraui::editors;

using editor_bench::Bench;


platform::DoubleArray TorqueTable(int32_t rows, int32_t columns, int32_t pages) {
  platform::DoubleArray t(platform::Bounds{0, rows}, platform::Bounds{0, columns}, platform::Bounds{0, pages});
  for (int32_t p = 1; p <= pages; ++p) {
    for (int32_t r = 1; r <= rows; ++r) t(r, 0, p) = 500.0 * r;
    for (int32_t c = 1; c <= columns; ++c) t(0, c, p) = static_cast<double>(c) / columns;
    for (int32_t r = 1; r <= rows; ++r)
      for (int32_t c = 1; c <= columns; ++c) t(r, c, p) = 10.0 * p + r * 1.37 + c * 0.113;
  }
  return t;
}

/// Every page shown and, with each of its value cells retyped, stored back (power view, the costlier).
void BM_TorquePage40x20ShowAndStore10Gears(benchmark::State& state) {
  Bench b;
  const platform::DoubleArray start = TorqueTable(40, 20, 10);
  GridModel grid;
  const velmora::UnitsConverter& units = b.env.Units();
  for (auto _ : state) {
    platform::DoubleArray table = start;
    for (int32_t g = 1; g <= 10; ++g) {
      torquepage::Show(grid, table, g, false, units);
      grid.SetBulk(true);
      for (int32_t r = 3; r < grid.Rows(); ++r)
        for (int32_t c = 1; c < grid.Columns(); ++c)
          grid.SetText(r, c, QString::fromStdString(platform::NumberText(1000.0 * r + c)));
      grid.SetBulk(false);
      torquepage::Store(grid, table, g, false, units);
    }
    benchmark::DoNotOptimize(table.data());
  }
}
BENCHMARK(BM_TorquePage40x20ShowAndStore10Gears)->Unit(benchmark::kMillisecond);

/// The engine editor's gear list walked through 10 gears: each choice stores the page shown and shows the next.
void BM_EngineEditorGearWalk40x20x10(benchmark::State& state) {
  Bench b;
  velmora::Engine engine;
  engine.SetTorqueDataTables(velmora::eUCTorque_N_m, TorqueTable(40, 20, 10));
  frmInput dialog(b.env);
  dialog.Prepare(engine, 0, eInputModeModule);
  auto& editor = *dynamic_cast<InputEngine*>(dialog.Editor());
  for (auto _ : state) {
    for (int g = 1; g < 10; ++g) {
      editor.TorqueGrid().setData(editor.TorqueGrid().index(5, 3), QString::number(g * 11.5), Qt::EditRole);
      editor.GearList().setCurrentIndex(g);
    }
    editor.GearList().setCurrentIndex(0);
    benchmark::DoNotOptimize(editor.DataSet());
  }
}
BENCHMARK(BM_EngineEditorGearWalk40x20x10)->Unit(benchmark::kMillisecond);

platform::DoubleArray TyreTable(double scale) {
  platform::DoubleArray t(platform::Bounds{0, 41}, platform::Bounds{0, 10}, platform::Bounds{0, 11});
  for (int32_t p = 1; p <= 11; ++p) {
    t(0, 0, p) = p - 6.0;
    for (int32_t r = 1; r <= 41; ++r) t(r, 0, p) = r - 21.0;
    for (int32_t c = 1; c <= 10; ++c) t(0, c, p) = 1000.0 * c;
    for (int32_t r = 1; r <= 41; ++r)
      for (int32_t c = 1; c <= 10; ++c) t(r, c, p) = scale * (r - 21.0) * c + p;
  }
  return t;
}

/// The tyre editor showing a tyre whose lateral force, aligning torque, loaded and rolling radius tables
/// are 41 x 10 x 11.
void BM_TyreEditorLoad41x10x11(benchmark::State& state) {
  Bench b;
  velmora::Tyre tyre;
  tyre.SetLateralForceDataTable(TyreTable(100));
  tyre.SetAligningTorqueDataTable(TyreTable(2));
  tyre.SetLoadedRadiusDataTable(TyreTable(0.5));
  tyre.SetRollingRadiusDataTable(TyreTable(0.5));
  frmInput dialog(b.env);
  dialog.Prepare(tyre, 0, eInputModeModule);
  IInputUI& editor = *dialog.Editor();
  for (auto _ : state) benchmark::DoNotOptimize(editor.DataGet());
}
BENCHMARK(BM_TyreEditorLoad41x10x11)->Unit(benchmark::kMillisecond);

}  // namespace
