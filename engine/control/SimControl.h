// SimControl: the engine's one public entry object. The caller creates it, calls Initialise once and
// reaches every other engine object through it: the units converter, the channel catalogue, the
// current event with its modules, the results of the last two runs, the run log and the external
// libraries' availability. Its events carry the engine's log lines, status texts, progress and the
// end of a run back to the caller. All engine-wide state lives in StartMain and is shared by every
// SimControl of the process; the engine raises its events on the entry object only, the last
// SimControl whose Initialise completed.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "external/StartMain.h"
#include "platform/Event.h"
#include "platform/SafeArray.h"
#include "platform/Variant.h"
#include "utilities/CLog.h"

namespace velmora {

class DataChannels;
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
  /// "VelmoraCalc2": the engine's project title, in the start-up log's title and start-up errors.
  static constexpr const char* kProjectTitle = "VelmoraCalc2";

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
  /// Asks the running simulation to stop at its next cancel poll.
  void RunCancel();
  /// The current event (none before start-up).
  std::shared_ptr<velmora::SimEvent> SimEvent() const;
  /// Makes the event itself the current event (no copy): the engine's module references and current-event
  /// links follow it, and its tyres reconcile their external-model state. Error 91 for none.
  void SetSimEvent(std::shared_ptr<velmora::SimEvent> aoEvent);
  /// The units converter.
  UnitsConverter& Units() const;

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

private:
  void SetModuleGlobals();

  bool selfTestsPassed_ = false;
};

}  // namespace velmora
