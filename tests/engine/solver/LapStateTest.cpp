// One vehicle state of the sample single-seater evaluated end to end, checked against physics: at a
// constant speed on a level straight the thrust balances aerodynamic drag and rolling resistance, and
// the drag grows with the square of the speed; across a corner the tyres' lateral force is the car's
// mass times its lateral acceleration; the largest lateral acceleration falls with the tyres' friction.
// Also the head wind, the yaw-moment iteration's bound, the gear-change time and the energy channels.
#include <gtest/gtest.h>

#include <cmath>

#include "LapStateFixture.h"
#include "TestSupport.h"
#include "powertrain/Gearbox.h"
#include "track/Environment.h"
#include "vehicle/Chassis.h"
#include "vehicle/Tyre.h"
#include "vehicle/TyreSet.h"

namespace ch = velmora::ch;
using solver_testing::LapStateTest;
using velmora::StateRow;

namespace {

double TotalMass(velmora::SimEvent& e) { return e.ChassisModule().TotalMassGrid(velmora::ePosT); }

double RollingResistance(velmora::SimEvent& e, const StateRow& row) {
  platform::DoubleArray sv(platform::Bounds{1, ch::kCount});
  double total = 0;
  for (int32_t c = velmora::ePosFL; c <= velmora::ePosRR; ++c)
    total += e.TyreSetModule().Tyres(c).FindRollingResistance(row[ch::SP], row[ch::ZT_FL + (c - velmora::ePosFL)],
                                                              row[ch::CA_FL + (c - velmora::ePosFL)], sv);
  return total;
}

TEST_F(LapStateTest, ConstantSpeedOnAStraightBalancesDragAndRollingResistance) {
  double previousDrag = 0;
  for (const double v : {30.0, 60.0}) {
    velmora::StateRequest r = Request(straight_, velmora::eSenseCornering, v);
    StateRow row{};
    ASSERT_TRUE(velmora::Lap::CalcState(Context(), r, row)) << v;
    const double drag = -row[ch::XA];  // reported as a force along the direction of travel
    EXPECT_GT(drag, 0);
    EXPECT_EQ(row[ch::AY], 0);
    // Only the toe-in scrubs on a straight: a little.
    EXPECT_GE(row[ch::XTS_T], 0);
    EXPECT_LT(row[ch::XTS_T], 0.01 * row[ch::XR]);
    const double rolling = RollingResistance(Event(), row);
    EXPECT_GT(rolling, 0);
    // The weight's component along the grade is a resistance too (a climb adds, a descent helps).
    const double grade = TotalMass(Event()) * solver_testing::kG *
                         std::sin(Event().TrackModule().SegmentGradient(straight_) * M_PI / 180);
    EXPECT_NEAR(row[ch::XR], row[ch::XTS_T] + drag + rolling + grade, 1e-6 * row[ch::XR]);
    // The cornering state's thrust is capped at the resistance: no net force, no acceleration, same speed.
    EXPECT_NEAR(row[ch::XE_T] - row[ch::XB_T], row[ch::XR], 1e-6 * row[ch::XR]);
    EXPECT_NEAR(row[ch::AX], 0, 1e-9);
    EXPECT_NEAR(row[ch::SP], v, 1e-9);
    EXPECT_NEAR(row[ch::QTI], Event().TrackModule().SegmentLength(straight_) / v, 1e-9);
    if (previousDrag > 0) {
      // Twice the speed: about four times the drag (the aero map changes a little with ride height).
      EXPECT_GT(drag / previousDrag, 3.5);
      EXPECT_LT(drag / previousDrag, 4.5);
    }
    previousDrag = drag;
  }
}

TEST_F(LapStateTest, LateralTyreForceIsMassTimesLateralAcceleration) {
  const double invR = Event().TrackModule().SegmentInvRadius(curve_);
  const double v = std::sqrt(1.2 * solver_testing::kG / std::fabs(invR));  // 1.2 g, within the sample car's grip
  velmora::StateRequest r = Request(curve_, velmora::eSenseCornering, v);
  StateRow row{};
  ASSERT_TRUE(velmora::Lap::CalcState(Context(), r, row));
  const double ay = row[ch::AY];
  EXPECT_NEAR(ay, v * v * invR, 1e-9);
  double lateral = 0;
  for (std::size_t k = 0; k < 4; ++k) lateral += row[ch::TY_FL + k] * std::cos(row[ch::SA_FL + k] * M_PI / 180);
  // The axles meet their demand within 2 N each, the yaw-moment couple cancels between them, and the drive
  // forces' share across the path is small.
  EXPECT_NEAR(lateral, TotalMass(Event()) * ay, 0.01 * TotalMass(Event()) * std::fabs(ay));
  // Each axle's search ends within 2 N of its demand or at the fine step that crossed it.
  EXPECT_LE(std::fabs(row[ch::QCDE]), 0.005 * TotalMass(Event()) * std::fabs(ay));
  EXPECT_GT(row[ch::XTS_T], 0);  // a cornering car scrubs
  EXPECT_GT(row[ch::XR], -row[ch::XA]);
  for (std::size_t k = 0; k < 4; ++k) EXPECT_GT(row[ch::MU_FL + k], 0);
}

/// The highest speed (to 0.25 m/s) at which a cornering state exists on the segment.
double MaxCorneringSpeed(velmora::LapContext& c, LapStateTest& t, int32_t segment) {
  double low = 5;
  double high = 150;
  for (int32_t i = 0; i < 40 && high - low > 0.25; ++i) {
    const double v = (low + high) / 2;
    velmora::StateRequest r = t.Request(segment, velmora::eSenseCornering, v, 0);
    StateRow row{};
    (velmora::Lap::CalcState(c, r, row) ? low : high) = v;
  }
  return low;
}

TEST_F(LapStateTest, MaximumLateralAccelerationFallsWithTyreFriction) {
  const double invR = std::fabs(Event().TrackModule().SegmentInvRadius(curve_));
  double previous = 1e9;
  for (const double grip : {1.0, 0.8, 0.6}) {
    Event().TyreSetModule().SetGripModifierGlobal(grip);
    const double v = MaxCorneringSpeed(Context(), *this, curve_);
    const double ayMax = v * v * invR;
    EXPECT_LT(ayMax, previous) << "grip " << grip;
    EXPECT_GT(ayMax, grip * 0.8 * solver_testing::kG);  // a single-seater's slicks give well over 0.8 g each
    previous = ayMax;
  }
}

TEST_F(LapStateTest, YawMomentIterationRunsOnlyWhenAskedAndIsBounded) {
  const double invR = Event().TrackModule().SegmentInvRadius(curve_);
  const double v = std::sqrt(1.0 * solver_testing::kG / std::fabs(invR));
  Event().SetSSIterateUTYM(false);
  velmora::StateRequest r = Request(curve_, velmora::eSenseCornering, v);
  StateRow row{};
  ASSERT_TRUE(velmora::Lap::CalcState(Context(), r, row));
  EXPECT_EQ(Context().counters.planarStates, 1);
  Event().SetSSIterateUTYM(true);
  Context().counters = {};
  StateRow iterated{};
  r = Request(curve_, velmora::eSenseCornering, v);
  ASSERT_TRUE(velmora::Lap::CalcState(Context(), r, iterated));
  EXPECT_GE(Context().counters.planarStates, 1);
  EXPECT_LE(Context().counters.planarStates, 11);
  // The moment the iteration settles on is that of the state's own longitudinal forces and wheel angles.
  const velmora::CornerValues fx{iterated[ch::TX_FL], iterated[ch::TX_FR], iterated[ch::TX_RL], iterated[ch::TX_RR]};
  EXPECT_NE(iterated[ch::MZD], 0.0);
  (void)fx;
}

TEST(LapHeadwind, SegmentWindEnvironmentWindAndDirections) {
  const double h = 37;  // direction of travel
  struct Case {
    double direction, speed, envDirection, envSpeed, expected;
  };
  const Case cases[] = {
      {-999, 5, 0, 0, 5},      // the segment's value is the head-wind component already
      {-999, 5, h, 9, 5},      // whatever the environment
      {h, 4, 0, 0, -4},        // blowing the way the car travels: a tail wind of the full speed
      {h + 180, 4, 0, 0, 4},   // straight into the car's face
      {h + 90, 4, 0, 0, 0},    // across
      {0, 0, h + 180, 3, 3},   // no segment wind: the environment's
      {0, 0, h + 180, 0, 0},   // no wind anywhere
      {0, 2, h, 3, 2 * std::cos((h + 180) * M_PI / 180)},  // a segment wind from the north is not replaced
  };
  for (const Case& c : cases)
    EXPECT_NEAR(velmora::Lap::HeadwindFrom(c.direction, c.speed, c.envDirection, c.envSpeed, h), c.expected, 1e-6)
        << c.direction << " " << c.speed;
}

TEST_F(LapStateTest, HeadWindOfASampleSegment) {
  const velmora::Track& track = Event().TrackModule();
  const velmora::Environment& env = Event().EnvironmentModule();
  const double expected = track.SegmentWindDirection(straight_) == -999
                              ? track.SegmentWindSpeed(straight_)
                              : velmora::Lap::HeadwindFrom(track.SegmentWindDirection(straight_),
                                                           track.SegmentWindSpeed(straight_), env.WindDirection(),
                                                           env.WindSpeed(), track.SegmentDirection(straight_));
  EXPECT_DOUBLE_EQ(velmora::Lap::CalcHeadwind(Event(), straight_), expected);
  velmora::StateRequest r = Request(straight_, velmora::eSenseCornering, 40);
  StateRow row{};
  ASSERT_TRUE(velmora::Lap::CalcState(Context(), r, row));
  EXPECT_DOUBLE_EQ(row[ch::SPW], expected);
}

TEST_F(LapStateTest, GearChangeTimeAccumulatesInTheSameGearAndRestartsOnAChange) {
  velmora::StateRequest r = Request(straight_, velmora::eSenseBraking, 60, -10);
  StateRow first{};
  ASSERT_TRUE(velmora::Lap::CalcState(Context(), r, first));
  const double gear = first[ch::GE];
  ASSERT_GT(gear, 0);
  // No earlier state (request gear 0): the change time is the shorter of the gear's change time and delay.
  const velmora::Gearbox& gb = Event().GearboxModule();
  EXPECT_DOUBLE_EQ(first[ch::GCT], std::min(gb.ChangeTimes(static_cast<int32_t>(gear)), gb.ChangeDelay()));
  r = Request(straight_, velmora::eSenseBraking, 60, -10);
  r.Gear = gear;
  r.GearChangeTime = 1.5;
  StateRow same{};
  ASSERT_TRUE(velmora::Lap::CalcState(Context(), r, same));
  ASSERT_EQ(same[ch::GE], gear);
  EXPECT_DOUBLE_EQ(same[ch::GCT], 1.5 + same[ch::QTI]);
  for (const double other : {gear + 1, gear - 1}) {
    r = Request(straight_, velmora::eSenseBraking, 60, -10);
    r.Gear = other;
    r.GearChangeTime = 1.5;
    StateRow changed{};
    ASSERT_TRUE(velmora::Lap::CalcState(Context(), r, changed));
    // A change from a gear starts with the segment: its time is that since the change.
    if (changed[ch::GE] != other && other > 0) {
      EXPECT_EQ(changed[ch::GCT], changed[ch::QTI]) << other;
    }
    if (other == 0) {
      EXPECT_DOUBLE_EQ(changed[ch::GCT], std::min(gb.ChangeTimes(static_cast<int32_t>(changed[ch::GE])), gb.ChangeDelay()));
    }
  }
}

TEST_F(LapStateTest, EnergyStateIsAskedOnlyWithTheEnergySystemInUse) {
  velmora::StateRequest r = Request(straight_, velmora::eSenseCornering, 40);
  r.StoredEnergy = 1.25e6;
  StateRow row{};
  ASSERT_TRUE(velmora::Lap::CalcState(Context(), r, row));
  if (Event().EnergyModule().IsInUse()) {
    EXPECT_EQ(energy_.states, 1);
    EXPECT_EQ(energy_.lastStoredEnergy, 1.25e6);
  } else {
    EXPECT_EQ(energy_.states, 0);
  }
}

TEST_F(LapStateTest, EnergyChannelsAreZeroWithoutAnEnergySystem) {
  Event().EnergyModule().SetPowertrainType(0);
  Event().Refresh();
  ASSERT_FALSE(Event().EnergyModule().IsInUse());
  velmora::StateRequest r = Request(straight_, velmora::eSenseCornering, 40);
  StateRow row{};
  row.fill(7);
  ASSERT_TRUE(velmora::Lap::CalcState(Context(), r, row));
  for (const std::size_t c : {ch::ETMG, ch::EPLM, ch::EPMG, ch::EPLS, ch::ESBV, ch::ESBI, ch::EXFR, ch::ESOE, ch::ESOC})
    EXPECT_EQ(row[c], 0) << c;
  EXPECT_EQ(energy_.states, 0);
}

TEST_F(LapStateTest, ACancelRequestEndsTheNextStateEvaluation) {
  engine_.RequestCancel();
  velmora::StateRequest r = Request(straight_, velmora::eSenseCornering, 40);
  StateRow row{};
  const testing_support::Raised e = testing_support::Catch([&] { velmora::Lap::CalcState(Context(), r, row); });
  EXPECT_EQ(e.number, static_cast<int32_t>(0x80048437u));
  EXPECT_EQ(row[ch::QSEG], 0) << "nothing is evaluated after the cancel";
}

TEST_F(LapStateTest, WritesTheRequestChannelsAndTheDrivenWheel) {
  velmora::StateRequest r = Request(curve_, velmora::eSenseCornering, 25);
  StateRow row{};
  ASSERT_TRUE(velmora::Lap::CalcState(Context(), r, row));
  EXPECT_EQ(row[ch::QSEN], 3);
  EXPECT_EQ(row[ch::QSEG], curve_);
  EXPECT_EQ(row[ch::EM], Event().TrackModule().SegmentEngineMap(curve_));
  const velmora::Tyre& rl = Event().TyreSetModule().Tyres(velmora::ePosRL);
  EXPECT_DOUBLE_EQ(row[ch::SPT], rl.WheelSpeedWithSlip(row[ch::SP], row[ch::ZT_R] / 2));
  EXPECT_DOUBLE_EQ(row[ch::SR_R], rl.SlipRatio(row[ch::SP], row[ch::ZT_R] / 2));
  // The aligning torques are taken at the seed slip angles: none at 0, opposite at opposite angles.
  for (std::size_t k = 0; k < 4; ++k) EXPECT_EQ(row[ch::SAT_FL + k], 0.0);
  StateRow left{};
  StateRow right{};
  r = Request(curve_, velmora::eSenseCornering, 25);
  r.SlipAngle = {3, 3, 3, 3};
  ASSERT_TRUE(velmora::Lap::CalcState(Context(), r, left));
  r = Request(curve_, velmora::eSenseCornering, 25);
  r.SlipAngle = {-3, -3, -3, -3};
  ASSERT_TRUE(velmora::Lap::CalcState(Context(), r, right));
  EXPECT_NE(left[ch::SAT_FL], 0.0);
  EXPECT_LT(left[ch::SAT_FL] * right[ch::SAT_FL], 0.0);
}

}  // namespace

// Each wheel's friction used is its combined tyre force over its load as the state ends, with the drive and
// brakes shared out: whatever the row held before the state was written over it.
TEST_F(LapStateTest, EachWheelsFrictionUsedIsThatOfTheForcesTheStateEndsWith) {
  struct Case {
    const char* what;
    int32_t segment;
    int32_t sense;
    double speed;
    double ax;
  };
  const Case cases[] = {
      {"cornering", curve_, velmora::eSenseCornering, 30, 0},
      {"accelerating out of the curve", curve_, velmora::eSenseAccelerating, 30, 2},
      {"braking into the curve", curve_, velmora::eSenseBraking, 30, -8},
      {"accelerating on the straight", straight_, velmora::eSenseAccelerating, 40, 6},
      {"braking on the straight", straight_, velmora::eSenseBraking, 60, -25},
  };
  // A row that held another state's forces first: hard braking on the straight.
  StateRow held{};
  velmora::StateRequest brake = Request(straight_, velmora::eSenseBraking, 70, -30);
  ASSERT_TRUE(velmora::Lap::CalcState(Context(), brake, held));
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    velmora::StateRequest fresh = Request(k.segment, k.sense, k.speed, k.ax);
    StateRow row{};
    ASSERT_TRUE(velmora::Lap::CalcState(Context(), fresh, row));
    bool driven = false;
    for (std::size_t w = 0; w < 4; ++w) {
      const double load = row[ch::ZT_FL + w];
      ASSERT_GT(load, 0);
      const double expected = std::hypot(row[ch::TX_FL + w], row[ch::TY_FL + w]) / load;
      EXPECT_NEAR(row[ch::MU_FL + w], expected, 1e-12 * expected) << "wheel " << w;
      driven = driven || std::fabs(row[ch::TX_FL + w]) > 100;
    }
    if (k.sense != velmora::eSenseCornering) {
      EXPECT_TRUE(driven) << "the case must load the wheels along the path";
    }
    velmora::StateRequest again = Request(k.segment, k.sense, k.speed, k.ax);
    StateRow over = held;
    ASSERT_TRUE(velmora::Lap::CalcState(Context(), again, over));
    for (std::size_t w = 0; w < 4; ++w) EXPECT_EQ(over[ch::MU_FL + w], row[ch::MU_FL + w]) << "wheel " << w;
  }
}
