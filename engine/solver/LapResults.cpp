// The lap results table and the row copy between it and a state row.
#include "solver/LapResults.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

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

/// The size of a large page [bytes]: storage of this size or more is mapped in large pages where it can be.
constexpr std::size_t kLargePage = std::size_t{2} << 20;

/// The bytes the allocator keeps with a block it maps on its own, before and after it (a bound).
constexpr std::size_t kAllocationHeader = 32;

/// The bytes to hold for storage of `bytes` that starts on a large page: to the end of its last large page where
/// that page would be a quarter full or more. Mapping a large page costs the system about as much as mapping a
/// hundred small ones.
std::size_t LargePageHolding(std::size_t bytes) {
  const std::size_t whole = bytes / kLargePage * kLargePage;
  return bytes - whole >= kLargePage / 4 ? whole + kLargePage : bytes;
}

std::size_t TableValues(int32_t segmentCount) {
  return static_cast<std::size_t>(ch::kCount) * static_cast<std::size_t>(segmentCount);
}

}  // namespace

void MapFreshStorage(void* first, std::size_t bytes, std::size_t held) {
#if defined(__linux__)
#if !defined(MADV_POPULATE_WRITE)
  constexpr int MADV_POPULATE_WRITE = 23;
#endif
#if !defined(MADV_COLLAPSE)
  constexpr int MADV_COLLAPSE = 25;
#endif
  const long systemPage = sysconf(_SC_PAGESIZE);
  if (first == nullptr || systemPage <= 0) return;
  const auto page = static_cast<std::uintptr_t>(systemPage);
  const auto begin = reinterpret_cast<std::uintptr_t>(first);
  const auto down = [](std::uintptr_t at, std::uintptr_t unit) { return at / unit * unit; };
  const auto up = [](std::uintptr_t at, std::uintptr_t unit) { return (at + unit - 1) / unit * unit; };
  // The system pages holding any of the storage are mapped with it: the large pages within them.
  const std::uintptr_t pagesBegin = down(begin, page);
  const std::uintptr_t largeBegin = up(pagesBegin, kLargePage);
  const std::uintptr_t largeEnd = down(up(begin + std::max(bytes, held), page), kLargePage);
  if (largeEnd > largeBegin) {
    (void)madvise(reinterpret_cast<void*>(largeBegin), largeEnd - largeBegin, MADV_HUGEPAGE);
    // A large page that starts before the storage, in its first system page, may have that page mapped already
    // (the allocator's header before the storage): the system then maps the rest of it in small pages unless the
    // large page is made at once.
    if (largeBegin < begin) (void)madvise(reinterpret_cast<void*>(largeBegin), kLargePage, MADV_COLLAPSE);
  }
  const std::uintptr_t pagesEnd = up(begin + bytes, page);
  if (pagesEnd > pagesBegin)
    (void)madvise(reinterpret_cast<void*>(pagesBegin), pagesEnd - pagesBegin, MADV_POPULATE_WRITE);
#else
  (void)first;
  (void)bytes;
  (void)held;
#endif
}

void PrepareLapResults(LapResultsTable& table, int32_t segmentCount) {
  if (segmentCount < 0) platform::RaiseSubscriptOutOfRange();
  const std::size_t values = TableValues(segmentCount);
  if (table.size() < values && values * sizeof(double) >= kLargePage) {
    // New storage mapped whole before the table's shaping zeroes it, held to the end of its last large page: the
    // allocator maps a block this large on its own, a header before it and its length in whole system pages,
    // and the system starts a mapping of whole large pages on a large page. So the block asked is a header
    // short of whole large pages, and its large pages begin in the system page the table starts in.
    const std::size_t held = (values * sizeof(double) + kAllocationHeader + kLargePage - 1) / kLargePage * kLargePage;
    std::vector<double> storage;
    storage.reserve((held - kAllocationHeader) / sizeof(double));
    MapFreshStorage(storage.data(), values * sizeof(double), storage.capacity() * sizeof(double));
    table = LapResultsTable::FromVector(std::move(storage));
  }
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
    // Not value-initialised: a room is read only once its row is kept. From a large page's size on, the rooms
    // start on a large page and are held to the end of their last one where it would be a quarter full or
    // more, so that their large pages are as many as they fill; the rooms are mapped at once (a lap keeps
    // nearly every forward row), a part past the last large page held in small pages.
    const std::size_t bytes = TableValues(segmentCount) * sizeof(double);
    FreeAligned free;
    std::size_t held = bytes;
    if (bytes >= kLargePage) {
      free.alignment = kLargePage;
      held = LargePageHolding(bytes);
    }
    values_.reset();
    values_ = std::unique_ptr<double[], FreeAligned>(
        static_cast<double*>(::operator new(held, std::align_val_t{free.alignment})), free);
    MapFreshStorage(values_.get(), bytes, held);
    capacity_ = rows;
  }
  count_ = segmentCount;
  kept_.assign(rows + 1, 0);
}

void FreeAligned::operator()(double* values) const noexcept {
  ::operator delete(values, std::align_val_t{alignment});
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
