// The event editor: the lap type of the two option groups, the pages by program mode, the sweep and its
// channel's scale link cleared only after the commit, whole-number and tolerant boxes, the CSP switch,
// OK without edits, the reset of the solver settings, the external model switches and the pictures.
#include "EditorTestSupport.h"
#include "EditorPictures.h"
#include "TextFit.h"

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

#include "editors/event/EventChoices.h"
#include "editors/event/InputEvent.h"
#include "editors/framework/NumberBox.h"
#include "editors/framework/frmInput.h"
#include "event/SimEvent.h"
#include "foundation/UnitsClasses.h"
#include "foundation/UnitsConverter.h"
#include "platform/Error.h"

namespace {

using namespace velmoraui::editors;
using editor_testing::EditorTest;

// Checks the event editor from its choice tables up to the committed event. The program mode, set
// before Open, decides which run pages show: 4 the lap page, 2 the sweep page, 3 both. The editor
// works on the dialog's copy of the event: DataGet fills the boxes from it, DataSet writes them to
// it, and OkClicked commits it to the event and then runs the callbacks to the rest of the
// program. The tests keep these stages apart, since a DataSet alone must leave everything outside
// the copy untouched.
TEST(EventChoices, LapTypesAndOptionsMapBothWays) {
  // Lap types 4 and 5 are the road course with rolling start and flying lap, 7 and 6 the same pair
  // on a speedway. A flying lap on a road course, type 5, is the one combination without a start
  // speed.
  const struct {
    int32_t lapType;
    bool rolling, speedway, startSpeed;
  } cases[] = {{4, true, false, true}, {5, false, false, false}, {6, false, true, true}, {7, true, true, true}};
  for (const auto& c : cases) {
    const auto options = eventchoices::OptionsOfLapType(c.lapType);
    ASSERT_TRUE(options.has_value()) << c.lapType;
    EXPECT_EQ(options->rollingStart, c.rolling) << c.lapType;
    EXPECT_EQ(options->speedway, c.speedway) << c.lapType;
    EXPECT_EQ(eventchoices::LapTypeOf(*options), c.lapType);
    EXPECT_EQ(eventchoices::StartSpeedApplies(*options), c.startSpeed) << c.lapType;
  }
  // Numbers outside 4 to 7 give an empty optional, so a caller has to handle an event whose lap
  // type fits neither option group.
  for (int32_t other : {0, 3, 8, -1}) EXPECT_FALSE(eventchoices::OptionsOfLapType(other).has_value()) << other;
  EXPECT_EQ(eventchoices::ChannelOfVariable(0), "SP");
  EXPECT_EQ(eventchoices::ChannelOfVariable(1), "AY");
  EXPECT_EQ(eventchoices::ChannelOfVariable(2), "AX");
  EXPECT_EQ(eventchoices::ChannelOfVariable(3), "");
}

// Holds one event and a dialog on it, and records the editor's calls to the outside in calls_,
// where their order can be compared. Tests that change the mode, units or callbacks do so before
// Open.
class EventTest : public EditorTest {
protected:
  EventTest() : dialog_(env_), event_(engine_) {
    env_.clearScaleLink = [this](const std::string& channel) { calls_.push_back("clear " + channel); };
    env_.eventLoadedRefresh = [this] { calls_.push_back("refresh"); };
    windows_.warnAnswers = {true, true, true};  // use the data anyway, should the check find anything
  }

  // Takes another dialog so that a test can open the same event again after a commit.
  InputEvent& Open(frmInput* dialog = nullptr) {
    frmInput& d = dialog != nullptr ? *dialog : dialog_;
    EXPECT_TRUE(d.Prepare(event_, 0, eInputModeModule));
    auto& editor = *dynamic_cast<InputEvent*>(d.Editor());
    editor.show();
    return editor;
  }
  // Reaches the copy of dialog_ alone; a test that uses a second dialog has to ask that one for
  // its own.
  velmora::SimEvent& Copy() { return *dynamic_cast<velmora::SimEvent*>(dialog_.EditCopy()); }
  // Sends the text key by key over the selected old text. An empty text sends no key and would
  // leave the box as it was, so clearing a box needs setText.
  static void Type(QLineEdit& box, const QString& text) {
    box.setFocus();
    box.selectAll();
    QTest::keyClicks(&box, text);
  }

  frmInput dialog_;
  velmora::SimEvent event_;
  std::vector<std::string> calls_;
};

TEST_F(EventTest, LapModeShowsTheLapTypeOfTheEventAndWritesTheOneTheOptionsGive) {
  event_.SetRPLapType(6);
  InputEvent& e = Open();
  EXPECT_EQ(e.Tabs().currentIndex(), 0);
  EXPECT_FALSE(e.Tabs().isTabVisible(1));
  EXPECT_TRUE(e.FlyingLapOption().isChecked());
  EXPECT_TRUE(e.SpeedwayOption().isChecked());
  EXPECT_TRUE(e.StartSpeedBox().isEnabled());
  // Rolling start and road course together are lap type 4, which reaches the copy at DataSet.
  e.RollingStartOption().click();
  e.RoadCourseOption().click();
  ASSERT_TRUE(e.DataSet());
  EXPECT_EQ(Copy().RPLapType(), 4);
  // DataGet again shows the event's lap type, whatever the options showed.
  Copy().SetRPLapType(6);
  // The options still stand at type 4 here, so they must be set from the event and not left as the
  // user had them.
  ASSERT_TRUE(e.DataGet());
  EXPECT_TRUE(e.FlyingLapOption().isChecked());
  EXPECT_TRUE(e.SpeedwayOption().isChecked());
  e.RoadCourseOption().click();
  EXPECT_FALSE(e.StartSpeedBox().isEnabled());  // lap type 5 has no start speed
  EXPECT_EQ(e.FileSpec(), "EVENT files (*.EVT)|*.evt");
  EXPECT_EQ(e.Name(), "Event");
}

TEST_F(EventTest, SweepModeClearsTheScaleLinkOfTheSweptChannelOnlyAfterTheCommit) {
  app_.AppMode = 2;
  InputEvent& e = Open();
  EXPECT_EQ(e.Tabs().currentIndex(), 1);
  EXPECT_FALSE(e.Tabs().isTabVisible(0));
  // Choosing a variable opens its upper limit box and closes those of the others. Their lower
  // boxes stay open, as a variable that is not swept still needs its one value.
  e.VariableOption(1).click();
  EXPECT_TRUE(e.SweepBox(1, InputEvent::eMax).isEnabled());
  EXPECT_FALSE(e.SweepBox(0, InputEvent::eMax).isEnabled());
  EXPECT_TRUE(e.SweepBox(0, InputEvent::eMin).isEnabled());
  Type(e.SweepBox(1, InputEvent::eMax), "12");
  ASSERT_TRUE(e.DataSet());
  EXPECT_TRUE(calls_.empty());  // DataSet alone (a file command, a cancelled check) touches nothing outside
  // The commit is what sets the callbacks off: first the link of variable 1's channel, AY, is
  // cleared, then the views are refreshed.
  dialog_.OkClicked();
  ASSERT_TRUE(dialog_.WasEdited());
  EXPECT_EQ(calls_, (std::vector<std::string>{"clear AY", "refresh"}));
  EXPECT_EQ(event_.RPVariable(), 1);
  // Read in the user's units, the same ones the 12 was typed in, so the comparison holds whatever
  // those units are.
  EXPECT_DOUBLE_EQ(event_.RPLatMax(env_.Units().Units(velmora::eUCAcceleration)), 12);
}

TEST_F(EventTest, EveryPageOfEitherModeFitsAtTheDefaultFontAndALargerOne) {
  const struct {
    int32_t mode;
    double scale;
    const char* name;
  } cases[] = {{4, 1.0, "InputEvent-lap"},
               {4, 1.25, "InputEvent-lap-larger-font"},
               {2, 1.0, "InputEvent-sweep"},
               {2, 1.25, "InputEvent-sweep-larger-font"}};
  for (const auto& c : cases) {
    app_.AppMode = c.mode;
    // Set before Open so that the pages are built with it, and ended with each pass so the next
    // case does not inherit it.
    editor_testing::ScaledFont font(c.scale);
    Open();
    // Four pages each: the run page of the mode, the solver, the external models and the powertrain.
    EXPECT_EQ(editor_testing::ExpectTextsFitOnEveryPage(dialog_, c.name), 4) << c.name;
    // Closes the dialog without a commit, ready to be prepared again in the next pass.
    dialog_.reject();
  }
}

TEST_F(EventTest, AFontChangeWhileTheEditorIsOpenLaysOutThePagesNotShowing) {
  app_.AppMode = 4;
  Open();
  // Shown and laid out once at the normal font first; otherwise there would be no finished layout
  // for the font change to upset.
  dialog_.show();
  QApplication::processEvents();
  // The solver page, whose advanced settings sit in a group box, is not the one showing when the font grows;
  // the dialog keeps its size (no adjustSize), as a user sees it.
  editor_testing::ScaledFont font(1.25);
  QTabWidget& tabs = *dialog_.findChild<QTabWidget*>();
  for (int i = 0; i < tabs.count(); ++i) {
    // A hidden or disabled page cannot be reached by the user, and its layout says nothing.
    if (!tabs.isTabEnabled(i) || !tabs.isTabVisible(i)) continue;
    tabs.setCurrentIndex(i);
    QApplication::processEvents();
    editor_testing::SaveEditorPicture(dialog_, "InputEvent-font-changed-" + std::to_string(i));
    // ADD_FAILURE does not stop the test, so one run names the cut texts of all the pages.
    for (const std::string& cut : editor_testing::text_fit::CutTexts(dialog_)) ADD_FAILURE() << "page " << i << ": " << cut;
  }
  dialog_.reject();
}

TEST_F(EventTest, BoxesAreReadTolerantlyWithWholeNumbersRounded) {
  InputEvent& e = Open();
  // The text becomes a whole number by rounding, 2.6 to 3; text without a number and an empty box
  // both read as 0.
  Type(e.SolverBox(InputEvent::eEquilibriumLoops), "2.6");
  Type(e.SolverBox(InputEvent::eSpeedwayLapsMax), "lots");
  e.SolverBox(InputEvent::eAXTolerance).setText("");
  // Half-way cases go to the even neighbour, 7.5 to 8. The reset test below has the other
  // direction, 12.5 to 12.
  Type(e.SolverBox(InputEvent::eCSLoops), "7.5");
  ASSERT_TRUE(e.DataSet());
  EXPECT_EQ(Copy().SSEquilibriumLoops(), 3);
  EXPECT_EQ(Copy().SSSpeedwayLapsMax(), 0);
  EXPECT_EQ(Copy().SSAXIterationTolerance(), 0);
  EXPECT_EQ(Copy().SSGeneralValues(2), 8);
}

TEST_F(EventTest, OkWithoutEditsLeavesTheStateAsItWasAndKeepsAnyCspNumber) {
  env_.Units().SetUnits(velmora::eUCSpeed, velmora::eUCSpeed_mph);
  // Any number other than 0 shows as a tick. The 0.5 must survive as long as the tick is not
  // changed, though the box itself can express just two states.
  event_.SetSSGeneralValues(3, 0.5);
  event_.SetSSMinimumAllowedCornerSpeed(4.123456789);
  event_.SetRPRollingStartSpeed(33.3333333);
  // A fraction in a setting that is typed as a whole number: rounding applies to edited text, so
  // an untouched box must not turn 10.25 into 10.
  event_.SetSSGeneralValues(2, 10.25);
  const std::string before = event_.State();
  InputEvent& e = Open();
  EXPECT_TRUE(e.CSPRoundingBox().isChecked());
  dialog_.OkClicked();
  ASSERT_TRUE(dialog_.WasEdited());
  EXPECT_EQ(event_.State(), before);
  // A changed tick writes the switch's own numbers.
  frmInput second(env_);
  InputEvent& again = Open(&second);
  // Copy() would return the first dialog's copy, so this one is fetched from the second.
  velmora::SimEvent& copy = *dynamic_cast<velmora::SimEvent*>(second.EditCopy());
  again.CSPRoundingBox().click();
  ASSERT_TRUE(again.DataSet());
  EXPECT_EQ(copy.SSGeneralValues(3), 0);
  // Shows the 0 just written, so the next click is a change from unticked to ticked and writes -1
  // instead of the earlier 0.5.
  ASSERT_TRUE(again.DataGet());
  again.CSPRoundingBox().click();
  ASSERT_TRUE(again.DataSet());
  EXPECT_EQ(copy.SSGeneralValues(3), -1);
}

TEST_F(EventTest, ResetShowsTheDefaultsAndWritesNothingUntilOk) {
  event_.SetSSAXIterationTolerance(0.7);
  event_.SetSSEquilibriumLoops(99);
  InputEvent& e = Open();
  // Answer 7 declines the question, so the box keeps its 0.7; the 6 set below accepts it.
  host_.answer = 7;
  e.ResetButton().click();
  EXPECT_EQ(e.SolverBox(InputEvent::eAXTolerance).text(), "0.7");
  ASSERT_EQ(host_.boxes.size(), 1u);
  EXPECT_EQ(host_.boxes[0].prompt, "This will reset Solver Settings to default values. Continue?");
  EXPECT_EQ(host_.boxes[0].style, 36);
  host_.answer = 6;
  e.ResetButton().click();
  EXPECT_EQ(e.SolverBox(InputEvent::eAXTolerance).text(), "0.2");
  EXPECT_EQ(e.SolverBox(InputEvent::eEquilibriumLoops).text(), "35");
  EXPECT_EQ(e.SolverBox(InputEvent::eCSLoops).text(), "10");
  EXPECT_TRUE(e.CSPRoundingBox().isChecked());
  // The reset has changed the boxes and not yet the copy, so Cancel could still undo it.
  EXPECT_EQ(Copy().SSAXIterationTolerance(), 0.7);
  // A box typed in after the reset goes in with the new event's other settings.
  Type(e.SolverBox(InputEvent::eSCTolerance), "0.03");
  Type(e.SolverBox(InputEvent::eCSLoops), "12.5");
  ASSERT_TRUE(e.DataSet());
  // Supplies the defaults for settings that the test does not spell out as numbers.
  const velmora::SimEvent fresh(event_.Services());
  EXPECT_EQ(Copy().SSAXIterationTolerance(), 0.2);
  EXPECT_EQ(Copy().SSEquilibriumLoops(), 35);
  // The box typed in after the reset wins over the default, while the boxes left alone deliver the
  // new event's values.
  EXPECT_EQ(Copy().SSSCIterationTolerance(), 0.03);
  EXPECT_EQ(Copy().SSGeneralValues(2), 12) << "typed as a whole number, halves to even";
  EXPECT_EQ(Copy().SSSlipAngleTolerance(), fresh.SSSlipAngleTolerance());
  EXPECT_EQ(Copy().SSIterateUTYM(), fresh.SSIterateUTYM());
  EXPECT_EQ(Copy().SSGeneralValues(3), -1);
}

TEST_F(EventTest, SpeedsShowInTheUsersUnitsAndTheIterationTolerancesAsTheSolverComparesThem) {
  env_.Units().SetUnits(velmora::eUCSpeed, velmora::eUCSpeed_mph);
  env_.Units().SetUnits(velmora::eUCAcceleration, velmora::eUCAcceleration_g);
  event_.SetSSSCIterationTolerance(0.05);
  event_.SetSSAXIterationTolerance(0.125);
  // Stored in metres per second: 1 is 2.23694 mph, as 44.704 is 100 mph. The two iteration
  // tolerances in this table stay unconverted and carry no units text, although acceleration is
  // set to g.
  event_.SetSSSpeedwayWarmUpTolerance(1);
  event_.SetRPRollingStartSpeed(44.704);  // 100 mph
  InputEvent& e = Open();
  const struct {
    const char* key;
    const char* shown;
    std::string units;
  } cases[] = {{"SSSCIterationTolerance", "0.05", ""},
               {"SSAXIterationTolerance", "0.125", ""},
               {"SSSpeedwayWarmUpTolerance", "2.23694", "mph"},
               {"ROLLING START SPEED", "100", "mph"},
               {"SSSlipAngleTolerance", nullptr, "deg"},
               {"ANGLE BANK", nullptr, "deg"}};
  for (const auto& c : cases) {
    // A null entry means that just the units label is checked.
    if (c.shown != nullptr) {
      EXPECT_EQ(e.Box(c.key).text(), c.shown) << c.key;
    }
    EXPECT_EQ(e.UnitsLabel(c.key).text().toStdString(), c.units) << c.key;
  }
  EXPECT_EQ(e.UnitsLabel("MIN LAT").text(), "g");
  // Typed while acceleration is set to g. A conversion on the way back would store something other
  // than 0.5.
  Type(e.SolverBox(InputEvent::eSCTolerance), "0.5");
  ASSERT_TRUE(e.DataSet());
  EXPECT_EQ(Copy().SSSCIterationTolerance(), 0.5) << "read back unconverted";
}

TEST_F(EventTest, UnavailableLibrariesCannotBeSwitchedOnAndAStaleTickIsClearedWithANote) {
  // Just the tyre library is reported as present, so the other switches must be disabled.
  env_.externalAvailable = [](int32_t library) { return library == InputEvent::eTyre; };
  env_.externalIdent = [](int32_t library) { return library == InputEvent::eTyre ? std::string("Tyre 2.1") : ""; };
  InputEvent& e = Open();
  EXPECT_FALSE(e.UseBox(InputEvent::eAero).isEnabled());
  EXPECT_TRUE(e.UseBox(InputEvent::eTyre).isEnabled());
  EXPECT_TRUE(e.AvailableBox(InputEvent::eTyre).isChecked());
  EXPECT_FALSE(e.AvailableBox(InputEvent::eTyre).isEnabled());
  EXPECT_EQ(e.IdentLabel(InputEvent::eTyre).text(), "Tyre 2.1");
  EXPECT_TRUE(e.ExternalNote().text().isEmpty());
  // A tick the box holds for a library that is not there (as an event saved elsewhere gives it).
  e.UseBox(InputEvent::eEngine).setChecked(true);
  // Refresh compares the ticks with the available libraries. It removes the engine's tick and
  // names it in the note, so the user learns why a setting went away.
  e.Refresh();
  EXPECT_FALSE(e.UseBox(InputEvent::eEngine).isChecked());
  EXPECT_NE(e.ExternalNote().text().indexOf("Engine"), -1);
  ASSERT_TRUE(e.DataSet());
  EXPECT_FALSE(Copy().AltEngineUse());
}

TEST_F(EventTest, AnotherModeOffersBothRunPagesAndTouchesNeithersSettings) {
  // Neither a lap nor a sweep mode: both pages can be operated, but DataSet must keep the event's
  // own lap type and variable.
  app_.AppMode = 3;
  event_.SetRPLapType(7);
  event_.SetRPVariable(2);
  InputEvent& e = Open();
  EXPECT_TRUE(e.Tabs().isTabVisible(0));
  EXPECT_TRUE(e.Tabs().isTabVisible(1));
  e.RoadCourseOption().click();
  e.VariableOption(0).click();
  ASSERT_TRUE(e.DataSet());
  EXPECT_EQ(Copy().RPLapType(), 7);
  EXPECT_EQ(Copy().RPVariable(), 2);
}

TEST_F(EventTest, ASwitchTheLibraryRefusesIsSaidAndOkStaysOpen) {
  // The program's start-up saw the aero library, but the engine cannot use it for this event.
  env_.externalAvailable = [](int32_t library) { return library == InputEvent::eAero; };
  InputEvent& e = Open();
  // The switch is enabled because the callback reports the library, so the refusal comes when
  // DataSet tries to write it.
  e.UseBox(InputEvent::eAero).click();
  EXPECT_FALSE(e.DataSet());
  EXPECT_TRUE(Shown("the Aero Use switch"));
  // The tick goes back to match the copy, so a second OK does not run into the same refusal.
  EXPECT_FALSE(e.UseBox(InputEvent::eAero).isChecked());
  EXPECT_FALSE(Copy().AltAeroUse());
}

TEST_F(EventTest, AViewsRefreshThatFailsAfterTheCommitIsSaidAndTheCommitStands) {
  // Replaces the recording callback with one that throws, which happens after the event has been
  // committed.
  env_.eventLoadedRefresh = [] { platform::Raise(5, "Views.Refresh", "The track map could not be drawn"); };
  InputEvent& e = Open();
  e.DescriptionBox().setPlainText("Race");
  dialog_.OkClicked();
  // The commit came first and is not rolled back: the dialog still counts as edited, and the
  // failure is told in a message instead of escaping from OkClicked.
  EXPECT_TRUE(dialog_.WasEdited());
  EXPECT_EQ(event_.Description(), "Race");
  EXPECT_TRUE(Shown("There was an error after committing the changes"));
  EXPECT_TRUE(Shown("The track map could not be drawn"));
}

TEST_F(EventTest, PowertrainTypeAndDescriptionAreWritten) {
  InputEvent& e = Open();
  EXPECT_TRUE(e.PowertrainOption(0).isChecked());
  // The option's index is the number stored as the powertrain type.
  e.PowertrainOption(3).click();
  e.DescriptionBox().setPlainText("Qualifying");
  ASSERT_TRUE(e.DataSet());
  EXPECT_EQ(Copy().PowertrainType(), 3);
  EXPECT_EQ(Copy().Description(), "Qualifying");
}

}  // namespace
