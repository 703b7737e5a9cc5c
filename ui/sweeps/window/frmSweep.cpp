/*
 * Runs the parameter sweep dialog: the user sets up one or two parameters and a report, a
 * SweepRunner works through them, and a grid and a graph show the results. setup_ holds the
 * working state, and most changes to it end in ResetControls, which enables controls, picks the
 * layout and rewrites the parameter frames. The program is reached through optional hooks.
 * StartSweep wraps the run hooks so that the display follows while the runner is inside Start.
 * running_ shuts off editing during a sweep; layoutInProgress_ and refreshing_ keep handlers from
 * taking the window's own changes for the user's.
 */
#include "sweeps/window/frmSweep.h"

#include <QAction>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCursor>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QShowEvent>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>

#include "platform/CodePage.h"
#include "platform/Error.h"
#include "platform/Files.h"
#include "platform/Settings.h"
#include "platform/Variant.h"
#include "shell/AppSetting.h"
#include "shell/Caught.h"
#include "shell/Services.h"
#include "shell/widgets/MLibGUI.h"
#include "sweeps/window/SweepGridTableModel.h"
#include "sweeps/window/SweepGridView.h"

namespace velmoraui {
namespace {

// Serves both as the window's object name and as the settings section, so changing it loses the
// remembered size, split and position.
constexpr const char* kSection = "frmSweep";
constexpr const char* kTitle = "Parameter Sweep";
constexpr int kExclamation = 48;
constexpr int32_t kOpenDialog = 1;
constexpr int32_t kSaveDialog = 2;
/// The error a parameter count outside 1 to 2 is refused with.
constexpr int32_t kInvalidDimension = 380;

// Design places in the window [pixels at 96 dpi].
constexpr int kPanelLeft = 8;
constexpr int kPanelTop = 8;
constexpr int kPanelWidth = 396;  // the parameter panel's width at the least
constexpr int kPanelGap = 12;     // between the panel and the report panes
constexpr int kMetricTop = 8;
constexpr int kTwoDimensionDrop = 32;  // the grid's drop under the metric panel with two parameters, at the least
constexpr int kGraphHeight = 276;

// Reads a number kept under the window's section. A missing entry comes back as the empty default,
// which is not numeric and gives 0; callers take 0 as nothing remembered.
int32_t StoredNumber(const char* key) {
  const platform::Variant value(platform::GetSetting(kProgramTitle, kSection, key, ""));
  return value.IsNumeric() ? Services::ValueToLong(value) : 0;
}

// Gives the folder part with a closing slash, or an empty string for a bare file name:
// "sets/a.txt" gives "sets/", "a.txt" gives "".
std::string FolderOf(const std::string& path) {
  const std::filesystem::path p(path);
  return p.has_parent_path() ? p.parent_path().string() + "/" : std::string();
}

// Makes a named button owned by its parent. Buttons in a QDialog are auto-default unless told
// otherwise, and Enter would then press whichever has the focus; with that off, the default is the
// one ResetControls sets. The callers pass an empty rectangle because a layout places the button
// afterwards.
QPushButton* MakeButton(QWidget* parent, const char* name, const char* caption, QRect place) {
  auto* b = new QPushButton(QString::fromUtf8(caption), parent);
  b->setObjectName(name);
  b->setGeometry(place);
  b->setAutoDefault(false);
  return b;
}

}  // namespace

// --- the window ----------------------------------------------------------------------------------------

frmSweep::frmSweep(const CSweepParams* catalogue, const COutputChannels* channels, SweepWindowHooks hooks, QWidget* parent)
    : QDialog(parent), catalogue_(catalogue), hooks_(std::move(hooks)), setup_(catalogue, channels) {
  setObjectName(kSection);
  setWindowTitle(kTitle);
  // A resizable tool window without a minimise button.
  setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                 Qt::WindowCloseButtonHint);
  setSizeGripEnabled(true);
  BuildMenus();
  BuildControls();
  // The sizes can be measured only after the menus and controls exist, since they come from the
  // size hints of the menu bar, the panel and the progress frame.
  sizes_ = FittedSizes();
  resize(Px(sizes_.full.width), Px(sizes_.full.height));
  // The project's sweep settings: the set-up as it was when the program last ended.
  try {
    setup_.SettingsRead(hooks_.projectFolder ? hooks_.projectFolder() : std::string());
  } catch (const std::exception& e) {
    // A settings file that cannot be read leaves the defaults.
    LogCaught("frmSweep.frmSweep", e);
  }
  // Said once, when the window is made: the file stays as it is.
  if (!setup_.SettingsKept().empty() && hooks_.message) hooks_.message(setup_.SettingsKept(), kExclamation, kTitle);
  setup_.Report().SetGraph(hooks_.graph.target);
  // The model works on the report's own grid, so later changes to the report need only a notice to
  // the model (Reshaped, ValuesChanged, RowChanged or CellChanged), not a new model.
  model_ = std::make_unique<SweepGridTableModel>(setup_.Report().Grid());
  grid_->setModel(model_.get());
  grid_->SetFrozen(setup_.Report().Grid().fixedRows, setup_.Report().Grid().fixedCols);
  gridTop_ = WantedGridTop();
}

// The set-up is written when the window object goes, not when the window is closed, so closing and
// reopening it keeps the set-up in memory. An exception leaving a destructor would end the
// program, so a standard one is caught and logged.
frmSweep::~frmSweep() {
  std::string why;
  try {
    setup_.SettingsWrite(why);
  } catch (const std::exception& e) {
    LogCaught("frmSweep.~frmSweep", e);
  }
}

void frmSweep::BuildMenus() {
  menuBar_ = new QMenuBar(this);
  QMenu* edit = menuBar_->addMenu("&Edit");
  edit->setObjectName("mnuEdit");
  copyGrid_ = edit->addAction("&Copy Report Grid");
  copyGrid_->setObjectName("mnuCopyGrid");
  copyGrid_->setShortcut(QKeySequence("Ctrl+C"));
  copyGraph_ = edit->addAction("Copy &Graph Snapshot");
  copyGraph_->setObjectName("mnuCopyGraph");
  saveCsv_ = edit->addAction("&Save Report Grid as CSV...");
  saveCsv_->setObjectName("mnuSaveGridCsv");
  savePicture_ = edit->addAction("Save Graph &Picture...");
  savePicture_->setObjectName("mnuSaveGraphPicture");
  QMenu* view = menuBar_->addMenu("&View");
  view->setObjectName("mnuView");
  reportPanes_ = view->addAction("&Report Panes");
  reportPanes_->setObjectName("mnuReportPanes");
  reportPanes_->setCheckable(true);
  // The tick is set from the layout in use each time the menu opens, because the layout can also
  // change without this action, for instance when a sweep starts.
  connect(view, &QMenu::aboutToShow, this, [this] { reportPanes_->setChecked(layout_ == sweepwindow::eLayoutFull); });
  connect(copyGrid_, &QAction::triggered, this, [this] { CopyReportGrid(); });
  connect(copyGraph_, &QAction::triggered, this, [this] { CopyGraph(); });
  connect(saveCsv_, &QAction::triggered, this, [this] { SaveGridCsv(); });
  connect(savePicture_, &QAction::triggered, this, [this] { SaveGraphPicture(); });
  connect(reportPanes_, &QAction::triggered, this, [this] { ToggleReportPanes(); });
  // The actions are added to the window as well as to their menus, which ties their shortcuts to
  // the window itself.
  for (QAction* a : {copyGrid_, copyGraph_, saveCsv_, savePicture_, reportPanes_}) addAction(a);

  popup_ = new QMenu(this);
  popupCopy_ = popup_->addAction("&Copy");
  popupCopy_->setObjectName("mnuPopupCopy");
  // One popup serves the grid and the graph. Whichever was clicked sets popupOverGraph_ before the
  // popup opens, and that flag decides here what is copied.
  connect(popupCopy_, &QAction::triggered, this, [this] {
    if (popupOverGraph_) CopyGraph();
    else CopyReportGrid();
  });
}

void frmSweep::BuildControls() {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  outer->setMenuBar(menuBar_);
  splitter_ = new QSplitter(Qt::Vertical, this);
  splitter_->setObjectName("elaPanes");
  splitter_->setChildrenCollapsible(false);
  outer->addWidget(splitter_);
  upper_ = new QWidget(splitter_);
  // The grid is not in a layout. Dragging the splitter resizes this pane without resizing the
  // window, so the filter is what lets the grid follow (see eventFilter).
  upper_->installEventFilter(this);
  graphPane_ = new QWidget(splitter_);
  graphPane_->setObjectName("picGraphPane");
  auto* graphLayout = new QVBoxLayout(graphPane_);
  graphLayout->setContentsMargins(kPanelLeft, 0, kPanelLeft, kPanelTop);
  if (hooks_.graph.widget != nullptr) {
    graphLayout->addWidget(hooks_.graph.widget);
    // The graph says when its right button was pressed; a plain widget gets the context menu.
    if (hooks_.graph.widget->metaObject()->indexOfSignal("RightClick()") >= 0) {
      connect(hooks_.graph.widget, SIGNAL(RightClick()), this, SLOT(GraphRightClicked()));
    } else {
      hooks_.graph.widget->setContextMenuPolicy(Qt::CustomContextMenu);
      connect(hooks_.graph.widget, &QWidget::customContextMenuRequested, this, [this](const QPoint&) { GraphRightClicked(); });
    }
  }
  // Extra height goes to the upper pane with the grid; the graph keeps its height until the user
  // drags the splitter.
  splitter_->setStretchFactor(0, 1);
  splitter_->setStretchFactor(1, 0);

  // The parameter panel, laid out by the font: it is as wide as the design or its captions need, and the
  // window's sizes follow it (PanelNeeds).
  panel_ = new QWidget(upper_);
  panel_->setObjectName("picParams");
  auto* panelLayout = new QVBoxLayout(panel_);
  panelLayout->setContentsMargins(0, 0, 0, 0);
  panelLayout->setSpacing(4);
  countLabel_ = new QLabel("&No. of parameters:", panel_);
  count_ = new QComboBox(panel_);
  count_->setObjectName("cboCount");
  count_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  countLabel_->setBuddy(count_);
  auto* countRow = new QHBoxLayout;
  countRow->setSpacing(4);
  countRow->addWidget(countLabel_);
  countRow->addWidget(count_);
  countRow->addStretch(1);
  panelLayout->addLayout(countRow);
  // Filling the list or selecting an entry from code raises this signal too. layoutInProgress_ is
  // set around those places, so that only a choice by the user reaches SetDimensionCount. The
  // count is taken from the item's data, not from its position.
  connect(count_, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (layoutInProgress_ || running_ || index < 0) return;
    SetDimensionCount(count_->itemData(index).toInt());
  });
  const char* editCaptions[2] = {"Ed&it...", "Edi&t..."};
  for (int i = 0; i < 2; ++i) {
    frame_[i] = new QGroupBox(QString("Parameter %1").arg(i + 1), panel_);
    frame_[i]->setObjectName(QString("fraParam%1").arg(i + 1));
    auto* frameLayout = new QGridLayout(frame_[i]);
    frameLayout->setContentsMargins(8, 2, 8, 4);
    frameLayout->setHorizontalSpacing(8);
    frameLayout->setVerticalSpacing(2);
    name_[i] = new QLabel(frame_[i]);
    name_[i]->setObjectName(QString("lblName%1").arg(i + 1));
    desc_[i] = new QLabel(frame_[i]);
    desc_[i]->setObjectName(QString("lblDescription%1").arg(i + 1));
    for (QLabel* line : {name_[i], desc_[i]}) {
      // A line as wide as the frame gives it, whatever its text (room for a usual description at the font); a
      // text too long is shortened to it.
      line->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
      line->setMinimumWidth(line->fontMetrics().horizontalAdvance("16 steps: 0.5 to 2.25 kg.m2 in steps of 0.1"));
      line->setTextFormat(Qt::PlainText);
    }
    edit_[i] = MakeButton(frame_[i], i == 0 ? "cmdEdit1" : "cmdEdit2", editCaptions[i], QRect());
    frameLayout->addWidget(name_[i], 0, 0);
    frameLayout->addWidget(desc_[i], 1, 0);
    frameLayout->addWidget(edit_[i], 0, 1, 2, 1, Qt::AlignVCenter);
    frameLayout->setColumnStretch(0, 1);
    panelLayout->addWidget(frame_[i]);
    // The loop index counts from 0 but slots count from 1, so the first button edits slot 1.
    connect(edit_[i], &QPushButton::clicked, this, [this, i] { EditParameter(i + 1); });
  }
  reportSetup_ = MakeButton(panel_, "cmdReportSetup", "&Report Setup...", QRect());
  load_ = MakeButton(panel_, "cmdLoad", "&Load...", QRect());
  save_ = MakeButton(panel_, "cmdSave", "&Save...", QRect());
  start_ = MakeButton(panel_, "cmdStart", "Start S&weep", QRect());
  close_ = MakeButton(panel_, "cmdClose", "&Close", QRect());
  help_ = MakeButton(panel_, "cmdHelp", "&Help", QRect());
  // Two rows of buttons in four columns, as designed: the wide ones on the left, Close and Help on the right.
  auto* buttons = new QGridLayout;
  buttons->setHorizontalSpacing(6);
  buttons->setVerticalSpacing(4);
  buttons->addWidget(reportSetup_, 0, 0);
  buttons->addWidget(load_, 0, 1);
  buttons->addWidget(save_, 0, 2);
  buttons->addWidget(start_, 1, 0);
  buttons->addWidget(close_, 1, 2);
  buttons->addWidget(help_, 1, 3);
  // The least widths and the three gaps come to 128 + 3 * 80 + 3 * 6 = 386 pixels, which fits in
  // the 396 of kPanelWidth. The empty fifth column takes up the rest, so the buttons do not
  // stretch.
  for (int c = 0; c < 4; ++c) buttons->setColumnMinimumWidth(c, c == 0 ? 128 : 80);
  buttons->setColumnStretch(4, 1);
  panelLayout->addLayout(buttons);
  connect(reportSetup_, &QPushButton::clicked, this, [this] { EditReportSetup(); });
  connect(load_, &QPushButton::clicked, this, [this] { LoadSet(); });
  connect(save_, &QPushButton::clicked, this, [this] { SaveSet(); });
  connect(start_, &QPushButton::clicked, this, [this] { StartSweep(); });
  connect(close_, &QPushButton::clicked, this, [this] { CloseWindow(); });
  connect(help_, &QPushButton::clicked, this, [this] { ShowHelp(); });
  auto* ctrlG = new QShortcut(QKeySequence("Ctrl+G"), this);
  // The shortcut belongs to the window and fires whatever state the button is in, so it asks for
  // the button's state itself.
  connect(ctrlG, &QShortcut::activated, this, [this] {
    if (start_->isEnabled()) StartSweep();
  });
  auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
  connect(f1, &QShortcut::activated, this, [this] { ShowHelp(); });

  // The progress frame, under the buttons while a sweep runs.
  progress_ = new QGroupBox("Sweep", panel_);
  progress_->setObjectName("fraProgress");
  auto* progressLayout = new QGridLayout(progress_);
  progressLayout->setContentsMargins(8, 4, 8, 8);
  progressLayout->setHorizontalSpacing(6);
  progressLayout->setVerticalSpacing(4);
  auto* overall = new QLabel("Overall:", progress_);
  overallBar_ = new QProgressBar(progress_);
  overallBar_->setObjectName("pbOverall");
  runLine_ = new QLabel(progress_);
  runLine_->setObjectName("lblRun");
  runLine_->setTextFormat(Qt::PlainText);
  runBar_ = new QProgressBar(progress_);
  runBar_->setObjectName("pbRun");
  runBar_->setRange(0, 100);
  runBar_->setValue(0);
  overallBar_->setValue(0);
  runStatus_ = new QLabel(progress_);
  runStatus_->setObjectName("lblRunStatus");
  runStatus_->setTextFormat(Qt::PlainText);
  runStatus_->setWordWrap(true);
  runStatus_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // Two lines of status, whatever the engine says.
  runStatus_->setMinimumHeight(2 * runStatus_->fontMetrics().lineSpacing() + 2);
  // With the width ignored, a long status text cannot ask for a wider panel and push against the
  // window's fixed size during a sweep.
  for (QLabel* line : {runLine_, runStatus_}) line->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  skip_ = MakeButton(progress_, "cmdSkip", "S&kip Run", QRect());
  end_ = MakeButton(progress_, "cmdEnd", "En&d Sweep", QRect());
  cancel_ = MakeButton(progress_, "cmdCancel", "Cancel Sweep", QRect());
  auto* runButtons = new QHBoxLayout;
  runButtons->setSpacing(10);
  for (QPushButton* b : {skip_, end_, cancel_}) {
    b->setMinimumWidth(110);
    runButtons->addWidget(b);
  }
  runButtons->addStretch(1);
  progressLayout->addWidget(overall, 0, 0);
  progressLayout->addWidget(overallBar_, 0, 1);
  progressLayout->addWidget(runLine_, 1, 0, 1, 2);
  progressLayout->addWidget(runBar_, 2, 0, 1, 2);
  progressLayout->addWidget(runStatus_, 3, 0, 1, 2);
  progressLayout->addLayout(runButtons, 4, 0, 1, 2);
  progressLayout->setColumnStretch(1, 1);
  connect(skip_, &QPushButton::clicked, this, [this] { SkipRun(); });
  connect(end_, &QPushButton::clicked, this, [this] { EndSweep(); });
  connect(cancel_, &QPushButton::clicked, this, [this] { CancelSweep(); });
  panelLayout->addWidget(progress_);
  panelLayout->addStretch(1);
  // Hidden before PlacePanels is first called, so that the panel's height is taken without the
  // progress frame.
  progress_->hide();

  // The metric panel: its label and chooser as wide as their texts.
  metricPanel_ = new QWidget(upper_);
  metricPanel_->setObjectName("picMetric");
  auto* metricLayout = new QHBoxLayout(metricPanel_);
  metricLayout->setContentsMargins(0, 0, 0, 0);
  metricLayout->setSpacing(4);
  auto* metricLabel = new QLabel("&Metric:", metricPanel_);
  metric_ = new QComboBox(metricPanel_);
  metric_->setObjectName("cboMetric");
  metric_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  metric_->setMinimumWidth(122);
  metricLabel->setBuddy(metric_);
  metricLayout->addWidget(metricLabel);
  metricLayout->addWidget(metric_, 1);
  connect(metric_, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (index >= 0) ChooseMetric(index);
  });
  // The first call fixes the panel's width for good, so it has to come after all of the panel's
  // contents are in place.
  PlacePanels();
  grid_ = new SweepGridView(upper_);
  grid_->setObjectName("grdReport");
  // The view asks this gate about a selection before it takes it. GridGate answers and, on the
  // way, tells the report which column or row to graph.
  grid_->SetGate([this](int32_t ar, int32_t ac, int32_t er, int32_t ec) { return GridGate(ar, ac, er, ec); });
  connect(grid_, &SweepGridView::RightClicked, this, [this] {
    if (running_) return;
    popupOverGraph_ = false;
    popup_->popup(QCursor::pos());
  });
}

// Handles a right click from either kind of graph widget. It is connected by name when the widget
// has a RightClick() signal, so it must stay a slot with this signature.
void frmSweep::GraphRightClicked() {
  if (running_) return;
  popupOverGraph_ = true;
  popup_->popup(QCursor::pos());
}

// Finds a button by its object name. A reference cannot stand for a missing button, so an unknown
// name raises an error.
QPushButton& frmSweep::Button(const std::string& name) const {
  auto* b = findChild<QPushButton*>(QString::fromStdString(name));
  if (b == nullptr) platform::Raise(platform::err::kSubscriptOutOfRange, "frmSweep.Button", "No button " + name);
  return *b;
}

QAction& frmSweep::Action(const std::string& name) const {
  for (QAction* a : {copyGrid_, copyGraph_, saveCsv_, savePicture_, reportPanes_, popupCopy_})
    if (a->objectName().toStdString() == name) return *a;
  platform::Raise(platform::err::kSubscriptOutOfRange, "frmSweep.Action", "No action " + name);
}

sweepwindow::TwipSize frmSweep::SizeTwips() const {
  return {width() * sweepwindow::kTwipsPerPixel, height() * sweepwindow::kTwipsPerPixel};
}

// True while this window sweeps, or while the program reports a sweep or a single run of its own.
// A hook that is not set counts as not busy. Closing and starting both depend on this, whereas the
// editing methods look only at running_.
bool frmSweep::Busy() const {
  return running_ || (hooks_.sweepRunning && hooks_.sweepRunning()) || (hooks_.runInProgress && hooks_.runInProgress());
}

// --- opening and closing -----------------------------------------------------------------------------------

void frmSweep::showEvent(QShowEvent* event) {
  // UnloadWindow clears loaded_, so the remembered sizes and the initial state are read again on
  // each showing after a close, not only on the first.
  if (!loaded_) LoadWindow();
  QDialog::showEvent(event);
  if (catalogue_ == nullptr) {
    // Without the catalogue nothing can be swept.
    QTimer::singleShot(0, this, [this] { QDialog::reject(); });
    return;
  }
  // Maximising waits until the event loop runs again, when this show event is finished. The flag
  // is cleared first, so that later show events do not maximise the window again.
  if (rememberedMaximised_) {
    rememberedMaximised_ = false;
    QTimer::singleShot(0, this, [this] { showMaximized(); });
  }
}

// Brings the window to its starting state before it appears: remembered sizes first, then the
// count list, the sweep flags, the position and finally ResetControls, which applies the
// remembered sizes through ApplyLayout.
void frmSweep::LoadWindow() {
  loaded_ = true;
  rememberedFull_ = {StoredNumber("FullWidth"), StoredNumber("FullHeight")};
  rememberedSplit_ = StoredNumber("SplitHeight");
  rememberedMaximised_ = StoredNumber("Maximised") != 0;
  // Clearing and filling the list changes its current index, and without this guard each change
  // would go on to SetDimensionCount.
  layoutInProgress_ = true;
  count_->clear();
  count_->addItem("1", 1);
  count_->addItem("2", 2);
  count_->setCurrentIndex(setup_.DimensionCount() == 1 ? 0 : 1);
  layoutInProgress_ = false;
  forcedOn_ = forcedOff_ = false;
  hasResults_ = false;
  running_ = false;
  endPressed_ = false;
  graphSelection_ = 0;
  // No layout has been applied yet. ApplyLayout therefore takes the first full layout as a change
  // and, if no split is remembered, gives the graph its design height.
  layout_ = -1;
  gridTop_ = WantedGridTop();
  // Where it was, on a screen that is there now.
  MLibGUI::FormPlacementRestore(*this, -1, -1);
  ResetControls();
}

// Saves position, size and split in twips. loaded_ makes a second call do nothing until the window
// has been shown again.
void frmSweep::UnloadWindow() {
  if (!loaded_) return;
  loaded_ = false;
  const auto save = [](const char* key, int32_t value) {
    platform::SaveSetting(kProgramTitle, kSection, key, std::to_string(value));
  };
  // The position of a maximised or minimised window is not one to come back to, so the earlier
  // stored one stays.
  const bool normal = !isMaximized() && !isMinimized();
  if (normal) {
    save("Left", x() * sweepwindow::kTwipsPerPixel);
    save("Top", y() * sweepwindow::kTwipsPerPixel);
  }
  // The size of the full layout is saved, not the present one, since the window may be compact or
  // maximised when it closes.
  save("FullWidth", sizes_.full.width);
  save("FullHeight", sizes_.full.height);
  const QList<int> panes = splitter_->sizes();
  save("SplitHeight", panes.isEmpty() ? 0 : panes.front() * sweepwindow::kTwipsPerPixel);
  platform::SaveSetting(kProgramTitle, kSection, "Maximised", isMaximized() ? "1" : "0");
}

// QDialog's handler calls reject() on a visible dialog, so the title bar's close button also
// passes through UnloadWindow. While busy, the event is ignored and the window stays.
void frmSweep::closeEvent(QCloseEvent* event) {
  if (Busy()) {
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

// The common way out for Escape, the Close button and the title bar. The settings are saved before
// the base class hides the window, while its geometry and splitter still show what the user saw.
void frmSweep::reject() {
  if (Busy()) return;
  UnloadWindow();
  QDialog::reject();
}

void frmSweep::CloseWindow() {
  if (Busy()) return;
  reject();
}

void frmSweep::ShowHelp() {
  if (hooks_.help) hooks_.help(kHelpContext);
}

// --- controls and layout ---------------------------------------------------------------------------------------

int32_t frmSweep::WantedGridTop() const {
  const int drop = std::max(kTwoDimensionDrop, metricPanel_->height() + 10);
  return kMetricTop + (setup_.DimensionCount() == 2 ? drop : 0);
}

// The left edge of the metric chooser and the grid. With the panel at its least width this is 8 +
// 396 + 12 = 416.
int frmSweep::ReportLeft() const { return kPanelLeft + panel_->width() + kPanelGap; }

void frmSweep::PlacePanels() {
  // The panel's width holds for the window's life; its height follows the progress frame.
  if (panelWidth_ == 0) panelWidth_ = std::max(kPanelWidth, panel_->minimumSizeHint().width());
  panel_->setGeometry(kPanelLeft, kPanelTop, panelWidth_, panel_->sizeHint().height());
  const QSize metric = metricPanel_->sizeHint();
  metricPanel_->setGeometry(ReportLeft(), kMetricTop, std::max(168, metric.width()), metric.height());
}

// Measures the panel twice over: the compact height leaves the progress frame out, the progress
// height adds the frame and one layout gap. At the least panel width both are 8 + 396 + 4 = 408
// pixels wide. The results go to FitSizes in twips, together with the design sizes.
sweepwindow::LayoutSizes frmSweep::FittedSizes() {
  // What the panel needs at the window's font: without the progress frame (compact), and with it.
  const bool shown = progress_->isVisibleTo(panel_);
  // The frame must be hidden while the compact height is taken, because a layout leaves hidden
  // widgets out of its size hint. Its earlier state is put back below, followed by a second
  // PlacePanels for the panel's real height.
  progress_->hide();
  PlacePanels();
  const int menu = menuBar_->sizeHint().height();
  const int width = kPanelLeft + panel_->width() + 4;
  const int compact = menu + kPanelTop + panel_->sizeHint().height() + 4;
  const int progress = compact + panel_->layout()->spacing() + progress_->sizeHint().height();
  progress_->setVisible(shown);
  PlacePanels();
  // The upper pane of the full layout keeps room for the panel with its progress frame.
  upper_->setMinimumHeight(progress - menu);
  const auto twips = [](int pixels) { return pixels * sweepwindow::kTwipsPerPixel; };
  return sweepwindow::FitSizes(sweepwindow::SizesFrom(sweepwindow::kDesignWindow), {twips(width), twips(compact)},
                               {twips(width), twips(progress)});
}

// Sets how many parameters are swept and brings the chooser, the grid's top and the controls into
// line. Counts other than 1 and 2 are ignored, as is a call during a sweep. Count 2 sits at index
// 1 of the list, and the list is changed under the guard so that this method is not entered again.
void frmSweep::SetDimensionCount(int32_t count) {
  if (running_ || (count != 1 && count != 2)) return;
  setup_.SetDimensionCount(count);
  if (count_->currentIndex() != count - 1) {
    layoutInProgress_ = true;
    count_->setCurrentIndex(count - 1);
    layoutInProgress_ = false;
  }
  gridTop_ = WantedGridTop();
  ResetControls();
}

// The one place where the controls are made to match the state; call it after changing the set-up
// or a sweep flag. refreshing_ is on throughout, so that resizeEvent does not store the sizes set
// here as the user's wish.
void frmSweep::ResetControls() {
  refreshing_ = true;
  try {
    const bool idle = !running_;
    for (QWidget* w : std::initializer_list<QWidget*>{countLabel_, count_, reportSetup_, load_, save_, close_}) w->setEnabled(idle);
    const int32_t n = setup_.DimensionCount();
    bool valid = true;
    for (int32_t i = 1; i <= 2; ++i) {
      const bool taking = i <= n;
      frame_[i - 1]->setEnabled(taking);
      edit_[i - 1]->setEnabled(taking && idle);
      // Only slots in use count. With one parameter an unset second slot does not keep Start
      // disabled; with two it does.
      if (taking && !setup_.Slot(i).IsValid()) valid = false;
    }
    start_->setEnabled(idle && valid);
    start_->setDefault(start_->isEnabled());
    end_->setEnabled(running_ && !endPressed_);
    // The layout comes before the frames, because RefreshFrames shortens its texts to the widths
    // the labels have at that moment.
    ApplyLayout();
    RefreshFrames();
  } catch (const std::exception& e) {
    // A refresh that fails leaves the controls as far as it got.
    LogCaught("frmSweep.ResetControls", e);
  }
  refreshing_ = false;
  // ApplyLayout clears this flag on its normal way out; clearing it here as well covers an
  // exception that left it set.
  layoutInProgress_ = false;
}

// Chooses the layout from the user's choice, the running state and the results, then shows, sizes
// and places the parts for it. The compact and progress layouts have a fixed size; the full one
// can be resized and has a splitter.
void frmSweep::ApplyLayout() {
  const CSweepReport& report = setup_.Report();
  const int32_t layout = sweepwindow::ChooseLayout({forcedOn_, forcedOff_, running_, report.ReportCount(), hasResults_});
  const bool full = layout == sweepwindow::eLayoutFull;
  // The progress frame is shown or hidden before PlacePanels, because the panel's height depends
  // on it.
  progress_->setVisible(running_);
  PlacePanels();
  metricPanel_->setVisible(full && setup_.DimensionCount() == 2);
  grid_->setVisible(full);
  graphPane_->setVisible(full);
  layoutInProgress_ = true;
  const bool normal = !isMaximized() && !isMinimized();
  if (!full) {
    const sweepwindow::TwipSize s = sizes_.Of(layout);
    // Only a normal window is sized. A maximised or minimised one keeps its state.
    if (normal) setFixedSize(Px(s.width), Px(s.height));
  } else {
    // A remembered size below what the panel now needs (a larger font) grows to it.
    if (rememberedFull_.width > 0 && rememberedFull_.height > 0) sizes_.full = sizes_.FullResized(rememberedFull_);
    // The remembered size is used once. From then on sizes_.full follows the user through
    // resizeEvent.
    rememberedFull_ = {};
    const sweepwindow::TwipSize least = sizes_.FullMinimum();
    // setFixedSize in the other layouts set both limits to the same size, so both have to be set
    // again before the window can be resized.
    setMinimumSize(Px(least.width), Px(least.height));
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    if (normal) resize(Px(sizes_.full.width), Px(sizes_.full.height));
    // The panes take their place in the new size before the splitter is set.
    if (QLayout* l = QWidget::layout()) l->activate();
    const int total = std::max(120, splitter_->height() - splitter_->handleWidth());
    if (rememberedSplit_ > 0) {
      // Each pane keeps at least 60 pixels. A remembered upper height of 600 in a total of 500
      // becomes min(600, 440) = 440, which leaves 60 for the graph.
      const int upper = std::min(Px(rememberedSplit_), std::max(60, total - 60));
      splitter_->setSizes({upper, std::max(60, total - upper)});
    } else if (layout_ != sweepwindow::eLayoutFull) {
      // Reached only on changing to the full layout, so a split the user dragged survives later
      // refreshes. A total of 700 gives 424 above and 276 for the graph.
      splitter_->setSizes({std::max(60, total - kGraphHeight), kGraphHeight});
    }
    rememberedSplit_ = 0;
  }
  layout_ = layout;
  reportPanes_->setChecked(full);
  PlaceGrid();
  layoutInProgress_ = false;
}

// Gives the grid what is left of the upper pane right of the panel and below its top edge, never
// less than 60 pixels each way. With the grid's left edge at 416, a pane 1000 pixels wide gives
// 1000 - 416 - 8 = 576. The merged cells are taken from the model again each time; before the
// model exists there are none.
void frmSweep::PlaceGrid() {
  const int top = gridTop_;
  grid_->setGeometry(ReportLeft(), top, std::max(60, upper_->width() - ReportLeft() - kPanelLeft),
                     std::max(60, upper_->height() - top - kPanelTop));
  std::vector<SweepGridView::Span> spans;
  for (const SweepGridTableModel::Span& s : model_ ? model_->Spans() : std::vector<SweepGridTableModel::Span>{})
    spans.push_back({s.row, s.column, s.columns});
  grid_->SetSpans(spans);
}

void frmSweep::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  PlaceGrid();
  // Only a resize by the user in the full layout is remembered. Sizes set by ApplyLayout, those
  // before loading and those of a maximised window must not replace the stored one.
  if (layoutInProgress_ || refreshing_ || !loaded_ || isMaximized() || isMinimized()) return;
  if (layout_ == sweepwindow::eLayoutFull) sizes_.full = sizes_.FullResized(SizeTwips());
}

bool frmSweep::eventFilter(QObject* watched, QEvent* event) {
  if (watched == upper_ && event->type() == QEvent::Resize) PlaceGrid();
  return QDialog::eventFilter(watched, event);
}

// Rewrites the title and the two lines of each parameter frame. An active slot shows its progress
// in the title, such as "Parameter 1 (3/16)" at position 3 of 16.
void frmSweep::RefreshFrames() {
  for (int32_t i = 1; i <= 2; ++i) {
    const CSweepControl& d = setup_.Slot(i);
    QString caption = QString("Parameter %1").arg(i);
    if (d.IsActive()) caption += QString(" (%1/%2)").arg(d.Position()).arg(d.Count());
    frame_[i - 1]->setTitle(caption);
    if (d.Param() == nullptr) {
      SetLine(*name_[i - 1], "(Parameter not set)");
      SetLine(*desc_[i - 1], std::string());
      continue;
    }
    SetLine(*name_[i - 1], d.Param()->Name());
    std::string text = d.Description();
    // While module files are swept, the description is shortened as a path to the label's width in
    // pixels, before SetLine would cut it at the right end.
    if (d.IsActive() && d.SweepType() == eSweepTypeModuleFiles) {
      const QFontMetrics metrics(desc_[i - 1]->font());
      text = sweepwindow::ShortenPath(text, desc_[i - 1]->width(), [&metrics](const std::string& t) {
        return metrics.horizontalAdvance(QString::fromStdString(t));
      });
    }
    SetLine(*desc_[i - 1], text);
  }
}

void frmSweep::SetLine(QLabel& line, const std::string& text) {
  // A text too long for its line ends in an ellipsis, the whole of it in the tooltip.
  const QString whole = QString::fromStdString(text);
  const QString shown = line.fontMetrics().elidedText(whole, Qt::ElideRight, line.width());
  line.setText(shown);
  line.setToolTip(shown == whole ? QString() : whole);
}

void frmSweep::ToggleReportPanes() {
  if (running_) {
    // Clicking a checkable action has already flipped its tick, so during a sweep the tick is put
    // back to match the layout.
    reportPanes_->setChecked(layout_ == sweepwindow::eLayoutFull);
    return;
  }
  if (layoutInProgress_) return;
  // Both flags are false until the first toggle, which leaves the choice to ChooseLayout. After it
  // exactly one of them is set, until LoadWindow clears both.
  forcedOn_ = reportPanes_->isChecked();
  forcedOff_ = !forcedOn_;
  ResetControls();
}

// --- dialogs and files --------------------------------------------------------------------------------------

void frmSweep::EditParameter(int32_t slot) {
  // Slots count from 1, and one beyond the current count is ignored.
  if (running_ || slot < 1 || slot > setup_.DimensionCount()) return;
  if (hooks_.editParameter) {
    // The dialog works on a text copy of the slot's state. The slot changes only when a state
    // comes back; an empty optional leaves it as it was.
    const std::optional<std::string> state = hooks_.editParameter(this, slot, setup_.Slot(slot).State());
    if (state) setup_.Slot(slot).SetState(*state);
  }
  ResetControls();
}

void frmSweep::EditReportSetup() {
  if (running_ || !hooks_.editReport) return;
  const std::optional<std::string> state = hooks_.editReport(this, setup_.Report().State());
  if (state) setup_.Report().SetState(*state);
  ResetControls();
}

// Takes the error from CurrentError, so it is called inside a catch block. A refused parameter
// count shows its description alone; other errors also name their number and the procedure, as in
// "Error 5 (...) in procedure cmdLoad_Click of Form frmSweep".
void frmSweep::ShowProcedureError(const char* procedure) {
  const platform::Error e = platform::CurrentError();
  if (!hooks_.message) return;
  if (e.Number() == kInvalidDimension) {
    hooks_.message(e.Description(), kExclamation, std::string());
    return;
  }
  hooks_.message("Error " + std::to_string(e.Number()) + " (" + e.Description() + ") in procedure " + procedure +
                     " of Form frmSweep",
                 kExclamation, std::string());
}

// Reads a set from a given path without a file dialog or a message; an exception comes back as
// false. The count is set even after a read that returned false, so that the controls show what
// the set-up now holds.
bool frmSweep::DataRead(const std::string& path) {
  try {
    const bool ok = setup_.DataRead(path);
    SetDimensionCount(setup_.DimensionCount());
    return ok;
  } catch (...) {
    return false;
  }
}

bool frmSweep::DataWrite(const std::string& path) {
  try {
    return setup_.DataWrite(path);
  } catch (...) {
    return false;
  }
}

void frmSweep::LoadSet() {
  if (running_ || !hooks_.chooseFile) return;
  // The dialog opens in the folder of the last set file, or in the project folder while there is
  // none.
  const std::string folder = lastSetFile_.empty() ? (hooks_.projectFolder ? hooks_.projectFolder() : std::string())
                                                  : FolderOf(lastSetFile_);
  const std::optional<std::string> path = hooks_.chooseFile(kOpenDialog, kSetFilter, folder);
  if (!path) return;
  try {
    // The path is remembered only after a read that succeeded, so a failed one does not move the
    // starting folder.
    if (setup_.DataRead(*path)) lastSetFile_ = *path;
  } catch (...) {
    ShowProcedureError("cmdLoad_Click");
  }
  // Done after a failure too, because the controls have to show whatever the set-up holds by then.
  // SetDimensionCount ignores a count outside 1 to 2, and the ResetControls after it still
  // refreshes in that case.
  SetDimensionCount(setup_.DimensionCount());
  ResetControls();
}

void frmSweep::SaveSet() {
  if (running_ || !hooks_.chooseFile) return;
  const std::string folder = lastSetFile_.empty() ? (hooks_.projectFolder ? hooks_.projectFolder() : std::string())
                                                  : FolderOf(lastSetFile_);
  const std::optional<std::string> path = hooks_.chooseFile(kSaveDialog, kSetFilter, folder);
  // The refusal is asked for before anything is written, and OutputRefused has by then told the
  // user why.
  if (!path || OutputRefused(*path)) return;
  try {
    setup_.DataWrite(*path);
  } catch (...) {
    ShowProcedureError("cmdSave_Click");
  }
  lastSetFile_ = *path;
}

void frmSweep::SaveGridCsv() {
  if (running_ || !hooks_.chooseFile) return;
  const std::string folder = setup_.Report().OutputFolder();
  const std::optional<std::string> path = hooks_.chooseFile(kSaveDialog, kCsvFilter, folder);
  if (!path || OutputRefused(*path)) return;
  try {
    // The grid's text is converted from UTF-8 to Windows code page 1252 before it is written. A
    // failure in building, converting or writing it ends in the one message below.
    platform::WriteFileAtomically(*path, platform::Utf8ToCp1252(model_->CsvText()));
  } catch (...) {
    const platform::Error e = platform::CurrentError();
    if (hooks_.message)
      hooks_.message("The report grid was not saved to " + *path + ": " + e.Description(), kExclamation, kTitle);
  }
}

void frmSweep::SaveGraphPicture() {
  if (running_ || !hooks_.chooseFile || !hooks_.graph.savePicture) return;
  const std::optional<std::string> path =
      hooks_.chooseFile(kSaveDialog, kPictureFilter, setup_.Report().OutputFolder());
  if (!path || OutputRefused(*path)) return;
  if (!hooks_.graph.savePicture(*path) && hooks_.message)
    hooks_.message("The graph was not saved to " + *path + ".", kExclamation, kTitle);
}

// An empty reason means the path may be written, and so does a missing hook. Otherwise the user is
// told the reason and the caller has only to return.
bool frmSweep::OutputRefused(const std::string& path) {
  const std::string why = hooks_.outputRefusal ? hooks_.outputRefusal(path) : std::string();
  if (why.empty()) return false;
  if (hooks_.message) hooks_.message("Nothing was saved: " + why + ".", kExclamation, kTitle);
  return true;
}

void frmSweep::CopyReportGrid() {
  if (running_ || !hooks_.clipboardText) return;
  // While this is set, GridGate lets selections through without changing what the graph shows.
  copying_ = true;
  const SweepGridModel& g = setup_.Report().Grid();
  // Indexes count from 0 and the last ones are included, so this takes the whole grid with its
  // heading rows and columns.
  hooks_.clipboardText(model_->TabText(0, 0, g.rows - 1, g.cols - 1));
  copying_ = false;
}

void frmSweep::CopyGraph() {
  if (running_ || !hooks_.graph.copy) return;
  hooks_.graph.copy();
}

// --- the sweep ---------------------------------------------------------------------------------------------

void frmSweep::StartSweep() {
  // The button's state carries the check that the slots in use are valid, so a direct call cannot
  // start an incomplete set-up.
  if (Busy() || !start_->isEnabled()) return;
  SweepRunHooks h = hooks_.runHooks ? hooks_.runHooks() : SweepRunHooks{};
  if (hooks_.message) {
    h.ask = hooks_.message;
    h.report.ask = hooks_.message;
    h.message = [this](const std::string& text) { hooks_.message(text, kExclamation, kTitle); };
    h.report.problem = h.message;
  }
  // The program's run routine is moved into the new closure before the closure replaces it. Around
  // each run the display is prepared and then the bars are filled. Without a routine the run
  // counts as failed. runner_ is set by the time this is called, since only Start brings it about.
  h.run = [this, inner = std::move(h.run)] {
    BeforeRun();
    const bool ran = inner ? inner() : false;
    runBar_->setValue(runBar_->maximum());
    overallBar_->setValue(runner_->CurrentRun());
    return ran;
  };
  // The program's own handler goes first, then the grid and the results flag are brought up to
  // date.
  h.gridChanged = [this, inner = std::move(h.gridChanged)](int32_t run) {
    if (inner) inner(run);
    GridChangedForRun(run);
  };
  runner_ = std::make_unique<SweepRunner>(std::array<CSweepControl*, 2>{&setup_.Slot(1), &setup_.Slot(2)},
                                          setup_.DimensionCount(), setup_.Report(), std::move(h));
  running_ = true;
  endPressed_ = false;
  afterInit_ = false;
  // Kept for a sweep that ends before its report is laid out; the old results are then still valid
  // and hasResults_ gets this value back.
  const bool hadResults = hasResults_;
  hasResults_ = false;
  int64_t total = 1;
  // The product of the counts, such as 5 and 4 giving 20; a count of 0 is taken as 1. It is summed
  // in 64 bits and capped, because the progress bar takes an int. BeforeRun later replaces it with
  // the runner's own total.
  for (int32_t i = 1; i <= setup_.DimensionCount(); ++i) total *= std::max(1, setup_.Slot(i).Count());
  overallBar_->setRange(0, static_cast<int>(std::min<int64_t>(total, 0x7fffffff)));
  overallBar_->setValue(0);
  runBar_->setValue(runBar_->minimum());
  runStatus_->clear();
  progress_->setTitle("Sweep");
  runLine_->clear();
  // Until the report is laid out for this sweep (it may first ask about earlier output files), the grid and
  // the graph show nothing of the last one.
  grid_->SetSpans({});
  model_->Blank();
  if (SweepGraphTarget* graph = setup_.Report().Graph()) graph->Clear();
  // With running_ set, this locks the editing controls and brings up the progress frame before the
  // runner starts.
  ResetControls();
  try {
    // Returns when the sweep is over. Skip, End and Cancel act only while running_ is set, so they
    // reach the runner through events handled inside this call.
    runner_->Start();
  } catch (const std::exception& e) {
    // The runner ends every sweep itself; nothing gets this far.
    LogCaught("frmSweep.StartSweep", e);
  }
  running_ = false;
  endPressed_ = false;
  if (afterInit_) {
    // A cancelled sweep's values were discarded; the grid and the graph show what stays.
    model_->ValuesChanged();
    GraphRefresh();
  } else {
    // The sweep did not start: the report and its grid are still the last sweep's.
    model_->Reshaped();
    PlaceGrid();
    grid_->FitColumns();
    GraphRefresh();
  }
  // A sweep that did not start leaves the last one's results, and the report panes that show them.
  hasResults_ = afterInit_ ? runner_->RecordedRuns() > 0 && setup_.Report().ReportCount() > 0 : hadResults;
  ResetControls();
}

// Called before each run. The first one of a sweep also reshapes the grid, unless
// GridChangedForRun has done so already.
void frmSweep::BeforeRun() {
  if (!afterInit_) GridReshaped();
  progress_->setTitle(QString::fromStdString(runner_->FrameCaption()));
  runLine_->setText(QString::fromStdString(runner_->RunLine()));
  RefreshFrames();
  overallBar_->setMaximum(runner_->TotalRuns());
  // The bar counts finished runs: during run 3 it stands at 2, and the wrapper in StartSweep moves
  // it to 3 afterwards.
  overallBar_->setValue(runner_->CurrentRun() - 1);
  runBar_->setValue(runBar_->minimum());
}

// Brings the view into line with a newly laid out report, once per sweep, at the first run or grid
// change. It sets afterInit_, by which StartSweep later tells a sweep that got going from one that
// never did.
void frmSweep::GridReshaped() {
  afterInit_ = true;
  // The old merged cells go before the model is reshaped, since they may lie outside the new grid;
  // PlaceGrid sets the new ones.
  grid_->SetSpans({});
  model_->Reshaped();
  grid_->SetFrozen(setup_.Report().Grid().fixedRows, setup_.Report().Grid().fixedCols);
  const SweepPageList& pages = setup_.Report().Pages();
  // The chooser is refilled only when its entries differ, so an unchanged list keeps the user's
  // choice of metric.
  bool same = metric_->count() == static_cast<int>(pages.items.size());
  for (int i = 0; same && i < metric_->count(); ++i)
    same = metric_->itemText(i).toStdString() == pages.items[static_cast<std::size_t>(i)];
  if (!same) {
    layoutInProgress_ = true;
    metric_->clear();
    for (std::size_t i = 0; i < pages.items.size(); ++i)
      metric_->addItem(QString::fromStdString(pages.items[i]), static_cast<int>(i + 1));
    metric_->setCurrentIndex(pages.selected);
    layoutInProgress_ = false;
    // The chooser as wide as its entries, the grid under it.
    PlacePanels();
    gridTop_ = WantedGridTop();
  }
  PlaceGrid();
  grid_->FitColumns();
  // Every sweep shows its results in the graph from its first runs on: the column or row the graph showed
  // before when the new grid has it, else column 1 from row 2 to the last row.
  const SweepGridModel& g = setup_.Report().Grid();
  if (grid_->isVisible() && g.rows > 2 && g.cols > 1) {
    // graphSelection_ holds a column as a positive number, a row as a negative one and 0 for
    // neither. With -3 the row is 3, which is selected from column 1 on if two parameters are
    // swept and the grid has that row.
    const int32_t row = -graphSelection_;
    if (graphSelection_ > 0 && graphSelection_ < g.cols)
      grid_->SelectCells(2, graphSelection_, g.rows - 1, graphSelection_);
    else if (setup_.DimensionCount() == 2 && row >= 2 && row < g.rows)
      grid_->SelectCells(row, 1, row, g.cols - 1);
    else
      grid_->SelectCells(2, 1, g.rows - 1, 1);
  }
}

// Updates just what a run changed. With one parameter a run fills a row: run 1 is row 2. With two
// it fills one cell: positions 3 and 2 are row 4, column 2. The columns are then fitted to the new
// text.
void frmSweep::GridChangedForRun(int32_t run) {
  if (!afterInit_) GridReshaped();
  const CSweepReport& report = setup_.Report();
  if (setup_.DimensionCount() == 1) {
    model_->RowChanged(run + 1);
    grid_->FitColumns();
  } else {
    model_->CellChanged(setup_.Slot(1).Position() + 1, setup_.Slot(2).Position());
    grid_->FitColumn(setup_.Slot(2).Position());
  }
  // Set as soon as one run is recorded, so a refresh during the sweep already counts its results
  // when choosing the layout.
  if (report.Recorded(run) && report.ReportCount() > 0) hasResults_ = true;
}

void frmSweep::SkipRun() {
  if (runner_ && running_) runner_->SkipRun();
}

void frmSweep::EndSweep() {
  if (!runner_ || !running_) return;
  runner_->EndSweep();
  // Remembered as well as shown on the button, because ResetControls would otherwise enable it
  // again while the sweep winds down.
  endPressed_ = true;
  end_->setEnabled(false);
}

void frmSweep::CancelSweep() {
  if (!runner_ || !running_) return;
  // The runner can turn a cancel down. End Sweep is disabled only when it accepts.
  if (runner_->CancelSweep()) {
    endPressed_ = true;
    end_->setEnabled(false);
  }
}

void frmSweep::DisplayRunProgress(double percent) {
  try {
    // RunBarValue gives nothing when the bar should stay as it is, which saves needless repaints.
    if (const std::optional<int16_t> v = sweepwindow::RunBarValue(runBar_->value(), percent)) runBar_->setValue(*v);
  } catch (const std::exception& e) {
    LogCaught("frmSweep.DisplayRunProgress", e);
  }
}

void frmSweep::DisplayRunStatus(const std::string& text) {
  runStatus_->setText(QString::fromStdString(text));
  // Painted at once, because an ordinary update would wait for the event loop while the run keeps
  // it busy.
  runStatus_->repaint();
}

// --- grid selection and the graph ----------------------------------------------------------------------------

void frmSweep::ChooseMetric(int32_t index) {
  // Refilling the chooser in GridReshaped raises the same signal and must not change the report's
  // page.
  if (layoutInProgress_ || index < 0) return;
  // Pages count from 1 and entries from 0, so the first entry is page 1. The grid keeps its shape
  // and only its values change.
  setup_.Report().SetReportPage(index + 1);
  model_->ValuesChanged();
  grid_->FitColumns();
}

// Decides whether the view may take a selection and passes the chosen column or row on to the
// report. During layout, copying or the runner's start every selection is let through without
// touching the graph.
bool frmSweep::GridGate(int32_t anchorRow, int32_t anchorCol, int32_t endRow, int32_t endCol) {
  if (layoutInProgress_ || copying_ || (runner_ && runner_->IsStarting())) return true;
  const SweepGridModel& g = setup_.Report().Grid();
  const sweepwindow::SelectionOutcome outcome =
      sweepwindow::SelectionChanging(anchorRow, anchorCol, endRow, endCol, g.rows - 1, g.cols - 1, setup_.DimensionCount());
  if (outcome.graph) {
    // The sign tells rows from columns: -3 is passed on as row 3, 3 as column 3. The value is kept
    // so that GridReshaped can select the same one in the next sweep.
    graphSelection_ = *outcome.graph;
    if (graphSelection_ < 0) setup_.Report().SetGridSelection(-graphSelection_, true);
    else setup_.Report().SetGridSelection(graphSelection_, false);
  }
  return outcome.allowed;
}

// Draws the selected column or row again after a sweep. It does nothing without a graph, without
// graph results or without a selection, as selection indexes start at 1. If the report cannot draw
// it, the graph is cleared so that no old curve stays.
void frmSweep::GraphRefresh() {
  CSweepReport& report = setup_.Report();
  SweepGraphTarget* graph = report.Graph();
  if (graph == nullptr || !report.GraphResults() || report.GridSelectionIndex() < 1) return;
  if (!report.DisplayGraph(graph)) graph->Clear();
}

}  // namespace velmoraui
