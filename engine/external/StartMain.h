// The engine-wide state: one object per process holding what every engine object shares (the units
// converter, the utility objects, the channel catalogue, the external libraries, the current event's
// links, the logs, the folders and the run flags). Tests start afresh through StartMain::Reset.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "external/ExternalLibraries.h"
#include "foundation/DataChannels.h"
#include "foundation/ResultsInfo.h"
#include "foundation/UnitsConverter.h"
#include "utilities/CLog.h"
#include "utilities/Main.h"

namespace velmora {

class ExtGeneric;
class TyreSet;

/// What the modules read of the engine's current event: its switches for the external models and the
/// objects of its own they reach. Set by the event when it becomes current or changes them.
struct CurrentEventLinks {
  /// Whether the current event asks for the external engine model.
  bool altEngineUse = false;
  /// Whether the current event asks for the external tyre model.
  bool altTyreUse = false;
  /// The current event's tyre set: the tyres it owns are attached (none: every tyre is detached).
  const TyreSet* tyreSet = nullptr;
  /// The current event's generic-library module (none: no generic library in use).
  const ExtGeneric* generic = nullptr;
};

class StartMain {
public:
  /// The process's engine state (created on first use).
  static StartMain& Get();
  /// Replaces the process's engine state with a fresh one; references to the old one become invalid.
  static void Reset();

  StartMain();
  ~StartMain();
  StartMain(const StartMain&) = delete;
  StartMain& operator=(const StartMain&) = delete;

  /// The one engine-wide units converter.
  UnitsConverter& Units() noexcept { return *units_; }
  /// The utilities library's root object, whose instances the engine shares (files, numbers, trigonometry...).
  bku::Main& Utilities() noexcept { return *utilities_; }
  /// The result channel catalogue.
  DataChannels& Channels() noexcept { return *channels_; }
  /// Extra results of the last run.
  ResultsInfo& Results() noexcept { return *resultsInfo_; }
  /// The external model libraries: availability, identifiers, client identifiers and their functions.
  ExternalLibraries& External() noexcept { return *external_; }
  /// Replaces the external libraries' state (tests point it at a folder of fake libraries).
  void SetExternal(std::unique_ptr<ExternalLibraries> external) { external_ = std::move(external); }
  /// The current event's switches and references (all off and none until an event sets them).
  CurrentEventLinks& EventLinks() noexcept { return eventLinks_; }
  const CurrentEventLinks& EventLinks() const noexcept { return eventLinks_; }
  /// "log calc startup.txt" in the diagnostics folder.
  bku::CLog& StartupLog() noexcept { return startupLog_; }
  /// "log.txt" in the project folder, opened by the run driver for each run.
  bku::CLog& RunLog() noexcept { return runLog_; }
  /// "log history.txt" in the project folder.
  bku::CLog& HistoryLog() noexcept { return historyLog_; }

  /// The folder of the current project, ending in "/" once set.
  const std::string& ProjectFolder() const noexcept { return projectFolder_; }
  /// Sets the project folder; a trailing separator is added when missing ("\" becomes "/").
  void SetProjectFolder(std::string folder);
  /// Base folder + "Settings/".
  const std::string& SettingsFolder() const noexcept { return settingsFolder_; }
  /// Base folder + "Diagnostics/".
  const std::string& DiagnosticsFolder() const noexcept { return diagnosticsFolder_; }
  void SetSettingsFolder(std::string folder);
  void SetDiagnosticsFolder(std::string folder);

  /// "VelmoraCalc".
  const std::string& ApplicationName() const noexcept { return applicationName_; }
  /// 2 steady-state sweep, 4 lap simulation.
  int32_t RunMode() const noexcept { return runMode_; }
  void SetRunMode(int32_t mode) noexcept { runMode_ = mode; }
  /// Whether the run log writes diagnostic entries.
  bool LogDiagnostics() const noexcept { return logDiagnostics_; }
  void SetLogDiagnostics(bool on) noexcept { logDiagnostics_ = on; }

private:
  std::unique_ptr<UnitsConverter> units_;
  std::unique_ptr<bku::Main> utilities_;
  std::unique_ptr<DataChannels> channels_;
  std::unique_ptr<ResultsInfo> resultsInfo_;
  std::unique_ptr<ExternalLibraries> external_;
  CurrentEventLinks eventLinks_;
  bku::CLog startupLog_;
  bku::CLog runLog_;
  bku::CLog historyLog_;
  std::string projectFolder_;
  std::string settingsFolder_;
  std::string diagnosticsFolder_;
  std::string applicationName_ = "VelmoraCalc";
  int32_t runMode_ = 4;
  bool logDiagnostics_ = false;
};

/// The engine-wide units converter.
inline UnitsConverter& Units() { return StartMain::Get().Units(); }

}  // namespace velmora
