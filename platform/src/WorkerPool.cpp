// The process's pool of worker threads.
#include "platform/WorkerPool.h"

#include <sched.h>

#include <system_error>
#include <thread>

namespace platform {

// Counts the processors this process may use and runs jobs on detached, reusable threads. Post
// queues a job with one ticket for each helper, Serve takes a ticket and runs the job, and Finish
// withdraws the tickets left and waits for the workers still inside. The queue holds only the
// job's address, so the job must live until Finish returns.
int32_t UsableProcessors() noexcept {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
  return static_cast<int32_t>(std::max(1u, std::thread::hardware_concurrency()));
}

namespace detail {

WorkerPool& WorkerPool::Shared() {
  // The pool is never deleted, because its detached threads may still use it while the process
  // exits.
  static WorkerPool* const pool = new WorkerPool();
  return *pool;
}

void WorkerPool::Post(Job& job, int32_t helpers) {
  const std::lock_guard<std::mutex> lock(mutex_);
  jobs_.push_back(&job);
  job.tickets = helpers;
  // Started threads that have not reached Serve's loop count too: 4 helpers with 1 idle and 1
  // waiting start 2 more.
  for (int32_t more = helpers - idle_ - waiting_; more > 0; --more) {
    try {
      std::thread(&WorkerPool::Serve, this).detach();
      ++waiting_;
    } catch (const std::system_error&) {
      break;
    }
  }
  for (int32_t i = 0; i < helpers; ++i) wake_.notify_one();
}

void WorkerPool::Finish(Job& job) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (job.tickets > 0) {
    jobs_.erase(std::find(jobs_.begin(), jobs_.end(), &job));
    job.tickets = 0;
  }
  job.done.wait(lock, [&] { return job.active == 0; });
}

void WorkerPool::Serve() {
  std::unique_lock<std::mutex> lock(mutex_);
  --waiting_;
  for (;;) {
    ++idle_;
    wake_.wait(lock, [&] { return !jobs_.empty(); });
    --idle_;
    Job& job = *jobs_.front();
    if (--job.tickets == 0) jobs_.pop_front();
    ++job.active;
    // The job runs without the lock, so that other workers can take tickets meanwhile.
    lock.unlock();
    job.run(job.context);
    lock.lock();
    if (--job.active == 0 && job.tickets == 0) job.done.notify_all();
  }
}

}  // namespace detail

}  // namespace platform
