// The sweep parameter dialog.
#include "sweeps/dialogs/frmSweepParamEdit.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>
#include <vector>

#include "editors/framework/MLibInputForm.h"
#include "platform/Error.h"
#include "platform/MessageSink.h"
#include "platform/NumberText.h"
#include "platform/Variant.h"
#include "shell/Caught.h"
#include "shell/FileKinds.h"
#include "shell/Services.h"
#include "shell/widgets/MLibGUI.h"
#include "sweeps/core/SweepParams.h"
#include "sweeps/dialogs/SweepDialogServices.h"
#include "suspension/SuspBumpRubber.h"
#include "suspension/SuspVariable.h"
#include "vehicle/AeroTrimSet.h"
#include "vehicle/AeroVariable.h"
#include "vehicle/Tyre.h"

namespace velmoraui {
namespace {

// Serves as the window's object name and as the source named in this form's error reports, and
// Edit() hands it to EditThroughDialog.
constexpr const char* kFormName = "frmSweepParamEdit";
constexpr const char* kParameterFilter = "Sweep parameter files (*.spm)|*.spm";
// The order is shared with the captions and boxes arrays in the constructor and with kProcedures
// in RangeEdited, which are indexed by these values. The first three also index labUnits_, so a
// new box has to be placed with all of these in mind.
enum Box { kStart, kEnd, kStep, kCount };
/// The dimension's own line for a step whose sign does not lead from the start to the end.
constexpr const char* kWrongSign = "Step size has wrong sign for range";

/// The pattern of the module files a parameter number sweeps: a group's module file is the first number of
/// its hundred; empty for any other number.
std::string ModulePattern(int32_t number) {
  // For example, 401 gives remainder 1 and asks for group 4, while 400 and 402 give no pattern. A
  // group without a file kind comes back as null and also ends as the empty string.
  const FileKind* kind = number > 0 && number % 100 == 1 ? SweepGroupKind(number / 100) : nullptr;
  return kind != nullptr ? kind->FilePattern() : std::string();
}

/// The pattern of the component files a parameter number sweeps; empty for any other number.
std::string ComponentPattern(int32_t number) {
  // The ranges include both ends, so 410 and 415 both take bump rubber files. An empty result
  // makes ComponentListFill leave its list empty.
  if (number == 2) return FileKindOf<velmora::AeroTrimSet>().FilePattern();
  if (number == 3) return FileKindOf<velmora::AeroVariable>().FilePattern();
  if (number >= 410 && number <= 415) return FileKindOf<velmora::SuspBumpRubber>().FilePattern();
  if (number >= 468 && number <= 471) return FileKindOf<velmora::SuspVariable>().FilePattern();
  if (number >= 510 && number <= 513) return FileKindOf<velmora::Tyre>().FilePattern();
  return std::string();
}

// Either kind of slash ends the folder part. A path without one is returned whole, and a path that
// ends in one gives an empty name.
std::string FileNameOf(const std::string& path) {
  const std::size_t at = path.find_last_of("/\\");
  return at == std::string::npos ? path : path.substr(at + 1);
}

/// The folder of a path with its closing separator; empty without one.
std::string FolderOf(const std::string& path) {
  // The + 1 keeps the separator, so "cars/a.spm" gives "cars/".
  const std::size_t at = path.find_last_of("/\\");
  return at == std::string::npos ? std::string() : path.substr(0, at + 1);
}

// RangeEdited calls this inside its try block, so an exception from the conversion rolls the edit
// back there.
double NumberOf(const QLineEdit& box) { return Services::ValueToDouble(platform::Variant(box.text().toStdString())); }

}  // namespace

// --- the part that lives for the whole run ---

SweepParamEditor::SweepParamEditor(const CSweepParams& catalogue, SweepDialogServices& services)
    : catalogue_(catalogue), services_(services), working_(&catalogue) {}

// State, SetState and Reset act on working_, the same object the window edits in place. Edits
// therefore stay in it after Cancel as well, and cancelled_ is what tells whether the user
// accepted them.
std::string SweepParamEditor::State() const { return working_.State(); }
void SweepParamEditor::SetState(const std::string& text) { working_.SetState(text); }
void SweepParamEditor::Reset() { working_.Reset(); }

void SweepParamEditor::Show(QWidget* parent) {
  cancelled_ = true;
  frmSweepParamEdit dialog(*this, parent);
  services_.ExecDialog(dialog);
}

// Loading the state, showing the window and reading the state back are passed as separate
// callbacks, so the sequence and the handling of a cancelled dialog rest with EditThroughDialog.
std::optional<std::string> SweepParamEditor::Edit(QWidget* parent, const std::string& state) {
  return EditThroughDialog(
      services_, parent, kFormName, [&] { SetState(state); }, [&] { Show(parent); }, cancelled_,
      [this] { return State(); });
}

// --- the window ---

frmSweepParamEdit::frmSweepParamEdit(SweepParamEditor& editor, QWidget* parent)
    : HelpDialog(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      editor_(editor) {
  setObjectName(kFormName);
  setWindowTitle("Sweep Parameter");
  setModal(true);
  // Only Ok() sets this to false, so Cancel, Escape and the title bar's close button all count as
  // cancelled without code of their own.
  editor_.cancelled_ = true;

  auto* labGroup = new QLabel("&Group", this);
  cboGroup_ = new QComboBox(this);
  labGroup->setBuddy(cboGroup_);
  auto* labParam = new QLabel("&Parameter", this);
  cboParam_ = new QComboBox(this);
  cboParam_->setMinimumContentsLength(28);
  // The width follows the minimum length and not the entries, so the fixed-size window does not
  // change width when another group fills the list.
  cboParam_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  labParam->setBuddy(cboParam_);

  // The range panel.
  fraRange_ = new QWidget(this);
  auto* range = new QGridLayout(fraRange_);
  range->setContentsMargins(0, 0, 0, 0);
  const char* captions[] = {"St&art:", "&End:", "S&tep:", "&Count:"};
  // Holds the addresses of the member pointers, so that the loop can both create each box and
  // store it in its member.
  QLineEdit** boxes[] = {&txtStart_, &txtEnd_, &txtStep_, &txtCount_};
  for (int i = 0; i < 4; ++i) {
    auto* label = new QLabel(captions[i], fraRange_);
    *boxes[i] = new QLineEdit(fraRange_);
    // Room for a value's every digit (up to 15, a sign and a point) at the dialog's font.
    (*boxes[i])->setMinimumWidth(std::max(110, (*boxes[i])->fontMetrics().horizontalAdvance("-0.000000000000000") + 16));
    label->setBuddy(*boxes[i]);
    range->addWidget(label, i, 0);
    range->addWidget(*boxes[i], i, 1);
    // The count is a plain number, so only start, end and step get a units label.
    if (i < 3) {
      labUnits_[i] = new QLabel("units", fraRange_);
      labUnits_[i]->setMinimumWidth(60);
      range->addWidget(labUnits_[i], i, 2);
    }
    // The step and count labels are kept because AutoFindApply enables and disables them along
    // with their boxes.
    if (i == kStep) labStep_ = label;
    if (i == kCount) labCount_ = label;
  }
  auto* labStepCount = new QLabel("Automatically find:", fraRange_);
  // The two buttons exclude each other because they share the parent fraRange_. The checked one
  // names the value that is worked out, so with "Step size" checked the user types the count.
  optStep_ = new QRadioButton("Step si&ze", fraRange_);
  optCount_ = new QRadioButton("Co&unt", fraRange_);
  auto* find = new QVBoxLayout;
  find->addWidget(labStepCount);
  find->addWidget(optStep_);
  find->addWidget(optCount_);
  find->addStretch();
  range->addLayout(find, 0, 3, 4, 1);
  range->setColumnMinimumWidth(3, 130);
  range->setRowStretch(4, 1);

  // The file list panel.
  fraFileList_ = new QWidget(this);
  auto* files = new QGridLayout(fraFileList_);
  files->setContentsMargins(0, 0, 0, 0);
  auto* labFiles = new QLabel("&Files to sweep:", fraFileList_);
  lstFiles_ = new QListWidget(fraFileList_);
  labFiles->setBuddy(lstFiles_);
  cmdFileAdd_ = new QPushButton("&Add...", fraFileList_);
  cmdFileRemove_ = new QPushButton("&Remove", fraFileList_);
  files->addWidget(labFiles, 0, 0);
  files->addWidget(lstFiles_, 1, 0, 3, 1);
  files->addWidget(cmdFileAdd_, 1, 1);
  files->addWidget(cmdFileRemove_, 2, 1);
  files->setRowStretch(3, 1);

  // The component list panel.
  fraCompList_ = new QWidget(this);
  auto* comps = new QVBoxLayout(fraCompList_);
  comps->setContentsMargins(0, 0, 0, 0);
  auto* labComponents = new QLabel("&Components to sweep:", fraCompList_);
  lstComponents_ = new QListWidget(fraCompList_);
  labComponents->setBuddy(lstComponents_);
  comps->addWidget(labComponents);
  comps->addWidget(lstComponents_);

  // The three panels share one place; an empty page stands for none.
  auto* panels = new QStackedWidget(this);
  // ControlsRefresh finds the stack by this object name, as no member holds it.
  panels->setObjectName("panels");
  // The order of adding fixes the page numbers ControlsRefresh uses: 0 empty, 1 range, 2 module
  // files, 3 component files.
  panels->addWidget(new QWidget(panels));
  panels->addWidget(fraRange_);
  panels->addWidget(fraFileList_);
  panels->addWidget(fraCompList_);
  panels->setMinimumHeight(150);

  cmdLoad_ = new QPushButton("&Load...", this);
  cmdSave_ = new QPushButton("&Save...", this);
  cmdOK_ = new QPushButton("OK", this);
  cmdCancel_ = new QPushButton("Cancel", this);
  cmdHelp_ = new QPushButton("&Help", this);
  cmdOK_->setDefault(true);
  cmdOK_->setAutoDefault(true);

  auto* top = new QGridLayout;
  top->addWidget(labGroup, 0, 0);
  top->addWidget(cboGroup_, 0, 1);
  top->addWidget(labParam, 1, 0);
  top->addWidget(cboParam_, 1, 1);
  top->setColumnStretch(1, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(cmdLoad_);
  buttons->addWidget(cmdSave_);
  buttons->addStretch();
  buttons->addWidget(cmdOK_);
  buttons->addWidget(cmdCancel_);
  buttons->addWidget(cmdHelp_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(panels, 1);
  layout->addLayout(buttons);
  // Ties the window to its layout's size hint, so the user cannot resize it.
  layout->setSizeConstraint(QLayout::SetFixedSize);

  // The group number travels as item data, and the other methods look groups up by that data and
  // not by row.
  for (int32_t g = 0; g <= 7; ++g) cboGroup_->addItem(QString::fromStdString(MSweep::GroupName(g)), g);

  // The activated signal comes only from a choice by the user, so setting the index in code does
  // not run these handlers.
  connect(cboGroup_, qOverload<int>(&QComboBox::activated), this, [this] { GroupChosen(); });
  connect(cboParam_, qOverload<int>(&QComboBox::activated), this, [this] { ParamChosen(); });
  // Unlike activated, textChanged also fires when code sets the text. This is why code that fills
  // the boxes raises updating_ first, which makes RangeEdited return at once.
  connect(txtStart_, &QLineEdit::textChanged, this, [this] { RangeEdited(kStart); });
  connect(txtEnd_, &QLineEdit::textChanged, this, [this] { RangeEdited(kEnd); });
  connect(txtStep_, &QLineEdit::textChanged, this, [this] { RangeEdited(kStep); });
  connect(txtCount_, &QLineEdit::textChanged, this, [this] { RangeEdited(kCount); });
  // Both buttons pass the state of optStep_, which is already up to date when clicked is emitted.
  // Calls to setChecked do not emit clicked, so ControlsRefresh can set the buttons without coming
  // back here.
  connect(optStep_, &QRadioButton::clicked, this, [this] { AutoFindApply(optStep_->isChecked()); });
  connect(optCount_, &QRadioButton::clicked, this, [this] { AutoFindApply(optStep_->isChecked()); });
  connect(cmdFileAdd_, &QPushButton::clicked, this, [this] { FileAdd(); });
  connect(cmdFileRemove_, &QPushButton::clicked, this, [this] { FileRemove(); });
  connect(cmdLoad_, &QPushButton::clicked, this, [this] { Load(); });
  connect(cmdSave_, &QPushButton::clicked, this, [this] { Save(); });
  connect(cmdOK_, &QPushButton::clicked, this, [this] { Ok(); });
  connect(cmdCancel_, &QPushButton::clicked, this, [this] { reject(); });
  connect(cmdHelp_, &QPushButton::clicked, this, [this] { Help(); });

  // A failure to restore the placement is only logged, so the dialog still opens.
  try {
    MLibGUI::FormPlacementRestore(*this, -1, -1);
  } catch (const std::exception& e) {
    LogCaught("frmSweepParamEdit.frmSweepParamEdit", e);
  }
  // The combo boxes are set first from the working dimension, then the panel that belongs to its
  // type is filled.
  ParamSelectionShow();
  ControlsRefresh();
}

// The stack hides every page but the current one, so at most one of these tests succeeds.
// isVisibleTo gives the right answer even before the dialog itself is on screen. 1288 is the topic
// when the empty page is showing.
int32_t frmSweepParamEdit::HelpContext() const {
  if (fraRange_->isEnabled() && fraRange_->isVisibleTo(this)) return 1289;
  if (fraCompList_->isEnabled() && fraCompList_->isVisibleTo(this)) return 1290;
  if (fraFileList_->isEnabled() && fraFileList_->isVisibleTo(this)) return 1291;
  return 1288;
}

void frmSweepParamEdit::Help() { editor_.services_.HelpContextShow(this, HelpContext()); }

// Each caller is a catch block. The exception is not passed along, so keep calls inside the
// handler, where it is still the current one.
void frmSweepParamEdit::ShowError(const std::string& procedure) {
  ShowProcedureError(editor_.services_, this, procedure, kFormName);
}

void frmSweepParamEdit::ParamSelectionShow() {
  // With the flag raised, GroupChosen fills the parameter list but its closing call to ParamChosen
  // does nothing. Without it, the group's first parameter would replace the one in the working
  // dimension. The old value is kept and put back so that nested uses do not clear the flag too
  // early.
  const bool was = std::exchange(updating_, true);
  const CSweepParam* param = editor_.working_.Param();
  if (param == nullptr) {
    cboGroup_->setCurrentIndex(-1);
    cboParam_->clear();
    cboParam_->setCurrentIndex(-1);
  } else {
    cboGroup_->setCurrentIndex(cboGroup_->findData(param->Group()));
    // The parameter list has to be filled for this group before the number can be found in it on
    // the next line.
    GroupChosen();
    cboParam_->setCurrentIndex(cboParam_->findData(param->Number()));
  }
  updating_ = was;
}

void frmSweepParamEdit::GroupChosen() {
  if (cboGroup_->currentIndex() < 0) return;
  const int32_t group = cboGroup_->currentData().toInt();
  {
    // The inner block puts the flag back before ParamChosen runs. Were it still raised by this
    // method, a group chosen by the user would never reach the working dimension.
    const bool was = std::exchange(updating_, true);
    cboParam_->clear();
    for (const CSweepParam* p : editor_.catalogue_.Params())
      if (p->Group() == group) cboParam_->addItem(QString::fromStdString(p->Name()), p->Number());
    // A group without parameters leaves no selection, which ParamChosen turns into a null
    // parameter.
    cboParam_->setCurrentIndex(cboParam_->count() > 0 ? 0 : -1);
    updating_ = was;
  }
  ParamChosen();
}

void frmSweepParamEdit::ParamChosen() {
  if (updating_) return;
  // A full copy taken before the change, so that an exception from the lookup or from SetParam can
  // be undone as a whole.
  CSweepControl before = editor_.working_;
  try {
    // The parameter is looked up by its displayed name, not by the number stored with the item, so
    // the text in the list must be the catalogue's own name.
    CSweepParam* param =
        cboParam_->currentIndex() < 0 ? nullptr : editor_.catalogue_.Item(cboParam_->currentText().toStdString());
    editor_.working_.SetParam(param);
    ControlsRefresh();
  } catch (...) {
    editor_.working_ = before;
    ShowError("cboParam_Click");
    ControlsRefresh();
  }
}

// Writes a value without starting RangeEdited. Otherwise the displayed text would be read back as
// if typed and could replace the exact value with its shown form. The parameter decides the number
// format, with plain number text when there is none.
void frmSweepParamEdit::ShowRange(QLineEdit* box, double value) {
  const bool was = std::exchange(updating_, true);
  const CSweepParam* param = editor_.working_.Param();
  box->setText(QString::fromStdString(param != nullptr ? param->NumberShown(value) : platform::NumberText(value)));
  updating_ = was;
}

void frmSweepParamEdit::ShowCount() {
  const bool was = std::exchange(updating_, true);
  txtCount_->setText(QString::number(editor_.working_.Count()));
  updating_ = was;
}

void frmSweepParamEdit::ControlsRefresh() {
  const bool was = std::exchange(updating_, true);
  CSweepControl& d = editor_.working_;
  // Without a parameter the type is taken as none, which disables all three panels and shows page
  // 0.
  const int32_t type = d.Param() == nullptr ? eSweepTypeNone : d.SweepType();
  auto* panels = findChild<QStackedWidget*>("panels");
  const bool range = type == eSweepTypeRealRange || type == eSweepTypeWholeRange;
  fraRange_->setEnabled(range);
  fraFileList_->setEnabled(type == eSweepTypeModuleFiles);
  fraCompList_->setEnabled(type == eSweepTypeComponentFiles);
  panels->setCurrentIndex(range ? 1 : type == eSweepTypeModuleFiles ? 2 : type == eSweepTypeComponentFiles ? 3 : 0);
  std::vector<std::string> missing;
  if (type == eSweepTypeModuleFiles) {
    lstFiles_->clear();
    // Items count from 1 and are listed in order, so row r of the list is item r + 1. FileRemove
    // depends on this match.
    for (int32_t i = 1; i <= d.Count(); ++i) lstFiles_->addItem(QString::fromStdString(FileNameOf(d.StringItem(i))));
  } else if (type == eSweepTypeComponentFiles) {
    ComponentListFill();
    for (int32_t i = 1; i <= d.Count(); ++i) {
      const std::string name = d.StringItem(i);
      // Stored names with no entry in the freshly filled list are collected here and reported only
      // at the end, once the panel is complete and updating_ is back to its former value.
      const bool found = editors::MLibInputForm::SelectItemInList(
          lstComponents_, name, [this](const std::string& source, const std::string& condition) {
            editor_.services_.MessageShow(this, condition + "\r\n\r\nReported from " + source,
                                          platform::mb::kCritical, "Internal fault");
          });
      if (!found) missing.push_back(name);
    }
  } else if (range) {
    const std::string units = d.Param()->UnitsName();
    for (QLabel* label : labUnits_) label->setText(QString::fromStdString(units));
    ShowRange(txtStart_, d.RangeStart());
    ShowRange(txtEnd_, d.RangeEnd());
    ShowRange(txtStep_, d.RangeStep());
    ShowCount();
    (d.RangeAutoStep() ? optStep_ : optCount_)->setChecked(true);
  }
  updating_ = was;
  // The mode passed is the one already in force, so this call changes no value and only sets which
  // of the step and count boxes can be edited.
  if (range) AutoFindApply(d.RangeAutoStep());
  for (const std::string& name : missing)
    editor_.services_.MessageShow(this,
                                  editors::MLibInputForm::ComponentFileMissingText("component", name, "Sweep Parameter"),
                                  platform::mb::kExclamation, std::string());
}

void frmSweepParamEdit::ComponentListFill() {
  // Clearing comes before the pattern test, so a parameter without component files ends with an
  // empty list and not with the previous one's entries.
  lstComponents_->clear();
  const CSweepParam* param = editor_.working_.Param();
  const std::string pattern = param == nullptr ? std::string() : ComponentPattern(param->Number());
  if (pattern.empty()) return;
  for (const std::string& title :
       editors::MLibInputForm::ComponentFileTitles(editor_.services_.ProjectFolder(), pattern)) {
    // Giving the list as parent also appends the item. Every item starts unticked, and
    // SettingsValidate later reads the ticks back into the dimension.
    auto* item = new QListWidgetItem(QString::fromStdString(title), lstComponents_);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
  }
}

// Runs on each change of a box's text. It stores the typed value in the dimension and refreshes
// only the box that depends on it, leaving the edited box alone so that the cursor and half-typed
// text are not disturbed.
void frmSweepParamEdit::RangeEdited(int box) {
  if (updating_) return;
  CSweepControl& d = editor_.working_;
  CSweepControl before = d;
  try {
    switch (box) {
      case kStart:
      case kEnd:
        if (box == kStart)
          d.SetRangeStart(NumberOf(*txtStart_));
        else
          d.SetRangeEnd(NumberOf(*txtEnd_));
        // When the step is found automatically, a new start or end changes the step shown.
        // Otherwise the step is the user's and the count is refreshed.
        if (optStep_->isChecked())
          ShowRange(txtStep_, d.RangeStep());
        else
          ShowCount();
        break;
      case kStep:
        // The step box is enabled only while the count is the value worked out, so the count is
        // what follows from it. The default branch is the reverse case, where a typed count gives
        // a new step.
        d.SetRangeStep(NumberOf(*txtStep_));
        ShowCount();
        break;
      default:
        d.SetCount(Services::ValueToLong(platform::Variant(txtCount_->text().toStdString())));
        ShowRange(txtStep_, d.RangeStep());
        break;
    }
  } catch (...) {
    // The dimension and its boxes go back to what they were before the edit.
    d = before;
    // Indexed by box, so the order must match the Box enum.
    static const char* const kProcedures[] = {"txtStart_Change", "txtEnd_Change", "txtStep_Change", "txtCount_Change"};
    ShowError(kProcedures[box]);
    ShowRange(txtStart_, d.RangeStart());
    ShowRange(txtEnd_, d.RangeEnd());
    ShowRange(txtStep_, d.RangeStep());
    ShowCount();
  }
}

void frmSweepParamEdit::AutoFindApply(bool stepAutomatic) {
  CSweepControl& d = editor_.working_;
  CSweepControl before = d;
  try {
    // Switches the mode only when it differs, but the enabling below runs in each case, which is
    // what ControlsRefresh relies on.
    if (d.RangeAutoStep() != stepAutomatic) {
      d.SetRangeAutoStep(stepAutomatic);
      if (stepAutomatic) {
        double shown = 0;
        const bool number = platform::TryParseNumber(txtStep_->text().toStdString(), shown);
        // The text is rewritten only if it is no number or differs from the dimension's step. A
        // box reading "2.0" stays as typed when the step is 2.
        if (!number || shown != d.RangeStep()) ShowRange(txtStep_, d.RangeStep());
      }
    }
  } catch (...) {
    d = before;
    ShowError("optStep_Click");
    const bool was = std::exchange(updating_, true);
    (d.RangeAutoStep() ? optStep_ : optCount_)->setChecked(true);
    updating_ = was;
    // After a failure the boxes are enabled for the restored mode, not for the one asked for.
    stepAutomatic = d.RangeAutoStep();
  }
  const QString grey = "QLineEdit:disabled { background: palette(button); }";
  // Index 2 is the units label in the step's row. The step's widgets and the count's are always in
  // opposite states, so just one of the two values can be typed.
  for (QWidget* w : {static_cast<QWidget*>(txtStep_), static_cast<QWidget*>(labStep_), static_cast<QWidget*>(labUnits_[2])})
    w->setEnabled(!stepAutomatic);
  txtCount_->setEnabled(stepAutomatic);
  labCount_->setEnabled(stepAutomatic);
  txtStep_->setStyleSheet(stepAutomatic ? grey : QString());
  txtCount_->setStyleSheet(stepAutomatic ? QString() : grey);
}

void frmSweepParamEdit::FileAdd() {
  CSweepControl& d = editor_.working_;
  try {
    const CSweepParam* param = d.Param();
    const std::string pattern = param == nullptr ? std::string() : ModulePattern(param->Number());
    // A parameter that sweeps no module files has no pattern, and the button then does nothing.
    if (pattern.empty()) return;
    // Starts in the folder of the module file added last, or in the project folder before the
    // first one.
    const std::string folder =
        editor_.lastModuleFile.empty() ? editor_.services_.ProjectFolder() : FolderOf(editor_.lastModuleFile);
    // Builds the filter from the name and the pattern: "Wing" with "*.wng" would give "Wings
    // (*.wng)|*.wng".
    const std::optional<std::string> path = editor_.services_.ChooseFile(
        this, false, param->Name() + "s (" + pattern + ")|" + pattern, folder);
    if (!path) return;
    // Count() + 1 is the place after the last item, matching the row appended next. The dimension
    // goes first, so if it throws, the visible list has not changed.
    d.StringAdd(*path, d.Count() + 1);
    lstFiles_->addItem(QString::fromStdString(FileNameOf(*path)));
    editor_.lastModuleFile = *path;
  } catch (...) {
    ShowError("cmdFileAdd_Click");
  }
}

void frmSweepParamEdit::FileRemove() {
  const int row = lstFiles_->currentRow();
  if (row < 0 || lstFiles_->currentItem() == nullptr) return;
  // Rows count from 0 and items from 1, so row 2 removes item 3. Both sides must be removed
  // together to keep them matched.
  editor_.working_.StringRemove(row + 1);
  // takeItem hands ownership to the caller, so the item has to be deleted here.
  delete lstFiles_->takeItem(row);
}

// Besides checking, this brings the working dimension up to date with the ticked components, so
// Ok() and Save() must call it before the dimension is used.
bool frmSweepParamEdit::SettingsValidate(bool withMessage) {
  CSweepControl& d = editor_.working_;
  if (d.Param() != nullptr && d.SweepType() == eSweepTypeComponentFiles) {
    // The items are emptied and rebuilt from the ticks, so they end up in list order and repeated
    // calls do not add duplicates.
    d.SetCount(0);
    for (int i = 0; i < lstComponents_->count(); ++i)
      if (lstComponents_->item(i)->checkState() == Qt::Checked)
        d.StringAdd(lstComponents_->item(i)->text().toStdString(), d.Count() + 1);
  }
  std::string problems;
  // The return value is not needed, because the text gathered in problems decides the result and
  // more lines may be added to it below.
  d.IsValid(problems);
  // A step typed against the way from start to end: the dimension turns it round and sweeps the other way
  // than the box says, so it is refused as the dimension refuses a step of the wrong sign.
  const bool range = d.Param() != nullptr && (d.SweepType() == eSweepTypeRealRange || d.SweepType() == eSweepTypeWholeRange);
  // An automatic step is not typed by the user, so it is not tested. The search avoids giving the
  // same message twice.
  if (range && !d.RangeAutoStep() && problems.find(kWrongSign) == std::string::npos) {
    const double typed = NumberOf(*txtStep_);
    const double span = d.RangeEnd() - d.RangeStart();
    // With start 10, end 0 and a typed step of 2, the span is -10 and the signs differ, so the
    // step is refused; -2 passes. A zero step or an equal start and end has no direction to
    // compare and is left to IsValid.
    if (typed != 0 && span != 0 && (typed > 0) != (span > 0)) problems += std::string(kWrongSign) + "\r\n";
  }
  // A start or an end the parameter's field does not take is refused, naming the field.
  if (range) {
    // Both ends are tested even if the first one fails, so one message can name both.
    for (const auto& [what, value] : {std::pair<const char*, double>{"the start", d.RangeStart()},
                                      std::pair<const char*, double>{"the end", d.RangeEnd()}}) {
      const std::string problem = d.Param()->CheckProblem(value, what);
      if (!problem.empty()) problems += problem + "\r\n";
    }
  }
  if (problems.empty()) return true;
  if (withMessage)
    editor_.services_.MessageShow(this, "Sweep settings are invalid:\r\n" + problems, platform::mb::kOkOnly,
                                  std::string());
  return false;
}

void frmSweepParamEdit::Ok() {
  // Invalid settings keep the window open, with cancelled_ still true.
  if (!SettingsValidate(true)) return;
  try {
    // Saving the placement is a convenience, so a failure is logged and the dialog still closes as
    // accepted.
    MLibGUI::FormPlacementSave(*this, false);
  } catch (const std::exception& e) {
    LogCaught("frmSweepParamEdit.Ok", e);
  }
  // Set before accept(), so the result is in place by the time the dialog ends.
  editor_.cancelled_ = false;
  accept();
}

void frmSweepParamEdit::Load() {
  CSweepControl& d = editor_.working_;
  CSweepControl before = d;
  try {
    const std::string folder =
        editor_.lastParameterFile.empty() ? editor_.services_.ProjectFolder() : FolderOf(editor_.lastParameterFile);
    const std::optional<std::string> path = editor_.services_.ChooseFile(this, false, kParameterFilter, folder);
    if (!path) return;
    // A false result leaves the remembered file as it was and shows no message here, but the
    // window is refreshed below in either case.
    if (d.DataRead(*path)) {
      editor_.lastParameterFile = *path;
      std::string problems;
      // The user is told of an invalid file, but its values stay loaded so that they can be
      // corrected. OK and Save check them again.
      if (!d.IsValid(problems))
        editor_.services_.MessageShow(this, "Invalid parameter file:\r\n\r\n" + problems, platform::mb::kOkOnly,
                                      std::string());
    }
    // The combo boxes follow the loaded parameter first, then the panel is filled with its values.
    ParamSelectionShow();
    ControlsRefresh();
  } catch (...) {
    d = before;
    ShowError("cmdLoad_Click");
  }
}

void frmSweepParamEdit::Save() {
  try {
    // Checking first also collects the ticked components, so the file written holds what the
    // window shows.
    if (!SettingsValidate(true)) return;
    const std::string folder =
        editor_.lastParameterFile.empty() ? editor_.services_.ProjectFolder() : FolderOf(editor_.lastParameterFile);
    const std::optional<std::string> path = editor_.services_.ChooseFile(this, true, kParameterFilter, folder);
    // The path is tested first, so a cancelled file choice never reaches OutputRefused.
    if (!path || editor_.services_.OutputRefused(this, *path)) return;
    // The file is remembered only after a successful write. Load() shares this memory, so both
    // open in the same folder next time.
    if (editor_.working_.DataWrite(*path)) editor_.lastParameterFile = *path;
  } catch (...) {
    ShowError("cmdSave_Click");
  }
}

}  // namespace velmoraui
