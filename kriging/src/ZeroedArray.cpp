// Zeroed storage of the system matrix: fresh mappings for large arrays, the heap for small ones.
#include "kriging/ZeroedArray.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <limits>

namespace kriging {

namespace {

// From this size an array gets a mapping of its own: below it the heap's zeroing costs less than
// the mapping's system calls.
constexpr std::size_t kMappedBytes = std::size_t{4} << 20;
// The transparent huge page size of x86-64 and the alignment that lets them back the array.
constexpr std::size_t kHugePage = std::size_t{2} << 20;

}  // namespace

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
  // A huge page's worth more than the array, so that an aligned start fits; the mapping is kept
  // whole and unmapped whole.
  const std::size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
  if (rounded > std::numeric_limits<std::size_t>::max() - kHugePage) return false;
  const std::size_t mapped = rounded + kHugePage;
  void* mapping = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapping == MAP_FAILED) return false;
  const auto address = reinterpret_cast<std::uintptr_t>(mapping);
  const std::uintptr_t aligned = (address + kHugePage - 1) / kHugePage * kHugePage;
#ifdef MADV_HUGEPAGE
  // Advice only: where the system refuses it the array lies in ordinary pages.
  madvise(reinterpret_cast<void*>(aligned), rounded, MADV_HUGEPAGE);
#endif
  mapping_ = mapping;
  mappedBytes_ = mapped;
  data_ = reinterpret_cast<double*>(aligned);
  size_ = count;
  return true;
}

void ZeroedArray::Release() {
  if (mapping_ != nullptr) {
    munmap(mapping_, mappedBytes_);
  } else {
    std::free(data_);
  }
  mapping_ = nullptr;
  mappedBytes_ = 0;
  data_ = nullptr;
  size_ = 0;
}

}  // namespace kriging
