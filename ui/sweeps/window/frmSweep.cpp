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
#include "shell/Services.h"
#include "shell/widgets/MLibGUI.h"
#include "sweeps/window/SweepGridTableModel.h"

namespace velmoraui {
namespace {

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
constexpr int kPanelWidth = 396;
constexpr int kReportLeft = 416;  // the metric panel and the grid
constexpr int kMetricTop = 8;
constexpr int kTwoDimensionDrop = 32;  // the grid's drop under the metric panel with two parameters
constexpr int kGraphHeight = 276;

int32_t StoredNumber(const char* key) {
  const platform::Variant value(platform::GetSetting(kProgramTitle, kSection, key, ""));
  return value.IsNumeric() ? Services::ValueToLong(value) : 0;
}

std::string FolderOf(const std::string& path) {
  const std::filesystem::path p(path);
  return p.has_parent_path() ? p.parent_path().string() + "/" : std::string();
}

QPushButton* MakeButton(QWidget* parent, const char* name, const char* caption, QRect place) {
  auto* b = new QPushButton(QString::fromUtf8(caption), parent);
  b->setObjectName(name);
  b->setGeometry(place);
  b->setAutoDefault(false);
  return b;
}

}  // namespace

// --- the grid ------------------------------------------------------------------------------------------

SweepGridView::SweepGridView(QWidget* parent) : QTableView(parent) {
  setSelectionMode(QAbstractItemView::ContiguousSelection);
  setSelectionBehavior(QAbstractItemView::SelectItems);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  horizontalHeader()->hide();
  verticalHeader()->hide();
  verticalHeader()->setDefaultSectionSize(18);
  horizontalHeader()->setMinimumSectionSize(40);
  setWordWrap(false);
}

void SweepGridView::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) {
  const QModelIndex a = indexAt(rect.topLeft());
  const QModelIndex b = indexAt(rect.bottomRight());
  if (gate_ && a.isValid() && b.isValid()) {
    const QModelIndex anchor = currentIndex().isValid() ? currentIndex() : a;
    // The end is the corner of the rectangle away from the anchor.
    const int endRow = anchor.row() == a.row() ? b.row() : a.row();
    const int endCol = anchor.column() == a.column() ? b.column() : a.column();
    if (!gate_(anchor.row(), anchor.column(), endRow, endCol)) return;
  }
  QTableView::setSelection(rect, command);
}

bool SweepGridView::SelectCells(int32_t row1, int32_t col1, int32_t row2, int32_t col2) {
  if (model() == nullptr) return false;
  if (gate_ && !gate_(row1, col1, row2, col2)) return false;
  const QModelIndex from = model()->index(row1, col1);
  const QModelIndex to = model()->index(row2, col2);
  if (!from.isValid() || !to.isValid()) return false;
  selectionModel()->setCurrentIndex(from, QItemSelectionModel::NoUpdate);
  selectionModel()->select(QItemSelection(from, to), QItemSelectionModel::ClearAndSelect);
  return true;
}

void SweepGridView::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::RightButton) {
    emit RightClicked();
    return;
  }
  QTableView::mousePressEvent(event);
}

// --- the window ----------------------------------------------------------------------------------------

frmSweep::frmSweep(const CSweepParams* catalogue, const COutputChannels* channels, SweepWindowHooks hooks, QWidget* parent)
    : QDialog(parent), catalogue_(catalogue), hooks_(std::move(hooks)), setup_(catalogue, channels) {
  setObjectName(kSection);
  setWindowTitle(kTitle);
  // A resizable tool window without a minimise button.
  setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                 Qt::WindowCloseButtonHint);
  setSizeGripEnabled(true);
  sizes_ = sweepwindow::SizesFrom(sweepwindow::kDesignWindow);
  BuildMenus();
  BuildControls();
  resize(Px(sizes_.full.width), Px(sizes_.full.height));
  // The project's sweep settings: the set-up as it was when the program last ended.
  try {
    setup_.SettingsRead(hooks_.projectFolder ? hooks_.projectFolder() : std::string());
  } catch (...) {
    // A settings file that cannot be read leaves the defaults.
  }
  // Said once, when the window is made: the file stays as it is.
  if (!setup_.SettingsKept().empty() && hooks_.message) hooks_.message(setup_.SettingsKept(), kExclamation, kTitle);
  setup_.Report().SetGraph(hooks_.graph.target);
  model_ = std::make_unique<SweepGridTableModel>(setup_.Report().Grid());
  grid_->setModel(model_.get());
  gridTop_ = WantedGridTop();
}

frmSweep::~frmSweep() {
  std::string why;
  try {
    setup_.SettingsWrite(why);
  } catch (...) {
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
  connect(view, &QMenu::aboutToShow, this, [this] { reportPanes_->setChecked(layout_ == sweepwindow::eLayoutFull); });
  connect(copyGrid_, &QAction::triggered, this, [this] { CopyReportGrid(); });
  connect(copyGraph_, &QAction::triggered, this, [this] { CopyGraph(); });
  connect(saveCsv_, &QAction::triggered, this, [this] { SaveGridCsv(); });
  connect(savePicture_, &QAction::triggered, this, [this] { SaveGraphPicture(); });
  connect(reportPanes_, &QAction::triggered, this, [this] { ToggleReportPanes(); });
  for (QAction* a : {copyGrid_, copyGraph_, saveCsv_, savePicture_, reportPanes_}) addAction(a);

  popup_ = new QMenu(this);
  popupCopy_ = popup_->addAction("&Copy");
  popupCopy_->setObjectName("mnuPopupCopy");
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
  splitter_->setStretchFactor(0, 1);
  splitter_->setStretchFactor(1, 0);

  // The parameter panel.
  panel_ = new QWidget(upper_);
  panel_->setObjectName("picParams");
  countLabel_ = new QLabel("&No. of parameters:", panel_);
  countLabel_->setGeometry(0, 3, 110, 18);
  count_ = new QComboBox(panel_);
  count_->setObjectName("cboCount");
  count_->setGeometry(112, 0, 50, 22);
  countLabel_->setBuddy(count_);
  connect(count_, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (layoutInProgress_ || running_ || index < 0) return;
    SetDimensionCount(count_->itemData(index).toInt());
  });
  const char* editCaptions[2] = {"Ed&it...", "Edi&t..."};
  for (int i = 0; i < 2; ++i) {
    frame_[i] = new QGroupBox(QString("Parameter %1").arg(i + 1), panel_);
    frame_[i]->setObjectName(QString("fraParam%1").arg(i + 1));
    frame_[i]->setGeometry(0, 26 + i * 62, kPanelWidth, 58);
    name_[i] = new QLabel(frame_[i]);
    name_[i]->setObjectName(QString("lblName%1").arg(i + 1));
    name_[i]->setGeometry(8, 18, 296, 16);
    desc_[i] = new QLabel(frame_[i]);
    desc_[i]->setObjectName(QString("lblDescription%1").arg(i + 1));
    desc_[i]->setGeometry(8, 36, 296, 16);
    edit_[i] = MakeButton(frame_[i], i == 0 ? "cmdEdit1" : "cmdEdit2", editCaptions[i], QRect(308, 20, 80, 26));
    connect(edit_[i], &QPushButton::clicked, this, [this, i] { EditParameter(i + 1); });
  }
  reportSetup_ = MakeButton(panel_, "cmdReportSetup", "&Report Setup...", QRect(0, 152, 128, 26));
  load_ = MakeButton(panel_, "cmdLoad", "&Load...", QRect(134, 152, 80, 26));
  save_ = MakeButton(panel_, "cmdSave", "&Save...", QRect(220, 152, 80, 26));
  start_ = MakeButton(panel_, "cmdStart", "Start S&weep", QRect(0, 182, 128, 26));
  close_ = MakeButton(panel_, "cmdClose", "&Close", QRect(220, 182, 80, 26));
  help_ = MakeButton(panel_, "cmdHelp", "&Help", QRect(306, 182, 80, 26));
  connect(reportSetup_, &QPushButton::clicked, this, [this] { EditReportSetup(); });
  connect(load_, &QPushButton::clicked, this, [this] { LoadSet(); });
  connect(save_, &QPushButton::clicked, this, [this] { SaveSet(); });
  connect(start_, &QPushButton::clicked, this, [this] { StartSweep(); });
  connect(close_, &QPushButton::clicked, this, [this] { CloseWindow(); });
  connect(help_, &QPushButton::clicked, this, [this] { ShowHelp(); });
  auto* ctrlG = new QShortcut(QKeySequence("Ctrl+G"), this);
  connect(ctrlG, &QShortcut::activated, this, [this] {
    if (start_->isEnabled()) StartSweep();
  });
  auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
  connect(f1, &QShortcut::activated, this, [this] { ShowHelp(); });

  // The progress frame: just under the compact window's bottom edge.
  const int menu = menuBar_->sizeHint().height();
  const int progressTop = std::max(212, Px(sizes_.compact.height) - menu - kPanelTop);
  progress_ = new QGroupBox("Sweep", panel_);
  progress_->setObjectName("fraProgress");
  progress_->setGeometry(0, progressTop, Px(sweepwindow::kDesignProgressFrame.width), Px(sweepwindow::kDesignProgressFrame.height));
  auto* overall = new QLabel("Overall:", progress_);
  overall->setGeometry(8, 22, 60, 16);
  overallBar_ = new QProgressBar(progress_);
  overallBar_->setObjectName("pbOverall");
  overallBar_->setGeometry(70, 20, 310, 18);
  runLine_ = new QLabel(progress_);
  runLine_->setObjectName("lblRun");
  runLine_->setGeometry(8, 46, 372, 16);
  runBar_ = new QProgressBar(progress_);
  runBar_->setObjectName("pbRun");
  runBar_->setGeometry(8, 66, 372, 18);
  runBar_->setRange(0, 100);
  runBar_->setValue(0);
  overallBar_->setValue(0);
  runStatus_ = new QLabel(progress_);
  runStatus_->setObjectName("lblRunStatus");
  runStatus_->setGeometry(8, 90, 372, 32);
  runStatus_->setTextFormat(Qt::PlainText);
  runStatus_->setWordWrap(true);
  skip_ = MakeButton(progress_, "cmdSkip", "S&kip Run", QRect(8, 140, 110, 26));
  end_ = MakeButton(progress_, "cmdEnd", "En&d Sweep", QRect(128, 140, 110, 26));
  cancel_ = MakeButton(progress_, "cmdCancel", "Cancel Sweep", QRect(248, 140, 110, 26));
  connect(skip_, &QPushButton::clicked, this, [this] { SkipRun(); });
  connect(end_, &QPushButton::clicked, this, [this] { EndSweep(); });
  connect(cancel_, &QPushButton::clicked, this, [this] { CancelSweep(); });
  progress_->hide();
  panel_->setGeometry(kPanelLeft, kPanelTop, kPanelWidth, progressTop + progress_->height() + 4);

  // The metric panel and the report grid.
  metricPanel_ = new QWidget(upper_);
  metricPanel_->setObjectName("picMetric");
  metricPanel_->setGeometry(kReportLeft, kMetricTop, 168, 22);
  auto* metricLabel = new QLabel("&Metric:", metricPanel_);
  metricLabel->setGeometry(0, 3, 44, 18);
  metric_ = new QComboBox(metricPanel_);
  metric_->setObjectName("cboMetric");
  metric_->setGeometry(46, 0, 122, 22);
  metricLabel->setBuddy(metric_);
  connect(metric_, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (index >= 0) ChooseMetric(index);
  });
  grid_ = new SweepGridView(upper_);
  grid_->setObjectName("grdReport");
  grid_->SetGate([this](int32_t ar, int32_t ac, int32_t er, int32_t ec) { return GridGate(ar, ac, er, ec); });
  connect(grid_, &SweepGridView::RightClicked, this, [this] {
    if (running_) return;
    popupOverGraph_ = false;
    popup_->popup(QCursor::pos());
  });
}

void frmSweep::GraphRightClicked() {
  if (running_) return;
  popupOverGraph_ = true;
  popup_->popup(QCursor::pos());
}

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

bool frmSweep::Busy() const {
  return running_ || (hooks_.sweepRunning && hooks_.sweepRunning()) || (hooks_.runInProgress && hooks_.runInProgress());
}

// --- opening and closing -----------------------------------------------------------------------------------

void frmSweep::showEvent(QShowEvent* event) {
  if (!loaded_) LoadWindow();
  QDialog::showEvent(event);
  if (catalogue_ == nullptr) {
    // Without the catalogue nothing can be swept.
    QTimer::singleShot(0, this, [this] { QDialog::reject(); });
    return;
  }
  if (rememberedMaximised_) {
    rememberedMaximised_ = false;
    QTimer::singleShot(0, this, [this] { showMaximized(); });
  }
}

void frmSweep::LoadWindow() {
  loaded_ = true;
  rememberedFull_ = {StoredNumber("FullWidth"), StoredNumber("FullHeight")};
  rememberedSplit_ = StoredNumber("SplitHeight");
  rememberedMaximised_ = StoredNumber("Maximised") != 0;
  layoutInProgress_ = true;
  count_->clear();
  count_->addItem("1", 1);
  count_->addItem("2", 2);
  count_->setCurrentIndex(setup_.DimensionCount() == 1 ? 0 : 1);
  layoutInProgress_ = false;
  firstSweep_ = true;
  forcedOn_ = forcedOff_ = false;
  hasResults_ = false;
  running_ = false;
  endPressed_ = false;
  graphSelection_ = 0;
  layout_ = -1;
  gridTop_ = WantedGridTop();
  // Where it was, on a screen that is there now.
  MLibGUI::FormPlacementRestore(*this, -1, -1);
  ResetControls();
}

void frmSweep::UnloadWindow() {
  if (!loaded_) return;
  loaded_ = false;
  const auto save = [](const char* key, int32_t value) {
    platform::SaveSetting(kProgramTitle, kSection, key, std::to_string(value));
  };
  const bool normal = !isMaximized() && !isMinimized();
  if (normal) {
    save("Left", x() * sweepwindow::kTwipsPerPixel);
    save("Top", y() * sweepwindow::kTwipsPerPixel);
  }
  save("FullWidth", sizes_.full.width);
  save("FullHeight", sizes_.full.height);
  const QList<int> panes = splitter_->sizes();
  save("SplitHeight", panes.isEmpty() ? 0 : panes.front() * sweepwindow::kTwipsPerPixel);
  platform::SaveSetting(kProgramTitle, kSection, "Maximised", isMaximized() ? "1" : "0");
}

void frmSweep::closeEvent(QCloseEvent* event) {
  if (Busy()) {
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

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
  return kMetricTop + (setup_.DimensionCount() == 2 ? kTwoDimensionDrop : 0);
}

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
      if (taking && !setup_.Slot(i).IsValid()) valid = false;
    }
    start_->setEnabled(idle && valid);
    start_->setDefault(start_->isEnabled());
    end_->setEnabled(running_ && !endPressed_);
    ApplyLayout();
    RefreshFrames();
  } catch (...) {
    // A refresh that fails leaves the controls as far as it got.
  }
  refreshing_ = false;
  layoutInProgress_ = false;
}

void frmSweep::ApplyLayout() {
  const CSweepReport& report = setup_.Report();
  const int32_t layout = sweepwindow::ChooseLayout({forcedOn_, forcedOff_, running_, report.ReportCount(), hasResults_});
  const bool full = layout == sweepwindow::eLayoutFull;
  progress_->setVisible(running_);
  metricPanel_->setVisible(full && setup_.DimensionCount() == 2);
  grid_->setVisible(full);
  graphPane_->setVisible(full);
  layoutInProgress_ = true;
  const bool normal = !isMaximized() && !isMinimized();
  if (!full) {
    const sweepwindow::TwipSize s = sizes_.Of(layout);
    if (normal) setFixedSize(Px(s.width), Px(s.height));
  } else {
    if (rememberedFull_.width > 0 && rememberedFull_.height > 0) sizes_.full = rememberedFull_;
    rememberedFull_ = {};
    const sweepwindow::TwipSize least = sizes_.FullMinimum();
    setMinimumSize(Px(least.width), Px(least.height));
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    if (normal) resize(Px(sizes_.full.width), Px(sizes_.full.height));
    // The panes take their place in the new size before the splitter is set.
    if (QLayout* l = QWidget::layout()) l->activate();
    const int total = std::max(120, splitter_->height() - splitter_->handleWidth());
    if (rememberedSplit_ > 0) {
      const int upper = std::min(Px(rememberedSplit_), std::max(60, total - 60));
      splitter_->setSizes({upper, std::max(60, total - upper)});
    } else if (layout_ != sweepwindow::eLayoutFull) {
      splitter_->setSizes({std::max(60, total - kGraphHeight), kGraphHeight});
    }
    rememberedSplit_ = 0;
  }
  layout_ = layout;
  reportPanes_->setChecked(full);
  PlaceGrid();
  layoutInProgress_ = false;
}

void frmSweep::PlaceGrid() {
  const int top = gridTop_;
  grid_->setGeometry(kReportLeft, top, std::max(60, upper_->width() - kReportLeft - kPanelLeft),
                     std::max(60, upper_->height() - top - kPanelTop));
  for (const SweepGridTableModel::Span& s : model_ ? model_->Spans() : std::vector<SweepGridTableModel::Span>{})
    grid_->setSpan(s.row, s.column, 1, s.columns);
}

void frmSweep::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  PlaceGrid();
  if (layoutInProgress_ || refreshing_ || !loaded_ || isMaximized() || isMinimized()) return;
  if (layout_ == sweepwindow::eLayoutFull) sizes_.full = sizes_.FullResized(SizeTwips());
}

bool frmSweep::eventFilter(QObject* watched, QEvent* event) {
  if (watched == upper_ && event->type() == QEvent::Resize) PlaceGrid();
  return QDialog::eventFilter(watched, event);
}

void frmSweep::RefreshFrames() {
  for (int32_t i = 1; i <= 2; ++i) {
    const CSweepControl& d = setup_.Slot(i);
    QString caption = QString("Parameter %1").arg(i);
    if (d.IsActive()) caption += QString(" (%1/%2)").arg(d.Position()).arg(d.Count());
    frame_[i - 1]->setTitle(caption);
    if (d.Param() == nullptr) {
      name_[i - 1]->setText("(Parameter not set)");
      desc_[i - 1]->setText(QString());
      continue;
    }
    name_[i - 1]->setText(QString::fromStdString(d.Param()->Name()));
    std::string text = d.Description();
    if (d.IsActive() && d.SweepType() == eSweepTypeModuleFiles) {
      const QFontMetrics metrics(desc_[i - 1]->font());
      text = sweepwindow::ShortenPath(text, desc_[i - 1]->width(), [&metrics](const std::string& t) {
        return metrics.horizontalAdvance(QString::fromStdString(t));
      });
    }
    desc_[i - 1]->setText(QString::fromStdString(text));
  }
}

void frmSweep::ToggleReportPanes() {
  if (running_) {
    reportPanes_->setChecked(layout_ == sweepwindow::eLayoutFull);
    return;
  }
  if (layoutInProgress_) return;
  forcedOn_ = reportPanes_->isChecked();
  forcedOff_ = !forcedOn_;
  ResetControls();
}

// --- dialogs and files --------------------------------------------------------------------------------------

void frmSweep::EditParameter(int32_t slot) {
  if (running_ || slot < 1 || slot > setup_.DimensionCount()) return;
  if (hooks_.editParameter) {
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
  const std::string folder = lastSetFile_.empty() ? (hooks_.projectFolder ? hooks_.projectFolder() : std::string())
                                                  : FolderOf(lastSetFile_);
  const std::optional<std::string> path = hooks_.chooseFile(kOpenDialog, kSetFilter, folder);
  if (!path) return;
  try {
    if (setup_.DataRead(*path)) lastSetFile_ = *path;
  } catch (...) {
    ShowProcedureError("cmdLoad_Click");
  }
  SetDimensionCount(setup_.DimensionCount());
  ResetControls();
}

void frmSweep::SaveSet() {
  if (running_ || !hooks_.chooseFile) return;
  const std::string folder = lastSetFile_.empty() ? (hooks_.projectFolder ? hooks_.projectFolder() : std::string())
                                                  : FolderOf(lastSetFile_);
  const std::optional<std::string> path = hooks_.chooseFile(kSaveDialog, kSetFilter, folder);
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

bool frmSweep::OutputRefused(const std::string& path) {
  const std::string why = hooks_.outputRefusal ? hooks_.outputRefusal(path) : std::string();
  if (why.empty()) return false;
  if (hooks_.message) hooks_.message("Nothing was saved: " + why + ".", kExclamation, kTitle);
  return true;
}

void frmSweep::CopyReportGrid() {
  if (running_ || !hooks_.clipboardText) return;
  copying_ = true;
  const SweepGridModel& g = setup_.Report().Grid();
  hooks_.clipboardText(model_->TabText(0, 0, g.rows - 1, g.cols - 1));
  copying_ = false;
}

void frmSweep::CopyGraph() {
  if (running_ || !hooks_.graph.copy) return;
  hooks_.graph.copy();
}

// --- the sweep ---------------------------------------------------------------------------------------------

void frmSweep::StartSweep() {
  if (Busy() || !start_->isEnabled()) return;
  SweepRunHooks h = hooks_.runHooks ? hooks_.runHooks() : SweepRunHooks{};
  if (hooks_.message) {
    h.ask = hooks_.message;
    h.report.ask = hooks_.message;
    h.message = [this](const std::string& text) { hooks_.message(text, kExclamation, kTitle); };
    h.report.problem = h.message;
  }
  h.run = [this, inner = std::move(h.run)] {
    BeforeRun();
    const bool ran = inner ? inner() : false;
    runBar_->setValue(runBar_->maximum());
    overallBar_->setValue(runner_->CurrentRun());
    return ran;
  };
  h.gridChanged = [this, inner = std::move(h.gridChanged)](int32_t run) {
    if (inner) inner(run);
    GridChangedForRun(run);
  };
  runner_ = std::make_unique<SweepRunner>(std::array<CSweepControl*, 2>{&setup_.Slot(1), &setup_.Slot(2)},
                                          setup_.DimensionCount(), setup_.Report(), std::move(h));
  running_ = true;
  endPressed_ = false;
  afterInit_ = false;
  hasResults_ = false;
  int64_t total = 1;
  for (int32_t i = 1; i <= setup_.DimensionCount(); ++i) total *= std::max(1, setup_.Slot(i).Count());
  overallBar_->setRange(0, static_cast<int>(std::min<int64_t>(total, 0x7fffffff)));
  overallBar_->setValue(0);
  runBar_->setValue(runBar_->minimum());
  runStatus_->clear();
  ResetControls();
  try {
    runner_->Start();
  } catch (...) {
    // The runner ends every sweep itself; nothing gets this far.
  }
  running_ = false;
  endPressed_ = false;
  if (afterInit_) {
    // A cancelled sweep's values were discarded; the grid and the graph show what stays.
    model_->ValuesChanged();
    GraphRefresh();
  }
  hasResults_ = runner_->RecordedRuns() > 0 && setup_.Report().ReportCount() > 0;
  ResetControls();
}

void frmSweep::BeforeRun() {
  if (!afterInit_) GridReshaped();
  progress_->setTitle(QString::fromStdString(runner_->FrameCaption()));
  runLine_->setText(QString::fromStdString(runner_->RunLine()));
  RefreshFrames();
  overallBar_->setMaximum(runner_->TotalRuns());
  overallBar_->setValue(runner_->CurrentRun() - 1);
  runBar_->setValue(runBar_->minimum());
}

void frmSweep::GridReshaped() {
  afterInit_ = true;
  grid_->clearSpans();
  model_->Reshaped();
  const SweepPageList& pages = setup_.Report().Pages();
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
  }
  PlaceGrid();
  grid_->resizeColumnsToContents();
  if (firstSweep_) {
    firstSweep_ = false;
    const SweepGridModel& g = setup_.Report().Grid();
    if (grid_->isVisible() && graphSelection_ == 0 && g.rows > 2 && g.cols > 1) grid_->SelectCells(2, 1, g.rows - 1, 1);
  }
}

void frmSweep::GridChangedForRun(int32_t run) {
  if (!afterInit_) GridReshaped();
  const CSweepReport& report = setup_.Report();
  if (setup_.DimensionCount() == 1) {
    model_->RowChanged(run + 1);
    grid_->resizeColumnsToContents();
  } else {
    model_->CellChanged(setup_.Slot(1).Position() + 1, setup_.Slot(2).Position());
    grid_->resizeColumnToContents(setup_.Slot(2).Position());
  }
  if (report.Recorded(run) && report.ReportCount() > 0) hasResults_ = true;
}

void frmSweep::SkipRun() {
  if (runner_ && running_) runner_->SkipRun();
}

void frmSweep::EndSweep() {
  if (!runner_ || !running_) return;
  runner_->EndSweep();
  endPressed_ = true;
  end_->setEnabled(false);
}

void frmSweep::CancelSweep() {
  if (!runner_ || !running_) return;
  if (runner_->CancelSweep()) {
    endPressed_ = true;
    end_->setEnabled(false);
  }
}

void frmSweep::DisplayRunProgress(double percent) {
  try {
    if (const std::optional<int16_t> v = sweepwindow::RunBarValue(runBar_->value(), percent)) runBar_->setValue(*v);
  } catch (...) {
  }
}

void frmSweep::DisplayRunStatus(const std::string& text) {
  runStatus_->setText(QString::fromStdString(text));
  runStatus_->repaint();
}

// --- grid selection and the graph ----------------------------------------------------------------------------

void frmSweep::ChooseMetric(int32_t index) {
  if (layoutInProgress_ || index < 0) return;
  setup_.Report().SetReportPage(index + 1);
  model_->ValuesChanged();
  grid_->resizeColumnsToContents();
}

bool frmSweep::GridGate(int32_t anchorRow, int32_t anchorCol, int32_t endRow, int32_t endCol) {
  if (layoutInProgress_ || copying_ || (runner_ && runner_->IsStarting())) return true;
  const SweepGridModel& g = setup_.Report().Grid();
  const sweepwindow::SelectionOutcome outcome =
      sweepwindow::SelectionChanging(anchorRow, anchorCol, endRow, endCol, g.rows - 1, g.cols - 1, setup_.DimensionCount());
  if (outcome.graph) {
    graphSelection_ = *outcome.graph;
    if (graphSelection_ < 0) setup_.Report().SetGridSelection(-graphSelection_, true);
    else setup_.Report().SetGridSelection(graphSelection_, false);
  }
  return outcome.allowed;
}

void frmSweep::GraphRefresh() {
  CSweepReport& report = setup_.Report();
  SweepGraphTarget* graph = report.Graph();
  if (graph == nullptr || !report.GraphResults() || report.GridSelectionIndex() < 1) return;
  if (!report.DisplayGraph(graph)) graph->Clear();
}

}  // namespace velmoraui
