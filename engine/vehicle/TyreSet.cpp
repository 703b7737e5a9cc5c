// The tyre set: its "TYRESET 2.2" file, the tyre files it reads from the project folder for the
// corners whose names changed, the external tyre model switch passed to its tyres, cloning with the
// tyres' data, comparison, dirtiness and validation.
#include "vehicle/TyreSet.h"

#include <array>
#include <cstddef>
#include <exception>
#include <optional>
#include <string>
#include <typeinfo>
#include <utility>

#include <sys/stat.h>

#include "external/ExternalLibraries.h"
#include "external/ComponentEnvironment.h"
#include "foundation/EngineErrors.h"
#include "foundation/EngineLibrary.h"
#include "foundation/MLibDataClass.h"
#include "foundation/MServices.h"
#include "platform/Error.h"
#include "platform/Files.h"
#include "platform/MessageSink.h"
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
int32_t TyreInterfaceVersion(ComponentEnvironment* environment) {
  return wired::LibraryInterfaceVersion(environment, eModelLibraryTyre);
}

[[noreturn]] void RaiseInvalidPosition() {
  platform::Raise(platform::err::kInvalidPropertyArrayIndex, kApplicationName,
                  "Invalid position argument");
}

int32_t CornerOf(std::size_t index) { return kFirstCorner + static_cast<int32_t>(index); }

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
  tyre->SetUnits(WiredUnits());
  tyre->SetEnvironment(WiredEnvironment());
  tyre->SetCorner(CornerOf(index));
  tyres_[index] = std::move(tyre);
}

void TyreSet::SetUnits(const UnitsConverter* units) noexcept {
  Component<TyreSet>::SetUnits(units);
  for (const std::unique_ptr<Tyre>& tyre : tyres_)
    if (tyre) tyre->SetUnits(units);
}

void TyreSet::SetEnvironment(ComponentEnvironment* environment) noexcept {
  Component<TyreSet>::SetEnvironment(environment);
  for (const std::unique_ptr<Tyre>& tyre : tyres_)
    if (tyre) tyre->SetEnvironment(environment);
}

void TyreSet::ResetData() {
  Component<TyreSet>::ResetData();  // the names empty; the pending flags stay as they are
  for (std::size_t i = 0; i < tyres_.size(); ++i) PlaceTyre(i, std::make_unique<Tyre>());
  SetAltTyreUse(false);
  // The Refresh that ends Initialise reads no tyre file.
  isInitialising_ = true;
}

void TyreSet::TakeData(DataComponent&& other) {
  TyreSet& read = static_cast<TyreSet&>(other);
  if (read.readFromFile_) {
    // Reading a file starts from a new tyre set: four new tyres and empty names. The event's choice of the
    // external model survives the read, so the new tyres take the switch as it stands.
    for (std::size_t i = 0; i < tyres_.size(); ++i) {
      PlaceTyre(i, std::make_unique<Tyre>());
      tyres_[i]->SetAltTyreUse(altTyreUse_);
      data_.tyreComponentName[i].clear();
    }
    if (altTyreUse_ && TyreInterfaceVersion(WiredEnvironment()) >= kFullAltInterface) tyrePending_.fill(false);
  }
  const std::array<std::string, 4> names = data_.tyreComponentName;
  Component<TyreSet>::TakeData(std::move(other));
  // A name that changes marks its corner pending; the tyre files are read by the next Refresh.
  for (std::size_t i = 0; i < tyres_.size(); ++i)
    if (data_.tyreComponentName[i] != names[i]) tyrePending_[i] = true;
}

// --- properties ------------------------------------------------------------------------------------------

double TyreSet::GripModifierAxle(int32_t anPosition) const { return kGripModifierAxle.Held(data_, anPosition); }

void TyreSet::SetGripModifierAxle(int32_t anPosition, double value) {
  kGripModifierAxle.SetHeld(data_, anPosition, value);
}

double TyreSet::ToeIn(int32_t anPosition) const { return kToeIn.Held(data_, anPosition); }

void TyreSet::SetToeIn(int32_t anPosition, double value) { kToeIn.SetHeld(data_, anPosition, value); }

std::string TyreSet::TyreComponentName(int32_t anPosition) const {
  return MServices::BlankIfNone(data_.tyreComponentName[CornerIndex(anPosition)]);
}

void TyreSet::SetTyreComponentName(int32_t anPosition, const std::string& value) {
  const std::size_t i = CornerIndex(anPosition);
  if (value == data_.tyreComponentName[i]) return;
  data_.tyreComponentName[i] = value;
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
  const int32_t version = TyreInterfaceVersion(WiredEnvironment());
  const bool old = altTyreUse_;
  altTyreUse_ = abUse;
  for (std::size_t i = 0; i < tyres_.size(); ++i) {
    // With the library holding the tyres' data, the files named so far are of the other kind.
    if (version >= kFullAltInterface && old != abUse) {
      tyres_[i]->Initialise();
      data_.tyreComponentName[i].clear();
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
  const bool external = altTyreUse_ && TyreInterfaceVersion(WiredEnvironment()) >= kFullAltInterface;
  const std::string extension = external ? "stt" : "td1";
  const std::string folder = wired::ProjectFolder(WiredEnvironment());
  std::string failures;
  // The corners whose tyre read its file here, each with that file and the tyre's path before the read. A
  // tyre's own model reads a file into its data alone, whatever its corner (the corners of an axle share
  // one file as a rule): a corner whose file an earlier corner read takes that read rather than parsing
  // the file again, where the two tyres had one path before (it is written into the read's snapshot), and
  // the derived tables of that read's Refresh when it succeeded (they are built from the data alone). A
  // tyre of the external model is read by the library, each corner for itself.
  struct Read {
    std::string path;
    std::string pathBefore;
    bool refreshed = false;
  };
  std::array<std::optional<Read>, 4> reads;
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
        const bool ownModel = !external && !tyre.AltTyreUse();
        std::string pathBefore = ownModel ? tyre.Filepath() : std::string();
        std::size_t earlier = i;  // the corner whose read this one takes (i: none)
        for (std::size_t j = 0; ownModel && earlier == i && j < i; ++j) {
          const Tyre& other = *tyres_[j];
          if (reads[j] && reads[j]->path == path && reads[j]->pathBefore == pathBefore && typeid(other) == typeid(tyre))
            earlier = j;
        }
        // A tyre of this class of its own model whose file holds the bytes of a read this thread kept of it
        // (from the same path before) takes that read and its Refresh's tables, as a later corner does here;
        // its own read is kept once refreshed, while the file still holds those bytes.
        const bool keeps = ownModel && typeid(tyre) == typeid(Tyre);
        std::string bytes;
        struct stat st {};
        const bool bytesRead = keeps && earlier == i && platform::ReadFileBytes(path, bytes, st);
        const auto* kept =
            bytesRead ? static_cast<const Tyre*>(MLibDataClass::KeptRead(path, pathBefore, tyre, bytes)) : nullptr;
        if (earlier != i) {
          const Tyre& read = *tyres_[earlier];
          tyre.TakeReadOf(read);
          if (reads[earlier]->refreshed && typeid(tyre) == typeid(Tyre))
            tyre.TakeRefreshOf(read);
          else
            tyre.Refresh();  // fails as the earlier corner's did, naming this corner
          ok = true;
        } else if (kept != nullptr) {
          tyre.TakeReadOf(*kept);
          tyre.TakeRefreshOf(*kept);
          reads[i] = Read{path, std::move(pathBefore), true};
          ok = true;
        } else if (const unsigned long long shownBefore = platform::MessagesShownOnThisThread(); tyre.DataRead(path)) {
          // A library that declines to load the file has failed as surely as a missing file.
          if (ownModel) reads[i] = Read{path, pathBefore};
          tyre.Refresh();
          if (ownModel) reads[i]->refreshed = true;
          // Kept while the file holds the bytes found, where the read and its Refresh showed the user nothing.
          std::string after;
          if (bytesRead && platform::MessagesShownOnThisThread() == shownBefore &&
              platform::ReadFileBytes(path, after, st) && after == bytes) {
            std::unique_ptr<DataComponent> copy = tyre.CopyOfRead();
            static_cast<Tyre&>(*copy).TakeRefreshOf(tyre);
            MLibDataClass::KeepRead(path, pathBefore, std::move(bytes), std::move(copy));
          }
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

namespace {

using Data = TyreSet::Data;

// The tyre file titles are written as the property answers them ("none" as empty) and compared so.
FieldList<Data>::Entry TyreFileEntry(std::size_t i) {
  static const char* const kKeys[] = {"TYRE FILE4", "TYRE FILE5", "TYRE FILE6", "TYRE FILE7"};
  const char* key = kKeys[i];
  return FieldList<Data>::Custom(
      key,
      [key, i](const Data& d, bku::CFileStream& fs) {
        fields::WriteText(fs, FieldInfo{key, FieldKind::Text}, MServices::BlankIfNone(d.tyreComponentName[i]));
      },
      [key, i](Data& d, const ReadContext& context) {
        MLibDataClass::ReadTextField(context.stream, key, d.tyreComponentName[i]);
        fields::CheckTextWritable(key, d.tyreComponentName[i]);
      },
      [i](const Data& a, const Data& b) {
        return MServices::BlankIfNone(a.tyreComponentName[i]) != MServices::BlankIfNone(b.tyreComponentName[i]);
      });
}

}  // namespace

const FieldList<TyreSet::Data>& TyreSet::Fields() {
  using F = FieldList<Data>;
  using C = FieldCheck;
  static const F fields{
      // Drag and the overall grip modifier are held as fractions, written and shown in percent; the checks
      // are the bounds Validate applies.
      F::Number("CORNER DRAG", kCorneringDragFactor).Compare(5).FileScale(100)
          .Caption("&Cornering drag:").Decimals(1).Check(C::Within(0, 1)),
      F::Number("GRIP MOD", kGripModifierGlobal).Compare(5).FileScale(100)
          .Caption("Overall &grip modifier:").Decimals(1).Check(C::Above(0)),
      F::Number("GRIP MOD AXLE 1", kGripModifierAxle, ePosF).Compare(5).Caption("&Axle grip modifier:")
          .Check(C::Above(0)),
      F::Number("GRIP MOD AXLE 2", kGripModifierAxle, ePosR).Compare(5).Caption("&Axle grip modifier:")
          .Check(C::Above(0)),
      TyreFileEntry(0),
      F::Number("TOE IN4", kToeIn, ePosFL).Units(eUCAngle).Compare(3).Caption("Toe &in:"),
      TyreFileEntry(1),
      F::Number("TOE IN5", kToeIn, ePosFR).Units(eUCAngle).Compare(3).Caption("Toe &in:"),
      TyreFileEntry(2),
      F::Number("TOE IN6", kToeIn, ePosRL).Units(eUCAngle).Compare(3).Caption("Toe &in:"),
      TyreFileEntry(3),
      F::Number("TOE IN7", kToeIn, ePosRR).Units(eUCAngle).Compare(3).Caption("Toe &in:"),
  };
  return fields;
}

void TyreSet::ReadFields(const ReadContext& context) {
  readFromFile_ = context.fromFile;
  Component<TyreSet>::ReadFields(context);
}

// --- comparison, dirtiness, validation ------------------------------------------------------------------------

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
  MLibDataClass::CheckInBounds(Variant(data_.corneringDragFactor), "Cornering drag", problems,
                               bku::evcBetween + bku::evcInclusive, Variant(0.0), Variant(1.0));
  MLibDataClass::CheckInBounds(Variant(data_.gripModifierGlobal), "Overall grip modifier", problems, bku::evcGreaterThan,
                               Variant(0.0));
  MLibDataClass::CheckInBounds(Variant(data_.gripModifierAxle[0]), "Axle grip modifier front", problems,
                               bku::evcGreaterThan, Variant(0.0));
  MLibDataClass::CheckInBounds(Variant(data_.gripModifierAxle[1]), "Axle grip modifier rear", problems,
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
  copy->SetEnvironment(WiredEnvironment());  // it reads what this one would, in the same environment
  // Each step is skipped when it fails: a clone is always returned.
  const auto step = [](auto&& body) {
    try {
      body();
    } catch (const std::exception&) {
      // The step that failed is skipped: the copy keeps what it held before it.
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
