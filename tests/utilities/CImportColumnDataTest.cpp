// Column-data import: file layout, field and number rules, the column limit, rejected files and
// the settings kept in the per-user store.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "TestSupport.h"
#include "platform/Error.h"
#include "platform/Settings.h"
#include "utilities/CImportColumnData.h"

using testing_support::ErrorNumberOf;

namespace {

// Start of the status text for a failed import. The tests append ": " and the reason, so the whole
// message is compared, not just a part of it.
const std::string kFailure = "CImportColumnData.ImportData: An error occurred while importing data";
// Passed in as the status to show that an import with nothing to report leaves the caller's text
// alone.
const std::string kUntouched = "status as passed";

// Gives each test its own scratch folder and points the settings store into it, so that tests
// neither read nor change the settings of the user running them, nor those of another test.
class CImportColumnDataTest : public ::testing::Test {
protected:
  void SetUp() override {
    const char* old = std::getenv("VELMORA_SETTINGS_DIR");
    // Copied into a string at once, because the pointer from getenv may become invalid when setenv
    // changes the variable.
    oldSettings_ = old != nullptr ? old : "";
    setenv("VELMORA_SETTINGS_DIR", folder_.File("settings").c_str(), 1);
  }
  // The variable belongs to the whole process, so it is put back before folder_ is destroyed and
  // before the next test starts.
  void TearDown() override { setenv("VELMORA_SETTINGS_DIR", oldSettings_.c_str(), 1); }

  /// Writes the lines joined by `eol` (and ended by it) and returns the file's path.
  std::string WriteLines(const std::string& name, const std::vector<std::string>& lines,
                         const std::string& eol = "\r\n") {
    std::string text;
    for (const std::string& line : lines) text += line + eol;
    const std::string path = folder_.File(name);
    // Written as bytes, so that the chosen line ends reach the file unchanged on every platform.
    testing_support::WriteBytes(path, text);
    return path;
  }

  /// Eight lines of preamble, the header on line 9, a units line 10 and the value lines from 11.
  static std::vector<std::string> Logged(const std::string& header, const std::vector<std::string>& values) {
    std::vector<std::string> lines;
    for (int i = 1; i <= 8; ++i) lines.push_back("Logger export line " + std::to_string(i));
    lines.push_back(header);
    // The units line has three TAB-separated fields whatever the header holds. Where the counts or
    // the delimiter differ it is simply not taken as units, and the import still goes on.
    lines.push_back("m\tkm/h\tg");
    lines.insert(lines.end(), values.begin(), values.end());
    return lines;
  }

  /// An importer with the usual settings (header line 9, values from line 11, TAB).
  static bku::CImportColumnData Importer(const std::string& path, const std::string& delimiter = "\t") {
    // Only settings are stored here; the file is not touched until Import, so a path that does not
    // exist may be passed. The column limit stays at its default of 20, and tests that need other
    // rows or limits set them afterwards.
    bku::CImportColumnData importer;
    importer.SetHeaderRow(9);
    importer.SetFirstValueRow(11);
    importer.SetDelimiter(delimiter);
    importer.SetFilepath(path);
    return importer;
  }

  // Column and row count from 0. The row must not be -1, which asks for the whole column as an
  // array instead of one number.
  static double Value(const bku::CImportColumnData& importer, int32_t column, int32_t row) {
    return importer.ColumnData(column, row).ToDouble();
  }

  // Members are destroyed after TearDown has run, so the folder still exists while the environment
  // is restored.
  testing_support::ScratchFolder folder_;
  std::string oldSettings_;
};


}  // namespace

TEST_F(CImportColumnDataTest, DefaultLayoutGivesEveryColumnAndRow) {
  std::vector<std::string> values;
  // Row r holds 2r, 100.5 + r and -r hundredths. Row 250, for example, is "500", "350.5" and
  // "-250E-2", which must read as -2.5.
  for (int r = 0; r < 500; ++r)
    values.push_back(std::to_string(r * 2) + "\t" + std::to_string(100 + r) + ".5\t-" + std::to_string(r) + "E-2");
  // 0xB0 is the degree sign in Windows-1252.
  const std::string path = WriteLines("run.asc", Logged("Lap Dist\tSpeed \xB0\tG Lat", values));
  bku::CImportColumnData importer = Importer(path);
  std::string status = kUntouched;

  ASSERT_TRUE(importer.Import(status));
  // A successful import without a warning does not write to the status.
  EXPECT_EQ(status, kUntouched);
  EXPECT_TRUE(importer.LastImportSuccessful());
  EXPECT_EQ(importer.ColumnCount(), 3);
  EXPECT_EQ(importer.DataRowCount(), 500);
  EXPECT_EQ(importer.ColumnHeaderData(0).ToString(), "Lap Dist");
  // The single byte 0xB0 comes back as the two UTF-8 bytes C2 B0, so header texts are converted on
  // reading.
  EXPECT_EQ(importer.ColumnHeaderData(1).ToString(), "Speed \xC2\xB0");
  EXPECT_EQ(importer.ColumnHeaderData(2).ToString(), "G Lat");

  // Row -1 returns the whole column as an array that starts at 0, so 500 rows end at index 499.
  const platform::Variant whole = importer.ColumnData(0, -1);
  ASSERT_TRUE(whole.IsArray());
  EXPECT_EQ(whole.Array().LBound(), 0);
  EXPECT_EQ(whole.Array().UBound(), 499);
  // The fields are turned into numbers during the import; the array holds doubles, not the text of
  // the file.
  EXPECT_EQ(whole.Array()(499).Type(), platform::VarType::Double);
  EXPECT_DOUBLE_EQ(whole.Array()(499).ToDouble(), 998.0);
  EXPECT_DOUBLE_EQ(Value(importer, 1, 0), 100.5);
  EXPECT_DOUBLE_EQ(Value(importer, 1, 499), 599.5);
  EXPECT_DOUBLE_EQ(Value(importer, 2, 250), -2.5);
}

TEST_F(CImportColumnDataTest, LineEndsOfWindowsLinuxAndOldMacReadAlike) {
  const std::vector<std::string> lines = Logged("Dist\tSpeed", {"0\t10", "5\t20.5", "10\t31"});
  for (const std::string eol : {"\r\n", "\n", "\r"}) {
    // The line ends are spelled out because the raw control characters would be unreadable in a
    // failure message.
    SCOPED_TRACE(eol == "\n" ? "LF" : eol == "\r" ? "CR" : "CR LF");
    bku::CImportColumnData importer = Importer(WriteLines("ends.asc", lines, eol));
    std::string status;
    ASSERT_TRUE(importer.Import(status)) << status;
    EXPECT_EQ(importer.ColumnCount(), 2);
    EXPECT_EQ(importer.ColumnHeaderData(1).ToString(), "Speed");
    ASSERT_EQ(importer.DataRowCount(), 3);
    EXPECT_DOUBLE_EQ(Value(importer, 1, 1), 20.5);
    EXPECT_DOUBLE_EQ(Value(importer, 0, 2), 10.0);
  }
  // The last line needs no line end.
  const std::string path = folder_.File("noend.asc");
  // The final "3\t4" has no line end after it and must still count as the second row.
  testing_support::WriteBytes(path, "Dist\tSpeed\nunits\n1\t2\n3\t4");
  bku::CImportColumnData importer;
  importer.SetHeaderRow(1);
  importer.SetFirstValueRow(3);
  importer.SetDelimiter("\t");
  importer.SetFilepath(path);
  std::string status;
  ASSERT_TRUE(importer.Import(status)) << status;
  ASSERT_EQ(importer.DataRowCount(), 2);
  EXPECT_DOUBLE_EQ(Value(importer, 1, 1), 4.0);
}

TEST_F(CImportColumnDataTest, DelimiterRunsAndEndsAddNoColumn) {
  struct Case {
    const char* delimiter;
    const char* header;
    const char* values;
    std::vector<std::string> names;
    std::vector<double> row;
  };
  // A run of delimiters separates only once, and delimiters at either end of a line add nothing.
  // Blanks are dropped only where the blank is the delimiter: with ";" the name " a " keeps both
  // of its blanks.
  const std::vector<Case> cases = {
      {"\t", "A\t\tB\t", "1\t\t2\t", {"A", "B"}, {1, 2}},
      {"\t", "\tA\tB", "\t1\t2", {"A", "B"}, {1, 2}},
      {" ", "  Time   Speed  ", "   0.5     120  ", {"Time", "Speed"}, {0.5, 120}},
      {",\t", "Dist,\tSpeed,\tRPM", "1,\t2,\t3", {"Dist", "Speed", "RPM"}, {1, 2, 3}},
      {";", " a ;b", "4;5", {" a ", "b"}, {4, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.header);
    // The value line is written twice and the second copy is checked, so a mistake in moving on to
    // the next line shows as well.
    bku::CImportColumnData importer = Importer(WriteLines("fields.txt", Logged(c.header, {c.values, c.values})),
                                               c.delimiter);
    std::string status;
    ASSERT_TRUE(importer.Import(status)) << status;
    // Ends the test on a wrong count, because the loop below uses the expected count as its index
    // range.
    ASSERT_EQ(importer.ColumnCount(), static_cast<int32_t>(c.names.size()));
    for (std::size_t i = 0; i < c.names.size(); ++i) {
      EXPECT_EQ(importer.ColumnHeaderData(static_cast<int32_t>(i)).ToString(), c.names[i]);
      EXPECT_DOUBLE_EQ(Value(importer, static_cast<int32_t>(i), 1), c.row[i]);
    }
  }
}

TEST_F(CImportColumnDataTest, FieldsReadAsTheirLeadingNumberWithAFullStop) {
  struct Case {
    const char* field;
    double value;
  };
  // Reading stops at the first character that cannot continue the number, and a field without a
  // number is 0, not an error. "1:23.4" gives 1.23, so the colon acts as the decimal point and the
  // full stop after it ends the number. Blanks inside are skipped ("1 000"), D works like E (1D2 =
  // 100), and &H and &o introduce hexadecimal and octal: &H1F = 16 + 15, &o17 = 8 + 7.
  const std::vector<Case> cases = {
      {"1:23.4", 1.23}, {"12,5", 12},   {"abc", 0},     {"1 000", 1000}, {" -2.5E3", -2500},
      {"1D2", 100},     {"+.5", 0.5},   {"7.5kg", 7.5}, {"&H1F", 31},    {"&o17", 15},
      {"&Hx", 0},       {"-", 0},       {"3.25", 3.25},
  };
  // A decimal comma is in force for the whole test, yet "12,5" must give 12 and "3.25" must give
  // 3.25: the numbers in a file do not follow the user's separator.
  testing_support::DecimalSeparatorScope comma(',');
  std::vector<std::string> values;
  for (const Case& c : cases) values.push_back(std::string("1\t") + c.field);
  bku::CImportColumnData importer = Importer(WriteLines("numbers.asc", Logged("Row\tValue", values)));
  std::string status;
  ASSERT_TRUE(importer.Import(status)) << status;
  // One row per case, so row i below belongs to case i.
  ASSERT_EQ(importer.DataRowCount(), static_cast<int32_t>(cases.size()));
  for (std::size_t i = 0; i < cases.size(); ++i)
    EXPECT_DOUBLE_EQ(Value(importer, 1, static_cast<int32_t>(i)), cases[i].value) << cases[i].field;
}

TEST_F(CImportColumnDataTest, ShortOrRaggedLineFailsNamingFileAndLine) {
  struct Case {
    const char* name;
    const char* delimiter;
    std::string header;
    int32_t maxColumns;
    int fields;           // of the full lines
    std::string badLine;  // placed on line 15, among full lines
    // End of the expected message, after the file's path.
    std::string where;
  };
  const std::vector<Case> cases = {
      {"too few fields", "\t", "A\tB\tC", 20, 3, "7\t8", "line 15 has 2 fields, line 11 has 3"},
      {"empty field", ",", "A,B,C", 20, 3, "7,,9", "line 15 has 2 fields, line 11 has 3"},
      // Beyond the column limit an empty field would move column D's value into column C.
      {"empty field beyond the limit", "\t", "A\tB\tC\tD\tE", 4, 5, "1\t2\t\t4\t5", "line 15 has 4 fields, line 11 has 5"},
      {"extra field", "\t", "A\tB\tC", 20, 3, "1\t2\t3\t4", "line 15 has 4 fields, line 11 has 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string d = c.delimiter;
    std::vector<std::string> values;
    for (int line = 11; line <= 20; ++line) {
      std::string full;
      for (int f = 1; f <= c.fields; ++f) full += (f > 1 ? d : "") + std::to_string(line * 10 + f);
      values.push_back(line == 15 ? c.badLine : full);
    }
    const std::string path = WriteLines("ragged.asc", Logged(c.header, values));
    bku::CImportColumnData importer = Importer(path, c.delimiter);
    // Set after Importer, which leaves the limit at its default.
    importer.SetMaxColumns(c.maxColumns);
    std::string status;
    EXPECT_FALSE(importer.Import(status));
    EXPECT_FALSE(importer.LastImportSuccessful());
    EXPECT_EQ(status, kFailure + ": \"" + path + "\" " + c.where);
    EXPECT_EQ(importer.ColumnCount(), 0);
    EXPECT_EQ(importer.DataRowCount(), 0);
  }
}

TEST_F(CImportColumnDataTest, FirstValueLineNeedsAFieldPerColumn) {
  const std::string path = WriteLines("first.asc", Logged("A\tB\tC", {"1\t2", "1\t2\t3"}));
  bku::CImportColumnData importer = Importer(path);
  std::string status;
  EXPECT_FALSE(importer.Import(status));
  EXPECT_EQ(status, kFailure + ": \"" + path + "\" line 11 has 2 fields for 3 columns");
}

TEST_F(CImportColumnDataTest, EmptyLinesEndTheDataOnlyAtTheEndOfTheFile) {
  const std::string trailing = WriteLines("trailing.asc", Logged("A\tB", {"1\t2", "3\t4", "", "  ", "\t\t", ""}));
  bku::CImportColumnData importer = Importer(trailing);
  std::string status;
  ASSERT_TRUE(importer.Import(status)) << status;
  EXPECT_EQ(importer.DataRowCount(), 2);

  // The message names the first empty line, 13, and the line on which values resume, 15. Skipping
  // the gap silently would join two separate stretches of data.
  const std::string between = WriteLines("between.asc", Logged("A\tB", {"1\t2", "3\t4", "", "", "5\t6"}));
  importer.SetFilepath(between);
  EXPECT_FALSE(importer.Import(status));
  EXPECT_EQ(status, kFailure + ": \"" + between + "\" line 13 is empty, but values follow on line 15");
}

TEST_F(CImportColumnDataTest, ColumnLimitKeepsTheColumnsBeforeTheNumberTold) {
  struct Case {
    int32_t maxColumns;
    int fields;
    int32_t kept;
    bool warned;
  };
  // A limit of n keeps n - 1 columns, because the column with number n is already ignored. With a
  // limit of 20, a file of 20 fields therefore loses its last column and is warned about, while 19
  // fields fit.
  const std::vector<Case> cases = {{20, 25, 19, true}, {20, 20, 19, true}, {20, 19, 19, false}, {3, 5, 2, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.fields) + " fields, limit " + std::to_string(c.maxColumns));
    std::string header;
    std::string line;
    for (int f = 1; f <= c.fields; ++f) {
      // The brackets build a std::string first; without them two character pointers would be
      // added, which does not compile.
      header += (f > 1 ? "\t" : "") + ("C" + std::to_string(f));
      line += (f > 1 ? "\t" : "") + std::to_string(f * 1.5);
    }
    bku::CImportColumnData importer = Importer(WriteLines("wide.asc", Logged(header, {line, line})));
    importer.SetMaxColumns(c.maxColumns);
    std::string status = kUntouched;
    ASSERT_TRUE(importer.Import(status));
    // Ignoring columns is a warning: the import still succeeds, and only the status tells of it.
    EXPECT_TRUE(importer.LastImportSuccessful());
    EXPECT_EQ(status, c.warned ? "Maximum number of data columns exceeded. Columns " + std::to_string(c.maxColumns) +
                                     " and above will be ignored."
                               : kUntouched);
    ASSERT_EQ(importer.ColumnCount(), c.kept);
    EXPECT_EQ(importer.ColumnHeaderData(c.kept - 1).ToString(), "C" + std::to_string(c.kept));
    // The last kept column must hold its own value, for example 19 * 1.5 = 28.5, which shows that
    // names and values were cut at the same place.
    EXPECT_DOUBLE_EQ(Value(importer, c.kept - 1, 1), c.kept * 1.5);
    // Indices count from 0, so the number of kept columns is the first index outside.
    EXPECT_EQ(ErrorNumberOf([&] { importer.ColumnHeaderData(c.kept); }), platform::err::kSubscriptOutOfRange);
    EXPECT_EQ(ErrorNumberOf([&] { importer.ColumnData(c.kept, 0); }), platform::err::kSubscriptOutOfRange);
  }
}

TEST_F(CImportColumnDataTest, UnreadableFilesFailWithTheReason) {
  const std::string missing = folder_.File("missing.asc");
  const std::string empty = folder_.File("empty.asc");
  testing_support::WriteBytes(empty, "");
  const std::string binary = folder_.File("binary.asc");
  testing_support::WriteBytes(binary, std::string("line 1\r\nline 2\nPK\x03\x04") + std::string(1, '\0') + "\x7f\xff");
  const std::string shortFile = WriteLines("short.asc", {"a", "b", "c"});
  // The header line holds only delimiters, so it has no field at all.
  const std::string noHeader = WriteLines("noheader.asc", Logged("\t\t", {"1\t2"}));
  std::vector<std::string> headerOnly = Logged("A\tB", {});
  headerOnly.pop_back();  // the file ends with the header line
  const std::string noValues = WriteLines("novalues.asc", headerOnly);
  const std::string blankValues = WriteLines("blankvalues.asc", Logged("A\tB", {"", ""}));
  // A file without fault, used where a setting is the cause of the failure.
  const std::string good = WriteLines("good.asc", Logged("A\tB", {"1\t2"}));

  struct Case {
    const char* name;
    std::string path;
    int32_t headerRow;
    int32_t maxColumns;
    const char* delimiter;
    std::string detail;
  };
  // Where two reasons apply, the more useful one is expected: the binary file is also shorter than
  // nine lines, but the NUL byte is what gets reported. The last three cases concern settings, so
  // their messages name no file.
  const std::vector<Case> cases = {
      {"missing", missing, 9, 20, "\t", "\"" + missing + "\" cannot be read"},
      {"folder", folder_.Path(), 9, 20, "\t", "\"" + folder_.Path() + "\" cannot be read"},
      {"empty", empty, 9, 20, "\t", "\"" + empty + "\" has 0 lines, the header is line 9"},
      {"binary", binary, 9, 20, "\t", "\"" + binary + "\" is not a text file (NUL byte on line 3)"},
      {"shorter than the header", shortFile, 9, 20, "\t", "\"" + shortFile + "\" has 3 lines, the header is line 9"},
      {"no header field", noHeader, 9, 20, "\t", "\"" + noHeader + "\" line 9 (the header) holds no column name"},
      {"no value line", noValues, 9, 20, "\t", "\"" + noValues + "\" ends before its first line of values (line 11)"},
      {"blank value lines", blankValues, 9, 20, "\t", "\"" + blankValues + "\" has no line of values (from line 11)"},
      {"header row never set", good, 0, 20, "\t", "the header row 0 is not a line number"},
      {"column limit 1", good, 9, 1, "\t", "the column limit 1 leaves no column to import"},
      {"no delimiter", good, 9, 20, "", "no delimiter is set"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bku::CImportColumnData importer = Importer(c.path, c.delimiter);
    // Replaces the 9 set by Importer; 0 is the value of a row that was never set.
    importer.SetHeaderRow(c.headerRow);
    importer.SetMaxColumns(c.maxColumns);
    std::string status = kUntouched;
    EXPECT_FALSE(importer.Import(status));
    EXPECT_FALSE(importer.LastImportSuccessful());
    EXPECT_EQ(status, kFailure + ": " + c.detail);
  }
}

TEST_F(CImportColumnDataTest, NumbersBeyondADoubleFailTheImportAtTheirLine) {
  // A logged file whose third line of values (line 13) holds 1e400 in its second column.
  const std::string saved = (std::filesystem::path(__FILE__).parent_path() / "data" / "import" /
                             "number-beyond-double.asc").string();
  struct Case {
    std::string path;
    std::string field;
    int32_t line;
  };
  // The second file goes beyond the range on the negative side with a D exponent, on its second
  // value line, 12. The third holds 300 hexadecimal digits F, about 2 to the power of 1200, while
  // a double ends near 2 to the power of 1024. The saved file is found relative to this source
  // file, so the data folder has to be there when the test runs.
  const std::vector<Case> cases = {
      {saved, "1e400", 13},
      {WriteLines("negative.asc", Logged("A\tB", {"1\t2", "-1D+309\t4"})), "-1D+309", 12},
      {WriteLines("hex.asc", Logged("A\tB", {"1\t&H" + std::string(300, 'F')})), "&H" + std::string(300, 'F'), 11},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    bku::CImportColumnData importer = Importer(c.path);
    std::string status = kUntouched;
    EXPECT_FALSE(importer.Import(status));
    EXPECT_FALSE(importer.LastImportSuccessful());
    // The good lines before the one with the number are dropped as well.
    EXPECT_EQ(importer.ColumnCount(), 0);
    EXPECT_EQ(status, kFailure + ": \"" + c.path + "\" line " + std::to_string(c.line) +
                          " holds a number beyond the range of a double (\"" + c.field + "\")");
  }
  // The largest numbers a double holds are read.
  bku::CImportColumnData importer = Importer(WriteLines("largest.asc", Logged("A\tB", {"1.7976931348623157e308\t-1e-400"})));
  std::string status;
  ASSERT_TRUE(importer.Import(status)) << status;
  // Compared exactly: the largest finite double must be read as itself and not be taken for an
  // overflow.
  EXPECT_EQ(Value(importer, 0, 0), 1.7976931348623157e308);
  // Too small a number is no failure; -1e-400 becomes zero, and a negative zero compares equal to
  // 0.0.
  EXPECT_EQ(Value(importer, 1, 0), 0.0);
}

TEST_F(CImportColumnDataTest, AFileThatCannotBeOpenedFailsWithTheReason) {
  // Removing the permissions proves nothing where they are not enforced, for example for root, who
  // can read the file regardless.
  VELMORA_SKIP_UNLESS_PERMISSIONS_BIND();
  const std::string path = WriteLines("locked.asc", Logged("A\tB", {"1\t2"}));
  std::filesystem::permissions(path, std::filesystem::perms::none);
  bku::CImportColumnData importer = Importer(path);
  std::string status = kUntouched;
  EXPECT_FALSE(importer.Import(status));
  // Gives access back right after the import. The check above is an EXPECT, which does not leave
  // the test, so this line is reached even when that check fails.
  std::filesystem::permissions(path, std::filesystem::perms::owner_all);
  EXPECT_EQ(status, kFailure + ": \"" + path + "\" cannot be read");
}

TEST_F(CImportColumnDataTest, FailureAfterColumnLimitWarningReplacesTheWarning) {
  const std::string path = WriteLines("wide.asc", Logged("A\tB\tC\tD", {"1\t2\t3\t4", "1\t2"}));
  bku::CImportColumnData importer = Importer(path);
  importer.SetMaxColumns(3);
  std::string status;
  EXPECT_FALSE(importer.Import(status));
  EXPECT_EQ(status, kFailure + ": \"" + path + "\" line 12 has 2 fields, line 11 has 4");
}

TEST_F(CImportColumnDataTest, FailedImportLeavesNoDataOfAnEarlierFile) {
  bku::CImportColumnData importer = Importer(WriteLines("good.asc", Logged("A\tB", {"1\t2", "3\t4"})));
  std::string status;
  ASSERT_TRUE(importer.Import(status));
  // The same object is used again, now holding two columns from the first file. Without clearing
  // them, a caller could take the old numbers for those of the new path.
  importer.SetFilepath(folder_.File("missing.asc"));
  EXPECT_FALSE(importer.Import(status));
  EXPECT_EQ(importer.ColumnCount(), 0);
  EXPECT_EQ(importer.DataRowCount(), 0);
  // Asking for a whole column fails too; there is no empty array for a column that does not exist.
  EXPECT_EQ(ErrorNumberOf([&] { importer.ColumnData(0, -1); }), platform::err::kSubscriptOutOfRange);
  EXPECT_EQ(ErrorNumberOf([&] { importer.ColumnHeaderData(0); }), platform::err::kSubscriptOutOfRange);
}

TEST_F(CImportColumnDataTest, ValuesStartAfterTheHeaderWhenTheFirstValueRowIsNotBeyondIt) {
  struct Case {
    int32_t firstValueRow;
    double firstValue;
    int32_t rows;
  };
  // Lines: 1 preamble, 2 header, 3 to 5 values.
  const std::string path = WriteLines("rows.asc", {"preamble", "X\tY", "1\t10", "2\t20", "3\t30"});
  for (const Case& c : std::vector<Case>{{0, 1, 3}, {2, 1, 3}, {3, 1, 3}, {4, 2, 2}, {5, 3, 1}}) {
    SCOPED_TRACE(c.firstValueRow);
    bku::CImportColumnData importer = Importer(path);
    importer.SetHeaderRow(2);
    importer.SetFirstValueRow(c.firstValueRow);
    std::string status;
    ASSERT_TRUE(importer.Import(status)) << status;
    EXPECT_EQ(importer.DataRowCount(), c.rows);
    EXPECT_DOUBLE_EQ(Value(importer, 0, 0), c.firstValue);
  }
}

TEST_F(CImportColumnDataTest, IndicesOutsideTheDataRaiseSubscriptOutOfRange) {
  bku::CImportColumnData importer = Importer(WriteLines("good.asc", Logged("A\tB", {"1\t2", "3\t4"})));
  // Before an import there are no columns, so even index 0 is outside.
  EXPECT_EQ(ErrorNumberOf([&] { importer.ColumnData(0, 0); }), platform::err::kSubscriptOutOfRange);
  EXPECT_EQ(ErrorNumberOf([&] { importer.ColumnHeaderData(0); }), platform::err::kSubscriptOutOfRange);
  std::string status;
  ASSERT_TRUE(importer.Import(status));
  // There are two columns and two rows, so 2 is the first invalid index of each. -1 is special
  // only as a row, where -2 is an error, and the column is checked for whole-column requests as
  // well.
  for (const auto& [column, row] : std::vector<std::pair<int32_t, int32_t>>{{0, 2}, {0, -2}, {2, 0}, {-1, 0}, {2, -1}}) {
    EXPECT_EQ(ErrorNumberOf([&] { importer.ColumnData(column, row); }), platform::err::kSubscriptOutOfRange)
        << column << ", " << row;
  }
  EXPECT_EQ(ErrorNumberOf([&] { importer.ColumnHeaderData(-1); }), platform::err::kSubscriptOutOfRange);
}

TEST_F(CImportColumnDataTest, OffsetMakesAColumnStartAtZeroAndTouchesNoOther) {
  bku::CImportColumnData importer;
  // Without data the column index is not checked, so 5 raises nothing here, whereas after an
  // import an index outside the data does.
  importer.OffsetColumnData(5, 1.0);  // no data yet: nothing happens
  importer = Importer(WriteLines("lap.asc", Logged("Dist\tSpeed", {"1234.56\t50", "1240.06\t51", "1250.16\t52"})));
  std::string status;
  ASSERT_TRUE(importer.Import(status));
  // The offset is subtracted from each value. It is read out as a plain double before the call, so
  // it does not change when the first row becomes 0.
  importer.OffsetColumnData(0, Value(importer, 0, 0));
  // Exactly zero, since a number is subtracted from itself; the third row becomes about 15.6.
  EXPECT_EQ(Value(importer, 0, 0), 0.0);
  EXPECT_DOUBLE_EQ(Value(importer, 0, 2), 1250.16 - 1234.56);
  EXPECT_DOUBLE_EQ(Value(importer, 1, 0), 50.0);
  EXPECT_EQ(ErrorNumberOf([&] { importer.OffsetColumnData(2, 1.0); }), platform::err::kSubscriptOutOfRange);
}

TEST_F(CImportColumnDataTest, ColumnDataHandsOutCopies) {
  bku::CImportColumnData importer = Importer(WriteLines("good.asc", Logged("A\tB", {"1\t2", "3\t4"})));
  std::string status;
  ASSERT_TRUE(importer.Import(status));
  platform::Variant column = importer.ColumnData(1, -1);
  // Changes the caller's array only. If the importer handed out its own storage, the 99 would show
  // in the check below.
  column.ArrayMut()(0) = platform::Variant(99.0);
  EXPECT_DOUBLE_EQ(Value(importer, 1, 0), 2.0);
}

TEST_F(CImportColumnDataTest, SettingsDefaultToHeaderNineValuesElevenAndTab) {
  bku::CImportColumnData importer;
  // A new object has a column limit but no rows; the layout defaults arrive only with
  // SettingsReadFromRegistry.
  EXPECT_EQ(importer.MaxColumns(), 20);
  EXPECT_EQ(importer.HeaderRow(), 0);
  // The store is a fresh folder with nothing saved in it, so the values read are the fallbacks.
  importer.SettingsReadFromRegistry();
  EXPECT_EQ(importer.HeaderRow(), 9);
  EXPECT_EQ(importer.FirstValueRow(), 11);
  EXPECT_EQ(importer.Delimiter(), "\t");
}

TEST_F(CImportColumnDataTest, SettingsWrittenAreReadBackByAnotherObject) {
  bku::CImportColumnData writer;
  writer.SetHeaderRow(12);
  writer.SetFirstValueRow(13);
  writer.SetDelimiter(",\t");
  // The limit and the path are set to show that they are not saved; the reader below still has 20
  // and no path.
  writer.SetMaxColumns(7);
  writer.SetFilepath("/data/x.prn");
  writer.SettingsWriteToRegistry();
  // Rows are stored as text, which is why reading them back can fail on a value that is no number.
  EXPECT_EQ(platform::GetSetting("bkUtilities", "Import Settings", "HeaderRow"), "12");
  EXPECT_EQ(platform::GetSetting("bkUtilities", "Import Settings", "FirstValueRow"), "13");
  EXPECT_EQ(platform::GetSetting("bkUtilities", "Import Settings", "Delimiter"), ",\t");
  // Exactly three entries: the header row, the first value row and the delimiter.
  EXPECT_EQ(platform::GetAllSettings("bkUtilities", "Import Settings").size(), 3u);

  bku::CImportColumnData reader;
  reader.SettingsReadFromRegistry();
  EXPECT_EQ(reader.HeaderRow(), 12);
  EXPECT_EQ(reader.FirstValueRow(), 13);
  EXPECT_EQ(reader.Delimiter(), ",\t");
  EXPECT_EQ(reader.MaxColumns(), 20);
  EXPECT_EQ(reader.Filepath(), "");
}

TEST_F(CImportColumnDataTest, StoredRowThatIsNoNumberRaisesTypeMismatch) {
  platform::SaveSetting("bkUtilities", "Import Settings", "HeaderRow", "4");
  // Only the second setting is bad, which shows the order of reading: the header row is taken over
  // as 4 before the error, and the first value row and the delimiter keep their initial values. A
  // caller that catches the error therefore holds settings that are only partly read.
  platform::SaveSetting("bkUtilities", "Import Settings", "FirstValueRow", "six");
  bku::CImportColumnData importer;
  EXPECT_EQ(ErrorNumberOf([&] { importer.SettingsReadFromRegistry(); }), platform::err::kTypeMismatch);
  EXPECT_EQ(importer.HeaderRow(), 4);
  EXPECT_EQ(importer.FirstValueRow(), 0);
  EXPECT_EQ(importer.Delimiter(), "");
}

TEST_F(CImportColumnDataTest, QuotedFieldsAreTakenWithoutTheirQuotes) {
  struct Case {
    const char* name;
    const char* header;
    const char* values;
    std::vector<std::string> names;
    std::vector<double> row;
  };
  // Quotes count only when they enclose the whole field. One that never closes, one inside a name
  // and one followed by more text all stay in the name, and in the unclosed case the comma still
  // separates. An empty pair of quotes is a field of its own, unlike two delimiters in a row, so
  // the column B keeps its place.
  const std::vector<Case> cases = {
      {"quoted names and values", "\"Dist\",\"Speed\"", "\"1.5\",\"2\"", {"Dist", "Speed"}, {1.5, 2}},
      {"a delimiter inside quotes", "\"Lift, drag\",B", "1,2", {"Lift, drag", "B"}, {1, 2}},
      {"a doubled quote stands for one", "\"Say \"\"hi\"\"\",B", "1,2", {"Say \"hi\"", "B"}, {1, 2}},
      {"an empty quoted name", "\"\",B", "1,2", {"", "B"}, {1, 2}},
      {"a quote that does not close stays", "\"open,B", "1,2", {"\"open", "B"}, {1, 2}},
      {"a quote inside a name stays", "5\" wheel,B", "1,2", {"5\" wheel", "B"}, {1, 2}},
      {"text after the closing quote keeps the quotes", "\"a\"b,C", "1,2", {"\"a\"b", "C"}, {1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bku::CImportColumnData importer = Importer(WriteLines("quoted.csv", Logged(c.header, {c.values, c.values})), ",");
    std::string status;
    ASSERT_TRUE(importer.Import(status)) << status;
    // Quoted names alone do not make a file one of the program's exports.
    EXPECT_EQ(importer.LayoutUsed(), bku::CImportColumnData::eLayoutAsSet);
    ASSERT_EQ(importer.ColumnCount(), static_cast<int32_t>(c.names.size()));
    for (std::size_t i = 0; i < c.names.size(); ++i) {
      EXPECT_EQ(importer.ColumnHeaderData(static_cast<int32_t>(i)).ToString(), c.names[i]);
      EXPECT_DOUBLE_EQ(Value(importer, static_cast<int32_t>(i), 1), c.row[i]);
    }
  }
}

TEST_F(CImportColumnDataTest, TheOneLineBetweenNamesAndValuesGivesTheUnits) {
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    int32_t firstValueRow;
    std::vector<std::string> units;
  };
  // A line is taken as units only if it is the single line between names and values, has one field
  // per name and holds no number. Otherwise the units are empty texts and the import still
  // succeeds. An empty pair of quotes marks a column without a unit and keeps the others in step.
  const std::vector<Case> cases = {
      {"a units line", {"Dist\tSpeed\tG", "m\tkm/h\tg", "0\t1\t2"}, 3, {"m", "km/h", "g"}},
      {"quoted units, one of them empty", {"Dist\tSpeed\tN", "\"m\"\t\"km/h\"\t\"\"", "0\t1\t2"}, 3, {"m", "km/h", ""}},
      {"a line holding a number is no units line", {"Dist\tSpeed", "m\t100", "0\t1"}, 3, {"", ""}},
      {"a line of fewer fields", {"Dist\tSpeed\tG", "m\tkm/h", "0\t1\t2"}, 3, {"", "", ""}},
      {"a line of more fields", {"Dist\tSpeed", "m\tkm/h\tg", "0\t1"}, 3, {"", ""}},
      {"two lines between", {"Dist\tSpeed", "m\tkm/h", "comment", "0\t1"}, 4, {"", ""}},
      {"no line between", {"Dist\tSpeed", "0\t1"}, 2, {"", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bku::CImportColumnData importer;
    importer.SetHeaderRow(1);
    importer.SetFirstValueRow(c.firstValueRow);
    importer.SetDelimiter("\t");
    importer.SetFilepath(WriteLines("units.asc", c.lines));
    std::string status;
    ASSERT_TRUE(importer.Import(status)) << status;
    // The units are as many as the columns even where none were found.
    ASSERT_EQ(importer.ColumnCount(), static_cast<int32_t>(c.units.size()));
    for (std::size_t i = 0; i < c.units.size(); ++i)
      EXPECT_EQ(importer.ColumnUnits(static_cast<int32_t>(i)), c.units[i]) << "column " << i;
  }
  // Beyond the column limit the units line still has to have a field for every name of the header.
  bku::CImportColumnData limited;
  // Limit 2 keeps only column A, but the units line is measured against all three names. Comparing
  // it with the single kept column would reject it and lose the "m".
  limited.SetHeaderRow(1);
  limited.SetFirstValueRow(3);
  limited.SetDelimiter("\t");
  limited.SetMaxColumns(2);
  limited.SetFilepath(WriteLines("limited.asc", {"A\tB\tC", "m\ts\tkg", "1\t2\t3"}));
  std::string status;
  ASSERT_TRUE(limited.Import(status));
  ASSERT_EQ(limited.ColumnCount(), 1);
  EXPECT_EQ(limited.ColumnUnits(0), "m");
  EXPECT_EQ(ErrorNumberOf([&] { limited.ColumnUnits(1); }), platform::err::kSubscriptOutOfRange);
}

TEST_F(CImportColumnDataTest, TheProgramsExportsAreReadByTheirOwnLayoutWhateverIsSet) {
  // Every line of this block starts with an apostrophe and a blank, one of the marks by which the
  // export is recognised.
  const std::vector<std::string> comments = {"' VelmoraCalc 2.0.0", "' Export date= 2026-12-25",
                                             "' Export time= 13:00:28", "' Event file= /p/sample.evt"};
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    bku::CImportColumnData::ELayout kind;
    int32_t headerLine;
    std::vector<std::string> units;
  };
  std::vector<Case> cases;
  {
    // A lap run with the tool lines: names on line 11.
    std::vector<std::string> lines = comments;
    lines.push_back("' Laptime=  1'20.449\"");
    lines.push_back("$ LENGTH = mm");
    for (const char* corner : {"FL", "FR", "RL", "RR"})
      lines.push_back(std::string("$ UNLOADED_TYRE_RADIUS_") + corner + " = 339.55");
    // The last name holds both a comma and doubled quotes, so splitting at every comma would give
    // a sixth column.
    lines.push_back("\"Time\",\"Distance\",\"Speed\",\"Lift/Drag\",\"Say \"\"x\"\", y\"");
    lines.push_back("\"sec\",\"m\",\"kph\",\"\",\"\"");
    lines.push_back("0.18,4.63,95.5,3.5,1");
    lines.push_back("0.35,9.27,102.6,3.47,2");
    cases.push_back({"a lap with the tool lines", lines, bku::CImportColumnData::eLayoutResultsExport, 11,
                     {"sec", "m", "kph", "", ""}});
  }
  {
    // A steady-state run: no lap time, no tool lines; names on line 5.
    std::vector<std::string> lines = comments;
    lines.push_back("\"Time\",\"Distance\",\"Speed\",\"Lift/Drag\",\"Say \"\"x\"\", y\"");
    lines.push_back("\"s\",\"ft\",\"mph\",\"\",\"\"");
    lines.push_back("0.18,4.63,95.5,3.5,1");
    lines.push_back("0.35,9.27,102.6,3.47,2");
    cases.push_back({"a steady-state run", lines, bku::CImportColumnData::eLayoutResultsExport, 5,
                     {"s", "ft", "mph", "", ""}});
  }
  {
    // Here the names follow the {ChannelBlock} line, are separated by TAB and carry no quoting, so
    // the quotes in the last one are plain text. No units line exists and values start right after
    // the names.
    std::vector<std::string> lines = {"PiToolboxASCIIDataSet", "", "{OutingInformation}", "{CarName}\tVelmora",
                                      "{ShortComment}\t2026-12-25", "", "{ChannelBlock}",
                                      "Time\tDistance\tSpeed\tLift/Drag\tSay \"x\", y",
                                      "0.18\t4.63\t95.5\t3.5\t1", "0.35\t9.27\t102.6\t3.47\t2"};
    cases.push_back({"the TAB-separated export", lines, bku::CImportColumnData::eLayoutToolboxExport, 8,
                     {"", "", "", "", ""}});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Set for a logger file: names on 9, values from 11, TAB.
    bku::CImportColumnData importer = Importer(WriteLines("results.csv", c.lines));
    std::string status = kUntouched;
    ASSERT_TRUE(importer.Import(status)) << status;
    EXPECT_EQ(status, kUntouched);
    EXPECT_EQ(importer.LayoutUsed(), c.kind);
    EXPECT_EQ(importer.HeaderLine(), c.headerLine);
    // Lines count from 1 and both value lines are at the end, so the first of them has the number
    // size - 1; for the lap file with 14 lines that is 13.
    EXPECT_EQ(importer.FirstValueLine(), static_cast<int64_t>(c.lines.size()) - 1) << "the first of the two value lines";
    // All three files carry the same names, whatever quoting was needed to write them.
    const std::vector<std::string> names = {"Time", "Distance", "Speed", "Lift/Drag", "Say \"x\", y"};
    ASSERT_EQ(importer.ColumnCount(), 5);
    for (int32_t i = 0; i < 5; ++i) {
      EXPECT_EQ(importer.ColumnHeaderData(i).ToString(), names[static_cast<std::size_t>(i)]);
      EXPECT_EQ(importer.ColumnUnits(i), c.units[static_cast<std::size_t>(i)]);
    }
    ASSERT_EQ(importer.DataRowCount(), 2);
    EXPECT_DOUBLE_EQ(Value(importer, 2, 1), 102.6);
    EXPECT_DOUBLE_EQ(Value(importer, 4, 1), 2);
    // The settings stay as they were set.
    EXPECT_EQ(importer.HeaderRow(), 9);
    // The layout that was found applies to this import only and must not replace what the user
    // set.
    EXPECT_EQ(importer.FirstValueRow(), 11);
    EXPECT_EQ(importer.Delimiter(), "\t");
  }
  // Files that only begin like an export are read as set.
  struct Near {
    const char* name;
    std::vector<std::string> lines;
  };
  // Each file misses just one mark of an export, so loosening any one of the conditions makes a
  // case fail.
  const std::vector<Near> near = {
      {"names not quoted", {"' comment", "Dist,Speed", "\"m\",\"kph\"", "1,2"}},
      {"units not quoted", {"' comment", "\"Dist\",\"Speed\"", "m,kph", "1,2"}},
      {"units of another count", {"' comment", "\"Dist\",\"Speed\"", "\"m\"", "1,2"}},
      {"no blank after the apostrophe", {"'comment", "\"Dist\",\"Speed\"", "\"m\",\"kph\"", "1,2"}},
      {"no channel block", {"PiToolboxASCIIDataSet", "", "Dist\tSpeed", "1\t2"}},
  };
  for (const Near& n : near) {
    SCOPED_TRACE(n.name);
    bku::CImportColumnData importer;
    importer.SetHeaderRow(2);
    importer.SetFirstValueRow(4);
    // The conversion to std::string compares the text; two character pointers would be compared by
    // address.
    importer.SetDelimiter(n.name == std::string("no channel block") ? "\t" : ",");
    importer.SetFilepath(WriteLines("near.csv", n.lines));
    std::string status;
    importer.Import(status);
    // The recognition is also asked directly with the bytes of the file, independent of any
    // importer settings, and both answers have to agree.
    EXPECT_EQ(bku::CImportColumnData::ExportLayout(testing_support::ReadBytes(importer.Filepath())).kind,
              bku::CImportColumnData::eLayoutAsSet);
    EXPECT_EQ(importer.LayoutUsed(), bku::CImportColumnData::eLayoutAsSet);
  }
}
