// InputSuspension: the editor of the suspension module. One tab per axle shows the two corners and the
// axle's centre element side by side (ride heights, strut lengths, travels, springs, preloads, bump
// rubbers with their gaps, velocity ratios, camber and each corner's geometry file, the anti-roll bar,
// the roll-centre and anti values), a third tab the installation and compliance stiffnesses. Springs
// and bars are rates or, with an inventory chosen, names from it. Without asymmetric entry the right
// corners are disabled and follow the left ones as the user edits them; opening keeps them as they are.
//
// Its numbers are a property form over the suspension's declared fields (PropertyForm.h), each box named
// by its field's key ("K SPRING 4", "CAMBER STIFFNESS FORCE 1: 2"); the lists of component files and of
// inventory items are the editor's own, named by the key of the name they choose ("BUMP RUBBER FILE 4",
// "SPRING NAME CENTRE 1"). Everything is laid out in Qt layouts.
#pragma once

#include <QWidget>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "editors/framework/IInputUI.h"
#include "editors/vehicle/SuspensionView.h"

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QRadioButton;
class QTabWidget;

namespace velmora {
class Suspension;
class SuspInventory;
}

namespace velmoraui::editors {

class NumberBox;
class PropertyForm;
class PropertyModel;

class InputSuspension : public QWidget, public IInputUI {
public:
  enum Tab { kFront = 0, kRear, kCompliances };
  /// A control array by position index (1, 2 and 4 to 7).
  using Lists = std::array<QComboBox*, 8>;
  using Labels = std::array<QLabel*, 8>;

  explicit InputSuspension(QWidget* parent = nullptr);
  ~InputSuspension() override;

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

  // --- controls, for tests (by the key of the field they show) ---
  QTabWidget& Tabs() const noexcept { return *tabTab_; }
  /// A number box by its field's key ("K SPRING 4", "TOE STIFFNESS MOMENT 5: 2", "RACK RATIO").
  NumberBox& Box(const std::string& key) const;
  /// A list by the key of the name it chooses ("BUMP RUBBER FILE 7", "SUSPVAR FILE 4", "SPRING NAME 5",
  /// "SPRING NAME CENTRE 1", "ARB NAME 2", "SUSP INVENTORY FILE").
  QComboBox& List(const std::string& key) const;
  QComboBox& InventoryList() const noexcept { return *cboSuspInventory_; }
  QLabel& BumpGap(int position) const { return *labBumpGap_.at(static_cast<std::size_t>(position)); }
  /// The caption of an axle's anti-roll bar line, which names a rate or, with an inventory, a name.
  QLabel& ARBCaption(int axle) const;
  /// The caption of the front tab's spring line (a rate, or with an inventory a name).
  QLabel& SpringCaption() const;
  QLabel& DriveTypeLabel() const noexcept { return *labDriveType_; }
  QLabel& AntiLiftLabel() const;
  QLabel& AntiSquatLabel() const;
  QWidget& FrontAntiFrame() const noexcept { return *fraFAnti_; }
  QWidget& RearAntiFrame() const noexcept { return *fraRAnti_; }
  QRadioButton& VariableOption() const noexcept { return *optVariable_[0]; }
  QRadioButton& FixedOption() const noexcept { return *optVariable_[1]; }
  QPlainTextEdit& DescriptionBox() const noexcept { return *txtDescription_; }
  /// The units label of a line, by the key of its first field ("MAX TRAVEL 4", "ARB RATIO 2").
  QLabel& UnitsLabel(const std::string& key) const;
  /// The units label of an axle's bump rubber gaps.
  QLabel& GapUnitsLabel(int axle) const { return *labGapUnits_.at(static_cast<std::size_t>(axle)); }
  PropertyForm& Form() const noexcept { return *form_; }

private:
  void Build();
  bool Asymmetric() const;
  /// Without asymmetric entry the right-hand corner's box takes the text of the left-hand one.
  void RightSideMirror(NumberBox& left, NumberBox& right);
  void RightSideMirrorList(Lists& lists, int left);
  static void ComboTipSet(QComboBox& combo);
  void BumpRubberGapShow(int position);
  void InventoryListsLoad();
  void InventoryNamesSelect();
  bool InventoryInUse() const;
  /// Selects a component name in its list; false (and " none" shown) when the list does not hold it.
  bool SelectComponent(QComboBox& list, const std::string& name);
  void StoreName(QComboBox& list, const std::string& shown, const std::string& current,
                 const std::function<void(const std::string&)>& store, bool always);
  /// The caption a field declares, as a label shows it.
  QString DeclaredCaption(const std::string& key) const;
  /// A new list of component files or inventory items, named by the key of the name it chooses.
  QComboBox* NewList(const std::string& key, QWidget* parent);

  frmInput* host_ = nullptr;
  velmora::Suspension* suspension_ = nullptr;
  std::string fileSpec_, name_;
  bool built_ = false;
  bool loading_ = false;
  std::string shownDescription_;
  suspension_view::BumpRubberCache rubberCache_;
  std::unique_ptr<velmora::SuspInventory> chosenInventory_;  ///< an inventory read because the user chose it
  /// The list texts DataGet showed, so that a list left alone stores nothing.
  std::map<QComboBox*, std::string> shownLists_;
  /// The lists by the key of the name they choose.
  std::map<std::string, QComboBox*> lists_;

  PropertyModel* model_ = nullptr;
  PropertyForm* form_ = nullptr;
  QTabWidget* tabTab_ = nullptr;
  std::array<QRadioButton*, 2> optVariable_{};
  QComboBox* cboSuspInventory_ = nullptr;
  Lists cboRubber_{}, cboSpringName_{}, cboSuspVar_{}, cboARBName_{};
  Labels labBumpGap_{}, labSuspVar_{}, labGapUnits_{};
  /// The bump travel boxes by position, and the decimals their gaps are shown to.
  std::array<NumberBox*, 8> travelBoxes_{};
  std::array<int32_t, 8> travelDecimals_{};
  QLabel* labDriveType_ = nullptr;
  QWidget* fraFAnti_ = nullptr;
  QWidget* fraRAnti_ = nullptr;
  QPlainTextEdit* txtDescription_ = nullptr;
};

}  // namespace velmoraui::editors
