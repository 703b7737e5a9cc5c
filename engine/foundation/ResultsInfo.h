// ResultsInfo: the per-gear and per-run figures of the last run: gear-change speeds and equivalent
// masses from the powertrain model's preparation, and the time on the rev limiter from the lap
// post-processing. Those modules hand their figures over through the setters below.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/UnitsClasses.h"
#include "platform/SafeArray.h"

namespace velmora {

class UnitsConverter;

/// Extra results of the last run.
class ResultsInfo {
public:
  /// Figures converted with `units` (which must outlive this object); `applicationTitle` is the
  /// engine's application title, the source of the invalid-position error.
  ResultsInfo(const UnitsConverter& units, std::string applicationTitle);

  /// Road speed at which the gear of a ratio index is changed down, in unit `aeUnitsName` of the speed
  /// class (-1: the user's display unit). Error 9 for a ratio index outside the powertrain's table.
  double ChangeDownSpeed(int32_t anRatioIndex, int32_t aeUnitsName = eUCSpeed_m_per_s) const;
  /// Road speed of the change up of the gear of a ratio index, in unit `aeUnitsName` of the speed class.
  double ChangeUpSpeed(int32_t anRatioIndex, int32_t aeUnitsName = eUCSpeed_m_per_s) const;
  /// Equivalent (rotating-inertia) mass of the front (position 1) or rear (2) axle in the gear of a ratio
  /// index, in unit `aeUnitsName` of the mass class. Error 381 "Invalid position argument" for any other position.
  double EquivalentMass(int32_t anPosition, int32_t anRatioIndex, int32_t aeUnitsName = eUCMass_kg) const;
  /// Time [s] spent on the rev limiter in the last post-processed lap run; 0 before the first.
  double TimeOnRevLimit() const noexcept { return timeOnRevLimit_; }

  /// Powertrain preparation: the change-down and change-up speeds [m/s] by ratio index (0 to the
  /// gearbox's change gear count), replacing the previous tables.
  void SetChangeSpeeds(platform::DoubleArray changeDownSpeeds, platform::DoubleArray changeUpSpeeds);
  /// Powertrain preparation: the equivalent masses [kg] of the front and rear axle by ratio index,
  /// replacing the previous tables.
  void SetEquivalentMasses(platform::DoubleArray frontMasses, platform::DoubleArray rearMasses);
  /// Lap post-processing: the total time [s] of the lap's segments whose rev-limiter channel is not 0.
  void SetTimeOnRevLimit(double arSeconds) noexcept { timeOnRevLimit_ = arSeconds; }

private:
  const UnitsConverter& units_;
  std::string applicationTitle_;
  platform::DoubleArray changeDownSpeeds_;
  platform::DoubleArray changeUpSpeeds_;
  platform::DoubleArray frontMasses_;
  platform::DoubleArray rearMasses_;
  double timeOnRevLimit_ = 0.0;
};

}  // namespace velmora
