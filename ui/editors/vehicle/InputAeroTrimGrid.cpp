// The trim grid control and its resize dialog.
#include "editors/vehicle/InputAeroTrimGrid.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

#include "editors/framework/EditorEnvironment.h"
#include "editors/framework/NumberBox.h"
#include "editors/framework/PropertyForm.h"
#include "editors/vehicle/AeroTrimGridModel.h"
#include "foundation/ComponentFields.h"
#include "platform/Variant.h"
#include "shell/MMessage.h"
#include "shell/Services.h"
#include "shell/widgets/WindowServices.h"
#include "vehicle/AeroTrimSet.h"

namespace velmoraui::editors {

namespace {
/// The least width of the rear item columns together [twips, 15 to the pixel].
constexpr int kLeastRearWidth = 1400 / 15;

/// A line of a caption and its box at the foot of a grid layout on a frame.
template <class Box>
Box* BoxLine(QGridLayout& lines, QWidget* frame, const char* caption, const char* name) {
  // The row count is read before anything is added, so that label and box land in the same new
  // row. Two adds that each asked for the count would put them in different rows.
  const int line = lines.rowCount();
  auto* label = new QLabel(caption, frame);
  auto* box = new Box(frame);
  box->setObjectName(name);
  // The buddy makes the caption's mnemonic, such as Alt+F in "Cz&f:", move the focus to the box.
  label->setBuddy(box);
  lines.addWidget(label, line, 0);
  lines.addWidget(box, line, 1);
  return box;
}
}  // namespace

// The boxes for edit mode are built once, whatever mode follows; a later change of mode only shows
// or hides the panel that holds them. Child widgets and the model are owned through their Qt
// parents.
InputAeroTrimGrid::InputAeroTrimGrid(EditorEnvironment& env, QWidget* parent)
    : QWidget(parent), env_(env), model_(new AeroTrimGridModel(this)), grid_(new QTableView(this)) {
  setObjectName("InputAeroTrimGrid");
  grid_->setObjectName("grdAeroGrid");
  grid_->setModel(model_);
  grid_->horizontalHeader()->hide();
  grid_->verticalHeader()->hide();
  // The current cell shows in its own colour, not in the selection highlight.
  grid_->setSelectionMode(QAbstractItemView::NoSelection);
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);

  // The grid, and in edit mode the current cell's values, availability and names beside it.
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(grid_, 1);
  detail_ = new QWidget(this);
  auto* detail = new QVBoxLayout(detail_);
  detail->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(detail_);
  fraAeroValue_ = new QGroupBox(detail_);
  fraAeroValue_->setObjectName("fraAeroValue");
  auto* values = new QGridLayout(fraAeroValue_);
  txtCzf_ = BoxLine<NumberBox>(*values, fraAeroValue_, "Cz&f:", "txtCzf");
  txtCzr_ = BoxLine<NumberBox>(*values, fraAeroValue_, "Cz&r:", "txtCzr");
  txtCx_ = BoxLine<NumberBox>(*values, fraAeroValue_, "C&x:", "txtCx");
  // textChanged also fires when code sets the text, so CurrentItemStore relies on loading_ to tell
  // filling a box from typing into it.
  for (NumberBox* box : {txtCzf_, txtCzr_, txtCx_})
    connect(box, &QLineEdit::textChanged, this, [this] { CurrentItemStore(); });
  detail->addWidget(fraAeroValue_);
  chkAvailable_ = new QCheckBox("Item Is &Available", detail_);
  chkAvailable_->setObjectName("chkAvailable");
  // clicked comes from the user and not from setChecked, so showing an item does not lead back
  // here. The tick is stored first, because CurrentItemShow then reads the item to lock or unlock
  // the value boxes.
  connect(chkAvailable_, &QCheckBox::clicked, this, [this] {
    CurrentItemStore();
    CurrentItemShow();
  });
  detail->addWidget(chkAvailable_);
  fraName_ = new QGroupBox("Item Name", detail_);
  auto* names = new QGridLayout(fraName_);
  txtAeroGridFrontItemName_ = BoxLine<QLineEdit>(*names, fraName_, "Fr&ont name:", "txtAeroGridFrontItemName");
  txtAeroGridRearItemName_ = BoxLine<QLineEdit>(*names, fraName_, "R&ear name:", "txtAeroGridRearItemName");
  detail->addWidget(fraName_);
  detail->addStretch(1);
  // The name belongs to the whole row of the current cell, not to the cell alone. Grid rows 0 and
  // 1 are headings and names count from 1, so a cell in row 2 renames front item 1 and one in row
  // 4 renames front item 3.
  connect(txtAeroGridFrontItemName_, &QLineEdit::textChanged, this, [this](const QString& text) {
    if (loading_ || !model_->IsDataCell(model_->CurrentRow(), model_->CurrentColumn())) return;
    model_->SetFrontName(model_->CurrentRow() - 1, text.toStdString());
    // A longer or shorter name changes the width its column needs, so the widths are worked out
    // again at each keystroke.
    SpansAndWidths();
  });
  // The same holds across the columns: a cell in column 3 renames rear item 2.
  connect(txtAeroGridRearItemName_, &QLineEdit::textChanged, this, [this](const QString& text) {
    if (loading_ || !model_->IsDataCell(model_->CurrentRow(), model_->CurrentColumn())) return;
    model_->SetRearName(model_->CurrentColumn() - 1, text.toStdString());
    SpansAndWidths();
  });

  // The selection model belongs to the model set on the view, so this connection has to follow
  // setModel. A heading cell is passed over: the model keeps its last data cell as the current
  // one, and the boxes go on editing that.
  connect(grid_->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& current) {
    if (!model_->IsDataCell(current.row(), current.column())) return;
    model_->SetCurrent(current.row(), current.column());
    CurrentItemShow();
  });
  connect(model_, &AeroTrimGridModel::cellTicked, this, [this](int row, int column) { OnCellTicked(row, column); });
  // A refused tick still makes its cell current, but SelectionChanged is not raised because
  // nothing was switched.
  connect(model_, &AeroTrimGridModel::tickRefused, this, [this](int row, int column) { SetCurrentCell(row, column); });
  // This comes last because it shows or hides detail_, which must exist by then.
  Initialise(eTrimGridEdit);
}

InputAeroTrimGrid::~InputAeroTrimGrid() = default;

void InputAeroTrimGrid::Initialise(int32_t aeGridMode) {
  // A code other than eTrimGridSelection counts as edit mode, so mode_ holds one of two values
  // from here on.
  mode_ = aeGridMode == eTrimGridSelection ? eTrimGridSelection : eTrimGridEdit;
  model_->SetMode(mode_);
  // In selection mode the grid fills the control.
  SetShown(*detail_, mode_ == eTrimGridEdit);
}

// Merges the heading cells and sets the widths. With 3 front and 4 rear items the corner covers
// rows 0-1 and columns 0-1, the rear heading covers columns 2-5 of row 0, and the front heading
// covers rows 2-4 of column 0. Old spans are cleared first, as the counts may have shrunk.
void InputAeroTrimGrid::SpansAndWidths() {
  const int32_t nF = model_->FrontCount(), nR = model_->RearCount();
  grid_->clearSpans();
  grid_->setSpan(0, 0, 2, 2);
  // A heading over a single item needs no merging, hence the test for more than one.
  if (nR > 1) grid_->setSpan(0, 2, 1, nR);
  if (nF > 1) grid_->setSpan(2, 0, nF, 1);
  grid_->resizeColumnsToContents();
  if (nR > 0) {
    // The least width is shared among the rear items: 1400 / 15 gives 93 pixels, so 4 rear items
    // get at least 23 each. The test above keeps the division away from zero. The limit is applied
    // to the two heading columns as well, and wider columns keep their width.
    const int least = kLeastRearWidth / nR;
    for (int c = 0; c < model_->columnCount(); ++c) grid_->setColumnWidth(c, std::max(grid_->columnWidth(c), least));
  }
}

// Loading runs under loading_, so signals raised meanwhile neither store nor show anything. The
// flag must be down before the first cell is made current, since CurrentItemShow returns at once
// while it is set.
void InputAeroTrimGrid::TrimGridDataGet(velmora::AeroTrimSet& aoEditObject) {
  loading_ = true;
  model_->Load(aoEditObject);
  Initialise(mode_);
  SpansAndWidths();
  loading_ = false;
  if (model_->FrontCount() > 0 && model_->RearCount() > 0) {
    SetCurrentCell(2, 2);
  } else {
    // Without front or rear items there is no cell to edit, so the values and the availability are
    // locked. CurrentItemShow unlocks them when an item is shown again.
    txtAeroGridFrontItemName_->setEnabled(true);
    txtAeroGridRearItemName_->setEnabled(true);
    fraAeroValue_->setEnabled(false);
    chkAvailable_->setEnabled(false);
  }
}

void InputAeroTrimGrid::TrimGridDataSet(velmora::AeroTrimSet& aoEditObject) {
  model_->StoreInto(aoEditObject, mode_ == eTrimGridEdit);
}

// Works on the set passed in and leaves the model alone, so the table shows the old grid until
// TrimGridDataGet runs again.
bool InputAeroTrimGrid::TrimGridResize(velmora::AeroTrimSet& aoEditObject) {
  loading_ = true;
  int32_t front = model_->FrontCount(), rear = model_->RearCount();
  const int32_t oldFront = front, oldRear = rear;
  bool changed = false;
  frmResizeAeroTrimGrid dialog(env_, this);
  // Raise has to be called first, because it puts the typed counts into front and rear. Cancel,
  // unchanged counts and a count of 0 or less end without touching the set: a 3 by 4 grid answered
  // with 3 and 4 returns false.
  if (dialog.Raise(front, rear) && (front != oldFront || rear != oldRear) && front > 0 && rear > 0)
    changed = trimgrid::Resize(aoEditObject, front, rear);
  loading_ = false;
  return changed;
}

platform::StringArray InputAeroTrimGrid::TrimGridSelections() const { return model_->Selections(); }

void InputAeroTrimGrid::SetTrimGridSelections(const platform::StringArray& asSelections) {
  model_->ApplySelections(asSelections);
}

// Only the view's current index is moved; its currentChanged signal then updates the model and the
// boxes.
void InputAeroTrimGrid::SetCurrentCell(int32_t row, int32_t column) {
  grid_->setCurrentIndex(model_->index(row, column));
}

// The cell becomes current before the event is raised, so that a subscriber finds the ticked cell
// as the current one.
void InputAeroTrimGrid::OnCellTicked(int row, int column) {
  SetCurrentCell(row, column);
  SelectionChanged.Raise();
}

void InputAeroTrimGrid::CurrentItemShow() {
  if (mode_ != eTrimGridEdit || loading_) return;
  const int32_t row = model_->CurrentRow(), column = model_->CurrentColumn();
  const auto item = model_->Item(row, column);
  if (!item) return;
  txtAeroGridFrontItemName_->setEnabled(true);
  txtAeroGridRearItemName_->setEnabled(true);
  fraAeroValue_->setEnabled(true);
  chkAvailable_->setEnabled(true);
  // Without this guard, setting the first box would fire CurrentItemStore and write the previous
  // cell's remaining numbers into the item now being shown.
  loading_ = true;
  txtAeroGridFrontItemName_->setText(QString::fromStdString(model_->FrontName(row - 1)));
  txtAeroGridRearItemName_->setText(QString::fromStdString(model_->RearName(column - 1)));
  // Six significant digits shown; the boxes give back the exact numbers while left as shown.
  const auto show = [](NumberBox& box, double value) {
    box.SetValueShown(value, QString::fromStdString(velmora::ShownNumberText(value, velmora::kSignificantDecimals)));
  };
  show(*txtCzf_, item->CzF());
  show(*txtCzr_, item->CzR());
  show(*txtCx_, item->Cx());
  chkAvailable_->setChecked(item->IsAvailable());
  // An unavailable item has its numbers locked and greyed, while the check box stays enabled so
  // that it can be made available again.
  fraAeroValue_->setEnabled(item->IsAvailable());
  const QString fill = item->IsAvailable() ? "#ffffff" : "#e0e0e0";
  for (NumberBox* box : {txtCzf_, txtCzr_, txtCx_}) box->setStyleSheet("QLineEdit { background: " + fill + "; }");
  model_->ItemChanged(row, column);
  loading_ = false;
}

// Writes the boxes to the current item, the three values together whichever box changed.
void InputAeroTrimGrid::CurrentItemStore() {
  if (loading_) return;
  const int32_t row = model_->CurrentRow(), column = model_->CurrentColumn();
  const auto item = model_->Item(row, column);
  if (!item) return;
  if (mode_ == eTrimGridSelection) {
    // In selection mode the hidden boxes are ignored and just the tick is taken, for available
    // items.
    if (item->IsAvailable()) item->SetIsSelected(model_->Ticked(row, column));
    return;
  }
  item->SetIsAvailable(chkAvailable_->isChecked());
  // A box left as shown gives back its number exactly.
  item->SetCx(txtCx_->Value());
  item->SetCzF(txtCzf_->Value());
  item->SetCzR(txtCzr_->Value());
  model_->ItemChanged(row, column);
}

// --- frmResizeAeroTrimGrid ---

frmResizeAeroTrimGrid::frmResizeAeroTrimGrid(EditorEnvironment& env, QWidget* parent) : QDialog(parent), env_(env) {
  setObjectName("frmResizeAeroTrimGrid");
  setWindowTitle("Resize Grid");
  // With these flags the title bar carries no close button, which leaves the two buttons and the
  // Escape key as ways out.
  setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  // The two counts on the left, the buttons on the right; the dialog takes the size its texts need.
  auto* layout = new QHBoxLayout(this);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  auto* counts = new QGridLayout;
  txtRowOrdinateCount_ = BoxLine<QLineEdit>(*counts, this, "Number of front items:", "txtRowOrdinateCount");
  txtColOrdinateCount_ = BoxLine<QLineEdit>(*counts, this, "Number of rear items:", "txtColOrdinateCount");
  for (QLineEdit* box : {txtRowOrdinateCount_, txtColOrdinateCount_})
    box->setFixedWidth(box->fontMetrics().horizontalAdvance(QString(6, QLatin1Char('0'))) + 12);
  layout->addLayout(counts);
  auto* buttons = new QVBoxLayout;
  cmdOk_ = new QPushButton("OK", this);
  cmdOk_->setDefault(true);
  cmdCancel_ = new QPushButton("Cancel", this);
  buttons->addWidget(cmdOk_);
  buttons->addWidget(cmdCancel_);
  buttons->addStretch(1);
  layout->addLayout(buttons);
  connect(cmdOk_, &QPushButton::clicked, this, &frmResizeAeroTrimGrid::OkClicked);
  connect(cmdCancel_, &QPushButton::clicked, this, &QDialog::reject);
}

bool frmResizeAeroTrimGrid::Raise(int32_t& anItemCountF, int32_t& anItemCountR) {
  // The flag is cleared at each showing, so an OK from an earlier one cannot count. Leaving other
  // than through OkClicked keeps the caller's counts.
  answered_ = false;
  txtRowOrdinateCount_->setText(QString::number(anItemCountF));
  txtColOrdinateCount_->setText(QString::number(anItemCountR));
  env_.windows.ExecDialog(*this);
  if (!answered_) return false;
  anItemCountF = front_;
  anItemCountR = rear_;
  return true;
}

void frmResizeAeroTrimGrid::OkClicked() {
  const int32_t front = Services::ValueToLong(platform::Variant(txtRowOrdinateCount_->text().toStdString()));
  const int32_t rear = Services::ValueToLong(platform::Variant(txtColOrdinateCount_->text().toStdString()));
  // Counts of 0 or less change nothing; counts a grid cannot hold are refused before anything is made.
  if ((front > 0 && rear > 0) && !trimgrid::CountsAllowed(front, rear)) {
    // Returning without accept() keeps the dialog open with the typed texts, and answered_ stays
    // false.
    env_.messages.MessageShow("A trim grid holds at most " + std::to_string(trimgrid::kMaxCount) +
                                  " front and rear items and " + std::to_string(trimgrid::kMaxItems) + " items in all.",
                              48, "");
    return;
  }
  // Counts of 0 or less also arrive here and close the dialog as an OK: "abc" and 5 give 0 and 5,
  // which TrimGridResize then ignores. The results are set before accept(), since Raise reads them
  // once the dialog has closed.
  front_ = front;
  rear_ = rear;
  answered_ = true;
  accept();
}

}  // namespace velmoraui::editors
