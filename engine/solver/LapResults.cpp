// The lap results table and the row copy between it and a state row.
#include "solver/LapResults.h"

#include <algorithm>
#include <cstddef>

namespace velmora {

namespace {

/// The upper bound of a state row: its last channel.
constexpr int32_t kRowUpper = static_cast<int32_t>(std::tuple_size_v<StateRow>) - 1;
static_assert(kRowUpper == ch::kCount, "a state row holds every built-in channel");

/// Whether the table has the shape of a lap results table and holds the segment's row.
bool HoldsRow(const LapResultsTable& table, int32_t segment) {
  return table.Rank() == 2 && table.LBound(1) == 1 && table.UBound(1) == ch::kCount &&
         table.Contains(1, segment);
}

}  // namespace

void PrepareLapResults(LapResultsTable& table, int32_t segmentCount) {
  if (segmentCount < 0) platform::RaiseSubscriptOutOfRange();
  table.ReDim(platform::Bounds{1, ch::kCount}, platform::Bounds{1, segmentCount});
}

double* LapResultsRow(LapResultsTable& table, int32_t segment) {
  if (!HoldsRow(table, segment)) platform::RaiseSubscriptOutOfRange();
  return table.data() + table.OffsetUnchecked(1, segment);
}

const double* LapResultsRow(const LapResultsTable& table, int32_t segment) {
  if (!HoldsRow(table, segment)) platform::RaiseSubscriptOutOfRange();
  return table.data() + table.OffsetUnchecked(1, segment);
}

void KeptLapRows::Start(int32_t segmentCount) {
  if (segmentCount < 0) platform::RaiseSubscriptOutOfRange();
  const auto rows = static_cast<std::size_t>(segmentCount);
  if (rows > capacity_) {
    // Not value-initialised: a room is read only once its row is kept.
    values_.reset(new double[rows * static_cast<std::size_t>(ch::kCount)]);
    capacity_ = rows;
  }
  count_ = segmentCount;
  kept_.assign(rows + 1, 0);
}

std::size_t KeptLapRows::Room(int32_t segment) const {
  if (segment < 1 || segment > count_) platform::RaiseSubscriptOutOfRange();
  return static_cast<std::size_t>(segment - 1) * static_cast<std::size_t>(ch::kCount);
}

void KeptLapRows::Keep(int32_t segment, const LapResultsTable& results) {
  const double* from = LapResultsRow(results, segment);
  std::copy(from, from + ch::kCount, values_.get() + Room(segment));
  kept_[static_cast<std::size_t>(segment)] = 1;
}

bool KeptLapRows::Kept(int32_t segment) const {
  Room(segment);
  return kept_[static_cast<std::size_t>(segment)] != 0;
}

double KeptLapRows::Value(int32_t channel, int32_t segment) const {
  if (channel < 1 || channel > ch::kCount || !Kept(segment)) platform::RaiseSubscriptOutOfRange();
  return values_[Room(segment) + static_cast<std::size_t>(channel - 1)];
}

void KeptLapRows::Restore(int32_t segment, LapResultsTable& results) const {
  if (!Kept(segment)) platform::RaiseSubscriptOutOfRange();
  const double* from = values_.get() + Room(segment);
  std::copy(from, from + ch::kCount, LapResultsRow(results, segment));
}

namespace Lap {

int32_t CopyResultsRow(int32_t anMode, StateRow& row, LapResultsTable& table, int32_t anSegment) {
  if (anMode == eCopyRowToTable) {
    double* target = LapResultsRow(table, anSegment);
    std::copy(row.begin() + 1, row.end(), target);
  } else if (anMode == eCopyTableToRow) {
    const double* source = LapResultsRow(table, anSegment);
    std::copy(source, source + kRowUpper, row.begin() + 1);
  }
  return kRowUpper;
}

}  // namespace Lap

}  // namespace velmora
