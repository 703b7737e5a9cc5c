// Tests of the kriging engine's shared work: every piece done once, whatever number of threads is
// asked for and however many workers come; a body's exception raised again only after every body
// has ended; runs from several threads at once sharing the one pool.
#include "KrigingThreads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

using kriging::RunOnThreads;

// Runs `pieces` pieces of work on `threads` threads; how often each piece was done.
std::vector<int> DoPieces(std::int32_t threads, std::int32_t pieces) {
  std::vector<std::atomic<int>> done(static_cast<std::size_t>(pieces));
  std::atomic<std::int32_t> next{0};
  RunOnThreads(threads, [&] {
    for (std::int32_t k; (k = next.fetch_add(1)) < pieces;) done[static_cast<std::size_t>(k)].fetch_add(1);
  });
  std::vector<int> counts;
  for (const std::atomic<int>& d : done) counts.push_back(d.load());
  return counts;
}

TEST(KrigingThreads, EveryPieceIsDoneOnce) {
  // One thread, a few, as many as the processors, far more than them.
  for (std::int32_t threads : {1, 2, kriging::UsableProcessors(), 64}) {
    for (std::int32_t pieces : {0, 1, 5000}) {
      const std::vector<int> counts = DoPieces(threads, pieces);
      std::size_t wrong = 0;
      for (int c : counts) wrong += c != 1 ? 1 : 0;
      EXPECT_EQ(wrong, 0u) << threads << " threads, " << pieces << " pieces";
    }
  }
}

TEST(KrigingThreads, ABodysExceptionIsRaisedOnceAllBodiesHaveEnded) {
  std::atomic<int> running{0};
  std::atomic<std::int32_t> next{0};
  auto run = [&] {
    RunOnThreads(8, [&] {
      running.fetch_add(1);
      for (std::int32_t k; (k = next.fetch_add(1)) < 2000;) {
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

TEST(KrigingThreads, RunsFromSeveralThreadsAtOnceEachGetAllTheirWork) {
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
