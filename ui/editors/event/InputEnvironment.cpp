// The environment editor.
#include "editors/event/InputEnvironment.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include <optional>
#include <string_view>

#include "editors/framework/EditorEnvironment.h"
#include "editors/framework/FieldText.h"
#include "editors/framework/NumberBox.h"
#include "editors/framework/PropertyForm.h"
#include "editors/framework/PropertyModel.h"
#include "editors/framework/SpinButton.h"
#include "editors/framework/frmInput.h"
#include "editors/framework/MLibInputForm.h"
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

/// The atmosphere's boxes: what the user gives, and the value derived from it.
const char* const kAtmosphereKeys[] = {"PRESSURE", "ALTITUDE", "TEMPERATURE", "RELATIVE HUMIDITY"};

}  // namespace

InputEnvironment::InputEnvironment(QWidget* parent) : QWidget(parent) { setObjectName("InputEnvironment"); }

InputEnvironment::~InputEnvironment() = default;

void InputEnvironment::Build() {
  model_ = new PropertyModel(host_->Environment().Units(), this);
  // OK reads every box tolerantly: a text that is no number is stored as 0.
  model_->SetTextRule(PropertyModel::TextRule::Zero);
  model_->SetComponent(*environment_);
  wind_ = new PropertyForm(*model_, this);
  atmosphere_ = new PropertyForm(*model_, this);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* frames = new QHBoxLayout;
  layout->addLayout(frames);
  auto* wind = new QGroupBox("Wind", this);
  auto* atmosphere = new QGroupBox("Atmosphere", this);
  frames->addWidget(wind, 0, Qt::AlignTop);
  frames->addWidget(atmosphere, 0, Qt::AlignTop);
  frames->addStretch(1);

  PropertyGrid windGrid(*wind_, *wind);
  windGrid.Line({"WINDSPEED"});
  windGrid.Line({"DIRECTION"});
  windGrid.End();
  PropertyGrid air(*atmosphere_, *atmosphere);
  optPressure_ = new QRadioButton(model_->Caption(model_->NeedRow("PRESSURE")), atmosphere);
  optPressure_->setChecked(true);
  optElevation_ = new QRadioButton(model_->Caption(model_->NeedRow("ALTITUDE")), atmosphere);
  air.Layout().addWidget(optPressure_, air.Line(QString(), {"PRESSURE"}), 0);
  air.Layout().addWidget(optElevation_, air.Line(QString(), {"ALTITUDE"}), 0);
  air.Line({"TEMPERATURE"});
  air.Line({"RELATIVE HUMIDITY"});
  labDensity_ = new QLabel;
  labDensity_->setObjectName("labDensity");
  MLibInputForm::ValueFrameSet(*labDensity_);
  // Room for the density's three decimals and more digits than air ever has.
  labDensity_->setMinimumWidth(labDensity_->fontMetrics().horizontalAdvance(QStringLiteral("00000.000")) + 8);
  const int densityLine = air.Derived("Air density:", labDensity_);
  air.Layout().addWidget(new QLabel("kg/m3", atmosphere), densityLine, air.UnitsColumn());
  air.End();

  // The spin arrows beside the boxes: their steps and ranges are the editor's own.
  const struct {
    PropertyGrid* grid;
    PropertyForm* form;
    const char* key;
    int index;
    double step, minimum, maximum;
  } spins[] = {{&windGrid, wind_, "DIRECTION", 0, 5, -360, 360},
               {&windGrid, wind_, "WINDSPEED", 1, 1, 0, 100},
               {&air, atmosphere_, "PRESSURE", 2, 2, 0, 1200},
               {&air, atmosphere_, "ALTITUDE", 3, 5, -1000, 1000},
               {&air, atmosphere_, "TEMPERATURE", 4, 1, 0, 100},
               {&air, atmosphere_, "RELATIVE HUMIDITY", 5, 1, 0, 100}};
  for (const auto& s : spins) {
    spin_[s.index] = new SpinButton(&s.grid->Parent());
    s.grid->Beside(s.key, spin_[s.index]);
    spin_[s.index]->Bind(&s.form->Box(s.key), s.step, s.minimum, s.maximum);
  }
  Box("WINDSPEED").setText("0");
  Box("DIRECTION").setText("0");
  Box("ALTITUDE").setEnabled(false);
  spin_[3]->setEnabled(false);

  auto* descLabel = new QLabel("&Description:", this);
  txtDescription_ = new QPlainTextEdit(this);
  txtDescription_->setObjectName("txtDescription");
  txtDescription_->setFixedHeight(txtDescription_->fontMetrics().lineSpacing() * 4 + 10);
  descLabel->setBuddy(txtDescription_);
  layout->addWidget(descLabel);
  layout->addWidget(txtDescription_);
  layout->addStretch(1);

  for (const char* key : kAtmosphereKeys)
    connect(&Box(key), &QLineEdit::textChanged, this, [this, key] { AtmosphereEdited(key); });
  connect(&Box("WINDSPEED"), &QLineEdit::textChanged, this, [this] { WindSpeedEdited(); });
  connect(&Box("DIRECTION"), &QLineEdit::textChanged, this, [this] { DirectionEdited(); });
  connect(optPressure_, &QRadioButton::clicked, this, [this] { UseAltitudeApply(); });
  connect(optElevation_, &QRadioButton::clicked, this, [this] { UseAltitudeApply(); });
  built_ = true;
}

NumberBox& InputEnvironment::Box(const std::string& key) const {
  return wind_->Placed(key) ? wind_->Box(key) : atmosphere_->Box(key);
}

QLabel& InputEnvironment::UnitsLabel(const std::string& key) const {
  return wind_->Placed(key) ? wind_->Units(key) : atmosphere_->Units(key);
}

void InputEnvironment::Init(frmInput& aoParent, velmora::DataComponent& aoEditObject) {
  fileSpec_ = FileKindOf<velmora::Environment>().editor.fileFilter;
  name_ = "Environment Module";
  EditObjectSet(aoEditObject);
  host_ = &aoParent;
  aoParent.RefreshUI(0);
  busy_ = true;
  if (!built_) Build();
  wind_->ShowLabels();
  atmosphere_->ShowLabels();
  busy_ = false;
}

void InputEnvironment::EditObjectSet(velmora::DataComponent& aoEditObject) {
  auto* environment = dynamic_cast<velmora::Environment*>(&aoEditObject);
  if (environment == nullptr) platform::Raise(13, "InputEnvironment.EditObjectSet", "Type mismatch");
  environment_ = environment;
  if (model_ != nullptr) model_->SetComponent(*environment_);
}

std::unique_ptr<velmora::DataComponent> InputEnvironment::NewObject() const {
  return std::make_unique<velmora::Environment>();
}

bool InputEnvironment::DataGet() {
  busy_ = true;
  wind_->Show();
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
  try {
    environment_->Refresh();
  } catch (const platform::Error&) {
    // An atmosphere that cannot be derived (an elevation beyond the standard atmosphere, a pressure below
    // 0) leaves the stored values to be shown and edited; the host's validity check reports them on OK.
  }
  DataGet();
}

void InputEnvironment::AtmosphereGet() {
  atmosphere_->Show();
  labDensity_->setText(QString::fromStdString(
      platform::FormatNumber(environment_->Density(velmora::eUCDensity_kg_per_m3), "0.000")));
  if (environment_->UseAltitude())
    optElevation_->setChecked(true);
  else
    optPressure_->setChecked(true);
  UseAltitudeApply();
}

void InputEnvironment::UseAltitudeApply() {
  const bool elevation = optElevation_->isChecked();
  Box("ALTITUDE").setEnabled(elevation);
  spin_[3]->setEnabled(elevation);
  Box("PRESSURE").setEnabled(!elevation);
  spin_[2]->setEnabled(!elevation);
  if (environment_ != nullptr && environment_->UseAltitude() != elevation) environment_->SetUseAltitude(elevation);
}

void InputEnvironment::AtmosphereEdited(const char* key) {
  if (busy_) return;
  NumberBox& box = Box(key);
  const int row = model_->NeedRow(key);
  const std::string text = box.text().toStdString();
  // The elevation and the temperature take a typed number only, so that a half-typed entry leaves the
  // derived values as they were; the pressure and the humidity take a text that is no number as 0.
  const bool strict = std::string_view(key) == "ALTITUDE" || std::string_view(key) == "TEMPERATURE";
  if (!strict)
    model_->StoreShown(row, fieldtext::TolerantNumber(text));
  else if (const std::optional<double> v = fieldtext::StrictNumber(text))
    model_->StoreShown(row, *v);
  LiveRefresh(&box);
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
  } catch (const platform::Error&) {
    // A half-typed entry the atmosphere cannot be derived from leaves the derived values as they were;
    // the typed text stays in its box.
  }
  AtmosphereGet();
  if (box != nullptr) {
    box->setText(typed);
    box->setCursorPosition(caret);
  }
  busy_ = false;
}

void InputEnvironment::WindSpeedEdited() {
  NumberBox& box = Box("WINDSPEED");
  if (platform::LeadingNumber(box.text().toStdString()) < 0) box.setText("0");
}

void InputEnvironment::DirectionEdited() {
  NumberBox& box = Box("DIRECTION");
  const double v = platform::LeadingNumber(box.text().toStdString());
  if (v < -360)
    box.setText("-360");
  else if (v > 360)
    box.setText("360");
}

bool InputEnvironment::DataSet() {
  try {
    const std::string description = txtDescription_->toPlainText().toStdString();
    if (description != shownDescription_) environment_->SetDescription(description);
    // A box the user left alone keeps the stored value exactly (no round trip through the display units).
    // The elevation and its switch are kept current while the user types and are not stored again.
    for (const char* key : {"TEMPERATURE", "PRESSURE", "RELATIVE HUMIDITY"})
      if (Box(key).Changed()) model_->StoreText(model_->NeedRow(key), Box(key).text());
    wind_->Store();
    return true;
  } catch (const platform::Error& err) {
    host_->Environment().messages.MessageShow(
        ProcedureErrorText(err.Number(), err.Description(), 0, "DataSet", "UserControl", "InputEnvironment"), 0, "");
    return false;
  }
}

}  // namespace velmoraui::editors
