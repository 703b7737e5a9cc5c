// The component contract's shared mechanics.
#include "foundation/DataComponent.h"

#include <array>
#include <cmath>
#include <optional>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "foundation/ComponentFields.h"
#include "foundation/EngineErrors.h"
#include "foundation/MLibDataClass.h"
#include "platform/Error.h"
#include "platform/Files.h"
#include "platform/MessageSink.h"
#include "platform/NumberText.h"
#include "platform/Numbers.h"
#include "platform/Text.h"
#include "utilities/CFile.h"
#include "utilities/CFileStream.h"

namespace velmora {

namespace {

constexpr const char* kCrLf = "\r\n";

std::string JoinVersions(const std::vector<std::string>& versions) {
  std::string out;
  for (const std::string& v : versions) {
    if (!out.empty()) out.push_back(' ');
    out += v;
  }
  return out;
}

// The report of a module whose sub-components failed to load: raised with the module's own source
// and description, which the read passes on unchanged.
class SubComponentsUnreadable final : public platform::Error {
public:
  explicit SubComponentsUnreadable(const platform::Error& e) : platform::Error(e) {}
};

}  // namespace

namespace {

/// How many scopes of parse targets live on this thread.
thread_local int parseTargets = 0;

}  // namespace

DataComponent::ParseTargetScope::ParseTargetScope() noexcept { ++parseTargets; }
DataComponent::ParseTargetScope::~ParseTargetScope() { --parseTargets; }
bool DataComponent::ParseTargetScope::Active() noexcept { return parseTargets > 0; }

DataComponent::~DataComponent() = default;

DataComponent& DataComponent::operator=(DataComponent&& other) noexcept {
  description_ = std::move(other.description_);
  return *this;
}

void DataComponent::Initialise(const platform::VariantArray& avParamarray) {
  (void)avParamarray;
  ResetData();
  InitialiseConstructed();
}

void DataComponent::InitialiseConstructed() {
  description_.clear();
  SetFilepath(std::string());
  Refresh();
  TakeInitialSnapshot();
}

void DataComponent::SetDescription(std::string asDescription) {
  if (asDescription.find_first_of("[\r\n") != std::string::npos)
    platform::Raise(platform::err::kInvalidPropertyValue, std::string(ClassName()) + ".Description",
                    "A description cannot hold \"[\", CR or LF: its file field would lose it");
  description_ = std::move(asDescription);
}

DataComponent::SnapshotCopy::~SnapshotCopy() = default;

namespace {

/// How long the last State text of a class written on this thread was, by the class's name (each class
/// gives one text of its own): the next one is written into room made once for about as much, rather than
/// in a text that grows through every size below it. Room only: the text is the same either way.
std::size_t& LastStateLength(const char* className) {
  struct Entry {
    const char* name = nullptr;
    std::size_t length = 0;
  };
  thread_local std::array<Entry, 32> entries;
  thread_local std::size_t next = 0;
  for (Entry& e : entries)
    if (e.name == className) return e.length;
  Entry& e = entries[next];
  next = (next + 1) % entries.size();
  e = Entry{className, 0};
  return e.length;
}

}  // namespace

template <class WriteFieldsOf>
std::string DataComponent::StateText(const std::string& version, const std::string& description,
                                     const std::string& filepath, WriteFieldsOf&& writeFields) const {
  try {
    std::size_t& lastLength = LastStateLength(ClassName());
    bku::CFileStream fs;
    fs.Reserve(lastLength + lastLength / 8 + description.size() + filepath.size());
    fs.Initialise(version, std::vector<std::string>{});
    static const bku::CFileStream::NameKey descriptionKey = bku::CFileStream::KeyOf("DESCRIPTION");
    static const bku::CFileStream::NameKey filepathKey = bku::CFileStream::KeyOf("FILEPATH");
    fs.AddTextField("DESCRIPTION", descriptionKey, description);
    fs.AddTextField("FILEPATH", filepathKey, filepath);
    writeFields(fs);
    std::string text = fs.TakeContents();
    lastLength = text.size();
    return text;
  } catch (...) {
    platform::Reraise(std::string(ClassName()) + ".State");
  }
}

std::string DataComponent::State() const {
  return StateText(std::string(CurrentVersion()), description_, filepath_,
                   [this](bku::CFileStream& fs) { WriteFields(fs); });
}

void DataComponent::ApplyText(const std::string& text, bool fromFile) {
  bku::CFileStream fs;
  const std::vector<std::string> compatible = CompatibleVersions();
  fs.InitialiseWithContents(std::string(CurrentVersion()), compatible, text);
  std::string version = fs.FileVersion();
  if (version.empty()) version = fs.GetFieldString("FILE VERSION").ToString();
  // The whole version must be this component's current or an older version it reads: a file of
  // another component type, or of an unknown version, is refused before anything is read.
  std::string status;
  // Without older versions the stream's own (empty) list is passed, so that the message names the
  // current version alone and not an empty list before it.
  const platform::Variant older =
      compatible.empty() ? platform::Variant::Missing() : platform::Variant(JoinVersions(compatible));
  if (!fs.IsCompatibleVersion(true, platform::Variant(version), platform::Variant(std::string(CurrentVersion())),
                              older, status)) {
    platform::Raise(err::kIncompatibleFileVersion, std::string(ClassName()) + ".State",
                    std::string(ClassName()) + kCrLf + status);
  }
  // The text is read into a fresh object, made once the version is known to be one this class reads. It
  // and the components it owns are made only to read into: their snapshots are never looked at, so they
  // take none (nor do the components its reset makes anew).
  std::unique_ptr<DataComponent> fresh;
  {
    const ParseTargetScope scope;
    fresh = NewObject();
    fresh->SetEnvironment(environment_);  // it reads what this one would, in its environment's project folder
    if (!fresh->NewObjectIsReset()) fresh->ResetData();
  }
  MLibDataClass::ReadTextField(fs, "DESCRIPTION", fresh->description_);
  // A description of several lines could not be written again: State would leave it out.
  fields::CheckTextWritable("DESCRIPTION", fresh->description_);
  std::string filepath;
  MLibDataClass::ReadTextField(fs, "FILEPATH", filepath);
  if (!fromFile) fields::CheckTextWritable("FILEPATH", filepath);
  const ReadContext context{fs, version, fromFile, text};
  fresh->ReadFields(context);
  if (fromFile) {
    try {
      fresh->ReadSubComponents();
    } catch (const platform::Error& e) {
      if (e.Number() == err::kComponentFilesUnreadable) throw SubComponentsUnreadable(e);
      throw;
    }
  }
  TakeData(std::move(*fresh));
  if (!fromFile) SetFilepath(filepath);
}

void DataComponent::SetState(const std::string& asState) {
  // A refusal is raised once, from here, with the let's source.
  std::optional<platform::Error> refusal = fields::CutShortError(asState, true);
  if (!refusal) {
    try {
      ApplyText(asState, false);
      return;
    } catch (const platform::Error& e) {
      refusal = e;
    } catch (...) {
      refusal = platform::CurrentError();
    }
  }
  throw refusal->WithSource(StateLetErrorSource());
}

bool DataComponent::DataRead(const std::string& asFilePath) {
  std::optional<platform::Error> refusal;
  if (!DataReadReporting(asFilePath, refusal)) throw platform::Error(std::move(*refusal));
  return true;
}

bool DataComponent::DataReadReporting(const std::string& asFilePath, std::optional<platform::Error>& refusal) {
  const bool keeps = KeepsReads();
  std::string text;
  const std::string pathBefore = keeps ? filepath_ : std::string();
  const unsigned long long shownBefore = keeps ? platform::MessagesShownOnThisThread() : 0;
  // The file's own refusals (missing, unreadable, cut short) are reported rather than raised and caught on
  // the way; the read's are caught here. Either is reported naming the file.
  refusal.reset();
  try {
    bku::CFile file;
    bku::CFileStream fs;
    bool lineEnded = false;
    if (!file.FileExists(asFilePath))
      refusal = platform::Error(platform::err::kFileNotFound, "", "File \"" + asFilePath + "\" not found");
    // A file that cannot be read says why, rather than reading as a text without a version.
    else if (!fs.ReadFoundFileText(asFilePath, text, lineEnded))
      refusal = platform::UnreadableFileError(asFilePath);
    if (!refusal) refusal = fields::CutShortError(text, lineEnded);
    if (!refusal) {
      // The read of the same text kept on this thread gives this object what parsing it would, path included.
      if (keeps) {
        if (const DataComponent* kept = MLibDataClass::KeptRead(asFilePath, pathBefore, *this, text)) {
          TakeReadOf(*kept);
          return true;
        }
      }
      ApplyText(text, true);
    }
  } catch (const SubComponentsUnreadable& e) {
    // The module's report of its sub-components passes on as it was made, naming the module's own file last.
    std::string description = e.Description();
    if (description.find(asFilePath) == std::string::npos) description += "(file \"" + asFilePath + "\")";
    refusal = platform::Error(e.Number(), e.Source(), std::move(description));
    return false;
  } catch (const platform::Error& e) {
    refusal = e;
  } catch (...) {
    refusal = platform::CurrentError();
  }
  if (refusal) {
    // The error names the file it came from, unless it already does.
    std::string description = refusal->Description();
    if (description.find(asFilePath) == std::string::npos) description += " (file \"" + asFilePath + "\")";
    refusal = platform::Error(refusal->Number(), std::string(Name()) + ".DataRead", std::move(description));
    return false;
  }
  TakeSnapshotOfRead();
  SetFilepath(asFilePath);
  // A read that showed the user a message is not kept: each read of the file shows it again.
  if (keeps && ReadIsKeepable() && platform::MessagesShownOnThisThread() == shownBefore)
    MLibDataClass::KeepRead(asFilePath, pathBefore, std::move(text), CopyOfRead());
  return true;
}

bool DataComponent::DataWrite(const std::string& asFilePath) {
  bool ok = false;
  std::string state;
  try {
    bku::CFileStream fs;
    fs.Initialise(std::string(CurrentVersion()), std::vector<std::string>{});
    state = State();
    fs.SetContents(state);
    ok = fs.FileWrite(asFilePath, false);
  } catch (...) {
    platform::Reraise(std::string(Name()) + ".DataWrite");
  }
  if (ok) {
    TakeSnapshotOfState(std::move(state));
    SetFilepath(asFilePath);
    Written();
  }
  return ok;
}

void DataComponent::CopyData(const DataComponent& other) {
  (void)other;
  platform::Raise(platform::err::kTypeMismatch, std::string(ClassName()) + ".TakeReadOf",
                  std::string("A ") + ClassName() + " takes no copy of another's read");
}

void DataComponent::TakeReadOf(const DataComponent& read) {
  if (typeid(*this) != typeid(read))
    platform::Raise(platform::err::kTypeMismatch, std::string(ClassName()) + ".TakeReadOf",
                    std::string("Given the read of an object that is no ") + ClassName());
  CopyData(read);
  description_ = read.description_;
  snapshot_ = read.snapshot_;
  sharedSnapshot_ = read.sharedSnapshot_;
  snapshotCopy_ = read.snapshotCopy_;  // never changed once made: the two write the same text from it
  snapshotIsNew_ = read.snapshotIsNew_;
  dirtyMark_ = read.dirtyMark_;
  SetFilepath(read.filepath_);
}

std::unique_ptr<DataComponent> DataComponent::CopyOfRead() const {
  std::unique_ptr<DataComponent> copy = NewScratchObject();
  copy->TakeReadOf(*this);
  return copy;
}

bool DataComponent::IsDifferent(const DataComponent& aoRefObject) const {
  try {
    if (typeid(*this) != typeid(aoRefObject))
      platform::Raise(platform::err::kTypeMismatch, "", std::string("Compared with an object that is no ") + ClassName());
    if (CompareDescription() && description_ != aoRefObject.description_) return true;
    return DataDiffers(aoRefObject);
  } catch (...) {
    platform::Reraise(std::string(ClassName()) + ".IsDifferent");
  }
}

std::unique_ptr<DataComponent> DataComponent::NewScratchObject() const {
  const ParseTargetScope scope;
  return NewObject();
}

namespace {

/// The copy CloneComponent is making clean, whose SetIsDirty(false) takes the snapshot of a read.
thread_local const DataComponent* cloneTakingSnapshot = nullptr;

}  // namespace

namespace {

/// An object IsDirty made of a snapshot text by State let, of a class whose State let reads the text alone
/// (StateLetReadsTextAlone): what it holds is what a State let of the same text, with the same environment
/// and decimal separator, would make again.
struct MadeSnapshot {
  std::type_index type;
  const ComponentEnvironment* environment = nullptr;
  char separator = '\0';
  std::string text;
  std::unique_ptr<const DataComponent> object;
};

/// The objects made lately on this thread, the last used first: a few for each class, as the corners of a car
/// hold one file for each axle and an open asks each of them in turn.
constexpr std::size_t kMadeSnapshots = 32;
thread_local std::vector<MadeSnapshot> madeSnapshots;

}  // namespace

bool DataComponent::IsDirty() const {
  if (dirtyMark_) return true;
  if (snapshotIsNew_ || !StateLetReadsTextAlone()) {
    // The object of the snapshot is only compared with.
    const std::unique_ptr<DataComponent> saved = NewScratchObject();
    saved->SetEnvironment(environment_);
    if (!snapshotIsNew_) saved->SetState(SnapshotText());
    return DiffersFromSnapshot(*saved);
  }
  // The object made of the same text before is taken out while it is compared with (a comparison may ask
  // another component), and put back first.
  const std::type_index type = typeid(*this);
  const char separator = platform::UserDecimalSeparator();
  const std::string& text = SnapshotText();
  std::vector<MadeSnapshot>& kept = madeSnapshots;
  MadeSnapshot made{type, environment_, separator, std::string(), nullptr};
  for (auto it = kept.begin(); it != kept.end(); ++it) {
    if (it->type == type && it->environment == environment_ && it->separator == separator && it->text == text) {
      made = std::move(*it);
      kept.erase(it);
      break;
    }
  }
  if (made.object == nullptr) {
    made.text = text;
    std::unique_ptr<DataComponent> saved = NewScratchObject();
    saved->SetEnvironment(environment_);
    const unsigned long long shown = platform::MessagesShownOnThisThread();
    saved->SetState(made.text);
    // A reading that showed the user anything is made again each time, as it was.
    if (platform::MessagesShownOnThisThread() != shown) return DiffersFromSnapshot(*saved);
    made.object = std::move(saved);
  }
  const bool differs = DiffersFromSnapshot(*made.object);
  if (kept.size() >= kMadeSnapshots) kept.pop_back();
  kept.insert(kept.begin(), std::move(made));
  return differs;
}

const std::string& DataComponent::SnapshotText() const {
  if (sharedSnapshot_ != nullptr) return *sharedSnapshot_;
  if (snapshotCopy_ != nullptr) {
    // Held here until the text is taken: the last component to share it lets it go.
    const std::shared_ptr<const SnapshotCopy> shared = std::move(snapshotCopy_);
    const SnapshotCopy& copy = *shared;
    // The components that took one read share its copy: its text, written from the same data with the same
    // separator, is written once for them all.
    const char separator = platform::UserDecimalSeparator();
    const std::lock_guard lock(copy.textMutex);
    if (copy.textSeparator != '\0' && copy.textSeparator == separator) {
      snapshot_ = copy.text;
    } else {
      const unsigned long long shown = platform::MessagesShownOnThisThread();
      try {
        snapshot_ = StateText(copy.version, copy.description, copy.filepath,
                              [&](bku::CFileStream& fs) { WriteSnapshotFields(copy, fs); });
      } catch (...) {
        snapshotCopy_ = shared;  // its text is still to be written
        throw;
      }
      if (platform::MessagesShownOnThisThread() == shown) {
        copy.text = snapshot_;
        copy.textSeparator = separator;
      }
    }
  }
  return snapshot_;
}

void DataComponent::SetIsDirty(bool abDirty) {
  if (abDirty) {
    // While the mark stands the snapshot is never compared with (IsDirty is true until a snapshot is taken
    // again, which replaces it): it is that of a new component, of which no text is written.
    snapshot_.clear();
    sharedSnapshot_ = nullptr;
    snapshotCopy_.reset();
    snapshotIsNew_ = true;
    dirtyMark_ = true;
  } else if (cloneTakingSnapshot == this) {
    TakeSnapshotOfRead();
  } else {
    TakeSnapshot();
  }
}

bool DataComponent::DiffersFromSnapshot(const DataComponent& snapshot) const { return IsDifferent(snapshot); }

bool DataComponent::IsValid() const {
  std::string unused;
  return IsValid(unused);
}

bool DataComponent::IsValid(std::string& asStatus) const {
  std::string problems;
  try {
    Validate(problems);
  } catch (...) {
    const platform::Error e = platform::CurrentError();
    asStatus = problems + "An error occurred while testing input data for validity" + kCrLf + "Error was: " +
               e.Description() + kCrLf;
    return false;
  }
  if (problems.empty()) return true;
  asStatus = std::string(ClassName()) + " Data" + kCrLf + std::string(static_cast<std::size_t>(DashCount()), '-') + kCrLf + problems;
  return false;
}

std::unique_ptr<DataComponent> DataComponent::CloneComponent() const {
  std::unique_ptr<DataComponent> copy = NewObject();
  copy->SetEnvironment(environment_);  // it reads what this one would, in the same environment
  copy->SetState(State());
  try {
    copy->Refresh();  // the data are copied whole; derived values that cannot be built stay unbuilt
  } catch (...) {
  }
  {
    // The copy's data are what its State let took and its Refresh left (a read, which can always be written
    // again): its clean snapshot is that of a read, whatever its class's SetIsDirty does besides.
    const bool dirty = IsDirty();
    cloneTakingSnapshot = copy.get();
    struct Done {
      ~Done() { cloneTakingSnapshot = nullptr; }
    } done;
    copy->SetIsDirty(dirty);
  }
  return copy;
}

void DataComponent::SetFilepath(std::string asFilePath) {
  filepath_ = std::move(asFilePath);
  FilepathChanged.Raise(filepath_);
}

void DataComponent::TakeSnapshot() { TakeSnapshotOfState(State()); }

void DataComponent::TakeSnapshotOfState(std::string state) {
  snapshot_ = std::move(state);
  sharedSnapshot_ = nullptr;
  snapshotCopy_.reset();
  snapshotIsNew_ = false;
  dirtyMark_ = false;
}

void DataComponent::TakeSnapshotOfRead() {
  // A description or path that the stream would leave out of the text (with a message) is written at once,
  // as is the text of a component that keeps no copy of its data.
  constexpr const char* kUnwritable = "[\r\n";
  std::unique_ptr<SnapshotCopy> copy;
  if (description_.find_first_of(kUnwritable) == std::string::npos &&
      filepath_.find_first_of(kUnwritable) == std::string::npos)
    copy = CopyDataForSnapshot();
  if (copy == nullptr) {
    TakeSnapshot();
    return;
  }
  copy->version = std::string(CurrentVersion());
  copy->description = description_;
  copy->filepath = filepath_;
  snapshot_.clear();
  sharedSnapshot_ = nullptr;
  snapshotCopy_ = std::move(copy);
  snapshotIsNew_ = false;
  dirtyMark_ = false;
}

void DataComponent::TakeInitialSnapshot() {
  if (parseTargets == 0) {
    if (const std::string* text = InitialisedState()) {
      // The one text of the class is shared rather than copied into each object.
      snapshot_.clear();
      sharedSnapshot_ = text;
      snapshotCopy_.reset();
      snapshotIsNew_ = false;
      dirtyMark_ = false;
      return;
    }
    TakeSnapshot();
    return;
  }
  snapshot_.clear();
  sharedSnapshot_ = nullptr;
  snapshotCopy_.reset();
  snapshotIsNew_ = true;
  dirtyMark_ = false;
}

}  // namespace velmora
