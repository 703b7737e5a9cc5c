// InputAeroTrim: the editor of an aero trim component: the trim list, sorted by name, with boxes to add,
// replace and delete items, and the trim grid in an InputAeroTrimGrid in edit mode, which the Edit
// menu's resize reshapes. It is laid out in Qt layouts; the list's columns keep their shares of its width.
#pragma once

#include <QWidget>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "editors/framework/IInputUI.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSortFilterProxyModel;
class QTabWidget;
class QTreeView;

namespace velmora {
class AeroTrimSet;
}

namespace velmoraui::editors {

class AeroTrimListModel;
class InputAeroTrimGrid;

class InputAeroTrim : public QWidget, public IInputUI {
public:
  explicit InputAeroTrim(QWidget* parent = nullptr);
  ~InputAeroTrim() override;

  /// 2 (resize): stores the editor, resizes the grid and shows the set again; the other codes do nothing.
  void Action(int32_t aeAction) override;
  bool DataGet() override;
  bool DataSet() override;
  void EditObjectSet(velmora::DataComponent& aoEditObject) override;
  QWidget* Extender() override { return this; }
  std::string FileSpec() const override { return fileSpec_; }
  void Init(frmInput& aoParent, velmora::DataComponent& aoEditObject) override;
  std::string Name() const override { return name_; }
  std::unique_ptr<velmora::DataComponent> NewObject() const override;
  void Refresh() override;

  /// Add: adds the item of the boxes, or replaces the items of its name.
  void AddClicked();
  /// Delete: removes the selected items.
  void DeleteClicked();
  /// Shows the item of a row of the sorted list in the boxes.
  void ShowItem(int sortedRow);

  // --- controls, for tests ---
  QTabWidget& Tabs() const noexcept { return *tabMain_; }
  QTreeView& List() const noexcept { return *lvwTrimCoeffs_; }
  AeroTrimListModel& ListModel() const noexcept { return *model_; }
  /// The list's rows in their shown (sorted) order: row k of the list is ListRow(k) of the model.
  int ListRow(int sortedRow) const;
  int ListCount() const;
  /// Selects the rows of the sorted list (and nothing else).
  void SelectRows(const std::vector<int>& sortedRows);
  QLineEdit& NameBox() const noexcept { return *txtTrim_; }
  /// The value boxes: 0 Czf, 1 Czr, 2 Cx.
  QLineEdit& ValueBox(int i) const { return *values_.at(static_cast<std::size_t>(i)); }
  QPushButton& AddButton() const noexcept { return *cmdAdd_; }
  QPushButton& DeleteButton() const noexcept { return *cmdDelete_; }
  InputAeroTrimGrid& Grid() const noexcept { return *ucAeroGrid_; }
  QPlainTextEdit& DescriptionBox() const noexcept { return *txtDescription_; }

protected:
  /// Gives the list's columns their shares of its width when it is resized.
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void Build();

  frmInput* host_ = nullptr;
  velmora::AeroTrimSet* set_ = nullptr;
  std::string fileSpec_, name_;
  bool built_ = false;
  bool loading_ = false;
  std::string shownDescription_;
  bool listEdited_ = false;

  QPlainTextEdit* txtDescription_ = nullptr;
  QTabWidget* tabMain_ = nullptr;
  AeroTrimListModel* model_ = nullptr;
  QSortFilterProxyModel* sorted_ = nullptr;
  QTreeView* lvwTrimCoeffs_ = nullptr;
  QLineEdit* txtTrim_ = nullptr;
  std::array<QLineEdit*, 3> values_{};
  QPushButton* cmdAdd_ = nullptr;
  QPushButton* cmdDelete_ = nullptr;
  InputAeroTrimGrid* ucAeroGrid_ = nullptr;
};

}  // namespace velmoraui::editors
