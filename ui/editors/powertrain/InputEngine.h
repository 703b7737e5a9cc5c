// InputEngine: the editor of an engine on three tabs: the scalar settings (a property form over the
// engine's declared fields), the torque data one gear page at a time as torque or power (the
// program-wide view setting), and the fuel consumption table, laid out in Qt layouts.
// An engine of several torque maps is shown map by map and its torque data are never changed here.
#pragma once

#include <QWidget>

#include <memory>
#include <string>

#include "editors/framework/IInputUI.h"
#include "platform/SafeArray.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QPlainTextEdit;
class QRadioButton;
class QTabWidget;
class QTableView;

namespace velmora {
class Engine;
}

namespace velmoraui::editors {

class GridModel;
class NumberBox;
class PropertyForm;
class PropertyModel;
class SpinButton;
class TableChart;
class VelmoraGrid;

class InputEngine : public QWidget, public IInputUI {
public:
  explicit InputEngine(QWidget* parent = nullptr);
  ~InputEngine() override;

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

  /// The torque view's note about power typed in.
  static const char* PowerNote();

  // --- controls, for tests ---
  QTabWidget& Tabs() const noexcept { return *tabMain_; }
  NumberBox& MinRpmBox() const noexcept { return *txtMinrpm_; }
  NumberBox& MaxRpmBox() const noexcept { return *txtMaxrpm_; }
  NumberBox& InertiaBox() const noexcept { return *txtIengine_; }
  NumberBox& AirboxBox() const noexcept { return *txtAirboxEfficiency_; }
  NumberBox& OutputBox() const noexcept { return *txtOutputModifier_; }
  SpinButton& AirboxSpin() const noexcept { return *spnAirboxEfficiency_; }
  SpinButton& OutputSpin() const noexcept { return *spnOutput_; }
  QLabel& InertiaUnits() const noexcept { return *labRotInertia_; }
  QCheckBox& NoEnvCompensationBox() const noexcept { return *chkNoEnvCompensation_; }
  QComboBox& GearList() const noexcept { return *cboGearData_; }
  QComboBox& MapList() const noexcept { return *cboMapIdx_; }
  QFrame& MapsFrame() const noexcept { return *fraMaps_; }
  QRadioButton& TorqueOption() const noexcept { return *optViewAsTorque_; }
  QRadioButton& PowerOption() const noexcept { return *optViewAsPower_; }
  GridModel& TorqueGrid() const noexcept { return *grid_; }
  QTableView& TorqueView() const noexcept { return *grdEntry_; }
  TableChart& TorqueChart() const noexcept { return *graGraph_; }
  VelmoraGrid& BsfcGrid() const noexcept { return *ucBSFC_; }
  QPlainTextEdit& DescriptionBox() const noexcept { return *txtDescription_; }
  bool MultiMap() const noexcept { return multiMap_; }

private:
  void Build();
  void GearListFill(int32_t pages);
  void MapListFill(int32_t count);
  void TorquePageShow();
  /// The engine's torque table with the shown page's edits (raises fieldtext::Refused); false: nothing to store.
  bool TorquePageRead(platform::DoubleArray& table) const;
  void TorqueGraphRefresh();
  void CellEdited(int row, int column);
  void ViewAsChange(bool toTorque);
  void GearChosen(int index);
  void TorqueResize();
  void TorquePaste();
  void UIStateRefresh(int tab);
  void Store();

  frmInput* host_ = nullptr;
  velmora::Engine* engine_ = nullptr;
  std::string fileSpec_, name_;
  bool built_ = false;
  bool loading_ = false;
  bool multiMap_ = false;
  bool powerNoteShown_ = false;
  bool fillingDown_ = false;
  bool shownAsTorque_ = true;  ///< the view the grid shows
  int shownGear_ = 1;          ///< the gear page the grid shows
  std::string shownDescription_;

  PropertyModel* model_ = nullptr;
  PropertyForm* form_ = nullptr;
  QTabWidget* tabMain_ = nullptr;
  NumberBox* txtMinrpm_ = nullptr;
  NumberBox* txtMaxrpm_ = nullptr;
  NumberBox* txtIengine_ = nullptr;
  NumberBox* txtAirboxEfficiency_ = nullptr;
  NumberBox* txtOutputModifier_ = nullptr;
  SpinButton* spnAirboxEfficiency_ = nullptr;
  SpinButton* spnOutput_ = nullptr;
  QLabel* labRotInertia_ = nullptr;
  QCheckBox* chkNoEnvCompensation_ = nullptr;
  QComboBox* cboGearData_ = nullptr;
  QComboBox* cboMapIdx_ = nullptr;
  QFrame* fraMaps_ = nullptr;
  QRadioButton* optViewAsTorque_ = nullptr;
  QRadioButton* optViewAsPower_ = nullptr;
  GridModel* grid_ = nullptr;
  QTableView* grdEntry_ = nullptr;
  TableChart* graGraph_ = nullptr;
  VelmoraGrid* ucBSFC_ = nullptr;
  TableChart* graBSFC_ = nullptr;
  QPlainTextEdit* txtDescription_ = nullptr;
};

}  // namespace velmoraui::editors
