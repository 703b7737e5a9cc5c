// The small windows the windowed program's host shows for the start-up, the messages and the run: the splash
// and about window, the message box and the progress window. The host hands these requests of ShellHost
// here, so that every message box closes the splash first and the progress window lives from ProgressShow to
// ProgressUnload.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <QPointer>

class QWidget;

namespace velmoraui {

class frmAbout;
class frmProgress;

class ShellWindows {
public:
  /// `mainWindow` (may be none) owns the windows and is disabled while the splash shows; `cancelRun` asks the
  /// run to stop (StartMain::RunCancel).
  ShellWindows(QWidget* mainWindow, std::function<void()> cancelRun);
  ~ShellWindows();

  /// The message box: the splash closes first; answers the button.
  int ShowMessageBox(const std::string& prompt, int style, const std::string& title);
  /// Closes the splash or about window when it is loaded.
  void CloseSplash();
  /// The splash at start-up: for `showMilliseconds`, not dismissable, the main window disabled meanwhile.
  void ShowSplash(int32_t showMilliseconds);
  /// The about box of the Help menu: until a key or click, the main window disabled meanwhile.
  void ShowAbout();
  /// Waits, letting window messages run, until the splash has closed itself.
  void WaitForSplash();
  frmAbout* About() const noexcept { return about_.get(); }

  /// Shows the progress window without blocking (made anew when there is none).
  void ProgressShow();
  /// Destroys the progress window; nothing when there is none.
  void ProgressUnload();
  void ProgressDisplayProgress(double percent);
  void ProgressDisplayStatus(const std::string& text);
  frmProgress* Progress() const noexcept { return progress_.get(); }

  /// What shows the message box (QtMessageBox by default); tests answer in its place.
  using MessageBoxShower = std::function<int(QWidget* owner, const std::string& prompt, int style, const std::string& title)>;
  void SetMessageBoxShower(MessageBoxShower shower) { showBox_ = std::move(shower); }

private:
  QPointer<QWidget> main_;
  std::function<void()> cancelRun_;
  std::unique_ptr<frmAbout> about_;
  std::unique_ptr<frmProgress> progress_;
  MessageBoxShower showBox_;
};

}  // namespace velmoraui
