// Measured data laid over the simulated lap: the columns of an imported file become imported channels of
// the catalogue, each resampled onto the lap's states by lap distance, the simulated lap stretched onto the
// measured one. The checks come first, so a file that cannot be laid over the lap changes nothing. No GUI
// toolkit here.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/SafeArray.h"

namespace bku {
class CImportColumnData;
}
namespace velmora {
class UnitsConverter;
}

namespace velmoraui {

class COutputChannels;

/// The lap-distance column's name when none is stored.
inline constexpr const char* kLapDistanceDefault = "Lap Distance";
/// Where the lap-distance column's name is stored (application "Velmora2").
inline constexpr const char* kImportSettingsSection = "Import Settings";
inline constexpr const char* kLapDistanceKey = "LapDistance";

/// The stored name without leading and trailing blanks; the default when that leaves nothing.
std::string LapDistanceName(std::string_view stored);
/// The first column, in index order, whose header in capitals contains `name` in capitals; in one of the
/// program's own exports, else its "Distance" column; -1 when none.
int32_t FindLapDistanceColumn(const bku::CImportColumnData& import, std::string_view name);

/// What the overlay needs besides the import object and the results.
struct OverlayContext {
  COutputChannels& channels;              ///< the program's catalogue, which gets the imported channels
  const velmora::UnitsConverter& units;   ///< the display units the measured file is in
  int32_t lapDistanceChannel = 0;         ///< the results' row of the lap distance ("LDIS") [m]
  std::string lapDistanceName;            ///< as LapDistanceName gives it
};

/// Why the measured lap itself cannot be laid over any lap (the message to show, naming the file), or empty:
/// a missing lap-distance column, fewer than two rows, a distance that falls or does not rise.
std::string MeasuredLapProblem(const bku::CImportColumnData& import, std::string_view lapDistanceName);

/// Why the measured data cannot be laid over these results (the message to show, naming the file), or
/// empty when they can: a missing lap-distance column, fewer than two rows, a distance that falls or does
/// not rise, a simulated lap without length or results without a lap distance.
std::string OverlayProblem(const bku::CImportColumnData& import, const OverlayContext& context,
                           const platform::DoubleArray& results);

/// Rebuilds the results with the imported channels: the catalogue's imported channels replaced by one per
/// column (after the built-in ones, in column order), the lap-distance column shifted to start at 0, every
/// column resampled at each state's lap distance stretched by the measured over the simulated lap length
/// (extrapolated beyond the measured range). A column named as a built-in channel (without regard to case; an
/// export's "Time" and "Distance" as "Time sum" and "Lap distance") whose file states units of that channel's
/// class takes the class, holds internal values and starts with that channel's scale; any other is a scalar
/// showing the file's units and scales itself to its data; the project's "channelimp.dat" overrides either
/// scale. The lap length is read in the distance unit the file states, else in the one shown. False with
/// `problem` set, the results and import object unchanged, when OverlayProblem finds one; the catalogue then
/// keeps no channel the results have no row for.
bool ResampleOverlay(bku::CImportColumnData& import, const OverlayContext& context, platform::DoubleArray& results,
                     std::string& problem);

}  // namespace velmoraui
