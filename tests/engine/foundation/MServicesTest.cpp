// The engine's shared routines: none-texts, lap-time text, tables from variants and their slices,
// folder creation, relative paths, special folders, axle and corner arithmetic and rounding.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "foundation/DataComponent.h"
#include "foundation/MServices.h"
#include "platform/Error.h"

using testing_support::EnvScope;

namespace MServices = velmora::MServices;
using platform::Bounds;
using platform::DoubleArray;
using platform::Variant;
using platform::VariantArray;

namespace {

// The error a call raises (number and source), or nothing.
struct Raised {
  int32_t number = 0;
  std::string source;
};

// Runs the call and keeps the number and source of a platform::Error. Any other exception type
// passes through to the test framework and fails the test. An empty result means nothing was
// raised, so check it before reading the fields.
template <class F>
std::optional<Raised> ErrorOf(F&& f) {
  try {
    f();
  } catch (const platform::Error& e) {
    return Raised{e.Number(), e.Source()};
  }
  return std::nullopt;
}

// A component with no data of its own, whose file path the test sets.
class PathOnly : public velmora::Component<PathOnly> {
public:
  // Called in this class's own constructor, where virtual calls already reach the overrides below;
  // from a base constructor they would not.
  PathOnly() { Initialise(); }
  const char* Name() const override { return "PathOnly"; }
  // Can be called again on the same object; RelativeFilepath's test moves one component through
  // three paths.
  void Place(const std::string& path) { SetFilepath(path); }

protected:
  std::string_view CurrentVersion() const override { return "PATHONLY 1.0"; }
  void ResetData() override {}
};


}  // namespace

// The match is exact: case counts and nothing is trimmed, so one leading space is accepted while
// two, or a trailing one, leave the text as it was. A lone carriage return also counts as none,
// but "\r\n" does not.
TEST(BlankIfNone, OnlyTheExactNoneTextsBecomeEmpty) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"none", ""},        {" none", ""},         {"\r", ""},       {"None", "None"},   {"NONE", "NONE"},
      {"none ", "none "},  {"  none", "  none"},  {"\r\n", "\r\n"}, {"", ""},           {"aero.aro", "aero.aro"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(MServices::BlankIfNone(in), out) << "[" << in << "]";
}

// Rounding has to come before the split into minutes and seconds: 119.9996 becomes 120.000 and so
// 2'0.000, where splitting first would give 1'60.000. The sign is also settled after rounding, so
// -0.0001 prints as a plain zero. Seconds are not zero-padded, and minutes run on past 59 instead
// of turning into hours.
TEST(FormatLapTime, MinutesAndSecondsWithTheTimeRoundedToMilliseconds) {
  const std::vector<std::pair<double, std::string>> cases = {
      {83.5, " 1'23.500\""},      {5.25, " 0'5.250\""},      {-61.0, "-  1'1.000\""},
      {0.0, " 0'0.000\""},        {60.0, " 1'0.000\""},      {3600.0, " 60'0.000\""},
      {119.9996, " 2'0.000\""},   {59.9995, " 1'0.000\""},   {119.9994, " 1'59.999\""},
      {-119.9996, "-  2'0.000\""}, {-0.0001, " 0'0.000\""},  {92.0004, " 1'32.000\""},
  };
  for (const auto& [t, text] : cases) EXPECT_EQ(MServices::FormatLapTime(t), text) << t;
}

TEST(FormatLapTime, SecondsFollowTheUserDecimalSeparator) {
  testing_support::DecimalSeparatorScope comma(',');
  EXPECT_EQ(MServices::FormatLapTime(83.5), " 1'23,500\"");
  // Rounds up to 180.000 first, so the carry into the minutes is checked together with the comma.
  EXPECT_EQ(MServices::FormatLapTime(179.99951), " 3'0,000\"");
}

TEST(VariantToTable, CellsAreConvertedWithTheArrayBounds) {
  // The two dimensions start at different indices, so a conversion that rebased the table to 0 or
  // to 1 would be caught.
  VariantArray cells(Bounds{1, 3}, Bounds{0, 1});
  cells(1, 0) = Variant(2);
  cells(2, 0) = Variant(2.5);
  cells(3, 0) = Variant("7.25");
  cells(1, 1) = Variant();  // empty cell reads as 0
  cells(2, 1) = Variant(true);
  cells(3, 1) = Variant(-1.5f);
  const DoubleArray t = MServices::VariantToTable2d(Variant(cells));
  ASSERT_EQ(t.Rank(), 2);
  EXPECT_EQ(t.LBound(1), 1);
  EXPECT_EQ(t.UBound(1), 3);
  EXPECT_EQ(t.LBound(2), 0);
  EXPECT_EQ(t.UBound(2), 1);
  EXPECT_EQ(t(1, 0), 2.0);
  EXPECT_EQ(t(2, 0), 2.5);
  EXPECT_EQ(t(3, 0), 7.25);
  EXPECT_EQ(t(1, 1), 0.0);
  // True converts to -1, the Variant convention for booleans, not to the 1 of C++.
  EXPECT_EQ(t(2, 1), -1.0);
  EXPECT_EQ(t(3, 1), -1.5);

  VariantArray pages(Bounds{0, 1}, Bounds{0, 2}, Bounds{0, 3});
  // Each cell spells out its own indices, so swapped dimensions show up: cell (1, 2, 3) holds 300
  // + 20 + 1 = 321.
  for (int32_t i = 0; i <= 1; ++i)
    for (int32_t j = 0; j <= 2; ++j)
      for (int32_t k = 0; k <= 3; ++k) pages(i, j, k) = Variant(100 * k + 10 * j + i);
  const DoubleArray t3 = MServices::VariantToTable3d(Variant(pages));
  ASSERT_EQ(t3.Rank(), 3);
  EXPECT_EQ(t3.UBound(1), 1);
  EXPECT_EQ(t3.UBound(2), 2);
  EXPECT_EQ(t3.UBound(3), 3);
  EXPECT_EQ(t3(1, 2, 3), 321.0);
  EXPECT_EQ(t3(0, 1, 2), 210.0);
}

// Only an empty value gets this lenient treatment, a single zero at index 0 in each dimension;
// null and a plain number raise an error in the next test.
TEST(VariantToTable, AnEmptyValueGivesOneZeroCell) {
  const DoubleArray t2 = MServices::VariantToTable2d(Variant());
  ASSERT_EQ(t2.Rank(), 2);
  EXPECT_EQ(t2.size(), 1u);
  EXPECT_EQ(t2(0, 0), 0.0);
  const DoubleArray t3 = MServices::VariantToTable3d(Variant());
  ASSERT_EQ(t3.Rank(), 3);
  EXPECT_EQ(t3.size(), 1u);
  EXPECT_EQ(t3(0, 0, 0), 0.0);
}

// An array of the wrong rank raises 9; a value that is no array at all, or a cell whose text is
// not a number, raises 13.
TEST(VariantToTable, BadValuesRaiseWithTheRoutineAsSource) {
  VariantArray text(Bounds{0, 1}, Bounds{0, 1});
  text(1, 1) = Variant("front");
  VariantArray flat(Bounds{0, 3});
  VariantArray cube(Bounds{0, 1}, Bounds{0, 1}, Bounds{0, 1});
  struct Case {
    const char* what;
    Variant value;
    // Selects both the routine to call and the source name expected in the error.
    bool threeD;
    int32_t number;
  };
  const std::vector<Case> cases = {
      {"text cell", Variant(text), false, 13},       {"1-D array", Variant(flat), false, 9},
      {"3-D for 2-D", Variant(cube), false, 9},      {"2-D for 3-D", Variant(VariantArray(Bounds{0, 1}, Bounds{0, 1})), true, 9},
      {"a number", Variant(3.0), false, 13},         {"null", Variant::Null(), true, 13},
  };
  for (const Case& c : cases) {
    const auto raised = ErrorOf([&] {
      if (c.threeD) MServices::VariantToTable3d(c.value);
      else MServices::VariantToTable2d(c.value);
    });
    ASSERT_TRUE(raised.has_value()) << c.what;
    EXPECT_EQ(raised->number, c.number) << c.what;
    EXPECT_EQ(raised->source, c.threeD ? "MServices.VariantToTable3d" : "MServices.VariantToTable2d") << c.what;
  }
}

// Row 0 and column 0 of a page are its ordinates; the rest is the body. Copying page 1 to page 2
// turns t(3, 0, 2) from 230 into 130, while the body cell t(3, 1, 2) stays 231.
TEST(TableSlices, PageOrdinatesAreCopiedAndTheBodyIsLeftAlone) {
  DoubleArray t(Bounds{0, 3}, Bounds{0, 2}, Bounds{0, 2});
  for (int32_t i = 0; i <= 3; ++i)
    for (int32_t j = 0; j <= 2; ++j)
      for (int32_t k = 0; k <= 2; ++k) t(i, j, k) = 100.0 * k + 10.0 * i + j;
  // Taken before the call, because the expected ordinates and the untouched cells are both read
  // from the original values.
  const DoubleArray before = t;
  MServices::CopyPageOrdinates(t, 1, 2);
  for (int32_t i = 0; i <= 3; ++i)
    for (int32_t j = 0; j <= 2; ++j)
      for (int32_t k = 0; k <= 2; ++k) {
        const bool ordinate = (i == 0 || j == 0) && k == 2;
        EXPECT_EQ(t(i, j, k), ordinate ? before(i, j, 1) : before(i, j, k)) << i << "," << j << "," << k;
      }
  // The last page is 2, so page 3 is one past the end.
  const auto raised = ErrorOf([&] { MServices::CopyPageOrdinates(t, 1, 3); });
  ASSERT_TRUE(raised.has_value());
  EXPECT_EQ(raised->number, 9);
  EXPECT_EQ(raised->source, "MServices.CopyPageOrdinates");
}

TEST(TableSlices, ColumnOfAPageAndRowOfATableSkipTheOrdinates) {
  DoubleArray t3(Bounds{0, 3}, Bounds{0, 2}, Bounds{0, 2});
  for (int32_t i = 0; i <= 3; ++i)
    for (int32_t j = 0; j <= 2; ++j)
      for (int32_t k = 0; k <= 2; ++k) t3(i, j, k) = 100.0 * k + 10.0 * i + j;
  // Arguments are the column, then the page. Source rows 1 to 3 land at 0 to 2, since row 0 is
  // skipped: column(0) is t3(1, 2, 1) = 100 + 10 + 2 = 112.
  const DoubleArray column = MServices::PageColumnToArray(t3, 2, 1);
  ASSERT_EQ(column.Rank(), 1);
  EXPECT_EQ(column.LBound(1), 0);
  EXPECT_EQ(column.UBound(1), 2);
  EXPECT_EQ(column(0), 112.0);
  EXPECT_EQ(column(2), 132.0);

  DoubleArray t2(Bounds{0, 2}, Bounds{0, 4});
  for (int32_t i = 0; i <= 2; ++i)
    for (int32_t j = 0; j <= 4; ++j) t2(i, j) = 10.0 * i + j;
  // Column 0 is skipped in the same way, so row(0) is t2(2, 1) = 21 and the result has one element
  // fewer than the row.
  const DoubleArray row = MServices::TableRowToArray(t2, 2);
  ASSERT_EQ(row.Rank(), 1);
  EXPECT_EQ(row.LBound(1), 0);
  EXPECT_EQ(row.UBound(1), 3);
  EXPECT_EQ(row(0), 21.0);
  EXPECT_EQ(row(3), 24.0);

  EXPECT_EQ(ErrorOf([&] { MServices::PageColumnToArray(t3, 3, 1); })->number, 9);
  EXPECT_EQ(ErrorOf([&] { MServices::TableRowToArray(t2, 3); })->number, 9);
  EXPECT_EQ(ErrorOf([&] { MServices::TableRowToArray(t3, 1); })->source, "MServices.TableRowToArray");
}

TEST(MakeFolderPath, CreatesEveryMissingLevelAndLeavesExistingFolders) {
  testing_support::ScratchFolder dir;
  const std::string deep = dir.Path() + "Brisken Design/Velmora/Settings/";
  MServices::MakeFolderPath(deep);
  EXPECT_TRUE(std::filesystem::is_directory(deep));
  // A marker file: if a repeated call recreated or emptied the folder, its contents would be lost.
  testing_support::WriteBytes(deep + "keep.txt", "kept");
  MServices::MakeFolderPath(deep);
  MServices::MakeFolderPath(dir.Path() + "Brisken Design/Velmora");
  EXPECT_EQ(testing_support::ReadBytes(deep + "keep.txt"), "kept");
  // The last level is created even without a trailing separator.
  MServices::MakeFolderPath(dir.Path() + "Brisken Design/Velmora/Diagnostics");
  EXPECT_TRUE(std::filesystem::is_directory(dir.Path() + "Brisken Design/Velmora/Diagnostics"));
}

// The number tells where the file stands: 75 when it occupies the last level of the path, 76 when
// it occupies a parent level. The file itself must survive both attempts.
TEST(MakeFolderPath, AFileInTheWayIsAnErrorNotASilentSuccess) {
  testing_support::ScratchFolder dir;
  testing_support::WriteBytes(dir.File("Velmora"), "not a folder");
  const auto last = ErrorOf([&] { MServices::MakeFolderPath(dir.File("Velmora")); });
  ASSERT_TRUE(last.has_value());
  EXPECT_EQ(last->number, 75);
  EXPECT_EQ(last->source, "MServices.MakeFolderPath");
  const auto below = ErrorOf([&] { MServices::MakeFolderPath(dir.File("Velmora/Settings")); });
  ASSERT_TRUE(below.has_value());
  EXPECT_EQ(below->number, 76);
  EXPECT_EQ(testing_support::ReadBytes(dir.File("Velmora")), "not a folder");
}

TEST(RelativeFilepath, TheProjectFolderBecomesDot) {
  PathOnly module;
  module.Place("/data/project/aero.aro");
  EXPECT_EQ(MServices::RelativeFilepath(module, "/data/project/"), "./aero.aro");
  EXPECT_EQ(MServices::RelativeFilepath(module, "/elsewhere/"), "/data/project/aero.aro");
  EXPECT_EQ(MServices::RelativeFilepath(module, ""), "/data/project/aero.aro");
  EXPECT_EQ(MServices::RelativeFilepath(module, "/data/Project/"), "/data/project/aero.aro");  // case matters
  module.Place("C:\\runs\\car\\chassis.cha");
  EXPECT_EQ(MServices::RelativeFilepath(module, "C:\\runs\\car\\"), ".\\chassis.cha");
  module.Place("/p/x/p/x/t.trk");
  // The folder is replaced wherever it occurs, not just at the start: both "p/x/" parts become
  // "./". An empty folder, as above, changes nothing.
  EXPECT_EQ(MServices::RelativeFilepath(module, "p/x/"), "/././t.trk");
}

// Cuts after the last separator of either kind, giving the trailing separator that the folders
// passed to RelativeFilepath carry. A bare file name gives an empty folder.
TEST(SetProjectFolderFromPath, GivesTheFolderWithItsSeparator) {
  EXPECT_EQ(MServices::SetProjectFolderFromPath("/data/project/monza.evt"), "/data/project/");
  EXPECT_EQ(MServices::SetProjectFolderFromPath("C:\\runs\\monza.evt"), "C:\\runs\\");
  EXPECT_EQ(MServices::SetProjectFolderFromPath("monza.evt"), "");
}

TEST(SpecialFolderPath, FoundMissingAndUnknownFolders) {
  testing_support::ScratchFolder dir;
  std::string path;
  {
    EnvScope data("XDG_DATA_HOME", dir.Path() + "share");
    std::filesystem::create_directories(dir.Path() + "share");
    EXPECT_TRUE(MServices::SpecialFolderPath(26, path));
    EXPECT_EQ(path, dir.Path() + "share");
  }
  {
    EnvScope data("XDG_DATA_HOME", dir.Path() + "absent");
    // On failure the path argument receives a message instead of a folder, so callers must test
    // the result before using it.
    EXPECT_FALSE(MServices::SpecialFolderPath(26, path));
    EXPECT_EQ(path, "Folder Does Not Exist");
  }
  EXPECT_FALSE(MServices::SpecialFolderPath(33, path));
  EXPECT_EQ(path, "Folder Not Valid on this OS");
}

// Corners 4 and 5 belong to axle 1, corners 6 and 7 to axle 2; every other position tried gives 0
// from both functions.
TEST(Positions, AxlesAndCornersMapOntoEachOther) {
  // position, its axle, the other corner of its axle
  const std::vector<std::array<int32_t, 3>> cases = {
      {-1, 0, 0}, {0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 1, 5},
      {5, 1, 4},  {6, 2, 7}, {7, 2, 6}, {8, 0, 0}, {9, 0, 0}, {10, 0, 0},
  };
  for (const auto& [position, axle, other] : cases) {
    EXPECT_EQ(MServices::AxleOfCorner(position), axle) << position;
    EXPECT_EQ(MServices::OtherCornerOfAxle(position), other) << position;
  }
  for (int32_t axle = -1; axle <= 9; ++axle) {
    // Starting values that are no corner and differ from each other, to prove that an unknown axle
    // leaves both outputs untouched. Callers therefore cannot rely on them being reset.
    int32_t first = -7;
    int32_t second = -8;
    MServices::CornersOfAxle(axle, first, second);
    const int32_t wantFirst = axle == 1 ? 4 : axle == 2 ? 6 : -7;
    const int32_t wantSecond = axle == 1 ? 5 : axle == 2 ? 7 : -8;
    EXPECT_EQ(first, wantFirst) << axle;
    EXPECT_EQ(second, wantSecond) << axle;
    if (axle == 1 || axle == 2) {
      EXPECT_EQ(MServices::AxleOfCorner(first), axle);
      EXPECT_EQ(MServices::OtherCornerOfAxle(first), second);
    }
  }
}

// A half goes to the even neighbour at the last kept figure: 25000 to one figure is 20000, but
// 35000 is 40000. Rounding may carry into a new digit, as 999.5 to three figures gives 1000. Zero,
// which has no leading figure, stays zero.
TEST(RoundSignificant, RoundsToFiguresWithHalvesToEven) {
  struct Case {
    double value;
    int32_t figures;
    double expected;
  };
  const std::vector<Case> cases = {
      {12345, 2, 12000},    {0.012345, 2, 0.012}, {2.5, 1, 2},          {3.5, 1, 4},
      {0, 3, 0},            {-12345, 2, -12000},  {1.25, 2, 1.2},       {999.5, 3, 1000},
      {123456, 3, 123000},  {-0.00456789, 3, -0.00457}, {25000, 1, 20000}, {35000, 1, 40000},
      {7.0, 6, 7.0},        {101.7, 6, 101.7},
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(MServices::RoundSignificant(c.value, c.figures), c.expected) << c.value << " to " << c.figures;
  const auto raised = ErrorOf([] { MServices::RoundSignificant(std::numeric_limits<double>::infinity(), 3); });
  ASSERT_TRUE(raised.has_value());
  EXPECT_EQ(raised->number, 6);
  EXPECT_EQ(raised->source, "MServices.RoundSignificant");
}

TEST(NearlyEqual, TrueUpToAndIncludingTheTolerance) {
  // 1.0, 1.5 and 0.5 are exact in binary, so the difference equals the tolerance with no rounding
  // error to blur the boundary.
  EXPECT_TRUE(MServices::NearlyEqual(1.0, 1.5, 0.5));   // at the boundary
  EXPECT_TRUE(MServices::NearlyEqual(1.5, 1.0, 0.5));
  EXPECT_FALSE(MServices::NearlyEqual(1.0, 1.5, 0.25));
  EXPECT_FALSE(MServices::NearlyEqual(1.0, 1.1, 0.05));
  EXPECT_TRUE(MServices::NearlyEqual(-2.0, -2.0, 0.0));
  // Comparisons with NaN are false, so the test has to be of the form "difference <= tolerance";
  // written as "not greater than", it would report NaN as equal.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_FALSE(MServices::NearlyEqual(nan, 1.0, 1e9));
  EXPECT_FALSE(MServices::NearlyEqual(1.0, 1.0, nan));
}
