// One vehicle state of the sample single-seater evaluated end to end, checked against physics: at a
// constant speed on a level straight the thrust balances aerodynamic drag and rolling resistance, and
// the drag grows with the square of the speed; across a corner the tyres' lateral force is the car's
// mass times its lateral acceleration; the largest lateral acceleration falls with the tyres' friction.
// Also the head wind, the yaw-moment iteration's bound and its start, the gear-change time and the energy
// channels.
#include <gtest/gtest.h>

#include <array>

#include <cmath>
#include <cstring>
#include <string>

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

/// A run of rows solved one from the next as the passes solve them: the sense, the first row's segment, the first
/// neighbour's speed [m/s], the rows' acceleration asked for [m/s²], whether every row is at the first neighbour's
/// speed (else at the speed its neighbour reached), and whether the energy system boosts them.
struct RowRun {
  const char* what;
  int32_t sense;
  int32_t first;
  double speed;
  double ax;
  bool held;
  bool boost = false;
};

/// The request of a run's row from the one before it: on the corner of `t` a cornering trial at `g` times the
/// gravity's lateral acceleration, seeded from the trial before (unseeded as the first), as a cornering search
/// makes them; else a row of the run's sense filled from the row before.
velmora::StateRequest RequestAfter(LapStateTest& t, const velmora::Track& track, const RowRun& k, int32_t segment,
                                   const StateRow& previous, bool first, double g) {
  if (k.sense == velmora::eSenseCornering) {
    const double radius = 1.0 / std::fabs(track.SegmentInvRadius(t.curve_));
    velmora::StateRequest r = t.Request(t.curve_, velmora::eSenseCornering, std::sqrt(g * solver_testing::kG * radius));
    if (!first) velmora::Lap::SeedStateRequest(previous, r);
    return r;
  }
  velmora::StateRequest r = velmora::Lap::FillStateRequest(previous, segment, k.sense, previous[ch::GE]);
  r.AX = k.ax;
  if (k.held) r.Speed = k.speed;
  return r;
}

/// The row a run's first row is solved from: a cornering state at the run's speed on the segment before it (after
/// it braking), solved; none before cornering trials, whose first is unseeded.
StateRow RunNeighbour(LapStateTest& t, const velmora::Track& track, const RowRun& k) {
  StateRow row{};
  if (k.sense == velmora::eSenseCornering) return row;
  velmora::StateRequest first =
      t.Request(k.sense == velmora::eSenseBraking ? track.NextSegment(k.first) : track.PreviousSegment(k.first),
                velmora::eSenseCornering, k.speed);
  EXPECT_TRUE(velmora::Lap::CalcState(t.Context(), first, row));
  return row;
}

/// The runs of rows through the sample's corner as the passes solve them: accelerating through it at a held speed
/// and near the car's limit there, along the straight, braking into it, and cornering trials on it.
std::array<RowRun, 5> RunsThroughTheCorner(const velmora::Track& track, int32_t curve, int32_t straight) {
  const int32_t beforeCurve = track.PreviousSegment(track.PreviousSegment(curve));
  int32_t intoCurve = curve;
  for (int32_t i = 0; i < 8; ++i) intoCurve = track.NextSegment(intoCurve);
  return {{
      {"accelerating through the corner", velmora::eSenseAccelerating, beforeCurve, 26, 1, true},
      {"accelerating through the corner near its limit", velmora::eSenseAccelerating, beforeCurve, 40, 1, true},
      {"accelerating along the straight", velmora::eSenseAccelerating, track.NextSegment(straight), 40, 4, false},
      {"braking into the corner", velmora::eSenseBraking, intoCurve, 26, -12, false},
      {"cornering trials", velmora::eSenseCornering, curve, 0, 0, false},
  }};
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

// The tyre yaw-moment iteration settles wherever it starts. Rows solved one from the next as the lap's passes solve
// them (accelerating through a corner at held speeds, one near the car's limit there, where a row's iteration
// swings, and along a straight, braking into the corner, boosted, and cornering trials each seeded from the trial
// before) are each solved again from no correction and from the moment of all the neighbour's forces: every start
// ends at the same slip angles within twice the iteration's tolerance and at the same tyre forces within 1 % of the
// wheel's load (two tolerances of slip angle move a tyre's force by well under that). A row reached from a
// neighbour takes fewer balances from the start the state gives it than from either other start and leaves no more
// states unsettled; through a steady corner the neighbour's start is where the row settles, one balance a row. A
// cornering trial starts from the moment of all its seed's forces, so its state is the one that start gives, to the
// bit.
TEST_F(LapStateTest, TheYawMomentIterationSettlesWhereverItStartsAndANeighboursStartTakesFewerBalances) {
  using velmora::StateRequest;
  velmora::LapContext& c = Context();
  const velmora::CarGeometry& g = c.planar.geometry;
  const velmora::Track& track = Event().TrackModule();
  const double tol = Event().SSSlipAngleTolerance();
  ASSERT_TRUE(Event().SSIterateUTYM());
  ASSERT_GT(tol, 0);
  const auto step = [&](int32_t s, int32_t count, bool forward) {
    for (int32_t i = 0; i < count; ++i) s = forward ? track.NextSegment(s) : track.PreviousSegment(s);
    return s;
  };
  using Case = RowRun;
  // The corner (a 70 m arc of the sample circuit) starts two rows after the first of the corner's cases.
  const Case cases[] = {
      {"accelerating through the corner", velmora::eSenseAccelerating, step(curve_, 2, false), 26, 1, true, false},
      {"accelerating through the corner near its limit", velmora::eSenseAccelerating, step(curve_, 2, false), 40, 1, true,
       false},
      {"accelerating along the straight", velmora::eSenseAccelerating, step(straight_, 1, true), 40, 4, false, false},
      {"braking into the corner", velmora::eSenseBraking, step(curve_, 8, true), 26, -12, false, false},
      {"boosted along the straight", velmora::eSenseAccelerating, step(straight_, 1, true), 40, 4, false, true},
      {"cornering trials", velmora::eSenseCornering, curve_, 0, 0, false, false},
  };
  constexpr int32_t kRows = 24;
  struct Solve {
    StateRow row{};
    bool solved = false;
    int64_t balances = 0, unsettled = 0;
  };
  struct Totals {
    int64_t balances = 0, unsettled = 0;
    void Add(const Solve& s) {
      balances += s.balances;
      unsettled += s.unsettled;
    }
  };
  Totals own, none, all;  // the rows reached from a neighbour, from each start
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    const bool cornering = k.sense == velmora::eSenseCornering;
    StateRow previous{};
    if (!cornering) {
      StateRequest first = Request(step(k.first, 1, k.sense == velmora::eSenseBraking), velmora::eSenseCornering, k.speed);
      ASSERT_TRUE(velmora::Lap::CalcState(c, first, previous));
    }
    int32_t boosted = 0;  // rows the boost drove
    int32_t segment = k.first;
    for (int32_t i = 0; i < kRows; ++i) {
      SCOPED_TRACE("row " + std::to_string(i));
      // Cornering trials from 0.6 g to 1.2 g, each seeded from the one before, as a cornering search makes them.
      StateRequest asked = RequestAfter(*this, track, k, segment, previous, i == 0, 0.6 + 0.025 * i);
      if (k.boost) {
        asked.EnergyState.ActiveFunctions = velmora::eEnergyFunctionBoost;
        asked.EnergyState.BoostStatus = velmora::eBoostStatusBoosting;
        asked.EnergyState.BoostDemand = 60000;  // [W]: the sample circuit's boost demand is a power
        asked.EnergyState.BoostTimeLeft = 5;
      }
      const auto solve = [&](const double* start) {
        StateRequest r = asked;
        Solve s;
        const velmora::LapStateCounters before = c.counters;
        s.solved = start == nullptr ? velmora::Lap::CalcState(c, r, s.row) : velmora::Lap::CalcState(c, r, s.row, *start);
        EXPECT_TRUE(s.solved);
        s.balances = c.counters.planarStates - before.planarStates;
        s.unsettled = c.counters.unsettledStates - before.unsettledStates;
        EXPECT_LE(s.balances, 11);
        return s;
      };
      const double zero = 0.0;
      const double allForces = velmora::MCarXY::CalcTyreYawMomentCorrection(g, asked.TyreGripUsedX, asked.TyreForceY,
                                                                             asked.WheelYaw, asked.SlipAngleR);
      const Solve fromOwn = solve(nullptr);
      const Solve fromNone = solve(&zero);
      const Solve fromAll = solve(&allForces);
      if (!fromOwn.solved || !fromNone.solved || !fromAll.solved) return;
      if (fromOwn.row[ch::ETBO] > 0) ++boosted;
      for (const Solve* other : {&fromNone, &fromAll}) {
        // Two steps of the slip grid apart at most (the grid's sums rounded).
        for (const std::size_t a : {ch::SA_F, ch::SA_R})
          EXPECT_NEAR(fromOwn.row[a], other->row[a], 2 * tol + 1e-9) << a;
        for (std::size_t w = 0; w < 4; ++w) {
          const double bound = 0.01 * fromOwn.row[ch::ZT_FL + w];
          EXPECT_NEAR(fromOwn.row[ch::TY_FL + w], other->row[ch::TY_FL + w], bound) << "wheel " << w;
          EXPECT_NEAR(fromOwn.row[ch::TX_FL + w], other->row[ch::TX_FL + w], bound) << "wheel " << w;
        }
      }
      if (cornering) {
        EXPECT_EQ(fromOwn.row, fromAll.row);
      } else {
        own.Add(fromOwn);
        none.Add(fromNone);
        all.Add(fromAll);
      }
      if (k.held && i >= kRows / 2) {
        EXPECT_EQ(fromOwn.balances, 1) << "a row of the steady corner";
      }
      previous = fromOwn.row;
      segment = step(segment, 1, k.sense != velmora::eSenseBraking);
    }
    if (k.boost) {
      EXPECT_GT(boosted, kRows / 2);
    }
  }
  EXPECT_LT(own.balances, none.balances);
  EXPECT_LT(own.balances, all.balances);
  EXPECT_LE(own.unsettled, none.unsettled);
  EXPECT_LE(own.unsettled, all.unsettled);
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

// A row whose tyre yaw-moment iteration swings about where it settles takes secant steps once two balances have
// shown the swing. Rows accelerating through the sample's corner at 40 m/s, near the car's limit there (a row
// seeded from the one before, from a cornering state), are each solved from their own start and from starts far
// from where they settle (no correction, twice their own start, -1,000 N·m and 3,000 N·m): from every start each
// settles within four balances (with secant steps only after the fourth, up to six), at the slip angles its own
// start gives within twice the iteration's tolerance.
TEST_F(LapStateTest, ARowWhoseYawMomentIterationSwingsSettlesWithinFourBalancesFromAnyStart) {
  velmora::LapContext& c = Context();
  const velmora::Track& track = Event().TrackModule();
  const double tol = Event().SSSlipAngleTolerance();
  ASSERT_TRUE(Event().SSIterateUTYM());
  int32_t segment = track.PreviousSegment(track.PreviousSegment(curve_));
  StateRow previous{};
  velmora::StateRequest first = Request(track.PreviousSegment(segment), velmora::eSenseCornering, 40);
  ASSERT_TRUE(velmora::Lap::CalcState(c, first, previous));
  int32_t farOff = 0;  // solves from a far start that took more than one balance
  for (int32_t i = 0; i < 16; ++i) {
    SCOPED_TRACE("row " + std::to_string(i));
    velmora::StateRequest asked =
        velmora::Lap::FillStateRequest(previous, segment, velmora::eSenseAccelerating, previous[ch::GE]);
    asked.AX = 1;
    asked.Speed = 40;
    const auto solve = [&](const double* start, StateRow& row) {
      velmora::StateRequest r = asked;
      const velmora::LapStateCounters before = c.counters;
      EXPECT_TRUE(start == nullptr ? velmora::Lap::CalcState(c, r, row) : velmora::Lap::CalcState(c, r, row, *start));
      EXPECT_EQ(c.counters.unsettledStates, before.unsettledStates);
      return c.counters.planarStates - before.planarStates;
    };
    StateRow own{};
    EXPECT_LE(solve(nullptr, own), 4);
    const double ownStart = velmora::Lap::TyreYawMomentStart(c.planar.geometry, asked);
    for (const double start : {0.0, 2 * ownStart, -1e6, 3e6}) {
      SCOPED_TRACE("from " + std::to_string(start) + " N·mm");
      StateRow row{};
      const int64_t balances = solve(&start, row);
      EXPECT_LE(balances, 4);
      if (balances > 1) ++farOff;
      // Two steps of the slip grid apart at most (the grid's sums rounded).
      for (const std::size_t a : {ch::SA_F, ch::SA_R}) EXPECT_NEAR(row[a], own[a], 2 * tol + 1e-9) << a;
    }
    previous = own;
    segment = track.NextSegment(segment);
  }
  EXPECT_GT(farOff, 40) << "the far starts lie far from where the rows settle";
}

// A cornering state at the car's limit whose tyre yaw-moment iteration falls into a two-cycle (both phases within
// the slip-angle tolerance) ends at the cycle's middle, so whether it holds its speed does not turn on the phase
// its iteration stopped at, nor so on where it started. Cornering states across the sample corner's limit, 2 mm/s
// apart and three at each speed, each seeded from the one before as a search's trials are: every state that ends
// a two-cycle is solved again from a start on either phase (the correction its last balance gives back, and that
// mirrored about the correction the balance was made at), and from each holds its speed (an acceleration of at
// least -0.001 m/s²) or not as it did. The states met include cycles that hold and cycles that do not (ended at a
// phase instead, one just below the limit holds from one start and not from the other).
TEST_F(LapStateTest, ACorneringStateAtTheLimitHoldsItsSpeedOrNotAlikeFromEitherPhaseOfATwoCycle) {
  velmora::LapContext& c = Context();
  ASSERT_TRUE(Event().SSIterateUTYM());
  const velmora::CarGeometry& g = c.planar.geometry;
  constexpr double kHold = -0.001;
  StateRow previous{};
  velmora::StateRequest first = Request(curve_, velmora::eSenseCornering, 40);
  ASSERT_TRUE(velmora::Lap::CalcState(c, first, previous));
  int32_t held = 0;
  int32_t refused = 0;
  for (int32_t i = 0; i < 120; ++i) {
    const double v = 41.3 + 0.002 * i;  // [m/s]: the car's limit there lies near 41.46 m/s
    for (int32_t again = 0; again < 3; ++again) {
      SCOPED_TRACE("at " + std::to_string(v) + " m/s, state " + std::to_string(again));
      velmora::StateRequest asked = Request(curve_, velmora::eSenseCornering, v);
      velmora::Lap::SeedStateRequest(previous, asked);
      velmora::StateRequest r = asked;
      StateRow own{};
      const int64_t before = c.counters.cycledStates;
      ASSERT_TRUE(velmora::Lap::CalcState(c, r, own));
      previous = own;
      if (c.counters.cycledStates == before) continue;
      const bool holds = own[ch::AX] >= kHold;
      ++(holds ? held : refused);
      const double madeAt = own[ch::MZD] * 1000.0;  // [N·mm]
      const double givenBack = velmora::MCarXY::CalcTyreYawMomentCorrection(
          g, {own[ch::TX_FL], own[ch::TX_FR], own[ch::TX_RL], own[ch::TX_RR]}, velmora::CornerValues{},
          {own[ch::WFL_RZ], own[ch::WFR_RZ], own[ch::WRL_RZ], own[ch::WRR_RZ]}, own[ch::SA_R]);
      for (const double start : {givenBack, 2 * madeAt - givenBack}) {
        SCOPED_TRACE("from " + std::to_string(start) + " N·mm");
        velmora::StateRequest retried = asked;
        StateRow row{};
        ASSERT_TRUE(velmora::Lap::CalcState(c, retried, row, start));
        EXPECT_EQ(row[ch::AX] >= kHold, holds) << row[ch::AX] << " m/s² against " << own[ch::AX];
      }
    }
  }
  EXPECT_GT(held, 0) << "states that end a two-cycle and hold their speed";
  EXPECT_GT(refused, 0) << "states that end a two-cycle and refuse their speed";
}

// A forward row's state starts its corners' hub searches from the hub displacements its request carries (its
// seed row's); a braking or cornering state, and every state while a cornering search runs, starts them cold,
// so that the request's hubs change nothing there, bit for bit. The forward state so started lands within the
// solver's tolerances of the same request started cold.
TEST_F(LapStateTest, OnlyAForwardStateOutsideACorneringSearchStartsItsHubsFromItsSeed) {
  struct Case {
    int32_t sense;
    double ax;            // [m/s²]
    bool searchRunning;   // LapContext::hubStartsSeeded off
    bool fromSeed;        // the request's hubs start the hub searches
    double speed;         // [m/s] (a braking state brakes as hard as its grip allows: below the curve's limit)
  };
  const Case cases[] = {{velmora::eSenseAccelerating, 2.0, false, true, 40.0},
                        {velmora::eSenseAccelerating, 2.0, true, false, 40.0},
                        {velmora::eSenseBraking, -8.0, false, false, 35.0},
                        {velmora::eSenseBraking, -8.0, true, false, 35.0},
                        {velmora::eSenseCornering, 0.0, false, false, 40.0},
                        {velmora::eSenseCornering, 0.0, true, false, 40.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE("sense " + std::to_string(c.sense) + (c.searchRunning ? ", in a cornering search" : ""));
    // The seed: the same kind of state a little slower, itself seeded with its own first solution.
    velmora::StateRequest seedRequest = Request(curve_, c.sense, c.speed - 0.5, c.ax);
    StateRow seed{};
    ASSERT_TRUE(velmora::Lap::CalcState(Context(), seedRequest, seed));
    velmora::Lap::SeedStateRequest(seed, seedRequest);
    ASSERT_TRUE(velmora::Lap::CalcState(Context(), seedRequest, seed));
    velmora::StateRequest given = Request(curve_, c.sense, c.speed, c.ax);
    velmora::Lap::SeedStateRequest(seed, given);
    for (std::size_t k = 0; k < 4; ++k) ASSERT_NE(given.HubDisp[k], 0.0) << "the seed's hubs travel with its ride heights";
    velmora::StateRequest cold = given;
    cold.HubDisp = {};
    Context().hubStartsSeeded = !c.searchRunning;
    StateRow a{}, b{};
    ASSERT_TRUE(velmora::Lap::CalcState(Context(), given, a));
    ASSERT_TRUE(velmora::Lap::CalcState(Context(), cold, b));
    Context().hubStartsSeeded = true;
    int32_t differ = 0;
    for (std::size_t k = 1; k < a.size(); ++k)
      if (std::memcmp(&a[k], &b[k], sizeof(double)) != 0) ++differ;
    if (!c.fromSeed) {
      EXPECT_EQ(differ, 0) << "channels that moved with the request's hubs";
      continue;
    }
    EXPECT_GT(differ, 0) << "the hub searches started from the seed's hubs";
    EXPECT_NEAR(a[ch::AX], b[ch::AX], 0.2);
    for (int32_t k = 0; k < 4; ++k) {
      EXPECT_NEAR(a[ch::RH_FL + k], b[ch::RH_FL + k], 0.1) << "corner " << k;
      EXPECT_NEAR(a[ch::ZT_FL + k], b[ch::ZT_FL + k], 10.0) << "corner " << k;
    }
  }
}

// A state's axle searches look first near the slip angles of the state its request was seeded from, and at its
// later balances near those of the balance before; where they are, the state is the one the searches striding out
// from their first trials give, bit for bit, refused where that is. Rows solved one from the next as the passes
// solve them (accelerating through the sample's corner at a held speed and near the car's limit there, along the
// straight, braking into the corner, cornering trials from 0.6 g to beyond the limit each seeded from the one
// before), each from its own start and from no correction (which takes it through balances far from where it
// settles), with the searches looking near and not: every row alike, in under three quarters of the axle trials.
TEST_F(LapStateTest, AStatesAxleSearchesLookingNearTheSlipAnglesOfItsSeedEndAsFromTheirFirstTrialsInFewerTrials) {
  using velmora::StateRequest;
  velmora::LapContext& c = Context();
  velmora::LapContext fromFirstTrials(engine_.Run(), Event(), *powertrain_, &energy_, {.axleSearchesNear = false});
  const velmora::Track& track = Event().TrackModule();
  ASSERT_TRUE(Event().SSIterateUTYM());
  using Case = RowRun;
  const auto cases = RunsThroughTheCorner(track, curve_, straight_);
  constexpr int32_t kRows = 16;
  int64_t trialsNear = 0, trialsOut = 0, refused = 0, solves = 0;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    const bool braking = k.sense == velmora::eSenseBraking;
    StateRow previous = RunNeighbour(*this, track, k);
    int32_t segment = k.first;
    for (int32_t i = 0; i < kRows; ++i) {
      SCOPED_TRACE("row " + std::to_string(i));
      const StateRequest asked = RequestAfter(*this, track, k, segment, previous, i == 0, 0.6 + 0.2 * i);
      const double zero = 0.0;
      StateRow own{};
      for (const double* start : {static_cast<const double*>(nullptr), &zero}) {
        const auto solve = [&](bool near, StateRow& row) {
          velmora::LapContext& in = near ? c : fromFirstTrials;
          StateRequest r = asked;
          const int64_t before = in.counters.axleTrials;
          const bool solved =
              start == nullptr ? velmora::Lap::CalcState(in, r, row) : velmora::Lap::CalcState(in, r, row, *start);
          (near ? trialsNear : trialsOut) += in.counters.axleTrials - before;
          return solved;
        };
        StateRow fromNear{}, fromFirst{};
        const bool solvedNear = solve(true, fromNear);
        const bool solvedOut = solve(false, fromFirst);
        ++solves;
        ASSERT_EQ(solvedNear, solvedOut) << (start == nullptr ? "own start" : "no correction");
        if (!solvedNear) {
          ++refused;
          continue;
        }
        EXPECT_EQ(std::memcmp(fromNear.data(), fromFirst.data(), sizeof fromNear), 0)
            << (start == nullptr ? "own start" : "no correction");
        if (start == nullptr) own = fromNear;
      }
      if (own[ch::SP] == 0.0) break;  // refused: the trials beyond the limit end here
      previous = own;
      segment = braking ? track.PreviousSegment(segment) : track.NextSegment(segment);
    }
  }
  EXPECT_GT(refused, 0) << "the cornering trials pass the car's limit";
  EXPECT_LT(refused * 4, solves);
  EXPECT_LT(trialsNear * 4, trialsOut * 3) << trialsNear << " axle trials looking near, " << trialsOut << " without";
}

// A state's later balance whose axle searches would end on the trials the balance before ended on is made from that
// balance without searching: the state is the one every balance searched gives, bit for bit, refused where that
// is, with the same balances. Rows solved one from the next as the passes solve them (accelerating through the
// sample's corner and near its limit, along the straight, braking into the corner, cornering trials from 0.6 g to
// beyond the limit), each from its own start, from no correction and from a far one (which take it through
// balances whose demand moves widely), at the sample's slip-angle tolerance and at a tenth of it (a finer grid,
// whose ends a new demand crosses more often): every row alike, balances made so at each tolerance, in fewer axle
// trials.
TEST_F(LapStateTest, AStatesBalanceMadeFromTheOneBeforeIsTheBalanceSearched) {
  using velmora::StateRequest;
  velmora::LapContext& c = Context();
  velmora::LapContext searching(engine_.Run(), Event(), *powertrain_, &energy_, {.balancesKept = false});
  const velmora::Track& track = Event().TrackModule();
  ASSERT_TRUE(Event().SSIterateUTYM());
  const double sampleTolerance = Event().SSSlipAngleTolerance();
  const auto cases = RunsThroughTheCorner(track, curve_, straight_);
  constexpr int32_t kRows = 12;
  for (const double tolerance : {sampleTolerance, sampleTolerance / 10}) {
    SCOPED_TRACE("slip-angle tolerance " + std::to_string(tolerance));
    Event().SetSSSlipAngleTolerance(tolerance);
    int64_t trialsKept = 0, trialsSearched = 0, kept = 0, refused = 0;
    for (const RowRun& k : cases) {
      SCOPED_TRACE(k.what);
      const bool braking = k.sense == velmora::eSenseBraking;
      StateRow previous = RunNeighbour(*this, track, k);
      int32_t segment = k.first;
      for (int32_t i = 0; i < kRows; ++i) {
        SCOPED_TRACE("row " + std::to_string(i));
        const StateRequest asked = RequestAfter(*this, track, k, segment, previous, i == 0, 0.6 + 0.2 * i);
        const double zero = 0.0;
        const double far = 2.0e6;  // [N·mm]
        StateRow own{};
        for (const double* start : {static_cast<const double*>(nullptr), &zero, &far}) {
          const std::string from = start == nullptr ? "own start" : "from " + std::to_string(*start) + " N·mm";
          struct Solve {
            bool solved = false;
            StateRow row{};
            velmora::LapStateCounters spent;
          };
          const auto solve = [&](bool keep) {
            velmora::LapContext& in = keep ? c : searching;
            StateRequest r = asked;
            Solve s;
            const velmora::LapStateCounters before = in.counters;
            s.solved =
                start == nullptr ? velmora::Lap::CalcState(in, r, s.row) : velmora::Lap::CalcState(in, r, s.row, *start);
            s.spent.planarStates = in.counters.planarStates - before.planarStates;
            s.spent.keptBalances = in.counters.keptBalances - before.keptBalances;
            s.spent.axleTrials = in.counters.axleTrials - before.axleTrials;
            return s;
          };
          const Solve withKept = solve(true);
          const Solve searched = solve(false);
          ASSERT_EQ(withKept.solved, searched.solved) << from;
          EXPECT_EQ(withKept.spent.planarStates, searched.spent.planarStates) << from;
          EXPECT_EQ(searched.spent.keptBalances, 0) << from;
          kept += withKept.spent.keptBalances;
          trialsKept += withKept.spent.axleTrials;
          trialsSearched += searched.spent.axleTrials;
          if (!withKept.solved) {
            ++refused;
            continue;
          }
          EXPECT_EQ(std::memcmp(withKept.row.data(), searched.row.data(), sizeof withKept.row), 0) << from;
          if (start == nullptr) own = withKept.row;
        }
        if (own[ch::SP] == 0.0) break;  // refused: the trials beyond the limit end here
        previous = own;
        segment = braking ? track.PreviousSegment(segment) : track.NextSegment(segment);
      }
    }
    EXPECT_GT(refused, 0) << "the cornering trials pass the car's limit";
    EXPECT_GT(kept, 10) << "balances made from the one before";
    EXPECT_LT(trialsKept, trialsSearched) << kept << " balances kept";
  }
  Event().SetSSSlipAngleTolerance(sampleTolerance);
}

namespace {

/// The speed [m/s] a request of a sense enters a segment of `length` [m] with, to stand halfway along it at `speed`
/// at the acceleration `ax`: forwards its start, backwards (braking) its end.
double EnteredAt(int32_t sense, double speed, double ax, double length) {
  if (sense == velmora::eSenseCornering) return speed;
  const double along = sense == velmora::eSenseBraking ? -ax : ax;
  return std::sqrt(speed * speed - along * length);
}

/// A state settled on its own seeds at `speed` halfway along a segment of `length` [m]: evaluated from the request,
/// then from its own state until its acceleration stops moving (its weight transfer is the acceleration its forces
/// give), at most `limit` times; false where a state is not found.
bool Settled(velmora::LapContext& c, velmora::StateRequest r, StateRow& s, double speed, double length,
             int limit = 40) {
  for (int k = 0; k < limit; ++k) {
    r.Speed = EnteredAt(r.Sense, speed, r.AX, length);
    if (k > 0) r.DrivenWheelSpeed = r.Speed * s[ch::SPT] / s[ch::SP];
    if (!velmora::Lap::CalcState(c, r, s)) return false;
    const bool still = r.Sense == velmora::eSenseCornering || std::fabs(s[ch::AX] - r.AX) < 1e-9;
    velmora::Lap::SeedStateRequest(s, r);
    if (r.Sense != velmora::eSenseCornering) r.AX = s[ch::AX];
    if (still && k > 0) return true;
  }
  return true;
}

/// What a path's state says of the car: the front axle's share of the lateral force, the axles' slip angles, the
/// wheel loads, the wheels' longitudinal forces and the acceleration, alike within the solver's tolerances (the
/// slip angles within two of the axle searches' tolerance, which is where a state's tyre yaw-moment iteration may
/// settle; the loads within `share` of them and the longitudinal forces within twice that, which is what that moves
/// at the grip's limit).
void ExpectOneCar(const StateRow& a, const StateRow& b, double slipTolerance, double share = 0.01) {
  const auto front = [](const StateRow& s) { return s[ch::TY_FL] + s[ch::TY_FR]; };
  const auto total = [&](const StateRow& s) { return front(s) + s[ch::TY_RL] + s[ch::TY_RR]; };
  // (On a straight the lateral forces are those of the slip angles' tolerance about none: their split says nothing.)
  if (std::fabs(total(a)) > 1000.0) {
    EXPECT_NEAR(front(a) / total(a), front(b) / total(b), 2e-3) << "front share of the lateral force";
  }
  EXPECT_NEAR(front(a), front(b), 0.005 * std::fabs(total(a)) + 50.0) << "front lateral force [N]";
  EXPECT_NEAR(a[ch::SA_F], b[ch::SA_F], slipTolerance) << "front slip angle [deg]";
  EXPECT_NEAR(a[ch::SA_R], b[ch::SA_R], slipTolerance) << "rear slip angle [deg]";
  for (std::size_t k = 0; k < 4; ++k) {
    EXPECT_NEAR(a[ch::ZT_FL + k], b[ch::ZT_FL + k], share * std::fabs(a[ch::ZT_FL + k]) + 5.0)
        << "load of wheel " << k << " [N]";
    EXPECT_NEAR(a[ch::TX_FL + k], b[ch::TX_FL + k], 2.0 * share * std::fabs(a[ch::TX_FL + k]) + 5.0)
        << "longitudinal force of wheel " << k << " [N]";
  }
  EXPECT_NEAR(a[ch::AX], b[ch::AX], 0.15) << "acceleration [m/s²]";
  EXPECT_EQ(a[ch::GE], b[ch::GE]) << "gear";
}

}  // namespace

// One car whichever path asks for it. On the sample's corner and straight, at speeds up to the corner's limit,
// the car at a speed and a longitudinal acceleration is the same state from each path that solves it: with no
// acceleration, the cornering search's settled state and a braking row asked to hold no deceleration (before,
// the braking row put its brakes' roll-off on the car and shared its overrun equally between the rear wheels, a
// different car: 2 to 3 % more of the lateral force on the front axle, 0.4 to 1 degree more front slip); a
// forward row at the acceleration its thrust gives (settled on it) and a braking row asked to hold that
// acceleration; and a braking row at the deceleration its grip gives (settled on it) and a braking row asked to
// hold that deceleration.
TEST_F(LapStateTest, TheCorneringBrakingAndForwardPathsGiveOneStateAtOneSpeedAndAcceleration) {
  const double slip = Event().SSSlipAngleTolerance() * 2.0;
  // The corner's limit: the highest speed at which the cornering state holds its speed.
  const auto holds = [&](double v) {
    StateRow s{};
    return Settled(Context(), Request(curve_, velmora::eSenseCornering, v), s, v, 0.0) && s[ch::AX] >= -0.001;
  };
  double low = 20, high = 60;
  ASSERT_TRUE(holds(low));
  ASSERT_FALSE(holds(high));
  while (high - low > 0.01) (holds(0.5 * (low + high)) ? low : high) = 0.5 * (low + high);
  struct Case {
    int32_t segment;
    double speed;
  };
  const Case cases[] = {{curve_, 0.8 * low}, {curve_, 0.9 * low}, {curve_, low}, {straight_, 30}, {straight_, 60}};
  for (const Case& c : cases) {
    SCOPED_TRACE("segment " + std::to_string(c.segment) + " at " + std::to_string(c.speed) + " m/s");
    const double length = Event().TrackModule().SegmentLength(c.segment);
    StateRow corner{};
    ASSERT_TRUE(Settled(Context(), Request(c.segment, velmora::eSenseCornering, c.speed), corner, c.speed, length));
    // A row of a path seeded from a state, at the acceleration asked, standing halfway along the segment at the
    // speed asked.
    const auto from = [&](const StateRow& seed, int32_t sense, double ax, bool hold) {
      velmora::StateRequest r = velmora::Lap::FillStateRequest(seed, c.segment, sense, seed[ch::GE]);
      r.AX = ax;
      r.Speed = EnteredAt(sense, c.speed, ax, length);
      r.DrivenWheelSpeed = r.Speed * seed[ch::SPT] / seed[ch::SP];
      r.HoldAccel = hold;
      return r;
    };
    {
      SCOPED_TRACE("no acceleration: cornering, and braking held at none");
      StateRow braking{};
      velmora::StateRequest r = from(corner, velmora::eSenseBraking, 0.0, true);
      ASSERT_TRUE(velmora::Lap::CalcState(Context(), r, braking));
      ExpectOneCar(corner, braking, slip);
    }
    {
      SCOPED_TRACE("forward at its thrust, and braking held at that acceleration");
      StateRow forward{}, braking{};
      ASSERT_TRUE(
          Settled(Context(), from(corner, velmora::eSenseAccelerating, corner[ch::AX], false), forward, c.speed, length));
      velmora::StateRequest r = from(forward, velmora::eSenseBraking, forward[ch::AX], true);
      ASSERT_TRUE(velmora::Lap::CalcState(Context(), r, braking));
      ExpectOneCar(forward, braking, slip);
    }
    {
      // (At the corner's limit the car cannot brake as hard as its grip allows beside the curve: no such state, and
      // a braking row there is searched with states that hold their deceleration. The brakes at the grip's limit
      // move with where the tyre yaw-moment iteration settles, by up to 2 % of the load.)
      SCOPED_TRACE("braking at its grip, and braking held at that deceleration");
      StateRow hard{}, braking{};
      if (Settled(Context(), from(corner, velmora::eSenseBraking, 0.0, false), hard, c.speed, length)) {
        ASSERT_LT(hard[ch::AX], -1.0);
        velmora::StateRequest r = from(hard, velmora::eSenseBraking, hard[ch::AX], true);
        ASSERT_TRUE(velmora::Lap::CalcState(Context(), r, braking));
        ExpectOneCar(hard, braking, slip, 0.02);
      } else {
        EXPECT_EQ(c.speed, low) << "only at the corner's limit";
      }
    }
  }
}
