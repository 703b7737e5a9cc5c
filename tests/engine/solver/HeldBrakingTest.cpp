// The decelerations a braking row holds (a state asked to hold a deceleration whose forces give at least that
// deceleration, its drive or brakes as that needs, within the grip) run from none up to a limit: braking less asks
// less of the tyres beside the curve, and a car that holds a deceleration can give any less by braking less. The
// held search of the braking back (`Lap::CalcStateIterator`, QSYN 3) brackets that limit from the deceleration of
// the row after it, so its answer is the car's only where the held decelerations are one interval; and a state
// that holds is one car, so asked again at the deceleration its own forces give it holds again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "LapCourses.h"
#include "foundation/ChannelIndex.h"
#include "solver/LapState.h"
#include "solver/StateRequest.h"
#include "track/Track.h"

// What the held search's states must reach, failing until then: kept off the suite with the prefix, and run by name
// (--gtest_also_run_disabled_tests).
namespace {

namespace lc = testing_support::lap_courses;
namespace ch = velmora::ch;

/// How far [m/s²] a state asked to hold a deceleration may fall short of it (the solver's own).
constexpr double kHeldAccel = 0.001;

/// The request the braking back makes for a segment from the row after it (`LapSolver::SegmentBrake`), asked to
/// hold `accel`: entered at that row's speed, or at an apex row's start.
velmora::StateRequest HeldRequest(const velmora::LapResultsTable& t, const velmora::Track& track, int32_t s,
                                  double accel) {
  const int32_t next = track.NextSegment(s);
  velmora::StateRow n{};
  const double* from = velmora::LapResultsRow(t, next);
  std::copy(from, from + ch::kCount, n.begin() + 1);
  const auto gear = static_cast<double>(std::lround(t(ch::GE, s)));
  velmora::StateRequest r = velmora::Lap::FillStateRequest(n, s, velmora::eSenseBraking, gear);
  if (lc::RowSense(t, next) == velmora::eSenseCornering) {
    const double lost = n[ch::QTI] * n[ch::AX];
    r.Speed = n[ch::SP] - lost;
    r.DrivenWheelSpeed = n[ch::SPT] - lost;
    r.StoredEnergy = n[ch::ESOE] + n[ch::EXFR];
  } else {
    r.Speed = n[ch::SP];
    r.DrivenWheelSpeed = n[ch::SPT];
    r.StoredEnergy = n[ch::ESOE];
  }
  r.HoldAccel = true;
  r.AX = accel;
  return r;
}

/// Whether the state of the request holds its deceleration, with the state in `row`.
bool Holds(velmora::LapContext& c, velmora::StateRequest r, velmora::StateRow& row) {
  return velmora::Lap::CalcState(c, r, row) && row[ch::AX] <= r.AX + kHeldAccel;
}

// Every braking row of the sample's and the Grand Prix course's flying laps at 1,000 and 2,000 segments, asked to
// hold decelerations from none to 12 m/s² in steps of a quarter: no deceleration is held beyond one refused (the
// held set one interval from none), and every state held, asked again at the deceleration its forces give, holds
// again. Held: 3 rows of these laps hold beyond a refusal and 35 held states are refused at their own deceleration
// (sample 2 / 34 at 1,000 segments, 0 / 1 at 2,000; Grand Prix 1 / 0 at 1,000, none at 2,000). The gaps are the
// tyre yaw-moment iteration's: where the rear drives near its peak (a braking row slower than its drag), the drive
// split by the rear wheels' grip gives a yaw moment, and a balance asks the rear for more than it has and refuses
// the state, where the balances at the moments either side of it hold. A secant step beyond the answer is now
// taken back (the sample's row 1839 at 2,000 segments, which held 4.0, refused 4.25 to 5.0 and held 5.25 and 5.5,
// holds one interval); what is left are balances at the plain answer of one before, which swings at the rear's
// peak (the sample's rows 377 and 379 at 1,000 segments) or with the rear's slip angle (the Grand Prix course's
// row 794 at 1,000). The refusals at the row's own deceleration are of states that decelerate more than asked (a drive the
// rear tyres or the throttle's roll-on hold short of the resistances) weighed with the rear loaded as at the
// deceleration asked: asked at their own, the rear carries less and is refused.
TEST(HeldBraking, DISABLED_TheDecelerationsABrakingRowHoldsRunFromNoneUpToALimitAndEachHoldsAgainAtItsOwn) {
  lc::SampleLaps laps;
  for (const lc::Course& course : {lc::Course{lc::Course::Kind::kSample, 0}, lc::Course{lc::Course::Kind::kGrandPrix, 0}}) {
    for (const int32_t segments : {1000, 2000}) {
      laps.Lay(course, segments);
      velmora::LapResultsTable table;
      std::unique_ptr<lc::LapModels> models;
      const lc::LapOutcome lap = laps.Drive(table, &models);
      ASSERT_TRUE(lap.closed) << lap.text;
      const velmora::Track& track = laps.Track();
      velmora::LapContext& c = models->Context();
      int32_t rows = 0, gaps = 0, again = 0, asked = 0;
      std::string gapsAt, againAt;
      for (int32_t s = 1; s <= lap.segments; ++s) {
        if (lc::RowSense(table, s) != velmora::eSenseBraking) continue;
        ++rows;
        double refusedAt = 1.0;  // none refused yet
        for (int32_t k = 0; k <= 48; ++k) {
          const double a = -0.25 * k;
          velmora::StateRow row{};
          velmora::Lap::CopyTrackChannels(table, s, row);
          const bool held = Holds(c, HeldRequest(table, track, s, a), row);
          if (!held) {
            if (refusedAt > 0.0) refusedAt = a;
            continue;
          }
          if (refusedAt <= 0.0) {
            if (++gaps <= 5)
              gapsAt += "\n  " + course.Name() + " " + std::to_string(segments) + " row " + std::to_string(s) +
                        ": refused " + std::to_string(refusedAt) + ", held " + std::to_string(a);
            break;
          }
          // Asked again at the deceleration its forces give (as deep as asked or deeper).
          ++asked;
          velmora::StateRow own{};
          velmora::Lap::CopyTrackChannels(table, s, own);
          if (!Holds(c, HeldRequest(table, track, s, row[ch::AX]), own) && ++again <= 5)
            againAt += "\n  " + course.Name() + " " + std::to_string(segments) + " row " + std::to_string(s) +
                       ": asked " + std::to_string(a) + ", gave " + std::to_string(row[ch::AX]);
        }
      }
      std::printf("%s at %d: %d braking rows, %d with a held deceleration beyond a refused one, %d of %d held states "
                  "refused at their own deceleration\n",
                  course.Name().c_str(), segments, rows, gaps, again, asked);
      EXPECT_GT(rows, 0);
      EXPECT_EQ(gaps, 0) << "held beyond a refusal at" << gapsAt;
      EXPECT_EQ(again, 0) << "refused at their own deceleration at" << againAt;
    }
  }
}

}  // namespace
