// Chunks run on the kept worker threads: every chunk once, also when runs of chunks are started
// from several threads at once and from inside a chunk, with the errors of the lowest chunk that
// threw raised after every chunk has ended.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "gridding/ParallelChunks.h"

namespace {

using bksurface::RunChunks;

TEST(ParallelChunks, EveryChunkRunsOnceAlsoNestedAndFromSeveralThreadsAtOnce) {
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

TEST(ParallelChunks, WorkOnOtherThreadsAndTheLowestChunksErrorAfterAllEnded) {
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

}  // namespace
