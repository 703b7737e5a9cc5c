// The track file: every layout from "TRACK 2.0" to "TRACK 2.10" read from hand-written files, write and
// read back, refused texts that leave the track as it was, comparison tolerances, dirtiness and cloning.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "ComponentFieldWalk.h"
#include "TestSupport.h"
#include "foundation/EngineErrors.h"
#include "platform/Error.h"
#include "track/Track.h"

using testing_support::Catch;
using testing_support::Raised;

using platform::Bounds;
using platform::DoubleArray;
using velmora::Track;

namespace {

// The data folder is found from the path under which this source file was compiled, not from the
// working directory as such, so "data/track" has to stay beside the source and be there when the
// tests run.
std::string Fixture(const std::string& name) {
  return (std::filesystem::path(__FILE__).parent_path() / "data" / "track" / name).string();
}

// Makes a closed four-element track with every column in use.
void Sample(Track& t) {
  // Cells that are not set below stay 0, which the layout test relies on when it looks for the
  // zeros in the row of element 3.
  DoubleArray table(Bounds{0, 3}, Bounds{0, 15});
  const double xy[4][2] = {{200, 0}, {250, 50}, {50, 50}, {0, 0}};
  for (int32_t r = 0; r < 4; ++r) {
    table(r, Track::eColX) = xy[r][0];
    table(r, Track::eColY) = xy[r][1];
    table(r, Track::eColGrip) = 1.0 - 0.01 * r;
    // Steps of an eighth are exact in binary, in single precision too, and short as text, so they
    // come back from a file unchanged: row 2, column 9 holds 3.125. The three assignments below
    // must follow this loop, because they replace some of its cells with whole numbers, as those
    // columns are rounded to whole numbers for the segments.
    for (int32_t k = 6; k < 16; ++k) table(r, k) = r + 0.125 * k;
    table(r, Track::eColGear) = r;
    table(r, Track::eColEngineMap) = 2;
    table(r, Track::eColEnergyFunction) = r == 2 ? 1 : 0;
  }
  // A radius has to be at least half the distance between the ends of its arc. Element 2 runs from
  // (200, 0) to (250, 50), about 70.7 m, so 50 gives a quarter circle; element 4 covers the same
  // distance with 60. The negative sign checks that the direction of a curve is kept.
  table(1, Track::eColRadius) = 50;
  table(3, Track::eColRadius) = -60;
  table(0, Track::eColGrade) = 1.5;
  table(2, Track::eColBank) = -4;
  t.SetElementDataTable(table);
  // Each property set from here on differs from the value of a new track (resolution 1000, start
  // element 1, the rest empty, 0 or false), so a field that gets lost on the way to a file or a
  // clone cannot go unnoticed.
  t.SetDescription("Club circuit, dry");
  t.SetResolution(1500);
  t.SetStartElement(2);
  t.SetTrackLengthOfficial(612.25);
  t.SetUseOfficialTrackLength(true);
  t.SetUseRegenTorqueDemand(true);
  t.SetBoostDemandType(1);
}

// Changes the first match and no other, so `from` must be long enough to hit the right place. If
// it is not found, the test is marked as failed but goes on with the text unchanged.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

}  // namespace

TEST(TrackFile, EveryLayoutReadsTheColumnsOfItsVersion) {
  struct Case {
    const char* file;
    // Last table column that this version reads. The columns after it must come back as 0, even
    // where the file has values for them.
    int32_t lastColumn;
    // The regen flag is read from version 2.9 on and the boost demand type from 2.10 on. Older
    // versions give the defaults, false and 0.
    bool regen;
    int32_t boost;
  };
  // v2.7 and v2.9 carry more columns and keys than their versions read; they must be ignored.
  const Case cases[] = {{"v2.0.trk", 5, false, 0},  {"v2.1.trk", 5, false, 0},  {"v2.3.trk", 6, false, 0},
                        {"v2.5.trk", 7, false, 0},  {"v2.6.trk", 8, false, 0},  {"v2.7.trk", 10, false, 0},
                        {"v2.8.trk", 13, false, 0}, {"v2.9.trk", 15, true, 0},  {"v2.10.trk", 15, true, 2}};
  for (const Case& c : cases) {
    Track t;
    std::vector<std::string> announced;
    // The handler has to be in place before the read, as it collects the paths announced while the
    // file is being read. The last of them must be the path of the file.
    t.FilepathChanged.Subscribe([&](const std::string& p) { announced.push_back(p); });
    ASSERT_TRUE(t.DataRead(Fixture(c.file))) << c.file;
    EXPECT_EQ(t.ElementCount(), 3) << c.file;
    EXPECT_EQ(t.Resolution(), 500) << c.file;
    EXPECT_EQ(t.StartElement(), 2) << c.file;
    EXPECT_DOUBLE_EQ(t.TrackLengthOfficial(), 1234.5) << c.file;
    EXPECT_TRUE(t.UseOfficialTrackLength()) << c.file;
    EXPECT_EQ(t.UseRegenTorqueDemand(), c.regen) << c.file;
    EXPECT_EQ(t.BoostDemandType(), c.boost) << c.file;
    // rfind with position 0 can match at the very start and nowhere else, so this is a test for a
    // prefix.
    EXPECT_EQ(t.Description().rfind("Layout fixture TRACK 2.", 0), 0u) << c.file;
    // The file's own "FILEPATH" is information only.
    EXPECT_EQ(t.Filepath(), Fixture(c.file));
    EXPECT_EQ(announced.back(), Fixture(c.file));
    EXPECT_FALSE(t.IsDirty()) << c.file;
    const DoubleArray table = t.ElementDataTable();
    for (int32_t i = 1; i <= 3; ++i)
      for (int32_t k = 0; k < 16; ++k) {
        // The fixtures share one pattern: element i holds 10 i + k + 0.25 in column k, so element
        // 2 has 23.25 in column 3. Column 5 is the grip, held in percent and read as a fraction:
        // 91 for element 1 becomes 0.91.
        const double inFile = k == 5 ? (90.0 + i) / 100 : 10.0 * i + k + 0.25;
        EXPECT_DOUBLE_EQ(table(i - 1, k), k <= c.lastColumn ? inFile : 0.0) << c.file << " element " << i << " column " << k;
      }
  }
}

TEST(TrackFile, VersionsAreMatchedWholeWhateverTheirLetterCase) {
  const std::string v21 = testing_support::ReadBytes(Fixture("v2.1.trk"));
  const std::string v23 = testing_support::ReadBytes(Fixture("v2.3.trk"));
  const std::string v210 = testing_support::ReadBytes(Fixture("v2.10.trk"));
  struct Case {
    std::string text;
    int32_t lastColumn;
  };
  // Versions 2.2 and 2.4 have no fixture of their own; they read the same columns as 2.1 and 2.3.
  // Version 2.10 must not be taken for 2.1, which would stop at column 5 instead of 15. Letter
  // case, a doubled space and a space at the end make no difference.
  const Case cases[] = {{Replace(v21, "TRACK 2.1", "TRACK 2.2"), 5},
                        {Replace(v23, "TRACK 2.3", "TRACK 2.4"), 6},
                        {Replace(v210, "TRACK 2.10", "track 2.10"), 15},
                        {Replace(v210, "TRACK 2.10", "Track  2.10 "), 15}};
  for (const Case& c : cases) {
    Track t;
    t.SetState(c.text);
    ASSERT_EQ(t.ElementCount(), 3);
    const DoubleArray table = t.ElementDataTable();
    EXPECT_DOUBLE_EQ(table(0, 4), 14.25) << c.lastColumn;
    EXPECT_DOUBLE_EQ(table(0, 5), 0.91) << c.lastColumn;
    // Column 5 is left out here because the grip does not follow the pattern of the other columns;
    // it was checked just above.
    if (c.lastColumn > 5) {
      EXPECT_DOUBLE_EQ(table(0, c.lastColumn), 10 + c.lastColumn + 0.25) << c.lastColumn;
    }
    // For a version that reads up to column 15 there is no next column to look at.
    if (c.lastColumn < 15) {
      EXPECT_EQ(table(0, c.lastColumn + 1), 0) << c.lastColumn;
    }
  }
}

TEST(TrackFile, WrittenTrackReadsBackEqual) {
  testing_support::ScratchFolder dir;
  Track a;
  Sample(a);
  ASSERT_TRUE(a.DataWrite(dir.File("club.trk")));
  // A successful write makes the file's path the path of the track and its present state the clean
  // one.
  EXPECT_EQ(a.Filepath(), dir.File("club.trk"));
  EXPECT_FALSE(a.IsDirty());
  Track b;
  ASSERT_TRUE(b.DataRead(dir.File("club.trk")));
  // Compared from both sides, so that the result does not depend on which track is asked.
  EXPECT_FALSE(a.IsDifferent(b));
  EXPECT_FALSE(b.IsDifferent(a));
  EXPECT_EQ(b.ElementCount(), 4);
  EXPECT_EQ(b.BoostDemandType(), 1);
  EXPECT_TRUE(b.UseRegenTorqueDemand());
  EXPECT_EQ(b.ElementDataTable()(3, Track::eColRadius), -60);
  // The read track refreshes to the same segments as the written one.
  a.Refresh();
  b.Refresh();
  EXPECT_EQ(a.SegmentCount(), b.SegmentCount());
  EXPECT_DOUBLE_EQ(a.TrackLength(), b.TrackLength());
}

TEST(TrackFile, TextLayoutOfTheCurrentVersion) {
  testing_support::ScratchFolder dir;
  Track t;
  Sample(t);
  const std::string before = t.State();
  // The decimal separator stands at the head of the text, in front of the numbers written with it.
  EXPECT_EQ(before.rfind("[DEC SEP]\t", 0), 0u);
  const char* order[] = {"[FILEVERSION]\tTRACK 2.10\r\n", "[DESCRIPTION]\tClub circuit, dry\r\n", "[FILEPATH]\t\r\n",
                         "[RESOLUTION]\t1500\r\n", "[START ELEMENT]\t2\r\n", "[OFFICIAL LAP LENGTH]\t612.25\r\n",
                         "[USE OFFICIAL LAP LENGTH]\t-1\r\n", "[USE REGEN TORQUE DEMAND]\t-1\r\n",
                         "[BOOST DEMAND TYPE]\t1\r\n", "[TABLE FIELD]\t\r\n"};
  std::size_t at = 0;
  for (const char* field : order) {
    const std::size_t found = before.find(field);
    ASSERT_NE(found, std::string::npos) << field;
    // Each search starts at the beginning of the text, so a field in the wrong place is found
    // before the previous one and fails here. The flags are written as -1 for true.
    EXPECT_GE(found, at) << field;
    at = found;
  }
  // Row 0 and column 0 are filler; the grip modifier of element 3 (0.98) is written in percent.
  const std::size_t table = before.find("[TABLE FIELD]\t\r\n") + 16;
  // A row has 17 values, the filler and the 16 columns. 17 zeros, 16 tabs and the line end of two
  // characters make 35. The 16 added above are the 13 characters of the bracketed name, a tab and
  // the line end.
  EXPECT_EQ(before.substr(table, 35), "0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\r\n");
  EXPECT_NE(before.find("\r\n0\t50\t50\t0\t0\t-4\t98\t"), std::string::npos);

  // The file carries the path held before the write; the track holds the new one afterwards.
  ASSERT_TRUE(t.DataWrite(dir.File("a.trk")));
  // The second write shows the order of steps: the text is built while the track still holds the
  // path of a.trk, and the path is replaced after that.
  ASSERT_TRUE(t.DataWrite(dir.File("b.trk")));
  EXPECT_NE(testing_support::ReadBytes(dir.File("b.trk")).find("[FILEPATH]\t" + dir.File("a.trk") + "\r\n"),
            std::string::npos);
  EXPECT_EQ(t.Filepath(), dir.File("b.trk"));
}

TEST(TrackFile, EmptyAndOneElementTracksSurviveTheRoundTrip) {
  testing_support::ScratchFolder dir;
  Track empty;
  // Without elements the table field is left out altogether, and a text without it reads as a
  // track with no elements.
  EXPECT_EQ(empty.State().find("TABLE FIELD"), std::string::npos);
  ASSERT_TRUE(empty.DataWrite(dir.File("empty.trk")));
  Track readEmpty;
  // Filled first, so that a count of 0 after the read proves that the old elements were removed.
  Sample(readEmpty);
  readEmpty.DataRead(dir.File("empty.trk"));
  EXPECT_EQ(readEmpty.ElementCount(), 0);

  Track one;
  DoubleArray table(Bounds{0, 0}, Bounds{0, 15});
  table(0, Track::eColX) = 100;
  table(0, Track::eColY) = 100;
  table(0, Track::eColRadius) = 100;
  table(0, Track::eColGrip) = 0.95;
  one.SetElementDataTable(table);
  ASSERT_EQ(one.ElementCount(), 1);
  ASSERT_TRUE(one.DataWrite(dir.File("one.trk")));
  Track back;
  back.DataRead(dir.File("one.trk"));
  ASSERT_EQ(back.ElementCount(), 1);
  EXPECT_DOUBLE_EQ(back.ElementDataTable()(0, Track::eColGrip), 0.95);
  EXPECT_FALSE(back.IsDifferent(one));
  back.Refresh();
  // The element is an arc of radius 100 from the origin to (100, 100). That is a quarter circle,
  // so its length is 100 times pi / 2, about 157.08.
  EXPECT_NEAR(back.TrackLength(), 157.0796327, 1e-6);
}

TEST(TrackFile, VersionsWithoutATableOrItsLaterKeysGiveTheDefaults) {
  const std::string text =
      "[DEC SEP]\t.\r\n[FILEVERSION]\tTRACK 2.4\r\n[USE REGEN TORQUE DEMAND]\t-1\r\n[BOOST DEMAND TYPE]\t9\r\n";
  Track t;
  Sample(t);
  // Fields missing from the text go back to their defaults instead of keeping the values set by
  // Sample. The boost demand type of 9 would be out of range, but a 2.4 text does not have this
  // key read, so it raises nothing.
  t.SetState(text);
  EXPECT_EQ(t.ElementCount(), 0);
  EXPECT_EQ(t.Resolution(), 1000);
  EXPECT_EQ(t.StartElement(), 1);
  EXPECT_EQ(t.TrackLengthOfficial(), 0);
  EXPECT_FALSE(t.UseOfficialTrackLength());
  EXPECT_FALSE(t.UseRegenTorqueDemand());
  EXPECT_EQ(t.BoostDemandType(), 0);
  EXPECT_EQ(t.Description(), "");
}

TEST(TrackFile, FlagsReadAnyNonZeroNumberAndTheWordsTrueAndFalse) {
  struct Case {
    const char* value;
    bool expected;
  };
  const Case cases[] = {{"-1", true}, {"1", true}, {"5", true}, {"0", false}, {"True", true}, {"false", false}, {"", false}};
  for (const Case& c : cases) {
    Track t;
    // Version 2.9 is the first that reads both flags. The text needs no table and no other key,
    // because missing ones give defaults.
    t.SetState(std::string("[FILEVERSION]\tTRACK 2.9\r\n[USE OFFICIAL LAP LENGTH]\t") + c.value +
               "\r\n[USE REGEN TORQUE DEMAND]\t" + c.value + "\r\n");
    EXPECT_EQ(t.UseOfficialTrackLength(), c.expected) << c.value;
    EXPECT_EQ(t.UseRegenTorqueDemand(), c.expected) << c.value;
  }
}

TEST(TrackFile, RefusedTextsNameTheProblemAndChangeNothing) {
  testing_support::ScratchFolder dir;
  const std::string v210 = testing_support::ReadBytes(Fixture("v2.10.trk"));
  const std::string v20 = testing_support::ReadBytes(Fixture("v2.0.trk"));
  struct Case {
    const char* name;
    std::string text;
    // In these cases 13 goes with text that is not a number or not a table, and 9 with a missing
    // field or too few values or columns.
    int number;
    const char* mentions;
  };
  // Most cases spoil one spot of a text that is otherwise readable. A "\n0\t" in front ties the
  // match to the start of a row, where the filler 0 stands, so column 3 in the message is table
  // column 2. The short row loses 9 of its 17 values and keeps 8. A 2.5 table has 9 columns, the
  // filler and columns 0 to 7; read as 2.6 it also needs column 8, which makes 10.
  const Case cases[] = {
      {"another version", Replace(v210, "TRACK 2.10", "TRACK 3.0"), velmora::err::kIncompatibleFileVersion,
       "Track\r\nWrong file version"},
      {"another component", Replace(v210, "TRACK 2.10", "ENV 3.0"), velmora::err::kIncompatibleFileVersion,
       "File version available = ENV 3.0"},
      {"a part of a version", Replace(v210, "TRACK 2.10", "TRACK 2.1 0"), velmora::err::kIncompatibleFileVersion,
       "Wrong file version"},
      {"boost demand type 3", Replace(v210, "[BOOST DEMAND TYPE]\t2", "[BOOST DEMAND TYPE]\t3"),
       velmora::err::kArgumentOutOfRange, "BoostDemandType must be between 0 and 2"},
      {"a cell that is no number", Replace(v210, "\n0\t20.25\t21.25\t22.25\t", "\n0\t20.25\t21.25\tabc\t"), 13,
       "Row 2 (element 2) of the field \"TABLE FIELD\" in column 3 holds \"abc\""},
      {"NaN in a cell", Replace(v210, "\n0\t30.25\t31.25\t32.25\t33.25\t", "\n0\t30.25\t31.25\t32.25\tNaN\t"), 13,
       "Row 3 (element 3) of the field \"TABLE FIELD\" in column 4 holds \"NaN\""},
      {"a short row", Replace(v210, "\t27.25\t28.25\t29.25\t30.25\t31.25\t32.25\t33.25\t34.25\t35.25\r\n", "\r\n"), 9,
       "Row 2 (element 2) of the field \"TABLE FIELD\" holds 8 values where row 0 holds 17"},
      {"too few columns for the version", Replace(testing_support::ReadBytes(Fixture("v2.5.trk")), "TRACK 2.5", "TRACK 2.6"),
       9, "holds 9 columns; the elements of a \"TRACK 2.6\" text need 10"},
      {"a table on one line", v210.substr(0, v210.find("[TABLE FIELD]")) + "[TABLE FIELD]\t5\t6\r\n", 13,
       "\"TABLE FIELD\" does not hold a readable table"},
      {"a resolution that is no number", Replace(v210, "[RESOLUTION]\t500", "[RESOLUTION]\tfine"), 13,
       "The field \"RESOLUTION\" holds \"fine\""},
      {"a missing element field", Replace(v20, "[TABLE 2]", "[TABLE 7]"), 9,
       "The field \"TABLE 2\" of element 2 of 3 is missing"},
      {"an element field of five values", Replace(v20, "\t24.25\t92", "\t92"), 9,
       "The field \"TABLE 2\" holds 5 values; an element needs 6"},
      {"an element value that is no number", Replace(v20, "\t31.25\t", "\t31,25x\t"), 13,
       "The field \"TABLE 3\" in value 2 holds \"31,25x\""},
  };
  for (const Case& c : cases) {
    Track t;
  Sample(t);
    // Sample leaves the track dirty. Marked clean first, a failed read that touched the track
    // would show in IsDirty as well as in the state.
    t.SetIsDirty(false);
    const std::string before = t.State();
    testing_support::WriteBytes(dir.File("bad.trk"), c.text);
    const Raised r = Catch([&] { t.DataRead(dir.File("bad.trk")); });
    EXPECT_EQ(r.number, c.number) << c.name << ": " << r.description;
    EXPECT_EQ(r.source, "Track.DataRead") << c.name;
    EXPECT_NE(r.description.find(c.mentions), std::string::npos) << c.name << ": " << r.description;
    EXPECT_EQ(t.State(), before) << c.name;
    EXPECT_EQ(t.Filepath(), "") << c.name;
    EXPECT_FALSE(t.IsDirty()) << c.name;
    // A text read without a file fails as the read of a file does.
    const Raised direct = Catch([&] { t.SetState(c.text); });
    EXPECT_EQ(direct.number, c.number) << c.name;
    EXPECT_EQ(direct.source, "Track.DataRead") << c.name;
    // DataRead may add to the message, such as the name of the file, but it must begin with the
    // whole message that SetState gives.
    EXPECT_EQ(direct.description, r.description.substr(0, direct.description.size())) << c.name;
    EXPECT_EQ(t.State(), before) << c.name;
  }
  const Raised missing = Catch([&] { Track().DataRead(dir.File("absent.trk")); });
  // 53 is the number for a file that was not found.
  EXPECT_EQ(missing.number, 53);
  EXPECT_EQ(missing.description, "File \"" + dir.File("absent.trk") + "\" not found");
}

TEST(TrackFile, DifferencesCountOnlyBeyondEachFieldsDecimalPlaces) {
  Track base;
  Sample(base);
  // Each call edits a fresh copy of the sample, so the edits do not add up and each result is due
  // to one change.
  auto differs = [&](auto&& edit) {
    Track other;
    Sample(other);
    edit(other);
    return other.IsDifferent(base);
  };
  EXPECT_FALSE(differs([](Track&) {}));
  // The official length counts to three decimal places: 0.0004 more is no difference, 0.002 more
  // in the next line is one.
  EXPECT_FALSE(differs([](Track& t) { t.SetTrackLengthOfficial(612.2504); }));
  EXPECT_TRUE(differs([](Track& t) { t.SetTrackLengthOfficial(612.252); }));
  EXPECT_TRUE(differs([](Track& t) { t.SetDescription("club circuit, dry"); }));
  EXPECT_TRUE(differs([](Track& t) { t.SetResolution(1501); }));
  EXPECT_TRUE(differs([](Track& t) { t.SetStartElement(1); }));
  EXPECT_TRUE(differs([](Track& t) { t.SetUseOfficialTrackLength(false); }));
  EXPECT_TRUE(differs([](Track& t) { t.SetUseRegenTorqueDemand(false); }));
  EXPECT_TRUE(differs([](Track& t) { t.SetBoostDemandType(2); }));
  // The dirty flag is not part of what is compared.
  EXPECT_FALSE(differs([](Track& t) { t.SetIsDirty(true); }));
  // Per column: inside the tolerance not different, beyond it different.
  const int decimals[16] = {3, 3, 3, 3, 3, 5, 1, 3, 1, 3, 3, 5, 5, 5, 1, 5};
  for (int32_t k = 0; k < 16; ++k) {
    const double tolerance = std::pow(10.0, -decimals[k]);
    // Half and twice the tolerance keep clear of the limit itself, where floating-point rounding
    // could decide the result.
    for (const auto& [step, expected] : {std::pair{0.5 * tolerance, false}, std::pair{2 * tolerance, true}}) {
      const bool result = differs([&](Track& t) {
        DoubleArray table = t.ElementDataTable();
        // The stored values are compared, not the rounded ones the segments get: the gear of
        // element 3 raised from 2 to 2.2 is a difference, although both round to 2.
        table(2, k) += step;
        t.SetElementDataTable(table);
      });
      EXPECT_EQ(result, expected) << "column " << k << " step " << step;
    }
  }
  // The three rows that remain are equal to those of the base, so the number of elements alone
  // must make the difference.
  EXPECT_TRUE(differs([](Track& t) {
    DoubleArray table = t.ElementDataTable();
    DoubleArray shorter(Bounds{0, 2}, Bounds{0, 15});
    for (int32_t r = 0; r < 3; ++r)
      for (int32_t k = 0; k < 16; ++k) shorter(r, k) = table(r, k);
    t.SetElementDataTable(shorter);
  }));
}

TEST(TrackFile, DirtinessFollowsReadsWritesAndTheDirtyFlag) {
  testing_support::ScratchFolder dir;
  Track t;
  Sample(t);
  EXPECT_TRUE(t.IsDirty());  // differs from the new track it was made as
  ASSERT_TRUE(t.DataWrite(dir.File("d.trk")));
  EXPECT_FALSE(t.IsDirty());
  Track r;
  r.DataRead(dir.File("d.trk"));
  EXPECT_FALSE(r.IsDirty());
  r.SetDescription("wet");
  EXPECT_TRUE(r.IsDirty());
  // Marking the track clean makes its present state the one to compare with, the changed
  // description included. The small change further down is measured against that state.
  r.SetIsDirty(false);
  EXPECT_FALSE(r.IsDirty());
  // The flag makes the track dirty although no field has changed.
  r.SetIsDirty(true);
  EXPECT_TRUE(r.IsDirty());
  // A change below the comparison tolerance is not a change.
  r.SetIsDirty(false);
  r.SetTrackLengthOfficial(r.TrackLengthOfficial() + 0.0001);
  EXPECT_FALSE(r.IsDirty());
}

TEST(TrackFile, StateLetKeepsTheSegmentsButAFileIsReadIntoANewTrack) {
  Track t;
  Sample(t);
  t.Refresh();
  const DoubleArray segments = t.SegmentDataTable();
  const double length = t.TrackLength();
  const int32_t start = t.StartSegmentIndex();
  ASSERT_GT(t.SegmentCount(), 0);

  Track other;
  // Three rows of zeros are three elements. A table of zeros means an empty track when it has a
  // single row.
  other.SetElementDataTable(DoubleArray(Bounds{0, 2}, Bounds{0, 15}));
  t.SetState(other.State());
  EXPECT_EQ(t.ElementCount(), 3);
  // The elements are now the three from the text, while the segments, the length and the start
  // index still belong to the four elements of the sample. Call Refresh before using them
  // together.
  EXPECT_EQ(t.SegmentDataTable(), segments) << "State let does not refresh";
  EXPECT_EQ(t.TrackLength(), length);
  EXPECT_EQ(t.StartSegmentIndex(), start);

  // A failed read leaves the track, segments included, as it was.
  EXPECT_NE(Catch([&] { t.DataRead(Fixture("absent.trk")); }).number, 0);
  // The whole segment table is compared, because a failed read that had already switched to a new
  // track would have emptied it.
  EXPECT_EQ(t.SegmentDataTable(), segments);

  ASSERT_TRUE(t.DataRead(Fixture("v2.10.trk")));
  EXPECT_EQ(t.ElementCount(), 3);
  EXPECT_EQ(t.SegmentCount(), 0) << "until Refresh, the segments are those of an empty track";
  EXPECT_EQ(t.TrackLength(), 0);
  EXPECT_EQ(t.StartSegmentIndex(), 0);
  // Like the element table, the segment table of a track without segments has one row, so UBound
  // is 0 and not -1.
  EXPECT_EQ(t.SegmentDataTable().UBound(1), 0);
  // Element 1 exists in the table, but its record is made by Refresh, so asking for its length
  // raises 9 until then.
  EXPECT_EQ(Catch([&] { t.ElementLength(1); }).number, 9);
  t.Refresh();
  EXPECT_GT(t.SegmentCount(), 0);
  EXPECT_GT(t.TrackLength(), 0);
}

TEST(TrackFile, CloneCarriesStateSegmentsAndDirtiness) {
  Track t;
  Sample(t);
  t.Refresh();
  const auto c = t.Clone();
  EXPECT_FALSE(c->IsDifferent(t));
  EXPECT_EQ(c->SegmentCount(), t.SegmentCount());
  EXPECT_EQ(c->SegmentDataTable(), t.SegmentDataTable());
  // The sample differs from a new track and is therefore dirty. Cloning it once dirty and once
  // clean shows that the clone takes over the state of dirtiness and does not start with a fixed
  // one.
  EXPECT_TRUE(c->IsDirty());
  t.SetIsDirty(false);
  EXPECT_FALSE(t.Clone()->IsDirty());
}

TEST(TrackFile, WriteToAMissingFolderFailsAndKeepsPathAndSnapshot) {
  testing_support::ScratchFolder dir;
  Track t;
  Sample(t);
  t.SetIsDirty(false);
  const Raised r = Catch([&] { t.DataWrite(dir.File("no/such/folder/x.trk")); });
  EXPECT_NE(r.number, 0);
  EXPECT_EQ(r.source, "Track.DataWrite");
  // The path is taken over after the file has been written, so a failed write leaves it empty as
  // it was.
  EXPECT_EQ(t.Filepath(), "");
  EXPECT_FALSE(t.IsDirty());
}

TEST(TrackFile, FilesReadWhateverTheDecimalSeparatorOfWriterAndReader) {
  testing_support::ScratchFolder dir;
  Track written;
  Sample(written);
  {
    testing_support::DecimalSeparatorScope comma(',');
    ASSERT_TRUE(written.DataWrite(dir.File("comma.trk")));
    // While the comma is in force the number 612.25 is written as 612,25. The fixture with decimal
    // points, read under the same setting, must still give 1234.5, since a file is read with the
    // separator it names.
    EXPECT_NE(testing_support::ReadBytes(dir.File("comma.trk")).find("[OFFICIAL LAP LENGTH]\t612,25\r\n"),
              std::string::npos);
    Track dotFile;
    dotFile.DataRead(Fixture("v2.10.trk"));
    EXPECT_DOUBLE_EQ(dotFile.TrackLengthOfficial(), 1234.5);
    // Element 3, column 15 by the pattern of the fixtures: 30 + 15 + 0.25.
    EXPECT_DOUBLE_EQ(dotFile.ElementDataTable()(2, 15), 45.25);
  }
  // Now the other way round: a file written with commas is read while the point is in force.
  testing_support::DecimalSeparatorScope dot('.');
  Track back;
  back.DataRead(dir.File("comma.trk"));
  EXPECT_FALSE(back.IsDifferent(written));
}

TEST(TrackFile, ACellTheFileCannotHoldIsRefusedBeforeTheTrackTakesAnything) {
  // The bank of element 2 lies beyond single precision, in which the track writes its table again: the
  // read must fail before the track takes the file's description and table, not when its text is built.
  Track t;
  Sample(t);
  t.SetIsDirty(false);
  const std::string before = t.State();
  const std::string path = Fixture("cell beyond single precision.trk");
  const Raised r = Catch([&] { t.DataRead(path); });
  EXPECT_EQ(r.number, platform::err::kOverflow);
  EXPECT_EQ(r.source, "Track.DataRead");
  // The file's column 5 is table column 4, the bank, because the filler comes first. The largest
  // single-precision number is about 3.4028e38, so 3.4E+39 is ten times too large, though a double
  // holds it easily.
  EXPECT_NE(r.description.find("Row 2 (element 2) of the field \"TABLE FIELD\" in column 5 holds \"3.4E+39\""),
            std::string::npos)
      << r.description;
  EXPECT_NE(r.description.find(path), std::string::npos) << "the file is named";
  EXPECT_EQ(t.State(), before);
  EXPECT_EQ(t.Description(), "Club circuit, dry");
  EXPECT_FALSE(t.IsDirty());

  // The oldest layout holds its cells in fields of their own; the grip is held in percent.
  const std::string v20 = testing_support::ReadBytes(Fixture("v2.0.trk"));
  // In this layout an element field has no filler and its values count from 1, so value 5 is the
  // bank again. The limit holds for the magnitude, so a large negative number is refused as well.
  const Raised old = Catch([&] { t.SetState(Replace(v20, "\t24.25\t92", "\t-3.5e39\t92")); });
  EXPECT_EQ(old.number, platform::err::kOverflow);
  EXPECT_NE(old.description.find("The field \"TABLE 2\" in value 5 holds \"-3.5e39\""), std::string::npos)
      << old.description;
  EXPECT_EQ(t.State(), before);
}

TEST(TrackFile, AnElementTableLetTheFileCannotHoldIsRefused) {
  struct Case {
    int32_t column;
    double value;
    // The limit is about 3.4028e38, so 3.4e38 just fits and 3.5e38 does not. A grip of 3.5e36
    // becomes 3.5e38 in percent and is too large. A number as tiny as 1e-39 is accepted: what may
    // be lost of it lies far below the comparison tolerance.
    bool accepted;
  };
  // The grip modifier is written in percent: a hundredth of the single-precision limit is its own limit.
  const Case cases[] = {{Track::eColBank, 3.4e38, true},  {Track::eColBank, 3.5e38, false},
                        {Track::eColGrip, 3.4e36, true},  {Track::eColGrip, 3.5e36, false},
                        {Track::eColX, -1e39, false},     {Track::eColEnergyData, 1e-39, true}};
  for (const Case& c : cases) {
    Track t;
    Sample(t);
    DoubleArray table = t.ElementDataTable();
    const double original = table(1, c.column);
    table(1, c.column) = c.value;
    const Raised r = Catch([&] { t.SetElementDataTable(table); });
    if (c.accepted) {
      EXPECT_EQ(r.number, 0) << c.column << " " << c.value << ": " << r.description;
      Track back;
      // Being accepted is not enough: the value must also get through the text and back without
      // counting as different.
      back.SetState(t.State());
      EXPECT_FALSE(back.IsDifferent(t)) << c.column << " " << c.value;
    } else {
      EXPECT_EQ(r.number, platform::err::kInvalidPropertyValue) << c.column << " " << c.value;
      EXPECT_NE(r.description.find("Element 2 (row 1), column " + std::to_string(c.column)), std::string::npos)
          << r.description;
      EXPECT_EQ(t.ElementDataTable()(1, c.column), original) << "the track keeps its table";
    }
  }
}

TEST(TrackFile, AnElementCountBeyondTheTextIsRefusedBeforeAnythingIsMadeForIt) {
  // Ten million elements announced by a text of a few lines: refused by the count, not after making a
  // table of ten million rows and looking for its fields one after another.
  const std::string path = Fixture("element count beyond the text.trk");
  const std::string text = testing_support::ReadBytes(path);
  // The other two cases change the count and nothing else. With a count of 1 the same text is
  // read, so it is the count that gets it refused and not the rest of the text.
  struct Case {
    const char* what;
    std::string text;
    int number;
    const char* mentions;
  };
  const Case cases[] = {
      {"ten million", text, platform::err::kSubscriptOutOfRange, "The field \"TABLE COUNT\" asks for 10000000 elements, more than the text"},
      {"a count that is no number", Replace(text, "\t10000000", "\tthree"), platform::err::kTypeMismatch,
       "The field \"TABLE COUNT\" holds \"three\", which is not a number"},
      {"one element", Replace(text, "\t10000000", "\t1"), 0, ""},
  };
  testing_support::ScratchFolder dir;
  for (const Case& c : cases) {
    Track t;
    Sample(t);
    t.SetIsDirty(false);
    const std::string before = t.State();
    testing_support::WriteBytes(dir.File("count.trk"), c.text);
    const Raised r = Catch([&] { t.DataRead(dir.File("count.trk")); });
    EXPECT_EQ(r.number, c.number) << c.what << ": " << r.description;
    EXPECT_NE(r.description.find(c.mentions), std::string::npos) << c.what << ": " << r.description;
    if (c.number != 0) {
      EXPECT_EQ(t.State(), before) << c.what;
    } else {
      // One element has replaced the four of the sample. Its grip of 1 stands for 100 percent in
      // the text.
      EXPECT_EQ(t.ElementCount(), 1) << c.what;
      EXPECT_EQ(t.ElementDataTable()(0, Track::eColX), 100) << c.what;
      EXPECT_EQ(t.ElementDataTable()(0, Track::eColGrip), 1) << c.what;
    }
  }
}

TEST(TrackFile, TheOldestLayoutFindsItsElementFieldsAsTheStreamDoes) {
  // Element fields in any order; of two fields of one name the first counts, as for every other field.
  std::string text = "[DEC SEP]\t,\r\n[FILEVERSION]\tTRACK 2.0\r\n[TABLE COUNT]\t3\r\n";
  // The fields stand in the order 3, 1, 2, 1. Numbers use the comma named at the head of the text,
  // so 97,5 percent becomes 0.975.
  text += "[TABLE 3]\t30\t0\t0\t0\t0\t97,5\r\n[TABLE 1]\t10\t0\t1,5\t0\t0\t100\r\n";
  // The empty second value of element 2 reads as 0. The second "TABLE 1" must be ignored: taking
  // it would give 11 and a grip of 0.5 for element 1 instead of 10 and 1.
  text += "[TABLE 2]\t20\t\t0\t-50\t2\t99\r\n[TABLE 1]\t11\t0\t0\t0\t0\t50\r\n";
  Track t;
  t.SetState(text);
  ASSERT_EQ(t.ElementCount(), 3);
  const DoubleArray table = t.ElementDataTable();
  const double expected[3][6] = {{10, 0, 1.5, 0, 0, 1}, {20, 0, 0, -50, 2, 0.99}, {30, 0, 0, 0, 0, 0.975}};
  for (int32_t r = 0; r < 3; ++r)
    for (int32_t k = 0; k < 6; ++k) EXPECT_DOUBLE_EQ(table(r, k), expected[r][k]) << "element " << r + 1 << " value " << k;
}

TEST(TrackFile, EveryDeclaredFieldSurvivesStateCloneAndComparison) {
  Track t;
  // The newest layout reads all the keys, and this fixture sets the properties to values other
  // than their defaults, such as resolution 500 and boost demand type 2, so a field that is not
  // carried over can be noticed.
  ASSERT_TRUE(t.DataRead(Fixture("v2.10.trk")));
  testing_support::CheckEveryDeclaredFieldRoundTrips(t);
}
