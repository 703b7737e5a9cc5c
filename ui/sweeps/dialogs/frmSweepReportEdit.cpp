// The sweep report setup dialog.
#include "sweeps/dialogs/frmSweepReportEdit.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "platform/Error.h"
#include "platform/MessageSink.h"
#include "shell/Caught.h"
#include "shell/Services.h"
#include "shell/widgets/MLibGUI.h"
#include "sweeps/dialogs/SweepDialogServices.h"
#include "sweeps/dialogs/frmSweepChanList.h"

namespace velmoraui {
namespace {

// Edits one sweep report setup through a modal window. SweepReportEditor holds the working
// CSweepReport; each Show builds a fresh frmSweepReportEdit whose constructor fills the controls
// from that setup. Ticks, options and the folder stay in the controls until Ok or Save validates
// them and commits them, while Load and the channel picker act on the working setup at once.
// Validation therefore reads the controls for the choices and the working setup for the channel
// counts. The result travels back through the editor's cancelled flag, which only Ok clears.
constexpr const char* kFormName = "frmSweepReportEdit";
constexpr const char* kSetupFilter = "Sweep report setup files (*.srs)|*.srs";

// Keeps everything up to and including the last slash of either kind, so "runs/a.srs" gives
// "runs/"; a name without a slash gives an empty string. Load and Save use it to open the file
// chooser where the last setup file was.
std::string FolderOf(const std::string& path) {
  const std::size_t at = path.find_last_of("/\\");
  return at == std::string::npos ? std::string() : path.substr(0, at + 1);
}

}  // namespace

// --- the part that lives for the whole run ---

SweepReportEditor::SweepReportEditor(const COutputChannels& channels, SweepDialogServices& services)
    : channels_(channels), services_(services), working_(&channels) {}

std::string SweepReportEditor::State() const { return working_.State(); }
// Touches the working setup only. A window that is already open does not follow, because its
// controls are filled in its constructor and after Load.
void SweepReportEditor::SetState(const std::string& text) { working_.SetState(text); }

void SweepReportEditor::Show(QWidget* parent) {
  // Set before the window is built, so that an exception from its constructor also leaves the edit
  // marked as cancelled.
  cancelled_ = true;
  frmSweepReportEdit dialog(*this, parent);
  services_.ExecDialog(dialog);
}

// The reading, showing and writing steps are handed over as callables for the helper to run. The
// flag describes this edit only once Show has run, since Show is what resets it.
std::optional<std::string> SweepReportEditor::Edit(QWidget* parent, const std::string& state) {
  return EditThroughDialog(
      services_, parent, kFormName, [&] { SetState(state); }, [&] { Show(parent); }, cancelled_,
      [this] { return State(); });
}

// --- the window ---

frmSweepReportEdit::frmSweepReportEdit(SweepReportEditor& editor, QWidget* parent)
    : HelpDialog(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      editor_(editor) {
  setObjectName(kFormName);
  setWindowTitle("Report Setup");
  setModal(true);
  // Repeated here for a window that is constructed directly and not through Show.
  editor_.cancelled_ = true;

  auto* labOutputFolder = new QLabel("&Output folder:", this);
  txtOutputFolder_ = new QLineEdit(this);
  txtOutputFolder_->setMinimumWidth(300);
  labOutputFolder->setBuddy(txtOutputFolder_);
  cmdBrowseForFolder_ = new QPushButton("...", this);
  // The width follows the font: dots measuring 12 pixels give a button 32 pixels wide.
  cmdBrowseForFolder_->setFixedWidth(cmdBrowseForFolder_->fontMetrics().horizontalAdvance("...") + 20);
  chkUniqueSubFolders_ = new QCheckBox("Create &unique sub-folder for each sweep", this);

  auto* fraReportSaving = new QGroupBox("Report Saving", this);
  chkSaveReport_ = new QCheckBox("Save s&weep report", fraReportSaving);
  // Radio buttons exclude each other among siblings of one parent, so the group box as parent
  // keeps this pair independent of the results pair. Index 0 means CSV and 1 means TXT; filling
  // and committing rely on that order.
  optReportFormat_[0] = new QRadioButton("&CSV format", fraReportSaving);
  optReportFormat_[1] = new QRadioButton("&TXT format", fraReportSaving);
  auto* saving = new QVBoxLayout(fraReportSaving);
  saving->addWidget(chkSaveReport_);
  saving->addWidget(optReportFormat_[0]);
  saving->addWidget(optReportFormat_[1]);
  saving->addStretch();

  auto* fraResults = new QGroupBox("Run Results", this);
  chkSaveResults_ = new QCheckBox("Sa&ve results of each run", fraResults);
  // Index 0 is full results and 1 is selected channels; EnablingApply and ReportSetupValidate test
  // index 1 to know whether a channel list is needed.
  optResults_[0] = new QRadioButton("&Full results", fraResults);
  optResults_[1] = new QRadioButton("Selecte&d channels", fraResults);
  cmdSelectResults_ = new QPushButton("S&elect Channels...", fraResults);
  auto* results = new QVBoxLayout(fraResults);
  results->addWidget(chkSaveResults_);
  results->addWidget(optResults_[0]);
  results->addWidget(optResults_[1]);
  results->addWidget(cmdSelectResults_);
  results->addStretch();

  auto* fraReportContents = new QGroupBox("Report Contents", this);
  chkLaptime_ = new QCheckBox("L&ap time", fraReportContents);
  chkLimiterTime_ = new QCheckBox("L&imiter time", fraReportContents);
  chkGearChangeCount_ = new QCheckBox("&Gear change count", fraReportContents);
  chkMaxTopGearRpm_ = new QCheckBox("Max &RPM in top gear", fraReportContents);
  chkMetrics_ = new QCheckBox("Cha&nnel metrics", fraReportContents);
  cmdSelectMetrics_ = new QPushButton("Select &Metrics...", fraReportContents);
  auto* contents = new QGridLayout(fraReportContents);
  contents->addWidget(chkLaptime_, 0, 0);
  contents->addWidget(chkLimiterTime_, 1, 0);
  contents->addWidget(chkGearChangeCount_, 2, 0);
  contents->addWidget(chkMaxTopGearRpm_, 0, 1);
  contents->addWidget(chkMetrics_, 1, 1);
  contents->addWidget(cmdSelectMetrics_, 2, 1);

  cmdLoad_ = new QPushButton("&Load...", this);
  cmdSave_ = new QPushButton("&Save...", this);
  cmdOK_ = new QPushButton("OK", this);
  cmdCancel_ = new QPushButton("Cancel", this);
  cmdHelp_ = new QPushButton("&Help", this);
  cmdOK_->setDefault(true);
  cmdOK_->setAutoDefault(true);

  auto* folder = new QHBoxLayout;
  folder->addWidget(labOutputFolder);
  folder->addWidget(txtOutputFolder_, 1);
  folder->addWidget(cmdBrowseForFolder_);
  auto* frames = new QHBoxLayout;
  frames->addWidget(fraReportSaving);
  frames->addWidget(fraResults);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(cmdLoad_);
  buttons->addWidget(cmdSave_);
  buttons->addStretch();
  buttons->addWidget(cmdOK_);
  buttons->addWidget(cmdCancel_);
  buttons->addWidget(cmdHelp_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(folder);
  layout->addWidget(chkUniqueSubFolders_);
  layout->addLayout(frames);
  layout->addWidget(fraReportContents);
  layout->addLayout(buttons);
  // Holds the window at the layout's size hint, so the user cannot resize it.
  layout->setSizeConstraint(QLayout::SetFixedSize);

  // The toggled signal also fires when code changes a box, so the enabling follows a fill as well
  // as a click.
  for (QCheckBox* box : {chkSaveReport_, chkSaveResults_, chkMetrics_})
    connect(box, &QCheckBox::toggled, this, [this] { EnablingApply(); });
  // Switching options fires once for the button going off and once for the one going on.
  // EnablingApply only derives states from the controls, so running it twice does no harm.
  for (QRadioButton* option : optResults_) connect(option, &QRadioButton::toggled, this, [this] { EnablingApply(); });
  connect(cmdBrowseForFolder_, &QPushButton::clicked, this, [this] { BrowseForFolder(); });
  connect(cmdSelectResults_, &QPushButton::clicked, this, [this] { PickChannels(1); });
  connect(cmdSelectMetrics_, &QPushButton::clicked, this, [this] { PickChannels(2); });
  connect(cmdLoad_, &QPushButton::clicked, this, [this] { Load(); });
  connect(cmdSave_, &QPushButton::clicked, this, [this] { Save(); });
  connect(cmdOK_, &QPushButton::clicked, this, [this] { Ok(); });
  connect(cmdCancel_, &QPushButton::clicked, this, [this] { reject(); });
  connect(cmdHelp_, &QPushButton::clicked, this, [this] { Help(); });

  // A placement that cannot be restored is logged and the dialog still opens.
  try {
    MLibGUI::FormPlacementRestore(*this, -1, -1);
  } catch (const std::exception& e) {
    LogCaught("frmSweepReportEdit.frmSweepReportEdit", e);
  }
  ReportControlsFill();
  EnablingApply();
}

void frmSweepReportEdit::Help() { editor_.services_.HelpContextShow(this, 1295); }

// Changes only what can be clicked, never what is checked: with the report box unticked the chosen
// format stays selected and is still committed.
void frmSweepReportEdit::EnablingApply() {
  const bool report = chkSaveReport_->isChecked();
  optReportFormat_[0]->setEnabled(report);
  optReportFormat_[1]->setEnabled(report);
  const bool results = chkSaveResults_->isChecked();
  optResults_[0]->setEnabled(results);
  optResults_[1]->setEnabled(results);
  cmdSelectResults_->setEnabled(results && optResults_[1]->isChecked());
  cmdSelectMetrics_->setEnabled(chkMetrics_->isChecked());
}

// Each caller is a catch-all block that passes just its procedure name, so the exception is still
// the current one while this runs.
void frmSweepReportEdit::ShowError(const std::string& procedure) {
  ShowProcedureError(editor_.services_, this, procedure, kFormName);
}

void frmSweepReportEdit::ReportControlsFill() {
  const CSweepReport& r = editor_.working_;
  txtOutputFolder_->setText(QString::fromStdString(r.OutputFolder()));
  txtOutputFolder_->setCursorPosition(static_cast<int>(txtOutputFolder_->text().size()));
  chkUniqueSubFolders_->setChecked(r.UniqueOutputSubFolders());
  chkSaveReport_->setChecked(r.SaveReportFile());
  // Checking one option unchecks its sibling, so only the wanted one is set: a true CSV setting
  // picks index 0, false picks index 1.
  optReportFormat_[r.SaveReportCSV() ? 0 : 1]->setChecked(true);
  chkSaveResults_->setChecked(r.ExportResults());
  optResults_[r.ExportAllChannels() ? 0 : 1]->setChecked(true);
  chkLaptime_->setChecked(r.ReportLaptime());
  chkLimiterTime_->setChecked(Services::HasFlags(r.ReportSpecials(), eSpecialLimiterTime));
  chkGearChangeCount_->setChecked(Services::HasFlags(r.ReportSpecials(), eSpecialGearChanges));
  chkMaxTopGearRpm_->setChecked(Services::HasFlags(r.ReportSpecials(), eSpecialTopGearRpm));
  chkMetrics_->setChecked(r.ReportMetrics());
  // A setChecked that changes nothing emits no signal, so the enabling is applied here outright.
  EnablingApply();
}

// Leaves out the channel lists, which the picker has already put in the working setup. It checks
// nothing itself; Ok and Save call ReportSetupValidate first.
void frmSweepReportEdit::ReportControlsCommit() {
  CSweepReport& r = editor_.working_;
  r.SetOutputFolder(txtOutputFolder_->text().toStdString());
  r.SetUniqueOutputSubFolders(chkUniqueSubFolders_->isChecked());
  r.SetSaveReportFile(chkSaveReport_->isChecked());
  r.SetSaveReportCSV(optReportFormat_[0]->isChecked());
  r.SetExportResults(chkSaveResults_->isChecked());
  r.SetExportAllChannels(optResults_[0]->isChecked());
  r.SetReportLaptime(chkLaptime_->isChecked());
  // The value is rebuilt from these three boxes alone: ticking limiter time and top gear RPM gives
  // those two flags combined, and no ticks give 0.
  r.SetReportSpecials((chkLimiterTime_->isChecked() ? eSpecialLimiterTime : 0) |
                      (chkGearChangeCount_->isChecked() ? eSpecialGearChanges : 0) |
                      (chkMaxTopGearRpm_->isChecked() ? eSpecialTopGearRpm : 0));
  r.SetReportMetrics(chkMetrics_->isChecked());
}

// Gathers every problem before reporting, so the user sees them in one message. Nothing is
// changed, whatever the outcome.
bool frmSweepReportEdit::ReportSetupValidate(bool withMessage) {
  const CSweepReport& r = editor_.working_;
  std::string problems;
  // An empty folder is accepted as long as neither the report nor the run results are to be saved.
  if (txtOutputFolder_->text().isEmpty() && (chkSaveReport_->isChecked() || chkSaveResults_->isChecked()))
    problems += "Output folder is required for saving result or report files\r\n";
  // An empty channel list counts only while its option is in force; with run results unticked it
  // does not block OK.
  if (chkSaveResults_->isChecked() && optResults_[1]->isChecked() && r.ExportChannelsCount() == 0)
    problems += "No channels selected for 'Selected channels' run results output\r\n";
  if (chkMetrics_->isChecked() && r.ReportChannelsCount() == 0)
    problems += "No channels selected for 'Channel metrics' reporting\r\n";
  if (problems.empty()) return true;
  if (withMessage)
    editor_.services_.MessageShow(this, "Invalid report setup:\r\n\r\n" + problems, platform::mb::kOkOnly,
                                  std::string());
  return false;
}

void frmSweepReportEdit::BrowseForFolder() {
  try {
    std::string folder = txtOutputFolder_->text().toStdString();
    // The string carries the current folder in and the chosen one out; the box is rewritten only
    // when the call returns true.
    if (editor_.services_.BrowseForFolder(this, "Output to folder", folder))
      txtOutputFolder_->setText(QString::fromStdString(folder));
    txtOutputFolder_->setCursorPosition(static_cast<int>(txtOutputFolder_->text().size()));
  } catch (...) {
    ShowError("cmdBrowseForFolder_Click");
  }
}

// Mode 1 serves the run results' channels and mode 2 the channel metrics. No refill is needed
// afterwards, since no control shows the lists; the next validation reads their new counts.
void frmSweepReportEdit::PickChannels(int32_t mode) {
  try {
    frmSweepChanList picker(editor_, mode, this);
    editor_.services_.ExecDialog(picker);
  } catch (...) {
    ShowError(mode == 1 ? "cmdSelectResults_Click" : "cmdSelectMetrics_Click");
  }
}

void frmSweepReportEdit::Ok() {
  // An invalid setup keeps the dialog open with the cancelled flag still set.
  if (!ReportSetupValidate(true)) return;
  try {
    // Committed before the placement is saved, so a failure in the latter is logged without
    // costing the user the edits.
    ReportControlsCommit();
    MLibGUI::FormPlacementSave(*this, false);
  } catch (const std::exception& e) {
    LogCaught("frmSweepReportEdit.Ok", e);
  }
  editor_.cancelled_ = false;
  accept();
}

void frmSweepReportEdit::Load() {
  try {
    const std::string folder =
        editor_.lastSetupFile.empty() ? editor_.services_.ProjectFolder() : FolderOf(editor_.lastSetupFile);
    const std::optional<std::string> path = editor_.services_.ChooseFile(this, false, kSetupFilter, folder);
    if (!path) return;
    // The remembered file moves on only after a successful read, so a failed one does not change
    // where the next chooser opens.
    if (editor_.working_.DataRead(*path)) editor_.lastSetupFile = *path;
    // Replaces the contents of all the controls with the working setup, so uncommitted edits do
    // not outlive a load.
    ReportControlsFill();
  } catch (...) {
    ShowError("cmdLoad_Click");
  }
}

void frmSweepReportEdit::Save() {
  // A full copy, because the commit changes the working setup before the file is written and a
  // throw in between must be undone.
  CSweepReport before = editor_.working_;
  try {
    if (!ReportSetupValidate(true)) return;
    const std::string folder =
        editor_.lastSetupFile.empty() ? editor_.services_.ProjectFolder() : FolderOf(editor_.lastSetupFile);
    const std::optional<std::string> path = editor_.services_.ChooseFile(this, true, kSetupFilter, folder);
    // Both tests come before the commit, so a dismissed chooser or a refused path leaves the
    // working setup untouched. The path is tested first because the second call dereferences it.
    if (!path || editor_.services_.OutputRefused(this, *path)) return;
    // DataWrite writes the working setup, so the controls must be committed first. The cancelled
    // flag is not cleared: saving and then cancelling still counts as cancelled.
    ReportControlsCommit();
    if (editor_.working_.DataWrite(*path)) editor_.lastSetupFile = *path;
  } catch (...) {
    // Restored before the error is shown; the controls keep the user's edits for another try.
    editor_.working_ = before;
    ShowError("cmdSave_Click");
  }
}

}  // namespace velmoraui
