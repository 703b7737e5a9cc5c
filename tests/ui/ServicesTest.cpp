// The shared user-interface routines: tolerant conversions, the lap-time text, unique time-stamped
// names, flags, position names, the text scanners and the array routines.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <utility>

#include "TestSupport.h"
#include "platform/Error.h"
#include "platform/NumberText.h"
#include "shell/Services.h"
#include "utilities/CImportColumnData.h"

namespace {

namespace S = velmoraui::Services;
using platform::Variant;
using testing_support::DecimalSeparatorScope;
using testing_support::LocalTime;
using testing_support::ScratchFolder;

// The same value goes through all three conversions, and none may raise an error: what cannot be
// converted gives false or 0.
TEST(Conversions, TolerateEveryKindOfValue) {
  struct Case {
    const char* what;
    Variant value;
    bool asBoolean;
    double asDouble;
    int32_t asLong;
  };
  // The Boolean true counts as -1 in numbers, but the word "True" counts as 0. Halves round to the
  // even neighbour, so 2.5 gives 2 and 3.5 gives 4, while 12.75 gives 13. 1e12 is above 2147483647
  // and gives 0 as a Long, not a cut-off number.
  const Case cases[] = {
      {"the word True (a word, not a number)", Variant("True"), true, 0, 0},
      {"the word False", Variant("False"), false, 0, 0},
      {"true in lower case is no word", Variant("true"), false, 0, 0},
      {"the text 1", Variant("1"), true, 1, 1},
      {"the number 2", Variant(2), true, 2, 2},
      {"a Boolean", Variant(true), true, -1, -1},
      {"letters", Variant("abc"), false, 0, 0},
      {"empty", Variant(), false, 0, 0},
      {"2.5 rounds to even", Variant(2.5), true, 2.5, 2},
      {"3.5 rounds to even", Variant(3.5), true, 3.5, 4},
      {"-2.5 rounds to even", Variant(-2.5), true, -2.5, -2},
      {"a number text", Variant("12.75"), true, 12.75, 13},
      {"beyond 32 bits", Variant(1e12), true, 1e12, 0},
      {"null", Variant::Null(), false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(S::ValueToBoolean(c.value), c.asBoolean);
    EXPECT_EQ(S::ValueToDouble(c.value), c.asDouble);
    EXPECT_EQ(S::ValueToLong(c.value), c.asLong);
  }
}

TEST(Conversions, NumberTextsFollowTheUsersSeparator) {
  DecimalSeparatorScope comma(',');
  EXPECT_EQ(S::ValueToDouble(Variant("1,5")), 1.5);
  // The text is read as 2.5 and then rounded to the even neighbour, 2.
  EXPECT_EQ(S::ValueToLong(Variant("2,5")), 2);
  // Text that is no number with the comma in force gives 0, not the part that could be read.
  EXPECT_EQ(S::ValueToDouble(Variant("1.5.2")), 0.0);
}

TEST(Conversions, VariantArraysBecomeDoubleArraysWithTheirBounds) {
  platform::DoubleArray out;
  // The bounds start at 3 so that a copy which falls back to 0 or 1 would be noticed.
  platform::VariantArray source(platform::Bounds{3, 5});
  source(3) = Variant(1.5);
  // An element that is no number becomes 0.0 and does not stop the elements after it.
  source(4) = Variant("x");
  source(5) = Variant(7);
  S::VariantToDoubleArray(out, Variant(source));
  ASSERT_EQ(out.LBound(), 3);
  ASSERT_EQ(out.UBound(), 5);
  EXPECT_EQ(out(3), 1.5);
  EXPECT_EQ(out(4), 0.0);
  EXPECT_EQ(out(5), 7.0);
  // The same output array is used again: a value that holds no array replaces the old bounds 3 to
  // 5 with a single element 0 holding 0.0.
  S::VariantToDoubleArray(out, Variant());
  ASSERT_EQ(out.LBound(), 0);
  ASSERT_EQ(out.UBound(), 0);
  EXPECT_EQ(out(0), 0.0);
}

TEST(LapTimeText, MinutesBlankSecondsAndSign) {
  struct Case {
    double t;
    bool sign;
    const char* text;
  };
  // 83.4567 is one minute and 23.4567 seconds, shown as 23.457. The minutes keep a blank before
  // them even with two digits, and the seconds are not filled to two digits. With the sign asked
  // for, -59.9996 rounds to 60.000 and becomes one minute and 0.000 seconds after the minus.
  const Case cases[] = {
      {83.4567, false, " 1'23.457\""},
      {65.5, false, " 1'5.500\""},
      {-5.25, true, "-  0'5.250\""},
      {0, true, "+ 0'0.000\""},
      {0.0004, true, "+ 0'0.000\""},
      {119.9996, false, " 2'0.000\""},  // rounded before the minutes are taken
      {119.9994, false, " 1'59.999\""},
      {-59.9996, true, "-  1'0.000\""},
      {3600.25, false, " 60'0.250\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.t);
    EXPECT_EQ(S::LapTimeText(c.t, c.sign), c.text);
  }
}

TEST(LapTimeText, SecondsInTheUsersFormat) {
  DecimalSeparatorScope comma(',');
  EXPECT_EQ(S::LapTimeText(83.4567, false), " 1'23,457\"");
  // The carry into the minutes works on the number, so it does not depend on the separator:
  // 119.9996 still becomes two minutes.
  EXPECT_EQ(S::LapTimeText(119.9996, false), " 2'0,000\"");
}

TEST(UniqueNames, TimeStampThenCounterUntilTheNameIsFree) {
  ScratchFolder dir;
  // A fixed time makes the names predictable and lets several calls fall in the same second, which
  // is when the counter is needed.
  const std::time_t now = LocalTime(2026, 3, 7, 9, 5, 2);
  const std::string stem = dir.Path() + "Sweep 20260307_090502";
  EXPECT_EQ(S::UniquePathMake(dir.Path(), "Sweep", "", true, now), stem);
  EXPECT_TRUE(std::filesystem::is_directory(stem));
  // The plain name counts as the first, so the counter begins at 002. The folder made by each call
  // is what pushes the next call one number further.
  EXPECT_EQ(S::UniquePathMake(dir.Path(), "Sweep", "", true, now), stem + "_002");
  EXPECT_EQ(S::UniquePathMake(dir.Path(), "Sweep", "", true, now), stem + "_003");
  // A file of the name takes it as well as a folder does; the folder is given without its separator.
  std::string folder = dir.Path();
  folder.pop_back();
  std::ofstream(stem + ".csv") << "x";
  // The folders made above do not matter here, because the extension belongs to the name being
  // tested: only the .csv file takes it.
  EXPECT_EQ(S::UniquePathMake(folder, "Sweep", ".csv", false, now), stem + "_002.csv");
  EXPECT_FALSE(std::filesystem::exists(stem + "_002.csv")) << "a file name is only made up";
  // A broken link still takes its name.
  std::filesystem::create_symlink(dir.File("nowhere"), dir.File("Run 20260307_090502.txt"));
  // std::filesystem::exists follows a link and reports a broken one as absent, so the check for a
  // free name has to look at the link itself.
  EXPECT_EQ(S::UniquePathMake(dir.Path(), "Run", ".txt", false, now), dir.File("Run 20260307_090502_002.txt"));
}

TEST(UniqueNames, AFolderThatCannotBeMadeGivesNothing) {
  ScratchFolder dir;
  // Just the last folder of the path is made. With its parent missing the call returns an empty
  // text, raises nothing and leaves no part of the path behind.
  EXPECT_EQ(S::UniquePathMake(dir.File("missing/deeper"), "Sweep", "", true, LocalTime(2026, 1, 1, 0, 0, 0)), "");
  EXPECT_FALSE(std::filesystem::exists(dir.File("missing")));
  // No time is passed here, so the test looks for the start of the stamp, the first two digits of
  // the year.
  EXPECT_NE(S::UniqueFilePathMake(dir.Path(), "Event Export", "csv").find(dir.File("Event Export 20")), std::string::npos);
}

TEST(Flags, EveryBitMustBeSet) {
  // The value must contain the whole mask: 1011 holds both bits of 0011, while 1001 holds one of
  // them and fails. An empty mask asks for nothing and is met by any value.
  EXPECT_TRUE(S::HasFlags(0b1011, 0b0011));
  EXPECT_FALSE(S::HasFlags(0b1001, 0b0011));
  EXPECT_TRUE(S::HasFlags(5, 0));
}

TEST(PositionNames, LongAndShortByCode) {
  // The index is the position code. The codes 0 and 8, on either side of the named ones, give an
  // empty text and no error.
  const char* longNames[] = {"", "Front", "Rear", "Total", "Front Left", "Front Right", "Rear Left", "Rear Right", ""};
  const char* shortNames[] = {"", "F", "R", "T", "FL", "FR", "RL", "RR", ""};
  for (int code = 0; code <= 8; ++code) {
    SCOPED_TRACE(code);
    EXPECT_EQ(S::PositionName(code, false), longNames[code]);
    EXPECT_EQ(S::PositionName(code, true), shortNames[code]);
  }
}

TEST(TextScanners, TrimLeadingAndAbbreviations) {
  EXPECT_EQ(S::TrimLeading("  x", " "), "x");
  EXPECT_EQ(S::TrimLeading("  x", ""), "  x");
  // The second argument is a set of characters, not a prefix: plus and minus are removed in any
  // order until the x, and the plus after it stays.
  EXPECT_EQ(S::TrimLeading("-+-x+", "+-"), "x+");
  EXPECT_EQ(S::TrimLeading("   ", " "), "");
  EXPECT_EQ(S::TrimLeading("", " "), "");
  EXPECT_EQ(S::TrimLeading("Xx", "x"), "Xx") << "case-sensitive";

  struct Case {
    const char* text;
    const char* keyword;
    // The least number of keyword letters that must be present. With 0 the keyword must be written
    // out in full.
    int32_t minimum;
    int32_t length;
  };
  // The result is the number of letters matched, or 0 for no match, and the match must end at the
  // end of the text or at a blank or bracket. "BO (2)" matches two letters, "BOX" fails because X
  // neither continues BOO nor ends it, and "BOOST" fails although it begins with the whole
  // keyword.
  const Case cases[] = {
      {"BO (2)", "BOO", 2, 2}, {"BOX", "BOO", 2, 0},   {"BO", "BOO", 2, 2},    {"B", "BOO", 2, 0},
      {"BOO(1)", "BOO", 0, 3}, {"BOO", "BOO", 0, 3},   {"BO", "BOO", 0, 0},    {"BOOST", "BOO", 0, 0},
      {"bo ", "BOO", 2, 0},    {"", "BOO", 2, 0},      {"BO ", "", 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " / " + c.keyword);
    EXPECT_EQ(S::AbbreviationLength(c.text, c.keyword, c.minimum, " ("), c.length);
  }
}

TEST(Arrays, TransposeSwapsTheIndices) {
  // Two rows and three columns, so that swapped bounds can be told from unswapped ones.
  platform::DoubleArray a(platform::Bounds{0, 1}, platform::Bounds{0, 2});
  for (int i = 0; i <= 1; ++i)
    for (int j = 0; j <= 2; ++j) a(i, j) = 10 * i + j;
  // Each value carries its own indices: a(1, 2) is 12 and must be found at t(2, 1).
  const platform::DoubleArray t = S::ArrayTranspose(a);
  ASSERT_EQ(t.UBound(1), 2);
  ASSERT_EQ(t.UBound(2), 1);
  for (int i = 0; i <= 1; ++i)
    for (int j = 0; j <= 2; ++j) EXPECT_EQ(t(j, i), 10 * i + j);
}

TEST(Paths, RelativeToTheProjectFolder) {
  struct Case {
    const char* path;
    const char* folder;
    // Asks for each backslash of the shown path to be written twice. The literals below double
    // them once more for C++, so four in the source are two in the text.
    bool doubled;
    const char* shown;
  };
  const Case cases[] = {
      {"/p/proj/car.cha", "/p/proj/", false, "./car.cha"},
      {"/p/proj/sub/car.cha", "/p/proj/", false, "./sub/car.cha"},
      {"/p/proj/car.cha", "/p/proj", false, "./car.cha"},  // a folder written without its separator
      {"/p/project2/car.cha", "/p/proj", false, "/p/project2/car.cha"},  // another folder beginning alike
      {"/p/proj/", "/p/proj/", false, "/p/proj/"},  // the folder itself names no file in it
      {"/elsewhere/p/proj/car.cha", "/p/proj/", false, "/elsewhere/p/proj/car.cha"},  // only from the start
      {"/elsewhere/car.cha", "/p/proj/", false, "/elsewhere/car.cha"},
      {"/P/PROJ/car.cha", "/p/proj/", false, "/P/PROJ/car.cha"},  // case-sensitive
      {"C:\\data\\car.cha", "C:\\data\\", true, ".\\\\car.cha"},
      {"C:\\data\\sub\\car.cha", "C:\\data\\", true, ".\\\\sub\\\\car.cha"},
      {"C:\\data\\sub\\car.cha", "C:\\data\\", false, ".\\sub\\car.cha"},
      {"/p/car.cha", "", false, "/p/car.cha"},
  };
  for (const Case& c : cases) EXPECT_EQ(S::PathRelativeToProject(c.path, c.folder, c.doubled), c.shown) << c.path;
}

TEST(FileFilters, ExtensionsInOrderAndABareNameTakesTheChosenOnesExtension) {
  // The extensions come from the patterns, not the descriptions, in the order of the types and in
  // lower case.
  EXPECT_EQ(S::FilterExtensions("PNG files (*.png)|*.png|PDF files (*.PDF)|*.PDF"),
            (std::vector<std::string>{"png", "pdf"}));
  // A type with several patterns gives its first, here csv. A wildcard extension gives an empty
  // text, which keeps the place of the type so that later indices still fit.
  EXPECT_EQ(S::FilterExtensions("Data (*.csv;*.txt)|*.csv;*.txt|All files (*.*)|*.*"),
            (std::vector<std::string>{"csv", ""}));
  EXPECT_EQ(S::FilterExtensions("Everything|*"), (std::vector<std::string>{""}));
  EXPECT_TRUE(S::FilterExtensions("").empty());

  const std::string pictures = "PNG files (*.png)|*.png|PDF files (*.pdf)|*.pdf|All files (*.*)|*.*";
  struct Case {
    const char* what;
    const char* path;
    // Counted from 1, as the rows show: 2 picks PDF. Both 0 and 9 lie outside the three types and
    // fall back to the first.
    int32_t filterIndex;
    const char* saved;
  };
  const Case cases[] = {
      {"a bare name, the first type", "/p/graph", 1, "/p/graph.png"},
      {"a bare name, the second type", "/p/graph", 2, "/p/graph.pdf"},
      {"an index beyond the filter takes the first", "/p/graph", 9, "/p/graph.png"},
      {"no index yet takes the first", "/p/graph", 0, "/p/graph.png"},
      {"a type without an extension leaves the name", "/p/graph", 3, "/p/graph"},
      {"a name with an extension keeps it", "/p/graph.jpeg", 2, "/p/graph.jpeg"},
      {"a name ending in a full stop", "/p/graph.", 1, "/p/graph.png"},
      {"a full stop in a folder is no extension", "/p/run.2/graph", 2, "/p/run.2/graph.pdf"},
      {"a hidden file's name keeps what follows its full stop", "/p/.graph", 1, "/p/.graph"},
      {"a folder alone is left", "/p/", 1, "/p/"},
  };
  for (const Case& c : cases) EXPECT_EQ(S::PathWithFilterExtension(c.path, pictures, c.filterIndex), c.saved) << c.what;
}

/// A grid that keeps what it was given, numbers as their invariant text, and whether it was hidden at
/// every write.
class RecordingGrid : public S::DataGrid {
public:
  // -1 cannot be mistaken for a real size, so a grid that was never shaped is recognised.
  int32_t rows = -1, columns = -1, fixedRows = -1, fixedColumns = -1;
  std::map<std::pair<int32_t, int32_t>, std::string> cells;
  std::map<int32_t, int32_t> widths;
  // The grid starts visible, so a write made before it is hidden is counted.
  bool visible = true;
  int writesWhileShown = 0;
  int shows = 0;
  /// The SetNumber call that fails (0: none).
  int failAtNumber = 0;
  int numbers = 0;

  void SetVisible(bool v) override {
    visible = v;
    if (v) ++shows;
  }
  // Giving the shape counts as a write and empties the cells, so what is found afterwards was
  // written after the last shaping.
  void SetShape(int32_t r, int32_t c, int32_t fr, int32_t fc) override {
    Written();
    rows = r, columns = c, fixedRows = fr, fixedColumns = fc;
    cells.clear();
  }
  // Widths are recorded without being counted as writes, so setting one while the grid is visible
  // does not fail the test.
  void SetColumnWidth(int32_t column, int32_t twips) override { widths[column] = twips; }
  void SetText(int32_t row, int32_t column, const std::string& text) override {
    Written();
    cells[{row, column}] = text;
  }
  void SetNumber(int32_t row, int32_t column, double value) override {
    Written();
    // The count goes up before it is compared, so failAtNumber = 3 fails the third call. With 0
    // the two never meet, and no call fails. The failing call leaves its cell unwritten.
    if (++numbers == failAtNumber) platform::Raise(platform::err::kOutOfMemory, "Grid.SetNumber");
    cells[{row, column}] = platform::NumberTextInvariant(value);
  }
  std::string At(int32_t row, int32_t column) const {
    const auto it = cells.find({row, column});
    return it == cells.end() ? std::string("<none>") : it->second;
  }

private:
  void Written() {
    if (visible) ++writesWhileShown;
  }
};

/// An importer that read `text` with the header on `header` and values from `first`.
bku::CImportColumnData Imported(const std::string& text, int32_t header, int32_t first) {
  bku::CImportColumnData importer;
  // Header row, first value row and delimiter are set before ImportBytes, which reads the text by
  // them.
  importer.SetHeaderRow(header);
  importer.SetFirstValueRow(first);
  importer.SetDelimiter(",");
  std::string status;
  // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a function
  // that returns one.
  EXPECT_TRUE(importer.ImportBytes(text, status)) << status;
  return importer;
}

TEST(ViewData, TitlesValuesAndTheLinesTheImportRead) {
  // Two comment lines, names on line 3, units on line 4, values from line 5.
  const bku::CImportColumnData importer =
      Imported("comment\r\nmore\r\nDist,Speed\r\nm,kph\r\n0,10.5\r\n5,11\r\n10,12.25\r\n", 3, 5);
  RecordingGrid grid;
  S::ViewData(grid, importer);
  // Two title rows and three value rows make 5. The columns are the line number and the two
  // imported ones, which makes 3.
  EXPECT_EQ(grid.rows, 5);
  EXPECT_EQ(grid.columns, 3);
  EXPECT_EQ(grid.fixedRows, 2);
  EXPECT_EQ(grid.fixedColumns, 1);
  EXPECT_EQ(grid.widths, (std::map<int32_t, int32_t>{{0, 650}}));
  const std::vector<std::vector<std::string>> expected = {
      {"Row", "Column name", "Column name"},
      {"3", "Dist", "Speed"},
      {"5", "0", "10.5"},
      {"6", "5", "11"},
      {"7", "10", "12.25"},
  };
  for (int32_t r = 0; r < 5; ++r)
    for (int32_t c = 0; c < 3; ++c) EXPECT_EQ(grid.At(r, c), expected[r][c]) << "cell " << r << ", " << c;
  // The map holds each cell once, so 15 = 5 x 3 shows that the grid is filled completely and
  // nothing is written outside it.
  EXPECT_EQ(grid.cells.size(), 15u) << "every cell written once";
  EXPECT_EQ(grid.writesWhileShown, 0) << "filled while hidden";
  EXPECT_TRUE(grid.visible);

  // A first value row that does not follow the header: the values stand on the line after it, and that is the
  // line shown.
  RecordingGrid next;
  S::ViewData(next, Imported("Dist,Speed\r\n0,10\r\n5,11\r\n", 1, 1));
  EXPECT_EQ(next.At(1, 0), "1");
  EXPECT_EQ(next.At(2, 0), "2");
  EXPECT_EQ(next.At(3, 0), "3");
}

TEST(ViewData, AFailureShowsTheGridAgainAndIsRaisedFromViewData) {
  const bku::CImportColumnData importer = Imported("A,B\r\n1,2\r\n3,4\r\n", 1, 2);
  RecordingGrid grid;
  // The third number fails after two have gone in, so the error strikes while the grid is hidden
  // and partly filled.
  grid.failAtNumber = 3;
  try {
    S::ViewData(grid, importer);
    // FAIL returns from the test without throwing, so the handler below does not catch it.
    FAIL() << "no error raised";
  } catch (const platform::Error& e) {
    EXPECT_EQ(e.Number(), platform::err::kOutOfMemory);
    // The grid raised the error with the source "Grid.SetNumber". ViewData puts its own name there
    // and passes the number and description on.
    EXPECT_EQ(e.Source(), "ViewData");
    EXPECT_EQ(e.Description(), "Out of memory");
  }
  EXPECT_TRUE(grid.visible);
  // One show in all: the way out after an error must not make the grid visible a second time.
  EXPECT_EQ(grid.shows, 1);
  // An importer without data still gives the titles' frame.
  RecordingGrid empty;
  S::ViewData(empty, bku::CImportColumnData());
  // Without data the two title rows and the line number column remain, so the shape is never
  // empty.
  EXPECT_EQ(empty.rows, 2);
  EXPECT_EQ(empty.columns, 1);
  EXPECT_EQ(empty.At(0, 0), "Row");
}

}  // namespace
