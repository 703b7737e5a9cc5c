// The gearbox editor: a new gearbox's display, all ten change gears shown and stored, the ratio count's
// rules and the top gear's speeds, ratios as typed, the efficiency and time formats that must not round
// a value the user did not touch, the CVT switch, the spin buttons and the picture of the editor.
#include "EditorTestSupport.h"
#include "EditorPictures.h"
#include "TextFit.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>

#include "editors/framework/NumberBox.h"
#include "editors/framework/SpinButton.h"
#include "editors/framework/frmInput.h"
#include "editors/powertrain/InputGears.h"
#include "powertrain/Gearbox.h"

namespace {

using namespace velmoraui::editors;
using editor_testing::EditorTest;

// The same pattern as the engine tests: open a gearbox in dialog_, work the boxes, call DataSet,
// then read Copy(). The gearbox passed in stays as it was and serves as the reference.
class GearsTest : public EditorTest {
protected:
  GearsTest() : dialog_(env_) {}

  /// Opens the host on the gearbox and shows the editor.
  InputGears& Open(velmora::Gearbox& gearbox) {
    EXPECT_TRUE(dialog_.Prepare(gearbox, 0, eInputModeModule));
    auto& editor = *dynamic_cast<InputGears*>(dialog_.Editor());
    editor.show();
    return editor;
  }
  velmora::Gearbox& Copy() { return *dynamic_cast<velmora::Gearbox*>(dialog_.EditCopy()); }
  // The first key replaces the selected text, so the box is never empty in between. That matters
  // for boxes that react to each change, such as the number of ratios.
  static void Type(QLineEdit& box, const QString& text) {
    box.setFocus();
    box.selectAll();
    QTest::keyClicks(&box, text);
  }

  frmInput dialog_;
};

TEST_F(GearsTest, NewGearboxShowsSixRatiosOfOneToOne) {
  velmora::Gearbox gearbox;
  InputGears& e = Open(gearbox);
  EXPECT_EQ(e.RatioCountBox().text(), "6");
  // All ten rows are filled in, but those above the number of ratios are disabled. Their boxes
  // still show 1 and a ratio of 1.0000.
  for (int i = 1; i <= InputGears::kRows; ++i) {
    EXPECT_EQ(e.RowEnabled(i), i <= 6) << i;
    EXPECT_EQ(e.TeethInBox(i).text(), "1");
    EXPECT_EQ(e.RatioLabel(i).text(), "1.0000");
  }
  for (int k = InputGears::kFirstFixed; k <= InputGears::kLastFixed; ++k) EXPECT_EQ(e.RatioLabel(k).text(), "1.0000");
  EXPECT_EQ(e.EfficiencyBox().text(), "100");
  EXPECT_EQ(e.ChangeDelayBox().text(), "0.000");
  EXPECT_FALSE(dialog_.MenuAction("edit")->isVisible());
  EXPECT_EQ(e.FileSpec(), "GEARBOX files (*.GBX)|*.gbx");
  EXPECT_EQ(e.Name(), "Gearbox Module");
}

TEST_F(GearsTest, AllTenChangeGearsAreShownAndStored) {
  velmora::Gearbox gearbox;
  gearbox.SetChangeGearCount(10);
  // Each gear gets its own numbers, 11 to 20 teeth in and 39 to 30 out, so a row wired to the
  // wrong gear shows. Change times start at gear 2, there being no change up into gear 1.
  for (int i = 1; i <= 10; ++i) {
    gearbox.SetChangeGearTeethIn(i, 10 + i);
    gearbox.SetChangeGearTeethOut(i, 40 - i);
    gearbox.SetChangeUpRPM(i, 9000 + i);
    gearbox.SetChangeDownRPM(i, 5000 + i);
    if (i >= 2) gearbox.SetChangeTimes(i, 0.01 * i);
  }
  InputGears& e = Open(gearbox);
  EXPECT_EQ(e.RatioCountBox().text(), "10");
  EXPECT_TRUE(e.RowEnabled(10));
  EXPECT_EQ(e.TeethInBox(10).text(), "20");
  EXPECT_EQ(e.RatioLabel(9).text(), "1.6316");  // 31 / 19
  Type(e.TeethOutBox(10), "31");
  Type(e.UpRpmBox(9), "9500");
  ASSERT_TRUE(e.DataSet());
  EXPECT_EQ(Copy().ChangeGearCount(), 10);
  EXPECT_EQ(Copy().ChangeGearTeethOut(10), 31);
  EXPECT_EQ(Copy().ChangeUpRPM(9), 9500);
  EXPECT_EQ(Copy().ChangeTimes(10), 0.1);
  // Its neighbour in the same row was edited, and this speed must come back as it was.
  EXPECT_EQ(Copy().ChangeDownRPM(9), 5009);
}

// The boxes show fewer digits than the gearbox holds, 0.956 as 96 and 0.12345 as 0.123. Storing
// those texts would change the values, so a box the user left alone must give back its original
// number.
TEST_F(GearsTest, OkWithoutEditsLeavesTheStateAsItWas) {
  velmora::Gearbox gearbox;
  gearbox.SetDescription("Six-speed sequential with a long sixth");
  gearbox.SetMechanicalEfficiency(0.956);
  gearbox.SetChangeDelay(0.12345);
  gearbox.SetChangeTimes(3, 0.0654321);
  InputGears& e = Open(gearbox);
  EXPECT_EQ(e.EfficiencyBox().text(), "96");
  EXPECT_EQ(e.ChangeDelayBox().text(), "0.123");
  ASSERT_TRUE(e.DataSet());
  EXPECT_EQ(Copy().State(), gearbox.State());
  // A typed efficiency is taken as typed.
  Type(e.EfficiencyBox(), "95");
  ASSERT_TRUE(e.DataSet());
  EXPECT_DOUBLE_EQ(Copy().MechanicalEfficiency(), 0.95);
}

// The exception to leaving untouched values alone: a zero efficiency is shown as 100 and DataSet
// stores 1, without any edit by the user.
TEST_F(GearsTest, EfficiencyOfZeroOpensAsOneHundredPercent) {
  velmora::Gearbox gearbox;
  gearbox.SetMechanicalEfficiency(0);
  InputGears& e = Open(gearbox);
  EXPECT_EQ(e.EfficiencyBox().text(), "100");
  ASSERT_TRUE(e.DataSet());
  EXPECT_EQ(Copy().MechanicalEfficiency(), 1);
}

// The number is held between 1 and 10 as it is typed, and the rows are enabled to match at once,
// without waiting for OK.
TEST_F(GearsTest, RatioCountRules) {
  velmora::Gearbox gearbox;
  InputGears& e = Open(gearbox);
  const struct {
    const char* typed;
    const char* shown;
    int enabledRows;
  } cases[] = {{"12", "10", 10}, {"0", "1", 1}, {"-3", "1", 1}, {"4", "4", 4}, {"9", "9", 9}};
  // All cases run on one editor, so going from 1 to 4 and then to 9 also checks that disabled rows
  // come back.
  for (const auto& c : cases) {
    Type(e.RatioCountBox(), c.typed);
    EXPECT_EQ(e.RatioCountBox().text(), c.shown) << c.typed;
    for (int i = 1; i <= InputGears::kRows; ++i) EXPECT_EQ(e.RowEnabled(i), i <= c.enabledRows) << c.typed << " " << i;
  }
  // Cleared: the rows stay, and OK names the field and stores nothing.
  Type(e.RatioCountBox(), "5");
  e.RatioCountBox().clear();
  for (int i = 1; i <= InputGears::kRows; ++i) EXPECT_EQ(e.RowEnabled(i), i <= 5);
  // A valid edit made while the number of ratios is empty. It must not reach the copy, which shows
  // that the check comes before any value is written.
  Type(e.TeethInBox(1), "7");
  EXPECT_FALSE(e.DataSet());
  EXPECT_TRUE(Shown("Number of ratios"));
  EXPECT_EQ(Copy().ChangeGearTeethIn(1), 1);
  EXPECT_FALSE(dialog_.EditCommit());
}

TEST_F(GearsTest, TopGearUpSpeedFollowsTheSetting) {
  velmora::Gearbox gearbox;
  gearbox.SetChangeGearCount(5);
  for (const bool separate : {false, true}) {
    // Set before Open in each round, so that the editor is built under the setting being tested.
    app_.AllowSeparateTopGearMaxRPM = separate;
    InputGears& e = Open(gearbox);
    EXPECT_EQ(e.UpRpmBox(5).isEnabled(), separate);
    EXPECT_EQ(e.UpRpmSpin(5).isEnabled(), separate);
    // The top gear has no higher gear to change down from, so this box is off under both settings;
    // only the change-up speed depends on the setting.
    EXPECT_FALSE(e.DownRpmBox(5).isEnabled());
    EXPECT_TRUE(e.UpRpmBox(4).isEnabled());
    EXPECT_TRUE(e.DownRpmBox(4).isEnabled());
    EXPECT_NE(e.DownRpmBox(5).palette().color(QPalette::Base), QColor(Qt::white));
  }
  // Gear 10's box is hidden altogether, while gear 5's is only disabled. The editor is fetched
  // again because the loop's reference is out of scope.
  EXPECT_TRUE(dynamic_cast<InputGears*>(dialog_.Editor())->DownRpmBox(10).isHidden());
}

TEST_F(GearsTest, TeethAreWholeNumbersAsTyped) {
  velmora::Gearbox gearbox;
  InputGears& e = Open(gearbox);
  e.TeethInBox(2).setText("2.5");  // a paste
  EXPECT_EQ(e.TeethInBox(2).text(), "2");
  Type(e.TeethInBox(3), "2.5");  // keys: the full stop goes at once
  EXPECT_EQ(e.TeethInBox(3).text(), "25");
  // Row 13 holds the final drive, and its ratio is teeth out over teeth in: 40 / 13 = 3.0769.
  Type(e.TeethInBox(13), "13");
  Type(e.TeethOutBox(13), "40");
  EXPECT_EQ(e.RatioLabel(13).text(), "3.0769");
  // No teeth in would mean dividing by zero, so the label shows a plain 0 instead of a ratio.
  Type(e.TeethInBox(1), "0");
  EXPECT_EQ(e.RatioLabel(1).text(), "0");
  // An emptied teeth box turns to 0 by itself, unlike the number of ratios, which stays empty and
  // is refused at OK.
  e.TeethOutBox(4).clear();
  EXPECT_EQ(e.TeethOutBox(4).text(), "0");
  ASSERT_TRUE(e.DataSet());
  EXPECT_EQ(Copy().ChangeGearTeethIn(3), 25);
  EXPECT_EQ(Copy().FinalDriveTeethIn(), 13);
  EXPECT_EQ(Copy().FinalDriveTeethOut(), 40);
}

// The switch only hides the two frames. Their boxes keep their texts, and DataSet goes on reading
// them.
TEST_F(GearsTest, CvtHidesTheGearsAndStillStoresThem) {
  velmora::Gearbox gearbox;
  InputGears& e = Open(gearbox);
  Type(e.TeethInBox(12), "17");
  // Text that is no number is stored as a change time of 0 and does not stop the store.
  Type(e.ChangeTimeBox(2), "abc");
  e.CvtBox().click();
  EXPECT_TRUE(e.FixedGearsFrame().isHidden());
  EXPECT_TRUE(e.ChangeGearsFrame().isHidden());
  // Changes the opened gearbox behind the editor's back. The 0 found below shows that the copy
  // takes its value from the box and not from this object.
  gearbox.SetChangeTimes(2, 0.25);
  ASSERT_TRUE(e.DataSet());
  EXPECT_TRUE(Copy().IsCVT());
  EXPECT_EQ(Copy().TransferTeethIn(), 17);
  EXPECT_EQ(Copy().ChangeTimes(2), 0);
  e.CvtBox().click();
  EXPECT_FALSE(e.FixedGearsFrame().isHidden());
}

TEST_F(GearsTest, SpinButtonsStepTheirBoxesWithinRange) {
  velmora::Gearbox gearbox;
  InputGears& e = Open(gearbox);
  e.RatioCountSpin().UpButton().click();
  EXPECT_EQ(e.RatioCountBox().text(), "7");
  // Five steps from 7 would reach 12, so the box has to stop at its upper limit of 10.
  for (int i = 0; i < 5; ++i) e.RatioCountSpin().UpClick();
  EXPECT_EQ(e.RatioCountBox().text(), "10");
  e.EfficiencySpin().DownButton().click();
  EXPECT_EQ(e.EfficiencyBox().text(), "99");
  e.UpRpmSpin(1).UpClick();
  EXPECT_EQ(e.UpRpmBox(1).text(), "50");  // from 0 the range starts at 1: 0 + 50
  e.TeethInSpin(11).DownClick();
  EXPECT_EQ(e.TeethInBox(11).text(), "1");  // the fixed pairs stay at 1 or more
  ASSERT_TRUE(e.DataSet());
  EXPECT_DOUBLE_EQ(Copy().MechanicalEfficiency(), 0.99);
  EXPECT_EQ(Copy().ChangeGearCount(), 10);
}

TEST_F(GearsTest, PicturesAndEveryTextFitsAtTheDefaultFontAndALargerOne) {
  auto gearbox = velmora::Gearbox::CreateSampleGearbox();
  // As a CVT the gearbox would hide both gear frames, and their texts would not be measured.
  gearbox->SetIsCVT(false);
  gearbox->SetChangeGearCount(10);
  // Five-digit speeds, four-digit teeth and long change times make the texts wide, so a box that
  // is too narrow is found.
  for (int i = 1; i <= InputGears::kRows; ++i) {
    gearbox->SetChangeUpRPM(i, 12300 + i);
    gearbox->SetChangeDownRPM(i, 10000 + i);
    gearbox->SetChangeGearTeethOut(i, 1000 + i);
    if (i >= 2) gearbox->SetChangeTimes(i, 0.0654321987 * i);
  }
  Open(*gearbox);
  EXPECT_EQ(editor_testing::ExpectTextsFitOnEveryPage(dialog_, "InputGears"), 1);
  dialog_.reject();
  editor_testing::ScaledFont larger(1.25);
  InputGears& e = Open(*gearbox);
  // Gear 2 holds 0.0654321987 × 2 = 0.1308643974, which the box cuts to 0.130864.
  EXPECT_EQ(e.ChangeTimeBox(2).text(), "0.130864") << "a change time to six significant digits";
  EXPECT_EQ(e.UpRpmBox(10).text(), "12310");
  EXPECT_EQ(editor_testing::ExpectTextsFitOnEveryPage(dialog_, "InputGears-larger-font"), 1);
  // Taken before the store, so the comparison covers DataSet alone.
  const std::string before = Copy().State();
  ASSERT_TRUE(e.DataSet());
  EXPECT_EQ(Copy().State(), before) << "the rounded change times gave back the numbers they showed";
}

}  // namespace
