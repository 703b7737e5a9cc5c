// Work shared out to threads: a count of threads fitted to the work and the processors, and a run
// of one body on the calling thread and on that many workers less one (the process's pool,
// platform/WorkerPool.h). The bodies take their pieces of the work from a shared counter, so that
// any number of them gets through all of it.
#pragma once

#include <cstdint>

#include "platform/WorkerPool.h"

namespace kriging {

using platform::RunOnThreads;
using platform::UsableProcessors;

/// Threads for `work` units when each thread should have at least `leastPerThread` of them: from
/// 1 to the usable processors.
std::int32_t ThreadsFor(double work, double leastPerThread);

}  // namespace kriging
