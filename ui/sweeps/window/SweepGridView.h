// The sweep window's report grid: a table over the report's grid model whose headings stay in place while
// the values scroll (the heading rows along the top, the parameter's values down the left: the report's
// fixed rows and columns), whose rows are as high as the font needs and whose columns as wide as their
// texts, and whose selections go through a gate that may refuse them.
//
// The table shows the values; three views beside its viewport show the headings (the corner, the rows along
// the top, the column down the left) over the same model and selection, scrolled with the values along
// their free edge. A mouse press, move or release on a heading goes to the table as if made just outside its
// viewport, where the table finds the heading's cell (indexAt), so a drag from a heading into the values is
// one selection, as the table's own selection from the values onto a heading is.
#pragma once

#include <QTableView>

#include <cstdint>
#include <functional>
#include <vector>

namespace velmoraui {

class SweepGridView final : public QTableView {
  Q_OBJECT

public:
  using Gate = std::function<bool(int32_t anchorRow, int32_t anchorCol, int32_t endRow, int32_t endCol)>;
  /// A heading cell merged with the cells to its right.
  struct Span {
    int32_t row = 0;
    int32_t column = 0;
    int32_t columns = 1;
  };

  explicit SweepGridView(QWidget* parent = nullptr);
  void SetGate(Gate gate) { gate_ = std::move(gate); }
  /// Selects rows row1 to row2 and columns col1 to col2 as a user's drag from (row1, col1) would, through
  /// the gate; false when the gate refused it.
  bool SelectCells(int32_t row1, int32_t col1, int32_t row2, int32_t col2);
  /// The heading rows and columns that stay in place (the report's fixed rows and columns).
  void SetFrozen(int32_t rows, int32_t columns);
  int32_t FrozenRows() const noexcept { return frozenRows_; }
  int32_t FrozenColumns() const noexcept { return frozenCols_; }
  /// The merged headings, in place of the ones before.
  void SetSpans(const std::vector<Span>& spans);
  /// Every column, or one, as wide as the widest of its texts, headings included.
  void FitColumns();
  void FitColumn(int32_t column);
  /// The width of a column and the height of a row, headings included [pixels].
  int ColumnWidth(int32_t column) const;
  int RowHeight(int32_t row) const;
  /// The width and height the headings take beside the values [pixels].
  int FrozenWidth() const;
  int FrozenHeight() const;
  /// Where a cell lies on the viewport, a heading's beside it (left of or above its origin).
  QRect CellRect(int32_t row, int32_t column) const;
  /// The cell at a point of the viewport; left of it or above it, the heading's cell there.
  QModelIndex indexAt(const QPoint& point) const override;
  /// The views that show the headings: the corner, the rows along the top and the column down the left.
  QTableView& CornerView() const noexcept { return *corner_; }
  QTableView& TopView() const noexcept { return *top_; }
  QTableView& LeftView() const noexcept { return *left_; }

  void setModel(QAbstractItemModel* model) override;
  void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

signals:
  void RightClicked();

protected:
  void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
  void mousePressEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void updateGeometries() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  QTableView* MakeHeadingView();
  void RowHeightFromFont();
  /// Hides the headings in the table and the values in the views beside it, after a new shape.
  void ApplyFrozen();
  void PlaceHeadings();
  /// The views beside the values scrolled with them along their free edge, unscrolled along the other.
  void FollowScroll();
  std::vector<QTableView*> Views() const { return {const_cast<SweepGridView*>(this), corner_, top_, left_}; }

  Gate gate_;
  int32_t frozenRows_ = 0;
  int32_t frozenCols_ = 0;
  std::vector<Span> spans_;
  QTableView* corner_ = nullptr;
  QTableView* top_ = nullptr;
  QTableView* left_ = nullptr;
};

}  // namespace velmoraui
