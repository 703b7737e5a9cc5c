// InputSuspVariable: the editor of a corner's suspension geometry: twelve named pages of characteristics
// over strut length and rack travel and the road-wheel angle table of user-defined steering, each in a
// table control with its chart and a button that swaps the chart's x axis, the hand the data were
// measured on, the steering type (Ackermann, which the engine refuses, is shown and kept as Parallel)
// and the description. The table commands act on the table of the tab in view.
#pragma once

#include <QWidget>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "editors/framework/IInputUI.h"
#include "editors/framework/VelmoraGrid.h"

class QGroupBox;
class QPlainTextEdit;
class QRadioButton;
class QTabWidget;
class QToolButton;

namespace velmora {
class SuspVariable;
}

namespace velmoraui::editors {

class TableChart;

namespace suspvar_view {
/// The page data of the characteristics table: (name, page number, units class) triples in page order.
std::vector<VelmoraGrid::PageItem> CharacteristicPages();
/// Whether a steering type is shown as "Parallel" (Parallel and Ackermann), as "User Defined", or
/// neither (any other value): 0, 2 or -1.
int32_t ShownSteeringType(int32_t type);
}  // namespace suspvar_view

class InputSuspVariable : public QWidget, public IInputUI {
public:
  enum Tab { kCharacteristics = 0, kSteering };

  explicit InputSuspVariable(QWidget* parent = nullptr);
  ~InputSuspVariable() override;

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
  VelmoraGrid& CharacteristicsGrid() const noexcept { return *ucSuspChar_; }
  VelmoraGrid& SteeringGrid() const noexcept { return *ucSteerGrid_; }
  TableChart& CharacteristicsChart() const noexcept { return *chtSuspVar_; }
  TableChart& SteeringChart() const noexcept { return *graSteer2D_; }
  QGroupBox& HandFrame() const noexcept { return *fraHand_; }
  QRadioButton& HandOption(int i) const { return *optHand_.at(static_cast<std::size_t>(i)); }
  QRadioButton& ParallelOption() const noexcept { return *optSteerGeoFixed_; }
  QRadioButton& UserDefinedOption() const noexcept { return *optSteerGeoVariable_; }
  QToolButton& CharacteristicsToggle() const noexcept { return *cmdToggleXAxisSusp_; }
  QToolButton& SteeringToggle() const noexcept { return *cmdToggleXAxisSteer_; }
  QPlainTextEdit& DescriptionBox() const noexcept { return *txtDescription_; }
  /// Whether each chart draws its table's rows as curves.
  bool CharacteristicsPlotRows() const noexcept { return plotRowsSusp_; }
  bool SteeringPlotRows() const noexcept { return plotRowsSteer_; }

private:
  void Build();
  void SteeringGeometryShow();
  void SteeringOptionClicked(int32_t type, const char* procedure);

  frmInput* host_ = nullptr;
  velmora::SuspVariable* geometry_ = nullptr;
  std::string fileSpec_, name_;
  bool built_ = false;
  bool busy_ = false;
  bool plotRowsSusp_ = false;
  bool plotRowsSteer_ = true;
  std::string shownDescription_;

  QGroupBox* fraHand_ = nullptr;
  std::array<QRadioButton*, 2> optHand_{};
  QTabWidget* tabMain_ = nullptr;
  VelmoraGrid* ucSuspChar_ = nullptr;
  VelmoraGrid* ucSteerGrid_ = nullptr;
  TableChart* chtSuspVar_ = nullptr;
  TableChart* graSteer2D_ = nullptr;
  QToolButton* cmdToggleXAxisSusp_ = nullptr;
  QToolButton* cmdToggleXAxisSteer_ = nullptr;
  QRadioButton* optSteerGeoFixed_ = nullptr;
  QRadioButton* optSteerGeoVariable_ = nullptr;
  QPlainTextEdit* txtDescription_ = nullptr;
};

}  // namespace velmoraui::editors
