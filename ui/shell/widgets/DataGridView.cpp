// The grid control of Services::DataGrid on a Qt table view.
#include "shell/widgets/DataGridView.h"

#include <QAbstractButton>
#include <QAbstractTableModel>
#include <QEvent>
#include <QHeaderView>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionHeader>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "platform/NumberText.h"
#include "shell/widgets/MLibGUI.h"

namespace velmoraui {

namespace {

/// A value as the grid shows it: at most seven significant digits in the user's format, in exponent form
/// ("1.234568E+08", "1E-09") where plain digits would claim more than seven.
QString ShownNumber(double value) {
  // Zero, infinities and NaN bypass the seven-digit formatting and take the text of NumberText as
  // it is.
  if (value == 0.0 || !std::isfinite(value)) return QString::fromStdString(platform::NumberText(value));
  char text[64];
  // The general format drops trailing zeros and picks the exponent form by itself: 1234567 stays
  // plain, while 12345678 has eight digits and becomes 1.234568e+07. At seven digits the longest
  // result is far shorter than the buffer.
  const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 7).ptr;
  QString shown = QString::fromLatin1(text, static_cast<qsizetype>(end - text));
  shown.replace('e', 'E');
  const char separator = platform::UserDecimalSeparator();
  if (separator != '.') shown.replace('.', QChar(separator));
  return shown;
}

}  // namespace

/// The cells of a DataGridView: the fixed rows and the fixed column as texts, the rest numbers (a text in a
/// value cell is kept apart). Model rows and columns are the grid's below and right of the fixed ones.
class DataGridModel : public QAbstractTableModel {
public:
  using QAbstractTableModel::QAbstractTableModel;

  // Keeps a cell never stored apart from a stored 0.0: Empty shows nothing, while Number and Text
  // tell whether values_ or texts_ holds the content.
  enum class Kind : uint8_t { Empty, Number, Text };

  // Drops all content and sets a new shape without telling the view, so it must run between Begin
  // and End. The clamps keep DataRows and DataColumns from going negative: 5 fixed rows asked of a
  // 3-row grid become 3, leaving no value rows.
  void Reshape(int32_t rows, int32_t columns, int32_t fixedRows, int32_t fixedColumns) {
    rows_ = std::max(rows, 0);
    columns_ = std::max(columns, 0);
    fixedRows_ = std::clamp(fixedRows, 0, rows_);
    fixedColumns_ = std::clamp(fixedColumns, 0, columns_);
    titleRows_.assign(static_cast<std::size_t>(fixedRows_) * static_cast<std::size_t>(columns_), std::string());
    titleColumns_.assign(static_cast<std::size_t>(rows_) * static_cast<std::size_t>(fixedColumns_), std::string());
    const std::size_t cells = static_cast<std::size_t>(DataRows()) * static_cast<std::size_t>(DataColumns());
    values_.assign(cells, 0.0);
    kinds_.assign(cells, Kind::Empty);
    texts_.clear();
  }

  // Begin and End bracket a model reset and must come in pairs. The view forgets its indexes and
  // reads the shape again at End, so changes made in between need no signals of their own.
  void Begin() { beginResetModel(); }
  void End() { endResetModel(); }

  /// Stores a cell; answers whether it is a value cell (else a title).
  bool Store(int32_t row, int32_t column, const std::string* text, double value) {
    if (row < 0 || row >= rows_ || column < 0 || column >= columns_) return false;
    if (row < fixedRows_) {
      // Title rows span the full grid width, so the index uses the grid column unshifted. A number
      // in a title becomes text here and keeps the NumberText form, not the seven-digit one.
      titleRows_[static_cast<std::size_t>(row) * static_cast<std::size_t>(columns_) + static_cast<std::size_t>(column)] =
          text != nullptr ? *text : platform::NumberText(value);
      // A corner cell belongs to both title stores and is written to both, so that they agree.
      if (column < fixedColumns_) TitleColumn(row, column) = text != nullptr ? *text : platform::NumberText(value);
      return false;
    }
    if (column < fixedColumns_) {
      TitleColumn(row, column) = text != nullptr ? *text : platform::NumberText(value);
      return false;
    }
    const std::size_t cell = Cell(row, column);
    if (text != nullptr) {
      kinds_[cell] = Kind::Text;
      texts_[cell] = *text;
    } else {
      // texts_ has an entry exactly for the cells of kind Text. Shown relies on this when it calls
      // at(), which throws for a missing key.
      if (kinds_[cell] == Kind::Text) texts_.erase(cell);
      kinds_[cell] = Kind::Number;
      values_[cell] = value;
    }
    return true;
  }

  // Takes grid coordinates, fixed cells included. The fixed rows are tested first, so a corner
  // cell is read from titleRows_.
  QString Shown(int32_t row, int32_t column) const {
    if (row < 0 || row >= rows_ || column < 0 || column >= columns_) return {};
    if (row < fixedRows_)
      return QString::fromStdString(
          titleRows_[static_cast<std::size_t>(row) * static_cast<std::size_t>(columns_) + static_cast<std::size_t>(column)]);
    if (column < fixedColumns_) return QString::fromStdString(TitleColumn(row, column));
    const std::size_t cell = Cell(row, column);
    switch (kinds_[cell]) {
      case Kind::Number: return ShownNumber(values_[cell]);
      case Kind::Text: return QString::fromStdString(texts_.at(cell));
      case Kind::Empty: break;
    }
    return {};
  }

  // One line per fixed row, its fixed cells joined by blanks. With two fixed rows and one fixed
  // column holding "Time" and "s", the corner reads "Time" above "s".
  QString Corner() const {
    QStringList lines;
    for (int32_t r = 0; r < fixedRows_; ++r) {
      QStringList parts;
      for (int32_t c = 0; c < fixedColumns_; ++c) parts << Shown(r, c);
      lines << parts.join(' ');
    }
    return lines.join('\n');
  }

  int32_t Rows() const noexcept { return rows_; }
  int32_t Columns() const noexcept { return columns_; }
  int32_t FixedRows() const noexcept { return fixedRows_; }
  int32_t FixedColumns() const noexcept { return fixedColumns_; }
  int32_t DataRows() const noexcept { return rows_ - fixedRows_; }
  int32_t DataColumns() const noexcept { return columns_ - fixedColumns_; }

  // A table has no child items, so any valid parent has zero rows and columns.
  int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : DataRows(); }
  int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : DataColumns(); }

  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid()) return {};
    // From model to grid coordinates: with 2 fixed rows and 1 fixed column, model cell (0, 0) is
    // grid cell (2, 1). The sum never lands on a fixed cell, which Cell requires.
    const int32_t row = index.row() + fixedRows_;
    const int32_t column = index.column() + fixedColumns_;
    const std::size_t cell = Cell(row, column);
    switch (role) {
      case Qt::DisplayRole: return Shown(row, column);
      case Qt::ToolTipRole:
        if (kinds_[cell] == Kind::Number) return QString::fromStdString(platform::NumberText(values_[cell]));
        return {};
      case Qt::TextAlignmentRole:
        if (kinds_[cell] == Kind::Number) return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        return {};
      default: return {};
    }
  }

  // A column's header stacks its fixed-row cells as lines, and a row's header joins its
  // fixed-column cells with blanks. FitColumns measures the same column text, so a change of
  // layout here changes the widths too.
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::AlignCenter);
    if (role != Qt::DisplayRole || section < 0) return {};
    QStringList parts;
    if (orientation == Qt::Horizontal) {
      for (int32_t r = 0; r < fixedRows_; ++r) parts << Shown(r, section + fixedColumns_);
      return parts.join('\n');
    }
    for (int32_t c = 0; c < fixedColumns_; ++c) parts << Shown(section + fixedRows_, c);
    return parts.join(' ');
  }

  // Without the editable flag the cells can be selected but not typed into, whatever edit triggers
  // a view sets.
  Qt::ItemFlags flags(const QModelIndex& index) const override {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
  }

  // Announces a single stored cell in model terms: a value cell as changed data, a title as a
  // changed header section. Meant for use outside a reset, since End makes the view read
  // everything again.
  void CellChanged(int32_t row, int32_t column) {
    if (row >= fixedRows_ && column >= fixedColumns_) {
      const QModelIndex i = index(row - fixedRows_, column - fixedColumns_);
      emit dataChanged(i, i);
    } else if (row < fixedRows_ && column >= fixedColumns_) {
      emit headerDataChanged(Qt::Horizontal, column - fixedColumns_, column - fixedColumns_);
    } else if (column < fixedColumns_ && row >= fixedRows_) {
      emit headerDataChanged(Qt::Vertical, row - fixedRows_, row - fixedRows_);
    }
  }

private:
  // Row-major index into values_ and kinds_, and the key into texts_; valid for value cells only.
  // With 4 columns, 1 fixed row and 1 fixed column, grid cell (2, 3) gives 1 * 3 + 2 = 5.
  std::size_t Cell(int32_t row, int32_t column) const {
    return static_cast<std::size_t>(row - fixedRows_) * static_cast<std::size_t>(DataColumns()) +
           static_cast<std::size_t>(column - fixedColumns_);
  }
  // Rows count from the top of the grid, fixed rows included, so unlike in Cell nothing is
  // subtracted.
  std::string& TitleColumn(int32_t row, int32_t column) {
    return titleColumns_[static_cast<std::size_t>(row) * static_cast<std::size_t>(fixedColumns_) +
                         static_cast<std::size_t>(column)];
  }
  const std::string& TitleColumn(int32_t row, int32_t column) const {
    return titleColumns_[static_cast<std::size_t>(row) * static_cast<std::size_t>(fixedColumns_) +
                         static_cast<std::size_t>(column)];
  }

  int32_t rows_ = 0;
  int32_t columns_ = 0;
  int32_t fixedRows_ = 0;
  int32_t fixedColumns_ = 0;
  std::vector<std::string> titleRows_;     ///< fixedRows x columns
  std::vector<std::string> titleColumns_;  ///< rows x fixedColumns
  std::vector<double> values_;             ///< the value cells, row by row
  // Runs parallel to values_; a number left in values_ counts only while the kind here is Number.
  std::vector<Kind> kinds_;
  std::unordered_map<std::size_t, std::string> texts_;  ///< value cells holding a text
};

// The model is made as a child of the view, so Qt deletes it along with the view.
DataGridView::DataGridView(QWidget* parent) : QTableView(parent), model_(new DataGridModel(this)) {
  setModel(model_);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setWordWrap(false);
  // All rows share one height taken from the font, so no row is ever measured by its content.
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  // The corner shows the fixed cells where the title rows and the line-number column meet.
  if (auto* corner = findChild<QAbstractButton*>()) corner->installEventFilter(this);
}

DataGridView::~DataGridView() = default;

// Hiding does not hide the widget: it opens a fill, with repainting off and one model reset
// spanning all the stores until the grid is shown again. The filling_ checks make repeated calls
// harmless and keep Begin and End paired.
void DataGridView::SetVisible(bool visible) {
  if (!visible) {
    if (filling_) return;
    filling_ = true;
    setUpdatesEnabled(false);
    model_->Begin();
    return;
  }
  if (!filling_) return;
  filling_ = false;
  // The reset must end before FitColumns, as the header has its new sections only then and the
  // widths are set on them.
  model_->End();
  setUpdatesEnabled(true);
  FitColumns();
  viewport()->update();
}

// During a fill the reset is already open, so the shape changes inside it; otherwise the call
// brackets its own. The least widths go back to 0, so SetColumnWidth has to follow SetShape.
void DataGridView::SetShape(int32_t rows, int32_t columns, int32_t fixedRows, int32_t fixedColumns) {
  if (!filling_) model_->Begin();
  model_->Reshape(rows, columns, fixedRows, fixedColumns);
  leastWidths_.assign(static_cast<std::size_t>(model_->Columns()), 0);
  if (!filling_) {
    model_->End();
    FitColumns();
  }
}

// Only records the least width, a negative one as 0. FitColumns turns it into pixels, at once or,
// during a fill, when the grid is shown.
void DataGridView::SetColumnWidth(int32_t column, int32_t twips) {
  if (column < 0 || static_cast<std::size_t>(column) >= leastWidths_.size()) return;
  leastWidths_[static_cast<std::size_t>(column)] = std::max(twips, 0);
  if (!filling_) FitColumns();
}

// Outside a fill only the one cell is announced and the column widths stay as they are; during a
// fill the closing reset covers it.
void DataGridView::SetText(int32_t row, int32_t column, const std::string& text) {
  model_->Store(row, column, &text, 0.0);
  if (!filling_) model_->CellChanged(row, column);
}

void DataGridView::SetNumber(int32_t row, int32_t column, double value) {
  model_->Store(row, column, nullptr, value);
  if (!filling_) model_->CellChanged(row, column);
}

int32_t DataGridView::Rows() const noexcept { return model_->Rows(); }
int32_t DataGridView::Columns() const noexcept { return model_->Columns(); }
int32_t DataGridView::FixedRows() const noexcept { return model_->FixedRows(); }
int32_t DataGridView::FixedColumns() const noexcept { return model_->FixedColumns(); }
QString DataGridView::Text(int32_t row, int32_t column) const { return model_->Shown(row, column); }
QString DataGridView::CornerText() const { return model_->Corner(); }

// Goes through SetShape, so it works during a fill as well as outside one.
void DataGridView::Clear() { SetShape(0, 0, 0, 0); }

void DataGridView::FitColumns() {
  const int fixedColumns = model_->FixedColumns();
  // The line-number column: its least width, and room for the corner's texts.
  int least = 0;
  // The row header shows all fixed columns in one strip, so their least widths add up.
  for (int c = 0; c < fixedColumns; ++c) least += leastWidths_[static_cast<std::size_t>(c)] / MLibGUI::kTwipsPerPixel;
  const QFontMetrics headerMetrics = verticalHeader()->fontMetrics();
  for (const QString& line : model_->Corner().split('\n'))
    least = std::max(least, headerMetrics.horizontalAdvance(line) + 2 * headerMetrics.averageCharWidth() + 4);
  verticalHeader()->setMinimumWidth(least);
  // Each column as wide as its title lines and the values of its first and last rows need (measured here,
  // not by the view, which would lay out every cell of a long import), at least its least width.
  const QFontMetrics cellMetrics = fontMetrics();
  // Room beside the text: the style's focus margin plus one pixel on both sides, and 6 more. A
  // style margin of 2 gives 2 * 3 + 6 = 12.
  const int cellMargin = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1) + 6;
  const int rows = model_->DataRows();
  constexpr int kSampled = 64;
  for (int c = fixedColumns; c < model_->Columns(); ++c) {
    const int section = c - fixedColumns;
    QStyleOptionHeader title;
    title.initFrom(horizontalHeader());
    title.text = model_->headerData(section, Qt::Horizontal, Qt::DisplayRole).toString();
    title.fontMetrics = horizontalHeader()->fontMetrics();
    // The style works out the header size from the title with its line breaks, so the widest title
    // line counts along with the style's own margins.
    int width = style()->sizeFromContents(QStyle::CT_HeaderSection, &title, QSize(), horizontalHeader()).width();
    // Up to 128 rows are all measured; beyond that only the first and last 64. With 1000 rows, r
    // runs from 0 to 63, jumps to 936 and goes on to 999, so the cost does not grow with the
    // length.
    for (int r = 0; r < rows; r = r + 1 == kSampled && rows > 2 * kSampled ? rows - kSampled : r + 1)
      width = std::max(width, cellMetrics.horizontalAdvance(model_->Shown(r + model_->FixedRows(), c)) + cellMargin);
    width = std::max(width, leastWidths_[static_cast<std::size_t>(c)] / MLibGUI::kTwipsPerPixel);
    setColumnWidth(section, width);
  }
  // The corner button draws its text in eventFilter, so it has to be asked to repaint after the
  // titles may have changed.
  if (auto* corner = findChild<QAbstractButton*>()) corner->update();
}

// Draws the corner as a header section with the model's corner text. Returning true keeps the
// button from painting over it; other events, clicks among them, go on to the base class.
bool DataGridView::eventFilter(QObject* watched, QEvent* event) {
  auto* corner = qobject_cast<QAbstractButton*>(watched);
  if (corner != nullptr && event->type() == QEvent::Paint) {
    QPainter painter(corner);
    QStyleOptionHeader option;
    option.initFrom(corner);
    option.rect = corner->rect();
    option.position = QStyleOptionHeader::OnlyOneSection;
    option.textAlignment = Qt::AlignCenter;
    option.text = model_->Corner();
    corner->style()->drawControl(QStyle::CE_Header, &option, &painter, corner);
    return true;
  }
  return QTableView::eventFilter(watched, event);
}

}  // namespace velmoraui
