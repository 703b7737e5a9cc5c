// Thread counts of the kriging engine's shared work.
#include "KrigingThreads.h"

#include <algorithm>
#include <cmath>

namespace kriging {

std::int32_t ThreadsFor(double work, double leastPerThread) {
  const double byWork = leastPerThread > 0.0 ? std::floor(work / leastPerThread) : 1.0;
  const auto processors = static_cast<double>(UsableProcessors());
  // A NaN compares false: one thread.
  if (!(byWork > 1.0)) return 1;
  return static_cast<std::int32_t>(std::min(byWork, processors));
}

}  // namespace kriging
