// InputGears: the editor of a gearbox: the teeth of the ten change gears and of the input, transfer and
// final drive pairs with each pair's ratio shown as the user types, the change-up and change-down
// speeds and change times of every gear, the minimum time in gear, the efficiency in percent, the CVT
// switch and the description. The switch, the efficiency, the number of ratios and the minimum time in
// gear are a property form over the gearbox's declared fields; the gears are a table of their own, both
// laid out in Qt layouts. Values the user leaves alone go back into the gearbox exactly as they came,
// whatever the display format rounded.
#pragma once

#include <QWidget>

#include <array>
#include <memory>
#include <string>

#include "editors/framework/IInputUI.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace velmora {
class Gearbox;
}

namespace velmoraui::editors {

class NumberBox;
class PropertyForm;
class PropertyModel;
class SpinButton;

class InputGears : public QWidget, public IInputUI {
public:
  /// Rows of change gears: every gear the gearbox holds.
  static constexpr int kRows = 10;
  /// The fixed pairs' indices: input, transfer, final drive.
  static constexpr int kFirstFixed = 11, kLastFixed = 13;

  explicit InputGears(QWidget* parent = nullptr);
  ~InputGears() override;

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

  // --- controls, for tests (k: 1 to 10 change gears, 11 to 13 fixed pairs) ---
  QCheckBox& CvtBox() const noexcept { return *chkIsCVT_; }
  NumberBox& EfficiencyBox() const noexcept { return *txtPcEff_; }
  SpinButton& EfficiencySpin() const noexcept { return *upDown1_; }
  NumberBox& RatioCountBox() const noexcept { return *txtNumberOfRatios_; }
  SpinButton& RatioCountSpin() const noexcept { return *spnNumberOfRatios_; }
  NumberBox& ChangeDelayBox() const noexcept { return *txtChangeDelay_; }
  PropertyForm& Form() const noexcept { return *form_; }
  NumberBox& TeethInBox(int k) const { return *txtIn_.at(k); }
  NumberBox& TeethOutBox(int k) const { return *txtOut_.at(k); }
  SpinButton& TeethInSpin(int k) const { return *spnIn_.at(k); }
  SpinButton& TeethOutSpin(int k) const { return *spnOut_.at(k); }
  QLabel& RatioLabel(int k) const { return *labRatio_.at(k); }
  NumberBox& UpRpmBox(int i) const { return *txtChangeRPM_.at(i); }
  NumberBox& DownRpmBox(int i) const { return *txtChangeDownRPM_.at(i); }
  SpinButton& UpRpmSpin(int i) const { return *spnRPM_.at(i); }
  SpinButton& DownRpmSpin(int i) const { return *spnDownRPM_.at(i); }
  NumberBox& ChangeTimeBox(int i) const { return *txtChangeTime_.at(i); }
  QLabel& GearLabel(int i) const { return *labChangeGear_.at(i); }
  QGroupBox& FixedGearsFrame() const noexcept { return *fraFixedGears_; }
  QGroupBox& ChangeGearsFrame() const noexcept { return *fraChangeGears_; }
  QPlainTextEdit& DescriptionBox() const noexcept { return *txtDescription_; }
  /// Whether a row's controls are enabled (row rules).
  bool RowEnabled(int i) const;

private:
  void Build();
  void RatioShow(int k);
  void RowRules();
  void SetRowEnabled(int i, bool enabled);
  static void Paint(QLineEdit& box, bool enabled);

  frmInput* host_ = nullptr;
  velmora::Gearbox* gearbox_ = nullptr;
  std::string fileSpec_, name_;
  bool built_ = false;
  bool efficiencyDefaulted_ = false;  ///< the box shows 100 for a stored efficiency of 0
  std::string shownDescription_;

  PropertyModel* model_ = nullptr;
  PropertyForm* form_ = nullptr;
  QCheckBox* chkIsCVT_ = nullptr;
  NumberBox* txtPcEff_ = nullptr;
  SpinButton* upDown1_ = nullptr;
  QGroupBox* fraFixedGears_ = nullptr;
  QGroupBox* fraChangeGears_ = nullptr;
  NumberBox* txtNumberOfRatios_ = nullptr;
  SpinButton* spnNumberOfRatios_ = nullptr;
  NumberBox* txtChangeDelay_ = nullptr;
  std::array<NumberBox*, 14> txtIn_{}, txtOut_{};
  std::array<SpinButton*, 14> spnIn_{}, spnOut_{};
  std::array<QLabel*, 14> labRatio_{};
  std::array<QLabel*, kRows + 1> labChangeGear_{};
  std::array<NumberBox*, kRows + 1> txtChangeRPM_{}, txtChangeDownRPM_{};
  std::array<SpinButton*, kRows + 1> spnRPM_{}, spnDownRPM_{};
  std::array<NumberBox*, kRows + 1> txtChangeTime_{};
  QPlainTextEdit* txtDescription_ = nullptr;
};

}  // namespace velmoraui::editors
