// The suspension geometry component: page lookups with hand mirroring, steering tables, unit
// conversions, the ".svr" file in its current and older versions, comparison and validation.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <vector>

#include "TestEngine.h"
#include "TestSupport.h"
#include "foundation/EngineErrors.h"
#include "platform/Error.h"
#include "suspension/SuspVariable.h"

using testing_support::Catch;
using testing_support::Raised;

using platform::Bounds;
using platform::DoubleArray;
using velmora::SuspVariable;

namespace {

// The folder is found from the path the compiler gives this source file, so the data folder has to
// stay beside the source.
std::string DataFile(const std::string& name) {
  return (std::filesystem::path(__FILE__).parent_path() / "data" / name).string();
}

// Twelve pages over the given strut lengths and rack travels, each cell from `value`.
DoubleArray Geometry(const std::vector<double>& lengths, const std::vector<double>& racks,
                     const std::function<double(int page, double length, double rack)>& value) {
  // The tables are addressed from 1, with index 0 kept for ordinates: strut lengths go down column
  // 0 and rack travels along row 0. Page 0 and the corner cell of each page are not filled.
  const int32_t n = static_cast<int32_t>(lengths.size());
  const int32_t m = static_cast<int32_t>(racks.size());
  DoubleArray t(Bounds{0, n}, Bounds{0, m}, Bounds{0, 12});
  for (int32_t k = 1; k <= 12; ++k) {
    // Every page carries its own copy of the ordinates, because validation compares them between
    // pages and a lookup may read those of its own page.
    for (int32_t i = 1; i <= n; ++i) t(i, 0, k) = lengths[i - 1];
    for (int32_t j = 1; j <= m; ++j) t(0, j, k) = racks[j - 1];
    for (int32_t i = 1; i <= n; ++i)
      for (int32_t j = 1; j <= m; ++j) t(i, j, k) = value(k, lengths[i - 1], racks[j - 1]);
  }
  return t;
}

// A valid geometry whose pages differ from each other and vary with strut length and rack travel.
double SampleValue(int page, double length, double rack) {
  // The values are chosen to pass validation: hub positions fall from about 22 to 0 over 300 to
  // 320 mm, the velocity ratio stays between 1.08 and 1.12, and the angles stay well inside their
  // limits.
  switch (page) {
    case 1: return (320 - length) * 1.1 + 0.01 * rack;  // hub falls as the strut lengthens
    case 2: return 1.1 + 0.001 * rack;
    case 11: return 1.0;
    default: return page + 0.01 * (length - 300) + 0.1 * rack;
  }
}

// The middle rack travel has to be 0, since a geometry without a zero rack ordinate is reported as
// invalid.
DoubleArray SampleGeometry() { return Geometry({300, 310, 320}, {-20, 0, 20}, SampleValue); }

// Builds a steering table of one strut length. Its length cell (1, 0) is left unset, and the tests
// that look up such a table pass 0 as the strut length.
DoubleArray SteeringRow(const std::vector<double>& racks, const std::vector<double>& angles) {
  DoubleArray t(Bounds{0, 1}, Bounds{0, static_cast<int32_t>(racks.size())});
  // The loop runs over the rack travels, so `angles` needs at least as many entries. The vectors
  // count from 0 and the table's columns from 1, hence the shift by one.
  for (std::size_t j = 0; j < racks.size(); ++j) {
    t(0, static_cast<int32_t>(j) + 1) = racks[j];
    t(1, static_cast<int32_t>(j) + 1) = angles[j];
  }
  return t;
}

}  // namespace

TEST(SuspVariable, DefaultsAreOneZeroCellLeftHandParallelAndInvalid) {
  SuspVariable v;
  v.SetPosition(velmora::ePosFL);
  EXPECT_EQ(v.Hand(), velmora::ePosLH);
  EXPECT_EQ(v.SteeringGeometryType(), velmora::eSteeringGeometryParallel);
  EXPECT_EQ(v.StrutCount(), 1);
  EXPECT_EQ(v.RackCount(), 1);
  const DoubleArray t = v.SuspensionDataTables();
  EXPECT_EQ(t.UBound(1), 1);
  EXPECT_EQ(t.UBound(2), 1);
  EXPECT_EQ(t.UBound(3), 12);
  std::string status;
  // One strut length is too few, and the zero cells fail both ratio limits, so a new component has
  // to be given tables before it can pass.
  EXPECT_FALSE(v.IsValid(status));
  // The limits are written as the bounds check writes numbers, with a blank for the sign.
  for (const char* line : {"* Number of strut length ordinates must be greater than  1\r\n",
                           "* Velocity ratio must be greater than  0\r\n", "* Anti-roll bar ratio must be greater than  0\r\n"})
    EXPECT_NE(status.find(line), std::string::npos) << line << " in\n" << status;
}

TEST(SuspVariable, NameFollowsThePositionOfItsStrut) {
  SuspVariable v;
  EXPECT_STREQ(v.Name(), "SuspVariable ");
  v.SetPosition(velmora::ePosFR);
  EXPECT_STREQ(v.Name(), "SuspVariable FR");
  EXPECT_STREQ(v.Clone()->Name(), "SuspVariable FR");
  // A side is not a corner, so the suffix disappears again while the blank after the class name
  // stays.
  v.SetPosition(velmora::ePosLH);
  EXPECT_STREQ(v.Name(), "SuspVariable ");
}

TEST(SuspVariable, PageLookupsInterpolateAndHoldTheEdges) {
  SuspVariable v;
  v.SetPosition(velmora::ePosFL);
  v.SetSuspensionDataTables(SampleGeometry());
  struct Case {
    // The expected camber is written as the page's terms: page number, 0.01 per mm beyond 300 and
    // 0.1 per mm of rack. At 305 and 10 that is 3 + 0.05 + 1.0 = 4.05, halfway between ordinates
    // in both directions.
    double length, rack, camber;
  } cases[] = {
      {305, 10, 3 + 0.05 + 1.0},   // inside both ranges
      {330, 0, 3 + 0.2},            // beyond the last strut length: last row
      {290, -30, 3 - 0 - 2.0},      // below the first of both: first row and column
      {310, 25, 3 + 0.1 + 2.0},     // beyond the last rack travel: last column
  };
  for (const Case& c : cases) EXPECT_NEAR(v.CamberAngle(c.length, c.rack), c.camber, 1e-12) << c.length << " " << c.rack;
  EXPECT_NEAR(v.AntiDive(310, 0), 4 + 0.1, 1e-12);
  EXPECT_NEAR(v.ARBRatio(310, 0), 1.0, 1e-12);
  // The page number is the leading term of each sample value, so a getter that read a neighbouring
  // page would be off by about 1. Here 10 - 2 = 8 at the first row and column.
  EXPECT_NEAR(v.KingpinOffset(300, -20), 10 - 2, 1e-12);
}

TEST(SuspVariable, TheOtherSideLooksUpAtTheNegatedRackTravelExceptForTheVelocityRatio) {
  struct Case {
    // `hand` is the side the tables describe, `mirrored` a corner on the opposite side and `own`
    // the corner of the same axle on the described side.
    int32_t hand, mirrored, own;
  } cases[] = {{velmora::ePosLH, velmora::ePosFR, velmora::ePosFL},
               {velmora::ePosLH, velmora::ePosRR, velmora::ePosRL},
               {velmora::ePosRH, velmora::ePosFL, velmora::ePosFR},
               {velmora::ePosRH, velmora::ePosRL, velmora::ePosRR}};
  for (const Case& c : cases) {
    // Both components hold the same tables and hand and differ only in position, so any difference
    // in their answers comes from mirroring.
    SuspVariable other, own;
    for (SuspVariable* v : {&other, &own}) {
      v->SetSuspensionDataTables(SampleGeometry());
      v->SetHand(c.hand);
    }
    other.SetPosition(c.mirrored);
    own.SetPosition(c.own);
    EXPECT_EQ(other.AntiDive(305, 10), own.AntiDive(305, -10)) << c.mirrored;
    // This guards the line above: with a page level across the rack travels, equality would hold
    // without any mirroring. Here the two are 3.05 and 5.05.
    EXPECT_NE(other.AntiDive(305, 10), own.AntiDive(305, 10)) << c.mirrored;
    EXPECT_EQ(other.ARBInputAngle(305, 12), own.ARBInputAngle(305, -12)) << c.mirrored;
    // The velocity ratio page also varies with rack travel, 1.11 at 10 against 1.09 at -10, so
    // equality here shows that the sign was not turned.
    EXPECT_EQ(other.VelocityRatio(305, 10), own.VelocityRatio(305, 10)) << c.mirrored;
    EXPECT_EQ(other.CornerRackTravel(7), -7);
    EXPECT_EQ(own.CornerRackTravel(7), 7);
  }
}

TEST(SuspVariable, PreparedVelocityRatiosAnswerAsTheVelocityRatioOnEverySideAndEdgeWhereverTheLastLookupEnded) {
  // The prepared velocity ratios (the cells, and the lookup that reads a page equal in every column in its first
  // column alone) of each corner of either hand (the mirrored corners among them, whose other pages turn the rack
  // travel and whose velocity ratio does not) give the velocity ratio's own value bit for bit at strut lengths and
  // rack travels inside, on the ordinates and beyond both ends, asked in an order that moves the search far both
  // ways. The pages bend in both ordinates, so that a lookup in a neighbouring cell or at the turned rack travel
  // answers otherwise; a page equal in every column but one cell, or whose strut lengths do not rise strictly (which
  // the velocity ratio itself then answers), is not read in one column; one equal in every column is, a row of
  // negative zeros among its values.
  const auto bent = [](int page, double length, double rack) {
    // The sine mixes length and rack, and the square bends the page along the rack, so adjoining
    // cells have different slopes. The other pages keep their sample values.
    return page == 2 ? 1.0 + 0.05 * std::sin(length * 0.37 + rack * 0.21) + 0.0004 * rack * rack
                     : SampleValue(page, length, rack);
  };
  const auto level = [](int page, double length, double rack) {
    // The value depends on the length alone, so the columns are identical to the last bit. The row
    // at 312 is negative zero, which an ordinary comparison could not tell from zero.
    return page == 2 ? (length == 312 ? -0.0 : 1.0 + 0.05 * std::sin(length * 0.37)) : SampleValue(page, length, rack);
  };
  const std::vector<double> lengths = {300, 305, 312, 320, 331};
  const std::vector<double> racks = {-30, -12, 0, 7, 25};
  DoubleArray oneCell = Geometry(lengths, racks, level);
  // The changed cell is in the last rack column at length 320, so a test for equal columns that
  // stops early would wrongly call the page level.
  oneCell(4, 5, velmora::eSVPageVelocityRatio) += 0.125;
  struct Table {
    const char* name;
    DoubleArray geometry;
    // The answer expected from RackFree: true only when the columns are all equal and the strut
    // lengths rise strictly.
    bool rackFree;
  };
  const Table tables[] = {{"bending both ways", Geometry(lengths, racks, bent), false},
                          {"strut lengths not rising", Geometry({300, 312, 312, 331}, racks, bent), false},
                          {"level across the rack travels", Geometry(lengths, racks, level), true},
                          {"level but for one cell", oneCell, false},
                          {"level, strut lengths not rising", Geometry({300, 312, 312, 331}, racks, level), false}};
  struct Ask {
    double length, rack;
  };
  // The points jump from one end of the table to the other, and many lie exactly on an ordinate or
  // beyond the range, where a search continued from the last cell could settle on the wrong side.
  const Ask asks[] = {{310, 3},    {312, 7},   {331, 25},  {340, 40},  {290, -40}, {300, -30}, {301, -29}, {312, -12},
                      {330.9, 24}, {305, -12}, {306, 0},   {325, -31}, {299, 26},  {318, 6.5}, {303, -11}, {320, 25}};
  for (const Table& t : tables) {
    for (int32_t hand : {velmora::ePosLH, velmora::ePosRH}) {
      for (int32_t corner : {velmora::ePosFL, velmora::ePosFR, velmora::ePosRL, velmora::ePosRR}) {
        SuspVariable v;
        v.SetSuspensionDataTables(t.geometry);
        v.SetHand(hand);
        v.SetPosition(corner);
        // Both prepared forms are made once per corner, after tables, hand and position are set,
        // and then serve every question below, so whatever place they remember carries over from
        // one to the next.
        const SuspVariable::PageCells cells = v.VelocityRatioCells();
        const SuspVariable::RatioLookup lookup = v.VelocityRatioLookup();
        EXPECT_EQ(lookup.RackFree(), t.rackFree) << t.name;
        // The second round begins where the first ended, at 320 and 25, so the first questions are
        // also asked from a used lookup and not only from a fresh one.
        for (int32_t round = 0; round < 2; ++round) {
          for (const Ask& a : asks) {
            // Comparing bit patterns is stricter than comparing doubles: it separates -0.0 from
            // 0.0 and allows no rounding difference.
            const uint64_t own = std::bit_cast<uint64_t>(v.VelocityRatio(a.length, a.rack));
            EXPECT_EQ(std::bit_cast<uint64_t>(cells(a.length, a.rack)), own)
                << "cells, " << t.name << ", hand " << hand << " corner " << corner << " at " << a.length << " "
                << a.rack;
            EXPECT_EQ(std::bit_cast<uint64_t>(lookup(a.length, a.rack)), own)
                << "lookup, " << t.name << ", hand " << hand << " corner " << corner << " at " << a.length << " "
                << a.rack;
          }
        }
      }
    }
  }
}

TEST(SuspVariable, RefreshMirrorsTheSteeringTableForTheOtherSide) {
  SuspVariable v;
  v.SetSteeringGeometryType(velmora::eSteeringGeometryUserDefined);
  v.SetSteerDataTable(SteeringRow({-20, 0, 20}, {-12, 0, 10}));
  // Refresh prepares the tables of both sides from the stored one. The position changes inside the
  // loop without another refresh, and each side still gets its own angles.
  v.Refresh();
  int32_t code = 0;
  // The other wheel's angle is the negated angle at the negated rack travel. At -20 the table is
  // read at 20, which gives 10 and so -10; at 20 it is read at -20, which gives -12 and so 12.
  const double expectedRight[] = {-10, 0, 12};
  const double expectedLeft[] = {-12, 0, 10};
  const double racks[] = {-20, 0, 20};
  for (int i = 0; i < 3; ++i) {
    v.SetPosition(velmora::ePosFR);
    EXPECT_EQ(v.RoadWheelAngle(0, racks[i], code), expectedRight[i]) << racks[i];
    v.SetPosition(velmora::ePosRL);
    EXPECT_EQ(v.RoadWheelAngle(0, racks[i], code), expectedLeft[i]) << racks[i];
  }
  v.SetHand(velmora::ePosRH);  // the stored table is now the right wheel's
  // Changing the hand swaps which side reads the stored angles and which reads the mirror, so the
  // tables are prepared again before the lookups.
  v.Refresh();
  v.SetPosition(velmora::ePosFR);
  EXPECT_EQ(v.RoadWheelAngle(0, -20, code), -12);
  v.SetPosition(velmora::ePosFL);
  EXPECT_EQ(v.RoadWheelAngle(0, -20, code), -10);
}

TEST(SuspVariable, RoadWheelAngleIsTheRackTravelUnlessUserDefined) {
  SuspVariable v;
  v.SetPosition(velmora::ePosFL);
  v.SetSteerDataTable(SteeringRow({-20, 0, 20}, {-12, 0, 10}));
  v.Refresh();
  // An arbitrary start value shows whether the call writes the code at all. With parallel steering
  // it does not, so a caller has to set the code before the call.
  int32_t code = 77;
  EXPECT_EQ(v.RoadWheelAngle(123, 7.5, code), 7.5);
  EXPECT_EQ(code, 77) << "the edge code is left as the caller set it";
  // No refresh follows the change of type, so the lookup has to work from the table prepared while
  // the steering was still parallel.
  v.SetSteeringGeometryType(velmora::eSteeringGeometryUserDefined);
  // Rack 10 is halfway between 0 and 20, so the angle is halfway between 0 and 10. Beyond the ends
  // the last angle is held, and the code tells which end was passed: 4 above the last rack travel,
  // 3 below the first.
  EXPECT_EQ(v.RoadWheelAngle(0, 10, code), 5);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(v.RoadWheelAngle(0, 35, code), 10);
  EXPECT_EQ(code, 4);
  EXPECT_EQ(v.RoadWheelAngle(0, -35, code), -12);
  EXPECT_EQ(code, 3);
}

TEST(SuspVariable, HandAndSteeringTypeRefuseValuesTheyDoNotTake) {
  SuspVariable v;
  // A hand is a side, left or right; a corner is refused even though it implies a side, and the
  // earlier hand stays.
  const Raised hand = Catch([&] { v.SetHand(velmora::ePosFL); });
  EXPECT_EQ(hand.number, velmora::err::kArgumentOutOfRange);
  EXPECT_EQ(hand.source, "SuspVariable.Hand");
  EXPECT_EQ(hand.description, "Invalid argument");
  EXPECT_EQ(v.Hand(), velmora::ePosLH);
  // The type is first moved off its default, so that the last check can tell a value that was kept
  // from one that was reset.
  v.SetSteeringGeometryType(velmora::eSteeringGeometryUserDefined);
  const Raised ackermann = Catch([&] { v.SetSteeringGeometryType(velmora::eSteeringGeometryAckermann); });
  EXPECT_EQ(ackermann.number, 380);
  // This error names the library as its source, not the class and property as the hand does.
  EXPECT_EQ(ackermann.source, "VelmoraCalc");
  EXPECT_EQ(ackermann.description, "Ackermann steering type not supported yet.");
  EXPECT_EQ(v.SteeringGeometryType(), velmora::eSteeringGeometryUserDefined);
}

TEST(SuspVariable, TablesConvertOrdinatesAndDisplacementPagesOnly) {
  SuspVariable v;
  // Each cell holds its own page number, so after conversion the value tells both which page it
  // came from and whether it was scaled.
  DoubleArray inches = Geometry({10, 11}, {-1, 0, 1}, [](int page, double, double) { return page; });
  v.SetSuspensionDataTables(inches, velmora::eUCDisplacement_in);
  const DoubleArray mm = v.SuspensionDataTables(velmora::eUCDisplacement_mm);
  for (int page = 1; page <= 12; ++page) {
    EXPECT_NEAR(mm(2, 0, page), 11 * 25.4, 1e-9) << page;
    EXPECT_NEAR(mm(0, 1, page), -25.4, 1e-9) << page;
    // Pages 1, 9 and 10 hold displacements and are scaled, so page 9 becomes 9 * 25.4 = 228.6. The
    // others hold angles or ratios and keep their numbers, while the ordinates are scaled on every
    // page.
    const bool displacement = page == 1 || page == 9 || page == 10;
    EXPECT_NEAR(mm(1, 2, page), displacement ? page * 25.4 : page, 1e-9) << page;
  }
  // Reading back in inches undoes the scaling on the same pages only: page 9 returns to 9, and
  // page 4 was never changed.
  const DoubleArray back = v.SuspensionDataTables(velmora::eUCDisplacement_in);
  EXPECT_NEAR(back(1, 2, 9), 9, 1e-12);
  EXPECT_NEAR(back(1, 2, 4), 4, 1e-12);

  v.SetSteerDataTable(SteeringRow({-1, 1}, {-3, 3}), velmora::eUCDisplacement_in);
  const DoubleArray steer = v.SteerDataTable(velmora::eUCDisplacement_mm);
  EXPECT_NEAR(steer(0, 2), 25.4, 1e-9);
  EXPECT_EQ(steer(1, 2), 3) << "angles are not converted";
}

TEST(SuspVariable, TablesWithOtherPageCountsAreResizedToTwelvePages) {
  SuspVariable v;
  DoubleArray ten = Geometry({300, 320}, {0}, [](int page, double, double) { return page; });
  // Only the last dimension, the pages, is cut here; the cells of pages 1 to 10 keep their values.
  ten.ReDimPreserve(10);
  v.SetSuspensionDataTables(ten);
  DoubleArray t = v.SuspensionDataTables();
  ASSERT_EQ(t.UBound(3), 12);
  // The setter keeps the pages it was given and fills the added ones with zeros, ordinates
  // included, so such a table can be stored but still needs its last two pages filled.
  EXPECT_EQ(t(1, 1, 10), 10);
  EXPECT_EQ(t(1, 1, 11), 0);
  EXPECT_EQ(t(2, 0, 12), 0) << "the added pages have no ordinates";
  DoubleArray fourteen = Geometry({300, 320}, {0}, [](int page, double, double) { return page; });
  fourteen.ReDimPreserve(14);
  v.SetSuspensionDataTables(fourteen);
  EXPECT_EQ(v.SuspensionDataTables().UBound(3), 12);
  // The rows start at 1, so there is no row 0 to hold the rack travels. Only the page count is
  // adjusted; a wrong lower bound raises error 9.
  DoubleArray fromOne(Bounds{1, 2}, Bounds{0, 1}, Bounds{0, 12});
  EXPECT_EQ(Catch([&] { v.SetSuspensionDataTables(fromOne); }).number, 9);
}

TEST(SuspVariable, WrittenAndReadBackIsEqualWithExactlyTheCurrentKeys) {
  testing_support::ScratchFolder dir;
  SuspVariable v;
  v.SetPosition(velmora::ePosRL);
  v.SetDescription("front geometry");
  v.SetHand(velmora::ePosRH);
  v.SetSteeringGeometryType(velmora::eSteeringGeometryUserDefined);
  v.SetSuspensionDataTables(SampleGeometry());
  v.SetSteerDataTable(SteeringRow({-20, 0, 20}, {-12, 0, 10}));
  ASSERT_TRUE(v.DataWrite(dir.File("g.svr")));
  // A successful write marks the component as saved.
  EXPECT_FALSE(v.IsDirty());
  const std::string text = testing_support::ReadBytes(dir.File("g.svr"));
  std::vector<std::string> keys;
  // A key is the text between an opening bracket and the next closing one. This relies on no value
  // in the file, the description among them, containing an opening bracket.
  for (std::size_t at = text.find('['); at != std::string::npos; at = text.find('[', at + 1))
    keys.push_back(text.substr(at + 1, text.find(']', at) - at - 1));
  std::vector<std::string> expected = {"DEC SEP",           "FILEVERSION",       "DESCRIPTION",
                                       "FILEPATH",          "HAND",              "STEERING GEOMETRY TYPE",
                                       "STRUT LENGTH COUNT", "RACK TRAVEL COUNT", "SUSPENSION DATA TYPE COUNT"};
  for (int k = 1; k <= 12; ++k) expected.push_back("SUSPENSION DATA TABLES PAGE " + std::to_string(k));
  expected.push_back("STEERING DATA TABLE");
  // Comparing whole lists checks the order as well and shows up any extra key. The position was
  // set above but is not among them, so it is not stored in the file.
  EXPECT_EQ(keys, expected);
  EXPECT_NE(text.find("[FILEVERSION]\tSUSPVAR 2.2\r\n"), std::string::npos);

  SuspVariable w;
  ASSERT_TRUE(w.DataRead(dir.File("g.svr")));
  EXPECT_FALSE(v.IsDifferent(w));
  EXPECT_FALSE(w.IsDirty());
  EXPECT_EQ(w.Hand(), velmora::ePosRH);
  EXPECT_EQ(w.Position(), 0) << "reading leaves the position alone";
  // Differences up to 3 decimal places are none.
  DoubleArray t = w.SuspensionDataTables();
  // A change of 0.0009 stays below the third decimal place, so setting the table again does not
  // mark the component as changed.
  t(2, 2, 5) += 0.0009;
  w.SetSuspensionDataTables(t);
  EXPECT_FALSE(w.IsDirty());
  // The cell is now 0.0029 above the value read from the file, and at least 0.002 away from the
  // stored one whether or not the previous small change was taken over.
  t(2, 2, 5) += 0.002;
  w.SetSuspensionDataTables(t);
  EXPECT_TRUE(w.IsDirty());
  EXPECT_TRUE(v.IsDifferent(w));
}

TEST(SuspVariable, ASteeringTableWithoutRackColumnsIsNotWritten) {
  SuspVariable v;
  v.SetSuspensionDataTables(SampleGeometry());
  // An upper bound of 0 for the columns leaves only the strut lengths and no angles.
  v.SetSteerDataTable(DoubleArray(Bounds{0, 2}, Bounds{0, 0}));
  const std::string text = v.State();
  EXPECT_EQ(text.find("STEERING DATA TABLE"), std::string::npos);
  SuspVariable w;
  w.SetState(text);
  const DoubleArray steer = w.SteerDataTable();
  // The two strut rows of the original are not restored: a missing steering field reads back as a
  // single zero cell.
  EXPECT_EQ(steer.UBound(1), 0);
  EXPECT_EQ(steer.UBound(2), 0);
  EXPECT_EQ(steer(0, 0), 0);
}

TEST(SuspVariable, Version1Point0BuildsThePagesFromTheLegacyTable) {
  SuspVariable v;
  ASSERT_TRUE(v.DataRead(DataFile("suspvar v1.0.svr")));
  EXPECT_EQ(v.Description(), "legacy rocker geometry");
  EXPECT_EQ(v.Filepath(), DataFile("suspvar v1.0.svr"));
  EXPECT_EQ(v.Hand(), velmora::ePosRH) << "the old hand code 2";
  // The rows are strut lengths 100, 110 and 120. Hub positions are summed back from the last row,
  // which is 0: each row adds its own velocity ratio times the gap to the next. That gives 0.5 *
  // 10 = 5, then 5 + 1 * 10 = 15.
  const DoubleArray t = v.SuspensionDataTables();
  ASSERT_EQ(t.UBound(1), 3);
  ASSERT_EQ(t.UBound(2), 1);
  const double hubs[] = {15, 5, 0};
  const double ratios[] = {1, 0.5, 0.5};
  const double cambers[] = {-1, -1.5, -2};
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(t(i, 1, 1), hubs[i - 1]) << i;
    // The old table has no anti-roll bar data, so the last page repeats the hub positions and page
    // 11 gets a ratio of 1.
    EXPECT_EQ(t(i, 1, 12), hubs[i - 1]) << i;
    EXPECT_EQ(t(i, 1, 11), 1) << i;
    EXPECT_EQ(t(i, 1, 2), ratios[i - 1]) << i;
    EXPECT_EQ(t(i, 1, 3), cambers[i - 1]) << i;
    EXPECT_EQ(t(i, 1, 8), 6) << i;
    EXPECT_EQ(t(i, 1, 9), 0) << i;
    for (int page = 1; page <= 12; ++page) EXPECT_EQ(t(i, 0, page), 90 + 10 * i) << page;
  }
  for (int page = 1; page <= 12; ++page) EXPECT_EQ(t(0, 1, page), 0) << "one rack column at 0, page " << page;
  EXPECT_EQ(v.SteerDataTable().UBound(2), 1) << "1.0 files have no steering table";
}

TEST(SuspVariable, Version1Point1ReadsTheLegacySteeringTable) {
  SuspVariable v;
  ASSERT_TRUE(v.DataRead(DataFile("suspvar v1.1.svr")));
  EXPECT_EQ(v.Hand(), velmora::ePosLH) << "no hand field";
  const DoubleArray steer = v.SteerDataTable();
  ASSERT_EQ(steer.UBound(1), 1);
  ASSERT_EQ(steer.UBound(2), 3);
  // The old steering table has one row for all strut lengths, so its length ordinate is 0.
  EXPECT_EQ(steer(1, 0), 0);
  const double racks[] = {-20, 0, 20};
  const double angles[] = {-12, 0, 10};
  for (int j = 1; j <= 3; ++j) {
    EXPECT_EQ(steer(0, j), racks[j - 1]);
    EXPECT_EQ(steer(1, j), angles[j - 1]);
  }
  const DoubleArray t = v.SuspensionDataTables();
  // The rows are 200 and 210 mm, both with a velocity ratio of 1.2, so the first hub position is
  // 1.2 * 10 = 12 above the last, which is 0.
  EXPECT_EQ(t(1, 1, 1), 12);
  EXPECT_EQ(t(2, 1, 1), 0);
  EXPECT_EQ(t(2, 1, 3), 0.4);
}

TEST(SuspVariable, Versions2Point0And2Point1MakeTheAntiRollBarPages) {
  for (const char* file : {"suspvar v2.0.svr", "suspvar v2.1.svr"}) {
    SuspVariable v;
    ASSERT_TRUE(v.DataRead(DataFile(file))) << file;
    const DoubleArray t = v.SuspensionDataTables();
    // The loops start at 0 so that the ordinates are checked too: the added pages need the same
    // ones as page 1, or validation would report them as unequal.
    for (int i = 0; i <= t.UBound(1); ++i)
      for (int j = 0; j <= t.UBound(2); ++j) {
        // Page 11 takes the ordinates of page 1 and a ratio of 1 in every other cell, while page
        // 12 is a plain copy of page 1.
        const bool ordinate = i == 0 || j == 0;
        EXPECT_EQ(t(i, j, 11), ordinate ? t(i, j, 1) : 1.0) << file << " " << i << "," << j;
        EXPECT_EQ(t(i, j, 12), t(i, j, 1)) << file << " " << i << "," << j;
      }
    EXPECT_EQ(t(1, 1, 10), 10) << file;
  }
  // The two versions differ in their steering table: the 2.0 file gives one strut row, the 2.1
  // file two.
  SuspVariable v20;
  v20.DataRead(DataFile("suspvar v2.0.svr"));
  EXPECT_EQ(v20.Hand(), velmora::ePosLH) << "the old hand code 1";
  EXPECT_EQ(v20.SteeringGeometryType(), velmora::eSteeringGeometryUserDefined);
  const DoubleArray steer20 = v20.SteerDataTable();
  EXPECT_EQ(steer20.UBound(1), 1);
  EXPECT_EQ(steer20(1, 3), 6);
  SuspVariable v21;
  v21.DataRead(DataFile("suspvar v2.1.svr"));
  const DoubleArray steer21 = v21.SteerDataTable();
  EXPECT_EQ(steer21.UBound(1), 2);
  EXPECT_EQ(steer21(2, 1), -12);
}

TEST(SuspVariable, Version2Point2ReadsAsWrittenAndAShortPageCountLeavesPagesEmpty) {
  testing_support::ScratchFolder dir;
  SuspVariable v;
  // The position is not in the file and the component is validated below, so it is set here.
  v.SetPosition(velmora::ePosFL);
  ASSERT_TRUE(v.DataRead(DataFile("suspvar v2.2.svr")));
  std::string status;
  EXPECT_TRUE(v.IsValid(status)) << status;
  const DoubleArray t = v.SuspensionDataTables();
  EXPECT_EQ(t(2, 3, 12), 15);
  EXPECT_EQ(t(1, 2, 11), 11.5);
  EXPECT_EQ(v.Hand(), velmora::ePosRH);

  std::string text = testing_support::ReadBytes(DataFile("suspvar v2.2.svr"));
  // Only the count is changed; the fields of pages 11 and 12 are still in the text. The reader
  // goes by the count and leaves those pages at zero.
  text.replace(text.find("TYPE COUNT]\t12"), 14, "TYPE COUNT]\t10");
  testing_support::WriteBytes(dir.File("ten.svr"), text);
  SuspVariable w;
  w.SetPosition(velmora::ePosFL);
  ASSERT_TRUE(w.DataRead(dir.File("ten.svr")));
  const DoubleArray u = w.SuspensionDataTables();
  EXPECT_EQ(u(1, 1, 10), 10);
  EXPECT_EQ(u(1, 1, 11), 0);
  EXPECT_EQ(u(1, 0, 12), 0);
  // The read succeeds all the same. It is validation that objects, since the last two pages have
  // neither ordinates nor an anti-roll bar ratio above 0.
  EXPECT_FALSE(w.IsValid(status));
}

TEST(SuspVariable, PagesWiderAndLongerThanTheCountsKeepOnlyTheCountsCellsInPlace) {
  // Each page's cells are placed by row and column: a page with more rows or columns than the counts say
  // gives the counts' cells only, each where the whole page has it.
  testing_support::ScratchFolder dir;
  const std::string whole = testing_support::ReadBytes(DataFile("suspvar v2.2.svr"));
  SuspVariable full;
  ASSERT_TRUE(full.DataRead(DataFile("suspvar v2.2.svr")));
  // The unchanged file gives the reference: every smaller table must agree with it cell by cell at
  // the same indexes.
  const DoubleArray all = full.SuspensionDataTables();
  struct Case {
    int32_t n, m;
  };
  // The first case is the whole file as a control. A count of 0 leaves only the ordinate row or
  // column, and that has to read without an error.
  for (const Case c : {Case{2, 3}, Case{1, 3}, Case{2, 2}, Case{1, 1}, Case{0, 2}, Case{2, 0}}) {
    SCOPED_TRACE(testing::Message() << "counts " << c.n << ", " << c.m);
    std::string text = whole;
    // The replaced lengths cover the key, the tab and the single digit, so nothing else in the
    // text moves. Each case starts again from the whole text.
    text.replace(text.find("[STRUT LENGTH COUNT]\t2"), 22, "[STRUT LENGTH COUNT]\t" + std::to_string(c.n));
    text.replace(text.find("[RACK TRAVEL COUNT]\t3"), 21, "[RACK TRAVEL COUNT]\t" + std::to_string(c.m));
    testing_support::WriteBytes(dir.File("part.svr"), text);
    SuspVariable v;
    ASSERT_TRUE(v.DataRead(dir.File("part.svr")));
    const DoubleArray t = v.SuspensionDataTables();
    // The bounds are asserted first, because the loops below index the table by the counts.
    ASSERT_EQ(t.UBound(1), c.n);
    ASSERT_EQ(t.UBound(2), c.m);
    ASSERT_EQ(t.UBound(3), 12);
    // Page 0 is not stored in the file, so it has to be zero whatever the counts are.
    for (int32_t k = 0; k <= 12; ++k)
      for (int32_t j = 0; j <= c.m; ++j)
        for (int32_t i = 0; i <= c.n; ++i)
          ASSERT_EQ(t(i, j, k), k == 0 ? 0.0 : all(i, j, k)) << "cell " << i << ", " << j << " of page " << k;
  }
}

TEST(SuspVariable, OtherVersionsAndOtherFileTypesAreRefusedWithoutChange) {
  testing_support::ScratchFolder dir;
  const std::string good = testing_support::ReadBytes(DataFile("suspvar v2.2.svr"));
  // These are a later main version, a later minor version and another component's file. Being
  // newer does not make a version readable.
  for (const char* version : {"SUSPVAR 3.0", "SUSPVAR 2.3", "BUMPRUBBER 2.0"}) {
    std::string text = good;
    text.replace(text.find("SUSPVAR 2.2"), 11, version);
    SuspVariable v;
    // The description marks the state before the read; if it survives, the version was checked
    // before any field was taken over.
    v.SetDescription("kept");
    const Raised r = Catch([&] { v.SetState(text); });
    EXPECT_EQ(r.number, velmora::err::kIncompatibleFileVersion) << version;
    EXPECT_EQ(r.description.rfind("SuspVariable", 0), 0u) << r.description;
    EXPECT_EQ(v.Description(), "kept");
  }
}

TEST(SuspVariable, BadHandOrSteeringTypeInAFileFailsTheRead) {
  const std::string good = testing_support::ReadBytes(DataFile("suspvar v2.2.svr"));
  struct Case {
    const char* from;
    const char* to;
    // The first two cases put a value into a field that its setter refuses. The third renames page
    // 7, so that a page within the count is not found.
    int number;
  } cases[] = {{"[HAND]\t9", "[HAND]\t3", velmora::err::kArgumentOutOfRange},
               {"[STEERING GEOMETRY TYPE]\t2", "[STEERING GEOMETRY TYPE]\t1", 380},
               {"[SUSPENSION DATA TABLES PAGE 7]", "[SUSPENSION DATA TABLES PAGE 77]", 9}};
  testing_support::RecordingSink sink;
  for (const Case& c : cases) {
    std::string text = good;
    text.replace(text.find(c.from), std::string(c.from).size(), c.to);
    SuspVariable v;
    const Raised r = Catch([&] { v.SetState(text); });
    EXPECT_EQ(r.number, c.number) << c.to;
    EXPECT_NE(r.source.find(".State"), std::string::npos) << r.source;
    // The field name is cut from the replacement text: "[HAND]" followed by a tab and 3 gives
    // HAND. The error has to quote it, so that a user can find the bad field.
    const std::string field = std::string(c.to).substr(1, std::string(c.to).find(']') - 1);
    // The missing page raises error 9, and no field name is required of its description here.
    if (c.number != 9) {
      EXPECT_NE(r.description.find("\"" + field + "\""), std::string::npos) << r.description;
    }
    EXPECT_EQ(v.StrutCount(), 1) << "a failed read changes nothing";
  }
}

TEST(SuspVariable, ALegacyTableWhoseHubPositionsPassSinglePrecisionIsRefused) {
  // The hub position is the velocity ratio integrated over the strut lengths: cells each within single
  // precision can give one beyond it, which the pages' file cannot hold. Such a read is refused and
  // changes nothing; one that stays within is read and written again.
  const std::string good = testing_support::ReadBytes(DataFile("suspvar v1.1.svr"));
  const std::string rows = "200\t1.2\t0.5\t1\t1\t1\t1\t1\r\n210\t1.2\t0.4\t1\t1\t1\t1\t1\r\n";
  ASSERT_NE(good.find(rows), std::string::npos);
  // The first hub position is the first velocity ratio times the gap to the second length. Single
  // precision ends near 3.4e38, so 1e37 * 10 = 1e38 is read, while 1e37 * 40 = 4e38 is refused.
  // Falling lengths with a negative ratio give the same sizes. An expected hub of 0 marks the
  // refused cases.
  struct Case {
    const char* first;   // strut length and velocity ratio of the first row
    const char* second;  // strut length of the second row
    double hub;          // the first row's hub position when it is read
  } cases[] = {{"200\t1e37", "210", 1e38},
               {"210\t-1e37", "200", 1e38},
               {"200\t3e38", "201", 3e38},
               {"200\t1e37", "240", 0},
               {"210\t-1e37", "170", 0},
               {"200\t5e36", "-1e38", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.first << " to " << c.second);
    std::string text = good;
    // The first text brings its own length and velocity ratio, the second only a length, so the
    // second row keeps its ratio of 1.2. As the last row it has a hub position of 0 and adds
    // nothing.
    text.replace(text.find(rows), rows.size(),
                 std::string(c.first) + "\t0.5\t1\t1\t1\t1\t1\r\n" + c.second + "\t1.2\t0.4\t1\t1\t1\t1\t1\r\n");
    SuspVariable v;
    v.SetDescription("kept");
    const Raised r = Catch([&] { v.SetState(text); });
    if (c.hub != 0) {
      ASSERT_EQ(r.number, 0) << r.description;
      const DoubleArray t = v.SuspensionDataTables();
      EXPECT_DOUBLE_EQ(t(1, 1, 1), c.hub);
      EXPECT_DOUBLE_EQ(t(1, 1, 12), c.hub);
      SuspVariable w;
      // Writing and reading again proves that the accepted value fits the file, which holds fewer
      // digits; hence the relative tolerance of one in a million.
      const Raised again = Catch([&] { w.SetState(v.State()); });
      ASSERT_EQ(again.number, 0) << again.description;
      EXPECT_NEAR(w.SuspensionDataTables()(1, 1, 1), c.hub, c.hub * 1e-6) << "written in single precision";
      continue;
    }
    EXPECT_EQ(r.number, 6) << r.description;
    EXPECT_NE(r.source.find(".State"), std::string::npos) << r.source;
    // The refusal names the field that was read and the page whose value does not fit, although
    // that value is not itself in the file.
    EXPECT_NE(r.description.find("\"SUSPVAR TABLE\""), std::string::npos) << r.description;
    EXPECT_NE(r.description.find("page 1"), std::string::npos) << r.description;
    EXPECT_EQ(v.Description(), "kept");
    EXPECT_EQ(v.StrutCount(), 1) << "a failed read changes nothing";
  }
  // Strut lengths that pass single precision only once converted to millimetres are refused as well.
  SuspVariable v;
  DoubleArray legacy(Bounds{0, 1}, Bounds{0, 7});
  // In inches both lengths fit single precision. In millimetres they are 2.54e38 and 5.08e38, and
  // the second is too large. The velocity ratios stay 0, so the hub positions play no part.
  legacy(0, 0) = 1e37;
  legacy(1, 0) = 2e37;
  EXPECT_EQ(Catch([&] { v.SetLegacyTable(legacy, velmora::eUCDisplacement_in); }).number, 6);
  EXPECT_EQ(v.StrutCount(), 1);
}

TEST(SuspVariable, LegacyTableInOtherUnitsConvertsTheStrutLengths) {
  SuspVariable v;
  DoubleArray legacy(Bounds{0, 1}, Bounds{0, 7});
  legacy(0, 0) = 10;
  legacy(1, 0) = 11;
  // With a ratio of 1 the hub position equals the gap between the lengths, 1 in or 25.4 mm, so a
  // missed conversion shows in the pages as well as in the ordinates.
  legacy(0, 1) = legacy(1, 1) = 1;
  v.SetLegacyTable(legacy, velmora::eUCDisplacement_in);
  const DoubleArray t = v.SuspensionDataTables();
  EXPECT_NEAR(t(2, 0, 5), 279.4, 1e-9);
  EXPECT_NEAR(t(1, 1, 1), 25.4, 1e-9);
  // Four columns are too few for a legacy table, which needs columns 0 to 7; the narrow one raises
  // error 9.
  DoubleArray narrow(Bounds{0, 1}, Bounds{0, 3});
  EXPECT_EQ(Catch([&] { v.LegacyTableToPages(narrow); }).number, 9);
}

TEST(SuspVariable, ValidationReportsEachProblemOnce) {
  // Each case spoils one thing in a valid geometry. The limits themselves are outside the range,
  // so an anti-dive of exactly 45, an anti-roll of exactly -90 and a velocity ratio of exactly 0
  // all fail. The ordinate case changes one page only, where the others change all twelve alike.
  struct Case {
    const char* name;
    std::function<void(DoubleArray&)> spoil;
    const char* line;
  } cases[] = {
      {"no zero rack", [](DoubleArray& t) { for (int k = 1; k <= 12; ++k) t(0, 2, k) = 5; },
       "* Input suspension data tables don't contain a 0 rack steer ordinate value\r\n"},
      {"strut lengths", [](DoubleArray& t) { for (int k = 1; k <= 12; ++k) t(3, 0, k) = 305; },
       "* Column Strut Length is not monotonic Positive\r\n"},
      {"ordinates", [](DoubleArray& t) { t(0, 3, 6) = 21; }, "* Rack Travel ordinate values must be equal on all tables\r\n"},
      {"hub", [](DoubleArray& t) { t(3, 2, 1) = 50; }, "* Column Hub Position is not monotonic Negative\r\n"},
      {"anti-dive", [](DoubleArray& t) { t(1, 3, 4) = 45; },
       "* Anti-dive angle magnitude must be greater than -45 and less than  45\r\n"},
      {"anti-roll", [](DoubleArray& t) { t(1, 1, 8) = -90; },
       "* Anti-roll angle magnitude must be greater than -90 and less than  90\r\n"},
      {"velocity ratio", [](DoubleArray& t) { t(1, 2, 2) = 0; }, "* Velocity ratio must be greater than  0\r\n"},
  };
  for (const Case& c : cases) {
    SuspVariable v;
    v.SetPosition(velmora::ePosFL);
    DoubleArray t = SampleGeometry();
    c.spoil(t);
    v.SetSuspensionDataTables(t);
    std::string status = "untouched";
    EXPECT_FALSE(v.IsValid(status)) << c.name;
    EXPECT_NE(status.find(c.line), std::string::npos) << c.name << "\n" << status;
    // The first and last places of the message are the same only if it appears once, although a
    // bad ordinate is present on all twelve pages.
    EXPECT_EQ(status.find(c.line), status.rfind(c.line)) << c.name;
  }
  // Only the first strut-length row is tested against the value limits.
  SuspVariable v;
  DoubleArray t = SampleGeometry();
  // A velocity ratio of 0 and an anti-dive of 60 would both be reported in row 1. In rows 2 and 3
  // they pass, so a valid result does not promise that every cell is within the limits.
  t(2, 2, 2) = 0;
  t(3, 1, 4) = 60;
  v.SetSuspensionDataTables(t);
  std::string status = "untouched";
  EXPECT_TRUE(v.IsValid(status));
  EXPECT_EQ(status, "untouched");
}

TEST(SuspVariable, UserDefinedSteeringIsValidatedByCorner) {
  SuspVariable v;
  v.SetSuspensionDataTables(SampleGeometry());
  v.SetSteeringGeometryType(velmora::eSteeringGeometryUserDefined);
  // The rack travels pass from -10 to 10 without a 0 between them. No refresh is called in this
  // test, so validation looks at the stored table.
  v.SetSteerDataTable(SteeringRow({-10, 10}, {-5, 5}));
  std::string status;
  // The position decides the wording: the same table at a rear corner is reported as rear
  // steering.
  v.SetPosition(velmora::ePosRR);
  EXPECT_FALSE(v.IsValid(status));
  EXPECT_NE(status.find("* Rear Steering data table doesn't contain a 0 rack steer ordinate value\r\n"),
            std::string::npos);
  // The single rack travel is 0, so the zero check is met and the count is what fails.
  v.SetSteerDataTable(SteeringRow({0}, {0}));
  v.SetPosition(velmora::ePosFR);
  EXPECT_FALSE(v.IsValid(status));
  EXPECT_NE(status.find("* Steer Data Table Rack Travel ordinate count must be greater than  1\r\n"), std::string::npos);
  // The angle rises from -5 to 1 and then falls to 0; one falling step is enough to fail the row.
  v.SetSteerDataTable(SteeringRow({-10, 0, 10}, {-5, 1, 0}));
  EXPECT_FALSE(v.IsValid(status));
  EXPECT_NE(status.find("* Row Road Wheel Angle is not monotonic Positive\r\n"), std::string::npos);
  v.SetSteerDataTable(SteeringRow({-10, 0, 10}, {-5, 0, 5}));
  // The text still holds the messages of the checks above, so it is reset before the passing one.
  status = "untouched";
  EXPECT_TRUE(v.IsValid(status)) << status;
}

TEST(SuspVariable, CloneKeepsDataPositionAndDirtiness) {
  SuspVariable v;
  v.SetPosition(velmora::ePosRR);
  v.SetSuspensionDataTables(SampleGeometry());
  v.SetSteeringGeometryType(velmora::eSteeringGeometryUserDefined);
  v.SetSteerDataTable(SteeringRow({-20, 0, 20}, {-12, 0, 10}));
  v.Refresh();
  auto c = v.Clone();
  EXPECT_FALSE(v.IsDifferent(*c));
  EXPECT_EQ(c->Position(), velmora::ePosRR);
  EXPECT_TRUE(c->IsDirty());
  int32_t code = 0;
  // The clone answers without a refresh of its own, which a copy of the stored table alone could
  // not promise.
  EXPECT_EQ(c->RoadWheelAngle(0, 20, code), v.RoadWheelAngle(0, 20, code)) << "the clone is refreshed";
  // The clone was changed, as its source was; now the source is clean, and so is a new clone. The
  // flag is copied, not set by cloning.
  v.SetIsDirty(false);
  EXPECT_FALSE(v.Clone()->IsDirty());
}

TEST(SuspVariable, ZeroRackOrdinateIsFoundWithinATolerance) {
  SuspVariable v;
  // The middle ordinate misses 0 by 0.0005 and is still taken as the zero column. The index counts
  // from 1, as the table's columns do, so it is 2.
  v.SetSuspensionDataTables(Geometry({300, 320}, {-10, 0.0005, 10}, SampleValue));
  int32_t index = 0;
  EXPECT_TRUE(v.FindZeroRackOrdinate(index));
  EXPECT_EQ(index, 2);
  v.SetSuspensionDataTables(Geometry({300, 320}, {-30, -10, 10, 30}, SampleValue));
  EXPECT_FALSE(v.FindZeroRackOrdinate(index));
  // When nothing is found the index ends one past the four rack columns, so it must not be used to
  // address the table unless the call returned true.
  EXPECT_EQ(index, 5);
}
