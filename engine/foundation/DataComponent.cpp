// The component contract's shared mechanics.
#include "foundation/DataComponent.h"

#include <cmath>
#include <typeinfo>

#include "foundation/EngineErrors.h"
#include "foundation/MLibDataClass.h"
#include "platform/Error.h"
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

// A text field's value: a text holding TABs reads back as a list, which is joined again.
std::string JoinedText(const platform::Variant& v) {
  if (!v.IsArray()) return v.ToString();
  std::string joined;
  const platform::VariantArray& parts = v.Array();
  for (int32_t i = parts.LBound(); i <= parts.UBound(); ++i) {
    if (i > parts.LBound()) joined.push_back('\t');
    joined += parts(i).ToString();
  }
  return joined;
}

class FieldWriter final : public FieldVisitor {
public:
  explicit FieldWriter(bku::CFileStream& fs) : fs_(fs) {}
  void Number(const char* name, double& value, int) override { fs_.AddField(name, platform::Variant(value)); }
  void Integer(const char* name, int32_t& value, bool) override { fs_.AddField(name, platform::Variant(value)); }
  void Flag(const char* name, bool& value, bool) override { fs_.AddField(name, platform::Variant(value ? -1 : 0)); }
  void Text(const char* name, std::string& value, bool) override { fs_.AddField(name, platform::Variant(value)); }
  void Table2d(const char* name, platform::DoubleArray& table, int) override {
    if (table.Rank() == 2) fs_.AddTable2d(name, platform::Variant::FromDoubles(table));
  }
  void Table3d(const char* name, platform::DoubleArray& table, const int32_t&, const int32_t&, const int32_t&,
               int) override {
    if (table.Rank() == 3) fs_.AddTable3d(name, platform::Variant::FromDoubles(table), 0, 0, 0);
  }

private:
  bku::CFileStream& fs_;
};

class FieldReader final : public FieldVisitor {
public:
  explicit FieldReader(bku::CFileStream& fs) : fs_(fs) {}
  void Number(const char* name, double& value, int) override { MLibDataClass::ReadNumberField(fs_, name, value); }
  void Integer(const char* name, int32_t& value, bool) override {
    double v = value;
    MLibDataClass::ReadNumberField(fs_, name, v);
    value = platform::ToLongRounded(v);
  }
  void Flag(const char* name, bool& value, bool) override { MLibDataClass::ReadFlagField(fs_, name, value); }
  void Text(const char* name, std::string& value, bool) override {
    value = JoinedText(fs_.GetFieldString(name, platform::Variant(value)));
  }
  void Table2d(const char* name, platform::DoubleArray& table, int) override {
    if (!fs_.FieldExists(name)) return;
    const platform::Variant t = fs_.GetTable2d(name);
    if (!t.IsArray()) MLibDataClass::RaiseUnreadableField(name);
    table = platform::ToDoubleArray(t.Array());
  }
  void Table3d(const char* name, platform::DoubleArray& table, const int32_t& endRow, const int32_t& endCol,
               const int32_t& endPage, int) override {
    const std::string first = std::string(name) + " PAGE 1";
    if (endPage < 1 || !fs_.FieldExists(first)) return;
    const platform::Variant t = fs_.GetTable3d(name, endRow, endCol, endPage);
    if (!t.IsArray()) MLibDataClass::RaiseUnreadableField(name);
    table = platform::ToDoubleArray(t.Array());
  }

private:
  bku::CFileStream& fs_;
};

// Collects pointers to a component's fields so that two components can be compared field by field.
class FieldCollector final : public FieldVisitor {
public:
  enum class Kind { Number, Integer, Flag, Text, Table };
  struct Entry {
    Kind kind;
    void* value;
    int ndp;
    bool compare;
  };
  void Number(const char*, double& value, int ndp) override { entries.push_back({Kind::Number, &value, ndp, ndp >= 0}); }
  void Integer(const char*, int32_t& value, bool compare) override { entries.push_back({Kind::Integer, &value, 0, compare}); }
  void Flag(const char*, bool& value, bool compare) override { entries.push_back({Kind::Flag, &value, 0, compare}); }
  void Text(const char*, std::string& value, bool compare) override { entries.push_back({Kind::Text, &value, 0, compare}); }
  void Table2d(const char*, platform::DoubleArray& table, int ndp) override {
    entries.push_back({Kind::Table, &table, ndp, ndp >= 0});
  }
  void Table3d(const char*, platform::DoubleArray& table, const int32_t&, const int32_t&, const int32_t&, int ndp) override {
    entries.push_back({Kind::Table, &table, ndp, ndp >= 0});
  }
  std::vector<Entry> entries;
};

// The report of a module whose sub-components failed to load: raised with the module's own source
// and description, which the read passes on unchanged.
class SubComponentsUnreadable final : public platform::Error {
public:
  explicit SubComponentsUnreadable(const platform::Error& e) : platform::Error(e) {}
};

bool EntryDiffers(const FieldCollector::Entry& a, const FieldCollector::Entry& b) {
  switch (a.kind) {
    case FieldCollector::Kind::Number:
      return MLibDataClass::NumbersDiffer(*static_cast<double*>(a.value), *static_cast<double*>(b.value), a.ndp);
    case FieldCollector::Kind::Integer: return *static_cast<int32_t*>(a.value) != *static_cast<int32_t*>(b.value);
    case FieldCollector::Kind::Flag: return *static_cast<bool*>(a.value) != *static_cast<bool*>(b.value);
    case FieldCollector::Kind::Text: return *static_cast<std::string*>(a.value) != *static_cast<std::string*>(b.value);
    case FieldCollector::Kind::Table:
      return MLibDataClass::TablesDiffer(*static_cast<platform::DoubleArray*>(a.value),
                                         *static_cast<platform::DoubleArray*>(b.value), a.ndp);
  }
  return false;
}

}  // namespace

DataComponent::~DataComponent() = default;

DataComponent& DataComponent::operator=(DataComponent&& other) noexcept {
  description_ = std::move(other.description_);
  return *this;
}

void DataComponent::Initialise(const platform::VariantArray& avParamarray) {
  (void)avParamarray;
  ResetData();
  description_.clear();
  SetFilepath(std::string());
  Refresh();
  TakeSnapshot();
}

void DataComponent::WriteFields(bku::CFileStream& stream) const {
  FieldWriter writer(stream);
  const_cast<DataComponent*>(this)->VisitFields(writer);  // the writer only reads the fields
}

void DataComponent::ReadFields(const ReadContext& context) {
  FieldReader reader(context.stream);
  VisitFields(reader);
}

bool DataComponent::DataDiffers(const DataComponent& other) const {
  FieldCollector mine, theirs;
  const_cast<DataComponent*>(this)->VisitFields(mine);  // the collector only takes addresses
  const_cast<DataComponent&>(other).VisitFields(theirs);
  if (mine.entries.size() != theirs.entries.size()) return true;
  for (std::size_t n = 0; n < mine.entries.size(); ++n)
    if (mine.entries[n].compare && EntryDiffers(mine.entries[n], theirs.entries[n])) return true;
  return false;
}

std::string DataComponent::State() const {
  try {
    bku::CFileStream fs;
    fs.Initialise(std::string(CurrentVersion()), std::vector<std::string>{});
    fs.AddField("DESCRIPTION", platform::Variant(description_));
    fs.AddField("FILEPATH", platform::Variant(filepath_));
    WriteFields(fs);
    return fs.GetContents();
  } catch (...) {
    platform::Reraise(std::string(ClassName()) + ".State");
  }
}

void DataComponent::ApplyText(const std::string& text, bool fromFile) {
  std::unique_ptr<DataComponent> fresh = NewObject();
  bku::CFileStream fs;
  const std::vector<std::string> compatible = CompatibleVersions();
  fs.Initialise(std::string(CurrentVersion()), compatible);
  fs.SetContents(text);
  std::string version = fs.FileVersion();
  if (version.empty()) version = fs.GetFieldString("FILE VERSION").ToString();
  // The whole version must be this component's current or an older version it reads: a file of
  // another component type, or of an unknown version, is refused before anything is read.
  std::string status;
  if (!fs.IsCompatibleVersion(true, platform::Variant(version), platform::Variant(std::string(CurrentVersion())),
                              platform::Variant(JoinVersions(compatible)), status)) {
    platform::Raise(err::kIncompatibleFileVersion, std::string(ClassName()) + ".State",
                    std::string(ClassName()) + kCrLf + status);
  }
  fresh->ResetData();
  fresh->description_ = JoinedText(fs.GetFieldString("DESCRIPTION"));
  const std::string filepath = JoinedText(fs.GetFieldString("FILEPATH"));
  const ReadContext context{fs, version, fromFile};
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
  try {
    ApplyText(asState, false);
  } catch (...) {
    platform::Reraise(StateLetErrorSource());
  }
}

bool DataComponent::DataRead(const std::string& asFilePath) {
  try {
    bku::CFile file;
    if (!file.FileExists(asFilePath))
      platform::Raise(platform::err::kFileNotFound, "", "File \"" + asFilePath + "\" not found");
    bku::CFileStream fs;
    fs.Initialise(std::string(), std::vector<std::string>{});
    std::string text;
    fs.FileRead(asFilePath, text);
    ApplyText(text, true);
  } catch (const SubComponentsUnreadable& e) {
    throw platform::Error(e);
  } catch (...) {
    // The error names the file it came from, unless it already does.
    platform::Error e = platform::CurrentError();
    std::string description = e.Description();
    if (description.find(asFilePath) == std::string::npos) description += " (file \"" + asFilePath + "\")";
    throw platform::Error(e.Number(), std::string(Name()) + ".DataRead", description);
  }
  TakeSnapshot();
  SetFilepath(asFilePath);
  return true;
}

bool DataComponent::DataWrite(const std::string& asFilePath) {
  bool ok = false;
  try {
    bku::CFileStream fs;
    fs.Initialise(std::string(CurrentVersion()), std::vector<std::string>{});
    fs.SetContents(State());
    ok = fs.FileWrite(asFilePath, false);
  } catch (...) {
    platform::Reraise(std::string(Name()) + ".DataWrite");
  }
  if (ok) {
    TakeSnapshot();
    SetFilepath(asFilePath);
    Written();
  }
  return ok;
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

bool DataComponent::IsDirty() const {
  if (dirtyMark_) return true;
  std::unique_ptr<DataComponent> saved = NewObject();
  saved->SetState(snapshot_);
  return DiffersFromSnapshot(*saved);
}

void DataComponent::SetIsDirty(bool abDirty) {
  if (abDirty) {
    snapshot_ = NewObject()->State();
    dirtyMark_ = true;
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
  copy->SetState(State());
  try {
    copy->Refresh();  // the data are copied whole; derived values that cannot be built stay unbuilt
  } catch (...) {
  }
  copy->SetIsDirty(IsDirty());
  return copy;
}

void DataComponent::SetFilepath(std::string asFilePath) {
  filepath_ = std::move(asFilePath);
  FilepathChanged.Raise(filepath_);
}

void DataComponent::TakeSnapshot() {
  snapshot_ = State();
  dirtyMark_ = false;
}

}  // namespace velmora
