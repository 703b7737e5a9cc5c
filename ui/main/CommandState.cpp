// The main window's command state.
#include "main/CommandState.h"

#include "platform/Error.h"
#include "shell/AppSetting.h"
#include "shell/FileKinds.h"

namespace velmoraui {

namespace {

// Works out which menu entries, toolbar buttons and panes are enabled, shown or ticked, from a
// copy of the application's flags and the table of file kinds. CommandInputs::Of takes the copy
// and CommandStateOf derives the whole state from it, menu entries first, because the buttons look
// theirs up. Two further functions set the auto-run timer's interval and decide whether a poll is
// due.
struct ButtonRow {
  const char* key;
  const char* toolTip;
  const char* caption;
  const char* command;
};

// The buttons in toolbar order: tool tip, caption with "ButtonCaptions", the menu entry whose command runs.
constexpr ButtonRow kButtons[] = {
    {"open", "Open Event", "Open", "mnuFOpenCar"},
    {"save", "Save Event", "Save", "mnuFSaveCar"},
    {"print", "Print", "Print", "mnuFPrint"},
    {"import", "Import...", "Import", "mnuFImport"},
    {"export", "Export...", "Export", "mnuFExport"},
    {"graph", "Show Graphs", "Graphs", "mnuGraph"},
    {"table", "Show Tables", "Tables", "mnuTable"},
    {"report", "Show Reports", "Reports", "mnuReport"},
    {"select channels", "Select Channels", "Chans", "mnuVChannels"},
    {"channel properties", "Channel Properties", "Props", "mnuChannelProperties"},
    {"config", "Configure Run Parameters", "Options", "mnuSettings"},
    {"units", "Units", "Units", "mnuUnits"},
    {"go", "Run", "Go", "mnuGo"},
};

}  // namespace

// Fills only what the application settings hold. The history, plot and tab inputs keep their
// initial values until the caller sets them.
CommandInputs CommandInputs::Of(const AppSetting& app) {
  CommandInputs in;
  in.running = app.Running;
  in.autoRunning = app.AutoRunning;
  in.sweeping = app.Sweeping;
  in.autoRunSetting = app.AutoRun;
  in.results = app.ResultsAvailable;
  in.appMode = app.AppMode;
  in.currentView = app.CurrentView;
  in.hideEventInfo = app.HideEventInfo;
  in.smallButtons = app.SmallButtons;
  in.buttonCaptions = app.ButtonCaptions;
  return in;
}

// An unknown name raises error 5 instead of giving a default, so a misspelt name shows itself. The
// reference is valid only while the state lives.
const EntryState& CommandState::Entry(const std::string& name) const {
  const auto it = entries.find(name);
  if (it == entries.end()) platform::Raise(5, "CommandState.Entry", "There is no menu entry " + name);
  return it->second;
}

const ButtonState& CommandState::Button(const std::string& key) const {
  for (const ButtonState& b : buttons)
    if (b.key == key) return b;
  platform::Raise(5, "CommandState.Button", "There is no toolbar button " + key);
}

// The auto-run setting alone is enough to disable the commands, even between two runs, until it is
// switched off.
bool CommandsEnabled(const CommandInputs& in) { return !in.running && !in.autoRunning && !in.autoRunSetting; }

CommandState CommandStateOf(const CommandInputs& in) {
  CommandState s;
  const bool enabled = CommandsEnabled(in);
  // Includes the first condition, so an entry that needs results is disabled during a run even
  // when older results exist.
  const bool withResults = enabled && in.results;
  // Every mode except 2 counts as lap mode here.
  const bool lapMode = in.appMode != 2;
  const bool plots = in.currentView == eViewPlots;
  auto& e = s.entries;
  // An entry is visible and unticked unless told otherwise. Setting a name twice keeps the later
  // call.
  const auto set = [&e](const char* name, bool on, bool visible = true, bool checked = false) {
    e[name] = EntryState{on, visible, checked};
  };

  // The menus of the menu bar; an entry below is enabled only when its menu is.
  set("mnuFile", true);
  set("mnuEdit", withResults);
  set("mnuData", enabled);
  set("mnuRun", enabled);
  set("mnuView", withResults);
  set("mnuOptionsDialog", true);
  set("mnuHelp", true);

  // File
  set("mnuFOpenCar", enabled);
  set("mnuFSaveCar", enabled);
  set("mnuFSaveCarAs", enabled);
  set("mnuFImport", withResults);
  set("mnuFExport", withResults);
  set("mnuFPrint", withResults);
  set("mnuFSaveViewAs", withResults);
  set("mnuFMRU", enabled);
  set("mnuExit", true);
  // Edit
  set("mnuEditCopy", withResults);
  // Data: the lap-mode modules and components are hidden in manoeuvre mode.
  set("mnuEEvent", enabled);
  set("mnuModules", enabled);
  set("mnuComponents", enabled);
  // Kinds without a menu entry are skipped. Visibility and enabling are separate: in mode 2 a
  // lap-only entry is hidden but keeps its enabled value.
  for (const FileKind& kind : FileKinds())
    if (kind.menu.entry != nullptr) set(kind.menu.entry, enabled, lapMode || !kind.lapOnly);
  // The History submenu is also the run history's context menu: its entries follow their own rules.
  set("mnuDataHistory", in.results);
  set("mnuDataHistoryRemoveRun", in.historyHasSelection);
  set("mnuDataHistoryRemoveAllRuns", in.historyRunCount > 0);
  // Run
  set("mnuAeroType1", enabled, true, in.appMode == 2);
  set("mnuAeroType2", enabled, true, in.appMode == 4);
  set("mnuParamSweep", enabled);
  set("mnuGo", enabled);
  // View: markers and zoom only for plots.
  set("mnuGraph", withResults, true, in.currentView == eViewPlots);
  set("mnuTable", withResults, true, in.currentView == eViewTables);
  set("mnuReport", withResults, true, in.currentView == eViewReports);
  set("mnuVChannels", withResults);
  set("mnuViewSep2", true);
  set("mnuViewShowMarkers", withResults, plots, plots && in.plotShowsMarkers);
  // Shown for every plot view, but enabled only when the plot can zoom and there are results.
  for (const char* name : {"mnuZoomIn", "mnuZoomOutOne", "mnuUnzoom"})
    set(name, withResults && in.plotSupportsZoom, plots);
  set("mnuViewSep", true, plots);
  set("mnuViewTabAdd", withResults);
  set("mnuViewTabRename", withResults);
  set("mnuViewTabRemove", withResults && in.currentTabIndex != 0);
  // Tools and Help
  set("mnuChannelProperties", enabled);
  set("mnuUnits", enabled);
  set("mnuShowLog", withResults);
  set("mnuSettings", true);
  set("mnuHTopics", true);
  set("mnuHelpAbout", true);

  // The toolbar: every button as its menu entry, but "config" follows the Run menu.
  s.smallImages = in.smallButtons;
  // Each row's command must have been set above, because looking up a missing entry raises error
  // 5.
  for (const ButtonRow& row : kButtons) {
    ButtonState b;
    b.key = row.key;
    b.command = row.command;
    // Its own entry, mnuSettings, is always enabled, so following that would leave the button
    // usable during a run.
    b.enabled = b.key == "config" ? enabled : s.Entry(row.command).enabled;
    // Depends on the current view only, so a button can be pressed while it is disabled, just as
    // its menu entry can be ticked.
    b.pressed = (b.key == "graph" && in.currentView == eViewPlots) || (b.key == "table" && in.currentView == eViewTables) ||
                (b.key == "report" && in.currentView == eViewReports);
    if (in.buttonCaptions) b.caption = row.caption;
    s.buttons.push_back(std::move(b));
  }

  // The panes.
  if (in.results && (in.currentView == eViewPlots || in.currentView == eViewTables || in.currentView == eViewReports)) {
    // Without results, or in another view, both tab set fields keep their initial values.
    s.panes.visibleTabSet = in.currentView;
    // Only a run locks the tabs; with the auto-run setting on and no run in progress they stay
    // usable.
    s.panes.tabSetEnabled = !in.running;
  }
  s.panes.eventTreeVisible = !in.hideEventInfo;
  s.panes.trackMapVisible = in.appMode == 4;
  s.panes.historyEnabled = !in.running;
  return s;
}

// Each "|" is a separator and each other text a key of kButtons, in the same order. A new button
// needs an entry in both. The list is built on the first call and then shared.
const std::vector<std::string>& ToolbarLayout() {
  static const std::vector<std::string> layout = {"open",   "save",  "|",     "print",           "|",
                                                  "import", "export", "|",    "graph",           "table",
                                                  "report", "select channels", "channel properties", "|",
                                                  "config", "units", "|",     "go"};
  return layout;
}

// Unlike CommandState::Button, an unknown key gives an empty text and no error.
std::string ToolbarToolTip(const std::string& key) {
  for (const ButtonRow& row : kButtons)
    if (key == row.key) return row.toolTip;
  return std::string();
}

int32_t AutoRunTimerInterval(bool autoRunSetting, int32_t autoRunPeriod, bool autoRunning, int32_t current) {
  // A period of 5 gives 5000. The product must fit 32 bits, so the period may be at most 2147483.
  if (autoRunSetting) return autoRunPeriod * 1000;
  if (!autoRunning) return 0;
  // The setting was switched off while an automatic run is still going: the interval stays as it
  // is, and becomes 0 once that run has ended.
  return current;
}

// Due only when the setting is on, nothing is running, starting or opening, and no other window is
// visible.
bool AutoRunPollDue(const AppSetting& app, bool otherWindowVisible) {
  if (!app.AutoRun) return false;
  // By the flags, not only by the windows: a run without a progress window is still a run.
  if (app.Running || app.AutoRunning || app.Sweeping || app.StartingUp || app.EventOpening) return false;
  return !otherWindowVisible;
}

}  // namespace velmoraui
