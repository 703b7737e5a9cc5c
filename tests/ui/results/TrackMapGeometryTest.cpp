// The track map's geometry without a surface: energy colours, the fitted scale, markers, the cursor's row,
// the wind arrow's corner and strokes, and the row a click picks.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/Error.h"
#include "results/TrackMapGeometry.h"

namespace mapg = velmoraui::trackmap;

namespace {

/// A segment table of rows 0 (zeros) to n, columns 0 to 16 (16 the lap distance).
platform::DoubleArray Table(const std::vector<std::array<double, 5>>& rows) {  // x, y, curvature, code, distance
  platform::DoubleArray t(platform::Bounds{0, static_cast<int32_t>(rows.size())}, platform::Bounds{0, 16});
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const int32_t r = static_cast<int32_t>(i) + 1;
    t(r, 0) = rows[i][0];
    t(r, 1) = rows[i][1];
    t(r, 3) = rows[i][2];
    t(r, 14) = rows[i][3];
    t(r, 16) = rows[i][4];
  }
  return t;
}

TEST(TrackMapGeometry, EnergyFunctionColours) {
  struct Case {
    int32_t code, colour;
    bool cancel;
  };
  const Case cases[] = {
      {0, 0, false},          {1, 32768, false},      {5, 32768, false},  // boost before regeneration
      {6, 128, false},                                                    // regeneration before lift
      {2, 8421376, false},    {8, 8388608, false},    {16, 8388736, false},
      {2000, 8421376, true},  {24000, 8388608, true},                     // switched off: lift, motor
      {4001, 32768, false},                                               // switched on wins
      {32, 0, false},         {32000, 0, false},                          // no known bit in either set
  };
  for (const Case& c : cases) {
    bool cancel = !c.cancel;
    EXPECT_EQ(mapg::EnergyFunctionColour(c.code, cancel), c.colour) << c.code;
    EXPECT_EQ(cancel, c.cancel) << c.code;
  }
  for (int32_t bit : {1, 2, 4, 8, 16}) {
    bool cancel = false;
    EXPECT_EQ(mapg::EnergyBitOfColour(mapg::EnergyFunctionColour(bit, cancel)), bit);
  }
  EXPECT_EQ(mapg::EnergyBitOfColour(mapg::kStraight), 0);
}

TEST(TrackMapGeometry, FitsTheTrackAndTheOriginWithEqualUnits) {
  mapg::TrackMapGeometry g;
  // Points away from the origin: the extents still reach (0, 0): W = 200, H = 150.
  g.Init(Table({{100, 100, 0, 0, 0}, {200, 100, 0, 0, 10}, {200, 150, 0, 0, 20}}), 1);
  mapg::Scale s = g.Fit(400, 300);  // as wide as the track: margins left and right
  ASSERT_TRUE(s.valid);
  EXPECT_DOUBLE_EQ(s.width, 240);
  EXPECT_DOUBLE_EQ(s.left, -20);
  EXPECT_DOUBLE_EQ(s.height, -180);
  EXPECT_DOUBLE_EQ(s.top, 165);
  EXPECT_DOUBLE_EQ(s.PixelX(0, 400), 400.0 / 12);  // equal units: 10/6 pixels per metre both ways
  EXPECT_DOUBLE_EQ(s.PixelY(0, 300), 165 / 180.0 * 300);
  s = g.Fit(200, 300);  // a tall picture: still the width is the tighter direction
  EXPECT_DOUBLE_EQ(s.width, 240);
  EXPECT_DOUBLE_EQ(s.height, -360);
  s = g.Fit(800, 300);  // wide picture: margins top and bottom, centred across
  EXPECT_DOUBLE_EQ(s.height, -180);
  EXPECT_DOUBLE_EQ(s.top, 165);
  EXPECT_DOUBLE_EQ(s.width, 480);
  EXPECT_DOUBLE_EQ(s.left, 100 - 240);
  // All on one horizontal line through the origin: the height counts as 1.
  g.Init(Table({{0, 0, 0, 0, 0}, {50, 0, 0, 0, 50}}), 1);
  s = g.Fit(100, 100);
  EXPECT_DOUBLE_EQ(s.width, 60);
  EXPECT_DOUBLE_EQ(s.top, 30.5);
  // No rows, or no picture: nothing to fit.
  EXPECT_FALSE(g.Fit(0, 100).valid);
  g.Init(Table({}), 1);
  EXPECT_FALSE(g.Fit(100, 100).valid);
  EXPECT_EQ(g.Distances(), std::vector<double>{0.0});
  EXPECT_THROW(g.Init(platform::DoubleArray(platform::Bounds{0, 3}), 1), platform::Error);
}

TEST(TrackMapGeometry, MarkersStandAcrossTheTrack) {
  mapg::TrackMapGeometry g;
  // Driving along +x: a straight's marker to the right (-y), a curve's to the left.
  g.Init(Table({{0, 0, 0, 0, 0}, {10, 0, 0, 1, 10}, {20, 0, 0.01, 2002, 20}, {30, 0, 0, 0, 30}}), 1);
  mapg::Marker m;
  EXPECT_FALSE(g.MarkerOf(1, 100, m));  // no function
  ASSERT_TRUE(g.MarkerOf(2, 100, m));
  EXPECT_DOUBLE_EQ(m.to.x, 10);
  EXPECT_DOUBLE_EQ(m.to.y, -4);  // scale width / 25
  EXPECT_EQ(m.colour, 32768);
  EXPECT_FALSE(m.switchedOff);
  EXPECT_DOUBLE_EQ(m.discRadius, 100.0 / 80);
  ASSERT_TRUE(g.MarkerOf(3, 100, m));
  EXPECT_DOUBLE_EQ(m.to.y, 4);
  EXPECT_EQ(m.colour, 8421376);
  EXPECT_FALSE(m.switchedOff);  // lift on (2) wins over lift off (2000)
  // Row 1 takes its direction from row 2; a table of one row has none.
  g.Init(Table({{0, 0, 0, 8000, 0}, {0, 10, 0, 0, 10}}), 1);
  ASSERT_TRUE(g.MarkerOf(1, 100, m));
  EXPECT_DOUBLE_EQ(m.to.x, 4);  // travel along +y: to the right is +x
  EXPECT_TRUE(m.switchedOff);
  g.Init(Table({{5, 5, 0, 1, 0}}), 1);
  EXPECT_FALSE(g.MarkerOf(1, 100, m));
  // Two rows at one point: the direction is taken as up.
  g.Init(Table({{0, 0, 0, 0, 0}, {0, 0, 0, 1, 10}}), 1);
  ASSERT_TRUE(g.MarkerOf(2, 100, m));
  EXPECT_DOUBLE_EQ(m.to.x, -4);
}

TEST(TrackMapGeometry, TheCursorStandsOnTheRowWhoseIntervalHoldsTheDistance) {
  mapg::TrackMapGeometry g;
  const auto rows = [](double first) {
    std::vector<std::array<double, 5>> r;
    for (int i = 0; i < 5; ++i) r.push_back({double(i), 0, 0, 0, first + 10.0 * i});
    return r;
  };
  g.Init(Table(rows(0)), 1);
  struct Case {
    double distance;
    int32_t segment, row;
  };
  const Case cases[] = {
      {5, 0, 1},   // the first interval (the old search hid the cursor here)
      {0, 0, 1},   {10, 0, 2},  {15.4, 0, 2}, {19.9, 0, 2},  // unrounded
      {39.5, 0, 4}, {40, 0, 1},  // the last row's distance wraps to the lap's start
      {40.01, 0, 0},             // beyond the last row's distance: hidden
      {-5, 0, 4},                // before the start: wrapped back into the lap
      {-999, 0, 0}, {-999, 6, 0}, {-999, 3, 3}, {-999, 5, 5},
  };
  for (const Case& c : cases) EXPECT_EQ(g.CursorRow(c.distance, c.segment), c.row) << c.distance << " " << c.segment;
  // A start row 3 offsets the distance by that row's 20 m.
  g.Init(Table(rows(0)), 3);
  EXPECT_EQ(g.CursorRow(5, 0), 3);
  EXPECT_EQ(g.CursorRow(25, 0), 1);  // 45 mod 40
  // Distances that begin above 0: before the first, the lap's last row.
  g.Init(Table(rows(5)), 1);
  EXPECT_EQ(g.CursorRow(41, 0), 5);  // (41 + 5) mod 45 = 1
  EXPECT_EQ(g.CursorRow(16, 0), 2);  // 21
  // One row: its list is (0) and only the segment places the cursor.
  g.Init(Table({{0, 0, 0, 0, 7}}), 1);
  EXPECT_EQ(g.CursorRow(0, 0), 0);
  EXPECT_EQ(g.CursorRow(-999, 1), 1);
  g.Init(Table({}), 1);
  EXPECT_EQ(g.CursorRow(-999, 1), 0);
}

TEST(TrackMapGeometry, TheWindArrowTakesTheFirstFreeCorner) {
  mapg::TrackMapGeometry g;
  mapg::Scale s{true, 0, 100, 100, -100};  // x 0 to 100, y 100 down to 0
  const std::array<double, 5> tl{10, 90, 0, 0, 0}, tr{90, 90, 0, 0, 0}, bl{10, 10, 0, 0, 0}, br{90, 10, 0, 0, 0},
      mid{50, 50, 0, 0, 0};
  struct Case {
    std::vector<std::array<double, 5>> rows;
    mapg::Corner corner;
  };
  const Case cases[] = {
      {{mid}, mapg::Corner::TopLeft},
      {{tl, mid}, mapg::Corner::TopRight},
      {{tl, tr}, mapg::Corner::BottomLeft},
      {{tl, tr, bl}, mapg::Corner::BottomRight},
      {{tl, tr, bl, br}, mapg::Corner::TopLeft},  // all taken: over the track, top left
  };
  for (const Case& c : cases) {
    g.Init(Table(c.rows), 1);
    EXPECT_EQ(g.WindCorner(s), c.corner) << c.rows.size();
  }
  auto a = mapg::WindArrow(0);
  EXPECT_NEAR(a[0].from.y, 8, 1e-12);
  EXPECT_NEAR(a[0].to.y, -8, 1e-12);
  a = mapg::WindArrow(90);  // counter-clockwise: the head points left
  EXPECT_NEAR(a[0].from.x, -8, 1e-6);
  EXPECT_NEAR(a[0].from.y, 0, 1e-6);
  EXPECT_NEAR(a[1].from.x, -3, 1e-6);
  EXPECT_NEAR(a[1].from.y, -2, 1e-6);
}

TEST(TrackMapGeometry, AClickPicksTheNearestRowOfItsColour) {
  mapg::TrackMapGeometry g;
  g.Init(Table({{0, 0, 0, 0, 0}, {10, 0, 0, 2, 10}, {20, 0, 0, 0, 20}, {30, 0, 0, 2000, 30}, {40, 0, 0, 0, 40}}), 1);
  EXPECT_EQ(g.NearestRow({1, 0}, 0), 1);
  EXPECT_EQ(g.NearestRow({19, 0}, 0), 3);
  EXPECT_EQ(g.NearestRow({19, 0}, 2), 2);   // teal: nearest row with lift on or off
  EXPECT_EQ(g.NearestRow({26, 0}, 2), 4);
  EXPECT_EQ(g.NearestRow({20, 0}, 2), 2);   // a tie keeps the earlier row
  EXPECT_EQ(g.NearestRow({19, 0}, 8), 0);   // no row has the motor
}

}  // namespace
