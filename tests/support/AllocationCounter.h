// Counts the heap allocations of a test or benchmark program, to show that a hot path allocates
// nothing. It replaces the global operator new and delete, so include it in exactly one source file
// of a program.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace allocation_counter {

inline std::atomic<std::size_t> gCount{0};

/// Number of allocations so far in this program.
inline std::size_t Count() noexcept { return gCount.load(std::memory_order_relaxed); }

// The blocks are taken and released behind functions of their own, so that the compiler never sees a
// release by free of memory it thinks came from new.
[[gnu::noinline]] inline void* Take(std::size_t size) {
  gCount.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size != 0 ? size : 1)) return p;
  throw std::bad_alloc();
}
[[gnu::noinline]] inline void Release(void* p) noexcept { std::free(p); }

}  // namespace allocation_counter

void* operator new(std::size_t size) { return allocation_counter::Take(size); }
void* operator new[](std::size_t size) { return allocation_counter::Take(size); }
void operator delete(void* p) noexcept { allocation_counter::Release(p); }
void operator delete[](void* p) noexcept { allocation_counter::Release(p); }
void operator delete(void* p, std::size_t) noexcept { allocation_counter::Release(p); }
void operator delete[](void* p, std::size_t) noexcept { allocation_counter::Release(p); }
