// The tyre set editor: the tyre file lists (".td1" in any case, ".stt" for the external model from
// interface 210), right-hand corners that follow the left ones unless asymmetric, toe-in steps, a
// missing tyre file, the grip boxes and their formats, and a picture of both tabs.
#include "EditorTestSupport.h"
#include "EditorPictures.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <fstream>

#include "editors/framework/NumberBox.h"
#include "editors/framework/SpinButton.h"
#include "editors/framework/frmInput.h"
#include "editors/vehicle/InputTyreSet.h"
#include "vehicle/Tyre.h"
#include "vehicle/TyreSet.h"

namespace {

using namespace velmoraui::editors;
using editor_testing::EditorTest;

// Each test opens the editor inside a frmInput dialog, works its controls, calls DataSet and
// usually reads the outcome from the dialog's edit copy, not from the set it passed in. Corners
// are numbered 4 to 7, with 4 and 6 on the left and 5 and 7 their right-hand partners; axles are 1
// and 2. Files, options and modes are put in place before Open, so that the editor is built from
// them.
class TyreSetTest : public EditorTest {
protected:
  // Writes one sample tyre under three names of mixed case, and a state file holding a single
  // word, since the list tests need no more than its name.
  TyreSetTest() : dialog_(env_) {
    auto tyre = velmora::Tyre::CreateSampleTyre();
    for (const char* name : {"soft.td1", "HARD.TD1", "medium.td1"}) EXPECT_TRUE(tyre->DataWrite(scratch_.File(name)));
    std::ofstream(scratch_.File("wet.stt")) << "state";
  }

  // Loads the set into the shared dialog and returns the editor inside it. The check is an EXPECT
  // because gtest's ASSERT macros work only in functions that return void. A second call changes
  // what Copy reads, so finish with one set before opening the next.
  InputTyreSet& Open(velmora::TyreSet& set) {
    EXPECT_TRUE(dialog_.Prepare(set, 0, eInputModeModule));
    auto& editor = *dynamic_cast<InputTyreSet*>(dialog_.Editor());
    editor.show();
    return editor;
  }
  /// A tyre set finds its tyre files in the project folder of the environment it is wired with, as the
  /// event's own set does.
  void Wire(velmora::TyreSet& set) { set.SetEnvironment(&engine_); }
  velmora::TyreSet& Copy() { return *dynamic_cast<velmora::TyreSet*>(dialog_.EditCopy()); }
  static QStringList Entries(QComboBox& list) {
    QStringList entries;
    for (int i = 0; i < list.count(); ++i) entries << list.itemText(i);
    return entries;
  }
  // Sends real key presses, because setText does not emit Qt's textEdited signal and would not
  // stand for a user's typing.
  static void Type(QLineEdit& box, const QString& text) {
    box.selectAll();
    box.del();
    QTest::keyClicks(&box, text);
  }

  frmInput dialog_;
};

TEST_F(TyreSetTest, ListsOfferTheTyreFilesOfEitherCase) {
  velmora::TyreSet set;
  Wire(set);
  InputTyreSet& e = Open(set);
  EXPECT_EQ(Entries(e.TyreList(6)), (QStringList{" none", "HARD", "medium", "soft"}));
  EXPECT_EQ(e.TyreList(6).currentText(), " none");
  EXPECT_EQ(InputTyreSet::TyreFilePattern(false, 210), "*.td1");
  EXPECT_EQ(InputTyreSet::TyreFilePattern(true, 200), "*.td1");
  EXPECT_EQ(InputTyreSet::TyreFilePattern(true, 210), "*.stt");
  set.SetAltTyreUse(true);
  // The .stt list needs both conditions, the external model in use and interface 210; at 200 the
  // pattern above stays *.td1.
  env_.altTyreInterfaceVersion = [] { return 210; };
  InputTyreSet& external = Open(set);
  EXPECT_EQ(Entries(external.TyreList(4)), (QStringList{" none", "wet"}));
}

TEST_F(TyreSetTest, RightSideFollowsTheLeftUnlessAsymmetric) {
  velmora::TyreSet set;
  Wire(set);
  InputTyreSet& e = Open(set);
  EXPECT_FALSE(e.TyreList(5).isEnabled());
  EXPECT_FALSE(e.ToeInBox(7).isEnabled());
  EXPECT_FALSE(e.ToeInSpin(7).isEnabled());
  e.TyreList(4).setCurrentIndex(e.TyreList(4).findText("soft"));
  EXPECT_EQ(e.TyreList(5).currentText(), "soft");
  Type(e.ToeInBox(6), "0.5");
  EXPECT_EQ(e.ToeInBox(7).text(), "0.5");
  ASSERT_TRUE(e.DataSet());
  EXPECT_EQ(Copy().TyreComponentName(5), "soft");
  EXPECT_EQ(Copy().ToeIn(7), 0.5);
  EXPECT_EQ(Copy().ToeIn(6), 0.5);

  app_.Asymmetric = true;
  InputTyreSet& a = Open(set);
  EXPECT_TRUE(a.TyreList(5).isEnabled());
  a.TyreList(4).setCurrentIndex(a.TyreList(4).findText("HARD"));
  EXPECT_EQ(a.TyreList(5).currentText(), " none");
  // The right-hand box takes a value of its own and the left one must stay at 0, so asymmetric
  // corners are not copied in this direction either.
  Type(a.ToeInBox(5), "-0.25");
  EXPECT_EQ(a.ToeInBox(4).text(), "0");
  ASSERT_TRUE(a.DataSet());
  EXPECT_EQ(Copy().ToeIn(5), -0.25);
  EXPECT_EQ(Copy().TyreComponentName(4), "HARD");
  EXPECT_EQ(Copy().TyreComponentName(5), "");
}

TEST_F(TyreSetTest, ToeInSteps) {
  velmora::TyreSet set;
  Wire(set);
  InputTyreSet& e = Open(set);
  // Starting from 0, three steps must read exactly 0.3, although adding 0.1 three times in binary
  // floating point gives 0.30000000000000004.
  for (const char* shown : {"0.1", "0.2", "0.3"}) {
    e.ToeInSpin(4).UpClick();
    EXPECT_EQ(e.ToeInBox(4).text(), shown);
  }
  e.ToeInBox(6).setText("0");
  e.ToeInSpin(6).DownButton().click();
  EXPECT_EQ(e.ToeInBox(6).text(), "-0.1");
  // Text that is no number counts as 0, so one step up gives 0.1.
  e.ToeInBox(6).setText("abc");
  e.ToeInSpin(6).UpClick();
  EXPECT_EQ(e.ToeInBox(6).text(), "0.1");
}

TEST_F(TyreSetTest, MissingTyreFileFallsBackToNoneAndIsNamed) {
  velmora::TyreSet shown;
  shown.SetTyreComponentName(4, "soft");
  InputTyreSet& e = Open(shown);
  EXPECT_EQ(e.TyreList(4).currentText(), "soft");
  // What the host's Open does: the same editor shows another set whose front left file is missing.
  velmora::TyreSet set;
  Wire(set);
  set.SetTyreComponentName(4, "gone");
  // EditObjectSet points the editor at this set itself, not at the dialog's copy, so the checks
  // after DataSet read set directly.
  e.EditObjectSet(set);
  ASSERT_TRUE(e.DataGet());
  e.Refresh();
  EXPECT_EQ(e.TyreList(4).currentText(), " none");
  EXPECT_TRUE(Shown("Could not find Tyre file: gone which is specified in the Tyre Set data setup form."));
  ASSERT_TRUE(e.DataSet());
  // The fallback is stored as well: once DataSet has run, the name gone is lost and the corner
  // holds the empty name that stands for none.
  EXPECT_EQ(set.TyreComponentName(4), "");
  EXPECT_EQ(set.TyreComponentName(5), "");
}

TEST_F(TyreSetTest, GripBoxesAndTheirFormats) {
  velmora::TyreSet set;
  Wire(set);
  set.SetCorneringDragFactor(0.125);
  set.SetGripModifierGlobal(1);
  set.SetGripModifierAxle(2, 0.98765);
  InputTyreSet& e = Open(set);
  EXPECT_EQ(e.DragBox().text(), "12.5");
  EXPECT_EQ(e.GripBox().text(), "100.0");
  ASSERT_TRUE(e.DataSet());
  // With 0.98765 on axle 2, equal states mean that an unedited box gives back its stored number
  // and not its rounded text.
  EXPECT_EQ(Copy().State(), set.State());
  set.SetCorneringDragFactor(0.12345);  // shown rounded, kept exact
  InputTyreSet& again = Open(set);
  EXPECT_EQ(again.DragBox().text(), "12.3");
  ASSERT_TRUE(again.DataSet());
  EXPECT_EQ(Copy().State(), set.State());
  Type(again.AxleGripBox(1), "95");
  // One step up from 12.3 lands on the whole percent 13, not on 13.3, so the stored factor is
  // 0.13.
  again.DragSpin().UpClick();
  ASSERT_TRUE(again.DataSet());
  EXPECT_DOUBLE_EQ(Copy().GripModifierAxle(1), 0.95);
  EXPECT_DOUBLE_EQ(Copy().CorneringDragFactor(), 0.13);
}

TEST_F(TyreSetTest, ManoeuvreModeHidesTheGripBoxesButStoresThem) {
  app_.AppMode = 2;
  velmora::TyreSet set;
  Wire(set);
  InputTyreSet& e = Open(set);
  // isHidden reports a widget's own hidden flag, so the result does not depend on which tab is in
  // front.
  EXPECT_TRUE(e.GeneralFrame().isHidden());
  EXPECT_TRUE(e.AxleGripFrame(1).isHidden());
  EXPECT_TRUE(e.AxleGripFrame(2).isHidden());
  // A hidden box still takes part in DataSet: 90 percent is stored as 0.9.
  e.GripBox().setText("90");
  ASSERT_TRUE(e.DataSet());
  EXPECT_DOUBLE_EQ(Copy().GripModifierGlobal(), 0.9);
}

TEST_F(TyreSetTest, PicturesOfBothTabs) {
  auto set = velmora::TyreSet::CreateSampleTyreSet();
  set->SetTyreComponentName(4, "soft");
  set->SetTyreComponentName(5, "soft");
  set->SetTyreComponentName(6, "HARD");
  set->SetTyreComponentName(7, "HARD");
  InputTyreSet& e = Open(*set);
  EXPECT_EQ(editor_testing::SaveTabPictures(dialog_, e.Tabs(), "InputTyreSet"), 2);
}

}  // namespace

namespace {

TEST_F(TyreSetTest, TyreEditorsHaveTheirHelpTopicsAndAccessKeys) {
  velmora::TyreSet set;
  Wire(set);
  auto tyre = velmora::Tyre::CreateSampleTyre();
  const std::pair<velmora::DataComponent*, int32_t> cases[] = {{&set, 1188}, {tyre.get(), 1199}};
  for (const auto& [object, id] : cases) {
    windows_.helpIds.clear();
    ASSERT_TRUE(dialog_.Prepare(*object, 0, eInputModeModule));
    dialog_.show();
    QTest::keyClick(&dialog_, Qt::Key_F1);
    EXPECT_EQ(windows_.helpIds, (std::vector<int32_t>{id}));
  }
}

TEST_F(TyreSetTest, AccessKeysReachTheirControls) {
  velmora::TyreSet set;
  Wire(set);
  // Alt+T reaches the front left tyre list through its label.
  ASSERT_TRUE(dialog_.Prepare(set, 0, eInputModeModule));
  dialog_.show();
  dialog_.activateWindow();
  // Keyboard focus and shortcuts work only in the active window, so the key presses have to wait
  // for it.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog_));
  auto& e = *dynamic_cast<InputTyreSet*>(dialog_.Editor());
  QTest::keyClick(&dialog_, Qt::Key_T, Qt::AltModifier);
  EXPECT_TRUE(e.TyreList(4).hasFocus());
  QTest::keyClick(&dialog_, Qt::Key_C, Qt::AltModifier);
  EXPECT_TRUE(e.DragBox().hasFocus());
  QTest::keyClick(&dialog_, Qt::Key_G, Qt::AltModifier);
  EXPECT_TRUE(e.GripBox().hasFocus());
}

}  // namespace

namespace {

TEST_F(TyreSetTest, ATyreFileThatCannotBeReadIsNamedAndNotCommitted) {
  std::ofstream(scratch_.File("broken.td1")) << "not a tyre file\n";
  velmora::TyreSet set;
  Wire(set);
  InputTyreSet& e = Open(set);
  // The list goes by file name alone, so the broken file can be chosen; it is DataSet that refuses
  // it, and the commit after it.
  e.TyreList(4).setCurrentIndex(e.TyreList(4).findText("broken"));
  EXPECT_FALSE(e.DataSet());
  EXPECT_TRUE(Shown("of the tyre files cannot be stored"));
  EXPECT_FALSE(dialog_.EditCommit());
  EXPECT_EQ(set.TyreComponentName(4), "");
}

}  // namespace
