// The energy editor.
#include "editors/powertrain/InputEnergy.h"

#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabWidget>

#include "editors/framework/ComponentValues.h"
#include "editors/framework/EditorEnvironment.h"
#include "editors/framework/FieldText.h"
#include "editors/framework/NumberBox.h"
#include "editors/framework/SpinButton.h"
#include "editors/framework/TableChart.h"
#include "editors/framework/TableTypes.h"
#include "editors/framework/VelmoraGrid.h"
#include "editors/framework/frmInput.h"
#include "foundation/UnitsClasses.h"
#include "foundation/UnitsConverter.h"
#include "platform/Error.h"
#include "powertrain/Energy.h"
#include "shell/FileKinds.h"
#include "shell/MMessage.h"

namespace velmoraui::editors {

namespace {
constexpr int kTwips = 15;
QRect Twips(int left, int top, int width, int height) {
  return QRect(left / kTwips, top / kTwips, width / kTwips, height / kTwips);
}
using velmora::Energy;
namespace en = values::energy;
enum class Kind { Units, Plain, Percent, Whole };
}  // namespace

struct InputEnergy::Scalar {
  std::string name;  ///< the control's name, which messages use for the field
  std::string field;
  NumberBox* box = nullptr;
  Kind kind = Kind::Plain;
  const values::Number<Energy>* number = nullptr;
  const values::Whole<Energy>* whole = nullptr;
  bool independentOnly = false;
};

struct InputEnergy::GridSpec {
  int32_t type;
  const char* rowTitle;
  int32_t rowClass;
  const char* columnTitle;
  int32_t columnClass;
  std::vector<VelmoraGrid::PageItem> pageData;
  platform::DoubleArray (*get)(const Energy&, const velmora::UnitsConverter&);
  void (*set)(Energy&, const velmora::UnitsConverter&, const platform::DoubleArray&);
  const char* field;
};

namespace {
using velmora::eUCCurrent;
using velmora::eUCForce;
using velmora::eUCPower;
using velmora::eUCPressure;
using velmora::eUCScalar_0dp;
using velmora::eUCScalar_fp;
using velmora::eUCScalar_percent;
using velmora::eUCTorque;
using velmora::eUCVoltage;
using U = velmora::UnitsConverter;
using A = platform::DoubleArray;

const std::vector<InputEnergy::GridSpec>& GridSpecs();
}  // namespace

namespace {
const std::vector<InputEnergy::GridSpec>& GridSpecs() {
  static const std::vector<InputEnergy::GridSpec> specs = {
      {eTableTypePagesFromZero, "RPM", eUCScalar_fp, "Throttle", eUCScalar_percent,
       {{"Map", 0}, {"", eUCScalar_0dp}, {"Motor Torque", 0}, {"", eUCTorque}},
       [](const Energy& e, const U& u) { return e.MotorTorqueTablesMultiMap(u.Units(eUCTorque)); },
       [](Energy& e, const U& u, const A& t) { e.SetMotorTorqueTablesMultiMap(u.Units(eUCTorque), t); }, "the motor torque maps"},
      {eTableTypeXY, "RPM", eUCScalar_fp, "", eUCScalar_fp, {{"Max Generator Torque", 0}, {"", eUCTorque}},
       [](const Energy& e, const U& u) { return e.GeneratorTorqueTable(u.Units(eUCTorque)); },
       [](Energy& e, const U& u, const A& t) { e.SetGeneratorTorqueTable(u.Units(eUCTorque), t); }, "the generator torque table"},
      {eTableType2D, "RPM", eUCScalar_fp, "Torque", eUCTorque, {{"MGU Power Loss", 0}, {"", eUCPower}},
       [](const Energy& e, const U& u) { return e.MGUPowerLossTable(u.Units(eUCTorque), u.Units(eUCPower)); },
       [](Energy& e, const U& u, const A& t) { e.SetMGUPowerLossTable(u.Units(eUCTorque), u.Units(eUCPower), t); },
       "the MGU power loss table"},
      {eTableTypeXY, "State of Charge", eUCScalar_percent, "", eUCScalar_fp, {{"Open-Circuit Voltage", 0}, {"", eUCVoltage}},
       [](const Energy& e, const U& u) { return e.BatteryOpenVoltageTable(u.Units(eUCVoltage)); },
       [](Energy& e, const U& u, const A& t) { e.SetBatteryOpenVoltageTable(u.Units(eUCVoltage), t); },
       "the open-circuit voltage table"},
      {eTableType2D, "Current", eUCCurrent, "State of Charge", eUCScalar_percent, {{"Charge Power Loss", 0}, {"", eUCPower}},
       [](const Energy& e, const U& u) { return e.BatteryChargePowerLossTable(u.Units(eUCCurrent), u.Units(eUCPower)); },
       [](Energy& e, const U& u, const A& t) { e.SetBatteryChargePowerLossTable(u.Units(eUCCurrent), u.Units(eUCPower), t); },
       "the charge power loss table"},
      {eTableType2D, "Current", eUCCurrent, "State of Charge", eUCScalar_percent, {{"Discharge Power Loss", 0}, {"", eUCPower}},
       [](const Energy& e, const U& u) { return e.BatteryDischargePowerLossTable(u.Units(eUCCurrent), u.Units(eUCPower)); },
       [](Energy& e, const U& u, const A& t) {
         e.SetBatteryDischargePowerLossTable(u.Units(eUCCurrent), u.Units(eUCPower), t);
       },
       "the discharge power loss table"},
      {eTableTypeXY, "Front Axle Brake Force", eUCForce, "", eUCScalar_fp, {{"Front Brake Pressure", 0}, {"", eUCPressure}},
       [](const Energy& e, const U& u) { return e.BrakePressureTable(1, u.Units(eUCForce), u.Units(eUCPressure)); },
       [](Energy& e, const U& u, const A& t) { e.SetBrakePressureTable(1, u.Units(eUCForce), u.Units(eUCPressure), t); },
       "the front brake pressure table"},
      {eTableTypeXY, "Rear Axle Brake Force", eUCForce, "", eUCScalar_fp, {{"Rear Brake Pressure", 0}, {"", eUCPressure}},
       [](const Energy& e, const U& u) { return e.BrakePressureTable(2, u.Units(eUCForce), u.Units(eUCPressure)); },
       [](Energy& e, const U& u, const A& t) { e.SetBrakePressureTable(2, u.Units(eUCForce), u.Units(eUCPressure), t); },
       "the rear brake pressure table"},
      {eTableType2D, "RPM", eUCScalar_fp, "Avg Brake Pressure", eUCPressure, {{"Total Brake Recovery Torque", 0}, {"", eUCTorque}},
       [](const Energy& e, const U& u) { return e.BrakeRecoveryTorqueTable(u.Units(eUCPressure), u.Units(eUCTorque)); },
       [](Energy& e, const U& u, const A& t) { e.SetBrakeRecoveryTorqueTable(u.Units(eUCPressure), u.Units(eUCTorque), t); },
       "the brake recovery torque table"},
  };
  return specs;
}
}  // namespace

InputEnergy::InputEnergy(QWidget* parent) : QWidget(parent) {
  setObjectName("InputEnergy");
  setFixedSize(10170 / kTwips, 7710 / kTwips);
}

InputEnergy::~InputEnergy() = default;

void InputEnergy::Build() {
  EditorEnvironment& env = host_->Environment();
  tabMain_ = new QTabWidget(this);
  tabMain_->setObjectName("tabMain");
  tabMain_->setGeometry(Twips(0, 0, 10155, 6375));
  const char* captions[] = {"&General", "&Motor", "Ge&nerator", "MGU &Losses", "Energy &Storage",
                            "Ba&ttery Model Data", "Bra&ke Recovery Model Data"};
  std::array<QWidget*, 7> pages{};
  for (int i = 0; i < 7; ++i) {
    pages[i] = new QWidget;
    tabMain_->addTab(pages[i], captions[i]);
  }
  const auto box = [this](QWidget* parent, const std::string& name, const char* caption, int left, int top,
                          int labelWidth, Kind kind, const values::Number<Energy>* number,
                          const values::Whole<Energy>* whole, const std::string& field) {
    auto* label = new QLabel(caption, parent);
    label->setGeometry(Twips(left, top, labelWidth, 285));
    auto* b = new NumberBox(parent);
    b->setObjectName(QString::fromStdString(name));
    b->setGeometry(Twips(left + labelWidth, top, 855, 285));
    label->setBuddy(b);
    scalars_.push_back({name, field, b, kind, number, whole, false});
    return label;
  };
  const auto units = [this](QWidget* parent, const std::string& name, const char* text, int left, int top) {
    auto* label = new QLabel(text, parent);
    label->setGeometry(Twips(left, top, 900, 285));
    unitsLabels_.emplace_back(name, label);
    return label;
  };
  const auto spin = [](QWidget* parent, NumberBox* b, int maximum) {
    auto* s = new SpinButton(parent);
    s->setGeometry(b->geometry().right() + 1, b->geometry().top(), 17, b->geometry().height());
    s->Bind(b, 1, 0, maximum);
    return s;
  };
  const auto check = [this](QWidget* parent, const std::string& name, const char* caption, int left, int top, int width) {
    auto* c = new QCheckBox(caption, parent);
    c->setObjectName(QString::fromStdString(name));
    c->setGeometry(Twips(left, top, width, 285));
    checks_.emplace_back(name, c);
    return c;
  };

  // General: boost, brake recovery, regeneration.
  fraBoost_ = new QGroupBox("Boost", pages[kGeneral]);
  fraBoost_->setGeometry(Twips(60, 60, 4215, 5415));
  const int L = 1800;
  box(fraBoost_, "txtBoostTorqueMax", "M&ax boost torque:", 120, 360, 2100, Kind::Units, &en::BoostTorqueMax, nullptr, "Max boost torque");
  units(fraBoost_, "labTorqueUnits0", "(torque)", 3100, 360);
  box(fraBoost_, "txtBoostPowerMax", "Max boost &power:", 120, 840, 2100, Kind::Units, &en::BoostPowerMax, nullptr, "Max boost power");
  units(fraBoost_, "labPowerUnits0", "(power)", 3100, 840);
  box(fraBoost_, "txtBoostActivations", "Max n&umber of boosts:", 120, 1320, 2100, Kind::Whole, nullptr, &en::BoostActivations, "Max number of boosts");
  spin(fraBoost_, scalars_.back().box, 1000);
  box(fraBoost_, "txtBoostDuration", "Length of ea&ch boost:", 120, 1800, 2100, Kind::Plain, &en::BoostDuration, nullptr, "Length of each boost");
  units(fraBoost_, "secs1", "secs", 3100, 1800);
  box(fraBoost_, "txtBoostSecondsMax", "Ma&x total boost time:", 120, 2280, 2100, Kind::Plain, &en::BoostSecondsMax, nullptr, "Max total boost time");
  units(fraBoost_, "secs2", "secs", 3100, 2280);
  box(fraBoost_, "txtBoostInterval", "Min &interval between boosts:", 120, 2760, 2100, Kind::Plain, &en::BoostInterval, nullptr, "Min interval between boosts");
  units(fraBoost_, "secs3", "secs", 3100, 2760);
  labIndependentGearRatio_ = box(fraBoost_, "txtIndependentGearRatio", "Overall gear ratio (out/in):", 120, 3240, 2100,
                                 Kind::Plain, &en::IndependentOverallGearRatio, nullptr, "Overall gear ratio");
  scalars_.back().independentOnly = true;
  labPcFIndependentTorqueSplit_ = box(fraBoost_, "txtPcFIndependentTorqueSplit", "% front boost tor&que:", 120, 3720, 2100,
                                      Kind::Percent, &en::IndependentPowerDeliveryTorqueSplit, nullptr, "% front boost torque");
  scalars_.back().independentOnly = true;
  labPercentUnits5_ = units(fraBoost_, "labPercentUnits5", "%", 3100, 3720);
  boostChecks_[0] = check(fraBoost_, "chkBoostDurationCanSplit", "Boost length can be split across activations", 120, 4200, 4000);
  boostChecks_[1] = check(fraBoost_, "chkBoostActivationCanWait", "Activation can wait until boost is available", 120, 4560, 4000);
  boostChecks_[2] = check(fraBoost_, "chkCancelBoostWhenGripLimited", "Cancel boost when grip-limited", 120, 4920, 4000);
  (void)L;

  auto* fraBrakeRecovery = new QGroupBox("Braking Energy Recovery", pages[kGeneral]);
  fraBrakeRecovery->setGeometry(Twips(4440, 60, 5500, 2400));
  optBrakeRecoveryBasic_ = new QRadioButton("&Basic", fraBrakeRecovery);
  optBrakeRecoveryBasic_->setGeometry(Twips(120, 360, 1500, 285));
  optBrakeRecoveryModel_ = new QRadioButton("Brake recover&y model", fraBrakeRecovery);
  optBrakeRecoveryModel_->setGeometry(Twips(1800, 360, 2600, 285));
  fraBrakeRecoveryBasic_ = new QFrame(fraBrakeRecovery);
  fraBrakeRecoveryBasic_->setGeometry(Twips(60, 780, 5300, 1500));
  check(fraBrakeRecoveryBasic_, "chkUseAxleRecovery0", "Reco&ver energy from front axle braking", 60, 60, 5000);
  check(fraBrakeRecoveryBasic_, "chkUseAxleRecovery1", "&Recover energy from rear axle braking", 60, 480, 5000);
  fraBrakeRecoveryModel_ = new QFrame(fraBrakeRecovery);
  fraBrakeRecoveryModel_->setGeometry(Twips(60, 780, 5300, 1500));
  const auto note = [](QWidget* parent, const char* text, QRect where) {
    auto* n = new QLabel(text, parent);
    n->setFrameStyle(QFrame::Box | QFrame::Plain);
    n->setAlignment(Qt::AlignCenter);
    n->setWordWrap(true);
    n->setAutoFillBackground(true);
    n->setBackgroundRole(QPalette::Base);
    n->setGeometry(where);
  };
  note(fraBrakeRecoveryModel_, "Model is configured with the tables on the 'Brake Recovery Model Data' tab", Twips(60, 60, 5100, 700));
  auto* fraRegen = new QGroupBox("Regeneration", pages[kGeneral]);
  fraRegen->setGeometry(Twips(4440, 2580, 5500, 900));
  check(fraRegen, "chkCancelRegenWhenBraking", "Cancel regeneration &when braking starts", 120, 400, 5000);

  // Motor, generator and losses.
  box(pages[kMotor], "txtMotorMaxRpm", "Max &rpm:", 120, 120, 900, Kind::Whole, nullptr, &en::MotorMaxRpm, "Max rpm");
  box(pages[kMotor], "txtMotorInertia", "Rotational &inertia:", 2040, 120, 1500, Kind::Units, &en::MotorInertia, nullptr, "Rotational inertia");
  units(pages[kMotor], "labInertiaUnits0", "(inertia)", 4440, 120);
  chkUseMotorWhenPowerLimited_ =
      check(pages[kMotor], "chkUseMotorWhenPowerLimited", "&Use motor with engine when power-limited", 5160, 120, 4800);
  const auto gridAt = [this, &env](Table t, QWidget* parent, QRect gridRect, QRect chartRect, const char* name) {
    grids_[t] = new VelmoraGrid(env, parent);
    grids_[t]->setObjectName(name);
    grids_[t]->setGeometry(gridRect);
    charts_[t] = new TableChart(parent);
    charts_[t]->setGeometry(chartRect);
  };
  gridAt(kMotorTorque, pages[kMotor], Twips(60, 540, 4815, 5235), Twips(5040, 540, 4935, 5235), "ucMotorTorque");
  gridAt(kGeneratorTorque, pages[kGenerator], Twips(60, 120, 4815, 5655), Twips(5040, 120, 4935, 5655), "ucGeneratorTorque");
  gridAt(kMGUPowerLoss, pages[kLosses], Twips(60, 120, 4815, 5655), Twips(5040, 120, 4935, 5655), "ucMGUPowerLoss");

  // Energy storage.
  auto* fraStorage = new QGroupBox("Storage", pages[kStorage]);
  fraStorage->setGeometry(Twips(60, 60, 4800, 3600));
  box(fraStorage, "txtStoredChargeInitial", "Starting charge le&vel:", 120, 360, 1900, Kind::Percent, &en::StoredChargeInitial, nullptr, "Starting charge level");
  spin(fraStorage, scalars_.back().box, 100);
  units(fraStorage, "pc1", "%", 3100, 360);
  box(fraStorage, "txtStoredEnergyMax", "M&ax stored energy:", 120, 840, 1900, Kind::Units, &en::StoredEnergyMax, nullptr, "Max stored energy");
  units(fraStorage, "labEnergyUnits0", "(energy)", 3100, 840);
  auto* fraStorageAdvanced = new QGroupBox("Advanced settings", fraStorage);
  fraStorageAdvanced->setGeometry(Twips(120, 1380, 4500, 1500));
  box(fraStorageAdvanced, "txtStoredChargeMin", "Min &usable SOC:", 120, 360, 1780, Kind::Percent, &en::StoredChargeMin, nullptr, "Min usable SOC");
  spin(fraStorageAdvanced, scalars_.back().box, 100);
  units(fraStorageAdvanced, "pc2", "%", 2980, 360);
  box(fraStorageAdvanced, "txtStoredChargeMax", "Ma&x usable SOC:", 120, 840, 1780, Kind::Percent, &en::StoredChargeMax, nullptr, "Max usable SOC");
  spin(fraStorageAdvanced, scalars_.back().box, 100);
  units(fraStorageAdvanced, "pc3", "%", 2980, 840);
  auto* fraStorageModel = new QGroupBox("Storage Model", pages[kStorage]);
  fraStorageModel->setGeometry(Twips(5040, 60, 4900, 3600));
  optModelFixed_ = new QRadioButton("F&ixed efficiencies", fraStorageModel);
  optModelFixed_->setGeometry(Twips(120, 360, 2200, 285));
  optModelBattery_ = new QRadioButton("&Battery model", fraStorageModel);
  optModelBattery_->setGeometry(Twips(2400, 360, 2200, 285));
  fraModelFixed_ = new QFrame(fraStorageModel);
  fraModelFixed_->setGeometry(Twips(60, 780, 4700, 1600));
  box(fraModelFixed_, "txtFixedChargeEfficiency", "&Charge efficiency:", 60, 60, 2000, Kind::Percent, &en::FixedChargeEfficiency, nullptr, "Charge efficiency");
  spin(fraModelFixed_, scalars_.back().box, 100);
  units(fraModelFixed_, "pc4", "%", 3000, 60);
  box(fraModelFixed_, "txtFixedDischargeEfficiency", "Discharge efficienc&y:", 60, 540, 2000, Kind::Percent, &en::FixedDischargeEfficiency, nullptr, "Discharge efficiency");
  spin(fraModelFixed_, scalars_.back().box, 100);
  units(fraModelFixed_, "pc5", "%", 3000, 540);
  fraModelBattery_ = new QFrame(fraStorageModel);
  fraModelBattery_->setGeometry(Twips(60, 780, 4700, 1600));
  box(fraModelBattery_, "txtBatteryInternalResistance", "Internal &resistance:", 60, 60, 2000, Kind::Plain, &en::BatteryInternalResistance, nullptr, "Internal resistance");
  units(fraModelBattery_, "ohms", "ohms", 3000, 60);
  note(fraModelBattery_, "N.B.  Also tables on 'Battery Model Data' tab", Twips(60, 540, 4500, 600));

  // The inner tab controls of the battery and brake recovery tables.
  const auto inner = [](QWidget* parent, const std::array<const char*, 3>& names) {
    auto* tabs = new QTabWidget(parent);
    tabs->setGeometry(Twips(0, 0, 10065, 6000));
    for (const char* n : names) tabs->addTab(new QWidget, n);
    return tabs;
  };
  tabBatteryTables_ = inner(pages[kBattery], {"Open Circuit &Voltage", "&Power Loss (Charge)", "Po&wer Loss (Discharge)"});
  tabBrakeRecoveryTables_ =
      inner(pages[kBrakeRecovery], {"F&ront Brake Pressure", "Re&ar Brake Pressure", "Reco&very Torque"});
  const char* innerNames[] = {"ucBatteryVoltage", "ucBatteryChargeLoss", "ucBatteryDischargeLoss",
                              "ucBrakePressureF", "ucBrakePressureR",    "ucBrakeRecoveryTorque"};
  for (int i = 0; i < 6; ++i) {
    QTabWidget* tabs = i < 3 ? tabBatteryTables_ : tabBrakeRecoveryTables_;
    gridAt(static_cast<Table>(kBatteryVoltage + i), tabs->widget(i % 3), Twips(60, 60, 4815, 5295),
           Twips(5040, 60, 4935, 5295), innerNames[i]);
  }

  auto* descLabel = new QLabel("&Description:", this);
  descLabel->setGeometry(Twips(0, 6420, 1200, 240));
  txtDescription_ = new QPlainTextEdit(this);
  txtDescription_->setObjectName("txtDescription");
  txtDescription_->setGeometry(Twips(0, 6660, 10155, 852));
  descLabel->setBuddy(txtDescription_);

  connect(optModelBattery_, &QRadioButton::clicked, this, [this] { OptionClicked(true, true); });
  connect(optModelFixed_, &QRadioButton::clicked, this, [this] { OptionClicked(true, false); });
  connect(optBrakeRecoveryModel_, &QRadioButton::clicked, this, [this] { OptionClicked(false, true); });
  connect(optBrakeRecoveryBasic_, &QRadioButton::clicked, this, [this] { OptionClicked(false, false); });
  connect(tabMain_, &QTabWidget::currentChanged, this, [this](int tab) { UIStateRefresh(tab); });
  built_ = true;
}

NumberBox& InputEnergy::Box(const std::string& name) const {
  for (const Scalar& s : scalars_)
    if (s.name == name) return *s.box;
  throw std::out_of_range(name);
}

QCheckBox& InputEnergy::Check(const std::string& name) const {
  for (const auto& [n, c] : checks_)
    if (n == name) return *c;
  throw std::out_of_range(name);
}

QLabel& InputEnergy::UnitsLabel(const std::string& name) const {
  for (const auto& [n, l] : unitsLabels_)
    if (n == name) return *l;
  throw std::out_of_range(name);
}

void InputEnergy::Init(frmInput& aoParent, velmora::DataComponent& aoEditObject) {
  fileSpec_ = FileKindOf<velmora::Energy>().editor.fileFilter;
  name_ = "Energy Module";
  EditObjectSet(aoEditObject);
  host_ = &aoParent;
  aoParent.RefreshUI(eUIStateEdit);
  if (!built_) Build();
  loading_ = true;
  tabMain_->setCurrentIndex(kGeneral);
  tabBatteryTables_->setCurrentIndex(0);
  tabBrakeRecoveryTables_->setCurrentIndex(0);
  independent_ = energy_->IsIndependentPowerDelivery();
  if (!independent_) {
    for (QWidget* w : std::initializer_list<QWidget*>{labIndependentGearRatio_, &Box("txtIndependentGearRatio"),
                                                      labPcFIndependentTorqueSplit_, &Box("txtPcFIndependentTorqueSplit"),
                                                      labPercentUnits5_})
      w->hide();
    const int shift = boostChecks_[0]->y() - Box("txtIndependentGearRatio").y();
    for (QCheckBox* c : boostChecks_) c->move(c->x(), c->y() - shift);
    fraBoost_->resize(fraBoost_->width(), fraBoost_->height() - shift);
  }
  if (!energy_->IsExtraPowerSource()) {
    chkUseMotorWhenPowerLimited_->hide();
    TableChart* chart = charts_[kMotorTorque];
    const int shift = chart->y() - chkUseMotorWhenPowerLimited_->y();
    chart->setGeometry(chart->x(), chart->y() - shift, chart->width(), chart->height() + shift);
  }
  const auto& specs = GridSpecs();
  for (int t = 0; t < kTables; ++t)
    grids_[t]->Init(specs[t].type, charts_[t], false, specs[t].rowTitle, specs[t].rowClass, specs[t].columnTitle,
                    specs[t].columnClass, specs[t].pageData);
  grids_[kMotorTorque]->AdjustPageLabel(0, "M&ap:", false);
  grids_[kMotorTorque]->AdjustPageCombo(480, 735);
  const velmora::UnitsConverter& units = host_->Environment().Units();
  const std::pair<const char*, int32_t> names[] = {{"labTorqueUnits0", eUCTorque},
                                                   {"labPowerUnits0", eUCPower},
                                                   {"labEnergyUnits0", velmora::eUCEnergy},
                                                   {"labInertiaUnits0", velmora::eUCRotationalInertia}};
  for (const auto& [name, cls] : names) UnitsLabel(name).setText(QString::fromStdString(units.UnitsName(cls)));
  loading_ = false;
}

void InputEnergy::EditObjectSet(velmora::DataComponent& aoEditObject) {
  auto* energy = dynamic_cast<velmora::Energy*>(&aoEditObject);
  if (energy == nullptr) platform::Raise(13, "InputEnergy.EditObjectSet", "Type mismatch");
  energy_ = energy;
}

std::unique_ptr<velmora::DataComponent> InputEnergy::NewObject() const { return std::make_unique<velmora::Energy>(); }

namespace {
struct FlagBox {
  const char* name;
  const values::Flag<Energy>* flag;
  int32_t index;
};
const FlagBox kFlags[] = {{"chkBoostDurationCanSplit", &en::BoostDurationCanSplit, 0},
                          {"chkBoostActivationCanWait", &en::BoostActivationCanWait, 0},
                          {"chkCancelBoostWhenGripLimited", &en::CancelBoostWhenGripLimited, 0},
                          {"chkUseAxleRecovery0", &en::UseAxleRecovery, 1},
                          {"chkUseAxleRecovery1", &en::UseAxleRecovery, 2},
                          {"chkCancelRegenWhenBraking", &en::CancelRegenWhenBraking, 0},
                          {"chkUseMotorWhenPowerLimited", &en::UseMotorWhenPowerLimited, 0}};
}  // namespace

bool InputEnergy::DataGet() {
  loading_ = true;
  const velmora::UnitsConverter& units = host_->Environment().Units();
  shownDescription_ = energy_->Description();
  txtDescription_->setPlainText(QString::fromStdString(shownDescription_));
  for (const Scalar& s : scalars_) {
    if (s.independentOnly && !independent_) {
      s.box->clear();
      continue;
    }
    switch (s.kind) {
      case Kind::Units: s.box->SetValue(values::Get(*s.number, *energy_, units.Units(s.number->unitsClass))); break;
      case Kind::Plain: s.box->SetValue(values::Get(*s.number, *energy_, 0)); break;
      case Kind::Percent: s.box->SetValue(values::Get(*s.number, *energy_, 0) * 100); break;
      case Kind::Whole: s.box->SetValue(values::Get(*s.whole, *energy_)); break;
    }
  }
  for (const FlagBox& f : kFlags) Check(f.name).setChecked(values::Get(*f.flag, *energy_, f.index));
  optBrakeRecoveryModel_->setChecked(values::Get(en::UseBrakeRecoveryModel, *energy_));
  optBrakeRecoveryBasic_->setChecked(!optBrakeRecoveryModel_->isChecked());
  optModelBattery_->setChecked(values::Get(en::UseBatteryModel, *energy_));
  optModelFixed_->setChecked(!optModelBattery_->isChecked());
  const auto& specs = GridSpecs();
  for (int t = 0; t < kTables; ++t) grids_[t]->DataTableLet(specs[t].get(*energy_, units));
  loading_ = false;
  return true;
}

bool InputEnergy::DataSet() {
  EditorEnvironment& env = host_->Environment();
  const velmora::UnitsConverter& units = env.Units();
  std::string field = "Description";
  try {
    const std::string description = txtDescription_->toPlainText().toStdString();
    if (description != shownDescription_) energy_->SetDescription(description);
    for (const Scalar& s : scalars_) {
      if ((s.independentOnly && !independent_) || !s.box->Changed()) continue;
      field = s.field;
      const std::string text = s.box->text().toStdString();
      switch (s.kind) {
        case Kind::Units: values::Set(*s.number, *energy_, units.Units(s.number->unitsClass), fieldtext::TolerantNumber(text)); break;
        case Kind::Plain: values::Set(*s.number, *energy_, 0, fieldtext::TolerantNumber(text)); break;
        case Kind::Percent: values::Set(*s.number, *energy_, 0, fieldtext::TolerantNumber(text) / 100); break;
        case Kind::Whole: values::Set(*s.whole, *energy_, fieldtext::TolerantWhole(text)); break;
      }
    }
    for (const FlagBox& f : kFlags) {
      field = f.name;
      values::Set(*f.flag, *energy_, Check(f.name).isChecked(), f.index);
    }
    values::Set(en::UseBrakeRecoveryModel, *energy_, optBrakeRecoveryModel_->isChecked());
    values::Set(en::UseBatteryModel, *energy_, optModelBattery_->isChecked());
    const auto& specs = GridSpecs();
    for (int t = 0; t < kTables; ++t) {
      if (!grids_[t]->IsEdited()) continue;
      field = specs[t].field;
      specs[t].set(*energy_, units, grids_[t]->DataTableGet());
    }
    field = "the energy system";
    energy_->Refresh();
    return true;
  } catch (...) {
    const platform::Error e = platform::CurrentError();
    fieldtext::RefuseField(env, field, "", e.Description());
    return false;
  }
}

void InputEnergy::Refresh() {
  energy_->Refresh();
  loading_ = true;
  tabMain_->setTabEnabled(kMotor, energy_->IsEnginePowerSource() || energy_->IsExtraPowerSource());
  tabMain_->setTabEnabled(kBattery, values::Get(en::UseBatteryModel, *energy_));
  tabMain_->setTabEnabled(kBrakeRecovery, values::Get(en::UseBrakeRecoveryModel, *energy_));
  StorageModelShow();
  BrakeRecoveryModelShow();
  loading_ = false;
  UIStateRefresh(tabMain_->currentIndex());
}

void InputEnergy::StorageModelShow() {
  const bool battery = values::Get(en::UseBatteryModel, *energy_);
  optModelBattery_->setChecked(battery);
  optModelFixed_->setChecked(!battery);
  fraModelBattery_->setVisible(battery);
  fraModelFixed_->setVisible(!battery);
  tabMain_->setTabEnabled(kBattery, battery);
  UIStateRefresh(tabMain_->currentIndex());
}

void InputEnergy::BrakeRecoveryModelShow() {
  const bool model = values::Get(en::UseBrakeRecoveryModel, *energy_);
  optBrakeRecoveryModel_->setChecked(model);
  optBrakeRecoveryBasic_->setChecked(!model);
  fraBrakeRecoveryModel_->setVisible(model);
  fraBrakeRecoveryBasic_->setVisible(!model);
  tabMain_->setTabEnabled(kBrakeRecovery, model);
  UIStateRefresh(tabMain_->currentIndex());
}

void InputEnergy::OptionClicked(bool battery, bool value) {
  if (loading_) return;
  try {
    if (battery) {
      values::Set(en::UseBatteryModel, *energy_, value);
      StorageModelShow();
    } else {
      values::Set(en::UseBrakeRecoveryModel, *energy_, value);
      BrakeRecoveryModelShow();
    }
  } catch (...) {
    const platform::Error e = platform::CurrentError();
    const char* procedure = battery ? (value ? "optModelBattery_Click" : "optModelFixed_Click")
                                    : (value ? "optBrakeRecoveryModel_Click" : "optBrakeRecoveryBasic_Click");
    host_->Environment().messages.MessageShow("Error " + std::to_string(e.Number()) + " (" + e.Description() +
                                                  ") in procedure " + procedure + " of UserControl InputEnergy",
                                              0, "");
  }
}

void InputEnergy::UIStateRefresh(int tab) {
  if (host_ == nullptr) return;
  const bool table = tab == kMotor || tab == kGenerator || tab == kLosses || tab == kBattery || tab == kBrakeRecovery;
  host_->RefreshUI(table ? eUIStateEdit : 0);
}

VelmoraGrid* InputEnergy::CurrentGrid() const {
  switch (tabMain_->currentIndex()) {
    case kMotor: return grids_[kMotorTorque];
    case kGenerator: return grids_[kGeneratorTorque];
    case kLosses: return grids_[kMGUPowerLoss];
    case kBattery: return grids_[kBatteryVoltage + std::max(tabBatteryTables_->currentIndex(), 0)];
    case kBrakeRecovery: return grids_[kBrakePressureF + std::max(tabBrakeRecoveryTables_->currentIndex(), 0)];
    default: return nullptr;
  }
}

void InputEnergy::Action(int32_t aeAction) {
  try {
    VelmoraGrid* grid = CurrentGrid();
    if (grid == nullptr) return;
    switch (aeAction) {
      case eActionCopy: grid->PageCopy(); break;
      case eActionPaste: grid->PagePaste(); break;
      case eActionResize: grid->ResizeTable(); break;
      default: break;
    }
  } catch (...) {
    const platform::Error e = platform::CurrentError();
    host_->Environment().messages.Report("InputEnergy.IInputUI_Action", "", "", eSevWarning, &e);
  }
}

}  // namespace velmoraui::editors
