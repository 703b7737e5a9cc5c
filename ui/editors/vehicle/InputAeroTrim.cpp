// The aero trim set editor.
#include "editors/vehicle/InputAeroTrim.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTabWidget>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

#include "editors/framework/EditorEnvironment.h"
#include "editors/framework/FieldText.h"
#include "editors/framework/PropertyForm.h"
#include "editors/framework/frmInput.h"
#include "editors/vehicle/AeroTrimGridModel.h"
#include "editors/vehicle/AeroTrimListModel.h"
#include "editors/vehicle/InputAeroTrimGrid.h"
#include "platform/Error.h"
#include "shell/FileKinds.h"
#include "shell/MMessage.h"
#include "vehicle/AeroTrimSet.h"

namespace velmoraui::editors {

namespace {
// The list's smallest size, given in twips (15 to the pixel).
constexpr int kTwips = 15;
QString Q(const std::string& s) { return QString::fromStdString(s); }
}  // namespace

InputAeroTrim::InputAeroTrim(QWidget* parent) : QWidget(parent) { setObjectName("InputAeroTrim"); }

InputAeroTrim::~InputAeroTrim() = default;

// Runs once, from the first Init, after host_ is set, because the grid is built with the host's
// environment. The widgets and models get Qt parents, which own and delete them; the members are
// plain pointers into that tree.
void InputAeroTrim::Build() {
  EditorEnvironment& env = host_->Environment();
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  tabMain_ = new QTabWidget(this);
  tabMain_->setObjectName("tabMain");
  ShowTabsWhole(*tabMain_);
  layout->addWidget(tabMain_, 1);
  auto* listPage = new QWidget;
  auto* gridPage = new QWidget;
  tabMain_->addTab(listPage, "Trim &List");
  tabMain_->addTab(gridPage, "Trim &Grid");

  // The list with its caption on the left, the item's boxes and buttons on the right.
  auto* listLayout = new QHBoxLayout(listPage);
  auto* listColumn = new QVBoxLayout;
  listLayout->addLayout(listColumn, 1);
  auto* listLabel = new QLabel("C&urrent trim items:", listPage);
  listColumn->addWidget(listLabel);
  // Two row numberings exist from here on: model rows in load order and the proxy's sorted rows,
  // which the view shows. Anything taken from the view has to pass through mapToSource before it
  // reaches model_.
  model_ = new AeroTrimListModel(this);
  sorted_ = new QSortFilterProxyModel(this);
  sorted_->setSourceModel(model_);
  sorted_->setSortCaseSensitivity(Qt::CaseInsensitive);
  // One call is enough: the proxy's dynamic sorting is on by default and keeps the order as the
  // model reports changes.
  sorted_->sort(0, Qt::AscendingOrder);
  lvwTrimCoeffs_ = new QTreeView(listPage);
  lvwTrimCoeffs_->setObjectName("lvwTrimCoeffs");
  lvwTrimCoeffs_->setModel(sorted_);
  lvwTrimCoeffs_->setRootIsDecorated(false);
  lvwTrimCoeffs_->setItemsExpandable(false);
  lvwTrimCoeffs_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  lvwTrimCoeffs_->setSelectionBehavior(QAbstractItemView::SelectRows);
  lvwTrimCoeffs_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // 5160 / 15 gives 344 pixels of width and 3600 / 15 gives 240 of height.
  lvwTrimCoeffs_->setMinimumSize(5160 / kTwips, 3600 / kTwips);
  // With the last section stretched, the width eventFilter gives the last value column would not
  // hold.
  lvwTrimCoeffs_->header()->setStretchLastSection(false);
  lvwTrimCoeffs_->installEventFilter(this);
  listColumn->addWidget(lvwTrimCoeffs_, 1);
  listLabel->setBuddy(lvwTrimCoeffs_);
  // The index comes from the proxy, so its row is already the sorted row that ShowItem expects.
  connect(lvwTrimCoeffs_, &QTreeView::clicked, this, [this](const QModelIndex& index) { ShowItem(index.row()); });

  auto* fraItem = new QGroupBox("Trim Item", listPage);
  auto* item = new QGridLayout(fraItem);
  // Appends one captioned box below the rows so far. A new QGridLayout already counts one row, so
  // the name box lands in row 1, the three values in rows 2 to 4, and the buttons after them in 5
  // and 6.
  const auto row = [fraItem, item](const char* caption, const char* name) {
    const int line = item->rowCount();
    auto* label = new QLabel(caption, fraItem);
    auto* box = new QLineEdit(fraItem);
    box->setObjectName(name);
    label->setBuddy(box);
    item->addWidget(label, line, 0);
    item->addWidget(box, line, 1);
    return box;
  };
  txtTrim_ = row("&Name:", "txtTrim");
  values_[0] = row("Cz&f:", "txtClf");
  values_[1] = row("Cz&r:", "txtClr");
  values_[2] = row("C&x:", "txtCd");
  for (QLineEdit* box : values_) box->setText("0");
  cmdAdd_ = new QPushButton("&Add", fraItem);
  cmdAdd_->setObjectName("cmdAdd");
  cmdDelete_ = new QPushButton("&Delete", fraItem);
  cmdDelete_->setObjectName("cmdDelete");
  item->addWidget(cmdAdd_, item->rowCount(), 1);
  item->addWidget(cmdDelete_, item->rowCount(), 1);
  // The empty row after the last button takes the spare height, which keeps the boxes together at
  // the top.
  item->setRowStretch(item->rowCount(), 1);
  listLayout->addWidget(fraItem);
  connect(cmdAdd_, &QPushButton::clicked, this, &InputAeroTrim::AddClicked);
  connect(cmdDelete_, &QPushButton::clicked, this, &InputAeroTrim::DeleteClicked);

  ucAeroGrid_ = new InputAeroTrimGrid(env, gridPage);
  auto* gridLayout = new QVBoxLayout(gridPage);
  gridLayout->addWidget(ucAeroGrid_);
  // Connected after both pages were added, so adding them does not reach the host. Page 1, the
  // grid, asks for the edit state; going back to the list sets 0 again.
  connect(tabMain_, &QTabWidget::currentChanged, this, [this](int index) {
    if (host_ != nullptr) host_->RefreshUI(index == 1 ? eUIStateEdit : 0);
  });

  auto* descLabel = new QLabel("&Description:", this);
  txtDescription_ = new QPlainTextEdit(this);
  txtDescription_->setObjectName("txtDescription");
  txtDescription_->setFixedHeight(txtDescription_->fontMetrics().lineSpacing() * 4 + 10);
  descLabel->setBuddy(txtDescription_);
  layout->addWidget(descLabel);
  layout->addWidget(txtDescription_);
  built_ = true;
}

bool InputAeroTrim::eventFilter(QObject* watched, QEvent* event) {
  if (watched == lvwTrimCoeffs_ && event->type() == QEvent::Resize) {
    // The item column takes the list's width / 2.1, each value column a sixth.
    const int width = lvwTrimCoeffs_->width();
    // At a width of 344 the name column gets 163 and the three value columns 57 each, 334
    // together. The shares add up to a little less than the whole width, so the columns fit side
    // by side.
    lvwTrimCoeffs_->setColumnWidth(0, static_cast<int>(width / 2.1));
    for (int c = 1; c < 4; ++c) lvwTrimCoeffs_->setColumnWidth(c, width / 6);
  }
  // The resize is only watched, not consumed: the base returns false and the list still handles
  // the event itself.
  return QWidget::eventFilter(watched, event);
}

// Prepares the editor but fills no box; DataGet does that. host_ must be set before Build, which
// reads its environment, and Build must come before the grid and tab calls, which use what it
// creates. On a later call the widgets are kept and only the grid's mode and the front page are
// set again.
void InputAeroTrim::Init(frmInput& aoParent, velmora::DataComponent& aoEditObject) {
  fileSpec_ = FileKindOf<velmora::AeroTrimSet>().editor.fileFilter;
  name_ = "Trim Component";
  EditObjectSet(aoEditObject);
  host_ = &aoParent;
  aoParent.RefreshUI(0);
  loading_ = true;
  if (!built_) Build();
  ucAeroGrid_->Initialise(eTrimGridEdit);
  tabMain_->setCurrentIndex(0);
  loading_ = false;
}

// The editor keeps a bare pointer and does not own the set, which must outlive its use here. An
// object of another type raises error 13 before set_ is assigned.
void InputAeroTrim::EditObjectSet(velmora::DataComponent& aoEditObject) {
  auto* set = dynamic_cast<velmora::AeroTrimSet*>(&aoEditObject);
  if (set == nullptr) platform::Raise(13, "InputAeroTrim.EditObjectSet", "Type mismatch");
  set_ = set;
}

std::unique_ptr<velmora::DataComponent> InputAeroTrim::NewObject() const {
  return std::make_unique<velmora::AeroTrimSet>();
}

// For model rows Wing, Flap the list shows Flap first, so ListRow(0) is 1. A row outside the list
// gives an invalid index and so -1.
int InputAeroTrim::ListRow(int sortedRow) const { return sorted_->mapToSource(sorted_->index(sortedRow, 0)).row(); }

int InputAeroTrim::ListCount() const { return sorted_->rowCount(); }

// Replaces the selection but leaves the current index alone, so AddClicked moves that itself.
void InputAeroTrim::SelectRows(const std::vector<int>& sortedRows) {
  QItemSelectionModel& selection = *lvwTrimCoeffs_->selectionModel();
  selection.clearSelection();
  for (int row : sortedRows)
    selection.select(sorted_->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

bool InputAeroTrim::DataGet() {
  loading_ = true;
  // Kept for DataSet, which writes the description only if the box differs from this text.
  shownDescription_ = set_->Description();
  txtDescription_->setPlainText(Q(shownDescription_));
  model_->Load(*set_);
  // The list now equals the set's own, so DataSet leaves the stored order alone until an item is
  // added or deleted.
  listEdited_ = false;
  const std::vector<std::string> repeated = model_->RepeatedNames();
  if (!repeated.empty()) {
    // Every item is listed; the repeated names are named so that the user can tell them apart.
    std::string names;
    // Two items named Flap add one indented line, a tab, Flap and a carriage return.
    for (const std::string& name : repeated) names += "\t" + name + "\r";
    host_->Environment().messages.MessageShow(
        "The trim list holds more than one item of each of these names:\r" + names +
            "\rEvery item is kept. Delete the ones not wanted or add them again under names of their own.",
        48, "");
  }
  // An empty list selects nothing and leaves the item boxes as they were.
  if (ListCount() > 0) {
    SelectRows({0});
    ShowItem(0);
  }
  ucAeroGrid_->TrimGridDataGet(*set_);
  loading_ = false;
  return true;
}

// Writes straight into the edited set: description, list, then grid. An exception from any step is
// turned into false and does not leave this method.
bool InputAeroTrim::DataSet() {
  try {
    velmora::AeroTrimSet& s = *set_;
    const std::string description = txtDescription_->toPlainText().toStdString();
    if (description != shownDescription_) s.SetDescription(description);
    // The list is written when it was edited, in its sorted order; left alone it keeps the file's order.
    if (listEdited_) {
      // Collects model rows in shown order: Wing, Flap in the model gives 1, 0.
      std::vector<int> rows;
      for (int k = 0; k < ListCount(); ++k) rows.push_back(ListRow(k));
      s.SetTrimListItems(model_->Items(rows));
    }
    ucAeroGrid_->TrimGridDataSet(s);
    // Comes last, when the list and the grid are both in the set.
    s.Refresh();
    return true;
  } catch (...) {
    return false;
  }
}

// Only resets the host's UI state; it reloads no box. Before Init there is no host and it does
// nothing.
void InputAeroTrim::Refresh() {
  if (host_ != nullptr) host_->RefreshUI(0);
}

void InputAeroTrim::Action(int32_t aeAction) {
  if (aeAction != eActionResize) return;
  try {
    // The list and the description typed so far are stored first, so that the set shown again keeps them.
    DataSet();
    ucAeroGrid_->TrimGridResize(*set_);
    // Reloads everything from the set, so a list that is not empty has its first item selected and
    // shown again.
    DataGet();
  } catch (const platform::Error&) {
    // A resize that fails leaves the grid as it was, without a message.
  }
}

// Takes a sorted row, as the click handler, DataGet and AddClicked pass it; a row outside the list
// is ignored.
void InputAeroTrim::ShowItem(int sortedRow) {
  if (sortedRow < 0 || sortedRow >= ListCount()) return;
  const TrimListEntry& e = model_->Entry(ListRow(sortedRow));
  txtTrim_->setText(Q(e.name));
  for (int k = 0; k < 3; ++k) values_[k]->setText(Q(e.shown[k]));
}

void InputAeroTrim::AddClicked() {
  EditorEnvironment& env = host_->Environment();
  const std::string name = txtTrim_->text().toStdString();
  if (name.empty()) {
    env.messages.MessageShow("Cannot add a trim item without a description", 48, "");
    return;
  }
  // A name such as 12 is refused here, before the model or listEdited_ changes.
  if (fieldtext::StrictNumber(name)) {
    env.messages.MessageShow("Name must not be just a number", 48, "");
    return;
  }
  std::array<std::string, 3> texts;
  // The value texts go to the model as typed; this method does not check them.
  for (int k = 0; k < 3; ++k) texts[k] = values_[k]->text().toStdString();
  model_->AddOrReplace(AeroTrimListModel::Typed(name, texts));
  listEdited_ = true;
  Refresh();
  // Sorting decides where the item lands, so its row is looked up by name afterwards. The match is
  // exact, although the sort ignores case.
  for (int k = 0; k < ListCount(); ++k)
    if (model_->Entry(ListRow(k)).name == name) {
      SelectRows({k});
      lvwTrimCoeffs_->setCurrentIndex(sorted_->index(k, 0));
      ShowItem(k);
      break;
    }
  lvwTrimCoeffs_->setFocus();
}

// Removes the selected rows from the model only; the set changes at the next DataSet. The item
// boxes keep their text, so a deleted item still shown there can be added again.
void InputAeroTrim::DeleteClicked() {
  const QModelIndexList chosen = lvwTrimCoeffs_->selectionModel()->selectedRows();
  if (chosen.isEmpty()) {
    host_->Environment().messages.MessageShow("No trim item has been selected to delete", 48, "");
  } else {
    // By row, so that of two items of one name only the one chosen goes.
    std::vector<int> rows;
    // All rows are mapped before anything is removed, since a removal would shift the rows behind
    // it.
    for (const QModelIndex& index : chosen) rows.push_back(sorted_->mapToSource(index).row());
    model_->RemoveEntries(rows);
    listEdited_ = true;
  }
  Refresh();
}

}  // namespace velmoraui::editors
