// The units dialog: every option of every frame, the normalising speed, OK's all-or-none apply, the units
// file and help.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <cmath>
#include <filesystem>

#include "../UiTestSupport.h"
#include "ShellTestSupport.h"
#include "TestSupport.h"
#include "foundation/UnitsClasses.h"
#include "foundation/UnitsConverter.h"
#include "platform/NumberText.h"
#include "shell/AppSetting.h"
#include "shell/MLibHelp.h"
#include "shell/MMessage.h"
#include "shell/UnitsDialog.h"
#include "shell/widgets/WindowServices.h"
#include "shell/widgets/frmUnits.h"

namespace {

using velmoraui::frmUnits;
using velmoraui::UnitsFrame;

// Drives the units dialog with real clicks and typing, then compares the converter, the units
// file, the message boxes and the counts of the apply hooks. The fixture keeps one converter for
// the whole test, so what one dialog applies is where the next one starts. OK must either apply
// everything or, on a bad speed, nothing, whereas a units file that cannot be written is reported
// without undoing the units. Help requests are recorded in place of being shown. The final test
// calls the show and apply steps directly, without a window.
class HelpRecorder : public velmoraui::WindowServices {
public:
  std::vector<int32_t> ids;
  void HelpContextShow(QWidget*, int32_t id) override { ids.push_back(id); }
};

class UnitsDialogTest : public ::testing::Test {
protected:
  // The body runs after the members are built, so no member may be a widget; dialogs are made on
  // demand by `Dialog`.
  UnitsDialogTest() { shell_testing::App(); }
  testing_support::ScratchFolder project_;
  // Placed after `project_`, whose path it uses, and before `app_`, so that the settings folder is
  // already redirected when the settings object is built.
  testing_support::EnvScope settings_{"VELMORA_SETTINGS_DIR", project_.File("settings")};
  ui_testing::RecordingHost host_;
  velmoraui::AppSetting app_;
  velmoraui::MMessage messages_{app_, host_};
  HelpRecorder windows_;
  velmora::UnitsConverter units_;
  // What the dialog is told the project folder is. It starts as the scratch folder, and a test may
  // point it elsewhere.
  std::string folder_ = project_.Path();
  int resets_ = 0, refreshes_ = 0;

  // The callbacks refer to the fixture and the converter is shared, so a dialog sees later changes
  // of `folder_` and must not outlive the test.
  std::unique_ptr<frmUnits> Dialog() {
    return std::make_unique<frmUnits>(units_, [this] { return folder_; },
                                      velmoraui::UnitsApplyHooks{[this] { ++resets_; }, [this] { ++refreshes_; }},
                                      messages_, windows_);
  }
  // Names the file in the scratch folder whatever `folder_` says.
  std::string UnitsFile() const { return (std::filesystem::path(project_.Path()) / "units.dat").string(); }
  static void Type(QLineEdit& box, const QString& text) {
    // Select and Delete empty the box by key, which also covers an empty `text`, for which
    // `keyClicks` sends nothing.
    box.selectAll();
    QTest::keyClick(&box, Qt::Key_Delete);
    QTest::keyClicks(&box, text);
  }
};

TEST_F(UnitsDialogTest, EveryTextFitsAtTheDesktopFontAndAt125Percent) {
  shell_testing::ExpectTextsFit([this] { return std::unique_ptr<QWidget>(Dialog()); }, "frmUnits-fit");
}

TEST_F(UnitsDialogTest, ShowsThePresentUnitsAndEveryOptionApplies) {
  auto dialog = Dialog();
  shell_testing::ShowNow(*dialog);
  EXPECT_EQ(dialog->windowTitle(), "Units");
  EXPECT_TRUE(dialog->OkButton()->isDefault());
  for (const UnitsFrame& frame : velmoraui::UnitsFrames()) {
    const std::string present = units_.UnitsName(frame.unitsClass);
    for (std::size_t i = 0; i < frame.options.size(); ++i) {
      QRadioButton* option = dialog->Option(frame.unitsClass, static_cast<int>(i));
      ASSERT_NE(option, nullptr) << frame.caption;
      EXPECT_EQ(option->text().toStdString(), frame.options[i].caption);
      // Checks the unchecked options too: an option is on exactly when its unit is the converter's
      // present one.
      EXPECT_EQ(option->isChecked(), present == frame.options[i].unitName) << frame.caption << " " << present;
      // Each option's whole caption shows.
      EXPECT_GE(option->width(), option->fontMetrics().horizontalAdvance(option->text())) << frame.options[i].caption;
    }
  }
  shell_testing::SavePicture(*dialog, "frmUnits");
  dialog.reset();
  // Every option of every frame, applied by OK.
  for (const UnitsFrame& frame : velmoraui::UnitsFrames()) {
    for (std::size_t i = 0; i < frame.options.size(); ++i) {
      // OK ends a dialog, so each option gets a new one, while the converter keeps what the
      // earlier ones applied.
      auto d = Dialog();
      shell_testing::ShowNow(*d);
      shell_testing::ClickIndicator(d->Option(frame.unitsClass, static_cast<int>(i)));
      QTest::mouseClick(d->OkButton(), Qt::LeftButton);
      EXPECT_EQ(d->result(), QDialog::Accepted);
      EXPECT_EQ(units_.UnitsName(frame.unitsClass), frame.options[i].unitName) << frame.caption;
    }
  }
  // Each frame's options are applied in order, so the last one remains, which for pressure is psi.
  EXPECT_EQ(units_.UnitsName(velmora::eUCPressure), "psi");
  EXPECT_TRUE(host_.boxes.empty());
  EXPECT_GT(resets_, 0);
  // The two hooks have to run equally often, whatever the number of dialogs.
  EXPECT_EQ(resets_, refreshes_);
}

TEST_F(UnitsDialogTest, NormalisingSpeedInTheChosenUnit) {
  units_.SetUnitsName(velmora::eUCSpeed, "m/s");
  // Kept in m/s whatever unit is shown: 67.0412 m/s reads as about 241.35 kph or 149.96 mph.
  units_.SetVNorm(67.0412345678);
  auto dialog = Dialog();
  shell_testing::ShowNow(*dialog);
  EXPECT_EQ(dialog->VNormUnitLabel()->text(), "m/s");
  shell_testing::ClickIndicator(dialog->Option(velmora::eUCSpeed, 1));  // kph
  EXPECT_EQ(dialog->VNormUnitLabel()->text(), "kph");
  EXPECT_EQ(dialog->VNormBox()->text().toStdString(), platform::FormatNumber(67.0412345678 * 3.6, units_.Frmt(velmora::eUCSpeed)));
  Type(*dialog->VNormBox(), "200");
  shell_testing::ClickIndicator(dialog->Option(velmora::eUCSpeed, 0));  // mph: the typed value is lost
  // Converted from the stored speed and not from the typed 200, so changing units back and forth
  // adds no rounding.
  EXPECT_EQ(dialog->VNormBox()->text().toStdString(), platform::FormatNumber(67.0412345678 * 2.2369, units_.Frmt(velmora::eUCSpeed)));
  shell_testing::ClickIndicator(dialog->Option(velmora::eUCSpeed, 1));
  Type(*dialog->VNormBox(), "200");
  QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
  EXPECT_EQ(units_.UnitsName(velmora::eUCSpeed), "kph");
  // The typed value is divided by the chosen unit's factor to get back to m/s: 200 / 3.6 is about
  // 55.5556.
  EXPECT_DOUBLE_EQ(units_.VNorm(), 200 / units_.CFactor(velmora::eUCSpeed));
  EXPECT_NEAR(units_.VNorm(), 55.5556, 1e-3);
}

TEST_F(UnitsDialogTest, OkWithoutTouchingTheBoxKeepsTheSpeedExactly) {
  units_.SetVNorm(67.0412345678);
  for (int speed : {-1, 0, 2}) {  // untouched, and after another speed unit was chosen
    auto dialog = Dialog();
    shell_testing::ShowNow(*dialog);
    if (speed >= 0) shell_testing::ClickIndicator(dialog->Option(velmora::eUCSpeed, speed));
    QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
    // Compared exactly on purpose. Reading the formatted text back could lose digits, so an
    // untouched box must leave the stored number alone.
    EXPECT_EQ(units_.VNorm(), 67.0412345678) << speed;
  }
  ASSERT_TRUE(std::filesystem::exists(UnitsFile()));
  // A fresh converter reads the file, which shows that OK wrote the units: the last pass chose the
  // third speed option, m/s.
  velmora::UnitsConverter read;
  read.UnitsRead(UnitsFile());
  EXPECT_EQ(read.UnitsName(velmora::eUCSpeed), "m/s");
}

TEST_F(UnitsDialogTest, ASpeedThatIsNotAPositiveNumberIsRefusedAndNothingApplied) {
  const velmora::UnitsConverter before = units_;
  // Covers text, zero, a negative, an empty box, a number too large for a double, not-a-number,
  // and a number with a unit after it.
  for (const char* typed : {"abc", "0", "-5", "", "1e999", "nan", "12kph"}) {
    auto dialog = Dialog();
    shell_testing::ShowNow(*dialog);
    shell_testing::ClickIndicator(dialog->Option(velmora::eUCMass, 1));  // lb: must not be applied either
    Type(*dialog->VNormBox(), typed);
    QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
    EXPECT_NE(dialog->result(), QDialog::Accepted) << typed;
    // The dialog stays open, so the user can correct the speed.
    EXPECT_TRUE(dialog->isVisible()) << typed;
    ASSERT_FALSE(host_.boxes.empty()) << typed;
    EXPECT_EQ(host_.boxes.back().prompt, "The normalising speed must be a positive number.");
    EXPECT_EQ(units_.UnitsName(velmora::eUCMass), before.UnitsName(velmora::eUCMass)) << typed;
    EXPECT_EQ(units_.VNorm(), before.VNorm()) << typed;
  }
  // Neither hook ran in any of the passes, so a refusal comes before the first effect.
  EXPECT_EQ(resets_, 0);
  EXPECT_EQ(refreshes_, 0);
  EXPECT_FALSE(std::filesystem::exists(UnitsFile()));
}

TEST_F(UnitsDialogTest, TheUnitsFileGoesOnlyIntoAnAbsoluteProjectFolderAndAFailedWriteIsReported) {
  struct Case { std::string folder; bool written; bool reported; };
  const std::string blocked = project_.File("not-a-folder");
  testing_support::WriteBytes(blocked, "x");
  // An empty folder means no project: nothing is written and nothing reported. The other unusable
  // folders give a message.
  const Case cases[] = {
      {project_.Path(), true, false},
      {"", false, false},
      {"relative/folder", false, true},
      {blocked, false, true},                        // a file where the folder should be
      {project_.File("missing/below"), false, true},  // no such folder
  };
  for (const Case& c : cases) {
    // Removes the file of the case before, which would otherwise pass for a new one.
    std::filesystem::remove(UnitsFile());
    folder_ = c.folder;
    // Boxes pile up over the cases, so the count before OK is what tells a new message from an old
    // one.
    const std::size_t boxes = host_.boxes.size();
    auto dialog = Dialog();
    shell_testing::ShowNow(*dialog);
    shell_testing::ClickIndicator(dialog->Option(velmora::eUCTemperature, 1));
    QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
    // A failed write does not hold the dialog open or take the units back.
    EXPECT_EQ(dialog->result(), QDialog::Accepted) << c.folder;
    EXPECT_EQ(units_.UnitsName(velmora::eUCTemperature), "deg F");
    EXPECT_EQ(std::filesystem::exists(UnitsFile()), c.written) << c.folder;
    EXPECT_EQ(host_.boxes.size() > boxes, c.reported) << c.folder;
  }
  // The relative folder must not have been created below the working directory either.
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::current_path() / "relative"));
}

TEST_F(UnitsDialogTest, CancelEscapeAndHelp) {
  const std::string mass = units_.UnitsName(velmora::eUCMass);
  auto dialog = Dialog();
  shell_testing::ShowNow(*dialog);
  // Picks the mass option that is not in use, so that cancelling has a real change to discard.
  shell_testing::ClickIndicator(dialog->Option(velmora::eUCMass, mass == "kg" ? 1 : 0));
  QTest::keyClick(dialog->VNormBox(), Qt::Key_F1);
  QTest::mouseClick(dialog->HelpButton(), Qt::LeftButton);
  // F1 in the speed box and the Help button have to ask for the same topic, once each.
  EXPECT_EQ(windows_.ids, (std::vector<int32_t>{1231, 1231}));
  QTest::keyClick(dialog.get(), Qt::Key_Escape);
  EXPECT_EQ(dialog->result(), QDialog::Rejected);
  QTest::mouseClick(dialog->CancelButton(), Qt::LeftButton);
  EXPECT_EQ(units_.UnitsName(velmora::eUCMass), mass);
  EXPECT_EQ(resets_, 0);
}

TEST(UnitsSteps, AnUnknownPresentUnitSelectsNoOption) {
  velmora::UnitsConverter units;
  units.SetUnitsName(velmora::eUCSpeed, "mm/s");  // not offered by the dialog
  const velmoraui::UnitsSelection shown = velmoraui::UnitsShow(units);
  // -1 marks a frame without a selected option; the speed is still shown in the converter's own
  // unit.
  EXPECT_EQ(shown.selected.at(velmora::eUCSpeed), -1);
  EXPECT_EQ(shown.vNormUnit, "mm/s");
  EXPECT_EQ(shown.vNormText, units.CExtStr(platform::Variant(units.VNorm()), velmora::eUCSpeed));
  // OK leaves a frame without a selection as it is.
  velmoraui::UnitsApplyResult r = velmoraui::UnitsApply(units, shown, "", {});
  EXPECT_TRUE(r.applied);
  // Applying skips the frame marked -1, so a unit set elsewhere survives an OK.
  EXPECT_EQ(units.UnitsName(velmora::eUCSpeed), "mm/s");
}

}  // namespace
