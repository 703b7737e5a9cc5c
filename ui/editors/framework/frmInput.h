// frmInput: the one modal dialog in which every engine component is edited. It creates the editor that
// matches the object, edits a clone, and on OK checks the clone and commits its State and dirtiness to
// the object, all or nothing. Around the editor: New, Open, Save and Save As on the clone, the editor's
// table commands, import, help, and the question about uncommitted changes when the user leaves.
#pragma once

#include <QDialog>

#include <cstdint>
#include <map>
#include <memory>
#include <string>

class QAction;
class QMenu;
class QPushButton;
class QToolBar;
class QVBoxLayout;

namespace velmora {
class DataComponent;
}

namespace velmoraui::editors {

struct EditorEnvironment;
struct EditorRow;
class IInputUI;

/// Makes every layout under `root` take its widgets' sizes anew the next time it is laid out. A font change
/// reaches the widgets of a page that is not showing, but the layout request it raises is not acted on
/// while the page is hidden, so a layout there (a group box's) keeps the sizes its widgets had at the old
/// font and cuts their texts once the page shows.
void LayoutsRenew(QWidget& root);

/// Input modes of frmInput::Raise.
enum EInputMode : int32_t {
  eInputModePosition = 0,   ///< a component bound to a position of its module
  eInputModeModule = 1,     ///< a module of the current event
  eInputModeStandalone = 2  ///< a component file by itself; nothing is committed
};

class frmInput : public QDialog {
public:
  explicit frmInput(EditorEnvironment& env, QWidget* parent = nullptr);
  ~frmInput() override;

  /// Edits the object modally; returns when the dialog has closed. Read WasEdited afterwards.
  void Raise(velmora::DataComponent& aoRefObject, int32_t aePosition, int32_t aeInputMode);
  /// True when the last opening ended with a commit.
  bool WasEdited() const noexcept { return edited_; }
  /// After a committed opening in module mode in which the user opened another file, or saved under
  /// another name: the object the dialog held, with its file, for the caller to hold as the module in
  /// place of the one it handed in; none otherwise (and at the second call).
  std::unique_ptr<velmora::DataComponent> TakeOpenedObject() noexcept { return std::move(opened_); }
  /// Shows the menus and buttons of the editor's table (EInputUIState bits).
  void RefreshUI(int32_t aeUIState);
  void FileSave();
  void FileSaveAs();
  void FileNew();
  void FileOpen();
  /// DataSet, the validity check, then State, IsDirty and Refresh into the reference object, all or
  /// nothing; true when committed.
  bool EditCommit();
  /// OK: commit; closes only when committed.
  void OkClicked();
  /// Import: a track asks first to start from a blank form; then the editor's import command.
  void FileImport();
  /// Help: the help topic of the dialog's help context id.
  void HelpClicked();
  /// Runs the command of a toolbar button key ("new", "open", "save", "copy", "paste", "resize", "import").
  void ToolbarButtonClick(const std::string& key);

  // --- state, for the main window and tests ---
  EditorEnvironment& Environment() noexcept { return env_; }
  IInputUI* Editor() const noexcept { return editor_.get(); }
  velmora::DataComponent* EditCopy() const noexcept { return copy_.get(); }
  velmora::DataComponent* ReferenceObject() const noexcept { return ref_; }
  int32_t HelpContextId() const noexcept { return helpContextId_; }
  int32_t Mode() const noexcept { return mode_; }
  QAction* MenuAction(const std::string& key) const;  ///< "new", "open", "save", "saveas", "import", "close",
                                                      ///< "copy", "paste", "resize", "columns", "edit", "options",
                                                      ///< "sepimport"
  QAction* ToolbarButton(const std::string& key) const;
  QPushButton& OkButton() const noexcept { return *cmdOK_; }
  QPushButton& CancelButton() const noexcept { return *cmdCancel_; }
  QToolBar& Toolbar() const noexcept { return *tlbToolbar_; }
  /// True when the copy holds changes that a close would lose (no question asked).
  bool HasUncommittedChanges() const;

  /// Prepares an opening without showing it (what Raise does before the modal show); false when the opening
  /// failed (the procedure report was shown).
  bool Prepare(velmora::DataComponent& aoRefObject, int32_t aePosition, int32_t aeInputMode);

  /// Closes the dialog through the close handling, which may keep it open; true when it closed.
  bool CloseRequested();

protected:
  void done(int result) override;
  void keyPressEvent(QKeyEvent* event) override;
  /// A font change lays out again every page, the ones not showing too (LayoutsRenew).
  void changeEvent(QEvent* event) override;

private:
  void UIBuildBasic(int32_t aeInputFormMode);
  void EditorControlCreate(velmora::DataComponent& object);
  void CaptionRefresh();
  bool UncommittedChangesCheck();
  bool FormCancel();
  void FileSaveSub(const std::string& path);
  void DropEditor();
  void FocusOk();
  /// A warning report naming the error being handled (call inside a catch block only).
  void ReportCurrentError(const std::string& source, const std::string& condition, const std::string& extra);

  EditorEnvironment& env_;
  QToolBar* tlbToolbar_;
  QVBoxLayout* layout_;
  QPushButton* cmdOK_;
  QPushButton* cmdCancel_;
  QPushButton* cmdHelp_;
  QMenu* mnuFile_;
  QMenu* mnuEdit_;
  QMenu* mnuOptions_;
  std::map<std::string, QAction*> menu_;
  std::map<std::string, QAction*> buttons_;
  velmora::DataComponent* ref_ = nullptr;
  std::unique_ptr<velmora::DataComponent> ownRef_;  ///< the reference object of mode 2 after New, Open, Save
  std::unique_ptr<velmora::DataComponent> copy_;
  std::unique_ptr<IInputUI> editor_;
  const EditorRow* row_ = nullptr;
  int32_t position_ = 0;
  int32_t mode_ = 0;
  int32_t helpContextId_ = 0;
  bool edited_ = false;
  bool skipQuestion_ = false;
  bool otherFile_ = false;  ///< the edit copy was opened from, or saved to, a file of its own
  std::unique_ptr<velmora::DataComponent> opened_;
};

}  // namespace velmoraui::editors
