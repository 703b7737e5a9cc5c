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
  // One home folder serves all the rows, so no row may leave behind something that changes the
  // next.
  testing_support::ScratchFolder home;
  fs::create_directories(home.File("event"));
  fs::create_directories(home.File("out"));
  const std::string event = testing_support::WriteEventFiles(home.File("event/"));
  const std::string out = home.File("out/result.csv");
  // The copy is written first and loses its permissions afterwards, since a file with mode 0 could
  // no longer be opened for writing by an ordinary user.
  testing_support::WriteBytes(home.File("locked.evt"), testing_support::ReadBytes(event));
  ::chmod(home.File("locked.evt").c_str(), 0);
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string message;
  };
  // A vector, not an array as in the other tests, because the unreadable file is added as a
  // further row when permissions apply to the user running the test.
  std::vector<Case> cases = {
      {"missing input file", {"/no_gui", "/input_filepath", home.File("none.evt"), "/output_filepath", out},
       "Invalid input filepath specified: " + home.File("none.evt") + " (no file is there)"},
      {"a folder for the input file", {"/no_gui", "/input_filepath", home.File("event"), "/output_filepath", out},
       "Invalid input filepath specified: " + home.File("event") + " (it is a folder, not a file)"},
      {"an input path that reads like a switch", {"/no_gui", "/input_filepath", "-h", "/output_filepath", out},
       "Invalid input filepath specified: -h (no file is there)"},
      {"output folder that does not exist",
       {"/no_gui", "/input_filepath", event, "/output_filepath", home.File("nowhere/result.csv")},
       "Invalid output filepath specified: " + home.File("nowhere/result.csv") + " (its folder " +
           home.File("nowhere") + " does not exist)"},
      {"a switch without its value", {"/no_gui", "/output_filepath", out, "/input_filepath"},
       "No value given for command line switch /input_filepath"},
      {"no output path", {"/no_gui", "/input_filepath", event}, "No output filepath specified"},
  };
  if (testing_support::PermissionsBind())  // nothing is unreadable to the superuser (test-unprivileged.sh)
    cases.push_back({"an unreadable input file",
                     {"/no_gui", "/input_filepath", home.File("locked.evt"), "/output_filepath", out},
                     "Invalid input filepath specified: " + home.File("locked.evt") +
                         " (the file cannot be read: permission denied)"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ProgramRun run = RunProgram(home.Path(), c.args);
    // Status 1 marks a run refused for its values. The usage errors of the next test end with 2.
    EXPECT_EQ(run.exitStatus, 1) << run.err;
    const std::string error = "Error number = 10000, Description = " + c.message;
    // The error has to come before the closing line, on standard error and in the log alike.
    EXPECT_TRUE(InOrder(run.err, {error, "Ending application because of error."}));
    EXPECT_TRUE(InOrder(run.log, {"Reading command line...", error, "Ending application because of error."}));
    // The refusal happens while the command line is being read, so neither the end of that step
    // nor a completed run may be logged.
    EXPECT_EQ(run.log.find("...Finished reading command line"), std::string::npos);
    EXPECT_EQ(run.log.find("Command line run completed OK"), std::string::npos);
    // The rows share this path, so a result file written by one of them would also fail the rows
    // after it.
    EXPECT_FALSE(fs::exists(out));
  }
}

TEST(ProgramRun, TheUsageTheVersionAndUnknownSwitches) {
  testing_support::ScratchFolder home;
  const std::string usage = "Usage: velmoraui /no_gui /input_filepath EVENT /output_filepath RESULTS";
  // The stream on which a row expects the usage text. With kNone it must appear on neither.
  enum Stream { kNone, kOut, kErr };
  struct Case {
    const char* what;
    std::vector<std::string> args;
    int exitStatus;
    Stream usageOn;  // where the usage text is printed
    std::string otherLine;  // a further line expected on standard error (or output for the version)
  };
  const Case cases[] = {
      {"--help", {"--help"}, 0, kOut, ""},
      {"-h", {"-h"}, 0, kOut, ""},
      {"--help after another switch", {"/no_gui", "--help"}, 0, kOut, ""},
      {"--version", {"--version"}, 0, kNone, "velmoraui " + velmoraui::ProgramVersionText() + "\n"},
      {"an unknown switch of another style", {"--bogus"}, 2, kErr, "velmoraui: unknown switch --bogus"},
      {"an unknown switch among good ones",
       {"/no_gui", "/input_filepath", home.File("e.evt"), "/output_filepath", home.File("r.csv"), "/turbo", "on"}, 2,
       kErr, "velmoraui: unknown switch /turbo"},
      {"a bare argument", {"sample.evt"}, 2, kErr, "velmoraui: unknown switch sample.evt"},
      {"no arguments and no display: the windowed start refused, with a hint", {}, 2, kNone,
       "velmoraui --help lists the switches"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ProgramRun run = RunProgram(home.Path(), c.args);
    EXPECT_EQ(run.exitStatus, c.exitStatus) << run.err;
    // Both sides are truth values, so the line also fails when the usage is printed where it is
    // not expected. On standard output it must be the very first text.
    EXPECT_EQ(run.out.find(usage) == 0, c.usageOn == kOut) << run.out;
    // On standard error the usage may stand anywhere, since the line naming the unknown switch is
    // printed there too.
    EXPECT_EQ(run.err.find(usage) != std::string::npos, c.usageOn == kErr) << run.err;
    if (c.usageOn == kOut) {
      // Help that was asked for is no error, so standard error stays empty.
      EXPECT_EQ(run.err, "");
      // The blanks around a switch are part of the searched text, so a longer switch that merely
      // begins alike does not match.
      for (const char* line : {"  /no_gui ", "  /input_filepath EVENT ", "  /output_filepath RESULTS ",
                               "  /ax_iteration_tolerance VALUE ", "  /retry_from_static True|False ",
                               "  /fail_on_invalid_data ", "  -h, --help ", "  --version ", "Example:\n",
                               "  velmoraui /no_gui /input_filepath samples/single-seater/sample.evt"})
        EXPECT_NE(run.out.find(line), std::string::npos) << line;
    }
    if (!c.otherLine.empty()) {
      // The stream follows from the status: the version ends with 0 and is looked for on standard
      // output, the rows ending with 2 on standard error.
      EXPECT_NE((c.exitStatus == 0 ? run.out : run.err).find(c.otherLine), std::string::npos);
    }
    EXPECT_EQ(run.log, "") << "nothing is started";
  }
}

TEST(ProgramRun, TheDiagnosticsFolderFollowsTheXdgRuleAndIsMadeWhenMissing) {
  // A command line the start-up refuses still leaves its log, where the rule says.
  struct Case {
    const char* what;
    // Settings handed to the run, where "@" stands for the home folder of the case. The row with
    // the bare name XDG_DATA_HOME expects the default place, .local/share below the home folder.
    std::vector<std::string> env;
    std::string diagnostics;  // below the home folder
  };
  const Case cases[] = {
      {"a home without ~/.local/share", {"XDG_DATA_HOME"}, ".local/share/Brisken Design/Velmora/Diagnostics/"},
      {"XDG_DATA_HOME naming a folder not made yet", {"XDG_DATA_HOME=@fresh/data"},
       "fresh/data/Brisken Design/Velmora/Diagnostics/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new home for each case, so the diagnostics folder cannot be left over from the case before
    // and must be made by the program.
    testing_support::ScratchFolder home;
    std::vector<std::string> env;
    // Taken by value because the text is changed, while the cases are constant.
    for (std::string e : c.env) {
      // The home path ends with its separator, so "XDG_DATA_HOME=@fresh/data" becomes the home
      // path followed directly by fresh/data.
      if (const std::size_t at = e.find('@'); at != std::string::npos) e.replace(at, 1, home.Path());
      env.push_back(e);
    }
    const ProgramRun run =
        RunProgram(home.Path(), {"/no_gui", "/input_filepath", home.File("none.evt"), "/output_filepath",
                                 home.File("r.csv")}, env);
    EXPECT_EQ(run.exitStatus, 1) << run.err;
    // The log is read from the expected folder itself, not taken from run.log, because its place
    // is what is being tested.
    const std::string log = testing_support::ReadBytes(home.File(c.diagnostics + velmoraui::kStartupLogName));
    EXPECT_TRUE(InOrder(log, {"Reading command line...", "Invalid input filepath specified: " + home.File("none.evt")}))
        << log;
    // The calculation's start-up log is expected in the same folder, even though the run was
    // refused.
    EXPECT_TRUE(fs::exists(home.File(c.diagnostics + "log calc startup.txt")));
  }
}

}  // namespace
