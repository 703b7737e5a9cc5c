// A whole unattended run of an event by the built program: started without a display, the event
// opened, run and exported, the scratch files cleaned up, the outcome in the exit status and the log.
#include <gtest/gtest.h>

#include <filesystem>

#include "EventFiles.h"
#include "TestSupport.h"
#include "UiTestSupport.h"

namespace {

namespace fs = std::filesystem;
using ui_testing::InOrder;
using ui_testing::ProgramRun;
using ui_testing::RunProgram;

// The engine's lap simulation is not part of this build yet: a lap run fails with 80048440. Once it is
// there, this becomes true and the run must succeed (the results export is in place).
constexpr bool kLapSimulationBuilt = false;

TEST(HeadlessEventRun, RunsTheEventAndExportsItsResults) {
  testing_support::ScratchFolder home;
  fs::create_directories(home.File("event"));
  fs::create_directories(home.File("out"));
  const std::string event = testing_support::WriteEventFiles(home.File("event/"));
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

  if (kLapSimulationBuilt) {
    EXPECT_EQ(run.exitStatus, 0) << run.err << run.log;
    EXPECT_TRUE(InOrder(run.log, {"Starting export to " + out + "...", "...Finished export",
                                  "Command line run completed OK"}));
    EXPECT_EQ(run.log.find("Fatal errors during run"), std::string::npos);
    EXPECT_NE(run.out.find("Lap time: "), std::string::npos) << run.out;
    const std::string exported = testing_support::ReadBytes(out);
    EXPECT_GT(exported.size(), 1000u);
    EXPECT_EQ(exported.find("results of an earlier run"), std::string::npos);
  } else {
    // The honest failure: the reason in the log, a failure status, and no output file at all.
    EXPECT_EQ(run.exitStatus, 1) << run.err;
    EXPECT_TRUE(InOrder(run.log, {"Message box: Condition:  There was an error during the run.",
                                  "(error -2147187648)", "Fatal errors during run",
                                  "Error number = 10000, Description = Fatal errors during run",
                                  "Ending application because of error."}));
    EXPECT_EQ(run.log.find("Command line run completed OK"), std::string::npos);
    EXPECT_NE(run.err.find("Fatal errors during run"), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(out)) << "the earlier output went before the run";
  }
}

}  // namespace
