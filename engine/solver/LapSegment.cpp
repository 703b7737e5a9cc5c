// Segment reference text, segment kinematics and the lap restart request.
#include "solver/LapSegment.h"

#include <cmath>

#include "event/SimEvent.h"
#include "foundation/EngineErrors.h"
#include "foundation/UnitsConverter.h"
#include "platform/Error.h"
#include "track/Track.h"

namespace velmora::Lap {

bool RestartPending::Request(int32_t anSegment, int32_t anRestartSegment, const std::string& asReason) {
  // The flag is tested first, so a segment number left over from a cleared request blocks nothing.
  // While segment 12's request waits, one from 13 is refused, but a second from 12 overwrites the
  // restart segment and reason.
  if (pending && segment != anSegment) return false;
  segment = anSegment;
  restartSegment = anRestartSegment;
  reason = asReason;
  pending = true;
  return true;
}

namespace {

// Gives the distance without its unit name, which the caller appends once, so a range shows it
// only after the second number.
std::string DistanceText(const UnitsConverter& units, const Track& track, int32_t segment) {
  return units.CExtStr(platform::Variant(track.SegmentDistance(segment, eUCDistance_m)), eUCDistance);
}

}  // namespace

std::string SegmentReferenceText(const UnitsConverter& converter, const Track& track, int32_t anSegment,
                                 int32_t anRangeEnd) {
  const std::string units = converter.UnitsName(eUCDistance);
  const std::string first = std::to_string(anSegment);
  // Tested before the end-of-track case, so a range holding just the last segment is named as one
  // segment and not as "to end".
  if (anRangeEnd < 0 || anRangeEnd == anSegment)
    return "segment " + first + " (distance " + DistanceText(converter, track, anSegment) + " " + units + ")";
  if (anRangeEnd == track.SegmentCount())
    return "segment " + first + " to end (distance " + DistanceText(converter, track, anSegment) + " " + units + " onwards)";
  return "segments " + first + " - " + std::to_string(anRangeEnd) + " (distance " + DistanceText(converter, track, anSegment) +
         " - " + DistanceText(converter, track, anRangeEnd) + " " + units + ")";
}

void CalcSegmentSpeedAndTime(const UnitsConverter& units, const Track& track, bool energyInUse, int32_t anSegment,
                             double accel, double entrySpeed, int32_t anEnergyFunctions, double& exitSpeed,
                             double& time) {
  static constexpr const char* kSource = "Lap.CalcSegmentSpeedAndTime";
  const double length = track.SegmentLength(anSegment, eUCDistance_m);
  // With both at zero the exit speed would be zero too, and the time below would divide by zero.
  if (accel == 0.0 && entrySpeed == 0.0)
    platform::Raise(err::kDerivedTablesFailed, kSource,
                    "Accel = 0 And Entry Speed = 0 at " + SegmentReferenceText(units, track, anSegment));
  if (length == 0.0)
    platform::Raise(err::kDerivedTablesFailed, kSource,
                    "Segment length = 0 at " + SegmentReferenceText(units, track, anSegment) +
                        ". Check the track map for integrity.");
  // Constant acceleration gives exit² = entry² + 2·a·length. Entering at 20 m/s with -5 m/s² over
  // 30 m leaves 400 - 300 = 100, so the exit speed is 10 m/s. A negative value means the car stops
  // before the segment ends; exactly zero is accepted as stopping at its end.
  const double d = entrySpeed * entrySpeed + 2.0 * accel * length;
  if (d < 0.0) {
    const std::string where = SegmentReferenceText(units, track, anSegment);
    // Regen is tested before lift-off, so when both bits are set (6) the message names regen.
    if (energyInUse && (anEnergyFunctions & 4) != 0)
      platform::Raise(err::kDerivedTablesFailed, kSource,
                      "The car has stopped at " + where +
                          " with the Regen energy function active. Reducing the magnitude of regen, delaying its "
                          "onset, or explicitly cancelling it, might rectify the situation.");
    if (energyInUse && (anEnergyFunctions & 2) != 0)
      platform::Raise(err::kDerivedTablesFailed, kSource,
                      "The car has stopped at " + where +
                          " with the Lift-Off energy function active. Reducing the magnitude of lift-off, delaying "
                          "its onset, or explicitly cancelling it, might rectify the situation.");
    platform::Raise(err::kDerivedTablesFailed, kSource,
                    "The car has braked to a standstill at " + where +
                        ". This might be due to insufficient braking ability or an excessive segment length.");
  }
  // Both outputs are written only after every check has passed, so a raise leaves the caller's
  // values untouched.
  exitSpeed = std::sqrt(d);
  // Length over the mean speed, which also holds at zero acceleration. In the example above, 60 /
  // (20 + 10) = 2 s.
  time = 2.0 * length / (entrySpeed + exitSpeed);
}

}  // namespace velmora::Lap
