// The aero trim set editor.
#include "editors/vehicle/InputAeroTrim.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTabWidget>
#include <QTreeView>

#include <algorithm>

#include "editors/framework/EditorEnvironment.h"
#include "editors/framework/FieldText.h"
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
constexpr int kTwips = 15;
QRect Twips(int left, int top, int width, int height) {
  return QRect(left / kTwips, top / kTwips, width / kTwips, height / kTwips);
}
QString Q(const std::string& s) { return QString::fromStdString(s); }
}  // namespace

InputAeroTrim::InputAeroTrim(QWidget* parent) : QWidget(parent) {
  setObjectName("InputAeroTrim");
  setFixedSize(8400 / kTwips, 6300 / kTwips);
}

InputAeroTrim::~InputAeroTrim() = default;

void InputAeroTrim::Build() {
  EditorEnvironment& env = host_->Environment();
  tabMain_ = new QTabWidget(this);
  tabMain_->setObjectName("tabMain");
  tabMain_->setGeometry(Twips(0, 0, 8400, 4560));
  auto* listPage = new QWidget;
  auto* gridPage = new QWidget;
  tabMain_->addTab(listPage, "Trim &List");
  tabMain_->addTab(gridPage, "Trim &Grid");

  auto* listLabel = new QLabel("C&urrent trim items:", listPage);
  listLabel->setGeometry(Twips(120, 120, 3000, 285));
  model_ = new AeroTrimListModel(this);
  sorted_ = new QSortFilterProxyModel(this);
  sorted_->setSourceModel(model_);
  sorted_->setSortCaseSensitivity(Qt::CaseInsensitive);
  sorted_->sort(0, Qt::AscendingOrder);
  lvwTrimCoeffs_ = new QTreeView(listPage);
  lvwTrimCoeffs_->setObjectName("lvwTrimCoeffs");
  lvwTrimCoeffs_->setModel(sorted_);
  lvwTrimCoeffs_->setRootIsDecorated(false);
  lvwTrimCoeffs_->setItemsExpandable(false);
  lvwTrimCoeffs_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  lvwTrimCoeffs_->setSelectionBehavior(QAbstractItemView::SelectRows);
  lvwTrimCoeffs_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  lvwTrimCoeffs_->setGeometry(Twips(120, 420, 5160, 3600));
  const int width = lvwTrimCoeffs_->width();
  lvwTrimCoeffs_->setColumnWidth(0, static_cast<int>(width / 2.1));
  for (int c = 1; c < 4; ++c) lvwTrimCoeffs_->setColumnWidth(c, width / 6);
  listLabel->setBuddy(lvwTrimCoeffs_);
  connect(lvwTrimCoeffs_, &QTreeView::clicked, this, [this](const QModelIndex& index) { ShowItem(index.row()); });

  auto* fraItem = new QGroupBox("Trim Item", listPage);
  fraItem->setGeometry(Twips(5400, 360, 2880, 3660));
  const auto row = [fraItem](const char* caption, int top, const char* name) {
    auto* label = new QLabel(caption, fraItem);
    label->setGeometry(Twips(120, top, 840, 285));
    auto* box = new QLineEdit(fraItem);
    box->setObjectName(name);
    box->setGeometry(Twips(960, top, 1800, 285));
    label->setBuddy(box);
    return box;
  };
  txtTrim_ = row("&Name:", 360, "txtTrim");
  values_[0] = row("Cz&f:", 780, "txtClf");
  values_[1] = row("Cz&r:", 1200, "txtClr");
  values_[2] = row("C&x:", 1620, "txtCd");
  for (QLineEdit* box : values_) box->setText("0");
  cmdAdd_ = new QPushButton("&Add", fraItem);
  cmdAdd_->setObjectName("cmdAdd");
  cmdAdd_->setGeometry(Twips(960, 2160, 1800, 375));
  cmdDelete_ = new QPushButton("&Delete", fraItem);
  cmdDelete_->setObjectName("cmdDelete");
  cmdDelete_->setGeometry(Twips(960, 2640, 1800, 375));
  connect(cmdAdd_, &QPushButton::clicked, this, &InputAeroTrim::AddClicked);
  connect(cmdDelete_, &QPushButton::clicked, this, &InputAeroTrim::DeleteClicked);

  ucAeroGrid_ = new InputAeroTrimGrid(env, gridPage);
  ucAeroGrid_->setGeometry(Twips(120, 120, 8040, 3900));
  connect(tabMain_, &QTabWidget::currentChanged, this, [this](int index) {
    if (host_ != nullptr) host_->RefreshUI(index == 1 ? eUIStateEdit : 0);
  });

  auto* descLabel = new QLabel("&Description:", this);
  descLabel->setGeometry(Twips(0, 4680, 1200, 240));
  txtDescription_ = new QPlainTextEdit(this);
  txtDescription_->setObjectName("txtDescription");
  txtDescription_->setGeometry(Twips(0, 4920, 8400, 1320));
  descLabel->setBuddy(txtDescription_);
  built_ = true;
}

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

void InputAeroTrim::EditObjectSet(velmora::DataComponent& aoEditObject) {
  auto* set = dynamic_cast<velmora::AeroTrimSet*>(&aoEditObject);
  if (set == nullptr) platform::Raise(13, "InputAeroTrim.EditObjectSet", "Type mismatch");
  set_ = set;
}

std::unique_ptr<velmora::DataComponent> InputAeroTrim::NewObject() const {
  return std::make_unique<velmora::AeroTrimSet>();
}

int InputAeroTrim::ListRow(int sortedRow) const { return sorted_->mapToSource(sorted_->index(sortedRow, 0)).row(); }

int InputAeroTrim::ListCount() const { return sorted_->rowCount(); }

void InputAeroTrim::SelectRows(const std::vector<int>& sortedRows) {
  QItemSelectionModel& selection = *lvwTrimCoeffs_->selectionModel();
  selection.clearSelection();
  for (int row : sortedRows)
    selection.select(sorted_->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

bool InputAeroTrim::DataGet() {
  loading_ = true;
  shownDescription_ = set_->Description();
  txtDescription_->setPlainText(Q(shownDescription_));
  model_->Load(*set_);
  listEdited_ = false;
  const std::vector<std::string> repeated = model_->RepeatedNames();
  if (!repeated.empty()) {
    // Every item is listed; the repeated names are named so that the user can tell them apart.
    std::string names;
    for (const std::string& name : repeated) names += "\t" + name + "\r";
    host_->Environment().messages.MessageShow(
        "The trim list holds more than one item of each of these names:\r" + names +
            "\rEvery item is kept. Delete the ones not wanted or add them again under names of their own.",
        48, "");
  }
  if (ListCount() > 0) {
    SelectRows({0});
    ShowItem(0);
  }
  ucAeroGrid_->TrimGridDataGet(*set_);
  loading_ = false;
  return true;
}

bool InputAeroTrim::DataSet() {
  try {
    velmora::AeroTrimSet& s = *set_;
    const std::string description = txtDescription_->toPlainText().toStdString();
    if (description != shownDescription_) s.SetDescription(description);
    // The list is written when it was edited, in its sorted order; left alone it keeps the file's order.
    if (listEdited_) {
      std::vector<int> rows;
      for (int k = 0; k < ListCount(); ++k) rows.push_back(ListRow(k));
      s.SetTrimListItems(model_->Items(rows));
    }
    ucAeroGrid_->TrimGridDataSet(s);
    s.Refresh();
    return true;
  } catch (...) {
    return false;
  }
}

void InputAeroTrim::Refresh() {
  if (host_ != nullptr) host_->RefreshUI(0);
}

void InputAeroTrim::Action(int32_t aeAction) {
  if (aeAction != eActionResize) return;
  try {
    // The list and the description typed so far are stored first, so that the set shown again keeps them.
    DataSet();
    ucAeroGrid_->TrimGridResize(*set_);
    DataGet();
  } catch (...) {
  }
}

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
  if (fieldtext::StrictNumber(name)) {
    env.messages.MessageShow("Name must not be just a number", 48, "");
    return;
  }
  std::array<std::string, 3> texts;
  for (int k = 0; k < 3; ++k) texts[k] = values_[k]->text().toStdString();
  model_->AddOrReplace(AeroTrimListModel::Typed(name, texts));
  listEdited_ = true;
  Refresh();
  for (int k = 0; k < ListCount(); ++k)
    if (model_->Entry(ListRow(k)).name == name) {
      SelectRows({k});
      lvwTrimCoeffs_->setCurrentIndex(sorted_->index(k, 0));
      ShowItem(k);
      break;
    }
  lvwTrimCoeffs_->setFocus();
}

void InputAeroTrim::DeleteClicked() {
  const QModelIndexList chosen = lvwTrimCoeffs_->selectionModel()->selectedRows();
  if (chosen.isEmpty()) {
    host_->Environment().messages.MessageShow("No trim item has been selected to delete", 48, "");
  } else {
    // By row, so that of two items of one name only the one chosen goes.
    std::vector<int> rows;
    for (const QModelIndex& index : chosen) rows.push_back(sorted_->mapToSource(index).row());
    model_->RemoveEntries(rows);
    listEdited_ = true;
  }
  Refresh();
}

}  // namespace velmoraui::editors
