// The main window's View, Tools and Help commands and its handlers of the event tree, the display controls
// and the run history, driven offscreen on the sample event after runs whose results are filled in without
// the solver. The choosers (file dialogs, the tab-name input box, modal dialogs, help) are the test's; the
// host dialog is a recording one. Each view kind and the context menus leave a picture in
// mainwindow-pictures/ of the build tree.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItem>

#include <deque>
#include <fstream>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../UiTestSupport.h"
#include "MainWindowTestSupport.h"
#include "OffscreenApplication.h"
#include "TestSupport.h"
#include "platform/Clock.h"
#include "control/SimControl.h"
#include "editors/framework/VelmoraEventTree.h"
#include "event/SimEvent.h"
#include "external/EngineServices.h"
#include "foundation/UnitsClasses.h"
#include "foundation/UnitsConverter.h"
#include "main/MainCommands.h"
#include "mainwindow/WindowedHost.h"
#include "mainwindow/frmMain.h"
#include "platform/MessageSink.h"
#include "platform/Settings.h"
#include "results/COutputChannel.h"
#include "results/COutputChannels.h"
#include "results/CRun.h"
#include "results/RunHistory.h"
#include "results/dialogs/frmParamList.h"
#include "results/view/CViewManager.h"
#include "results/view/ProgramViews.h"
#include "results/view/VelmoraGraph.h"
#include "results/view/VelmoraHistory.h"
#include "results/view/VelmoraReport.h"
#include "results/view/VelmoraTable.h"
#include "results/view/VelmoraTrackMap.h"
#include "session/StartMain.h"
#include "shell/CMRUFileList.h"
#include "shell/widgets/ShellWindows.h"
#include "shell/widgets/WindowServices.h"
#include "shell/widgets/frmAbout.h"
#include "shell/UnitsDialog.h"
#include "shell/widgets/frmSettings.h"
#include "shell/widgets/frmUnits.h"
#include "suspension/SuspBumpRubber.h"
#include "suspension/Suspension.h"
#include "track/Track.h"
#include "vehicle/Chassis.h"
#include "vehicle/TyreSet.h"

namespace {

namespace fs = std::filesystem;
using mainwindow_testing::CopySample;
using mainwindow_testing::RememberRecent;
using velmoraui::frmMain;

/// The user's side of the choosers: file dialogs and the input box answered from scripts, modal dialogs
/// recorded and handed to `dialogs` (unanswered they are cancelled), help topics recorded.
class Choosers final : public velmoraui::WindowServices {
public:
  // One InputBox call as the program made it. `initial` is the text the box would open with, so a
  // test can check the prefilled name.
  struct Input {
    std::string prompt, title, initial;
  };
  // One dialog handed to ExecDialog. The class name comes from the meta object, so it carries its
  // namespace, as in "velmoraui::frmParamList".
  struct Shown {
    std::string className;
    bool ownedByMain = false;
  };
  // Answers for ChooseFile, taken from the front in the order the test pushed them. An entry of
  // nullopt answers the same as an empty queue: the user cancelled.
  std::deque<std::optional<velmoraui::FileDialogChoice>> files;
  // Answers for InputBox, oldest first. An empty string stands for a cancelled box, and it is also
  // what an empty queue gives.
  std::deque<std::string> inputs;
  std::vector<Input> asked;
  std::vector<Shown> shown;
  std::vector<int32_t> help;
  // Plays the user inside a modal dialog. It is called instead of the dialog's own exec(), so no
  // nested event loop starts, and its return value becomes the dialog's result. It is called for
  // whatever dialog is raised, so a handler checks the class first and rejects the others.
  std::function<int(QDialog&)> dialogs;
  // The window that dialogs are expected to have as parent, not owned. While it is null, each
  // dialog is recorded as not owned by the main window.
  QWidget* main = nullptr;

  // The request is ignored: the answer depends on the queue alone, so a test must push its answers
  // in the order the program will ask.
  std::optional<velmoraui::FileDialogChoice> ChooseFile(QWidget*, const velmoraui::FileDialogRequest&) override {
    if (files.empty()) return std::nullopt;
    auto answer = files.front();
    files.pop_front();
    return answer;
  }
  std::string InputBox(QWidget*, const std::string& prompt, const std::string& title,
                       const std::string& initial) override {
    // Recorded before the queue is looked at, so a question without a scripted answer still counts
    // in `asked`.
    asked.push_back({prompt, title, initial});
    if (inputs.empty()) return std::string();
    std::string answer = inputs.front();
    inputs.pop_front();
    return answer;
  }
  int ExecDialog(QDialog& dialog) override {
    // Recorded before the handler runs, because the handler may click the dialog shut. Ownership
    // is tested on the direct parent only; a dialog parented to a child of the main window would
    // count as not owned.
    shown.push_back({dialog.metaObject()->className(), main != nullptr && dialog.parentWidget() == main});
    return dialogs ? dialogs(dialog) : static_cast<int>(QDialog::Rejected);
  }
  void HelpContextShow(QWidget*, int32_t contextId) override { help.push_back(contextId); }
};

/// The host dialog in the user's place: records each opening.
class RecordingEditors final : public velmoraui::EditorHost {
public:
  // The object's address is kept to be compared with the event's own components. Nothing is
  // copied, so the event must still be alive when a test looks at it.
  struct Opening {
    velmora::DataComponent* object;
    int32_t position;
    int32_t mode;
  };
  std::vector<Opening> openings;
  // Opens no dialog and returns a default outcome at once, so a click in the tree comes straight
  // back to the test with the component untouched.
  velmoraui::EditOutcome Raise(velmora::DataComponent& object, int32_t position, int32_t inputMode) override {
    openings.push_back({&object, position, inputMode});
    return {};
  }
};

// The shared fixture with Choosers as its window services. Tests script the answers through
// `windows_`, start with Start, and fill the results with RunLap where a view needs something to
// draw.
class MainWindowViews : public mainwindow_testing::MainWindowFixture<Choosers> {
protected:
  void SetUp() override {
    // The base SetUp has a fatal assertion of its own, and such an assertion only leaves the
    // function it stands in. The wrapper stops here as well, instead of carrying on with a
    // half-built host.
    ASSERT_NO_FATAL_FAILURE(MainWindowFixture::SetUp());
    // The main window exists only once the base SetUp has built the host, so the choosers learn of
    // it here.
    windows_->main = host_->Main();
  }

  /// Starts the program on a copy of the sample event (or none).
  void Start(bool withEvent = true) {
    // The copy must be in the recent-files list before Main runs, since the list is read at
    // start-up; that is how the program comes to open the sample without a file dialog. Without it
    // the program starts on an event that has no file path.
    if (withEvent) {
      event_ = CopySample(home_.File("project/"));
      RememberRecent(event_);
    }
    // Armed before Main, so that the 20 ms timer is already waiting when events are first handled.
    CloseSplashSoon();
    ASSERT_EQ(program_->Main(ui_testing::Arguments({})), std::nullopt);
    QApplication::processEvents();
    // Boxes from the start-up are dropped, so a later check for an empty list speaks of the test's
    // own commands alone.
    boxes_.clear();
  }
  int32_t Channel(const char* name) const {
    // The channel's index doubles as its row in the results array, which is how RunLap fills
    // values in and how the history test reads them back.
    return program_->Engine().Channels().Item(platform::Variant(std::string(name)))->Index();
  }
  /// A run through the program's run routine whose results are a lap of `lapLength` [m] in 100 states.
  void RunLap(double lapLength) {
    // DoRun calls this starter where the solver would run, so everything around the run stays the
    // program's own. `lapLength` is captured by value because the starter stays installed after
    // RunLap has returned; a later DoRun in the same test would fill in the same lap again.
    program_->SetRunStarter([this, lapLength] {
      constexpr int32_t kStates = 100;
      velmora::EngineSession& engine = program_->Engine().Session();
      // Rows are channel indexes and columns are states. States count from 1, so the loop leaves
      // column 0 alone and the last state is column 100.
      platform::DoubleArray results(platform::Bounds{0, 298}, platform::Bounds{0, kStates});
      // For a lap of 3000 the last state, k = 100, gets LDIS 3000, QTIS 5.0 and SP 70. Distance
      // and time rise steadily, while AY is a sawtooth: k = 19 gives 90, k = 20 drops to -100, and
      // the climb starts again. Its trace therefore looks quite different from the speed's.
      for (int32_t k = 1; k <= kStates; ++k) {
        results(Channel("LDIS"), k) = lapLength * k / kStates;
        results(Channel("QTIS"), k) = 0.05 * k;
        results(Channel("SP"), k) = 40.0 + 0.3 * k;
        results(Channel("AY"), k) = 10.0 * ((k % 20) - 10);
      }
      // The array goes in before the data is marked good, so that the mark refers to a complete
      // set of results.
      engine.ResultsState0() = results;
      engine.SetDataGood(true);
    });
    program_->DoRun();
    QApplication::processEvents();
    // A failure here leaves RunLap only; the calling test goes on, and its own checks then fail as
    // well.
    ASSERT_TRUE(program_->App().ResultsAvailable);
  }

  /// Opens the View menu as the user does, so that its entries are brought up to date, and closes it.
  void OpenViewMenu() {
    QMenu* view = Main().Menu("mnuView");
    // popup() returns at once, unlike exec(), so the test keeps control. The entries' ticks and
    // enabled states are refreshed by the opening, so a test that switches tabs calls this before
    // it reads them or triggers an entry.
    view->popup(QPoint(10, 10));
    QApplication::processEvents();
    view->hide();
  }
  velmoraui::CViewManager& Plots() const { return Main().Views()->Plots(); }
  // `tab` counts from 0 and must be a plot tab that exists: the cast's result is dereferenced
  // without a check.
  velmoraui::VelmoraGraph& PlotOfTab(int tab) const {
    return *qobject_cast<velmoraui::VelmoraGraph*>(Plots().View(tab).DisplayControl());
  }

  // Path of the sample's copy in the scratch home; it stays empty when the program is started
  // without an event.
  std::string event_;
};

TEST_F(MainWindowViews, EachViewKindShowsItsOwnTabsDrawnFromTheResults) {
  Start();
  RunLap(3000);
  // One menu command with the view it must select. `tabs` is a plain function pointer, because the
  // table is built from lambdas that capture nothing and take the window as argument.
  struct Kind {
    const char* command;
    int16_t view;
    QTabWidget* (*tabs)(frmMain&);
    const char* picture;
  };
  // Tables come twice on purpose: choosing the kind already shown must leave it ticked and
  // visible, and must still draw once more. Plots come last, because the check after the loop
  // reads the current plot's scene.
  const Kind kinds[] = {
      {"mnuTable", velmoraui::eViewTables, [](frmMain& m) { return &m.TableTabs(); }, "view-tables"},
      {"mnuTable", velmoraui::eViewTables, [](frmMain& m) { return &m.TableTabs(); }, "view-tables-again"},
      {"mnuReport", velmoraui::eViewReports, [](frmMain& m) { return &m.ReportTabs(); }, "view-reports"},
      {"mnuGraph", velmoraui::eViewPlots, [](frmMain& m) { return &m.PlotTabs(); }, "view-plots"},
  };
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.picture);
    // Read before the command, so the comparison shows one redraw per choice: neither a stale view
    // nor a double drawing.
    const int redraws = Main().RedrawCount();
    Trigger(k.command);
    QApplication::processEvents();
    EXPECT_EQ(program_->App().CurrentView, k.view);
    // Walks all three tab widgets and compares addresses, so the two kinds that were not chosen
    // must be hidden as well.
    for (QTabWidget* tabs : {&Main().PlotTabs(), &Main().TableTabs(), &Main().ReportTabs()})
      EXPECT_EQ(tabs->isVisible(), tabs == k.tabs(Main()));
    EXPECT_TRUE(Main().Action(k.command)->isChecked());
    EXPECT_EQ(Main().RedrawCount(), redraws + 1) << "the chosen kind is drawn at once";
    EXPECT_EQ(Main().Action("mnuZoomIn")->isVisible(), k.view == velmoraui::eViewPlots);
    Picture(Main(), k.picture);
  }
  EXPECT_FALSE(Main().Views()->CurrentPlot()->Scene().lines.empty()) << "the plot draws the run";
  EXPECT_TRUE(boxes_.empty()) << Boxes();
}

TEST_F(MainWindowViews, ShowMarkersAndTheZoomsActOnTheCurrentPlotTabOnly) {
  Start();
  RunLap(3000);
  Trigger("mnuViewTabAdd");
  ASSERT_EQ(Plots().Count(), 2);
  ASSERT_EQ(Plots().CurrentViewIndex(), 1) << "the new tab is current";
  QApplication::processEvents();
  velmoraui::VelmoraGraph& first = PlotOfTab(0);
  velmoraui::VelmoraGraph& second = PlotOfTab(1);
  // The new tab gets a channel of its own, so its trace differs from the first tab's and a command
  // that reached the wrong plot would be noticed.
  velmoraui::ViewSlots names{};
  names[0] = "AY";
  Plots().View(1).SetChannelNames(names);

  Trigger("mnuViewShowMarkers");
  EXPECT_TRUE(second.ShowMarkers());
  EXPECT_TRUE(second.Scene().markers) << "drawn again with its markers";
  EXPECT_FALSE(second.Scene().lines.empty());
  EXPECT_TRUE(Main().Action("mnuViewShowMarkers")->isChecked());
  EXPECT_FALSE(first.ShowMarkers()) << "the other tab keeps its own";
  Picture(Main(), "plot-markers");
  // A change of tab is followed by opening the menu, since the tick is compared with the tab that
  // is current at that moment: off for the first, on for the second.
  Main().PlotTabs().setCurrentIndex(0);
  OpenViewMenu();
  EXPECT_FALSE(Main().Action("mnuViewShowMarkers")->isChecked()) << "the tick follows the current tab";
  Main().PlotTabs().setCurrentIndex(1);
  OpenViewMenu();
  EXPECT_TRUE(Main().Action("mnuViewShowMarkers")->isChecked());
  Trigger("mnuViewShowMarkers");
  EXPECT_FALSE(second.ShowMarkers()) << "twice: back where it was";
  EXPECT_FALSE(Main().Action("mnuViewShowMarkers")->isChecked());

  struct Step {
    const char* command;
    int levels;
  };
  // The levels run 0, 1, 2, 1, 2, 0. Zooming out takes one level off, while Unzoom drops both
  // remaining levels in a single step. The steps build on each other, so their order matters.
  const Step steps[] = {{"mnuZoomIn", 1}, {"mnuZoomIn", 2}, {"mnuZoomOutOne", 1}, {"mnuZoomIn", 2}, {"mnuUnzoom", 0}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.command);
    Trigger(s.command);
    EXPECT_EQ(second.Zoom().levels, s.levels);
    EXPECT_EQ(first.Zoom().levels, 0) << "the first tab's plot is not zoomed";
  }
  EXPECT_TRUE(boxes_.empty()) << Boxes();
}

TEST_F(MainWindowViews, TabsAreAddedRenamedAndRemovedWithTheirMessages) {
  Start();
  RunLap(3000);
  Trigger("mnuViewTabAdd");
  ASSERT_EQ(Main().PlotTabs().count(), 2);
  EXPECT_EQ(Main().PlotTabs().tabText(1), "View 2");

  struct Rename {
    const char* what;
    const char* answer;
    const char* message;  ///< "" none
    const char* nameAfter;
  };
  // Each row starts from the name the previous one left. The first four must all keep "View 2", so
  // the last one, to "Braking", still begins there. "View 1" belongs to the first tab, and "VIEW
  // 1" shows that letter case does not make a name different.
  const Rename renames[] = {
      {"cancelled", "", "", "View 2"},
      {"unchanged", "View 2", "", "View 2"},
      {"another tab's name", "View 1", "Could not reaname view. \rName already exists", "View 2"},
      {"another tab's name in other letters", "VIEW 1", "Could not reaname view. \rName already exists", "View 2"},
      {"a new name", "Braking", "", "Braking"},
  };
  for (const Rename& r : renames) {
    SCOPED_TRACE(r.what);
    boxes_.clear();
    windows_->asked.clear();
    const std::string before = Main().PlotTabs().tabText(1).toStdString();
    // One answer is pushed and one is asked for in each round, so the queue is empty again before
    // the next row.
    windows_->inputs.push_back(r.answer);
    Trigger("mnuViewTabRename");
    ASSERT_EQ(windows_->asked.size(), 1u);
    EXPECT_EQ(windows_->asked[0].prompt, "Enter new name");
    EXPECT_EQ(windows_->asked[0].title, "Velmora");
    EXPECT_EQ(windows_->asked[0].initial, before) << "prefilled with the tab's name";
    if (*r.message == '\0') {
      EXPECT_TRUE(boxes_.empty()) << Boxes();
    } else {
      ASSERT_EQ(boxes_.size(), 1u);
      EXPECT_EQ(boxes_[0].prompt, r.message);
      EXPECT_EQ(boxes_[0].style, platform::mb::kInformation);
    }
    // The name lives both in the tab's caption and in the view behind it; a refused rename must
    // leave both alone, and an accepted one must change both.
    EXPECT_EQ(Main().PlotTabs().tabText(1).toStdString(), r.nameAfter);
    EXPECT_EQ(Plots().CurrentView().Name(), r.nameAfter);
  }

  // The first tab cannot go: the entry is disabled there, and reached anyway it says why.
  boxes_.clear();
  Main().PlotTabs().setCurrentIndex(0);
  OpenViewMenu();
  EXPECT_FALSE(Main().Action("mnuViewTabRemove")->isEnabled());
  // Run goes through the command registry and bypasses the action's enabled state. Trigger could
  // not be used here, as it asserts that the entry is enabled.
  Main().Registry().Run("mnuViewTabRemove");
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].prompt, "Unable to remove tab. \rCannot remove first tab");
  EXPECT_EQ(boxes_[0].style, platform::mb::kInformation);
  EXPECT_EQ(Plots().Count(), 2) << "nothing removed";

  boxes_.clear();
  Main().PlotTabs().setCurrentIndex(1);
  // Opened again with the second tab current, so that Remove is enabled once more; otherwise
  // Trigger would stop at its check.
  OpenViewMenu();
  Trigger("mnuViewTabRemove");
  EXPECT_EQ(Plots().Count(), 1);
  EXPECT_EQ(Main().PlotTabs().count(), 1);
  EXPECT_TRUE(boxes_.empty()) << Boxes();

  // Tables have tabs of their own.
  Trigger("mnuTable");
  Trigger("mnuViewTabAdd");
  EXPECT_EQ(Main().TableTabs().count(), 2);
  EXPECT_EQ(Main().PlotTabs().count(), 1);
}

TEST_F(MainWindowViews, ToolsAndHelpOpenTheirDialogsOverTheWindowFromMenuAndToolbar) {
  Start();
  RunLap(3000);
  struct Case {
    const char* entry;
    const char* button;  ///< "" no button
    const char* dialog;
  };
  // Each entry is reached twice, from the menu and then from its toolbar button, hence two
  // recorded dialogs per case. No handler is set, so every dialog is cancelled and changes nothing
  // for the next case.
  const Case cases[] = {
      {"mnuVChannels", "select channels", "velmoraui::frmParamList"},
      {"mnuChannelProperties", "channel properties", "velmoraui::frmChannelProperties"},
      {"mnuUnits", "units", "velmoraui::frmUnits"},
      {"mnuSettings", "config", "velmoraui::frmSettings"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    windows_->shown.clear();
    Trigger(c.entry);
    Main().ToolbarButtonClick(c.button);
    ASSERT_EQ(windows_->shown.size(), 2u);
    for (const Choosers::Shown& s : windows_->shown) {
      EXPECT_EQ(s.className, c.dialog);
      EXPECT_TRUE(s.ownedByMain) << "shown over the main window";
    }
  }
  Trigger("mnuHTopics");
  EXPECT_EQ(windows_->help, std::vector<int32_t>{0}) << "the help's start page";
  EXPECT_EQ(Main().Action("mnuHTopics")->shortcut(), QKeySequence("F1"));
  EXPECT_TRUE(boxes_.empty()) << Boxes();
}

TEST_F(MainWindowViews, SelectChannelsEditsTheCurrentTabOfTheCurrentKind) {
  Start();
  RunLap(3000);
  Trigger("mnuViewTabAdd");
  velmoraui::ViewSlots names{};
  names[0] = "AY";
  Plots().View(1).SetChannelNames(names);
  std::vector<std::string> listed;
  // Notes what the dialog lists before touching it, then removes the first channel and confirms.
  // The buttons' own handlers do the work, so the returned result is the one the dialog set
  // itself.
  windows_->dialogs = [&listed](QDialog& dialog) {
    auto* list = qobject_cast<velmoraui::frmParamList*>(&dialog);
    if (list == nullptr) return static_cast<int>(QDialog::Rejected);
    for (int i = 0; i < list->Selected()->count(); ++i) listed.push_back(list->Selected()->item(i)->text().toStdString());
    // The user takes the first channel off and confirms.
    list->Selected()->setCurrentRow(0);
    list->RemoveButton()->click();
    list->OkButton()->click();
    return dialog.result();
  };
  Trigger("mnuVChannels");
  ASSERT_EQ(listed.size(), 1u);
  // Only the last three characters are compared, a tab and the short name, because the text before
  // the tab is not this test's concern. The first tab would have ended in its own channel's name.
  EXPECT_EQ(listed[0].substr(listed[0].size() - 3), "\tAY") << "the second tab's channels, not the first's";
  EXPECT_NE(Plots().View(1).ChannelNames()[0], "AY") << "the change is the current tab's";
  EXPECT_EQ(Plots().View(0).ChannelNames()[0], "SP");
}

TEST_F(MainWindowViews, OptionsTakeAnotherProjectFolderWithItsUnitsAndChannelDisplay) {
  Start();
  const std::string other = home_.File("other/");
  fs::create_directories(other);
  {
    // Writes a units file for the other folder with the distance in km, so taking that folder over
    // has a visible effect on the program's units.
    velmora::UnitsConverter units;
    units.SetUnitsName(velmora::eUCDistance, "km");
    units.UnitsWrite(other + "units.dat");
  }
  // The other folder's channel display file gives AY another colour.
  velmora::SimControl& engine = program_->Engine();
  const std::string project = engine.ProjectFolder();
  velmoraui::COutputChannels& channels = program_->Channels();
  // DataWrite stores into the engine's current project folder. So the folder is switched, the
  // changed colour written there, and then both colour and folder are put back; only the file in
  // the other folder keeps the new colour. XOR with 0x00ff00 flips the whole middle byte, for
  // example 0x123456 to 0x12cb56, so it differs from any starting colour.
  const int32_t colour = channels.Item("AY")->Color();
  engine.SetProjectFolder(other);
  channels.Item("AY")->SetColor(colour ^ 0x00ff00);
  channels.DataWrite(false);
  channels.Item("AY")->SetColor(colour);
  engine.SetProjectFolder(project);

  windows_->dialogs = [&other](QDialog& dialog) {
    auto* options = qobject_cast<velmoraui::frmSettings*>(&dialog);
    if (options == nullptr) return static_cast<int>(QDialog::Rejected);
    options->ProjectFolderBox()->setText(QString::fromStdString(other));
    options->OkButton()->click();
    return dialog.result();
  };
  Trigger("mnuSettings");
  // Cuts trailing slashes so that "/x/other/" and "/x/other" compare equal; a lone "/" is kept.
  // The comparison is about the folder, not about how its path is written.
  const auto bare = [](std::string folder) {
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
  };
  EXPECT_EQ(bare(engine.ProjectFolder()), bare(other));
  EXPECT_EQ(program_->Units().UnitsName(velmora::eUCDistance), "km");
  EXPECT_EQ(channels.Item("AY")->Color(), colour ^ 0x00ff00);
  EXPECT_EQ(Main().Panel("projectfolder")->text().toStdString(), engine.ProjectFolder() + "   ")
      << "the window follows";
  EXPECT_TRUE(boxes_.empty()) << Boxes();
}

TEST_F(MainWindowViews, UnitsChosenInTheDialogReachTheChannelsAndTheProjectFile) {
  Start();
  RunLap(3000);
  // The option is looked up by its unit name rather than given as a fixed index, so a reordered
  // list does not break the test. It stays -1 when no distance option is called "ft", and the
  // assertion below stops the test then.
  int feetOption = -1;
  for (const velmoraui::UnitsFrame& frame : velmoraui::UnitsFrames())
    if (frame.unitsClass == velmora::eUCDistance)
      for (std::size_t i = 0; i < frame.options.size(); ++i)
        if (std::string(frame.options[i].unitName) == "ft") feetOption = static_cast<int>(i);
  ASSERT_GE(feetOption, 0);
  // Feet must not be the unit already, or the check after the dialog would pass without any
  // change.
  ASSERT_NE(program_->Channels().Item("LDIS")->UnitsName(), "ft");
  const std::string unitsFile = program_->Engine().ProjectFolder() + "units.dat";
  // Removed beforehand, so that its presence afterwards proves it was written by the dialog's OK.
  // Removing a file that is not there is no error.
  fs::remove(unitsFile);
  windows_->dialogs = [feetOption](QDialog& dialog) {
    auto* units = qobject_cast<velmoraui::frmUnits*>(&dialog);
    if (units == nullptr) return static_cast<int>(QDialog::Rejected);
    units->Option(velmora::eUCDistance, feetOption)->click();
    units->OkButton()->click();
    return dialog.result();
  };
  Trigger("mnuUnits");
  EXPECT_EQ(program_->Units().UnitsName(velmora::eUCDistance), "ft");
  EXPECT_EQ(program_->Channels().Item("LDIS")->UnitsName(), "ft") << "the channels take their units again";
  EXPECT_TRUE(fs::exists(unitsFile));
  EXPECT_TRUE(boxes_.empty()) << Boxes();
}

TEST_F(MainWindowViews, TheToolbarRunsItsButtonsCommandsByExactKeyAndReportsOnce) {
  Start();
  RunLap(3000);
  // The hook now reports each command as handled, so it is recorded but not carried out; no dialog
  // opens and nothing is printed, saved or run while the whole toolbar is walked through.
  swallow_ = true;
  struct Case {
    const char* key;
    const char* command;  ///< "" none
  };
  // After the real keys come near misses: other letter case, a doubled space, an empty key, a
  // separator and a longer word. None of them may run a command, which rules out matching by
  // prefix or without regard to case.
  const Case cases[] = {
      {"open", "mnuFOpenCar"},       {"save", "mnuFSaveCar"},
      {"print", "mnuFPrint"},        {"import", "mnuFImport"},
      {"export", "mnuFExport"},      {"graph", "mnuGraph"},
      {"table", "mnuTable"},         {"report", "mnuReport"},
      {"select channels", "mnuVChannels"}, {"channel properties", "mnuChannelProperties"},
      {"config", "mnuSettings"},     {"units", "mnuUnits"},
      {"go", "mnuGo"},               {"Open", ""},
      {"GO", ""},                    {"Graph", ""},
      {"select  channels", ""},      {"", ""},
      {"|", ""},                     {"graphs", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    commands_.clear();
    Main().ToolbarButtonClick(c.key);
    if (*c.command == '\0') {
      EXPECT_TRUE(commands_.empty());
    } else {
      EXPECT_EQ(commands_, std::vector<std::string>{c.command});
    }
  }
}

TEST_F(MainWindowViews, AFailureOfAToolbarButtonsCommandIsReportedOnce) {
  Start(false);
  ASSERT_TRUE(program_->Event()->Filepath().empty()) << "Save asks for a name";
  // The name lies under a file, where no folder can be made.
  const std::string blocker = home_.File("blocker.evt");
  { std::ofstream(blocker) << "a file"; }
  // Queued before the click, because Save asks for a name while the event has no path. The chosen
  // path treats a plain file as a folder, so writing must fail whatever rights the user has.
  windows_->files.push_back(velmoraui::FileDialogChoice{blocker + "/inside.evt", 1});
  boxes_.clear();
  Main().ToolbarButtonClick("save");
  // One box exactly: the failure must be told by the command or by the toolbar's handler, but not
  // by both.
  EXPECT_EQ(boxes_.size(), 1u) << Boxes();
  EXPECT_FALSE(fs::exists(blocker + "/inside.evt"));
}

TEST_F(MainWindowViews, TreeClicksOpenTheNodesEditorButNothingDuringARun) {
  Start();
  RecordingEditors editors;
  // The window is given a plain pointer to a local object, so the recorder must outlive every
  // click made while it is installed; it is taken off again further down.
  Main().SetEditorHost(&editors);
  QTreeWidget& tree = Main().EventTree().Tree();
  QApplication::processEvents();
  // Scrolls first, since an item outside the visible part has no usable rectangle to click. The
  // click goes to the viewport, whose coordinates visualItemRect uses.
  const auto click = [&tree](const std::string& key, const frmMain& main) {
    QTreeWidgetItem* node = main.EventTree().Node(key);
    ASSERT_NE(node, nullptr) << key;
    tree.scrollToItem(node);
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, Qt::NoModifier, tree.visualItemRect(node).center());
  };
  click("Chassis", Main());
  ASSERT_EQ(editors.openings.size(), 1u);
  EXPECT_EQ(editors.openings[0].object, static_cast<velmora::DataComponent*>(&program_->Event()->ChassisModule()));
  EXPECT_EQ(editors.openings[0].mode, velmoraui::eEditModeModule);
  click("FR BumpRubber", Main());
  ASSERT_EQ(editors.openings.size(), 2u);
  EXPECT_EQ(editors.openings[1].object,
            static_cast<velmora::DataComponent*>(&program_->Event()->SuspensionModule().BumpRubber(5)));
  // The front right bump rubber is at position 5, and the editor receives this position along with
  // the object, as BumpRubber(5) above confirms.
  EXPECT_EQ(editors.openings[1].position, 5);

  // During a run nothing opens: neither the recording host nor, with the window's own, the host dialog.
  program_->App().Running = true;
  click("Chassis", Main());
  click("FL Tyre", Main());
  EXPECT_EQ(editors.openings.size(), 2u);
  // Null puts the window's own host back, so the next click would raise a real dialog if the
  // running state were not respected.
  Main().SetEditorHost(nullptr);
  QString modal;
  // A way out in case a dialog does open: its modal loop would block the click below for good. The
  // timer fires inside that loop, notes the dialog's class and closes it, so the test fails with a
  // name instead of hanging.
  QTimer::singleShot(50, [&modal] {
    if (QWidget* w = QApplication::activeModalWidget()) {
      modal = QString::fromLatin1(w->metaObject()->className());
      w->close();
    }
  });
  click("Event", Main());
  // Waits longer than the timer's 50 ms, so it has fired before `modal` is read and before that
  // variable goes out of scope.
  QTest::qWait(80);
  EXPECT_TRUE(modal.isEmpty()) << modal.toStdString();
  program_->App().Running = false;
  EXPECT_TRUE(boxes_.empty()) << Boxes();
}

TEST_F(MainWindowViews, TheSelectedComponentsDescriptionTakesTheLapInformationsPlace) {
  Start();
  velmora::Chassis& chassis = program_->Event()->ChassisModule();
  velmora::TyreSet& tyres = program_->Event()->TyreSetModule();
  chassis.SetDescription("Low downforce");
  tyres.SetDescription("");
  ASSERT_TRUE(Main().LapInfoShown());
  struct Step {
    velmora::DataComponent* selected;
    bool lapInfo;
    const char* caption;
  };
  // The description is shown in brackets after a space. An empty one gives an empty caption, yet
  // the lap information stays hidden, because a component is selected; only a null selection
  // brings it back.
  const Step steps[] = {{&chassis, false, " [Low downforce]"}, {&tyres, false, ""}, {nullptr, true, ""}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.caption);
    // The tree's event is raised directly instead of clicking, so no editor opens and a null
    // selection can be sent too.
    Main().EventTree().NodeChanged.Raise(s.selected);
    EXPECT_EQ(Main().LapInfoShown(), s.lapInfo);
    if (!s.lapInfo) {
      EXPECT_EQ(Main().DescriptionLabel().text().toStdString(), s.caption);
    }
    if (s.selected == &chassis) Picture(Main(), "description-shown");
  }
}

TEST_F(MainWindowViews, DoubleAndRightClicksOnTheViewsOpenTheChannelsAndTheViewMenu) {
  Start();
  QMenu* view = Main().Menu("mnuView");
  // Before any run the View menu is disabled: a right click shows nothing.
  emit Main().Views()->CurrentPlot()->RightClick();
  QApplication::processEvents();
  EXPECT_FALSE(view->isVisible());

  RunLap(3000);
  // While a run is going on the View menu is disabled: still nothing.
  program_->App().Running = true;
  emit Main().Views()->CurrentPlot()->RightClick();
  QApplication::processEvents();
  EXPECT_FALSE(view->isVisible());
  program_->App().Running = false;
  struct Kind {
    const char* command;
    QWidget* (*control)(frmMain&);
    const char* picture;
  };
  const Kind kinds[] = {
      {"mnuGraph", [](frmMain& m) -> QWidget* { return m.Views()->CurrentPlot(); }, "context-menu-plot"},
      {"mnuTable", [](frmMain& m) -> QWidget* { return m.Views()->CurrentTable(); }, "context-menu-table"},
      {"mnuReport", [](frmMain& m) -> QWidget* { return m.Views()->CurrentReport(); }, "context-menu-report"},
  };
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.command);
    Trigger(k.command);
    QWidget* control = k.control(Main());
    ASSERT_NE(control, nullptr);
    windows_->shown.clear();
    // Emits the signal by name: the table holds the three view controls as plain QWidget pointers,
    // and that type has no DblClick or RightClick to emit.
    QMetaObject::invokeMethod(control, "DblClick");
    ASSERT_EQ(windows_->shown.size(), 1u);
    EXPECT_EQ(windows_->shown[0].className, "velmoraui::frmParamList");

    QMetaObject::invokeMethod(control, "RightClick");
    QApplication::processEvents();
    EXPECT_TRUE(view->isVisible());
    // The context menu and the menu bar share one QMenu. The bold default entry belongs to the
    // context menu alone, so it must be gone again once the menu is hidden, as checked below.
    ASSERT_EQ(view->defaultAction(), Main().Action("mnuVChannels")) << "Select Channels in bold";
    EXPECT_EQ(Main().Action("mnuZoomIn")->isVisible(), std::string(k.command) == "mnuGraph")
        << "the entries match the view";
    Picture(*view, k.picture);
    view->hide();
    QApplication::processEvents();
    EXPECT_EQ(view->defaultAction(), nullptr) << "the menu bar's View menu has no default entry";
  }

  // The plot's own mouse: a right button press, and a double click.
  Trigger("mnuGraph");
  velmoraui::VelmoraGraph* plot = Main().Views()->CurrentPlot();
  QSignalSpy rightClicks(plot, &velmoraui::VelmoraGraph::RightClick);
  // A press without its release is enough: the menu opens on the press. It is hidden before the
  // release is sent, so the release reaches the plot and picks no entry.
  QTest::mousePress(plot, Qt::RightButton, Qt::NoModifier, plot->rect().center());
  QApplication::processEvents();
  EXPECT_EQ(rightClicks.count(), 1);
  EXPECT_TRUE(view->isVisible());
  view->hide();
  QTest::mouseRelease(plot, Qt::RightButton, Qt::NoModifier, plot->rect().center());
  windows_->shown.clear();
  QTest::mouseDClick(plot, Qt::LeftButton, Qt::NoModifier, plot->rect().center());
  EXPECT_EQ(windows_->shown.size(), 1u);

  // The history's context menu is the Data menu's History submenu.
  QMenu* history = Main().Menu("mnuDataHistory");
  emit Main().History().RightClick();
  QApplication::processEvents();
  EXPECT_TRUE(history->isVisible());
  Picture(*history, "context-menu-history");
  history->hide();
  EXPECT_TRUE(boxes_.empty()) << Boxes();
}

TEST_F(MainWindowViews, TheTrackMapsCursorFollowsAPlotAgainstLapDistanceOnly) {
  Start();
  // The filled-in lap is as long as the sample's track, so distances on the plot's X axis are
  // places on the map.
  RunLap(program_->Event()->TrackModule().TrackLength());
  velmoraui::VelmoraTrackMap& map = Main().TrackMap();
  velmoraui::VelmoraGraph& plot = *Main().Views()->CurrentPlot();
  ASSERT_EQ(plot.XChannelShortName(), "LDIS");
  // Drawing the cursor directly gives the rows for 0 and 1500, which serve as the expected values
  // below. It then goes back to 0, so that reaching the second row can only be the plot's doing.
  map.DrawCursor(0.0);
  const int32_t start = map.CursorRow();
  map.DrawCursor(1500.0);
  const int32_t along = map.CursorRow();
  ASSERT_NE(start, along) << "the two distances lie on different rows";
  map.DrawCursor(0.0);

  emit plot.MouseMoveData(1500.0, 0.0);
  EXPECT_EQ(map.CursorRow(), along);
  // The mouse itself over the middle of the plot: about half a lap on.
  QTest::mouseMove(&plot, plot.rect().center());
  QApplication::processEvents();
  // The distance under the middle pixel depends on the plot's margins, so the test only asks that
  // the cursor has left the start.
  EXPECT_NE(map.CursorRow(), start);
  Picture(Main(), "track-cursor");

  // Against time the cursor goes to the start, whatever the X value.
  Plots().CurrentView().SetOrdinateChannel("QTIS");
  Main().Views()->RefreshDisplay(300);
  ASSERT_EQ(plot.XChannelShortName(), "QTIS");
  emit plot.MouseMoveData(1500.0, 0.0);
  EXPECT_EQ(map.CursorRow(), start);
  // Five pixels to the side of the earlier position, so that the pointer really moves and the plot
  // has a movement to report.
  QTest::mouseMove(&plot, plot.rect().center() + QPoint(5, 0));
  QApplication::processEvents();
  EXPECT_EQ(map.CursorRow(), start);
}

TEST_F(MainWindowViews, AHistoryRunIsRestoredAndTheSaveBoxSetsTheSetting) {
  Start();
  RunLap(3000);
  RunLap(2000);
  velmoraui::VelmoraHistory& history = Main().History();
  ASSERT_EQ(history.RunCount(), 2);
  // Runs are numbered from 1 with the oldest first, so this is the lap of 3000.
  const std::shared_ptr<velmoraui::CRun> first = program_->History().Run(1);
  ASSERT_NE(first, nullptr);
  const int32_t ldis = Channel("LDIS");
  // The last column is the last state, where LDIS equals the whole lap length. One value is thus
  // enough to tell which run is in which array.
  const int32_t last = program_->Results().UBound(2);
  ASSERT_DOUBLE_EQ(program_->Results()(ldis, last), 2000.0);

  emit history.RunClicked(first);
  EXPECT_DOUBLE_EQ(program_->Results()(ldis, last), 3000.0) << "the first run's results are current";
  EXPECT_DOUBLE_EQ(program_->Reference()(ldis, last), 2000.0) << "the results before it the reference";
  // The event must be another object than the one the history keeps, so that later edits cannot
  // alter the stored run.
  EXPECT_NE(program_->Event().get(), first->SimEvent().get()) << "a copy of the run's event";

  // The box: off and on again, the setting follows; stored at exit.
  program_->App().SaveHistoryToDisk = true;
  // ResetUI carries the setting into the check box, so the box starts ticked. After the click the
  // same call must not tick it again: the setting has followed the user in between.
  Main().ResetUI(false);
  QCheckBox& box = history.SaveToDisk();
  ASSERT_TRUE(box.isChecked());
  box.click();
  EXPECT_FALSE(program_->App().SaveHistoryToDisk);
  Main().ResetUI(false);
  EXPECT_FALSE(box.isChecked()) << "the reset keeps what the user chose";
  EXPECT_TRUE(Main().close());
  EXPECT_EQ(platform::GetSetting("Velmora2", "Settings", "SaveHistoryToDisk", "<none>"), "False");
}

}  // namespace

namespace {

TEST_F(MainWindowViews, TheReportOfTheEnginesRunHasItsDateGearsAndRevLimitAndRelativePaths) {
  Start();
  // No run starter has been set in this test, so DoRun uses the engine itself and the report has
  // real gear and rev limit figures.
  program_->DoRun();  // the sample's lap, run by the engine
  QApplication::processEvents();
  ASSERT_TRUE(program_->App().ResultsAvailable);
  Trigger("mnuReport");
  QApplication::processEvents();
  // Reads the text afresh at each call, so the same check can be used before and after the history
  // run is restored.
  const auto report = [this] { return Main().Views()->CurrentReport()->PlainText(); };
  const std::string text = report();
  const std::string generated = "Generated on " + platform::LocalDateText() + " at ";
  ASSERT_NE(text.find(generated), std::string::npos) << text;
  EXPECT_NE(text.substr(text.find(generated) + generated.size(), 1), "\n") << "a time";
  // The event and its modules lie in the project folder, so their paths are given relative to it,
  // starting with "./".
  for (const char* line : {"Event: ./sample.evt\n", "Aero module: ./aero.aro\n", "Track module: ./circuit.trk\n",
                           "GEARS\n", "Gear \tShift up\tShift down\tEffective mass\n", "\n 1\t",
                           "Speed in top on rev limit is ", "ENGINE\n", "Time spent on rev limit is ",
                           "% of total)\n", "STATS\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
  Picture(Main(), "report-of-the-sample-lap");

  // A run restored from the history is not the engine's last: the engine's figures are left out.
  RunLap(3000);
  // Run 1 is the lap the engine drove; RunLap has since put its own results in between. Even the
  // engine's own lap loses its GEARS and rev limit parts when it comes back from the history.
  emit Main().History().RunClicked(program_->History().Run(1));
  QApplication::processEvents();
  Main().Views()->RefreshDisplay(0);
  EXPECT_EQ(report().find("GEARS"), std::string::npos);
  EXPECT_EQ(report().find("Time spent on rev limit is "), std::string::npos);
  EXPECT_NE(report().find("Event: ./sample.evt"), std::string::npos);
  EXPECT_TRUE(boxes_.empty()) << Boxes();
}

}  // namespace

namespace {

TEST_F(MainWindowViews, ThePlotsDrawWithTheOptionsAppearance) {
  Start();
  RunLap(3000);
  Trigger("mnuGraph");
  QApplication::processEvents();
  velmoraui::VelmoraGraph* plot = Main().Views()->CurrentPlot();
  ASSERT_NE(plot, nullptr);
  ASSERT_FALSE(plot->Scene().lines.empty());
  EXPECT_FALSE(plot->Scene().thickLines);
  // A copy of the colours in use while they are still selected automatically, to compare with the
  // channels' own colours later.
  const std::vector<int32_t> palette = plot->TraceColours();
  // "Thick lines on graph" and the palette switched off, as the options dialog sets them; the speed in a
  // colour of its own, which the palette does not give its first trace.
  program_->Channels().ItemByIndex(Channel("SP"))->SetColor(0x008080);
  program_->App().PlotThickLines = true;
  program_->App().AutoSelectColours = false;
  // The three changes only set values; this redraw makes the plot take them over.
  Main().Views()->RefreshDisplay(0);
  EXPECT_TRUE(plot->Scene().thickLines);
  const std::vector<int32_t> own = plot->TraceColours();
  ASSERT_EQ(own.size(), palette.size());
  EXPECT_NE(own, palette);
  EXPECT_EQ(own.front(), program_->Channels().ItemByIndex(Channel("SP"))->Color()) << "the channel's own colour";
  Picture(Main(), "plot-thick-lines");
  program_->App().PlotThickLines = false;
  Main().Views()->RefreshDisplay(0);
  EXPECT_FALSE(plot->Scene().thickLines);
}

}  // namespace

namespace {

TEST_F(MainWindowViews, AChangeOfUnitsRewritesTheLapInformationAndRescalesThePlot) {
  Start();
  program_->DoRun();  // the sample's lap, twice: the read-out shows its change too
  program_->DoRun();
  QApplication::processEvents();
  Trigger("mnuGraph");
  QApplication::processEvents();
  const std::string kph = program_->Units().UnitsName(velmora::eUCSpeed);
  ASSERT_NE(Main().AverageSpeedLabel().text().toStdString().find(kph), std::string::npos);
  int mphOption = -1;
  for (const velmoraui::UnitsFrame& frame : velmoraui::UnitsFrames())
    if (frame.unitsClass == velmora::eUCSpeed)
      for (std::size_t i = 0; i < frame.options.size(); ++i)
        if (std::string(frame.options[i].unitName) == "mph") mphOption = static_cast<int>(i);
  ASSERT_GE(mphOption, 0);
  const auto sp = program_->Channels().Item("SP");
  // A fixed range with automatic scaling off: the axis limits must then come from converting 0 to
  // 300 and not from the run's data. 300 / 1.609344 is 186.4, which is rounded up to a tick at
  // 200.
  sp->SetMin(0);
  sp->SetMax(300);  // kph
  sp->SetAutoScale(false);
  const QString before = Main().AverageSpeedLabel().text();
  ASSERT_TRUE(before.endsWith(QString::fromStdString(kph))) << before.toStdString();
  const double meanKph = before.left(before.size() - static_cast<int>(kph.size())).toDouble();
  ASSERT_GT(meanKph, 0) << before.toStdString();
  windows_->dialogs = [mphOption](QDialog& dialog) {
    auto* units = qobject_cast<velmoraui::frmUnits*>(&dialog);
    if (units == nullptr) return static_cast<int>(QDialog::Rejected);
    units->Option(velmora::eUCSpeed, mphOption)->click();
    units->OkButton()->click();
    return dialog.result();
  };
  Trigger("mnuUnits");
  QApplication::processEvents();
  ASSERT_EQ(program_->Units().UnitsName(velmora::eUCSpeed), "mph");
  // The lap information says mph at once, its figures converted.
  const QString mean = Main().AverageSpeedLabel().text();
  EXPECT_TRUE(mean.endsWith("mph")) << mean.toStdString();
  // The old figure is converted by hand, for example 160.93 to 100.00. The tolerance of 0.02
  // allows for both labels showing rounded numbers.
  EXPECT_NEAR(mean.left(mean.size() - 3).toDouble(), meanKph / 1.609344, 0.02);
  EXPECT_TRUE(Main().Panel("speed")->text().endsWith("mph")) << Main().Panel("speed")->text().toStdString();
  // The speed axis: 0 to 186.4 mph on round ticks, 0 to 200.
  EXPECT_DOUBLE_EQ(sp->Min(), 0);
  // The channel itself holds the new limit, and the plot's axis further down must agree with it.
  EXPECT_DOUBLE_EQ(sp->Max(), 200);
  const velmoraui::VelmoraGraph* plot = Main().Views()->CurrentPlot();
  ASSERT_FALSE(plot->Scene().yAxes.empty());
  EXPECT_EQ(plot->Scene().yAxes.front().unitsName, "mph");
  EXPECT_DOUBLE_EQ(plot->Scene().yAxes.front().max, 200);
  EXPECT_TRUE(boxes_.empty()) << Boxes();
}

}  // namespace
