// The aero module editor in the host: values and modifiers (x 100) kept exactly unless typed, fixed or
// map coefficients, the wing and offset boxes that keep their typed text while the totals follow, spin
// steps, the map's reference angle, the trim component and its list and grid selections, the messages
// for missing and unreadable files, Cancel leaving everything as it was, and pictures of both tabs.
#include "EditorTestSupport.h"
#include "EditorPictures.h"
#include "AeroEditorsSupport.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

#include <fstream>

#include "editors/framework/NumberBox.h"
#include "editors/framework/SpinButton.h"
#include "editors/framework/frmInput.h"
#include "editors/vehicle/AeroTrimGridModel.h"
#include "editors/vehicle/InputAero.h"
#include "editors/vehicle/InputAeroTrimGrid.h"
#include "platform/NumberText.h"
#include "vehicle/Aero.h"
#include "vehicle/AeroTrimSet.h"
#include "vehicle/AeroVariable.h"

namespace {

using namespace velmoraui::editors;
using namespace aero_testing;
using editor_testing::EditorTest;

// Writes map and trim files into a scratch folder, fills an aero that outlives the dialog, and
// lets each test open the editor on it. Edits land in the dialog's edit copy, which Copy() reads,
// while aero_ keeps its own values until EditCommit, so a test can compare the two. Settings made
// on aero_ must therefore come before Open().
class AeroEditorTest : public EditorTest {
protected:
  AeroEditorTest() : dialog_(env_) {
    // The files exist before a test opens the editor, because the component lists are filled from
    // them. The two maps differ in reference angle, 3.5 and 1, so the wing box tells which one was
    // loaded.
    EXPECT_TRUE(Map(5, 4, 3.5)->DataWrite(scratch_.File("front.ext")));
    EXPECT_TRUE(Map(4, 4, 1.0)->DataWrite(scratch_.File("Other.EXT")));
    EXPECT_TRUE(Trims({Item("Gurney", 0.05, 0.01, 0.002), Item("flap", 0.02, 0.03, 0.001)})->DataWrite(scratch_.File("trims.trm")));
    EXPECT_TRUE(Trims({Item("Dive plane", 0.04, 0, 0.003)})->DataWrite(scratch_.File("nonesuch.TRM")));
    // Both broken files have a proper name but contents that do not load, so they appear as
    // choices and fail when chosen.
    std::ofstream(scratch_.File("broken.trm")) << "TRIM 9.9\n";
    std::ofstream(scratch_.File("broken.ext")) << "not a map\n";
    aero_.SetEnvironment(&engine_);
    // It has more digits than the box shows (1.235), so storing the rounded text would change the
    // value and be noticed.
    aero_.SetRefArea(1.23456);
    aero_.SetFixedCx(0.9);
  }

  InputAero& Open() {
    // EXPECT is used because the ASSERT macros return without a value, which a function returning
    // a reference cannot do.
    EXPECT_TRUE(dialog_.Prepare(aero_, 0, eInputModeModule));
    auto& editor = *dynamic_cast<InputAero*>(dialog_.Editor());
    editor.show();
    return editor;
  }
  // Fetches the edit copy from the dialog at each call, so an expectation sees what the editor has
  // stored by then, without a commit.
  velmora::Aero& Copy() { return *dynamic_cast<velmora::Aero*>(dialog_.EditCopy()); }
  // Empties the box and then sends one key at a time, so the editor reacts to each partial text
  // just as it does to a user. Typing "2.5" passes through "", "2" and "2.".
  static void Type(QLineEdit& box, const QString& text) {
    box.setFocus();
    box.selectAll();
    box.del();
    QTest::keyClicks(&box, text);
  }
  // Looks for the exact text, letter case included, so " none" needs its leading space. Setting
  // the index raises the list's change signal only when the index differs from the current one.
  static void Choose(QComboBox& list, const QString& text) {
    const int at = list.findText(text);
    ASSERT_GE(at, 0) << text.toStdString();
    list.setCurrentIndex(at);
  }
  // Gives the texts in the order the list shows them, which lets the tests check sorting as well
  // as content.
  static QStringList Texts(const QListWidget& list, bool selectedOnly = false) {
    QStringList out;
    for (int i = 0; i < list.count(); ++i)
      if (!selectedOnly || list.item(i)->isSelected()) out << list.item(i)->text();
    return out;
  }
  // Names are given without their file extensions. The refresh comes last because it loads the
  // components named just before it.
  void UseMapAndTrims() {
    aero_.SetIsFixedAero(false);
    aero_.SetAeroVariableComponentName("front");
    aero_.SetAeroTrimSetComponentName("trims");
    aero_.Refresh();
  }

  velmora::Aero aero_;
  frmInput dialog_;
};

TEST_F(AeroEditorTest, OpeningAndOkWithoutEditsKeepTheExactValues) {
  aero_.SetDragModifier(0.95);
  // One third has no exact decimal or binary form, so a round trip through the times-100 text of
  // the box would alter it.
  aero_.SetDownforceModifierFront(1.0 / 3);
  aero_.SetWTOffsetCx(0.1234567890123456);
  UseMapAndTrims();
  // Taken after the refresh, so that it describes the aero exactly as the dialog receives it.
  const std::string before = aero_.State();
  InputAero& e = Open();
  EXPECT_EQ(e.RefAreaBox().text(), "1.235");
  EXPECT_EQ(e.ModifierBox(3).text(), "95");
  EXPECT_EQ(e.AeromapList().currentText(), "front");
  EXPECT_EQ(e.TrimList().currentText(), "trims");
  // Opening refreshed, and a further refresh stores every box: none of them rounds what it shows.
  e.Refresh();
  ASSERT_TRUE(e.DataSet());
  EXPECT_EQ(Copy().State(), before);
  EXPECT_EQ(Copy().RefArea(), 1.23456);
  // The expected value is taken from a clone, so the check allows for whatever cloning does and
  // fails on any rounding added by the box.
  EXPECT_EQ(Copy().DownforceModifierFront(), aero_.Clone()->DownforceModifierFront());
  // The commit carries the copy back to aero_, whose state must still equal the one taken before
  // opening.
  EXPECT_TRUE(dialog_.EditCommit());
  EXPECT_EQ(aero_.State(), before);
}

TEST_F(AeroEditorTest, ModifiersAreShownTimesAHundredAndTypedValuesStoredAsFractions) {
  aero_.SetDragModifier(0.95);
  InputAero& e = Open();
  EXPECT_EQ(e.ModifierBox(3).text(), "95");
  EXPECT_EQ(e.ModifierBox(0).text(), "100");
  // Stored as 102.5 / 100 = 1.025. The division may be off in the last bits, hence the DOUBLE_EQ
  // below, while the unscaled area is compared exactly.
  Type(e.ModifierBox(3), "102.5");
  Type(e.RefAreaBox(), "1.5");
  // Text that is no number is stored as 0 and replaces the 0.9 set by the fixture.
  Type(e.CxBox(), "abc");
  ASSERT_TRUE(e.DataSet());
  EXPECT_DOUBLE_EQ(Copy().DragModifier(), 1.025);
  EXPECT_EQ(Copy().RefArea(), 1.5);
  EXPECT_EQ(Copy().FixedCx(), 0);
  // Spin steps of 1 %, with the arrows and the Up and Down keys.
  e.Spin(InputAero::eSpinLift).UpClick();
  EXPECT_EQ(e.ModifierBox(0).text(), "101");
  e.ModifierBox(1).setFocus();
  // The key goes to the box itself and takes 100 to 99, stored as 0.99, which shows that the arrow
  // keys step the box without the spin button.
  QTest::keyClick(&e.ModifierBox(1), Qt::Key_Down);
  EXPECT_EQ(e.ModifierBox(1).text(), "99");
  ASSERT_TRUE(e.DataSet());
  EXPECT_DOUBLE_EQ(Copy().DownforceModifier(), 1.01);
  EXPECT_DOUBLE_EQ(Copy().DownforceModifierFront(), 0.99);
}

TEST_F(AeroEditorTest, FixedOrMapCoefficients) {
  UseMapAndTrims();
  InputAero& e = Open();
  EXPECT_TRUE(e.VariableOption().isChecked());
  EXPECT_FALSE(e.AeroVarFrame().isHidden());
  EXPECT_TRUE(e.CzBox().isHidden());
  // The click swaps the visible boxes at once, before anything is stored.
  e.FixedOption().click();
  EXPECT_TRUE(e.AeroVarFrame().isHidden());
  EXPECT_FALSE(e.CzBox().isHidden());
  // Fixed stores no map, whatever the list shows.
  ASSERT_TRUE(e.DataSet());
  EXPECT_TRUE(Copy().IsFixedAero());
  EXPECT_EQ(Copy().AeroVariableComponentName(), "");
  // The list keeps its choice although the stored name is now empty, so what is shown and what is
  // stored differ on purpose in fixed mode.
  EXPECT_EQ(e.AeromapList().currentText(), "front");
}

TEST_F(AeroEditorTest, TheWingAndOffsetBoxesKeepTheirTypingWhileTheTotalsFollow) {
  UseMapAndTrims();
  InputAero& e = Open();
  EXPECT_EQ(e.TotalOffset(0).text().toStdString(), platform::FormatNumber(Copy().OffsetCzf(), "0.000"));
  // "2." stays as typed with the caret after the point, and 2.5 is what is stored.
  Type(e.FrontWingBox(), "2.");
  EXPECT_EQ(e.FrontWingBox().text(), "2.");
  EXPECT_EQ(e.FrontWingBox().cursorPosition(), 2);
  QTest::keyClicks(&e.FrontWingBox(), "5");
  EXPECT_EQ(e.FrontWingBox().text(), "2.5");
  EXPECT_EQ(Copy().FrontWingAngle(), 2.5);
  // The wing's delta is (2.5 - 3.5) x 0.01 on Czf; the offset box adds its own, and the totals follow.
  const double wing = Copy().OffsetCzf();
  Type(e.OffsetBox(0), "0.1");
  EXPECT_EQ(e.OffsetBox(0).text(), "0.1");
  EXPECT_NEAR(Copy().OffsetCzf(), wing + 0.1, 1e-12);
  EXPECT_EQ(e.TotalOffset(0).text().toStdString(), platform::FormatNumber(wing + 0.1, "0.000"));
  // A lone minus sign is not yet a number, but it has to survive the refresh or no negative offset
  // could be typed.
  Type(e.OffsetBox(2), "-");
  EXPECT_EQ(e.OffsetBox(2).text(), "-");
  EXPECT_EQ(e.OffsetBox(2).cursorPosition(), 1);
  // The wing spin: 0.5 degree, also on text that is no number.
  e.FrontWingBox().setText("2");
  e.Spin(InputAero::eSpinFrontWing).UpClick();
  EXPECT_EQ(e.FrontWingBox().text(), "2.5");
  // Text that is no number counts as 0, so one step up gives 0.5, and the Up key then gives 1.
  e.FrontWingBox().setText("x");
  e.Spin(InputAero::eSpinFrontWing).UpClick();
  EXPECT_EQ(e.FrontWingBox().text(), "0.5");
  e.FrontWingBox().setFocus();
  QTest::keyClick(&e.FrontWingBox(), Qt::Key_Up);
  EXPECT_EQ(e.FrontWingBox().text(), "1");
  EXPECT_EQ(Copy().FrontWingAngle(), 1);
}

TEST_F(AeroEditorTest, AChosenMapSetsTheWingToItsReferenceAngleAndAnUnreadableOneIsRefused) {
  aero_.SetIsFixedAero(false);
  InputAero& e = Open();
  EXPECT_EQ(e.AeromapList().currentText(), " none");
  const QStringList entries = [&e] {
    QStringList out;
    for (int i = 0; i < e.AeromapList().count(); ++i) out << e.AeromapList().itemText(i);
    return out;
  }();
  // The leading space sorts " none" first, and capitals come before small letters. The unreadable
  // map is listed too, so filling the list does not depend on loading the files.
  EXPECT_EQ(entries, (QStringList{" none", "Other", "broken", "front"}));
  // Choosing a map overwrites the wing angle with the map's reference angle, so the wing starts
  // with no delta: (3.5 - 3.5) x 0.01 = 0.
  Choose(e.AeromapList(), "front");
  EXPECT_EQ(e.FrontWingBox().text(), "3.5");
  EXPECT_EQ(Copy().AeroVariableComponentName(), "front");
  EXPECT_EQ(Copy().FrontWingAngle(), 3.5);
  EXPECT_EQ(Copy().AeroVariable().FrontWingAngleRef(), 3.5);
  Choose(e.AeromapList(), "broken");
  EXPECT_TRUE(Shown("Unable to load Aero Variable broken"));
  // After the refusal the list goes back to the last map that loaded, so list and stored name keep
  // agreeing.
  EXPECT_EQ(e.AeromapList().currentText(), "front");
  EXPECT_EQ(Copy().AeroVariableComponentName(), "front");
  // A map whose extension is in capitals is read too.
  Choose(e.AeromapList(), "Other");
  EXPECT_EQ(e.FrontWingBox().text(), "1");
  EXPECT_EQ(Copy().AeroVariableComponentName(), "Other");
}

TEST_F(AeroEditorTest, TrimComponentsAndTheirLists) {
  InputAero& e = Open();
  Choose(e.TrimList(), "trims");
  // The file holds Gurney before flap. The list sorts without regard to letter case; a
  // case-sensitive sort would put the capital G first.
  EXPECT_EQ(Texts(e.TrimItems()), (QStringList{"flap", "Gurney"}));
  EXPECT_EQ(Copy().AeroTrimSetComponentName(), "trims");
  // A name that merely contains "none" is a trim component like any other.
  Choose(e.TrimList(), "nonesuch");
  EXPECT_EQ(Texts(e.TrimItems()), (QStringList{"Dive plane"}));
  EXPECT_EQ(Copy().AeroTrimSetComponentName(), "nonesuch");
  // A file that cannot be read leaves the lists and the component as they were.
  Choose(e.TrimList(), "broken");
  EXPECT_TRUE(Shown("Unable to load Aero Trim Set broken"));
  EXPECT_EQ(e.TrimList().currentText(), "nonesuch");
  EXPECT_EQ(Texts(e.TrimItems()), (QStringList{"Dive plane"}));
  EXPECT_EQ(Copy().AeroTrimSetComponentName(), "nonesuch");
  // Choosing no component empties the item list at once, and the stored name becomes empty rather
  // than the text " none".
  Choose(e.TrimList(), " none");
  EXPECT_EQ(e.TrimItems().count(), 0);
  ASSERT_TRUE(e.DataSet());
  EXPECT_EQ(Copy().AeroTrimSetComponentName(), "");
}

TEST_F(AeroEditorTest, NamesInAnotherLetterCaseAreStoredAsTheFilesAreNamed) {
  aero_.SetIsFixedAero(false);
  aero_.SetAeroVariableComponentName("OTHER");
  aero_.SetAeroTrimSetComponentName("Trims");
  // A throw is swallowed here because the names must stay on the aero as typed for the editor to
  // match them to the files.
  try {
    aero_.Refresh();  // the aero itself finds neither
  } catch (...) {
  }
  InputAero& e = Open();
  EXPECT_EQ(e.AeromapList().currentText(), "Other");
  EXPECT_EQ(e.TrimList().currentText(), "trims");
  EXPECT_EQ(Copy().AeroVariableComponentName(), "Other");
  EXPECT_EQ(Copy().AeroTrimSetComponentName(), "trims");
  EXPECT_EQ(Texts(e.TrimItems()), (QStringList{"flap", "Gurney"}));
  // The count shows that the trim set itself was loaded under the corrected name, not just that
  // the name was replaced.
  EXPECT_EQ(Copy().AeroTrimSet().TrimListCount(), 2);
  // A difference in letter case is settled silently, without a missing-file message.
  EXPECT_TRUE(host_.boxes.empty());
}

TEST_F(AeroEditorTest, ListAndGridSelectionsChangeTheTotals) {
  UseMapAndTrims();
  aero_.SetAeroTrimListSelections(Names({"GURNEY"}));
  // Low~Steep is grid pair (1, 2). The model has two title rows and columns in front, so the pair
  // sits in cell (2, 3).
  aero_.SetAeroTrimGridSelections(Names({"Low~Steep"}));
  aero_.Refresh();
  InputAero& e = Open();
  // Found in any letter case.
  EXPECT_EQ(Texts(e.TrimItems(), true), (QStringList{"Gurney"}));
  EXPECT_EQ(Texts(e.SelectedItems()), (QStringList{"Gurney"}));
  EXPECT_TRUE(e.TrimGrid().Model().Ticked(2, 3));
  // Stored as the trim set names it, so that the aero applies it: 0.05 of Gurney, 0.3 of Low~Steep and
  // the wing's (0 - 3.5) x 0.01.
  EXPECT_EQ(Elements(Copy().AeroTrimListSelections()), (std::vector<std::string>{"", "Gurney"}));
  // The sum is 0.05 + 0.3 - 0.035 = 0.315. Selecting flap makes it 0.335, and ticking High~Flat
  // 0.835.
  const double before = Copy().OffsetCzf();
  EXPECT_NEAR(before, 0.05 + 0.3 - 0.035, 1e-12);
  e.TrimItems().item(0)->setSelected(true);  // flap
  EXPECT_NEAR(Copy().OffsetCzf(), before + 0.02, 1e-12);
  EXPECT_EQ(Elements(Copy().AeroTrimListSelections()), (std::vector<std::string>{"", "flap", "Gurney"}));
  // A tick on the grid's pair High~Flat refreshes the totals; one on the unavailable pair is taken back.
  AeroTrimGridModel& grid = e.TrimGrid().Model();
  EXPECT_TRUE(grid.setData(grid.index(3, 2), Qt::Checked, Qt::CheckStateRole));
  EXPECT_NEAR(Copy().OffsetCzf(), before + 0.02 + 0.5, 1e-12);
  // Cell (3, 3) is pair (2, 2), High~Steep, which Trims() marks as not available, so its 0.7 must
  // not reach the total.
  EXPECT_FALSE(grid.setData(grid.index(3, 3), Qt::Checked, Qt::CheckStateRole));
  // Selections come row by row, not in the order of ticking, and element 0 is an empty text.
  EXPECT_EQ(Elements(Copy().AeroTrimGridSelections()), (std::vector<std::string>{"", "Low~Steep", "High~Flat"}));
  EXPECT_EQ(e.TotalOffset(0).text().toStdString(), platform::FormatNumber(Copy().OffsetCzf(), "0.000"));
}

TEST_F(AeroEditorTest, MissingFilesAndItemsAreNamed) {
  aero_.SetIsFixedAero(false);
  aero_.SetAeroVariableComponentName("gone");
  aero_.SetAeroTrimSetComponentName("lost");
  try {
    aero_.Refresh();
  } catch (...) {
  }
  Open();
  EXPECT_TRUE(Shown("Could not find Aero Variable file: gone which is specified in the Aerodynamic data setup form."));
  EXPECT_TRUE(Shown("Could not find Aero Trim file: lost which is specified in the Aerodynamic data setup form."));
  // Both missing names are dropped at the next store.
  EXPECT_EQ(Copy().AeroVariableComponentName(), "");
  EXPECT_EQ(Copy().AeroTrimSetComponentName(), "");

  // Clears the messages of the first part so that the count below covers the second aero alone.
  host_.boxes.clear();
  velmora::Aero second;
  second.SetEnvironment(&engine_);
  second.SetAeroTrimSetComponentName("trims");
  // One known name stands between two unknown ones, so the test sees that both are reported in
  // order and the known one stays selected.
  second.SetAeroTrimListSelections(Names({"Wing", "flap", "Skirt"}));
  second.Refresh();
  ASSERT_TRUE(dialog_.Prepare(second, 0, eInputModeModule));
  const auto& e = *dynamic_cast<InputAero*>(dialog_.Editor());
  // The two missing items share one message instead of raising one each.
  ASSERT_EQ(host_.boxes.size(), 1u);
  EXPECT_EQ(host_.boxes[0].prompt,
            "The following trim list items were previously selected but could not be found in the Aero Trim "
            "component:\r\tWing\r\tSkirt\r\rThey will be removed from the selection list.\r\rThis can happen if you "
            "have edited the Aero Trim component since the selection was made.");
  EXPECT_EQ(host_.boxes[0].style, 64);
  EXPECT_EQ(Elements(Copy().AeroTrimListSelections()), (std::vector<std::string>{"", "flap"}));
  EXPECT_EQ(Texts(e.SelectedItems()), (QStringList{"flap"}));
}

TEST_F(AeroEditorTest, CancelAfterEditsLeavesTheAeroItsMapAndItsTrimSetAsTheyWere) {
  UseMapAndTrims();
  aero_.SetAeroTrimGridSelections(Names({"Low~Flat"}));
  aero_.Refresh();
  // The three states are taken separately because the edits below touch the aero, its map and its
  // trim set, and each must be unchanged afterwards.
  const std::string aero = aero_.State(), map = aero_.AeroVariable().State(), trims = aero_.AeroTrimSet().State();
  InputAero& e = Open();
  Type(e.OffsetBox(1), "0.3");
  Type(e.ModifierBox(2), "80");
  e.TrimItems().item(1)->setSelected(true);
  AeroTrimGridModel& grid = e.TrimGrid().Model();
  // This ticks pair (1, 2) in the editor. The last expectation finds the same pair unticked in the
  // aero's own trim set, so the editor must work on separate items.
  ASSERT_TRUE(grid.setData(grid.index(2, 3), Qt::Checked, Qt::CheckStateRole));
  // The components are swapped after the other edits, so Cancel is tested against replaced
  // components as well as changed values.
  Choose(e.AeromapList(), "Other");
  Choose(e.TrimList(), "nonesuch");
  host_.answer = 6;  // leave without committing
  EXPECT_TRUE(dialog_.CloseRequested());
  EXPECT_FALSE(dialog_.WasEdited());
  EXPECT_EQ(aero_.State(), aero);
  EXPECT_EQ(aero_.AeroVariable().State(), map);
  EXPECT_EQ(aero_.AeroTrimSet().State(), trims);
  EXPECT_TRUE(aero_.AeroTrimSet().TrimGridItems()(1, 1)->IsSelected());
  EXPECT_FALSE(aero_.AeroTrimSet().TrimGridItems()(1, 2)->IsSelected());
}

TEST_F(AeroEditorTest, PicturesOfBothTabs) {
  UseMapAndTrims();
  aero_.SetAeroTrimListSelections(Names({"flap"}));
  aero_.SetAeroTrimGridSelections(Names({"High~Flat"}));
  aero_.SetDescription("Low downforce");
  aero_.Refresh();
  InputAero& e = Open();
  // The result is the number of pictures saved, one for each of the two tabs.
  EXPECT_EQ(editor_testing::SaveTabPictures(dialog_, e.Tabs(), "InputAero"), 2);
}

}  // namespace

namespace {

// One dialog is prepared for three kinds of component in turn, and each time it must switch to the
// matching editor and help topic.
TEST_F(AeroEditorTest, TheAeroEditorsAreMadeByTheHostWithTheirHelpTopics) {
  velmora::AeroTrimSet trims;
  velmora::AeroVariable map;
  const struct {
    velmora::DataComponent* object;
    int32_t help;
    const char* name;
  } cases[] = {{&aero_, 1170, "Aerodynamic Module"}, {&trims, 1190, "Trim Component"}, {&map, 1193, "AeroVariable Component"}};
  for (const auto& c : cases) {
    // Cleared for each case, since the comparison below expects exactly one topic from one press
    // of F1.
    windows_.helpIds.clear();
    ASSERT_TRUE(dialog_.Prepare(*c.object, 0, eInputModeModule)) << c.name;
    EXPECT_EQ(dialog_.Editor()->Name(), c.name);
    dialog_.show();
    QTest::keyClick(&dialog_, Qt::Key_F1);
    EXPECT_EQ(windows_.helpIds, (std::vector<int32_t>{c.help})) << c.name;
  }
}

}  // namespace
