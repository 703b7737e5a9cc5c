// Work shared out to threads started for it: a count of threads fitted to the work and the
// processors, and a run of one body on that many threads. The bodies take their pieces of the
// work from a shared counter, so that any number of them gets through all of it.
#pragma once

#include <cstdint>
#include <exception>
#include <system_error>
#include <thread>
#include <vector>

namespace kriging {

/// Processors this process may run on (at least 1).
std::int32_t UsableProcessors();

/// Threads for `work` units when each thread should have at least `leastPerThread` of them: from
/// 1 to the usable processors.
std::int32_t ThreadsFor(double work, double leastPerThread);

/// Runs body() on the calling thread and on threads - 1 new threads (fewer when no more can be
/// started) and waits for all of them. Where bodies raise, the first exception caught is raised
/// again once all have ended.
template <class Body>
void RunOnThreads(std::int32_t threads, Body&& body) {
  std::exception_ptr error;
  std::vector<std::thread> started;
  std::vector<std::exception_ptr> errors(threads > 1 ? static_cast<std::size_t>(threads - 1) : 0);
  for (std::int32_t t = 1; t < threads; ++t) {
    try {
      started.emplace_back([&body, &errors, t] {
        try {
          body();
        } catch (...) {
          errors[static_cast<std::size_t>(t - 1)] = std::current_exception();
        }
      });
    } catch (const std::system_error&) {
      break;
    }
  }
  try {
    body();
  } catch (...) {
    error = std::current_exception();
  }
  for (std::thread& thread : started) thread.join();
  for (const std::exception_ptr& e : errors) {
    if (!error && e) error = e;
  }
  if (error) std::rethrow_exception(error);
}

}  // namespace kriging
