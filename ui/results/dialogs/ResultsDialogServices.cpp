// The results dialogs' services on Qt windows and the program's message reporting.
#include "results/dialogs/ResultsDialogServices.h"

#include <QApplication>
#include <QColorDialog>

#include "platform/MessageSink.h"
#include "results/view/PlotCanvas.h"
#include "shell/Caught.h"
#include "shell/MMessage.h"
#include "shell/widgets/WindowServices.h"

namespace velmoraui {

// Sends message boxes and reports through the program's MMessage object when one was given, and
// through a plain Qt box otherwise, so a dialog makes the same call either way. The colour dialog
// and the beep go straight to Qt. The window services and the message object are borrowed, so both
// must outlive this object.
ResultsDialogServices::ResultsDialogServices(WindowServices& windows, MMessage* messages)
    : windows_(windows), messages_(messages) {}

int ResultsDialogServices::MessageShow(QWidget* owner, const std::string& prompt, int style, const std::string& title) {
  if (messages_ != nullptr) return messages_->MessageShow(prompt, style, title);
  return QtMessageBox(owner, prompt, style, title);
}

void ResultsDialogServices::Report(QWidget* owner, const std::string& source, const std::string& condition,
                                   int32_t severity) {
  if (messages_ != nullptr) {
    try {
      messages_->Report(source, condition, std::string(), severity);
    } catch (const std::exception& e) {
      // A report that abandons the operation has been shown already.
      LogCaught("ResultsDialogServices.Report", e);
    }
    return;
  }
  QtMessageBox(owner, MMessage::ReportTextBuild(source, condition, std::string(), nullptr), platform::mb::kExclamation,
               std::string());
}

std::optional<int32_t> ResultsDialogServices::ChooseColour(QWidget* owner, int32_t initial) {
  const QColor chosen = QColorDialog::getColor(ToQColor(initial), owner);
  if (!chosen.isValid()) return std::nullopt;
  // Red goes into the low byte and blue into the third: red 255, green 128, blue 0 gives 255 + 128
  // * 256 = 33023.
  return static_cast<int32_t>(chosen.red() | (chosen.green() << 8) | (chosen.blue() << 16));
}

void ResultsDialogServices::Beep() { QApplication::beep(); }

}  // namespace velmoraui
