// The default choosers of the windowed program: Qt's file dialog and message box, frmWarn, the clipboard.
#include "shell/widgets/WindowServices.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

#include <memory>
#include <vector>

#include "platform/Error.h"
#include "platform/MessageSink.h"
#include "shell/AppSetting.h"
#include "shell/Caught.h"
#include "shell/MLibHelp.h"
#include "shell/MMessage.h"
#include "shell/widgets/frmWarn.h"

namespace velmoraui {

// Turns requests for files, folders, texts and answers into modal Qt windows and hands back plain
// strings and numbers. Most dialogs run through the virtual ExecDialog, so one override answers
// them all; QtMessageBox runs its own box. Services::FileNameDialog wraps ChooseFile, which builds
// its filter list with QtFileFilter, and splits the result into name and extension. For example,
// "A|*.a;*.b|B|*.c" becomes "A (*.a *.b);;B (*.c)". The pointer hook at the end stands apart and
// keeps its own state.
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
      // The loop still runs at pos == size(), so the end is marked by size() + 1. An empty filter
      // thus gets exactly one pass.
      pos = next == std::string::npos ? filter.size() + 1 : next + 1;
    } else {
      pos = filter.size() + 1;
    }
    std::string patterns = pattern;
    for (char& ch : patterns)
      if (ch == ';') ch = ' ';
    // Qt keeps its filters trimmed: a blank before the description would keep the filter from being chosen.
    const std::size_t first = description.find_first_not_of(' ');
    const std::size_t last = description.find_last_not_of(' ');
    const std::string shown = first == std::string::npos ? std::string() : description.substr(first, last - first + 1);
    if (!result.empty()) result += ";;";
    result += shown + " (" + patterns + ")";
  }
  return result;
}

// Goes through the virtual ChooseFile, so an override of that one serves here too; only the filter
// index is dropped.
std::optional<std::string> WindowServices::FileNameDialog(QWidget* owner, const FileDialogRequest& request) {
  std::optional<FileDialogChoice> choice = ChooseFile(owner, request);
  if (!choice) return std::nullopt;
  return choice->path;
}

std::optional<FileDialogChoice> WindowServices::ChooseFile(QWidget* owner, const FileDialogRequest& request) {
  QFileDialog dialog(owner);
  // Qt's own dialog matches the patterns without regard to letter case (no QDir::CaseSensitive).
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  // Split back into one entry per pair, so that positions in this list match the request's filter
  // numbers, less one.
  const QStringList filters = QString::fromStdString(QtFileFilter(request.filter)).split(";;");
  dialog.setNameFilters(filters);
  // Filter numbers count from 1: 2 selects filters[1]. With 0 or a number past the end, Qt's own
  // first choice stands.
  if (request.filterIndex >= 1 && request.filterIndex <= filters.size())
    dialog.selectNameFilter(filters[request.filterIndex - 1]);
  // The folder is set before the file name, because a full path in fileName moves the dialog to
  // its own folder and a later setDirectory would undo that.
  dialog.setDirectory(QString::fromStdString(request.folder));
  if (!request.fileName.empty()) dialog.selectFile(QString::fromStdString(request.fileName));
  // Open and import need a file that exists. The other kinds accept a new name, and for them Qt
  // asks before an existing file is overwritten.
  const bool open = request.kind == eFileDialogOpen || request.kind == eFileDialogImport;
  dialog.setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
  dialog.setFileMode(open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  dialog.setOption(QFileDialog::DontConfirmOverwrite, open);
  dialog.setOption(QFileDialog::ReadOnly, false);
  static const char* const kTitles[] = {"Open", "Save", "Save As", "Import", "Export"};
  if (request.kind >= 1 && request.kind <= 5) dialog.setWindowTitle(kTitles[request.kind - 1]);
  if (ExecDialog(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  FileDialogChoice choice;
  choice.path = dialog.selectedFiles().front().toStdString();
  // indexOf gives -1 for a filter not in the list, which becomes 0 here; Services::FileNameDialog
  // then leaves the caller's index alone.
  choice.filterIndex = static_cast<int32_t>(filters.indexOf(dialog.selectedNameFilter())) + 1;
  if (choice.path.empty()) return std::nullopt;
  return choice;
}

namespace Services {

bool FileNameDialog(WindowServices& windows, MMessage& messages, QWidget* owner, int32_t kind,
                    const std::string& filter, const std::string& initialFolder, std::string& chosenPath,
                    int32_t& filterIndex, std::string& fileName, std::string& extension, bool noErrorMessage) {
  // Cleared before anything can fail, so a cancel leaves the path empty while fileName, extension
  // and filterIndex keep what the caller passed in.
  chosenPath.clear();
  std::string description;
  try {
    // A kind outside the range skips the block and lands in the error path below, with an empty
    // description.
    if (kind >= eFileDialogOpen && kind <= eFileDialogExport) {
      FileDialogRequest request{kind, filter, initialFolder, fileName, filterIndex};
      const std::optional<FileDialogChoice> choice = windows.ChooseFile(owner, request);
      if (!choice) return false;  // cancelled: nothing shown
      chosenPath = choice->path;
      if (choice->filterIndex > 0) filterIndex = choice->filterIndex;
      // Either slash ends the folder part. "C:\data.x\plan.v2.aro" gives the name "plan.v2.aro"
      // and the extension "aro"; as the dot is sought in the name alone, one in a folder name does
      // not count.
      const std::size_t slash = chosenPath.find_last_of("/\\");
      fileName = slash == std::string::npos ? chosenPath : chosenPath.substr(slash + 1);
      const std::size_t dot = fileName.rfind('.');
      extension = dot == std::string::npos ? std::string() : fileName.substr(dot + 1);
      return !chosenPath.empty();
    }
  } catch (...) {
    description = platform::CurrentError().Description();
  }
  // The exception may have come after the path was assigned, so it is emptied again to agree with
  // the false answer.
  chosenPath.clear();
  if (!noErrorMessage) {
    // Showing the message can itself throw; a std::exception from it is logged and the answer
    // stays false.
    try {
      messages.MessageShow("There was an error getting the file name.\r\n\r\nError was: " + description,
                           platform::mb::kExclamation, std::string());
    } catch (const std::exception& e) {
      LogCaught("WindowServices.FileNameDialog", e);
    }
  }
  return false;
}

}  // namespace Services

bool WindowServices::WarnDialog(QWidget* owner, const std::string& topText, const std::string& bottomText,
                                const std::string& reportText) {
  frmWarn warn(owner);
  warn.Fill(topText, bottomText, reportText);
  // The dialog's result is ignored: the answer is read from the form, which still exists after it
  // has closed.
  ExecDialog(warn);
  return warn.ApplyAnyway();
}

void WindowServices::HelpContextShow(QWidget*, int32_t contextId) {
  // An empty text means there is nothing to report. A missing help object takes the same path as a
  // failed call, with a fixed text.
  const std::string why = help_ != nullptr ? help_->HelpContextShow(contextId)
                                           : std::string("No help is installed: the program's help is not set up.");
  // The program's road for message boxes: shown over the windows, logged without them.
  if (!why.empty()) platform::ShowMessage(why, platform::mb::kExclamation, std::string());
}

// `folder` is both the start folder and the result, and is written only after a non-empty choice
// has been accepted.
bool WindowServices::BrowseForFolder(QWidget* owner, const std::string& title, std::string& folder) {
  QFileDialog dialog(owner, QString::fromStdString(title), QString::fromStdString(folder));
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly, true);
  if (ExecDialog(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  const std::string chosen = dialog.selectedFiles().front().toStdString();
  if (chosen.empty()) return false;
  folder = chosen;
  return true;
}

std::string WindowServices::ClipboardText() {
  return QApplication::clipboard()->text().toStdString();
}

void WindowServices::SetClipboardText(const std::string& text) {
  QApplication::clipboard()->setText(QString::fromStdString(text));
}

int WindowServices::ExecDialog(QDialog& dialog) { return dialog.exec(); }

// An accepted empty text and a cancel both come back as "", so callers cannot tell them apart.
std::string WindowServices::InputBox(QWidget* owner, const std::string& prompt, const std::string& title,
                                     const std::string& initial) {
  QInputDialog box(owner);
  box.setInputMode(QInputDialog::TextInput);
  box.setWindowTitle(QString::fromStdString(title));
  box.setLabelText(QString::fromStdString(prompt));
  box.setTextValue(QString::fromStdString(initial));
  if (ExecDialog(box) != QDialog::Accepted) return std::string();
  return box.textValue().toStdString();
}


QString MessageBoxText(const std::string& prompt) {
  QString text = QString::fromStdString(prompt);
  // The pairs go first; otherwise the CR of each pair would become a second line break.
  text.replace("\r\n", "\n");
  text.replace('\r', '\n');
  return text;
}

// Splits `style` into three fields. For 292 (0x124), 0x20 picks the question icon, the low nibble
// 4 gives Yes and No, and (0x124 >> 8) & 3 = 1 makes No the default.
int QtMessageBox(QWidget* owner, const std::string& prompt, int style, const std::string& title) {
  QMessageBox box(owner);
  box.setWindowTitle(QString::fromStdString(title.empty() ? std::string(kProgramTitle) : title));
  // Texts come from files, the engine and the user: never read as markup.
  box.setTextFormat(Qt::PlainText);
  box.setText(MessageBoxText(prompt));
  // The masked field is compared as a whole, not bit by bit, since 48 contains both 16 and 32.
  switch (style & 0x70) {
    case 16: box.setIcon(QMessageBox::Critical); break;
    case 32: box.setIcon(QMessageBox::Question); break;
    case 48: box.setIcon(QMessageBox::Warning); break;
    case 64: box.setIcon(QMessageBox::Information); break;
    default: break;
  }
  // Pairs each button with the number the caller gets. The order in `choices` matters, because the
  // default button is picked by its position there.
  struct Choice { QMessageBox::StandardButton button; int answer; };
  std::vector<Choice> choices;
  // The button Escape and the close box answer with: Cancel where there is one, else No, else the only
  // button; Abort for abort, retry and ignore.
  QMessageBox::StandardButton escape = QMessageBox::Ok;
  switch (style & 0x0f) {
    case 1: choices = {{QMessageBox::Ok, 1}, {QMessageBox::Cancel, 2}}; escape = QMessageBox::Cancel; break;
    case 2:
      choices = {{QMessageBox::Abort, 3}, {QMessageBox::Retry, 4}, {QMessageBox::Ignore, 5}};
      escape = QMessageBox::Abort;
      break;
    case 3:
      choices = {{QMessageBox::Yes, 6}, {QMessageBox::No, 7}, {QMessageBox::Cancel, 2}};
      escape = QMessageBox::Cancel;
      break;
    case 4: choices = {{QMessageBox::Yes, 6}, {QMessageBox::No, 7}}; escape = QMessageBox::No; break;
    case 5: choices = {{QMessageBox::Retry, 4}, {QMessageBox::Cancel, 2}}; escape = QMessageBox::Cancel; break;
    default: choices = {{QMessageBox::Ok, 1}}; break;
  }
  QMessageBox::StandardButtons buttons;
  for (const Choice& c : choices) buttons |= c.button;
  box.setStandardButtons(buttons);
  // The field can reach 3, beyond what some sets hold. Position 2 with only OK and Cancel falls
  // back to the first button, OK.
  const int defaultIndex = (style >> 8) & 3;
  box.setDefaultButton(choices[defaultIndex < static_cast<int>(choices.size()) ? defaultIndex : 0].button);
  box.setEscapeButton(escape);
  box.exec();
  const QAbstractButton* clicked = box.clickedButton();
  for (const Choice& c : choices)
    if (clicked != nullptr && box.button(c.button) == clicked) return c.answer;
  // Without a matching click the box answers as Escape would; each case above has its escape
  // button among the choices.
  for (const Choice& c : choices)
    if (c.button == escape) return c.answer;
  return 1;
}

namespace Services {

int ScreenColourDepth() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen != nullptr ? screen->depth() : 0;
}

}  // namespace Services

platform::MousePointerHook QtMousePointerHook() {
  // One override cursor of our own at most, whatever the guards nest: the first busy pointer pushes it,
  // later ones change it, the default pointer takes it away again.
  struct State {
    bool pushed = false;
    int32_t shown = platform::pointer::kDefault;
  };
  // Both functions capture this pointer, so they and their copies see one state that lives as long
  // as any of them. Another call of QtMousePointerHook makes a separate state.
  auto state = std::make_shared<State>();
  platform::MousePointerHook hook;
  hook.current = [state] { return state->pushed ? state->shown : platform::pointer::kDefault; };
  hook.show = [state](int32_t pointer) {
    // Without an application object the state stays untouched too, so `current` does not report a
    // pointer that was not shown.
    if (QGuiApplication::instance() == nullptr) return;
    if (pointer == platform::pointer::kDefault) {
      // Pops only a cursor pushed here; a default pointer with nothing pushed leaves override
      // cursors set by others in place.
      if (state->pushed) QGuiApplication::restoreOverrideCursor();
      state->pushed = false;
      state->shown = pointer;
      return;
    }
    // Any pointer other than the hourglass is drawn as an arrow, yet `shown` keeps the requested
    // value for `current` to return.
    const QCursor cursor(pointer == platform::pointer::kHourglass ? Qt::WaitCursor : Qt::ArrowCursor);
    // Changing in place keeps the stack one deep: hourglass, arrow, hourglass, default is one
    // push, two changes and one restore.
    if (state->pushed) QGuiApplication::changeOverrideCursor(cursor);
    else QGuiApplication::setOverrideCursor(cursor);
    state->pushed = true;
    state->shown = pointer;
  };
  return hook;
}

}  // namespace velmoraui
