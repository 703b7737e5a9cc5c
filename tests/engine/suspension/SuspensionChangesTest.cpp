// The suspension's copies and change tracking: what the comparison sees (and to how many places),
// dirtiness against the last read or write, the copies with and without their components, and the
// list of changed modules and components.
#include <gtest/gtest.h>

#include <functional>

#include "SuspensionFiles.h"
#include "suspension/CDSusStrut.h"
#include "suspension/SuspBumpRubber.h"
#include "suspension/SuspInventory.h"
#include "suspension/SuspVariable.h"
#include "suspension/Suspension.h"

using suspension_files::ProjectFolder;
using velmora::Suspension;

namespace {

// A project folder holding the components the self-test sample names.
class SampleProject : public ProjectFolder {
public:
  // The second name is the one the copy gets in the project folder. It matches a component title
  // plus its extension: the title "ref self test suspvar RH", set at corner 7 in the clone test,
  // leads to the third file.
  SampleProject() {
    Copy("bumprubber.rub", "ref self test bumprubber.rub");
    Copy("suspvar v2.2.svr", "ref self test suspvar.svr");
    Copy("suspvar v2.1.svr", "ref self test suspvar RH.svr");
    Copy("inventory v1.1.sin", "rates.sin");
  }
};

}  // namespace

TEST(SuspensionChanges, TheComparisonSeesSettingsAndNamesAsItsRulesSay) {
  ProjectFolder project;
  // Rows that give an absolute value rely on the sample's own: 1.080008 at corner 6 is a change of
  // 0.000008 only while the sample holds 1.08 there, and 1.0002 at position 2 needs a sample ratio
  // of 1.
  const struct {
    const char* change;
    std::function<void(Suspension&)> edit;
    bool different;
  } cases[] = {
      {"nothing", [](Suspension&) {}, false},
      {"a spring rate by 0.0004", [](Suspension& s) { s.SetSpringRate(4, s.SpringRate(4) + 0.0004); }, false},
      {"a spring rate by 0.002", [](Suspension& s) { s.SetSpringRate(4, s.SpringRate(4) + 0.002); }, true},
      {"a velocity ratio by 0.000008", [](Suspension& s) { s.SetVelocityRatioFixed(6, 1.080008); }, false},
      {"a velocity ratio by 0.0002", [](Suspension& s) { s.SetVelocityRatioFixed(6, 1.0802); }, true},
      {"a centre ratio by 0.0002", [](Suspension& s) { s.SetVelocityRatioFixed(2, 1.0002); }, true},
      {"an anti-roll bar ratio by 0.000008", [](Suspension& s) { s.SetARBRatio(1, s.ARBRatio(1) + 0.000008); }, false},
      {"an anti-roll bar ratio by 0.00002", [](Suspension& s) { s.SetARBRatio(1, s.ARBRatio(1) + 0.00002); }, true},
      {"an anti-roll bar ratio by 0.0002", [](Suspension& s) { s.SetARBRatio(1, s.ARBRatio(1) + 0.0002); }, true},
      {"a toe moment stiffness", [](Suspension& s) { s.SetToeStiffnessMoment(5, 2, 1); }, true},
      {"a rear ride height", [](Suspension& s) { s.SetRideHeightSetup(6, 51.2); }, true},
      {"the description's case", [](Suspension& s) { s.SetDescription("Sample data file"); }, true},
      {"a bump rubber title's case", [](Suspension& s) { s.SetBumpRubberComponentName(7, "Ref Self Test Bumprubber"); }, false},
      {"a bump rubber title", [](Suspension& s) { s.SetBumpRubberComponentName(velmora::ePosR, "third"); }, true},
      {"a geometry title's case", [](Suspension& s) { s.SetSuspVariableComponentName(5, "REF SELF TEST SUSPVAR RH"); }, false},
      {"a geometry title", [](Suspension& s) { s.SetSuspVariableComponentName(5, "other"); }, true},
      {"a geometry title in fixed mode",
       [](Suspension& s) {
         // The edit reaches one of the two suspensions, so this row cannot show whether the title
         // counts. The check after the loop puts both in fixed mode to settle that.
         s.SetIsFixedCharacteristics(true);
         s.SetSuspVariableComponentName(5, "other");
       },
       true},  // the mode itself differs
      {"an inventory title's case", [](Suspension& s) { s.SetSuspInventoryComponentName("RATES"); }, true},
      {"a spring name without an inventory", [](Suspension& s) { s.SetSpringName(4, "Hard"); }, false},
      {"an anti-roll bar name without an inventory", [](Suspension& s) { s.SetARBName(2, "Bar B"); }, false},
  };
  for (const auto& c : cases) {
    // A new pair per row keeps an earlier edit from hiding or causing a later difference.
    std::unique_ptr<Suspension> a = Suspension::CreateSampleSuspension();
    a->SetEnvironment(&project.Engine());
    std::unique_ptr<Suspension> b = Suspension::CreateSampleSuspension();
    b->SetEnvironment(&project.Engine());
    c.edit(*a);
    EXPECT_EQ(a->IsDifferent(*b), c.different) << c.change;
  }
  // In fixed-characteristics mode the geometry titles are not compared.
  std::unique_ptr<Suspension> a = Suspension::CreateSampleSuspension();
  a->SetEnvironment(&project.Engine());
  std::unique_ptr<Suspension> b = Suspension::CreateSampleSuspension();
  b->SetEnvironment(&project.Engine());
  // Both get the mode, because a differing mode is itself a difference.
  a->SetIsFixedCharacteristics(true);
  b->SetIsFixedCharacteristics(true);
  a->SetSuspVariableComponentName(4, "other");
  EXPECT_FALSE(a->IsDifferent(*b));
  // With an inventory the names are compared exactly.
  for (Suspension* s : {a.get(), b.get()}) s->SetSuspInventoryComponentName("rates");
  // The names differ only in case, which is enough once both have an inventory title; without one,
  // the table above expects even a new name to be passed over.
  a->SetSpringName(4, "hard");
  b->SetSpringName(4, "Hard");
  EXPECT_TRUE(a->IsDifferent(*b));
  // Brings the two back to equal, so the anti-roll bar name is the only cause of the last
  // difference. The geometry title "other" is still set on one side and stays out of the result
  // because both are in fixed mode.
  a->SetSpringName(4, "Hard");
  EXPECT_FALSE(a->IsDifferent(*b));
  a->SetARBName(1, "Bar a");
  EXPECT_TRUE(a->IsDifferent(*b));
}

TEST(SuspensionChanges, AnyChangeTheFileWouldHoldIsUnsaved) {
  SampleProject project;
  std::unique_ptr<Suspension> s = Suspension::CreateSampleSuspension();
  s->SetEnvironment(&project.Engine());
  // The write sets the state that later edits are measured against.
  ASSERT_TRUE(s->DataWrite(project.File("car.sus")));
  EXPECT_FALSE(s->IsDirty());
  s->SetSpringRate(4, s->SpringRate(4) + 0.0004);
  EXPECT_FALSE(s->IsDirty()) << "below the comparison's places";
  // Titles the comparison passes over are still written: a change of them is unsaved.
  s->SetBumpRubberComponentName(4, "REF SELF TEST BUMPRUBBER");
  EXPECT_TRUE(s->IsDirty());
  // Reading the file back starts the second half from saved contents, so the bump rubber title
  // cannot be what makes the suspension dirty later.
  ASSERT_TRUE(s->DataRead(project.File("car.sus")));
  s->SetIsFixedCharacteristics(true);
  // Writing after the mode change makes fixed mode part of the saved state; only the geometry
  // title set next is then unsaved.
  ASSERT_TRUE(s->DataWrite(project.File("car.sus")));
  s->SetSuspVariableComponentName(6, "other geometry");
  std::unique_ptr<Suspension> fixedSample = Suspension::CreateSampleSuspension();
  fixedSample->SetEnvironment(&project.Engine());
  fixedSample->SetIsFixedCharacteristics(true);
  EXPECT_FALSE(s->IsDifferent(*fixedSample)) << "fixed mode: titles not compared";
  EXPECT_TRUE(s->IsDirty());
  // Clearing the flag works although the new title has not been written, so the caller's word
  // overrides the tracked state.
  s->SetIsDirty(false);
  EXPECT_FALSE(s->IsDirty());
  s->SetIsDirty(true);
  EXPECT_TRUE(s->IsDirty());
  // This one has neither been read nor written, so the flag alone has to make it dirty.
  Suspension fresh;
  fresh.SetEnvironment(&project.Engine());
  fresh.SetIsDirty(true);
  EXPECT_TRUE(fresh.IsDirty()) << "marked changed";
}

// The source is given three kinds of component before copying: edited after loading (4 and 6), and
// renamed but not yet read (7). Clone and CloneAll are told apart by what becomes of them.
TEST(SuspensionChanges, CloneReadsItsOwnComponentsAndCloneAllCopiesThem) {
  SampleProject project;
  std::unique_ptr<Suspension> s = Suspension::CreateSampleSuspension();
  s->SetEnvironment(&project.Engine());
  s->Refresh();  // loads the bump rubbers and geometry
  s->BumpRubber(4).SetFreeHeight(99);  // an edit of a loaded component
  s->SuspVariable(6).SetHand(velmora::ePosRH);
  s->SetSuspVariableComponentName(7, "ref self test suspvar RH");  // waits to be read
  // The pending read at corner 7 is a precondition: without it the strut count of 2 below would
  // prove nothing about the copy reading for itself.
  ASSERT_TRUE(s->SuspVariableChanged(7));

  std::unique_ptr<Suspension> copy = s->Clone();
  // The copy equals its source although its bump rubber is empty, as the next check shows: the
  // comparison does not look into loaded component contents.
  EXPECT_FALSE(copy->IsDifferent(*s));
  EXPECT_EQ(copy->BumpRubber(4).PointCount(), 0) << "components read here are not copied";
  EXPECT_EQ(copy->SuspVariable(6).StrutCount(), 1);
  EXPECT_EQ(copy->SuspVariable(7).StrutCount(), 2) << "a pending component is read by the copy";
  EXPECT_EQ(copy->IsDirty(), s->IsDirty());

  std::unique_ptr<Suspension> all = s->CloneAll();
  EXPECT_FALSE(all->IsDifferent(*s));
  for (int32_t p : {1, 2, 4, 5, 6, 7}) {
    EXPECT_FALSE(all->BumpRubber(p).IsDifferent(s->BumpRubber(p))) << p;
    // Equal contents at a different address show a real copy and not a shared component.
    EXPECT_NE(&all->BumpRubber(p), &s->BumpRubber(p));
    EXPECT_EQ(all->BumpRubber(p).Position(), p);
  }
  EXPECT_EQ(all->BumpRubber(4).FreeHeight(), 99);
  for (int32_t c = 4; c <= 7; ++c) EXPECT_FALSE(all->SuspVariable(c).IsDifferent(s->SuspVariable(c))) << c;
  EXPECT_EQ(all->SuspVariable(6).Hand(), velmora::ePosRH);
  EXPECT_EQ(all->SuspVariable(6).Position(), 6);
  EXPECT_FALSE(all->SuspInventory().IsDifferent(s->SuspInventory()));
  EXPECT_NE(&all->SuspInventory(), &s->SuspInventory());
  // The copy's components are its own.
  all->BumpRubber(4).SetFreeHeight(5);
  EXPECT_EQ(s->BumpRubber(4).FreeHeight(), 99);
}

// ListDirtyComponents appends to the caller's text and returns whether a component, not the
// module, has changed. The edits build up through the test, so the later lists include the earlier
// ones.
TEST(SuspensionChanges, TheListNamesTheModuleAndEachChangedComponent) {
  SampleProject project;
  std::unique_ptr<Suspension> s = Suspension::CreateSampleSuspension();
  s->SetEnvironment(&project.Engine());
  ASSERT_TRUE(s->DataWrite(project.File("car.sus")));
  ASSERT_TRUE(s->DataRead(project.File("car.sus")));  // reads the components
  // Text already in the string must survive, and a clean suspension must add nothing.
  std::string status = "before\r\n";
  EXPECT_FALSE(s->ListDirtyComponents(status));
  EXPECT_EQ(status, "before\r\n");
  s->SetDamperPreload(5, 10);
  EXPECT_FALSE(s->ListDirtyComponents(status)) << "the module's own line does not count";
  EXPECT_EQ(status, "before\r\nSuspension Module\r\n");
  s->BumpRubber(velmora::ePosR).SetFreeHeight(3);
  s->BumpRubber(5).SetFreeHeight(3);
  s->SuspVariable(7).SetDescription("edited");
  // The list is appended, so the earlier module line would otherwise appear twice.
  status.clear();
  EXPECT_TRUE(s->ListDirtyComponents(status));
  // The module line comes first, as the damper preload is still unsaved, then bump rubbers, then
  // geometry; every line ends in a carriage return and line feed.
  EXPECT_EQ(status, "Suspension Module\r\nRear BumpRubber Component\r\nFront Right BumpRubber Component\r\n"
                    "Rear Right SuspVariable Component\r\n");
  s->SetIsFixedCharacteristics(true);
  status.clear();
  // The result is not checked, since the edited bump rubbers are still there; only the absence of
  // geometry lines matters.
  s->ListDirtyComponents(status);
  EXPECT_EQ(status.find("SuspVariable"), std::string::npos) << "the geometry takes no part in fixed mode";
}
