// The editors' table data without windows: clipboard text read back with every line end and bounded
// before it is allocated, table reshaping, and the column widths.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "editors/framework/ClipText.h"
#include "editors/framework/MLibInputForm.h"
#include "editors/framework/TableTypes.h"
#include "platform/Error.h"

namespace {

using namespace velmoraui::editors;

// Flattens a block into nested vectors so that one comparison covers both shape and content: a
// surplus row or a missing padded cell changes a vector's size and fails the test.
std::vector<std::vector<std::string>> Rows(const ClipBlock& b) {
  std::vector<std::vector<std::string>> rows(b.rows);
  for (int32_t r = 0; r < b.rows; ++r)
    for (int32_t c = 0; c < b.columns; ++c) rows[r].push_back(b.At(r, c));
  return rows;
}

TEST(ClipText, EveryLineEndGivesOneRowPerLineAndAFinalLineEndAddsNone) {
  using R = std::vector<std::vector<std::string>>;
  // The first line sets the width of the block. In the ragged case it has three fields, so the
  // line "4" is padded with two empty cells and the fourth field "8" of the last line is dropped.
  const struct {
    const char* name;
    // Held as a std::string, not a C string, because the NUL case needs its explicit length of 5
    // to reach past the NUL. Its literal is split in two so that the 5 isn't read as part of the
    // octal escape.
    std::string text;
    R rows;
  } cases[] = {
      {"CR, as copied", "1\t2\r3\t4", {{"1", "2"}, {"3", "4"}}},
      {"CR LF with a final line end", "1\t2\r\n3\t4\r\n", {{"1", "2"}, {"3", "4"}}},
      {"LF only (Linux clipboards)", "1\t2\n3\t4\n", {{"1", "2"}, {"3", "4"}}},
      {"final CR", "1\t2\r3\t4\r", {{"1", "2"}, {"3", "4"}}},
      {"mixed line ends", "1\r\n2\n3\r4", {{"1"}, {"2"}, {"3"}, {"4"}}},
      {"an empty line inside stays a row", "1\n\n3", {{"1"}, {""}, {"3"}}},
      {"ragged: the first line's fields", "1\t2\t3\n4\n5\t6\t7\t8", {{"1", "2", "3"}, {"4", "", ""}, {"5", "6", "7"}}},
      {"a single field", "42", {{"42"}}},
      {"NUL inside a field", std::string("1\0" "5\t2", 5), {{std::string("1\0" "5", 3), "2"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Rows(ParseClipText(c.text, kMaxTableCells)), c.rows);
  }
}

TEST(ClipText, CopiedTextReadsBackAsTheSameBlock) {
  const std::vector<std::vector<std::string>> cells = {{"0", "1,5", "-2E-05"}, {"", "x", "3"}};
  // The second row starts with an empty cell, so its line begins with a TAB; losing that TAB would
  // shift the row left on reading back. The decimal comma and the exponent travel as plain text.
  const std::string text = BuildClipText(2, 3, [&](int32_t r, int32_t c) { return cells[r][c]; });
  EXPECT_EQ(text, "0\t1,5\t-2E-05\r\tx\t3");  // TAB, CR, no final line end
  EXPECT_EQ(Rows(ParseClipText(text, kMaxTableCells)), cells);
}

TEST(ClipText, EmptyTextAndBlocksBeyondTheBoundAreRefusedBeforeAllocating) {
  EXPECT_EQ(testing_support::ErrorNumberOf([] { ParseClipText("", kMaxTableCells); }), 5);
  // 100,000 lines under a first line of 100,000 fields ask 10^10 cells of a 300 kB text.
  std::string huge(99'999, '\t');
  // The 99,999 TABs part 100,000 fields. The first line end closes that line, each further one
  // closes an empty line, and the last adds no row, which makes 100,000 lines.
  huge += std::string(100'000, '\n');
  // The time limit is a coarse guard: filling 10^10 cells before refusing would overrun it, while
  // counting lines and fields stays far below.
  const auto start = std::chrono::steady_clock::now();
  const platform::Error e = testing_support::RaisedBy([&] { ParseClipText(huge, kMaxTableCells); });
  EXPECT_EQ(e.Number(), 7);
  EXPECT_NE(e.Description().find("100000 lines of 100000 fields"), std::string::npos) << e.Description();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  // Exactly at the bound is taken.
  EXPECT_EQ(ParseClipText("1\t2\n3\t4", 4).cells.size(), 4u);
  // The bound applies to the padded block, not to the fields present: three lines of two columns
  // need 6 cells, one more than the 5 allowed, although the text holds only five fields.
  EXPECT_EQ(testing_support::ErrorNumberOf([] { ParseClipText("1\t2\n3\t4\n5", 5); }), 7);
}

TEST(ResizeTable, TwoWayTablesKeepEveryValueThatStillHasAPlace) {
  platform::DoubleArray t(platform::Bounds{0, 5}, platform::Bounds{0, 4});
  // Each cell gets a value of its own, as c stays below 10, and the added 0.5 keeps all of them
  // away from zero. A misplaced copy or a zero fill therefore can't pass for a kept value.
  for (int32_t r = 0; r <= 5; ++r)
    for (int32_t c = 0; c <= 4; ++c) t(r, c) = 10 * r + c + 0.5;
  // Row 0 and column 0 lie outside the counts of a two-way table, so bounds 0 to 5 and 0 to 4
  // count as 5 by 4.
  ASSERT_EQ(CountsOf(t, eTableType2D), (TableCounts{5, 4, 0}));
  const platform::DoubleArray grown = ResizeTableArray(t, eTableType2D, 6, 4, 0);
  // Asserted, not just expected, because the loop below reads row 6.
  ASSERT_EQ(grown.UBound(1), 6);
  for (int32_t c = 0; c <= 4; ++c) {
    for (int32_t r = 0; r <= 5; ++r) EXPECT_EQ(grown(r, c), t(r, c));
    EXPECT_EQ(grown(6, c), 0) << "the new row, its ordinate included, is zero";
  }
  const platform::DoubleArray shrunk = ResizeTableArray(t, eTableType2D, 2, 3, 0);
  EXPECT_EQ(CountsOf(shrunk, eTableType2D), (TableCounts{2, 3, 0}));
  // The far corner of the smaller table, 23.5, shows that the last row and column still kept are
  // copied too.
  EXPECT_EQ(shrunk(2, 3), t(2, 3));
  // The same counts give the table back unchanged.
  EXPECT_TRUE(ResizeTableArray(t, eTableType2D, 5, 4, 0) == t);
}

TEST(ResizeTable, PointListsAndPagesFollowTheirOwnCounts) {
  // A point list counts its row 0 and column 0, unlike the two-way table: bounds 0 to 2 and 0 to 1
  // give 3 by 2, and a resize to 5 rows ends at index 4.
  platform::DoubleArray list(platform::Bounds{0, 2}, platform::Bounds{0, 1});
  list(2, 0) = 7, list(2, 1) = 8;
  EXPECT_EQ(CountsOf(list, eTableTypeXY), (TableCounts{3, 2, 0}));
  const platform::DoubleArray longer = ResizeTableArray(list, eTableTypeXY, 5, 2, 0);
  EXPECT_EQ(longer.UBound(1), 4);
  EXPECT_EQ(longer(2, 1), 8);

  // Pages from 1: page 0 carries no data and is not copied.
  platform::DoubleArray pages(platform::Bounds{0, 2}, platform::Bounds{0, 2}, platform::Bounds{0, 3});
  // Numbering from 1 leaves no cell at zero, so a zero found in page 0 after the resize can only
  // mean that the page was not copied.
  for (std::size_t i = 0; i < pages.size(); ++i) pages.data()[i] = static_cast<double>(i + 1);
  EXPECT_EQ(CountsOf(pages, eTableTypePages), (TableCounts{2, 2, 3}));
  const platform::DoubleArray fewer = ResizeTableArray(pages, eTableTypePages, 2, 2, 2);
  EXPECT_EQ(fewer.UBound(3), 2);
  EXPECT_EQ(fewer(1, 1, 0), 0);
  EXPECT_EQ(fewer(1, 1, 2), pages(1, 1, 2));
  // Pages from zero count their page 0 and copy it.
  EXPECT_EQ(CountsOf(pages, eTableTypePagesFromZero), (TableCounts{2, 2, 4}));
  // The same array and the same count of 2 now end at page index 1 instead of 2, because page 0 is
  // one of the two.
  const platform::DoubleArray fromZero = ResizeTableArray(pages, eTableTypePagesFromZero, 2, 2, 2);
  EXPECT_EQ(fromZero.UBound(3), 1);
  EXPECT_EQ(fromZero(1, 1, 0), pages(1, 1, 0));
}

TEST(ResizeTable, CountsBelowOneOrBeyondTheBoundAreRefusedBeforeAllocating) {
  const platform::DoubleArray t(platform::Bounds{0, 1}, platform::Bounds{0, 1});
  // Counts below one give error 5 and tables too large give 7. The pair of 2,000,000,000 has a
  // product of 4 x 10^18, which 32-bit arithmetic can't hold, and 2,000 by 2,000 shows that the
  // product is bounded even where each count is modest.
  for (const auto& [rows, columns, pages, error] :
       std::vector<std::tuple<int32_t, int32_t, int32_t, int32_t>>{{0, 1, 1, 5},
                                                                    {1, -3, 1, 5},
                                                                    {1'000'000'000, 1, 1, 7},
                                                                    {2'000'000'000, 2'000'000'000, 1, 7},
                                                                    {2'000, 2'000, 1, 7}}) {
    SCOPED_TRACE(std::to_string(rows) + " x " + std::to_string(columns));
    EXPECT_EQ(testing_support::ErrorNumberOf([&] { ResizeTableArray(t, eTableType2D, rows, columns, pages); }), error);
  }
  EXPECT_EQ(testing_support::ErrorNumberOf([&] { ResizeTableArray(t, eTableTypePages, 200, 200, 200); }), 7);
  // A page count of 0 is refused only for a paged type here; the two-way resizes above pass 0 and
  // succeed.
  EXPECT_EQ(testing_support::ErrorNumberOf([&] { ResizeTableArray(t, eTableTypePages, 2, 2, 0); }), 5);
}

// The arguments are the current widths, the number of header columns, and pairs of a column and
// its minimum width. In the equal division, 600 over two data columns asks 300 of each: the header
// column and the first data column rise from 100 to 300, while the last keeps its 500.
TEST(ColumnWidths, MinimumsWidenSingleColumnsBlocksAndEqualShares) {
  using MLibInputForm::ColumnWidthsApply;
  // A block from column 1 of three 200-twip columns asked for 900: each widened by 100, raised to 105.
  EXPECT_EQ(ColumnWidthsApply({500, 200, 200, 200}, 0, {-2, 900}), (std::vector<int32_t>{500, 305, 305, 305}));
  // A block already wide enough is left alone; single columns take their minimum.
  EXPECT_EQ(ColumnWidthsApply({500, 400, 400}, 0, {-2, 600, 0, 700}), (std::vector<int32_t>{700, 400, 400}));
  // Equal division over the data columns, header columns included in the widening.
  EXPECT_EQ(ColumnWidthsApply({100, 100, 500}, 1, {-1, 600}), (std::vector<int32_t>{300, 300, 500}));
  // Columns beyond the grid are ignored.
  EXPECT_EQ(ColumnWidthsApply({100}, 0, {5, 900, -7, 900}), (std::vector<int32_t>{100}));
}

TEST(NoneToEmpty, OnlyAWholeNoneIsNoComponent) {
  using MLibInputForm::NoneToEmpty;
  EXPECT_EQ(NoneToEmpty(" none"), "");
  EXPECT_EQ(NoneToEmpty("none"), "");
  // The whole text must match, so a name that merely begins with the word is kept.
  EXPECT_EQ(NoneToEmpty("nonesuch"), "nonesuch");
  // One leading space is accepted but two are not, so the text isn't trimmed before it is
  // compared. The case must match as well.
  EXPECT_EQ(NoneToEmpty("  none"), "  none");
  EXPECT_EQ(NoneToEmpty("None"), "None");
}

}  // namespace
