// The lap's passes through the lap driver on the hand-calculable single-seater: on a long straight the car
// accelerates to the speed where drag and rolling resistance take the thrust; on an oval the speed is
// continuous from segment to segment (the braking zones join the forward curve where they meet), every
// segment time is its length over its mean speed and the lap time their sum, no apex is faster than the
// grip allows, more power is never slower, a segment that cannot be braked through becomes an apex of its
// own, a rolling start whose last apex lies past the line ends after one circuit, and a speedway flying lap
// closes on itself (a lap that fails after its warm-up leaves no good results); a restart asked for while a
// segment is solved is honoured once and an endless one is stopped; the rows a braking back writes as repeats
// of those above it are the rows it would solve; every state of a pass is kept by a row of the lap or counted
// where it went; the braking rows written from a cornering search's trial states are the rows it would solve.
// And the helpers of the passes:
// the previous accelerating segment, the cleared sense marks and the progress percentage.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "LapSolverFixture.h"
#include "LapStateFixture.h"
#include "foundation/EngineErrors.h"
#include "powertrain/Gearbox.h"
#include "solver/LapDriver.h"
#include "utilities/CFile.h"

namespace ch = velmora::ch;
using solver_testing::kG;

namespace {

class LapPasses : public solver_testing::LapSolverTest {
protected:
  static constexpr double kR = 100;  // [m]

  /// Two 600 m straights joined by half circles of radius kR, each in two quarters.
  void BuildOval(double segmentLength) {
    const double quarter = 3.14159265358979 / 2 * kR;
    BuildTrack({{600, 0}, {quarter, kR}, {quarter, kR}, {600, 0}, {quarter, kR}, {quarter, kR}}, segmentLength);
  }
  /// One lap of the lap type through the lap driver; the error number (0 when none).
  int32_t RunLap(int32_t lapType) {
    Event().SetRPLapType(lapType);
    MakeSolver();
    const velmora::Lap::LapSteps steps = velmora::Lap::MakeLapSteps(*solver_, *context_, nullptr);
    engine_.SetDataGood(false);
    return testing_support::Catch([&] {
             velmora::Lap::DoLapMain(engine_.Run(), Event(), steps, results_, reference_);
           }).number;
  }
  int32_t Segments() const { return Event().TrackModule().SegmentCount(); }
  /// Every channel of every row of the last lap is the one of `solved`, bit for bit (the first five that
  /// differ are named).
  void ExpectTheLapBitForBit(const velmora::LapResultsTable& solved) const {
    int32_t differ = 0;
    std::string where;
    for (int32_t s = 1; s <= Segments(); ++s)
      for (int32_t k = 1; k <= velmora::ch::kCount; ++k) {
        const double a = solved(k, s), b = results_(k, s);
        if (std::memcmp(&a, &b, sizeof a) != 0 && ++differ <= 5)
          where += " row " + std::to_string(s) + " channel " + std::to_string(k) + ": " + std::to_string(a) +
                   " / " + std::to_string(b);
      }
    EXPECT_EQ(differ, 0) << where;
  }
  /// One flying lap of the road course taking the shortcuts given; it must run without error.
  void FlyingLap(const velmora::LapShortcuts& shortcuts = {}) {
    Event().SetRPLapType(velmora::eLapRoadCourseFlying);
    MakeSolver(shortcuts);
    const velmora::Lap::LapSteps steps = velmora::Lap::MakeLapSteps(*solver_, *context_, nullptr);
    engine_.SetDataGood(false);
    const auto r = testing_support::Catch(
        [&] { velmora::Lap::DoLapMain(engine_.Run(), Event(), steps, results_, reference_); });
    ASSERT_EQ(r.number, 0) << r.source << ": " << r.description;
  }
  /// A 900 m straight into a curve of 48 arcs of 12 m tightening from 100 m to 35 m radius, a 700 m straight
  /// and a half circle of 40 m.
  static std::vector<solver_testing::TrackPiece> Spiral() {
    std::vector<solver_testing::TrackPiece> spiral = {{900, 0}};
    for (int32_t i = 0; i < 48; ++i) spiral.push_back({12.0, 100.0 - 65.0 * static_cast<double>(i) / 47.0});
    spiral.push_back({700, 0});
    spiral.push_back({3.14159265358979 * 40, 40});
    return spiral;
  }
  /// An oval (no braking runs out of grip), the spiral and a curve tighter at its end (both do), by name.
  static std::vector<std::pair<const char*, std::vector<solver_testing::TrackPiece>>> ThreeCourses() {
    const double quarter = 3.14159265358979 / 2 * kR;
    return {{"an oval", {{600, 0}, {quarter, kR}, {quarter, kR}, {600, 0}, {quarter, kR}, {quarter, kR}}},
            {"a spiral", Spiral()},
            {"tighter at its end", {{800, 0}, {300, 80}, {60, 60}, {600, 0}, {3.14159265358979 * 40, 40}}}};
  }
  double LapTime() const { return results_(ch::QTIS, Segments()); }
  std::string Log() {
    engine_.RunLog().StopLogging();
    std::string text;
    bku::CFile().FileReadAsString(dir_.File("log.txt"), text, true);
    return text;
  }
  /// Steps in speed from each segment's end to the next one's start. Rows solved from their neighbour
  /// join (within a thousandth); where a braking zone meets the forward curve, the forward segment keeps its
  /// state and the step is at most what the braking does within one segment at that speed; a speedway row
  /// whose speed was reduced is braked into from its end speed, so its own change may show at its start.
  int32_t SpeedJumps(std::string& where) const {
    int32_t jumps = 0;
    const velmora::Track& track = Event().TrackModule();
    for (int32_t s = 1; s <= Segments(); ++s) {
      const int32_t p = track.PreviousSegment(s);
      const double end = EntryExit(p).second;
      const double start = EntryExit(s).first;
      double allowed = 1e-3 * end;
      if (results_(ch::QSEN, p) == 1 && results_(ch::QSEN, s) == 2)
        allowed += std::fabs(results_(ch::AX, s)) * track.SegmentLength(s) / std::min(end, start) * 1.5;
      if (results_(ch::QSYN, s) == 4) allowed += std::fabs(EntryExit(s).second - start);
      if (std::fabs(end - start) > allowed) {
        ++jumps;
        where += " " + std::to_string(s) + ": " + std::to_string(end) + " -> " + std::to_string(start);
      }
    }
    return jumps;
  }

  velmora::LapResultsTable reference_;
};

TEST_F(LapPasses, OnALongStraightTheCarReachesTheSpeedWhereDragAndRollingResistanceTakeTheThrust) {
  BuildTrack({{4000, 0}}, 20);
  Event().SetRPRollingStartSpeed(20);
  ASSERT_EQ(RunLap(velmora::eLapRoadCourseRollingStart), 0);
  EXPECT_TRUE(engine_.IsDataGood());
  for (int32_t s = 1; s <= Segments(); ++s) ASSERT_EQ(results_(ch::QSEN, s), 1) << "segment " << s;
  const velmora::Gearbox& gearbox = Event().GearboxModule();
  const double thrust = kTorque * gearbox.OverallRatio(gearbox.ChangeGearCount()) * gearbox.MechanicalEfficiency() /
                        (kRadius / 1000);
  const double crr = RollingResistance();
  const double top = std::sqrt((thrust - crr * Mass() * kG) / (0.5 * Density() * (kCdA + crr * kClA)));
  EXPECT_NEAR(results_(ch::SP, Segments()), top, 0.015 * top);
  EXPECT_LT(std::fabs(results_(ch::AX, Segments())), 0.05) << "the speed has settled";
}

// A flying lap that starts in a tight corner entered from a long straight closes on itself: the corner's cornering
// state holds the lap's start, and the end of the lap brakes into it from the straight, as into any corner the car
// cannot accelerate into. Before, where the start segment was the corner's first, the forward pass ended the lap at
// the segment before it and left the straight at full speed into the corner: the lap 1 s short on a generated
// circuit of 5 km (its end 79 m/s, its start 20 m/s).
TEST_F(LapPasses, AFlyingLapStartedInACornerBrakesIntoItAtTheEndOfTheLap) {
  for (const double length : {5.0, 2.0, 1.0}) {
    SCOPED_TRACE("segments of " + std::to_string(length) + " m");
    // The corner in arcs shorter than a segment, so that the lap's start (the end of the first element) is the
    // corner's first segment.
    std::vector<solver_testing::TrackPiece> course;
    for (int32_t k = 0; k < 40; ++k) course.push_back({3.14159265358979 / 2 * 25 / 40, 25});
    for (const solver_testing::TrackPiece p : {solver_testing::TrackPiece{900, 0}, {3.14159265358979 * 150, 150}, {600, 0}})
      course.push_back(p);
    BuildTrack(course, length);
    ASSERT_EQ(RunLap(velmora::eLapRoadCourseFlying), 0);
    const velmora::Track& track = Event().TrackModule();
    const int32_t start = track.StartSegmentIndex();
    ASSERT_EQ(start, 1) << "the lap starts in the corner";
    ASSERT_EQ(results_(ch::QSEN, start), velmora::eSenseCornering);
    const int32_t last = track.PreviousSegment(start);
    EXPECT_EQ(results_(ch::QSEN, last), velmora::eSenseBraking) << "the straight's end brakes into the corner";
    EXPECT_NEAR(EntryExit(last).second, EntryExit(start).first, 0.01 * EntryExit(start).first)
        << "the lap's end leaves at the speed its start is entered with";
    // The braking zone at the lap's end runs on without a step: each of its rows ends at the speed the next starts.
    const auto braking = [&](int32_t s) { return results_(ch::QSEN, s) == static_cast<double>(velmora::eSenseBraking); };
    for (int32_t s = last; braking(s) && braking(track.PreviousSegment(s)); s = track.PreviousSegment(s)) {
      EXPECT_NEAR(EntryExit(track.PreviousSegment(s)).second, EntryExit(s).first, 0.01 * EntryExit(s).first)
          << "segment " << s;
    }
  }
}

TEST_F(LapPasses, AnOvalLapIsContinuousTimedByItsSpeedsAndWithinTheGrip) {
  BuildOval(10);
  ASSERT_EQ(RunLap(velmora::eLapRoadCourseFlying), 0);
  const velmora::Track& track = Event().TrackModule();
  int32_t braking = 0, apexes = 0, meetings = 0;
  double sum = 0;
  for (int32_t s = 1; s <= Segments(); ++s) {
    const int32_t sense = static_cast<int32_t>(results_(ch::QSEN, s));
    ASSERT_GE(sense, 1) << "segment " << s << " is solved";
    braking += sense == velmora::eSenseBraking;
    apexes += sense == velmora::eSenseCornering;
    const auto [v0, v1] = EntryExit(s);
    const int32_t next = track.NextSegment(s);
    if (sense == velmora::eSenseAccelerating && results_(ch::QSEN, next) == static_cast<double>(velmora::eSenseBraking)) {
      // Where the braking meets the forward curve: entered at the forward row's speed, left at the speed the
      // braking starts from, accelerating at the row's rate up to where the braking curve crosses it.
      const double u = EntryExit(track.PreviousSegment(s)).second, w = EntryExit(next).first;
      const double a = results_(ch::AX, s), b = -results_(ch::AX, next), length = track.SegmentLength(s);
      const double peak = std::sqrt((b * u * u + a * w * w + 2 * a * b * length) / (a + b));
      ASSERT_GT(peak, std::max(u, w) - 1e-9) << "segment " << s;
      EXPECT_NEAR(results_(ch::QTI, s), (peak - u) / a + (peak - w) / b, 1e-6) << "segment " << s;
      ++meetings;
    } else {
      EXPECT_NEAR(results_(ch::QTI, s), 2 * track.SegmentLength(s) / (v0 + v1), 1e-6) << "segment " << s;
    }
    sum += results_(ch::QTI, s);
    if (track.SegmentInvRadius(s) != 0) {
      EXPECT_LT(v0, 60) << "segment " << s;  // far above any apex
    }
  }
  EXPECT_GT(braking, 10) << "each corner has its braking zone";
  EXPECT_EQ(meetings, 2) << "one braking zone before each half circle";
  EXPECT_GE(apexes, 2);
  EXPECT_NEAR(LapTime(), sum, 1e-9);
  std::string where;
  EXPECT_EQ(SpeedJumps(where), 0) << where;
  // Braking from well over 60 m/s down to the corner speed, and back up on the straights.
  double fastest = 0, slowest = 1e9;
  for (int32_t s = 1; s <= Segments(); ++s) {
    fastest = std::max(fastest, results_(ch::SP, s));
    slowest = std::min(slowest, results_(ch::SP, s));
  }
  EXPECT_GT(fastest, slowest + 10);
  // The hand wheel: no torque where the front tyres pull alike, one sign round the (left-hand) corners;
  // rows within three segments of a change of curvature are left out (the steering settles there).
  const auto settled = [&](int32_t s) {
    int32_t a = s, b = s;
    for (int32_t k = 0; k < 3; ++k) {
      a = track.PreviousSegment(a);
      b = track.NextSegment(b);
      if (track.SegmentInvRadius(a) != track.SegmentInvRadius(s) || track.SegmentInvRadius(b) != track.SegmentInvRadius(s))
        return false;
    }
    return true;
  };
  double straightMax = 0, cornerMin = 1e9;
  int32_t sign = 0;
  for (int32_t s = 1; s <= Segments(); ++s) {
    if (!settled(s)) continue;
    const double hwt = results_(ch::HWT, s);
    if (track.SegmentInvRadius(s) == 0) {
      straightMax = std::max(straightMax, std::fabs(hwt));
    } else {
      cornerMin = std::min(cornerMin, std::fabs(hwt));
      if (sign == 0) sign = hwt > 0 ? 1 : -1;
      EXPECT_EQ(hwt > 0 ? 1 : -1, sign) << "segment " << s;
    }
  }
  EXPECT_GT(cornerMin, 5) << "N.m in the corners";
  EXPECT_LT(straightMax, 0.05 * cornerMin);
}

TEST_F(LapPasses, ARollingStartInsideACornerEndsWhenTheLastCornersApexLiesBeyondTheLine) {
  // The lap starts in the middle of a corner: the last corner's apex is past the start line.
  const double quarter = 3.14159265358979 / 2 * kR;
  BuildTrack({{quarter / 2, kR}, {600, 0}, {quarter, kR}, {quarter, kR}, {600, 0}, {quarter / 2, kR}}, 20);
  const velmora::Track& track = Event().TrackModule();
  ASSERT_LT(track.FindApexSegment(Segments() - 1), Segments() / 2) << "the apex numbering wraps";
  Event().SetRPRollingStartSpeed(30);
  const auto r = testing_support::Catch([&] {
    Event().SetRPLapType(velmora::eLapRoadCourseRollingStart);
    MakeSolver();
    const velmora::Lap::LapSteps steps = velmora::Lap::MakeLapSteps(*solver_, *context_, nullptr);
    velmora::Lap::DoLapMain(engine_.Run(), Event(), steps, results_, reference_);
  });
  ASSERT_EQ(r.number, 0) << r.source << ": " << r.description;
  for (int32_t s = 1; s <= Segments(); ++s) ASSERT_GE(results_(ch::QSEN, s), 1) << "segment " << s;
  // One circuit: the last corner's braking zone and apex take the rows just past the line, and where they end
  // the lap's rolling start begins (the one step that is no join).
  std::string where;
  EXPECT_EQ(SpeedJumps(where), 1) << where;
}

TEST_F(LapPasses, WhereBrakingRunsOutOfGripTheSegmentBecomesAnApexOfItsOwn) {
  // Diagnostics on, so that the log shows where braking ran out of grip.
  bku::CLog& log = engine_.RunLog();
  log.Initialise(dir_.File("log.txt"), 5000000, true, false, platform::Variant("test"));
  log.StartLogging();
  // A corner whose first part has less grip: braking back from the corner's apex cannot go through it.
  BuildTrack({{600, 0}, {60, 70, 0.7}, {100, 70}, {600, 0}, {150, 50}}, 10);
  ASSERT_EQ(RunLap(velmora::eLapRoadCourseFlying), 0);
  const velmora::Track& track = Event().TrackModule();
  double slippery = 0, grippy = 0;  // the apex speed in the slippery part, the top speed in the other
  for (int32_t s = 1; s <= Segments(); ++s) {
    ASSERT_GE(results_(ch::QSEN, s), 1) << "segment " << s;
    if (std::fabs(track.SegmentInvRadius(s) - 1.0 / 70) > 1e-9) continue;
    if (track.SegmentGripModifierLocal(s) < 1) {
      if (results_(ch::QSEN, s) == 3) slippery = EntryExit(s).first;
    } else {
      grippy = std::max(grippy, EntryExit(s).second);
    }
  }
  EXPECT_GT(slippery, 0) << "the slippery part was solved as an apex";
  EXPECT_GT(grippy, slippery + 1);
  std::string where;
  EXPECT_EQ(SpeedJumps(where), 0) << where;
  EXPECT_NE(Log().find("Insufficient grip whilst braking into tightening corner"), std::string::npos);
}

// A tightening corner after a long straight (radii from 300 m down to 25 m in 20 m steps): braking back
// from its apex cannot follow the corner as it opens backwards, so parts of it become apexes of their own.
// At every segment length from 5 m to 0.25 m the lap solves, the tightest arc is driven at the car's steady
// limit there (an apex lowered a step on each return of the passes falls below it), the speed is continuous
// and the lap time is within 0.3 % of the finest.
TEST_F(LapPasses, ATighteningCornerIsDrivenAtItsLimitAtEverySegmentLength) {
  constexpr double kApexRadius = 25;
  const std::vector<solver_testing::TrackPiece> course = {
      {1000, 0}, {20, 300}, {20, 150}, {20, 90}, {20, 60}, {20, 40}, {40, kApexRadius}, {500, 0},
      {3.14159265358979 * 40, 40}};
  std::vector<double> times;
  for (const double length : {5.0, 1.0, 0.5, 0.25}) {
    SCOPED_TRACE("segments of " + std::to_string(length) + " m");
    BuildTrack(course, length);
    ASSERT_EQ(RunLap(velmora::eLapRoadCourseFlying), 0);
    const velmora::Track& track = Event().TrackModule();
    double slowest = 1e9;
    int32_t apexSegment = 0;
    for (int32_t s = 1; s <= Segments(); ++s) {
      if (std::fabs(track.SegmentInvRadius(s) - 1.0 / kApexRadius) > 1e-9) continue;
      const auto [entry, exit] = EntryExit(s);
      if (std::min(entry, exit) < slowest) slowest = std::min(entry, exit), apexSegment = s;
    }
    ASSERT_GT(apexSegment, 0);
    const double limit = SteadyLimit(apexSegment);
    EXPECT_GE(slowest, 0.995 * limit) << "at segment " << apexSegment;
    EXPECT_LE(slowest, 1.002 * limit) << "at segment " << apexSegment;
    std::string where;
    EXPECT_EQ(SpeedJumps(where), 0) << where;
    times.push_back(LapTime());
  }
  for (const double t : times) EXPECT_NEAR(t, times.back(), 0.003 * times.back());
}

TEST_F(LapPasses, MorePowerIsNeverSlower) {
  BuildOval(20);
  std::vector<double> times;
  for (const double torque : {360.0, 480.0, 600.0}) {
    SetTorque(torque);
    ASSERT_EQ(RunLap(velmora::eLapRoadCourseFlying), 0) << torque;
    times.push_back(LapTime());
  }
  EXPECT_GT(times[0], times[1]);
  EXPECT_GT(times[1], times[2]);
}

TEST_F(LapPasses, ASpeedwayFlyingLapClosesOnItself) {
  BuildOval(20);
  Event().SetRPRollingStartSpeed(30);
  Event().SetSSSpeedwayWarmUpTolerance(0.25);
  Event().SetSSSpeedwayLapsMax(6);
  for (const int32_t lapType : {velmora::eLapSpeedwayFlying, velmora::eLapSpeedwayRollingStart}) {
    SCOPED_TRACE(lapType);
    ASSERT_EQ(RunLap(lapType), 0);
    for (int32_t s = 1; s <= Segments(); ++s) ASSERT_GE(results_(ch::QSEN, s), 1) << "segment " << s;
    int32_t reduced = 0, braking = 0;
    for (int32_t s = 1; s <= Segments(); ++s) {
      reduced += results_(ch::QSYN, s) == 4;
      braking += results_(ch::QSEN, s) == 2;
    }
    EXPECT_GT(reduced, 0) << "the corners are entered by reducing the speed";
    EXPECT_GT(braking, 0) << "and braked into from the straights";
    std::string where;
    const int32_t jumps = SpeedJumps(where);
    if (lapType == velmora::eLapSpeedwayFlying) {
      // The last fast lap starts where the lap before it ended and ends no faster than it started.
      EXPECT_EQ(jumps, 0) << where;
      EXPECT_LE(results_(ch::SP, Segments()) - EntryExit(1).first, 0.25);
    } else {
      EXPECT_LE(jumps, 1) << "only the rolling start's own speed step" << where;
    }
  }
}

// The post-processing leaves the track channels as the rows hold them: every pass of every lap kind must leave
// each row's distance, heading, radii, angles, elevation and energy channels as the track gives them, bit for
// bit, also in the rows a braking back wrote over, put back from the forward pass or repeated from the rows
// above, and in those a speedway lap solved more than once.
TEST_F(LapPasses, EveryLapKindLeavesEachRowsTrackChannelsAsTheTrackGivesThem) {
  Event().SetRPRollingStartSpeed(30);
  Event().SetSSSpeedwayWarmUpTolerance(0.25);
  Event().SetSSSpeedwayLapsMax(6);
  const std::pair<int32_t, const char*> kinds[] = {{velmora::eLapRoadCourseFlying, "road course, flying"},
                                                   {velmora::eLapRoadCourseRollingStart, "road course, rolling start"},
                                                   {velmora::eLapSpeedwayFlying, "speedway, flying"},
                                                   {velmora::eLapSpeedwayRollingStart, "speedway, rolling start"}};
  for (const auto& [name, course] : ThreeCourses()) {
    for (const double length : {5.0, 2.0}) {
      BuildTrack(course, length);
      velmora::LapResultsTable track;
      velmora::PrepareLapResults(track, Segments());
      velmora::Lap::PreProcessTrackResults(Event().TrackModule(), track);
      for (const auto& [lapType, kind] : kinds) {
        SCOPED_TRACE(std::string(kind) + " on " + name + ", segments of " + std::to_string(length) + " m");
        ASSERT_EQ(RunLap(lapType), 0);
        int32_t solved = 0, differ = 0;
        std::string where;
        for (int32_t s = 1; s <= Segments(); ++s) {
          solved += results_(ch::QSEN, s) >= 1;
          for (int32_t k = ch::LDIS; k <= ch::TR_ED; ++k) {
            const double want = track(k, s), got = results_(k, s);
            if (std::memcmp(&want, &got, sizeof want) != 0 && ++differ <= 5)
              where += " row " + std::to_string(s) + " channel " + std::to_string(k) + ": " + std::to_string(got) +
                       " for " + std::to_string(want);
          }
        }
        EXPECT_EQ(solved, Segments()) << "every row solved";
        EXPECT_EQ(differ, 0) << where;
      }
    }
  }
}

TEST_F(LapPasses, ASpeedwayLapThatFailsAfterItsWarmUpLapLeavesNoGoodResults) {
  BuildOval(40);
  Event().SetRPLapType(velmora::eLapSpeedwayFlying);
  Event().SetRPRollingStartSpeed(30);
  Event().SetSSSpeedwayLapsMax(1);  // the warm-up lap only: the first fast lap is one too many
  engine_.SetDataGood(false);
  const auto r = testing_support::Catch([&] { velmora::Lap::RunLap(engine_.Run(), Event(), results_, reference_); });
  EXPECT_EQ(r.number, static_cast<int32_t>(0x80048438u));
  EXPECT_FALSE(engine_.IsDataGood());
  for (int32_t s = 1; s <= Segments(); ++s) ASSERT_GE(results_(ch::QSEN, s), 1) << "the warm-up lap was solved";
}

/// Asks for a restart of the lap from the segment before the one being solved, at the first refresh of the
/// energy functions (or at every one).
class RestartingEnergy : public solver_testing::RecordingEnergy {
public:
  void RefreshSegmentEnergyFunction(int32_t segment, double, velmora::SegmentEnergyState&) override {
    ++refreshes;
    if (from != 0 && !always) return;
    from = segment > 1 ? segment - 1 : count;
    restart->Request(segment, from, "test restart");
  }
  int32_t count = 0;  ///< segments of the lap
  int32_t from = 0;   ///< the segment of the first restart
  bool always = false;
};

TEST_F(LapPasses, ARestartAskedForWhileASegmentIsSolvedIsHonouredAndAnEndlessOneIsStopped) {
  BuildOval(40);
  Event().SetRPLapType(velmora::eLapRoadCourseFlying);
  MakeSolver();
  const int32_t start = Event().TrackModule().StartSegmentIndex();
  // The energy system takes part through the stand-in (energy management itself is not in the run).
  Event().SetPowertrainType(2);
  Event().EnergyModule().Refresh();
  for (const bool always : {false, true}) {
    SCOPED_TRACE(always);
    RestartingEnergy energy;
    energy.count = Segments();
    energy.always = always;
    velmora::LapContext context(engine_.Run(), Event(), *powertrain_, &energy);
    energy.restart = &context.restart;
    velmora::Lap::LapSolver solver(context, nullptr);
    velmora::PrepareLapResults(results_, Segments());
    velmora::Lap::PreProcessTrackResults(Event().TrackModule(), results_);
    solver.SegmentCorner(start, 0, 0, results_);
    const auto r = testing_support::Catch([&] { solver.DoLapRoadCourse(results_, start); });
    ASSERT_GT(energy.from, 0) << "a forward solve searched its acceleration";
    if (!always) {
      ASSERT_EQ(r.number, 0) << r.description;
      EXPECT_NE(Log().find("Restarting lap at segment " + std::to_string(energy.from) + ": test restart"),
                std::string::npos);
      for (int32_t s = 1; s <= Segments(); ++s) ASSERT_GE(results_(ch::QSEN, s), 1) << s;
      std::string where;
      EXPECT_EQ(SpeedJumps(where), 0) << where;
    } else {
      EXPECT_EQ(r.number, velmora::err::kDerivedTablesFailed);
      EXPECT_EQ(r.source, "Lap.DoLapRoadCourse");
    }
  }
}

// The segment where the braking meets the forward curve keeps its forward state and is timed by its ends: entered
// at the speed the row before it leaves with and left at the speed the braking after it starts from, accelerating
// at its own rate and then braking at the next row's, where those two rates join its ends within its length (the
// time of the two phases, by hand); where they cannot (the braking after it starts below its entry, or the rates
// too low for its length), at the mean of its end speeds, which covers its length. Before, the second case took
// the braking phase alone from the entry speed, beyond the segment's length: a 2 m row at 41 m/s timed at 0.106 s.
TEST_F(LapPasses, TheMeetingSegmentIsTimedByItsEndsWithinItsLength) {
  BuildTrack({{30, 0}}, 10);  // three segments of 10 m
  MakeSolver();
  const velmora::Track& track = Event().TrackModule();
  ASSERT_EQ(Segments(), 3);
  struct Case {
    double entry, exit, accel, decel;  // [m/s], [m/s], [m/s²], [m/s²]
    double time;                       // [s]
  };
  // Two phases: the peak from v² = (d u² + a w² + 2 a d L) / (a + d), then (p - u) / a + (p - w) / d.
  const auto twoPhases = [](double u, double w, double a, double d, double length) {
    const double peak = std::sqrt((d * u * u + a * w * w + 2 * a * d * length) / (a + d));
    return (peak - u) / a + (peak - w) / d;
  };
  const Case cases[] = {
      // Accelerating at 4 m/s² over 10 m reaches 40.99 m/s, braking at 30 m/s² from there reaches the exit.
      {40.0, 40.2, 4.0, 30.0, twoPhases(40.0, 40.2, 4.0, 30.0, 10.0)},
      {40.0, 39.9, 3.0, 25.0, twoPhases(40.0, 39.9, 3.0, 25.0, 10.0)},
      // Accelerating at 2 m/s² reaches 40.497 m/s only: an exit of 40.5 is out of reach.
      {40.0, 40.5, 2.0, 20.0, 2.0 * 10.0 / (40.0 + 40.5)},
      // Braking at 1 m/s² from the entry reaches 39.75 m/s only: an exit of 38 is out of reach.
      {40.0, 38.0, 1.0, 1.0, 2.0 * 10.0 / (40.0 + 38.0)},
      // The 2 m row at 41 m/s of a generated circuit, in 10 m: braking at 0.5 m/s² reaches 40.98 m/s only.
      {41.1, 40.9, 0.01, 0.5, 2.0 * 10.0 / (41.1 + 40.9)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("entry " + std::to_string(c.entry) + ", exit " + std::to_string(c.exit) + " m/s, rates " +
                 std::to_string(c.accel) + " and " + std::to_string(c.decel) + " m/s2");
    results_(ch::QSEN, 1) = velmora::eSenseAccelerating;
    results_(ch::SP, 1) = c.entry;
    results_(ch::QSEN, 2) = velmora::eSenseAccelerating;
    results_(ch::AX, 2) = c.accel;
    results_(ch::SP, 2) = c.entry + 0.1;
    results_(ch::QTI, 2) = 0.0;
    results_(ch::QSEN, 3) = velmora::eSenseBraking;
    results_(ch::SP, 3) = c.exit;
    results_(ch::AX, 3) = -c.decel;
    velmora::Lap::TimeMeetingSegment(track, 2, results_);
    EXPECT_NEAR(results_(ch::QTI, 2), c.time, 1e-12);
    // The time covers the segment at a speed between its ends' or above them, never below both.
    EXPECT_LE(results_(ch::QTI, 2), 10.0 / std::min(c.entry, c.exit) + 1e-12);
  }
}

TEST_F(LapPasses, PassHelpersWalkTheLapInOrder) {
  BuildTrack({{100, 0}}, 10);  // ten segments
  MakeSolver();
  const velmora::Track& track = Event().TrackModule();
  ASSERT_EQ(Segments(), 10);
  const double senses[11] = {0, 2, 1, 3, 2, 2, 0, -1, 1, 3, 2};
  for (int32_t s = 1; s <= 10; ++s) {
    results_(ch::QSEN, s) = senses[s];
    results_(ch::GE, s) = s + 0.4;
  }
  struct Previous {
    int32_t from, segment, gear;
  };
  for (const Previous& c : {Previous{2, 2, 2}, Previous{7, 2, 2}, Previous{1, 8, 8}, Previous{10, 8, 8}}) {
    int32_t segment = -1, gear = -1;
    velmora::Lap::FindPreviousAcceleratingSegment(track, c.from, results_, segment, gear);
    EXPECT_EQ(segment, c.segment) << "from " << c.from;
    EXPECT_EQ(gear, c.gear) << "from " << c.from;
  }

  struct Clear {
    int32_t first, end;
    std::vector<double> senses;
  };
  for (const Clear& c : {Clear{3, 6, {0, 2, 1, -1, -1, -1, 0, -1, 1, 3, 2}},
                         Clear{9, 2, {0, -1, 1, 3, 2, 2, 0, -1, 1, -1, -1}},
                         Clear{4, 4, {0, -1, -1, -1, -1, -1, 0, -1, -1, -1, -1}}}) {
    SCOPED_TRACE(std::to_string(c.first) + " to " + std::to_string(c.end));
    for (int32_t s = 1; s <= 10; ++s) results_(ch::QSEN, s) = senses[s];
    velmora::Lap::ClearSenseMarks(track, c.first, c.end, results_);
    for (int32_t s = 1; s <= 10; ++s) EXPECT_EQ(results_(ch::QSEN, s), c.senses[static_cast<std::size_t>(s)]) << s;
  }
  // No accelerating segment at all: the segment itself and gear 0.
  int32_t segment = -1, gear = -1;
  velmora::Lap::FindPreviousAcceleratingSegment(track, 5, results_, segment, gear);
  EXPECT_EQ(segment, 5);
  EXPECT_EQ(gear, 0);

  struct Progress {
    int32_t segment, first, n;
    double percent;
  };
  for (const Progress& c : {Progress{1, 1, 10, 0}, Progress{6, 1, 10, 50}, Progress{1, 6, 10, 50},
                            Progress{3, 1, 8, 25}, Progress{2, 1, 8, 12}, Progress{4, 1, 8, 38},
                            Progress{10, 1, 10, 90}, Progress{0, 1, 10, 90}})
    EXPECT_EQ(velmora::Lap::ProgressPercent(c.segment, c.first, c.n, 1, 1), c.percent)
        << c.segment << " from " << c.first << " of " << c.n;
}

// Every row of the finished lap is a state the car can hold: no wheel is asked for more than its friction
// (the same at any load) gives, and no row on the half circles holds its speed (no deceleration) above the
// car's steady limit there. Braking rows whose deceleration is changed after they were solved, to meet the
// row before them, are where this broke first: at 5 m segments the arcs were braked through at a constant
// speed above the limit, their rear wheels driving with three times their grip.
TEST_F(LapPasses, EveryRowOfTheFinishedLapIsWithinItsWheelsGripAtEverySegmentLength) {
  for (const double length : {5.0, 10.0, 20.0}) {
    SCOPED_TRACE("segments of " + std::to_string(length) + " m");
    BuildOval(length);
    ASSERT_EQ(RunLap(velmora::eLapRoadCourseFlying), 0);
    const velmora::Track& track = Event().TrackModule();
    int32_t middle = 1;  // of the first half circle
    while (track.SegmentInvRadius(middle) == 0) ++middle;
    middle += static_cast<int32_t>(3.14159265358979 / 2 * kR / length);
    const double limit = SteadyLimit(middle);
    int32_t overGrip = 0, aboveLimit = 0;
    std::string where;
    for (int32_t s = 1; s <= Segments(); ++s) {
      for (std::size_t k = 0; k < 4; ++k) {
        const double force = std::hypot(results_(ch::TX_FL + k, s), results_(ch::TY_FL + k, s));
        if (force > kMu * results_(ch::ZT_FL + k, s) * 1.01 + 1) {
          ++overGrip;
          where += " " + std::to_string(s) + "/" + std::to_string(k) + ": " + std::to_string(force) + " N";
        }
      }
      if (track.SegmentInvRadius(s) == 0 || std::fabs(results_(ch::AX, s)) > 0.02) continue;
      const auto [entry, exit] = EntryExit(s);
      if (std::max(entry, exit) > 1.002 * limit) {
        ++aboveLimit;
        where += " " + std::to_string(s) + ": " + std::to_string(exit) + " m/s";
      }
    }
    EXPECT_EQ(overGrip, 0) << where;
    EXPECT_EQ(aboveLimit, 0) << "steady limit " << limit << " m/s;" << where;
  }
}

// A circle is one long corner: the whole lap at the car's own steady limit (within 0.2 %), and that limit
// where the hand calculation of the axles' friction puts it, with and without downforce, on several radii.
TEST_F(LapPasses, OnACircleTheWholeLapIsAtTheSteadyCorneringLimit) {
  struct Case {
    double radius, clA;
  };
  for (const Case c : {Case{40, kClA}, Case{100, kClA}, Case{250, kClA}, Case{40, 0}, Case{100, 0}, Case{250, 0}}) {
    SCOPED_TRACE("radius " + std::to_string(c.radius) + " m, ClA " + std::to_string(c.clA) + " m2");
    velmora::Aero& aero = Event().AeroModule();
    aero.SetFixedCz(c.clA / kRefArea);
    aero.Refresh();
    const double quarter = 3.14159265358979 / 2 * c.radius;
    BuildTrack({{quarter, c.radius}, {quarter, c.radius}, {quarter, c.radius}, {quarter, c.radius}}, 5);
    ASSERT_EQ(RunLap(velmora::eLapRoadCourseFlying), 0);
    const double limit = SteadyLimit(Segments() / 2);
    // Where the grip would allow more, the top-gear thrust (flat torque) meets drag and rolling resistance
    // (tyre drag from the slip angles left out).
    const velmora::Gearbox& gearbox = Event().GearboxModule();
    const double thrust = kTorque * gearbox.OverallRatio(gearbox.ChangeGearCount()) *
                          gearbox.MechanicalEfficiency() / (kRadius / 1000);
    const double crr = RollingResistance();
    const double top = std::sqrt((thrust - crr * Mass() * kG) / (0.5 * Density() * (kCdA + crr * c.clA)));
    const double hand = std::min(FrictionLimit(c.radius, c.clA), top);
    EXPECT_LE(limit, 1.005 * hand) << "never beyond what the axles' grip allows";
    EXPECT_GE(limit, 0.94 * hand) << "within the slip losses of it";
    for (int32_t s = 1; s <= Segments(); ++s) {
      const auto [entry, exit] = EntryExit(s);
      ASSERT_NEAR(entry, limit, 0.002 * limit) << "segment " << s;
      ASSERT_NEAR(exit, limit, 0.002 * limit) << "segment " << s;
    }
    EXPECT_NEAR(LapTime(), 2 * 3.14159265358979 * c.radius / limit, 0.002 * LapTime());
  }
}

// Without aerodynamic forces the braking zone before a hairpin is one of constant deceleration: every braking
// row on the straight in the upper gears (where the engine's drag and the driveline's inertia hardly count)
// and outside a gear change decelerates alike (within 2 %, the gears' inertia), the speeds follow v² = v0² + 2 a d back towards the corner, and the rate is at most
// what the tyres' friction gives the car's weight with the rolling resistance (the brake balance leaves
// some of one axle's grip unused).
TEST_F(LapPasses, WithoutAeroABrakingZoneIsOneOfConstantDeceleration) {
  velmora::Aero& aero = Event().AeroModule();
  aero.SetFixedCz(0);
  aero.SetFixedCx(0);
  aero.Refresh();
  BuildTrack({{1500, 0}, {3.14159265358979 * 30, 30}, {1500, 0}, {3.14159265358979 * 30, 30}}, 5);
  ASSERT_EQ(RunLap(velmora::eLapRoadCourseFlying), 0);
  const velmora::Track& track = Event().TrackModule();
  std::vector<double> rates, distances, squares;
  for (int32_t s = 1; s <= Segments(); ++s) {
    const int32_t next = track.NextSegment(s);
    if (results_(ch::QSEN, s) != static_cast<double>(velmora::eSenseBraking) || track.SegmentInvRadius(s) != 0) continue;
    if (results_(ch::QSEN, next) != static_cast<double>(velmora::eSenseBraking) || track.SegmentInvRadius(next) != 0) continue;
    if (results_(ch::LDIS, s) > 2000) break;  // the first braking zone only
    if (results_(ch::GE, s) < 6) continue;
    // A row partly within a downshift has its clutch open for a share of it, with neither the engine's drag
    // nor the push of its inertia at the rear wheels (the brakes' balance then brakes the car a little less).
    const int32_t gear = static_cast<int32_t>(std::lround(results_(ch::GE, s)));
    if (results_(ch::GCT, s) - results_(ch::QTI, s) < Event().GearboxModule().ChangeTimes(gear)) continue;
    rates.push_back(-results_(ch::AX, s));
    distances.push_back(results_(ch::LDIS, s));
    squares.push_back(EntryExit(s).second * EntryExit(s).second);
  }
  ASSERT_GT(rates.size(), 20u);
  const double a = rates[rates.size() / 2];
  for (std::size_t k = 0; k < rates.size(); ++k) EXPECT_NEAR(rates[k], a, 0.02 * a) << "row " << k;
  for (std::size_t k = 0; k < rates.size(); ++k)
    EXPECT_NEAR(squares[k], squares.back() + 2 * a * (distances.back() - distances[k]), 0.02 * squares[k]) << "row " << k;
  const double crr = RollingResistance();
  EXPECT_LE(a, (kMu + crr) * kG * 1.005);
  EXPECT_GE(a, 0.8 * kMu * kG);
}

// A braking row is solved halfway along it, but it is driven from its start: a row on a curve is never
// started faster than the tyres can carry the car round that curve (whatever the brakes do there). Before,
// the first row of a hairpin braked into its apex was checked only at the apex's own speed, and started up
// to a segment's worth of braking above the curve's limit.
TEST_F(LapPasses, NoBrakingRowStartsACurveFasterThanItsTyresCanCarryTheCar) {
  constexpr double kHairpin = 20;  // [m]
  const double limit = LateralLimit(kHairpin);
  int32_t curvedBraking = 0;
  for (const double length : {5.0, 2.5, 1.0}) {
    SCOPED_TRACE("segments of " + std::to_string(length) + " m");
    const double half = 3.14159265358979 * kHairpin;
    BuildTrack({{700, 0}, {half, kHairpin}, {700, 0}, {half, kHairpin}}, length);
    ASSERT_EQ(RunLap(velmora::eLapRoadCourseFlying), 0);
    const velmora::Track& track = Event().TrackModule();
    double fastest = 0;
    std::string where;
    for (int32_t s = 1; s <= Segments(); ++s) {
      if (track.SegmentInvRadius(s) == 0 || results_(ch::QSEN, s) != static_cast<double>(velmora::eSenseBraking))
        continue;
      ++curvedBraking;
      const double start = EntryExit(s).first;
      fastest = std::max(fastest, start);
      if (start > 1.002 * limit) where += " " + std::to_string(s) + ": " + std::to_string(start) + " m/s";
    }
    EXPECT_TRUE(where.empty()) << "lateral limit " << limit << " m/s, fastest start " << fastest << " m/s;" << where;
    std::string jumps;
    EXPECT_EQ(SpeedJumps(jumps), 0) << jumps;
  }
  // Where the apex is not the curve's first row, the rows before it on the curve are braked through.
  EXPECT_GT(curvedBraking, 0);
}

}  // namespace

namespace {

// A braking back from an apex at its limit on an arc of one radius runs out of grip every few rows, each time
// at an apex of its own at the same speed, and braking from that repeats the same rows: the rows it writes as
// repeats are those it would solve. On a long arc, on one whose grip falls part way and on one that tightens
// at its end (where the repeats must stop), and on one across the line (where the segments' numbers wrap), at
// three segment lengths, the braking back takes repeats, and the lap with repeats written is the lap with every
// row solved, bit for bit in every channel, in fewer states.
class RepeatedBraking : public LapPasses {
protected:
  void Lap(bool repeats) {
    FlyingLap({.repeatsWritten = repeats});
  }
};

TEST_F(RepeatedBraking, TheRowsWrittenAsRepeatsAreTheRowsTheBrakingBackSolves) {
  struct Case {
    const char* name;
    std::vector<solver_testing::TrackPiece> course;
  };
  const std::vector<Case> cases = {
      {"a long arc", {{800, 0}, {400, 80}, {600, 0}, {3.14159265358979 * 40, 40}}},
      {"less grip part way", {{800, 0}, {150, 80}, {150, 80, 0.9}, {100, 80}, {600, 0}, {3.14159265358979 * 40, 40}}},
      {"tighter at its end", {{800, 0}, {300, 80}, {60, 60}, {600, 0}, {3.14159265358979 * 40, 40}}},
      {"across the line", {{200, 80}, {600, 0}, {3.14159265358979 * 40, 40}, {800, 0}, {200, 80}}},
  };
  for (const Case& c : cases) {
    for (const double length : {2.0, 1.0, 0.5}) {
      SCOPED_TRACE(std::string(c.name) + ", segments of " + std::to_string(length) + " m");
      BuildTrack(c.course, length);
      Lap(false);
      const velmora::LapResultsTable solved = results_;
      const int64_t solvedStates = context_->counters.states;
      Lap(true);
      const int64_t rows = solver_->PassStates().repeatedRows;
      EXPECT_GT(rows, 0) << "the braking back along the arc repeats";
      ExpectTheLapBitForBit(solved);
      EXPECT_LT(context_->counters.states, solvedStates) << "a repeat saves the states of its rows";
    }
  }
}

}  // namespace

namespace {


class TrialStates : public LapPasses {
protected:
  void Lap(bool reused) {
    FlyingLap({.trialStatesReused = reused});
  }
};

TEST_F(TrialStates, TheBrakingRowsWrittenFromACorneringSearchsTrialsAreTheRowsTheBrakingBackSolves) {
  for (const auto& [name, course] : ThreeCourses()) {
    // Whether an apex is braked into from a segment of other inputs (its search tests the braking), at one of
    // the segment lengths at least.
    const bool reuses = std::string(name) != "an oval";
    int64_t reusedOnCourse = 0;
    for (const double length : {2.0, 1.0}) {
      SCOPED_TRACE(std::string(name) + ", segments of " + std::to_string(length) + " m");
      BuildTrack(course, length);
      Lap(false);
      EXPECT_EQ(solver_->ReusedTrialStates(), 0);
      const velmora::LapResultsTable solved = results_;
      const int64_t solvedStates = context_->counters.states;
      Lap(true);
      const int64_t reused = solver_->ReusedTrialStates();
      reusedOnCourse += reused;
      ExpectTheLapBitForBit(solved);
      // Each row written from a trial saves the states its solve would have evaluated (its state and the
      // re-evaluations at the deceleration it brakes with), and nothing else moved.
      EXPECT_EQ(solvedStates - context_->counters.states, solver_->SavedTrialStates());
      EXPECT_GE(solver_->SavedTrialStates(), reused);
    }
    EXPECT_EQ(reusedOnCourse > 0, reuses) << name;
  }
}

// The apexes a pass searches along an arc of one radius (its corners' and those of their own a braking back
// makes) are searched from the same limit on the same inputs, trial by trial as the search before them: their
// trials take the states kept from those. On the three courses and on a long arc of one radius, at two segment
// lengths, trials are taken, and the lap with trials kept is the lap with every trial's states evaluated, bit for
// bit in every channel, short by the states those trials took and no others. The apexes of their own search their
// limits here rather than take the one found above them on their run, so that an arc's searches follow each other.
class KeptTrials : public LapPasses {
protected:
  void Lap(bool kept) {
    FlyingLap({.cornerTrialsKept = kept, .ownApexLimitsTaken = false});
  }
};

TEST_F(KeptTrials, TheLapWithCorneringTrialsTakenFromKeptOnesIsTheLapWithEveryTrialsOwnStates) {
  auto courses = ThreeCourses();
  courses.push_back({"a long arc", {{800, 0}, {400, 80}, {600, 0}, {3.14159265358979 * 40, 40}}});
  for (const auto& [name, course] : courses) {
    for (const double length : {2.0, 1.0}) {
      SCOPED_TRACE(std::string(name) + ", segments of " + std::to_string(length) + " m");
      BuildTrack(course, length);
      Lap(false);
      EXPECT_EQ(solver_->CornerSearches().keptTrials, 0);
      const velmora::LapResultsTable own = results_;
      const int64_t ownStates = context_->counters.states;
      const int64_t ownTrialStates = solver_->CornerSearches().trialStates;
      Lap(true);
      ExpectTheLapBitForBit(own);
      const int64_t taken = solver_->CornerSearches().keptTrials;
      EXPECT_GT(taken, 0);
      // Nothing but the trials' own states was left out.
      EXPECT_EQ(ownStates - context_->counters.states, ownTrialStates - solver_->CornerSearches().trialStates);
      EXPECT_GE(ownStates - context_->counters.states, taken);
    }
  }
}

TEST_F(LapPasses, EveryStateOfThePassIsKeptByARowOfTheLapOrCountedWhereItWent) {
  for (const auto& [name, course] : ThreeCourses()) {
    // Whether braking runs out of grip (apexes of their own, their rows solved again forward).
    const bool ownApexes = std::string(name) != "an oval";
    for (const double length : {2.0, 1.0}) {
      SCOPED_TRACE(std::string(name) + ", segments of " + std::to_string(length) + " m");
      BuildTrack(course, length);
      FlyingLap();
      const auto& p = solver_->PassStates();
      const auto& corners = solver_->CornerSearches();
      const int64_t spent = p.forwardStates + p.brakingStates + corners.apexStates + corners.ownApexStates;
      const int64_t accounted = p.keptStates + p.forwardOverwritten + p.brakingOverwritten + p.apexOverwritten +
                                p.meetingStates + p.forwardRefused + p.brakingRefused;
      EXPECT_EQ(accounted, spent);
      // Every row of the lap but the start (solved before the pass) and the repeats cost at least one state.
      EXPECT_GE(p.keptStates, Segments() - 1 - p.repeatedRows);
      EXPECT_LE(p.keptStates, context_->counters.states);
      // Each corner is found by the forward pass refused past the braking point, and the braking into it meets
      // the forward curve.
      EXPECT_GT(p.forwardOverwritten, 0);
      EXPECT_GT(p.forwardRefused, 0);
      EXPECT_GT(p.meetingStates, 0);
      if (ownApexes) {
        EXPECT_GT(p.brakingRefused, 0);
        EXPECT_GT(p.apexOverwritten + p.brakingOverwritten, 0);
      }
    }
  }
}

// The balances of one state ask the powertrain again from the same inputs, only the grip differing, and a lap
// lets it give them the gear, torques and energy record it found for the balance before. On the three courses at
// two segment lengths states are given so, and the lap is the lap whose balances each find their own, bit for
// bit in every channel, in as many states.
class KeptPowertrainStates : public LapPasses {
protected:
  void Lap(bool kept) {
    Event().SetRPLapType(velmora::eLapRoadCourseFlying);
    MakeSolver();
    velmora::Lap::LapSteps steps = velmora::Lap::MakeLapSteps(*solver_, *context_, nullptr);
    if (!kept) steps.preparePowertrain = [this] { powertrain_->InitPowertrain(); };
    engine_.SetDataGood(false);
    const auto r = testing_support::Catch(
        [&] { velmora::Lap::DoLapMain(engine_.Run(), Event(), steps, results_, reference_); });
    ASSERT_EQ(r.number, 0) << r.source << ": " << r.description;
  }
};

TEST_F(KeptPowertrainStates, ALapWhoseBalancesShareTheirPowertrainStateIsTheLapWhoseBalancesFindTheirOwn) {
  for (const auto& [name, course] : ThreeCourses()) {
    for (const double length : {2.0, 1.0}) {
      SCOPED_TRACE(std::string(name) + ", segments of " + std::to_string(length) + " m");
      BuildTrack(course, length);
      Lap(false);
      EXPECT_EQ(powertrain_->KeptTrialStates(), 0);
      const velmora::LapResultsTable own = results_;
      const int64_t ownStates = context_->counters.states;
      const int64_t ownBalances = context_->counters.planarStates;
      Lap(true);
      EXPECT_GT(powertrain_->KeptTrialStates(), 0);
      EXPECT_LT(powertrain_->KeptTrialStates(), context_->counters.planarStates);
      ExpectTheLapBitForBit(own);
      EXPECT_EQ(context_->counters.states, ownStates);
      EXPECT_EQ(context_->counters.planarStates, ownBalances);
    }
  }
}

}  // namespace
