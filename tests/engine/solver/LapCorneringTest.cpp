// The cornering-speed search on the hand-calculable single-seater: the apex speed of a constant-radius
// corner is the friction-limited speed for the car's grip and downforce, a straight gives the speed where
// drag and rolling resistance take all the thrust, a cap holds the speed below the limit, the car can always
// accelerate away into a tighter segment after it, only the segment's own row changes, and the search's
// refusals carry their texts.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "LapSolverFixture.h"
#include "foundation/EngineErrors.h"
#include "powertrain/Gearbox.h"
#include "solver/LapState.h"
#include "solver/StateRequest.h"
#include "TestSupport.h"
#include "vehicle/Chassis.h"

namespace ch = velmora::ch;
using solver_testing::kG;

namespace {

class Cornering : public solver_testing::LapSolverTest {
protected:
  static constexpr double kR = 100;  // [m]

  /// A straight, half a circle of radius kR in two quarters, an arc a tenth tighter and a straight.
  void SetUp() override {
    LapSolverTest::SetUp();
    if (HasFatalFailure()) return;
    const double quarter = 3.14159265358979 / 2 * kR;
    BuildTrack({{300, 0}, {quarter, kR}, {quarter, kR}, {quarter / 2, 0.9 * kR}, {300, 0}}, 10);
    MakeSolver();
    const velmora::Track& track = Event().TrackModule();
    for (int32_t s = 1; s <= track.SegmentCount(); ++s) {
      const double k = track.SegmentInvRadius(s);
      if (std::fabs(k - 1 / kR) < 1e-9 && middle_ == 0 && s > 20) middle_ = s;
      if (std::fabs(k - 1 / (0.9 * kR)) < 1e-9 && std::fabs(track.SegmentInvRadius(s - 1) - 1 / kR) < 1e-9) tighter_ = s;
    }
    ASSERT_GT(middle_, 0);
    ASSERT_GT(tighter_, 0);
  }
  std::vector<double> Table() const {
    return std::vector<double>(results_.data(), results_.data() + results_.size());
  }
  /// The speed at which the row's state was found (its start speed).
  double Speed(int32_t s) const { return EntryExit(s).first; }

  /// Builds straights and two quarter circles of 60 m, the first of grip 1 and the second of `grip`, in 5 m
  /// segments, with a new solver; answers a row ten segments into each arc.
  std::array<int32_t, 2> TwoArcsOfGrip(double grip) {
    const double quarter = 3.14159265358979 / 2 * 60;
    BuildTrack({{300, 0}, {quarter, 60, 1}, {300, 0}, {quarter, 60, grip}, {300, 0}}, 5);
    MakeSolver();
    const velmora::Track& track = Event().TrackModule();
    std::array<int32_t, 2> arcs{0, 0};
    for (int32_t s = 2; s < track.SegmentCount(); ++s)
      if (track.SegmentInvRadius(s) != 0 && track.SegmentInvRadius(s - 1) == 0) arcs[arcs[0] == 0 ? 0 : 1] = s + 10;
    return arcs;
  }

  /// Sets the downforce area `clA` [m²] and builds an arc of `radius` [m] between straights in 5 m segments, a
  /// quarter circle followed by an arc a fifth tighter (a quarter circle, or a sixteenth where `tighterAfter`);
  /// answers the segment before the tighter arc where `tighterAfter`, else one in the middle of the arc (0 where
  /// none is found).
  int32_t ArcApex(double radius, double clA, bool tighterAfter) {
    velmora::Aero& aero = Event().AeroModule();
    aero.SetFixedCz(clA / kRefArea);
    aero.Refresh();
    const double quarter = 3.14159265358979 / 2 * radius;
    BuildTrack({{300, 0}, {quarter, radius}, {tighterAfter ? quarter / 4 : quarter, 0.8 * radius}, {300, 0}}, 5);
    const velmora::Track& track = Event().TrackModule();
    int32_t apex = 0;
    for (int32_t s = 2; s < track.SegmentCount(); ++s) {
      const bool onArc = std::fabs(track.SegmentInvRadius(s) - 1 / radius) < 1e-9;
      if (onArc && std::fabs(track.SegmentInvRadius(s + 1) - 1 / (0.8 * radius)) < 1e-9) apex = s;
    }
    if (apex > 0 && !tighterAfter) apex -= static_cast<int32_t>(quarter / 10);
    return apex;
  }

  /// A braking row's search and what it cost.
  struct BrakedRow {
    bool solved;
    double ax;
    velmora::StateRow row;
    int64_t states;
    int32_t status;
  };
  /// The braking row above `row` (the next segment) at `speed`, solved holding no deceleration (so that `row` is
  /// braked into at `speed`, not at the start of a row braking as hard as it can), in `context`, with the sense
  /// `sense` (a braking row, or the apex of a cornering search).
  velmora::StateRow RowAbove(velmora::LapContext& context, int32_t row, double speed,
                             int32_t sense = velmora::eSenseBraking) {
    velmora::StateRequest nr = velmora::Lap::FillCorneringRequest(Event().TrackModule().NextSegment(row), 0);
    nr.Sense = velmora::eSenseBraking;
    nr.Speed = speed;
    nr.DrivenWheelSpeed = speed;
    nr.AX = 0;
    nr.HoldAccel = true;
    velmora::StateRow n{};
    EXPECT_TRUE(velmora::Lap::CalcState(context, nr, n));
    n[ch::QSEN] = sense;
    if (sense == velmora::eSenseCornering) n[ch::AX] = 0;
    return n;
  }
  /// `row` braked into the row above it (`n`), first tried at `firstAccel`, in a fresh context.
  BrakedRow BrakeInto(const velmora::StateRow& n, int32_t row, double firstAccel, bool anyHeld = false) {
    velmora::LapContext context(engine_.Run(), Event(), *powertrain_);
    velmora::StateRequest r = velmora::Lap::FillStateRequest(n, row, velmora::eSenseBraking, 0);
    r.AX = firstAccel;
    BrakedRow o{};
    int32_t status = 1;
    const int64_t before = context.counters.states;
    o.solved = velmora::Lap::CalcStateIterator(context, r, o.row, n, status, anyHeld);
    o.states = context.counters.states - before;
    o.status = status;
    o.ax = r.AX;
    return o;
  }
  /// The state of `row` braked into the row above it (`n`) that is to hold `accel`, in a fresh context, and whether
  /// it holds it (a state whose forces decelerate the car at least as much).
  bool HoldsBraking(const velmora::StateRow& n, int32_t row, double accel, velmora::StateRow& s) {
    velmora::LapContext context(engine_.Run(), Event(), *powertrain_);
    velmora::StateRequest r = velmora::Lap::FillStateRequest(n, row, velmora::eSenseBraking, 0);
    r.AX = accel;
    r.HoldAccel = true;
    return velmora::Lap::CalcState(context, r, s) && s[ch::AX] <= accel + 0.001;
  }

  int32_t middle_ = 0;   ///< a segment well inside the radius-kR arc
  int32_t tighter_ = 0;  ///< the first segment of the tighter arc
};

TEST_F(Cornering, TheApexOfAConstantRadiusCornerIsAtTheFrictionLimitAndNothingElseOfTheTableChanges) {
  std::vector<double> before = Table();
  solver_->SegmentCorner(middle_, 0, 0, results_);
  const double v = Speed(middle_);
  const double limit = FrictionLimit(kR);
  EXPECT_LE(v, 1.005 * limit) << "never beyond what the axles' grip allows";
  EXPECT_GE(v, 0.94 * limit) << "within the slip losses of it";
  EXPECT_EQ(results_(ch::QSEN, middle_), velmora::eSenseCornering);
  EXPECT_GE(results_(ch::AX, middle_), -0.001) << "the car holds the speed";
  // The braking and accelerating tests ran on the table itself and were taken back.
  const std::vector<double> after = Table();
  const std::size_t first = (static_cast<std::size_t>(middle_) - 1) * ch::kCount;
  for (std::size_t i = 0; i < after.size(); ++i) {
    if (i < first || i >= first + ch::kCount) {
      ASSERT_EQ(after[i], before[i]) << "value " << i;
    }
  }
}

TEST_F(Cornering, ACapBelowTheLimitHoldsTheSpeedAndACapAboveItChangesNothing) {
  solver_->SegmentCorner(middle_, 0, 0, results_);
  const double free = Speed(middle_);
  const double tol = Event().SSSCIterationTolerance();
  struct Case {
    const char* what;
    double cap;
    double expected;
  };
  for (const Case& c : {Case{"below", 30.0, 30.0}, Case{"above", free + 3, free}, Case{"between tolerances", 30.004, 30.0}}) {
    SCOPED_TRACE(c.what);
    solver_->SegmentCorner(middle_, 0, c.cap, results_);
    EXPECT_NEAR(Speed(middle_), c.expected, 2 * tol);
    EXPECT_LE(Speed(middle_), c.cap + 1e-9);
  }
}

// A search from a guess (as the braking back gives one) finds the limit that the search from the cap finds,
// to the tolerance, wherever the guess lies: at the limit, above it or above the cap (the bracket has to
// widen down), below it (it has to widen up); on several radii with and without downforce, and before a
// tighter arc, where the car must also be able to accelerate away. The speed it finds is one the full search
// accepts, never beyond the cap, and a guess at the limit costs fewer trials than the full search.
TEST_F(Cornering, ASearchFromAGuessFindsTheLimitOfTheFullSearch) {
  const double tol = Event().SSSCIterationTolerance();
  struct Arc {
    double radius, clA;
    bool tighterAfter;
  };
  struct Guess {
    const char* what;
    double offset;  ///< the guess less the full search's answer [m/s]
    double cap;     ///< the cap less the full search's answer [m/s] (none when 0)
  };
  const Guess guesses[] = {{"at the limit", 0, 0},
                           {"a tolerance above", tol, 0},
                           {"just below", -0.3, 0},
                           {"far below", -8, 0},
                           {"far above", 25, 0},
                           {"at a cap above the limit", 2, 2},
                           {"above a cap below the limit", 3, -1.5},
                           {"at a cap below the limit", -0.75, -0.75}};
  for (const Arc a : {Arc{40, kClA, false}, Arc{100, kClA, true}, Arc{250, kClA, false}, Arc{40, 0, false},
                      Arc{100, 0, true}, Arc{250, 0, false}}) {
    SCOPED_TRACE("radius " + std::to_string(a.radius) + " m, ClA " + std::to_string(a.clA) + " m2" +
                 (a.tighterAfter ? ", a tighter arc after" : ""));
    // The segment before the tighter arc, or one in the middle of the arc.
    const int32_t apex = ArcApex(a.radius, a.clA, a.tighterAfter);
    MakeSolver();
    const velmora::Track& track = Event().TrackModule();
    ASSERT_GT(apex, 0);
    ASSERT_LT(std::fabs(track.SegmentInvRadius(apex) - 1 / a.radius), 1e-9);

    const int64_t before = solver_->CorneringTrials();
    solver_->SegmentCorner(apex, 0, 0, results_);
    const int64_t fullTrials = solver_->CorneringTrials() - before;
    const double full = Speed(apex);
    for (const Guess& g : guesses) {
      SCOPED_TRACE(g.what);
      const double cap = g.cap != 0 ? full + g.cap : 0;
      solver_->SegmentCorner(apex, 0, cap, results_);
      const double capped = Speed(apex);
      const int64_t start = solver_->CorneringTrials();
      solver_->SegmentCorner(apex, 0, cap, results_, full + g.offset);
      const double found = Speed(apex);
      EXPECT_NEAR(found, capped, tol + 1e-9) << "the full search finds " << capped << " m/s";
      if (cap > 0) {
        EXPECT_LE(found, cap + 1e-9);
      }
      EXPECT_EQ(results_(ch::QSEN, apex), velmora::eSenseCornering);
      EXPECT_GE(results_(ch::AX, apex), -0.001);
      if (g.offset == 0) {
        EXPECT_LT(solver_->CorneringTrials() - start, fullTrials);
      }
      // The full search accepts the speed found: capped at it, it keeps it.
      solver_->SegmentCorner(apex, 0, found, results_);
      EXPECT_NEAR(Speed(apex), found, 1e-9);
    }
  }
}

// A search that no earlier limit guesses starts from the limit estimated from the tyres' peak grip, the axles'
// weights and the downforce of a solved row (solver/LapSolver.h, CornerEstimate): it must
// end where the full search from the cap ends, to the tolerance, at a speed the car holds, within a cap, and the
// full search must keep the speed it found. The estimate lies near the limit wherever it is made (with the
// downforce known from the row before or not, and before a tighter arc, where the car cannot accelerate away
// from the speed it holds on the arc alone, so the estimate lies well above the speed found), and the
// searches from it take fewer trials than the full searches. A row not solved gives no downforce, and on a
// straight there is no estimate.
TEST_F(Cornering, ASearchFromTheEstimatedLimitEndsAtTheFullSearchsBracket) {
  const double tol = Event().SSSCIterationTolerance();
  struct Arc {
    double radius, clA;
    bool tighterAfter;
  };
  int64_t fullTrials = 0;
  int64_t estimateTrials = 0;
  for (const Arc a : {Arc{40, kClA, false}, Arc{100, kClA, false}, Arc{250, kClA, false}, Arc{100, kClA, true},
                      Arc{40, 0, false}, Arc{250, 0, false}}) {
    SCOPED_TRACE("radius " + std::to_string(a.radius) + " m, ClA " + std::to_string(a.clA) + " m2" +
                 (a.tighterAfter ? ", a tighter arc after" : ""));
    // The segment before the tighter arc, or one in the middle of the arc, and the row before it on the arc.
    const int32_t apex = ArcApex(a.radius, a.clA, a.tighterAfter);
    ASSERT_GT(apex, 0);
    ASSERT_LT(std::fabs(Event().TrackModule().SegmentInvRadius(apex - 1) - 1 / a.radius), 1e-9);

    // The downforce unknown (no row solved before the segment), then known from the row before it, solved by a
    // full search.
    for (const bool rowBefore : {false, true}) {
      SCOPED_TRACE(rowBefore ? "the row before solved" : "no row solved before");
      MakeSolver();
      int64_t before = solver_->CorneringTrials();
      solver_->SegmentCorner(apex, 0, 0, results_);
      fullTrials += solver_->CorneringTrials() - before;
      const double full = Speed(apex);
      if (rowBefore) {
        solver_->SegmentCorner(apex - 1, 0, 0, results_);
        ASSERT_GT(results_(ch::ZA_T, apex - 1), a.clA > 0 ? 0.0 : -1.0);
      }
      const velmora::Lap::CornerGuess estimate = solver_->CornerEstimate(apex, results_, rowBefore ? apex - 1 : 0);
      ASSERT_GT(estimate.speed, 0);
      if (!rowBefore) {
        EXPECT_EQ(solver_->CornerEstimate(apex, results_, apex - 1).speed, estimate.speed) << "the row is not solved";
      }
      EXPECT_GT(estimate.spread, 0);
      // Without the downforce the estimate is the limit the tyres' grip alone gives.
      const double near = rowBefore || a.clA == 0 ? full : FrictionLimit(a.radius, 0);
      EXPECT_NEAR(estimate.speed, near, (a.tighterAfter ? 0.3 : 0.15) * near) << "found " << full << " m/s";
      for (const double capBelow : {0.0, 1.5}) {
        SCOPED_TRACE(capBelow > 0 ? "a cap below the limit" : "no cap");
        const double cap = capBelow > 0 ? full - capBelow : 0;
        solver_->SegmentCorner(apex, 0, cap, results_);
        const double capped = Speed(apex);
        before = solver_->CorneringTrials();
        solver_->SegmentCorner(apex, 0, cap, results_, estimate.speed, estimate.spread);
        if (cap == 0) estimateTrials += solver_->CorneringTrials() - before;
        const double found = Speed(apex);
        EXPECT_NEAR(found, capped, tol + 1e-9) << "the full search finds " << capped << " m/s";
        if (cap > 0) {
          EXPECT_LE(found, cap + 1e-9);
        }
        EXPECT_EQ(results_(ch::QSEN, apex), velmora::eSenseCornering);
        EXPECT_GE(results_(ch::AX, apex), -0.001) << "the car holds the speed found";
        solver_->SegmentCorner(apex, 0, found, results_);
        EXPECT_NEAR(Speed(apex), found, 1e-9) << "the full search keeps the speed found";
      }
    }
    EXPECT_EQ(solver_->CornerEstimate(2, results_, 1).speed, 0) << "no estimate on the straight";
  }
  EXPECT_LT(estimateTrials, fullTrials / 2) << "the searches from the estimate bracket the limit sooner";
}

// The lap seeds each cornering search with the limits it has found on other radii (solver/CornerLimits.h):
// the limit on the radius between two radii met near, and the lateral acceleration fitted to limits met far
// off, with its spread. Seeded so, the search finds the full search's limit on several radii with and
// without downforce, to five tolerances: the limit a search finds moves by a few tolerances with the speed it
// starts from (each trial's state starts from the one before, and near the limit whether the car holds the
// speed depends on it), as the search from a guess already does. Between two radii met near the guess lies
// within a tenth of a metre a second of the limit and the search costs fewer trials than the full search.
TEST_F(Cornering, ASearchSeededByTheLimitsOfOtherRadiiFindsTheLimitOfTheFullSearch) {
  const double tol = Event().SSSCIterationTolerance();
  for (const double clA : {kClA, 0.0}) {
    velmora::Aero& aero = Event().AeroModule();
    aero.SetFixedCz(clA / kRefArea);
    aero.Refresh();
    for (const double radius : {30.0, 60.0, 120.0, 250.0}) {
      SCOPED_TRACE("radius " + std::to_string(radius) + " m, ClA " + std::to_string(clA) + " m2");
      // Three arcs, 10 % apart in radius, each between straights.
      const double radii[3] = {0.9 * radius, radius, 1.1 * radius};
      std::vector<solver_testing::TrackPiece> pieces{{300, 0}};
      for (const double r : radii) {
        pieces.push_back({3.14159265358979 / 2 * r, r});
        pieces.push_back({300, 0});
      }
      BuildTrack(pieces, 5);
      MakeSolver();
      const velmora::Track& track = Event().TrackModule();
      // A segment in the middle of each arc, and the full search's limit there.
      int32_t apex[3] = {0, 0, 0};
      double full[3] = {0, 0, 0};
      int64_t fullTrials = 0;
      for (int i = 0; i < 3; ++i) {
        int32_t first = 0, last = 0;
        for (int32_t s = 1; s <= track.SegmentCount(); ++s)
          if (std::fabs(track.SegmentInvRadius(s) - 1 / radii[i]) < 1e-9) (first == 0 ? first : last) = s;
        ASSERT_GT(last, first);
        apex[i] = (first + last) / 2;
        const int64_t before = solver_->CorneringTrials();
        solver_->SegmentCorner(apex[i], 0, 0, results_);
        if (i == 1) fullTrials = solver_->CorneringTrials() - before;
        full[i] = Speed(apex[i]);
      }
      const double k = track.SegmentInvRadius(apex[1]);
      const double here = track.SegmentDistance(apex[1]);
      const double far = here + 10 * velmora::Lap::CornerLimits::kReach;
      struct Case {
        const char* what;
        double distance;  ///< where the other two radii's limits were found
        bool fitted;
      };
      for (const Case& c : {Case{"two radii met near", here + 20, false}, Case{"two radii met far off", far, true}}) {
        SCOPED_TRACE(c.what);
        velmora::Lap::CornerLimits limits;
        limits.Keep(track.SegmentInvRadius(apex[0]), c.distance, full[0]);
        limits.Keep(track.SegmentInvRadius(apex[2]), c.distance, full[2]);
        const velmora::Lap::CornerGuess guess = limits.Guess(k, here);
        ASSERT_GT(guess.speed, 0);
        EXPECT_EQ(guess.fitted, c.fitted);
        const int64_t start = solver_->CorneringTrials();
        solver_->SegmentCorner(apex[1], 0, 0, results_, guess.speed, guess.spread);
        EXPECT_NEAR(Speed(apex[1]), full[1], 5 * tol + 1e-9) << "guessed " << guess.speed << " m/s";
        EXPECT_EQ(results_(ch::QSEN, apex[1]), velmora::eSenseCornering);
        if (!c.fitted) {
          EXPECT_NEAR(guess.speed, full[1], 0.1);
          EXPECT_LT(solver_->CorneringTrials() - start, fullTrials);
        }
      }
    }
  }
}

// A search from a guess first finds the speed the car holds on the segment alone, then tries the braking into
// it and the accelerating away from it there, and goes on down from it where one of those fails. On a plain
// arc, after a tighter arc (the braking into the segment fails at the speed the car holds on it) and before
// a tighter arc (the accelerating away does), guesses below and above the limit land within five tolerances
// of the full search; where the segments either side limit it, below the speed the car holds on the arc.
TEST_F(Cornering, ASearchFromAGuessTriesTheBrakingAndTheAccelerationAwayWhereTheCarHoldsTheSpeed) {
  const double tol = Event().SSSCIterationTolerance();
  constexpr double kArc = 60;  // [m]
  const double quarter = 3.14159265358979 / 2 * kArc;
  struct Case {
    const char* what;
    double before, after;  ///< radii of the short arcs before and after the segment's arc (0 a straight)
  };
  double plain = 0;
  for (const Case& c : {Case{"a plain arc", 0, 0}, Case{"after a tighter arc", 0.5 * kArc, 0},
                        Case{"before a tighter arc", 0, 0.5 * kArc}}) {
    SCOPED_TRACE(c.what);
    BuildTrack({{300, 0}, {20, c.before}, {quarter, kArc}, {20, c.after}, {300, 0}}, 5);
    MakeSolver();
    const velmora::Track& track = Event().TrackModule();
    // The arc's first segment after a tighter arc, its last before one, else its middle.
    int32_t first = 0, last = 0;
    for (int32_t s = 1; s <= track.SegmentCount(); ++s)
      if (std::fabs(track.SegmentInvRadius(s) - 1 / kArc) < 1e-9) (first == 0 ? first : last) = s;
    ASSERT_GT(last, first);
    const int32_t apex = c.before != 0 ? first : c.after != 0 ? last : (first + last) / 2;
    solver_->SegmentCorner(apex, 0, 0, results_);
    const double full = Speed(apex);
    if (c.before == 0 && c.after == 0) plain = full;
    else
      EXPECT_LT(full, plain - 5 * tol) << "the segment beside the arc limits the speed";
    for (const double offset : {-1.0, -0.05, 0.0, 0.05, 1.0}) {
      SCOPED_TRACE("guess " + std::to_string(offset) + " m/s off the limit");
      MakeSolver();  // nothing kept from the search before
      solver_->SegmentCorner(apex, 0, 0, results_, full + offset, 0.5);
      EXPECT_NEAR(Speed(apex), full, 5 * tol + 1e-9);
      EXPECT_EQ(results_(ch::QSEN, apex), velmora::eSenseCornering);
      EXPECT_GE(results_(ch::AX, apex), -0.001);
    }
  }
}

// A row of one segment between a straight and a tighter arc: the braking into it from the straight is tried, and
// the accelerating away into the tighter arc refuses the row's own steady limit and the speeds near it, so the
// search goes on down from it. Each speed is tried for the accelerating away first (a state or so) and for the
// braking into it (a few) only where the car can accelerate away: from guesses below, at and above the limit, the
// search lands on the full search's speed, and every braking test it tries follows an away test that held. A
// search that tries the braking first tries it on every speed the away test then refuses.
TEST_F(Cornering, ASpeedTheCarCannotAccelerateAwayFromIsNotTriedForTheBrakingIntoIt) {
  const double tol = Event().SSSCIterationTolerance();
  constexpr double kArc = 60;  // [m]
  BuildTrack({{300, 0}, {5, kArc}, {40, 0.5 * kArc}, {300, 0}}, 5);
  MakeSolver();
  const velmora::Track& track = Event().TrackModule();
  int32_t apex = 0;
  for (int32_t s = 1; s <= track.SegmentCount() && apex == 0; ++s)
    if (std::fabs(track.SegmentInvRadius(s) - 1 / kArc) < 1e-9) apex = s;
  ASSERT_GT(apex, 0);
  ASSERT_EQ(track.SegmentInvRadius(track.PreviousSegment(apex)), 0.0) << "entered from the straight";
  ASSERT_NEAR(track.SegmentInvRadius(track.NextSegment(apex)), 2 / kArc, 1e-9) << "left into the tighter arc";
  solver_->SegmentCorner(apex, 0, 0, results_);
  const double full = Speed(apex);
  int64_t refusals = 0;
  for (const double offset : {-0.5, 0.0, 0.5, 1.0}) {
    SCOPED_TRACE("guess " + std::to_string(offset) + " m/s off the limit");
    MakeSolver();  // nothing kept, nothing counted, from the search before
    solver_->SegmentCorner(apex, 0, 0, results_, full + offset, 0.5);
    EXPECT_NEAR(Speed(apex), full, 5 * tol + 1e-9);
    EXPECT_EQ(results_(ch::QSEN, apex), velmora::eSenseCornering);
    const velmora::Lap::LapSolver::CornerSearchCounts& n = solver_->CornerSearches();
    EXPECT_EQ(n.searchesFromCap, 0);
    EXPECT_GT(n.brakingTests, 0) << "the row is entered from the straight";
    EXPECT_LE(n.brakingTests, n.awayTests - n.awayRefusals) << "in " << n.awayTests << " away tests";
    refusals += n.awayRefusals;
  }
  EXPECT_GT(refusals, 0) << "the tighter arc refuses the accelerating away from some speed tried";
}

// A search from a guess off the limit brackets the speed the car holds on the segment alone and closes the
// bracket by secant steps on how far the refused states fall short of holding their speeds; a trial that
// falls well short is refused without waiting for its throttle and ride heights to settle. On arcs of three
// radii with and without downforce, from guesses below and above the limit with and without a spread, it
// lands within five tolerances of the full search at a speed the car holds, at the event's own state limit
// and at a high one. Over the table it takes a tenth fewer trials than halving would (the steps doubling
// away from the guess until one passes the full search's limit, then a halving for every doubling of the
// last step over the tolerance), and with 40 states allowed a trial its trials take fewer than 4 states on
// average: a refused state that runs on to the limit (its throttle swinging between two values) costs 40.
TEST_F(Cornering, ASearchFromAGuessOffTheLimitClosesOnItBySecantStepsAndRefusesAShortStateUnsettled) {
  const double tol = Event().SSSCIterationTolerance();
  struct Guess {
    double offset;  ///< the guess less the full search's answer [m/s]
    double spread;  ///< [m/s]
  };
  const Guess guesses[] = {{-3, 1}, {-2, 0.5}, {-1, 0.25}, {0.1, 0}, {1, 0.25}, {2, 0.5}, {3, 1}};
  for (const double stateLimit : {Event().SSGeneralValues(2), 40.0}) {
    SCOPED_TRACE("states a trial " + std::to_string(stateLimit));
    Event().SetSSGeneralValues(2, stateLimit);
    int64_t trials = 0;
    int64_t states = 0;
    double halving = 0;
    for (const double clA : {kClA, 0.0}) {
      velmora::Aero& aero = Event().AeroModule();
      aero.SetFixedCz(clA / kRefArea);
      aero.Refresh();
      for (const double radius : {40.0, 100.0, 250.0}) {
        SCOPED_TRACE("radius " + std::to_string(radius) + " m, ClA " + std::to_string(clA) + " m2");
        BuildTrack({{300, 0}, {3.14159265358979 / 2 * radius, radius}, {300, 0}}, 5);
        MakeSolver();
        const velmora::Track& track = Event().TrackModule();
        int32_t first = 0, last = 0;
        for (int32_t s = 1; s <= track.SegmentCount(); ++s)
          if (std::fabs(track.SegmentInvRadius(s) - 1 / radius) < 1e-9) (first == 0 ? first : last) = s;
        ASSERT_GT(last, first);
        const int32_t apex = (first + last) / 2;
        solver_->SegmentCorner(apex, 0, 0, results_);
        const double full = Speed(apex);
        for (const Guess g : guesses) {
          SCOPED_TRACE("guess " + std::to_string(g.offset) + " m/s off the limit, spread " + std::to_string(g.spread));
          MakeSolver();  // nothing kept from the search before
          const int64_t trialsBefore = solver_->CorneringTrials();
          const int64_t statesBefore = context_->counters.states;
          solver_->SegmentCorner(apex, 0, 0, results_, full + g.offset, g.spread);
          trials += solver_->CorneringTrials() - trialsBefore;
          states += context_->counters.states - statesBefore;
          EXPECT_NEAR(Speed(apex), full, 5 * tol + 1e-9);
          EXPECT_EQ(results_(ch::QSEN, apex), velmora::eSenseCornering);
          EXPECT_GE(results_(ch::AX, apex), -0.001) << "the car holds the speed found";
          // Halving: the steps from the guess until one passes the limit, then the last step halved down
          // to the tolerance.
          double stride = std::max(g.spread, tol);
          double v = full + g.offset;
          int32_t steps = 1;
          while (g.offset < 0 ? v <= full : v > full) {
            v += g.offset < 0 ? stride : -stride;
            stride *= 2;
            ++steps;
          }
          halving += steps + std::ceil(std::log2(stride / 2 / tol));
        }
      }
    }
    EXPECT_LT(static_cast<double>(trials), 0.9 * halving) << "the secant steps close the brackets sooner";
    if (stateLimit > 10) {
      EXPECT_LT(states, 4 * trials) << "refused states do not run on to the state limit";
    }
  }
}

// Each trial of a search starts from the last state the search found, held or refused, with its throttle and
// ride heights, rather than from the static ride heights: its states settle in fewer iterations, and where
// the car holds a speed is judged as well as before. On arcs of three radii with and without downforce, the
// search from the cap and from guesses below and above the limit, with trials so started and with every trial
// from the static ride heights, each lands within three tolerances of the car's settled steady limit (a state
// seeded with itself until it no longer moves) at a speed it holds (either way a search near the limit may
// end two tolerances below it), and the trials so started take a tenth fewer states.
TEST_F(Cornering, TrialsStartedFromTheLastStateFoundLandAtTheSettledLimitInFewerStates) {
  const double tol = Event().SSSCIterationTolerance();
  struct Guess {
    double offset;  ///< the guess less the settled limit [m/s]
    double spread;  ///< [m/s]
  };
  const Guess guesses[] = {{-3, 1}, {-0.3, 0}, {0, 0}, {0.3, 0}, {3, 1}, {25, 0}};
  int64_t trialStates[2] = {0, 0};
  int64_t trials[2] = {0, 0};
  for (const double clA : {kClA, 0.0}) {
    velmora::Aero& aero = Event().AeroModule();
    aero.SetFixedCz(clA / kRefArea);
    aero.Refresh();
    for (const double radius : {40.0, 100.0, 250.0}) {
      SCOPED_TRACE("radius " + std::to_string(radius) + " m, ClA " + std::to_string(clA) + " m2");
      BuildTrack({{300, 0}, {3.14159265358979 / 2 * radius, radius}, {300, 0}}, 5);
      MakeSolver();
      const velmora::Track& track = Event().TrackModule();
      int32_t first = 0, last = 0;
      for (int32_t s = 1; s <= track.SegmentCount(); ++s)
        if (std::fabs(track.SegmentInvRadius(s) - 1 / radius) < 1e-9) (first == 0 ? first : last) = s;
      ASSERT_GT(last, first);
      const int32_t apex = (first + last) / 2;
      const double limit = SteadyLimit(apex);
      for (const bool seeded : {false, true}) {
        SCOPED_TRACE(seeded ? "trials from the last state found" : "trials from the static ride heights");
        for (std::size_t g = 0; g <= std::size(guesses); ++g) {
          const bool fromCap = g == std::size(guesses);
          const double guess = fromCap ? 0.0 : limit + guesses[g].offset;
          SCOPED_TRACE(fromCap ? std::string("from the cap") : "from " + std::to_string(guess) + " m/s");
          MakeSolver({.cornerTrialsSeeded = seeded});  // nothing kept from the search before
          const int64_t statesBefore = solver_->CornerSearches().trialStates;
          const int64_t trialsBefore = solver_->CorneringTrials();
          solver_->SegmentCorner(apex, 0, 0, results_, guess, fromCap ? 0.0 : guesses[g].spread);
          trialStates[seeded] += solver_->CornerSearches().trialStates - statesBefore;
          trials[seeded] += solver_->CorneringTrials() - trialsBefore;
          EXPECT_NEAR(Speed(apex), limit, 3 * tol);
          EXPECT_EQ(results_(ch::QSEN, apex), velmora::eSenseCornering);
          EXPECT_GE(results_(ch::AX, apex), -0.001) << "the car holds the speed found";
        }
      }
    }
  }
  EXPECT_LT(static_cast<double>(trialStates[1]), 0.9 * static_cast<double>(trialStates[0]))
      << "in " << trials[1] << " trials, against " << trials[0] << " from the static ride heights";
}

// A row entered from a row of the same inputs is reached at its own steady speed (the braking back holds that
// row at it too), so a search there does not try the braking into it: from guesses below, at and above the
// limit, a search on the half circle's middle finds the full search's speed, in fewer states than the same
// search on the half circle's first row, whose braking from the straight before it is tried.
TEST_F(Cornering, ARowEnteredFromOneOfTheSameInputsIsNotTriedForTheBrakingIntoIt) {
  const double tol = Event().SSSCIterationTolerance();
  const velmora::Track& track = Event().TrackModule();
  int32_t first = 1;
  while (std::fabs(track.SegmentInvRadius(first) - 1 / kR) > 1e-9) ++first;
  const int32_t middle = first + 15;  // where the two quarters meet
  ASSERT_DOUBLE_EQ(track.SegmentInvRadius(middle), 1 / kR);
  ASSERT_EQ(track.SegmentInvRadius(first - 1), 0) << "the first row is entered from the straight";
  const auto search = [&](int32_t s, double guess, int64_t& states) {
    MakeSolver();  // nothing kept from the search before
    const int64_t before = context_->counters.states;
    solver_->SegmentCorner(s, 0, 0, results_, guess, 0.5);
    states = context_->counters.states - before;
    return Speed(s);
  };
  int64_t states = 0;
  const double full = search(middle, 0, states);
  ASSERT_NEAR(search(first, 0, states), full, 2 * tol + 1e-9) << "the braking from the straight is no limit";
  for (const double offset : {-0.5, 0.0, 0.5}) {
    SCOPED_TRACE("guess " + std::to_string(offset) + " m/s off the limit");
    int64_t middleStates = 0, firstStates = 0;
    EXPECT_NEAR(search(middle, full + offset, middleStates), full, 5 * tol + 1e-9);
    EXPECT_NEAR(search(first, full + offset, firstStates), full, 5 * tol + 1e-9);
    EXPECT_LT(middleStates, firstStates) << "the braking into the middle row is not tried";
  }
}

// Every state a cornering search evaluates is counted once, in one of its parts: the trials' own states (each
// with at least one planar balance), the braking into a trial row from the segment before (none where that
// segment has the same inputs) and the accelerating away into the segment after; a search from the cap down is
// counted as such, a search from a good guess is not. On the half circle's middle and first row, from the cap
// and from guesses at and above the limit, and from the cap on the tighter arc's first row (entered from the
// wider arc, so its full trials try the braking in).
TEST_F(Cornering, TheStatesOfACorneringSearchAreCountedOnceByWhatTheyWereFor) {
  const velmora::Track& track = Event().TrackModule();
  int32_t first = 1;
  while (std::fabs(track.SegmentInvRadius(first) - 1 / kR) > 1e-9) ++first;
  ASSERT_EQ(track.SegmentInvRadius(first - 1), 0) << "the first row is entered from the straight";
  const int32_t middle = first + 15;  // where the two quarters meet
  ASSERT_DOUBLE_EQ(track.SegmentInvRadius(middle - 1), 1 / kR);
  solver_->SegmentCorner(middle, 0, 0, results_);
  const double limit = Speed(middle);
  struct Case {
    const char* what;
    int32_t segment;
    double guess;  ///< [m/s], 0 for the search from the cap
    bool brakingTried;
  };
  const Case cases[] = {{"from the cap on the middle", middle, 0, false},
                        {"from the limit on the middle", middle, limit, false},
                        {"from above the limit on the middle", middle, limit + 1, false},
                        {"from the limit on the first row", first, limit, true},
                        {"from the cap on the tighter arc's first row", tighter_, 0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MakeSolver();  // nothing kept from the search before
    const int64_t states = context_->counters.states;
    const int64_t trials = solver_->CorneringTrials();
    solver_->SegmentCorner(c.segment, 0, 0, results_, c.guess);
    const velmora::Lap::LapSolver::CornerSearchCounts& n = solver_->CornerSearches();
    EXPECT_EQ(n.trialStates + n.brakingTestStates + n.awayTestStates, context_->counters.states - states);
    EXPECT_GE(n.trialStates, solver_->CorneringTrials() - trials) << "a trial takes a state at least";
    EXPECT_GE(n.trialBalances, n.trialStates) << "a state takes a balance at least";
    EXPECT_GT(n.awayTestStates, 0) << "the accelerating away is tried";
    EXPECT_EQ(n.brakingTestStates > 0, c.brakingTried);
    EXPECT_EQ(n.searchesFromCap, c.guess > 0 ? 0 : 1);
    EXPECT_EQ(n.apexStates + n.ownApexStates + n.ownApexSearches, 0) << "those the pass counts";
  }
}

// The speed the car could not hold in a search from a guess counts as refused in the next search on a
// segment with the same inputs: a search there from the limit found takes one trial (a fresh solver takes
// two) and finds the same speed. An arc of the same radius with more grip is not the same: its search from
// that limit finds its own higher limit, as its full search does.
TEST_F(Cornering, TheSpeedRefusedOnASegmentIsRefusedOnOneWithTheSameInputsOnly) {
  const double tol = Event().SSSCIterationTolerance();
  const std::array<int32_t, 2> arcs = TwoArcsOfGrip(1.1);
  ASSERT_GT(arcs[1], arcs[0]);
  solver_->SegmentCorner(arcs[1], 0, 0, results_);
  const double grippier = Speed(arcs[1]);
  solver_->SegmentCorner(arcs[0], 0, 0, results_);
  const double limit = Speed(arcs[0]);
  ASSERT_GT(grippier, limit + 10 * tol);

  const auto trialsFrom = [&](int32_t segment, double guess) {
    const int64_t before = solver_->CorneringTrials();
    solver_->SegmentCorner(segment, 0, 0, results_, guess);
    return solver_->CorneringTrials() - before;
  };
  MakeSolver();
  EXPECT_EQ(trialsFrom(arcs[0], limit), 2) << "a fresh solver tries the limit and a tolerance beside it";
  EXPECT_NEAR(Speed(arcs[0]), limit, 5 * tol + 1e-9);
  const double found = Speed(arcs[0]);
  EXPECT_EQ(trialsFrom(arcs[0] + 1, found), 1) << "the same inputs: the speed above was refused already";
  EXPECT_EQ(Speed(arcs[0] + 1), found);
  trialsFrom(arcs[1], limit);
  EXPECT_NEAR(Speed(arcs[1]), grippier, 5 * tol + 1e-9) << "more grip: a limit of its own";
}

// A braking row's start speed within its grip is bisected between its two ends; bisected again between the
// same two speeds it ends where it ended before, trying only the two speeds that end it, and exactly as a
// fresh bisection would. On another arc of the same radius with less grip the two speeds kept no longer
// bracket the start speed: that row's is its own fresh bisection's, not the one kept.
TEST_F(Cornering, ABrakingRowsStartSpeedBisectedAgainBetweenTheSameSpeedsIsTheFreshBisections) {
  const std::array<int32_t, 2> arcs = TwoArcsOfGrip(0.9);
  ASSERT_GT(arcs[1], arcs[0]);
  solver_->SegmentCorner(arcs[0], 0, 0, results_);
  const double limit = Speed(arcs[0]);
  // A row braking at 3 m/s² tried at no braking (as after an apex), entered at a tenth below the limit of
  // the first arc and started 6 % above it.
  const auto row = [&](int32_t segment, velmora::StateRequest& request, velmora::StateRow& state) {
    request = velmora::Lap::FillCorneringRequest(segment, 0);
    request.Sense = velmora::eSenseBraking;
    request.Speed = 0.9 * limit;
    request.DrivenWheelSpeed = request.Speed;
    request.AX = 0;
    state = {};
    ASSERT_TRUE(velmora::Lap::CalcState(*context_, request, state));
    state[ch::SP] = 1.06 * limit;
    state[ch::AX] = -3;
  };
  const auto bisected = [&](velmora::LapContext& context, int32_t segment, int64_t& states) {
    velmora::StateRequest request;
    velmora::StateRow state;
    row(segment, request, state);
    const int64_t before = context.counters.states;
    double accel = 0;
    velmora::Lap::BrakingEntryLimit(context, request, state, accel);
    states = context.counters.states - before;
    return accel;
  };
  int64_t freshStates = 0, states = 0;
  double fresh[2] = {0, 0};
  for (int i = 0; i < 2; ++i) {
    velmora::LapContext own(engine_.Run(), Event(), *powertrain_);
    fresh[i] = bisected(own, arcs[i], freshStates);
    ASSERT_LT(fresh[i], 0) << "the row brakes less than it was given";
  }
  ASSERT_NE(fresh[0], fresh[1]) << "the arcs' grip must tell their rows apart";
  EXPECT_EQ(bisected(*context_, arcs[0], states), fresh[0]);
  EXPECT_EQ(states, freshStates);
  EXPECT_EQ(bisected(*context_, arcs[0], states), fresh[0]);
  EXPECT_EQ(states, 3) << "the start speed, then the two speeds that ended the bisection before";
  EXPECT_EQ(bisected(*context_, arcs[1], states), fresh[1]);
}

namespace {

/// The shortcuts of a braking row's start-speed bisection that bisects to the tolerance every time: no stop at a
/// certain refusal, no guess from a near row's limit (nor the speed tried before an unguessed bisection).
constexpr velmora::LapShortcuts kFullBisection{.entryRefusalEarly = false, .entryLimitGuessed = false};

/// What a braking row's entry check answers, and the states it took.
struct EntryOutcome {
  bool accepted;
  double accel;
  int64_t states;
};

/// The entry check of a braking row on `arc` from a state at 0.9 of the arc's `limit` speed, the row started
/// at `startFactor` times the limit against `resistance`.
EntryOutcome BrakingEntryOf(velmora::LapContext& context, int32_t arc, double limit, double startFactor,
                            double resistance) {
  velmora::StateRequest request = velmora::Lap::FillCorneringRequest(arc, 0);
  request.Sense = velmora::eSenseBraking;
  request.Speed = 0.9 * limit;
  request.DrivenWheelSpeed = request.Speed;
  velmora::StateRow state{};
  EXPECT_TRUE(velmora::Lap::CalcState(context, request, state));
  state[ch::SP] = startFactor * limit;
  state[ch::AX] = -30;
  state[ch::XR] = resistance;
  const int64_t before = context.counters.states;
  EntryOutcome o{};
  o.accepted = velmora::Lap::BrakingEntryLimit(context, request, state, o.accel);
  o.states = context.counters.states - before;
  return o;
}

/// Walks a braking row's resistance across its refusal for each start factor: growing by half from none until
/// `accepts(startFactor, resistance)` refuses, then in 24 steps between the last two, then `bisections` halvings
/// down to the resistance at which the row turns refused.
template <typename Accepts>
void WalkResistancesAcrossTheRefusal(const Accepts& accepts, int bisections) {
  for (const double startFactor : {1.05, 1.08, 1.125}) {
    double below = 0, above = 0;
    for (double resistance = 0; resistance < 2e5; resistance = resistance == 0 ? 250 : 1.5 * resistance) {
      if (!accepts(startFactor, resistance)) {
        above = resistance;
        break;
      }
      below = resistance;
    }
    ASSERT_GT(above, below) << "the row is refused with resistance enough";
    for (int k = 1; k < 24; ++k) accepts(startFactor, below + (above - below) * k / 24);
    for (int k = 0; k < bisections; ++k) {
      const double middle = 0.5 * (below + above);
      (accepts(startFactor, middle) ? below : above) = middle;
    }
  }
}

}  // namespace

// A braking row whose start-speed bisection stops once no speed below the one refused last could be braked
// from (the braking up to it less than the row slows by without its brakes) refuses exactly the rows the
// bisection to the tolerance refuses, and takes the same braking for every row it accepts; bisected again
// from where it stopped, it refuses again. Rows from a twentieth to an eighth faster at their start than at
// their end, with resistances from none to far beyond the brakes (the least braking the row can have
// crossing the braking it needs), each in a context of its own.
TEST_F(Cornering, ABrakingRowsStartSpeedBisectionStoppedAtACertainRefusalGivesTheFullBisectionsAnswer) {
  const std::array<int32_t, 2> arcs = TwoArcsOfGrip(0.9);
  solver_->SegmentCorner(arcs[0], 0, 0, results_);
  const double limit = Speed(arcs[0]);
  using Outcome = EntryOutcome;
  const auto check = [&](velmora::LapContext& context, double startFactor, double resistance) {
    return BrakingEntryOf(context, arcs[0], limit, startFactor, resistance);
  };
  int accepted = 0, refused = 0, shorter = 0;
  const auto compare = [&](double startFactor, double resistance) {
    SCOPED_TRACE("start " + std::to_string(startFactor) + " x limit, resistance " + std::to_string(resistance));
    velmora::LapContext full(engine_.Run(), Event(), *powertrain_, nullptr, kFullBisection);
    const Outcome want = check(full, startFactor, resistance);
    velmora::LapContext early(engine_.Run(), Event(), *powertrain_, nullptr, {.entryLimitGuessed = false});
    const Outcome got = check(early, startFactor, resistance);
    EXPECT_EQ(got.accepted, want.accepted);
    EXPECT_LE(got.states, want.states);
    if (want.accepted) {
      EXPECT_EQ(got.accel, want.accel);
      EXPECT_EQ(got.states, want.states) << "an accepted row is bisected to the tolerance";
      ++accepted;
    } else {
      shorter += got.states < want.states && got.states > 1;
      ++refused;
    }
    // The same row again, in the context that kept where its bisection stopped, and with no resistance (it
    // then brakes from the speed the full bisection ends at, whatever was kept).
    const Outcome again = check(early, startFactor, resistance);
    EXPECT_EQ(again.accepted, want.accepted);
    if (want.accepted) {
      EXPECT_EQ(again.accel, want.accel);
    }
    const Outcome free = check(early, startFactor, 0);
    velmora::LapContext freeFull(engine_.Run(), Event(), *powertrain_, nullptr, kFullBisection);
    const Outcome freeWant = check(freeFull, startFactor, 0);
    EXPECT_TRUE(freeWant.accepted);
    EXPECT_TRUE(free.accepted);
    EXPECT_EQ(free.accel, freeWant.accel);
    return want.accepted;
  };
  // Resistances growing by half until the row is refused, then in 24 steps between the last two: the least
  // braking then falls through the speeds the bisection tries.
  WalkResistancesAcrossTheRefusal(compare, 0);
  EXPECT_GT(accepted, 2);
  EXPECT_GT(refused, 2);
  EXPECT_GT(shorter, 2) << "refusals certain part way through the bisection";
}

// A braking row refused at its first try (braking as hard as its grip and the brakes' roll-off allow, weighed at a
// deceleration far beyond the car's) is searched with states whose forces give the deceleration asked: it ends
// at the most deceleration the car holds there, within a tolerance of one it does not hold, its state the state of
// the row asked to hold that deceleration, bit for bit (at the arc's limit the car can only coast, decelerating
// more than asked), and its neighbour left as it was (QSYN 3). Below a braking
// row and into an apex, at speeds up to the arc's limit, with and without anti-lock brakes; asked only whether the
// car can brake into the row above at all (the cornering search's test), it ends at the first deceleration held,
// in fewer states; beyond the arc's limit while braking, it is refused.
TEST_F(Cornering, ABrakingRowRefusedAtItsFirstTryBrakesAsHardAsItHoldsBrakingAsItNeeds) {
  const std::array<int32_t, 2> arcs = TwoArcsOfGrip(0.9);
  solver_->SegmentCorner(arcs[0], 0, 0, results_);
  const double limit = Speed(arcs[0]);
  const double tol = Event().SSAXIterationTolerance();
  ASSERT_GT(tol, 0);
  const int32_t row = arcs[0];
  velmora::Chassis& chassis = Event().ChassisModule();
  for (const bool abs : {false, true}) {
    chassis.SetIsABS(abs);
    for (const int32_t sense : {velmora::eSenseBraking, velmora::eSenseCornering}) {
      for (const double factor : {0.9, 0.97, 1.0}) {
        SCOPED_TRACE(std::string(abs ? "ABS" : "no ABS") + ", sense " + std::to_string(sense) + " above at " +
                     std::to_string(factor) + " x the limit");
        velmora::LapContext context(engine_.Run(), Event(), *powertrain_);
        const velmora::StateRow n = RowAbove(context, row, factor * limit, sense);
        const BrakedRow o = BrakeInto(n, row, -1000);
        ASSERT_TRUE(o.solved);
        EXPECT_EQ(o.status, velmora::eSegmentIterating);
        EXPECT_EQ(o.row[ch::QSYN], 3);
        EXPECT_LE(o.ax, 0);
        velmora::StateRow held{};
        ASSERT_TRUE(HoldsBraking(n, row, o.ax, held));
        for (std::size_t k = 1; k < held.size(); ++k) {
          if (k != ch::QSYN) {
            ASSERT_EQ(testing_support::Bits(held[k]), testing_support::Bits(o.row[k])) << "channel " << k;
          }
        }
        EXPECT_LE(o.row[ch::AX], o.ax + 0.001) << "the forces give at least the deceleration found";
        velmora::StateRow beyond{};
        EXPECT_FALSE(HoldsBraking(n, row, o.ax - tol, beyond)) << "ended more than a tolerance short of the limit";
        const BrakedRow any = BrakeInto(n, row, -1000, true);
        ASSERT_TRUE(any.solved);
        EXPECT_EQ(any.ax, 0) << "no deceleration, the least it can brake";
        EXPECT_LT(any.states, o.states);
        // Tried first at the row above's own deceleration, as the braking back and the cornering search try it.
        EXPECT_TRUE(BrakeInto(n, row, n[ch::AX], true).solved);
      }
    }
    velmora::LapContext context(engine_.Run(), Event(), *powertrain_);
    velmora::StateRow fast = RowAbove(context, row, limit);
    fast[ch::SP] *= 1.3;
    fast[ch::SPT] *= 1.3;
    EXPECT_FALSE(BrakeInto(fast, row, -1000).solved) << "beyond the arc's limit";
  }
  chassis.SetIsABS(false);
}

// A braking row with no kept limit near it first tries the least speed of its start-speed bisection's grid that
// it can brake up to: it refuses exactly the rows the bisection to the tolerance refuses, at two states (the
// start speed and that speed), and takes the same braking for every row it accepts, at one state more than
// without that try at most. Rows from a twentieth to an eighth faster at their start than at their end, with
// resistances stepped across the refusal and then bisected down to where the row turns refused (the least
// braking the row can have then crosses the speeds of the grid, the last of them beside the limit), each in
// fresh contexts.
TEST_F(Cornering, ABrakingRowsRefusalTriedAtTheLeastSpeedItCanBrakeUpToIsTheFullBisectionsRefusal) {
  const std::array<int32_t, 2> arcs = TwoArcsOfGrip(0.9);
  solver_->SegmentCorner(arcs[0], 0, 0, results_);
  const double limit = Speed(arcs[0]);
  int accepted = 0, refused = 0, cheaper = 0;
  const auto compare = [&](double startFactor, double resistance) {
    SCOPED_TRACE("start " + std::to_string(startFactor) + " x limit, resistance " + std::to_string(resistance));
    velmora::LapContext full(engine_.Run(), Event(), *powertrain_, nullptr, kFullBisection);
    const EntryOutcome want = BrakingEntryOf(full, arcs[0], limit, startFactor, resistance);
    velmora::LapContext untried(engine_.Run(), Event(), *powertrain_, nullptr, {.entryRefusalTried = false});
    const EntryOutcome before = BrakingEntryOf(untried, arcs[0], limit, startFactor, resistance);
    velmora::LapContext tried(engine_.Run(), Event(), *powertrain_);
    const EntryOutcome got = BrakingEntryOf(tried, arcs[0], limit, startFactor, resistance);
    EXPECT_EQ(got.accepted, want.accepted);
    if (want.accepted) {
      EXPECT_EQ(got.accel, want.accel);
      EXPECT_LE(got.states, before.states + 1) << "the speed tried costs one state at most";
      ++accepted;
    } else {
      EXPECT_LE(got.states, 2) << "the start speed and the speed tried";
      cheaper += got.states < before.states;
      ++refused;
    }
    return want.accepted;
  };
  // Down to the resistance at which the row turns refused: the speed tried there lies just above the limit.
  WalkResistancesAcrossTheRefusal(compare, 40);
  EXPECT_GT(accepted, 2);
  EXPECT_GT(refused, 2);
  EXPECT_GT(cheaper, 2) << "refusals settled before the bisection would have settled them";
}

// A braking row's start-speed bisection guessed from the limit kept from a row on the same curvature between
// speeds within the tolerance of its own ends gives the full bisection's answer: rows a few thousandths of the
// limit apart at their start solved in turn, accepted (no resistance) and refused (a resistance the row cannot
// brake against), and a row after the limit kept was moved by a fraction of the tolerance to many tolerances
// either way, where the two speeds tried refuse the guess and the row is bisected in full. Where the guess
// holds it costs the start speed and the two speeds that end the bisection.
TEST_F(Cornering, ABrakingRowsStartSpeedBisectionGuessedFromANearRowsLimitIsTheFullBisection) {
  const std::array<int32_t, 2> arcs = TwoArcsOfGrip(0.9);
  solver_->SegmentCorner(arcs[0], 0, 0, results_);
  const double limit = Speed(arcs[0]);
  const double tol = Event().SSSCIterationTolerance();
  using Outcome = EntryOutcome;
  const auto check = [&](velmora::LapContext& context, double startFactor, double resistance) {
    return BrakingEntryOf(context, arcs[0], limit, startFactor, resistance);
  };
  const auto full = [&](double startFactor, double resistance) {
    velmora::LapContext context(engine_.Run(), Event(), *powertrain_, nullptr, kFullBisection);
    return check(context, startFactor, resistance);
  };
  const auto expectSame = [](const Outcome& got, const Outcome& want) {
    EXPECT_EQ(got.accepted, want.accepted);
    if (want.accepted) {
      EXPECT_EQ(got.accel, want.accel);
    }
  };
  const double factors[] = {1.06, 1.0601, 1.0603, 1.0602, 1.0599, 1.0605, 1.0597};
  for (const double resistance : {0.0, 1e6}) {
    SCOPED_TRACE("resistance " + std::to_string(resistance));
    velmora::LapContext context(engine_.Run(), Event(), *powertrain_);
    int guessed = 0;
    for (const double f : factors) {
      SCOPED_TRACE("start " + std::to_string(f) + " x limit");
      const Outcome want = full(f, resistance);
      const Outcome got = check(context, f, resistance);
      expectSame(got, want);
      guessed += want.accepted && got.states == 3;
    }
    if (resistance == 0) {
      ASSERT_TRUE(full(factors[0], 0).accepted);
      EXPECT_GT(full(factors[0], 0).states, 5) << "a bisection, not a guess";
      EXPECT_GT(guessed, 2) << "the rows after the first are guessed from a row before";
    }
  }
  for (const double shift : {0.3 * tol, -0.3 * tol, 0.6 * tol, -0.6 * tol, 1.5 * tol, -1.5 * tol, 10 * tol, -10 * tol}) {
    SCOPED_TRACE("limit moved by " + std::to_string(shift) + " m/s");
    velmora::LapContext context(engine_.Run(), Event(), *powertrain_);
    check(context, factors[0], 0);
    for (velmora::LapContext::EntryLimit& l : context.entryLimits)
      if (l.known) l.limit += shift;
    for (velmora::LapContext::EntryBracket& b : context.entryBrackets) b = {};
    expectSame(check(context, factors[1], 0), full(factors[1], 0));
  }
}

// A cornering trial whose states start from what a kept trial's started from (the segment's inputs and length,
// the request and the row, the place aside) takes that trial's states, with its own place. A full search on an
// arc, then searches from the limit it found at two other segments of the arc, on an arc of the same radius cut
// into longer segments and on one of less grip: every row is the row of the searches each trial of which
// evaluates its own states, bit for bit, in every channel of the table. The second search from the limit on the
// arc takes every trial from the first's; the full search, the longer segments and the lesser grip take none (a
// trial taken there would time the row at another length or hold it at another grip).
TEST_F(Cornering, ATrialStartedWhereAKeptOneStartedEndsWhereItsOwnStatesEndBitForBit) {
  const double quarter = 3.14159265358979 / 2 * kR;
  BuildTrack({{300, 0}, {quarter, kR}, {300, 0}, {1.05 * quarter, kR}, {300, 0}, {quarter, kR, 0.95}, {300, 0}}, 10);
  // A segment in the middle of each arc.
  std::vector<int32_t> arcs;
  {
    MakeSolver();
    const velmora::Track& track = Event().TrackModule();
    int32_t first = 0;
    for (int32_t s = 1; s <= track.SegmentCount(); ++s) {
      const bool onArc = track.SegmentInvRadius(s) != 0;
      if (onArc && first == 0) first = s;
      if (!onArc && first != 0) {
        arcs.push_back((first + s) / 2);
        first = 0;
      }
    }
    ASSERT_EQ(arcs.size(), 3u);
    ASSERT_NE(track.SegmentLength(arcs[0]), track.SegmentLength(arcs[1]));
  }
  enum class Taken { kNone, kAll, kAny };
  struct Search {
    const char* what;
    int32_t segment;
    bool fromLimit;  ///< from the limit the full search found, else from the cap
    Taken taken;     ///< which trials are taken from those kept
  };
  const Search searches[] = {{"the full search", arcs[0], false, Taken::kNone},
                             {"from its limit three segments on", arcs[0] + 3, true, Taken::kAny},
                             {"from its limit four segments back", arcs[0] - 4, true, Taken::kAll},
                             {"longer segments", arcs[1], true, Taken::kNone},
                             {"less grip", arcs[2], true, Taken::kNone}};
  const auto searchAll = [&](bool kept) {
    MakeSolver({.cornerTrialsKept = kept});
    double limit = 0.0;
    for (const Search& search : searches) {
      SCOPED_TRACE(search.what);
      const int64_t trials = solver_->CorneringTrials();
      const int64_t keptTrials = solver_->CornerSearches().keptTrials;
      const int64_t trialStates = solver_->CornerSearches().trialStates;
      solver_->SegmentCorner(search.segment, 0, 0, results_, search.fromLimit ? limit : 0.0);
      EXPECT_EQ(results_(ch::QSEN, search.segment), velmora::eSenseCornering);
      if (!search.fromLimit) limit = Speed(search.segment);
      const int64_t taken = solver_->CornerSearches().keptTrials - keptTrials;
      if (!kept || search.taken == Taken::kNone) {
        EXPECT_EQ(taken, 0);
        EXPECT_GT(solver_->CornerSearches().trialStates, trialStates);
      } else if (search.taken == Taken::kAll) {
        EXPECT_EQ(taken, solver_->CorneringTrials() - trials);
        EXPECT_EQ(solver_->CornerSearches().trialStates, trialStates);
      }
    }
    return Table();
  };
  const std::vector<double> own = searchAll(false);
  const std::vector<double> kept = searchAll(true);
  ASSERT_EQ(kept.size(), own.size());
  int32_t differ = 0;
  std::string where;
  for (std::size_t i = 0; i < own.size(); ++i)
    if (std::memcmp(&own[i], &kept[i], sizeof(double)) != 0 && ++differ <= 5)
      where += " row " + std::to_string(i / ch::kCount + 1) + " channel " + std::to_string(i % ch::kCount + 1);
  EXPECT_EQ(differ, 0) << where;
}

TEST_F(Cornering, TheCarCanAccelerateAwayIntoATighterSegment) {
  const int32_t apex = tighter_ - 1;
  solver_->SegmentCorner(apex, 0, 0, results_);
  const double v = Speed(apex);
  // Held back below its own arc's limit so that the tighter arc can be entered.
  EXPECT_LT(v, 1.005 * FrictionLimit(0.9 * kR));
  EXPECT_EQ(solver_->SegmentAccelerate(tighter_, results_), velmora::eSegmentSolved);
  EXPECT_GE(results_(ch::AX, tighter_), -0.001);
}

TEST_F(Cornering, OnAStraightTheSearchFindsTheSpeedWhereDragAndRollingResistanceTakeTheThrust) {
  solver_->SegmentCorner(5, 0, 0, results_);
  const double v = Speed(5);
  // Top gear at a flat torque: thrust = T G eta / r = rho (CdA + Crr ClA) v² / 2 + Crr m g.
  const velmora::Gearbox& gearbox = Event().GearboxModule();
  const double thrust = kTorque * gearbox.OverallRatio(gearbox.ChangeGearCount()) * gearbox.MechanicalEfficiency() /
                        (kRadius / 1000);
  const double crr = RollingResistance();
  const double top = std::sqrt((thrust - crr * Mass() * kG) / (0.5 * Density() * (kCdA + crr * kClA)));
  EXPECT_NEAR(v, top, 0.02 * top);
  EXPECT_NEAR(results_(ch::AX, 5), 0, 0.05);
}

TEST_F(Cornering, RefusalsNameTheSegment) {
  const std::string where = velmora::Lap::SegmentReferenceText(engine_.Units(), Event().TrackModule(), middle_);
  struct Case {
    const char* what;
    double mu;
    double tolerance;
    std::string text;
  };
  for (const Case& c :
       {Case{"no grip", 0.005, 0.01,
             "Unreasonably low cornering speed on " + where + ". Check that car data is phsyically reasonable"},
        Case{"no tolerance", kMu, 0.0,
             "The cornering speed tolerance (SSSCIterationTolerance) must be above 0 m/s, not 0.000000"}}) {
    SCOPED_TRACE(c.what);
    for (int32_t p = velmora::ePosFL; p <= velmora::ePosRR; ++p)
      SetFriction(Event().TyreSetModule().Tyres(p), c.mu);
    Event().TyreSetModule().Refresh();
    Event().SetSSSCIterationTolerance(c.tolerance);
    context_->Refresh();
    const auto r = testing_support::Catch([&] { solver_->SegmentCorner(middle_, 0, 0, results_); });
    EXPECT_EQ(r.number, velmora::err::kDerivedTablesFailed);
    EXPECT_EQ(r.source, "Lap.SegmentCorner");
    EXPECT_EQ(r.description, c.text);
  }
}

}  // namespace
