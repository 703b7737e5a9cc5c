// The steady-state sweep (run mode 2): the car's balanced vertical state for a series of steady states,
// one of speed, lateral or longitudinal acceleration swept from its minimum to its maximum in equal
// steps while the other two stay at their minima, one state per column of the run's results.
#pragma once

#include "platform/SafeArray.h"

namespace velmora {
class SimEvent;
class RunEnvironment;
}  // namespace velmora

namespace velmora::SteadyStateSweep {

/// Runs the sweep of the event in the run's environment into `results` (shaped as a lap results table, one column per
/// state, the state number in QSEG, QTIS and LDIS). The event's run parameters are read, never changed:
/// a step of 0 sweeps in steps of 1; a swept variable whose step leads away from its maximum is refused.
/// The state row is cleared before each state; a state the vertical model cannot balance is logged and
/// stored marked -1 in the segment-sense channel (QSEN; a solved state holds 0 there, as every sweep row).
/// Raises RunProgress before each state is stored and polls for a cancel after it; sets the data-good flag
/// at the end. A cancel passes on unchanged; any other error ends the sweep with 80048439
/// ("StartMain.RunStateRange") and the error's description.
void RunStateRange(RunEnvironment& engine, SimEvent& event, platform::DoubleArray& results);

}  // namespace velmora::SteadyStateSweep
