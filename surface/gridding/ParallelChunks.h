// Work split into consecutive chunks that run at once on worker threads. Each chunk writes only
// its own results, so that joining them in chunk order gives what one pass over the whole would.
#pragma once

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <exception>
#include <system_error>
#include <thread>
#include <vector>

namespace bksurface {

/// Processors this thread may run on.
inline int32_t UsableProcessors() noexcept {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
  return static_cast<int32_t>(std::max(1u, std::thread::hardware_concurrency()));
}

/// The number of chunks for `items` items of at least `leastPerChunk` each, at most `most` and no
/// more than the usable processors; at least 1.
inline int32_t ChunkCount(int64_t items, int64_t leastPerChunk, int32_t most) noexcept {
  const int64_t byItems = leastPerChunk > 0 ? items / leastPerChunk : 1;
  return static_cast<int32_t>(std::clamp<int64_t>(std::min<int64_t>({byItems, most, UsableProcessors()}), 1, most));
}

/// The first item of chunk c of `chunks` over `items` items (c == chunks gives `items`).
inline int64_t ChunkStart(int64_t items, int32_t chunks, int32_t c) noexcept { return items * c / chunks; }

/// Runs work(c) for every chunk c from 0 to chunks - 1, on this thread and up to chunks - 1 workers
/// (fewer when no more can be started: the chunks go to the threads that did). After all have
/// ended, the exception of the lowest chunk that threw is raised again.
template <class Work>
void RunChunks(int32_t chunks, Work&& work) {
  if (chunks <= 1) {
    if (chunks == 1) work(0);
    return;
  }
  std::vector<std::exception_ptr> errors(static_cast<std::size_t>(chunks));
  std::atomic<int32_t> next{0};
  const auto run = [&] {
    for (int32_t c; (c = next.fetch_add(1, std::memory_order_relaxed)) < chunks;) {
      try {
        work(c);
      } catch (...) {
        errors[static_cast<std::size_t>(c)] = std::current_exception();
      }
    }
  };
  std::vector<std::thread> workers;
  workers.reserve(static_cast<std::size_t>(chunks - 1));
  for (int32_t t = 0; t + 1 < chunks; ++t) {
    try {
      workers.emplace_back(run);
    } catch (const std::system_error&) {
      break;
    }
  }
  run();
  for (std::thread& t : workers) t.join();
  for (const std::exception_ptr& e : errors)
    if (e) std::rethrow_exception(e);
}

}  // namespace bksurface
