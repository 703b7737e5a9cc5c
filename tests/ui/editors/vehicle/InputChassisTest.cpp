// The chassis editor: the grid masses that follow every keystroke with the typed text and caret kept,
// symmetric and asymmetric corner entry (an opened car keeps its right corners), the ride-height point's
// absolute lateral distance, fractions shown x100, the drivetrain rules, the steady-state mode's hidden
// tab whose values pass through, values kept exactly when left alone, units, and pictures of every tab.
#include "EditorTestSupport.h"
#include "EditorPictures.h"
#include "TextFit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTest>

#include "editors/framework/NumberBox.h"
#include "editors/framework/frmInput.h"
#include "editors/vehicle/InputChassis.h"
#include "foundation/Positions.h"
#include "foundation/UnitsConverter.h"
#include "platform/NumberText.h"
#include "vehicle/Chassis.h"

namespace {

using namespace velmoraui::editors;
using editor_testing::EditorTest;
using velmora::Chassis;

// Exercises the chassis editor inside its host dialog with a sample car whose four corner masses
// differ, so a mixed-up or mirrored corner shows in the numbers. Open gives the editor a copy of
// the car, typed keys go through the real boxes, and Copy shows what has been stored. Corner
// masses reach the copy while they are typed; the tests for other boxes call DataSet first, and
// DataGet shows the copy again. The car itself changes only through OK, so its State before and
// after is the check for both exact keeping and cancelling.
class ChassisTest : public EditorTest {
protected:
  // Eight answers to warnings are laid in beforehand, since nobody is there to click when a test
  // presses OK.
  ChassisTest() : dialog_(env_) { windows_.warnAnswers.assign(8, true); }

  // Settings that shape the editor, such as app_.Asymmetric, app_.AppMode and the units, are set
  // by the tests before this call.
  InputChassis& Open(Chassis& chassis) {
    EXPECT_TRUE(dialog_.Prepare(chassis, 0, eInputModeModule));
    auto& editor = *dynamic_cast<InputChassis*>(dialog_.Editor());
    editor.show();
    return editor;
  }
  Chassis& Copy() { return *dynamic_cast<Chassis*>(dialog_.EditCopy()); }
  // Sends one key event per character, so handlers for user edits run at every step, which setText
  // would not do. With everything selected the first key replaces the old text: typing 180 passes
  // through 1, 18 and 180.
  static void Type(QLineEdit& box, const QString& text) {
    box.setFocus();
    box.selectAll();
    QTest::keyClicks(&box, text);
  }
  /// A car whose corners all differ, refreshed.
  static std::unique_ptr<Chassis> Car() {
    auto car = Chassis::CreateSampleChassis();
    // Has more digits than the box shows, so a value rebuilt from the shown text would differ from
    // this one.
    car->SetTotalMassSetup(velmora::ePosFL, 150.123456789);
    car->SetTotalMassSetup(velmora::ePosFR, 160.5);
    car->SetTotalMassSetup(velmora::ePosRL, 200.25);
    car->SetTotalMassSetup(velmora::ePosRR, 210.75);
    car->Refresh();
    return car;
  }

  frmInput dialog_;
};

TEST(ChassisView, FrontMassPercentOfTheGridTotal) {
  // The share is front / total x 100 with one decimal, so 1 of 3 gives 33.3. A total of zero or
  // less gives a bare "0" without a division, which differs from the "0.0" of a real total with
  // nothing in front.
  struct Case {
    double front, total;
    const char* shown;
  } cases[] = {{300, 600, "50.0"}, {1, 3, "33.3"}, {0, 600, "0.0"}, {100, 0, "0"}, {100, -5, "0"}};
  for (const Case& c : cases) EXPECT_EQ(chassis_view::FrontMassPercentText(c.front, c.total), c.shown) << c.total;
  EXPECT_EQ(chassis_view::MirroredCorner(velmora::ePosFL), velmora::ePosFR);
  EXPECT_EQ(chassis_view::MirroredCorner(velmora::ePosRL), velmora::ePosRR);
  // Mirroring runs from left to right only; a right corner has no partner and gives 0.
  EXPECT_EQ(chassis_view::MirroredCorner(velmora::ePosFR), 0);
}

TEST_F(ChassisTest, SymmetricEntryFollowsTheTypedLeftCornerAndTheGridMassesFollowEveryKeystroke) {
  auto car = Car();
  InputChassis& e = Open(*car);
  // Boxes 4 to 7 are front left, front right, rear left and rear right. In symmetric entry the
  // right ones are locked because they follow the left.
  EXPECT_FALSE(e.Box("CORNER MASS5").isEnabled());
  EXPECT_FALSE(e.Box("CORNER MASS7").isEnabled());
  EXPECT_TRUE(e.Box("CORNER MASS4").isEnabled());
  // Opening keeps the right corners as the file has them.
  EXPECT_EQ(e.Box("CORNER MASS5").text(), "160.5");
  EXPECT_EQ(e.Box("CORNER MASS7").text(), "210.75");
  EXPECT_EQ(Copy().TotalMassSetup(velmora::ePosFR), 160.5);

  NumberBox& fl = e.Box("CORNER MASS4");
  fl.setFocus();
  fl.selectAll();
  QTest::keyClicks(&fl, "2");
  // Taken after the first key, when the corner is 2, so the later comparison proves that the total
  // moved again on the following keys and not just once.
  const QString afterOne = e.GridMassTotal(0).text();
  QTest::keyClicks(&fl, "12");
  EXPECT_EQ(fl.text(), "212");
  EXPECT_EQ(fl.cursorPosition(), 3);
  EXPECT_EQ(e.Box("CORNER MASS5").text(), "212");
  EXPECT_NE(e.GridMassTotal(0).text(), afterOne);
  EXPECT_EQ(e.GridMassTotal(1).text(), e.GridMassTotal(0).text());
  // No DataSet has been called: the keystrokes alone carried the mirrored mass into the copy.
  EXPECT_EQ(Copy().TotalMassSetup(velmora::ePosFR), 212);
  EXPECT_TRUE(editor_testing::ShowsToSixDigits(e.GridMassTotal(0).text(), Copy().TotalMassGrid(velmora::ePosT)));
  // The caret stays where the user typed, also inside the text.
  fl.setCursorPosition(1);
  // Inserting 0 after the first digit turns 212 into 2012 with the caret at 2. A handler that
  // rewrote the box would throw the caret to the end, which the earlier check at the end of the
  // text could not reveal.
  QTest::keyClicks(&fl, "0");
  EXPECT_EQ(fl.text(), "2012");
  EXPECT_EQ(fl.cursorPosition(), 2);
  EXPECT_EQ(Copy().TotalMassSetup(velmora::ePosFR), 2012);
  // The rear right was never typed over.
  EXPECT_EQ(Copy().TotalMassSetup(velmora::ePosRR), 210.75);
}

TEST_F(ChassisTest, AsymmetricEntryKeepsTheFourCornersApart) {
  app_.Asymmetric = true;
  auto car = Car();
  InputChassis& e = Open(*car);
  EXPECT_TRUE(e.Box("CORNER MASS5").isEnabled());
  Type(e.Box("CORNER MASS4"), "180");
  Type(e.Box("CORNER MASS7"), "222");
  EXPECT_EQ(e.Box("CORNER MASS5").text(), "160.5");
  ASSERT_TRUE(e.DataSet());
  EXPECT_EQ(Copy().TotalMassSetup(velmora::ePosFL), 180);
  EXPECT_EQ(Copy().TotalMassSetup(velmora::ePosFR), 160.5);
  EXPECT_EQ(Copy().TotalMassSetup(velmora::ePosRR), 222);
}

TEST_F(ChassisTest, OkWithoutEditsKeepsEveryValueExactlyAndCancelLeavesTheChassisAlone) {
  auto car = Car();
  car->SetRHMeasurementPointY(velmora::ePosF, 123.456789012345678);
  car->SetThrottleRollOnRate(0.123456789012345);
  // Refresh runs before State is taken, so whatever it changes is already part of the baseline.
  car->Refresh();
  const auto before = car->State();
  Open(*car);
  dialog_.OkClicked();
  // WasEdited is true although no value changed: it tells that the dialog was accepted, not that
  // the numbers differ.
  EXPECT_TRUE(dialog_.WasEdited());
  EXPECT_EQ(car->State(), before);

  InputChassis& e = Open(*car);
  Type(e.Box("WHEELBASE"), "9999");
  Type(e.Box("CORNER MASS4"), "1");
  host_.answer = 6;  // Yes: proceed and lose the changes
  EXPECT_TRUE(dialog_.CloseRequested());
  EXPECT_TRUE(Shown("uncommitted changes"));
  // The typed corner had already reached the copy, so this shows that the copy is dropped and the
  // car is not written behind it.
  EXPECT_EQ(car->State(), before);
}

TEST_F(ChassisTest, FractionsAreShownTimesAHundredAndTheLateralPointIsStoredAsItsSize) {
  auto car = Car();
  car->SetThrottleRollOnRate(2.5);
  car->SetBrakingPropFront(0.58);
  car->SetFuelMassPropFront(0.4);
  InputChassis& e = Open(*car);
  EXPECT_EQ(e.Box("ROLL_ON_THROTTLE").text(), "250");
  EXPECT_EQ(e.Box("PF BRAKING").text(), "58");
  EXPECT_EQ(e.Box("PF FUEL").text(), "40");
  // Only the size is kept, so -350 is stored as 350. The box goes on showing the typed sign until
  // DataGet fills it from the copy.
  Type(e.Box("RH_POINT_Y F"), "-350");
  Type(e.Box("PF BRAKING"), "61.5");
  Type(e.Box("MAX BRAKE AUTHORITY"), "abc");
  ASSERT_TRUE(e.DataSet());
  EXPECT_EQ(Copy().RHMeasurementPointY(velmora::ePosF), 350);
  // 61.5 is divided by 100 on storing; the comparison allows for the rounding of that division.
  EXPECT_DOUBLE_EQ(Copy().BrakingPropFront(), 0.615);
  EXPECT_EQ(Copy().BrakingAuthorityMax(), 0);  // a text that is no number is taken as 0
  ASSERT_TRUE(e.DataGet());
  EXPECT_EQ(e.Box("RH_POINT_Y F").text(), "350");
}

TEST_F(ChassisTest, AZeroGridMassShowsZeroFrontShare) {
  // With no masses at all the grid total is 0, the case where a share cannot be computed.
  Chassis empty;
  empty.Refresh();
  InputChassis& e = Open(empty);
  EXPECT_EQ(e.FrontMassPercent(0).text(), "0");
  EXPECT_EQ(e.FrontMassPercent(1).text(), "0");
  EXPECT_EQ(e.GridMassTotal(0).text(), "0");
  Type(e.Box("CORNER MASS4"), "100");
  EXPECT_EQ(e.FrontMassPercent(0).text(), "100.0");  // both front corners, nothing at the rear
}

TEST_F(ChassisTest, DriveTypeDecidesTheTorqueSplitBoxes) {
  auto car = Car();
  InputChassis& e = Open(*car);
  // The active centre differential can be chosen only for drive type 2, and the fixed torque split
  // only when that differential is off, which leaves one row with both enabled.
  struct Case {
    int drive;
    bool active, activeEnabled, splitEnabled;
  } cases[] = {{0, false, false, false}, {1, false, false, false}, {2, false, true, true}, {2, true, true, false}};
  for (const Case& c : cases) {
    e.DriveTypeList().setCurrentIndex(c.drive);
    e.Check("IS ACTIVE CENTRE DIFF").setChecked(c.active);
    // Called by hand because setChecked from code does not raise the clicked signal that a user's
    // click would.
    e.Refresh();
    EXPECT_EQ(e.Check("IS ACTIVE CENTRE DIFF").isEnabled(), c.activeEnabled) << c.drive << c.active;
    EXPECT_EQ(e.Box("PF AWD TORQUE SPLIT").isEnabled(), c.splitEnabled) << c.drive << c.active;
  }
  EXPECT_EQ(e.DriveTypeList().itemText(2), "All wheel drive");
  e.Check("IS ABS").click();
  // Compared with the check box's state after the click, so the test holds whether the sample car
  // starts with ABS on or off.
  EXPECT_EQ(e.Box("PF BRAKING").isEnabled(), !e.Check("IS ABS").isChecked());
  e.Check("SETUPWHEELSUSED").setChecked(false);
  e.Refresh();
  EXPECT_FALSE(e.Box("SETUP WHEEL RADIUS F").isEnabled());
  EXPECT_FALSE(e.Box("U MASS DELTA R").isEnabled());
}

TEST_F(ChassisTest, SteadyStateModeHidesTheDrivetrainTabAndPassesItsValuesThrough) {
  app_.AppMode = 2;
  auto car = Car();
  // These values belong to the hidden tab. If OK stored that tab's boxes as blanks or defaults,
  // the state comparison below would fail.
  car->SetDriveType(Chassis::kDriveAllWheel);
  car->SetCentreDiffTorqueSplitFixed(0.35);
  car->SetIsABS(true);
  car->Refresh();
  const auto before = car->State();
  InputChassis& e = Open(*car);
  EXPECT_FALSE(e.Tabs().isTabVisible(InputChassis::kDrivetrain));
  EXPECT_TRUE(e.Tabs().isTabVisible(InputChassis::kMass));
  dialog_.OkClicked();
  EXPECT_EQ(car->State(), before);
  EXPECT_EQ(car->DriveType(), Chassis::kDriveAllWheel);
}

TEST_F(ChassisTest, ValuesAreShownInTheUsersUnitsWithPicturesOfEveryTab) {
  auto car = Car();
  {
    InputChassis& e = Open(*car);
    EXPECT_EQ(e.UnitsLabel("FUEL DENSITY").text().toStdString(), env_.Units().UnitsName(velmora::eUCMass) + "/vol");
    // The count is the number of pages visited, one for each of the four tabs.
    EXPECT_EQ(editor_testing::ExpectTextsFitOnEveryPage(dialog_, "InputChassis-metric"), 4);
    dialog_.reject();
  }
  env_.Units().SetUnits(velmora::eUCMass, velmora::eUCMass_lb);
  env_.Units().SetUnits(velmora::eUCDisplacement, velmora::eUCDisplacement_in);
  env_.Units().SetUnits(velmora::eUCForce, velmora::eUCForce_lb);
  const auto before = car->State();
  InputChassis& e = Open(*car);
  EXPECT_EQ(e.UnitsLabel("CORNER MASS4").text().toStdString(), env_.Units().UnitsName(velmora::eUCMass));
  EXPECT_EQ(e.UnitsLabel("ROLL_ON_BRAKES").text().toStdString(), env_.Units().UnitsName(velmora::eUCForce) + " / s");
  // Shown rounded to the field's decimals in the user's units, given back exactly as held.
  EXPECT_TRUE(editor_testing::ShowsToSixDigits(e.Box("WHEELBASE").text(), car->Wheelbase(velmora::eUCDisplacement_in)));
  // Text and value are separate: the text is rounded for reading, while Value still holds the full
  // number, hence the exact comparison.
  EXPECT_EQ(e.Box("WHEELBASE").Value(), car->Wheelbase(velmora::eUCDisplacement_in));
  EXPECT_TRUE(editor_testing::ShowsToSixDigits(e.Box("CORNER MASS6").text(),
                                               car->TotalMassSetup(velmora::ePosRL, velmora::eUCMass_lb)));
  EXPECT_EQ(e.Box("CORNER MASS6").Value(), car->TotalMassSetup(velmora::ePosRL, velmora::eUCMass_lb));
  Type(e.Box("F TRACK"), "60");
  ASSERT_TRUE(e.DataSet());
  // 60 inches are stored as 60 x 25.4 = 1524 millimetres, whatever unit the box displays.
  EXPECT_NEAR(Copy().Track(velmora::ePosF), 60 * 25.4, 1e-9);
  EXPECT_EQ(editor_testing::ExpectTextsFitOnEveryPage(dialog_, "InputChassis-imperial"), 4);
  dialog_.reject();
  EXPECT_EQ(car->State(), before);
}

TEST_F(ChassisTest, NumbersAreShownToTheirDecimalsAndFitAtTheLargerFont) {
  auto car = Car();  // a front-left corner of 150.123456789 kg
  car->SetRHMeasurementPointX(velmora::ePosF, -44.3577552645399);
  car->SetBrakingPropFront(0.58);
  car->Refresh();
  const auto before = car->State();
  editor_testing::ScaledFont larger(1.25);
  InputChassis& e = Open(*car);
  // Six significant digits are shown, so the decimals depend on the size: 150.123 has three and
  // -44.3578 has four.
  EXPECT_EQ(e.Box("CORNER MASS4").text(), "150.123");
  EXPECT_EQ(e.Box("CORNER MASS4").Value(), 150.123456789);
  EXPECT_EQ(e.Box("RH_POINT_X F").text(), "-44.3578");
  EXPECT_EQ(e.Box("PF BRAKING").text(), "58");
  EXPECT_EQ(e.UnsprungSetupLabel(0).text(), e.Box("U MASS SETUP F").text());
  EXPECT_EQ(editor_testing::ExpectTextsFitOnEveryPage(dialog_, "InputChassis-larger-font"), 4);
  dialog_.OkClicked();
  EXPECT_EQ(car->State(), before) << "the rounded texts gave back the numbers they showed";
}

TEST_F(ChassisTest, ABoxShowsItsFieldsHintAndBoundAndMarksAValueOutsideIt) {
  Chassis empty;  // a wheelbase and tracks of 0, which the validity check refuses
  // Gives one box a value within its bound, so that its text colour can serve as the normal one to
  // compare with.
  empty.SetWheelbase(2800);
  empty.Refresh();
  InputChassis& e = Open(empty);
  EXPECT_EQ(e.Box("RH_POINT_X F").toolTip(), "Longitudinal distance from front axle, positive forwards");
  EXPECT_EQ(e.Box("F TRACK").toolTip(), "Must be greater than 0");
  // The field holds a fraction, so its upper bound of 1 has to be scaled by 100 like the value
  // itself.
  EXPECT_EQ(e.Box("PF BRAKING").toolTip(), "Must be greater than 0 and at most 100") << "the bound in percent, as shown";
  const QColor normal = e.Box("WHEELBASE").palette().color(QPalette::Text);
  EXPECT_NE(e.Box("F TRACK").palette().color(QPalette::Text), normal);
  // Typed into range and stored, the mark goes with the next showing.
  Type(e.Box("F TRACK"), "1500");
  // Storing must come before DataGet, which would otherwise put the copy's old 0 back into the box
  // and keep the mark.
  ASSERT_TRUE(e.DataSet());
  ASSERT_TRUE(e.DataGet());
  EXPECT_EQ(e.Box("F TRACK").palette().color(QPalette::Text), normal);
  // The rear track is still 0, so marks are decided box by box and correcting one leaves the
  // other.
  EXPECT_NE(e.Box("R TRACK").palette().color(QPalette::Text), normal);
}

}  // namespace
