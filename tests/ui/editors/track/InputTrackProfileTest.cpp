// The track profile editor: a profile without points, the first-distance rule, the rows counted, a
// single point and unreadable cells named without writing, paste and resize, distances in the user's
// units with OK leaving them exactly as they were, the plotted column, and its picture.
#include "EditorTestSupport.h"
#include "EditorPictures.h"
#include "TextFit.h"

#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTableView>
#include <QTest>

#include <fstream>

#include "editors/framework/GridModel.h"
#include "editors/framework/TableChart.h"
#include "editors/framework/frmInput.h"
#include "editors/track/InputTrackProfile.h"
#include "foundation/UnitsClasses.h"
#include "foundation/UnitsConverter.h"
#include "track/TrackProfile.h"

namespace {

using namespace velmoraui::editors;
using editor_testing::EditorTest;

// Packs the rows into a zero-based table with four fields per point: 0 distance, 1 bank, 2 Z
// value, 3 gear, the order in which the grid shows them. The upper row bound is the row count
// minus one, so three rows give 0 to 2.
platform::DoubleArray Points(std::initializer_list<std::array<double, 4>> rows) {
  platform::DoubleArray t(platform::Bounds{0, static_cast<int32_t>(rows.size()) - 1}, platform::Bounds{0, 3});
  int32_t i = 0;
  for (const auto& r : rows) {
    for (int32_t f = 0; f < 4; ++f) t(i, f) = r[static_cast<std::size_t>(f)];
    ++i;
  }
  return t;
}

class ProfileTest : public EditorTest {
protected:
  ProfileTest() : dialog_(env_) {}

  // Prepare fills the grid from profile_, so the points and the units have to be set before this
  // is called.
  InputTrackProfile& Open() {
    EXPECT_TRUE(dialog_.Prepare(profile_, 0, eInputModeStandalone));
    auto& editor = *dynamic_cast<InputTrackProfile*>(dialog_.Editor());
    editor.show();
    return editor;
  }
  // The editor writes to the dialog's edit copy and not to profile_, so what DataSet stored is
  // read here.
  velmora::TrackProfile& Copy() { return *dynamic_cast<velmora::TrackProfile*>(dialog_.EditCopy()); }
  // Writes a cell through the model's edit role. Rows 0 and 1 hold titles and units, so point n is
  // in row n + 1, and grid column c is table field c - 1: cell (3, 2) is the bank of point 2,
  // table entry (1, 1).
  static void Edit(InputTrackProfile& e, int row, int column, const QString& text) {
    e.Grid().setData(e.Grid().index(row, column), text, Qt::EditRole);
  }

  frmInput dialog_;
  velmora::TrackProfile profile_;
};

TEST_F(ProfileTest, AProfileWithoutPointsShowsOneRowOfZerosAndOkKeepsItEmpty) {
  InputTrackProfile& e = Open();
  GridModel& g = e.Grid();
  // Title row, units row and one row of zeros standing in for the missing points.
  EXPECT_EQ(g.Rows(), 3);
  EXPECT_EQ(g.Text(0, 0), "Index");
  EXPECT_EQ(g.Text(0, 3), "Z Value");
  EXPECT_EQ(g.Text(1, 4), "[]");
  EXPECT_EQ(g.Text(2, 0), "1");
  for (int c = 1; c <= 4; ++c) EXPECT_EQ(g.Text(2, c), "0");
  // That lone row of zeros is accepted and stored as no points, while a lone row holding other
  // values is refused as "one point" in the tests below.
  EXPECT_TRUE(e.DataSet());
  EXPECT_EQ(Copy().Count(), 0);
  EXPECT_EQ(e.FileSpec(), "TRACK PROFILE files (*.TPR)|*.tpr");
  EXPECT_EQ(e.Name(), "Track Profile Component");
  EXPECT_TRUE(dialog_.MenuAction("edit")->isVisible());
  EXPECT_FALSE(dialog_.MenuAction("columns")->isVisible());
}

TEST_F(ProfileTest, APositiveFirstDistanceIsSaidAndSetToZero) {
  InputTrackProfile& e = Open();
  Edit(e, 2, 1, "5");
  // The edit alone leaves the 5 in place; the key press is what brings the check to run, show its
  // box and reset the cell.
  QTest::keyClick(&e.GridView(), Qt::Key_Down);
  ASSERT_EQ(host_.boxes.size(), 1u);
  EXPECT_EQ(host_.boxes[0].prompt, "First distance value must be 0");
  EXPECT_EQ(host_.boxes[0].style, 48);
  EXPECT_EQ(e.Grid().Text(2, 1), "0");
  ASSERT_EQ(e.Chart().AllSeries().size(), 1u);
  EXPECT_EQ(e.Chart().AllSeries()[0].points.at(0).x(), 5);  // the chart shows the correction next time
}

TEST_F(ProfileTest, CellsThatCannotBeStoredAreNamedAndNothingIsWritten) {
  profile_.SetTrackProfileTable(Points({{0, 1, 0, 2}, {100, 2, 1, 3}, {200, 3, 2, 4}}));
  InputTrackProfile& e = Open();
  e.DescriptionBox().setPlainText("hill");
  // Grid row 3 is point 2 and column 4 its gear, which is what the message has to name.
  Edit(e, 3, 4, "");
  EXPECT_FALSE(e.DataSet());
  EXPECT_TRUE(Shown("point 2, column Gear"));
  EXPECT_EQ(Copy().Description(), "hill");  // written before the table
  EXPECT_EQ(Copy().Count(), 3);
  // Emptied so that the next Shown can be met by nothing but the box that OK raises.
  host_.boxes.clear();
  dialog_.OkClicked();
  EXPECT_NE(dialog_.EditCopy(), nullptr);  // stays open, and says why
  EXPECT_TRUE(Shown("column Gear"));
  // The gear is mended first, so that the gap made next is the one thing the following DataSet
  // meets.
  Edit(e, 3, 4, "3");
  Edit(e, 4, 1, "");  // a gap: the rows below it are not stored
  ASSERT_TRUE(e.DataSet());
  EXPECT_EQ(Copy().Count(), 2);
  Edit(e, 3, 1, "far");  // one point left: not dropped silently
  host_.boxes.clear();
  EXPECT_FALSE(e.DataSet());
  EXPECT_TRUE(Shown("one point"));
  // The refused write left the two points of the last successful one in the copy.
  EXPECT_EQ(Copy().Count(), 2);
}

TEST_F(ProfileTest, DistancesAreInTheUsersUnitsAndOkWithoutEditsKeepsThemExactly) {
  env_.Units().SetUnits(velmora::eUCDistance, velmora::eUCDistance_km);
  // Distance and Z value are both lengths and are converted: 1234.5678 m is shown as 1.2345678 km
  // and 12.3456789 m as 0.0123456789 km. The bank of 2.25 is shown as it is.
  profile_.SetTrackProfileTable(Points({{0, 1.5, 0.3, 2}, {1234.5678, 2.25, 12.3456789, 3}}));
  const std::string before = profile_.State();
  InputTrackProfile& e = Open();
  EXPECT_EQ(e.Grid().Text(1, 1), "[" + QString::fromStdString(env_.Units().UnitsName(velmora::eUCDistance)) + "]");
  EXPECT_EQ(e.Grid().Text(3, 1), "1.2345678");
  EXPECT_EQ(e.Grid().Text(3, 2), "2.25");
  // Shown to six significant digits, the cell's text keeping all of them.
  EXPECT_EQ(e.Grid().index(3, 1).data(Qt::DisplayRole).toString(), "1.23457");
  EXPECT_EQ(e.Grid().index(3, 3).data(Qt::DisplayRole).toString(), "0.0123457");
  EXPECT_EQ(e.Grid().index(3, 3).data(Qt::EditRole).toString(), "0.0123456789");
  ASSERT_TRUE(e.DataSet());
  // The whole state is compared as text, so a value changed by the trip to kilometres and back
  // would show up here.
  EXPECT_EQ(Copy().State(), before);
  // An edited cell is read in the user's units: 2 km is stored as 2000 m.
  Edit(e, 3, 1, "2");
  ASSERT_TRUE(e.DataSet());
  EXPECT_DOUBLE_EQ(Copy().TrackProfileTable()(1, 0), 2000);
}

TEST_F(ProfileTest, EveryTextAndCellInViewFitsAtTheLargerFont) {
  profile_.SetTrackProfileTable(Points({{0, 1.5, 0.3, 2}, {1234.56789012345, -2.25, 12.3456789, 3}}));
  // Has to exist before Open, so that the editor is built and laid out with the larger font.
  editor_testing::ScaledFont larger(1.25);
  Open();
  EXPECT_EQ(editor_testing::ExpectTextsFitOnEveryPage(dialog_, "InputTrackProfile-larger-font"), 1);
}

TEST_F(ProfileTest, PasteStoresWhatItCanAndKeepsTheGridOfOneItCannot) {
  InputTrackProfile& e = Open();
  // The answer given to question boxes: 6 lets the action go ahead, while the track tests use 7 to
  // hold it back.
  host_.answer = 6;
  // Clipboard rows carry the four fields without the index, so the second field of the second line
  // lands in grid cell (3, 2).
  windows_.clipboard = "0\t1\t0\t2\r\n50\tbanked\t0\t2\r\n";
  e.Action(eActionPaste);
  EXPECT_TRUE(Shown("point 2, column Bank"));
  EXPECT_EQ(e.Grid().Text(3, 2), "banked");
  // The unreadable table stays in the grid for the user to mend, but nothing of it reached the
  // copy.
  EXPECT_EQ(Copy().Count(), 0);
  windows_.clipboard = "0\t1\t0\t2";
  e.Action(eActionPaste);
  EXPECT_TRUE(Shown("one point"));
  EXPECT_EQ(Copy().Count(), 0);
  windows_.clipboard = "\r\n";
  host_.boxes.clear();
  e.Action(eActionPaste);
  EXPECT_TRUE(Shown("no table to paste"));
  // Reading stops at the distance "x": two points are stored, although the row of 90 below it is
  // readable.
  windows_.clipboard = "0\t1\t0\t2\r\n50\t2\t1\t3\r\nx\t3\t3\t3\r\n90\t4\t4\t4";
  e.Action(eActionPaste);
  EXPECT_EQ(Copy().Count(), 2);
  EXPECT_EQ(e.Grid().Rows(), 4);  // the rows below the first non-numeric distance are gone
  e.Action(eActionCopy);
  // Copied rows leave out titles, units and index; they are separated by a bare carriage return,
  // with none after the last.
  EXPECT_EQ(windows_.clipboard, "0\t1\t0\t2\r50\t2\t1\t3");
  e.Action(eActionImport);  // nothing
  EXPECT_EQ(Copy().Count(), 2);
}

TEST_F(ProfileTest, ResizeShowsTheNewRowsForTheUserToFill) {
  profile_.SetTrackProfileTable(Points({{0, 1, 0, 2}, {100, 2, 1, 3}}));
  InputTrackProfile& e = Open();
  Edit(e, 3, 2, "7");
  // Stands in for the user at a modal dialog: it gets the dialog about to be shown and returns its
  // result, so the test does not block.
  windows_.onDialog = [](QDialog& d) {
    EXPECT_EQ(d.windowTitle(), "Resize Track Profile Table");
    return QDialog::Rejected;
  };
  e.Action(eActionResize);
  EXPECT_DOUBLE_EQ(Copy().TrackProfileTable()(1, 1), 7);  // stored before the dialog
  EXPECT_EQ(e.Grid().Rows(), 4);
}

TEST_F(ProfileTest, TheChosenColumnIsPlottedAgainstDistance) {
  profile_.SetTrackProfileTable(Points({{0, 1, 5, 2}, {100, 2, 6, 3}, {200, 3, 7, 4}}));
  InputTrackProfile& e = Open();
  EXPECT_EQ(e.Chart().Title(), "Bank v. Distance");
  // Bank is plotted when the editor opens. The third row {200, 3, 7, 4} gives the point (200, 3),
  // distance across and bank up.
  EXPECT_EQ(e.Chart().AllSeries()[0].points.at(2), QPointF(200, 3));
  e.GearOption().click();
  EXPECT_EQ(e.Chart().Title(), "Gear v. Distance");
  // The same rows now take their height from field 3: the second point has gear 3 at distance 100.
  EXPECT_EQ(e.Chart().AllSeries()[0].points.at(1), QPointF(100, 3));
  e.ZOption().click();
  EXPECT_EQ(e.Chart().Title(), "Z v. Distance");
  EXPECT_EQ(e.Chart().AllSeries()[0].points.size(), 3u);
  EXPECT_EQ(editor_testing::ExpectTextsFitOnEveryPage(dialog_, "InputTrackProfile"), 1);
  const std::string path = scratch_.File("profile.csv");
  // The file dialog's answer has to be queued before SaveAsCsv asks for a path.
  windows_.fileAnswers = {path};
  e.SaveAsCsv();
  std::ifstream in(path);
  std::string first;
  std::getline(in, first);
  EXPECT_EQ(first, "Index,Distance,Bank,Z Value,Gear");
}

}  // namespace
