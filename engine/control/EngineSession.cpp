// The engine's session.
#include "control/EngineSession.h"

#include <utility>

#include "event/SimEvent.h"
#include "external/EngineServices.h"
#include "utilities/CLog.h"

namespace velmora {

// Holds one entry object's run state and passes the engine's events on to that object. Link gives
// the services callbacks that read this session directly, and Links lends a run pointers to its
// members, so the session must outlive the run. Each Raise method looks up the entry object at the
// moment of the call and does nothing when there is none.
EngineSession::EngineSession() = default;

EngineSession::~EngineSession() {
  if (linked_ != nullptr) linked_->LinkSession({});
}

void EngineSession::Link(EngineServices& services) {
  // The old services hold callbacks that capture this session, so they are emptied before another
  // set is linked; linking the same services again just replaces them.
  if (linked_ != nullptr && linked_ != &services) linked_->LinkSession({});
  linked_ = &services;
  EngineServices::SessionLink link;
  link.runMode = [this] { return runMode_; };
  link.currentEvent = [this]() -> const SimEvent* { return currentEvent_.get(); };
  link.statusMessage = [this](const std::string& text) { RaiseStatusMessage(text); };
  services.LinkSession(std::move(link));
}

// The current event, the entry object, the message pump and the log relay stay as they are.
void EngineSession::Reset() {
  resultsState1_ = platform::DoubleArray(platform::Bounds{0, 0}, platform::Bounds{0, 1});
  resultsState0_ = platform::DoubleArray();
  dataGood_ = false;
  cancel_.Clear();
  runMode_ = 4;
}

RunLinks EngineSession::Links() noexcept {
  RunLinks links;
  links.events = this;
  links.cancel = &cancel_;
  links.messagePump = &messagePump_;
  links.dataGood = &dataGood_;
  links.zeroTimeWarned = &zeroTimeWarned_;
  return links;
}

void EngineSession::RelayRunLog(bku::CLog& log) {
  // A second subscription would raise each line twice, so later calls return at once, whichever
  // log they pass.
  if (runLogRelayed_) return;
  runLogRelayed_ = true;
  log.EntryLogged.Subscribe([this](const std::string& line, bku::ELogAction action) { RaiseLogMessage(line, action); });
}

void EngineSession::RaiseLogMessage(const std::string& asLogMessage, bku::ELogAction aeLogAction) {
  if (entryObject_ != nullptr) entryObject_->RaiseLogMessage(asLogMessage, aeLogAction);
}

void EngineSession::RaiseRunOver(const std::string& asStatusMessage) {
  if (entryObject_ != nullptr) entryObject_->RaiseRunOver(asStatusMessage);
}

void EngineSession::RaiseStatusMessage(const std::string& asStatusMessage) {
  if (entryObject_ != nullptr) entryObject_->RaiseStatusMessage(asStatusMessage);
}

void EngineSession::RaiseTrackPosition(int32_t anSegmentIndex) {
  if (entryObject_ != nullptr) entryObject_->RaiseTrackPosition(anSegmentIndex);
}

void EngineSession::RaiseRunProgress(double arPercent) {
  if (entryObject_ != nullptr) entryObject_->RaiseRunProgress(arPercent);
}

}  // namespace velmora
