// Runs of the built program with bad input: every refusal reaches "log ui startup.txt" and standard
// error with its message, and the program ends with a failure status, without a display.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "EventFiles.h"
#include "TestSupport.h"
#include "UiTestSupport.h"

namespace {

namespace fs = std::filesystem;
using ui_testing::InOrder;
using ui_testing::ProgramRun;
using ui_testing::RunProgram;

TEST(ProgramRun, BadInputEndsWithItsMessageAndAFailureStatus) {
  testing_support::ScratchFolder home;
  fs::create_directories(home.File("event"));
  fs::create_directories(home.File("out"));
  const std::string event = testing_support::WriteEventFiles(home.File("event/"));
  const std::string out = home.File("out/result.csv");
  testing_support::WriteBytes(home.File("locked.evt"), testing_support::ReadBytes(event));
  ::chmod(home.File("locked.evt").c_str(), 0);
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string message;
  };
  std::vector<Case> cases = {
      {"missing input file", {"/no_gui", "/input_filepath", home.File("none.evt"), "/output_filepath", out},
       "Invalid input filepath specified"},
      {"a folder for the input file", {"/no_gui", "/input_filepath", home.File("event"), "/output_filepath", out},
       "Invalid input filepath specified"},
      {"output folder that does not exist",
       {"/no_gui", "/input_filepath", event, "/output_filepath", home.File("nowhere/result.csv")},
       "Invalid output filepath specified"},
      {"a switch without its value", {"/no_gui", "/output_filepath", out, "/input_filepath"},
       "No value given for command line switch /input_filepath"},
      {"an unknown switch", {"/no_gui", "/input_filepath", event, "/output_filepath", out, "/turbo", "on"},
       "Unknown command line switch: /turbo"},
      {"no output path", {"/no_gui", "/input_filepath", event}, "No output filepath specified"},
  };
  if (::geteuid() != 0)  // nothing is unreadable to the superuser
    cases.push_back({"an unreadable input file",
                     {"/no_gui", "/input_filepath", home.File("locked.evt"), "/output_filepath", out},
                     "Invalid input filepath specified"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ProgramRun run = RunProgram(home.Path(), c.args);
    EXPECT_EQ(run.exitStatus, 1) << run.err;
    const std::string error = "Error number = 10000, Description = " + c.message;
    EXPECT_TRUE(InOrder(run.err, {error, "Ending application because of error."}));
    EXPECT_TRUE(InOrder(run.log, {"Reading command line...", error, "Ending application because of error."}));
    EXPECT_EQ(run.log.find("...Finished reading command line"), std::string::npos);
    EXPECT_EQ(run.log.find("Command line run completed OK"), std::string::npos);
    EXPECT_FALSE(fs::exists(out));
  }
}

TEST(ProgramRun, WithoutNoGuiThisBuildRefusesToStart) {
  testing_support::ScratchFolder home;
  const ProgramRun run = RunProgram(home.Path(), {});
  EXPECT_EQ(run.exitStatus, 2);
  EXPECT_NE(run.err.find("no windowed user interface"), std::string::npos) << run.err;
}

}  // namespace
