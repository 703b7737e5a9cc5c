// What the lap solver knows of one segment apart from its state: the text that names a place on the
// track in messages, the kinematics of a segment driven at constant acceleration, and the lap restart
// that energy management may request while a segment is being solved.
#pragma once

#include <cstdint>
#include <string>

namespace velmora {

class Track;
class UnitsConverter;

namespace Lap {

/// A lap restart asked for while a segment was being solved, one per lap run (LapContext::restart). The
/// passes clear the pending flag; the other fields keep their last values until the next accepted request.
struct RestartPending {
  bool pending = false;     ///< A request was accepted since the pass last cleared it
  int32_t segment = 0;      ///< The segment during whose solution the request was made
  int32_t restartSegment = 0;  ///< The segment from which the lap is to be solved again
  std::string reason;       ///< Written into the log line of the restart

  /// Records a restart request: false (and nothing changed) while a request for another segment is
  /// pending; otherwise the request replaces any earlier one of the same segment and is pending.
  bool Request(int32_t anSegment, int32_t anRestartSegment, const std::string& asReason);
  /// Clears the pending flag (the rest of the record stays).
  void ClearPending() noexcept { pending = false; }
};

/// The text that names a segment ("segment 7 (distance 1.234 km)") or a range of segments in messages;
/// a range end below 0 or equal to the segment asks for the segment alone. Distances in the display
/// units of the units converter.
std::string SegmentReferenceText(const UnitsConverter& units, const Track& track, int32_t anSegment,
                                 int32_t anRangeEnd = -1);

/// Exit speed [m/s] and time [s] of a segment driven at constant acceleration [m/s²] from the entry
/// speed [m/s]. Raises 80048439 for no acceleration from standstill, a segment of zero length, or a car
/// that stops inside the segment (the wording chosen by the energy functions active, bits 2 lift-off and
/// 4 regeneration, when energy is in use).
void CalcSegmentSpeedAndTime(const UnitsConverter& units, const Track& track, bool energyInUse, int32_t anSegment,
                             double accel, double entrySpeed, int32_t anEnergyFunctions, double& exitSpeed,
                             double& time);

}  // namespace Lap

}  // namespace velmora
