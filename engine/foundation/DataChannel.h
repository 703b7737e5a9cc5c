// DataChannel: the description of one result channel: its column in the results table, its names,
// its units class and the run modes in which it carries data.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace velmora {

class UnitsConverter;

/// Run-mode bit of the steady-state sweep (a channel's valid modes and `SimControl::RunMode`).
inline constexpr int32_t kRunModeSteadyState = 2;
/// Run-mode bit of the lap simulation.
inline constexpr int32_t kRunModeLap = 4;

/// What the channels read of the engine-wide state. One instance is shared by a catalogue and every
/// channel it made; the converter must outlive them all.
struct ChannelEnvironment {
  /// The engine's units converter, whose selected display units name the channels' units.
  const UnitsConverter* units = nullptr;
  /// The engine's current run mode (2 steady-state sweep, 4 lap simulation).
  std::function<int32_t()> runMode;
  /// The engine's diagnostics folder, ending in "/": where the channel list goes by default.
  std::function<std::string()> diagnosticsFolder;
};

/// One result channel.
class DataChannel {
public:
  /// An undefined channel (index 0, empty names, class 0, no modes) reading the given engine state.
  explicit DataChannel(std::shared_ptr<const ChannelEnvironment> environment);

  /// The channel's column in the results table (1 to 298 for built-in channels).
  int32_t Index() const noexcept { return index_; }
  /// True when the engine's run mode and the channel's valid modes have a bit in common.
  bool IsVisible() const;
  /// The name shown to the user.
  const std::string& LongName() const noexcept { return longName_; }
  /// The unique key of views, exports and files.
  const std::string& ShortName() const noexcept { return shortName_; }
  /// Display name of the user's current unit of the channel's units class ("kph"; "" for most scalars).
  std::string UnitsName() const;
  /// The channel's units class (an `EUnitsClass` value).
  int32_t UnitsType() const noexcept { return unitsType_; }

  /// Engine-internal: sets the fields. An empty name and an index or units class of -1 keep the
  /// field's previous value; the valid modes (bit mask of run modes) are always set.
  void Define(const std::string& asLongName, const std::string& asShortName, int32_t anIndex, int32_t anUnitsType,
              int32_t anValidModes);

private:
  std::shared_ptr<const ChannelEnvironment> environment_;
  int32_t index_ = 0;
  std::string longName_;
  std::string shortName_;
  int32_t unitsType_ = 0;
  int32_t validModes_ = 0;
};

}  // namespace velmora
