// Unattended runs through the program's own routines: the command line's switches and their checks,
// the command-line sequence (old output removed, event opened, switches given to the opened event, run,
// export by base and format, scratch files, failure), and the auto-run poll with its request file.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>

#include "EventFiles.h"
#include "TestSupport.h"
#include "UiTestSupport.h"
#include "control/SimControl.h"
#include "event/SimEvent.h"
#include "foundation/DataChannel.h"
#include "foundation/DataChannels.h"
#include "platform/Settings.h"
#include "shell/ResultsExporter.h"
#include "shell/AutoRunFolder.h"
#include "shell/FileChecks.h"
#include "track/Track.h"
#include "utilities/CFileStream.h"

namespace {

namespace fs = std::filesystem;
using testing_support::Catch;
using testing_support::ReadBytes;
using testing_support::WriteBytes;
using ui_testing::Arguments;
using ui_testing::InOrder;
using ui_testing::RecordingExporter;
using velmoraui::StartMain;

/// A program with its engine started, an event on disk, a recording export and a run that fills the
/// engine's results as a lap would (or fails when asked to).
class Unattended : public ui_testing::ProgramTest {
protected:
  void SetUp() override {
    ProgramTest::SetUp();
    Started();
    fs::create_directories(home_.File("event"));
    eventFile_ = testing_support::WriteEventFiles(home_.File("event/"));
    program_->SetExporter(std::make_unique<RecordingExporter>(exports_));
    // The starter notes the tolerance and the retry flag at the moment of the run, before it may
    // raise. The tests thus see what the opened event held after the switches were applied, not
    // what was parsed.
    program_->SetRunStarter([this] {
      ++runs_;
      velmora::SimEvent& event = *program_->Engine().SimEvent();
      toleranceAtRun_ = event.SSAXIterationTolerance();
      retryAtRun_ = event.SSRetryFromStatic();
      // Raising here leaves the engine without new results, which is how the tests play a failed
      // or cancelled lap.
      if (runError_ != 0) platform::Raise(runError_, "StartMain.DoRun", "The lap simulation is not available");
      velmora::EngineSession& engine = program_->Engine().Session();
      const int32_t states = event.TrackModule().SegmentCount();
      // The second dimension runs to the number of track segments, so the last state can be
      // indexed by that number itself.
      platform::DoubleArray results(platform::Bounds{0, 298}, platform::Bounds{0, states});
      results(program_->Engine().Channels().Item(platform::Variant("QTIS"))->Index(), states) = 83.4567;
      engine.ResultsState0() = results;
      // The results are marked good only after they have been stored.
      engine.SetDataGood(true);
    });
  }
  /// Parses the arguments into a program that has read no command line yet; what it raised.
  testing_support::Raised Parse(const std::vector<std::string>& args) {
    // An earlier Parse may have set NoGui. Left standing, it could make a command line without
    // /no_gui answer for an output path that it does not need.
    program_->App().NoGui = false;
    return Catch([&] { program_->CommandLineParse(Arguments(args)); });
  }
  // A failed ASSERT in this helper returns from the helper alone, so the calling test goes on and
  // may then report follow-up failures.
  void NoGuiRun(const std::string& output) {
    ASSERT_EQ(Parse({"/no_gui", "/input_filepath", eventFile_, "/output_filepath", output}).number, 0);
  }

  std::string eventFile_;
  // The recording exporter is built on this vector, and the tests read its calls from here. A test
  // that exports more than once clears it between rounds.
  std::vector<RecordingExporter::Call> exports_;
  int runs_ = 0;
  // Any value but 0 is raised by the run starter as the error number of the lap.
  int32_t runError_ = 0;
  // No valid tolerance is -1, since the switch takes only numbers above 0, so this value shows
  // that no run has happened.
  double toleranceAtRun_ = -1;
  bool retryAtRun_ = false;
};

TEST_F(Unattended, BadSwitchesAreRefusedWithTheirMessages) {
  fs::create_directories(home_.File("out"));
  const std::string out = home_.File("out/result.csv");
  WriteBytes(home_.File("target.csv"), "someone else's");
  // The link points to an existing file of someone else, which an export written through the link
  // would overwrite.
  fs::create_symlink(home_.File("target.csv"), home_.File("out/link.csv"));
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string description;
  };
  // Builds the refusal text shared by both paths, so that a row spells out just the path and the
  // reason.
  const auto invalid = [](const char* which, const std::string& path, const std::string& why) {
    return std::string("Invalid ") + which + " filepath specified: " + path + " (" + why + ")";
  };
  // A row departs from an acceptable command line in one respect, so its message can be traced to
  // that one fault. The rows without /no_gui show that tolerance and flag are checked for windowed
  // starts as well, and "0,1" that a decimal comma is not accepted.
  const Case cases[] = {
      {"missing input", {"/no_gui", "/input_filepath", home_.File("none.evt"), "/output_filepath", out},
       invalid("input", home_.File("none.evt"), "no file is there")},
      {"a folder as input", {"/no_gui", "/input_filepath", home_.File("event"), "/output_filepath", out},
       invalid("input", home_.File("event"), "it is a folder, not a file")},
      {"a pattern as input", {"/no_gui", "/input_filepath", home_.File("event/*.evt"), "/output_filepath", out},
       invalid("input", home_.File("event/*.evt"), "no file is there")},
      {"input below a file", {"/no_gui", "/input_filepath", eventFile_ + "/x.evt", "/output_filepath", out},
       invalid("input", eventFile_ + "/x.evt", "no file is there")},
      {"output folder missing", {"/no_gui", "/input_filepath", eventFile_, "/output_filepath", home_.File("no/x.csv")},
       invalid("output", home_.File("no/x.csv"), "its folder " + home_.File("no") + " does not exist")},
      {"output is a link", {"/no_gui", "/input_filepath", eventFile_, "/output_filepath", home_.File("out/link.csv")},
       invalid("output", home_.File("out/link.csv"), "it is a link, and an export is never written through one")},
      {"output is a folder", {"/no_gui", "/input_filepath", eventFile_, "/output_filepath", home_.File("out")},
       invalid("output", home_.File("out"), "it is a folder, not a file")},
      {"output ends in a separator", {"/no_gui", "/input_filepath", eventFile_, "/output_filepath", home_.File("out/")},
       invalid("output", home_.File("out/"), "it names a folder, not a file")},
      {"switch without its value", {"/no_gui", "/input_filepath", eventFile_, "/output_filepath"},
       "No value given for command line switch /output_filepath"},
      {"unknown switch", {"/no_gui", "/input_filepath", eventFile_, "/output_filepath", out, "/fast"},
       "Unknown command line switch: /fast"},
      {"no input without windows", {"/no_gui", "/output_filepath", out}, "No input filepath specified"},
      {"no output without windows", {"/no_gui", "/input_filepath", eventFile_}, "No output filepath specified"},
      {"tolerance of 0", {"/no_gui", "/input_filepath", eventFile_, "/output_filepath", out, "/ax_iteration_tolerance", "0"},
       "Invalid AX iteration tolerance specified: it must be a number above 0"},
      {"negative tolerance", {"/input_filepath", eventFile_, "/ax_iteration_tolerance", "-0.1"},
       "Invalid AX iteration tolerance specified: it must be a number above 0"},
      {"tolerance in another format", {"/input_filepath", eventFile_, "/ax_iteration_tolerance", "0,1"},
       "Invalid AX iteration tolerance specified: it must be a number above 0"},
      {"flag that is none", {"/input_filepath", eventFile_, "/retry_from_static", "maybe"},
       "Invalid retry from static flag specified: maybe"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const testing_support::Raised r = Parse(c.args);
    // The refusals share the number 10000; the description alone tells them apart, which is why it
    // is compared in full.
    EXPECT_EQ(r.number, 10000);
    EXPECT_EQ(r.description, c.description);
  }
}

TEST_F(Unattended, GoodSwitchesFillTheRecord) {
  fs::create_directories(home_.File("out"));
  // The switches are written in mixed case on purpose: their names are matched whatever the case,
  // while the paths that follow keep their spelling.
  ASSERT_EQ(Parse({"/NO_GUI", "/Input_FilePath", eventFile_, "/output_filepath", home_.File("out/r.csv"),
                   "/ax_iteration_tolerance", "0.05", "/Fail_On_Invalid_Data", "/retry_from_static", "False"})
                .number,
            0);
  // This is a reference to the program's own record, so the checks after the second Parse below
  // see the new values through it.
  const velmoraui::AppSetting& a = program_->App();
  EXPECT_TRUE(a.NoGui);
  // No switch asks for this one; it comes with the command line itself.
  EXPECT_TRUE(a.DontLoadLastEvent);
  EXPECT_EQ(a.InputFilePath, eventFile_);
  EXPECT_EQ(a.OutputFilePath, home_.File("out/r.csv"));
  EXPECT_EQ(a.AXIterationTolerance, 0.05);
  EXPECT_FALSE(a.RetryFromStatic);
  EXPECT_TRUE(a.FailOnInvalidData);
  // Without windows nothing else is required; the switches are read and nothing runs.
  EXPECT_EQ(Parse({"/input_filepath", eventFile_}).number, 0);
  EXPECT_FALSE(a.FailOnInvalidData) << "each command line says it again";
  EXPECT_EQ(Parse({}).number, 0);
  // Parsing alone must not start a run; that is left to CommandLineProcess.
  EXPECT_EQ(runs_, 0);
}

/// Every file of a folder (links as links) with its bytes.
std::map<std::string, std::string> FolderSnapshot(const std::string& folder) {
  // Maps each path to its bytes, so that two snapshots compare equal only if no file was added,
  // removed or changed. Folders as such are not recorded.
  std::map<std::string, std::string> files;
  // The iterator does not descend into linked folders by default, so a link is noted by its target
  // and the files behind it are left out.
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (entry.is_symlink()) files[entry.path().string()] = "-> " + fs::read_symlink(entry.path()).string();
    else if (entry.is_regular_file()) files[entry.path().string()] = ReadBytes(entry.path().string());
  return files;
}

TEST_F(Unattended, AnOutputThatTheRunReadsIsRefusedBeforeAnythingIsTouched) {
  const std::string folder = home_.File("event/");
  // A hard link is a second name for the same file. No comparison of paths can tell that, so the
  // check has to compare the files themselves.
  fs::create_hard_link(eventFile_, home_.File("hard link.evt"));
  fs::create_directory_symlink(home_.File("event"), home_.File("by link"));
  struct Case {
    const char* what;
    std::string output;
    std::string named;  // the file of the event the refusal names
    bool beforeOpening;  // refused before the event is opened (known from the event file alone)
  };
  // The event file and the modules it names are known before the event is opened. The tyre file is
  // named inside a module, so that refusal can come only after the event has been loaded, yet
  // still before anything is removed.
  const Case cases[] = {
      {"the event file", eventFile_, eventFile_, true},
      {"the event file spelt another way", folder + "../event/./event.evt", eventFile_, true},
      {"the event file through a linked folder", home_.File("by link/event.evt"), eventFile_, true},
      {"a hard link to the event file", home_.File("hard link.evt"), eventFile_, true},
      {"a module file", folder + "chassis.cha", folder + "chassis.cha", true},
      {"a module file spelt another way", home_.File("by link/../event/track.trk"), folder + "track.trk", true},
      {"a component file a module names", folder + "tyre.td1", folder + "tyre.td1", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::map<std::string, std::string> before = FolderSnapshot(folder);
    // This is the length of the log so far. The search below starts there, because the log also
    // holds the text of the earlier rounds.
    const std::size_t loadsBefore = LogText().size();
    NoGuiRun(c.output);
    const testing_support::Raised r = Catch([&] { program_->CommandLineProcess(); });
    EXPECT_EQ(r.number, 10000);
    // A result of 0 means that the description begins with this text; the parts after it are
    // checked on their own.
    EXPECT_EQ(r.description.find("Invalid output filepath specified: " + c.output + " is "), 0u) << r.description;
    EXPECT_NE(r.description.find(" " + c.named + ", which the run reads; nothing was removed or replaced"),
              std::string::npos)
        << r.description;
    EXPECT_EQ(FolderSnapshot(folder), before) << "every file of the event is as it was";
    EXPECT_TRUE(fs::exists(home_.File("hard link.evt")));
    // Both sides are truth values: the loading line has to be missing exactly in the rows that are
    // refused before opening.
    EXPECT_EQ(LogText().find("Loading from command line input file path", loadsBefore) == std::string::npos,
              c.beforeOpening);
    EXPECT_EQ(runs_, 0);
    EXPECT_TRUE(exports_.empty());
  }
  // Beside the event under a name of its own, the output is the run's to write.
  NoGuiRun(folder + "results.csv");
  // The folder itself is not forbidden: a name that belongs to none of the event's files is
  // accepted, and the run goes ahead.
  EXPECT_EQ(Catch([&] { program_->CommandLineProcess(); }).number, 0);
  EXPECT_EQ(runs_, 1);
}

// The files the program itself reads or keeps beside the event, in its History, its settings and its own
// folders are never an output: refused before anything is touched, naming the file, each left as it was.
TEST_F(Unattended, AnOutputThatTheProgramKeepsIsRefusedBeforeAnythingIsTouched) {
  const std::string folder = home_.File("event/");
  // The folder of one saved run, laid out under History beside the event, gives the results row a
  // real place to point to.
  const std::string run = folder + "History/2024-03-05 14.07.09/";
  fs::create_directories(run);
  const velmora::EngineServices& engine = program_->Engine().Services();
  const std::string settings = platform::SettingsFile("Velmora2");
  // The settings file gets an entry of its own, because it cannot be filled with a marker text as
  // the other files are.
  platform::SaveSetting("Velmora2", "Settings", "Kept", "yes");
  struct Case {
    const char* what;
    std::string output;
    const char* said;
  };
  const Case cases[] = {
      {"the units file", folder + "units.dat", "the project's units file"},
      {"the channel display file", folder + "channel.dat", "the project's channel display file"},
      {"the imported channel display file", folder + "channelimp.dat", "imported channel display file"},
      {"the sweep settings", folder + "sweepsettings.dat", "the project's sweep settings"},
      {"the run log", folder + "log.txt", "the run log"},
      {"the run log history", folder + "log history.txt", "the run log history"},
      {"a saved run's results", run + "results.csv", "in the run history"},
      {"the user's settings file", settings, "in the settings folder"},
      {"the view definitions", engine.SettingsFolder() + "customgroups.dat", "in the engine's settings folder"},
      {"the program's start-up log", engine.DiagnosticsFolder() + "log ui startup.txt", "diagnostics folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The marker names the row, so the bytes read back prove that this very file survived. The
    // settings file is left out, as overwriting it would destroy the store that the program works
    // with.
    if (c.output != settings) WriteBytes(c.output, std::string("kept: ") + c.what);
    NoGuiRun(c.output);
    const testing_support::Raised r = Catch([&] { program_->CommandLineProcess(); });
    EXPECT_EQ(r.number, 10000);
    EXPECT_EQ(r.description.find("Invalid output filepath specified: " + c.output + " is "), 0u) << r.description;
    EXPECT_NE(r.description.find(c.said), std::string::npos) << r.description;
    EXPECT_NE(r.description.find("which the program reads or keeps; nothing was removed or replaced"), std::string::npos)
        << r.description;
    if (c.output != settings) {
      EXPECT_EQ(ReadBytes(c.output), std::string("kept: ") + c.what);
    }
    // Checked in every round, since a refusal about some other file must not disturb the settings
    // either.
    EXPECT_NE(ReadBytes(settings).find("Kept=yes"), std::string::npos) << "the settings are as they were";
    EXPECT_EQ(runs_, 0);
    EXPECT_TRUE(exports_.empty());
  }
}

TEST_F(Unattended, AnEventThatFailsToOpenLeavesAnOldOutputBesideItAndRemovesOneElsewhere) {
  // The open fails on a module; the files that module names cannot be known, and all of them would lie in
  // the event's folder.
  testing_support::WriteBytes(home_.File("event/aero.aro"), "[FILEVERSION]\tAERO 9.9\r\n");
  const std::string beside = home_.File("event/old results.csv");
  const std::string elsewhere = home_.File("old results.csv");
  // The same failure meets two old outputs. In the event's folder the file might be one that the
  // broken module names, so it stays; elsewhere it cannot be, so it is removed and no caller takes
  // it for new results.
  for (const std::string& out : {beside, elsewhere}) {
    SCOPED_TRACE(out);
    WriteBytes(out, "results of an earlier run");
    NoGuiRun(out);
    const testing_support::Raised r = Catch([&] { program_->CommandLineProcess(); });
    EXPECT_EQ(r.description, "The event could not be opened: " + eventFile_);
    // The file is expected to exist only in the round where it lies beside the event.
    EXPECT_EQ(fs::exists(out), out == beside);
  }
}

TEST(FileChecks, SameFileComparesFilesNotSpellings) {
  testing_support::ScratchFolder dir;
  WriteBytes(dir.File("a.txt"), "same");
  // The second file has the same bytes on purpose: a comparison by content would wrongly call the
  // two the same.
  WriteBytes(dir.File("b.txt"), "same");
  fs::create_hard_link(dir.File("a.txt"), dir.File("hard.txt"));
  fs::create_symlink(dir.File("a.txt"), dir.File("soft.txt"));
  fs::create_directory(dir.File("sub"));
  fs::create_directory_symlink(dir.File("sub"), dir.File("linked"));
  struct Case {
    const char* what;
    std::string a, b;
    bool same;
  };
  // Existing files are the same when they are one file on disk, whichever name or link leads
  // there. A missing file has no identity to compare, so two missing paths count as the same when
  // they resolve to one place, even through a linked folder. An empty path matches nothing here.
  const Case cases[] = {
      {"one file by two spellings", dir.File("a.txt"), dir.File("sub/../a.txt"), true},
      {"a hard link", dir.File("a.txt"), dir.File("hard.txt"), true},
      {"a symbolic link and its file", dir.File("soft.txt"), dir.File("a.txt"), true},
      {"two files of the same text", dir.File("a.txt"), dir.File("b.txt"), false},
      {"a missing path and a file", dir.File("missing.txt"), dir.File("a.txt"), false},
      {"one missing file by two spellings", dir.File("sub/new.txt"), dir.File("./sub/../sub/new.txt"), true},
      {"one missing file through a linked folder", dir.File("linked/new.txt"), dir.File("sub/new.txt"), true},
      {"two missing files", dir.File("sub/new.txt"), dir.File("sub/other.txt"), false},
      {"an empty path", "", dir.File("a.txt"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(velmoraui::FileChecks::SameFile(c.a, c.b), c.same);
    // Swapping the arguments catches a check that treats just one side as possibly missing or
    // linked.
    EXPECT_EQ(velmoraui::FileChecks::SameFile(c.b, c.a), c.same) << "either way round";
  }
}

TEST_F(Unattended, ExportFollowsBaseAndFormat) {
  struct Case {
    int32_t base, format;
    bool formatted;
    double step;
  };
  // Base 0 with format 1 gives the plain export. The other rows are formatted, and the base picks
  // the step: 1 takes the time step 0.05, 2 takes the distance step 2.5, and 0 has none and passes
  // 0. With base 2 the step is 2.5 in both formats.
  const Case cases[] = {{0, 1, false, 0}, {1, 1, true, 0.05}, {2, 1, true, 2.5}, {0, 2, true, 0}, {2, 2, true, 2.5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.base) + "/" + std::to_string(c.format));
    // Calls pile up over the rounds, so without this the count of one below would fail from the
    // second round on.
    exports_.clear();
    const std::string out = home_.File("result.txt");
    NoGuiRun(out);
    // The export preferences are set on the record directly after parsing, as the command line has
    // no switch for them in these tests.
    velmoraui::AppSetting& a = program_->App();
    a.AutoExportBase = c.base;
    a.AutoExportFormat = c.format;
    a.AutoExportStepTime = 0.05;
    a.AutoExportStepDistance = 2.5;
    ASSERT_EQ(Catch([&] { program_->CommandLineProcess(); }).number, 0);
    ASSERT_EQ(exports_.size(), 1u);
    EXPECT_EQ(exports_[0].path, out);
    EXPECT_EQ(exports_[0].formatted, c.formatted);
    // The plain export is checked for its header alone; format, base and step are compared only
    // for the formatted one.
    if (!c.formatted) {
      EXPECT_TRUE(exports_[0].header);
    } else {
      EXPECT_EQ(exports_[0].format, c.format);
      EXPECT_EQ(exports_[0].base, c.base);
      EXPECT_EQ(exports_[0].step, c.step);
    }
  }
  // The order matters more than the presence: the event has to be loaded before the run, and the
  // run finished before the export starts.
  EXPECT_TRUE(InOrder(LogText(), {"Loading from command line input file path: " + eventFile_ + "...",
                                  "...Finished loading from command line input file path",
                                  "Starting command line simulation run...", "...Finished  command line simulation run",
                                  "Starting export to " + home_.File("result.txt") + "...", "...Finished export"}));
  EXPECT_EQ(LogText().find("Fatal errors during run"), std::string::npos);
  EXPECT_TRUE(program_->App().ResultsAvailable);
}

/// What Python's csv module reads of a comma-separated export: "rows columns" of the records after the
/// comment and "$" lines when every record has as many fields as the first and every value below the
/// names and units is a number, else Python's complaint.
std::string ReadWithPythonCsv(const std::string& script, const std::string& path) {
  // The raw string hands the backslashes to Python unchanged, so that Python itself reads them as
  // CR LF. Row 0 holds the names and row 1 the units, so the numbers are checked from row 2 on.
  WriteBytes(script, R"(import csv, sys
lines = open(sys.argv[1], newline="").read().split("\r\n")
assert lines[-1] == "", "the file ends with CR LF"
body = [l for l in lines[:-1] if not l.startswith("' ") and not l.startswith("$")]
rows = list(csv.reader(body))
assert all(len(r) == len(rows[0]) for r in rows), "records of one length"
[float(v) for r in rows[2:] for v in r]
print(len(rows), len(rows[0]))
)");
  // Standard error is joined to the output, so a failed assertion in the script comes back as text
  // and shows up in the comparison. The quotes keep paths with spaces in one piece.
  FILE* pipe = ::popen(("python3 '" + script + "' '" + path + "' 2>&1").c_str(), "r");
  if (pipe == nullptr) return "python3 could not be started";
  std::string out;
  char buf[256];
  while (std::fgets(buf, sizeof buf, pipe) != nullptr) out += buf;
  ::pclose(pipe);
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  // The line break that print adds has been cut off, which lets the caller compare with a bare
  // "rows columns".
  return out;
}

TEST_F(Unattended, TheEnginesExportWritesTheFileTheCallerNamed) {
  // The engine's own exporter takes the place of the recording one, so this test looks at a real
  // file.
  program_->SetExporter(std::make_unique<velmoraui::EngineResultsExporter>(program_->Engine()));
  const std::string out = home_.File("result.csv");
  NoGuiRun(out);
  ASSERT_EQ(Catch([&] { program_->CommandLineProcess(); }).number, 0);
  const std::string text = ReadBytes(out);
  // Without windows the default export is comma-separated by state, with the tool's "$" lines.
  EXPECT_NE(text.find("\r\n$ LENGTH = mm\r\n"), std::string::npos) << text.substr(0, 400);
  const int32_t states = program_->Engine().SimEvent()->TrackModule().SegmentCount();
  // GTEST_SKIP leaves the test at once, so a check that needs no python3 and must run everywhere
  // belongs above this line.
  if (std::system("python3 -c '' >/dev/null 2>&1") != 0) GTEST_SKIP() << "python3 is not available";
  const std::string read = ReadWithPythonCsv(home_.File("read.py"), out);
  // The expected width is counted from the engine's channels: the visible ones whose short name
  // does not contain IMP_. A channel added to the engine therefore needs no change here.
  std::size_t columns = 0;
  for (const auto& channel : program_->Engine().Channels())
    if (channel->ShortName().find("IMP_") == std::string::npos && channel->IsVisible()) ++columns;
  // A track of 10 segments, for example, must give 12 rows: names, units and 10 records.
  EXPECT_EQ(read, std::to_string(states + 2) + " " + std::to_string(columns)) << "names, units and one record per segment";

  // A format the engine does not know is refused, and the file the caller named is not made.
  fs::remove(out);
  program_->App().AutoExportFormat = 3;
  NoGuiRun(out);
  // The error comes out under its own number 380, not under the 10000 of the command line's
  // refusals.
  EXPECT_EQ(Catch([&] { program_->CommandLineProcess(); }).number, 380);
  EXPECT_FALSE(fs::exists(out));
}

TEST_F(Unattended, ARunWithoutResultsFailsAndLeavesNoOutput) {
  const std::string out = home_.File("result.csv");
  // An output from before is put in place to show that a failed run does not leave it behind to be
  // taken for its own.
  WriteBytes(out, "results of an earlier run");
  NoGuiRun(out);
  // The value is too large for a positive int32_t. The cast gives -2147187648, which is the number
  // that the log and the warning below have to show.
  runError_ = static_cast<int32_t>(0x80048440u);
  const testing_support::Raised r = Catch([&] { program_->CommandLineProcess(); });
  EXPECT_EQ(r.number, 10000);
  // The caller gets the error of the whole sequence, not the one raised in the run. The cause is
  // found in the log and in what the host was handed.
  EXPECT_EQ(r.source, "StartMain.CommandLineProcess");
  EXPECT_EQ(r.description, "Fatal errors during run");
  // The run was really tried, so the failure does not come from a refusal before it.
  EXPECT_EQ(runs_, 1);
  EXPECT_TRUE(exports_.empty());
  EXPECT_FALSE(fs::exists(out)) << "the old output is gone before the run";
  const std::string log = LogText();
  EXPECT_TRUE(InOrder(log, {"Starting command line simulation run...", "There was an error during the run.",
                            "The lap simulation is not available (error -2147187648)",
                            "...Finished  command line simulation run", "Fatal errors during run"}));
  EXPECT_NE(log.find("Message box: Condition:  There was an error during the run."), std::string::npos) << log;
  // The cause reaches the host too (without windows: standard error), once.
  ASSERT_EQ(host_.notShown.size(), 1u);
  EXPECT_EQ(host_.notShown[0].title, "Warning");
  EXPECT_NE(host_.notShown[0].prompt.find("The lap simulation is not available (error -2147187648)"), std::string::npos);
  EXPECT_FALSE(program_->App().ResultsAvailable);
}

TEST_F(Unattended, SwitchesTakeEffectOnTheOpenedEvent) {
  struct Case {
    std::vector<std::string> extra;
    double tolerance;
    bool retry;
  };
  // The event file holds the tolerance 0.2 and no retry from the static state.
  const Case cases[] = {{{}, 0.2, false},
                        {{"/ax_iteration_tolerance", "0.05"}, 0.05, false},
                        {{"/retry_from_static", "1"}, 0.2, true},
                        {{"/retry_from_static", "True", "/ax_iteration_tolerance", "1e-3"}, 0.001, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.extra.empty() ? "none" : c.extra[0]);
    // A new record filled from the stored settings clears the switches of the round before;
    // otherwise a retry flag or tolerance would carry over into a row that does not give it.
    program_->App() = velmoraui::AppSetting{};
    program_->AppSettingsGet();
    // Neither the event file nor any row holds 0.7. If the run saw it, the event in memory would
    // have been used in place of the one opened from the file.
    program_->Engine().SimEvent()->SetSSAXIterationTolerance(0.7);
    std::vector<std::string> args = {"/no_gui", "/input_filepath", eventFile_, "/output_filepath", home_.File("r.csv")};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    ASSERT_EQ(Parse(args).number, 0);
    ASSERT_EQ(Catch([&] { program_->CommandLineProcess(); }).number, 0);
    // Without its switch the event keeps the 0.2 of its file; with it the switch wins, and "1e-3"
    // is read as 0.001. A switch given alone leaves the other setting untouched.
    EXPECT_EQ(toleranceAtRun_, c.tolerance);
    EXPECT_EQ(retryAtRun_, c.retry);
  }
}

TEST_F(Unattended, AnEventThatCannotBeOpenedIsNotRun) {
  // The file exists, so parsing accepts it. Its first line announces a track and not an event, so
  // the failure comes only when it is opened.
  WriteBytes(home_.File("broken.evt"), "[FILEVERSION]\tTRACK 2.0\r\n");
  ASSERT_EQ(Parse({"/no_gui", "/input_filepath", home_.File("broken.evt"), "/output_filepath", home_.File("r.csv")})
                .number,
            0);
  const testing_support::Raised r = Catch([&] { program_->CommandLineProcess(); });
  EXPECT_EQ(r.number, 10000);
  EXPECT_EQ(r.description, "The event could not be opened: " + home_.File("broken.evt"));
  EXPECT_EQ(runs_, 0);
  EXPECT_NE(LogText().find("There was an error while opening the Event"), std::string::npos) << LogText();
  // Quiet mode has to be ended on the failing path as well, or later messages would stay hidden.
  EXPECT_FALSE(program_->Messages().QuietMode());
  EXPECT_TRUE(host_.boxes.empty()) << "nothing is shown while the event loads quietly";
}

TEST_F(Unattended, ScratchFilesGoOnlyAsRegularFilesDirectlyInTheProjectFolder) {
  const std::string project = home_.File("event/");
  WriteBytes(project + "VLTMP1.tmp", "x");
  // The bare prefix with nothing after it counts as a scratch file too.
  WriteBytes(project + "VLTMP", "x");
  WriteBytes(project + "vltmp2.tmp", "x");
  WriteBytes(project + "XVLTMP3", "x");
  // The folder's name fits the pattern, but it is no regular file, so it has to stay along with
  // what is in it.
  fs::create_directories(project + "VLTMPdir");
  WriteBytes(project + "VLTMPdir/VLTMP4", "x");
  fs::create_directories(project + "sub");
  WriteBytes(project + "sub/VLTMP5", "x");
  WriteBytes(home_.File("precious.txt"), "x");
  // The link's name fits as well. Neither the link may go nor the file outside the project that it
  // points to.
  fs::create_symlink(home_.File("precious.txt"), project + "VLTMPlink");
  NoGuiRun(home_.File("r.csv"));
  ASSERT_EQ(Catch([&] { program_->CommandLineProcess(); }).number, 0);
  EXPECT_FALSE(fs::exists(project + "VLTMP1.tmp"));
  EXPECT_FALSE(fs::exists(project + "VLTMP"));
  // These stay for different reasons: lower case, a prefix that is not at the start, a place below
  // the project folder, a link, and the event itself.
  for (const char* kept : {"vltmp2.tmp", "XVLTMP3", "VLTMPdir/VLTMP4", "sub/VLTMP5", "VLTMPlink", "event.evt"}) {
    SCOPED_TRACE(kept);
    // symlink_status looks at the link itself, whereas a plain exists would follow it and answer
    // for its target.
    EXPECT_TRUE(fs::exists(fs::symlink_status(project + kept)));
  }
  EXPECT_TRUE(fs::exists(home_.File("precious.txt")));
}

/// The auto-run poll, fed with request files in the private request folder.
class AutoRun : public Unattended {
protected:
  std::string Folder() const { return velmoraui::AutoRunRequestFolder(program_->Engine()); }
  std::string Request() const { return Folder() + velmoraui::kAutoRunRequestFile; }
  // An empty input leaves the field out of the request altogether, which is not the same as a
  // field with an empty value. The failing request below relies on that.
  void WriteRequest(const std::string& input, const std::string& output) {
    bku::CFileStream stream;
    stream.Initialise("", std::vector<std::string>{});
    if (!input.empty()) stream.AddField("INPUT_FILEPATH", platform::Variant(input));
    stream.AddField("OUTPUT_FILEPATH", platform::Variant(output));
    ASSERT_TRUE(stream.FileWrite(Request(), false));
  }
  void SetUp() override {
    // The folder is set to mode 0700 after this, whatever the umask gave it, because the poll
    // refuses a folder that others may write to.
    Unattended::SetUp();
    ::chmod(Folder().c_str(), 0700);
  }
};

TEST_F(AutoRun, ARequestIsRunExportedAndDeleted) {
  const std::string out = home_.File("auto.csv");
  // The old text differs from what the recording exporter writes, so the later check for
  // "exported" shows that the file was replaced.
  WriteBytes(out, "stale");
  WriteRequest(eventFile_, out);
  program_->AutoRunPoll();
  EXPECT_EQ(runs_, 1);
  ASSERT_EQ(exports_.size(), 1u);
  EXPECT_TRUE(exports_[0].formatted) << "an auto run exports in the automatic export's format";
  EXPECT_EQ(ReadBytes(out), "exported");
  // The request has to go once it is served, or the next poll would run it again.
  EXPECT_FALSE(fs::exists(Request()));
  // The poll leaves auto run on and ready for the next request, while AutoRunning, which belongs
  // to the one run, is off again.
  EXPECT_TRUE(program_->App().AutoRun);
  EXPECT_FALSE(program_->App().AutoRunning);
  EXPECT_TRUE(host_.boxes.empty());
}

TEST_F(AutoRun, ARequestForAnOutputTheProgramKeepsIsRefusedAndTheFileKept) {
  const std::string units = home_.File("event/units.dat");
  WriteBytes(units, "the project's units");
  WriteRequest(eventFile_, units);
  program_->AutoRunPoll();
  EXPECT_EQ(runs_, 0);
  EXPECT_EQ(ReadBytes(units), "the project's units");
  // The refusal reaches the user as a message box here, unlike in the runs without windows, where
  // the error goes to the caller.
  ASSERT_EQ(host_.boxes.size(), 1u);
  EXPECT_NE(host_.boxes[0].prompt.find("which the program reads or keeps"), std::string::npos) << host_.boxes[0].prompt;
  // A refused request is deleted too, so that it is not taken up and refused again at every poll.
  EXPECT_FALSE(fs::exists(Request()));
}

TEST_F(AutoRun, AFailedRunLeavesNoOutputAndAutoRunOn) {
  const std::string out = home_.File("auto.csv");
  WriteBytes(out, "stale");
  WriteRequest(eventFile_, out);
  runError_ = static_cast<int32_t>(0x80048437u);  // the user's cancel: silent
  program_->AutoRunPoll();
  EXPECT_FALSE(fs::exists(out)) << "a caller never reads stale results";
  EXPECT_FALSE(fs::exists(Request()));
  // A run that fails does not end auto run: the request itself was sound, and further ones are
  // still served. The next test shows the requests that do switch it off.
  EXPECT_TRUE(program_->App().AutoRun);
  EXPECT_NE(LogText().find("Fatal errors during run"), std::string::npos);
}

TEST_F(AutoRun, AFailingRequestIsReportedAndTurnsAutoRunOff) {
  struct Case {
    const char* what;
    std::string input;
    const char* message;
  };
  // The messages are compared as beginnings only, since the second goes on with the path. The
  // first row leaves out the input field, which the program needs in lap mode.
  const Case cases[] = {
      {"no input in lap mode", "", "Auto run failed with error: Badly formed command line arguments\rAuto run will be turned off"},
      {"an event that cannot be opened", home_.File("none.evt"),
       "Auto run failed with error: The event could not be opened: "},
  };
  // The host keeps its boxes over the rounds. The count goes up inside the assertion below, so
  // each round has to add exactly one.
  std::size_t box = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteRequest(c.input, home_.File("auto.csv"));
    // The round before has turned auto run off, so it is switched on again for its end to be seen.
    program_->App().AutoRun = true;
    program_->AutoRunPoll();
    EXPECT_FALSE(program_->App().AutoRun);
    EXPECT_FALSE(program_->App().AutoRunning);
    EXPECT_FALSE(fs::exists(Request()));
    // Shown once the auto run is over, with the warning symbol.
    ASSERT_EQ(host_.boxes.size(), ++box);
    EXPECT_EQ(host_.boxes.back().prompt.find(c.message), 0u) << host_.boxes.back().prompt;
    EXPECT_EQ(host_.boxes.back().style, 48);
    EXPECT_EQ(runs_, 0);
  }
}

TEST_F(AutoRun, OnlyTheUsersOwnRequestInAPrivateFolderIsServed) {
  // A folder others may write to: the request is refused and left where it is.
  WriteRequest(eventFile_, home_.File("auto.csv"));
  ::chmod(Folder().c_str(), 0777);
  program_->AutoRunPoll();
  EXPECT_EQ(runs_, 0);
  // In contrast to a request that is read and fails, this one is not deleted: the program does not
  // touch what it finds in a folder open to others.
  EXPECT_TRUE(fs::exists(Request()));
  EXPECT_FALSE(program_->App().AutoRun);
  ASSERT_EQ(host_.boxes.size(), 1u);
  EXPECT_NE(host_.boxes[0].prompt.find("The auto-run request folder is not private to the user"), std::string::npos);

  // A link in place of the request: refused, and neither the link nor its target is touched.
  ::chmod(Folder().c_str(), 0700);
  // The request itself is moved away and linked back under its old name. Its content is still good
  // and the folder private again, so only the link can be the reason for the refusal.
  fs::rename(Request(), home_.File("elsewhere.txt"));
  fs::create_symlink(home_.File("elsewhere.txt"), Request());
  program_->AutoRunPoll();
  EXPECT_EQ(runs_, 0);
  // is_symlink looks at the link itself, so this holds only if the link was neither removed nor
  // replaced by a file.
  EXPECT_TRUE(fs::is_symlink(Request()));
  EXPECT_TRUE(fs::exists(home_.File("elsewhere.txt")));
  // The second box comes on top of the one from the open folder above, as the host is not cleared
  // in between.
  ASSERT_EQ(host_.boxes.size(), 2u);
  EXPECT_NE(host_.boxes[1].prompt.find("The auto-run request is not a file of the user's own"), std::string::npos);
}

TEST_F(AutoRun, TheEnginesRequestIsServedFromTheFolderBothSidesName) {
  // The program runs already (this very process, under its own name) with its auto run on.
  velmora::SimControl& engine = program_->Engine();
  // On Linux /proc/self/exe is a link to the running executable. With its file name the engine
  // finds this test process when it looks for the program.
  engine.SetAutoRunProgramName(fs::read_symlink("/proc/self/exe").filename().string());
  // The engine and the program share this stored setting, so it has to say True before the engine
  // is asked to hand over a request.
  platform::SaveSetting("Velmora2", "Settings", "AutoRun", "True");
  int completed = 0;
  engine.AutoRunComplete.Subscribe([&] { ++completed; });
  const std::string out = home_.File("auto.csv");
  ASSERT_TRUE(engine.AutoRun(eventFile_, out));
  // Both sides work out the path for themselves. If they differed, the request would lie where the
  // poll does not look.
  EXPECT_EQ(engine.AutoRunRequestPath(), Request());

  program_->AutoRunPoll();
  EXPECT_EQ(runs_, 1);
  ASSERT_EQ(exports_.size(), 1u);
  EXPECT_EQ(exports_[0].path, out);
  EXPECT_FALSE(fs::exists(Request()));
  // The timer is moved on by hand to its next due time, so the test does not wait. By then the
  // poll has deleted the request, and the engine reports completion once.
  engine.Timer().Tick(engine.Timer().NextTickTime());
  EXPECT_EQ(completed, 1);
  engine.AutoRunEnd();  // a program the engine did not start goes on
  // Ending auto run is seen in the shared setting, which goes back to False.
  EXPECT_EQ(platform::GetSetting("Velmora2", "Settings", "AutoRun"), "False");
}

TEST_F(AutoRun, NoRequestNoRun) {
  // A poll that finds nothing is the normal case: it must stay silent and leave auto run on.
  program_->AutoRunPoll();
  EXPECT_EQ(runs_, 0);
  EXPECT_TRUE(program_->App().AutoRun);
  EXPECT_FALSE(program_->App().AutoRunning);
  EXPECT_TRUE(host_.boxes.empty());
}

}  // namespace
