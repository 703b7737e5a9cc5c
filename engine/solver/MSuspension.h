// The suspension corners of the vertical model: each corner's hub found where the hub force meets the
// tyre's vertical force at its ride height, both corners of an axle settled against each other through
// the anti-roll bar and the centre spring, and a lifted wheel's loads moved to the other wheel of its axle.
#pragma once

#include <cstdint>
#include <string>

#include "solver/CornerState.h"
#include "solver/StateRow.h"
#include "solver/VerticalContext.h"

namespace velmora {
class Tyre;
}

namespace velmora::MSuspension {

/// Passes allowed per axle within one round.
inline constexpr int32_t kAxlePassLimit = 25;
/// Rounds allowed while the external centre-spring model moves the centre dampers.
inline constexpr int32_t kCentreRoundLimit = 25;
/// Steps allowed to one corner's hub search.
inline constexpr int32_t kHubSearchSteps = 35;

/// Counters of one vertical state's work (for the benchmark and diagnostics).
struct AxleCounters {
  int64_t cornerEvaluations = 0;  ///< Evaluations of a corner at a trial hub height
  int64_t cornerSolutions = 0;    ///< Hub searches (corner solutions)
};

/// Solves all four corners at the set's ride heights. True when every corner was solved; the set
/// then holds the solution. False for two lifted wheels on one axle or one side, or a corner that cannot
/// be solved (`status` says why). More than kAxlePassLimit passes on an axle, or kCentreRoundLimit rounds
/// of the centre springs, raise 80048439 ("MSuspension.CalcAxleStates"); every error passes on after a
/// log entry (none for a cancel).
bool CalcAxleStates(const VerticalContext& c, double speed, const PositionValues& camber, double rackTravel,
                    CornerStateSet& set, StateRow& row, std::string& status, AxleCounters* counters = nullptr);

/// Moves the loads of the first lifted wheel (FL, FR, RL, RR order) to the other wheel of its axle. False
/// when both wheels of an axle or of a side are lifted, or an error occurred (logged); a cancel passes on.
bool CheckAndFixWheelLift(const VerticalContext& c, double speed, double rackTravel, CornerStateSet& set,
                          StateRow& row);

/// Solves one corner: the hub height at which the hub force meets the tyre force. A start hub height of
/// exactly 0 starts from the corner's record. False when the ride height is at or below the corner's
/// minimum or the search fails (`status` says why).
bool CalcCornerState3(const VerticalContext& c, int32_t corner, double speed, double startHubHeight, double camber,
                      double rackTravel, const Tyre& tyre, CornerStateSet& set, StateRow& row, std::string& status,
                      AxleCounters* counters = nullptr);

}  // namespace velmora::MSuspension
