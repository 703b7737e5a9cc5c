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

template <class T>
bool Is(const velmora::DataComponent& object) {
  return dynamic_cast<const T*>(&object) != nullptr;
}

std::map<std::string, EditorCreator>& Registry() {
  static std::map<std::string, EditorCreator> registry = [] {
    std::map<std::string, EditorCreator> built;
    built[std::string(kProgIdPrefix) + "InputAero"] = [] { return std::make_unique<InputAero>(); };
    built[std::string(kProgIdPrefix) + "InputAeroTrim"] = [] { return std::make_unique<InputAeroTrim>(); };
    built[std::string(kProgIdPrefix) + "InputAeroVar"] = [] { return std::make_unique<InputAeroVar>(); };
    built[std::string(kProgIdPrefix) + "InputSuspBumpRubber"] = [] { return std::make_unique<InputSuspBumpRubber>(); };
    built[std::string(kProgIdPrefix) + "InputGears"] = [] { return std::make_unique<InputGears>(); };
    built[std::string(kProgIdPrefix) + "InputEngine"] = [] { return std::make_unique<InputEngine>(); };
    built[std::string(kProgIdPrefix) + "InputEnergy"] = [] { return std::make_unique<InputEnergy>(); };
    built[std::string(kProgIdPrefix) + "InputEvent"] = [] { return std::make_unique<InputEvent>(); };
    built[std::string(kProgIdPrefix) + "InputEnvironment"] = [] { return std::make_unique<InputEnvironment>(); };
    built[std::string(kProgIdPrefix) + "InputTrack"] = [] { return std::make_unique<InputTrack>(); };
    built[std::string(kProgIdPrefix) + "InputTrackProfile"] = [] { return std::make_unique<InputTrackProfile>(); };
    built[std::string(kProgIdPrefix) + "InputTyreSet"] = [] { return std::make_unique<InputTyreSet>(); };
    built[std::string(kProgIdPrefix) + "InputTyre"] = [] { return std::make_unique<InputTyre>(); };
    built[std::string(kProgIdPrefix) + "InputChassis"] = [] { return std::make_unique<InputChassis>(); };
    built[std::string(kProgIdPrefix) + "InputSuspension"] = [] { return std::make_unique<InputSuspension>(); };
    built[std::string(kProgIdPrefix) + "InputSuspVariable"] = [] { return std::make_unique<InputSuspVariable>(); };
    built[std::string(kProgIdPrefix) + "InputSuspInventory"] = [] { return std::make_unique<InputSuspInventory>(); };
    return built;
  }();
  return registry;
}

}  // namespace

const std::vector<EditorRow>& EditorRows() {
  static const std::vector<EditorRow> rows = {
      {"Aero", &Is<velmora::Aero>, "InputAero", 1170, "Aerodynamic Module", "ARO files (*.ARO)|*.aro", 0, "", "", true},
      {"AeroVariable", &Is<velmora::AeroVariable>, "InputAeroVar", 1193, "AeroVariable Component",
       "AEROVAR files (*.EXT)|*.ext", 1, "", "", false},
      {"SuspBumpRubber", &Is<velmora::SuspBumpRubber>, "InputSuspBumpRubber", 1194, "Bump Rubber Component",
       "BUMP RUBBER files (*.RUB)|*.rub", 1, "", "", false},
      {"Chassis", &Is<velmora::Chassis>, "InputChassis", 1173, "Chassis Module", "CHASSIS files (*.CHA)|*.cha", 0, "",
       "", false},
      {"Energy", &Is<velmora::Energy>, "InputEnergy", 1312, "Energy Module", "ENERGY files (*.EGY)|*.egy", 1, "", "",
       false},
      {"Engine", &Is<velmora::Engine>, "InputEngine", 1178, "Engine Module", "ENGINE files (*.ENG)|*.eng", 1, "", "",
       false},
      {"Environment", &Is<velmora::Environment>, "InputEnvironment", 1182, "Environment Module",
       "ENVIRONMENT files (*.ENV)|*.env", 0, "", "", false},
      {"SimEvent", &Is<velmora::SimEvent>, "InputEvent", 1164, "Event", "EVENT files (*.EVT)|*.evt", 0, "", "", false},
      {"Gearbox", &Is<velmora::Gearbox>, "InputGears", 1183, "Gearbox Module", "GEARBOX files (*.GBX)|*.gbx", 0, "",
       "", false},
      {"Suspension", &Is<velmora::Suspension>, "InputSuspension", 1184, "Suspension Module", "SUS files (*.SUS)|*.sus",
       0, "", "", true},
      {"SuspInventory", &Is<velmora::SuspInventory>, "InputSuspInventory", 1195, "Suspension Inventory Component",
       "SUSP INVENTORY files (*.SIN)|*.sin", 0, "", "", false},
      {"SuspVariable", &Is<velmora::SuspVariable>, "InputSuspVariable", 1196, "Suspension Variable Component",
       "SUSPVAR files (*.SVR)|*.svr", 1, "", "", false},
      {"Track", &Is<velmora::Track>, "InputTrack", 1187, "Track Module", "TRACK files (*.TRK)|*.trk", 5,
       "&Import Track...", "Import Track", false},
      {"TrackProfile", &Is<velmora::TrackProfile>, "InputTrackProfile", 1210, "Track Profile Component",
       "TRACK PROFILE files (*.TPR)|*.tpr", 1, "", "", false},
      {"AeroTrimSet", &Is<velmora::AeroTrimSet>, "InputAeroTrim", 1190, "Trim Component", "TRIM files (*.TRM)|*.trm",
       0, "", "", false},
      {"Tyre", &Is<velmora::Tyre>, "InputTyre", 1199, "Tyre Component", "TYRE DATA files (*.TD1)|*.TD1", 1,
       "&Import Tyre Model...", "Import Tyre Model", false},
      {"TyreSet", &Is<velmora::TyreSet>, "InputTyreSet", 1188, "TyreSet Module", "TYRE files (*.TYR)|*.TYR", 0, "", "",
       false},
  };
  return rows;
}

const EditorRow* EditorRowFor(const velmora::DataComponent& object) {
  for (const EditorRow& row : EditorRows())
    if (row.implements(object)) return &row;
  return nullptr;
}

void RegisterEditor(const std::string& progId, EditorCreator creator) { Registry()[progId] = std::move(creator); }

std::unique_ptr<IInputUI> CreateEditor(const std::string& progId) {
  const auto it = Registry().find(progId);
  if (it == Registry().end() || !it->second)
    platform::Raise(429, "frmInput.EditorControlCreate", "ActiveX component can't create object " + progId);
  return it->second();
}

std::unique_ptr<velmora::DataComponent> CloneForEditing(const velmora::DataComponent& object) {
  if (const auto* aero = dynamic_cast<const velmora::Aero*>(&object)) return aero->CloneAll();
  if (const auto* suspension = dynamic_cast<const velmora::Suspension*>(&object)) return suspension->CloneAll();
  return object.CloneComponent();
}

}  // namespace velmoraui::editors
