// Track generation from one logged lap: the lap distance, lateral acceleration and speed channels of
// imported column data become a track's element table (each sample after the first ends one element).
#pragma once

#include <cstdint>
#include <string>

#include "foundation/UnitsConverter.h"
#include "platform/SafeArray.h"

namespace bku {
class CImportColumnData;
}

namespace velmora {

class Track;

namespace TrackGeneration {

/// Builds the element table (rows 0 to n - 2, 16 columns, internal units) from the imported lap of n
/// data rows, samples in the display units of `units`. True on success with any warnings in `asStatusMsg`;
/// false with the reason in `asStatusMsg` and `elementTable` untouched. Never raises.
/// @param arOffsetAngle heading of the first element [deg]
/// @param arGLatGain factor on the lateral acceleration
/// @param arGLatOffset added to each lateral-acceleration sample [display acceleration unit]
bool BuildElementTable(const bku::CImportColumnData& aoImportData, double arOffsetAngle, double arGLatGain,
                       double arGLatOffset, const std::string& asLapDist, const std::string& asGLat,
                       const std::string& asSpeed, bool abIsJoined, bool abIsInvertedGLat, std::string& asStatusMsg,
                       platform::DoubleArray& elementTable, const UnitsConverter& units);

/// Replaces the track's element table by one built from the imported lap (BuildElementTable, in the display
/// units of the track's converter); true when
/// it was replaced. Nothing else of the track changes, and it is not refreshed. Never raises; on false
/// the track is as it was and `asStatusMsg` says why.
bool GenerateTrackData(Track& aoTrack, const bku::CImportColumnData& aoImportData, double arOffsetAngle,
                       double arGLatGain, double arGLatOffset, const std::string& asLapDist, const std::string& asGLat,
                       const std::string& asSpeed, bool abIsJoined, bool abIsInvertedGLat, std::string& asStatusMsg);

}  // namespace TrackGeneration
}  // namespace velmora
