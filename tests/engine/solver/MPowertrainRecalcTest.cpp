// A solved segment's thrust, torque, throttle and brake forces brought into line with a new
// acceleration: the longitudinal force balance of the row afterwards, the torque that gives the
// thrust, braking rows that need brakes or none, gear changes, the gear-change clock, other senses.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "PowertrainTestCar.h"
#include "TestEngine.h"
#include "TestSupport.h"
#include "foundation/ChannelIndex.h"
#include "solver/MCarXY.h"
#include "solver/MPowertrain.h"

using testing_support::PowertrainTestCar;
using velmora::MPowertrain;
using velmora::SimEvent;
using testing_support::TestEngine;
using velmora::StateRow;
namespace ch = velmora::ch;

namespace {

constexpr double kR = PowertrainTestCar::kRadius / 1000;  // [m]

class Recalc : public ::testing::Test {
protected:
  testing_support::TestEngine engine_;  // the test's own engine state

  void SetUp() override {
    event = std::make_unique<SimEvent>(engine_);
    PowertrainTestCar::Fill(*event);
    model = std::make_unique<MPowertrain>(engine_.Run(), *event);
    model->InitPowertrain();
  }
  /// A solved state at 30 m/s in second gear, with a resistance of 500 N, by the powertrain itself.
  StateRow Solved(int32_t sense, double brakeForce) {
    velmora::StateRequest r{};
    r.Segment = 1;
    r.Sense = sense;
    r.Throttle = sense == velmora::eSenseBraking ? 0 : 1;
    r.BrakeForce = brakeForce;
    r.Gear = 2;
    r.GearChangeTime = 5;
    r.SegmentTime = 0.1;
    r.Speed = r.DrivenWheelSpeed = 30;
    r.TotalLoad = {1470, 1470, 1470, 1470};
    StateRow row{};
    row[ch::QSEG] = 1;
    row[ch::QSEN] = sense;
    row[ch::XR] = 500;
    for (int32_t c = ch::ZT_FL; c <= ch::ZT_RR; ++c) row[c] = 1470;
    velmora::AxleGripTable axles;
    axles[velmora::ePosF] = axles[velmora::ePosR] = 20000;
    velmora::CornerGripTable corners;
    for (int32_t c = velmora::ePosFL; c <= velmora::ePosRR; ++c) corners[c] = 10000;
    model->CalcPowertrainThrust(r, axles, corners, row);
    row[ch::QTI] = 0.1;
    return row;
  }
  /// Thrust less resistance less brakes: the force the row's acceleration is given by.
  static double NetForce(const StateRow& row) { return row[ch::XE_T] - row[ch::XR] - row[ch::XB_T]; }

  std::unique_ptr<SimEvent> event;
  std::unique_ptr<MPowertrain> model;
};

TEST_F(Recalc, AnAcceleratingRowGetsTheThrustAndTorqueTheNewAccelerationNeeds) {
  StateRow row = Solved(velmora::eSenseAccelerating, 0);
  const double oldThrust = row[ch::XE_T];
  const double oldRear = row[ch::TX_RL];
  for (double accel : {1.0, 3.0}) {
    StateRow r = row;
    model->RecalcSegmentThrust(accel, 0.12, 2.0, 29, r);
    const double needed = velmora::MCarXY::ForceFromAccel(*model, 2, accel);
    EXPECT_NEAR(r[ch::XN], needed, 1e-9);
    EXPECT_NEAR(NetForce(r), needed, 1e-9) << "the row's forces balance the new acceleration";
    EXPECT_NEAR(r[ch::XE_T], needed + 500, 1e-9);
    // The torque gives that thrust at the conversion acceleration, after the driveline's inertia.
    const double thrust = r[ch::ET] * 8 * PowertrainTestCar::kEfficiency / kR - model->DrivenEquivalentMass(2) * 2.0;
    EXPECT_NEAR(thrust, r[ch::XE_T], 1e-6);
    EXPECT_NEAR(r[ch::THR], r[ch::ET] / PowertrainTestCar::kTorque, 1e-9);
    EXPECT_NEAR(r[ch::TX_RL], oldRear * r[ch::XE_T] / oldThrust, 1e-9);
  }
}

TEST_F(Recalc, ABrakingRowThatNeedsMoreDecelerationGetsBrakesInItsOldProportion) {
  StateRow row = Solved(velmora::eSenseBraking, 5000);
  ASSERT_GT(row[ch::XB_T], 0);
  const double frontShare = row[ch::XB_F] / row[ch::XB_T];
  model->RecalcSegmentThrust(-8, 0.1, -8, 30, row);
  const double needed = velmora::MCarXY::ForceFromAccel(*model, row[ch::GE], -8);
  EXPECT_NEAR(NetForce(row), needed, 1e-9);
  EXPECT_NEAR(row[ch::XB_F] / row[ch::XB_T], frontShare, 1e-12);
  EXPECT_NEAR(row[ch::XB_F] + row[ch::XB_R], row[ch::XB_T], 1e-9);
  EXPECT_NEAR(row[ch::TX_FL] + row[ch::TX_FR], -row[ch::XB_F], 1e-9);
}

// The wheels of a braking row carry its driveline's force (the engine's overrun and the push of its inertia)
// together with the new brakes, so that their forces less the resistance are the row's net force: before,
// a row whose brakes alone made up the new deceleration had its wheels carry the brakes only, and the export
// showed tyre forces that did not add up to the row's deceleration.
TEST_F(Recalc, ABrakingRowsWheelsCarryItsDrivelinesForceWithTheNewBrakes) {
  for (const bool abs : {false, true}) {
    event->ChassisModule().SetIsABS(abs);
    for (const double accel : {-6.0, -8.0, -12.0}) {
      SCOPED_TRACE((abs ? "anti-lock, " : "") + std::to_string(accel) + " m/s²");
      StateRow row = Solved(velmora::eSenseBraking, 5000);
      for (int32_t c = ch::TXA_FL; c <= ch::TXA_RR; ++c) row[c] = 10000;
      row[ch::XE_T] = -700;  // the engine's overrun through the rear wheels
      row[ch::PctF_ET] = 0;
      model->RecalcSegmentThrust(accel, 0.1, accel, 30, row);
      ASSERT_GT(row[ch::XB_T], 0);
      EXPECT_EQ(row[ch::XE_T], -700) << "the brakes make up the change";
      EXPECT_NEAR(row[ch::TX_FL] + row[ch::TX_FR], -row[ch::XB_F], 1e-9);
      EXPECT_NEAR(row[ch::TX_RL] + row[ch::TX_RR], -700 - row[ch::XB_R], 1e-9);
      const double wheels = row[ch::TX_FL] + row[ch::TX_FR] + row[ch::TX_RL] + row[ch::TX_RR];
      EXPECT_NEAR(wheels - row[ch::XR], row[ch::XN], 1e-9);
      EXPECT_NEAR(row[ch::XN], velmora::MCarXY::ForceFromAccel(*model, row[ch::GE], accel), 1e-9);
    }
  }
}

// With anti-lock brakes the new brake force of each axle is shared by the grip its wheels had left in the
// solved state (the row's available grip channels), not equally.
TEST_F(Recalc, WithAntiLockABrakingRowSharesItsNewBrakeForceByTheWheelsGripLeft) {
  event->ChassisModule().SetIsABS(true);
  StateRow row = Solved(velmora::eSenseBraking, 5000);
  ASSERT_GT(row[ch::XB_T], 0);
  row[ch::TXA_FL] = 1000;  // a light inner front wheel
  row[ch::TXA_FR] = 3000;
  row[ch::TXA_RL] = row[ch::TXA_RR] = 2500;
  model->RecalcSegmentThrust(-8, 0.1, -8, 30, row);
  EXPECT_NEAR(row[ch::TX_FL], -row[ch::XB_F] / 4, 1e-9);
  EXPECT_NEAR(row[ch::TX_FR], -row[ch::XB_F] * 3 / 4, 1e-9);
  EXPECT_NEAR(row[ch::TX_RL], -row[ch::XB_R] / 2, 1e-9);
  EXPECT_NEAR(row[ch::TX_RR], -row[ch::XB_R] / 2, 1e-9);
}

TEST_F(Recalc, ABrakingRowWhoseThrustCoversTheNeedLosesItsBrakes) {
  StateRow row = Solved(velmora::eSenseBraking, 5000);
  // -0.5 m/s2 needs less than the resistance alone gives: no brakes, some thrust.
  model->RecalcSegmentThrust(-0.5, 0.1, -0.5, 30, row);
  EXPECT_EQ(row[ch::XB_T], 0);
  EXPECT_EQ(row[ch::XB_F], 0);
  EXPECT_EQ(row[ch::XB_R], 0);
  const double needed = velmora::MCarXY::ForceFromAccel(*model, row[ch::GE], -0.5);
  EXPECT_NEAR(row[ch::XE_T], needed + 500, 1e-9);
  EXPECT_GT(row[ch::THR], 0);
  EXPECT_NEAR(NetForce(row), needed, 1e-9);
}

// Needing less braking than the engine's overrun and the resistance give, a braking row eases the overrun
// (a negative thrust between its own and none) rather than dropping it: before, its thrust became none and
// the row kept a deceleration its forces did not give.
TEST_F(Recalc, ABrakingRowThatNeedsLessThanItsOverrunGivesEasesTheOverrun) {
  StateRow row = Solved(velmora::eSenseBraking, 0);
  row[ch::XB_F] = row[ch::XB_R] = row[ch::XB_T] = 0;
  row[ch::XE_T] = -900;
  row[ch::PctF_ET] = 0;
  row[ch::TX_FL] = row[ch::TX_FR] = 0;
  row[ch::TX_RL] = row[ch::TX_RR] = -450;
  const double perUnit = velmora::MCarXY::ForceFromAccel(*model, row[ch::GE], 1);
  for (const double thrust : {-600.0, -300.0, -50.0}) {
    SCOPED_TRACE(thrust);
    StateRow r = row;
    const double accel = (thrust - 500) / perUnit;
    model->RecalcSegmentThrust(accel, 0.1, accel, 30, r);
    EXPECT_EQ(r[ch::XB_T], 0);
    EXPECT_NEAR(r[ch::XE_T], thrust, 1e-9);
    EXPECT_NEAR(NetForce(r), velmora::MCarXY::ForceFromAccel(*model, r[ch::GE], accel), 1e-9);
    EXPECT_NEAR(r[ch::TX_RL] + r[ch::TX_RR], thrust, 1e-9) << "the rear wheels carry the eased overrun";
    EXPECT_EQ(r[ch::TX_FL], 0);
  }
}

TEST_F(Recalc, ABrakingRowWithoutEarlierBrakesSharesThemByTheBrakeBalance) {
  StateRow row = Solved(velmora::eSenseBraking, 0);
  row[ch::XB_F] = row[ch::XB_R] = row[ch::XB_T] = 0;
  row[ch::XE_T] = 1000;
  model->RecalcSegmentThrust(-3, 0.1, -3, 30, row);
  EXPECT_GT(row[ch::XB_T], 0);
  EXPECT_NEAR(row[ch::XB_F], 0.6 * row[ch::XB_T], 1e-9);
  EXPECT_NEAR(row[ch::XB_F] + row[ch::XB_R], row[ch::XB_T], 1e-9);
  EXPECT_NEAR(NetForce(row), velmora::MCarXY::ForceFromAccel(*model, row[ch::GE], -3), 1e-9);
}

TEST_F(Recalc, ARowInTheMiddleOfAGearChangeGetsNoThrust) {
  StateRow row = Solved(velmora::eSenseAccelerating, 0);
  row[ch::GR] = 0;
  model->RecalcSegmentThrust(2, 0.1, 2, 30, row);
  EXPECT_EQ(row[ch::XE_T], 0);
  EXPECT_EQ(row[ch::TX_RL], 0);
}

TEST_F(Recalc, TheGearChangeClockMovesWithTheNewSegmentTimeUnlessItIsZero) {
  StateRow row = Solved(velmora::eSenseAccelerating, 0);
  row[ch::GCT] = 0.5;
  model->RecalcSegmentThrust(1, 0.15, 1, 30, row);
  EXPECT_NEAR(row[ch::GCT], 0.55, 1e-12);
  row[ch::GCT] = 0;
  model->RecalcSegmentThrust(1, 0.15, 1, 30, row);
  EXPECT_EQ(row[ch::GCT], 0);
}

TEST_F(Recalc, ARowOfAnyOtherSenseIsLeftAsItIs) {
  for (double sense : {3.0, 0.0, 1.5}) {
    StateRow row = Solved(velmora::eSenseCornering, 0);
    row[ch::QSEN] = sense;
    const StateRow before = row;
    model->RecalcSegmentThrust(2, 0.2, 2, 30, row);
    EXPECT_EQ(row, before) << sense;
  }
}

}  // namespace
