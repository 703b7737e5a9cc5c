// The suspension geometry editor: its twelve named pages and the steering table in the user's units,
// the hand, the steering types, the x-axis toggles, the table commands on
// the tab in view, tables left alone kept exactly, Cancel, and every text of both tabs whole in two units,
// at the default font and at 1.25 times it.
#include "EditorTestSupport.h"
#include "SuspensionSamples.h"
#include "TextFit.h"

#include <QComboBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>

#include "editors/framework/GridModel.h"
#include "editors/framework/TableChart.h"
#include "editors/framework/VelmoraGrid.h"
#include "editors/framework/frmInput.h"
#include "editors/vehicle/InputSuspVariable.h"
#include "foundation/Positions.h"
#include "foundation/UnitsConverter.h"
#include "suspension/SuspVariable.h"

namespace {

using namespace velmoraui::editors;
using editor_testing::EditorTest;
using velmora::SuspVariable;

// Opens the geometry editor in the dialog. Open takes the component by reference, so a test has to
// hold its geometry for as long as the dialog works on it; Copy gives the working copy, which
// exists after Open.
class SuspVariableTest : public EditorTest {
protected:
  SuspVariableTest() : dialog_(env_) { windows_.warnAnswers.assign(8, true); }
  InputSuspVariable& Open(SuspVariable& geometry) {
    EXPECT_TRUE(dialog_.Prepare(geometry, 0, eInputModeModule));
    auto& editor = *dynamic_cast<InputSuspVariable*>(dialog_.Editor());
    editor.show();
    return editor;
  }
  SuspVariable& Copy() { return *dynamic_cast<SuspVariable*>(dialog_.EditCopy()); }
  frmInput dialog_;
};

TEST(SuspVariableView, TwelvePagesInPageOrderAndTheSteeringTypesShown) {
  const auto pages = suspvar_view::CharacteristicPages();
  // The pages come as one flat list with three entries each, 12 * 3 = 36. Page p, counted from 0,
  // has its name at 3 * p, its number at 3 * p + 1 and its unit at 3 * p + 2. Page 11 thus starts
  // at 33, and its number at 34 is 12.
  ASSERT_EQ(pages.size(), 36u);
  EXPECT_EQ(pages[0].text, "Hub Position");
  EXPECT_EQ(pages[2].number, velmora::eUCDisplacement);
  EXPECT_EQ(pages[3 * 1].text, "Velocity Ratio");
  EXPECT_EQ(pages[3 * 1 + 2].number, velmora::eUCScalar_fp);
  EXPECT_EQ(pages[3 * 11].text, "ARB Input Angle");
  EXPECT_EQ(pages[3 * 11 + 1].number, 12);
  EXPECT_EQ(pages[3 * 11 + 2].number, velmora::eUCAngle);
  EXPECT_EQ(suspvar_view::ShownSteeringType(velmora::eSteeringGeometryParallel), 0);
  // Ackermann maps to the same choice as parallel, and a type outside the known ones gives -1, so
  // callers must expect an index that selects nothing.
  EXPECT_EQ(suspvar_view::ShownSteeringType(velmora::eSteeringGeometryAckermann), 0);
  EXPECT_EQ(suspvar_view::ShownSteeringType(velmora::eSteeringGeometryUserDefined), 2);
  EXPECT_EQ(suspvar_view::ShownSteeringType(7), -1);
}

TEST_F(SuspVariableTest, TheHandIsShownAndStored) {
  auto geometry = editor_testing::SampleGeometry();
  geometry->SetHand(velmora::ePosRH);
  InputSuspVariable& e = Open(*geometry);
  // Option 1 stands for the right hand and option 0 for the left.
  EXPECT_TRUE(e.HandOption(1).isChecked());
  EXPECT_TRUE(dialog_.MenuAction("edit")->isVisible());
  e.HandOption(0).setChecked(true);
  // The hand is read from the copy after DataSet, unlike the steering type in the next test, which
  // is there as soon as its option is clicked.
  ASSERT_TRUE(e.DataSet());
  EXPECT_EQ(Copy().Hand(), velmora::ePosLH);
  EXPECT_EQ(e.CharacteristicsGrid().PageBoxFixed().count(), 12);
  EXPECT_EQ(e.CharacteristicsGrid().CurrentBodyName(), "Hub Position");
}

TEST_F(SuspVariableTest, SteeringTypesShowOrHideTheSteeringTable) {
  editor_testing::ScaledFont larger(1.25);
  auto geometry = editor_testing::SampleGeometry();
  geometry->SetSteeringGeometryType(velmora::eSteeringGeometryUserDefined);
  InputSuspVariable& e = Open(*geometry);
  // QTabWidget hides the pages that are not current, so the steering tab has to be in front before
  // isVisibleTo can tell the table's own state.
  e.Tabs().setCurrentIndex(InputSuspVariable::kSteering);
  EXPECT_TRUE(e.UserDefinedOption().isChecked());
  EXPECT_TRUE(e.SteeringGrid().isVisibleTo(&e));
  EXPECT_TRUE(e.HandFrame().isVisibleTo(&e));
  e.ParallelOption().click();
  // No DataSet comes before this check: the click itself writes the type into the copy.
  EXPECT_EQ(Copy().SteeringGeometryType(), velmora::eSteeringGeometryParallel);
  EXPECT_FALSE(e.SteeringGrid().isVisibleTo(&e));
  EXPECT_FALSE(e.SteeringChart().isVisibleTo(&e));
  // With parallel steering the hand frame goes together with the table and its chart.
  EXPECT_FALSE(e.HandFrame().isVisibleTo(&e));
  e.UserDefinedOption().click();
  EXPECT_EQ(Copy().SteeringGeometryType(), velmora::eSteeringGeometryUserDefined);
  EXPECT_TRUE(e.SteeringGrid().isVisibleTo(&e));
  GridModel& steering = e.SteeringGrid().Model();
  // Row 1, column 1 of the grid model is a caption cell that carries the unit's name.
  EXPECT_EQ(steering.data(steering.index(1, 1), Qt::DisplayRole).toString().toStdString(),
            "Road Wheel Angle [" + env_.Units().UnitsName(velmora::eUCAngle) + "]")
      << "the road-wheel angles are angles";
  EXPECT_TRUE(host_.boxes.empty());
  // The steering table and its chart shown again beside each other: every text whole at 1.25 times the font.
  EXPECT_EQ(editor_testing::ExpectTextsFitOnEveryPage(dialog_, "InputSuspVariable-user-defined-larger"), 2);
}

TEST_F(SuspVariableTest, TogglesSwapTheChartAxisAndTableCommandsActOnTheTabInView) {
  auto geometry = editor_testing::SampleGeometry();
  geometry->SetSteeringGeometryType(velmora::eSteeringGeometryUserDefined);
  InputSuspVariable& e = Open(*geometry);
  // The two tables start with opposite axis settings, and each toggle must turn its own one only.
  EXPECT_FALSE(e.CharacteristicsPlotRows());
  EXPECT_TRUE(e.SteeringPlotRows());
  e.CharacteristicsToggle().click();
  EXPECT_TRUE(e.CharacteristicsPlotRows());
  e.CharacteristicsToggle().click();
  EXPECT_FALSE(e.CharacteristicsPlotRows());
  e.SteeringToggle().click();
  EXPECT_FALSE(e.SteeringPlotRows());

  e.Action(eActionCopy);
  const std::string characteristics = windows_.clipboard;
  EXPECT_FALSE(characteristics.empty());
  e.Tabs().setCurrentIndex(InputSuspVariable::kSteering);
  e.Action(eActionCopy);
  // The same command has to give another text once the tab has changed; equal texts would mean
  // that the first table was copied again.
  EXPECT_NE(windows_.clipboard, characteristics);
  // Pasting the characteristics page onto the steering table changes the steering table only.
  windows_.clipboard = characteristics;
  // The host's answer has to be in place before the paste command runs.
  host_.answer = 6;
  e.Action(eActionPaste);
  EXPECT_TRUE(e.SteeringGrid().IsEdited());
  // Looks at the other grid too, since a paste sent to the wrong tab would still leave an edited
  // table somewhere.
  EXPECT_FALSE(e.CharacteristicsGrid().IsEdited());
  e.Action(99);  // offered by no menu: nothing happens
}

TEST_F(SuspVariableTest, TablesLeftAloneComeBackExactlyInOtherUnitsAndCancelKeepsTheComponent) {
  auto geometry = editor_testing::SampleGeometry();
  const auto before = geometry->State();
  {
    // The unit is changed before Open, so the tables are shown in inches while the component's
    // values are in millimetres.
    env_.Units().SetUnits(velmora::eUCDisplacement, velmora::eUCDisplacement_in);
    InputSuspVariable& e = Open(*geometry);
    EXPECT_EQ(editor_testing::ExpectTextsFitOnEveryPage(dialog_, "InputSuspVariable-imperial"), 2);
    ASSERT_TRUE(e.DataSet());
    // Both sides are asked for in millimetres and compared without a tolerance. A value rebuilt
    // from its shown inch text, say 10 / 25.4 cut to a few decimals, would not match.
    EXPECT_EQ(Copy().SuspensionDataTables(velmora::eUCDisplacement_mm)(1, 1, 1),
              geometry->SuspensionDataTables(velmora::eUCDisplacement_mm)(1, 1, 1));
    dialog_.OkClicked();
  }
  // OK has run by now, so this compares the component itself and not the working copy.
  EXPECT_EQ(geometry->State(), before);
  env_.Units().SetUnits(velmora::eUCDisplacement, velmora::eUCDisplacement_mm);
  editor_testing::ScaledFont larger(1.25);
  // The same dialog is prepared a second time, now in millimetres and with the larger font, on the
  // component that has just been through OK.
  Open(*geometry);
  EXPECT_EQ(editor_testing::ExpectTextsFitOnEveryPage(dialog_, "InputSuspVariable-metric-larger"), 2);
  host_.answer = 6;
  EXPECT_TRUE(dialog_.CloseRequested());
  // Closing without OK must leave the same state that was taken before the first opening.
  EXPECT_EQ(geometry->State(), before);
}

}  // namespace
