// The event tree's node keys: what a click on a node opens.
#include <string>
#include <utility>

#include "control/SimControl.h"
#include "event/SimEvent.h"
#include "external/ExtGeneric.h"
#include "main/ControlEvents.h"
#include "main/MainCommands.h"
#include "powertrain/Energy.h"
#include "powertrain/Engine.h"
#include "powertrain/Gearbox.h"
#include "session/StartMain.h"
#include "shell/FileKinds.h"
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

namespace velmoraui {

std::string DescriptionCaption(const std::string& description) {
  return description.empty() ? std::string() : " [" + description + "]";
}

double TrackCursorDistance(const std::string& xChannel, double x) { return xChannel == kLapDistanceChannel ? x : 0.0; }

bool MainCommands::EditingAllowed() const {
  const AppSetting& app = program_.App();
  return !app.Running && !app.AutoRunning && !app.Sweeping;
}

int32_t MainCommands::CornerPosition(const std::string& key, const FileKind& kind) {
  static const std::pair<const char*, int32_t> kCorners[] = {{"FL", 4}, {"FR", 5}, {"RL", 6},
                                                             {"RR", 7}, {"F", 1},  {"R", 2}};
  if (!kind.Is<velmora::SuspBumpRubber>() && !kind.Is<velmora::SuspVariable>() && !kind.Is<velmora::Tyre>()) return 0;
  // Only the bump rubbers have nodes at the axles as well; the suspension variables and the tyres are the
  // corners' only.
  const std::size_t count = kind.Is<velmora::SuspBumpRubber>() ? 6 : 4;
  for (std::size_t i = 0; i < count; ++i)
    if (key == std::string(kCorners[i].first) + " " + kind.key) return kCorners[i].second;
  return 0;
}

void MainCommands::NodeClick(const std::string& key) {
  // The engine may be running the event (the tree stays usable during a run): nothing opens until it ends.
  if (!EditingAllowed()) return;
  const FileKind* kind = FileKindKeyed(key);
  // The event, and the modules an external library may stand in for, have editing of their own.
  if (kind != nullptr) {
    if (kind->Is<velmora::Aero>()) return RaiseInputAero(true);
    if (kind->Is<velmora::Engine>()) return RaiseInputEngine(true);
    if (kind->Is<velmora::ExtGeneric>()) return RaiseInputExtGeneric(true);
  }
  if (CornerPosition(key, FileKindOf<velmora::Tyre>()) != 0) return RaiseInputTyre(key, false);
  if (kind != nullptr && kind->Is<velmora::SimEvent>()) return RaiseInputEvent();
  velmora::SimEvent& event = Event();
  const auto module = [this](velmora::DataComponent& object) {
    TakeEditedObject(object, editors_.Raise(object, 0, eEditModeModule).replacement);
  };
  const auto component = [this](velmora::DataComponent& object) { editors_.Raise(object, 0, eEditModePosition); };
  if (kind != nullptr && kind->module) return module(*event.ModuleComponent(*kind->module));
  if (kind != nullptr && kind->Is<velmora::AeroVariable>()) return component(event.AeroModule().AeroVariable());
  if (kind != nullptr && kind->Is<velmora::AeroTrimSet>()) return component(event.AeroModule().AeroTrimSet());
  velmora::Suspension& suspension = event.SuspensionModule();
  if (kind != nullptr && kind->Is<velmora::SuspInventory>()) return component(suspension.SuspInventory());
  if (const int32_t position = CornerPosition(key, FileKindOf<velmora::SuspVariable>())) {
    PositionedComponents list;
    for (int32_t p : {4, 5, 6, 7}) list.emplace_back(p, &suspension.SuspVariable(p));
    RaiseInputMultipleComponent(position, suspension.SuspVariable(position), list);
    return;
  }
  if (const int32_t position = CornerPosition(key, FileKindOf<velmora::SuspBumpRubber>())) {
    PositionedComponents list;
    for (int32_t p : {4, 5, 6, 7, 1, 2}) list.emplace_back(p, &suspension.BumpRubber(p));
    RaiseInputMultipleComponent(position, suspension.BumpRubber(position), list);
    return;
  }
  // Any other node (a folder, the event's information) opens nothing.
}

}  // namespace velmoraui
