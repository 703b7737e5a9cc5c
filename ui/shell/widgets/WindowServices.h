// The windowed program's choosers that dialogs ask the user through: the file dialog, the warning
// dialog frmWarn, help topics and the clipboard's text. Dialogs take them from one injectable object,
// so that tests drive every dialog without a screen; the defaults show Qt windows.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <QString>

#include "platform/MousePointer.h"

class QDialog;
class QWidget;

namespace velmoraui {

class MLibHelp;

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
  int32_t filterIndex = 0;  ///< the filter shown first, from 1 (0: the first)
};

/// What the user chose in a file dialog.
struct FileDialogChoice {
  std::string path;
  int32_t filterIndex = 0;  ///< the filter the user ended with, from 1
};

class WindowServices {
public:
  virtual ~WindowServices() = default;
  /// Shows the open or save dialog; the chosen path, none when the user cancelled.
  virtual std::optional<std::string> FileNameDialog(QWidget* owner, const FileDialogRequest& request);
  /// Shows the open or save dialog of the request's kind (its title and options); the chosen path and
  /// filter, none when the user cancelled. Patterns match names in either letter case.
  virtual std::optional<FileDialogChoice> ChooseFile(QWidget* owner, const FileDialogRequest& request);
  /// The warning dialog with Yes and No (frmWarn): true when the user chose to apply the data anyway.
  virtual bool WarnDialog(QWidget* owner, const std::string& topText, const std::string& bottomText,
                          const std::string& reportText);
  /// Opens the help page of a context id through the program's help; when it cannot (before SetHelp, no
  /// help installed, no such page, no program to open it) a message box tells why.
  virtual void HelpContextShow(QWidget* owner, int32_t contextId);
  /// The program's help pages (none: help says there is none).
  void SetHelp(const MLibHelp* help) noexcept { help_ = help; }
  /// The folder picker titled `title`: true with `folder` replaced when one was chosen; a cancel leaves it.
  virtual bool BrowseForFolder(QWidget* owner, const std::string& title, std::string& folder);
  /// The clipboard's text (UTF-8).
  virtual std::string ClipboardText();
  /// Puts a text on the clipboard.
  virtual void SetClipboardText(const std::string& text);
  /// Shows a dialog modally and answers its result (QDialog::exec); tests answer in its place.
  virtual int ExecDialog(QDialog& dialog);
  /// The input box: `prompt` over a text box prefilled with `initial`, OK and Cancel, under `title`; the
  /// text when OK was pressed, "" when the user cancelled.
  virtual std::string InputBox(QWidget* owner, const std::string& prompt, const std::string& title,
                               const std::string& initial);

private:
  const MLibHelp* help_ = nullptr;
};

/// The Qt filter of a "description|pattern|description|pattern" text ("ARO files (*.ARO) (*.aro)").
std::string QtFileFilter(const std::string& filter);

/// The message box of the windowed program for MMessage's host: the standard style bits (buttons in the low
/// nibble, icon in 16/32/48/64) as a QMessageBox; answers the button (1 OK, 2 Cancel, 6 Yes, 7 No).
/// The box has the style's buttons, icon and default button; Escape answers Cancel, else No, else the only
/// button (Abort for abort, retry and ignore). The prompt is plain text; CR LF and a lone CR break the line.
int QtMessageBox(QWidget* owner, const std::string& prompt, int style, const std::string& title);
/// The prompt as the message box shows it: CR LF and a lone CR become line breaks.
QString MessageBoxText(const std::string& prompt);

class MMessage;

namespace Services {
/// The common file dialog: kind 1 Open, 2 Save, 3 Save As, 4 Import, 5 Export; `filter` is "|" pairs. True
/// when a file was chosen: `chosenPath` the full path, `fileName` its name without the folder, `extension`
/// the part of that name after its last "." (empty without one), `filterIndex` the filter the user ended
/// with (a given index other than 0 is shown first). A cancel answers false and shows nothing; a failure or
/// a kind outside 1 to 5 answers false with "There was an error getting the file name." unless
/// `noErrorMessage`. Never raises.
bool FileNameDialog(WindowServices& windows, MMessage& messages, QWidget* owner, int32_t kind,
                    const std::string& filter, const std::string& initialFolder, std::string& chosenPath,
                    int32_t& filterIndex, std::string& fileName, std::string& extension,
                    bool noErrorMessage = false);
/// Bits per pixel of the primary screen (0 without one).
int ScreenColourDepth();
}  // namespace Services

/// The windowed program's busy pointer for platform::SetMousePointerHook: Qt's override cursor, at most one
/// of ours at a time, so nested guards leave the cursor stack as they found it.
platform::MousePointerHook QtMousePointerHook();

}  // namespace velmoraui
