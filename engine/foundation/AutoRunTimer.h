// AutoRunTimer: the engine's one-second timer that polls for the end of an auto-run request. It is
// driven by the host's loop: the windowed program ticks it from a QTimer, headless callers tick it
// themselves; the poll runs on the ticking thread, between the host's other work.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace velmora {

class AutoRunTimer {
public:
  /// The clock the timer reads when it starts [s, monotonic].
  using Clock = std::function<double()>;
  /// The routine called on every tick (SimControl::AutoRunPoll of the waiting object).
  using Poll = std::function<void()>;

  /// Period of the timer [s].
  static constexpr double kPeriodSeconds = 1.0;

  /// A stopped timer reading the given clock (the platform's monotonic clock by default).
  explicit AutoRunTimer(Clock clock = {});
  AutoRunTimer(const AutoRunTimer&) = delete;
  AutoRunTimer& operator=(const AutoRunTimer&) = delete;

  /// Starts the timer for a new poll routine, replacing a running timer and its routine; the first
  /// tick falls one period after now.
  void Start(Poll poll);
  /// Stops the timer and releases its poll routine; harmless when no timer runs.
  void Stop() noexcept;
  /// Called by the host's loop with the time [s, same clock]: when a tick is due, calls the poll once
  /// (ticks missed while the host was busy are merged into this one) and schedules the next. The poll
  /// may stop or restart the timer. Errors of the poll pass to the caller; the timer keeps running.
  void Tick(double now);
  /// Tick at the clock's current time.
  void Tick();

  /// Whether a timer runs.
  bool IsRunning() const noexcept { return timerId_ != 0; }
  /// The identifier of the running timer, 0 when none; every start gives a new one.
  uint32_t TimerId() const noexcept { return timerId_; }
  /// The time of the next tick [s, same clock]; meaningless while stopped.
  double NextTickTime() const noexcept { return nextTick_; }

private:
  Clock clock_;
  std::shared_ptr<const Poll> poll_;
  uint32_t timerId_ = 0;
  uint32_t lastTimerId_ = 0;
  double nextTick_ = 0.0;
};

}  // namespace velmora
