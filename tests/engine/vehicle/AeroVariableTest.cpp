// The aero map: the clamped lookup, front-wing deltas and units; its file in the current, the older
// tagged and the first-generation layouts; comparison, validation and self-tests.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "ComponentFieldWalk.h"
#include "TestSupport.h"
#include "foundation/EngineErrors.h"
#include "foundation/MLibDataClass.h"
#include "foundation/MMaths.h"
#include "platform/Error.h"
#include "vehicle/AeroVariable.h"

using namespace velmora;
using platform::Bounds;

namespace {

// The path comes from this source file's own location, so the fixture folder has to stay beside
// it; moving the test without its data folder breaks the tests that read a fixture.
const std::filesystem::path kHere = std::filesystem::path(__FILE__).parent_path();

std::string Fixture(const std::string& name) { return (kHere / "data" / "aero" / name).string(); }

// Three steps up from tests/engine/vehicle lead to the root of the tree (vehicle to engine, engine
// to tests, tests to the root), and the references lie below engine there. The count has to change
// if this file moves to another depth.
std::filesystem::path ReferenceFolder() {
  return kHere.parent_path().parent_path().parent_path() / "engine" / "selftest" / "reference";
}

// The coefficients start at -1 so that an output the lookup never wrote stands out. Starting at 0
// would hide that in the tests that expect zeros from a new map.
struct Coeffs {
  double cz = -1, cx = -1, balance = -1;
  bool clipped = false;
};

// Gathers the four output arguments of the lookup into one value, so that a test can compare a
// whole answer. It does not refresh the map: a caller that changed the tables must do so first.
Coeffs Lookup(const AeroVariable& map, double front, double rear) {
  Coeffs c;
  map.AeroCoeffsAtRideHeights(front, rear, c.cz, c.cx, c.balance, c.clipped);
  return c;
}

class AeroVariableTest : public ::testing::Test {
protected:
  // The sample is refreshed here because the lookup works on what Refresh prepares from the
  // tables. Tests that create a sample of their own get it unrefreshed and must refresh it before
  // looking anything up.
  AeroVariableTest() : sample_(AeroVariable::CreateSampleAeroVariable1()) { sample_->Refresh(); }

  // Declared before the sample, so the decimal point is already in force when the sample is
  // created and stays so until after it is destroyed.
  testing_support::DecimalSeparatorScope dot_{'.'};
  testing_support::ScratchFolder dir_;
  std::unique_ptr<AeroVariable> sample_;
};

}  // namespace

// Checks the bilinear lookup at points whose answer can be worked out by hand from the corner
// values of the sample, and that the clipped flag is raised when either ride height had to be
// clamped.
TEST_F(AeroVariableTest, LookupInterpolatesAndClampsEachRideHeight) {
  // Sample map: front ordinates 0 and 5 mm, rear ordinates 0, 5 and 10 mm.
  struct Case {
    double front, rear;
    double cz, cx, balance;
    bool clipped;
  };
  // The first case is the middle of the cell with fronts 0 and 5 and rears 5 and 10, so each
  // coefficient is the plain mean of its four corners: lift is (2.5 + 2.2 + 2.3 + 2.1) / 4 =
  // 2.275. Front 9 with rear 2.5 is clamped to front 5 and lies half way between rears 0 and 5,
  // giving (2.6 + 2.3) / 2 = 2.45. Points exactly on the first or last ordinate count as inside.
  const Case cases[] = {
      {2.5, 7.5, (2.5 + 2.2 + 2.3 + 2.1) / 4, (0.6 + 0.5 + 0.61 + 0.7) / 4, (1.5 + 1.5 + 1.6 + 1.1) / 4, false},
      {0, 0, 2.7, 0.6, 2.5, false},  // on the first ordinates
      {5, 10, 2.1, 0.7, 1.1, false}, // on the last ones
      {5, 5, 2.3, 0.61, 1.6, false},
      {9, 2.5, 2.45, 0.605, 1.35, true},    // front above: the last front row, rear still interpolated
      {-3, 5, 2.5, 0.6, 1.5, true},          // front below
      {2.5, 12, 2.15, 0.6, 1.3, true},       // rear above
      {0, -1, 2.7, 0.6, 2.5, true},          // rear below
      {20, -20, 2.6, 0.6, 1.1, true},        // both outside
  };
  for (const Case& c : cases) {
    const Coeffs got = Lookup(*sample_, c.front, c.rear);
    // The tolerance covers rounding in the interpolation and nothing more; the expected sums are
    // themselves floating-point results.
    EXPECT_NEAR(got.cz, c.cz, 1e-12) << c.front << " " << c.rear;
    EXPECT_NEAR(got.cx, c.cx, 1e-12) << c.front << " " << c.rear;
    EXPECT_NEAR(got.balance, c.balance, 1e-12) << c.front << " " << c.rear;
    EXPECT_EQ(got.clipped, c.clipped) << c.front << " " << c.rear;
  }
}

// Guards against finding the cell once on the first page and using it for the others. The pages
// get different rear ordinates and values that are linear in both heights, which bilinear
// interpolation reproduces at any point inside.
TEST_F(AeroVariableTest, EachCoefficientIsLookedUpOnItsOwnPagesRideHeights) {
  // Lift and balance on rear ride heights 0 and 10 mm, drag on 0 and 20 mm (fronts 0 and 10 mm on all):
  // lift = front + rear, drag = front + 2 × rear on its own rear heights, balance = 100 - front.
  platform::DoubleArray table(Bounds{0, 2}, Bounds{0, 2}, Bounds{0, 3});
  // On each page column 0 holds the front ordinates and row 0 the rear ones, with the values from
  // (1, 1) on. Page 1 is lift, page 2 drag and page 3 balance; page 0 stays unfilled.
  for (int32_t p = 1; p <= 3; ++p) {
    for (int32_t i = 1; i <= 2; ++i) table(i, 0, p) = 10.0 * (i - 1);
    for (int32_t j = 1; j <= 2; ++j) table(0, j, p) = (p == 2 ? 20.0 : 10.0) * (j - 1);
    for (int32_t i = 1; i <= 2; ++i)
      for (int32_t j = 1; j <= 2; ++j) {
        const double front = table(i, 0, p);
        const double rear = table(0, j, p);
        // At front 5 and rear 5 these give lift 10, drag 15 and balance 95. A lookup that placed
        // drag by the lift page's rear heights would take rear 5 as half way and answer 5 + 2 × 10
        // = 25.
        table(i, j, p) = p == 1 ? front + rear : p == 2 ? front + 2 * rear : 100 - front;
      }
  }
  AeroVariable map;
  map.SetAeroDataTables(table);
  map.Refresh();
  // The points lie inside the ordinates of all three pages, so no clamping can disturb the
  // comparison. Only the first pair names its type; the braces after it are converted to that.
  for (const auto& [front, rear] : {std::pair{5.0, 5.0}, {2.5, 7.5}, {10.0, 0.0}}) {
    const Coeffs got = Lookup(map, front, rear);
    EXPECT_DOUBLE_EQ(got.cz, front + rear) << front << " " << rear;
    EXPECT_DOUBLE_EQ(got.cx, front + 2 * rear) << front << " " << rear;
    EXPECT_DOUBLE_EQ(got.balance, 100 - front) << front << " " << rear;
  }
  // With the drag page's heights made the others', the same map answers as before on them.
  for (int32_t j = 1; j <= 2; ++j) table(0, j, 2) = 10.0 * (j - 1);
  // The altered array has to be handed over and refreshed again, since changing the test's own
  // copy does not by itself prepare the map for a lookup.
  map.SetAeroDataTables(table);
  map.Refresh();
  const Coeffs shared = Lookup(map, 5, 5);
  EXPECT_DOUBLE_EQ(shared.cz, 10);
  // Rear 5 is now the middle of 0 and 10, while the drag values at front 5 are still 5 and 45, so
  // the answer is their mean, 25.
  EXPECT_DOUBLE_EQ(shared.cx, 5 + 2 * 5 * 2);  // the drag values were made on 0 and 20 mm
  EXPECT_DOUBLE_EQ(shared.balance, 95);
}

namespace {

/// A map of `fronts` front and `rears` rear ride heights [mm] whose three pages curve in both (no cell answers as
/// another does), the same ordinates on every page.
platform::DoubleArray CurvedMapTables(const std::vector<double>& fronts, const std::vector<double>& rears) {
  // The sizes become signed 32-bit numbers because the arrays are indexed that way. The vectors
  // count from 0 and the table's ordinates from 1, hence the i - 1 and j - 1 below.
  const auto n = static_cast<int32_t>(fronts.size());
  const auto m = static_cast<int32_t>(rears.size());
  platform::DoubleArray table(Bounds{0, n}, Bounds{0, m}, Bounds{0, 3});
  for (int32_t p = 1; p <= 3; ++p) {
    for (int32_t i = 1; i <= n; ++i) table(i, 0, p) = fronts[i - 1];
    for (int32_t j = 1; j <= m; ++j) table(0, j, p) = rears[j - 1];
    for (int32_t i = 1; i <= n; ++i)
      for (int32_t j = 1; j <= m; ++j) {
        const double f = fronts[i - 1];
        const double r = rears[j - 1];
        // Squares and products of the two heights make neighbouring cells disagree, so an answer
        // taken from the wrong cell shows up. At front 10 and rear 20 the pages hold 2.8, 0.89 and
        // 44.8.
        table(i, j, p) = p == 1 ? 2.0 + 0.01 * f * f - 0.003 * f * r + 0.02 * r
                         : p == 2 ? 0.6 + 0.0007 * r * r + 0.001 * f
                                  : 45.0 + 0.3 * f - 0.2 * r + 0.004 * f * r;
      }
  }
  return table;
}

/// The lookup as the general interpolation gives it: each ride height clamped to the ordinates of the map's first
/// page, then each page interpolated on its own.
Coeffs InterpolatedLookup(const platform::DoubleArray& table, double front, double rear) {
  // Index 0 is taken by the ordinates, so each upper bound is also the number of ride heights in
  // that direction.
  const int32_t n = table.UBound(1);
  const int32_t m = table.UBound(2);
  // The interpolation is called with the rear height first, so rows and columns are swapped,
  // ordinates included. Page 0 holds nothing to interpolate and is left out.
  platform::DoubleArray turned(Bounds{0, m}, Bounds{0, n}, Bounds{1, 3});
  for (int32_t p = 1; p <= 3; ++p)
    for (int32_t i = 0; i <= n; ++i)
      for (int32_t j = 0; j <= m; ++j) turned(j, i, p) = table(i, j, p);
  Coeffs c;
  double f = front;
  double r = rear;
  // The comma keeps the clamped height and the flag under the same condition. With fronts from 10
  // to 41, a front of 100 becomes 41 and the answer is marked as clipped. Just the first and last
  // ordinates are compared, so a map whose heights fall in between is clamped to its ends and not
  // to its largest value.
  if (f > table(n, 0, 1)) f = table(n, 0, 1), c.clipped = true;
  if (f < table(1, 0, 1)) f = table(1, 0, 1), c.clipped = true;
  if (r > table(0, m, 1)) r = table(0, m, 1), c.clipped = true;
  if (r < table(0, 1, 1)) r = table(0, 1, 1), c.clipped = true;
  int32_t status = 0;
  c.cz = MMaths::InterpolatePageDbl(turned, 1, r, f, m, n, status);
  c.cx = MMaths::InterpolatePageDbl(turned, 2, r, f, m, n, status);
  c.balance = MMaths::InterpolatePageDbl(turned, 3, r, f, m, n, status);
  return c;
}

}  // namespace

TEST_F(AeroVariableTest, LookupsInTurnAnswerAsTheInterpolationWhereverTheLastOneLay) {
  // Ride heights walked up and down across several cells at a time, on ordinates, inside one cell and beyond both
  // ends: each lookup starts its search where the last one ended and must find the interpolation's cell all the
  // same. The second map's front heights fall between its second and third ordinates, where a search that starts
  // from the interval it last found ends in another one than the interpolation's.
  struct Map {
    const char* what;
    std::vector<double> fronts, rears;
  };
  // In the second map a front height of 25 lies between 10 and 30, between 30 and 20, and between
  // 20 and 40. Which of these intervals is used depends on how the search runs, so this map tells
  // a remembered start apart from a fresh search.
  const Map maps[] = {
      {"rising unevenly", {10, 14, 15, 22, 30, 41}, {20, 24, 31, 33, 40, 52, 60}},
      {"front heights falling once", {10, 30, 20, 40}, {20, 40, 60}},
  };
  // The order is part of the test, as each point sets the start for the next. The walk repeats a
  // point, jumps from beyond one end to beyond the other, and touches ordinates; sorting the list
  // or dropping points would lose some of those moves.
  const std::pair<double, double> walk[] = {
      {12, 22},   {13, 23},   {35, 55},  {11, 21},   {22, 33},  {22, 33},  {25, 35},  {14.5, 31.5}, {40.9, 59.9},
      {10, 20},   {41, 60},   {0, 100},  {16, 34},   {100, 0},  {29.99, 52.01}, {15, 24}, {10.0001, 59.9999},
      {36, 45},   {21, 50},   {35, 45},  {25, 45},   {5, 25},   {37, 26},  {18, 58},  {33, 39},
  };
  for (const Map& m : maps) {
    const platform::DoubleArray table = CurvedMapTables(m.fronts, m.rears);
    // One map serves the whole walk. Creating it inside the inner loop would start each lookup
    // afresh and leave the remembered cell untested.
    AeroVariable map;
    map.SetAeroDataTables(table);
    map.Refresh();
    for (const auto& [front, rear] : walk) {
      // The expected answer is worked out from the tables alone and keeps nothing from one point
      // to the next, so it does not depend on the walk.
      const Coeffs want = InterpolatedLookup(table, front, rear);
      const Coeffs got = Lookup(map, front, rear);
      // Bit for bit: the lap's aero loads are the interpolation's.
      EXPECT_EQ(got.cz, want.cz) << m.what << " at " << front << " " << rear;
      EXPECT_EQ(got.cx, want.cx) << m.what << " at " << front << " " << rear;
      EXPECT_EQ(got.balance, want.balance) << m.what << " at " << front << " " << rear;
      EXPECT_EQ(got.clipped, want.clipped) << m.what << " at " << front << " " << rear;
    }
  }
}

TEST_F(AeroVariableTest, ALookupOnACellThatIsNoNumberRaisesTheInterpolationsError) {
  const std::vector<double> fronts{10, 20, 30};
  const std::vector<double> rears{20, 40, 60};
  platform::DoubleArray table = CurvedMapTables(fronts, rears);
  // Row 3 and column 3 stand for front 30 and rear 60. Only the cell between fronts 20 and 30 and
  // rears 40 and 60 has this corner, and only on the drag page.
  table(3, 3, 2) = std::numeric_limits<double>::infinity();  // drag at the highest front and rear heights
  AeroVariable map;
  map.SetAeroDataTables(table);
  map.Refresh();
  // The cell next to it answers; the cells that reach the value raise the interpolation's overflow, and the
  // lookup after them answers again.
  EXPECT_EQ(Lookup(map, 12, 22).cx, InterpolatedLookup(table, 12, 22).cx);
  // Front 25 and rear 50 lie in the middle of the cell with the infinite corner; the next line
  // asks for the corner itself.
  EXPECT_EQ(testing_support::ErrorNumberOf([&] { Lookup(map, 25, 50); }), platform::err::kOverflow);
  EXPECT_EQ(testing_support::ErrorNumberOf([&] { Lookup(map, 30, 60); }), platform::err::kOverflow);
  // This point lies in the first cell, away from the infinite corner. It shows that a lookup left
  // by an error does not spoil the search of the one that follows.
  EXPECT_EQ(Lookup(map, 15, 30).cz, InterpolatedLookup(table, 15, 30).cz);
}

// A new map has 0 as its one ride height in each direction, so the point (0, 0) is on it and other
// heights are clamped to it. The values are zero either way, which leaves the flag to tell the
// cases apart.
TEST_F(AeroVariableTest, NewMapLooksUpZerosAndIsInvalid) {
  AeroVariable map;
  for (const auto& [front, rear, clipped] : {std::tuple{0.0, 0.0, false}, {10.0, 0.0, true}, {0.0, -1.0, true}}) {
    const Coeffs got = Lookup(map, front, rear);
    EXPECT_EQ(got.cz, 0);
    EXPECT_EQ(got.cx, 0);
    EXPECT_EQ(got.balance, 0);
    EXPECT_EQ(got.clipped, clipped) << front << " " << rear;
  }
  std::string status;
  EXPECT_FALSE(map.IsValid(status));
  // The report is a heading, a rule of dashes and one line for each finding, each ended by CR LF.
  // The whole text is compared, so a further finding would fail the test too.
  EXPECT_EQ(status, "AeroVariable Data\r\n----------------\r\n* Front and rear ride height count must be at least 1\r\n");
}

TEST_F(AeroVariableTest, FrontWingDeltasFollowTheAngleFromTheReference) {
  // Reference 2.1; rates Cx 3.1, CzF 4.1, CzR 5.1.
  for (const auto& [angle, steps] : {std::pair{2.1, 0.0}, {3.1, 1.0}, {1.1, -1.0}}) {
    sample_->SetFrontWingAngle(angle);
    sample_->Refresh();
    EXPECT_NEAR(sample_->FrontWingDeltaCx(), 3.1 * steps, 1e-12) << angle;
    EXPECT_NEAR(sample_->FrontWingDeltaCzf(), 4.1 * steps, 1e-12) << angle;
    EXPECT_NEAR(sample_->FrontWingDeltaCzr(), 5.1 * steps, 1e-12) << angle;
  }
  // The angle is no part of the data: it survives a read and takes no part in the comparison.
  sample_->SetFrontWingAngle(7);
  // The state of a new map replaces the sample's data, after which the two maps differ in the
  // angle alone. That makes the comparison below a test of the angle and of nothing else.
  sample_->SetState(AeroVariable().State());
  EXPECT_EQ(sample_->FrontWingAngle(), 7);
  AeroVariable other;
  EXPECT_FALSE(sample_->IsDifferent(other));
}

// Covers both directions: the sample's millimetres read in inches, and a table given in inches
// read back in millimetres. Coefficients and the corner cell must come through untouched, so they
// are compared exactly.
TEST_F(AeroVariableTest, TablesConvertTheirOrdinatesOnly) {
  const platform::DoubleArray inches = sample_->AeroDataTables(eUCDisplacement_in);
  // The second front ordinate is 5 mm, so it must read as about 0.19685 in.
  EXPECT_NEAR(inches(2, 0, 1), 5 / 25.4, 1e-12);
  EXPECT_NEAR(inches(0, 3, 3), 10 / 25.4, 1e-12);
  EXPECT_EQ(inches(2, 2, 2), 0.61);

  AeroVariable map;
  platform::DoubleArray table(Bounds{0, 3}, Bounds{0, 2}, Bounds{0, 3});
  for (int32_t p = 1; p <= 3; ++p) {
    for (int32_t i = 1; i <= 3; ++i) table(i, 0, p) = i;        // [in]
    for (int32_t j = 1; j <= 2; ++j) table(0, j, p) = 2 * j;    // [in]
    // The corner belongs to neither row nor column of ordinates. It is set to a value other than
    // zero because a zero would look the same after a conversion.
    table(0, 0, p) = 0.5;
    table(3, 2, p) = 10 * p;
  }
  // A mark on page 0, which the lookup does not use, to show that the whole array is carried and
  // not just the three pages of coefficients.
  table(1, 1, 0) = 99;
  map.SetAeroDataTables(table, eUCDisplacement_in);
  const platform::DoubleArray mm = map.AeroDataTables();
  EXPECT_EQ(mm.UBound(1), 3);
  EXPECT_EQ(mm.UBound(2), 2);
  EXPECT_NEAR(mm(3, 0, 2), 3 * 25.4, 1e-9);
  EXPECT_NEAR(mm(0, 2, 3), 4 * 25.4, 1e-9);
  EXPECT_EQ(mm(3, 2, 3), 30);
  EXPECT_EQ(mm(0, 0, 1), 0.5);
  EXPECT_EQ(mm(1, 1, 0), 99);
  map.Refresh();
  // The last ordinates, 3 in and 4 in, are asked for in millimetres, the lookup's own unit; the
  // lift stored there is 10 × 1.
  EXPECT_NEAR(Lookup(map, 3 * 25.4, 4 * 25.4).cz, 10, 1e-12);
  // An array with one dimension has no columns or pages, and handing it over must raise an error
  // at once and not at the next Refresh.
  EXPECT_EQ(testing_support::ErrorNumberOf([&] { map.SetAeroDataTables(platform::DoubleArray(Bounds{0, 2})); }),
            platform::err::kSubscriptOutOfRange);
}

TEST_F(AeroVariableTest, LookupNeedsTheRefreshOfTheTablesItReads) {
  // Five rows and columns, against the three rows and four columns that the last Refresh saw. The
  // lookup must raise an error and not answer from a mixture of old and new.
  platform::DoubleArray bigger(Bounds{0, 4}, Bounds{0, 4}, Bounds{0, 3});
  sample_->SetAeroDataTables(bigger);
  EXPECT_EQ(testing_support::ErrorNumberOf([&] { Lookup(*sample_, 1, 1); }), platform::err::kSubscriptOutOfRange);
  sample_->Refresh();
  EXPECT_FALSE(Lookup(*sample_, 0, 0).clipped);
  // Fewer than four pages cannot make the lookup map.
  sample_->SetAeroDataTables(platform::DoubleArray(Bounds{0, 2}, Bounds{0, 2}, Bounds{0, 2}));
  // The third dimension ends at 2, so there is no balance page. The tables are accepted when
  // handed over, and the error comes from Refresh.
  EXPECT_EQ(testing_support::ErrorNumberOf([&] { sample_->Refresh(); }), platform::err::kSubscriptOutOfRange);
}

TEST_F(AeroVariableTest, WritesTheSampleInTheReferenceLayout) {
  const std::string reference = testing_support::ReadBytes((ReferenceFolder() / "ref self test ext aero.ext").string());
  // Stops the test if nothing was read, so that the writer is not compared with an empty text.
  ASSERT_FALSE(reference.empty());
  // The writer ends the file with a line break of its own.
  ASSERT_TRUE(sample_->DataWrite(dir_.File("sample.ext")));
  EXPECT_EQ(testing_support::ReadBytes(dir_.File("sample.ext")), reference);
  EXPECT_EQ(sample_->Filepath(), dir_.File("sample.ext"));
  // The sample given in inches holds the same map.
  auto inches = AeroVariable::CreateSampleAeroVariable2();
  // This comparison allows the field tolerances; the exact bytes of the converted map are checked
  // against a reference of its own below.
  EXPECT_FALSE(inches->IsDifferent(*sample_));
  ASSERT_TRUE(inches->DataWrite(dir_.File("inches.ext")));
  EXPECT_EQ(testing_support::ReadBytes(dir_.File("inches.ext")),
            testing_support::ReadBytes((ReferenceFolder() / "ref self test ext aero2.ext").string()));
}

// Two fixtures hold the same map in two layouts. The current one is checked value by value, the
// older one by comparison with it, and then the older one is written to show that saving changes
// the layout to the current one.
TEST_F(AeroVariableTest, ReadsTheCurrentAndTheOlderTaggedLayoutAlike) {
  AeroVariable current;
  ASSERT_TRUE(current.DataRead(Fixture("map-2.0.ext")));
  EXPECT_EQ(current.Filepath(), Fixture("map-2.0.ext"));  // the file's own path field is information only
  EXPECT_EQ(current.Description(), "wing map");
  EXPECT_EQ(current.FrontWingAngleRef(), 10);
  EXPECT_EQ(current.FrontWingCzfRate(), 0.02);
  EXPECT_EQ(current.FrontWingCzrRate(), -0.01);
  EXPECT_EQ(current.FrontWingCxRate(), 0.005);
  EXPECT_TRUE(current.IsValid());
  current.Refresh();
  // Front 40 and rear 50 are ordinates of the map, so the stored values come back without
  // interpolation and can be compared exactly.
  const Coeffs at = Lookup(current, 40, 50);
  EXPECT_EQ(at.cz, 3);
  EXPECT_EQ(at.cx, 1);
  EXPECT_EQ(at.balance, 46);

  AeroVariable older;
  ASSERT_TRUE(older.DataRead(Fixture("map-1.2.ext")));
  EXPECT_FALSE(older.IsDifferent(current));
  EXPECT_FALSE(older.IsDirty());
  const platform::DoubleArray t = older.AeroDataTables();
  EXPECT_EQ(t.UBound(1), 2);  // front ride heights 20 and 40
  EXPECT_EQ(t.UBound(2), 3);  // rear ride heights 30, 50 and 70
  EXPECT_EQ(t(2, 3, 1), 3.1);
  ASSERT_TRUE(older.DataWrite(dir_.File("upgraded.ext")));
  const std::string written = testing_support::ReadBytes(dir_.File("upgraded.ext"));
  EXPECT_NE(written.find("[FILEVERSION]\tEXTENDED 2.0\r\n"), std::string::npos);
  EXPECT_NE(written.find("[AERO DATA TABLES ROW COUNT]\t2\r\n[AERO DATA TABLES COL COUNT]\t3\r\n"), std::string::npos);
  // The first row of a page is the corner cell and the rear heights; each further row starts with
  // its front height. Balance at front 40 and rear 50 is the 46 in the last row.
  EXPECT_NE(written.find("[AERO DATA TABLES PAGE 3]\t\r\n0\t30\t50\t70\r\n20\t45\t43\t41\r\n40\t48\t46\t44\r\n"),
            std::string::npos);
  EXPECT_EQ(written.find("EXTENDED CL DATA"), std::string::npos);
}

TEST_F(AeroVariableTest, ImportsAFirstGenerationMap) {
  std::filesystem::copy_file(Fixture("map-first-generation.txt"), dir_.File("old.ext"));
  AeroVariable map;
  // Set before the read to show that an import leaves it alone. With the file's reference angle of
  // 10 it is one step away, so the lift change at the front must equal the rate, 0.02.
  map.SetFrontWingAngle(11);
  std::vector<std::string> announced;
  // Collects each announced path, so the comparison below also fails if the import announces the
  // path twice.
  map.FilepathChanged.Subscribe([&](const std::string& p) { announced.push_back(p); });
  ASSERT_TRUE(map.DataRead(dir_.File("old.ext")));
  EXPECT_EQ(map.Filepath(), dir_.File("old.ext"));
  EXPECT_EQ(announced, std::vector<std::string>{dir_.File("old.ext")});
  EXPECT_FALSE(map.IsDirty());
  EXPECT_EQ(map.FrontWingAngleRef(), 10);
  EXPECT_EQ(map.FrontWingCzfRate(), 0.02);
  EXPECT_EQ(map.FrontWingCzrRate(), -0.01);
  EXPECT_EQ(map.FrontWingCxRate(), 0.005);
  // Rear step 10 over a range of 20: rear ordinates 0, 10 and 20; front step 20 over 20: 0 and 20.
  const platform::DoubleArray t = map.AeroDataTables();
  // These stop the test at a wrong size, because the cells read below would otherwise lie outside
  // the array. The counts are range over step plus one: 20 / 20 + 1 = 2 fronts and 20 / 10 + 1 = 3
  // rears.
  ASSERT_EQ(t.UBound(1), 2);
  ASSERT_EQ(t.UBound(2), 3);
  for (int32_t p = 1; p <= 3; ++p) {
    EXPECT_EQ(t(1, 0, p), 0);
    EXPECT_EQ(t(2, 0, p), 20);
    EXPECT_EQ(t(0, 2, p), 10);
    EXPECT_EQ(t(0, 3, p), 20);
  }
  EXPECT_EQ(t(1, 2, 1), 3.2);   // front 0, rear 10: lift
  EXPECT_EQ(t(1, 3, 2), 1.2);   // front 0, rear 20: drag
  EXPECT_EQ(t(2, 1, 3), 48);    // front 20, rear 0: balance
  EXPECT_EQ(t(2, 3, 2), 1.05);
  EXPECT_TRUE(map.IsValid());
  map.Refresh();
  EXPECT_NEAR(map.FrontWingDeltaCzf(), 0.02, 1e-12);  // the angle handed over before the read stays
  ASSERT_TRUE(map.DataWrite(dir_.File("new.ext")));
  // A position of 0 means the file starts with these lines, so the imported map is saved in the
  // current tagged layout.
  EXPECT_EQ(testing_support::ReadBytes(dir_.File("new.ext")).find("[DEC SEP]\t.\r\n[FILEVERSION]\tEXTENDED 2.0\r\n"), 0u);
}

// Each text breaks the read at a different stage. The error number tells what went wrong and the
// source which reader met it: texts without a tagged version field go to the first-generation
// import, and their errors carry its name.
TEST_F(AeroVariableTest, ReadFailuresKeepTheirOwnErrorAndChangeNothing) {
  const std::string tagged = "[DEC SEP]\t.\r\n[FILEVERSION]\t";
  const std::string firstGeneration = testing_support::ReadBytes(Fixture("map-first-generation.txt"));
  std::string hugeCounts = testing_support::ReadBytes(Fixture("map-2.0.ext"));
  // The 12 characters replaced are the words, the tab and the digit 2. The pages keep their two
  // rows, so the count asks for far more than the file holds.
  hugeCounts.replace(hugeCounts.find("ROW COUNT]\t2"), 12, "ROW COUNT]\t100000000");
  struct Case {
    const char* what;
    std::string text;
    int32_t number;
    const char* source;
  };
  // In the first-generation texts the two steps and the two ranges follow the line "steps". A step
  // of 0 ends in a division by zero, while steps of 1 over ranges of 100000 ask for 100001 by
  // 100001 values from a file that holds three.
  const Case cases[] = {
      {"another component's file", tagged + "TRIM 2.1\r\n", err::kIncompatibleFileVersion, "AeroVariable.DataRead"},
      {"an unknown version", tagged + "EXTENDED 3.0\r\n", err::kIncompatibleFileVersion, "AeroVariable.DataRead"},
      {"a page missing", tagged + "EXTENDED 2.0\r\n[AERO DATA TABLES ROW COUNT]\t1\r\n[AERO DATA TABLES COL COUNT]\t1\r\n",
       platform::err::kTypeMismatch, "AeroVariable.DataRead"},
      {"counts beyond the tables", hugeCounts, platform::err::kSubscriptOutOfRange, "AeroVariable.DataRead"},
      {"an older table missing", tagged + "EXTENDED 1.2\r\n", platform::err::kTypeMismatch, "AeroVariable.DataRead"},
      {"an older version field without its tables", "[FILE VERSION]\tEXTENDED 1.2\r\n", platform::err::kTypeMismatch,
       "AeroVariable.DataRead"},
      {"a first-generation map cut short", firstGeneration.substr(0, firstGeneration.size() - 20),
       platform::err::kInputPastEndOfFile, "AeroVariable.Legacy_Import_Original"},
      {"a first-generation map with a word for a number", "title\r\nitem\r\nline\r\nten\r\n",
       platform::err::kTypeMismatch, "AeroVariable.Legacy_Import_Original"},
      {"a first-generation map with no step", "t\r\ni\r\nl\r\n0\r\n0\r\n0\r\n0\r\nsteps\r\n0\r\n5\r\n10\r\n10\r\n",
       platform::err::kDivisionByZero, "AeroVariable.Legacy_Import_Original"},
      {"a first-generation map asking for more values than it holds",
       "t\r\ni\r\nl\r\n0\r\n0\r\n0\r\n0\r\nsteps\r\n1\r\n1\r\n100000\r\n100000\r\nvalues\r\n1,2,3\r\n",
       platform::err::kInputPastEndOfFile, "AeroVariable.Legacy_Import_Original"},
      {"an empty file", "", platform::err::kInputPastEndOfFile, "AeroVariable.Legacy_Import_Original"},
  };
  for (const Case& c : cases) {
    testing_support::WriteBytes(dir_.File("bad.ext"), c.text);
    // A new sample for each case, so that a change left by one failed read cannot be blamed on the
    // next.
    std::unique_ptr<AeroVariable> map = AeroVariable::CreateSampleAeroVariable1();
    map->SetIsDirty(false);
    const platform::Error e = testing_support::RaisedBy([&] { map->DataRead(dir_.File("bad.ext")); });
    EXPECT_EQ(e.Number(), c.number) << c.what << ": " << e.Description();
    EXPECT_EQ(e.Source(), c.source) << c.what;
    EXPECT_FALSE(map->IsDifferent(*AeroVariable::CreateSampleAeroVariable1())) << c.what;
    EXPECT_EQ(map->Filepath(), "") << c.what;
  }
  const platform::Error missing = testing_support::RaisedBy([&] { sample_->DataRead(dir_.File("absent.ext")); });
  EXPECT_EQ(missing.Number(), platform::err::kFileNotFound);
  EXPECT_EQ(missing.Source(), "AeroVariable.DataRead");
  EXPECT_EQ(missing.Description(), "File \"" + dir_.File("absent.ext") + "\" not found");
}

TEST_F(AeroVariableTest, ComparisonTolerancesPerField) {
  struct Case {
    const char* what;
    std::function<void(AeroVariable&)> change;
    bool differs;
  };
  // Changes one cell by way of a copy: read the tables, add the amount, hand the whole array back.
  // Index 0 in a row or column reaches an ordinate.
  const auto cell = [](AeroVariable& m, int32_t i, int32_t j, int32_t p, double delta) {
    platform::DoubleArray t = m.AeroDataTables();
    t(i, j, p) += delta;
    m.SetAeroDataTables(t);
  };
  // The amounts lie on either side of the limit. From the sample's 2.1, an angle of 2.1009 is
  // 0.0009 away and still equal, while 2.102 is 0.002 away. The rates and cells have the finer
  // limit of 1e-5, so 4.100009 against 4.1 passes and 3.10002 against 3.1 does not.
  const Case cases[] = {
      {"reference angle within 1e-3", [](AeroVariable& m) { m.SetFrontWingAngleRef(2.1009); }, false},
      {"reference angle beyond 1e-3", [](AeroVariable& m) { m.SetFrontWingAngleRef(2.102); }, true},
      {"Cx rate beyond 1e-5", [](AeroVariable& m) { m.SetFrontWingCxRate(3.10002); }, true},
      {"CzF rate within 1e-5", [](AeroVariable& m) { m.SetFrontWingCzfRate(4.100009); }, false},
      {"CzR rate", [](AeroVariable& m) { m.SetFrontWingCzrRate(5); }, true},
      {"value within 1e-5", [&](AeroVariable& m) { cell(m, 1, 1, 2, 0.9e-5); }, false},
      {"value beyond 1e-5", [&](AeroVariable& m) { cell(m, 2, 3, 3, 2e-5); }, true},
      {"ordinate", [&](AeroVariable& m) { cell(m, 0, 2, 1, 1); }, true},
      {"size", [](AeroVariable& m) { m.SetAeroDataTables(platform::DoubleArray(Bounds{0, 2}, Bounds{0, 2}, Bounds{0, 3})); },
       true},
      {"description", [](AeroVariable& m) { m.SetDescription("x"); }, true},
  };
  for (const Case& c : cases) {
    auto changed = AeroVariable::CreateSampleAeroVariable1();
    // Makes the unchanged sample the state that dirtiness is measured from, so that the edit alone
    // decides it and both answers must agree.
    changed->SetIsDirty(false);
    c.change(*changed);
    EXPECT_EQ(changed->IsDifferent(*sample_), c.differs) << c.what;
    EXPECT_EQ(changed->IsDirty(), c.differs) << c.what;
  }
}

TEST_F(AeroVariableTest, ValidationOfOrdinates) {
  struct Case {
    const char* what;
    int32_t i, j, p;
    double value;
    const char* line;
  };
  // A front height of 6 on page 2 still rises from 0, so just the inequality between pages is
  // reported. A last rear height of 5 on page 1 repeats the one before it: equal neighbours do not
  // count as rising, and the page also differs from the others, which gives two lines.
  const Case cases[] = {
      {"a front ordinate of page 2", 2, 0, 2, 6, "* Front Ride Height ordinate values must be equal on all tables\r\n"},
      {"a rear ordinate of page 3", 0, 1, 3, 1, "* Rear Ride Height ordinate values must be equal on all tables\r\n"},
      {"rear ordinates of page 1 not rising", 0, 3, 1, 5,
       "* Rear Ride Height ordinate values must be equal on all tables\r\n"
       "* Row Aero Data Table Rear Ride Height ordinates is not monotonic Positive\r\n"},
      {"front ordinates of page 1 not rising", 2, 0, 1, -1,
       "* Front Ride Height ordinate values must be equal on all tables\r\n"
       "* Column Aero Data Table Front Ride Height ordinates is not monotonic Positive\r\n"},
  };
  for (const Case& c : cases) {
    auto map = AeroVariable::CreateSampleAeroVariable1();
    platform::DoubleArray t = map->AeroDataTables();
    t(c.i, c.j, c.p) = c.value;
    map->SetAeroDataTables(t);
    std::string status;
    EXPECT_FALSE(map->IsValid(status)) << c.what;
    EXPECT_EQ(status, std::string("AeroVariable Data\r\n----------------\r\n") + c.line) << c.what;
  }
  // Ordinates equal on every page but falling everywhere: only the two monotony lines.
  auto map = AeroVariable::CreateSampleAeroVariable1();
  platform::DoubleArray t = map->AeroDataTables();
  // The fronts become 5 and 0 and the rears 0, 5 and 4 on each page alike, so the equality checks
  // have nothing to report.
  for (int32_t p = 1; p <= 3; ++p) {
    t(1, 0, p) = 5;
    t(2, 0, p) = 0;
    t(0, 3, p) = 4;
  }
  map->SetAeroDataTables(t);
  std::string status;
  EXPECT_FALSE(map->IsValid(status));
  EXPECT_EQ(status,
            "AeroVariable Data\r\n----------------\r\n"
            "* Row Aero Data Table Rear Ride Height ordinates is not monotonic Positive\r\n"
            "* Column Aero Data Table Front Ride Height ordinates is not monotonic Positive\r\n");
}

TEST_F(AeroVariableTest, SelfTestsPassAgainstTheReferencesAndFailWithoutThem) {
  // The references are copied because the run works in the folder it is given and one of them is
  // altered further down.
  for (const char* name : {"ref self test ext aero.ext", "ref self test ext aero2.ext"})
    std::filesystem::copy_file(ReferenceFolder() / name, dir_.File(name));
  const MLibDataClass::SelfTestRun run(dir_.Path());
  bku::TestList failed, passed;
  AeroVariable().TestsRun(run, failed, passed);
  EXPECT_TRUE(failed.empty());
  EXPECT_EQ(passed, (bku::TestList{"SelfTest_Serialise_ext aero.ext", "SelfTest_Serialise_ext aero2.ext"}));
  // The file that the self-test writes for its comparison must be gone after a pass.
  EXPECT_FALSE(std::filesystem::exists(dir_.File("try self test ext aero.ext")));

  // A reference whose map differs fails its test.
  std::string text = testing_support::ReadBytes(dir_.File("ref self test ext aero2.ext"));
  // A drag value moves by 0.01, well above the comparison's limit of 1e-5. The length stays the
  // same, so the rest of the file is untouched.
  text.replace(text.find("0.61"), 4, "0.62");
  testing_support::WriteBytes(dir_.File("ref self test ext aero2.ext"), text);
  // Emptied so that the lists show the second run alone.
  failed.clear();
  passed.clear();
  AeroVariable().TestsRun(run, failed, passed);
  EXPECT_EQ(failed, bku::TestList{"SelfTest_Serialise_ext aero2.ext"});
  EXPECT_EQ(passed, bku::TestList{"SelfTest_Serialise_ext aero.ext"});
}

TEST_F(AeroVariableTest, EveryDeclaredFieldRoundTrips) {
  // The tables' first cell lies on page 0, which the file does not hold.
  testing_support::CheckEveryDeclaredFieldRoundTrips(*sample_, {"AERO DATA TABLES"});
}

TEST_F(AeroVariableTest, AFileThatCannotBeTakenWholeIsRefusedBeforeAnythingChanges) {
  // Each file fails after its text was parsed; the map must stay as it was, its file path included,
  // and be writable afterwards.
  struct Case {
    const char* file;
    int32_t number;
    const char* named;  // in the description, besides the file
    const char* source;
  };
  const Case cases[] = {
      {"map-cell-beyond-single.ext", platform::err::kOverflow, "\"AERO DATA TABLES\"", "AeroVariable.DataRead"},
      {"map-first-generation-beyond-single.txt", platform::err::kOverflow, "beyond single precision",
       "AeroVariable.Legacy_Import_Original"},
      {"map-first-generation-no-rear-ordinate.txt", platform::err::kSubscriptOutOfRange, "give no ordinates",
       "AeroVariable.Legacy_Import_Original"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::unique_ptr<AeroVariable> map = AeroVariable::CreateSampleAeroVariable1();
    // Writing first gives the map a path and a clean state, so that a failed read which altered
    // either would be noticed.
    ASSERT_TRUE(map->DataWrite(dir_.File("good.ext")));
    // The state text is compared as a whole, which is stricter than IsDifferent with its
    // tolerances.
    const std::string before = map->State();
    const platform::Error e = testing_support::RaisedBy([&] { map->DataRead(Fixture(c.file)); });
    EXPECT_EQ(e.Number(), c.number) << e.Description();
    EXPECT_EQ(e.Source(), c.source);
    EXPECT_NE(e.Description().find(c.named), std::string::npos) << e.Description();
    EXPECT_NE(e.Description().find(Fixture(c.file)), std::string::npos) << e.Description();
    EXPECT_EQ(map->State(), before);
    EXPECT_EQ(map->Filepath(), dir_.File("good.ext"));
    EXPECT_FALSE(map->IsDirty());
  }
  // A value the file cannot hold, given through the tables' let, fails the write instead of leaving
  // its page out of the file.
  auto map = AeroVariable::CreateSampleAeroVariable1();
  platform::DoubleArray t = map->AeroDataTables();
  // Larger than single precision can hold, which ends near 3.4e38. Handing the tables over
  // succeeds; the error comes when the state is written.
  t(1, 2, 3) = 3.4e39;
  map->SetAeroDataTables(t);
  const platform::Error e = testing_support::RaisedBy([&] { (void)map->State(); });
  EXPECT_EQ(e.Number(), platform::err::kInvalidPropertyValue);
  EXPECT_NE(e.Description().find("\"AERO DATA TABLES\""), std::string::npos) << e.Description();
}

TEST_F(AeroVariableTest, NumberFieldsThatAreNoNumbersAndBadCountsAreRefused) {
  const std::string text = testing_support::ReadBytes(Fixture("map-2.0.ext"));
  struct Case {
    const char* line;
    const char* replacement;
    int32_t number;
    const char* named;
  };
  const Case cases[] = {
      {"[FWingClrRate]\t-0.01", "[FWingClrRate]\tsteep", platform::err::kTypeMismatch, "\"FWingClrRate\""},
      {"[AERO DATA TABLES COL COUNT]\t3", "[AERO DATA TABLES COL COUNT]\tthree", platform::err::kTypeMismatch,
       "\"AERO DATA TABLES COL COUNT\""},
      {"[AERO DATA TABLES ROW COUNT]\t2", "[AERO DATA TABLES ROW COUNT]\t-2", platform::err::kSubscriptOutOfRange,
       "\"AERO DATA TABLES ROW COUNT\""},
      {"[AERO DATA TABLES COL COUNT]\t3", "[AERO DATA TABLES COL COUNT]\t5000", platform::err::kSubscriptOutOfRange,
       "\"AERO DATA TABLES COL COUNT\" holds the count 5000, more than the text can hold"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.replacement);
    std::string bad = text;
    // If the fixture no longer held the line, find would return npos and replace would throw
    // std::out_of_range, so a case cannot pass without its change being made.
    bad.replace(bad.find(c.line), std::string(c.line).size(), c.replacement);
    testing_support::WriteBytes(dir_.File("bad.ext"), bad);
    // A new recorder for each case, so a message seen below belongs to this read.
    testing_support::RecordingSink sink;
    const platform::Error e = testing_support::RaisedBy([&] { sample_->DataRead(dir_.File("bad.ext")); });
    EXPECT_EQ(e.Number(), c.number);
    EXPECT_NE(e.Description().find(c.named), std::string::npos) << e.Description();
    EXPECT_NE(e.Description().find(dir_.File("bad.ext")), std::string::npos) << e.Description();
    EXPECT_TRUE(sink.Messages().empty()) << "refused before the tables are read";
    EXPECT_FALSE(sample_->IsDifferent(*AeroVariable::CreateSampleAeroVariable1()));
  }
}

// The page reader reports first and the reader of the whole table after it, each with its own
// message, and then the read raises a single error. The order of the two messages is part of what
// is checked.
TEST_F(AeroVariableTest, ATruncatedPageIsReportedByTheTwoTableReadersInTurn) {
  testing_support::RecordingSink sink;
  const platform::Error e = testing_support::RaisedBy([&] { sample_->DataRead(Fixture("map-page-cut-short.ext")); });
  EXPECT_EQ(e.Number(), platform::err::kTypeMismatch);
  EXPECT_NE(e.Description().find("\"AERO DATA TABLES\""), std::string::npos) << e.Description();
  ASSERT_EQ(sink.Messages().size(), 2u);
  EXPECT_EQ(sink.Messages()[0].prompt, "An error occurred while getting table: AERO DATA TABLES PAGE 2");
  EXPECT_EQ(sink.Messages()[1].prompt, "An error occurred while getting 3d table: AERO DATA TABLES");
  EXPECT_FALSE(sample_->IsDifferent(*AeroVariable::CreateSampleAeroVariable1()));

  // A whole page with fewer rows than the count is no table of the map: the 3-D reader says so alone.
  std::string shortPage = testing_support::ReadBytes(Fixture("map-2.0.ext"));
  const std::string lastRow = "40\t0.9\t1\t1.05\r\n";
  // Removes the row of front height 40 from the drag page. What is left is well formed but has one
  // row where the count says two, so the page reader has nothing to report.
  shortPage.erase(shortPage.find(lastRow), lastRow.size());
  testing_support::WriteBytes(dir_.File("short.ext"), shortPage);
  sink.Clear();
  EXPECT_EQ(testing_support::ErrorNumberOf([&] { sample_->DataRead(dir_.File("short.ext")); }),
            platform::err::kTypeMismatch);
  ASSERT_EQ(sink.Messages().size(), 1u);
  EXPECT_EQ(sink.Messages()[0].prompt, "An error occurred while getting 3d table: AERO DATA TABLES");
}
