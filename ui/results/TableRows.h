// Which result states and channels the table view shows: at most 10000 rows spread evenly over the
// states, and the channels marked shown in ascending engine index. No GUI toolkit here.
#pragma once

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "results/COutputChannels.h"

namespace velmoraui {

/// The most rows the table view fills, however many states a run has.
inline constexpr int32_t kTableMaxRows = 10000;

/// The number of rows shown for `states` result states.
inline int32_t TableRowCount(int32_t states) noexcept {
  return states <= 0 ? 0 : (states < kTableMaxRows ? states : kTableMaxRows);
}

/// The state shown on row `row` (1 to TableRowCount): the row itself up to 10000 states, else
/// floor(row * (states / 10000)), the quotient formed first.
inline int32_t TableStateOfRow(int32_t row, int32_t states) noexcept {
  if (states <= kTableMaxRows) return row;
  const double q = static_cast<double>(states) / kTableMaxRows;
  return static_cast<int32_t>(std::floor(row * q));
}

/// The channels whose Status is -1, in ascending engine index.
std::vector<std::shared_ptr<COutputChannel>> ShownChannelsByIndex(const COutputChannels& channels);

}  // namespace velmoraui
