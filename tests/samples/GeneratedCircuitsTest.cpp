// The courses made from a seed are real closed circuits as the track reads them: every element joins the one
// before it without a kink, the start and finish line included, the heading turns once round the lap and the
// elevation comes back to where it started; the radii stay within 15 to 800 m; each course has straights,
// corners that tighten and corners that open; no two seeds give the same course and a seed gives the same one
// every time.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <utility>

#include "GeneratedCircuits.h"
#include "TestSupport.h"
#include "track/Track.h"

namespace {

namespace gen = testing_support::generated_circuits;

constexpr double kPi = 3.14159265358979323846;

/// The direction [rad] of a segment's chord, from the end of the segment before it.
double ChordDirection(const velmora::Track& track, int32_t s) {
  const int32_t before = s == 1 ? track.SegmentCount() : s - 1;
  const double x0 = s == 1 ? 0.0 : track.SegmentX(before);
  const double y0 = s == 1 ? 0.0 : track.SegmentY(before);
  return std::atan2(track.SegmentY(s) - y0, track.SegmentX(s) - x0);
}

/// The angle from a to b [rad], between -pi and pi.
double Turn(double a, double b) { return std::remainder(b - a, 2 * kPi); }

// Each segment's chord turns from the one before by half of each one's turn (length times curvature): an
// element that does not meet the one before it tangentially, or a last element that leaves the lap open and is
// drawn to the origin regardless, puts a kink there. Checked at a coarse and a fine resolution (the segments of an
// arc are placed on it by the track), with the lap's turn, the elevation at the line and the track's own checks.
// The track places its segments with a rounded degree (0.017453293), which leaves joints of a few microradians; a
// lap left open by a millimetre over a 20 m element kinks by fifty.
TEST(GeneratedCircuits, EveryCourseClosesWithoutAKinkAndComesBackToItsOwnHeightAtTheLine) {
  for (int32_t seed = 1; seed <= gen::kCourseCount; ++seed) {
    const gen::GeneratedCourse course = gen::GenerateCourse(seed);
    SCOPED_TRACE(course.Name());
    for (const int32_t resolution : {1000, 20000}) {
      velmora::Track track;
      gen::BuildGeneratedCircuit(track, seed, resolution);
      ASSERT_NO_THROW(track.Refresh());
      std::string problems;
      EXPECT_TRUE(track.IsValid(problems)) << problems;
      const int32_t n = track.SegmentCount();
      ASSERT_GT(n, resolution / 2);
      double worstKink = 0, turned = 0;
      int32_t worstAt = 0;
      for (int32_t s = 1; s <= n; ++s) {
        const int32_t next = s == n ? 1 : s + 1;
        const double own = track.SegmentLength(s) * track.SegmentInvRadius(s);
        const double expected = 0.5 * (own + track.SegmentLength(next) * track.SegmentInvRadius(next));
        const double kink = std::fabs(Turn(ChordDirection(track, s), ChordDirection(track, next)) - expected);
        if (kink > worstKink) worstKink = kink, worstAt = s;
        turned += own;
      }
      EXPECT_LT(worstKink, 1e-5) << "rad after segment " << worstAt << " of " << n << " at resolution " << resolution;
      EXPECT_NEAR(std::fabs(turned), 2 * kPi, 1e-6) << "rad turned round the lap";
      EXPECT_NEAR(turned * 180 / kPi, course.lapTurn, 1e-6);
      EXPECT_NEAR(track.SegmentZ(n), 0.0, 1e-6) << "m at the line";
      EXPECT_NEAR(track.TrackLength(), course.length, 1e-6 * course.length);
    }
  }
}

// What the courses are made of, read from the track's segments: every curve between 15 and 800 m radius, the
// turn radius running down over at least four elements into an apex somewhere (a tightening corner) and up out of
// one (an opening corner), a straight of at least 300 m, crests and dips (a vertical radius both ways) and at
// least 5 m between the highest and lowest points.
TEST(GeneratedCircuits, EveryCourseHasStraightsTighteningAndOpeningCornersAndHills) {
  for (int32_t seed = 1; seed <= gen::kCourseCount; ++seed) {
    const gen::GeneratedCourse course = gen::GenerateCourse(seed);
    SCOPED_TRACE(course.Name());
    velmora::Track track;
    track.SetElementDataTable(course.table);
    track.SetResolution(1000);
    ASSERT_NO_THROW(track.Refresh());
    const int32_t elements = track.ElementCount();
    ASSERT_EQ(elements, course.elements);
    const platform::DoubleArray table = track.ElementDataTable();
    const auto radius = [&](int32_t e) { return table((e + elements) % elements, velmora::Track::eColRadius); };
    int32_t longestRun[2] = {0, 0};  // elements in a row of one sign whose radius falls (0) or rises (1)
    int32_t run[2] = {0, 0};
    double straight = 0, longestStraight = 0, crest = 0, dip = 0;
    for (int32_t e = 0; e < elements; ++e) {
      const double r = radius(e), before = radius(e - 1);
      if (r != 0) {
        EXPECT_GE(std::fabs(r), gen::kMinRadius - 1e-9) << "element " << e;
        EXPECT_LE(std::fabs(r), gen::kMaxRadius + 1e-9) << "element " << e;
      }
      const bool sameWay = r * before > 0;
      run[0] = sameWay && std::fabs(r) < std::fabs(before) ? run[0] + 1 : 0;
      run[1] = sameWay && std::fabs(r) > std::fabs(before) ? run[1] + 1 : 0;
      for (int k = 0; k < 2; ++k) longestRun[k] = std::max(longestRun[k], run[k]);
      straight = r == 0 ? straight + track.ElementLength(e + 1) : 0;
      longestStraight = std::max(longestStraight, straight);
      const double vertical = table(e, velmora::Track::eColVerticalRadius);
      if (vertical < 0) crest = std::max(crest, -1 / vertical);
      if (vertical > 0) dip = std::max(dip, 1 / vertical);
    }
    EXPECT_GE(longestRun[0], 4) << "elements tightening in a row";
    EXPECT_GE(longestRun[1], 4) << "elements opening in a row";
    EXPECT_GE(longestStraight, 300) << "m";
    EXPECT_GT(crest, 0) << "1/m: no crest";
    EXPECT_GT(dip, 0) << "1/m: no dip";
    double low = 0, high = 0;
    for (int32_t s = 1; s <= track.SegmentCount(); ++s) {
      low = std::min(low, track.SegmentZ(s));
      high = std::max(high, track.SegmentZ(s));
    }
    EXPECT_GT(high - low, 5.0) << "m climbed";
    EXPECT_NEAR(high - low, course.climb, 0.5) << "m: the track's elevation is the hills'";
  }
}

// A seed gives the same table bit for bit every time, and no two seeds give courses of the same length and count
// of elements.
TEST(GeneratedCircuits, ASeedGivesItsOwnCourseEveryTime) {
  std::set<std::pair<int32_t, double>> seen;
  for (int32_t seed = 1; seed <= gen::kCourseCount; ++seed) {
    const gen::GeneratedCourse a = gen::GenerateCourse(seed), b = gen::GenerateCourse(seed);
    ASSERT_EQ(a.elements, b.elements);
    bool same = true;
    for (int32_t i = 0; i < a.elements; ++i)
      for (int32_t c = 0; c < velmora::Track::kElementColumns; ++c)
        same = same && testing_support::Bits(a.table(i, c)) == testing_support::Bits(b.table(i, c));
    EXPECT_TRUE(same) << a.Name();
    EXPECT_TRUE(seen.insert({a.elements, a.length}).second) << a.Name() << " repeats a course";
  }
}

}  // namespace
