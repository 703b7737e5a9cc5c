// The chassis and suspension editors: one keystroke into a corner mass of the chassis editor (store,
// refresh and show of the whole chassis), and the suspension editor opened on a suspension whose six
// struts name six bump rubber files of the project folder, on the offscreen platform.
#include <benchmark/benchmark.h>

#include <QLineEdit>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "EditorBench.h"
#include "OffscreenApplication.h"
#include "editors/framework/EditorEnvironment.h"
#include "editors/framework/NumberBox.h"
#include "editors/framework/frmInput.h"
#include "editors/vehicle/InputChassis.h"
#include "editors/vehicle/InputSuspension.h"
#include "external/EngineServices.h"
#include "shell/AppSetting.h"
#include "shell/MMessage.h"
#include "shell/ShellHost.h"
#include "shell/widgets/WindowServices.h"
#include "suspension/SuspBumpRubber.h"
#include "suspension/Suspension.h"
#include "vehicle/Chassis.h"

namespace {

using namespace velmoraui::editors;

using editor_bench::YesHost;

struct Bench {
  Bench()
      : messages(app, host),
        folder(std::filesystem::temp_directory_path() / ("velmora-bench-suspension-" + std::to_string(::getpid()))),
        env{messages, app, windows, engine, [this] { return folder.string() + "/"; }, {}, {}, {}, {}, {}} {
    testing_support::OffscreenApplication();
    std::filesystem::create_directories(folder);
  }
  ~Bench() {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
  YesHost host;
  velmoraui::AppSetting app;
  velmoraui::MMessage messages;
  velmoraui::WindowServices windows;
  std::filesystem::path folder;
  velmora::EngineServices engine;
  EditorEnvironment env;
};

/// One keystroke into the front-left corner mass: the right corner follows, the chassis is stored,
/// refreshed and shown again with the typed text and caret put back.
void BM_ChassisMassKeystroke(benchmark::State& state) {
  Bench b;
  auto chassis = velmora::Chassis::CreateSampleChassis();
  frmInput dialog(b.env);
  dialog.Prepare(*chassis, 0, eInputModeModule);
  auto& editor = *dynamic_cast<InputChassis*>(dialog.Editor());
  NumberBox& box = editor.Box("CORNER MASS4");
  int i = 0;
  for (auto _ : state) {
    box.setText(QString::number(200 + (i++ % 50)));
    benchmark::DoNotOptimize(editor.LiveRefreshes());
  }
}
BENCHMARK(BM_ChassisMassKeystroke)->Unit(benchmark::kMicrosecond);

/// The suspension editor opened (Init, DataGet, Refresh) on a suspension whose two centre elements and
/// four corners each name a bump rubber file of their own.
void BM_SuspensionEditorOpenSixRubbers(benchmark::State& state) {
  Bench b;
  b.engine.SetProjectFolder(b.folder.string() + "/");
  auto suspension = std::make_unique<velmora::Suspension>();
  suspension->SetEnvironment(&b.engine);
  auto rubber = velmora::SuspBumpRubber::CreateSampleMetric();
  for (int p : {1, 2, 4, 5, 6, 7}) {
    const std::string name = "rubber" + std::to_string(p);
    rubber->SetFreeHeight(10 + p);
    rubber->DataWrite((b.folder / (name + ".rub")).string());
    suspension->SetBumpRubberComponentName(p, name);
  }
  suspension->Refresh();
  for (auto _ : state) {
    frmInput dialog(b.env);
    benchmark::DoNotOptimize(dialog.Prepare(*suspension, 0, eInputModeModule));
  }
}
BENCHMARK(BM_SuspensionEditorOpenSixRubbers)->Unit(benchmark::kMillisecond);

}  // namespace
