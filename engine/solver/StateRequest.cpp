// Filling a vehicle state request from the neighbouring state.
#include "solver/StateRequest.h"

#include <cmath>

namespace velmora::Lap {

namespace {

// Reads four consecutive channels starting at `first`, so a corner group must lie in the row in
// FL, FR, RL, RR order without gaps.
void CopyCorners(const StateRow& row, std::size_t first, CornerValues& out) {
  for (std::size_t k = 0; k < 4; ++k) out[k] = row[first + k];
}

}  // namespace

// Overwrites only the seed fields, so a cornering request seeded afterwards keeps its sense, its
// change time of -1 and its free gear choice.
void SeedStateRequest(const StateRow& n, StateRequest& r) {
  r.RefPlaneRollF = n[ch::AR_F];
  r.SteerAngle = n[ch::ST];
  r.RackTravel = n[ch::RT];
  r.SlipAngleR = n[ch::SA_R];
  r.SlipAngleF = n[ch::SA_F];
  CopyCorners(n, ch::SA_FL, r.SlipAngle);
  CopyCorners(n, ch::CA_FL, r.Camber);
  CopyCorners(n, ch::RH_FL, r.RideHeight);
  CopyCorners(n, ch::DH_FL, r.HubDisp);
  CopyCorners(n, ch::SL_FL, r.StrutLength);
  CopyCorners(n, ch::SW_FL, r.WheelSteer);
  CopyCorners(n, ch::TX_FL, r.TyreGripUsedX);
  CopyCorners(n, ch::TY_FL, r.TyreForceY);
  CopyCorners(n, ch::ZT_FL, r.TotalLoad);
  // Each channel is named separately here, so the list itself must keep the FL, FR, RL, RR order.
  r.WheelYaw = {n[ch::WFL_RZ], n[ch::WFR_RZ], n[ch::WRL_RZ], n[ch::WRR_RZ]};
  r.GearRatio = n[ch::GR];
  r.RollingRadiusF = n[ch::TRR_F];
  r.RollingRadiusR = n[ch::TRR_R];
  r.RollingRadiusT = n[ch::TRR_T];
  r.MguBrakeTorque = n[ch::ETBR];
  r.EngineThrust = n[ch::XE_T];
  r.EngineTorqueFrontShare = n[ch::PctF_ET];
  r.Throttle = n[ch::THR];
}

StateRequest FillStateRequest(const StateRow& n, int32_t anSegment, int32_t anSense, double gearHint) {
  StateRequest r{};
  r.Segment = anSegment;
  r.Sense = anSense;
  r.AX = n[ch::AX];
  r.BrakeForce = n[ch::XB_T];
  r.Gear = n[ch::GE];
  r.GearHint = anSense == eSenseAccelerating ? 0.0 : gearHint;
  r.GearChangeTime = n[ch::GCT];
  r.FreeGearChoice = false;
  SeedStateRequest(n, r);
  r.StoredEnergy = n[ch::ESOE];
  r.SegmentTime = n[ch::QTI];
  // The row holds the mark as a double; in the default rounding mode 0.5 gives 0 and 1.5 gives 2.
  r.Synthesized = anSense == eSenseAccelerating ? static_cast<int32_t>(std::nearbyint(n[ch::QSYN])) : 0;
  r.Speed = n[ch::SP];
  r.DrivenWheelSpeed = n[ch::SPT];
  return r;
}

StateRequest FillCorneringRequest(int32_t anSegment, double gearHint) {
  // Value-initialisation still applies the member defaults, so the energy record's MotorMap and
  // DenialReason start at -1, not 0.
  StateRequest r{};
  r.Segment = anSegment;
  r.Sense = eSenseCornering;
  r.GearHint = gearHint;
  r.GearChangeTime = -1.0;
  r.FreeGearChoice = true;
  return r;
}

}  // namespace velmora::Lap
