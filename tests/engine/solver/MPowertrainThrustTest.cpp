// Thrust at the wheels of one state on the test car: the thrust authority by drive type, centre
// differential, extras and corner cap; the throttle's roll-on; the wheels' share of an axle's force;
// whole states accelerating, grip-limited, cornering and braking with their force balance; the rolling radii
// a state rolls on as prepared; and the self-test of the thrust authority.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "PowertrainTestCar.h"
#include "TestEngine.h"
#include "TestSupport.h"
#include "foundation/ChannelIndex.h"
#include "powertrain/Engine.h"
#include "solver/MPowertrain.h"

using testing_support::PowertrainTestCar;
using velmora::Chassis;
using velmora::MPowertrain;
using velmora::SimEvent;
using testing_support::TestEngine;
using velmora::StateRow;
namespace ch = velmora::ch;

namespace {

constexpr double kR = PowertrainTestCar::kRadius / 1000;  // [m]
/// Full-throttle thrust in second gear [N].
constexpr double kSecondGearThrust = PowertrainTestCar::kTorque * 8 * PowertrainTestCar::kEfficiency / kR;

// A braking state of the test car with each wheel's longitudinal grip and the left rear wheel's load as
// given, the demand (50 kN) above the brakes' authority and no throttle: the axles' brake forces and each
// wheel's force as expected, none beyond its grip.
struct BrakingSplitCase {
  const char* what;
  double fl, fr, rl, rr;          // each wheel's longitudinal grip [N]
  double loadRL;                  // [N]
  double brakeF, brakeR;          // expected axle brake forces [N]
  double txFL, txFR, txRL, txRR;  // expected wheel forces [N]
};

class Thrust : public ::testing::Test {
protected:
  testing_support::TestEngine engine_;  // the test's own engine state

  void SetUp() override {
    event = std::make_unique<SimEvent>(engine_);
    PowertrainTestCar::Fill(*event);
    model = std::make_unique<MPowertrain>(engine_.Run(), *event);
    model->InitPowertrain();
  }
  Chassis& chassis() { return event->ChassisModule(); }

  /// A state at 30 m/s (second gear), full throttle before, on loaded wheels.
  static velmora::StateRequest Request(int32_t sense) {
    velmora::StateRequest r{};
    r.Segment = 1;
    r.Sense = sense;
    r.Throttle = 1;
    r.SegmentTime = 0.1;
    r.Speed = r.DrivenWheelSpeed = 30;
    r.TotalLoad = {1470, 1470, 1470, 1470};
    return r;
  }
  /// A row holding the track's and the vertical model's channels the powertrain reads.
  static StateRow Row(double resistance) {
    StateRow row{};
    row[ch::QSEG] = 1;
    row[ch::XR] = resistance;
    for (int32_t c = ch::ZT_FL; c <= ch::ZT_RR; ++c) row[c] = 1470;
    return row;
  }
  static velmora::AxleGripTable Axles(double front, double rear) {
    velmora::AxleGripTable t;
    t[velmora::ePosF] = front;
    t[velmora::ePosR] = rear;
    return t;
  }
  static velmora::CornerGripTable Corners(double front, double rear) {
    velmora::CornerGripTable t;
    t[velmora::ePosFL] = t[velmora::ePosFR] = front / 2;
    t[velmora::ePosRL] = t[velmora::ePosRR] = rear / 2;
    return t;
  }

  template <std::size_t N>
  void ExpectBrakingSplits(const BrakingSplitCase (&cases)[N]) {
    chassis().SetBrakingMinThrottle(0);
    for (const BrakingSplitCase& c : cases) {
      SCOPED_TRACE(c.what);
      velmora::StateRequest request = Request(velmora::eSenseBraking);
      request.Throttle = 0;
      request.BrakeForce = 50000;
      StateRow row = Row(500);
      row[ch::ZT_RL] = c.loadRL;
      velmora::CornerGripTable corners;
      corners[velmora::ePosFL] = c.fl;
      corners[velmora::ePosFR] = c.fr;
      corners[velmora::ePosRL] = c.rl;
      corners[velmora::ePosRR] = c.rr;
      model->CalcPowertrainThrust(request, Axles(c.fl + c.fr, c.rl + c.rr), corners, row);
      EXPECT_EQ(row[ch::XE_T], 0) << "no overrun";
      EXPECT_NEAR(row[ch::XB_F], c.brakeF, 1e-6);
      EXPECT_NEAR(row[ch::XB_R], c.brakeR, 1e-6);
      EXPECT_NEAR(row[ch::TX_FL], c.txFL, 1e-6);
      EXPECT_NEAR(row[ch::TX_FR], c.txFR, 1e-6);
      EXPECT_NEAR(row[ch::TX_RL], c.txRL, 1e-6);
      EXPECT_NEAR(row[ch::TX_RR], c.txRR, 1e-6);
      const double grips[4] = {c.fl, c.fr, c.rl, c.rr};
      for (int32_t k = 0; k < 4; ++k) EXPECT_LE(-row[ch::TX_FL + k], grips[k] + 1e-6) << "wheel " << k;
    }
  }

  std::unique_ptr<SimEvent> event;
  std::unique_ptr<MPowertrain> model;
};

TEST_F(Thrust, TheAuthoritySharesTheDemandWithinEachAxlesGrip) {
  struct Case {
    int32_t drive;
    double split;
    bool active;
    double frontGrip, rearGrip, demand, frontExtra, rearExtra;
    int32_t sense;
    double cap;
    double front, rear, total;
  };
  const Case cases[] = {
      {0, 0, false, 9000, 5000, 8000, 0, 0, 1, 0, 0, 5000, 5000},
      {0, 0, false, 9000, 5000, 3000, 0, 0, 1, 0, 0, 3000, 3000},
      {0, 0, false, 9000, 5000, -8000, 0, 0, 1, 0, 0, -5000, -5000},  // engine braking keeps its sign
      {1, 0, false, 4000, 9000, 8000, 0, 0, 1, 0, 4000, 0, 4000},
      {1, 0, false, 4000, 9000, -2000, 0, 0, 1, 0, -2000, 0, -2000},
      {2, 0.4, false, 10000, 20000, -40000, 0, 0, 1, 0, -10000, -15000, -25000},
      {2, 0.4, true, 10000, 20000, 45000, 0, 0, 1, 0, 10000, 20000, 30000},
      {2, 0.4, true, 10000, 20000, -15000, 0, 0, 1, 0, -5000, -10000, -15000},
      {2, 0, false, 10000, 3000, 5000, 0, 0, 1, 0, 0, 3000, 3000},  // a split of 0 is rear drive
      {2, 1, false, 3000, 10000, 5000, 0, 0, 1, 0, 3000, 0, 3000},  // a split of 1 is front drive
      {0, 0, false, 9000, 5000, 8000, 0, 0, 3, 2000, 0, 2000, 2000},  // a corner caps the demand
      {0, 0, false, 9000, 5000, 1000, 0, 0, 3, 2000, 0, 1000, 1000},
      {0, 0, false, 9000, 5000, 8000, 0, 0, 1, 2000, 0, 5000, 5000},  // only in corners
      // an extra at the rear uses the rear grip; one at the front acts beside the driveline
      {0, 0, false, 9000, 5000, 6000, 0, 2000, 1, 0, 0, 5000, 5000},
      {0, 0, false, 9000, 5000, 6000, 2000, 0, 1, 0, 2000, 4000, 6000},
  };
  for (const Case& c : cases) {
    chassis().SetCentreDiffTorqueSplitFixed(c.split);
    chassis().SetIsActiveCentreDiff(c.active);
    double front = 1, rear = 1, total = 1;
    model->CalcThrustAuthority(c.frontGrip, c.rearGrip, c.demand, c.frontExtra, c.rearExtra, c.drive, c.sense, c.cap,
                               front, rear, total);
    SCOPED_TRACE(testing::Message() << "drive " << c.drive << " split " << c.split << " active " << c.active
                                    << " demand " << c.demand << " sense " << c.sense);
    EXPECT_NEAR(front, c.front, 1e-9);
    EXPECT_NEAR(rear, c.rear, 1e-9);
    EXPECT_NEAR(total, c.total, 1e-9);
    EXPECT_NEAR(front + rear, total, 1e-9);
    // Within the driveline no axle takes more than its grip.
    EXPECT_LE(std::fabs(front - c.frontExtra), c.frontGrip + std::fabs(c.frontExtra) + 1e-9);
    EXPECT_LE(std::fabs(rear - c.rearExtra), c.rearGrip + 1e-9);
  }
}

TEST_F(Thrust, TheThrottleRollsOnAndOffByTheChassisRate) {
  chassis().SetBrakingMinThrottle(0.1);
  const struct {
    double rate, time, previous;
    int32_t sense;
    double throttle;
  } cases[] = {
      {0, 0.05, 0.3, 1, 0.8}, {0, 0.05, 0.3, 3, 0.8}, {0, 0.05, 0.8, 1, 1},   {0, 0.05, 0.3, 2, 0.1},
      {2, 0.1, 0.3, 1, 0.5},  {2, 0.1, 0.9, 2, 0.7},  {0, 0, 0.0, 1, 1},      {0, 0, 0.9, 2, 0.1},
      {2, 0.1, 0.3, 0, 0},
  };
  for (const auto& c : cases) {
    chassis().SetThrottleRollOnRate(c.rate);
    EXPECT_NEAR(model->RollOnThrottleLimit(c.time, c.previous, c.sense), c.throttle, 1e-12)
        << c.rate << " " << c.time << " " << c.previous << " " << c.sense;
  }
}

TEST_F(Thrust, AnAxlesForceGoesToItsLoadedWheels) {
  const struct {
    double left, right;  // loads [N]
    double txLeft, txRight;
  } cases[] = {{1000, 1000, 500, 500}, {1000, 0, 1000, 0}, {0, 1000, 0, 1000}, {0, 0, 0, 1000}};
  for (const auto& c : cases) {
    StateRow row{};
    row[ch::ZT_FL] = row[ch::ZT_RL] = c.left;
    row[ch::ZT_FR] = row[ch::ZT_RR] = c.right;
    // Without anti-lock the wheels' grip plays no part in the share.
    velmora::CornerGripTable grip;
    grip[velmora::ePosFL] = grip[velmora::ePosRL] = 100;
    grip[velmora::ePosFR] = grip[velmora::ePosRR] = 900;
    model->SplitAxleForceToWheels(1500, 3000, 500, 2000, grip, row);
    EXPECT_EQ(row[ch::TX_FL], c.txLeft);
    EXPECT_EQ(row[ch::TX_FR], c.txRight);
    EXPECT_EQ(row[ch::TX_RL], c.txLeft);
    EXPECT_EQ(row[ch::TX_RR], c.txRight);
  }
}

TEST_F(Thrust, AnAcceleratingStateWithinItsGripGetsTheFullThrust) {
  velmora::StateRequest request = Request(velmora::eSenseAccelerating);
  StateRow row = Row(500);
  model->CalcPowertrainThrust(request, Axles(20000, 20000), Corners(20000, 20000), row);
  EXPECT_EQ(row[ch::GE], 2);
  EXPECT_EQ(row[ch::GR], 8);
  EXPECT_EQ(row[ch::RPM], model->EngineRpmInGear(30, 2, kR));
  EXPECT_NEAR(row[ch::XE_T], kSecondGearThrust, 1e-6);
  EXPECT_NEAR(row[ch::ET], PowertrainTestCar::kTorque, 1e-9);
  EXPECT_EQ(row[ch::THR], 1);
  EXPECT_EQ(row[ch::LMT], 0);
  EXPECT_EQ(row[ch::PctF_ET], 0) << "rear drive";
  EXPECT_NEAR(row[ch::PctETG], kSecondGearThrust / 20000, 1e-12);
  EXPECT_NEAR(row[ch::TX_RL] + row[ch::TX_RR], row[ch::XE_T], 1e-6);
  EXPECT_EQ(row[ch::TX_FL], 0);
  EXPECT_EQ(row[ch::TRR_T], PowertrainTestCar::kRadius);
  EXPECT_NEAR(row[ch::XN], row[ch::XE_T] - 500, 1e-9);
}

// The radii a state rolls on are its tyres' as last prepared: a tyre on its rolling-radius table rolls on the
// radius of the state's speed and load (each corner in turn, the three others fixed at 300 mm), with the trial
// keep off and on, and a fixed radius changed before a new preparation is the new one.
TEST_F(Thrust, EachStateRollsOnTheRadiiItsTyresGiveAtThatPreparation) {
  // Speed 30 m/s of 80 between the table's rows: 320 to 324 mm at 2000 N, 312 to 316 mm at 6000 N.
  const struct {
    double load, radius;
  } loads[] = {{2000, 321.5}, {6000, 313.5}, {2000, 321.5}};
  for (const bool keeping : {false, true}) {
    for (int32_t corner = velmora::ePosFL; corner <= velmora::ePosRR; ++corner) {
      SCOPED_TRACE(testing::Message() << "corner " << corner << (keeping ? ", keeping" : ""));
      event = std::make_unique<SimEvent>(engine_);
      PowertrainTestCar::Fill(*event);
      velmora::Tyre& tyre = event->TyreSetModule().Tyres(corner);
      tyre.SetIsFixedRollingRadius(false);
      tyre.SetRollingRadiusDataTable(
          testing_support::Table3dFromPages({{{0, 2000, 6000}, {0, 320, 312}, {80, 324, 316}}}));
      model = std::make_unique<MPowertrain>(engine_.Run(), *event);
      model->InitPowertrain();
      model->KeepTrialStates(keeping);
      for (const auto& l : loads) {
        velmora::StateRequest request = Request(velmora::eSenseAccelerating);
        request.TotalLoad = {l.load, l.load, l.load, l.load};
        StateRow row = Row(500);
        model->CalcPowertrainThrust(request, Axles(20000, 20000), Corners(20000, 20000), row);
        double r[4];
        for (int32_t p = velmora::ePosFL; p <= velmora::ePosRR; ++p) {
          r[p - velmora::ePosFL] = p == corner ? l.radius : PowertrainTestCar::kRadius;
          EXPECT_NEAR(row[ch::TRR_FL + (p - velmora::ePosFL)], r[p - velmora::ePosFL], 1e-9) << l.load;
        }
        EXPECT_NEAR(row[ch::TRR_F], (r[0] + r[1]) / 2, 1e-9) << l.load;
        EXPECT_NEAR(row[ch::TRR_R], (r[2] + r[3]) / 2, 1e-9) << l.load;
        EXPECT_NEAR(row[ch::TRR_T], (r[0] + r[1] + r[2] + r[3]) / 4, 1e-9) << l.load;
      }
    }
  }

  event = std::make_unique<SimEvent>(engine_);
  PowertrainTestCar::Fill(*event);
  model = std::make_unique<MPowertrain>(engine_.Run(), *event);
  model->InitPowertrain();
  model->KeepTrialStates(true);
  event->TyreSetModule().Tyres(velmora::ePosRL).SetRollingRadius(320);
  model->InitPowertrain();
  EXPECT_DOUBLE_EQ(model->InitDrivenRollingRadius(), 0.31) << "rear drive: the rear axle's mean";
  velmora::StateRequest request = Request(velmora::eSenseAccelerating);
  StateRow row = Row(500);
  model->CalcPowertrainThrust(request, Axles(20000, 20000), Corners(20000, 20000), row);
  EXPECT_EQ(row[ch::TRR_RL], 320);
  EXPECT_EQ(row[ch::TRR_RR], PowertrainTestCar::kRadius);
  EXPECT_EQ(row[ch::TRR_R], 310);
  EXPECT_EQ(row[ch::TRR_T], 305);
  EXPECT_EQ(row[ch::RPM], model->EngineRpmInGear(30, 2, 0.31));
}

// Physics: a grip-limited state uses exactly the grip, and its torque and throttle are those that give
// that thrust.
TEST_F(Thrust, AGripLimitedStateUsesTheGripWithTheTorqueThatGivesIt) {
  velmora::StateRequest request = Request(velmora::eSenseAccelerating);
  StateRow row = Row(500);
  model->CalcPowertrainThrust(request, Axles(20000, 3000), Corners(20000, 3000), row);
  EXPECT_NEAR(row[ch::XE_T], 3000, 1e-9);
  EXPECT_NEAR(row[ch::ET] * row[ch::GR] * PowertrainTestCar::kEfficiency / kR, 3000, 1e-6);
  EXPECT_NEAR(row[ch::THR], row[ch::ET] / PowertrainTestCar::kTorque, 1e-9);
  EXPECT_NEAR(row[ch::PctETG], kSecondGearThrust / 3000, 1e-12) << "the demand over the grip";
  EXPECT_NEAR(row[ch::XN], 2500, 1e-9);
}

TEST_F(Thrust, ACorneringStatesThrustNeverExceedsTheResistance) {
  velmora::StateRequest request = Request(velmora::eSenseCornering);
  request.Throttle = 0;  // a corner takes full throttle whatever came before
  StateRow row = Row(1000);
  model->CalcPowertrainThrust(request, Axles(20000, 20000), Corners(20000, 20000), row);
  EXPECT_NEAR(row[ch::XE_T], 1000, 1e-9);
  EXPECT_EQ(row[ch::GE], 3) << "a corner takes the change-down speeds' gear";
  EXPECT_NEAR(row[ch::THR], 1000 / (PowertrainTestCar::kTorque * 6 * PowertrainTestCar::kEfficiency / kR), 1e-9);
  EXPECT_NEAR(row[ch::XN], 0, 1e-9);
}

TEST_F(Thrust, ABrakingStateSplitsTheBrakeForceAndPutsItOnTheWheels) {
  velmora::StateRequest request = Request(velmora::eSenseBraking);
  request.Throttle = 0;
  request.BrakeForce = 5000;
  request.SegmentTime = 0.02;  // no roll-off rate: the brake force may grow by 100 kN/s
  StateRow row = Row(500);
  model->CalcPowertrainThrust(request, Axles(20000, 20000), Corners(20000, 20000), row);
  EXPECT_EQ(row[ch::THR], 0);
  EXPECT_EQ(row[ch::XE_T], 0);
  EXPECT_NEAR(row[ch::XB_T], 7000, 1e-9);
  EXPECT_NEAR(row[ch::XB_F], 4200, 1e-9);
  EXPECT_NEAR(row[ch::XB_R], 2800, 1e-9);
  EXPECT_NEAR(row[ch::TX_FL], -2100, 1e-9);
  EXPECT_NEAR(row[ch::TX_RR], -1400, 1e-9);
  EXPECT_EQ(row[ch::PctETG], 0);
  EXPECT_NEAR(row[ch::XN], -7500, 1e-9);
  // A roll-off rate of its own limits how fast the brake force grows.
  chassis().SetBrakingRollOffRate(50000);
  model->CalcPowertrainThrust(request, Axles(20000, 20000), Corners(20000, 20000), row);
  EXPECT_NEAR(row[ch::XB_T], 6000, 1e-9);
}

TEST_F(Thrust, AnyOtherSenseWritesTheRadiiAndNoDrive) {
  velmora::StateRequest request = Request(0);
  StateRow row = Row(500);
  row[ch::XE_T] = 99;
  row[ch::ETBO] = 99;
  row[ch::EFUN] = 99;
  row[ch::XBI_T] = 99;
  model->CalcPowertrainThrust(request, Axles(20000, 20000), Corners(20000, 20000), row);
  EXPECT_EQ(row[ch::TRR_FL], PowertrainTestCar::kRadius);
  for (int32_t c : {ch::GE, ch::GR, ch::RPM, ch::XE_T, ch::ET, ch::THR, ch::XB_T, ch::ETBO, ch::EFUN, ch::XBI_T})
    EXPECT_EQ(row[c], 0) << c;
  EXPECT_EQ(row[ch::XN], -500);
}

TEST_F(Thrust, AStateWithNoThrustLeftClearsTheEnergyTorques) {
  velmora::Energy& energy = event->EnergyModule();
  event->SetPowertrainType(velmora::ePowertrainBoostThroughEngine);
  energy.SetMotorMaxRpm(20000);
  energy.Refresh();
  model->InitPowertrain();
  velmora::StateRequest request = Request(velmora::eSenseAccelerating);
  request.EnergyState.ActiveFunctions = velmora::eEnergyFunctionBoost;
  request.EnergyState.BoostDemand = 40;
  request.EnergyState.BoostStatus = velmora::eBoostStatusBoosting;
  StateRow row = Row(0);
  model->CalcPowertrainThrust(request, Axles(0, 0), Corners(0, 0), row);
  EXPECT_EQ(row[ch::XE_T], 0);
  EXPECT_EQ(request.EnergyState.BoostTorque, 0);
  EXPECT_EQ(row[ch::ETBO], 0);
  EXPECT_EQ(row[ch::EFBT], 40) << "the demand is reported by its type";
  EXPECT_EQ(row[ch::EFUN], velmora::eEnergyFunctionBoost);
  // With grip the boost adds its torque.
  request.EnergyState.BoostTorque = 0;
  model->CalcPowertrainThrust(request, Axles(20000, 20000), Corners(20000, 20000), row);
  EXPECT_EQ(row[ch::ETBO], 40);
  EXPECT_NEAR(row[ch::XE_T], (PowertrainTestCar::kTorque + 40) * 8 * PowertrainTestCar::kEfficiency / kR, 1e-6);
}

// Physics: without anti-lock brakes the same pressure acts on both brakes of an axle, so each wheel takes
// half the axle's brake force; where one wheel can take less than the other (a light inner wheel in a
// corner) the axle brakes with no more than twice that wheel's grip, and no wheel goes beyond its own. The
// brake balance then gives the other axle its share of that. A wheel off the ground leaves the axle's
// force to the other. (Demand 50 kN capped at the 20 kN authority, 60 % front.)
TEST_F(Thrust, WithoutAntiLockEachWheelTakesHalfItsAxlesBrakeForceWithinTheWeakerWheelsGrip) {
  const BrakingSplitCase cases[] = {
      {"grip to spare on every wheel", 10000, 10000, 10000, 10000, 1470, 12000, 8000, -6000, -6000, -4000, -4000},
      {"a light front wheel limits the front axle", 2000, 18000, 10000, 10000, 1470, 4000, 4000 * 0.4 / 0.6, -2000,
       -2000, -4000 / 3.0, -4000 / 3.0},
      {"a light rear wheel limits the rear axle", 10000, 10000, 1500, 4500, 1470, 4500, 3000, -2250, -2250, -1500,
       -1500},
      {"a rear wheel off the ground leaves the rear axle's grip to the other", 10000, 10000, 0, 6000, 0, 9000, 6000,
       -4500, -4500, 0, -6000},
  };
  ExpectBrakingSplits(cases);
}

// Physics: with anti-lock brakes each wheel's brake is modulated on its own, so an axle's brake force is
// shared by what each of its wheels can still take, and no wheel goes beyond its own grip; the axles' forces
// are those of the anti-lock split (each axle's share of the demand by its grip, or all its grip when the
// demand is more than both axles can take). A wheel off the ground takes nothing. (Demand 50 kN capped at
// the 20 kN authority, no overrun.)
TEST_F(Thrust, WithAntiLockEachWheelTakesItsAxlesBrakeForceByTheGripItHasLeft) {
  const BrakingSplitCase cases[] = {
      {"equal loads share each axle's force equally", 10000, 10000, 10000, 10000, 1470, 10000, 10000, -5000, -5000,
       -5000, -5000},
      {"a light inner front wheel takes its tenth of the front axle's force", 2000, 18000, 10000, 10000, 1470, 10000,
       10000, -1000, -9000, -5000, -5000},
      {"more demand than grip: every wheel at its own limit", 1000, 3000, 1500, 4500, 1470, 4000, 6000, -1000, -3000,
       -1500, -4500},
      {"a rear wheel off the ground leaves the rear axle's force to the other", 10000, 10000, 0, 6000, 0,
       20000 * 20000 / 26000.0, 20000 * 6000 / 26000.0, -20000 * 10000 / 26000.0, -20000 * 10000 / 26000.0, 0,
       -20000 * 6000 / 26000.0},
  };
  chassis().SetIsABS(true);
  ExpectBrakingSplits(cases);
}

// Physics: under braking the engine's overrun at the driven axle goes through that axle's tyres, so it is
// no more than their grip, and the brakes take what the overrun leaves of each axle's grip; each axle's
// net force is its drive less its brake and stays within its grip, the engine's torque the one that gives
// the overrun used.
TEST_F(Thrust, UnderBrakingTheOverrunIsCarriedWithinTheDrivenAxlesGrip) {
  struct Case {
    const char* what;
    double overrun;            // engine torque at closed throttle [N.m]
    double frontGrip, rearGrip;
    double brakeF, brakeR, drive;  // expected [N]
  };
  // Anti-lock brakes, a brake demand of 50 kN capped at the chassis' 20 kN authority. 100 N.m of overrun
  // in third gear is 1800 N at the rear wheels.
  const Case cases[] = {
      {"no overrun", 0, 10000, 4000, 10000, 4000, 0},
      {"overrun within the rear grip", -100, 10000, 4000, 10000, 2200, -1800},
      {"overrun beyond the rear grip: the engine takes all of it", -100, 10000, 1000, 10000, 0, -1000},
      {"no rear grip at all", -100, 10000, 0, 10000, 0, 0},
  };
  chassis().SetIsABS(true);
  chassis().SetBrakingMinThrottle(0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    velmora::Engine& engineModule = event->EngineModule();
    platform::DoubleArray map = engineModule.TorqueDataTable(velmora::eUCTorque_N_m);
    for (int32_t r = 1; r <= map.UBound(1); ++r) map(r, 1) = c.overrun;
    engineModule.SetTorqueDataTable(velmora::eUCTorque_N_m, map);
    engineModule.Refresh();
    model->InitPowertrain();
    velmora::StateRequest request = Request(velmora::eSenseBraking);
    request.Throttle = 0;
    request.BrakeForce = 50000;
    StateRow row = Row(500);
    model->CalcPowertrainThrust(request, Axles(c.frontGrip, c.rearGrip), Corners(c.frontGrip, c.rearGrip), row);
    EXPECT_EQ(row[ch::GE], 3) << "braking takes the change-down speeds' gear";
    EXPECT_NEAR(row[ch::XE_T], c.drive, 1e-6);
    EXPECT_NEAR(row[ch::XB_F], c.brakeF, 1e-6);
    EXPECT_NEAR(row[ch::XB_R], c.brakeR, 1e-6);
    EXPECT_NEAR(row[ch::TX_FL] + row[ch::TX_FR], -row[ch::XB_F], 1e-6);
    EXPECT_NEAR(row[ch::TX_RL] + row[ch::TX_RR], row[ch::XE_T] - row[ch::XB_R], 1e-6);
    EXPECT_GE(row[ch::TX_RL] + row[ch::TX_RR], -c.rearGrip - 1e-6) << "the rear axle within its grip";
    EXPECT_NEAR(row[ch::ET] * row[ch::GR] * PowertrainTestCar::kEfficiency / kR, row[ch::XE_T], 1e-6);
    EXPECT_NEAR(row[ch::XN], row[ch::XE_T] - 500 - row[ch::XB_T], 1e-9);
  }
}

// --- self-test of the thrust authority ---

TEST_F(Thrust, TheSelfTestPassesAndLeavesTheChassisAsItFoundIt) {
  chassis().SetDriveType(Chassis::kDriveFrontWheel);
  chassis().SetCentreDiffTorqueSplitFixed(0.7);
  chassis().SetIsActiveCentreDiff(true);
  const bool dirty = chassis().IsDirty();
  std::string name;
  EXPECT_TRUE(model->SelfTest_CalcThrustAuthority(name));
  EXPECT_EQ(name, "Powertrain.SelfTest_CalcThrustAuthority");
  EXPECT_EQ(chassis().DriveType(), Chassis::kDriveFrontWheel);
  EXPECT_EQ(chassis().CentreDiffTorqueSplitFixed(), 0.7);
  EXPECT_TRUE(chassis().IsActiveCentreDiff());
  EXPECT_EQ(chassis().IsDirty(), dirty);
}

TEST_F(Thrust, ASelfTestCaseFailsAsSoonAsOneResultIsWrong) {
  EXPECT_TRUE(MPowertrain::SelfTestResultsAgree(20000, 8000, 12000, 20000, 8000, 12000));
  const double wrong[][3] = {{20001, 8000, 12000}, {20000, 8001, 12000}, {20000, 8000, 12001}, {0, 0, 0}};
  for (const auto& w : wrong)
    EXPECT_FALSE(MPowertrain::SelfTestResultsAgree(20000, 8000, 12000, w[0], w[1], w[2]))
        << w[0] << " " << w[1] << " " << w[2];
}

TEST_F(Thrust, TheSelfTestsRunOnTheCurrentEventOrANewOne) {
  bku::TestList failed, passed;
  MPowertrain::TestsRun(engine_, engine_.CurrentEvent(), failed, passed);  // no current event
  EXPECT_TRUE(failed.empty());
  ASSERT_EQ(passed.size(), 1u);
  EXPECT_EQ(passed.front(), "Powertrain.SelfTest_CalcThrustAuthority");
}

}  // namespace
