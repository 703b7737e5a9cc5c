// The table control: layouts and titles, percent scaling that gives back the exact numbers it was
// given, pages with shared ordinates, paste from every kind of clipboard text, resize, the chart, and
// editing switched off and on.
#include "EditorTestSupport.h"
#include "TestSupport.h"
#include "TextFit.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>

#include <cmath>

#include "editors/framework/GridModel.h"
#include "editors/framework/TableChart.h"
#include "editors/framework/VelmoraGrid.h"
#include "editors/framework/frmResizeTable.h"
#include "foundation/UnitsClasses.h"

namespace {

using namespace velmoraui::editors;
using editor_testing::EditorTest;

// Drives the table control the way its users do. Init fixes the layout, titles and unit classes,
// DataTableLet loads an array, and cells then change through the model, a paste or the resize
// dialog until DataTableGet reads the array back. The thread through these tests is that an
// untouched cell returns the very double it was given, while a changed one is read from its text.
// The base fixture supplies the environment, clipboard text, message box answers and the hook that
// plays the dialog's user. The last tests need no grid and check the chart's ticks, label spacing
// and margins alone.
class GridTest : public EditorTest {
protected:
  GridTest() : grid_(env_), chart_() {}

  /// A two-way table (rows x columns) with ordinates r and c and values r * 10 + c.
  static platform::DoubleArray TwoWay(int32_t rows, int32_t columns) {
    // Bounds include both ends, so rows and columns count the values alone and index 0 holds the
    // ordinates. TwoWay(3, 2) is a 4 x 3 array.
    platform::DoubleArray t(platform::Bounds{0, rows}, platform::Bounds{0, columns});
    // TwoWay(3, 2) gets column ordinates 1.5 and 3, row ordinates 0.25, 0.5 and 0.75, and for
    // example t(2, 2) = 22, so a value tells which cell it came from.
    for (int32_t r = 0; r <= rows; ++r)
      for (int32_t c = 0; c <= columns; ++c) t(r, c) = r == 0 ? c * 1.5 : c == 0 ? r * 0.25 : r * 10 + c;
    t(0, 0) = 0;
    return t;
  }
  /// Pages 1..pages of rows x columns, page p holding its ordinate 100 p and values p * 1000 + r * 10 + c.
  static platform::DoubleArray Pages(int32_t rows, int32_t columns, int32_t pages) {
    platform::DoubleArray t(platform::Bounds{0, rows}, platform::Bounds{0, columns}, platform::Bounds{0, pages});
    // Filling starts at page 1 because plane 0 of the third dimension is no page. Pages(2, 3, 3)
    // gives t(1, 1, 1) = 1011 and t(1, 1, 2) = 2011, while the row and column ordinates are the
    // same on each page, as the control shares them.
    for (int32_t p = 1; p <= pages; ++p)
      for (int32_t r = 0; r <= rows; ++r)
        for (int32_t c = 0; c <= columns; ++c)
          t(r, c, p) = r == 0 && c == 0 ? 100.0 * p : r == 0 ? c * 2.0 : c == 0 ? r * 3.0 : p * 1000.0 + r * 10 + c;
    return t;
  }
  // Takes model coordinates, not array ones: two heading rows come first, so array element (r, c)
  // is model cell (r + 2, c).
  std::string Cell(int32_t r, int32_t c) { return grid_.Model().Text(r, c).toStdString(); }
  // Goes through setData with the edit role, as a cell editor does. A failing ASSERT leaves just
  // this helper, so the calling test carries on.
  void Type(int32_t r, int32_t c, const char* text) {
    ASSERT_TRUE(grid_.Model().setData(grid_.Model().index(r, c), QString(text), Qt::EditRole)) << r << "," << c;
  }

  // Built from env_, which belongs to the base class and therefore exists before this member.
  VelmoraGrid grid_;
  TableChart chart_;
};

TEST_F(GridTest, APointListWithPercentColumnsGivesBackExactlyWhatItWasGiven) {
  // The braced list holds the value column as two consecutive entries: the name in the text of the
  // first, the unit class in the number of the second.
  grid_.Init(eTableTypeXY, &chart_, false, "", velmora::eUCScalar_fp, "Share", velmora::eUCScalar_percent,
             {{"Load", 0}, {"", velmora::eUCForce}});
  platform::DoubleArray t(platform::Bounds{0, 2}, platform::Bounds{0, 1});
  // Numbers picked to break a careless round trip: 0.07 x 100 is not exactly 7 in binary, and
  // neither 1/3 nor the eighteen-digit value survives being written as fifteen digits.
  t(0, 0) = 0.07, t(0, 1) = 1.0 / 3.0, t(1, 0) = 0.5, t(1, 1) = 2000.1, t(2, 0) = 0.123456789012345678, t(2, 1) = 3;
  grid_.DataTableLet(t);
  EXPECT_EQ(Cell(0, 0), "Share");
  EXPECT_EQ(Cell(0, 1), "Load");
  EXPECT_EQ(Cell(2, 0), "7");
  EXPECT_EQ(Cell(3, 0), "50");
  EXPECT_TRUE(grid_.DataTableGet() == t) << "unchanged cells return the numbers given, not text or x100 / 100";
  // Loading and reading back must not count as an edit.
  EXPECT_FALSE(grid_.IsEdited());
  // Shown to six significant digits; the text an edit starts from and a copy give keeps fifteen.
  const QModelIndex third = grid_.Model().index(4, 0);
  EXPECT_EQ(third.data(Qt::DisplayRole).toString(), "12.3457");
  EXPECT_EQ(third.data(Qt::EditRole).toString(), "12.3456789012346");
  EXPECT_EQ(grid_.Model().index(2, 1).data(Qt::DisplayRole).toString(), "0.333333");
  // The copy has to carry the fifteen digits rather than the six on screen, or pasting it
  // elsewhere would lose precision.
  grid_.PageCopy();
  EXPECT_NE(windows_.clipboard.find("12.3456789012346"), std::string::npos) << windows_.clipboard;
  // With the fix off the display values come back.
  EXPECT_DOUBLE_EQ(grid_.DataTableGet(true)(1, 0), 50);
  // A changed cell is read once from its text; the corner of a point list may be edited.
  Type(3, 0, "25");
  Type(2, 0, "1");
  // The typed 25 and 1 are divided by 100 as percentages, giving 0.25 and 0.01. The third row of
  // the same column was not typed in, so it is compared for exact equality.
  const platform::DoubleArray edited = grid_.DataTableGet();
  EXPECT_DOUBLE_EQ(edited(1, 0), 0.25);
  EXPECT_DOUBLE_EQ(edited(0, 0), 0.01);
  EXPECT_EQ(edited(2, 0), t(2, 0));
  EXPECT_TRUE(grid_.IsEdited());
}

TEST_F(GridTest, NumbersShowAndReadInTheUsersDecimalSeparator) {
  // Set before the table is loaded, so that both the writing of the cells and the reading of typed
  // text happen under the comma.
  testing_support::DecimalSeparatorScope scope(',');
  grid_.Init(eTableType2D, nullptr, false, "Speed", velmora::eUCScalar_fp, "Throttle", velmora::eUCScalar_fp,
             {{"BSFC", 0}, {"", velmora::eUCScalar_fp}});
  grid_.DataTableLet(TwoWay(2, 2));
  EXPECT_EQ(Cell(2, 1), "1,5");
  // Model cell (2, 2) is array element (0, 2), a column ordinate; cell (3, 1) below is the value
  // (1, 1).
  Type(2, 2, "4,75");
  Type(3, 1, "nonsense");
  const platform::DoubleArray back = grid_.DataTableGet();
  EXPECT_DOUBLE_EQ(back(0, 2), 4.75);
  EXPECT_EQ(back(1, 1), 0) << "text that is no number reads as 0";
}

TEST_F(GridTest, TheTwoWayLayoutHasItsTitlesOrdinatesAndARefusedCorner) {
  // The true asks for one curve per row at the start; Replot(false) further down turns the same
  // table round to one curve per column.
  grid_.Init(eTableType2D, &chart_, true, "Speed", velmora::eUCScalar_fp, "Throttle", velmora::eUCScalar_percent,
             {{"Torque", 0}, {"", velmora::eUCScalar_fp}});
  grid_.DataTableLet(TwoWay(3, 2));
  GridModel& m = grid_.Model();
  // Four array rows, ordinates included, plus two heading rows make six; the row ordinates take
  // one of the three columns.
  EXPECT_EQ(m.Rows(), 6);
  EXPECT_EQ(m.Columns(), 3);
  // rfind with position 0 tests for a prefix, which leaves the units text after the bracket free.
  EXPECT_EQ(Cell(0, 1).rfind("Throttle [", 0), 0u);
  EXPECT_EQ(Cell(1, 1).rfind("Torque [", 0), 0u);
  EXPECT_EQ(Cell(1, 0).rfind("Speed [", 0), 0u);
  // Element (0, 2) is 3.0 and the Throttle class is percent, hence 300.
  EXPECT_EQ(Cell(2, 2), "300") << "column ordinates in row 2, as percentages";
  EXPECT_EQ(Cell(5, 0), "0.75") << "row ordinates in column 0";
  EXPECT_EQ(Cell(4, 2), "22");
  EXPECT_EQ(Cell(2, 0), "");
  // A point list differs here: its first data cell at the same position is a real value and may be
  // edited.
  EXPECT_FALSE(m.flags(m.index(2, 0)) & Qt::ItemIsEditable) << "the corner holds no value";
  EXPECT_FALSE(m.flags(m.index(1, 1)) & Qt::ItemIsEditable) << "titles are fixed";
  EXPECT_TRUE(m.flags(m.index(2, 1)) & Qt::ItemIsEditable);
  EXPECT_EQ(m.At(2, 0).background, QColor(200, 200, 200));
  EXPECT_TRUE(m.At(3, 0).bold && m.At(2, 1).bold);
  // The chart draws one curve per row (plot rows), coloured like its row.
  ASSERT_EQ(chart_.AllSeries().size(), 3u);
  // Curve 1 is the second value row, array row 2 and model row 4, with one point for each of the
  // two columns.
  EXPECT_EQ(chart_.AllSeries()[1].points.size(), 2u);
  // The chart plots what the cells show, so x is 300 and not the stored 3.0.
  EXPECT_EQ(chart_.AllSeries()[1].points[1], QPointF(300, 22));
  EXPECT_EQ(m.At(4, 1).foreground, chart_.SeriesColour(1));
  EXPECT_EQ(chart_.Title().toStdString(), "Torque v. Throttle");
  grid_.Replot(false);
  EXPECT_EQ(chart_.AllSeries().size(), 2u) << "one curve per column";
  EXPECT_EQ(chart_.Title().toStdString(), "Torque v. Speed");
  // With curves by column, curve 1 is model column 2, and the cells must be recoloured to match
  // the new curves.
  EXPECT_EQ(m.At(3, 2).foreground, chart_.SeriesColour(1));
}

TEST_F(GridTest, PagesKeepTheirEditsAndShareTheirOrdinates) {
  // Four body entries this time: the page quantity and its class come first, then the value
  // quantity and its class.
  grid_.Init(eTableTypeEditablePages, nullptr, true, "Slip", velmora::eUCScalar_fp, "Load", velmora::eUCScalar_fp,
             {{"Camber", 0}, {"", velmora::eUCAngle}, {"Force", 0}, {"", velmora::eUCScalar_percent}});
  const platform::DoubleArray t = Pages(2, 3, 3);
  grid_.DataTableLet(t);
  QComboBox& box = grid_.PageBoxEditable();
  ASSERT_EQ(box.count(), 3);
  EXPECT_EQ(box.itemText(1).toStdString(), "200");
  EXPECT_EQ(grid_.PageLabel().text().toStdString(), "Camber:");
  EXPECT_EQ(Cell(3, 1), "101100") << "percent values shown x100";
  EXPECT_TRUE(grid_.DataTableGet() == t);
  // An edit on page 1, an ordinate typed there, then page 2.
  Type(3, 1, "50");
  Type(2, 3, "9");
  Type(4, 0, "7");
  // SelectPage counts from 0 while CurrentPage and the array's third index count from 1. The
  // switch must also store page 1's cells, since the 50 typed there is expected back below.
  grid_.SelectPage(1);
  EXPECT_EQ(grid_.CurrentPage(), 2);
  EXPECT_EQ(Cell(3, 1), "201100");
  EXPECT_EQ(Cell(2, 3), "9") << "ordinates typed on one page show on every page";
  EXPECT_EQ(Cell(4, 0), "7");
  // Renaming the page in the editable box sets its ordinate at the next read-back.
  box.lineEdit()->setText("250");
  // Qt emits textEdited for typing but not for setText, so the test sends it by hand. It is the
  // signal that marks the page name as changed by the user.
  emit box.lineEdit()->textEdited("250");
  const platform::DoubleArray back = grid_.DataTableGet();
  EXPECT_DOUBLE_EQ(back(1, 1, 1), 0.5);
  EXPECT_EQ(back(1, 1, 2), t(1, 1, 2));
  // Page 3 was not selected at any point, yet it must receive the shared ordinates 9 and 7 too.
  for (int32_t p = 1; p <= 3; ++p) {
    EXPECT_EQ(back(0, 3, p), 9);
    EXPECT_EQ(back(2, 0, p), 7);
  }
  // The new name reaches page 2 alone; its neighbours keep 100 and 300.
  EXPECT_EQ(back(0, 0, 2), 250);
  EXPECT_EQ(back(0, 0, 1), 100);
  EXPECT_EQ(back(0, 0, 3), 300);
}

TEST_F(GridTest, EditablePageValuesShowRoundedAndGiveBackTheNumberOrTheTypedText) {
  grid_.Init(eTableTypeEditablePages, nullptr, true, "Slip", velmora::eUCScalar_fp, "Load", velmora::eUCScalar_fp,
             {{"Camber", 0}, {"", velmora::eUCAngle}, {"Force", 0}, {"", velmora::eUCScalar_fp}});
  platform::DoubleArray t = Pages(1, 1, 3);
  t(0, 0, 1) = 44.3577552645399;
  t(0, 0, 2) = 0.1 + 0.2;  // 0.30000000000000004: fifteen digits read back as 0.3 would lose it
  t(0, 0, 3) = 1013.25;
  grid_.DataTableLet(t);
  QComboBox& box = grid_.PageBoxEditable();
  QLineEdit& line = *box.lineEdit();
  ASSERT_EQ(box.count(), 3);
  EXPECT_EQ(box.itemText(0).toStdString(), "44.3578");
  EXPECT_EQ(box.itemText(1).toStdString(), "0.3");
  EXPECT_EQ(box.itemText(2).toStdString(), "1013.25");
  EXPECT_EQ(line.text().toStdString(), "44.3578");
  // With the focus the box holds the full number, which an edit starts from; without it, rounded again.
  // The focus events go to the box, its line's focus proxy, as a click or Tab sends them.
  QFocusEvent in(QEvent::FocusIn, Qt::MouseFocusReason), out(QEvent::FocusOut, Qt::TabFocusReason);
  // sendEvent delivers at once and does not take the event over, so the same two stack objects can
  // be sent repeatedly.
  QApplication::sendEvent(&box, &in);
  EXPECT_EQ(line.text().toStdString(), "44.3577552645399");
  QApplication::sendEvent(&box, &out);
  EXPECT_EQ(line.text().toStdString(), "44.3578");
  // Merely entering and leaving the box swaps its text between full and rounded form. If that
  // counted as an edit, page 2 would come back as 0.3 and lose its last bit.
  grid_.SelectPage(1);
  QApplication::sendEvent(&box, &in);
  QApplication::sendEvent(&box, &out);
  platform::DoubleArray back = grid_.DataTableGet();
  EXPECT_TRUE(back == t) << "page values not edited come back as given";
  EXPECT_FALSE(grid_.IsEdited());
  // An edit from the full text: the typed text is read, the other pages keep their numbers.
  QApplication::sendEvent(&box, &in);
  // Fifteen digits of 0.30000000000000004 read 0.3, so the full text alone cannot stand in for the
  // stored number.
  EXPECT_EQ(line.text().toStdString(), "0.3");
  line.setText("0.35");
  emit line.textEdited("0.35");
  QApplication::sendEvent(&box, &out);
  EXPECT_EQ(line.text().toStdString(), "0.35") << "an edited entry shows what was typed";
  back = grid_.DataTableGet();
  EXPECT_TRUE(grid_.IsEdited());
  // Exact equality: the typed text is parsed straight to the nearest double, with no rounding step
  // in between.
  EXPECT_EQ(back(0, 0, 2), 0.35);
  EXPECT_EQ(back(0, 0, 1), t(0, 0, 1));
  EXPECT_EQ(back(0, 0, 3), t(0, 0, 3));
}

TEST_F(GridTest, NamedPagesShowEachPagesOwnQuantity) {
  // Triples (name, key, class) as consecutive entries: the name in text, key and class in number.
  VelmoraGrid other(env_);
  // Here each page brings its own name and unit class, so the heading and the scaling have to
  // change with the page instead of being set once by Init.
  other.Init(eTableTypeNamedPages, nullptr, false, "Front", velmora::eUCDisplacement, "Rear", velmora::eUCDisplacement,
             {{"Downforce", 0}, {"", 1}, {"", velmora::eUCScalar_fp}, {"Balance", 0}, {"", 2},
              {"", velmora::eUCScalar_percent}});
  platform::DoubleArray t = Pages(1, 1, 2);
  // Replaces the 2011 that Pages puts there with a fraction that shows as 45.
  t(1, 1, 2) = 0.45;
  other.DataTableLet(t);
  ASSERT_EQ(other.PageBoxFixed().count(), 2);
  EXPECT_EQ(other.CurrentBodyName(), "Downforce");
  EXPECT_EQ(other.Model().Text(1, 1).toStdString().rfind("Downforce [", 0), 0u);
  // The second page uses the second triple. Applying its percent class to page 1 as well would
  // show and return the first page's value a hundred times off.
  other.SelectPage(1);
  EXPECT_EQ(other.Model().Text(3, 1).toStdString(), "45") << "only the percent page is shown x100";
  EXPECT_EQ(other.Model().Text(1, 1).toStdString().rfind("Balance [", 0), 0u);
  const platform::DoubleArray back = other.DataTableGet();
  EXPECT_EQ(back(1, 1, 2), 0.45);
  EXPECT_EQ(back(1, 1, 1), t(1, 1, 1));
}

TEST_F(GridTest, PasteTakesEveryLineEndAndResizesTheTable) {
  grid_.Init(eTableType2D, &chart_, false, "Speed", velmora::eUCScalar_fp, "Throttle", velmora::eUCScalar_fp,
             {{"Torque", 0}, {"", velmora::eUCScalar_fp}});
  grid_.DataTableLet(TwoWay(2, 2));
  // 6 is the answer that lets the paste go ahead; the next test uses 7 to decline it.
  host_.answer = 6;
  // Pasted at (2, 0): the column ordinates' row first, then rows of (row ordinate, values).
  for (const char* text : {"\t10\t20\t30\n1\t11\t12\t13\n2\t21\t22\t23\n3\t31\t32\t33\n",
                           "\t10\t20\t30\r\n1\t11\t12\t13\r\n2\t21\t22\t23\r\n3\t31\t32\t33\r\n",
                           "\t10\t20\t30\r1\t11\t12\t13\r2\t21\t22\t23\r3\t31\t32\t33"}) {
    SCOPED_TRACE(text);
    // Reloaded for each text, so a paste that did nothing could not pass on the size left by the
    // one before.
    grid_.DataTableLet(TwoWay(2, 2));
    // The first two texts end with a line end and the third does not. All must give four lines, so
    // a closing line end adds no empty row.
    windows_.clipboard = text;
    grid_.PagePaste();
    const platform::DoubleArray t = grid_.DataTableGet();
    // Four lines of four fields give bounds 0 to 3 in both directions: the first line holds the
    // column ordinates and the first field of the others the row ordinate.
    ASSERT_EQ(t.UBound(1), 3);
    ASSERT_EQ(t.UBound(2), 3);
    EXPECT_EQ(t(0, 3), 30);
    EXPECT_EQ(t(3, 0), 3);
    EXPECT_EQ(t(3, 3), 33);
    EXPECT_EQ(grid_.Model().Rows(), 6);
    EXPECT_TRUE(grid_.Model().At(0, 3).bold) << "titles stretch over the new columns";
    EXPECT_EQ(grid_.Model().Text(0, 3), grid_.Model().Text(0, 1));
  }
  // A ragged block: missing cells read 0.
  windows_.clipboard = "\t1\t2\n5\t6\n";
  // The second line has two fields against three in the first. The width of two value columns
  // comes from the longer line, and the cell without text, (1, 2), reads 0.
  grid_.PagePaste();
  const platform::DoubleArray ragged = grid_.DataTableGet();
  EXPECT_EQ(ragged.UBound(1), 1);
  EXPECT_EQ(ragged(1, 1), 6);
  EXPECT_EQ(ragged(1, 2), 0);
  EXPECT_EQ(chart_.AllSeries().size(), 0u) << "one row is too few to plot columns";
}

TEST_F(GridTest, ADeclinedOrRefusedPasteLeavesTheTableAsItWas) {
  grid_.Init(eTableType2D, nullptr, false, "Speed", velmora::eUCScalar_fp, "Throttle", velmora::eUCScalar_fp,
             {{"Torque", 0}, {"", velmora::eUCScalar_fp}});
  const platform::DoubleArray t = TwoWay(3, 3);
  grid_.DataTableLet(t);
  // Two by two fields against a loaded table of four by four, so a paste that went through would
  // show in the size.
  windows_.clipboard = "1\t2\n3\t4";
  host_.answer = 7;
  grid_.PagePaste();
  EXPECT_TRUE(grid_.DataTableGet() == t);
  // One box means that just the question was asked: declining is not reported as an error.
  ASSERT_EQ(host_.boxes.size(), 1u);
  EXPECT_EQ(host_.boxes[0].prompt,
            "This will paste data from the Windows Clipboard into the table.\rAny current data will be cleared.\r\r"
            "Proceed?");
  // Too many cells for a short text, an empty clipboard: refused before anything is cleared.
  host_.answer = 6;
  // 3000 tabs on one line and 3000 line ends ask for roughly nine million cells from 6000
  // characters. The size must therefore be judged before the table is reshaped, not by the length
  // of the text.
  for (const std::string& text : {std::string(3000, '\t') + std::string(3000, '\n'), std::string()}) {
    // Emptied for each text because the count below expects exactly two boxes, the question and
    // then the error.
    host_.boxes.clear();
    windows_.clipboard = text;
    grid_.PagePaste();
    EXPECT_TRUE(grid_.DataTableGet() == t);
    // Looks at the cell text as well, since the array could come back right from stored numbers
    // while the grid on screen had been cleared.
    EXPECT_EQ(grid_.Model().Text(3, 1).toStdString(), "11");
    ASSERT_EQ(host_.boxes.size(), 2u);
    EXPECT_EQ(host_.boxes[1].prompt.rfind("There was an error pasting data.\r\rError was: ", 0), 0u);
  }
}

TEST_F(GridTest, CopyGivesTheDataAreaAsTabAndCrText) {
  grid_.Init(eTableTypeXY, nullptr, false, "", velmora::eUCScalar_fp, "Force", velmora::eUCScalar_fp,
             {{"Displacement", 0}, {"", velmora::eUCScalar_fp}});
  platform::DoubleArray t(platform::Bounds{0, 1}, platform::Bounds{0, 1});
  t(0, 0) = 0, t(0, 1) = 0, t(1, 0) = 1.5, t(1, 1) = -2;
  grid_.DataTableLet(t);
  grid_.PageCopy();
  // Rows are parted by a bare carriage return, with none after the last row.
  EXPECT_EQ(windows_.clipboard, "0\t0\r1.5\t-2");
  // And pasted back it is the same table.
  host_.answer = 6;
  grid_.PagePaste();
  EXPECT_TRUE(grid_.DataTableGet() == t);
}

TEST_F(GridTest, ResizeAsksForCountsAndKeepsTheValues) {
  grid_.Init(eTableTypePages, nullptr, false, "Strut", velmora::eUCScalar_fp, "Rack", velmora::eUCScalar_fp,
             {{"Map", 0}, {"", velmora::eUCScalar_fp}, {"Torque", 0}, {"", velmora::eUCScalar_percent}});
  const platform::DoubleArray t = Pages(2, 2, 2);
  grid_.DataTableLet(t);
  // Filled inside the dialog and compared afterwards, so the test fails if the dialog does not
  // open at all.
  std::vector<std::string> captions;
  // Runs in place of a user while ResizeTable waits for its dialog, and returns the result the
  // grid then acts on. The cast to a reference throws if another kind of dialog is opened.
  windows_.onDialog = [&](QDialog& d) {
    auto& resize = dynamic_cast<frmResizeTable&>(d);
    captions = {resize.windowTitle().toStdString(), resize.RowLabel().text().toStdString(),
                resize.ColumnLabel().text().toStdString(), resize.PageLabel().text().toStdString(),
                resize.RowBox().text().toStdString(), resize.PageBox().text().toStdString()};
    EXPECT_EQ(editor_testing::ExpectTextsFitOnEveryPage(resize, "resize-table"), 1);
    {
      // Limited to this block, so the rest of the test does not run under the larger font.
      editor_testing::ScaledFont larger(1.25);
      EXPECT_EQ(editor_testing::ExpectTextsFitOnEveryPage(resize, "resize-table-larger-font"), 1);
    }
    resize.RowBox().setText("3");
    resize.PageBox().setText("three");  // no number: one page
    resize.OkClicked();
    return resize.result();
  };
  grid_.ResizeTable();
  EXPECT_EQ(captions, (std::vector<std::string>{"Resize  Table", "Number of Strut values", "Number of Rack values",
                                                "Number of Map values", "2", "2"}));
  const platform::DoubleArray back = grid_.DataTableGet();
  // Rows grow from 2 to 3 while the two pages shrink to 1, so one call covers both added and
  // dropped cells.
  ASSERT_EQ(back.UBound(1), 3);
  ASSERT_EQ(back.UBound(3), 1);
  EXPECT_EQ(back(2, 2, 1), t(2, 2, 1)) << "the exact percentage survives the reshaping";
  // Row 3 is new and starts at 0.
  EXPECT_EQ(back(3, 2, 1), 0);
  EXPECT_EQ(grid_.PageBoxFixed().count(), 1);
  // An oversized count is refused in the dialog, which stays open; Cancel changes nothing.
  windows_.onDialog = [&](QDialog& d) {
    auto& resize = dynamic_cast<frmResizeTable&>(d);
    resize.RowBox().setText("1000000000");
    resize.OkClicked();
    EXPECT_FALSE(resize.result() == QDialog::Accepted);
    resize.CancelClicked();
    return resize.result();
  };
  // Drops earlier messages, so the one looked for below must come from this second resize.
  host_.boxes.clear();
  grid_.ResizeTable();
  EXPECT_TRUE(Shown("cells a table can hold"));
  EXPECT_TRUE(grid_.DataTableGet() == back);
}

TEST_F(GridTest, APointListsResizeShowsItsPointsAndHidesTheColumns) {
  grid_.Init(eTableTypeXY, nullptr, false, "", velmora::eUCScalar_fp, "Force", velmora::eUCForce,
             {{"Displacement", 0}, {"", velmora::eUCDisplacement}});
  // Bounds 0 to 3 are four points. A point list has no ordinate row, so index 0 counts and the box
  // shows 4, whereas the paged table above shows 2 for an upper bound of 2.
  platform::DoubleArray t(platform::Bounds{0, 3}, platform::Bounds{0, 1});
  grid_.DataTableLet(t);
  windows_.onDialog = [&](QDialog& d) {
    auto& resize = dynamic_cast<frmResizeTable&>(d);
    EXPECT_EQ(resize.RowBox().text().toStdString(), "4");
    EXPECT_TRUE(resize.ColumnBox().isHidden());
    EXPECT_TRUE(resize.PageBox().isHidden());
    EXPECT_EQ(resize.RowLabel().text().toStdString(), "Number of table values");
    resize.RowBox().setText("-2");
    resize.OkClicked();
    return resize.result();
  };
  grid_.ResizeTable();
  const platform::DoubleArray back = grid_.DataTableGet();
  EXPECT_EQ(back.UBound(1), 0) << "a count below 1 gives one point";
  EXPECT_EQ(back.UBound(2), 1) << "two columns stay";
}

TEST_F(GridTest, DisablingAndEnablingSwitchesEditing) {
  grid_.Init(eTableType2D, nullptr, false, "a", 0, "b", 0, {{"c", 0}, {"", 0}});
  grid_.DataTableLet(TwoWay(1, 1));
  GridModel& m = grid_.Model();
  grid_.SetEnabled(false);
  // The refusal comes from the model itself, so it holds for any caller of setData and not just
  // for the view's editors.
  EXPECT_FALSE(m.setData(m.index(3, 1), "5", Qt::EditRole));
  grid_.SetEnabled(true);
  EXPECT_TRUE(m.setData(m.index(3, 1), "5", Qt::EditRole));
}

TEST_F(GridTest, WithoutAChartNothingIsPlottedOrColoured) {
  grid_.Init(eTableType2D, nullptr, true, "a", 0, "b", 0, {{"c", 0}, {"", 0}});
  grid_.DataTableLet(TwoWay(3, 3));
  // Covers headings and ordinates too: without a chart there are no curve colours to match.
  for (int32_t r = 0; r < grid_.Model().Rows(); ++r)
    for (int32_t c = 0; c < grid_.Model().Columns(); ++c) EXPECT_FALSE(grid_.Model().At(r, c).foreground.isValid());
}

}  // namespace

namespace {

using namespace velmoraui::editors;
using editor_testing::EditorTest;

TEST_F(EditorTest, OneEntryFillsTheSelectedBlockAndEveryChangeIsAnnounced) {
  VelmoraGrid grid(env_);
  grid.Init(eTableTypePages, nullptr, false, "Strut", 0, "Rack", 0, {{"Map", 0}, {"", 0}, {"Torque", 0}, {"", 0}});
  // Keeps each announcement as page number and page text, in the order they arrive.
  std::vector<std::pair<int32_t, std::string>> changes;
  grid.PageChanged.Subscribe([&](int32_t page, const std::string& text) { changes.emplace_back(page, text); });
  platform::DoubleArray t(platform::Bounds{0, 3}, platform::Bounds{0, 2}, platform::Bounds{0, 2});
  grid.DataTableLet(t);
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes.back(), (std::pair<int32_t, std::string>{1, "1"}));
  // A block of rows 3 to 5 in columns 1 and 2, the entry typed into its first cell.
  GridModel& m = grid.Model();
  QItemSelectionModel* selection = grid.View().selectionModel();
  // The fill takes its extent from the view's selection, which is why the block is selected before
  // the model is written to.
  selection->select(QItemSelection(m.index(3, 1), m.index(5, 2)), QItemSelectionModel::ClearAndSelect);
  ASSERT_TRUE(m.setData(m.index(3, 1), "8", Qt::EditRole));
  for (int32_t r = 3; r <= 5; ++r)
    for (int32_t c = 1; c <= 2; ++c) EXPECT_EQ(m.Text(r, c).toStdString(), r == 3 && c == 2 ? "0" : "8") << r << c;
  // One entry that changed five cells adds a single announcement, not one for each cell.
  EXPECT_EQ(changes.size(), 2u);
  grid.SelectPage(1);
  EXPECT_EQ(changes.back(), (std::pair<int32_t, std::string>{2, "2"}));
  const platform::DoubleArray back = grid.DataTableGet();
  // Model cell (5, 2) is element (3, 2), which was filled without being typed in. Reading it after
  // the page switch also shows that the fill was stored with page 1.
  EXPECT_EQ(back(3, 2, 1), 8);
  EXPECT_EQ(back(1, 2, 1), 0) << "the block's first row keeps its other cells";
}

TEST(TableChartTicks, AreWholeStepsLabelledAtSixDigitsWithZeroAsZero) {
  // The third range ends a hair above 0.9 through rounding and must still stop at 0.9. A step of 0
  // would not get from one end to the other, and 0 to 1000 by 1 would need 1001 lines; both give
  // an empty list.
  struct Case {
    double from, to, step;
    std::vector<const char*> labels;
  } cases[] = {
      // Adding 0.1 three times to -0.3 leaves 5.55112E-17 where the zero tick is.
      {-0.3, 0.3, 0.1, {"-0.3", "-0.2", "-0.1", "0", "0.1", "0.2", "0.3"}},
      {0, 14000, 2000, {"0", "2000", "4000", "6000", "8000", "10000", "12000", "14000"}},
      {0.7, 0.9000000000000001, 0.1, {"0.7", "0.8", "0.9"}},
      {0, 1, 0, {}},      // no step
      {0, 1000, 1, {}},   // too many lines to draw
  };
  testing_support::DecimalSeparatorScope dot('.');
  for (const Case& c : cases) {
    std::vector<std::string> labels;
    for (const TableChart::Tick& t : TableChart::Ticks(c.from, c.to, c.step)) labels.push_back(t.text.toStdString());
    EXPECT_EQ(labels, std::vector<std::string>(c.labels.begin(), c.labels.end())) << c.from << " to " << c.to;
  }
}

TEST_F(EditorTest, TheChartKeepsRoomForItsLastXLabel) {
  TableChart chart;
  // A small chart with long y labels leaves little width, so a label overhanging on the right
  // shows up.
  chart.resize(320, 220);
  // The data stops at 13800, so the x axis is rounded up to end at 14000.
  chart.SetSeries({{{QPointF(0, -250000), QPointF(6000, 1000000), QPointF(13800, 250000)}, QColor()}});
  const QImage picture = chart.grab().toImage();
  // The last x label, "14000", is centred on the plot's right edge: nothing of it may reach the chart's edge.
  for (int x = picture.width() - 3; x < picture.width(); ++x)
    for (int y = 0; y < picture.height(); ++y)
      ASSERT_EQ(picture.pixelColor(x, y), QColor(Qt::white)) << "painted at the right edge, x " << x << " y " << y;
}

}  // namespace

namespace {

// The stride is the smallest number of ticks whose spacing holds a label: four ticks of 10 pixels
// give 40 for a label of 36, three would give 30. It is capped at the third argument, so 500
// pixels on ticks 10 apart gives 5 and not 50.
TEST(TableChartTicks, LabelsAreLeftOutWhereTheyWouldRunIntoEachOther) {
  using velmoraui::editors::TableChart;
  // Labels 36 pixels long on ticks 10 apart: every fourth; on ticks 40 apart, every one.
  EXPECT_EQ(TableChart::LabelStride(36, 10, 20), 4);
  EXPECT_EQ(TableChart::LabelStride(36, 40, 20), 1);
  EXPECT_EQ(TableChart::LabelStride(500, 10, 5), 5) << "at most the first and none other";
}

}  // namespace
