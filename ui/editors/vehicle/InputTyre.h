// InputTyre: the editor of one tyre component on six tabs: general coefficients, the lateral force
// table (also shown as friction coefficients), the friction-ellipse shape factor (one value or a
// table), the aligning torque table, the loaded radius (tyre rate, table, or the external model's state
// file with its own dialogue) and the rolling radius. Its import fills the lateral force, shape factor
// and aligning torque tables from Magic Formula coefficients. Its values are a property form over the
// tyre's declared fields (PropertyForm.h), each box named by its field's key; the tables and charts are
// pages of their own, the Fixed and Variable choices its own option buttons, all laid out in Qt layouts.
// A text that is no number is stored as 0.
#pragma once

#include <QWidget>

#include <array>
#include <memory>
#include <string>

#include "editors/framework/IInputUI.h"
#include "platform/SafeArray.h"

class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace velmora {
class Tyre;
}

namespace velmoraui::editors {

class NumberBox;
class PropertyForm;
class PropertyModel;
class TableChart;
class TyreStateFile;
class VelmoraGrid;
class frmTyreModel;

class InputTyre : public QWidget, public IInputUI {
public:
  enum Tab { kGeneral = 0, kLateralForce, kShapeFactor, kAligningTorque, kLoadedRadius, kRollingRadius };

  explicit InputTyre(QWidget* parent = nullptr);
  ~InputTyre() override;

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

  /// The lateral force table as friction coefficients: each force over its column's vertical load
  /// (0 for a load of 0 or below), to three decimals; the ordinates unchanged.
  static platform::DoubleArray Coefficients(const platform::DoubleArray& forces);

  /// The import from Magic Formula coefficients.
  void ImportTyreModel();
  /// The "..." button of the external state file.
  void StateFileBrowse();

  // --- controls, for tests ---
  QTabWidget& Tabs() const noexcept { return *tabTab_; }
  /// A number box by its field's key ("SLIP RATIO REF", "K TYRE", "RADIUS").
  NumberBox& Box(const std::string& key) const;
  /// The units label beside a field's box, by the field's key.
  QLabel& UnitsLabel(const std::string& key) const;
  PropertyForm& Form() const noexcept { return *form_; }
  /// The box of the external model's state file.
  QLineEdit& StateFileBox() const;
  QPushButton& StateFileButton() const noexcept { return *cmdLoadedRadiusFileNameBrowser_; }
  QCheckBox& ViewAsCoefficientsBox() const noexcept { return *chkViewAsCoeffs_; }
  QRadioButton& ShapeFixed() const noexcept { return *optShapeFactorFixed_; }
  QRadioButton& ShapeVariable() const noexcept { return *optShapeFactorVariable_; }
  QRadioButton& LoadedFixed() const noexcept { return *optLoadedRadiusFixed_; }
  QRadioButton& LoadedVariable() const noexcept { return *optLoadedRadiusVariable_; }
  QRadioButton& RollingFixed() const noexcept { return *optRollingRadiusFixed_; }
  QRadioButton& RollingVariable() const noexcept { return *optRollingRadiusVariable_; }
  QWidget& Frame(const std::string& name) const;
  VelmoraGrid& LateralForceGrid() const noexcept { return *ucLateralForce_; }
  VelmoraGrid& ShapeFactorGrid() const noexcept { return *ucShapeFactor_; }
  VelmoraGrid& AligningTorqueGrid() const noexcept { return *ucSATTable_; }
  VelmoraGrid& LoadedRadiusGrid() const noexcept { return *ucLoadedRadius_; }
  VelmoraGrid& RollingRadiusGrid() const noexcept { return *ucRollingRadius_; }
  QPlainTextEdit& DescriptionBox() const noexcept { return *txtDescription_; }
  bool ViewAsCoefficients() const noexcept { return viewAsCoeffs_; }
  /// The import dialog (made at the first import, kept so that it shows its entries again).
  frmTyreModel* TyreModelDialog() const noexcept { return tyreModel_.get(); }

private:
  void Build();
  void ShapeFactorOptionShow();
  void LoadedRadiusOptionShow();
  void RollingRadiusOptionShow();
  void UIStateSet(int tab);
  /// Whether the event uses the external tyre model.
  bool AltTyreUse() const;
  void CoefficientViewChanged(bool on);
  void OptionClicked(int which, bool fixed);
  VelmoraGrid* CurrentGrid() const;
  void Warn(const std::string& source);

  frmInput* host_ = nullptr;
  velmora::Tyre* tyre_ = nullptr;
  std::string fileSpec_, name_;
  bool built_ = false;
  bool updating_ = false;
  bool viewAsCoeffs_ = false;
  std::array<bool, 3> imported_{};  ///< lateral force, shape factor, aligning torque filled by the import
  std::string shownDescription_;
  std::unique_ptr<frmTyreModel> tyreModel_;
  std::unique_ptr<TyreStateFile> stateFile_;

  PropertyModel* model_ = nullptr;
  PropertyForm* form_ = nullptr;
  QTabWidget* tabTab_ = nullptr;
  QCheckBox* chkViewAsCoeffs_ = nullptr;
  QRadioButton* optShapeFactorFixed_ = nullptr;
  QRadioButton* optShapeFactorVariable_ = nullptr;
  QRadioButton* optLoadedRadiusFixed_ = nullptr;
  QRadioButton* optLoadedRadiusVariable_ = nullptr;
  QRadioButton* optRollingRadiusFixed_ = nullptr;
  QRadioButton* optRollingRadiusVariable_ = nullptr;
  QPushButton* cmdLoadedRadiusFileNameBrowser_ = nullptr;
  QLabel* labExternalRollingRadius_ = nullptr;
  QFrame* fraFixedShapeFactor_ = nullptr;
  QFrame* fraVariableShapeFactor_ = nullptr;
  QGroupBox* fraLoadedRadius_ = nullptr;
  QFrame* fraFixedLoadedRadius_ = nullptr;
  QFrame* fraVariableLoadedRadius_ = nullptr;
  QFrame* fraExternalLoadedRadius_ = nullptr;
  QGroupBox* fraRollingRadius_ = nullptr;
  QFrame* fraFixedRollingRadius_ = nullptr;
  QFrame* fraVariableRollingRadius_ = nullptr;
  VelmoraGrid* ucLateralForce_ = nullptr;
  VelmoraGrid* ucShapeFactor_ = nullptr;
  VelmoraGrid* ucSATTable_ = nullptr;
  VelmoraGrid* ucLoadedRadius_ = nullptr;
  VelmoraGrid* ucRollingRadius_ = nullptr;
  std::array<TableChart*, 5> charts_{};
  QPlainTextEdit* txtDescription_ = nullptr;
};

}  // namespace velmoraui::editors
