// The engine state: what the engine objects of one entry object share (the units converter, the utility
// objects, the channel catalogue, the external libraries, the current event, the logs, the folders and the
// run flags). Each SimControl creates and owns one and hands it to what needs it; the engine objects below
// it are handed it or reach the one they were wired with. There is no process-wide one: any number may live
// side by side (a test or a tool makes its own).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "external/ComponentEnvironment.h"
#include "external/ExternalLibraries.h"
#include "foundation/DataChannels.h"
#include "foundation/ResultsInfo.h"
#include "foundation/UnitsConverter.h"
#include "platform/SafeArray.h"
#include "utilities/CLog.h"
#include "utilities/Main.h"

namespace velmora {

class SimEvent;

/// The object on which the engine raises its events (the entry object, SimControl). The engine's
/// layers below it reach it only through this interface.
class EngineEventTarget {
public:
  virtual ~EngineEventTarget() = default;
  /// A line the run log wrote, with its level.
  virtual void RaiseLogMessage(const std::string& asLogMessage, bku::ELogAction aeLogAction) = 0;
  /// The end of a completed run.
  virtual void RaiseRunOver(const std::string& asStatusMessage) = 0;
  /// A status text.
  virtual void RaiseStatusMessage(const std::string& asStatusMessage) = 0;
  /// The segment being solved.
  virtual void RaiseTrackPosition(int32_t anSegmentIndex) = 0;
  /// The progress of a run [%].
  virtual void RaiseRunProgress(double arPercent) = 0;
};

class EngineContext : public ComponentEnvironment {
public:
  /// The engine's project title, in the start-up log's title and in start-up errors.
  static constexpr const char* kProjectTitle = "VelmoraCalc2";

  EngineContext();
  ~EngineContext() override;
  EngineContext(const EngineContext&) = delete;
  EngineContext& operator=(const EngineContext&) = delete;

  /// The state's units converter (the user's display units).
  UnitsConverter& Units() noexcept { return *units_; }
  /// The utilities library's root object, whose instances the engine shares (files, numbers, trigonometry...).
  bku::Main& Utilities() noexcept { return *utilities_; }
  /// The result channel catalogue.
  DataChannels& Channels() noexcept { return *channels_; }
  /// Extra results of the last run.
  ResultsInfo& Results() noexcept { return *resultsInfo_; }
  /// The external model libraries: availability, identifiers, client identifiers and their functions.
  ExternalLibraries& External() noexcept { return *external_; }
  ExternalLibraries& Libraries() noexcept override { return *external_; }
  /// Replaces the external libraries' state (tests point it at a folder of fake libraries).
  void SetExternal(std::unique_ptr<ExternalLibraries> external) { external_ = std::move(external); }
  /// "log calc startup.txt" in the diagnostics folder.
  bku::CLog& StartupLog() noexcept { return startupLog_; }
  /// "log.txt" in the project folder, opened by the run driver for each run.
  bku::CLog& RunLog() noexcept { return runLog_; }
  void LogRunEntry(const std::string& text, bku::ELogAction level) noexcept override;
  /// "log history.txt" in the project folder.
  bku::CLog& HistoryLog() noexcept { return historyLog_; }

  /// The folder of the current project, ending in "/" once set.
  const std::string& ProjectFolder() const noexcept override { return projectFolder_; }
  /// Sets the project folder; a trailing separator is added when missing ("\" becomes "/").
  void SetProjectFolder(std::string folder);
  /// Base folder + "Settings/".
  const std::string& SettingsFolder() const noexcept { return settingsFolder_; }
  /// Base folder + "Diagnostics/".
  const std::string& DiagnosticsFolder() const noexcept override { return diagnosticsFolder_; }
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
  /// "2026/12/1" once start-up has run.
  const std::string& ReleaseDate() const noexcept { return releaseDate_; }
  void SetReleaseDate(std::string date) { releaseDate_ = std::move(date); }
  /// The help file the program opens (the engine's folder + "Velmora.chm" once start-up has run).
  const std::string& HelpFile() const noexcept { return helpFile_; }
  void SetHelpFile(std::string path) { helpFile_ = std::move(path); }

  // --- start-up ---
  /// The engine's start-up: folders, start-up log, names, run mode, the engine-wide objects, the built-in
  /// channels, the channel list and the external libraries, the help file. An error ends it with a
  /// description beginning "Error in " that names the failing step (number and source kept), which the
  /// start-up log also receives when it exists.
  void InitMain();
  /// The base folder (the setting "AppDataPath" of application "Velmora2", section "Settings"; else the
  /// user's application-data folder + "/Brisken Design/Velmora"; else the engine's own folder) with its
  /// folders "Settings/" and "Diagnostics/", made when missing (their errors pass on).
  void InitFolders();
  /// New utility objects, units converter, channel catalogue and results info (the ones they replace stay
  /// alive with this state, so references to them stay valid), results state 1 a table of zeros with
  /// channel bounds 0 to 0 and state bounds 0 to 1, results state 0 empty, no results and no cancel.
  void CreateSharedObjects();
  /// Passes every line the run log writes to the entry object's LogMessage (once, whoever the entry object is).
  void RelayRunLogToEntryObject();

  // --- runs ---
  /// Whether the last run produced results.
  bool IsDataGood() const noexcept { return dataGood_; }
  void SetDataGood(bool good) noexcept { dataGood_ = good; }
  /// Asks the running simulation to stop at its next cancel poll.
  void RequestCancel() noexcept { cancelRequested_ = true; }
  /// Forgets a cancel request.
  void ClearCancel() noexcept { cancelRequested_ = false; }
  /// The cancel poll of the solvers: lets the caller's message loop run once (the pump set by the host),
  /// then, when a cancel was requested, clears the request and raises 80048437 "Cancel requested".
  void CheckCancel();
  /// What CheckCancel runs to let the caller's messages through (nothing when unset).
  void SetMessagePump(std::function<void()> pump) { messagePump_ = std::move(pump); }
  /// Results state 0 (the last run) and 1 (the run before), channel index by state number.
  platform::DoubleArray& ResultsState0() noexcept { return resultsState0_; }
  platform::DoubleArray& ResultsState1() noexcept { return resultsState1_; }

  // --- the current event and the entry object ---
  /// The event the next run uses (none until the entry object makes one current).
  SimEvent* CurrentEvent() const noexcept { return currentEvent_.get(); }
  const std::shared_ptr<SimEvent>& SharedCurrentEvent() const noexcept { return currentEvent_; }
  /// Makes the event current; the engine keeps it alive while it is. The caller wires it (SimControl).
  void SetCurrentEvent(std::shared_ptr<SimEvent> event) noexcept { currentEvent_ = std::move(event); }
  /// The object the engine raises its events on (none: they go nowhere).
  EngineEventTarget* EntryObject() const noexcept { return entryObject_; }
  void SetEntryObject(EngineEventTarget* target) noexcept { entryObject_ = target; }
  /// Forgets the entry object if it is `target` (an entry object that goes away calls this).
  void ClearEntryObject(const EngineEventTarget* target) noexcept {
    if (entryObject_ == target) entryObject_ = nullptr;
  }
  /// Raise the entry object's events (nothing without an entry object).
  void RaiseStatusMessage(const std::string& text);
  void RaiseRunProgress(double percent);
  void RaiseTrackPosition(int32_t segment);
  void RaiseRunOver(const std::string& text);

private:
  /// Makes the channel catalogue over the current units converter and the results information.
  void MakeChannelObjects();
  std::unique_ptr<UnitsConverter> units_;
  std::unique_ptr<bku::Main> utilities_;
  std::unique_ptr<DataChannels> channels_;
  std::unique_ptr<ResultsInfo> resultsInfo_;
  std::unique_ptr<ExternalLibraries> external_;
  bku::CLog startupLog_;
  bku::CLog runLog_;
  bku::CLog historyLog_;
  std::string projectFolder_;
  std::string settingsFolder_;
  std::string diagnosticsFolder_;
  std::string applicationName_ = "VelmoraCalc";
  std::string releaseDate_;
  std::string helpFile_;
  int32_t runMode_ = 4;
  bool logDiagnostics_ = false;
  bool dataGood_ = false;
  bool cancelRequested_ = false;
  std::function<void()> messagePump_;
  platform::DoubleArray resultsState0_;
  platform::DoubleArray resultsState1_;
  EngineEventTarget* entryObject_ = nullptr;
  bool startupLogReady_ = false;
  bool runLogRelayed_ = false;
  std::vector<std::shared_ptr<void>> retired_;  // objects a repeated start-up replaced
  // Last, so that the event and its modules go before the objects they use.
  std::shared_ptr<SimEvent> currentEvent_;
};

}  // namespace velmora
