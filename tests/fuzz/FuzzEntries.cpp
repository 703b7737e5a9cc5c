// The fuzz entry points: the tagged-field stream, every component's State let and file read, the
// suspension with its components, the event (its text, its file alone and opened with its modules),
// the event dump, the column import, the units file, the run history's metadata and results files and the
// plot control's state file.
#include "FuzzEntries.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <system_error>

#include "editors/framework/ClipText.h"
#include "control/StateFile.h"
#include "control/Surface.h"
#include "format/PropertyBag.h"
#include "event/SimEvent.h"
#include "external/EngineContext.h"
#include "foundation/DataChannels.h"
#include "foundation/UnitsClasses.h"
#include "foundation/UnitsConverter.h"
#include "platform/Error.h"
#include "platform/MessageSink.h"
#include "platform/Variant.h"
#include "shell/MMessage.h"
#include "powertrain/Energy.h"
#include "results/COutputChannels.h"
#include "results/OverlayData.h"
#include "results/ViewDefinitions.h"
#include "results/RunFiles.h"
#include "powertrain/Engine.h"
#include "powertrain/Gearbox.h"
#include "suspension/SuspBumpRubber.h"
#include "suspension/SuspInventory.h"
#include "suspension/SuspLegacyCurves.h"
#include "suspension/SuspVariable.h"
#include "suspension/Suspension.h"
#include "sweeps/core/SweepControl.h"
#include "sweeps/core/SweepParams.h"
#include "sweeps/core/SweepReport.h"
#include "sweeps/core/SweepSetup.h"
#include "track/Environment.h"
#include "track/Track.h"
#include "track/TrackProfile.h"
#include "utilities/CFileStream.h"
#include "utilities/CImportColumnData.h"
#include "vehicle/Aero.h"
#include "vehicle/AeroTrimSet.h"
#include "vehicle/AeroVariable.h"
#include "vehicle/Chassis.h"
#include "vehicle/Tyre.h"
#include "vehicle/TyreSet.h"

namespace velmora_fuzz {

namespace {

namespace fs = std::filesystem;
using platform::Variant;

std::string gScratch;

/// The entries' engine state, whose project, settings and diagnostics folders are the scratch folder: the
/// components read are wired with it, so the files they name are looked for there.
velmora::EngineContext& FuzzEngine() {
  static velmora::EngineContext engine;
  return engine;
}

[[noreturn]] void Found(const std::string& what) { throw Finding(what); }

std::string Describe(const platform::Error& e) {
  return "error " + std::to_string(e.Number()) + " (" + e.Source() + "): " + e.Description();
}

/// Writes the input as the bytes of a file in the scratch folder and answers its path.
std::string InputFile(std::string_view input, const std::string& extension) {
  const std::string path = ScratchFolder() + "fuzz input." + extension;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(input.data(), static_cast<std::streamsize>(input.size()));
  out.close();
  if (!out) Found("the input file " + path + " cannot be written");
  return path;
}

// --- the tagged-field stream ---------------------------------------------------------------------

/// The names between "[" and "]" in a text, at most `limit` of them, each once.
std::vector<std::string> FieldNames(std::string_view text, std::size_t limit) {
  std::vector<std::string> names;
  std::set<std::string> seen;
  std::size_t pos = 0;
  while (names.size() < limit && (pos = text.find('[', pos)) != std::string_view::npos) {
    const std::size_t close = text.find_first_of("[]", pos + 1);
    if (close == std::string_view::npos) break;
    if (text[close] == ']' && close - pos <= 80) {
      std::string name(text.substr(pos + 1, close - pos - 1));
      if (seen.insert(name).second) names.push_back(std::move(name));
    }
    pos = close;
  }
  return names;
}

std::size_t Occurrences(const std::string& text, const std::string& what) {
  std::size_t count = 0;
  for (std::size_t pos = text.find(what); pos != std::string::npos; pos = text.find(what, pos + 1)) ++count;
  return count;
}

/// A cell as the table writer keeps it: a value that is zero in single precision is written "0".
double AsWritten(double v) { return static_cast<float>(v) == 0.0f ? 0.0 : v; }

/// A 2-D table read, written back under its name and read again must come back with its shape and values
/// (to the 15 digits the writer keeps), unless the writer refused it.
void CheckTableRoundTrip(bku::CFileStream& stream, const std::string& name, const Variant& table) {
  if (!table.IsArray()) return;
  if (!stream.AddTable2d(name, table)) return;
  const std::string text = stream.GetContents();
  if (Occurrences(text, "[" + name + "]") != 1) return;  // an older field of that name would be read first
  const Variant back = stream.GetTable2d(name);
  if (!back.IsArray()) Found("the table \"" + name + "\" written by AddTable2d does not read back");
  const platform::VariantArray& a = table.Array();
  const platform::VariantArray& b = back.Array();
  if (b.Rank() != 2 || b.UBound(1) != a.UBound(1) || b.UBound(2) > a.UBound(2))
    Found("the table \"" + name + "\" reads back with another shape");
  for (int32_t r = 0; r <= b.UBound(1); ++r) {
    for (int32_t c = 0; c <= b.UBound(2); ++c) {
      const double want = AsWritten(a(r, c).ToDouble());
      const double got = b(r, c).ToDouble();
      if (std::fabs(got - want) > 1e-13 * std::fabs(want) + 1e-300)
        Found("cell (" + std::to_string(r) + ", " + std::to_string(c) + ") of the table \"" + name +
              "\" reads back as another value");
    }
  }
}

void FileStreamInput(std::string_view input) {
  const std::string text(input);
  bku::CFileStream stream;
  stream.Initialise("FUZZ 1.1", {"FUZZ 1.0"});
  try {
    stream.SetContents(text);
  } catch (const platform::Error&) {
    return;  // a "FILEVERSION" holding TABs: the stream raises that to its caller
  }
  std::string status;
  try {
    stream.FileVersion();
    stream.FileVersionType();
    stream.FileVersionNumber();
  } catch (const platform::Error&) {
  }
  stream.IsCompatibleVersion(true, status);
  stream.IsCompatibleVersion(true, Variant::Missing(), Variant("FUZZ 1.1"), Variant("FUZZ 0.9 FUZZ 1.0"), status);

  const std::vector<std::string> names = FieldNames(text, 24);
  for (const std::string& name : names) {
    stream.FieldExists(name);
    stream.GetFieldString(name);
    stream.GetFieldString(name, Variant::List({"a", "b", "c"}));
    try {
      stream.GetFieldNumber(name, Variant(0));
      stream.GetFieldNumber(name, Variant::List({1, 2}));
    } catch (const platform::Error&) {
    }
    stream.GetTable2d(name);
  }

  // 3-D tables: the counts the text itself holds, as a reader of a tyre file takes them.
  std::vector<int32_t> counts;
  for (const std::string& name : names) {
    if (counts.size() == 3) break;
    if (name.find("COUNT") == std::string::npos) continue;
    try {
      counts.push_back(stream.GetFieldNumber(name).ToLong());
    } catch (const platform::Error&) {
    }
  }
  for (const std::string& name : names) {
    const std::size_t page = name.rfind(" PAGE 1");
    if (page == std::string::npos || page + 7 != name.size()) continue;
    const std::string base = name.substr(0, page);
    if (counts.size() == 3) stream.GetTable3d(base, counts[0], counts[1], counts[2]);
    const Variant first = stream.GetTable2d(name);
    if (first.IsArray()) {
      const Variant table = stream.GetTable3d(base, first.Array().UBound(1), first.Array().UBound(2), 2);
      if (table.IsArray()) stream.AddTable3d(base + " COPY", table, 0, 0, 0);
    }
    break;
  }

  // What is read can be written back. GetContents raises (13) for a "DEC SEP" or "FILEVERSION" that is a list.
  std::string contents;
  try {
    contents = stream.GetContents();
  } catch (const platform::Error&) {
    return;
  }
  bku::CFileStream copy;
  copy.Initialise("FUZZ 1.1", {});
  try {
    copy.SetContents(contents);
  } catch (const platform::Error&) {
    // A text that ends in a bare "[FILEVERSION]" gets its completed version glued to that tag, which
    // reads as a list: the first field of a name wins, as everywhere in the format.
    return;
  }
  // A field added under a name of its own reads back as written, whatever the text held before; so does a
  // table, where "DEC SEP" is a separator (a number's own characters as the separator change its cells).
  const Variant separator = copy.GetFieldString("DEC SEP");
  const bool plainSeparator = separator.IsString() && (separator.StringRef().empty() ||
                                                      (separator.StringRef().size() == 1 &&
                                                       std::string_view("0123456789+-eEdD").find(separator.StringRef()[0]) ==
                                                           std::string_view::npos));
  if (contents.find("[FUZZ ") == std::string::npos) {
    const std::string value = "value 1.5 of " + std::to_string(contents.size());
    copy.AddField("FUZZ FIELD", Variant(value));
    const Variant back = copy.GetFieldString("FUZZ FIELD");
    if (!back.IsString() || back.StringRef() != value) Found("a field added to the text does not read back");
    for (std::size_t n = 0; plainSeparator && n < names.size() && n < 4; ++n)
      CheckTableRoundTrip(copy, "FUZZ TABLE " + std::to_string(n), copy.GetTable2d(names[n]));
  }
  for (std::size_t n = 0; n < names.size() && n < 4; ++n) {
    const Variant value = copy.GetFieldString(names[n]);
    copy.RemoveField(names[n]);
    copy.AddField(names[n], value);
  }
  try {
    copy.GetContents();
  } catch (const platform::Error&) {
    // A list written as "DEC SEP" or "FILEVERSION": raised to the caller as above.
  }
}

// --- components ----------------------------------------------------------------------------------

template <class T>
std::string StateOf(const T& component, const char* when) {
  try {
    return component.State();
  } catch (const platform::Error& e) {
    Found(std::string(component.ClassName()) + ".State raises " + when + ": " + Describe(e));
  }
}

/// What a successful read must allow: the text is written again, the derived values are made and the
/// data are checked without anything escaping but the component's own errors.
template <class T>
void UseReadComponent(T& component, const char* how) {
  StateOf(component, how);
  try {
    component.Refresh();
  } catch (const platform::Error&) {
  }
  try {
    std::string status;
    component.IsValid(status);
  } catch (const platform::Error&) {
  }
  StateOf(component, "after Refresh");
}

/// A component given the input as its State text and as its file: a read that fails leaves it exactly
/// as it was, one that succeeds leaves a component whose State can be written.
template <class T>
void ComponentInput(std::string_view input, const char* extension) {
  const std::string text(input);
  {
    T component;
    component.SetEngine(&FuzzEngine());
    component.SetDescription("state before the read");
    const std::string before = StateOf(component, "before a State let");
    bool failed = false;
    try {
      component.SetState(text);
    } catch (const platform::Error&) {
      failed = true;
    }
    if (failed) {
      if (StateOf(component, "after a failed State let") != before)
        Found(std::string("a failed State let changed the ") + component.ClassName());
    } else {
      UseReadComponent(component, "after a State let");
    }
  }
  {
    const std::string path = InputFile(input, extension);
    T component;
    component.SetEngine(&FuzzEngine());
    component.SetDescription("file before the read");
    const std::string before = StateOf(component, "before a file read");
    const std::string filepath = component.Filepath();
    bool failed = false;
    try {
      component.DataRead(path);
    } catch (const platform::Error&) {
      failed = true;
    }
    if (failed) {
      if (StateOf(component, "after a failed file read") != before || component.Filepath() != filepath)
        Found(std::string("a failed file read changed the ") + component.ClassName());
    } else {
      UseReadComponent(component, "after a file read");
    }
  }
}

/// The regular files under a folder, but for those under `except` (relative paths with their sizes and
/// modification times, sorted): what a read wrote shows as a difference of two listings.
std::vector<std::string> Listing(const std::string& folder, const std::string& except = std::string()) {
  std::vector<std::string> files;
  std::error_code ec;
  // The iterator's paths are the folder's text with the relative part appended, so the name is cut from it
  // (fs::relative would resolve both paths through the file system at every file).
  const std::string base = fs::path(folder).string();
  const std::size_t cut = base.size() + (base.empty() || base.back() == '/' ? 0 : 1);
  for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string& full = it->path().native();
    const std::string name = full.size() > cut && full.compare(0, base.size(), base) == 0
                                 ? full.substr(cut)
                                 : fs::relative(it->path(), folder, ec).string();
    if (it->is_directory(ec) && !it->is_symlink(ec)) {
      // A folder left out is not walked.
      if (!except.empty() && (name + "/").rfind(except, 0) == 0) it.disable_recursion_pending();
      continue;
    }
    if (!it->is_regular_file(ec)) continue;
    if (!except.empty() && name.rfind(except, 0) == 0) continue;
    struct stat st {};
    ::lstat(full.c_str(), &st);
    files.push_back(name + " " + std::to_string(st.st_size) + " " + std::to_string(st.st_mtim.tv_sec) + "." +
                    std::to_string(st.st_mtim.tv_nsec));
  }
  std::sort(files.begin(), files.end());
  return files;
}

/// An object kept from one input to the next while reads of it fail. A failed read must leave it exactly as
/// it was, which the entry checks against the snapshot of a new object, so that it serves the next input as
/// a new one would (an input's run depends on no earlier one unless that check fails, which is a finding of
/// its own); after a read that took something it is made anew. Making the engine's larger objects costs far
/// more than reading most inputs, so they are made as a reader's fresh object is (their components take no
/// snapshot text of their defaults, which nothing here compares with), and the snapshot of a new object is
/// taken once: every new one must give the same, which is checked whenever one is made.
///
/// Snapshots of the larger objects cost more than most reads, so the checks of the reads refused one after
/// another are made together: each refused read is noted (Refused) and Settle compares the object and the
/// files once for all of them. Only when that finds a change, or when a later read succeeds on the object
/// (and would hide an earlier change), are the noted reads repeated one by one on a new object with the
/// checks between them, which names the read at fault.
template <class T>
class Kept {
public:
  Kept(std::function<std::unique_ptr<T>()> make, std::function<std::string(const T&, const char*)> snapshot)
      : make_(std::move(make)), snapshot_(std::move(snapshot)) {}
  /// The object, made when there is none.
  T& Get() {
    if (!object_) {
      {
        const velmora::DataComponent::ParseTargetScope scope;
        object_ = make_();
      }
      if (before_.empty()) {
        before_ = snapshot_(*object_, "before a read");
      } else if (++made_ % kRecheckEvery == 0 && !Unchanged("when made")) {
        Found("a new object's snapshot differs from the first new one's");
      }
    }
    return *object_;
  }
  /// Whether the object is as it was made.
  bool Unchanged(const char* when) const { return snapshot_(*object_, when) == before_; }
  /// The object, which took a read: the next input gets a new one. The reads it refused before are checked
  /// first, on a new object.
  std::unique_ptr<T> Take() {
    if (!refused_.empty()) Replay();
    return std::move(object_);
  }
  /// A read the object refused, whose check waits for Settle: `changed` and `wrote` are the findings of a
  /// change of the object and of a file written; `repeat` does the read again on another object.
  void Refused(std::string changed, std::string wrote, std::function<void(T&)> repeat) {
    refused_.push_back({std::move(changed), std::move(wrote), std::move(repeat)});
  }
  /// Checks the reads refused since the last check: the object is as it was made, and the scratch folder's
  /// listing is still `files` (taken before the first of them).
  void Settle(const std::vector<std::string>& files) {
    if (refused_.empty()) return;
    if (Unchanged("after a failed read") && Listing(ScratchFolder()) == files) {
      refused_.clear();
      return;
    }
    Replay();
    Found("a refused read changed the object or a file, but not when repeated on a new object");
  }

private:
  struct RefusedRead {
    std::string changed;
    std::string wrote;
    std::function<void(T&)> repeat;
  };
  /// Repeats the refused reads on a new object, checking it and the files after each.
  void Replay() {
    std::vector<RefusedRead> reads;
    reads.swap(refused_);
    std::unique_ptr<T> fresh;
    {
      const velmora::DataComponent::ParseTargetScope scope;
      fresh = make_();
    }
    for (const RefusedRead& read : reads) {
      const std::vector<std::string> files = Listing(ScratchFolder());
      read.repeat(*fresh);
      if (snapshot_(*fresh, "after a failed read") != before_) Found(read.changed);
      if (Listing(ScratchFolder()) != files) Found(read.wrote);
    }
  }

  std::vector<RefusedRead> refused_;
  std::function<std::unique_ptr<T>()> make_;
  std::function<std::string(const T&, const char*)> snapshot_;
  /// How many made objects there are to one whose snapshot is checked against the first one's.
  static constexpr unsigned kRecheckEvery = 64;
  std::unique_ptr<T> object_;
  std::string before_;
  unsigned made_ = 0;
};

// --- the suspension with its components --------------------------------------------------------

/// The chassis whose track widths an older suspension file is converted with, as an event hands it over.
const velmora::Chassis& ConversionChassis() {
  static const std::unique_ptr<velmora::Chassis> chassis = [] {
    auto c = std::make_unique<velmora::Chassis>();
    c->SetTrack(velmora::ePosF, 1520);
    c->SetTrack(velmora::ePosR, 1480);
    return c;
  }();
  return *chassis;
}

/// Everything a suspension read may change: its text, each component's text and which of them wait.
std::string SuspensionSnapshot(const velmora::Suspension& s, const char* when) {
  std::string out = StateOf(s, when);
  for (const int32_t p : {velmora::ePosF, velmora::ePosR, velmora::ePosFL, velmora::ePosFR, velmora::ePosRL,
                          velmora::ePosRR}) {
    out += "\n--- bump rubber " + std::to_string(p) + (s.BumpRubberChanged(p) ? " waiting\n" : "\n");
    out += StateOf(s.BumpRubber(p), when);
  }
  for (int32_t c = velmora::ePosFL; c <= velmora::ePosRR; ++c) {
    out += "\n--- geometry " + std::to_string(c) + (s.SuspVariableChanged(c) ? " waiting" : "") +
           (s.SuspVariableUnsaved(c) ? " unsaved\n" : "\n");
    out += StateOf(s.SuspVariable(c), when);
  }
  out += std::string("\n--- inventory") + (s.SuspInventoryChanged() ? " waiting\n" : "\n");
  out += StateOf(s.SuspInventory(), when);
  return out;
}

/// The suspension file read with the components it names from the project folder (bump rubbers, geometry,
/// inventory, and the older rocker and camber tables it converts): a read that fails leaves the suspension
/// and every component as they were; one that succeeds leaves a suspension that can be written, checked
/// and copied with its components.
void SuspensionInput(std::string_view input) {
  static Kept<velmora::Suspension> kept(
      [] {
        auto s = std::make_unique<velmora::Suspension>();
        s->SetEngine(&FuzzEngine());
        s->SetConversionChassis(&ConversionChassis());
        s->SetDescription("suspension before the read");
        return s;
      },
      [](const velmora::Suspension& s, const char* when) { return SuspensionSnapshot(s, when) + "\n" + s.Filepath(); });
  const std::string text(input);
  const std::string path = InputFile(input, "sus");
  std::vector<std::string> files = Listing(ScratchFolder());
  for (const bool fromFile : {false, true}) {
    velmora::Suspension& s = kept.Get();
    const auto read = [fromFile, text, path](velmora::Suspension& target) {
      try {
        if (fromFile)
          target.DataRead(path);
        else
          target.SetState(text);
      } catch (const platform::Error&) {
        return false;
      }
      return true;
    };
    if (!read(s)) {
      const std::string how = fromFile ? "file read" : "State let";
      kept.Refused("a failed " + how + " changed the suspension", "a failed " + how + " of a suspension wrote a file",
                   [read](velmora::Suspension& target) { read(target); });
      continue;
    }
    const std::unique_ptr<velmora::Suspension> taken = kept.Take();
    files = Listing(ScratchFolder());  // what a taken read's checks write is no refused read's
    UseReadComponent(s, fromFile ? "after a file read" : "after a State let");
    std::string status;
    s.ListDirtyComponents(status);
    try {
      // The copy's refresh builds the steering from the copied geometry and may fail, as the original's can:
      // CloneAll reports that to its caller.
      const std::unique_ptr<velmora::Suspension> copy = s.CloneAll();
      SuspensionSnapshot(*copy, "of a copy");
    } catch (const platform::Error&) {
    }
  }
  kept.Settle(files);
}

// --- the event -----------------------------------------------------------------------------------

/// The folder of the event's module files (the sample event's), ending in "/".
std::string EventFolder() { return ScratchFolder() + "event/"; }

/// Everything opening an event may change: its text, switch notice and every module's text.
std::string EventSnapshot(const velmora::SimEvent& e, const char* when) {
  std::string out = StateOf(e, when) + "\n--- notice\n" + e.SwitchNotice();
  const auto add = [&](const char* name, const velmora::DataComponent& module) {
    out += std::string("\n--- ") + name + " " + module.Filepath() + "\n" + StateOf(module, when);
  };
  add("aero", e.AeroModule());
  add("chassis", e.ChassisModule());
  add("energy", e.EnergyModule());
  add("engine", e.EngineModule());
  add("environment", e.EnvironmentModule());
  add("gearbox", e.GearboxModule());
  add("suspension", e.SuspensionModule());
  add("track", e.TrackModule());
  add("tyre set", e.TyreSetModule());
  return out;
}

/// An event as the entries open their inputs with: kept while its reads fail.
Kept<velmora::SimEvent>& KeptEvent() {
  static Kept<velmora::SimEvent> kept(
      [] {
        auto e = std::make_unique<velmora::SimEvent>(FuzzEngine());
        e->SetDescription("event before the open");
        return e;
      },
      [](const velmora::SimEvent& e, const char* when) { return EventSnapshot(e, when); });
  return kept;
}

/// Opens an event file with its module files: an open that fails (or reports a problem) leaves the event,
/// its modules, the project folder and every file as they were; one that succeeds gives an event whose
/// parts can be written and checked.
/// `files` is the scratch folder's listing before the event's refused reads that wait for their check.
void OpenEvent(const std::string& path, const std::vector<std::string>& files) {
  velmora::EngineContext& engine = FuzzEngine();
  const std::string project = engine.ProjectFolder();
  Kept<velmora::SimEvent>& kept = KeptEvent();
  velmora::SimEvent& e = kept.Get();
  bool opened = false;
  std::string status;
  try {
    opened = e.DataReadAll(path, status);
  } catch (const platform::Error&) {
  }
  const bool taken = opened || !e.SwitchNotice().empty();
  if (!taken) {
    if (engine.ProjectFolder() != project) Found("a failed open changed the project folder");
    kept.Refused("a failed open changed the event", "a failed open wrote a file", [path](velmora::SimEvent& target) {
      std::string again;
      try {
        target.DataReadAll(path, again);
      } catch (const platform::Error&) {
      }
    });
    kept.Settle(files);
  } else {
    const std::unique_ptr<velmora::SimEvent> used = kept.Take();
    EventSnapshot(e, "after an open");
    e.IsValidAll(status);
    std::string dirty;
    e.IsDirtyAll(dirty);
    try {
      e.Refresh();
    } catch (const platform::Error&) {
    }
  }
  engine.SetProjectFolder(project);
}

/// The event's text (State let) and its file alone, then the file opened with the sample event's modules;
/// a refused text or file changes neither the event nor any file.
void EventInput(std::string_view input) {
  velmora::EngineContext& engine = FuzzEngine();
  const int32_t mode = engine.RunMode();
  engine.SetRunMode(4);  // a lap run: every module is read
  const std::string path = EventFolder() + "fuzz input.evt";
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(input.data(), static_cast<std::streamsize>(input.size()));
    if (!out) Found("the input file " + path + " cannot be written");
  }
  Kept<velmora::SimEvent>& kept = KeptEvent();
  std::vector<std::string> files = Listing(ScratchFolder());
  const std::string text(input);
  for (const bool fromFile : {false, true}) {
    velmora::SimEvent& e = kept.Get();
    const auto read = [fromFile, text, path](velmora::SimEvent& target) {
      try {
        if (fromFile)
          target.DataRead(path);
        else
          target.SetState(text);
      } catch (const platform::Error&) {
        return false;
      }
      return true;
    };
    if (!read(e)) {
      const std::string how = fromFile ? "file read" : "State let";
      kept.Refused("a failed " + how + " changed the event", "a failed " + how + " of an event wrote a file",
                   [read](velmora::SimEvent& target) { read(target); });
      continue;
    }
    const std::unique_ptr<velmora::SimEvent> used = kept.Take();
    UseReadComponent(e, fromFile ? "after a file read" : "after a State let");
    files = Listing(ScratchFolder());  // what a taken read's checks write is no refused read's
  }
  // The open's listing is the one before the refused reads above, whose checks wait for the open's.
  OpenEvent(path, files);
  kept.Settle(files);
  engine.SetRunMode(mode);
}

/// A dump unpacked into an empty folder: a dump refused writes nothing anywhere and leaves the event's path;
/// one unpacked writes its files into that folder alone, sets the path to its event file, and is refused
/// when unpacked again over them without leave. The unpacked event is then opened.
void EventDumpInput(std::string_view input) {
  const std::string dump = InputFile(input, "dmp");
  const std::string folder = ScratchFolder() + "unpacked/";
  std::error_code ec;
  fs::remove_all(folder, ec);
  fs::create_directories(folder, ec);
  const std::vector<std::string> outside = Listing(ScratchFolder(), "unpacked/");
  Kept<velmora::SimEvent>& kept = KeptEvent();
  bool unpacked = false;
  try {
    unpacked = kept.Get().DataReadDump(dump, folder);
  } catch (const platform::Error&) {
  }
  const std::vector<std::string> written = Listing(folder);
  if (Listing(ScratchFolder(), "unpacked/") != outside) Found("unpacking a dump changed files outside its folder");
  if (!unpacked) {
    if (!written.empty()) Found("a dump that was not unpacked wrote " + written.front());
    if (!kept.Unchanged("after a refused unpacking")) Found("a dump that was not unpacked changed the event");
    return;
  }
  const std::unique_ptr<velmora::SimEvent> e = kept.Take();
  const fs::path event(e->Filepath());
  if (event.parent_path().string() + "/" != folder || !fs::is_regular_file(event, ec))
    Found("an unpacked dump's event path is " + e->Filepath());
  for (const std::string& file : written)
    if (file.find('/') != std::string::npos) Found("an unpacked dump wrote " + file + " below its folder");
  // Again over the files it wrote: nothing is replaced without leave.
  bool twice = false;
  try {
    twice = kept.Get().DataReadDump(dump, folder);
  } catch (const platform::Error&) {
  }
  if (twice) Found("a dump was unpacked over the files of an earlier unpacking without leave");
  if (Listing(folder) != written || !kept.Unchanged("after a refused second unpacking"))
    Found("a refused second unpacking changed something");
  OpenEvent(e->Filepath(), Listing(ScratchFolder()));
  // With leave to overwrite, a link where one of its files stands is refused and never written through.
  const std::string outsideFile = ScratchFolder() + "outside.txt";
  {
    std::ofstream out(outsideFile, std::ios::binary | std::ios::trunc);
    out << "outside";
  }
  fs::remove(event, ec);
  fs::create_symlink(outsideFile, event, ec);
  const std::vector<std::string> withLink = Listing(ScratchFolder());
  bool through = false;
  try {
    through = kept.Get().DataReadDump(dump, folder, true);
  } catch (const platform::Error&) {
  }
  if (through || Listing(ScratchFolder()) != withLink || !kept.Unchanged("after a refused overwrite"))
    Found("unpacking with leave to overwrite wrote through a link");
  fs::remove(outsideFile, ec);
  fs::remove_all(folder, ec);
}

// --- column import -------------------------------------------------------------------------------

struct ImportSettings {
  int32_t headerRow;
  int32_t firstValueRow;
  const char* delimiter;
  int32_t maxColumns;
};

void ImportInput(std::string_view input) {
  const std::string path = InputFile(input, "asc");
  // The settings of logged data (header on line 9, units on line 10) and of a comma-separated file.
  const ImportSettings settings[] = {{9, 11, "\t", 20}, {1, 2, ",", 5}};
  for (const ImportSettings& s : settings) {
    bku::CImportColumnData importer;
    importer.SetHeaderRow(s.headerRow);
    importer.SetFirstValueRow(s.firstValueRow);
    importer.SetDelimiter(s.delimiter);
    importer.SetMaxColumns(s.maxColumns);
    importer.SetFilepath(path);
    std::string status = "untouched";
    const bool ok = importer.Import(status);
    if (ok != importer.LastImportSuccessful()) Found("Import and LastImportSuccessful disagree");
    // The dialogs read the file themselves and hand its bytes in: the same bytes import the same way.
    bku::CImportColumnData fromBytes = importer;
    std::string bytesStatus = "untouched";
    if (fromBytes.ImportBytes(std::string(input), bytesStatus) != ok || bytesStatus != status ||
        fromBytes.DataRowCount() != importer.DataRowCount() || fromBytes.ColumnCount() != importer.ColumnCount())
      Found("ImportBytes and Import disagree");
    if (!ok) {
      if (status == "untouched" || status.empty()) Found("a failed import gives no reason");
      if (importer.ColumnCount() != 0 || importer.DataRowCount() != 0) Found("a failed import keeps data");
      continue;
    }
    if (importer.ColumnCount() < 1 || importer.ColumnCount() > s.maxColumns - 1)
      Found("an import of " + std::to_string(importer.ColumnCount()) + " columns");
    if (importer.DataRowCount() < 1) Found("a successful import without rows");
    for (int32_t c = 0; c < importer.ColumnCount(); ++c) {
      importer.ColumnHeaderData(c);
      const Variant column = importer.ColumnData(c, -1);
      if (!column.IsArray() || column.Array().UBound(1) != importer.DataRowCount() - 1)
        Found("column " + std::to_string(c) + " does not hold one value per row");
      for (int32_t r = 0; r < importer.DataRowCount(); ++r)
        if (!std::isfinite(column.Array()(r).ToDouble()))
          Found("column " + std::to_string(c) + " row " + std::to_string(r) + " holds a value that is no number");
    }
    importer.OffsetColumnData(0, 1.0);
  }
}

// --- measured data over the results --------------------------------------------------------------

/// The sample circuit's lap as the overlay sees it: a catalogue on an engine list of its own, and results
/// with the lap distance at the end of every segment and a channel of values.
struct OverlayLap {
  OverlayLap()
      : engine(velmora::ChannelEnvironment{&units, [] { return 4; }, [this] { return folder; }}),
        channels(units, [this] { return folder; }) {
    velmora::MDataChannels::Init(engine);
    channels.Init(engine);
    velmora::Track track;
    if (!track.DataRead(std::string(VELMORA_SOURCE_DIR) + "/samples/single-seater/circuit.trk"))
      Found("the sample circuit cannot be read");
    track.Refresh();
    ldis = channels.Item("LDIS")->Index();
    const int32_t n = track.SegmentCount();
    if (n < 2) Found("the sample circuit has no segments");
    results.ReDim(platform::Bounds{0, channels.Count()}, platform::Bounds{0, n});
    double distance = 0;
    for (int32_t k = 1; k <= n; ++k) {
      distance += track.SegmentLength(k);
      results(ldis, k) = distance;
      results(ldis - 1, k) = k;
    }
  }
  std::string folder = ScratchFolder() + "overlay/";
  velmora::UnitsConverter units;
  velmora::DataChannels engine;
  velmoraui::COutputChannels channels;
  platform::DoubleArray results;
  int32_t ldis = 0;
};

/// A measured file (header on line 9, values from line 11, TAB) imported and laid over the sample's lap:
/// a refusal gives its reason and changes no result, and leaves no channel without a row; a success keeps
/// the run's rows and states and gives every imported channel a row of finite values where its column was.
void OverlayInput(std::string_view input) {
  static OverlayLap lap;
  bku::CImportColumnData importer;
  importer.SetHeaderRow(9);
  importer.SetFirstValueRow(11);
  importer.SetDelimiter("\t");
  importer.SetFilepath(InputFile(input, "asc"));
  std::string status;
  if (!importer.Import(status)) return;
  const int32_t builtIn = lap.channels.Count() - [&] {
    int32_t imported = 0;
    for (const auto& c : lap.channels) imported += c->IsImported() ? 1 : 0;
    return imported;
  }();
  const velmoraui::OverlayContext context{lap.channels, lap.units, lap.ldis, velmoraui::LapDistanceName("")};
  platform::DoubleArray results = lap.results;
  std::string problem;
  const bool laid = velmoraui::ResampleOverlay(importer, context, results, problem);
  for (const auto& c : lap.channels)
    if (c->Index() > results.UBound(1)) Found("channel " + c->ShortName() + " has no row in the results");
  if (!laid) {
    if (problem.empty()) Found("a refused overlay gives no reason");
    if (!(results == lap.results)) Found("a refused overlay changed the results");
    return;
  }
  if (lap.channels.Count() != builtIn + importer.ColumnCount()) Found("the catalogue does not hold one channel per column");
  if (results.UBound(2) != lap.results.UBound(2) || results.LBound(2) != lap.results.LBound(2))
    Found("the overlay changed the results' states");
  std::vector<int32_t> rows;  // the imported channels' rows, in column order
  for (const auto& c : lap.channels)
    if (c->IsImported()) rows.push_back(c->Index());
  for (int32_t k = 1; k <= results.UBound(2); ++k) {
    if (results(lap.ldis, k) != lap.results(lap.ldis, k)) Found("the overlay changed a built-in row");
    for (std::size_t col = 0; col < rows.size(); ++col) {
      if (!std::isnan(results(rows[col], k))) continue;
      // Finite measured values interpolate to a number unless their differences overflow.
      const platform::DoubleArray& y = importer.Column(static_cast<int32_t>(col));
      bool wide = false;
      for (int32_t r = 0; r < importer.DataRowCount(); ++r) wide = wide || !(std::fabs(y(r)) < 1e300);
      if (!wide) Found("imported column " + std::to_string(col) + " holds no number at state " + std::to_string(k));
    }
  }
}

// --- units file ----------------------------------------------------------------------------------

struct UnitsSnapshot {
  std::array<int32_t, velmora::_eUCLastPlusOne> units{};
  double vNorm = 0;
  bool operator==(const UnitsSnapshot&) const = default;
};

UnitsSnapshot SnapshotOf(const velmora::UnitsConverter& converter) {
  UnitsSnapshot s;
  for (int32_t cls = 0; cls < velmora::_eUCLastPlusOne; ++cls) s.units[static_cast<std::size_t>(cls)] = converter.Units(cls);
  s.vNorm = converter.VNorm();
  return s;
}

void UnitsInput(std::string_view input) {
  const std::string path = InputFile(input, "dat");
  velmora::UnitsConverter converter;
  converter.SetUnits(velmora::eUCSpeed, velmora::eUCSpeed_mph);
  converter.SetVNorm(50);
  const UnitsSnapshot before = SnapshotOf(converter);
  try {
    converter.UnitsRead(path);
  } catch (const platform::Error&) {
    if (!(SnapshotOf(converter) == before)) Found("a failed units read changed the converter");
    return;
  }
  for (int32_t cls = 0; cls < velmora::_eUCLastPlusOne; ++cls) {
    try {
      converter.CExtVal(1.0, cls);
      converter.CExtStr(Variant(1.0), cls);
    } catch (const platform::Error& e) {
      Found("a units file read leaves class " + std::to_string(cls) + " unusable: " + Describe(e));
    }
  }
  converter.UnitsWrite(ScratchFolder() + "units written.dat");
  velmora::UnitsConverter back;
  try {
    back.UnitsRead(ScratchFolder() + "units written.dat");
  } catch (const platform::Error& e) {
    Found("the units written after a read do not read back: " + Describe(e));
  }
  const UnitsSnapshot read = SnapshotOf(converter);
  const UnitsSnapshot again = SnapshotOf(back);
  if (read.units != again.units) Found("the units written after a read read back as other units");
}

// --- channel display properties ------------------------------------------------------------------

/// What a channel properties read may change, per channel in catalogue order.
struct ChannelSettings {
  double min, max;
  bool autoScale;
  int32_t colour;
  std::string sameAs;
  bool operator==(const ChannelSettings&) const = default;
};

std::vector<ChannelSettings> SettingsOf(const velmoraui::COutputChannels& channels) {
  std::vector<ChannelSettings> all;
  for (const auto& c : channels) all.push_back({c->Min(), c->Max(), c->AutoScale(), c->Color(), c->SameAs()});
  return all;
}

/// A catalogue on an engine list of its own whose files lie in `folder`, with two imported channels.
struct ChannelCatalogue {
  explicit ChannelCatalogue(const std::string& projectFolder)
      : folder(projectFolder),
        engine(velmora::ChannelEnvironment{&units, [] { return 4; }, [this] { return folder; }}),
        channels(units, [this] { return folder; }) {
    velmora::MDataChannels::Init(engine);
    channels.Init(engine);
    channels.CreateImportedChannel("Damper FL");
    channels.CreateImportedChannel("Speed GPS");
  }
  std::string folder;
  velmora::UnitsConverter units;
  velmora::DataChannels engine;
  velmoraui::COutputChannels channels;
};

/// The input as "channel.dat" and as "channelimp.dat": a failed read changes no channel, a read's
/// settings are written and read back the same.
void ChannelsInput(std::string_view input) {
  const std::string folder = ScratchFolder() + "channels/";
  std::error_code ec;
  fs::remove_all(folder, ec);
  fs::create_directories(folder, ec);
  const auto writeInput = [&] {
    for (const char* name : {velmoraui::COutputChannels::kBuiltInFile, velmoraui::COutputChannels::kImportedFile}) {
      std::ofstream out(folder + name, std::ios::binary | std::ios::trunc);
      out.write(input.data(), static_cast<std::streamsize>(input.size()));
    }
  };
  // A catalogue made over the files reads them; a damaged one abandons the opening (the program's Fatal
  // Problem report), nothing else.
  writeInput();
  try {
    ChannelCatalogue opened(folder);
  } catch (const platform::Error& e) {
    if (e.Number() != velmoraui::kAbandonError) Found("making the channel catalogue raised " + Describe(e));
  }
  // A catalogue made without files, then reading them.
  fs::remove_all(folder, ec);
  fs::create_directories(folder, ec);
  ChannelCatalogue c(folder);
  writeInput();
  c.channels.At(1)->SetColor(4242);
  c.channels.At(1)->SetSameAs("AX");
  for (const bool imported : {false, true}) {
    const std::vector<ChannelSettings> before = SettingsOf(c.channels);
    try {
      c.channels.DataRead(imported);
    } catch (const platform::Error& e) {
      if (e.Number() != velmoraui::kAbandonError) Found("a channel file read raised " + Describe(e));
      if (!(SettingsOf(c.channels) == before)) Found("a failed channel file read changed the channels");
    }
  }
  const std::string written = ScratchFolder() + "channels written/";
  fs::remove_all(written, ec);
  fs::create_directories(written, ec);
  c.folder = written;
  try {
    c.channels.DataWrite(false);
    c.channels.DataWrite(true);
  } catch (const platform::Error& e) {
    Found("the channel settings read cannot be written: " + Describe(e));
  }
  ChannelCatalogue back(written);
  try {
    back.channels.DataRead(false);
    back.channels.DataRead(true);
  } catch (const platform::Error& e) {
    Found("the channel settings written do not read back: " + Describe(e));
  }
  const std::vector<ChannelSettings> read = SettingsOf(c.channels);
  const std::vector<ChannelSettings> again = SettingsOf(back.channels);
  for (std::size_t i = 0; i < read.size() && i < again.size(); ++i)
    if (!(read[i] == again[i]) && c.channels.NewEnum()[i]->LongName() != "Empty")
      Found("the channel settings written read back as others: " + c.channels.NewEnum()[i]->ShortName());
}

// --- view definitions ----------------------------------------------------------------------------

/// The input as a view definitions file: refused with its own errors (13, 6) and nothing set, or read into
/// views of known channels that write and read back the same.
void ViewsInput(std::string_view input) {
  const velmoraui::ChannelSpelling spelling = [](std::string_view name) -> std::optional<std::string> {
    for (const char* known : {"SP", "AX", "LDIS", "Clf"}) {
      std::string a(name), b(known);
      for (auto& ch : a) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      for (auto& ch : b) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      if (a == b) return std::string(known);
    }
    return std::nullopt;
  };
  std::vector<velmoraui::ViewDefinition> views(1);
  views[0].name = "untouched";
  const std::vector<velmoraui::ViewDefinition> before = views;
  bool read = false;
  try {
    read = velmoraui::ParseViewDefinitions(std::string(input), spelling, "customgroups.dat", views);
  } catch (const platform::Error& e) {
    if (e.Number() != platform::err::kTypeMismatch && e.Number() != platform::err::kOverflow)
      Found("a view definitions read raised " + Describe(e));
    if (!(views == before)) Found("a refused view definitions read changed the views");
    return;
  }
  if (!read) {
    if (!(views == before)) Found("an ignored view definitions file changed the views");
    return;
  }
  for (const auto& view : views) {
    if (view.ordinate.empty() || !spelling(view.ordinate)) Found("a view was read with an unknown X channel");
    bool any = false;
    for (const auto& slot : view.channels) {
      if (!slot.empty() && !spelling(slot)) Found("a view was read with an unknown channel");
      any = any || !slot.empty();
    }
    if (!any) Found("a view was read without a channel");
  }
  // The names the manager keeps are the storable ones (the others it refuses to rename to).
  for (auto& view : views)
    if (!velmoraui::ViewNameStorable(view.name)) view.name.clear();
  std::string text;
  try {
    text = velmoraui::ViewDefinitionsText(views);
  } catch (const platform::Error& e) {
    Found("the view definitions read cannot be written: " + Describe(e));
  }
  std::vector<velmoraui::ViewDefinition> back;
  try {
    if (!velmoraui::ParseViewDefinitions(text, spelling, "customgroups.dat", back))
      Found("the view definitions written are not read");
  } catch (const platform::Error& e) {
    Found("the view definitions written do not read back: " + Describe(e));
  }
  if (!(back == views)) Found("the view definitions written read back as others");
}

// --- the run history's files ---------------------------------------------------------------------

/// A run folder's "metadata.txt": a refusal leaves the lap time as it was, and a lap time read is written
/// and read back the same.
void MetadataInput(std::string_view input) {
  constexpr double kBefore = 12.5;
  double lapTime = kBefore;
  const bool read = velmoraui::runfiles::ParseMetadata(input, lapTime);
  double fromFile = kBefore;
  if (velmoraui::runfiles::ReadMetadata(InputFile(input, "txt"), fromFile) != read || !(fromFile == lapTime))
    Found("the metadata file and its text read differently");
  if (!read) {
    if (lapTime != kBefore) Found("a refused metadata text changed the lap time");
    return;
  }
  if (!std::isfinite(lapTime)) Found("a lap time that is not finite was read");
  const std::string written = ScratchFolder() + "metadata written.txt";
  try {
    velmoraui::runfiles::WriteMetadata(written, lapTime);
  } catch (const platform::Error& e) {
    Found("a lap time read cannot be written: " + Describe(e));
  }
  double again = 0;
  if (!velmoraui::runfiles::ReadMetadata(written, again)) Found("the metadata written does not read back");
  if (std::fabs(again - lapTime) > 1e-13 * std::fabs(lapTime)) Found("the metadata written reads back another lap time");
}

/// A run folder's "results.csv" read with the catalogue: refused only with the reader's own errors, or a
/// matrix over the whole catalogue's indices and one state per data line.
void ResultsInput(std::string_view input) {
  static ChannelCatalogue* catalogue = [] {
    const std::string folder = ScratchFolder() + "results catalogue/";
    std::error_code ec;
    fs::create_directories(folder, ec);
    return new ChannelCatalogue(folder);
  }();
  const velmoraui::COutputChannels& channels = catalogue->channels;
  platform::DoubleArray m;
  try {
    m = velmoraui::runfiles::ParseResults(input, "results.csv", channels);
  } catch (const platform::Error& e) {
    const std::set<int32_t> own = {platform::err::kInputPastEndOfFile, platform::err::kInvalidProcedureCall,
                                   platform::err::kTypeMismatch, platform::err::kOutOfMemory,
                                   platform::err::kDivisionByZero, static_cast<int32_t>(0x8004843Cu)};
    if (own.count(e.Number()) == 0) Found("the results reader raised " + Describe(e));
    if (e.Description().find("results.csv") == std::string::npos) Found("a refusal does not name the file");
    return;
  }
  int32_t top = 0;
  for (const auto& c : channels) top = std::max(top, c->Index());
  const std::size_t lines = static_cast<std::size_t>(std::count(input.begin(), input.end(), '\n')) +
                            static_cast<std::size_t>(std::count(input.begin(), input.end(), '\r')) + 1;
  if (m.Rank() != 2 || m.LBound(1) != 1 || m.UBound(1) != top || m.LBound(2) != 1 || m.UBound(2) < 1 ||
      static_cast<std::size_t>(m.UBound(2)) > lines)
    Found("the results read are not a matrix of the catalogue's channels by the file's states");
}

// --- the process ---------------------------------------------------------------------------------

void RemoveScratch() {
  if (gScratch.empty()) return;
  std::error_code ec;
  fs::remove_all(gScratch, ec);
}

/// Copies a fixture of the source tree into the scratch folder under the name a seed file gives it.
void Place(const char* fixture, const char* name) {
  std::error_code ec;
  fs::copy_file(fs::path(VELMORA_SOURCE_DIR) / fixture, fs::path(gScratch) / name, fs::copy_options::overwrite_existing,
                ec);
}

/// The editors' paste reader: a clipboard text either refused (5 empty, 7 beyond the bound, before any cell
/// is allocated) or read into a block of lines times first-line fields whose copy reads back the same.
void ClipboardInput(std::string_view input) {
  constexpr int64_t kBound = 1 << 16;
  velmoraui::editors::ClipBlock block;
  try {
    block = velmoraui::editors::ParseClipText(input, kBound);
  } catch (const platform::Error& e) {
    if (e.Number() != 5 && e.Number() != 7) Found("the paste reader raised " + Describe(e));
    if (e.Number() == 5 && !input.empty()) Found("a text with characters refused as empty");
    return;
  }
  if (block.rows < 1 || block.columns < 1 || static_cast<int64_t>(block.rows) * block.columns > kBound ||
      block.cells.size() != static_cast<std::size_t>(block.rows) * block.columns)
    Found("a paste block of " + std::to_string(block.rows) + " x " + std::to_string(block.columns) + " with " +
          std::to_string(block.cells.size()) + " cells");
  for (const std::string& cell : block.cells)
    if (cell.find_first_of("\t\r\n") != std::string::npos) Found("a pasted cell holds a separator");
  const std::string copy = velmoraui::editors::BuildClipText(
      block.rows, block.columns, [&](int32_t r, int32_t c) { return block.At(r, c); });
  // One column ending in an empty cell copies with a final line end, which reads back as no line.
  if (block.columns == 1 && block.cells.back().empty()) return;
  const velmoraui::editors::ClipBlock again = velmoraui::editors::ParseClipText(copy, kBound);
  if (again.rows != block.rows || again.columns != block.columns || again.cells != block.cells)
    Found("a pasted block copied and pasted again differs");
}

// --- the plot control's state file ---------------------------------------------------------------

/// The diagnostics' state file loaded into a control. A file refused in its record or its bag must
/// leave the control exactly as it was; the load reports every failure through the message sink
/// and raises nothing (an exception escaping it ends the process).
void SurfaceStateInput(std::string_view input) {
  const std::string path = InputFile(input, "state");
  bksurface::Surface control;
  control.InitProperties();
  const std::vector<uint8_t> before = control.State(bksurface::bkcStateTypeFormattingAndData);
  bool refusedUnread = false;
  try {
    const std::vector<uint8_t> bytes = bksurface::StateFile::Decode(input, path);
    bksurface::PropertyBag bag;
    bag.SetContents(bytes);
  } catch (const platform::Error&) {
    refusedUnread = true;
  }
  control.Diagnostics(platform::Variant::List({2, path}).Array());
  if (refusedUnread && control.State(bksurface::bkcStateTypeFormattingAndData) != before)
    Found("a state file refused before it was read changed the control");
}

// --- sweep files ---------------------------------------------------------------------------------

/// The sweep catalogue's names, without an engine behind them (reading a sweep file needs none).
const velmoraui::CSweepParams& SweepCatalogue() {
  static const velmoraui::CSweepParams params = [] {
    velmoraui::CSweepParams p;
    velmoraui::MSweep::ParamCatalogueCreate(p);
    return p;
  }();
  return params;
}

/// A dimension's, a report setup's or a set-up's text after a read: refused and unchanged, or read into an
/// object whose text reads back the same.
template <class T>
void SweepTextRoundTrip(const T& read, const std::function<std::string(const T&)>& text,
                        const std::function<void(T&, const std::string&)>& readText, T fresh, const char* what) {
  std::string written;
  try {
    written = text(read);
    readText(fresh, written);
  } catch (const platform::Error& e) {
    Found(std::string("the ") + what + " read cannot be written and read again: " + Describe(e));
  }
  if (text(fresh) != written) Found(std::string("the ") + what + " written reads back as another");
}

/// The input as a "SWEEPPARAM 1.0" text.
void SweepParamInput(std::string_view input) {
  velmoraui::CSweepControl d(&SweepCatalogue());
  d.SetParam(SweepCatalogue().Item("Tyre component FL"));
  d.StringAdd("untouched", 0);
  const std::string before = d.State();
  try {
    d.SetState(std::string(input));
  } catch (const platform::Error&) {
    if (d.State() != before) Found("a refused sweep parameter read changed the dimension");
    return;
  }
  SweepTextRoundTrip<velmoraui::CSweepControl>(
      d, [](const velmoraui::CSweepControl& x) { return x.State(); },
      [](velmoraui::CSweepControl& x, const std::string& t) { x.SetState(t); }, velmoraui::CSweepControl(&SweepCatalogue()),
      "sweep parameter");
}

/// The input as a "SWEEPREPORT 1.0" text.
void SweepReportInput(std::string_view input) {
  static ChannelCatalogue catalogue(ScratchFolder() + "sweep report/");
  velmoraui::CSweepReport report(&catalogue.channels);
  report.SetOutputFolder("untouched");
  const std::string before = report.State();
  try {
    report.SetState(std::string(input));
  } catch (const platform::Error&) {
    if (report.State() != before) Found("a refused sweep report setup read changed the setup");
    return;
  }
  SweepTextRoundTrip<velmoraui::CSweepReport>(
      report, [](const velmoraui::CSweepReport& x) { return x.State(); },
      [](velmoraui::CSweepReport& x, const std::string& t) { x.SetState(t); },
      velmoraui::CSweepReport(&catalogue.channels), "sweep report setup");
}

/// The set-up's text: the count and both dimensions.
std::string SetupText(const velmoraui::SweepSetup& s) {
  return std::to_string(s.DimensionCount()) + "\n" + s.Slot(1).State() + s.Slot(2).State() + s.Report().State();
}

/// The input as a parameter set file (".sps") or as the project's settings file.
void SweepSetupInput(std::string_view input, bool settings) {
  static ChannelCatalogue catalogue(ScratchFolder() + "sweep setup/");
  const std::string folder = ScratchFolder() + (settings ? "sweep settings/" : "sweep set/");
  std::error_code ec;
  fs::remove_all(folder, ec);
  fs::create_directories(folder, ec);
  const std::string path = folder + (settings ? "sweepsettings.dat" : "set.sps");
  {
    std::ofstream out(path, std::ios::binary);
    out.write(input.data(), static_cast<std::streamsize>(input.size()));
  }
  velmoraui::SweepSetup s(&SweepCatalogue(), &catalogue.channels);
  s.SetDimensionCount(1);
  s.Slot(1).SetParam(SweepCatalogue().Item("Tyre component FL"));
  s.Slot(1).StringAdd("untouched", 0);
  const std::string before = SetupText(s);
  if (settings) {
    // Never raises; a refused file leaves the defaults that the reading object had.
    s.SettingsRead(folder);
    std::string why;
    s.SettingsWrite(why);
    velmoraui::SweepSetup back(&SweepCatalogue(), &catalogue.channels);
    back.SettingsRead(folder);
    if (why.empty() && SetupText(back) != SetupText(s)) Found("the sweep settings written read back as others");
    return;
  }
  try {
    s.DataRead(path);
  } catch (const platform::Error&) {
    if (SetupText(s) != before) Found("a refused parameter set read changed the set-up");
    return;
  }
  if (!s.DataWrite(path)) return;  // a dimension without parameter writes nothing
  velmoraui::SweepSetup back(&SweepCatalogue(), &catalogue.channels);
  try {
    back.DataRead(path);
  } catch (const platform::Error& e) {
    Found("the parameter set written does not read back: " + Describe(e));
  }
  if (SetupText(back) != SetupText(s)) Found("the parameter set written reads back as another");
}

const std::vector<Target> kTargets = {
    {"filestream", &FileStreamInput},
    {"track", [](std::string_view in) { ComponentInput<velmora::Track>(in, "trk"); }},
    {"environment", [](std::string_view in) { ComponentInput<velmora::Environment>(in, "env"); }},
    {"trackprofile", [](std::string_view in) { ComponentInput<velmora::TrackProfile>(in, "tpr"); }},
    {"chassis", [](std::string_view in) { ComponentInput<velmora::Chassis>(in, "cha"); }},
    {"tyre", [](std::string_view in) { ComponentInput<velmora::Tyre>(in, "td1"); }},
    {"tyreset", [](std::string_view in) { ComponentInput<velmora::TyreSet>(in, "tyr"); }},
    {"aerotrimset", [](std::string_view in) { ComponentInput<velmora::AeroTrimSet>(in, "trm"); }},
    {"aeromap", [](std::string_view in) { ComponentInput<velmora::AeroVariable>(in, "ext"); }},
    {"aero", [](std::string_view in) { ComponentInput<velmora::Aero>(in, "aro"); }},
    {"engine", [](std::string_view in) { ComponentInput<velmora::Engine>(in, "eng"); }},
    {"gearbox", [](std::string_view in) { ComponentInput<velmora::Gearbox>(in, "gbx"); }},
    {"energy", [](std::string_view in) { ComponentInput<velmora::Energy>(in, "egy"); }},
    {"bumprubber", [](std::string_view in) { ComponentInput<velmora::SuspBumpRubber>(in, "rub"); }},
    {"inventory", [](std::string_view in) { ComponentInput<velmora::SuspInventory>(in, "sin"); }},
    {"suspvariable", [](std::string_view in) { ComponentInput<velmora::SuspVariable>(in, "svr"); }},
    {"rocker", [](std::string_view in) { ComponentInput<velmora::SuspRocker>(in, "roc"); }},
    {"camber", [](std::string_view in) { ComponentInput<velmora::SuspCamber>(in, "cam"); }},
    {"suspension", &SuspensionInput},
    {"event", &EventInput},
    {"eventdump", &EventDumpInput},
    {"import", &ImportInput},
    {"overlay", &OverlayInput},
    {"units", &UnitsInput},
    {"channels", &ChannelsInput},
    {"metadata", &MetadataInput},
    {"results", &ResultsInput},
    {"clipboard", &ClipboardInput},
    {"views", &ViewsInput},
    {"surfacestate", &SurfaceStateInput},
    {"sweepparam", &SweepParamInput},
    {"sweepreport", &SweepReportInput},
    {"sweepparamset", [](std::string_view in) { SweepSetupInput(in, false); }},
    {"sweepsettings", [](std::string_view in) { SweepSetupInput(in, true); }},
};

}  // namespace

const std::vector<Target>& Targets() { return kTargets; }

const Target* FindTarget(std::string_view name) {
  for (const Target& t : kTargets)
    if (name == t.name) return &t;
  return nullptr;
}

const std::string& ScratchFolder() { return gScratch; }

void PrepareProcess() {
  if (!gScratch.empty()) return;
  std::error_code ec;
  // The scratch folder lies in memory where the system has a folder there, so that the inputs' files
  // and the listings of what a read wrote cost no disk.
  const fs::path memory = "/dev/shm";
  const fs::path base = fs::is_directory(memory, ec) && ::access(memory.c_str(), W_OK | X_OK) == 0
                            ? memory
                            : fs::temp_directory_path(ec);
  std::string pattern = (base / "velmora-fuzz-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    std::perror("velmora fuzz: cannot make a scratch folder");
    std::abort();
  }
  gScratch = pattern + "/";
  std::atexit(&RemoveScratch);
  fs::create_directories(gScratch + "settings", ec);
  ::setenv("VELMORA_SETTINGS_DIR", (gScratch + "settings").c_str(), 1);

  platform::SetMessageSink([](const platform::MessageRequest& r) { return platform::DefaultButton(r.style); });
  platform::SetBeepSink([] {});

  // The sub-component files that the seed files name, found in the project folder.
  Place("tests/engine/vehicle/data/tyre/tyre-2.5.td1", "front.td1");
  Place("tests/engine/vehicle/data/tyre/tyre-2.3.td1", "rear.td1");
  Place("tests/engine/vehicle/data/aero/map-2.0.ext", "wing map.ext");
  Place("tests/engine/vehicle/data/aero/trims-2.1.trm", "trims.trm");
  // The suspension's components that its seed files name, and the older tables they convert.
  for (const char* rubber : {"front stop.rub", "rear stop.rub", "third stop.rub"})
    Place("tests/engine/suspension/data/bumprubber.rub", rubber);
  Place("tests/engine/suspension/data/suspvar v2.2.svr", "front geo.svr");
  Place("tests/engine/suspension/data/suspvar v2.1.svr", "rear geo.svr");
  Place("tests/engine/suspension/data/inventory v1.1.sin", "gt rates.sin");
  for (const char* table : {"front rocker.roc", "rear rocker.roc", "front camber.cam", "rear camber.cam"})
    Place((std::string("tests/engine/suspension/data/") + table).c_str(), table);
  // The sample event's module and component files, beside which event inputs are opened.
  fs::create_directories(gScratch + "event", ec);
  for (const auto& entry : fs::directory_iterator(fs::path(VELMORA_SOURCE_DIR) / "samples/single-seater", ec))
    if (entry.path().extension() != ".md" && entry.path().extension() != ".evt")
      Place(("samples/single-seater/" + entry.path().filename().string()).c_str(),
            ("event/" + entry.path().filename().string()).c_str());
  velmora::EngineContext& engine = FuzzEngine();
  engine.SetProjectFolder(gScratch);
  engine.SetSettingsFolder(gScratch + "settings");
  engine.SetDiagnosticsFolder(gScratch);
}

}  // namespace velmora_fuzz
