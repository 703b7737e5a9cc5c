// Filling a grid's selected block downwards while the user types: the text of the cell being edited is
// copied into the rows of the selected block below its first row, in every selected column.
#pragma once

#include <QStyledItemDelegate>

#include <functional>

class QTableView;

namespace velmoraui::editors {

class GridModel;

/// Copies the text into rows top + 1 to bottom of columns left to right (nothing for one row).
void GridFillDown(GridModel& grid, int top, int bottom, int left, int right, const QString& text);
/// GridFillDown over the view's selected block.
void GridFillDown(QTableView& view, GridModel& grid, const QString& text);

/// A cell editor that reports every change of the text being typed.
class FillDownDelegate : public QStyledItemDelegate {
public:
  FillDownDelegate(std::function<void(const QString&)> onEdit, QObject* parent)
      : QStyledItemDelegate(parent), onEdit_(std::move(onEdit)) {}
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
  std::function<void(const QString&)> onEdit_;
};

}  // namespace velmoraui::editors
