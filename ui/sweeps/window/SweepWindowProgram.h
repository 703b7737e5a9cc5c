// The sweep window's hooks on the program: its message box, file dialog, help and clipboard through the
// window services, the runner's hooks on the run routine, the program's flags and project folder.
#pragma once

#include "sweeps/window/frmSweep.h"

namespace velmoraui {

class StartMain;
class WindowServices;

/// The hooks of the sweep window of `program`; the dialogs and the graph are left to the caller.
SweepWindowHooks ProgramSweepWindowHooks(StartMain& program, WindowServices& windows);

}  // namespace velmoraui
