// The windowed program's choosers that dialogs ask the user through: the file dialog, the warning
// dialog frmWarn, help topics and the clipboard's text. Dialogs take them from one injectable object,
// so that tests drive every dialog without a screen; the defaults show Qt windows.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

class QDialog;
class QWidget;

namespace velmoraui {

/// File-dialog kinds of FileNameDialog.
enum EFileDialogKind : int32_t {
  eFileDialogOpen = 1,
  eFileDialogSave = 2,
  eFileDialogSaveAs = 3,
  eFileDialogImport = 4,
  eFileDialogExport = 5,
};

/// What a file dialog is asked to show.
struct FileDialogRequest {
  int32_t kind = eFileDialogOpen;
  std::string filter;    ///< pairs of description and pattern joined by "|" ("ARO files (*.ARO)|*.aro")
  std::string folder;    ///< the start folder
  std::string fileName;  ///< the proposed file name (may be a full path)
};

class WindowServices {
public:
  virtual ~WindowServices() = default;
  /// Shows the open or save dialog; the chosen path, none when the user cancelled.
  virtual std::optional<std::string> FileNameDialog(QWidget* owner, const FileDialogRequest& request);
  /// The warning dialog with Yes and No (frmWarn): true when the user chose to apply the data anyway.
  virtual bool WarnDialog(QWidget* owner, const std::string& topText, const std::string& bottomText,
                          const std::string& reportText);
  /// Shows the help topic of a context id (the program has no help viewer: nothing is shown).
  virtual void HelpContextShow(QWidget* owner, int32_t contextId);
  /// The clipboard's text (UTF-8).
  virtual std::string ClipboardText();
  /// Puts a text on the clipboard.
  virtual void SetClipboardText(const std::string& text);
  /// Shows a dialog modally and answers its result (QDialog::exec); tests answer in its place.
  virtual int ExecDialog(QDialog& dialog);
};

/// The Qt filter of a "description|pattern|description|pattern" text ("ARO files (*.ARO) (*.aro)").
std::string QtFileFilter(const std::string& filter);

/// The message box of the windowed program for MMessage's host: the standard style bits (buttons in the low
/// nibble, icon in 16/32/48/64) as a QMessageBox; answers the button (1 OK, 2 Cancel, 6 Yes, 7 No).
int QtMessageBox(QWidget* owner, const std::string& prompt, int style, const std::string& title);

}  // namespace velmoraui
