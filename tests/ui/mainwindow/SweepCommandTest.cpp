// The main window's "&Parameter Sweep...": the sweep window shown modally, made once and kept, and the
// engine's progress and status routed to it while the sweep-running flag is set (and only then).
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../UiTestSupport.h"
#include "OffscreenApplication.h"
#include "TestSupport.h"
#include "control/SimControl.h"
#include "mainwindow/WindowedHost.h"
#include "mainwindow/frmMain.h"
#include "platform/MessageSink.h"
#include "session/StartMain.h"
#include "shell/widgets/ShellWindows.h"
#include "shell/widgets/WindowServices.h"
#include "shell/widgets/frmAbout.h"
#include "sweeps/core/SweepPart.h"
#include "sweeps/window/frmSweep.h"

namespace {

namespace fs = std::filesystem;

/// Modal dialogs in the user's place: each is handed to the test while shown, then closed.
class DialogDriver final : public velmoraui::WindowServices {
public:
  std::function<void(QDialog&)> onDialog;
  // Addresses in the order shown, not owned here. A dialog opened twice is entered twice, so the
  // size counts openings and equal entries mean a reused window.
  std::vector<QDialog*> shown;
  bool modal = false;
  int ExecDialog(QDialog& dialog) override {
    shown.push_back(&dialog);
    // Modality is read as the caller set it, before show(). Because show() returns at once where
    // exec() would wait for the user, the test carries on without input; the events are then
    // processed so that the dialog is up when the hook looks at it.
    modal = dialog.isModal();
    dialog.show();
    QApplication::processEvents();
    if (onDialog) onDialog(dialog);
    dialog.reject();
    return QDialog::Rejected;
  }
};

// Starts the whole program for each test on a scratch copy of a sample project, with dialogs,
// message boxes and the splash answered without a user. Tests trigger commands through Main() and
// read what was shown from driver_.
class SweepCommand : public ::testing::Test {
protected:
  void SetUp() override {
    testing_support::OffscreenApplication();
    fs::create_directories(home_.File("data"));
    host_ = std::make_unique<velmoraui::WindowedHost>();
    program_ = std::make_unique<velmoraui::StartMain>(*host_);
    program_->SetSweepPart(velmoraui::ProgramSweepPart());
    auto driver = std::make_unique<DialogDriver>();
    // The raw pointer is taken before ownership moves to the host, and is good only while the host
    // keeps these services.
    driver_ = driver.get();
    ASSERT_TRUE(host_->SetServices(std::move(driver)));
    host_->SetProgram(*program_);
    host_->SetColourDepth([] { return 32; });
    // Each message box is answered with its default button, so none waits for a click.
    host_->Windows().SetMessageBoxShower([](QWidget*, const std::string&, int style, const std::string&) {
      return static_cast<int>(platform::DefaultButton(style));
    });
    fs::create_directories(home_.File("project"));
    fs::copy(std::string(VELMORA_SAMPLES_DIR) + "/single-seater", home_.File("project"), fs::copy_options::recursive);
    // The timer is armed before Main() because the splash comes up during the start. It fires
    // once, about 20 ms later, when events are processed, and does nothing if no splash is there.
    closer_.setSingleShot(true);
    QObject::connect(&closer_, &QTimer::timeout, [this] {
      if (host_->Windows().About()) host_->Windows().CloseSplash();
    });
    closer_.start(20);
    ASSERT_EQ(program_->Main(ui_testing::Arguments({})), std::nullopt);
    QApplication::processEvents();
  }
  // The program was built on a reference to the host, so it must be destroyed first; the host is
  // released before either goes.
  void TearDown() override {
    host_->Release();
    program_.reset();
    host_.reset();
  }
  velmoraui::frmMain& Main() const { return *host_->Main(); }

  // Must stay the first member: the two environment scopes below call home_.File() in their
  // initialisers, and members are built in declaration order. They are also undone before the
  // folder object goes.
  testing_support::ScratchFolder home_;
  testing_support::EnvScope settings_{"VELMORA_SETTINGS_DIR", home_.File("settings")};
  testing_support::EnvScope data_{"XDG_DATA_HOME", home_.File("data")};
  std::unique_ptr<velmoraui::WindowedHost> host_;
  std::unique_ptr<velmoraui::StartMain> program_;
  DialogDriver* driver_ = nullptr;
  QTimer closer_;
};

TEST_F(SweepCommand, ShowsTheSweepWindowModallyAndKeepsIt) {
  EXPECT_EQ(Main().SweepWindow(), nullptr) << "made on first use";
  QAction* command = Main().Action("mnuParamSweep");
  ASSERT_NE(command, nullptr);
  EXPECT_EQ(command->text().toStdString(), "&Parameter Sweep...");
  ASSERT_TRUE(command->isEnabled());
  std::string title;
  driver_->onDialog = [&](QDialog& d) { title = d.windowTitle().toStdString(); };
  command->trigger();
  ASSERT_EQ(driver_->shown.size(), 1u);
  EXPECT_TRUE(driver_->modal);
  EXPECT_EQ(title, "Parameter Sweep");
  velmoraui::frmSweep* first = Main().SweepWindow();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(static_cast<QDialog*>(first), driver_->shown[0]);
  // Reopened: the same window with the same set-up.
  first->Setup().SetDimensionCount(1);
  // The changed dimension count marks the set-up, so the second opening must show both the same
  // address and the kept state.
  command->trigger();
  ASSERT_EQ(driver_->shown.size(), 2u);
  EXPECT_EQ(Main().SweepWindow(), first);
  EXPECT_EQ(first->Setup().DimensionCount(), 1);
}

TEST_F(SweepCommand, TheEnginesProgressAndStatusReachTheWindowOnlyDuringASweep) {
  // The window is made on first use, so the command has to run before SweepWindow() can be
  // dereferenced. The driver has already rejected the dialog by then, so the routing below is
  // checked on a closed but kept window.
  Main().Action("mnuParamSweep")->trigger();
  velmoraui::frmSweep& sweep = *Main().SweepWindow();
  velmora::SimControl& engine = program_->Engine();
  // No sweep: the sweep window hears nothing.
  engine.RunProgress.Raise(30);
  engine.StatusMessage.Raise("Lap run");
  // The bar still at its minimum shows that the 30 was not passed on, while the status bar did get
  // its text.
  EXPECT_EQ(sweep.RunBar().value(), sweep.RunBar().minimum());
  EXPECT_TRUE(sweep.RunStatus().text().isEmpty());
  EXPECT_EQ(Main().Panel("status")->text().toStdString(), "Lap run");
  // A sweep runs: progress and status go to the sweep window, the status also to the status bar.
  program_->App().Sweeping = true;
  engine.RunProgress.Raise(40);
  engine.StatusMessage.Raise("Solving segment 12");
  EXPECT_EQ(sweep.RunBar().value(), 40);
  EXPECT_EQ(sweep.RunStatus().text().toStdString(), "Solving segment 12");
  EXPECT_EQ(Main().Panel("status")->text().toStdString(), "Solving segment 12");
  // The run routine's own status during a sweep.
  host_->SweepDisplayRunStatus("Exporting data...");
  EXPECT_EQ(sweep.RunStatus().text().toStdString(), "Exporting data...");
  program_->App().Sweeping = false;
  engine.RunProgress.Raise(80);
  // The 80 comes after the flag is cleared, so the bar keeps the 40 from the sweep.
  EXPECT_EQ(sweep.RunBar().value(), 40);
}

}  // namespace
