// The column import format dialog and its logic: delimiter choices and presets, the row boxes, one refresh per
// change, the preview of the start of a large file, the result texts, the settings kept, and the bad inputs
// (binary files, no line ends, rows past the end, too many columns, empty fields, boxes holding text, 0 and
// negatives, delimiters of several characters, paths that are no regular file).
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/types.h>

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>

#include <fstream>

#include "DialogTestSupport.h"
#include "platform/NumberText.h"
#include "platform/Settings.h"
#include "results/ImportFormat.h"
#include "shell/AppSetting.h"
#include "shell/widgets/DataGridView.h"
#include "results/dialogs/frmImportFormat.h"
#include "utilities/CImportColumnData.h"
#include "utilities/Common.h"

namespace {

using velmoraui::frmImportFormat;
namespace importformat = velmoraui::importformat;

/// A logger export: eight comment lines, the names on line 9, units on line 10, values from line 11.
std::string LogText(const std::string& delimiter, int rows, int columns = 3) {
  // The delimiter goes before every column but the first, so no line ends in one and a row of
  // three columns has exactly three fields.
  std::string text;
  for (int i = 1; i <= 8; ++i) text += "comment line " + std::to_string(i) + "\n";
  for (int c = 0; c < columns; ++c) text += (c ? delimiter : "") + std::string("Col") + std::to_string(c);
  text += "\n";
  for (int c = 0; c < columns; ++c) text += (c ? delimiter : "") + std::string("u");
  text += "\n";
  for (int r = 0; r < rows; ++r) {
    // A value tells where it came from: row 3, column 2 holds 32. Tests use this to work out what
    // a grid cell must show.
    for (int c = 0; c < columns; ++c) text += (c ? delimiter : "") + std::to_string(r * 10 + c);
    text += "\n";
  }
  return text;
}

// Gives each test a scratch folder for its input files and a settings store of its own, so a
// format kept by one test is not what the next one opens with.
class ImportFormatTest : public ::testing::Test {
protected:
  std::string Write(const std::string& name, const std::string& text) {
    const std::string path = settings_.scratch_.File(name);
    // Binary mode keeps line ends and NUL bytes as given. The stream is a temporary that closes at
    // the end of this statement, so the file is complete when the path is returned.
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  std::unique_ptr<frmImportFormat> Dialog(const std::string& path) {
    return std::make_unique<frmImportFormat>(path, services_);
  }
  static std::string Result(const frmImportFormat& d) { return d.ResultBox()->text().toStdString(); }

  QApplication& app_ = dialog_testing::App();
  dialog_testing::SettingsScope settings_;
  dialog_testing::FakeWindows windows_;
  dialog_testing::FakeServices services_{windows_};
};

TEST(ImportFormatLogic, DelimiterTextsAndStoredDelimiters) {
  struct Case {
    const char* stored;
    importformat::EDelimiter option;
    const char* custom;
  };
  // The whole text decides the choice, not its first character: ",\t" has an option of its own,
  // and " ," is Custom although it starts with a space.
  for (const Case& c : {Case{"\t", importformat::eDelimTab, ""}, Case{" ", importformat::eDelimSpace, ""},
                        Case{",", importformat::eDelimComma, ""}, Case{",\t", importformat::eDelimCommaTab, ""},
                        Case{";", importformat::eDelimCustom, ";"}, Case{" ,", importformat::eDelimCustom, " ,"}}) {
    std::string custom;
    EXPECT_EQ(importformat::DelimiterOption(c.stored, custom), c.option) << c.stored;
    EXPECT_EQ(custom, c.custom);
    // Turns the option and custom text just found back into a delimiter, so each case is checked
    // in both directions.
    EXPECT_EQ(importformat::DelimiterText(c.option, custom), c.stored);
  }
}

TEST(ImportFormatLogic, RowBoxesAreWholeNumbersAndTheFirstValueRowFollowsTheHeader) {
  EXPECT_EQ(importformat::RowBoxValue(" 12 ", "Header row:"), 12);
  // Covers empty text, letters, trailing letters, a fraction and a number far too large for a row;
  // blanks around a number are accepted, as the line above shows.
  for (const char* bad : {"", "abc", "12x", "1.5", "1e99"}) {
    try {
      importformat::RowBoxValue(bad, "Header row:");
      // Reached when nothing was thrown. It records a failure without leaving the loop, so the
      // remaining texts are still tried.
      ADD_FAILURE() << bad;
    } catch (const platform::Error& e) {
      EXPECT_EQ(e.Number(), 13);
      EXPECT_EQ(e.Description(), std::string("Header row: \"") + bad + "\" is not a whole number");
    }
  }
  // An empty answer means the first value row may stay as it is. A first value row on or before
  // the header gives the header plus one, so 12 over 11 or over 12 gives 13, while 14 already lies
  // past it.
  EXPECT_EQ(importformat::FollowingFirstValueRow("12", "11"), "13");
  EXPECT_EQ(importformat::FollowingFirstValueRow("12", "12"), "13");
  EXPECT_EQ(importformat::FollowingFirstValueRow("12", "14"), "");
  EXPECT_EQ(importformat::FollowingFirstValueRow("9", "-3"), "10");
  EXPECT_EQ(importformat::FollowingFirstValueRow("abc", "3"), "");  // the refresh names the box instead
}

TEST_F(ImportFormatTest, OpensWithTheStoredSettingsAndPreviewsTheFile) {
  const std::string path = Write("log.asc", LogText(",\t", 50));
  bku::CImportColumnData stored;
  stored.SetHeaderRow(9);
  stored.SetFirstValueRow(11);
  stored.SetDelimiter(",\t");
  // Has to be stored before the dialog is made, which reads the settings on opening.
  stored.SettingsWriteToRegistry();
  auto dialog = Dialog(path);
  dialog_testing::ShowNow(*dialog);
  EXPECT_EQ(dialog->windowTitle(), "Import Format");
  EXPECT_TRUE(dialog->DelimiterOption(importformat::eDelimCommaTab)->isChecked());
  // Filling several boxes while opening still comes to one refresh.
  EXPECT_EQ(dialog->RefreshCount(), 1);
  EXPECT_EQ(Result(*dialog), "Import successful");
  // The grid: "Row" and "Column name" over the names, the values below, the file's line numbers beside them.
  const velmoraui::DataGridView& grid = *dialog->Grid();
  // Three columns of the file and the one for line numbers.
  EXPECT_EQ(grid.Columns(), 4);
  // Two heading rows and the 50 value rows.
  EXPECT_EQ(grid.Rows(), 52);
  EXPECT_EQ(grid.Text(0, 0), "Row");
  EXPECT_EQ(grid.Text(0, 3), "Column name");
  EXPECT_EQ(grid.Text(1, 3), "Col2");
  // Grid row 51 is value row 49 and grid column 2 is file column 1, so the text is 49 * 10 + 1.
  EXPECT_EQ(grid.Text(51, 2), "491");
  EXPECT_EQ(grid.Text(1, 0), "9");
  EXPECT_EQ(grid.Text(2, 0), "11");
  EXPECT_EQ(grid.Text(51, 0), "60");
  EXPECT_TRUE(dialog->RawView()->toPlainText().startsWith("comment line 1"));
  EXPECT_TRUE(dialog->RawView()->isReadOnly());
  EXPECT_EQ(dialog->RawView()->lineWrapMode(), QPlainTextEdit::NoWrap);
  // QFontInfo describes the font really in use, where the widget's own font would only tell what
  // was asked for.
  EXPECT_TRUE(QFontInfo(dialog->RawView()->font()).fixedPitch());
  EXPECT_TRUE(dialog->RawNote()->text().isEmpty());
  EXPECT_TRUE(dialog->CloseButton()->isDefault());
  dialog_testing::SavePicture(*dialog, "frmImportFormat");

  // A semicolon stored selects Custom with it in the box.
  stored.SetDelimiter(";");
  stored.SettingsWriteToRegistry();
  // A second dialog is needed, as the one already open does not show the new setting.
  auto custom = Dialog(path);
  EXPECT_TRUE(custom->DelimiterOption(importformat::eDelimCustom)->isChecked());
  EXPECT_EQ(custom->CustomBox()->text(), ";");
}

TEST_F(ImportFormatTest, EveryTextFitsAtTheDesktopFontAndAt125Percent) {
  const std::string path = Write("log.asc", LogText(",", 50, 6));
  dialog_testing::ExpectTextsFit([&] { return std::unique_ptr<QWidget>(Dialog(path)); }, "frmImportFormat-fit");
}

TEST_F(ImportFormatTest, EachChangeRefreshesOnceAndClosingKeepsTheSettings) {
  const std::string path = Write("log.prn", LogText(" ", 5));
  auto dialog = Dialog(path);
  const int opened = dialog->RefreshCount();
  // The preset changes both row boxes and the delimiter, yet must cause one refresh and not three.
  QTest::mouseClick(dialog->PrnButton(), Qt::LeftButton);
  EXPECT_EQ(dialog->RefreshCount(), opened + 1);
  EXPECT_EQ(dialog->HeaderRowBox()->text(), "12");
  EXPECT_EQ(dialog->FirstValueRowBox()->text(), "13");
  EXPECT_TRUE(dialog->DelimiterOption(importformat::eDelimSpace)->isChecked());
  QTest::mouseClick(dialog->AscButton(), Qt::LeftButton);
  EXPECT_EQ(dialog->RefreshCount(), opened + 2);
  EXPECT_TRUE(dialog->DelimiterOption(importformat::eDelimCommaTab)->isChecked());
  // Typing a header row of 12 over a first value row of 11 makes it 13 at once, one refresh per key.
  dialog->DelimiterOption(importformat::eDelimSpace)->click();
  // Taken after the click on the space option, which may refresh by itself.
  const int before = dialog->RefreshCount();
  dialog_testing::Type(*dialog->HeaderRowBox(), "12");
  // Passing through the empty box and "1" leaves 11 alone; "12" overtakes it and makes it 13. That
  // change of the second box must not refresh again, or the count below would be higher than
  // three.
  EXPECT_EQ(dialog->FirstValueRowBox()->text(), "13");
  EXPECT_EQ(dialog->RefreshCount(), before + 3);  // emptied, "1", "12"
  // Going back to a lower header leaves the first value row at 13, as it still lies past the
  // header.
  dialog_testing::Type(*dialog->HeaderRowBox(), "9");
  // Typed key by key, "11" would pass through "1", which the header row at once turns into 10.
  dialog_testing::Type(*dialog->FirstValueRowBox(), "11");
  // The first key gives 1, which is not past the header 9 and is replaced by 10; the second key is
  // then added behind it, giving 101.
  EXPECT_EQ(dialog->FirstValueRowBox()->text(), "101");
  // Set in one step, 11 has no smaller value to pass through and stays.
  dialog->FirstValueRowBox()->setText("11");
  EXPECT_EQ(Result(*dialog), "Import successful");
  // Custom with an empty box imports nothing and keeps what was shown.
  dialog->DelimiterOption(importformat::eDelimCustom)->click();
  EXPECT_EQ(Result(*dialog), "Import successful");
  // The five value rows and two heading rows of the last import are still on show.
  EXPECT_EQ(dialog->Grid()->Rows(), 5 + 2);
  // Close stores what the last refresh used.
  QTest::keyClick(dialog.get(), Qt::Key_Escape);
  bku::CImportColumnData read;
  read.SettingsReadFromRegistry();
  EXPECT_EQ(read.HeaderRow(), 9);
  EXPECT_EQ(read.FirstValueRow(), 11);
  EXPECT_EQ(read.Delimiter(), "");
  EXPECT_TRUE(platform::HasSetting(velmoraui::kProgramTitle, "frmImportFormat", "Left"));
}

TEST_F(ImportFormatTest, BadInputGetsTheResultTextsAndNeverHangs) {
  const std::string good = LogText("\t", 3);
  std::string wide = "h\n";
  for (int i = 1; i <= 8; ++i) wide += "x\n";
  for (int c = 0; c < 25; ++c) wide += (c ? "\t" : "") + std::string("C") + std::to_string(c);
  wide += "\n\n";
  for (int c = 0; c < 25; ++c) wide += (c ? "\t" : "") + std::to_string(c);
  wide += "\n";
  std::string emptyField = LogText("\t", 3);
  emptyField += "1\t\t3\n";  // "1", "", "3": two fields only
  ::mkfifo(settings_.scratch_.File("pipe").c_str(), 0600);
  struct Case {
    const char* name;
    std::string path;
    const char* header;
    const char* first;
    importformat::EDelimiter option;
    const char* custom;
    std::string expectedResult;
    const char* statusHas;  ///< in the importer's status
  };
  const std::string failed = importformat::ImportFailedText();
  // Each case writes a file under its own name, since all the files are made before the first case
  // runs. The binary text is given with its length, because a string made from the bare literal
  // would end at its first NUL.
  const std::vector<Case> cases = {
      {"binary", Write("bin.asc", std::string("PK\3\4\0\0binary\0data", 18)), "9", "11", importformat::eDelimTab, "",
       failed, "NUL byte"},
      {"no line ends", Write("flat.asc", std::string(5000, 'x')), "9", "11", importformat::eDelimTab, "", failed,
       "header is line 9"},
      {"header past the end", Write("short.asc", good), "900", "901", importformat::eDelimTab, "", failed,
       "the header is line 900"},
      {"too many columns", Write("wide.asc", wide), "10", "12", importformat::eDelimTab, "", "Import successful",
       "Columns 20 and above will be ignored"},
      {"empty field", Write("empty.asc", emptyField), "9", "11", importformat::eDelimTab, "", failed, "fields"},
      {"header row 0", Write("zero.asc", good), "0", "11", importformat::eDelimTab, "", failed, "is not a line number"},
      {"negative header", Write("neg.asc", good), "-4", "11", importformat::eDelimTab, "", failed,
       "is not a line number"},
      {"two-character delimiter", Write("semi.asc", LogText(";;", 4)), "9", "11", importformat::eDelimCustom, ";;",
       "Import successful", ""},
      {"header box text", Write("text.asc", good), "nine", "11", importformat::eDelimTab, "",
       importformat::ImportErrorText("Header row: \"nine\" is not a whole number"), ""},
      {"decimal row box", Write("dec.asc", good), "9", "1,5", importformat::eDelimTab, "",
       importformat::ImportErrorText("First value row: \"1,5\" is not a whole number"), ""},
      {"folder", settings_.scratch_.Path(), "9", "11", importformat::eDelimTab, "", failed, "is not a regular file"},
      {"pipe", settings_.scratch_.File("pipe"), "9", "11", importformat::eDelimTab, "", failed,
       "is not a regular file"},
      {"device", "/dev/zero", "9", "11", importformat::eDelimTab, "", failed, "is not a regular file"},
      {"missing", settings_.scratch_.File("none.asc"), "9", "11", importformat::eDelimTab, "", failed,
       "cannot be read"},
  };
  for (const Case& c : cases) {
    // A new importer for each case, so no status or setting is carried over from the one before.
    bku::CImportColumnData importer;
    importer.SetFilepath(c.path);
    // The pipe has no writer and /dev/zero has no end, so an importer that began to read either
    // would not return. They have to be refused by their kind of file before any reading.
    const importformat::PreviewResult r = importformat::Preview(importer, c.header, c.first, c.option, c.custom);
    // Also true for a row box that holds no number: the attempt counts as made, and its error
    // becomes the result text.
    EXPECT_TRUE(r.attempted) << c.name;
    EXPECT_EQ(r.resultText, c.expectedResult) << c.name << ": " << r.status;
    // An empty statusHas is found in any status, so those cases check the result text alone.
    EXPECT_NE(r.status.find(c.statusHas), std::string::npos) << c.name << ": " << r.status;
  }
  // The dialog on a pipe and a binary file: refused at once, the raw view says why or shows the text.
  auto pipe = Dialog(settings_.scratch_.File("pipe"));
  EXPECT_EQ(Result(*pipe), failed);
  EXPECT_TRUE(pipe->RawView()->toPlainText().isEmpty());
  EXPECT_NE(pipe->RawNote()->text().toStdString().find("is not a regular file"), std::string::npos);
  auto binary = Dialog(cases[0].path);
  // The two control bytes after "PK" appear as dots, so the raw view can show binary data as text.
  EXPECT_TRUE(binary->RawView()->toPlainText().startsWith("PK.."));
  // A dialog without a path imports nothing and shows no raw text.
  auto none = Dialog("");
  EXPECT_TRUE(Result(*none).empty());
  EXPECT_TRUE(none->RawView()->toPlainText().isEmpty());
}

TEST_F(ImportFormatTest, TheProgramsOwnExportPreviewsByItsLayoutAndTheFormatSetIsKept) {
  // The results export of a lap: the title, date, time, event and lap time, the names on line 6, the units on 7.
  const std::string path = Write("results.csv",
                                 "' VelmoraCalc 2.0.0\r\n' Export date= 2026-12-25\r\n' Export time= 13:00:28\r\n"
                                 "' Event file= /p/sample.evt\r\n' Laptime=  1'20.449\"\r\n"
                                 "\"Time\",\"Distance\",\"Speed\"\r\n\"sec\",\"m\",\"kph\"\r\n"
                                 "0.180763761646724,4.63481188118812,95.5239412784845\r\n"
                                 "0.349185597092256,9.26962376237624,102.61334570855\r\n");
  auto dialog = Dialog(path);  // the stored format: a logger's 9, 11 and TAB
  dialog_testing::ShowNow(*dialog);
  EXPECT_EQ(Result(*dialog), "Import successful");
  const velmoraui::DataGridView& grid = *dialog->Grid();
  // Stops the test here if the layout was not recognised, as the cell checks below rely on the
  // column of line numbers and the three named ones.
  ASSERT_EQ(grid.Columns(), 4);
  EXPECT_EQ(grid.Text(1, 1), "Time");
  EXPECT_EQ(grid.Text(1, 3), "Speed");
  EXPECT_EQ(grid.Text(1, 0), "6");
  EXPECT_EQ(grid.Text(2, 0), "8");
  // The file has 102.61334570855; the grid shows it rounded.
  EXPECT_EQ(grid.Text(3, 3), "102.6133");
  EXPECT_EQ(dialog->PreviewNote()->text().toStdString(),
            "Read as a results export of this program: the names on line 6, the units on line 7, the values from "
            "line 8, comma-separated. The format set here is for other files.");
  EXPECT_EQ(dialog->HeaderRowBox()->text(), "9");
  EXPECT_TRUE(dialog->DelimiterOption(importformat::eDelimTab)->isChecked());
  dialog_testing::SavePicture(*dialog, "frmImportFormat-results-export");
  QTest::keyClick(dialog.get(), Qt::Key_Escape);
  bku::CImportColumnData read;
  read.SettingsReadFromRegistry();
  // Closing must store that format and not the layout recognised in the export, or looking at one
  // export would change how the next logger file is read.
  EXPECT_EQ(read.HeaderRow(), 9);
  EXPECT_EQ(read.FirstValueRow(), 11);
  EXPECT_EQ(read.Delimiter(), "\t");
  // Another file reads by the format set again, and the note goes.
  dialog = Dialog(Write("log.asc", LogText("\t", 3)));
  EXPECT_EQ(Result(*dialog), "Import successful");
  // Shows that the note belongs to the file and not to the settings, which are the same as for the
  // export.
  EXPECT_TRUE(dialog->PreviewNote()->text().isEmpty());
}

TEST_F(ImportFormatTest, ALargeFileShowsOnlyItsStartAndSaysSo) {
  const std::string path = Write("big.asc", LogText("\t", 200000, 6));  // about 7 MB
  auto dialog = Dialog(path);
  EXPECT_EQ(Result(*dialog), "Import successful");
  // The two heading rows are taken off, which leaves the number of value rows shown.
  const int rows = dialog->Grid()->Rows() - 2;
  // The bounds are wide because the number of rows depends on where the preview stops reading; the
  // test needs only a useful part of the file and not all of it.
  EXPECT_GT(rows, 1000);
  EXPECT_LT(rows, 200000);
  EXPECT_NE(dialog->PreviewNote()->text().toStdString().find("Only the start of the file is shown"), std::string::npos);
  EXPECT_NE(dialog->RawNote()->text().toStdString().find("Only the start of the file is shown"), std::string::npos);
  // The file is plain ASCII, so one character of the view stands for one byte and the sizes can be
  // compared.
  EXPECT_LE(dialog->RawView()->toPlainText().size(), static_cast<qsizetype>(importformat::kRawViewBytes));
  // The last row shown is a whole line of the file.
  const int last = rows - 1;
  // Grid column 6 is file column 5, the last one. With 2000 rows shown, last is 1999 and the text
  // must be 19995; a line cut short by the end of the preview would lack the column or some
  // digits.
  EXPECT_EQ(dialog->Grid()->Text(last + 2, 6).toStdString(), std::to_string(last * 10 + 5));
  EXPECT_EQ(dialog->Grid()->Text(last + 2, 0).toStdString(), std::to_string(last + 11));
}

TEST_F(ImportFormatTest, HelpOpensItsTopicAndEnterCloses) {
  auto dialog = Dialog("");
  QTest::mouseClick(dialog->HelpButton(), Qt::LeftButton);
  // The key is sent to a row box and must reach the same topic as the button.
  QTest::keyClick(dialog->HeaderRowBox(), Qt::Key_F1);
  EXPECT_EQ(windows_.helpIds, (std::vector<int32_t>{1223, 1223}));
  // The dialog has to be on screen first; otherwise the check that it is no longer visible would
  // pass without Enter doing anything.
  dialog_testing::ShowNow(*dialog);
  dialog_testing::Type(*dialog->HeaderRowBox(), "4");
  QTest::keyClick(dialog->HeaderRowBox(), Qt::Key_Return);
  EXPECT_FALSE(dialog->isVisible());
  bku::CImportColumnData read;
  read.SettingsReadFromRegistry();
  // The header row is kept although there was no file to import.
  EXPECT_EQ(read.HeaderRow(), 4);
}

}  // namespace
