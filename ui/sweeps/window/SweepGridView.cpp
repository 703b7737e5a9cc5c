#include "sweeps/window/SweepGridView.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include <algorithm>

namespace velmoraui {
namespace {

/// The settings the table and the views of its headings share.
void SetUpTable(QTableView& view) {
  view.setSelectionMode(QAbstractItemView::ContiguousSelection);
  view.setSelectionBehavior(QAbstractItemView::SelectItems);
  view.setEditTriggers(QAbstractItemView::NoEditTriggers);
  view.horizontalHeader()->hide();
  view.verticalHeader()->hide();
  view.horizontalHeader()->setMinimumSectionSize(40);
  view.setWordWrap(false);
}

/// The section of a header at `pos` counted from its start, unscrolled, among its first `count` sections;
/// -1 beyond them.
int SectionAt(const QHeaderView& header, int count, int pos) {
  if (pos < 0) return -1;
  int edge = 0;
  for (int i = 0; i < count && i < header.count(); ++i) {
    edge += header.sectionSize(i);
    if (pos < edge) return i;
  }
  return -1;
}

/// A view of headings: it scrolls only with the values (never to a cell of its own accord) and takes no
/// keyboard focus.
class HeadingView final : public QTableView {
public:
  using QTableView::QTableView;
  void scrollTo(const QModelIndex&, ScrollHint) override {}
  /// The width the texts of rows `first` to `last` of a column need, a merged heading's less what the other
  /// columns of its span give it.
  int TextWidth(int column, int first, int last, const std::vector<SweepGridView::Span>& spans) const {
    if (model() == nullptr) return 0;
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    int width = 0;
    for (int r = first; r <= last && r < model()->rowCount(); ++r) {
      const QModelIndex index = model()->index(r, column);
      int hint = itemDelegateForIndex(index)->sizeHint(option, index).width();
      for (const SweepGridView::Span& s : spans) {
        if (s.row != r || column < s.column || column >= s.column + s.columns) continue;
        if (column != s.column) hint = 0;
        for (int c = s.column + 1; c < s.column + s.columns && column == s.column; ++c) hint -= columnWidth(c);
      }
      width = std::max(width, hint);
    }
    return showGrid() ? width + 1 : width;
  }
};

/// Draws a centred heading merged over more columns than the view shows in the middle of the part shown, so
/// that scrolling the values never takes the heading out of sight.
class MergedHeadingDelegate final : public QStyledItemDelegate {
public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
    const QRect shown = view != nullptr ? opt.rect.intersected(view->viewport()->rect()) : opt.rect;
    if (shown == opt.rect || shown.isEmpty() || !(opt.displayAlignment & Qt::AlignHCenter)) {
      QStyledItemDelegate::paint(painter, option, index);
      return;
    }
    QStyle* style = option.widget != nullptr ? option.widget->style() : QApplication::style();
    const QString text = opt.text;
    opt.text.clear();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, option.widget);
    opt.rect = shown;
    opt.text = text;
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, option.widget);
  }
};

}  // namespace

SweepGridView::SweepGridView(QWidget* parent) : QTableView(parent) {
  SetUpTable(*this);
  corner_ = MakeHeadingView();
  top_ = MakeHeadingView();
  left_ = MakeHeadingView();
  top_->setItemDelegate(new MergedHeadingDelegate(top_));
  RowHeightFromFont();
  // A size set on the table holds in the views of the headings too.
  connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int section, int, int size) {
    if (section < frozenCols_ || size == 0) return;  // the headings' own columns are sized in their views
    for (QTableView* v : {corner_, top_, left_}) v->setColumnWidth(section, size);
  });
  connect(verticalHeader(), &QHeaderView::sectionResized, this, [this](int section, int, int size) {
    if (section < frozenRows_ || size == 0) return;
    for (QTableView* v : {corner_, top_, left_}) v->setRowHeight(section, size);
  });
}

QTableView* SweepGridView::MakeHeadingView() {
  auto* v = new HeadingView(this);
  SetUpTable(*v);
  v->setFrameShape(QFrame::NoFrame);
  v->setFocusPolicy(Qt::NoFocus);
  v->setAutoScroll(false);
  v->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  v->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  v->viewport()->installEventFilter(this);
  v->hide();
  return v;
}

void SweepGridView::setModel(QAbstractItemModel* model) {
  QTableView::setModel(model);
  for (QTableView* v : {corner_, top_, left_}) {
    v->setModel(model);
    v->setSelectionModel(selectionModel());
  }
  if (model != nullptr) connect(model, &QAbstractItemModel::modelReset, this, [this] { ApplyFrozen(); });
  ApplyFrozen();
}

void SweepGridView::RowHeightFromFont() {
  // A line of the font and the cell's margins: no font is cut.
  const int height = QFontMetrics(font()).height() + 4;
  for (QTableView* v : Views()) {
    v->verticalHeader()->setMinimumSectionSize(height);
    v->verticalHeader()->setDefaultSectionSize(height);
  }
}

void SweepGridView::changeEvent(QEvent* event) {
  QTableView::changeEvent(event);
  if (event->type() == QEvent::FontChange && corner_ != nullptr) {
    for (QTableView* v : {corner_, top_, left_}) v->setFont(font());
    RowHeightFromFont();
    ApplyFrozen();
  }
}

void SweepGridView::SetFrozen(int32_t rows, int32_t columns) {
  frozenRows_ = std::max(0, rows);
  frozenCols_ = std::max(0, columns);
  ApplyFrozen();
}

void SweepGridView::ApplyFrozen() {
  if (corner_ == nullptr || model() == nullptr) return;
  const int rows = model()->rowCount();
  const int cols = model()->columnCount();
  // The table and the view down the left hide the heading rows, the table and the view along the top the
  // heading columns; the rest of each view lies beyond its edge. The first row and column after the headings
  // are shown again in case the headings were more before.
  for (int r = 0; r < rows && r <= frozenRows_; ++r) {
    setRowHidden(r, r < frozenRows_);
    left_->setRowHidden(r, r < frozenRows_);
  }
  for (int c = 0; c < cols && c <= frozenCols_; ++c) {
    setColumnHidden(c, c < frozenCols_);
    top_->setColumnHidden(c, c < frozenCols_);
  }
  // The views' sizes follow the table's for the values' rows and columns.
  for (QTableView* v : {corner_, top_, left_})
    for (int c = frozenCols_; c < cols; ++c) v->setColumnWidth(c, columnWidth(c));
  PlaceHeadings();
}

void SweepGridView::SetSpans(const std::vector<Span>& spans) {
  spans_ = spans;
  for (QTableView* v : Views()) {
    v->clearSpans();
    for (const Span& s : spans) v->setSpan(s.row, s.column, 1, s.columns);
  }
}

int SweepGridView::ColumnWidth(int32_t column) const {
  return column < frozenCols_ ? corner_->columnWidth(column) : columnWidth(column);
}

int SweepGridView::RowHeight(int32_t row) const { return row < frozenRows_ ? corner_->rowHeight(row) : rowHeight(row); }

void SweepGridView::FitColumn(int32_t column) {
  if (model() == nullptr || column < 0 || column >= model()->columnCount()) return;
  // The widest text of the column in the view of its headings and in the one of its values.
  const bool heading = column < frozenCols_;
  const auto* headings = static_cast<const HeadingView*>(heading ? corner_ : top_);
  const QAbstractItemView* rest = heading ? static_cast<const QAbstractItemView*>(left_) : this;
  const int width = std::max({headings->TextWidth(column, 0, frozenRows_ - 1, spans_), rest->sizeHintForColumn(column),
                              horizontalHeader()->minimumSectionSize()});
  for (QTableView* v : Views())
    if (v->columnWidth(column) != width) v->setColumnWidth(column, width);
  // Only a heading's column moves the values' edge.
  if (heading) PlaceHeadings();
}

void SweepGridView::FitColumns() {
  if (model() == nullptr) return;
  for (int c = 0; c < model()->columnCount(); ++c) FitColumn(c);
}

int SweepGridView::FrozenWidth() const {
  if (model() == nullptr || corner_ == nullptr) return 0;
  int width = 0;
  for (int c = 0; c < std::min<int>(frozenCols_, model()->columnCount()); ++c) width += corner_->columnWidth(c);
  return width;
}

int SweepGridView::FrozenHeight() const {
  if (model() == nullptr || corner_ == nullptr) return 0;
  int height = 0;
  for (int r = 0; r < std::min<int>(frozenRows_, model()->rowCount()); ++r) height += corner_->rowHeight(r);
  return height;
}

void SweepGridView::PlaceHeadings() {
  if (corner_ == nullptr || top_ == nullptr || left_ == nullptr) return;  // while the table is being made
  const int w = FrozenWidth();
  const int h = FrozenHeight();
  if (viewportMargins() != QMargins(w, h, 0, 0)) setViewportMargins(w, h, 0, 0);
  const QRect vp = viewport()->geometry();
  corner_->setGeometry(vp.x() - w, vp.y() - h, w, h);
  top_->setGeometry(vp.x(), vp.y() - h, vp.width(), h);
  left_->setGeometry(vp.x() - w, vp.y(), w, vp.height());
  corner_->setVisible(w > 0 && h > 0);
  top_->setVisible(h > 0);
  left_->setVisible(w > 0);
  FollowScroll();
}

void SweepGridView::FollowScroll() {
  const int across = top_->horizontalScrollBar()->value();
  top_->horizontalScrollBar()->setValue(horizontalScrollBar()->value());
  // A merged heading is drawn in the middle of its part in view, which moves as the values scroll: the whole
  // row is drawn again, not only the strip a scroll uncovers.
  if (across != top_->horizontalScrollBar()->value()) top_->viewport()->update();
  top_->verticalScrollBar()->setValue(0);
  left_->horizontalScrollBar()->setValue(0);
  left_->verticalScrollBar()->setValue(verticalScrollBar()->value());
  corner_->horizontalScrollBar()->setValue(0);
  corner_->verticalScrollBar()->setValue(0);
}

void SweepGridView::resizeEvent(QResizeEvent* event) {
  QTableView::resizeEvent(event);
  PlaceHeadings();
}

void SweepGridView::updateGeometries() {
  QTableView::updateGeometries();
  if (corner_ != nullptr) {
    const QRect vp = viewport()->geometry();
    const int w = FrozenWidth();
    const int h = FrozenHeight();
    top_->setGeometry(vp.x(), vp.y() - h, vp.width(), h);
    left_->setGeometry(vp.x() - w, vp.y(), w, vp.height());
    FollowScroll();
  }
}

void SweepGridView::scrollContentsBy(int dx, int dy) {
  QTableView::scrollContentsBy(dx, dy);
  if (corner_ != nullptr) FollowScroll();
}

void SweepGridView::scrollTo(const QModelIndex& index, ScrollHint hint) {
  if (!index.isValid() || model() == nullptr) return;
  // A heading's cell scrolls the values only along the edge it does not freeze.
  const bool headingRow = index.row() < frozenRows_;
  const bool headingCol = index.column() < frozenCols_;
  if (headingRow && headingCol) return;
  const int row = headingRow ? std::min(frozenRows_, model()->rowCount() - 1) : index.row();
  const int col = headingCol ? std::min(frozenCols_, model()->columnCount() - 1) : index.column();
  const int h = horizontalScrollBar()->value();
  const int v = verticalScrollBar()->value();
  QTableView::scrollTo(model()->index(row, col), hint);
  if (headingCol) horizontalScrollBar()->setValue(h);
  if (headingRow) verticalScrollBar()->setValue(v);
}

QRect SweepGridView::CellRect(int32_t row, int32_t column) const {
  if (model() == nullptr) return {};
  const auto edge = [](const QHeaderView& header, int count, int section) {
    int at = 0;
    for (int i = 0; i < section && i < count; ++i) at += header.sectionSize(i);
    return at;
  };
  const int x = column < frozenCols_ ? edge(*corner_->horizontalHeader(), frozenCols_, column) - FrozenWidth()
                                     : columnViewportPosition(column);
  const int y = row < frozenRows_ ? edge(*corner_->verticalHeader(), frozenRows_, row) - FrozenHeight()
                                  : rowViewportPosition(row);
  return {x, y, ColumnWidth(column), RowHeight(row)};
}

QModelIndex SweepGridView::indexAt(const QPoint& point) const {
  if (model() == nullptr) return {};
  const bool inLeft = point.x() < 0;
  const bool inTop = point.y() < 0;
  if (!inLeft && !inTop) return QTableView::indexAt(point);
  const int row = inTop ? SectionAt(*corner_->verticalHeader(), frozenRows_, point.y() + FrozenHeight()) : rowAt(point.y());
  int col = inLeft ? SectionAt(*corner_->horizontalHeader(), frozenCols_, point.x() + FrozenWidth()) : columnAt(point.x());
  if (row < 0 || col < 0) return {};
  // A merged heading is one cell, named by its first.
  for (const Span& s : spans_)
    if (s.row == row && col >= s.column && col < s.column + s.columns) col = s.column;
  return model()->index(row, col);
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
  // The table's own selection finds the corners through indexAt, a heading's cell beside the viewport too.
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

bool SweepGridView::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease && type != QEvent::MouseMove &&
      type != QEvent::MouseButtonDblClick)
    return QTableView::eventFilter(watched, event);
  // Only the headings' mouse: the table watches its scroll bars too.
  auto* from = qobject_cast<QWidget*>(watched);
  if (from == nullptr || (from != corner_->viewport() && from != top_->viewport() && from != left_->viewport()))
    return QTableView::eventFilter(watched, event);
  // A heading's mouse goes to the table, beside its viewport where the heading lies.
  const auto* me = static_cast<QMouseEvent*>(event);
  const QPointF local = viewport()->mapFrom(this, from->mapTo(this, me->position().toPoint()));
  QMouseEvent forwarded(type, local, me->scenePosition(), me->globalPosition(), me->button(), me->buttons(),
                        me->modifiers(), me->pointingDevice());
  if (type == QEvent::MouseButtonPress) setFocus(Qt::MouseFocusReason);
  QCoreApplication::sendEvent(viewport(), &forwarded);
  return true;
}

}  // namespace velmoraui
