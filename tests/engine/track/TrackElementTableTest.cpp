// The track's element table and properties: defaults, unit conversions, partial tables, the one-row
// rule, and tables that are refused without changing the track.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "TestEngine.h"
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

// A table of `rows` rows and `columns` columns whose cell (r, c) holds 100 r + c + 1.
DoubleArray Numbered(int32_t rows, int32_t columns) {
  // Bounds are inclusive, hence the minus ones. No cell is 0, and in a table of up to 100 columns
  // no two cells are equal (row 2, column 5 holds 206), so a column that was dropped and reads
  // back as 0, or one put in the wrong place, shows at once.
  DoubleArray t(Bounds{0, rows - 1}, Bounds{0, columns - 1});
  for (int32_t r = 0; r < rows; ++r)
    for (int32_t c = 0; c < columns; ++c) t(r, c) = 100.0 * r + c + 1;
  return t;
}

}  // namespace

TEST(TrackElementTable, NewTrackIsEmptyWithTheDefaults) {
  Track t;
  EXPECT_EQ(t.ElementCount(), 0);
  EXPECT_EQ(t.Resolution(), 1000);
  EXPECT_EQ(t.StartElement(), 1);
  EXPECT_EQ(t.TrackLength(), 0);
  EXPECT_EQ(t.TrackLengthOfficial(), 0);
  EXPECT_FALSE(t.UseOfficialTrackLength());
  EXPECT_FALSE(t.UseRegenTorqueDemand());
  EXPECT_EQ(t.BoostDemandType(), 0);
  EXPECT_EQ(t.SegmentCount(), 0);
  EXPECT_EQ(t.StartSegmentIndex(), 0);
  EXPECT_EQ(t.Filepath(), "");
  EXPECT_EQ(t.Description(), "");
  // An empty track still gives one row of zeros with all 16 columns, the same shape as the table
  // of a one-element track. Tell the two apart by ElementCount, not by the number of rows.
  const DoubleArray table = t.ElementDataTable();
  ASSERT_EQ(table.Rank(), 2);
  EXPECT_EQ(table.UBound(1), 0);
  EXPECT_EQ(table.UBound(2), 15);
  for (double v : table) EXPECT_EQ(v, 0);
}

TEST(TrackElementTable, ColumnsAreTakenAccordingToTheTableWidth) {
  // Columns 9 and 10 come together, as do 11 to 13 and 14 to 15.
  struct Case {
    int32_t columns;
    // Index of the last column the setter keeps from a table of this width. A group that is not
    // complete is dropped whole: 10 columns have the indexes 0 to 9, column 10 is lacking, so
    // column 9 goes too and 8 is the last. Of 18 columns, those beyond 15 are ignored.
    int32_t lastTaken;
  };
  const Case cases[] = {{6, 5}, {7, 6}, {8, 7}, {9, 8}, {10, 8}, {11, 10}, {13, 10}, {14, 13}, {15, 13}, {16, 15}, {18, 15}};
  for (const Case& c : cases) {
    Track t;
    t.SetElementDataTable(Numbered(3, c.columns));
    ASSERT_EQ(t.ElementCount(), 3) << c.columns;
    const DoubleArray got = t.ElementDataTable();
    ASSERT_EQ(got.UBound(1), 2);
    ASSERT_EQ(got.UBound(2), 15);
    for (int32_t r = 0; r < 3; ++r)
      for (int32_t k = 0; k < 16; ++k)
        EXPECT_EQ(got(r, k), k <= c.lastTaken ? 100.0 * r + k + 1 : 0.0)
            << c.columns << " columns, row " << r << ", column " << k;
  }
}

TEST(TrackElementTable, DistanceSpeedAndAngleColumnsConvert) {
  Track t;
  t.SetElementDataTable2(Numbered(2, 16), velmora::eUCDistance_m, velmora::eUCSpeed_m_per_s, velmora::eUCAngle_deg);
  const DoubleArray mm = t.ElementDataTable(velmora::eUCDistance_mm);
  const DoubleArray m = t.ElementDataTable();
  for (int32_t r = 0; r < 2; ++r)
    for (int32_t k = 0; k < 16; ++k) {
      // These columns scale with the distance unit; the others must keep their value when the
      // distance unit alone is changed. Row 1, column 0 holds 101 m and reads 101000 in
      // millimetres, while column 2 holds 103 in both tables.
      const bool distance = k == 0 || k == 1 || k == 3 || k == 7;
      EXPECT_DOUBLE_EQ(mm(r, k), distance ? 1000 * m(r, k) : m(r, k)) << r << ", " << k;
    }
  const DoubleArray mph = t.ElementDataTable2(velmora::eUCDistance_m, velmora::eUCSpeed_mph, velmora::eUCAngle_deg);
  // Column 9 is a speed: 110 m/s gives about 246.063 mph. Column 8 beside it is not a speed and
  // stays 109.
  EXPECT_NEAR(mph(1, 9), m(1, 9) * 2.2369363, 1e-5);
  EXPECT_EQ(mph(1, 8), m(1, 8));

  // The setter converts the other way: a table in millimetres reads back in metres.
  Track u;
  u.SetElementDataTable(mm, velmora::eUCDistance_mm);
  const DoubleArray back = u.ElementDataTable();
  for (int32_t r = 0; r < 2; ++r)
    for (int32_t k = 0; k < 16; ++k) EXPECT_NEAR(back(r, k), m(r, k), 1e-9) << r << ", " << k;
}

TEST(TrackElementTable, OneRowOfZerosClearsTheTrackButOneElementIsKept) {
  Track t;
  t.SetElementDataTable(Numbered(3, 16));
  ASSERT_EQ(t.ElementCount(), 3);
  t.SetElementDataTable(Track().ElementDataTable());  // the empty track's table
  EXPECT_EQ(t.ElementCount(), 0);

  DoubleArray one(Bounds{0, 0}, Bounds{0, 15});
  // With cells other than 0 the single row is an element and no longer the sign for an empty
  // track.
  one(0, 0) = 150;
  one(0, 5) = 1;
  t.SetElementDataTable(one);
  ASSERT_EQ(t.ElementCount(), 1);
  EXPECT_EQ(t.ElementDataTable()(0, 0), 150);
  // The getter's one-element table sets the same element again.
  Track u;
  u.SetElementDataTable(t.ElementDataTable());
  EXPECT_EQ(u.ElementCount(), 1);
  EXPECT_FALSE(u.IsDifferent(t));
}

TEST(TrackElementTable, TablesOfTheWrongShapeOrWithBadCellsChangeNothing) {
  Track t;
  t.SetElementDataTable(Numbered(2, 16));
  const DoubleArray before = t.ElementDataTable();

  // The track holds two elements and the two-dimensional tables here have three or four rows, so a
  // table that was taken after all would also show in the element count. columnsFromOne is wide
  // enough with its 16 columns; what is wrong is its lower bound.
  DoubleArray narrow = Numbered(4, 5);
  DoubleArray fromOne(Bounds{1, 3}, Bounds{0, 15});
  DoubleArray columnsFromOne(Bounds{0, 3}, Bounds{1, 16});
  DoubleArray flat(Bounds{0, 15});
  DoubleArray withNan = Numbered(4, 16);
  withNan(2, 3) = std::numeric_limits<double>::quiet_NaN();
  DoubleArray withInfinity = Numbered(4, 16);
  withInfinity(3, 9) = std::numeric_limits<double>::infinity();

  struct Case {
    const char* name;
    const DoubleArray* table;
    int number;
    const char* mentions;
  };
  // The messages count elements from 1 but rows and columns from 0: the NaN in cell (2, 3) is
  // reported as element 3, row 2, column 3.
  const Case cases[] = {
      {"five columns", &narrow, 9, "at least 6 columns"},
      {"rows from 1", &fromOne, 9, "from 0"},
      {"columns from 1", &columnsFromOne, 9, "from 0"},
      {"one dimension", &flat, 9, "from 0"},
      {"NaN", &withNan, platform::err::kInvalidPropertyValue, "Element 3 (row 2), column 3"},
      {"infinity", &withInfinity, platform::err::kInvalidPropertyValue, "Element 4 (row 3), column 9"},
  };
  for (const Case& c : cases) {
    const Raised raised = Catch([&] { t.SetElementDataTable(*c.table); });
    const std::string& description = raised.description;
    EXPECT_EQ(raised.number, c.number) << c.name;
    EXPECT_NE(description.find(c.mentions), std::string::npos) << c.name << ": " << description;
    EXPECT_EQ(t.ElementCount(), 2) << c.name;
    EXPECT_EQ(t.ElementDataTable(), before) << c.name;
  }
  // A unit code of another class is refused by the converter, also without a change.
  EXPECT_EQ(ErrorNumberOf([&] { t.SetElementDataTable(Numbered(5, 16), velmora::eUCSpeed_mph); }),
            velmora::err::kUnitsNotRecognised);
  EXPECT_EQ(t.ElementCount(), 2);
}

TEST(TrackElementTable, LapLengthAndElementRecordsFollowOnlyRefresh) {
  Track t;
  DoubleArray table(Bounds{0, 1}, Bounds{0, 15});
  // The expected lengths fit a path that starts at the origin: element 1 runs from x = 0 to 100
  // and element 2 back to 0, 100 m each and 200 m in all. ElementDistance is measured to the end
  // of the element, so element 2 gives 200 and index 0 gives 0.
  table(0, 0) = 100;
  table(1, 0) = 0;
  table(0, 5) = table(1, 5) = 1;
  t.SetElementDataTable(table);
  EXPECT_EQ(t.TrackLength(), 0);  // not refreshed yet
  t.SetResolution(10);
  t.Refresh();
  EXPECT_DOUBLE_EQ(t.TrackLength(), 200);
  EXPECT_DOUBLE_EQ(t.TrackLength(velmora::eUCDistance_mm), 200000);
  EXPECT_DOUBLE_EQ(t.ElementLength(1), 100);
  EXPECT_DOUBLE_EQ(t.ElementDistance(2), 200);
  EXPECT_DOUBLE_EQ(t.ElementDistance(2, velmora::eUCDistance_mm), 200000);
  EXPECT_EQ(t.ElementDistance(0), 0);
  EXPECT_EQ(ErrorNumberOf([&] { t.ElementDistance(3); }), 9);
  EXPECT_EQ(ErrorNumberOf([&] { t.ElementLength(-1); }), 9);

  table(0, 0) = 300;
  t.SetElementDataTable(table);
  // The new table is in place, but the length is still the one found by the last Refresh.
  EXPECT_DOUBLE_EQ(t.TrackLength(), 200);
  t.SetTrackLengthOfficial(5.5, velmora::eUCDistance_mm);
  t.SetUseOfficialTrackLength(true);
  EXPECT_DOUBLE_EQ(t.TrackLengthOfficial(), 0.0055);
  EXPECT_DOUBLE_EQ(t.TrackLength(), 200);  // never the official length
  EXPECT_EQ(ErrorNumberOf([&] { t.SetTrackLengthOfficial(std::nan("")); }), platform::err::kInvalidPropertyValue);
  EXPECT_DOUBLE_EQ(t.TrackLengthOfficial(), 0.0055);
}

TEST(TrackElementTable, WholeNumberColumnsRoundHalvesToEven) {
  Track t;
  DoubleArray table(Bounds{0, 3}, Bounds{0, 15});
  // Halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4 and -0.5 gives 0, while 4.4 simply
  // goes to the nearest, 4. Rounding halves up would give 3 for the first.
  const double gears[] = {2.5, 3.5, 4.4, -0.5};
  for (int32_t r = 0; r < 4; ++r) {
    table(r, 0) = 100.0 * (r + 1);
    table(r, 5) = 1;
    table(r, 6) = gears[r];
    table(r, 8) = gears[r];
    table(r, 14) = gears[r];
  }
  t.SetElementDataTable(table);
  t.SetResolution(4);
  t.Refresh();
  const int expected[] = {2, 4, 4, 0};
  for (int32_t e = 1; e <= 4; ++e) {
    // The rounded values are read from the segments, which Refresh builds from the table, so it
    // has to run before StartSegment is asked.
    const int32_t s = t.StartSegment(e);
    EXPECT_EQ(t.SegmentGear(s), expected[e - 1]) << e;
    EXPECT_EQ(t.SegmentEngineMap(s), expected[e - 1]) << e;
    EXPECT_EQ(t.SegmentEnergyFunction(s), expected[e - 1]) << e;
  }
}

TEST(TrackElementTable, BoostDemandTypeAcceptsZeroToTwo) {
  Track t;
  for (int32_t v : {0, 1, 2}) {
    t.SetBoostDemandType(v);
    EXPECT_EQ(t.BoostDemandType(), v);
  }
  // The loop above leaves 2 in place, so finding 2 after a refused value shows that the setter
  // stores nothing when it raises.
  for (int32_t bad : {3, -1}) {
    std::string description;
    try {
      t.SetBoostDemandType(bad);
      ADD_FAILURE() << bad << " accepted";
    } catch (const platform::Error& e) {
      EXPECT_EQ(e.Number(), velmora::err::kArgumentOutOfRange);
      EXPECT_EQ(e.Source(), "Track.BoostDemandType");
      EXPECT_EQ(e.Description(), "BoostDemandType must be between 0 and 2");
    }
    EXPECT_EQ(t.BoostDemandType(), 2);
  }
}
