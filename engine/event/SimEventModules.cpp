// The event's table of its ten modules: each module's kind, name, file field and slot, with what the
// event does with it when it makes, wires, initialises, reads, saves, checks, compares, copies and dumps
// its modules. What differs between modules is said once, here: their components (overloads on the
// module's own type) and their conditions (the rows' own entries).
#include "event/SimEventModules.h"

#include <algorithm>
#include <memory>
#include <type_traits>
#include <utility>

#include "event/EventFileNames.h"
#include "external/ExtGeneric.h"
#include "external/ExternalLibraries.h"
#include "external/MGenericDll.h"
#include "external/EngineServices.h"
#include "foundation/MLibDataClass.h"
#include "foundation/Positions.h"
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
#include "vehicle/AeroTrimSet.h"
#include "vehicle/AeroVariable.h"
#include "vehicle/Chassis.h"
#include "vehicle/Tyre.h"
#include "vehicle/TyreSet.h"

namespace velmora {

namespace {

/// "Object variable not set": a module setter given no object.
constexpr int32_t kObjectNotSet = 91;

using event_files::FileNameOf;
using event_files::kCrLf;

// The primary template stays undefined, so a slot type that is not a unique_ptr member of SimEvent
// fails to compile. The specialisation matches the type of the member pointer and recovers the
// module's class from it, which is how MakeRow needs nothing but the kind.
template <class Slot>
struct SlotOf;
template <class M>
struct SlotOf<std::unique_ptr<M> SimEvent::*> {
  using Module = M;
};

/// The data modules are components; the generic library's module is the library's proxy and none.
template <class M>
constexpr bool kIsComponent = std::is_base_of_v<DataComponent, M>;
/// Whether a module's class reads its file by DataComponent's DataRead, overriding it nowhere.
template <class M>
constexpr bool ReadsAsComponent() {
  // The type of &M::DataRead names the class that declares the function: an inherited one gives a
  // DataComponent member pointer, a redeclared one a pointer into M, and the comparison turns
  // false. The test sits under if constexpr so that the expression is not formed for a class that
  // is no component.
  if constexpr (kIsComponent<M>)
    return std::is_same_v<decltype(&M::DataRead), bool (DataComponent::*)(const std::string&)>;
  else
    return false;
}
template <class M>
constexpr bool kReadsAsComponent = ReadsAsComponent<M>();

std::string Corner(int32_t p) { return MLibDataClass::PositionName(p, false); }

// --- making and copying --------------------------------------------------------------------------

template <class M>
std::unique_ptr<M> MakeModule(EngineServices&) {
  // The services are unused here; the parameter gives this template and the specialisation below
  // one signature, so that a row can call either.
  return std::make_unique<M>();
}
template <>
std::unique_ptr<ExtGeneric> MakeModule<ExtGeneric>(EngineServices& engine) {
  // The proxy is built on the address of the library that the engine services own, so events made
  // from the same services reach the same library.
  return std::make_unique<ExtGeneric>(&engine.External().Generic());
}

template <class M>
std::unique_ptr<M> CopyOf(const M& module) {
  // The non-template overload for Suspension below wins over this template in overload resolution;
  // every other component is copied by its own Clone.
  return module.Clone();
}

/// A copy of a suspension with copies of its components, made without reading a component file: the
/// copy reads only what the original had not read yet.
std::unique_ptr<Suspension> CopyOf(const Suspension& original) {
  auto copy = std::make_unique<Suspension>();
  // The hold has to be on before the state goes in, or restoring the state could read the
  // component files that are copied by hand below. It stays on through Refresh, and the original's
  // own setting is put back afterwards.
  copy->SetHoldComponentsRead(true);
  copy->SetState(original.State());
  for (int32_t p = ePosFL; p <= ePosRR; ++p) {
    // Each component is cloned, so the copy and the original share none and can be edited apart.
    // The changed flag is copied after the component is set, so it ends as the original's whatever
    // the setter did to it.
    copy->Strut(p).SetSuspVariable(std::shared_ptr<SuspVariable>(original.SuspVariable(p).Clone()));
    copy->SetSuspVariableChanged(p, original.SuspVariableChanged(p));
  }
  // Bump rubbers exist for the two axle positions as well as the four corners, so the positions
  // are listed one by one instead of running from ePosFL to ePosRR as the loop above does.
  for (const int32_t p : {ePosF, ePosR, ePosFL, ePosFR, ePosRL, ePosRR}) {
    copy->Strut(p).SetBumpRubber(std::shared_ptr<SuspBumpRubber>(original.BumpRubber(p).Clone()));
    copy->SetBumpRubberChanged(p, original.BumpRubberChanged(p));
  }
  copy->SetSuspInventory(original.SuspInventory().Clone());
  copy->SetSuspInventoryChanged(original.SuspInventoryChanged());
  // A failure in Refresh does not abandon the copy: the exception ends here, and the hold setting
  // and dirty flag below are still carried over.
  try {
    copy->Refresh();  // from the copied components only; derived values that cannot be built stay unbuilt
  } catch (...) {
  }
  copy->SetHoldComponentsRead(original.HoldComponentsRead());
  // Set last, so that the setters and Refresh above have no say in whether the copy counts as
  // having unsaved changes.
  copy->SetIsDirty(original.IsDirty());
  return copy;
}

// --- validity --------------------------------------------------------------------------------------

template <class T>
void AddProblems(const T& object, std::string& report) {
  std::string status;
  // The first line break ends the status text and the second leaves a blank line before the next
  // problem. A valid object adds nothing, so an empty report means no problem was found.
  if (!object.IsValid(status)) report += status + kCrLf + kCrLf;
}

// Does the same as AddProblems but heads the text with the position's name, since the same kind of
// component occurs at several corners.
void AddCornerProblems(const DataComponent& object, int32_t p, std::string& report) {
  std::string status;
  if (!object.IsValid(status)) report += Corner(p) + kCrLf + status + kCrLf + kCrLf;
}

// Rows call AddValidity on the module's own type, and an overload for that type beats this
// template. The overloads must stand ahead of MakeRow: one declared after it would not be found,
// and the template would be used without any complaint. The same holds for AddDifferences,
// AddDirtiness and DumpTextOf.
template <class M>
void AddValidity(const SimEvent&, const M& module, std::string& report) {
  AddProblems(module, report);
}

void AddValidity(const SimEvent&, const Aero& aero, std::string& report) {
  AddProblems(aero, report);
  // The variable component is asked only when the aero is not fixed, so problems in a component
  // that is not in use do not reach the report.
  if (!aero.IsFixedAero()) AddProblems(aero.AeroVariable(), report);
}

void AddValidity(const SimEvent&, const Suspension& suspension, std::string& report) {
  AddProblems(suspension, report);
  if (suspension.HasSuspInventory()) AddProblems(suspension.SuspInventory(), report);
  for (int32_t p = ePosFL; p <= ePosRR; ++p) {
    // With fixed characteristics no corner's SuspVariable is checked. The bump rubber is judged
    // separately, corner by corner, and skipped where its component name stands for none.
    if (!suspension.IsFixedCharacteristics()) AddCornerProblems(suspension.SuspVariable(p), p, report);
    if (!event_files::IsNoComponent(suspension.BumpRubberComponentName(p)))
      AddCornerProblems(suspension.BumpRubber(p), p, report);
  }
}

void AddValidity(const SimEvent&, const TyreSet& tyres, std::string& report) {
  AddProblems(tyres, report);
  for (int32_t p = ePosFL; p <= ePosRR; ++p) AddCornerProblems(tyres.Tyres(p), p, report);
}

/// The energy module counts only for a car with more than an engine.
void AddValidity(const SimEvent& event, const Energy& energy, std::string& report) {
  if (event.PowertrainType() != 0) AddProblems(energy, report);
}

// --- differences and unsaved changes -----------------------------------------------------------------

void AddLine(bool yes, const std::string& what, std::string& status) {
  // Nothing is written when there is nothing to tell, so a status that was empty and stays empty
  // means no difference or no unsaved change.
  if (yes) status += what + kCrLf;
}

template <class M>
void AddDifferences(const M& module, const M& ref, const char* title, std::string& status) {
  AddLine(module.IsDifferent(ref), title, status);
}

void AddDifferences(const Aero& aero, const Aero& ref, const char* title, std::string& status) {
  AddLine(aero.IsDifferent(ref), title, status);
  // The first aero's setting decides whether the variable components are compared; the reference's
  // setting is not consulted. The trim sets are compared in either case.
  if (!aero.IsFixedAero()) AddLine(aero.AeroVariable().IsDifferent(ref.AeroVariable()), "Aero Variable Component", status);
  AddLine(aero.AeroTrimSet().IsDifferent(ref.AeroTrimSet()), "Aero Trim Component", status);
}

void AddDifferences(const Suspension& suspension, const Suspension& ref, const char* title, std::string& status) {
  AddLine(suspension.IsDifferent(ref), title, status);
  // The suspension and its components are reported apart: if just the front left rubber differs,
  // the status gains the one line for that corner and no title line.
  for (const int32_t p : {ePosF, ePosR, ePosFL, ePosFR, ePosRL, ePosRR})
    AddLine(suspension.BumpRubber(p).IsDifferent(ref.BumpRubber(p)), Corner(p) + " BumpRubber Component", status);
  if (!suspension.IsFixedCharacteristics())
    for (int32_t p = ePosFL; p <= ePosRR; ++p)
      AddLine(suspension.SuspVariable(p).IsDifferent(ref.SuspVariable(p)), Corner(p) + " SuspVariable Component",
              status);
}

void AddDifferences(const TyreSet& tyres, const TyreSet& ref, const char* title, std::string& status) {
  AddLine(tyres.IsDifferent(ref), title, status);
  for (int32_t p = ePosFL; p <= ePosRR; ++p)
    AddLine(tyres.Tyres(p).IsDifferent(ref.Tyres(p)), Corner(p) + " Tyre Component", status);
}

/// Both events reach the one generic library: its unsaved changes are what can differ.
void AddDifferences(const ExtGeneric& generic, const ExtGeneric&, const char* title, std::string& status) {
  AddLine(generic.IsDirty(), title, status);
}

template <class M>
void AddDirtiness(const M& module, const char* title, std::string& status) {
  AddLine(module.IsDirty(), title, status);
}

// The title goes unused: the module's own IsDirtyAll gets the status text and words the lines for
// itself and its components.
void AddDirtiness(const Aero& aero, const char*, std::string& status) { aero.IsDirtyAll(status); }

void AddDirtiness(const TyreSet& tyres, const char*, std::string& status) { tyres.IsDirtyAll(status); }

// Here the components are walked by hand, under the same conditions and with the same line texts
// as in AddDifferences for a suspension.
void AddDirtiness(const Suspension& suspension, const char* title, std::string& status) {
  AddLine(suspension.IsDirty(), title, status);
  for (const int32_t p : {ePosF, ePosR, ePosFL, ePosFR, ePosRL, ePosRR})
    AddLine(suspension.BumpRubber(p).IsDirty(), Corner(p) + " BumpRubber Component", status);
  if (!suspension.IsFixedCharacteristics())
    for (int32_t p = ePosFL; p <= ePosRR; ++p)
      AddLine(suspension.SuspVariable(p).IsDirty(), Corner(p) + " SuspVariable Component", status);
}

// --- dump ------------------------------------------------------------------------------------------------

template <class M>
std::string DumpTextOf(const SimEvent&, const M& module) {
  return module.State();
}

/// A module an external model stands in for is dumped as the library holds it.
std::string DumpTextOf(const SimEvent& event, const Aero& aero) {
  ExternalLibraries& libraries = event.Services().External();
  return event.AltAeroUse() ? libraries.Aero().GetState(libraries.ClientIdentifier(eModelLibraryAero)) : aero.State();
}

std::string DumpTextOf(const SimEvent& event, const Engine& engine) {
  ExternalLibraries& libraries = event.Services().External();
  return event.AltEngineUse() ? libraries.Engine().GetState(libraries.ClientIdentifier(eModelLibraryEngine))
                              : engine.State();
}

// The module is passed only to select this overload; the text comes from the library it reaches.
std::string DumpTextOf(const SimEvent& event, const ExtGeneric&) {
  return event.Services().External().Generic().DumpText();
}

}  // namespace

// --- the table -----------------------------------------------------------------------------------------

template <SimEvent::ModuleKind K>
SimEvent::ModuleRow SimEvent::MakeRow(void (*adopt)(SimEvent&)) {
  // Being static constexpr, the slot can be used in the lambdas below without a capture. It is
  // also const, which SlotOf's specialisation would not match, hence the remove_const_t.
  static constexpr auto kSlot = SimEvent::Slot<K>();
  using M = typename SlotOf<std::remove_const_t<decltype(kSlot)>>::Module;
  // Entries not assigned in this function keep their defaults; Row fills in the few that differ
  // for a single module.
  ModuleRow row{};
  row.info = Module(K);
  // Fills the slot and no more. Listening to the module and wiring it to the event are Adopt's
  // work and have to follow.
  row.make = [](SimEvent& e, EngineServices& engine) { e.*kSlot = MakeModule<M>(engine); };
  // Gives null for the generic module, and for a component whose slot is still empty, so callers
  // must be ready for both.
  row.component = [](const SimEvent& e) -> DataComponent* {
    if constexpr (kIsComponent<M>)
      return (e.*kSlot).get();
    else
      return nullptr;
  };
  // Null while the slot is empty. ListenTo uses the result without a test, so the slot must be
  // filled before the event listens.
  row.changed = [](const SimEvent& e) -> platform::Event<const std::string&>* {
    const std::unique_ptr<M>& module = e.*kSlot;
    return module ? &module->FilepathChanged : nullptr;
  };
  row.adopt = adopt;
  row.initialise = [](SimEvent& e) { (e.*kSlot)->Initialise(); };
  // In the second branch refusal is left untouched, so an empty refusal does not by itself mean
  // that the file was read.
  row.read = [](SimEvent& e, const std::string& path, std::optional<platform::Error>& refusal) {
    // A module whose class leaves DataRead as the component's reads through it reporting its refusal.
    if constexpr (kReadsAsComponent<M>)
      return (e.*kSlot)->DataReadReporting(path, refusal);
    else
      return (e.*kSlot)->DataRead(path);
  };
  // The generic module gets neither entry, as each event keeps its own proxy.
  if constexpr (kIsComponent<M>) {
    // Passes on the pointer alone and leaves the source's slot null. The receiving event neither
    // listens to the module nor has wired it until Adopt runs there.
    row.move = [](SimEvent& to, SimEvent& from) { to.*kSlot = std::move(from.*kSlot); };
    // Unlike move, this goes through TakeModule, so the copy is adopted by the receiving event at
    // once. The source's slot must be filled, as it is dereferenced.
    row.clone = [](const SimEvent& from, SimEvent& to) { to.TakeModule(to.*kSlot, CopyOf(*(from.*kSlot)), K); };
  }
  row.validity = [](const SimEvent& e, std::string& report) { AddValidity(e, *(e.*kSlot), report); };
  row.differences = [](const SimEvent& e, const SimEvent& ref, std::string& status) {
    AddDifferences(*(e.*kSlot), *(ref.*kSlot), Module(K).title, status);
  };
  row.dirtiness = [](const SimEvent& e, std::string& status) { AddDirtiness(*(e.*kSlot), Module(K).title, status); };
  row.dumpText = [](const SimEvent& e) { return DumpTextOf(e, *(e.*kSlot)); };
  return row;
}

const std::array<SimEvent::ModuleInfo, SimEvent::kModuleCount>& SimEvent::ModuleTable() {
  using K = ModuleKind;
  // The sequence of these rows matters: ReadOrder starts from it and keeps it within each tier. An
  // array accepts too few rows without an error, so a new kind needs its row added here by hand.
  static const std::array<ModuleInfo, kModuleCount> table{{
      {K::kAero, "Aero", "AERO", &Data::aeroName, "Aero Module", "aero", false, false},
      {K::kChassis, "Chassis", "CHASSIS", &Data::chassisName, "Chassis Module", "chassis", false, false},
      {K::kEnergy, "Energy", "ENERGY", &Data::energyName, "Energy Module", "energy", true, true},
      {K::kEngine, "Engine", "ENGINE", &Data::engineName, "Engine Module", "engine", true, true},
      {K::kEnvironment, "Environment", "ENVIRONMENT", &Data::environmentName, "Environment Module", "environment",
       false, false},
      {K::kGearbox, "Gearbox", "GEARBOX", &Data::gearboxName, "Gearbox Module", "gearbox", true, false},
      {K::kSuspension, "Suspension", "SUSPENSION", &Data::suspensionName, "Suspension Module", "suspension", false,
       false},
      {K::kTrack, "Track", "TRACK", &Data::trackName, "Track Module", "track", true, false},
      {K::kTyreSet, "TyreSet", "TYRES", &Data::tyreSetName, "Tyreset Module", "tyre set", false, false},
      {K::kGeneric, "ExtGeneric", "GENERIC", &Data::genericName, "ExtGeneric Module", "external generic", false,
       false},
  }};
  return table;
}

const SimEvent::ModuleRow& SimEvent::Row(ModuleKind kind) {
  using K = ModuleKind;
  // Built once, on the first call. The rows must stand in the order of the ModuleKind values,
  // because the lookup at the end uses the kind as the index.
  static const std::array<ModuleRow, kModuleCount> rows = [] {
    std::array<ModuleRow, kModuleCount> r{
        MakeRow<K::kAero>([](SimEvent& e) {
          e.WireModules();
          // The event's setting wins: a module arriving with another choice is switched to the one
          // in the event's data.
          e.aero_->SetAltAeroUse(e.data_.altAeroUse);
        }),
        MakeRow<K::kChassis>([](SimEvent& e) { e.WireModules(); }),
        MakeRow<K::kEnergy>([](SimEvent& e) {
          e.energy_->SetPowertrainType(e.data_.powertrainType);
          e.WireEngineState();
        }),
        MakeRow<K::kEngine>([](SimEvent& e) {
          e.engine_->SetPowertrainType(e.data_.powertrainType);
          e.engine_->SetAltEngineUse(e.data_.altEngineUse);
          // The engine is handed the address of this event's own links, so adoption has to run
          // again when the module goes to another event.
          e.engine_->SetEventLinks(&e.moduleLinks_);
          e.WireEngineState();
        }),
        MakeRow<K::kEnvironment>([](SimEvent& e) { e.WireModules(); }),
        MakeRow<K::kGearbox>([](SimEvent& e) { e.WireEngineState(); }),
        MakeRow<K::kSuspension>([](SimEvent& e) { e.WireModules(); }),
        MakeRow<K::kTrack>([](SimEvent& e) { e.WireEngineState(); }),
        MakeRow<K::kTyreSet>([](SimEvent& e) {
          TyreSet& tyres = *e.tyreSet_;
          // The setter runs only on a real change, so a tyre set that already agrees with the
          // event is spared whatever else the setter does.
          if (tyres.AltTyreUse() != e.data_.altTyreUse) tyres.SetAltTyreUse(e.data_.altTyreUse);
          tyres.SetEventLinks(&e.moduleLinks_);
          tyres.SetUnits(e.WiredUnits());
          tyres.SetEnvironment(e.WiredEnvironment());
          e.LinksChanged();
          // The corners are synchronised last, when the set already has the event's choice, links,
          // units and environment.
          for (int32_t p = ePosFL; p <= ePosRR; ++p) tyres.Tyres(p).SyncAltState();
        }),
        // The event keeps its own generic module, which reaches the engine's one library; it is never
        // given another.
        MakeRow<K::kGeneric>(nullptr),
    };
    // An energy module the event names is saved too, so that the saved event opens again.
    r[static_cast<std::size_t>(K::kEnergy)].saved = [](const SimEvent& e) {
      return e.data_.powertrainType != 0 || !e.data_.energyName.empty();
    };
    r[static_cast<std::size_t>(K::kGeneric)].inUse = [](const SimEvent& e) { return e.data_.extGenericUse; };
    return r;
  }();
  // The kind is not checked against the array's bounds, so it must be a proper enumerator.
  return rows[static_cast<std::size_t>(kind)];
}

const std::array<SimEvent::ModuleKind, SimEvent::kModuleCount>& SimEvent::ReadOrder() {
  static const std::array<ModuleKind, kModuleCount> order = [] {
    std::array<ModuleKind, kModuleCount> kinds{};
    for (std::size_t i = 0; i < kinds.size(); ++i) kinds[i] = ModuleTable()[i].kind;
    // The generic module needs its own test because its flags in the table are false, which would
    // put it in tier 0 among the first.
    const auto tier = [](ModuleKind kind) {
      if (kind == ModuleKind::kGeneric) return 2;
      return Module(kind).lapOnly ? 1 : 0;
    };
    // A stable sort keeps the table's order within a tier. Aero, Chassis, Environment, Suspension
    // and TyreSet, with both flags false, therefore come in that order ahead of Energy and Engine,
    // which have both set, and the generic module is last.
    std::stable_sort(kinds.begin(), kinds.end(), [&](ModuleKind a, ModuleKind b) { return tier(a) < tier(b); });
    return kinds;
  }();
  return order;
}

const std::array<SimEvent::ModuleKind, SimEvent::kModuleCount>& SimEvent::ReportOrder() {
  using K = ModuleKind;
  // Written out by hand, as it follows neither the table nor the tiers: the generic module stands
  // before the gearbox, and the tyre set before the track. A new kind has to be entered here too.
  static const std::array<ModuleKind, kModuleCount> order{K::kAero,    K::kChassis,    K::kEnergy,
                                                          K::kEngine,  K::kEnvironment, K::kGeneric,
                                                          K::kGearbox, K::kSuspension, K::kTyreSet,
                                                          K::kTrack};
  return order;
}

// --- modules ---------------------------------------------------------------------------------------

DataComponent* SimEvent::ModuleComponent(ModuleKind kind) { return Row(kind).component(*this); }
// The row's entry takes a const event and returns a mutable pointer, so one entry serves both
// overloads; this one hands it on as const.
const DataComponent* SimEvent::ModuleComponent(ModuleKind kind) const { return Row(kind).component(*this); }

void SimEvent::RequireModule(bool given, ModuleKind kind) const {
  if (!given) platform::Raise(kObjectNotSet, std::string("SimEvent.") + Module(kind).word + "Module");
}

template <class M>
void SimEvent::TakeModule(std::unique_ptr<M>& slot, std::unique_ptr<M> module, ModuleKind kind) {
  // The check comes before the slot is touched, so a refused null leaves the present module in
  // place.
  RequireModule(module != nullptr, kind);
  slot = std::move(module);
  // Adoption needs the filled slot: it subscribes to the new module's event and then wires the
  // module through the same slot.
  Adopt(kind);
}

void SimEvent::Adopt(ModuleKind kind) {
  // Listening starts before the wiring, so a path change raised while the module is being wired
  // already reaches the event's data. The generic row has no adopt entry and gets the listening
  // alone.
  ListenTo(kind);
  if (const auto adopt = Row(kind).adopt) adopt(*this);
}

void SimEvent::ListenTo(ModuleKind kind) {
  const ModuleRow& row = Row(kind);
  // The member pointer is captured by value and tells the callback which name field to update, so
  // one lambda serves every kind. The callback also holds this event's address, so the event must
  // stay where it is while the subscription lasts. Each kind has one place in listeners_, where a
  // new subscription replaces the previous one.
  std::string Data::*name = row.info.name;
  listeners_[static_cast<std::size_t>(kind)] =
      row.changed(*this)->Subscribe([this, name](const std::string& path) { data_.*name = FileNameOf(path); });
}

// Like the setters below, this takes ownership, raises kObjectNotSet for a null module and leaves
// the new module adopted. It does not itself write the file name in the event's data, which
// follows the module's FilepathChanged.
void SimEvent::SetAeroModule(std::unique_ptr<Aero> module) { TakeModule(aero_, std::move(module), ModuleKind::kAero); }
void SimEvent::SetChassisModule(std::unique_ptr<Chassis> module) {
  TakeModule(chassis_, std::move(module), ModuleKind::kChassis);
}
void SimEvent::SetEnergyModule(std::unique_ptr<Energy> module) {
  TakeModule(energy_, std::move(module), ModuleKind::kEnergy);
}
void SimEvent::SetEngineModule(std::unique_ptr<Engine> module) {
  TakeModule(engine_, std::move(module), ModuleKind::kEngine);
}
void SimEvent::SetEnvironmentModule(std::unique_ptr<Environment> module) {
  TakeModule(environment_, std::move(module), ModuleKind::kEnvironment);
}
void SimEvent::SetGearboxModule(std::unique_ptr<Gearbox> module) {
  TakeModule(gearbox_, std::move(module), ModuleKind::kGearbox);
}
void SimEvent::SetSuspensionModule(std::unique_ptr<Suspension> module) {
  TakeModule(suspension_, std::move(module), ModuleKind::kSuspension);
}
void SimEvent::SetTrackModule(std::unique_ptr<Track> module) {
  TakeModule(track_, std::move(module), ModuleKind::kTrack);
}
// On return the set carries the event's alternative tyre choice, links, units and environment in
// place of those it came with.
void SimEvent::SetTyreSetModule(std::unique_ptr<TyreSet> module) {
  TakeModule(tyreSet_, std::move(module), ModuleKind::kTyreSet);
}

}  // namespace velmora
