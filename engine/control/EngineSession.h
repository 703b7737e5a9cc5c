// The engine's session: what one entry object (SimControl) holds of the work it does with its services
// (external/EngineServices.h): the current event, the results of the last two runs, the run mode, whether
// the last run's data are good, the cancel request, the host's message pump and the entry object the
// engine's events go to. Nothing below the control layer sees it: the services learn only the run mode,
// which event is current and where status texts go (EngineServices::SessionLink), and a run only what its
// RunEnvironment is lent (Links).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "external/EngineEventTarget.h"
#include "external/RunEnvironment.h"
#include "foundation/CancelToken.h"
#include "platform/SafeArray.h"

namespace bku {
class CLog;
}

namespace velmora {

class EngineServices;
class SimEvent;

/// The session of one entry object. It raises the engine's events on its entry object (none: they go
/// nowhere), so that what it lends a run as its events' target follows the entry object it has when they
/// are raised.
class EngineSession final : public EngineEventTarget {
public:
  EngineSession();
  /// Takes back its link from the services it linked (Link), before its current event goes.
  ~EngineSession() override;
  EngineSession(const EngineSession&) = delete;
  EngineSession& operator=(const EngineSession&) = delete;

  /// Tells the services this session serves (which must outlive it) its run mode, its current event and
  /// where status texts go; the session takes the link back when it goes.
  void Link(EngineServices& services);

  // --- the current event ---
  /// The event the next run uses (none until one is made current).
  SimEvent* CurrentEvent() const noexcept { return currentEvent_.get(); }
  const std::shared_ptr<SimEvent>& SharedCurrentEvent() const noexcept { return currentEvent_; }
  /// Makes the event current; the session keeps it alive while it is. The caller wires it (SimControl).
  void SetCurrentEvent(std::shared_ptr<SimEvent> event) noexcept { currentEvent_ = std::move(event); }

  // --- runs ---
  /// 2 steady-state sweep, 4 lap simulation (4 at first); any value is stored.
  int32_t RunMode() const noexcept { return runMode_; }
  void SetRunMode(int32_t mode) noexcept { runMode_ = mode; }
  /// Whether the last run produced results.
  bool IsDataGood() const noexcept { return dataGood_; }
  void SetDataGood(bool good) noexcept { dataGood_ = good; }
  /// Results state 0 (the last run) and 1 (the run before), channel index by state number.
  platform::DoubleArray& ResultsState0() noexcept { return resultsState0_; }
  const platform::DoubleArray& ResultsState0() const noexcept { return resultsState0_; }
  platform::DoubleArray& ResultsState1() noexcept { return resultsState1_; }
  const platform::DoubleArray& ResultsState1() const noexcept { return resultsState1_; }
  /// The cancel request of the session's runs: made from any thread (Request), taken by a run's poll.
  CancelToken& Cancel() noexcept { return cancel_; }
  /// What a run's cancel polls run to let the caller's messages through (nothing when unset).
  void SetMessagePump(std::function<void()> pump) { messagePump_ = std::move(pump); }
  /// The start of the session with new services' objects: results state 1 a table of zeros with channel
  /// bounds 0 to 0 and state bounds 0 to 1, results state 0 empty, no results, no cancel, run mode 4.
  void Reset();
  /// What a run of this session is lent: this session as its events' target, its cancel request, its
  /// message pump, its data-good flag and its once-only warnings.
  RunLinks Links() noexcept;

  // --- the entry object ---
  /// The object the engine raises its events on (none: they go nowhere).
  EngineEventTarget* EntryObject() const noexcept { return entryObject_; }
  void SetEntryObject(EngineEventTarget* target) noexcept { entryObject_ = target; }
  /// Forgets the entry object if it is `target` (an entry object that goes away calls this).
  void ClearEntryObject(const EngineEventTarget* target) noexcept {
    if (entryObject_ == target) entryObject_ = nullptr;
  }
  /// Passes every line `log` writes to the entry object's LogMessage (once, whoever the entry object is).
  void RelayRunLog(bku::CLog& log);
  /// Raise the entry object's events (nothing without an entry object).
  void RaiseLogMessage(const std::string& asLogMessage, bku::ELogAction aeLogAction) override;
  void RaiseRunOver(const std::string& asStatusMessage) override;
  void RaiseStatusMessage(const std::string& asStatusMessage) override;
  void RaiseTrackPosition(int32_t anSegmentIndex) override;
  void RaiseRunProgress(double arPercent) override;

private:
  EngineServices* linked_ = nullptr;
  int32_t runMode_ = 4;
  bool dataGood_ = false;
  CancelToken cancel_;
  std::function<void()> messagePump_;
  std::atomic<bool> zeroTimeWarned_{false};
  platform::DoubleArray resultsState0_;
  platform::DoubleArray resultsState1_;
  EngineEventTarget* entryObject_ = nullptr;
  bool runLogRelayed_ = false;
  // Last, so that the event and its modules go before the rest of the session.
  std::shared_ptr<SimEvent> currentEvent_;
};

}  // namespace velmora
