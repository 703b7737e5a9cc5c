// The windowed program's host.
#include "mainwindow/WindowedHost.h"

#include "control/SimControl.h"
#include "editors/framework/MLibInputForm.h"
#include "event/SimEvent.h"
#include "mainwindow/frmMain.h"
#include "main/MainCommands.h"
#include "platform/Shell.h"
#include "results/view/CViewManager.h"
#include "results/view/ProgramViews.h"
#include "shell/MLibHelp.h"
#include "shell/StartMain.h"
#include "shell/ValidityReport.h"
#include "shell/task/PostedCalls.h"
#include "shell/widgets/ShellWindows.h"
#include "shell/widgets/WindowServices.h"
#include "sweeps/window/frmSweep.h"

namespace velmoraui {

WindowedHost::WindowedHost() : services_(std::make_unique<WindowServices>()), help_(std::make_unique<MLibHelp>()) {
  depth_ = [] { return Services::ScreenColourDepth(); };
  // Message boxes before the main window exists have no owner.
  windows_ = std::make_unique<ShellWindows>(nullptr, [] {});
}

WindowedHost::~WindowedHost() { Release(); }

void WindowedHost::Release() {
  // A run still going on stops first, and nothing of it reaches the windows any more once they go.
  if (main_) main_->StopRun();
  if (program_ != nullptr) {
    program_->EngineEvents().SetDelivery({});
    program_->SetEngineRunner({});
  }
  windows_.reset();
  main_.reset();
}

void WindowedHost::SetProgram(StartMain& program) {
  program_ = &program;
  main_ = std::make_unique<frmMain>(program, *services_);
  // The message box, splash and progress window belong to the main window; a cancel reaches the engine.
  ShellWindows::MessageBoxShower shower = QtMessageBox;
  windows_ = std::make_unique<ShellWindows>(main_.get(), [this] {
    if (program_ != nullptr) program_->RunCancel();
  });
  windows_->SetMessageBoxShower(shower);
  main_->SetAboutShower([this] { windows_->ShowAbout(); });
  // The engine's events come from the run's worker thread: they reach the windows through the main window's
  // posted calls, in the order raised, before the run's end (calls for a window that has gone are dropped).
  frmMain* window = main_.get();
  PostedCalls* posted = &window->Posted();
  program.EngineEvents().SetDelivery(
      EngineEvents::Delivery{[posted] { return posted->OnOwnThread(); },
                             [posted](std::function<void()> call) { posted->Post(std::move(call)); }});
  // A run the program makes by itself (a sweep's, an auto run's) has its engine part on a worker thread too.
  program.SetEngineRunner([window](const std::function<void()>& engine) { window->RunEngineAndWait(engine); });
}

bool WindowedHost::SetServices(std::unique_ptr<WindowServices> services) {
  if (main_ || !services) return false;
  services_ = std::move(services);
  return true;
}

int WindowedHost::ShowMessageBox(const std::string& prompt, int style, const std::string& title) {
  return windows_->ShowMessageBox(prompt, style, title);
}

void WindowedHost::CloseSplash() { windows_->CloseSplash(); }

void WindowedHost::MessageNotShown(const std::string&, const std::string&) {
  // The program's log has it.
}

void WindowedHost::RunLogLine(const std::string& line, int32_t level) {
  if (main_) main_->LogMessage(line, level);
}

int WindowedHost::ScreenColourDepth() { return depth_ ? depth_() : 0; }

void WindowedHost::ShowSplash(int32_t showMilliseconds) { windows_->ShowSplash(showMilliseconds); }

void WindowedHost::EnableEnergyMenu() {
  if (main_) main_->EnableEnergyMenu();
}

void WindowedHost::LoadMainWindow() {
  if (main_) main_->Initialise();
}

void WindowedHost::EnableAutoRunTimer() {
  if (main_) main_->EnableAutoRunTimer();
}

void WindowedHost::EventLoadedRefresh() {
  if (!main_ || main_->Views() == nullptr || program_ == nullptr || !program_->Event()) return;
  main_->Views()->EventLoadedRefresh(program_->Event()->AltEngineUse());
}

void WindowedHost::OpenRecentFile(int32_t index) {
  if (main_) main_->OpenRecentFile(index);
}

void WindowedHost::SetHelpFile() {
  std::string folder = platform::ModuleFolder(reinterpret_cast<const void*>(&MLibHelp::HelpFolderBeside));
  help_->HelpFileSet(MLibHelp::HelpFolderBeside(folder), true);
  services_->SetHelp(help_.get());
}

void WindowedHost::WaitForSplash() { windows_->WaitForSplash(); }

void WindowedHost::ShowMainWindow() {
  if (!main_) return;
  main_->show();
  if (ProgramViews* views = main_->Views()) {
    views->Plots().DataRead();
    views->Reports().DataRead();
    views->Tables().DataRead();
  }
}

std::optional<WindowPlacement> WindowedHost::MainWindowPlacement() {
  return main_ ? main_->Placement() : std::nullopt;
}

void WindowedHost::ResetUI(bool resetTrackMap) {
  if (main_ && main_->Initialised()) main_->ResetUI(resetTrackMap);
}

void WindowedHost::ResetStatusBar() {
  if (main_) main_->ResetStatusBar();
}

void WindowedHost::StatusMessage(const std::string& text) {
  if (main_) main_->StatusMessage(text);
}

void WindowedHost::ClearRunLog() {
  if (main_) main_->ClearRunLog();
}

void WindowedHost::ShowLapTime(const LapTimeReadout& readout) {
  if (main_) main_->ShowLapTime(readout);
}

bool WindowedHost::DataValidityCheck(velmora::SimEvent& event) {
  // An auto run has nobody to ask: the problems go to the log and the run goes on, as without windows.
  if (program_ != nullptr && program_->App().AutoRunning) {
    std::string problems;
    if (!event.IsValidAll(problems)) LogDataProblems(program_->Messages(), problems);
    return false;
  }
  if (!main_ || main_->EditorEnv() == nullptr) return false;
  return editors::MLibInputForm::DataValidityCheck(*main_->EditorEnv(), event, true, main_.get());
}

void WindowedHost::EventOpening(bool opening) {
  if (main_) main_->setEnabled(!opening);
}

void WindowedHost::EventFolderOpened(const std::string& eventFilePath) {
  // An event opened by the program itself (an auto run) joins the recent files as the File menu's do.
  if (!main_) return;
  try {
    main_->RecentFileAdd(eventFilePath);
  } catch (...) {
  }
}

void WindowedHost::RefreshDisplay(int16_t request) {
  if (main_ && main_->Views() != nullptr) main_->Views()->RefreshDisplay(request);
}

void WindowedHost::ProgressShow() { windows_->ProgressShow(); }
void WindowedHost::ProgressUnload() { windows_->ProgressUnload(); }
void WindowedHost::ProgressDisplayProgress(double percent) { windows_->ProgressDisplayProgress(percent); }
void WindowedHost::ProgressDisplayStatus(const std::string& text) { windows_->ProgressDisplayStatus(text); }

void WindowedHost::SweepDisplayRunStatus(const std::string& text) {
  if (main_ && main_->SweepWindow() != nullptr) main_->SweepWindow()->DisplayRunStatus(text);
}

}  // namespace velmoraui
