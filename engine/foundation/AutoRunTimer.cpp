// The one-second auto-run timer, ticked by the host's loop.
#include "foundation/AutoRunTimer.h"

#include <cmath>
#include <utility>

#include "platform/Clock.h"

namespace velmora {

AutoRunTimer::AutoRunTimer(Clock clock) : clock_(std::move(clock)) {
  if (!clock_) clock_ = [] { return platform::MonotonicSeconds(); };
}

void AutoRunTimer::Start(Poll poll) {
  Stop();
  poll_ = std::make_shared<const Poll>(std::move(poll));
  timerId_ = ++lastTimerId_;
  if (timerId_ == 0) timerId_ = ++lastTimerId_;  // 0 means "no timer"
  nextTick_ = clock_() + kPeriodSeconds;
}

void AutoRunTimer::Stop() noexcept {
  timerId_ = 0;
  poll_.reset();
}

void AutoRunTimer::Tick(double now) {
  if (timerId_ == 0 || now < nextTick_) return;
  // Next tick on the timer's own schedule, after now: ticks the host missed merge into this one.
  nextTick_ += kPeriodSeconds * (std::floor((now - nextTick_) / kPeriodSeconds) + 1.0);
  // Hold the routine while it runs: it may stop or restart this timer.
  const std::shared_ptr<const Poll> poll = poll_;
  if (poll && *poll) (*poll)();
}

void AutoRunTimer::Tick() { Tick(clock_()); }

}  // namespace velmora
