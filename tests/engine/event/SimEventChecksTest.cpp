// The event's validity, comparison, unsaved changes and copies.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "EventFiles.h"
#include "TestEngine.h"
#include "TestSupport.h"
#include "event/SimEvent.h"
#include "foundation/EngineErrors.h"
#include "platform/Error.h"
#include "powertrain/Energy.h"
#include "powertrain/Engine.h"
#include "powertrain/Gearbox.h"
#include "suspension/CDSusStrut.h"
#include "suspension/SuspBumpRubber.h"
#include "suspension/SuspInventory.h"
#include "suspension/SuspVariable.h"
#include "suspension/Suspension.h"
#include "track/Environment.h"
#include "track/Track.h"
#include "vehicle/Aero.h"
#include "vehicle/AeroVariable.h"
#include "vehicle/Chassis.h"
#include "vehicle/Tyre.h"
#include "vehicle/TyreSet.h"

using namespace velmora;
using testing_support::EventFileNames;
using testing_support::ScratchFolder;

namespace {

// Exercises an event's validity, comparison, unsaved-change and copy operations through both their
// results and the status text they fill. Tests change an event through its setters or its module
// accessors, then check that text, mostly as exact strings, so wording, order and CR LF line ends
// are part of what is pinned down. IsValid and IsDifferent are held to the event's own settings,
// while the calls ending in All also take in the modules. Tests that start from files load with
// DataReadAll and then call Refresh before relying on the modules.
class EventChecks : public ::testing::Test {
protected:
  // GoogleTest builds a new fixture for each test, so a run mode set in one test does not carry
  // over to the next. Within a test all events share this state, and changing the run mode affects
  // each of them.
  testing_support::TestEngine engine_;  // the test's own engine state

  };

TEST_F(EventChecks, TheEventsOwnSettingsAreChecked) {
  struct Case {
    const char* what;
    std::function<void(SimEvent&)> set;
    const char* firstLine;  // "" when valid
  };
  // Each case makes its change on a default event. The first two set no sweep variable, so they
  // also rely on the default being the speed sweep.
  const Case cases[] = {
      {"a speed sweep ending where it starts", [](SimEvent& e) { e.SetRPSpeedMax(e.RPSpeedMin()); }, "* Max speed [m/s]"},
      {"a speed sweep without a step", [](SimEvent& e) { e.SetRPSpeedStep(0); }, "* Speed accel step"},
      {"a lateral sweep without a step", [](SimEvent& e) { e.SetRPVariable(1); }, "* Lat accel step"},
      {"a longitudinal sweep ending where it starts",
       [](SimEvent& e) {
         // With a valid step the first complaint is about the range. Left out, the step could be
         // reported first and hide it.
         e.SetRPVariable(2);
         e.SetRPLongStep(0.5);
       },
       "* Max long accel"},
      {"no sweep checks for another variable",
       [](SimEvent& e) {
         // The zero speed step that fails under the default variable must pass here, which shows
         // that sweep checks follow the selected variable.
         e.SetRPVariable(3);
         e.SetRPSpeedStep(0);
       },
       ""},
      {"no ride-height tolerance adjustments", [](SimEvent& e) { e.SetSSRHToleranceAdjustments(0); }, ""},
      {"a rolling start from rest", [](SimEvent& e) { e.SetRPRollingStartSpeed(0); }, ""},
      {"a negative rolling start", [](SimEvent& e) { e.SetRPRollingStartSpeed(-1); }, "* .Rolling start speed"},
      {"no equilibrium loops", [](SimEvent& e) { e.SetSSEquilibriumLoops(0); }, "* Equilibrium looop"},
      {"no speedway laps", [](SimEvent& e) { e.SetSSSpeedwayLapsMax(0); }, "* Max speedway laps"},
      {"no slip-angle tolerance", [](SimEvent& e) { e.SetSSSlipAngleTolerance(0); }, "* Slip angle tolerance"},
  };
  for (const Case& c : cases) {
    SimEvent e{engine_};
    c.set(e);
    // A marker text, so that a valid event can be shown to leave the caller's status untouched and
    // not merely empty.
    std::string status = "as passed";
    const bool valid = e.IsValid(status);
    if (*c.firstLine == '\0') {
      EXPECT_TRUE(valid) << c.what << ": " << status;
      EXPECT_EQ(status, "as passed") << c.what;
      continue;
    }
    EXPECT_FALSE(valid) << c.what;
    // rfind with position 0 is a prefix test: the report must open with the heading, 16 dashes and
    // the expected complaint, while further complaints may follow.
    EXPECT_EQ(status.rfind(std::string("SimEvent Data\r\n") + std::string(16, '-') + "\r\n" + c.firstLine, 0), 0u)
        << c.what << ": " << status;
  }
}

TEST_F(EventChecks, ComparisonKeepsEachSettingsTolerance) {
  struct Case {
    const char* what;
    std::function<void(SimEvent&)> change;
    bool differs;
  };
  // The pairs bracket each tolerance: max speed ignores 0.0004 but not 0.002, and general value 0
  // ignores 4e-7 but not 2e-6. General value 2 reacts even to 1e-9. The literals 0.001 and 10
  // repeat the defaults of those values and must change with them.
  const Case cases[] = {
      {"max speed by 0.0004 m/s", [](SimEvent& e) { e.SetRPSpeedMax(e.RPSpeedMax() + 0.0004); }, false},
      {"max speed by 0.002 m/s", [](SimEvent& e) { e.SetRPSpeedMax(e.RPSpeedMax() + 0.002); }, true},
      {"general value 0 by 4e-7", [](SimEvent& e) { e.SetSSGeneralValues(0, 0.001 + 4e-7); }, false},
      {"general value 0 by 2e-6", [](SimEvent& e) { e.SetSSGeneralValues(0, 0.001 + 2e-6); }, true},
      {"general value 2 by 1e-9", [](SimEvent& e) { e.SetSSGeneralValues(2, 10 + 1e-9); }, true},
      {"a module name", [](SimEvent& e) { e.SetGearboxModuleName("g.gbx"); }, true},
      {"the description", [](SimEvent& e) { e.SetDescription("x"); }, true},
      {"the generic file while the generic library is off", [](SimEvent& e) { e.SetExtGenericModuleName("x.gen"); },
       false},
      {"the lap type", [](SimEvent& e) { e.SetRPLapType(6); }, true},
      {"the powertrain type", [](SimEvent& e) { e.SetPowertrainType(1); }, true},
      {"retry from static", [](SimEvent& e) { e.SetSSRetryFromStatic(true); }, true},
  };
  for (const Case& c : cases) {
    SimEvent a{engine_}, b{engine_};
    c.change(b);
    std::string status;
    EXPECT_EQ(b.IsDifferent(a, status), c.differs) << c.what;
    // Whichever setting differs, the status gets the same single line and does not name the
    // setting.
    EXPECT_EQ(status, c.differs ? "Event Module\r\n" : "") << c.what;
  }
  // The file path and the saved identifiers are not compared.
  ScratchFolder folder;
  SimEvent a{engine_}, b{engine_};
  // Saving gives b alone a file behind it, so the two events now differ in nothing but what saving
  // sets.
  ASSERT_TRUE(b.DataWrite(folder.File("b.evt")));
  std::string status;
  EXPECT_FALSE(b.IsDifferent(a, status));
}

TEST_F(EventChecks, UnsavedChangesListEveryPartThatHasThem) {
  ScratchFolder folder;
  SimEvent e{engine_};
  const std::string path = testing_support::WriteEventFiles(folder.Path());
  std::string status;
  ASSERT_TRUE(e.DataReadAll(path, status)) << status;
  e.Refresh();
  // The clean state is asserted after Refresh, so what is listed below can come only from the four
  // edits.
  ASSERT_FALSE(e.IsDirtyAll(status)) << status;
  e.SetRPSpeedMax(12);
  e.ChassisModule().SetWheelbase(2999);
  e.TyreSetModule().Tyres(ePosRL).SetRollingResistanceCoeff(0.05);
  e.TrackModule().SetResolution(321);
  EXPECT_TRUE(e.IsDirtyAll(status));
  // The exact match also proves that the three unedited tyres are absent from the list.
  EXPECT_EQ(status, "Event Module\r\nChassis Module\r\nRear Left Tyre Component\r\nTrack Module\r\n");
}

TEST_F(EventChecks, ComparingWholeEventsComparesTheirModules) {
  SimEvent a{engine_}, b{engine_};
  testing_support::FillEvent(a);
  testing_support::FillEvent(b);
  std::string status;
  EXPECT_FALSE(b.IsDifferentAll(a, status)) << status;
  b.ChassisModule().SetWheelbase(b.ChassisModule().Wheelbase() + 5);
  b.SuspensionModule().BumpRubber(ePosF).SetDescription("changed");
  b.TyreSetModule().Tyres(ePosFR).SetSlipRatioFixed(0.2);
  EXPECT_TRUE(b.IsDifferentAll(a, status));
  EXPECT_EQ(status, "Chassis Module\r\nFront BumpRubber Component\r\nFront Right Tyre Component\r\n");
  // The modules still differ at this point, so a false result shows that IsDifferent looks past
  // them.
  EXPECT_FALSE(b.IsDifferent(a, status)) << "the event's own settings are the same";
}

TEST_F(EventChecks, TheWholeEventsReportJoinsModulesAndItsRules) {
  SimEvent e{engine_};
  testing_support::FillEvent(e);
  e.Refresh();
  std::string status;
  e.SetPowertrainType(2);
  e.TrackModule().SetBoostDemandType(2);
  const std::string boost =
      "* Track with Boost demand = 'Map' must have powertrain with MGU motor (All-electric or ICE + Full MGU)\r\n\r\n";
  e.IsValidAll(status);
  // Guards the subtraction below: a shorter report would wrap the unsigned offset and make substr
  // throw.
  ASSERT_GE(status.size(), boost.size());
  EXPECT_EQ(status.substr(status.size() - boost.size()), boost) << status;
  engine_.SetRunMode(2);
  // The same status string still holds the boost message from the call before, so this also
  // requires the report to be replaced, not appended to.
  e.IsValidAll(status);
  EXPECT_EQ(status.find("Boost demand"), std::string::npos) << "the rule is the lap simulation's";
  engine_.SetRunMode(4);
  // Undoes the boost combination before the suspension rule is tried.
  e.SetPowertrainType(0);
  e.TrackModule().SetBoostDemandType(0);

  const std::string front = "* Both front SuspVar components must have the same SteeringGeometryType\r\n";
  // Changing one front corner makes the front pair disagree and leaves the rear pair matching,
  // which is why no rear message is expected later.
  e.SuspensionModule().SuspVariable(ePosFL).SetSteeringGeometryType(eSteeringGeometryUserDefined);
  ASSERT_TRUE(e.SuspensionModule().IsFixedCharacteristics());
  e.IsValidAll(status);
  EXPECT_EQ(status.find(front), std::string::npos) << "not with fixed characteristics";
  e.SuspensionModule().SetIsFixedCharacteristics(false);
  e.IsValidAll(status);
  EXPECT_NE(status.find(front), std::string::npos) << status;
  EXPECT_EQ(status.find("rear SuspVar"), std::string::npos);
  EXPECT_FALSE(e.IsValidAll(status));
}

TEST_F(EventChecks, ACloneCopiesTheSettingsWithFreshModules) {
  SimEvent e{engine_};
  testing_support::FillEvent(e);
  // Values set away from the filled event give the comparison below something a default copy would
  // miss.
  e.SetTrackModuleName("t.trk");
  e.SetRPLapType(7);
  const std::unique_ptr<SimEvent> copy = e.Clone();
  std::string status;
  EXPECT_FALSE(copy->IsDifferent(e, status));
  EXPECT_EQ(copy->IsDirty(), e.IsDirty());
  EXPECT_NE(&copy->TrackModule(), &e.TrackModule());
  // A newly built Track supplies the expected count, so the clone's track is as long as an
  // untouched one.
  EXPECT_EQ(copy->TrackModule().ElementCount(), Track().ElementCount()) << "the modules are not copied";
}

TEST_F(EventChecks, ACopyOfTheWholeEventKeepsEveryModuleInEveryRunModeAndReadsNoFile) {
  ScratchFolder folder;
  testing_support::EventFileOptions options;
  options.aeroMapPoints = 5;
  const std::string path = testing_support::WriteEventFiles(folder.Path(), options);
  SimEvent e{engine_};
  std::string status;
  ASSERT_TRUE(e.DataReadAll(path, status)) << status;
  e.Refresh();
  // The rubber file must exist before the second Refresh, since the files are deleted before any
  // copy is made. The component is named without the .rub extension.
  SuspBumpRubber::CreateSampleMetric()->DataWrite(folder.File("rubber.rub"));
  e.SuspensionModule().SetBumpRubberComponentName(ePosRL, "rubber");
  e.SuspensionModule().SetIsFixedCharacteristics(false);
  e.SuspensionModule().SuspVariable(ePosFR).SetSteeringGeometryType(eSteeringGeometryUserDefined);
  e.Refresh();
  // This value was never written to disk, so finding 2876 in a copy proves it came from memory.
  e.ChassisModule().SetWheelbase(2876);  // unsaved
  // Every file goes: a copy that read a file would find nothing.
  for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) std::filesystem::remove(entry.path());
  for (const int32_t mode : {4, 2}) {
    SCOPED_TRACE(mode);
    engine_.SetRunMode(mode);
    // A new copy is taken in each round, so the resolution raised at the end of the first round is
    // already part of what the second compares.
    const std::unique_ptr<SimEvent> copy = e.CloneAll();
    EXPECT_FALSE(copy->IsDifferentAll(e, status)) << status;
    EXPECT_EQ(copy->TrackModule().SegmentCount(), e.TrackModule().SegmentCount());
    EXPECT_EQ(copy->TrackModule().Filepath(), folder.File(EventFileNames::kTrack));
    EXPECT_DOUBLE_EQ(copy->ChassisModule().Wheelbase(), 2876);
    EXPECT_TRUE(copy->ChassisModule().IsDirty()) << "dirtiness is copied";
    EXPECT_EQ(copy->AeroModule().AeroVariable().State(), e.AeroModule().AeroVariable().State());
    EXPECT_EQ(copy->SuspensionModule().BumpRubber(ePosRL).State(), e.SuspensionModule().BumpRubber(ePosRL).State());
    EXPECT_EQ(copy->SuspensionModule().SuspVariable(ePosFR).SteeringGeometryType(), eSteeringGeometryUserDefined);
    EXPECT_EQ(copy->EngineModule().State(), e.EngineModule().State());
    EXPECT_EQ(copy->GearboxModule().State(), e.GearboxModule().State());
    // The copy is independent of later edits.
    e.TrackModule().SetResolution(e.TrackModule().Resolution() + 1);
    EXPECT_NE(copy->TrackModule().Resolution(), e.TrackModule().Resolution());
    // The link must lead to the copy's own chassis. One still pointing into e would follow the
    // source's edits and dangle once e is gone.
    EXPECT_EQ(copy->AeroModule().EventLinks().chassis, &copy->ChassisModule());
    // The folder is empty by now, so a Refresh that needed a file and threw would fail the test
    // here.
    copy->Refresh();  // nothing left to read
  }
}

}  // namespace
