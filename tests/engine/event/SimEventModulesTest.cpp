// The event's table of its modules: each row names the module object, the file field and the name its
// getters give, and follows its own module's file; a const event hands out const modules; the
// comparison and unsaved-changes reports list the modules in their own order.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <type_traits>
#include <utility>

#include "EventFiles.h"
#include "TestSupport.h"
#include "event/SimEvent.h"
#include "external/ExtGeneric.h"
#include "TestEngine.h"
#include "foundation/DataComponent.h"
#include "powertrain/Energy.h"
#include "powertrain/Engine.h"
#include "powertrain/Gearbox.h"
#include "suspension/Suspension.h"
#include "track/Environment.h"
#include "track/Track.h"
#include "utilities/CFileStream.h"
#include "vehicle/Aero.h"
#include "vehicle/Chassis.h"
#include "vehicle/TyreSet.h"

using namespace velmora;
using Kind = SimEvent::ModuleKind;
using testing_support::ScratchFolder;

namespace {

// Holds SimEvent's module table against a second table, written out by hand with the named
// getters. The compile-time checks come first, so a const event that gave out a changeable module
// would break the build and not just a test. kExpected then drives two tests: one sets names
// through the table and reads them back through the getters and the event's text, the other writes
// each module's own file and looks at which name follows. The last test edits modules and reads
// the order of the reports. The generic kind has no module object here, so the loops treat it
// apart.
static_assert(std::is_const_v<std::remove_reference_t<decltype(std::declval<const SimEvent&>().AeroModule())>>,
              "a const event hands out const modules");
// std::is_const_v is false for a reference type, so the reference has to be stripped first;
// without that the check would fail even for a const module.
static_assert(std::is_const_v<std::remove_reference_t<decltype(std::declval<const SimEvent&>().TyreSetModule())>>);
// ModuleComponent returns a pointer, so it is the pointee that must be const; a const on the
// pointer itself would still let the module be changed.
static_assert(std::is_const_v<std::remove_pointer_t<decltype(std::declval<const SimEvent&>().ModuleComponent(Kind::kAero))>>);

class SimEventModules : public ::testing::Test {
protected:
  testing_support::TestEngine engine_;  // the test's own engine state
};

/// Each kind with the module object its named getter gives (none for the generic library's module) and the
/// name its named getter gives.
struct Expected {
  Kind kind;
  // The field name in the event file, which need not follow the kind's name: kTyreSet is stored
  // under TYRES.
  const char* key;
  const DataComponent* (*object)(const SimEvent&);
  // Returns a reference so that a test can compare addresses and see that two ways lead to the
  // same stored string.
  const std::string& (*name)(const SimEvent&);
};

// The lambdas capture nothing, so they convert to the plain function pointers of Expected. Their
// return types are spelled out because a deduced one would be the derived module's pointer or a
// copied string, and neither fits those pointers.
const Expected kExpected[] = {
    {Kind::kAero, "AERO", [](const SimEvent& e) -> const DataComponent* { return &e.AeroModule(); },
     [](const SimEvent& e) -> const std::string& { return e.AeroModuleName(); }},
    {Kind::kChassis, "CHASSIS", [](const SimEvent& e) -> const DataComponent* { return &e.ChassisModule(); },
     [](const SimEvent& e) -> const std::string& { return e.ChassisModuleName(); }},
    {Kind::kEnergy, "ENERGY", [](const SimEvent& e) -> const DataComponent* { return &e.EnergyModule(); },
     [](const SimEvent& e) -> const std::string& { return e.EnergyModuleName(); }},
    {Kind::kEngine, "ENGINE", [](const SimEvent& e) -> const DataComponent* { return &e.EngineModule(); },
     [](const SimEvent& e) -> const std::string& { return e.EngineModuleName(); }},
    {Kind::kEnvironment, "ENVIRONMENT",
     [](const SimEvent& e) -> const DataComponent* { return &e.EnvironmentModule(); },
     [](const SimEvent& e) -> const std::string& { return e.EnvironmentModuleName(); }},
    {Kind::kGearbox, "GEARBOX", [](const SimEvent& e) -> const DataComponent* { return &e.GearboxModule(); },
     [](const SimEvent& e) -> const std::string& { return e.GearboxModuleName(); }},
    {Kind::kSuspension, "SUSPENSION", [](const SimEvent& e) -> const DataComponent* { return &e.SuspensionModule(); },
     [](const SimEvent& e) -> const std::string& { return e.SuspensionModuleName(); }},
    {Kind::kTrack, "TRACK", [](const SimEvent& e) -> const DataComponent* { return &e.TrackModule(); },
     [](const SimEvent& e) -> const std::string& { return e.TrackModuleName(); }},
    {Kind::kTyreSet, "TYRES", [](const SimEvent& e) -> const DataComponent* { return &e.TyreSetModule(); },
     [](const SimEvent& e) -> const std::string& { return e.TyreSetModuleName(); }},
    {Kind::kGeneric, "GENERIC", [](const SimEvent&) -> const DataComponent* { return nullptr; },
     [](const SimEvent& e) -> const std::string& { return e.ExtGenericModuleName(); }},
};

TEST_F(SimEventModules, EachRowNamesItsModuleItsFieldAndItsName) {
  // A module kind added to SimEvent without a row in kExpected fails here, before the loop could
  // pass without looking at it.
  ASSERT_EQ(std::size(kExpected), static_cast<std::size_t>(SimEvent::kModuleCount));
  SimEvent e{engine_};
  const SimEvent& view = e;
  std::set<const DataComponent*> objects;
  for (const Expected& x : kExpected) {
    const SimEvent::ModuleInfo& info = SimEvent::Module(x.kind);
    SCOPED_TRACE(info.word);
    EXPECT_EQ(info.kind, x.kind);
    EXPECT_STREQ(info.key, x.key);
    EXPECT_EQ(view.ModuleComponent(x.kind), x.object(view));
    // The changeable and the const overload are separate functions, so both are held against the
    // same object.
    EXPECT_EQ(e.ModuleComponent(x.kind), x.object(view));
    if (x.object(view) != nullptr) {
      // insert reports false for a pointer already in the set, which catches two kinds that share
      // one module object.
      EXPECT_TRUE(objects.insert(x.object(view)).second) << "one object per module";
    }
    // The row's name is the one the named getter gives and the event file writes under the row's key.
    const std::string name = std::string("m") + x.key + ".dat";
    // The name is built from the key, as mAERO.dat for AERO, so each row sets a different one and
    // a row tied to another row's field shows up.
    e.SetModuleName(x.kind, name);
    // Equal addresses prove one stored string behind both getters; equal text alone could come
    // from two copies.
    EXPECT_EQ(&e.ModuleName(x.kind), &x.name(view));
    EXPECT_EQ(x.name(view), name);
    if (x.kind == Kind::kGeneric) continue;  // written only while the generic library takes part
    bku::CFileStream fs;
    fs.SetContents(e.State());
    EXPECT_EQ(fs.GetFieldString(x.key).ToString(), name);
  }
}

TEST_F(SimEventModules, EachModulesFileSetsTheNameOfItsOwnFieldOnly) {
  SimEvent e{engine_};
  ScratchFolder folder;
  for (const Expected& x : kExpected) {
    if (x.kind == Kind::kGeneric) continue;
    DataComponent* module = e.ModuleComponent(x.kind);
    ASSERT_NE(module, nullptr);
    const std::string path = folder.File(std::string("own") + x.key + ".dat");
    // Only the module is written here and the event is not told, so a changed name must have come
    // from the module's link to its event.
    ASSERT_TRUE(module->DataWrite(path)) << x.key;
    EXPECT_EQ(x.name(e), std::string("own") + x.key + ".dat") << x.key;
    // Modules written in earlier rounds keep their own names, such as ownAERO.dat, and later ones
    // still have their first name, so a match with the current name means that the wrong field
    // followed.
    for (const Expected& other : kExpected) {
      if (other.kind != x.kind && other.kind != Kind::kGeneric) {
        EXPECT_NE(other.name(e), std::string("own") + x.key + ".dat") << other.key << " follows " << x.key;
      }
    }
  }
}

TEST_F(SimEventModules, TheReportsListTheModulesInTheirOwnOrder) {
  SimEvent a{engine_}, b{engine_};
  testing_support::FillEvent(a);
  testing_support::FillEvent(b);
  std::string status;
  ASSERT_FALSE(b.IsDifferentAll(a, status)) << status;
  // The edits run from the track to the chassis, the reverse of the expected report, so a report
  // in order of editing would fail.
  b.TrackModule().SetResolution(b.TrackModule().Resolution() + 1);
  b.TyreSetModule().SetGripModifierGlobal(b.TyreSetModule().GripModifierGlobal() + 0.25);
  b.GearboxModule().SetMechanicalEfficiency(b.GearboxModule().MechanicalEfficiency() / 2);
  b.EngineModule().SetOutputModifier(b.EngineModule().OutputModifier() + 0.5);
  b.ChassisModule().SetWheelbase(b.ChassisModule().Wheelbase() + 5);
  EXPECT_TRUE(b.IsDifferentAll(a, status));
  EXPECT_EQ(status, "Chassis Module\r\nEngine Module\r\nGearbox Module\r\nTyreset Module\r\nTrack Module\r\n");

  ScratchFolder folder;
  SimEvent e{engine_};
  ASSERT_TRUE(e.DataReadAll(testing_support::WriteEventFiles(folder.Path()), status)) << status;
  e.Refresh();
  // The event must start without unsaved changes, or a module listed below might owe its place to
  // the opening and not to its edit.
  ASSERT_FALSE(e.IsDirtyAll(status)) << status;
  e.TrackModule().SetResolution(321);
  e.TyreSetModule().SetGripModifierGlobal(e.TyreSetModule().GripModifierGlobal() + 0.25);
  e.GearboxModule().SetMechanicalEfficiency(e.GearboxModule().MechanicalEfficiency() / 2);
  e.ChassisModule().SetWheelbase(2999);
  EXPECT_TRUE(e.IsDirtyAll(status));
  // The engine is left unedited this time and has to be missing from the list, while the other
  // four keep their order.
  EXPECT_EQ(status, "Chassis Module\r\nGearbox Module\r\nTyreset Module\r\nTrack Module\r\n");
}

}  // namespace
