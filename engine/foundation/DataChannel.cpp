// DataChannel: one result channel's description and the two answers it takes from the engine
// state (visibility in the current run mode, the name of the current display unit).
#include "foundation/DataChannel.h"

#include <utility>

#include "foundation/UnitsConverter.h"

namespace velmora {

DataChannel::DataChannel(std::shared_ptr<const ChannelEnvironment> environment)
    : environment_(std::move(environment)) {}

bool DataChannel::IsVisible() const { return (environment_->runMode() & validModes_) != 0; }

std::string DataChannel::UnitsName() const { return environment_->units->UnitsName(unitsType_); }

void DataChannel::Define(const std::string& asLongName, const std::string& asShortName, int32_t anIndex,
                         int32_t anUnitsType, int32_t anValidModes) {
  if (!asLongName.empty()) longName_ = asLongName;
  if (!asShortName.empty()) shortName_ = asShortName;
  if (anIndex != -1) index_ = anIndex;
  if (anUnitsType != -1) unitsType_ = anUnitsType;
  validModes_ = anValidModes;
}

}  // namespace velmora
