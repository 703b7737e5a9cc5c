// Work split into consecutive chunks that run at once on worker threads (the process's pool,
// platform/WorkerPool.h). Each chunk writes only its own results, so that joining them in chunk
// order gives what one pass over the whole would.
#pragma once

#include "platform/WorkerPool.h"

namespace bksurface {

using platform::BackgroundWork;
using platform::ChunkCount;
using platform::ChunkStart;
using platform::RunChunks;
using platform::UsableProcessors;

}  // namespace bksurface
