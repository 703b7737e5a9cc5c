// The sweep window's hooks on the program: its message box, file dialog, help and clipboard through the
// window services, the runner's hooks on the run routine, the program's flags and project folder, the
// program's sweep dialogs (kept, with their working objects, as long as the hooks) and a sweep graph.
#pragma once

#include "sweeps/window/frmSweep.h"

namespace velmoraui {

class StartMain;
class WindowServices;

/// The hooks of the sweep window of `program`, with a new graph widget that the window takes over.
SweepWindowHooks ProgramSweepWindowHooks(StartMain& program, WindowServices& windows);

}  // namespace velmoraui
