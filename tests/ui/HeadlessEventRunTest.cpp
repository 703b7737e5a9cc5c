// A whole unattended run of an event by the built program: started without a display, the event
// opened, run and exported, the scratch files cleaned up, the outcome in the exit status and the log.
#include <gtest/gtest.h>

#include <filesystem>

#include "TestSupport.h"
#include "UiTestSupport.h"

namespace {

namespace fs = std::filesystem;
using ui_testing::InOrder;
using ui_testing::ProgramRun;
using ui_testing::RunProgram;

TEST(HeadlessEventRun, RunsTheEventAndExportsItsResults) {
  testing_support::ScratchFolder home;
  fs::create_directories(home.File("event"));
  fs::create_directories(home.File("out"));
  // The sample event, whose lap the engine runs.
  fs::copy(std::string(VELMORA_SAMPLES_DIR) + "/single-seater", home.File("event"), fs::copy_options::recursive);
  const std::string event = home.File("event/sample.evt");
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
}

}  // namespace
