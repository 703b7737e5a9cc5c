// The run driver: turns a run request into one simulation of an event with an engine's services and session:
// the previous results kept as reference, the run log opened with the module summary, the event validated,
// the external libraries told of the start and the end of the run, the log appended to the log history, the
// end announced on the entry object. The solvers are handed a RunEnvironment that the session lends its
// cancel request, message pump, entry object, data-good flag and once-only warnings.
#pragma once

namespace velmora {
class EngineServices;
class EngineSession;
class SimEvent;
}  // namespace velmora

namespace velmora::RunDriver {

/// One run of the event in the session's run mode, into the session's results: 2 runs the steady-state sweep
/// into results state 0; 4 runs the lap simulation of the event's lap type into results state 0, with results
/// state 1 as the reference run; any other run mode is refused with 380 before anything changes (no log,
/// results and data-good flag as they were, no RunOver, no "Finished run"). An error ends the run at once
/// and is raised again unchanged (no completion, no history entry, no RunOver).
void DoRun(EngineServices& services, EngineSession& session, SimEvent& event);

/// Cuts the services' run log ("log.txt") to its limit; called at the end of every run, completed or not.
void KeepRunLogToLimit(EngineServices& services) noexcept;

}  // namespace velmora::RunDriver
