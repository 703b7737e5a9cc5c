// The host of a run without windows: nothing is shown and no display is needed. Status texts and the
// lap-time read-out go to standard output, the data problems before a run to the program's log; the
// run goes ahead whatever they are, as there is nobody to ask.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

#include "shell/ShellHost.h"

namespace velmoraui {

class StartMain;

class ConsoleHost final : public ShellHost {
public:
  /// Writes to `out` (standard output by default).
  explicit ConsoleHost(std::FILE* out = stdout) : out_(out) {}
  /// The program whose log receives the data problems and whose events this host opens.
  void SetProgram(StartMain* program) noexcept { program_ = program; }
  /// What lets pending messages run during a run (the Qt event loop's once-through).
  void SetMessagePump(std::function<void()> pump) { pump_ = std::move(pump); }

  int ShowMessageBox(const std::string& prompt, int style, const std::string& title) override;
  void CloseSplash() override {}
  void PumpMessages() override;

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
  void Status(const std::string& text);

  std::FILE* out_;
  std::string status_;  ///< the status or progress text shown last
  StartMain* program_ = nullptr;
  std::function<void()> pump_;
};

}  // namespace velmoraui
