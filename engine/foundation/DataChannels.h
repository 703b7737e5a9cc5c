// DataChannels: the engine's catalogue of result channels: the 298 built-in channels, measured-data
// channels imported behind them, look-up by index or short name, and the channel list "channels.txt".
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/DataChannel.h"
#include "foundation/UnitsClasses.h"
#include "platform/Variant.h"

namespace velmora {

/// The channels of the results table, in creation order, keyed by index.
class DataChannels {
public:
  /// Number of built-in channels.
  static constexpr int32_t kBuiltInCount = 298;
  /// File name of the channel list in the diagnostics folder.
  static constexpr const char* kChannelListFileName = "channels.txt";

  /// An empty catalogue reading the given engine state (converter, run mode, diagnostics folder).
  explicit DataChannels(ChannelEnvironment environment);

  /// Always 298, the number of built-in channels, whatever else the catalogue holds.
  int32_t Count() const noexcept { return kBuiltInCount; }

  /// Makes a channel and adds it behind the others. An imported channel ignores `anChanIdx` and
  /// `asShortName`: it takes the first index from (number of channels + 1) upward that no channel
  /// holds, and the short name "IMP_" followed by index - 298 in at least two digits.
  /// Error 457 (nothing added) when the index is already in use.
  std::shared_ptr<DataChannel> CreateChannel(int32_t anChanIdx, const std::string& asLongName,
                                             const std::string& asShortName, int32_t anFundUnits,
                                             int32_t anValidModes, bool abIsImported = false);

  /// Writes one line per built-in channel, in index order: the index, then long name, short name and
  /// units name in double quotation marks, comma-separated, CR LF ended. An empty path means
  /// "channels.txt" in the diagnostics folder. The file is replaced whole or not at all; errors are
  /// raised with the source "Channels.ExportChannelNames".
  void ExportChannelNames(const std::string& asFilePath = "") const;

  /// The channel of an index (any numeric value, numeric text included, rounded to a whole number)
  /// or of a short name (ignoring case). Error 5 when no channel matches.
  std::shared_ptr<DataChannel> Item(const platform::Variant& avChanIndexOrName) const;

  /// Every channel of the catalogue, in creation order.
  const std::vector<std::shared_ptr<DataChannel>>& NewEnum() const noexcept { return channels_; }
  /// First channel in creation order (range-for over the catalogue).
  auto begin() const noexcept { return channels_.begin(); }
  /// End of the channels in creation order.
  auto end() const noexcept { return channels_.end(); }

  /// Takes the channel of an index or short name out of the catalogue. Error 5 when no channel matches.
  void RemoveChannel(const platform::Variant& avChanIndexOrName);

private:
  /// Index of the first channel in creation order whose short name equals the text ignoring case; 0 when none.
  int32_t IndexFromShortName(const std::string& asShortName) const;
  /// The key of an index or short name argument.
  int32_t KeyOf(const platform::Variant& avChanIndexOrName) const;

  std::shared_ptr<const ChannelEnvironment> environment_;
  std::vector<std::shared_ptr<DataChannel>> channels_;
  std::unordered_map<int32_t, std::shared_ptr<DataChannel>> byKey_;
};

/// One row of the built-in channel catalogue.
struct ChannelDefinition {
  int32_t index;           ///< results column
  const char* shortName;   ///< unique key
  const char* longName;    ///< name shown to the user
  EUnitsClass unitsClass;  ///< units class
  int32_t validModes;      ///< run-mode bits: 6 steady-state sweep and lap, 4 lap only
};

/// The 298 built-in channels in the order in which they are created.
std::span<const ChannelDefinition> BuiltInChannelCatalogue() noexcept;

namespace MDataChannels {

/// Creates the built-in channels on the catalogue, in the catalogue's order; errors are raised with
/// the source "MDataChannels.Init".
void Init(DataChannels& channels);

}  // namespace MDataChannels

}  // namespace velmora
