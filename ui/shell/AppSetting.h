// The program-wide record: the preferences kept in the settings store under "Velmora2" (one field per
// key of section "Settings") and the run-state flags that the start-up, the command line, the run
// routine and the windows read and set. One instance lives in the program's StartMain.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace velmoraui {

/// The product name shown in captions.
inline constexpr const char* kProductName = "Velmora";
/// The program's title: the default message-box title and the start-up log's title.
inline constexpr const char* kProgramTitle = "Velmora";
/// The settings application of the program's preferences.
inline constexpr const char* kSettingsApplication = "Velmora2";

/// The view kinds of the main window (CurrentView).
enum EViewKind : int16_t { eViewTables = 5, eViewPlots = 6, eViewReports = 7 };

/// The preferences of section "Settings". Every field starts false, zero or empty; the start-up reads the
/// stored values, or the defaults of absent keys, into them (StartMain::AppSettingsGet).
struct AppSettings {
  int32_t AppMode = 0;  ///< 4 lap simulation, 2 manoeuvre (steady-state sweep)
  bool AllowSeparateTopGearMaxRPM = false;
  bool Asymmetric = false;
  bool AutoExport = false;          ///< export after a run started from the user interface
  std::string AutoExportFolder;     ///< folder of the automatic export
  int32_t AutoExportBase = 0;       ///< 0 segment, 1 time, 2 distance
  int32_t SweepWorkers = 0;         ///< the lap workers a sweep runs on (0 or below: the processors available)
  int32_t AutoExportFormat = 0;     ///< 1 comma-separated text, 2 Pi Toolbox data set (TAB-separated)
  double AutoExportStepDistance = 0;  ///< [m]
  double AutoExportStepTime = 0;    ///< [s]
  bool AutoExportUniqueFileNames = false;
  bool AutoSelectColours = false;
  bool AutoRun = false;             ///< the main window's timer polls for auto-run requests
  int16_t AutoRunPeriod = 0;        ///< poll period [s]
  bool BeepSet = false;              ///< beep when a run ends
  bool ButtonCaptions = false;
  bool CopyComponentEdits = false;
  bool DontLoadLastEvent = false;
  int32_t ExportBase = 0;
  bool ExportCsvAsTxt = false;      ///< a comma-separated export gets "txt" instead of "csv"
  int32_t ExportFormat = 0;
  double ExportStepDistance = 0;    ///< [m]
  double ExportStepTime = 0;      ///< [s]
  bool EngineDataAsTorque = false;
  bool HideEventInfo = false;
  bool LogDiagnostics = false;      ///< diagnostic lines in the run log
  bool PlotThickLines = false;
  bool ReportStatisticsOnly = false;
  bool SaveHistoryToDisk = false;
  bool ShowFileExtensions = false;
  bool SmallButtons = false;
  std::string ExportFile;
  /// Which of the track table's columns the track editor shows, by index from 1 (index 0 unused).
  std::vector<bool> TrackColumnSelection;
};

/// The program-wide record eAppSetting: the preferences and the run state. Every run-state field starts
/// false, zero or empty.
struct AppSetting : AppSettings {
  std::string ProductName = kProductName;
  int16_t CurrentView = 0;          ///< EViewKind; plots after the start-up's Init
  std::string InputFilePath;        ///< event of a command-line run or an auto-run request
  std::string OutputFilePath;       ///< export file of a command-line run or an auto-run request
  bool NoGui = false;               ///< the command line holds "/no_gui"
  double AXIterationTolerance = 0;  ///< [m/s2] for the event of a command-line run
  bool AXIterationToleranceGiven = false;  ///< the command line gave "/ax_iteration_tolerance"
  bool RetryFromStatic = true;      ///< the command line's "/retry_from_static" (true when absent)
  bool RetryFromStaticGiven = false;  ///< the command line gave "/retry_from_static"
  bool FailOnInvalidData = false;   ///< the command line gave "/fail_on_invalid_data": invalid data are not run
  bool StartingUp = false;
  bool EventOpening = false;
  bool ResultsAvailable = false;    ///< a run from the user interface copied results
  bool Running = false;             ///< during DoRun
  bool AutoRunning = false;         ///< during AutoRunPoll
  bool Sweeping = false;            ///< while the sweep window runs its series
};

}  // namespace velmoraui
