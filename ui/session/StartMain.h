// The program's module StartMain: the program-wide state (the engine, its event and modules, the units
// converter, the start-up log, the overlay importer, the current and reference results, the record of
// settings and run state, the message reporting) and the procedures that use it: start-up, settings,
// command line and auto run, opening an event and the run routine. The windows reach it and are reached
// through ShellHost. The engine's services and session are the entry object's (velmora::SimControl), not this.
//
// Threads: everything here runs on one thread, the windows' thread in the windowed program, except the
// engine's part of a run (RunEngineStep), which the host may run on a worker thread of its own. While it runs
// there, nothing of this object but the run's cancel request (RunCancel), the relay of the engine's events
// (EngineEvents, which carries them back to this thread) and the results object the run returns (which RunEnd
// takes on this thread once the run has ended) is touched from the worker, and this thread reads
// and writes nothing the run writes: the event and its modules, the engine's results states and its logs.
#pragma once

#include <atomic>
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "event/SimEvent.h"
#include "platform/Error.h"
#include "platform/MessageSink.h"
#include "platform/SafeArray.h"
#include "platform/Variant.h"
#include "results/COutputChannels.h"
#include "results/OverlayData.h"
#include "results/RunHistory.h"
#include "results/RunResults.h"
#include "shell/AppSetting.h"
#include "shell/EngineEvents.h"
#include "shell/MMessage.h"
#include "shell/ResultsExporter.h"
#include "shell/ShellHost.h"
#include "utilities/CLog.h"

namespace bku {
class CImportColumnData;
}

namespace velmora {
struct FileTheRunReads;
class Aero;
class Chassis;
class Energy;
class Engine;
class Environment;
class ExtGeneric;
class Gearbox;
class SimControl;
class SimEvent;
class Suspension;
class Track;
class TyreSet;
class UnitsConverter;
}  // namespace velmora

namespace velmoraui {

class CSweepParams;
class StartMain;

/// What the parameter sweeps add to the program-wide state. The sweeps' layer lies above this one and fills
/// it in (velmoraui::ProgramSweepPart, sweeps/core/SweepPart.h); the program's entry hands it to StartMain
/// before Init.
struct SweepPart {
  /// Makes the catalogue of sweepable parameters over the program's module references and units converter;
  /// Init calls it as its last step, and its failures are Init's.
  std::function<std::shared_ptr<CSweepParams>(StartMain& program)> makeCatalogue;
  /// The sweep settings file the program keeps beside an event (refused as the output of an unattended run).
  std::string settingsFileName;
};

/// The program's version as major.minor.revision.
std::string ProgramVersionText();

/// The start-up log's file name in the engine's diagnostics folder.
inline constexpr const char* kStartupLogName = "log ui startup.txt";
/// The error number of the program's own failures (command line, start-up).
inline constexpr int32_t kProgramError = 10000;
/// How an event read reports that it was opened with external models switched off.
inline constexpr const char* kSwitchedOffNotice = "The event was opened with these external models switched off:";
/// "Badly formed command line arguments".
inline constexpr int32_t kBadlyFormedArguments = 30003;

/// The current event's modules, answered from the event's table of modules at every call: a module the
/// event replaced is the one seen at once. None without an event.
struct ModuleRefs {
  using Kind = velmora::SimEvent::ModuleKind;
  /// A module as a data component, by its kind (none without an event, and for the generic library's).
  velmora::DataComponent* Component(Kind kind) const { return event != nullptr ? event->ModuleComponent(kind) : nullptr; }
  /// A module as its own type, by its kind.
  template <Kind K>
  auto Module() const noexcept -> decltype(std::declval<velmora::SimEvent&>().ModuleObject<K>()) {
    return event != nullptr ? event->ModuleObject<K>() : nullptr;
  }
  /// Each module by name, as its own type (none without an event).
  velmora::Aero* Aero() const noexcept { return Module<Kind::kAero>(); }
  velmora::Chassis* Chassis() const noexcept { return Module<Kind::kChassis>(); }
  velmora::Engine* Engine() const noexcept { return Module<Kind::kEngine>(); }
  velmora::Environment* Environment() const noexcept { return Module<Kind::kEnvironment>(); }
  velmora::Gearbox* Gearbox() const noexcept { return Module<Kind::kGearbox>(); }
  velmora::Suspension* Suspension() const noexcept { return Module<Kind::kSuspension>(); }
  velmora::Track* Track() const noexcept { return Module<Kind::kTrack>(); }
  velmora::TyreSet* TyreSet() const noexcept { return Module<Kind::kTyreSet>(); }
  velmora::ExtGeneric* ExtGeneric() const noexcept { return Module<Kind::kGeneric>(); }
  /// The energy module once the program took it (after the command line is read), else none.
  velmora::Energy* Energy() const noexcept { return energyTaken ? Module<Kind::kEnergy>() : nullptr; }

  velmora::SimEvent* event = nullptr;  ///< the event whose modules these are
  bool energyTaken = false;            ///< whether Energy() answers the event's energy module
};

/// A file or folder the program itself reads or keeps, as a refusal names it.
struct FileTheProgramKeeps {
  std::string what;  ///< "the project's units file", "in the run history", ...
  std::string path;
};

class StartMain {
public:
  explicit StartMain(ShellHost& host);
  ~StartMain();
  StartMain(const StartMain&) = delete;
  StartMain& operator=(const StartMain&) = delete;

  // --- program-wide state ---------------------------------------------------------------------------------

  /// The record of settings and run state (eAppSetting).
  AppSetting& App() noexcept { return app_; }
  const AppSetting& App() const noexcept { return app_; }
  /// Message reporting and the message-box wrapper.
  MMessage& Messages() noexcept { return messages_; }
  ShellHost& Host() noexcept { return host_; }
  /// The engine (after Init).
  velmora::SimControl& Engine() const;
  bool HasEngine() const noexcept { return engine_ != nullptr; }
  /// The units converter (after Init).
  velmora::UnitsConverter& Units() const;
  /// The start-up log, the program's log for its whole life (none before Init).
  bku::CLog* StartupLog() noexcept { return logReady_ ? &log_ : nullptr; }
  /// The current event and its modules as last taken from the engine.
  const std::shared_ptr<velmora::SimEvent>& Event() const noexcept { return event_; }
  const ModuleRefs& Modules() const noexcept { return modules_; }
  /// Why a dialog may not write a file at `path`: "<path> is <what> <file>, which the program reads or
  /// keeps" when it names a file of the open event, a file the program keeps beside the project or anything
  /// in the run history, the settings, the engine's settings and diagnostics folders or the auto-run request
  /// folder; empty when it names none of them. Asked before anything is written; never raises.
  std::string OutputRefusal(const std::string& path) const;
  /// Takes the event and every module reference again from the engine (after the event was replaced).
  void TakeEventReferences();
  /// The overlay importer (after Init).
  bku::CImportColumnData& OverlayImport() const;
  /// The current results and the reference results (the run before, or the results current before a run
  /// was restored), never none: the single element (0, 0) until a run has results. The objects are shared
  /// (with the run history and the window's results model) and never change: new results replace them.
  const SharedResults& CurrentResults() const noexcept { return results_; }
  const SharedResults& ReferenceResults() const noexcept { return reference_; }
  /// Their matrices (channel index by state).
  const platform::DoubleArray& Results() const noexcept { return results_->Matrix(); }
  const platform::DoubleArray& Reference() const noexcept { return reference_->Matrix(); }
  /// Raised, on this object's thread, when the current or the reference results were replaced: at the end of
  /// a run with results, when a run of the history is restored and when measured data are laid over them.
  platform::Event<> ResultsReplaced;
  /// Raised at the very end of every run routine (with or without results), the run-in-progress flag off.
  platform::Event<> RunEnded;
  /// The engine's events as the program's handlers take them: on this object's thread (EngineEvents.h).
  velmoraui::EngineEvents& EngineEvents() noexcept { return events_; }
  /// The run history that every completed run is added to, also without windows.
  RunHistory& History() noexcept { return history_; }
  /// The program-wide output channel catalogue, made by Init over the engine's channels (and the display
  /// properties files of the project folder); the run history reads results files through it.
  COutputChannels& Channels() const;
  /// The catalogue of sweepable parameters, made by Init as its last step through the sweep part
  /// (SetSweepPart); it reaches the modules this object holds at every call. Error 91 when there is none.
  CSweepParams& SweepParams() const;
  /// What the parameter sweeps add to the program (before Init): without it the program has no sweep
  /// catalogue and keeps no sweep settings file.
  void SetSweepPart(SweepPart part) { sweepPart_ = std::move(part); }

  // --- start-up -------------------------------------------------------------------------------------------

  /// The program's start-up from the command-line arguments (element 0 empty, the arguments from 1). Answers
  /// the exit status when the process is to end (always without windows, and on any failure); none when the
  /// windowed program goes on in its message loop.
  std::optional<int> Main(const platform::Variant& commandArgs);
  /// Creates the engine and the shared references; raises failures again from "StartMain.Init".
  void Init();

  // --- settings ---------------------------------------------------------------------------------------------

  /// Reads section "Settings" of "Velmora2" into the record and the engine's project folder; each key that
  /// cannot be read gives one warning and keeps its value. Never raises.
  void AppSettingsGet();
  /// Writes the main window's placement and section "Settings"; false when a write failed (later keys are
  /// then left unwritten).
  bool AppSettingsSet();
  /// A comma list of flags ("1,0,1") as flags from index `first`; indices 0 to the last one, those below
  /// `first` false. `last` below `first` takes every item. Error 13 for an item that is no flag.
  static std::vector<bool> ListToFlags(const std::string& text, int32_t first, int32_t last);
  /// Flags `first` to `last` (the upper bound when beyond it or below `first`) as "1" and "0" joined by ",".
  static std::string FlagsToList(const std::vector<bool>& flags, int32_t first, int32_t last);

  // --- command line and auto run -------------------------------------------------------------------------

  /// Reads the switches: "/no_gui", "/input_filepath", "/output_filepath", "/ax_iteration_tolerance",
  /// "/retry_from_static", "/fail_on_invalid_data". Error 10000 for a missing or unreadable input file, an
  /// output path that cannot be written (each naming the path and what is wrong), a switch without its
  /// value, an unknown switch, a bad number or flag; without windows both paths are required.
  void CommandLineParse(const platform::Variant& commandArgs);
  /// The unattended sequence: the output path checked against the event file and every file the event names
  /// (refused, naming both, before anything is touched), the event opened, the old output file removed, the
  /// event run and exported, the scratch files deleted. Failures are raised again from
  /// "StartMain.CommandLineProcess"; without windows a run that ends without results fails too, and so does
  /// one whose data the host declined (FailOnInvalidData).
  void CommandLineProcess();
  /// One tick of the auto-run timer: serves a request file of the request folder. Never raises.
  void AutoRunPoll();

  // --- events and runs ------------------------------------------------------------------------------------

  /// Opens an event file into the engine (EventRead, with the main window disabled meanwhile and the host told
  /// of the new folder). Reports its own failures as warnings; true when the event was read whole.
  bool EventOpen(const std::string& path);
  /// What every opening shares: the event and module files are read into the engine; only when the engine
  /// took the event over (`taken`, also with external models switched off) does its folder become the
  /// project folder and its channel display files and units load. Reports its own failures as warnings; true
  /// when the event was read whole.
  bool EventRead(const std::string& path, bool& taken);
  /// Runs the current event: validity check, run, results and reference copied, lap time, automatic export
  /// and history. Never raises. Its three steps below, one after the other; the engine's part through the
  /// engine runner (SetEngineRunner).
  void DoRun();
  /// The run routine's first step, on this object's thread: the progress window, the run-in-progress flag,
  /// the run mode, the event refreshed, the validity check. True when the engine is to run now (RunEngineStep);
  /// false when the user declined the event's data or a step failed (RunEnd reports it). Forgets an earlier
  /// cancel request last, so that one asked for from here on ends the run.
  bool RunBegin();
  /// The engine's part of a run (the run starter, by default the engine's RunStart), on any one thread: it
  /// touches nothing of this object but the cancel request and the results object the engine's run returned,
  /// and raises what the engine raises.
  void RunEngineStep();
  /// The run routine's last step, on this object's thread, after RunBegin (and RunEngineStep when RunBegin said
  /// so), with the error the engine's part raised, if any: the results (the object the engine's run returned;
  /// with a run starter of its own, one made from the engine's last results), lap time, overlay, export and
  /// history of a run without error; the report of an error (silent for a cancel); then the progress window unloaded,
  /// "Finished run", the flag off, the interface reset, RunEnded.
  void RunEnd(const std::optional<platform::Error>& engineError);
  /// A run another engine made of a copy of the current event (a sweep's lap worker), taken as this routine's
  /// own run: the run-in-progress flag, the interface and the run mode as RunBegin sets them (no progress window,
  /// refresh or validity check: the copy was refreshed and run where it was made), `take` as the engine's part,
  /// on this thread (it hands the run's results to the engine, SimControl::TakeRunResults, and raises the run's
  /// error), then RunEnd, whose history keeps `event` (the copy as it ran, wired to this engine's services)
  /// instead of a copy of the current event.
  void DoRunTaken(const std::function<void()>& take, std::shared_ptr<velmora::SimEvent> event);
  /// The run mode the run routine sets for the current event (RunBegin): 8 a manoeuvre of variable 3, 2
  /// another manoeuvre, 4 a lap, else 0.
  int32_t RunModeOfEvent() const;
  /// Runs `work` where the engine's part of a run runs (through the engine runner; none: at once here) and
  /// raises again what it raised: the windowed program's messages go on meanwhile.
  void RunWhereTheEngineRuns(const std::function<void()>& work);
  /// Asks the run going on to stop (SimControl::RunCancel), from any thread: its cancel poll sees it, also
  /// when asked before the engine cleared its own request at the start of the run. Between runs it is
  /// forgotten by the next RunBegin.
  void RunCancel();
  /// Whether a cancel was asked for since the last RunBegin.
  bool RunCancelRequested() const noexcept { return cancelRequested_.load(); }
  /// The lap time [s]: "QTIS" of the results at the last segment's state; 0 without such a value.
  double LapTimeGet() const;
  /// Shows lap time, mean speed and their changes since the lap before.
  void LapTimeShow();
  /// Makes a history run the current event (a full copy of its event) and results, the results before it the
  /// reference, with the time difference between them, the main window refreshed and the lap time shown.
  void RunRestore(const CRun& run);
  /// Exports the results into the automatic export folder (warnings when it is missing or unusable).
  void DoAutoExport();
  /// Channel "TDIFF" of the results: the difference of "QTIS" to the reference state by state, or 0 at every
  /// state when their state counts differ.
  void TimeDiffCompute(platform::DoubleArray& results, const platform::DoubleArray& reference) const;

  // --- measured data over the results -------------------------------------------------------------------

  /// Imports a measured file (the importer's stored header row, first value row and delimiter) and lays it
  /// over the results; true when it was imported and resampled. The file is read into an importer of its
  /// own that replaces the program's only when its data could be used, so a refused file leaves the
  /// overlay, the catalogue and the results as they were. Before the first run a usable file is kept for
  /// the next run and the answer is false.
  /// When `reason` is given (a dialog that tells the user itself), why a file was not imported is written
  /// there instead of shown or only logged.
  bool ImportOverlayData(const std::string& path, std::string* reason = nullptr);
  /// Rebuilds the results with the import object's columns as imported channels after the built-in ones;
  /// false, with a message (into `reason` instead when given) and the results unchanged, when there are no
  /// results, no successful import, or the measured data cannot be laid over the lap. An unexpected failure
  /// is a fatal problem (abandon error).
  bool OverlayResample(bku::CImportColumnData& import, platform::DoubleArray& results, std::string* reason = nullptr);

  /// The export the program uses (the engine's by default).
  void SetExporter(std::unique_ptr<ResultsExporter> exporter);
  /// The export the program uses (after Init); error 91 when there is none.
  ResultsExporter& Exporter() const;
  /// What DoRun calls to run the engine (the engine's RunStart by default).
  void SetRunStarter(std::function<void()> runStart);
  /// Where DoRun has the engine's part run: the runner calls `engine` (RunEngineStep) and passes on what it
  /// raises. None: at once on this thread. The windowed program runs it on a worker thread while its window
  /// goes on.
  using EngineRunner = std::function<void(const std::function<void()>& engine)>;
  void SetEngineRunner(EngineRunner runner) { engineRunner_ = std::move(runner); }
  /// The clock of unique export names (the present time by default).
  void SetClock(std::function<std::time_t()> clock);

private:
  void LogLine(const std::string& text);
  /// "QTIS" of a results matrix at the current track's last segment; 0 without such a value.
  double LapTimeOf(const platform::DoubleArray& results) const;
  OverlayContext OverlayContextNow() const;
  void ApplyCommandLineSettings();
  void ReportStartupFailure(const platform::Error& error);
  void RemoveOldOutput(const std::string& path);
  /// Error 10000 naming both paths when the output path is one of the files.
  void RefuseOutputTheRunReads(const std::vector<velmora::FileTheRunReads>& files) const;
  /// Refuses an output path that names a file the program itself reads or keeps: the project folder's own
  /// files (units, channel display files, sweep settings, the run's logs), anything in its History, the
  /// settings, the engine's settings and diagnostics folders and the auto-run request folder.
  void RefuseOutputTheProgramKeeps(const std::string& projectFolder) const;
  /// The file the program reads or keeps that `output` names (RefuseOutputTheProgramKeeps' list); none when
  /// it names none of them.
  std::optional<FileTheProgramKeeps> OutputTheProgramKeeps(const std::string& output,
                                                           const std::string& projectFolder) const;
  /// Replaces the current and the reference results and says so (ResultsReplaced).
  void ReplaceResults(SharedResults current, SharedResults reference);

  ShellHost& host_;
  AppSetting app_;
  MMessage messages_;
  bku::CLog log_;
  bool logReady_ = false;
  std::unique_ptr<velmora::SimControl> engine_;
  std::unique_ptr<bku::CImportColumnData> overlay_;
  std::shared_ptr<velmora::SimEvent> event_;
  ModuleRefs modules_;
  SharedResults results_;
  SharedResults reference_;
  SharedResults runResults_;  ///< what the engine's run returned (RunEngineStep), taken by RunEnd
  velmoraui::EngineEvents events_;
  std::unique_ptr<ResultsExporter> exporter_;
  SweepPart sweepPart_;
  std::shared_ptr<CSweepParams> sweepParams_;  ///< made by the sweep part, which gives its deleter
  std::unique_ptr<COutputChannels> channels_;
  std::function<void()> runStart_;
  EngineRunner engineRunner_;
  std::function<std::time_t()> clock_;
  platform::MessageSink previousSink_;
  std::function<void(const std::string&)> previousCaughtSink_;  ///< the caught-error sink before this object's
  bool runDeclined_ = false;     ///< the last run was not started: the host declined the event's data
  std::shared_ptr<velmora::SimEvent> takenEvent_;  ///< the event a taken run ran (DoRunTaken), for the history
  std::optional<platform::Error> runBeginError_;  ///< what failed in the run routine's first step
  std::atomic<bool> cancelRequested_{false};     ///< RunCancel since the last RunBegin
  float previousLapTime_ = 0;    ///< [s]
  float previousMeanSpeed_ = 0;  ///< [m/s]
  RunHistory history_;
};

}  // namespace velmoraui
