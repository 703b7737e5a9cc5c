// What the results dialogs ask of the program around them: message boxes and reports, the file dialog, help
// and modal showing (the shell's WindowServices), the colour dialog and the beep of a refused action. One
// injectable object, so that tests drive each dialog offscreen and record what it asked.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

class QWidget;

namespace velmoraui {

class MMessage;
class WindowServices;

class ResultsDialogServices {
public:
  /// Over the shell's choosers; boxes and reports go through `messages` when given, else a Qt box.
  explicit ResultsDialogServices(WindowServices& windows, MMessage* messages = nullptr);
  virtual ~ResultsDialogServices() = default;

  WindowServices& Windows() const noexcept { return windows_; }
  /// A message box (the program's message-box wrapper); the button that closed it.
  virtual int MessageShow(QWidget* owner, const std::string& prompt, int style, const std::string& title);
  /// A warning or internal fault through the program's report (MMessage::Report), never raising.
  virtual void Report(QWidget* owner, const std::string& source, const std::string& condition, int32_t severity);
  /// The colour dialog with `initial` preselected (Windows colours); none when the user cancelled.
  virtual std::optional<int32_t> ChooseColour(QWidget* owner, int32_t initial);
  /// The beep of a refused action.
  virtual void Beep();

private:
  WindowServices& windows_;
  MMessage* messages_;
};

}  // namespace velmoraui
