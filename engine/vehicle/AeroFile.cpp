// The aero module's component side: the ".aro" file ("AERO 2.1" written, "AERO 2.0" read) naming its
// two component files, cloning with the components, comparison, dirtiness and validation, each
// handed to the external aero model while it is in use.
#include <algorithm>
#include <utility>

#include "external/ExternalLibraries.h"
#include "external/ComponentEnvironment.h"
#include "foundation/FieldIndex.h"
#include "foundation/MLibDataClass.h"
#include "foundation/MServices.h"
#include "foundation/UnitsClasses.h"
#include "platform/Error.h"
#include "platform/Variant.h"
#include "utilities/CFileStream.h"
#include "utilities/CMathUtils.h"
#include "vehicle/Aero.h"
#include "vehicle/AeroFileFields.h"

namespace velmora {

namespace {

using platform::Bounds;
using platform::Variant;

constexpr const char* kCrLf = "\r\n";

/// Whether two selection lists differ in their upper bound or any element from 1.
bool SelectionsDiffer(const platform::StringArray& a, const platform::StringArray& b) {
  if (a.UBound() != b.UBound()) return true;
  for (int32_t i = 1; i <= a.UBound(); ++i)
    if (a(i) != b(i)) return true;
  return false;
}

using Data = Aero::Data;

/// The selections "key 1" to "key n" (from `first`) after their count, refusing a text its field cannot hold.
void WriteSelections(bku::CFileStream& fs, const char* countKey, const char* itemKey,
                     const platform::StringArray& selections, int32_t first) {
  const int32_t n = selections.UBound();
  fs.AddField(countKey, Variant(n));
  for (int32_t i = first; i <= n; ++i) {
    const std::string key = aero_file::IndexedKey(itemKey, i);
    FieldInfo info;
    info.key = key.c_str();
    fields::WriteText(fs, info, selections(i));
  }
}

/// The selections "key 1" to "key n" of a text, in an array 0..n whose element 0 stays empty.
platform::StringArray ReadSelections(const FieldIndex& index, const char* countKey, const char* itemKey) {
  const int32_t n = index.ReadCount(countKey, 0);
  platform::StringArray selections(Bounds{0, n});
  for (int32_t i = 1; i <= n; ++i) index.ReadText(aero_file::IndexedKey(itemKey, i), selections(i));
  return selections;
}

// The trim selections: the list's written from 1, the grid's from element 0 (normally empty); both
// read from 1. The grid's key already ends in a blank, so its index follows two blanks.
void WriteTrimSelections(const Data& d, bku::CFileStream& fs) {
  WriteSelections(fs, "TRIM ITEMS", "TRIM ITEM", d.trimListSelections, 1);
  WriteSelections(fs, "TRIM GRID ITEMS COUNT", "TRIM GRID ITEM ", d.trimGridSelections, 0);
}

void ReadTrimSelections(Data& d, const ReadContext& context) {
  const FieldIndex index(context);
  d.trimListSelections = ReadSelections(index, "TRIM ITEMS", "TRIM ITEM");
  d.trimGridSelections = ReadSelections(index, "TRIM GRID ITEMS COUNT", "TRIM GRID ITEM ");
}

bool TrimSelectionsDiffer(const Data& a, const Data& b) {
  return SelectionsDiffer(a.trimListSelections, b.trimListSelections) ||
         SelectionsDiffer(a.trimGridSelections, b.trimGridSelections);
}

}  // namespace

const FieldList<Aero::Data>& Aero::Fields() {
  using F = FieldList<Data>;
  using C = FieldCheck;
  // Absent keys read as the defaults of a text, which differ from those of a new module; the
  // modifiers are percentages in the file, and shown as such. The checks are the bounds Validate
  // applies while the external model is not in use (the drag coefficient's while the aero is fixed); the
  // modifiers' "not 0 and above -1" is no simple bound. The flag's caption names its "on" choice.
  static const F fields{
      F::Text("AEROMAP", &Data::aeroVariableName).Caption("Variable aero component:"),
      F::Flag("FIXEDAERO", &Data::isFixedAero).Caption("Fixed"),
      F::Number("CL", kFixedCz).Compare(5).AbsentReads(1).Caption("Cz:"),
      F::Number("CD", kFixedCx).Compare(5).AbsentReads(1).Caption("Cx:").Check(C::Above(0)),
      F::Number("PCF", &Data::fixedBalance).Compare(3).AbsentReads(50).Caption("% F:"),
      F::Number("REFAREA", &Data::refArea).Compare(3).AbsentReads(1).Caption("Reference area:").Decimals(3)
          .UnitsLabel("m^2").Check(C::Above(0)),
      F::Number("CL MOD", kDownforceModifier).Compare(5).AbsentReads(0).FileScale(100)
          .Caption("Cz:"),
      F::Number("CLF MOD", kDownforceModifierFront).Compare(5).FileScale(100)
          .Caption("Czf:"),
      F::Number("CLR MOD", kDownforceModifierRear).Compare(5).FileScale(100)
          .Caption("Czr:"),
      F::Number("CD MOD", kDragModifier).Compare(5).AbsentReads(0).FileScale(100)
          .Caption("Cx:"),
      F::Number("CLF WT OFFSET", kWTOffsetCzf).Compare(5).Caption("Czf:"),
      F::Number("CLR WT OFFSET", kWTOffsetCzr).Compare(5).Caption("Czr:"),
      F::Number("CD WT OFFSET", kWTOffsetCx).Compare(5).Caption("Cx:"),
      F::Number("FW ANGLE", kFrontWingAngle).Compare(3).Caption("Front wing angle:"),
      F::Text("TRIM FILE", &Data::aeroTrimSetName).Caption("Aero &Trim component:"),
      // Custom: the list and grid selections, each a count and then one numbered field per item.
      F::Custom("TRIM ITEMS", WriteTrimSelections, ReadTrimSelections, TrimSelectionsDiffer),
  };
  return fields;
}

void Aero::WriteFields(bku::CFileStream& fs) const {
  if (!altAeroUse_) {
    Component<Aero>::WriteFields(fs);
    return;
  }
  Data shown = data_;
  shown.refArea = RefArea();
  Fields().Write(shown, fs);
}

void Aero::ReadFields(const ReadContext& context) {
  readFromFile_ = context.fromFile;
  Component<Aero>::ReadFields(context);
  data_.aeroVariableName = MServices::BlankIfNone(data_.aeroVariableName);
  data_.aeroTrimSetName = MServices::BlankIfNone(data_.aeroTrimSetName);
}

bool Aero::DataDiffers(const DataComponent& other) const {
  const auto& o = static_cast<const Aero&>(other);
  if (!altAeroUse_ && !o.altAeroUse_) return Component<Aero>::DataDiffers(other);
  Data a = data_;
  a.refArea = RefArea();
  Data b = o.data_;
  b.refArea = o.RefArea();
  return Fields().Differs(a, b);
}

void Aero::TakeData(DataComponent&& other) {
  auto& o = static_cast<Aero&>(other);
  // A file read renews the components at the next Refresh unless they already hold their files; a State
  // let renews only those whose file title changed, so that components edited in memory are kept.
  if (o.readFromFile_) {
    // A file that names the components already read, unchanged since, leaves nothing to read again.
    const auto renew = [this](const std::string& name, const std::string& was, const DataComponent& component,
                          const char* extension) {
      return name != was || (!name.empty() && !HoldsComponentFile(component, name, extension));
    };
    if (renew(o.data_.aeroVariableName, data_.aeroVariableName, *aeroVariable_, "EXT")) aeroVariablePending_ = true;
    if (renew(o.data_.aeroTrimSetName, data_.aeroTrimSetName, *aeroTrimSet_, "TRM")) aeroTrimSetPending_ = true;
  } else {
    if (o.data_.aeroVariableName != data_.aeroVariableName) aeroVariablePending_ = true;
    if (o.data_.aeroTrimSetName != data_.aeroTrimSetName) aeroTrimSetPending_ = true;
  }
  Component<Aero>::TakeData(std::move(other));
}

std::unique_ptr<Aero> Aero::Clone() const {
  auto copy = std::make_unique<Aero>();
  copy->SetEnvironment(WiredEnvironment());  // it reads what this one would, in the same environment
  copy->SetState(State());
  copy->aeroVariable_ = aeroVariable_->Clone();
  copy->aeroTrimSet_ = aeroTrimSet_->Clone();
  copy->aeroVariablePending_ = aeroVariablePending_;
  copy->aeroTrimSetPending_ = aeroTrimSetPending_;
  copy->links_ = links_;
  copy->Refresh();
  copy->SetIsDirty(IsDirty());
  return copy;
}

bool Aero::DataRead(const std::string& asFilePath) {
  if (!altAeroUse_) return DataComponent::DataRead(asFilePath);
  bool ok = false;
  try {
    ExternalLibraries& libraries = Libraries();
    ok = libraries.Aero().DataRead(libraries.ClientIdentifier(eModelLibraryAero), asFilePath);
  } catch (...) {
    platform::Reraise("Aero.DataRead");
  }
  if (ok) FilepathChanged.Raise(asFilePath);
  return ok;
}

bool Aero::DataWrite(const std::string& asFilePath) {
  if (!altAeroUse_) return DataComponent::DataWrite(asFilePath);
  bool ok = false;
  try {
    ExternalLibraries& libraries = Libraries();
    ok = libraries.Aero().DataWrite(libraries.ClientIdentifier(eModelLibraryAero), asFilePath);
  } catch (...) {
    platform::Reraise("Aero.DataWrite");
  }
  if (ok) FilepathChanged.Raise(asFilePath);
  return ok;
}

std::string Aero::Filepath() const {
  if (!altAeroUse_) return DataComponent::Filepath();
  ExternalLibraries& libraries = Libraries();
  return libraries.Aero().GetFilepath(libraries.ClientIdentifier(eModelLibraryAero));
}

bool Aero::IsDifferent(const DataComponent& aoRefObject) const {
  if (!altAeroUse_) return DataComponent::IsDifferent(aoRefObject);
  try {
    ExternalLibraries& libraries = Libraries();
    return libraries.Aero().GetIsDirty(libraries.ClientIdentifier(eModelLibraryAero));
  } catch (...) {
    platform::Reraise("Aero.IsDifferent");
  }
}

bool Aero::IsDirty() const {
  if (!altAeroUse_) return DataComponent::IsDirty();
  ExternalLibraries& libraries = Libraries();
  return libraries.Aero().GetIsDirty(libraries.ClientIdentifier(eModelLibraryAero));
}

void Aero::SetIsDirty(bool abDirty) {
  if (!altAeroUse_) DataComponent::SetIsDirty(abDirty);
}

void Aero::IsDirtyAll(std::string& asDirtyList) const {
  if (IsDirty()) asDirtyList += std::string("Aero Module") + kCrLf;
  if (!data_.isFixedAero && aeroVariable_->IsDirty()) asDirtyList += std::string("Aero Variable Component") + kCrLf;
  if (aeroTrimSet_->IsDirty()) asDirtyList += std::string("Aero Trim Component") + kCrLf;
}

void Aero::Validate(std::string& problems) const {
  if (altAeroUse_) {
    ExternalLibraries& libraries = Libraries();
    std::string status;
    libraries.Aero().GetIsValid(libraries.ClientIdentifier(eModelLibraryAero), status);
    problems += status;
    return;
  }
  if (links_.eventAltAeroUse && links_.eventAltAeroUse()) {
    // The event asks for the external model but this module does not use it.
    if (!wired::LibraryAvailable(WiredEnvironment(), eModelLibraryAero))
      problems += std::string("* External Aero module is not available") + kCrLf;
    return;
  }
  MLibDataClass::CheckInBounds(Variant(data_.dragModifier), "Drag modifier", problems, bku::evcNotEqual, Variant(0.0));
  MLibDataClass::CheckInBounds(Variant(data_.dragModifier), "Drag modifier", problems, bku::evcGreaterThan, Variant(-1.0));
  MLibDataClass::CheckInBounds(Variant(data_.downforceModifier), "Downforce modifier", problems, bku::evcNotEqual,
                               Variant(0.0));
  MLibDataClass::CheckInBounds(Variant(data_.downforceModifier), "Downforce modifier", problems, bku::evcGreaterThan,
                               Variant(-1.0));
  MLibDataClass::CheckInBounds(Variant(RefArea()), "Ref area", problems, bku::evcGreaterThan, Variant(0.0));
  if (data_.isFixedAero) {
    MLibDataClass::CheckInBounds(Variant(data_.fixedCx), "Drag coeff", problems, bku::evcGreaterThan, Variant(0.0));
  } else if (data_.aeroVariableName.empty() || data_.aeroVariableName == "none") {
    problems += std::string("* Aero data is set to Variable but no data file is selected") + kCrLf;
  }
  std::string missing;
  if (!aeroTrimSet_->TrimListSelect(data_.trimListSelections, missing))
    problems += std::string("* The following Trim items were selected but could not be found in the Aero Trim file:") +
                kCrLf + missing + kCrLf + kCrLf +
                "This can happen if the Aero Trim file has been edited since the selection was made." + kCrLf;
  if (!aeroTrimSet_->TrimGridSelect(data_.trimGridSelections, missing))
    problems +=
        std::string("* The following Trim grid items were selected but could not be found in the Aero Trim file:") +
        kCrLf + missing + kCrLf + kCrLf +
        "This can happen if the Aero Trim file has been edited since the selection was made." + kCrLf;
}

}  // namespace velmora
