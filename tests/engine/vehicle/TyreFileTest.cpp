// The tyre's file and state: defaults, the key order of "TYRE DATA 2.5", every older layout and version
// read, the tables that the text does not carry, unreadable texts and refused versions.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ComponentFieldWalk.h"
#include "TestSupport.h"
#include "foundation/EngineErrors.h"
#include "platform/Error.h"
#include "vehicle/Tyre.h"

using testing_support::Table3dFromPages;

using platform::DoubleArray;
using testing_support::RaisedBy;
using velmora::Tyre;

namespace {

// Built from __FILE__ and not from the working directory, so the folder data/tyre must stay beside
// this source, under the path the compiler was given.
std::string Fixture(const std::string& name) {
  return (std::filesystem::path(__FILE__).parent_path() / "data" / "tyre" / name).string();
}

/// The text with its first `from` replaced by `to` (a test fails where it holds no `from`).
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  // EXPECT_NE records a failure but does not leave the function, so the guard is needed:
  // std::string::replace throws std::out_of_range when the position is npos.
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

/// The field names of a tagged-field text, in order (table rows never begin with "[").
std::vector<std::string> Keys(const std::string& text) {
  std::vector<std::string> keys;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find("\r\n", start);
    // A last line without a line break still counts; it then ends where the text ends.
    if (end == std::string::npos) end = text.size();
    // For "[K TYRE]\t250" the closing bracket is at offset 7 from the start of the line, so the
    // length is 7 - 0 - 1 = 6 and the name is "K TYRE".
    if (text[start] == '[') keys.push_back(text.substr(start + 1, text.find(']', start) - start - 1));
    // Skips the two characters of the line break. After an unterminated last line this goes past
    // the size of the text, which ends the loop.
    start = end + 2;
  }
  return keys;
}

// Puts the two header fields in front of a body. The version decides which layout the tyre reads
// the body by, and the body must bring its own "\r\n" after each field.
std::string Text(const std::string& version, const std::string& body) {
  return "[DEC SEP]\t.\r\n[FILEVERSION]\t" + version + "\r\n" + body;
}

// googletest builds a new fixture object for each test, so each test has its own ScratchFolder
// object and reads only the files it wrote there itself or the shared ones from Fixture.
class TyreFile : public ::testing::Test {
protected:
  testing_support::ScratchFolder dir;
};

}  // namespace

TEST_F(TyreFile, NewTyreHasTheDefaultsAndNoCorner) {
  Tyre t;
  EXPECT_STREQ(t.Name(), "Tyre");
  // Without a corner the prefix is empty but the separating space stays, hence the leading blank.
  EXPECT_EQ(t.TyreName(), " Tyre");
  t.SetCorner(velmora::ePosFR);
  EXPECT_EQ(t.TyreName(), "FR Tyre");
  EXPECT_TRUE(t.IsFixedFEShapeFactor());
  EXPECT_TRUE(t.IsFixedSpringRate());
  EXPECT_TRUE(t.IsFixedRollingRadius());
  EXPECT_EQ(t.SlipAngleModifier(), 1);
  EXPECT_EQ(t.SpringRate(), 0);
  EXPECT_FALSE(t.AltTyreUse());
  EXPECT_TRUE(t.IsDetached());
  // Each pair is a lower and an upper bound. Index 0 holds the axis values and data start at 1, so
  // {0, 1} in three dimensions is one data cell with its axes, which is why the counts below are 1
  // and not 2.
  EXPECT_EQ(t.LateralForceDataTable(), DoubleArray({0, 1}, {0, 1}, {0, 1}));
  EXPECT_EQ(t.FEShapeFactorTable(), DoubleArray({0, 1}, {0, 1}));
  for (const Tyre::TableCounts c : {t.LateralForceCounts(), t.AligningTorqueCounts(), t.LoadedRadiusCounts(),
                                    t.RollingRadiusCounts()}) {
    EXPECT_EQ(c.rows, 1);
    EXPECT_EQ(c.cols, 1);
    EXPECT_EQ(c.pages, 1);
  }
  EXPECT_FALSE(t.LateralMuTable().IsAllocated());  // never refreshed
  EXPECT_FALSE(t.IsDirty());
}

TEST_F(TyreFile, StateWritesTheKeysInFileOrder) {
  const std::vector<std::string> all = {
      "DEC SEP", "FILEVERSION", "DESCRIPTION", "FILEPATH", "LOSS COEFF", "FIXED SHAPE FACTOR", "SHAPE FACTOR",
      "SHAPE FACTOR VERTICAL LOAD COUNT", "SHAPE FACTOR CAMBER COUNT", "SHAPE FACTOR DATA", "FIXED SPRING RATE",
      "K TYRE", "LOADED RADIUS COMPONENT NAME", "LOADED RADIUS CAMBER COUNT", "LOADED RADIUS SPEED COUNT",
      "LOADED RADIUS VERTICAL LOAD COUNT", "LOADED RADIUS TABLE PAGE 1", "ROLLING RESISTANCE COEFF", "SLIP RATIO REF",
      "SLIP ANGLE MODIFIER", "LATERAL FORCE SLIP ANGLE COUNT", "LATERAL FORCE VERTICAL LOAD COUNT",
      "LATERAL FORCE CAMBER COUNT", "LATERAL FORCE DATA PAGE 1", "LATERAL FORCE DATA PAGE 2",
      "ALIGNING TORQUE SLIP ANGLE COUNT", "ALIGNING TORQUE VERTICAL LOAD COUNT", "ALIGNING TORQUE CAMBER ANGLE COUNT",
      "ALIGNING TORQUE DATA PAGE 1", "FIXED ROLLING RADIUS", "RADIUS", "ROLLING RADIUS CAMBER COUNT",
      "ROLLING RADIUS SPEED COUNT", "ROLLING RADIUS VERTICAL LOAD COUNT", "ROLLING RADIUS DATA TABLE PAGE 1"};
  Tyre t;
  // The third dimension is the camber; its upper bound of 2 makes two pages, so the list above has
  // "LATERAL FORCE DATA PAGE 1" and "PAGE 2" while the other tables have one page.
  t.SetLateralForceDataTable(DoubleArray({0, 2}, {0, 1}, {0, 2}));
  // Both flags must be off here, because the counts and tables they govern are written only then
  // and the full list includes them.
  t.SetIsFixedFEShapeFactor(false);
  t.SetIsFixedRollingRadius(false);
  EXPECT_EQ(Keys(t.State()), all);

  // With the fixed shape factor and rolling radius their counts and tables are not written.
  t.SetIsFixedFEShapeFactor(true);
  t.SetIsFixedRollingRadius(true);
  std::vector<std::string> fixed;
  // The blank at the end of each prefix matters: "SHAPE FACTOR " drops the counts and the data but
  // keeps "SHAPE FACTOR", the fixed value. Searching at position 0 only also keeps "FIXED SHAPE
  // FACTOR" and "FIXED ROLLING RADIUS".
  for (const std::string& k : all)
    if (k.rfind("SHAPE FACTOR ", 0) != 0 && k.rfind("ROLLING RADIUS ", 0) != 0) fixed.push_back(k);
  EXPECT_EQ(Keys(t.State()), fixed);
  EXPECT_NE(t.State().find("[FIXED SHAPE FACTOR]\t-1\r\n"), std::string::npos);  // flags as -1 and 0
}

TEST_F(TyreFile, CurrentLayoutReadsEveryTableAndWritesItBack) {
  Tyre t;
  ASSERT_TRUE(t.DataRead(Fixture("tyre-2.5.td1")));
  EXPECT_EQ(t.Description(), "Front slick, 2.5 layout");
  EXPECT_EQ(t.Filepath(), Fixture("tyre-2.5.td1"));  // the file's own FILEPATH is information only
  EXPECT_DOUBLE_EQ(t.FELossCoefficient(), -0.22);
  EXPECT_FALSE(t.IsFixedFEShapeFactor());
  EXPECT_FALSE(t.IsFixedSpringRate());
  EXPECT_FALSE(t.IsFixedRollingRadius());
  EXPECT_EQ(t.SpringRate(), 250);
  EXPECT_DOUBLE_EQ(t.SlipAngleModifier(), 1.1);
  EXPECT_EQ(t.RollingRadius(), 330);

  // Counts leave out the axis row and column: three slip angles, two loads and two cambers here,
  // though each page below is four rows by three columns.
  const Tyre::TableCounts lf = t.LateralForceCounts();
  EXPECT_EQ(lf.rows, 3);
  EXPECT_EQ(lf.cols, 2);
  EXPECT_EQ(lf.pages, 2);
  // In each page the corner cell is the camber (-2, then 0), the rest of the first row the
  // vertical loads and the rest of the first column the slip angles. At camber -2, slip angle -10
  // and load 2000 the force is 3000.
  EXPECT_EQ(t.LateralForceDataTable(), Table3dFromPages({{{-2, 2000, 6000}, {-10, 3000, 7000}, {0, 0, 0}, {10, -3000, -7000}},
                                                 {{0, 2000, 6000}, {-10, 3200, 7400}, {0, 0, 0}, {10, -3200, -7400}}}));
  // Here the rows are speeds and the columns loads: at speed 80 and load 2000 the radius is 325.
  EXPECT_EQ(t.LoadedRadiusDataTable(), Table3dFromPages({{{0, 0, 2000, 6000}, {0, 330, 322, 306}, {80, 332, 325, 310}}}));
  EXPECT_EQ(t.LoadedRadiusCounts().rows, 2);
  EXPECT_EQ(t.LoadedRadiusCounts().cols, 3);
  EXPECT_EQ(t.AligningTorqueDataTable(), Table3dFromPages({{{0, 2000, 6000}, {-10, -20, -60}, {0, 0, 0}, {10, 20, 60}}}));
  EXPECT_EQ(t.RollingRadiusDataTable(), Table3dFromPages({{{0, 2000, 6000}, {0, 320, 312}, {80, 324, 316}}}));
  // The shape factor table has two dimensions and so is filled by hand rather than from pages.
  // Rows are loads and columns cambers: load 6000 at camber -2 gives 0.85.
  DoubleArray shape({0, 2}, {0, 2});
  const double cells[3][3] = {{0, -2, 0}, {2000, 0.9, 0.95}, {6000, 0.85, 0.88}};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) shape(i, j) = cells[i][j];
  EXPECT_EQ(t.FEShapeFactorTable(), shape);
  EXPECT_EQ(t.ShapeFactorCounts().rows, 2);
  EXPECT_EQ(t.ShapeFactorCounts().cols, 2);

  const std::string written = dir.File("copy.td1");
  ASSERT_TRUE(t.DataWrite(written));
  EXPECT_EQ(t.Filepath(), written);
  // The copy is compared three ways, since each can miss something: IsDifferent passes over tables
  // that are not in use, the state text shows every written field, and IsDirty shows that reading
  // leaves the tyre as saved.
  Tyre back;
  ASSERT_TRUE(back.DataRead(written));
  EXPECT_FALSE(back.IsDifferent(t));
  EXPECT_EQ(back.State(), t.State());
  EXPECT_FALSE(back.IsDirty());
}

TEST_F(TyreFile, OlderLayoutsAndVersions) {
  // One older file and what it must become in the current layout. The counts are in the order
  // rows, columns, pages, that is slip angles, loads, cambers.
  struct Case {
    const char* file;
    DoubleArray lateral;
    Tyre::TableCounts counts;
    double slipAngleModifier;
    double shapeFactor;
  };
  // In the 1.1 case the five rows run from slip angle -2 to 2 about row 3. Item 2, slip angle 1
  // with force 3000, fills two of them: row 2 has 3000 at -1 and row 4 has -3000 at 1, so the sign
  // of the force turns with that of the angle.
  const Case cases[] = {
      // 2.3: counted pages; its aligning-torque keys are not read.
      {"tyre-2.3.td1", Table3dFromPages({{{-1, 4000}, {-8, 5600}, {8, -5600}}}), {2, 1, 1}, 1, 0.8},
      // 2.0: one 2-D field becomes page 1, its corner cell the camber of that page.
      {"tyre-2.0.td1", Table3dFromPages({{{-1.5, 1500, 4500}, {-6, 2100, 5400}, {6, -2100, -5400}}}), {2, 2, 1}, 1, 0.85},
      // 1.1: items mirrored about row "DATA COUNT", the reference load the one load ordinate.
      {"tyre-1.1.td1",
       Table3dFromPages({{{0, 6000}, {-2, 5000}, {-1, 3000}, {0, 0}, {1, -3000}, {2, -5000}}}),
       {5, 1, 1},
       1,
       0.7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    Tyre t;
    ASSERT_TRUE(t.DataRead(Fixture(c.file)));
    EXPECT_EQ(t.LateralForceDataTable(), c.lateral);
    EXPECT_EQ(t.LateralForceCounts().rows, c.counts.rows);
    EXPECT_EQ(t.LateralForceCounts().cols, c.counts.cols);
    EXPECT_EQ(t.LateralForceCounts().pages, c.counts.pages);
    EXPECT_EQ(t.SlipAngleModifier(), c.slipAngleModifier);
    EXPECT_EQ(t.FEShapeFactorFixed(), c.shapeFactor);
    // Aligning torque appears only from 2.4 on: the zeros of Initialise, counts 1.
    EXPECT_EQ(t.AligningTorqueDataTable(), DoubleArray({0, 1}, {0, 1}, {0, 1}));
    EXPECT_EQ(t.AligningTorqueCounts().rows, 1);
    // A fixed shape factor gives zeros sized by the lateral-force loads and cambers.
    EXPECT_EQ(t.FEShapeFactorTable(), DoubleArray({0, c.counts.cols}, {0, c.counts.pages}));
    EXPECT_TRUE(t.IsFixedSpringRate());
  }
}

TEST_F(TyreFile, AligningTorqueKeysAreReadFromVersion24On) {
  // The same body is read under both versions, so the version alone accounts for the difference.
  // It holds full aligning-torque data, which 2.3 must pass over without an error.
  const std::string body =
      "[LATERAL FORCE SLIP ANGLE COUNT]\t2\r\n[LATERAL FORCE VERTICAL LOAD COUNT]\t1\r\n"
      "[LATERAL FORCE CAMBER COUNT]\t1\r\n[LATERAL FORCE DATA PAGE 1]\t\r\n0\t4000\r\n-8\t5600\r\n8\t-5600\r\n"
      "[ALIGNING TORQUE SLIP ANGLE COUNT]\t2\r\n[ALIGNING TORQUE VERTICAL LOAD COUNT]\t1\r\n"
      "[ALIGNING TORQUE CAMBER ANGLE COUNT]\t1\r\n[ALIGNING TORQUE DATA PAGE 1]\t\r\n0\t4000\r\n-8\t-50\r\n8\t50\r\n";
  Tyre older;
  older.SetState(Text("TYRE DATA 2.3", body));
  EXPECT_EQ(older.AligningTorqueDataTable(), DoubleArray({0, 1}, {0, 1}, {0, 1}));
  Tyre newer;
  newer.SetState(Text("TYRE DATA 2.4", body));
  EXPECT_EQ(newer.AligningTorqueDataTable(), Table3dFromPages({{{0, 4000}, {-8, -50}, {8, 50}}}));
  EXPECT_EQ(newer.AligningTorqueCounts().rows, 2);
}

TEST_F(TyreFile, AbsentKeysTakeTheirDefaults) {
  Tyre t;
  // Values other than the defaults are set first; otherwise the checks below could not tell a
  // default taken on reading from a value left untouched.
  t.SetSlipAngleModifier(3);
  t.SetIsFixedSpringRate(false);
  t.SetState(Text("TYRE DATA 2.5", "[DATA COUNT]\t0\r\n"));
  EXPECT_EQ(t.SlipAngleModifier(), 1);
  EXPECT_EQ(t.SlipRatioFixed(), 0);
  EXPECT_TRUE(t.IsFixedFEShapeFactor());
  EXPECT_TRUE(t.IsFixedSpringRate());
  EXPECT_TRUE(t.IsFixedRollingRadius());
  // No loaded-radius load count: counts 1, 1, 1 and zeros.
  EXPECT_EQ(t.LoadedRadiusDataTable(), DoubleArray({0, 1}, {0, 1}, {0, 1}));
  EXPECT_EQ(t.LoadedRadiusCounts().cols, 1);
  // "DATA COUNT" 0 without lateral-force count keys: one cell, counts 0.
  EXPECT_EQ(t.LateralForceDataTable(), DoubleArray({0, 0}, {0, 0}, {0, 0}));
  EXPECT_EQ(t.LateralForceCounts().rows, 0);
  EXPECT_EQ(t.LateralForceCounts().cols, 0);
  EXPECT_EQ(t.LateralForceCounts().pages, 0);
}

TEST_F(TyreFile, FixedShapeFactorAndRollingRadiusReadBackAsZeros) {
  Tyre t;
  ASSERT_TRUE(t.DataRead(Fixture("tyre-2.5.td1")));
  // With both flags on, State() leaves the two tables out, so the second tyre has to make up their
  // sizes itself: the shape factor from the lateral-force counts.
  t.SetIsFixedFEShapeFactor(true);
  t.SetIsFixedRollingRadius(true);
  Tyre back;
  back.SetState(t.State());
  EXPECT_EQ(back.FEShapeFactorTable(), DoubleArray({0, 2}, {0, 2}));  // lateral loads 2, cambers 2
  // Unlike the shape factor, the rolling radius does not take its size from other data. The file
  // had two speeds and two loads, yet one cell of each comes back.
  EXPECT_EQ(back.RollingRadiusDataTable(), DoubleArray({0, 1}, {0, 1}, {0, 1}));
  EXPECT_EQ(back.RollingRadiusCounts().rows, 1);
  EXPECT_FALSE(back.IsDifferent(t));  // neither table takes part while fixed
}

TEST_F(TyreFile, StateLetKeepsPlaceAndDeflectionDataAndEmptiesDerivedLateralTables) {
  Tyre t;
  ASSERT_TRUE(t.DataRead(Fixture("tyre-2.5.td1")));
  t.SetCorner(velmora::ePosRL);
  // Refresh derives the lateral mu table from the lateral force data. Without it the checks after
  // SetState that the derived tables are empty would prove nothing.
  t.Refresh();
  ASSERT_TRUE(t.LateralMuTable().IsAllocated());
  // Taken before the state is replaced, since these two must outlast SetState while the mu tables
  // do not. Code that sets a state therefore has to call Refresh before it uses the mu tables
  // again.
  const DoubleArray loads = t.DeflectionLoadAxis();
  const double slipAngleMax = t.SlipAngleMax();
  t.SetLoadedRadiusComponentName("radius");
  // The text of a new tyre, which has neither a corner nor a component name; the corner must
  // survive it and the name must not.
  t.SetState(Tyre().State());
  EXPECT_EQ(t.Corner(), velmora::ePosRL);
  EXPECT_EQ(t.DeflectionLoadAxis(), loads);
  EXPECT_EQ(t.SlipAngleMax(), slipAngleMax);
  EXPECT_FALSE(t.LateralMuTable().IsAllocated());
  EXPECT_FALSE(t.PeakMuTable().IsAllocated());
  EXPECT_EQ(t.LoadedRadiusComponentName(), "");  // the text's (absent) name
  // Initialise alone leaves the name of the loaded-radius component.
  t.SetLoadedRadiusComponentName("radius");
  t.Initialise();
  EXPECT_EQ(t.LoadedRadiusComponentName(), "radius");
  EXPECT_EQ(t.Corner(), velmora::ePosRL);
}

TEST_F(TyreFile, UnreadableTextsRaiseAndChangeNothing) {
  // Ends just before the camber count, so that each case below can ask for one page or two.
  const char* const counted =
      "[LATERAL FORCE SLIP ANGLE COUNT]\t2\r\n[LATERAL FORCE VERTICAL LOAD COUNT]\t1\r\n[LATERAL FORCE CAMBER COUNT]\t";
  // Each case announces more than it holds. The first asks for two cambers but has only page 1;
  // the second asks for two slip angles, which needs three rows with the load axis, and has two.
  const std::string cases[] = {
      // a page field missing
      std::string(counted) + "2\r\n[LATERAL FORCE DATA PAGE 1]\t\r\n0\t4000\r\n-8\t5600\r\n8\t-5600\r\n",
      // a page smaller than the counts
      std::string(counted) + "1\r\n[LATERAL FORCE DATA PAGE 1]\t\r\n0\t4000\r\n-8\t5600\r\n",
      // a second-layout 2-D field smaller than its counts
      "[SLIP ANGLE DATA COUNT]\t3\r\n[VERTICAL FORCE DATA COUNT]\t1\r\n[LATERAL FORCE DATA]\t\r\n0\t4000\r\n-8\t5600\r\n",
      // an item missing
      "[DATA COUNT]\t2\r\n[ITEM 1]\t0\t0\r\n[REF LOAD]\t4000\r\n",
      // a loaded-radius table announced but absent
      "[LOADED RADIUS VERTICAL LOAD COUNT]\t2\r\n",
  };
  testing_support::RecordingSink sink;  // the stream reports a short table in a message box
  for (const std::string& body : cases) {
    SCOPED_TRACE(body);
    Tyre t;
    t.SetDescription("kept");
    t.SetSpringRate(200);
    // The valid description "new" stands before the faulty part, so a reader that assigned fields
    // as it went would already have replaced "kept" when the error came. The whole text must be
    // read before the tyre changes.
    const platform::Error e = RaisedBy([&] { t.SetState(Text("TYRE DATA 2.5", "[DESCRIPTION]\tnew\r\n" + body)); });
    EXPECT_NE(e.Number(), 0);
    EXPECT_EQ(e.Source(), "Tyre.State");
    EXPECT_EQ(t.Description(), "kept");
    EXPECT_EQ(t.SpringRate(), 200);
  }
}

TEST_F(TyreFile, OtherVersionsAreRefused) {
  // One version above the newest that is read, one below 1.1, one of another kind of file, and a
  // bare number without its "TYRE DATA" prefix.
  for (const char* version : {"TYRE DATA 2.6", "TYRE DATA 1.0", "TYRESET 2.2", "2.5"}) {
    SCOPED_TRACE(version);
    Tyre t;
    t.SetSpringRate(111);
    const platform::Error e = RaisedBy([&] { t.SetState(Text(version, "[K TYRE]\t250\r\n")); });
    EXPECT_EQ(e.Number(), velmora::err::kIncompatibleFileVersion);
    EXPECT_EQ(e.Source(), "Tyre.State");
    // rfind with position 0 tests only the beginning of the description; what follows it is left
    // open.
    EXPECT_EQ(e.Description().rfind("Tyre\r\nWrong file version", 0), 0u) << e.Description();
    EXPECT_EQ(t.SpringRate(), 111);
  }
}

TEST_F(TyreFile, MissingFileAndFailedWrite) {
  Tyre t;
  const platform::Error missing = RaisedBy([&] { t.DataRead(dir.File("absent.td1")); });
  EXPECT_EQ(missing.Number(), 53);
  EXPECT_EQ(missing.Source(), "Tyre.DataRead");
  EXPECT_EQ(missing.Description(), "File \"" + dir.File("absent.td1") + "\" not found");

  // A good write first gives the tyre a path and a saved state, against which the failed write can
  // be checked.
  ASSERT_TRUE(t.DataWrite(dir.File("saved.td1")));
  t.SetSpringRate(300);
  ASSERT_TRUE(t.IsDirty());
  const platform::Error failed = RaisedBy([&] { t.DataWrite(dir.File("no such folder/saved.td1")); });
  EXPECT_NE(failed.Number(), 0);
  EXPECT_EQ(failed.Source(), "Tyre.DataWrite");
  // The path of the last good write stays and the tyre remains dirty; otherwise the spring rate of
  // 300 would pass for saved.
  EXPECT_EQ(t.Filepath(), dir.File("saved.td1"));
  EXPECT_TRUE(t.IsDirty());
}

TEST_F(TyreFile, ANumberThatIsNoNumberIsRefusedNamingTheFieldAndFile) {
  // Before, each of these read as 0 (or as a table cell of 0).
  const std::string saved = Fixture("spring rate not a number.td1");
  // The texts below are these two files with one value spoiled in each, so the error can come from
  // that value only.
  const std::string current = testing_support::ReadBytes(Fixture("tyre-2.5.td1"));
  const std::string items = testing_support::ReadBytes(Fixture("tyre-1.1.td1"));
  struct Case {
    std::string text;
    const char* mentions;
  };
  // Several values begin like a number ("330mm", "3e3N", "-0,22"), so the whole field must be
  // examined and not just its start. "nan" is refused too, although C++ number parsing accepts it.
  // Rows and columns in the messages count from the axes as 0: "x7400" stands in the first data
  // row and the second load column, hence row 1, column 2.
  const Case cases[] = {
      {testing_support::ReadBytes(saved), "The field \"K TYRE\" holds \"stiff\", which is not a number"},
      {Replaced(current, "[LOSS COEFF]\t-0.22", "[LOSS COEFF]\t-0,22"), "The field \"LOSS COEFF\" holds \"-0,22\""},
      {Replaced(current, "[RADIUS]\t330", "[RADIUS]\t330mm"), "The field \"RADIUS\" holds \"330mm\""},
      {Replaced(current, "[LATERAL FORCE CAMBER COUNT]\t2", "[LATERAL FORCE CAMBER COUNT]\ttwo"),
       "The field \"LATERAL FORCE CAMBER COUNT\" holds \"two\""},
      {Replaced(current, "-10\t3200\t7400", "-10\t3200\tx7400"),
       "The field \"LATERAL FORCE DATA PAGE 2\" holds \"x7400\" at row 1, column 2, which is not a number"},
      {Replaced(current, "2000\t0.9\t0.95", "2000\t0.9\tnan"),
       "The field \"SHAPE FACTOR DATA\" holds \"nan\" at row 1, column 2"},
      {Replaced(current, "[FIXED SPRING RATE]\t0", "[FIXED SPRING RATE]\tsometimes"),
       "The field \"FIXED SPRING RATE\" holds \"sometimes\", which is not a truth value"},
      {Replaced(items, "[ITEM 2]\t1\t3000", "[ITEM 2]\t1\t3e3N"), "The field \"ITEM 2\" holds \"3e3N\""},
      {Replaced(items, "[REF LOAD]\t6000", "[REF LOAD]\theavy"), "The field \"REF LOAD\" holds \"heavy\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mentions);
    // Every case goes through the same file name, so the check on the path below also covers the
    // text that was itself read from a fixture.
    testing_support::WriteBytes(dir.File("bad.td1"), c.text);
    Tyre t;
    t.SetDescription("kept");
    t.SetSpringRate(200);
    const platform::Error e = RaisedBy([&] { t.DataRead(dir.File("bad.td1")); });
    EXPECT_EQ(e.Number(), platform::err::kTypeMismatch);
    EXPECT_EQ(e.Source(), "Tyre.DataRead");
    EXPECT_NE(e.Description().find(c.mentions), std::string::npos) << e.Description();
    EXPECT_NE(e.Description().find(dir.File("bad.td1")), std::string::npos) << e.Description();
    EXPECT_EQ(t.Description(), "kept");
    EXPECT_EQ(t.SpringRate(), 200);
  }
}

TEST_F(TyreFile, WhatTheTextCannotHoldIsRefusedBeforeTheTyreTakesAnything) {
  // A text, the error number it must raise and a part of the description. The numbers differ: a
  // value out of range, a count out of proportion and a field of the wrong form are told apart.
  struct Case {
    std::string text;
    int32_t number;
    const char* mentions;
  };
  // The 10000200001 cells are 100001 times 100001, as counts of 100000 give once the axis row and
  // column are added. That is beyond a 32-bit integer, so the product has to be formed in a wider
  // type, and compared with the text before any table is allocated.
  const Case cases[] = {
      // A force beyond single precision, in which the tyre writes its pages again.
      {testing_support::ReadBytes(Fixture("page cell beyond single precision.td1")), platform::err::kOverflow,
       "The field \"LATERAL FORCE DATA PAGE 1\" holds \"3.4E+39\" at row 1, column 1, beyond the range of a table cell"},
      // Ten million items announced by a text of a few lines.
      {testing_support::ReadBytes(Fixture("item count beyond the text.td1")), platform::err::kSubscriptOutOfRange,
       "The field \"DATA COUNT\" asks for 10000000 items, more than the text"},
      // A fixed shape factor whose counts would make a table of ten billion zeros.
      {testing_support::ReadBytes(Fixture("shape factor counts beyond the text.td1")),
       platform::err::kSubscriptOutOfRange,
       "The field \"SHAPE FACTOR VERTICAL LOAD COUNT\" asks for 10000200001 table cells, more than the text"},
      // Page counts the text cannot hold, named with the count field that asks for them.
      {Replaced(testing_support::ReadBytes(Fixture("tyre-2.5.td1")), "[LATERAL FORCE SLIP ANGLE COUNT]\t3",
                "[LATERAL FORCE SLIP ANGLE COUNT]\t99999999"),
       platform::err::kSubscriptOutOfRange, "\"LATERAL FORCE SLIP ANGLE COUNT\" 99999999"},
      {Replaced(testing_support::ReadBytes(Fixture("tyre-2.5.td1")), "[LOADED RADIUS SPEED COUNT]\t2",
                "[LOADED RADIUS SPEED COUNT]\t-2"),
       platform::err::kSubscriptOutOfRange, "\"LOADED RADIUS SPEED COUNT\" -2"},
      // A single lateral-force field far smaller than its counts.
      {Text("TYRE DATA 2.0", "[SLIP ANGLE DATA COUNT]\t100000\r\n[VERTICAL FORCE DATA COUNT]\t100000\r\n"
                             "[LATERAL FORCE DATA]\t\r\n0\t4000\r\n-8\t5600\r\n"),
       platform::err::kSubscriptOutOfRange, "where its counts ask for 100000 and 100000"},
      // A name running over two lines, which its field could not be written with again.
      {Text("TYRE DATA 2.5", "[LOADED RADIUS COMPONENT NAME]\tradius\r\nfront\r\n[K TYRE]\t250\r\n"),
       platform::err::kTypeMismatch, "The field \"LOADED RADIUS COMPONENT NAME\" holds a line break"},
  };
  testing_support::RecordingSink sink;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mentions);
    testing_support::WriteBytes(dir.File("bad.td1"), c.text);
    Tyre t;
    // Starts from a full tyre and not a new one, so that a field lost or reset by the refused read
    // shows up in the comparison of the state texts.
    ASSERT_TRUE(t.DataRead(Fixture("tyre-2.5.td1")));
    const std::string before = t.State();
    const platform::Error e = RaisedBy([&] { t.DataRead(dir.File("bad.td1")); });
    EXPECT_EQ(e.Number(), c.number);
    EXPECT_EQ(e.Source(), "Tyre.DataRead");
    EXPECT_NE(e.Description().find(c.mentions), std::string::npos) << e.Description();
    EXPECT_EQ(t.State(), before);
    // The refused read must not move the saved state or the path either: the tyre still belongs to
    // the file it was last read from.
    EXPECT_FALSE(t.IsDirty());
    EXPECT_EQ(t.Filepath(), Fixture("tyre-2.5.td1"));
  }
}

TEST_F(TyreFile, ATableCellTheFileCannotHoldIsRefusedWhenWrittenNotLeftOut) {
  Tyre t;
  ASSERT_TRUE(t.DataRead(Fixture("tyre-2.5.td1")));
  DoubleArray lateral = t.LateralForceDataTable();
  // This cell, slip angle 0 at load 6000 and camber 0, held 0. The value 1e39 fits a double but
  // not the single precision of the file, whose limit is about 3.4e38; the setter takes it and the
  // error comes only when the text is made.
  lateral(2, 2, 2) = 1e39;
  t.SetLateralForceDataTable(lateral);
  testing_support::RecordingSink sink;
  const platform::Error e = RaisedBy([&] { (void)t.State(); });
  EXPECT_EQ(e.Number(), platform::err::kInvalidPropertyValue);
  EXPECT_EQ(e.Source(), "Tyre.State");
  EXPECT_NE(e.Description().find("\"LATERAL FORCE DATA\""), std::string::npos) << e.Description();
  const platform::Error onWrite = RaisedBy([&] { t.DataWrite(dir.File("big.td1")); });
  EXPECT_EQ(onWrite.Number(), platform::err::kInvalidPropertyValue);
  // The text must be complete before the file is created, so a refusal leaves no partial file
  // behind.
  EXPECT_FALSE(std::filesystem::exists(dir.File("big.td1")));
  // The refusal reaches the caller as an error only, without a message box besides.
  EXPECT_TRUE(sink.Messages().empty());
}

TEST_F(TyreFile, EveryDeclaredFieldSurvivesStateCloneAndComparison) {
  Tyre t;
  // This file has the fixed flags for shape factor, spring rate and rolling radius off, so the
  // tables that are written only in that case are present. From a new tyre, where the flags are
  // on, they would be left out of the text.
  ASSERT_TRUE(t.DataRead(Fixture("tyre-2.5.td1")));
  testing_support::CheckEveryDeclaredFieldRoundTrips(t);
}
