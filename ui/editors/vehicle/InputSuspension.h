// InputSuspension: the editor of the suspension module. One tab per axle shows the two corners and the
// axle's centre element side by side (ride heights, strut lengths, travels, springs, preloads, bump
// rubbers with their gaps, velocity ratios, camber and each corner's geometry file, the anti-roll bar,
// the roll-centre and anti values), a third tab the installation and compliance stiffnesses. Springs
// and bars are rates or, with an inventory chosen, names from it. Without asymmetric entry the right
// corners are disabled and follow the left ones as the user edits them; opening keeps them as they are.
#pragma once

#include <QWidget>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "editors/framework/IInputUI.h"
#include "editors/vehicle/SuspensionView.h"

class QComboBox;
class QFrame;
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

class InputSuspension : public QWidget, public IInputUI {
public:
  enum Tab { kFront = 0, kRear, kCompliances };
  /// A control array by position index (1, 2 and 4 to 7; 0 to 7 for the compliance boxes).
  using Boxes = std::array<NumberBox*, 8>;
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

  // --- controls, for tests ---
  QTabWidget& Tabs() const noexcept { return *tabTab_; }
  /// A text box of a control array ("txtKspring", 4), or a single one ("txtRackRatio", 0).
  NumberBox& Box(const std::string& array, int index = 0) const;
  /// A list of a control array ("cboRubber", "cboSpringName", "cboSuspVar", "cboARBName").
  QComboBox& List(const std::string& array, int index) const;
  QComboBox& InventoryList() const noexcept { return *cboSuspInventory_; }
  QLabel& BumpGap(int position) const { return *labBumpGap_.at(static_cast<std::size_t>(position)); }
  QLabel& ARBCaption(int axle) const { return *labARB_.at(static_cast<std::size_t>(axle)); }
  QLabel& SpringCaption() const noexcept { return *labSpring_; }
  QLabel& DriveTypeLabel() const noexcept { return *labDriveType_; }
  QLabel& AntiLiftLabel() const noexcept { return *labAntiLift_; }
  QLabel& AntiSquatLabel() const noexcept { return *labAntiSquat_; }
  QFrame& FrontAntiFrame() const noexcept { return *fraFAnti_; }
  QFrame& RearAntiFrame() const noexcept { return *fraRAnti_; }
  QRadioButton& VariableOption() const noexcept { return *optVariable_[0]; }
  QRadioButton& FixedOption() const noexcept { return *optVariable_[1]; }
  QPlainTextEdit& DescriptionBox() const noexcept { return *txtDescription_; }
  /// A units label by its control name and index ("labSRateUnits", 1).
  QLabel& UnitsLabel(const std::string& name, int index) const;

  struct Scalar;

private:
  void Build();
  bool Asymmetric() const;
  void RightSideMirror(const std::string& array, int left);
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

  frmInput* host_ = nullptr;
  velmora::Suspension* suspension_ = nullptr;
  std::string fileSpec_, name_;
  bool built_ = false;
  bool loading_ = false;
  std::string shownDescription_;
  suspension_view::BumpRubberCache rubberCache_;
  std::unique_ptr<velmora::SuspInventory> chosenInventory_;  ///< an inventory read because the user chose it
  std::vector<Scalar> scalars_;
  std::map<std::string, Boxes> boxes_;
  std::map<std::string, std::vector<std::pair<int, QLabel*>>> unitsLabels_;
  /// The list texts DataGet showed, so that a list left alone stores nothing.
  std::map<QComboBox*, std::string> shownLists_;

  QTabWidget* tabTab_ = nullptr;
  std::array<QRadioButton*, 2> optVariable_{};
  QComboBox* cboSuspInventory_ = nullptr;
  Lists cboRubber_{}, cboSpringName_{}, cboSuspVar_{}, cboARBName_{};
  Labels labBumpGap_{}, labSuspVar_{}, labARB_{}, labARBRatio_{};
  QLabel* labSpring_ = nullptr;
  QLabel* labDriveType_ = nullptr;
  QLabel* labAntiLift_ = nullptr;
  QLabel* labAntiSquat_ = nullptr;
  QFrame* fraFAnti_ = nullptr;
  QFrame* fraRAnti_ = nullptr;
  QPlainTextEdit* txtDescription_ = nullptr;
};

}  // namespace velmoraui::editors
