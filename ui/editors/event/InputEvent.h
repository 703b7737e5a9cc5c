// InputEvent: the editor of the event's own settings: the description, the lap run (lap type and start
// speed) or the steady-state sweep (swept variable with its ranges, track surface orientation) by the
// program's mode, the solver settings with their reset, the external model switches and the powertrain
// type. Every value box is the event's declared field (caption, units and decimals from its declaration),
// laid out in Qt layouts; a text that is no number is stored as 0, and a whole number's text rounded.
// Values the user leaves alone go back exactly as they came. After the host committed an OK, the
// swept variable's channel takes its own display scale again and the program's views are refreshed.
#pragma once

#include <QWidget>

#include <array>
#include <memory>
#include <string>

#include "editors/framework/IInputUI.h"

class QButtonGroup;
class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace velmora {
class SimEvent;
}

namespace velmoraui::editors {

class NumberBox;
class PropertyForm;
class PropertyModel;

class InputEvent : public QWidget, public IInputUI, public IInputCommitted {
public:
  /// The rows of the external models tab.
  enum ELibraryRow { eAero = 0, eEngine = 1, eTyre = 2, eGeneric = 3 };
  /// The solver settings boxes of tab 2.
  enum ESolverBox {
    eSlipAngleTolerance, eSpeedwayTolerance, eSpeedwayLapsMax, eMinCornerSpeed, eEquilibriumLoops,
    eAXTolerance, eSCTolerance, eRHAdjustments, eCSLoops, eCTHTolerance, eCRHTolerance, kSolverBoxes
  };
  /// The sweep boxes of tab 1: variable 0 to 2 by min, max, step.
  enum ESweepPart { eMin = 0, eMax = 1, eStep = 2 };

  explicit InputEvent(QWidget* parent = nullptr);
  ~InputEvent() override;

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
  /// After the commit: the channel of the swept variable written by the last DataSet gets its own scale,
  /// and the program's views are refreshed for the committed event.
  void Committed() override;

  /// Asks, and on Yes shows the solver settings of a new event (written only by DataSet).
  void ResetClicked();

  // --- controls, for tests ---
  QTabWidget& Tabs() const noexcept { return *tabMain_; }
  QRadioButton& RollingStartOption() const noexcept { return *optRollingStart_; }
  QRadioButton& FlyingLapOption() const noexcept { return *optFlyingLap_; }
  QRadioButton& SpeedwayOption() const noexcept { return *optSpeedway_; }
  QRadioButton& RoadCourseOption() const noexcept { return *optRoadCourse_; }
  /// A value's box by the event's key ("ROLLING START SPEED", "MIN LAT", "SSEquilibriumLoops").
  NumberBox& Box(const std::string& key) const;
  /// A value's units label by the event's key.
  QLabel& UnitsLabel(const std::string& key) const;
  NumberBox& StartSpeedBox() const { return Box("ROLLING START SPEED"); }
  /// 0 speed, 1 lateral, 2 longitudinal, 3 time history.
  QRadioButton& VariableOption(int variable) const { return *optVariable_.at(variable); }
  NumberBox& SweepBox(int variable, int part) const;
  NumberBox& BankBox() const { return Box("ANGLE BANK"); }
  NumberBox& GradeBox() const { return Box("ANGLE GRADE"); }
  NumberBox& SolverBox(int box) const;
  QCheckBox& IterateUTYMBox() const;
  QCheckBox& RetryFromStaticBox() const;
  QCheckBox& CSPRoundingBox() const noexcept { return *chkCSPRounding_; }
  QPushButton& ResetButton() const noexcept { return *cmdReset_; }
  QCheckBox& UseBox(int row) const { return *chkUse_.at(row); }
  QCheckBox& AvailableBox(int row) const { return *chkAvailable_.at(row); }
  QLabel& IdentLabel(int row) const { return *labIdent_.at(row); }
  QLabel& ExternalNote() const noexcept { return *labExternalNote_; }
  QRadioButton& PowertrainOption(int type) const { return *optPowertrainType_.at(type); }
  QPlainTextEdit& DescriptionBox() const noexcept { return *txtDescription_; }

private:
  void Build();
  void BuildSolverPage(QWidget& page);
  void SolverSettingsGet(velmora::SimEvent& event);
  void SolverSettingsSet(velmora::SimEvent& event);
  void ToggleBoxes();
  int32_t Mode() const;

  frmInput* host_ = nullptr;
  velmora::SimEvent* event_ = nullptr;
  std::string fileSpec_, name_;
  bool busy_ = false;
  bool built_ = false;
  std::string shownDescription_;
  bool shownCSP_ = false;                 ///< the tick CSP rounding was given from the event
  std::array<bool, 4> shownUse_{};        ///< the switches as the event held them
  /// A new event whose solver settings the solver page shows after a reset (written only by DataSet).
  std::unique_ptr<velmora::SimEvent> reset_;
  std::string pendingChannel_;            ///< the swept variable's channel of the last DataSet
  bool pendingRefresh_ = false;

  /// The event's declared fields: the lap run's and the sweep's each in a form of their own, since each is
  /// shown and stored only in its mode.
  PropertyModel* model_ = nullptr;
  PropertyForm* lap_ = nullptr;
  PropertyForm* sweep_ = nullptr;
  /// The solver settings, over the edited event or, after a reset, a new one.
  PropertyModel* solverModel_ = nullptr;
  PropertyForm* solver_ = nullptr;

  QTabWidget* tabMain_ = nullptr;
  QRadioButton* optRollingStart_ = nullptr;
  QRadioButton* optFlyingLap_ = nullptr;
  QRadioButton* optSpeedway_ = nullptr;
  QRadioButton* optRoadCourse_ = nullptr;
  std::array<QRadioButton*, 4> optVariable_{};
  QPushButton* cmdImport_ = nullptr;
  QLabel* labHistoryFile_ = nullptr;
  QCheckBox* chkCSPRounding_ = nullptr;
  QPushButton* cmdReset_ = nullptr;
  std::array<QCheckBox*, 4> chkUse_{};
  std::array<QCheckBox*, 4> chkAvailable_{};
  std::array<QLabel*, 4> labIdent_{};
  QLabel* labExternalNote_ = nullptr;
  std::array<QRadioButton*, 5> optPowertrainType_{};
  QButtonGroup* powertrainGroup_ = nullptr;
  QPlainTextEdit* txtDescription_ = nullptr;
};

}  // namespace velmoraui::editors
