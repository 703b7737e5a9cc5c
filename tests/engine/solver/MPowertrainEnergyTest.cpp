// The energy functions in the powertrain's states on the test car: boost within a grip limit (given up
// or kept with the engine giving way), boost through an independent electric drive, regeneration
// within the generator limit, and a boost that waits through a gear change.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "PowertrainTestCar.h"
#include "TestEngine.h"
#include "TestSupport.h"
#include "foundation/ChannelIndex.h"
#include "solver/MPowertrain.h"

using testing_support::PowertrainTestCar;
using velmora::MPowertrain;
using velmora::SegmentEnergyState;
using velmora::SimEvent;
using testing_support::TestEngine;
using velmora::StateRow;
namespace ch = velmora::ch;

namespace {

constexpr double kR = PowertrainTestCar::kRadius / 1000;  // [m]
constexpr double kEta = PowertrainTestCar::kEfficiency;
constexpr double kTurn = 6.283185308;

class EnergyThrust : public ::testing::Test {
protected:
  testing_support::TestEngine engine_;  // the test's own engine state

  void SetUp() override {
    event = std::make_unique<SimEvent>(engine_);
    PowertrainTestCar::Fill(*event);
    model = std::make_unique<MPowertrain>(engine_.Run(), *event);
  }
  velmora::Energy& energy() { return event->EnergyModule(); }
  void UseType(int32_t type) {
    event->SetPowertrainType(type);
    energy().SetMotorMaxRpm(20000);
    energy().SetMotorTorqueTable(velmora::eUCTorque_N_m,
                                 testing_support::Table2d({{0, 0, 1}, {0, 0, 100}, {20000, 0, 100}}));
    energy().SetGeneratorTorqueTable(velmora::eUCTorque_N_m, testing_support::Table2d({{0, -80}, {20000, -80}}));
    energy().Refresh();
    model->InitPowertrain();
  }
  /// An accelerating state at 30 m/s (second gear, ratio 8) boosting with a torque demand.
  static velmora::StateRequest Boosting(double demand) {
    velmora::StateRequest r{};
    r.Segment = 1;
    r.Sense = velmora::eSenseAccelerating;
    r.Throttle = 1;
    r.SegmentTime = 0.1;
    r.Speed = r.DrivenWheelSpeed = 30;
    r.TotalLoad = {1470, 1470, 1470, 1470};
    r.EnergyState.ActiveFunctions = velmora::eEnergyFunctionBoost;
    r.EnergyState.BoostDemand = demand;
    r.EnergyState.BoostStatus = velmora::eBoostStatusBoosting;
    r.EnergyState.BoostTimeLeft = 1;
    return r;
  }
  StateRow Thrust(velmora::StateRequest& request, double frontGrip, double rearGrip) {
    StateRow row{};
    row[ch::QSEG] = 1;
    velmora::AxleGripTable axles;
    axles[velmora::ePosF] = frontGrip;
    axles[velmora::ePosR] = rearGrip;
    velmora::CornerGripTable corners;
    corners[velmora::ePosFL] = corners[velmora::ePosFR] = frontGrip / 2;
    corners[velmora::ePosRL] = corners[velmora::ePosRR] = rearGrip / 2;
    model->CalcPowertrainThrust(request, axles, corners, row);
    return row;
  }

  std::unique_ptr<SimEvent> event;
  std::unique_ptr<MPowertrain> model;
};

// Grip 3000 N, full thrust with a 40 N.m boost 5760 N.
TEST_F(EnergyThrust, AGripLimitKeepsTheBoostAndCutsTheEngineWhenTheMapCanGiveTheRest) {
  UseType(velmora::ePowertrainBoostThroughEngine);
  velmora::StateRequest request = Boosting(40);
  const StateRow row = Thrust(request, 20000, 3000);
  EXPECT_NEAR(row[ch::XE_T], 3000, 1e-9);
  EXPECT_EQ(row[ch::ETBO], 40);
  EXPECT_NEAR((row[ch::ET] + row[ch::ETBO]) * 8 * kEta / kR, 3000, 1e-6) << "boost and engine give the thrust used";
  EXPECT_NEAR(row[ch::THR], row[ch::ET] / PowertrainTestCar::kTorque, 1e-9);
  EXPECT_EQ(row[ch::EFBS], velmora::eBoostStatusBoosting);
}

// A grip-limited state takes the boost's torque back and holds the boost with the time it has left, so
// that it drives again where the grip can use it; its time neither waits nor splits by the energy rules.
TEST_F(EnergyThrust, AGripLimitHoldsTheBoostWithItsTimeWhenTheEnergySystemSaysSo) {
  UseType(velmora::ePowertrainBoostThroughEngine);
  energy().SetCancelBoostWhenGripLimited(true);
  energy().SetBoostActivationCanWait(false);
  energy().SetBoostDurationCanSplit(false);
  velmora::StateRequest request = Boosting(40);
  const StateRow row = Thrust(request, 20000, 3000);
  EXPECT_NEAR(row[ch::XE_T], 3000, 1e-9);
  EXPECT_EQ(row[ch::ETBO], 0);
  EXPECT_NEAR(row[ch::ET] * 8 * kEta / kR, 3000, 1e-6);
  EXPECT_NE(request.EnergyState.ActiveFunctions & velmora::eEnergyFunctionBoost, 0) << "the activation stays";
  EXPECT_EQ(request.EnergyState.BoostTimeLeft, 1) << "with its time";
  EXPECT_EQ(row[ch::EFBS], velmora::eBoostStatusSuspended) << "not running, so its clocks stand";
  EXPECT_EQ(row[ch::EFUN], velmora::eEnergyFunctionBoost);
  // The next state whose grip can take the boost's thrust runs it again.
  request.EnergyState.BoostStatus = velmora::eBoostStatusBoosting;
  const StateRow free = Thrust(request, 20000, 20000);
  EXPECT_EQ(free[ch::ETBO], 40);
  // Without the cancel the boost keeps its torque where the grip limits the thrust.
  energy().SetCancelBoostWhenGripLimited(false);
  velmora::StateRequest kept = Boosting(40);
  const StateRow limited = Thrust(kept, 20000, 3000);
  EXPECT_GT(limited[ch::ETBO], 0);
  EXPECT_EQ(limited[ch::EFBS], velmora::eBoostStatusBoosting);
}

TEST_F(EnergyThrust, AnIndependentDriveAddsItsThrustAtBothAxlesBesideTheDriveline) {
  UseType(velmora::ePowertrainBoostIndependent);
  energy().SetIndependentOverallGearRatio(10);
  energy().SetIndependentPowerDeliveryTorqueSplit(0.25);
  velmora::StateRequest request = Boosting(30);  // 300 N.m at the wheels: 250 N front, 750 N rear
  const StateRow row = Thrust(request, 20000, 20000);
  const double engine = PowertrainTestCar::kTorque * 8 * kEta / kR;
  EXPECT_NEAR(row[ch::XE_T], engine + 1000, 1e-6);
  EXPECT_NEAR(row[ch::TX_FL] + row[ch::TX_FR], 250, 1e-6);
  EXPECT_NEAR(row[ch::TX_RL] + row[ch::TX_RR], engine + 750, 1e-6);
  EXPECT_NEAR(row[ch::PctF_ET], 250 / (engine + 1000), 1e-12);
  // Within a grip limit the independent drive's share stays at the front axle beside the driveline.
  velmora::StateRequest limited = Boosting(30);
  const StateRow r2 = Thrust(limited, 20000, 2000);
  EXPECT_NEAR(r2[ch::XE_T], 2250, 1e-6);
  EXPECT_NEAR(r2[ch::TX_FL] + r2[ch::TX_FR], 250, 1e-6);
}

TEST_F(EnergyThrust, RegenerationIsHeldToTheGeneratorLimit) {
  UseType(velmora::ePowertrainAllElectric);
  const double omega = model->EngineRpmInGear(30, 2, kR) * kTurn / 60;
  const struct {
    double power;  // regeneration demand [W]
    double torque;  // regeneration extra torque [N.m]
  } cases[] = {{20000, -20000 / omega}, {100000, -80}};
  for (const auto& c : cases) {
    SegmentEnergyState es{};
    es.ActiveFunctions = velmora::eEnergyFunctionRegen;
    es.RegenDemand = c.power;
    velmora::StateRow row{};
    row[ch::QSEG] = 1;
    const velmora::CornerValues zero{};
    const velmora::RollingRadii radii = model->CalcRollingRadii(30, zero, zero, row);
    velmora::PowertrainStateResult result;
    double throttle = 1;
    model->CalcPowertrainState(30, 0, velmora::eSenseAccelerating, 0, 0, -1, false, throttle, 0, 0, es, radii, row,
                               result);
    EXPECT_EQ(throttle, 0) << c.power;
    EXPECT_NEAR(es.RegenExtraTorque, c.torque, 1e-9) << c.power;
    EXPECT_NEAR(result.wheelThrust, c.torque * 8 * kEta / kR, 1e-6) << c.power;
  }
}

TEST_F(EnergyThrust, ABoostThatHasNotStartedWaitsThroughAGearChange) {
  UseType(velmora::ePowertrainBoostThroughEngine);
  event->GearboxModule().SetChangeTimes(2, 100);  // the clutch stays open for the whole segment
  energy().SetBoostDuration(2);
  energy().SetBoostActivationCanWait(true);
  for (bool canWait : {true, false}) {
    energy().SetBoostActivationCanWait(canWait);
    velmora::StateRequest request = Boosting(40);
    request.EnergyState.BoostTimeLeft = 2;
    request.Gear = 2;
    request.GearChangeTime = 0.1;  // the change into second is under way
    const StateRow row = Thrust(request, 20000, 20000);
    EXPECT_EQ(row[ch::XE_T], 0);
    const SegmentEnergyState& es = request.EnergyState;
    EXPECT_EQ(es.BoostTorque, 0);
    if (canWait) {
      EXPECT_EQ(es.BoostStatus, velmora::eBoostStatusSuspended) << "held for later, with its time";
      EXPECT_EQ(es.BoostTimeLeft, 2);
      EXPECT_NE(es.ActiveFunctions & velmora::eEnergyFunctionBoost, 0);
    } else {
      EXPECT_EQ(es.BoostStatus, velmora::eBoostStatusBoosting) << "not interrupted";
    }
  }
}

// A model that keeps its trials' powertrain states gives each trial what a model that keeps none gives it, bit
// for bit in every channel and in the energy record, whether the trial has the kept inputs (the balances of one
// state: only the grip differs) or differs from them in one input: each change below moves the answer, so a kept
// state taken for it would show. The kept one is taken only where the inputs are the same.
TEST_F(EnergyThrust, AKeptTrialStateIsTakenOnlyForTheSameInputsAndIsTheStateFoundAfresh) {
  UseType(velmora::ePowertrainBoostThroughEngine);
  energy().SetCancelBoostWhenGripLimited(true);
  MPowertrain plain(engine_.Run(), *event);
  plain.InitPowertrain();
  model->KeepTrialStates(true);
  using Request = velmora::StateRequest;
  const struct {
    const char* what;
    void (*change)(Request&);
  } cases[] = {
      {"the same inputs", [](Request&) {}},
      {"the driven wheels' speed", [](Request& r) { r.DrivenWheelSpeed = 31; }},
      {"the acceleration", [](Request& r) { r.AX = 2; }},
      {"a braking state", [](Request& r) { r.Sense = velmora::eSenseBraking; }},
      {"a change into second under way", [](Request& r) { r.Gear = 2, r.GearChangeTime = 0.01; }},
      {"the gear hint", [](Request& r) { r.Sense = velmora::eSenseCornering, r.GearHint = 1; }},
      {"the throttle it rolls on from", [](Request& r) { r.Throttle = 0.2, r.SegmentTime = 0.01; }},
      {"the boost's demand", [](Request& r) { r.EnergyState.BoostDemand = 20; }},
      {"the boost's status", [](Request& r) { r.EnergyState.BoostStatus = velmora::eBoostStatusDemanded; }},
      {"no energy function", [](Request& r) { r.EnergyState.ActiveFunctions = 0; }},
  };
  const auto sameBits = [](double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; };
  const auto expectSame = [&](const StateRow& a, const StateRow& b, const SegmentEnergyState& x,
                              const SegmentEnergyState& y) {
    for (std::size_t k = 1; k <= ch::kCount; ++k) EXPECT_TRUE(sameBits(a[k], b[k])) << "channel " << k;
    EXPECT_TRUE(sameBits(x.BoostTorque, y.BoostTorque) && sameBits(x.RegenExtraTorque, y.RegenExtraTorque) &&
                sameBits(x.MotorTorque, y.MotorTorque) && sameBits(x.BoostTimeLeft, y.BoostTimeLeft) &&
                x.BoostStatus == y.BoostStatus && x.ActiveFunctions == y.ActiveFunctions &&
                x.MotorMap == y.MotorMap && x.DenialReason == y.DenialReason);
  };
  const auto thrust = [](MPowertrain& m, Request& request, double rearGrip) {
    StateRow row{};
    row[ch::QSEG] = 1;
    velmora::AxleGripTable axles;
    axles[velmora::ePosF] = 20000;
    axles[velmora::ePosR] = rearGrip;
    velmora::CornerGripTable corners;
    corners[velmora::ePosFL] = corners[velmora::ePosFR] = 10000;
    corners[velmora::ePosRL] = corners[velmora::ePosRR] = rearGrip / 2;
    m.CalcPowertrainThrust(request, axles, corners, row);
    return row;
  };
  int64_t kept = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Request first = Boosting(40);
    thrust(*model, first, 20000);  // kept
    Request changed = Boosting(40);
    c.change(changed);
    Request fresh = changed;
    // Grip-limited, so that the boost is taken back from the record the trial is given.
    const StateRow keptRow = thrust(*model, changed, 3000);
    const StateRow freshRow = thrust(plain, fresh, 3000);
    expectSame(keptRow, freshRow, changed.EnergyState, fresh.EnergyState);
    const int64_t taken = model->KeptTrialStates() - kept;
    kept = model->KeptTrialStates();
    EXPECT_EQ(taken, std::string(c.what) == "the same inputs" ? 1 : 0);
    // The balance after, on the record the last one gave back, as a state's balances follow one another.
    const StateRow keptAgain = thrust(*model, changed, 3000);
    const StateRow freshAgain = thrust(plain, fresh, 3000);
    expectSame(keptAgain, freshAgain, changed.EnergyState, fresh.EnergyState);
    kept = model->KeptTrialStates();
  }
  EXPECT_EQ(plain.KeptTrialStates(), 0);
}

}  // namespace
