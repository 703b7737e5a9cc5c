// The program's start-up: the windowed order of steps through the host, the colour-depth refusal,
// the recent event, a whole run without windows in the process, the failure reports of both modes,
// and the libraries' message boxes taking the program's road.
#include <gtest/gtest.h>

#include <filesystem>

#include "EventFiles.h"
#include "TestSupport.h"
#include "UiTestSupport.h"
#include "control/SimControl.h"
#include "event/SimEvent.h"
#include "platform/MessageSink.h"
#include "platform/Settings.h"

namespace {

namespace fs = std::filesystem;
using ui_testing::Arguments;
using ui_testing::InOrder;
using ui_testing::RecordingExporter;

// Program() only constructs StartMain over the recording host and starts nothing, so Main has to
// do the whole start, Init included, unlike the base fixture's Started(). Settings, an exporter or
// a run starter must therefore be in place before a test calls Main. The host belongs to the
// fixture and outlives each program, so its records pile up until a test clears them.
class Startup : public ui_testing::ProgramTest {
protected:
  velmoraui::StartMain& Program() {
    // The new program is constructed before the assignment destroys the old one. Tests that make a
    // second program reset program_ first, so that the two never exist together.
    program_ = std::make_unique<velmoraui::StartMain>(host_);
    return *program_;
  }
  // Puts one call on each line so that InOrder can search the record as it searches the log. That
  // search matches substrings and lets other calls lie between the expected ones.
  std::string Calls() const {
    std::string s;
    for (const std::string& c : host_.calls) s += c + "\n";
    return s;
  }
};

TEST_F(Startup, WindowedStepsInTheirOrder) {
  const std::optional<int> status = Program().Main(Arguments({}));
  EXPECT_FALSE(status.has_value()) << "the windowed program goes on in its message loop";
  EXPECT_TRUE(InOrder(Calls(), {"ScreenColourDepth", "ShowSplash 3000", "EnableEnergyMenu", "LoadMainWindow",
                                "EnableAutoRunTimer", "EventLoadedRefresh", "OpenRecentFile 1", "SetHelpFile",
                                "WaitForSplash", "ShowMainWindow"}));
  EXPECT_FALSE(program_->App().StartingUp);
  EXPECT_EQ(program_->App().CurrentView, velmoraui::eViewPlots);
  ASSERT_NE(program_->Modules().Energy(), nullptr);
  // Addresses are compared: the track module has to be the event's own object, not an equal copy.
  EXPECT_EQ(program_->Modules().Track(), &program_->Engine().SimEvent()->TrackModule());
  EXPECT_TRUE(InOrder(LogText(), {"...Finished Init", "AppSettingsGet...", "...Finished AppSettingsGet",
                                  "Reading units...", "...Finished reading units", "Reading command line...",
                                  "...Finished reading command line", "Showing splash...", "...Finished showing splash",
                                  "Loading frmMain...", "...Finished loading frmMain", "Loading last event...",
                                  "...Finished loading last event", "Setting help files...",
                                  "Finished setting help files"}));
  // This line ends a run without windows, as the /no_gui test below shows, so a windowed start
  // must not write it.
  EXPECT_EQ(LogText().find("Command line run completed OK"), std::string::npos);
}

TEST_F(Startup, NoRecentEventWhenTheSettingsSaySo) {
  for (const char* key : {"DontLoadLastEvent", "AutoRun"}) {
    SCOPED_TRACE(key);
    // Removes the key saved by the pass before, so that each key is shown to be enough by itself.
    platform::DeleteSetting("Velmora2", "Settings");
    platform::SaveSetting("Velmora2", "Settings", key, "True");
    // Without this the second pass would be satisfied by the ShowMainWindow recorded in the first.
    host_.calls.clear();
    program_.reset();
    Program().Main(Arguments({}));
    EXPECT_TRUE(host_.Called("ShowMainWindow"));
    EXPECT_FALSE(host_.Called("OpenRecentFile 1"));
  }
}

TEST_F(Startup, ADisplayOfSixteenBitsIsRefused) {
  // The two depths lie on either side of the limit: 16 itself is refused, 24 goes through.
  for (const int depth : {16, 24}) {
    SCOPED_TRACE(depth);
    host_.colourDepth = depth;
    // A box left from the 16-bit pass would fail the check for no boxes in the 24-bit pass.
    host_.boxes.clear();
    program_.reset();
    const std::optional<int> status = Program().Main(Arguments({}));
    if (depth == 16) {
      EXPECT_EQ(status, 1);
      ASSERT_EQ(host_.boxes.size(), 1u);
      EXPECT_EQ(host_.boxes[0].prompt,
                "Screen colour depth must be greater than 16-bit to run the Velmora user interface. Increase color "
                "depth and restart.");
      EXPECT_EQ(host_.boxes[0].style, 64);
      // The depth is looked at before Init makes the engine, so a refusal leaves nothing to shut
      // down.
      EXPECT_FALSE(program_->HasEngine()) << "nothing is started";
    } else {
      EXPECT_FALSE(status.has_value());
      EXPECT_TRUE(host_.boxes.empty());
    }
  }
}

TEST_F(Startup, WithoutWindowsNothingOfTheWindowsIsAskedFor) {
  fs::create_directories(home_.File("event"));
  const std::string event = testing_support::WriteEventFiles(home_.File("event/"));
  std::vector<RecordingExporter::Call> exports;
  velmoraui::StartMain& program = Program();
  program.SetExporter(std::make_unique<RecordingExporter>(exports));
  // Takes the place of the simulation: it only marks the session's data good, and the export
  // follows. The engine is fetched inside the lambda because it does not exist until Main has run
  // Init.
  program.SetRunStarter([&program] { program.Engine().Session().SetDataGood(true); });
  const std::optional<int> status =
      program.Main(Arguments({"/no_gui", "/input_filepath", event, "/output_filepath", home_.File("out.csv")}));
  EXPECT_EQ(status, 0);
  for (const char* windowed : {"ScreenColourDepth", "ShowSplash 3000", "LoadMainWindow", "EnableAutoRunTimer",
                               "OpenRecentFile 1", "SetHelpFile", "ShowMainWindow", "ShowMessageBox"})
    EXPECT_FALSE(host_.Called(windowed)) << windowed;
  ASSERT_EQ(exports.size(), 1u);
  EXPECT_TRUE(InOrder(LogText(), {"Reading command line...", "...Finished reading command line",
                                  "Starting command line simulation run...", "Starting export to " + home_.File("out.csv"),
                                  "...Finished export", "Command line run completed OK"}));
  // The libraries' message boxes are logged too.
  platform::ShowMessage("From the engine", platform::mb::kYesNo, "");
  // LogText reads the file afresh, so it sees a message sent after Main has returned; the program
  // still receives the libraries' messages as long as it lives.
  EXPECT_NE(LogText().find("Message box: From the engine"), std::string::npos);
  EXPECT_TRUE(host_.boxes.empty());
  // ... and handed to the host as not shown, which without windows prints them.
  ASSERT_FALSE(host_.notShown.empty());
  EXPECT_EQ(host_.notShown.back().prompt, "From the engine");
}

TEST_F(Startup, AFailureDuringTheWindowedStartUpIsAnInternalFault) {
  // There is no /no_gui here, so the missing event file is met on the windowed road and reported
  // in a box.
  const std::optional<int> status = Program().Main(Arguments({"/input_filepath", home_.File("none.evt")}));
  EXPECT_EQ(status, 1);
  ASSERT_EQ(host_.boxes.size(), 1u);
  EXPECT_EQ(host_.boxes[0].title, "Internal fault");
  EXPECT_EQ(host_.boxes[0].prompt,
            "Condition:  Velmora cannot start. An error was trapped in StartMain.Main while loading the application."
            "\r\rDescription = Invalid input filepath specified: " + home_.File("none.evt") +
                " (no file is there)\rError number = 10000\r\rReported from StartMain.Main\r");
  // The command line is read before the splash and the main window, so the failure comes before
  // any window is shown.
  EXPECT_FALSE(host_.Called("ShowMainWindow"));
}

TEST_F(Startup, AFailedInitNamesItselfInTheReport) {
  // A plain file where the settings below expect a folder: nothing can be created beneath it,
  // which makes Init fail.
  testing_support::WriteBytes(home_.File("a file"), "x");
  platform::SaveSetting("Velmora2", "Settings", "AppDataPath", home_.File("a file/base"));
  const std::optional<int> status = Program().Main(Arguments({}));
  EXPECT_EQ(status, 1);
  ASSERT_EQ(host_.boxes.size(), 1u);
  const std::string& prompt = host_.boxes[0].prompt;
  // Only the start and the end of the description are checked, because the text between them comes
  // from the underlying error.
  EXPECT_NE(prompt.find("Description = Error was: "), std::string::npos) << prompt;
  // The procedure's name is added behind the original description, so the report tells that Init
  // failed although Main shows the box.
  EXPECT_NE(prompt.find(")\r\n\r\nFound in procedure Init of Module StartMain\r"), std::string::npos) << prompt;
}

}  // namespace
