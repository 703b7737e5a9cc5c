// The aero module's component side: the ".aro" file ("AERO 2.1" written, "AERO 2.0" read) naming its
// two component files, cloning with the components, comparison, dirtiness and validation, each
// handed to the external aero model while it is in use.
#include <algorithm>
#include <utility>

#include "external/ExternalLibraries.h"
#include "foundation/MLibDataClass.h"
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

bool Differ(double a, double b, int ndp) noexcept { return MLibDataClass::NumbersDiffer(a, b, ndp); }

/// Whether two selection lists differ in their upper bound or any element from 1.
bool SelectionsDiffer(const platform::StringArray& a, const platform::StringArray& b) {
  if (a.UBound() != b.UBound()) return true;
  for (int32_t i = 1; i <= a.UBound(); ++i)
    if (a(i) != b(i)) return true;
  return false;
}

/// The selections "key 1" to "key n" of a text, in an array 0..n whose element 0 stays empty.
platform::StringArray ReadSelections(bku::CFileStream& fs, const char* countKey, const char* itemKey) {
  const int32_t n = aero_file::ReadWholeNumber(fs, countKey, 0);
  platform::StringArray selections(Bounds{0, n});
  for (int32_t i = 1; i <= n; ++i) selections(i) = aero_file::ReadText(fs, aero_file::IndexedKey(itemKey, i));
  return selections;
}

}  // namespace

void Aero::WriteFields(bku::CFileStream& fs) const {
  const auto number = [&fs](const char* key, double value) { fs.AddField(key, Variant(value)); };
  fs.AddField("AEROMAP", Variant(aeroVariableName_));
  fs.AddField("FIXEDAERO", Variant(int32_t{isFixedAero_ ? -1 : 0}));
  number("CL", fixedCz_);
  number("CD", fixedCx_);
  number("PCF", fixedBalance_);
  number("REFAREA", RefArea());
  number("CL MOD", downforceModifier_ * 100);
  number("CLF MOD", downforceModifierFront_ * 100);
  number("CLR MOD", downforceModifierRear_ * 100);
  number("CD MOD", dragModifier_ * 100);
  number("CLF WT OFFSET", wtOffsetCzf_);
  number("CLR WT OFFSET", wtOffsetCzr_);
  number("CD WT OFFSET", wtOffsetCx_);
  number("FW ANGLE", frontWingAngle_);
  fs.AddField("TRIM FILE", Variant(aeroTrimSetName_));
  const int32_t n = trimListSelections_.UBound();
  fs.AddField("TRIM ITEMS", Variant(n));
  for (int32_t i = 1; i <= n; ++i)
    fs.AddField(aero_file::IndexedKey("TRIM ITEM", i), Variant(trimListSelections_(i)));
  const int32_t m = trimGridSelections_.UBound();
  fs.AddField("TRIM GRID ITEMS COUNT", Variant(m));
  for (int32_t i = 0; i <= m; ++i)
    fs.AddField(aero_file::IndexedKey("TRIM GRID ITEM ", i), Variant(trimGridSelections_(i)));
}

void Aero::ReadFields(const ReadContext& context) {
  bku::CFileStream& fs = context.stream;
  readFromFile_ = context.fromFile;
  SetAeroVariableComponentName(aero_file::ReadText(fs, "AEROMAP"));
  isFixedAero_ = aero_file::ReadFlag(fs, "FIXEDAERO", true);
  fixedCz_ = aero_file::ReadNumber(fs, "CL", 1);
  fixedCx_ = aero_file::ReadNumber(fs, "CD", 1);
  fixedBalance_ = aero_file::ReadNumber(fs, "PCF", 50);
  refArea_ = aero_file::ReadNumber(fs, "REFAREA", 1);
  downforceModifier_ = aero_file::ReadNumber(fs, "CL MOD", 0) / 100;
  downforceModifierFront_ = aero_file::ReadNumber(fs, "CLF MOD", 100) / 100;
  downforceModifierRear_ = aero_file::ReadNumber(fs, "CLR MOD", 100) / 100;
  dragModifier_ = aero_file::ReadNumber(fs, "CD MOD", 0) / 100;
  wtOffsetCzf_ = aero_file::ReadNumber(fs, "CLF WT OFFSET", 0);
  wtOffsetCzr_ = aero_file::ReadNumber(fs, "CLR WT OFFSET", 0);
  wtOffsetCx_ = aero_file::ReadNumber(fs, "CD WT OFFSET", 0);
  frontWingAngle_ = aero_file::ReadNumber(fs, "FW ANGLE", 0);
  SetAeroTrimSetComponentName(aero_file::ReadText(fs, "TRIM FILE"));
  trimListSelections_ = ReadSelections(fs, "TRIM ITEMS", "TRIM ITEM");
  trimGridSelections_ = ReadSelections(fs, "TRIM GRID ITEMS COUNT", "TRIM GRID ITEM ");
}

void Aero::TakeData(DataComponent&& other) {
  auto& o = static_cast<Aero&>(other);
  // A file read renews both components at the next Refresh; a State let renews only those whose
  // file title changed, so that components edited in memory under the same title are kept.
  if (o.readFromFile_) {
    aeroVariablePending_ = true;
    aeroTrimSetPending_ = true;
  } else {
    if (o.aeroVariableName_ != aeroVariableName_) aeroVariablePending_ = true;
    if (o.aeroTrimSetName_ != aeroTrimSetName_) aeroTrimSetPending_ = true;
  }
  DataComponent::operator=(std::move(o));
  isFixedAero_ = o.isFixedAero_;
  fixedCz_ = o.fixedCz_;
  fixedCx_ = o.fixedCx_;
  fixedBalance_ = o.fixedBalance_;
  refArea_ = o.refArea_;
  downforceModifier_ = o.downforceModifier_;
  downforceModifierFront_ = o.downforceModifierFront_;
  downforceModifierRear_ = o.downforceModifierRear_;
  dragModifier_ = o.dragModifier_;
  wtOffsetCx_ = o.wtOffsetCx_;
  wtOffsetCzf_ = o.wtOffsetCzf_;
  wtOffsetCzr_ = o.wtOffsetCzr_;
  frontWingAngle_ = o.frontWingAngle_;
  aeroVariableName_ = std::move(o.aeroVariableName_);
  aeroTrimSetName_ = std::move(o.aeroTrimSetName_);
  trimListSelections_ = std::move(o.trimListSelections_);
  trimGridSelections_ = std::move(o.trimGridSelections_);
}

std::unique_ptr<Aero> Aero::Clone() const {
  auto copy = std::make_unique<Aero>();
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
  if (!isFixedAero_ && aeroVariable_->IsDirty()) asDirtyList += std::string("Aero Variable Component") + kCrLf;
  if (aeroTrimSet_->IsDirty()) asDirtyList += std::string("Aero Trim Component") + kCrLf;
}

bool Aero::DataDiffers(const DataComponent& other) const {
  const auto& o = static_cast<const Aero&>(other);
  return aeroTrimSetName_ != o.aeroTrimSetName_ || SelectionsDiffer(trimListSelections_, o.trimListSelections_) ||
         SelectionsDiffer(trimGridSelections_, o.trimGridSelections_) || aeroVariableName_ != o.aeroVariableName_ ||
         Description() != o.Description() || Differ(fixedBalance_, o.fixedBalance_, 3) ||
         Differ(fixedCx_, o.fixedCx_, 5) || Differ(fixedCz_, o.fixedCz_, 5) ||
         Differ(dragModifier_, o.dragModifier_, 5) || Differ(frontWingAngle_, o.frontWingAngle_, 3) ||
         Differ(downforceModifier_, o.downforceModifier_, 5) ||
         Differ(downforceModifierFront_, o.downforceModifierFront_, 5) ||
         Differ(downforceModifierRear_, o.downforceModifierRear_, 5) || isFixedAero_ != o.isFixedAero_ ||
         Differ(RefArea(), o.RefArea(), 3) || Differ(wtOffsetCx_, o.wtOffsetCx_, 5) ||
         Differ(wtOffsetCzf_, o.wtOffsetCzf_, 5) || Differ(wtOffsetCzr_, o.wtOffsetCzr_, 5);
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
    if (!Libraries().Available(eModelLibraryAero))
      problems += std::string("* External Aero module is not available") + kCrLf;
    return;
  }
  MLibDataClass::CheckInBounds(Variant(dragModifier_), "Drag modifier", problems, bku::evcNotEqual, Variant(0.0));
  MLibDataClass::CheckInBounds(Variant(dragModifier_), "Drag modifier", problems, bku::evcGreaterThan, Variant(-1.0));
  MLibDataClass::CheckInBounds(Variant(downforceModifier_), "Downforce modifier", problems, bku::evcNotEqual,
                               Variant(0.0));
  MLibDataClass::CheckInBounds(Variant(downforceModifier_), "Downforce modifier", problems, bku::evcGreaterThan,
                               Variant(-1.0));
  MLibDataClass::CheckInBounds(Variant(RefArea()), "Ref area", problems, bku::evcGreaterThan, Variant(0.0));
  if (isFixedAero_) {
    MLibDataClass::CheckInBounds(Variant(fixedCx_), "Drag coeff", problems, bku::evcGreaterThan, Variant(0.0));
  } else if (aeroVariableName_.empty() || aeroVariableName_ == "none") {
    problems += std::string("* Aero data is set to Variable but no data file is selected") + kCrLf;
  }
  std::string missing;
  if (!aeroTrimSet_->TrimListSelect(trimListSelections_, missing))
    problems += std::string("* The following Trim items were selected but could not be found in the Aero Trim file:") +
                kCrLf + missing + kCrLf + kCrLf +
                "This can happen if the Aero Trim file has been edited since the selection was made." + kCrLf;
  if (!aeroTrimSet_->TrimGridSelect(trimGridSelections_, missing))
    problems +=
        std::string("* The following Trim grid items were selected but could not be found in the Aero Trim file:") +
        kCrLf + missing + kCrLf + kCrLf +
        "This can happen if the Aero Trim file has been edited since the selection was made." + kCrLf;
}

}  // namespace velmora
