// Segment queries of a refreshed track: walking the lap, apex search, headings and directions, element
// lookups, unit conversion, the segment table and the errors of bad segment numbers.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "foundation/EngineErrors.h"
#include "platform/Error.h"
#include "track/Track.h"

using testing_support::Catch;
using testing_support::ErrorNumberOf;
using testing_support::Raised;

using platform::Bounds;
using platform::DoubleArray;
using velmora::Track;

namespace {

// Rows of (x, y, radius); every other column neutral.
std::unique_ptr<Track> Refreshed(const std::vector<std::vector<double>>& rows, int32_t resolution,
                                 int32_t startElement = 1) {
  auto track = std::make_unique<Track>();
  Track& t = *track;
  // Bounds are inclusive at both ends, so n rows need an upper bound of n - 1, and 0 to 15 gives
  // sixteen columns. Rows count from 0 but Track numbers its elements from 1, so row 0 is element
  // 1.
  DoubleArray table(Bounds{0, static_cast<int32_t>(rows.size()) - 1}, Bounds{0, 15});
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const auto r = static_cast<int32_t>(i);
    table(r, Track::eColX) = rows[i][0];
    table(r, Track::eColY) = rows[i][1];
    // A row of two values leaves the radius cell as the array was built, which the tests expect to
    // act as a straight.
    if (rows[i].size() > 2) table(r, Track::eColRadius) = rows[i][2];
    table(r, Track::eColGrip) = 1;
  }
  // The setters do not cut anything themselves. Refresh builds the segments from the table,
  // resolution and start element, so it has to come last.
  t.SetElementDataTable(table);
  t.SetResolution(resolution);
  t.SetStartElement(startElement);
  t.Refresh();
  return track;
}

}  // namespace

TEST(TrackQueries, HeadingAndDirectionOfAnOutAndBackTrack) {
  const auto tOwner = Refreshed({{100, 0}, {0, 0}}, 10);
  const Track& t = *tOwner;
  // The lap is 200 m, so resolution 10 aims at 20 m per segment: 1 to 5 run out along +X (270) and
  // 6 to 10 come back along -X (90).
  for (int32_t s = 1; s <= 10; ++s) {
    EXPECT_DOUBLE_EQ(t.SegmentHeading(s), s <= 5 ? 270 : 90) << s;
    EXPECT_DOUBLE_EQ(t.SegmentDirection(s), s <= 5 ? 270 : 90) << s;
  }
}

TEST(TrackQueries, HeadingsAndDirectionsOfTheFourCompassPoints) {
  // A square driven anticlockwise: +X, +Y, -X, -Y.
  const auto tOwner = Refreshed({{100, 0}, {100, 100}, {0, 100}, {0, 0}}, 4);
  const Track& t = *tOwner;
  ASSERT_EQ(t.SegmentCount(), 4);
  // At resolution 4 each 100 m side is a single segment, so segment 2 is the whole +Y side. The
  // heading falls 0.0000025 short of 360, which is 25 times the tolerance, while the direction of
  // the same segment below is 360 to double precision.
  EXPECT_NEAR(t.SegmentHeading(2), 359.9999975, 1e-7);
  EXPECT_DOUBLE_EQ(t.SegmentHeading(1), t.SegmentHeading(2));  // the first segment takes the second's
  EXPECT_DOUBLE_EQ(t.SegmentHeading(3), 90);
  EXPECT_NEAR(t.SegmentHeading(4), 179.9999975, 1e-7);
  // Segment 1 runs along +X and its direction says so, although its heading above was borrowed
  // from the +Y side.
  EXPECT_DOUBLE_EQ(t.SegmentDirection(1), 270);  // element 1 measured from the end of element 4
  EXPECT_DOUBLE_EQ(t.SegmentDirection(2), 360);
  EXPECT_DOUBLE_EQ(t.SegmentDirection(3), 90);
  EXPECT_DOUBLE_EQ(t.SegmentDirection(4), 180);
}

TEST(TrackQueries, WalkingWrapsAroundTheLap) {
  const auto tOwner = Refreshed({{100, 0}, {0, 0}}, 10);
  const Track& t = *tOwner;
  EXPECT_EQ(t.NextSegment(10), 1);
  EXPECT_EQ(t.NextSegment(4), 5);
  EXPECT_EQ(t.PreviousSegment(1), 10);
  EXPECT_EQ(t.PreviousSegment(6), 5);
  EXPECT_EQ(t.PreviousElement(1), 2);
  EXPECT_EQ(t.NextElement(2), 1);
  EXPECT_EQ(Track().NextSegment(5), 1);  // no segments
}

TEST(TrackQueries, StartSegmentsAndElementsOfSegments) {
  for (int32_t start : {1, 2, 3}) {
    const auto tOwner = Refreshed({{60, 0}, {60, 40}, {0, 0}}, 20, start);
    const Track& t = *tOwner;
    // Segments are numbered from the start element, so whichever element that is owns segment 1.
    EXPECT_EQ(t.StartSegment(start), 1) << start;
    for (int32_t e = 1; e <= 3; ++e) {
      const int32_t first = t.StartSegment(e);
      EXPECT_EQ(t.SegmentParentElement(first), e) << start << " " << e;
      // This holds across the lap's seam too. With start element 2 the lap runs 2, 3, 1, so the
      // segment before segment 1 is the last one of the lap, and it belongs to element 1, the
      // element before 2.
      EXPECT_EQ(t.currentElement(t.PreviousSegment(first)), t.PreviousElement(e)) << start << " " << e;
    }
    for (int32_t s = 1; s <= t.SegmentCount(); ++s)
      EXPECT_EQ(t.SegmentParentElement(s), t.currentElement(s)) << start << " " << s;
  }
}

TEST(TrackQueries, ApexIsTheLastSegmentBeforeTheCurvatureFalls) {
  // A straight, then three arcs tightening (radius 300, 200, 100), then a straight home.
  const auto tOwner = Refreshed({{100, 0}, {120, 0.666, 300}, {140, 2, 200}, {160, 4.02, 100}, {0, 0}}, 1000);
  const Track& t = *tOwner;
  // The lap starts at element 1, so segment numbers rise with element numbers and the one before
  // element 5 is the last of the 100 m arc, the tightest of the three.
  const int32_t tightestLast = t.StartSegment(5) - 1;
  EXPECT_EQ(t.FindApexSegment(1), tightestLast);                 // from the straight leading in
  EXPECT_EQ(t.FindApexSegment(t.StartSegment(3)), tightestLast);  // from inside the corner
  EXPECT_EQ(t.FindApexSegment(t.StartSegment(4)), tightestLast);  // along the constant radius
  // A lap whose curvature never falls is walked once and answers where it started.
  const auto circleOwner = Refreshed({{100, 100, 100}, {0, 200, 100}, {-100, 100, 100}, {0, 0, 100}}, 40);
  // Four quarter circles of radius 100 give every segment the same curvature, so no step along the
  // lap finds a fall and only the limit on steps ends the search.
  const Track& circle = *circleOwner;
  EXPECT_EQ(circle.FindApexSegment(7), 7);
  EXPECT_EQ(ErrorNumberOf([&] { t.FindApexSegment(t.SegmentCount() + 1); }), 9);
  // Segment 0 is accepted on a track that has segments, as the next test shows by searching from
  // it, but an empty track refuses it.
  EXPECT_EQ(ErrorNumberOf([&] { Track().FindApexSegment(0); }), 9);
}

TEST(TrackQueries, ApexSearchAnswersAsTheWalkAlongTheLapDoes) {
  // Plateaus of equal magnitude, turns of both signs with the same magnitude, and straights.
  const auto tOwner = Refreshed({{100, 0}, {150, 30, 100}, {200, 60, -100}, {230, 100, 50}, {230, 200},
                                 {150, 250, 200}, {50, 250, 200}, {0, 150, -80}, {0, 0}},
                                200, 3);
  // Starting at element 3 puts the seam of the lap inside a plateau: element 2 (radius 100) ends
  // the lap and element 3 (radius -100) opens it. A search from element 2 has to wrap, pass
  // element 3 and go on to the tighter element 4.
  const Track& t = *tOwner;
  const int32_t n = t.SegmentCount();
  // A plain step-by-step search serves as the reference answer, so FindApexSegment may reach its
  // result in another way as long as it agrees from every start.
  auto walk = [&](int32_t s) {
    int32_t cur = s;
    for (int32_t steps = 1;; ++steps) {
      const int32_t next = t.NextSegment(cur);
      // Magnitudes are compared, so going from radius 100 to -100 is no fall (0.01 against 0.01).
      // The comparison is strict, which carries the walk over a plateau to its last segment.
      if (std::fabs(t.SegmentInvRadius(cur)) > std::fabs(t.SegmentInvRadius(next))) return cur;
      // After n moves from a segment the walk is back where it began. With n = 2 and s = 1 it goes
      // 1, 2, 1, and the third pass returns 1.
      if (steps > n) return cur;
      cur = next;
    }
  };
  for (int32_t s = 0; s <= n; ++s) EXPECT_EQ(t.FindApexSegment(s), walk(s)) << s;
}

TEST(TrackQueries, UnitArgumentsConvertOnTheWayOut) {
  DoubleArray table(Bounds{0, 1}, Bounds{0, 15});
  table(0, Track::eColX) = 100;
  table(0, Track::eColGrip) = table(1, Track::eColGrip) = 1;
  table(0, Track::eColVerticalRadius) = 500;
  table(0, Track::eColWindSpeed) = 10;
  table(0, Track::eColWindDirection) = 45;
  table(1, Track::eColY) = 0;
  Track t;
  t.SetElementDataTable(table);
  t.SetResolution(10);
  t.Refresh();
  // Segment 0, the start record, is included because it has to convert like the others.
  for (int32_t s = 0; s <= t.SegmentCount(); ++s) {
    EXPECT_DOUBLE_EQ(t.SegmentX(s, velmora::eUCDistance_mm), 1000 * t.SegmentX(s)) << s;
    EXPECT_DOUBLE_EQ(t.SegmentDistance(s, velmora::eUCDistance_mm), 1000 * t.SegmentDistance(s)) << s;
    EXPECT_DOUBLE_EQ(t.SegmentLength(s, velmora::eUCDistance_mm), 1000 * t.SegmentLength(s)) << s;
  }
  EXPECT_DOUBLE_EQ(t.SegmentInvVerticalRadius(1), 0.002);
  // Curvature is one over a length, so the factor of 1000 divides instead of multiplying: 1 / 500
  // m is 0.002, and in millimetres 0.002 / 1000.
  EXPECT_DOUBLE_EQ(t.SegmentInvVerticalRadius(1, velmora::eUCDistance_mm), 0.000002);  // 1 / 500000 mm
  EXPECT_DOUBLE_EQ(t.SegmentWindSpeed(1), 10);
  EXPECT_NEAR(t.SegmentWindSpeed(1, velmora::eUCSpeed_mph), 22.369363, 1e-5);
  EXPECT_DOUBLE_EQ(t.SegmentWindDirection(1), 45);
}

TEST(TrackQueries, SegmentTableHoldsEverySegmentValue) {
  DoubleArray table(Bounds{0, 1}, Bounds{0, 15});
  // Distinct values let a swapped column show up, since column k holds 2 + k in both rows. X, Y
  // and radius are then overwritten to give a plain 200 m out-and-back lap, which has 4 segments
  // of 50 m.
  for (int32_t k = 0; k < 16; ++k) table(0, k) = table(1, k) = 2 + k;  // every column distinct and non-zero
  table(0, Track::eColX) = 100;
  table(0, Track::eColY) = 0;
  table(0, Track::eColRadius) = 0;
  table(1, Track::eColX) = 0;
  table(1, Track::eColY) = 0;
  table(1, Track::eColRadius) = 0;
  Track t;
  t.SetElementDataTable(table);
  t.SetResolution(4);
  t.Refresh();
  const DoubleArray segs = t.SegmentDataTable();
  // UBound is the highest index, not a count: rows 0 to 4 are the start record and four segments,
  // and columns 0 to 16 are seventeen values.
  ASSERT_EQ(segs.UBound(1), 4);
  ASSERT_EQ(segs.UBound(2), 16);
  for (int32_t k = 0; k <= 16; ++k) EXPECT_EQ(segs(0, k), 0) << k;
  for (int32_t s = 1; s <= 4; ++s) {
    EXPECT_EQ(segs(s, 0), t.SegmentX(s));
    EXPECT_EQ(segs(s, 1), t.SegmentY(s));
    EXPECT_EQ(segs(s, 2), t.SegmentGradient(s));
    EXPECT_EQ(segs(s, 3), t.SegmentInvRadius(s));
    EXPECT_EQ(segs(s, 4), t.SegmentBanking(s));
    EXPECT_EQ(segs(s, 5), t.SegmentGripModifierLocal(s));
    EXPECT_EQ(segs(s, 6), t.SegmentGear(s));
    EXPECT_EQ(segs(s, 7), t.SegmentInvVerticalRadius(s));
    EXPECT_EQ(segs(s, 8), t.SegmentEngineMap(s));
    EXPECT_EQ(segs(s, 9), t.SegmentWindSpeed(s));
    EXPECT_EQ(segs(s, 10), t.SegmentWindDirection(s));
    EXPECT_EQ(segs(s, 11), t.SegmentOffsetCzF(s));
    EXPECT_EQ(segs(s, 12), t.SegmentOffsetCzR(s));
    EXPECT_EQ(segs(s, 13), t.SegmentOffsetCx(s));
    EXPECT_EQ(segs(s, 14), t.SegmentEnergyFunction(s));
    EXPECT_EQ(segs(s, 15), t.SegmentEnergyData(s));
    EXPECT_EQ(segs(s, 16), t.SegmentDistance(s));
  }
  // The values are the element's: bank 6, grip 7, offsets 13 to 15, vertical curvature 1 / 9.
  EXPECT_EQ(segs(1, 4), 6);
  EXPECT_EQ(segs(1, 5), 7);
  EXPECT_EQ(segs(2, 6), 8);
  EXPECT_DOUBLE_EQ(segs(3, 7), 1.0 / 9);
  EXPECT_EQ(segs(3, 11), 13);
  EXPECT_EQ(segs(4, 13), 15);
  EXPECT_EQ(segs(3, 14), 16);  // first segment of element 2
  EXPECT_EQ(segs(4, 14), 0);
  // Without segments the table still has row 0, so its upper bound is 0 and not -1.
  EXPECT_EQ(Track().SegmentDataTable().UBound(1), 0);
}

TEST(TrackQueries, BadSegmentAndElementNumbersRaise) {
  const auto tOwner = Refreshed({{100, 0}, {0, 0}}, 10);
  const Track& t = *tOwner;
  using Query = double (Track::*)(int32_t) const;
  // A member fits this list only if it takes one int32_t and returns double exactly, since
  // pointers to members do not convert between return types. Default arguments are not filled in
  // through such a pointer either.
  const Query queries[] = {&Track::SegmentBanking,  &Track::SegmentGradient,   &Track::SegmentGripModifierLocal,
                           &Track::SegmentOffsetCx, &Track::SegmentOffsetCzF,  &Track::SegmentOffsetCzR,
                           &Track::SegmentEnergyData, &Track::SegmentParentElement};
  for (const Query q : queries) {
    EXPECT_EQ(ErrorNumberOf([&] { (t.*q)(11); }), 9);
    EXPECT_EQ(ErrorNumberOf([&] { (t.*q)(-1); }), 9);
    EXPECT_EQ(ErrorNumberOf([&] { (t.*q)(0); }), 0);  // the start record answers
  }
  EXPECT_EQ(ErrorNumberOf([&] { t.SegmentX(11); }), 9);
  EXPECT_EQ(ErrorNumberOf([&] { t.SegmentGear(11); }), 9);
  // Element numbers have no counterpart to the start record, so 0 is refused here just like 3, the
  // number after the last element.
  EXPECT_EQ(ErrorNumberOf([&] { t.StartSegment(0); }), 9);
  EXPECT_EQ(ErrorNumberOf([&] { t.StartSegment(3); }), 9);
  // SegmentDirection has to find the element that owns the segment. Segment 0 belongs to none, so
  // it fails here although the queries above answer for it, and the error is a different one from
  // their 9.
  for (int32_t s : {0, 11, -4}) {
    const Raised raised = Catch([&] { t.SegmentDirection(s); });
    const std::string& description = raised.description;
    EXPECT_EQ(raised.number, velmora::err::kDerivedTablesFailed) << s;
    EXPECT_EQ(description, "Segment not identified in element array");
  }
  // A track of one segment has no second segment for the first one's heading.
  const auto oneOwner = Refreshed({{100, 0}}, 1);
  const Track& one = *oneOwner;
  ASSERT_EQ(one.SegmentCount(), 1);
  EXPECT_EQ(ErrorNumberOf([&] { one.SegmentHeading(1); }), 9);
}
