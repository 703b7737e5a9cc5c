// The program's one catalogue of result channels: the 298 built-in channels in their fixed display order
// and the channels of imported measured data, keyed by short name without regard to case, with their
// display settings kept per project in "channel.dat" and "channelimp.dat". No GUI toolkit here.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/Error.h"
#include "results/COutputChannel.h"

namespace velmora {
class DataChannels;
class UnitsConverter;
}  // namespace velmora

namespace velmoraui {

/// The units class of an imported channel whose units are not known: a scalar with two decimals.
inline constexpr int32_t kImportedUnitsClass = 2;

/// Error raised when the engine holds another number of built-in channels than the program's list.
inline constexpr int32_t kChannelCountMismatch = static_cast<int32_t>(0x8004843Bu);

/// One row of the default list of built-in channels.
struct DefaultChannelRow {
  const char* shortName;  ///< catalogue key
  int32_t colour;         ///< Windows colour 0x00BBGGRR
  int32_t group;          ///< display group
};

/// The 298 rows of the default list, in catalogue order.
const std::vector<DefaultChannelRow>& DefaultChannelList();

/// What the catalogue reports through (MMessage::Report's arguments): source, condition, extra text,
/// severity (ESeverity) and the error whose number and description are added, or none.
using ChannelReportHook = std::function<void(const std::string& source, const std::string& condition,
                                             const std::string& extraText, int32_t severity,
                                             const platform::Error* error)>;

class COutputChannels {
public:
  /// A catalogue whose units come from `units` and whose files lie in the folder `projectFolder` answers
  /// (the engine's project folder, ending with a separator). Reports go to `report` (none: not shown).
  COutputChannels(const velmora::UnitsConverter& units, std::function<std::string()> projectFolder,
                  ChannelReportHook report = {});

  /// Number of channels, built-in and imported.
  int32_t Count() const noexcept { return static_cast<int32_t>(channels_.size()); }
  /// Creates an engine channel for one imported column (long name) in a units class (the scalar class with two
  /// decimals unless the column's units are those of another) and catalogues it (group 7, colour 2).
  std::shared_ptr<COutputChannel> CreateImportedChannel(const std::string& longName,
                                                        int32_t unitsClass = kImportedUnitsClass);
  /// Reads "channel.dat" (false) or "channelimp.dat" (true) into the channels of that kind.
  void DataRead(bool imported);
  /// Writes "channel.dat" (false, whole) or updates "channelimp.dat" (true) from the channels of that kind.
  void DataWrite(bool imported);
  /// True when the key is catalogued (without regard to case); never raises.
  bool Exists(std::string_view key) const noexcept;
  /// The engine index of the first channel whose long name equals the text (with case); -1 when none.
  int32_t FindChannelIndexFromLongName(std::string_view longName) const;
  /// The name of a display group; empty for a number outside 0 to 9.
  static std::string GroupName(int32_t group);
  /// Builds the catalogue on the engine's channel list: the default list, the count check (8004843B),
  /// the units information and "channel.dat".
  void Init(velmora::DataChannels& engineChannels);
  /// The channel of a key, or of an engine index when the text reads as a number. Error 5 when none.
  std::shared_ptr<COutputChannel> Item(std::string_view keyOrIndex) const;
  /// The channel whose engine index is `index` (first in catalogue order). Error 5 when none.
  const std::shared_ptr<COutputChannel>& ItemByIndex(int32_t index) const;
  /// The channel at a position 1 to Count in catalogue order. Error 9 outside.
  const std::shared_ptr<COutputChannel>& At(int32_t position) const;
  /// Every channel in catalogue order.
  const std::vector<std::shared_ptr<COutputChannel>>& NewEnum() const noexcept { return channels_; }
  auto begin() const noexcept { return channels_.begin(); }
  auto end() const noexcept { return channels_.end(); }
  /// Removes the channel from the engine's list, then from the catalogue (engine errors pass unchanged).
  void RemoveChannel(const std::string& shortName);
  /// Resolves the same-as links, breaks loops, writes both files; false (with the message) when a loop
  /// was cut or a link could not be followed.
  bool ResetChannelSameAs(std::string& message);
  /// Sets Status 0 on every channel.
  void ResetChannelStatus() noexcept;
  /// Refreshes CFactor and Frmt of every channel from the units converter; scales set under other units
  /// are converted into the new ones and given round ticks there (ten ticks covering the range converted).
  void ResetChannelUnitsInfo();

  /// Resolves the links as ResetChannelSameAs does, writing the files only when `writeFiles` is true.
  bool ResolveSameAs(std::string& message, bool writeFiles);
  /// The short name of the first channel whose engine index is `index`; empty when none.
  std::string ShortNameFromIndex(int32_t index) const;
  /// The reports' hook (the program's message reporting).
  void SetReporter(ChannelReportHook report) { report_ = std::move(report); }
  const velmora::UnitsConverter& Units() const noexcept { return units_; }

  static constexpr const char* kFileVersion = "CHANNEL 1.1";
  static constexpr const char* kBuiltInFile = "channel.dat";
  static constexpr const char* kImportedFile = "channelimp.dat";

private:
  void ChannelAdd(const std::string& key, double colour, int32_t group);
  void SetDefaultColours();
  void ReadWriteChannelProperties(const std::string& action, bool imported);
  void ReadProperties(const std::string& path, bool imported);
  void WriteProperties(const std::string& path, bool imported);
  void Report(const std::string& source, const std::string& text, int32_t severity, const platform::Error* error);
  void Reindex();
  const std::shared_ptr<COutputChannel>* Find(std::string_view key) const noexcept;

  const velmora::UnitsConverter& units_;
  std::function<std::string()> projectFolder_;
  ChannelReportHook report_;
  velmora::DataChannels* engine_ = nullptr;
  std::vector<std::shared_ptr<COutputChannel>> channels_;
  std::unordered_map<std::string, std::size_t> byKey_;     ///< folded key -> position
  std::unordered_map<int32_t, std::size_t> byIndex_;       ///< engine index -> first position
  std::vector<std::string> keys_;                          ///< the key of each position, as added
};

}  // namespace velmoraui
