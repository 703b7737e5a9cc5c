// A component that reads its file keeps a copy of the data it read and writes its snapshot's text from that
// copy only when IsDirty (or a copy of its read) first wants it. Whatever is edited between the read and
// that first want, by a whole step, by a step below the compared decimals or to NaN, it must answer IsDirty
// exactly as one whose snapshot was written from the same data at once; so must a component that took the
// read of another, whatever the other did after.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <type_traits>

#include "ComponentFieldWalk.h"
#include "TestEngine.h"
#include "TestSupport.h"
#include "event/SimEvent.h"
#include "foundation/MLibDataClass.h"
#include "platform/MessageSink.h"
#include "platform/NumberText.h"
#include "powertrain/Energy.h"
#include "powertrain/Engine.h"
#include "powertrain/Gearbox.h"
#include "suspension/SuspBumpRubber.h"
#include "suspension/SuspInventory.h"
#include "suspension/SuspVariable.h"
#include "suspension/Suspension.h"
#include "track/Environment.h"
#include "track/Track.h"
#include "utilities/CFileStream.h"
#include "vehicle/Aero.h"
#include "vehicle/AeroTrimItem.h"
#include "vehicle/AeroTrimSet.h"
#include "vehicle/AeroVariable.h"
#include "vehicle/Chassis.h"
#include "vehicle/Tyre.h"
#include "vehicle/TyreSet.h"

namespace {

using testing_support::ExpectSnapshotAnswersAsWritten;

const double kNaN = std::numeric_limits<double>::quiet_NaN();

std::string SampleFile(const std::string& name) { return std::string(VELMORA_SAMPLES_DIR) + "/single-seater/" + name; }

/// An engine state whose project folder is the sample event's, where the modules find their component files.
testing_support::TestEngine& SampleEngine() {
  static testing_support::TestEngine engine;
  engine.SetProjectFolder(SampleFile(""));
  return engine;
}

template <class C>
std::unique_ptr<C> WiredToTheSample() {
  auto c = std::make_unique<C>();
  c->SetEnvironment(&SampleEngine());
  return c;
}

/// Objects of class C that read `file` (made by `make`), or the clean copies of such objects, edited by
/// every field walk step before anything asks for their snapshot, against ones that wrote their snapshot
/// after the same read (or copy).
template <class C>
void ExpectEveryReadObjectAnswersAsWritten(const std::string& file, bool declared = true,
                                           const std::function<std::unique_ptr<C>()>& make = &WiredToTheSample<C>,
                                           bool copied = false) {
  int dirty = 0;
  int clean = 0;
  ExpectSnapshotAnswersAsWritten<C>(
      [&] {
        std::unique_ptr<C> c = make();
        EXPECT_TRUE(c->DataRead(file)) << file;
        if (!copied) return c;
        std::unique_ptr<C> copy = c->Clone();
        c.reset();  // what the copy holds is its own
        return copy;
      },
      {1.25, 1e-9, kNaN}, dirty, clean, declared);
  // The walk reached edits that count and, where fields are declared, edits that do not.
  EXPECT_GT(dirty, 0);
  if (declared) {
    EXPECT_GT(clean, 0);
  }
}

TEST(ModuleReadSnapshot, EveryModuleReadFromItsFileAnswersIsDirtyAsOneThatWroteItsSnapshotAtTheRead) {
  const struct {
    const char* what;
    std::function<void()> check;
  } cases[] = {
      {"aero", [] { ExpectEveryReadObjectAnswersAsWritten<velmora::Aero>(SampleFile("aero.aro")); }},
      {"aero trim set",
       [] {
         ExpectEveryReadObjectAnswersAsWritten<velmora::AeroTrimSet>(
             SampleFile("../../tests/engine/vehicle/data/aero/trims-2.1.trm"), false);
       }},
      {"aero map", [] { ExpectEveryReadObjectAnswersAsWritten<velmora::AeroVariable>(SampleFile("aero-map.ext")); }},
      {"chassis", [] { ExpectEveryReadObjectAnswersAsWritten<velmora::Chassis>(SampleFile("chassis.cha")); }},
      {"energy", [] { ExpectEveryReadObjectAnswersAsWritten<velmora::Energy>(SampleFile("hybrid.egy")); }},
      {"engine", [] { ExpectEveryReadObjectAnswersAsWritten<velmora::Engine>(SampleFile("engine.eng")); }},
      {"environment", [] { ExpectEveryReadObjectAnswersAsWritten<velmora::Environment>(SampleFile("ambient.env")); }},
      {"gearbox", [] { ExpectEveryReadObjectAnswersAsWritten<velmora::Gearbox>(SampleFile("gearbox.gbx")); }},
      {"suspension", [] { ExpectEveryReadObjectAnswersAsWritten<velmora::Suspension>(SampleFile("suspension.sus")); }},
      {"suspension inventory",
       [] {
         ExpectEveryReadObjectAnswersAsWritten<velmora::SuspInventory>(
             SampleFile("../../tests/engine/suspension/data/inventory v1.1.sin"), false);
       }},
      {"track", [] { ExpectEveryReadObjectAnswersAsWritten<velmora::Track>(SampleFile("circuit.trk")); }},
      {"tyre", [] { ExpectEveryReadObjectAnswersAsWritten<velmora::Tyre>(SampleFile("tyre-front.td1")); }},
      {"tyre set", [] { ExpectEveryReadObjectAnswersAsWritten<velmora::TyreSet>(SampleFile("tyres.tyr")); }},
      {"event",
       [] {
         ExpectEveryReadObjectAnswersAsWritten<velmora::SimEvent>(
             SampleFile("sample.evt"), true, [] { return std::make_unique<velmora::SimEvent>(SampleEngine()); });
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.check();
  }
}

/// The answer of IsDirty, or the error raised instead.
std::string DirtyAnswer(const velmora::DataComponent& c) {
  try {
    return c.IsDirty() ? "dirty" : "clean";
  } catch (const platform::Error& e) {
    return "raises " + std::to_string(e.Number()) + " " + e.Source() + ": " + e.Description();
  }
}

/// The answer of IsDirty asked on a thread of its own, which has made no object of any snapshot text yet: the
/// snapshot's text is read anew.
std::string DirtyAnswerReadAnew(const velmora::DataComponent& c) {
  std::string answer;
  std::thread([&] { answer = DirtyAnswer(c); }).join();
  return answer;
}

/// Objects of class C that read `file` or `other` (made by `make`), each edit of every field by a whole step,
/// by one below the compared decimals and to NaN, asked after objects of both files were asked (so that this
/// thread holds the objects it made of both snapshot texts): each must answer as a reading of its text anew.
template <class C>
void ExpectKeptSnapshotsAnswerAsReadAnew(const std::function<std::unique_ptr<C>(bool other)>& make) {
  testing_support::field_walk::Editor counter(testing_support::field_walk::Editor::Mode::Count, -1);
  make(false)->VisitFields(counter);
  ASSERT_GT(counter.count, 0);
  int dirty = 0;
  int clean = 0;
  for (int n = -1; n < counter.count; ++n) {
    for (const double step : {1.25, 1e-9, kNaN}) {
      for (const bool other : {false, true}) {
        for (const bool primed : {true, false}) {
          const std::unique_ptr<C> unedited = make(primed);
          EXPECT_EQ(DirtyAnswer(*unedited), DirtyAnswerReadAnew(*unedited)) << "unedited";
        }
        const std::unique_ptr<C> edited = make(other);
        const std::string key = testing_support::EditField(*edited, n, step);
        const std::string want = DirtyAnswerReadAnew(*edited);
        EXPECT_EQ(DirtyAnswer(*edited), want) << (other ? "other " : "") << "field \"" << key << "\" moved by " << step;
        ++(want == "dirty" ? dirty : clean);
      }
    }
  }
  EXPECT_GT(dirty, 0);
  EXPECT_GT(clean, 0);
}

/// Objects that read `file`, or (`other`) `otherFile`; without one, the same file read and then given another
/// description and a snapshot of its own, whose text differs from the read's.
template <class C>
std::function<std::unique_ptr<C>(bool)> ReadOfEither(const std::string& file, const std::string& otherFile = {}) {
  return [=](bool other) {
    std::unique_ptr<C> c = WiredToTheSample<C>();
    EXPECT_TRUE(c->DataRead(other && !otherFile.empty() ? otherFile : file));
    if (other && otherFile.empty()) {
      c->SetDescription("the other side");
      c->SetIsDirty(false);
    }
    return c;
  };
}

// A component whose State let reads its text alone is compared by IsDirty with the object made of the same
// snapshot text before. Whatever was edited, and whichever of two texts of its class were made last, it must
// answer as a reading of its snapshot text anew does.
TEST(ModuleReadSnapshot, AComparisonWithTheObjectMadeOfTheSameTextBeforeAnswersAsReadingTheTextAnew) {
  const struct {
    const char* what;
    std::function<void()> check;
  } cases[] = {
      {"chassis", [] { ExpectKeptSnapshotsAnswerAsReadAnew<velmora::Chassis>(ReadOfEither<velmora::Chassis>(SampleFile("chassis.cha"))); }},
      {"energy", [] { ExpectKeptSnapshotsAnswerAsReadAnew<velmora::Energy>(ReadOfEither<velmora::Energy>(SampleFile("hybrid.egy"))); }},
      {"engine", [] { ExpectKeptSnapshotsAnswerAsReadAnew<velmora::Engine>(ReadOfEither<velmora::Engine>(SampleFile("engine.eng"))); }},
      {"environment",
       [] { ExpectKeptSnapshotsAnswerAsReadAnew<velmora::Environment>(ReadOfEither<velmora::Environment>(SampleFile("ambient.env"))); }},
      {"gearbox", [] { ExpectKeptSnapshotsAnswerAsReadAnew<velmora::Gearbox>(ReadOfEither<velmora::Gearbox>(SampleFile("gearbox.gbx"))); }},
      {"bump rubber",
       [] {
         ExpectKeptSnapshotsAnswerAsReadAnew<velmora::SuspBumpRubber>(ReadOfEither<velmora::SuspBumpRubber>(
             SampleFile("bump-rubber-front.rub"), SampleFile("bump-rubber-rear.rub")));
       }},
      {"geometry",
       [] {
         ExpectKeptSnapshotsAnswerAsReadAnew<velmora::SuspVariable>(
             ReadOfEither<velmora::SuspVariable>(SampleFile("geometry-front.svr"), SampleFile("geometry-rear.svr")));
       }},
      {"suspension",
       [] { ExpectKeptSnapshotsAnswerAsReadAnew<velmora::Suspension>(ReadOfEither<velmora::Suspension>(SampleFile("suspension.sus"))); }},
      {"track", [] { ExpectKeptSnapshotsAnswerAsReadAnew<velmora::Track>(ReadOfEither<velmora::Track>(SampleFile("circuit.trk"))); }},
      {"tyre",
       [] {
         ExpectKeptSnapshotsAnswerAsReadAnew<velmora::Tyre>(
             ReadOfEither<velmora::Tyre>(SampleFile("tyre-front.td1"), SampleFile("tyre-rear.td1")));
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.check();
  }
}

// A copy (Clone) of a component that read its file is clean: its snapshot is that of what its State let took.
TEST(ModuleReadSnapshot, ACleanCopyOfAReadModuleAnswersIsDirtyAsOneThatWroteItsSnapshot) {
  const auto copied = [](auto* tag, const char* file) {
    using C = std::remove_pointer_t<decltype(tag)>;
    ExpectEveryReadObjectAnswersAsWritten<C>(SampleFile(file), true, &WiredToTheSample<C>, true);
  };
  const struct {
    const char* what;
    std::function<void()> check;
  } cases[] = {
      {"aero map", [&] { copied(static_cast<velmora::AeroVariable*>(nullptr), "aero-map.ext"); }},
      {"chassis", [&] { copied(static_cast<velmora::Chassis*>(nullptr), "chassis.cha"); }},
      {"energy", [&] { copied(static_cast<velmora::Energy*>(nullptr), "hybrid.egy"); }},
      {"engine", [&] { copied(static_cast<velmora::Engine*>(nullptr), "engine.eng"); }},
      {"environment", [&] { copied(static_cast<velmora::Environment*>(nullptr), "ambient.env"); }},
      {"gearbox", [&] { copied(static_cast<velmora::Gearbox*>(nullptr), "gearbox.gbx"); }},
      {"bump rubber", [&] { copied(static_cast<velmora::SuspBumpRubber*>(nullptr), "bump-rubber-front.rub"); }},
      {"geometry", [&] { copied(static_cast<velmora::SuspVariable*>(nullptr), "geometry-rear.svr"); }},
      {"suspension", [&] { copied(static_cast<velmora::Suspension*>(nullptr), "suspension.sus"); }},
      {"track", [&] { copied(static_cast<velmora::Track*>(nullptr), "circuit.trk"); }},
      {"tyre", [&] { copied(static_cast<velmora::Tyre*>(nullptr), "tyre-front.td1"); }},
      {"tyre set", [&] { copied(static_cast<velmora::TyreSet*>(nullptr), "tyres.tyr"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.check();
  }
}

// The read a tyre takes from another shares the other's copy of its data: what the other does after (its snapshot's text written first, an
// edit, a snapshot of its own, another read) must not reach the snapshot of the one that took it.
TEST(ModuleReadSnapshot, ATyreTakingTheReadOfAnotherAnswersAsItsOwnReadWhateverTheOtherDoesAfter) {
  const std::string front = SampleFile("tyre-front.td1");
  const std::string rear = SampleFile("tyre-rear.td1");
  const struct {
    const char* what;
    std::function<void(velmora::Tyre&)> after;
  } cases[] = {
      {"nothing", [](velmora::Tyre&) {}},
      {"its fields edited", [](velmora::Tyre& t) { testing_support::EditField(t, 0, 1.25); testing_support::EditField(t, 3, kNaN); }},
      {"its description edited and its snapshot written", [](velmora::Tyre& t) { t.SetDescription("other"); t.SetIsDirty(false); }},
      {"asked for its dirtiness (the shared text written), then edited",
       [](velmora::Tyre& t) {
         EXPECT_FALSE(t.IsDirty());
         testing_support::EditField(t, 0, 1.25);
         t.SetDescription("other");
       }},
      {"another file read", [&](velmora::Tyre& t) { ASSERT_TRUE(t.DataRead(rear)); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    int dirty = 0;
    int clean = 0;
    ExpectSnapshotAnswersAsWritten<velmora::Tyre>(
        [&] {
          velmora::Tyre read;
          EXPECT_TRUE(read.DataRead(front));
          auto taker = std::make_unique<velmora::Tyre>();
          taker->TakeReadOf(read);
          c.after(read);
          return taker;
        },
        {1.25, 1e-9, kNaN}, dirty, clean);
    EXPECT_GT(dirty, 0);
    EXPECT_GT(clean, 0);
  }
}

// The inventory's and the trim set's items are objects their lists share: an item edited in place after
// the read (its rate, its name, a trim's coefficient) must count as a change, as it does for one whose
// snapshot was written at the read.
TEST(ModuleReadSnapshot, AnItemOfASharedListEditedInPlaceAfterTheReadCountsAsAChange) {
  const std::string inventory = SampleFile("../../tests/engine/suspension/data/inventory v1.1.sin");
  const std::string trims = SampleFile("../../tests/engine/vehicle/data/aero/trims-2.1.trm");
  const struct {
    const char* what;
    std::function<std::unique_ptr<velmora::DataComponent>(bool edit)> read;
  } cases[] = {
      {"spring rate",
       [&](bool edit) {
         auto c = WiredToTheSample<velmora::SuspInventory>();
         EXPECT_TRUE(c->DataRead(inventory));
         if (edit) c->SpringInventoryItems()(1)->SetValue(c->SpringInventoryItems()(1)->Value() + 1.25);
         return std::unique_ptr<velmora::DataComponent>(std::move(c));
       }},
      {"anti-roll bar name",
       [&](bool edit) {
         auto c = WiredToTheSample<velmora::SuspInventory>();
         EXPECT_TRUE(c->DataRead(inventory));
         if (edit) c->ARBInventoryItems()(1)->SetName("renamed");
         return std::unique_ptr<velmora::DataComponent>(std::move(c));
       }},
      {"trim list item's front lift",
       [&](bool edit) {
         auto c = WiredToTheSample<velmora::AeroTrimSet>();
         EXPECT_TRUE(c->DataRead(trims));
         EXPECT_GT(c->TrimListCount(), 0);
         if (edit) c->TrimListItems()(1)->SetCzF(c->TrimListItems()(1)->CzF() + 1.25);
         return std::unique_ptr<velmora::DataComponent>(std::move(c));
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(c.read(false)->IsDirty());
    EXPECT_TRUE(c.read(true)->IsDirty());
  }
}

}  // namespace

namespace {

/// What reading `name` of the folder into a new C gives (after reading `before` into it, when given; `fresh`:
/// with no read kept on this thread): the refusal, its text, path and unsaved changes, and whether an edit
/// counts and its undoing does not. The object is edited afterwards, as a user would edit what was read.
template <class C>
std::string ReadOfModule(const testing_support::ScratchFolder& folder, const std::string& name, bool fresh,
                         const std::string& before = std::string()) {
  std::unique_ptr<C> c = WiredToTheSample<C>();
  if (!before.empty()) {
    EXPECT_TRUE(c->DataRead(folder.File(before))) << before;
  }
  if (fresh) velmora::MLibDataClass::ForgetKeptReads();
  const unsigned long long shown = platform::MessagesShownOnThisThread();
  std::string out = testing_support::Catch([&] { c->DataRead(folder.File(name)); }).description;
  out += " messages " + std::to_string(platform::MessagesShownOnThisThread() - shown);
  out += "\n" + c->State() + "\n" + c->Filepath() + " dirty " + std::to_string(c->IsDirty());
  const std::string description = c->Description();
  c->SetDescription(description + " edited");
  out += " " + std::to_string(c->IsDirty());
  c->SetDescription(description);
  out += " " + std::to_string(c->IsDirty());
  c->SetDescription("edited");
  return out;
}

}  // namespace

// The modules whose file read depends on its text alone take the read of the same file that this thread
// kept, from the same path before, while the file holds the same text, whatever became of the object that
// read it: each then holds what a read with nothing kept gives. A file changed since (the same size), one
// that is no longer a file, and an object that read another file first are read as with nothing kept.
TEST(ModuleReadSnapshot, AModuleTakingAKeptReadOfItsFileIsWhatAReadWithNothingKeptGives) {
  const auto check = [](auto* tag, const char* sample) {
    using C = std::remove_pointer_t<decltype(tag)>;
    SCOPED_TRACE(sample);
    testing_support::ScratchFolder folder;
    const std::string original = testing_support::ReadBytes(SampleFile(sample));
    testing_support::WriteBytes(folder.File("module"), original);
    testing_support::WriteBytes(folder.File("other"), original);
    velmora::MLibDataClass::ForgetKeptReads();
    const std::string first = ReadOfModule<C>(folder, "module", true);
    ASSERT_EQ(first.substr(0, 12), " messages 0\n") << first;
    EXPECT_EQ(ReadOfModule<C>(folder, "module", false), first) << "the same file again, its first reader edited";

    // Each read with the reads kept comes before the one with nothing kept, which keeps a read of its own.
    std::string changed = original;
    const std::size_t description = changed.find("[DESCRIPTION]\t") + 14;
    ASSERT_LT(description, changed.size());
    changed[description] = changed[description] == 'X' ? 'Y' : 'X';
    testing_support::WriteBytes(folder.File("module"), changed);
    const std::string changedKept = ReadOfModule<C>(folder, "module", false);
    const std::string changedFresh = ReadOfModule<C>(folder, "module", true);
    EXPECT_NE(changedFresh, first);
    EXPECT_EQ(changedKept, changedFresh) << "a changed file is read anew";

    const std::string otherFirstKept = ReadOfModule<C>(folder, "module", false, "other");
    const std::string otherFirstFresh = ReadOfModule<C>(folder, "module", true, "other");
    EXPECT_EQ(otherFirstKept, otherFirstFresh) << "an object that read another file first";

    std::filesystem::remove(folder.File("module"));
    std::filesystem::create_directory(folder.File("module"));
    const std::string goneKept = ReadOfModule<C>(folder, "module", false);
    const std::string goneFresh = ReadOfModule<C>(folder, "module", true);
    EXPECT_NE(goneFresh.front(), ' ');
    EXPECT_EQ(goneKept, goneFresh) << "a file that is no longer one";
    std::filesystem::remove(folder.File("module"));

    // The description's value and line end left out, the next field behind its tag: each read finds the
    // description cut short and says so.
    const std::size_t from = original.find("[DESCRIPTION]\t") + 14;
    const std::size_t to = original.find("[FILEPATH]");
    ASSERT_LT(from, to);
    testing_support::WriteBytes(folder.File("module"), original.substr(0, from) + original.substr(to));
    const std::string toldFresh = ReadOfModule<C>(folder, "module", true);
    ASSERT_NE(toldFresh.substr(0, 12), " messages 0\n") << toldFresh;
    EXPECT_EQ(ReadOfModule<C>(folder, "module", false), toldFresh) << "a read that showed a message, read again";
  };
  check(static_cast<velmora::Chassis*>(nullptr), "chassis.cha");
  check(static_cast<velmora::Energy*>(nullptr), "hybrid.egy");
  check(static_cast<velmora::Engine*>(nullptr), "engine.eng");
  check(static_cast<velmora::Environment*>(nullptr), "ambient.env");
  check(static_cast<velmora::Gearbox*>(nullptr), "gearbox.gbx");
  check(static_cast<velmora::Track*>(nullptr), "circuit.trk");
}

namespace {

/// What an energy system holds besides its text: its powertrain type with its flags, and the values derived.
std::string EnergyBesidesItsText(const velmora::Energy& e) {
  std::string out = "type " + std::to_string(e.PowertrainType()) + " " + std::to_string(e.IsInUse()) +
                    std::to_string(e.UsesMotorMaps()) + std::to_string(e.IsEnginePowerSource()) +
                    std::to_string(e.IsExtraPowerSource()) + std::to_string(e.IsIndependentPowerDelivery()) +
                    " boost " + std::to_string(e.IsBoostAvailable()) + " stored " +
                    platform::NumberText(e.InitialStoredEnergy()) + " " + platform::NumberText(e.MaxStoredEnergy()) +
                    " " + platform::NumberText(e.MinStoredEnergy()) + " rpm";
  for (int32_t k = 0; k < e.MotorMapCount(); ++k) {
    int32_t rpm = 0;
    out += " " + testing_support::Catch([&] { rpm = e.MaxPowerRpmOfMap(k); }).description + std::to_string(rpm);
  }
  for (const double power : {-1000.0, 1000.0}) {
    double loss = 0, voltage = 0, current = 0;
    out += " loss " + testing_support::Catch([&] { loss = e.FindBatteryPowerLoss(power, 1e6, voltage, current); })
                          .description +
           platform::NumberText(loss);
  }
  return out;
}

/// An energy system of powertrain type `type`; `refreshed`: its store, efficiencies and boost set and refreshed,
/// so that every value it derives differs from a new one's.
std::unique_ptr<velmora::Energy> EnergyOfType(int32_t type, bool refreshed) {
  auto e = WiredToTheSample<velmora::Energy>();
  e->SetPowertrainType(type);
  if (refreshed) {
    e->SetStoredEnergyMax(velmora::eUCEnergy_J, 5e6);
    e->SetStoredChargeInitial(0.5);
    e->SetStoredChargeMax(0.9);
    e->SetStoredChargeMin(0.1);
    e->SetFixedChargeEfficiency(0.9);
    e->SetFixedDischargeEfficiency(0.8);
    e->SetBoostPowerMax(velmora::eUCPower_W, 1e5);
    e->SetBoostSecondsMax(30);
    e->SetBoostActivations(3);
    e->SetBoostDuration(5);
    e->Refresh();
  }
  return e;
}

}  // namespace

// An energy system's file read gives the text's data and the values derived for a new energy system, and keeps
// its own powertrain type. A kept read of the same file is taken only by an energy system of the type of the one
// that read it; then, and where it is not taken, the reader holds what a read with nothing kept gives, its type,
// flags and derived values included, whatever it held before.
TEST(ModuleReadSnapshot, AnEnergySystemTakingAKeptReadOfItsFileIsWhatAReadWithNothingKeptGives) {
  struct Case {
    const char* what;
    int32_t firstType;
    int32_t secondType;
    bool refreshedBefore;  // the second reader's derived values were refreshed from other data before its read
    bool kept;             // the second read takes the first one's
  };
  const Case cases[] = {
      {"the same type", 4, 4, false, true},
      {"a reader holding values derived from other data", 4, 4, true, true},
      {"another powertrain type", 1, 4, false, false},
      {"another powertrain type, the reader refreshed before", 3, 0, true, false},
  };
  testing_support::ScratchFolder folder;
  testing_support::WriteBytes(folder.File("hybrid.egy"), testing_support::ReadBytes(SampleFile("hybrid.egy")));
  const std::string path = folder.File("hybrid.egy");
  const auto read = [&](int32_t type, bool refreshed, bool fresh) {
    std::unique_ptr<velmora::Energy> e = EnergyOfType(type, refreshed);
    if (fresh) velmora::MLibDataClass::ForgetKeptReads();
    std::string out = testing_support::Catch([&] { e->DataRead(path); }).description;
    out += "\n" + e->State() + "\n" + e->Filepath() + " dirty " + std::to_string(e->IsDirty()) + "\n" +
           EnergyBesidesItsText(*e);
    e->SetStoredEnergyMax(velmora::eUCEnergy_J, 1);  // what the reader does afterwards is its own
    e->Refresh();
    return out;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string first = read(c.firstType, false, true);
    ASSERT_EQ(first.front(), '\n') << first;
    const std::unique_ptr<velmora::Energy> like = EnergyOfType(c.secondType, false);
    std::string text;
    ASSERT_TRUE(bku::CFileStream().FileReadText(path, text));
    EXPECT_EQ(velmora::MLibDataClass::KeptRead(path, "", *like, text) != nullptr, c.kept);
    // The read with the reads kept comes before the one with nothing kept.
    const std::string second = read(c.secondType, c.refreshedBefore, false);
    const std::string fresh = read(c.secondType, c.refreshedBefore, true);
    EXPECT_EQ(second, fresh);
    if (c.refreshedBefore) {
      EXPECT_NE(EnergyBesidesItsText(*EnergyOfType(c.secondType, true)), fresh.substr(fresh.rfind('\n') + 1))
          << "the reader's values before the read are not those of the read";
    }
  }
}

