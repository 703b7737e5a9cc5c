// The environment editor.
#include "editors/event/InputEnvironment.h"

#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>

#include "editors/framework/EditorEnvironment.h"
#include "editors/framework/FieldText.h"
#include "editors/framework/NumberBox.h"
#include "editors/framework/SpinButton.h"
#include "editors/framework/frmInput.h"
#include "foundation/UnitsClasses.h"
#include "foundation/UnitsConverter.h"
#include "platform/Error.h"
#include "platform/NumberText.h"
#include "shell/FileKinds.h"
#include "shell/MException.h"
#include "shell/MMessage.h"
#include "track/Environment.h"

namespace velmoraui::editors {

namespace {
constexpr int kTwips = 15;
QRect Twips(int left, int top, int width, int height) {
  return QRect(left / kTwips, top / kTwips, width / kTwips, height / kTwips);
}
}  // namespace

InputEnvironment::InputEnvironment(QWidget* parent) : QWidget(parent) {
  setObjectName("InputEnvironment");
  setFixedSize(7560 / kTwips, 4125 / kTwips);
}

InputEnvironment::~InputEnvironment() = default;

void InputEnvironment::Build() {
  auto* wind = new QGroupBox("Wind", this);
  wind->setGeometry(Twips(0, 0, 3372, 1332));
  auto* atmosphere = new QGroupBox("Atmosphere", this);
  atmosphere->setGeometry(Twips(3600, 0, 3897, 3012));

  // One row: caption (label or option), box, spin button, units label.
  const auto row = [this](QWidget* frame, QWidget* caption, NumberBox*& box, int spinIndex, int top, int width,
                          double step, double minimum, double maximum, const QString& units, const char* objectName) {
    caption->setGeometry(Twips(120, top, 1300, 285));
    box = new NumberBox(frame);
    box->setObjectName(objectName);
    box->setGeometry(Twips(1440, top, width, 285));
    if (auto* label = qobject_cast<QLabel*>(caption)) label->setBuddy(box);
    if (spinIndex >= 0) {
      spin_[spinIndex] = new SpinButton(frame);
      spin_[spinIndex]->setGeometry(Twips(1440 + width, top, 255, 285));
      spin_[spinIndex]->Bind(box, step, minimum, maximum);
    }
    auto* label = new QLabel(units, frame);
    label->setGeometry(Twips(1440 + width + 300, top, 900, 285));
    return label;
  };
  units_[0] = row(wind, new QLabel("S&peed:", wind), txtSpeed_, 1, 360, 612, 1, 0, 100, "", "txtSpeed");
  row(wind, new QLabel("D&irection:", wind), txtDirection_, 0, 840, 612, 5, -360, 360, "degrees", "txtDirection");
  txtSpeed_->setText("0");
  txtDirection_->setText("0");
  txtDirection_->setToolTip("Counter-clockwise from North on the Track map");

  optPressure_ = new QRadioButton("P&ressure:", atmosphere);
  optPressure_->setChecked(true);
  optElevation_ = new QRadioButton("&Elevation:", atmosphere);
  units_[1] = row(atmosphere, optPressure_, txtPressure_, 2, 480, 720, 2, 0, 1200, "", "txtPressure");
  units_[2] = row(atmosphere, optElevation_, txtElevation_, 3, 960, 720, 5, -1000, 1000, "", "txtElevation");
  units_[3] = row(atmosphere, new QLabel("&Temperature:", atmosphere), txtTemp_, 4, 1440, 720, 1, 0, 100, "", "txtTemp");
  units_[4] = row(atmosphere, new QLabel("Relative H&umidity:", atmosphere), txtRelativeHumidity_, 5, 1920, 720, 1, 0,
                  100, "", "txtRelativeHumidity");
  txtElevation_->setEnabled(false);
  spin_[3]->setEnabled(false);
  auto* densityCaption = new QLabel("Air density:", atmosphere);
  densityCaption->setGeometry(Twips(120, 2400, 1300, 285));
  labDensity_ = new QLabel(atmosphere);
  labDensity_->setObjectName("labDensity");
  labDensity_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  labDensity_->setGeometry(Twips(1440, 2400, 720, 285));
  (new QLabel("kg/m3", atmosphere))->setGeometry(Twips(2460, 2400, 900, 285));

  auto* descLabel = new QLabel("&Description:", this);
  descLabel->setGeometry(Twips(0, 3060, 1200, 240));
  txtDescription_ = new QPlainTextEdit(this);
  txtDescription_->setObjectName("txtDescription");
  txtDescription_->setGeometry(Twips(0, 3270, 7530, 852));
  descLabel->setBuddy(txtDescription_);

  for (NumberBox* box : {txtPressure_, txtElevation_, txtTemp_, txtRelativeHumidity_})
    connect(box, &QLineEdit::textChanged, this, [this, box] { AtmosphereEdited(box); });
  connect(txtSpeed_, &QLineEdit::textChanged, this, [this] { WindSpeedEdited(); });
  connect(txtDirection_, &QLineEdit::textChanged, this, [this] { DirectionEdited(); });
  connect(optPressure_, &QRadioButton::clicked, this, [this] { UseAltitudeApply(); });
  connect(optElevation_, &QRadioButton::clicked, this, [this] { UseAltitudeApply(); });
  built_ = true;
}

void InputEnvironment::Init(frmInput& aoParent, velmora::DataComponent& aoEditObject) {
  fileSpec_ = FileKindOf<velmora::Environment>().editor.fileFilter;
  name_ = "Environment Module";
  EditObjectSet(aoEditObject);
  host_ = &aoParent;
  aoParent.RefreshUI(0);
  busy_ = true;
  if (!built_) Build();
  const velmora::UnitsConverter& units = aoParent.Environment().Units();
  const int32_t classes[5] = {velmora::eUCSpeed, velmora::eUCPressure, velmora::eUCDistance, velmora::eUCTemperature,
                              velmora::eUCScalar_percent};
  for (int i = 0; i < 5; ++i) units_[i]->setText(QString::fromStdString(units.UnitsName(classes[i])));
  busy_ = false;
}

void InputEnvironment::EditObjectSet(velmora::DataComponent& aoEditObject) {
  auto* environment = dynamic_cast<velmora::Environment*>(&aoEditObject);
  if (environment == nullptr) platform::Raise(13, "InputEnvironment.EditObjectSet", "Type mismatch");
  environment_ = environment;
}

std::unique_ptr<velmora::DataComponent> InputEnvironment::NewObject() const {
  return std::make_unique<velmora::Environment>();
}

bool InputEnvironment::DataGet() {
  busy_ = true;
  const velmora::UnitsConverter& units = host_->Environment().Units();
  txtDirection_->SetValue(environment_->WindDirection());
  txtSpeed_->SetValue(environment_->WindSpeed(units.Units(velmora::eUCSpeed)));
  shownDescription_ = environment_->Description();
  txtDescription_->setPlainText(QString::fromStdString(shownDescription_));
  AtmosphereGet();
  busy_ = false;
  // The wind boxes' own rules (a stored negative speed shows as 0) run outside the busy flag.
  WindSpeedEdited();
  DirectionEdited();
  return true;
}

void InputEnvironment::Refresh() {
  // A refresh that cannot derive the atmosphere leaves the stored values to be shown and edited.
  try {
    environment_->Refresh();
  } catch (...) {
  }
  DataGet();
}

void InputEnvironment::AtmosphereGet() {
  const velmora::UnitsConverter& units = host_->Environment().Units();
  const velmora::Environment& e = *environment_;
  txtElevation_->SetValue(e.Altitude(units.Units(velmora::eUCDistance)));
  txtTemp_->SetValue(e.Temperature(units.Units(velmora::eUCTemperature)));
  txtPressure_->SetValue(e.Pressure(units.Units(velmora::eUCPressure)));
  txtRelativeHumidity_->SetValue(e.RelativeHumidity() * 100);
  labDensity_->setText(
      QString::fromStdString(platform::FormatNumber(e.Density(velmora::eUCDensity_kg_per_m3), "0.000")));
  if (e.UseAltitude())
    optElevation_->setChecked(true);
  else
    optPressure_->setChecked(true);
  UseAltitudeApply();
}

void InputEnvironment::UseAltitudeApply() {
  const bool elevation = optElevation_->isChecked();
  txtElevation_->setEnabled(elevation);
  spin_[3]->setEnabled(elevation);
  txtPressure_->setEnabled(!elevation);
  spin_[2]->setEnabled(!elevation);
  if (environment_ != nullptr && environment_->UseAltitude() != elevation) environment_->SetUseAltitude(elevation);
}

void InputEnvironment::AtmosphereEdited(NumberBox* box) {
  if (busy_) return;
  try {
    const velmora::UnitsConverter& units = host_->Environment().Units();
    const std::string text = box->text().toStdString();
    velmora::Environment& e = *environment_;
    if (box == txtElevation_) {
      if (const auto v = fieldtext::StrictNumber(text)) e.SetAltitude(*v, units.Units(velmora::eUCDistance));
    } else if (box == txtTemp_) {
      if (const auto v = fieldtext::StrictNumber(text)) e.SetTemperature(*v, units.Units(velmora::eUCTemperature));
    } else if (box == txtPressure_) {
      e.SetPressure(fieldtext::TolerantNumber(text), units.Units(velmora::eUCPressure));
    } else if (box == txtRelativeHumidity_) {
      e.SetRelativeHumidity(fieldtext::TolerantNumber(text) / 100);
    }
  } catch (...) {
  }
  try {
    LiveRefresh(box);
  } catch (...) {
    busy_ = false;
  }
}

void InputEnvironment::LiveRefresh(QLineEdit* box) {
  if (busy_) return;
  busy_ = true;
  QString typed;
  int caret = 0;
  if (box != nullptr) {
    typed = box->text();
    caret = box->cursorPosition();
  }
  try {
    environment_->Refresh();
  } catch (...) {
  }
  AtmosphereGet();
  if (box != nullptr) {
    box->setText(typed);
    box->setCursorPosition(caret);
  }
  busy_ = false;
}

void InputEnvironment::WindSpeedEdited() {
  const std::string text = txtSpeed_->text().toStdString();
  if (platform::LeadingNumber(text) < 0) txtSpeed_->setText("0");
}

void InputEnvironment::DirectionEdited() {
  const double v = platform::LeadingNumber(txtDirection_->text().toStdString());
  if (v < -360)
    txtDirection_->setText("-360");
  else if (v > 360)
    txtDirection_->setText("360");
}

bool InputEnvironment::DataSet() {
  try {
    const velmora::UnitsConverter& units = host_->Environment().Units();
    velmora::Environment& e = *environment_;
    const std::string description = txtDescription_->toPlainText().toStdString();
    if (description != shownDescription_) e.SetDescription(description);
    // A box the user left alone keeps the stored value exactly (no round trip through the display units).
    if (txtTemp_->Changed()) e.SetTemperature(txtTemp_->Value(), units.Units(velmora::eUCTemperature));
    if (txtPressure_->Changed()) e.SetPressure(txtPressure_->Value(), units.Units(velmora::eUCPressure));
    if (txtRelativeHumidity_->Changed()) e.SetRelativeHumidity(txtRelativeHumidity_->Value() / 100);
    if (txtDirection_->Changed()) e.SetWindDirection(txtDirection_->Value());
    if (txtSpeed_->Changed()) e.SetWindSpeed(txtSpeed_->Value(), units.Units(velmora::eUCSpeed));
    return true;
  } catch (...) {
    const platform::Error err = platform::CurrentError();
    host_->Environment().messages.MessageShow(
        ProcedureErrorText(err.Number(), err.Description(), 0, "DataSet", "UserControl", "InputEnvironment"), 0, "");
    return false;
  }
}

}  // namespace velmoraui::editors
