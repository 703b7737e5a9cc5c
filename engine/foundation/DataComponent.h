// The component contract, written once: every car data component (and the event) derives from
// DataComponent and supplies only its name, versions, fields, file layout and checks. Reading,
// writing, State, cloning, dirtiness and the validation report are done here. The contract's members
// are virtual so that a component handing its data to an external model library can take them over
// while generic callers (the event, sub-component loading) still reach it through DataComponent&.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Event.h"
#include "platform/SafeArray.h"
#include "platform/Variant.h"

namespace bku {
class CFileStream;
}

namespace velmora {

class DataComponent;

/// Walks a component's own fields in file order. One declaration of the fields serves writing,
/// reading (the current value is the default, since reading starts from defaults) and comparing.
class FieldVisitor {
public:
  virtual ~FieldVisitor() = default;
  /// A real number in internal units, compared to `ndp` decimal places (negative: not compared).
  virtual void Number(const char* name, double& value, int ndp) = 0;
  /// A whole number, compared exactly unless `compare` is false.
  virtual void Integer(const char* name, int32_t& value, bool compare = true) = 0;
  /// A flag, written as -1 or 0, compared exactly unless `compare` is false.
  virtual void Flag(const char* name, bool& value, bool compare = true) = 0;
  /// A text, compared exactly and case-sensitively unless `compare` is false.
  virtual void Text(const char* name, std::string& value, bool compare = true) = 0;
  /// A 2-D table (bounds from 0), compared element by element to `ndp` decimal places (negative: not compared).
  virtual void Table2d(const char* name, platform::DoubleArray& table, int ndp) = 0;
  /// A 3-D table stored page by page (pages from 1); read back with the given end indices.
  virtual void Table3d(const char* name, platform::DoubleArray& table, const int32_t& endRow, const int32_t& endCol,
                       const int32_t& endPage, int ndp) = 0;
};

/// What a component's reader sees of the text being read.
struct ReadContext {
  bku::CFileStream& stream;
  /// The text's "FILEVERSION" (or "FILE VERSION") as written, e.g. "TRACK 2.10".
  std::string version;
  /// True when the text comes from a file (its "FILEPATH" field is then information only).
  bool fromFile = false;
};

/// Base of every component: the contract's members and their shared mechanics.
class DataComponent {
public:
  virtual ~DataComponent();
  DataComponent(const DataComponent&) = delete;
  DataComponent& operator=(const DataComponent&) = delete;

  /// Resets to defaults: Description and Filepath empty, data at defaults, Refresh, clean.
  virtual void Initialise(const platform::VariantArray& avParamarray = {});
  /// Reads the component's file; true on success. On failure the error is raised (source Name + ".DataRead";
  /// a module's report 8004843A of sub-components that failed to load keeps its own source and description)
  /// and the component stays as it was.
  virtual bool DataRead(const std::string& asFilePath);
  /// Writes the component's file, replacing it; true on success (source Name + ".DataWrite" on error).
  virtual bool DataWrite(const std::string& asFilePath);
  /// Free description, saved as "DESCRIPTION".
  const std::string& Description() const noexcept { return description_; }
  void SetDescription(std::string asDescription) { description_ = std::move(asDescription); }
  /// The path of the component's file.
  virtual std::string Filepath() const { return filepath_; }
  /// True when any compared item of data differs from the other component's (of the same class).
  virtual bool IsDifferent(const DataComponent& aoRefObject) const;
  /// True when the data differ from the snapshot of the last read, write or IsDirty let (or it was marked dirty).
  virtual bool IsDirty() const;
  /// True marks the component changed (snapshot := a default component); false makes it clean as it is.
  virtual void SetIsDirty(bool abDirty);
  /// True when the data have no problem; otherwise false and the validation report in `asStatus`.
  bool IsValid(std::string& asStatus) const;
  bool IsValid() const;
  /// Recomputes every derived value from the data.
  virtual void Refresh() {}
  /// The component as the text of its file.
  virtual std::string State() const;
  /// Replaces the whole data from such a text; on error nothing is changed.
  virtual void SetState(const std::string& asState);
  /// The component's name ("Track", "Environment"; a positional component may say "SuspVariable FL"):
  /// the source of its read and write errors.
  virtual const char* Name() const = 0;
  /// The class name ("SuspVariable"): the source of its State and comparison errors, and its report heading.
  virtual const char* ClassName() const { return Name(); }
  /// A new component of the same class with this one's data, refreshed, with this one's dirtiness.
  virtual std::unique_ptr<DataComponent> CloneComponent() const;

  /// Raised whenever the component's Filepath is set.
  platform::Event<const std::string&> FilepathChanged;

protected:
  DataComponent() = default;
  /// Moves the data of a component of the same class (the derived class's members); the identity
  /// of this object (its events, snapshot and dirty mark) stays.
  DataComponent& operator=(DataComponent&& other) noexcept;

  // --- what each component supplies ---
  /// The current file version ("TRACK 2.10").
  virtual std::string_view CurrentVersion() const = 0;
  /// The older versions it still reads.
  virtual std::vector<std::string> CompatibleVersions() const { return {}; }
  /// Sets the component's own data (not Description or Filepath) to the defaults.
  virtual void ResetData() = 0;
  /// Declares the component's own fields in file order (used by the default reader, writer and comparison).
  virtual void VisitFields(FieldVisitor& visitor) { (void)visitor; }
  /// Writes the component's own fields after "DESCRIPTION" and "FILEPATH"; default: VisitFields.
  virtual void WriteFields(bku::CFileStream& stream) const;
  /// Reads the component's own fields (the data are at their defaults); default: VisitFields.
  virtual void ReadFields(const ReadContext& context);
  /// Whether the component's own data differ from another of its class; default: VisitFields.
  virtual bool DataDiffers(const DataComponent& other) const;
  /// Whether the data differ from the snapshot of the last read or write, for IsDirty; default IsDifferent.
  /// A component whose IsDifferent leaves out items that still count as unsaved changes extends it.
  virtual bool DiffersFromSnapshot(const DataComponent& snapshot) const;
  /// Whether "DESCRIPTION" takes part in IsDifferent.
  virtual bool CompareDescription() const { return true; }
  /// Appends one "* " line per problem to `problems`.
  virtual void Validate(std::string& problems) const { (void)problems; }
  /// The number of dashes under the report's heading.
  virtual int DashCount() const { return 16; }
  /// A new default component of the same class.
  virtual std::unique_ptr<DataComponent> NewObject() const = 0;
  /// Moves the data of `other` (same class) into this object.
  virtual void TakeData(DataComponent&& other) = 0;
  /// The source of the errors raised while a text is taken in by State let: the class name and ".State"
  /// unless the component's reads name themselves for all texts ("Track.DataRead").
  virtual std::string StateLetErrorSource() const { return std::string(ClassName()) + ".State"; }
  /// Called after a successful DataWrite (a component that keeps the version it was read with updates it).
  virtual void Written() {}
  /// Reads what a module reads besides its own text (its sub-components) into a freshly read object;
  /// raising here leaves the component being read untouched. Report failed sub-components with
  /// 8004843A, source Name + ".ComponentsRead" and ComponentReadProblemsMessage: DataRead passes it on as raised.
  virtual void ReadSubComponents() {}

  /// Sets Filepath and raises FilepathChanged.
  void SetFilepath(std::string asFilePath);
  /// Resets the snapshot to the current State and clears the dirty mark.
  void TakeSnapshot();

private:
  void ApplyText(const std::string& text, bool fromFile);

  std::string description_;
  std::string filepath_;
  std::string snapshot_;
  bool dirtyMark_ = false;
};

/// Supplies the class-specific plumbing of a component: derive as `class Track : public Component<Track>`.
/// The derived constructor ends with `Initialise();`.
template <class Derived>
class Component : public DataComponent {
public:
  /// A new component with this one's data, refreshed, with this one's dirtiness.
  std::unique_ptr<Derived> Clone() const {
    return std::unique_ptr<Derived>(static_cast<Derived*>(CloneComponent().release()));
  }

protected:
  std::unique_ptr<DataComponent> NewObject() const override { return std::make_unique<Derived>(); }
  void TakeData(DataComponent&& other) override {
    static_cast<Derived&>(*this) = std::move(static_cast<Derived&>(other));
  }
};

}  // namespace velmora
