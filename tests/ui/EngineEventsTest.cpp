// The relay of the engine's events onto the program's handlers' thread: raised there, an event reaches the
// handlers at once; raised on another thread (a run's worker), it waits, with its own copy of what it
// carries, until the handlers' thread takes what was posted, and then arrives in the order raised, the
// progress and the segment at the latest value they had by then. A library's message box raised on another
// thread is shown on the handlers' thread later, the box's default button answered at once.
#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "UiTestSupport.h"
#include "control/SimControl.h"
#include "platform/MessageSink.h"
#include "shell/EngineEvents.h"

namespace {

/// The handlers' thread is the test's; what is posted from elsewhere waits in a queue until Drain.
class QueuedDelivery {
public:
  velmoraui::EngineEvents::Delivery Delivery() {
    return {[this] { return std::this_thread::get_id() == handlers_; },
            [this](std::function<void()> call) {
              const std::lock_guard lock(mutex_);
              queue_.push_back(std::move(call));
            }};
  }
  std::size_t Waiting() {
    const std::lock_guard lock(mutex_);
    return queue_.size();
  }
  void Drain() {
    std::vector<std::function<void()>> calls;
    {
      const std::lock_guard lock(mutex_);
      calls.swap(queue_);
    }
    for (const auto& call : calls) call();
  }

private:
  std::thread::id handlers_ = std::this_thread::get_id();
  std::mutex mutex_;
  std::vector<std::function<void()>> queue_;
};

class EngineEventsTest : public ui_testing::ProgramTest {
protected:
  void SetUp() override {
    ProgramTest::SetUp();
    Started();
    program_->EngineEvents().SetDelivery(delivery_.Delivery());
    velmoraui::EngineEvents& relay = program_->EngineEvents();
    relay.StatusMessage.Subscribe([this](const std::string& text) { Seen("status " + text); });
    relay.RunProgress.Subscribe(
        [this](double percent) { Seen("progress " + std::to_string(static_cast<int>(percent))); });
    relay.TrackPosition.Subscribe([this](int32_t segment) { Seen("segment " + std::to_string(segment)); });
    relay.LogMessage.Subscribe([this](const std::string& line, bku::ELogAction level) {
      Seen("log " + line + " " + std::to_string(static_cast<int>(level)));
    });
    relay.RunOver.Subscribe([this](const std::string&) { Seen("over"); });
  }
  void TearDown() override {
    program_->EngineEvents().SetDelivery({});
    ProgramTest::TearDown();
  }
  void Seen(const std::string& what) {
    seen_.push_back(what);
    threads_.push_back(std::this_thread::get_id());
  }
  /// The events a run raises, in this order.
  void RaiseTheRunsEvents() {
    velmora::SimControl& engine = program_->Engine();
    engine.RaiseStatusMessage(std::string("Running simulation..."));  // a text that is gone once raised
    engine.RaiseRunProgress(25);
    engine.RaiseTrackPosition(17);
    engine.RaiseLogMessage("* Warning: a corner did not settle", bku::logException);
    engine.RaiseRunProgress(100);
    engine.RaiseRunOver("");
  }

  QueuedDelivery delivery_;
  std::vector<std::string> seen_;
  std::vector<std::thread::id> threads_;
};

const std::vector<std::string> kRunsEvents = {"status Running simulation...", "progress 25", "segment 17",
                                              "log * Warning: a corner did not settle " +
                                                  std::to_string(static_cast<int>(bku::logException)),
                                              "progress 100", "over"};

TEST_F(EngineEventsTest, OnTheHandlersThreadAnEventArrivesAtOnce) {
  RaiseTheRunsEvents();
  EXPECT_EQ(seen_, kRunsEvents);
  EXPECT_EQ(delivery_.Waiting(), 0u);
  // The program's own handlers had them too: the status reached the progress window, the line the run log.
  ASSERT_FALSE(host_.statuses.empty());
  EXPECT_EQ(host_.statuses.front(), "Running simulation...");
  ASSERT_EQ(host_.runLog.size(), 1u);
}

TEST_F(EngineEventsTest, FromAWorkerThreadEventsWaitForTheHandlersThreadAndKeepTheirOrder) {
  std::thread worker([this] { RaiseTheRunsEvents(); });
  worker.join();
  EXPECT_TRUE(seen_.empty()) << "no handler ran on the worker";
  EXPECT_TRUE(host_.statuses.empty());
  EXPECT_EQ(delivery_.Waiting(), 5u) << "the second progress joined the first on its way";
  delivery_.Drain();
  EXPECT_EQ(seen_, (std::vector<std::string>{kRunsEvents[0], "progress 100", kRunsEvents[2], kRunsEvents[3],
                                             kRunsEvents[5]}));
  for (const std::thread::id& id : threads_) EXPECT_EQ(id, std::this_thread::get_id());
  ASSERT_EQ(host_.runLog.size(), 1u);
  EXPECT_EQ(host_.runLog[0].first, "* Warning: a corner did not settle");
  // Once taken, the next value comes with a call of its own: the last one raised is never lost.
  seen_.clear();
  std::thread again([this] {
    for (int s = 1; s <= 500; ++s) program_->Engine().RaiseTrackPosition(s);
  });
  again.join();
  EXPECT_EQ(delivery_.Waiting(), 1u);
  delivery_.Drain();
  EXPECT_EQ(seen_, std::vector<std::string>{"segment 500"});
}

TEST_F(EngineEventsTest, AMessageBoxFromAWorkerIsShownLaterAndTheRunTakesItsDefaultButton) {
  struct Case {
    int style;
    platform::MsgBoxResult answer;
  };
  const Case cases[] = {{platform::mb::kExclamation | platform::mb::kOkOnly, platform::MsgBoxResult::Ok},
                        {platform::mb::kYesNo | platform::mb::kDefaultButton2, platform::MsgBoxResult::No}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    host_.boxes.clear();
    host_.answer = static_cast<int>(platform::MsgBoxResult::Cancel);  // what the user would say: never seen by the run
    platform::MsgBoxResult answered = platform::MsgBoxResult::Abort;
    std::thread worker(
        [&] { answered = platform::ShowMessage("An error occurred while reading file: x", c.style, "T"); });
    worker.join();
    EXPECT_EQ(answered, c.answer);
    EXPECT_TRUE(host_.boxes.empty()) << "nothing shown from the worker";
    delivery_.Drain();
    ASSERT_EQ(host_.boxes.size(), 1u);
    EXPECT_NE(host_.boxes[0].prompt.find("An error occurred while reading file: x"), std::string::npos);
  }
  // On the handlers' thread the box is shown and answered by the user, as ever.
  host_.boxes.clear();
  EXPECT_EQ(platform::ShowMessage("Shown at once", platform::mb::kOkCancel, "T"), platform::MsgBoxResult::Cancel);
  EXPECT_EQ(host_.boxes.size(), 1u);
}

}  // namespace
