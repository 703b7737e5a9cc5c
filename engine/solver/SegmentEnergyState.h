// The energy record that travels with every vehicle state along the lap: the energy functions in
// force on a segment, their demands, the boost clocks and status, and the torques the powertrain
// decided for the segment.
#pragma once

#include <cstdint>

namespace velmora {

/// The five energy functions a track switches on and off (bit set).
enum EEnergyFunction : int32_t {
  eEnergyFunctionBoost = 1,     ///< Boost; demand by the track's boost demand type
  eEnergyFunctionLift = 2,      ///< Lift-off torque demand [N·m]
  eEnergyFunctionRegen = 4,     ///< Regeneration demand [W or N·m]
  eEnergyFunctionMotor = 8,     ///< Motor control value
  eEnergyFunctionPriority = 16  ///< Priority level of the next boost activation
};

/// Boost status of a segment; a running boost is 5 or more (there is no 4).
enum EBoostStatus : int32_t {
  eBoostStatusInactive = 0,   ///< No boost function in force, no boost time held
  eBoostStatusHeld = 1,       ///< No boost function in force, boost time held for later
  eBoostStatusDemanded = 2,   ///< Boost in force, not running
  eBoostStatusSuspended = 3,  ///< Boost in force, not running, boost time held
  eBoostStatusBoosting = 5    ///< The boost runs on this segment
};

/// One segment's energy record, copied by value. Fields 1 to 11 belong to the energy management,
/// 12 to 16 are the powertrain's decisions, 17 the boost decision's.
struct SegmentEnergyState {
  int32_t FunctionsOn = 0;        ///< Functions switched on at this segment (code mod 1000)
  int32_t FunctionsOff = 0;       ///< Functions switched off at this segment (code div 1000)
  int32_t ActiveFunctions = 0;    ///< Functions in force on this segment
  double BoostDemand = 0.0;       ///< Boost demand [N·m, W or map number, by the demand type]
  double LiftOffDemand = 0.0;     ///< Lift-off torque demand [N·m]
  double RegenDemand = 0.0;       ///< Regeneration demand [W or N·m, by the demand type]
  double BoostLevel = 0.0;        ///< Boost priority level; negative: switched on, not yet taken
  int32_t MotorControl = 0;       ///< Motor control value
  double BoostTimeLeft = 0.0;     ///< Boost time left at the segment's start [s]
  double TimeSinceBoost = 0.0;    ///< Time since the last boosting segment ended [s]
  int32_t BoostStatus = eBoostStatusInactive;  ///< Boost status
  double BoostTorque = 0.0;       ///< Boost torque decided by the powertrain [N·m]
  double LiftOffTorque = 0.0;     ///< Lift-off torque decided by the powertrain [N·m]
  double RegenExtraTorque = 0.0;  ///< Regeneration extra torque decided by the powertrain [N·m]
  int32_t MotorMap = -1;          ///< Motor map chosen by the powertrain; -1 none
  double MotorTorque = 0.0;       ///< Motor torque from that map [N·m]
  int32_t DenialReason = -1;      ///< Why a boost was refused on this segment; -1 none
};

}  // namespace velmora
