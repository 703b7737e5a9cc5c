// The engine's services: what the engine objects of one entry object read and write beside their event (the
// units converter, the utility objects, the channel catalogue, the results information, the external
// libraries, the logs and the folders). Each SimControl creates and owns one, beside its session
// (engine/control/EngineSession.h: current event, results, run mode, cancel), and hands it down: a component
// reaches its narrow face (ComponentEnvironment), a run what its RunEnvironment lends, an event the whole.
// There is no process-wide one: any number may live side by side (a test or a tool makes its own).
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
#include "utilities/CLog.h"
#include "utilities/Main.h"

namespace velmora {

class SimEvent;

/// The services of one entry object; their narrow face for components is the ComponentEnvironment they are.
class EngineServices : public ComponentEnvironment {
public:
  /// The engine's project title, in the start-up log's title and in start-up errors.
  static constexpr const char* kProjectTitle = "VelmoraCalc2";

  /// What the layers below the entry object learn of the session these services serve, which that session
  /// installs (EngineSession::Link) and takes back when it goes. Each part may be left empty.
  struct SessionLink {
    /// The session's run mode (empty: 4, a lap simulation).
    std::function<int32_t()> runMode;
    /// The session's current event (empty: none is current).
    std::function<const SimEvent*()> currentEvent;
    /// Shows a status text on the session's entry object (empty: the text goes nowhere).
    std::function<void(const std::string&)> statusMessage;
  };

  EngineServices();
  ~EngineServices() override;
  EngineServices(const EngineServices&) = delete;
  EngineServices& operator=(const EngineServices&) = delete;

  /// The units converter (the user's display units).
  UnitsConverter& Units() noexcept { return *units_; }
  const UnitsConverter& Units() const noexcept { return *units_; }
  /// The utilities library's root object, whose instances the engine shares (files, numbers, trigonometry...).
  bku::Main& Utilities() noexcept { return *utilities_; }
  /// The result channel catalogue.
  DataChannels& Channels() noexcept { return *channels_; }
  const DataChannels& Channels() const noexcept { return *channels_; }
  /// Extra results of the last run.
  ResultsInfo& Results() noexcept { return *resultsInfo_; }
  const ResultsInfo& Results() const noexcept { return *resultsInfo_; }
  /// The external model libraries: availability, identifiers, client identifiers and their functions.
  ExternalLibraries& External() noexcept { return *external_; }
  const ExternalLibraries& External() const noexcept { return *external_; }
  /// The external libraries, as a component reaches them.
  ExternalLibraries& Libraries() noexcept override { return *external_; }
  /// Replaces the external libraries' state (tests point it at a folder of fake libraries).
  void SetExternal(std::unique_ptr<ExternalLibraries> external) { external_ = std::move(external); }
  /// "log calc startup.txt" in the diagnostics folder.
  bku::CLog& StartupLog() noexcept { return startupLog_; }
  /// "log.txt" in the project folder, opened by the run driver for each run.
  bku::CLog& RunLog() noexcept { return runLog_; }
  const bku::CLog& RunLog() const noexcept { return runLog_; }
  /// A line of the run log, as a component writes it: dropped while the log is not open.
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
  /// The folder of the engine's self-test reference files, ending in "/": the one set, else
  /// MLibDataClass::DefaultSelfTestFolder ($VELMORA_ENGINE_SELFTEST_DIR, else "Self Test/" in the engine's folder).
  std::string SelfTestFolder() const;
  /// Sets the self-test folder ("" restores the default).
  void SetSelfTestFolder(std::string folder);

  /// "VelmoraCalc".
  const std::string& ApplicationName() const noexcept { return applicationName_; }
  /// Whether the run log writes diagnostic entries.
  bool LogDiagnostics() const noexcept { return logDiagnostics_; }
  void SetLogDiagnostics(bool on) noexcept { logDiagnostics_ = on; }
  /// "2026/12/1" once start-up has run.
  const std::string& ReleaseDate() const noexcept { return releaseDate_; }
  void SetReleaseDate(std::string date) { releaseDate_ = std::move(date); }
  /// The help file the program opens (the engine's folder + "Velmora.chm" once start-up has run).
  const std::string& HelpFile() const noexcept { return helpFile_; }
  void SetHelpFile(std::string path) { helpFile_ = std::move(path); }

  // --- the session served ---
  /// Installs what these services learn of their session (an empty link: none).
  void LinkSession(SessionLink link) { session_ = std::move(link); }
  /// The session's run mode: 2 steady-state sweep, 4 lap simulation (4 without a session).
  int32_t RunMode() const;
  /// Whether `event` is the session's current event (never without a session).
  bool IsCurrentEvent(const SimEvent* event) const;
  /// Shows a status text on the session's entry object (nothing without one).
  void RaiseStatusMessage(const std::string& text) const;

  // --- start-up ---
  /// The engine's start-up: folders, start-up log, names, the engine-wide objects (at which point
  /// `sessionReset`, when given, starts the session afresh with them), the built-in channels, the channel
  /// list and the external libraries, the help file. An error ends it with a description beginning
  /// "Error in " that names the failing step (number and source kept), which the start-up log also
  /// receives when it exists.
  void InitMain(const std::function<void()>& sessionReset = {});
  /// The base folder (the setting "AppDataPath" of application "Velmora2", section "Settings"; else the
  /// user's application-data folder + "/Brisken Design/Velmora"; else the engine's own folder) with its
  /// folders "Settings/" and "Diagnostics/", made when missing (their errors pass on).
  void InitFolders();
  /// New utility objects, units converter, channel catalogue and results info (the ones they replace stay
  /// alive with these services, so references to them stay valid).
  void CreateSharedObjects();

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
  std::string selfTestFolder_;
  std::string applicationName_ = "VelmoraCalc";
  std::string releaseDate_;
  std::string helpFile_;
  bool logDiagnostics_ = false;
  bool startupLogReady_ = false;
  SessionLink session_;
  std::vector<std::shared_ptr<void>> retired_;  // objects a repeated start-up replaced
};

}  // namespace velmora
