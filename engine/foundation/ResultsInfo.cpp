// ResultsInfo: gear-change speeds, equivalent masses and time on the rev limiter of the last run,
// converted to the caller's unit on the way out.
#include "foundation/ResultsInfo.h"

#include <utility>

#include "foundation/Positions.h"
#include "foundation/UnitsConverter.h"
#include "platform/Error.h"

namespace velmora {

// Keeps the tables of the last run in metres per second and kilograms and converts a single figure
// when it is read. The setters must have delivered their tables before the getters have anything
// to return, and each later delivery replaces both tables of its pair. The converter is held by
// reference, while the title is owned.
ResultsInfo::ResultsInfo(const UnitsConverter& units, std::string applicationTitle)
    : units_(units), applicationTitle_(std::move(applicationTitle)) {}

double ResultsInfo::ChangeDownSpeed(int32_t anRatioIndex, int32_t aeUnitsName) const {
  // The table is read before the unit is looked at, so a bad ratio index fails the same way for
  // every unit.
  const double speed = changeDownSpeeds_(anRatioIndex);
  if (aeUnitsName == eUCSpeed_m_per_s) return speed;
  return units_.CExtVal(speed, eUCSpeed, aeUnitsName);
}

double ResultsInfo::ChangeUpSpeed(int32_t anRatioIndex, int32_t aeUnitsName) const {
  const double speed = changeUpSpeeds_(anRatioIndex);
  if (aeUnitsName == eUCSpeed_m_per_s) return speed;
  return units_.CExtVal(speed, eUCSpeed, aeUnitsName);
}

double ResultsInfo::EquivalentMass(int32_t anPosition, int32_t anRatioIndex, int32_t aeUnitsName) const {
  // Without this check the choice below would treat every position other than the front as the
  // rear axle.
  if (anPosition != ePosF && anPosition != ePosR)
    platform::Raise(platform::err::kInvalidPropertyArrayIndex, applicationTitle_, "Invalid position argument");
  const double mass = anPosition == ePosF ? frontMasses_(anRatioIndex) : rearMasses_(anRatioIndex);
  if (aeUnitsName == eUCMass_kg) return mass;
  return units_.CExtVal(mass, eUCMass, aeUnitsName);
}

void ResultsInfo::SetChangeSpeeds(platform::DoubleArray changeDownSpeeds, platform::DoubleArray changeUpSpeeds) {
  changeDownSpeeds_ = std::move(changeDownSpeeds);
  changeUpSpeeds_ = std::move(changeUpSpeeds);
}

void ResultsInfo::SetEquivalentMasses(platform::DoubleArray frontMasses, platform::DoubleArray rearMasses) {
  frontMasses_ = std::move(frontMasses);
  rearMasses_ = std::move(rearMasses);
}

}  // namespace velmora
