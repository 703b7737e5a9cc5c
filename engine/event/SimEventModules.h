// The event's table of its modules, inside the event: for each of the ten, what the event does with it
// when it makes, wires, initialises, reads, saves, checks, compares, copies and dumps its modules. The
// event's walks go over this table; what differs between modules (their components, their conditions)
// lives in their rows, written once in SimEventModules.cpp.
#pragma once

#include <optional>
#include <string>

#include "event/SimEvent.h"

namespace velmora {

struct SimEvent::ModuleRow {
  ModuleInfo info;
  /// Makes the event's first object of the module.
  void (*make)(SimEvent& event, EngineServices& engine);
  /// The module as a data component (none for the generic library's module, and while the slot is empty).
  DataComponent* (*component)(const SimEvent& event);
  /// The module's FilepathChanged (none while the slot is empty).
  platform::Event<const std::string&>* (*changed)(const SimEvent& event);
  /// Wires a module object the event was given (none: the event is never given one).
  void (*adopt)(SimEvent& event);
  void (*initialise)(SimEvent& event);
  /// DataRead of the module's file.
  /// DataRead of the module's file; a module read as every component is reports its refusal in `refusal`
  /// (false) rather than raising it, any other raises as its DataRead does.
  bool (*read)(SimEvent& event, const std::string& path, std::optional<platform::Error>& refusal);
  /// Whether the event uses the module at all (none: always).
  bool (*inUse)(const SimEvent& event);
  /// Whether saving an event of a lap run writes it (none: always).
  bool (*saved)(const SimEvent& event);
  /// Moves the module object from another event (none: the event keeps its own).
  void (*move)(SimEvent& to, SimEvent& from);
  /// Gives a copy of the event a copy of the module (none: the copy keeps its own).
  void (*clone)(const SimEvent& from, SimEvent& to);
  /// Adds the module's and its components' problems to the validity report.
  void (*validity)(const SimEvent& event, std::string& report);
  /// Adds the module's and its components' lines to the report of differences from another event.
  void (*differences)(const SimEvent& event, const SimEvent& ref, std::string& status);
  /// Adds the module's and its components' lines to the report of unsaved changes.
  void (*dirtiness)(const SimEvent& event, std::string& status);
  /// The module's section of a dump, as it stands in memory (or in its external library).
  std::string (*dumpText)(const SimEvent& event);
};

}  // namespace velmora
