// The event's text and files: State, the event file alone, opening an event with its module files
// (read into a new event and taken over only when complete) and saving it with them.
#include <algorithm>
#include <filesystem>
#include <optional>
#include <utility>
#include <vector>

#include "event/EventFileNames.h"
#include "event/SimEvent.h"
#include "event/SimEventModules.h"
#include "external/ExtGeneric.h"
#include "external/ExternalLibraries.h"
#include "external/MGenericDll.h"
#include "external/EngineServices.h"
#include "foundation/EngineErrors.h"
#include "foundation/FieldIndex.h"
#include "foundation/MLibDataClass.h"
#include "foundation/MServices.h"
#include "foundation/Positions.h"
#include "platform/Error.h"
#include "platform/Files.h"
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
#include "utilities/CFile.h"
#include "utilities/CFileStream.h"
#include "vehicle/Aero.h"
#include "vehicle/AeroTrimSet.h"
#include "vehicle/AeroVariable.h"
#include "vehicle/Chassis.h"
#include "vehicle/Tyre.h"
#include "vehicle/TyreSet.h"

namespace velmora {

using namespace event_files;

namespace {

std::string JoinVersions(const std::vector<std::string>& versions) {
  std::string out;
  for (const std::string& v : versions) out += (out.empty() ? "" : " ") + v;
  return out;
}

/// An error of a read with the given source, naming the file it came from unless it already does.
platform::Error NamingFile(const platform::Error& e, const std::string& source, const std::string& path) {
  std::string description = e.Description();
  if (description.find(path) == std::string::npos) description += " (file \"" + path + "\")";
  return platform::Error(e.Number(), source, std::move(description));
}

/// A text field as the stream's reader takes it (MLibDataClass::ReadTextField): an empty or missing value
/// leaves `value`; a list's parts joined again by their TABs are the value itself.
void ReadTextOf(const FieldIndex& index, const std::string& key, std::string& value) {
  const std::string_view text = index.Value(key);
  if (!text.empty()) value.assign(text);
}

}  // namespace

// --- the event text --------------------------------------------------------------------------------

/// An event text read and checked, not yet taken over.
struct SimEvent::Parsed {
  Data data;
  std::string description;
  std::string filepath;
  std::string notice;  ///< switches left off, one line each
};

std::optional<SimEvent::Parsed> SimEvent::Parse(const std::string& text, const Data& current,
                                                std::optional<platform::Error>& refusal) const {
  bku::CFileStream fs;
  const std::vector<std::string> compatible = CompatibleVersions();
  fs.Initialise(std::string(kFileVersion), compatible);
  fs.SetContents(text);
  std::string version = fs.FileVersion();
  if (version.empty()) version = fs.GetFieldString("FILE VERSION").ToString();
  std::string status;
  if (!fs.IsCompatibleVersion(true, platform::Variant(version), platform::Variant(std::string(kFileVersion)),
                              platform::Variant(JoinVersions(compatible)), status)) {
    refusal = platform::Error(err::kIncompatibleFileVersion, "SimEvent.State", std::string("SimEvent") + kCrLf + status);
    return std::nullopt;
  }

  std::optional<Parsed> parsed(std::in_place);
  Parsed& p = *parsed;
  Fields().ApplyDefaults(p.data);
  // Keys whose absence keeps the event's current value rather than the default.
  p.data.powertrainType = current.powertrainType;
  p.data.lapType = current.lapType;
  p.data.speedMax = current.speedMax;
  p.data.speedStep = current.speedStep;
  p.data.variable = current.variable;
  p.data.scTolerance = current.scTolerance;
  p.data.iterateUTYM = current.iterateUTYM;
  p.data.minimumCornerSpeed = current.minimumCornerSpeed;
  p.data.genericName = current.genericName;
  const ReadContext context{fs, version, false, text};
  const FieldIndex index(context);
  ReadTextOf(index, "DESCRIPTION", p.description);
  if ((refusal = fields::UnwritableTextError("DESCRIPTION", p.description))) return std::nullopt;
  ReadTextOf(index, "FILEPATH", p.filepath);
  // The event is read three times over in an open (its text checked, its file alone, then with its
  // modules): its fifty declared fields are found through the one index.
  static const std::vector<std::string> keys = FieldIndex::KeysOf(Fields());
  if ((refusal = index.DeclaredFieldsError(Fields(), keys, p.data))) return std::nullopt;

  if (!IsPowertrainType(p.data.powertrainType)) {
    refusal = platform::Error(err::kArgumentOutOfRange, "",
                              "The field \"POWERTRAIN TYPE\" holds " + std::to_string(p.data.powertrainType) +
                                  ": the powertrain type must be between 0 and 4");
    return std::nullopt;
  }
  if (p.data.lapType < eLapRoadCourseRollingStart || p.data.lapType > eLapSpeedwayRollingStart) {
    refusal = platform::Error(err::kArgumentOutOfRange, "",
                              "The field \"LAP TYPE\" holds " + std::to_string(p.data.lapType) +
                                  ": the lap type must be between 4 and 7");
    return std::nullopt;
  }

  // Each switch as its let decides it; a library that is missing or refuses the event leaves its switch
  // off, reported, so that the event still opens and can be edited.
  ExternalLibraries& libraries = Services().External();
  const auto decide = [&p](bool& use, std::string& ident, const std::string& libraryIdent, auto&& check) {
    const bool requested = use;
    use = false;
    if (ident.empty()) ident = libraryIdent;
    if (!requested) return;
    try {
      std::string saved = ident;
      check(saved);
      use = true;
      ident = libraryIdent;
    } catch (const platform::Error& e) {
      if (e.Number() != err::kExternalModelNotAvailable && e.Number() != err::kExternalDataIncompatible) throw;
      p.notice += e.Description() + kCrLf;
    }
  };
  const auto model = [&libraries](EModelLibrary library) {
    return [&libraries, library](std::string& ident) { libraries.CheckCompatibleForEvent(library, ident); };
  };
  decide(p.data.altAeroUse, p.data.aeroIdent, libraries.Ident(eModelLibraryAero), model(eModelLibraryAero));
  decide(p.data.altEngineUse, p.data.engineIdent, libraries.Ident(eModelLibraryEngine), model(eModelLibraryEngine));
  decide(p.data.altTyreUse, p.data.tyreIdent, libraries.Ident(eModelLibraryTyre), model(eModelLibraryTyre));
  MGenericDll& generic = libraries.Generic();
  decide(p.data.extGenericUse, p.data.genericIdent, generic.Ident(),
         [&generic](std::string& ident) { generic.CheckCompatibleForEvent(ident); });
  if (p.data.extGenericUse) {
    p.data.genericName.clear();
    ReadTextOf(index, "GENERIC", p.data.genericName);
    if ((refusal = fields::UnwritableTextError("GENERIC", p.data.genericName))) return std::nullopt;
  }
  return parsed;
}

void SimEvent::Commit(Parsed&& parsed, bool keepFilepath) {
  SetDescription(std::move(parsed.description));
  data_ = std::move(parsed.data);
  switchNotice_ = std::move(parsed.notice);
  if (!keepFilepath) SetFilepath(std::move(parsed.filepath));
  energy_->SetPowertrainType(data_.powertrainType);
  engine_->SetPowertrainType(data_.powertrainType);
  ApplySwitchesToModules();
  LinksChanged();
}

void SimEvent::SetState(const std::string& asState) {
  // A refusal is raised once, from here, with the let's source.
  std::optional<platform::Error> refusal = fields::CutShortError(asState, true);
  if (!refusal) {
    try {
      std::optional<Parsed> parsed = Parse(asState, data_, refusal);
      // The event takes the path of a text, which its State must be able to write again.
      if (parsed) refusal = fields::UnwritableTextError("FILEPATH", parsed->filepath);
      if (!refusal) {
        Commit(std::move(*parsed), false);
        return;
      }
    } catch (const platform::Error& e) {
      refusal = e;
    } catch (...) {
      refusal = platform::CurrentError();
    }
  }
  throw refusal->WithSource("SimEvent.State");
}

// --- the event file alone ----------------------------------------------------------------------------

std::optional<SimEvent::Parsed> SimEvent::ReadFile(const std::string& asFilePath, const Data& current,
                                                   std::optional<platform::Error>& refusal) const {
  try {
    bku::CFile file;
    if (!file.FileExists(asFilePath)) {
      refusal = platform::Error(platform::err::kFileNotFound, "", "File \"" + asFilePath + "\" not found");
    } else {
      bku::CFileStream fs;
      fs.Initialise(std::string(), std::vector<std::string>{});
      std::string text;
      bool lineEnded = false;
      // A file that cannot be read says why; one cut short is refused before anything is read from it.
      if (!fs.ReadFoundFileText(asFilePath, text, lineEnded)) refusal = platform::UnreadableFileError(asFilePath);
      if (!refusal) refusal = fields::CutShortError(text, lineEnded);
      if (!refusal) {
        if (std::optional<Parsed> parsed = Parse(text, current, refusal)) return parsed;
      }
    }
  } catch (const platform::Error& e) {
    refusal = e;
  } catch (...) {
    refusal = platform::CurrentError();
  }
  refusal = NamingFile(*refusal, "SimEvent.DataRead", asFilePath);
  return std::nullopt;
}

void SimEvent::CommitFile(Parsed&& parsed, const std::string& asFilePath, bool asMade) {
  // Initialise's snapshot would be replaced by the one taken below.
  if (!asMade) Reset();
  Commit(std::move(parsed), true);
  SetFilepath(asFilePath);
  TakeSnapshotOfRead();
}

bool SimEvent::DataRead(const std::string& asFilePath) {
  std::optional<platform::Error> refusal;
  std::optional<Parsed> parsed = ReadFile(asFilePath, data_, refusal);
  if (!parsed) throw platform::Error(std::move(*refusal));
  CommitFile(std::move(*parsed), asFilePath);
  return true;
}

bool SimEvent::DataWrite(const std::string& asFilePath) {
  const std::string old = Filepath();
  bool ok = false;
  std::string state;
  try {
    // The file records the path it is written to.
    SetFilepath(asFilePath);
    bku::CFileStream fs;
    fs.Initialise(std::string(kFileVersion), std::vector<std::string>{});
    state = State();
    fs.SetContents(state);
    ok = fs.FileWrite(asFilePath, false);
  } catch (...) {
    SetFilepath(old);
    platform::Reraise("SimEvent.DataWrite");
  }
  if (!ok) {
    SetFilepath(old);
    return false;
  }
  TakeSnapshotOfState(std::move(state));
  return true;
}

// --- opening an event with its modules -----------------------------------------------------------------

bool SimEvent::ModulesRead(std::string& asStatus) {
  asStatus.clear();
  std::string lines;
  bool missing = false;  // a module file is not there (rather than there and refused)
  try {
    const std::string folder = FolderOf(Filepath());
    const bool lap = Services().RunMode() == 4;
    // The suspension reads after the chassis: its older files are converted with this event's chassis
    // (handed to it when the modules were wired).
    for (const ModuleKind kind : ReadOrder()) {
      const ModuleRow& row = Row(kind);
      const ModuleInfo& info = row.info;
      if ((info.lapOnly && !lap) || (row.inUse != nullptr && !row.inUse(*this))) continue;
      const std::string& name = data_.*info.name;
      if (info.optional && name.empty()) continue;
      if (name.empty()) {
        lines += std::string("(") + info.word + " module: the event names no file for it under \"" + info.key + "\")" +
                 kCrLf;
        missing = true;
        continue;
      }
      if (!IsBareFileName(name)) {
        lines += name + kCrLf + "(Error: The module file name \"" + name +
                 "\" is not a plain file name: module files lie in the event's own folder)" + kCrLf;
        continue;
      }
      if (!platform::IsRegularFile(folder + name)) missing = true;
      try {
        std::optional<platform::Error> refusal;
        if (!row.read(*this, folder + name, refusal)) {
          lines += name + kCrLf;
          if (refusal) lines += "(Error: " + refusal->Description() + ")" + kCrLf;
        }
      } catch (const platform::Error& e) {
        lines += name + kCrLf + "(Error: " + e.Description() + ")" + kCrLf;
      } catch (...) {
        lines += name + kCrLf + "(Error: " + platform::CurrentError().Description() + ")" + kCrLf;
      }
    }
  } catch (...) {
    platform::Reraise("SimEvent.ModulesRead");
  }
  if (lines.empty()) return true;
  asStatus = std::string("Problems were encountered loading the following files: ") + kCrLf + kCrLf + lines;
  // The hint is for a file that is not there; a file that is there and was refused says why above.
  if (missing)
    asStatus += std::string(kCrLf) + "All files in an Event must be present in the same folder as that Event." + kCrLf +
                "Check that these files are present.";
  return false;
}

void SimEvent::TakeOver(SimEvent&& other) {
  // The other event's modules move here: its listeners leave them and this event's take their place.
  for (const ModuleInfo& info : ModuleTable()) {
    const ModuleRow& row = Row(info.kind);
    if (row.move == nullptr) continue;
    row.changed(other)->Unsubscribe(other.listeners_[static_cast<std::size_t>(info.kind)]);
    row.move(*this, other);
  }
  for (const ModuleInfo& info : ModuleTable())
    if (Row(info.kind).move != nullptr) ListenTo(info.kind);
  // This event keeps its own generic-library module (the library is the engine's): it takes the other's use.
  SetDescription(other.Description());
  data_ = other.data_;
  switchNotice_ = other.switchNotice_;
  SetFilepath(other.Filepath());
  WireModules();
  ApplySwitchesToModules();
  TakeSnapshot();
  if (IsCurrent()) BecameCurrent();
}

bool SimEvent::DataReadAll(const std::string& asFilePath, std::string& asStatus) {
  EngineServices& engine = Services();
  engine.RaiseStatusMessage("Opening Event...");
  asStatus.clear();
  const std::string oldProjectFolder = engine.ProjectFolder();
  try {
    engine.SetProjectFolder(MServices::SetProjectFolderFromPath(asFilePath));
    // The event file is read into a new event, whose modules are then read. The file is read and parsed
    // first, as that new event would parse it (against a new event's data): a file that is refused
    // costs no event.
    std::unique_ptr<SimEvent> fresh;
    bool read = false;
    std::string problem;
    std::optional<platform::Error> refusal;
    std::optional<Parsed> parsed = ReadFile(asFilePath, Data{}, refusal);
    if (!parsed) problem = refusal->Description();
    if (parsed) {
      {
        // Its modules are made to be read into; those that are not read stay as new.
        const DataComponent::ParseTargetScope scope;
        fresh = std::make_unique<SimEvent>(engine);
      }
      try {
        fresh->CommitFile(std::move(*parsed), asFilePath, true);
        read = true;
      } catch (const platform::Error& e) {
        problem = e.Description();
      }
    }
    if (!read) {
      asStatus = std::string("The following file could not be found or could not be read successfully:") + "\r" +
                 asFilePath;
      if (!problem.empty()) asStatus += std::string(kCrLf) + "(Error: " + problem + ")";
    } else if (std::string modules; !fresh->ModulesRead(modules)) {
      asStatus = modules + kCrLf + "Event file: " + asFilePath;
    }
    if (asStatus.empty()) {
      TakeOver(std::move(*fresh));
      if (!switchNotice_.empty())
        asStatus = std::string("The event was opened with these external models switched off:") + kCrLf + kCrLf +
                   switchNotice_ + kCrLf + "Event file: " + asFilePath;
    } else {
      engine.SetProjectFolder(oldProjectFolder);
    }
  } catch (...) {
    engine.SetProjectFolder(oldProjectFolder);
    const platform::Error e = platform::CurrentError();
    engine.RaiseStatusMessage("Error while opening Event");
    throw e;
  }
  engine.RaiseStatusMessage("Finished opening Event");
  return asStatus.empty();
}

// --- saving an event with its modules --------------------------------------------------------------------

bool SimEvent::ObjectWrite(DataComponent& aoObject, const std::string& asFilePath) {
  try {
    if (asFilePath != aoObject.Filepath() || aoObject.IsDirty()) return aoObject.DataWrite(asFilePath);
    return true;
  } catch (...) {
    platform::Reraise("SimEvent.ObjectWrite");
  }
}

namespace {

/// One file that saving an event writes: a module or component from memory, or a component not yet read,
/// whose file is copied.
struct SaveItem {
  DataComponent* object = nullptr;  ///< the module or component (none: the generic module)
  std::string source;               ///< where its data come from (its file, or the file to copy)
  std::string target;               ///< the path written
  bool copyFile = false;            ///< a component not yet read: its file is copied
};

/// True when writing `target` loses nothing: its data come from the same folder, or no file is there yet.
bool IsCopyAllowed(const std::string& folder, const std::string& source, const std::string& target) {
  if (!source.empty() && SameFolder(FolderOf(source), folder)) return true;
  return !platform::IsRegularFile(target);
}

}  // namespace

bool SimEvent::DataWriteAll(const std::string& asFilePath, bool abForceWrite, std::string& asStatus,
                            bool& abFailOptional) {
  try {
    asStatus.clear();
    const std::string folder = FolderOf(asFilePath);
    const bool lap = Services().RunMode() == 4;

    // The modules that take part, with the word that names each; the generic library's module is saved
    // through the library, after them.
    std::vector<std::pair<DataComponent*, const char*>> modules;
    for (const ModuleKind kind : ReadOrder()) {
      const ModuleRow& row = Row(kind);
      DataComponent* module = row.component(*this);
      if (module == nullptr || (row.info.lapOnly && !lap) || (row.saved != nullptr && !row.saved(*this))) continue;
      modules.emplace_back(module, row.info.word);
    }
    const bool generic = data_.extGenericUse;
    const std::string genericPath = generic ? generic_->Filepath().ToString() : std::string();

    // 1. Every module needs a file name.
    std::string unnamed;
    for (const auto& [module, word] : modules)
      if (module->Filepath().empty()) unnamed += std::string(word) + kCrLf;
    if (generic && genericPath.empty()) unnamed += std::string("ExtGeneric") + kCrLf;
    if (!unnamed.empty()) {
      asStatus = std::string("The following data Modules have no file names so the Event cannot be saved:") + kCrLf +
                 kCrLf + unnamed + kCrLf +
                 "To set the file name for a Module, raise its Edit dialog and save it from there.";
      abFailOptional = false;
      return false;
    }

    // 2. What is written where: the modules, then the components they name.
    std::vector<SaveItem> items;
    for (const auto& [module, word] : modules)
      items.push_back({module, module->Filepath(), folder + FileNameOf(module->Filepath()), false});
    const std::string project = Services().ProjectFolder();
    const auto component = [&](DataComponent& object, const std::string& title, const char* extension, bool pending) {
      if (IsNoComponent(title) || !IsBareFileName(title)) return;
      SaveItem item;
      item.object = &object;
      if (pending) {
        // Not read yet: its file is copied as it is, when there is one.
        item.source = MLibDataClass::ComponentFilePath(project, title, extension);
        if (!platform::IsRegularFile(item.source)) return;
        item.target = folder + FileNameOf(item.source);
        item.copyFile = true;
      } else {
        item.source = object.Filepath();
        const bool sameTitle = !item.source.empty() && TitleOf(item.source) == title;
        item.target = folder + (sameTitle ? FileNameOf(item.source) : title + "." + extension);
      }
      // Corners sharing one file write it once: from a copy with unsaved changes, when there is one.
      for (SaveItem& other : items) {
        if (other.target != item.target) continue;
        if (!item.copyFile && other.object != nullptr && !other.copyFile && !other.object->IsDirty() &&
            object.IsDirty())
          other = std::move(item);
        return;
      }
      items.push_back(std::move(item));
    };
    Suspension& suspension = *suspension_;
    for (int32_t p = ePosFL; p <= ePosRR; ++p)
      component(suspension.SuspVariable(p), suspension.SuspVariableComponentName(p), "svr",
                suspension.SuspVariableChanged(p));
    for (const int32_t p : {ePosF, ePosR, ePosFL, ePosFR, ePosRL, ePosRR})
      component(suspension.BumpRubber(p), suspension.BumpRubberComponentName(p), "rub", suspension.BumpRubberChanged(p));
    const bool fullAltTyre = data_.altTyreUse && Services().External().InterfaceVersion(eModelLibraryTyre) >= 210;
    for (int32_t p = ePosFL; p <= ePosRR; ++p)
      component(tyreSet_->Tyres(p), tyreSet_->TyreComponentName(p), fullAltTyre ? "stt" : "td1",
                tyreSet_->TyrePending(p));
    if (!aero_->IsFixedAero() && !data_.altAeroUse)
      component(aero_->AeroVariable(), aero_->AeroVariableComponentName(), "ext", aero_->AeroVariablePending());
    if (suspension.HasSuspInventory())
      component(suspension.SuspInventory(), suspension.SuspInventoryComponentName(), "sin",
                suspension.SuspInventoryChanged());
    component(aero_->AeroTrimSet(), aero_->AeroTrimSetComponentName(), "trm", aero_->AeroTrimSetPending());

    // 3. Files of another folder that would replace a file of the same name in the event's folder.
    std::string overwritten;
    for (const SaveItem& item : items)
      if (!IsCopyAllowed(folder, item.source, item.target)) overwritten += item.target + kCrLf;
    if (generic && !IsCopyAllowed(folder, genericPath, folder + FileNameOf(genericPath)))
      overwritten += folder + FileNameOf(genericPath) + kCrLf;
    if (!overwritten.empty() && !abForceWrite) {
      asStatus = std::string("Saving an Event causes copies of all data Modules to be saved to the same folder as the "
                             "Event.") +
                 kCrLf + kCrLf + "Saving this Event will cause the following data Module files to be overwritten: " +
                 kCrLf + kCrLf + overwritten + kCrLf +
                 "This is because these files were not selected from the same folder to which this Event is being "
                 "saved." +
                 kCrLf + kCrLf + "Overwrite the files?";
      abFailOptional = true;
      return false;
    }

    // 4. Write the modules and components, then the event file once they all are written.
    Services().SetProjectFolder(MServices::SetProjectFolderFromPath(asFilePath));
    std::string failures;
    const auto attempt = [&failures](const std::string& target, auto&& write) {
      try {
        if (!write()) failures += target + kCrLf;
      } catch (...) {
        failures += target + kCrLf + "(Error: " + platform::CurrentError().Description() + ")" + kCrLf;
      }
    };
    for (const SaveItem& item : items) {
      if (item.copyFile) {
        attempt(item.target, [&item] {
          if (SamePath(item.source, item.target)) return true;
          std::string bytes;
          if (!platform::ReadFileBytes(item.source, bytes)) return false;
          platform::WriteFileAtomically(item.target, bytes);
          return true;
        });
      } else {
        attempt(item.target, [&] { return ObjectWrite(*item.object, item.target); });
      }
    }
    if (generic) {
      const std::string target = folder + FileNameOf(genericPath);
      attempt(target, [&] { return target == genericPath && !generic_->IsDirty() ? true : generic_->DataWrite(target); });
    }
    if (failures.empty()) attempt(asFilePath, [&] { return DataWrite(asFilePath); });
    if (!failures.empty()) {
      asStatus = std::string("The following files could not be written, so the Event was not saved completely:") +
                 kCrLf + kCrLf + failures;
      abFailOptional = false;
      return false;
    }
    asStatus = overwritten;
    return true;
  } catch (...) {
    platform::Reraise("SimEvent.DataWrite");
  }
}

}  // namespace velmora
