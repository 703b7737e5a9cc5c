// A run that completes in a moment: a copy of the sample event opened from the project folder and set to
// sweep one balanced state, for tests of what every completed run does (logs, history, events).
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "control/SimControl.h"
#include "event/SimEvent.h"

namespace testing_support {

/// Copies the sample event into `projectFolder`, opens it as the control's event and sets the run mode to
/// the steady-state sweep of one state (30 m/s, no lateral acceleration). With `lapModules` the event is
/// opened as for a lap run (track, engine, gearbox and energy read too), so that run mode 4 can run it.
/// False when it cannot be opened.
inline bool OpenOneStateSweep(velmora::SimControl& control, const std::string& projectFolder, bool lapModules = false) {
  std::filesystem::copy(std::string(VELMORA_SAMPLES_DIR) + "/single-seater", projectFolder,
                        std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
  control.SetProjectFolder(projectFolder);
  auto event = std::make_shared<velmora::SimEvent>(control.Services());
  std::string status;
  control.Session().SetRunMode(lapModules ? 4 : 2);
  if (!event->DataReadAll((std::filesystem::path(projectFolder) / "sample.evt").string(), status)) return false;
  event->Refresh();
  control.SetSimEvent(event);
  control.SetRunMode(2);
  event->SetRPVariable(1);
  event->SetRPSpeedMin(30);
  event->SetRPSpeedMax(30);
  event->SetRPLatMin(0);
  event->SetRPLatMax(0);
  event->SetRPLatStep(1);
  event->SetRPLongMin(0);
  return true;
}

}  // namespace testing_support
