// Thread counts of the kriging engine's shared work, the hold of a run's calling thread on its
// processor, and the wait for a run's pieces.
#include "KrigingThreads.h"

#include <sched.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace kriging {

namespace {

// Pauses before the wait starts yielding: about the time of one run of columns.
constexpr int kSpinsBeforeYield = 4096;

inline void Pause() {
#if defined(__x86_64__) || defined(__i386__)
  _mm_pause();
#endif
}

}  // namespace

std::int32_t ThreadsFor(double work, double leastPerThread) {
  const double byWork = leastPerThread > 0.0 ? std::floor(work / leastPerThread) : 1.0;
  const auto processors = static_cast<double>(UsableProcessors());
  // A NaN compares false: one thread.
  if (!(byWork > 1.0)) return 1;
  return static_cast<std::int32_t>(std::min(byWork, processors));
}

ProcessorHold::ProcessorHold() {
  static_assert(sizeof(cpu_set_t) <= sizeof saved_);
  cpu_set_t saved;
  if (sched_getaffinity(0, sizeof saved, &saved) != 0) return;
  const int processor = sched_getcpu();
  if (processor < 0 || processor >= CPU_SETSIZE || !CPU_ISSET(processor, &saved)) return;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(processor, &one);
  if (sched_setaffinity(0, sizeof one, &one) != 0) return;
  std::memcpy(saved_, &saved, sizeof saved);
  held_ = true;
}

ProcessorHold::~ProcessorHold() {
  if (!held_) return;
  cpu_set_t saved;
  std::memcpy(&saved, saved_, sizeof saved);
  sched_setaffinity(0, sizeof saved, &saved);
}

void AwaitCount(const std::atomic<std::size_t>& finished, std::size_t count) {
  for (int spin = 0; finished.load(std::memory_order_acquire) < count; ++spin) {
    if (spin < kSpinsBeforeYield) {
      Pause();
    } else {
      std::this_thread::yield();
    }
  }
}

}  // namespace kriging
