// Filling a grid's selected block downwards.
#include "editors/track/FillDown.h"

#include <QItemSelectionModel>
#include <QLineEdit>
#include <QTableView>

#include "editors/framework/GridModel.h"

namespace velmoraui::editors {

// Filling starts at top + 1, so a block of one row writes nothing. Both loops are clamped to the
// grid, which keeps its fixed rows and columns untouched: with two fixed rows, top 2 and bottom 5
// fill rows 3 to 5.
void GridFillDown(GridModel& grid, int top, int bottom, int left, int right, const QString& text) {
  for (int c = std::max(left, grid.FixedColumns()); c <= right && c < grid.Columns(); ++c)
    for (int r = std::max(top + 1, grid.FixedRows()); r <= bottom && r < grid.Rows(); ++r) grid.SetText(r, c, text);
}

void GridFillDown(QTableView& view, GridModel& grid, const QString& text) {
  const QItemSelection selection = view.selectionModel()->selection();
  if (selection.isEmpty()) return;
  // Of a selection made of several ranges only the first is filled.
  const QItemSelectionRange& range = selection.first();
  GridFillDown(grid, range.top(), range.bottom(), range.left(), range.right(), text);
}

QWidget* FillDownDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const {
  QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
  if (auto* line = qobject_cast<QLineEdit*>(editor)) {
    // The lambda holds its own copy of the handler and so does not reach back into the delegate.
    const auto report = onEdit_;
    connect(line, &QLineEdit::textEdited, line, [report](const QString& text) {
      if (report) report(text);
    });
  }
  return editor;
}

}  // namespace velmoraui::editors
