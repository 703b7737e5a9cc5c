// The main window's command state, worked out without windows: which menu entries and toolbar buttons are
// enabled, shown, ticked or pressed, which panes show, and what the auto-run timer does, all as a pure
// function of the program's state. The main window's ResetUI applies what this answers.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace velmoraui {

struct AppSetting;

/// What the command state is computed from.
struct CommandInputs {
  bool running = false;         ///< a run from the user interface is going on
  bool autoRunning = false;     ///< an auto-run request is being served
  bool sweeping = false;        ///< the sweep window runs its series
  bool autoRunSetting = false;  ///< the "AutoRun" setting
  bool results = false;         ///< results are held
  int32_t appMode = 4;          ///< 2 manoeuvre, 4 lap
  int16_t currentView = 6;      ///< 5 tables, 6 plots, 7 reports
  bool hideEventInfo = false;
  bool smallButtons = false;
  bool buttonCaptions = false;
  bool historyHasSelection = false;  ///< the run history has a selected run
  int32_t historyRunCount = 0;
  bool plotShowsMarkers = false;   ///< the current plot shows its markers
  bool plotSupportsZoom = false;   ///< the current plot view zooms
  int32_t currentTabIndex = 0;     ///< the current tab of the current view kind's manager

  /// The inputs of the program's record (flags, mode, view kind, settings); the view and history facts
  /// are the caller's to fill.
  static CommandInputs Of(const AppSetting& app);
};

/// One menu entry or action: enabled (reachable: its parent menus are counted in), shown, ticked.
struct EntryState {
  bool enabled = true;
  bool visible = true;
  bool checked = false;
  friend bool operator==(const EntryState&, const EntryState&) = default;
};

/// One toolbar button.
struct ButtonState {
  std::string key;
  bool enabled = true;
  bool pressed = false;
  std::string caption;  ///< empty unless "ButtonCaptions" is set
  std::string command;  ///< the menu entry whose command the button runs
};

/// What the pane refresh shows.
struct PaneState {
  int16_t visibleTabSet = 0;  ///< 5 tables, 6 plots, 7 reports, 0 none
  bool tabSetEnabled = false;
  bool eventTreeVisible = true;
  bool trackMapVisible = true;
  bool historyEnabled = true;
};

struct CommandState {
  /// Every menu entry by its control name ("mnuFOpenCar", "mnuAeroType1", ...).
  std::map<std::string, EntryState> entries;
  /// The toolbar's buttons in order (separators not included).
  std::vector<ButtonState> buttons;
  PaneState panes;
  bool smallImages = false;  ///< the toolbar takes its pictures from the small image list
  /// The entry of a control name; error 5 naming it when there is none.
  const EntryState& Entry(const std::string& name) const;
  const ButtonState& Button(const std::string& key) const;
};

/// The whole command state of the inputs.
CommandState CommandStateOf(const CommandInputs& in);

/// The commands are usable: no run, auto run or sweep in progress and the auto run setting off.
bool CommandsEnabled(const CommandInputs& in);

/// The toolbar's keys in order, with "|" for a separator, and the tool tip of each key.
const std::vector<std::string>& ToolbarLayout();
std::string ToolbarToolTip(const std::string& key);

/// The auto-run timer's new interval [ms] after a reset: the period while the setting is on, 0 (stopped)
/// while it is off and no auto run is going on, else the interval it has.
int32_t AutoRunTimerInterval(bool autoRunSetting, int32_t autoRunPeriod, bool autoRunning, int32_t current);

/// Whether a tick of the auto-run timer serves requests now: the setting on, no run, auto run or sweep in
/// progress, and no window other than the main window shown.
bool AutoRunPollDue(const AppSetting& app, bool otherWindowVisible);

}  // namespace velmoraui
