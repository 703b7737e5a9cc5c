// The powertrain's preparation of a lap against hand figures of the test car: power-source limits,
// equivalent masses by drive type, change speeds and the top gear's limit, the gear a speed gives,
// the handover to the results info, a failed preparation, and two models side by side.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "PowertrainTestCar.h"
#include "TestEngine.h"
#include "TestSupport.h"
#include "foundation/EngineErrors.h"
#include "solver/MCarXY.h"
#include "solver/MPowertrain.h"

using testing_support::PowertrainTestCar;
using velmora::Chassis;
using velmora::MPowertrain;
using velmora::SimEvent;
using testing_support::TestEngine;

namespace {

constexpr double kTurn = 6.283185308;
// The test car gives its radius in millimetres, while speeds here are in m/s, so it is turned into
// metres once: 0.3 m.
constexpr double kR = PowertrainTestCar::kRadius / 1000;  // [m]

// Gives each test its own engine state, event and model. A test changes the event through the
// accessors first and then calls InitPowertrain, because the prepared tables show the event as it
// stood at that call. SetUp leaves the model unprepared, so the state before any preparation can
// be tested too.
class Preparation : public ::testing::Test {
protected:
  testing_support::TestEngine engine_;  // the test's own engine state

  void SetUp() override {
    event = std::make_unique<SimEvent>(engine_);
    PowertrainTestCar::Fill(*event);
    model = std::make_unique<MPowertrain>(engine_.Run(), *event);
  }
  velmora::Chassis& chassis() { return event->ChassisModule(); }
  velmora::Gearbox& gearbox() { return event->GearboxModule(); }

  // Declared after engine_ and before model, so destruction runs model, event, engine_. The model
  // goes on reading the event after construction, so the event has to outlive it.
  std::unique_ptr<SimEvent> event;
  std::unique_ptr<MPowertrain> model;
};

TEST_F(Preparation, TheEngineIsThePowerSourceOfAConventionalCar) {
  model->InitPowertrain();
  EXPECT_TRUE(model->IsPrepared());
  EXPECT_DOUBLE_EQ(model->PowerSourceInertia(), PowertrainTestCar::kEngineInertia);
  EXPECT_EQ(model->PowerSourceMaxRpm(), PowertrainTestCar::kMaxRpm);
  EXPECT_EQ(model->PowerSourceMinRpm(), PowertrainTestCar::kMinRpm);
  EXPECT_DOUBLE_EQ(model->PowerSourceMaxPowerRpm(), event->EngineModule().MaxPowerRpm());
  // With no energy function in play there is no cap, and the model reports the constant for that
  // instead of an rpm.
  EXPECT_EQ(model->EnergyFunctionRpmCap(), MPowertrain::kNoEnergyRpmCap);
  EXPECT_DOUBLE_EQ(model->InitDrivenRollingRadius(), kR);
}

TEST_F(Preparation, AnAllElectricCarTakesLimitsAndInertiaFromItsMachine) {
  velmora::Energy& energy = event->EnergyModule();
  event->SetPowertrainType(velmora::ePowertrainAllElectric);
  energy.SetMotorInertia(velmora::eUCRotationalInertia_kg_m2, 0.05);
  energy.SetMotorMaxRpm(16000);
  energy.SetMotorTorqueTable(velmora::eUCTorque_N_m,
                             testing_support::Table2d({{0, 0, 1}, {1000, 0, 300}, {16000, 0, 100}}));
  energy.Refresh();
  model->InitPowertrain();
  EXPECT_DOUBLE_EQ(model->PowerSourceInertia(), 0.05);
  EXPECT_EQ(model->PowerSourceMaxRpm(), 16000);
  // The engine's minimum rpm plays no part here; the machine's lower limit is 1 rpm.
  EXPECT_EQ(model->PowerSourceMinRpm(), 1);
  EXPECT_EQ(model->EnergyFunctionRpmCap(), 16000);
  EXPECT_DOUBLE_EQ(model->PowerSourceMaxPowerRpm(), energy.MaxPowerRpm());
  // The driveline inertia is the machine's.
  EXPECT_NEAR(model->GetEquivalentMass(2, 1), (144 * 0.05 + 2) / (kR * kR), 1e-9);
}

// Equivalent mass of each axle: the axle's own inertia, plus the share of the driveline (ratio squared
// times the power source's inertia) that drives it, over the radius squared.
TEST_F(Preparation, EquivalentMassesFollowTheDriveTypeAndTheCentreSplit) {
  // One drive layout with the share of driveline inertia each axle should carry. For drive type 2
  // the split is the front axle's share, so 0.4 leaves 0.6 at the rear.
  struct Case {
    int32_t driveType;
    double split;
    double frontShare;  // of the driveline inertia; -1: no entries at all
    double rearShare;
  };
  // Type 0 drives the rear axle, 1 the front and 2 both. Splits of 0 and 1 put the whole driveline
  // on one axle of a type 2 car, yet both axles still count as driven. Type 7 is no known drive
  // type.
  const Case cases[] = {{0, 0, 0, 1}, {1, 0, 1, 0}, {2, 0.4, 0.4, 0.6}, {2, 0, 0, 1}, {2, 1, 1, 0}, {7, 0, -1, -1}};
  for (const Case& c : cases) {
    chassis().SetDriveType(c.driveType);
    chassis().SetCentreDiffTorqueSplitFixed(c.split);
    // The same model is prepared again for each case, so every preparation must replace all that
    // the one before left in the tables.
    model->InitPowertrain();
    for (int32_t gear = 0; gear <= 4; ++gear) {
      SCOPED_TRACE(testing::Message() << "drive " << c.driveType << " split " << c.split << " gear " << gear);
      const double driveline = PowertrainTestCar::kRatios[gear] * PowertrainTestCar::kRatios[gear] *
                               PowertrainTestCar::kEngineInertia;  // 0 in gear 0
      // A share of -1 expects zero, without even the axle's own inertia. That differs from a share
      // of 0, where the axle's own inertia over the radius squared remains.
      const double front = c.frontShare < 0 ? 0 : (c.frontShare * driveline + PowertrainTestCar::kInertiaFront) / (kR * kR);
      const double rear = c.rearShare < 0 ? 0 : (c.rearShare * driveline + PowertrainTestCar::kInertiaRear) / (kR * kR);
      EXPECT_NEAR(model->GetEquivalentMass(1, gear), front, 1e-9);
      EXPECT_NEAR(model->GetEquivalentMass(2, gear), rear, 1e-9);
      // A type 2 car has both axles in the driven sum and nothing undriven; for an unknown type
      // both sums are zero.
      const double driven = c.driveType == 0 ? rear : c.driveType == 1 ? front : c.driveType == 2 ? front + rear : 0;
      const double undriven = c.driveType == 0 ? front : c.driveType == 1 ? rear : 0;
      EXPECT_NEAR(model->DrivenEquivalentMass(gear), driven, 1e-9);
      EXPECT_NEAR(model->UndrivenEquivalentMass(gear), undriven, 1e-9);
    }
  }
}

TEST_F(Preparation, ChangeSpeedsAreTheChangeRpmsAsRoadSpeedsOnTheStaticRadius) {
  model->InitPowertrain();
  EXPECT_EQ(model->GetChangeUpSpeed(0), 0);
  EXPECT_EQ(model->GetChangeDownSpeed(0), 0);
  for (int32_t gear = 1; gear <= 3; ++gear) {
    EXPECT_NEAR(model->GetChangeUpSpeed(gear), PowertrainTestCar::SpeedAt(PowertrainTestCar::kChangeUpRpm, gear), 1e-9);
    EXPECT_NEAR(model->GetChangeDownSpeed(gear), PowertrainTestCar::SpeedAt(PowertrainTestCar::kChangeDownRpm, gear),
                1e-9);
  }
  // Top gear changes up nowhere: its change-up rpm is 0, so its limit is the maximum rpm.
  EXPECT_NEAR(model->GetChangeUpSpeed(4), PowertrainTestCar::SpeedAt(PowertrainTestCar::kMaxRpm, 4), 1e-9);
  // A change-down speed is stored under the lower gear of the pair, so the entry for top gear has
  // no change to describe and stays 0.
  EXPECT_EQ(model->GetChangeDownSpeed(4), 0);
}

TEST_F(Preparation, TheTopGearsLimitIsItsChangeUpRpmOnlyBetweenZeroAndTheMaximum) {
  const struct {
    // The change-up rpm counts only above 0 and below the maximum of 12000: 1 and 11999 are kept,
    // while -5, 0 and 15000 fall back to 12000.
    int32_t changeUp;
    int32_t limit;
  } cases[] = {{0, 12000}, {-5, 12000}, {12000, 12000}, {15000, 12000}, {11999, 11999}, {1, 1}};
  for (const auto& c : cases) {
    gearbox().SetChangeUpRPM(4, c.changeUp);
    model->InitPowertrain();
    EXPECT_EQ(model->TopGearLimitRpm(), c.limit) << c.changeUp;
    EXPECT_NEAR(model->GetChangeUpSpeed(4), PowertrainTestCar::SpeedAt(c.limit, 4), 1e-9) << c.changeUp;
  }
}

TEST_F(Preparation, TheGearChosenAtASpeedIsTheOneTheChangeSpeedsGive) {
  model->InitPowertrain();
  // Steps of 0.25 are exact in binary, so the speed gathers no rounding error on the way to 90
  // m/s.
  for (double v = 0; v <= 90; v += 0.25) {
    int32_t up = 1, down = 1;
    for (int32_t g = 1; g <= 3; ++g) {
      // The last gear whose change speed is exceeded sets the result. The comparison is strict,
      // which keeps the lower gear at exactly the change speed.
      if (v > model->GetChangeUpSpeed(g)) up = g + 1;
      if (v > model->GetChangeDownSpeed(g)) down = g + 1;
    }
    ASSERT_EQ(model->GearByChangeUpSpeed(v), up) << v;
    ASSERT_EQ(model->GearByChangeDownSpeed(v), down) << v;
    // In the gear chosen for changing up the engine never turns faster than its change-up rpm.
    const int32_t rpm = model->EngineRpmInGear(v, up, kR);
    // Top gear is left out because there is no gear above it to change into, so its rpm may pass
    // the change-up rpm.
    if (up < 4) {
      EXPECT_LE(rpm, PowertrainTestCar::kChangeUpRpm) << v;
    }
  }
  // Exactly at a change speed the lower gear is kept.
  EXPECT_EQ(model->GearByChangeUpSpeed(model->GetChangeUpSpeed(1)), 1);
}

TEST_F(Preparation, AGearboxWithOneGearAlwaysChoosesIt) {
  // Gear 1 is now also the top gear, so the top gear's rule applies to it: 9000 lies between 0 and
  // the maximum and becomes its limit. Even 1000 m/s, far beyond that limit, must not choose a
  // second gear.
  gearbox().SetChangeGearCount(1);
  gearbox().SetChangeUpRPM(1, 9000);
  model->InitPowertrain();
  EXPECT_NEAR(model->GetChangeUpSpeed(1), PowertrainTestCar::SpeedAt(9000, 1), 1e-9);
  for (double v : {0.0, 10.0, 1000.0}) {
    EXPECT_EQ(model->GearByChangeUpSpeed(v), 1);
    EXPECT_EQ(model->GearByChangeDownSpeed(v), 1);
  }
}

TEST_F(Preparation, RpmInGearAndTheCvtRatioConvertBetweenRoadSpeedAndRpm) {
  model->InitPowertrain();
  // 20 m/s on 0.3 m wheels is 636.62 wheel rpm; in second (ratio 8) 5092.96, rounded to 5093.
  EXPECT_EQ(model->EngineRpmInGear(20, 2, kR), 5093);
  // The ratio is the source's rpm over the wheel's: 6000 / 636.62 is about 9.42.
  EXPECT_NEAR(model->CvtRatio(20, 6000, kR), 6000 / (20 * 60 / (kR * kTurn)), 1e-12);
  // At standstill the wheel rpm would be zero and the division would fail, so a small fixed speed
  // stands in for it.
  EXPECT_DOUBLE_EQ(model->CvtRatio(0, 6000, kR), model->CvtRatio(MPowertrain::kCvtStandstillSpeed, 6000, kR));
  // In the same way, an rpm of 0 is raised to the engine's minimum.
  EXPECT_DOUBLE_EQ(model->CvtRatio(20, 0, kR), model->CvtRatio(20, PowertrainTestCar::kMinRpm, kR));
}

TEST_F(Preparation, TheResultsInfoShowsTheChangeSpeedsAndEquivalentMasses) {
  model->InitPowertrain();
  // The info is read from the engine state and not from the model, so this checks that
  // InitPowertrain hands its tables over.
  const velmora::ResultsInfo& info = engine_.Results();
  for (int32_t gear = 0; gear <= 4; ++gear) {
    EXPECT_DOUBLE_EQ(info.ChangeUpSpeed(gear), model->GetChangeUpSpeed(gear));
    EXPECT_DOUBLE_EQ(info.ChangeDownSpeed(gear), model->GetChangeDownSpeed(gear));
    EXPECT_DOUBLE_EQ(info.EquivalentMass(1, gear), model->GetEquivalentMass(1, gear));
    EXPECT_DOUBLE_EQ(info.EquivalentMass(2, gear), model->GetEquivalentMass(2, gear));
  }
  EXPECT_EQ(testing_support::ErrorNumberOf([&] { info.ChangeUpSpeed(5); }), 9);
}

TEST_F(Preparation, AFailedPreparationRaisesItsErrorAndKeepsThePreviousOne) {
  model->InitPowertrain();
  const double before = model->GetChangeUpSpeed(2);
  const double massBefore = model->GetEquivalentMass(2, 2);
  // Wheels of no radius: the equivalent masses divide by zero.
  for (int32_t p = velmora::ePosFL; p <= velmora::ePosRR; ++p) event->TyreSetModule().Tyres(p).SetRollingRadius(0);
  const testing_support::Raised raised = testing_support::Catch([&] { model->InitPowertrain(); });
  EXPECT_EQ(raised.number, velmora::err::kDerivedTablesFailed);
  EXPECT_EQ(raised.source, "Powertrain.InitPowertrain");
  EXPECT_EQ(raised.description, "There was a problem initialising the powertrain data.");
  // The tables still hold the first preparation's figures, so a failure must not leave them half
  // replaced.
  EXPECT_DOUBLE_EQ(model->GetChangeUpSpeed(2), before);
  EXPECT_DOUBLE_EQ(model->GetEquivalentMass(2, 2), massBefore);
}

TEST_F(Preparation, TablesOutsideTheirGearsOrBeforeAnyPreparationAreOutOfRange) {
  EXPECT_FALSE(model->IsPrepared());
  // Gear 1 exists on this car, but the tables have no entries before the first preparation, so
  // even a valid gear raises error 9.
  EXPECT_EQ(testing_support::ErrorNumberOf([&] { model->GetChangeUpSpeed(1); }), 9);
  model->InitPowertrain();
  EXPECT_EQ(testing_support::ErrorNumberOf([&] { model->GetChangeUpSpeed(5); }), 9);
  EXPECT_EQ(testing_support::ErrorNumberOf([&] { model->GetChangeDownSpeed(-1); }), 9);
  // Axles are numbered 1 for front and 2 for rear, so 3 is outside the table although gear 1 is
  // valid.
  EXPECT_EQ(testing_support::ErrorNumberOf([&] { model->GetEquivalentMass(3, 1); }), 9);
}

TEST_F(Preparation, TwoModelsInOneProcessKeepTheirOwnPreparations) {
  SimEvent other{engine_};
  PowertrainTestCar::Fill(other);
  // The only difference between the two events: first gear changes up at 5000 rpm instead of
  // 10000, which halves its change speed.
  other.GearboxModule().SetChangeUpRPM(1, 5000);
  MPowertrain second(engine_.Run(), other);
  model->InitPowertrain();
  second.InitPowertrain();
  // Read after the second model has been prepared, so tables shared between the models would show
  // 5000 rpm here.
  EXPECT_NEAR(model->GetChangeUpSpeed(1), PowertrainTestCar::SpeedAt(10000, 1), 1e-9);
  EXPECT_NEAR(second.GetChangeUpSpeed(1), PowertrainTestCar::SpeedAt(5000, 1), 1e-9);
}

TEST_F(Preparation, TheForceAnAccelerationNeedsCountsTheUndrivenAxlesInertia) {
  model->InitPowertrain();
  // The car is rear driven, so only the front axle's inertia is added to the four corner masses.
  // That inertia does not depend on the gear, which is why gears 2, 0 and 4 all give the same
  // mass.
  const double mass = 4 * PowertrainTestCar::kCornerMass + PowertrainTestCar::kInertiaFront / (kR * kR);
  EXPECT_NEAR(velmora::MCarXY::ForceFromAccel(*model, 2, 3.0), mass * 3.0, 1e-9);
  EXPECT_NEAR(velmora::MCarXY::ForceFromAccel(*model, 0, -1.0), -mass, 1e-9);
  // The gear is rounded halves to even: 4.5 is top gear, 5.5 a gear the car does not have.
  EXPECT_NEAR(velmora::MCarXY::ForceFromAccel(*model, 4.5, 1.0), mass, 1e-9);
  // 5.5 rounds to 6, past the last gear, 4. Rounding halves up would already have made 4.5 into 5
  // and raised the same error above.
  EXPECT_EQ(testing_support::ErrorNumberOf([&] { velmora::MCarXY::ForceFromAccel(*model, 5.5, 1.0); }), 9);
}

}  // namespace
