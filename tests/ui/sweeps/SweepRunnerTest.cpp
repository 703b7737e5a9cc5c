// The sweep runner on the program and the engine: the odometer and its texts, each run's whole
// combination set (files first), what is recorded, values that cannot be set, End and Cancel, the
// removal of earlier outputs, and sweeps too large to count.
#include <gtest/gtest.h>

#include <filesystem>

#include "../UiTestSupport.h"
#include "SweepTestSupport.h"
#include "EventFiles.h"
#include "TestSupport.h"
#include "control/SimControl.h"
#include "event/SimEvent.h"
#include "foundation/EngineErrors.h"
#include "results/COutputChannels.h"
#include "sweeps/core/SweepProgram.h"
#include "sweeps/core/SweepSetup.h"
#include "vehicle/Aero.h"
#include "vehicle/TyreSet.h"

namespace {

namespace fs = std::filesystem;
using velmoraui::CSweepControl;

// Runs whole sweeps on the real engine over the sample event and checks what they set, record,
// write and put back. A test fills one or both slots of the set-up, and Runner builds the hooks,
// lets tweak_ change them and hands them to a new runner; Start then makes the runs. onRun_ is
// called within each engine start, where it can look at the modules, steer the runner or raise an
// error in place of the lap. tweak_ has to be set before Runner is called, onRun_ before Start.
// Questions to the user are answered by host_.answer.
class SweepRunner : public sweep_testing::SampleEventTest {
protected:
  // A failed ASSERT in the base only returns from the base's SetUp. The macro stops this one too,
  // so nothing goes on with an event that was not opened.
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(SampleEventTest::SetUp());
    setup_ = std::make_unique<velmoraui::SweepSetup>(&program_->SweepParams(), channels_.get());
    setup_->Report().SetOutputFolder(home_.File("out"));
  }
  /// A sweep of the set-up's dimensions; `onRun` is called inside each run before the engine starts.
  velmoraui::SweepRunner& Runner(int32_t dims) {
    // The lambda looks up runner_ when a run starts, by which time Runner has assigned it. The
    // start is counted before onRun_, so a run that raises there is counted although the engine
    // never starts.
    auto hooks = velmoraui::ProgramSweepHooks(*program_, *channels_, [this] {
      ++engineStarts_;
      if (onRun_) onRun_(*runner_);
      program_->Engine().RunStart();
    });
    tweak_(hooks);
    // Both slots are handed over and dims says how many are swept. The new runner replaces the
    // last one, so a reference from an earlier call is no longer valid.
    runner_ = std::make_unique<velmoraui::SweepRunner>(std::array<CSweepControl*, 2>{&setup_->Slot(1), &setup_->Slot(2)},
                                                       dims, setup_->Report(), std::move(hooks));
    return *runner_;
  }
  CSweepControl& Range(int32_t slot, const char* name, double start, double end, double step) {
    CSweepControl& d = setup_->Slot(slot);
    d.SetParam(program_->SweepParams().Item(name));
    d.SetRangeStart(start);
    d.SetRangeEnd(end);
    d.SetRangeStep(step);
    return d;
  }
  const velmoraui::ModuleRefs& M() { return program_->Modules(); }

  std::unique_ptr<velmoraui::SweepSetup> setup_;
  // Declared after setup_, so it is destroyed before the slots and the report it was given.
  std::unique_ptr<velmoraui::SweepRunner> runner_;
  std::function<void(velmoraui::SweepRunner&)> onRun_;
  // Runner calls this without checking it, so it must hold a function even when a test changes
  // nothing. onRun_ may stay empty, as it is checked.
  std::function<void(velmoraui::SweepRunHooks&)> tweak_ = [](velmoraui::SweepRunHooks&) {};
  // Adds up over all the sweeps of one test and is not reset by Runner.
  int engineStarts_ = 0;
};

TEST_F(SweepRunner, OdometerSetsEveryCombinationWithItsTexts) {
  // Three values of this parameter and two of the next make six runs, the second parameter turning
  // fastest.
  Range(1, "Fixed aero Cz", 3.0, 3.4, 0.2);
  Range(2, "Min time in gear", 0.1, 0.2, 0.1);
  std::vector<std::string> lines;
  std::vector<std::pair<double, double>> seen;
  onRun_ = [&](velmoraui::SweepRunner& r) {
    lines.push_back(r.FrameCaption() + " " + r.RunLine());
    // The values are read back from the program while the run is being made, so they show what the
    // engine would use and not what the runner meant to set.
    seen.emplace_back(M().Aero()->FixedCz(), program_->SweepParams().Item("Min time in gear")->Value().ToDouble());
  };
  const std::string aero = M().Aero()->State();
  ASSERT_TRUE(Runner(2).Start());
  EXPECT_EQ(lines, (std::vector<std::string>{"Sweep (1/6) Run 1/6 (1/3 + 1/2)", "Sweep (2/6) Run 2/6 (1/3 + 2/2)",
                                             "Sweep (3/6) Run 3/6 (2/3 + 1/2)", "Sweep (4/6) Run 4/6 (2/3 + 2/2)",
                                             "Sweep (5/6) Run 5/6 (3/3 + 1/2)", "Sweep (6/6) Run 6/6 (3/3 + 2/2)"}));
  ASSERT_EQ(seen.size(), 6u);
  for (std::size_t i = 0; i < 6; ++i) {
    // The integer division holds each first value for two runs while the remainder alternates the
    // second. For i = 3 that is 3.0 + 0.2 * 1 = 3.2 together with 0.1 + 0.1 * 1 = 0.2.
    EXPECT_NEAR(seen[i].first, 3.0 + 0.2 * static_cast<double>(i / 2), 1e-12) << i;
    EXPECT_NEAR(seen[i].second, 0.1 + 0.1 * static_cast<double>(i % 2), 1e-12) << i;
  }
  EXPECT_EQ(runner_->RecordedRuns(), 6);
  // The sweep changed the aero for its runs and must leave it as it found it.
  EXPECT_EQ(M().Aero()->State(), aero);
  // One dimension: no parenthesis.
  lines.clear();
  // Slot 2 still has its range, but with one dimension it is left out, so there are 3 runs.
  ASSERT_TRUE(Runner(1).Start());
  EXPECT_EQ(lines.front(), "Sweep (1/3) Run 1/3");
}

// A module file read at the odometer's turn would undo the other dimension's value of the same module.
TEST_F(SweepRunner, EachRunSetsItsWholeCombinationFilesFirst) {
  velmora::Aero& aero = *M().Aero();
  const std::string original = aero.State();
  aero.SetFixedCx(1.0);
  ASSERT_TRUE(aero.DataWrite(home_.File("event/a.aro")));
  aero.SetFixedCx(1.2);
  ASSERT_TRUE(aero.DataWrite(home_.File("event/b.aro")));
  // Undoes the edits made for the two files, so the sweep starts from the sample's own aero and
  // the last check compares with that.
  aero.SetState(original);
  CSweepControl& files = setup_->Slot(1);
  files.SetParam(program_->SweepParams().Item("Aero module file"));
  files.StringAdd(home_.File("event/a.aro"), 0);
  files.StringAdd(home_.File("event/b.aro"), 0);
  // The parameter counts in percent and the module in a factor: 90 and 110 arrive as 0.9 and 1.1.
  Range(2, "Drag modifier", 90, 110, 20);
  std::vector<std::pair<double, double>> seen;
  onRun_ = [&](velmoraui::SweepRunner&) { seen.emplace_back(aero.FixedCx(), aero.DragModifier()); };
  ASSERT_TRUE(Runner(2).Start());
  // Run 3 is the telling one: the file changes from a to b while the drag goes back to 90. Had the
  // file been read after the drag was set, the drag stored in it would have won.
  const std::vector<std::pair<double, double>> expected = {{1.0, 0.9}, {1.0, 1.1}, {1.2, 0.9}, {1.2, 1.1}};
  ASSERT_EQ(seen.size(), expected.size());
  for (std::size_t i = 0; i < seen.size(); ++i) {
    EXPECT_DOUBLE_EQ(seen[i].first, expected[i].first) << i;
    EXPECT_DOUBLE_EQ(seen[i].second, expected[i].second) << "run " << i + 1 << ": the file read undid the drag";
  }
  EXPECT_EQ(aero.State(), original) << "the aero names its own file again";
}

TEST_F(SweepRunner, OnlyRunsThatEndedWellAreRecorded) {
  Range(1, "Fixed aero Cz", 3.0, 3.6, 0.2);  // 4 runs
  setup_->Report().SetSaveReportFile(true);
  tweak_ = [this](velmoraui::SweepRunHooks& h) {
    // The init capture copies the original hook before the assignment replaces it; without the
    // copy the new hook would call itself. The host is told to decline just before run 1 and to
    // accept again before the others.
    h.run = [this, run = h.run] {
      host_.declineRun = runner_->CurrentRun() == 1;
      return run();
    };
  };
  // Run 2 fails with an engine error. Run 3 is skipped, and the cancellation is raised by hand
  // because the engine is not started for it.
  onRun_ = [&](velmoraui::SweepRunner& r) {
    if (r.CurrentRun() == 2) platform::Raise(5, "Lap.DoLapMain", "No cornering state");
    if (r.CurrentRun() == 3) {
      r.SkipRun();
      platform::Raise(velmora::err::kRunCancelled, "Lap", "Cancelled");
    }
  };
  // Run 1 is declined at the validity check, after a lap had run: its good data and lap time are the
  // earlier lap's.
  program_->DoRun();
  ASSERT_GT(program_->LapTimeGet(), 0);
  ASSERT_TRUE(Runner(1).Start());
  // Of the four runs, 1 was declined, 2 failed and 3 was skipped, which leaves run 4.
  EXPECT_EQ(runner_->RecordedRuns(), 1);
  for (int run : {1, 2, 3}) EXPECT_FALSE(setup_->Report().Recorded(run)) << run;
  EXPECT_TRUE(setup_->Report().Recorded(4));
  const std::string text = testing_support::ReadBytes(home_.File("out/sample Sweep Report.txt"));
  EXPECT_NE(text.find("\r\n3\t\r\n"), std::string::npos) << "an unrecorded run is an empty field, not 0:\n" << text;

  // A failed first run does not end the sweep.
  tweak_ = [](velmoraui::SweepRunHooks&) {};
  // Only run 1 raises now, so runs 2 to 4 have to be made and recorded.
  onRun_ = [](velmoraui::SweepRunner& r) {
    if (r.CurrentRun() == 1) platform::Raise(5, "Lap.DoLapMain", "No cornering state");
  };
  ASSERT_TRUE(Runner(1).Start());
  EXPECT_EQ(runner_->RecordedRuns(), 3);
  EXPECT_FALSE(setup_->Report().Recorded(1));
}

TEST_F(SweepRunner, AValueThatCannotBeSetSkipsItsCombination) {
  CSweepControl& tyres = setup_->Slot(1);
  tyres.SetParam(program_->SweepParams().Item("Tyre component FL"));
  // The unreadable name stands between two good ones, to show that the sweep goes on after it.
  tyres.StringAdd("tyre-rear", 0);
  tyres.StringAdd("missing", 0);
  tyres.StringAdd("tyre-front", 0);
  const std::string tyreSet = M().TyreSet()->State();
  ASSERT_TRUE(Runner(1).Start());
  // The engine is not started for the combination that could not be set, so three values give two
  // starts.
  EXPECT_EQ(engineStarts_, 2);
  ASSERT_EQ(runner_->RunsNotMade().size(), 1u);
  EXPECT_EQ(runner_->RunsNotMade()[0].first, 2);
  // Run 2 is in row 3, and its first column says why there is no lap time.
  EXPECT_NE(setup_->Report().Grid().Cell(3, 1).find("Not run"), std::string::npos);
  EXPECT_EQ(runner_->RecordedRuns(), 2);
  EXPECT_EQ(M().TyreSet()->State(), tyreSet);
}

TEST_F(SweepRunner, EndKeepsAndCancelDiscards) {
  Range(1, "Fixed aero Cz", 3.0, 3.6, 0.2);
  setup_->Report().SetExportResults(true);
  setup_->Report().SetSaveReportFile(true);
  const std::string aero = M().Aero()->State();
  onRun_ = [&](velmoraui::SweepRunner& r) {
    // EndSweep lets the current run finish: the engine still starts after this callback, so run 2
    // is recorded and exported and runs 3 and 4 are not made.
    if (r.CurrentRun() == 2) r.EndSweep();
  };
  ASSERT_TRUE(Runner(1).Start());
  EXPECT_EQ(runner_->RecordedRuns(), 2);
  EXPECT_TRUE(fs::exists(home_.File("out/sample Sweep Run 002.csv")));
  EXPECT_TRUE(fs::exists(home_.File("out/sample Sweep Report.txt")));
  EXPECT_EQ(M().Aero()->State(), aero);

  host_.answer = 6;  // Yes: cancel and discard
  onRun_ = [&](velmoraui::SweepRunner& r) {
    if (r.CurrentRun() == 3) {
      // Runs 1 and 2 are already recorded by now, so there is something to discard. The error then
      // breaks off run 3.
      ASSERT_TRUE(r.CancelSweep());
      platform::Raise(velmora::err::kRunCancelled, "Lap", "Cancelled");
    }
  };
  // Start returns true for a cancelled sweep as well; the discarding shows in the count of
  // recorded runs, the files and the report.
  ASSERT_TRUE(Runner(1).Start());
  EXPECT_EQ(runner_->RecordedRuns(), 0);
  EXPECT_FALSE(fs::exists(home_.File("out/sample Sweep Run 001.csv"))) << "a cancelled sweep's exports stay";
  EXPECT_FALSE(fs::exists(home_.File("out/sample Sweep Report.txt")));
  EXPECT_FALSE(setup_->Report().Recorded(1));
  EXPECT_EQ(M().Aero()->State(), aero);

  host_.answer = 7;  // No: the sweep goes on
  // Counted here because engineStarts_ still includes the two sweeps before.
  int runs = 0;
  onRun_ = [&](velmoraui::SweepRunner& r) {
    ++runs;
    if (r.CurrentRun() == 1) {
      EXPECT_FALSE(r.CancelSweep());
    }
  };
  ASSERT_TRUE(Runner(1).Start());
  EXPECT_EQ(runs, 4);
}

TEST_F(SweepRunner, EarlierOutputsAreRemovedOnlyByExactNameAfterAsking) {
  Range(1, "Fixed aero Cz", 3.0, 3.2, 0.2);
  setup_->Report().SetSaveReportFile(true);
  fs::create_directories(home_.File("out"));
  fs::create_directories(home_.File("elsewhere"));
  // A run's file has at least three digits and ends in .csv or .txt; the report has its fixed
  // name. The names to keep each miss by one detail: two digits, a further ending, a letter among
  // the digits, another event, another word or another extension.
  const std::vector<std::string> matching = {"sample Sweep Run 001.csv", "sample Sweep Run 1234.txt", "sample Sweep Report.txt"};
  const std::vector<std::string> kept = {"sample Sweep Run 01.csv", "sample Sweep Run 001.csv.bak", "sample Sweep Run 00x.csv",
                                         "other Sweep Run 001.csv", "sample Sweep Notes.txt", "sample Sweep Report.dat"};
  for (const auto& n : matching) testing_support::WriteBytes(home_.File("out/" + n), "x\n");
  for (const auto& n : kept) testing_support::WriteBytes(home_.File("out/" + n), "x\n");
  testing_support::WriteBytes(home_.File("elsewhere/target.csv"), "keep\n");
  // A link and a directory with matching names. Neither is a plain file, so both must stay, and so
  // must the file the link points to.
  fs::create_symlink(home_.File("elsewhere/target.csv"), home_.File("out/sample Sweep Run 002.csv"));
  fs::create_directories(home_.File("out/sample Sweep Run 003.csv"));

  host_.answer = 2;  // Cancel
  // Refusing the removal refuses the sweep: no file is deleted and no run started.
  EXPECT_FALSE(Runner(1).Start());
  EXPECT_EQ(engineStarts_, 0);
  for (const auto& n : matching) EXPECT_TRUE(fs::exists(home_.File("out/" + n))) << n;
  ASSERT_FALSE(host_.boxes.empty());
  // The question has to list the files it would delete, so that the user can judge, and must not
  // list a name that only looks similar.
  const std::string question = host_.boxes.back().prompt;
  for (const auto& n : matching) EXPECT_NE(question.find(n), std::string::npos) << "the question names " << n;
  EXPECT_EQ(question.find("sample Sweep Run 01.csv"), std::string::npos);

  host_.answer = 1;  // OK
  ASSERT_TRUE(Runner(1).Start());
  // The old report is not checked here, since this sweep writes a new one under the same name.
  EXPECT_FALSE(fs::exists(home_.File("out/sample Sweep Run 001.csv")));
  EXPECT_FALSE(fs::exists(home_.File("out/sample Sweep Run 1234.txt")));
  for (const auto& n : kept) EXPECT_TRUE(fs::exists(home_.File("out/" + n))) << n;
  EXPECT_TRUE(fs::is_symlink(home_.File("out/sample Sweep Run 002.csv")));
  EXPECT_EQ(testing_support::ReadBytes(home_.File("elsewhere/target.csv")), "keep\n");
  EXPECT_TRUE(fs::is_directory(home_.File("out/sample Sweep Run 003.csv")));

  // Quiet: nothing is deleted unless the caller asked to replace.
  tweak_ = [](velmoraui::SweepRunHooks& h) { h.report.quiet = true; };
  // The report of the sweep before is in the way, and in quiet mode nobody can be asked, so Start
  // refuses.
  EXPECT_FALSE(Runner(1).Start());
  EXPECT_TRUE(fs::exists(home_.File("out/sample Sweep Report.txt")));
  tweak_ = [](velmoraui::SweepRunHooks& h) {
    h.report.quiet = true;
    h.report.replaceExisting = true;
  };
  EXPECT_TRUE(Runner(1).Start());
  // A folder that is not absolute is refused.
  setup_->Report().SetOutputFolder("relative/out");
  tweak_ = [](velmoraui::SweepRunHooks&) {};
  EXPECT_FALSE(Runner(1).Start());
  // A relative path would be resolved against the working directory, where nothing may have been
  // created.
  EXPECT_FALSE(fs::exists("relative"));
}

TEST_F(SweepRunner, ASweepTooLargeToCountChangesNothing) {
  // 70000 * 70000 is 4,900,000,000 combinations, more than a 32-bit run number can hold, while
  // each list alone is fine.
  for (int32_t slot : {1, 2}) {
    CSweepControl& d = setup_->Slot(slot);
    d.SetParam(program_->SweepParams().Item(slot == 1 ? "Tyre component FL" : "Tyre component FR"));
    d.SetCount(70000);
    for (int32_t i = 1; i <= 70000; ++i) d.SetStringItem(i, "tyre-front");
  }
  const std::string tyres = M().TyreSet()->State();
  EXPECT_FALSE(Runner(2).Start());
  EXPECT_EQ(engineStarts_, 0);
  ASSERT_FALSE(runner_->Problems().empty());
  EXPECT_EQ(M().TyreSet()->State(), tyres);
  EXPECT_FALSE(program_->App().Sweeping);
}

// Two ranges a sweep can count whose report would hold more values than it can keep: refused before a
// value is set or the report is made, saying how many values it would hold.
TEST_F(SweepRunner, ASweepWhoseReportWouldNotFitChangesNothing) {
  // Steps of 1 over this span give exactly kMaxRangeValues values, the most a range may have. The
  // second range adds 401, from 0 to 0.4 by 0.001.
  Range(1, "Wheelbase", 3000, 3000 + CSweepControl::kMaxRangeValues - 1, 1);
  Range(2, "Fixed aero Cx", 0, 0.4, 0.001);
  const double wheelbase = M().Chassis()->Wheelbase();
  std::string problems;
  // Gathers the problems through the report's own hook, as the refusal is told there.
  tweak_ = [&](velmoraui::SweepRunHooks& h) { h.report.problem = [&](const std::string& p) { problems += p + "\n"; }; };
  EXPECT_FALSE(Runner(2).Start());
  EXPECT_EQ(engineStarts_, 0);
  EXPECT_NE(problems.find("would report"), std::string::npos) << problems;
  EXPECT_NE(problems.find("a report can hold"), std::string::npos) << problems;
  EXPECT_EQ(M().Chassis()->Wheelbase(), wheelbase);
  EXPECT_FALSE(program_->App().Sweeping);
}

}  // namespace
