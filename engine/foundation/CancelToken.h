// The request to stop a run: made on any thread (the user's cancel, a window closing), taken by the run's
// cancel poll on the thread that runs it.
#pragma once

#include <atomic>

namespace velmora {

/// A cancel request, safe to make, clear and take from any thread at once. The session that runs the
/// runs owns one (EngineSession::Cancel); a run polls it through what it is handed (RunEnvironment).
class CancelToken {
public:
  CancelToken() = default;
  CancelToken(const CancelToken&) = delete;
  CancelToken& operator=(const CancelToken&) = delete;

  /// Asks the run to stop at its next cancel poll.
  void Request() noexcept { requested_.store(true, std::memory_order_release); }
  /// Forgets a request not yet taken.
  void Clear() noexcept { requested_.store(false, std::memory_order_release); }
  /// Whether a request waits to be taken.
  bool IsRequested() const noexcept { return requested_.load(std::memory_order_acquire); }
  /// Takes the request: true once for each request (the token is then clear), false when none waits.
  bool Take() noexcept { return requested_.exchange(false, std::memory_order_acq_rel); }

private:
  std::atomic<bool> requested_{false};
};

}  // namespace velmora
