// The console host: what an unattended run prints on standard output and standard error.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "session/ConsoleHost.h"
#include "utilities/CLog.h"

namespace {

/// The text a console host printed into a temporary file.
std::string Printed(std::FILE* file) {
  std::fflush(file);
  std::rewind(file);
  std::string text;
  for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file)) text += static_cast<char>(c);
  return text;
}

TEST(ConsoleHost, AStepAnnouncedTwiceIsPrintedOnce) {
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  {
    velmoraui::ConsoleHost host(file);
    // The engine and the program both announce the same step: one line.
    host.StatusMessage("Opening Event...");
    host.StatusMessage("Opening Event...");
    host.StatusMessage("Finished opening Event");
    // The progress window and the status bar share the console.
    host.ProgressDisplayStatus("Finished run");
    host.StatusMessage("Finished run");
    // The lap time is no status text; after it, the status is printed again.
    velmoraui::LapTimeReadout readout;
    readout.lapTime = "1'23.187\"";
    readout.meanSpeed = "199.61kph";
    host.ShowLapTime(readout);
    host.ResetStatusBar();
    host.StatusMessage("Finished run");
    host.ProgressDisplayStatus("Finished run");
  }
  EXPECT_EQ(Printed(file), "Opening Event...\nFinished opening Event\nFinished run\nLap time: 1'23.187\"\n"
                           "Mean speed: 199.61kph\nFinished run\n");
  std::fclose(file);
}

TEST(ConsoleHost, TheRunsWarningsAndWhatWasNotShownGoToStandardErrorOneLineEach) {
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  ASSERT_NE(out, nullptr);
  ASSERT_NE(err, nullptr);
  {
    velmoraui::ConsoleHost host(out, err);
    // The run log's lines as the log writes them: only the warnings reach the console.
    host.RunLogLine("Project folder: /data/event/", bku::logNormal);
    host.RunLogLine("* Warning: Car has braked back past starting position", bku::logException);
    host.RunLogLine("Segment 12 trace", bku::logDiagnostic);
    host.RunLogLine("Data was invalid. Problems are listed below:", bku::logExact);
    host.RunLogLine("* Warning: There was an error calculating an equilibrium heave position Error: 6 Overflow",
                    bku::logExceptionError);
    host.RunLogLine("* Warning: Restarting lap at segment 41", bku::logException);
    // A report kept from the box: its condition first, its further lines indented, the empty ones left out.
    host.MessageNotShown("Warning", "Condition:  There was an error while opening the Event\r\rProblems were "
                                    "encountered loading the following files: \r\n\r\naero.aro\r\n(Error: File "
                                    "\"/e/aero.aro\" not found)\r\n\rReported from frmMain.EventOpen\r");
    host.MessageNotShown("", "From the engine");
    host.MessageNotShown("Query", "");
  }
  EXPECT_EQ(Printed(out), "") << "standard output keeps the status and the read-out";
  EXPECT_EQ(Printed(err),
            "Warning: Car has braked back past starting position\n"
            "Warning: There was an error calculating an equilibrium heave position Error: 6 Overflow\n"
            "Warning: Restarting lap at segment 41\n"
            "Warning: There was an error while opening the Event\n"
            "  Problems were encountered loading the following files: \n"
            "  aero.aro\n"
            "  (Error: File \"/e/aero.aro\" not found)\n"
            "  Reported from frmMain.EventOpen\n"
            "Message: From the engine\n");
  std::fclose(out);
  std::fclose(err);
}

}  // namespace
