// InputEnergy: the editor of the hybrid energy system: boost rules, the electric machine (motor torque
// maps, generator limit, machine losses), the energy store with its fixed-efficiency or battery model
// and braking energy recovery with its basic or table model, nine tables in all. The event's
// powertrain type and the two model choices decide which rows and tabs are offered. Its values are a
// property form over the energy system's declared fields (each box named by its field's key), its tables
// grids with their charts, all laid out in Qt layouts.
#pragma once

#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "editors/framework/IInputUI.h"
#include "platform/SafeArray.h"

class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QRadioButton;
class QTabWidget;

namespace velmora {
class Energy;
class UnitsConverter;
}

namespace velmoraui::editors {

class NumberBox;
class PropertyForm;
class PropertyModel;
class SpinButton;
class TableChart;
class VelmoraGrid;

class InputEnergy : public QWidget, public IInputUI {
public:
  /// The tabs of the main tab control.
  enum Tab { kGeneral = 0, kMotor, kGenerator, kLosses, kStorage, kBattery, kBrakeRecovery };
  /// The nine tables.
  enum Table {
    kMotorTorque = 0, kGeneratorTorque, kMGUPowerLoss, kBatteryVoltage, kBatteryChargeLoss, kBatteryDischargeLoss,
    kBrakePressureF, kBrakePressureR, kBrakeRecoveryTorque, kTables
  };

  explicit InputEnergy(QWidget* parent = nullptr);
  ~InputEnergy() override;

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

  // --- controls, for tests ---
  QTabWidget& Tabs() const noexcept { return *tabMain_; }
  QTabWidget& BatteryTabs() const noexcept { return *tabBatteryTables_; }
  QTabWidget& BrakeRecoveryTabs() const noexcept { return *tabBrakeRecoveryTables_; }
  /// A number box by its field's key ("BOOST TORQUE MAX").
  NumberBox& Box(const std::string& key) const;
  /// A check box by its field's key ("BOOST DURATION CAN SPLIT", "USE AXLE RECOVERY F").
  QCheckBox& Check(const std::string& key) const;
  QRadioButton& BatteryOption() const noexcept { return *optModelBattery_; }
  QRadioButton& FixedOption() const noexcept { return *optModelFixed_; }
  QRadioButton& RecoveryModelOption() const noexcept { return *optBrakeRecoveryModel_; }
  QRadioButton& RecoveryBasicOption() const noexcept { return *optBrakeRecoveryBasic_; }
  QFrame& BatteryFrame() const noexcept { return *fraModelBattery_; }
  QFrame& FixedFrame() const noexcept { return *fraModelFixed_; }
  QFrame& RecoveryModelFrame() const noexcept { return *fraBrakeRecoveryModel_; }
  QFrame& RecoveryBasicFrame() const noexcept { return *fraBrakeRecoveryBasic_; }
  QGroupBox& BoostFrame() const noexcept { return *fraBoost_; }
  VelmoraGrid& Grid(Table t) const { return *grids_.at(t); }
  /// The units label beside a field's box, by the field's key.
  QLabel& UnitsLabel(const std::string& key) const;
  PropertyForm& Form() const noexcept { return *form_; }
  QPlainTextEdit& DescriptionBox() const noexcept { return *txtDescription_; }

  /// A table control and the table it edits.
  struct GridSpec;

private:
  void Build();
  void StorageModelShow();
  void BrakeRecoveryModelShow();
  void UIStateRefresh(int tab);
  VelmoraGrid* CurrentGrid() const;
  void OptionClicked(bool battery, bool value);

  frmInput* host_ = nullptr;
  velmora::Energy* energy_ = nullptr;
  std::string fileSpec_, name_;
  bool built_ = false;
  bool loading_ = false;
  bool independent_ = false;  ///< rows 7 and 8 of the boost frame are offered (tested once, by Init)
  std::string shownDescription_;

  PropertyModel* model_ = nullptr;
  PropertyForm* form_ = nullptr;
  QTabWidget* tabMain_ = nullptr;
  QTabWidget* tabBatteryTables_ = nullptr;
  QTabWidget* tabBrakeRecoveryTables_ = nullptr;
  QGroupBox* fraBoost_ = nullptr;
  QRadioButton* optBrakeRecoveryBasic_ = nullptr;
  QRadioButton* optBrakeRecoveryModel_ = nullptr;
  QFrame* fraBrakeRecoveryBasic_ = nullptr;
  QFrame* fraBrakeRecoveryModel_ = nullptr;
  QRadioButton* optModelFixed_ = nullptr;
  QRadioButton* optModelBattery_ = nullptr;
  QFrame* fraModelFixed_ = nullptr;
  QFrame* fraModelBattery_ = nullptr;
  QCheckBox* chkUseMotorWhenPowerLimited_ = nullptr;
  std::array<VelmoraGrid*, kTables> grids_{};
  std::array<TableChart*, kTables> charts_{};
  QPlainTextEdit* txtDescription_ = nullptr;
};

}  // namespace velmoraui::editors
