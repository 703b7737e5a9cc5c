// The relay of the engine's events onto the program's handlers' thread.
#include "shell/EngineEvents.h"

#include <tuple>
#include <type_traits>

#include "control/SimControl.h"

namespace velmoraui {

void EngineEvents::Deliver(std::function<void()> call) const {
  if (!delivery_.post || OnHandlersThread()) call();
  else delivery_.post(std::move(call));
}

namespace {

/// Hands one of the engine's events on: raised at once on the handlers' thread, else posted with its
/// arguments taken along by value (the engine's texts are gone once it raised them).
template <class... Args>
auto Relay(const EngineEvents& relay, platform::Event<Args...>& to) {
  return [&relay, &to](Args... args) {
    if (relay.OnHandlersThread()) {
      to.Raise(args...);
      return;
    }
    relay.Deliver([&to, kept = std::make_tuple(std::decay_t<Args>(args)...)] {
      std::apply([&to](const auto&... a) { to.Raise(a...); }, kept);
    });
  };
}

/// Hands on an event that only says where the run is (its progress, the segment solved): from another thread
/// the handlers take the latest value when they get to it, one call at a time on its way, so that a run on a
/// worker never queues more of them than the handlers' thread can take.
template <class T>
auto RelayLatest(const EngineEvents& relay, platform::Event<T>& to, EngineEvents::Latest<T>& latest) {
  return [&relay, &to, &latest](T value) {
    if (relay.OnHandlersThread()) {
      to.Raise(value);
      return;
    }
    latest.value.store(value, std::memory_order_relaxed);
    if (latest.onItsWay.exchange(true, std::memory_order_acq_rel)) return;
    relay.Deliver([&to, &latest] {
      // Taken off its way first: a value stored from now on comes with a call of its own.
      latest.onItsWay.store(false, std::memory_order_release);
      to.Raise(latest.value.load(std::memory_order_acquire));
    });
  };
}

}  // namespace

void EngineEvents::Bind(velmora::SimControl& engine) {
  engine.LogMessage.Subscribe(Relay(*this, LogMessage));
  engine.RunOver.Subscribe(Relay(*this, RunOver));
  engine.StatusMessage.Subscribe(Relay(*this, StatusMessage));
  engine.TrackPosition.Subscribe(RelayLatest(*this, TrackPosition, segment_));
  engine.RunProgress.Subscribe(RelayLatest(*this, RunProgress, progress_));
}

}  // namespace velmoraui
