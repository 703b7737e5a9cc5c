// SimControl: the engine's one public entry object. The caller creates it, calls Initialise once and
// reaches every other engine object through it: the units converter, the channel catalogue, the
// current event with its modules, the results of the last two runs, the run log and the external
// libraries' availability. Its events carry the engine's log lines, status texts, progress and the
// end of a run back to the caller. Each SimControl creates and owns its engine's services (EngineServices)
// and its session (EngineSession): two entry objects in one process share nothing but the external
// libraries' callbacks; the engine raises its events on the entry object whose Initialise completed.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "control/AutoRun.h"
#include "control/EngineSession.h"
#include "control/ResultsExport.h"
#include "external/EngineEventTarget.h"
#include "external/EngineServices.h"
#include "foundation/AutoRunTimer.h"
#include "platform/Event.h"
#include "platform/SafeArray.h"
#include "platform/Variant.h"
#include "utilities/CLog.h"

namespace velmora {

class DataChannels;
class ExternalLibraries;
class ResultsInfo;
class SimEvent;
class UnitsConverter;

/// The caller kinds that Initialise's first argument names.
enum ECallerKind : int32_t {
  eCallerProgram = 1,    ///< the windowed program: the normal start-up
  eCallerSelfTests = 3,  ///< the engine's self-tests instead of the start-up
};

class SimControl final : public EngineEventTarget {
public:
  SimControl();
  /// An entry object that goes away stops receiving the engine's events; the engine-wide state stays.
  ~SimControl() override;
  SimControl(const SimControl&) = delete;
  SimControl& operator=(const SimControl&) = delete;

  // --- external libraries (what start-up found) -----------------------------------------------------------

  bool AltAeroAvailable() const;
  std::string AltAeroIdent() const;
  /// 200 when compatible, else 0.
  int32_t AltAeroInterfaceVersion() const;
  bool AltEngineAvailable() const;
  std::string AltEngineIdent() const;
  /// 220 or 210, else 0.
  int32_t AltEngineInterfaceVersion() const;
  bool AltTyreAvailable() const;
  std::string AltTyreIdent() const;
  /// 210 or 200, else 0.
  int32_t AltTyreInterfaceVersion() const;
  bool ExtGenericAvailable() const;
  std::string ExtGenericIdent() const;
  /// 100 when compatible, else 0.
  int32_t ExtGenericInterfaceVersion() const;
  /// The external libraries as start-up bound them (the program calls their edit dialogs through them).
  ExternalLibraries& External() const;

  // --- the engine ---------------------------------------------------------------------------------------------

  /// "2026/12/1" after start-up ("" before).
  std::string ApplicationReleaseDate() const;
  /// "VelmoraCalc" and the engine's version major.minor.revision.
  std::string ApplicationTitle() const;
  /// The channel catalogue.
  DataChannels& Channels() const;
  /// Base folder + "Diagnostics/" ("" before start-up).
  std::string DiagnosticsFolder() const;
  /// Base folder + "Settings/" ("" before start-up).
  std::string SettingsFolder() const;
  /// The project folder, ending in "/" once set.
  std::string ProjectFolder() const;
  /// Sets the project folder: "" stays empty, a final "\" becomes "/", a folder without a final separator gets one.
  void SetProjectFolder(const std::string& asFolder);
  /// Start-up. The parameter list is the array, or its one element when that (at index 0) is an array
  /// itself; its first element, as a whole number, is the caller kind (0 for an empty list). Kind 3 runs
  /// the engine's self-tests only. Any other kind runs the start-up (errors raised with a description
  /// beginning "Error in " that names the failing step), makes this object the entry object, relays the
  /// run log's lines to LogMessage and creates a new current event.
  void Initialise(const platform::VariantArray& avParamarray = {});
  /// The result of the last self-test run that Initialise made (kind 3); false before one.
  bool SelfTestsPassed() const noexcept { return selfTestsPassed_; }
  /// Whether the last run produced results.
  bool IsDataGood() const;
  /// Whether the run log holds warnings.
  bool LogContainsExceptions() const;
  /// Whether the run log writes diagnostic entries (used when a run initialises it).
  bool LogDiagnostics() const;
  void SetLogDiagnostics(bool abOn);
  /// Shows the run log with its program; never raises, and does nothing when the log does not exist.
  void LogShow();
  /// Extra results of the last run.
  velmora::ResultsInfo& ResultsInfo() const;
  /// A copy of results state 0 (the last run) for index 0, of results state 1 (the run before) otherwise.
  platform::DoubleArray ResultsStates(int32_t anIndex) const;
  /// The run mode: 2 steady-state sweep, 4 lap simulation (4 after start-up); any value is stored.
  int32_t RunMode() const;
  void SetRunMode(int32_t anMode);
  /// Runs the current event in the current run mode on the caller's thread (see RunDriver.h); its errors
  /// are passed on unchanged.
  void RunStart();
  /// Asks the running simulation to stop at its next cancel poll; safe to call from any thread (the session's
  /// cancel token, EngineSession::Cancel).
  void RunCancel();
  /// What the solvers' cancel polls run, on the run's thread, before they look for a cancel request (nothing
  /// when empty).
  void SetMessagePump(std::function<void()> pump);
  /// The current event (none before start-up).
  std::shared_ptr<velmora::SimEvent> SimEvent() const;
  /// Makes the event itself the current event (no copy): the engine's module references and current-event
  /// links follow it, and its tyres reconcile their external-model state. Error 91 for none.
  void SetSimEvent(std::shared_ptr<velmora::SimEvent> aoEvent);
  /// The units converter.
  UnitsConverter& Units() const;

  // --- results export of the last run (results state 0), in display units --------------------------------
  // Every column list begins with Time (channel 250), Distance (251) and Speed (2); the given channels
  // follow in their order, read from index 1. An existing file is replaced only by a complete export.
  // Errors pass on unchanged: 380 for an unknown format or a step that is not above 0, 9 for no results
  // or a channel the results lack, 5 for a channel the catalogue lacks, the file's errors.

  /// The channels, one line per state, as comma-separated text; with the header flag the
  /// chassis-simulation tool's "$" lines too.
  void ResultsExport(const std::string& asFilePath, const platform::LongArray& anExportChans, bool abACALHeader);
  /// As ResultsExport with every channel visible in the run mode (imported channels left out).
  void ResultsExportAll(const std::string& asFilePath, bool abACALHeader);
  /// The channels as comma-separated text, one line per state (base 0) or per step [s or m] of time
  /// (base 1) or distance (base 2).
  void ResultsExportSubsampled(const std::string& asFilePath, const platform::LongArray& anExportChans,
                               int32_t aeExportBase, double arExportStep);
  /// As ResultsExportSubsampled with every channel visible in the run mode.
  void ResultsExportAllSubsampled(const std::string& asFilePath, int32_t aeExportBase, double arExportStep);
  /// The channels in a format (1 comma-separated, 2 Pi Toolbox ASCII data set), base and step.
  void ResultsExportFormatted(const std::string& asFilePath, const platform::LongArray& anExportChans,
                              int32_t aeExportFormat, int32_t aeExportBase, double arExportStep);
  /// As ResultsExportFormatted with every channel visible in the run mode.
  void ResultsExportAllFormatted(const std::string& asFilePath, int32_t aeExportFormat, int32_t aeExportBase,
                                 double arExportStep);

  // --- auto run: a run by the windowed program on request ------------------------------------------------

  /// Has the windowed program run an event and write its results: finds the user's running program
  /// (which must have its setting "AutoRun" on, else 80048441) or starts the one at AutoRunAppPath (53
  /// when there is none) with "AutoRun" "True" and "AutoRunPeriod" "1", writes "autorun.txt" naming
  /// the two files (made absolute) into the private request folder and waits on the timer for the
  /// request to be taken. Refused before anything is written or started: an event file that does not
  /// exist (8004843F "Event file path not found."), an output path outside the folders the user may
  /// write to (8004843F), a request folder that is not private (70).
  bool AutoRun(const std::string& asEventFilePath, const std::string& asOutputFilePath);
  /// The windowed program's path: when none is stored, the installed program's path is looked up
  /// (and stored, even when empty).
  std::string AutoRunAppPath();
  /// Stores the path of an existing file; 8004843F otherwise, keeping the old path.
  void SetAutoRunAppPath(const std::string& asPath);
  /// Ends the windowed program that AutoRun started, if any (a program the user started is never
  /// ended), and writes "False" to its setting "AutoRun"; the timer goes on. Always empty.
  platform::Variant AutoRunEnd();
  /// The timer's routine: once the request file has gone, stops the timer and raises AutoRunComplete.
  void AutoRunPoll();
  /// The private per-user folder of auto-run requests, ending in "/" (made, mode 0700, when missing):
  /// the engine writes its requests there and the windowed program must look for them there.
  std::string AutoRunRequestFolder() const;
  /// The full path of the request file the last AutoRun wrote ("" before one).
  const std::string& AutoRunRequestPath() const noexcept { return autoRunRequestPath_; }
  /// The auto-run timer, ticked by the host's loop while the engine waits for a request to be taken.
  velmora::AutoRunTimer& Timer() noexcept { return autoRunTimer_; }
  /// Engine-internal: the executable name of the windowed program looked for ("velmoraui").
  void SetAutoRunProgramName(std::string asName) { autoRunProgramName_ = std::move(asName); }

  // --- events, raised synchronously on the caller's thread ----------------------------------------------

  /// Every line the run log writes, with its level.
  platform::Event<const std::string&, bku::ELogAction> LogMessage;
  /// The end of a completed run (an empty text).
  platform::Event<const std::string&> RunOver;
  /// Status texts of the run driver, the export, the solver and the event's reading.
  platform::Event<const std::string&> StatusMessage;
  /// The segment being solved.
  platform::Event<int32_t> TrackPosition;
  /// The progress of a run [%].
  platform::Event<double> RunProgress;
  /// The windowed program took an auto-run request.
  platform::Event<> AutoRunComplete;

  // --- engine-internal: raise the events on this object ---------------------------------------------------

  void RaiseLogMessage(const std::string& asLogMessage, bku::ELogAction aeLogAction) override;
  void RaiseRunOver(const std::string& asStatusMessage) override;
  void RaiseStatusMessage(const std::string& asStatusMessage) override;
  void RaiseTrackPosition(int32_t anSegmentIndex) override;
  void RaiseRunProgress(double arPercent) override;

  /// The engine's services this entry object created and owns: its converter, channels, results information,
  /// external libraries, logs and folders. They live as long as the entry object.
  EngineServices& Services() const noexcept { return *services_; }
  /// The session this entry object owns: its current event, results states, run mode, data-good flag,
  /// cancel request, message pump and entry object. It lives as long as the entry object.
  EngineSession& Session() const noexcept { return *session_; }

private:
  void SetModuleGlobals();
  void ExportLastRun(const std::string& path, const platform::LongArray& channels, bool toolHeader, int32_t base,
                     double step, int32_t format);

  // First, so that they outlive everything else of the entry object; the session (with the current event)
  // goes before the services its event uses.
  std::unique_ptr<EngineServices> services_;
  std::unique_ptr<EngineSession> session_;
  bool selfTestsPassed_ = false;
  std::string autoRunAppPath_;
  std::string autoRunRequestPath_;
  std::string autoRunProgramName_ = AutoRunRequests::kProgramName;
  AutoRunRequests::StartedProgram autoRunProgram_;
  velmora::AutoRunTimer autoRunTimer_;
};

}  // namespace velmora
