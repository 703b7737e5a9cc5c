// The host of a run without windows: nothing is shown and no display is needed. Status texts and the
// lap-time read-out (with the event, car and track it is of) go to standard output; the run's warnings,
// the reports and message boxes that are not shown, and the data problems before a run go to standard
// error, the data problems to the program's log too. The run goes ahead whatever the data problems are,
// as there is nobody to ask, unless the command line asked for invalid data to fail.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "shell/ShellHost.h"

namespace velmoraui {

class StartMain;

class ConsoleHost final : public ShellHost {
public:
  /// Writes to `out` and `err` (standard output and standard error by default).
  explicit ConsoleHost(std::FILE* out = stdout, std::FILE* err = stderr) : out_(out), err_(err) {}
  /// The program whose log receives the data problems and whose events this host opens.
  void SetProgram(StartMain* program) noexcept { program_ = program; }

  int ShowMessageBox(const std::string& prompt, int style, const std::string& title) override;
  void CloseSplash() override {}
  /// On standard error: the title (or "Message") and the first line, the further lines indented below.
  void MessageNotShown(const std::string& title, const std::string& text) override;
  /// The run's warnings (exception levels) on standard error, one line each: "Warning: " and the text.
  void RunLogLine(const std::string& line, int32_t level) override;

  int ScreenColourDepth() override { return 0; }
  void ShowSplash(int32_t) override {}
  void EnableEnergyMenu() override {}
  void LoadMainWindow() override {}
  void EnableAutoRunTimer() override {}
  void EventLoadedRefresh() override {}
  void OpenRecentFile(int32_t) override {}
  void SetHelpFile() override {}
  void WaitForSplash() override {}
  void ShowMainWindow() override {}
  std::optional<WindowPlacement> MainWindowPlacement() override { return std::nullopt; }

  void ResetUI(bool) override {}
  void ResetStatusBar() override { status_.clear(); }
  /// The status bar and the progress window share the console: a text is printed once, not again while
  /// it is the last one shown (the engine and the program often announce the same step).
  void StatusMessage(const std::string& text) override;
  void ClearRunLog() override {}
  void ShowLapTime(const LapTimeReadout& readout) override;
  bool DataValidityCheck(velmora::SimEvent& event) override;
  void EventOpening(bool) override {}
  void EventFolderOpened(const std::string&) override {}

  void ProgressShow() override {}
  void ProgressUnload() override {}
  void ProgressDisplayProgress(double) override {}
  void ProgressDisplayStatus(const std::string& text) override;
  void SweepDisplayRunStatus(const std::string& text) override;

private:
  void Line(const std::string& text);
  void ErrorLines(const std::string& first, const std::vector<std::string>& further);
  void Status(const std::string& text);

  std::FILE* out_;
  std::FILE* err_;
  std::string status_;  ///< the status or progress text shown last
  StartMain* program_ = nullptr;
};

}  // namespace velmoraui
