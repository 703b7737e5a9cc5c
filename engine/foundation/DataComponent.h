// The component contract, written once: every car data component (and the event) derives from
// DataComponent and supplies only its name, versions, fields, file layout and checks. Reading,
// writing, State, cloning, dirtiness and the validation report are done here. The contract's members
// are virtual so that a component handing its data to an external model library can take them over
// while generic callers (the event, sub-component loading) still reach it through DataComponent&.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "foundation/ComponentFields.h"
#include "foundation/UnitsConverter.h"
#include "platform/Error.h"
#include "platform/Event.h"
#include "platform/SafeArray.h"
#include "platform/Variant.h"

namespace bku {
class CFileStream;
}

namespace velmora {

class DataComponent;
// The environment a component is wired with (engine/external/ComponentEnvironment.h); this layer keeps only
// its address.
class ComponentEnvironment;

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
  /// DataComponent's own DataRead (not a class's override of it), the error it would raise put in
  /// `refusal` rather than raised: false then, and the component as it was.
  bool DataReadReporting(const std::string& asFilePath, std::optional<platform::Error>& refusal);
  /// Writes the component's file, replacing it; true on success (source Name + ".DataWrite" on error).
  virtual bool DataWrite(const std::string& asFilePath);
  /// The units converter the component's user-unit accessors convert with: its engine's, handed over by
  /// the event that wired it (and by a module to the components it holds); else the unchanging defaults
  /// (UnitsConverter::Defaults). Conversions that name their units give the same numbers with either.
  const UnitsConverter& Units() const noexcept { return units_ != nullptr ? *units_ : UnitsConverter::Defaults(); }
  /// The converter it was wired with (none: the defaults).
  const UnitsConverter* WiredUnits() const noexcept { return units_; }
  /// Wires the component, and the components it holds, to a converter that outlives them (none: the defaults).
  virtual void SetUnits(const UnitsConverter* units) noexcept { units_ = units; }
  /// The environment it was wired with, whose project folder, diagnostics folder, run log and external
  /// libraries it reaches (none: made alone or a copy, which reaches none of them;
  /// engine/external/ComponentEnvironment.h).
  ComponentEnvironment* WiredEnvironment() const noexcept { return environment_; }
  /// Wires the component, and the components it holds, to an environment that outlives them (none: unwired).
  virtual void SetEnvironment(ComponentEnvironment* environment) noexcept { environment_ = environment; }
  /// Free description, saved as "DESCRIPTION".
  const std::string& Description() const noexcept { return description_; }
  /// Sets the description; error 380 when it holds "[", CR or LF, which its file field cannot hold.
  void SetDescription(std::string asDescription);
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
  /// Becomes what DataRead of the file `read` took would make of this component, without reading it again:
  /// `read` is of the same class and took that file by DataRead, and both were as made before (new objects
  /// that nothing but their position was set on, of a class whose reads depend on neither), so that the read
  /// would give this one the same data, description and snapshot. Filepath is set (and FilepathChanged
  /// raised) as the read does; no Refresh. Error 13 for another class or one that does not declare its fields.
  void TakeReadOf(const DataComponent& read);
  /// A new object of this class that has taken this one's read (TakeReadOf), made only to be given to
  /// TakeReadOf later: it and its components take no snapshots of their own.
  std::unique_ptr<DataComponent> CopyOfRead() const;
  /// Whether `kept`, a copy of a read of this class (CopyOfRead) of a file holding the same bytes, read from
  /// the same path before, is what a read of that file would make of this object now: a class whose read
  /// depends on more than its text (KeepsReads) compares what else it read then with what it would read
  /// now. True (the default): the text alone.
  virtual bool TakesKeptRead(const DataComponent& kept) const {
    (void)kept;
    return true;
  }
  /// Walks the component's declared file fields in file order (fields of a layout of their own are not visited).
  virtual void VisitFields(FieldVisitor& visitor) { (void)visitor; }

  /// Raised whenever the component's Filepath is set.
  platform::Event<const std::string&> FilepathChanged;

  /// While one lives, the components made on this thread are made to have a text read into them, as a
  /// reader's fresh object is: they take no snapshot text at their Initialise (TakeInitialSnapshot).
  class ParseTargetScope {
  public:
    ParseTargetScope() noexcept;
    ~ParseTargetScope();
    ParseTargetScope(const ParseTargetScope&) = delete;
    ParseTargetScope& operator=(const ParseTargetScope&) = delete;
    /// Whether one lives on this thread.
    static bool Active() noexcept;
  };

protected:
  DataComponent() = default;
  /// Moves the data of a component of the same class (the derived class's members); the identity
  /// of this object (its events, snapshot and dirty mark) stays.
  DataComponent& operator=(DataComponent&& other) noexcept;

  /// What a snapshot taken by copy holds until its text is wanted: what State writes besides the fields
  /// (the derived copy holds the data the fields are written from). It is never changed once made.
  struct SnapshotCopy {
    virtual ~SnapshotCopy();
    std::string version;
    std::string description;
    std::string filepath;
    /// The text written from it by the first of the components sharing it to want one, with the decimal
    /// separator it was written with (none: not written yet, or its writing showed the user something).
    mutable std::mutex textMutex;
    mutable std::string text;
    mutable char textSeparator = '\0';
  };
  /// A copy of the data the component's State writes its fields from, for a snapshot whose text is written
  /// later; none (the default, and a declared component that WritesDataAlone says not): the text is written
  /// at once.
  virtual std::unique_ptr<SnapshotCopy> CopyDataForSnapshot() const { return nullptr; }
  /// Writes the fields of a copy CopyDataForSnapshot made, as WriteFields wrote them from the data copied.
  virtual void WriteSnapshotFields(const SnapshotCopy& copy, bku::CFileStream& stream) const {
    (void)copy;
    (void)stream;
  }
  /// Whether WriteFields writes the declared fields from the data alone, as the declaration does: a component
  /// that writes something else in some use (a value an external model holds) says not while in it.
  virtual bool WritesDataAlone() const { return true; }

  // --- what each component supplies ---
  /// The current file version ("TRACK 2.10").
  virtual std::string_view CurrentVersion() const = 0;
  /// The older versions it still reads.
  virtual std::vector<std::string> CompatibleVersions() const { return {}; }
  /// Sets the component's own data (not Description or Filepath) to the defaults.
  virtual void ResetData() = 0;
  /// Writes the component's own fields after "DESCRIPTION" and "FILEPATH"; declared components: the declaration.
  virtual void WriteFields(bku::CFileStream& stream) const { (void)stream; }
  /// Reads the component's own fields (the data are at their defaults); declared components: the declaration.
  virtual void ReadFields(const ReadContext& context) { (void)context; }
  /// Whether the component's own data differ from another of its class; declared components: the declaration.
  virtual bool DataDiffers(const DataComponent& other) const {
    (void)other;
    return false;
  }
  /// Whether the data differ from the snapshot of the last read or write, for IsDirty; default IsDifferent.
  /// A component whose IsDifferent leaves out items that still count as unsaved changes extends it.
  virtual bool DiffersFromSnapshot(const DataComponent& snapshot) const;
  /// Whether what a State let of this class makes of a text depends on that text alone (and the decimal
  /// separator): it reads no engine state, file, library or setting, and changes nothing outside the object
  /// it reads into. IsDirty then compares with the object it made of the same snapshot text before, rather
  /// than read the text again (DataComponent.cpp, MadeSnapshots). False (the default): read for each.
  virtual bool StateLetReadsTextAlone() const { return false; }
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
  /// Copies the data of `other` (same class) into this object, for TakeReadOf; error 13 unless the class
  /// declares its fields.
  virtual void CopyData(const DataComponent& other);
  /// The source of the errors raised while a text is taken in by State let: the class name and ".State"
  /// unless the component's reads name themselves for all texts ("Track.DataRead").
  virtual std::string StateLetErrorSource() const { return std::string(ClassName()) + ".State"; }
  /// Called after a successful DataWrite (a component that keeps the version it was read with updates it).
  virtual void Written() {}
  /// The State text of an object of this class as Initialise leaves it, for a class whose every object
  /// Initialise leaves alike (its text depends on nothing Initialise keeps): Initialise takes it as the
  /// snapshot rather than writing the same text again for each object, and the objects share that one text
  /// (it must live as long as the program, as InitialisedStateOf's does). None (the default): the text is
  /// written for each.
  virtual const std::string* InitialisedState() const { return nullptr; }
  /// Whether an object NewObject makes already holds what ResetData would give it, in everything a text
  /// read into it reaches and everything it hands on (its Refresh at construction changes none of that):
  /// a text is then read into it without a second reset. False (the default): it is reset first.
  virtual bool NewObjectIsReset() const { return false; }
  /// Whether a file read of this class gives what it gives whatever the object held before but its path (its
  /// new object carries nothing the read uses, its TakeData replaces everything the read gives, and it reads
  /// no sub-components), so that DataRead takes a read kept on this thread of the same path and text from
  /// the same path before (MLibDataClass::KeptRead) rather than parsing the text again, and keeps its own.
  /// A class whose read depends on more (a setting its new object carries, the files of its sub-components)
  /// says in TakesKeptRead whether a kept read was made of the same, and in ReadIsKeepable which reads it
  /// can say that of.
  virtual bool KeepsReads() const { return false; }
  /// Whether the read just taken by DataRead is kept (KeepsReads): false for a read that depended on
  /// something TakesKeptRead cannot check. True (the default).
  virtual bool ReadIsKeepable() const { return true; }
  /// Reads what a module reads besides its own text (its sub-components) into a freshly read object;
  /// raising here leaves the component being read untouched. Report failed sub-components with
  /// 8004843A, source Name + ".ComponentsRead" and ComponentReadProblemsMessage: DataRead passes it on as raised.
  virtual void ReadSubComponents() {}

  /// Initialise, at the end of the constructor of a class whose members as constructed hold what ResetData
  /// gives them (data declared with their defaults, nothing else reset): the data are not made twice.
  void InitialiseConstructed();
  /// Sets Filepath and raises FilepathChanged.
  void SetFilepath(std::string asFilePath);
  /// Resets the snapshot to the current State and clears the dirty mark.
  void TakeSnapshot();
  /// TakeSnapshot at the end of a successful read, whose data a State can write (a read takes nothing its
  /// State could not write again): a class that writes its text from its data alone keeps a copy of them,
  /// and the snapshot's text is written from the copy when first wanted, as it would have been written now.
  void TakeSnapshotOfRead();
  /// TakeSnapshot when `state` is the State just written (by DataWrite): the same text, not written again.
  void TakeSnapshotOfState(std::string state);
  /// The snapshot of Initialise: its State, or InitialisedState where the class gives it. A component made
  /// to have a text parsed into it (whose snapshot nobody asks for) takes no text: its snapshot is that of
  /// a new component, which IsDirty compares with.
  void TakeInitialSnapshot();
  /// The State of a new object of class C, written once, for InitialisedState.
  template <class C>
  static const std::string& InitialisedStateOf() {
    static const std::string text = [] {
      const ParseTargetScope scope;  // the object made to write it takes no snapshot text of its own
      return C().State();
    }();
    return text;
  }

private:
  void ApplyText(const std::string& text, bool fromFile);
  /// The text State writes of the version, description, path and fields given.
  template <class WriteFieldsOf>
  std::string StateText(const std::string& version, const std::string& description, const std::string& filepath,
                        WriteFieldsOf&& writeFields) const;
  /// The snapshot's text, written from its copy when this is the first time it is wanted.
  const std::string& SnapshotText() const;
  /// A new object of this class only to compare with or to take text from: it and its components take no
  /// snapshots of their own.
  std::unique_ptr<DataComponent> NewScratchObject() const;

  const UnitsConverter* units_ = nullptr;
  ComponentEnvironment* environment_ = nullptr;
  std::string description_;
  std::string filepath_;
  mutable std::string snapshot_;  // the snapshot's text, once written
  // While set, the snapshot's text is this one, shared by every object of the class that Initialise left alike
  // (InitialisedState, which lives as long as the program): snapshot_ holds none.
  const std::string* sharedSnapshot_ = nullptr;
  // While set, the snapshot's text is yet to be written from it (snapshot_ holds none); shared by the
  // components that take the read of this one.
  mutable std::shared_ptr<const SnapshotCopy> snapshotCopy_;
  bool snapshotIsNew_ = false;  // the snapshot is a new component's (snapshot_ holds no text)
  bool dirtyMark_ = false;
};

/// A component whose file data are declared: `Derived::Data` holds them and `Derived::Fields()`
/// declares them (see ComponentFields.h).
template <class Derived>
concept DeclaresFields = requires { Derived::Fields(); };

/// Supplies the class-specific plumbing of a component: derive as `class Track : public Component<Track>`.
/// The derived constructor ends with `Initialise();` (`InitialiseConstructed();` where its members as
/// constructed are what ResetData gives them). A component that declares its fields keeps its
/// file data in one member `Data data_`, public `static const FieldList<Data>& Fields()` and befriends
/// `Component<Derived>`: writing, reading, comparing, resetting, walking and moving its data then come
/// from the declaration (a derived class may still take over any of them and call this one's).
template <class Derived>
class Component : public DataComponent {
public:
  /// A new component with this one's data, refreshed, with this one's dirtiness.
  std::unique_ptr<Derived> Clone() const {
    return std::unique_ptr<Derived>(static_cast<Derived*>(CloneComponent().release()));
  }
  void VisitFields(FieldVisitor& visitor) override {
    if constexpr (DeclaresFields<Derived>) Derived::Fields().Visit(Self().data_, visitor);
  }

  // --- a declared quantity (FieldAccess.h) by its declaration, as the derived component's own accessor
  // of it reads and sets it: for callers that walk declarations (the sweep catalogue) ---
  /// The value in unit `units` of its class (-1: the selected display unit); element `index` of an
  /// indexed quantity.
  template <class Q>
  double DeclaredValue(const Q& q, int32_t units) const { return q.Get(Self().data_, Units(), units); }
  template <class Q>
  double DeclaredValue(const Q& q, int32_t index, int32_t units) const {
    return q.Get(Self().data_, index, Units(), units);
  }
  template <class Q>
  void SetDeclaredValue(const Q& q, double value, int32_t units) { q.Set(Self().data_, value, Units(), units); }
  template <class Q>
  void SetDeclaredValue(const Q& q, int32_t index, double value, int32_t units) {
    q.Set(Self().data_, index, value, Units(), units);
  }
  /// The value as held, unconverted (the accessors that take no unit); element `index` of an indexed quantity.
  template <class Q>
  decltype(auto) DeclaredHeld(const Q& q) const { return q.Held(Self().data_); }
  template <class Q>
  decltype(auto) DeclaredHeld(const Q& q, int32_t index) const { return q.Held(Self().data_, index); }
  template <class Q>
  void SetDeclaredHeld(const Q& q, double value) { q.SetHeld(Self().data_, value); }
  template <class Q, class T>
  void SetDeclaredHeld(const Q& q, int32_t index, T value) { q.SetHeld(Self().data_, index, std::move(value)); }

protected:
  std::unique_ptr<DataComponent> NewObject() const override {
    // A component made with more than an environment (the event, made with its engine's services) makes its
    // new objects itself, with the same.
    if constexpr (std::is_default_constructible_v<Derived>) return std::make_unique<Derived>();
    else return Self().NewObjectOfItsEngine();
  }
  void TakeData(DataComponent&& other) override {
    if constexpr (DeclaresFields<Derived>) {
      DataComponent::operator=(std::move(other));
      Self().data_ = std::move(static_cast<Derived&>(other).data_);
    } else {
      static_cast<Derived&>(*this) = std::move(static_cast<Derived&>(other));
    }
  }
  void CopyData(const DataComponent& other) override {
    if constexpr (DeclaresFields<Derived>) Self().data_ = static_cast<const Derived&>(other).data_;
    else DataComponent::CopyData(other);
  }
  void ResetData() override {
    if constexpr (DeclaresFields<Derived>) {
      Self().data_ = typename Derived::Data{};  // each member's initial value is its field's default
    }
  }
  void WriteFields(bku::CFileStream& stream) const override {
    if constexpr (DeclaresFields<Derived>) Derived::Fields().Write(Self().data_, stream);
  }
  void ReadFields(const ReadContext& context) override {
    if constexpr (DeclaresFields<Derived>) Derived::Fields().Read(Self().data_, context);
  }
  bool DataDiffers(const DataComponent& other) const override {
    if constexpr (DeclaresFields<Derived>) {
      return Derived::Fields().Differs(Self().data_, static_cast<const Derived&>(other).data_);
    } else {
      (void)other;
      return false;
    }
  }
  std::unique_ptr<SnapshotCopy> CopyDataForSnapshot() const override {
    if constexpr (DeclaresFields<Derived>) {
      if (!WritesDataAlone()) return nullptr;
      auto copy = std::make_unique<DataCopy<Derived>>();
      copy->data = Self().data_;  // as CopyData copies them
      return copy;
    } else {
      return nullptr;
    }
  }
  void WriteSnapshotFields(const SnapshotCopy& copy, bku::CFileStream& stream) const override {
    if constexpr (DeclaresFields<Derived>) Derived::Fields().Write(static_cast<const DataCopy<Derived>&>(copy).data, stream);
  }

private:
  /// The snapshot copy of a component that declares its fields: its data.
  template <class C>
  struct DataCopy final : SnapshotCopy {
    typename C::Data data;
  };

  Derived& Self() { return static_cast<Derived&>(*this); }
  const Derived& Self() const { return static_cast<const Derived&>(*this); }
};

}  // namespace velmora
