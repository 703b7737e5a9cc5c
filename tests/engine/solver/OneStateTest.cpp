// One car, one state: at the same segment, speed and longitudinal acceleration the braking back, the forward solve
// and the cornering search's steady state return the same vehicle state (the front axle's share of the lateral
// force, the slip angles, the wheel loads) within the solver's tolerances, and where one of them finds a state the
// others find it too. The forward solve drives and the braking back brakes as hard as the car can, so each is
// compared at the acceleration asked only where it returns that acceleration; a braking row is one car at the
// deceleration it brakes with (asked again there it returns itself), and the braking held at no deceleration (as the
// braking test of a cornering search holds it) is the cornering search's steady state. Checked on a table of radii
// and speeds (each path seeded with the steady state of the segment beside it, as the braking into an apex and the
// accelerating away from it are), and on every row of the sample's and the Grand Prix course's flying laps, each row
// solved again through the other paths from the lap's own neighbouring rows.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "EventFiles.h"
#include "LapCourses.h"
#include "PathStates.h"
#include "SteadyCircle.h"
#include "foundation/ChannelIndex.h"

// What the lap solver's mend must reach, failing until then: kept off the suite with the prefix, and run by name
// (--gtest_also_run_disabled_tests).
namespace {

namespace lc = testing_support::lap_courses;
namespace st = solver_testing;
namespace ch = velmora::ch;

/// How near two states of one car must lie. The axle searches end within 2 N of their lateral demand and the tyre
/// yaw-moment iteration settles when the slip angles move by less than the event's slip-angle tolerance, which is
/// also the axle searches' finest step: two states of one car differ by at most a step or two of slip on each axle
/// (the tolerance three times), and by what that is worth in lateral force, a few tens of newtons of an axle's
/// several thousand (0.2 % of the lateral force between the axles). The vertical equilibrium closes its heave to
/// 5 N and settles the ride heights to 0.1 mm, some 20 N of a wheel's load at the sample's wheel rates: 25 N. Where
/// one path finds a state and another does not, the speed the other finds one at may lie a cornering speed
/// tolerance lower: at the car's limit the paths settle on either side of it.
struct Tolerances {
  double share = 0.002;
  double slip = 0;
  double load = 25.0;
  double speed = 0;
  explicit Tolerances(const velmora::SimEvent& e)
      : slip(3 * e.SSSlipAngleTolerance()), speed(e.SSSCIterationTolerance()) {}
};

/// How a path meets the acceleration it is asked for: a state at it (the cornering search's, a held state), or
/// one that drives (the forward solve) or brakes (the braking back) as hard as the car can.
enum class Asked { kAt, kDrives, kBrakes };

/// The worst gaps found between two paths, each measure with where it was found, and the refusals: states one path
/// found and the other did not, even a speed tolerance lower. A forward solve drives as hard as the car can, and a
/// braking back brakes as hard as it can: the state of either is at the acceleration asked only where the car can
/// do no more (at its limit), and elsewhere is the car's state at another acceleration; a forward solve asked for a
/// deceleration is where no lap asks it. Those are counted apart and not compared.
struct PairRecord {
  st::StateGap worst;
  std::string shareAt, slipFAt, slipRAt, loadAt;
  int32_t compared = 0;
  int32_t refused = 0;
  int32_t apart = 0;  ///< forward or braking states at an acceleration of their own
  std::string refusedAt;
  /// Two paths' states at one place, asked at the acceleration `accel`, each as `askedA` and `askedB` say; `lower`
  /// gives the refusing one's state a speed tolerance lower.
  void Add(const st::PathState& a, const st::PathState& b, const std::string& where, double accel, Asked askedA,
           Asked askedB, double accelTolerance, const std::function<st::PathState(bool first)>& lower) {
    const auto ownAccel = [&](const st::PathState& p, Asked asked) {
      if (asked == Asked::kAt) return false;
      if (p.held) return std::fabs(p.row[ch::AX] - accel) > accelTolerance;
      return asked == Asked::kDrives && accel < -accelTolerance;
    };
    if (ownAccel(a, askedA) || ownAccel(b, askedB)) {
      ++apart;
      return;
    }
    if (a.held != b.held) {
      if (!lower(!a.held).held && ++refused <= 3)
        refusedAt += "\n  " + where + (a.held ? " (the second refused)" : " (the first refused)");
      return;
    }
    if (!a.held) return;
    ++compared;
    const st::StateGap g = st::Gap(a.row, b.row);
    const std::string both = where + "\n    " + st::Describe(a.row) + "\n    " + st::Describe(b.row);
    if (g.share > worst.share) worst.share = g.share, shareAt = both;
    if (g.slipF > worst.slipF) worst.slipF = g.slipF, slipFAt = both;
    if (g.slipR > worst.slipR) worst.slipR = g.slipR, slipRAt = both;
    if (g.load > worst.load) worst.load = g.load, worst.loadCorner = g.loadCorner, loadAt = both;
  }
  /// The record's expectations, with its figures printed and where each worst gap was in the failure message.
  void Expect(const std::string& pair, const Tolerances& tol) const {
    static const char* kCorner[4] = {"FL", "FR", "RL", "RR"};
    std::printf("%-48s compared %4d apart %4d refused %3d | share %.3f pp | slip F %.3f R %.3f deg | load %.0f N (%s)\n",
                pair.c_str(), compared, apart, refused, 100 * worst.share, worst.slipF, worst.slipR, worst.load,
                kCorner[worst.loadCorner]);
    EXPECT_GT(compared, 0) << pair;
    EXPECT_EQ(refused, 0) << pair << ": found by one path and not by the other at" << refusedAt;
    EXPECT_LE(worst.share, tol.share) << pair << ": front share of the lateral force, at " << shareAt;
    EXPECT_LE(worst.slipF, tol.slip) << pair << ": front slip angle [deg], at " << slipFAt;
    EXPECT_LE(worst.slipR, tol.slip) << pair << ": rear slip angle [deg], at " << slipRAt;
    EXPECT_LE(worst.load, tol.load) << pair << ": wheel load [N] at " << kCorner[worst.loadCorner] << ", at " << loadAt;
  }
};

/// A closed course of four quarter circles, the first and third 10 % wider than the others [m]: each tighter quarter
/// is entered from a wider one, as an apex is.
platform::DoubleArray WideEntryTable(double radius) {
  constexpr double kQuarter = 3.14159265358979323846 / 2;
  using Piece = testing_support::event_files::CoursePiece;
  const double wide = 1.1 * radius;
  return testing_support::event_files::CourseElementTable({Piece{kQuarter * wide, wide}, Piece{kQuarter * radius, radius},
                                                           Piece{kQuarter * wide, wide}, Piece{kQuarter * radius, radius}});
}

// On courses of quarter circles of 40, 100 and 250 m each entered from one 10 % wider, at 90 %, 97 % and 100 % of
// the steady limit on the tighter radius (found by the test's own bisection): the braking from the steady state on
// the tighter radius held at no deceleration into the last segment of the wider one (the braking test of a
// cornering search at an apex) and into a segment of its own radius is the steady state of that segment, and so is
// the forward solve away from it where it cannot accelerate (at the limit); the braking back from that steady state,
// which brakes as hard as it can, asked again at the deceleration it braked with returns itself. Before, the braking
// back asked from no deceleration braked at 3 to 11 m/s² with the loads of none (its engine's overrun and its brakes
// at what the row after it braked with, plus their roll-off): asked again at its own deceleration it moved a
// wheel's load by up to 870 N and its front share by up to 2.5 points.
TEST(OneState, TheBrakingForwardAndCorneringPathsReturnOneStateOnATableOfRadiiAndSpeeds) {
  lc::SampleLaps laps;
  const Tolerances tol(laps.Event());
  const double steady = laps.Event().SSAXIterationTolerance();
  std::map<std::string, PairRecord> pairs;
  for (const double radius : {40.0, 100.0, 250.0}) {
    laps.Lay(WideEntryTable(radius), st::CircleSegments(1.05 * radius));
    velmora::LapResultsTable table;
    std::unique_ptr<lc::LapModels> models;
    ASSERT_TRUE(laps.Drive(table, &models).closed);
    const velmora::Track& track = laps.Track();
    // The last segment of the first (wide) quarter, the apex after it and the segment after that.
    const int32_t wide = track.StartSegment(2) - 1, apex = wide + 1, after = apex + 1;
    ASSERT_GT(std::fabs(track.SegmentInvRadius(apex)), 1.05 * std::fabs(track.SegmentInvRadius(wide)));
    ASSERT_EQ(track.SegmentInvRadius(apex), track.SegmentInvRadius(after));
    const double limit = st::SteadyLimit(models->Context(), apex);
    st::PathProbe probe(models->Solver(), models->Context(), table);
    for (const double share : {0.9, 0.97, 1.0}) {
      const double v = share * limit;
      char where[96];
      std::snprintf(where, sizeof where, "%.0f m, %.3f m/s (%.0f %% of the limit)", radius, v, 100 * share);
      const st::PathState atApex = probe.Cornering(apex, v), atAfter = probe.Cornering(after, v);
      ASSERT_TRUE(atApex.held && atAfter.held) << where;
      const auto gear = static_cast<int32_t>(std::lround(atApex.row[ch::GE]));
      const auto cornering = [&](int32_t s) { return [&, s](double u) { return probe.Cornering(s, u); }; };
      const auto heldWide = [&](double u) { return probe.BrakingHeld(wide, u, 0.0, atApex.row, gear); };
      const auto heldSame = [&](double u) { return probe.BrakingHeld(apex, u, 0.0, atAfter.row, gear); };
      const auto away = [&](double u) { return probe.Forward(after, u, 0.0, atApex.row); };
      // Each pair, with the state of each a speed tolerance lower for a refusal.
      const auto add = [&](const std::string& pair, const std::function<st::PathState(double)>& first,
                           const std::function<st::PathState(double)>& second, Asked askedFirst, Asked askedSecond) {
        pairs[pair].Add(first(v), second(v), where, 0.0, askedFirst, askedSecond, steady,
                        [&](bool one) { return one ? first(v - tol.speed) : second(v - tol.speed); });
      };
      add("braking held from the apex into a wider radius / cornering", heldWide, cornering(wide), Asked::kAt,
          Asked::kAt);
      add("braking held from the apex on its radius / cornering", heldSame, cornering(apex), Asked::kAt, Asked::kAt);
      add("forward away from the apex / cornering", away, cornering(after), Asked::kDrives, Asked::kAt);
      // The braking back asked again at the deceleration it braked with, at the speed it was evaluated at.
      const auto again = [&](const std::string& pair, int32_t s, const velmora::StateRow& seed) {
        const st::PathState first = probe.Braking(s, v, 0.0, seed, gear);
        if (!first.held) return;
        const double a = first.row[ch::AX];
        pairs[pair].Add(first, probe.BrakingAgain(s, first, seed, gear), where, a, Asked::kAt, Asked::kAt, steady,
                        [&](bool) { return st::PathState{}; });
      };
      again("braking from the apex into a wider radius / the same asked at its deceleration", wide, atApex.row);
      again("braking from the apex on its radius / the same asked at its deceleration", apex, atAfter.row);
    }
  }
  for (const auto& [pair, record] : pairs) record.Expect(pair, tol);
}

/// Whether a braking state brakes or drives a wheel at the longitudinal grip it has left beside a lateral force that
/// takes nine tenths of its grip or more: a wheel near its peak, where the deceleration the state brakes with moves
/// steeply with the one it is weighed at.
bool AtTheCurvesGrip(const velmora::StateRow& r) {
  for (std::size_t k = 0; k < 4; ++k) {
    const double left = r[ch::TXA_FL + k], grip = r[ch::MU_FL + k] * r[ch::ZT_FL + k];
    if (left > 0.0 && grip > 0.0 && left < 0.5 * grip && std::fabs(r[ch::TX_FL + k]) >= 0.99 * left) return true;
  }
  return false;
}

// On arcs of seeded radii from 35 to 200 m, each entered from one 10 % wider, at seeded speeds from 95 % to 100 %
// of the steady limit on the tighter radius: the braking back into the arc's first row from the steady state of the
// row after it, its entry the same, weighed first at decelerations from none to 6 m/s² (the deceleration the row's
// neighbour brakes with, which a braking back starts from), returns one car whatever deceleration it was first
// weighed at, and asked again at the deceleration it brakes with it returns itself. A braking row braked as hard as
// its grip allows is settled where its loads are those of the deceleration its forces give; settled only to the
// acceleration tolerance (0.2 m/s² on the sample), it is the car at any deceleration that near its own. Where its
// overrun stands at the grip a rear tyre has left beside the curve, the deceleration braked with falls by up to three
// times as fast as the one weighed at rises, and its rear slip moves by up to 4 degrees per m/s² of it: weighed first
// at none and at 0.5 m/s² on the 66.5 m arc, the row's two states lie 0.05 degrees of rear slip apart, and the
// sample's row 894 at 1,000 segments, weighed at 6.019 m/s², brakes at 6.172 and, weighed at 6.172, brakes at 6.019
// (0.28 degrees apart). Settled on to 0.02 m/s² between a state that brakes more than it was weighed at and one
// that brakes less, those states come within 0.01 degrees (1 to 6 % more states a lap), but the lap's rows
// then seed the held searches otherwise: the sample's row 752 at 2,000 segments is refused at 5.5 m/s² and held at
// 5.75, its yaw-moment iteration refused at the correction the balance before gave back (its rear at its peak),
// and the two cornering searches on the last row of the 6 m arc of 146 m end 0.05 m/s apart (the braking back
// through the arc, each row as hard as it holds, is refused at 83.85 m/s and held at 83.86). What the lap solver's
// mend must reach, failing until then: kept off the suite with the prefix, and run by name
// (--gtest_also_run_disabled_tests).
TEST(OneState, DISABLED_ABrakingRowAtTheGripIsOneCarWhateverDecelerationItIsFirstWeighedAt) {
  lc::SampleLaps laps;
  const Tolerances tol(laps.Event());
  uint32_t seed = 20261226u;
  const auto uniform = [&seed](double low, double high) {
    seed = seed * 1664525u + 1013904223u;
    return low + (high - low) * static_cast<double>(seed >> 8) / static_cast<double>(1u << 24);
  };
  PairRecord weighed, again;
  int32_t atGrip = 0;
  for (int32_t course = 0; course < 6; ++course) {
    const double radius = uniform(35.0, 200.0);
    laps.Lay(WideEntryTable(radius), st::CircleSegments(1.05 * radius));
    velmora::LapResultsTable table;
    std::unique_ptr<lc::LapModels> models;
    ASSERT_TRUE(laps.Drive(table, &models).closed);
    const velmora::Track& track = laps.Track();
    const int32_t apex = track.StartSegment(2), after = apex + 1;
    const double length = track.SegmentLength(apex);
    const double limit = st::SteadyLimit(models->Context(), apex);
    st::PathProbe probe(models->Solver(), models->Context(), table);
    for (int32_t speed = 0; speed < 4; ++speed) {
      const double entry = uniform(0.95, 1.0) * limit;
      const st::PathState atAfter = probe.Cornering(after, entry);
      if (!atAfter.held) continue;
      const auto gear = static_cast<int32_t>(std::lround(atAfter.row[ch::GE]));
      st::PathState first;
      for (const double start : {0.0, -0.5, -1.5, -3.0, -6.0}) {
        char where[128];
        std::snprintf(where, sizeof where, "%.1f m, entered at %.3f m/s, first weighed at %.1f m/s2", radius, entry,
                      start);
        // Evaluated where the braking at `start` is, its entry (the row after's start) the same.
        const double evaluated = std::sqrt(entry * entry - start * length);
        const st::PathState b = probe.Braking(apex, evaluated, start, atAfter.row, gear);
        // Braked as hard as it can at its first try (a row refused there is searched with states that hold their
        // deceleration, another car's path).
        if (!b.held || std::lround(b.row[ch::QSYN]) != 0) continue;
        atGrip += AtTheCurvesGrip(b.row) ? 1 : 0;
        const auto none = [](bool) { return st::PathState{}; };
        again.Add(b, probe.BrakingAgain(apex, b, atAfter.row, gear), where, b.row[ch::AX], Asked::kAt, Asked::kAt,
                  0.0, none);
        if (!first.held) first = b;
        else weighed.Add(first, b, where, 0.0, Asked::kAt, Asked::kAt, 0.0, none);
      }
    }
  }
  weighed.Expect("braking first weighed at none / at a deceleration", tol);
  again.Expect("braking / the same asked at its deceleration", tol);
  EXPECT_GT(atGrip, 4) << "braking states at the grip a tyre has left beside the curve";
}

/// A closed course of four quarter circles turning one way and the other in turn, the first and third 10 % wider
/// than the others [m]: each quarter is entered from an apex the car rolls the other way on.
platform::DoubleArray SwervingTable(double radius) {
  constexpr double kQuarter = 3.14159265358979323846 / 2;
  using Piece = testing_support::event_files::CoursePiece;
  const double wide = 1.1 * radius;
  return testing_support::event_files::CourseElementTable({Piece{kQuarter * wide, wide}, Piece{kQuarter * radius, -radius},
                                                           Piece{kQuarter * wide, wide}, Piece{kQuarter * radius, -radius}});
}

// On courses of quarter circles of 35 and 100 m turning one way and the other in turn, at 90 %, 97 % and 100 % of
// the steady limit on the tighter radius: the braking back into the last row of a quarter from the steady state of
// the apex after it (which the car rolls the other way on), and the forward solve of the first row after an apex
// from the apex's last row, return the state they return from the same neighbour with the seeds of the row's own
// steady state (its roll, ride heights, slips and tyre forces; the neighbour's throttle, gear and brakes, which
// roll on or off over the row, kept). A state takes its downforce at its seed's ride heights and its compliance at
// its seed's roll and tyre forces: evaluated once from a neighbour rolled the other way, as the sample's 35 m
// hairpin row between two such apexes was, the forward solve moved a wheel's load by 530 N and the front share by
// 1.2 points. Evaluated again from its own seeds where its ride heights lie more than 5 mm from its seed's, the
// forward solve's two states lie 157 N and 0.77 points apart (a seed a millimetre or two off still moves a state by
// more than the tolerances, and settling every state as closely costs a third more states); the braking back, which
// brakes as hard as its grip allows from its neighbour's seeds, 669 N and 0.47 degrees of rear slip. (Re-seeded
// once its deceleration has settled, where its ride heights lay more than 2 mm from its seed's, the braking back's
// two states came within 51 N, but a row of the sample's lap at 2,000 segments then held a deceleration beyond one
// it was refused at.) What the lap solver's mend must reach, failing until then: kept off the suite with the
// prefix, and run by name (--gtest_also_run_disabled_tests).
TEST(OneState, DISABLED_ARowEnteredFromAnApexTheOtherWayIsTheStateItsOwnSideSeeds) {
  lc::SampleLaps laps;
  const Tolerances tol(laps.Event());
  std::map<std::string, PairRecord> pairs;
  for (const double radius : {35.0, 100.0}) {
    laps.Lay(SwervingTable(radius), st::CircleSegments(1.05 * radius));
    velmora::LapResultsTable table;
    std::unique_ptr<lc::LapModels> models;
    ASSERT_TRUE(laps.Drive(table, &models).closed);
    const velmora::Track& track = laps.Track();
    // The last row of the first (wide) quarter and the apex after it; the apex quarter's last row and the row after.
    const int32_t wide = track.StartSegment(2) - 1, apex = wide + 1;
    const int32_t last = track.StartSegment(3) - 1, out = last + 1;
    ASSERT_LT(track.SegmentInvRadius(wide) * track.SegmentInvRadius(apex), 0.0);
    ASSERT_LT(track.SegmentInvRadius(last) * track.SegmentInvRadius(out), 0.0);
    const double limit = st::SteadyLimit(models->Context(), apex);
    st::PathProbe probe(models->Solver(), models->Context(), table);
    for (const double share : {0.9, 0.97, 1.0}) {
      const double v = share * limit;
      char where[96];
      std::snprintf(where, sizeof where, "%.0f m, %.3f m/s (%.0f %% of the limit)", radius, v, 100 * share);
      const st::PathState atApex = probe.Cornering(apex, v), atLast = probe.Cornering(last, v);
      const st::PathState atWide = probe.Cornering(wide, v), atOut = probe.Cornering(out, v);
      ASSERT_TRUE(atApex.held && atLast.held && atWide.held && atOut.held) << where;
      const auto gear = static_cast<int32_t>(std::lround(atApex.row[ch::GE]));
      const velmora::StateRow apexOwnSide = st::WithSeedsOf(atApex.row, atWide.row);
      const velmora::StateRow lastOwnSide = st::WithSeedsOf(atLast.row, atOut.row);
      const auto none = [](bool) { return st::PathState{}; };
      pairs["braking from an apex the other way / from its own side"].Add(
          probe.Braking(wide, v, 0.0, atApex.row, gear), probe.Braking(wide, v, 0.0, apexOwnSide, gear), where, 0.0,
          Asked::kAt, Asked::kAt, 0.0, none);
      // The forward solve drives as hard as it can: both asked at the acceleration it drives with from the apex.
      const st::PathState away = probe.Forward(out, v, 0.0, atLast.row);
      if (away.held) {
        const double a = away.row[ch::AX];
        pairs["forward from an apex the other way / from its own side"].Add(
            probe.Forward(out, v, a, atLast.row), probe.Forward(out, v, a, lastOwnSide), where, a, Asked::kAt,
            Asked::kAt, 0.0, none);
      }
    }
  }
  for (const auto& [pair, record] : pairs) record.Expect(pair, tol);
}

// Out of a braking zone the forward solve seeds the state after the braking with the row it leaves, its tyres and
// brakes braking at 5 to 22 m/s²: asked for no acceleration, it finds a state wherever it finds one seeded from the
// car at no acceleration there (the cornering search's steady state at the speed), or one a speed tolerance lower.
// Before, a state's balances took its seed's longitudinal forces whatever it was asked, and the braking seed's left
// the tyres too little lateral grip: the forward solve found no state at three rows of the sample's lap and one of
// the Grand Prix's. (How far apart the two states lie where both hold, the seeds' forces taken into the balances of
// a state that holds, is the every-row test's.)
TEST(OneState, TheForwardSolveAfterHardBrakingFindsAStateWhereOneSeededAtNoAccelerationDoes) {
  constexpr double kHardBraking = -5.0;  // [m/s²]
  lc::SampleLaps laps;
  const Tolerances tol(laps.Event());
  for (const lc::Course& course : {lc::Course{lc::Course::Kind::kSample, 0}, lc::Course{lc::Course::Kind::kGrandPrix, 0}}) {
    SCOPED_TRACE(course.Name());
    laps.Lay(course, 1000);
    velmora::LapResultsTable table;
    std::unique_ptr<lc::LapModels> models;
    const lc::LapOutcome lap = laps.Drive(table, &models);
    ASSERT_TRUE(lap.closed) << lap.text;
    const velmora::Track& track = laps.Track();
    st::PathProbe probe(models->Solver(), models->Context(), table);
    int32_t both = 0;
    for (int32_t s = 1; s <= lap.segments; ++s) {
      const int32_t before = track.PreviousSegment(s);
      if (lc::RowSense(table, before) != velmora::eSenseBraking || !(table(ch::AX, before) < kHardBraking)) continue;
      const double v = probe.EvaluatedSpeed(s);
      const st::PathState own = probe.Cornering(s, v);
      if (!own.held || !probe.Forward(s, v, 0.0, own.row).held) continue;
      const velmora::StateRow braking = probe.Row(before);
      const bool held = probe.Forward(s, v, 0.0, braking).held || probe.Forward(s, v - tol.speed, 0.0, braking).held;
      EXPECT_TRUE(held) << "row " << s << " (radius " << table(ch::TR_R, s) << " m) at " << v
                        << " m/s, after braking at " << table(ch::AX, before) << " m/s2";
      both += held ? 1 : 0;
    }
    EXPECT_GT(both, 50) << "rows after hard braking found from both seeds";
  }
}

// Every row of the sample's and the Grand Prix course's flying laps at 1,000 segments, at the speed and acceleration
// it was solved at: where the row decelerates or holds its speed, the braking back into it from the row after it and
// the forward solve from the row before it (each seeded by the lap's own neighbour) return the same state, wherever
// each is at that acceleration (the car unable to brake or accelerate harder), and the braking back asked again at
// the deceleration it braked with returns itself; where the row's acceleration is within the solver's acceleration
// tolerance of none, the cornering search's steady state at its speed is the state the braking held at no
// deceleration and the forward solve return there with none.
//
// Still failing by (the worst gap of each pair; the rows found by one path and not by the other):
//   sample      braking / forward            0.13 pp, slips 0.08 / 0.15 deg, 65 N
//               cornering / forward          0.14 pp, slips 0.07 / 0.15 deg, 65 N, 15 refused (rows of the 120 m
//                                            arc from row 393, where the forward solve holds at no acceleration a
//                                            speed the cornering search's steady state does not), as cornering /
//                                            braking held
//               the same asked again         1.21 pp, rear slip 0.11 deg, 140 N (row 894, its overrun at the
//                                            rear's grip: it brakes at 6.174 m/s²; asked again there it returns a
//                                            state braking at 3.477 with 1,584 N of drive; see the test of a
//                                            braking row at the grip)
//   Grand Prix  braking / forward            0.38 pp, rear slip 0.52 deg, 52 N, 5 refused (rows 842, 860, 867)
//               cornering / forward          rear slip 0.12 deg
//               the same asked again         rear slip 0.10 deg
// Settled to 0.02 m/s² (as the test of a braking row at the grip describes), the sample's rows asked again return
// themselves within 0.01 degrees (the Grand Prix's stay 0.10 apart); made their own fixed points as well (evaluated
// again from their own seeds until neither moves), the Grand Prix braking / forward pair comes within 0.15 degrees
// of rear slip and the sample's stays at 0.15: the two paths' choice between braking and drive at one deceleration
// is the rest.
// Before accelerating and held braking states were evaluated again from their own seeds where their neighbour's lay
// far from them, the sample's braking / forward pair differed by 362 N and 0.82 degrees of rear slip at its 35 m
// hairpin row between two apexes of opposite curvature, and its cornering / forward pair by 328 N (8 rows refused).
TEST(OneState, DISABLED_EveryRowOfALapIsOneStateThroughEveryPath) {
  lc::SampleLaps laps;
  const Tolerances tol(laps.Event());
  const double steady = laps.Event().SSAXIterationTolerance();
  for (const lc::Course& course : {lc::Course{lc::Course::Kind::kSample, 0}, lc::Course{lc::Course::Kind::kGrandPrix, 0}}) {
    std::printf("%s at 1,000 segments\n", course.Name().c_str());
    laps.Lay(course, 1000);
    velmora::LapResultsTable table;
    std::unique_ptr<lc::LapModels> models;
    const lc::LapOutcome lap = laps.Drive(table, &models);
    ASSERT_TRUE(lap.closed) << lap.text;
    const velmora::Track& track = laps.Track();
    st::PathProbe probe(models->Solver(), models->Context(), table);
    std::map<std::string, PairRecord> pairs;
    for (int32_t s = 1; s <= lap.segments; ++s) {
      const double v = probe.EvaluatedSpeed(s), a = table(ch::AX, s);
      char where[128];
      std::snprintf(where, sizeof where, "%s row %d (sense %d, radius %.0f m), %.3f m/s, %.3f m/s2",
                    course.Name().c_str(), s, lc::RowSense(table, s), table(ch::TR_R, s), v, a);
      const auto gear = static_cast<int32_t>(std::lround(table(ch::GE, s)));
      const velmora::StateRow next = probe.Row(track.NextSegment(s)), previous = probe.Row(track.PreviousSegment(s));
      const auto braking = [&](double u) { return probe.Braking(s, u, a, next, gear); };
      const auto forward = [&](double u) { return probe.Forward(s, u, a, previous); };
      const auto cornering = [&](double u) { return probe.Cornering(s, u); };
      const st::PathState b = braking(v), f = forward(v);
      // The braking back is asked for decelerations and for none, never for a gain of speed.
      if (a <= steady) {
        pairs["braking / forward"].Add(b, f, where, a, Asked::kBrakes, Asked::kDrives, steady, [&](bool first) {
          return first ? braking(v - tol.speed) : forward(v - tol.speed);
        });
        // Asked again at the deceleration it braked with, at the speed it was evaluated at, it returns itself.
        if (b.held)
          pairs["braking / the same asked at its deceleration"].Add(
              b, probe.BrakingAgain(s, b, next, gear), where, b.row[ch::AX], Asked::kAt, Asked::kAt, steady,
              [&](bool) { return st::PathState{}; });
      }
      // A row that holds its speed within the tolerance: the three paths at its speed and no acceleration.
      if (std::fabs(a) <= steady) {
        const auto held0 = [&](double u) { return probe.BrakingHeld(s, u, 0.0, next, gear); };
        const auto forward0 = [&](double u) { return probe.Forward(s, u, 0.0, previous); };
        const st::PathState c = cornering(v);
        pairs["cornering / braking held"].Add(c, held0(v), where, 0.0, Asked::kAt, Asked::kAt, steady,
                                              [&](bool first) { return first ? cornering(v - tol.speed) : held0(v - tol.speed); });
        pairs["cornering / forward"].Add(c, forward0(v), where, 0.0, Asked::kAt, Asked::kDrives, steady,
                                         [&](bool first) { return first ? cornering(v - tol.speed) : forward0(v - tol.speed); });
      }
    }
    for (const auto& [pair, record] : pairs) record.Expect(course.Name() + " " + pair, tol);
  }
}

}  // namespace
