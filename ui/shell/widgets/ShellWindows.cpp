// The host's small windows.
#include "shell/widgets/ShellWindows.h"

#include <QWidget>

#include "shell/widgets/WindowServices.h"
#include "shell/widgets/frmAbout.h"
#include "shell/widgets/frmProgress.h"

namespace velmoraui {

// Makes the about and progress windows on first use and holds them by unique_ptr, so calls that
// come earlier test for null and do nothing. Splash and about box share one frmAbout, told apart
// only by the arguments of Load. ShowMessageBox unloads it before it asks through the replaceable
// showBox_.
ShellWindows::ShellWindows(QWidget* mainWindow, std::function<void()> cancelRun)
    : main_(mainWindow), cancelRun_(std::move(cancelRun)), showBox_(QtMessageBox) {}

ShellWindows::~ShellWindows() = default;

int ShellWindows::ShowMessageBox(const std::string& prompt, int style, const std::string& title) {
  CloseSplash();
  return showBox_(main_, prompt, style, title);
}

void ShellWindows::CloseSplash() {
  // Unload keeps the object, so a later ShowSplash or ShowAbout loads the same one again.
  if (about_ && about_->IsLoaded()) about_->Unload();
}

void ShellWindows::ShowSplash(int32_t showMilliseconds) {
  if (!about_) about_ = std::make_unique<frmAbout>(main_);
  about_->Load(showMilliseconds, false, main_);
}

void ShellWindows::ShowAbout() {
  if (!about_) about_ = std::make_unique<frmAbout>(main_);
  about_->Load(0, true, main_);
}

void ShellWindows::WaitForSplash() {
  if (about_) about_->WaitUntilClosed();
}

void ShellWindows::ProgressShow() {
  if (!progress_) progress_ = std::make_unique<frmProgress>(cancelRun_, main_);
  progress_->show();
}

void ShellWindows::ProgressUnload() { progress_.reset(); }

void ShellWindows::ProgressDisplayProgress(double percent) {
  if (progress_) progress_->DisplayProgress(percent);
}

void ShellWindows::ProgressDisplayStatus(const std::string& text) {
  if (progress_) progress_->DisplayStatus(text);
}

}  // namespace velmoraui
