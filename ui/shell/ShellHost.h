// What the program's start-up, run routine and messages ask of the windows around them: the main
// window, the progress and splash windows, the message box, the history and the views. The windowed
// program implements it with its Qt windows; without windows a console host stands in.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/SafeArray.h"

namespace velmora {
class SimEvent;
class UnitsConverter;
}

namespace velmoraui {

/// A colour of a read-out label.
struct Rgb {
  int red = 0;
  int green = 0;
  int blue = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};
inline constexpr Rgb kBlack{0, 0, 0};
inline constexpr Rgb kRed{255, 0, 0};
inline constexpr Rgb kGreen{0, 128, 0};

/// The lap-time and mean-speed read-out after a lap run.
struct LapTimeReadout {
  std::string lapTime;        ///< the lap-time label and the status bar's "time" panel
  bool hasLapTimeDelta = false;  ///< the change to the previous lap is shown
  std::string lapTimeDelta;   ///< signed change to the previous lap
  Rgb lapTimeDeltaColour;
  std::string meanSpeed;      ///< the mean-speed label: value "0.00" and units name
  std::string meanSpeedStatus;  ///< the status bar's "speed" panel
  bool hasMeanSpeedDelta = false;
  std::string meanSpeedDelta;  ///< "+0.00;-0.00" and units name
  Rgb meanSpeedDeltaColour;
  double meanSpeedValue = 0;       ///< the mean speed [m/s] the texts show
  double meanSpeedDeltaValue = 0;  ///< its change to the previous lap [m/s]
};

/// Writes the read-out's mean speed and its change (from their values) in the display units of `units`, so
/// that a change of units reaches the texts without another run.
void FormatMeanSpeed(LapTimeReadout& readout, const velmora::UnitsConverter& units);

/// The main window's position and size [twips] when it is neither maximised nor minimised.
struct WindowPlacement {
  float left = 0;
  float top = 0;
  float width = 0;
  float height = 0;
};

class ShellHost {
public:
  virtual ~ShellHost() = default;

  // --- messages ---
  /// Shows a modal message box (standard style bits) and answers the button (1 OK, 6 Yes, 7 No, ...).
  virtual int ShowMessageBox(const std::string& prompt, int style, const std::string& title) = 0;
  /// Closes the splash or about window when it is loaded.
  virtual void CloseSplash() = 0;
  /// A report or message box that was only logged, not shown (without windows, during an auto run, in quiet
  /// mode): its title ("Warning", ...; may be empty) and text. Without windows it goes to the console.
  virtual void MessageNotShown(const std::string& title, const std::string& text) = 0;
  /// A line of the engine's run log as it is written, with its level (`bku::ELogAction`).
  virtual void RunLogLine(const std::string& line, int32_t level) = 0;

  // --- start-up and shutdown of the windowed program ---
  /// Bits per pixel of the display.
  virtual int ScreenColourDepth() = 0;
  /// Loads the splash window (minimum showing time [ms], not dismissable, the main window disabled).
  virtual void ShowSplash(int32_t showMilliseconds) = 0;
  /// Makes the energy editor's menu entry visible and enabled.
  virtual void EnableEnergyMenu() = 0;
  /// Loads (without showing) the main window.
  virtual void LoadMainWindow() = 0;
  /// Enables the main window's auto-run timer.
  virtual void EnableAutoRunTimer() = 0;
  /// Brings the views up to date after an event change.
  virtual void EventLoadedRefresh() = 0;
  /// Opens an entry of the recent-files list (1 the most recent); an empty entry opens nothing.
  virtual void OpenRecentFile(int32_t index) = 0;
  /// Registers the program's help file.
  virtual void SetHelpFile() = 0;
  /// Waits until the splash window has closed itself, letting window messages run.
  virtual void WaitForSplash() = 0;
  /// Shows the main window (modeless) and reads the view definitions.
  virtual void ShowMainWindow() = 0;
  /// The main window's placement to store, none while it is maximised or minimised.
  virtual std::optional<WindowPlacement> MainWindowPlacement() = 0;

  // --- main window ---
  /// Refreshes menus, toolbar, event tree, history and status bar (and the track map when asked).
  virtual void ResetUI(bool resetTrackMap) = 0;
  /// Refreshes the status bar's warning and project-folder panels.
  virtual void ResetStatusBar() = 0;
  /// Shows a text in the status bar's status panel.
  virtual void StatusMessage(const std::string& text) = 0;
  /// Empties the run-log box.
  virtual void ClearRunLog() = 0;
  /// Shows the lap time and mean speed after a lap run.
  virtual void ShowLapTime(const LapTimeReadout& readout) = 0;
  /// The whole-event validity check before a run: true when the user declines to run with the problems.
  virtual bool DataValidityCheck(velmora::SimEvent& event) = 0;
  /// Opening an event: the main window is disabled (true) or enabled again (false).
  virtual void EventOpening(bool opening) = 0;
  /// Opening an event: the channel display properties, recent files and run history of its folder.
  virtual void EventFolderOpened(const std::string& eventFilePath) = 0;
  /// Redraws the current view (0 repeats its last plot request); nothing without views.
  virtual void RefreshDisplay(int16_t request) { (void)request; }

  // --- progress and sweep windows ---
  virtual void ProgressShow() = 0;
  virtual void ProgressUnload() = 0;
  virtual void ProgressDisplayProgress(double percent) = 0;
  virtual void ProgressDisplayStatus(const std::string& text) = 0;
  /// Shows a run's status in the sweep window.
  virtual void SweepDisplayRunStatus(const std::string& text) = 0;
};

}  // namespace velmoraui
