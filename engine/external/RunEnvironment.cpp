// One run's view of the engine.
#include "external/RunEnvironment.h"

#include <utility>

#include "external/EngineServices.h"
#include "foundation/EngineErrors.h"
#include "platform/Error.h"

namespace velmora {

// Binds one run to the engine's services and to what its session lends, and forwards the solvers'
// calls to them. The cancel token, data-good flag and warning flag are reached through pointers
// that fall back to this object's own members, so later code uses them without a null test. The
// event target and the message pump have no fallback and are tested at each use.
RunEnvironment::RunEnvironment(EngineServices& services, RunLinks links) noexcept
    : services_(services),
      events_(links.events),
      messagePump_(links.messagePump),
      cancel_(links.cancel != nullptr ? links.cancel : &ownCancel_),
      dataGood_(links.dataGood != nullptr ? links.dataGood : &ownDataGood_),
      zeroTimeWarned_(links.zeroTimeWarned != nullptr ? links.zeroTimeWarned : &ownZeroTimeWarned_) {}

const UnitsConverter& RunEnvironment::Units() const noexcept { return std::as_const(services_).Units(); }

const DataChannels& RunEnvironment::Channels() const noexcept { return std::as_const(services_).Channels(); }

ResultsInfo& RunEnvironment::Results() noexcept { return services_.Results(); }

bku::CLog& RunEnvironment::RunLog() noexcept { return services_.RunLog(); }

void RunEnvironment::CheckCancel() {
  // Pumping before the poll lets a cancel request raised by a delivered message take effect in
  // this same call.
  if (messagePump_ != nullptr && *messagePump_) (*messagePump_)();
  if (cancel_->Take()) platform::Raise(err::kRunCancelled, "", "Cancel requested");
}

void RunEnvironment::RaiseStatusMessage(const std::string& text) {
  if (events_ != nullptr) events_->RaiseStatusMessage(text);
}

void RunEnvironment::RaiseRunProgress(double percent) {
  if (events_ != nullptr) events_->RaiseRunProgress(percent);
}

void RunEnvironment::RaiseTrackPosition(int32_t segment) {
  if (events_ != nullptr) events_->RaiseTrackPosition(segment);
}

}  // namespace velmora
