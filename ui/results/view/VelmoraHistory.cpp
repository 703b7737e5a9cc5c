// The run history control: its model over RunHistory, the list's marks and sort, and its mouse handling.
#include "results/view/VelmoraHistory.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFont>
#include <QHeaderView>
#include <QMouseEvent>
#include <QProgressDialog>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace velmoraui {

// --- the model --------------------------------------------------------------------------------------------

HistoryModel::HistoryModel(const RunHistory& history, QObject* parent) : QAbstractTableModel(parent), history_(history) {
  // Fills the list at once, so the model has its rows before a view is attached to it.
  Reload();
}

// Copies the row order and the two marks between the reset calls, because a view drops its
// indexes, current row and selection on a reset. Cell texts are not copied; data() asks the
// history for them each time.
void HistoryModel::Reload() {
  beginResetModel();
  order_ = history_.RowOrder();
  best_ = history_.BestRun();
  reference_ = history_.ReferenceRun();
  endResetModel();
}

// With order_ holding 3, 1, 2, row 0 gives run 3 and RowOfRun(2) gives row 2. An invalid index has
// row -1 and so gives 0, which callers take as "no run".
int32_t HistoryModel::RunAt(int row) const {
  return row >= 0 && row < static_cast<int>(order_.size()) ? order_[static_cast<std::size_t>(row)] : 0;
}

int HistoryModel::RowOfRun(int32_t number) const {
  const auto it = std::find(order_.begin(), order_.end(), number);
  return it == order_.end() ? -1 : static_cast<int>(it - order_.begin());
}

// The table is flat: a valid parent is a cell, and cells have no children.
int HistoryModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(order_.size());
}

int HistoryModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : RunHistory::kColumnCount;
}

QVariant HistoryModel::data(const QModelIndex& index, int role) const {
  const int32_t number = RunAt(index.row());
  // The order is a snapshot but the cells are read live. If the history has shrunk to 2 runs
  // before the next Reload, a row still holding 3 stays blank instead of asking for a run that is
  // gone.
  if (number == 0 || number > history_.RunCount()) return {};
  switch (role) {
    case Qt::DisplayRole: return QString::fromStdString(history_.CellText(number, index.column()));
    case Qt::FontRole: {
      // A run that is both best and reference gets both styles; an unmarked run returns no font,
      // so the view's own applies.
      if (number != best_ && number != reference_) return {};
      QFont font;
      font.setBold(number == best_);
      font.setItalic(number == reference_);
      return font;
    }
    case Qt::TextAlignmentRole:
      return index.column() == RunHistory::kEventColumn ? QVariant(Qt::AlignLeft | Qt::AlignVCenter)
                                                        : QVariant(Qt::AlignRight | Qt::AlignVCenter);
    default: return {};
  }
}

QVariant HistoryModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  static const char* const kHeaders[] = {"#", "Lap time", "Event"};
  // The bound is kColumnCount, so kHeaders needs an entry for every column.
  return section >= 0 && section < RunHistory::kColumnCount ? QString(kHeaders[section]) : QVariant();
}

// --- the control ------------------------------------------------------------------------------------------

VelmoraHistory::VelmoraHistory(RunHistory& history, QWidget* parent)
    : QWidget(parent),
      history_(history),
      model_(new HistoryModel(history, this)),
      grid_(new QTableView(this)),
      saveToDisk_(new QCheckBox(tr("Save to &Disk"), this)) {
  grid_->setObjectName("grdMain");
  saveToDisk_->setObjectName("chkSaveToDisk");
  grid_->setModel(model_);
  grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid_->setSelectionMode(QAbstractItemView::SingleSelection);
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->verticalHeader()->hide();
  grid_->horizontalHeader()->setStretchLastSection(true);
  grid_->horizontalHeader()->setSectionsClickable(true);
  grid_->horizontalHeader()->setSortIndicatorShown(true);
  // Mouse events over the rows go to the viewport, not to the table itself, so the filter has to
  // sit there.
  grid_->viewport()->installEventFilter(this);
  connect(grid_->horizontalHeader(), &QHeaderView::sectionClicked, this, &VelmoraHistory::HeaderClicked);
  // Unlike toggled, clicked is not emitted by setChecked, so ResetHistory can set the box without
  // raising SaveHistoryClicked.
  connect(saveToDisk_, &QCheckBox::clicked, this, [this](bool ticked) { emit SaveHistoryClicked(ticked); });
  // The check box above the list, each at the height its font gives it.
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  layout->addWidget(saveToDisk_, 0, Qt::AlignLeft);
  layout->addWidget(grid_, 1);
  // The pane around may be dragged as small as it likes: the list scrolls.
  grid_->setMinimumHeight(1);
  history_.SetChangedHook([this] { Refresh(); });
  Refresh();
}

// The hook captures this, so it must be cleared before the control goes; the history must
// therefore outlive the control.
VelmoraHistory::~VelmoraHistory() { history_.SetChangedHook({}); }

void VelmoraHistory::Refresh() {
  model_->Reload();
  grid_->horizontalHeader()->setSortIndicator(
      history_.SortColumn(), history_.SortAscending() ? Qt::AscendingOrder : Qt::DescendingOrder);
  // Has to follow Reload, whose reset has cleared the view's current row and selection.
  ShowCurrentRow();
  grid_->resizeColumnToContents(RunHistory::kNumberColumn);
  grid_->resizeColumnToContents(RunHistory::kLapTimeColumn);
}

void VelmoraHistory::ShowCurrentRow() {
  const int row = model_->RowOfRun(history_.CurrentRun());
  if (row < 0) {
    grid_->clearSelection();
    grid_->setCurrentIndex(QModelIndex());
    return;
  }
  // The current index matters beyond the highlight: SelectedRun and RemoveSelectedRun read it, not
  // the selection.
  grid_->setCurrentIndex(model_->index(row, 0));
  grid_->selectRow(row);
}

// When SelectRun returns null no signal goes out, but the row is still put back on the history's
// current run, since the mouse press may have moved it.
void VelmoraHistory::Select(int32_t number) {
  if (const std::shared_ptr<CRun> run = history_.SelectRun(number)) emit RunClicked(run);
  ShowCurrentRow();
}

void VelmoraHistory::HeaderClicked(int section) {
  history_.SortBy(section);
  Select(history_.CurrentRun());
}

void VelmoraHistory::AddRun(std::shared_ptr<CRun> run, bool writeToDisk) { history_.AddRun(std::move(run), writeToDisk); }

void VelmoraHistory::LoadRunsFromFile(const std::string& projectFolder, const std::string& eventFilepath) {
  // Created on the first progress call that needs it and closed when this function returns.
  std::unique_ptr<QProgressDialog> progress;
  history_.LoadRunsFromFile(projectFolder, eventFilepath, [&](int32_t done, int32_t total) {
    // Returning true lets the loading go on: 19 runs load without a window, 20 show one.
    if (total < kProgressFromRuns) return true;
    if (!progress) {
      progress = std::make_unique<QProgressDialog>(tr("Loading the saved runs..."), tr("Cancel"), 0, total, this);
      progress->setWindowTitle(tr("Run History"));
      progress->setWindowModality(Qt::WindowModal);
      progress->setMinimumDuration(0);
    }
    progress->setValue(done);
    // Loading occupies the GUI thread, so without this a click on Cancel might not arrive before
    // the check below.
    QCoreApplication::processEvents();
    return !progress->wasCanceled();
  });
}

void VelmoraHistory::RemoveAllRuns(bool deleteFiles) { history_.RemoveAllRuns(deleteFiles); }

void VelmoraHistory::RemoveSelectedRun() {
  const int32_t number = model_->RunAt(grid_->currentIndex().row());
  // With no current row the index has row -1, which RunAt turns into 0.
  if (number == 0) return;
  if (const std::shared_ptr<CRun> run = history_.RemoveRun(number)) emit RunClicked(run);
}

// The rows are rebuilt first, because Select looks up the current run's row in the model.
void VelmoraHistory::ResetHistory(bool saveHistory) {
  Refresh();
  Select(history_.CurrentRun());
  saveToDisk_->setChecked(saveHistory);
  grid_->setVisible(true);
}

std::shared_ptr<CRun> VelmoraHistory::SelectedRun() const {
  const int32_t number = model_->RunAt(grid_->currentIndex().row());
  return number == 0 ? nullptr : history_.Run(number);
}

bool VelmoraHistory::eventFilter(QObject* watched, QEvent* event) {
  if (watched == grid_->viewport() && event->type() == QEvent::MouseButtonRelease) {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() == Qt::RightButton) {
      emit RightClick();
    } else if (mouse->button() == Qt::LeftButton) {
      // The position is relative to the viewport, as indexAt expects; below the last row it gives
      // -1 and the selection stays.
      const int row = grid_->indexAt(mouse->position().toPoint()).row();
      // The view moves its current row on the press; the run is selected here, on the release.
      if (row >= 0) Select(model_->RunAt(row));
    }
  }
  // The release is only observed, not consumed, so the table still handles it.
  return QWidget::eventFilter(watched, event);
}

}  // namespace velmoraui
