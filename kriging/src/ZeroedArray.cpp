// Zeroed storage of the system matrix: fresh mappings for large arrays, the heap for small ones.
#include "kriging/ZeroedArray.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <mutex>

namespace kriging {

namespace {

// From this size an array gets a mapping of its own: below it the heap's zeroing costs less than
// the mapping's system calls.
constexpr std::size_t kMappedBytes = std::size_t{4} << 20;
// The transparent huge page size of x86-64 and the alignment that lets them back the array.
constexpr std::size_t kHugePage = std::size_t{2} << 20;

// The mapping the last large array released, kept for the next array that is overwritten whole.
struct KeptMapping {
  void* mapping = nullptr;
  std::size_t mappedBytes = 0;
};
std::mutex g_keptMutex;
KeptMapping g_kept;

// The start of a mapping's 2 MiB-aligned array.
double* AlignedStart(void* mapping) {
  const auto address = reinterpret_cast<std::uintptr_t>(mapping);
  return reinterpret_cast<double*>((address + kHugePage - 1) / kHugePage * kHugePage);
}

// The bytes of the mapping for an array of `bytes`: a huge page's worth more than the array
// rounded up to huge pages, so that an aligned start fits; 0 when that overflows.
std::size_t MappedBytesFor(std::size_t bytes) {
  const std::size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
  if (rounded > std::numeric_limits<std::size_t>::max() - kHugePage) return 0;
  return rounded + kHugePage;
}

}  // namespace

bool ZeroedArray::ResetForOverwrite(std::size_t count) {
  Release();
  if (count != 0 && count <= std::numeric_limits<std::size_t>::max() / sizeof(double) &&
      count * sizeof(double) >= kMappedBytes) {
    const std::size_t needed = MappedBytesFor(count * sizeof(double));
    KeptMapping taken;
    {
      const std::lock_guard<std::mutex> lock(g_keptMutex);
      // Not one much larger than needed, whose touched pages the array would hold for nothing.
      if (needed != 0 && g_kept.mapping != nullptr && g_kept.mappedBytes >= needed &&
          g_kept.mappedBytes / 2 <= needed) {
        std::swap(taken, g_kept);
      }
    }
    if (taken.mapping != nullptr) {
      mapping_ = taken.mapping;
      mappedBytes_ = taken.mappedBytes;
      data_ = AlignedStart(taken.mapping);
      size_ = count;
      holdsZeros_ = false;
      return true;
    }
  }
  return Reset(count);
}

bool ZeroedArray::Reset(std::size_t count) {
  Release();
  if (count == 0) return true;
  if (count > std::numeric_limits<std::size_t>::max() / sizeof(double)) return false;
  const std::size_t bytes = count * sizeof(double);
  if (bytes < kMappedBytes) {
    data_ = static_cast<double*>(std::calloc(count, sizeof(double)));
    if (data_ == nullptr) return false;
    size_ = count;
    return true;
  }
  // The mapping is kept whole and unmapped whole.
  const std::size_t mapped = MappedBytesFor(bytes);
  if (mapped == 0) return false;
  void* mapping = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapping == MAP_FAILED) return false;
  double* const aligned = AlignedStart(mapping);
#ifdef MADV_HUGEPAGE
  // Advice only: where the system refuses it the array lies in ordinary pages.
  madvise(aligned, mapped - kHugePage, MADV_HUGEPAGE);
#endif
  mapping_ = mapping;
  mappedBytes_ = mapped;
  data_ = aligned;
  size_ = count;
  return true;
}

void ZeroedArray::Release() {
  if (mapping_ != nullptr) {
#ifdef MADV_FREE
    // Kept with its contents until the system needs the memory, which then takes the pages back
    // (they come back zeroed, and the next owner overwrites them all the same).
    madvise(AlignedStart(mapping_), mappedBytes_ - kHugePage, MADV_FREE);
#endif
    KeptMapping released{mapping_, mappedBytes_};
    {
      const std::lock_guard<std::mutex> lock(g_keptMutex);
      std::swap(released, g_kept);
    }
    if (released.mapping != nullptr) munmap(released.mapping, released.mappedBytes);
  } else {
    std::free(data_);
  }
  mapping_ = nullptr;
  mappedBytes_ = 0;
  data_ = nullptr;
  size_ = 0;
  holdsZeros_ = true;
}

}  // namespace kriging
