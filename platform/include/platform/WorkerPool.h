// Work shared out to worker threads: the processors this process may run on, chunks of consecutive items run at
// once, one body run on several threads, and work handed to a worker while the caller goes on. The workers
// are one pool of the process, started as runs ask for more than wait idle and never ended; a run offers
// tickets for its job, works on it itself, then takes back the tickets no worker took and waits only for the
// workers that took one, so that on a busy machine a worker the scheduler has not yet run holds nothing up,
// and a run inside a worker's job (a pool's work nested in another's) starts the workers it needs.
#pragma once

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

namespace platform {

/// Processors this process may run on (at least 1).
int32_t UsableProcessors() noexcept;

/// The number of chunks for `items` items of at least `leastPerChunk` each, at most `most` and no more than
/// the usable processors; at least 1.
inline int32_t ChunkCount(int64_t items, int64_t leastPerChunk, int32_t most) noexcept {
  const int64_t byItems = leastPerChunk > 0 ? items / leastPerChunk : 1;
  return static_cast<int32_t>(std::clamp<int64_t>(std::min<int64_t>({byItems, most, UsableProcessors()}), 1, most));
}

/// The first item of chunk c of `chunks` over `items` items (c == chunks gives `items`).
inline int64_t ChunkStart(int64_t items, int32_t chunks, int32_t c) noexcept { return items * c / chunks; }

namespace detail {

/// The process's workers. A job's work must claim its pieces itself (workers that come late find nothing
/// left), so that it ends even when no worker ever comes.
class WorkerPool {
public:
  struct Job {
    void (*run)(void*) = nullptr;
    void* context = nullptr;
    int32_t tickets = 0;  // offered and not yet taken
    int32_t active = 0;   // workers on the job
    std::condition_variable done;
  };

  /// The process's pool (never destroyed: its workers wait in it until the process ends).
  static WorkerPool& Shared();
  /// Offers the job to `helpers` workers, starting more where too few are idle (as many as can be).
  void Post(Job& job, int32_t helpers);
  /// Takes back the job's tickets no worker took and waits for the workers on it.
  void Finish(Job& job);

private:
  WorkerPool() = default;
  void Serve();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job*> jobs_;  // a job stays listed while it has tickets
  int32_t idle_ = 0;       // workers waiting for a job
  int32_t waiting_ = 0;    // workers started that have not yet begun to wait
};

}  // namespace detail

/// Runs work(c) for every chunk c from 0 to chunks - 1, on this thread and up to chunks - 1 workers (fewer
/// when no more can be had: the chunks go to the threads that came). After all have ended, the exception of
/// the lowest chunk that threw is raised again.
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
  using Run = decltype(run);
  detail::WorkerPool& workers = detail::WorkerPool::Shared();
  detail::WorkerPool::Job job;
  job.run = [](void* context) { (*static_cast<const Run*>(context))(); };
  job.context = const_cast<void*>(static_cast<const void*>(&run));
  workers.Post(job, chunks - 1);
  run();
  workers.Finish(job);
  for (const std::exception_ptr& e : errors)
    if (e) std::rethrow_exception(e);
}

/// Runs body() on the calling thread and on up to threads - 1 workers (those that come while there is work;
/// fewer where no more threads can be started), and returns once every body that began has ended. The bodies
/// take their pieces of the work from a shared counter of their own, so that any number of them gets through
/// all of it. Where bodies raise, the first exception caught is raised again then.
template <class Body>
void RunOnThreads(int32_t threads, Body&& body) {
  if (threads <= 1) {
    body();
    return;
  }
  std::mutex errorMutex;
  std::exception_ptr error;
  auto guarded = [&] {
    try {
      body();
    } catch (...) {
      const std::lock_guard<std::mutex> lock(errorMutex);
      if (!error) error = std::current_exception();
    }
  };
  using Guarded = decltype(guarded);
  detail::WorkerPool::Job job;
  job.run = [](void* context) { (*static_cast<Guarded*>(context))(); };
  job.context = &guarded;
  detail::WorkerPool& pool = detail::WorkerPool::Shared();
  pool.Post(job, threads - 1);
  guarded();
  pool.Finish(job);
  if (error) std::rethrow_exception(error);
}

/// Work handed to a worker thread at once and waited for later, while the caller goes on with other work.
/// Wait runs it on the caller when no worker has taken it (so it ends even when no worker ever comes), then
/// raises again what it raised. Destroyed before a Wait, it is dropped where no worker has begun it, waited
/// for where one has, and what it raised is dropped. The work may itself run chunks.
class BackgroundWork {
public:
  explicit BackgroundWork(std::function<void()> work) : work_(std::move(work)) {
    job_.run = [](void* self) { static_cast<BackgroundWork*>(self)->Claim(); };
    job_.context = this;
    detail::WorkerPool::Shared().Post(job_, 1);
  }
  ~BackgroundWork() {
    // Taken first, so that a worker coming later finds nothing to run.
    claimed_.exchange(true, std::memory_order_acq_rel);
    Finish();
  }
  BackgroundWork(const BackgroundWork&) = delete;
  BackgroundWork& operator=(const BackgroundWork&) = delete;

  /// Waits for the work, running it here when no worker took it, and raises what it raised.
  void Wait() {
    Finish();
    if (error_) std::rethrow_exception(std::exchange(error_, nullptr));
  }

private:
  // Whoever comes first runs the work; the other finds it taken.
  void Claim() noexcept {
    if (claimed_.exchange(true, std::memory_order_acq_rel)) return;
    try {
      work_();
    } catch (...) {
      error_ = std::current_exception();
    }
  }
  void Finish() noexcept {
    if (finished_) return;
    detail::WorkerPool::Shared().Finish(job_);
    Claim();
    finished_ = true;
  }

  std::function<void()> work_;
  detail::WorkerPool::Job job_;
  std::atomic<bool> claimed_{false};
  std::exception_ptr error_;
  bool finished_ = false;
};

}  // namespace platform
