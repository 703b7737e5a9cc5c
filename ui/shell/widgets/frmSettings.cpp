// The options dialog: binds its controls to the options dialog's steps.
#include "shell/widgets/frmSettings.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "platform/MessageSink.h"
#include "platform/MousePointer.h"
#include "shell/Caught.h"
#include "shell/MLibHelp.h"
#include "shell/MMessage.h"
#include "shell/widgets/MLibGUI.h"
#include "shell/widgets/WindowServices.h"

namespace velmoraui {

namespace {

/// The check boxes: caption and the form's flag.
struct CheckRow {
  // The page the box belongs to: 0 General, 1 Appearance, 2 Auto.
  int tab;
  // Also the key by which the constructor finds the boxes of the Auto page, so a changed caption
  // there must be changed in both places.
  const char* caption;
  // A pointer to the member lets Show and Form copy every flag with one loop each.
  bool SettingsForm::*flag;
};

const std::vector<CheckRow>& CheckRows() {
  // The row order matters: checks_[i] is the box of row i, and the boxes of the first two pages
  // appear in this order. A new row for tab 0 or 1 needs nothing more, but one for tab 2 must also
  // be placed by hand in the constructor, as no loop adds those.
  static const std::vector<CheckRow> rows = {
      {0, "&Beep when run completed", &SettingsForm::beep},
      {0, "Log &diagnostics during run (program will run slowly)", &SettingsForm::logDiagnostics},
      {0, "Asy&mmetric data entry", &SettingsForm::asymmetric},
      {0, "&Offer to copy changes to other components", &SettingsForm::copyComponentEdits},
      {0, "Allow &separate max rpm for top gear", &SettingsForm::allowSeparateTopGearMaxRPM},
      {1, "Show &captions on buttons", &SettingsForm::buttonCaptions},
      {1, "&Small toolbar buttons", &SettingsForm::smallButtons},
      {1, "Thick &lines on graph", &SettingsForm::plotThickLines},
      {1, "Show file &extensions on event tree", &SettingsForm::showFileExtensions},
      {1, "Show &only statistics in Report views", &SettingsForm::reportStatisticsOnly},
      {2, "E&nable auto run mode", &SettingsForm::autoRun},
      {2, "&Export data when manual run completed", &SettingsForm::autoExport},
      {2, "C&reate unique export file names", &SettingsForm::autoExportUniqueFileNames},
      {2, "&Load last event on startup", &SettingsForm::loadLastEvent},
  };
  return rows;
}

QPushButton* BrowseButton(QWidget* parent) {
  auto* b = new QPushButton("...", parent);
  b->setFixedWidth(b->fontMetrics().horizontalAdvance("...") + 20);
  return b;
}

}  // namespace

frmSettings::frmSettings(AppSettings& settings, const velmora::UnitsConverter& units, SettingsEngine engine,
                         OptionsHost* host, MMessage& messages, WindowServices& windows, QWidget* parent)
    : HelpDialog(parent),
      settings_(settings),
      units_(units),
      engine_(std::move(engine)),
      host_(host),
      messages_(messages),
      windows_(windows) {
  // The settings, units, messages and windows are kept by reference and must outlive the dialog.
  // The controls are built first, then connected, and filled from the settings at the very end.
  setObjectName("frmSettings");
  setWindowTitle("Options");
  setWindowFlags((windowFlags() | Qt::MSWindowsFixedSizeDialogHint) & ~Qt::WindowContextHelpButtonHint &
                 ~Qt::WindowMinMaxButtonsHint);
  tabs_ = new QTabWidget(this);
  // The pages start without a parent; the tab widget takes them over in addTab.
  QWidget* pages[3] = {new QWidget, new QWidget, new QWidget};
  QVBoxLayout* pageLayouts[3];
  for (int i = 0; i < 3; ++i) pageLayouts[i] = new QVBoxLayout(pages[i]);
  std::map<std::string, QCheckBox*> byCaption;
  for (const CheckRow& row : CheckRows()) {
    // The boxes have no parent yet. Each gets one when a layout that is already installed on a
    // page or frame takes it in.
    auto* box = new QCheckBox(QString::fromUtf8(row.caption));
    checks_.push_back(box);
    byCaption[row.caption] = box;
  }

  // General: the project folder, then its check boxes.
  auto* folderLabel = new QLabel("P&roject folder:", pages[0]);
  projectFolder_ = new QLineEdit(pages[0]);
  // The buddy makes the label's shortcut letter move the focus into the box.
  folderLabel->setBuddy(projectFolder_);
  browseProject_ = BrowseButton(pages[0]);
  auto* folderRow = new QHBoxLayout;
  folderRow->addWidget(projectFolder_, 1);
  folderRow->addWidget(browseProject_);
  pageLayouts[0]->addWidget(folderLabel);
  pageLayouts[0]->addLayout(folderRow);
  for (std::size_t i = 0; i < CheckRows().size(); ++i)
    if (CheckRows()[i].tab == 0) pageLayouts[0]->addWidget(checks_[i]);
  pageLayouts[0]->addStretch(1);

  // Appearance: its check boxes and "Reset Splitters".
  for (std::size_t i = 0; i < CheckRows().size(); ++i)
    if (CheckRows()[i].tab == 1) pageLayouts[1]->addWidget(checks_[i]);
  resetSplitters_ = new QPushButton("&Reset Splitters", pages[1]);
  auto* resetRow = new QHBoxLayout;
  resetRow->addWidget(resetSplitters_);
  resetRow->addStretch(1);
  pageLayouts[1]->addLayout(resetRow);
  pageLayouts[1]->addStretch(1);

  // Auto: the "Auto Run" frame, the "Export" frame, then loading the last event.
  auto* autoRun = new QGroupBox("Auto Run", pages[2]);
  auto* autoRunLayout = new QGridLayout(autoRun);
  // The map's operator[] gives a null pointer for an unknown key, so the caption must match its
  // row letter for letter, "&" included.
  autoRunLayout->addWidget(byCaption["E&nable auto run mode"], 0, 0, 1, 3);
  auto* periodLabel = new QLabel("P&olling period:", autoRun);
  pollingPeriod_ = new QLineEdit(autoRun);
  // This limits the width of the box to about five digits, not the length of what can be typed.
  pollingPeriod_->setMaximumWidth(pollingPeriod_->fontMetrics().horizontalAdvance("00000") + 12);
  periodLabel->setBuddy(pollingPeriod_);
  autoRunLayout->addWidget(periodLabel, 1, 0);
  autoRunLayout->addWidget(pollingPeriod_, 1, 1);
  autoRunLayout->addWidget(new QLabel("s", autoRun), 1, 2);
  autoRunLayout->setColumnStretch(3, 1);

  auto* exportBox = new QGroupBox("Export", pages[2]);
  auto* exportLayout = new QGridLayout(exportBox);
  exportLayout->addWidget(byCaption["&Export data when manual run completed"], 0, 0, 1, 4);
  auto* exportFolderLabel = new QLabel("Export to &folder:", exportBox);
  exportFolder_ = new QLineEdit(exportBox);
  exportFolderLabel->setBuddy(exportFolder_);
  browseExport_ = BrowseButton(exportBox);
  exportLayout->addWidget(exportFolderLabel, 1, 0);
  exportLayout->addWidget(exportFolder_, 1, 1, 1, 2);
  exportLayout->addWidget(browseExport_, 1, 3);
  exportLayout->addWidget(byCaption["C&reate unique export file names"], 2, 0, 1, 4);
  exportLayout->addWidget(new QLabel("Export base:", exportBox), 3, 0);
  auto* baseRow = new QHBoxLayout;
  // All five radio buttons of this frame have the same parent and would by default exclude one
  // another. Separate groups let one base and one format be chosen at the same time. The ids 0 to
  // 2 here are the values of exportBase.
  auto* baseGroup = new QButtonGroup(exportBox);
  const char* baseCaptions[3] = {"&Segment", "&Time", "&Distance"};
  for (int i = 0; i < 3; ++i) {
    base_[i] = new QRadioButton(baseCaptions[i], exportBox);
    baseGroup->addButton(base_[i], i);
    baseRow->addWidget(base_[i]);
  }
  baseRow->addStretch(1);
  exportLayout->addLayout(baseRow, 3, 1, 1, 3);
  exportStepLabel_ = new QLabel("E&xport step:", exportBox);
  exportStep_ = new QLineEdit(exportBox);
  exportStep_->setMaximumWidth(exportStep_->fontMetrics().horizontalAdvance("0000000.000") + 12);
  exportStepLabel_->setBuddy(exportStep_);
  exportStepUnit_ = new QLabel(exportBox);
  exportStepUnit_->setTextFormat(Qt::PlainText);
  auto* stepRow = new QHBoxLayout;
  stepRow->addWidget(exportStep_);
  stepRow->addWidget(exportStepUnit_);
  stepRow->addStretch(1);
  exportLayout->addWidget(exportStepLabel_, 4, 0);
  exportLayout->addLayout(stepRow, 4, 1, 1, 3);
  exportLayout->addWidget(new QLabel("Export format:", exportBox), 5, 0);
  auto* formatRow = new QHBoxLayout;
  auto* formatGroup = new QButtonGroup(exportBox);
  const char* formatCaptions[2] = {"&CSV", "Tool&box"};
  for (int i = 0; i < 2; ++i) {
    format_[i] = new QRadioButton(formatCaptions[i], exportBox);
    // Formats count from 1, so format_[0] is format 1 (CSV) and format_[1] is format 2 (Toolbox).
    formatGroup->addButton(format_[i], i + 1);
    formatRow->addWidget(format_[i]);
  }
  formatRow->addStretch(1);
  exportLayout->addLayout(formatRow, 5, 1, 1, 3);
  exportLayout->setColumnStretch(2, 1);
  pageLayouts[2]->addWidget(autoRun);
  pageLayouts[2]->addWidget(exportBox);
  pageLayouts[2]->addWidget(byCaption["&Load last event on startup"]);
  pageLayouts[2]->addStretch(1);

  tabs_->addTab(pages[0], "&General");
  tabs_->addTab(pages[1], "&Appearance");
  tabs_->addTab(pages[2], "A&uto");

  ok_ = new QPushButton("OK", this);
  cancel_ = new QPushButton("Cancel", this);
  apply_ = new QPushButton("A&pply", this);
  help_ = new QPushButton("&Help", this);
  ok_->setDefault(true);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  for (QPushButton* b : {ok_, cancel_, apply_, help_}) buttons->addWidget(b);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(tabs_);
  layout->addLayout(buttons);
  // The dialog keeps to the size its layout asks for, and the user cannot resize it.
  layout->setSizeConstraint(QLayout::SetFixedSize);

  // idClicked comes only from a user's click and not from setChecked, so filling the controls in
  // Show does not run ExportBaseChosen.
  connect(baseGroup, &QButtonGroup::idClicked, this, &frmSettings::ExportBaseChosen);
  connect(browseProject_, &QPushButton::clicked, this, [this] { Browse(*projectFolder_, "Select a new project folder"); });
  connect(browseExport_, &QPushButton::clicked, this, [this] { Browse(*exportFolder_, "Export to folder"); });
  // This acts as soon as it is clicked and does not wait for Apply or OK. The exception is stopped
  // here because it must not pass through Qt's event handling.
  connect(resetSplitters_, &QPushButton::clicked, this, [this] {
    try {
      if (host_ != nullptr) host_->ResetGrids();
    } catch (const std::exception& e) {
      // The panes keep their layout.
      LogCaught("frmSettings.frmSettings", e);
    }
  });
  connect(ok_, &QPushButton::clicked, this, &frmSettings::Ok);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  connect(apply_, &QPushButton::clicked, this, [this] { Apply(); });
  connect(help_, &QPushButton::clicked, this, [this] { Help(); });

  MLibGUI::FormPlacementRestore(*this, -1, -1);
  tabs_->setCurrentIndex(0);
  // An engine without a projectFolder function shows an empty folder; calling the empty function
  // would throw.
  Show(SettingsShow(settings_, engine_.projectFolder ? engine_.projectFolder() : std::string(), units_));
}

// Takes 0 to 2 and gives null for anything else.
QRadioButton* frmSettings::ExportBaseOption(int base) const { return base >= 0 && base < 3 ? base_[base] : nullptr; }

QRadioButton* frmSettings::ExportFormatOption(int format) const {
  // Format 2 gives format_[1]; 0 and 3 give null.
  return format >= 1 && format <= 2 ? format_[format - 1] : nullptr;
}

QCheckBox* frmSettings::CheckBox(const QString& caption) const {
  for (QCheckBox* c : checks_)
    if (c->text() == caption) return c;
  return nullptr;
}

void frmSettings::Show(const SettingsForm& f) {
  // Writes the whole form into the controls and so replaces anything typed but not applied.
  for (std::size_t i = 0; i < CheckRows().size(); ++i) checks_[i]->setChecked(f.*(CheckRows()[i].flag));
  projectFolder_->setText(QString::fromStdString(f.projectFolder));
  // With the cursor at the end, a path too long for the box shows its last folders.
  projectFolder_->setCursorPosition(projectFolder_->text().size());
  exportFolder_->setText(QString::fromStdString(f.autoExportFolder));
  exportFolder_->setCursorPosition(exportFolder_->text().size());
  pollingPeriod_->setText(QString::fromStdString(f.autoRunPeriod));
  // The value is used as an index without a check, so the form must carry 0, 1 or 2.
  base_[f.exportBase]->setChecked(true);
  // Only 2 selects the second button; any other value falls back to the first, CSV.
  format_[f.exportFormat == 2 ? 1 : 0]->setChecked(true);
  exportStep_->setText(QString::fromStdString(f.exportStep));
  exportStepUnit_->setText(QString::fromStdString(f.exportStepUnit));
  exportStep_->setEnabled(f.exportStepEnabled);
  exportStepLabel_->setEnabled(f.exportStepEnabled);
}

SettingsForm frmSettings::Form() const {
  // The reverse of Show. Texts are taken as typed, without parsing. The step's unit and enabled
  // state are read back too, so that ExportBaseChosen hands on a complete form.
  SettingsForm f;
  for (std::size_t i = 0; i < CheckRows().size(); ++i) f.*(CheckRows()[i].flag) = checks_[i]->isChecked();
  f.projectFolder = projectFolder_->text().toStdString();
  f.autoExportFolder = exportFolder_->text().toStdString();
  f.autoRunPeriod = pollingPeriod_->text().toStdString();
  for (int i = 0; i < 3; ++i)
    if (base_[i]->isChecked()) f.exportBase = i;
  f.exportFormat = format_[1]->isChecked() ? 2 : 1;
  f.exportStep = exportStep_->text().toStdString();
  f.exportStepUnit = exportStepUnit_->text().toStdString();
  f.exportStepEnabled = exportStep_->isEnabled();
  return f;
}

void frmSettings::ExportBaseChosen(int base) {
  // The step is worked out from the controls as they stand, edits not yet applied included. Only
  // the step's text, unit and enabled state are written back, so other pending edits survive a
  // change of base.
  SettingsForm f = Form();
  f.exportBase = base;
  ExportStepShow(f, settings_, units_);
  exportStep_->setText(QString::fromStdString(f.exportStep));
  exportStepUnit_->setText(QString::fromStdString(f.exportStepUnit));
  exportStep_->setEnabled(f.exportStepEnabled);
  exportStepLabel_->setEnabled(f.exportStepEnabled);
}

bool frmSettings::Apply() {
  // Applies the controls, shows the settings again, then reports each refusal. The result is true
  // only when there was no message.
  platform::CMousePointer pointer;
  pointer.SetPointer(platform::pointer::kHourglass);
  std::vector<std::string> refused;
  try {
    refused = SettingsApply(settings_, Form(), units_, engine_, host_);
  } catch (...) {
    // If SettingsApply throws, the assignment has not happened and refused is still empty, so the
    // failure becomes its only message and is reported like a refusal.
    refused.push_back(platform::CurrentError().Description());
  }
  try {
    // The controls are filled again from the settings, so they show what is in force now and not
    // what was typed. This comes before the messages, which the user then reads beside the current
    // values.
    Show(SettingsShow(settings_, engine_.projectFolder ? engine_.projectFolder() : std::string(), units_));
  } catch (const std::exception& e) {
    LogCaught("frmSettings.Apply", e);
  }
  for (const std::string& message : refused) {
    // Each message has its own try, so one that cannot be shown does not hold back those after it.
    try {
      messages_.MessageShow(message, platform::mb::kExclamation, std::string());
    } catch (const std::exception& e) {
      LogCaught("frmSettings.Apply", e);
    }
  }
  return refused.empty();
}

void frmSettings::Ok() {
  // The result is not used: OK closes the dialog even after a refusal, which the user has been
  // told of by then.
  Apply();
  // The placement is saved on this path only; Apply does not save it.
  MLibGUI::FormPlacementSave(*this, false);
  accept();
}

void frmSettings::Browse(QLineEdit& box, const char* title) {
  // The variable goes both ways: it hands the current text to the picker and receives the choice.
  // The box changes only when the picker returns true.
  std::string folder = box.text().toStdString();
  try {
    if (windows_.BrowseForFolder(this, title, folder)) box.setText(QString::fromStdString(folder));
  } catch (const std::exception& e) {
    // A picker that fails leaves the box as it was.
    LogCaught("frmSettings.Browse", e);
  }
  box.setCursorPosition(box.text().size());
}

void frmSettings::Help() { windows_.HelpContextShow(this, kHelpOptions); }

}  // namespace velmoraui
