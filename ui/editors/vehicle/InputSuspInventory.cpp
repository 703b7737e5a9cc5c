// The suspension inventory editor.
#include "editors/vehicle/InputSuspInventory.h"

#include <QAbstractTableModel>
#include <QBoxLayout>
#include <QComboBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTableView>

#include <algorithm>

#include "editors/framework/EditorEnvironment.h"
#include "editors/framework/FieldText.h"
#include "editors/framework/frmInput.h"
#include "foundation/UnitsClasses.h"
#include "foundation/UnitsConverter.h"
#include "platform/Error.h"
#include "platform/Variant.h"
#include "shell/FileKinds.h"
#include "shell/MMessage.h"
#include "suspension/SuspInventory.h"

namespace velmoraui::editors {

/// The items of the group shown, as the list's rows: name, value text and an empty third column.
class InventoryItemsModel : public QAbstractTableModel {
public:
  // The model keeps a reference to the editor's own group and copies nothing, so it shows whatever
  // the group holds at the moment it is asked. The group has to outlive the model's use, and each
  // change to the group must be followed by Reset().
  explicit InventoryItemsModel(const InventoryGroup& group, QObject* parent) : QAbstractTableModel(parent), group_(group) {}
  int rowCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : static_cast<int>(group_.Entries().size());
  }
  int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 3; }
  QVariant data(const QModelIndex& index, int role) const override {
    // An index can be older than the last change to the group. Checking its row against the
    // present count gives an empty value instead of a read past the end of the entries.
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const InventoryEntry& e = group_.Entries()[static_cast<std::size_t>(index.row())];
    if (role == Qt::DisplayRole) {
      if (index.column() == 0) return QString::fromStdString(e.name);
      if (index.column() == 1) return QString::fromStdString(e.text);
      return QString();
    }
    if (role == Qt::TextAlignmentRole && index.column() == 1) return int(Qt::AlignRight | Qt::AlignVCenter);
    return {};
  }
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    return section == 0 ? QString("Name") : section == 1 ? QString("Value") : QString();
  }
  // Called after the group has changed, not around the change. The full reset makes the proxy and
  // the list drop their row mappings and the selection, so callers select again afterwards and
  // must not use indexes taken before it.
  void Reset() {
    beginResetModel();
    endResetModel();
  }

private:
  const InventoryGroup& group_;
};

InputSuspInventory::InputSuspInventory(QWidget* parent) : QWidget(parent) { setObjectName("InputSuspInventory"); }

InputSuspInventory::~InputSuspInventory() = default;

void InputSuspInventory::Build() {
  auto* layout = new QGridLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* groupRow = new QHBoxLayout;
  auto* groupLabel = new QLabel("Group:", this);
  cboGroup_ = new QComboBox(this);
  cboGroup_->setObjectName("cboGroup");
  groupLabel->setBuddy(cboGroup_);
  groupRow->addWidget(groupLabel);
  groupRow->addWidget(cboGroup_);
  groupRow->addStretch(1);
  layout->addLayout(groupRow, 0, 0, 1, 2);
  auto* listLabel = new QLabel("C&urrent inventory items:", this);
  layout->addWidget(listLabel, 1, 0);
  lvwInventory_ = new QTableView(this);
  lvwInventory_->setObjectName("lvwInventory");
  listLabel->setBuddy(lvwInventory_);
  layout->addWidget(lvwInventory_, 2, 0, 2, 1);
  // Two layers: the model's rows are in the group's own order, the proxy's rows in the order
  // shown. A row number from the list must go through mapToSource() before it is used on the
  // group.
  model_ = new InventoryItemsModel(group_, this);
  sorted_ = new QSortFilterProxyModel(this);
  sorted_->setSourceModel(model_);
  sorted_->setSortCaseSensitivity(Qt::CaseInsensitive);
  lvwInventory_->setModel(sorted_);
  lvwInventory_->setSortingEnabled(false);
  sorted_->sort(0, Qt::AscendingOrder);
  lvwInventory_->setSelectionBehavior(QAbstractItemView::SelectRows);
  lvwInventory_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  lvwInventory_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  lvwInventory_->verticalHeader()->setVisible(false);
  lvwInventory_->setShowGrid(false);
  // The names take the room the values leave; a value column wide enough for a rate of ten digits and its
  // header, and a narrow empty column after it.
  const QFontMetrics fm = fontMetrics();
  const int valueWidth = fm.horizontalAdvance(QString(10, QLatin1Char('0'))) + 16;
  QHeaderView& header = *lvwInventory_->horizontalHeader();
  // Needs the model to be set already: the header has sections to configure only once the model
  // reports its three columns.
  header.setSectionResizeMode(0, QHeaderView::Stretch);
  header.setSectionResizeMode(1, QHeaderView::Interactive);
  header.setSectionResizeMode(2, QHeaderView::Fixed);
  lvwInventory_->setColumnWidth(1, valueWidth);
  lvwInventory_->setColumnWidth(2, fm.averageCharWidth() * 2);
  lvwInventory_->setMinimumSize(valueWidth * 3, fm.lineSpacing() * 12);

  auto* frame = new QGroupBox("Inventory Item", this);
  layout->addWidget(frame, 2, 1, Qt::AlignTop);
  auto* item = new QGridLayout(frame);
  auto* nameLabel = new QLabel("&Name:", frame);
  txtItemName_ = new QLineEdit(frame);
  txtItemName_->setObjectName("txtItemName");
  nameLabel->setBuddy(txtItemName_);
  item->addWidget(nameLabel, 0, 0);
  item->addWidget(txtItemName_, 0, 1, 1, 2);
  auto* valueLabel = new QLabel("&Value:", frame);
  txtItemValue_ = new QLineEdit("0", frame);
  txtItemValue_->setObjectName("txtItemValue");
  txtItemValue_->setMinimumWidth(valueWidth);
  valueLabel->setBuddy(txtItemValue_);
  labItemUnits_ = new QLabel("units", frame);
  labItemUnits_->setObjectName("labItemUnits");
  item->addWidget(valueLabel, 1, 0);
  item->addWidget(txtItemValue_, 1, 1);
  item->addWidget(labItemUnits_, 1, 2);
  auto* buttons = new QHBoxLayout;
  cmdAdd_ = new QPushButton("&Add", frame);
  cmdAdd_->setObjectName("cmdAdd");
  cmdDelete_ = new QPushButton("&Delete", frame);
  cmdDelete_->setObjectName("cmdDelete");
  buttons->addWidget(cmdAdd_);
  buttons->addWidget(cmdDelete_);
  item->addLayout(buttons, 2, 0, 1, 3);
  layout->setRowStretch(3, 1);
  layout->setColumnStretch(0, 1);

  auto* descLabel = new QLabel("&Description:", this);
  txtDescription_ = new QPlainTextEdit(this);
  txtDescription_->setObjectName("txtDescription");
  txtDescription_->setFixedHeight(fm.lineSpacing() * 4 + 10);
  descLabel->setBuddy(txtDescription_);
  layout->addWidget(descLabel, 4, 0, 1, 2);
  layout->addWidget(txtDescription_, 5, 0, 1, 2);

  // activated comes only from the user's choice, also when the same group is chosen again, hence
  // the second test. The old group is stored before the new one is shown, because GroupShow()
  // overwrites the entries, the shown group and its units class; the other order would lose the
  // edits.
  connect(cboGroup_, &QComboBox::activated, this, [this](int group) {
    if (loading_ || group == shownGroup_) return;
    GroupStore(shownGroup_);
    GroupShow(group);
  });
  connect(lvwInventory_, &QTableView::clicked, this,
          [this](const QModelIndex& index) { ShowRow(sorted_->mapToSource(index).row()); });
  connect(cmdAdd_, &QPushButton::clicked, this, [this] { AddClicked(); });
  connect(cmdDelete_, &QPushButton::clicked, this, [this] { DeleteClicked(); });
  built_ = true;
}

// The object's type is checked first, so a wrong object raises before the host is taken. loading_
// stays set until DataGet() has shown the data, and the group list's handler does nothing
// meanwhile. The list is refilled at each call, which puts it back on the springs.
void InputSuspInventory::Init(frmInput& aoParent, velmora::DataComponent& aoEditObject) {
  fileSpec_ = FileKindOf<velmora::SuspInventory>().editor.fileFilter;
  name_ = "Suspension Inventory Component";
  EditObjectSet(aoEditObject);
  host_ = &aoParent;
  aoParent.RefreshUI(0);
  if (!built_) Build();
  loading_ = true;
  cboGroup_->clear();
  // The order has to match the Group enum, since the index in this list is used as the group
  // number: 0 for kSprings, 1 for kBars.
  cboGroup_->addItems({"Springs", "Anti-roll bars"});
  cboGroup_->setCurrentIndex(kSprings);
}

// A wrong type raises error 13 and leaves the previous inventory in place. The pointer is only
// borrowed; the editor does not delete it.
void InputSuspInventory::EditObjectSet(velmora::DataComponent& aoEditObject) {
  auto* inventory = dynamic_cast<velmora::SuspInventory*>(&aoEditObject);
  if (inventory == nullptr) platform::Raise(13, "InputSuspInventory.EditObjectSet", "Type mismatch");
  inventory_ = inventory;
}

std::unique_ptr<velmora::DataComponent> InputSuspInventory::NewObject() const {
  return std::make_unique<velmora::SuspInventory>();
}

int32_t InputSuspInventory::GroupClass(int group) const {
  return group == kBars ? velmora::eUCTorsionalSpringRate : velmora::eUCSpringRate;
}

// The values become text in the user's units here, and the list and the boxes show that text.
// GroupStore() turns it back with the units class remembered here.
void InputSuspInventory::GroupShow(int group) {
  const velmora::UnitsConverter& units = host_->Environment().Units();
  shownGroup_ = group;
  shownClass_ = GroupClass(group);
  labItemUnits_->setText(QString::fromStdString(units.UnitsName(shownClass_)));
  const int32_t cls = shownClass_;
  group_.Load(group == kBars ? inventory_->ARBInventoryItems() : inventory_->SpringInventoryItems(),
              [&units, cls](double value) { return units.CExtStr(platform::Variant(value), cls); });
  model_->Reset();
  sorted_->sort(0, Qt::AscendingOrder);
  const std::vector<std::string> repeated = group_.RepeatedNames();
  if (!repeated.empty()) {
    // Every item is listed; the user deletes the ones not wanted.
    std::string names;
    for (const std::string& n : repeated) names += "\t" + n + "\r\n";
    host_->Environment().messages.MessageShow(
        "More than one item of the " + cboGroup_->itemText(group).toStdString() +
            " has the same name:\r\n" + names + "\r\nEvery item is kept until you delete it.",
        48, "");
  }
  // Row 0 here is the first by name, not the first in the group. With entries Soft, Hard the
  // sorted row 0 is Hard, which maps to source row 1, and ShowRow() takes the source row. An empty
  // group selects nothing.
  if (sorted_->rowCount() > 0) {
    lvwInventory_->selectionModel()->clearSelection();
    lvwInventory_->selectionModel()->select(sorted_->index(0, 0),
                                            QItemSelectionModel::Select | QItemSelectionModel::Rows);
    ShowRow(sorted_->mapToSource(sorted_->index(0, 0)).row());
  }
}

// Replaces the whole item array of the inventory with the entries held. The conversion uses
// shownClass_, not the class of the argument, so the group passed must be the one shown, as both
// callers do.
void InputSuspInventory::GroupStore(int group) {
  const velmora::UnitsConverter& units = host_->Environment().Units();
  const int32_t cls = shownClass_;
  const velmora::InventoryItemArray items = group_.Store([&units, cls](const std::string& text) {
    return units.CIntVal(fieldtext::TolerantNumber(text), cls);
  });
  if (group == kBars)
    inventory_->SetARBInventoryItems(items);
  else
    inventory_->SetSpringInventoryItems(items);
}

// Takes a row of the group, not of the sorted list. An invalid index maps to row -1, which is
// ignored like any row past the end, and the boxes keep their text.
void InputSuspInventory::ShowRow(int sourceRow) {
  if (sourceRow < 0 || sourceRow >= static_cast<int>(group_.Entries().size())) return;
  const InventoryEntry& e = group_.Entries()[static_cast<std::size_t>(sourceRow)];
  txtItemName_->setText(QString::fromStdString(e.name));
  txtItemValue_->setText(QString::fromStdString(e.text));
}

// The description is remembered as loaded so that DataSet() can tell whether it was changed.
// loading_ is cleared last, once the group is on screen.
bool InputSuspInventory::DataGet() {
  shownDescription_ = inventory_->Description();
  txtDescription_->setPlainText(QString::fromStdString(shownDescription_));
  GroupShow(cboGroup_->currentIndex() < 0 ? kSprings : cboGroup_->currentIndex());
  loading_ = false;
  return true;
}

// Only the group on screen needs storing, since the other one was stored when the user left it.
// Text typed in the item boxes but not added is not part of the group and is not stored.
bool InputSuspInventory::DataSet() {
  const std::string description = txtDescription_->toPlainText().toStdString();
  if (description != shownDescription_) inventory_->SetDescription(description);
  GroupStore(shownGroup_);
  inventory_->Refresh();
  return true;
}

void InputSuspInventory::Refresh() {
  if (host_ != nullptr) host_->RefreshUI(0);
}

// Works on the entries held here; the inventory gets them at the next GroupStore(). A refused name
// returns before the model is reset, so the list, the selection and the typed text stay as they
// are.
void InputSuspInventory::AddClicked() {
  EditorEnvironment& env = host_->Environment();
  const std::string name = txtItemName_->text().toStdString();
  switch (group_.Add(name, txtItemValue_->text().toStdString())) {
    case InventoryGroup::AddResult::EmptyName:
      env.messages.MessageShow("Cannot add an item without a description", 48, "");
      return;
    case InventoryGroup::AddResult::NumericName:
      env.messages.MessageShow("Name must not be just a number", 48, "");
      return;
    case InventoryGroup::AddResult::Added: break;
  }
  model_->Reset();
  sorted_->sort(0, Qt::AscendingOrder);
  Refresh();
  SelectRows({name});
  lvwInventory_->setFocus();
}

void InputSuspInventory::DeleteClicked() {
  try {
    const QModelIndexList rows = lvwInventory_->selectionModel()->selectedRows();
    if (rows.isEmpty()) {
      host_->Environment().messages.MessageShow("No item has been selected to delete", 48, "");
    } else {
      std::vector<int> source;
      // All rows are mapped to source rows before the first removal, and removed from the highest
      // down. For rows 1 and 4 the order is 4, 1; removing 1 first would move the other item to
      // row 3 and delete the wrong one.
      for (const QModelIndex& index : rows) source.push_back(sorted_->mapToSource(index).row());
      std::sort(source.rbegin(), source.rend());
      for (int row : source) group_.RemoveAt(static_cast<std::size_t>(row));
      model_->Reset();
      sorted_->sort(0, Qt::AscendingOrder);
      if (sorted_->rowCount() > 0)
        lvwInventory_->selectionModel()->select(sorted_->index(0, 0),
                                                QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    Refresh();
  } catch (const platform::Error&) {
    // A delete that fails ends without a message: the list stays as the failing step left it, and the
    // store at OK takes what it shows.
  }
}

std::vector<std::pair<std::string, std::string>> InputSuspInventory::Rows() const {
  std::vector<std::pair<std::string, std::string>> rows;
  for (int r = 0; r < sorted_->rowCount(); ++r)
    rows.emplace_back(sorted_->index(r, 0).data().toString().toStdString(),
                      sorted_->index(r, 1).data().toString().toStdString());
  return rows;
}

// Names are compared exactly, although the sorting ignores case. The break takes the first row of
// a repeated name, and a name not in the list is skipped.
void InputSuspInventory::SelectRows(const std::vector<std::string>& names) {
  QItemSelectionModel& selection = *lvwInventory_->selectionModel();
  selection.clearSelection();
  for (const std::string& name : names)
    for (int r = 0; r < sorted_->rowCount(); ++r)
      if (sorted_->index(r, 0).data().toString().toStdString() == name) {
        selection.select(sorted_->index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        ShowRow(sorted_->mapToSource(sorted_->index(r, 0)).row());
        break;
      }
}

}  // namespace velmoraui::editors
