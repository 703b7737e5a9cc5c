// The editor host dialog.
#include "editors/framework/frmInput.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

#include "editors/framework/EditorEnvironment.h"
#include "editors/framework/EditorTable.h"
#include "editors/framework/IInputUI.h"
#include "editors/framework/MLibInputForm.h"
#include "foundation/DataComponent.h"
#include "foundation/EngineErrors.h"
#include "platform/Error.h"
#include "shell/MMessage.h"
#include "platform/MousePointer.h"
#include "shell/Services.h"
#include "shell/widgets/MLibGUI.h"
#include "shell/widgets/WindowServices.h"
#include "vehicle/Tyre.h"

namespace velmoraui::editors {

namespace {

// Hosts one editor control at a time in a dialog and lets it work on copy_, a clone of the
// caller's object, which EditCommit writes back. Prepare builds the toolbar, creates the editor,
// clones the object and shows the data; Raise then runs the dialog. DataSet takes the controls'
// values into copy_ and DataGet shows copy_ in the controls, so commit, save, open, new and close
// call DataSet before they look at copy_. ref_ is what copy_ is compared with to find uncommitted
// changes. Closing goes through done and FormCancel, which may ask and keep the dialog open.
constexpr int32_t kDisconnectedObject = static_cast<int32_t>(0x80010108u);

/// The file name without folder (a slash or a backslash separates folders) and without extension.
std::string FileTitle(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const std::size_t dot = name.rfind('.');
  // The folder is cut off first, so a dot in a folder name does no harm. Just the last extension
  // goes, and a leading dot is kept: "data/soft.v2.xml" gives "soft.v2", ".setup" stays ".setup".
  if (dot != std::string::npos && dot > 0) name.erase(dot);
  return name;
}

}  // namespace

frmInput::frmInput(EditorEnvironment& env, QWidget* parent) : QDialog(parent), env_(env) {
  setObjectName("frmInput");
  setWindowTitle("Input");
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  auto* menuBar = new QMenuBar(this);
  // Each action is also stored in menu_ under its key, because UIBuildBasic, EditorControlCreate
  // and RefreshUI later enable, hide or rename it by that key. A key misspelt there would add a
  // null entry through operator[].
  const auto add = [this](QMenu* menu, const std::string& key, const char* text, QKeySequence shortcut = {}) {
    QAction* action = menu->addAction(text);
    if (!shortcut.isEmpty()) action->setShortcut(shortcut);
    menu_[key] = action;
    return action;
  };
  mnuFile_ = menuBar->addMenu("&File");
  connect(add(mnuFile_, "new", "&New", QKeySequence("Ctrl+N")), &QAction::triggered, this, &frmInput::FileNew);
  connect(add(mnuFile_, "open", "&Open...", QKeySequence("Ctrl+O")), &QAction::triggered, this, &frmInput::FileOpen);
  connect(add(mnuFile_, "save", "&Save", QKeySequence("Ctrl+S")), &QAction::triggered, this, &frmInput::FileSave);
  connect(add(mnuFile_, "saveas", "Save &As..."), &QAction::triggered, this, &frmInput::FileSaveAs);
  // Kept by key so that the separator can be hidden together with the import entry it introduces.
  menu_["sepimport"] = mnuFile_->addSeparator();
  connect(add(mnuFile_, "import", "&Import..."), &QAction::triggered, this, &frmInput::FileImport);
  mnuFile_->addSeparator();
  connect(add(mnuFile_, "close", "&Close"), &QAction::triggered, this, [this] { CloseRequested(); });
  mnuEdit_ = menuBar->addMenu("&Edit");
  menu_["edit"] = mnuEdit_->menuAction();
  // Looks at editor_ when the action is triggered, not when it is connected, so connections made
  // once here serve whichever editor is loaded later and do nothing while there is none.
  const auto action = [this](int32_t code) {
    if (editor_) editor_->Action(code);
  };
  connect(add(mnuEdit_, "copy", "&Copy Table", QKeySequence("Ctrl+C")), &QAction::triggered, this,
          [action] { action(eActionCopy); });
  connect(add(mnuEdit_, "paste", "&Paste Table", QKeySequence("Ctrl+V")), &QAction::triggered, this,
          [action] { action(eActionPaste); });
  mnuEdit_->addSeparator();
  connect(add(mnuEdit_, "resize", "&Resize Table..."), &QAction::triggered, this, [action] { action(eActionResize); });
  mnuOptions_ = menuBar->addMenu("&Options");
  menu_["options"] = mnuOptions_->menuAction();
  connect(add(mnuOptions_, "columns", "Select &Columns..."), &QAction::triggered, this,
          [action] { action(eActionSelectColumns); });

  tlbToolbar_ = new QToolBar(this);
  tlbToolbar_->setObjectName("tlbToolbar");
  tlbToolbar_->setIconSize(QSize(16, 16));

  auto* picButtons = new QWidget(this);
  picButtons->setObjectName("picButtons");
  cmdOK_ = new QPushButton("&OK", picButtons);
  cmdOK_->setDefault(true);
  cmdCancel_ = new QPushButton("&Cancel", picButtons);
  cmdHelp_ = new QPushButton("&Help", picButtons);
  auto* buttons = new QHBoxLayout(picButtons);
  buttons->setContentsMargins(0, 0, 0, 0);
  for (QPushButton* b : {cmdOK_, cmdCancel_, cmdHelp_}) buttons->addWidget(b);
  connect(cmdOK_, &QPushButton::clicked, this, &frmInput::OkClicked);
  connect(cmdCancel_, &QPushButton::clicked, this, [this] { CloseRequested(); });
  connect(cmdHelp_, &QPushButton::clicked, this, &frmInput::HelpClicked);

  layout_ = new QVBoxLayout(this);
  layout_->setMenuBar(menuBar);
  layout_->addWidget(tlbToolbar_);
  layout_->addWidget(picButtons, 0, Qt::AlignRight);
  // Ties the dialog to its layout's size hint: it grows or shrinks with the editor placed in it,
  // and the user cannot resize it.
  layout_->setSizeConstraint(QLayout::SetFixedSize);
}

// The editor goes in the destructor's body, while layout_ and copy_ still exist; DropEditor uses
// the first, and the editor was set up on the second.
frmInput::~frmInput() { DropEditor(); }

// Uses find, so asking for an unknown key gives null and does not add an empty entry to the map.
QAction* frmInput::MenuAction(const std::string& key) const {
  const auto it = menu_.find(key);
  return it == menu_.end() ? nullptr : it->second;
}

QAction* frmInput::ToolbarButton(const std::string& key) const {
  const auto it = buttons_.find(key);
  return it == buttons_.end() ? nullptr : it->second;
}

// Meant to be called from a catch block, since it takes the exception being handled from
// CurrentError.
void frmInput::ReportCurrentError(const std::string& source, const std::string& condition, const std::string& extra) {
  const platform::Error e = platform::CurrentError();
  env_.messages.Report(source, condition, extra, eSevWarning, &e);
}

void frmInput::Raise(velmora::DataComponent& aoRefObject, int32_t aePosition, int32_t aeInputMode) {
  if (Prepare(aoRefObject, aePosition, aeInputMode)) env_.windows.ExecDialog(*this);
}

// Returns false, after telling the user, when a step fails; Raise then does not run the dialog.
// The order matters: UIBuildBasic fills buttons_, which EditorControlCreate uses; the editor and
// the copy must both exist before Init; and CaptionRefresh needs both of them.
bool frmInput::Prepare(velmora::DataComponent& aoRefObject, int32_t aePosition, int32_t aeInputMode) {
  edited_ = false;
  skipQuestion_ = false;
  otherFile_ = false;
  opened_.reset();
  ownRef_.reset();
  // The dialog object can be used again, so what the last run left is cleared first. With ref_
  // null, a failure before it is set cannot leave it on an earlier object.
  ref_ = nullptr;
  try {
    platform::CMousePointer pointer;
    pointer.SetPointer(platform::pointer::kHourglass);
    mode_ = aeInputMode;
    UIBuildBasic(aeInputMode);
    EditorControlCreate(aoRefObject);
    position_ = aePosition;
    copy_ = CloneForEditing(aoRefObject);
    ref_ = &aoRefObject;
    editor_->Init(*this, *copy_);
    CaptionRefresh();
    if (!editor_->DataGet()) platform::Raise(0, "frmInput.Raise", "The editor could not show the data");
    editor_->Refresh();
    try {
      MLibGUI::FormPlacementRestore(*this, -1, -1);
    } catch (const platform::Error& e) {
      // The dialog opens where the window system puts it; the log says why.
      env_.messages.LogLine("frmInput.Raise: the dialog's placement was not restored: " + e.Description());
    }
    return true;
  } catch (...) {
    const platform::Error e = platform::CurrentError();
    env_.messages.MessageShow("Error " + std::to_string(e.Number()) + " (" + e.Description() +
                                  ") in procedure Raise of Form frmInput",
                              0, "");
    // Makes FormCancel drop the half-built editor and copy without reading the controls or asking
    // about changes.
    skipQuestion_ = true;
    FormCancel();
    tlbToolbar_->clear();
    buttons_.clear();
    ref_ = nullptr;
    return false;
  }
}

// Fits the commands to the mode. Position: OK, but no New, Open or Save As. Module: OK, Open and
// Save As, but no New. Standalone: New, Open and Save As, no OK, and the other button reads
// "Close". Save is enabled in each. The menus are built once in the constructor, so both outcomes
// must be set here to undo the previous mode.
void frmInput::UIBuildBasic(int32_t aeInputFormMode) {
  tlbToolbar_->clear();
  // The map is emptied along with the toolbar, so no lookup finds a button of an earlier build.
  buttons_.clear();
  const auto button = [this](const std::string& key, const char* tip, QStyle::StandardPixmap icon) {
    QAction* a = tlbToolbar_->addAction(style()->standardIcon(icon), QString::fromStdString(key));
    a->setToolTip(tip);
    a->setObjectName(QString::fromStdString(key));
    // The key is captured by value because the click comes long after this lambda's argument is
    // gone.
    connect(a, &QAction::triggered, this, [this, key] { ToolbarButtonClick(key); });
    buttons_[key] = a;
  };
  tlbToolbar_->addSeparator();
  button("new", "New File", QStyle::SP_FileIcon);
  button("open", "Open File", QStyle::SP_DialogOpenButton);
  button("save", "Save File", QStyle::SP_DialogSaveButton);
  buttons_["edit_separator"] = tlbToolbar_->addSeparator();
  button("copy", "Copy Table", QStyle::SP_FileDialogDetailedView);
  button("paste", "Paste Table", QStyle::SP_FileDialogContentsView);
  buttons_["resize_separator"] = tlbToolbar_->addSeparator();
  button("resize", "Resize Table", QStyle::SP_TitleBarMaxButton);
  button("import", "Import", QStyle::SP_ArrowDown);
  cmdOK_->setVisible(aeInputFormMode == eInputModePosition || aeInputFormMode == eInputModeModule);
  cmdCancel_->setText(aeInputFormMode == eInputModeStandalone ? "Close" : "Cancel");
  const bool files = aeInputFormMode == eInputModeModule || aeInputFormMode == eInputModeStandalone;
  menu_["open"]->setEnabled(files);
  menu_["saveas"]->setEnabled(files);
  menu_["new"]->setEnabled(aeInputFormMode == eInputModeStandalone);
  menu_["save"]->setEnabled(true);
  buttons_["new"]->setEnabled(menu_["new"]->isEnabled());
  buttons_["open"]->setEnabled(menu_["open"]->isEnabled());
}

// Hides the optional commands first, so that nothing shown for a previous editor remains, then
// finds the row for the object's class, creates its control and shows the import command if the
// row has a caption for it. Raises error 13 when no row matches.
void frmInput::EditorControlCreate(velmora::DataComponent& object) {
  mnuOptions_->menuAction()->setVisible(false);
  mnuEdit_->menuAction()->setVisible(false);
  menu_["sepimport"]->setVisible(false);
  menu_["import"]->setVisible(false);
  helpContextId_ = 0;
  for (const char* key : {"import", "edit_separator", "copy", "paste", "resize_separator", "resize"})
    if (QAction* a = ToolbarButton(key)) a->setVisible(false);
  row_ = EditorRowFor(object);
  if (row_ == nullptr)
    platform::Raise(13, "frmInput.EditorControlCreate",
                    std::string("Type mismatch: no editor edits a ") + object.ClassName() + " object");
  editor_ = CreateEditor(std::string(kProgIdPrefix) + row_->controlName);
  QWidget* control = editor_->Extender();
  control->setObjectName("uc");
  control->setParent(this);
  // Index 1 lies between the toolbar at 0 and the button row, which moves down to 2.
  layout_->insertWidget(1, control);
  helpContextId_ = row_->helpContextId;
  if (row_->importCaption[0] != '\0') {
    menu_["import"]->setText(row_->importCaption);
    buttons_["import"]->setToolTip(row_->importTip);
    menu_["import"]->setVisible(true);
    menu_["sepimport"]->setVisible(true);
  }
  control->setVisible(true);
  // Starts with the edit and options bits clear, so those commands stay hidden until a later
  // RefreshUI sets them. It also copies the import entry's visibility to its toolbar button, so it
  // must follow the lines that set that entry.
  RefreshUI(0);
}

// aeUIState is a set of bits, and a bit that is absent hides its commands; a caller has to pass
// the full state, not just what changed.
void frmInput::RefreshUI(int32_t aeUIState) {
  const bool edit = (aeUIState & eUIStateEdit) != 0;
  mnuEdit_->menuAction()->setVisible(edit);
  const bool options = (aeUIState & eUIStateOptions) != 0;
  mnuOptions_->menuAction()->setVisible(options);
  menu_["columns"]->setVisible(options);
  for (const char* key : {"edit_separator", "copy", "paste", "resize_separator", "resize"})
    if (QAction* a = ToolbarButton(key)) a->setVisible(edit);
  if (QAction* a = ToolbarButton("import")) a->setVisible(menu_["import"]->isVisible());
}

// For an editor named "Tyre", position 0 and the path "data/soft.xml" the title is "Tyre -
// [soft]"; with no path it is "Tyre - [Untitled]". Any other position puts its name between the
// two.
void frmInput::CaptionRefresh() {
  if (!editor_ || !copy_) return;
  std::string caption = editor_->Name();
  if (position_ != 0) caption += " - " + Services::PositionName(position_, false);
  const std::string path = copy_->Filepath();
  caption += " - [" + FileTitle(path.empty() ? std::string("Untitled") : path) + "]";
  setWindowTitle(QString::fromStdString(caption));
}

// Compares the copy with ref_, not with what was last typed: call DataSet first, or values still
// in the controls are missed. Without a ref_ the copy's own dirty flag decides.
bool frmInput::HasUncommittedChanges() const {
  if (!copy_) return false;
  if (ref_ == nullptr) return copy_->IsDirty();
  return copy_->IsDifferent(*ref_);
}

// True means stop: there are changes and the user did not agree to lose them. With no changes it
// returns false without asking, and just the answer 6 lets the caller go on.
bool frmInput::UncommittedChangesCheck() {
  if (!HasUncommittedChanges()) return false;
  const int answer = env_.messages.MessageShow(
      "This " + editor_->Name() +
          " data contains uncommitted changes which will be lost if you proceed.\r\rProceed anyway?",
      4 + 48, "");
  return answer != 6;
}

// Writes copy_ into the caller's object in stages: read the controls, check the values, rehearse
// on a clone, then change the live object and put it back if that fails. Returns false with the
// dialog's copy intact, so the user can correct the data and try again.
bool frmInput::EditCommit() {
  platform::CMousePointer pointer;
  pointer.SetPointer(platform::pointer::kHourglass);
  try {
    if (!editor_ || !copy_ || ref_ == nullptr) return false;
    if (!editor_->DataSet()) return false;
    // A true result here means that the check found the data unfit to commit.
    if (MLibInputForm::DataValidityCheck(env_, *copy_, false, this)) return false;
  } catch (const platform::Error&) {
    // An editor whose DataSet raises instead of refusing: the dialog stays open, and says why.
    ReportCurrentError("frmInput.EditCommit", "There was an error while committing the changes", "");
    return false;
  }
  const std::string state = copy_->State();
  const bool dirty = copy_->IsDirty();
  // A rehearsal on a copy of the live object first: a State or Refresh that fails there (a sub-component
  // file that cannot be read) leaves the live object untouched.
  try {
    std::unique_ptr<velmora::DataComponent> rehearsal = CloneForEditing(*ref_);
    rehearsal->SetState(state);
    // Set after SetState, so the copy's flag replaces whatever SetState leaves there; the live
    // object and the restore below keep the same order.
    rehearsal->SetIsDirty(dirty);
    rehearsal->Refresh();
  } catch (...) {
    ReportCurrentError("frmInput.EditCommit", "There was an error while committing the changes", "");
    return false;
  }
  // Taken before the first change to the live object; these two values are what the catch block
  // restores. The rehearsal makes a failure unlikely but does not rule it out.
  const std::string before = ref_->State();
  const bool dirtyBefore = ref_->IsDirty();
  try {
    ref_->SetState(state);
    ref_->SetIsDirty(dirty);
    ref_->Refresh();
  } catch (...) {
    // Saved before the restore, which may raise an error of its own; the report must name the
    // failure of the commit.
    const platform::Error e = platform::CurrentError();
    try {
      ref_->SetState(before);
      ref_->SetIsDirty(dirtyBefore);
      ref_->Refresh();
    } catch (const platform::Error& restore) {
      // The report below says why the commit failed; the log keeps why the object was not put back whole.
      env_.messages.LogLine("frmInput.EditCommit: the object was not put back as it was: " + restore.Description());
    }
    env_.messages.Report("frmInput.EditCommit", "There was an error while committing the changes", "", eSevWarning,
                         &e);
    return false;
  }
  // Set once the object holds the new data, before the follow-up, so a failing Committed still
  // counts as a commit. FormCancel reads it to decide whether to hand over the copy.
  edited_ = true;
  if (auto* follower = dynamic_cast<IInputCommitted*>(editor_.get())) {
    try {
      follower->Committed();
    } catch (const platform::Error&) {
      // The commit stands; what was to follow it (the views' refresh) is said to have failed.
      ReportCurrentError("frmInput.EditCommit", "There was an error after committing the changes", "");
    }
  }
  return true;
}

void frmInput::OkClicked() {
  if (!EditCommit()) return;
  // The changes are already committed, so FormCancel must not read the controls again or ask. With
  // this set it lets the dialog close.
  skipQuestion_ = true;
  done(QDialog::Accepted);
  if (env_.resetUI) env_.resetUI(true);
}

// done returns nothing, so the outcome is read from copy_: FormCancel releases it when the dialog
// closes and keeps it when the user declines. Returns true if there was no copy to begin with.
bool frmInput::CloseRequested() {
  const bool wasCopy = copy_ != nullptr;
  done(QDialog::Rejected);
  return !wasCopy || copy_ == nullptr;
}

// QDialog's accept and reject, and with them Esc and the window's close button, end up here, so
// the question about changes covers those ways out too.
void frmInput::done(int result) {
  if (!FormCancel()) return;
  QDialog::done(result);
}

// Returns false only when the user chooses to keep the changes. Otherwise the editor and the copy
// are released, even if the controls could not be read: that is reported, but it does not hold the
// dialog open.
bool frmInput::FormCancel() {
  bool close = true;
  try {
    bool drop = true;
    if (skipQuestion_) {
      // Used up at once, so it holds for a single close and a later one asks again.
      skipQuestion_ = false;
    } else if (editor_) {
      bool taken = false;
      try {
        taken = editor_->DataSet();
      } catch (...) {
        taken = false;
      }
      if (!taken) {
        const std::optional<platform::Error> inFlight = platform::ErrorInFlight();
        // An editor whose object is already disconnected has nothing left to read, so this one
        // error number is passed over without a message.
        if (!inFlight || inFlight->Number() != kDisconnectedObject)
          env_.messages.Report("frmInput.FormCancel", "There was an error while cancelling the form", "",
                               eSevWarning, inFlight ? &*inFlight : nullptr);
      } else if (copy_ && UncommittedChangesCheck()) {
        close = false;
        drop = false;
      }
    }
    if (drop) {
      // The editor goes before the copy, because it was given a reference to that copy.
      DropEditor();
      // A module the user replaced by another file goes to the caller; any other copy is dropped.
      if (edited_ && otherFile_ && mode_ == eInputModeModule && copy_) opened_ = std::move(copy_);
      copy_.reset();
    }
  } catch (...) {
    ReportCurrentError("frmInput.FormCancel", "There was an error while cancelling the form", "");
  }
  // Runs whether or not the dialog closes, so the placement is also kept when the user goes back
  // to editing.
  try {
    MLibGUI::FormPlacementSave(*this, false);
  } catch (const platform::Error& e) {
    // The dialog closes all the same; the next one opens where the window system puts it.
    env_.messages.LogLine("frmInput.FormCancel: the dialog's placement was not kept: " + e.Description());
  }
  return close;
}

// Does nothing without an editor, so the destructor may call it after FormCancel already has. The
// control leaves the layout and is hidden before its editor is released.
void frmInput::DropEditor() {
  if (!editor_) return;
  QWidget* control = editor_->Extender();
  if (control != nullptr) {
    layout_->removeWidget(control);
    control->hide();
  }
  editor_.reset();
}

void frmInput::FileNew() {
  platform::CMousePointer pointer;
  pointer.SetPointer(platform::pointer::kHourglass);
  try {
    if (!editor_ || !copy_) return;
    if (!editor_->DataSet()) {
      env_.messages.Report("frmInput.FileNew", "There was an unexpected error", "", eSevWarning, nullptr);
      return;
    }
    // Comes after DataSet, so values just typed count as changes, and before Initialise, which
    // overwrites them.
    if (UncommittedChangesCheck()) return;
    copy_->Initialise();
    editor_->DataGet();
    // Standalone mode compares with a private clone from here on, so the blank data counts as
    // unchanged. In the other modes, reached through FileImport, ref_ stays the caller's object
    // and the blank data is still an uncommitted change.
    if (mode_ == eInputModeStandalone) {
      ownRef_ = CloneForEditing(*copy_);
      ref_ = ownRef_.get();
    }
  } catch (...) {
    ReportCurrentError("frmInput.FileNew", "There was an unexpected error", "");
  }
}

void frmInput::FileOpen() {
  if (!editor_ || !copy_) return;
  try {
    if (!editor_->DataSet()) return;
  } catch (const platform::Error&) {
    // An editor whose DataSet raises instead of refusing: nothing is opened, and the user is told why.
    ReportCurrentError("frmInput.FileOpen", "There was an error while opening the file", "");
    return;
  }
  if (UncommittedChangesCheck()) return;
  const std::optional<std::string> path =
      env_.windows.FileNameDialog(this, {eFileDialogOpen, editor_->FileSpec(), env_.ProjectFolder(), ""});
  if (!path) return;
  const char* source = "frmInputForm.FileOpen";
  try {
    platform::CMousePointer pointer;
    pointer.SetPointer(platform::pointer::kHourglass);
    // The file is read into a fresh copy, which replaces the edit copy only when it was read, refreshed and
    // shown: a failure leaves the copy and the controls as they were.
    std::unique_ptr<velmora::DataComponent> fresh = CloneForEditing(*copy_);
    if (!fresh->DataRead(*path)) {
      env_.messages.Report(source, "There was an error while opening the file", "", eSevWarning, nullptr);
      return;
    }
    fresh->Refresh();
    // The editor must point at the fresh object before DataGet, which shows whatever object is
    // set. Both failure paths below point it back at copy_ and show that again before fresh is
    // destroyed.
    editor_->EditObjectSet(*fresh);
    bool shown = false;
    try {
      shown = editor_->DataGet();
    } catch (...) {
      editor_->EditObjectSet(*copy_);
      editor_->DataGet();
      throw;
    }
    if (!shown) {
      editor_->EditObjectSet(*copy_);
      editor_->DataGet();
      env_.messages.Report(source, "There was an error while opening the file", "", eSevWarning, nullptr);
      return;
    }
    // Moving the pointer leaves the object at its address, so the editor's reference to it stays
    // good; the old copy is destroyed here, when the editor no longer uses it.
    copy_ = std::move(fresh);
    otherFile_ = true;
    // The file as read becomes the new baseline, so closing straight away asks nothing. In module
    // mode ref_ is untouched, and the opened data stays uncommitted until OK.
    if (mode_ == eInputModeStandalone) {
      ownRef_ = CloneForEditing(*copy_);
      ref_ = ownRef_.get();
    }
    editor_->Refresh();
    CaptionRefresh();
  } catch (...) {
    const platform::Error e = platform::CurrentError();
    env_.messages.Report(source,
                         e.Number() == velmora::err::kIncompatibleFileVersion ? "There was an error while reading data."
                                                                               : "There was an error while opening the file",
                         "", eSevWarning, &e);
  }
  FocusOk();
}

void frmInput::FileSave() {
  try {
    if (!copy_) return;
    const std::string path = copy_->Filepath();
    // A copy that has no path yet goes through the file dialog, as with Save As.
    if (!path.empty())
      FileSaveSub(path);
    else
      FileSaveAs();
  } catch (const platform::Error&) {
    // FileSaveSub reports its own errors; this is what comes before it (the file dialog).
    ReportCurrentError("frmInput.FileSave", "There was an error while saving data", "");
  }
  FocusOk();
}

void frmInput::FileSaveAs() {
  if (!editor_ || !copy_) return;
  const std::optional<std::string> path =
      env_.windows.FileNameDialog(this, {eFileDialogSaveAs, editor_->FileSpec(), env_.ProjectFolder(), copy_->Filepath()});
  if (path) FileSaveSub(*path);
  FocusOk();
}

// Writes copy_, not the caller's object: outside standalone mode a save does not commit, and
// closing can still ask about changes. Nothing is written if the controls cannot be read or the
// check finds a fault.
void frmInput::FileSaveSub(const std::string& path) {
  const char* condition = "There was an error while saving data";
  const auto reportError = [&] {
    const platform::Error e = platform::CurrentError();
    // Uses the error's own source if it has a number and a source, else this method's label, so
    // the report does not go out without an origin.
    env_.messages.Report(e.Number() != 0 && !e.Source().empty() ? e.Source() : "MLibInputForm.FileSaveSub", condition,
                         "Check all values", eSevWarning, &e);
  };
  try {
    if (!editor_->DataSet()) {
      env_.messages.Report("MLibInputForm.FileSaveSub", condition, "Check all values", eSevWarning, nullptr);
      return;
    }
    if (MLibInputForm::DataValidityCheck(env_, *copy_, false, this)) return;
    platform::CMousePointer pointer;
    pointer.SetPointer(platform::pointer::kHourglass);
    if (!copy_->DataWrite(path)) {
      env_.messages.Report("MLibInputForm.FileSaveSub", condition, "", eSevWarning, nullptr);
      return;
    }
    // Saving under a path other than the object's counts as a replaced file, just as opening one
    // does; in module mode FormCancel then hands the copy over after a commit.
    if (ref_ == nullptr || path != ref_->Filepath()) otherFile_ = true;
    if (mode_ == eInputModeStandalone) {
      ownRef_ = CloneForEditing(*copy_);
      ref_ = ownRef_.get();
    }
    CaptionRefresh();
  } catch (...) {
    reportError();
  }
}

void frmInput::FileImport() {
  if (!editor_) return;
  // A Tyre imports into the data already there, with no question. For another class, or a null
  // ref_, the user is asked first: 7 leaves everything alone, and other answers go on to FileNew.
  if (dynamic_cast<const velmora::Tyre*>(ref_) == nullptr) {
    const int answer =
        env_.messages.MessageShow("Discard all current entries and start with a blank form?", 4 + 32, "New Track");
    if (answer == 7) return;
    FileNew();
  }
  if (editor_) editor_->Action(eActionImport);
}

void frmInput::HelpClicked() { env_.windows.HelpContextShow(this, helpContextId_); }

void LayoutsRenew(QWidget& root) {
  // findChildren also returns nested widgets but not the root itself, so the root is added by
  // hand.
  QList<QWidget*> widgets = root.findChildren<QWidget*>();
  widgets.prepend(&root);
  for (QWidget* w : widgets) {
    if (QLayout* layout = w->layout()) layout->invalidate();
    // Drops the size its parent's layout keeps for the widget, hidden or not.
    w->updateGeometry();
  }
}

void frmInput::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  // After every widget has taken the new font (they are told one by one): a call posted now runs then.
  if (event->type() == QEvent::FontChange)
    QMetaObject::invokeMethod(this, [this] { LayoutsRenew(*this); }, Qt::QueuedConnection);
}

void frmInput::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F1) {
    HelpClicked();
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

void frmInput::FocusOk() {
  // Standalone mode hides OK, and the focus then stays where it is.
  if (cmdOK_->isVisible()) cmdOK_->setFocus();
}

void frmInput::ToolbarButtonClick(const std::string& key) {
  // Takes the focus from the field being edited, so a control that accepts its text on losing the
  // focus does so before the command reads or replaces the data.
  setFocus();
  if (key == "import")
    FileImport();
  else if (key == "new")
    FileNew();
  else if (key == "open")
    FileOpen();
  else if (key == "save")
    FileSave();
  else if (editor_ && key == "copy")
    editor_->Action(eActionCopy);
  else if (editor_ && key == "paste")
    editor_->Action(eActionPaste);
  else if (editor_ && key == "resize")
    editor_->Action(eActionResize);
}

}  // namespace velmoraui::editors
