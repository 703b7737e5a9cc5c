// Brake force split between the axles (brake balance, anti-lock, grip left, braking authority),
// brake-energy recovery by the motor-generator within its generator limit, the recovery share of
// each axle and the friction brake force left at each corner.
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
using velmora::SimEvent;
using testing_support::TestEngine;
using velmora::StateRow;
namespace ch = velmora::ch;

namespace {

constexpr double kTurn = 6.283185308;

class Brakes : public ::testing::Test {
protected:
  testing_support::TestEngine engine_;  // the test's own engine state

  void SetUp() override {
    event = std::make_unique<SimEvent>(engine_);
    PowertrainTestCar::Fill(*event);
    model = std::make_unique<MPowertrain>(engine_.Run(), *event);
    model->InitPowertrain();
  }
  /// A full motor-generator through the engine powertrain, recovering on the front axle only, with a
  /// generator limit of `limit` [N.m] at every rpm.
  void UseRecovery(double limit) {
    velmora::Energy& energy = event->EnergyModule();
    event->SetPowertrainType(velmora::ePowertrainFullMotorGenerator);
    energy.SetMotorMaxRpm(20000);
    energy.SetGeneratorTorqueTable(velmora::eUCTorque_N_m, testing_support::Table2d({{0, limit}, {20000, limit}}));
    energy.SetUseAxleRecovery(velmora::ePosF, true);
    energy.SetUseAxleRecovery(velmora::ePosR, false);
    energy.Refresh();
  }
  /// A braking row at 30 m/s in second gear (ratio 8, 7639 rpm) on 300 mm tyres.
  static StateRow BrakingRow(double front, double rear) {
    StateRow row{};
    row[ch::QSEN] = velmora::eSenseBraking;
    row[ch::XB_F] = front;
    row[ch::XB_R] = rear;
    row[ch::XB_T] = front + rear;
    row[ch::GR] = 8;
    row[ch::RPM] = 7639;
    row[ch::TRR_F] = row[ch::TRR_R] = row[ch::TRR_T] = PowertrainTestCar::kRadius;
    return row;
  }

  std::unique_ptr<SimEvent> event;
  std::unique_ptr<MPowertrain> model;
};

TEST_F(Brakes, TheSplitKeepsTheBalanceOrUsesEachAxleToItsLimitWithAntiLock) {
  struct Case {
    bool abs;
    double balance;
    double frontGrip, rearGrip, frontDrive, rearDrive, demand;
    double front, rear, total;
  };
  const Case cases[] = {
      // balance kept, nothing saturated
      {false, 0.6, 10000, 10000, 0, 0, 5000, 3000, 2000, 5000},
      // the authority caps the demand, then the front saturates and the balance cuts the rear
      {false, 0.6, 10000, 10000, 0, 0, 30000, 10000, 10000 * 0.4 / 0.6, 10000 + 10000 * 0.4 / 0.6},
      // the rear saturates first
      {false, 0.6, 20000, 5000, 0, 0, 15000, 7500, 5000, 12500},
      {false, 0.6, 20000, 5000, 0, 0, 10000, 6000, 4000, 10000},
      // both axles reach their limits together: the saturated result equals the unsaturated one
      {false, 0.6, 6000, 4000, 0, 0, 10000, 6000, 4000, 10000},
      // engine braking beyond the front grip leaves it no limit at all, not a negative one
      {false, 0.6, 3000, 10000, -5000, 0, 5000, 0, 0, 0},
      // all on the front: never the rear-first rule
      {false, 1.0, 5000, 0, 0, 0, 3000, 3000, 0, 3000},
      // a demand equal to the authority
      {false, 0.6, 50000, 50000, 0, 0, 20000, 12000, 8000, 20000},
      // anti-lock: each axle to its own limit when the demand is more than both
      {true, 0.6, 8000, 6000, 0, 0, 30000, 8000, 6000, 14000},
      // anti-lock: the demand shared by the limits
      {true, 0.6, 10000, 30000, 0, 0, 20000, 5000, 15000, 20000},
      {true, 0.6, 10000, 30000, 2000, -2000, 20000, 6000, 14000, 20000},
  };
  for (const Case& c : cases) {
    event->ChassisModule().SetIsABS(c.abs);
    event->ChassisModule().SetBrakingPropFront(c.balance);
    double front = 0, rear = 0, total = 0;
    model->CalcBrakeForceSplit(c.frontGrip, c.rearGrip, c.frontDrive, c.rearDrive, c.demand, front, rear, total);
    SCOPED_TRACE(testing::Message() << "abs " << c.abs << " grips " << c.frontGrip << "/" << c.rearGrip << " demand "
                                    << c.demand);
    EXPECT_NEAR(front, c.front, 1e-9);
    EXPECT_NEAR(rear, c.rear, 1e-9);
    EXPECT_NEAR(total, c.total, 1e-9);
    // Whatever the rule: the axles add up, no axle brakes beyond its grip left, and neither the
    // demand nor the authority is exceeded.
    EXPECT_NEAR(front + rear, total, 1e-9);
    EXPECT_LE(front, std::max(0.0, c.frontGrip + c.frontDrive) + 1e-9);
    EXPECT_LE(rear, std::max(0.0, c.rearGrip + c.rearDrive) + 1e-9);
    EXPECT_LE(total, std::min(c.demand, 20000.0) + 1e-9);
  }
}

TEST_F(Brakes, ABalanceOfZeroWithoutAntiLockIsADivisionByZero) {
  event->ChassisModule().SetBrakingPropFront(0);
  double f = 0, r = 0, t = 0;
  EXPECT_EQ(testing_support::ErrorNumberOf([&] { model->CalcBrakeForceSplit(1000, 1000, 0, 0, 500, f, r, t); }), 11);
}

// The machine takes the braking power of the axles with recovery, within its generator limit; the
// inboard brake force is what it actually takes: its power at the wheels equals the power its torque
// absorbs.
TEST_F(Brakes, TheInboardBrakeForceIsWhatTheMachineTakesAfterTheGeneratorLimit) {
  const struct {
    double limit;     // generator limit [N.m]
    double boost;     // torque already asked of the machine [N.m]
    double torque;    // expected recovery torque [N.m]
  } cases[] = {
      {-1000, 0, -30 * 6000 / (7639 * kTurn / 60)},  // within the limit: the whole front brake force
      {-80, 0, -80},                                 // cut by the limit
      {-80, 30, -110},                               // the boost torque asked of it widens what braking may take
      {-80, -100, -0},                               // already generating beyond the limit: nothing left
  };
  for (const auto& c : cases) {
    UseRecovery(c.limit);
    StateRow row = BrakingRow(6000, 4000);
    row[ch::ETBO] = c.boost;
    model->CalcBrakeRecovery(30, 10000, row);
    SCOPED_TRACE(testing::Message() << "limit " << c.limit << " boost " << c.boost);
    EXPECT_NEAR(row[ch::ETBR], c.torque, 1e-9);
    const double machinePower = -row[ch::ETBR] * 7639 * kTurn / 60;
    EXPECT_NEAR(row[ch::XBI_T] * 30, std::min(machinePower, 30 * 6000.0), 0.001 * 30 * 6000);
    EXPECT_LE(row[ch::XBI_F], 6000 + 1e-9) << "never more than the axle's brake force";
    EXPECT_EQ(row[ch::XBI_R], 0) << "the rear axle recovers nothing";
    EXPECT_DOUBLE_EQ(row[ch::XBI_T], row[ch::XBI_F] + row[ch::XBI_R]);
    EXPECT_EQ(row[ch::EBPF], 0);
    EXPECT_EQ(row[ch::EBPR], 0);
  }
}

TEST_F(Brakes, NoBrakingPowerAsksForNoRecoveryTorque) {
  UseRecovery(-80);
  StateRow row = BrakingRow(0, 4000);
  row[ch::RPM] = 0;
  model->CalcBrakeRecovery(30, 10000, row);
  EXPECT_EQ(row[ch::ETBR], 0);
  EXPECT_EQ(row[ch::XBI_T], 0);
}

TEST_F(Brakes, TheRecoveryModelLooksUpPressuresAndTorque) {
  UseRecovery(-1000);
  velmora::Energy& energy = event->EnergyModule();
  energy.SetUseBrakeRecoveryModel(true);
  // Pressure 0.1 mbar per newton on both axles; recovery torque -0.01 N.m per mbar of mean pressure.
  for (int32_t axle : {velmora::ePosF, velmora::ePosR})
    energy.SetBrakePressureTable(axle, velmora::eUCForce_N, velmora::eUCPressure_mBar,
                                 testing_support::Table2d({{0, 0}, {20000, 2000}}));
  energy.SetBrakeRecoveryTorqueTable(velmora::eUCPressure_mBar, velmora::eUCTorque_N_m,
                                     testing_support::Table2d({{0, 0, 2000}, {0, 0, -20}, {20000, 0, -20}}));
  energy.Refresh();
  StateRow row = BrakingRow(6000, 4000);
  model->CalcBrakeRecovery(30, 10000, row);
  EXPECT_NEAR(row[ch::EBPF], 600, 1e-9);
  EXPECT_NEAR(row[ch::EBPR], 400, 1e-9);
  const double torque = energy.FindBrakeRecoveryTorque(7639, 600, 400);
  EXPECT_NEAR(row[ch::ETBR], torque, 1e-12);
  // Not the whole car's engine: the axles share the machine's force by their brake forces.
  const double force = -torque * 8 / 0.3;
  EXPECT_NEAR(row[ch::XBI_F], force * 0.6, 1e-9);
  EXPECT_NEAR(row[ch::XBI_R], force * 0.4, 1e-9);
}

TEST_F(Brakes, RecoveryIsSharedByBrakeForceAndHalvedWhenTheForcesCancel) {
  UseRecovery(-1000);
  event->EnergyModule().SetUseBrakeRecoveryModel(true);
  double front = 1, rear = 1;
  model->SplitRecoveryTorque(-50, 1000, -1000, 8, 300, 300, 300, front, rear);
  EXPECT_NEAR(front, -50 * 8 / 0.3 / 2, 1e-9);
  EXPECT_NEAR(rear, front, 1e-9);
  model->SplitRecoveryTorque(0, 1000, 1000, 8, 300, 300, 300, front, rear);
  EXPECT_EQ(front, 0);
  EXPECT_EQ(rear, 0);
  front = rear = 1;
  model->SplitRecoveryTorque(-50, 0, 0, 8, 300, 300, 300, front, rear);
  EXPECT_EQ(front, 0);
  EXPECT_EQ(rear, 0);
}

TEST_F(Brakes, CornerBrakeForcesAreTheTyreForcesLessDriveAndRecovery) {
  velmora::StateRequest request{};
  request.TyreGripUsedX = {-3000, -3000, -2000, -2000};
  request.EngineThrust = 1000;
  request.EngineTorqueFrontShare = 0.4;
  request.GearRatio = 8;
  request.RollingRadiusF = request.RollingRadiusR = request.RollingRadiusT = 300;
  velmora::CornerValues corners{1, 1, 1, 1};

  model->CalcCornerBrakeForces(request, corners);
  EXPECT_EQ(corners, (velmora::CornerValues{0, 0, 0, 0})) << "no brake force: no corner brakes";

  request.BrakeForce = 10000;
  model->CalcCornerBrakeForces(request, corners);
  EXPECT_EQ(corners, (velmora::CornerValues{-3200, -3200, -2300, -2300}));

  // Basic recovery on the front axle: a torque of -80 N.m takes 80 x 8 / 0.3 = 2133.3 N of its 6400 N.
  UseRecovery(-80);
  request.MguBrakeTorque = -80;
  model->CalcCornerBrakeForces(request, corners);
  const double left = 1 - 80 * 8 / 0.3 / 6400;
  EXPECT_NEAR(corners[0], -3200 * left, 1e-9);
  EXPECT_NEAR(corners[1], -3200 * left, 1e-9);
  EXPECT_EQ(corners[2], -2300);
  // A torque that takes the whole axle's force clears both its corners.
  request.MguBrakeTorque = -1000;
  model->CalcCornerBrakeForces(request, corners);
  EXPECT_EQ(corners[0], 0);
  EXPECT_EQ(corners[1], 0);
  EXPECT_EQ(corners[3], -2300);
}

}  // namespace
