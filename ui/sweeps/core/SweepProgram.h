// The sweep runner's hooks on the program: the run routine (velmoraui::StartMain::DoRun) with the engine
// reached through the program's SimControl, the program's message box, status bar and export settings.
#pragma once

#include <functional>

#include "session/StartMain.h"
#include "sweeps/core/SweepRunner.h"

namespace velmoraui {

/// The hooks of a sweep run by `program`, its channel names looked up in `channels`. `engineStart` starts
/// the engine for one run (none: the engine's RunStart); given, every run is made on the program's engine.
/// Otherwise the runs are made on `workers` lap workers (below 0: the program's setting SweepWorkers; 0 or
/// below there: the processors available; exactly 0: none, every run on the program's engine), where the
/// event can be swept so (SweepLapWorkers::Possible) and its data pass the program's validity check, which
/// is then asked once for the sweep instead of once a run.
SweepRunHooks ProgramSweepHooks(StartMain& program, const COutputChannels& channels,
                                std::function<void()> engineStart = {}, int32_t workers = -1);

}  // namespace velmoraui
