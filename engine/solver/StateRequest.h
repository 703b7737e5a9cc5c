// The record through which the lap solver describes one vehicle state to be solved: the segment,
// the sense of travel, the trial acceleration and speed, and the neighbouring state's values that
// seed the vertical, compliance, planar and powertrain models.
#pragma once

#include <array>
#include <cstdint>

#include "solver/SegmentEnergyState.h"
#include "solver/StateRow.h"

namespace velmora {

/// Sense of travel of a state (also written into the state's segment-sense channel).
enum EStateSense : int32_t {
  eSenseAccelerating = 1,  ///< Reached by accelerating from the previous segment
  eSenseBraking = 2,       ///< Reached by braking back from the next segment
  eSenseCornering = 3      ///< A cornering-limited state (an apex)
};

/// What a segment solver hands back to the passes.
enum ESegmentStatus : int32_t {
  eSegmentSolved = 1,          ///< The segment's row holds the new state
  eSegmentNoAccelState = 2,    ///< No accelerating state exists (grip limit), road courses only
  eSegmentSpeedReduced = 3,    ///< The speed had to be reduced to find a state (speedways)
  eSegmentIterating = 4,       ///< Set while the state iteration runs; every caller replaces it
  eSegmentRestartRequested = 5 ///< A lap restart was requested while the segment was solved
};

/// Four values per corner, FL, FR, RL, RR.
using CornerValues = std::array<double, 4>;

/// One vehicle state to be solved. A solver starts from a value-initialised record, so every field
/// it does not set is 0 (the energy record keeps its own empty values).
struct StateRequest {
  int32_t Segment = 0;                  ///< The segment to be solved
  int32_t Sense = 0;                    ///< 1 accelerating, 2 braking, 3 cornering
  double AX = 0.0;                      ///< Trial longitudinal acceleration [m/s²]
  double BrakeForce = 0.0;              ///< Neighbour's total brake force [N]
  double Gear = 0.0;                    ///< Neighbour's gear
  double GearHint = 0.0;                ///< Gear preferred by the caller (0 when accelerating)
  double GearChangeTime = 0.0;          ///< Neighbour's time since the last gear change [s]
  bool FreeGearChoice = false;          ///< The powertrain may choose the gear regardless of the change time
  double RefPlaneRollF = 0.0;           ///< Neighbour's front reference-plane roll [deg]
  double SteerAngle = 0.0;              ///< Neighbour's steering angle [deg]
  double RackTravel = 0.0;              ///< Neighbour's rack travel [mm]
  double SlipAngleR = 0.0;              ///< Neighbour's rear slip angle [deg]
  double SlipAngleF = 0.0;              ///< Neighbour's front slip angle [deg]
  CornerValues SlipAngle{};             ///< Neighbour's slip angles [deg]
  CornerValues Camber{};                ///< Neighbour's cambers [deg]
  CornerValues RideHeight{};            ///< Neighbour's ride heights [mm]
  CornerValues HubDisp{};               ///< Neighbour's hub displacements at those ride heights [mm]
  CornerValues StrutLength{};           ///< Neighbour's strut lengths [mm]
  CornerValues WheelSteer{};            ///< Neighbour's wheel steer angles [deg]
  CornerValues TyreGripUsedX{};         ///< Neighbour's longitudinal tyre force used [N]
  CornerValues TyreForceY{};            ///< Neighbour's lateral tyre forces [N]
  CornerValues TotalLoad{};             ///< Neighbour's total vertical loads [N]
  CornerValues WheelYaw{};              ///< Neighbour's wheel yaw angles [deg]
  SegmentEnergyState EnergyState{};     ///< The segment's energy record (written in place)
  double StoredEnergy = 0.0;            ///< Stored energy at the segment's start [J]
  double GearRatio = 0.0;               ///< Neighbour's overall gear ratio
  double RollingRadiusF = 0.0;          ///< Neighbour's front rolling radius [mm]
  double RollingRadiusR = 0.0;          ///< Neighbour's rear rolling radius [mm]
  double RollingRadiusT = 0.0;          ///< Neighbour's mean rolling radius [mm]
  double MguBrakeTorque = 0.0;          ///< Neighbour's motor-generator brake torque [N·m]
  double EngineThrust = 0.0;            ///< Neighbour's engine thrust at the wheels [N]
  double EngineTorqueFrontShare = 0.0;  ///< Neighbour's front share of engine torque
  double SegmentTime = 0.0;             ///< Segment time of the state [s]
  int32_t Synthesized = 0;              ///< Neighbour's synthesized mark (0 when braking)
  double Throttle = 0.0;                ///< Neighbour's throttle
  double Speed = 0.0;                   ///< Road speed at which the state is evaluated [m/s]
  double DrivenWheelSpeed = 0.0;        ///< Driven wheel speed of the state [m/s]
  /// A braking state whose forces give its acceleration `AX` (the driveline and the brakes as that needs,
  /// within the grip), rather than one that brakes as hard as its grip and its brakes' roll-off allow.
  bool HoldAccel = false;
};

namespace Lap {

/// A request to solve a segment accelerating (sense 1, from the previous segment's row) or braking
/// (sense 2, from the next segment's row): every copied field from the neighbour, the gear hint (0 when
/// accelerating), no free gear choice, and the neighbour's synthesized mark (rounded, halves to even)
/// only when accelerating. Speed, stored energy and driven wheel speed start as the neighbour's; the
/// energy record stays empty for energy management to prepare.
StateRequest FillStateRequest(const StateRow& neighbour, int32_t anSegment, int32_t anSense, double gearHint);
/// A cornering trial of a segment (sense 3): no acceleration, the gear hint, a change time of -1 and
/// a free gear choice; every other field 0.
StateRequest FillCorneringRequest(int32_t anSegment, double gearHint);
/// Copies the seeds of a solved state (the steering, slip angles, cambers, ride heights and the hub
/// displacements at them, struts, wheel steer, tyre forces, loads and wheel yaw, the ratio, rolling radii,
/// motor-generator braking, engine thrust and its front share, and the throttle) into a request; leaves the
/// rest alone.
void SeedStateRequest(const StateRow& row, StateRequest& request);

}  // namespace Lap

}  // namespace velmora
