// The event's settings: defaults, units, the range rules of the lap and powertrain types, module names
// following the modules' files, refresh with its collected failures, the external switches without a
// library, and the wiring of the modules and of the engine's current-event links.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "EventFiles.h"
#include "TestSupport.h"
#include "event/SimEvent.h"
#include "external/ExtGeneric.h"
#include "TestEngine.h"
#include "foundation/EngineErrors.h"
#include "platform/Error.h"
#include "powertrain/Energy.h"
#include "powertrain/Engine.h"
#include "suspension/Suspension.h"
#include "track/Environment.h"
#include "track/Track.h"
#include "vehicle/Aero.h"
#include "vehicle/Chassis.h"
#include "vehicle/TyreSet.h"

using namespace velmora;
using testing_support::Catch;
using testing_support::ScratchFolder;

namespace {

// Each test builds its own SimEvent on the fixture's engine state, changes it through its setters
// or its modules, and reads the result back from both sides. Errors are caught by Catch, whose
// record holds number 0 when nothing was raised, so refusals and successes are checked the same
// way. The later tests compare addresses rather than values, because the modules reach each other
// through pointers that the event must renew whenever a module is replaced, the event is copied or
// the current event changes.
class SimEventSettings : public ::testing::Test {
protected:
  testing_support::TestEngine engine_;  // the test's own engine state

  };

TEST_F(SimEventSettings, ANewEventHoldsTheDefaults) {
  SimEvent e{engine_};
  EXPECT_EQ(e.RPLapType(), 5);
  EXPECT_DOUBLE_EQ(e.RPSpeedMax(eUCSpeed_m_per_s), 67.055);
  EXPECT_DOUBLE_EQ(e.RPSpeedStep(), 1.0);
  EXPECT_DOUBLE_EQ(e.SSGeneralValues(0), 0.001);
  EXPECT_DOUBLE_EQ(e.SSGeneralValues(1), 0.1);
  EXPECT_DOUBLE_EQ(e.SSGeneralValues(2), 10);
  EXPECT_DOUBLE_EQ(e.SSGeneralValues(3), -1);
  EXPECT_TRUE(e.SSIterateUTYM());
  EXPECT_FALSE(e.SSRetryFromStatic());
  EXPECT_EQ(e.SSEquilibriumLoops(), 35);
  EXPECT_EQ(e.SSRHToleranceAdjustments(), 4);
  EXPECT_EQ(e.SSSpeedwayLapsMax(), 5);
  EXPECT_DOUBLE_EQ(e.SSAXIterationTolerance(), 0.2);
  EXPECT_DOUBLE_EQ(e.SSSCIterationTolerance(), 0.01);
  EXPECT_DOUBLE_EQ(e.SSSlipAngleTolerance(), 0.01);
  EXPECT_DOUBLE_EQ(e.SSMinimumAllowedCornerSpeed(), 5.0);
  EXPECT_DOUBLE_EQ(e.SSSpeedwayWarmUpTolerance(), 0.22);
  EXPECT_EQ(e.PowertrainType(), 0);
  EXPECT_EQ(e.RPVariable(), 0);
  // Taking the addresses compiles only while these getters return references; a getter changed to
  // return by value would break this list.
  for (const std::string* name : {&e.AeroModuleName(), &e.ChassisModuleName(), &e.EnergyModuleName(),
                                  &e.EngineModuleName(), &e.EnvironmentModuleName(), &e.ExtGenericModuleName(),
                                  &e.GearboxModuleName(), &e.SuspensionModuleName(), &e.TrackModuleName(),
                                  &e.TyreSetModuleName()})
    EXPECT_EQ(*name, "");
  EXPECT_FALSE(e.AltAeroUse() || e.AltEngineUse() || e.AltTyreUse() || e.ExtGenericUse());
  EXPECT_EQ(e.Name(), std::string("SimEvent"));
  // The text is filled beforehand to show that a valid event leaves the caller's status alone
  // instead of clearing it.
  std::string status = "untouched";
  EXPECT_TRUE(e.IsValid(status));
  EXPECT_EQ(status, "untouched");
  EXPECT_FALSE(e.IsDirty());
}

TEST_F(SimEventSettings, InitialiseRestoresTheDefaultsAndKeepsTheModuleObjects) {
  SimEvent e{engine_};
  // The address is taken before Initialise so that the test can tell a reset in place from a new
  // object; code holding a pointer to the module relies on the former.
  Chassis* chassis = &e.ChassisModule();
  e.SetRPLapType(7);
  e.SetRPSpeedMax(12);
  e.SetSSGeneralValues(2, 99);
  e.SetChassisModuleName("c.cha");
  e.SetDescription("d");
  chassis->SetWheelbase(3210);
  e.Initialise();
  EXPECT_EQ(&e.ChassisModule(), chassis);
  EXPECT_EQ(e.RPLapType(), 5);
  // Read without a unit, the speed gives the same 67.055 as the default read in m/s, so m/s is the
  // unit when none is named.
  EXPECT_DOUBLE_EQ(e.RPSpeedMax(), 67.055);
  EXPECT_DOUBLE_EQ(e.SSGeneralValues(2), 10);
  EXPECT_EQ(e.ChassisModuleName(), "");
  EXPECT_EQ(e.Description(), "");
  EXPECT_NE(chassis->Wheelbase(), 3210) << "the modules are initialised too";
}

TEST_F(SimEventSettings, SpeedsAndAccelerationsConvertThroughTheirUnits) {
  SimEvent e{engine_};
  // 180 km/h / 3.6 = 50 m/s; reading it back in both units checks the conversion in each
  // direction.
  e.SetRPSpeedMax(180, eUCSpeed_kph);
  EXPECT_NEAR(e.RPSpeedMax(eUCSpeed_m_per_s), 50.0, 1e-9);
  EXPECT_NEAR(e.RPSpeedMax(eUCSpeed_kph), 180.0, 1e-9);
  e.SetRPLatMax(1.5, eUCAcceleration_g);
  // 1.5 g is about 14.71 m/s2. The wider tolerance leaves room for a slightly different g factor
  // in the engine, while the round trip in g must hold to 1e-9.
  EXPECT_NEAR(e.RPLatMax(eUCAcceleration_m_per_s2), 1.5 * 9.80665, 1e-3);
  EXPECT_NEAR(e.RPLatMax(eUCAcceleration_g), 1.5, 1e-9);
  e.SetSSMinimumAllowedCornerSpeed(36, eUCSpeed_kph);
  EXPECT_NEAR(e.SSMinimumAllowedCornerSpeed(), 10.0, 1e-9);
  e.SetSSSpeedwayWarmUpTolerance(1, eUCSpeed_mph);
  EXPECT_NEAR(e.SSSpeedwayWarmUpTolerance(), 0.44704, 1e-5);
  e.SetRPAngleBank(12.5);
  EXPECT_DOUBLE_EQ(e.RPAngleBank(), 12.5);
}

TEST_F(SimEventSettings, OutOfRangeLapAndPowertrainTypesAreRefusedAndChangeNothing) {
  SimEvent e{engine_};
  // A value other than the default 0 is set first, so a refusal that fell back to the default
  // would show up as well as one that stored the bad value.
  e.SetPowertrainType(2);
  // The Initialise test sets 7 without an error, so 8 is the first value past the upper end; 3 and
  // -1 lie below the default 5.
  for (const int32_t bad : {3, 8, -1}) {
    const auto r = Catch([&] { e.SetRPLapType(bad); });
    EXPECT_EQ(r.number, err::kArgumentOutOfRange) << bad;
    EXPECT_EQ(e.RPLapType(), 5);
  }
  for (const int32_t bad : {5, -1}) {
    const auto r = Catch([&] { e.SetPowertrainType(bad); });
    EXPECT_EQ(r.number, err::kArgumentOutOfRange) << bad;
    EXPECT_EQ(e.PowertrainType(), 2);
    // The range check has to come before the value is passed on, or the modules would work with
    // another type than the event reports.
    EXPECT_EQ(e.EnergyModule().PowertrainType(), 2) << "the energy module is not told";
    EXPECT_EQ(e.EngineModule().PowertrainType(), 2) << "the engine module is not told";
  }
  e.SetPowertrainType(4);
  EXPECT_EQ(e.EnergyModule().PowertrainType(), 4);
  EXPECT_EQ(e.EngineModule().PowertrainType(), 4);
  // The general values have the indexes 0 to 3. A bad index raises the platform's subscript error,
  // not the engine's out-of-range error used for the types above.
  EXPECT_EQ(Catch([&] { e.SSGeneralValues(4); }).number, platform::err::kSubscriptOutOfRange);
  EXPECT_EQ(Catch([&] { e.SetSSGeneralValues(-1, 1); }).number, platform::err::kSubscriptOutOfRange);
}

TEST_F(SimEventSettings, AModuleNameFollowsTheModulesOwnFile) {
  ScratchFolder folder;
  SimEvent e{engine_};
  // Writing the module's file is enough to name it in the event: the name is the file name without
  // its folder, and no setter of the event is called.
  ASSERT_TRUE(e.ChassisModule().DataWrite(folder.File("front.cha")));
  EXPECT_EQ(e.ChassisModuleName(), "front.cha");
  SimEvent other{engine_};
  ASSERT_TRUE(other.ChassisModule().DataRead(folder.File("front.cha")));
  EXPECT_EQ(other.ChassisModuleName(), "front.cha");
  EXPECT_TRUE(other.IsDirty()) << "a changed name is a change of the event";
  std::string list;
  EXPECT_TRUE(other.IsDirtyAll(list));
  // rfind with position 0 tests for a prefix: the event's own entry must open the list, and
  // entries of changed modules may follow it.
  EXPECT_EQ(list.rfind("Event Module\r\n", 0), 0u) << list;
}

TEST_F(SimEventSettings, RefreshRunsEveryModuleAndReportsTheFailuresTogether) {
  ScratchFolder folder;
  // The project folder is a scratch folder, so the two component names set below have no file
  // there and two different modules fail in the same Refresh.
  engine_.SetProjectFolder(folder.Path());
  SimEvent e{engine_};
  e.AeroModule().SetIsFixedAero(false);
  e.AeroModule().SetAeroVariableComponentName("missing map");
  e.TyreSetModule().SetTyreComponentName(ePosRL, "missing tyre");
  testing_support::event_files::BuildCircuit(e.TrackModule(), 100);
  // The flag is raised by hand so that the last check can see it cleared, even though the aero
  // module is one of those that fail.
  e.AeroModule().SetAltAeroReady(true);
  const auto r = Catch([&] { e.Refresh(); });
  // The failures are gathered into one error raised after the modules have run; letting the first
  // one through would leave the later modules stale.
  EXPECT_EQ(r.number, err::kModulesRefreshFailed);
  EXPECT_EQ(r.source, "SimEvent.Refresh");
  const std::size_t aero = r.description.find("Aero");
  const std::size_t tyre = r.description.find("TyreSet");
  // Both finds need their own npos check: npos is the largest value, so the order check below
  // would still pass with the tyre entry absent.
  EXPECT_NE(aero, std::string::npos) << r.description;
  EXPECT_NE(tyre, std::string::npos) << r.description;
  EXPECT_LT(aero, tyre) << "the failures come in module order";
  EXPECT_EQ(r.description.back(), '\r');
  EXPECT_GT(e.TrackModule().SegmentCount(), 0) << "a module after a failing one is still refreshed";
  EXPECT_FALSE(e.AeroModule().AltAeroReady()) << "AltRefresh ran and cleared the ready flags";
}

TEST_F(SimEventSettings, SwitchingAnExternalModelOnWithoutItsLibraryIsRefused) {
  SimEvent e{engine_};
  struct Case {
    const char* text;
    std::function<void(bool)> let;
    std::function<bool()> get;
  };
  // The texts are compared as prefixes, since the generic one ends in a colon and further detail
  // may follow. The lambdas hold the event by reference and must not outlive it.
  const Case cases[] = {
      {"External Aero module is required but not available", [&](bool on) { e.SetAltAeroUse(on); },
       [&] { return e.AltAeroUse(); }},
      {"External Engine module is not available", [&](bool on) { e.SetAltEngineUse(on); },
       [&] { return e.AltEngineUse(); }},
      {"External Tyre module is not available", [&](bool on) { e.SetAltTyreUse(on); }, [&] { return e.AltTyreUse(); }},
      {"External Generic module is required but not available: ", [&](bool on) { e.SetExtGenericUse(on); },
       [&] { return e.ExtGenericUse(); }},
  };
  for (const Case& c : cases) {
    const auto r = Catch([&] { c.let(true); });
    EXPECT_EQ(r.number, err::kExternalModelNotAvailable) << c.text;
    EXPECT_EQ(r.description.rfind(c.text, 0), 0u) << r.description;
    // A refused switch stays off, so the event never claims a model that cannot be called.
    EXPECT_FALSE(c.get());
    EXPECT_EQ(Catch([&] { c.let(false); }).number, 0) << "switching off never fails";
  }
  // The modules keep switches of their own, which must agree with the event's after the refusals.
  EXPECT_FALSE(e.AeroModule().AltAeroUse());
  EXPECT_FALSE(e.EngineModule().AltEngineUse());
  EXPECT_FALSE(e.TyreSetModule().AltTyreUse());
  EXPECT_FALSE(e.ExtGenericModule().InUse());
}

TEST_F(SimEventSettings, TheModulesAreWiredToTheirOwnEvent) {
  SimEvent e{engine_};
  const AeroEventLinks& links = e.AeroModule().EventLinks();
  EXPECT_EQ(links.environment, &e.EnvironmentModule());
  EXPECT_EQ(links.chassis, &e.ChassisModule());
  EXPECT_EQ(links.generic, &e.ExtGenericModule());
  // The link is a callable that asks the event for its switch; ASSERT stops the test here if it is
  // empty, before the next line calls it.
  ASSERT_TRUE(links.eventAltAeroUse);
  EXPECT_FALSE(links.eventAltAeroUse());
  // A replaced module is wired again: the copy of another event's aero points at this event's modules.
  SimEvent other{engine_};
  // The clone comes from a module wired to the other event. Without new wiring it would go on
  // reading that event's chassis.
  e.SetAeroModule(other.AeroModule().Clone());
  EXPECT_EQ(e.AeroModule().EventLinks().chassis, &e.ChassisModule());
  // The opposite direction: replacing the chassis must also renew the pointer held by the aero
  // module, which would otherwise point at the chassis just given up.
  e.SetChassisModule(std::make_unique<Chassis>());
  EXPECT_EQ(e.AeroModule().EventLinks().chassis, &e.ChassisModule());
}

TEST_F(SimEventSettings, EveryEventWiresItsModulesToItsOwnLinksAndOnlyTheCurrentEventsTyresAreAttached) {
  // The engine takes the current event as a shared pointer, so this one is made shared; the second
  // event stays a plain local because it never becomes current.
  auto e = std::make_shared<SimEvent>(engine_);
  SimEvent notCurrent{engine_};
  engine_.SetCurrentEvent(e);
  e->BecameCurrent();
  // The reference is kept through the replacements below. The links object stays where it is and
  // only its pointers change, so modules holding its address see the new tyre set.
  const ModuleEventLinks& links = e->ModuleLinks();
  EXPECT_EQ(links.tyreSet, &e->TyreSetModule());
  EXPECT_EQ(links.generic, &e->ExtGenericModule());
  EXPECT_EQ(e->TyreSetModule().EventLinks(), &links);
  EXPECT_EQ(e->EngineModule().EventLinks(), &links);
  EXPECT_EQ(notCurrent.TyreSetModule().EventLinks(), &notCurrent.ModuleLinks());
  EXPECT_EQ(notCurrent.ModuleLinks().generic, &notCurrent.ExtGenericModule()) << "each event's own generic module";
  EXPECT_FALSE(e->TyreSetModule().Tyres(ePosFL).IsDetached());
  EXPECT_TRUE(notCurrent.TyreSetModule().Tyres(ePosFL).IsDetached());
  e->SetTyreSetModule(std::make_unique<TyreSet>());
  EXPECT_EQ(links.tyreSet, &e->TyreSetModule()) << "a replaced tyre set of the current event is attached";
  EXPECT_FALSE(e->TyreSetModule().Tyres(ePosFL).IsDetached());
  e->SetEngineModule(std::make_unique<Engine>());
  EXPECT_EQ(e->EngineModule().EventLinks(), &links) << "a replaced engine module is wired too";
  // The event that is not current still renews its own links, but must not touch those of the
  // current one.
  notCurrent.SetTyreSetModule(std::make_unique<TyreSet>());
  EXPECT_EQ(links.tyreSet, &e->TyreSetModule()) << "another event's tyre set leaves the links alone";
  EXPECT_EQ(notCurrent.ModuleLinks().tyreSet, &notCurrent.TyreSetModule());
  // A copy's modules read the copy's links, never those of the event it was copied from.
  auto copy = e->CloneAll();
  // Pointers copied as they stand would still lead to the source event's links and would dangle
  // once that event is gone.
  EXPECT_EQ(copy->TyreSetModule().EventLinks(), &copy->ModuleLinks());
  EXPECT_EQ(copy->EngineModule().EventLinks(), &copy->ModuleLinks());
  EXPECT_TRUE(copy->TyreSetModule().Tyres(ePosFL).IsDetached()) << "the copy is not the current event";
  // The local shared pointer keeps the event alive after the engine lets go of it, so its tyres
  // can still be examined.
  engine_.SetCurrentEvent(nullptr);
  EXPECT_TRUE(e->TyreSetModule().Tyres(ePosFL).IsDetached()) << "an event no longer current detaches its tyres";
}

}  // namespace
