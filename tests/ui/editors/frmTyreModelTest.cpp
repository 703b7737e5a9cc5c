// The tyre-model import dialog on the offscreen platform, driven through its controls with scripted
// message boxes and clipboard: model choice, Clear Tables, OK, Cancel and the window frame, help, the
// coefficient tables' clipboard and menu. Leaves a picture of the dialog per model version in the build
// tree (tyremodel-pictures/).
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTableView>
#include <QTest>

#include <algorithm>
#include <cmath>

#include "EditorTestSupport.h"
#include "TextFit.h"
#include "editors/tyremodel/widgets/frmTyreModel.h"
#include "foundation/UnitsClasses.h"
#include "foundation/UnitsConverter.h"
#include "platform/Settings.h"
#include "shell/AppSetting.h"

namespace {

using namespace velmoraui::editors;
using namespace velmoraui::tyremodel;
using Lines = std::vector<std::string>;

// Drives one import dialog through a whole test, the way a user would. The helpers fill its list,
// boxes and tables, and Raise() then runs a showing in which windows_.onDialog plays the user: it
// clicks a button and returns the dialog's result. Message boxes collect in host_.boxes and are
// answered from host_.answer, while copied and pasted text passes through windows_.clipboard. A
// model has to be chosen before coefficients are set, because the choice decides which rows the
// four tables have. Entries outlive a showing, so a later step in a test builds on what an earlier
// one left.
class TyreModelDialogTest : public editor_testing::EditorTest {
protected:
  TyreModelDialogTest() : dialog_(env_, units_) {}

  /// Chooses a model by its index in the list, as the user would.
  void Choose(int version) {
    // setCurrentIndex does not emit activated, which Qt keeps for choices made by the user, so the
    // signal is sent by hand. The index comes first so that the handler finds the list already on
    // the new entry, as after a real click.
    dialog_.ModelList().setCurrentIndex(version);
    emit dialog_.ModelList().activated(version);
  }
  // Each array holds from, to and step in that order, and its place in the argument list is the
  // index of the range: 0 slip angle, 1 normal load, 2 camber angle.
  void SetRanges(const char* slip[3], const char* load[3], const char* camber[3]) {
    const char** all[3] = {slip, load, camber};
    for (int r = 0; r < 3; ++r) {
      dialog_.FromBox(r).setText(all[r][0]);
      dialog_.ToBox(r).setText(all[r][1]);
      dialog_.StepBox(r).setText(all[r][2]);
    }
  }
  // Slip -6 to 6 by 3 gives five angles, load 1000 to 3000 by 1000 three loads, and camber 0 to 2
  // by 2 two angles. The table bounds 5, 3 and 2 and the point named in the refusal messages
  // follow from these numbers, so a change here has to be carried into those tests.
  void ValidRanges() {
    const char* slip[3] = {"-6", "6", "3"};
    const char* load[3] = {"1000", "3000", "1000"};
    const char* camber[3] = {"0", "2", "2"};
    SetRanges(slip, load, camber);
  }
  /// Sets a value by coefficient name in whichever table of the version holds it.
  void Set(const std::string& name, const std::string& value) {
    // The first row of that name wins and the search ends there. The value goes in through setData
    // with the edit role, as a cell editor hands it over. A name that the chosen version lacks
    // fails the test without stopping it.
    for (int t = 0; t < 4; ++t) {
      CoefficientColumnModel& m = dialog_.Coefficients(t);
      for (int32_t r = 0; r < m.Rows(); ++r)
        if (m.Name(r) == name) {
          m.setData(m.index(r, 1), QString::fromStdString(value), Qt::EditRole);
          return;
        }
    }
    ADD_FAILURE() << name << " is no row";
  }
  // Enough lateral data for an import to succeed with ValidRanges, and no longitudinal or aligning
  // data. Call it after Choose: it fills rows that exist only once a model is chosen, and it reads
  // the list to decide whether pKy4 is needed.
  void Lateral() {
    Set("Fz0", "4000");
    Set("R0", "0.3");
    Set("pCy1", "1.3");
    Set("pDy1", "1.1");
    Set("pKy1", "-20");
    Set("pKy2", "2");
    if (dialog_.ModelList().currentIndex() >= eMF60) Set("pKy4", "2");
  }
  std::vector<std::string> Values(int table) const { return dialog_.Coefficients(table).Values(); }
  void Select(int table, int first, int last) {
    QTableView& view = dialog_.CoefficientView(table);
    CoefficientColumnModel& m = dialog_.Coefficients(table);
    // Making a cell current can itself change the selection, so the range is selected afterwards
    // and replaces whatever that left. Only column 1, the values, is selected.
    view.setCurrentIndex(m.index(first, 1));
    view.selectionModel()->select(QItemSelection(m.index(first, 1), m.index(last, 1)),
                                  QItemSelectionModel::ClearAndSelect);
  }
  // Gives an empty text when no box was shown, so that a comparison fails in the ordinary way
  // instead of back() being called on an empty vector.
  std::string LastPrompt() const { return host_.boxes.empty() ? std::string() : host_.boxes.back().prompt; }

  // Has to stay above dialog_: members are built in the order of their declaration, and the
  // dialog's constructor is given this converter.
  velmora::UnitsConverter units_;
  frmTyreModel dialog_;
};

TEST_F(TyreModelDialogTest, FirstShowingAndTheForceUnitOfEachShowing) {
  platform::SaveSetting(velmoraui::kProgramTitle, "frmTyreModel", "Left", "1500");
  platform::SaveSetting(velmoraui::kProgramTitle, "frmTyreModel", "Top", "750");
  // Ends each showing at once, without a click, so Raise() returns and the dialog can be examined
  // as it was prepared.
  windows_.onDialog = [](QDialog&) { return QDialog::Rejected; };
  dialog_.Raise();
  // Where it was closed (1500 and 750 twips), moved only as far as keeps it within the screen.
  const QRect area = dialog_.screen()->availableGeometry();
  // QRect::right() is the last column inside the area, hence the + 1. With an area from 0 to 799
  // and a dialog 750 wide, the furthest left edge is 800 - 750 = 50, so the stored 100 becomes 50.
  // The max is applied last, so a dialog larger than the screen starts at the area's top left
  // corner.
  const QPoint kept(std::max(area.left(), std::min(100, area.right() + 1 - dialog_.width())),
                    std::max(area.top(), std::min(50, area.bottom() + 1 - dialog_.height())));
  EXPECT_EQ(dialog_.pos(), kept);
  EXPECT_EQ(dialog_.size(), dialog_.sizeHint()) << "the size its layout needs";
  EXPECT_EQ(dialog_.ModelList().currentIndex(), -1);
  EXPECT_EQ(dialog_.ModelList().count(), 4);
  EXPECT_EQ(dialog_.ModelList().itemText(3).toStdString(), "MF-Tyre 6.1");
  EXPECT_TRUE(dialog_.IsoOption().isChecked());
  for (int t = 0; t < 4; ++t) {
    EXPECT_FALSE(dialog_.CoefficientView(t).isEnabled());
    EXPECT_FALSE(dialog_.TableHeading(t).isEnabled());
    // A label needs its sizeHint width to show its text whole; a heading laid out narrower than
    // that would be cut.
    EXPECT_LE(dialog_.TableHeading(t).sizeHint().width(), dialog_.TableHeading(t).width())
        << "the heading is cut: " << dialog_.TableHeading(t).text().toStdString();
    EXPECT_EQ(dialog_.Coefficients(t).Rows(), 0);
  }
  EXPECT_EQ(dialog_.UnitsLabel(1).text().toStdString(), "N");
  EXPECT_TRUE(dialog_.Cancelled());
  // The unit is changed between two showings of the same dialog, so the label can only be right if
  // Raise() reads the unit afresh each time. The second comparison makes sure that the name really
  // changed from N.
  units_.SetUnits(velmora::eUCForce, velmora::eUCForce_lb);
  dialog_.Raise();
  EXPECT_EQ(dialog_.UnitsLabel(1).text().toStdString(), units_.UnitsName(velmora::eUCForce));
  EXPECT_NE(dialog_.UnitsLabel(1).text().toStdString(), "N");
}

TEST_F(TyreModelDialogTest, ModelChoiceGivesTheVersionsRowsAndClearsThem) {
  Choose(eMF61);
  for (int t = 0; t < 4; ++t) {
    EXPECT_TRUE(dialog_.CoefficientView(t).isEnabled());
    ASSERT_EQ(dialog_.Coefficients(t).Rows(), static_cast<int32_t>(TableRows(eMF61, t).size()));
    EXPECT_EQ(dialog_.CoefficientView(t).currentIndex().row(), 0);
    EXPECT_EQ(dialog_.CoefficientView(t).currentIndex().column(), 1);
  }
  // This version has 21 rows here: four that start empty and, from row 4 (LFz0) to row 20 (LMr),
  // 17 scaling factors that start at 1.
  const Lines basics = Values(eTableBasics);
  EXPECT_EQ(Lines(basics.begin(), basics.begin() + 4), Lines(4, ""));
  EXPECT_EQ(Lines(basics.begin() + 4, basics.end()), Lines(17, "1"));
  EXPECT_EQ(dialog_.Coefficients(eTableBasics).Name(4), "LFz0");
  EXPECT_EQ(dialog_.Coefficients(eTableBasics).Name(20), "LMr");
  for (int t = 1; t < 4; ++t) EXPECT_EQ(Values(t), Lines(static_cast<std::size_t>(dialog_.Coefficients(t).Rows()), ""));
  // The names are not editable, the values are.
  CoefficientColumnModel& m = dialog_.Coefficients(eTableLateral);
  EXPECT_FALSE(m.flags(m.index(0, 0)) & Qt::ItemIsEditable);
  EXPECT_FALSE(m.flags(m.index(0, 0)) & Qt::ItemIsSelectable);
  EXPECT_TRUE(m.flags(m.index(0, 1)) & Qt::ItemIsEditable);
  EXPECT_TRUE(host_.boxes.empty());
}

TEST_F(TyreModelDialogTest, AnotherModelAsksBeforeTypedCoefficientsAreLost) {
  Choose(eMF52);
  Set("pCy1", "1.3");
  Choose(eMF52);  // the model shown again: nothing is asked, nothing is lost
  EXPECT_TRUE(host_.boxes.empty());
  EXPECT_EQ(Values(eTableLateral)[0], "1.3");
  // The typed pCy1 is what makes the next choice ask. Choose has already moved the list to eMF60
  // when the question comes, so after Cancel the dialog has to put the list back to eMF52 as well
  // as keep the rows and values.
  host_.answer = 2;  // Cancel
  Choose(eMF60);
  ASSERT_EQ(host_.boxes.size(), 1u);
  EXPECT_EQ(host_.boxes[0].style, 49);
  EXPECT_EQ(dialog_.ModelList().currentIndex(), eMF52);
  EXPECT_EQ(Values(eTableLateral)[0], "1.3");
  EXPECT_EQ(dialog_.Coefficients(eTableLateral).Rows(), 18);
  host_.answer = 1;  // OK
  Choose(eMF60);
  // The row count tells the versions apart: 18 lateral rows for eMF52 and 23 for eMF60. The typed
  // 1.3 must not carry over into the new rows.
  EXPECT_EQ(dialog_.Coefficients(eTableLateral).Rows(), 23);
  EXPECT_EQ(Values(eTableLateral), Lines(23, ""));
  // Untouched tables are changed without a question, and back again every value cell is empty but the scaling.
  Choose(eMF52);
  // Still the two questions from before, one refused and one accepted. The accepted change emptied
  // the tables, so there was nothing left to lose on the way back.
  EXPECT_EQ(host_.boxes.size(), 2u);
  const Lines basics = Values(eTableBasics);
  EXPECT_EQ(Lines(basics.begin(), basics.begin() + 2), Lines(2, ""));
  // Two empty rows and 18 scaling factors make 20 rows for eMF52, against 21 for eMF61.
  EXPECT_EQ(Lines(basics.begin() + 2, basics.end()), Lines(18, "1"));
}

// The ranges are checked before the model values, and only the first group that fails is reported,
// with its faults listed together in one box.
TEST_F(TyreModelDialogTest, OkShowsTheFirstCheckThatFails) {
  ValidRanges();
  dialog_.OkButton().click();
  ASSERT_EQ(host_.boxes.size(), 1u);
  EXPECT_EQ(LastPrompt(), "Model values are invalid:\r\n\r\n* No model chosen\r\n* Basics & scaling not defined\r\n"
                          "* Lateral coefficients not defined\r\n");
  EXPECT_EQ(host_.boxes[0].style, 0);
  EXPECT_EQ(host_.boxes[0].title, velmoraui::kProgramTitle);  // no title of its own
  // No model is chosen yet, so both groups are now wrong. That only the range fault is reported
  // shows which group comes first.
  dialog_.FromBox(eRangeSlip).setText("0");
  dialog_.OkButton().click();
  EXPECT_EQ(LastPrompt(), "Input value ranges are invalid:\r\n\r\n* Slip angle must run from negative to positive angle\r\n");
  EXPECT_TRUE(dialog_.Cancelled());
}

TEST_F(TyreModelDialogTest, OkBuildsTheTablesAndHides) {
  Choose(eMF61);
  Lateral();
  ValidRanges();
  dialog_.SaeOption().setChecked(true);
  // The click has to happen inside the showing, so the callback shows the dialog, presses OK and
  // hands back the result that OK left. The callback stays in place and also serves the second
  // Raise() below.
  windows_.onDialog = [this](QDialog& d) {
    d.show();
    dialog_.OkButton().click();
    return d.result();
  };
  dialog_.Raise();
  EXPECT_TRUE(host_.boxes.empty()) << LastPrompt();
  EXPECT_FALSE(dialog_.Cancelled());
  EXPECT_FALSE(dialog_.isVisible());
  EXPECT_EQ(dialog_.result(), QDialog::Accepted);
  EXPECT_FALSE(dialog_.GotShapeFactor());
  EXPECT_FALSE(dialog_.GotAligningTorque());
  // Index 0 of each dimension holds the axis values and the forces start at 1. Hence fy(5, 0, 1)
  // is the fifth slip angle, 6, fy(0, 3, 2) the third load, 3000, and fy(0, 0, 2) the second
  // camber angle, 2.
  const platform::DoubleArray fy = dialog_.LateralForceTable();
  ASSERT_EQ(fy.UBound(1), 5);
  EXPECT_EQ(fy.UBound(2), 3);
  EXPECT_EQ(fy.UBound(3), 2);
  EXPECT_EQ(fy(5, 0, 1), 6.0);
  EXPECT_EQ(fy(0, 3, 2), 3000.0);
  EXPECT_EQ(fy(0, 0, 2), 2.0);
  // The far corner is the last point to be filled; a finite value other than zero there shows that
  // the force was worked out up to the end of all three ranges.
  EXPECT_TRUE(std::isfinite(fy(5, 3, 2)));
  EXPECT_NE(fy(5, 3, 2), 0.0);
  // The entries stay for the next showing.
  EXPECT_EQ(Values(eTableLateral)[0], "1.3");
  EXPECT_TRUE(dialog_.SaeOption().isChecked());
  // Longitudinal and aligning data bring the other two tables.
  Set("pDx1", "1.2");
  Set("qBz1", "10");
  Set("qCz1", "1.2");
  Set("qDz1", "0.1");
  dialog_.Raise();
  EXPECT_FALSE(dialog_.Cancelled());
  EXPECT_TRUE(dialog_.GotShapeFactor());
  EXPECT_TRUE(dialog_.GotAligningTorque());
  EXPECT_GT(dialog_.ShapeFactorTable()(1, 1), 0.0);
}

TEST_F(TyreModelDialogTest, CoefficientsNoBuildCanTakeAreRefusedNamingThemAndTheDialogStaysOpen) {
  struct Case {
    const char* what;
    const char* coefficient;
    const char* value;
    std::string problem;
  };
  // The point that ValidRanges starts from: the lowest slip angle, load and camber angle. A
  // coefficient that is bad everywhere is reported there.
  const std::string first = " at slip angle -6 deg, normal load 1000 N, camber angle 0 deg";
  // The first three values can be read as numbers but spoil a quantity of the model, so the
  // message names the quantity and the point. The last two are no finite numbers, 1e309 being
  // beyond the range of a double, so the message quotes the text as typed and names no point.
  const Case cases[] = {
      {"a zero that divides", "pCy1", "0", "* pCy1 = 0 makes the lateral stiffness factor By divide by zero" + first},
      {"an empty cell", "pCy1", "", "* pCy1 (an empty cell, read as 0) makes the lateral stiffness factor By divide by zero" + first},
      {"a size that overflows", "pDy1", "1e308", "* pDy1 = 1E+308 makes the peak lateral force Dy overflow" + first},
      {"no finite number", "pDy1", "1e309", "* pDy1 must be a finite number, not \"1e309\""},
      {"not a number", "pKy1", "nan", "* pKy1 must be a finite number, not \"nan\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Choose(eMF50);
    // Choosing the same model again clears nothing, so the bad value of the case before is still
    // in its cell. Lateral sets pCy1, pDy1 and pKy1 anew, and only then is the value of this case
    // put in.
    Lateral();
    Set("pEy1", "0.1");
    Set(c.coefficient, c.value);
    ValidRanges();
    // Without this the boxes of earlier cases would be counted in the check for exactly one box.
    host_.boxes.clear();
    windows_.onDialog = [this](QDialog& d) {
      d.show();
      dialog_.OkButton().click();
      return d.result();
    };
    dialog_.Raise();
    ASSERT_EQ(host_.boxes.size(), 1u);
    EXPECT_EQ(LastPrompt(), "Model values are invalid:\r\n\r\n" + c.problem + "\r\n");
    EXPECT_EQ(host_.boxes[0].style, 0);
    EXPECT_TRUE(dialog_.isVisible());
    EXPECT_TRUE(dialog_.Cancelled());
    // A refused OK leaves the dialog visible even after Raise() has returned, so it is hidden here
    // before the next case shows it again.
    dialog_.hide();
  }
}

TEST_F(TyreModelDialogTest, AnArithmeticFaultOfTheBuildNamesItsQuantityAndPointAndKeepsTheDialogOpen) {
  // The peak lateral force is 0 at twice the nominal load only, a load inside the range that the checks leave
  // to the build: 0.5 - 0.5 x dfz at dfz = 1.
  Choose(eMF50);
  Lateral();
  Set("pDy1", "0.5");
  Set("pDy2", "-0.5");
  ValidRanges();
  // The loads become 2000, 4000, 6000, 8000 and 10000. With Fz0 at 4000, the load 8000 gives dfz =
  // (8000 - 4000) / 4000 = 1 and so a zero peak force. At 2000 the force factor is 0.75 and at
  // 10000 it is -0.25, so both ends of the range are harmless. The loads of ValidRanges end at
  // 3000 and would never meet the zero.
  dialog_.FromBox(1).setText("2000");
  dialog_.ToBox(1).setText("10000");
  dialog_.StepBox(1).setText("2000");
  windows_.onDialog = [this](QDialog& d) {
    d.show();
    dialog_.OkButton().click();
    return d.result();
  };
  dialog_.Raise();
  ASSERT_EQ(host_.boxes.size(), 1u);
  const std::string prompt = LastPrompt();
  const std::string head = "There was an error while processing model data. Check your settings.\r\r\n"
                           "Error was: Division by zero working out the lateral stiffness factor By, which takes ";
  // Only the beginning is compared as a whole. The coefficients that follow are looked for one by
  // one, so their order in the message is left open.
  EXPECT_EQ(prompt.rfind(head, 0), 0u) << prompt;
  for (const char* coefficient : {"pCy1 = 1.3", "pDy1 = 0.5", "pDy2 = -0.5", "pKy1 = -20", "Fz0 = 4000"})
    EXPECT_NE(prompt.find(coefficient), std::string::npos) << coefficient << " in " << prompt;
  EXPECT_NE(prompt.find(" at slip angle -6 deg, normal load 8000 N, camber angle 0 deg"), std::string::npos) << prompt;
  EXPECT_EQ(prompt.find("Pi0"), std::string::npos) << "no coefficient the version does not offer";
  // A fault met during the build has the style 48, while values refused by the checks are shown
  // with style 0.
  EXPECT_EQ(host_.boxes[0].style, 48);
  EXPECT_TRUE(dialog_.isVisible());
  EXPECT_TRUE(dialog_.Cancelled());
  dialog_.hide();
}

TEST_F(TyreModelDialogTest, CancelEscAndTheWindowFrame) {
  Choose(eMF50);
  Lateral();
  ValidRanges();
  // Each way of leaving is tried after a successful import where it matters: Cancelled() is then
  // false, and the close has to set it to true again instead of leaving the old answer standing.
  windows_.onDialog = [this](QDialog& d) {
    d.show();
    dialog_.OkButton().click();
    return d.result();
  };
  dialog_.Raise();
  ASSERT_FALSE(dialog_.Cancelled());
  windows_.onDialog = [this](QDialog& d) {
    d.show();
    dialog_.CancelButton().click();
    return d.result();
  };
  dialog_.Raise();
  EXPECT_TRUE(dialog_.Cancelled());
  EXPECT_FALSE(dialog_.isVisible());
  // Cancel keeps the entries, unlike the close box further down, which empties the dialog.
  EXPECT_EQ(Values(eTableLateral)[0], "1.3");
  windows_.onDialog = [this](QDialog& d) {
    d.show();
    // Sent to a range box and not to the dialog, because in use the focus is in a control and Esc
    // has to take effect from there.
    QTest::keyClick(&dialog_.FromBox(0), Qt::Key_Escape);
    return d.result();
  };
  dialog_.Raise();
  EXPECT_TRUE(dialog_.Cancelled());
  EXPECT_FALSE(dialog_.isVisible());
  // After a successful import the frame's close box reports Cancelled and forgets the entries.
  windows_.onDialog = [this](QDialog& d) {
    d.show();
    dialog_.OkButton().click();
    return d.result();
  };
  dialog_.Raise();
  ASSERT_FALSE(dialog_.Cancelled());
  windows_.onDialog = [](QDialog& d) {
    d.show();
    // The move comes after show() and before close(), so the position stored on closing can be
    // told apart from the one the dialog opened at.
    d.move(300, 120);
    d.close();
    return d.result();
  };
  dialog_.Raise();
  EXPECT_TRUE(dialog_.Cancelled());
  EXPECT_FALSE(dialog_.isVisible());
  EXPECT_EQ(dialog_.ModelList().currentIndex(), -1);
  EXPECT_EQ(dialog_.Coefficients(eTableLateral).Rows(), 0);
  EXPECT_TRUE(dialog_.FromBox(0).text().isEmpty());
  // Where its inside was, inside the frame moved to 300.
  EXPECT_EQ(platform::GetSetting(velmoraui::kProgramTitle, "frmTyreModel", "Left", ""),
            std::to_string(dialog_.geometry().x() * 15));
  EXPECT_GE(dialog_.geometry().x(), 300);
  EXPECT_EQ(platform::GetSetting(velmoraui::kProgramTitle, "frmTyreModel", "Width", ""), "0");
}

// All three ways ask for the same topic: the button, F1 in a range box and F1 in a table. The
// model is chosen before the last one because the tables are disabled without it.
TEST_F(TyreModelDialogTest, HelpFromTheButtonAndF1Anywhere) {
  dialog_.HelpButton().click();
  QTest::keyClick(&dialog_.StepBox(2), Qt::Key_F1);
  Choose(eMF52);
  QTest::keyClick(&dialog_.CoefficientView(1), Qt::Key_F1);
  EXPECT_EQ(windows_.helpIds, (std::vector<int32_t>{1262, 1262, 1262}));
}

TEST_F(TyreModelDialogTest, CopyTheColumnOrTheSelectedRows) {
  Choose(eMF50);
  Set("R0", "0.3");
  Set("Fz0", "4000");
  // A single current cell is no selection of rows, so the copy takes the whole column, wherever
  // the cell is. That gives 19 values with a CR between them and none at the end: 0.3, 4000 and 17
  // scaling factors of 1.
  dialog_.CoefficientView(0).setCurrentIndex(dialog_.Coefficients(0).index(5, 1));
  dialog_.GridCopy(0);
  std::string expected = "0.3\r4000";
  for (int i = 2; i < 19; ++i) expected += "\r1";
  EXPECT_EQ(windows_.clipboard, expected);
  Choose(eMF50);
  Set("pDy1", "a");
  Set("pDy2", "b");
  Set("pDy3", "c");
  Select(eTableLateral, 1, 3);
  // The right click opens the menu, which is hidden again before its action is triggered directly.
  // The rows 1 to 3 must survive the click, or the copy would not hold all three values.
  dialog_.RightClick(eTableLateral, 2);  // inside the selection: kept
  dialog_.EditMenu().hide();
  dialog_.CopyAction().trigger();
  EXPECT_EQ(windows_.clipboard, "a\rb\rc");
  dialog_.RightClick(eTableLateral, 6);  // outside: that row alone
  dialog_.EditMenu().hide();
  EXPECT_EQ(dialog_.CoefficientView(eTableLateral).currentIndex().row(), 6);
  dialog_.RightClick(eTableLateral, -1);  // below the last row: nothing changes, nothing fails
  dialog_.EditMenu().hide();
  EXPECT_EQ(dialog_.CoefficientView(eTableLateral).currentIndex().row(), 6);
  EXPECT_EQ(dialog_.ServedTable(), eTableLateral);
  // Ctrl+C in the aligning table serves the aligning table, whatever the menu served last.
  Set("qBz1", "9");
  dialog_.CoefficientView(eTableAligning).setCurrentIndex(dialog_.Coefficients(eTableAligning).index(0, 1));
  QTest::keyClick(&dialog_.CoefficientView(eTableAligning), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(dialog_.ServedTable(), eTableAligning);
  EXPECT_EQ(windows_.clipboard.substr(0, 2), "9\r");
  // The separators stand between the values, so 24 of them mean 25 rows: the whole aligning
  // column.
  EXPECT_EQ(std::count(windows_.clipboard.begin(), windows_.clipboard.end(), '\r'), 24);
}

TEST_F(TyreModelDialogTest, PasteFromTheCurrentRowDown) {
  Choose(eMF50);
  struct Case {
    const char* what;
    std::string clipboard;
    int row;
    int answer;  // to the overflow prompt (0: none expected)
    Lines first;  // the lateral table's first values afterwards
    int rowsChanged;
  };
  // The table has 18 rows, so from row 16 there is room for two lines and a third brings up the
  // prompt. Cancel changes nothing. OK starts again at the top and clears the rows that get no
  // line: three lines give 1, 2, 3 and 15 empty cells, hence 18 changed rows. Of 25 lines the
  // first 18 are used and the rest are dropped.
  const Case cases[] = {
      {"CR LF lines at row 0", "0.5\r\n1.2\r\n0.9\r\n", 0, 0, {"0.5", "1.2", "0.9", "x"}, 3},
      {"CR lines at row 2", "0.5\r1.2", 2, 0, {"x", "x", "0.5", "1.2", "x"}, 2},
      {"a spreadsheet row gives its last field", "pCy1\t1.3\rpDy1\t\t0.9", 0, 0, {"1.3", "0.9", "x"}, 2},
      {"more lines than rows below: Cancel", "1\r2\r3", 16, 2, {"x", "x"}, 0},
      {"more lines than rows below: OK", "1\r2\r3", 16, 1, {"1", "2", "3", ""}, 18},
      {"25 lines into 18 rows", [] {
         std::string t;
         for (int i = 1; i <= 25; ++i) t += std::to_string(i) + "\r\n";
         return t;
       }(), 0, 1, {"1", "2", "3", "4"}, 18},
      {"no text", "", 0, 0, {"x", "x"}, 0},
      {"a lone line feed", "\n", 0, 0, {"x", "x"}, 0},
  };
  for (const Case& c : cases) {
    // A filler that no clipboard text contains, so every cell that the paste wrote or cleared can
    // be counted by no longer being x.
    for (int r = 0; r < 18; ++r) dialog_.Coefficients(eTableLateral).SetValue(r, "x");
    host_.boxes.clear();
    host_.answer = c.answer;
    windows_.clipboard = c.clipboard;
    dialog_.CoefficientView(eTableLateral).setCurrentIndex(dialog_.Coefficients(eTableLateral).index(c.row, 1));
    QTest::keyClick(&dialog_.CoefficientView(eTableLateral), Qt::Key_V, Qt::ControlModifier);
    const Lines values = Values(eTableLateral);
    EXPECT_EQ(Lines(values.begin(), values.begin() + static_cast<long>(c.first.size())), c.first) << c.what;
    // Only the overflow cases answered with OK reach the last row. The length tells them apart:
    // the three short lines leave it cleared, the 25 lines end there with the 18th.
    if (c.answer == 1) {
      EXPECT_EQ(values[17], c.clipboard.size() > 10 ? "18" : "") << c.what;
    }
    int changed = 0;
    for (const std::string& v : values) changed += v != "x";
    EXPECT_EQ(changed, c.rowsChanged) << c.what;
    EXPECT_EQ(host_.boxes.size(), c.answer != 0 ? 1u : 0u) << c.what;
    if (c.answer != 0) {
      EXPECT_EQ(host_.boxes[0].style, 49);
      EXPECT_EQ(host_.boxes[0].prompt,
                "The Clipboard contains more rows of data than will fit in the table if starting at the current "
                "cell.\rData will be pasted into the entire table, starting at the top.\rAny current data will be "
                "cleared.\r\rContinue?");
    }
  }
}

TEST_F(TyreModelDialogTest, APastedValueIsShownRoundedAndKeptAsPasted) {
  Choose(eMF50);
  // One value to be rounded, one so small that it is shown as 0, one that is no number and is
  // shown unchanged, and one that needs no rounding.
  windows_.clipboard = "1867.44809139443\r-1.13686837721616E-13\rabc\r0.5";
  CoefficientColumnModel& m = dialog_.Coefficients(eTableLateral);
  dialog_.CoefficientView(eTableLateral).setCurrentIndex(m.index(0, 1));
  QTest::keyClick(&dialog_.CoefficientView(eTableLateral), Qt::Key_V, Qt::ControlModifier);
  const char* const shown[] = {"1867.45", "0", "abc", "0.5"};
  for (int r = 0; r < 4; ++r) EXPECT_EQ(m.index(r, 1).data(Qt::DisplayRole).toString().toStdString(), shown[r]) << r;
  // What an edit starts from, what a copy gives and what the import reads is the text as pasted.
  EXPECT_EQ(m.index(0, 1).data(Qt::EditRole).toString().toStdString(), "1867.44809139443");
  // The cell shows 0, yet the tiny number is still there in full, so a later copy cannot turn it
  // into a real zero.
  EXPECT_EQ(m.Value(1), "-1.13686837721616E-13");
  Select(eTableLateral, 0, 1);
  dialog_.GridCopy(eTableLateral);
  EXPECT_EQ(windows_.clipboard, "1867.44809139443\r-1.13686837721616E-13");
}

TEST_F(TyreModelDialogTest, CountLinesOfClipboardTexts) {
  // A line end closes a line and does not open another, so a and a CR are one line and two CRs are
  // two. CR LF counts once, and a line feed alone counts as no line.
  const std::pair<std::string, int32_t> cases[] = {
      {"", 0}, {"\n", 0}, {"a", 1}, {"a\r", 1}, {"a\rb", 2}, {"a\r\nb\r\n", 2}, {"\r\r", 2}, {"a\r\n", 1},
  };
  for (const auto& [text, lines] : cases) EXPECT_EQ(frmTyreModel::CountLines(text), lines) << text;
}

TEST_F(TyreModelDialogTest, ClearContentsOfTheColumnOrTheSelection) {
  Choose(eMF52);
  Set("R0", "0.3");
  // With a single cell current, the command clears the whole column, scaling factors included,
  // which leaves 20 empty cells.
  dialog_.CoefficientView(0).setCurrentIndex(dialog_.Coefficients(0).index(4, 1));
  dialog_.RightClick(0, 4);
  dialog_.EditMenu().hide();
  dialog_.ClearContentsAction().trigger();
  EXPECT_EQ(Values(0), Lines(20, ""));
  // Brings the scaling factors back to 1, so the next step starts from known values. With rows 2
  // to 4 selected only those are emptied, and row 5 still reads 1.
  dialog_.ClearButton().click();
  Select(0, 2, 4);
  dialog_.ClearContents(0);
  const Lines v = Values(0);
  EXPECT_EQ(Lines(v.begin(), v.begin() + 6), (Lines{"", "", "", "", "", "1"}));
  EXPECT_EQ(dialog_.Coefficients(0).Name(2), "LFz0");
}

TEST_F(TyreModelDialogTest, EveryTextFitsAtTheDefaultFontAndALargerOne) {
  for (const double scale : {1.0, 1.25}) {
    // Made anew in each pass, before the texts are entered and measured, so that the layout is
    // judged with the font of that pass.
    editor_testing::ScaledFont font(scale);
    Choose(eMF61);
    Lateral();
    Set("pDy1", "1867.4480914");  // a value of twelve characters reads whole
    const char* slip[3] = {"-12.5", "12.5", "0.25"};
    const char* load[3] = {"1000", "12000.5", "250"};
    const char* camber[3] = {"-4", "4", "0.5"};
    SetRanges(slip, load, camber);
    const char* name = scale == 1.0 ? "frmTyreModel" : "frmTyreModel-larger-font";
    EXPECT_EQ(editor_testing::ExpectTextsFitOnEveryPage(dialog_, name), 1);
    dialog_.hide();
  }
}

TEST_F(TyreModelDialogTest, PicturesOfEachVersion) {
  const QString folder = QDir::current().absoluteFilePath("tyremodel-pictures");
  QDir().mkpath(folder);
  for (int v = 0; v < 4; ++v) {
    Choose(v);
    Lateral();
    ValidRanges();
    Select(eTableLateral, 1, 2);
    QImage picture;
    // The picture is taken during the showing, after the pending layout and paint events have been
    // handled. If the callback never ran, the image would stay null and the check after Raise()
    // would stop the test.
    windows_.onDialog = [&picture](QDialog& d) {
      d.show();
      QApplication::processEvents();
      picture = d.grab().toImage();
      d.hide();
      return QDialog::Rejected;
    };
    dialog_.Raise();
    ASSERT_FALSE(picture.isNull());
    // grab() gives device pixels and size() logical ones, so this equality holds at a device pixel
    // ratio of 1.
    EXPECT_EQ(picture.size(), dialog_.size());
    const QString path = folder + QString("/frmTyreModel-%1.png").arg(v);
    EXPECT_TRUE(picture.save(path)) << path.toStdString();
  }
}

}  // namespace
