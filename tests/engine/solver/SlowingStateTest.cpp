// States the car slows at on a curve, each taken at the deceleration it gives (its load moved forward with it), on
// the sample's lap at 1,000 segments. On row 375 (a 120 m arc) the rear's grip left for drive falls as the load
// moves forward, so each deceleration asked gives more: a slowing state settles only a metre or two per second above
// the speed the car holds there (whether braking rows hold at their own deceleration is HeldBrakingTest's).
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "LapCourses.h"
#include "SteadyCircle.h"
#include "foundation/ChannelIndex.h"
#include "solver/LapSolver.h"
#include "solver/LapState.h"
#include "solver/StateRequest.h"

namespace {

namespace lc = testing_support::lap_courses;
namespace ch = velmora::ch;

/// The sample's lap at 1,000 segments, with the models that drove it.
struct SampleLap {
  lc::SampleLaps laps;
  velmora::LapResultsTable results;
  std::unique_ptr<lc::LapModels> models;
  bool closed = false;
  SampleLap() {
    laps.Lay(lc::Course{}, 1000);
    closed = laps.Drive(results, &models).closed;
  }
};

/// The cornering state at `speed` on the segment, each state seeded from the one before, asked at the deceleration
/// the one before gave once its throttle has settled, until that moves by less than 0.01 m/s² (at most 60 states).
/// Whether it settled; the row holds the last state found.
bool SettledSlowingState(velmora::LapContext& c, int32_t segment, double speed, velmora::StateRow& row) {
  velmora::StateRequest request = velmora::Lap::FillCorneringRequest(segment, 0.0);
  row = velmora::StateRow{};
  double accel = 0.0;
  for (int32_t k = 0; k < 60; ++k) {
    if (k > 0) velmora::Lap::SeedStateRequest(row, request);
    request.Speed = speed;
    request.DrivenWheelSpeed = k > 0 && row[ch::SP] > 0 ? row[ch::SPT] / row[ch::SP] * speed : speed;
    request.AX = accel;
    velmora::StateRow next = row;
    if (!velmora::Lap::CalcState(c, request, next)) return false;
    row = next;
    if (k == 0 || std::fabs(row[ch::THR] - request.Throttle) > 1e-4) continue;
    if (std::fabs(row[ch::AX] - accel) < 0.01) return true;
    accel = row[ch::AX];
  }
  return false;
}

// From the steady limit on row 375 upward by half metres per second, while a slowing state settles at its own
// deceleration: it slows by more the faster it is, and it drives with what the rear tyres can take (on each rear
// wheel no more drive than the grip its lateral force leaves, to within 1 N), short of full throttle where that grip
// falls below the resistances. The slowing state exists up to at least 1 m/s above the steady limit. A drive
// beyond the rear's grip, or a state settled short of its own deceleration, fails.
TEST(SlowingState, ASlowingStateOnAnArcDrivesWithinTheRearsGripAtItsOwnDeceleration) {
  SampleLap lap;
  ASSERT_TRUE(lap.closed);
  constexpr int32_t kRow = 375;
  velmora::LapContext& c = lap.models->Context();
  const double limit = solver_testing::SteadyLimit(c, kRow);
  ASSERT_GT(limit, 30.0);
  double last = limit, lastAccel = 0.0;
  int32_t gripLimited = 0;
  for (double v = limit + 0.5; v < limit + 10.0; v += 0.5) {
    velmora::StateRow row{};
    if (!SettledSlowingState(c, kRow, v, row)) break;
    SCOPED_TRACE(testing::Message() << v << " m/s");
    EXPECT_LT(row[ch::AX], lastAccel) << "m/s2: slows by no more than " << last << " m/s";
    for (const auto& [drive, grip] : {std::pair{ch::TX_RL, ch::TXA_RL}, std::pair{ch::TX_RR, ch::TXA_RR}})
      EXPECT_LE(row[drive], row[grip] + 1.0) << "N: a rear wheel's drive beyond the grip it has left";
    if (row[ch::THR] < 1.0 - 1e-6) ++gripLimited;
    last = v;
    lastAccel = row[ch::AX];
  }
  EXPECT_GT(last, limit + 0.9) << "m/s: the highest speed a slowing state settles at (the steady limit " << limit
                               << ")";
  EXPECT_GT(gripLimited, 0) << "no slowing state short of full throttle";
}

}  // namespace
