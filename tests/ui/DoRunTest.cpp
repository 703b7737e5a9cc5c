// The run routine: results and reference copied only from a run that produced them, the lap-time and
// mean-speed read-out with its changes, run modes, the end of every run, the history entry, the
// automatic export with its file names, the time-difference channel, the one results object a run leaves,
// the run's cancel request and the engine's part run elsewhere.
#include <gtest/gtest.h>

#include <exception>
#include <filesystem>
#include <functional>
#include <optional>
#include <thread>

#include "EventFiles.h"
#include "TestSupport.h"
#include "UiTestSupport.h"
#include "control/EngineSession.h"
#include "control/SimControl.h"
#include "external/RunEnvironment.h"
#include "event/SimEvent.h"
#include "foundation/DataChannel.h"
#include "foundation/DataChannels.h"
#include "foundation/EngineErrors.h"
#include "foundation/UnitsConverter.h"
#include "platform/NumberText.h"
#include "track/Track.h"

namespace {

namespace fs = std::filesystem;
using testing_support::Catch;
using ui_testing::RecordingExporter;
using velmoraui::kBlack;
using velmoraui::kGreen;
using velmoraui::kRed;

class Run : public ui_testing::ProgramTest {
protected:
  void SetUp() override {
    ProgramTest::SetUp();
    Started();
    fs::create_directories(home_.File("event"));
    eventFile_ = testing_support::WriteEventFiles(home_.File("event/"));
    ASSERT_TRUE(program_->EventOpen(eventFile_));
    program_->SetExporter(std::make_unique<RecordingExporter>(exports_));
    // The lambda captures the fixture, not values, so it reads runError_ and lapTime_ afresh at
    // each run. The count goes up before an error can be raised, so runs_ also counts runs that
    // fail.
    program_->SetRunStarter([this] {
      ++runs_;
      runMode_ = program_->Engine().RunMode();
      // Raised before the session is touched, so a failing run leaves both results states and the
      // data-good flag as they were.
      if (runError_ != 0) platform::Raise(runError_, "Lap.DoLapMain", "No cornering state");
      velmora::EngineSession& engine = program_->Engine().Session();
      // The previous results have to move to state 1 before state 0 is overwritten below; until a
      // run has marked the data good there is nothing to keep.
      if (engine.IsDataGood()) engine.ResultsState1() = engine.ResultsState0();  // as the run driver keeps them
      const int32_t states = Segments();
      platform::DoubleArray results(platform::Bounds{0, 298}, platform::Bounds{0, states});
      // The channel climbs evenly to the lap time at the last segment: a lap of 90 s over 3
      // segments gives 30, 60 and 90. Column 0 is not filled.
      for (int32_t i = 1; i <= states; ++i) results(Channel("QTIS"), i) = lapTime_ * i / states;
      engine.ResultsState0() = results;
      engine.SetDataGood(true);
    });
  }
  // Rows are found by channel name, so the tests do not depend on where a channel stands in the
  // results.
  int32_t Channel(const char* name) const { return program_->Engine().Channels().Item(platform::Variant(std::string(name)))->Index(); }
  // Read from the event that is open, so it holds only after SetUp has opened one.
  int32_t Segments() const { return program_->Engine().SimEvent()->TrackModule().SegmentCount(); }
  double TrackLength() const { return program_->Engine().SimEvent()->TrackModule().TrackLength(); }

  std::string eventFile_;
  std::vector<RecordingExporter::Call> exports_;
  testing_support::RecordingSink sink_;  // counts the beeps
  int runs_ = 0;
  // -1 is none of the modes the tests expect, so it shows that no run has started yet.
  int32_t runMode_ = -1;
  // Zero lets the run succeed; any other number is raised as the run's error.
  int32_t runError_ = 0;
  double lapTime_ = 83.4567;
};

// The first run has no earlier lap, so this test covers the plain read-out without changes, and it
// also pins down the order in which the routine calls on the host.
TEST_F(Run, ResultsReferenceLapTimeAndMeanSpeed) {
  EXPECT_EQ(program_->LapTimeGet(), 0.0) << "no results before the first run";
  EXPECT_EQ(program_->Results().UBound(1), 0);
  program_->DoRun();
  ASSERT_EQ(runs_, 1);
  const platform::DoubleArray engineResults = program_->Engine().ResultsStates(0);
  ASSERT_EQ(program_->Results().UBound(2), Segments());
  EXPECT_EQ(program_->Results()(Channel("QTIS"), Segments()), engineResults(Channel("QTIS"), Segments()));
  // Only the size is compared, with the engine's own state 1, since the first run had no earlier
  // results to move there.
  EXPECT_EQ(program_->Reference().UBound(2), program_->Engine().ResultsStates(1).UBound(2));
  EXPECT_TRUE(program_->App().ResultsAvailable);
  EXPECT_FALSE(program_->App().Running);
  EXPECT_DOUBLE_EQ(program_->LapTimeGet(), lapTime_);

  ASSERT_EQ(host_.readouts.size(), 1u);
  const velmoraui::LapTimeReadout& r = host_.readouts[0];
  // 83.4567 s is one minute and 23.4567 s, rounded to three decimals.
  EXPECT_EQ(r.lapTime, " 1'23.457\"");
  EXPECT_FALSE(r.hasLapTimeDelta) << "the first lap has nothing to compare with";
  EXPECT_FALSE(r.hasMeanSpeedDelta);
  const velmora::UnitsConverter& units = program_->Units();
  // Narrowed to float before the unit factor is applied, so that the text expected below is worked
  // out from a single-precision speed in metres per second.
  const float v = static_cast<float>(TrackLength() / lapTime_);
  EXPECT_GT(v, 50.0f);  // 5 km in 83 s
  EXPECT_EQ(r.meanSpeed, platform::FormatNumber(v * units.CFactor(velmora::eUCSpeed), "0.00") +
                             units.UnitsName(velmora::eUCSpeed));
  EXPECT_EQ(host_.statuses.back(), "Finished run");
  EXPECT_EQ(sink_.Beeps(), 1);
  // The calls are joined one to a line so that InOrder can look for the names in sequence. The
  // repeated ResetStatusBar and ResetUI stand for the calls at the end of the run, after the
  // progress window has gone.
  EXPECT_TRUE(ui_testing::InOrder(
      [&] {
        std::string s;
        for (const std::string& c : host_.calls) s += c + "\n";
        return s;
      }(),
      {"ProgressShow", "ResetUI", "ClearRunLog", "DataValidityCheck", "ResetStatusBar", "ProgressUnload",
       "ResetStatusBar", "ResetUI"}));
}

// Each case makes two runs, a lap of 90 s and then the changed one, so the change is always
// measured from 90 s and not from the case before.
TEST_F(Run, ChangesToThePreviousLapAndTheirColours) {
  struct Case {
    double change;
    const char* text;
    velmoraui::Rgb lapColour;
    velmoraui::Rgb speedColour;
  };
  // The lap's colour goes with the rounded text: 0.0004 s shows as 0.000 and stays black, while
  // 0.002 s slower is red and 0.002 s faster is green. The speed takes the same colour, although
  // 0.002 s on a 5 km lap of 90 s alters it by only about 0.001 m/s.
  const Case cases[] = {{0.0004, "+ 0'0.000\"", kBlack, kBlack},
                        {0.002, "+ 0'0.002\"", kRed, kRed},
                        {-0.002, "-  0'0.002\"", kGreen, kGreen},
                        {0.0, "+ 0'0.000\"", kBlack, kBlack},
                        {-1.5, "-  0'1.500\"", kGreen, kGreen}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    host_.readouts.clear();
    lapTime_ = 90.0;
    program_->DoRun();
    lapTime_ = 90.0 + c.change;
    program_->DoRun();
    // The read-outs were cleared before both runs, so the first is the 90 s lap and the second
    // carries the change.
    ASSERT_EQ(host_.readouts.size(), 2u);
    const velmoraui::LapTimeReadout& r = host_.readouts[1];
    ASSERT_TRUE(r.hasLapTimeDelta);
    EXPECT_EQ(r.lapTimeDelta, c.text);
    EXPECT_EQ(r.lapTimeDeltaColour, c.lapColour);
    ASSERT_TRUE(r.hasMeanSpeedDelta);
    EXPECT_EQ(r.meanSpeedDeltaColour, c.speedColour);
    // The speed's sign is the reverse of the lap time's, and it follows the unrounded change:
    // 0.0004 s slower gives a minus even though the colour is black. No change at all counts as a
    // plus.
    EXPECT_EQ(r.meanSpeedDelta.substr(0, 1), c.change > 0 ? "-" : "+");
  }
}

TEST_F(Run, RunModeFollowsTheProgramsMode) {
  struct Case {
    int32_t appMode, variable, runMode;
  };
  // Mode 4 goes to the engine unchanged whatever the variable is. Mode 2 stays 2 with variable 0
  // but becomes 8 with variable 3, and the modes 0 and 7 both reach the engine as 0.
  const Case cases[] = {{4, 0, 4}, {4, 3, 4}, {2, 0, 2}, {2, 3, 8}, {0, 0, 0}, {7, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.appMode) + "/" + std::to_string(c.variable));
    program_->App().AppMode = c.appMode;
    program_->Engine().SimEvent()->SetRPVariable(c.variable);
    host_.readouts.clear();
    program_->DoRun();
    EXPECT_EQ(runMode_, c.runMode);
    EXPECT_EQ(host_.readouts.size(), c.appMode == 4 ? 1u : 0u) << "a lap time only in lap mode";
  }
}

TEST_F(Run, AFailedRunIsReportedAndCopiesNothing) {
  // The hexadecimal literal is unsigned, hence the cast; as a signed 32-bit number it is
  // -2147187655, the number the box must show.
  runError_ = static_cast<int32_t>(0x80048439u);
  program_->DoRun();
  ASSERT_EQ(host_.boxes.size(), 1u);
  EXPECT_EQ(host_.boxes[0].title, "Warning");
  EXPECT_EQ(host_.boxes[0].prompt,
            "Condition:  There was an error during the run.\r\rNo cornering state (error -2147187655)\r\r"
            "Reported from Lap.DoLapMain\r");
  EXPECT_EQ(program_->Results().UBound(2), 0) << "the results stay as they were";
  EXPECT_FALSE(program_->App().ResultsAvailable);
  EXPECT_FALSE(program_->App().Running);
  EXPECT_TRUE(host_.readouts.empty());
  // The closing status and the beep are the same as after a run that succeeded.
  EXPECT_EQ(host_.statuses.back(), "Finished run");
  EXPECT_EQ(sink_.Beeps(), 1);
}

TEST_F(Run, ACancelEndsSilently) {
  // Only this number separates the test from the failed run above: it takes the same path out of
  // the starter, yet no box may appear.
  runError_ = static_cast<int32_t>(0x80048437u);
  program_->DoRun();
  EXPECT_TRUE(host_.boxes.empty());
  EXPECT_FALSE(program_->App().ResultsAvailable);
  EXPECT_EQ(host_.statuses.back(), "Finished run");
}

TEST_F(Run, DecliningTheDataWarningsRunsNothing) {
  host_.declineRun = true;
  // Turned on beforehand so that finding it off at the end shows that the run routine cleared it,
  // even though the engine's part was never started.
  program_->Messages().SetQuietMode(true);
  program_->DoRun();
  EXPECT_EQ(runs_, 0);
  EXPECT_EQ(program_->Results().UBound(2), 0);
  EXPECT_FALSE(program_->App().ResultsAvailable);
  EXPECT_EQ(host_.statuses.back(), "Finished run");
  EXPECT_EQ(sink_.Beeps(), 1);
  EXPECT_FALSE(program_->Messages().QuietMode()) << "every run ends with quiet mode off";
}

TEST_F(Run, NoProgressWindowForAutoRunsAndSweeps) {
  // One flag is set at a time, so each has to suppress the progress window by itself.
  for (const int kind : {0, 1}) {
    host_.calls.clear();
    program_->App().AutoRunning = kind == 0;
    program_->App().Sweeping = kind == 1;
    program_->DoRun();
    EXPECT_FALSE(host_.Called("ProgressShow"));
  }
}

// The starter writes segment times for both runs, so the second entry's zero lap time comes from
// the mode and not from a lack of data. Entries are numbered from 1.
TEST_F(Run, HistoryEntriesCarryACopyOfTheEventAndTheLapTimeInLapMode) {
  velmoraui::RunHistory& history = program_->History();
  program_->DoRun();
  program_->App().AppMode = 2;
  program_->DoRun();
  ASSERT_EQ(history.RunCount(), 2);
  EXPECT_DOUBLE_EQ(history.Run(1)->LapTime(), lapTime_);
  EXPECT_EQ(history.Run(1)->ResultsMatrix().UBound(2), Segments());
  ASSERT_NE(history.Run(1)->SimEvent(), nullptr);
  // The addresses are compared, not the contents: the history must hold an event object other than
  // the one the engine works on.
  EXPECT_NE(history.Run(1)->SimEvent().get(), program_->Engine().SimEvent().get()) << "a copy";
  EXPECT_EQ(history.Run(2)->LapTime(), 0.0) << "a sweep has no lap time";
  EXPECT_EQ(history.CurrentRun(), 2);
  EXPECT_EQ(history.ReferenceRun(), 1);
  EXPECT_TRUE(history.Run(1)->Folder().empty()) << "saving to disk is off by default";
  runError_ = 5;
  program_->DoRun();
  EXPECT_EQ(history.RunCount(), 2) << "a failed run adds nothing";
}

TEST_F(Run, AutomaticExportNamesItsFile) {
  // A fixed clock makes the time stamp in the unique names predictable, and makes two exports fall
  // in the same second.
  program_->SetClock([] { return testing_support::LocalTime(2026, 1, 2, 13, 0, 0); });
  struct Case {
    const char* what;
    int32_t format, base;
    bool csvAsTxt, unique;
    std::string file;
    double step;
  };
  // The base picks the step: 0 passes none, 1 the time step of 0.1 and 2 the distance step of 1.
  // Format 2 gets .txt without the csv-as-txt setting. The order matters for the last two cases:
  // the second meets the name of the first within the same second and so gets _002.
  const Case cases[] = {
      {"text", 1, 0, false, false, "event Export.csv", 0},
      {"text as txt", 1, 1, true, false, "event Export.txt", 0.1},
      {"data set", 2, 2, false, false, "event Export.txt", 1},
      {"unique", 1, 0, false, true, "event Export 20260102_130000.csv", 0},
      {"unique again", 1, 0, false, true, "event Export 20260102_130000_002.csv", 0},
  };
  const std::string folder = home_.File("exports");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    exports_.clear();
    velmoraui::AppSetting& a = program_->App();
    a.AutoExport = true;
    a.AutoExportFolder = folder;
    a.AutoExportFormat = c.format;
    a.AutoExportBase = c.base;
    a.AutoExportStepTime = 0.1;
    a.AutoExportStepDistance = 1;
    a.ExportCsvAsTxt = c.csvAsTxt;
    a.AutoExportUniqueFileNames = c.unique;
    program_->DoRun();
    ASSERT_EQ(exports_.size(), 1u);
    EXPECT_EQ(exports_[0].path, folder + "/" + c.file);
    EXPECT_EQ(exports_[0].format, c.format);
    EXPECT_EQ(exports_[0].base, c.base);
    EXPECT_EQ(exports_[0].step, c.step);
    EXPECT_TRUE(ui_testing::InOrder(LogText(), {"Starting export to " + folder + "/" + c.file + "...", "...Finished export"}));
  }
  // Without windows and in auto runs the run itself never exports.
  for (const bool noGui : {true, false}) {
    // Automatic export is still switched on from the last case above, so an empty list is due to
    // the one flag set in each pass.
    exports_.clear();
    program_->App().NoGui = noGui;
    program_->App().AutoRunning = !noGui;
    program_->DoRun();
    EXPECT_TRUE(exports_.empty());
  }
}

TEST_F(Run, AutomaticExportWithoutAUsableFolderWarns) {
  // Gives the last case a path that exists but is a file, which must be refused just like a
  // missing folder.
  testing_support::WriteBytes(home_.File("a file"), "x");
  struct Case {
    std::string folder;
    const char* message;
  };
  const Case cases[] = {{"", "Unable to auto export since no auto export folder has been set."},
                        {home_.File("missing/deeper"), "Unable to auto export since auto export folder is invalid."},
                        {home_.File("a file"), "Unable to auto export since auto export folder is invalid."}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    // The program is the same through all the cases, so the earlier box has to go before exactly
    // one is expected.
    host_.boxes.clear();
    program_->App().AutoExport = true;
    program_->App().AutoExportFolder = c.folder;
    program_->DoRun();
    EXPECT_TRUE(exports_.empty());
    ASSERT_EQ(host_.boxes.size(), 1u);
    EXPECT_EQ(host_.boxes[0].prompt, std::string("\r") + c.message + "\r\rReported from DoAutoExport\r");
    EXPECT_TRUE(program_->App().ResultsAvailable) << "the run's results are there all the same";
  }
}

// The difference is the results' time less the reference's, segment by segment: at segment 2, 20 -
// 19 = 1.
TEST_F(Run, TimeDifferenceToTheReference) {
  const int32_t qtis = Channel("QTIS"), tdiff = Channel("TDIFF");
  platform::DoubleArray results(platform::Bounds{0, 298}, platform::Bounds{0, 3});
  platform::DoubleArray reference = results;
  for (int32_t i = 1; i <= 3; ++i) {
    results(qtis, i) = 10.0 * i;
    reference(qtis, i) = 9.5 * i;
    // A value the calculation cannot give, so that any segment left unwritten would show.
    results(tdiff, i) = 99;
  }
  program_->TimeDiffCompute(results, reference);
  for (int32_t i = 1; i <= 3; ++i) EXPECT_DOUBLE_EQ(results(tdiff, i), 0.5 * i);
  platform::DoubleArray shorter(platform::Bounds{0, 298}, platform::Bounds{0, 2});
  // With 2 segments against 3 nothing is compared, not even the segments both have: their zero
  // reference times would otherwise give 10 and 20. The differences from the first call must be
  // cleared as well.
  program_->TimeDiffCompute(results, shorter);
  for (int32_t i = 1; i <= 3; ++i) EXPECT_EQ(results(tdiff, i), 0.0);
}

// A run leaves one results object: the program's current results and the history's run are that object,
// and nothing later changes it. Every run routine ends with RunEnded, the flag already off; only a run with
// results replaces the program's.
TEST_F(Run, ARunsResultsAreOneObjectThatTheHistoryShares) {
  int replaced = 0, ended = 0;
  program_->ResultsReplaced.Subscribe([&] { ++replaced; });
  program_->RunEnded.Subscribe([&] {
    ++ended;
    EXPECT_FALSE(program_->App().Running);
  });
  velmoraui::RunHistory& history = program_->History();
  program_->DoRun();
  // Held for the rest of the test, so the object can still be compared after the program has moved
  // on to other results.
  const velmoraui::SharedResults first = program_->CurrentResults();
  ASSERT_TRUE(first->Exist());
  EXPECT_DOUBLE_EQ(first->LapTime(), lapTime_);
  ASSERT_EQ(history.RunCount(), 1);
  EXPECT_EQ(history.Run(1)->Results(), first) << "the history holds the program's object, not a copy";
  // Taken before any further run; the later comparisons with it show that the first run's matrix
  // has not changed.
  const platform::DoubleArray kept = first->Matrix();
  const double firstLap = lapTime_;
  lapTime_ = 70.0;
  program_->DoRun();
  EXPECT_NE(program_->CurrentResults(), first);
  EXPECT_DOUBLE_EQ(program_->CurrentResults()->LapTime(), 70.0);
  EXPECT_EQ(history.Run(2)->Results(), program_->CurrentResults());
  EXPECT_TRUE(first->Matrix() == kept) << "a later run leaves the earlier object as it was";
  EXPECT_EQ(program_->Reference()(Channel("QTIS"), Segments()), kept(Channel("QTIS"), Segments()));
  EXPECT_EQ(replaced, 2);
  EXPECT_EQ(ended, 2);

  // Restoring the first run: the results shown before become the reference, the object itself; the time
  // difference goes into new results, the run's own stay as they were.
  const velmoraui::SharedResults shown = program_->CurrentResults();
  // Restoring counts as a replacement of the results but not as a run: replaced goes to 3, while
  // ended stays at 2 until the failed and the declined run bring it to 4.
  program_->RunRestore(*history.Run(1));
  EXPECT_EQ(program_->ReferenceResults(), shown);
  EXPECT_NE(program_->CurrentResults(), first);
  EXPECT_TRUE(first->Matrix() == kept);
  EXPECT_DOUBLE_EQ(program_->CurrentResults()->LapTime(), firstLap);
  EXPECT_EQ(replaced, 3);

  // A failed run and a declined one replace nothing and still end; a manoeuvre's results have no lap time.
  runError_ = 5;
  program_->DoRun();
  // Cleared so that the next run is stopped by the declined warnings alone.
  runError_ = 0;
  host_.declineRun = true;
  program_->DoRun();
  EXPECT_EQ(replaced, 3);
  EXPECT_EQ(ended, 4);
  host_.declineRun = false;
  program_->App().AppMode = 2;
  program_->DoRun();
  EXPECT_TRUE(program_->CurrentResults()->Exist());
  EXPECT_EQ(program_->CurrentResults()->LapTime(), 0.0);
  EXPECT_EQ(ended, 5);
}

// The run's cancel request goes through the engine's own cancel poll: asked for once the run has begun, even
// before the engine's run cleared its own request (as the run driver does first), it ends the run silently at
// the first poll; asked for between runs it is forgotten by the next one.
TEST_F(Run, ACancelAskedForOnceTheRunHasBegunEndsItAtItsFirstPoll) {
  bool polledThrough = false;
  // Takes the place of the fixture's starter. It makes no results matrix, only marks the data
  // good, which is enough for a run that gets through to be added to the history.
  program_->SetRunStarter([this, &polledThrough] {
    // As the run driver does: the session's request cleared, then the solver's poll of a run it lends it.
    velmora::EngineSession& session = program_->Engine().Session();
    velmora::RunEnvironment run(program_->Engine().Services(), session.Links());
    // Wipes whatever request the session itself holds, so a cancel asked for after RunBegin can
    // end the run only if it is kept somewhere this does not reach.
    session.Cancel().Clear();
    // Raises the cancel error when one was asked for, so the lines after it run only in a run that
    // goes on.
    run.CheckCancel();
    polledThrough = true;
    session.SetDataGood(true);
  });
  struct Case {
    const char* what;
    bool cancelBefore;  ///< before the run routine's first step
    bool cancelAfter;   ///< between it and the engine's part
    bool cancelled;
  };
  const Case cases[] = {{"no cancel", false, false, false},
                        {"a cancel between runs", true, false, false},
                        {"a cancel once begun", false, true, true},
                        {"both", true, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    polledThrough = false;
    host_.boxes.clear();
    // The history grows from case to case, so each case checks its own increase: one entry for a
    // completed run, none for a cancelled one.
    const int32_t runsBefore = program_->History().RunCount();
    if (c.cancelBefore) program_->RunCancel();
    // DoRun is taken here in its three steps, because a cancel between the first step and the
    // engine's part could not be placed from outside a single call.
    ASSERT_TRUE(program_->RunBegin());
    EXPECT_FALSE(program_->RunCancelRequested()) << "the first step forgets an earlier request";
    if (c.cancelAfter) program_->RunCancel();
    std::optional<platform::Error> error;
    try {
      program_->RunEngineStep();
    } catch (...) {
      // The error has to be picked up inside the handler, while the exception is still current.
      // RunEnd is then called either way, with an empty optional standing for success.
      error = platform::CurrentError();
    }
    program_->RunEnd(error);
    EXPECT_EQ(polledThrough, !c.cancelled);
    ASSERT_EQ(error.has_value(), c.cancelled);
    if (error) {
      EXPECT_EQ(error->Number(), velmora::err::kRunCancelled);
    }
    EXPECT_TRUE(host_.boxes.empty()) << "a cancel is silent";
    EXPECT_EQ(program_->History().RunCount(), runsBefore + (c.cancelled ? 0 : 1));
    EXPECT_FALSE(program_->App().Running);
  }
}

// The engine runner has the engine's part run elsewhere (here on a thread of its own): the routine's other
// steps stay on the caller's thread, and what the engine raised there is the run's error as with DoRun alone.
TEST_F(Run, TheEngineRunnerRunsTheEnginesPartAndHandsBackWhatItRaised) {
  std::thread::id engineThread;
  std::thread::id caller = std::this_thread::get_id();
  program_->SetEngineRunner([&engineThread](const std::function<void()>& engine) {
    // An exception that leaves a thread's function ends the whole process, so it is caught there,
    // carried over in this pointer and thrown again on the caller's thread.
    std::exception_ptr raised;
    std::thread worker([&] {
      engineThread = std::this_thread::get_id();
      try {
        engine();
      } catch (...) {
        raised = std::current_exception();
      }
    });
    // The join must come before raised and engineThread are read: it ensures that the worker has
    // finished writing them.
    worker.join();
    if (raised) std::rethrow_exception(raised);
  });
  std::thread::id endThread;
  // The handler notes the thread it is called on, which shows that the routine's last step runs on
  // the caller's thread and not on the worker.
  program_->RunEnded.Subscribe([&endThread] { endThread = std::this_thread::get_id(); });
  program_->DoRun();
  EXPECT_EQ(runs_, 1);
  EXPECT_NE(engineThread, caller);
  EXPECT_EQ(endThread, caller);
  EXPECT_TRUE(program_->App().ResultsAvailable);
  EXPECT_DOUBLE_EQ(program_->LapTimeGet(), lapTime_);
  // The second run goes through the same runner, and the box must have the very text a failed run
  // gives without one: number, description and source all survive the change of thread.
  runError_ = static_cast<int32_t>(0x80048439u);
  program_->DoRun();
  ASSERT_EQ(host_.boxes.size(), 1u);
  EXPECT_EQ(host_.boxes[0].prompt,
            "Condition:  There was an error during the run.\r\rNo cornering state (error -2147187655)\r\r"
            "Reported from Lap.DoLapMain\r");
}

}  // namespace
