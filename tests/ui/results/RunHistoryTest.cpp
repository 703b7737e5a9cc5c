// The run history's list and rules, as every run feeds it through the run routine, without windows: the
// numbering, current and reference runs, the best lap, the kept sort, selection with results read on first
// use, saving into History (never two runs in one folder, nothing under an unusable project folder, a failed
// write cleaned away), loading, removing, and restoring a run as the current event and results.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <memory>
#include <string>

#include "EventProgramTest.h"
#include "TestSupport.h"
#include "control/SimControl.h"
#include "event/SimEvent.h"
#include "external/EngineServices.h"
#include "results/COutputChannels.h"
#include "results/CRun.h"
#include "results/RunFiles.h"
#include "results/RunFolders.h"
#include "results/RunHistory.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ReadBytes;
using testing_support::WriteBytes;
using velmoraui::CRun;
using velmoraui::RunHistory;

/// An export that fails, after doing something to the run folder first.
class FailingExporter : public velmoraui::ResultsExporter {
public:
  explicit FailingExporter(std::function<void(const std::string&)> before) : before_(std::move(before)) {}
  void ExportAll(const std::string& path, bool) override {
    // The callback runs before the error is raised, so the run folder is already in the state the
    // test wants when the clean-up starts. The path is that of the results file in the run folder,
    // not of the folder.
    before_(path);
    platform::Raise(platform::err::kDiskFull, "Export.WriteExport", "Disk full: " + path);
  }
  // Saving a run goes through ExportAll, so the two formatted exports can stay empty.
  void ExportAllFormatted(const std::string&, int32_t, int32_t, double) override {}
  void ExportFormatted(const std::string&, const platform::LongArray&, int32_t, int32_t, double) override {}

private:
  std::function<void(const std::string&)> before_;
};

class History : public results_testing::EventProgramTest {
protected:
  void SetUp() override {
    EventProgramTest::SetUp();
    // A failed ASSERT in the base SetUp returns from that function alone. Without this check the
    // lines below would go on to use program_ although its set-up had failed.
    if (HasFatalFailure()) return;
    // The history reads saved runs back through the program's own catalogue, made at start-up.
    program_->SetClock([this] { return now_; });
    // Takes the place of the engine's run: it leaves a results matrix in the session and marks the
    // data as good. It reads lapTime_ when a run starts, not when it is installed, so RunLap can
    // change the lap time between runs.
    program_->SetRunStarter([this] {
      // A lap of the track's segments whose time sum ends at the lap time.
      const int32_t states = program_->Engine().SimEvent()->TrackModule().SegmentCount();
      // States start at 1 here, so the last state equals the segment count and no row 0 exists.
      platform::DoubleArray results(platform::Bounds{1, 298}, platform::Bounds{1, states});
      for (int32_t i = 1; i <= states; ++i) {
        // The time grows evenly and is exactly the lap time at the last state: with 84 s, the
        // state i = states gives 84 * states / states = 84.
        results(Index("QTIS"), i) = lapTime_ * i / states;
        // Gives a value that can be recognised after a trip through the results file: state 3
        // holds 43.
        results(Index("SP"), i) = 40 + i;
      }
      program_->Engine().Session().ResultsState0() = results;
      program_->Engine().Session().SetDataGood(true);
    });
  }
  RunHistory& history() { return program_->History(); }
  /// Runs the event with a lap time, saved to disk or not.
  void RunLap(double lapTime, bool save = true) {
    // Must be set before DoRun, whose run starter reads it to fill the results.
    lapTime_ = lapTime;
    program_->App().SaveHistoryToDisk = save;
    program_->DoRun();
  }
  std::string HistoryFolder() const { return project_ + "History"; }
  // Gives the texts of the boxes shown since the list was last cleared, so tests that check
  // several cases clear host_.boxes before each one.
  std::vector<std::string> Prompts() const {
    std::vector<std::string> prompts;
    for (const auto& box : host_.boxes) prompts.push_back(box.prompt);
    return prompts;
  }
  // A run with a lap time but no results and no folder, enough for the rules on numbering, best
  // lap and sorting.
  std::shared_ptr<CRun> LapRun(double lapTime) {
    auto run = std::make_shared<CRun>(program_->Engine().Services());
    run->SetLapTime(lapTime);
    return run;
  }

  // The clock stands still unless a test moves it, so two saves in a row fall into the same second
  // by default.
  std::time_t now_ = testing_support::LocalTime(2024, 3, 5, 14, 7, 9);
  double lapTime_ = 83.5;
};

TEST_F(History, RunsAreNumberedAndTheRunBeforeTheCurrentOneIsTheReference) {
  // Pairs of current and reference run after each addition. A reference of 0 means that there is
  // none, as for the first run.
  const std::pair<int32_t, int32_t> expected[] = {{1, 0}, {2, 1}, {3, 2}, {4, 3}};
  for (const auto& [current, reference] : expected) {
    history().AddRun(LapRun(80 + current), false);
    EXPECT_EQ(history().CurrentRun(), current);
    EXPECT_EQ(history().ReferenceRun(), reference);
  }
  EXPECT_EQ(history().CellText(3, RunHistory::kNumberColumn), "3");
  // Run 3 has 80 + 3 = 83 s, which is 1 minute and 23 seconds.
  EXPECT_EQ(history().CellText(3, RunHistory::kLapTimeColumn), " 1'23.000\"");
}

TEST_F(History, TheBestLapIsTheEarliestFastestLapAboveZeroAndBelowTheLimit) {
  struct Case {
    const char* what;
    std::vector<double> laps;
    int32_t best;
  };
  // A lap counts if it is above 0 and below 9999 s, and a later lap must be truly faster to take
  // over: with 86, 84.9, 84.9 run 2 stays the best. The answer 0 means that no run qualifies.
  const Case cases[] = {
      {"the faster second run", {85.2, 84.9}, 2},
      {"equal fastest laps: the earlier", {86, 84.9, 84.9}, 2},
      {"9999 s and more is never the best", {9999, 10000}, 0},
      {"just below the limit", {9998.9}, 1},
      {"a steady-state run (0 s) is never the best", {0, 85}, 2},
      {"only steady-state runs", {0, 0}, 0},
      {"no runs", {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share one history, so the list is emptied to start the numbering at 1 again.
    history().RemoveAllRuns(false);
    for (const double lap : c.laps) history().AddRun(LapRun(lap), false);
    EXPECT_EQ(history().BestRun(), c.best);
  }
}

TEST_F(History, AHeaderClickSortsTheOtherWayAndTheSortIsKeptWhenRunsAreAdded) {
  // RowOrder gives run numbers from the top row down. Here run 1 has 83.4 s, run 2 has 65 s and
  // run 3 has 90 s, so descending by lap time is 3, 1, 2.
  for (const double lap : {83.4, 65.0, 90.0}) history().AddRun(LapRun(lap), false);
  EXPECT_EQ(history().RowOrder(), (std::vector<int32_t>{1, 2, 3}));
  history().SortBy(RunHistory::kLapTimeColumn);
  EXPECT_FALSE(history().SortAscending()) << "the first click sorts descending";
  EXPECT_EQ(history().RowOrder(), (std::vector<int32_t>{3, 1, 2})) << "by the lap time, not its text";
  history().SortBy(RunHistory::kLapTimeColumn);
  EXPECT_EQ(history().RowOrder(), (std::vector<int32_t>{2, 1, 3}));
  // Run 4 with 70 s belongs between 65 and 83.4, so it takes the second row instead of the end of
  // the list.
  history().AddRun(LapRun(70), false);
  EXPECT_EQ(history().RowOrder(), (std::vector<int32_t>{2, 4, 1, 3})) << "kept for the new run";
  // The click flips the direction even though the column changes: the list was ascending by lap
  // time and becomes descending by number.
  history().SortBy(RunHistory::kNumberColumn);
  EXPECT_EQ(history().RowOrder(), (std::vector<int32_t>{4, 3, 2, 1}));
}

TEST_F(History, TwoRunsSavedInOneSecondGetTwoFoldersAndLoadBackInOrder) {
  // The clock does not move between the two runs, so the second folder needs the suffix .02.
  RunLap(84.25);
  RunLap(83.75);
  ASSERT_EQ(history().RunCount(), 2);
  EXPECT_EQ(history().Run(1)->Folder(), HistoryFolder() + "/2024-03-05 14.07.09");
  EXPECT_EQ(history().Run(2)->Folder(), HistoryFolder() + "/2024-03-05 14.07.09.02");
  EXPECT_TRUE(Prompts().empty());
  const std::string projectBefore = program_->Engine().ProjectFolder();
  EXPECT_EQ(projectBefore, project_) << "saving leaves the project folder";

  // Loading replaces the list instead of adding to it, so the count below is still 2.
  history().LoadRunsFromFile(project_, eventFile_);
  EXPECT_EQ(program_->Engine().ProjectFolder(), projectBefore) << "loading leaves it too";
  ASSERT_EQ(history().RunCount(), 2);
  // The lap times are known although the results have not been read yet, as the last check of this
  // test shows.
  EXPECT_DOUBLE_EQ(history().Run(1)->LapTime(), 84.25);
  EXPECT_DOUBLE_EQ(history().Run(2)->LapTime(), 83.75);
  EXPECT_EQ(history().CellText(1, RunHistory::kEventColumn), "event");
  EXPECT_EQ(history().CurrentRun(), 2);
  EXPECT_EQ(history().ReferenceRun(), 1);
  EXPECT_FALSE(history().Run(1)->ResultsExist()) << "results wait for the run's selection";
}

TEST_F(History, SelectingAnotherRunReadsItsResultsOnceAndAFailedReadKeepsTheCurrentRun) {
  RunLap(84.25);
  RunLap(83.75);
  RunLap(85.0);
  // Loading again drops the results held in memory, so that selecting a run really has to read its
  // file.
  history().LoadRunsFromFile(project_, eventFile_);
  // A null answer has two meanings: the run is already current, or its results could not be read.
  // The message box tells them apart.
  EXPECT_EQ(history().SelectRun(3), nullptr) << "the current run: nothing happens";
  const std::shared_ptr<CRun> first = history().SelectRun(1);
  ASSERT_EQ(first, history().Run(1));
  ASSERT_TRUE(first->ResultsExist());
  EXPECT_DOUBLE_EQ(first->ResultsMatrix()(Index("SP"), 3), 43.0);
  EXPECT_EQ(history().CurrentRun(), 1);
  // The reference is the run that was current before the selection, not the run with the number
  // before it.
  EXPECT_EQ(history().ReferenceRun(), 3);

  WriteBytes(history().Run(2)->Folder() + "/results.csv", "\"Time\"\r\n\"sec\"\r\nnot a number\r\n");
  EXPECT_EQ(history().SelectRun(2), nullptr);
  EXPECT_EQ(history().CurrentRun(), 1) << "the run before stays current";
  EXPECT_EQ(history().ReferenceRun(), 3);
  ASSERT_EQ(Prompts().size(), 1u);
  EXPECT_NE(Prompts()[0].find("Error 13 ("), std::string::npos) << Prompts()[0];
  EXPECT_NE(Prompts()[0].find("line 3 of the run's results file"), std::string::npos) << Prompts()[0];
  EXPECT_NE(Prompts()[0].find(") in procedure SelectRun of User Control VelmoraHistory"), std::string::npos);
  // This gives a run and not null because run 1 is still current after the failed selection.
  EXPECT_EQ(history().SelectRun(0), history().Run(3)) << "0 selects the last run";
}

TEST_F(History, AnEmptyOrRelativeProjectFolderSavesNothingAndTellsTheUser) {
  // The relative cases need a working folder of their own: if saving wrongly resolved the path,
  // the folder would turn up here, where the last checks look for it.
  const std::string working = home_.File("working/");
  fs::create_directories(working + "rel");
  const fs::path old = fs::current_path();
  fs::current_path(working);
  for (const std::string& project : {std::string(), std::string("rel/")}) {
    SCOPED_TRACE("project folder \"" + project + "\"");
    // Cleared for each project folder, so that the count of one message below belongs to this run
    // alone.
    host_.boxes.clear();
    const int32_t before = history().RunCount();
    program_->Engine().SetProjectFolder(project);
    RunLap(84);
    // A failed save does not lose the run: it joins the list, with an empty folder as the mark of
    // being unsaved.
    ASSERT_EQ(history().RunCount(), before + 1) << "the run is listed";
    EXPECT_TRUE(history().Run(before + 1)->Folder().empty()) << "unsaved";
    ASSERT_EQ(Prompts().size(), 1u);
    EXPECT_NE(Prompts()[0].find("The run was not saved to disk"), std::string::npos) << Prompts()[0];
    EXPECT_NE(Prompts()[0].find("in procedure AddRun of User Control VelmoraHistory"), std::string::npos);
  }
  // Done while the relative project folder and the working folder are still in place, so a removal
  // that resolved against the working folder would be noticed too.
  history().RemoveAllRuns(true);
  fs::current_path(old);
  EXPECT_FALSE(fs::exists(working + "History"));
  EXPECT_FALSE(fs::exists(working + "rel/History"));
  EXPECT_EQ(history().RunCount(), 0);
}

TEST_F(History, WithoutWindowsRunsAreSavedAndWhatCannotBeIsOnlyLogged) {
  program_->App().NoGui = true;
  RunLap(84);
  ASSERT_EQ(history().RunCount(), 1);
  EXPECT_TRUE(fs::is_regular_file(history().Run(1)->Folder() + "/metadata.txt"));
  // Taking the project folder away makes the second save fail. The run is still listed, and the
  // log gets the text that a message box would have shown.
  program_->Engine().SetProjectFolder("");
  RunLap(83);
  EXPECT_TRUE(history().Run(2)->Folder().empty());
  EXPECT_TRUE(host_.boxes.empty()) << "no message box without windows";
  EXPECT_NE(LogText().find("in procedure AddRun of User Control VelmoraHistory"), std::string::npos);
}

TEST_F(History, AWriteFailingMidwayIsReportedAndItsFolderRemovedByTheDeletingRules) {
  struct Case {
    const char* what;
    std::function<void(const std::string&)> before;  // done to the run folder before the export fails
    bool folderLeft;
    const char* told;
  };
  // The first case leaves a partial file, which the clean-up may delete. The second leaves a
  // sub-folder, which it must not enter, so the run folder stays and the message names the
  // sub-folder.
  const Case cases[] = {
      {"half a results file", [](const std::string& path) { WriteBytes(path, "' Velmora\r\n\"Ti"); }, false,
       "Disk full"},
      {"a sub-folder made meanwhile",
       [](const std::string& path) { fs::create_directories(fs::path(path).parent_path() / "mine"); }, true,
       "mine (a folder)"},
  };
  int32_t runs = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    host_.boxes.clear();
    // A new second for each case gives a folder name without a suffix, so RunFolderName(now_, 1)
    // below is exactly the folder of this save.
    now_ += 10;
    program_->SetExporter(std::make_unique<FailingExporter>(c.before));
    RunLap(84);
    // Counted up even though the save fails, because the run is listed all the same.
    ++runs;
    ASSERT_EQ(history().RunCount(), runs);
    EXPECT_TRUE(history().Run(runs)->Folder().empty()) << "the run stays unsaved";
    const std::string folder = HistoryFolder() + "/" + velmoraui::runfolders::RunFolderName(now_, 1);
    EXPECT_EQ(fs::exists(folder), c.folderLeft);
    if (c.folderLeft) {
      EXPECT_TRUE(fs::is_directory(folder + "/mine"));
      EXPECT_FALSE(fs::exists(folder + "/metadata.txt")) << "a half-written folder never loads";
    }
    ASSERT_EQ(Prompts().size(), 1u);
    EXPECT_NE(Prompts()[0].find(c.told), std::string::npos) << Prompts()[0];
    EXPECT_NE(Prompts()[0].find("in procedure AddRun of User Control VelmoraHistory"), std::string::npos);
  }
  // The event's own save failing (its modules have no file names) cleans up the same way.
  host_.boxes.clear();
  // The last case left its folder on disk, so this save needs a later second for its name as well.
  now_ += 10;
  auto loose = std::make_shared<CRun>(program_->Engine().Services());
  ASSERT_TRUE(loose->SimEvent()->DataWrite(project_ + "loose.evt"));
  // The exporter of the last case is still installed and would leave a sub-folder. That the run
  // folder is gone below shows that the event is saved first and that its failure ends the save
  // before the export.
  history().AddRun(loose, true);
  EXPECT_TRUE(loose->Folder().empty());
  EXPECT_FALSE(fs::exists(HistoryFolder() + "/" + velmoraui::runfolders::RunFolderName(now_, 1)));
  ASSERT_EQ(Prompts().size(), 1u);
  EXPECT_NE(Prompts()[0].find("could not be saved into the run folder"), std::string::npos) << Prompts()[0];
}

TEST_F(History, LoadingListsOnlyFoldersWithARunsMetadataAndCanBeCancelled) {
  history().LoadRunsFromFile(project_, eventFile_);
  EXPECT_EQ(history().RunCount(), 0) << "no History: an empty list";
  EXPECT_TRUE(Prompts().empty()) << "and no message";

  RunLap(84.5);
  // Moves the second run to its own second, so its folder sorts after the first one.
  now_ += 1;
  RunLap(83.5);
  WriteBytes(HistoryFolder() + "/readme.txt", "my notes");
  // Both folders have valid run names that sort before the two saved runs, so loading meets them
  // first and has to pass over them without a message.
  fs::create_directories(HistoryFolder() + "/2024-03-05 14.07.05");  // no metadata
  fs::create_directories(HistoryFolder() + "/2024-03-05 14.07.06");
  WriteBytes(HistoryFolder() + "/2024-03-05 14.07.06/metadata.txt", "[FILEVERSION]\tMETADATA 2.0\r\n[LAPTIME]\t1\r\n");
  history().LoadRunsFromFile(project_, eventFile_);
  ASSERT_EQ(history().RunCount(), 2);
  EXPECT_DOUBLE_EQ(history().Run(1)->LapTime(), 84.5);
  EXPECT_TRUE(Prompts().empty());

  int32_t asked = 0;
  // The total counts folders with a run name, so it is 4 and leaves out readme.txt. The callback
  // is asked before each folder with 0, 1, 2 and 3 done. The first two folders are passed over,
  // the third gives the run of 84.5 s, and the fourth question cancels.
  history().LoadRunsFromFile(project_, eventFile_, [&](int32_t done, int32_t total) {
    ++asked;
    EXPECT_EQ(total, 4);
    return done < 3;  // cancelled before the last folder
  });
  EXPECT_EQ(history().RunCount(), 1) << "the runs read before the cancel stay";
  EXPECT_EQ(history().CurrentRun(), 1);
  EXPECT_EQ(asked, 4);
}

TEST_F(History, RemovingRunsDeletesTheirFoldersAndLeavesWhatTheUserPutThere) {
  for (const double lap : {84.0, 83.0, 85.0}) {
    now_ += 1;
    RunLap(lap);
  }
  // The runs are read back without their results, so the check on the third run further down shows
  // that removing a run reads the results of the one that becomes current.
  history().LoadRunsFromFile(project_, eventFile_);
  const std::string second = history().Run(2)->Folder();
  const std::shared_ptr<CRun> third = history().Run(3);
  // Run 2 was the reference of run 3. Its removal leaves the new current run without a reference
  // instead of choosing another one.
  const std::shared_ptr<CRun> made = history().RemoveRun(2);
  EXPECT_FALSE(fs::exists(second));
  ASSERT_EQ(history().RunCount(), 2);
  EXPECT_EQ(history().Run(2), third) << "the runs after it close up";
  EXPECT_EQ(made, third) << "the last run becomes current and is handed back";
  EXPECT_EQ(history().CurrentRun(), 2);
  EXPECT_EQ(history().ReferenceRun(), 0);
  EXPECT_TRUE(third->ResultsExist());

  WriteBytes(HistoryFolder() + "/readme.txt", "my notes");
  // The run folders are deleted and the list is emptied, but the user's file keeps History in
  // place and the message names it.
  history().RemoveAllRuns(true);
  EXPECT_EQ(history().RunCount(), 0);
  EXPECT_EQ(history().CurrentRun(), 0);
  EXPECT_EQ(ReadBytes(HistoryFolder() + "/readme.txt"), "my notes");
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(HistoryFolder())) left.push_back(e.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"readme.txt"});
  ASSERT_EQ(Prompts().size(), 1u);
  EXPECT_NE(Prompts()[0].find("\"readme.txt\""), std::string::npos) << Prompts()[0];
  EXPECT_NE(Prompts()[0].find("in procedure RemoveAllRuns of User Control VelmoraHistory"), std::string::npos);

  fs::remove(HistoryFolder() + "/readme.txt");
  // The list is already empty here, and History is still removed: that step does not depend on
  // having runs to delete.
  history().RemoveAllRuns(true);
  EXPECT_FALSE(fs::exists(HistoryFolder())) << "an empty History goes";
  RunLap(84);
  EXPECT_EQ(history().CurrentRun(), 1);
  EXPECT_EQ(history().ReferenceRun(), 0);
  EXPECT_TRUE(fs::is_directory(history().Run(1)->Folder())) << "saving makes History again";
  // With the only run gone there is no last run to make current, so the current run falls back to
  // 0. The next run added therefore finds no run before it to use as its reference.
  history().RemoveRun(1);
  EXPECT_EQ(history().RunCount(), 0);
  EXPECT_EQ(history().CurrentRun(), 0) << "an empty list has no current run";
  history().AddRun(LapRun(80), false);
  EXPECT_EQ(history().ReferenceRun(), 0) << "the next run has no reference";
}

TEST_F(History, RemovingARunWhoseFolderIsNotTheProgramsKeepsTheFolderAndSaysWhy) {
  RunLap(84);
  const std::string folder = history().Run(1)->Folder();
  // Put there after the save, so the folder is still a valid run folder and deleting starts, but
  // it cannot finish.
  fs::create_directories(folder + "/notes");
  history().RemoveRun(1);
  // The run leaves the list even though its folder stays on disk.
  EXPECT_EQ(history().RunCount(), 0);
  EXPECT_TRUE(fs::is_directory(folder + "/notes"));
  ASSERT_EQ(Prompts().size(), 1u);
  EXPECT_NE(Prompts()[0].find("notes (a folder)"), std::string::npos) << Prompts()[0];
  EXPECT_NE(Prompts()[0].find("in procedure RemoveSelectedRun of User Control VelmoraHistory"), std::string::npos);
}

TEST_F(History, RestoringARunMakesACopyOfItsEventAndItsResultsCurrent) {
  // Neither run is saved, so restoring has to work from the results the run holds in memory.
  RunLap(84, false);
  RunLap(82, false);
  const std::shared_ptr<CRun> first = history().Run(1);
  // Holds the results of the 82 s lap, to compare the whole reference matrix with them after the
  // restore.
  const platform::DoubleArray before = program_->Results();
  program_->RunRestore(*first);
  EXPECT_NE(program_->Engine().SimEvent(), first->SimEvent()) << "a copy";
  EXPECT_EQ(program_->Event(), program_->Engine().SimEvent()) << "the references are taken again";
  EXPECT_EQ(program_->Engine().SimEvent()->Filepath(), first->SimEvent()->Filepath());
  const int32_t last = program_->Results().UBound(2);
  EXPECT_DOUBLE_EQ(program_->Results()(Index("QTIS"), last), 84.0);
  EXPECT_DOUBLE_EQ(program_->Reference()(Index("QTIS"), last), 82.0) << "the results before are the reference";
  // The difference is worked out against the new reference: 84 - 82 = 2 at the last state.
  EXPECT_DOUBLE_EQ(program_->Results()(Index("TDIFF"), last), 2.0);
  EXPECT_TRUE(program_->Reference() == before);
  // The run starter does not fill this channel, so it is 0 in the stored run. If the program
  // worked on the run's own matrix instead of a copy, the 2.0 from above would show up here.
  EXPECT_DOUBLE_EQ(first->ResultsMatrix()(Index("TDIFF"), last), 0.0) << "the run's own results stay as they were";
}

}  // namespace
