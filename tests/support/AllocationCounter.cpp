// The program's operator new and delete: malloc and free, with a count and the largest block.
#include "AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace allocation_counter {
namespace {

std::atomic<std::size_t> gCount{0};
std::atomic<std::size_t> gLargest{0};

// The blocks are taken and released behind functions of their own, so that the compiler never sees a
// release by free of memory it thinks came from new.
[[gnu::noinline]] void* Take(std::size_t size) {
  gCount.fetch_add(1, std::memory_order_relaxed);
  std::size_t seen = gLargest.load(std::memory_order_relaxed);
  while (size > seen && !gLargest.compare_exchange_weak(seen, size, std::memory_order_relaxed)) {
  }
  if (void* p = std::malloc(size != 0 ? size : 1)) return p;
  throw std::bad_alloc();
}
[[gnu::noinline]] void Release(void* p) noexcept { std::free(p); }

}  // namespace

std::size_t Count() noexcept { return gCount.load(std::memory_order_relaxed); }
std::size_t Largest() noexcept { return gLargest.load(std::memory_order_relaxed); }
void ResetLargest() noexcept { gLargest.store(0, std::memory_order_relaxed); }

}  // namespace allocation_counter

void* operator new(std::size_t size) { return allocation_counter::Take(size); }
void* operator new[](std::size_t size) { return allocation_counter::Take(size); }
void operator delete(void* p) noexcept { allocation_counter::Release(p); }
void operator delete[](void* p) noexcept { allocation_counter::Release(p); }
void operator delete(void* p, std::size_t) noexcept { allocation_counter::Release(p); }
void operator delete[](void* p, std::size_t) noexcept { allocation_counter::Release(p); }
