// InputAero: the editor of the aero module: fixed coefficients or an aero map of the project folder,
// the reference area, the four modifiers (shown x 100), the wind-tunnel offsets and the front wing
// angle, the trim component with the trim-list items and the trim-grid pairs switched on, and the total
// offsets that result, which follow every keystroke in the offset and wing boxes.
#pragma once

#include <QWidget>

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "editors/framework/IInputUI.h"

class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QRadioButton;
class QTabWidget;

namespace velmora {
class Aero;
}

namespace velmoraui::editors {

class InputAeroTrimGrid;
class NumberBox;
class SpinButton;

class InputAero : public QWidget, public IInputUI {
public:
  explicit InputAero(QWidget* parent = nullptr);
  ~InputAero() override;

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

  /// The spin buttons in their order: lift, front lift, rear lift, drag (1 %) and the front wing (0.5 deg).
  enum ESpin { eSpinLift, eSpinFrontLift, eSpinRearLift, eSpinDrag, eSpinFrontWing };
  /// One step of a spin button: the box's number (0 for text that is no number) plus or minus the step.
  void SpinStep(int spin, int direction);

  // --- controls, for tests ---
  QTabWidget& Tabs() const noexcept { return *tabTab_; }
  QRadioButton& VariableOption() const noexcept { return *optVariable_; }
  QRadioButton& FixedOption() const noexcept { return *optFixed_; }
  NumberBox& RefAreaBox() const noexcept { return *txtRefArea_; }
  NumberBox& CzBox() const noexcept { return *txtCl_; }
  NumberBox& CxBox() const noexcept { return *txtCd_; }
  NumberBox& BalanceBox() const noexcept { return *txtPcF_; }
  QComboBox& AeromapList() const noexcept { return *cboAeromap_; }
  QFrame& AeroVarFrame() const noexcept { return *fraAeroVar_; }
  NumberBox& FrontWingBox() const noexcept { return *txtFWangle_; }
  /// The modifier boxes: 0 lift, 1 front lift, 2 rear lift, 3 drag.
  NumberBox& ModifierBox(int i) const { return *modifiers_.at(static_cast<std::size_t>(i)); }
  SpinButton& Spin(int spin) const { return *spins_.at(static_cast<std::size_t>(spin)); }
  /// The wind-tunnel offset boxes: 0 Czf, 1 Czr, 2 Cx.
  NumberBox& OffsetBox(int i) const { return *offsets_.at(static_cast<std::size_t>(i)); }
  QComboBox& TrimList() const noexcept { return *cboTrim_; }
  QListWidget& TrimItems() const noexcept { return *lstTrim_; }
  QListWidget& SelectedItems() const noexcept { return *lstSelected_; }
  InputAeroTrimGrid& TrimGrid() const noexcept { return *ucTrimGrid_; }
  /// The total offsets shown: 0 Czf, 1 Czr, 2 Cx.
  QLabel& TotalOffset(int i) const { return *totals_.at(static_cast<std::size_t>(i)); }
  QPlainTextEdit& DescriptionBox() const noexcept { return *txtDescription_; }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void Build();
  void AeroTypeControlsShow();
  void OffsetsLiveRefresh(QLineEdit& box);
  void TrimGridLoad();
  void TrimListLoad();
  void TrimListSelectionsShow();
  void AeromapChosen();
  void TrimChosen();
  void ShowTotals();

  frmInput* host_ = nullptr;
  velmora::Aero* aero_ = nullptr;
  std::string fileSpec_, name_;
  bool built_ = false;
  bool loading_ = false;
  /// Set while a live refresh runs (one for every aero editor): a nested one returns at once.
  static bool liveRefreshing_;
  std::string shownDescription_;

  QTabWidget* tabTab_ = nullptr;
  QRadioButton* optVariable_ = nullptr;
  QRadioButton* optFixed_ = nullptr;
  NumberBox* txtRefArea_ = nullptr;
  QLabel* labValues_ = nullptr;
  std::array<QLabel*, 3> labFixed_{};
  NumberBox* txtCl_ = nullptr;
  NumberBox* txtCd_ = nullptr;
  NumberBox* txtPcF_ = nullptr;
  QLabel* labFilename_ = nullptr;
  QComboBox* cboAeromap_ = nullptr;
  QFrame* fraAeroVar_ = nullptr;
  NumberBox* txtFWangle_ = nullptr;
  std::array<NumberBox*, 4> modifiers_{};
  std::array<SpinButton*, 5> spins_{};
  std::array<NumberBox*, 3> offsets_{};
  QComboBox* cboTrim_ = nullptr;
  QListWidget* lstTrim_ = nullptr;
  QListWidget* lstSelected_ = nullptr;
  InputAeroTrimGrid* ucTrimGrid_ = nullptr;
  std::array<QLabel*, 3> totals_{};
  QPlainTextEdit* txtDescription_ = nullptr;
};

}  // namespace velmoraui::editors
