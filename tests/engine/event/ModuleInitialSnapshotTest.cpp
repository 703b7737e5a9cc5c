// The modules and the components an event makes anew with each open take the one text of an initialised
// object of their class as the snapshot of their Initialise rather than writing it for each object, where
// every object of the class is alike once initialised (a class whose reset keeps an item of its text does
// so only while that item is as a new object has it). Every object initialised, new or one that held a
// file's data (and the items a reset keeps) before, must answer IsDirty after each kind of edit exactly as
// one whose snapshot was written from itself.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "ComponentFieldWalk.h"
#include "TestEngine.h"
#include "TestSupport.h"
#include "event/SimEvent.h"
#include "powertrain/Energy.h"
#include "powertrain/Engine.h"
#include "powertrain/Gearbox.h"
#include "suspension/SuspBumpRubber.h"
#include "suspension/SuspInventory.h"
#include "suspension/SuspVariable.h"
#include "suspension/Suspension.h"
#include "track/Environment.h"
#include "track/Track.h"
#include "vehicle/Aero.h"
#include "vehicle/AeroTrimSet.h"
#include "vehicle/AeroVariable.h"
#include "vehicle/Chassis.h"
#include "vehicle/Tyre.h"
#include "vehicle/TyreSet.h"

namespace {

using testing_support::ExpectInitialisedAsWritten;

std::string Sample(const std::string& name) {
  return testing_support::ReadBytes(std::string(VELMORA_SAMPLES_DIR) + "/single-seater/" + name);
}

/// A new object, and one that took the text of a file of the sample event (or a path from its folder) and then `keep` (what its reset keeps, if
/// anything), initialised again.
template <class C>
void ExpectEveryInitialisedObjectAnswersAsWritten(const std::string& sampleFile,
                                                  const std::function<void(C&)>& keep = [](C&) {},
                                                  bool declared = true) {
  int dirty = 0;
  int clean = 0;
  {
    SCOPED_TRACE("a new object");
    ExpectInitialisedAsWritten<C>([] { return std::make_unique<C>(); }, dirty, clean, declared);
  }
  const std::string text = Sample(sampleFile);
  ASSERT_FALSE(text.empty()) << sampleFile;
  {
    SCOPED_TRACE("an object that held a file's data, initialised again");
    ExpectInitialisedAsWritten<C>(
        [&] {
          auto c = std::make_unique<C>();
          c->SetState(text);
          keep(*c);
          c->SetDescription("read");
          c->Initialise();
          return c;
        },
        dirty, clean, declared);
  }
  // The walk reached edits that count and edits that do not (the description's always counts).
  EXPECT_GT(dirty, 0);
  if (declared) {
    EXPECT_GT(clean, 0);
  }
}

TEST(ModuleInitialSnapshot, EveryInitialisedModuleAnswersIsDirtyAsOneThatWroteItsOwnSnapshot) {
  {
    SCOPED_TRACE("aero");
    ExpectEveryInitialisedObjectAnswersAsWritten<velmora::Aero>("aero.aro");
  }
  {
    SCOPED_TRACE("aero trim set");
    ExpectEveryInitialisedObjectAnswersAsWritten<velmora::AeroTrimSet>(
        "../../tests/engine/vehicle/data/aero/trims-2.1.trm", [](velmora::AeroTrimSet&) {}, false);
  }
  {
    SCOPED_TRACE("aero map");
    ExpectEveryInitialisedObjectAnswersAsWritten<velmora::AeroVariable>("aero-map.ext");
  }
  {
    SCOPED_TRACE("chassis");
    ExpectEveryInitialisedObjectAnswersAsWritten<velmora::Chassis>("chassis.cha");
  }
  {
    SCOPED_TRACE("energy");
    ExpectEveryInitialisedObjectAnswersAsWritten<velmora::Energy>("hybrid.egy");
  }
  {
    SCOPED_TRACE("engine");
    ExpectEveryInitialisedObjectAnswersAsWritten<velmora::Engine>("engine.eng");
  }
  {
    SCOPED_TRACE("environment");
    ExpectEveryInitialisedObjectAnswersAsWritten<velmora::Environment>("ambient.env");
  }
  {
    SCOPED_TRACE("gearbox");
    ExpectEveryInitialisedObjectAnswersAsWritten<velmora::Gearbox>("gearbox.gbx");
  }
  {
    SCOPED_TRACE("suspension");
    ExpectEveryInitialisedObjectAnswersAsWritten<velmora::Suspension>("suspension.sus");
  }
  {
    SCOPED_TRACE("suspension inventory");
    ExpectEveryInitialisedObjectAnswersAsWritten<velmora::SuspInventory>(
        "../../tests/engine/suspension/data/inventory v1.1.sin", [](velmora::SuspInventory&) {}, false);
  }
  {
    SCOPED_TRACE("track");
    ExpectEveryInitialisedObjectAnswersAsWritten<velmora::Track>("circuit.trk");
  }
  {
    SCOPED_TRACE("tyre");
    ExpectEveryInitialisedObjectAnswersAsWritten<velmora::Tyre>("tyre-front.td1");
  }
  {
    SCOPED_TRACE("tyre set");
    ExpectEveryInitialisedObjectAnswersAsWritten<velmora::TyreSet>("tyres.tyr");
  }
  {
    SCOPED_TRACE("event");
    testing_support::TestEngine engine;
    const std::string text = Sample("sample.evt");
    ASSERT_FALSE(text.empty());
    int dirty = 0;
    int clean = 0;
    ExpectInitialisedAsWritten<velmora::SimEvent>([&] { return std::make_unique<velmora::SimEvent>(engine); }, dirty,
                                                  clean);
    ExpectInitialisedAsWritten<velmora::SimEvent>(
        [&] {
          auto e = std::make_unique<velmora::SimEvent>(engine);
          e->SetState(text);
          e->SetDescription("read");
          e->Initialise();
          return e;
        },
        dirty, clean);
    EXPECT_GT(dirty, 0);
    EXPECT_GT(clean, 0);
  }
}

// The items a reset keeps, set away from a new object's: the object's text after Initialise is then not
// that of a new one, and its snapshot must be its own.
TEST(ModuleInitialSnapshot, AnObjectKeepingAnItemOfItsTextThroughItsResetAnswersAsOneThatWroteItsOwnSnapshot) {
  {
    SCOPED_TRACE("chassis with a lazy gear change");
    ExpectEveryInitialisedObjectAnswersAsWritten<velmora::Chassis>(
        "chassis.cha", [](velmora::Chassis& c) { c.SetLazyGearChange(true); });
  }
  {
    SCOPED_TRACE("environment using its altitude");
    ExpectEveryInitialisedObjectAnswersAsWritten<velmora::Environment>(
        "ambient.env", [](velmora::Environment& e) { e.SetUseAltitude(true); });
  }
  {
    SCOPED_TRACE("gearbox with a CVT");
    ExpectEveryInitialisedObjectAnswersAsWritten<velmora::Gearbox>("gearbox.gbx",
                                                                   [](velmora::Gearbox& g) { g.SetIsCVT(true); });
  }
  {
    SCOPED_TRACE("tyre with a loaded-radius title");
    ExpectEveryInitialisedObjectAnswersAsWritten<velmora::Tyre>(
        "tyre-front.td1", [](velmora::Tyre& t) { t.SetLoadedRadiusComponentName("radius"); });
  }
}

/// New objects of class C share the one text of an initialised object as their snapshot. Each way an object
/// takes a snapshot of its own after that (marked clean or written after an edit, a file read, the read of
/// another taken, marked dirty) must replace the shared text for that object alone: taken on an object as
/// made and on one that wrote its own snapshot first, both must answer IsDirty alike before and after the
/// edit is undone (an object still answering from the shared text is clean again once undone), and an
/// object made before them and one made after must be clean, with the text of a new object.
template <class C>
void ExpectEverySnapshotTakenReplacesTheSharedOneForItsObjectAlone(
    const testing_support::ScratchFolder& folder,
    const std::function<std::unique_ptr<C>()>& make = [] { return std::make_unique<C>(); }) {
  const std::string newText = make()->State();
  const std::unique_ptr<C> before = make();
  const auto edited = [&](const std::string& name) {
    const std::unique_ptr<C> writer = make();
    writer->SetDescription("edited");
    EXPECT_TRUE(writer->DataWrite(folder.File(name)));
    return folder.File(name);
  };
  const struct {
    const char* what;
    std::function<void(C&, const std::string&)> take;
  } ways[] = {
      {"marked clean after an edit",
       [](C& c, const std::string&) {
         c.SetDescription("edited");
         c.SetIsDirty(false);
       }},
      {"written after an edit",
       [&](C& c, const std::string& name) {
         c.SetDescription("edited");
         EXPECT_TRUE(c.DataWrite(folder.File(name)));
       }},
      {"a file read", [&](C& c, const std::string& name) { EXPECT_TRUE(c.DataRead(edited(name))); }},
      {"the read of another taken",
       [&](C& c, const std::string& name) {
         if constexpr (velmora::DeclaresFields<C>) {
           const std::unique_ptr<C> read = make();
           EXPECT_TRUE(read->DataRead(edited(name)));
           c.TakeReadOf(*read);
         } else {
           c.SetDescription("edited");
           c.SetIsDirty(false);
         }
       }},
      {"marked dirty",
       [](C& c, const std::string&) {
         c.SetDescription("edited");
         c.SetIsDirty(true);
       }},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.what);
    const std::unique_ptr<C> shared = make();
    const std::unique_ptr<C> own = make();
    own->SetIsDirty(false);  // its snapshot written from itself
    way.take(*shared, "shared");
    way.take(*own, "own");
    EXPECT_EQ(shared->IsDirty(), own->IsDirty());
    shared->SetDescription("");
    own->SetDescription("");
    EXPECT_TRUE(own->IsDirty()) << "the snapshot taken holds the edit";
    EXPECT_EQ(shared->IsDirty(), own->IsDirty());
  }
  const std::unique_ptr<C> after = make();
  EXPECT_EQ(after->State(), newText);
  EXPECT_FALSE(after->IsDirty());
  EXPECT_EQ(before->State(), newText);
  EXPECT_FALSE(before->IsDirty());
}

TEST(ModuleInitialSnapshot, EverySnapshotAnObjectTakesReplacesTheTextNewObjectsShareForItAlone) {
  const testing_support::ScratchFolder folder;
  const struct {
    const char* what;
    std::function<void()> expect;
  } classes[] = {
      {"aero", [&] { ExpectEverySnapshotTakenReplacesTheSharedOneForItsObjectAlone<velmora::Aero>(folder); }},
      {"aero trim set", [&] { ExpectEverySnapshotTakenReplacesTheSharedOneForItsObjectAlone<velmora::AeroTrimSet>(folder); }},
      {"aero map", [&] { ExpectEverySnapshotTakenReplacesTheSharedOneForItsObjectAlone<velmora::AeroVariable>(folder); }},
      {"bump rubber", [&] { ExpectEverySnapshotTakenReplacesTheSharedOneForItsObjectAlone<velmora::SuspBumpRubber>(folder); }},
      {"chassis", [&] { ExpectEverySnapshotTakenReplacesTheSharedOneForItsObjectAlone<velmora::Chassis>(folder); }},
      {"energy", [&] { ExpectEverySnapshotTakenReplacesTheSharedOneForItsObjectAlone<velmora::Energy>(folder); }},
      {"engine", [&] { ExpectEverySnapshotTakenReplacesTheSharedOneForItsObjectAlone<velmora::Engine>(folder); }},
      {"environment", [&] { ExpectEverySnapshotTakenReplacesTheSharedOneForItsObjectAlone<velmora::Environment>(folder); }},
      {"gearbox", [&] { ExpectEverySnapshotTakenReplacesTheSharedOneForItsObjectAlone<velmora::Gearbox>(folder); }},
      {"geometry", [&] { ExpectEverySnapshotTakenReplacesTheSharedOneForItsObjectAlone<velmora::SuspVariable>(folder); }},
      {"suspension", [&] { ExpectEverySnapshotTakenReplacesTheSharedOneForItsObjectAlone<velmora::Suspension>(folder); }},
      {"suspension inventory", [&] { ExpectEverySnapshotTakenReplacesTheSharedOneForItsObjectAlone<velmora::SuspInventory>(folder); }},
      {"track", [&] { ExpectEverySnapshotTakenReplacesTheSharedOneForItsObjectAlone<velmora::Track>(folder); }},
      {"tyre", [&] { ExpectEverySnapshotTakenReplacesTheSharedOneForItsObjectAlone<velmora::Tyre>(folder); }},
      {"tyre set", [&] { ExpectEverySnapshotTakenReplacesTheSharedOneForItsObjectAlone<velmora::TyreSet>(folder); }},
      {"event",
       [&] {
         testing_support::TestEngine engine;
         ExpectEverySnapshotTakenReplacesTheSharedOneForItsObjectAlone<velmora::SimEvent>(
             folder, [&] { return std::make_unique<velmora::SimEvent>(engine); });
       }},
  };
  for (const auto& c : classes) {
    SCOPED_TRACE(c.what);
    c.expect();
  }
}

}  // namespace
