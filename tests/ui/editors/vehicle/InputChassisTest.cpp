// The chassis editor: the grid masses that follow every keystroke with the typed text and caret kept,
// symmetric and asymmetric corner entry (an opened car keeps its right corners), the ride-height point's
// absolute lateral distance, fractions shown x100, the drivetrain rules, the steady-state mode's hidden
// tab whose values pass through, values kept exactly when left alone, units, and pictures of every tab.
#include "EditorTestSupport.h"
#include "EditorPictures.h"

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

class ChassisTest : public EditorTest {
protected:
  ChassisTest() : dialog_(env_) { windows_.warnAnswers.assign(8, true); }

  InputChassis& Open(Chassis& chassis) {
    EXPECT_TRUE(dialog_.Prepare(chassis, 0, eInputModeModule));
    auto& editor = *dynamic_cast<InputChassis*>(dialog_.Editor());
    editor.show();
    return editor;
  }
  Chassis& Copy() { return *dynamic_cast<Chassis*>(dialog_.EditCopy()); }
  static void Type(QLineEdit& box, const QString& text) {
    box.setFocus();
    box.selectAll();
    QTest::keyClicks(&box, text);
  }
  /// A car whose corners all differ, refreshed.
  static std::unique_ptr<Chassis> Car() {
    auto car = Chassis::CreateSampleChassis();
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
  struct Case {
    double front, total;
    const char* shown;
  } cases[] = {{300, 600, "50.0"}, {1, 3, "33.3"}, {0, 600, "0.0"}, {100, 0, "0"}, {100, -5, "0"}};
  for (const Case& c : cases) EXPECT_EQ(chassis_view::FrontMassPercentText(c.front, c.total), c.shown) << c.total;
  EXPECT_EQ(chassis_view::MirroredCorner(velmora::ePosFL), velmora::ePosFR);
  EXPECT_EQ(chassis_view::MirroredCorner(velmora::ePosRL), velmora::ePosRR);
  EXPECT_EQ(chassis_view::MirroredCorner(velmora::ePosFR), 0);
}

TEST_F(ChassisTest, SymmetricEntryFollowsTheTypedLeftCornerAndTheGridMassesFollowEveryKeystroke) {
  auto car = Car();
  InputChassis& e = Open(*car);
  EXPECT_FALSE(e.Box("txtCornerMass5").isEnabled());
  EXPECT_FALSE(e.Box("txtCornerMass7").isEnabled());
  EXPECT_TRUE(e.Box("txtCornerMass4").isEnabled());
  // Opening keeps the right corners as the file has them.
  EXPECT_EQ(e.Box("txtCornerMass5").text(), "160.5");
  EXPECT_EQ(e.Box("txtCornerMass7").text(), "210.75");
  EXPECT_EQ(Copy().TotalMassSetup(velmora::ePosFR), 160.5);

  NumberBox& fl = e.Box("txtCornerMass4");
  fl.setFocus();
  fl.selectAll();
  QTest::keyClicks(&fl, "2");
  const QString afterOne = e.GridMassTotal(0).text();
  QTest::keyClicks(&fl, "12");
  EXPECT_EQ(fl.text(), "212");
  EXPECT_EQ(fl.cursorPosition(), 3);
  EXPECT_EQ(e.Box("txtCornerMass5").text(), "212");
  EXPECT_NE(e.GridMassTotal(0).text(), afterOne);
  EXPECT_EQ(e.GridMassTotal(1).text(), e.GridMassTotal(0).text());
  EXPECT_EQ(Copy().TotalMassSetup(velmora::ePosFR), 212);
  EXPECT_EQ(e.GridMassTotal(0).text().toStdString(),
            platform::NumberText(Copy().TotalMassGrid(velmora::ePosT)));
  // The caret stays where the user typed, also inside the text.
  fl.setCursorPosition(1);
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
  EXPECT_TRUE(e.Box("txtCornerMass5").isEnabled());
  Type(e.Box("txtCornerMass4"), "180");
  Type(e.Box("txtCornerMass7"), "222");
  EXPECT_EQ(e.Box("txtCornerMass5").text(), "160.5");
  ASSERT_TRUE(e.DataSet());
  EXPECT_EQ(Copy().TotalMassSetup(velmora::ePosFL), 180);
  EXPECT_EQ(Copy().TotalMassSetup(velmora::ePosFR), 160.5);
  EXPECT_EQ(Copy().TotalMassSetup(velmora::ePosRR), 222);
}

TEST_F(ChassisTest, OkWithoutEditsKeepsEveryValueExactlyAndCancelLeavesTheChassisAlone) {
  auto car = Car();
  car->SetRHMeasurementPointY(velmora::ePosF, 123.456789012345678);
  car->SetThrottleRollOnRate(0.123456789012345);
  car->Refresh();
  const auto before = car->State();
  Open(*car);
  dialog_.OkClicked();
  EXPECT_TRUE(dialog_.WasEdited());
  EXPECT_EQ(car->State(), before);

  InputChassis& e = Open(*car);
  Type(e.Box("txtWb"), "9999");
  Type(e.Box("txtCornerMass4"), "1");
  host_.answer = 6;  // Yes: proceed and lose the changes
  EXPECT_TRUE(dialog_.CloseRequested());
  EXPECT_TRUE(Shown("uncommitted changes"));
  EXPECT_EQ(car->State(), before);
}

TEST_F(ChassisTest, FractionsAreShownTimesAHundredAndTheLateralPointIsStoredAsItsSize) {
  auto car = Car();
  car->SetThrottleRollOnRate(2.5);
  car->SetBrakingPropFront(0.58);
  car->SetFuelMassPropFront(0.4);
  InputChassis& e = Open(*car);
  EXPECT_EQ(e.Box("txtThrottleRollOn").text(), "250");
  EXPECT_EQ(e.Box("txtPcFBraking").text(), "58");
  EXPECT_EQ(e.Box("txtPcFFuel").text(), "40");
  Type(e.Box("txtRHFrontY"), "-350");
  Type(e.Box("txtPcFBraking"), "61.5");
  Type(e.Box("txtMaxBrakeAuthority"), "abc");
  ASSERT_TRUE(e.DataSet());
  EXPECT_EQ(Copy().RHMeasurementPointY(velmora::ePosF), 350);
  EXPECT_DOUBLE_EQ(Copy().BrakingPropFront(), 0.615);
  EXPECT_EQ(Copy().BrakingAuthorityMax(), 0);  // a text that is no number is taken as 0
  ASSERT_TRUE(e.DataGet());
  EXPECT_EQ(e.Box("txtRHFrontY").text(), "350");
}

TEST_F(ChassisTest, AZeroGridMassShowsZeroFrontShare) {
  Chassis empty;
  empty.Refresh();
  InputChassis& e = Open(empty);
  EXPECT_EQ(e.FrontMassPercent(0).text(), "0");
  EXPECT_EQ(e.FrontMassPercent(1).text(), "0");
  EXPECT_EQ(e.GridMassTotal(0).text(), "0");
  Type(e.Box("txtCornerMass4"), "100");
  EXPECT_EQ(e.FrontMassPercent(0).text(), "100.0");  // both front corners, nothing at the rear
}

TEST_F(ChassisTest, DriveTypeDecidesTheTorqueSplitBoxes) {
  auto car = Car();
  InputChassis& e = Open(*car);
  struct Case {
    int drive;
    bool active, activeEnabled, splitEnabled;
  } cases[] = {{0, false, false, false}, {1, false, false, false}, {2, false, true, true}, {2, true, true, false}};
  for (const Case& c : cases) {
    e.DriveTypeList().setCurrentIndex(c.drive);
    e.Check("chkActiveCentreDiff").setChecked(c.active);
    e.Refresh();
    EXPECT_EQ(e.Check("chkActiveCentreDiff").isEnabled(), c.activeEnabled) << c.drive << c.active;
    EXPECT_EQ(e.Box("txtPcFTorqueSplit").isEnabled(), c.splitEnabled) << c.drive << c.active;
  }
  EXPECT_EQ(e.DriveTypeList().itemText(2), "All wheel drive");
  e.Check("chkABS").click();
  EXPECT_EQ(e.Box("txtPcFBraking").isEnabled(), !e.Check("chkABS").isChecked());
  e.Check("chkSetupWheels").setChecked(false);
  e.Refresh();
  EXPECT_FALSE(e.Box("txtSetupWheelRadiusF").isEnabled());
  EXPECT_FALSE(e.Box("txtUMassDeltaR").isEnabled());
}

TEST_F(ChassisTest, SteadyStateModeHidesTheDrivetrainTabAndPassesItsValuesThrough) {
  app_.AppMode = 2;
  auto car = Car();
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
    EXPECT_EQ(e.UnitsLabel("labVolPerMass").text().toStdString(), env_.Units().UnitsName(velmora::eUCMass) + "/vol");
    EXPECT_EQ(editor_testing::SaveTabPictures(e, e.Tabs(), "InputChassis-metric"), 4);
    dialog_.reject();
  }
  env_.Units().SetUnits(velmora::eUCMass, velmora::eUCMass_lb);
  env_.Units().SetUnits(velmora::eUCDisplacement, velmora::eUCDisplacement_in);
  env_.Units().SetUnits(velmora::eUCForce, velmora::eUCForce_lb);
  const auto before = car->State();
  InputChassis& e = Open(*car);
  EXPECT_EQ(e.UnitsLabel("labMassUnits0").text().toStdString(), env_.Units().UnitsName(velmora::eUCMass));
  EXPECT_EQ(e.UnitsLabel("labForcePerSec").text().toStdString(), env_.Units().UnitsName(velmora::eUCForce) + " / s");
  EXPECT_EQ(e.Box("txtWb").text().toStdString(),
            platform::NumberText(car->Wheelbase(velmora::eUCDisplacement_in)));
  EXPECT_EQ(e.Box("txtCornerMass6").text().toStdString(),
            platform::NumberText(car->TotalMassSetup(velmora::ePosRL, velmora::eUCMass_lb)));
  Type(e.Box("txtFTrack"), "60");
  ASSERT_TRUE(e.DataSet());
  EXPECT_NEAR(Copy().Track(velmora::ePosF), 60 * 25.4, 1e-9);
  EXPECT_EQ(editor_testing::SaveTabPictures(e, e.Tabs(), "InputChassis-imperial"), 4);
  dialog_.reject();
  EXPECT_EQ(car->State(), before);
}

}  // namespace
