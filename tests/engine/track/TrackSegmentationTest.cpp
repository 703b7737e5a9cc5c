// Cutting the track into segments: element geometry, segment counts and placement, elevation, the
// flying-lap start, and the refreshes that are refused without touching the last good segments.
#include <gtest/gtest.h>

#include <cmath>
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

// The point is where the element ends; it begins where the previous one ended, or at the origin
// for element 1 of a lap. Radius 0 is a straight and grade 0 is level.
struct Element {
  double x, y, radius = 0, grade = 0;
};

DoubleArray TableOf(const std::vector<Element>& elements) {
  DoubleArray t(Bounds{0, static_cast<int32_t>(elements.size()) - 1}, Bounds{0, 15});
  for (std::size_t i = 0; i < elements.size(); ++i) {
    const auto r = static_cast<int32_t>(i);
    t(r, Track::eColX) = elements[i].x;
    t(r, Track::eColY) = elements[i].y;
    t(r, Track::eColRadius) = elements[i].radius;
    t(r, Track::eColGrade) = elements[i].grade;
    t(r, Track::eColGrip) = 1;
  }
  return t;
}

void Load(Track& t, const std::vector<Element>& elements, int32_t resolution, int32_t startElement = 1) {
  // Until Refresh runs, the track goes on answering from its last good segments, so the three
  // settings can be replaced in turn without a half-changed lap becoming visible.
  t.SetElementDataTable(TableOf(elements));
  t.SetResolution(resolution);
  t.SetStartElement(startElement);
  t.Refresh();
}

}  // namespace

TEST(TrackSegmentation, OutAndBackTrackFromElementOne) {
  Track t;
  Load(t, {{100, 0}, {0, 0}}, 10);
  EXPECT_DOUBLE_EQ(t.TrackLength(), 200);
  EXPECT_DOUBLE_EQ(t.ElementDistance(1), 100);
  EXPECT_DOUBLE_EQ(t.ElementDistance(2), 200);
  ASSERT_EQ(t.SegmentCount(), 10);
  // Positions are those of segment ends while distances are those of segment starts. Segment 1
  // therefore has x = 20 but distance 0, and segment 10 has x = 0 and distance 180.
  const double x[] = {20, 40, 60, 80, 100, 80, 60, 40, 20, 0};
  for (int32_t s = 1; s <= 10; ++s) {
    EXPECT_NEAR(t.SegmentX(s), x[s - 1], 1e-9) << s;
    EXPECT_EQ(t.SegmentY(s), 0) << s;
    EXPECT_EQ(t.SegmentZ(s), 0) << s;
    EXPECT_NEAR(t.SegmentDistance(s), 20.0 * (s - 1), 1e-9) << s;
    EXPECT_DOUBLE_EQ(t.SegmentLength(s), 20) << s;
    EXPECT_EQ(t.SegmentParentElement(s), s <= 5 ? 1 : 2) << s;
  }
  EXPECT_EQ(t.SegmentX(0), 0);
  EXPECT_EQ(t.StartSegmentIndex(), 5);  // no curvature anywhere: element 1's last segment
}

TEST(TrackSegmentation, StartElementTwoStartsTheLapWhereElementTwoBegins) {
  Track t;
  Load(t, {{100, 0}, {0, 0}}, 10, 2);
  ASSERT_EQ(t.SegmentCount(), 10);
  // The start record moves with the start element: it holds the point where element 2 begins,
  // which is the end of element 1.
  EXPECT_EQ(t.SegmentX(0), 100);
  const double x[] = {80, 60, 40, 20, 0, 20, 40, 60, 80, 100};
  for (int32_t s = 1; s <= 10; ++s) {
    EXPECT_NEAR(t.SegmentX(s), x[s - 1], 1e-9) << s;
    EXPECT_EQ(t.SegmentParentElement(s), s <= 5 ? 2 : 1) << s;
  }
  EXPECT_NEAR(t.SegmentDistance(1), 0, 1e-12);
  // The index still means the last segment of element 1, as in the test before. That segment is
  // now number 10 because element 1 is driven last.
  EXPECT_EQ(t.StartSegmentIndex(), 10);
}

TEST(TrackSegmentation, ArcsTurnTheWayTheirRadiusSays) {
  struct Case {
    double radius;
    double centreX, centreY;
  };
  // One chord and two centres: both arcs join the origin to (100, 100), and the sign of the radius
  // picks the side on which the centre lies.
  for (const Case& c : {Case{100, 0, 100}, Case{-100, 100, 0}}) {
    Track t;
    Load(t, {{100, 100, c.radius}}, 20);
    // The chord is 141.42 m, so its half over the radius is 0.7071, the sine of 45 degrees. The
    // arc spans 90 degrees and is 100 * pi / 2 long.
    EXPECT_NEAR(t.ElementLength(1), 157.0796327, 1e-6) << c.radius;
    const DoubleArray segs = t.SegmentDataTable();
    const int32_t last = t.SegmentCount();
    ASSERT_EQ(last, 20);
    // The geometry's rounded constants for pi and the degree leave a few micrometres.
    EXPECT_NEAR(t.SegmentX(last), 100, 1e-5) << c.radius;
    EXPECT_NEAR(t.SegmentY(last), 100, 1e-5) << c.radius;
    // Every segment end lies on the circle about the element's centre.
    for (int32_t s = 1; s <= last; ++s)
      EXPECT_NEAR(std::hypot(t.SegmentX(s) - c.centreX, t.SegmentY(s) - c.centreY), 100, 1e-6) << c.radius << " " << s;
    // The curvature keeps the sign of the radius, so code that looks for tightness has to compare
    // magnitudes.
    EXPECT_NEAR(t.SegmentInvRadius(1), 1 / c.radius, 1e-15);
    // Anticlockwise from the origin towards (100, 100) first climbs in x; clockwise first climbs in y.
    if (c.radius > 0)
      EXPECT_GT(t.SegmentX(1), t.SegmentY(1));
    else
      EXPECT_LT(t.SegmentX(1), t.SegmentY(1));
  }
}

TEST(TrackSegmentation, ChordsOfTwiceTheRadiusOrMoreBecomeHalfCircles) {
  Track exact;
  // A chord of exactly twice the radius is a diameter, the longest chord the circle has, and the
  // arc is half the circumference.
  Load(exact, {{200, 0, 100}}, 50);
  EXPECT_NEAR(exact.ElementLength(1), 3.141592654 * 100, 1e-5);
  EXPECT_NEAR(exact.SegmentX(exact.SegmentCount()), 200, 1e-5);
  EXPECT_NEAR(exact.SegmentY(exact.SegmentCount()), 0, 1e-5);

  Track longer;
  // No circle of radius 100 has a chord of 300 m. The element is cut as if its chord were 200 m,
  // so it has the same length as the one above.
  Load(longer, {{300, 0, 100}}, 50);
  EXPECT_NEAR(longer.ElementLength(1), 3.141592654 * 100, 1e-5);
  // The half circle ends on the chord at twice the radius from the start, short of the end point.
  EXPECT_NEAR(longer.SegmentX(longer.SegmentCount()), 200, 1e-3);
  EXPECT_NEAR(longer.SegmentY(longer.SegmentCount()), 0, 1e-3);
}

TEST(TrackSegmentation, EachElementGetsWholeSegmentsOfNearlyTheTargetLength) {
  // Lap 200 m at resolution 20: target 10 m. 29 m gives 2 segments, 1 m still one, 170 m seventeen.
  Track t;
  Load(t, {{29, 0}, {30, 0}, {200, 0}}, 20);
  // The quotient is cut down, not rounded: 29 / 10 = 2.9 gives 2. For the 1 m element 0.1 would
  // give 0, so a minimum of one segment applies.
  EXPECT_EQ(t.StartSegment(2) - t.StartSegment(1), 2);
  EXPECT_EQ(t.StartSegment(3) - t.StartSegment(2), 1);
  EXPECT_EQ(t.SegmentCount(), 2 + 1 + 17);
  // The element's length is shared evenly among its segments, 29 / 2 = 14.5 m, so segments may be
  // longer than the target and differ between elements.
  EXPECT_DOUBLE_EQ(t.SegmentLength(1), 14.5);
  EXPECT_DOUBLE_EQ(t.SegmentLength(3), 1);
}

TEST(TrackSegmentation, GradeRaisesElevationAsASlopeInRadians) {
  Track t;
  Load(t, {{100, 0, 0, 2}, {200, 0, 0, -1}}, 2);
  ASSERT_EQ(t.SegmentCount(), 2);
  // The rise is length times angle, 100 * 2 * pi / 180 = 3.49066. A tangent would give 3.49208,
  // well outside the tolerance.
  EXPECT_NEAR(t.SegmentZ(1), 3.4906586, 1e-7);
  // Elevation adds up from element to element: the second one falls by 100 * 1 * pi / 180 from
  // where the first ended.
  EXPECT_NEAR(t.SegmentZ(2), 3.4906586 - 1.7453293, 1e-7);
  EXPECT_EQ(t.SegmentZ(0), 0);
}

TEST(TrackSegmentation, EnergyFunctionSitsOnTheFirstSegmentOfItsElementOnly) {
  Track t;
  DoubleArray table = TableOf({{100, 0}, {200, 0}});
  // Row 1 is element 2. Resolution 8 on 200 m gives 25 m segments, four to each element, so this
  // row covers segments 5 to 8.
  table(1, Track::eColEnergyFunction) = 7;
  table(1, Track::eColEnergyData) = 55;
  table(1, Track::eColGear) = 3;
  t.SetElementDataTable(table);
  t.SetResolution(8);
  t.Refresh();
  ASSERT_EQ(t.SegmentCount(), 8);
  for (int32_t s = 5; s <= 8; ++s) {
    EXPECT_EQ(t.SegmentEnergyFunction(s), s == 5 ? 7 : 0) << s;
    EXPECT_EQ(t.SegmentEnergyData(s), s == 5 ? 55 : 0) << s;
    EXPECT_EQ(t.SegmentGear(s), 3) << s;  // the other settings are on every segment
  }
}

TEST(TrackSegmentation, FlyingLapStartsAfterTheTightestElement) {
  Track t;
  // Two arcs of radius 50 (tied) and one of 30; the 30 m one wins, ties go to the lower number.
  Load(t, {{50, 50, 50}, {0, 100, 50}, {-30, 70, 30}, {0, 0}}, 100);
  // Element 3 is the 30 m arc, and the segment before element 4 is its last.
  EXPECT_EQ(t.StartSegmentIndex(), t.StartSegment(4) - 1);
  Track tie;
  Load(tie, {{100, 0}, {150, 50, 50}, {100, 100, 50}, {0, 0}}, 100);
  // Elements 2 and 3 share radius 50, and the result is the end of element 2. An equal curvature
  // must not replace the one already found.
  EXPECT_EQ(tie.StartSegmentIndex(), tie.StartSegment(3) - 1);
}

TEST(TrackSegmentation, StatusMessagesFrameTheRefresh) {
  Track t;
  std::vector<std::string> messages;
  t.StatusMessageChange.Subscribe([&](const std::string& m) { messages.push_back(m); });
  t.Refresh();  // empty: nothing to do, nothing said
  EXPECT_TRUE(messages.empty());
  Load(t, {{100, 0}, {0, 0}}, 10);
  // The exact list also shows that the setters in Load say nothing, and that the closing empty
  // text clears the message when the work is done.
  EXPECT_EQ(messages, (std::vector<std::string>{"Pre-processing track data...", ""}));
}

TEST(TrackSegmentation, RefreshesThatCannotCutTheLapChangeNothing) {
  struct Case {
    const char* name;
    std::vector<Element> elements;
    int32_t resolution;
    int32_t startElement;
    int number;
    const char* mentions;
  };
  // Each row spoils one input of an otherwise usable two-element track, so the error can be put
  // down to it. Start elements 0 and 3 lie on either side of the valid 1 and 2, and element 1 has
  // no length when it ends at the origin, where it also begins.
  const Case cases[] = {
      {"resolution 0", {{100, 0}, {0, 0}}, 0, 1, platform::err::kDivisionByZero, "resolution is 0"},
      {"negative resolution", {{100, 0}, {0, 0}}, -5, 1, velmora::err::kArgumentOutOfRange, "resolution is -5"},
      // A file's resolution of a quarter of a billion asked for tens of gigabytes of segments.
      {"resolution beyond a lap's segments", {{100, 0}, {0, 0}}, 256450717, 1, velmora::err::kArgumentOutOfRange,
       "resolution is 256450717, more than the 1000000 segments"},
      {"resolution at a lap's segments", {{100, 0}, {0, 0}}, Track::kMaxSegments + 1, 1,
       velmora::err::kArgumentOutOfRange, "more than the 1000000 segments"},
      {"start beyond the last element", {{100, 0}, {0, 0}}, 10, 3, 9, "start element 3"},
      {"start element 0", {{100, 0}, {0, 0}}, 10, 0, 9, "start element 0"},
      {"first element ends at the origin", {{0, 0}, {100, 0}}, 10, 1, velmora::err::kDerivedTablesFailed,
       "element 1 has zero length"},
  };
  for (const Case& c : cases) {
    Track t;
    // A good lap of three elements comes first, so that whatever a refused refresh overwrites
    // differs from the values saved below.
    Load(t, {{50, 0}, {50, 50}, {0, 0}}, 30);
    const DoubleArray segments = t.SegmentDataTable();
    const double length = t.TrackLength();
    const int32_t start = t.StartSegmentIndex();
    std::vector<std::string> messages;
    // Subscribing after the good refresh keeps its messages out of the list, which then holds just
    // those of the refused one.
    t.StatusMessageChange.Subscribe([&](const std::string& m) { messages.push_back(m); });

    // The setters run outside Catch because they take bad values without complaint. Refresh is
    // where they are refused.
    t.SetElementDataTable(TableOf(c.elements));
    t.SetResolution(c.resolution);
    t.SetStartElement(c.startElement);
    const Raised raised = Catch([&] { t.Refresh(); });
    const std::string& description = raised.description;
    EXPECT_EQ(raised.number, c.number) << c.name;
    EXPECT_NE(description.find(c.mentions), std::string::npos) << c.name << ": " << description;
    EXPECT_EQ(t.SegmentDataTable(), segments) << c.name;
    EXPECT_EQ(t.TrackLength(), length) << c.name;
    EXPECT_EQ(t.StartSegmentIndex(), start) << c.name;
    // The rejected tables have two elements, so an answer for element 3, from (50, 50) to the
    // origin, can come only from the old records.
    EXPECT_DOUBLE_EQ(t.ElementLength(3), 50 * std::sqrt(2.0)) << c.name << ": element records are the old ones";
    // A refused refresh never leaves the status bar saying it is busy.
    EXPECT_TRUE(messages.empty() || messages.back().empty()) << c.name;
  }
}

TEST(TrackSegmentation, EmptyingTheTableLeavesNoSegments) {
  Track t;
  Load(t, {{100, 0}, {0, 0}}, 10);
  ASSERT_EQ(t.SegmentCount(), 10);
  // The table of a new track has no elements. Refreshing with it is not a refusal: it succeeds and
  // drops the old segments, whereas the cases above keep them.
  t.SetElementDataTable(Track().ElementDataTable());
  t.Refresh();
  EXPECT_EQ(t.SegmentCount(), 0);
  EXPECT_EQ(t.TrackLength(), 0);
  EXPECT_EQ(t.StartSegmentIndex(), 0);
  EXPECT_EQ(ErrorNumberOf([&] { t.SegmentX(1); }), 9);
}

TEST(TrackSegmentation, OneElementTrackRefreshes) {
  Track t;
  Load(t, {{100, 100, 100}}, 1000);
  EXPECT_EQ(t.ElementCount(), 1);
  // With a single element the lap and the element are equally long, so dividing by the target
  // length gives back the resolution.
  EXPECT_EQ(t.SegmentCount(), 1000);
  EXPECT_EQ(t.StartSegment(1), 1);
  EXPECT_EQ(t.StartSegmentIndex(), 1000);
}

TEST(TrackSegmentation, WholeNumberColumnsBeyondRangeNameTheirElement) {
  Track t;
  Load(t, {{100, 0}, {0, 0}}, 10);
  DoubleArray table = TableOf({{100, 0}, {0, 0}});
  // The cell is a double, but a gear is a whole number of limited range and 1e12 does not fit in
  // 32 bits.
  table(1, Track::eColGear) = 1e12;
  t.SetElementDataTable(table);
  const Raised raised = Catch([&] { t.Refresh(); });
  const std::string& description = raised.description;
  EXPECT_EQ(raised.number, platform::err::kOverflow);
  EXPECT_NE(description.find("Element 2 of the track"), std::string::npos) << description;
  EXPECT_EQ(t.SegmentCount(), 10);
  // Segment 7 lies in element 2, the very element with the bad gear, and still has gear 0 from the
  // first table.
  EXPECT_EQ(t.SegmentGear(7), 0);
}
