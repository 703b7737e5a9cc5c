// The fuzz entry points of the engine's readers: the tagged-field stream, every component's State let and file
// read, the suspension with its components, the event (its text, its file alone and opened with its
// modules), the event dump, the column import and the units file.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <system_error>

#include "FuzzEntries.h"
#include "FuzzKept.h"
#include "FuzzSupport.h"
#include "TestEngine.h"
#include "event/SimEvent.h"
#include "foundation/EngineErrors.h"
#include "foundation/UnitsClasses.h"
#include "foundation/UnitsConverter.h"
#include "platform/Error.h"
#include "platform/Variant.h"
#include "powertrain/Energy.h"
#include "powertrain/Engine.h"
#include "powertrain/Gearbox.h"
#include "suspension/SuspBumpRubber.h"
#include "suspension/SuspInventory.h"
#include "suspension/SuspLegacyCurves.h"
#include "suspension/SuspVariable.h"
#include "suspension/Suspension.h"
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

/// The read of the input an object is given: its file (`path`) or its State text (`text`); whether it took it.
template <class T>
auto InputRead(bool fromFile, const std::string& text, const std::string& path) {
  return [fromFile, text, path](T& target) {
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
}

/// A component given the input as its State text and as its file: a read that fails leaves it exactly
/// as it was, one that succeeds leaves a component whose State can be written.
template <class T>
void ComponentInput(std::string_view input, const char* extension) {
  const std::string text(input);
  {
    T component;
    component.SetEnvironment(&FuzzEngine());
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
    component.SetEnvironment(&FuzzEngine());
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

/// A kept object's reads of an input as its text (State let) and as its file.
template <class T>
void RepeatStateLet(T& target, const std::string& input, const std::string& path) {
  InputRead<T>(false, input, path)(target);
}
template <class T>
void RepeatFileRead(T& target, const std::string& input, const std::string& path) {
  InputRead<T>(true, input, path)(target);
}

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

/// A suspension as an event hands one to its reads.
std::unique_ptr<velmora::Suspension> NewSuspension() {
  auto s = std::make_unique<velmora::Suspension>();
  s->SetEnvironment(&FuzzEngine());
  s->SetConversionChassis(&ConversionChassis());
  s->SetDescription("suspension before the read");
  return s;
}

/// A suspension that took a read lists its unsaved components and can be copied with them. The copy's
/// refresh builds the steering from the copied geometry and may fail, as the original's can: CloneAll
/// reports that to its caller.
void CopySuspension(const velmora::Suspension& s) {
  std::string status;
  s.ListDirtyComponents(status);
  try {
    const std::unique_ptr<velmora::Suspension> copy = s.CloneAll();
    SuspensionSnapshot(*copy, "of a copy");
  } catch (const platform::Error&) {
  }
}

/// The list and the copy of a suspension that took a read (each component compared with its last read
/// text, each copied) cost about three fifths of the entry's time: they are made on a sample of the reads,
/// and the last one passed over is read again for them when the run ends. So is the use of a suspension
/// that took a State let of a text whose file read took too: its refresh reads the component files that
/// read read, into the same data, and builds what it built. And so is the refresh of one that took a State
/// let of a text whose file read was refused at its component files: that read read every component the
/// text names (a failed one is not taken by the next that names its file, which reads it again), and the
/// refresh reads the same names from the same files, fails at the same ones and raises before it builds
/// anything; its text is still written at once.
SampledCheck& SuspensionCopies() {
  static SampledCheck check([](const std::string& input, int how) {
    const bool fromFile = how != 0;
    const std::string path = fromFile ? InputFile(input, "sus") : std::string();
    const std::unique_ptr<velmora::Suspension> s = NewSuspension();
    if (!InputRead<velmora::Suspension>(fromFile, input, path)(*s))
      Found("a suspension read that took its input refuses it when made again on a new suspension");
    UseReadComponent(*s, fromFile ? "after a file read" : "after a State let");
    CopySuspension(*s);
  });
  return check;
}

/// The suspension file read with the components it names from the project folder (bump rubbers, geometry,
/// inventory, and the older rocker and camber tables it converts): a read that fails leaves the suspension
/// and every component as they were; one that succeeds leaves a suspension that can be written, checked
/// and copied with its components.
void SuspensionInput(std::string_view input) {
  // A successful read repeats the refused reads still waiting for the object's check, each of which makes
  // a suspension with all its components: the object is compared once in eight inputs, not 32.
  static Kept<velmora::Suspension> kept(
      &NewSuspension,
      [](const velmora::Suspension& s, const char* when) { return SuspensionSnapshot(s, when) + "\n" + s.Filepath(); },
      8);
  static const Kept<velmora::Suspension>::Read reads[] = {
      {"a failed State let changed the suspension", "a failed State let of a suspension wrote a file",
       &RepeatStateLet<velmora::Suspension>},
      {"a failed file read changed the suspension", "a failed file read of a suspension wrote a file",
       &RepeatFileRead<velmora::Suspension>}};
  const std::string text(input);
  const std::string path = InputFile(input, "sus");
  // What the refused reads write is told by the scratch folder's watch, marked before them.
  ScratchWrites& watch = ScratchWatch();
  watch.Mark();
  // A file read refused after its text was taken got as far as the components: repeating it costs more
  // than the check of the object, which is made at once.
  bool deep = false;
  bool fileTook = false;
  bool componentsRefused = false;  // the file read was refused at the component files its text names
  std::unique_ptr<velmora::Suspension> letTook;  // used once the file read is known
  for (const bool fromFile : {false, true}) {
    velmora::Suspension& s = kept.Get();
    bool took = true;
    try {
      if (fromFile)
        s.DataRead(path);
      else
        s.SetState(text);
    } catch (const platform::Error& e) {
      took = false;
      componentsRefused = fromFile && e.Number() == velmora::err::kComponentFilesUnreadable;
    }
    if (!took) {
      kept.Refused(reads[fromFile ? 1 : 0], input, fromFile ? path : std::string());
      continue;
    }
    deep = !fromFile;
    std::unique_ptr<velmora::Suspension> taken = kept.Take();
    watch.Mark();  // what a taken read's checks write is no refused read's
    if (!fromFile) {
      letTook = std::move(taken);
      continue;
    }
    fileTook = true;
    UseReadComponent(s, "after a file read");
    if (SuspensionCopies().Due(input, 1)) CopySuspension(s);
  }
  kept.Settle(watch.Since(), deep);
  if (!letTook) return;
  const bool due = SuspensionCopies().Due(input, 0);
  if (due || (!fileTook && !componentsRefused))
    UseReadComponent(*letTook, "after a State let");
  else if (!fileTook)
    StateOf(*letTook, "after a State let");
  if (due) CopySuspension(*letTook);
}

// --- the event -----------------------------------------------------------------------------------

/// The folder of the event's module files (the sample event's), ending in "/".
std::string EventFolder() { return ScratchFolder() + "event/"; }

/// Everything opening an event may change: its text, switch notice and every module's text.
std::string EventSnapshot(const velmora::SimEvent& e, const char* when) {
  // Written in place, in room for a snapshot as long as the last one: its parts are large texts.
  static std::size_t lastSize = 0;
  std::string out;
  out.reserve(lastSize);
  out += StateOf(e, when);
  out += "\n--- notice\n";
  out += e.SwitchNotice();
  const auto add = [&](const char* name, const velmora::DataComponent& module) {
    out += "\n--- ";
    out += name;
    out += ' ';
    out += module.Filepath();
    out += '\n';
    out += StateOf(module, when);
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
  lastSize = out.size();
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

/// An event an open gave is used as the program would: its texts written, its validity and
/// unsaved changes asked for, its derived values made again.
void UseOpenedEvent(velmora::SimEvent& e, std::string& status) {
  EventSnapshot(e, "after an open");
  e.IsValidAll(status);
  std::string dirty;
  e.IsDirtyAll(dirty);
  try {
    e.Refresh();
  } catch (const platform::Error&) {
  }
}

/// The read a refused open is repeated with when its check comes: the same open of the same file.
const Kept<velmora::SimEvent>::Read& FailedOpen() {
  static const Kept<velmora::SimEvent>::Read open = {
      "a failed open changed the event", "a failed open wrote a file",
      [](velmora::SimEvent& target, const std::string&, const std::string& file) {
        std::string again;
        try {
          target.DataReadAll(file, again);
        } catch (const platform::Error&) {
        }
      }};
  return open;
}

/// Whether a refused open got as far as the event's module files: every refusal of the event file itself
/// begins with this line, which names it.
bool OpenReadModules(const std::string& status) {
  static const std::string refusedFile = "The following file could not be found or could not be read successfully:";
  return status.compare(0, refusedFile.size(), refusedFile) != 0;
}

/// Whether a text ends in a key with no value behind it on a last line without a line end: the event's file
/// read refuses such a text as cut short, where its State let (a whole text) may take it.
bool EndsInBareKey(std::string_view text) {
  if (text.empty() || text.back() == '\n' || text.back() == '\r') return false;
  const std::size_t lineBreak = text.find_last_of("\r\n");
  const std::string_view line = lineBreak == std::string_view::npos ? text : text.substr(lineBreak + 1);
  const std::size_t close = line.find(']');
  return !line.empty() && line.front() == '[' && close != std::string_view::npos &&
         line.find_first_not_of(" \t", close + 1) == std::string_view::npos;
}

/// How many refused opens that read module files may wait for the kept event's check. Each one waiting costs
/// an open that takes more than a check of the event does (it repeats them all before it is handed over),
/// and a check for each one costs more than they do when opens rarely take: two keeps either cost within
/// about half again of the better one.
constexpr unsigned kReadModulesWaiting = 2;

/// What an input's open tells of its State let and file read: which of them are expected to take.
struct OpenTells {
  bool taken = false;     ///< the open took the input (its checks may have written files)
  bool letTakes = false;  ///< the State let is expected to take
  bool fileTakes = false; ///< the file read is expected to take
};

/// Opens the input's event file (at `path`) with its module files: an open that fails (or reports a problem)
/// leaves the event, its modules, the project folder and every file as they were; one that succeeds gives an
/// event whose parts can be written and checked.
///
/// A refused open waits for the kept event's check with the refused reads before it, its files checked at
/// once. One that read module files got past its event file, whose text its State let and file read are
/// then expected to take; one refused at a file that ends in a bare key (EndsInBareKey), its State let. A read
/// expected to take is made on a new event (Kept::Fresh), so that one that takes finds no read waiting to be
/// repeated first; the open itself read module files, which its repeat would read again. What the open tells
/// decides on which event a read is made, never whether a read or a check is made.
OpenTells OpenEventWith(const std::string& path, std::string_view input) {
  const Kept<velmora::SimEvent>::Read& open = FailedOpen();
  testing_support::TestEngine& engine = FuzzEngine();
  const std::string project = engine.ProjectFolder();
  Kept<velmora::SimEvent>& kept = KeptEvent();
  velmora::SimEvent& e = kept.Get();
  bool opened = false;
  std::string status;
  try {
    opened = e.DataReadAll(path, status);
  } catch (const platform::Error&) {
  }
  OpenTells tells;
  tells.taken = opened || !e.SwitchNotice().empty();
  // The refused opens that read module files waiting for the kept event's check (none once it was made).
  static unsigned readModulesWaiting = 0;
  if (kept.Waiting() == 0) readModulesWaiting = 0;
  if (!tells.taken) {
    if (engine.ProjectFolder() != project) Found("a failed open changed the project folder");
    kept.Refused(open, input, path);
    tells.fileTakes = OpenReadModules(status);
    tells.letTakes = tells.fileTakes || EndsInBareKey(input);
    // The scratch folder's watch was marked before the open, the first read of the input: a read expected
    // to take marks it again once it took, so what the open wrote is asked now (the check of the object
    // still waits for the input's Settle). An open that takes repeats every refused open waiting, and
    // those that read module files cost it most: the event is compared at once when they come to
    // kReadModulesWaiting.
    if (tells.fileTakes && ++readModulesWaiting >= kReadModulesWaiting) {
      kept.Settle(ScratchWatch().Since(), true);
      readModulesWaiting = 0;
    } else if (tells.letTakes && ScratchWatch().Since()) {
      kept.Settle(true, false);
    }
  } else {
    const std::unique_ptr<velmora::SimEvent> used = kept.Take();
    UseOpenedEvent(e, status);
  }
  engine.SetProjectFolder(project);
  return tells;
}

/// The event file opened with the sample event's modules, then the event's text (State let) and its file
/// alone; a refused open, text or file changes neither the event nor any file.
///
/// The open comes first: an input whose event file reads is mostly refused at the module files it names,
/// and its State let and file read, which then mostly take, are made on new events (see OpenEventWith):
/// those that take find no read waiting, none to repeat on a new event before the event is handed over.
void EventInput(std::string_view input) {
  testing_support::TestEngine& engine = FuzzEngine();
  const int32_t mode = engine.RunMode();
  engine.SetRunMode(4);  // a lap run: every module is read
  const std::string path = EventFolder() + "fuzz input.evt";
  WriteFileBytes(path, input);
  Kept<velmora::SimEvent>& kept = KeptEvent();
  // What the refused reads write is told by the scratch folder's watch, marked before them.
  ScratchWrites& watch = ScratchWatch();
  watch.Mark();
  const OpenTells tells = OpenEventWith(path, input);
  if (tells.taken) watch.Mark();  // what a taken open's checks write is no refused read's
  static const Kept<velmora::SimEvent>::Read reads[] = {
      {"a failed State let changed the event", "a failed State let of an event wrote a file",
       &RepeatStateLet<velmora::SimEvent>},
      {"a failed file read changed the event", "a failed file read of an event wrote a file",
       &RepeatFileRead<velmora::SimEvent>}};
  const std::string text(input);
  for (const bool fromFile : {false, true}) {
    const Kept<velmora::SimEvent>::Read& read = reads[fromFile ? 1 : 0];
    const bool fresh = fromFile ? tells.fileTakes : tells.letTakes;
    velmora::SimEvent& e = fresh ? kept.Fresh() : kept.Get();
    if (!InputRead<velmora::SimEvent>(fromFile, text, path)(e)) {
      if (fresh)
        kept.RefusedFresh(read, watch.Since());
      else
        kept.Refused(read, input, fromFile ? path : std::string());
      continue;
    }
    const std::unique_ptr<velmora::SimEvent> used = fresh ? kept.TakeFresh() : kept.Take();
    UseReadComponent(e, fromFile ? "after a file read" : "after a State let");
    watch.Mark();  // what a taken read's checks write is no refused read's
  }
  kept.Settle(watch.Since(), false);
  engine.SetRunMode(mode);
}

/// The folder dumps are unpacked into, ending in "/".
std::string UnpackFolder() { return ScratchFolder() + "unpacked/"; }

/// Calls `visit` with the name and type (d_type) of each entry of the open folder `fd` but "." and "..",
/// reading the entries by the system's call into a buffer of its own: a directory stream would allocate
/// one anew for each walk. False when the folder cannot be read.
template <class Visit>
bool EachEntry(int fd, Visit visit) {
  alignas(dirent64) char buffer[8192];
  for (;;) {
    const ssize_t n = ::getdents64(fd, buffer, sizeof buffer);
    if (n < 0) return false;
    if (n == 0) return true;
    for (ssize_t at = 0; at < n;) {
      const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
      at += entry->d_reclen;
      const std::string_view name = entry->d_name;
      if (name != "." && name != "..") visit(entry->d_name, entry->d_type);
    }
  }
}

/// Empties the folder dumps are unpacked into: the files an input left there are removed, and the folder is
/// kept (made anew only when missing or holding anything but files), so that the watch keeps watching it.
void EmptyUnpackFolder() {
  const std::string folder = UnpackFolder();
  bool kept = false;
  if (const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC); fd >= 0) {
    bool removed = true;
    kept = EachEntry(fd, [&](const char* name, unsigned char) { removed = ::unlinkat(fd, name, 0) == 0 && removed; }) &&
           removed;
    ::close(fd);
  }
  if (kept) return;
  std::error_code ec;
  fs::remove_all(folder, ec);
  fs::create_directories(folder, ec);
}

/// Unpacks a dump into the folder, refused or not.
bool Unpack(velmora::SimEvent& target, const std::string& dump, bool overwrite = false) {
  try {
    return target.DataReadDump(dump, UnpackFolder(), overwrite);
  } catch (const platform::Error&) {
    return false;
  }
}

/// The event file of the dump unpacked last, which a link to a file outside the folder takes the place of.
std::string& UnpackedEvent() {
  static std::string path;
  return path;
}

/// A link in the place of the unpacked event file, to a file beside the folder (made when missing, and left
/// there for the next link); the event file waits beside the folder meanwhile (moved, it keeps its bytes and
/// time). Put back as it was by its destructor.
class LinkForEvent {
public:
  LinkForEvent() {
    struct stat st {};
    if (::lstat(Outside().c_str(), &st) != 0 || !S_ISREG(st.st_mode)) WriteFileBytes(Outside(), "outside");
    std::error_code ec;
    fs::rename(UnpackedEvent(), Aside(), ec);
    fs::create_symlink(Outside(), UnpackedEvent(), ec);
  }
  ~LinkForEvent() {
    std::error_code ec;
    fs::remove(UnpackedEvent(), ec);
    fs::rename(Aside(), UnpackedEvent(), ec);
  }
  LinkForEvent(const LinkForEvent&) = delete;
  LinkForEvent& operator=(const LinkForEvent&) = delete;

  /// The names in the scratch folder of the file the link leads to and of the event file set aside.
  static constexpr const char* kOutside = "outside.txt";
  static constexpr const char* kAside = "unpacked event aside";

private:
  static std::string Outside() { return ScratchFolder() + kOutside; }
  static std::string Aside() { return ScratchFolder() + kAside; }
};

/// Whether anything but files stands in a folder (a folder below it, or a name the system does not type).
bool HoldsOtherThanFiles(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return true;
  bool other = false;
  if (!EachEntry(fd, [&](const char*, unsigned char type) { other = other || (type != DT_REG && type != DT_LNK); }))
    other = true;
  ::close(fd);
  return other;
}

/// How many inputs' reads the dump's entry checks its event for together at most: an open that succeeds
/// repeats the reads noted since the last check on a new event (the opens among them with their
/// unpackings), which this keeps short.
constexpr unsigned kDumpEventCheckEvery = 16;

/// The event the dump's entry unpacks its inputs with (KeptEvent's kind), kept while its reads fail or are
/// put back.
Kept<velmora::SimEvent>& KeptDumpEvent() {
  static Kept<velmora::SimEvent> kept(
      [] {
        auto e = std::make_unique<velmora::SimEvent>(FuzzEngine());
        e->SetDescription("event before the unpacking");
        return e;
      },
      [](const velmora::SimEvent& e, const char* when) { return EventSnapshot(e, when); }, kDumpEventCheckEvery);
  return kept;
}

/// The setter of a component's path, which a class of the event's own may name: an unpacking's path is
/// put back with it.
struct EventPath : velmora::SimEvent {
  static constexpr void (velmora::DataComponent::*kSet)(std::string) = &EventPath::SetFilepath;
};

/// Unpacks a dump on an event that it leaves as it was: the path it sets (its event file's, kept as the
/// event unpacked last) is put back. Answers whether it was unpacked.
bool UnpackPutBack(velmora::SimEvent& target, const std::string& dump) {
  std::string before = target.Filepath();
  if (!Unpack(target, dump)) return false;
  UnpackedEvent() = target.Filepath();
  (target.*EventPath::kSet)(std::move(before));
  return true;
}

/// Opens the event a dump unpacked (at `path`; `input` the dump): an open that fails (or reports a problem)
/// leaves the event, the project folder and every file as they were, and its check waits with the
/// unpackings'; one that succeeds gives an event whose parts can be written and checked.
void OpenUnpackedEvent(const std::string& path, std::string_view input) {
  const Kept<velmora::SimEvent>::Read& open = FailedOpen();
  testing_support::TestEngine& engine = FuzzEngine();
  const std::string project = engine.ProjectFolder();
  Kept<velmora::SimEvent>& kept = KeptDumpEvent();
  velmora::SimEvent& e = kept.Get();
  ScratchWrites& watch = ScratchWatch();
  watch.Mark();
  bool opened = false;
  std::string status;
  try {
    opened = e.DataReadAll(path, status);
  } catch (const platform::Error&) {
  }
  if (!opened && e.SwitchNotice().empty()) {
    if (engine.ProjectFolder() != project) Found("a failed open changed the project folder");
    // The file at `path` is no input: it stands until the check, which the unpacking repeated puts back.
    kept.Refused(open, input, path, false);
    kept.Settle(watch.Since(), false);
    return;
  }
  UseOpenedEvent(e, status);
  engine.SetProjectFolder(project);
  // The reads noted before are repeated on a new object, which serves the next input.
  const std::unique_ptr<velmora::SimEvent> used = kept.Take();
}

/// A dump unpacked into an empty folder: a dump refused writes nothing anywhere and leaves the event's path;
/// one unpacked writes its files into that folder alone, sets the path to its event file, and is refused
/// when unpacked again over them without leave, and with leave where a link stands for its event file. The
/// unpacked event is then opened. What each read wrote is told by the scratch folder's watch, marked before
/// it with the unpacking's folder as its own; the files the first one wrote are those of the folder.
///
/// The event is kept through an unpacking: the path it set is put back, and the unpacking is noted with
/// the refusals (its repeat unpacks into the emptied folder again), so that the event's check after them,
/// with those of later inputs, finds any other change it made. Each repeat finds what its read found: the
/// unpacking an empty folder, the refusals and the open the files it wrote (the reads of one input are
/// noted and repeated together, in their order).
void EventDumpInput(std::string_view input) {
  static const Kept<velmora::SimEvent>::Read unpack = {
      "a dump that was not unpacked changed the event", "a dump that was not unpacked wrote a file",
      [](velmora::SimEvent& target, const std::string&, const std::string& file) { Unpack(target, file); },
      &EmptyUnpackFolder};
  static const Kept<velmora::SimEvent>::Read unpacked = {
      "an unpacked dump changed the event beyond its path", nullptr,
      [](velmora::SimEvent& target, const std::string&, const std::string& file) { UnpackPutBack(target, file); },
      &EmptyUnpackFolder};
  const std::string dump = InputFile(input, "dmp");
  const std::string folder = UnpackFolder();
  const std::string folderName = folder.substr(ScratchFolder().size());
  EmptyUnpackFolder();
  ScratchWrites& watch = ScratchWatch();
  watch.Mark(folderName);
  Kept<velmora::SimEvent>& kept = KeptDumpEvent();
  velmora::SimEvent& target = kept.Get();
  const bool took = UnpackPutBack(target, dump);
  // A folder nothing was written in since it was emptied is empty: a refusal's is listed only where the
  // watch saw a write.
  const std::vector<std::string> written = !took && watch.Since() ? Listing(folder) : std::vector<std::string>();
  if (watch.SinceOutside()) Found("unpacking a dump changed files outside its folder");
  if (!took) {
    if (!written.empty()) Found("a dump that was not unpacked wrote " + written.front());
    kept.Refused(unpack, input, dump);
    kept.SettleChecked();
    return;
  }
  kept.Refused(unpacked, input, dump);
  const fs::path event(UnpackedEvent());
  std::error_code ec;
  if (event.parent_path().string() + "/" != folder || !fs::is_regular_file(event, ec))
    Found("an unpacked dump's event path is " + UnpackedEvent());
  // Only a folder below it can hold a file written below the folder.
  if (HoldsOtherThanFiles(folder))
    for (const std::string& file : Listing(folder))
      if (file.find('/') != std::string::npos) Found("an unpacked dump wrote " + file + " below its folder");
  // Again over the files it wrote: nothing is replaced without leave.
  static const Kept<velmora::SimEvent>::Read again = {
      "a refused second unpacking changed the event", "a refused second unpacking wrote a file",
      [](velmora::SimEvent& target, const std::string&, const std::string& file) { Unpack(target, file); }};
  watch.Mark(folderName);
  if (Unpack(target, dump)) Found("a dump was unpacked over the files of an earlier unpacking without leave");
  kept.Refused(again, input, dump);
  if (watch.SinceOutside()) Found("a refused second unpacking changed files outside its folder");
  if (watch.Since()) Found("a refused second unpacking changed the files it found");
  // With leave to overwrite, a link where the event file stands is refused and never written through.
  static const Kept<velmora::SimEvent>::Read overwrite = {
      "a refused overwrite through a link changed the event", "a refused overwrite through a link wrote a file",
      [](velmora::SimEvent& target, const std::string&, const std::string& file) {
        const LinkForEvent link;
        Unpack(target, file, true);
      }};
  {
    const LinkForEvent link;
    watch.Mark(folderName);
    const bool through = Unpack(target, dump, true);
    kept.Refused(overwrite, input, dump);
    if (through || watch.Since()) {
      if (through || !watch.SinceOutside()) Found("unpacking with leave to overwrite wrote through a link");
      Found("a refused overwrite through a link changed files outside its folder");
    }
  }
  OpenUnpackedEvent(UnpackedEvent(), input);
  EmptyUnpackFolder();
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

}  // namespace

const std::vector<Target>& EngineTargets() {
  static const std::vector<Target> targets = {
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
      {"units", &UnitsInput},
  };
  return targets;
}

}  // namespace velmora_fuzz
