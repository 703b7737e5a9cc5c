// Thread counts of the kriging engine's shared work.
#include "KrigingThreads.h"

#include <sched.h>

#include <algorithm>
#include <cmath>

namespace kriging {

std::int32_t UsableProcessors() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
  return static_cast<std::int32_t>(std::max(1u, std::thread::hardware_concurrency()));
}

std::int32_t ThreadsFor(double work, double leastPerThread) {
  const double byWork = leastPerThread > 0.0 ? std::floor(work / leastPerThread) : 1.0;
  const auto processors = static_cast<double>(UsableProcessors());
  // A NaN compares false: one thread.
  if (!(byWork > 1.0)) return 1;
  return static_cast<std::int32_t>(std::min(byWork, processors));
}

}  // namespace kriging
