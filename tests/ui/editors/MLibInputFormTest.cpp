// The editors' shared procedures and the shell's dialogs: the validity check with and without windows,
// the component file lists, list selection, frmWarn and the dialog placement.
#include "EditorTestSupport.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "editors/framework/GridModel.h"
#include "editors/framework/MLibInputForm.h"
#include "foundation/MLibDataClass.h"
#include "platform/Settings.h"
#include "shell/widgets/MLibGUI.h"
#include "shell/widgets/frmWarn.h"
#include "suspension/SuspBumpRubber.h"
#include "utilities/CLog.h"

namespace {

using namespace velmoraui::editors;
using editor_testing::EditorTest;

// The check answers whether to cancel the commit: true stops it, false lets it go on. That is the
// reverse of the warning dialog's own answer, where true means Yes, use the data.
TEST_F(EditorTest, TheValidityCheckAsksWithWindowsAndOnlyLogsWithout) {
  const auto sample = velmora::SuspBumpRubber::CreateSampleMetric();
  EXPECT_FALSE(MLibInputForm::DataValidityCheck(env_, *sample, false));
  EXPECT_TRUE(windows_.warnReports.empty()) << "valid data asks nothing";
  velmora::SuspBumpRubber empty;  // no pairs and a free height of 0
  std::string status;
  ASSERT_FALSE(empty.IsValid(status));
  // The answers are taken from the front, one for each dialog: No for the first check, Yes for the
  // second.
  windows_.warnAnswers = {false, true};
  EXPECT_TRUE(MLibInputForm::DataValidityCheck(env_, empty, false)) << "No: cancel";
  EXPECT_FALSE(MLibInputForm::DataValidityCheck(env_, empty, false)) << "Yes: use the data anyway";
  ASSERT_EQ(windows_.warnReports.size(), 2u);
  // The dialog gets the report of IsValid unaltered.
  EXPECT_EQ(windows_.warnReports[0], status);
  // Without windows the report goes to the log and the commit goes on.
  bku::CLog log;
  log.Initialise(scratch_.File("log.txt"), 100000, false, false, platform::Variant("test"));
  log.StartLogging();
  // The message object keeps the address of a local log, so the log has to be taken away again
  // before the test ends.
  messages_.SetLog(&log);
  app_.NoGui = true;
  EXPECT_FALSE(MLibInputForm::DataValidityCheck(env_, empty, false));
  // Still the two reports from before: without windows no dialog is asked for.
  EXPECT_EQ(windows_.warnReports.size(), 2u);
  EXPECT_TRUE(log.LogContainsExceptions()) << "logged as an exception entry";
  const std::string text = log.Text();
  EXPECT_NE(text.find("The following problems have been found in the data:"), std::string::npos) << text;
  EXPECT_NE(text.find("This means that results will probably not be valid."), std::string::npos);
  // The fixture's message object outlives the local log and would otherwise be left with a
  // dangling pointer.
  messages_.SetLog(nullptr);
}

TEST_F(EditorTest, FileListsHoldNoneAndTheTitlesWhateverTheExtensionsCase) {
  QComboBox combo;
  // Even an empty folder gives one entry, " none" with its leading blank, so a list always has
  // something to select.
  MLibInputForm::ComponentFileListFill(combo, scratch_.Path(), "*.rub");
  ASSERT_EQ(combo.count(), 1);
  EXPECT_EQ(combo.itemText(0).toStdString(), " none");
  // Only the first three belong in the list. The others have another extension, no dot at all, a
  // further extension behind .rub, or nothing but dots for a title.
  for (const char* name : {"soft.rub", "Hard.RUB", "third.Rub", "other.sin", "rub", "notes.rub.txt", "...rub"})
    testing_support::WriteBytes(scratch_.File(name), "x");
  // A folder whose name fits the pattern must not be listed either.
  std::filesystem::create_directory(scratch_.File("folder.rub"));
  MLibInputForm::ComponentFileListFill(combo, scratch_.Path(), "*.rub");
  std::vector<std::string> items;
  for (int i = 0; i < combo.count(); ++i) items.push_back(combo.itemText(i).toStdString());
  // The titles come sorted and without their extensions. The single " none" shows that a second
  // fill replaces the entries instead of adding to them.
  EXPECT_EQ(items, (std::vector<std::string>{" none", "Hard", "soft", "third"}));
  EXPECT_EQ(combo.currentIndex(), 0);
  // Every listed title is found by the engine's component lookup, whatever the extension's letter case.
  for (int i = 1; i < combo.count(); ++i) {
    // The lookup is given "rub" in small letters and still has to find Hard.RUB and third.Rub.
    // Entry 0 is skipped because it stands for no file.
    const std::string path = velmora::MLibDataClass::ComponentFilePath(scratch_.Path(), items[i], "rub");
    EXPECT_TRUE(std::filesystem::is_regular_file(path)) << path;
  }
  // An empty text selects the first entry; texts match in any letter case; no match changes nothing.
  combo.setCurrentIndex(2);
  EXPECT_TRUE(MLibInputForm::SelectItemInList(env_, &combo, ""));
  EXPECT_EQ(combo.currentIndex(), 0);
  EXPECT_TRUE(MLibInputForm::SelectItemInList(env_, &combo, "HARD"));
  EXPECT_EQ(combo.currentText().toStdString(), "Hard");
  EXPECT_FALSE(MLibInputForm::SelectItemInList(env_, &combo, "missing"));
  EXPECT_EQ(combo.currentText().toStdString(), "Hard");
  QListWidget list;
  list.addItems({"a", "B"});
  EXPECT_TRUE(MLibInputForm::SelectItemInList(env_, &list, "b"));
  EXPECT_EQ(list.currentRow(), 1);
  // In a list with tick boxes the entry found is ticked besides; the others keep their ticks.
  QListWidget ticks;
  ticks.addItems({"one", "Two", "three"});
  // The third entry is ticked beforehand, so that the search for the second can be seen to leave
  // it alone.
  for (int i = 0; i < ticks.count(); ++i) {
    ticks.item(i)->setFlags(ticks.item(i)->flags() | Qt::ItemIsUserCheckable);
    ticks.item(i)->setCheckState(i == 2 ? Qt::Checked : Qt::Unchecked);
  }
  std::vector<std::string> faults;
  // This overload takes no environment and reports a fault through the callback; only the source
  // is kept here.
  const auto fault = [&faults](const std::string& source, const std::string&) { faults.push_back(source); };
  EXPECT_TRUE(MLibInputForm::SelectItemInList(&ticks, "TWO", fault));
  EXPECT_EQ(ticks.item(0)->checkState(), Qt::Unchecked);
  EXPECT_EQ(ticks.item(1)->checkState(), Qt::Checked);
  EXPECT_EQ(ticks.item(2)->checkState(), Qt::Checked);
  EXPECT_FALSE(MLibInputForm::SelectItemInList(&ticks, "four", fault));
  // An entry that is not found is an ordinary false, not a fault; only a wrong kind of control, as
  // below, is one.
  EXPECT_TRUE(faults.empty());
  QLabel notAList;
  EXPECT_FALSE(MLibInputForm::SelectItemInList(&notAList, "one", fault));
  EXPECT_EQ(faults, std::vector<std::string>{"MLibInputForm.SelectItemInList"});
  QLabel label;
  EXPECT_FALSE(MLibInputForm::SelectItemInList(env_, &label, "a"));
  // The count of one also shows that the earlier search for "missing" raised no box.
  ASSERT_EQ(host_.boxes.size(), 1u) << "a wrong kind of control is an internal fault";
  EXPECT_NE(host_.boxes[0].prompt.find("Not (TypeOf acTarget Is ListBox)"), std::string::npos);
  MLibInputForm::ComponentFileMissingMessage(env_, "Bump Rubber", "gone", "Suspension");
  EXPECT_EQ(host_.boxes.back().prompt,
            "Could not find Bump Rubber file: gone which is specified in the Suspension data setup form.\r\r"
            "Select a different file from those available or move the file to the current project folder.");
}

TEST_F(EditorTest, TheWarningDialogAnswersYesOnlyWhenYesIsChosen) {
  const struct {
    const char* action;
    bool apply;
  } cases[] = {{"yes", true}, {"no", false}, {"escape", false}, {"enter", false}};
  // Each way of closing gets a dialog of its own, so no answer carries over from the case before.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.action);
    velmoraui::frmWarn warn;
    warn.Fill("top", "bottom", "* one\r* two");
    // The report's lines are parted by \r, which the text box gives back as \n.
    EXPECT_EQ(warn.ReportBox()->toPlainText().toStdString(), "* one\n* two");
    EXPECT_EQ(warn.ReportBox()->font().family().toStdString(), "Courier New");
    EXPECT_EQ(warn.windowTitle().toStdString(), "Velmora");
    warn.show();
    EXPECT_FALSE(warn.grab().isNull());
    const std::string action = c.action;
    if (action == "yes") warn.YesButton()->click();
    if (action == "no") warn.NoButton()->click();
    if (action == "escape") QTest::keyClick(&warn, Qt::Key_Escape);
    // Return must not count as Yes: invalid data is used only after a deliberate choice.
    if (action == "enter") QTest::keyClick(&warn, Qt::Key_Return);
    EXPECT_EQ(warn.ApplyAnyway(), c.apply);
    EXPECT_FALSE(warn.isVisible());
  }
}

TEST_F(EditorTest, DialogPlacementIsCentredFirstAndNeverOffTheTopOrLeft) {
  QWidget form;
  // The object name is the settings section under which the placement is stored, as the reads
  // below show.
  form.setObjectName("frmPlacementProbe");
  form.resize(200, 100);
  velmoraui::MLibGUI::FormPlacementRestore(form, -1, -1);
  EXPECT_GT(form.x(), 0) << "centred when nothing is stored";
  EXPECT_EQ(form.size(), QSize(200, 100)) << "the size is left alone";
  form.move(30, 40);
  velmoraui::MLibGUI::FormPlacementSave(form, false);
  // Positions are stored at 15 units to the pixel: 30 * 15 = 450.
  EXPECT_EQ(platform::GetSetting("Velmora", "frmPlacementProbe", "Left"), "450");
  // With false the size is not kept: the width is stored as 0, not as 200 * 15 = 3000.
  EXPECT_EQ(platform::GetSetting("Velmora", "frmPlacementProbe", "Width"), "0");
  // Moves the form away, so that only the restore can bring it back to (30, 40).
  form.move(0, 0);
  velmoraui::MLibGUI::FormPlacementRestore(form, -1, -1);
  EXPECT_EQ(form.pos(), QPoint(30, 40));
  // -3000 / 15 would be 200 pixels off the left edge; the restore stops at 0.
  platform::SaveSetting("Velmora", "frmPlacementProbe", "Left", "-3000");
  velmoraui::MLibGUI::FormPlacementRestore(form, -1, -1);
  EXPECT_EQ(form.x(), 0);
}

}  // namespace

namespace {

TEST(QtFileFilter, PairsOfDescriptionAndPatternBecomeQtFilters) {
  EXPECT_EQ(velmoraui::QtFileFilter("ARO files (*.ARO)|*.aro"), "ARO files (*.ARO) (*.aro)");
  // Pairs are joined by ";;", the separator Qt expects, and the blank in front of DUMP is dropped.
  EXPECT_EQ(velmoraui::QtFileFilter("EVT files (*.EVT)|*.evt| DUMP files (*.DMP)|*.dmp"),
            "EVT files (*.EVT) (*.evt);;DUMP files (*.DMP) (*.dmp)");
  // Several patterns of one pair are parted by semicolons on the way in and by blanks in Qt's
  // form.
  EXPECT_EQ(velmoraui::QtFileFilter("Data|*.csv;*.txt"), "Data (*.csv *.txt)");
}

}  // namespace

namespace {

TEST(GridLayouts, TheListLayoutNumbersItsRowsAndTheTwoWayLayoutMarksItsCorner) {
  // This test has no EditorTest fixture to start the Qt application, so it asks for it itself.
  editor_testing::App();
  velmoraui::editors::GridModel grid;
  velmoraui::editors::MLibInputForm::GridHeadersSet(grid, 3, 1, true, {"Name", "-", "Rate", "N/mm"});
  // Two heading rows, for names and units, and the 3 rows asked for. The columns are the index and
  // one for each name and unit pair: 1 + 2 = 3.
  EXPECT_EQ(grid.Rows(), 5);
  EXPECT_EQ(grid.Columns(), 3);
  EXPECT_EQ(grid.FixedColumns(), 2) << "the index column and one extra fixed column";
  EXPECT_EQ(grid.Text(0, 0).toStdString(), "Index");
  // Numbering starts at 1 below the two heading rows, so row 4 holds 3.
  EXPECT_EQ(grid.Text(4, 0).toStdString(), "3");
  EXPECT_EQ(grid.Text(0, 2).toStdString(), "Rate");
  EXPECT_EQ(grid.Text(1, 2).toStdString(), "[N/mm]");
  EXPECT_TRUE(grid.At(0, 1).bold && !grid.At(1, 1).bold);
  // The same grid is laid out again, so the headings of the list layout have to give way to the
  // new ones.
  velmoraui::editors::MLibInputForm::Grid2DHeadersSet(grid, 0, 2, "Rack", "mm", "Strut", "mm", "Camber", "deg");
  EXPECT_EQ(grid.Columns(), 2) << "at least one data column";
  // Three heading rows, 0 to 2, and the 2 data rows asked for.
  EXPECT_EQ(grid.Rows(), 5);
  EXPECT_EQ(grid.Text(0, 1).toStdString(), "Rack [mm]");
  EXPECT_EQ(grid.Text(1, 1).toStdString(), "Camber [deg]");
  EXPECT_EQ(grid.Text(1, 0).toStdString(), "Strut [mm]");
  // The grey cell is the corner where the row of column values meets the column of row values.
  EXPECT_EQ(grid.At(2, 0).background, QColor(200, 200, 200));
  EXPECT_FALSE(grid.At(0, 0).bold);
  EXPECT_TRUE(grid.At(4, 0).bold && grid.At(2, 1).bold && grid.At(1, 0).bold);
}

}  // namespace
