// What an event's modules read of the event that wires them.
#pragma once

#include <functional>

namespace velmora {

class ExtGeneric;
class TyreSet;

/// What an event's modules read of the event that wires them: its switches for the external models and the
/// objects of its own they reach. The event owns it, keeps it up to date and hands it to the modules that
/// read it (the engine module, the tyre set and through it its tyres); an unwired module reads none.
struct ModuleEventLinks {
  /// Whether the event asks for the external engine model.
  bool altEngineUse = false;
  /// Whether the event asks for the external tyre model.
  bool altTyreUse = false;
  /// The event's tyre set, whose tyres are attached to the external tyre model while the event is its
  /// engine's current event (none: every tyre is detached).
  const TyreSet* tyreSet = nullptr;
  /// The event's generic-library module (none: no generic library in use).
  const ExtGeneric* generic = nullptr;
  /// Whether the event is its engine's current event, whose tyres the external tyre model holds (unset: never).
  std::function<bool()> isCurrent;

  /// Whether `set` is the tyre set of an event that is its engine's current event.
  bool AttachesTyres(const TyreSet* set) const { return set != nullptr && set == tyreSet && isCurrent && isCurrent(); }
};

}  // namespace velmora
