// A whole unattended run of an event by the built program: started without a display, the event
// opened, run and exported, the scratch files cleaned up, the outcome in the exit status and the log, the
// run's warnings and every failure's cause on standard error, and the files the run reads never touched.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <vector>

#include "TestSupport.h"
#include "UiTestSupport.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using testing_support::ReadBytes;
using testing_support::WriteBytes;
using ui_testing::InOrder;
using ui_testing::ProgramRun;
using ui_testing::RunProgram;

/// The sample event made afresh in `home`/event/ by its generator, which writes exactly the committed files
/// (a test of samples/ holds it to them): whatever a run left in the working tree's sample folder (a log,
/// a History, scratch files, channel settings) is no part of it. The path of its event file.
std::string CopySample(const testing_support::ScratchFolder& home) {
  const std::string folder = home.File("event");
  std::string program = VELMORA_MAKE_SAMPLE;
  std::vector<char*> argv = {program.data(), const_cast<char*>(folder.c_str()), nullptr};
  pid_t pid = 0;
  int status = -1;
  EXPECT_EQ(::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ), 0);
  EXPECT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the sample's generator into " << folder;
  EXPECT_TRUE(fs::exists(folder + "/sample.evt"));
  return home.File("event/sample.evt");
}

/// The text of a field of a data file ("[NAME]", a TAB, the value).
std::string FieldOf(const std::string& path, const std::string& name) {
  std::istringstream lines(ReadBytes(path));
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("[" + name + "]\t", 0) == 0) return line.substr(name.size() + 3);
  }
  return std::string();
}

/// The file with one field's value replaced.
void ReplaceField(const std::string& path, const std::string& name, const std::string& value) {
  const std::string old = "[" + name + "]\t" + FieldOf(path, name) + "\r\n";
  std::string text = ReadBytes(path);
  const std::size_t at = text.find(old);
  ASSERT_NE(at, std::string::npos) << name << " in " << path;
  text.replace(at, old.size(), "[" + name + "]\t" + value + "\r\n");
  WriteBytes(path, text);
}

/// The lines of a text that begin with the prefix, without it.
std::vector<std::string> LinesAfter(const std::string& text, const std::string& prefix) {
  std::vector<std::string> out;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind(prefix, 0) == 0) out.push_back(line.substr(prefix.size()));
  }
  return out;
}

/// Every file of a folder with its bytes.
std::map<std::string, std::string> FolderSnapshot(const std::string& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (entry.is_regular_file()) files[entry.path().string()] = ReadBytes(entry.path().string());
  return files;
}

TEST(HeadlessEventRun, RunsTheEventAndExportsItsResults) {
  testing_support::ScratchFolder home;
  fs::create_directories(home.File("out"));
  // The sample event, whose lap the engine runs, its energy store starting the lap at its minimum: the lap
  // then logs warnings (the store below its minimum, boost stopped and the lap restarted).
  const std::string event = CopySample(home);
  const std::string energy = home.File("event/hybrid.egy");
  ReplaceField(energy, "STORED CHARGE INITIAL", FieldOf(energy, "STORED CHARGE MIN"));
  const std::string out = home.File("out/result.csv");
  testing_support::WriteBytes(out, "results of an earlier run");
  testing_support::WriteBytes(home.File("event/VLTMP scratch"), "x");

  const ProgramRun run = RunProgram(home.Path(), {"/no_gui", "/input_filepath", event, "/output_filepath", out});

  EXPECT_TRUE(InOrder(run.log, {"Velmora " + velmoraui::ProgramVersionText(), "...Finished Init",
                                "AppSettingsGet...", "...Finished AppSettingsGet", "Reading units...",
                                "...Finished reading units", "Reading command line...",
                                "...Finished reading command line",
                                "Loading from command line input file path: " + event + "...",
                                "...Finished loading from command line input file path",
                                "Starting command line simulation run...",
                                "...Finished  command line simulation run"}));
  for (const char* windowed : {"Showing splash...", "Loading frmMain...", "Loading last event..."})
    EXPECT_EQ(run.log.find(windowed), std::string::npos) << windowed;
  EXPECT_FALSE(fs::exists(home.File("event/VLTMP scratch"))) << "scratch files go after every unattended run";
  EXPECT_TRUE(fs::exists(home.File("event/log.txt"))) << "the engine ran the event in its project folder";

  EXPECT_EQ(run.exitStatus, 0) << run.err << run.log;
  EXPECT_TRUE(InOrder(run.log, {"Starting export to " + out + "...", "...Finished export",
                                "Command line run completed OK"}));
  EXPECT_EQ(run.log.find("Fatal errors during run"), std::string::npos);
  EXPECT_NE(run.out.find("Lap time: "), std::string::npos) << run.out;
  const std::string exported = testing_support::ReadBytes(out);
  EXPECT_GT(exported.size(), 1000u);
  EXPECT_EQ(exported.find("results of an earlier run"), std::string::npos);

  // Every warning of the run log reached standard error as it was logged, one line each, in order.
  const std::vector<std::string> logged = LinesAfter(ReadBytes(home.File("event/log.txt")), "* Warning: ");
  ASSERT_FALSE(logged.empty()) << "the lap from the store's minimum logs warnings";
  EXPECT_EQ(LinesAfter(run.err, "Warning: "), logged) << run.err;
  // The read-out names what the lap is of: the event, the car and the track, each by description and file.
  EXPECT_TRUE(InOrder(run.out, {"Event: " + FieldOf(event, "DESCRIPTION") + " (sample.evt)\n",
                                "Car: " + FieldOf(home.File("event/chassis.cha"), "DESCRIPTION") + " (chassis.cha)\n",
                                "Track: " + FieldOf(home.File("event/circuit.trk"), "DESCRIPTION") + " (circuit.trk)\n",
                                "Lap time: "}))
      << run.out;
}

TEST(HeadlessEventRun, InvalidDataRunWithAWarningUnlessTheyAreToFail) {
  testing_support::ScratchFolder home;
  const std::string event = CopySample(home);
  ReplaceField(home.File("event/chassis.cha"), "WHEELBASE", "-3400");
  const std::string out = home.File("result.csv");
  const std::vector<std::string> warning = {"Warning: The following problems have been found in the data:\n",
                                            "  * Wheelbase must be greater than 0\n"};

  ProgramRun run = RunProgram(home.Path(), {"/no_gui", "/input_filepath", event, "/output_filepath", out});
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_TRUE(fs::exists(out)) << "the run goes ahead";
  std::vector<std::string> expected = warning;
  expected.push_back("  This means that results will probably not be valid.\n");
  EXPECT_TRUE(InOrder(run.err, expected));

  run = RunProgram(home.Path(), {"/no_gui", "/input_filepath", event, "/output_filepath", out, "/fail_on_invalid_data"});
  EXPECT_EQ(run.exitStatus, 1) << run.err;
  EXPECT_FALSE(fs::exists(out)) << "no results, not even the earlier run's";
  expected = warning;
  expected.push_back("  The event is not run (/fail_on_invalid_data).\n");
  expected.push_back("Error number = 10000, Description = The event's data are not valid and /fail_on_invalid_data "
                     "was given: nothing was run\n");
  EXPECT_TRUE(InOrder(run.err, expected));
  EXPECT_EQ(run.out.find("Lap time: "), std::string::npos);
  EXPECT_TRUE(InOrder(run.log, {"Starting command line simulation run...", "The event was not run: its data are not valid"}));
}

TEST(HeadlessEventRun, AnEventThatCannotBeOpenedNamesTheFileTheFieldAndWhatWasWrong) {
  struct Case {
    const char* what;
    void (*spoil)(const std::string& folder);
    std::vector<std::string> cause;  // on standard error, in order ("@" stands for the event's folder)
    bool hintToGather;
  };
  const Case cases[] = {
      {"a module file that is missing", [](const std::string& f) { fs::remove(f + "aero.aro"); },
       {"  aero.aro\n", "  (Error: File \"@aero.aro\" not found)\n"}, true},
      {"a number field holding text", [](const std::string& f) { ReplaceField(f + "aero.aro", "CL MOD", "abc"); },
       {"  aero.aro\n", "  (Error: The field \"CL MOD\" holds \"abc\", which is not a number (file \"@aero.aro\"))\n"},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing_support::ScratchFolder home;
    const std::string event = CopySample(home);
    const std::string folder = home.File("event/");
    c.spoil(folder);
    const std::string out = home.File("result.csv");
    const ProgramRun run = RunProgram(home.Path(), {"/no_gui", "/input_filepath", event, "/output_filepath", out});
    EXPECT_EQ(run.exitStatus, 1);
    std::vector<std::string> expected = {"Warning: There was an error while opening the Event\n",
                                         "  Problems were encountered loading the following files:"};
    for (std::string line : c.cause) {
      if (const std::size_t at = line.find('@'); at != std::string::npos) line.replace(at, 1, folder);
      expected.push_back(line);
    }
    expected.push_back("Error number = 10000, Description = The event could not be opened: " + event + "\n");
    expected.push_back("Ending application because of error.\n");
    EXPECT_TRUE(InOrder(run.err, expected));
    EXPECT_EQ(run.err.find("All files in an Event must be present") != std::string::npos, c.hintToGather) << run.err;
    EXPECT_FALSE(fs::exists(out));
  }
}

TEST(HeadlessEventRun, AnOutputPathThatIsAFileTheRunReadsIsRefusedAndTheEventKept) {
  testing_support::ScratchFolder home;
  const std::string event = CopySample(home);
  const std::string folder = home.File("event/");
  struct Case {
    const char* what;
    std::string output;
    std::string named;
  };
  const Case cases[] = {
      {"the event file", event, "the event file " + event},
      {"the event file by another spelling", folder + "./../event/sample.evt", "the event file " + event},
      {"a module file", folder + "aero.aro", "the aero module file " + folder + "aero.aro"},
      {"a component file", folder + "tyre-front.td1", "a tyre file " + folder + "tyre-front.td1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::map<std::string, std::string> before = FolderSnapshot(folder);
    const ProgramRun run = RunProgram(home.Path(), {"/no_gui", "/input_filepath", event, "/output_filepath", c.output});
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_NE(run.err.find("Description = Invalid output filepath specified: " + c.output + " is " + c.named +
                           ", which the run reads; nothing was removed or replaced\n"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(FolderSnapshot(folder), before) << "the event and its files are as they were";
    EXPECT_FALSE(fs::exists(folder + "log.txt")) << "nothing ran";
  }
}

}  // namespace
