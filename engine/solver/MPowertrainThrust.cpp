// Thrust at the wheels of one trial state within the grip the planar balance left (its share between
// the axles, the energy torques a grip limit takes back, the throttle for the thrust used), the brake
// forces of a braking state, the throttle's roll-on, the wheels' share of an axle's force, the
// re-alignment of a solved segment with a new acceleration, and the self-test of the thrust authority. The
// balances of one state, which differ only in their grip, share the rolling radii and powertrain state kept from
// the balance before where keeping is on.
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>

#include "event/SimEvent.h"
#include "external/ExtGeneric.h"
#include "external/EngineServices.h"
#include "external/RunEnvironment.h"
#include "foundation/ChannelIndex.h"
#include "foundation/Positions.h"
#include "platform/Numbers.h"
#include "powertrain/Energy.h"
#include "powertrain/Engine.h"
#include "powertrain/Gearbox.h"
#include "solver/MCarXY.h"
#include "solver/MPowertrain.h"
#include "track/Environment.h"
#include "vehicle/Chassis.h"

namespace velmora {

namespace {

using platform::CheckedDivide;

double& At(StateRow& row, int32_t channel) { return row[static_cast<std::size_t>(channel)]; }

int32_t Whole(double value) { return platform::ToLongRounded(value); }

double Sign(double v) { return v > 0 ? 1.0 : (v < 0 ? -1.0 : 0.0); }

/// The wheels' share of one axle's net force by their loads: both loaded share it, an unloaded wheel
/// gets nothing, and with both unloaded the right wheel takes it.
void SplitToWheels(double force, double loadLeft, double loadRight, double& left, double& right) {
  if (loadLeft > 0 && loadRight > 0) {
    left = force / 2;
    right = force / 2;
  } else if (loadLeft > 0) {
    left = force;
    right = 0;
  } else {
    left = 0;
    right = force;
  }
}

/// The wheels' share of one axle's net force under anti-lock brakes: each wheel's brake is modulated on
/// its own, so the loaded wheels share the force by the grip each has left (each within its own ellipse);
/// with no grip left on either they share it as without anti-lock.
void SplitToWheelsByGrip(double force, double loadLeft, double loadRight, double gripLeft, double gripRight,
                         double& left, double& right) {
  const double gl = gripLeft > 0 ? gripLeft : 0;
  const double gr = gripRight > 0 ? gripRight : 0;
  if (loadLeft > 0 && loadRight > 0 && gl + gr > 0) {
    left = force * gl / (gl + gr);
    right = force - left;
    return;
  }
  SplitToWheels(force, loadLeft, loadRight, left, right);
}

/// What an axle's tyres can carry when its two wheels take equal shares of its force [N]: the same brake
/// pressure on both sides (and the driveline's torque through the differential) gives each wheel half the
/// axle's force, so the axle can carry no more than twice what its weaker wheel can. A wheel off the ground
/// leaves the whole force to the other, which carries its own grip.
double EqualShareGrip(double axleGrip, double gripLeft, double gripRight, double loadLeft, double loadRight) {
  if (!(loadLeft > 0 && loadRight > 0)) return axleGrip;
  const double sum = gripLeft + gripRight;
  if (!(sum > 0)) return axleGrip;
  const double weaker = gripLeft < gripRight ? gripLeft : gripRight;
  const double share = 2 * (weaker > 0 ? weaker : 0) / sum;
  return share < 1 ? axleGrip * share : axleGrip;
}

/// What an axle's brakes can take [N] less its driveline's force `drive` (shared by its wheels' grip, as
/// CalcBrakeForceSplit adds it back) when its two wheels take equal shares of the brake force: the same pressure on
/// both sides gives each wheel half, so the axle brakes no more than twice what its weaker wheel has left beside its
/// share of the driveline's force. A wheel off the ground leaves the whole force to the other.
double EqualShareBrakeGrip(double axleGrip, double drive, double gripLeft, double gripRight, double loadLeft,
                           double loadRight) {
  if (!(loadLeft > 0 && loadRight > 0) || !(axleGrip > 0)) return axleGrip;
  const double weaker = std::max(0.0, std::min(gripLeft, gripRight));
  const double left = std::max(0.0, 1 + drive / axleGrip);  // the share of each wheel's grip the driveline leaves
  const double limit = 2 * weaker * left;
  return std::min(axleGrip, limit - drive);
}

/// A driveline force at one axle within what its tyres can carry either way [N].
double WithinGrip(double force, double grip) {
  const double g = grip > 0 ? grip : 0;
  return force > g ? g : (force < -g ? -g : force);
}

/// The thrust cap of a demand met as the throttle gives it.
constexpr double kNoThrustCap = std::numeric_limits<double>::quiet_NaN();

/// A value's bits, for inputs compared bit for bit.
uint64_t Bits(double value) { return std::bit_cast<uint64_t>(value); }
uint64_t Bits(int32_t value) { return static_cast<uint64_t>(static_cast<uint32_t>(value)); }

/// One case of the thrust authority's self-test.
struct AuthorityCase {
  int32_t change;  ///< 0 none, 1 active centre differential on, 2 fixed split 0, 3 fixed split 1
  double rearGrip;
  double demand;
  double total;
  double front;
  double rear;
};

constexpr AuthorityCase kAuthorityCases[] = {
    {0, 20000, 20000, 20000, 8000, 12000},  {0, 20000, 40000, 25000, 10000, 15000},
    {0, 12000, 40000, 20000, 8000, 12000},  {1, 20000, 15000, 15000, 5000, 10000},
    {0, 20000, 40000, 30000, 10000, 20000}, {2, 20000, 40000, 20000, 0, 20000},
    {3, 20000, 40000, 10000, 10000, 0},
};

/// A result of the self-test is right when it lies within this of the expected value [N].
constexpr double kAuthorityTolerance = 1e-6;

/// Puts the chassis' drive settings back as they were when it goes out of scope.
class DriveSettingsGuard {
public:
  explicit DriveSettingsGuard(Chassis& chassis)
      : chassis_(chassis),
        driveType_(chassis.DriveType()),
        split_(chassis.CentreDiffTorqueSplitFixed()),
        active_(chassis.IsActiveCentreDiff()) {}
  ~DriveSettingsGuard() {
    chassis_.SetDriveType(driveType_);
    chassis_.SetCentreDiffTorqueSplitFixed(split_);
    chassis_.SetIsActiveCentreDiff(active_);
  }
  DriveSettingsGuard(const DriveSettingsGuard&) = delete;
  DriveSettingsGuard& operator=(const DriveSettingsGuard&) = delete;

private:
  Chassis& chassis_;
  int32_t driveType_;
  double split_;
  bool active_;
};

}  // namespace

// --- thrust of one state -----------------------------------------------------------------------

void MPowertrain::KeepTrialStates(bool on) noexcept {
  keepingTrials_ = on;
  trialKeep_ = TrialKeep{};
  keptTrialStates_ = 0;
}

RollingRadii MPowertrain::TrialRollingRadii(const StateRequest& request, const StateRow& row) {
  // Fixed radii are every state's: nothing to compare.
  if (prep_.fixedRadii && !event_.AltTyreUse()) return prep_.radii;
  const std::array<uint64_t, TrialKeep::kRadiiInputs> inputs{
      Bits(request.DrivenWheelSpeed), Bits(request.Camber[0]),    Bits(request.Camber[1]),
      Bits(request.Camber[2]),        Bits(request.Camber[3]),    Bits(request.TotalLoad[0]),
      Bits(request.TotalLoad[1]),     Bits(request.TotalLoad[2]), Bits(request.TotalLoad[3])};
  TrialKeep& keep = trialKeep_;
  const bool keeping = keepingTrials_ && !(event_.AltEngineUse() || event_.AltTyreUse());
  if (keeping && keep.radiiKept && keep.radiiInputs == inputs) return keep.radii;
  keep.radiiKept = false;
  const RollingRadii radii = CalcRollingRadii(request.DrivenWheelSpeed, request.Camber, request.TotalLoad, row);
  if (keeping) {
    keep.radiiInputs = inputs;
    keep.radii = radii;
    keep.radiiKept = true;
  }
  return radii;
}

void MPowertrain::TrialPowertrainState(StateRequest& request, double& throttle, int32_t engineMap,
                                       const RollingRadii& radii, const StateRow& row, PowertrainStateResult& result) {
  SegmentEnergyState& es = request.EnergyState;
  // The energy record's torques and motor map are the state's answers, written before anything reads them.
  const std::array<uint64_t, TrialKeep::kStateInputs> inputs{
      Bits(request.DrivenWheelSpeed), Bits(request.AX),       Bits(request.Sense),         Bits(request.Gear),
      Bits(request.GearHint),         Bits(request.GearChangeTime), uint64_t{request.FreeGearChoice},
      Bits(throttle),                 Bits(engineMap),        Bits(request.StoredEnergy),  Bits(row[ch::QSEG]),
      Bits(radii.FL),                 Bits(radii.FR),         Bits(radii.RL),              Bits(radii.RR),
      Bits(radii.Front),              Bits(radii.Rear),       Bits(radii.Total),           Bits(es.FunctionsOn),
      Bits(es.FunctionsOff),          Bits(es.ActiveFunctions), Bits(es.BoostDemand),      Bits(es.LiftOffDemand),
      Bits(es.RegenDemand),           Bits(es.BoostLevel),    Bits(es.MotorControl),       Bits(es.BoostTimeLeft),
      Bits(es.TimeSinceBoost),        Bits(es.BoostStatus),   Bits(es.DenialReason)};
  TrialKeep& keep = trialKeep_;
  const bool keeping = keepingTrials_ && !(event_.AltEngineUse() || event_.AltTyreUse());
  if (keeping && keep.stateKept && keep.stateInputs == inputs) {
    throttle = keep.throttle;
    es = keep.energyState;
    result = keep.result;
    ++keptTrialStates_;
    return;
  }
  keep.stateKept = false;
  CalcPowertrainState(request.DrivenWheelSpeed, request.AX, request.Sense, request.Gear, request.GearHint,
                      request.GearChangeTime, request.FreeGearChoice, throttle, engineMap, request.StoredEnergy, es,
                      radii, row, result);
  if (keeping) {
    keep.stateInputs = inputs;
    keep.throttle = throttle;
    keep.energyState = es;
    keep.result = result;
    keep.stateKept = true;
  }
}

void MPowertrain::CalcPowertrainThrust(StateRequest& request, const AxleGripTable& axleGrip,
                                       const CornerGripTable& cornerGrip, StateRow& row) {
  const RollingRadii radii = TrialRollingRadii(request, row);
  const int32_t engineMap = Whole(At(row, ch::EM));
  ThrustOutcome outcome;
  outcome.frontGrip = axleGrip[ePosF];
  outcome.rearGrip = axleGrip[ePosR];

  switch (request.Sense) {
    case eSenseBraking:
      BrakingThrust(request, axleGrip, cornerGrip, row, radii, engineMap, outcome);
      break;
    case eSenseAccelerating:
    case eSenseCornering:
      DriveThrust(request, axleGrip, cornerGrip, row, radii, engineMap, outcome,
                  request.Sense == eSenseCornering ? At(row, ch::XR) : kNoThrustCap);
      break;
    default:
      break;
  }
  WriteThrustRow(request, radii, outcome, row);
}

[[gnu::always_inline]] inline
void MPowertrain::BrakingThrust(StateRequest& request, const AxleGripTable& axleGrip, const CornerGripTable& cornerGrip,
                                StateRow& row, const RollingRadii& radii, int32_t engineMap, ThrustOutcome& outcome) {
  const Chassis& chassis = event_.ChassisModule();
  PowertrainStateResult& st = outcome.st;
  double& throttle = outcome.throttle;
  double& front = outcome.front;
  double& rear = outcome.rear;
  double& achieved = outcome.achieved;
  double& finalDelivered = outcome.finalDelivered;
  double& frontGrip = outcome.frontGrip;
  double& rearGrip = outcome.rearGrip;
  double& brakeF = outcome.brakeF;
  double& brakeR = outcome.brakeR;
  double& brakeT = outcome.brakeT;
  double& brakeLimit = outcome.brakeLimit;
  throttle = RollOnThrottleLimit(request.SegmentTime, request.Throttle, eSenseBraking);
  TrialPowertrainState(request, throttle, engineMap, radii, row, st);
  achieved = st.wheelThrust;
  finalDelivered = st.deliveredTorque;
  const double rate = chassis.BrakingRollOffRate(eUCForce_N);
  brakeLimit = request.BrakeForce + (rate > 0 ? rate * request.SegmentTime : request.SegmentTime * 100000);
  // The net force [N] at the wheels that gives the asked acceleration, where the state is to hold it.
  const double needed =
      request.HoldAccel ? MCarXY::ForceFromAccel(*this, st.gear, request.AX) + At(row, ch::XR) : 0.0;
  if (request.HoldAccel && needed > achieved && needed > 0) {
    // Less deceleration than the driveline's overrun gives, and more drive than none: the row is driven as
    // a cornering row is (its thrust up to what the acceleration needs), its brakes off.
    DriveThrust(request, axleGrip, cornerGrip, row, radii, engineMap, outcome, needed);
    brakeLimit = 0;
    return;
  }
  switch (chassis.DriveType()) {
    case Chassis::kDriveFrontWheel: front = achieved; break;
    case Chassis::kDriveAllWheel:
      front = chassis.IsActiveCentreDiff() ? CheckedDivide(achieved * frontGrip, frontGrip + rearGrip)
                                           : chassis.CentreDiffTorqueSplitFixed() * achieved;
      break;
    default: front = 0; break;
  }
  rear = achieved - front;
  // Without ABS an axle's overrun (through the differential) and its brakes act alike on both its wheels: the
  // axle carries no more than twice its weaker wheel's grip. Its drive goes by the wheels' grip (below).
  const bool abs = chassis.IsABS();
  if (!abs && front <= 0)
    frontGrip = EqualShareGrip(frontGrip, cornerGrip[ePosFL], cornerGrip[ePosFR], At(row, ch::ZT_FL), At(row, ch::ZT_FR));
  if (!abs && rear <= 0)
    rearGrip = EqualShareGrip(rearGrip, cornerGrip[ePosRL], cornerGrip[ePosRR], At(row, ch::ZT_RL), At(row, ch::ZT_RR));
  {
    // The driveline's force at a driven axle (the engine's overrun and the driveline's inertia) goes
    // through that axle's tyres: no more than their grip, the engine's torque with it.
    const double limitedF = WithinGrip(front, frontGrip);
    const double limitedR = WithinGrip(rear, rearGrip);
    if (limitedF != front || limitedR != rear) {
      const double inertia = DrivenEquivalentMass(Whole(st.gear)) * request.AX;
      const double fromTorque = achieved + inertia;
      const double fraction = fromTorque != 0 ? (limitedF + limitedR + inertia) / fromTorque : 0;
      finalDelivered *= fraction < 0 ? 0 : (fraction > 1 ? 1 : fraction);
      front = limitedF;
      rear = limitedR;
      achieved = front + rear;
    }
  }
  if (!abs && front > 0) {
    // An axle's brakes beside its drive, shared by the wheels' grip: no more than twice what the weaker wheel
    // has left.
    frontGrip = EqualShareBrakeGrip(frontGrip, front, cornerGrip[ePosFL], cornerGrip[ePosFR], At(row, ch::ZT_FL),
                                    At(row, ch::ZT_FR));
  }
  if (!abs && rear > 0) {
    rearGrip = EqualShareBrakeGrip(rearGrip, rear, cornerGrip[ePosRL], cornerGrip[ePosRR], At(row, ch::ZT_RL),
                                   At(row, ch::ZT_RR));
  }
  if (request.HoldAccel) {
    if (needed > achieved) {
      // Less deceleration than the overrun gives: the overrun eased to what is needed, no brakes. A drive its
      // tyres hold short of what is needed stays at their grip: the row slows by more than it was asked.
      if (achieved < 0) {
        const double ratio = needed / achieved;
        front *= ratio;
        rear *= ratio;
        finalDelivered *= ratio;
        achieved = needed;
      }
      brakeLimit = 0;
    } else if (achieved - needed < brakeLimit) {
      brakeLimit = achieved - needed;
    }
  }
  CalcBrakeForceSplit(frontGrip, rearGrip, front, rear, brakeLimit, brakeF, brakeR, brakeT);
  SplitAxleForceToWheels(front, rear, brakeF, brakeR, cornerGrip, row);
}

[[gnu::always_inline]] inline
void MPowertrain::WriteThrustRow(const StateRequest& request, const RollingRadii& radii, const ThrustOutcome& outcome,
                                 StateRow& row) {
  const Chassis& chassis = event_.ChassisModule();
  const PowertrainStateResult& st = outcome.st;
  const double throttle = outcome.throttle, demand = outcome.demand, front = outcome.front, achieved = outcome.achieved;
  const double finalDelivered = outcome.finalDelivered, frontGrip = outcome.frontGrip, rearGrip = outcome.rearGrip;
  const double brakeF = outcome.brakeF, brakeR = outcome.brakeR, brakeT = outcome.brakeT;
  At(row, ch::TRR_FL) = radii.FL;
  At(row, ch::TRR_FR) = radii.FR;
  At(row, ch::TRR_RL) = radii.RL;
  At(row, ch::TRR_RR) = radii.RR;
  At(row, ch::TRR_F) = radii.Front;
  At(row, ch::TRR_R) = radii.Rear;
  At(row, ch::TRR_T) = radii.Total;
  At(row, ch::RPM) = st.rpm;
  At(row, ch::GE) = st.gear;
  At(row, ch::GR) = st.gearRatio;
  At(row, ch::XE_T) = achieved;
  At(row, ch::ET) = finalDelivered;
  At(row, ch::PctF_ET) = achieved != 0 ? front / achieved : 0;
  At(row, ch::THR) = throttle;
  At(row, ch::LMT) = st.revLimiter ? 1 : 0;
  double thrustPerGrip = 0;
  switch (chassis.DriveType()) {
    case Chassis::kDriveFrontWheel:
      if (frontGrip != 0) thrustPerGrip = demand / frontGrip;
      break;
    case Chassis::kDriveRearWheel:
      if (rearGrip != 0) thrustPerGrip = demand / rearGrip;
      break;
    case Chassis::kDriveAllWheel:
      if (frontGrip + rearGrip > 0) thrustPerGrip = demand / (frontGrip + rearGrip);
      break;
    default:
      break;
  }
  At(row, ch::PctETG) = thrustPerGrip;
  At(row, ch::XB_F) = brakeF;
  At(row, ch::XB_R) = brakeR;
  At(row, ch::XB_T) = brakeT;

  WriteEnergyChannels(request, st.rpm, outcome.brakeLimit, row);
  At(row, ch::XN) = At(row, ch::XE_T) - At(row, ch::XR) - At(row, ch::XB_T);
}

[[gnu::always_inline]] inline
void MPowertrain::WriteEnergyChannels(const StateRequest& request, double rpm, double brakeLimit, StateRow& row) {
  const Energy& energy = event_.EnergyModule();
  if (energy.IsInUse()) {
    const SegmentEnergyState& es = request.EnergyState;
    At(row, ch::EFUN) = es.ActiveFunctions;
    At(row, ch::EFBT) = demandTypes_.boost == 0 ? es.BoostDemand : 0;
    At(row, ch::EFBP) = demandTypes_.boost == 1 ? es.BoostDemand : 0;
    At(row, ch::EFBM) = demandTypes_.boost == 2 ? es.BoostDemand : 0;
    At(row, ch::EFBD) = es.BoostTimeLeft;
    At(row, ch::EFBI) = es.TimeSinceBoost;
    At(row, ch::EFBL) = es.BoostLevel;
    At(row, ch::EFBS) = es.BoostStatus;
    At(row, ch::EFLT) = es.LiftOffDemand;
    At(row, ch::EFRP) = demandTypes_.regen == 1 ? es.RegenDemand : 0;
    At(row, ch::EFRT) = demandTypes_.regen == 2 ? es.RegenDemand : 0;
    At(row, ch::EFMC) = es.MotorControl;
    At(row, ch::ETBO) = es.BoostTorque;
    At(row, ch::ETRE) = es.RegenExtraTorque;
    if (energy.IsExtraPowerSource()) {
      At(row, ch::EMEM) = es.MotorMap;
      At(row, ch::EMET) = es.MotorTorque;
      At(row, ch::EMEP) = es.MotorTorque * 2 * 3.141592654 * rpm / 60;
    } else {
      At(row, ch::EMEM) = 0;
      At(row, ch::EMET) = 0;
      At(row, ch::EMEP) = 0;
    }
    CalcBrakeRecovery(request.DrivenWheelSpeed, brakeLimit, row);
  } else {
    At(row, ch::ETBO) = 0;
    At(row, ch::ETBR) = 0;
    At(row, ch::ETRE) = 0;
    for (int32_t c = ch::EFUN; c <= ch::EMEM; ++c) At(row, c) = 0;
    At(row, ch::XBI_F) = 0;
    At(row, ch::XBI_R) = 0;
    At(row, ch::XBI_T) = 0;
  }
}

void MPowertrain::DriveThrust(StateRequest& request, const AxleGripTable& axleGrip, const CornerGripTable& cornerGrip,
                              StateRow& row, const RollingRadii& radii, int32_t engineMap, ThrustOutcome& outcome,
                              double thrustCap) {
  PowertrainStateResult& st = outcome.st;
  double& throttle = outcome.throttle;
  double& demand = outcome.demand;
  double& front = outcome.front;
  double& rear = outcome.rear;
  double& achieved = outcome.achieved;
  const Chassis& chassis = event_.ChassisModule();
  const Energy& energy = event_.EnergyModule();
  SegmentEnergyState& es = request.EnergyState;
  const double v = request.DrivenWheelSpeed;
  const double frontGrip = axleGrip[ePosF];
  const double rearGrip = axleGrip[ePosR];
  const int32_t driveType = chassis.DriveType();
  // A capped demand (a cornering row's, up to its resistances, or a braking row's that is to hold its
  // acceleration) is met at full throttle as far as the cap allows.
  const bool capped = !std::isnan(thrustCap);
  const int32_t capSense = capped ? eSenseCornering : request.Sense;

  if (capped) throttle = 1;
  else if (request.Synthesized != 0) throttle = request.Throttle;
  else throttle = RollOnThrottleLimit(request.SegmentTime, request.Throttle, eSenseAccelerating);

  TrialPowertrainState(request, throttle, engineMap, radii, row, st);
  demand = st.wheelThrust;
  double extraF = st.frontIndependentThrust;
  double extraR = st.rearIndependentThrust;
  double delivered = st.deliveredTorque;
  CalcThrustAuthority(frontGrip, rearGrip, demand, extraF, extraR, driveType, capSense, thrustCap, front, rear,
                      achieved);

  // A grip limit takes back the energy torques that are no use.
  while (achieved > 0 && achieved < demand) {
    double removed = 0;
    if (es.BoostTorque > 0 && energy.CancelBoostWhenGripLimited()) {
      removed = es.BoostTorque;
      InterruptBoost(es, 2);
    } else if (es.MotorTorque > 0 && es.MotorControl == 0) {
      removed = es.MotorTorque;
      es.MotorTorque = 0;
    }
    if (!(removed > 0)) break;
    CalcThrustFromTorque(v, request.AX, st.gear, st.gearRatio, st.mapTorque, es, radii, delivered, demand, extraF,
                         extraR);
    CalcThrustAuthority(frontGrip, rearGrip, demand, extraF, extraR, driveType, capSense, thrustCap, front,
                        rear, achieved);
  }

  TorqueForThrustUsed(request, row, engineMap, extraF, extraR, delivered, outcome);

  for (int32_t c = ch::TX_FL; c <= ch::TX_RR; ++c) At(row, c) = 0;
  if (frontGrip != 0) {
    At(row, ch::TX_FL) = front * cornerGrip[ePosFL] / frontGrip;
    At(row, ch::TX_FR) = front * cornerGrip[ePosFR] / frontGrip;
  }
  if (rearGrip != 0) {
    At(row, ch::TX_RL) = rear * cornerGrip[ePosRL] / rearGrip;
    At(row, ch::TX_RR) = rear * cornerGrip[ePosRR] / rearGrip;
  }
}

[[gnu::always_inline]] inline
void MPowertrain::TorqueForThrustUsed(StateRequest& request, const StateRow& row, int32_t engineMap, double extraF,
                                      double extraR, double delivered, ThrustOutcome& outcome) {
  PowertrainStateResult& st = outcome.st;
  double& throttle = outcome.throttle;
  const double demand = outcome.demand;
  const double achieved = outcome.achieved;
  double& finalDelivered = outcome.finalDelivered;
  const Energy& energy = event_.EnergyModule();
  const Engine& engine = event_.EngineModule();
  SegmentEnergyState& es = request.EnergyState;
  const double v = request.DrivenWheelSpeed;
  const bool electric = energy.IsEnginePowerSource();
  const int32_t page = Whole(st.gear);
  const double rpm = st.rpm;
  double finalMap = 0;
  if (achieved == demand) {
    finalMap = st.mapTorque;
    finalDelivered = delivered;
  } else if (achieved == 0) {
    es.BoostTorque = 0;
    es.RegenExtraTorque = 0;
    es.MotorTorque = 0;
    finalMap = 0;
    finalDelivered = 0;
  } else {
    double keep = 0, fraction = 0;
    if (extraF == 0 && extraR == 0) {
      keep = es.BoostTorque + es.RegenExtraTorque;
      fraction = CheckedDivide(achieved, demand);
    } else {
      const double independent = extraF + extraR;
      keep = es.RegenExtraTorque;
      if (demand - independent == 0) {
        es.RegenExtraTorque = 0;
        fraction = 0;
        keep = 0;
      } else {
        fraction = (achieved - independent) / (demand - independent);
      }
    }
    if (keep == 0) {
      finalMap = fraction * st.mapTorque;
      finalDelivered = fraction * delivered;
    } else {
      // The engine alone gives up the thrust that cannot be used, while the map can give what is left.
      finalDelivered = (fraction - 1) * keep + fraction * delivered;
      finalMap = electric ? finalDelivered
                          : engine.FindMapTorque(finalDelivered, event_.EnvironmentModule().Density(), v);
      double torqueAtThrottle = 0;
      if (electric) {
        const double t = energy.FindMotorThrottle(engineMap, rpm, finalMap);
        torqueAtThrottle = energy.FindMotorTorque(engineMap, rpm, t);
      } else {
        const double t = engine.FindEngineThrottle(engineMap, page, rpm, finalMap, StateVector(row));
        torqueAtThrottle = engine.FindEngineTorque(engineMap, page, rpm, t, st.revLimiter, StateVector(row));
      }
      if (std::fabs(torqueAtThrottle - finalMap) > 0.001) {
        es.BoostTorque *= fraction;
        es.RegenExtraTorque *= fraction;
        es.MotorTorque *= fraction;
        finalMap = fraction * st.mapTorque;
        finalDelivered = fraction * delivered;
      }
    }
  }
  if (achieved != demand) {
    throttle = electric ? energy.FindMotorThrottle(engineMap, rpm, finalMap)
                        : engine.FindEngineThrottle(engineMap, page, rpm, finalMap, StateVector(row));
  }
}

void MPowertrain::CalcThrustAuthority(double frontGrip, double rearGrip, double thrustDemand, double frontExtra,
                                      double rearExtra, int32_t driveType, int32_t sense, double thrustCap,
                                      double& frontThrust, double& rearThrust, double& totalThrust) const {
  const Chassis& chassis = event_.ChassisModule();
  double d = thrustDemand;
  if (sense == eSenseCornering && thrustDemand > thrustCap) d = thrustCap;
  const double c = chassis.CentreDiffTorqueSplitFixed();
  if (driveType == Chassis::kDriveAllWheel && c == 0) driveType = Chassis::kDriveRearWheel;
  else if (driveType == Chassis::kDriveAllWheel && c == 1) driveType = Chassis::kDriveFrontWheel;

  if (frontExtra != 0) {
    d -= frontExtra;
    frontGrip += Sign(d) == Sign(frontExtra) ? -std::fabs(frontExtra) : std::fabs(frontExtra);
  }
  if (rearExtra != 0) {
    d -= rearExtra;
    rearGrip += Sign(d) == Sign(rearExtra) ? -std::fabs(rearExtra) : std::fabs(rearExtra);
  }

  const double v = std::fabs(d);
  const double sigma = Sign(d);
  double front = 0, rear = 0, total = 0;
  switch (driveType) {
    case Chassis::kDriveRearWheel:
      rear = v > rearGrip ? sigma * rearGrip : d;
      total = rear;
      break;
    case Chassis::kDriveFrontWheel:
      front = v > frontGrip ? sigma * frontGrip : d;
      total = front;
      break;
    case Chassis::kDriveAllWheel:
      if (chassis.IsActiveCentreDiff()) {
        if (frontGrip + rearGrip >= v) {
          total = d;
          front = CheckedDivide(d * frontGrip, rearGrip + frontGrip);
          rear = total - front;
        } else {
          front = sigma * frontGrip;
          rear = sigma * rearGrip;
          total = front + rear;
        }
      } else if (rearGrip < CheckedDivide(frontGrip * (1 - c), c)) {
        // The rear axle limits.
        if (rearGrip <= v * (1 - c)) {
          rear = sigma * rearGrip;
          front = CheckedDivide(c * rear, 1 - c);
          total = front + rear;
        } else {
          total = d;
          rear = (1 - c) * total;
          front = total - rear;
        }
      } else if (frontGrip <= v * c) {
        front = sigma * frontGrip;
        rear = CheckedDivide((1 - c) * front, c);
        total = front + rear;
      } else {
        total = d;
        front = c * total;
        rear = total - front;
      }
      break;
    default:
      break;
  }
  frontThrust = front + frontExtra;
  rearThrust = rear + rearExtra;
  totalThrust = total + frontExtra + rearExtra;
}

double MPowertrain::RollOnThrottleLimit(double segmentTime, double previousThrottle, int32_t sense) const {
  const Chassis& chassis = event_.ChassisModule();
  const double rate = chassis.ThrottleRollOnRate();
  double step = rate > 0 ? rate * segmentTime : segmentTime * 10;
  if (step == 0) step = 10;
  switch (sense) {
    case eSenseAccelerating:
    case eSenseCornering: {
      const double throttle = previousThrottle + step;
      return throttle > 1 ? 1 : throttle;
    }
    case eSenseBraking: {
      const double throttle = previousThrottle - step;
      const double least = chassis.BrakingMinThrottle();
      return throttle < least ? least : throttle;
    }
    default:
      return 0;
  }
}

void MPowertrain::SplitAxleForceToWheels(double frontDrive, double rearDrive, double frontBrake, double rearBrake,
                                         const CornerGripTable& wheelGrip, StateRow& row) const {
  const bool abs = event_.ChassisModule().IsABS();
  const auto axle = [&](double drive, double brake, int32_t left, int32_t right, int32_t txLeft, int32_t txRight) {
    const double loadLeft = At(row, ch::ZT_FL + (left - ePosFL));
    const double loadRight = At(row, ch::ZT_FL + (right - ePosFL));
    double& l = At(row, txLeft);
    double& r = At(row, txRight);
    if (abs) {
      // Anti-lock brakes brake each wheel by the grip it has left, and the driveline's force goes by the same shares.
      SplitToWheelsByGrip(drive - brake, loadLeft, loadRight, wheelGrip[left], wheelGrip[right], l, r);
    } else if (drive > 0) {
      // Driving, the driveline's force goes to the wheels by the grip each has, as it does in a driving row; the
      // brakes' same pressure gives each wheel half of theirs.
      double driveLeft = 0, driveRight = 0, brakeLeft = 0, brakeRight = 0;
      SplitToWheelsByGrip(drive, loadLeft, loadRight, wheelGrip[left], wheelGrip[right], driveLeft, driveRight);
      SplitToWheels(brake, loadLeft, loadRight, brakeLeft, brakeRight);
      l = driveLeft - brakeLeft;
      r = driveRight - brakeRight;
    } else {
      // The overrun through the differential and the brakes' same pressure act alike on both wheels.
      SplitToWheels(drive - brake, loadLeft, loadRight, l, r);
    }
  };
  axle(frontDrive, frontBrake, ePosFL, ePosFR, ch::TX_FL, ch::TX_FR);
  axle(rearDrive, rearBrake, ePosRL, ePosRR, ch::TX_RL, ch::TX_RR);
}

// --- segment thrust recalculation --------------------------------------------------------------

void MPowertrain::RecalcSegmentThrust(double newAccel, double newSegmentTime, double conversionAccel,
                                      double conversionSpeed, StateRow& row) {
  const double gear = Whole(At(row, ch::GE) + 0.001);
  const double needed = MCarXY::ForceFromAccel(*this, gear, newAccel);
  const double sense = At(row, ch::QSEN);
  bool thrust = false, brakes = false;
  double n = 0, b = 0;
  if (sense == static_cast<double>(eSenseAccelerating)) {
    thrust = true;
    n = needed + At(row, ch::XR) + At(row, ch::XB_T);
  } else if (sense == static_cast<double>(eSenseBraking)) {
    b = At(row, ch::XE_T) - At(row, ch::XR) - needed;
    if (b >= 0) {
      brakes = true;
    } else {
      b = 0;
      brakes = At(row, ch::XB_T) != 0;
      thrust = true;
      n = needed + At(row, ch::XR);
    }
  } else {
    return;
  }

  // A braking row that needs less braking than its engine's overrun gives eases the overrun (a thrust
  // between its own and none); no other row's thrust goes below none.
  const bool braking = sense == static_cast<double>(eSenseBraking);
  if (thrust) {
    if (At(row, ch::GR) == 0) n = 0;  // the middle of a gear change
    else if (n < 0 && !braking) n = 0;
    RollingRadii radii;
    radii.FL = At(row, ch::TRR_FL);
    radii.FR = At(row, ch::TRR_FR);
    radii.RL = At(row, ch::TRR_RL);
    radii.RR = At(row, ch::TRR_RR);
    radii.Front = At(row, ch::TRR_F);
    radii.Rear = At(row, ch::TRR_R);
    radii.Total = At(row, ch::TRR_T);
    const double r = DrivenRollingRadius(radii) / 1000;
    double torque = 0;
    const double throttle =
        FindThrottleForThrust(n, At(row, ch::RPM), At(row, ch::GE), conversionSpeed, conversionAccel,
                              Whole(At(row, ch::EM)), row, r, At(row, ch::ETBO), At(row, ch::ETRE), torque);
    const double old = At(row, ch::XE_T);
    const double ratio = old > 0 || (braking && old != 0) ? n / old : 0;
    At(row, ch::THR) = throttle;
    At(row, ch::ET) = torque;
    At(row, ch::XE_T) = n;
    for (int32_t c = ch::TX_FL; c <= ch::TX_RR; ++c) At(row, c) *= ratio;
  }

  if (brakes) {
    double front = 0, rear = 0;
    if (b != 0 && At(row, ch::XB_T) > 0) {
      front = b * At(row, ch::XB_F) / At(row, ch::XB_T);
      rear = b * At(row, ch::XB_R) / At(row, ch::XB_T);
    } else if (b != 0) {
      // No earlier brake force to keep the proportion of: the brake balance shares it.
      front = b * event_.ChassisModule().BrakingPropFront();
      rear = b - front;
    }
    At(row, ch::XB_F) = front;
    At(row, ch::XB_R) = rear;
    At(row, ch::XB_T) = b;
    const bool inUse = event_.EnergyModule().IsInUse();
    if (inUse) CalcBrakeRecovery(conversionSpeed, b, row);
    if (!(event_.ExtGenericModule().PowertrainHookAvailable() && inUse)) {
      // The wheels' grip left is the planar balance's, as the solved row holds it.
      CornerGripTable wheelGrip;
      for (int32_t i = ePosFL; i <= ePosRR; ++i) wheelGrip[i] = At(row, ch::TXA_FL + (i - ePosFL));
      // The wheels carry the driveline's force with the brakes: the new thrust, or the row's own where the
      // brakes alone make up the change.
      const double driveline = At(row, ch::XE_T);
      const double drive = driveline * At(row, ch::PctF_ET);
      SplitAxleForceToWheels(drive, driveline - drive, front, rear, wheelGrip, row);
    }
  }

  At(row, ch::XN) = needed;
  if (At(row, ch::GCT) != 0) At(row, ch::GCT) = At(row, ch::GCT) - At(row, ch::QTI) + newSegmentTime;
}

double MPowertrain::ThrustToMapTorque(double thrust, double gear, double speed, double accel,
                                      double rollingRadius) const {
  const Gearbox& gearbox = event_.GearboxModule();
  if (!gearbox.IsCVT() && gear == 0) return 0;
  const double force = DrivenEquivalentMass(Whole(gear)) * accel + thrust;
  const double ratio = gear == 0 ? CvtRatio(speed, prep_.maxPowerRpm, rollingRadius) : gearbox.OverallRatio(gear);
  const double torque = CheckedDivide(CheckedDivide(force * rollingRadius, ratio), gearbox.MechanicalEfficiency());
  if (event_.EnergyModule().IsEnginePowerSource()) return torque;
  return event_.EngineModule().FindMapTorque(torque, event_.EnvironmentModule().Density(), speed);
}

double MPowertrain::FindThrottleForThrust(double thrust, double rpm, double gear, double speed, double accel,
                                          int32_t engineMap, const StateRow& row, double rollingRadius,
                                          double& extraTorque1, double& extraTorque2, double& torque) {
  if (!event_.GearboxModule().IsCVT() && gear == 0) return 0;
  const Energy& energy = event_.EnergyModule();
  const Engine& engine = event_.EngineModule();
  const bool electric = energy.IsEnginePowerSource();
  const int32_t page = Whole(gear);
  const double wanted = ThrustToMapTorque(thrust, gear, speed, accel, rollingRadius);
  torque = wanted - (extraTorque1 + extraTorque2);
  for (;;) {
    const double throttle = electric ? energy.FindMotorThrottle(engineMap, rpm, torque)
                                     : engine.FindEngineThrottle(engineMap, page, rpm, torque, StateVector(row));
    if (extraTorque1 == 0 && extraTorque2 == 0) return throttle;
    bool revLimiter = false;
    const double reached = electric ? energy.FindMotorTorque(engineMap, rpm, throttle)
                                    : engine.FindEngineTorque(engineMap, page, rpm, throttle, revLimiter,
                                                              StateVector(row));
    if (!(std::fabs(reached - torque) > 1e-6)) return throttle;
    // The map cannot give the rest: the whole torque is found without the extras.
    extraTorque1 = 0;
    extraTorque2 = 0;
    torque = wanted;
  }
}

// --- self-tests --------------------------------------------------------------------------------

bool MPowertrain::SelfTestResultsAgree(double expectedTotal, double expectedFront, double expectedRear, double total,
                                       double front, double rear) noexcept {
  // Every one of the three results must be right.
  return std::fabs(total - expectedTotal) <= kAuthorityTolerance &&
         std::fabs(front - expectedFront) <= kAuthorityTolerance && std::fabs(rear - expectedRear) <= kAuthorityTolerance;
}

bool MPowertrain::SelfTest_CalcThrustAuthority(std::string& testName) {
  testName = "Powertrain.SelfTest_CalcThrustAuthority";
  Chassis& chassis = event_.ChassisModule();
  const DriveSettingsGuard restore(chassis);
  chassis.SetDriveType(Chassis::kDriveRearWheel);
  chassis.SetCentreDiffTorqueSplitFixed(0.4);
  chassis.SetIsActiveCentreDiff(false);
  for (const AuthorityCase& c : kAuthorityCases) {
    switch (c.change) {
      case 1: chassis.SetIsActiveCentreDiff(true); break;
      case 2: chassis.SetCentreDiffTorqueSplitFixed(0); break;
      case 3: chassis.SetCentreDiffTorqueSplitFixed(1); break;
      default: break;
    }
    double front = 0, rear = 0, total = 0;
    CalcThrustAuthority(10000, c.rearGrip, c.demand, 0, 0, Chassis::kDriveAllWheel, eSenseAccelerating, 0, front,
                        rear, total);
    if (!SelfTestResultsAgree(c.total, c.front, c.rear, total, front, rear)) return false;
  }
  return true;
}

void MPowertrain::TestsRun(EngineServices& services, SimEvent* event, bku::TestList& failedTests,
                           bku::TestList& passedTests) {
  std::string name = "Powertrain.SelfTest_CalcThrustAuthority";
  bool passed = false;
  try {
    std::unique_ptr<SimEvent> own;
    if (event == nullptr) {
      own = std::make_unique<SimEvent>(services);
      event = own.get();
    }
    RunEnvironment engine(services);
    MPowertrain model(engine, *event);
    passed = model.SelfTest_CalcThrustAuthority(name);
  } catch (...) {
    passed = false;
  }
  (passed ? passedTests : failedTests).push_back(name);
}

}  // namespace velmora
