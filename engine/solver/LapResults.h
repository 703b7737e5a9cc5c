// The lap results table, one row of result channels per track segment, and the routine that moves
// one vehicle state between a state row and the table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/SafeArray.h"
#include "solver/StateRow.h"

namespace velmora {

/// The lap results table is a platform::DoubleArray addressed (channel, segment), channels 1 to
/// ch::kCount and segments 1 to the segment count. The channel varies fastest, so one segment's row
/// of ch::kCount values is one contiguous block of the table's storage.
using LapResultsTable = platform::DoubleArray;

/// Shapes the table for a lap of `segmentCount` segments, every value 0. The storage is allocated
/// once (and not at all when the table already held as many values); a count below 0 raises 9. New storage
/// of a large page (2 MiB) or more is held to the end of its last large page and mapped whole before it is
/// zeroed (see MapFreshStorage).
void PrepareLapResults(LapResultsTable& table, int32_t segmentCount);

/// Asks the system to map fresh memory `[first, first + bytes)` at once rather than one 4 KiB page at each
/// page's first write: the whole large pages (2 MiB) within the system pages holding the storage held from
/// `first` (`held` bytes, at least `bytes`) are to be backed as large pages (one that begins in the storage's
/// first system page, before the storage, made at once: that page may be mapped already), and all pages
/// holding the first `bytes` are mapped writable in one call. A lap in a new process otherwise spends a page fault on every 4 KiB of its tables. The
/// contents do not change, and a system refusing either request leaves the memory as it was; memory already
/// mapped stays as it is.
void MapFreshStorage(void* first, std::size_t bytes, std::size_t held = 0);

/// The first of the ch::kCount values of the segment's row; raises 9 for a segment outside the table
/// or a table that is not shaped as a lap results table.
double* LapResultsRow(LapResultsTable& table, int32_t segment);
const double* LapResultsRow(const LapResultsTable& table, int32_t segment);

/// Frees storage allocated at the alignment it holds (the rooms of KeptLapRows).
struct FreeAligned {
  std::size_t alignment = alignof(double);
  void operator()(double* values) const noexcept;
};

/// Rows of a lap's results kept aside, one room for each segment's row. Starting a lap forgets every row
/// without clearing the rooms (a lap's table is written whole by PrepareLapResults; the rooms are written
/// only where a row is kept), so a row not kept since the start reads as none.
class KeptLapRows {
public:
  /// Room for segments 1 to `segmentCount`, none of them kept; a count below 0 raises 9. The storage is
  /// allocated only when it grows.
  void Start(int32_t segmentCount);
  /// Keeps the segment's row of the table (all ch::kCount values); raises 9 for a segment outside either.
  void Keep(int32_t segment, const LapResultsTable& results);
  /// Whether the segment's row has been kept since the start; raises 9 for a segment outside the rooms.
  bool Kept(int32_t segment) const;
  /// The value of channel `channel` of the segment's kept row; the row must be kept.
  double Value(int32_t channel, int32_t segment) const;
  /// Writes the segment's kept row back into the table's row; the row must be kept.
  void Restore(int32_t segment, LapResultsTable& results) const;

private:
  std::size_t Room(int32_t segment) const;
  int32_t count_ = 0;
  std::size_t capacity_ = 0;  ///< rows the storage holds
  /// Row by row, ch::kCount values each (uninitialised until kept); from a large page's size on, starting on a
  /// large page.
  std::unique_ptr<double[], FreeAligned> values_;
  std::vector<unsigned char> kept_;  ///< by segment (0 unused)
};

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
