// The host of the windowed program: what the start-up, the run routine and the messages ask of the windows,
// answered by the main window frmMain and the small windows (splash, message box, progress window). The
// display's colour depth and the message box can be replaced, so that tests start the program offscreen
// and answer its questions.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "shell/ShellHost.h"

namespace velmoraui {

class MLibHelp;
class ShellWindows;
class StartMain;
class WindowServices;
class frmMain;

class WindowedHost final : public ShellHost {
public:
  WindowedHost();
  ~WindowedHost() override;
  WindowedHost(const WindowedHost&) = delete;
  WindowedHost& operator=(const WindowedHost&) = delete;

  /// The program this host's windows show; the main window is made here (hidden, not yet initialised).
  void SetProgram(StartMain& program);
  /// The main window (none before SetProgram).
  frmMain* Main() const noexcept { return main_.get(); }
  ShellWindows& Windows() const noexcept { return *windows_; }
  WindowServices& Services() const noexcept { return *services_; }
  /// Replaces the choosers the windows ask the user through (tests answer them); only before SetProgram,
  /// as the main window keeps the ones it was made with. False (nothing replaced) afterwards.
  bool SetServices(std::unique_ptr<WindowServices> services);
  /// What answers the display's colour depth (the primary screen's by default).
  void SetColourDepth(std::function<int()> depth) { depth_ = std::move(depth); }
  /// Destroys the windows before the program's engine goes.
  void Release();

  int ShowMessageBox(const std::string& prompt, int style, const std::string& title) override;
  void CloseSplash() override;
  void MessageNotShown(const std::string& title, const std::string& text) override;
  void RunLogLine(const std::string& line, int32_t level) override;

  int ScreenColourDepth() override;
  void ShowSplash(int32_t showMilliseconds) override;
  void EnableEnergyMenu() override;
  void LoadMainWindow() override;
  void EnableAutoRunTimer() override;
  void EventLoadedRefresh() override;
  void OpenRecentFile(int32_t index) override;
  void SetHelpFile() override;
  void WaitForSplash() override;
  void ShowMainWindow() override;
  std::optional<WindowPlacement> MainWindowPlacement() override;

  void ResetUI(bool resetTrackMap) override;
  void ResetStatusBar() override;
  void StatusMessage(const std::string& text) override;
  void ClearRunLog() override;
  void ShowLapTime(const LapTimeReadout& readout) override;
  bool DataValidityCheck(velmora::SimEvent& event) override;
  void EventOpening(bool opening) override;
  void EventFolderOpened(const std::string& eventFilePath) override;
  void RefreshDisplay(int16_t request) override;

  void ProgressShow() override;
  void ProgressUnload() override;
  void ProgressDisplayProgress(double percent) override;
  void ProgressDisplayStatus(const std::string& text) override;
  void SweepDisplayRunStatus(const std::string& text) override;

private:
  StartMain* program_ = nullptr;
  std::unique_ptr<WindowServices> services_;
  std::unique_ptr<MLibHelp> help_;
  std::unique_ptr<frmMain> main_;
  std::unique_ptr<ShellWindows> windows_;
  std::function<int()> depth_;
};

}  // namespace velmoraui
