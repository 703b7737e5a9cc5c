// What the options dialog shows and applies, without windows: the controls' contents for the settings and the
// project folder, the export step in the present units, and the apply step of Apply and OK.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "shell/AppSetting.h"

namespace velmora {
class UnitsConverter;
}

namespace velmoraui {

/// What the options dialog's controls hold.
struct SettingsForm {
  // General
  std::string projectFolder;
  bool beep = false;
  bool logDiagnostics = false;
  bool asymmetric = false;
  bool copyComponentEdits = false;
  bool allowSeparateTopGearMaxRPM = false;
  // Appearance
  bool buttonCaptions = false;
  bool smallButtons = false;
  bool plotThickLines = false;
  bool showFileExtensions = false;
  bool reportStatisticsOnly = false;
  // Auto
  bool autoRun = false;
  std::string autoRunPeriod;
  bool autoExport = false;
  std::string autoExportFolder;
  bool autoExportUniqueFileNames = false;
  int32_t exportBase = 0;  ///< 0 segment, 1 time, 2 distance
  std::string exportStep;
  std::string exportStepUnit;
  bool exportStepEnabled = false;
  int32_t exportFormat = 1;  ///< 1 CSV, 2 Toolbox
  bool loadLastEvent = true;

  friend bool operator==(const SettingsForm&, const SettingsForm&) = default;
};

/// The main window's refreshes the dialog asks for.
class OptionsHost {
public:
  virtual ~OptionsHost() = default;
  /// Menus, toolbar, event tree, history and status bar (and the track map when asked).
  virtual void ResetUI(bool resetTrackMap) = 0;
  /// The default pane layout.
  virtual void ResetGrids() = 0;
};

/// What applying needs of the engine: its project folder, whether a run is going on, and the change of
/// project folder (the engine's folder, its units file and the channel display properties read again).
struct SettingsEngine {
  std::function<std::string()> projectFolder;
  std::function<bool()> running;
  std::function<void(const std::string& folder)> changeProjectFolder;
};

/// The controls for the settings and the project folder.
SettingsForm SettingsShow(const AppSettings& settings, const std::string& projectFolder,
                          const velmora::UnitsConverter& units);
/// The export step's box, units label and enabling for the form's export base.
void ExportStepShow(SettingsForm& form, const AppSettings& settings, const velmora::UnitsConverter& units);

/// Copies the form into the settings in the dialog's order and refreshes the main window. A value the
/// settings cannot take keeps the old one and adds a message: a project folder that is not an existing
/// absolute folder, or that would change during a run; an export step that is not a number above 0 (the
/// export base stays as it was too). The
/// polling period is rounded and kept within 1 to 65. Answers the messages, none when all was taken.
std::vector<std::string> SettingsApply(AppSettings& settings, const SettingsForm& form, const velmora::UnitsConverter& units,
                                       const SettingsEngine& engine, OptionsHost* host);

}  // namespace velmoraui
