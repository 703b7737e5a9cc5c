// The track editor: the grid's columns and the saved column choice, how each column is read back (grip,
// strict and tolerant cells, the rows counted), the boxes and options, OK without edits, energy-function
// cells, paste (empty, too long, unreadable), the segment view and what reads the grid while it is shown,
// the map highlight and map clicks, the column choice dialog, resize, import, track profiles, the grid as
// CSV, and the pictures.
#include "EditorTestSupport.h"
#include "EditorPictures.h"
#include "TextFit.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

#include <fstream>
#include <sstream>

#include "editors/framework/GridModel.h"
#include "editors/framework/NumberBox.h"
#include "editors/framework/frmInput.h"
#include "editors/framework/frmResizeTable.h"
#include "editors/track/InputTrack.h"
#include "editors/track/TrackGrid.h"
#include "editors/track/frmColumnSelect.h"
#include "foundation/UnitsClasses.h"
#include "foundation/UnitsConverter.h"
#include "results/view/VelmoraTrackMap.h"
#include "track/Track.h"
#include "track/TrackProfile.h"

namespace {

using namespace velmoraui::editors;
using editor_testing::EditorTest;
namespace tg = trackgrid;

class TrackTest : public EditorTest {
protected:
  // The tests start from the sample circuit. The 19 flags match the grid columns by index: 12 to
  // 16 are hidden and the others from 1 on are shown. Flag 0 stands for the element number, which
  // the column dialog does not offer.
  TrackTest() : dialog_(env_) {
    EXPECT_TRUE(track_.DataRead(std::string(VELMORA_SAMPLES_DIR) + "/single-seater/circuit.trk"));
    track_.Refresh();
    app_.TrackColumnSelection = {false, true, true, true, true, true, true, true, true, true, true,
                                 true,  false, false, false, false, false, true, true};
    windows_.warnAnswers = {true, true, true};
  }

  // Loads a copy of track_ and the saved column flags into a new editor, so changes to track_,
  // app_ or the units belong before this call. If Prepare fails, the first box's prompt is printed
  // as the reason.
  InputTrack& Open() {
    EXPECT_TRUE(dialog_.Prepare(track_, 0, eInputModeModule)) << (host_.boxes.empty() ? std::string() : host_.boxes[0].prompt);
    auto& editor = *dynamic_cast<InputTrack*>(dialog_.Editor());
    editor.show();
    return editor;
  }
  velmora::Track& Copy() { return *dynamic_cast<velmora::Track*>(dialog_.EditCopy()); }
  // Element n is in grid row n + 1, below titles and units. The first three columns are fixed, so
  // grid column c is table field c - 3: cell (2, 3) is the X of element 1, table entry (0, 0).
  static void Edit(InputTrack& e, int row, int column, const QString& text) {
    e.Grid().setData(e.Grid().index(row, column), text, Qt::EditRole);
  }

  frmInput dialog_;
  velmora::Track track_;
};

TEST_F(TrackTest, TheGridShowsTheElementsWithTitlesUnitsAndTheSavedColumnChoice) {
  InputTrack& e = Open();
  GridModel& g = e.Grid();
  EXPECT_EQ(g.Columns(), 19);
  EXPECT_EQ(g.Rows(), track_.ElementCount() + 2);
  EXPECT_EQ(g.FixedRows(), 2);
  EXPECT_EQ(g.FixedColumns(), 3);
  EXPECT_EQ(g.Text(0, 0), "Element");
  EXPECT_EQ(g.Text(0, 17), "Energy Function");
  EXPECT_EQ(g.Text(1, 5), "[deg]");
  EXPECT_EQ(g.Text(1, 8), "[%]");
  EXPECT_EQ(g.Text(2, 0), "1");
  EXPECT_EQ(g.Text(2, 8), "100");  // grip 1 shown in percent
  // These are the columns whose flags the fixture set to false.
  for (int c = 12; c <= 16; ++c) EXPECT_TRUE(e.GridView().isColumnHidden(c)) << c;
  EXPECT_FALSE(e.GridView().isColumnHidden(17));
  // Element 1 of the sample starts Boost (code 1); element 2 cancels it (1000).
  EXPECT_EQ(g.Text(2, 17), "+Boost");
  EXPECT_EQ(g.Text(3, 17), "-Boost");
  EXPECT_EQ(g.At(2, 17).foreground, QColor(0, 128, 0));
  // Column 18 is coloured by whether the element starts a function: green beside +Boost, black
  // beside -Boost, though column 17 is green for both.
  EXPECT_EQ(g.At(2, 18).foreground, QColor(0, 128, 0));
  EXPECT_EQ(g.At(3, 17).foreground, QColor(0, 128, 0));
  EXPECT_EQ(g.At(3, 18).foreground, QColor(Qt::black));  // nothing starts
  EXPECT_TRUE(dialog_.MenuAction("edit")->isVisible());
  EXPECT_TRUE(dialog_.MenuAction("columns")->isVisible());
  EXPECT_EQ(e.FileSpec(), "TRACK files (*.TRK)|*.trk");
  EXPECT_EQ(e.Name(), "Track Module");
  EXPECT_FALSE(e.LengthLabel().text().isEmpty());
  EXPECT_TRUE(e.Map().PictureShown());
}

TEST_F(TrackTest, EveryTextFitsAtTheDefaultFontAndTheLargerOneAndTheLapLengthIsShownToSixDigits) {
  // More digits than the box shows, so the test can tell a rounded display from a rounded value.
  track_.SetTrackLengthOfficial(4567.891234);
  track_.SetUseOfficialTrackLength(true);
  track_.SetResolution(12345);
  track_.Refresh();
  const std::string before = track_.State();
  {
    Open();
    EXPECT_EQ(editor_testing::ExpectTextsFitOnEveryPage(dialog_, "InputTrack"), 1);
    // Closes the first round without storing, so that the same dialog can be prepared again under
    // the larger font.
    dialog_.reject();
  }
  editor_testing::ScaledFont larger(1.25);
  InputTrack& e = Open();
  // The box shows six significant digits, yet the state compared after OK has to hold 4567.891234
  // and not 4567.89.
  EXPECT_EQ(e.OfficialLengthBox().text(), "4567.89");
  EXPECT_EQ(e.ResolutionBox().text(), "12345");
  EXPECT_EQ(editor_testing::ExpectTextsFitOnEveryPage(dialog_, "InputTrack-larger-font"), 1);
  dialog_.OkClicked();
  EXPECT_EQ(track_.State(), before) << "the rounded lap length gave back the number it showed";
}

TEST_F(TrackTest, AShortStoredColumnListShowsTheColumnsItLacks) {
  // The flags end at index 16, so columns 17 and 18 have none and are shown, while 12 to 16 stay
  // hidden as stored.
  app_.TrackColumnSelection = {false, true, true, true, true, true, true, true, true, true, true, true,
                               false, false, false, false, false};  // 16 entries
  InputTrack& e = Open();
  EXPECT_FALSE(e.GridView().isColumnHidden(17));
  EXPECT_FALSE(e.GridView().isColumnHidden(18));
  EXPECT_TRUE(e.GridView().isColumnHidden(16));
  // Opening the editor also fills the application's list up to one flag for each of the 19
  // columns.
  EXPECT_EQ(app_.TrackColumnSelection.size(), 19u);
  // A list the start-up could not read (kept empty) shows every column; one too long keeps its extra flags.
  for (std::vector<bool> stored : {std::vector<bool>{}, std::vector<bool>(25, false)}) {
    // The empty list grows to 19 flags and shows column 5; the list of 25 false flags keeps its
    // length and hides it.
    app_.TrackColumnSelection = stored;
    frmInput other(env_);
    ASSERT_TRUE(other.Prepare(track_, 0, eInputModeModule));
    auto& editor = *dynamic_cast<InputTrack*>(other.Editor());
    EXPECT_EQ(editor.GridView().isColumnHidden(5), !stored.empty());
    EXPECT_EQ(app_.TrackColumnSelection.size(), std::max<std::size_t>(stored.size(), 19));
  }
}

TEST_F(TrackTest, RedrawStoresTheGridAndRedrawsOrKeepsAGridItCannotStore) {
  InputTrack& e = Open();
  Edit(e, 2, 3, "950");
  e.RedrawButton().click();
  EXPECT_DOUBLE_EQ(Copy().ElementDataTable2()(0, 0), 950);
  EXPECT_EQ(e.Grid().Text(2, 3), "950");
  // Y is a strict column: the redraw is given up, the box names the cell and the text stays for
  // the user to correct.
  Edit(e, 3, 4, "north");
  e.RedrawButton().click();
  EXPECT_TRUE(Shown("element 2, column Y"));
  EXPECT_EQ(e.Grid().Text(3, 4), "north");
  // Ctrl+C on the grid copies it.
  windows_.clipboard.clear();
  // The shortcut is found by its key sequence and fired directly, so the test does not depend on
  // which widget has the keyboard focus.
  for (QShortcut* shortcut : e.GridView().findChildren<QShortcut*>())
    if (shortcut->key() == QKeySequence(QKeySequence::Copy)) emit shortcut->activated();
  // The copy is taken from the grid as it stands, with the text that could not be stored.
  EXPECT_NE(windows_.clipboard.find("north"), std::string::npos);
}

TEST_F(TrackTest, ColumnsAreReadStrictlyOrTolerantlyAndGripDefaultsToOne) {
  InputTrack& e = Open();
  // Grip is typed in percent and stored as a fraction, so 85 becomes 0.85. Zero, an empty cell and
  // a word all fall back to 1.
  const struct {
    QString grip;
    double stored;
  } grips[] = {{"0", 1}, {"", 1}, {"fast", 1}, {"85", 0.85}};
  for (const auto& c : grips) {
    Edit(e, 2, tg::kGripColumn, c.grip);
    Edit(e, 3, 9, "x");  // gear: tolerant
    ASSERT_TRUE(e.DataSet()) << c.grip.toStdString();
    const platform::DoubleArray table = Copy().ElementDataTable2();
    EXPECT_DOUBLE_EQ(table(0, 5), c.stored) << c.grip.toStdString();
    // The gear "x" was read as 0 without stopping the write, unlike the bank below.
    EXPECT_EQ(table(1, 6), 0);
  }
  // A strict cell that is no number names its element and column; nothing is written, the grid stays.
  const std::string before = Copy().State();
  Edit(e, 3, 7, "steep");
  // A good edit in an earlier row than the bad one. The state compared below shows that it was not
  // written either, so a refused table leaves no half-stored rows.
  Edit(e, 2, 5, "1.5");
  EXPECT_FALSE(e.DataSet());
  EXPECT_TRUE(Shown("element 2, column Bank"));
  EXPECT_EQ(Copy().State(), before);
  EXPECT_EQ(e.Grid().Text(3, 7), "steep");
  host_.boxes.clear();
  dialog_.OkClicked();
  // OK with a bad cell does not count as an accepted edit, so the caller's track is left alone.
  EXPECT_FALSE(dialog_.WasEdited());
  EXPECT_TRUE(Shown("column Bank"));
}

TEST_F(TrackTest, RowsBelowTheFirstEmptyXAreNotStored) {
  InputTrack& e = Open();
  // Row 5 is element 4; without an X the count ends above it, leaving three elements.
  Edit(e, 5, 3, "");
  ASSERT_TRUE(e.DataSet());
  EXPECT_EQ(Copy().ElementCount(), 3);
}

TEST_F(TrackTest, BoxesAndOptionsAreWrittenByTheirRules) {
  InputTrack& e = Open();
  // A start element of zero, none or a word is stored as 1, and the box is rewritten to show the 1
  // that was used.
  const struct {
    QString start;
    int32_t stored;
  } starts[] = {{"0", 1}, {"", 1}, {"first", 1}, {"3", 3}};
  for (const auto& c : starts) {
    e.StartElementBox().setText(c.start);
    ASSERT_TRUE(e.DataSet());
    EXPECT_EQ(Copy().StartElement(), c.stored);
    if (c.stored == 1) {
      EXPECT_EQ(e.StartElementBox().text(), "1");
    }
  }
  // Halves go to the even neighbour: 1000.5 gives 1000 and 1001.5 gives 1002. Text that is no
  // number gives 0.
  const struct {
    QString typed;
    int32_t stored;
  } resolutions[] = {{"1000.5", 1000}, {"1001.5", 1002}, {"fine", 0}};
  for (const auto& c : resolutions) {
    e.ResolutionBox().setText(c.typed);
    e.DataSet();  // a resolution of 0 cannot make segments: the track's refresh refuses it, named
    EXPECT_EQ(Copy().Resolution(), c.stored);
  }
  // Puts a usable resolution back after the 0, since the DataSet calls below are expected to
  // succeed.
  e.ResolutionBox().setText("1000");
  // The stored type is not the button's index: the first option stores 1, the second 0 and the
  // third 2.
  const int boostOf[3] = {1, 0, 2};
  for (int i = 0; i < 3; ++i) {
    e.BoostOption(i).click();
    ASSERT_TRUE(e.DataSet());
    EXPECT_EQ(Copy().BoostDemandType(), boostOf[i]);
  }
  // The clicks change the controls; the regen and lap length choices are read from the copy after
  // the DataSet that succeeds further down.
  e.RegenOption(1).click();
  e.UseOfficialBox().click();
  EXPECT_TRUE(e.OfficialLengthBox().isEnabled());
  // The number has to stand alone: a unit typed after it makes the box unreadable, and the write
  // is refused with the box named.
  e.OfficialLengthBox().setText("4.5 km");
  EXPECT_FALSE(e.DataSet());
  EXPECT_TRUE(Shown("Official lap length"));
  e.OfficialLengthBox().setText("4600");
  ASSERT_TRUE(e.DataSet()) << testing::PrintToString(Prompts());
  EXPECT_TRUE(Copy().UseRegenTorqueDemand());
  EXPECT_TRUE(Copy().UseOfficialTrackLength());
  EXPECT_DOUBLE_EQ(Copy().TrackLengthOfficial(), 4600);
  e.UseOfficialBox().click();
  e.Refresh();
  EXPECT_FALSE(e.OfficialLengthBox().isEnabled());
}

TEST_F(TrackTest, TheLapSettingsShowTheBoundsTheValidityCheckAppliesAndMarkAValueOutsideThem) {
  // Below the bound of 999 from the start, so the resolution box is already marked when the editor
  // opens.
  track_.SetResolution(500);
  env_.Units().SetUnits(velmora::eUCDistance, velmora::eUCDistance_km);
  InputTrack& e = Open();
  // A number whose length in metres lies beyond a double's range is refused, the lap length kept.
  e.OfficialLengthBox().setText("1e308");
  EXPECT_FALSE(e.DataSet());
  EXPECT_TRUE(Shown("Official lap length"));
  EXPECT_EQ(Copy().TrackLengthOfficial(), track_.TrackLengthOfficial());
  // Fills the boxes from the copy again, replacing the refused text before the hints and colours
  // are read.
  e.DataGet();
  EXPECT_TRUE(e.ResolutionBox().toolTip().contains("greater than 999")) << e.ResolutionBox().toolTip().toStdString();
  EXPECT_TRUE(e.StartElementBox().toolTip().contains("greater than 0"));
  // The start element is within its bound, so its text colour serves as the unmarked one, whatever
  // the palette in use.
  const QColor text = e.ResolutionBox().palette().color(QPalette::Text);
  EXPECT_NE(text, e.StartElementBox().palette().color(QPalette::Text)) << "the resolution of 500 is marked";
  // Stored and shown again inside the bound, it is no longer marked.
  e.ResolutionBox().setText("1000");
  ASSERT_TRUE(e.DataSet());
  e.DataGet();
  EXPECT_EQ(e.ResolutionBox().palette().color(QPalette::Text), e.StartElementBox().palette().color(QPalette::Text));
}

// Values that do not convert evenly go through the grid and back. The state must come out
// identical, or opening the editor and pressing OK would slowly alter a track.
TEST_F(TrackTest, OkWithoutEditsLeavesTheStateAsItWasInConvertedUnits) {
  env_.Units().SetUnits(velmora::eUCDistance, velmora::eUCDistance_ft);
  env_.Units().SetUnits(velmora::eUCSpeed, velmora::eUCSpeed_mph);
  platform::DoubleArray table = track_.ElementDataTable2();
  // UBound(1) is the last row's index and not the row count, hence the inclusive comparison.
  for (int32_t i = 0; i <= table.UBound(1); ++i) {
    // Field 5 is the grip, shown as 97.31 percent. Field 9 is grid column 12, hidden by the
    // fixture's flags, so a hidden column has to survive the trip as well.
    table(i, 5) = 0.9731;
    table(i, 9) = 3.33333;
  }
  // The loop changed a table of its own, so it has to be handed back to the track.
  track_.SetElementDataTable2(table);
  track_.SetTrackLengthOfficial(4567.891234);
  track_.Refresh();
  const std::string before = track_.State();
  InputTrack& e = Open();
  EXPECT_EQ(e.DistanceUnitsLabel(0).text().toStdString(), env_.Units().UnitsName(velmora::eUCDistance));
  dialog_.OkClicked();
  // Pressing OK counts as edited even though no cell was touched; the next comparison is what
  // shows that the values stayed.
  ASSERT_TRUE(dialog_.WasEdited());
  EXPECT_EQ(track_.State(), before);
}

TEST_F(TrackTest, AnEditedEnergyCellTakesItsCanonicalTextAndUnknownWordsAreNamed) {
  InputTrack& e = Open();
  // A sign and the first letters are enough: the cell is rewritten with the full names, joined by
  // a slash, and no box appears.
  Edit(e, 5, 17, "+b -r");
  EXPECT_EQ(e.Grid().Text(5, 17), "+Boost/-Regen");
  EXPECT_EQ(e.Grid().At(5, 17).foreground, QColor(0, 128, 0));
  EXPECT_TRUE(host_.boxes.empty());
  // Without a sign the word is not recognised. As nothing else is in the cell, it is emptied and
  // the box says that all functions were unknown.
  Edit(e, 6, 17, "boost");
  EXPECT_EQ(e.Grid().Text(6, 17), "");
  ASSERT_EQ(host_.boxes.size(), 1u);
  EXPECT_EQ(host_.boxes[0].prompt.rfind("All functions entered were unknown:", 0), 0u);
  EXPECT_EQ(host_.boxes[0].style, 48);
  // One known function followed by a word of 10000 letters: the known one is kept, and the message
  // must not grow with what was typed.
  Edit(e, 7, 17, std::string(10000, 'x').insert(0, "+lift ").c_str());
  EXPECT_EQ(e.Grid().Text(7, 17), "+Lift");
  EXPECT_LT(host_.boxes.back().prompt.size(), 2000u);  // the list of words is cut short
  ASSERT_TRUE(e.DataSet());
  const platform::DoubleArray t = Copy().ElementDataTable2();
  // Rows 5, 6 and 7 are table rows 3, 4 and 5. +Boost has the code 1, so 4001 holds it and -Regen
  // in one number; the emptied cell is stored as 0.
  EXPECT_EQ(t(3, 14), 4001);
  EXPECT_EQ(t(4, 14), 0);
  EXPECT_EQ(t(5, 14), 2);
}

TEST_F(TrackTest, APasteThatCannotBeReadKeepsTheUsersGridAndAnEmptyOneChangesNothing) {
  InputTrack& e = Open();
  const std::string before = Copy().State();
  host_.answer = 6;
  windows_.clipboard = "";
  e.Action(eActionPaste);
  EXPECT_TRUE(Shown("no table to paste"));
  // With nothing to paste, the elements stay in the grid as they were.
  EXPECT_EQ(e.Grid().Rows(), track_.ElementCount() + 2);
  std::string many;
  // Five times the limit of 20000 rows; the paste is turned down with a message and the copy keeps
  // its state.
  for (int i = 0; i < 100000; ++i) many += "1\t2\r\n";
  windows_.clipboard = many;
  e.Action(eActionPaste);
  EXPECT_TRUE(Shown("more than 20000 rows"));
  EXPECT_EQ(Copy().State(), before);
  // Pasted fields begin at the X column, so the fourth one is the radius, and "flat" cannot be
  // read there.
  windows_.clipboard = "0\t0\t0\t0\t0\t100\r\n100\t0\t0\tflat\t0\t100\r\n";
  e.Action(eActionPaste);
  EXPECT_TRUE(Shown("element 2, column Radius"));
  // Title, units and the two pasted rows: the grid shows the user's table although the copy still
  // holds the old one.
  EXPECT_EQ(e.Grid().Rows(), 4);
  EXPECT_EQ(e.Grid().Text(3, 6), "flat");
  EXPECT_EQ(Copy().State(), before);
  // The last line has no line break and still counts as the third element. The grip of 90 in the
  // second is percent, stored as 0.9.
  windows_.clipboard = "0\t0\t0\t0\t0\t100\r\n100\t0\t0\t0\t0\t90\r\n100\t100\t0\t50\t0\t100";
  e.Action(eActionPaste);
  EXPECT_EQ(Copy().ElementCount(), 3);
  EXPECT_DOUBLE_EQ(Copy().ElementDataTable2()(1, 5), 0.9);
  EXPECT_EQ(e.Grid().Text(3, 8), "90");
  e.Action(eActionCopy);
  // The text starts with the pasted X of 0 and not with the element number, which would be 1.
  EXPECT_EQ(windows_.clipboard.substr(0, 6), "0\t0\t0\t");
}

TEST_F(TrackTest, TheSegmentViewIsOnlyLookedAtAndEverythingThatReadsTheGridGoesBackToTheElements) {
  InputTrack& e = Open();
  // The toggle asks first: answer 7 leaves the elements in view, 6 goes on to the segments.
  host_.answer = 7;
  e.SegmentViewToggle();
  EXPECT_FALSE(e.ShowsSegments());
  host_.answer = 6;
  e.SegmentViewToggle();
  ASSERT_TRUE(e.ShowsSegments());
  EXPECT_EQ(e.Grid().Rows(), Copy().SegmentCount() + 2);
  EXPECT_EQ(e.Grid().Text(0, 0), "Segment");
  EXPECT_EQ(e.Grid().Text(2, 0), "1");
  // Segments are a read-only view, so their cells do not accept edits.
  EXPECT_FALSE(e.Grid().flags(e.Grid().index(2, 5)) & Qt::ItemIsEditable);
  EXPECT_EQ(editor_testing::ExpectTextsFitOnEveryPage(dialog_, "InputTrack-segments"), 1);
  const std::string before = Copy().State();
  // DataSet goes back to the element grid before reading. Otherwise the segment rows would be
  // taken for elements.
  ASSERT_TRUE(e.DataSet());
  EXPECT_FALSE(e.ShowsSegments());
  EXPECT_EQ(Copy().State(), before);
  EXPECT_EQ(e.Grid().Rows(), Copy().ElementCount() + 2);
  e.SegmentViewToggle();
  e.SegmentViewToggle();
  EXPECT_FALSE(e.ShowsSegments());
  EXPECT_EQ(e.Grid().Text(0, 0), "Element");
}

TEST_F(TrackTest, SelectedRowsAreHighlightedOnTheMapAndMapClicksSelectRows) {
  InputTrack& e = Open();
  QTableView& view = e.GridView();
  auto* selection = view.selectionModel();
  // The current cell marks the end at which the selection began. With it in row 3 of rows 3 to 5,
  // the highlight runs from 3 to 5.
  view.setCurrentIndex(e.Grid().index(3, 4));
  selection->select(QItemSelection(e.Grid().index(3, 4), e.Grid().index(5, 4)), QItemSelectionModel::ClearAndSelect);
  EXPECT_EQ(e.Highlighted().first, 3);
  EXPECT_EQ(e.Highlighted().last, 5);
  // The same block with the current cell at its lower end is highlighted backwards, from 5 to 3
  // with a step of -1. Moving the current cell changes the selection, so the block is selected
  // again afterwards.
  view.setCurrentIndex(e.Grid().index(5, 4));
  selection->select(QItemSelection(e.Grid().index(3, 4), e.Grid().index(5, 4)), QItemSelectionModel::ClearAndSelect);
  EXPECT_EQ(e.Highlighted().first, 5);
  EXPECT_EQ(e.Highlighted().last, 3);
  EXPECT_EQ(e.Highlighted().step, -1);
  view.setCurrentIndex(e.Grid().index(4, 4));
  EXPECT_EQ(e.Highlighted().first, 4);
  EXPECT_EQ(e.Highlighted().last, 4);

  // A segment inside element 7, one past its first. Element 7 is in grid row 8.
  const int32_t segment = Copy().StartSegment(7) + 1;
  e.SegmentClicked(segment, 0);
  EXPECT_EQ(view.currentIndex().row(), 8);
  EXPECT_TRUE(selection->isSelected(e.Grid().index(8, 18)));
  // With 1 as the second argument the click picks the energy columns 17 and 18 of that row, where
  // 0 picked the row.
  e.SegmentClicked(segment, 1);
  EXPECT_EQ(view.currentIndex().column(), 17);
  EXPECT_TRUE(selection->isSelected(e.Grid().index(8, 18)));
  EXPECT_FALSE(selection->isSelected(e.Grid().index(8, 16)));
  // A hidden column is left out of the selection; column 17 is still in view and can be picked
  // alone.
  view.setColumnHidden(18, true);
  e.SegmentClicked(segment, 1);
  EXPECT_FALSE(selection->isSelected(e.Grid().index(8, 18)));
  // With both energy columns hidden there is nothing of them to pick, so the click falls back to
  // the row.
  view.setColumnHidden(17, true);
  e.SegmentClicked(segment, 1);
  EXPECT_TRUE(selection->isSelected(e.Grid().index(8, 18)));  // the row from the first column in view
  EXPECT_FALSE(selection->isSelected(e.Grid().index(8, 2)));
}

TEST_F(TrackTest, TheColumnChoiceKeepsOneColumnAtLeastAndHoldsForTheNextEditor) {
  InputTrack& e = Open();
  // Tells the two raises of the dialog apart: the first makes a choice, the second is cancelled.
  int shown = 0;
  windows_.onDialog = [&](QDialog& d) {
    auto& dialog = dynamic_cast<frmColumnSelect&>(d);
    EXPECT_EQ(dialog.windowTitle(), "Select Columns");
    // The 19 grid columns less the element number. Item i therefore stands for column i + 1, and
    // item 16 is column 17.
    EXPECT_EQ(dialog.List().count(), 18);
    EXPECT_EQ(dialog.List().item(16)->text(), "Energy Function");
    if (shown++ == 0) {
      EXPECT_EQ(editor_testing::ExpectTextsFitOnEveryPage(dialog, "select-columns"), 1);
      for (int i = 0; i < dialog.List().count(); ++i) dialog.List().item(i)->setCheckState(Qt::Unchecked);
      // With nothing checked, OK is refused and the dialog remains unaccepted, so the test can go
      // on to check two items in it.
      dialog.OkClicked();
      EXPECT_TRUE(Shown("At least one column must be selected"));
      EXPECT_FALSE(dialog.result() == QDialog::Accepted);
      dialog.List().item(0)->setCheckState(Qt::Checked);
      dialog.List().item(16)->setCheckState(Qt::Checked);
      dialog.OkClicked();
      return QDialog::Accepted;
    }
    dialog.List().item(1)->setCheckState(Qt::Checked);
    dialog.CancelButton().click();
    return QDialog::Rejected;
  };
  e.Action(eActionSelectColumns);
  EXPECT_FALSE(e.GridView().isColumnHidden(1));
  EXPECT_TRUE(e.GridView().isColumnHidden(2));
  EXPECT_FALSE(e.GridView().isColumnHidden(17));
  // The flags are indexed by grid column and not by list item, so checking item 16 set flag 17.
  EXPECT_FALSE(app_.TrackColumnSelection[2]);
  EXPECT_TRUE(app_.TrackColumnSelection[17]);
  e.Action(eActionSelectColumns);  // cancelled: nothing changes
  EXPECT_TRUE(e.GridView().isColumnHidden(2));
  // A second dialog on a different track picks up the choice, because it is kept in the
  // application's flags and not in the editor or the track.
  frmInput next(env_);
  velmora::Track other;
  ASSERT_TRUE(next.Prepare(other, 0, eInputModeModule));
  auto& second = *dynamic_cast<InputTrack*>(next.Editor());
  EXPECT_TRUE(second.GridView().isColumnHidden(2));
  EXPECT_FALSE(second.GridView().isColumnHidden(1));
}

TEST_F(TrackTest, TheColumnDialogsHelpAndCloseBoxLeaveTheFlagsAsTheyCame) {
  frmColumnSelect dialog(env_);
  // The caller's own flags go in by reference. They are changed by OK alone; help, F1 and the
  // close box have to leave them as they are.
  std::vector<bool> flags = {true, false, true};
  windows_.onDialog = [&](QDialog& d) {
    auto& c = dynamic_cast<frmColumnSelect&>(d);
    c.HelpButton().click();
    QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    // Delivered straight to the dialog, so F1 arrives without the window being active. Button and
    // key must ask for the same help page, hence two equal ids.
    QApplication::sendEvent(&c, &f1);
    c.List().item(1)->setCheckState(Qt::Checked);
    c.close();  // the close box
    return QDialog::Rejected;
  };
  dialog.Raise({"A", "B", "C"}, flags);
  EXPECT_TRUE(dialog.Cancelled());
  EXPECT_EQ(flags, (std::vector<bool>{true, false, true}));
  EXPECT_EQ(windows_.helpIds, (std::vector<int32_t>{1265, 1265}));
  // Sized to its three rows, in the font it has.
  EXPECT_EQ(dialog.List().height(), 3 * dialog.List().sizeHintForRow(0) + 2 * dialog.List().frameWidth());
  windows_.onDialog = [&](QDialog& d) {
    auto& c = dynamic_cast<frmColumnSelect&>(d);
    c.List().item(1)->setCheckState(Qt::Checked);
    c.OkClicked();
    return QDialog::Accepted;
  };
  // The same dialog object is raised a second time, so the cancelled result of the first round has
  // to be cleared and its checked item forgotten.
  dialog.Raise({"A", "B", "C"}, flags);
  EXPECT_FALSE(dialog.Cancelled());
  EXPECT_EQ(flags, (std::vector<bool>{true, true, true}));
  // At the larger font the track's 18 columns are all in view and every text fits.
  editor_testing::ScaledFont larger(1.25);
  // Created after the font was scaled, so that the list takes its height from the larger rows.
  frmColumnSelect scaled(env_);
  std::vector<std::string> names;
  // Starts at 1 to leave out the element number, as the editor's own list does; item 17 is then
  // the last of the 18.
  for (int c = 1; c < tg::kColumns; ++c) names.push_back(tg::Title(c));
  std::vector<bool> all(names.size(), true);
  windows_.onDialog = [&](QDialog& d) {
    auto& c = dynamic_cast<frmColumnSelect&>(d);
    EXPECT_EQ(editor_testing::ExpectTextsFitOnEveryPage(c, "select-columns-larger-font"), 1);
    const QRect last = c.List().visualItemRect(c.List().item(17));
    EXPECT_TRUE(c.List().viewport()->rect().contains(last)) << "the last column is in view";
    return QDialog::Rejected;
  };
  scaled.Raise(names, all);
}

// Opens a cell editor over a selected block of three rows by two columns and types without
// pressing Enter. The rows below the editor are filled while it is still open.
TEST_F(TrackTest, TypingIntoASelectedBlockFillsItDownwards) {
  InputTrack& e = Open();
  QTableView& view = e.GridView();
  view.setCurrentIndex(e.Grid().index(2, 5));
  view.selectionModel()->select(QItemSelection(e.Grid().index(2, 5), e.Grid().index(4, 6)),
                                QItemSelectionModel::ClearAndSelect);
  view.edit(e.Grid().index(2, 5));
  // The open cell editor is a line edit inside the table's viewport. The check for null ends the
  // test here when editing did not start.
  auto* editor = view.viewport()->findChild<QLineEdit*>();
  ASSERT_NE(editor, nullptr);
  editor->selectAll();
  QTest::keyClicks(editor, "1.5");
  for (int r = 3; r <= 4; ++r)
    for (int c = 5; c <= 6; ++c) EXPECT_EQ(e.Grid().Text(r, c), "1.5") << r << "," << c;
  // The row just under the block must not be filled.
  EXPECT_NE(e.Grid().Text(5, 5), "1.5");
}

TEST_F(TrackTest, AFillRepaintsOnce) {
  InputTrack& e = Open();
  int changes = 0;
  // Connected after Open, so that the filling done while the editor was prepared is not counted.
  QObject::connect(&e.Grid(), &QAbstractItemModel::dataChanged, [&changes] { ++changes; });
  // Fills all the cells anew and has to report it as one change. A signal per cell would make the
  // view and its listeners work through the whole table again and again.
  tg::FillElements(e.Grid(), Copy(), env_.Units());
  EXPECT_EQ(changes, 1);
}

TEST_F(TrackTest, ACancelledResizeStillStoresTheGridAndAnAcceptedOneReshapesTheTable) {
  InputTrack& e = Open();
  Edit(e, 2, 7, "2.5");
  windows_.onDialog = [](QDialog& d) {
    EXPECT_EQ(d.windowTitle(), "Resize Track Element Table");
    return QDialog::Rejected;
  };
  e.Action(eActionResize);
  // Row 2, column 7 is the bank of element 1. It was stored before the dialog came up, so
  // cancelling the resize does not lose the edit.
  EXPECT_DOUBLE_EQ(Copy().ElementDataTable2()(0, 4), 2.5);
  EXPECT_EQ(Copy().ElementCount(), track_.ElementCount());
}

TEST_F(TrackTest, TrackProfilesAreAppliedToTheGridsTrackAndAFailedOneIsSaid) {
  InputTrack& e = Open();
  host_.answer = 7;
  e.ApplyTrackProfileClicked();
  // Declining the question ends the action before a file is asked for.
  EXPECT_TRUE(windows_.fileRequests.empty());
  host_.answer = 6;
  e.ApplyTrackProfileClicked();  // file dialog cancelled
  ASSERT_EQ(windows_.fileRequests.size(), 1u);
  EXPECT_EQ(windows_.fileRequests[0].filter, "PROFILE files (*.TPR)|*.tpr");
  // A cancelled file dialog is no failure, so the message must not appear.
  EXPECT_FALSE(Shown("not successfully applied"));
  const std::string bad = scratch_.File("bad.tpr");
  // The temporary stream is closed at the end of the statement, so the text is on disk before the
  // editor opens the file.
  std::ofstream(bad) << "not a profile";
  windows_.fileAnswers = {bad};
  e.ApplyTrackProfileClicked();
  EXPECT_TRUE(Shown("The selected track profile was not successfully applied.")) << testing::PrintToString(Prompts());

  // Both points have bank 4 and gear 3, so wherever an element lies between distances 0 and 1000
  // the profile gives it the same values, and the test need not work out an interpolation.
  velmora::TrackProfile profile;
  platform::DoubleArray points(platform::Bounds{0, 1}, platform::Bounds{0, 3});
  points(1, 0) = 1000;
  points(0, 1) = points(1, 1) = 4;
  points(0, 3) = points(1, 3) = 3;
  profile.SetTrackProfileTable(points);
  const std::string good = scratch_.File("good.tpr");
  ASSERT_TRUE(profile.DataWrite(good));
  Edit(e, 2, 5, "0.25");  // an edit made before: the profile works on it, not on the track as it was
  windows_.fileAnswers = {good};
  e.ApplyTrackProfileClicked();
  EXPECT_EQ(e.Grid().Text(2, 7), "4");
  EXPECT_EQ(e.Grid().Text(3, 9), "3");
  // The applied profile reached the copy as well as the grid: table entry (1, 4) is the bank of
  // element 2.
  EXPECT_DOUBLE_EQ(Copy().ElementDataTable2()(1, 4), 4);
}

TEST_F(TrackTest, ImportHandsTheTrackToTheDialogAndShowsWhatItBuilt) {
  InputTrack& e = Open();
  int raised = 0;
  // Takes the place of the import dialog. It gets the track to build on, changes the bank of
  // element 1 to 7 and refreshes it, as the editor then shows what the track holds.
  env_.importTrack = [&](velmora::Track& t) {
    ++raised;
    platform::DoubleArray table = t.ElementDataTable2();
    table(0, 4) = 7;
    t.SetElementDataTable2(table);
    t.Refresh();
  };
  e.Action(eActionImport);
  // Raised exactly once for one Import action.
  EXPECT_EQ(raised, 1);
  EXPECT_EQ(e.Grid().Text(2, 7), "7");
}

TEST_F(TrackTest, TheGridIsSavedAsCommaSeparatedText) {
  InputTrack& e = Open();
  const std::string path = scratch_.File("grid.csv");
  windows_.fileAnswers = {path};
  e.SaveAsCsv();
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  // Matched at position 0, so the title row comes first, with the fixed columns Element, Length
  // and Dist before X.
  EXPECT_EQ(text.str().rfind("Element,Length,Dist,X", 0), 0u) << text.str().substr(0, 80);
}

}  // namespace
