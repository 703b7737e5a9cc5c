// The message sink and its headless default.
#include "platform/MessageSink.h"

#include <cstdio>
#include <mutex>

namespace platform {

namespace {

// Routes message boxes, beeps and folder picking to callbacks that the host can replace, with a
// fallback when none is set. One mutex guards the callbacks. Each call copies its callback under
// the lock and runs the copy after release, so a callback may itself show a message or swap sinks
// without deadlocking.
std::mutex gMutex;
MessageSink gMessageSink;
BeepSink gBeepSink;
// Counts beeps as well as messages, per thread, whether or not a sink is set.
thread_local unsigned long long gShownOnThisThread = 0;

}  // namespace

MsgBoxResult DefaultButton(int style) noexcept {
  const int buttons = style & 7;
  const int which = (style & 0xF00) / 256;  // 0, 1 or 2
  static const MsgBoxResult kSets[6][3] = {
      {MsgBoxResult::Ok, MsgBoxResult::Ok, MsgBoxResult::Ok},
      {MsgBoxResult::Ok, MsgBoxResult::Cancel, MsgBoxResult::Cancel},
      {MsgBoxResult::Abort, MsgBoxResult::Retry, MsgBoxResult::Ignore},
      {MsgBoxResult::Yes, MsgBoxResult::No, MsgBoxResult::Cancel},
      {MsgBoxResult::Yes, MsgBoxResult::No, MsgBoxResult::No},
      {MsgBoxResult::Retry, MsgBoxResult::Cancel, MsgBoxResult::Cancel}};
  // Keeps the table index in range. Style 0x104 gives buttons 4 and which 1, hence No; 0x300 gives
  // which 3, hence Ok.
  if (buttons > 5 || which > 2) return MsgBoxResult::Ok;
  return kSets[buttons][which];
}

MessageSink SetMessageSink(MessageSink sink) {
  std::lock_guard lock(gMutex);
  MessageSink old = std::move(gMessageSink);
  gMessageSink = std::move(sink);
  // Handing back the previous sink lets a caller restore it later.
  return old;
}

BeepSink SetBeepSink(BeepSink sink) {
  std::lock_guard lock(gMutex);
  BeepSink old = std::move(gBeepSink);
  gBeepSink = std::move(sink);
  return old;
}

unsigned long long MessagesShownOnThisThread() noexcept { return gShownOnThisThread; }

MsgBoxResult ShowMessage(const std::string& prompt, int style, const std::string& title) {
  ++gShownOnThisThread;
  MessageSink sink;
  {
    std::lock_guard lock(gMutex);
    sink = gMessageSink;
  }
  if (sink) return sink(MessageRequest{prompt, style, title});
  // With no sink nobody can answer, so the prompt goes to stderr and the style's default button is
  // the reply.
  std::fprintf(stderr, "Message box: %s\n", prompt.c_str());
  return DefaultButton(style);
}

void Beep() {
  ++gShownOnThisThread;
  BeepSink sink;
  {
    std::lock_guard lock(gMutex);
    sink = gBeepSink;
  }
  if (sink) sink();
}

}  // namespace platform

namespace platform {

namespace {
FolderPickerSink gFolderPicker;
}  // namespace

FolderPickerSink SetFolderPickerSink(FolderPickerSink sink) {
  std::lock_guard lock(gMutex);
  FolderPickerSink old = std::move(gFolderPicker);
  gFolderPicker = std::move(sink);
  return old;
}

bool PickFolder(const std::string& title, std::string& folder) {
  FolderPickerSink sink;
  {
    std::lock_guard lock(gMutex);
    sink = gFolderPicker;
  }
  // Without a sink the result is false and folder keeps its value.
  return sink ? sink(title, folder) : false;
}

}  // namespace platform
