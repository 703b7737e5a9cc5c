// The console host: what an unattended run prints on standard output.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "shell/ConsoleHost.h"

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

}  // namespace
