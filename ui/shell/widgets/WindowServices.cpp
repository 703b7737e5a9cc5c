// The default choosers of the windowed program: Qt's file dialog and message box, frmWarn, the clipboard.
#include "shell/widgets/WindowServices.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

#include "shell/AppSetting.h"
#include "shell/widgets/frmWarn.h"

namespace velmoraui {

std::string QtFileFilter(const std::string& filter) {
  std::string result;
  std::size_t pos = 0;
  while (pos <= filter.size()) {
    std::size_t bar = filter.find('|', pos);
    const std::string description = filter.substr(pos, bar == std::string::npos ? std::string::npos : bar - pos);
    std::string pattern;
    if (bar != std::string::npos) {
      const std::size_t next = filter.find('|', bar + 1);
      pattern = filter.substr(bar + 1, next == std::string::npos ? std::string::npos : next - bar - 1);
      pos = next == std::string::npos ? filter.size() + 1 : next + 1;
    } else {
      pos = filter.size() + 1;
    }
    std::string patterns = pattern;
    for (char& ch : patterns)
      if (ch == ';') ch = ' ';
    if (!result.empty()) result += ";;";
    result += description + " (" + patterns + ")";
  }
  return result;
}

std::optional<std::string> WindowServices::FileNameDialog(QWidget* owner, const FileDialogRequest& request) {
  QFileDialog dialog(owner);
  dialog.setNameFilter(QString::fromStdString(QtFileFilter(request.filter)));
  dialog.setDirectory(QString::fromStdString(request.folder));
  if (!request.fileName.empty()) dialog.selectFile(QString::fromStdString(request.fileName));
  const bool open = request.kind == eFileDialogOpen || request.kind == eFileDialogImport;
  dialog.setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
  dialog.setFileMode(open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  static const char* const kTitles[] = {"Open", "Save", "Save As", "Import", "Export"};
  if (request.kind >= 1 && request.kind <= 5) dialog.setWindowTitle(kTitles[request.kind - 1]);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  const std::string path = dialog.selectedFiles().front().toStdString();
  if (path.empty()) return std::nullopt;
  return path;
}

bool WindowServices::WarnDialog(QWidget* owner, const std::string& topText, const std::string& bottomText,
                                const std::string& reportText) {
  frmWarn warn(owner);
  warn.Fill(topText, bottomText, reportText);
  ExecDialog(warn);
  return warn.ApplyAnyway();
}

void WindowServices::HelpContextShow(QWidget*, int32_t) {}

std::string WindowServices::ClipboardText() {
  return QApplication::clipboard()->text().toStdString();
}

void WindowServices::SetClipboardText(const std::string& text) {
  QApplication::clipboard()->setText(QString::fromStdString(text));
}

int WindowServices::ExecDialog(QDialog& dialog) { return dialog.exec(); }

int QtMessageBox(QWidget* owner, const std::string& prompt, int style, const std::string& title) {
  QMessageBox box(owner);
  box.setWindowTitle(QString::fromStdString(title.empty() ? std::string(kProgramTitle) : title));
  box.setText(QString::fromStdString(prompt));
  switch (style & 0x70) {
    case 16: box.setIcon(QMessageBox::Critical); break;
    case 32: box.setIcon(QMessageBox::Question); break;
    case 48: box.setIcon(QMessageBox::Warning); break;
    case 64: box.setIcon(QMessageBox::Information); break;
    default: break;
  }
  struct Choice { QMessageBox::StandardButton button; int answer; };
  std::vector<Choice> choices;
  switch (style & 0x0f) {
    case 1: choices = {{QMessageBox::Ok, 1}, {QMessageBox::Cancel, 2}}; break;
    case 2: choices = {{QMessageBox::Abort, 3}, {QMessageBox::Retry, 4}, {QMessageBox::Ignore, 5}}; break;
    case 3: choices = {{QMessageBox::Yes, 6}, {QMessageBox::No, 7}, {QMessageBox::Cancel, 2}}; break;
    case 4: choices = {{QMessageBox::Yes, 6}, {QMessageBox::No, 7}}; break;
    case 5: choices = {{QMessageBox::Retry, 4}, {QMessageBox::Cancel, 2}}; break;
    default: choices = {{QMessageBox::Ok, 1}}; break;
  }
  QMessageBox::StandardButtons buttons;
  for (const Choice& c : choices) buttons |= c.button;
  box.setStandardButtons(buttons);
  const int defaultIndex = (style >> 8) & 3;
  if (defaultIndex < static_cast<int>(choices.size())) box.setDefaultButton(choices[defaultIndex].button);
  const auto pressed = static_cast<QMessageBox::StandardButton>(box.exec());
  for (const Choice& c : choices)
    if (c.button == pressed) return c.answer;
  return choices.size() > 1 ? choices.back().answer : 1;
}

}  // namespace velmoraui
