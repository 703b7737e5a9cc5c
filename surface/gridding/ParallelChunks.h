// Work split into consecutive chunks that run at once on worker threads. Each chunk writes only
// its own results, so that joining them in chunk order gives what one pass over the whole would.
#pragma once

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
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

namespace detail {

/// Threads kept waiting for chunks, so that a run of chunks starts none of its own. A caller hands
/// out tickets for its job, works on the job itself, then takes back the tickets no worker took and
/// waits for the workers that did. The job's work must claim its pieces itself (workers that come
/// late find nothing left), so it ends even when no worker ever comes.
class ChunkWorkers {
public:
  struct Job {
    void (*run)(void*) = nullptr;
    void* context = nullptr;
    int32_t tickets = 0;  // not yet taken
    int32_t active = 0;   // workers on it
    std::condition_variable done;
  };

  /// The process's workers. They are never ended: they wait, idle, until the process ends.
  static ChunkWorkers& Shared() {
    static ChunkWorkers* const workers = new ChunkWorkers();
    return *workers;
  }

  /// Offers the job to `helpers` workers, starting more when too few are idle (as many as can be).
  void Post(Job& job, int32_t helpers) {
    std::lock_guard<std::mutex> lock(mutex_);
    jobs_.push_back(&job);
    job.tickets = helpers;
    for (int32_t more = helpers - idle_ - waiting_; more > 0; --more) {
      try {
        std::thread(&ChunkWorkers::Serve, this).detach();
        ++waiting_;
      } catch (const std::system_error&) {
        break;
      }
    }
    for (int32_t i = 0; i < helpers; ++i) wake_.notify_one();
  }

  /// Takes back the job's tickets no worker took and waits for the workers on it.
  void Finish(Job& job) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (job.tickets > 0) {
      jobs_.erase(std::find(jobs_.begin(), jobs_.end(), &job));
      job.tickets = 0;
    }
    job.done.wait(lock, [&] { return job.active == 0; });
  }

private:
  ChunkWorkers() = default;

  void Serve() {
    std::unique_lock<std::mutex> lock(mutex_);
    --waiting_;
    for (;;) {
      ++idle_;
      wake_.wait(lock, [&] { return !jobs_.empty(); });
      --idle_;
      Job& job = *jobs_.front();
      if (--job.tickets == 0) jobs_.pop_front();
      ++job.active;
      lock.unlock();
      job.run(job.context);
      lock.lock();
      if (--job.active == 0 && job.tickets == 0) job.done.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job*> jobs_;  // a job stays listed while it has tickets
  int32_t idle_ = 0;       // workers waiting for a job
  int32_t waiting_ = 0;    // workers started that have not yet begun to wait
};

}  // namespace detail

/// Runs work(c) for every chunk c from 0 to chunks - 1, on this thread and up to chunks - 1 workers
/// (fewer when no more can be had: the chunks go to the threads that came). After all have ended,
/// the exception of the lowest chunk that threw is raised again.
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
  detail::ChunkWorkers& workers = detail::ChunkWorkers::Shared();
  detail::ChunkWorkers::Job job;
  job.run = [](void* context) { (*static_cast<const Run*>(context))(); };
  job.context = const_cast<void*>(static_cast<const void*>(&run));
  workers.Post(job, chunks - 1);
  run();
  workers.Finish(job);
  for (const std::exception_ptr& e : errors)
    if (e) std::rethrow_exception(e);
}

/// Work handed to a worker thread at once and waited for later, while the caller goes on with
/// other work. Wait runs it on the caller when no worker has taken it (so it ends even when no
/// worker ever comes), then raises again what it raised. Destroyed before a Wait, it is dropped
/// where no worker has begun it, waited for where one has, and what it raised is dropped. The
/// work may itself run chunks.
class BackgroundWork {
public:
  explicit BackgroundWork(std::function<void()> work) : work_(std::move(work)) {
    job_.run = [](void* self) { static_cast<BackgroundWork*>(self)->Claim(); };
    job_.context = this;
    detail::ChunkWorkers::Shared().Post(job_, 1);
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
    detail::ChunkWorkers::Shared().Finish(job_);
    Claim();
    finished_ = true;
  }

  std::function<void()> work_;
  detail::ChunkWorkers::Job job_;
  std::atomic<bool> claimed_{false};
  std::exception_ptr error_;
  bool finished_ = false;
};

}  // namespace bksurface
