// InputChassis: the editor of the chassis: setup corner and unsprung masses, axle inertias, the offsets
// between the setup and the grid state, fuel, dimensions and centre-of-gravity heights, the ride-height
// measurement points and the throttle, brake and drivetrain settings, on four tabs in the user's units.
// Its values are a property form over the chassis's declared fields (PropertyForm.h), each control named
// by its field's key. While the user types a mass the chassis is stored, refreshed and shown again at
// once, so that the grid masses follow every keystroke; the typed text and the caret stay where they were.
#pragma once

#include <QWidget>

#include <array>
#include <memory>
#include <string>

#include "editors/framework/IInputUI.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QTabWidget;

namespace velmora {
class Chassis;
}

namespace velmoraui::editors {

class NumberBox;
class PropertyForm;
class PropertyModel;

namespace chassis_view {
/// "% front mass (Grid):": 100 × front / total formatted "0.0" when the total (in kilograms) is above 0,
/// otherwise "0".
std::string FrontMassPercentText(double frontKg, double totalKg);
/// The corner box that follows a left-hand corner box while the entry is symmetric (4 → 5, 6 → 7); 0 for
/// any other box.
int MirroredCorner(int corner);
}  // namespace chassis_view

class InputChassis : public QWidget, public IInputUI {
public:
  /// The tabs.
  enum Tab { kMass = 0, kOffsets, kDimensions, kDrivetrain };

  explicit InputChassis(QWidget* parent = nullptr);
  ~InputChassis() override;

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
  /// A number box by its field's key ("WHEELBASE", "CORNER MASS4").
  NumberBox& Box(const std::string& key) const;
  /// A check box by its field's key ("IS ABS").
  QCheckBox& Check(const std::string& key) const;
  QComboBox& DriveTypeList() const;
  QLabel& GridMassTotal(int i) const { return *labGridMassTotal_.at(i); }
  QLabel& FrontMassPercent(int i) const { return *labPcFMassGrid_.at(i); }
  QLabel& UnsprungSetupLabel(int axle) const { return axle == 0 ? *labUMassFSetup_ : *labUMassRSetup_; }
  /// The units label beside a field's line, by the field's key ("CORNER MASS4", "ROLL_ON_BRAKES").
  QLabel& UnitsLabel(const std::string& key) const;
  /// The units label beside the grid masses of a tab (0 or 1).
  QLabel& GridMassUnits(int i) const { return *labGridMassUnits_.at(i); }
  QPlainTextEdit& DescriptionBox() const noexcept { return *txtDescription_; }
  PropertyForm& Form() const noexcept { return *form_; }
  /// How many live refreshes stored, refreshed and showed the chassis (for the benchmark and tests).
  int LiveRefreshes() const noexcept { return liveRefreshes_; }

private:
  void Build();
  bool Asymmetric() const;
  void MassesLiveRefresh(NumberBox* box);
  void Show();
  void Store();
  void AbsClicked();

  frmInput* host_ = nullptr;
  velmora::Chassis* chassis_ = nullptr;
  std::string fileSpec_, name_;
  bool built_ = false;
  bool loading_ = false;
  bool liveGuard_ = false;
  int liveRefreshes_ = 0;
  std::string shownDescription_;

  PropertyModel* model_ = nullptr;
  PropertyForm* form_ = nullptr;
  QTabWidget* tabTab_ = nullptr;
  std::array<NumberBox*, 8> txtCornerMass_{};
  std::array<QLabel*, 2> labGridMassTotal_{}, labPcFMassGrid_{}, labGridMassUnits_{};
  QLabel* labUMassFSetup_ = nullptr;
  QLabel* labUMassRSetup_ = nullptr;
  QPlainTextEdit* txtDescription_ = nullptr;
};

}  // namespace velmoraui::editors
