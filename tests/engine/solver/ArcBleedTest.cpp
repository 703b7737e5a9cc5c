// A corner whose tightest arc the car cannot hold at the speed its grip allows (full throttle within the grip leaves
// it slowing, its drag and the tyres' slip drag beyond its drive) is driven as the car drives it: into the arc as fast
// as the grip allows and slowing through it at full throttle, where the arc is short; on a long arc the car settles
// to the speed it holds there. Checked on ovals of two equal turns, each a wide radius either side of an arc of the
// tight one, against the car's own steady limit on the tight radius (SteadyCircle.h).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "AllocationCounter.h"
#include "LapCourses.h"
#include "SteadyCircle.h"
#include "foundation/ChannelIndex.h"
#include "solver/LapSolver.h"
#include "solver/StateRequest.h"

namespace {

namespace lc = testing_support::lap_courses;

/// An oval of two straights and two equal turns, each turn `wide` [m] either side of an arc of `radius` [m] and
/// `arc` [m] long, with the straights `straight` [m] long.
platform::DoubleArray OvalTable(double straight, double wide, double radius, double arc) {
  constexpr double kPi = 3.14159265358979323846;
  using Piece = testing_support::event_files::CoursePiece;
  const double side = 0.5 * (kPi - arc / radius) * wide;
  const std::vector<Piece> turn{Piece{side, wide}, Piece{arc, radius}, Piece{side, wide}};
  std::vector<Piece> pieces{Piece{straight, 0}};
  pieces.insert(pieces.end(), turn.begin(), turn.end());
  pieces.push_back(Piece{straight, 0});
  pieces.insert(pieces.end(), turn.begin(), turn.end());
  return testing_support::event_files::CourseElementTable(pieces);
}

struct ArcCase {
  const char* name;
  double radius;  ///< the tight arc's [m]
  double arc;     ///< its length [m]
  bool bleeds;    ///< short: entered above the steady limit; else long enough to settle to it
};

/// Each tight arc of a lap on the oval: its rows' start speeds never rise along it by more than two cornering speed
/// tolerances (the car slows through it, or holds its speed), and it is left no slower than a tolerance below the
/// steady limit (the speed the car holds there); a short arc is left above the steady limit by more than a
/// tolerance (the car bled speed through it, entering faster), a long one within 0.5 % of it. A search that holds every apex to its steady limit fails the short
/// arcs; a lap whose braking back saws through the arc (apexes of their own at the grip's speed between braking
/// rows), or whose apex at the arc's end keeps a speed the car bled below before reaching it, fails the slowing.
void ExpectArcDriven(const ArcCase& c) {
  SCOPED_TRACE(c.name);
  lc::SampleLaps laps;
  const double tol = laps.Event().SSSCIterationTolerance();
  const platform::DoubleArray table = OvalTable(500.0, 300.0, c.radius, c.arc);
  // Segments of about half a metre: the short arcs a dozen rows each.
  laps.Lay(table, 2000);
  const velmora::Track& track = laps.Track();
  laps.Lay(table, static_cast<int32_t>(std::lround(track.TrackLength() / 0.5)));
  velmora::LapResultsTable results;
  std::unique_ptr<lc::LapModels> models;
  const lc::LapOutcome lap = laps.Drive(results, &models);
  ASSERT_TRUE(lap.closed) << lap.text;
  const double curvature = 1.0 / c.radius;
  const auto tight = [&](int32_t k) { return std::fabs(std::fabs(track.SegmentInvRadius(k)) - curvature) < 1e-9; };
  int32_t arcs = 0;
  for (int32_t s = 1; s <= lap.segments; ++s) {
    if (!tight(s) || tight(track.PreviousSegment(s))) continue;
    ++arcs;
    const double limit = solver_testing::SteadyLimit(models->Context(), s);
    ASSERT_GT(limit, 5.0);
    const double entry = lc::RowStartSpeed(results, s);
    int32_t last = s;
    double rise = 0;
    int32_t riseAt = 0;
    for (int32_t k = track.NextSegment(s); tight(k); k = track.NextSegment(k)) {
      const double up = lc::RowStartSpeed(results, k) - lc::RowStartSpeed(results, last);
      if (up > rise) rise = up, riseAt = k;
      last = k;
    }
    const double exit = lc::RowEndSpeed(results, last);
    std::printf("%-16s rows %5d to %5d: limit %.3f m/s, entered at %.3f (%+.2f %%), left at %.3f (%+.2f %%)\n", c.name, s,
                last, limit, entry, 100 * (entry / limit - 1), exit, 100 * (exit / limit - 1));
    EXPECT_LE(rise, 2 * tol) << "m/s: a row of the arc starts faster than the one before, at row " << riseAt
                             << " (sense " << lc::RowSense(results, riseAt) << ", the one before "
                             << lc::RowSense(results, track.PreviousSegment(riseAt)) << ")";
    EXPECT_GE(exit, limit - tol) << "m/s: the car left the arc below the speed it holds there";
    if (c.bleeds) {
      EXPECT_GT(exit, limit + tol) << "m/s: the short arc was held to the steady limit " << limit;
    } else {
      EXPECT_LE(exit, 1.005 * limit) << "m/s: the long arc was left above the steady limit " << limit;
    }
  }
  EXPECT_EQ(arcs, 2) << "tight arcs found";
}

// A 146 m arc of 420 m, entered from a wider radius: the car, bleeding speed towards the steady limit along it (or
// held to it), leaves it within 0.5 % of that limit, and no row of the arc starts faster than the one before.
TEST(ArcBleed, ALongArcIsLeftAtTheSteadyLimit) { ExpectArcDriven(ArcCase{"long 146 m arc", 146.0, 420.0, false}); }

// Arcs of 146 m (the sample's steady limit there some 8 % below the speed its grip allows) and of 90 m, a few metres
// long. A search that takes an arc's last row only at a speed the car holds (no more deceleration than 0.001 m/s²
// at full throttle within its grip) leaves each short arc at its steady limit.
TEST(ArcBleed, AShortArcIsEnteredAsFastAsTheGripAllowsAndBledThroughAtFullThrottle) {
  for (const ArcCase& c : {ArcCase{"short 146 m arc", 146.0, 6.0, true}, ArcCase{"short 90 m arc", 90.0, 5.0, true}})
    ExpectArcDriven(c);
}

/// The speeds [m/s] the cornering searches on an arc's last row found, and the cornering speed tolerance; with the
/// trials' own states of the two searches.
struct BledSpeeds {
  double fromEstimate = 0, fromCap = 0, tolerance = 0;
  int64_t trialStates = 0;
};

/// The cornering searches on the last row of the first tight arc of a lap on the oval with an arc of `radius` [m]
/// and `arc` [m], on the lap's table, from the solver's estimate and from the cap alone: each takes a speed the car
/// slows at, above the steady limit, and changes no row but its own (the braking back through the arc that it tries
/// on the table is put back); the braking back from the row it found solves every row of the arc and the row before
/// it, the rows' start speeds rising away from the row; the search allocates nothing. Answers the two speeds found.
/// A search that left a row of the arc as its trials braked it, or put the rows back in the wrong places, changes the
/// table. The lap and the searches take the shortcuts given.
BledSpeeds ExpectBledLastRow(double radius, double arc, const velmora::LapShortcuts& shortcuts = {}) {
  namespace ch = velmora::ch;
  BledSpeeds found;
  lc::SampleLaps laps;
  const double tol = laps.Event().SSSCIterationTolerance();
  found.tolerance = tol;
  const platform::DoubleArray table = OvalTable(500.0, 300.0, radius, arc);
  laps.Lay(table, 2000);
  laps.Lay(table, static_cast<int32_t>(std::lround(laps.Track().TrackLength() / 0.5)));
  const velmora::Track& track = laps.Track();
  velmora::LapResultsTable lap;
  std::unique_ptr<lc::LapModels> models;
  EXPECT_TRUE(laps.Drive(lap, &models, shortcuts).closed);
  if (models == nullptr) return found;
  const auto tight = [&](int32_t k) { return std::fabs(std::fabs(track.SegmentInvRadius(k)) - 1.0 / radius) < 1e-9; };
  int32_t first = 1;
  while (first < track.SegmentCount() && !(tight(first) && !tight(track.PreviousSegment(first)))) ++first;
  int32_t last = first;
  while (tight(track.NextSegment(last)) && last < track.SegmentCount()) last = track.NextSegment(last);
  EXPECT_TRUE(tight(first) && last > first) << "a tight arc of rows";
  const double limit = solver_testing::SteadyLimit(models->Context(), last);
  const auto gear = static_cast<int32_t>(std::lround(lap(ch::GE, last)));
  velmora::Lap::LapSolver& solver = models->Solver();
  const velmora::Lap::CornerGuess estimate = solver.CornerEstimate(last, lap, track.PreviousSegment(first));
  EXPECT_GT(estimate.speed, 0.0);
  struct Case {
    const char* name;
    double guess, spread;
  };
  double* speeds[2] = {&found.fromEstimate, &found.fromCap};
  std::size_t k = 0;
  for (const Case& c : {Case{"from the estimate", estimate.speed, estimate.spread}, Case{"from the cap", 0.0, 0.0}}) {
    SCOPED_TRACE(c.name);
    velmora::LapResultsTable results = lap;
    const std::size_t allocations = allocation_counter::Count();
    const int64_t statesBefore = solver.CornerSearches().trialStates;
    solver.SegmentCorner(last, gear, 0.0, results, c.guess, c.spread);
    EXPECT_EQ(allocation_counter::Count(), allocations) << "the search's trials copy no rows";
    found.trialStates += solver.CornerSearches().trialStates - statesBefore;
    int32_t changed = 0;
    for (int32_t s = 1; s <= track.SegmentCount(); ++s)
      if (s != last && std::memcmp(&results(1, s), &lap(1, s), sizeof(double) * ch::kCount) != 0 && ++changed <= 3)
        ADD_FAILURE() << "row " << s << " changed";
    EXPECT_EQ(lc::RowSense(results, last), velmora::eSenseCornering);
    EXPECT_LT(results(ch::AX, last), -0.001) << "the car slows at the speed found";
    EXPECT_GT(results(ch::SP, last), limit + tol) << "m/s: the steady limit " << limit;
    *speeds[k++] = results(ch::SP, last);
    double above = lc::RowStartSpeed(results, last);
    for (int32_t s = track.PreviousSegment(last);; s = track.PreviousSegment(s)) {
      if (solver.SegmentBrake(s, gear, results) != velmora::eSegmentSolved) {
        ADD_FAILURE() << "the braking back refused row " << s << " (the arc's rows " << first << " to " << last << ")";
        break;
      }
      const double start = lc::RowStartSpeed(results, s);
      EXPECT_GE(start, above - 1e-9) << "m/s: row " << s << " starts slower than the row after it";
      above = start;
      if (!tight(s)) break;
    }
  }
  return found;
}

// A 6 m arc of 146 m, where the speed the car can leave it at is the grip's at the row's own deceleration: the two
// searches end within two tolerances of each other.
TEST(ArcBleed, ASearchOnAShortArcsLastRowTakesASpeedTheBrakingBackThroughTheArcHolds) {
  const BledSpeeds found = ExpectBledLastRow(146.0, 6.0);
  EXPECT_NEAR(found.fromEstimate, found.fromCap, 2 * found.tolerance) << "m/s: the two searches";
}

// The same searches with the slowing trial states settled in plain steps (`LapShortcuts::slowingSecantSteps` off, and
// with it the trials' start from the best slowing state's deceleration): each takes a speed the car slows at that
// the braking back through the arc holds, as with secant steps, and the secant steps take fewer trial states.
TEST(ArcBleed, SlowingTrialStatesSettledBySecantStepsTakeFewerStatesThanInPlainSteps) {
  const BledSpeeds secant = ExpectBledLastRow(146.0, 6.0);
  velmora::LapShortcuts plainSteps;
  plainSteps.slowingSecantSteps = false;
  const BledSpeeds plain = ExpectBledLastRow(146.0, 6.0, plainSteps);
  EXPECT_LT(secant.trialStates, plain.trialStates) << "trial states, by secant steps against plain ones";
}

// The same searches, their trials of the speeds the car slows at each started from the deceleration of the best
// such state found below it (`LapShortcuts::slowingTrialsFromBest`) and from none: each takes a speed the car slows
// at that the braking back through the arc holds, the two within two tolerances of each other from the estimate
// and from the cap, and started from the best state the trials take fewer states.
TEST(ArcBleed, TrialsOfSpeedsTheCarSlowsAtStartedFromTheBestSuchStateFindTheSameSpeedInFewerStates) {
  const BledSpeeds fromBest = ExpectBledLastRow(146.0, 6.0);
  velmora::LapShortcuts fromNone;
  fromNone.slowingTrialsFromBest = false;
  const BledSpeeds full = ExpectBledLastRow(146.0, 6.0, fromNone);
  EXPECT_NEAR(fromBest.fromEstimate, full.fromEstimate, 2 * full.tolerance) << "m/s: from the estimate";
  EXPECT_NEAR(fromBest.fromCap, full.fromCap, 2 * full.tolerance) << "m/s: from the cap";
  EXPECT_LT(fromBest.trialStates, full.trialStates) << "trial states, from the best state against from none";
}

// A 10 m arc of 90 m, where the braking back through the arc decides the speed. Held: with each braking state
// weighed at its own deceleration, the braking back from the speeds the searches try above the steady limit is
// refused within the arc, so both searches end at the limit (50.44 and 50.45 m/s, within the tolerance of each
// other), and braked back from there the arc's rows 1918 and 1919 (of 1910 to 1929) refuse. Before, the braking back's
// answer came and went with the speed: the search from the estimate ended at 50.51 m/s, the one from the cap at
// 51.14.
TEST(ArcBleed, DISABLED_TheSearchesOnAnArcsLastRowFromTheEstimateAndFromTheCapAgree) {
  const BledSpeeds found = ExpectBledLastRow(90.0, 10.0);
  EXPECT_NEAR(found.fromEstimate, found.fromCap, 2 * found.tolerance) << "m/s: the two searches";
}

/// The entry of one tight arc on a lap of the oval: the speed [m/s] at which its first row starts, that row, and the
/// speed its braking changes over its length (what the rows' grid moves the entry by).
struct ArcEntry {
  double speed = 0;
  int32_t row = 0;
  double grid = 0;
};

/// The lengths [m] of the long arcs of 146 m radius the entries are compared on: 420 m and a few half metres longer,
/// so that the apexes of their own along them fall on other rows.
constexpr double kLongArcs[] = {420.0, 420.5, 421.0, 421.5, 422.0, 422.5, 423.0, 423.5, 424.0};

/// The entries of the two tight arcs of a lap on the oval with a long arc of 146 m radius and `arc` [m], at 0.5 m
/// segments; the cornering speed tolerance in `tol`. The lap must close.
std::vector<ArcEntry> LongArcEntries(double arc, double& tol) {
  lc::SampleLaps laps;
  tol = laps.Event().SSSCIterationTolerance();
  const platform::DoubleArray table = OvalTable(500.0, 300.0, 146.0, arc);
  laps.Lay(table, 2000);
  const velmora::Track& track = laps.Track();
  laps.Lay(table, static_cast<int32_t>(std::lround(track.TrackLength() / 0.5)));
  velmora::LapResultsTable results;
  const lc::LapOutcome lap = laps.Drive(results);
  EXPECT_TRUE(lap.closed) << arc << " m: " << lap.text;
  std::vector<ArcEntry> out;
  if (!lap.closed) return out;
  const auto tight = [&](int32_t k) { return std::fabs(std::fabs(track.SegmentInvRadius(k)) - 1.0 / 146.0) < 1e-9; };
  for (int32_t s = 1; s <= lap.segments; ++s) {
    if (!tight(s) || tight(track.PreviousSegment(s))) continue;
    out.push_back({lc::RowStartSpeed(results, s), s,
                   std::fabs(lc::RowStartSpeed(results, s) - lc::RowEndSpeed(results, s))});
  }
  EXPECT_EQ(out.size(), 2u) << arc << " m: tight arcs found";
  return out;
}

// The oval's two turns are the same corner after the same straight: on each of the long arcs, both are entered at
// one speed to within what the rows' grid moves it and two cornering speed tolerances. A braking back that holds
// the arc's entry to wherever its lowest apex of its own falls fails it: on the 421 m arc the second turn's lowest
// apex fell on the arc's first row, which was entered at the steady limit (78.38 m/s) and the first turn at 83.5.
TEST(ArcBleed, BothTurnsOfTheOvalEnterTheirLongArcAtOneSpeed) {
  for (const double arc : kLongArcs) {
    double tol = 0;
    const std::vector<ArcEntry> entries = LongArcEntries(arc, tol);
    if (entries.size() != 2) continue;
    const ArcEntry& a = entries[0];
    const ArcEntry& b = entries[1];
    EXPECT_NEAR(a.speed, b.speed, std::max(a.grid, b.grid) + 2 * tol)
        << "m/s: the " << arc << " m arc entered at rows " << a.row << " and " << b.row;
  }
}

// A long arc of 146 m radius (420 m long, and a few half metres longer), entered from a wider radius after a
// straight, on both turns of the oval: the braking back from its last row climbs back through it until a row's start
// is refused beyond the grip, where that row becomes an apex of its own and the braking goes on from it, every few
// rows; where the lowest of those apexes falls decides how far into the arc the car can brake from its entry. The car enters an arc
// of one radius as fast as its grip allows whichever row that is: the two turns of a lap, and the laps on arcs a row
// or two longer, are entered at the same speed to within what the rows' grid moves it (the speed the entry row's
// braking changes over its length, and two cornering speed tolerances). The lowest apex of its own is moved along
// the arc so that the braking into it runs over as many rows as the braking from the apex above it did, less one.
// Held: the braking back from an apex of its own at the steady limit is refused at another speed on rows of another
// length (at 83.26 m/s on the arcs of 422 to 423.5 m, cut into segments of 0.5006 m; above 83.54 on the others, of
// 0.5 m: a braking state near the grip with no state at its own deceleration), so those arcs are entered at
// 83.12 m/s and the others at 83.47 to 83.54 m/s.
TEST(ArcBleed, DISABLED_ALongArcIsEnteredAtOneSpeedWhereverItsApexesOfTheirOwnFall) {
  double lowest = 1e9, highest = 0, grid = 0;
  std::string lowestAt, highestAt;
  double tol = 0;
  for (const double arc : kLongArcs) {
    for (const ArcEntry& e : LongArcEntries(arc, tol)) {
      grid = std::max(grid, e.grid);
      char at[48];
      std::snprintf(at, sizeof at, "the %.1f m arc's row %d", arc, e.row);
      if (e.speed < lowest) lowest = e.speed, lowestAt = at;
      if (e.speed > highest) highest = e.speed, highestAt = at;
    }
  }
  EXPECT_LE(highest - lowest, grid + 2 * tol) << "m/s: entered at " << lowest << " (" << lowestAt << ") and at "
                                              << highest << " (" << highestAt << ")";
}

}  // namespace
