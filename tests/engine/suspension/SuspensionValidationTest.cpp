// The suspension's check before a run: one line per problem in the order of the checks, the rules
// that hold only in one mode or only with an inventory, and a valid suspension left untouched.
#include <gtest/gtest.h>

#include <functional>

#include "SuspensionFiles.h"
#include "suspension/SuspInventory.h"
#include "suspension/Suspension.h"

using suspension_files::ProjectFolder;
using velmora::Suspension;

namespace {

// A failing status opens with this heading. Problems strips it, so the expected texts below hold
// just the problem lines.
constexpr const char* kHeading = "Suspension Data\r\n----------------\r\n";

// Returns the status as IsValid left it when the suspension is valid, so "untouched" proves both
// validity and that the caller's string was not written to. Otherwise returns the problem lines
// after the heading.
std::string Problems(const Suspension& s) {
  std::string status = "untouched";
  if (s.IsValid(status)) return status;
  // Searching backwards from position 0 can match there alone, which makes this a prefix test.
  // EXPECT is used because ASSERT needs a function that returns void.
  EXPECT_EQ(status.rfind(kHeading, 0), 0u) << status;
  return status.substr(std::string(kHeading).size());
}

// Builds the whole message for one name that the inventory lacks. The name stands on its own line,
// so an empty name gives an empty line there.
std::string MissingItem(const char* kind, const char* name) {
  return std::string("* The following ") + kind +
         " inventory item was selected but could not be found in the Suspension Inventory component:\r\n" + name +
         "\r\n\r\nThis can happen if the component has been edited since the selection was made.\r\n";
}

}  // namespace

TEST(SuspensionValidation, EachProblemGivesItsLineInTheOrderOfTheChecks) {
  ProjectFolder project;
  // Expected texts are compared whole, so a missing, extra or reordered line fails, and so does a
  // change in the doubled spaces.
  const struct {
    const char* name;
    std::function<void(Suspension&)> edit;
    std::string lines;
  } cases[] = {
      {"valid sample", [](Suspension&) {}, "untouched"},
      {"zero travels, preloads and installation rates",
       [](Suspension& s) {
         // For these values 0 passes and a negative is reported, although the message says
         // "greater than". The axle spring rate at 2 may be 0 too, whereas the corner rate at 6
         // may not.
         s.SetBumpTravel(4, 0);
         s.SetDroopTravel(5, 0);
         s.SetDamperPreload(6, 0);
         s.SetVerticalInstallationRate(7, 0);
         s.SetDroopGapCentre(1, 0);
         s.SetSpringRate(2, 0);
       },
       "untouched"},
      {"negative corner values",
       [](Suspension& s) {
         s.SetBumpTravel(4, -1);
         s.SetDroopTravel(4, -2);
         s.SetDamperPreload(4, -3);
         s.SetVerticalInstallationRate(4, -4);
       },
       "* Bump travel  must be greater than  0\r\n* Droop travel Front Left  must be greater than  0\r\n"
       "* Damper preload  must be greater than  0\r\n* Installation rate Front Left  must be greater than  0\r\n"},
      {"spring preload with droop travel", [](Suspension& s) { s.SetSpringPreload(5, 10); },
       "* Either spring preload or droop travel must be 0\r\n"},
      {"negative spring preload", [](Suspension& s) { s.SetSpringPreload(7, -1); },
       "* Spring preload  must be greater than  0\r\n"},
      {"a corner spring rate of 0", [](Suspension& s) { s.SetSpringRate(6, 0); },
       "* Spring rate Rear Left  must be greater than  0\r\n"},
      {"a blank geometry title", [](Suspension& s) { s.SetSuspVariableComponentName(7, "none"); },
       "* SuspVariable component name is blank \r\n"},
      {"the fixed ratios are not checked with the tables", [](Suspension& s) {
         // The sample takes these ratios from its tables, so zeros here give no line. The next
         // test switches to fixed characteristics, where zeros of the same kind are reported.
         s.SetVelocityRatioFixed(4, 0);
         s.SetARBRatio(1, 0);
       },
       "untouched"},
      {"axle values",
       [](Suspension& s) {
         s.SetBumpTravel(1, -1);
         s.SetDroopTravel(1, -1);
         s.SetDroopGapCentre(2, -1);
         s.SetSpringRate(2, -1);
         // The axle ratio is checked even while the tables are in use, unlike the corner ratio
         // above, and here 0 is already a failure.
         s.SetVelocityRatioFixed(2, 0);
         s.SetARBTorsionalRate(2, -1);
       },
       "* Bump travel  must be greater than  0\r\n* Droop travel centre Front must be greater than  0\r\n"
       "* Droop gap centre Rear must be greater than  0\r\n* Spring rate centre Rear must be greater than  0\r\n"
       "* Velocity ratio centreRear must be greater than  0\r\n* Arb torsional rate Rear must be greater than  0\r\n"},
      {"anti values at and beyond the limits",
       [](Suspension& s) {
         // Both limits are inclusive: -89 and 89 pass, while -89.01 and 90 fail, so four edits
         // give two lines.
         s.SetAntiDiveFixed(-89);
         s.SetAntiLiftFixed(89);
         s.SetAntiRiseFixed(-89.01);
         s.SetAntiSquatFixed(90);
       },
       "* AntiRiseFixed must be equal to or between -89 and 89\r\n"
       "* AntiSquatFixed must be equal to or between -89 and 89\r\n"},
      {"a rack ratio of 0", [](Suspension& s) { s.SetRackRatio(0); }, "* Rack ratio must be greater than  0\r\n"},
  };
  for (const auto& c : cases) {
    // A fresh sample for each case keeps one case's edits out of the next. The project is declared
    // outside the loop, so it outlives each suspension that is given its engine.
    std::unique_ptr<Suspension> s = Suspension::CreateSampleSuspension();
    s->SetEnvironment(&project.Engine());
    c.edit(*s);
    EXPECT_EQ(Problems(*s), c.lines) << c.name;
  }
}

TEST(SuspensionValidation, FixedCharacteristicsCheckTheFixedRatiosAndNotTheGeometry) {
  ProjectFolder project;
  std::unique_ptr<Suspension> s = Suspension::CreateSampleSuspension();
  s->SetEnvironment(&project.Engine());
  s->SetIsFixedCharacteristics(true);
  // Blank geometry names at all four corners give no line in this mode, whereas with the tables
  // one blank name is a problem.
  for (int32_t c = 4; c <= 7; ++c) s->SetSuspVariableComponentName(c, "");
  EXPECT_EQ(Problems(*s), "untouched");
  s->SetVelocityRatioFixed(5, 0);
  s->SetARBRatio(2, 0);
  EXPECT_EQ(Problems(*s), "* Velocity ratio  must be greater than  0\r\n* Arb ratio Rear must be greater than  0\r\n");
}

TEST(SuspensionValidation, WithAnInventoryTheChosenItemsAreCheckedInsteadOfTheRates) {
  ProjectFolder project;
  // The copy's file name is what the component name "rates" refers to, so it must be in the folder
  // before the Refresh below.
  project.Copy("inventory v1.1.sin", "rates.sin");  // springs Soft 80, Hard 120, Hard 140; bar "Bar A" 350
  project.Copy("bumprubber.rub", "ref self test bumprubber.rub");
  project.Copy("suspvar v2.2.svr", "ref self test suspvar.svr");
  project.Copy("suspvar v2.2.svr", "ref self test suspvar RH.svr");
  std::unique_ptr<Suspension> s = Suspension::CreateSampleSuspension();
  s->SetEnvironment(&project.Engine());
  s->SetSuspInventoryComponentName("rates");
  s->Refresh();
  // A rate of 0 at a corner or a negative bar rate would be reported without an inventory, so
  // "untouched" below shows that the chosen items have replaced them.
  for (int32_t p : {1, 2, 4, 5, 6, 7}) {
    s->SetSpringRate(p, 0);  // the module's own rates take no part
    s->SetSpringName(p, "Soft");
  }
  for (int32_t m : {1, 2}) {
    s->SetARBTorsionalRate(m, -5);
    s->SetARBName(m, "Bar A");
  }
  EXPECT_EQ(Problems(*s), "untouched");
  // Names match by exact case, so "soft" does not find "Soft", and an empty name counts as missing
  // too. The lines come out as corner spring, bar, axle spring.
  s->SetSpringName(6, "soft");
  s->SetARBName(2, "Bar B");
  s->SetSpringName(2, "");
  EXPECT_EQ(Problems(*s), MissingItem("Spring", "soft") + MissingItem("ARB", "Bar B") + MissingItem("Spring", ""));
  // An item of value 0 fails at a corner and passes on an axle.
  velmora::InventoryItemArray springs = s->SuspInventory().SpringInventoryItems();
  // The change is made through the returned array and no Refresh follows, yet the next check sees
  // it: the array refers to the suspension's own items.
  springs(1)->SetValue(0);
  // The valid names go back first so that no missing-item text mixes in. All six positions then
  // use the item of value 0, and the four lines expected belong to corners 4 to 7.
  s->SetSpringName(6, "Soft");
  s->SetARBName(2, "Bar A");
  s->SetSpringName(2, "Soft");
  EXPECT_EQ(Problems(*s),
            "* Suspension Inventory spring item: Soft must be greater than  0\r\n"
            "* Suspension Inventory spring item: Soft must be greater than  0\r\n"
            "* Suspension Inventory spring item: Soft must be greater than  0\r\n"
            "* Suspension Inventory spring item: Soft must be greater than  0\r\n");
}
