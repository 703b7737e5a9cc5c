// The engine's events as the program hands them on to its own handlers. The engine raises them on the thread
// that runs it, which during a run of the windowed program is a worker thread of its own: the relay passes
// each one on to the thread the program's handlers live on (the windows' thread), in the order raised; of
// the two that only say where the run is (RunProgress, TrackPosition) the handlers take the latest value
// when they get to it, so that a value the windows were too busy to show is passed over. Its delivery is the
// host's: by default, and without windows, an event reaches the handlers at once on the thread that raised
// it, every one. Everything of the program that follows the engine's events subscribes here, not to the
// entry object.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/Event.h"
#include "utilities/CLog.h"

namespace velmora {
class SimControl;
}

namespace velmoraui {

class EngineEvents {
public:
  /// How a call reaches the handlers' thread: whether the caller is on it now, and what runs a call there
  /// later, after those posted before it.
  struct Delivery {
    std::function<bool()> onHandlersThread;
    std::function<void(std::function<void()>)> post;
  };

  /// Hands the entry object's events on from now on (once for each entry object).
  void Bind(velmora::SimControl& engine);
  /// Replaces the delivery (none: at once, on the raising thread). Set before a run, never during one.
  void SetDelivery(Delivery delivery) { delivery_ = std::move(delivery); }
  /// Whether the caller is on the handlers' thread (always without a delivery).
  bool OnHandlersThread() const { return !delivery_.onHandlersThread || delivery_.onHandlersThread(); }
  /// Runs `call` on the handlers' thread: at once when the caller is on it, else posted there.
  void Deliver(std::function<void()> call) const;

  /// The engine's events, raised on the handlers' thread.
  platform::Event<const std::string&, bku::ELogAction> LogMessage;
  platform::Event<const std::string&> RunOver;
  platform::Event<const std::string&> StatusMessage;
  platform::Event<int32_t> TrackPosition;
  platform::Event<double> RunProgress;

  /// The latest value of an event that says where the run is, and whether a call bringing it is on its way.
  template <class T>
  struct Latest {
    std::atomic<T> value{};
    std::atomic<bool> onItsWay{false};
  };

private:
  Delivery delivery_;
  Latest<double> progress_;
  Latest<int32_t> segment_;
};

}  // namespace velmoraui
