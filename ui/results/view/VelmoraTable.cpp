/*
 * Shows run results as a grid and writes the same grid to the clipboard or a CSV file.
 * DisplayTable picks the states and channels, checks them against the results and hands them to
 * the model together. The model keeps the results object and makes the text of a cell in GridText
 * when asked; cells, headings, copying and saving all go through it, so they agree. An event
 * filter on the grid and its corner button supplies the signals, the copy key and the corner's
 * heading.
 */
#include "results/view/VelmoraTable.h"
#include "results/NumberDisplay.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QSaveFile>
#include <QStyleOptionHeader>
#include <QTableView>

#include <algorithm>

#include "foundation/UnitsConverter.h"
#include "platform/Error.h"
#include "results/TableRows.h"

namespace velmoraui {
namespace {

/// What heads the column of state numbers, on the units row.
constexpr const char* kIndexHeading = "index";

/// Twips at the widget's resolution.
int Pixels(const QWidget& w, int twips) { return (twips * w.logicalDpiX() + 720) / 1440; }

/// A cell of comma-separated text: quoted when it holds a comma, a quote or a line end.
std::string CsvField(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) {
    // A quote inside the cell is doubled, so a"b is written as "a""b".
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + '"';
}

}  // namespace

// --- the model -----------------------------------------------------------------------------------

ResultsTableModel::ResultsTableModel(const velmora::UnitsConverter& units, QObject* parent)
    : QAbstractTableModel(parent), units_(units) {}

void ResultsTableModel::Reset(SharedResults results, std::vector<int32_t> states, std::vector<Column> columns) {
  // The reset calls make attached views drop their old indexes. Results, states and columns must
  // change together between them, because states_ and the column channels are subscripts into
  // results_.
  beginResetModel();
  results_ = std::move(results);
  states_ = std::move(states);
  columns_ = std::move(columns);
  endResetModel();
}

int ResultsTableModel::rowCount(const QModelIndex& parent) const {
  // A flat table has no child rows, so a valid parent gets 0, as Qt expects of table models.
  return parent.isValid() ? 0 : static_cast<int>(states_.size());
}

int ResultsTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant ResultsTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  if (role == Qt::TextAlignmentRole) return int(Qt::AlignRight | Qt::AlignVCenter);
  if (role != Qt::DisplayRole) return {};
  // The model counts data cells only, while the grid adds two heading rows and the index column:
  // model cell (0, 0) is grid cell (2, 1).
  return QString::fromStdString(GridText(index.row() + 2, index.column() + 1));
}

QVariant ResultsTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role == Qt::TextAlignmentRole) return int(Qt::AlignRight | Qt::AlignVCenter);
  if (role != Qt::DisplayRole) return {};
  if (orientation == Qt::Vertical) return QString::fromStdString(GridText(section + 2, 0));
  // Name and units share one header section as two lines; the corner's heading in eventFilter is
  // laid out to match.
  return QString::fromStdString(GridText(0, section + 1) + "\n" + GridText(1, section + 1));
}

std::string ResultsTableModel::GridText(int gridRow, int gridColumn) const {
  // Keeps the subscripts below in range. Before the first Reset there are no states or columns, so
  // the empty results_ is not reached either.
  if (gridRow < 0 || gridColumn < 0 || gridRow >= GridRows() || gridColumn >= GridColumns()) return {};
  if (gridColumn == 0) {
    if (gridRow == 0) return {};
    if (gridRow == 1) return kIndexHeading;
    return std::to_string(states_[static_cast<std::size_t>(gridRow - 2)]);
  }
  const Column& c = columns_[static_cast<std::size_t>(gridColumn - 1)];
  if (gridRow == 0) return c.shortName;
  if (gridRow == 1) return "(" + c.unitsName + ")";
  // Read from the results and formatted only when shown.
  const double value = results_->View().At(c.channel, states_[static_cast<std::size_t>(gridRow - 2)]);
  return DisplayValueText(units_, value, c.unitsClass);
}

// --- the widget ----------------------------------------------------------------------------------

VelmoraTable::VelmoraTable(COutputChannels& channels, const velmora::UnitsConverter& units, QWidget* parent)
    : QWidget(parent), channels_(channels), units_(units) {
  model_ = new ResultsTableModel(units_, this);
  view_ = new QTableView(this);
  view_->setModel(model_);
  view_->setSelectionMode(QAbstractItemView::ContiguousSelection);
  view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  view_->setWordWrap(false);
  view_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  // Pixels adds half a divisor to round to the nearest pixel: 800 twips at 96 dots per inch give
  // (76800 + 720) / 1440 = 53.
  view_->horizontalHeader()->setDefaultSectionSize(Pixels(*this, 800));
  view_->horizontalHeader()->setMinimumSectionSize(8);
  view_->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
  view_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  view_->verticalHeader()->setDefaultSectionSize(view_->fontMetrics().height() + 4);
  view_->verticalHeader()->setDefaultAlignment(Qt::AlignRight | Qt::AlignVCenter);
  view_->viewport()->installEventFilter(this);
  view_->installEventFilter(this);
  // The corner is a button the table view creates itself, with no accessor, so it is looked up as
  // a child.
  if (auto* corner = view_->findChild<QAbstractButton*>()) corner->installEventFilter(this);
  view_->setGeometry(rect());
  FitIndexColumn();
}

void VelmoraTable::FitIndexColumn() {
  const QFontMetrics metrics = view_->verticalHeader()->fontMetrics();
  const int heading = metrics.horizontalAdvance(QString::fromLatin1(kIndexHeading)) + 2 * metrics.averageCharWidth() + 4;
  // Takes the larger of 500 twips (33 pixels at 96 dots per inch) and the heading with its
  // padding, so a large font cannot cut the heading off. eventFilter calls this again when the
  // font changes.
  view_->verticalHeader()->setMinimumWidth(std::max(Pixels(*this, 500), heading));
}

VelmoraTable::~VelmoraTable() {
  // The grid goes first, with the filter told, so that no event of its teardown reaches a half-gone table.
  QTableView* view = view_;
  view_ = nullptr;
  delete view;
}

void VelmoraTable::DisplayTable(const platform::DoubleArray& results) { DisplayTable(RunResults::Of(results)); }

void VelmoraTable::DisplayTable(SharedResults shared) {
  // A null pointer is shown as an empty run, so the model gets an object to read from.
  if (!shared) shared = RunResults::Empty();
  const velmora::ResultsView results = shared->View();
  const int32_t n = results.StateCount();
  const int32_t r = TableRowCount(n);
  // With no states the channel check below is skipped, so an empty run still shows the headings of
  // its channels.
  const std::vector<std::shared_ptr<COutputChannel>> shown = ShownChannelsByIndex(channels_);
  // Everything is checked before the table changes.
  if (n > 0)
    for (const auto& channel : shown)
      if (!results.HasChannel(channel->Index()))
        platform::Raise(platform::err::kSubscriptOutOfRange, "VelmoraTable.DisplayTable",
                        "The results hold no channel " + std::to_string(channel->Index()) + " (" +
                            channel->ShortName() + ")");
  std::vector<int32_t> states(static_cast<std::size_t>(r));
  // Rows and states count from 1, the vector from 0. The state number is both the row's heading
  // and the subscript used to read its values.
  for (int32_t j = 1; j <= r; ++j) states[static_cast<std::size_t>(j - 1)] = TableStateOfRow(j, n);
  std::vector<ResultsTableModel::Column> columns;
  columns.reserve(shown.size());
  for (const auto& channel : shown) {
    // Names and units class are copied, so a later change to a channel shows only after the next
    // DisplayTable. The converter behind units_, by contrast, is consulted whenever a cell is
    // formatted.
    ResultsTableModel::Column c;
    c.shortName = channel->ShortName();
    c.unitsName = channel->UnitsName();
    c.unitsClass = channel->UnitsType();
    c.channel = channel->Index();
    columns.push_back(std::move(c));
  }
  // Painting is held back until the new contents, widths and scroll position are all in place, so
  // the grid does not flicker through the steps between.
  view_->setUpdatesEnabled(false);
  model_->Reset(std::move(shared), std::move(states), std::move(columns));
  view_->horizontalHeader()->resizeSections(QHeaderView::Interactive);
  // Widths the user has dragged go back to 800 twips with each new table.
  for (int c = 0; c < model_->columnCount(); ++c) view_->setColumnWidth(c, Pixels(*this, 800));
  view_->scrollToTop();
  view_->setUpdatesEnabled(true);
}

std::string VelmoraTable::CopyText() const {
  std::string text;
  // Starts at the heading rows. The top left cell is empty, so the text begins with a tab that
  // keeps the names above their columns.
  for (int row = 0; row < model_->GridRows(); ++row) {
    for (int col = 0; col < model_->GridColumns(); ++col) {
      if (col > 0) text += '\t';
      text += model_->GridText(row, col);
    }
    text += "\r\n";
  }
  return text;
}

void VelmoraTable::Copy() const { QApplication::clipboard()->setText(QString::fromStdString(CopyText())); }

bool VelmoraTable::SaveCsv(const QString& path) const {
  // The target is replaced only by commit, so a failed write leaves an existing file untouched.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  std::string text;
  for (int row = 0; row < model_->GridRows(); ++row) {
    for (int col = 0; col < model_->GridColumns(); ++col) {
      if (col > 0) text += ',';
      text += CsvField(model_->GridText(row, col));
    }
    text += "\r\n";
    // Text is written out once it passes 1 MiB (1048576 bytes), so a large table is never held in
    // memory whole.
    if (text.size() > (1u << 20)) {
      if (file.write(text.data(), static_cast<qint64>(text.size())) != static_cast<qint64>(text.size())) return false;
      text.clear();
    }
  }
  // Writes what has gathered since the last flush; a table below the limit is written here in one
  // go.
  if (file.write(text.data(), static_cast<qint64>(text.size())) != static_cast<qint64>(text.size())) return false;
  return file.commit();
}

bool VelmoraTable::eventFilter(QObject* watched, QEvent* event) {
  // view_ is null while the destructor deletes the grid.
  if (view_ == nullptr) return false;
  if (watched == view_->viewport()) {
    if (event->type() == QEvent::MouseButtonDblClick) {
      emit DblClick();
    } else if (event->type() == QEvent::MouseButtonPress &&
               static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
      // The press is not consumed, so the grid handles it as well.
      emit RightClick();
    }
  } else if (watched == view_ && event->type() == QEvent::FontChange) {
    FitIndexColumn();
  } else if (watched == view_ && event->type() == QEvent::KeyPress &&
             static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy)) {
    // Copies the whole table whatever is selected. Returning true stops the view from copying its
    // current cell over it.
    Copy();
    return true;
  } else if (event->type() == QEvent::Paint && qobject_cast<QAbstractButton*>(watched) != nullptr) {
    // The corner over the state numbers heads them: "index" on the units row.
    auto* corner = static_cast<QWidget*>(watched);
    // Returning true below suppresses the button's own painting, so the header background has to
    // be drawn here along with the text.
    QPainter painter(corner);
    QStyleOptionHeader option;
    option.initFrom(corner);
    option.rect = corner->rect();
    option.position = QStyleOptionHeader::OnlyOneSection;
    // The leading line break leaves the first line blank and puts the heading level with the
    // units.
    option.text = QStringLiteral("\n") + QString::fromLatin1(kIndexHeading);
    option.textAlignment = Qt::AlignRight | Qt::AlignVCenter;
    corner->style()->drawControl(QStyle::CE_Header, &option, &painter, corner);
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

void VelmoraTable::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // No layout manages the grid, so it is fitted to the widget by hand.
  view_->setGeometry(rect());
}

}  // namespace velmoraui
