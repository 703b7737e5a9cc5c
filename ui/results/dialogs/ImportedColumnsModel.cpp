// The imported columns' grid.
#include "results/dialogs/ImportedColumnsModel.h"

#include "platform/NumberText.h"
#include "platform/Variant.h"
#include "utilities/CImportColumnData.h"

namespace velmoraui {

// The old content goes first, so an importer whose last import failed leaves an empty grid. Names
// and values are added in pairs, which lets one column number index both lists.
void ImportedColumnsModel::Show(const bku::CImportColumnData& importer) {
  beginResetModel();
  names_.clear();
  columns_.clear();
  rows_ = 0;
  if (importer.LastImportSuccessful()) {
    rows_ = importer.DataRowCount();
    for (int32_t c = 0; c < importer.ColumnCount(); ++c) {
      names_.push_back(importer.ColumnHeaderData(c).ToString());
      const platform::DoubleArray values = platform::ToDoubleArray(importer.ColumnData(c, -1).Array());
      columns_.emplace_back(values.begin(), values.end());
    }
  }
  // The reset pair must enclose every change, because attached views keep counts and indexes until
  // it ends.
  endResetModel();
}

void ImportedColumnsModel::Clear() {
  beginResetModel();
  names_.clear();
  columns_.clear();
  rows_ = 0;
  endResetModel();
}

// A cell has no children in a table, so a valid parent gives 0.
int ImportedColumnsModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }
int ImportedColumnsModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(names_.size());
}

// No range check is made here: the index must lie within the counts, and each column must hold at
// least `rows_` values.
QVariant ImportedColumnsModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !index.isValid()) return {};
  return QString::fromStdString(
      platform::NumberText(columns_[static_cast<std::size_t>(index.column())][static_cast<std::size_t>(index.row())]));
}

QVariant ImportedColumnsModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return {};
  // Rows are numbered from 1, so section 0 shows 1.
  if (orientation == Qt::Vertical) return section + 1;
  if (section < 0 || static_cast<std::size_t>(section) >= names_.size()) return {};
  return QString::fromStdString(names_[static_cast<std::size_t>(section)]);
}

}  // namespace velmoraui
