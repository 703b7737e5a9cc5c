// ResultsView: a read-only look at a table of results held elsewhere: one row of channel values per
// state (track segment of a lap, state of a sweep), rows one after the other in one block of doubles.
// The export reads results only through it, so any table that keeps its states as rows (the lap's
// results table, results state 0) plugs onto the export without a copy.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/SafeArray.h"

namespace velmora {

class ResultsView {
public:
  /// An empty view: no states.
  ResultsView() = default;
  /// Rows of values laid one after the other: `firstRow` points at the value of channel `firstChannel`
  /// in state 1, a row holds `channelCount` channels and the next state begins `rowStride` doubles on.
  ResultsView(const double* firstRow, std::size_t rowStride, int32_t firstChannel, int32_t channelCount,
              int32_t stateCount) noexcept;
  /// Rows of the built-in channels, channel 1 first, `channelCount` doubles per row and nothing between
  /// them (a lap's table of 298 channels per segment).
  static ResultsView OfRows(const double* rows, int32_t channelCount, int32_t stateCount) noexcept {
    return ResultsView(rows, static_cast<std::size_t>(channelCount), 1, channelCount, stateCount);
  }
  /// A 2-D table indexed by channel first and state second (results state 0): its channels as they are
  /// bounded, its states 1 to the upper bound (a state 0 is passed over). A table of another rank, or
  /// one whose states begin above 1, has no states.
  static ResultsView Of(const platform::DoubleArray& table) noexcept;

  /// Number of states (1 to StateCount).
  int32_t StateCount() const noexcept { return stateCount_; }
  /// Whether the rows hold a value of the channel.
  bool HasChannel(int32_t channel) const noexcept {
    return channel >= firstChannel_ && static_cast<int64_t>(channel) < static_cast<int64_t>(firstChannel_) + channelCount_;
  }
  /// The value of a channel in a state (1 to StateCount), unchecked: the caller checked both once.
  double At(int32_t channel, int32_t state) const noexcept {
    return firstRow_[static_cast<std::size_t>(state - 1) * rowStride_ + static_cast<std::size_t>(channel - firstChannel_)];
  }
  /// The row of a state (1 to StateCount), addressed by channel through Value.
  const double* Row(int32_t state) const noexcept { return firstRow_ + static_cast<std::size_t>(state - 1) * rowStride_; }
  /// A channel's value in a row that Row gave.
  double Value(const double* row, int32_t channel) const noexcept {
    return row[static_cast<std::size_t>(channel - firstChannel_)];
  }

private:
  const double* firstRow_ = nullptr;
  std::size_t rowStride_ = 0;
  int32_t firstChannel_ = 1;
  int32_t channelCount_ = 0;
  int32_t stateCount_ = 0;
};

inline ResultsView::ResultsView(const double* firstRow, std::size_t rowStride, int32_t firstChannel,
                                int32_t channelCount, int32_t stateCount) noexcept
    : firstRow_(firstRow),
      rowStride_(rowStride),
      firstChannel_(firstChannel),
      channelCount_(channelCount < 0 ? 0 : channelCount),
      stateCount_(firstRow == nullptr || stateCount < 0 || channelCount <= 0 ? 0 : stateCount) {}

inline ResultsView ResultsView::Of(const platform::DoubleArray& table) noexcept {
  if (table.Rank() != 2 || table.empty()) return ResultsView();
  const int32_t firstState = table.LBound(2);
  const int32_t lastState = table.UBound(2);
  if (firstState > 1 || lastState < 1) return ResultsView();
  const int32_t firstChannel = table.LBound(1);
  const double* row1 = table.data() + table.OffsetUnchecked(firstChannel, 1);
  return ResultsView(row1, static_cast<std::size_t>(table.Count(1)), firstChannel, table.Count(1), lastState);
}

}  // namespace velmora
