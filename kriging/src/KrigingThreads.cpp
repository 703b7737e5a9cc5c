// Thread counts of the kriging engine's shared work and the pool of workers that runs it.
#include "KrigingThreads.h"

#include <sched.h>

#include <algorithm>
#include <cmath>
#include <system_error>
#include <thread>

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

namespace detail {

WorkerPool& WorkerPool::Shared() {
  // Never destroyed: its workers wait in it until the process ends.
  static WorkerPool* const pool = new WorkerPool();
  return *pool;
}

void WorkerPool::Post(Job& job, std::int32_t helpers) {
  const std::lock_guard<std::mutex> lock(mutex_);
  job.tickets = helpers;
  jobs_.push_back(&job);
  for (std::int32_t more = helpers - waiting_; more > 0; --more) {
    try {
      std::thread(&WorkerPool::Serve, this).detach();
      ++waiting_;
    } catch (const std::system_error&) {
      break;
    }
  }
  for (std::int32_t i = 0; i < helpers; ++i) wake_.notify_one();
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
  for (;;) {
    wake_.wait(lock, [&] { return !jobs_.empty(); });
    --waiting_;
    Job& job = *jobs_.front();
    if (--job.tickets == 0) jobs_.pop_front();
    ++job.active;
    lock.unlock();
    job.run(job.context);
    lock.lock();
    if (--job.active == 0 && job.tickets == 0) job.done.notify_all();
    ++waiting_;
  }
}

}  // namespace detail

}  // namespace kriging
