// The run routine: the one road by which the program runs a simulation, with the lap-time read-out,
// the automatic export and the time-difference channel. Its first and last steps run on the program's
// thread; the engine's part between them may run on a worker thread (StartMain.h).
#include <cmath>
#include <utility>

#include "control/SimControl.h"
#include "event/SimEvent.h"
#include "foundation/DataChannel.h"
#include "foundation/DataChannels.h"
#include "foundation/EngineErrors.h"
#include "foundation/UnitsConverter.h"
#include "platform/Error.h"
#include "platform/MessageSink.h"
#include "platform/NumberText.h"
#include "platform/MousePointer.h"
#include "session/StartMain.h"
#include "shell/Caught.h"
#include "shell/Services.h"
#include "track/Track.h"
#include "utilities/CFile.h"

namespace velmoraui {

namespace {

/// The run mode of the program's mode: 8 a manoeuvre of variable 3, 2 another manoeuvre, 4 a lap, else 0.
int32_t RunModeOf(int32_t appMode, int32_t variable) {
  if (appMode == 2) return variable == 3 ? 8 : 2;
  if (appMode == 4) return 4;
  return 0;
}

/// The results index of a channel by its short name; 0 when there is none.
int32_t ChannelIndex(const velmora::SimControl& engine, const char* shortName) {
  // An unknown name makes the lookup throw, and the catch turns that into 0, so callers test the
  // index instead of handling an error.
  try {
    return engine.Channels().Item(platform::Variant(std::string(shortName)))->Index();
  } catch (...) {
    return 0;
  }
}

}  // namespace

// RunEnd follows whether or not the engine ran. A false return from RunBegin skips the engine,
// with the reason left in runDeclined_ or runBeginError_; an engine error is caught here and
// handed over as an argument.
void StartMain::DoRun() {
  std::optional<platform::Error> engineError;
  if (RunBegin()) {
    try {
      if (engineRunner_) engineRunner_([this] { RunEngineStep(); });
      else RunEngineStep();
    } catch (...) {
      engineError = platform::CurrentError();
    }
  }
  RunEnd(engineError);
}

// Ends a run whose work is done by the given function rather than by RunEngineStep. It repeats the
// parts of RunBegin that such a run needs but leaves out the progress window, the event refresh
// and the validity check. Unless the function fills runResults_, RunEnd reads the results from the
// engine.
void StartMain::DoRunTaken(const std::function<void()>& take, std::shared_ptr<velmora::SimEvent> event) {
  std::optional<platform::Error> engineError;
  runDeclined_ = false;
  runBeginError_.reset();
  // RunEnd stores this event with the history entry instead of a clone; it is dropped after RunEnd
  // so that a later DoRun does not pick it up.
  takenEvent_ = std::move(event);
  try {
    app_.Running = true;
    host_.ResetUI(false);
    host_.ClearRunLog();
    TakeEventReferences();
    Engine().SetRunMode(RunModeOfEvent());
    cancelRequested_ = false;
    take();
  } catch (...) {
    engineError = platform::CurrentError();
  }
  RunEnd(engineError);
  takenEvent_.reset();
}

// Without an event the variable counts as 0, so program mode 2 gives run mode 2 and not 8.
int32_t StartMain::RunModeOfEvent() const { return RunModeOf(app_.AppMode, event_ ? event_->RPVariable() : 0); }

void StartMain::RunWhereTheEngineRuns(const std::function<void()>& work) {
  if (engineRunner_) engineRunner_(work);
  else work();
}

// False means either a declined run or a caught error. Both fields are cleared first because
// RunEnd reads them to tell the two cases apart, and leftovers from an earlier run would block
// this one's results.
bool StartMain::RunBegin() {
  runDeclined_ = false;
  runBeginError_.reset();
  try {
    if (!app_.AutoRunning && !app_.Sweeping) host_.ProgressShow();
    app_.Running = true;
    host_.ResetUI(false);
    host_.ClearRunLog();
    velmora::SimControl& engine = Engine();
    // This comes before event_ is dereferenced, so the run mode, the refresh and the validity
    // check work on the engine's current event.
    TakeEventReferences();
    velmora::SimEvent& event = *event_;
    engine.SetRunMode(RunModeOf(app_.AppMode, event.RPVariable()));
    engine.SetLogDiagnostics(app_.LogDiagnostics);
    event.Refresh();
    // A true result from the check means the run is declined, hence the negated return value at
    // the end.
    runDeclined_ = host_.DataValidityCheck(event);
  } catch (...) {
    runBeginError_ = platform::CurrentError();
    return false;
  }
  // A cancel asked for before now was for an earlier run; the engine forgets its own when the run starts.
  cancelRequested_ = false;
  return !runDeclined_;
}

void StartMain::RunEngineStep() {
  // A run starter set from outside returns nothing, so the pointer stays null and RunEnd builds
  // the results from the engine's matrices instead.
  runResults_.reset();
  if (runStart_) runStart_();
  else runResults_ = Engine().RunStart();
}

void StartMain::RunCancel() {
  cancelRequested_ = true;
  if (engine_) engine_->RunCancel();
}

// Both pointers are set before the event is raised, so listeners see a matching pair of current
// and reference results.
void StartMain::ReplaceResults(SharedResults current, SharedResults reference) {
  results_ = std::move(current);
  reference_ = std::move(reference);
  ResultsReplaced.Raise();
}

// Closes a run in a fixed order: take the results, show and export them, add the history entry,
// report an error, then restore the user interface. A declined or failed run skips straight to the
// reporting and clean-up.
void StartMain::RunEnd(const std::optional<platform::Error>& engineError) {
  bool resultsCopied = false;
  // The exchange empties the member, so the next run cannot take these results for its own.
  SharedResults ran = std::exchange(runResults_, nullptr);
  std::optional<platform::Error> error = runBeginError_ ? runBeginError_ : engineError;
  runBeginError_.reset();
  if (!error && !runDeclined_) {
    try {
      velmora::SimControl& engine = Engine();
      velmora::SimEvent& event = *event_;
      // The run's results object, the one the engine's run returned: what the program shows, the history keeps
      // and the views read, one for all. A run starter of its own leaves the engine's last results to take.
      if (!ran) {
        platform::DoubleArray matrix = engine.ResultsStates(0);
        // Run mode 2 gets a lap time of 0 without a look-up; the other modes go through LapTimeOf.
        const double lapTime = engine.RunMode() != 2 ? LapTimeOf(matrix) : 0.0;
        ran = RunResults::Of(std::move(matrix), lapTime);
      }
      results_ = std::move(ran);
      // The lap time is kept aside because results_ may be replaced below by an overlaid copy,
      // which has to carry the same time.
      const double lapTime = results_->LapTime();
      reference_ = RunResults::Of(engine.ResultsStates(1));
      // Set as soon as the results are held, so a failure later in this block, say in the export,
      // still leaves them marked as available at the end.
      resultsCopied = true;
      // The run's results replace the matrix, so measured data are laid over them again.
      app_.ResultsAvailable = true;
      if (app_.AppMode == 4) LapTimeShow();
      host_.ResetStatusBar();
      if (overlay_) {
        // The overlay is laid into a separate array, and a new results object is made only if the
        // resample reports true; otherwise the run's own object stays in place.
        platform::DoubleArray laid = results_->Matrix();
        if (OverlayResample(*overlay_, laid)) results_ = RunResults::Of(std::move(laid), lapTime);
      }
      ResultsReplaced.Raise();
      if (app_.AutoExport && !app_.NoGui && !app_.AutoRunning) {
        if (app_.Sweeping) host_.SweepDisplayRunStatus("Exporting data...");
        else host_.ProgressDisplayStatus("Exporting data...");
        DoAutoExport();
      }
      // Runs with alternative aero or engine stay out of the history, as do those with an
      // alternative tyre whose interface version is below 210: version 209 is left out, 210 is
      // kept.
      const bool history =
          !event.AltAeroUse() && !event.AltEngineUse() && !(event.AltTyreUse() && engine.AltTyreInterfaceVersion() < 210);
      if (history) {
        // The shared pointer takes ownership of the clone, so the entry has an event apart from
        // the one the engine goes on using.
        auto run = std::make_shared<CRun>(takenEvent_ ? takenEvent_ : std::shared_ptr<velmora::SimEvent>(event.CloneAll()));
        if (engine.RunMode() != 2) run->SetLapTime(results_->LapTime());
        run->SetResults(results_);
        history_.AddRun(std::move(run), app_.SaveHistoryToDisk);
      }
    } catch (...) {
      error = platform::CurrentError();
    }
  }
  // A cancelled run ends through this same routine but shows no warning.
  if (error && error->Number() != velmora::err::kRunCancelled) {
    try {
      messages_.Report(error->Source(), "There was an error during the run.", std::string(), eSevWarning, &*error);
    } catch (const std::exception& e) {
      // Reporting the run's error failed: the end of the run follows all the same.
      LogCaught("StartMain.RunEnd", e);
    }
  }
  // The closing steps have separate try blocks, so a standard exception in one is logged and the
  // rest still run.
  try {
    host_.ProgressUnload();
  } catch (const std::exception& e) {
    LogCaught("StartMain.RunEnd", e);
  }
  messages_.SetQuietMode(false);
  try {
    host_.ResetStatusBar();
    if (app_.BeepSet) platform::Beep();
    host_.StatusMessage("Finished run");
  } catch (const std::exception& e) {
    LogCaught("StartMain.RunEnd", e);
  }
  // Cleared before ResetUI and RunEnded, so both see the program as no longer running.
  app_.Running = false;
  if (resultsCopied) app_.ResultsAvailable = true;
  try {
    host_.ResetUI(false);
  } catch (const std::exception& e) {
    LogCaught("StartMain.RunEnd", e);
  }
  try {
    RunEnded.Raise();
  } catch (const std::exception& e) {
    LogCaught("StartMain.RunEnd", e);
  }
}

double StartMain::LapTimeGet() const { return LapTimeOf(results_->Matrix()); }

// The lap time is the QTIS value at the state numbered by the track's segment count: with 300
// segments and channel 5 it is results(5, 300). A missing engine, track, channel or cell gives 0.
double StartMain::LapTimeOf(const platform::DoubleArray& results) const {
  if (!engine_ || modules_.Track() == nullptr) return 0.0;
  const int32_t channel = ChannelIndex(*engine_, "QTIS");
  const int32_t state = modules_.Track()->SegmentCount();
  if (channel <= 0 || !results.Contains(channel, state)) return 0.0;
  return results(channel, state);
}

// Compares with the figures of the previous call, which it then overwrites, so calling it twice
// for the same results shows differences of about zero the second time.
void StartMain::LapTimeShow() {
  LapTimeReadout readout;
  const double t = LapTimeGet();
  readout.lapTime = Services::LapTimeText(t, false);
  if (previousLapTime_ > 0) {
    const double delta = t - previousLapTime_;
    readout.hasLapTimeDelta = true;
    readout.lapTimeDelta = Services::LapTimeText(delta, true);
    // A shorter time is green: 89.5 after 90.0 gives -0.5. The 0.001 band shows near-equal times
    // in black and also absorbs the rounding from storing the previous time as a float.
    readout.lapTimeDeltaColour = std::fabs(delta) < 0.001 ? kBlack : delta > 0 ? kRed : kGreen;
  }
  previousLapTime_ = static_cast<float>(t);

  float v = 0;
  // A zero lap time would divide by zero, so the speed then stays 0. Otherwise 5000 m in 80 s
  // gives 62.5 m/s.
  if (t > 0 && modules_.Track() != nullptr) {
    const velmora::Track& track = *modules_.Track();
    const double length = track.UseOfficialTrackLength() ? track.TrackLengthOfficial(velmora::eUCDistance_m)
                                                         : track.TrackLength(velmora::eUCDistance_m);
    v = static_cast<float>(length / t);
  }
  readout.meanSpeedValue = v;
  if (previousMeanSpeed_ > 0) {
    const double dv = static_cast<double>(v) - previousMeanSpeed_;
    readout.hasMeanSpeedDelta = true;
    readout.meanSpeedDeltaValue = dv;
    // The colours run opposite to those of the lap time, since a higher speed is the gain here.
    readout.meanSpeedDeltaColour = std::fabs(dv) < 0.001 ? kBlack : dv >= 0 ? kGreen : kRed;
  }
  FormatMeanSpeed(readout, Units());
  previousMeanSpeed_ = v;
  host_.ShowLapTime(readout);
}

// Builds the texts from the unconverted speeds kept in the readout, so they can be made again
// after a change of units without a new run. With a factor of 3.6, 62.5 becomes "225.00" plus the
// unit name.
void FormatMeanSpeed(LapTimeReadout& readout, const velmora::UnitsConverter& units) {
  const double factor = units.CFactor(velmora::eUCSpeed);
  const std::string unitsName = units.UnitsName(velmora::eUCSpeed);
  const auto v = static_cast<float>(readout.meanSpeedValue);
  readout.meanSpeed = platform::FormatNumber(v * factor, "0.00") + unitsName;
  readout.meanSpeedStatus = units.CExtStr(platform::Variant(static_cast<double>(v)), velmora::eUCSpeed) + unitsName;
  if (readout.hasMeanSpeedDelta)
    readout.meanSpeedDelta = platform::FormatNumber(readout.meanSpeedDeltaValue * factor, "+0.00;-0.00") + unitsName;
}

// Brings a history entry back as the current event and results. The event is cloned so that later
// edits leave the entry alone, and an entry without an event changes nothing.
void StartMain::RunRestore(const CRun& run) {
  if (!run.SimEvent()) return;
  Engine().SetSimEvent(std::shared_ptr<velmora::SimEvent>(run.SimEvent()->CloneAll()));
  TakeEventReferences();
  // The run keeps its own results: the time difference to the results shown before goes into a copy.
  platform::DoubleArray results = run.ResultsMatrix();
  // This has to precede ReplaceResults, while results_ still holds what was shown before; those
  // same results then become the reference.
  TimeDiffCompute(results, results_->Matrix());
  ReplaceResults(RunResults::Of(std::move(results), run.Results()->LapTime()), results_);
  host_.ResetUI(true);
  LapTimeShow();
  host_.ClearRunLog();
}

// A missing or unusable folder is reported and ends the export without an exception, so RunEnd
// still goes on to the history entry.
void StartMain::DoAutoExport() {
  platform::CMousePointer pointer;
  pointer.SetPointer(platform::pointer::kHourglass);
  bku::CFile files;
  std::string folder = app_.AutoExportFolder;
  if (folder.empty()) {
    messages_.Report("DoAutoExport", std::string(), "Unable to auto export since no auto export folder has been set.",
                     eSevWarning);
    return;
  }
  if (!files.DirMake(folder)) {
    messages_.Report("DoAutoExport", std::string(), "Unable to auto export since auto export folder is invalid.",
                     eSevWarning);
    return;
  }
  // The empty folder was turned away above, which makes back() valid. Either kind of slash counts
  // as an ending separator.
  if (folder.back() != '/' && folder.back() != '\\') folder += '/';
  const std::string title = files.ParseFileTitle(event_ ? event_->Filepath() : std::string()) + " Export";
  const std::string extension = app_.AutoExportFormat == 1 && !app_.ExportCsvAsTxt ? "csv" : "txt";
  const std::string path = app_.AutoExportUniqueFileNames
                               ? Services::UniquePathMake(folder, title, "." + extension, false, clock_())
                               : folder + title + "." + extension;
  // Base 1 steps by time and base 2 by distance; other bases pass a step of 0.
  const double step = app_.AutoExportBase == 1   ? app_.AutoExportStepTime
                      : app_.AutoExportBase == 2 ? app_.AutoExportStepDistance
                                                 : 0.0;
  const std::string starting = "Starting export to " + path + "...";
  LogLine(starting);
  host_.StatusMessage(starting);
  exporter_->ExportAllFormatted(path, app_.AutoExportFormat, app_.AutoExportBase, step);
  LogLine("...Finished export");
  host_.StatusMessage("...Finished export");
}

// Fills the TDIFF row with this run's QTIS minus the reference's, state by state: 45.2 against
// 45.0 gives 0.2, so a positive value means slower than the reference.
void StartMain::TimeDiffCompute(platform::DoubleArray& results, const platform::DoubleArray& reference) const {
  const int32_t tdiff = ChannelIndex(Engine(), "TDIFF");
  const int32_t qtis = ChannelIndex(Engine(), "QTIS");
  if (results.Rank() != 2 || !results.Contains(tdiff, results.LBound(2))) return;
  // States can be compared only when both matrices end at the same state and hold QTIS there.
  // Otherwise the row is set to zeros rather than keeping old values. The rank test comes first so
  // that a reference without two dimensions is not asked for its second bound.
  const bool same = reference.Rank() == 2 && results.UBound(2) == reference.UBound(2) &&
                    reference.Contains(qtis, reference.UBound(2)) && results.Contains(qtis, results.UBound(2));
  for (int32_t i = 1; i <= results.UBound(2); ++i)
    results(tdiff, i) = same ? results(qtis, i) - reference(qtis, i) : 0.0;
}

}  // namespace velmoraui
