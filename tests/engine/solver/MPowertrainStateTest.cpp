// The powertrain state of one trial state on the test car: gear choice by sense, change speeds,
// neighbour, change time and delay, track gear and corner gear; the CVT; rpm limits and the rev
// limiter; thrust at the wheels against the torque, ratio, efficiency and radius; energy functions.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "PowertrainTestCar.h"
#include "TestEngine.h"
#include "TestSupport.h"
#include "foundation/ChannelIndex.h"
#include "solver/MPowertrain.h"

using testing_support::PowertrainTestCar;
using velmora::MPowertrain;
using velmora::PowertrainStateResult;
using velmora::SegmentEnergyState;
using velmora::SimEvent;
using testing_support::TestEngine;

namespace {

constexpr double kR = PowertrainTestCar::kRadius / 1000;  // [m]

/// One call of the state routine, with the values a test changes.
struct Call {
  double speed = 20;
  double accel = 0;
  int32_t sense = velmora::eSenseAccelerating;
  double neighbourGear = 0;
  double cornerGear = 0;
  double sinceChange = -1;
  bool free = false;
  double throttle = 1;
  int32_t map = 0;
  double storedEnergy = 0;
  SegmentEnergyState energy{};
};

class PowertrainState : public ::testing::Test {
protected:
  testing_support::TestEngine engine_;  // the test's own engine state

  void SetUp() override {
    event = std::make_unique<SimEvent>(engine_);
    PowertrainTestCar::Fill(*event);
    model = std::make_unique<MPowertrain>(engine_.Run(), *event);
    model->InitPowertrain();
  }
  PowertrainStateResult Run(Call& c) {
    velmora::StateRow row{};
    row[velmora::ch::QSEG] = 1;
    const velmora::CornerValues zero{};
    const velmora::RollingRadii radii = model->CalcRollingRadii(c.speed, zero, zero, row);
    PowertrainStateResult result;
    model->CalcPowertrainState(c.speed, c.accel, c.sense, c.neighbourGear, c.cornerGear, c.sinceChange, c.free,
                               c.throttle, c.map, c.storedEnergy, c.energy, radii, row, result);
    return result;
  }
  int32_t GearOf(Call c) { return static_cast<int32_t>(Run(c).gear); }
  /// Thrust [N] of the flat map at full throttle in a gear with no acceleration.
  static double FullThrust(int32_t gear) {
    return PowertrainTestCar::kTorque * PowertrainTestCar::kRatios[gear] * PowertrainTestCar::kEfficiency / kR;
  }

  std::unique_ptr<SimEvent> event;
  std::unique_ptr<MPowertrain> model;
};

TEST_F(PowertrainState, AFreeChoiceTakesTheGearOfTheChangeSpeedsAndItsRpm) {
  for (double v = 2; v <= 90; v += 1.5) {
    Call c;
    c.speed = v;
    const PowertrainStateResult r = Run(c);
    const int32_t gear = model->GearByChangeUpSpeed(v);
    ASSERT_EQ(r.gear, gear) << v;
    EXPECT_DOUBLE_EQ(r.gearRatio, PowertrainTestCar::kRatios[gear]) << v;
    const double rpm = std::max<double>(model->EngineRpmInGear(v, gear, kR), PowertrainTestCar::kMinRpm);
    EXPECT_EQ(r.rpm, rpm) << v;
  }
}

// Physics: the thrust at the wheels is the delivered torque through the ratio and the driveline's
// efficiency over the radius, less the force the driveline's inertia takes; it never exceeds the
// full torque's thrust when the car is not slowing.
TEST_F(PowertrainState, ThrustIsTorqueThroughRatioAndEfficiencyLessTheDrivelinesInertia) {
  for (double v = 5; v <= 90; v += 5) {
    for (double throttle : {0.0, 0.3, 1.0}) {
      for (double accel : {0.0, 4.0}) {
        Call c;
        c.speed = v;
        c.throttle = throttle;
        c.accel = accel;
        const PowertrainStateResult r = Run(c);
        const auto gear = static_cast<int32_t>(r.gear);
        const double expected = PowertrainTestCar::kTorque * throttle * r.gearRatio * PowertrainTestCar::kEfficiency / kR -
                                model->DrivenEquivalentMass(gear) * accel;
        EXPECT_NEAR(r.wheelThrust, expected, 1e-6) << v << " " << throttle << " " << accel;
        EXPECT_NEAR(r.mapTorque, PowertrainTestCar::kTorque * throttle, 1e-9);
        EXPECT_DOUBLE_EQ(r.deliveredTorque, r.mapTorque) << "no air correction on the test engine";
        EXPECT_LE(r.wheelThrust, FullThrust(gear) + 1e-9);
      }
    }
  }
}

TEST_F(PowertrainState, AChangeInProgressGivesNoDriveAtTheOldGearsRpm) {
  // What is left of the change (0.1 s past the segment's own time) keeps the clutch open for the whole segment.
  const double segmentTime = event->TrackModule().SegmentLength(1) / 45;
  event->GearboxModule().SetChangeTimes(3, 0.2 + segmentTime);
  Call c;
  c.speed = 45;  // third by the change speeds
  c.neighbourGear = 3;
  c.sinceChange = 0.1;
  c.energy.MotorMap = 7;
  const PowertrainStateResult r = Run(c);
  EXPECT_EQ(r.gear, 3);
  EXPECT_EQ(r.rpm, model->EngineRpmInGear(45, 3, kR));
  EXPECT_EQ(r.gearRatio, 0);
  EXPECT_EQ(r.wheelThrust, 0);
  EXPECT_EQ(r.mapTorque, 0);
  EXPECT_EQ(r.deliveredTorque, 0);
  EXPECT_EQ(c.energy.MotorMap, -1) << "the motor map is decided even without drive";

  Call done = c;
  done.sinceChange = 0.2 + segmentTime;  // the change time has passed
  EXPECT_NEAR(Run(done).wheelThrust, FullThrust(3), 1e-6);
  Call free = c;
  free.free = true;
  EXPECT_NEAR(Run(free).wheelThrust, FullThrust(3), 1e-6);
}

TEST_F(PowertrainState, ChangingIntoAGearWithAChangeTimeStartsAChange) {
  const double segmentTime = event->TrackModule().SegmentLength(1) / 45;
  event->GearboxModule().SetChangeTimes(3, 1.5 * segmentTime);
  Call c;
  c.speed = 45;
  c.neighbourGear = 2;
  c.sinceChange = 5;
  const PowertrainStateResult r = Run(c);
  EXPECT_EQ(r.gear, 3);
  EXPECT_EQ(r.wheelThrust, 0);
  EXPECT_EQ(r.gearRatio, 0);
}

// A change that ends inside the segment drives for the rest of it: the thrust over the segment is the full
// gear's thrust, less the force its driveline's inertia takes, by the share of the segment's time (at its
// starting speed) after the change; the same open time costs the same whatever the segment's length. With the
// clutch open the engine neither drives nor takes (or gives back) the force of its inertia, so a segment
// partly within the change gives its share of both and one wholly within it neither: under braking too, where
// the spinning engine would otherwise push the wheels on through an open clutch.
TEST_F(PowertrainState, AChangeEndingInsideTheSegmentDrivesForTheRestOfIt) {
  const double segmentTime = event->TrackModule().SegmentLength(1) / 45;
  struct Case {
    double changeTime, sinceChange, neighbourGear, accel;
  };
  for (const Case k : {Case{0.25, 5, 2, 0}, Case{0.5, 5, 2, 3}, Case{0.6, 0.3, 3, 0}, Case{0.9, 0.1, 3, 2},
                       Case{0.4, 5, 2, -20}, Case{0.95, 0.05, 3, -15}}) {
    event->GearboxModule().SetChangeTimes(3, k.changeTime * segmentTime);
    Call c;
    c.speed = 45;
    c.accel = k.accel;
    c.neighbourGear = k.neighbourGear;
    c.sinceChange = k.sinceChange * segmentTime;
    const PowertrainStateResult r = Run(c);
    ASSERT_EQ(r.gear, 3);
    const double open = k.neighbourGear == 2 ? k.changeTime : k.changeTime - k.sinceChange;  // share of the segment
    const double inertia = model->DrivenEquivalentMass(3) * k.accel;
    EXPECT_NEAR(r.wheelThrust, (1 - open) * (FullThrust(3) - inertia), 1e-6)
        << k.changeTime << " " << k.sinceChange;
    EXPECT_NEAR(r.mapTorque, PowertrainTestCar::kTorque, 1e-9) << "the engine runs at its map torque";
  }
}

// At 30 m/s the change-up speeds give second, the change-down speeds third.
TEST_F(PowertrainState, AcceleratingKeepsTheNeighboursGearUnlessTheChangeDownTableGivesALowerOne) {
  ASSERT_EQ(model->GearByChangeUpSpeed(30), 2);
  ASSERT_EQ(model->GearByChangeDownSpeed(30), 3);
  const struct {
    double neighbour;
    int32_t gear;
  } cases[] = {{1, 2}, {2, 2}, {3, 3}, {4, 3}};
  for (const auto& k : cases) {
    Call c;
    c.speed = 30;
    c.neighbourGear = k.neighbour;
    c.sinceChange = 10;
    EXPECT_EQ(GearOf(c), k.gear) << k.neighbour;
  }
}

TEST_F(PowertrainState, BrakingAndCorneringTakeTheCornerGearWithinTheirRules) {
  const struct {
    int32_t sense;
    bool lazy;
    double cornerGear;
    int32_t gear;
  } cases[] = {
      {velmora::eSenseBraking, false, 0, 3},    {velmora::eSenseBraking, false, 2, 2},
      {velmora::eSenseBraking, false, 1, 3},    {velmora::eSenseBraking, true, 1, 1},
      {velmora::eSenseBraking, true, 4, 3},     {velmora::eSenseCornering, false, 2, 2},
      {velmora::eSenseCornering, false, 1, 3},  {velmora::eSenseCornering, true, 1, 1},
      {velmora::eSenseCornering, true, 0, 3},
  };
  for (const auto& k : cases) {
    event->ChassisModule().SetLazyGearChange(k.lazy);
    Call c;
    c.speed = 30;
    c.sense = k.sense;
    c.cornerGear = k.cornerGear;
    EXPECT_EQ(GearOf(c), k.gear) << "sense " << k.sense << " lazy " << k.lazy << " corner " << k.cornerGear;
  }
}

TEST_F(PowertrainState, TheChangeDelayHoldsTheGearUnlessBrakingOverRevsIt) {
  event->GearboxModule().SetChangeDelay(0.5);
  Call held;
  held.speed = 45;  // third by the change speeds
  held.neighbourGear = 2;
  held.sinceChange = 0.2;
  EXPECT_EQ(GearOf(held), 2);
  held.sinceChange = 0.5;
  EXPECT_EQ(GearOf(held), 3) << "the delay is over";

  // Braking at 30 m/s in first would turn the engine at 11459 rpm, above its change-up rpm: a gear is
  // chosen, and the held mark makes it the change-up speeds' gear.
  Call braking;
  braking.speed = 30;
  braking.sense = velmora::eSenseBraking;
  braking.neighbourGear = 1;
  braking.sinceChange = 0.2;
  EXPECT_EQ(GearOf(braking), 2);
  braking.neighbourGear = 3;
  EXPECT_EQ(GearOf(braking), 3) << "within the change-up rpm the gear is held";
}

TEST_F(PowertrainState, ATrackGearOverridesTheSpeedsAndIsCappedAtTopGear) {
  velmora::Track& track = event->TrackModule();
  platform::DoubleArray elements = track.ElementDataTable();
  for (int32_t gear : {2, 9}) {
    for (int32_t i = elements.LBound(1); i <= elements.UBound(1); ++i) elements(i, velmora::Track::eColGear) = gear;
    track.SetElementDataTable(elements);
    track.Refresh();
    ASSERT_EQ(track.SegmentGear(1), gear);
    Call c;
    c.speed = 10;  // first by the change speeds
    EXPECT_EQ(GearOf(c), std::min(gear, 4)) << gear;
  }
}

TEST_F(PowertrainState, ACvtRunsAtMaximumPowerRpmAndReportsNoGear) {
  event->GearboxModule().SetIsCVT(true);
  for (double v : {0.0, 15.0, 60.0}) {
    Call c;
    c.speed = v;
    const PowertrainStateResult r = Run(c);
    EXPECT_EQ(r.gear, 0) << v;
    EXPECT_EQ(r.rpm, model->PowerSourceMaxPowerRpm()) << v;
    EXPECT_DOUBLE_EQ(r.gearRatio, model->CvtRatio(v, model->PowerSourceMaxPowerRpm(), kR)) << v;
  }
}

TEST_F(PowertrainState, AboveTheRpmLimitTheMapGivesNothingAndTheLimiterIsOn) {
  Call c;
  c.speed = 100;  // top gear at 12732 rpm, above the maximum of 12000
  PowertrainStateResult r = Run(c);
  EXPECT_EQ(r.gear, 4);
  EXPECT_TRUE(r.revLimiter);
  EXPECT_EQ(r.mapTorque, 0);
  EXPECT_EQ(r.wheelThrust, 0);
  c.speed = 90;  // 11459 rpm
  r = Run(c);
  EXPECT_FALSE(r.revLimiter);
  // The top gear's own change-up rpm between 0 and the maximum is its limit.
  event->GearboxModule().SetChangeUpRPM(4, 11000);
  model->InitPowertrain();
  r = Run(c);
  EXPECT_TRUE(r.revLimiter);
  EXPECT_EQ(r.wheelThrust, 0);
}

TEST_F(PowertrainState, ARpmBelowTheMinimumIsRaisedToIt) {
  Call c;
  c.speed = 1;
  EXPECT_EQ(Run(c).rpm, PowertrainTestCar::kMinRpm);
}

TEST_F(PowertrainState, AnyOtherSenseChoosesNoGearAndGivesNoDrive) {
  event->GearboxModule().SetChangeTimes(2, 0.2);
  Call c;
  c.sense = 0;
  c.neighbourGear = 2;
  c.sinceChange = 5;  // no free choice: a change away from second would be timed
  const PowertrainStateResult r = Run(c);
  EXPECT_EQ(r.gear, 0);
  EXPECT_EQ(r.gearRatio, 0);
  EXPECT_EQ(r.wheelThrust, 0);
}

class EnergyFunctions : public PowertrainState {
protected:
  void UseMotorGenerator(int32_t type, int32_t motorMaxRpm) {
    velmora::Energy& energy = event->EnergyModule();
    event->SetPowertrainType(type);
    energy.SetMotorMaxRpm(motorMaxRpm);
    energy.SetMotorInertia(velmora::eUCRotationalInertia_kg_m2, 0.05);
    // 100 N.m at full throttle, nothing at none, from 0 to 20000 rpm.
    energy.SetMotorTorqueTable(velmora::eUCTorque_N_m,
                               testing_support::Table2d({{0, 0, 1}, {0, 0, 100}, {20000, 0, 100}}));
    energy.SetGeneratorTorqueTable(velmora::eUCTorque_N_m, testing_support::Table2d({{0, -80}, {20000, -80}}));
    energy.Refresh();
    model->InitPowertrain();
  }
};

TEST_F(EnergyFunctions, ABoostTorqueDemandAddsToTheThrustOnlyUpToTheRpmCap) {
  UseMotorGenerator(velmora::ePowertrainFullMotorGenerator, 8000);
  SegmentEnergyState boost{};
  boost.ActiveFunctions = velmora::eEnergyFunctionBoost;
  boost.BoostDemand = 50;
  boost.BoostStatus = velmora::eBoostStatusBoosting;
  boost.BoostTimeLeft = 1;
  Call c;
  c.speed = 30;  // second, 7639 rpm
  c.energy = boost;
  const PowertrainStateResult r = Run(c);
  EXPECT_EQ(c.energy.BoostTorque, 50);
  EXPECT_NEAR(r.wheelThrust, (PowertrainTestCar::kTorque + 50) * 8 * PowertrainTestCar::kEfficiency / kR, 1e-6);
  c.speed = 35;  // second, 8913 rpm: above the machine's speed limit
  c.energy = boost;
  const PowertrainStateResult above = Run(c);
  EXPECT_EQ(c.energy.BoostTorque, 0);
  EXPECT_NEAR(above.wheelThrust, FullThrust(2), 1e-6);
}

TEST_F(EnergyFunctions, LiftOffWithoutATorqueDemandUsesTheLeastBrakingThrottle) {
  UseMotorGenerator(velmora::ePowertrainAllElectric, 20000);
  event->ChassisModule().SetBrakingMinThrottle(0.2);
  Call c;
  c.speed = 30;
  c.map = 0;
  c.energy.ActiveFunctions = velmora::eEnergyFunctionLift;
  c.energy.LiftOffDemand = MPowertrain::kNoLiftOffDemand;
  Run(c);
  EXPECT_DOUBLE_EQ(c.throttle, 0.2);
  EXPECT_NEAR(c.energy.LiftOffTorque, 20, 1e-9);
  // A demand is looked up as a throttle, no lower than the generator limit allows.
  c.throttle = 1;
  c.energy.LiftOffDemand = 30;
  Run(c);
  EXPECT_NEAR(c.throttle, 0.3, 1e-9);
}

}  // namespace
