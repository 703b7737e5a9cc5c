// InputEnvironment: the editor of the ambient conditions: wind speed and direction, and the atmosphere
// given by its pressure or by the elevation, with temperature and humidity. The atmosphere is written
// into the edited environment while the user types and the derived pressure or elevation and the air
// density are shown at once, the typed text and caret kept; wind and description are written on OK.
#pragma once

#include <QWidget>

#include <memory>
#include <string>

#include "editors/framework/IInputUI.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;

namespace velmora {
class Environment;
}

namespace velmoraui::editors {

class NumberBox;
class SpinButton;

class InputEnvironment : public QWidget, public IInputUI {
public:
  explicit InputEnvironment(QWidget* parent = nullptr);
  ~InputEnvironment() override;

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
  NumberBox& SpeedBox() const noexcept { return *txtSpeed_; }
  NumberBox& DirectionBox() const noexcept { return *txtDirection_; }
  NumberBox& PressureBox() const noexcept { return *txtPressure_; }
  NumberBox& ElevationBox() const noexcept { return *txtElevation_; }
  NumberBox& TemperatureBox() const noexcept { return *txtTemp_; }
  NumberBox& HumidityBox() const noexcept { return *txtRelativeHumidity_; }
  QLabel& DensityLabel() const noexcept { return *labDensity_; }
  QRadioButton& PressureOption() const noexcept { return *optPressure_; }
  QRadioButton& ElevationOption() const noexcept { return *optElevation_; }
  /// 0 direction, 1 wind speed, 2 pressure, 3 elevation, 4 temperature, 5 humidity.
  SpinButton& Spin(int index) const { return *spin_[index]; }
  QLabel& UnitsLabel(int index) const { return *units_[index]; }  ///< 0 speed, 1 pressure, 2 elevation, 3 temperature, 4 humidity
  QPlainTextEdit& DescriptionBox() const noexcept { return *txtDescription_; }

private:
  void Build();
  void AtmosphereGet();
  void LiveRefresh(QLineEdit* box);
  void UseAltitudeApply();
  void AtmosphereEdited(NumberBox* box);
  void WindSpeedEdited();
  void DirectionEdited();

  frmInput* host_ = nullptr;
  velmora::Environment* environment_ = nullptr;
  std::string fileSpec_, name_;
  bool busy_ = false;
  bool built_ = false;
  std::string shownDescription_;

  NumberBox* txtSpeed_ = nullptr;
  NumberBox* txtDirection_ = nullptr;
  QRadioButton* optPressure_ = nullptr;
  QRadioButton* optElevation_ = nullptr;
  NumberBox* txtPressure_ = nullptr;
  NumberBox* txtElevation_ = nullptr;
  NumberBox* txtTemp_ = nullptr;
  NumberBox* txtRelativeHumidity_ = nullptr;
  QLabel* labDensity_ = nullptr;
  SpinButton* spin_[6] = {};
  QLabel* units_[5] = {};
  QPlainTextEdit* txtDescription_ = nullptr;
};

}  // namespace velmoraui::editors
