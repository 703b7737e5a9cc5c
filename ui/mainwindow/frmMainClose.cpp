// The main window's close: while a run goes on the run is asked to end and the window closes once it has
// returned; else the unsaved-changes question, then the settings, view definitions, pane layouts and recent
// files are stored and the other windows closed.
#include <QApplication>
#include <QCloseEvent>
#include <QMenu>

#include "control/SimControl.h"
#include "event/SimEvent.h"
#include "mainwindow/frmMain.h"
#include "mainwindow/frmMainSizes.h"
#include "platform/MessageSink.h"
#include "platform/Settings.h"
#include "results/view/CViewManager.h"
#include "session/StartMain.h"
#include "shell/CMRUFileList.h"
#include "shell/Caught.h"

namespace velmoraui {

using namespace main_window;

void frmMain::closeEvent(QCloseEvent* event) {
  if (!FormUnload()) {
    event->ignore();
    return;
  }
  unloaded_ = true;
  event->accept();
  emit Closed();
}

bool frmMain::FormUnload() {
  AppSetting& app = program_.App();
  // Nothing the engine uses is torn down while it runs: the run is asked to end and the window closes once
  // it has returned.
  if (app.Running || app.AutoRunning || app.Sweeping) {
    closePending_ = true;
    program_.RunCancel();
    return false;
  }
  closePending_ = false;
  try {
    std::string dirty;
    if (program_.Event() && program_.Event()->IsDirtyAll(dirty)) {
      const int answer = program_.Messages().MessageShow(MainCommands::UnsavedChangesQuestion(dirty),
                                                         platform::mb::kYesNo | platform::mb::kExclamation, std::string());
      if (answer == static_cast<int>(platform::MsgBoxResult::No)) return false;
    }
  } catch (const std::exception& e) {
    LogCaught("frmMain.FormUnload", e);
  }
  if (!app.StartingUp) {
    try {
      if (!program_.AppSettingsSet())
        program_.Messages().MessageShow("Registry settings were not correctly saved", platform::mb::kCritical,
                                        std::string());
    } catch (const std::exception& e) {
      LogCaught("frmMain.FormUnload", e);
    }
    for (CViewManager* m : {plots_.get(), reports_.get(), tables_.get()}) {
      try {
        if (m != nullptr) m->DataWrite();
      } catch (const std::exception& e) {
        LogCaught("frmMain.FormUnload", e);
      }
    }
    try {
      platform::SaveSetting(kSettingsApplication, kWindowSettings, kGridLayoutMain, MainLayoutText());
      platform::SaveSetting(kSettingsApplication, kWindowSettings, kGridLayoutOutput, OutputLayoutText());
      platform::SaveSetting(kSettingsApplication, kWindowSettings, kMainMaximised, isMaximized() ? "True" : "False");
    } catch (const std::exception& e) {
      LogCaught("frmMain.FormUnload", e);
    }
  }
  try {
    if (mru_ && initialised_) mru_->ListWrite();
  } catch (const std::exception& e) {
    LogCaught("frmMain.FormUnload", e);
  }
  for (QWidget* w : QApplication::topLevelWidgets()) {
    try {
      if (w != this && w->isVisible() && !qobject_cast<QMenu*>(w)) w->close();
    } catch (const std::exception& e) {
      LogCaught("frmMain.FormUnload", e);
    }
  }
  return true;
}

}  // namespace velmoraui
