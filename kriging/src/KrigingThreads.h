// Work shared out to threads: a count of threads fitted to the work and the processors, and a run
// of one body on the calling thread and on that many workers less one (the process's pool,
// platform/WorkerPool.h). The bodies take their pieces of the work from a shared counter, so that
// any number of them gets through all of it.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <thread>

#include "platform/WorkerPool.h"

namespace kriging {

using platform::RunOnThreads;
using platform::UsableProcessors;

/// Threads for `work` units when each thread should have at least `leastPerThread` of them: from
/// 1 to the usable processors.
std::int32_t ThreadsFor(double work, double leastPerThread);

/// Holds the calling thread on the processor it runs on while the hold lives (where the system
/// lets it choose), then gives it back the processors it had. Threads started during a hold would
/// inherit the one processor: a hold must never span the start of a thread.
class ProcessorHold {
public:
  ProcessorHold();
  ~ProcessorHold();
  ProcessorHold(const ProcessorHold&) = delete;
  ProcessorHold& operator=(const ProcessorHold&) = delete;

private:
  bool held_ = false;
  alignas(8) unsigned char saved_[128] = {};  // the thread's processor set (a cpu_set_t) before the hold
};

/// Waits, without sleeping, until `finished` reaches `count`: a short while of pauses, then yields
/// of the processor that keep this thread runnable on it.
void AwaitCount(const std::atomic<std::size_t>& finished, std::size_t count);

/// Pieces 0 .. count - 1 taken perRun at a time by the threads of one run.
class SharedPieces {
public:
  SharedPieces(std::size_t count, std::size_t perRun) : count_(count), perRun_(perRun < 1 ? 1 : perRun) {}

  /// Takes runs of pieces until none is left, calling run(first, end) for each.
  template <class Run>
  void Take(Run&& run) {
    for (;;) {
      const std::size_t first = next_.fetch_add(perRun_, std::memory_order_relaxed);
      if (first >= count_) return;
      const std::size_t end = count_ - first < perRun_ ? count_ : first + perRun_;
      try {
        run(first, end);
      } catch (...) {
        // Counted all the same, so that no wait for the pieces outlasts the run that raised.
        finished_.fetch_add(end - first, std::memory_order_release);
        throw;
      }
      finished_.fetch_add(end - first, std::memory_order_release);
    }
  }
  /// Waits without sleeping until every piece is done; their writes are visible afterwards.
  void Await() const { AwaitCount(finished_, count_); }

private:
  const std::size_t count_;
  const std::size_t perRun_;
  std::atomic<std::size_t> next_{0};
  std::atomic<std::size_t> finished_{0};
};

/// Runs body(slot, caller) on `threads` threads as RunOnThreads does: slot from 0 to threads - 1
/// names the thread, caller is true on the calling thread alone. Where there are other threads,
/// the calling thread is held on its processor from the start of its body (the workers are
/// started by then) until every body has ended, and the bodies are to wait for their pieces
/// without sleeping (SharedPieces::Await). On a busy machine a thread that sleeps, however
/// briefly, leaves its processor idle, the scheduler's balancing moves a waiting task onto it or
/// the thread onto another processor, and it comes back to share a processor with another task
/// through the serial work that follows (the factorisation after the fill).
template <class Body>
void RunHoldingCaller(std::int32_t threads, Body&& body) {
  if (threads <= 1) {
    body(0, true);
    return;
  }
  std::optional<ProcessorHold> hold;
  std::atomic<std::int32_t> nextSlot{0};
  const std::thread::id caller = std::this_thread::get_id();
  RunOnThreads(threads, [&] {
    const bool onCaller = std::this_thread::get_id() == caller;
    if (onCaller) hold.emplace();
    body(nextSlot.fetch_add(1, std::memory_order_relaxed), onCaller);
  });
}

/// Runs run(slot, first, end) over the pieces 0 .. count - 1, perRun at a time, on `threads`
/// threads (RunHoldingCaller): the calling thread waits for the pieces of the others held on its
/// processor and without sleeping.
template <class Run>
void ShareRuns(std::int32_t threads, std::size_t count, std::size_t perRun, Run&& run) {
  SharedPieces pieces(count, perRun);
  RunHoldingCaller(threads, [&](std::int32_t slot, bool caller) {
    pieces.Take([&](std::size_t first, std::size_t end) { run(slot, first, end); });
    if (caller) pieces.Await();
  });
}

}  // namespace kriging
