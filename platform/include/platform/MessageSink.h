// Message boxes and the beep inside the libraries go to a sink that the host installs: the windowed
// program shows a dialog; without windows the default sink writes "Message box: " and the prompt
// to standard error (the engine's sink writes it to its log) and answers with the default button.
#pragma once

#include <functional>
#include <string>

namespace platform {

/// Buttons, icon and default button, combined as the message-box style flags.
namespace mb {
inline constexpr int kOkOnly = 0;
inline constexpr int kOkCancel = 1;
inline constexpr int kAbortRetryIgnore = 2;
inline constexpr int kYesNoCancel = 3;
inline constexpr int kYesNo = 4;
inline constexpr int kRetryCancel = 5;
inline constexpr int kCritical = 16;
inline constexpr int kQuestion = 32;
inline constexpr int kExclamation = 48;
inline constexpr int kInformation = 64;
inline constexpr int kDefaultButton1 = 0;
inline constexpr int kDefaultButton2 = 256;
inline constexpr int kDefaultButton3 = 512;
}  // namespace mb

/// The button that closed a message box.
enum class MsgBoxResult { Ok = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };

struct MessageRequest {
  std::string prompt;
  int style = mb::kOkOnly;
  std::string title;
};

using MessageSink = std::function<MsgBoxResult(const MessageRequest&)>;
using BeepSink = std::function<void()>;

/// Installs the sink for message boxes (an empty function restores the default); returns the previous one.
MessageSink SetMessageSink(MessageSink sink);
/// Installs the sink for the beep (an empty function restores the default: nothing); returns the previous one.
BeepSink SetBeepSink(BeepSink sink);

/// Shows a message box through the sink and returns the button that closed it.
MsgBoxResult ShowMessage(const std::string& prompt, int style, const std::string& title);
/// Sounds the default beep through the sink.
void Beep();
/// How many message boxes and beeps this thread has sent to the sinks: a caller tells by it whether some
/// work it did showed the user anything.
unsigned long long MessagesShownOnThisThread() noexcept;

/// The button a box of this style answers with when nobody is there to press one.
MsgBoxResult DefaultButton(int style) noexcept;

}  // namespace platform

namespace platform {

/// Asks the user for a folder (title above the folder tree); true with `folder` set when one was chosen.
using FolderPickerSink = std::function<bool(const std::string& title, std::string& folder)>;
/// Installs the folder picker (the windowed program's dialog); without one, every request is cancelled.
FolderPickerSink SetFolderPickerSink(FolderPickerSink sink);
/// Asks the installed folder picker; false (cancelled) when none is installed.
bool PickFolder(const std::string& title, std::string& folder);

}  // namespace platform
