// InputEnvironment: the editor of the ambient conditions: wind speed and direction, and the atmosphere
// given by its pressure or by the elevation, with temperature and humidity. The atmosphere is written
// into the edited environment while the user types and the derived pressure or elevation and the air
// density are shown at once, the typed text and caret kept; wind and description are written on OK.
// Every value box is the environment's declared field (caption, units, hint and check from its
// declaration); a text that is no number is stored as 0 on OK.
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
class PropertyForm;
class PropertyModel;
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
  /// A field's box by key ("PRESSURE", "ALTITUDE", "TEMPERATURE", "RELATIVE HUMIDITY", "WINDSPEED",
  /// "DIRECTION").
  NumberBox& Box(const std::string& key) const;
  /// A field's units label by key.
  QLabel& UnitsLabel(const std::string& key) const;
  NumberBox& SpeedBox() const { return Box("WINDSPEED"); }
  NumberBox& DirectionBox() const { return Box("DIRECTION"); }
  NumberBox& PressureBox() const { return Box("PRESSURE"); }
  NumberBox& ElevationBox() const { return Box("ALTITUDE"); }
  NumberBox& TemperatureBox() const { return Box("TEMPERATURE"); }
  NumberBox& HumidityBox() const { return Box("RELATIVE HUMIDITY"); }
  QLabel& DensityLabel() const noexcept { return *labDensity_; }
  QRadioButton& PressureOption() const noexcept { return *optPressure_; }
  QRadioButton& ElevationOption() const noexcept { return *optElevation_; }
  /// 0 direction, 1 wind speed, 2 pressure, 3 elevation, 4 temperature, 5 humidity.
  SpinButton& Spin(int index) const { return *spin_[index]; }
  QPlainTextEdit& DescriptionBox() const noexcept { return *txtDescription_; }

private:
  void Build();
  void AtmosphereGet();
  void LiveRefresh(QLineEdit* box);
  void UseAltitudeApply();
  void AtmosphereEdited(const char* key);
  void WindSpeedEdited();
  void DirectionEdited();

  frmInput* host_ = nullptr;
  velmora::Environment* environment_ = nullptr;
  std::string fileSpec_, name_;
  bool busy_ = false;
  bool built_ = false;
  std::string shownDescription_;

  /// The declared fields of the edited copy; the wind and the atmosphere each have a form of their own,
  /// since the atmosphere is shown afresh while the user types and the wind only from the stored values.
  PropertyModel* model_ = nullptr;
  PropertyForm* wind_ = nullptr;
  PropertyForm* atmosphere_ = nullptr;
  QRadioButton* optPressure_ = nullptr;
  QRadioButton* optElevation_ = nullptr;
  QLabel* labDensity_ = nullptr;
  SpinButton* spin_[6] = {};
  QPlainTextEdit* txtDescription_ = nullptr;
};

}  // namespace velmoraui::editors
