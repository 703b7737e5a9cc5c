// The windowed program offscreen: its start-up with the splash and the colour-depth refusal (the depth is
// injected: the offscreen screen always answers 32 bits), the main window's panes, layout texts and
// placement, the engine's events, an auto-run request of the sample event, a burst of resizes, and closing
// with and without unsaved changes or during a run. Message boxes are answered by the test; every state
// the tests reach leaves a picture of the window in mainwindow-pictures/ of the build tree.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSplitter>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <typeinfo>
#include <string>
#include <vector>

#include "../UiTestSupport.h"
#include "MainWindowTestSupport.h"
#include "OffscreenApplication.h"
#include "TestSupport.h"
#include "control/SimControl.h"
#include "editors/framework/EditorEnvironment.h"
#include "event/SimEvent.h"
#include "main/MainCommands.h"
#include "mainwindow/WindowedHost.h"
#include "mainwindow/frmMain.h"
#include "platform/Settings.h"
#include "results/COutputChannel.h"
#include "results/view/ProgramViews.h"
#include "results/view/VelmoraGraph.h"
#include "results/view/VelmoraTrackMap.h"
#include "session/StartMain.h"
#include "shell/AutoRunFolder.h"
#include "shell/CMRUFileList.h"
#include "shell/widgets/ShellWindows.h"
#include "shell/widgets/WindowServices.h"
#include "shell/widgets/frmAbout.h"
#include "utilities/CFileStream.h"
#include "utilities/CLog.h"
#include "editors/framework/VelmoraEventTree.h"
#include "powertrain/Energy.h"
#include "powertrain/Engine.h"
#include "powertrain/Gearbox.h"
#include "suspension/SuspBumpRubber.h"
#include "suspension/SuspInventory.h"
#include "suspension/SuspVariable.h"
#include "suspension/Suspension.h"
#include "track/Environment.h"
#include "track/Track.h"
#include "track/TrackProfile.h"
#include "vehicle/Aero.h"
#include "vehicle/AeroTrimSet.h"
#include "vehicle/AeroVariable.h"
#include "vehicle/Chassis.h"
#include "vehicle/Tyre.h"
#include "vehicle/TyreSet.h"

#include <QTreeWidgetItem>

namespace {

namespace fs = std::filesystem;
using mainwindow_testing::CopySample;
using mainwindow_testing::RememberRecent;
using velmoraui::frmMain;

/// File dialogs answered from a script (none: cancel), recording what they were asked.
class ScriptedFiles final : public velmoraui::WindowServices {
public:
  // Taken from the front, one per dialog, so a test queues them in the order in which the dialogs
  // will open.
  std::deque<std::optional<velmoraui::FileDialogChoice>> answers;
  std::vector<velmoraui::FileDialogRequest> requests;
  std::optional<velmoraui::FileDialogChoice> ChooseFile(QWidget*, const velmoraui::FileDialogRequest& request) override {
    // Recorded before the script is looked at, so a cancelled dialog leaves its request behind as
    // well; the Open and Save tests read the filter and folder from such requests.
    requests.push_back(request);
    if (answers.empty()) return std::nullopt;
    // Copied out, because front() hands back a reference that pop_front would leave dangling.
    auto answer = answers.front();
    answers.pop_front();
    return answer;
  }
};

/// The host dialog in the user's place: records each opening, and may change the object as a user would.
class RecordingEditors final : public velmoraui::EditorHost {
public:
  struct Opening {
    // Kept for comparing addresses with the event's own parts; the tests do not read through it.
    velmora::DataComponent* object;  ///< may be gone once the dialog has closed
    // A type_info lives as long as the program, so this stays readable after the object has gone.
    const std::type_info* type;
    int32_t position;
    int32_t mode;
    // Read while the object is still alive, since a test looks at it after the dialog has closed.
    int32_t powertrainType;  ///< an energy file's, else -1
  };
  std::vector<Opening> openings;
  // Plays the user's change. Left empty, the dialog closes as if nothing had been touched.
  std::function<void(velmora::DataComponent&)> edit;
  velmoraui::EditOutcome Raise(velmora::DataComponent& object, int32_t position, int32_t inputMode) override {
    // The pointer form of the cast yields null for the other component kinds instead of throwing,
    // and null becomes the -1 below.
    const auto* energy = dynamic_cast<const velmora::Energy*>(&object);
    // typeid on a reference gives the object's real class, not DataComponent, so one recorder can
    // tell every kind apart. The record is taken before the edit and so describes the object as it
    // was handed over.
    openings.push_back({&object, &typeid(object), position, inputMode,
                        energy != nullptr ? static_cast<int32_t>(energy->PowertrainType()) : -1});
    if (edit) edit(object);
    velmoraui::EditOutcome outcome;
    // Says whether an edit was scripted, not whether it altered anything. The outcome's other
    // members keep their defaults.
    outcome.edited = static_cast<bool>(edit);
    return outcome;
  }
};

// Each test writes settings or a recent file first, then calls Start, then drives the window. A
// test that needs a second program calls TearDown and SetUp itself; it relies on the settings and
// the home folder outliving that pair, which is how saved layouts and the recent list reach the
// next start.
class MainWindowTest : public mainwindow_testing::MainWindowFixture<ScriptedFiles> {
protected:
  /// Starts the program; the splash is closed soon after it shows.
  std::optional<int> Start(const std::vector<std::string>& args = {}) {
    // Arranged before Main is entered, because the splash comes and goes while Main is still
    // running. The flag needs three things at the same moment: the splash loaded, the splash
    // visible and the main window disabled. With no splash it keeps its value.
    CloseSplashSoon([this] {
      if (velmoraui::frmAbout* splash = host_->Windows().About())
        splashSeen_ = splash->IsLoaded() && splash->isVisible() && !host_->Main()->isEnabled();
    });
    // No value means that the program started and goes on; a value is the exit status of a start
    // that was refused or failed, 1 in the tests here.
    return program_->Main(ui_testing::Arguments(args));
  }

  // The default text lets a test tell a setting that was not written, or was deleted, from one
  // stored as empty.
  std::string Setting(const char* section, const char* key) const {
    return platform::GetSetting("Velmora2", section, key, "<none>");
  }
  // Needs the engine for its folder, so it can be called only after a start that got past the
  // colour-depth check.
  std::string StartupLog() const {
    return testing_support::ReadBytes(program_->Engine().DiagnosticsFolder() + velmoraui::kStartupLogName);
  }
  /// The next file dialog answers a path under a filter (1 the first).
  void Answer(const std::string& path, int32_t filterIndex = 1) {
    // One call serves one dialog. In the event dialogs index 1 is the event filter and 2 the dump
    // filter.
    windows_->answers.push_back(velmoraui::FileDialogChoice{path, filterIndex});
  }
  // Searches every box recorded since boxes_ was last cleared, so a test that looks for a second
  // message clears the list first.
  bool Asked(const std::string& text) const {
    for (const Box& b : boxes_)
      if (b.prompt.find(text) != std::string::npos) return true;
    return false;
  }

  bool splashSeen_ = false;
};

// 8 lies below the limit and 16 exactly on it, so the check has to be "greater than 16" and not
// "at least 16". The next test starts at 24 to show the other side.
TEST_F(MainWindowTest, TheColourDepthIsRefusedUpTo16Bits) {
  for (int depth : {8, 16}) {
    // Both depths use the same program object. That works because a refused start creates no
    // engine and leaves the window hidden, so the second pass begins from the same state.
    depth_ = depth;
    boxes_.clear();
    EXPECT_EQ(Start(), std::optional<int>(1)) << depth;
    // An assertion rather than an expectation, since the next lines index the first box.
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].prompt,
              "Screen colour depth must be greater than 16-bit to run the Velmora user interface. Increase color "
              "depth and restart.");
    EXPECT_EQ(boxes_[0].style, platform::mb::kInformation);
    EXPECT_FALSE(program_->HasEngine()) << "nothing is started";
    EXPECT_FALSE(Main().isVisible());
  }
}

TEST_F(MainWindowTest, AStartShowsTheSplashThenTheWindowOnTheDesignedLayout) {
  depth_ = 24;
  EXPECT_EQ(Start(), std::nullopt);
  EXPECT_TRUE(splashSeen_) << "the splash shows with the main window disabled";
  EXPECT_TRUE(Main().isVisible());
  EXPECT_TRUE(Main().isEnabled());
  EXPECT_FALSE(program_->App().StartingUp);
  EXPECT_TRUE(boxes_.empty()) << (boxes_.empty() ? "" : boxes_[0].prompt);
  EXPECT_EQ(Main().windowTitle().toStdString(), "Velmora " + velmoraui::ProgramVersionText());
  // Each line is looked for on its own; their order in the log is not checked.
  for (const char* line : {"...Finished Init", "Showing splash...", "Loading frmMain...", "...Finished loading frmMain",
                           "Loading last event...", "Setting help files..."})
    EXPECT_NE(StartupLog().find(line), std::string::npos) << line;
  // First start: the top left corner, 11800 by 8300 twips (within the screen), the designed rows.
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  // Settings and designed sizes are in twips, 15 to a pixel: 11800 / 15 gives 786 in whole pixels.
  // A narrower screen caps the width.
  EXPECT_EQ(Main().geometry().width(), std::min(11800 / 15, screen.width()));
  // Row 1 is the middle one of the column's three, 840 / 15 = 56 pixels high. value(1) gives 0 for
  // a missing row, so a wrong layout fails the check instead of reading past the list.
  EXPECT_EQ(Main().LeftColumn().sizes().value(1), 840 / 15) << "the lap information row";
  // The panels by key, the toolbar's keys and the view tabs: nothing shown before a run.
  for (const char* key : {"status", "time", "speed", "projectfolder", "warning"}) EXPECT_NE(Main().Panel(key), nullptr);
  EXPECT_EQ(Main().Panel("status")->toolTip(), "General status messages");
  EXPECT_EQ(Main().Panel("warning")->width(), 400 / 15);
  EXPECT_EQ(Main().Panel("warning")->property("picture").toString(), "lightoff");
  // The panel pads the folder with three spaces, which every comparison of this text has to
  // include.
  EXPECT_EQ(Main().Panel("projectfolder")->text().toStdString(), program_->Engine().ProjectFolder() + "   ");
  // Qt keeps toolbar separators as actions too, so adding one changes this count just as a button
  // does.
  EXPECT_EQ(Main().Toolbar().actions().size(), 18);
  // The same QAction object, so enabling, checking or hiding the menu entry does the same to the
  // button.
  EXPECT_EQ(Main().ToolbarAction("go"), Main().Action("mnuGo")) << "one action for the menu and the button";
  EXPECT_EQ(Main().ToolbarAction("go")->toolTip(), "Run");
  // This button has an action of its own, although it ends in the same command; its state
  // therefore has to be set apart from the menu entry's.
  EXPECT_NE(Main().ToolbarAction("config"), Main().Action("mnuSettings"));
  EXPECT_EQ(Main().Action("mnuFOpenCar")->shortcut(), QKeySequence("Ctrl+O"));
  EXPECT_EQ(Main().Action("mnuHTopics")->shortcut(), QKeySequence("F1"));
  EXPECT_TRUE(Main().Action("mnuEEnergy")->isVisible()) << "start-up took the energy module";
  // On failure the message separates two causes: the computed command state says enabled, or the
  // looked-up action is not the one belonging to the menu.
  EXPECT_FALSE(Main().Action("mnuView")->isEnabled())
      << velmoraui::CommandStateOf(Main().CommandInputsNow()).Entry("mnuView").enabled << " "
      << (Main().Action("mnuView") == Main().Menu("mnuView")->menuAction());
  EXPECT_FALSE(Main().ToolbarAction("print")->isEnabled());
  EXPECT_TRUE(Main().ToolbarAction("channel properties")->isEnabled());
  EXPECT_FALSE(Main().PlotTabs().isVisible());
  EXPECT_EQ(Main().EventTabs().tabText(0), "Current");
  EXPECT_EQ(Main().EventTabs().tabText(1), "History");
  // Two separate things: the program's own switch for polling, which is on, and the QTimer behind
  // it, which is not started while the interval is 0.
  EXPECT_TRUE(Main().AutoRunTimerEnabled()) << "enabled at start-up";
  EXPECT_FALSE(Main().Timer().isActive()) << "with auto run off its interval is 0";
  Picture(Main(), "start");
}

TEST_F(MainWindowTest, AFailedStartShowsTheInternalFaultAndEndsNonZero) {
  // The file is not created, so start-up meets an input path it cannot open. The error is caught
  // inside the start and turned into a message and a status, not thrown at the caller.
  const std::optional<int> status = Start({"/input_filepath", home_.File("missing.evt")});
  EXPECT_EQ(status, std::optional<int>(1));
  ASSERT_FALSE(boxes_.empty());
  EXPECT_TRUE(Asked("Velmora cannot start. An error was trapped in StartMain.Main while loading the application."));
  EXPECT_TRUE(Asked("Error number = "));
  EXPECT_FALSE(Main().isVisible());
}

TEST_F(MainWindowTest, TheLastEventReopensAndAGoneOneWarnsLeavingTheEvent) {
  const std::string event = CopySample(home_.File("project/"));
  // Has to come before Start, which reads the recent list to find the event to reopen.
  RememberRecent(event);
  ASSERT_EQ(Start(), std::nullopt);
  EXPECT_EQ(program_->Event()->Filepath(), event);
  EXPECT_EQ(Main().Panel("projectfolder")->text().toStdString(), program_->Engine().ProjectFolder() + "   ");
  // Opening an event moves the project folder to the folder of its file.
  EXPECT_NE(program_->Engine().ProjectFolder().find("project"), std::string::npos);
  EXPECT_TRUE(Main().TrackMap().PictureShown()) << "opening an event resets with the track map";
  Picture(Main(), "event-open");

  // A second program whose last event is gone: the warning, the event as it was (the engine's new one).
  TearDown();
  // Removed between the two programs, while the recent list still names it, so the second start
  // goes looking for a file that is no longer there.
  fs::remove(event);
  boxes_.clear();
  // Pairs with the TearDown called by hand above; the framework's own TearDown at the end of the
  // test then ends this second program.
  SetUp();
  ASSERT_EQ(Start(), std::nullopt);
  EXPECT_TRUE(Asked("There was an error while opening the Event"));
  // A missing last event is no failed start: the user is warned and the window still comes up.
  EXPECT_TRUE(Main().isVisible());
}

TEST_F(MainWindowTest, TheEditorsAreHandedTheProgramsEngineEventAndChannels) {
  const std::string event = CopySample(home_.File("project/"));
  RememberRecent(event);
  ASSERT_EQ(Start(), std::nullopt);
  velmoraui::editors::EditorEnvironment* env = Main().EditorEnv();
  ASSERT_NE(env, nullptr);
  const velmora::SimControl& engine = program_->Engine();
  // Compared by address: the editors must work on the engine's own services, not on a copy that
  // would drift from them.
  EXPECT_EQ(&env->engine, &engine.Services());
  EXPECT_EQ(env->projectFolder(), engine.ProjectFolder());
  // The external model rows answer as start-up found the libraries (none here), by library number.
  const std::vector<std::pair<bool, std::string>> libraries = {
      {engine.AltAeroAvailable(), engine.AltAeroIdent()},
      {engine.AltEngineAvailable(), engine.AltEngineIdent()},
      {engine.AltTyreAvailable(), engine.AltTyreIdent()},
      {engine.ExtGenericAvailable(), engine.ExtGenericIdent()}};
  // The library number is the index into the table above: 0 aero, 1 engine, 2 tyre, 3 generic.
  // Changing the table's order would compare one library's answer with another's.
  for (int32_t library = 0; library < 4; ++library) {
    EXPECT_EQ(env->externalAvailable(library), libraries[static_cast<std::size_t>(library)].first) << library;
    EXPECT_EQ(env->externalIdent(library), libraries[static_cast<std::size_t>(library)].second) << library;
  }
  // Numbers just outside the range, 4 above and -1 below, are answered with "not available" and an
  // empty name instead of being used as an index.
  EXPECT_FALSE(env->externalAvailable(4));
  EXPECT_EQ(env->externalIdent(-1), "");

  // The suspension editor reads the event chassis's drive type, which follows the module.
  velmora::Chassis& chassis = program_->Event()->ChassisModule();
  // Two different types are set one after the other, so an answer remembered from when the window
  // loaded would fail at least one of the checks.
  chassis.SetDriveType(velmora::Chassis::kDriveAllWheel);
  EXPECT_EQ(env->chassisDriveType(), velmora::Chassis::kDriveAllWheel);
  chassis.SetDriveType(velmora::Chassis::kDriveFrontWheel);
  EXPECT_EQ(env->chassisDriveType(), velmora::Chassis::kDriveFrontWheel);

  // A swept variable's channel loses its same-as link; another channel keeps its own.
  const auto& first = program_->Channels().At(1);
  const auto& second = program_->Channels().At(2);
  // The two channels are linked to each other. Clearing by the first one's name must empty that
  // channel's own link and leave the second's, even though the second names the first.
  first->SetSameAs(second->ShortName());
  second->SetSameAs(first->ShortName());
  env->clearScaleLink(first->ShortName());
  EXPECT_EQ(first->SameAs(), "");
  EXPECT_EQ(second->SameAs(), first->ShortName());
  env->clearScaleLink("no such channel");  // nothing to clear, nothing raised
  env->eventLoadedRefresh();

  // The track editor's import shows the track import dialog modally over the window; closed unused, the
  // track is left as it was.
  velmora::Track& track = program_->Event()->TrackModule();
  // The track's whole state as text, so one comparison after the dialog covers all that State()
  // writes.
  const std::string before = track.State();
  QString shown;
  // Queued before importTrack because that call does not return until the dialog is closed. A zero
  // timer fires once an event loop runs, which here is the dialog's own. If no modal window is up,
  // the name stays empty and the check below fails.
  QTimer::singleShot(0, [&shown] {
    if (QWidget* modal = QApplication::activeModalWidget()) {
      // The meta object gives the class name with its namespace, so the dialog is identified
      // without including its header.
      shown = QString::fromLatin1(modal->metaObject()->className());
      modal->close();
    }
  });
  env->importTrack(track);
  EXPECT_EQ(shown.toStdString(), "velmoraui::frmImportTrack");
  EXPECT_EQ(track.State(), before);
}

TEST_F(MainWindowTest, DamagedLayoutsAndPlacementsFromOtherScreens) {
  struct Case {
    const char* what;
    std::string left, top, main, output;
  };
  // The placements are twips: 150000000 / 15 is ten million pixels to the right, -90000000 / 15
  // six million above the screen. 1e12 is beyond a 32-bit integer even after the division by 15,
  // so it tests the conversion as well as the move back to the screen.
  const Case cases[] = {
      {"layout texts that are no layouts", "0", "0", "not a layout", "%%%"},
      {"base 64 of something else", "0", "0", "AAAA;AAAA", "QUJD"},
      {"a placement far to the right and above", "150000000", "-90000000", "", ""},
      {"a placement beyond 32 bits", "1e12", "-1e12", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The fixture has already made a program for this test, and each pass leaves one behind. It
    // ends first, so the settings are written while no program is up and the next one reads
    // exactly these values.
    TearDown();
    platform::SaveSetting("Velmora2", "WindowSettings", "MainLeft", c.left);
    platform::SaveSetting("Velmora2", "WindowSettings", "MainTop", c.top);
    platform::SaveSetting("Velmora2", "WindowSettings", "GridLayoutMain", c.main);
    platform::SaveSetting("Velmora2", "WindowSettings", "GridLayoutOutput", c.output);
    SetUp();
    ASSERT_EQ(Start(), std::nullopt);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Overlapping the screen is enough; the window need not lie wholly inside it.
    EXPECT_TRUE(screen.intersects(Main().geometry())) << "the window is on a screen";
    // A refused layout must not cost any panes: three rows on the left and two panes in the output
    // grid.
    EXPECT_EQ(Main().LeftColumn().count(), 3);
    EXPECT_EQ(Main().LeftColumn().sizes().value(1), 840 / 15) << "the designed layout";
    EXPECT_EQ(Main().OutputGrid().count(), 2);
  }
}

TEST_F(MainWindowTest, AMaximisedWindowOpensMaximisedAgainWithItsPanesAsTheyWere) {
  ASSERT_EQ(Start(), std::nullopt);
  // Set before maximising, because this is the place and size the settings have to keep while the
  // window fills the screen.
  Main().setGeometry(60, 50, 600, 500);
  QApplication::processEvents();
  // Read back rather than assumed, since the platform may adjust the geometry asked for.
  const QRect normal = Main().geometry();
  Main().showMaximized();
  QApplication::processEvents();
  ASSERT_TRUE(Main().isMaximized());
  // The engineer gives the track map most of the left column.
  QList<int> rows = Main().LeftColumn().sizes();
  ASSERT_EQ(rows.size(), 3);
  const int column = rows[0] + rows[1] + rows[2];
  // A quarter goes to the top row, the lap information keeps its height and the track map takes
  // the rest. With a column of 656 and a middle row of 56 that is 164, 56 and 436. The parts add
  // up to the old total, so the splitter has nothing to share out again.
  Main().LeftColumn().setSizes({column / 4, rows[1], column - column / 4 - rows[1]});
  QApplication::processEvents();
  // Read after the splitter has applied the request, as minimum sizes may have changed it.
  const QList<int> maximised = Main().LeftColumn().sizes();
  EXPECT_TRUE(Main().close());
  EXPECT_EQ(Setting("WindowSettings", "MainMaximised"), "True");
  // Back in twips: a normal position of x = 60 is stored as 900 and a height of 500 as 7500. The
  // maximised size must not appear here.
  EXPECT_EQ(Setting("WindowSettings", "MainLeft"), std::to_string(normal.x() * 15)) << "the place it goes back to";
  EXPECT_EQ(Setting("WindowSettings", "MainHeight"), std::to_string(normal.height() * 15));

  TearDown();
  SetUp();
  ASSERT_EQ(Start(), std::nullopt);
  QApplication::processEvents();
  EXPECT_TRUE(Main().isMaximized());
  const QList<int> again = Main().LeftColumn().sizes();
  ASSERT_EQ(again.size(), 3);
  // Two pixels are allowed for rounding when the stored sizes are laid out again.
  for (int row = 0; row < 3; ++row) EXPECT_NEAR(again[row], maximised[row], 2) << "row " << row;
  Main().showNormal();
  QApplication::processEvents();
  EXPECT_EQ(Main().geometry(), normal);
  // Back in the smaller window the rows keep their shares, the lap information its height.
  const QList<int> smaller = Main().LeftColumn().sizes();
  EXPECT_EQ(smaller.value(1), 840 / 15);
  // The map was given about three quarters of the column, so it still has more than twice the top
  // row once both shrink in proportion. A layout that fell back to the designed rows would be
  // caught here or by the height above.
  EXPECT_GT(smaller.value(2), 2 * smaller.value(0)) << "the track map keeps the larger share";
}

TEST_F(MainWindowTest, LayoutTextsRoundTripAndResetGridsForgetsThem) {
  ASSERT_EQ(Start(), std::nullopt);
  Main().OutputGrid().setSizes({300, 100});
  // The splitter scales the sizes asked for to its real width, so the result is read back and used
  // as the reference.
  const QList<int> saved = Main().OutputGrid().sizes();
  const std::string output = Main().OutputLayoutText();
  const std::string main = Main().MainLayoutText();
  Main().OutputGrid().setSizes({100, 300});
  // Makes sure the panes really moved; otherwise the restoring below would pass without doing
  // anything.
  ASSERT_NE(Main().OutputGrid().sizes(), saved);
  EXPECT_TRUE(Main().SetOutputLayoutText(output));
  EXPECT_EQ(Main().OutputGrid().sizes(), saved);
  EXPECT_TRUE(Main().SetMainLayoutText(main));
  // The text is well formed but describes another grid. The setter reports that by returning
  // false.
  EXPECT_FALSE(Main().SetMainLayoutText(output)) << "the output grid's text does not fit the main grid";
  platform::SaveSetting("Velmora2", "WindowSettings", "GridLayoutMain", main);
  platform::SaveSetting("Velmora2", "WindowSettings", "GridLayoutOutput", output);
  Main().ResetGrids();
  EXPECT_EQ(Setting("WindowSettings", "GridLayoutMain"), "<none>");
  EXPECT_EQ(Setting("WindowSettings", "GridLayoutOutput"), "<none>");
  // 2000 twips are 133 whole pixels, the designed size of the second pane.
  EXPECT_EQ(Main().OutputGrid().sizes().value(1), 2000 / 15);
  EXPECT_EQ(Main().LeftColumn().sizes().value(1), 840 / 15);
}

TEST_F(MainWindowTest, TheEnginesEventsReachTheLogPaneStatusBarAndTrackMap) {
  const std::string event = CopySample(home_.File("project/"));
  RememberRecent(event);
  ASSERT_EQ(Start(), std::nullopt);
  QApplication::processEvents();  // the message loop lays the shown window out
  velmora::SimControl& engine = program_->Engine();
  Main().ClearRunLog();  // as a run starts
  // Diagnostics are placed between the other lines on purpose: dropping them must leave neither a
  // blank line nor a joined one behind. Normal and exception lines both stay.
  engine.LogMessage.Raise("first", bku::logNormal);
  engine.LogMessage.Raise("a diagnostic", bku::logDiagnostic);
  engine.LogMessage.Raise("<b>second</b>", bku::logException);
  engine.LogMessage.Raise("another diagnostic", bku::logDiagnostic);
  engine.LogMessage.Raise("third", bku::logNormal);
  // The tags must come out as typed. A pane that took messages as rich text would show "second"
  // without them.
  EXPECT_EQ(Main().RunLog().toPlainText().toStdString(), "first\n<b>second</b>\nthird");
  EXPECT_EQ(Main().RunLog().textCursor().position(), Main().RunLog().toPlainText().size()) << "the caret at the end";
  engine.StatusMessage.Raise("Running lap...");
  EXPECT_EQ(Main().Panel("status")->text(), "Running lap...");
  EXPECT_EQ(Main().Panel("status")->textFormat(), Qt::PlainText);
  // Raised by the track module, not by the engine, yet it has to end in the same panel.
  program_->Modules().Track()->StatusMessageChange.Raise("Pre-processing track data...");
  EXPECT_EQ(Main().Panel("status")->text(), "Pre-processing track data...");
  engine.TrackPosition.Raise(10);
  // A cursor row above 0 needs a loaded track, a valid scale and a laid-out widget. The failure
  // message prints all three, to show which was missing.
  EXPECT_GT(Main().TrackMap().CursorRow(), 0) << Main().TrackMap().Geometry().RowCount() << " "
                                              << Main().TrackMap().MapScale().valid << " " << Main().TrackMap().size().width();
  Picture(Main(), "engine-events");

  // The warning light opens the log; the other panels do nothing on a double click.
  for (const char* key : {"status", "time", "warning"}) {
    QLabel* panel = Main().Panel(key);
    QTest::mouseDClick(panel, Qt::LeftButton);
  }
  // The whole list is compared, so this also proves that the double clicks on status and time ran
  // no command.
  EXPECT_EQ(commands_, std::vector<std::string>{"mnuShowLog"});
  Main().ClearRunLog();
  EXPECT_TRUE(Main().RunLog().toPlainText().isEmpty());
}

TEST_F(MainWindowTest, AnAutoRunRequestOfTheSampleEventRunsAndShowsItsResults) {
  // Written before Start, because the timer and the command states checked next are set up from
  // these settings.
  platform::SaveSetting("Velmora2", "Settings", "AutoRun", "True");
  platform::SaveSetting("Velmora2", "Settings", "AutoRunPeriod", "2");
  ASSERT_EQ(Start(), std::nullopt);
  EXPECT_TRUE(Main().Timer().isActive());
  // The period setting is in seconds and the timer's interval in milliseconds: 2 becomes 2000.
  EXPECT_EQ(Main().Timer().interval(), 2000);
  EXPECT_FALSE(Main().Action("mnuGo")->isEnabled()) << "with auto run on the commands wait";

  const std::string event = CopySample(home_.File("project/"));
  const std::string output = home_.File("auto.csv");
  // The folder comes from the engine, so it can be asked for only once the program has started.
  const std::string folder = velmoraui::AutoRunRequestFolder(program_->Engine());
  fs::create_directories(folder);
  // replace sets exactly these rights, dropping any that the process's defaults gave to the group
  // or to others.
  fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace);
  // The request is a file of named fields: the event to run and where its results go. It is
  // written with the program's own stream class, so the poll reads the format it expects.
  bku::CFileStream stream;
  stream.Initialise("", std::vector<std::string>{});
  stream.AddField("INPUT_FILEPATH", platform::Variant(event));
  stream.AddField("OUTPUT_FILEPATH", platform::Variant(output));
  ASSERT_TRUE(stream.FileWrite(folder + velmoraui::kAutoRunRequestFile, false));

  // With a dialog open the poll waits.
  {
    // In a block of its own, so the dialog is gone before the next tick; left open it would hold
    // back the later polls too.
    QDialog dialog;
    dialog.show();
    // The tick is called directly, so the test does not wait for the two-second timer. A request
    // file that is still there shows that the poll did not take it.
    Main().AutoRunTick();
    EXPECT_TRUE(fs::exists(folder + velmoraui::kAutoRunRequestFile));
  }
  // A run under way (its flags) keeps the poll off, whatever windows show.
  program_->App().Running = true;
  Main().AutoRunTick();
  EXPECT_TRUE(fs::exists(folder + velmoraui::kAutoRunRequestFile));
  program_->App().Running = false;

  // The whole request is worked off inside this call: taking the file, the run, the export and the
  // return to auto run. That is why the results can be checked at once.
  Main().AutoRunTick();
  EXPECT_FALSE(fs::exists(folder + velmoraui::kAutoRunRequestFile)) << "the request is taken";
  EXPECT_TRUE(fs::exists(output));
  EXPECT_TRUE(program_->App().ResultsAvailable);
  EXPECT_TRUE(program_->App().AutoRun) << "on again after the request";
  EXPECT_FALSE(Main().RunLog().toPlainText().isEmpty()) << "the run's log lines";
  EXPECT_FALSE(Main().LapTimeLabel().text().isEmpty());
  EXPECT_FALSE(Main().Panel("time")->text().isEmpty());
  EXPECT_TRUE(Main().PlotTabs().isVisible()) << "the results are shown";
  EXPECT_TRUE(Main().PlotTabs().isEnabled());
  EXPECT_EQ(Main().Panel("status")->text(), "...Finished export") << "the request's export is the last step";
  // The plot fills its scene when it is drawn, which needs the event loop to have run.
  QApplication::processEvents();
  EXPECT_FALSE(Main().Views()->CurrentPlot()->Scene().lines.empty()) << "the plot draws the run";
  // ZoomReset unzooms the first plot tab's plot, also while another kind is shown.
  velmoraui::VelmoraGraph* first = Main().Views()->CurrentPlot();
  first->ZoomIn();
  // Proves there is a zoom to undo; without it the check for 0 below would mean nothing.
  ASSERT_GT(first->Zoom().levels, 0);
  // Only the view flag is switched, to stand for a table being shown; the flag is put back
  // afterwards for the picture.
  program_->App().CurrentView = velmoraui::eViewTables;
  Main().ZoomReset();
  EXPECT_EQ(first->Zoom().levels, 0);
  program_->App().CurrentView = velmoraui::eViewPlots;
  Picture(Main(), "auto-run");
}

TEST_F(MainWindowTest, ABurstOfResizesDrawsOnceAndMinimisedNothing) {
  ASSERT_EQ(Start(), std::nullopt);
  QApplication::processEvents();
  // Start-up draws as well, so the redraws are counted from here and not from 0.
  const int before = Main().RedrawCount();
  // Ten different sizes, from 600 by 400 to 690 by 445, with no return to the event loop in
  // between. The window may only note that a redraw is due, and the loop then does one for all
  // ten.
  for (int i = 0; i < 10; ++i) Main().resize(600 + 10 * i, 400 + 5 * i);
  EXPECT_EQ(Main().RedrawCount(), before) << "nothing is drawn inside the resize";
  QApplication::processEvents();
  EXPECT_EQ(Main().RedrawCount(), before + 1);
  Picture(Main(), "resized");
  Main().showMinimized();
  QApplication::processEvents();
  const int minimised = Main().RedrawCount();
  Main().resize(500, 300);
  QApplication::processEvents();
  // Some platforms restore a minimised window when it is resized; the count is compared only if it
  // is still minimised.
  if (Main().isMinimized()) {
    EXPECT_EQ(Main().RedrawCount(), minimised);
  }
}

TEST_F(MainWindowTest, ClosingAsksAboutUnsavedChangesAndSavesOnlyWhenItCloses) {
  const std::string event = CopySample(home_.File("project/"));
  RememberRecent(event);
  ASSERT_EQ(Start(), std::nullopt);
  // Changed in a module and not in the event itself, so the question on closing must come from the
  // check that goes through all the parts.
  program_->Event()->ChassisModule().SetDescription("changed here");
  std::string dirty;
  ASSERT_TRUE(program_->Event()->IsDirtyAll(dirty));

  // The button that the test's message boxes answer with from here on.
  answer_ = static_cast<int>(platform::MsgBoxResult::No);
  EXPECT_FALSE(Main().close());
  EXPECT_TRUE(Main().isVisible());
  EXPECT_TRUE(Asked("This event contains unsaved changes in the following:\r\n"));
  EXPECT_TRUE(Asked("\r\n\r\nProceed anyway?"));
  EXPECT_EQ(Setting("WindowSettings", "GridLayoutMain"), "<none>") << "No saves nothing";
  Picture(Main(), "close-refused");

  answer_ = static_cast<int>(platform::MsgBoxResult::Yes);
  // Cleared so that the count below covers the second close alone: the question is asked once,
  // with no further message.
  boxes_.clear();
  // Moved so that the stored left edge has to be the place at closing, not the one from start-up.
  Main().move(40, 30);
  EXPECT_TRUE(Main().close());
  EXPECT_TRUE(Main().Unloaded());
  EXPECT_EQ(boxes_.size(), 1u);
  EXPECT_NE(Setting("WindowSettings", "GridLayoutMain"), "<none>");
  EXPECT_NE(Setting("WindowSettings", "GridLayoutOutput"), "<none>");
  // The window object outlives its closing, so its geometry can still be read here; 15 turns
  // pixels into twips.
  EXPECT_EQ(Setting("WindowSettings", "MainLeft"), std::to_string(Main().geometry().x() * 15));
  // The custom groups of the plots, tables and reports are written on closing too, one file each.
  EXPECT_TRUE(fs::exists(program_->Engine().SettingsFolder() + "customgroups.dat"));
  EXPECT_TRUE(fs::exists(program_->Engine().SettingsFolder() + "tablecustomgroups.dat"));
  EXPECT_TRUE(fs::exists(program_->Engine().SettingsFolder() + "reportcustomgroups.dat"));

  // The next start takes the layout back.
  const std::string stored = Setting("WindowSettings", "GridLayoutOutput");
  // A round trip through a second program: the text it gives for its layout must equal the text
  // the first one stored.
  TearDown();
  SetUp();
  ASSERT_EQ(Start(), std::nullopt);
  EXPECT_EQ(Main().OutputLayoutText(), stored);
}

TEST_F(MainWindowTest, ClosingWithoutChangesAsksNothingAndDuringARunWaitsForIt) {
  ASSERT_EQ(Start(), std::nullopt);
  // The flag alone stands for a run; no simulation is started.
  program_->App().Running = true;
  // The close is refused but remembered. It asks nothing, and the window stays until the run has
  // ended.
  EXPECT_FALSE(Main().close()) << "the run is asked to end first";
  EXPECT_TRUE(Main().ClosePending());
  EXPECT_TRUE(boxes_.empty());
  program_->App().Running = false;
  // Running must be cleared before this call, as ResetUI is where the remembered close is taken
  // up; with the flag still set the window would have a run to wait for.
  Main().ResetUI(false);  // the run routine's last step
  QApplication::processEvents();
  EXPECT_FALSE(Main().isVisible());
  EXPECT_TRUE(Main().Unloaded());
  EXPECT_TRUE(boxes_.empty());
  EXPECT_NE(Setting("WindowSettings", "GridLayoutMain"), "<none>");
}

TEST_F(MainWindowTest, ViewKindsAndToolbarCaptions) {
  platform::SaveSetting("Velmora2", "Settings", "ButtonCaptions", "True");
  platform::SaveSetting("Velmora2", "Settings", "SmallButtons", "True");
  ASSERT_EQ(Start(), std::nullopt);
  EXPECT_EQ(Main().ToolbarAction("select channels")->iconText(), "Chans");
  EXPECT_EQ(Main().Toolbar().iconSize(), QSize(16, 16));
  // Set by hand so that the views can be switched without a run.
  program_->App().ResultsAvailable = true;
  // The graph comes last on purpose: the two visibility checks after the loop expect the plots to
  // be the view in front.
  for (const char* command : {"mnuTable", "mnuReport", "mnuGraph"}) {
    Main().Registry().Run(command);
    EXPECT_TRUE(Main().Action(command)->isChecked()) << command;
  }
  EXPECT_TRUE(Main().PlotTabs().isVisible());
  EXPECT_FALSE(Main().TableTabs().isVisible());
  Main().Registry().Run("mnuTable");
  EXPECT_TRUE(Main().TableTabs().isVisible());
  EXPECT_FALSE(Main().Action("mnuZoomIn")->isVisible());
  Picture(Main(), "tables-with-captions");
}

TEST_F(MainWindowTest, EveryCommandIsAnEntryShowingItsCaptionShortcutAndTheCommandState) {
  ASSERT_EQ(Start(), std::nullopt);
  for (bool results : {false, true}) {
    program_->App().ResultsAvailable = results;
    // Setting the flag alone does not touch the entries; this applies the new state to them.
    Main().ResetMenus();
    // The expected state is computed from the window's own inputs. The test therefore covers how
    // the state reaches the entries, not whether the rules behind it are right.
    const velmoraui::CommandState state = velmoraui::CommandStateOf(Main().CommandInputsNow());
    for (const velmoraui::Command& command : Main().Registry().Commands()) {
      SCOPED_TRACE(command.name + (results ? " with results" : ""));
      const QAction* action = Main().Action(command.name);
      ASSERT_NE(action, nullptr) << "every command has its menu entry";
      EXPECT_EQ(action->text().toStdString(), command.caption);
      EXPECT_EQ(action->shortcut(), QKeySequence(QString::fromStdString(command.shortcut)));
      EXPECT_EQ(action->isCheckable(), command.checkable);
      const velmoraui::EntryState& entry = command.StateIn(state);
      EXPECT_EQ(action->isEnabled(), entry.enabled);
      EXPECT_EQ(action->isVisible(), entry.visible);
      // An action that is not checkable reports unchecked whatever its entry says, so checks are
      // compared only where they can show.
      if (command.checkable) {
        EXPECT_EQ(action->isChecked(), entry.checked);
      }
    }
  }
  // A triggered entry runs its command through the registry, by its name.
  swallow_ = true;
  // Emptied so that the list holds just the three triggers that follow.
  commands_.clear();
  Trigger("mnuFOpenCar");
  Main().ToolbarAction("go")->trigger();
  Main().ToolbarAction("config")->trigger();
  // The "config" button reports the settings command's name: buttons with their own action go
  // through the same registry as the menu.
  EXPECT_EQ(commands_, (std::vector<std::string>{"mnuFOpenCar", "mnuGo", "mnuSettings"}));
}

TEST_F(MainWindowTest, TheDataMenuListsTheFileKindsInTheirDesignedOrder) {
  ASSERT_EQ(Start(), std::nullopt);
  // The submenus' entries and separators by name, and each entry's caption.
  const auto names = [this](const char* menu) {
    std::vector<std::string> out;
    // Separators are actions as well and carry names here, so their places in the menu are checked
    // along with the entries'.
    for (const QAction* a : Main().Menu(menu)->actions()) out.push_back(a->objectName().toStdString());
    return out;
  };
  EXPECT_EQ(names("mnuModules"),
            (std::vector<std::string>{"mnuEAero", "mnuEChassis", "mnuEEngine", "mnuEEnergy", "mnuEGears",
                                      "mnuESuspension", "mnuETyreset", "mnuSep4", "mnuEEnvironment", "mnuETrack"}));
  // Names are compared exactly, including the two that begin with a small "mnue".
  EXPECT_EQ(names("mnuComponents"),
            (std::vector<std::string>{"mnuETrim", "mnuEAeroVar", "mnueBump", "mnuESuspensionCharacteristics",
                                      "mnuESuspensionInventory", "mnuETrackProfile", "mnueTyres"}));
  EXPECT_EQ(names("mnuData"), (std::vector<std::string>{"mnuEEvent", "mnuModules", "mnuComponents", "mnuDataSep",
                                                        "mnuDataHistory"}));
  struct Caption {
    const char* entry;
    const char* text;
  };
  // The ampersand marks the access key, so its place is part of the text: "Ene&rgy..." is reached
  // with R.
  for (const Caption c : {Caption{"mnuEAero", "&Aerodynamic..."}, Caption{"mnuEEnergy", "Ene&rgy..."},
                          Caption{"mnuETyreset", "T&yre Set..."}, Caption{"mnuETrim", "&Aero Trim..."},
                          Caption{"mnuESuspensionCharacteristics", "&Suspension Variable..."},
                          Caption{"mnueTyres", "&Tyre..."}})
    EXPECT_EQ(Main().Action(c.entry)->text().toStdString(), c.text) << c.entry;
}

TEST_F(MainWindowTest, OpenEventOpensTheChosenFileAndTheWindowFollows) {
  ASSERT_EQ(Start(), std::nullopt);
  const std::string before = program_->Event()->Filepath();
  const std::string event = CopySample(home_.File("chosen/"));

  // Cancel: the dialog was asked as designed, and nothing changes or is said.
  Trigger("mnuFOpenCar");
  // No answer was queued, so this dialog was cancelled; its request is still there to inspect.
  ASSERT_EQ(windows_->requests.size(), 1u);
  EXPECT_EQ(windows_->requests[0].kind, velmoraui::eFileDialogOpen);
  // Pairs of label and pattern parted by bars. The filter index counts the pairs from 1: events
  // first, dumps second.
  EXPECT_EQ(windows_->requests[0].filter, "EVT files (*.EVT)|*.evt| DUMP files (*.DMP)|*.dmp");
  EXPECT_EQ(windows_->requests[0].folder, program_->Engine().ProjectFolder());
  EXPECT_EQ(windows_->requests[0].fileName, "");
  EXPECT_EQ(program_->Event()->Filepath(), before);
  EXPECT_TRUE(boxes_.empty());

  Answer(event);
  Trigger("mnuFOpenCar");
  EXPECT_TRUE(boxes_.empty()) << (boxes_.empty() ? "" : boxes_[0].prompt);
  EXPECT_EQ(program_->Event()->Filepath(), event);
  EXPECT_NE(program_->Engine().ProjectFolder().find("chosen"), std::string::npos);
  EXPECT_EQ(Main().Panel("projectfolder")->text().toStdString(), program_->Engine().ProjectFolder() + "   ");
  QTreeWidgetItem* root = Main().EventTree().Node("Event");
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->text(0).toStdString(), "sample") << "the tree shows the opened event";
  // The recent list counts from 1, and the file just opened stands at its head.
  EXPECT_EQ(Main().RecentFiles().File(1), event);
  EXPECT_TRUE(Main().TrackMap().PictureShown());
  Picture(Main(), "open-event");
}

TEST_F(MainWindowTest, SaveAndSaveAsWriteEventsAndDumpsAndRefuseWhatTheyCannotSave) {
  ASSERT_EQ(Start(), std::nullopt);
  // Save on an event that was never saved asks for a name as Save As does.
  ASSERT_TRUE(program_->Event()->Filepath().empty());
  // Nothing is queued for this dialog either, so the save is cancelled and the event still has no
  // path.
  Trigger("mnuFSaveCar");
  ASSERT_EQ(windows_->requests.size(), 1u);
  EXPECT_EQ(windows_->requests[0].kind, velmoraui::eFileDialogSaveAs);
  EXPECT_EQ(windows_->requests[0].filter, "EVENT files (*.EVT)|*.evt| DUMP files (*.DMP)|*.dmp");
  EXPECT_EQ(windows_->requests[0].folder, program_->Engine().ProjectFolder());

  const std::string event = CopySample(home_.File("project/"));
  Answer(event);
  Trigger("mnuFOpenCar");
  ASSERT_EQ(program_->Event()->Filepath(), event);
  const std::string saved = home_.File("saved/");
  fs::create_directories(saved);

  // A bare name takes the chosen filter's extension: an event file, then a dump of the saved event.
  Answer(saved + "renamed", 1);
  Trigger("mnuFSaveCarAs");
  EXPECT_TRUE(fs::exists(saved + "renamed.evt"));
  // After Save As the event belongs to the new file, and a later Save writes there.
  EXPECT_EQ(program_->Event()->Filepath(), saved + "renamed.evt");
  EXPECT_EQ(Main().RecentFiles().File(1), saved + "renamed.evt");
  // Index 2 adds ".dmp". This works because the event was saved just above; a dump of unsaved
  // changes is the first refusal further down.
  Answer(saved + "whole", 2);
  Trigger("mnuFSaveCarAs");
  EXPECT_TRUE(fs::exists(saved + "whole.dmp"));
  EXPECT_TRUE(boxes_.empty()) << (boxes_.empty() ? "" : boxes_[0].prompt);

  // Save writes the event's own file again.
  program_->Event()->SetDescription("saved by Save");
  // The file's time is put back an hour, so a rewrite shows even where the file system keeps
  // coarse times or the test runs within one tick of the clock.
  const auto written = fs::last_write_time(saved + "renamed.evt");
  fs::last_write_time(saved + "renamed.evt", written - std::chrono::hours(1));
  Trigger("mnuFSaveCar");
  EXPECT_GT(fs::last_write_time(saved + "renamed.evt"), written - std::chrono::hours(1));
  EXPECT_FALSE(program_->Event()->IsDirty());

  struct Refusal {
    const char* what;
    std::string path;
    // Left empty where just the single report matters and not its wording.
    std::string message;
    bool namesFile;
  };
  // The first path ends in ".DMP" while the event filter is chosen: the extension typed decides,
  // in capitals too. The third treats the file renamed.evt as a folder, which cannot be made
  // because a file of that name exists.
  const Refusal refusals[] = {
      {"a dump of an event with unsaved changes", saved + "changed.DMP",
       "This event contains unsaved changes \r\n\r\nYou must save it as an Event file before saving it as a Dump file.",
       false},
      {"a name that is neither an event nor a dump", saved + "notes.txt", "ends in neither \".evt\"", true},
      {"an event into a folder that cannot be made", saved + "renamed.evt/inside.evt", "", false},
  };
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.what);
    // Gives the event unsaved changes on every pass. The first case is refused for just that
    // reason.
    program_->Event()->SetDescription(std::string("changed for ") + r.what);
    boxes_.clear();
    Answer(r.path);
    Trigger("mnuFSaveCarAs");
    EXPECT_FALSE(fs::exists(r.path));
    ASSERT_EQ(boxes_.size(), 1u) << "one report";
    if (!r.message.empty()) {
      EXPECT_NE(boxes_[0].prompt.find(r.message), std::string::npos) << boxes_[0].prompt;
    }
    if (r.namesFile) {
      EXPECT_NE(boxes_[0].prompt.find(r.path), std::string::npos) << "it names the file";
    }
    // A refused save must leave the event tied to its last good file.
    EXPECT_EQ(program_->Event()->Filepath(), saved + "renamed.evt");
  }

  // The dump opens again: unpacked beside it after the confirmation, and its event opened.
  program_->Event()->SetDescription("saved by Save");
  // The refusals left the event changed. It is saved before another one is opened, so that the
  // opening does not start from unsaved changes.
  Trigger("mnuFSaveCar");
  boxes_.clear();
  Answer(saved + "whole.dmp");
  Trigger("mnuFOpenCar");
  EXPECT_TRUE(Asked("Dump data files will be unpacked to " + saved + "whole"));
  // rfind with position 0 looks only at the start of the text, so a result of 0 means that the
  // path begins with the unpacked folder.
  EXPECT_EQ(program_->Event()->Filepath().rfind(saved + "whole/", 0), 0u) << program_->Event()->Filepath();
  Picture(Main(), "saved-dump-opened");
}

TEST_F(MainWindowTest, TheDataMenuOpensTheEventAndNewComponentFilesInTheHostDialog) {
  const std::string event = CopySample(home_.File("project/"));
  RememberRecent(event);
  ASSERT_EQ(Start(), std::nullopt);
  // Handed over by address, so it has to live as long as entries are triggered in this test.
  RecordingEditors editors;
  Main().SetEditorHost(&editors);
  // A reference to the event object itself; the check near the end that the program still holds
  // this same object also shows that it stayed valid.
  velmora::SimEvent& loaded = *program_->Event();

  Trigger("mnuEEvent");
  ASSERT_EQ(editors.openings.size(), 1u);
  EXPECT_EQ(editors.openings[0].object, &loaded) << "the loaded event itself";
  EXPECT_EQ(editors.openings[0].mode, velmoraui::eEditModeModule);
  EXPECT_EQ(editors.openings[0].position, 0);

  // Each entry a new component of its kind, by itself; what the user does there leaves the event alone.
  editors.edit = [](velmora::DataComponent& object) { object.SetDescription("edited by itself"); };
  const std::string chassisBefore = loaded.ChassisModule().Description();
  struct Entry {
    const char* name;
    const std::type_info& kind;
    // The event's own part of this kind, which the dialog must not receive; null for kinds with no
    // such part to compare.
    const velmora::DataComponent* eventOwn;
  };
  const Entry entries[] = {
      {"mnuEAero", typeid(velmora::Aero), &loaded.AeroModule()},
      {"mnuEChassis", typeid(velmora::Chassis), &loaded.ChassisModule()},
      {"mnuEEngine", typeid(velmora::Engine), &loaded.EngineModule()},
      {"mnuEEnergy", typeid(velmora::Energy), &loaded.EnergyModule()},
      {"mnuEGears", typeid(velmora::Gearbox), &loaded.GearboxModule()},
      {"mnuESuspension", typeid(velmora::Suspension), &loaded.SuspensionModule()},
      {"mnuETyreset", typeid(velmora::TyreSet), &loaded.TyreSetModule()},
      {"mnuEEnvironment", typeid(velmora::Environment), &loaded.EnvironmentModule()},
      {"mnuETrack", typeid(velmora::Track), &loaded.TrackModule()},
      {"mnuETrim", typeid(velmora::AeroTrimSet), nullptr},
      {"mnuEAeroVar", typeid(velmora::AeroVariable), nullptr},
      {"mnueBump", typeid(velmora::SuspBumpRubber), nullptr},
      {"mnuESuspensionCharacteristics", typeid(velmora::SuspVariable), nullptr},
      {"mnuESuspensionInventory", typeid(velmora::SuspInventory), nullptr},
      {"mnuETrackProfile", typeid(velmora::TrackProfile), nullptr},
      {"mnueTyres", typeid(velmora::Tyre), &loaded.TyreSetModule().Tyres(4)},
  };
  for (const Entry& e : entries) {
    SCOPED_TRACE(e.name);
    // Emptied on each pass, so the first opening belongs to this entry and a second one would be
    // noticed.
    editors.openings.clear();
    Trigger(e.name);
    ASSERT_EQ(editors.openings.size(), 1u);
    const RecordingEditors::Opening& o = editors.openings[0];
    // The type_info objects are compared by value, since the language does not promise one address
    // per type.
    EXPECT_EQ(*o.type, e.kind) << o.type->name();
    EXPECT_NE(o.object, e.eventOwn) << "a new component, not the event's";
    EXPECT_EQ(o.mode, velmoraui::eEditModeStandalone);
    EXPECT_EQ(o.position, 0);
    // Expected for the energy entry is powertrain type 1; the other kinds carry the recorder's -1.
    EXPECT_EQ(o.powertrainType, e.kind == typeid(velmora::Energy) ? 1 : -1) << "energy for an all-electric car";
  }
  EXPECT_EQ(loaded.ChassisModule().Description(), chassisBefore);
  std::string dirty;
  // The edits went to the new components, so nothing in the loaded event may count as changed.
  EXPECT_FALSE(loaded.IsDirtyAll(dirty)) << dirty;
  EXPECT_EQ(program_->Event().get(), &loaded);
  EXPECT_TRUE(boxes_.empty()) << (boxes_.empty() ? "" : boxes_[0].prompt);
}

}  // namespace
