// What the sweep dialogs ask of the program around them: plain message boxes, the file dialog and the
// folder picker, help, the beep of a refused action, modal showing and the project folder. One injectable
// object, so that tests drive each dialog offscreen and answer its questions.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class QDialog;
class QWidget;

namespace velmoraui {

class MMessage;
class WindowServices;

class SweepDialogServices {
public:
  /// Over the shell's choosers; boxes go through the program's message-box wrapper when `messages` is given,
  /// else a Qt box. `projectFolder` answers the project folder (ending in its separator).
  SweepDialogServices(WindowServices& windows, MMessage* messages, std::function<std::string()> projectFolder);
  virtual ~SweepDialogServices() = default;

  /// A message box (buttons and icon as the standard style bits); the button that closed it (1 OK, 6 Yes,
  /// 7 No).
  virtual int MessageShow(QWidget* owner, const std::string& prompt, int style, const std::string& title);
  /// The file-open (`save` false) or file-save dialog (asking before overwriting) with a "|" filter text,
  /// starting in `folder`; the chosen path, none when the user cancelled.
  virtual std::optional<std::string> ChooseFile(QWidget* owner, bool save, const std::string& filter,
                                                const std::string& folder);
  /// The folder picker titled `title`: true with `folder` replaced when one was chosen.
  virtual bool BrowseForFolder(QWidget* owner, const std::string& title, std::string& folder);
  /// Opens help at a context number; never fails.
  virtual void HelpContextShow(QWidget* owner, int32_t context);
  /// The beep of a refused action.
  virtual void Beep();
  /// Shows a dialog modally and answers its result (QDialog::exec); tests answer in its place.
  virtual int ExecDialog(QDialog& dialog);
  /// The project folder, ending in its separator when not empty.
  std::string ProjectFolder() const;
  /// What says why a file chosen to be saved may not be written (a file the program reads or keeps, named);
  /// empty when it may. None: every file may.
  void SetOutputRefusal(std::function<std::string(const std::string&)> why) { outputRefusal_ = std::move(why); }
  /// Whether the file chosen to be saved at `path` may not be written; said in a box over `owner` when so.
  bool OutputRefused(QWidget* owner, const std::string& path);

private:
  WindowServices& windows_;
  MMessage* messages_;
  std::function<std::string()> projectFolder_;
  std::function<std::string(const std::string&)> outputRefusal_;
};

/// Shows the error being handled in a box over `owner`, naming the procedure and the form it stopped.
void ShowProcedureError(SweepDialogServices& services, QWidget* owner, const std::string& procedure,
                        const std::string& form);

/// A setup editor's Edit: `load` takes the state text in, `show` shows the dialog (which sets `cancelled`),
/// and `edited` gives the new state text when the dialog was left with OK; none otherwise. A failure of
/// `load` or `show` is shown in a box over `parent` naming the procedure and `form`, and counts as Cancel.
std::optional<std::string> EditThroughDialog(SweepDialogServices& services, QWidget* parent, const std::string& form,
                                             const std::function<void()>& load, const std::function<void()>& show,
                                             bool& cancelled, const std::function<std::string()>& edited);

}  // namespace velmoraui
