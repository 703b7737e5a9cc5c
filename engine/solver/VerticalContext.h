// What the vertical model reads of the event for one vertical state: the components it asks, the solver
// settings, the chassis constants taken once, and the view of the state row that the component queries take.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

#include <string>

#include "foundation/Positions.h"
#include "platform/SafeArray.h"
#include "solver/StateRow.h"
#include "utilities/CLog.h"

namespace velmora {

class Aero;
class Chassis;
class ExtGeneric;
class SimEvent;
class RunEnvironment;
class Suspension;
class Track;
class TyreSet;
struct VerticalLookups;
class CornerRackKeep;
namespace MChassis {
class LinkPageKeep;
}

/// A value per EPosition 0 to 7 (entry 0 unused; corners 4 to 7).
using PositionValues = std::array<double, 8>;

/// Gravity [m/s²].
inline constexpr double kGravity = 9.80665;
/// Degrees to radians, the model's own factor.
inline constexpr double kDegToRad = 0.017453293;

/// The event's parts that one vertical state reads. Built once per state from the current event
/// (references and a few numbers: no allocation).
struct VerticalContext {
  Chassis* chassis = nullptr;
  Suspension* suspension = nullptr;
  TyreSet* tyres = nullptr;
  Aero* aero = nullptr;
  const Track* track = nullptr;
  ExtGeneric* generic = nullptr;
  bku::CLog* log = nullptr;  ///< The run log; nullptr writes nothing

  int32_t equilibriumLoops = 0;        ///< Step limit of each equilibrium
  int32_t toleranceAdjustments = 0;    ///< Times the ride-height tolerance may be doubled
  bool retryFromStatic = false;        ///< Retry a failed state from the static ride heights
  double vNorm = 0.0;                  ///< Reference speed of the normalised aero channels [m/s]

  // Chassis constants [mm, kg, fractions].
  double wheelbase = 0.0;
  double trackF = 0.0;
  double trackR = 0.0;
  double massPropFront = 0.0;        ///< Front share of the total mass
  double sprungPropFront = 0.0;      ///< Front share of the sprung mass
  double sprungMass = 0.0;
  PositionValues unsprungMass{};     ///< Corners 4 to 7
  double unsprungCGHeightF = 0.0;
  double unsprungCGHeightR = 0.0;
  double sprungCGHeightRef = 0.0;
  bool fixedCharacteristics = true;
  bool centreSpringHook = false;
  bool chassisHook = false;

  /// The state row as the component queries take it (a table of channels 1 to ch::kCount). It mirrors
  /// the solver's StateRow only while an external model (which reads the row) is in use.
  platform::DoubleArray* stateVector = nullptr;
  bool mirrorRow = false;

  /// The corner lookups prepared for the state being solved (set by the vertical state for its own solution;
  /// nullptr: the corner solver asks the components).
  const VerticalLookups* lookups = nullptr;
  /// The corner lookups at a rack travel kept across states (nullptr: each state prepares its own); its owner
  /// forgets them whenever the struts are built again.
  CornerRackKeep* rackKeep = nullptr;
  /// The anti-geometry pages kept across states for the corners the state's lookups hold none of (nullptr: the
  /// suspension answers each); its owner forgets them whenever it takes the context again.
  MChassis::LinkPageKeep* linkPages = nullptr;

  /// Hands the row to the component queries: brings the mirror up to date when an external model reads it.
  platform::DoubleArray& Vector(const StateRow& row) const {
    if (mirrorRow) std::copy(row.begin() + 1, row.end(), stateVector->data());
    return *stateVector;
  }

  /// Writes an entry to the run log (nothing without one); a diagnostic entry only while diagnostics are on.
  void Log(const std::string& text, bku::ELogAction level) const;
  /// Whether diagnostic entries reach the run log (build their text only then).
  bool Diagnostics() const { return log != nullptr && log->LogDiagnostics(); }

  /// The context of an event run in a run's environment (its run log and units converter).
  static VerticalContext FromEvent(RunEnvironment& engine, SimEvent& event);
};

}  // namespace velmora
