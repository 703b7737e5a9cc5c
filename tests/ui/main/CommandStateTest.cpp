// The main window's command state as a pure function of the program's state: every state the rules name,
// the toolbar following its menu entries, the panes, the auto-run timer and the poll's guard by the flags.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "main/CommandState.h"
#include "platform/Error.h"
#include "shell/AppSetting.h"

namespace {

using velmoraui::CommandInputs;
using velmoraui::CommandState;
using velmoraui::CommandStateOf;

/// The usable entries: enabled and shown.
std::set<std::string> Usable(const CommandState& s) {
  // The set sorts the names, so a comparison with an expected set does not depend on the order of
  // `entries`. A disabled entry is left out even when it is shown, and a hidden one even when it
  // is enabled.
  std::set<std::string> names;
  for (const auto& [name, e] : s.entries)
    if (e.enabled && e.visible) names.insert(name);
  return names;
}

// The default inputs plus held results and a plot that zooms. Each call returns a new object, so a
// case can switch on one more flag without changing another case. Without plotSupportsZoom,
// mnuZoomIn would stay disabled even with results.
CommandInputs WithResults() {
  CommandInputs in;
  in.results = true;
  in.plotSupportsZoom = true;
  return in;
}

// Runs one table of input states through CommandStateOf and checks named entries and the pane
// fields for each. The table samples the entries; the comparison of the whole usable set at the
// end catches an entry that no row lists.
TEST(CommandState, TheStatesTheRulesName) {
  struct Case {
    const char* what;
    CommandInputs in;
    // Checked one way only: a name missing from both sets is not tested in that state. "with
    // results" leaves this set empty.
    std::set<std::string> disabled;   // entries that must be disabled
    std::set<std::string> enabled;    // entries that must be enabled
    int16_t tabSet;                   // the view tab set shown
    bool tabSetEnabled;
    bool historyEnabled;
  };
  // Default inputs stand for the state before the first run: no results, so tab set 0 is expected
  // and it is disabled.
  CommandInputs before;
  // Built on held results, so what this row finds disabled is due to the run and not to missing
  // results. The tab set stays at 6 but is disabled, and so is the history.
  CommandInputs running = WithResults();
  running.running = true;
  // The setting and a run in progress are separate inputs. Either of them blocks editing and
  // running, yet unlike a normal run both leave the tab set and the history enabled, so that
  // results can still be looked at.
  CommandInputs autoSetting = WithResults();
  autoSetting.autoRunSetting = true;
  CommandInputs autoRunning = WithResults();
  autoRunning.autoRunning = true;
  const Case cases[] = {
      {"before the first run", before,
       {"mnuView", "mnuEdit", "mnuEditCopy", "mnuFImport", "mnuFExport", "mnuFPrint", "mnuFSaveViewAs", "mnuShowLog",
        "mnuDataHistory", "mnuGraph", "mnuVChannels"},
       {"mnuFOpenCar", "mnuFSaveCar", "mnuFSaveCarAs", "mnuData", "mnuRun", "mnuGo", "mnuChannelProperties", "mnuUnits",
        "mnuExit", "mnuSettings", "mnuHTopics", "mnuHelpAbout"},
       0, false, true},
      {"with results", WithResults(), {},
       {"mnuView", "mnuEdit", "mnuEditCopy", "mnuFImport", "mnuFExport", "mnuFPrint", "mnuFSaveViewAs", "mnuShowLog",
        "mnuDataHistory", "mnuGraph", "mnuVChannels", "mnuZoomIn", "mnuUnzoom", "mnuGo"},
       6, true, true},
      {"during a run, results held", running,
       {"mnuView", "mnuEdit", "mnuData", "mnuRun", "mnuGo", "mnuFOpenCar", "mnuFSaveCar", "mnuFImport", "mnuShowLog",
        "mnuChannelProperties", "mnuUnits", "mnuAeroType1", "mnuAeroType2", "mnuFMRU"},
       {"mnuExit", "mnuSettings", "mnuHTopics", "mnuHelpAbout", "mnuFile", "mnuOptionsDialog", "mnuHelp"},
       6, false, false},
      {"auto run setting on, no run", autoSetting,
       {"mnuView", "mnuEdit", "mnuData", "mnuRun", "mnuGo", "mnuFOpenCar", "mnuFImport", "mnuChannelProperties"},
       {"mnuExit", "mnuSettings", "mnuHTopics"},
       6, true, true},
      {"an auto run in progress", autoRunning,
       {"mnuView", "mnuData", "mnuRun", "mnuGo", "mnuFOpenCar"}, {"mnuExit", "mnuSettings"}, 6, true, true},
  };
  for (const Case& c : cases) {
    // The checks in the loop print entry names; the trace adds which state they belong to.
    SCOPED_TRACE(c.what);
    const CommandState s = CommandStateOf(c.in);
    for (const std::string& name : c.disabled) EXPECT_FALSE(s.Entry(name).enabled) << name;
    for (const std::string& name : c.enabled) EXPECT_TRUE(s.Entry(name).enabled) << name;
    EXPECT_EQ(s.panes.visibleTabSet, c.tabSet);
    EXPECT_EQ(s.panes.tabSetEnabled, c.tabSetEnabled);
    EXPECT_EQ(s.panes.historyEnabled, c.historyEnabled);
  }
  // During a run only Exit, Options and Help stay usable among the leaf commands (menus aside).
  std::set<std::string> usable = Usable(CommandStateOf(running));
  // Takes away menus, separators and history entries, which are not commands for this check.
  // Erasing a name that is not in the set does nothing, so the list may hold names whether or not
  // they are usable in this state.
  for (const char* menuOrSeparator : {"mnuFile", "mnuOptionsDialog", "mnuHelp", "mnuViewSep2", "mnuViewSep",
                                      "mnuDataHistory", "mnuDataHistoryRemoveAllRuns", "mnuDataHistoryRemoveRun"})
    usable.erase(menuOrSeparator);
  // Equality works in both directions: a command wrongly left enabled during a run fails here, and
  // so does one of these four wrongly disabled.
  EXPECT_EQ(usable, (std::set<std::string>{"mnuExit", "mnuSettings", "mnuHTopics", "mnuHelpAbout"}));
}

// Checks the buttons first against their menu entries and then against fixed expectations. The
// first check alone would pass if a button and its entry were wrong together.
TEST(CommandState, TheToolbarFollowsItsMenuEntries) {
  // Three states: before the first run, with results and during a run. The last is built by a
  // lambda called on the spot, because the braced list needs an expression for each element.
  for (const CommandInputs& in : {CommandInputs{}, WithResults(), [] {
         CommandInputs r = WithResults();
         r.running = true;
         return r;
       }()}) {
    const CommandState s = CommandStateOf(in);
    // Without this the loop over the buttons would pass on an empty list. The layout below has 18
    // elements, 5 of them separators, which leaves 13 buttons.
    ASSERT_EQ(s.buttons.size(), 13u);
    for (const velmoraui::ButtonState& b : s.buttons) {
      // "config" runs Options but follows the Run menu.
      const std::string follows = b.key == "config" ? "mnuRun" : b.command;
      // Compared by enabled state alone; whether the entry is visible plays no part here.
      EXPECT_EQ(b.enabled, s.Entry(follows).enabled) << b.key;
    }
  }
  // Fixed values for the state before the first run. The seven keys that need results and the six
  // that do not make up all 13 buttons.
  const CommandState before = CommandStateOf(CommandInputs{});
  for (const char* key : {"print", "import", "export", "graph", "table", "report", "select channels"})
    EXPECT_FALSE(before.Button(key).enabled) << key;
  for (const char* key : {"open", "save", "channel properties", "config", "units", "go"})
    EXPECT_TRUE(before.Button(key).enabled) << key;
  // The view kind's button is pressed, the others not.
  for (int16_t view : {5, 6, 7}) {
    // Exactly one of the three is pressed for each view: 5 presses "table", 6 "graph" and 7
    // "report".
    CommandInputs in = WithResults();
    in.currentView = view;
    const CommandState s = CommandStateOf(in);
    EXPECT_EQ(s.Button("graph").pressed, view == 6);
    EXPECT_EQ(s.Button("table").pressed, view == 5);
    EXPECT_EQ(s.Button("report").pressed, view == 7);
  }
  // Captions only with "ButtonCaptions"; the short ones of the table.
  CommandInputs captions;
  // Captions come from this flag alone, with no results needed. The three keys checked have
  // captions that differ from the key itself, such as "Chans" for "select channels".
  captions.buttonCaptions = true;
  EXPECT_EQ(CommandStateOf(captions).Button("select channels").caption, "Chans");
  EXPECT_EQ(CommandStateOf(captions).Button("channel properties").caption, "Props");
  EXPECT_EQ(CommandStateOf(captions).Button("config").caption, "Options");
  for (const velmoraui::ButtonState& b : CommandStateOf(CommandInputs{}).buttons) EXPECT_EQ(b.caption, "") << b.key;
  // The layout: keys in order with separators, and their tool tips.
  const std::vector<std::string> expected = {"open", "save", "|", "print", "|", "import", "export", "|", "graph", "table",
                                             "report", "select channels", "channel properties", "|", "config", "units",
                                             "|", "go"};
  // A vector comparison, so order and repeated separators count as well as the keys. A new button
  // has to be entered here and in the count of 13 above.
  EXPECT_EQ(velmoraui::ToolbarLayout(), expected);
  EXPECT_EQ(velmoraui::ToolbarToolTip("config"), "Configure Run Parameters");
  EXPECT_EQ(velmoraui::ToolbarToolTip("go"), "Run");
  // A separator has an empty tool tip and raises no error, so a caller can ask for the tip of each
  // element of the layout.
  EXPECT_EQ(velmoraui::ToolbarToolTip("|"), "");
}

// Changes one input at a time from a default or a results state and checks what follows it, ending
// with the lookup of a name that does not exist.
TEST(CommandState, RunModeViewKindTabsAndPanes) {
  // Manoeuvre mode hides the lap-only entries and the track map; lap mode shows them.
  for (int32_t mode : {2, 4}) {
    // No results are set, so visibility is shown to depend on the mode alone. Mode 2 hides the
    // five lap entries and checks mnuAeroType1; mode 4 shows them and checks mnuAeroType2.
    CommandInputs in;
    in.appMode = mode;
    const CommandState s = CommandStateOf(in);
    for (const char* name : {"mnuEEngine", "mnuEEnergy", "mnuEGears", "mnuETrack", "mnuETrackProfile"})
      EXPECT_EQ(s.Entry(name).visible, mode == 4) << name;
    for (const char* name : {"mnuEAero", "mnuEChassis", "mnuESuspension", "mnuETyreset", "mnuEEnvironment", "mnuETrim",
                             "mnuEAeroVar", "mnueBump", "mnuESuspensionCharacteristics", "mnuESuspensionInventory",
                             "mnueTyres"})
      EXPECT_TRUE(s.Entry(name).visible) << name << " in both modes";
    // The track map goes with the lap entries, so in mode 2 both are gone.
    EXPECT_EQ(s.panes.trackMapVisible, mode == 4);
    EXPECT_EQ(s.Entry("mnuAeroType1").checked, mode == 2);
    EXPECT_EQ(s.Entry("mnuAeroType2").checked, mode == 4);
  }
  // Markers, zoom and the separator before the tabs only for plots; zoom follows the plot view.
  struct ViewCase {
    int16_t view;
    bool zooms;
  };
  // View 6 is tried with and without zoom, to separate visible from enabled: with {6, false}
  // mnuZoomIn is shown but disabled. Views 5 and 7 keep zoom on, to show that the view kind alone
  // hides the entries.
  for (const ViewCase& v : {ViewCase{6, true}, ViewCase{6, false}, ViewCase{5, true}, ViewCase{7, true}}) {
    CommandInputs in = WithResults();
    in.currentView = v.view;
    in.plotSupportsZoom = v.zooms;
    // Set for all four cases, so the unchecked mnuViewShowMarkers in views 5 and 7 comes from the
    // view and not from this flag.
    in.plotShowsMarkers = true;
    const CommandState s = CommandStateOf(in);
    const bool plots = v.view == 6;
    for (const char* name : {"mnuViewShowMarkers", "mnuZoomIn", "mnuZoomOutOne", "mnuUnzoom", "mnuViewSep"})
      EXPECT_EQ(s.Entry(name).visible, plots) << name << " " << v.view;
    EXPECT_TRUE(s.Entry("mnuViewSep2").visible);
    // Enabled follows the plot's support even where the entry is hidden: {5, true} gives an
    // enabled but invisible entry. Code that asks what the user can reach must test both, as
    // Usable does.
    EXPECT_EQ(s.Entry("mnuZoomIn").enabled, v.zooms);
    EXPECT_EQ(s.Entry("mnuViewShowMarkers").checked, plots);
    EXPECT_EQ(s.Entry("mnuGraph").checked, v.view == 6);
    EXPECT_EQ(s.Entry("mnuTable").checked, v.view == 5);
    EXPECT_EQ(s.Entry("mnuReport").checked, v.view == 7);
    // The tab set number is the view number itself, while results are held.
    EXPECT_EQ(s.panes.visibleTabSet, v.view);
  }
  // Remove Tab only on a later tab.
  for (int32_t tab : {0, 1, 3}) {
    // Tab 0 is the first and cannot be removed; 1 and 3 can.
    CommandInputs in = WithResults();
    in.currentTabIndex = tab;
    EXPECT_EQ(CommandStateOf(in).Entry("mnuViewTabRemove").enabled, tab != 0) << tab;
  }
  // The history entries follow the history itself.
  CommandInputs history = WithResults();
  // Results alone do not enable the two entries: they need a selected run or runs in the history,
  // and both inputs are still at their defaults here.
  EXPECT_FALSE(CommandStateOf(history).Entry("mnuDataHistoryRemoveRun").enabled);
  EXPECT_FALSE(CommandStateOf(history).Entry("mnuDataHistoryRemoveAllRuns").enabled);
  history.historyHasSelection = true;
  history.historyRunCount = 2;
  EXPECT_TRUE(CommandStateOf(history).Entry("mnuDataHistoryRemoveRun").enabled);
  EXPECT_TRUE(CommandStateOf(history).Entry("mnuDataHistoryRemoveAllRuns").enabled);
  // The event tree, and the small pictures.
  CommandInputs hide;
  // The input is stated as "hide" and the output as "visible", so the sense turns round. The
  // default inputs checked below show the tree.
  hide.hideEventInfo = true;
  hide.smallButtons = true;
  EXPECT_FALSE(CommandStateOf(hide).panes.eventTreeVisible);
  EXPECT_TRUE(CommandStateOf(hide).smallImages);
  EXPECT_TRUE(CommandStateOf(CommandInputs{}).panes.eventTreeVisible);
  // An unknown name is error 5 naming it.
  try {
    // Entry raises for a name it does not know instead of returning a disabled state, so a
    // misspelt name in these tests fails instead of passing an EXPECT_FALSE. The next statement is
    // reached only when nothing is thrown.
    CommandStateOf(CommandInputs{}).Entry("mnuNoSuch");
    ADD_FAILURE() << "no error";
  } catch (const platform::Error& e) {
    EXPECT_EQ(e.Number(), 5);
    EXPECT_NE(e.Description().find("mnuNoSuch"), std::string::npos);
  }
}

// Covers two separate functions: the interval the timer should have, and whether a tick may start
// a poll.
TEST(CommandState, TheAutoRunTimerAndThePollGuard) {
  struct TimerCase {
    bool setting;
    int32_t period;
    bool autoRunning;
    int32_t current;
    int32_t interval;
  };
  // The period is in seconds and the interval in milliseconds: 5 gives 5000 and 65 gives 65000.
  // With the setting on, the new period replaces the current 3000 even during an auto run. With it
  // off the timer goes to 0, unless an auto run is in progress, when 5000 stays.
  for (const TimerCase& c : {TimerCase{true, 5, false, 0, 5000}, TimerCase{true, 65, true, 3000, 65000},
                             TimerCase{false, 5, false, 5000, 0}, TimerCase{false, 5, true, 5000, 5000}})
    EXPECT_EQ(velmoraui::AutoRunTimerInterval(c.setting, c.period, c.autoRunning, c.current), c.interval)
        << c.setting << c.autoRunning;

  // The poll waits by the flags, not only by the windows shown.
  velmoraui::AppSetting app;
  app.AutoRun = true;
  // The one case that is due: AutoRun on, no flag set and no dialog. The cases after it each
  // change one thing from here.
  EXPECT_TRUE(velmoraui::AutoRunPollDue(app, false));
  EXPECT_FALSE(velmoraui::AutoRunPollDue(app, true)) << "a dialog is shown";
  // Pointers to members let one loop set each flag by itself.
  for (bool velmoraui::AppSetting::*flag : {&velmoraui::AppSetting::Running, &velmoraui::AppSetting::AutoRunning,
                                            &velmoraui::AppSetting::Sweeping, &velmoraui::AppSetting::StartingUp,
                                            &velmoraui::AppSetting::EventOpening}) {
    // A copy for each flag, so an earlier flag cannot be the reason for a later refusal, and `app`
    // keeps its flags clear for the check after the loop.
    velmoraui::AppSetting busy = app;
    busy.*flag = true;
    EXPECT_FALSE(velmoraui::AutoRunPollDue(busy, false));
  }
  // No busy flag and no dialog here, so the refusal can come only from the setting.
  app.AutoRun = false;
  EXPECT_FALSE(velmoraui::AutoRunPollDue(app, false));
}

}  // namespace
