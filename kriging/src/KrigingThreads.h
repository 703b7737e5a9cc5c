// Work shared out to threads: a count of threads fitted to the work and the processors, and a run
// of one body on the calling thread and on that many workers less one. The bodies take their
// pieces of the work from a shared counter, so that any number of them gets through all of it.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <mutex>

namespace kriging {

/// Processors this process may run on (at least 1).
std::int32_t UsableProcessors();

/// Threads for `work` units when each thread should have at least `leastPerThread` of them: from
/// 1 to the usable processors.
std::int32_t ThreadsFor(double work, double leastPerThread);

namespace detail {

/// Threads kept waiting (asleep) for work, started as runs ask for more than wait idle; they are
/// never ended. A run offers tickets for its job, works on it itself, then takes back the tickets
/// no worker took and waits only for the workers that took one: on a busy machine a worker that
/// the scheduler has not yet run holds up nothing.
class WorkerPool {
public:
  struct Job {
    void (*run)(void*) = nullptr;
    void* context = nullptr;
    std::int32_t tickets = 0;  // offered and not yet taken
    std::int32_t active = 0;   // workers on the job
    std::condition_variable done;
  };

  /// The process's pool.
  static WorkerPool& Shared();
  /// Offers the job to `helpers` workers, starting more where too few wait (as many as can be).
  void Post(Job& job, std::int32_t helpers);
  /// Takes back the job's untaken tickets and waits for the workers on it.
  void Finish(Job& job);

private:
  WorkerPool() = default;
  void Serve();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job*> jobs_;     // jobs with tickets left
  std::int32_t waiting_ = 0;  // workers idle or about to be
};

}  // namespace detail

/// Runs body() on the calling thread and on up to threads - 1 workers (those that come while
/// there is work; fewer where no more threads can be started), and returns once every body that
/// began has ended. Where bodies raise, the first exception caught is raised again then.
template <class Body>
void RunOnThreads(std::int32_t threads, Body&& body) {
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

}  // namespace kriging
