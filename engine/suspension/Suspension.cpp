// The suspension data module: its properties with their position and unit rules, the component
// names and their pending-read flags, the owned strut, steering and inventory objects, the
// component read and the refresh that copies the setup into the struts.
#include "suspension/Suspension.h"

#include <typeinfo>
#include <utility>
#include <vector>

#include <sys/stat.h>

#include "external/ComponentEnvironment.h"
#include "foundation/EngineErrors.h"
#include "foundation/EngineLibrary.h"
#include "foundation/MLibDataClass.h"
#include "foundation/MServices.h"
#include "platform/Error.h"
#include "platform/Files.h"
#include "suspension/CDSusStrut.h"
#include "suspension/SuspBumpRubber.h"
#include "suspension/SuspInventory.h"
#include "suspension/SuspSteering.h"
#include "suspension/SuspVariable.h"

namespace velmora {

namespace {

// Raised for a wrong stiffness axis as well as a wrong position: ForceStiffness and MomentAxle
// both end here, so the message speaks of the position even when the axis was at fault.
[[noreturn]] void RaiseInvalidPosition() {
  platform::Raise(platform::err::kInvalidPropertyArrayIndex, kApplicationName,
                  "Invalid position argument");
}

bool IsAxle(int32_t p) noexcept { return p == ePosF || p == ePosR; }
// Relies on the four corner positions being consecutive, as do the loops below that run from
// ePosFL to ePosRR.
bool IsCorner(int32_t p) noexcept { return p >= ePosFL && p <= ePosRR; }
bool IsForceAxis(int32_t a) noexcept { return a >= 0 && a <= 2; }
constexpr int32_t kMomentAxis = 5;

// Does no range check. A negative position would turn into a huge index, so callers test the
// position first or take it from a loop over known positions.
std::size_t Index(int32_t p) noexcept { return static_cast<std::size_t>(p); }

void RequireCorner(int32_t p) {
  if (!IsCorner(p)) RaiseInvalidPosition();
}
// Wider than RequireCorner: bump rubbers belong to axle struts as well as corner struts, while
// geometry belongs to corners alone.
void RequireStrutPosition(int32_t p) {
  if (!positions::AxleOrCorner(p)) RaiseInvalidPosition();
}

// The moment's stiffnesses are asked for with axis 5: the axle, once the axis is checked.
int32_t MomentAxle(int32_t axis, int32_t p) {
  // Axis 5 is the one value accepted here, so an axis such as 0, which is valid for the force
  // stiffnesses, raises for a moment.
  if (axis != kMomentAxis) RaiseInvalidPosition();
  // The position is handed back as it came; only the axis has been tested at this point.
  return p;
}

// An axle's force stiffness of axis 0, 1 or 2, as held.
template <class Table>
auto& ForceStiffness(Table& table, int32_t axis, int32_t p) {
  // Both tests come before the casts to an index, so axis -1 raises instead of reaching far
  // outside the table. The return type follows the table, so a const table gives a read-only
  // reference and a mutable one can be written through.
  if (!IsForceAxis(axis) || !IsAxle(p)) RaiseInvalidPosition();
  return table[static_cast<std::size_t>(axis)][Index(p)];
}

double ForceStiffnessOut(const UnitsConverter& units, const Suspension::AxisTable& table, int32_t axis, int32_t p,
                         int32_t unit) {
  return Suspension::kStiffnessForceUnits.Out(units, ForceStiffness(table, axis, p), unit);
}

void SetForceStiffness(const UnitsConverter& units, Suspension::AxisTable& table, int32_t axis, int32_t p, double value,
                       int32_t unit) {
  // The reference is taken first, so a bad axis or position raises while the table still holds its
  // old value.
  double& held = ForceStiffness(table, axis, p);  // checked before anything is converted
  held = Suspension::kStiffnessForceUnits.In(units, value, unit);
}

}  // namespace

// The members as constructed are what ResetData gives them: the parts are made once.
Suspension::Suspension() {
  MakeParts();
  InitialiseConstructed();
}

// Makes an object that is only to have a text read into it or to be compared with. It takes its
// initial snapshot without the full initialisation of the default constructor, and its struts are
// made with the ComponentsWhenAsked tag.
Suspension::Suspension(ReadTarget) {
  MakeParts(true);
  TakeInitialSnapshot();
}

// Defined here because the includes above complete the strut, steering and inventory types, which
// a smart pointer needs in order to delete them.
Suspension::~Suspension() = default;

// Replaces every strut, the steering object and the inventory with new ones. References taken
// earlier from Strut, BumpRubber or SuspVariable do not lead to the new objects and must be
// fetched again.
void Suspension::MakeParts(bool readTarget) {
  for (int32_t p = ePosF; p <= ePosRR; ++p) {
    struts_[Index(p)] = readTarget ? std::make_unique<CDSusStrut>(CDSusStrut::ComponentsWhenAsked{})
                                   : std::make_unique<CDSusStrut>();
    // A strut's position equals its index in struts_. The loop also makes one for ePosT, so no
    // entry in the range is null, although the component loops skip that position.
    struts_[Index(p)]->SetPosition(p);
  }
  steering_ = std::make_unique<SuspSteering>();
  inventory_ = std::make_unique<velmora::SuspInventory>();
}

void Suspension::ResetData() {
  // The inventory name is emptied through its setter, so that a name that was set marks the inventory.
  const bool hadInventory = !data_.suspInventoryComponentName.empty();
  // Puts data_ back to its defaults, which is why the inventory name had to be tested before this
  // call.
  Component<Suspension>::ResetData();
  if (hadInventory) suspInventoryChanged_ = true;
  antiRollFixed_ = 0;
  arbTorsionalRateInUse_ = {};
  // MakeParts below gives every corner new geometry, so no corner holds converted, unwritten
  // tables any longer.
  suspVariableUnsaved_ = {};
  MakeParts();
}

std::unique_ptr<DataComponent> Suspension::NewObject() const {
  // An object to read a text into or to compare with needs no refresh: nothing it would build is taken.
  std::unique_ptr<Suspension> fresh(ParseTargetScope::Active() ? new Suspension(ReadTarget{}) : new Suspension());
  // The new object must read under the same settings as this one. In particular,
  // holdComponentsRead_ decides in ReadSubComponents whether the component files are read at once
  // or left waiting.
  fresh->conversionChassis_ = conversionChassis_;
  fresh->extGeneric_ = extGeneric_;
  fresh->holdComponentsRead_ = holdComponentsRead_;
  // A copy reads the components still to be read, from the same project folder.
  fresh->SetEnvironment(WiredEnvironment());
  return fresh;
}

// Either reads the marked components now and records which files they came from, or leaves them
// marked. The second case still stores a ReadSources, so that a later TakesKeptRead can tell a
// held read from no read.
void Suspension::ReadSubComponents() {
  if (!holdComponentsRead_) {
    ComponentsRead(true);
  } else {
    auto sources = std::make_shared<ReadSources>();
    // A held read opened no component file, so TakesKeptRead can accept it without comparing any
    // paths or bytes.
    sources->componentsHeld = true;
    readSources_ = std::move(sources);
  }
  // Tells TakeData that this object comes from a file read, so its components are taken over
  // instead of names being compared. It is not reached when ComponentsRead raises.
  componentsLoaded_ = true;
}

bool Suspension::ReadIsKeepable() const {
  // Without recorded sources a later read has nothing to compare. The complete flag is false as
  // soon as one component was read without its bytes being known, as happens for a named
  // inventory.
  if (readSources_ == nullptr || !readSources_->complete) return false;
  // Converted tables of an older file were read from table files and the folder's listing.
  for (const bool unsaved : suspVariableUnsaved_)
    if (unsaved) return false;
  return true;
}

// Decides whether a kept read still gives what reading anew would give. The hold setting and the
// project folder must match, every title must still lead to the same path, and every file must
// hold the same bytes. Files are read again for this but not interpreted.
bool Suspension::TakesKeptRead(const DataComponent& kept) const {
  const ReadSources* sources = static_cast<const Suspension&>(kept).readSources_.get();
  if (sources == nullptr || sources->componentsHeld != holdComponentsRead_) return false;
  if (sources->componentsHeld) return true;
  if (wired::ProjectFolder(WiredEnvironment()) != sources->folder) return false;
  try {
    std::string bytes;
    struct stat st {};
    for (const ReadSources::File& file : sources->files) {
      // The title is resolved again because a path that was right at the time of the kept read may
      // no longer be the one the title leads to.
      if (MLibDataClass::ComponentFilePath(sources->folder, file.title, file.extension) != file.path) return false;
      if (!platform::ReadFileBytes(file.path, bytes, st) || bytes != file.bytes) return false;
    }
  } catch (...) {
    // An error while resolving or reading a file counts as a mismatch and does not pass on to the
    // caller.
    return false;
  }
  return true;
}

namespace {

/// A new component, as a strut makes one, that took the read of `read` and was refreshed, as
/// MLibDataClass::LoadComponentAsRead gives a component the read of another.
template <class C>
std::shared_ptr<C> ComponentTakingReadOf(const C& read) {
  auto component = std::make_shared<C>();
  component->TakeReadOf(read);
  // Taking a read brings over data, not what is derived from it. For geometry, Refresh builds the
  // left and right steering tables that the steer angle lookups use.
  component->Refresh();
  return component;
}

}  // namespace

// Gives this object the content of a kept read while both stay independent: each strut stays in
// place and receives newly made components, so a later edit here does not reach the kept object.
void Suspension::CopyData(const DataComponent& other) {
  const auto& o = static_cast<const Suspension&>(other);
  Component<Suspension>::CopyData(other);
  {
    // No inventory was read (ReadIsKeepable): the read left the new one its object made to be read into.
    const ParseTargetScope scope;
    inventory_ = std::make_unique<velmora::SuspInventory>();
  }
  for (int32_t p = ePosF; p <= ePosRR; ++p) {
    // ePosT lies inside the range from ePosF to ePosRR but is neither an axle nor a corner, and
    // ComponentsRead never loads anything for it.
    if (p == ePosT) continue;
    CDSusStrut& strut = *struts_[Index(p)];
    const CDSusStrut& from = *o.struts_[Index(p)];
    strut.SetBumpRubber(ComponentTakingReadOf(from.BumpRubber()));
    if (IsCorner(p)) strut.SetSuspVariable(ComponentTakingReadOf(from.SuspVariable()));
  }
  // The marks come along too, so a component that was still waiting in the other object, such as
  // geometry under fixed characteristics, also waits here.
  suspInventoryChanged_ = o.suspInventoryChanged_;
  bumpRubberChanged_ = o.bumpRubberChanged_;
  suspVariableChanged_ = o.suspVariableChanged_;
  suspVariableUnsaved_ = o.suspVariableUnsaved_;
  // Both objects point to the same record. This is possible because ComponentsRead fills a new
  // ReadSources and stores it when done, and never alters one already stored.
  readSources_ = o.readSources_;
}

// Handles two kinds of source. An object from a file read hands over its components and their
// marks; one from a text brings names only, and each name that differs from the one held before
// marks its component for ComponentsRead.
void Suspension::TakeData(DataComponent&& other) {
  auto& o = static_cast<Suspension&>(other);
  // The old names must be copied now, since the base call overwrites data_ and the comparisons
  // below need both sets.
  const Data before = data_;
  Component<Suspension>::TakeData(std::move(other));
  if (o.componentsLoaded_) {
    // A file read: the components as the read left them, those that wait still marked.
    inventory_ = std::move(o.inventory_);
    for (int32_t p = ePosF; p <= ePosRR; ++p) {
      if (p == ePosT) continue;
      struts_[Index(p)]->TakeComponents(*o.struts_[Index(p)]);
    }
    suspInventoryChanged_ = o.suspInventoryChanged_;
    bumpRubberChanged_ = o.bumpRubberChanged_;
    suspVariableChanged_ = o.suspVariableChanged_;
    suspVariableUnsaved_ = o.suspVariableUnsaved_;
    readSources_ = std::move(o.readSources_);
    // The marks taken from the read already say what is still waiting. Comparing names as well
    // would mark components that have just been loaded.
    return;
  }
  // A text: a changed name marks its component for reading, as its setter does; geometry converted
  // from older tables comes along in memory.
  if (data_.suspInventoryComponentName != before.suspInventoryComponentName) suspInventoryChanged_ = true;
  for (int32_t p = ePosF; p <= ePosRR; ++p) {
    if (p == ePosT) continue;
    if (data_.bumpRubberComponentName[Index(p)] != before.bumpRubberComponentName[Index(p)]) bumpRubberChanged_[Index(p)] = true;
    if (!IsCorner(p)) continue;
    if (o.suspVariableUnsaved_[Index(p)]) {
      // Converted geometry exists in memory and not yet in a file, so the object itself is shared
      // with this strut instead of being read by name.
      struts_[Index(p)]->SetSuspVariable(o.struts_[Index(p)]->SharedSuspVariable());
      // Clearing the mark keeps the next ComponentsRead from loading a file over the converted
      // geometry.
      suspVariableChanged_[Index(p)] = false;
      suspVariableUnsaved_[Index(p)] = true;
    } else if (data_.suspVariableComponentName[Index(p)] != before.suspVariableComponentName[Index(p)]) {
      suspVariableChanged_[Index(p)] = true;
      // The geometry in the strut belongs to the old name, so it no longer counts as the unsaved
      // tables of the new one.
      suspVariableUnsaved_[Index(p)] = false;
    }
  }
}

// --- properties ---------------------------------------------------------------------------------

double Suspension::VelocityRatioFixed(int32_t anPosition) const { return kVelocityRatioFixed.Held(data_, anPosition); }

void Suspension::SetVelocityRatioFixed(int32_t anPosition, double value) {
  kVelocityRatioFixed.SetHeld(data_, anPosition, value);
}

double Suspension::RollCentreHeightRef(int32_t anPosition, int32_t aeUnitsName) const {
  return kRollCentreHeightRef.Get(data_, anPosition, Units(), aeUnitsName);
}

void Suspension::SetRollCentreHeightRef(int32_t anPosition, double value, int32_t aeUnitsName) {
  kRollCentreHeightRef.Set(data_, anPosition, value, Units(), aeUnitsName);
}

const std::string& Suspension::ARBName(int32_t anPosition) const { return kARBName.Held(data_, anPosition); }

// The name matters only while an inventory is named; Refresh then looks the bar up by it and uses
// the item's value in place of the held torsional rate.
void Suspension::SetARBName(int32_t anPosition, std::string value) { kARBName.SetHeld(data_, anPosition, std::move(value)); }

// Both ARBRate accessors raise whatever their arguments are. ARBTorsionalRate is the property that
// holds a value.
double Suspension::ARBRate(int32_t, int32_t) const {
  platform::Raise(platform::err::kInvalidPropertyValue, kApplicationName,
                  "Suspension.ARBRate no longer supported");
}

void Suspension::SetARBRate(int32_t, double, int32_t) {
  platform::Raise(platform::err::kInvalidPropertyValue, kApplicationName,
                  "Suspension.ARBRate no longer supported");
}

double Suspension::ARBRatio(int32_t anPosition, int32_t aeUnitsName) const {
  return kARBRatio.Get(data_, anPosition, Units(), aeUnitsName);
}

void Suspension::SetARBRatio(int32_t anPosition, double value, int32_t aeUnitsName) {
  kARBRatio.Set(data_, anPosition, value, Units(), aeUnitsName);
}

double Suspension::ARBTorsionalRate(int32_t anPosition, int32_t aeUnitsName) const {
  return kARBTorsionalRate.Get(data_, anPosition, Units(), aeUnitsName);
}

// Changes the held rate only. ARBTorsionalRateInUse follows at the next Refresh, and only if no
// inventory is named.
void Suspension::SetARBTorsionalRate(int32_t anPosition, double value, int32_t aeUnitsName) {
  kARBTorsionalRate.Set(data_, anPosition, value, Units(), aeUnitsName);
}

double Suspension::BumpTravel(int32_t anPosition, int32_t aeUnitsName) const {
  return kBumpTravel.Get(data_, anPosition, Units(), aeUnitsName);
}

// Like the other setters of this section, this writes to data_ alone. The strut keeps its earlier
// bump travel until Refresh copies the new one.
void Suspension::SetBumpTravel(int32_t anPosition, double value, int32_t aeUnitsName) {
  kBumpTravel.Set(data_, anPosition, value, Units(), aeUnitsName);
}

double Suspension::DroopTravel(int32_t anPosition, int32_t aeUnitsName) const {
  return kDroopTravel.Get(data_, anPosition, Units(), aeUnitsName);
}

void Suspension::SetDroopTravel(int32_t anPosition, double value, int32_t aeUnitsName) {
  kDroopTravel.Set(data_, anPosition, value, Units(), aeUnitsName);
}

double Suspension::SpringRate(int32_t anPosition, int32_t aeUnitsName) const {
  return kSpringRate.Get(data_, anPosition, Units(), aeUnitsName);
}

// The held rate reaches the strut when no inventory is named. With an inventory, Refresh takes the
// rate of the item called SpringName, and this value is kept but not used.
void Suspension::SetSpringRate(int32_t anPosition, double value, int32_t aeUnitsName) {
  kSpringRate.Set(data_, anPosition, value, Units(), aeUnitsName);
}

const std::string& Suspension::SpringName(int32_t anPosition) const { return kSpringName.Held(data_, anPosition); }

void Suspension::SetSpringName(int32_t anPosition, std::string value) {
  kSpringName.SetHeld(data_, anPosition, std::move(value));
}

double Suspension::StrutLengthSetup(int32_t anPosition, int32_t aeUnitsName) const {
  return kStrutLengthSetup.Get(data_, anPosition, Units(), aeUnitsName);
}

void Suspension::SetStrutLengthSetup(int32_t anPosition, double value, int32_t aeUnitsName) {
  kStrutLengthSetup.Set(data_, anPosition, value, Units(), aeUnitsName);
}

double Suspension::CamberSetup(int32_t anPosition) const { return kCamberSetup.Held(data_, anPosition); }

void Suspension::SetCamberSetup(int32_t anPosition, double value) { kCamberSetup.SetHeld(data_, anPosition, value); }

double Suspension::DamperPreload(int32_t anPosition, int32_t aeUnitsName) const {
  return kDamperPreload.Get(data_, anPosition, Units(), aeUnitsName);
}

// Refresh passes the preloads to the corner struts only; an axle's strut is not given one there.
void Suspension::SetDamperPreload(int32_t anPosition, double value, int32_t aeUnitsName) {
  kDamperPreload.Set(data_, anPosition, value, Units(), aeUnitsName);
}

double Suspension::SpringPreload(int32_t anPosition, int32_t aeUnitsName) const {
  return kSpringPreload.Get(data_, anPosition, Units(), aeUnitsName);
}

void Suspension::SetSpringPreload(int32_t anPosition, double value, int32_t aeUnitsName) {
  kSpringPreload.Set(data_, anPosition, value, Units(), aeUnitsName);
}

double Suspension::VerticalInstallationRate(int32_t anPosition, int32_t aeUnitsName) const {
  return kVerticalInstallationRate.Get(data_, anPosition, Units(), aeUnitsName);
}

void Suspension::SetVerticalInstallationRate(int32_t anPosition, double value, int32_t aeUnitsName) {
  kVerticalInstallationRate.Set(data_, anPosition, value, Units(), aeUnitsName);
}

double Suspension::RideHeightSetup(int32_t anPosition, int32_t aeUnitsName) const {
  return kRideHeightSetup.Get(data_, anPosition, Units(), aeUnitsName);
}

void Suspension::SetRideHeightSetup(int32_t anPosition, double value, int32_t aeUnitsName) {
  kRideHeightSetup.Set(data_, anPosition, value, Units(), aeUnitsName);
}

double Suspension::DroopGapCentre(int32_t anPosition, int32_t aeUnitsName) const {
  return kDroopGapCentre.Get(data_, anPosition, Units(), aeUnitsName);
}

void Suspension::SetDroopGapCentre(int32_t anPosition, double value, int32_t aeUnitsName) {
  kDroopGapCentre.Set(data_, anPosition, value, Units(), aeUnitsName);
}

double Suspension::CamberStiffnessForce(int32_t anAxis, int32_t anPosition, int32_t aeUnitsName) const {
  return ForceStiffnessOut(Units(), data_.camberStiffnessForce, anAxis, anPosition, aeUnitsName);
}

void Suspension::SetCamberStiffnessForce(int32_t anAxis, int32_t anPosition, double value, int32_t aeUnitsName) {
  SetForceStiffness(Units(), data_.camberStiffnessForce, anAxis, anPosition, value, aeUnitsName);
}

// A call with axis 5 and an axle reads the moment stiffness; axes 0 to 2 belong to
// CamberStiffnessForce and raise here.
double Suspension::CamberStiffnessMoment(int32_t anAxis, int32_t anPosition, int32_t aeUnitsName) const {
  return kCamberStiffnessMoment.Get(data_, MomentAxle(anAxis, anPosition), Units(), aeUnitsName);
}

void Suspension::SetCamberStiffnessMoment(int32_t anAxis, int32_t anPosition, double value, int32_t aeUnitsName) {
  kCamberStiffnessMoment.Set(data_, MomentAxle(anAxis, anPosition), value, Units(), aeUnitsName);
}

double Suspension::ToeStiffnessForce(int32_t anAxis, int32_t anPosition, int32_t aeUnitsName) const {
  return ForceStiffnessOut(Units(), data_.toeStiffnessForce, anAxis, anPosition, aeUnitsName);
}

void Suspension::SetToeStiffnessForce(int32_t anAxis, int32_t anPosition, double value, int32_t aeUnitsName) {
  SetForceStiffness(Units(), data_.toeStiffnessForce, anAxis, anPosition, value, aeUnitsName);
}

double Suspension::ToeStiffnessMoment(int32_t anAxis, int32_t anPosition, int32_t aeUnitsName) const {
  return kToeStiffnessMoment.Get(data_, MomentAxle(anAxis, anPosition), Units(), aeUnitsName);
}

void Suspension::SetToeStiffnessMoment(int32_t anAxis, int32_t anPosition, double value, int32_t aeUnitsName) {
  kToeStiffnessMoment.Set(data_, MomentAxle(anAxis, anPosition), value, Units(), aeUnitsName);
}

double Suspension::RackRatio(int32_t aeUnitsName) const { return kRackRatio.Get(data_, Units(), aeUnitsName); }

void Suspension::SetRackRatio(double value, int32_t aeUnitsName) { kRackRatio.Set(data_, value, Units(), aeUnitsName); }

// --- components ---------------------------------------------------------------------------------

const std::string& Suspension::BumpRubberComponentName(int32_t anPosition) const {
  RequireStrutPosition(anPosition);
  return data_.bumpRubberComponentName[Index(anPosition)];
}

void Suspension::SetBumpRubberComponentName(int32_t anPosition, const std::string& value) {
  RequireStrutPosition(anPosition);
  // Titles are file names and compare as the file system does: a change of letter case is a change.
  if (value == data_.bumpRubberComponentName[Index(anPosition)]) return;
  // The comparison above uses the title as given, before this step. A title that BlankIfNone
  // empties therefore still marks the component when the held name was already empty, and the read
  // then sets it to its defaults.
  data_.bumpRubberComponentName[Index(anPosition)] = MServices::BlankIfNone(value);
  // Only marks: the strut keeps its present bump rubber until ComponentsRead runs, normally
  // through Refresh.
  bumpRubberChanged_[Index(anPosition)] = true;
}

const std::string& Suspension::SuspVariableComponentName(int32_t anPosition) const {
  RequireCorner(anPosition);
  return data_.suspVariableComponentName[Index(anPosition)];
}

void Suspension::SetSuspVariableComponentName(int32_t anPosition, const std::string& value) {
  RequireCorner(anPosition);
  if (value == data_.suspVariableComponentName[Index(anPosition)]) return;
  data_.suspVariableComponentName[Index(anPosition)] = MServices::BlankIfNone(value);
  suspVariableChanged_[Index(anPosition)] = true;
  suspVariableUnsaved_[Index(anPosition)] = false;  // the name no longer names the converted geometry
}

void Suspension::SetSuspInventoryComponentName(const std::string& value) {
  if (value == data_.suspInventoryComponentName) return;
  data_.suspInventoryComponentName = MServices::BlankIfNone(value);
  suspInventoryChanged_ = true;
}

SuspBumpRubber& Suspension::BumpRubber(int32_t anPosition) const {
  RequireStrutPosition(anPosition);
  return struts_[Index(anPosition)]->BumpRubber();
}

// Inside the class this member hides the type of the same name, so other members write
// velmora::SuspVariable when they mean the type.
SuspVariable& Suspension::SuspVariable(int32_t anPosition) const {
  RequireCorner(anPosition);
  return struts_[Index(anPosition)]->SuspVariable();
}

// Takes ownership. A null argument gives an empty inventory instead, which keeps inventory_ usable
// for Refresh and CloneAll, as both dereference it without a test. The component name is left as
// it is.
void Suspension::SetSuspInventory(std::unique_ptr<velmora::SuspInventory> inventory) {
  inventory_ = inventory ? std::move(inventory) : std::make_unique<velmora::SuspInventory>();
}

// Goes by the name, since an inventory object exists even when none is named. BlankIfNone is
// applied again because a name read from a text enters data_ without passing through the setter.
bool Suspension::HasSuspInventory() const { return !MServices::BlankIfNone(data_.suspInventoryComponentName).empty(); }

bool Suspension::SuspVariableUnsaved(int32_t anPosition) const {
  if (!IsCorner(anPosition)) platform::RaiseSubscriptOutOfRange();
  return suspVariableUnsaved_[Index(anPosition)];
}

// Accepts the whole range from ePosF to ePosRR, including ePosT, unlike the component accessors
// above.
CDSusStrut& Suspension::Strut(int32_t anPosition) const {
  if (anPosition < ePosF || anPosition > ePosRR) RaiseInvalidPosition();
  return *struts_[Index(anPosition)];
}

bool Suspension::BumpRubberChanged(int32_t anPosition) const {
  if (anPosition < ePosF || anPosition > ePosRR) platform::RaiseSubscriptOutOfRange();
  return bumpRubberChanged_[Index(anPosition)];
}

// Setting the mark makes the next ComponentsRead load the file again although its name has not
// changed; clearing it keeps the component now in the strut.
void Suspension::SetBumpRubberChanged(int32_t anPosition, bool value) {
  if (anPosition < ePosF || anPosition > ePosRR) platform::RaiseSubscriptOutOfRange();
  bumpRubberChanged_[Index(anPosition)] = value;
}

bool Suspension::SuspVariableChanged(int32_t anPosition) const {
  if (!IsCorner(anPosition)) platform::RaiseSubscriptOutOfRange();
  return suspVariableChanged_[Index(anPosition)];
}

void Suspension::SetSuspVariableChanged(int32_t anPosition, bool value) {
  if (!IsCorner(anPosition)) platform::RaiseSubscriptOutOfRange();
  suspVariableChanged_[Index(anPosition)] = value;
}

double Suspension::CamberSetupOffset(int32_t anPosition) const {
  if (!IsCorner(anPosition)) platform::RaiseSubscriptOutOfRange();
  return camberSetupOffset_[Index(anPosition)];
}

// The rate as the last Refresh chose it, from the inventory or from the held value. It is zero
// after a reset until Refresh runs.
double Suspension::ARBTorsionalRateInUse(int32_t anPosition) const {
  if (!IsAxle(anPosition)) platform::RaiseSubscriptOutOfRange();
  return arbTorsionalRateInUse_[Index(anPosition)];
}

// Loads every marked component and clears its mark. Failures are collected along the way and
// raised as one error at the end, so one bad file does not stop the others from being read. With
// shareReads, files are reused between components and recorded for TakesKeptRead.
void Suspension::ComponentsRead(bool shareReads) {
  const std::string folder = wired::ProjectFolder(WiredEnvironment());
  std::string failures;
  // What a freshly read suspension read, for the kept copies of its read.
  std::shared_ptr<ReadSources> sources;
  if (shareReads) {
    sources = std::make_shared<ReadSources>();
    sources->folder = folder;
  }
  // The files read so far with the component that took each (corners and axles often share one).
  std::vector<std::pair<std::string, const DataComponent*>> taken;
  // One component: a bare file title in the project folder, an empty title giving a default component.
  // Each failure's line names the field of the suspension file that names the component.
  const auto fail = [&](std::string line, const std::string& field) {
    // The trailing carriage return is removed so that the field name ends up on the same line as
    // the problem; a new one is then added after it.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    failures += line + " (field \"" + field + "\")\r";
  };
  const auto load = [&](const std::string& title, const char* extension, DataComponent& component,
                        const std::string& label, const std::string& field) {
    std::string problem;
    if (title.empty()) {
      // An empty title is no failure: the component goes back to its defaults, and no file is
      // recorded for it.
      component.Initialise();
      return;
    }
    std::string path;
    try {
      path = MLibDataClass::ComponentFilePath(folder, title, extension);
    } catch (...) {
      fail("\t" + label + " file = " + folder + title + "." + extension, field);
      return;
    }
    if (shareReads) {
      for (const auto& [file, read] : taken) {
        // The type is compared as well as the path, because a read can only be handed to a
        // component of the same class.
        if (file != path || typeid(*read) != typeid(component)) continue;
        // The file is not recorded again here, since the component that first read it already did
        // so.
        if (!MLibDataClass::LoadComponentAsRead(path, *read, component, label, problem)) fail(problem, field);
        return;
      }
    }
    // The geometry and bump rubber reads depend on nothing the new component holds (its position is not
    // read): those of an earlier suspension's components as made are taken while their files keep their
    // bytes. The inventory is read once anyway.
    const bool keep = shareReads && &component != inventory_.get();
    std::string bytes;
    // The inventory goes through LoadComponent, which is not given the bytes string. It stays
    // empty, so the test below marks a read with a named inventory as incomplete, and
    // ReadIsKeepable refuses it.
    if (!(keep ? MLibDataClass::LoadComponentKeepingReads(path, component, label, problem, &bytes)
               : MLibDataClass::LoadComponent(path, component, label, problem))) {
      fail(problem, field);
      return;
    }
    if (sources != nullptr) {
      if (bytes.empty()) sources->complete = false;  // not known to be of bytes that can be looked at again
      else sources->files.push_back({title, extension, path, std::move(bytes)});
    }
    // Reached only after a successful load, so a component whose read failed is never used as the
    // source for another.
    if (shareReads && !MLibDataClass::IsNoneFile(path)) taken.emplace_back(path, &component);
  };

  if (suspInventoryChanged_) {
    load(data_.suspInventoryComponentName, "sin", *inventory_, "Suspension Inventory", "SUSP INVENTORY FILE");
    // Cleared whether or not the load succeeded, because load notes a failure instead of raising
    // it. The same title is tried again only once something sets the mark anew.
    suspInventoryChanged_ = false;
  }
  for (int32_t corner = ePosFL; corner <= ePosRR; ++corner) {
    CDSusStrut& strut = *struts_[Index(corner)];
    if (bumpRubberChanged_[Index(corner)]) {
      load(data_.bumpRubberComponentName[Index(corner)], "rub", strut.BumpRubber(),
           MLibDataClass::PositionName(corner, false) + " Bump Rubber", "BUMP RUBBER FILE " + std::to_string(corner));
      bumpRubberChanged_[Index(corner)] = false;
    }
    // With fixed characteristics the geometry waits until the tables are switched on.
    if (!data_.isFixedCharacteristics && suspVariableChanged_[Index(corner)]) {
      // The label is the same for all four corners, so the number in the field name is what tells
      // the reader of an error message which corner is meant.
      load(data_.suspVariableComponentName[Index(corner)], "svr", strut.SuspVariable(), "Susp Variable",
           "SUSPVAR FILE " + std::to_string(corner));
      suspVariableChanged_[Index(corner)] = false;
      // The strut's geometry now comes from the named file, so there is nothing converted left to
      // write.
      suspVariableUnsaved_[Index(corner)] = false;
    }
  }
  for (int32_t axle = ePosF; axle <= ePosR; ++axle) {
    if (bumpRubberChanged_[Index(axle)]) {
      load(data_.bumpRubberComponentName[Index(axle)], "rub", struts_[Index(axle)]->BumpRubber(),
           MLibDataClass::PositionName(axle, false) + " Bump Rubber", "BUMP RUBBER FILE " + std::to_string(axle));
      bumpRubberChanged_[Index(axle)] = false;
    }
  }
  if (sources != nullptr) readSources_ = std::move(sources);
  if (!failures.empty()) {
    // Raised after all marks were handled: components that could be read are already in their
    // struts and stay there.
    platform::Raise(err::kComponentFilesUnreadable, "Suspension.ComponentsRead",
                    MLibDataClass::ComponentReadProblemsMessage("Suspension", failures));
  }
}

// --- copies and changes -----------------------------------------------------------------------

std::unique_ptr<DataComponent> Suspension::CloneComponent() const {
  // Copies the suspension through its text and lets the copy read what is still waiting.
  // Components already loaded here are not carried over; CloneAll adds those.
  std::unique_ptr<DataComponent> made = NewObject();
  auto& copy = static_cast<Suspension&>(*made);
  // NewObject passed on the hold setting. It is lifted here because Refresh would otherwise skip
  // ComponentsRead in the copy.
  copy.holdComponentsRead_ = false;
  try {
    copy.SetState(State());
  } catch (...) {
  }
  // The components still to be read are read by the copy; those read here are not copied.
  copy.bumpRubberChanged_ = bumpRubberChanged_;
  // The marks are assigned whole, replacing any that setting the state left behind, and this must
  // happen before the Refresh below acts on them.
  copy.suspVariableChanged_ = suspVariableChanged_;
  copy.suspInventoryChanged_ = suspInventoryChanged_;
  try {
    copy.Refresh();
  } catch (...) {
  }
  try {
    // Comes last so that the steps before it cannot change the dirty state the copy ends up with.
    copy.SetIsDirty(IsDirty());
  } catch (...) {
  }
  return made;
}

// Builds on CloneComponent and then gives the copy its own clones of the inventory, all six bump
// rubbers and the four geometries, so no component is shared with this object.
std::unique_ptr<Suspension> Suspension::CloneAll() const {
  std::unique_ptr<Suspension> copy(static_cast<Suspension*>(CloneComponent().release()));
  copy->SetSuspInventory(inventory_->Clone());
  for (int32_t p : {ePosFL, ePosFR, ePosRL, ePosRR, ePosF, ePosR})
    copy->struts_[Index(p)]->SetBumpRubber(std::shared_ptr<SuspBumpRubber>(struts_[Index(p)]->BumpRubber().Clone()));
  for (int32_t c = ePosFL; c <= ePosRR; ++c)
    copy->struts_[Index(c)]->SetSuspVariable(std::shared_ptr<velmora::SuspVariable>(struts_[Index(c)]->SuspVariable().Clone()));
  // The converted geometry was cloned just above, so the marks saying it is not yet in a file go
  // with it.
  copy->suspVariableUnsaved_ = suspVariableUnsaved_;
  // Brings the struts and steering tables in line with the clones. The Refresh inside
  // CloneComponent already dealt with the read marks, so components loaded there are not read
  // again over their clones.
  copy->Refresh();
  copy->SetIsDirty(IsDirty());
  return copy;
}

// Appends to asStatus without clearing it. The result tells of components only: when just the
// module itself is dirty, its line is added and the function still returns false.
bool Suspension::ListDirtyComponents(std::string& asStatus) const {
  if (IsDirty()) asStatus += "Suspension Module\r\n";
  bool any = false;
  for (int32_t p : {ePosF, ePosR, ePosFL, ePosFR, ePosRL, ePosRR}) {
    if (!struts_[Index(p)]->BumpRubber().IsDirty()) continue;
    asStatus += MLibDataClass::PositionName(p, false) + " BumpRubber Component\r\n";
    any = true;
  }
  // With fixed characteristics the geometry tables are not in use, so their dirty state is not
  // reported.
  if (!data_.isFixedCharacteristics) {
    for (int32_t c = ePosFL; c <= ePosRR; ++c) {
      if (!struts_[Index(c)]->SuspVariable().IsDirty()) continue;
      asStatus += MLibDataClass::PositionName(c, false) + " SuspVariable Component\r\n";
      any = true;
    }
  }
  return any;
}

void Suspension::Refresh() {
  // Must come first, since the spring and bar values below may come from an inventory that is
  // still waiting to be read. If a read raises, the struts keep their earlier values.
  if (!holdComponentsRead_) ComponentsRead();
  const bool inventory = HasSuspInventory();
  // With an inventory named, the held rate is never a fallback: a corner holding a rate of 200
  // with a spring name the inventory does not know gets 0.
  const auto springRateOf = [&](int32_t p) {
    if (!inventory) return data_.springRate[Index(p)];
    const InventoryItem* item = inventory_->FindSpringItem(data_.springName[Index(p)]);
    return item != nullptr ? item->Value() : 0.0;
  };
  for (int32_t corner = ePosFL; corner <= ePosRR; ++corner) {
    CDSusStrut& strut = *struts_[Index(corner)];
    // The values go from data_ to the strut as held, without unit conversion; the unit arguments
    // of the properties apply only to their callers.
    strut.SetBumpTravel(data_.bumpTravel[Index(corner)]);
    strut.SetDroopTravel(data_.droopTravel[Index(corner)]);
    strut.SetSpringRate(springRateOf(corner));
    strut.SetDamperPreload(data_.damperPreload[Index(corner)]);
    strut.SetSpringPreload(data_.springPreload[Index(corner)]);
    strut.SetRideHeightSetup(data_.rideHeightSetup[Index(corner)]);
    strut.SetStrutLengthSetup(data_.strutLengthSetup[Index(corner)]);
    strut.SetIsFixedCharacteristics(data_.isFixedCharacteristics);
  }
  // Axle struts receive fewer values than corners: no preloads and no ride height.
  for (int32_t axle = ePosF; axle <= ePosR; ++axle) {
    CDSusStrut& strut = *struts_[Index(axle)];
    strut.SetBumpTravel(data_.bumpTravel[Index(axle)]);
    strut.SetDroopTravel(data_.droopTravel[Index(axle)]);
    strut.SetSpringRate(springRateOf(axle));
    strut.SetStrutLengthSetup(data_.strutLengthSetup[Index(axle)]);
    strut.SetIsFixedCharacteristics(true);  // an axle's centre element always works with its fixed ratio
    if (inventory) {
      const InventoryItem* bar = inventory_->FindARBItem(data_.arbName[Index(axle)]);
      // As with springs, a bar name missing from the inventory gives a rate of 0 and not the held
      // torsional rate.
      arbTorsionalRateInUse_[Index(axle)] = bar != nullptr ? bar->Value() : 0.0;
    } else {
      arbTorsionalRateInUse_[Index(axle)] = data_.arbTorsionalRate[Index(axle)];
    }
  }
  // Runs last because it is handed the whole suspension, whose struts should by then hold the
  // current setup and components.
  steering_->BuildSteeringTables(*this);
}

}  // namespace velmora
