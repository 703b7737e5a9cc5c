// The suspension editor: right corners that follow the left ones only as the user edits (an opened car
// keeps them), the bump rubber gap with its cache and unreadable files, springs and bars from an
// inventory with the missing-item message, the missing-file messages that name the file as the data
// does and keep the name, fixed characteristics, the drive type, the compliance box indices, Cancel
// leaving the module and its components as they were, and pictures of every tab in two units systems.
#include "EditorTestSupport.h"
#include "EditorPictures.h"
#include "SuspensionSamples.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>

#include <fstream>

#include "editors/framework/NumberBox.h"
#include "editors/framework/frmInput.h"
#include "editors/vehicle/InputSuspension.h"
#include "editors/vehicle/SuspensionView.h"
#include "foundation/Positions.h"
#include "foundation/UnitsConverter.h"
#include "platform/NumberText.h"
#include "suspension/SuspBumpRubber.h"
#include "suspension/SuspInventory.h"
#include "suspension/SuspVariable.h"
#include "suspension/Suspension.h"

namespace {

using namespace velmoraui::editors;
using editor_testing::EditorTest;
using velmora::Suspension;
using velmora::ePosFL;
using velmora::ePosFR;
using velmora::ePosRL;
using velmora::ePosRR;

// Makes one inventory item. The array slots hold shared pointers, so each slot is given an item of
// its own.
std::shared_ptr<velmora::InventoryItem> Item(const std::string& name, double value) {
  auto item = std::make_shared<velmora::InventoryItem>();
  item->SetName(name);
  item->SetValue(value);
  return item;
}

class SuspensionTest : public EditorTest {
protected:
  // Writes the component files that the tests later choose by bare name: "soft" and "hard" are
  // rubbers with free heights 25 and 10, "geo" a geometry, "kit" an inventory with S100, S120 and
  // B1. The gap and name checks depend on these values.
  SuspensionTest() : dialog_(env_) {
    auto rubber = velmora::SuspBumpRubber::CreateSampleMetric();
    rubber->SetFreeHeight(25);
    EXPECT_TRUE(rubber->DataWrite(scratch_.File("soft.rub")));
    rubber->SetFreeHeight(10);
    EXPECT_TRUE(rubber->DataWrite(scratch_.File("hard.rub")));
    // This file exists but cannot be read as a rubber, which is a different case from a name with
    // no file at all.
    std::ofstream(scratch_.File("broken.rub")) << "not a rubber";
    EXPECT_TRUE(editor_testing::SampleGeometry()->DataWrite(scratch_.File("geo.svr")));
    velmora::SuspInventory kit;
    // Slot 0 is left unset, because items count from 1: bounds 0 to 2 hold two springs.
    velmora::InventoryItemArray springs(platform::Bounds{0, 2}), bars(platform::Bounds{0, 1});
    springs(1) = Item("S100", 100);
    springs(2) = Item("S120", 120);
    bars(1) = Item("B1", 50);
    kit.SetSpringInventoryItems(springs);
    kit.SetARBInventoryItems(bars);
    EXPECT_TRUE(kit.DataWrite(scratch_.File("kit.sin")));
    std::ofstream(scratch_.File("junk.sin")) << "not an inventory";
    windows_.warnAnswers.assign(8, true);  // use the data anyway
    // With this unit a typed spring rate of "150" is stored as 150, so the tests can compare plain
    // numbers.
    env_.Units().SetUnits(velmora::eUCSpringRate, velmora::eUCSpringRate_N_per_mm);
  }

  /// A suspension wired to the test's project folder, as the event's own is.
  std::unique_ptr<Suspension> Module() {
    auto s = std::make_unique<Suspension>();
    // Has to come before Refresh or Open, because component names are looked up through this
    // environment.
    s->SetEnvironment(&engine_);
    return s;
  }
  // Prepares the dialog on the caller's module, which must live as long as the dialog uses it.
  // Tests that open twice must take the new reference from the second call.
  InputSuspension& Open(Suspension& s) {
    EXPECT_TRUE(dialog_.Prepare(s, 0, eInputModeModule));
    auto& editor = *dynamic_cast<InputSuspension*>(dialog_.Editor());
    editor.show();
    return editor;
  }
  // The working copy behind the dialog. Edits are looked for here after DataSet, while the module
  // passed to Open is compared after OK or Cancel.
  Suspension& Copy() { return *dynamic_cast<Suspension*>(dialog_.EditCopy()); }
  // Sends real key strokes, because QLineEdit emits textEdited for these but not for setText, and
  // the right corners follow user edits only. Selecting all first makes the first key replace the
  // old text; otherwise "150" would be added to what is there.
  static void Type(QLineEdit& box, const QString& text) {
    box.setFocus();
    box.selectAll();
    QTest::keyClicks(&box, text);
  }
  /// Picks a list entry as the user does.
  static void Choose(QComboBox& list, const QString& text) {
    // findText matches the whole text and its letter case, so the empty choice has to be asked for
    // as " none", with its leading space.
    const int at = list.findText(text);
    // A failed assertion leaves this helper but not the calling test, which goes on with the old
    // choice.
    ASSERT_GE(at, 0) << text.toStdString();
    list.setCurrentIndex(at);
    // setCurrentIndex does not emit activated, so without this line the editor would not see a
    // user's choice.
    emit list.activated(at);
  }
  /// Whether a control shows on its tab page (whichever tab is current).
  static bool OnPage(const QWidget& w) {
    const QWidget* page = &w;
    // Climbs to the widget directly inside a QStackedWidget, which is how QTabWidget holds its
    // pages. Asking for visibility relative to that page leaves out whether the tab is current;
    // for a control on no tab the climb ends at the top window.
    while (page->parentWidget() != nullptr && qobject_cast<QStackedWidget*>(page->parentWidget()) == nullptr)
      page = page->parentWidget();
    return w.isVisibleTo(page);
  }
  /// The states of the module and of each of its components.
  static std::vector<std::string> States(const Suspension& s) {
    // Gives twelve strings: the module, its inventory, six bump rubbers and four geometry
    // components. Comparing them all also catches a change made inside a component and not in the
    // module's own fields.
    std::vector<std::string> states{s.State(), s.SuspInventory().State()};
    for (int p : {1, 2, 4, 5, 6, 7}) states.push_back(s.BumpRubber(p).State());
    for (int p : {4, 5, 6, 7}) states.push_back(s.SuspVariable(p).State());
    return states;
  }

  frmInput dialog_;
};

TEST(SuspensionView, TheRubberCacheReadsEachNameOncePerPosition) {
  suspension_view::BumpRubberCache cache;
  int reads = 0;
  // Counts the calls, so that the test can tell a cached answer from a fresh read. An empty result
  // stands for a file that could not be read.
  const auto load = [&reads](const std::string& name) -> std::optional<double> {
    ++reads;
    if (name == "broken") return std::nullopt;
    return name == "soft" ? 25.0 : 10.0;
  };
  EXPECT_EQ(cache.FreeHeight(4, "soft", load), 25.0);
  EXPECT_EQ(cache.FreeHeight(4, "soft", load), 25.0);
  EXPECT_EQ(reads, 1);
  EXPECT_EQ(cache.FreeHeight(5, "soft", load), 25.0);  // each position keeps its own entry
  EXPECT_EQ(cache.FreeHeight(4, "hard", load), 10.0);
  // The three reads are "soft" at 4, "soft" at 5 and "hard" at 4; the repeated "soft" at 4 came
  // from the cache.
  EXPECT_EQ(reads, 3);
  EXPECT_FALSE(cache.FreeHeight(4, "broken", load));
  EXPECT_EQ(cache.FreeHeight(4, "hard", load), 10.0);  // a failed read keeps the last good entry
  // The failed read of "broken" is the fourth, and asking for "hard" afterwards added none.
  EXPECT_EQ(reads, 4);
  // Position 9 is refused without calling the loader: the count is 4 before it and 5 after the one
  // read that follows Clear.
  EXPECT_FALSE(cache.FreeHeight(9, "soft", load));
  cache.Clear();
  EXPECT_EQ(cache.FreeHeight(4, "hard", load), 10.0);
  EXPECT_EQ(reads, 5);
  EXPECT_EQ(suspension_view::BumpGapText(40, 25), "15");
  // The gap is travel minus free height and is not held at zero: 1.5 - 2 gives "-0.5" when the
  // rubber is taller than the travel.
  EXPECT_EQ(suspension_view::BumpGapText(1.5, 2), "-0.5");
  // An empty list gives an empty text, by which a caller can tell that there is nothing to report.
  EXPECT_EQ(suspension_view::MissingInventoryItemsMessage({}), "");
  const std::string message = suspension_view::MissingInventoryItemsMessage({"S90", "B7"});
  EXPECT_NE(message.find("component:\r\n\tS90\r\n\tB7\r\n\r\nThey will be removed."), std::string::npos) << message;
}

TEST_F(SuspensionTest, OpeningKeepsDifferentRightCornersAndTheRightFollowsTheLeftOnlyAsTheUserEdits) {
  auto s = Module();
  s->SetSpringRate(ePosFL, 100);
  // So many digits are used that any rounding on the way through the box would show in the text or
  // in the stored state.
  s->SetSpringRate(ePosFR, 110.123456789);
  s->SetCamberSetup(ePosRL, -2);
  s->SetCamberSetup(ePosRR, -2.5);
  s->SetBumpRubberComponentName(ePosRL, "soft");
  s->SetBumpRubberComponentName(ePosRR, "hard");
  // Refresh follows the names, so that the components they point to are part of the states taken
  // next.
  s->Refresh();
  const std::vector<std::string> before = States(*s);
  InputSuspension& e = Open(*s);
  // Without asymmetric entry the right boxes are locked, but the vertical stiffness on the right
  // stays open to the user.
  EXPECT_FALSE(e.Box("txtKspring", ePosFR).isEnabled());
  EXPECT_FALSE(e.List("cboRubber", ePosRR).isEnabled());
  EXPECT_TRUE(e.Box("txtKVertical", ePosFR).isEnabled());
  EXPECT_EQ(e.Box("txtKspring", ePosFR).text(), "110.123456789");
  EXPECT_EQ(e.Box("txtCamber", ePosRR).text(), "-2.5");
  EXPECT_EQ(e.List("cboRubber", ePosRR).currentText(), "hard");
  dialog_.OkClicked();
  ASSERT_TRUE(dialog_.WasEdited());
  // Opening and pressing OK must not copy left to right, although the right corners are locked and
  // differ from the left.
  EXPECT_EQ(States(*s), before);

  InputSuspension& again = Open(*s);
  Type(again.Box("txtKspring", ePosFL), "150");
  EXPECT_EQ(again.Box("txtKspring", ePosFR).text(), "150");
  EXPECT_EQ(again.Box("txtCamber", ePosRR).text(), "-2.5");  // another array is not touched
  Choose(again.List("cboRubber", ePosRL), "hard");
  EXPECT_EQ(again.List("cboRubber", ePosRR).currentIndex(), again.List("cboRubber", ePosRL).currentIndex());
  ASSERT_TRUE(again.DataSet());
  // The right rate was never typed; it reaches the copy because the box followed the left one. The
  // right camber keeps -2.5, since no camber was edited.
  EXPECT_EQ(Copy().SpringRate(ePosFR), 150);
  EXPECT_EQ(Copy().BumpRubberComponentName(ePosRL), "hard");
  EXPECT_EQ(Copy().CamberSetup(ePosRR), -2.5);
}

TEST_F(SuspensionTest, AsymmetricEntryKeepsTheCornersApart) {
  // Set before Open, so that the editor comes up with its right boxes enabled.
  app_.Asymmetric = true;
  auto s = Module();
  InputSuspension& e = Open(*s);
  EXPECT_TRUE(e.Box("txtKspring", ePosFR).isEnabled());
  Type(e.Box("txtKspring", ePosFL), "150");
  Type(e.Box("txtKspring", ePosFR), "160");
  ASSERT_TRUE(e.DataSet());
  EXPECT_EQ(Copy().SpringRate(ePosFL), 150);
  EXPECT_EQ(Copy().SpringRate(ePosFR), 160);
}

TEST_F(SuspensionTest, TheRearRightRideHeightIsNeitherShownNorStored) {
  auto s = Module();
  s->SetRideHeightSetup(ePosRL, 70);
  InputSuspension& e = Open(*s);
  // The box exists even though it is hidden, so its text can still be read at the end of the test.
  EXPECT_FALSE(OnPage(e.Box("txtRHStatic", ePosRR)));
  EXPECT_TRUE(OnPage(e.Box("txtRHStatic", ePosRL)));
  Type(e.Box("txtRHStatic", ePosRL), "75");
  ASSERT_TRUE(e.DataSet());
  EXPECT_EQ(Copy().RideHeightSetup(ePosRL), 75);
  EXPECT_EQ(e.Box("txtRHStatic", ePosRR).text(), "75");  // followed on screen, never stored
}

TEST_F(SuspensionTest, TheBumpRubberGapIsTheTravelLeftBeforeTheRubber) {
  // Lets the right rubber be chosen on its own; in symmetric entry its list is locked and follows
  // the left.
  app_.Asymmetric = true;
  auto s = Module();
  s->SetBumpTravel(ePosFL, 40);
  s->SetBumpTravel(ePosFR, 40);
  s->SetBumpRubberComponentName(ePosFL, "soft");
  s->Refresh();
  InputSuspension& e = Open(*s);
  // Travel 40 less the free height 25 of "soft" leaves 15. Typing a travel of 30 below makes it 5,
  // and "hard" with its 10 on the right leaves 40 - 10 = 30.
  EXPECT_EQ(e.BumpGap(ePosFL).text(), "15");
  EXPECT_EQ(e.BumpGap(ePosFR).text(), "");  // no rubber chosen
  Type(e.Box("txtMaxTravel", ePosFL), "30");
  EXPECT_EQ(e.BumpGap(ePosFL).text(), "5");
  Choose(e.List("cboRubber", ePosFR), "hard");
  EXPECT_EQ(e.BumpGap(ePosFR).text(), "30");
  Choose(e.List("cboRubber", ePosFR), "broken");
  EXPECT_TRUE(Shown("Unable to load Bump Rubber broken"));
  // The gap of 30 that "hard" gave must not stay on screen once the new choice fails to load.
  EXPECT_EQ(e.BumpGap(ePosFR).text(), "");
  Choose(e.List("cboRubber", ePosFR), " none");
  EXPECT_EQ(e.BumpGap(ePosFR).text(), "");
}

TEST_F(SuspensionTest, AnInventoryTurnsSpringsAndBarsIntoNames) {
  auto s = Module();
  InputSuspension& e = Open(*s);
  EXPECT_TRUE(OnPage(e.Box("txtKspring", ePosFL)));
  EXPECT_EQ(e.SpringCaption().text(), "Sprin&g rate:");
  // Choosing an inventory swaps the rate boxes for name lists and changes the captions at once,
  // before any DataSet.
  Choose(e.InventoryList(), "kit");
  EXPECT_FALSE(OnPage(e.Box("txtKspring", ePosFL)));
  EXPECT_FALSE(OnPage(e.Box("txtKarb", velmora::ePosF)));
  EXPECT_TRUE(OnPage(e.List("cboSpringName", velmora::ePosR)));
  EXPECT_EQ(e.ARBCaption(velmora::ePosF).text(), "&ARB name:");
  EXPECT_EQ(e.SpringCaption().text(), "Sprin&g name:");
  EXPECT_EQ(e.List("cboSpringName", ePosRL).count(), 2);
  // Nobody chose a bar: the list shows its single entry by itself, and DataSet then stores that
  // name for the front as well.
  EXPECT_EQ(e.List("cboARBName", velmora::ePosR).currentText(), "B1");
  // Name lists follow from left to right just as the rate boxes do.
  Choose(e.List("cboSpringName", ePosFL), "S120");
  EXPECT_EQ(e.List("cboSpringName", ePosFR).currentText(), "S120");
  ASSERT_TRUE(e.DataSet());
  EXPECT_EQ(Copy().SuspInventoryComponentName(), "kit");
  EXPECT_EQ(Copy().SpringName(ePosFR), "S120");
  EXPECT_EQ(Copy().ARBName(velmora::ePosF), "B1");
  // Going back to no inventory must bring the rate boxes and their captions back.
  Choose(e.InventoryList(), " none");
  EXPECT_TRUE(OnPage(e.Box("txtKspring", ePosFL)));
  EXPECT_EQ(e.ARBCaption(velmora::ePosF).text(), "&ARB rate:");
  Choose(e.InventoryList(), "junk");
  EXPECT_TRUE(Shown("Unable to load Suspension Inventory junk"));
}

TEST_F(SuspensionTest, NamesTheInventoryNoLongerHoldsAreListedAndReplaced) {
  auto s = Module();
  s->SetSuspInventoryComponentName("kit");
  s->SetSpringName(ePosFL, "S90");
  // Inventory kit spells this name "S100"; the match ignores case, so it is not reported and the
  // list shows the inventory's spelling.
  s->SetSpringName(ePosFR, "s100");  // found in any letter case
  s->SetARBName(velmora::ePosR, "B7");
  s->Refresh();
  InputSuspension& e = Open(*s);
  EXPECT_TRUE(Shown("could not be found in the Suspension Inventory component:"));
  // The tab and line end belong to the searched text, so a name is found as an entry of the
  // message's list and not as part of some other sentence.
  EXPECT_TRUE(Shown("\tS90\r\n"));
  EXPECT_TRUE(Shown("\tB7\r\n"));
  EXPECT_FALSE(Shown("\ts100"));
  EXPECT_EQ(e.List("cboSpringName", ePosFR).currentText(), "S100");
  ASSERT_TRUE(e.DataSet());
  EXPECT_EQ(Copy().SpringName(ePosFL), "S100");  // the first entry the list then shows
  // B7 is replaced in the same way, by B1, the one bar the kit holds.
  EXPECT_EQ(Copy().ARBName(velmora::ePosR), "B1");
}

TEST_F(SuspensionTest, MissingFilesAreNamedAsTheDataNamesThemAndKept) {
  auto s = Module();
  // None of these three names has a file in the scratch folder, so each kind of component gives
  // its own message.
  s->SetBumpRubberComponentName(ePosRL, "gone");
  s->SetSuspInventoryComponentName("lost kit");
  s->SetIsFixedCharacteristics(false);
  s->SetSuspVariableComponentName(ePosFR, "no geometry");
  s->SetHoldComponentsRead(true);
  const std::vector<std::string> before = States(*s);
  InputSuspension& e = Open(*s);
  EXPECT_TRUE(Shown("Could not find Bumprubber file: gone which is specified in the Suspension data setup form."));
  EXPECT_TRUE(Shown("Could not find Suspension Inventory file: lost kit which is specified in the Suspension"));
  EXPECT_TRUE(Shown("Could not find SuspVar file: no geometry which is specified in the Suspension"));
  // The list can only show " none" for a file it does not have, yet DataSet must not take that as
  // the user's choice: the names checked below are still the ones that were loaded.
  EXPECT_EQ(e.List("cboRubber", ePosRL).currentText(), " none");
  ASSERT_TRUE(e.DataSet());
  EXPECT_EQ(Copy().SuspVariableComponentName(ePosFR), "no geometry");
  EXPECT_EQ(Copy().BumpRubberComponentName(ePosRL), "gone");
  EXPECT_EQ(Copy().SuspInventoryComponentName(), "lost kit");
  host_.answer = 6;
  EXPECT_TRUE(dialog_.CloseRequested());
  // Cancel is checked too, because the missing names must stay in the module and not just in the
  // copy.
  EXPECT_EQ(States(*s), before);
}

TEST_F(SuspensionTest, FixedCharacteristicsHideTheGeometryFilesAndShowTheFixedValues) {
  auto s = Module();
  s->SetIsFixedCharacteristics(false);
  for (int p : {ePosFL, ePosFR, ePosRL, ePosRR}) s->SetSuspVariableComponentName(p, "geo");
  s->Refresh();
  InputSuspension& e = Open(*s);
  EXPECT_TRUE(e.VariableOption().isChecked());
  EXPECT_EQ(e.List("cboSuspVar", ePosFL).currentText(), "geo");
  EXPECT_TRUE(OnPage(e.List("cboSuspVar", ePosFL)));
  EXPECT_FALSE(OnPage(e.FrontAntiFrame()));
  // With geometry files the corner box for the velocity ratio is hidden, while the box of the same
  // name for the front axle stays.
  EXPECT_FALSE(OnPage(e.Box("txtVelRatio", ePosFL)));
  EXPECT_TRUE(OnPage(e.Box("txtVelRatio", velmora::ePosF)));
  // The click alone switches what is shown; the copy learns of it with the next DataSet.
  e.FixedOption().click();
  EXPECT_FALSE(OnPage(e.List("cboSuspVar", ePosFL)));
  EXPECT_TRUE(OnPage(e.FrontAntiFrame()));
  EXPECT_TRUE(OnPage(e.Box("txtVelRatio", ePosFL)));
  EXPECT_TRUE(OnPage(e.Box("txtARBRatio", velmora::ePosR)));
  ASSERT_TRUE(e.DataSet());
  EXPECT_TRUE(Copy().IsFixedCharacteristics());
  // Reads the copy back into the controls. The file list then shows " none", and after the second
  // DataSet the copy holds an empty name where "geo" was.
  ASSERT_TRUE(e.DataGet());
  EXPECT_EQ(e.List("cboSuspVar", ePosFL).currentText(), " none");
  ASSERT_TRUE(e.DataSet());
  EXPECT_EQ(Copy().SuspVariableComponentName(ePosFL), "");
}

TEST_F(SuspensionTest, TheChassisDriveTypeDecidesTheAntiBoxes) {
  auto s = Module();
  // Each row pairs a drive type with the boxes it needs: rear drive shows anti-squat, front drive
  // shows anti-lift and four-wheel drive shows both.
  struct Case {
    int drive;
    bool lift, squat;
    const char* label;
  } cases[] = {{0, false, true, "Drive type is RWD"}, {1, true, false, "Drive type is FWD"},
               {2, true, true, "Drive type is 4WD"}};
  for (const Case& c : cases) {
    // The hook is replaced before Open, so the editor comes up with this row's drive type.
    env_.chassisDriveType = [&c] { return c.drive; };
    InputSuspension& e = Open(*s);
    EXPECT_EQ(e.DriveTypeLabel().text(), c.label);
    // Visibility is asked relative to the frame, so a frame that is itself hidden does not affect
    // the answer.
    EXPECT_EQ(e.AntiLiftLabel().isVisibleTo(&e.FrontAntiFrame()), c.lift) << c.drive;
    EXPECT_EQ(e.Box("txtFAntiLiftAngle").isVisibleTo(&e.FrontAntiFrame()), c.lift) << c.drive;
    EXPECT_EQ(e.AntiSquatLabel().isVisibleTo(&e.RearAntiFrame()), c.squat) << c.drive;
    // Ends this opening, so that the next row prepares the dialog anew.
    dialog_.reject();
  }
}

TEST_F(SuspensionTest, ComplianceStiffnessesLieInTheBoxesOfTheirAxleAndAxis) {
  auto s = Module();
  // The expected boxes show the layout: the front force on axis 1 lies in box 1 and the front
  // moment on axis 5 in box 3. The rear ones lie four further on, in boxes 5 and 7.
  s->SetCamberStiffnessForce(1, velmora::ePosF, 11);
  s->SetCamberStiffnessMoment(5, velmora::ePosF, 13);
  s->SetCamberStiffnessForce(1, velmora::ePosR, 21);
  s->SetToeStiffnessMoment(5, velmora::ePosR, 27);
  InputSuspension& e = Open(*s);
  EXPECT_EQ(e.Box("txtCamberRate", 1).text(), "11");
  EXPECT_EQ(e.Box("txtCamberRate", 3).text(), "13");
  EXPECT_EQ(e.Box("txtCamberRate", 5).text(), "21");
  EXPECT_EQ(e.Box("txtToeRate", 7).text(), "27");
  Type(e.Box("txtToeRate", 2), "42");
  ASSERT_TRUE(e.DataSet());
  // The way back uses the same layout: box 2 is the front force on axis 2.
  EXPECT_EQ(Copy().ToeStiffnessForce(2, velmora::ePosF), 42);
}

TEST_F(SuspensionTest, CancelLeavesTheModuleAndItsComponentsAndPicturesShowEveryTab) {
  auto s = Module();
  s->SetBumpRubberComponentName(ePosFL, "soft");
  s->SetSuspInventoryComponentName("kit");
  // All positions get names that the kit holds, so opening has no missing item to report or
  // replace.
  for (int p : {1, 2, 4, 5, 6, 7}) s->SetSpringName(p, "S120");
  for (int p : {1, 2}) s->SetARBName(p, "B1");
  s->SetBumpTravel(ePosFL, 40);
  s->Refresh();
  const std::vector<std::string> before = States(*s);
  {
    InputSuspension& e = Open(*s);
    EXPECT_EQ(editor_testing::SaveTabPictures(e, e.Tabs(), "InputSuspension-metric"), 3);
    Choose(e.List("cboRubber", ePosFL), "hard");
    Choose(e.InventoryList(), " none");
    Type(e.Box("txtMaxTravel", ePosFL), "55");
    host_.answer = 6;
    EXPECT_TRUE(dialog_.CloseRequested());
  }
  // A rubber, the inventory and a travel were changed before closing, so this covers the
  // components as well as the module's own values.
  EXPECT_EQ(States(*s), before);
  // The units change while no editor is in use; the next Open has to show the same stored values
  // converted.
  env_.Units().SetUnits(velmora::eUCDisplacement, velmora::eUCDisplacement_in);
  env_.Units().SetUnits(velmora::eUCSpringRate, velmora::eUCSpringRate_lb_per_in);
  env_.Units().SetUnits(velmora::eUCForce, velmora::eUCForce_lb);
  InputSuspension& e = Open(*s);
  EXPECT_EQ(e.UnitsLabel("labDistUnits", velmora::ePosF).text().toStdString(),
            env_.Units().UnitsName(velmora::eUCDisplacement));
  // The unit here is a rate per displacement, so only the part after the slash follows the user's
  // choice.
  EXPECT_EQ(e.UnitsLabel("labDegPerDispUnits", velmora::ePosR).text().toStdString(),
            "deg/" + env_.Units().UnitsName(velmora::eUCDisplacement));
  EXPECT_EQ(e.Box("txtMaxTravel", ePosFL).text().toStdString(), platform::NumberText(40 / 25.4));
  // The expected gap subtracts two converted values, because the full number text is compared: 15
  // / 25.4 is the same length but may differ in its last digit.
  EXPECT_EQ(e.BumpGap(ePosFL).text().toStdString(), platform::NumberText(40 / 25.4 - 25 / 25.4));
  EXPECT_EQ(editor_testing::SaveTabPictures(e, e.Tabs(), "InputSuspension-imperial"), 3);
  dialog_.OkClicked();
  EXPECT_EQ(States(*s), before);  // the values left alone come back exactly in other units
}

}  // namespace
