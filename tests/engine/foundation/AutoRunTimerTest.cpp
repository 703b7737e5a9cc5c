// The one-second auto-run timer driven by the host's loop, on a fake clock: when ticks fire, how
// missed ticks merge, restarts, stops, and a poll that stops or restarts its own timer.
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "foundation/AutoRunTimer.h"

using velmora::AutoRunTimer;

namespace {

// A clock the test sets by hand [s].
struct FakeClock {
  double now = 1000.0;
  AutoRunTimer::Clock Reader() {
    return [this] { return now; };
  }
};

}  // namespace

TEST(AutoRunTimer, PollsOncePerSecondFromTheStart) {
  FakeClock clock;
  AutoRunTimer timer(clock.Reader());
  int polls = 0;
  timer.Start([&] { ++polls; });
  ASSERT_TRUE(timer.IsRunning());
  // (time of the tick, polls expected after it)
  const std::vector<std::pair<double, int>> ticks = {
      {1000.0, 0}, {1000.5, 0}, {1000.999, 0}, {1001.0, 1}, {1001.2, 1},
      {1001.99, 1}, {1002.01, 2}, {1002.5, 2}, {1003.0, 3},
  };
  for (const auto& [t, expected] : ticks) {
    timer.Tick(t);
    EXPECT_EQ(polls, expected) << "tick at " << t;
  }
}

TEST(AutoRunTimer, TicksMissedWhileTheHostWasBusyMergeIntoOne) {
  FakeClock clock;
  AutoRunTimer timer(clock.Reader());
  int polls = 0;
  timer.Start([&] { ++polls; });
  timer.Tick(1004.5);
  EXPECT_EQ(polls, 1);
  EXPECT_DOUBLE_EQ(timer.NextTickTime(), 1005.0);  // stays on its own one-second schedule
  timer.Tick(1004.9);
  EXPECT_EQ(polls, 1);
  timer.Tick(1005.0);
  EXPECT_EQ(polls, 2);
}

TEST(AutoRunTimer, StartingAgainLeavesOneTimerWithTheSecondRoutine) {
  FakeClock clock;
  AutoRunTimer timer(clock.Reader());
  int first = 0;
  int second = 0;
  timer.Start([&] { ++first; });
  const uint32_t firstId = timer.TimerId();
  clock.now = 1000.6;
  timer.Start([&] { ++second; });
  EXPECT_NE(timer.TimerId(), firstId);
  EXPECT_NE(timer.TimerId(), 0u);
  timer.Tick(1001.0);  // the first timer's tick time: gone with it
  EXPECT_EQ(first + second, 0);
  timer.Tick(1001.6);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
}

TEST(AutoRunTimer, StopEndsTheTicksAndIsHarmlessWhenStopped) {
  FakeClock clock;
  AutoRunTimer timer(clock.Reader());
  timer.Stop();
  EXPECT_FALSE(timer.IsRunning());
  EXPECT_EQ(timer.TimerId(), 0u);
  timer.Tick(5000.0);  // nothing to call

  int polls = 0;
  timer.Start([&] { ++polls; });
  timer.Tick(1001.0);
  timer.Stop();
  timer.Stop();
  EXPECT_EQ(timer.TimerId(), 0u);
  timer.Tick(1002.0);
  timer.Tick(1010.0);
  EXPECT_EQ(polls, 1);
}

TEST(AutoRunTimer, APollMayStopOrRestartItsOwnTimer) {
  FakeClock clock;
  AutoRunTimer timer(clock.Reader());
  // The waiting object's poll: the request is gone at the second tick, so it stops the timer.
  int polls = 0;
  timer.Start([&] {
    if (++polls == 2) timer.Stop();
  });
  timer.Tick(1001.0);
  timer.Tick(1002.0);
  EXPECT_FALSE(timer.IsRunning());
  timer.Tick(1003.0);
  EXPECT_EQ(polls, 2);

  // A poll that hands the timer to a new routine: the new one starts its schedule from now.
  int restarted = 0;
  clock.now = 2000.0;
  timer.Start([&] {
    clock.now = 2001.25;
    timer.Start([&] { ++restarted; });
  });
  timer.Tick(2001.0);
  EXPECT_TRUE(timer.IsRunning());
  EXPECT_DOUBLE_EQ(timer.NextTickTime(), 2002.25);
  timer.Tick(2002.0);
  EXPECT_EQ(restarted, 0);
  timer.Tick(2002.25);
  EXPECT_EQ(restarted, 1);
}

TEST(AutoRunTimer, AnErrorOfThePollReachesTheHostAndTheTimerRunsOn) {
  FakeClock clock;
  AutoRunTimer timer(clock.Reader());
  int polls = 0;
  timer.Start([&] {
    if (++polls == 1) throw std::runtime_error("poll failed");
  });
  EXPECT_THROW(timer.Tick(1001.0), std::runtime_error);
  EXPECT_TRUE(timer.IsRunning());
  timer.Tick(1001.5);
  EXPECT_EQ(polls, 1);
  timer.Tick(1002.0);
  EXPECT_EQ(polls, 2);
}

TEST(AutoRunTimer, TickWithoutATimeReadsTheClock) {
  FakeClock clock;
  AutoRunTimer timer(clock.Reader());
  int polls = 0;
  timer.Start([&] { ++polls; });
  clock.now = 1000.9;
  timer.Tick();
  EXPECT_EQ(polls, 0);
  clock.now = 1001.0;
  timer.Tick();
  EXPECT_EQ(polls, 1);
}
