// The editor table and the editor registry.
#include "editors/framework/EditorTable.h"

#include <map>

#include "editors/event/InputEnvironment.h"
#include "editors/event/InputEvent.h"
#include "editors/framework/IInputUI.h"
#include "editors/framework/InputSuspBumpRubber.h"
#include "editors/powertrain/InputEnergy.h"
#include "editors/powertrain/InputEngine.h"
#include "editors/powertrain/InputGears.h"
#include "editors/vehicle/InputAero.h"
#include "editors/vehicle/InputAeroTrim.h"
#include "editors/vehicle/InputAeroVar.h"
#include "editors/vehicle/InputChassis.h"
#include "editors/vehicle/InputSuspInventory.h"
#include "editors/vehicle/InputSuspVariable.h"
#include "editors/vehicle/InputSuspension.h"
#include "editors/vehicle/InputTyre.h"
#include "editors/vehicle/InputTyreSet.h"
#include "editors/track/InputTrack.h"
#include "editors/track/InputTrackProfile.h"
#include "event/SimEvent.h"
#include "platform/Error.h"
#include "shell/FileKinds.h"
#include "powertrain/Energy.h"
#include "powertrain/Engine.h"
#include "powertrain/Gearbox.h"
#include "suspension/SuspBumpRubber.h"
#include "suspension/SuspInventory.h"
#include "suspension/SuspVariable.h"
#include "suspension/Suspension.h"
#include "track/Environment.h"
#include "track/Track.h"
#include "track/TrackProfile.h"
#include "vehicle/Aero.h"
#include "vehicle/AeroTrimSet.h"
#include "vehicle/AeroVariable.h"
#include "vehicle/Chassis.h"
#include "vehicle/Tyre.h"
#include "vehicle/TyreSet.h"

namespace velmoraui::editors {

namespace {

// Finds and creates the editor that fits an engine object. Two static tables are built at first
// use: the rows, taken from the file kinds that name an editor, and a map from programmatic
// identifier to creator. EditorRowFor matches an object to a row, and that row's control name
// behind kProgIdPrefix is the key under which Bind stored the creator that CreateEditor runs.
// CloneForEditing chooses by type how deep a copy goes.
template <class Editor>
std::unique_ptr<IInputUI> Make() {
  return std::make_unique<Editor>();
}

/// Registers the editor class that edits the objects of engine class T, under its kind's control name.
template <class T, class Editor>
void Bind(std::map<std::string, EditorCreator>& registry) {
  // The kind of T must have an editor id, since a null pointer cannot be made part of the string;
  // id "InputAero" gives the key "VelmoraUI.InputAero".
  registry[std::string(kProgIdPrefix) + FileKindOf<T>().editor.id] = &Make<Editor>;
}

std::map<std::string, EditorCreator>& Registry() {
  // Built on the first call, so a registration made early still finds the standard bindings in
  // place and replaces them instead of being overwritten later.
  static std::map<std::string, EditorCreator> registry = [] {
    std::map<std::string, EditorCreator> built;
    Bind<velmora::SimEvent, InputEvent>(built);
    Bind<velmora::Aero, InputAero>(built);
    Bind<velmora::Chassis, InputChassis>(built);
    Bind<velmora::Engine, InputEngine>(built);
    Bind<velmora::Energy, InputEnergy>(built);
    Bind<velmora::Gearbox, InputGears>(built);
    Bind<velmora::Suspension, InputSuspension>(built);
    Bind<velmora::TyreSet, InputTyreSet>(built);
    Bind<velmora::Environment, InputEnvironment>(built);
    Bind<velmora::Track, InputTrack>(built);
    Bind<velmora::AeroTrimSet, InputAeroTrim>(built);
    Bind<velmora::AeroVariable, InputAeroVar>(built);
    Bind<velmora::SuspBumpRubber, InputSuspBumpRubber>(built);
    Bind<velmora::SuspVariable, InputSuspVariable>(built);
    Bind<velmora::SuspInventory, InputSuspInventory>(built);
    Bind<velmora::TrackProfile, InputTrackProfile>(built);
    Bind<velmora::Tyre, InputTyre>(built);
    return built;
  }();
  return registry;
}

}  // namespace

const std::vector<EditorRow>& EditorRows() {
  static const std::vector<EditorRow> rows = [] {
    std::vector<EditorRow> built;
    for (const FileKind& kind : FileKinds()) {
      const FileKind::Editor& e = kind.editor;
      if (e.id == nullptr) continue;
      // The row keeps a pointer into className, not a copy, so the kind's string must stay alive
      // and unchanged as long as the rows do.
      built.push_back({kind.className.c_str(), kind.is, e.id, e.helpId, e.fileFilter, e.importCaption, e.importTip,
                       e.cloneAll});
    }
    return built;
  }();
  return rows;
}

const EditorRow* EditorRowFor(const velmora::DataComponent& object) {
  // The first match wins, so the order of the file kinds decides for an object that several tests
  // accept. The returned pointer stays valid because the rows are static and constant.
  for (const EditorRow& row : EditorRows())
    if (row.implements(object)) return &row;
  return nullptr;
}

void RegisterEditor(const std::string& progId, EditorCreator creator) { Registry()[progId] = std::move(creator); }

std::unique_ptr<IInputUI> CreateEditor(const std::string& progId) {
  const auto it = Registry().find(progId);
  // An identifier registered with an empty creator counts as missing too; calling it would
  // otherwise end in std::bad_function_call instead of error 429.
  if (it == Registry().end() || !it->second)
    platform::Raise(429, "frmInput.EditorControlCreate", "ActiveX component can't create object " + progId);
  return it->second();
}

std::unique_ptr<velmora::DataComponent> CloneForEditing(const velmora::DataComponent& object) {
  // The type decides here, not EditorRow::cloneAll, so the two have to be kept in step when a kind
  // changes its way of copying.
  if (const auto* aero = dynamic_cast<const velmora::Aero*>(&object)) return aero->CloneAll();
  if (const auto* suspension = dynamic_cast<const velmora::Suspension*>(&object)) return suspension->CloneAll();
  return object.CloneComponent();
}

}  // namespace velmoraui::editors
