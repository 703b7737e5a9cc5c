// The tyre set: its "TYRESET 2.2" file, the tyre files it reads from the project folder for the
// corners whose names changed, the external tyre model switch passed to its tyres, cloning with the
// tyres' data, comparison, dirtiness and validation.
#include "vehicle/TyreSet.h"

#include <utility>

#include "external/ExternalLibraries.h"
#include "external/StartMain.h"
#include "foundation/EngineErrors.h"
#include "foundation/MLibDataClass.h"
#include "foundation/MServices.h"
#include "platform/Error.h"
#include "platform/Variant.h"
#include "utilities/CFile.h"
#include "utilities/CFileStream.h"
#include "utilities/CMathUtils.h"

namespace velmora {

namespace {

using platform::Variant;

constexpr const char* kCrLf = "\r\n";
constexpr int32_t kFirstCorner = ePosFL;
constexpr int32_t kFullAltInterface = 210;

/// The external tyre library's interface version as start-up identified it (0 when it is not available).
int32_t TyreInterfaceVersion() { return StartMain::Get().External().InterfaceVersion(eModelLibraryTyre); }

[[noreturn]] void RaiseInvalidPosition() {
  platform::Raise(platform::err::kInvalidPropertyArrayIndex, StartMain::Get().ApplicationName(),
                  "Invalid position argument");
}

int32_t CornerOf(std::size_t index) { return kFirstCorner + static_cast<int32_t>(index); }

double ReadNumber(bku::CFileStream& fs, const std::string& key, double defaultValue) {
  const Variant v = fs.GetFieldNumber(key, Variant(defaultValue));
  if (v.IsArray())
    platform::Raise(platform::err::kTypeMismatch, "", "The field \"" + key + "\" holds more than one value");
  return v.ToDouble();
}

std::string ReadText(bku::CFileStream& fs, const std::string& key) {
  const Variant v = fs.GetFieldString(key, Variant(std::string()));
  if (!v.IsArray()) return v.ToString();
  std::string joined;  // a text holding TABs reads back as a list
  const platform::VariantArray& parts = v.Array();
  for (int32_t i = parts.LBound(); i <= parts.UBound(); ++i) {
    if (i > parts.LBound()) joined.push_back('\t');
    joined += parts(i).ToString();
  }
  return joined;
}

}  // namespace

TyreSet::TyreSet() { Initialise(); }

TyreSet::~TyreSet() = default;

std::size_t TyreSet::CornerIndex(int32_t anPosition) {
  if (anPosition < ePosFL || anPosition > ePosRR) RaiseInvalidPosition();
  return static_cast<std::size_t>(anPosition - kFirstCorner);
}

std::size_t TyreSet::TyreIndex(int32_t anIndex) {
  if (anIndex < ePosFL || anIndex > ePosRR) platform::RaiseSubscriptOutOfRange();
  return static_cast<std::size_t>(anIndex - kFirstCorner);
}

void TyreSet::PlaceTyre(std::size_t index, std::unique_ptr<Tyre> tyre) {
  tyre->SetParentTyreSet(this);
  tyre->SetCorner(CornerOf(index));
  tyres_[index] = std::move(tyre);
}

void TyreSet::ResetData() {
  corneringDragFactor_ = 0;
  gripModifierAxle_ = {1, 1};
  gripModifierGlobal_ = 1;
  toeIn_ = {};
  for (std::string& name : tyreComponentName_) name.clear();  // the pending flags stay as they are
  for (std::size_t i = 0; i < tyres_.size(); ++i) PlaceTyre(i, std::make_unique<Tyre>());
  SetAltTyreUse(false);
  // The Refresh that ends Initialise reads no tyre file.
  isInitialising_ = true;
}

TyreSet& TyreSet::operator=(TyreSet&& other) {
  DataComponent::operator=(std::move(other));
  corneringDragFactor_ = other.corneringDragFactor_;
  gripModifierGlobal_ = other.gripModifierGlobal_;
  gripModifierAxle_ = other.gripModifierAxle_;
  toeIn_ = other.toeIn_;
  if (other.readFromFile_) {
    // Reading a file starts from a new tyre set: four new tyres and empty names. The event's choice of the
    // external model survives the read, so the new tyres take the switch as it stands.
    for (std::size_t i = 0; i < tyres_.size(); ++i) {
      PlaceTyre(i, std::make_unique<Tyre>());
      tyres_[i]->SetAltTyreUse(altTyreUse_);
      tyreComponentName_[i].clear();
    }
    if (altTyreUse_ && TyreInterfaceVersion() >= kFullAltInterface) tyrePending_.fill(false);
  }
  // A name that changes marks its corner pending; the tyre files are read by the next Refresh.
  for (std::size_t i = 0; i < tyres_.size(); ++i) {
    if (other.tyreComponentName_[i] != tyreComponentName_[i]) {
      tyreComponentName_[i] = other.tyreComponentName_[i];
      tyrePending_[i] = true;
    }
  }
  return *this;
}

// --- properties ------------------------------------------------------------------------------------------

double TyreSet::GripModifierAxle(int32_t anPosition) const {
  if (anPosition != ePosF && anPosition != ePosR) RaiseInvalidPosition();
  return gripModifierAxle_[static_cast<std::size_t>(anPosition - ePosF)];
}

void TyreSet::SetGripModifierAxle(int32_t anPosition, double value) {
  if (anPosition != ePosF && anPosition != ePosR) RaiseInvalidPosition();
  gripModifierAxle_[static_cast<std::size_t>(anPosition - ePosF)] = value;
}

double TyreSet::ToeIn(int32_t anPosition) const { return toeIn_[CornerIndex(anPosition)]; }

void TyreSet::SetToeIn(int32_t anPosition, double value) { toeIn_[CornerIndex(anPosition)] = value; }

std::string TyreSet::TyreComponentName(int32_t anPosition) const {
  return MServices::BlankIfNone(tyreComponentName_[CornerIndex(anPosition)]);
}

void TyreSet::SetTyreComponentName(int32_t anPosition, const std::string& value) {
  const std::size_t i = CornerIndex(anPosition);
  if (value == tyreComponentName_[i]) return;
  tyreComponentName_[i] = value;
  tyrePending_[i] = true;
}

Tyre& TyreSet::Tyres(int32_t anIndex) { return *tyres_[TyreIndex(anIndex)]; }

const Tyre& TyreSet::Tyres(int32_t anIndex) const { return *tyres_[TyreIndex(anIndex)]; }

void TyreSet::SetTyres(int32_t anIndex, std::unique_ptr<Tyre> aoTyre) {
  const std::size_t i = TyreIndex(anIndex);
  if (aoTyre == nullptr) platform::Raise(91, "TyreSet.Tyres", "Object variable not set");
  PlaceTyre(i, std::move(aoTyre));
  tyres_[i]->SyncAltState();
}

bool TyreSet::TyrePending(int32_t anPosition) const { return tyrePending_[TyreIndex(anPosition)]; }

void TyreSet::SetTyrePending(int32_t anPosition, bool value) { tyrePending_[TyreIndex(anPosition)] = value; }

// --- external model -------------------------------------------------------------------------------------------

void TyreSet::SetAltTyreUse(bool abUse) {
  const int32_t version = TyreInterfaceVersion();
  const bool old = altTyreUse_;
  altTyreUse_ = abUse;
  for (std::size_t i = 0; i < tyres_.size(); ++i) {
    // With the library holding the tyres' data, the files named so far are of the other kind.
    if (version >= kFullAltInterface && old != abUse) {
      tyres_[i]->Initialise();
      tyreComponentName_[i].clear();
      tyrePending_[i] = false;
    }
    tyres_[i]->SetAltTyreUse(abUse);
  }
}

// --- refresh and the tyre files ------------------------------------------------------------------------------

void TyreSet::Refresh() {
  const bool initialising = isInitialising_;
  isInitialising_ = false;
  if (!initialising) ComponentsRead();
  for (std::size_t i = 0; i < tyres_.size(); ++i) {
    const int32_t corner = CornerOf(i);
    tyres_[i]->SetSide(corner == ePosFL || corner == ePosRL ? 1 : 2);
  }
}

void TyreSet::ComponentsRead() {
  const bool external = altTyreUse_ && TyreInterfaceVersion() >= kFullAltInterface;
  const std::string extension = external ? "stt" : "td1";
  const std::string folder = StartMain::Get().ProjectFolder();
  std::string failures;
  for (std::size_t i = 0; i < tyres_.size(); ++i) {
    if (!tyrePending_[i]) continue;
    const int32_t corner = CornerOf(i);
    const std::string name = TyreComponentName(corner);
    std::string path = folder + name + "." + extension;
    Tyre& tyre = *tyres_[i];
    bool ok = false;
    try {
      if (name.empty() || MLibDataClass::IsNoneFile(path)) {
        tyre.Initialise();
        ok = true;
      } else {
        // A bare file title inside the project folder, found whatever the letter case of its extension.
        path = MLibDataClass::ComponentFilePath(folder, name, extension);
        // A library that declines to load the file has failed as surely as a missing file.
        if (tyre.DataRead(path)) {
          tyre.Refresh();
          ok = true;
        }
      }
    } catch (...) {
      ok = false;
    }
    tyrePending_[i] = false;
    if (!ok) failures += "\t" + MLibDataClass::PositionName(corner, false) + " Tyre file = " + path + "\r";
  }
  if (!failures.empty())
    platform::Raise(err::kComponentFilesUnreadable, "TyreSet.ComponentsRead",
                    MLibDataClass::ComponentReadProblemsMessage("TyreSet", failures));
}

// --- file text -----------------------------------------------------------------------------------------------

void TyreSet::WriteFields(bku::CFileStream& fs) const {
  fs.AddField("CORNER DRAG", Variant(corneringDragFactor_ * 100));
  fs.AddField("GRIP MOD", Variant(gripModifierGlobal_ * 100));
  fs.AddField("GRIP MOD AXLE 1", Variant(gripModifierAxle_[0]));
  fs.AddField("GRIP MOD AXLE 2", Variant(gripModifierAxle_[1]));
  for (std::size_t i = 0; i < tyres_.size(); ++i) {
    const std::string corner = std::to_string(CornerOf(i));
    fs.AddField("TYRE FILE" + corner, Variant(TyreComponentName(CornerOf(i))));
    fs.AddField("TOE IN" + corner, Variant(toeIn_[i]));
  }
}

void TyreSet::ReadFields(const ReadContext& context) {
  bku::CFileStream& fs = context.stream;
  readFromFile_ = context.fromFile;
  corneringDragFactor_ = ReadNumber(fs, "CORNER DRAG", 0) / 100;
  gripModifierGlobal_ = ReadNumber(fs, "GRIP MOD", 100) / 100;
  gripModifierAxle_[0] = ReadNumber(fs, "GRIP MOD AXLE 1", 1);
  gripModifierAxle_[1] = ReadNumber(fs, "GRIP MOD AXLE 2", 1);
  for (std::size_t i = 0; i < tyres_.size(); ++i) {
    const std::string corner = std::to_string(CornerOf(i));
    toeIn_[i] = ReadNumber(fs, "TOE IN" + corner, 0);
    tyreComponentName_[i] = ReadText(fs, "TYRE FILE" + corner);
  }
}

// --- comparison, dirtiness, validation ------------------------------------------------------------------------

bool TyreSet::DataDiffers(const DataComponent& other) const {
  const TyreSet& ref = static_cast<const TyreSet&>(other);  // the base has checked the class
  if (MLibDataClass::NumbersDiffer(corneringDragFactor_, ref.corneringDragFactor_, 5)) return true;
  if (MLibDataClass::NumbersDiffer(gripModifierGlobal_, ref.gripModifierGlobal_, 5)) return true;
  if (MLibDataClass::NumbersDiffer(gripModifierAxle_[0], ref.gripModifierAxle_[0], 5)) return true;
  if (MLibDataClass::NumbersDiffer(gripModifierAxle_[1], ref.gripModifierAxle_[1], 5)) return true;
  for (std::size_t i = 0; i < tyres_.size(); ++i) {
    if (MLibDataClass::NumbersDiffer(toeIn_[i], ref.toeIn_[i], 3)) return true;
    if (TyreComponentName(CornerOf(i)) != ref.TyreComponentName(CornerOf(i))) return true;
  }
  return false;
}

bool TyreSet::IsDirtyAll(std::string& asText) const {
  if (IsDirty()) asText += std::string("Tyreset Module") + kCrLf;
  bool anyTyre = false;
  for (std::size_t i = 0; i < tyres_.size(); ++i) {
    if (tyres_[i]->IsDirty()) {
      asText += MLibDataClass::PositionName(CornerOf(i), false) + " Tyre Component" + kCrLf;
      anyTyre = true;
    }
  }
  return anyTyre;
}

void TyreSet::Validate(std::string& problems) const {
  MLibDataClass::CheckInBounds(Variant(corneringDragFactor_), "Cornering drag", problems,
                               bku::evcBetween + bku::evcInclusive, Variant(0.0), Variant(1.0));
  MLibDataClass::CheckInBounds(Variant(gripModifierGlobal_), "Overall grip modifier", problems, bku::evcGreaterThan,
                               Variant(0.0));
  MLibDataClass::CheckInBounds(Variant(gripModifierAxle_[0]), "Axle grip modifier front", problems,
                               bku::evcGreaterThan, Variant(0.0));
  MLibDataClass::CheckInBounds(Variant(gripModifierAxle_[1]), "Axle grip modifier rear", problems,
                               bku::evcGreaterThan, Variant(0.0));
  bku::CFile file;
  for (std::size_t i = 0; i < tyres_.size(); ++i) {
    const int32_t corner = CornerOf(i);
    const std::string title = file.ParseFileTitle(TyreComponentName(corner));
    const std::string label = MLibDataClass::PositionName(corner, false) + " Tyre component name";
    MLibDataClass::CheckInBounds(Variant(title), label, problems, bku::evcNotEqual, Variant(std::string()));
    MLibDataClass::CheckInBounds(Variant(title), label, problems, bku::evcNotEqual, Variant(std::string(" none")));
  }
}

// --- cloning ---------------------------------------------------------------------------------------------------

std::unique_ptr<TyreSet> TyreSet::Clone() const {
  auto copy = std::make_unique<TyreSet>();
  // Each step is skipped when it fails: a clone is always returned.
  const auto step = [](auto&& body) {
    try {
      body();
    } catch (...) {
    }
  };
  step([&] { copy->SetAltTyreUse(altTyreUse_); });
  step([&] { copy->SetState(State()); });
  // The copy's tyres carry this set's tyre data, not only the names of their files.
  for (std::size_t i = 0; i < tyres_.size(); ++i)
    step([&] { copy->SetTyres(CornerOf(i), tyres_[i]->Clone()); });
  step([&] { copy->tyrePending_ = tyrePending_; });
  step([&] { copy->Refresh(); });
  step([&] { copy->SetIsDirty(IsDirty()); });
  return copy;
}

}  // namespace velmora
