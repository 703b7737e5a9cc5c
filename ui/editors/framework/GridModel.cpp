// The editor grid's cells.
#include "editors/framework/GridModel.h"

#include <QBrush>
#include <QFont>

#include "editors/framework/ClipText.h"
#include "foundation/ComponentFields.h"
#include "platform/NumberText.h"
#include "platform/Variant.h"
#include "shell/Services.h"

namespace velmoraui::editors {

// Holds the grid row by row in one vector and serves it to Qt views. SetNumber stores a number
// beside its text; changing the text drops the number, and Number then parses the text. Changes of
// shape and pastes run inside a model reset, while single cell changes send dataChanged unless
// bulk mode holds it back. User edits arrive through setData, which checks flags first and then
// goes through SetText.
GridModel::GridModel(QObject* parent) : QAbstractTableModel(parent) {}

void GridModel::Reset(int32_t rows, int32_t columns, int32_t fixedRows, int32_t fixedColumns) {
  beginResetModel();
  rows_ = std::max(rows, 0);
  columns_ = std::max(columns, 0);
  fixedRows_ = fixedRows;
  fixedColumns_ = fixedColumns;
  cells_.assign(static_cast<std::size_t>(rows_) * static_cast<std::size_t>(columns_), Cell{});
  edited_ = false;
  endResetModel();
}

void GridModel::Resize(int32_t rows, int32_t columns) {
  rows = std::max(rows, 0);
  columns = std::max(columns, 0);
  // An unchanged shape must not reset the model, since a reset makes attached views drop their
  // selection and current cell.
  if (rows == rows_ && columns == columns_) return;
  beginResetModel();
  Reshape(rows, columns);
  endResetModel();
}

void GridModel::Reshape(int32_t rows, int32_t columns) {
  std::vector<Cell> cells(static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns));
  // Index still uses the old columns_ here, so the counts may change only after the move. Going
  // from 3 to 4 columns, cell (1, 0) moves from position 3 to 4.
  for (int32_t r = 0; r < std::min(rows, rows_); ++r)
    for (int32_t c = 0; c < std::min(columns, columns_); ++c)
      cells[static_cast<std::size_t>(r) * columns + c] = std::move(cells_[Index(r, c)]);
  cells_ = std::move(cells);
  rows_ = rows;
  columns_ = columns;
}

void GridModel::SetText(int32_t row, int32_t column, const QString& text) {
  Cell& cell = At(row, column);
  // Equal text keeps the exact number: a cell given 0.1 + 0.2 has the text 0.3, and entering 0.3
  // again leaves the stored value untouched.
  if (cell.text == text) return;
  cell.text = text;
  cell.hasValue = false;
  cell.rounded = false;
  if (bulk_) return;
  const QModelIndex i = index(row, column);
  emit dataChanged(i, i);
}

void GridModel::SetBulk(bool bulk) {
  if (bulk_ == bulk) return;
  bulk_ = bulk;
  // One notice makes up for those held back; an empty grid has no valid corner indexes to send.
  if (!bulk_ && rows_ > 0 && columns_ > 0) emit dataChanged(index(0, 0), index(rows_ - 1, columns_ - 1));
}

void GridModel::SetNumber(int32_t row, int32_t column, double value) {
  Cell& cell = At(row, column);
  cell.text = QString::fromStdString(platform::NumberText(value));
  cell.value = value;
  cell.hasValue = true;
  // Fixed at the time of setting, so a later SetRoundedDisplay leaves this cell as it is until its
  // number is set again.
  cell.rounded = roundedDisplay_;
  if (bulk_) return;
  const QModelIndex i = index(row, column);
  emit dataChanged(i, i);
}

double GridModel::Number(int32_t row, int32_t column) const {
  const Cell& cell = At(row, column);
  if (cell.hasValue) return cell.value;
  return Services::ValueToDouble(platform::Variant(cell.text.toStdString()));
}

bool GridModel::IsNumeric(int32_t row, int32_t column) const {
  const Cell& cell = At(row, column);
  if (cell.hasValue) return true;
  double v = 0;
  return platform::TryParseNumber(cell.text.trimmed().toStdString(), v);
}

void GridModel::EmptyDataCells() {
  for (int32_t r = fixedRows_; r < rows_; ++r)
    for (int32_t c = fixedColumns_; c < columns_; ++c) {
      Cell& cell = At(r, c);
      // Boldness and colours stay, so a cleared grid keeps its look.
      cell.text.clear();
      cell.hasValue = false;
      cell.rounded = false;
    }
}

void GridModel::ClearData() {
  EmptyDataCells();
  if (!bulk_ && rows_ > fixedRows_ && columns_ > fixedColumns_)
    emit dataChanged(index(fixedRows_, fixedColumns_), index(rows_ - 1, columns_ - 1));
}

int32_t GridModel::NumericColumnCount(int32_t row) const {
  if (row < 0 || row >= rows_) return 0;
  int32_t n = 0;
  // Counting stops at the first cell that is not numeric: 1, 2, blank, 4 gives 2.
  for (int32_t c = fixedColumns_; c < columns_ && IsNumeric(row, c); ++c) ++n;
  return n;
}

int32_t GridModel::NumericRowCount(int32_t column) const {
  if (column < 0 || column >= columns_) return 0;
  int32_t n = 0;
  for (int32_t r = fixedRows_; r < rows_ && IsNumeric(r, column); ++r) ++n;
  return n;
}

std::string GridModel::DataClipText() const {
  return BuildClipText(rows_ - fixedRows_, columns_ - fixedColumns_, [this](int32_t r, int32_t c) {
    return At(r + fixedRows_, c + fixedColumns_).text.toStdString();
  });
}

void GridModel::PasteBlock(const ClipBlock& block, bool mergedTitles) {
  beginResetModel();
  // Reshape overwrites the counts, and the steps below need the old ones to tell which cells are
  // new.
  const int32_t oldRows = rows_, oldColumns = columns_;
  EmptyDataCells();
  const int32_t rows = block.rows + fixedRows_, columns = fixedColumns_ + block.columns;
  Reshape(rows, columns);
  // With 3 old columns and 5 new ones, columns 3 and 4 take the boldness of column 2 row by row,
  // and its title text in merged fixed rows.
  if (columns > oldColumns && oldColumns > 0) {
    for (int32_t r = 0; r < std::min(rows, oldRows); ++r) {
      const Cell last = At(r, oldColumns - 1);
      for (int32_t c = oldColumns; c < columns; ++c) {
        Cell& cell = At(r, c);
        cell.bold = last.bold;
        if (r < fixedRows_ && mergedTitles && !last.text.isEmpty()) cell.text = last.text;
      }
    }
  }
  // Runs after the columns were extended, so the old last row already has its boldness in the new
  // columns and passes it on to the new corner cells.
  if (rows > oldRows && oldRows > 0)
    for (int32_t c = 0; c < columns; ++c) {
      const bool bold = At(oldRows - 1, c).bold;
      for (int32_t r = oldRows; r < rows; ++r) At(r, c).bold = bold;
    }
  for (int32_t r = 0; r < block.rows; ++r)
    for (int32_t c = 0; c < block.columns; ++c) {
      Cell& cell = At(r + fixedRows_, c + fixedColumns_);
      cell.text = QString::fromStdString(block.At(r, c));
      cell.hasValue = false;
      cell.rounded = false;
    }
  // Set here because a paste does not pass through setData; cellEdited is not sent either.
  edited_ = true;
  endResetModel();
}

std::string GridModel::CsvText() const {
  std::string csv;
  for (int32_t r = 0; r < rows_; ++r) {
    for (int32_t c = 0; c < columns_; ++c) {
      if (c > 0) csv.push_back(',');
      const std::string text = At(r, c).text.toStdString();
      // A number written with a decimal comma needs quotes too, or 1,5 would split into two
      // fields. Quotes inside are doubled, so 5" wide becomes "5"" wide".
      if (text.find_first_of(",\"\r\n") == std::string::npos) {
        csv += text;
        continue;
      }
      csv.push_back('"');
      for (char ch : text) {
        if (ch == '"') csv.push_back('"');
        csv.push_back(ch);
      }
      csv.push_back('"');
    }
    csv.push_back('\n');
  }
  return csv;
}

// A table has no child items, so a valid parent has no rows or columns.
int GridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }
int GridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : columns_; }

QVariant GridModel::data(const QModelIndex& i, int role) const {
  if (!i.isValid() || i.row() >= rows_ || i.column() >= columns_) return {};
  const Cell& cell = At(i.row(), i.column());
  switch (role) {
    case Qt::DisplayRole:
      if (cell.rounded && cell.hasValue)
        return QString::fromStdString(velmora::ShownNumberText(cell.value, velmora::kSignificantDecimals));
      return cell.text;
    case Qt::EditRole:
      // Gives the full text even where the display is rounded; otherwise opening a cell and
      // leaving it would store the rounded number.
      return cell.text;
    case Qt::FontRole:
      if (cell.bold) {
        QFont font;
        font.setBold(true);
        return font;
      }
      return {};
    case Qt::ForegroundRole:
      return cell.foreground.isValid() ? QVariant(QBrush(cell.foreground)) : QVariant();
    case Qt::BackgroundRole:
      // A cell's own colour goes before the grey of the title cells.
      if (cell.background.isValid()) return QBrush(cell.background);
      if (i.row() < fixedRows_ || i.column() < fixedColumns_) return QBrush(QColor(236, 236, 236));
      return {};
    default:
      return {};
  }
}

bool GridModel::setData(const QModelIndex& i, const QVariant& value, int role) {
  if (role != Qt::EditRole || !i.isValid() || !(flags(i) & Qt::ItemIsEditable)) return false;
  const QString text = value.toString();
  // Compared before SetText makes both equal. SetText and SetNumber leave edited_ alone, so
  // filling the grid from code does not count as an edit.
  if (At(i.row(), i.column()).text != text) edited_ = true;
  SetText(i.row(), i.column(), text);
  // Sent even when the text is the same or bulk mode is on, after the cell holds its new text.
  emit cellEdited(i.row(), i.column());
  return true;
}

Qt::ItemFlags GridModel::flags(const QModelIndex& i) const {
  if (!i.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  const bool data = i.row() >= fixedRows_ && i.column() >= fixedColumns_;
  // Matters only where (2, 0) is a data cell, so with no fixed columns and at most two fixed rows.
  const bool corner = i.row() == 2 && i.column() == 0 && !cornerEditable_;
  if (editable_ && data && !corner) f |= Qt::ItemIsEditable;
  return f;
}

}  // namespace velmoraui::editors
