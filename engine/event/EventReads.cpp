// The files a run reads.
#include "event/EventReads.h"

#include <memory>

#include "event/EventFileNames.h"
#include "event/SimEvent.h"
#include "foundation/MLibDataClass.h"
#include "foundation/Positions.h"
#include "powertrain/Energy.h"
#include "powertrain/Engine.h"
#include "powertrain/Gearbox.h"
#include "suspension/SuspBumpRubber.h"
#include "suspension/SuspInventory.h"
#include "suspension/SuspVariable.h"
#include "suspension/Suspension.h"
#include "track/Environment.h"
#include "track/Track.h"
#include "vehicle/Aero.h"
#include "vehicle/AeroTrimSet.h"
#include "vehicle/AeroVariable.h"
#include "vehicle/Chassis.h"
#include "vehicle/Tyre.h"
#include "vehicle/TyreSet.h"

namespace velmora {

namespace {

namespace names = event_files;

// Collects what a run reads as pairs of description and path, either from the names in an event
// file or from an opened event and its components. Both public functions fill their list inside a
// try block, so an error midway keeps the entries added until then. Empty paths are dropped on the
// way in, but nothing removes duplicates, so one file can appear several times.
void Add(std::vector<FileTheRunReads>& files, const std::string& what, const std::string& path) {
  if (!path.empty()) files.push_back({what, path});
}

/// The module files the event names, as paths in its folder.
void AddModules(std::vector<FileTheRunReads>& files, const SimEvent& event, const std::string& folder) {
  for (const SimEvent::ModuleInfo& module : SimEvent::ModuleTable()) {
    const std::string& name = event.ModuleName(module.kind);
    const char* word = module.fileWhat;
    // A name that is empty or carries a folder is skipped, so the joined path stays in the event's
    // own folder: aero.aro beside /cars/a.evt gives /cars/aero.aro.
    if (names::IsBareFileName(name)) Add(files, std::string("the ") + word + " module file", folder + name);
  }
}

}  // namespace

std::vector<FileTheRunReads> FilesNamedByEventFile(EngineServices& engine, const std::string& eventPath) {
  std::vector<FileTheRunReads> files;
  // Added before the try block, so it is listed even when reading the event fails.
  Add(files, "the event file", eventPath);
  try {
    auto event = std::make_unique<SimEvent>(engine);
    // DataRead takes the event file's own fields, which is enough for the names; the module files
    // are not opened for this.
    if (event->DataRead(eventPath)) AddModules(files, *event, names::FolderOf(eventPath));
  } catch (...) {
    // An event file that cannot be read names nothing; opening it will say why.
  }
  return files;
}

std::vector<FileTheRunReads> FilesOfOpenedEvent(SimEvent& event, const std::string& projectFolder) {
  std::vector<FileTheRunReads> files;
  try {
    Add(files, "the event file", event.Filepath());
    AddModules(files, event, names::FolderOf(event.Filepath()));
    // The names above say where the files would lie beside the event; this loop adds the path each
    // module object really holds, which may be another file. The generic module is no data
    // component and adds nothing here.
    for (const SimEvent::ModuleInfo& info : SimEvent::ModuleTable())
      if (const DataComponent* module = event.ModuleComponent(info.kind))
        Add(files, std::string("the ") + info.fileWhat + " module file", module->Filepath());

    // The components the modules name: the file each was read from, and where a component not yet read
    // would be found.
    const auto component = [&](const char* what, const DataComponent& object, const std::string& title,
                               std::initializer_list<const char*> extensions) {
      // The path already held is listed whatever the title says. The candidates by title follow,
      // so a tyre with a title can give three entries: its own path, then one each for td1 and
      // stt.
      Add(files, what, object.Filepath());
      if (names::IsNoComponent(title) || !names::IsBareFileName(title)) return;
      for (const char* extension : extensions)
        Add(files, what, MLibDataClass::ComponentFilePath(projectFolder, title, extension));
    };
    Suspension& suspension = event.SuspensionModule();
    for (int32_t p = ePosFL; p <= ePosRR; ++p)
      component("a suspension geometry file", suspension.SuspVariable(p), suspension.SuspVariableComponentName(p),
                {"svr"});
    for (const int32_t p : {ePosF, ePosR, ePosFL, ePosFR, ePosRL,
                            ePosRR})
      component("a bump rubber file", suspension.BumpRubber(p), suspension.BumpRubberComponentName(p), {"rub"});
    if (suspension.HasSuspInventory())
      component("the suspension inventory file", suspension.SuspInventory(), suspension.SuspInventoryComponentName(),
                {"sin"});
    TyreSet& tyres = event.TyreSetModule();
    for (int32_t p = ePosFL; p <= ePosRR; ++p)
      component("a tyre file", tyres.Tyres(p), tyres.TyreComponentName(p), {"td1", "stt"});
    Aero& aero = event.AeroModule();
    component("the aero map file", aero.AeroVariable(), aero.AeroVariableComponentName(), {"ext"});
    component("the aero trim file", aero.AeroTrimSet(), aero.AeroTrimSetComponentName(), {"trm"});
  } catch (...) {
    // What could be listed is listed.
  }
  return files;
}

}  // namespace velmora
