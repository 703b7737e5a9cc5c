// The table editor control.
#include "editors/framework/VelmoraGrid.h"

#include <QComboBox>
#include <QEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QHBoxLayout>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>

#include "editors/framework/ClipText.h"
#include "editors/framework/EditorEnvironment.h"
#include "editors/framework/GridModel.h"
#include "editors/framework/MLibInputForm.h"
#include "editors/framework/TableChart.h"
#include "editors/framework/frmResizeTable.h"
#include "foundation/ComponentFields.h"
#include "foundation/UnitsClasses.h"
#include "foundation/UnitsConverter.h"
#include "platform/Error.h"
#include "platform/NumberText.h"
#include "shell/MMessage.h"
#include "platform/MousePointer.h"
#include "shell/Services.h"
#include "shell/widgets/WindowServices.h"

namespace velmoraui::editors {

namespace {

// Divides the layout measures given in the larger unit before they reach Qt: 2055 becomes a
// minimum box width of 137 and 4185 by 2955 a widget of 279 by 197. The division is of integers,
// so a remainder is dropped.
constexpr int kTwips = 15;
// Stored in exact_ to say that an element has no exact original, so DataTableGet must derive its
// result from table_ instead. Test for it with std::isnan, since NaN compares unequal even to
// itself.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
/// A page entry's text as filled (six significant digits; the entry is unchanged while its text is this).
constexpr int kShownTextRole = Qt::UserRole + 1;
/// A page entry's number at full precision, the text an edit of the entry starts from.
constexpr int kHeldTextRole = Qt::UserRole + 2;

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Builds the message text for a caught error, for example "Error 5 (description) in procedure
// name".
std::string ProcedureReport(const platform::Error& e, const std::string& procedure) {
  return "Error " + std::to_string(e.Number()) + " (" + e.Description() + ") in procedure " + procedure;
}

/// Calls f(r, c, p) for every element of a 2-D (p = 0) or 3-D table.
template <class F>
void ForEachElement(const platform::DoubleArray& t, F&& f) {
  // Both bounds come from the array, so ordinates at index 0 are visited along with the values. A
  // table of another rank, such as one not yet dimensioned, gets no calls at all.
  if (t.Rank() == 2) {
    for (int32_t c = t.LBound(2); c <= t.UBound(2); ++c)
      for (int32_t r = t.LBound(1); r <= t.UBound(1); ++r) f(r, c, 0);
  } else if (t.Rank() == 3) {
    for (int32_t p = t.LBound(3); p <= t.UBound(3); ++p)
      for (int32_t c = t.LBound(2); c <= t.UBound(2); ++c)
        for (int32_t r = t.LBound(1); r <= t.UBound(1); ++r) f(r, c, p);
  }
}

// Returns a reference, so callers write through it into the array. For a 2-D table p is ignored,
// which lets the same code serve every table type.
double& Element(platform::DoubleArray& t, int32_t r, int32_t c, int32_t p) { return t.Rank() == 3 ? t(r, c, p) : t(r, c); }

}  // namespace

VelmoraGrid::VelmoraGrid(EditorEnvironment& env, QWidget* parent) : QWidget(parent), env_(env) {
  setObjectName("VelmoraGrid");
  // Named pages keep this caption unless AdjustPageLabel sets another; for the other paged types
  // Init writes the page label here.
  labPage_ = new QLabel("Data Type:", this);
  QFont bold = labPage_->font();
  bold.setBold(true);
  labPage_->setFont(bold);
  cboPageEditable_ = new QComboBox(this);
  cboPageEditable_->setEditable(true);
  cboPageEditable_->setInsertPolicy(QComboBox::NoInsert);
  cboPageEditable_->setEditText("cboPage");
  cboPageNonEditable_ = new QComboBox(this);
  for (QComboBox* box : {cboPageEditable_, cboPageNonEditable_}) {
    box->setMinimumWidth(2055 / kTwips);
    box->hide();
  }
  labPage_->hide();
  model_ = new GridModel(this);
  model_->SetRoundedDisplay(true);  // six significant digits shown, all kept
  view_ = new QTableView(this);
  view_->setModel(model_);
  view_->horizontalHeader()->hide();
  view_->verticalHeader()->hide();
  view_->setSelectionMode(QAbstractItemView::ContiguousSelection);
  view_->setEditTriggers(QAbstractItemView::AllEditTriggers);
  // Column widths are measured on the titles and the first rows, not on every cell of a long table.
  view_->horizontalHeader()->setResizeContentsPrecision(40);
  connect(model_, &GridModel::cellEdited, this, &VelmoraGrid::OnCellEdited);
  connect(cboPageEditable_, QOverload<int>::of(&QComboBox::activated), this, &VelmoraGrid::OnPageActivated);
  connect(cboPageNonEditable_, QOverload<int>::of(&QComboBox::activated), this, &VelmoraGrid::OnPageActivated);
  // Typing in the editable box renames the current entry instead of adding one. From then on the
  // entry's text differs from its kShownTextRole text, and that difference is how ReadBack knows
  // the page ordinate was changed. The signal comes from user edits only, not from setText, so
  // filling the box or swapping its text on focus changes does not mark the table edited.
  connect(cboPageEditable_->lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) {
    if (type_ != eTableTypeEditablePages || busy_) return;
    const int i = cboPageEditable_->currentIndex();
    if (i < 0) return;
    busy_ = true;
    // Changing the current item can make the box rewrite its line, so the typed text and the
    // cursor are put back afterwards, with the cursor at the end.
    cboPageEditable_->setItemText(i, text);
    cboPageEditable_->setCurrentIndex(i);
    cboPageEditable_->lineEdit()->setText(text);
    cboPageEditable_->lineEdit()->setCursorPosition(static_cast<int>(text.size()));
    busy_ = false;
    edited_ = true;
  });
  // The box takes the focus for its line (its focus proxy) and hands it the focus events unfiltered.
  cboPageEditable_->installEventFilter(this);
  cboPageEditable_->lineEdit()->installEventFilter(this);
  // The page's label and list above the table (a table of pages only), the table below them.
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  pageRow_ = new QHBoxLayout;
  pageRow_->addWidget(labPage_);
  pageRow_->addWidget(cboPageEditable_);
  pageRow_->addWidget(cboPageNonEditable_);
  pageRow_->addStretch(1);
  layout->addLayout(pageRow_);
  layout->addWidget(view_, 1);
  resize(4185 / kTwips, 2955 / kTwips);
}

VelmoraGrid::~VelmoraGrid() = default;

// A class the units service rejects with a platform error gives an empty name, so headers are
// still laid out, with the units left blank.
std::string VelmoraGrid::UnitsName(int32_t unitsClass) const {
  try {
    return env_.Units().UnitsName(unitsClass);
  } catch (const platform::Error&) {
    return std::string();
  }
}

// Sets the table type, titles, units and percent flags but loads no numbers. It must run before
// DataTableLet, which relies on type_, firstPage_, the page lists and the percent flags to scale
// and show the table.
void VelmoraGrid::Init(int32_t aeTableType, TableChart* aoChart, bool abPlotRows, const std::string& asRowTitle,
                       int32_t aeRowUnitsClass, const std::string& asColumnTitle, int32_t aeColumnUnitsClass,
                       const std::vector<PageItem>& aPageData) {
  // A page data list shorter than the type expects is allowed: missing texts read as empty and
  // missing numbers as 0.
  const auto text = [&](std::size_t i) { return i < aPageData.size() ? aPageData[i].text : std::string(); };
  const auto number = [&](std::size_t i) { return i < aPageData.size() ? aPageData[i].number : 0; };
  chart_ = aoChart;
  rowTitle_ = asRowTitle;
  columnTitle_ = asColumnTitle;
  rowUnits_ = UnitsName(aeRowUnitsClass);
  columnUnits_ = UnitsName(aeColumnUnitsClass);
  plotRows_ = abPlotRows;
  type_ = aeTableType;
  firstPage_ = FirstPage(type_);
  rowPercent_ = aeRowUnitsClass == velmora::eUCScalar_percent;
  columnPercent_ = aeColumnUnitsClass == velmora::eUCScalar_percent;
  valuePercent_ = false;
  pageClasses_.clear();
  pageNames_.clear();
  // What each position of aPageData means depends on the type. 2D and XY tables take the value
  // title from item 0 and its units class from item 1. Named pages take three items per page. The
  // other paged types take the page label from item 0, the value title from item 2 and its units
  // class from item 3.
  switch (type_) {
    case eTableType2D:
      valueTitle_ = text(0);
      valueUnits_ = UnitsName(number(1));
      valuePercent_ = number(1) == velmora::eUCScalar_percent;
      break;
    case eTableTypeXY:
      // The first XY column is the column variable when a column title is given, or when neither
      // title is. With only a row title it is the row variable, and the second column then gets
      // the opposite flag. Replot uses the flag to decide which column goes on the x axis.
      if (!asColumnTitle.empty() || asRowTitle.empty())
        columns_[0] = {asColumnTitle, aeColumnUnitsClass, false};
      else
        columns_[0] = {asRowTitle, aeRowUnitsClass, true};
      columns_[1] = {text(0), number(1), !columns_[0].isRowVariable};
      rowPercent_ = false;
      // For XY tables the two flags are reused by position: columnPercent_ stands for grid column
      // 0 and valuePercent_ for column 1, which is how PercentPart reads them. There are no row
      // ordinates, so rowPercent_ stays false.
      columnPercent_ = columns_[0].unitsClass == velmora::eUCScalar_percent;
      valuePercent_ = columns_[1].unitsClass == velmora::eUCScalar_percent;
      break;
    case eTableTypeNamedPages:
      cboPageNonEditable_->show();
      labPage_->show();
      labPage_->setBuddy(cboPageNonEditable_);
      cboPageNonEditable_->clear();
      // Each page uses three items: its name, a number kept as the entry's item data, and its
      // units class. Six items therefore give two pages. Entry i of the box, pageNames_[i] and
      // pageClasses_[i] describe the same page, number i + 1 in the table, so the three must be
      // filled together.
      for (std::size_t i = 0; i + 2 < aPageData.size() + 2 && i < aPageData.size(); i += 3) {
        pageNames_.push_back(text(i));
        cboPageNonEditable_->addItem(Q(text(i)), number(i + 1));
        pageClasses_.push_back(number(i + 2));
        if (number(i + 2) == velmora::eUCScalar_percent) valuePercent_ = true;
      }
      break;
    default:
      (type_ == eTableTypeEditablePages ? cboPageEditable_ : cboPageNonEditable_)->show();
      labPage_->show();
      pageLabel_ = text(0);
      valueTitle_ = text(2);
      valueUnits_ = UnitsName(number(3));
      valuePercent_ = number(3) == velmora::eUCScalar_percent;
      labPage_->setText(Q(pageLabel_ + ":"));
      labPage_->setBuddy(VisiblePageBox());
      break;
  }
  // In an XY table element (0, 0) is ordinary data and sits in the first cell below the headers.
  // In the other types that element is not shown in the grid.
  model_->SetCornerEditable(type_ == eTableTypeXY);
}

// Gives nullptr for 2D and XY tables, which have no pages, so callers must test the result unless
// they have already checked IsPaged.
QComboBox* VelmoraGrid::VisiblePageBox() const {
  if (type_ == eTableTypeEditablePages) return cboPageEditable_;
  if (IsPaged(type_)) return cboPageNonEditable_;
  return nullptr;
}

// For named pages the name follows the entry selected in the box, not currentPage_, so the box
// must already be on the new page when the grid is laid out or plotted.
std::string VelmoraGrid::CurrentPageName() const {
  if (type_ == eTableTypeNamedPages) {
    const int i = cboPageNonEditable_->currentIndex();
    return i >= 0 && i < static_cast<int>(pageNames_.size()) ? pageNames_[i] : std::string();
  }
  return valueTitle_;
}

std::string VelmoraGrid::CurrentPageUnits() const {
  if (type_ == eTableTypeNamedPages) {
    const int i = cboPageNonEditable_->currentIndex();
    return i >= 0 && i < static_cast<int>(pageClasses_.size()) ? UnitsName(pageClasses_[i]) : std::string();
  }
  return valueUnits_;
}

// The counts mean different things by type: for XY, rows is the number of data rows; for the
// others, rows and columns leave out the ordinates at index 0. Spans are set last because they are
// worked out from the header texts just written.
void VelmoraGrid::LayOutGrid(int32_t columns, int32_t rows) {
  if (type_ == eTableTypeXY)
    MLibInputForm::GridHeadersSet(*model_, rows, 0, false,
                                  {columns_[0].title, UnitsName(columns_[0].unitsClass), columns_[1].title,
                                   UnitsName(columns_[1].unitsClass)});
  else
    MLibInputForm::Grid2DHeadersSet(*model_, columns, rows, columnTitle_, columnUnits_, rowTitle_, rowUnits_,
                                    CurrentPageName(), CurrentPageUnits());
  ApplySpans();
}

// Merges neighbouring header cells with equal text in the top two rows, starting at column 1. Old
// spans are cleared first, even for XY tables, so none survive from an earlier shape.
void VelmoraGrid::ApplySpans() {
  view_->clearSpans();
  if (type_ == eTableTypeXY) return;
  for (int32_t r = 0; r < std::min<int32_t>(2, model_->Rows()); ++r) {
    int32_t start = 1;
    // Runs one step past the last column so that the final run is closed too. With 5 columns and
    // the same text in columns 1 to 4, c = 2, 3 and 4 continue, and c = 5 sets a span of 5 - 1 = 4
    // columns. A run of one cell gets no span.
    for (int32_t c = 2; c <= model_->Columns(); ++c) {
      // The range test comes first so that Text is not asked for a column beyond the grid.
      if (c < model_->Columns() && model_->Text(r, c) == model_->Text(r, start)) continue;
      if (c - start > 1) view_->setSpan(r, start, 1, c - start);
      start = c;
    }
  }
}

// Fills the grid from table_, with array row r going to grid row r + 2 below the two header rows.
// Edits still only in the grid are overwritten, so ReadBack must have run if they are to be kept.
void VelmoraGrid::ShowTable() {
  if (type_ != eTableTypeXY && type_ != eTableType2D) {
    ShowPage(currentPage_);
    return;
  }
  // While busy_ is set OnCellEdited returns at once, so filling cells neither marks the table
  // edited nor triggers a redraw for each cell.
  busy_ = true;
  model_->SetBulk(true);
  const platform::DoubleArray& t = table_;
  if (type_ == eTableTypeXY) {
    // XY rows count from 0, so an upper bound of 9 means 10 data rows, shown in grid rows 2 to 11.
    const int32_t n = t.Rank() == 2 ? t.UBound(1) + 1 : 0;
    LayOutGrid(2, n);
    if (t.Rank() == 2)
      for (int32_t i = 0; i < n; ++i)
        for (int32_t j = 0; j <= std::min(t.UBound(2), 1); ++j) model_->SetNumber(i + 2, j, t(i, j));
  } else {
    // Here index 0 holds ordinates, so the upper bounds are the body's size: bounds of 3 and 4
    // give 3 rows by 4 columns of values, plus one row and one column of ordinates.
    const int32_t rows = t.Rank() == 2 ? t.UBound(1) : 0, columns = t.Rank() == 2 ? t.UBound(2) : 0;
    LayOutGrid(columns, rows);
    for (int32_t c = 0; c <= columns; ++c)
      for (int32_t r = 0; r <= rows; ++r)
        if (r != 0 || c != 0) model_->SetNumber(r + 2, c, t(r, c));
  }
  model_->SetBulk(false);
  model_->MarkClean();
  busy_ = false;
  // Must follow the filling, because Replot reads its points from the grid model and not from
  // table_.
  AfterShow();
}

// A page outside the table's third dimension, such as the -1 left by an empty page box, gets its
// headers laid out but no numbers written.
void VelmoraGrid::ShowPage(int32_t page) {
  busy_ = true;
  model_->SetBulk(true);
  const platform::DoubleArray& t = table_;
  const int32_t rows = t.Rank() == 3 ? t.UBound(1) : 0, columns = t.Rank() == 3 ? t.UBound(2) : 0;
  LayOutGrid(columns, rows);
  if (t.Rank() == 3 && page >= t.LBound(3) && page <= t.UBound(3))
    for (int32_t c = 0; c <= columns; ++c)
      for (int32_t r = 0; r <= rows; ++r)
        if (r != 0 || c != 0) model_->SetNumber(r + 2, c, t(r, c, page));
  model_->SetBulk(false);
  model_->MarkClean();
  busy_ = false;
  AfterShow();
}

// Named pages count from 1, so entry 0 is page 1; their item data hold another number from Init
// and must not be used as a page. The other types read the page number FillPageBox stored with the
// entry. -1 means there is no such entry.
int32_t VelmoraGrid::PageOfEntry(int index) const {
  const QComboBox* box = VisiblePageBox();
  if (box == nullptr || index < 0 || index >= box->count()) return -1;
  if (type_ == eTableTypeNamedPages) return index + 1;
  return box->itemData(index).toInt();
}

// Makes one entry per page and moves to the first page, so a caller that wants to stay on another
// page must select it again, as ResizeTable does. Named pages are left alone because Init fills
// their list.
void VelmoraGrid::FillPageBox() {
  QComboBox* box = VisiblePageBox();
  if (box == nullptr || type_ == eTableTypeNamedPages) return;
  busy_ = true;
  box->clear();
  // Without a 3-D table the last page lies below the first, so the loop adds nothing and
  // currentPage_ becomes -1.
  const int32_t last = table_.Rank() == 3 ? table_.UBound(3) : firstPage_ - 1;
  for (int32_t p = firstPage_; p <= last; ++p) {
    const bool numbered = type_ == eTableTypeEditablePages;
    const QString shown = numbered ? Q(velmora::ShownNumberText(table_(0, 0, p), velmora::kSignificantDecimals))
                                   : QString::number(p);
    box->addItem(shown, p);
    box->setItemData(box->count() - 1, shown, kShownTextRole);
    box->setItemData(box->count() - 1, numbered ? Q(platform::NumberText(table_(0, 0, p))) : shown, kHeldTextRole);
  }
  box->setCurrentIndex(box->count() > 0 ? 0 : -1);
  currentPage_ = box->count() > 0 ? firstPage_ : -1;
  busy_ = false;
}

// Keeps two copies: table_ in the scale shown and edited, exact_ with the numbers as given. A
// percent element of 0.25 becomes 25 in table_ and stays 0.25 in exact_. With abNoPercentFix the
// input is already in the shown scale, so 25 stays 25 and its exact_ element becomes NaN;
// DataTableGet(false) then gives 25 * 0.01.
void VelmoraGrid::DataTableLet(const platform::DoubleArray& arDataTable, bool abNoPercentFix) {
  table_ = arDataTable;
  exact_ = arDataTable;
  ForEachElement(table_, [&](int32_t r, int32_t c, int32_t p) {
    if (!PercentPart(r, c, p)) return;
    if (abNoPercentFix)
      Element(exact_, r, c, p) = kNaN;
    else
      Element(table_, r, c, p) *= 100;
  });
  edited_ = false;
  if (type_ == eTableTypeNamedPages) {
    if (cboPageNonEditable_->currentIndex() < 0 && cboPageNonEditable_->count() > 0) {
      busy_ = true;
      cboPageNonEditable_->setCurrentIndex(0);
      busy_ = false;
      currentPage_ = 1;
    } else {
      // An entry already selected is kept, so loading new data shows the same page: entry 2 gives
      // page 3.
      currentPage_ = cboPageNonEditable_->currentIndex() + 1;
    }
    ShowPage(currentPage_);
  } else if (IsPaged(type_)) {
    FillPageBox();
    ShowPage(currentPage_);
  } else {
    ShowTable();
  }
}

// Tells whether an element is shown as a percentage. Row ordinates (column 0), column ordinates
// (row 0) and values each have their own flag. The corner (0, 0) holds the page ordinate in a
// paged table and is never scaled. XY tables have no ordinates, so there the column alone decides.
bool VelmoraGrid::PercentPart(int32_t r, int32_t c, int32_t page) const {
  if (type_ == eTableTypeXY) return c == 0 ? columnPercent_ : valuePercent_;
  if (r >= 1 && c == 0) return rowPercent_;
  if (r == 0 && c >= 1) return columnPercent_;
  if (r >= 1 && c >= 1) {
    // Each named page has its own units class, so the same cell may be scaled on one page and not
    // on another. Page 1 uses pageClasses_[0], and a page without a class is not scaled.
    if (type_ == eTableTypeNamedPages)
      return page >= 1 && page <= static_cast<int32_t>(pageClasses_.size()) &&
             pageClasses_[page - 1] == velmora::eUCScalar_percent;
    return valuePercent_;
  }
  return false;
}

// Brings the grid's edits into table_. It works on the page named by currentPage_, so it must run
// before currentPage_ changes, before the arrays are handed out, and before the grid is filled
// again.
void VelmoraGrid::ReadBack() {
  platform::DoubleArray& t = table_;
  const auto take = [&](int32_t gr, int32_t gc, int32_t r, int32_t c, int32_t p) {
    // Elements beyond the grid keep their old numbers, which matters after pasting a block smaller
    // than the table's least shape.
    if (gr >= model_->Rows() || gc >= model_->Columns()) return;
    const GridModel::Cell& cell = model_->At(gr, gc);
    // An unchanged cell leaves exact_ alone, so its original number is returned bit for bit.
    // Scaling there and back could alter it: in doubles 0.07 * 100 is 7.000000000000001, not 7.
    if (cell.hasValue && cell.value == Element(t, r, c, p)) return;
    Element(t, r, c, p) = model_->Number(gr, gc);
    Element(exact_, r, c, p) = kNaN;
  };
  if (type_ == eTableTypeXY) {
    if (t.Rank() != 2) return;
    for (int32_t i = 0; i <= t.UBound(1); ++i)
      for (int32_t j = 0; j <= t.UBound(2); ++j) take(i + 2, j, i, j, 0);
  } else if (type_ == eTableType2D) {
    if (t.Rank() != 2) return;
    for (int32_t c = 0; c <= t.UBound(2); ++c)
      for (int32_t r = 0; r <= t.UBound(1); ++r) take(r + 2, c, r, c, 0);
  } else {
    // Only one page is in the grid, so only its values are read; values on the other pages stay as
    // they are in table_. With no valid page nothing is read, not even the page box.
    const int32_t p = currentPage_;
    if (t.Rank() != 3 || p < firstPage_ || p > t.UBound(3)) return;
    for (int32_t c = 1; c <= t.UBound(2); ++c)
      for (int32_t r = 1; r <= t.UBound(1); ++r) take(r + 2, c, r, c, p);
    // Ordinates: the current page's from the grid, then the same on every page.
    for (int32_t r = 1; r <= t.UBound(1); ++r) take(r + 2, 0, r, 0, p);
    for (int32_t c = 1; c <= t.UBound(2); ++c) take(2, c, 0, c, p);
    for (int32_t q = firstPage_; q <= t.UBound(3); ++q) {
      if (q == p) continue;
      // exact_ is copied along with table_. Otherwise DataTableGet would still find the other
      // pages' old exact ordinates and return those instead of the edited one.
      for (int32_t r = 1; r <= t.UBound(1); ++r) t(r, 0, q) = t(r, 0, p), exact_(r, 0, q) = exact_(r, 0, p);
      for (int32_t c = 1; c <= t.UBound(2); ++c) t(0, c, q) = t(0, c, p), exact_(0, c, q) = exact_(0, c, p);
    }
    // Page ordinates from the page box.
    const QComboBox* box = VisiblePageBox();
    for (int i = 0; box != nullptr && i < box->count(); ++i) {
      const int32_t q = PageOfEntry(i);
      if (q < t.LBound(3) || q > t.UBound(3)) continue;
      if (type_ == eTableTypeEditablePages) {
        // The entry shows only six significant digits, so reading an unchanged one back would lose
        // the rest of the page ordinate.
        if (box->itemText(i) == box->itemData(i, kShownTextRole).toString()) continue;
        t(0, 0, q) = Services::ValueToDouble(platform::Variant(box->itemText(i).toStdString()));
        exact_(0, 0, q) = kNaN;
      } else if (type_ == eTableTypeNamedPages) {
        t(0, 0, q) = 0, exact_(0, 0, q) = 0;
      } else {
        // Pages listed by number take that number as their ordinate, replacing whatever the corner
        // element held when the table was loaded.
        t(0, 0, q) = q, exact_(0, 0, q) = q;
      }
    }
  }
}

// Returns a copy with pending grid edits included. With abNoPercentFix the numbers stay in the
// shown scale. Otherwise an untouched element returns its exact original, and a changed percent
// element is divided back: 30 typed in the grid returns as 30 * 0.01.
platform::DoubleArray VelmoraGrid::DataTableGet(bool abNoPercentFix) {
  ReadBack();
  platform::DoubleArray result = table_;
  if (abNoPercentFix) return result;
  ForEachElement(result, [&](int32_t r, int32_t c, int32_t p) {
    const double exact = Element(exact_, r, c, p);
    if (!std::isnan(exact))
      Element(result, r, c, p) = exact;
    else if (PercentPart(r, c, p))
      Element(result, r, c, p) *= 0.01;
  });
  return result;
}

// Ends every fill and every cell edit, so PageChanged is also raised when only a cell changed and
// the page did not. Unpaged tables report page 0 with an empty text.
void VelmoraGrid::AfterShow() {
  Replot(plotRows_);
  view_->resizeColumnsToContents();
  const QComboBox* box = VisiblePageBox();
  const int32_t page = IsPaged(type_) ? currentPage_ : 0;
  PageChanged.Raise(page, box != nullptr ? box->currentText().toStdString() : std::string());
}

void VelmoraGrid::Replot(bool abPlotRows) {
  if (chart_ == nullptr) return;
  const GridModel& m = *model_;
  std::vector<TableChart::Series> series;
  QString p, q;
  if (type_ == eTableTypeXY) {
    // Picks the axes by the flag set in Init: when column 0 holds the row variable it becomes x
    // and column 1 becomes y; otherwise they swap.
    const int32_t y = columns_[0].isRowVariable ? 1 : 0, x = 1 - y;
    const int32_t n = m.NumericRowCount(1);
    if (n == 1) {
      series.push_back({{QPointF(0, 0)}, QColor()});
    } else if (n > 1) {
      TableChart::Series s;
      for (int32_t r = 2; r < 2 + n && r < m.Rows(); ++r) s.points.emplace_back(m.Number(r, x), m.Number(r, y));
      series.push_back(std::move(s));
    }
    p = Q(columns_[x].title);
    q = Q(columns_[y].title);
  } else {
    const int32_t hr = m.FixedRows(), hc = m.FixedColumns();
    // One is taken off each count for the ordinate. A body of 3 rows by 4 columns gives nx = 4 and
    // ny = 3: plotting rows makes 3 series of 4 points, plotting columns makes 4 series of 3
    // points.
    const int32_t nx = std::max(m.NumericColumnCount(hr + 1) - 1, 0);
    const int32_t ny = std::max(m.NumericRowCount(1) - 1, 0);
    // A line needs at least two points, and there must be at least one line. Otherwise the series
    // list stays empty and the chart is given no curves.
    const bool empty = abPlotRows ? (nx < 2 || ny < 1) : (ny < 2 || nx < 1);
    if (!empty) {
      if (abPlotRows) {
        for (int32_t i = 1; i <= ny; ++i) {
          TableChart::Series s;
          for (int32_t c = hc + 1; c <= hc + nx; ++c) s.points.emplace_back(m.Number(hr, c), m.Number(hr + i, c));
          series.push_back(std::move(s));
        }
      } else {
        for (int32_t i = 1; i <= nx; ++i) {
          TableChart::Series s;
          for (int32_t r = hr + 1; r <= hr + ny; ++r) s.points.emplace_back(m.Number(r, 0), m.Number(r, i));
          series.push_back(std::move(s));
        }
      }
    }
    p = Q(abPlotRows ? columnTitle_ : rowTitle_);
    q = Q(CurrentPageName());
  }
  chart_->SetSeries(std::move(series));
  chart_->SetTitles(q + " v. " + p, p, q);
  // Recolour reads plotRows_ and the chart's series, so both must be set before it is called.
  plotRows_ = abPlotRows;
  Recolour();
}

// Gives the numbers in the grid the colour of the curve they belong to, by row or by column to
// match the plot. Colours are first reset in every body cell, so none remain from the previous
// plot.
void VelmoraGrid::Recolour() {
  if (chart_ == nullptr) return;
  GridModel& m = *model_;
  for (int32_t r = m.FixedRows(); r < m.Rows(); ++r)
    for (int32_t c = 0; c < m.Columns(); ++c) m.At(r, c).foreground = QColor();
  const bool rows = type_ == eTableTypeXY ? false : plotRows_;
  const int32_t first = 1, offset = type_ == eTableTypeXY ? 0 : 1;
  const int32_t hr = m.FixedRows(), hc = m.FixedColumns();
  // Limited by the series as well as by the grid, since columns or rows without numbers have no
  // curve: with 4 value columns but 3 series, only 3 columns are coloured.
  const int32_t d = std::min<int32_t>(rows ? m.Rows() - 1 : m.Columns() - 1,
                                      static_cast<int32_t>(chart_->AllSeries().size()));
  if (m.Rows() - hr > 1) {
    for (int32_t i = 1; i <= d; ++i) {
      const QColor colour = chart_->SeriesColour(static_cast<std::size_t>(i - 1));
      if (rows) {
        if (hr + i >= m.Rows()) break;
        for (int32_t c = hc + 1; c < m.Columns(); ++c) m.At(hr + i, c).foreground = colour;
      } else {
        const int32_t c = first + i - 1;
        if (c >= m.Columns()) break;
        for (int32_t r = hr + offset; r < m.Rows(); ++r) m.At(r, c).foreground = colour;
      }
    }
  }
  // The colours were written straight into the cells, so the view has to be told to repaint; one
  // signal covers the whole grid.
  if (m.Rows() > 0 && m.Columns() > 0) emit m.dataChanged(m.index(0, 0), m.index(m.Rows() - 1, m.Columns() - 1));
}

// With a block selected, one entry is copied to every editable selected cell below the block's top
// row, in all its columns. For rows 2 to 5 and an entry in row 2, rows 3, 4 and 5 take the text.
// If the entry is made in row 4, row 2 keeps its own. An entry outside the selection fills
// nothing.
void VelmoraGrid::OnCellEdited(int row, int column) {
  if (busy_) return;
  edited_ = true;
  // One entry fills the selected block below its first row.
  if (QItemSelectionModel* selection = view_->selectionModel()) {
    const QModelIndexList selected = selection->selectedIndexes();
    int top = row;
    bool inside = false;
    for (const QModelIndex& i : selected) {
      top = std::min(top, i.row());
      if (i.row() == row && i.column() == column) inside = true;
    }
    if (inside) {
      const QString text = model_->Text(row, column);
      // SetText would otherwise come back into this method for each cell it fills.
      busy_ = true;
      for (const QModelIndex& i : selected)
        if (i.row() > top && (model_->flags(i) & Qt::ItemIsEditable)) model_->SetText(i.row(), i.column(), text);
      busy_ = false;
    }
  }
  AfterShow();
}

bool VelmoraGrid::eventFilter(QObject* watched, QEvent* event) {
  // The editable page box shows its entry rounded; while it has the focus an entry not yet changed reads at
  // full precision, so that an edit starts from the number itself. Left unchanged, it shows rounded again.
  QLineEdit* line = cboPageEditable_->lineEdit();
  if ((watched == cboPageEditable_ || watched == line) && type_ == eTableTypeEditablePages &&
      (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
    const int i = cboPageEditable_->currentIndex();
    if (i >= 0 && cboPageEditable_->itemText(i) == cboPageEditable_->itemData(i, kShownTextRole).toString()) {
      const QString shown = cboPageEditable_->itemText(i);
      const QString held = cboPageEditable_->itemData(i, kHeldTextRole).toString();
      // Only the line's text is swapped; the entry's own text stays the rounded one. Looking at an
      // entry and leaving it therefore does not count as a change in ReadBack.
      if (event->type() == QEvent::FocusIn && line->text() == shown)
        line->setText(held);
      else if (event->type() == QEvent::FocusOut && line->text() == held)
        line->setText(shown);
    }
  }
  return QWidget::eventFilter(watched, event);
}

// Setting the index in code does not emit the activated signal the page switch is connected to, so
// the handler is called directly. An index out of range is ignored.
void VelmoraGrid::SelectPage(int32_t pageIndex) {
  QComboBox* box = VisiblePageBox();
  if (box == nullptr || pageIndex < 0 || pageIndex >= box->count()) return;
  box->setCurrentIndex(pageIndex);
  OnPageActivated(pageIndex);
}

// Choosing the page already shown does nothing. Otherwise the old page's edits are read back while
// currentPage_ still names it. If that fails, currentPage_ still matches the numbers in the grid.
void VelmoraGrid::OnPageActivated(int index) {
  if (busy_) return;
  const int32_t page = PageOfEntry(index);
  if (page < 0 || page == currentPage_) return;
  try {
    ReadBack();
    currentPage_ = page;
    ShowPage(page);
  } catch (const platform::Error& e) {
    env_.messages.MessageShow(ProcedureReport(e, "PageChange of User Control VelmoraGrid"), 0, "");
  }
}

void VelmoraGrid::PageCopy() {
  try {
    platform::CMousePointer pointer;
    pointer.SetPointer(platform::pointer::kHourglass);
    env_.windows.SetClipboardText(model_->DataClipText());
  } catch (...) {
    const platform::Error e = platform::CurrentError();
    env_.messages.MessageShow("There was an error copying data.\r\rError was: " + e.Description(), 48, "");
  }
}

// The block goes into the grid first; the arrays are then resized to the grid's new shape and
// filled by ReadBack. busy_ stays set throughout, so the pasted cells do not start OnCellEdited.
void VelmoraGrid::PagePaste() {
  busy_ = true;
  const int answer = env_.messages.MessageShow(
      "This will paste data from the Windows Clipboard into the table.\rAny current data will be cleared.\r\rProceed?",
      4 + 48, "");
  // Taken before anything changes, so that a failure in parsing, resizing or reading back can
  // restore both arrays together.
  const platform::DoubleArray tableBefore = table_, exactBefore = exact_;
  try {
    if (answer == 6) {
      platform::CMousePointer pointer;
      pointer.SetPointer(platform::pointer::kHourglass);
      // All pages share one shape, so the cell limit is divided among them: with 5 pages the block
      // may hold a fifth of kMaxTableCells.
      const int64_t pages = IsPaged(type_) && table_.Rank() == 3 ? table_.Count(3) : 1;
      const ClipBlock block = ParseClipText(env_.windows.ClipboardText(), kMaxTableCells / std::max<int64_t>(pages, 1));
      model_->PasteBlock(block, type_ != eTableTypeXY);
      ApplySpans();
      edited_ = true;
    }
    const GridModel& m = *model_;
    const TableCounts counts = CountsOf(table_, type_);
    // Header and ordinate lines are taken off the grid's size, with at least 1 left. A grid of 12
    // rows by 5 columns gives 10 by 5 for XY, which has two header rows, and 9 by 4 for the
    // others, which also have an ordinate row and column. The page count is kept.
    if (type_ == eTableTypeXY)
      table_ = ResizeTableArray(table_, type_, std::max(m.Rows() - 2, 1), std::max(m.Columns(), 1), 0);
    else if (type_ == eTableType2D)
      table_ = ResizeTableArray(table_, type_, std::max(m.Rows() - 3, 1), std::max(m.Columns() - 1, 1), 0);
    else
      table_ = ResizeTableArray(table_, type_, std::max(m.Rows() - 3, 1), std::max(m.Columns() - 1, 1),
                                std::max(counts.pages, 1));
    // exact_ is sized from the table actually obtained, not from the grid, because ReadBack writes
    // both arrays with the same indices and their shapes must agree.
    const TableCounts now = CountsOf(table_, type_);
    exact_ = ResizeTableArray(exactBefore, type_, now.rows, now.columns, std::max(now.pages, 1));
    ReadBack();
  } catch (...) {
    const platform::Error e = platform::CurrentError();
    table_ = tableBefore;
    exact_ = exactBefore;
    busy_ = false;
    env_.messages.MessageShow("There was an error pasting data.\r\rError was: " + e.Description(), 48, "");
    return;
  }
  busy_ = false;
  // The grid takes the table's shape again (a block smaller than the table's least shape leaves it so).
  if (IsPaged(type_))
    ShowPage(currentPage_);
  else
    ShowTable();
  view_->setCurrentIndex(model_->index(model_->FixedRows(), model_->FixedColumns()));
  view_->setFocus();
}

void VelmoraGrid::ResizeTable() {
  try {
    // The dialog works on table_, so edits still only in the grid must be taken over first.
    ReadBack();
    frmResizeTable dialog(env_, this);
    std::string rowName = rowTitle_, columnName = columnTitle_, pageName;
    if (type_ == eTableTypeXY)
      rowName = "table", columnName.clear();
    else if (type_ != eTableType2D && type_ != eTableTypeNamedPages)
      pageName = pageLabel_;
    dialog.Raise(table_, "", rowName, columnName, pageName, type_);
    if (dialog.Cancelled()) return;
    const platform::DoubleArray resized = dialog.ResizedTable();
    const TableCounts counts = CountsOf(resized, type_);
    exact_ = ResizeTableArray(exact_, type_, counts.rows, counts.columns, std::max(counts.pages, 1));
    // Compared before table_ is replaced, so confirming the dialog without a change does not mark
    // the table edited.
    if (!(resized == table_)) edited_ = true;
    table_ = resized;
    if (IsPaged(type_)) {
      if (type_ != eTableTypeNamedPages) {
        // FillPageBox returns to the first page, so the page shown before is selected again if it
        // still exists. Entries start at firstPage_: with a first page of 1, page 3 is entry 2.
        const int32_t keep = currentPage_;
        FillPageBox();
        if (keep >= firstPage_ && keep <= table_.UBound(3)) {
          VisiblePageBox()->setCurrentIndex(keep - firstPage_);
          currentPage_ = keep;
        }
      }
      ShowPage(currentPage_);
    } else {
      ShowTable();
    }
  } catch (...) {
    const platform::Error e = platform::CurrentError();
    env_.messages.MessageShow(ProcedureReport(e, "ResizeTable of User Control VelmoraGrid3D"), 0, "");
  }
}

// The page lists follow the cells, so the user cannot switch pages while the control is disabled;
// SelectPage still can.
void VelmoraGrid::SetEnabled(bool enabled) {
  enabled_ = enabled;
  model_->SetEditable(enabled);
  cboPageEditable_->setEnabled(enabled);
  cboPageNonEditable_->setEnabled(enabled);
}

void VelmoraGrid::AdjustPageCombo(int32_t anLeft, int32_t anWidth) {
  // Laid out beside its label, the list keeps at least the width given (and what its entries need).
  (void)anLeft;
  if (QComboBox* box = VisiblePageBox()) box->setMinimumWidth(anWidth / kTwips);
}

void VelmoraGrid::AdjustPageLabel(int32_t anLeft, const std::string& asCaption, bool abBold) {
  // The left margin belongs to the whole row, so the page list moves along with its label.
  pageRow_->setContentsMargins(anLeft / kTwips, 0, 0, 0);
  labPage_->setText(Q(asCaption));
  labPage_->setBuddy(VisiblePageBox());  // the caption's access key reaches the list
  QFont font = labPage_->font();
  font.setBold(abBold);
  labPage_->setFont(font);
}

// Reads the non-editable list whatever the table type; the result is empty when that list has no
// current entry.
std::string VelmoraGrid::CurrentBodyName() const { return cboPageNonEditable_->currentText().toStdString(); }

// Taken from the grid and not from table_, so a paged table gives only the page shown.
std::string VelmoraGrid::TableCsv() const { return model_->CsvText(); }

}  // namespace velmoraui::editors
