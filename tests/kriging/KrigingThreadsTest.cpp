// Tests of the kriging engine's shared work: every piece of a run is taken once, by threads that
// each keep one slot, whatever the thread count and the run length; a piece that raises reaches
// the caller without leaving it waiting; the calling thread is held on its processor only while
// the run's bodies last, and no worker, started for the run or before it, inherits the hold.
#include "KrigingThreads.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "KrigingTestPoints.h"
#include "kriging/KrigingEngine.h"

namespace {

cpu_set_t Affinity() {
  cpu_set_t set;
  CPU_ZERO(&set);
  EXPECT_EQ(sched_getaffinity(0, sizeof set, &set), 0);
  return set;
}

// Whether the system lets this thread choose its processors (a hold is a no-op otherwise).
bool HoldsArePossible() {
  cpu_set_t set = Affinity();
  if (CPU_COUNT(&set) < 2) return false;
  return sched_setaffinity(0, sizeof set, &set) == 0;
}

struct RunCase {
  std::int32_t threads;
  std::size_t count;
  std::size_t perRun;
};

TEST(KrigingThreadsShareRuns, EveryPieceIsTakenOnceInRunsOfItsLengthByThreadsOfOneSlotEach) {
  // Nothing to do, fewer pieces than a run, a last run cut short, runs of one, more threads
  // than pieces, and more threads than processors (the pool starts the workers it lacks).
  const RunCase cases[] = {{1, 0, 8}, {1, 5, 8}, {4, 0, 3},     {4, 1, 8},
                           {4, 100, 7}, {3, 64, 1}, {8, 5, 1}, {15, 1000, 8}, {40, 997, 3}};
  for (const RunCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "threads " << c.threads << " count " << c.count << " per run " << c.perRun);
    std::vector<std::atomic<int>> taken(c.count);
    std::mutex mutex;
    std::vector<std::thread::id> slotThreads(static_cast<std::size_t>(c.threads));
    std::vector<bool> slotSeen(static_cast<std::size_t>(c.threads), false);
    std::atomic<int> badRuns{0};
    kriging::ShareRuns(c.threads, c.count, c.perRun, [&](std::int32_t slot, std::size_t first, std::size_t end) {
      if (first >= end || end > c.count || end - first > c.perRun || slot < 0 || slot >= c.threads) {
        badRuns.fetch_add(1);
        return;
      }
      {
        const std::lock_guard<std::mutex> lock(mutex);
        const auto s = static_cast<std::size_t>(slot);
        if (!slotSeen[s]) {
          slotSeen[s] = true;
          slotThreads[s] = std::this_thread::get_id();
        } else if (slotThreads[s] != std::this_thread::get_id()) {
          badRuns.fetch_add(1);
        }
      }
      for (std::size_t k = first; k < end; ++k) taken[k].fetch_add(1);
    });
    EXPECT_EQ(badRuns.load(), 0);
    std::size_t notOnce = 0;
    for (const std::atomic<int>& t : taken) notOnce += t.load() != 1 ? 1 : 0;
    EXPECT_EQ(notOnce, 0u);
  }
}

TEST(KrigingThreadsShareRuns, APieceThatRaisesReachesTheCallerAndTheRunEnds) {
  // The raising piece is the last one too, so that a count that left it out would hold the
  // caller's wait for ever; the other pieces still run.
  for (const std::int32_t threads : {1, 2, 6}) {
    SCOPED_TRACE(::testing::Message() << "threads " << threads);
    for (const std::size_t raising : {std::size_t{0}, std::size_t{199}}) {
      std::atomic<int> ran{0};
      EXPECT_THROW(kriging::ShareRuns(threads, 200, 1,
                                      [&](std::int32_t, std::size_t first, std::size_t) {
                                        if (first == raising) throw std::runtime_error("piece");
                                        ran.fetch_add(1);
                                      }),
                   std::runtime_error);
      // One thread stops at the piece that raised; threads beside it go on with the rest.
      if (threads == 1) {
        EXPECT_EQ(ran.load(), static_cast<int>(raising));
      } else {
        EXPECT_LE(ran.load(), 199);
      }
    }
  }
}

TEST(KrigingThreadsHold, TheCallerIsHeldOnItsProcessorOnlyWhileTheBodiesLastAndNoWorkerInheritsIt) {
  if (!HoldsArePossible()) GTEST_SKIP() << "this thread cannot choose among two processors or more here";
  const cpu_set_t before = Affinity();
  // More threads than processors: the pool starts workers for this run, which would take on a
  // hold in place when they start.
  for (const std::int32_t threads : {1, 4, 3 * platform::UsableProcessors() + 2}) {
    SCOPED_TRACE(::testing::Message() << "threads " << threads);
    std::atomic<int> callerHeldElsewhere{0};
    std::atomic<int> callerNotHeld{0};
    std::atomic<int> workersNotFree{0};
    kriging::RunHoldingCaller(threads, [&](std::int32_t, bool caller) {
      cpu_set_t now = Affinity();
      if (caller) {
        if (threads == 1) {
          if (!CPU_EQUAL(&now, &before)) callerNotHeld.fetch_add(1);
        } else if (CPU_COUNT(&now) != 1) {
          callerNotHeld.fetch_add(1);
        } else if (!CPU_ISSET(sched_getcpu(), &now) || !CPU_ISSET(sched_getcpu(), &before)) {
          callerHeldElsewhere.fetch_add(1);
        }
      } else if (!CPU_EQUAL(&now, &before)) {
        workersNotFree.fetch_add(1);
      }
      // Long enough for the workers to come.
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    });
    const cpu_set_t after = Affinity();
    EXPECT_TRUE(CPU_EQUAL(&after, &before));
    EXPECT_EQ(callerNotHeld.load(), 0);
    EXPECT_EQ(callerHeldElsewhere.load(), 0);
    EXPECT_EQ(workersNotFree.load(), 0);
  }
}

TEST(KrigingThreadsHold, AFillOnSeveralThreadsGivesTheCallerBackItsProcessors) {
  const cpu_set_t before = Affinity();
  if (CPU_COUNT(&before) < 2 || !HoldsArePossible()) GTEST_SKIP() << "the fill would run on one thread here";
  // Two million matrix entries: a fill for several threads.
  const kriging_test::Points points = kriging_test::Scattered(2000, 5);
  kriging::KrigingEngine engine;
  engine.SetModel(2);
  engine.SetRange(0.4);
  ASSERT_EQ(engine.SetPoints(points.Count(), points.x.data(), points.y.data(), points.z.data()), 2000);
  ASSERT_EQ(engine.ComputeDistancesInFill(), 2000);
  ASSERT_EQ(engine.FillSystem(), 2000);
  const cpu_set_t after = Affinity();
  EXPECT_TRUE(CPU_EQUAL(&after, &before));
}

// The factorisation of a system above the serial factorisation's order holds the caller too, and
// gives it back its processors before the solve, the condition check and the estimates.
TEST(KrigingThreadsHold, AFactorisationAndTheGridAfterItGiveTheCallerBackItsProcessors) {
  const cpu_set_t before = Affinity();
  if (CPU_COUNT(&before) < 2 || !HoldsArePossible()) GTEST_SKIP() << "this thread cannot choose its processors here";
  const kriging_test::Points points = kriging_test::Scattered(1500, 8);
  kriging::KrigingEngine engine;
  engine.SetModel(2);
  engine.SetRange(0.4);
  ASSERT_EQ(engine.SetPoints(points.Count(), points.x.data(), points.y.data(), points.z.data()), 1500);
  ASSERT_EQ(engine.ComputeDistancesInFill(), 1500);
  ASSERT_EQ(engine.FillSystem(), 1500);
  ASSERT_EQ(engine.InvertSystem(), 1501);
  cpu_set_t after = Affinity();
  EXPECT_TRUE(CPU_EQUAL(&after, &before));
  // A grid pass: factorisation, the condition check on a thread of its own and the estimates.
  const std::vector<double> axis = {0.0, 0.25, 0.5, 0.75, 1.0};
  ASSERT_EQ(engine.SetGridCoordinates(5, axis.data(), 5, axis.data()), 25);
  ASSERT_EQ(engine.FillSystem(), 1500);
  ASSERT_EQ(engine.CalculateGrid(), 0);
  after = Affinity();
  EXPECT_TRUE(CPU_EQUAL(&after, &before));
}

}  // namespace
