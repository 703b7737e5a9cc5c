// The environment editor: the atmosphere written while the user types with the typed text and caret
// kept, what text that is no number writes in each box, humidity in percent, the wind boxes' limits,
// the pressure-or-elevation choice, the density's format, OK without edits, and its picture.
#include "EditorTestSupport.h"
#include "EditorPictures.h"
#include "TextFit.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

#include "editors/event/InputEnvironment.h"
#include "editors/framework/NumberBox.h"
#include "editors/framework/SpinButton.h"
#include "editors/framework/frmInput.h"
#include "foundation/UnitsClasses.h"
#include "foundation/UnitsConverter.h"
#include "platform/NumberText.h"
#include "track/Environment.h"

namespace {

using namespace velmoraui::editors;
using editor_testing::EditorTest;

// Types into the environment editor inside its input dialog and watches the object behind it. Open
// prepares the dialog with an environment, after which the editor works on the dialog's own copy,
// reached through Copy. Pressure, elevation, temperature and humidity reach that copy while the
// user types, and the values derived from them follow. The wind values are checked after DataSet,
// and OkClicked brings the copy back to the caller's environment. State texts are compared to show
// that values shown rounded are not written back rounded.
class EnvironmentTest : public EditorTest {
protected:
  EnvironmentTest() : dialog_(env_) {}

  // Prepare must come first, as it provides the editor and the copy. After another Prepare the
  // reference has to be fetched anew. The editor is shown so that its boxes can take focus and
  // keys.
  InputEnvironment& Open(velmora::Environment& environment) {
    EXPECT_TRUE(dialog_.Prepare(environment, 0, eInputModeModule));
    auto& editor = *dynamic_cast<InputEnvironment*>(dialog_.Editor());
    editor.show();
    return editor;
  }
  velmora::Environment& Copy() { return *dynamic_cast<velmora::Environment*>(dialog_.EditCopy()); }
  // Selecting everything lets the first key replace the old text. The keys arrive one at a time,
  // so the editor reacts to each stage: 950 passes through 9 and 95.
  static void Type(QLineEdit& box, const QString& text) {
    box.setFocus();
    box.selectAll();
    QTest::keyClicks(&box, text);
  }

  frmInput dialog_;
};

TEST_F(EnvironmentTest, TypingThePressureDerivesElevationAndDensityAndKeepsTheTypedTextAndCaret) {
  velmora::Environment environment;
  InputEnvironment& e = Open(environment);
  EXPECT_TRUE(e.PressureOption().isChecked());
  EXPECT_FALSE(e.ElevationBox().isEnabled());
  // Kept as shown text, since the test is that the labels and boxes change along with the copy.
  const QString densityBefore = e.DensityLabel().text();
  const QString elevationBefore = e.ElevationBox().text();
  Type(e.PressureBox(), "950");
  EXPECT_EQ(e.PressureBox().text(), "950");
  EXPECT_EQ(e.PressureBox().cursorPosition(), 3);
  EXPECT_DOUBLE_EQ(Copy().Pressure(), 950);
  EXPECT_NE(e.ElevationBox().text(), elevationBefore);
  EXPECT_GT(Copy().Altitude(), 400);  // lower pressure: higher up
  EXPECT_NE(e.DensityLabel().text(), densityBefore);
  EXPECT_EQ(e.DensityLabel().text().toStdString(), platform::FormatNumber(Copy().Density(), "0.000"));
  // Typing in the middle keeps the caret where the user put it.
  e.PressureBox().setCursorPosition(1);
  // The caret stands after the 9 of 950, so the key gives 9050 and the caret moves to 2. Rewriting
  // the box on each key would send it to the end.
  QTest::keyClick(&e.PressureBox(), Qt::Key_0);
  EXPECT_EQ(e.PressureBox().text(), "9050");
  EXPECT_EQ(e.PressureBox().cursorPosition(), 2);
}

TEST_F(EnvironmentTest, TextThatIsNoNumberWritesZeroInPressureAndHumidityAndNothingInElevationAndTemperature) {
  velmora::Environment environment;
  environment.SetRelativeHumidity(0.5);
  environment.SetTemperature(20);
  environment.Refresh();
  InputEnvironment& e = Open(environment);
  EXPECT_EQ(e.HumidityBox().text(), "50");
  // Humidity falls to 0 on bad text while the box keeps the x; correcting it to the 0 would take
  // away what the user is typing.
  Type(e.HumidityBox(), "x");
  EXPECT_EQ(Copy().RelativeHumidity(), 0);
  EXPECT_EQ(e.HumidityBox().text(), "x");
  // Temperature behaves differently from humidity: bad text leaves the last value, 20, in place.
  Type(e.TemperatureBox(), "warm");
  EXPECT_DOUBLE_EQ(Copy().Temperature(), 20);
  Type(e.HumidityBox(), "50");
  EXPECT_DOUBLE_EQ(Copy().RelativeHumidity(), 0.5);

  e.ElevationOption().click();
  EXPECT_TRUE(Copy().UseAltitude());  // at once, before OK
  EXPECT_FALSE(e.PressureBox().isEnabled());
  // Spin button 2 belongs to the pressure box and has to be disabled along with it, or it could
  // change a pressure that is now derived.
  EXPECT_FALSE(e.Spin(2).isEnabled());
  EXPECT_TRUE(e.ElevationBox().isEnabled());
  Type(e.ElevationBox(), "500");
  const double pressureAt500 = Copy().Pressure();
  EXPECT_LT(pressureAt500, 1013.25);
  // Elevation keeps its last good value, 500, so the pressure derived from it stays put too.
  Type(e.ElevationBox(), "high");
  EXPECT_DOUBLE_EQ(Copy().Altitude(), 500);
  EXPECT_DOUBLE_EQ(Copy().Pressure(), pressureAt500);
}

TEST_F(EnvironmentTest, WindBoxesAreHeldToTheirRangesAndAStoredNegativeSpeedIsWrittenAsZero) {
  velmora::Environment environment;
  environment.SetWindSpeed(-3);
  InputEnvironment& e = Open(environment);
  EXPECT_EQ(e.SpeedBox().text(), "0");
  const struct {
    QLineEdit* box;
    QString typed, shown;
  } cases[] = {{&e.SpeedBox(), "-5", "0"},       {&e.DirectionBox(), "400", "360"},
               {&e.DirectionBox(), "-400", "-360"}, {&e.DirectionBox(), "45", "45"}};
  // The clamping must cope with half-typed text such as a lone minus sign. Speed stops at 0 and
  // direction at 360 either way, and the last case leaves a valid 45 for the DataSet below.
  for (const auto& c : cases) {
    Type(*c.box, c.typed);
    EXPECT_EQ(c.box->text(), c.shown) << c.typed.toStdString();
  }
  ASSERT_TRUE(e.DataSet());
  // The stored -3 is gone: the copy takes the speed the box shows.
  EXPECT_EQ(Copy().WindSpeed(), 0);
  EXPECT_EQ(Copy().WindDirection(), 45);
}

TEST_F(EnvironmentTest, OkWithoutEditsLeavesTheStateAsItWasInConvertedUnits) {
  // Units other than the stored ones make each shown value a converted and rounded number, so
  // writing the boxes back unedited would alter the last digits.
  env_.Units().SetUnits(velmora::eUCPressure, velmora::eUCPressure_in_Hg);
  env_.Units().SetUnits(velmora::eUCTemperature, velmora::eUCTemperature_degF);
  env_.Units().SetUnits(velmora::eUCSpeed, velmora::eUCSpeed_mph);
  env_.Units().SetUnits(velmora::eUCDistance, velmora::eUCDistance_ft);
  velmora::Environment environment;
  environment.SetPressure(987.654321);
  environment.SetTemperature(23.456789);
  environment.SetRelativeHumidity(0.123456789);
  environment.SetWindSpeed(7.77777);
  environment.SetWindDirection(12.3456789);
  environment.Refresh();
  // Taken after Refresh, so that the derived values are already in the text being compared.
  const std::string before = environment.State();
  InputEnvironment& e = Open(environment);
  EXPECT_EQ(e.UnitsLabel("PRESSURE").text().toStdString(), env_.Units().UnitsName(velmora::eUCPressure));
  ASSERT_TRUE(e.DataSet());
  EXPECT_EQ(Copy().State(), before);
  dialog_.OkClicked();
  EXPECT_EQ(environment.State(), before);
}

TEST_F(EnvironmentTest, OpeningAFileOfGivenPressureSelectsPressureAgain) {
  velmora::Environment environment;
  environment.SetUseAltitude(true);
  InputEnvironment& e = Open(environment);
  EXPECT_TRUE(e.ElevationOption().isChecked());
  velmora::Environment byPressure;
  byPressure.SetUseAltitude(false);
  // Replaces the copy's content underneath the open editor, as opening a file does. The option
  // buttons follow at the Refresh call.
  Copy().SetState(byPressure.State());
  e.Refresh();
  EXPECT_TRUE(e.PressureOption().isChecked());
  EXPECT_FALSE(e.ElevationBox().isEnabled());
}

TEST_F(EnvironmentTest, SpinButtonsStepTheirBoxesAndTheAtmosphereFollows) {
  velmora::Environment environment;
  environment.SetPressure(1000);
  environment.Refresh();
  InputEnvironment& e = Open(environment);
  // One step up is 2 for the pressure. The click must act like typing, changing both the box and
  // the copy.
  e.Spin(2).UpButton().click();
  EXPECT_EQ(e.PressureBox().text(), "1002");
  EXPECT_DOUBLE_EQ(Copy().Pressure(), 1002);
  e.Spin(5).UpButton().click();
  // The box counts in percent and the copy holds a fraction, so 1 percent is 0.01.
  EXPECT_DOUBLE_EQ(Copy().RelativeHumidity(), 0.01);
  e.Spin(0).DownButton().click();
  EXPECT_EQ(e.DirectionBox().text(), "-5");
  EXPECT_EQ(e.DensityLabel().text().toStdString(), platform::FormatNumber(Copy().Density(), "0.000"));
}

TEST_F(EnvironmentTest, NumbersShowRoundedInFullAndEveryTextFitsAtTheDefaultFontAndALargerOne) {
  velmora::Environment environment;
  // Both values have more digits than the six shown, so writing the box text back would change the
  // state.
  environment.SetPressure(1013.2512345678);
  environment.SetRelativeHumidity(0.123456789);
  environment.Refresh();
  const std::string before = environment.State();
  InputEnvironment& e = Open(environment);
  EXPECT_EQ(e.PressureBox().text(), "1013.25") << "to six significant digits";
  EXPECT_EQ(e.HumidityBox().text(), "12.3457");
  EXPECT_EQ(e.UnitsLabel("RELATIVE HUMIDITY").text(), "%");
  EXPECT_EQ(e.UnitsLabel("DIRECTION").text(), "degrees");
  EXPECT_EQ(editor_testing::ExpectTextsFitOnEveryPage(dialog_, "InputEnvironment"), 1);
  // Closes the first session without a commit, so the second Open starts from the unchanged
  // environment.
  dialog_.reject();
  {
    // In force before Open, so the dialog is laid out with the larger font from the start.
    editor_testing::ScaledFont larger(1.25);
    Open(environment);
    EXPECT_EQ(editor_testing::ExpectTextsFitOnEveryPage(dialog_, "InputEnvironment-larger-font"), 1);
    dialog_.OkClicked();
  }
  EXPECT_EQ(environment.State(), before) << "what was shown rounded is given back exactly";
}

}  // namespace
