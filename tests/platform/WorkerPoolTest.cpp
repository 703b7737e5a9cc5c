// The process's worker threads: chunks run every one once, also when runs of chunks are started from
// several threads at once and from inside a chunk, with the errors of the lowest chunk that threw raised
// after every chunk has ended; one body run on several threads does every piece once, whatever number of
// threads is asked for and however many workers come, raises a body's exception only after every body has
// ended, and runs from several threads at once share the one pool.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <chrono>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/WorkerPool.h"

namespace {

using platform::RunChunks;
using platform::RunOnThreads;

TEST(WorkerPool, EveryChunkRunsOnceAlsoNestedAndFromSeveralThreadsAtOnce) {
  // Several callers at once, each many runs of chunks, each chunk starting a run of its own.
  constexpr int kCallers = 4, kRounds = 200, kOuter = 5, kInner = 3;
  std::vector<std::thread> callers;
  std::vector<int> wrong(kCallers, 0);
  for (int t = 0; t < kCallers; ++t)
    callers.emplace_back([&, t] {
      for (int round = 0; round < kRounds; ++round) {
        std::vector<std::atomic<int>> hits(kOuter * kInner);
        RunChunks(kOuter, [&](int32_t c) {
          RunChunks(kInner, [&](int32_t d) { hits[static_cast<std::size_t>(c * kInner + d)].fetch_add(1); });
        });
        for (const auto& h : hits) wrong[static_cast<std::size_t>(t)] += h.load() != 1;
      }
    });
  for (std::thread& c : callers) c.join();
  for (int t = 0; t < kCallers; ++t) EXPECT_EQ(wrong[static_cast<std::size_t>(t)], 0) << "caller " << t;
}

TEST(WorkerPool, WorkOnOtherThreadsAndTheLowestChunksErrorAfterAllEnded) {
  // Chunks that wait for one another can only end when they run at once.
  std::atomic<int> arrived{0};
  std::set<std::thread::id> threads;
  std::mutex m;
  RunChunks(3, [&](int32_t) {
    {
      std::lock_guard<std::mutex> lock(m);
      threads.insert(std::this_thread::get_id());
    }
    arrived.fetch_add(1);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (arrived.load() < 3 && std::chrono::steady_clock::now() < until) std::this_thread::yield();
  });
  EXPECT_EQ(threads.size(), 3u);

  std::atomic<int> ended{0};
  try {
    RunChunks(6, [&](int32_t c) {
      std::this_thread::sleep_for(std::chrono::milliseconds(c == 5 ? 30 : 1));
      ended.fetch_add(1);
      if (c == 2 || c == 4) throw std::runtime_error("chunk " + std::to_string(c));
    });
    ADD_FAILURE() << "no error raised";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "chunk 2");
    EXPECT_EQ(ended.load(), 6);  // the slow chunk had ended too
  }
}

// Runs `pieces` pieces of work on `threads` threads; how often each piece was done.
std::vector<int> DoPieces(int32_t threads, int32_t pieces) {
  std::vector<std::atomic<int>> done(static_cast<std::size_t>(pieces));
  std::atomic<int32_t> next{0};
  RunOnThreads(threads, [&] {
    for (int32_t k; (k = next.fetch_add(1)) < pieces;) done[static_cast<std::size_t>(k)].fetch_add(1);
  });
  std::vector<int> counts;
  for (const std::atomic<int>& d : done) counts.push_back(d.load());
  return counts;
}

TEST(WorkerPool, EveryPieceIsDoneOnce) {
  // One thread, a few, as many as the processors, far more than them.
  for (int32_t threads : {1, 2, platform::UsableProcessors(), 64}) {
    for (int32_t pieces : {0, 1, 5000}) {
      const std::vector<int> counts = DoPieces(threads, pieces);
      std::size_t wrong = 0;
      for (int c : counts) wrong += c != 1 ? 1 : 0;
      EXPECT_EQ(wrong, 0u) << threads << " threads, " << pieces << " pieces";
    }
  }
}

TEST(WorkerPool, ABodysExceptionIsRaisedOnceAllBodiesHaveEnded) {
  std::atomic<int> running{0};
  std::atomic<int32_t> next{0};
  auto run = [&] {
    RunOnThreads(8, [&] {
      running.fetch_add(1);
      for (int32_t k; (k = next.fetch_add(1)) < 2000;) {
        if (k == 10) {
          running.fetch_sub(1);
          throw std::runtime_error("piece 10");
        }
      }
      running.fetch_sub(1);
    });
  };
  EXPECT_THROW(run(), std::runtime_error);
  // No body is still at work when the exception arrives: the caller's state is theirs no more.
  EXPECT_EQ(running.load(), 0);
}

TEST(WorkerPool, RunsFromSeveralThreadsAtOnceEachGetAllTheirWork) {
  constexpr int kCallers = 6;
  constexpr int kRounds = 20;
  std::vector<int> wrongRounds(kCallers, 0);
  std::vector<std::thread> callers;
  for (int c = 0; c < kCallers; ++c) {
    callers.emplace_back([&wrongRounds, c] {
      for (int round = 0; round < kRounds; ++round) {
        for (int n : DoPieces(4, 3000)) {
          if (n != 1) {
            ++wrongRounds[static_cast<std::size_t>(c)];
            break;
          }
        }
      }
    });
  }
  for (std::thread& caller : callers) caller.join();
  for (int c = 0; c < kCallers; ++c) EXPECT_EQ(wrongRounds[static_cast<std::size_t>(c)], 0) << "caller " << c;
}

}  // namespace
