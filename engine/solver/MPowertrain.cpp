// The powertrain model's preparation of a lap and its shared routines (rolling radii, equivalent
// masses, change speeds, rpm in a gear), the energy-record queries it shares with energy management,
// and the powertrain state of one trial state: gear choice, rpm, energy-function torques, map torque
// and the thrust they give at the wheels.
#include "solver/MPowertrain.h"

#include <algorithm>
#include <cmath>

#include "event/SimEvent.h"
#include "external/RunEnvironment.h"
#include "foundation/ChannelIndex.h"
#include "foundation/DataChannels.h"
#include "foundation/EngineErrors.h"
#include "foundation/Positions.h"
#include "foundation/ResultsInfo.h"
#include "platform/Error.h"
#include "platform/Numbers.h"
#include "powertrain/Energy.h"
#include "powertrain/Engine.h"
#include "powertrain/Gearbox.h"
#include "solver/MEnergy.h"
#include "suspension/Suspension.h"
#include "track/Environment.h"
#include "track/Track.h"
#include "vehicle/Chassis.h"
#include "vehicle/Tyre.h"
#include "vehicle/TyreSet.h"

namespace velmora {

namespace {

using platform::CheckedDivide;

/// A gear carried as a double, as the whole number that indexes tables and map pages.
int32_t Whole(double gear) { return platform::ToLongRounded(gear); }

/// Angular speed [rad/s] of an rpm.
double AngularSpeed(double rpm) { return rpm * MPowertrain::kFullTurn / 60; }

}  // namespace

// Channel numbers index the state vector directly, so it runs from 1 to the channel count. The
// tables in prep_ are filled later by InitPowertrain.
MPowertrain::MPowertrain(RunEnvironment& engine, SimEvent& event)
    : engine_(engine),
      event_(event),
      stateVector_(platform::Bounds{1, engine.Channels().Count()}),
      hookCorners_(platform::Bounds{ePosFL, ePosRR}) {}

// --- preparation -------------------------------------------------------------------------------

std::size_t MPowertrain::GearIndex(const Preparation& p, int32_t anGear) {
  // Gear 0 is a valid entry, for the wheels turning without a driveline, so the accepted range is
  // 0 to gearCount inclusive.
  if (anGear < 0 || anGear > p.gearCount) platform::Raise(platform::err::kSubscriptOutOfRange, "Powertrain");
  return static_cast<std::size_t>(anGear);
}

// Builds into a local Preparation and commits afterwards. Whatever is thrown on the way reaches
// the caller as the one error kDerivedTablesFailed.
void MPowertrain::InitPowertrain() {
  try {
    Preparation p;
    BuildPreparation(p);
    const int32_t n = p.gearCount;
    // Separate copies are made because the results object takes its arrays by move, while prep_
    // goes on serving the solver.
    platform::DoubleArray up(platform::Bounds{0, n}), down(platform::Bounds{0, n});
    platform::DoubleArray front(platform::Bounds{0, n}), rear(platform::Bounds{0, n});
    for (int32_t i = 0; i <= n; ++i) {
      const auto g = static_cast<std::size_t>(i);
      up(i) = p.changeUp[g];
      down(i) = p.changeDown[g];
      front(i) = p.equivalentMass[0][g];
      rear(i) = p.equivalentMass[1][g];
    }
    const Track& track = event_.TrackModule();
    // Regen demand type 2 is a torque and type 1 a power, which EnergyFunctionTorques divides by
    // angular speed. An attached energy management overrides what the track says, for boost as
    // well.
    EnergyDemandTypes types;
    types.boost = track.BoostDemandType();
    types.regen = track.UseRegenTorqueDemand() ? 2 : 1;
    if (energyManagement_ != nullptr) types = energyManagement_->DemandTypes();
    // Nothing is kept until everything was built.
    prep_ = p;
    prepared_ = true;
    demandTypes_ = types;
    trialKeep_ = TrialKeep{};
    ResultsInfo& info = engine_.Results();
    info.SetChangeSpeeds(std::move(down), std::move(up));
    info.SetEquivalentMasses(std::move(front), std::move(rear));
  } catch (...) {
    platform::Raise(err::kDerivedTablesFailed, "Powertrain.InitPowertrain",
                    "There was a problem initialising the powertrain data.");
  }
}

void MPowertrain::BuildPreparation(Preparation& p) {
  const Energy& energy = event_.EnergyModule();
  const Engine& engine = event_.EngineModule();
  const Gearbox& gearbox = event_.GearboxModule();
  const Chassis& chassis = event_.ChassisModule();
  const Suspension& suspension = event_.SuspensionModule();

  // 1. The power source.
  if (energy.IsEnginePowerSource()) {
    p.inertia = energy.MotorInertia(eUCRotationalInertia_kg_m2);
    p.maxPowerRpm = energy.MaxPowerRpm();
    p.maxRpm = energy.MotorMaxRpm();
    // The floor of 1 rather than 0 matters: CalcPowertrainState raises rpm to minRpm before power
    // demands are divided by angular speed.
    p.minRpm = 1;
    p.energyRpmCap = energy.MotorMaxRpm();
  } else {
    p.inertia = engine.InertiaEngine(eUCRotationalInertia_kg_m2);
    p.maxPowerRpm = engine.MaxPowerRpm();
    p.maxRpm = engine.MaxRpm();
    p.minRpm = engine.MinRpm();
    // With an extra motor beside the engine, the energy functions give no torque above the motor's
    // own top rpm, although the engine may turn faster.
    p.energyRpmCap = energy.IsExtraPowerSource() ? energy.MotorMaxRpm() : kNoEnergyRpmCap;
  }

  // 2. and 3. Static rolling radii at standstill.
  StateRow scratch{};
  // The look-up wants a load in newtons, so the grid mass on each corner is multiplied by gravity.
  CornerValues camber{}, load{};
  for (int32_t c = ePosFL; c <= ePosRR; ++c) {
    camber[static_cast<std::size_t>(c - ePosFL)] = suspension.CamberSetup(c);
    load[static_cast<std::size_t>(c - ePosFL)] = chassis.TotalMassGrid(c, eUCMass_kg) * kGravity;
  }
  // The look-up is called directly, not through CalcRollingRadii, because that one may answer from
  // prep_, which still holds the previous preparation at this point.
  const RollingRadii radii = LookUpRollingRadii(0, camber, load, scratch);
  // A tyre whose radius is fixed in its own data rolls on it at every speed, load and camber.
  const TyreSet& tyres = event_.TyreSetModule();
  // One tyre without a fixed radius, or with an alternative tyre in use, is enough to clear the
  // flag for the whole car, since CalcRollingRadii returns all the radii at once.
  p.fixedRadii = true;
  for (int32_t c = ePosFL; c <= ePosRR; ++c)
    if (!tyres.Tyres(c).IsFixedRollingRadius() || tyres.Tyres(c).AltTyreUse()) p.fixedRadii = false;
  p.radii = radii;
  // Rolling radii are held in millimetres; the mass and speed formulas below need metres.
  const double rF = radii.Front / 1000;
  const double rR = radii.Rear / 1000;

  // 4. Equivalent masses by axle and gear.
  const int32_t n = gearbox.ChangeGearCount();
  // The gear count bounds every table index used below, so a count outside 1 to kMaxChangeGears
  // stops the preparation before anything is written by gear.
  if (n < 1 || n > Gearbox::kMaxChangeGears)
    platform::Raise(platform::err::kSubscriptOutOfRange, "Powertrain.InitPowertrain");
  p.gearCount = n;
  const double inertiaF = chassis.AxleInertia(ePosF, eUCRotationalInertia_kg_m2);
  const double inertiaR = chassis.AxleInertia(ePosR, eUCRotationalInertia_kg_m2);
  const double rF2 = rF * rF;
  const double rR2 = rR * rR;
  // Rotating inertia is turned into the mass that would resist acceleration equally: inertia over
  // radius squared. The power source's inertia first grows with the square of the overall ratio.
  // With inertia 0.05, ratio 8, axle inertia 1.3 and radius 0.3 m: 64 * 0.05 + 1.3 = 4.5, and 4.5
  // / 0.09 = 50 kg. Gear 0 leaves the driveline part out.
  for (int32_t i = 0; i <= n; ++i) {
    const auto g = static_cast<std::size_t>(i);
    double driveline = 0;
    if (i > 0) {
      const double ratio = gearbox.OverallRatio(i);
      driveline = platform::CheckedFinite(ratio * ratio * p.inertia);
    }
    double& front = p.equivalentMass[0][g];
    double& rear = p.equivalentMass[1][g];
    switch (chassis.DriveType()) {
      case Chassis::kDriveRearWheel:
        front = CheckedDivide(inertiaF, rF2);
        rear = CheckedDivide(driveline + inertiaR, rR2);
        break;
      case Chassis::kDriveFrontWheel:
        front = CheckedDivide(inertiaF + driveline, rF2);
        rear = CheckedDivide(inertiaR, rR2);
        break;
      case Chassis::kDriveAllWheel: {
        // The split is the front axle's share; the rear takes the remainder, so the driveline
        // inertia is counted once over the two axles.
        const double s = chassis.CentreDiffTorqueSplitFixed();
        front = CheckedDivide(s * driveline + inertiaF, rF2);
        rear = CheckedDivide((1 - s) * driveline + inertiaR, rR2);
        break;
      }
      default:
        break;
    }
  }

  // 5. Change speeds, with the static driven radius.
  p.initDrivenRadius = DrivenRollingRadius(radii) / 1000;
  // Road speed in a gear is rpm * k / ratio. At 6000 rpm, radius 0.3 m and ratio 6 this gives
  // about 188.5 / 6 = 31.4 m/s.
  const double k = p.initDrivenRadius * kFullTurn / 60;
  // Entry i is the boundary between gears i and i + 1, for both directions and with the ratio of
  // gear i. The top gear has no boundary above it, so the loop ends at n - 1.
  for (int32_t i = 1; i <= n - 1; ++i) {
    const auto g = static_cast<std::size_t>(i);
    const double ratio = gearbox.OverallRatio(i);
    p.changeUp[g] = CheckedDivide(gearbox.ChangeUpRPM(i) * k, ratio);
    p.changeDown[g] = CheckedDivide(gearbox.ChangeDownRPM(i) * k, ratio);
  }
  // The top entry is a limiting speed, not a change point, and the gear searches stop before it.
  // The limit is taken from p because prep_ has not been replaced yet.
  p.changeUp[static_cast<std::size_t>(n)] = CheckedDivide(TopGearLimitRpm(p) * k, gearbox.OverallRatio(n));
}

double MPowertrain::GetChangeUpSpeed(int32_t anGear) const { return prep_.changeUp[GearIndex(prep_, anGear)]; }

double MPowertrain::GetChangeDownSpeed(int32_t anGear) const { return prep_.changeDown[GearIndex(prep_, anGear)]; }

// The axle is checked here and the gear in GearIndex, so an invalid argument raises instead of
// reading beside the table.
double MPowertrain::GetEquivalentMass(int32_t anAxle, int32_t anGear) const {
  if (anAxle != ePosF && anAxle != ePosR) platform::Raise(platform::err::kSubscriptOutOfRange, "Powertrain");
  return prep_.equivalentMass[static_cast<std::size_t>(anAxle - ePosF)][GearIndex(prep_, anGear)];
}

// With all-wheel drive both axles accelerate with the driveline, so their masses add up.
// CalcThrustFromTorque takes this mass times the acceleration off the wheel thrust.
double MPowertrain::DrivenEquivalentMass(int32_t anGear) const {
  const std::size_t g = GearIndex(prep_, anGear);
  switch (event_.ChassisModule().DriveType()) {
    case Chassis::kDriveRearWheel: return prep_.equivalentMass[1][g];
    case Chassis::kDriveFrontWheel: return prep_.equivalentMass[0][g];
    case Chassis::kDriveAllWheel: return prep_.equivalentMass[0][g] + prep_.equivalentMass[1][g];
    default: return 0;
  }
}

// All-wheel drive gives zero because DrivenEquivalentMass already contains both axles; adding
// anything here would count an axle twice.
double MPowertrain::UndrivenEquivalentMass(int32_t anGear) const {
  const std::size_t g = GearIndex(prep_, anGear);
  switch (event_.ChassisModule().DriveType()) {
    case Chassis::kDriveRearWheel: return prep_.equivalentMass[0][g];
    case Chassis::kDriveFrontWheel: return prep_.equivalentMass[1][g];
    default: return 0;
  }
}

// Returns the shared member, not a copy, so a later call can overwrite what an earlier caller
// still refers to. The row is copied in when an alternative engine or tyre is in use; otherwise
// the vector keeps its former contents.
platform::DoubleArray& MPowertrain::StateVector(const StateRow& row) {
  if (event_.AltEngineUse() || event_.AltTyreUse()) {
    const int32_t last = std::min<int32_t>(stateVector_.UBound(), ch::kCount);
    for (int32_t c = 1; c <= last; ++c) stateVector_(c) = row[static_cast<std::size_t>(c)];
  }
  return stateVector_;
}

RollingRadii MPowertrain::CalcRollingRadii(double speed, const CornerValues& camber, const CornerValues& load,
                                           const StateRow& row) {
  // Alternative tyre use is asked again on each call, so switching it on makes the look-up run
  // even if the preparation found fixed radii.
  if (prep_.fixedRadii && !event_.AltTyreUse()) return prep_.radii;
  return LookUpRollingRadii(speed, camber, load, row);
}

RollingRadii MPowertrain::LookUpRollingRadii(double speed, const CornerValues& camber, const CornerValues& load,
                                             const StateRow& row) {
  const TyreSet& tyres = event_.TyreSetModule();
  platform::DoubleArray& sv = StateVector(row);
  std::array<double, 4> r{};
  for (int32_t c = ePosFL; c <= ePosRR; ++c) {
    const auto i = static_cast<std::size_t>(c - ePosFL);
    r[i] = tyres.Tyres(c).FindRollingRadius(speed, load[i], camber[i], sv);
  }
  RollingRadii radii;
  radii.FL = r[0];
  radii.FR = r[1];
  radii.RL = r[2];
  radii.RR = r[3];
  // Total is the mean of the two axle means. Corners of 330, 332, 340 and 342 mm give 331 front,
  // 341 rear and 336 in total.
  radii.Front = (radii.FL + radii.FR) / 2;
  radii.Rear = (radii.RL + radii.RR) / 2;
  radii.Total = (radii.Front + radii.Rear) / 2;
  return radii;
}

// The result stays in millimetres, and callers divide by 1000. An unknown drive type gives 0,
// which those callers would then use as a divisor.
double MPowertrain::DrivenRollingRadius(const RollingRadii& radii) const {
  switch (event_.ChassisModule().DriveType()) {
    case Chassis::kDriveRearWheel: return radii.Rear;
    case Chassis::kDriveFrontWheel: return radii.Front;
    case Chassis::kDriveAllWheel: return radii.Total;
    default: return 0;
  }
}

// Ratio is source rpm over wheel rpm, with the radius in metres. At 31.4 m/s and 0.3 m the wheel
// turns at about 1000 rpm, so 12000 rpm needs a ratio of about 12. Zero speed and zero rpm are
// replaced first, because a standstill would otherwise put zero in the divisor.
double MPowertrain::CvtRatio(double speed, double rpm, double rollingRadius) const {
  if (speed == 0) speed = kCvtStandstillSpeed;
  if (rpm == 0) rpm = prep_.minRpm;
  return CheckedDivide(rpm, CheckedDivide(speed * 60, rollingRadius * kFullTurn));
}

// The last boundary exceeded decides, and a speed exactly on a boundary stays in the lower gear.
// With boundaries 20, 35 and 50 m/s, a speed of 40 gives gear 3. The result is at least 1, even at
// standstill.
int32_t MPowertrain::GearByChangeUpSpeed(double speed) const {
  int32_t gear = 1;
  for (int32_t i = 1; i <= prep_.gearCount - 1; ++i)
    if (speed > prep_.changeUp[static_cast<std::size_t>(i)]) gear = i + 1;
  return gear;
}

// Same search over the change-down speeds. Where these lie below the change-up speeds, the answer
// can be higher: at 47 m/s, up boundaries 20, 35, 50 give gear 3, while down boundaries 17, 30, 45
// give gear 4. GearForSense uses that gap as hysteresis.
int32_t MPowertrain::GearByChangeDownSpeed(double speed) const {
  int32_t gear = 1;
  for (int32_t i = 1; i <= prep_.gearCount - 1; ++i)
    if (speed > prep_.changeDown[static_cast<std::size_t>(i)]) gear = i + 1;
  return gear;
}

// Inverse of the change-speed formula, rounded to a whole rpm; the radius is in metres.
int32_t MPowertrain::EngineRpmInGear(double speed, double gear, double rollingRadius) const {
  const double ratio = event_.GearboxModule().OverallRatio(gear);
  return platform::ToLongRounded(CheckedDivide(ratio * speed * 60, rollingRadius * kFullTurn));
}

int32_t MPowertrain::TopGearLimitRpm() const { return TopGearLimitRpm(prep_); }

// The top gear's change-up rpm serves as a limiter setting if it is positive and below the maximum
// rpm; otherwise the maximum applies. The preparation is a parameter so that BuildPreparation can
// ask before its result is committed.
int32_t MPowertrain::TopGearLimitRpm(const Preparation& p) const {
  const Gearbox& gearbox = event_.GearboxModule();
  const int32_t up = gearbox.ChangeUpRPM(gearbox.ChangeGearCount());
  return (up > 0 && up < p.maxRpm) ? up : p.maxRpm;
}

// --- the energy records ------------------------------------------------------------------------

void MPowertrain::AttachEnergyManagement(const MEnergy* energy) noexcept {
  // Passing null detaches, but the demand types last set stay in force until InitPowertrain reads
  // the track's again.
  energyManagement_ = energy;
  if (energy != nullptr) demandTypes_ = energy->DemandTypes();
  trialKeep_ = TrialKeep{};
}

bool MPowertrain::IsBoostActive(const SegmentEnergyState& s) const noexcept { return MEnergy::IsBoosting(s); }

bool MPowertrain::IsBoostUnstarted(const SegmentEnergyState& s) const {
  return MEnergy::IsBoostAtOnset(s, event_.EnergyModule().BoostDuration());
}

bool MPowertrain::IsLiftOffActive(const SegmentEnergyState& s) const noexcept { return MEnergy::IsLiftOffActive(s); }

bool MPowertrain::IsRegenActive(const SegmentEnergyState& s) const noexcept {
  return MEnergy::IsRegenActive(s, demandTypes_.regen);
}

void MPowertrain::InterruptBoost(SegmentEnergyState& s, int32_t cause) const {
  const Energy& energy = event_.EnergyModule();
  // A boost whose thrust the tyres cannot take (the drive out of a slow corner) is held, not spent: its
  // activation stays in force with the time it has left, and it drives again on the first state whose
  // grip can use it. Ending it there instead lost the whole activation on its first grip-limited segment,
  // so that the boost never deployed after a slow corner. Any other interruption (map torque
  // insufficient, clutch disengaged) ends it as the energy rules say.
  if (cause == 2 && IsBoostActive(s) && s.BoostTimeLeft > 0) {
    s.BoostStatus = eBoostStatusSuspended;
    s.BoostTorque = 0;
    return;
  }
  // Also reached by cause 2 when the boost is not active or has no time left.
  // EnergyFunctionTorques passes cause 1 and the open-clutch exit passes cause 3, and both end the
  // boost here.
  MEnergy::EndBoost(s, false, energy);
}

// --- state of one trial state ------------------------------------------------------------------

void MPowertrain::CalcPowertrainState(double drivenWheelSpeed, double accel, int32_t sense, double neighbourGear,
                                      double cornerGear, double timeSinceGearChange, bool freeGearChoice,
                                      double& throttle, int32_t engineMap, double storedEnergy,
                                      SegmentEnergyState& es, const RollingRadii& radii, const StateRow& row,
                                      PowertrainStateResult& result) {
  // The result is cleared first because the open-clutch exit below fills just part of it.
  result = PowertrainStateResult{};
  const Gearbox& gearbox = event_.GearboxModule();
  const Energy& energy = event_.EnergyModule();
  const int32_t segment = platform::ToLongRounded(row[ch::QSEG]);

  // Without a usable neighbour, that is a negative time or no gear, there is no change to wait
  // for, so the gear is chosen freely. Free choice skips both the change time and the change
  // delay.
  if ((timeSinceGearChange < 0 || neighbourGear <= 0) && !freeGearChoice) freeGearChoice = true;
  const double r = DrivenRollingRadius(radii) / 1000;
  const GearChoice choice = ChooseGear(drivenWheelSpeed, sense, neighbourGear, cornerGear, timeSinceGearChange,
                                       freeGearChoice, r, segment, result);
  const double gear = choice.gear;
  double rpm = choice.rpm;

  // Energy preparation.
  es.BoostTorque = 0;
  es.LiftOffTorque = 0;
  es.RegenExtraTorque = 0;
  const bool extra = energy.IsExtraPowerSource();
  const int32_t control = es.MotorControl;
  // The extra motor helps while the store is strictly above its minimum and control is 2 or 3.
  // Control 0 helps just at full throttle under acceleration, if the energy data allow it.
  const bool motorHelps =
      extra && storedEnergy > energy.MinStoredEnergy() &&
      (control == 2 || control == 3 ||
       (control == 0 && sense == eSenseAccelerating && throttle >= 1 && energy.UseMotorWhenPowerLimited()));
  // Map -1 means the motor is off, and the test for a map of 0 or more below relies on it. A boost
  // by map number may replace this value later.
  es.MotorMap = motorHelps ? 0 : -1;
  es.MotorTorque = 0;

  const double driveShare = ClutchDriveShare(choice, segment, drivenWheelSpeed);
  if (driveShare <= 0) {
    // The clutch is open for the whole segment: no drive at all.
    result.rpm = rpm;
    result.gearRatio = 0;
    // Only a boost still at its onset is interrupted, and only if its activation can wait; one
    // already running keeps its state through the gear change.
    if (IsBoostUnstarted(es) && IsBoostActive(es) && energy.BoostActivationCanWait()) InterruptBoost(es, 3);
    return;
  }

  const bool electric = energy.IsEnginePowerSource();
  const double rpmLimit = (gear == gearbox.ChangeGearCount()) ? TopGearLimitRpm() : prep_.maxRpm;
  // Raised before any torque look-up or division by angular speed. The reported rpm is the raised
  // one, unlike at the open-clutch exit above.
  if (rpm < prep_.minRpm) rpm = prep_.minRpm;
  if (extra && es.MotorMap >= 0)
    es.MotorTorque = rpm <= energy.MotorMaxRpm() ? energy.FindMotorTorque(es.MotorMap, rpm, throttle) : 0;

  // This must come after the motor torque, which a map boost compares itself with, and before the
  // map torque, because lift-off and regen change the throttle that the map is read with.
  if (rpm <= prep_.energyRpmCap && es.ActiveFunctions != 0)
    EnergyFunctionTorques(drivenWheelSpeed, rpm, throttle, engineMap, es, radii);

  bool revLimiter = false;
  double mapTorque = 0;
  // Over the limit the map gives no torque, but boost and motor torques already in the segment
  // state still reach the thrust.
  if (rpm > rpmLimit) {
    revLimiter = true;
  } else if (electric) {
    mapTorque = energy.FindMotorTorque(engineMap, rpm, throttle);
  } else {
    mapTorque = event_.EngineModule().FindEngineTorque(engineMap, Whole(gear), rpm, throttle, revLimiter,
                                                       StateVector(row));
  }
  result.rpm = rpm;
  result.mapTorque = mapTorque;
  result.revLimiter = revLimiter;
  CalcThrustFromTorque(drivenWheelSpeed, accel, gear, result.gearRatio, mapTorque, es, radii, result.deliveredTorque,
                       result.wheelThrust, result.frontIndependentThrust, result.rearIndependentThrust);
  // The map torque in the result and the torques in the segment state keep their full values; the
  // share is applied to delivered torque and thrusts.
  if (driveShare < 1) {
    // The drive of the part of the segment after the change, over the whole segment: the engine's torque
    // and the force its driveline's inertia takes both reach the wheels only while the clutch is closed, as
    // a segment wholly within the change has neither.
    result.wheelThrust *= driveShare;
    result.deliveredTorque *= driveShare;
    result.frontIndependentThrust *= driveShare;
    result.rearIndependentThrust *= driveShare;
  }
}

// Tries in turn a CVT, a change still under way, a neighbour's gear held by the change delay, and
// finally a fresh choice by speed. Gear 0 means undecided until GearForSense has answered.
[[gnu::always_inline]] inline
MPowertrain::GearChoice MPowertrain::ChooseGear(double drivenWheelSpeed, int32_t sense, double neighbourGear,
                                                double cornerGear, double timeSinceGearChange, bool freeGearChoice,
                                                double r, int32_t segment, PowertrainStateResult& result) const {
  const Gearbox& gearbox = event_.GearboxModule();
  GearChoice choice;
  double& gear = choice.gear;
  double& rpm = choice.rpm;
  bool& changing = choice.changing;
  double& openTime = choice.openTime;

  // A CVT sits at the rpm of maximum power and lets the ratio follow the speed. No gear is written
  // to the result.
  if (gearbox.IsCVT()) {
    rpm = prep_.maxPowerRpm;
    result.gearRatio = CvtRatio(drivenWheelSpeed, prep_.maxPowerRpm, r);
  } else {
    const int32_t count = gearbox.ChangeGearCount();
    // Neighbour gears 0 and 1 count as having no change time, so a start from first gear never
    // begins inside a change.
    const double changeTime =
        (neighbourGear != 0 && neighbourGear != 1) ? gearbox.ChangeTimes(Whole(neighbourGear)) : 0;
    if (!freeGearChoice && timeSinceGearChange < changeTime) {
      // The change into the neighbour's gear is still under way.
      gear = neighbourGear;
      rpm = EngineRpmInGear(drivenWheelSpeed, gear, r);
      changing = true;
      // What remains of the change: with a change time of 0.05 s and 0.02 s already passed, the
      // clutch stays open for another 0.03 s.
      openTime = changeTime - std::max(0.0, timeSinceGearChange);
      result.gearRatio = gearbox.OverallRatio(gear);
    } else {
      bool held = false;
      if (!freeGearChoice && timeSinceGearChange < gearbox.ChangeDelay()) {
        gear = neighbourGear;
        held = true;
        // Holding the gear under braking is given up if it would turn faster than its change-up
        // rpm. Resetting gear to 0 sends the choice to GearForSense, with held still true so that
        // it picks the change-up gear. The top gear is exempt, having no higher gear to go to.
        if (sense == eSenseBraking && gear < count) {
          rpm = EngineRpmInGear(drivenWheelSpeed, gear, r);
          if (rpm > gearbox.ChangeUpRPM(Whole(gear))) {
            gear = 0;
            rpm = 0;
          }
        }
      }
      if (gear == 0) {
        gear = GearForSense(drivenWheelSpeed, sense, neighbourGear, cornerGear, held, r, segment);
        // A gear other than the neighbour's starts a new change here, so the clutch is open for
        // the whole change time of the new gear. A free choice has no neighbour to change from.
        if (gear != neighbourGear && gear >= 1 && gearbox.ChangeTimes(Whole(gear)) > 0 && !freeGearChoice) {
          changing = true;
          openTime = gearbox.ChangeTimes(Whole(gear));
        }
      }
      result.gearRatio = gearbox.OverallRatio(gear);
      rpm = EngineRpmInGear(drivenWheelSpeed, gear, r);
    }
    result.gear = gear;
  }
  return choice;
}

[[gnu::always_inline]] inline
double MPowertrain::GearForSense(double drivenWheelSpeed, int32_t sense, double neighbourGear, double cornerGear,
                                 bool held, double r, int32_t segment) const {
  const int32_t count = event_.GearboxModule().ChangeGearCount();
  double gear = 0;
  int32_t upGear = 0, downGear = 0;
  const int32_t segmentGear = event_.TrackModule().SegmentGear(segment);
  // A gear set for the track segment overrides the speeds, capped at the top gear. Both limits
  // become equal, which leaves no hysteresis.
  if (segmentGear != 0) {
    upGear = downGear = std::min(segmentGear, count);
  } else {
    // Scales the speed to the radius behind the change speeds, so the comparison is in effect by
    // rpm. At 40 m/s with a static radius of 0.30 m and a present one of 0.32 m, the tables are
    // read at 37.5 m/s.
    const double v = CheckedDivide(drivenWheelSpeed * prep_.initDrivenRadius, r);
    upGear = GearByChangeUpSpeed(v);
    downGear = GearByChangeDownSpeed(v);
  }
  const bool lazy = event_.ChassisModule().LazyGearChange();
  switch (sense) {
    case eSenseAccelerating:
      // Changes up as soon as the change-up speeds ask for it, and otherwise keeps the neighbour's
      // gear unless the change-down speeds call for a lower one. With change-up gear 3 and
      // neighbour 4, a change-down gear of 4 keeps 4, and one of 3 gives 3.
      if (upGear >= neighbourGear) gear = upGear;
      else gear = neighbourGear < downGear ? neighbourGear : downGear;
      break;
    case eSenseBraking:
    case eSenseCornering:
      // A lazy driver takes any lower corner gear early. Otherwise the corner gear must not lie
      // below the change-up gear, where it would exceed its change-up speed. With change-up gear 3
      // and change-down gear 5, corner gear 4 is used either way, but corner gear 2 is taken just
      // by the lazy driver.
      if (lazy) {
        gear = downGear;
        if (cornerGear != 0 && cornerGear < downGear) gear = cornerGear;
      } else if (sense == eSenseBraking) {
        // For a held gear that was given up, the change-up gear is the lowest allowed, and the
        // corner gear test below can then no longer lower it.
        gear = held ? upGear : downGear;
        if (upGear <= cornerGear && cornerGear < gear) gear = cornerGear;
      } else {
        gear = downGear;
        if (upGear <= cornerGear && cornerGear < downGear) gear = cornerGear;
      }
      break;
    default:
      gear = 0;
      break;
  }
  return gear;
}

[[gnu::always_inline]] inline
double MPowertrain::ClutchDriveShare(const GearChoice& choice, int32_t segment, double drivenWheelSpeed) const {
  // The clutch is open for the rest of the change and drives for what is left of the segment (timed at the
  // speed the segment starts with), so that a change costs its own time whatever the segment length.
  const double openTime = choice.openTime;
  double driveShare = 1;
  if (choice.changing) {
    const double length = event_.TrackModule().SegmentLength(segment, eUCDistance_m);
    // A 5 m segment at 50 m/s lasts 0.1 s, so 0.03 s of open clutch leaves a share of 0.7. A
    // standstill, or a segment no longer than the open time, gives 0, and the caller leaves
    // without drive.
    const double segmentTime = drivenWheelSpeed > 0 ? length / drivenWheelSpeed : 0;
    driveShare = segmentTime > openTime ? 1 - openTime / segmentTime : 0;
  }
  return driveShare;
}

// Boost, lift-off and regen run in this order on purpose: regen limits itself against the boost
// torque, and its zero throttle must win over the one lift-off sets.
[[gnu::always_inline]] inline
void MPowertrain::EnergyFunctionTorques(double drivenWheelSpeed, double rpm, double& throttle, int32_t engineMap,
                                        SegmentEnergyState& es, const RollingRadii& radii) const {
  const Energy& energy = event_.EnergyModule();
  const bool electric = energy.IsEnginePowerSource();
  if (IsBoostActive(es)) {
    // The demand is a torque for type 0, a power for type 1 and a motor map number for type 2.
    switch (demandTypes_.boost) {
      case 0:
        es.BoostTorque = es.BoostDemand;
        break;
      case 1:
        if (energy.IsIndependentPowerDelivery()) {
          const double s = energy.IndependentPowerDeliveryTorqueSplit();
          // An independent motor turns with the wheels, not the engine, so its speed comes from
          // road speed, a radius weighted by the front share, and its own ratio.
          const double rI = ((1 - s) * radii.Rear + s * radii.Front) / 1000;
          es.BoostTorque = CheckedDivide(
              es.BoostDemand, CheckedDivide(drivenWheelSpeed, rI) * energy.IndependentOverallGearRatio());
        } else {
          // Power over angular speed: 60000 W at 6000 rpm, about 628 rad/s, gives about 95.5 Nm.
          es.BoostTorque = CheckedDivide(es.BoostDemand, AngularSpeed(rpm));
        }
        break;
      case 2: {
        es.MotorMap = Whole(es.BoostDemand);
        es.BoostTorque = energy.FindMotorTorque(es.MotorMap, rpm, throttle);
        // Full time left marks the first state of the boost. Only there is the boost map compared
        // with the normal torque, and a map that gives no more is interrupted before it uses any
        // time.
        if (es.BoostTimeLeft == energy.BoostDuration()) {
          const double reference = es.MotorTorque > 0 ? es.MotorTorque : energy.FindMotorTorque(0, rpm, throttle);
          if (es.BoostTorque <= reference) {
            InterruptBoost(es, 1);
            es.MotorMap = 0;
          }
        }
        // The boost map stands in for the motor's normal map. Both torques enter the thrust sum,
        // so keeping both would count the same motor twice.
        if (es.BoostTorque > 0 && es.MotorTorque > 0) es.MotorTorque = 0;
        break;
      }
      default:
        break;
    }
  }
  if (electric && IsLiftOffActive(es)) {
    if (es.LiftOffDemand > kNoLiftOffDemand) {
      // Generator torques are negative, so the larger value is the weaker one: a demand of -80
      // with a limit of -60 gives -60. The throttle is then the one that yields this torque.
      const double t = std::max(es.LiftOffDemand, energy.FindGeneratorTorqueLimit(rpm));
      throttle = energy.FindMotorThrottle(engineMap, rpm, t);
    } else {
      throttle = event_.ChassisModule().BrakingMinThrottle();
    }
    // Kept as information for the segment state. The thrust gets its lift-off effect through the
    // changed throttle in the map torque, not from this field.
    es.LiftOffTorque = energy.FindMotorTorque(engineMap, rpm, throttle);
  }
  if (electric && IsRegenActive(es)) {
    throttle = 0;
    double t = 0;
    if (demandTypes_.regen == 1) t = CheckedDivide(-es.RegenDemand, AngularSpeed(rpm));
    else if (demandTypes_.regen == 2) t = es.RegenDemand;
    // The map torque at zero throttle is delivered anyway, so the extra is just the difference to
    // the demand. For a demand of -100 and a map torque of -20 it is -80.
    double x = t - energy.FindMotorTorque(engineMap, rpm, 0);
    const double g = energy.FindGeneratorTorqueLimit(rpm);
    // Cuts the extra back so that the total stays at the generator limit. Continuing with a limit
    // of -70 and no boost, the excess is -30, the extra becomes -50, and -20 - 50 = -70.
    if (t + es.BoostTorque < g) x -= (t + es.BoostTorque) - g;
    es.RegenExtraTorque = x;
  }
}

void MPowertrain::CalcThrustFromTorque(double drivenWheelSpeed, double accel, double gear, double gearRatio,
                                       double mapTorque, const SegmentEnergyState& es, const RollingRadii& radii,
                                       double& deliveredTorque, double& wheelThrust, double& frontIndependentThrust,
                                       double& rearIndependentThrust) {
  const Energy& energy = event_.EnergyModule();
  const double efficiency = event_.GearboxModule().MechanicalEfficiency();
  const double r = DrivenRollingRadius(radii) / 1000;
  // Electric map torque is used as it stands; engine torque is first corrected for air density and
  // speed.
  deliveredTorque = energy.IsEnginePowerSource()
                        ? mapTorque
                        : event_.EngineModule().FindActualTorque(mapTorque, event_.EnvironmentModule().Density(),
                                                                 drivenWheelSpeed);
  // Independent motor torque bypasses the gearbox, so neither the gear ratio nor the mechanical
  // efficiency applies to it. Map and regen torque still go through both.
  if (energy.IsIndependentPowerDelivery() && (es.BoostTorque > 0 || es.MotorTorque > 0)) {
    double thrust = CheckedDivide((es.RegenExtraTorque + deliveredTorque) * gearRatio, r) * efficiency;
    const double independent = (es.BoostTorque + es.MotorTorque) * energy.IndependentOverallGearRatio();
    const double s = energy.IndependentPowerDeliveryTorqueSplit();
    // Each axle's share is divided by its own radius. Of 1000 Nm at a front share of 0.4 and a
    // front radius of 0.3 m, the front gets 400 / 0.3, about 1333 N. Both thrusts are also
    // contained in the total.
    frontIndependentThrust = CheckedDivide(s * independent, radii.Front / 1000);
    rearIndependentThrust = CheckedDivide((1 - s) * independent, radii.Rear / 1000);
    thrust += frontIndependentThrust + rearIndependentThrust;
    wheelThrust = thrust;
  } else {
    wheelThrust =
        CheckedDivide((es.BoostTorque + deliveredTorque + es.RegenExtraTorque + es.MotorTorque) * gearRatio, r) *
        efficiency;
    frontIndependentThrust = 0;
    rearIndependentThrust = 0;
  }
  // Part of the force goes into spinning up wheels and driveline: 50 kg at 10 m/s² takes 500 N.
  // Under braking the acceleration is negative, so the same term adds thrust.
  wheelThrust -= DrivenEquivalentMass(Whole(gear)) * accel;
}

}  // namespace velmora
