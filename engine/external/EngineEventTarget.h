// The object on which the engine raises its events (the entry object, SimControl), as the layers below it see it.
#pragma once

#include <cstdint>
#include <string>

#include "utilities/CLog.h"

namespace velmora {

/// The object the engine raises its events on (the entry object, SimControl). The engine's layers below it
/// reach it only through this interface, and only where they are handed one (a run's RunEnvironment).
class EngineEventTarget {
public:
  virtual ~EngineEventTarget() = default;
  /// A line the run log wrote, with its level.
  virtual void RaiseLogMessage(const std::string& asLogMessage, bku::ELogAction aeLogAction) = 0;
  /// The end of a completed run.
  virtual void RaiseRunOver(const std::string& asStatusMessage) = 0;
  /// A status text.
  virtual void RaiseStatusMessage(const std::string& asStatusMessage) = 0;
  /// The segment being solved.
  virtual void RaiseTrackPosition(int32_t anSegmentIndex) = 0;
  /// The progress of a run [%].
  virtual void RaiseRunProgress(double arPercent) = 0;
};

}  // namespace velmora
