// The main window's commands on event files and components.
#include "main/MainCommands.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "control/SimControl.h"
#include "event/SimEvent.h"
#include "external/ExtGeneric.h"
#include "external/ExternalLibraries.h"
#include "external/ExternalModelAbi.h"
#include "foundation/UnitsConverter.h"
#include "platform/CodePage.h"
#include "platform/Error.h"
#include "platform/MessageSink.h"
#include "platform/MousePointer.h"
#include "powertrain/Energy.h"
#include "powertrain/Engine.h"
#include "powertrain/Gearbox.h"
#include "shell/CMRUFileList.h"
#include "shell/FileKinds.h"
#include "shell/Services.h"
#include "shell/StartMain.h"
#include "suspension/SuspBumpRubber.h"
#include "suspension/SuspInventory.h"
#include "suspension/SuspVariable.h"
#include "suspension/Suspension.h"
#include "track/Environment.h"
#include "track/Track.h"
#include "track/TrackProfile.h"
#include "utilities/CFile.h"
#include "vehicle/Aero.h"
#include "vehicle/AeroTrimSet.h"
#include "vehicle/AeroVariable.h"
#include "vehicle/Chassis.h"
#include "vehicle/Tyre.h"
#include "vehicle/TyreSet.h"

namespace velmoraui {

namespace {

constexpr const char* kCrLf = "\r\n";
// MessageShow answers with a plain int, so the two answers tested below are cast once here.
constexpr int kYes = static_cast<int>(platform::MsgBoxResult::Yes);
constexpr int kOk = static_cast<int>(platform::MsgBoxResult::Ok);

// The loader's numbers for a library file that is missing or does not load, and for a missing entry.
constexpr int32_t kFileNotFound = 53;
constexpr int32_t kLibraryNotLoaded = 48;
constexpr int32_t kEntryNotFound = 453;

// Changes only the ASCII letters a to z, whatever the locale, so the bytes of other UTF-8
// characters pass through unaltered: "Lap.dmp" becomes "LAP.DMP".
std::string Upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

// Stops at one character, so a root such as "/" survives, while "/data/lap//" becomes "/data/lap".
std::string WithoutTrailingSeparators(std::string folder) {
  while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
  return folder;
}

/// The text an edit dialog gets by reference: room for the longest path, so that a library writing into it
/// has room, and read back only up to a terminator within it. A library may also replace it with a text
/// of its own (freeing this one), which is read the same way.
class EditPathBuffer {
public:
  // The text is held in code page 1252 while the library has it; Value turns it back into UTF-8.
  explicit EditPathBuffer(const std::string& utf8) {
    const std::string bytes = platform::Utf8ToCp1252(utf8);
    // At least 4096 bytes, and always one more than the text for its terminator: a text of 5000
    // bytes gets 5001.
    const std::size_t size = std::max(kEditPathCapacity, bytes.size() + 1);
    // The zero fill supplies the terminator, since the copy below brings none. It must come from
    // the C heap because the destructor, or a library that swaps the text, releases it with free.
    text_ = static_cast<char*>(std::calloc(size, 1));
    if (text_ == nullptr) throw std::bad_alloc();
    std::memcpy(text_, bytes.data(), bytes.size());
    // Kept only to be compared with text_ later, which tells whether the library put another text
    // in its place. It is never read through or freed.
    own_ = text_;
    capacity_ = size;
  }
  // Frees whatever text_ points to at the end, the first buffer or the library's replacement, so a
  // replacement has to come from the same C heap. A null pointer is harmless here.
  ~EditPathBuffer() { std::free(text_); }
  // A copy would hold the same pointer and free it a second time.
  EditPathBuffer(const EditPathBuffer&) = delete;
  EditPathBuffer& operator=(const EditPathBuffer&) = delete;

  // Hands out the address of the pointer rather than the pointer, which is what lets the library
  // exchange the text. It is valid only while this object lives.
  XmText* Ref() noexcept { return &text_; }
  /// The path the library left, or none when it left no terminated text within the room it had.
  bool Value(std::string& utf8) const {
    // The library may have set the pointer to null.
    if (text_ == nullptr) return false;
    // The size of a replacement text is unknown, so the search for its terminator stops after 4096
    // bytes; the own buffer is searched over its real size.
    const std::size_t room = text_ == own_ ? capacity_ : kEditPathCapacity;
    const std::size_t length = strnlen(text_, room);
    // strnlen answers the full room when it met no terminator. With 4096 bytes of room the longest
    // accepted text is therefore 4095 bytes, and utf8 stays as it was on a refusal.
    if (length == room) return false;
    utf8 = platform::Cp1252ToUtf8(std::string(text_, length));
    return true;
  }

private:
  XmText text_ = nullptr;
  const char* own_ = nullptr;
  std::size_t capacity_ = 0;
};

/// The module setter of the event for an object of type T.
template <class T>
bool AdoptAs(velmora::SimEvent& event, std::unique_ptr<velmora::DataComponent>& object,
             void (velmora::SimEvent::*setModule)(std::unique_ptr<T>),
             void (velmora::SimEvent::*setName)(std::string)) {
  // On a type mismatch the object stays with the caller, so a chain of calls can try one module
  // type after another on the same pointer.
  auto* typed = dynamic_cast<T*>(object.get());
  if (typed == nullptr) return false;
  (void)object.release();
  // Takes over the pointer released just above; nothing between the two statements can throw, so
  // the object always has an owner.
  std::unique_ptr<T> module(typed);
  bku::CFile files;
  // Read before the module is moved into the event, because the local pointer is empty afterwards.
  const std::string name = files.ParseFileName(module->Filepath());
  (event.*setModule)(std::move(module));
  // The event file names the file the user opened.
  if (!name.empty()) (event.*setName)(name);
  return true;
}

}  // namespace

// Only references are stored, so the four objects must outlive this one.
MainCommands::MainCommands(StartMain& program, EditorHost& editors, CMRUFileList& recentFiles, MruMenu& recentMenu)
    : program_(program), editors_(editors), recentFiles_(recentFiles), recentMenu_(recentMenu) {}

// The local shared pointer ends with the call, so the returned reference is good only while the
// engine goes on holding this event. Do not use it after SetSimEvent has put another event in
// place.
velmora::SimEvent& MainCommands::Event() {
  const std::shared_ptr<velmora::SimEvent> event = program_.Engine().SimEvent();
  if (!event) platform::Raise(91, "frmMain.Event", "There is no event");
  return *event;
}

std::string MainCommands::UnsavedChangesQuestion(const std::string& dirtyList) {
  return std::string("This event contains unsaved changes in the following:") + kCrLf + dirtyList + kCrLf + kCrLf +
         "Proceed anyway?";
}

// The menu is rebuilt straight after the list changes, so the two stay in step.
void MainCommands::RecentFileAdd(const std::string& path) {
  recentFiles_.AddFile(path);
  recentFiles_.ListFiles(recentMenu_);
}

// --- event files -----------------------------------------------------------------------------------------

bool MainCommands::EventOpen(const std::string& path) {
  platform::CMousePointer pointer;
  pointer.SetPointer(platform::pointer::kHourglass);
  AppSetting& app = program_.App();
  ShellHost& host = program_.Host();
  MMessage& messages = program_.Messages();
  // Set for the whole reading and cleared below on success and failure alike, since the handlers
  // in between let no exception out.
  app.EventOpening = true;
  bool opened = false;
  try {
    host.StatusMessage("Opening Event...");
    host.EventOpening(true);
    RecentFileAdd(path);
    bool taken = false;
    // Two separate answers: the result says whether the event was read whole, taken whether the
    // engine now holds it. The history below depends on taken, so an event taken over with parts
    // missing still gets its history.
    opened = program_.EventRead(path, taken);
    // The history of the event's folder, once per folder.
    const std::string project = program_.Engine().ProjectFolder();
    // Only the last folder is remembered: opening events from folders A, A, B and A loads the
    // history at the first, third and fourth opening.
    if (taken && project != historyFolder_) {
      try {
        program_.History().LoadRunsFromFile(project, path);
      } catch (...) {
        // A history that cannot be read is a warning of its own and leaves the result of the
        // opening unchanged.
        const platform::Error e = platform::CurrentError();
        messages.Report("frmMain.EventOpen", "There was an error while reading the Event History", e.Description(),
                        eSevWarning, &e);
      }
      // Set even after a failed load, so opening another event of this folder does not repeat the
      // attempt and its warning.
      historyFolder_ = project;
    }
  } catch (...) {
    const platform::Error e = platform::CurrentError();
    // EventRead may already have answered true when a later step threw, so the result is taken
    // back.
    opened = false;
    // Reporting can itself fail, and the flag and the window state below must still be put back.
    try {
      messages.Report("frmMain.EventOpen", "There was an error while opening the Event", std::string(), eSevWarning, &e);
    } catch (...) {
    }
  }
  app.EventOpening = false;
  try {
    // The opening state ends before the refresh, so ResetUI runs with the setting flag and the
    // host both out of it.
    host.EventOpening(false);
    host.ResetUI(true);
  } catch (...) {
  }
  return opened;
}

void MainCommands::FileOpen(const std::string& path) {
  MMessage& messages = program_.Messages();
  try {
    // With no event held this raises error 91, which the outer handler shows as a warning, and
    // nothing is opened.
    velmora::SimEvent& event = Event();
    try {
      std::string dirty;
      // The question comes up only when something is unsaved, and any answer but Yes leaves the
      // loaded event as it is.
      if (event.IsDirtyAll(dirty) &&
          messages.MessageShow(UnsavedChangesQuestion(dirty), platform::mb::kYesNo | platform::mb::kExclamation,
                               std::string()) != kYes)
        return;
    } catch (...) {
      // The question could not be asked: the opening goes on.
    }
    // Stays the given path for an event file; for a dump it becomes the event file unpacked from
    // it.
    std::string open = path;
    // The length test keeps the subtraction from wrapping round on very short paths. The last
    // three characters are compared without the dot.
    if (path.size() >= 3 && Upper(path.substr(path.size() - 3)) == "DMP") {
      bku::CFile files;
      // For "/data/lap.dmp" this is the folder "/data/lap".
      const std::string folder = WithoutTrailingSeparators(files.ParseFileDir(path) + files.ParseFileTitle(path));
      // Asked before the folder is made, because the answer chooses the prompt and is later passed
      // to DataReadDump; asked afterwards it would be true for a new folder too.
      const bool exists = files.DirExists(folder);
      std::string prompt = "Dump data files will be unpacked to " + folder;
      if (exists) prompt += std::string(kCrLf) + kCrLf + "Existing files will be overwritten.";
      else if (!files.DirMake(folder))
        platform::Raise(75, "MLibInputForm.FileOpen", "The folder " + folder + " cannot be made");
      if (messages.MessageShow(prompt, platform::mb::kOkCancel | platform::mb::kInformation, std::string()) != kOk) return;
      // Unpacked by an event of its own, which it points at the unpacked event file: the event open stays
      // the one saved to until the unpacked event has been opened.
      std::unique_ptr<velmora::SimEvent> unpacker;
      {
        // The braces confine this scope to the construction of the unpacker, so it has ended
        // before the dump is read.
        const velmora::DataComponent::ParseTargetScope scope;
        unpacker = std::make_unique<velmora::SimEvent>(program_.Engine().Services());
      }
      // A failure here leaves by the outer handler before EventOpen is reached, so the loaded
      // event stays in place.
      if (!unpacker->DataReadDump(path, folder, exists))
        platform::Raise(380, "MLibInputForm.FileOpen", "The dump file " + path + " holds no data files");
      // From here on the unpacked event file counts, so that file, not the dump, joins the recent
      // files.
      open = unpacker->Filepath();
    }
    // EventOpen reports its own failures, so its result is not looked at here.
    EventOpen(open);
  } catch (...) {
    const platform::Error e = platform::CurrentError();
    try {
      messages.Report("MLibInputForm.FileOpen", "There was an error while opening the Event", std::string(), eSevWarning, &e);
    } catch (...) {
    }
  }
}

bool MainCommands::EventSave(const std::string& path) {
  platform::CMousePointer pointer;
  pointer.SetPointer(platform::pointer::kHourglass);
  ShellHost& host = program_.Host();
  MMessage& messages = program_.Messages();
  try {
    // Switched on by hand, so every way out below, the handler included, has to switch it off
    // again. A new return needs the same call.
    host.EventOpening(true);
    velmora::SimEvent& event = Event();
    std::string status;
    bool optionalOnly = false;
    // The first attempt forces nothing. On failure, status holds the text to show and optionalOnly
    // tells whether the user may choose to go on.
    if (!event.DataWriteAll(path, false, status, optionalOnly)) {
      if (!optionalOnly) {
        messages.MessageShow(status, platform::mb::kExclamation, std::string());
        host.EventOpening(false);
        return false;
      }
      // Here status serves as the question itself, and anything but Yes ends the save.
      if (messages.MessageShow(status, platform::mb::kYesNo, std::string()) != kYes) {
        host.EventOpening(false);
        return false;
      }
      // The second attempt passes true to force the save past the optional parts that failed.
      if (!event.DataWriteAll(path, true, status, optionalOnly)) {
        messages.MessageShow(status, platform::mb::kOkCancel | platform::mb::kExclamation, std::string());
        host.EventOpening(false);
        return false;
      }
    }
    // Units and channel files follow only after the event's own data has been written. The name is
    // appended directly, so the project folder must end with a separator.
    program_.Units().UnitsWrite(program_.Engine().ProjectFolder() + "units.dat");
    program_.Channels().DataWrite(false);
    program_.Channels().DataWrite(true);
    // Unlike an opening, a save puts the path on the list only once it has succeeded.
    RecentFileAdd(path);
    host.ResetUI(false);
    host.EventOpening(false);
    return true;
  } catch (...) {
    // Captured first, so that a failure while switching the opening state off cannot replace the
    // error that gets raised again.
    const platform::Error e = platform::CurrentError();
    try {
      host.EventOpening(false);
    } catch (...) {
    }
    platform::Raise(e.Number(), "frmMain.EventSave", e.Description());
  }
}

bool MainCommands::EventSaveAs(const std::string& chosenPath, int32_t filterIndex) {
  platform::CMousePointer pointer;
  pointer.SetPointer(platform::pointer::kHourglass);
  MMessage& messages = program_.Messages();
  bku::CFile files;
  // Only the file name is searched for a dot, not its folder. With filter 1, "/runs.2/lap" becomes
  // "/runs.2/lap.evt", while "lap.v2" already has a dot, gains nothing and is refused at the end.
  std::string path = chosenPath;
  // A bare name takes the extension of the filter it was chosen under.
  if (files.ParseFileName(path).find('.') == std::string::npos) path += filterIndex == 2 ? ".dmp" : ".evt";
  // Four characters with the dot, so "lap.Evt" gives ".EVT". A shorter path gives an empty text
  // and falls through to the refusal.
  const std::string ending = path.size() >= 4 ? Upper(path.substr(path.size() - 4)) : std::string();
  if (ending == ".EVT") {
    // The save routine shows why it wrote nothing.
    return EventSave(path);
  }
  if (ending == ".DMP") {
    velmora::SimEvent& event = Event();
    // Asks about the event itself, not about its modules as IsDirtyAll does in FileOpen.
    if (event.IsDirty()) {
      messages.MessageShow(std::string("This event contains unsaved changes ") + kCrLf + kCrLf +
                               "You must save it as an Event file before saving it as a Dump file.",
                           platform::mb::kOkOnly | platform::mb::kExclamation, std::string());
      return false;
    }
    if (!event.DataWriteDump(path)) {
      messages.MessageShow("The dump file " + path + " could not be written.", platform::mb::kExclamation,
                           std::string());
      return false;
    }
    return true;
  }
  messages.MessageShow("Nothing was saved: the file name " + path +
                           " ends in neither \".evt\" (an event file) nor \".dmp\" (a dump file).",
                       platform::mb::kExclamation, std::string());
  return false;
}

// --- components ----------------------------------------------------------------------------------------

void MainCommands::RaiseInputMultipleComponent(int32_t position, velmora::DataComponent& component,
                                               const CornerComponents& corners) {
  PositionedComponents list;
  // The array's order fixes the positions: index 0 becomes position 4 and index 3 becomes position
  // 7. Callers must fill it in that order.
  for (std::size_t i = 0; i < corners.size(); ++i) list.emplace_back(static_cast<int32_t>(4 + i), corners[i]);
  RaiseInputMultipleComponent(position, component, list);
}

void MainCommands::RaiseInputMultipleComponent(int32_t position, velmora::DataComponent& component,
                                               const PositionedComponents& list) {
  MMessage& messages = program_.Messages();
  try {
    bku::CFile files;
    // Taken before the dialog opens, so corners are matched by the file they shared before the
    // edit even if the dialog changes the component's path.
    const std::string title = files.ParseFileTitle(component.Filepath());
    const EditOutcome outcome = editors_.Raise(component, position, eEditModePosition);
    if (!outcome.edited || !program_.App().CopyComponentEdits) return;
    // A component without a file shares it with none.
    std::vector<velmora::DataComponent*> matches;
    std::string names;
    if (!title.empty()) {
      for (const auto& [at, corner] : list) {
        // Passes over empty places, the edited component itself and other files. If position 4 was
        // edited and the titles at 4 to 7 are "soft", "soft", "hard", "soft", the copy is offered
        // for 5 and 7.
        if (corner == nullptr || corner == &component || files.ParseFileTitle(corner->Filepath()) != title) continue;
        matches.push_back(corner);
        names += Services::PositionName(at, false) + "\r";
      }
    }
    if (matches.empty()) return;
    const std::string prompt = std::string("Copy changes to ") +
                               (matches.size() == 1 ? "this component" : "these components") + " as well?" + "\r\r" +
                               names;
    if (messages.MessageShow(prompt, platform::mb::kYesNo | platform::mb::kQuestion, component.Name()) != kYes) return;
    // Read after the dialog has committed, so it carries the change. The same state then goes to
    // each match, and Refresh follows SetState so that it works on the new values.
    const std::string state = component.State();
    for (velmora::DataComponent* corner : matches) {
      corner->SetState(state);
      corner->Refresh();
    }
    program_.Host().ResetUI(false);
  } catch (...) {
    // Failures end here as a message with their number, so the caller does not learn of them.
    const platform::Error e = platform::CurrentError();
    messages.MessageShow("Error " + std::to_string(e.Number()) + " (" + e.Description() +
                             ") in procedure RaiseInputMultipleComponent of Form frmMain",
                         platform::mb::kOkOnly, std::string());
  }
}

void MainCommands::TakeEditedObject(velmora::DataComponent& edited, std::unique_ptr<velmora::DataComponent> replacement) {
  // When the dialog returns the very object it was given, the event still owns it. The pointer is
  // released rather than deleted, since deleting it would destroy a module in use.
  if (!replacement || replacement.get() == &edited) {
    (void)replacement.release();
    return;
  }
  velmora::SimControl& engine = program_.Engine();
  if (dynamic_cast<velmora::SimEvent*>(replacement.get()) != nullptr) {
    // The dynamic_cast above has proved the type, so the static_cast is enough, and ownership
    // passes straight to the shared pointer.
    std::shared_ptr<velmora::SimEvent> event(static_cast<velmora::SimEvent*>(replacement.release()));
    // The former event may be destroyed by this, and edited with it, so neither may be used
    // afterwards.
    engine.SetSimEvent(std::move(event));
  } else {
    velmora::SimEvent& event = Event();
    using velmora::SimEvent;
    // The chain stops at the first type that fits. A call that does not fit leaves replacement
    // untouched for the next one.
    const bool adopted = AdoptAs(event, replacement, &SimEvent::SetAeroModule, &SimEvent::SetAeroModuleName) ||
                         AdoptAs(event, replacement, &SimEvent::SetEngineModule, &SimEvent::SetEngineModuleName) ||
                         AdoptAs(event, replacement, &SimEvent::SetChassisModule, &SimEvent::SetChassisModuleName) ||
                         AdoptAs(event, replacement, &SimEvent::SetEnergyModule, &SimEvent::SetEnergyModuleName) ||
                         AdoptAs(event, replacement, &SimEvent::SetEnvironmentModule,
                                 &SimEvent::SetEnvironmentModuleName) ||
                         AdoptAs(event, replacement, &SimEvent::SetGearboxModule, &SimEvent::SetGearboxModuleName) ||
                         AdoptAs(event, replacement, &SimEvent::SetSuspensionModule,
                                 &SimEvent::SetSuspensionModuleName) ||
                         AdoptAs(event, replacement, &SimEvent::SetTrackModule, &SimEvent::SetTrackModuleName) ||
                         AdoptAs(event, replacement, &SimEvent::SetTyreSetModule, &SimEvent::SetTyreSetModuleName);
    // No call took the object, so replacement is still valid here and can give its name for the
    // message.
    if (!adopted) platform::Raise(13, "frmMain.TakeEditedObject", std::string("The editor handed back a ") +
                                                                     replacement->Name() + ", which is no module");
  }
  // The program's module references follow the event, so a run uses what the user opened.
  program_.TakeEventReferences();
}

void MainCommands::MissingLibraryMessage(const char* kind) {
  program_.Messages().MessageShow(std::string("There was a problem raising the edit dialogue from the external ") + kind +
                                      " module." + "\r" + "Check that the module is present and licensed.",
                                  platform::mb::kExclamation, std::string());
}

bool MainCommands::ExternalEditDialog(int32_t library, const char* kind, std::string& path) {
  try {
    velmora::ExternalLibraries& libraries = program_.Engine().External();
    const auto which = static_cast<velmora::EModelLibrary>(library);
    // Bound through the engine's loader: its own folder or the configured one, never a bare name.
    auto* edit = reinterpret_cast<XmRaiseEditDialogFn*>(libraries.Library(which).File().Bind(kEditDialogEntry));
    // Made only after the entry has been bound, and filled with the current path for the dialog to
    // start from.
    EditPathBuffer text(path);
    edit(libraries.ClientIdentifier(which), text.Ref());
    // A text without a terminator within its room is no path: nothing changes.
    std::string returned;
    // The caller's path is overwritten only once a complete text has been read back.
    if (!text.Value(returned)) return false;
    path = returned;
    return true;
  } catch (...) {
    const platform::Error e = platform::CurrentError();
    // These three numbers mean that the library or its entry could not be reached, which is what
    // the message tells the user. Other errors only give false.
    if (e.Number() == kFileNotFound || e.Number() == kLibraryNotLoaded || e.Number() == kEntryNotFound)
      MissingLibraryMessage(kind);
    return false;
  }
}

bool MainCommands::ExternalTyreEditDialog(int32_t position) {
  try {
    velmora::ExternalLibraries& libraries = program_.Engine().External();
    auto* edit = reinterpret_cast<XmRaiseComponentEditDialogFn*>(
        libraries.Tyre().File().Bind(kComponentEditDialogEntry));
    // This entry takes a position instead of a path, so there is no text to read back and a call
    // that returns counts as success.
    edit(libraries.ClientIdentifier(velmora::eModelLibraryTyre), position);
    return true;
  } catch (...) {
    const platform::Error e = platform::CurrentError();
    if (e.Number() == kFileNotFound || e.Number() == kLibraryNotLoaded || e.Number() == kEntryNotFound)
      MissingLibraryMessage("Tyre");
    return false;
  }
}

void MainCommands::RaiseInputAero(bool module) {
  velmora::SimEvent& event = Event();
  if (event.AltAeroUse()) {
    std::string path = event.AeroModule().Filepath();
    if (ExternalEditDialog(velmora::eModelLibraryAero, "Aero", path)) {
      bku::CFile files;
      // The event records the file name only when its own module was edited; for a standalone edit
      // the returned path is dropped.
      if (module) event.SetAeroModuleName(files.ParseFileName(path));
      program_.Host().ResetUI(false);
    }
    return;
  }
  if (module) {
    velmora::Aero& aero = event.AeroModule();
    // The modal dialog runs first, as part of the argument, and its replacement is then handed
    // over. The aero reference may no longer be valid after this line, because the event can hold
    // another module by then.
    TakeEditedObject(aero, editors_.Raise(aero, 0, eEditModeModule).replacement);
    return;
  }
  // Lives only as long as the modal dialog. What the dialog hands back is discarded, so the loaded
  // event is not touched.
  velmora::Aero fresh;
  editors_.Raise(fresh, 0, eEditModeStandalone);
}

void MainCommands::RaiseInputEngine(bool module) {
  velmora::SimEvent& event = Event();
  if (event.AltEngineUse()) {
    std::string path = event.EngineModule().Filepath();
    if (ExternalEditDialog(velmora::eModelLibraryEngine, "Engine", path)) {
      bku::CFile files;
      if (module) event.SetEngineModuleName(files.ParseFileName(path));
    }
  } else if (module) {
    velmora::Engine& engine = event.EngineModule();
    TakeEditedObject(engine, editors_.Raise(engine, 0, eEditModeModule).replacement);
  } else {
    velmora::Engine fresh;
    editors_.Raise(fresh, 0, eEditModeStandalone);
  }
  // Reached on every path that does not throw, also when the external dialog answered false,
  // whereas RaiseInputAero refreshes only after a successful external edit.
  program_.Host().ResetUI(false);
}

void MainCommands::RaiseInputExtGeneric(bool module) {
  try {
    velmora::SimEvent& event = Event();
    // There is no dialog of the host's own for this module, so nothing opens unless the event uses
    // the library.
    if (!event.ExtGenericUse()) return;
    velmora::ExtGeneric& generic = event.ExtGenericModule();
    std::string path = generic.Filepath().ToString();
    generic.RaiseEditDialog(path);
    bku::CFile files;
    if (module) event.SetExtGenericModuleName(files.ParseFileName(path));
    program_.Host().ResetUI(false);
  } catch (...) {
    // The generic library's own dialog reports what it has to.
  }
}

void MainCommands::RaiseInputEvent() {
  velmora::SimEvent& event = Event();
  // An event file opened inside the dialog comes back as another SimEvent, which TakeEditedObject
  // makes the engine's event.
  TakeEditedObject(event, editors_.Raise(event, 0, eEditModeModule).replacement);
}

void MainCommands::RaiseInputComponentFile(const FileKind& kind) {
  // These kinds go first because they need more than a fresh object: three may open an external
  // library's dialog, and the energy kind needs an event around it.
  if (kind.Is<velmora::Aero>()) return RaiseInputAero(false);
  if (kind.Is<velmora::Engine>()) return RaiseInputEngine(false);
  if (kind.Is<velmora::Tyre>()) return RaiseInputTyre(std::string(), true);
  if (kind.Is<velmora::Energy>()) {
    // An energy file is edited in an all-electric scratch event, so that every item of it shows.
    std::unique_ptr<velmora::SimEvent> scratch;
    {
      const velmora::DataComponent::ParseTargetScope scope;
      scratch = std::make_unique<velmora::SimEvent>(program_.Engine().Services());
    }
    scratch->SetPowertrainType(1);
    // The energy module belongs to the scratch event, which therefore has to live until the modal
    // dialog has closed; both are gone on return.
    editors_.Raise(scratch->EnergyModule(), 0, eEditModeStandalone);
    return;
  }
  if (kind.make == nullptr)
    platform::Raise(5, "frmMain.RaiseInputComponentFile", "No component file of kind " + kind.key);
  // Owned here and destroyed on return, so the dialog must not keep a reference to it.
  const std::unique_ptr<velmora::DataComponent> fresh = kind.make();
  editors_.Raise(*fresh, 0, eEditModeStandalone);
}

void MainCommands::RaiseInputTyre(const std::string& key, bool standalone) {
  // A key that names no corner gives 0, which is also what the empty key of a standalone edit
  // gives.
  const int32_t position = CornerPosition(key, FileKindOf<velmora::Tyre>());
  velmora::SimEvent& event = Event();
  // Both conditions count: with interface version 209 the host dialog opens even though the event
  // uses the external tyre library.
  if (program_.Engine().AltTyreInterfaceVersion() >= 210 && event.AltTyreUse()) {
    // Position 0 stands for a standalone edit. The window is refreshed only when the library's
    // dialog ran for a tyre of the event.
    if (ExternalTyreEditDialog(standalone ? 0 : position) && !standalone) program_.Host().ResetUI(false);
    return;
  }
  if (standalone) {
    velmora::Tyre fresh;
    editors_.Raise(fresh, 0, eEditModeStandalone);
    return;
  }
  if (position == 0) return;  // a key that names no corner
  velmora::TyreSet& set = event.TyreSetModule();
  // Listed in the order 4 to 7 that RaiseInputMultipleComponent relies on. The pointers are
  // borrowed from the tyre set, which must stay in place during the edit.
  const CornerComponents corners{&set.Tyres(4), &set.Tyres(5), &set.Tyres(6), &set.Tyres(7)};
  RaiseInputMultipleComponent(position, set.Tyres(position), corners);
}

}  // namespace velmoraui
