// The lap driver: one complete lap simulation of an event into the lap results table, from the empty
// table through the preparations, the passes of the event's lap type (with the speedway warm-up lap and
// its fast laps) to the post-processed results.
#pragma once

#include <cstdint>
#include <functional>

#include "solver/LapResults.h"

namespace velmora {

class SimEvent;
class RunEnvironment;

namespace Lap {

/// What the driver has done by the models of the run: the preparations and the solvers and passes of the
/// lap. A step left empty that the lap needs raises 80048440 when it is reached. The solvers and passes leave
/// the track channels of every row as the driver wrote them before the lap: the post-processing does not
/// write them again.
struct LapSteps {
  std::function<void()> preparePowertrain;     ///< The powertrain model's preparation of the lap
  std::function<void()> prepareEnergy;         ///< The energy management's set-up (energy in use only)
  std::function<void()> prepareStruts;         ///< The virtual struts; empty: MCarZ::PrepareVirtualStruts
  /// The energy records of a flying lap from the start segment (energy in use only).
  std::function<void(int32_t start, LapResultsTable&)> prepareFlyingStart;
  /// Solves a segment by accelerating from the row before it; the status is not examined here.
  std::function<int32_t(int32_t segment, LapResultsTable&)> segmentAccelerate;
  /// Solves a segment at its cornering limit (gear 0 and cap 0: free).
  std::function<void(int32_t segment, int32_t gear, double cap, LapResultsTable&)> segmentCorner;
  /// The road-course pass from the start segment.
  std::function<void(LapResultsTable&, int32_t start)> roadCourse;
  /// The speedway pass from the start segment (pass 1 or 2).
  std::function<void(LapResultsTable&, int32_t start, int32_t pass)> speedway;
  /// The low state-of-charge report after the lap (energy in use only).
  std::function<void(LapResultsTable&)> reportLowStateOfCharge;
};

/// Braking authority [N] of the speedway warm-up lap.
inline constexpr double kWarmUpBrakingAuthority = 100000.0;

/// The first segment of the lap: 1 for the rolling starts and the speedway flying lap (lap types 4, 6
/// and 7), else the track's stored start segment.
int32_t FindStartSegment(const SimEvent& event);

/// One lap simulation of `event` into `results` (shaped and filled here); `reference` is the previous
/// run's table, handed to the post-processing. Lap type outside 4 to 7: 8004843B (source "Lap.DoLapMain")
/// after the track channels were written; more speedway laps than the event allows (the warm-up lap
/// counted): 80048438. Every error passes unchanged, after a failed warm-up lap gave the chassis its
/// braking authority back. Nothing of the partly filled table is cleared.
void DoLapMain(RunEnvironment& engine, SimEvent& event, const LapSteps& steps, LapResultsTable& results,
               const LapResultsTable& reference);

}  // namespace Lap

}  // namespace velmora
