/*
 * Gives named sweep parameters a path to values inside the event's modules, and keeps a module's
 * state so that a sweep can be undone. A parameter finds its row in the value table by number and
 * reads or writes through that row's functions, asking the shared access for modules and units
 * converter at the moment of the call. A write ends with one refresh of the module. Before a sweep
 * writes anything, a SweepModuleKeep must be built for the group; its GiveBack later restores the
 * module first, then its components, then refreshes the module again.
 */
#include "sweeps/core/SweepParams.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>

#include "foundation/ComponentFields.h"
#include "foundation/DataComponent.h"
#include "foundation/Positions.h"
#include "foundation/UnitsConverter.h"
#include "platform/Error.h"
#include "platform/NumberText.h"
#include "shell/FileKinds.h"
#include "powertrain/Engine.h"
#include "powertrain/Gearbox.h"
#include "suspension/SuspBumpRubber.h"
#include "suspension/SuspInventory.h"
#include "suspension/SuspVariable.h"
#include "suspension/Suspension.h"
#include "sweeps/core/SweepValueTable.h"
#include "track/Environment.h"
#include "track/Track.h"
#include "vehicle/Aero.h"
#include "vehicle/AeroTrimSet.h"
#include "vehicle/AeroVariable.h"
#include "vehicle/Chassis.h"
#include "vehicle/Tyre.h"
#include "vehicle/TyreSet.h"

namespace velmoraui {
namespace {

constexpr int32_t kObjectNotSet = 91;
constexpr int32_t kDuplicateKey = 457;

// Compares byte by byte after a length check, which also keeps b[i] within range. The casts to
// unsigned char matter because std::tolower is undefined for negative values, which a plain char
// can hold for non-ASCII text.
bool SameNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

/// The engine module of a sweep group; none for a number no module has.
std::optional<velmora::SimEvent::ModuleKind> GroupModule(int32_t group) {
  const FileKind* kind = SweepGroupKind(group);
  return kind != nullptr ? kind->module : std::nullopt;
}

/// The module of a group; none outside the groups or when the program holds none.
velmora::DataComponent* ModuleOf(const ModuleRefs& m, int32_t group) {
  const auto module = GroupModule(group);
  return module ? m.Component(*module) : nullptr;
}

/// The components a module owns whose values the catalogue reaches or whose names it sweeps, in a fixed
/// order.
std::vector<velmora::DataComponent*> SubComponentsOf(const ModuleRefs& m, int32_t group) {
  using namespace velmora;
  using Kind = SimEvent::ModuleKind;
  // The order of this list is a contract: SweepModuleKeep stores states by position and GiveBack
  // pairs them by the same index. For the suspension, entries 0 to 5 are bump rubbers, 6 to 9 the
  // four corner variables and 10 the inventory. A group without such components, or without its
  // module, gives an empty list.
  std::vector<DataComponent*> subs;
  const auto module = GroupModule(group);
  if (module == Kind::kAero && m.Aero() != nullptr) {
    subs.push_back(&m.Aero()->AeroVariable());
    subs.push_back(&m.Aero()->AeroTrimSet());
  } else if (module == Kind::kSuspension && m.Suspension() != nullptr) {
    for (int32_t p : {ePosF, ePosR, ePosFL, ePosFR, ePosRL, ePosRR}) subs.push_back(&m.Suspension()->BumpRubber(p));
    for (int32_t p : {ePosFL, ePosFR, ePosRL, ePosRR}) subs.push_back(&m.Suspension()->SuspVariable(p));
    subs.push_back(&m.Suspension()->SuspInventory());
  } else if (module == Kind::kTyreSet && m.TyreSet() != nullptr) {
    for (int32_t p : {ePosFL, ePosFR, ePosRL, ePosRR}) subs.push_back(&m.TyreSet()->Tyres(p));
  }
  return subs;
}

/// Keeps the module from reading its components' files at its next refresh: what it holds in memory is
/// what is put back.
void HoldComponentReads(const ModuleRefs& m, int32_t group) {
  using namespace velmora;
  using Kind = SimEvent::ModuleKind;
  // The branches must cover the same components as SubComponentsOf: one listed there but not held
  // here could be read from its file again during GiveBack and replace the state kept in memory.
  const auto module = GroupModule(group);
  if (module == Kind::kAero && m.Aero() != nullptr) {
    m.Aero()->SetAeroVariablePending(false);
    m.Aero()->SetAeroTrimSetPending(false);
  } else if (module == Kind::kSuspension && m.Suspension() != nullptr) {
    for (int32_t p : {ePosF, ePosR, ePosFL, ePosFR, ePosRL, ePosRR}) m.Suspension()->SetBumpRubberChanged(p, false);
    for (int32_t p : {ePosFL, ePosFR, ePosRL, ePosRR}) m.Suspension()->SetSuspVariableChanged(p, false);
    m.Suspension()->SetSuspInventoryChanged(false);
  } else if (module == Kind::kTyreSet && m.TyreSet() != nullptr) {
    for (int32_t p : {ePosFL, ePosFR, ePosRL, ePosRR}) m.TyreSet()->SetTyrePending(p, false);
  }
}

}  // namespace

// --- CSweepParam -----------------------------------------------------------------------------------------

void CSweepParam::Init(std::string asName, int32_t aeNumber, int32_t aeGroup, int32_t aeType, int32_t aeUnitsType) {
  name_ = std::move(asName);
  number_ = aeNumber;
  group_ = aeGroup;
  type_ = aeType;
  unitsType_ = aeUnitsType;
  // The cached row depends on number_ and group_, so a parameter initialised again must look its
  // row up afresh.
  rowLooked_ = false;
  row_ = nullptr;
}

// Looks the row up on first use and keeps the answer. The separate flag lets "no row" be
// remembered too, since a null row_ alone could not be told from a lookup not yet made.
const SweepValueRow* CSweepParam::Row() const {
  if (!rowLooked_) {
    row_ = SweepValueRowOf(number_);
    // A row of another group does not stand behind this parameter.
    if (row_ != nullptr && row_->group != group_) row_ = nullptr;
    rowLooked_ = true;
  }
  return row_;
}

const velmora::FieldInfo* CSweepParam::Field() const {
  const SweepValueRow* row = Row();
  return row != nullptr && row->field != nullptr ? row->field() : nullptr;
}

// Shared guard for every conversion: a parameter without access, or whose access has no converter
// callback, raises error 91 here instead of failing inside the call.
static velmora::UnitsConverter& UnitsOf(const std::shared_ptr<const SweepEngineAccess>& access) {
  if (!access || !access->units) platform::Raise(kObjectNotSet, "CSweepParam.Units", "No units converter");
  return access->units();
}

// The display unit is asked from the converter at each call, so a change of the user's units takes
// effect at once and nothing converted is stored.
double CSweepParam::CExtVal(double arValue) const {
  velmora::UnitsConverter& units = UnitsOf(access_);
  return units.CExtVal(arValue, unitsType_, units.Units(unitsType_));
}

double CSweepParam::CIntVal(double arValue) const {
  velmora::UnitsConverter& units = UnitsOf(access_);
  return units.CIntVal(platform::Variant(arValue), unitsType_, units.Units(unitsType_));
}

std::string CSweepParam::UnitsName() const {
  const std::string name = UnitsOf(access_).UnitsName(unitsType_);
  // The suffix or prefix is chosen by parameter number, not by units class, so parameters sharing
  // a class can read differently. Number 111 drops the class's unit name altogether.
  switch (number_) {
    case 107:
    case 117: return name + "/sec";
    case 109: return name + "/vol";
    case 111: return "vol";
    case 406:
    case 407:
    case 446: return "deg/" + name;
    default: return name;
  }
}

std::string CSweepParam::NumberShown(double value) const {
  const velmora::FieldInfo* field = Field();
  if (field == nullptr) return platform::NumberText(value);
  // A sweep's start, end and step are the user's own numbers, not the field's stored values: the field's
  // decimals where they show the number as it is, else six significant digits, so that a step of 2.5 on a
  // field of whole numbers does not read 3.
  std::string text = velmora::ShownNumberText(value, field->decimals);
  // A field already shown in significant digits would only yield the same text again, so the round
  // trip is skipped for it.
  if (field->decimals != velmora::kSignificantDecimals) {
    double back = 0;
    // Reads the text back to see whether rounding changed the number. The tolerance is relative
    // above 1 and 1e-9 below it. For 2.5 with no decimals the text "3" reads back as 3, and the
    // difference of 0.5 far exceeds 2.5e-9, so the significant digits are used. A text that cannot
    // be parsed falls back the same way.
    if (!platform::TryParseNumber(text, back) || std::fabs(back - value) > 1e-9 * std::max(1.0, std::fabs(value)))
      text = velmora::ShownNumberText(value, velmora::kSignificantDecimals);
  }
  return text;
}

velmora::FieldCheck CSweepParam::ShownCheck() const {
  const velmora::FieldInfo* field = Field();
  if (field == nullptr || !field->check.Any()) return {};
  // Dereferencing is sound here because Field returns a declaration only when Row has found a row.
  const SweepValueRow& row = *Row();
  // A bound is a held value: shown as Value shows one (a monotonic conversion keeps its side).
  auto shown = [&](double held) {
    // Percentage is tested before conversion, so such a row never passes through the units
    // converter: a held bound of 0.25 is shown as 25.
    if (row.percent) return held * 100.0;
    if (!row.converted) return held;
    velmora::UnitsConverter& units = UnitsOf(access_);
    return velmora::UnitsRule{field->unitsClass, field->perUnit}.Out(units, held, units.Units(unitsType_));
  };
  // Works on a copy, so the component's own declaration keeps its bounds in held units. Only
  // bounds that exist are converted.
  velmora::FieldCheck check = field->check;
  if (check.hasMin) check.min = shown(check.min);
  if (check.hasMax) check.max = shown(check.max);
  return check;
}

std::string CSweepParam::CheckProblem(double value, const std::string& what) const {
  // The message below dereferences Field(), which is null for an undeclared parameter. That relies
  // on the check without bounds returned by ShownCheck holding for every value, so that the method
  // returns first.
  const velmora::FieldCheck check = ShownCheck();
  if (check.Holds(value)) return std::string();
  return "\"" + name_ + "\" (" + Field()->key + ") must be " + check.Text() + ": " + what + " is " +
         NumberShown(value);
}

platform::Variant CSweepParam::Value() const {
  const SweepValueRow* row = Row();
  // Comes before the access check, so a parameter without a row gives an empty Variant even when
  // no event is loaded.
  if (row == nullptr) return platform::Variant();
  if (!access_ || !access_->modules) platform::Raise(kObjectNotSet, "CSweepParam.Value", "No event is loaded");
  const ModuleRefs& m = access_->modules();
  // Text rows return before the converter is asked for, so files and component names can be read
  // without one.
  if (row->getText != nullptr) return platform::Variant(row->getText(m));
  velmora::UnitsConverter& units = UnitsOf(access_);
  const double value = row->getNumber(m, units.Units(unitsType_));
  // The cast drops any fraction towards zero, so 3.9 would give 3.
  if (row->type == eSweepWhole) return platform::Variant(static_cast<int32_t>(value));
  return platform::Variant(row->percent ? value * 100.0 : value);
}

void CSweepParam::SetValue(const platform::Variant& value) {
  const SweepValueRow* row = Row();
  if (row == nullptr) return;
  if (!access_ || !access_->modules) platform::Raise(kObjectNotSet, "CSweepParam.Value", "No event is loaded");
  const ModuleRefs& m = access_->modules();
  // The module is looked up before the row's setter runs, both to refuse a missing one and because
  // it is refreshed after the write.
  velmora::DataComponent* module = ModuleOf(m, group_);
  if (module == nullptr) platform::Raise(kObjectNotSet, "CSweepParam.Value", "No " + MSweep::GroupName(group_) + " module is loaded");
  try {
    if (row->setText != nullptr) {
      if (value.IsArray() || value.IsNull() || value.IsEmpty())
        platform::Raise(platform::err::kTypeMismatch, "", "\"" + name_ + "\" takes a file or component name");
      row->setText(m, value.ToString());
    } else {
      // A text that is no number is refused, not taken as 0.
      if (value.IsString() && !value.IsNumeric())
        platform::Raise(platform::err::kTypeMismatch, "",
                        "\"" + value.StringRef() + "\" is not a number for \"" + name_ + "\"");
      if (value.IsEmpty() || value.IsNull() || value.IsArray() || (value.IsString() && value.StringRef().empty()))
        platform::Raise(platform::err::kTypeMismatch, "", "No number for \"" + name_ + "\"");
      double number = row->type == eSweepWhole ? static_cast<double>(value.ToLong()) : value.ToDouble();
      if (!std::isfinite(number))
        platform::Raise(platform::err::kInvalidPropertyValue, "", "\"" + name_ + "\" takes a finite number");
      // Reverses the scaling done in Value: 25 is stored as 0.25.
      if (row->percent) number /= 100.0;
      velmora::UnitsConverter& units = UnitsOf(access_);
      row->setNumber(m, number, units.Units(unitsType_));
    }
    // Refreshes only after a successful set. If the refresh itself raises, the new value stays in
    // the module; nothing is rolled back here, and putting the earlier state back is the job of
    // SweepModuleKeep.
    module->Refresh();
  } catch (...) {
    platform::Reraise("CSweepParam.Value");
  }
}

// --- CSweepParams ----------------------------------------------------------------------------------------

CSweepParams::CSweepParams(SweepEngineAccess access)
    : access_(std::make_shared<const SweepEngineAccess>(std::move(access))) {}

CSweepParam& CSweepParams::CreateParam(const std::string& asName, int32_t aeNumber, int32_t aeGroup, int32_t aeType,
                                       int32_t aeUnitsType) {
  if (Item(asName) != nullptr)
    platform::Raise(kDuplicateKey, "CSweepParams.CreateParam", "This key is already associated with an element of this collection");
  auto param = std::make_unique<CSweepParam>();
  param->Init(asName, aeNumber, aeGroup, aeType, aeUnitsType);
  // All parameters share one access object by shared_ptr, so they see the same callbacks as the
  // catalogue.
  param->SetAccess(access_);
  // Each parameter is held by its own pointer, so growth of the vector never moves it: references
  // returned here and pointers from Item and Params stay valid as long as the catalogue holds the
  // parameter.
  params_.push_back(std::move(param));
  return *params_.back();
}

// A linear search in catalogue order. CreateParam relies on it to detect duplicates, so both use
// the same case rule.
CSweepParam* CSweepParams::Item(std::string_view name) const noexcept {
  if (name.empty()) return nullptr;
  for (const auto& p : params_)
    if (SameNoCase(p->Name(), name)) return p.get();
  return nullptr;
}

std::vector<CSweepParam*> CSweepParams::Params() const {
  std::vector<CSweepParam*> out;
  out.reserve(params_.size());
  for (const auto& p : params_) out.push_back(p.get());
  return out;
}

// --- SweepModuleKeep -------------------------------------------------------------------------------------

SweepModuleKeep::SweepModuleKeep(const SweepEngineAccess& access, int32_t group) : group_(group) {
  if (!access.modules) platform::Raise(kObjectNotSet, "SweepModuleKeep", "No event is loaded");
  const ModuleRefs& m = access.modules();
  velmora::DataComponent* module = ModuleOf(m, group);
  if (module == nullptr)
    platform::Raise(kObjectNotSet, "SweepModuleKeep", "No " + MSweep::GroupName(group) + " module is loaded");
  module_ = Part{module->State(), module->IsDirty()};
  // The dirty flag is kept beside each state because restoring and refreshing may alter it.
  for (velmora::DataComponent* sub : SubComponentsOf(m, group)) subs_.push_back(Part{sub->State(), sub->IsDirty()});
}

void SweepModuleKeep::GiveBack(const SweepEngineAccess& access) const {
  const ModuleRefs& m = access.modules();
  velmora::DataComponent* module = ModuleOf(m, group_);
  if (module == nullptr)
    platform::Raise(kObjectNotSet, "SweepModuleKeep.GiveBack", "No " + MSweep::GroupName(group_) + " module is loaded");
  // Holds the first failure while the remaining steps still run, so one part that cannot be
  // restored does not leave the others in their swept state. Later failures are dropped.
  std::optional<platform::Error> first;
  auto attempt = [&](auto&& step) {
    try {
      step();
    } catch (...) {
      if (!first) first = platform::CurrentError();
    }
  };
  // The state goes in before the pending flags are cleared, and they are cleared before the
  // refresh; in another order the refresh could act on flags raised by SetState.
  attempt([&] { module->SetState(module_.state); });
  // The module's own components come back from memory below, so its refresh reads none of their files.
  HoldComponentReads(m, group_);
  attempt([&] { module->Refresh(); });
  // Asked again after the module is restored, so the pointers are those of the components it holds
  // now.
  const std::vector<velmora::DataComponent*> subs = SubComponentsOf(m, group_);
  // Both sizes bound the loop, so a list that differs in length from the kept one is never indexed
  // past its end.
  for (std::size_t i = 0; i < subs.size() && i < subs_.size(); ++i) {
    // Each component is one attempt: if its SetState fails, its refresh and dirty flag are
    // skipped, but the next component is still tried. The flag comes last so that neither earlier
    // step can overwrite it.
    attempt([&] {
      subs[i]->SetState(subs_[i].state);
      subs[i]->Refresh();
      subs[i]->SetIsDirty(subs_[i].dirty);
    });
  }
  // The second hold and refresh let the module work from the restored components, which its first
  // refresh had not yet seen, still without reading their files.
  HoldComponentReads(m, group_);
  attempt([&] { module->Refresh(); });
  // Set after the last refresh, so the kept flag is what remains.
  attempt([&] { module->SetIsDirty(module_.dirty); });
  if (first) throw platform::Error(first->Number(), "SweepModuleKeep.GiveBack", first->Description());
}

// --- MSweep ----------------------------------------------------------------------------------------------

std::string MSweep::GroupName(int32_t group) {
  const FileKind* kind = SweepGroupKind(group);
  return kind != nullptr ? kind->sweep.name : "(unknown)";
}

// Rows are added in table order, which becomes the catalogue order. Filling a catalogue that
// already holds one of the names raises error 457 at that row, with the rows before it already
// added.
void MSweep::ParamCatalogueCreate(CSweepParams& params) {
  for (const SweepValueRow& row : SweepValueRows())
    params.CreateParam(row.name, row.number, row.group, row.type, row.unitsType);
}

int32_t MSweep::CatalogueSize() { return static_cast<int32_t>(SweepValueRows().size()); }

}  // namespace velmoraui
