// The sweep runner's hooks on the program: the run routine (velmoraui::StartMain::DoRun) with the engine
// reached through the program's SimControl, the program's message box, status bar and export settings.
#pragma once

#include <functional>

#include "session/StartMain.h"
#include "sweeps/core/SweepRunner.h"

namespace velmoraui {

/// The hooks of a sweep run by `program`, its channel names looked up in `channels`. `engineStart` starts
/// the engine for one run (none: the engine's RunStart).
SweepRunHooks ProgramSweepHooks(StartMain& program, const COutputChannels& channels,
                                std::function<void()> engineStart = {});

}  // namespace velmoraui
