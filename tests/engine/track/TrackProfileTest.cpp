// TrackProfile: the profile table, its lookup arrays, the application to a track, the ".tpr" file in
// both layouts, comparison, dirtiness, and the refusal of bad tables and files.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>

#include "ComponentFieldWalk.h"
#include "TestEngine.h"
#include "TestSupport.h"
#include "foundation/EngineErrors.h"
#include "platform/Error.h"
#include "track/Track.h"
#include "track/TrackProfile.h"

using velmora::Track;
using velmora::TrackProfile;

namespace {

// Taken from the path the compiler saw, so the fixtures are found from any working directory as
// long as the source tree is still in place.
const std::filesystem::path kHere = std::filesystem::path(__FILE__).parent_path();

std::string Fixture(const char* name) { return (kHere / "data" / "profile" / name).string(); }

// A profile table of the given points (distance, bank, Z, gear).
platform::DoubleArray Points(std::initializer_list<std::array<double, 4>> rows) {
  // Bounds include both ends, so n rows run from 0 to n - 1. At least one row is needed for a
  // valid range.
  platform::DoubleArray t(platform::Bounds{0, static_cast<int32_t>(rows.size()) - 1}, platform::Bounds{0, 3});
  int32_t r = 0;
  for (const auto& row : rows) {
    for (int32_t f = 0; f < 4; ++f) t(r, f) = row[static_cast<std::size_t>(f)];
    ++r;
  }
  return t;
}

// Gives the profile these points and refreshes it.
void SetPoints(TrackProfile& p, std::initializer_list<std::array<double, 4>> rows) {
  // Setting the table stores the points, and Refresh builds the lookup arrays that
  // ApplyTrackProfile reads. Tests about that difference call the two separately.
  p.SetTrackProfileTable(Points(rows));
  p.Refresh();
}

// A straight track along X whose elements end at the given distances, refreshed; grip 0.9 and a
// radius column left 0 so that untouched columns can be checked.
void MakeStraight(Track& t, std::initializer_list<double> ends) {
  platform::DoubleArray table(platform::Bounds{0, static_cast<int32_t>(ends.size()) - 1}, platform::Bounds{0, 15});
  int32_t r = 0;
  for (const double end : ends) {
    // The ends are X positions from the origin, not element lengths: 1000 and 2000 make two
    // elements of 1000 m. Y stays 0.
    table(r, Track::eColX) = end;
    table(r, Track::eColGrip) = 0.9;
    table(r, Track::eColEngineMap) = 2;
    ++r;
  }
  t.SetElementDataTable(table);
  // Applying a profile needs the track's length, which stays 0 until the track is refreshed.
  t.Refresh();
}

// Compares upper bounds and then the exact values, with rows and columns taken to start at 0. A
// NaN equals nothing, so a table holding one differs even from itself.
bool TablesEqual(const platform::DoubleArray& a, const platform::DoubleArray& b) {
  if (a.UBound(1) != b.UBound(1) || a.UBound(2) != b.UBound(2)) return false;
  for (int32_t i = 0; i <= a.UBound(1); ++i)
    for (int32_t j = 0; j <= a.UBound(2); ++j)
      if (a(i, j) != b(i, j)) return false;
  return true;
}

}  // namespace

// An empty profile has a count of 0 and still hands out a table of one zero row, so callers should
// ask Count and not the table's size whether there are points.
TEST(TrackProfile, NewProfileHasNoPointsAndCannotBeApplied) {
  TrackProfile p;
  EXPECT_EQ(p.Count(), 0);
  EXPECT_STREQ(p.Name(), "TrackProfile");
  const platform::DoubleArray t = p.TrackProfileTable();
  EXPECT_TRUE(TablesEqual(t, Points({{0, 0, 0, 0}})));
  // A text set beforehand shows that IsValid leaves the caller's status alone when there is
  // nothing to report.
  std::string status = "as passed";
  EXPECT_TRUE(p.IsValid(status));
  EXPECT_EQ(status, "as passed");
  Track track;
  MakeStraight(track, {1000, 2000});
  const platform::DoubleArray before = track.ElementDataTable();
  // With no lookup arrays the first access is out of range. The error must come before the track
  // is written, which the comparison after it checks.
  EXPECT_EQ(testing_support::ErrorNumberOf([&] { p.ApplyTrackProfile(track); }), platform::err::kSubscriptOutOfRange);
  EXPECT_TRUE(TablesEqual(track.ElementDataTable(), before));
}

TEST(TrackProfile, TableLetCountsRowsAndConvertsDistances) {
  TrackProfile p;
  p.SetTrackProfileTable(Points({{0, 1, 2, 3}}));
  // One point spans no interval, so nothing could be looked up in it.
  EXPECT_EQ(p.Count(), 0) << "a single row is dropped";
  // The unit applies to the two length columns, distance and Z: 1500 mm becomes 1.5 m and 5000 mm
  // becomes 5 m. Bank and gear pass through unchanged in both directions.
  p.SetTrackProfileTable(Points({{0, 1, 2, 3}, {1500, 4, 5000, 6}}), velmora::eUCDistance_mm);
  EXPECT_EQ(p.Count(), 2);
  const platform::DoubleArray m = p.TrackProfileTable();
  EXPECT_TRUE(TablesEqual(m, Points({{0, 1, 0.002, 3}, {1.5, 4, 5, 6}})));
  const platform::DoubleArray mm = p.TrackProfileTable(velmora::eUCDistance_mm);
  EXPECT_NEAR(mm(1, 0), 1500, 1e-9);
  EXPECT_NEAR(mm(1, 2), 5000, 1e-9);
  EXPECT_EQ(mm(1, 1), 4);
  EXPECT_EQ(mm(1, 3), 6);
  EXPECT_TRUE(p.IsDirty());
}

// The table is checked completely before any of it is stored. Wrong shapes raise a subscript
// error, while wrong values in a table of the right shape raise an invalid property value.
TEST(TrackProfile, BadTablesAreRefusedAndChangeNothing) {
  struct Case {
    const char* what;
    platform::DoubleArray table;
    int32_t number;
  };
  // These three have the wrong shape: a missing gear column, rows that do not start at 0, and a
  // single dimension.
  platform::DoubleArray threeFields(platform::Bounds{0, 2}, platform::Bounds{0, 2});
  platform::DoubleArray fromOne(platform::Bounds{1, 3}, platform::Bounds{0, 3});
  platform::DoubleArray oneDimension(platform::Bounds{0, 3});
  const Case cases[] = {
      {"three fields", threeFields, platform::err::kSubscriptOutOfRange},
      {"rows from 1", fromOne, platform::err::kSubscriptOutOfRange},
      {"one dimension", oneDimension, platform::err::kSubscriptOutOfRange},
      {"first distance not 0", Points({{10, 0, 0, 0}, {100, 0, 0, 0}}), platform::err::kInvalidPropertyValue},
      {"equal distances", Points({{0, 0, 0, 0}, {100, 0, 0, 0}, {100, 0, 1, 0}}), platform::err::kInvalidPropertyValue},
      {"falling distances", Points({{0, 0, 0, 0}, {100, 0, 0, 0}, {50, 0, 0, 0}}), platform::err::kInvalidPropertyValue},
      {"NaN bank", Points({{0, std::nan(""), 0, 0}, {100, 0, 0, 0}}), platform::err::kInvalidPropertyValue},
  };
  for (const Case& c : cases) {
    TrackProfile p;
  // The profile starts with good points, so a partly stored bad table would show in the count or
  // the table below.
  SetPoints(p, {{0, 1, 0, 2}, {300, 2, 3, 4}});
    const platform::Error e = testing_support::RaisedBy([&] { p.SetTrackProfileTable(c.table); });
    EXPECT_EQ(e.Number(), c.number) << c.what;
    EXPECT_EQ(e.Source(), "TrackProfile.TrackProfileTable") << c.what;
    EXPECT_EQ(p.Count(), 2) << c.what;
    EXPECT_TRUE(TablesEqual(p.TrackProfileTable(), Points({{0, 1, 0, 2}, {300, 2, 3, 4}}))) << c.what;
  }
}

// The profile is 1000 m long and the track 2000 m, so a track position is halved before the
// lookup. The value at an element's end is the one written to its row.
TEST(TrackProfile, AppliesGradeAndGearByIntervalAndBankLinearlyStretchedToTheLap) {
  TrackProfile p;
  SetPoints(p, {{0, 0, 0, 3}, {1000, 10, 100, 4}});
  Track track;
  MakeStraight(track, {1000, 2000});
  p.ApplyTrackProfile(track);
  const platform::DoubleArray t = track.ElementDataTable();
  // The grade is the arcsine of rise over distance, 100 / 1000, about 5.74 degrees. It comes from
  // the profile's own distances: over the stretched 2000 m it would be about 2.87.
  const double grade = std::asin(0.1) * 180 / 3.14159265358979;
  EXPECT_NEAR(t(0, Track::eColGrade), grade, 1e-6);
  EXPECT_NEAR(t(0, Track::eColBank), 5, 1e-12) << "1000 m of track is 500 m of profile";
  EXPECT_EQ(t(0, Track::eColGear), 3);
  EXPECT_NEAR(t(1, Track::eColGrade), grade, 1e-6);
  EXPECT_NEAR(t(1, Track::eColBank), 10, 1e-12);
  EXPECT_EQ(t(1, Track::eColGear), 3) << "the last point starts no interval";
  for (int32_t r = 0; r < 2; ++r) {
    EXPECT_EQ(t(r, Track::eColGrip), 0.9) << "other columns go back as they came";
    EXPECT_EQ(t(r, Track::eColEngineMap), 2);
    EXPECT_EQ(t(r, Track::eColRadius), 0);
  }
  // The segment values come from Refresh and not from the element table, so a correct value here
  // means that applying the profile refreshed the track itself.
  EXPECT_NEAR(track.SegmentGradient(track.SegmentCount()), grade, 1e-6) << "the track is refreshed";
  // The profile is unchanged and may be applied again.
  EXPECT_EQ(p.Count(), 2);
  // Applying starts again from the profile's points and the track's length, so a second run gives
  // the same bank instead of adding to the first.
  p.ApplyTrackProfile(track);
  EXPECT_NEAR(track.ElementDataTable()(0, Track::eColBank), 5, 1e-12);
}

// Pins which interval a position on a boundary belongs to: it is the one that ends there. Grade
// and gear follow the interval, while bank is interpolated and is the same from either side.
TEST(TrackProfile, IntervalsHoldTheirEndsAsTheLookupDefines) {
  // Points at 0, 100 and 200 m, applied to a 200 m track (scale 1), with one element per test position.
  TrackProfile p;
  SetPoints(p, {{0, 0, 0, 1}, {100, 4, 10, 2}, {200, 8, 10, 3}});
  Track track;
  MakeStraight(track, {50, 100, 150, 200});
  p.ApplyTrackProfile(track);
  const platform::DoubleArray t = track.ElementDataTable();
  const double firstGrade = std::asin(0.1) * 180 / 3.14159265358979;
  struct Row {
    int32_t row;
    double grade, bank, gear;
  };
  // The element ending at 100 m still takes the grade and gear 1 of the first interval. From 150 m
  // on the Z values are equal, so the grade is 0 and the gear 2. Gear 3 of the last point is not
  // used.
  const Row rows[] = {{0, firstGrade, 2, 1}, {1, firstGrade, 4, 1}, {2, 0, 6, 2}, {3, 0, 8, 2}};
  for (const Row& r : rows) {
    EXPECT_NEAR(t(r.row, Track::eColGrade), r.grade, 1e-6) << r.row;
    EXPECT_NEAR(t(r.row, Track::eColBank), r.bank, 1e-12) << r.row;
    EXPECT_EQ(t(r.row, Track::eColGear), r.gear) << r.row;
  }
}

// The scale is 500 / 5000 = 0.1. Position 250 m falls between the points at 200 and 300 m, so the
// gear is that of the point at 200 m and the bank lies halfway between 2 and 3.
TEST(TrackProfile, ShortProfileIsStretchedOverALongTrack) {
  TrackProfile p;
  SetPoints(p, {{0, 0, 0, 1}, {100, 1, 0, 2}, {200, 2, 0, 3}, {300, 3, 0, 4}, {400, 4, 0, 5},
                                  {500, 5, 0, 6}});
  Track track;
  MakeStraight(track, {2500, 5000});
  p.ApplyTrackProfile(track);
  const platform::DoubleArray t = track.ElementDataTable();
  EXPECT_NEAR(t(0, Track::eColBank), 2.5, 1e-12) << "2500 m of track is 250 m of profile";
  EXPECT_EQ(t(0, Track::eColGear), 3);
}

TEST(TrackProfile, SteepStepsAndHalfGears) {
  TrackProfile p;
  // The rises are 20 m and -25 m over 10 m of distance. The ratios 2 and -2.5 lie outside the
  // range of an arcsine, so they have to be limited, here to a vertical slope up or down.
  SetPoints(p, {{0, 0, 0, 2.5}, {10, 0, 20, 3.5}, {20, 0, -5, 1}});
  Track track;
  MakeStraight(track, {5, 15, 20});
  p.ApplyTrackProfile(track);
  const platform::DoubleArray t = track.ElementDataTable();
  EXPECT_NEAR(t(0, Track::eColGrade), 90, 1e-5);
  EXPECT_NEAR(t(1, Track::eColGrade), -90, 1e-5);
  // Halves go to the even number: 2.5 becomes 2 and 3.5 becomes 4. Rounding halves up would give 3
  // for the first.
  EXPECT_EQ(t(0, Track::eColGear), 2);
  EXPECT_EQ(t(1, Track::eColGear), 4);
}

TEST(TrackProfile, TrackOfNoLengthIsRefusedAndUnchanged) {
  TrackProfile p;
  SetPoints(p, {{0, 0, 0, 1}, {100, 1, 0, 2}});
  Track track;
  platform::DoubleArray table(platform::Bounds{0, 1}, platform::Bounds{0, 15});
  table(0, 0) = 100;
  table(1, 0) = 200;
  track.SetElementDataTable(table);  // not refreshed: its length is still 0
  // The scale is the profile's length divided by the track's, so a length of 0 is raised as a
  // division by zero before any row is written.
  const platform::Error e = testing_support::RaisedBy([&] { p.ApplyTrackProfile(track); });
  EXPECT_EQ(e.Number(), platform::err::kDivisionByZero);
  EXPECT_TRUE(TablesEqual(track.ElementDataTable(), table));
}

TEST(TrackProfile, ApplyUsesTheLastRefresh) {
  TrackProfile p;
  // The points are stored here, but the lookup arrays stay empty until Refresh.
  p.SetTrackProfileTable(Points({{0, 0, 0, 1}, {100, 1, 0, 2}}));
  Track track;
  MakeStraight(track, {100});
  EXPECT_EQ(testing_support::ErrorNumberOf([&] { p.ApplyTrackProfile(track); }), platform::err::kSubscriptOutOfRange)
      << "nothing to look up before the first Refresh";
  p.Refresh();
  p.ApplyTrackProfile(track);
  // The 100 m track matches the profile's length, so its one element ends on the last point and
  // takes that bank.
  EXPECT_EQ(track.ElementDataTable()(0, Track::eColBank), 1);
}

TEST(TrackProfile, ReadingTheTextKeepsTheLookupOfTheLastRefresh) {
  TrackProfile p;
  SetPoints(p, {{0, 0, 0, 3}, {1000, 10, 100, 4}});
  TrackProfile other;
  // Both points have bank 7 and gear 1, so the new points give the same answer at any position and
  // cannot be confused with the old ones.
  other.SetTrackProfileTable(Points({{0, 7, 0, 1}, {1000, 7, 0, 1}}));
  p.SetState(other.State());
  // The comparison looks at the stored points, so it already sees the new table while the lookup
  // still answers from the old one.
  ASSERT_FALSE(p.IsDifferent(other));

  // The lookup is still that of the first points: element 1 at 500 m on the profile.
  Track track;
  MakeStraight(track, {1000, 2000});
  p.ApplyTrackProfile(track);
  EXPECT_DOUBLE_EQ(track.ElementDataTable()(0, Track::eColBank), 5);
  EXPECT_EQ(track.ElementDataTable()(0, Track::eColGear), 3);
  // Anyone who reads a profile from text must refresh it before applying it, or the track gets the
  // earlier points without any error.
  p.Refresh();
  p.ApplyTrackProfile(track);
  EXPECT_DOUBLE_EQ(track.ElementDataTable()(0, Track::eColBank), 7);
  EXPECT_EQ(track.ElementDataTable()(0, Track::eColGear), 1);
}

TEST(TrackProfile, ReadsTheCurrentLayout) {
  TrackProfile p;
  ASSERT_TRUE(p.DataRead(Fixture("profile 1.2.tpr")));
  EXPECT_EQ(p.Description(), "Hill section");
  EXPECT_EQ(p.Filepath(), Fixture("profile 1.2.tpr")) << "the file's own FILEPATH is information only";
  EXPECT_EQ(p.Count(), 4);
  EXPECT_TRUE(TablesEqual(p.TrackProfileTable(), Points({{0, 0, 0, 3}, {400, 2.5, 10, 4}, {800, 5, 10, 4}, {1200, 0, 0, 3}})));
  // Reading replaces the points and leaves the profile clean, unlike setting the table, which
  // marks it dirty.
  EXPECT_FALSE(p.IsDirty());
}

// Files before version 1.2 carry an extra first row and first column and have no gear. Both are
// skipped, and the gear of each point becomes 0.
TEST(TrackProfile, ReadsTheOlderLayoutSkippingItsLeadingRowAndColumn) {
  TrackProfile p;
  ASSERT_TRUE(p.DataRead(Fixture("profile 1.1.tpr")));
  EXPECT_EQ(p.Count(), 3);
  EXPECT_TRUE(TablesEqual(p.TrackProfileTable(), Points({{0, 0, 0, 0}, {500, 4, 25, 0}, {1000, 0, 0, 0}})));
  // The nines mark the cells to be skipped. If one were read as data, the first distance would be
  // 9 instead of 0 and the table would be refused.
  const std::string v10 =
      "[FILEVERSION]\tTRACK PROFILE 1.0\r\n[TABLE FIELD]\t\r\n9\t9\t9\t9\r\n9\t0\t1\t2\r\n9\t50\t3\t4\r\n";
  p.SetState(v10);
  EXPECT_TRUE(TablesEqual(p.TrackProfileTable(), Points({{0, 1, 2, 0}, {50, 3, 4, 0}})));
  // The version decides the layout: here the first row is data, and being the only one it is
  // dropped as a single point.
  p.SetState("[FILEVERSION]\tTRACK PROFILE 1.2\r\n[TABLE FIELD]\t\r\n0\t1\t2\t3\r\n");
  EXPECT_EQ(p.Count(), 0) << "one row in the current layout is no point";
}

TEST(TrackProfile, WrittenFileReadsBackNotDifferent) {
  testing_support::ScratchFolder dir;
  TrackProfile a;
  // The middle point has fractions and a negative bank, and 250.125 is exact in binary, so it can
  // be expected as the same digits in the file.
  SetPoints(a, {{0, 1.5, 0, 2}, {250.125, -3, 4.5, 3}, {600, 0, 1, 4}});
  a.SetDescription("Back straight");
  ASSERT_TRUE(a.DataWrite(dir.File("a.tpr")));
  EXPECT_FALSE(a.IsDirty());
  const std::string bytes = testing_support::ReadBytes(dir.File("a.tpr"));
  EXPECT_NE(bytes.find("[FILEVERSION]\tTRACK PROFILE 1.2\r\n"), std::string::npos);
  // Pins the table's form byte for byte: the field name alone on its line, then one line per point
  // with tabs between cells, in metres.
  EXPECT_NE(bytes.find("[TABLE FIELD]\t\r\n0\t1.5\t0\t2\r\n250.125\t-3\t4.5\t3\r\n600\t0\t1\t4\r\n"), std::string::npos)
      << bytes;
  TrackProfile b;
  ASSERT_TRUE(b.DataRead(dir.File("a.tpr")));
  EXPECT_FALSE(a.IsDifferent(b));
  EXPECT_EQ(b.Description(), "Back straight");
  // A profile without points must survive as well, without its one zero row coming back as a
  // point.
  TrackProfile empty, emptyBack;
  ASSERT_TRUE(empty.DataWrite(dir.File("e.tpr")));
  ASSERT_TRUE(emptyBack.DataRead(dir.File("e.tpr")));
  EXPECT_EQ(emptyBack.Count(), 0);
  EXPECT_FALSE(empty.IsDifferent(emptyBack));
}

// Each file is broken in one way and read into a profile that already has points. The error has to
// say where the fault is, and the profile has to keep its points, description and path.
TEST(TrackProfile, BadFilesAreRefusedNamingTheFieldAndRow) {
  struct Case {
    const char* what;
    const char* table;  // lines after "[TABLE FIELD]"
    const char* version;
    int32_t number;
    const char* inDescription;
  };
  // Rows and columns in the messages count from 0 over the table as it stands in the file. In the
  // older layout the falling distance is the third point but is reported as row 3, because the
  // skipped leading row counts.
  const Case cases[] = {
      {"non-numeric cell", "0\t0\t0\t1\r\n100\tsteep\t2\t1\r\n", "TRACK PROFILE 1.2", platform::err::kTypeMismatch,
       "\"steep\" at row 1, column 1"},
      {"NaN", "0\t0\t0\t1\r\n100\t0\tnan\t1\r\n", "TRACK PROFILE 1.2", platform::err::kTypeMismatch, "\"nan\" at row 1"},
      {"first distance not 0", "5\t0\t0\t1\r\n100\t0\t2\t1\r\n", "TRACK PROFILE 1.2", platform::err::kInvalidPropertyValue,
       "row 0 of the field \"TABLE FIELD\""},
      {"falling distance, older layout", "0\t0\t0\t0\r\n1\t0\t0\t0\r\n2\t90\t0\t0\r\n3\t80\t0\t0\r\n",
       "TRACK PROFILE 1.1", platform::err::kInvalidPropertyValue, "row 3 of the field \"TABLE FIELD\""},
      {"too few columns", "0\t0\t0\r\n100\t0\t2\r\n", "TRACK PROFILE 1.2", platform::err::kSubscriptOutOfRange,
       "\"TABLE FIELD\" has 3 columns"},
      {"another component's file", "0\t0\t0\t1\r\n100\t0\t2\t1\r\n", "TRACK 2.10", velmora::err::kIncompatibleFileVersion,
       "TrackProfile\r\n"},
      {"no table", nullptr, "TRACK PROFILE 1.2", platform::err::kTypeMismatch, "TABLE FIELD"},
  };
  testing_support::ScratchFolder dir;
  testing_support::RecordingSink sink;
  for (const Case& c : cases) {
    std::string text = std::string("[DEC SEP]\t.\r\n[FILEVERSION]\t") + c.version + "\r\n[DESCRIPTION]\tbad\r\n";
    // A null table leaves out the whole field, not just its rows.
    if (c.table) text += std::string("[TABLE FIELD]\t\r\n") + c.table;
    testing_support::WriteBytes(dir.File("bad.tpr"), text + "\r\n");
    TrackProfile p;
  SetPoints(p, {{0, 1, 0, 2}, {300, 2, 3, 4}});
    const platform::Error e = testing_support::RaisedBy([&] { p.DataRead(dir.File("bad.tpr")); });
    EXPECT_EQ(e.Number(), c.number) << c.what;
    EXPECT_EQ(e.Source(), "TrackProfile.DataRead") << c.what;
    EXPECT_NE(e.Description().find(c.inDescription), std::string::npos) << c.what << ": " << e.Description();
    // The file's description "bad" comes before its table, so an empty description here shows that
    // nothing is taken over until the whole file has passed.
    EXPECT_EQ(p.Description(), "") << c.what;
    EXPECT_EQ(p.Filepath(), "") << c.what;
    EXPECT_TRUE(TablesEqual(p.TrackProfileTable(), Points({{0, 1, 0, 2}, {300, 2, 3, 4}}))) << c.what;
  }
  // Through State the source is the State's.
  TrackProfile p;
  // The reading is the same but the error names the member that was called, so a caller can tell a
  // bad text from a bad file.
  EXPECT_EQ(testing_support::RaisedBy([&] { p.SetState("[FILEVERSION]\tTRACK PROFILE 2.0\r\n"); }).Source(),
            "TrackProfile.State");
}

TEST(TrackProfile, ComparisonUsesDescriptionAndTheTableToFiveDecimals) {
  struct Case {
    const char* what;
    platform::DoubleArray table;
    std::string description;
    bool different;
  };
  // Values are compared to five decimals: 100.000002 counts as 100, while 100.00002 differs in the
  // fifth. Descriptions are compared with their case.
  const Case cases[] = {
      {"same", Points({{0, 1, 2, 3}, {100, 0, 0, 0}}), "d", false},
      {"distance 0.000002 m off", Points({{0, 1, 2, 3}, {100.000002, 0, 0, 0}}), "d", false},
      {"distance 0.00002 m off", Points({{0, 1, 2, 3}, {100.00002, 0, 0, 0}}), "d", true},
      {"one point longer", Points({{0, 1, 2, 3}, {100, 0, 0, 0}, {200, 0, 0, 0}}), "d", true},
      {"description case", Points({{0, 1, 2, 3}, {100, 0, 0, 0}}), "D", true},
  };
  testing_support::ScratchFolder dir;
  for (const Case& c : cases) {
    TrackProfile a, b;
    a.SetTrackProfileTable(Points({{0, 1, 2, 3}, {100, 0, 0, 0}}));
    a.SetDescription("d");
    b.SetTrackProfileTable(c.table);
    b.SetDescription(c.description);
    EXPECT_EQ(a.IsDifferent(b), c.different) << c.what;
    // Asking both ways matters for the longer table: a comparison that ran over its own rows alone
    // would miss the extra point when asked from the shorter side.
    EXPECT_EQ(b.IsDifferent(a), c.different) << c.what << " (asked the other way)";
  }
  TrackProfile a, b;
  a.SetTrackProfileTable(Points({{0, 1, 2, 3}, {100, 0, 0, 0}}));
  b.SetTrackProfileTable(Points({{0, 1, 2, 3}, {100, 0, 0, 0}}));
  // Writing gives b a file path that a does not have, so the two differ in that and nothing else.
  ASSERT_TRUE(b.DataWrite(dir.File("b.tpr")));
  EXPECT_FALSE(a.IsDifferent(b)) << "the path takes no part";
}

TEST(TrackProfile, CloneIsRefreshedAndCarriesDirtiness) {
  TrackProfile p;
  // Deliberately not refreshed: the clone has to build its own lookup arrays, as there are none
  // here to copy.
  p.SetTrackProfileTable(Points({{0, 0, 0, 1}, {100, 6, 0, 2}}));
  auto c = p.Clone();
  EXPECT_FALSE(p.IsDifferent(*c));
  EXPECT_TRUE(c->IsDirty());
  Track track;
  MakeStraight(track, {50, 100});
  c->ApplyTrackProfile(track);  // the clone has its lookup arrays without a Refresh of its own
  EXPECT_EQ(track.ElementDataTable()(0, Track::eColBank), 3);
  // Run with both values, because a clone that always came out dirty would pass the first check
  // alone.
  p.SetIsDirty(false);
  EXPECT_FALSE(p.Clone()->IsDirty());
}

TEST(TrackProfile, ACellTheFileCannotHoldIsRefusedBeforeTheProfileTakesAnything) {
  // A height beyond single precision, in which the profile writes its table again: refused while the
  // file is read, so that the profile keeps its own points and its text can still be made.
  TrackProfile p;
  SetPoints(p, {{0, 1, 0, 2}, {300, 2, 3, 4}});
  p.SetDescription("kept");
  // The profile is made clean first, so a failed read that marked it as changed would show at the
  // end.
  p.SetIsDirty(false);
  const std::string before = p.State();
  const std::string path = Fixture("cell beyond single precision.tpr");
  const platform::Error e = testing_support::RaisedBy([&] { p.DataRead(path); });
  // The file's 3.4E+39 fits a double but is about ten times the largest single precision value, so
  // it reads as a number and overflows only when narrowed.
  EXPECT_EQ(e.Number(), platform::err::kOverflow);
  EXPECT_EQ(e.Source(), "TrackProfile.DataRead");
  EXPECT_NE(e.Description().find("The field \"TABLE FIELD\" holds \"3.4E+39\" at row 1, column 2"), std::string::npos)
      << e.Description();
  EXPECT_NE(e.Description().find(path), std::string::npos);
  // The state text holds the description and the points together, so one comparison covers both.
  EXPECT_EQ(p.State(), before);
  EXPECT_FALSE(p.IsDirty());
}

TEST(TrackProfile, TheDeclaredTableSurvivesStateAndClone) {
  TrackProfile p;
  ASSERT_TRUE(p.DataRead(Fixture("profile 1.2.tpr")));
  // The walk edits the table's first cell, the first distance, which a profile must hold as 0: its
  // text would be refused. The table's own round trips are tested above.
  testing_support::CheckEveryDeclaredFieldRoundTrips(p, {"TABLE FIELD"});
  auto copy = p.Clone();
  EXPECT_FALSE(copy->IsDifferent(p));
  // IsDifferent compares the description and the table to five decimals, so the state texts are
  // compared too, to catch a declared field that the clone lost.
  EXPECT_EQ(copy->State(), p.State());
}
