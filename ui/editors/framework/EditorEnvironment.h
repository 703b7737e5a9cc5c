// What the editors, the table control and the host dialog use of the program around them: message
// reports and boxes, the settings and run state, the choosers of the windowed program, the project
// folder and the main window's refresh, and the engine's services of the entry object whose events they edit.
// The main window fills one; tests fill one with recording parts and engine services of their own.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace velmora {
class EngineServices;
class Track;
class UnitsConverter;
}  // namespace velmora

namespace velmoraui {
class MMessage;
struct AppSetting;
class WindowServices;
}  // namespace velmoraui

namespace velmoraui::editors {

struct EditorEnvironment {
  MMessage& messages;         ///< MMessage::Report and the message-box wrapper MessageShow
  AppSetting& app;            ///< NoGui, Asymmetric, ShowFileExtensions, AppMode, Running; EngineDataAsTorque is set
  WindowServices& windows;    ///< file dialog, frmWarn, help, clipboard, modal showing
  velmora::EngineServices& engine;  ///< the engine's services of the entry object (SimControl::Services)
  std::function<std::string()> projectFolder;  ///< the project folder (empty: the engine services')
  std::function<void(bool)> resetUI;           ///< frmMain::ResetUI (empty: nothing)
  /// Whether the current event uses the external tyre model (SimEvent::AltTyreUse; empty: the edited
  /// component's own flag).
  std::function<bool()> altTyreUse;
  /// The interface version of the external tyre library the engine found (SimControl::AltTyreInterfaceVersion;
  /// empty: 0, no library).
  std::function<int32_t()> altTyreInterfaceVersion;
  /// The client identifier the engine's start-up agreed with the external tyre library (empty: 0).
  std::function<int32_t()> altTyreClient;
  /// The drive type of the event's chassis module (Chassis::DriveType; empty: none known).
  std::function<int32_t()> chassisDriveType{};
  /// Whether an external model library (0 aero, 1 engine, 2 tyre, 3 generic) was found and accepted at
  /// start-up (SimControl::AltAeroAvailable and the others; empty: none is).
  std::function<bool(int32_t library)> externalAvailable{};
  /// The ident text an external model library gave at start-up (SimControl::AltAeroIdent and the others;
  /// empty: none).
  std::function<std::string(int32_t library)> externalIdent{};
  /// Gives an output channel of the program's catalogue its own display scale again (SameAs cleared;
  /// empty: nothing).
  std::function<void(const std::string& channel)> clearScaleLink{};
  /// Redisplays the program's views for its current event (StartMain::EventLoadedRefresh; empty: nothing).
  std::function<void()> eventLoadedRefresh{};
  /// Shows the track import dialog modally for a track, which it may rebuild (frmImportTrack::Raise;
  /// empty: nothing).
  std::function<void(velmora::Track&)> importTrack{};

  /// The project folder, ending in its separator when not empty.
  std::string ProjectFolder() const;
  /// The engine services' units converter: the user's current display units of every class.
  velmora::UnitsConverter& Units() const;
};

}  // namespace velmoraui::editors
