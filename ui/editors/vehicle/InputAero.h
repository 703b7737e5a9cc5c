// InputAero: the editor of the aero module: fixed coefficients or an aero map of the project folder,
// the reference area, the four modifiers (shown in percent), the wind-tunnel offsets and the front wing
// angle, the trim component with the trim-list items and the trim-grid pairs switched on, and the total
// offsets that result, which follow every keystroke in the offset and wing boxes. Its numbers are a
// property form over the aero's declared fields (PropertyForm.h), each box named by its field's key; the
// choice of fixed or map coefficients, the component lists and the trim lists are its own controls, all
// laid out in Qt layouts. A text that is no number is stored as 0.
#pragma once

#include <QWidget>

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "editors/framework/IInputUI.h"

class QComboBox;
class QFrame;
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
class PropertyForm;
class PropertyModel;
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
  /// The key of the box a spin button steps ("CL MOD", ..., "FW ANGLE").
  static const char* SpinKey(int spin);
  /// One step of a spin button: the box's number (0 for text that is no number) plus or minus the step.
  void SpinStep(int spin, int direction);

  // --- controls, for tests ---
  QTabWidget& Tabs() const noexcept { return *tabTab_; }
  QRadioButton& VariableOption() const noexcept { return *optVariable_; }
  QRadioButton& FixedOption() const noexcept { return *optFixed_; }
  /// A number box by its field's key ("REFAREA", "CD MOD", "CLF WT OFFSET", "FW ANGLE").
  NumberBox& Box(const std::string& key) const;
  /// The units label beside a field's box, by the field's key.
  QLabel& UnitsLabel(const std::string& key) const;
  PropertyForm& Form() const noexcept { return *form_; }
  QComboBox& AeromapList() const noexcept { return *cboAeromap_; }
  QFrame& AeroVarFrame() const noexcept { return *fraAeroVar_; }
  /// The frame of the fixed coefficients.
  QWidget& FixedFrame() const noexcept { return *fraFixed_; }
  SpinButton& Spin(int spin) const { return *spins_.at(static_cast<std::size_t>(spin)); }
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

  PropertyModel* model_ = nullptr;
  PropertyForm* form_ = nullptr;
  QTabWidget* tabTab_ = nullptr;
  QRadioButton* optVariable_ = nullptr;
  QRadioButton* optFixed_ = nullptr;
  QWidget* fraFixed_ = nullptr;
  QComboBox* cboAeromap_ = nullptr;
  QFrame* fraAeroVar_ = nullptr;
  std::array<SpinButton*, 5> spins_{};
  QComboBox* cboTrim_ = nullptr;
  QListWidget* lstTrim_ = nullptr;
  QListWidget* lstSelected_ = nullptr;
  InputAeroTrimGrid* ucTrimGrid_ = nullptr;
  std::array<QLabel*, 3> totals_{};
  QPlainTextEdit* txtDescription_ = nullptr;
};

}  // namespace velmoraui::editors
