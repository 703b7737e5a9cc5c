// InputSuspInventory: the editor of a suspension inventory: its springs and its anti-roll bars, one
// group at a time in a list sorted by name, with the values in the user's units and display format;
// items are added (replacing one of the same name) and deleted. Switching groups keeps the edits of the
// group left; values the user leaves alone go back exactly as they came.
#pragma once

#include <QWidget>

#include <cstdint>
#include <memory>
#include <string>

#include "editors/framework/IInputUI.h"
#include "editors/vehicle/InventoryGroup.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSortFilterProxyModel;
class QTableView;

namespace velmora {
class SuspInventory;
}

namespace velmoraui::editors {

class InventoryItemsModel;

class InputSuspInventory : public QWidget, public IInputUI {
public:
  enum Group { kSprings = 0, kBars };

  explicit InputSuspInventory(QWidget* parent = nullptr);
  ~InputSuspInventory() override;

  void Action(int32_t) override {}
  bool DataGet() override;
  bool DataSet() override;
  void EditObjectSet(velmora::DataComponent& aoEditObject) override;
  QWidget* Extender() override { return this; }
  std::string FileSpec() const override { return fileSpec_; }
  void Init(frmInput& aoParent, velmora::DataComponent& aoEditObject) override;
  std::string Name() const override { return name_; }
  std::unique_ptr<velmora::DataComponent> NewObject() const override;
  void Refresh() override;

  // --- controls, for tests ---
  QComboBox& GroupList() const noexcept { return *cboGroup_; }
  QTableView& ItemList() const noexcept { return *lvwInventory_; }
  QLineEdit& ItemName() const noexcept { return *txtItemName_; }
  QLineEdit& ItemValue() const noexcept { return *txtItemValue_; }
  QLabel& ItemUnits() const noexcept { return *labItemUnits_; }
  QPushButton& AddButton() const noexcept { return *cmdAdd_; }
  QPushButton& DeleteButton() const noexcept { return *cmdDelete_; }
  QPlainTextEdit& DescriptionBox() const noexcept { return *txtDescription_; }
  /// The list's rows as shown (name and value text), in the list's order.
  std::vector<std::pair<std::string, std::string>> Rows() const;
  /// Selects the rows of these names as a click does (the last one shown in the boxes).
  void SelectRows(const std::vector<std::string>& names);

private:
  void Build();
  void GroupShow(int group);
  void GroupStore(int group);
  void AddClicked();
  void DeleteClicked();
  void ShowRow(int sourceRow);
  int32_t GroupClass(int group) const;

  frmInput* host_ = nullptr;
  velmora::SuspInventory* inventory_ = nullptr;
  std::string fileSpec_, name_;
  bool built_ = false;
  bool loading_ = false;
  int shownGroup_ = kSprings;
  int32_t shownClass_ = 0;
  std::string shownDescription_;
  InventoryGroup group_;

  QComboBox* cboGroup_ = nullptr;
  QTableView* lvwInventory_ = nullptr;
  InventoryItemsModel* model_ = nullptr;
  QSortFilterProxyModel* sorted_ = nullptr;
  QLineEdit* txtItemName_ = nullptr;
  QLineEdit* txtItemValue_ = nullptr;
  QLabel* labItemUnits_ = nullptr;
  QPushButton* cmdAdd_ = nullptr;
  QPushButton* cmdDelete_ = nullptr;
  QPlainTextEdit* txtDescription_ = nullptr;
};

}  // namespace velmoraui::editors
