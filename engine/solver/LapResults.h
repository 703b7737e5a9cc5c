// The lap results table, one row of result channels per track segment, and the routine that moves
// one vehicle state between a state row and the table.
#pragma once

#include <cstdint>

#include "platform/SafeArray.h"
#include "solver/StateRow.h"

namespace velmora {

/// The lap results table is a platform::DoubleArray addressed (channel, segment), channels 1 to
/// ch::kCount and segments 1 to the segment count. The channel varies fastest, so one segment's row
/// of ch::kCount values is one contiguous block of the table's storage.
using LapResultsTable = platform::DoubleArray;

/// Shapes the table for a lap of `segmentCount` segments, every value 0. The storage is allocated
/// once (and not at all when the table already held as many values); a count below 0 raises 9.
void PrepareLapResults(LapResultsTable& table, int32_t segmentCount);

/// The first of the ch::kCount values of the segment's row; raises 9 for a segment outside the table
/// or a table that is not shaped as a lap results table.
double* LapResultsRow(LapResultsTable& table, int32_t segment);
const double* LapResultsRow(const LapResultsTable& table, int32_t segment);

namespace Lap {

/// Direction of `CopyResultsRow`.
enum ECopyResultsRow : int32_t {
  eCopyRowToTable = 1,  ///< The state row goes into the table's row of the segment
  eCopyTableToRow = 2   ///< The table's row of the segment goes into the state row
};

/// Copies channels 1 to the state row's upper bound (ch::kCount) between the state row and the
/// table's row of the segment in the direction of `anMode`; any other mode copies nothing. Returns
/// the state row's upper bound. A copy to or from a segment outside the table raises 9 and changes
/// nothing. Allocates nothing.
int32_t CopyResultsRow(int32_t anMode, StateRow& row, LapResultsTable& table, int32_t anSegment);

}  // namespace Lap

}  // namespace velmora
