// Track generation from a logged lap: input checks, channel lookup, the point layout, warnings,
// closing the lap, mirroring, units and the sample failures; the track changes only on success.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <vector>

#include "TestSupport.h"
#include "track/Track.h"
#include "track/TrackGeneration.h"
#include "utilities/CImportColumnData.h"

using velmora::Track;
namespace gen = velmora::TrackGeneration;

namespace {

// The nine-decimal value matters. In the 30 degree test the last point lies 115.5 m out, where a
// pi of full double precision would move the expected Y by about 7e-9 m, more than the 1e-9
// allowed there.
constexpr double kPi = 3.141592654;

// A logged lap: header names and one row of values per sample.
struct Lap {
  // The position in the header list is the column index in each row, so headers[c] names the
  // values rows[p][c]. Import writes both lists as they stand and does not compare their lengths.
  std::vector<std::string> headers;
  std::vector<std::vector<double>> rows;
};

// n samples of distance (step apart), lateral acceleration and speed, in that column order.
Lap UniformLap(int n, double step, double glat, double speed) {
  // Constant acceleration and speed give a constant curvature of glat / speed^2, so glat 0 is a
  // straight and 4 at 20 m/s is a 100 m radius. Tests that need something else overwrite single
  // cells afterwards.
  Lap lap{{"Lap Distance", "G Lat", "Speed"}, {}};
  for (int p = 0; p < n; ++p) lap.rows.push_back({p * step, glat, speed});
  return lap;
}

class TrackGeneration : public testing::Test {
protected:
  // GoogleTest builds a new fixture for each test, so this state is fresh per test but not per
  // call: a test that generates several times keeps working on the same track.
  void SetUp() override {
    // The samples are read in the display units of the converter the track was wired with.
    track.SetUnits(&units);
    // With metres, metres per second and metres per second squared, the numbers in a lap can be
    // compared with the resulting table without conversion.
    units.SetUnits(velmora::eUCDistance, velmora::eUCDistance_m);
    units.SetUnits(velmora::eUCSpeed, velmora::eUCSpeed_m_per_s);
    units.SetUnits(velmora::eUCAcceleration, velmora::eUCAcceleration_m_per_s2);
    // A track that was there before: one element.
    platform::DoubleArray table(platform::Bounds{0, 0}, platform::Bounds{0, 15});
    // The X of 100 and the description are the marks that ExpectTrackAsBefore looks for after a
    // refused generation.
    table(0, 0) = 100;
    table(0, 5) = 1;
    track.SetElementDataTable(table);
    track.SetDescription("before");
  }

  // Imports the lap as a TAB-delimited file with its header on line 1.
  const bku::CImportColumnData& Import(const Lap& lap) {
    std::ostringstream text;
    for (std::size_t c = 0; c < lap.headers.size(); ++c) text << (c ? "\t" : "") << lap.headers[c];
    text << "\r\n";
    // Seventeen significant digits bring a double back unchanged. The stream's default of six
    // would round values such as the sine-shaped accelerations and spoil comparisons made to 1e-9.
    text.precision(17);
    for (const auto& row : lap.rows) {
      for (std::size_t c = 0; c < row.size(); ++c) text << (c ? "\t" : "") << row[c];
      text << "\r\n";
    }
    return ImportText(text.str());
  }
  // Returns a reference to the fixture's own importer, so a later import in the same test changes
  // what an earlier reference shows. Use the result before importing again.
  const bku::CImportColumnData& ImportText(const std::string& text) {
    testing_support::WriteBytes(dir.File("lap.txt"), text);
    // Starting from a new importer keeps columns and settings of an earlier lap out of this one.
    importer = bku::CImportColumnData();
    importer.SetFilepath(dir.File("lap.txt"));
    importer.SetHeaderRow(1);
    importer.SetFirstValueRow(2);
    importer.SetDelimiter("\t");
    std::string status;
    // An EXPECT rather than an ASSERT, because GoogleTest's ASSERT macros return without a value
    // and cannot be used in a function that returns one.
    EXPECT_TRUE(importer.Import(status)) << status;
    return importer;
  }

  // The parameter order differs from that of the engine call: gain and offset come last but one
  // here so that most tests can leave them at 1 and 0, while GenerateTrackData takes them right
  // after the offset angle.
  bool Generate(const bku::CImportColumnData& data, std::string& status, double offsetAngle = 0, bool joined = false,
                bool inverted = false, double gain = 1, double offset = 0, const std::string& speed = "Speed") {
    return gen::GenerateTrackData(track, data, offsetAngle, gain, offset, "Lap Distance", "G Lat", speed, joined,
                                  inverted, status);
  }

  // Checks the element count, the first X and the description, which together show that neither
  // the table nor its size was touched by a failed run.
  void ExpectTrackAsBefore() {
    EXPECT_EQ(track.ElementCount(), 1);
    EXPECT_EQ(track.ElementDataTable()(0, 0), 100);
    EXPECT_EQ(track.Description(), "before");
  }

  testing_support::ScratchFolder dir;
  bku::CImportColumnData importer;
  velmora::UnitsConverter units;  // before the track, which keeps a reference to it
  Track track;
};

const char* const kCheckImport = "Check import file contents and import settings.";

}  // namespace

// The checks run from too few columns, through one sample too few, to the smallest lap that is
// accepted.
TEST_F(TrackGeneration, NeedsThreeColumnsAndTenSamples) {
  std::string status;
  Lap two{{"Lap Distance", "Speed"}, {}};
  // Twelve samples are enough for the sample check, so the missing third column is what fails
  // here.
  for (int p = 0; p < 12; ++p) two.rows.push_back({p * 10.0, 50});
  EXPECT_FALSE(Generate(Import(two), status));
  EXPECT_EQ(status, std::string("At least 3 columns of data must be imported.\r\n") + kCheckImport);
  ExpectTrackAsBefore();

  EXPECT_FALSE(Generate(Import(UniformLap(9, 10, 0, 50)), status));
  EXPECT_EQ(status, std::string("At least 10 sample points must be imported.\r\n\r\n") + kCheckImport);
  ExpectTrackAsBefore();

  ASSERT_TRUE(Generate(Import(UniformLap(10, 10, 0, 50)), status)) << status;
  EXPECT_EQ(status, "");
  // An element runs from one sample to the next, so ten samples give nine elements.
  EXPECT_EQ(track.ElementCount(), 9);
  EXPECT_EQ(track.Description(), "before") << "only the element table changes";
}

TEST_F(TrackGeneration, StraightLapLiesOnALineAtTheOffsetAngle) {
  Lap lap = UniformLap(12, 0, 0, 40);
  // Distances go 0, 5.5, 12, 19.5 and so on, so a layout that assumed one common step would put
  // the points in the wrong places.
  for (int p = 0; p < 12; ++p) lap.rows[static_cast<std::size_t>(p)][0] = 5.0 * p + 0.5 * p * p;  // uneven steps
  // One curved sample is hidden in the lap: 1.0 / 200^2 is a radius of 40000 m. The loop below
  // expects its radius column to be 0 and its point to stay on the line, so such a slight
  // curvature has to count as none.
  lap.rows[3][1] = 1.0;
  lap.rows[3][2] = 200.0;  // curvature 1/40000: still straight
  std::string status;
  ASSERT_TRUE(Generate(Import(lap), status, 30)) << status;
  const platform::DoubleArray t = track.ElementDataTable();
  ASSERT_EQ(t.UBound(1), 10);
  const double a = 30 * kPi / 180;
  for (int j = 0; j < 11; ++j) {
    // Row j of the table is the end of the element that sample j + 1 closes. The start at distance
    // 0 has no row.
    const double d = lap.rows[static_cast<std::size_t>(j) + 1][0];
    EXPECT_NEAR(t(j, 0), d * std::cos(a), 1e-9) << j;
    EXPECT_NEAR(t(j, 1), d * std::sin(a), 1e-9) << j;
    // Column 5 is 1 in every generated row and the other columns from 2 on stay exactly 0,
    // including the radius in column 3.
    for (int c = 2; c < 16; ++c) EXPECT_EQ(t(j, c), c == 5 ? 1.0 : 0.0) << j << " column " << c;
  }
}

TEST_F(TrackGeneration, ChannelsMatchWholeNamesFirstThenPartsAndAmbiguityIsReported) {
  // The outcome is read indirectly: the test cannot see which column was chosen, so a wrong choice
  // shows up as a speed of 0.
  struct Case {
    const char* what;
    std::vector<std::string> headers;
    std::string speedName;
    const char* status;  // nullptr: success using column 2 as the speed
  };
  // Neither header is exactly "Speed" and both contain it, so the message lists both with their
  // full header text instead of taking the first.
  const std::string ambiguous =
      "The following channel name(s) match more than one column of the imported data:\r\nSpeed channel with name: "
      "Speed matches the columns \"Speed [km/h]\", \"Wheel Speed FL\"\r\n\r\nCheck channel name(s) and import "
      "settings.";
  // An empty name is contained in any header, so a plain search for parts would match all four
  // columns. It is expected to be reported as not found instead.
  const std::string missingSpeed =
      "The following required channel(s) could not be found in the imported data:\r\nSpeed channel with name: "
      "\r\n\r\nCheck channel name(s) and import settings.";
  const Case cases[] = {
      {"exact name before a longer one further right", {"LAP DISTANCE [m]", "G Lat", "Speed", "Wheel Speed FL"}, "Speed",
       nullptr},
      {"exact name ignoring case", {"Lap Distance", "g lat", "SPEED", "Wheel Speed FL"}, "speed", nullptr},
      {"one partial match", {"lap distance (m)", "G Lat [m/s2]", "Speed [m/s]", "Throttle"}, "Speed", nullptr},
      {"two partial matches", {"Lap Distance", "G Lat", "Speed [km/h]", "Wheel Speed FL"}, "Speed", ambiguous.c_str()},
      {"empty name names no channel", {"Lap Distance", "G Lat", "Speed", "Wheel Speed FL"}, "", missingSpeed.c_str()},
  };
  for (const Case& c : cases) {
    // Column 3 holds a speed of 0 in row 4: picking it fails the generation.
    Lap lap{c.headers, {}};
    // With the fourth column taken as speed, row 4 would stop the run with the speed error, so a
    // success proves that column 2 was used.
    for (int p = 0; p < 10; ++p) lap.rows.push_back({p * 10.0, 0.0, 50.0, p == 4 ? 0.0 : 50.0});
    std::string status;
    const bool ok = Generate(Import(lap), status, 0, false, false, 1, 0, c.speedName);
    if (c.status == nullptr) {
      EXPECT_TRUE(ok) << c.what << ": " << status;
    } else {
      EXPECT_FALSE(ok) << c.what;
      EXPECT_EQ(status, c.status) << c.what;
    }
  }
}

// All three channels are looked up before anything is reported. The message lists lateral
// acceleration, speed and then lap distance, although the call passes the lap distance name first.
TEST_F(TrackGeneration, MissingChannelsAreListedInTheirOrder) {
  Lap lap{{"Distance", "Lateral", "Velocity"}, {}};
  for (int p = 0; p < 10; ++p) lap.rows.push_back({p * 10.0, 0.0, 50.0});
  std::string status;
  // This goes through the track's own member instead of the free function behind the fixture's
  // Generate, so the entry point on Track is covered as well.
  EXPECT_FALSE(track.GenerateTrackData(Import(lap), 0, 1, 0, "Lap Dist", "GLat", "Speed", false, false, status));
  EXPECT_EQ(status,
            "The following required channel(s) could not be found in the imported data:\r\n"
            "Lateral Acceleration channel with name: GLat\r\n"
            "Speed channel with name: Speed\r\n"
            "Lap Distance channel with name: Lap Dist\r\n"
            "\r\nCheck channel name(s) and import settings.");
  ExpectTrackAsBefore();
}

TEST_F(TrackGeneration, ConstantCurvatureLaysPointsOnACircleAndWarnsOfLongArcs) {
  // The warning text uses the decimal separator in force, so it is fixed here for the expected
  // strings to hold on a machine with other settings.
  testing_support::DecimalSeparatorScope dot('.');
  // a / v^2 = 1 / 100 m: every 20 m element turns 0.2 rad.
  for (const double sign : {1.0, -1.0}) {
    std::string status;
    ASSERT_TRUE(Generate(Import(UniformLap(10, 20, sign * 4.0, 20.0)), status)) << status;
    const platform::DoubleArray t = track.ElementDataTable();
    for (int j = 0; j <= t.UBound(1); ++j) {
      // The lap starts at the origin heading along +X, so the circle's centre is at (0, 100) for a
      // positive and (0, -100) for a negative acceleration.
      EXPECT_NEAR(std::hypot(t(j, 0), t(j, 1) - sign * 100.0), 100.0, 1e-9) << j;
      EXPECT_NEAR(t(j, 3), sign * 100.0, 1e-9) << j;
    }
    // The chord of an arc of 0.2 rad, radius 100 m.
    EXPECT_NEAR(std::hypot(t(0, 0), t(0, 1)), 200 * std::sin(0.1), 1e-9);
    EXPECT_GT(t(1, 1) * sign, 0) << "positive curvature turns towards +Y";
    const std::string first = sign > 0 ? "Angle = 11.5 deg, Radius = 100.0m, Tolerance = 0.7%"
                                       : "Angle = -11.5 deg, Radius = -100.0m, Tolerance = 0.7%";
    EXPECT_EQ(status.substr(0, status.find("\r\n\t")),
              "Warning: Some accuracy will be lost because a curved element is too long:");
    // A lap with warnings still succeeds: the status carries text although the result was true.
    // 0.2 rad is 11.46 degrees, shown as 11.5.
    EXPECT_NE(status.find("\tThis occurred at imported data index = 1, " + first + "\r\n"), std::string::npos) << status;
    EXPECT_NE(status.find("index = 9, "), std::string::npos);
    std::size_t warnings = 0;
    for (std::size_t at = status.find("Warning:"); at != std::string::npos; at = status.find("Warning:", at + 1))
      ++warnings;
    // One warning for each of the nine elements, numbered by the sample that ends the element,
    // hence 1 to 9.
    EXPECT_EQ(warnings, 9u);
  }
  testing_support::DecimalSeparatorScope comma(',');
  std::string status;
  // The imported numbers are whole, so the file holds no decimal point and the comma can affect
  // only the warning text.
  ASSERT_TRUE(Generate(Import(UniformLap(10, 20, 4.0, 20.0)), status));
  EXPECT_NE(status.find("Angle = 11,5 deg, Radius = 100,0m, Tolerance = 0,7%"), std::string::npos) << status;
}

TEST_F(TrackGeneration, JoinedLapEndsAtTheStartAndKeepsTheLoggedLength) {
  // A lap that almost closes: a 2 pi turn in 36 steps of 10 m, but a little short.
  Lap lap = UniformLap(37, 10, 0, 30);
  // A 5 % larger radius of about 60.2 m lets 360 m of lap turn some 343 degrees rather than 360,
  // which leaves a gap of about 18 m between end and start.
  const double radius = 360.0 / (2 * kPi) * 1.05;
  for (auto& row : lap.rows) row[1] = 30.0 * 30.0 / radius;
  std::string status;
  ASSERT_TRUE(Generate(Import(lap), status, 15, false)) << status;
  const platform::DoubleArray open = track.ElementDataTable();
  EXPECT_GT(std::hypot(open(35, 0), open(35, 1)), 1.0) << "the open lap does not close";

  ASSERT_TRUE(Generate(Import(lap), status, 15, true)) << status;
  const platform::DoubleArray t = track.ElementDataTable();
  EXPECT_NEAR(t(35, 0), 0, 1e-9);
  EXPECT_NEAR(t(35, 1), 0, 1e-9);
  double length = std::hypot(t(0, 0), t(0, 1));
  // The distances between neighbouring points, counted from the origin, add up to the logged 36 *
  // 10 m. Moving the end onto the start alone would not give this, so the closed lap is also
  // scaled.
  for (int j = 1; j <= 35; ++j) length += std::hypot(t(j, 0) - t(j - 1, 0), t(j, 1) - t(j - 1, 1));
  EXPECT_NEAR(length, 360.0, 1e-9);
}

TEST_F(TrackGeneration, InvertedLateralAccelerationMirrorsTheMap) {
  Lap lap = UniformLap(15, 12, 0, 25);
  // A sine gives left and right turns of changing radius, so a sign lost in one direction would
  // show.
  for (std::size_t p = 0; p < lap.rows.size(); ++p) lap.rows[p][1] = 3.0 * std::sin(0.7 * static_cast<double>(p));
  std::string status;
  ASSERT_TRUE(Generate(Import(lap), status, 25, false, false)) << status;
  const platform::DoubleArray plain = track.ElementDataTable();
  ASSERT_TRUE(Generate(Import(lap), status, 25, false, true)) << status;
  const platform::DoubleArray mirror = track.ElementDataTable();
  for (int j = 0; j <= plain.UBound(1); ++j) {
    EXPECT_NEAR(mirror(j, 0), plain(j, 0), 1e-9) << j;
    // The offset angle of 25 degrees is mirrored too. If only the accelerations changed sign, both
    // maps would leave the start at +25 degrees and their Y values would not be opposite.
    EXPECT_NEAR(mirror(j, 1), -plain(j, 1), 1e-9) << j;
    EXPECT_NEAR(mirror(j, 3), -plain(j, 3), 1e-9) << j;
  }
}

TEST_F(TrackGeneration, SamplesComeInTheDisplayUnitsWithGainAndOffset) {
  // Changing the converter after it was handed to the track is enough, because the track refers to
  // it and reads the units when it generates.
  units.SetUnits(velmora::eUCSpeed, velmora::eUCSpeed_kph);
  units.SetUnits(velmora::eUCAcceleration, velmora::eUCAcceleration_g);
  units.SetUnits(velmora::eUCDistance, velmora::eUCDistance_km);
  // 72 kph = 20 m/s; (0.3 g + 0.1 g) * 0.5 = 1.96133 m/s2; 0.01 km steps = 10 m.
  Lap lap = UniformLap(10, 0.01, 0.3, 72);
  std::string status;
  // The offset is added before the gain is applied: (0.3 + 0.1) * 0.5 = 0.2 g. The other order
  // would give 0.3 * 0.5 + 0.1 = 0.25 g and a smaller radius.
  ASSERT_TRUE(Generate(Import(lap), status, 0, false, false, 0.5, 0.1)) << status;
  const platform::DoubleArray t = track.ElementDataTable();
  EXPECT_NEAR(t(0, 3), 400.0 / 1.96133, 1e-6);
  // The chord of a 10 m arc is 2 R sin(10 / 2R), which also checks that the 0.01 km step arrived
  // as 10 m.
  EXPECT_NEAR(std::hypot(t(0, 0), t(0, 1)), 2 * t(0, 3) * std::sin(5.0 / t(0, 3)), 1e-9);
}

TEST_F(TrackGeneration, SampleFailuresNameTheDataIndexAndLeaveTheTrack) {
  struct Case {
    const char* what;
    int row, column;
    double value;
    const char* text;
  };
  // Each case spoils one cell of an otherwise good lap. Row 12 repeats the 110 m of row 11, and
  // row 30 falls back to 5 m after 290 m.
  const Case cases[] = {
      {"speed 0", 57, 2, 0.0, "A speed sample value is 0"},
      {"equal distances", 12, 0, 11 * 10.0,
       "Two consecutive lap distance sample values are the same, leading to an element length of 0."},
      {"distance running backwards", 30, 0, 5.0, "A lap distance sample value is less than the one before it."},
  };
  for (const Case& c : cases) {
    Lap lap = UniformLap(80, 10, 1, 30);
    lap.rows[static_cast<std::size_t>(c.row)][static_cast<std::size_t>(c.column)] = c.value;
    std::string status;
    EXPECT_FALSE(Generate(Import(lap), status)) << c.what;
    // The reported index is the sample's row counted from 0, the header line not included.
    EXPECT_EQ(status, std::string(c.text) + "\r\nThis occurred at imported data index = " + std::to_string(c.row) +
                          "\r\nCheck the data in the file you are importing.")
        << c.what;
    // The bad speed sits in row 57, after many good samples, so this also shows that elements made
    // before the failure do not reach the track.
    ExpectTrackAsBefore();
  }
  // Row 0's speed and lateral acceleration are never used.
  Lap lap = UniformLap(10, 10, 1, 30);
  // The first sample only gives the starting distance. No element ends there, so a speed of 0 in
  // it divides nothing.
  lap.rows[0][2] = 0;
  std::string status;
  EXPECT_TRUE(Generate(Import(lap), status)) << status;
}

TEST_F(TrackGeneration, UnreadableCellsFailAtTheirRow) {
  // The column import reads a cell that holds no number as 0.
  std::string text = "Lap Distance\tG Lat\tSpeed\r\n";
  for (int p = 0; p < 12; ++p)
    text += std::to_string(p * 10) + "\t0.5\t" + (p == 7 ? std::string("n/a") : std::string("30")) + "\r\n";
  std::string status;
  EXPECT_FALSE(Generate(ImportText(text), status));
  EXPECT_NE(status.find("A speed sample value is 0\r\nThis occurred at imported data index = 7\r\n"), std::string::npos)
      << status;
  ExpectTrackAsBefore();
}

TEST_F(TrackGeneration, ClosingALapOfNoExtentIsReportedAsAnError) {
  // Uniform straight steps: once the closing error is spread, every point is at the start.
  std::string status;
  // The open points lie at 10, 20 up to 90 m. Spreading the 90 m gap over nine elements takes 10 m
  // from each, so the points all fall on 0 and no length is left to scale to the logged one.
  EXPECT_FALSE(Generate(Import(UniformLap(10, 10, 0, 30)), status, 0, true));
  // A match at position 0 checks the beginning of the message and leaves the wording of the inner
  // error open.
  EXPECT_EQ(status.rfind("There was an error while generating the track. \r\nError was: ", 0), 0u) << status;
  ExpectTrackAsBefore();
}

TEST_F(TrackGeneration, GeneratingDoesNotRefreshTheTrack) {
  // Gives the track segments and a length from its single old element, so that the comparison
  // below has something to hold on to.
  track.Refresh();
  const int32_t segments = track.SegmentCount();
  const double length = track.TrackLength();
  std::string status;
  ASSERT_TRUE(Generate(Import(UniformLap(20, 10, 0, 30)), status));
  EXPECT_EQ(track.SegmentCount(), segments);
  EXPECT_EQ(track.TrackLength(), length);
  track.Refresh();
  // Twenty samples 10 m apart make 19 elements. The new length appears once the caller refreshes,
  // so code that generates a track has to refresh it before using lengths or segments.
  EXPECT_NEAR(track.TrackLength(), 190, 1e-9);
}
