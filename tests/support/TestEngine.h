// The engine of a test below the entry object: services of its own, with the parts of a session that an
// event and a run ask for (run mode, current event, entry object, cancel request, message pump, data-good
// flag) linked into them as an entry object's session links its own, and a run of those services that is lent
// them (Run()). Declared before the events it makes, so that it outlives them.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "event/SimEvent.h"
#include "external/EngineEventTarget.h"
#include "external/EngineServices.h"
#include "external/RunEnvironment.h"
#include "foundation/CancelToken.h"

namespace testing_support {

class TestEngine : public velmora::EngineServices {
public:
  TestEngine() : events_(*this), run_(*this, RunLinksOfTest()) {
    SessionLink link;
    link.runMode = [this] { return runMode_; };
    link.currentEvent = [this]() -> const velmora::SimEvent* { return currentEvent_.get(); };
    link.statusMessage = [this](const std::string& text) { events_.RaiseStatusMessage(text); };
    LinkSession(std::move(link));
  }
  ~TestEngine() override { LinkSession({}); }

  /// The run mode the event and the channels read (4 at first).
  void SetRunMode(int32_t mode) noexcept { runMode_ = mode; }
  /// The current event, kept alive while it is.
  velmora::SimEvent* CurrentEvent() const noexcept { return currentEvent_.get(); }
  void SetCurrentEvent(std::shared_ptr<velmora::SimEvent> event) noexcept { currentEvent_ = std::move(event); }
  /// Where the status texts of the event and the run's events go (none: nowhere).
  void SetEntryObject(velmora::EngineEventTarget* target) noexcept { entryObject_ = target; }
  /// The cancel request the run's polls take.
  void RequestCancel() noexcept { cancel_.Request(); }
  /// What the run's cancel polls run first (nothing when unset).
  void SetMessagePump(std::function<void()> pump) { messagePump_ = std::move(pump); }
  /// Whether the run's results are good.
  bool IsDataGood() const noexcept { return dataGood_; }
  void SetDataGood(bool good) noexcept { dataGood_ = good; }
  /// The run of these services, lent the parts above: what the solvers are handed.
  velmora::RunEnvironment& Run() noexcept { return run_; }

private:
  /// Passes the events on to the entry object of the moment.
  class Events final : public velmora::EngineEventTarget {
  public:
    explicit Events(TestEngine& engine) : engine_(engine) {}
    void RaiseLogMessage(const std::string& text, bku::ELogAction level) override {
      if (engine_.entryObject_ != nullptr) engine_.entryObject_->RaiseLogMessage(text, level);
    }
    void RaiseRunOver(const std::string& text) override {
      if (engine_.entryObject_ != nullptr) engine_.entryObject_->RaiseRunOver(text);
    }
    void RaiseStatusMessage(const std::string& text) override {
      if (engine_.entryObject_ != nullptr) engine_.entryObject_->RaiseStatusMessage(text);
    }
    void RaiseTrackPosition(int32_t segment) override {
      if (engine_.entryObject_ != nullptr) engine_.entryObject_->RaiseTrackPosition(segment);
    }
    void RaiseRunProgress(double percent) override {
      if (engine_.entryObject_ != nullptr) engine_.entryObject_->RaiseRunProgress(percent);
    }

  private:
    TestEngine& engine_;
  };

  velmora::RunLinks RunLinksOfTest() noexcept {
    velmora::RunLinks links;
    links.events = &events_;
    links.cancel = &cancel_;
    links.messagePump = &messagePump_;
    links.dataGood = &dataGood_;
    links.zeroTimeWarned = &zeroTimeWarned_;
    return links;
  }

  int32_t runMode_ = 4;
  velmora::EngineEventTarget* entryObject_ = nullptr;
  velmora::CancelToken cancel_;
  std::function<void()> messagePump_;
  bool dataGood_ = false;
  std::atomic<bool> zeroTimeWarned_{false};
  Events events_;
  velmora::RunEnvironment run_;
  // Last, so that the event and its modules go before the rest.
  std::shared_ptr<velmora::SimEvent> currentEvent_;
};

}  // namespace testing_support
