// The engine file: the "ENGINE 2.3" text written, every torque-data layout of the older versions read,
// the defaults of missing fields, refused versions and unreadable fields.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "ComponentFieldWalk.h"
#include "TestSupport.h"
#include "foundation/EngineErrors.h"
#include "platform/Error.h"
#include "powertrain/Engine.h"

using platform::Bounds;
using platform::DoubleArray;
using testing_support::RaisedBy;
using velmora::Engine;

namespace {

// __FILE__ is fixed when the test is compiled, so fixtures are read from the source tree and that
// tree has to be reachable under the same path when the test runs.
const std::filesystem::path kHere = std::filesystem::path(__FILE__).parent_path();

std::string Fixture(const std::string& name) { return (kHere / "data" / "engine" / name).string(); }

std::string ReferenceFile(const std::string& name) {
  // Three steps up from tests/engine/powertrain lead to the root of the tree, and from there down
  // into engine/selftest/reference. Moving this test file to another depth breaks the path.
  return (kHere.parent_path().parent_path().parent_path() / "engine" / "selftest" / "reference" / name).string();
}

/// The text of a fixture with one line replaced.
std::string FixtureWith(const std::string& name, const std::string& line, const std::string& replacement) {
  std::string text = testing_support::ReadBytes(Fixture(name));
  // Only the first match is replaced, and it is matched as plain text, not as a whole line, so a
  // search text has to be long enough to hit the intended field first.
  const std::size_t at = text.find(line);
  // A search text the fixture lacks fails the test here. Otherwise a case could go on with the
  // unchanged fixture and seem to have tested its replacement. The unchanged text is still
  // returned, because the caller needs a string.
  EXPECT_NE(at, std::string::npos) << line;
  if (at != std::string::npos) text.replace(at, line.size(), replacement);
  return text;
}

/// A map (0..rows, 0..2, 0..pages) whose torques name their map, page and row.
DoubleArray Map(int32_t rows, int32_t pages, int32_t map) {
  // Row 0 and column 0 hold the ordinates, so the torques start at row 1, column 1. Cell (0, 0,
  // p), the page ordinate, is not set here.
  DoubleArray t(Bounds{0, rows}, Bounds{0, 2}, Bounds{0, pages});
  for (int32_t p = 1; p <= pages; ++p) {
    // Column 2 is full throttle. Column 1 keeps throttle 0, which makes the two columns closed and
    // open throttle.
    t(0, 2, p) = 1;
    for (int32_t r = 1; r <= rows; ++r) {
      t(r, 0, p) = 1000.0 * r;
      t(r, 1, p) = -r;
      // For example map 2, page 3, row 1 gives 200 + 30 + 1 = 231, so a value that lands in the
      // wrong map, page or row shows where it came from.
      t(r, 2, p) = 100.0 * map + 10.0 * p + r;
    }
  }
  return t;
}

}  // namespace

// Pins the whole text byte for byte, with its order of fields and its line ends. Counts of 1 give
// two-by-two tables, since the ordinates take a row and a column of their own. The only table cell
// that is not zero is the page ordinate 1.
TEST(EngineFile, NewEngineWritesOneOfEveryCountAndZeroTables) {
  const Engine e;
  const std::string expected =
      "[DEC SEP]\t.\r\n[FILEVERSION]\tENGINE 2.3\r\n[DESCRIPTION]\t\r\n[FILEPATH]\t\r\n[AIRBOX EFF]\t0\r\n"
      "[I ENGINE]\t0\r\n[MAX RPM]\t0\r\n[MIN RPM]\t0\r\n[ENGINE MOD]\t1\r\n[NO ENV COMP]\t0\r\n"
      "[RPM DATA COUNT]\t1\r\n[THROTTLE DATA COUNT]\t1\r\n[TORQUE TABLE PAGE COUNT]\t1\r\n[TORQUE MAP COUNT]\t1\r\n"
      "[TORQUE DATA PAGE 1]\t\r\n1\t0\r\n0\t0\r\n[BSFC DATA]\t\r\n0\t0\r\n0\t0\r\n";
  EXPECT_EQ(e.State(), expected);
}

TEST(EngineFile, SampleEngineMatchesTheShippedReference) {
  const std::string reference = testing_support::ReadBytes(ReferenceFile("ref self test Engine.eng"));
  ASSERT_FALSE(reference.empty());
  // The reference file ends with one more line break than State returns, so it is added before the
  // comparison.
  EXPECT_EQ(Engine::CreateSampleEngine()->State() + "\r\n", reference);
  Engine read;
  ASSERT_TRUE(read.DataRead(ReferenceFile("ref self test Engine.eng")));
  // Equal text is not enough: the reference also has to read back into an engine that compares as
  // the same, against both ways of building the sample.
  EXPECT_FALSE(read.IsDifferent(*Engine::CreateSampleEngine()));
  EXPECT_FALSE(read.IsDifferent(*Engine::CreateSampleEngineImperial()));
}

TEST(EngineFile, MapsAreWrittenPageByPageInMapOrderAndReadBack) {
  Engine e;
  e.SetMaxRpm(9000);
  e.SetNoEnvCompensation(true);
  // Three maps of three pages with two rpm rows each. Different numbers of rows and pages make a
  // mix-up of the two dimensions visible.
  e.SetTorqueDataTablesMulti(velmora::eUCTorque_N_m, {Map(2, 3, 0), Map(2, 3, 1), Map(2, 3, 2)});
  const std::string text = e.State();
  // The first map is written under the plain page keys and only the later maps carry a map number,
  // counted from 1. The closing brackets keep a search for one key from matching inside a longer
  // one.
  const char* const order[] = {"[TORQUE MAP COUNT]\t3",      "[TORQUE DATA PAGE 1]",       "[TORQUE DATA PAGE 2]",
                               "[TORQUE DATA PAGE 3]",       "[TORQUE DATA MAP 1 PAGE 1]", "[TORQUE DATA MAP 1 PAGE 2]",
                               "[TORQUE DATA MAP 1 PAGE 3]", "[TORQUE DATA MAP 2 PAGE 1]", "[TORQUE DATA MAP 2 PAGE 2]",
                               "[TORQUE DATA MAP 2 PAGE 3]", "[BSFC DATA]"};
  std::size_t last = 0;
  for (const char* key : order) {
    const std::size_t at = text.find(key);
    ASSERT_NE(at, std::string::npos) << key;
    // Each key has to start after the one before it, so the loop proves the order and not just the
    // presence of the keys.
    EXPECT_GT(at, last) << key;
    last = at;
  }
  // A set flag is written as -1, not as 1.
  EXPECT_NE(text.find("[NO ENV COMP]\t-1\r\n"), std::string::npos);
  // The header row reads page 3, throttles 0 and 1. The 3 is the page's number, although Map left
  // that cell alone. The next row is rpm 1000 with torques -1 and 231.
  EXPECT_NE(text.find("[TORQUE DATA MAP 2 PAGE 3]\t\r\n3\t0\t1\r\n1000\t-1\t231\r\n"), std::string::npos);

  Engine back;
  back.SetState(text);
  EXPECT_FALSE(back.IsDifferent(e));
  EXPECT_EQ(back.MapCount(), 3);
  // List index 2 is the third map, and row 2, full throttle, page 3 gives 200 + 30 + 2 = 232. This
  // checks one value directly, so the round trip does not rest on IsDifferent alone.
  EXPECT_EQ(back.TorqueDataTablesMulti()[2](2, 2, 3), 232);
  EXPECT_TRUE(back.NoEnvCompensation());
}

// The oldest layout has one torque per rpm and no throttle axis. The reader turns it into a table
// with two throttle columns, which the rest of the engine can use like any other.
TEST(EngineFile, SingleCurveLayoutReadsAsOneMapOfOnePage) {
  Engine e;
  ASSERT_TRUE(e.DataRead(Fixture("v2.0 single curve.eng")));
  EXPECT_EQ(e.Description(), "single curve");
  EXPECT_EQ(e.Filepath(), Fixture("v2.0 single curve.eng"));  // the file's own path is information only
  EXPECT_EQ(e.MapCount(), 1);
  EXPECT_EQ(e.TorquePageCount(), 1);
  EXPECT_EQ(e.RPMDataCount(), 3);
  EXPECT_EQ(e.ThrottleDataCount(), 2);
  EXPECT_EQ(e.MaxRpm(), 8500);
  EXPECT_EQ(e.MinRpm(), 3000);
  EXPECT_DOUBLE_EQ(e.AirboxEfficiency(), 0.2);
  EXPECT_DOUBLE_EQ(e.InertiaEngine(), 0.05);
  EXPECT_EQ(e.OutputModifier(), 1);  // missing "ENGINE MOD"
  EXPECT_FALSE(e.NoEnvCompensation());
  const DoubleArray t = e.TorqueDataTable();
  // The file's row "[TABLE2]" with 4000 and 120 becomes {4000, 0, 120}: rpm, zero torque at closed
  // throttle, the curve's torque at full throttle. The header row holds page 1 and the throttles 0
  // and 1.
  const double expected[4][3] = {{1, 0, 1}, {2000, 0, 90}, {4000, 0, 120}, {8000, 0, 200}};
  for (int32_t r = 0; r <= 3; ++r)
    for (int32_t c = 0; c <= 2; ++c) EXPECT_EQ(t(r, c), expected[r][c]) << r << "," << c;
  // No fuel table: the default zero table, so no fuel is used.
  EXPECT_EQ(e.BSFCDataTable().UBound(1), 1);
  // Both results start at -1, so the zeros below prove that the call wrote them.
  double mass = -1, flow = -1;
  e.FindFuelConsumption(4000, 1, 10, 100000, mass, flow);
  EXPECT_EQ(mass, 0);
  EXPECT_EQ(flow, 0);
}

// A count of 0 is accepted here and leaves no throttle columns either, while the engine still has
// its one map. Zero map and page counts in the newer layout are refused instead.
TEST(EngineFile, SingleCurveWithoutRowsIsASingleCell) {
  const std::string text = FixtureWith("v2.0 single curve.eng", "[TABLE COUNT]\t3", "[TABLE COUNT]\t0");
  Engine e;
  e.SetState(text);
  EXPECT_EQ(e.RPMDataCount(), 0);
  EXPECT_EQ(e.ThrottleDataCount(), 0);
  EXPECT_EQ(e.MapCount(), 1);
}

TEST(EngineFile, Version20TableLayoutReadsItsOneTable) {
  Engine e;
  ASSERT_TRUE(e.DataRead(Fixture("v2.0 table.eng")));
  EXPECT_EQ(e.MapCount(), 1);
  EXPECT_EQ(e.TorquePageCount(), 1);
  EXPECT_EQ(e.RPMDataCount(), 3);
  EXPECT_EQ(e.ThrottleDataCount(), 3);
  EXPECT_EQ(e.OutputModifier(), 1);  // "ENGINE MOD" 0 reads as 1
  const DoubleArray t = e.TorqueDataTable();
  EXPECT_EQ(t(0, 0), 1);
  // The throttle ordinates come from the file, here 0.5 for the middle column, unlike the single
  // curve, where they are made up as 0 and 1.
  EXPECT_EQ(t(0, 2), 0.5);
  EXPECT_EQ(t(2, 0), 6000);
  EXPECT_EQ(t(3, 3), 230);
  const DoubleArray fuel = e.BSFCDataTable();
  EXPECT_EQ(fuel.UBound(1), 2);
  EXPECT_EQ(fuel(2, 2), 310);

  // The same text as version 2.1 is read by pages: the 2-D table alone is no page table.
  const std::string as21 = FixtureWith("v2.0 table.eng", "ENGINE 2.0", "ENGINE 2.1");
  testing_support::RecordingSink sink;
  Engine other;
  // The version line alone decides which layout is looked for. The table is still in the text, but
  // under 2.1 the read fails and does not fall back to the older layout.
  EXPECT_EQ(RaisedBy([&] { other.SetState(as21); }).Number(), platform::err::kInvalidPropertyValue);
}

// With no map count in the file the reader assumes one map, and the page count alone gives the
// third dimension.
TEST(EngineFile, Version21WithoutMapCountReadsOneMapOfItsPages) {
  Engine e;
  ASSERT_TRUE(e.DataRead(Fixture("v2.1 pages.eng")));
  EXPECT_EQ(e.MapCount(), 1);
  EXPECT_EQ(e.TorquePageCount(), 2);
  EXPECT_EQ(e.RPMDataCount(), 2);
  EXPECT_EQ(e.ThrottleDataCount(), 2);
  EXPECT_DOUBLE_EQ(e.OutputModifier(), 0.95);
  EXPECT_TRUE(e.NoEnvCompensation());
  const DoubleArray m = e.TorqueDataTables();
  EXPECT_EQ(m(0, 0, 2), 2);
  EXPECT_EQ(m(2, 2, 2), 195);
  EXPECT_EQ(m(1, 1, 1), -10);
  EXPECT_EQ(m(2, 2, 0), 0);  // page 0 is never in the file
}

TEST(EngineFile, CurrentVersionReadsEveryMapWithItsPageOrdinatesAsStored) {
  Engine e;
  ASSERT_TRUE(e.DataRead(Fixture("v2.3 two maps.eng")));
  EXPECT_EQ(e.MapCount(), 2);
  EXPECT_EQ(e.TorquePageCount(), 2);
  // Indexes are row, throttle column, page. The three cells checked differ in map, page and row,
  // so swapped maps or pages would be noticed.
  const velmora::TorqueMapList maps = e.TorqueDataTablesMulti();
  EXPECT_EQ(maps[0](2, 2, 2), 165);
  EXPECT_EQ(maps[1](2, 2, 1), 120);
  EXPECT_EQ(maps[1](1, 2, 2), 85);
  EXPECT_FALSE(e.IsDirty());

  // Page ordinates are kept as the file has them.
  const std::string text = FixtureWith("v2.3 two maps.eng", "[TORQUE DATA PAGE 2]\t\r\n2\t", "[TORQUE DATA PAGE 2]\t\r\n2.5\t");
  // The ordinate 2.5 differs from the page's index 2, so the test can tell a stored value from one
  // filled in by position.
  Engine odd;
  odd.SetState(text);
  EXPECT_EQ(odd.TorqueDataTables()(0, 0, 2), 2.5);
}

TEST(EngineFile, VersionsOutsideTwoPointZeroToTwoPointThreeAreRefused) {
  // "ENGINE 2.30" equals 2.3 as a number and is still refused, so the version must match as text.
  // "GEARBOX 2.3" has a known number but names another component.
  for (const char* version : {"ENGINE 2.4", "ENGINE 1.9", "GEARBOX 2.3", "ENGINE 2.30"}) {
    const std::string text = FixtureWith("v2.3 two maps.eng", "ENGINE 2.3", version);
    auto e = Engine::CreateSampleEngine();
    const platform::Error error = RaisedBy([&] { e->SetState(text); });
    EXPECT_EQ(error.Number(), velmora::err::kIncompatibleFileVersion) << version;
    // rfind with position 0 tests whether the text starts with "Engine\r\n".
    EXPECT_EQ(error.Description().rfind("Engine\r\n", 0), 0u) << error.Description();
    EXPECT_EQ(error.Source(), "Engine.DataRead") << "a text taken in reports as a read";
    // The engine starts as the sample, so any field taken over before the version was refused
    // would show up as a difference.
    EXPECT_FALSE(e->IsDifferent(*Engine::CreateSampleEngine())) << version;

    testing_support::ScratchFolder dir;
    testing_support::WriteBytes(dir.File("v.eng"), text);
    // The same text is then read from a real file, to show that both ways in report the same
    // number and source.
    const platform::Error readError = RaisedBy([&] { e->DataRead(dir.File("v.eng")); });
    EXPECT_EQ(readError.Number(), velmora::err::kIncompatibleFileVersion);
    EXPECT_EQ(readError.Source(), "Engine.DataRead");
  }
}

TEST(EngineFile, UnreadableFieldsAreRefusedAndChangeNothing) {
  struct Case {
    const char* file;
    const char* line;
    const char* replacement;
    int32_t number;
  };
  // Each case spoils one line: a word for a number, a curve row without its torque or with a word
  // there, a page renamed so that page 2 of the second map is absent, and zero counts. Absent or
  // unreadable data give a type mismatch, while a count of 0 is an invalid value.
  const Case cases[] = {
      {"v2.3 two maps.eng", "[MAX RPM]\t7000", "[MAX RPM]\tfast", platform::err::kTypeMismatch},
      {"v2.0 single curve.eng", "[TABLE2]\t4000\t120", "[TABLE2]\t4000", platform::err::kTypeMismatch},
      {"v2.0 single curve.eng", "[TABLE2]\t4000\t120", "[TABLE2]\t4000\tlots", platform::err::kTypeMismatch},
      {"v2.3 two maps.eng", "[TORQUE DATA MAP 1 PAGE 2]", "[TORQUE DATA MAP 1 PAGE 9]", platform::err::kTypeMismatch},
      {"v2.3 two maps.eng", "[TORQUE MAP COUNT]\t2", "[TORQUE MAP COUNT]\t0", platform::err::kInvalidPropertyValue},
      {"v2.3 two maps.eng", "[TORQUE TABLE PAGE COUNT]\t2", "[TORQUE TABLE PAGE COUNT]\t0",
       platform::err::kInvalidPropertyValue},
  };
  testing_support::RecordingSink sink;  // the stream reports a short 3-D table in a message
  for (const Case& c : cases) {
    const std::string text = FixtureWith(c.file, c.line, c.replacement);
    // A fresh sample for each case keeps one case from hiding what another changed.
    auto e = Engine::CreateSampleEngine();
    const platform::Error error = RaisedBy([&] { e->SetState(text); });
    EXPECT_EQ(error.Number(), c.number) << c.replacement;
    EXPECT_EQ(error.Source(), "Engine.DataRead") << c.replacement;
    EXPECT_FALSE(e->IsDifferent(*Engine::CreateSampleEngine())) << c.replacement;
  }
  // A missing single-curve row reads as zeros (validation reports its rpm).
  Engine e;
  e.SetState(FixtureWith("v2.0 single curve.eng", "[TABLE2]\t4000\t120\r\n", ""));
  // Rows are found by their number in the key, not by their position. With "[TABLE2]" gone, row 2
  // is zero and row 3 keeps its own torque of 200.
  EXPECT_EQ(e.TorqueDataTable()(2, 0), 0);
  EXPECT_EQ(e.TorqueDataTable()(3, 2), 200);
}

TEST(EngineFile, DensitySwitchReadsNumbersAndTheWordsTrueAndFalse) {
  struct Case {
    const char* value;
    bool expected;
  };
  // Any of -1 and 1 counts as set, and the words are read without regard to case.
  const Case cases[] = {{"-1", true}, {"1", true}, {"0", false}, {"True", true}, {"false", false}, {"TRUE", true}};
  for (const Case& c : cases) {
    Engine e;
    // The flag starts as the opposite of what is expected, so a read that left it alone would
    // fail.
    e.SetNoEnvCompensation(!c.expected);
    e.SetState(FixtureWith("v2.3 two maps.eng", "[NO ENV COMP]\t0", std::string("[NO ENV COMP]\t") + c.value));
    EXPECT_EQ(e.NoEnvCompensation(), c.expected) << c.value;
  }
  // Any other text is no flag.
  Engine e;
  const platform::Error error =
      RaisedBy([&] { e.SetState(FixtureWith("v2.3 two maps.eng", "[NO ENV COMP]\t0", "[NO ENV COMP]\tyes")); });
  EXPECT_EQ(error.Number(), platform::err::kTypeMismatch);
}

TEST(EngineFile, MissingFileIsErrorFiftyThree) {
  testing_support::ScratchFolder dir;
  Engine e;
  const platform::Error error = RaisedBy([&] { e.DataRead(dir.File("none.eng")); });
  EXPECT_EQ(error.Number(), platform::err::kFileNotFound);
  EXPECT_EQ(error.Source(), "Engine.DataRead");
  EXPECT_EQ(error.Description(), "File \"" + dir.File("none.eng") + "\" not found");
}

TEST(EngineFile, WriteStoresTheOldPathInTheTextAndTheNewOneAfter) {
  testing_support::ScratchFolder dir;
  auto e = Engine::CreateSampleEngine();
  ASSERT_TRUE(e->DataWrite(dir.File("first.eng")));
  ASSERT_TRUE(e->DataWrite(dir.File("second.eng")));
  const std::string second = testing_support::ReadBytes(dir.File("second.eng"));
  // The text is made before the path changes, so second.eng names first.eng as its path. Only
  // after the write does the engine take the new path, and it is then clean.
  EXPECT_NE(second.find("[FILEPATH]\t" + dir.File("first.eng") + "\r\n"), std::string::npos);
  EXPECT_EQ(e->Filepath(), dir.File("second.eng"));
  EXPECT_FALSE(e->IsDirty());
}

TEST(EngineFile, EveryDeclaredFieldRoundTrips) {
  testing_support::CheckEveryDeclaredFieldRoundTrips(*Engine::CreateSampleEngine());
}

TEST(EngineFile, AFileThatCannotBeTakenWholeIsRefusedBeforeAnythingChanges) {
  // Each file is refused after its text was parsed: a number its table cannot be written with, or a
  // count its text cannot hold. The engine keeps its data and its path, and can be written afterwards.
  struct Case {
    const char* file;
    int32_t number;
    const char* named;
  };
  // 3.4E+39 is about ten times the largest single-precision number, yet an ordinary double, so
  // parsing succeeds and the range check has to refuse it. The counts of 200 million are refused
  // by comparing them with the size of the text.
  const Case cases[] = {
      {"v2.3 torque beyond single.eng", platform::err::kOverflow, "\"TORQUE DATA MAP 1\" holds \"3.4E+39\" at row"},
      {"v2.3 fuel beyond single.eng", platform::err::kOverflow, "\"BSFC DATA\" holds \"3.4E+39\" at row"},
      {"v2.0 single curve torque beyond single.eng", platform::err::kOverflow, "\"TABLE2\" holds \"3.4E+39\" at row"},
      {"v2.0 single curve table count 200 million.eng", platform::err::kSubscriptOutOfRange,
       "\"TABLE COUNT\" holds the count 200000000, more than the text can hold"},
      {"v2.3 map count 200 million.eng", platform::err::kSubscriptOutOfRange,
       "\"TORQUE MAP COUNT\" holds the count 200000000, more than the text can hold"},
  };
  testing_support::ScratchFolder dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    auto e = Engine::CreateSampleEngine();
    // Writing first gives the engine a path and a clean state, which the checks after the refused
    // read can then find unchanged.
    ASSERT_TRUE(e->DataWrite(dir.File("good.eng")));
    const std::string before = e->State();
    const platform::Error error = RaisedBy([&] { e->DataRead(Fixture(c.file)); });
    EXPECT_EQ(error.Number(), c.number) << error.Description();
    EXPECT_EQ(error.Source(), "Engine.DataRead");
    EXPECT_NE(error.Description().find(c.named), std::string::npos) << error.Description();
    // The message has to name the file as well as the field, so that a user can find the bad
    // value.
    EXPECT_NE(error.Description().find(Fixture(c.file)), std::string::npos) << error.Description();
    EXPECT_EQ(e->State(), before);
    EXPECT_EQ(e->Filepath(), dir.File("good.eng"));
    EXPECT_FALSE(e->IsDirty());
  }
  // A torque the file cannot hold, given through the tables' let, fails the write instead of leaving
  // its page out of the file.
  auto e = Engine::CreateSampleEngine();
  DoubleArray map = e->TorqueDataTables();
  // The value is negative, so the limit has to apply to the size of the number and not just to its
  // upper end. The let accepts it, and the error comes only when State builds the text.
  map(1, 1, 2) = -3.4e39;
  e->SetTorqueDataTables(velmora::eUCTorque_N_m, map);
  const platform::Error error = RaisedBy([&] { (void)e->State(); });
  EXPECT_EQ(error.Number(), platform::err::kInvalidPropertyValue);
  EXPECT_NE(error.Description().find("\"TORQUE DATA\""), std::string::npos) << error.Description();
}
