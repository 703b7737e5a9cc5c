// The message boxes and beeps a thread sends are counted for that thread alone, so that a caller can tell
// whether some work it did showed the user anything.
#include <gtest/gtest.h>

#include <thread>

#include "platform/MessageSink.h"

namespace {

TEST(MessageSink, EachBoxAndBeepIsCountedOnTheThreadThatSentItAlone) {
  int shown = 0;
  int beeps = 0;
  platform::MessageSink oldSink = platform::SetMessageSink([&](const platform::MessageRequest&) {
    ++shown;
    return platform::MsgBoxResult::Ok;
  });
  platform::BeepSink oldBeep = platform::SetBeepSink([&] { ++beeps; });
  const unsigned long long before = platform::MessagesShownOnThisThread();
  platform::ShowMessage("one", platform::mb::kOkOnly, "title");
  platform::Beep();
  platform::ShowMessage("two", platform::mb::kYesNo, "title");
  EXPECT_EQ(platform::MessagesShownOnThisThread(), before + 3);
  unsigned long long otherBefore = 99;
  unsigned long long otherAfter = 0;
  std::thread([&] {
    otherBefore = platform::MessagesShownOnThisThread();
    platform::ShowMessage("elsewhere", platform::mb::kOkOnly, "title");
    platform::Beep();
    otherAfter = platform::MessagesShownOnThisThread();
  }).join();
  EXPECT_EQ(otherBefore, 0u);
  EXPECT_EQ(otherAfter, 2u);
  EXPECT_EQ(platform::MessagesShownOnThisThread(), before + 3) << "another thread's messages are not this one's";
  EXPECT_EQ(shown, 3);
  EXPECT_EQ(beeps, 2);
  platform::SetMessageSink(std::move(oldSink));
  platform::SetBeepSink(std::move(oldBeep));
}

}  // namespace
