/*
 * Presents the sweep grid to Qt's item views, which pull text, alignment and background through
 * data(). The grid's content has to change first and the matching notification follow: Reshaped
 * for new dimensions, the row, cell or values variants for new text, each adding to a running
 * count of changed cells. While blank, the model reports no rows or columns and drops those
 * narrower notifications until Reshaped. Spans finds the merged headings, and the two text exports
 * read the grid directly, blank or not.
 */
#include "sweeps/window/SweepGridTableModel.h"

#include <QBrush>
#include <QColor>
#include <QPalette>

#include "sweeps/core/SweepReport.h"

namespace velmoraui {

SweepGridTableModel::SweepGridTableModel(const SweepGridModel& grid, QObject* parent)
    : QAbstractTableModel(parent), grid_(grid) {}

// A valid parent gets 0 because the cells of a table have no children.
int SweepGridTableModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() || blank_ ? 0 : grid_.rows;
}
int SweepGridTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() || blank_ ? 0 : grid_.cols;
}

bool SweepGridTableModel::IsFixed(int32_t row, int32_t column) const {
  return row < grid_.fixedRows || column < grid_.fixedCols;
}

QVariant SweepGridTableModel::data(const QModelIndex& index, int role) const {
  // An index is also checked against the grid's present size, as it may have been made before the
  // grid shrank.
  if (!index.isValid() || blank_ || index.row() >= grid_.rows || index.column() >= grid_.cols) return {};
  const int32_t r = index.row();
  const int32_t c = index.column();
  switch (role) {
    case Qt::DisplayRole:
      // A heading merged into the cell before it is drawn (and measured) once, in the span's first cell.
      if (r == 0 && grid_.mergeFixed && c > grid_.fixedCols && grid_.Cell(0, c) == grid_.Cell(0, c - 1)) return QString();
      return QString::fromStdString(grid_.Cell(r, c));
    case Qt::TextAlignmentRole:
      // Merged headings are centred; values stand right as numbers do.
      if (r == 0 && grid_.mergeFixed && c >= grid_.fixedCols) return int(Qt::AlignCenter);
      return IsFixed(r, c) ? int(Qt::AlignLeft | Qt::AlignVCenter) : int(Qt::AlignRight | Qt::AlignVCenter);
    case Qt::BackgroundRole:
      if (IsFixed(r, c)) return QBrush(QPalette().color(QPalette::Button));
      return {};
    default:
      return {};
  }
}

Qt::ItemFlags SweepGridTableModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

void SweepGridTableModel::Reshaped() {
  beginResetModel();
  // Switched between begin and end of the reset, so views ask for the dimensions again once it is
  // over.
  blank_ = false;
  endResetModel();
  // Headings count too: 5 rows by 4 columns add 20. Widening before the multiplication avoids
  // 32-bit overflow.
  changedCells_ += static_cast<int64_t>(grid_.rows) * grid_.cols;
}

void SweepGridTableModel::Blank() {
  beginResetModel();
  blank_ = true;
  endResetModel();
}

void SweepGridTableModel::RowChanged(int32_t row) {
  if (blank_ || row < 0 || row >= grid_.rows) return;
  // Fixed columns are left out, and naming the display role tells views that only the text
  // changed.
  emit dataChanged(index(row, grid_.fixedCols), index(row, grid_.cols - 1), {Qt::DisplayRole});
  changedCells_ += grid_.cols - grid_.fixedCols;
}

void SweepGridTableModel::CellChanged(int32_t row, int32_t column) {
  if (blank_ || row < 0 || row >= grid_.rows || column < 0 || column >= grid_.cols) return;
  emit dataChanged(index(row, column), index(row, column), {Qt::DisplayRole});
  ++changedCells_;
}

void SweepGridTableModel::ValuesChanged() {
  // With no value cells, the first corner below would lie beyond the last.
  if (blank_ || grid_.rows <= grid_.fixedRows || grid_.cols <= grid_.fixedCols) return;
  emit dataChanged(index(grid_.fixedRows, grid_.fixedCols), index(grid_.rows - 1, grid_.cols - 1), {Qt::DisplayRole});
  changedCells_ += static_cast<int64_t>(grid_.rows - grid_.fixedRows) * (grid_.cols - grid_.fixedCols);
}

// Collects runs of equal neighbouring headings in row 0. With one fixed column and headings A, A,
// B after it, the result is one span at column 1, two wide; B alone gives none. data() empties the
// later cells of a run by the same comparison, so the two must stay in step.
std::vector<SweepGridTableModel::Span> SweepGridTableModel::Spans() const {
  std::vector<Span> out;
  if (blank_ || !grid_.mergeFixed || grid_.rows < 1) return out;
  int32_t c = grid_.fixedCols;
  while (c < grid_.cols) {
    int32_t end = c + 1;
    while (end < grid_.cols && grid_.Cell(0, end) == grid_.Cell(0, c)) ++end;
    if (end - c > 1) out.push_back({0, c, end - c});
    c = end;
  }
  return out;
}

std::string SweepGridTableModel::TabText(int32_t row1, int32_t col1, int32_t row2, int32_t col2) const {
  std::string out;
  // Both ends are inclusive and cut to the grid; a reversed range gives an empty string.
  // Separators go before every row and column but the first, so nothing trails.
  for (int32_t r = std::max(row1, 0); r <= row2 && r < grid_.rows; ++r) {
    if (r > std::max(row1, 0)) out += "\r\n";
    for (int32_t c = std::max(col1, 0); c <= col2 && c < grid_.cols; ++c) {
      if (c > std::max(col1, 0)) out += '\t';
      out += grid_.Cell(r, c);
    }
  }
  return out;
}

// Quotes each field and doubles quotes inside it, so commas and line breaks in a cell stay part of
// it: 5" becomes "5""". Unlike TabText, the last row ends with a line break too.
std::string SweepGridTableModel::CsvText() const {
  std::string out;
  for (int32_t r = 0; r < grid_.rows; ++r) {
    for (int32_t c = 0; c < grid_.cols; ++c) {
      if (c > 0) out += ',';
      out += '"';
      for (char ch : grid_.Cell(r, c)) {
        if (ch == '"') out += '"';
        out += ch;
      }
      out += '"';
    }
    out += "\r\n";
  }
  return out;
}

}  // namespace velmoraui
