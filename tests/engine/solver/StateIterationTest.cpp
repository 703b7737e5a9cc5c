// The acceleration search around the state evaluation on the sample single-seater: the first try at
// the neighbour's acceleration, the single try at zero acceleration for a tolerance of 0, no search from
// a cornering neighbour, the least deceleration a braking neighbour is estimated at, the bisection that
// ends, a restart requested meanwhile, the speed reducer's end and the completion of a row whose
// acceleration differs from the trial.
#include <gtest/gtest.h>

#include <cmath>

#include "LapStateFixture.h"
#include "TestSupport.h"
#include "event/SimEvent.h"
#include "solver/MCarXY.h"
#include "vehicle/Chassis.h"

namespace ch = velmora::ch;
using solver_testing::LapStateTest;
using velmora::StateRow;

namespace {

class StateIterationTest : public LapStateTest {
protected:
  void SetUp() override {
    LapStateTest::SetUp();
    if (HasFatalFailure()) return;
    const velmora::Track& t = Event().TrackModule();
    for (int32_t s = 2; s <= t.SegmentCount() && along_ == 0; ++s)
      if (t.SegmentInvRadius(s) == 0 && t.SegmentInvRadius(s - 1) == 0 && t.SegmentBanking(s) == 0) along_ = s;
    ASSERT_GT(along_, 0);
  }
  int32_t along_ = 0;  ///< a straight segment after a straight one

  /// A solved accelerating neighbour on the segment before the straight at a speed.
  StateRow SolvedNeighbour(int32_t segment, double speed, int32_t sense = velmora::eSenseAccelerating) {
    velmora::StateRequest r = Request(segment, velmora::eSenseCornering, speed);
    StateRow n{};
    EXPECT_TRUE(velmora::Lap::CalcState(Context(), r, n));
    n[ch::QSEN] = sense;
    return n;
  }
  /// A request from the neighbour whose acceleration is far beyond the car (no state exists there).
  velmora::StateRequest Impossible(const StateRow& n, int32_t segment, double ax) {
    velmora::StateRequest r = velmora::Lap::FillStateRequest(n, segment, velmora::eSenseAccelerating, 0);
    r.AX = ax;
    return r;
  }
  int32_t Previous(int32_t s) { return Event().TrackModule().PreviousSegment(s); }
};

TEST_F(StateIterationTest, StateAtTheNeighboursAccelerationNeedsOneEvaluation) {
  const StateRow n = SolvedNeighbour(Previous(along_), 40);
  velmora::StateRequest r = velmora::Lap::FillStateRequest(n, along_, velmora::eSenseAccelerating, 0);
  StateRow s{};
  int32_t status = 1;
  Context().counters = {};
  ASSERT_TRUE(velmora::Lap::CalcStateIterator(Context(), r, s, n, status));
  EXPECT_EQ(Context().counters.states, 1);
  EXPECT_EQ(s[ch::QSYN], 0);
  EXPECT_EQ(status, 1);
}

TEST_F(StateIterationTest, ZeroToleranceIsOneTryAtZeroAcceleration) {
  Event().SetSSAXIterationTolerance(0);
  const StateRow n = SolvedNeighbour(Previous(along_), 40);
  velmora::StateRequest r = Impossible(n, along_, 1000);
  StateRow s{};
  int32_t status = 1;
  Context().counters = {};
  ASSERT_TRUE(velmora::Lap::CalcStateIterator(Context(), r, s, n, status));
  EXPECT_EQ(Context().counters.states, 2);
  EXPECT_EQ(r.AX, 0);
  EXPECT_EQ(s[ch::QSYN], 1);
  EXPECT_EQ(status, velmora::eSegmentIterating);
  // A negative tolerance is the same single try, never an endless search.
  Event().SetSSAXIterationTolerance(-0.5);
  r = Impossible(n, along_, 1000);
  Context().counters = {};
  EXPECT_TRUE(velmora::Lap::CalcStateIterator(Context(), r, s, n, status));
  EXPECT_EQ(Context().counters.states, 2);
}

TEST_F(StateIterationTest, NoSearchFromACorneringNeighbour) {
  Event().SetSSAXIterationTolerance(0.01);
  const StateRow n = SolvedNeighbour(Previous(along_), 40, velmora::eSenseCornering);
  velmora::StateRequest r = Impossible(n, along_, 1000);
  StateRow s{};
  int32_t status = 1;
  Context().counters = {};
  EXPECT_FALSE(velmora::Lap::CalcStateIterator(Context(), r, s, n, status));
  EXPECT_EQ(Context().counters.states, 1);
  EXPECT_EQ(status, velmora::eSegmentIterating);
}

TEST_F(StateIterationTest, SearchFindsAStateWithinTheToleranceAndEnds) {
  Event().SetSSAXIterationTolerance(0.01);
  const StateRow n = SolvedNeighbour(Previous(along_), 40);
  velmora::StateRequest r = Impossible(n, along_, 1000);
  StateRow s{};
  int32_t status = 1;
  Context().counters = {};
  ASSERT_TRUE(velmora::Lap::CalcStateIterator(Context(), r, s, n, status));
  EXPECT_EQ(s[ch::QSYN], 2);
  EXPECT_LT(Context().counters.states, 40);  // a bisection over 1000 m/s² to 0.01 takes about 17 halvings
  EXPECT_LT(r.AX, 1000);
  // The request's speed and time are those at which the neighbour reaches the state.
  double v = 0;
  double t = 0;
  velmora::Lap::RetimeSegment(Context(), velmora::eSenseAccelerating, Previous(along_), n[ch::AX], n[ch::SP],
                              n[ch::QTI], r.AX, 0, v, t);
  EXPECT_NEAR(r.Speed, v, 1e-9);
  EXPECT_NEAR(r.SegmentTime, t, 1e-9);
}

// A braking row given less deceleration to meet the row before it can let its brakes off and drive only
// with the grip its driven wheels have left beside their lateral force: at most what holds its speed (its
// resistances), through a differential that gives both wheels of an axle the same share (twice the weaker
// wheel's grip; a wheel off the ground leaves it all to the other), and nothing at a cornering limit, where
// the row coasts. The estimate is that drive less the resistances over the car's equivalent mass.
TEST_F(StateIterationTest, ABrakingNeighboursEstimateIsTheLeastDecelerationItsDrivenWheelsCanTake) {
  velmora::Chassis& chassis = Event().ChassisModule();
  const int32_t driveType = chassis.DriveType();
  StateRow n = SolvedNeighbour(Previous(along_), 40, velmora::eSenseBraking);
  n[ch::XR] = 1500;
  struct Case {
    int32_t drive;
    double grip[4], load[4];  // FL FR RL RR [N]
    double thrust;            // [N]
  };
  const Case cases[] = {
      {velmora::Chassis::kDriveRearWheel, {5000, 5000, 5000, 5000}, {3000, 3000, 3000, 3000}, 1500},  // holds its speed
      {velmora::Chassis::kDriveRearWheel, {5000, 5000, 0, 0}, {3000, 3000, 3000, 3000}, 0},           // at the limit
      {velmora::Chassis::kDriveRearWheel, {5000, 5000, 300, 900}, {3000, 3000, 1000, 5000}, 600},     // the weaker wheel
      {velmora::Chassis::kDriveRearWheel, {5000, 5000, -50, 400}, {3000, 3000, 1000, 5000}, 0},       // none left inside
      {velmora::Chassis::kDriveRearWheel, {5000, 5000, 0, 400}, {3000, 3000, 0, 5000}, 400},          // inner wheel lifted
      {velmora::Chassis::kDriveFrontWheel, {200, 5000, 0, 0}, {3000, 3000, 3000, 3000}, 400},         // the driven axle's
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("drive " + std::to_string(c.drive) + ", expected thrust " + std::to_string(c.thrust) + " N");
    chassis.SetDriveType(c.drive);
    for (std::size_t k = 0; k < 4; ++k) {
      n[ch::TXA_FL + k] = c.grip[k];
      n[ch::ZT_FL + k] = c.load[k];
    }
    EXPECT_NEAR(velmora::Lap::BrakingRowDriveLimit(Context(), n), c.thrust, 1e-9);
    const double mass = velmora::MCarXY::ForceFromAccel(*powertrain_, std::nearbyint(n[ch::GE] + 0.001), 1.0);
    EXPECT_NEAR(velmora::Lap::EstimateAccel(Context(), n), (c.thrust - 1500) / mass, 1e-9);
  }
  chassis.SetDriveType(driveType);
}

TEST_F(StateIterationTest, EstimateWithinAGuardOfTheFailureEndsAtOnce) {
  Event().SetSSAXIterationTolerance(0.01);
  const StateRow n = SolvedNeighbour(Previous(along_), 40);
  // A failed acceleration within 0.0001 of the estimate: no trial beyond the first. The grip is taken
  // away so that the first try fails whatever the acceleration.
  const double e = velmora::Lap::EstimateAccel(Context(), n);
  Event().TyreSetModule().SetGripModifierGlobal(1e-6);
  velmora::StateRequest r = velmora::Lap::FillStateRequest(n, curve_, velmora::eSenseAccelerating, 0);
  r.AX = e + 0.00005;
  StateRow s{};
  int32_t status = 1;
  Context().counters = {};
  EXPECT_FALSE(velmora::Lap::CalcStateIterator(Context(), r, s, n, status));
  EXPECT_EQ(Context().counters.states, 1);
  EXPECT_EQ(status, velmora::eSegmentIterating);
}

TEST_F(StateIterationTest, RestartRequestedWhileRefreshingTheEnergyEndsTheSearch) {
  if (!Event().EnergyModule().IsInUse()) GTEST_SKIP() << "the sample car has no energy system";
  Event().SetSSAXIterationTolerance(0.01);
  const StateRow n = SolvedNeighbour(Previous(along_), 40);
  velmora::StateRequest r = Impossible(n, along_, 1000);
  Context().restart.ClearPending();
  energy_.requestRestart = true;
  StateRow s{};
  int32_t status = 1;
  Context().counters = {};
  EXPECT_FALSE(velmora::Lap::CalcStateIterator(Context(), r, s, n, status));
  EXPECT_EQ(status, velmora::eSegmentRestartRequested);
  EXPECT_EQ(energy_.refreshes, 1);
  EXPECT_EQ(Context().counters.states, 1);
  EXPECT_TRUE(Context().restart.pending);
  Context().restart.ClearPending();
}

TEST_F(StateIterationTest, ReducerLowersTheSpeedAndEndsInItsErrorBeforeStandstill) {
  Event().SetSSAXIterationTolerance(0);
  const StateRow n = SolvedNeighbour(along_, 40);
  velmora::StateRequest r = velmora::Lap::FillStateRequest(n, curve_, velmora::eSenseAccelerating, 0);
  r.Speed = 0.35;
  r.DrivenWheelSpeed = 0.4;
  StateRow s{};
  int32_t status = 1;
  // One step of 0.1 m/s, then a state at the request's acceleration: the states of a single try at the lower
  // speed (seeded from a car at 40 m/s, whose ride heights lie far from those at walking pace, the try evaluates
  // the state again from its own seeds).
  velmora::StateRequest lower = r;
  lower.Speed -= 0.1;
  lower.DrivenWheelSpeed -= 0.1;
  Context().counters = {};
  ASSERT_TRUE(velmora::Lap::CalcStateIterator(Context(), lower, s, n, status));
  const int64_t oneTry = Context().counters.states;
  Context().counters = {};
  velmora::Lap::CalcStateReducer(Context(), r, s, n, status);
  EXPECT_NEAR(r.Speed, 0.25, 1e-12);
  EXPECT_NEAR(r.DrivenWheelSpeed, 0.3, 1e-12);
  EXPECT_EQ(Context().counters.states, oneTry);
  // A request whose next step reaches 0: the error, before any state is evaluated.
  r.Speed = 0.1;
  Context().counters = {};
  const testing_support::Raised e =
      testing_support::Catch([&] { velmora::Lap::CalcStateReducer(Context(), r, s, n, status); });
  EXPECT_EQ(e.number, static_cast<int32_t>(0x80048439u));
  EXPECT_EQ(e.source, "Lap.CalcStateReducer");
  EXPECT_EQ(e.description,
            "Road speed reduced to below 0 at " + velmora::Lap::SegmentReferenceText(engine_.Units(), Event().TrackModule(), curve_));
  EXPECT_EQ(Context().counters.states, 0);
}

TEST_F(StateIterationTest, CompletionLeavesARowAtTheTrialAccelerationAlone) {
  velmora::LapResultsTable results;
  velmora::PrepareLapResults(results, Event().TrackModule().SegmentCount());
  StateRow s = SolvedNeighbour(along_, 40);
  s[ch::QSEN] = velmora::eSenseAccelerating;
  const StateRow before = s;
  velmora::Lap::CompleteSegmentState(Context(), s[ch::AX] + 0.0005, s, results);
  EXPECT_EQ(s, before);
}

TEST_F(StateIterationTest, TraceLineEndsWithTheLabelOnAStraight) {
  EXPECT_EQ(velmora::Lap::TraceSegmentText(Event(), straight_, "  ++Accelerating++"),
            "Seg=" + std::to_string(straight_) + "  ++Accelerating++");
  const double r = 1 / Event().TrackModule().SegmentInvRadius(curve_);
  char radius[32];
  std::snprintf(radius, sizeof radius, "%.3f", r);
  EXPECT_EQ(velmora::Lap::TraceSegmentText(Event(), curve_, "  **Cornering**"),
            "Seg=" + std::to_string(curve_) + "  **Cornering**   TR = " + radius);
}

}  // namespace
