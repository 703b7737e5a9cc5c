// What a run hands the solvers: the engine's services they read (units, channels), the sinks they write (the
// run log, the results information), and what the session that runs it lends for the run: its cancel
// request, its message pump, its entry object, its data-good flag and the warnings it gives only once.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "external/EngineEventTarget.h"
#include "foundation/CancelToken.h"

namespace bku {
class CLog;
}

namespace velmora {

class DataChannels;
class EngineServices;
class ResultsInfo;
class UnitsConverter;

/// What the session that runs a run lends it (engine/control/EngineSession.h, EngineSession::Links); each
/// part left out is the run's own.
struct RunLinks {
  /// Where the run's status texts, progress and track position go (none: nowhere).
  EngineEventTarget* events = nullptr;
  /// The cancel request the run's polls take (none: the run's own, RunEnvironment::Cancel).
  CancelToken* cancel = nullptr;
  /// What each cancel poll runs first to let the caller's messages through (none: nothing).
  const std::function<void()>* messagePump = nullptr;
  /// Whether the results of the run are good (none: the run's own flag, false at first).
  bool* dataGood = nullptr;
  /// Whether the warning of a segment that took no time was given (none: the run's own, not given at first).
  std::atomic<bool>* zeroTimeWarned = nullptr;
};

/// One run's view of the engine: the services and what its session lends it, for as long as the run lasts.
/// The services and everything linked must outlive it. The solvers reach nothing else of the engine.
class RunEnvironment {
public:
  /// A run of the services with what `links` lends (a run outside any session, as the tests, the self-tests
  /// and the benchmarks make, lends nothing: its events go nowhere and only its own token cancels it).
  explicit RunEnvironment(EngineServices& services, RunLinks links = {}) noexcept;
  RunEnvironment(const RunEnvironment&) = delete;
  RunEnvironment& operator=(const RunEnvironment&) = delete;

  /// The services' units converter (the user's display units).
  const UnitsConverter& Units() const noexcept;
  /// The services' channel catalogue.
  const DataChannels& Channels() const noexcept;
  /// Extra results of the run, which it fills.
  ResultsInfo& Results() noexcept;
  /// The services' run log ("log.txt" of the project folder, opened by the run driver for a run).
  bku::CLog& RunLog() noexcept;

  /// The cancel request the run polls: the session's, else the run's own.
  CancelToken& Cancel() noexcept { return *cancel_; }
  /// The cancel poll of the solvers: runs the message pump once (when one is lent), then, when a cancel was
  /// requested, takes the request and raises 80048437 "Cancel requested".
  void CheckCancel();

  /// Whether the run's results are good so far (the session's flag, else the run's own).
  bool IsDataGood() const noexcept { return *dataGood_; }
  void SetDataGood(bool good) noexcept { *dataGood_ = good; }
  /// True the first time it is asked of a session (of this run, outside one): the warning of a segment that
  /// took no time is given once.
  bool FirstZeroTimeWarning() noexcept { return !zeroTimeWarned_->exchange(true); }

  /// Raise the entry object's events (nothing without one).
  void RaiseStatusMessage(const std::string& text);
  void RaiseRunProgress(double percent);
  void RaiseTrackPosition(int32_t segment);

private:
  EngineServices& services_;
  EngineEventTarget* events_;
  const std::function<void()>* messagePump_;
  CancelToken ownCancel_;
  bool ownDataGood_ = false;
  std::atomic<bool> ownZeroTimeWarned_{false};
  CancelToken* cancel_;
  bool* dataGood_;
  std::atomic<bool>* zeroTimeWarned_;
};

}  // namespace velmora
