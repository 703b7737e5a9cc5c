// What the lap solver knows of a segment: the restart request, the reference text of messages and the
// kinematics at constant acceleration with its standstill errors, on the sample circuit.
#include <gtest/gtest.h>

#include <cmath>

#include "SampleCar.h"
#include "TestEngine.h"
#include "TestSupport.h"
#include "foundation/UnitsConverter.h"
#include "solver/LapSegment.h"
#include "track/Track.h"

using solver_testing::SampleCar;

namespace {

// A pending request belongs to the segment that made it. One record is carried through the whole
// test, so each step depends on the state the previous one left.
TEST(LapRestart, AnotherSegmentsRequestIsRefusedTheSameSegmentsReplaces) {
  velmora::Lap::RestartPending r;
  EXPECT_FALSE(r.pending);
  EXPECT_TRUE(r.Request(12, 3, "boost 1"));
  // Segment 13 is refused while segment 12 is pending, and the checks that follow show the refusal
  // leaves 12, 3 and "boost 1" as they were.
  EXPECT_FALSE(r.Request(13, 5, "boost 2"));
  EXPECT_TRUE(r.pending);
  EXPECT_EQ(r.segment, 12);
  EXPECT_EQ(r.restartSegment, 3);
  EXPECT_EQ(r.reason, "boost 1");
  // The pending segment may ask again: its newer restart segment and reason overwrite the old
  // ones, here 3 becoming 8.
  EXPECT_TRUE(r.Request(12, 8, "boost 3"));
  EXPECT_EQ(r.restartSegment, 8);
  EXPECT_EQ(r.reason, "boost 3");
  // Clearing keeps the record; then any segment may ask.
  r.ClearPending();
  EXPECT_FALSE(r.pending);
  EXPECT_EQ(r.segment, 12);
  // The record still names segment 12 here, so acceptance of 13 hangs on the pending flag alone
  // and not on the stored segment.
  EXPECT_TRUE(r.Request(13, 5, "boost 2"));
  EXPECT_EQ(r.segment, 13);
}

class LapSegmentTest : public SampleCar {
protected:
  // The distance is read in metres and then formatted in the engine's own distance unit, so the
  // expected texts hold whichever unit that is.
  std::string D(int32_t s) {
    return engine_.Units().CExtStr(
        platform::Variant(Event().TrackModule().SegmentDistance(s, velmora::eUCDistance_m)), velmora::eUCDistance);
  }
  std::string U() { return engine_.Units().UnitsName(velmora::eUCDistance); }
  const velmora::UnitsConverter& U0() { return engine_.Units(); }
};

TEST_F(LapSegmentTest, ReferenceTextForSegmentsAndRanges) {
  const velmora::Track& t = Event().TrackModule();
  const int32_t last = t.SegmentCount();
  // Were both distances printed alike, a text carrying the wrong segment's distance would still
  // pass.
  ASSERT_NE(D(7), D(40));
  // A last segment of -1 means no range, and a range from 7 to 7 must read the same.
  EXPECT_EQ(velmora::Lap::SegmentReferenceText(U0(), t, 7, -1), "segment 7 (distance " + D(7) + " " + U() + ")");
  EXPECT_EQ(velmora::Lap::SegmentReferenceText(U0(), t, 7, 7), velmora::Lap::SegmentReferenceText(U0(), t, 7, -1));
  EXPECT_EQ(velmora::Lap::SegmentReferenceText(U0(), t, 7, last),
            "segment 7 to end (distance " + D(7) + " " + U() + " onwards)");
  // A range whose first number is the larger runs across the lap's end; its ends keep their order
  // and are not swapped.
  EXPECT_EQ(velmora::Lap::SegmentReferenceText(U0(), t, 40, 3),
            "segments 40 - 3 (distance " + D(40) + " - " + D(3) + " " + U() + ")");
  // The last segment alone is a single segment, not a range to the end.
  EXPECT_EQ(velmora::Lap::SegmentReferenceText(U0(), t, last, last),
            "segment " + std::to_string(last) + " (distance " + D(last) + " " + U() + ")");
  // The distances are in the units of the converter handed in, whichever engine state it belongs to.
  velmora::UnitsConverter feet;
  feet.SetUnits(velmora::eUCDistance, velmora::eUCDistance_ft);
  const std::string inFeet =
      feet.CExtStr(platform::Variant(t.SegmentDistance(7, velmora::eUCDistance_m)), velmora::eUCDistance);
  EXPECT_EQ(velmora::Lap::SegmentReferenceText(feet, t, 7), "segment 7 (distance " + inFeet + " " +
                                                                   feet.UnitsName(velmora::eUCDistance) + ")");
  // The engine's converter is left unchanged, so this fails if the text ignores the converter
  // passed in.
  EXPECT_NE(velmora::Lap::SegmentReferenceText(feet, t, 7), velmora::Lap::SegmentReferenceText(U0(), t, 7));
}

TEST_F(LapSegmentTest, SpeedAndTimeAtConstantAcceleration) {
  const velmora::Track& t = Event().TrackModule();
  const int32_t s = 7;
  const double L = t.SegmentLength(s);
  ASSERT_GT(L, 0);
  struct Case {
    double a, ve, exit, time;
  };
  // Expected values follow v² = ve² + 2aL and time = 2L / (ve + v). In the third case 400 + 2(-200
  // / L)L = 0, so the exit speed is 0 and the time 2L / 20.
  const Case cases[] = {
      {0, 20, 20, L / 20},                                          // no acceleration
      {3, 20, std::sqrt(400 + 6 * L), 2 * L / (20 + std::sqrt(400 + 6 * L))},
      {-200 / L, 20, 0, 2 * L / 20},                                // comes exactly to rest at the boundary
      {2, 0, std::sqrt(4 * L), 2 * L / std::sqrt(4 * L)},           // from standstill
  };
  for (const Case& c : cases) {
    // No case expects a negative result, so an output left unwritten fails the checks.
    double v = -1;
    double time = -1;
    velmora::Lap::CalcSegmentSpeedAndTime(U0(), t, false, s, c.a, c.ve, 0, v, time);
    EXPECT_NEAR(v, c.exit, 1e-6) << c.a;
    EXPECT_NEAR(time, c.time, 1e-9) << c.a;
  }
}

TEST_F(LapSegmentTest, StandstillErrorsNameTheSegmentAndTheActiveEnergyFunction) {
  const velmora::Track& t = Event().TrackModule();
  // The location comes from the function itself, so this test pins only the wording around it; the
  // reference text has its own test.
  const std::string where = velmora::Lap::SegmentReferenceText(U0(), t, 7);
  const std::string plain = "The car has braked to a standstill at " + where +
                            ". This might be due to insufficient braking ability or an excessive segment length.";
  const std::string regen = "The car has stopped at " + where +
                            " with the Regen energy function active. Reducing the magnitude of regen, delaying its "
                            "onset, or explicitly cancelling it, might rectify the situation.";
  const std::string lift = "The car has stopped at " + where +
                           " with the Lift-Off energy function active. Reducing the magnitude of lift-off, delaying "
                           "its onset, or explicitly cancelling it, might rectify the situation.";
  struct Case {
    bool energy;
    int32_t code;
    double a, ve;
    std::string text;
  };
  // Braking at -100 from 5 m/s gives v² = 25 - 200L, negative for any segment longer than 0.125 m,
  // so no exit speed exists. The code selects the message only when the energy flag is set: 4 and
  // 6 give regen, 2 gives lift-off, 1 stays plain, and 4 without the flag is plain too. The last
  // case never moves, so its time would divide by zero, and it has its own text.
  const Case cases[] = {
      {false, 0, -100, 5, plain}, {true, 4, -100, 5, regen},  {true, 6, -100, 5, regen},
      {true, 2, -100, 5, lift},   {false, 4, -100, 5, plain}, {true, 1, -100, 5, plain},
      {false, 0, 0, 0, "Accel = 0 And Entry Speed = 0 at " + where},
  };
  for (const Case& c : cases) {
    double v = 0;
    double time = 0;
    const testing_support::Raised r =
        testing_support::Catch([&] { velmora::Lap::CalcSegmentSpeedAndTime(U0(), t, c.energy, 7, c.a, c.ve, c.code, v, time); });
    // Number and source are the same for every case; only the description tells the causes apart.
    EXPECT_EQ(r.number, static_cast<int32_t>(0x80048439u)) << c.code;
    EXPECT_EQ(r.source, "Lap.CalcSegmentSpeedAndTime");
    EXPECT_EQ(r.description, c.text) << c.energy << " " << c.code;
  }
}

}  // namespace
