// CFileStream tables: the 2-D table text and its reading (bounds, short first rows, ragged rows),
// cell texts, failures, and 3-D tables stored page by page.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "AllocationCounter.h"
#include "TestSupport.h"
#include "utilities/CFileStream.h"

using bku::CFileStream;
using platform::Bounds;
using platform::Variant;
using platform::VariantArray;
using platform::VarType;
using testing_support::DecimalSeparatorScope;
using testing_support::ReadBytes;
using testing_support::RecordingSink;
using testing_support::ScratchFolder;

namespace {

// Builds a zero-based 2-D array value. The column count comes from rows[0], so there must be at
// least one row and no later row may be longer than the first; a shorter one leaves its last cells
// Empty. Two rows of two cells give the bounds 0..1 by 0..1.
Variant Table(const std::vector<std::vector<Variant>>& rows) {
  VariantArray a(Bounds{0, static_cast<int32_t>(rows.size()) - 1}, Bounds{0, static_cast<int32_t>(rows[0].size()) - 1});
  for (std::size_t r = 0; r < rows.size(); ++r)
    for (std::size_t c = 0; c < rows[r].size(); ++c) a(static_cast<int32_t>(r), static_cast<int32_t>(c)) = rows[r][c];
  return Variant(std::move(a));
}

// The cells of a 2-D result as doubles, row by row.
std::vector<std::vector<double>> Cells(const Variant& v) {
  std::vector<std::vector<double>> out;
  const VariantArray& a = v.Array();
  // These are EXPECT checks because gtest's ASSERT macros return without a value and so do not
  // compile in a function that returns one. A wrong rank or bound is recorded and the loops still
  // run.
  EXPECT_EQ(a.Rank(), 2);
  EXPECT_EQ(a.LBound(1), 0);
  EXPECT_EQ(a.LBound(2), 0);
  for (int32_t r = 0; r <= a.UBound(1); ++r) {
    out.emplace_back();
    for (int32_t c = 0; c <= a.UBound(2); ++c) {
      // The type is checked before the conversion, so a blank or unreadable cell has to arrive as
      // the Double 0, not as an Empty that merely converts to 0.
      EXPECT_EQ(a(r, c).Type(), VarType::Double);
      out.back().push_back(a(r, c).ToDouble());
    }
  }
  return out;
}

// Keeps the prompts in the order of the sink's messages, so comparing the result with a list
// checks the number of messages and their order as well as their words.
std::vector<std::string> Prompts(const RecordingSink& sink) {
  std::vector<std::string> out;
  for (const auto& m : sink.Messages()) out.push_back(m.prompt);
  return out;
}

// The text goes in without Initialise, so a test decides exactly which fields the stream starts
// with. GetContents still shows a [FILEVERSION] field after such a text, which is why tests
// compare prefixes and not the whole contents.
CFileStream StreamOf(const std::string& text) {
  CFileStream fs;
  fs.SetContents(text);
  return fs;
}

// A 3-D array (0..rows-1, 0..cols-1, 0..pages-1) whose cell is 100 * page + 10 * row + column.
VariantArray Cube(int32_t rows, int32_t cols, int32_t pages) {
  VariantArray a(Bounds{0, rows - 1}, Bounds{0, cols - 1}, Bounds{0, pages - 1});
  // The added 0.5 gives each cell a fraction, so each written number carries a decimal separator.
  // With fewer than ten rows and columns the value also tells the indices: cell (1, 1, 2) holds
  // 200 + 10 + 1 + 0.5 = 211.5.
  for (int32_t k = 0; k < pages; ++k)
    for (int32_t r = 0; r < rows; ++r)
      for (int32_t c = 0; c < cols; ++c) a(r, c, k) = Variant(100.0 * k + 10.0 * r + c + 0.5);
  return a;
}

}  // namespace

TEST(CFileStreamTable2d, TextOfTheTableAndItsRoundTripThroughAFile) {
  DecimalSeparatorScope dot('.');
  ScratchFolder dir;
  VariantArray a(Bounds{0, 4}, Bounds{0, 3});  // row 0 and column 0 stay empty
  const double body[4][3] = {{0, 0, 0}, {-1000.1, -2000, -1000.1}, {1000.1, 2000, 1000.1}, {0.123, 0, 0.123}};
  // The body is shifted by one, so a(2, 1) takes body[1][0] = -1000.1. Row 1 is filled with the
  // integer 0 instead of a double, which puts Empty, integer and double cells into one table.
  for (int32_t r = 1; r <= 4; ++r)
    for (int32_t c = 1; c <= 3; ++c) a(r, c) = r == 1 ? Variant(0) : Variant(body[r - 1][c - 1]);
  CFileStream fs;
  fs.Initialise("none", {});
  fs.AddField("DESCRIPTION1", Variant("description1"));
  fs.AddField("DESCRIPTION2", Variant("description2"));
  ASSERT_TRUE(fs.AddTable2d("TABLE FIELD", Variant(a)));
  fs.AddField("AFTER", Variant("after"));
  // The field line ends right after its tab, and each row follows on a line of its own with tabs
  // between the cells. The first line of zeros is the Empty row 0, the second the integers of row
  // 1; the leading 0 of each later row is the Empty column 0.
  const std::string tableText =
      "[TABLE FIELD]\t\r\n0\t0\t0\t0\r\n0\t0\t0\t0\r\n0\t-1000.1\t-2000\t-1000.1\r\n0\t1000.1\t2000\t1000.1\r\n"
      "0\t0.123\t0\t0.123\r\n";
  // Searching for the table together with both neighbours shows that it is stored in the order of
  // the calls and that no blank line follows its last row.
  EXPECT_NE(fs.GetContents().find("[DESCRIPTION2]\tdescription2\r\n" + tableText + "[AFTER]\tafter\r\n"),
            std::string::npos)
      << fs.GetContents();
  fs.FileWrite(dir.File("filestream.tst"), false);
  CFileStream back;
  std::string read;
  ASSERT_TRUE(back.FileRead(dir.File("filestream.tst"), read));
  // The trip through the file does not keep Empty apart from zero: the unset row 0 and column 0
  // come back as the number 0.
  EXPECT_EQ(
      Cells(back.GetTable2d("TABLE FIELD")),
      (std::vector<std::vector<double>>{
          {0, 0, 0, 0}, {0, 0, 0, 0}, {0, -1000.1, -2000, -1000.1}, {0, 1000.1, 2000, 1000.1}, {0, 0.123, 0, 0.123}}));
  // Reading a field behind the table shows that the table's rows, which span several lines, do not
  // hide what follows them.
  EXPECT_EQ(back.GetFieldString("AFTER").StringRef(), "after");
  EXPECT_EQ(back.GetFieldString("DESCRIPTION1").StringRef(), "description1");
}

TEST(CFileStreamTable2d, CellTexts) {
  DecimalSeparatorScope dot('.');
  struct Case {
    Variant cell;
    const char* text;
  };
  // Numbers are written with up to 15 significant digits, so 123456789.123456789 ends in .123457.
  // 1e-50 lies below the single-precision range and becomes 0, the float 0.1f gives "0.1" without
  // the digits a widening to double would add, and a numeric string keeps its own spelling,
  // "2.50".
  const Case cases[] = {
      {Variant(), "0"},
      {Variant(1e-50), "0"},
      {Variant(-0.0), "0"},
      {Variant(1.2), "1.2"},
      {Variant(3), "3"},
      {Variant(0.1f), "0.1"},
      {Variant("2.50"), "2.50"},
      {Variant(1e20), "1E+20"},
      {Variant(-1.5e-10), "-1.5E-10"},
      {Variant(123456789.123456789), "123456789.123457"},
  };
  for (const Case& c : cases) {
    CFileStream fs = StreamOf("");
    ASSERT_TRUE(fs.AddTable2d("T", Table({{Variant(1), c.cell}})));
    // The 10 counts the eight characters of "[T]", tab, CR LF, "1", tab, plus the CR LF that
    // closes the row. For "1.2" the first 13 characters are compared; the closing CR LF proves
    // that no digit follows the expected text.
    EXPECT_EQ(fs.GetContents().substr(0, 10 + std::string(c.text).size()),
              std::string("[T]\t\r\n1\t") + c.text + "\r\n");
  }
}

TEST(CFileStreamTable2d, TablesWrittenWithOneSeparatorReadWithTheOther) {
  ScratchFolder dir;
  // The values have far fewer than 15 significant digits, so the written text loses nothing and
  // the doubles can be compared exactly after the round trip.
  const std::vector<std::vector<double>> cells = {{0, 1.5, -2.25}, {1e-7, 12345.678, 7}, {-0.5, 2e15, 3.125e-12}};
  std::vector<std::vector<Variant>> rows;
  for (const auto& r : cells) rows.emplace_back(r.begin(), r.end());
  for (const char writer : {',', '.'}) {
    const std::string path = dir.File(std::string("t") + writer + ".dat");
    {
      // The inner block ends the writer's scope before the reader's scope below is made, so that
      // the two separators are never nested.
      DecimalSeparatorScope scope(writer);
      CFileStream fs;
      fs.Initialise("T 1", {});
      ASSERT_TRUE(fs.AddTable2d("TABLE", Table(rows)));
      fs.FileWrite(path, false);
      // The bytes on disk are checked too: with "," the row must read "0", "1,5", "-2,25".
      // Otherwise a writer that ignored the separator in force would let the round trip pass
      // without testing anything.
      EXPECT_NE(ReadBytes(path).find(std::string("0\t1") + writer + "5\t-2" + writer + "25\r\n"), std::string::npos);
    }
    // The reader runs under the opposite separator, so the numbers come back right only if the
    // reading does not depend on the one in force.
    DecimalSeparatorScope scope(writer == ',' ? '.' : ',');
    CFileStream fs;
    std::string read;
    ASSERT_TRUE(fs.FileRead(path, read));
    EXPECT_EQ(Cells(fs.GetTable2d("TABLE")), cells) << writer;
  }
}

TEST(CFileStreamTable2d, ColumnsFollowTheFirstRowAndLaterRowsMustHaveThem) {
  RecordingSink sink;
  struct Case {
    const char* text;
    std::vector<std::vector<double>> cells;
  };
  // The first row sets the width after its trailing empty cells are dropped: "1, 2, blank, blank"
  // makes two columns, and the 5 and 6 of the next row are ignored. A blank inside the row does
  // count, so "1, blank, 3" makes three columns with a 0 in the middle. A cell such as "x" reads
  // as 0 without a message, and spaces around a number do not matter.
  const Case cases[] = {
      {"[T]\t\r\n1\t2\t\t\r\n3\t4\t5\t6\r\n", {{1, 2}, {3, 4}}},      // a first row ending in empty cells
      {"[T]\t\r\n1\t\t3\r\n4\t5\t6\t7\r\n", {{1, 0, 3}, {4, 5, 6}}},  // empty cells inside, extra cells
      {"[T]\t\r\n1\t2\r\n3\tx\r\n[N]\t1\r\n", {{1, 2}, {3, 0}}},      // a cell that is no number
      {"[T]\t\r\n  7 \t 8\r\n", {{7, 8}}},
  };
  for (const Case& c : cases) EXPECT_EQ(Cells(StreamOf(c.text).GetTable2d("T")), c.cells) << c.text;
  EXPECT_TRUE(sink.Messages().empty());

  // A row shorter than the first, and a value that is no table, fail with the message.
  for (const char* text : {"[T]\t\r\n1\t2\t3\r\n4\t5\r\n", "[T]\t\r\n1\t2\r\n\r\n3\t4\r\n", "[T]\t12\r\n"}) {
    // Clearing for each text makes the check below demand exactly one message per failure. The
    // texts are a row with two of three cells, a blank line between rows, which counts as a row
    // with no cells, and a value on the field line itself.
    sink.Clear();
    EXPECT_TRUE(StreamOf(text).GetTable2d("T").IsEmpty()) << text;
    EXPECT_EQ(Prompts(sink), std::vector<std::string>{"An error occurred while getting table: T"}) << text;
  }
  // A missing table is empty without a message, as is one whose first row holds nothing.
  sink.Clear();
  // A missing table and a malformed one both give an Empty value; only the message tells them
  // apart.
  EXPECT_TRUE(StreamOf("[X]\t1\r\n").GetTable2d("T").IsEmpty());
  // The first row holds just a space and a tab, so it yields no columns, and the numbers in the
  // second row are not used to find a width.
  EXPECT_TRUE(StreamOf("[T]\t\r\n \t\r\n1\t2\r\n").GetTable2d("T").IsEmpty());
  EXPECT_TRUE(sink.Messages().empty());
}

TEST(CFileStreamTable2d, UnwritableTablesLeaveTheTextUnchanged) {
  RecordingSink sink;
  // A writable table is a 2-D array from 0 whose cells are numbers within single precision. These
  // break that in turn: no array at all, one dimension, three dimensions, text that is no number,
  // Null, 1e39 (above the limit of about 3.4e38), a NaN, and lower bounds of 1.
  const Variant bad[] = {
      Variant(),
      Variant(3.0),
      Variant(VariantArray::FromList({Variant(1), Variant(2)})),
      Variant(VariantArray(Bounds{0, 1}, Bounds{0, 1}, Bounds{0, 1})),
      Table({{Variant(1), Variant("abc")}}),
      Table({{Variant(1), Variant::Null()}}),
      Table({{Variant(1), Variant(1e39)}}),
      Table({{Variant(1), Variant(std::nan(""))}}),
      Variant(VariantArray(Bounds{1, 2}, Bounds{1, 2})),
  };
  for (const Variant& table : bad) {
    sink.Clear();
    // The stream already has a field T, so a writer that removed the old field before checking the
    // new table would be caught.
    CFileStream fs = StreamOf("[T]\told\r\n[U]\tu\r\n");
    EXPECT_FALSE(fs.AddTable2d("T", table));
    EXPECT_EQ(Prompts(sink), std::vector<std::string>{"An error occurred while adding table: T to the filestream"});
    // rfind with position 0 matches at the start only, which makes this a prefix test.
    // [FILEVERSION] directly after the old text shows that no part of the refused table was added.
    EXPECT_EQ(fs.GetContents().rfind("[T]\told\r\n[U]\tu\r\n[FILEVERSION]", 0), 0u);
  }
}

TEST(CFileStreamTable2d, ATableReplacesTheFieldOfItsNameAtTheEnd) {
  DecimalSeparatorScope dot('.');
  CFileStream fs = StreamOf("[T]\t\r\n9\t9\r\n[U]\tu\r\n");
  ASSERT_TRUE(fs.AddTable2d("T", Table({{Variant(1), Variant(2)}, {Variant(3), Variant(4)}})));
  // The replaced field does not keep its place: T stood before U and now stands after it, with the
  // old row of nines gone.
  EXPECT_EQ(fs.GetContents().rfind("[U]\tu\r\n[T]\t\r\n1\t2\r\n3\t4\r\n[FILEVERSION]", 0), 0u) << fs.GetContents();
  EXPECT_EQ(Cells(fs.GetTable2d("T")), (std::vector<std::vector<double>>{{1, 2}, {3, 4}}));
}

TEST(CFileStreamTable3d, PagesOneToTheLastAreWrittenAndReadBack) {
  DecimalSeparatorScope dot('.');
  CFileStream fs;
  fs.Initialise("TYRE DATA 2.5", {});
  // An end of 0 stands for the array's own last index. This cube has the indices 0..2, 0..1 and
  // 0..2, so whole pages of three rows and two columns are written, for pages 1 and 2.
  ASSERT_TRUE(fs.AddTable3d("LATERAL FORCE DATA", Variant(Cube(3, 2, 3)), 0, 0, 0));
  const std::string text = fs.GetContents();
  // Page 0 of the cube holds numbers as well, but it is not stored, and no message or result says
  // so.
  EXPECT_EQ(text.find("PAGE 0"), std::string::npos);
  const std::size_t page1 =
      text.find("[LATERAL FORCE DATA PAGE 1]\t\r\n100.5\t101.5\r\n110.5\t111.5\r\n120.5\t121.5\r\n");
  const std::size_t page2 = text.find("[LATERAL FORCE DATA PAGE 2]\t\r\n200.5\t201.5\r\n");
  ASSERT_NE(page1, std::string::npos) << text;
  ASSERT_NE(page2, std::string::npos);
  EXPECT_LT(page1, page2);

  // For reading, the ends are the last indices wanted, not counts: 2, 1, 2 gives three rows, two
  // columns and pages 0 to 2. Unlike in writing, a 0 here means index 0.
  const Variant got = fs.GetTable3d("LATERAL FORCE DATA", 2, 1, 2);
  const VariantArray& a = got.Array();
  ASSERT_TRUE(a.Contains(2, 1, 2));
  // Each of these three checks steps one past the end in a single dimension, so an array that is
  // too large in any direction is noticed.
  EXPECT_FALSE(a.Contains(3, 1, 2));
  EXPECT_FALSE(a.Contains(2, 2, 2));
  EXPECT_FALSE(a.Contains(2, 1, 3));
  for (int32_t r = 0; r <= 2; ++r)
    for (int32_t c = 0; c <= 1; ++c) {
      EXPECT_TRUE(a(r, c, 0).IsEmpty());
      for (int32_t k = 1; k <= 2; ++k) EXPECT_EQ(a(r, c, k).ToDouble(), 100.0 * k + 10.0 * r + c + 0.5);
    }
  // Fewer rows and columns than stored are fine; no page at all gives an empty page 0.
  EXPECT_EQ(fs.GetTable3d("LATERAL FORCE DATA", 0, 0, 1).Array()(0, 0, 1).ToDouble(), 100.5);
  // With an end page of 0 no page is looked up, yet the result is still an array, of two rows and
  // two columns with Empty cells.
  const Variant none = fs.GetTable3d("LATERAL FORCE DATA", 1, 1, 0);
  EXPECT_EQ(none.Array().UBound(3), 0);
  EXPECT_TRUE(none.Array()(1, 1, 0).IsEmpty());
}

TEST(CFileStreamTable3d, ExplicitEndsAndOverwritingFewerPages) {
  RecordingSink sink;
  DecimalSeparatorScope dot('.');
  CFileStream fs;
  fs.Initialise("X 1", {});
  ASSERT_TRUE(fs.AddTable3d("P", Variant(Cube(3, 3, 4)), 0, 0, 0));
  // End row and column 1 are given outright, while the end page 0 again takes the cube's last
  // page, 2.
  ASSERT_TRUE(fs.AddTable3d("P", Variant(Cube(2, 2, 3)), 1, 1, 0));  // rewrites pages 1 and 2 only
  EXPECT_EQ(fs.GetTable3d("P", 1, 1, 2).Array()(1, 1, 2).ToDouble(), 211.5);
  // Row 2 existed in the first version of the page, so this read would succeed if old rows
  // survived the rewriting.
  EXPECT_TRUE(fs.GetTable3d("P", 2, 2, 2).IsArray() == false);  // page 1 now has two rows
  const Variant old = fs.GetTable2d("P PAGE 3");
  // Writing fewer pages does not delete the surplus ones. Page 3 keeps its 3 by 3 shape and its
  // values, such as 300 + 20 + 2 + 0.5 = 322.5, so a stream can hold pages of different sizes
  // under one name.
  EXPECT_EQ(old.Array().UBound(1), 2);  // the older third page stays
  EXPECT_EQ(old.Array()(2, 2).ToDouble(), 322.5);
  // An empty value writes nothing and succeeds.
  const std::string before = fs.GetContents();
  EXPECT_TRUE(fs.AddTable3d("Q", Variant(), 0, 0, 0));
  EXPECT_EQ(fs.GetContents(), before);
}

TEST(CFileStreamTable3d, FailuresAndTheirMessages) {
  RecordingSink sink;
  DecimalSeparatorScope dot('.');
  CFileStream fs;
  fs.Initialise("X 1", {});
  ASSERT_TRUE(fs.AddTable3d("P", Variant(Cube(2, 2, 3)), 0, 0, 0));

  // Only pages 1 and 2 are stored. A failed 3-D read gives the Boolean False, whereas a failed 2-D
  // read gives Empty, so callers have to test the two results differently.
  const Variant missingPage = fs.GetTable3d("P", 1, 1, 3);
  EXPECT_EQ(missingPage.Type(), VarType::Boolean);
  EXPECT_FALSE(missingPage.ToBool());
  EXPECT_EQ(fs.GetTable3d("P", 2, 1, 1).Type(), VarType::Boolean);  // the page has fewer rows
  EXPECT_EQ(fs.GetTable3d("P", -1, 1, 1).Type(), VarType::Boolean);
  // Three equal prompts for three failed reads: each failure is reported once, whether its cause
  // is a missing page, a page that is too small or a negative end.
  EXPECT_EQ(Prompts(sink), std::vector<std::string>(3, "An error occurred while getting 3d table: P"));

  // A malformed page shows the table message first.
  sink.Clear();
  fs.SetContents("[M PAGE 1]\t\r\n1\t2\r\n3\r\n");
  EXPECT_EQ(fs.GetTable3d("M", 1, 1, 1).Type(), VarType::Boolean);
  EXPECT_EQ(Prompts(sink), (std::vector<std::string>{"An error occurred while getting table: M PAGE 1",
                                                     "An error occurred while getting 3d table: M"}));

  // Ends beyond the array fail; pages written before stay.
  sink.Clear();
  fs.Initialise("X 1", {});
  // The cube ends at page 2. Pages 1 and 2 are written before page 3 is found to be missing, so a
  // False result does not mean that the stream is unchanged.
  EXPECT_FALSE(fs.AddTable3d("Q", Variant(Cube(2, 2, 3)), 0, 0, 5));
  EXPECT_TRUE(fs.FieldExists("Q PAGE 2"));
  EXPECT_FALSE(fs.FieldExists("Q PAGE 3"));
  // End row 2 lies beyond the last row, 1, so already the first page fails and nothing is stored.
  EXPECT_FALSE(fs.AddTable3d("R", Variant(Cube(2, 2, 3)), 2, 0, 0));
  EXPECT_FALSE(fs.FieldExists("R PAGE 1"));
  EXPECT_FALSE(fs.AddTable3d("S", Variant(VariantArray(Bounds{0, 1}, Bounds{0, 1})), 0, 0, 0));
  EXPECT_EQ(Prompts(sink), (std::vector<std::string>{"An error occurred while adding 3d table: Q to the filestream",
                                                     "An error occurred while adding 3d table: R to the filestream",
                                                     "An error occurred while adding 3d table: S to the filestream"}));

  // A bad cell loses its page only.
  sink.Clear();
  VariantArray cube = Cube(2, 2, 3);
  cube(1, 1, 1) = Variant("bad");
  // The call returns true although page 1 is dropped. The 2-D message for that page is the only
  // sign of the loss, and no 3-D message follows it.
  EXPECT_TRUE(fs.AddTable3d("B", Variant(cube), 0, 0, 0));
  EXPECT_FALSE(fs.FieldExists("B PAGE 1"));
  EXPECT_TRUE(fs.FieldExists("B PAGE 2"));
  EXPECT_EQ(Prompts(sink),
            std::vector<std::string>{"An error occurred while adding table: B PAGE 1 to the filestream"});
}

TEST(CFileStreamTable2d, ATableWithLfOnlyLineEndsReadsLikeOneWithCrLf) {
  DecimalSeparatorScope dot('.');
  for (const char* eol : {"\r\n", "\n"}) {
    const std::string e = eol;
    CFileStream fs;
    // The same text is built with each line end. The field after the table shows that the end of
    // the last row is found in both forms.
    fs.SetContents("[FILEVERSION]\tX 1.0" + e + "[T]\t" + e + "0\t1\t2" + e + "5\t0.5\t-3" + e + "[NEXT]\tx" + e);
    const Variant t = fs.GetTable2d("T");
    ASSERT_TRUE(t.IsArray()) << (e == "\n" ? "LF" : "CR LF");
    EXPECT_EQ(t.Array().UBound(1), 1);
    EXPECT_EQ(t.Array().UBound(2), 2);
    EXPECT_EQ(t.Array()(1, 1).ToDouble(), 0.5);
    EXPECT_EQ(t.Array()(1, 2).ToDouble(), -3);
    EXPECT_EQ(fs.GetFieldString("NEXT").ToString(), "x");
  }
}

TEST(CFileStreamTable3d, EndIndicesBeyondWhatTheTextCanHoldAreRefusedBeforeAllocating) {
  RecordingSink sink;
  DecimalSeparatorScope dot('.');
  CFileStream fs;
  fs.Initialise("X 1", {});
  ASSERT_TRUE(fs.AddTable3d("P", Variant(Cube(2, 2, 3)), 0, 0, 0));
  // A corrupt count in a file must not ask for a table of billions of cells.
  const Variant huge = fs.GetTable3d("P", 100000, 100000, 100000);
  EXPECT_EQ(huge.Type(), VarType::Boolean);
  EXPECT_EQ(Prompts(sink), std::vector<std::string>{"An error occurred while getting 3d table: P"});
  EXPECT_TRUE(fs.GetTable3d("P", 1, 1, 2).IsArray());
}

// Counts and shapes that a text cannot hold are refused before the table is allocated: end indices of a
// 3-D table (a table of no pages included, whose page 0 is still allocated) and a 2-D table whose first
// row is wider than its later rows could be. Nothing larger than a few times the text is asked for.
TEST(CFileStreamTables, ShapesBeyondWhatTheTextCanHoldAreRefusedBeforeAllocating) {
  RecordingSink sink;
  DecimalSeparatorScope dot('.');
  const std::string page = "\r\n0\t1\t2\r\n1\t5\t6\r\n2\t7\t8";
  // The first row has 3000 cells and 3000 rows of one cell follow. Sizing the array from the first
  // row and the row count alone would ask for 3001 * 3000 doubles, about 72 MB, for a text of some
  // 15,000 characters.
  std::string wide = "\r\n";
  for (int c = 0; c < 3000; ++c) wide += "1\t";
  for (int r = 0; r < 3000; ++r) wide += "\r\n1";
  struct Case {
    const char* what;
    std::string value;
    int32_t rows, columns, pages;  // the 3-D end indices; -1 for a 2-D read
  };
  const Case cases[] = {
      {"3-D: rows beyond the text with no pages", page, 99999999, 2, 0},
      {"3-D: columns beyond the text with no pages", page, 2, 99999999, 0},
      {"3-D: pages beyond the text", page, 2, 2, 99999999},
      {"3-D: every end beyond the text", page, 100000, 100000, 100000},
      {"2-D: a first row wider than the rows after it can be", wide, -1, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The value is stored under both names, so the 3-D readers find it as page 1 and the 2-D
    // readers find it as P.
    CFileStream fs = StreamOf("[FILEVERSION]\tX 1\r\n[P PAGE 1]\t" + c.value + "\r\n[P]\t" + c.value + "\r\n");
    // The limit is taken before the counter is reset, because GetContents builds a string of its
    // own. For the wide table the contents are about 30,000 characters, so the limit is near 2 MB,
    // far below the 72 MB of the full array.
    const std::size_t limit = 64 * (fs.GetContents().size() + 1024);
    allocation_counter::ResetLargest();
    platform::DoubleArray cells;
    if (c.pages < 0) {
      EXPECT_FALSE(fs.GetTable2dNumbers("P", cells));
      EXPECT_TRUE(fs.GetTable2d("P").IsEmpty());
    } else {
      EXPECT_FALSE(fs.GetTable3dNumbers("P", c.rows, c.columns, c.pages, cells));
      EXPECT_EQ(fs.GetTable3d("P", c.rows, c.columns, c.pages).Type(), VarType::Boolean);
    }
    EXPECT_LT(allocation_counter::Largest(), limit);
    // The array handed in is still unset after the refused number read; it is not resized first
    // and then abandoned.
    EXPECT_EQ(cells.size(), 0u);
  }
  // The tables the text does hold still read.
  CFileStream fs = StreamOf("[FILEVERSION]\tX 1\r\n[P PAGE 1]\t" + page + "\r\n");
  EXPECT_TRUE(fs.GetTable3d("P", 2, 2, 1).IsArray());
  // No pages with ends that fit is a valid request, so the refusals above come from the sizes and
  // not from the end page 0.
  EXPECT_TRUE(fs.GetTable3d("P", 2, 2, 0).IsArray());
  EXPECT_TRUE(fs.GetTable2d("P PAGE 1").IsArray());
}

TEST(CFileStreamTable3d, TheNumberReadersReadOnlyTheCellsWithinTheEndsButShapeWholePages) {
  RecordingSink sink;
  DecimalSeparatorScope dot('.');
  CFileStream fs;
  // Pages wider and longer than the ends asked for, in a file of the other separator.
  fs.SetContents("[DEC SEP]\t,\r\n[P PAGE 1]\t\r\n1,5\t2\t9\r\n3\t4,25\tx\r\n7\t8\t9\r\n"
                 "[P PAGE 2]\t\r\n-1\t-2\t0\r\n-3\t-4,5\t0\r\n");
  platform::DoubleArray cells;
  ASSERT_TRUE(fs.GetTable3dNumbers("P", 1, 1, 2, cells));
  EXPECT_EQ(cells.UBound(1), 1);
  EXPECT_EQ(cells.UBound(2), 1);
  EXPECT_EQ(cells.UBound(3), 2);
  // "1,5" reads as 1.5 under a "." scope because the text names its own separator in the [DEC SEP]
  // field.
  EXPECT_EQ(cells(0, 0, 1), 1.5);
  EXPECT_EQ(cells(1, 1, 1), 4.25);
  EXPECT_EQ(cells(1, 1, 2), -4.5);
  // An array of doubles has no Empty, so its page 0 holds 0.0 where the array of values below
  // holds Empty. The comparison therefore treats page 0 apart.
  EXPECT_EQ(cells(1, 1, 0), 0.0);
  // The array reader gives the same cells, page 0 empty.
  const Variant v = fs.GetTable3d("P", 1, 1, 2);
  ASSERT_TRUE(v.IsArray());
  for (int32_t k = 0; k <= 2; ++k)
    for (int32_t r = 0; r <= 1; ++r)
      for (int32_t c = 0; c <= 1; ++c) {
        if (k == 0) {
          EXPECT_TRUE(v.Array()(r, c, k).IsEmpty());
        } else {
          EXPECT_EQ(v.Array()(r, c, k).ToDouble(), cells(r, c, k));
        }
      }
  platform::DoubleArray page;
  ASSERT_TRUE(fs.GetTable2dNumbers("P PAGE 1", page));
  // The 2-D reader takes no ends and returns the whole page, including the row and column left out
  // above.
  EXPECT_EQ(page.UBound(1), 2);
  EXPECT_EQ(page.UBound(2), 2);
  EXPECT_EQ(page(2, 1), 8.0);
  EXPECT_TRUE(sink.Messages().empty());

  // A short row beyond the ends is still no table of the page: both readers say so, and the cells
  // asked for are left as they were.
  fs.SetContents("[P PAGE 1]\t\r\n1\t2\r\n3\t4\r\n5\r\n");
  const platform::DoubleArray before = cells;
  // Ends of 0, 0 ask for the first cell only, but the third row has one cell where the first has
  // two, and the shape of the whole page is checked. The array filled by the earlier read keeps
  // its bounds and values.
  EXPECT_FALSE(fs.GetTable3dNumbers("P", 0, 0, 1, cells));
  EXPECT_EQ(cells.UBound(3), before.UBound(3));
  EXPECT_EQ(cells(1, 1, 2), before(1, 1, 2));
  EXPECT_FALSE(fs.GetTable2dNumbers("P PAGE 1", cells));
  EXPECT_EQ(Prompts(sink), (std::vector<std::string>{"An error occurred while getting table: P PAGE 1",
                                                     "An error occurred while getting 3d table: P",
                                                     "An error occurred while getting table: P PAGE 1"}));
}

TEST(CFileStreamTable3d, StrictNumberReadersRefuseACellThatIsNoNumberWhereTheTolerantOnesReadZero) {
  RecordingSink sink;
  DecimalSeparatorScope dot('.');
  CFileStream fs;
  // "x" stands beyond the ends asked for of page 1; "high" within them on page 2; blank cells read 0.
  fs.SetContents("[DEC SEP]\t,\r\n[P PAGE 1]\t\r\n1,5\t2\tx\r\n3\t \t9\r\n"
                 "[P PAGE 2]\t\r\n-1\t high \r\n-3\t-4,5\r\n");
  platform::DoubleArray tolerant;
  ASSERT_TRUE(fs.GetTable3dNumbers("P", 1, 1, 2, tolerant));
  // This is the cell " high ", read as 0 with no message. The same holds for the "x" once the page
  // is read as a whole.
  EXPECT_EQ(tolerant(0, 1, 2), 0.0);
  ASSERT_TRUE(fs.GetTable2dNumbers("P PAGE 1", tolerant));
  EXPECT_EQ(tolerant(0, 2), 0.0);

  platform::DoubleArray strict;
  // The last argument makes the reading strict. Strictness covers only the cells within the ends,
  // and a blank cell is accepted as 0, so page 1 passes although it holds an "x" in column 2.
  ASSERT_TRUE(fs.GetTable3dNumbers("P", 1, 1, 1, strict, true));  // the "x" is not read, the blank is 0
  EXPECT_EQ(strict(0, 0, 1), 1.5);
  EXPECT_EQ(strict(1, 1, 1), 0.0);
  const platform::DoubleArray before = strict;
  struct Case {
    const char* what;
    std::function<void()> read;
    const char* description;
  };
  // Both texts name the field that was read, page included, give row and column counted from 0,
  // and quote the cell without the spaces around it: " high " is reported as "high".
  const Case cases[] = {
      {"3-D", [&] { fs.GetTable3dNumbers("P", 1, 1, 2, strict, true); },
       "The field \"P PAGE 2\" holds \"high\" at row 0, column 1, which is not a number"},
      {"2-D", [&] { fs.GetTable2dNumbers("P PAGE 1", strict, true); },
       "The field \"P PAGE 1\" holds \"x\" at row 0, column 2, which is not a number"},
  };
  for (const Case& c : cases) {
    const platform::Error e = testing_support::RaisedBy(c.read);
    EXPECT_EQ(e.Number(), platform::err::kTypeMismatch) << c.what;
    EXPECT_EQ(e.Description(), c.description) << c.what;
    // The reads are given the array of the earlier good read. It must keep its third dimension
    // even after the 2-D case, which shows that a raised error leaves the caller's array
    // untouched.
    EXPECT_EQ(strict.UBound(3), before.UBound(3)) << c.what;
    EXPECT_EQ(strict(0, 0, 1), before(0, 0, 1)) << c.what;
  }
  EXPECT_TRUE(sink.Messages().empty());  // a refused cell is an error, not the readers' message
}

// A table of numbers is written as the array of their values is: the same text, answer and messages, for
// tables of every kind of cell and shape, good and refused (each written on a stream of its own and on one
// holding a field of its name already).
TEST(CFileStreamTable, ANumberTableIsWrittenAsTheArrayOfItsValues) {
  DecimalSeparatorScope dot('.');
  using platform::DoubleArray;
  // Fills the table by repeating the values in the order of iteration. A 2 by 2 table from {1,
  // 1e39} thus gets two cells of each, while a list longer than the table is simply cut off.
  const auto make2d = [](Bounds rows, Bounds columns, const std::vector<double>& values) {
    DoubleArray t(rows, columns);
    std::size_t n = 0;
    for (double& cell : t) cell = values[n++ % values.size()];
    return t;
  };
  // The numbers cover the edges of the cell text: 1e-60 is below the single-precision range,
  // -3.4e38 is just inside it, and the others mix fractions, zero and a whole number.
  const std::vector<double> kinds = {1.5, -2.25e-7, 0.0, 1e-60, 123456789.125, -3.4e38, 0.1, 7};
  const struct {
    const char* what;
    DoubleArray table;
    int32_t endRow, endColumn, endPage;
  } cases[] = {
      {"2-D", make2d({0, 2}, {0, 3}, kinds), 0, 0, 0},
      {"2-D one cell", make2d({0, 0}, {0, 0}, {4.0}), 0, 0, 0},
      {"2-D from 1", make2d({1, 2}, {1, 2}, kinds), 0, 0, 0},
      {"2-D beyond single precision", make2d({0, 1}, {0, 1}, {1, 1e39}), 0, 0, 0},
      {"2-D not finite", make2d({0, 1}, {0, 1}, {1, std::nan("")}), 0, 0, 0},
      {"1-D", DoubleArray(Bounds{0, 3}), 0, 0, 0},
      {"unset", DoubleArray(), 0, 0, 0},
      {"3-D", DoubleArray(Bounds{0, 2}, Bounds{0, 1}, Bounds{0, 3}), 0, 0, 0},
      {"3-D ends", DoubleArray(Bounds{0, 2}, Bounds{0, 1}, Bounds{0, 3}), 1, 1, 2},
      {"3-D ends beyond", DoubleArray(Bounds{0, 2}, Bounds{0, 1}, Bounds{0, 3}), 0, 0, 5},
      {"3-D from 1", DoubleArray(Bounds{1, 2}, Bounds{0, 1}, Bounds{0, 2}), 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    DoubleArray table = c.table;
    std::size_t n = 0;
    // The 2-D tables keep the values given in the list, since two of them test a refused cell. The
    // others were declared with bounds only and are filled here; the unset one has no cells to
    // fill.
    if (table.Rank() != 2)
      for (double& cell : table) cell = kinds[n++ % kinds.size()];
    if (std::string(c.what) == "3-D") table(1, 1, 2) = 2e39;  // a page refused alone
    for (const bool before : {false, true}) {
      // Runs both writers on the table in one of its two forms. A 2-D table is refused by the 3-D
      // writer and a 3-D one by the 2-D writer, so each run compares refusals as well as
      // successes.
      const auto write = [&](bool numbers, std::vector<std::string>& prompts) {
        RecordingSink sink;
        CFileStream fs;
        fs.Initialise("X 1", {});
        // The text holds fields of the names the 2-D and the 3-D writer use, with Z behind them,
        // so a difference in how old fields are replaced or moved would show in the contents.
        if (before) fs.SetContents("[T]\tx\r\n[T PAGE 1]\ty\r\n[Z]\t1\r\n");
        bool two = false;
        bool three = false;
        if (numbers) {
          two = fs.AddTable2d("T", table);
          three = fs.AddTable3d("T", table, c.endRow, c.endColumn, c.endPage);
        } else {
          two = fs.AddTable2d("T", Variant::FromDoubles(table));
          three = fs.AddTable3d("T", Variant::FromDoubles(table), c.endRow, c.endColumn, c.endPage);
        }
        prompts = Prompts(sink);
        // Puts the two answers in front of the contents, so that "10" means the 2-D write
        // succeeded and the 3-D write failed. One string comparison then covers the answers and
        // the text.
        return std::to_string(two) + std::to_string(three) + fs.GetContents();
      };
      std::vector<std::string> numberPrompts;
      std::vector<std::string> valuePrompts;
      const std::string numbers = write(true, numberPrompts);
      const std::string values = write(false, valuePrompts);
      EXPECT_EQ(numbers, values) << (before ? "over a field of its name" : "on an empty stream");
      EXPECT_EQ(numberPrompts, valuePrompts);
    }
  }
}
