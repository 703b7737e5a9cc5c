// The chassis editor.
#include "editors/vehicle/InputChassis.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTabWidget>

#include <cmath>

#include "editors/framework/EditorEnvironment.h"
#include "editors/framework/FieldText.h"
#include "editors/framework/NumberBox.h"
#include "editors/framework/frmInput.h"
#include "editors/vehicle/ChassisValues.h"
#include "foundation/Positions.h"
#include "foundation/UnitsClasses.h"
#include "foundation/UnitsConverter.h"
#include "platform/Error.h"
#include "platform/NumberText.h"
#include "shell/AppSetting.h"
#include "shell/FileKinds.h"
#include "vehicle/Chassis.h"

namespace velmoraui::editors {

namespace {
constexpr int kTwips = 15;
QRect Twips(int left, int top, int width, int height) {
  return QRect(left / kTwips, top / kTwips, width / kTwips, height / kTwips);
}
using velmora::Chassis;
namespace cv = values::chassis;
enum class Kind { Units, Percent, Plain, AbsoluteUnits };
constexpr int kBoxLeft = 3660, kBoxPitch = 1200, kBoxWidth = 1080, kRowHeight = 285;
}  // namespace

namespace chassis_view {

std::string FrontMassPercentText(double frontKg, double totalKg) {
  if (!(totalKg > 0)) return "0";
  return platform::FormatNumber(100 * frontKg / totalKg, "0.0");
}

int MirroredCorner(int corner) {
  if (corner == velmora::ePosFL) return velmora::ePosFR;
  if (corner == velmora::ePosRL) return velmora::ePosRR;
  return 0;
}

}  // namespace chassis_view

struct InputChassis::Scalar {
  std::string name;   ///< the control's name
  std::string field;  ///< the caption, which messages use for the field
  NumberBox* box = nullptr;
  Kind kind = Kind::Units;
  const values::Number<Chassis>* number = nullptr;
  int32_t index = 0;
  bool live = false;  ///< a change refreshes the grid masses at once
};

InputChassis::InputChassis(QWidget* parent) : QWidget(parent) {
  setObjectName("InputChassis");
  setFixedSize(8400 / kTwips, 6300 / kTwips);
}

InputChassis::~InputChassis() = default;

void InputChassis::Build() {
  tabTab_ = new QTabWidget(this);
  tabTab_->setObjectName("tabTab");
  tabTab_->setGeometry(Twips(0, 0, 8400, 4680));
  QWidget* pages[4];
  const char* captions[4] = {"&Mass", "Mass &Offsets", "Dim&ensions", "D&rivetrain && Brakes"};
  for (int t = 0; t < 4; ++t) {
    pages[t] = new QWidget;
    tabTab_->addTab(pages[t], captions[t]);
  }
  const auto unitsLabel = [this](QWidget* parent, const std::string& name, int left, int top) {
    auto* label = new QLabel("units", parent);
    label->setObjectName(QString::fromStdString(name));
    label->setGeometry(Twips(left, top, 1500, kRowHeight));
    unitsLabels_.emplace_back(name, label);
    return label;
  };
  int unitsCount = 0;
  const auto nextUnits = [&unitsCount](const char* stem) { return std::string(stem) + std::to_string(unitsCount++); };
  const auto box = [this](QWidget* parent, const std::string& name, const std::string& field, int left, int top,
                          Kind kind, const values::Number<Chassis>& number, int32_t index, bool live) {
    auto* b = new NumberBox(parent);
    b->setObjectName(QString::fromStdString(name));
    b->setGeometry(Twips(left, top, kBoxWidth, kRowHeight));
    b->setText("0");
    scalars_.push_back(Scalar{name, field, b, kind, &number, index, live});
    return b;
  };
  const auto caption = [](QWidget* parent, const char* text, int left, int top, int width = 3480) {
    auto* label = new QLabel(text, parent);
    label->setGeometry(Twips(left, top, width, kRowHeight));
    return label;
  };
  const auto heading = [](QWidget* parent, const char* text, int left, int top) {
    auto* label = new QLabel(text, parent);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    label->setGeometry(Twips(left, top, kBoxWidth, 240));
  };
  const auto check = [this](QWidget* parent, const std::string& name, const char* text, int left, int top) {
    auto* c = new QCheckBox(text, parent);
    c->setObjectName(QString::fromStdString(name));
    c->setGeometry(Twips(left, top, 4200, kRowHeight));
    checks_.emplace_back(name, c);
    return c;
  };
  // A row of a front and a rear box (or one box) with its units label.
  const auto axleRow = [&](QWidget* parent, const char* text, int top, const std::string& front,
                           const std::string& rear, Kind kind, const values::Number<Chassis>& number, int32_t fIndex,
                           int32_t rIndex, const char* unitsStem, bool live) {
    QLabel* label = caption(parent, text, 120, top);
    NumberBox* f = box(parent, front, text, kBoxLeft, top, kind, number, fIndex, live);
    label->setBuddy(f);
    if (!rear.empty()) box(parent, rear, text, kBoxLeft + kBoxPitch, top, kind, number, rIndex, live);
    if (unitsStem != nullptr) unitsLabel(parent, nextUnits(unitsStem), kBoxLeft + 2 * kBoxPitch, top);
  };
  const auto gridLabels = [&](QWidget* parent, int index, int top) {
    caption(parent, "Total mass (Grid):", 120, top);
    labGridMassTotal_[index] = new QLabel("0", parent);
    labGridMassTotal_[index]->setObjectName(QString("labGridMassTotal%1").arg(index));
    labGridMassTotal_[index]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    labGridMassTotal_[index]->setGeometry(Twips(kBoxLeft, top, kBoxWidth, kRowHeight));
    unitsLabel(parent, nextUnits("labMassUnits"), kBoxLeft + kBoxPitch, top);
    caption(parent, "% front mass (Grid):", 120, top + 360);
    labPcFMassGrid_[index] = new QLabel("0", parent);
    labPcFMassGrid_[index]->setObjectName(QString("labPcFMassGrid%1").arg(index));
    labPcFMassGrid_[index]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    labPcFMassGrid_[index]->setGeometry(Twips(kBoxLeft, top + 360, kBoxWidth, kRowHeight));
  };
  using velmora::ePosF;
  using velmora::ePosFL;
  using velmora::ePosR;
  using velmora::ePosRL;

  // Mass.
  QWidget* p = pages[kMass];
  auto* corner = new QGroupBox("&Corner mass", p);
  corner->setGeometry(Twips(60, 60, 8160, 1320));
  QLabel* cornerCaption = caption(corner, "&Total mass (Setup):", 120, 240);
  heading(corner, "Front", kBoxLeft, 240);
  heading(corner, "Rear", kBoxLeft + kBoxPitch, 240);
  caption(corner, "Left", 2400, 540, 800);
  caption(corner, "Right", 2400, 900, 800);
  for (int c = 4; c <= 7; ++c) {
    const int column = c >= 6 ? 1 : 0, row = (c % 2 == 0) ? 0 : 1;
    txtCornerMass_[c] = box(corner, "txtCornerMass" + std::to_string(c), "Total mass (Setup)",
                            kBoxLeft + column * kBoxPitch, 540 + row * 360, Kind::Units, cv::TotalMassSetup, c, true);
  }
  cornerCaption->setBuddy(txtCornerMass_[velmora::ePosFL]);
  unitsLabel(corner, nextUnits("labMassUnits"), kBoxLeft + 2 * kBoxPitch, 540);
  QLabel* unsprungCaption = caption(p, "&Unsprung mass (Setup):", 120, 1500);
  caption(p, "Front", 2400, 1800, 800);
  caption(p, "Rear", 2400, 2160, 800);
  unsprungCaption->setBuddy(box(p, "txtUMassFSetup", "Unsprung mass (Setup), front", kBoxLeft, 1800, Kind::Units,
                                cv::UnsprungMassSetup, ePosFL, true));
  box(p, "txtUMassRSetup", "Unsprung mass (Setup), rear", kBoxLeft, 2160, Kind::Units, cv::UnsprungMassSetup, ePosRL,
      true);
  for (int axle = 0; axle < 2; ++axle) {
    auto* label = new QLabel("0", p);
    label->setObjectName(axle == 0 ? "labUMassFSetup" : "labUMassRSetup");
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    label->setGeometry(Twips(kBoxLeft + kBoxPitch, 1800 + axle * 360, kBoxWidth, kRowHeight));
    (axle == 0 ? labUMassFSetup_ : labUMassRSetup_) = label;
  }
  unitsLabel(p, nextUnits("labMassUnits"), kBoxLeft + 2 * kBoxPitch, 1800);
  auto* inertia = new QGroupBox("&Axle rotational inertia", p);
  inertia->setGeometry(Twips(60, 2580, 8160, 720));
  heading(inertia, "Front", kBoxLeft, 120);
  heading(inertia, "Rear", kBoxLeft + kBoxPitch, 120);
  box(inertia, "txtIAxleF", "Axle rotational inertia, front", kBoxLeft, 380, Kind::Units, cv::AxleInertia, ePosF, false);
  box(inertia, "txtIAxleR", "Axle rotational inertia, rear", kBoxLeft + kBoxPitch, 380, Kind::Units, cv::AxleInertia,
      ePosR, false);
  unitsLabel(inertia, "labRotInertiaUnits", kBoxLeft + 2 * kBoxPitch, 380);
  gridLabels(p, 0, 3480);

  // Mass offsets.
  p = pages[kOffsets];
  auto* fuel = new QGroupBox("Fuel", p);
  fuel->setGeometry(Twips(60, 60, 8160, 1200));
  caption(fuel, "Fuel &density:", 120, 240)->setBuddy(
      box(fuel, "txtFuelDensity", "Fuel density", kBoxLeft, 240, Kind::Units, cv::FuelDensity, 0, true));
  unitsLabel(fuel, "labVolPerMass", kBoxLeft + kBoxPitch, 240);
  caption(fuel, "% front fuel &CG:", 120, 560)->setBuddy(
      box(fuel, "txtPcFFuel", "% front fuel CG", kBoxLeft, 560, Kind::Percent, cv::FuelMassPropFront, 0, true));
  caption(fuel, "Fuel vol &offset (Grid-Setup):", 120, 880)->setBuddy(
      box(fuel, "txtFuelVolDelta", "Fuel vol offset (Grid-Setup)", kBoxLeft, 880, Kind::Plain, cv::FuelVolumeDelta, 0,
          true));
  caption(fuel, "vol", kBoxLeft + kBoxPitch, 880, 600);
  check(p, "chkSetupWheels", "Setup &wheels used", 120, 1380);
  heading(p, "Front", kBoxLeft, 1740);
  heading(p, "Rear", kBoxLeft + kBoxPitch, 1740);
  axleRow(p, "&Unsprung mass offset (Grid-Setup):", 2040, "txtUMassDeltaF", "txtUMassDeltaR", Kind::Units,
          cv::UnsprungMassDelta, ePosFL, ePosRL, "labMassUnits", true);
  axleRow(p, "Setup wheel &radius:", 2400, "txtSetupWheelRadiusF", "txtSetupWheelRadiusR", Kind::Units,
          cv::SetupWheelRadius, ePosF, ePosR, "labDispUnits", false);
  axleRow(p, "S&prung mass offset (Grid-Setup):", 2760, "txtSMassDeltaF", "txtSMassDeltaR", Kind::Units,
          cv::SprungMassDelta, ePosF, ePosR, "labMassUnits", true);
  gridLabels(p, 1, 3480);

  // Dimensions.
  p = pages[kDimensions];
  heading(p, "Front", kBoxLeft, 120);
  heading(p, "Rear", kBoxLeft + kBoxPitch, 120);
  axleRow(p, "&Wheelbase:", 420, "txtWb", "", Kind::Units, cv::Wheelbase, 0, 0, "labDispUnits", false);
  axleRow(p, "&Track:", 780, "txtFTrack", "txtRTrack", Kind::Units, cv::Track, ePosF, ePosR, "labDispUnits", false);
  axleRow(p, "Sprung &CG height (Reference):", 1140, "txtCG", "", Kind::Units, cv::SprungMassCGHeightRef, 0, 0,
          "labDispUnits", true);
  axleRow(p, "&Unsprung CG height :", 1500, "txtUMassCGheightF", "txtUMassCGheightR", Kind::Units,
          cv::UnsprungMassCGHeight, ePosF, ePosR, "labDispUnits", false);
  axleRow(p, "Ride height point distance from &axle:", 1860, "txtRHFrontX", "txtRHRearX", Kind::Units,
          cv::RHMeasurementPointX, ePosF, ePosR, "labDispUnits", false);
  axleRow(p, "Ride height point distance from c&entreline:", 2220, "txtRHFrontY", "txtRHRearY", Kind::AbsoluteUnits,
          cv::RHMeasurementPointY, ePosF, ePosR, "labDispUnits", false);
  Box("txtRHFrontX").setToolTip("Longitudinal distance from front axle, positive forwards");
  Box("txtRHRearX").setToolTip("Longitudinal distance from rear axle, positive forwards");
  Box("txtRHFrontY").setToolTip("Lateral distance from centreline, always positive");
  Box("txtRHRearY").setToolTip("Lateral distance from centreline, always positive");

  // Drivetrain and brakes.
  p = pages[kDrivetrain];
  auto* throttle = new QGroupBox("Throttle", p);
  throttle->setGeometry(Twips(60, 60, 8160, 840));
  caption(throttle, "Min &throttle under braking:", 120, 240)->setBuddy(
      box(throttle, "txtPCThrottleMinBraking", "Min throttle under braking", kBoxLeft, 240, Kind::Percent,
          cv::BrakingMinThrottle, 0, false));
  caption(throttle, "%", kBoxLeft + kBoxPitch, 240, 600);
  caption(throttle, "T&hrottle roll on rate:", 120, 540)->setBuddy(
      box(throttle, "txtThrottleRollOn", "Throttle roll on rate", kBoxLeft, 540, Kind::Percent, cv::ThrottleRollOnRate,
          0, false));
  caption(throttle, "% / s", kBoxLeft + kBoxPitch, 540, 600);
  auto* drive = new QGroupBox("Drivetrain", p);
  drive->setGeometry(Twips(60, 960, 8160, 1200));
  QLabel* driveLabel = caption(drive, "Drive type:", 120, 240);
  cboDriveType_ = new QComboBox(drive);
  cboDriveType_->setObjectName("cboDriveType");
  cboDriveType_->setGeometry(Twips(kBoxLeft, 220, 2400, 330));
  driveLabel->setBuddy(cboDriveType_);
  check(drive, "chkActiveCentreDiff", "Active front torque proportioning", 120, 580);
  caption(drive, "% front torque proportion:", 120, 880)->setBuddy(
      box(drive, "txtPcFTorqueSplit", "% front torque proportion", kBoxLeft, 880, Kind::Percent,
          cv::CentreDiffTorqueSplitFixed, 0, false));
  caption(drive, "%", kBoxLeft + kBoxPitch, 880, 600);
  auto* brakes = new QGroupBox("Brakes", p);
  brakes->setGeometry(Twips(60, 2220, 8160, 1440));
  check(brakes, "chkABS", "&ABS", 120, 240);
  caption(brakes, "% fr&ont braking:", 120, 540)->setBuddy(
      box(brakes, "txtPcFBraking", "% front braking", kBoxLeft, 540, Kind::Percent, cv::BrakingPropFront, 0, false));
  caption(brakes, "Max &brake authority:", 120, 840)->setBuddy(
      box(brakes, "txtMaxBrakeAuthority", "Max brake authority", kBoxLeft, 840, Kind::Units, cv::BrakingAuthorityMax, 0,
          false));
  unitsLabel(brakes, "labForceUnits0", kBoxLeft + kBoxPitch, 840);
  caption(brakes, "Bra&ke roll off rate:", 120, 1140)->setBuddy(
      box(brakes, "txtBrakeRollOn", "Brake roll off rate", kBoxLeft, 1140, Kind::Units, cv::BrakingRollOffRate, 0, false));
  unitsLabel(brakes, "labForcePerSec", kBoxLeft + kBoxPitch, 1140);
  auto* misc = new QGroupBox("Misc", p);
  misc->setGeometry(Twips(60, 3720, 8160, 600));
  check(misc, "chkLazyGearChangeStrategy", "Lazy gear change strategy", 120, 240);

  auto* descLabel = new QLabel("&Description:", this);
  descLabel->setGeometry(Twips(0, 4800, 1200, 240));
  txtDescription_ = new QPlainTextEdit(this);
  txtDescription_->setObjectName("txtDescription");
  txtDescription_->setGeometry(Twips(0, 5040, 8400, 1200));
  descLabel->setBuddy(txtDescription_);

  for (const Scalar& s : scalars_) {
    NumberBox* b = s.box;
    if (s.live) connect(b, &QLineEdit::textChanged, this, [this, b] { MassesLiveRefresh(b); });
  }
  connect(cboDriveType_, &QComboBox::activated, this, [this] { Refresh(); });
  connect(&Check("chkActiveCentreDiff"), &QCheckBox::clicked, this, [this] { Refresh(); });
  connect(&Check("chkSetupWheels"), &QCheckBox::clicked, this, [this] { Refresh(); });
  connect(&Check("chkABS"), &QCheckBox::clicked, this, [this] { AbsClicked(); });
  built_ = true;
}

NumberBox& InputChassis::Box(const std::string& name) const {
  for (const Scalar& s : scalars_)
    if (s.name == name) return *s.box;
  platform::Raise(9, "InputChassis.Box", "Subscript out of range: " + name);
}

QCheckBox& InputChassis::Check(const std::string& name) const {
  for (const auto& [n, c] : checks_)
    if (n == name) return *c;
  platform::Raise(9, "InputChassis.Check", "Subscript out of range: " + name);
}

QLabel& InputChassis::UnitsLabel(const std::string& name) const {
  for (const auto& [n, l] : unitsLabels_)
    if (n == name) return *l;
  platform::Raise(9, "InputChassis.UnitsLabel", "Subscript out of range: " + name);
}

bool InputChassis::Asymmetric() const { return host_ != nullptr && host_->Environment().app.Asymmetric; }

void InputChassis::Init(frmInput& aoParent, velmora::DataComponent& aoEditObject) {
  fileSpec_ = FileKindOf<velmora::Chassis>().editor.fileFilter;
  name_ = "Chassis Module";
  EditObjectSet(aoEditObject);
  host_ = &aoParent;
  aoParent.RefreshUI(0);
  if (!built_) Build();
  loading_ = true;
  tabTab_->setCurrentIndex(kMass);
  const velmora::UnitsConverter& units = aoParent.Environment().Units();
  for (const auto& [name, label] : unitsLabels_) {
    if (name.rfind("labMassUnits", 0) == 0) label->setText(QString::fromStdString(units.UnitsName(velmora::eUCMass)));
    if (name.rfind("labDispUnits", 0) == 0)
      label->setText(QString::fromStdString(units.UnitsName(velmora::eUCDisplacement)));
    if (name.rfind("labForceUnits", 0) == 0) label->setText(QString::fromStdString(units.UnitsName(velmora::eUCForce)));
  }
  UnitsLabel("labRotInertiaUnits").setText(QString::fromStdString(units.UnitsName(velmora::eUCRotationalInertia)));
  UnitsLabel("labForcePerSec").setText(QString::fromStdString(units.UnitsName(velmora::eUCForce) + " / s"));
  UnitsLabel("labVolPerMass").setText(QString::fromStdString(units.UnitsName(velmora::eUCMass) + "/vol"));
  const bool asymmetric = Asymmetric();
  txtCornerMass_[velmora::ePosFR]->setEnabled(asymmetric);
  txtCornerMass_[velmora::ePosRR]->setEnabled(asymmetric);
  tabTab_->setTabVisible(kDrivetrain, aoParent.Environment().app.AppMode != 2);
  cboDriveType_->clear();
  cboDriveType_->addItems({"Rear wheel drive", "Front wheel drive", "All wheel drive"});
  cboDriveType_->setCurrentIndex(0);
  loading_ = false;
}

void InputChassis::EditObjectSet(velmora::DataComponent& aoEditObject) {
  auto* chassis = dynamic_cast<Chassis*>(&aoEditObject);
  if (chassis == nullptr) platform::Raise(13, "InputChassis.EditObjectSet", "Type mismatch");
  chassis_ = chassis;
}

std::unique_ptr<velmora::DataComponent> InputChassis::NewObject() const { return std::make_unique<Chassis>(); }

void InputChassis::Show() {
  const velmora::UnitsConverter& units = host_->Environment().Units();
  shownDescription_ = chassis_->Description();
  if (txtDescription_->toPlainText().toStdString() != shownDescription_)
    txtDescription_->setPlainText(QString::fromStdString(shownDescription_));
  for (const Scalar& s : scalars_) {
    switch (s.kind) {
      case Kind::Units:
      case Kind::AbsoluteUnits:
        s.box->SetValue(values::Get(*s.number, *chassis_, units.Units(s.number->unitsClass), s.index));
        break;
      case Kind::Percent: s.box->SetValue(values::Get(*s.number, *chassis_, 0, s.index) * 100); break;
      case Kind::Plain: s.box->SetValue(values::Get(*s.number, *chassis_, 0, s.index)); break;
    }
  }
  Check("chkSetupWheels").setChecked(values::Get(cv::SetupWheelsAreUsed, *chassis_));
  Check("chkABS").setChecked(values::Get(cv::IsABS, *chassis_));
  Check("chkLazyGearChangeStrategy").setChecked(values::Get(cv::LazyGearChange, *chassis_));
  Check("chkActiveCentreDiff").setChecked(values::Get(cv::IsActiveCentreDiff, *chassis_));
  const int32_t drive = values::Get(cv::DriveType, *chassis_);
  cboDriveType_->setCurrentIndex(drive >= 0 && drive < cboDriveType_->count() ? drive : -1);

  const int32_t massUnits = units.Units(velmora::eUCMass);
  const QString total =
      QString::fromStdString(platform::NumberText(values::Get(cv::TotalMassGrid, *chassis_, massUnits, velmora::ePosT)));
  const QString percent = QString::fromStdString(chassis_view::FrontMassPercentText(
      values::Get(cv::TotalMassGrid, *chassis_, velmora::eUCMass_kg, velmora::ePosF),
      values::Get(cv::TotalMassGrid, *chassis_, velmora::eUCMass_kg, velmora::ePosT)));
  for (int i = 0; i < 2; ++i) {
    labGridMassTotal_[i]->setText(total);
    labPcFMassGrid_[i]->setText(percent);
  }
  labUMassFSetup_->setText(Box("txtUMassFSetup").text());
  labUMassRSetup_->setText(Box("txtUMassRSetup").text());
}

bool InputChassis::DataGet() {
  loading_ = true;
  try {
    Show();
  } catch (...) {
    loading_ = false;
    throw;
  }
  loading_ = false;
  Refresh();
  return true;
}

void InputChassis::Store() {
  const velmora::UnitsConverter& units = host_->Environment().Units();
  const std::string description = txtDescription_->toPlainText().toStdString();
  if (description != shownDescription_) chassis_->SetDescription(description);
  for (const Scalar& s : scalars_) {
    // A box left alone keeps the value exactly as it came; a changed one is read from its text.
    if (!s.box->Changed()) continue;
    const double typed = fieldtext::TolerantNumber(s.box->text().toStdString());
    switch (s.kind) {
      case Kind::Units: values::Set(*s.number, *chassis_, units.Units(s.number->unitsClass), typed, s.index); break;
      case Kind::AbsoluteUnits:
        values::Set(*s.number, *chassis_, units.Units(s.number->unitsClass), std::fabs(typed), s.index);
        break;
      case Kind::Percent: values::Set(*s.number, *chassis_, 0, typed / 100, s.index); break;
      case Kind::Plain: values::Set(*s.number, *chassis_, 0, typed, s.index); break;
    }
  }
  values::Set(cv::SetupWheelsAreUsed, *chassis_, Check("chkSetupWheels").isChecked());
  values::Set(cv::IsABS, *chassis_, Check("chkABS").isChecked());
  values::Set(cv::LazyGearChange, *chassis_, Check("chkLazyGearChangeStrategy").isChecked());
  if (cboDriveType_->currentIndex() >= 0) values::Set(cv::DriveType, *chassis_, cboDriveType_->currentIndex());
  values::Set(cv::IsActiveCentreDiff, *chassis_, Check("chkActiveCentreDiff").isChecked());
}

bool InputChassis::DataSet() {
  Store();
  chassis_->Refresh();
  return true;
}

void InputChassis::Refresh() {
  const bool allWheel = cboDriveType_->currentIndex() == Chassis::kDriveAllWheel;
  QCheckBox& active = Check("chkActiveCentreDiff");
  Box("txtPcFTorqueSplit").setEnabled(allWheel && !active.isChecked());
  active.setEnabled(allWheel);
  const bool setupWheels = Check("chkSetupWheels").isChecked();
  for (const char* name : {"txtUMassDeltaF", "txtUMassDeltaR", "txtSetupWheelRadiusF", "txtSetupWheelRadiusR"})
    Box(name).setEnabled(setupWheels);
  Box("txtPcFBraking").setEnabled(!Check("chkABS").isChecked());
  MassesLiveRefresh(nullptr);
  if (host_ != nullptr) host_->RefreshUI(0);
}

void InputChassis::AbsClicked() { Box("txtPcFBraking").setEnabled(!Check("chkABS").isChecked()); }

void InputChassis::MassesLiveRefresh(NumberBox* box) {
  if (loading_ || liveGuard_) return;
  liveGuard_ = true;
  try {
    // The right-hand corner follows the left-hand one only as the user types into it: opening a car whose
    // right corners differ keeps them as they are.
    if (!Asymmetric() && box != nullptr)
      for (int left : {velmora::ePosFL, velmora::ePosRL})
        if (box == txtCornerMass_[left]) {
          NumberBox* right = txtCornerMass_[chassis_view::MirroredCorner(left)];
          if (right->text() != box->text()) right->setText(box->text());
        }
    const QString typed = box != nullptr ? box->text() : QString();
    const int caret = box != nullptr ? box->cursorPosition() : 0;
    Store();
    chassis_->Refresh();
    loading_ = true;
    Show();
    loading_ = false;
    if (box != nullptr) {
      box->setText(typed);
      box->setCursorPosition(caret);
    }
    ++liveRefreshes_;
  } catch (...) {
    loading_ = false;
    liveGuard_ = false;
    // A keystroke's refresh reports nothing (the host's check judges the values); the one Refresh runs
    // passes its error on to the caller.
    if (box == nullptr) throw;
    return;
  }
  liveGuard_ = false;
}

}  // namespace velmoraui::editors
