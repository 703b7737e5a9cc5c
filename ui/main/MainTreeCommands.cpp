// The event tree's node keys: what a click on a node opens.
#include <map>

#include "control/SimControl.h"
#include "event/SimEvent.h"
#include "main/ControlEvents.h"
#include "main/MainCommands.h"
#include "powertrain/Energy.h"
#include "powertrain/Engine.h"
#include "powertrain/Gearbox.h"
#include "shell/StartMain.h"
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

namespace {

/// The corner nodes of the suspension variables and the bump rubbers: the position of each key.
const std::map<std::string, int32_t>& SuspVariableKeys() {
  static const std::map<std::string, int32_t> keys = {
      {"FL SuspVariable", 4}, {"FR SuspVariable", 5}, {"RL SuspVariable", 6}, {"RR SuspVariable", 7}};
  return keys;
}

const std::map<std::string, int32_t>& BumpRubberKeys() {
  static const std::map<std::string, int32_t> keys = {{"FL BumpRubber", 4}, {"FR BumpRubber", 5}, {"RL BumpRubber", 6},
                                                      {"RR BumpRubber", 7}, {"F BumpRubber", 1},  {"R BumpRubber", 2}};
  return keys;
}

}  // namespace

void MainCommands::NodeClick(const std::string& key) {
  // The engine may be running the event (the tree stays usable during a run): nothing opens until it ends.
  if (!EditingAllowed()) return;
  if (key == "Aero") {
    RaiseInputAero(true);
    return;
  }
  if (key == "Engine") {
    RaiseInputEngine(true);
    return;
  }
  if (key == "ExtGeneric") {
    RaiseInputExtGeneric(true);
    return;
  }
  if (key == "FL Tyre" || key == "FR Tyre" || key == "RL Tyre" || key == "RR Tyre") {
    RaiseInputTyre(key, false);
    return;
  }
  if (key == "Event") {
    RaiseInputEvent();
    return;
  }
  velmora::SimEvent& event = Event();
  const auto module = [this](velmora::DataComponent& object) {
    TakeEditedObject(object, editors_.Raise(object, 0, eEditModeModule).replacement);
  };
  const auto component = [this](velmora::DataComponent& object) { editors_.Raise(object, 0, eEditModePosition); };
  if (key == "Chassis") return module(event.ChassisModule());
  if (key == "Energy") return module(event.EnergyModule());
  if (key == "Environment") return module(event.EnvironmentModule());
  if (key == "Gearbox") return module(event.GearboxModule());
  if (key == "Suspension") return module(event.SuspensionModule());
  if (key == "Track") return module(event.TrackModule());
  if (key == "TyreSet") return module(event.TyreSetModule());
  if (key == "AeroVariable") return component(event.AeroModule().AeroVariable());
  if (key == "AeroTrimSet") return component(event.AeroModule().AeroTrimSet());
  velmora::Suspension& suspension = event.SuspensionModule();
  if (key == "SuspInventory") return component(suspension.SuspInventory());
  if (const auto it = SuspVariableKeys().find(key); it != SuspVariableKeys().end()) {
    PositionedComponents list;
    for (int32_t position : {4, 5, 6, 7}) list.emplace_back(position, &suspension.SuspVariable(position));
    RaiseInputMultipleComponent(it->second, suspension.SuspVariable(it->second), list);
    return;
  }
  if (const auto it = BumpRubberKeys().find(key); it != BumpRubberKeys().end()) {
    PositionedComponents list;
    for (int32_t position : {4, 5, 6, 7, 1, 2}) list.emplace_back(position, &suspension.BumpRubber(position));
    RaiseInputMultipleComponent(it->second, suspension.BumpRubber(it->second), list);
    return;
  }
  // Any other node (a folder, the event's information) opens nothing.
}

}  // namespace velmoraui
