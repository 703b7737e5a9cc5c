// The main window's "&Parameter Sweep...": the sweep window, made once and kept for the program's life (so
// that reopening shows the same set-up), shown modally over the main window.
#include "mainwindow/frmMain.h"
#include "session/StartMain.h"
#include "shell/widgets/WindowServices.h"
#include "sweeps/window/SweepWindowProgram.h"
#include "sweeps/window/frmSweep.h"

namespace velmoraui {

void frmMain::ParamSweepCommand() {
  if (!sweep_) {
    sweep_ = std::make_unique<frmSweep>(program_.HasEngine() ? &program_.SweepParams() : nullptr, &program_.Channels(),
                                        ProgramSweepWindowHooks(program_, windows_), this);
  }
  sweep_->setModal(true);
  windows_.ExecDialog(*sweep_);
}

}  // namespace velmoraui
