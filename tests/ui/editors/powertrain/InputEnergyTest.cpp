// The energy editor: rows and tabs by powertrain type, the two model choices written at once, percent
// and units conversions in boxes and tables, values left alone kept exactly, table commands by tab,
// and a picture of every tab.
#include "EditorTestSupport.h"
#include "EditorPictures.h"
#include "TextFit.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

#include "editors/framework/GridModel.h"
#include "editors/framework/NumberBox.h"
#include "editors/framework/VelmoraGrid.h"
#include "editors/framework/frmInput.h"
#include "editors/powertrain/InputEnergy.h"
#include "foundation/UnitsClasses.h"
#include "foundation/UnitsConverter.h"
#include "powertrain/Energy.h"

namespace {

using namespace velmoraui::editors;
using editor_testing::EditorTest;

// Opens the energy editor on an Energy object and compares what its controls show and store.
// Open() prepares the dialog, and the editor then works on an edit copy that Copy() returns. Boxes
// and tables reach that copy only through DataSet(), so a test calls it before looking there,
// whereas the two model choices are written by the click itself. The caller's own object changes
// only when OK is clicked.
class EnergyTest : public EditorTest {
protected:
  EnergyTest() : dialog_(env_) {}

  // Only the editor is shown, not the dialog around it. That is enough for reading and typing, but
  // a test that measures positions has to show dialog_ as well. It can be called again in one test
  // to open another object or the same one anew.
  InputEnergy& Open(velmora::Energy& energy) {
    EXPECT_TRUE(dialog_.Prepare(energy, 0, eInputModeModule));
    auto& editor = *dynamic_cast<InputEnergy*>(dialog_.Editor());
    editor.show();
    return editor;
  }
  velmora::Energy& Copy() { return *dynamic_cast<velmora::Energy*>(dialog_.EditCopy()); }
  static std::unique_ptr<velmora::Energy> OfType(int32_t type) {
    auto energy = std::make_unique<velmora::Energy>();
    energy->SetPowertrainType(type);
    return energy;
  }
  // Clears the box and sends key presses, so the text arrives as typed input. setText would skip
  // the textEdited signal that tells a user's edit from a value set by the program.
  static void Type(QLineEdit& box, const QString& text) {
    box.selectAll();
    box.del();
    QTest::keyClicks(&box, text);
  }

  frmInput dialog_;
};

TEST_F(EnergyTest, BoostRowsByPowertrainType) {
  for (int32_t type = 1; type <= 4; ++type) {
    auto energy = OfType(type);
    // Given to all four types, though only type 3 shows the box. For the others this 2.5 is the
    // value that DataSet() must not overwrite from the empty hidden box.
    energy->SetIndependentOverallGearRatio(2.5);
    InputEnergy& e = Open(*energy);
    const bool independent = type == 3;
    // isHidden() tells whether the control itself was hidden, so it can be checked while the
    // dialog is not on the screen; isVisible() would be false then for the shown boxes too.
    EXPECT_EQ(e.Box("INDEPENDENT OVERALL GEAR RATIO").isHidden(), !independent) << type;
    EXPECT_EQ(e.Box("INDEPENDENT POWER DELIVERY TORQUE SPLIT").isHidden(), !independent) << type;
    // The y positions compared below are right only after a layout, so the dialog is shown and its
    // events are handled first.
    dialog_.show();
    QApplication::processEvents();
    const int firstCheck = e.Check("BOOST DURATION CAN SPLIT").y();
    if (independent) {
      EXPECT_GT(firstCheck, e.Box("INDEPENDENT POWER DELIVERY TORQUE SPLIT").y());
      EXPECT_EQ(e.Box("INDEPENDENT OVERALL GEAR RATIO").text(), "2.5");
    } else {
      // Moved up into the gap: the first check box follows the last row shown as one row follows another.
      const int pitch = e.Box("BOOST INTERVAL").y() - e.Box("BOOST SECONDS MAX").y();
      EXPECT_LE(firstCheck - e.Box("BOOST INTERVAL").y(), pitch) << type;
      EXPECT_TRUE(e.Box("INDEPENDENT OVERALL GEAR RATIO").text().isEmpty());
    }
    dialog_.hide();
    ASSERT_TRUE(e.DataSet());
    EXPECT_EQ(Copy().IndependentOverallGearRatio(), 2.5) << type;  // neither read nor written when hidden
    // Motor tab: all electric or full motor-generator; its check box only for the latter.
    EXPECT_EQ(e.Tabs().isTabEnabled(InputEnergy::kMotor), type == 1 || type == 4) << type;
    EXPECT_EQ(e.Check("USE MOTOR WHEN POWER LIMITED").isHidden(), type != 4) << type;
  }
}

TEST_F(EnergyTest, HiddenMotorCheckIsStillStored) {
  auto energy = OfType(1);
  InputEnergy& e = Open(*energy);
  // Type 1 hides this check box, yet its state is stored, unlike the gear ratio, which is left
  // alone while its box is hidden.
  e.Check("USE MOTOR WHEN POWER LIMITED").setChecked(true);
  ASSERT_TRUE(e.DataSet());
  EXPECT_TRUE(Copy().UseMotorWhenPowerLimited());
}

TEST_F(EnergyTest, ModelChoicesAreWrittenAtOnce) {
  auto energy = OfType(2);
  InputEnergy& e = Open(*energy);
  EXPECT_FALSE(e.Tabs().isTabEnabled(InputEnergy::kBattery));
  // No DataSet() is called in this test: the click alone has to change the edit copy, swap the two
  // frames and enable the battery tab. Choosing the fixed model undoes all that.
  e.BatteryOption().click();
  EXPECT_TRUE(Copy().UseBatteryModel());
  EXPECT_FALSE(e.BatteryFrame().isHidden());
  EXPECT_TRUE(e.FixedFrame().isHidden());
  EXPECT_TRUE(e.Tabs().isTabEnabled(InputEnergy::kBattery));
  e.FixedOption().click();
  EXPECT_FALSE(Copy().UseBatteryModel());
  EXPECT_FALSE(e.Tabs().isTabEnabled(InputEnergy::kBattery));
  e.RecoveryModelOption().click();
  EXPECT_TRUE(Copy().UseBrakeRecoveryModel());
  EXPECT_FALSE(e.RecoveryModelFrame().isHidden());
  EXPECT_TRUE(e.RecoveryBasicFrame().isHidden());
  EXPECT_TRUE(e.Tabs().isTabEnabled(InputEnergy::kBrakeRecovery));
  EXPECT_EQ(energy->UseBrakeRecoveryModel(), false);  // the event's object waits for OK
}

TEST_F(EnergyTest, BoxesConvertPercentUnitsAndText) {
  auto energy = OfType(2);
  energy->SetStoredChargeMin(0.25);
  energy->SetBoostTorqueMax(velmora::eUCTorque_N_m, 100);
  // Set before the editor opens, so that 100 N m is shown converted and a number typed later is
  // taken as lb ft.
  env_.Units().SetUnits(velmora::eUCTorque, velmora::eUCTorque_lb_ft);
  InputEnergy& e = Open(*energy);
  EXPECT_EQ(e.Box("STORED CHARGE MIN").text(), "25");
  EXPECT_DOUBLE_EQ(e.Box("BOOST TORQUE MAX").Value(), env_.Units().CExtVal(100, velmora::eUCTorque));
  EXPECT_EQ(e.UnitsLabel("BOOST TORQUE MAX").text().toStdString(), env_.Units().UnitsName(velmora::eUCTorque));
  Type(e.Box("STORED CHARGE INITIAL"), "50");
  // A text that is no number is stored as 0, and a fraction in a box for whole numbers is rounded,
  // 3.5 to 4. Neither brings up a message.
  Type(e.Box("BOOST DURATION"), "abc");
  Type(e.Box("BOOST ACTIVATIONS"), "3.5");
  Type(e.Box("BOOST TORQUE MAX"), "50");
  ASSERT_TRUE(e.DataSet());
  EXPECT_TRUE(host_.boxes.empty());
  EXPECT_DOUBLE_EQ(Copy().StoredChargeInitial(), 0.5);
  EXPECT_EQ(Copy().BoostDuration(), 0);
  EXPECT_EQ(Copy().BoostActivations(), 4);
  EXPECT_DOUBLE_EQ(Copy().BoostTorqueMax(velmora::eUCTorque_lb_ft), 50);
}

TEST_F(EnergyTest, StateOfChargeIsPercentInTheTable) {
  auto energy = OfType(2);
  platform::DoubleArray voltage(platform::Bounds{0, 1}, platform::Bounds{0, 1});
  voltage(0, 0) = 0.2, voltage(0, 1) = 300, voltage(1, 0) = 0.8, voltage(1, 1) = 400;
  energy->SetBatteryOpenVoltageTable(velmora::eUCVoltage_V, voltage);
  energy->SetUseBatteryModel(true);
  InputEnergy& e = Open(*energy);
  GridModel& m = e.Grid(InputEnergy::kBatteryVoltage).Model();
  // Two rows of the grid come before the data, so grid row 3 is row 1 of the table, whose 0.8 is
  // shown as 80. Typing 90 there stores 0.9, and the untouched 0.2 stays as it was.
  EXPECT_EQ(m.Text(3, 0), "80");
  m.setData(m.index(3, 0), "90", Qt::EditRole);
  ASSERT_TRUE(e.DataSet());
  EXPECT_DOUBLE_EQ(Copy().BatteryOpenVoltageTable()(1, 0), 0.9);
  EXPECT_DOUBLE_EQ(Copy().BatteryOpenVoltageTable()(0, 0), 0.2);
}

TEST_F(EnergyTest, OkWithoutEditsLeavesTheStateAsItWas) {
  for (int32_t type = 1; type <= 4; ++type) {
    auto energy = OfType(type);
    // These fractions do not turn into exact percentages in binary: 0.07 x 100 gives
    // 7.000000000000001 and 0.29 x 100 gives 28.999999999999996. Storing them again from the text
    // shown could change the last digits, and the comparison of the whole state would notice it.
    energy->SetStoredChargeInitial(0.07);
    energy->SetFixedChargeEfficiency(0.29);
    energy->SetIndependentPowerDeliveryTorqueSplit(0.57);
    energy->SetBoostPowerMax(velmora::eUCPower_W, 123456.789);
    energy->SetUseAxleRecovery(2, true);
    env_.Units().SetUnits(velmora::eUCPower, velmora::eUCPower_BHP);
    env_.Units().SetUnits(velmora::eUCEnergy, velmora::eUCEnergy_MJ);
    InputEnergy& e = Open(*energy);
    ASSERT_TRUE(e.DataSet());
    EXPECT_EQ(Copy().State(), energy->State()) << type;
  }
}

TEST_F(EnergyTest, TableCommandsFollowTheTab) {
  auto energy = OfType(4);
  energy->SetUseBatteryModel(true);
  InputEnergy& e = Open(*energy);
  windows_.clipboard = "unchanged";
  // Neither of these tabs offers the edit menu, and the four commands sent directly must do
  // nothing either: no copy, no dialog.
  for (int tab : {InputEnergy::kGeneral, InputEnergy::kStorage}) {
    e.Tabs().setCurrentIndex(tab);
    EXPECT_FALSE(dialog_.MenuAction("edit")->isVisible()) << tab;
    for (int a : {eActionCopy, eActionPaste, eActionResize, eActionImport}) e.Action(a);
    EXPECT_EQ(windows_.clipboard, "unchanged");
    EXPECT_EQ(windows_.dialogs, 0);
  }
  e.Tabs().setCurrentIndex(InputEnergy::kBattery);
  EXPECT_TRUE(dialog_.MenuAction("edit")->isVisible());
  // The inner tab decides which table is meant. With the second one in front, Copy has to take the
  // charge loss table.
  e.BatteryTabs().setCurrentIndex(1);
  e.Action(eActionCopy);
  EXPECT_EQ(windows_.clipboard, e.Grid(InputEnergy::kBatteryChargeLoss).Model().DataClipText());
  e.Action(eActionImport);
  EXPECT_EQ(Copy().State(), energy->State());
}

TEST_F(EnergyTest, PicturesOfEveryTabWhoseTextsFitAtTheDefaultFontAndALargerOne) {
  auto energy = OfType(4);
  energy->SetUseBatteryModel(true);
  energy->SetUseBrakeRecoveryModel(true);
  energy->SetBoostPowerMax(velmora::eUCPower_W, 120751403.37);
  env_.Units().SetUnits(velmora::eUCPower, velmora::eUCPower_W);
  InputEnergy& e = Open(*energy);
  EXPECT_EQ(e.Box("BOOST POWER MAX").text(), "120751403") << "the whole part in full";
  // Seven tabs, and the three pages of each of the two inner tab controls.
  EXPECT_EQ(editor_testing::ExpectTextsFitOnEveryPage(dialog_, "InputEnergy"), 13);
  // Closes the first showing before the object is changed, since the editor holds a copy made when
  // it was opened.
  dialog_.reject();
  energy->SetUseBatteryModel(false);
  energy->SetUseBrakeRecoveryModel(false);
  editor_testing::ScaledFont larger(1.25);
  Open(*energy);
  // Without the two models the battery and brake recovery tabs are disabled, and their three inner
  // pages each go with them: 7 - 2 = 5.
  EXPECT_EQ(editor_testing::ExpectTextsFitOnEveryPage(dialog_, "InputEnergy-larger-font"), 5);
  dialog_.OkClicked();
  EXPECT_EQ(energy->BoostPowerMax(velmora::eUCPower_W), 120751403.37) << "given back exactly as it was shown";
}

}  // namespace
