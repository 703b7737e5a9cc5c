// What the lap's channel routines share: running a statement with its failure skipped, the values of a lap
// table reached without a check per subscript where they can, and the track channels of one row.
#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/ChannelIndex.h"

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

/// The values of a lap table by channel (1 to ch::kCount) and row. Where the table has a lap's shape (every
/// channel, rows from 1), its rows are reached without checking each subscript, which cannot fail there; any
/// other row, and every row of a table of another shape, goes through the table's checked subscripts (and
/// raises as they do). The table keeps its shape while the cells are in use.
class LapCells {
public:
  explicit LapCells(LapResultsTable& table)
      : table_(table),
        rows_(table.Rank() == 2 && table.LBound(1) == 1 && table.UBound(1) == ch::kCount && table.LBound(2) == 1
                  ? table.UBound(2)
                  : 0),
        values_(table.data()) {}
  double& operator()(int32_t channel, int32_t row) const {
    if (row >= 1 && row <= rows_ && channel >= 1 && channel <= ch::kCount)
      return values_[static_cast<std::size_t>(row - 1) * static_cast<std::size_t>(ch::kCount) +
                     static_cast<std::size_t>(channel - 1)];
    return table_(channel, row);
  }

private:
  LapResultsTable& table_;
  int32_t rows_;  ///< rows reached unchecked (0: none)
  double* values_;
};

/// LDIS(i) = the segment's length + LDIS of the previous segment (which must be set already).
void WriteLapDistance(const Track& track, const LapCells& results, int32_t i) noexcept;
/// TR_R, TR_B, TR_G, TR_Z, TR_V, TR_EF, TR_ED of row i, each statement skipped on failure (not TR_H).
void WriteTrackShape(const Track& track, const LapCells& results, int32_t i) noexcept;
/// TR_H of row i, skipped on failure.
void WriteHeading(const Track& track, const LapCells& results, int32_t i) noexcept;

}  // namespace Lap::rows

}  // namespace velmora
