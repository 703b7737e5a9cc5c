// The program's view of the current event's modules: it answers from the event's own slots, so a
// module the event replaced is the one a reader (the sweeps' catalogue among them) sees next.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "MainTestSupport.h"
#include "event/SimEvent.h"
#include "powertrain/Energy.h"
#include "powertrain/Engine.h"
#include "powertrain/Gearbox.h"
#include "suspension/Suspension.h"
#include "sweeps/core/SweepParams.h"
#include "track/Environment.h"
#include "track/Track.h"
#include "vehicle/Aero.h"
#include "vehicle/Chassis.h"
#include "vehicle/TyreSet.h"

namespace {

using Kind = velmora::SimEvent::ModuleKind;
using velmoraui::ModuleRefs;

// Checks that ModuleRefs looks modules up through the event on each read and keeps no pointers of
// its own. The tests hand the event a new module, keep its raw address, and expect the references
// obtained earlier to answer that address. The sweep catalogue is tested for the same property in
// both directions, reading and writing. Two special cases complete the picture: references without
// an event, and the energy module, which one accessor hides behind a flag.
class ModuleRefsTest : public main_testing::SampleProgramTest {
protected:
  velmora::SimEvent& Event() const { return *program_->Engine().SimEvent(); }
};

/// Hands the event a new module of one kind and answers the new object.
template <class M>
void* Replace(velmora::SimEvent& event, void (velmora::SimEvent::*set)(std::unique_ptr<M>)) {
  // The raw address is noted before the move, as the unique_ptr is empty afterwards. Ownership
  // passes to the event, so the result is for comparing and must not be deleted.
  auto module = std::make_unique<M>();
  M* raw = module.get();
  (event.*set)(std::move(module));
  return raw;
}

// Addresses are reduced to void pointers so that modules of unrelated types fit one table and one
// loop.
struct Case {
  const char* name;
  Kind kind;
  std::function<void*(velmora::SimEvent&)> replace;
  std::function<const void*(const ModuleRefs&)> read;
};

TEST_F(ModuleRefsTest, AModuleTheEventReplacedIsSeenAtOnce) {
  using E = velmora::SimEvent;
  const Case cases[] = {
      {"aero", Kind::kAero, [](E& e) { return Replace(e, &E::SetAeroModule); }, [](const ModuleRefs& m) -> const void* { return m.Aero(); }},
      {"chassis", Kind::kChassis, [](E& e) { return Replace(e, &E::SetChassisModule); },
       [](const ModuleRefs& m) -> const void* { return m.Chassis(); }},
      {"engine", Kind::kEngine, [](E& e) { return Replace(e, &E::SetEngineModule); },
       [](const ModuleRefs& m) -> const void* { return m.Engine(); }},
      {"environment", Kind::kEnvironment, [](E& e) { return Replace(e, &E::SetEnvironmentModule); },
       [](const ModuleRefs& m) -> const void* { return m.Environment(); }},
      {"gearbox", Kind::kGearbox, [](E& e) { return Replace(e, &E::SetGearboxModule); },
       [](const ModuleRefs& m) -> const void* { return m.Gearbox(); }},
      {"suspension", Kind::kSuspension, [](E& e) { return Replace(e, &E::SetSuspensionModule); },
       [](const ModuleRefs& m) -> const void* { return m.Suspension(); }},
      {"track", Kind::kTrack, [](E& e) { return Replace(e, &E::SetTrackModule); },
       [](const ModuleRefs& m) -> const void* { return m.Track(); }},
      {"tyre set", Kind::kTyreSet, [](E& e) { return Replace(e, &E::SetTyreSetModule); },
       [](const ModuleRefs& m) -> const void* { return m.TyreSet(); }},
  };
  // Bound once, ahead of all replacements; fetching it again inside the loop would let stale
  // pointers go unnoticed.
  const ModuleRefs& modules = program_->Modules();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const void* before = c.read(modules);
    ASSERT_NE(before, nullptr);
    const void* replaced = c.replace(Event());
    // The new module is created while the old one still exists, so the two addresses cannot
    // coincide. After the replacement, `before` is only compared, never followed.
    ASSERT_NE(replaced, before);
    EXPECT_EQ(c.read(modules), replaced) << "without taking the references again";
    // Component is a second way to the same slot, chosen by kind at run time. Comparing plain
    // addresses requires the type it answers to start where the module itself starts.
    EXPECT_EQ(static_cast<const void*>(modules.Component(c.kind)), replaced);
  }
}

TEST_F(ModuleRefsTest, TheSweepCatalogueReachesTheReplacingModule) {
  auto aero = std::make_unique<velmora::Aero>();
  aero->SetDragModifier(0.875);
  Event().SetAeroModule(std::move(aero));
  velmoraui::CSweepParam* drag = program_->SweepParams().Item("Drag modifier");
  ASSERT_NE(drag, nullptr);
  // The parameter works in percent while the module holds a factor: 0.875 reads as 87.5, and
  // writing 110 stores 1.1.
  EXPECT_DOUBLE_EQ(drag->Value().ToDouble(), 87.5) << "the catalogue reads the event's new aero module";
  drag->SetValue(platform::Variant(110.0));
  EXPECT_DOUBLE_EQ(Event().AeroModule().DragModifier(), 1.1) << "and writes into it";
}

TEST(ModuleRefsWithoutEvent, AnswerNothing) {
  // Default-constructed, without program or event: the accessors must answer null and not reach
  // through a missing event.
  const ModuleRefs none;
  EXPECT_EQ(none.Aero(), nullptr);
  EXPECT_EQ(none.TyreSet(), nullptr);
  EXPECT_EQ(none.ExtGeneric(), nullptr);
  EXPECT_EQ(none.Energy(), nullptr);
  EXPECT_EQ(none.Component(Kind::kChassis), nullptr);
}

TEST_F(ModuleRefsTest, TheEnergyModuleOnlyOnceTakenThenAsTheEventHoldsIt) {
  // A copy, so that switching energyTaken leaves the program's own references alone.
  ModuleRefs refs = program_->Modules();
  refs.energyTaken = false;
  EXPECT_EQ(refs.Energy(), nullptr);
  // The template accessor ignores the flag; only Energy() answers null while it is off.
  EXPECT_EQ(refs.Module<Kind::kEnergy>(), &Event().EnergyModule()) << "the slot itself stays reachable";
  refs.energyTaken = true;
  EXPECT_EQ(refs.Energy(), &Event().EnergyModule());
  auto energy = std::make_unique<velmora::Energy>();
  const velmora::Energy* replaced = energy.get();
  Event().SetEnergyModule(std::move(energy));
  // The copy was made before the replacement and still finds the new module, because it too goes
  // through the event.
  EXPECT_EQ(refs.Energy(), replaced);
}

}  // namespace
