// What the lap's channel routines share: running a statement with its failure skipped, and the track
// channels of one row.
#pragma once

#include <cstdint>

#include "solver/LapResults.h"

namespace velmora {

class Track;

namespace Lap::rows {

/// Runs one statement of a routine that skips whatever fails and carries on.
template <class Statement>
void Skipping(Statement&& statement) noexcept {
  try {
    statement();
  } catch (...) {
  }
}

/// LDIS(i) = the segment's length + LDIS of the previous segment (which must be set already).
void WriteLapDistance(const Track& track, LapResultsTable& results, int32_t i) noexcept;
/// TR_R, TR_B, TR_G, TR_Z, TR_V, TR_EF, TR_ED of row i, each statement skipped on failure (not TR_H).
void WriteTrackShape(const Track& track, LapResultsTable& results, int32_t i) noexcept;
/// TR_H of row i, skipped on failure.
void WriteHeading(const Track& track, LapResultsTable& results, int32_t i) noexcept;

}  // namespace Lap::rows

}  // namespace velmora
