// How a braking state shares its brake force between the axles (balance or anti-lock, grip left,
// braking authority), how much of it the motor-generator takes back, and the friction brake force
// left at each corner.
#include <algorithm>
#include <cmath>

#include "event/SimEvent.h"
#include "external/ExtGeneric.h"
#include "external/MGenericDll.h"
#include "foundation/ChannelIndex.h"
#include "foundation/Positions.h"
#include "platform/Numbers.h"
#include "powertrain/Energy.h"
#include "solver/MPowertrain.h"
#include "vehicle/Chassis.h"

namespace velmora {

namespace {

using platform::CheckedDivide;

// Turns a state's brake demand into friction forces per axle, then works out how much of them the
// motor-generator takes over. The axle split is pure arithmetic on its arguments and the chassis
// data, while the recovery step reads the row's brake force, rpm, gear ratio and rolling radius
// channels, so these must be filled before it runs. Both the recovery step and the corner forces
// go through the same torque split, which expects brake forces negative when braking, whereas the
// row holds them positive. The external hook works through two member arrays that are overwritten
// on its next use.
double& At(StateRow& row, int32_t channel) { return row[static_cast<std::size_t>(channel)]; }

/// Shares a hook's per-corner brake forces and an axle's engine thrust into the two wheels' tyre forces.
void HookWheelForces(double thrust, double left, double right, double loadLeft, double loadRight, double& txLeft,
                     double& txRight) {
  // The hook's brake forces are positive and are subtracted: an axle thrust of -400 N with brakes
  // of 1000 and 1100 N gives tyre forces of -1200 and -1300 N. A wheel lifted off the ground gets
  // no tyre force, and the loaded one then carries the whole axle thrust.
  if (loadLeft > 0 && loadRight > 0) {
    txLeft = thrust / 2 - left;
    txRight = thrust / 2 - right;
  } else if (loadLeft > 0) {
    txLeft = thrust - left;
    txRight = 0;
  } else {
    txLeft = 0;
    txRight = thrust - right;
  }
}

}  // namespace

// Finds what each axle can still brake, caps the demand at the braking authority, then splits by
// remaining grip with anti-lock brakes or by the fixed balance without them.
void MPowertrain::CalcBrakeForceSplit(double frontGrip, double rearGrip, double frontDriveForce, double rearDriveForce,
                                      double brakeDemand, double& frontBrake, double& rearBrake,
                                      double& totalBrake) const {
  const Chassis& chassis = event_.ChassisModule();
  double limitF = frontGrip + frontDriveForce;
  double limitR = rearGrip + rearDriveForce;
  // Engine braking that already exceeds an axle's grip leaves no room for friction braking there;
  // a negative limit would otherwise turn into a driving brake force.
  if (limitF < 0) limitF = 0;
  if (limitR < 0) limitR = 0;
  const double authority = chassis.BrakingAuthorityMax(eUCForce_N);
  const double cap = brakeDemand < authority ? brakeDemand : authority;

  if (chassis.IsABS()) {
    // Both axles sit at their limits when the demand exceeds their sum. Otherwise they share it in
    // proportion to their limits: 6000 and 4000 N with a cap of 5000 N give 3000 and 2000 N.
    if (limitF + limitR < cap) {
      frontBrake = limitF;
      rearBrake = limitR;
      totalBrake = limitF + limitR;
    } else {
      totalBrake = cap;
      frontBrake = CheckedDivide(cap * limitF, limitF + limitR);
      if (frontBrake < 0) frontBrake = 0;
      rearBrake = cap - frontBrake;
    }
    return;
  }

  const double b = chassis.BrakingPropFront();
  // The left side is the rear force that belongs to the front limit at this balance. With b = 0.6
  // and limits of 6000 N front and 5000 N rear it is 4000 N, so the front limits first.
  if (CheckedDivide(1 - b, b) * limitF <= limitR) {
    // The front axle reaches its limit first.
    if (b * cap < limitF) {
      totalBrake = cap;
      frontBrake = b * totalBrake;
      rearBrake = totalBrake - frontBrake;
    } else {
      // The balance is kept even at the limit, so the rear stays below its own grip: in that
      // example a cap of 12000 N ends at 6000 + 4000 = 10000 N.
      frontBrake = limitF;
      rearBrake = CheckedDivide((1 - b) * frontBrake, b);
      totalBrake = frontBrake + rearBrake;
    }
  } else if ((1 - b) * cap < limitR) {
    totalBrake = cap;
    rearBrake = (1 - b) * totalBrake;
    frontBrake = totalBrake - rearBrake;
  } else {
    // The mirror case: with b = 0.6 and a rear limit of 3000 N the front gets 4500 N, although its
    // grip would allow more.
    rearBrake = limitR;
    frontBrake = CheckedDivide(b * rearBrake, 1 - b);
    totalBrake = frontBrake + rearBrake;
  }
}

// Takes a torque from one of three sources, holds it to what the generator has left, and only then
// turns it into axle forces, so the stored forces match the limited torque. Recovery torque is
// negative.
void MPowertrain::CalcBrakeRecovery(double drivenWheelSpeed, double brakeDemand, StateRow& row) {
  const Energy& energy = event_.EnergyModule();
  const ExtGeneric& generic = event_.ExtGenericModule();
  double torque = 0, pressureF = 0, pressureR = 0;

  if (generic.PowertrainHookAvailable() && At(row, ch::QSEN) == static_cast<double>(eSenseBraking)) {
    const double thrustF = At(row, ch::XE_T) * At(row, ch::PctF_ET);
    const double thrustR = At(row, ch::XE_T) - thrustF;
    platform::DoubleArray& sv = stateVector_;
    // The smaller of the two sizes bounds both copies, to the library and back.
    const int32_t last = std::min<int32_t>(sv.UBound(), ch::kCount);
    for (int32_t c = 1; c <= last; ++c) sv(c) = row[static_cast<std::size_t>(c)];
    MGenericDll* library = generic.Library();
    double hookF = 0, hookR = 0, hookTorque = 0;
    if (library != nullptr &&
        library->CallPowertrainHook(thrustF, thrustR, brakeDemand, event_.ChassisModule().BrakingAuthorityMax(eUCForce_N),
                                    sv, hookCorners_, hookF, hookR, hookTorque)) {
      // The library may have written into the row it was handed.
      for (int32_t c = 1; c <= last; ++c) row[static_cast<std::size_t>(c)] = sv(c);
      // These writes must follow the copy back, which would otherwise overwrite the hook's brake
      // and tyre forces with the vector's values. When the hook is not called successfully, torque
      // and pressures stay 0 and the row's brake forces stay as they were.
      pressureF = hookF;
      pressureR = hookR;
      torque = hookTorque;
      const double a4 = hookCorners_(ePosFL), a5 = hookCorners_(ePosFR);
      const double a6 = hookCorners_(ePosRL), a7 = hookCorners_(ePosRR);
      At(row, ch::XB_F) = a4 + a5;
      At(row, ch::XB_R) = a6 + a7;
      At(row, ch::XB_T) = At(row, ch::XB_F) + At(row, ch::XB_R);
      HookWheelForces(thrustF, a4, a5, At(row, ch::ZT_FL), At(row, ch::ZT_FR), At(row, ch::TX_FL), At(row, ch::TX_FR));
      HookWheelForces(thrustR, a6, a7, At(row, ch::ZT_RL), At(row, ch::ZT_RR), At(row, ch::TX_RL), At(row, ch::TX_RR));
    }
  } else if (energy.UseBrakeRecoveryModel()) {
    pressureF = energy.FindBrakePressure(ePosF, At(row, ch::XB_F));
    pressureR = energy.FindBrakePressure(ePosR, At(row, ch::XB_R));
    torque = energy.FindBrakeRecoveryTorque(At(row, ch::RPM), pressureF, pressureR);
  } else {
    // Braking power of the recovering axles divided by the machine's angular speed gives the
    // torque: 4000 N at 50 m/s is 200 kW, which at 12000 rpm is about -159 N.m.
    double power = 0;
    if (energy.UseAxleRecovery(ePosF) && At(row, ch::XB_F) > 0) power += drivenWheelSpeed * At(row, ch::XB_F);
    if (energy.UseAxleRecovery(ePosR) && At(row, ch::XB_R) > 0) power += drivenWheelSpeed * At(row, ch::XB_R);
    // No braking power asks for no torque, whatever the machine's speed.
    if (power != 0) torque = -CheckedDivide(power, At(row, ch::RPM) * kFullTurn / 60);
  }

  if (torque != 0) {
    // What is already asked of the motor-generator reduces what braking can give back.
    double limit = energy.FindGeneratorTorqueLimit(At(row, ch::RPM));
    if (energy.IsEnginePowerSource()) limit -= At(row, ch::ET);
    limit -= At(row, ch::ETBO);
    limit -= At(row, ch::ETRE);
    // Limits are negative here: -200 N.m with -50 N.m already used for regeneration leaves -150
    // N.m, so a request of -180 N.m is cut to that. If the other torques use up the limit, 0 keeps
    // it from demanding a positive torque.
    if (limit > 0) limit = 0;
    if (torque < limit) torque = limit;
  }

  double recoveryF = 0, recoveryR = 0;
  SplitRecoveryTorque(torque, -At(row, ch::XB_F), -At(row, ch::XB_R), At(row, ch::GR), At(row, ch::TRR_F),
                      At(row, ch::TRR_R), At(row, ch::TRR_T), recoveryF, recoveryR);
  At(row, ch::ETBR) = torque;
  At(row, ch::EBPF) = pressureF;
  At(row, ch::EBPR) = pressureR;
  // The split returns negative forces for braking, and the sign is turned back to match the row's
  // positive brake channels.
  At(row, ch::XBI_F) = -recoveryF;
  At(row, ch::XBI_R) = -recoveryR;
  At(row, ch::XBI_T) = -(recoveryF + recoveryR);
}

void MPowertrain::SplitRecoveryTorque(double recoveryTorque, double frontBrakeForce, double rearBrakeForce,
                                      double gearRatio, double rollingRadiusFront, double rollingRadiusRear,
                                      double rollingRadiusMean, double& frontRecovery, double& rearRecovery) const {
  frontRecovery = 0;
  rearRecovery = 0;
  if (recoveryTorque == 0 || (frontBrakeForce == 0 && rearBrakeForce == 0)) return;
  const Energy& energy = event_.EnergyModule();
  const Chassis& chassis = event_.ChassisModule();
  RollingRadii radii;
  radii.Front = rollingRadiusFront;
  radii.Rear = rollingRadiusRear;
  radii.Total = rollingRadiusMean;
  // The machine's torque as a force at the driven wheels.
  const auto machineForce = [&] {
    // Radii are in mm, hence the division by 1000: -150 N.m at a ratio of 8 on 300 mm wheels is
    // -4000 N. A ratio of 0 gives no force.
    return CheckedDivide(recoveryTorque * gearRatio, DrivenRollingRadius(radii) / 1000);
  };

  if (energy.UseBrakeRecoveryModel() || event_.ExtGenericModule().PowertrainHookAvailable()) {
    const double force = machineForce();
    double share = 0;
    // With the engine as power source the drive type decides which axle feels the machine's force,
    // whatever the brake balance; otherwise it follows the axles' brake forces, so -6000 and -4000
    // N give a front share of 0.6.
    if (energy.IsEnginePowerSource()) {
      switch (chassis.DriveType()) {
        case Chassis::kDriveFrontWheel: share = 1; break;
        case Chassis::kDriveAllWheel: share = chassis.CentreDiffTorqueSplitFixed(); break;
        default: share = 0; break;
      }
    } else {
      const double sum = frontBrakeForce + rearBrakeForce;
      share = sum == 0 ? 0.5 : frontBrakeForce / sum;
    }
    frontRecovery = force * share;
    // Taking the remainder keeps the two axle forces adding up to the machine's force.
    rearRecovery = force - frontRecovery;
    return;
  }

  // The axles with recovery give the machine their brake force, but no more of it than the machine's
  // torque takes: when the generator limit has cut the torque, the axles share what it still takes
  // in proportion to their brake forces.
  const double offeredF = energy.UseAxleRecovery(ePosF) ? frontBrakeForce : 0;
  const double offeredR = energy.UseAxleRecovery(ePosR) ? rearBrakeForce : 0;
  const double offered = std::fabs(offeredF + offeredR);
  if (offered == 0) return;
  const double taken = std::fabs(machineForce());
  // Front -3000 N and rear -1000 N offered to a machine taking 2000 N give a part of 0.5, hence
  // -1500 and -500 N. The part never exceeds 1, so no axle recovers more than it brakes.
  const double part = taken < offered ? taken / offered : 1;
  frontRecovery = offeredF * part;
  rearRecovery = offeredR * part;
}

void MPowertrain::CalcCornerBrakeForces(const StateRequest& request, CornerValues& corners) const {
  if (request.BrakeForce == 0) {
    corners.fill(0);
    return;
  }
  // The tyres' longitudinal force contains both drive and brake, so half the axle's thrust is
  // removed from each wheel to leave the brake force alone.
  const double thrustF = request.EngineThrust * request.EngineTorqueFrontShare;
  const double thrustR = request.EngineThrust - thrustF;
  corners[0] = request.TyreGripUsedX[0] - thrustF / 2;
  corners[1] = request.TyreGripUsedX[1] - thrustF / 2;
  corners[2] = request.TyreGripUsedX[2] - thrustR / 2;
  corners[3] = request.TyreGripUsedX[3] - thrustR / 2;
  if (request.MguBrakeTorque == 0) return;

  const double sumF = corners[0] + corners[1];
  const double sumR = corners[2] + corners[3];
  double recoveryF = 0, recoveryR = 0;
  SplitRecoveryTorque(request.MguBrakeTorque, sumF, sumR, request.GearRatio, request.RollingRadiusF,
                      request.RollingRadiusR, request.RollingRadiusT, recoveryF, recoveryR);
  const auto reduce = [](double sum, double recovery, double& left, double& right) {
    // Both forces are negative, so the share is positive: corners of -2000 and -1000 N with -1200
    // N recovered give 0.4 and leave -1200 and -600 N. A share of 1 or more clears both corners,
    // since recovery can exceed the axle's braking in the split that follows the machine's force.
    // An axle sum of 0 is handled the same way and avoids the division.
    const double share = sum == 0 ? 1 : recovery / sum;
    if (share >= 1) {
      left = 0;
      right = 0;
    } else {
      left *= 1 - share;
      right *= 1 - share;
    }
  };
  reduce(sumF, recoveryF, corners[0], corners[1]);
  reduce(sumR, recoveryR, corners[2], corners[3]);
}

}  // namespace velmora
