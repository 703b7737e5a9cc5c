// The run record: its empty state, a run folder written with the engine's export and read back (event, lap
// time, results in internal units at their channels' indices), the units the file names, files of
// steady-state runs, and every refusal leaving the run as it was. The engine's project folder is never moved.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include "EventProgramTest.h"
#include "TestSupport.h"
#include "control/SimControl.h"
#include "event/SimEvent.h"
#include "external/EngineServices.h"
#include "foundation/EngineErrors.h"
#include "foundation/UnitsConverter.h"
#include "results/COutputChannels.h"
#include "results/CRun.h"
#include "results/RunFiles.h"
#include "results/RunFolders.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ReadBytes;
using testing_support::WriteBytes;
using velmoraui::CRun;

// Binds the run record's engine callbacks to the started program, and supplies made-up results and
// a run of the loaded event. Tests write or read a run through engine_ and compare it with what
// the engine holds.
class RunRecord : public results_testing::EventProgramTest {
protected:
  void SetUp() override {
    EventProgramTest::SetUp();
    // A fatal assertion in the base set-up only leaves that function, so without this check the
    // lines below could use a program that was not started.
    if (HasFatalFailure()) return;
    engine_.projectFolder = [this] { return program_->Engine().ProjectFolder(); };
    engine_.setProjectFolder = [this](const std::string& f) { program_->Engine().SetProjectFolder(f); };
    engine_.exportResults = [this](const std::string& path) { program_->Engine().ResultsExportAll(path, false); };
    // The return type is spelled out because a lambda without it would return the services by
    // value, not the engine's own object.
    engine_.engineState = [this]() -> velmora::EngineServices& { return program_->Engine().Services(); };
  }
  /// Results of a lap in the engine's last-run slot: every channel a value of its own at every state.
  platform::DoubleArray FakeLap(int32_t states) {
    // Channel 2 at state 7 gets 2.5 + 1 - 3 = 0.5. Four channels up equals 35 states on (both add
    // 5), so values stay distinct for up to 35 states. The sevenths have no short decimal form,
    // which makes lost digits visible after a round trip.
    platform::DoubleArray results(platform::Bounds{1, 298}, platform::Bounds{1, states});
    for (int32_t s = 1; s <= states; ++s)
      for (int32_t c = 1; c <= 298; ++c) results(c, s) = c * 1.25 + s / 7.0 - 3;
    program_->Engine().Session().ResultsState0() = results;
    // Under run mode 4 the catalogue counts every channel as valid, while under mode 2 it leaves
    // some out, so the mode matters to which channels can be expected in an export.
    program_->Engine().SetRunMode(4);
    return results;
  }
  // The run owns a full clone, so its event is a separate object from the one the engine goes on
  // using.
  std::shared_ptr<CRun> RunOfTheEvent() {
    return std::make_shared<CRun>(std::shared_ptr<velmora::SimEvent>(program_->Engine().SimEvent()->CloneAll()));
  }

  // Handed to DataWrite and DataRead, which move the engine's project folder and must put it back;
  // ResultsRead does without it.
  velmoraui::RunEngine engine_;
};

TEST_F(RunRecord, ANewRunHoldsNoResultsUntilAMatrixOfChannelsFromOneIsGiven) {
  // A run holds a results object: a matrix given is copied into a new one, an object given is shared.
  CRun run(program_->Engine().Services());
  EXPECT_FALSE(run.ResultsExist());
  EXPECT_EQ(run.LapTime(), 0.0);
  EXPECT_TRUE(run.Folder().empty());
  ASSERT_NE(run.SimEvent(), nullptr);
  EXPECT_EQ(run.ResultsMatrix().UBound(1), 0);
  EXPECT_EQ(run.ResultsMatrix().UBound(2), 0);
  // Channel indices start at 1, so a first dimension of 0 to 0 holds no channel, although there
  // are 41 states.
  run.SetResults(platform::DoubleArray(platform::Bounds{0, 0}, platform::Bounds{0, 40}));
  EXPECT_FALSE(run.ResultsExist()) << "states without channels";
  platform::DoubleArray m(platform::Bounds{1, 3}, platform::Bounds{1, 2});
  m(2, 2) = 7;
  run.SetResults(m);
  EXPECT_TRUE(run.ResultsExist());
  m(2, 2) = 8;
  EXPECT_EQ(run.ResultsMatrix()(2, 2), 7) << "the run keeps a copy";
  // m(2, 2) is 8 by now, which tells this object apart from the earlier copy holding 7.
  const velmoraui::SharedResults shared = velmoraui::RunResults::Of(m, 61.5);
  run.SetResults(shared);
  EXPECT_EQ(run.Results(), shared) << "the object itself, not a copy";
  EXPECT_EQ(&run.ResultsMatrix(), &shared->Matrix());
  // Clearing must let go of the held object, not empty its matrix, since other holders may share
  // it.
  run.ResultsClear();
  EXPECT_FALSE(run.ResultsExist());
  EXPECT_EQ(shared->Matrix()(2, 2), 8) << "clearing the run leaves the object it shared as it was";
  run.SetResults(velmoraui::SharedResults());
  EXPECT_FALSE(run.ResultsExist()) << "none is the empty results";
}

TEST_F(RunRecord, AWrittenRunFolderReadsBackWithTheEngineProjectFolderUnmoved) {
  const platform::DoubleArray lap = FakeLap(12);
  const std::shared_ptr<CRun> run = RunOfTheEvent();
  run->SetLapTime(83.4567);
  // The run and the engine's last-run slot hold the same matrix, so the comparison below is valid
  // whichever of them the export draws on.
  run->SetResults(lap);
  const std::string folder = velmoraui::runfolders::MakeRunFolder(project_, std::time(nullptr));
  const std::string projectBefore = program_->Engine().ProjectFolder();
  run->DataWrite(folder, engine_);
  EXPECT_EQ(program_->Engine().ProjectFolder(), projectBefore) << "writing the event moves it; it is put back";
  EXPECT_EQ(run->Folder(), folder);
  EXPECT_TRUE(fs::is_regular_file(folder + "/event.evt"));
  EXPECT_TRUE(fs::is_regular_file(folder + "/results.csv"));
  EXPECT_NE(ReadBytes(folder + "/metadata.txt").find("METADATA 1.0"), std::string::npos);
  int modules = 0;
  // Counts by exclusion: whatever is neither .csv nor .txt belongs to the event, which leaves out
  // results.csv and metadata.txt. Each match adds 1.
  for (const auto& e : fs::directory_iterator(folder)) modules += e.path().extension() != ".csv" && e.path().extension() != ".txt";
  EXPECT_GE(modules, 9) << "the event with its module and component files";
  EXPECT_NE(ReadBytes(folder + "/results.csv").find("' Laptime= "), std::string::npos);

  CRun back(program_->Engine().Services());
  ASSERT_TRUE(back.DataRead(folder, "event.evt", engine_));
  EXPECT_EQ(program_->Engine().ProjectFolder(), projectBefore) << "reading the event moves it too; it is put back";
  EXPECT_EQ(back.Folder(), folder);
  // The results are still unread here, so the lap time has come from metadata.txt and must keep
  // its four decimals there.
  EXPECT_DOUBLE_EQ(back.LapTime(), 83.4567);
  EXPECT_EQ(fs::path(back.SimEvent()->Filepath()).filename(), "event.evt");
  EXPECT_EQ(back.SimEvent()->TrackModule().SegmentCount(), program_->Engine().SimEvent()->TrackModule().SegmentCount());
  EXPECT_FALSE(back.ResultsExist()) << "results are read on selection only";

  // Needs the folder that DataRead stored, and takes the catalogue to turn the column names of
  // results.csv into channel indices.
  back.ResultsRead(*channels_);
  const platform::DoubleArray& read = back.ResultsMatrix();
  EXPECT_DOUBLE_EQ(back.Results()->LapTime(), 83.4567) << "the results read back are of the run's lap time";
  // The highest index is searched for because catalogue order is not index order, so the last
  // entry need not hold it.
  int32_t top = 0;
  for (const auto& c : *channels_) top = std::max(top, c->Index());
  ASSERT_EQ(read.LBound(1), 1);
  EXPECT_EQ(read.UBound(1), top) << "sized to the whole catalogue";
  ASSERT_EQ(read.UBound(2), 12);
  // Time, Distance and Speed lead the file; every channel lands at its own index in internal units.
  for (const char* name : {"QTIS", "LDIS", "SP", "AY", "TDIFF", "QSEN"}) {
    // The tolerance is relative, as converting to the file's units and back can cost the last
    // digits: a value of 100 may be off by 1e-10. It would shrink to nothing for a value of 0, but
    // FakeLap gives none for these states: 3 = 1.25c + s/7 has no whole-number solution with s
    // from 1 to 12.
    const int32_t c = Index(name);
    for (int32_t s = 1; s <= 12; ++s)
      EXPECT_NEAR(read(c, s), lap(c, s), 1e-12 * std::fabs(lap(c, s))) << name << " state " << s;
  }
}

TEST_F(RunRecord, ValuesConvertFromTheUnitsTheFileNames) {
  // Written under kph and km, read while the display shows mph: the speed is what was meant.
  velmora::UnitsConverter& units = program_->Units();
  units.SetUnitsName(velmora::eUCSpeed, "mph");
  // A channel's factor follows a units change only after this refresh, so without it the catalogue
  // would not really be showing mph.
  channels_->ResetChannelUnitsInfo();
  const std::string text =
      "' VelmoraCalc\r\n' Export date= 1\r\n' Export time= 2\r\n' Event file= x\r\n"
      "\"Time\",\"Distance\",\"Speed\"\r\n\"sec\",\"km\",\"kph\"\r\n"
      "1.5,0.1,180\r\n3,0.25,36\r\n";
  // The text is parsed from memory, so no r.csv has to exist. Reading 180 with the display's mph
  // would give about 80.5 m/s; with the file's kph it is 180 / 3.6 = 50.
  const platform::DoubleArray m = velmoraui::runfiles::ParseResults(text, "r.csv", *channels_);
  ASSERT_EQ(m.UBound(2), 2);
  EXPECT_DOUBLE_EQ(m(Index("SP"), 1), 50.0) << "180 kph in m/s";
  EXPECT_DOUBLE_EQ(m(Index("SP"), 2), 10.0);
  EXPECT_DOUBLE_EQ(m(Index("LDIS"), 2), 250.0) << "0.25 km in m";
  EXPECT_DOUBLE_EQ(m(Index("QTIS"), 1), 1.5);
}

TEST_F(RunRecord, NamesAndUnitsAreFoundAfterHoweverManyCommentLines) {
  // The last line is left open so that each case adds its own line end; without one the parser
  // treats that line as cut off and refuses the file.
  const std::string body = "\"Time\",\"Distance\",\"Speed\"\n\"sec\",\"m\",\"m/s\"\n1,2,3\n4,5,6";
  const std::pair<const char*, std::string> files[] = {
      {"a steady-state run: no lap-time line", "' a\r\n' b\r\n' c\r\n' d\r\n" + body + "\r\n"},
      {"a lap run", "' a\r\n' b\r\n' c\r\n' d\r\n' Laptime=  1'23.000\"\r\n" + body + "\r\n"},
      {"no comments, LF line ends", body + "\n"},
  };
  // The display is set to the units the text names, and m/s and m are also the internal ones, so
  // the numbers must come through unchanged.
  program_->Units().SetUnitsName(velmora::eUCSpeed, "m/s");
  program_->Units().SetUnitsName(velmora::eUCDistance, "m");
  for (const auto& [what, text] : files) {
    SCOPED_TRACE(what);
    const platform::DoubleArray m = velmoraui::runfiles::ParseResults(text, "r.csv", *channels_);
    ASSERT_EQ(m.UBound(2), 2);
    // Speed is the third column, and state 2 is the second line of values, hence 6.
    EXPECT_EQ(m(Index("SP"), 2), 6.0);
    EXPECT_EQ(m(Index("QTIS"), 1), 1.0);
    EXPECT_EQ(m(Index("AY"), 1), 0.0) << "a channel the file does not hold reads 0";
  }
}

TEST_F(RunRecord, AResultsFileThatCannotBeUsedWholeIsRefusedNamingFileAndLineAndChangesNothing) {
  // These three lines put the first state on the file's fourth line and the second on its fifth,
  // which is where the expected line numbers below come from.
  const std::string head = "' a\r\n\"Time\",\"Distance\",\"Speed\"\r\n\"sec\",\"m\",\"m/s\"\r\n";
  struct Case {
    const char* what;
    std::string text;
    int32_t error;
    const char* line;
  };
  const Case cases[] = {
      {"a short line", head + "1,2,3\r\n4,5\r\n", platform::err::kInputPastEndOfFile, "line 5"},
      {"cut inside its last line", head + "1,2,3\r\n4,5,6", platform::err::kInputPastEndOfFile, "line 5"},
      // Twenty thousand columns over three thousand short lines: sixty million values of a text far smaller.
      {"more values than the text can hold",
       [] {
         // The text comes to about 269 thousand characters, while sixty million values would need
         // at least two characters each, a digit and a separator. The refusal has to come from
         // these counts, naming the line of column names, before the first short state line is
         // reported as input past the end.
         std::string names, units, lines;
         for (int i = 0; i < 20000; ++i) names += std::string(i > 0 ? "," : "") + "\"Time\"";
         for (int i = 0; i < 20000; ++i) units += std::string(i > 0 ? "," : "") + "\"sec\"";
         for (int i = 0; i < 3000; ++i) lines += "1\r\n";
         return names + "\r\n" + units + "\r\n" + lines;
       }(),
       platform::err::kOutOfMemory, "line 1"},
      {"a field that is no number", head + "1,2,3\r\n4,x5,6\r\n", platform::err::kTypeMismatch, "line 5"},
      {"an empty field", head + "1,,3\r\n", platform::err::kTypeMismatch, "line 4"},
      {"an empty line among the states", head + "1,2,3\r\n\r\n4,5,6\r\n", platform::err::kInputPastEndOfFile, "line 5"},
      {"a column no channel has", "\"Time\",\"Grip\"\r\n\"sec\",\"\"\r\n1,2\r\n", platform::err::kInvalidProcedureCall,
       "line 1"},
      {"units not of the channel's class", "\"Time\",\"Speed\"\r\n\"sec\",\"kg\"\r\n1,2\r\n",
       velmora::err::kUnitsNotRecognised, "line 2"},
      {"no units line", "' a\r\n\"Time\"\r\n", platform::err::kInputPastEndOfFile, "line 3"},
      {"no states", head, platform::err::kInputPastEndOfFile, "line 4"},
      {"nothing but comments (an empty file too)", "' a\r\n' b\r\n", platform::err::kInputPastEndOfFile, "line 3"},
  };
  const std::string folder = project_ + "History/2024-03-05 14.07.09";
  fs::create_directories(folder);
  velmoraui::runfiles::WriteMetadata(folder + "/metadata.txt", 80);
  CRun run(program_->Engine().Services());
  // No none.evt exists, but usable metadata is enough for DataRead to accept the folder, and the
  // folder is what ResultsRead needs to find results.csv.
  ASSERT_TRUE(run.DataRead(folder, "none.evt", engine_));
  // Two channels by one state is unlike the catalogue-sized matrix a successful read gives, so
  // even a partly stored result would show in the comparison.
  platform::DoubleArray held(platform::Bounds{1, 2}, platform::Bounds{1, 1});
  held(1, 1) = 42;
  run.SetResults(held);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The same file is overwritten and the same run reused in each pass, so the held matrix has to
    // survive the whole series of refusals.
    WriteBytes(folder + "/results.csv", c.text);
    const testing_support::Raised r = testing_support::Catch([&] { run.ResultsRead(*channels_); });
    EXPECT_EQ(r.number, c.error) << r.description;
    EXPECT_NE(r.description.find(c.line), std::string::npos) << r.description;
    EXPECT_NE(r.description.find("results.csv"), std::string::npos) << r.description;
    EXPECT_TRUE(run.ResultsMatrix() == held) << "the results stay as they were";
  }
  fs::remove(folder + "/results.csv");
  EXPECT_EQ(testing_support::ErrorNumberOf([&] { run.ResultsRead(*channels_); }), platform::err::kFileNotFound);
  // This run has no folder, as neither DataRead nor DataWrite has succeeded on it, and it reports
  // the same error as a deleted file.
  EXPECT_EQ(testing_support::ErrorNumberOf([&] { CRun(program_->Engine().Services()).ResultsRead(*channels_); }),
            platform::err::kFileNotFound)
      << "a run never saved has no file";
}

TEST_F(RunRecord, AFolderWithoutUsableMetadataIsNoRunAndAMissingEventStillReads) {
  const std::string folder = project_ + "History/2024-03-05 14.07.09";
  fs::create_directories(folder);
  const std::pair<const char*, std::string> refused[] = {
      {"no metadata.txt", ""},
      {"another version", "[FILEVERSION]\tMETADATA 1.1\r\n[LAPTIME]\t80\r\n"},
      {"another type", "[FILEVERSION]\tUNITS 1.0\r\n[LAPTIME]\t80\r\n"},
      {"no lap time", "[FILEVERSION]\tMETADATA 1.0\r\n"},
      {"a lap time that is no number", "[FILEVERSION]\tMETADATA 1.0\r\n[LAPTIME]\t80x\r\n"},
      {"cut inside its lap time", "[FILEVERSION]\tMETADATA 1.0\r\n[LAPTIME]\t80.4"},
  };
  for (const auto& [what, text] : refused) {
    SCOPED_TRACE(what);
    // The file of the previous pass is removed first, so that an empty text really means no
    // metadata.txt rather than an empty one.
    fs::remove(folder + "/metadata.txt");
    if (!text.empty()) WriteBytes(folder + "/metadata.txt", text);
    CRun run(program_->Engine().Services());
    // A lap time of 12 differs from the 80 in the files, and the event's address is noted, so a
    // refusal that had already stored either one would be caught.
    run.SetLapTime(12);
    const velmora::SimEvent* event = run.SimEvent().get();
    EXPECT_FALSE(run.DataRead(folder, "event.evt", engine_));
    EXPECT_TRUE(run.Folder().empty());
    EXPECT_EQ(run.LapTime(), 12.0);
    EXPECT_EQ(run.SimEvent().get(), event);
  }
  // Readable metadata, but no event file of that name, or a name that is not a bare file name.
  velmoraui::runfiles::WriteMetadata(folder + "/metadata.txt", 81.25);
  // The event is put one level above the run folder, so "../event.evt" names a file that does
  // exist. That it stays unread shows the name itself is refused, while plain "event.evt" is
  // simply missing from the folder.
  fs::copy_file(eventFile_, project_ + "History/event.evt");
  for (const char* name : {"event.evt", "../event.evt", ""}) {
    SCOPED_TRACE(name);
    CRun run(program_->Engine().Services());
    ASSERT_TRUE(run.DataRead(folder, name, engine_));
    EXPECT_EQ(run.Folder(), folder);
    EXPECT_EQ(run.LapTime(), 81.25);
    EXPECT_TRUE(run.SimEvent()->Filepath().empty()) << "the event is left unread";
  }
}

TEST_F(RunRecord, AnEventThatCannotBeWrittenIsRefusedAndTheRunStaysUnsaved) {
  FakeLap(3);
  const std::string folder = velmoraui::runfolders::MakeRunFolder(project_, std::time(nullptr));
  const std::string projectBefore = program_->Engine().ProjectFolder();
  CRun unnamed(program_->Engine().Services());  // a new event: no file name at all
  // The event's missing file name is reported with an error of its own, distinct from the save
  // failure expected for the second run.
  EXPECT_EQ(testing_support::ErrorNumberOf([&] { unnamed.DataWrite(folder, engine_); }),
            platform::err::kBadFileNameOrNumber);
  CRun noModules(program_->Engine().Services());  // a file name, but modules without names: the event's save refuses
  // Writing the event once gives it a file name, which takes this run past the refusal met by the
  // unnamed one and on to the save itself.
  ASSERT_TRUE(noModules.SimEvent()->DataWrite(project_ + "loose.evt"));
  EXPECT_EQ(testing_support::ErrorNumberOf([&] { noModules.DataWrite(folder, engine_); }),
            platform::err::kPathFileAccessError);
  EXPECT_TRUE(unnamed.Folder().empty());
  EXPECT_TRUE(noModules.Folder().empty());
  // DataRead takes a folder without metadata.txt as no run, so leaving that file out keeps a
  // failed write from being read back as a saved run.
  EXPECT_FALSE(fs::exists(folder + "/metadata.txt"));
  // The project folder must be back in place after a failed write as well as after a successful
  // one.
  EXPECT_EQ(program_->Engine().ProjectFolder(), projectBefore);
}

}  // namespace
