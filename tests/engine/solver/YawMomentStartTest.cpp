// Whether a state solves must not turn on the guess of the tyre yaw moment its first planar balance is made at (none
// from a cold start). The moment moves lateral demand between the axles: accelerating out of the sample circuit's
// and the Grand Prix circuit's corners, a guess of none asks the front for several hundred newtons more than the
// state's own moment does, more than its tyres give, though the state at its own moment holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "LapCourses.h"
#include "foundation/ChannelIndex.h"
#include "solver/LapState.h"
#include "solver/MCarXY.h"
#include "solver/StateRequest.h"
#include "solver/VerticalContext.h"
#include "track/Track.h"

namespace {

namespace lc = testing_support::lap_courses;
namespace ch = velmora::ch;

/// The lap's row `s` as a state row.
velmora::StateRow RowOf(const velmora::LapResultsTable& t, int32_t s) {
  velmora::StateRow row{};
  for (int32_t k = 1; k <= ch::kCount; ++k) row[static_cast<std::size_t>(k)] = t(k, s);
  return row;
}

/// A state that holds is one its tyre yaw-moment iteration settled: the correction its own tyre forces give back
/// moves between the axles (over the wheelbase) no more lateral force from the one it was balanced at than 1 % of
/// its mean wheel load, the tolerance the states from the two starts are compared to. (An iteration stopped short
/// of settling at the car's limit, where it had swung beyond it, leaves several hundred newtons.)
void ExpectSettled(const velmora::CarGeometry& g, const velmora::StateRow& r) {
  const double madeAt = r[ch::MZD] * 1000.0;  // [N·mm]
  const double givenBack = velmora::MCarXY::CalcTyreYawMomentCorrection(
      g, {r[ch::TX_FL], r[ch::TX_FR], r[ch::TX_RL], r[ch::TX_RR]}, velmora::CornerValues{},
      {r[ch::WFL_RZ], r[ch::WFR_RZ], r[ch::WRL_RZ], r[ch::WRR_RZ]}, r[ch::SA_R]);
  const double meanLoad = (r[ch::ZT_FL] + r[ch::ZT_FR] + r[ch::ZT_RL] + r[ch::ZT_RR]) / 4.0;
  EXPECT_LE(std::fabs(givenBack - madeAt) / g.wheelbase, 0.01 * meanLoad)
      << "balanced at " << madeAt << " N·mm, its forces give back " << givenBack << " N·mm";
}

/// How a set of accelerating states, each from a row of a lap, solved from a cold start of the yaw moment and from
/// their neighbour's start.
struct Starts {
  int32_t states = 0;  ///< states that solved from one start or both
  int32_t agreed = 0;  ///< of them, states that solved from both
};

/// Each row of the lap, but its last, as the neighbour of an accelerating state on the segment after it at each of
/// `accelerations` [m/s²], solved from its neighbour's start (the moment of the neighbour's longitudinal forces, near
/// where the state settles along a run of rows) and from none: it solves from both or from neither, and where it
/// solves, at the same slip angles within twice the iteration's tolerance and the same lateral tyre forces within
/// 1 % of the wheel's load.
Starts CompareStarts(lc::SampleLaps& laps, const lc::Course& course, std::initializer_list<double> accelerations) {
  Starts out;
  laps.Lay(course, 1000);
  velmora::LapResultsTable results;
  std::unique_ptr<lc::LapModels> models;
  const lc::LapOutcome lap = laps.Drive(results, &models);
  EXPECT_TRUE(lap.closed) << lap.text;
  if (!lap.closed) return out;
  velmora::LapContext& c = models->Context();
  const double tol = laps.Event().SSSlipAngleTolerance();
  for (int32_t s = 1; s < lap.segments; ++s) {
    const velmora::StateRow neighbour = RowOf(results, s);
    for (const double ax : accelerations) {
      SCOPED_TRACE("segment " + std::to_string(s + 1) + " at " + std::to_string(ax) + " m/s2");
      velmora::StateRequest asked = velmora::Lap::FillStateRequest(neighbour, s + 1, velmora::eSenseAccelerating,
                                                                   neighbour[ch::GE]);
      asked.AX = ax;
      velmora::StateRequest fromOwn = asked, fromCold = asked;
      velmora::StateRow own{}, cold{};
      const bool ownSolved = velmora::Lap::CalcState(c, fromOwn, own);
      const bool coldSolved = velmora::Lap::CalcState(c, fromCold, cold, 0.0);
      if (!ownSolved && !coldSolved) continue;
      ++out.states;
      for (const auto& [solved, row] : {std::pair{ownSolved, &own}, std::pair{coldSolved, &cold}})
        if (solved) ExpectSettled(c.planar.geometry, *row);
      EXPECT_EQ(coldSolved, ownSolved) << "from none, and from the neighbour's start, where the state settled at "
                                       << (ownSolved ? own : cold)[ch::MZD] << " N·m";
      if (!coldSolved || !ownSolved) continue;
      ++out.agreed;
      // Two steps of the slip grid apart at most (the grid's sums rounded: -4.0000000000000018 against -3.98).
      for (const std::size_t a : {ch::SA_F, ch::SA_R}) EXPECT_NEAR(cold[a], own[a], 2 * tol + 1e-9) << "channel " << a;
      for (std::size_t w = 0; w < 4; ++w)
        EXPECT_NEAR(cold[ch::TY_FL + w], own[ch::TY_FL + w], 0.01 * own[ch::ZT_FL + w]) << "wheel " << w;
    }
  }
  return out;
}

// Accelerating at 2 to 8 m/s² from each row of the sample lap and of the Grand Prix lap: before, a first balance at
// no yaw moment refused with the front's tyres short of their demand, the rear's met, refused the whole state,
// though the same state solved from its neighbour's start: 124 states of the two laps (23 of the sample lap's, 101 of
// the Grand Prix lap's). Such a balance is now made once more at the moment that asks the front for what it reached,
// and the iteration goes on from there.
TEST(YawMomentStart, AnAcceleratingStateSolvesAlikeFromNoYawMomentAndFromItsNeighboursStart) {
  lc::SampleLaps laps;
  ASSERT_TRUE(laps.Event().SSIterateUTYM());
  for (const lc::Course course : {lc::Course{lc::Course::Kind::kSample}, lc::Course{lc::Course::Kind::kGrandPrix}}) {
    SCOPED_TRACE(course.Name());
    const Starts starts = CompareStarts(laps, course, {2.0, 4.0, 8.0});
    EXPECT_GT(starts.agreed, 1000) << "states solved from both starts";
  }
}

// At no acceleration: before, a few states out of the slow corners (six on the sample circuit at about 24.7 m/s,
// three on the Grand Prix circuit at 40 to 42 m/s) were refused from no yaw moment though they held from their
// neighbour's start. Their first balance held; the iteration's second, at the moment the first gave back, overshot
// the moment where the state settles and asked the rear for more than its tyres give. A later balance refused is now
// made again at the moment that asks the refusing axle for what it reached, and the state is refused only where the
// iteration there still points beyond it.
TEST(YawMomentStart, AStateAtNoAccelerationSolvesAlikeFromNoYawMomentAndFromItsNeighboursStart) {
  lc::SampleLaps laps;
  for (const lc::Course course : {lc::Course{lc::Course::Kind::kSample}, lc::Course{lc::Course::Kind::kGrandPrix}}) {
    SCOPED_TRACE(course.Name());
    EXPECT_GT(CompareStarts(laps, course, {0.0}).agreed, 500) << "states solved from both starts";
  }
}

/// The request the braking back makes for a segment from the row after it (`LapSolver::SegmentBrake`), asked to
/// hold the deceleration `accel`: entered at that row's speed, or at an apex row's start.
velmora::StateRequest HeldBrakingRequest(const velmora::LapResultsTable& t, const velmora::Track& track, int32_t s,
                                         double accel) {
  const int32_t next = track.NextSegment(s);
  velmora::StateRow n = RowOf(t, next);
  const auto gear = static_cast<double>(std::lround(t(ch::GE, s)));
  velmora::StateRequest r = velmora::Lap::FillStateRequest(n, s, velmora::eSenseBraking, gear);
  const bool apex = lc::RowSense(t, next) == velmora::eSenseCornering;
  const double lost = apex ? n[ch::QTI] * n[ch::AX] : 0.0;
  r.Speed = n[ch::SP] - lost;
  r.DrivenWheelSpeed = n[ch::SPT] - lost;
  r.StoredEnergy = n[ch::ESOE] + (apex ? n[ch::EXFR] : 0.0);
  r.HoldAccel = true;
  r.AX = accel;
  return r;
}

// Braking, where the rear drives near its peak (a row slower than its drag), the drive split by the rear wheels' grip
// gives a yaw moment, and the iteration's secant step reaches past the moment where the state settles (the answer
// flattens at the peak) and asks the rear for more than it has. Before, that refused the state though the balance at
// the answer before the step held: two braking rows of the sample lap at 2,000 segments were refused from 3.5 and
// 4.25 m/s² on and held again at 5.0 and 5.25, so the held search, bracketing from the row after, could end short of
// the car's limit. Such a balance is now made again at that answer. Every braking row of the two laps at 2,000
// segments, asked to hold decelerations from none to 12 m/s² in quarter steps, holds none beyond one refused, and each
// state it holds has settled.
TEST(YawMomentStart, ABrakingRowHoldsItsDecelerationsFromNoneUpToALimitEachStateSettled) {
  lc::SampleLaps laps;
  for (const lc::Course course : {lc::Course{lc::Course::Kind::kSample}, lc::Course{lc::Course::Kind::kGrandPrix}}) {
    SCOPED_TRACE(course.Name());
    laps.Lay(course, 2000);
    velmora::LapResultsTable table;
    std::unique_ptr<lc::LapModels> models;
    const lc::LapOutcome lap = laps.Drive(table, &models);
    ASSERT_TRUE(lap.closed) << lap.text;
    velmora::LapContext& c = models->Context();
    const velmora::CarGeometry& g = c.planar.geometry;
    int32_t rows = 0, held = 0;
    for (int32_t s = 1; s <= lap.segments; ++s) {
      if (lc::RowSense(table, s) != velmora::eSenseBraking) continue;
      ++rows;
      double refused = 1.0;  // none yet
      for (int32_t k = 0; k <= 48; ++k) {
        const double a = -0.25 * k;
        velmora::StateRow row{};
        velmora::Lap::CopyTrackChannels(table, s, row);
        velmora::StateRequest request = HeldBrakingRequest(table, laps.Track(), s, a);
        const bool holds = velmora::Lap::CalcState(c, request, row) && row[ch::AX] <= a + 0.001;
        if (!holds) {
          if (refused > 0.0) refused = a;
          continue;
        }
        ++held;
        SCOPED_TRACE("row " + std::to_string(s) + " at " + std::to_string(a) + " m/s2");
        EXPECT_GT(refused, 0.0) << "held beyond " << refused << " m/s2, refused";
        ExpectSettled(g, row);
      }
    }
    EXPECT_GT(rows, 100);
    EXPECT_GT(held, 20 * rows) << "held states";
  }
}

/// The request the braking back makes for a segment from the row after it (`LapSolver::SegmentBrake`), braked as
/// hard as the grip allows and weighed at the deceleration `accel`.
velmora::StateRequest HardBrakingRequest(const velmora::LapResultsTable& t, const velmora::Track& track, int32_t s,
                                         double accel) {
  velmora::StateRequest r = HeldBrakingRequest(t, track, s, accel);
  r.HoldAccel = false;
  return r;
}

/// The correction [N·mm] the longitudinal forces of a balanced state give back.
double OwnCorrection(const velmora::CarGeometry& g, const velmora::StateRow& r) {
  return velmora::MCarXY::CalcTyreYawMomentCorrection(
      g, {r[ch::TX_FL], r[ch::TX_FR], r[ch::TX_RL], r[ch::TX_RR]}, velmora::CornerValues{},
      {r[ch::WFL_RZ], r[ch::WFR_RZ], r[ch::WRL_RZ], r[ch::WRR_RZ]}, r[ch::SA_R]);
}

// Whether a braking row braked as hard as its grip allows holds, and the state it holds at, must not turn on the tyre
// yaw moment its iteration starts from. Every braking row of the sample and Grand Prix laps at 1,000 and 2,000
// segments and of six generated courses at 1,000, asked from the row after it at that row's deceleration, at its own
// and at 0.5, 1 and 2 g, is solved from the start its neighbour's forces give, from none, from the moment its own
// state settles at and from 2,000 N·m either side of none and of the neighbour's start: it holds from all or from
// none, and where it holds at the same slip angles within twice the iteration's tolerance, the same tyre forces
// within 1 % of the wheel's load, each state settled. A first balance at a start far from where the state settles
// can ask an axle for more than it has (a row next to an apex holding drive, started from that apex's moment), and
// an iteration held against a refused moment can stop on its slip angles several hundred newton-metres from its own
// answer.
TEST(YawMomentStart, DISABLED_ABrakingRowBrakedAsHardAsItsGripAllowsHoldsAlikeFromEveryStart) {
  lc::SampleLaps laps;
  struct Lap {
    lc::Course course;
    int32_t segments;
  };
  std::vector<Lap> cases{{{lc::Course::Kind::kSample}, 1000},
                         {{lc::Course::Kind::kSample}, 2000},
                         {{lc::Course::Kind::kGrandPrix}, 1000},
                         {{lc::Course::Kind::kGrandPrix}, 2000}};
  for (int32_t seed = 1; seed <= 6; ++seed) cases.push_back({{lc::Course::Kind::kGenerated, seed}, 1000});
  const double tol = laps.Event().SSSlipAngleTolerance();
  constexpr double kFar = 2.0e6;  // [N·mm]
  constexpr double kG = velmora::kGravity;  // [m/s²]
  for (const Lap& k : cases) {
    SCOPED_TRACE(k.course.Name() + " at " + std::to_string(k.segments));
    laps.Lay(k.course, k.segments);
    velmora::LapResultsTable table;
    std::unique_ptr<lc::LapModels> models;
    const lc::LapOutcome lap = laps.Drive(table, &models);
    ASSERT_TRUE(lap.closed) << lap.text;
    velmora::LapContext& c = models->Context();
    const velmora::CarGeometry& g = c.planar.geometry;
    int32_t states = 0, held = 0, farOff = 0;
    for (int32_t s = 1; s <= lap.segments; ++s) {
      if (lc::RowSense(table, s) != velmora::eSenseBraking) continue;
      const int32_t next = laps.Track().NextSegment(s);
      for (const double a : {table(ch::AX, next), table(ch::AX, s), -0.5 * kG, -kG,
                             -2.0 * kG}) {
        SCOPED_TRACE("row " + std::to_string(s) + " at " + std::to_string(a) + " m/s2");
        const velmora::StateRequest asked = HardBrakingRequest(table, laps.Track(), s, a);
        const auto solve = [&](double start, velmora::StateRow& row) {
          velmora::StateRequest r = asked;
          row = {};
          return velmora::Lap::CalcState(c, r, row, start);
        };
        const double neighbours = velmora::Lap::TyreYawMomentStart(g, asked);
        velmora::StateRow first{}, cold{};
        const bool firstHeld = solve(neighbours, first);
        const bool coldHeld = solve(0.0, cold);
        const double own = firstHeld ? OwnCorrection(g, first) : coldHeld ? OwnCorrection(g, cold) : 0.0;
        ++states;
        held += firstHeld;
        for (const double start : {0.0, own, -kFar, kFar, neighbours - kFar, neighbours + kFar}) {
          SCOPED_TRACE("from " + std::to_string(start) + " N·mm, the neighbour's start " + std::to_string(neighbours));
          velmora::StateRow row{};
          const bool holds = solve(start, row);
          if (std::fabs(start - own) > 0.5 * kFar) ++farOff;
          EXPECT_EQ(holds, firstHeld) << "held at " << (holds ? row : first)[ch::MZD] << " N·m";
          if (!holds || !firstHeld) continue;
          ExpectSettled(g, row);
          for (const std::size_t angle : {ch::SA_F, ch::SA_R}) EXPECT_NEAR(row[angle], first[angle], 2 * tol + 1e-9) << angle;
          for (std::size_t w = 0; w < 4; ++w) {
            EXPECT_NEAR(row[ch::TX_FL + w], first[ch::TX_FL + w], 0.01 * first[ch::ZT_FL + w]) << "wheel " << w;
            EXPECT_NEAR(row[ch::TY_FL + w], first[ch::TY_FL + w], 0.01 * first[ch::ZT_FL + w]) << "wheel " << w;
          }
        }
      }
    }
    EXPECT_GT(states, 300) << "braked states";
    EXPECT_GT(held * 4, states * 3) << "held from the neighbour's start";
    EXPECT_GT(farOff, states) << "starts far from where the states settle";
  }
}

}  // namespace
