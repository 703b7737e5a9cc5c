// The run in the window as a task: Run, Go returns while the sample lap runs on a worker thread, the engine's
// events reach the window on its own thread, and the run's end comes back there; during the run only what a
// run allows is usable, the options dialog opened and applied meanwhile does not hold the run up, Cancel
// (from the progress window, or at once after Go) and Exit end it; a run the program makes by itself runs its
// engine part on a worker too while the window's messages go on, and an engine's message box from the worker
// never holds the run up.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "../UiTestSupport.h"
#include "MainWindowTestSupport.h"
#include "control/SimControl.h"
#include "main/CommandState.h"
#include "mainwindow/frmMain.h"
#include "platform/MessageSink.h"
#include "results/RunHistory.h"
#include "results/model/ResultsModel.h"
#include "results/view/ProgramViews.h"
#include "results/view/VelmoraGraph.h"
#include "results/view/VelmoraHistory.h"
#include "results/view/VelmoraTrackMap.h"
#include "shell/StartMain.h"
#include "shell/task/RunTask.h"
#include "shell/widgets/ShellWindows.h"
#include "shell/widgets/WindowServices.h"
#include "shell/widgets/frmProgress.h"
#include "shell/widgets/frmSettings.h"

namespace {

using mainwindow_testing::CopySample;
using mainwindow_testing::RememberRecent;

/// Modal dialogs run by the test (none: closed at once).
class DialogWindows final : public velmoraui::WindowServices {
public:
  std::function<int(QDialog&)> exec;
  int ExecDialog(QDialog& dialog) override { return exec ? exec(dialog) : QDialog::Rejected; }
};

/// The threads the engine raised its progress on (the run's) and the window took it on (the relay's).
struct Threads {
  std::mutex mutex;
  std::set<std::thread::id> raised;
  std::set<std::thread::id> handled;
  void Raised() {
    const std::lock_guard lock(mutex);
    raised.insert(std::this_thread::get_id());
  }
};

class RunInTheWindow : public mainwindow_testing::MainWindowFixture<DialogWindows> {
protected:
  void StartWithSample() {
    event_ = CopySample(home_.File("project/"));
    RememberRecent(event_);
    CloseSplashSoon();
    ASSERT_EQ(program_->Main(ui_testing::Arguments({})), std::nullopt);
    ASSERT_EQ(program_->Event()->Filepath(), event_);
    QApplication::processEvents();
    boxes_.clear();
  }
  /// Records the threads of the progress: raised by the engine, taken by the window.
  void WatchThreads() {
    program_->Engine().RunProgress.Subscribe([this](double) { threads_.Raised(); });
    program_->EngineEvents().RunProgress.Subscribe(
        [this](double) { threads_.handled.insert(std::this_thread::get_id()); });
  }
  /// The menu entries enabled now that run a command (menus and separators left out).
  std::set<std::string> EnabledCommands() const {
    std::set<std::string> enabled;
    for (const auto& [name, entry] : velmoraui::CommandStateOf(Main().CommandInputsNow()).entries) {
      QAction* action = Main().Action(name);
      if (action == nullptr || action->menu() != nullptr || action->isSeparator()) continue;
      // The History entries are the run history's context menu, which is disabled with the history itself.
      if (name.rfind("mnuDataHistory", 0) == 0) continue;
      if (action->isEnabled()) enabled.insert(name);
    }
    return enabled;
  }
  velmoraui::frmProgress* Progress() const { return host_->Windows().Progress(); }

  std::string event_;
  Threads threads_;
};

TEST_F(RunInTheWindow, GoReturnsWhileTheLapRunsAndItsEventsAndEndReachTheWindowOnItsThread) {
  StartWithSample();
  WatchThreads();
  QSignalSpy ended(&Main().ResultsShown(), &velmoraui::ResultsModel::RunEnded);
  bool runningAtTheEnd = true;
  QObject::connect(&Main().ResultsShown(), &velmoraui::ResultsModel::RunEnded,
                   [&] { runningAtTheEnd = program_->App().Running; });
  Trigger("mnuGo");
  // Go has returned: the run goes on, the window is the user's.
  EXPECT_TRUE(program_->App().Running);
  ASSERT_NE(Main().RunInProgress(), nullptr);
  ASSERT_NE(Progress(), nullptr);
  EXPECT_TRUE(Progress()->isVisible());
  // What a run allows, and only that: Exit, Options and Help; the history disabled.
  EXPECT_EQ(EnabledCommands(), (std::set<std::string>{"mnuExit", "mnuSettings", "mnuHTopics", "mnuHelpAbout"}));
  EXPECT_FALSE(Main().History().isEnabled());
  EXPECT_FALSE(Main().ToolbarAction("config")->isEnabled());
  EXPECT_FALSE(Main().ToolbarAction("go")->isEnabled());
  WaitForRunEnd();

  EXPECT_EQ(Main().RunInProgress(), nullptr);
  EXPECT_EQ(Progress(), nullptr) << "unloaded at the end";
  EXPECT_TRUE(program_->App().ResultsAvailable);
  EXPECT_FALSE(Main().LapTimeLabel().text().isEmpty());
  EXPECT_EQ(Main().Panel("status")->text(), "Finished run");
  EXPECT_FALSE(Main().RunLog().toPlainText().isEmpty()) << "the run's log lines";
  EXPECT_GT(Main().TrackMap().CursorRow(), 0) << "the cursor followed the run";
  // The engine raised its progress on the run's thread only; the window took it on its own only.
  ASSERT_FALSE(threads_.raised.empty());
  EXPECT_EQ(threads_.raised.count(std::this_thread::get_id()), 0u);
  EXPECT_EQ(threads_.handled, (std::set<std::thread::id>{std::this_thread::get_id()}));
  // One results object: the window's model, the program and the history hold the same.
  ASSERT_EQ(ended.count(), 1);
  EXPECT_FALSE(runningAtTheEnd);
  EXPECT_EQ(Main().ResultsShown().Results(), program_->CurrentResults());
  ASSERT_EQ(program_->History().RunCount(), 1);
  EXPECT_EQ(program_->History().Run(1)->Results(), program_->CurrentResults());
  EXPECT_GT(Main().ResultsShown().rowCount(), 0);
  // The views follow the end of the run: the plot draws it, and the commands are back.
  QApplication::processEvents();
  ASSERT_NE(Main().Views()->CurrentPlot(), nullptr);
  EXPECT_FALSE(Main().Views()->CurrentPlot()->Scene().lines.empty());
  EXPECT_TRUE(Main().Action("mnuGo")->isEnabled());
  EXPECT_TRUE(Main().History().isEnabled());
  Picture(Main(), "run-ended");
}

// With results shown, the next run leaves them as they are until it ends: the views (of every kind) are drawn
// again from them meanwhile (here by a resize, which resets the panes with the track map), and the run's end
// brings its own results to the model, the program and the history at once.
TEST_F(RunInTheWindow, TheViewsKeepTheLastResultsDuringTheNextRunAndFollowItsEnd) {
  StartWithSample();
  Trigger("mnuGo");
  WaitForRunEnd();
  // The lap waits on its thread until the window has been drawn again meanwhile.
  std::atomic<bool> lapMayGo{false};
  program_->SetRunStarter([this, &lapMayGo] {
    QElapsedTimer clock;
    clock.start();
    while (!lapMayGo && clock.elapsed() < 30000) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    program_->Engine().RunStart();
  });
  for (const char* kind : {"mnuTable", "mnuReport", "mnuGraph"}) {
    SCOPED_TRACE(kind);
    Trigger(kind);
    const velmoraui::SharedResults before = Main().ResultsShown().Results();
    lapMayGo = false;
    Trigger("mnuGo");
    const int redraws = Main().RedrawCount();
    Main().resize(Main().width() + 20, Main().height() + 10);
    QApplication::processEvents();
    ASSERT_TRUE(program_->App().Running);
    EXPECT_GT(Main().RedrawCount(), redraws) << "drawn during the run";
    EXPECT_EQ(Main().ResultsShown().Results(), before) << "the last run's results until this one ends";
    EXPECT_TRUE(Main().TrackMap().PictureShown()) << "the map drawn again from its own copy";
    lapMayGo = true;
    WaitForRunEnd();
    QApplication::processEvents();
    EXPECT_NE(Main().ResultsShown().Results(), before);
    EXPECT_EQ(Main().ResultsShown().Results(), program_->CurrentResults());
    EXPECT_EQ(Main().ResultsShown().Reference(), program_->ReferenceResults());
    EXPECT_EQ(program_->History().Run(program_->History().RunCount())->Results(), program_->CurrentResults());
  }
  program_->SetRunStarter({});
}

// The options dialog opened during the run: the run ends while it is still open (its own message loop
// taking the run's end), and what it does meanwhile is safe: Reset Splitters redraws the panes, Apply
// resets the interface and refuses a new project folder.
TEST_F(RunInTheWindow, TheOptionsDialogOpenedDuringTheRunDoesNotHoldItUp) {
  StartWithSample();
  const std::string folder = program_->Engine().ProjectFolder();
  bool runningWhenOpened = false;
  bool endedWhileOpen = false;
  windows_->exec = [&](QDialog& dialog) {
    auto* options = qobject_cast<velmoraui::frmSettings*>(&dialog);
    if (options == nullptr) return static_cast<int>(QDialog::Rejected);
    runningWhenOpened = program_->App().Running;
    QTest::mouseClick(options->ResetSplittersButton(), Qt::LeftButton);
    options->ProjectFolderBox()->setText(QString::fromStdString(home_.File("")));
    QTest::mouseClick(options->ApplyButton(), Qt::LeftButton);
    QElapsedTimer clock;
    clock.start();
    while (program_->App().Running && clock.elapsed() < 30000)
      QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    endedWhileOpen = !program_->App().Running;
    return static_cast<int>(QDialog::Rejected);
  };
  Trigger("mnuGo");
  Trigger("mnuSettings");
  EXPECT_TRUE(runningWhenOpened);
  EXPECT_TRUE(endedWhileOpen) << "the run went on while the dialog was open";
  EXPECT_TRUE(program_->App().ResultsAvailable);
  EXPECT_EQ(program_->Engine().ProjectFolder(), folder);
  EXPECT_NE(Boxes().find("The project folder cannot change while a run is in progress."), std::string::npos) << Boxes();
}

TEST_F(RunInTheWindow, CancelEndsTheRunSilently) {
  StartWithSample();
  struct Case {
    const char* what;
    std::function<void()> cancel;
  };
  const Case cases[] = {
      {"at once after Go, before the lap cleared its own request", [this] { Main().RunInProgress()->Cancel(); }},
      {"by the progress window's Cancel", [this] { QTest::mouseClick(Progress()->CancelButton(), Qt::LeftButton); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    boxes_.clear();
    Trigger("mnuGo");
    ASSERT_TRUE(program_->App().Running);
    c.cancel();
    WaitForRunEnd();
    EXPECT_FALSE(program_->App().ResultsAvailable) << "the lap was cancelled";
    EXPECT_EQ(program_->History().RunCount(), 0);
    EXPECT_TRUE(boxes_.empty()) << Boxes();
    EXPECT_EQ(Main().Panel("status")->text(), "Finished run");
    EXPECT_EQ(Progress(), nullptr);
    EXPECT_TRUE(Main().Action("mnuGo")->isEnabled());
  }
  // The next run is not cancelled by the ones before.
  Trigger("mnuGo");
  WaitForRunEnd();
  EXPECT_TRUE(program_->App().ResultsAvailable);
}

TEST_F(RunInTheWindow, ExitDuringTheRunCancelsItAndClosesOnceItHasEnded) {
  StartWithSample();
  QSignalSpy closed(&Main(), &velmoraui::frmMain::Closed);
  Trigger("mnuGo");
  Trigger("mnuExit");
  EXPECT_TRUE(Main().isVisible()) << "the window waits for the run";
  EXPECT_TRUE(Main().ClosePending());
  EXPECT_EQ(closed.count(), 0);
  WaitForRunEnd();
  QApplication::processEvents();
  EXPECT_EQ(closed.count(), 1);
  EXPECT_TRUE(Main().Unloaded());
  EXPECT_FALSE(Main().isVisible());
  EXPECT_FALSE(program_->App().ResultsAvailable) << "the run was asked to end";
  EXPECT_TRUE(boxes_.empty()) << Boxes();
}

TEST_F(RunInTheWindow, TheWarningLightOpensTheLogOnlyOnceTheRunHasEnded) {
  StartWithSample();
  const auto logs = [this] { return std::count(commands_.begin(), commands_.end(), std::string("mnuShowLog")); };
  Trigger("mnuGo");
  QTest::mouseDClick(Main().Panel("warning"), Qt::LeftButton);
  EXPECT_EQ(logs(), 0) << "the run writes its log";
  WaitForRunEnd();
  QTest::mouseDClick(Main().Panel("warning"), Qt::LeftButton);
  EXPECT_EQ(logs(), 1);
}

// A run the program makes by itself (as for a sweep or an auto run): DoRun returns once the run has ended,
// its engine part having run on a worker while the window's messages went on.
TEST_F(RunInTheWindow, ARunTheProgramMakesItselfRunsItsEngineOnAWorkerWhileTheWindowGoesOn) {
  StartWithSample();
  WatchThreads();
  int ticks = 0;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] { ticks += program_->App().Running ? 1 : 0; });
  timer.start(1);
  program_->DoRun();
  EXPECT_FALSE(program_->App().Running);
  EXPECT_TRUE(program_->App().ResultsAvailable);
  EXPECT_GT(ticks, 0) << "the window's messages ran during the run";
  ASSERT_FALSE(threads_.raised.empty());
  EXPECT_EQ(threads_.raised.count(std::this_thread::get_id()), 0u);
  EXPECT_EQ(threads_.handled, (std::set<std::thread::id>{std::this_thread::get_id()}));
  EXPECT_FALSE(Main().EngineRunning());
}

// A message box the engine raises on the run's thread is shown by the window once it gets to it; the run
// does not wait for the user.
TEST_F(RunInTheWindow, AnEngineMessageBoxDuringTheRunDoesNotHoldItUp) {
  StartWithSample();
  std::vector<std::thread::id> shownOn;
  host_->Windows().SetMessageBoxShower([&](QWidget*, const std::string& prompt, int style, const std::string&) {
    boxes_.push_back({prompt, style});
    shownOn.push_back(std::this_thread::get_id());
    return static_cast<int>(platform::MsgBoxResult::Cancel);  // the user's answer, which the run never waits for
  });
  platform::MsgBoxResult answered = platform::MsgBoxResult::Abort;
  program_->SetRunStarter([&] {
    answered = platform::ShowMessage("An error occurred while writing file: x", platform::mb::kExclamation, "");
    program_->Engine().RunStart();
  });
  Trigger("mnuGo");
  WaitForRunEnd();
  program_->SetRunStarter({});
  EXPECT_EQ(answered, platform::MsgBoxResult::Ok) << "the box's default button, at once";
  EXPECT_NE(Boxes().find("An error occurred while writing file: x"), std::string::npos) << Boxes();
  EXPECT_EQ(shownOn, (std::vector<std::thread::id>{std::this_thread::get_id()})) << "shown on the window's thread";
  EXPECT_TRUE(program_->App().ResultsAvailable);
}

}  // namespace
