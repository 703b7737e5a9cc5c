// The dump file: the whole event in one text, a section per file introduced by a line "~!~" and the
// file's name; written from memory and unpacked into separate files after checking the whole dump.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

#include "event/EventFileNames.h"
#include "event/SimEvent.h"
#include "event/SimEventModules.h"
#include "external/ExtGeneric.h"
#include "external/ExternalLibraries.h"
#include "external/MGenericDll.h"
#include "external/EngineServices.h"
#include "foundation/ComponentFields.h"
#include "foundation/EngineErrors.h"
#include "foundation/MLibDataClass.h"
#include "foundation/Positions.h"
#include "platform/Clock.h"
#include "platform/CodePage.h"
#include "platform/Error.h"
#include "platform/Files.h"
#include "platform/Text.h"
#include "powertrain/Energy.h"
#include "powertrain/Engine.h"
#include "powertrain/Gearbox.h"
#include "suspension/CDSusStrut.h"
#include "suspension/SuspBumpRubber.h"
#include "suspension/SuspInventory.h"
#include "suspension/SuspVariable.h"
#include "suspension/Suspension.h"
#include "track/Environment.h"
#include "track/Track.h"
#include "utilities/CFileStream.h"
#include "utilities/TextTags.h"
#include "vehicle/Aero.h"
#include "vehicle/AeroTrimSet.h"
#include "vehicle/AeroVariable.h"
#include "vehicle/Chassis.h"
#include "vehicle/Tyre.h"
#include "vehicle/TyreSet.h"

namespace velmora {

using namespace event_files;

namespace {

constexpr std::string_view kSectionMark = "~!~";
/// The longest file name a folder holds [bytes].
constexpr std::size_t kLongestFileName = 255;
/// The most sections a dump may hold: an event with all its modules and components names a few dozen
/// files, so a dump of more is no dump of an event and is refused before its sections are gathered.
constexpr std::size_t kMostSections = 1000;

/// The text of a file on disk as a stream reads it ("" when it cannot be read).
std::string FileText(const std::string& path) {
  bku::CFileStream fs;
  fs.Initialise(std::string(), std::vector<std::string>{});
  std::string text;
  if (!fs.FileRead(path, text)) return std::string();
  return fs.GetContents();
}

/// Whether a text holds a line that begins with the section mark (it would split its section).
bool HoldsSectionLine(const std::string& text) {
  if (text.compare(0, kSectionMark.size(), kSectionMark) == 0) return true;
  for (std::size_t p = text.find(kSectionMark); p != std::string::npos; p = text.find(kSectionMark, p + 1))
    if (p > 0 && (text[p - 1] == '\n' || text[p - 1] == '\r')) return true;
  return false;
}

}  // namespace

// --- writing -----------------------------------------------------------------------------------------

std::vector<std::pair<std::string, std::string>> SimEvent::DumpSections() const {
  std::vector<std::pair<std::string, std::string>> sections;
  std::set<std::string> names;
  // Corners sharing one file hold one section: from a copy with unsaved changes, when there is one.
  std::set<std::string> dirty;
  const auto add = [&](const std::string& name, auto&& text, bool unsaved = false) {
    if (!IsBareFileName(name))
      platform::Raise(err::kArgumentOutOfRange, "", "The file name \"" + name + "\" cannot name a section of a dump");
    if (!names.insert(name).second) {
      if (!unsaved || dirty.count(name) != 0) return;
      for (auto& section : sections)
        if (section.first == name) section.second = text();
    } else {
      sections.emplace_back(name, text());
    }
    if (unsaved) dirty.insert(name);
  };
  ExternalLibraries& libraries = Services().External();
  const std::string project = Services().ProjectFolder();

  const std::string eventName = FileNameOf(Filepath());
  if (eventName.empty())
    platform::Raise(err::kArgumentOutOfRange, "",
                    "The event has no file name: save it as an event file before packing it into a dump");
  add(eventName, [&] { return State(); });

  // The modules the event names, as they stand in memory (or in their external library).
  for (const ModuleInfo& info : ModuleTable()) {
    const ModuleRow& row = Row(info.kind);
    const std::string& name = data_.*info.name;
    if (name.empty() || (row.inUse != nullptr && !row.inUse(*this))) continue;
    add(name, [&] { return row.dumpText(*this); });
  }

  // The components the modules name: from memory, or from their files while not yet read.
  const auto component = [&](const DataComponent& object, const std::string& title, const char* extension,
                             bool pending) {
    if (IsNoComponent(title)) return;
    if (!IsBareFileName(title))
      platform::Raise(err::kArgumentOutOfRange, "", "The component name \"" + title + "\" is not a plain file title");
    if (pending) {
      const std::string path = MLibDataClass::ComponentFilePath(project, title, extension);
      if (!platform::IsRegularFile(path)) return;  // missing for the event as well
      add(FileNameOf(path), [&] { return FileText(path); });
      return;
    }
    const std::string path = object.Filepath();
    const bool sameTitle = !path.empty() && TitleOf(path) == title;
    add(sameTitle ? FileNameOf(path) : title + "." + extension, [&] { return object.State(); }, object.IsDirty());
  };
  const Suspension& suspension = *suspension_;
  for (int32_t p = ePosFL; p <= ePosRR; ++p)
    component(suspension.SuspVariable(p), suspension.SuspVariableComponentName(p), "svr",
              suspension.SuspVariableChanged(p));
  if (suspension.HasSuspInventory())
    component(suspension.SuspInventory(), suspension.SuspInventoryComponentName(), "sin",
              suspension.SuspInventoryChanged());
  for (const int32_t p : {ePosF, ePosR, ePosFL, ePosFR, ePosRL, ePosRR})
    component(suspension.BumpRubber(p), suspension.BumpRubberComponentName(p), "rub", suspension.BumpRubberChanged(p));
  const int32_t tyreInterface = libraries.InterfaceVersion(eModelLibraryTyre);
  for (int32_t p = ePosFL; p <= ePosRR; ++p) {
    const std::string title = tyreSet_->TyreComponentName(p);
    const Tyre& tyre = tyreSet_->Tyres(p);
    if (data_.altTyreUse && tyreInterface > 209) {
      if (!IsNoComponent(title))
        add(title + ".stt", [&] { return libraries.Tyre().GetState(libraries.ClientIdentifier(eModelLibraryTyre), p); });
    } else {
      component(tyre, title, "td1", tyreSet_->TyrePending(p));
    }
    if (data_.altTyreUse && tyreInterface < 210 && !IsNoComponent(tyre.LoadedRadiusComponentName()))
      add(tyre.LoadedRadiusComponentName() + ".stt",
          [&] { return libraries.Tyre().GetState(libraries.ClientIdentifier(eModelLibraryTyre), p); });
  }
  if (!aero_->IsFixedAero() && !data_.altAeroUse)
    component(aero_->AeroVariable(), aero_->AeroVariableComponentName(), "ext", aero_->AeroVariablePending());
  component(aero_->AeroTrimSet(), aero_->AeroTrimSetComponentName(), "trm", aero_->AeroTrimSetPending());

  for (const auto& [name, text] : sections)
    if (HoldsSectionLine(text))
      platform::Raise(err::kArgumentOutOfRange, "",
                      "The text of \"" + name + "\" holds a line beginning with \"~!~\", which a dump cannot hold");
  return sections;
}

bool SimEvent::DataWriteDump(const std::string& asFilePath) {
  try {
    const std::vector<std::pair<std::string, std::string>> sections = DumpSections();
    std::string text = platform::LocalDateText() + " " + platform::LocalTimeText() + kCrLf;
    text += kCrLf;
    text += FolderOf(asFilePath) + kCrLf;
    for (const auto& [name, body] : sections) text += std::string(kSectionMark) + name + kCrLf + body + kCrLf;
    // An earlier dump is replaced only by a complete one.
    platform::WriteFileAtomically(asFilePath, platform::Utf8ToCp1252(text));
    return true;
  } catch (...) {
    platform::Reraise("SimEvent.DataWriteDump");
  }
}

// --- unpacking -------------------------------------------------------------------------------------------

namespace {

struct DumpSection {
  std::string name;        ///< UTF-8
  std::string_view bytes;  ///< the file's bytes, each line ended by CR LF: in the dump's bytes or in a text of its own
};

/// Why a dump is not unpacked, when it is not. The unpacking raises it once, with its own source: raised
/// where it is found and again with that source, each refusal would cost two exceptions.
using Refusal = std::optional<platform::Error>;

platform::Error Doctored(const std::string& dump, const std::string& what) {
  return platform::Error(err::kArgumentOutOfRange, "", "The dump file \"" + dump + "\" " + what);
}

/// Appends the lines of bytes[begin, end) to `out`, each ended by CR LF: a line ends at LF, one CR before
/// that LF belongs to the line end, and a last line without LF is ended as well. Runs of lines already
/// ended by CR LF are copied whole.
void AppendCrLfLines(const std::string& bytes, std::size_t begin, std::size_t end, std::string& out) {
  std::size_t run = begin;  // the start of the run of bytes copied as they stand
  std::size_t pos = begin;
  while (pos < end) {
    const void* found = std::memchr(bytes.data() + pos, '\n', end - pos);
    if (found == nullptr) {
      // A last line without a line end.
      std::size_t stop = end;
      if (stop > pos && bytes[stop - 1] == '\r') --stop;
      out.append(bytes, run, stop - run);
      out += "\r\n";
      return;
    }
    const std::size_t lf = static_cast<std::size_t>(static_cast<const char*>(found) - bytes.data());
    if (lf == pos || bytes[lf - 1] != '\r') {
      // A line ended by LF alone takes a CR before it.
      out.append(bytes, run, lf - run);
      out += "\r\n";
      run = lf + 1;
    }
    pos = lf + 1;
  }
  out.append(bytes, run, end - run);
}

/// Whether a line of the dump begins with the section mark at `pos`.
bool StartsSection(std::string_view all, std::size_t pos) {
  return all.size() - pos >= 3 && all[pos] == '~' && all[pos + 1] == '!' && all[pos + 2] == '~';
}

/// The start of the first line at or after `from` (a line's start) that begins with the section mark, npos
/// when none does. `bare` is set when a line before it ends in LF alone (AppendCrLfLines gives it a CR).
std::size_t NextSectionLine(std::string_view all, std::size_t from, bool& bare) {
  for (std::size_t pos = from; pos < all.size();) {
    if (StartsSection(all, pos)) return pos;
    const void* found = std::memchr(all.data() + pos, '\n', all.size() - pos);
    if (found == nullptr) break;
    const std::size_t lf = static_cast<std::size_t>(static_cast<const char*>(found) - all.data());
    if (lf == 0 || all[lf - 1] != '\r') bare = true;
    pos = lf + 1;
  }
  return std::string_view::npos;
}

/// The sections of a dump's bytes; lines before the first section line are skipped. One pass over the
/// lines finds and checks the section lines, so that a dump refused for them copies no section's text. A
/// section's bytes are those of the dump where its lines end in CR LF already, else a text of `converted`
/// (which holds them while the sections are used).
Refusal SplitSections(const std::string& bytes, const std::string& dump, std::vector<DumpSection>& sections,
                      std::vector<std::string>& converted) {
  sections.clear();
  struct Text {
    std::size_t begin, end;  ///< after its section's line, to the next
    bool convert;            ///< a line of it ends otherwise than in CR LF
  };
  std::vector<Text> texts;
  const std::string_view all(bytes);
  bool before = false;  // the lines before the first section belong to no file
  std::size_t line = NextSectionLine(all, 0, before);
  while (line != std::string_view::npos) {
    std::size_t end = all.find('\n', line);
    const std::size_t next = end == std::string_view::npos ? all.size() : end + 1;
    if (end == std::string_view::npos) end = all.size();
    if (end > line && all[end - 1] == '\r') --end;
    if (sections.size() == kMostSections)
      return Doctored(dump, "holds more than " + std::to_string(kMostSections) +
                                " sections, more files than an event names");
    DumpSection section;
    const std::size_t nameStart = line + kSectionMark.size();
    section.name = platform::Cp1252ToUtf8(all.substr(nameStart, std::max(end, nameStart) - nameStart));
    if (!IsBareFileName(section.name) || section.name.size() > kLongestFileName)
      return Doctored(dump, "names a section \"" + section.name + "\" that is not a plain file name");
    sections.push_back(std::move(section));
    bool bare = false;
    line = next < all.size() ? NextSectionLine(all, next, bare) : std::string_view::npos;
    const std::size_t stop = line == std::string_view::npos ? all.size() : line;
    texts.push_back({next, stop, bare || (stop > next && all[stop - 1] != '\n')});
  }
  // A dump ends with a line end: one that stops inside a line, or right after a section line, is cut.
  if (!sections.empty() && (bytes.back() != '\n' || texts.back().begin == texts.back().end)) {
    // The field the cut stops in, as a file cut there would be refused for it.
    std::string where;
    const Text& last = texts.back();
    const std::string_view lastText = all.substr(last.begin, last.end - last.begin);
    if (const std::optional<platform::Error> e = fields::CutShortError(lastText, bytes.back() == '\n'))
      where = " (" + e->Description() + ")";
    return Doctored(dump, "ends inside its section \"" + sections.back().name + "\"" + where +
                              ": the dump is cut short");
  }
  converted.clear();
  converted.reserve(sections.size());  // no text moves once a section's bytes are in it
  for (std::size_t i = 0; i < sections.size(); ++i) {
    const Text& t = texts[i];
    if (!t.convert) {
      sections[i].bytes = all.substr(t.begin, t.end - t.begin);
      continue;
    }
    std::string& text = converted.emplace_back();
    text.reserve(t.end - t.begin + 2);
    AppendCrLfLines(bytes, t.begin, t.end, text);
    sections[i].bytes = text;
  }
  return std::nullopt;
}

/// The sections of a dump by name.
class SectionsByName {
public:
  explicit SectionsByName(const std::vector<DumpSection>& sections) : sections_(sections) {
    first_.Build(sections.size(), NameOf());
  }
  /// The sections in the dump's order, each name's first alone: a later one of the same name must give
  /// the same bytes, and the first that does not is refused.
  Refusal Files(const std::string& dump, std::vector<std::size_t>& files) const {
    files.clear();
    files.reserve(sections_.size());
    for (std::size_t i = 0; i < sections_.size(); ++i) {
      const std::size_t first = first_.Find(sections_[i].name, NameOf());
      if (first == i) {
        files.push_back(i);
      } else if (sections_[i].bytes != sections_[first].bytes) {
        return Doctored(dump, "holds two different sections \"" + sections_[i].name + "\"");
      }
    }
    return std::nullopt;
  }
  /// Whether a section has the name.
  bool Holds(const std::string& name) const { return first_.Find(name, NameOf()) != std::string_view::npos; }

private:
  struct Names {
    const std::vector<DumpSection>& sections;
    std::string_view operator()(std::size_t i) const { return sections[i].name; }
  };
  Names NameOf() const { return Names{sections_}; }

  const std::vector<DumpSection>& sections_;
  bku::tags::FirstOfName first_;
};

/// What stands at a path where a file is to be written: nothing, a file, or something that must not be
/// replaced (named in `what`).
enum class Target { kNone, kFile, kOther };
/// `st`: what lstat gave for the path, when `exists`.
Target TargetAt(bool exists, const struct stat& st, std::string& what) {
  if (!exists) return Target::kNone;
  if (S_ISREG(st.st_mode)) return Target::kFile;
  what = S_ISLNK(st.st_mode) ? "a link" : S_ISDIR(st.st_mode) ? "a folder" : "not a regular file";
  return Target::kOther;
}

/// The file name an event text names under a key ("" when absent).
std::string NamedFile(bku::CFileStream& fs, const char* key) {
  std::string name;
  MLibDataClass::ReadTextField(fs, key, name);
  return name;
}

/// Every module file the event names must have its section.
Refusal CheckEventModules(const DumpSection& event, const SectionsByName& names, const std::string& dump) {
  bku::CFileStream fs;
  fs.SetContents(platform::Cp1252ToUtf8(event.bytes));
  bool generic = false;
  double powertrain = 0;
  MLibDataClass::ReadFlagField(fs, "USE EXTERNAL GENERIC DLL", generic);
  MLibDataClass::ReadNumberField(fs, "POWERTRAIN TYPE", powertrain);
  Refusal missing;
  const auto require = [&](const char* key) {
    if (missing) return;
    const std::string name = NamedFile(fs, key);
    if (name.empty() || names.Holds(name)) return;
    missing = Doctored(dump, "holds no section for the module file \"" + name + "\" (" + key + ") that its event \"" +
                                 event.name + "\" names: the dump is incomplete");
  };
  // Every module the event names, the energy module only for a car with more than an engine and the
  // generic library's only while it takes part, after the others.
  using Kind = SimEvent::ModuleKind;
  const auto conditional = [](Kind kind) { return kind == Kind::kEnergy || kind == Kind::kGeneric; };
  for (const SimEvent::ModuleInfo& info : SimEvent::ModuleTable())
    if (!conditional(info.kind)) require(info.key);
  if (powertrain != 0) require(SimEvent::Module(Kind::kEnergy).key);
  if (generic) require(SimEvent::Module(Kind::kGeneric).key);
  return missing;
}

/// Whether a section's name (a bare file name) is an event file's: its extension, after its last full stop,
/// is "evt" in any case (as ExtensionOf gives it, without making a text of it).
bool IsEventName(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  return dot != std::string::npos && platform::EqualsIgnoreCase(std::string_view(name).substr(dot + 1), "evt");
}

/// Unpacks a dump as DataReadDump does, answering why it was refused (none when it was unpacked, or held no
/// section: `event` is then the path of the event file written, or ""). Errors of the file system and of
/// the event's fields are raised.
Refusal UnpackDump(const std::string& source, const std::string& targetFolder, bool overwrite, std::string& event) {
  std::string bytes;
  struct stat dump {};  // the dump's file, which no section may replace
  if (!platform::ReadFileBytes(source, bytes, dump))
    return platform::Error(platform::err::kFileNotFound, "", "File \"" + source + "\" not found");
  std::vector<DumpSection> sections;
  std::vector<std::string> converted;
  if (Refusal refusal = SplitSections(bytes, source, sections, converted)) return refusal;
  if (sections.empty()) return std::nullopt;

  // The whole dump is checked before any file is written.
  const SectionsByName names(sections);
  std::vector<std::size_t> files;
  if (Refusal refusal = names.Files(source, files)) return refusal;
  std::size_t eventIndex = files.size();
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (!IsEventName(sections[files[i]].name)) continue;
    if (eventIndex != files.size()) return Doctored(source, "holds more than one event");
    eventIndex = i;
  }
  if (eventIndex == files.size()) return Doctored(source, "holds no event");
  // The event is written last, so that no event file stands in the folder without its modules.
  std::rotate(files.begin() + static_cast<std::ptrdiff_t>(eventIndex),
              files.begin() + static_cast<std::ptrdiff_t>(eventIndex) + 1, files.end());
  const DumpSection& eventFile = sections[files.back()];
  if (Refusal refusal = CheckEventModules(eventFile, names, source)) return refusal;

  platform::FolderWriter target(targetFolder);
  if (!target.IsOpen())
    return platform::Error(platform::err::kPathNotFound, "", "The folder \"" + targetFolder + "\" does not exist");
  const std::string& folder = target.Path();
  // Every target is checked before the first is written: a link, a folder or any other non-file is
  // never replaced or written through, and a file only with leave to overwrite.
  std::vector<mode_t> existing(files.size(), 0);  // the type and mode of each file that stands, 0 where none does
  for (std::size_t i = 0; i < files.size(); ++i) {
    const std::string& name = sections[files[i]].name;
    std::string what;
    struct stat st {};
    const bool exists = target.Stat(name, st);
    if (exists && st.st_dev == dump.st_dev && st.st_ino == dump.st_ino)
      return Doctored(source, "names a section \"" + name + "\" that would replace the dump itself");
    switch (TargetAt(exists, st, what)) {
      case Target::kNone: break;
      case Target::kOther:
        return platform::Error(platform::err::kPathFileAccessError, "",
                               "\"" + folder + name + "\" is " + what + ", where the dump's file \"" + name +
                                   "\" would be written");
      case Target::kFile:
        if (!overwrite)
          return platform::Error(platform::err::kFileAlreadyExists, "",
                                 "The file \"" + folder + name + "\" already exists and would be overwritten");
        existing[i] = S_IFREG | (st.st_mode & 07777);
        break;
    }
  }
  // A write that fails part way takes back what was written: new files go, replaced ones get their bytes back.
  std::vector<std::string> before(files.size());
  for (std::size_t i = 0; i < files.size(); ++i)
    if (existing[i] != 0) platform::ReadFileBytes(folder + sections[files[i]].name, before[i]);
  std::size_t written = 0;
  try {
    for (; written < files.size(); ++written) {
      const DumpSection& file = sections[files[written]];
      if (existing[written] != 0)
        target.Replace(file.name, file.bytes, existing[written] & 07777);
      else
        target.WriteNew(file.name, file.bytes);
    }
  } catch (...) {
    for (std::size_t i = 0; i < written; ++i) {
      const std::string& name = sections[files[i]].name;
      try {
        if (existing[i] != 0)
          target.Replace(name, before[i], existing[i] & 07777);
        else
          target.Remove(name);
      } catch (...) {
      }
    }
    throw;
  }
  event = folder + eventFile.name;
  return std::nullopt;
}

}  // namespace

bool SimEvent::DataReadDump(const std::string& asSourceFilePath, const std::string& asTargetFolder, bool abOverwrite) {
  Refusal refusal;
  std::string event;
  try {
    refusal = UnpackDump(asSourceFilePath, asTargetFolder, abOverwrite, event);
    if (!refusal && !event.empty()) SetFilepath(event);
  } catch (const platform::Error& e) {
    refusal = e;
  } catch (...) {
    refusal = platform::CurrentError();
  }
  if (refusal)
    throw platform::Error(refusal->Number(), "SimEvent.DataReadDump",
                          "There was an error while unpacking a dump file. Error was: " + refusal->Description());
  return !event.empty();
}

}  // namespace velmora
