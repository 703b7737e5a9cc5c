// The energy editor.
#include "editors/powertrain/InputEnergy.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "editors/framework/EditorEnvironment.h"
#include "editors/framework/FieldText.h"
#include "editors/framework/NumberBox.h"
#include "editors/framework/PropertyForm.h"
#include "editors/framework/PropertyModel.h"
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
// The tables' and charts' smallest sizes, given in twips (15 to the pixel).
constexpr int kTwips = 15;
using velmora::Energy;
/// The rows offered only while the boost is delivered independently of the engine.
const char* const kIndependentKeys[] = {"INDEPENDENT OVERALL GEAR RATIO", "INDEPENDENT POWER DELIVERY TORQUE SPLIT"};
}  // namespace

// Describes one table of the editor: how its grid is set up, and how its values travel between the
// grid and the energy object. Init, DataGet and DataSet loop over these entries, so no table needs
// code of its own there.
struct InputEnergy::GridSpec {
  int32_t type;
  const char* rowTitle;
  // Units class of the row ordinates; columnClass is the same for the columns. A point list has no
  // column title, yet still passes a class.
  int32_t rowClass;
  const char* columnTitle;
  int32_t columnClass;
  // Title and units items handed to VelmoraGrid::Init. The motor torque maps have four of them, as
  // they also name the map; the other tables have two.
  std::vector<VelmoraGrid::PageItem> pageData;
  // Plain function pointers, so the lambdas in the list must not capture anything. Whatever they
  // need comes in as the object and the units converter.
  platform::DoubleArray (*get)(const Energy&, const velmora::UnitsConverter&);
  void (*set)(Energy&, const velmora::UnitsConverter&, const platform::DoubleArray&);
  // Names the table to the user when DataSet cannot store it, so it is worded to fit into a
  // message.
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
  // The order must follow the Table enumerators, because grids_, charts_ and this list share one
  // index. An entry moved here alone would show one table's values in another table's grid. The
  // list is built at the first call and lives until the program ends, so callers may keep the
  // reference.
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

// Creates no controls yet: Build needs the host's environment and an object to edit, and both
// arrive with the first Init.
InputEnergy::InputEnergy(QWidget* parent) : QWidget(parent) { setObjectName("InputEnergy"); }

InputEnergy::~InputEnergy() = default;

// Runs once, from the first Init, after host_ and energy_ are set. It creates the model, the form
// and the pages and connects the signals last. Values are filled in later by DataGet, and what is
// shown or enabled is settled by Init and Refresh.
void InputEnergy::Build() {
  EditorEnvironment& env = host_->Environment();
  model_ = new PropertyModel(env.Units(), this);
  // A text that is no number is stored as 0 without a message; the host's validity check judges the values.
  model_->SetTextRule(PropertyModel::TextRule::Zero);
  // The model gets its component before the form is made on it. For later objects EditObjectSet
  // repeats this call, as Build does not run again.
  model_->SetComponent(*energy_);
  form_ = new PropertyForm(*model_, this);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  tabMain_ = new QTabWidget(this);
  tabMain_->setObjectName("tabMain");
  ShowTabsWhole(*tabMain_);
  layout->addWidget(tabMain_);
  const char* captions[] = {"&General", "&Motor", "Ge&nerator", "MGU &Losses", "Energy &Storage",
                            "Ba&ttery Model Data", "Bra&ke Recovery Model Data"};
  std::array<QWidget*, 7> pages{};
  // The position in captions becomes the tab index, so the captions must stay in the order of the
  // page constants such as kGeneral and kMotor, which index both pages and tabMain_. The tab
  // widget takes ownership of each page as it is added.
  for (int i = 0; i < 7; ++i) {
    pages[i] = new QWidget;
    tabMain_->addTab(pages[i], captions[i]);
  }
  // Arrows beside a box of whole numbers or percent.
  const auto spin = [this](PropertyGrid& grid, const char* key, int maximum) {
    // Each use below comes after the Line call for the same key, so the row is there when the
    // arrows are put beside it. The maximum is 100 for percentages and 1000 for the boost
    // activations.
    NumberBox& box = form_->Box(key);
    auto* s = new SpinButton(&grid.Parent());
    s->Bind(&box, 1, 0, maximum);
    grid.Beside(key, s);
  };
  const auto note = [](const char* text, QWidget* parent) {
    auto* n = new QLabel(text, parent);
    n->setFrameStyle(QFrame::Box | QFrame::Plain);
    n->setAlignment(Qt::AlignCenter);
    n->setWordWrap(true);
    n->setAutoFillBackground(true);
    n->setBackgroundRole(QPalette::Base);
    return n;
  };
  // A pair of option buttons for a flag: the field's own caption for "on", the other one's for "off".
  const auto options = [this](QWidget* parent, const char* offCaption, const char* key, QRadioButton*& off,
                              QRadioButton*& on) {
    auto* row = new QHBoxLayout;
    // Radio buttons with the same parent exclude each other. The two pairs of this editor
    // therefore get different group boxes as parents; under one parent, choosing a battery model
    // would clear the brake recovery choice.
    off = new QRadioButton(offCaption, parent);
    on = new QRadioButton(model_->Caption(model_->NeedRow(key)), parent);
    row->addWidget(off);
    row->addWidget(on);
    row->addStretch(1);
    return row;
  };
  // A table of the editor and its chart side by side.
  const auto gridAt = [this, &env](Table t, QWidget* parent, QBoxLayout* into, int height, const char* name) {
    // Grid and chart are stored under the same index, which is how Init later hands each grid its
    // own chart.
    grids_[t] = new VelmoraGrid(env, parent);
    grids_[t]->setObjectName(name);
    // The division turns twips into pixels: 4815 / 15 gives a grid at least 321 pixels wide, and
    // the motor page's height of 5235 gives 349. The chart beside it gets at least 329 pixels of
    // width.
    grids_[t]->setMinimumSize(4815 / kTwips, height / kTwips);
    charts_[t] = new TableChart(parent);
    charts_[t]->setMinimumSize(4935 / kTwips, height / kTwips);
    auto* row = new QHBoxLayout;
    row->addWidget(grids_[t], 1);
    row->addWidget(charts_[t], 1);
    // The stretch of 1 lets the table and chart take the height left over, so on the motor page
    // the limits above them keep their own size.
    into->addLayout(row, 1);
  };

  // General: boost, brake recovery, regeneration.
  {
    auto* general = new QHBoxLayout(pages[kGeneral]);
    fraBoost_ = new QGroupBox("Boost", pages[kGeneral]);
    PropertyGrid boost(*form_, *fraBoost_, 1);
    for (const char* key : {"BOOST TORQUE MAX", "BOOST POWER MAX", "BOOST ACTIVATIONS", "BOOST DURATION",
                            "BOOST SECONDS MAX", "BOOST INTERVAL", kIndependentKeys[0], kIndependentKeys[1]})
      boost.Line({key});
    spin(boost, "BOOST ACTIVATIONS", 1000);
    for (const char* key : {"BOOST DURATION CAN SPLIT", "BOOST ACTIVATION CAN WAIT", "CANCEL BOOST WHEN GRIP LIMITED"})
      boost.Flag(key);
    boost.End();
    general->addWidget(fraBoost_, 0, Qt::AlignTop);
    auto* right = new QVBoxLayout;
    general->addLayout(right, 1);
    auto* fraBrakeRecovery = new QGroupBox("Braking Energy Recovery", pages[kGeneral]);
    auto* recovery = new QVBoxLayout(fraBrakeRecovery);
    recovery->addLayout(options(fraBrakeRecovery, "&Basic", "USE BRAKE RECOVERY MODEL", optBrakeRecoveryBasic_,
                                optBrakeRecoveryModel_));
    // This frame and fraBrakeRecoveryModel_ below share one place in the group box.
    // BrakeRecoveryModelShow shows one and hides the other, according to the option chosen.
    fraBrakeRecoveryBasic_ = new QFrame(fraBrakeRecovery);
    PropertyGrid basic(*form_, *fraBrakeRecoveryBasic_, 1);
    // Without margins of its own the frame's rows line up with the option buttons above instead of
    // being indented.
    basic.Layout().setContentsMargins(0, 0, 0, 0);
    basic.Flag("USE AXLE RECOVERY F");
    basic.Flag("USE AXLE RECOVERY R");
    recovery->addWidget(fraBrakeRecoveryBasic_);
    fraBrakeRecoveryModel_ = new QFrame(fraBrakeRecovery);
    (new QVBoxLayout(fraBrakeRecoveryModel_))
        ->addWidget(note("Model is configured with the tables on the 'Brake Recovery Model Data' tab", fraBrakeRecoveryModel_));
    recovery->addWidget(fraBrakeRecoveryModel_);
    right->addWidget(fraBrakeRecovery);
    auto* fraRegen = new QGroupBox("Regeneration", pages[kGeneral]);
    PropertyGrid regen(*form_, *fraRegen, 1);
    regen.Flag("CANCEL REGEN WHEN BRAKING");
    right->addWidget(fraRegen);
    right->addStretch(1);
  }
  // Motor, generator and losses.
  {
    auto* motor = new QVBoxLayout(pages[kMotor]);
    auto* limits = new QWidget(pages[kMotor]);
    PropertyGrid grid(*form_, *limits, 1);
    grid.Layout().setContentsMargins(0, 0, 0, 0);
    grid.Line({"MOTOR MAX RPM"});
    grid.Line({"MOTOR INERTIA"});
    grid.Flag("USE MOTOR WHEN POWER LIMITED");
    motor->addWidget(limits);
    // Kept as a member because Init shows or hides this switch for each object opened.
    chkUseMotorWhenPowerLimited_ = &form_->Check("USE MOTOR WHEN POWER LIMITED");
    gridAt(kMotorTorque, pages[kMotor], motor, 5235, "ucMotorTorque");
    gridAt(kGeneratorTorque, pages[kGenerator], new QVBoxLayout(pages[kGenerator]), 5655, "ucGeneratorTorque");
    gridAt(kMGUPowerLoss, pages[kLosses], new QVBoxLayout(pages[kLosses]), 5655, "ucMGUPowerLoss");
  }
  // Energy storage.
  {
    auto* storageLayout = new QHBoxLayout(pages[kStorage]);
    auto* fraStorage = new QGroupBox("Storage", pages[kStorage]);
    PropertyGrid storage(*form_, *fraStorage, 1);
    storage.Line({"STORED CHARGE INITIAL"});
    spin(storage, "STORED CHARGE INITIAL", 100);
    storage.Line({"STORED ENERGY MAX"});
    auto* fraStorageAdvanced = new QGroupBox("Advanced settings");
    storage.Wide(fraStorageAdvanced);
    PropertyGrid advanced(*form_, *fraStorageAdvanced, 1);
    advanced.Line({"STORED CHARGE MIN"});
    spin(advanced, "STORED CHARGE MIN", 100);
    advanced.Line({"STORED CHARGE MAX"});
    spin(advanced, "STORED CHARGE MAX", 100);
    storage.End();
    storageLayout->addWidget(fraStorage, 0, Qt::AlignTop);
    auto* fraStorageModel = new QGroupBox("Storage Model", pages[kStorage]);
    auto* model = new QVBoxLayout(fraStorageModel);
    model->addLayout(options(fraStorageModel, "F&ixed efficiencies", "USE BATTERY MODEL", optModelFixed_, optModelBattery_));
    // Like the brake recovery frames, this one and fraModelBattery_ take turns in the same place;
    // StorageModelShow picks the one to show.
    fraModelFixed_ = new QFrame(fraStorageModel);
    PropertyGrid fixed(*form_, *fraModelFixed_, 1);
    fixed.Layout().setContentsMargins(0, 0, 0, 0);
    fixed.Line({"FIXED CHARGE EFFICIENCY"});
    spin(fixed, "FIXED CHARGE EFFICIENCY", 100);
    fixed.Line({"FIXED DISCHARGE EFFICIENCY"});
    spin(fixed, "FIXED DISCHARGE EFFICIENCY", 100);
    model->addWidget(fraModelFixed_);
    fraModelBattery_ = new QFrame(fraStorageModel);
    PropertyGrid battery(*form_, *fraModelBattery_, 1);
    battery.Layout().setContentsMargins(0, 0, 0, 0);
    battery.Line({"BATTERY INTERNAL RESISTANCE"});
    battery.Wide(note("N.B.  Also tables on 'Battery Model Data' tab", fraModelBattery_));
    model->addWidget(fraModelBattery_);
    model->addStretch(1);
    storageLayout->addWidget(fraStorageModel, 1, Qt::AlignTop);
  }
  // The inner tab controls of the battery and brake recovery tables.
  const auto inner = [](QWidget* page, const std::array<const char*, 3>& names) {
    auto* tabs = new QTabWidget(page);
    ShowTabsWhole(*tabs);
    (new QVBoxLayout(page))->addWidget(tabs);
    for (const char* n : names) tabs->addTab(new QWidget, n);
    return tabs;
  };
  tabBatteryTables_ = inner(pages[kBattery], {"Open Circuit &Voltage", "&Power Loss (Charge)", "Po&wer Loss (Discharge)"});
  tabBatteryTables_->setObjectName("tabBatteryTables");
  tabBrakeRecoveryTables_ =
      inner(pages[kBrakeRecovery], {"F&ront Brake Pressure", "Re&ar Brake Pressure", "Reco&very Torque"});
  tabBrakeRecoveryTables_->setObjectName("tabBrakeRecoveryTables");
  const char* innerNames[] = {"ucBatteryVoltage", "ucBatteryChargeLoss", "ucBatteryDischargeLoss",
                              "ucBrakePressureF", "ucBrakePressureR",    "ucBrakeRecoveryTorque"};
  // Relies on six enumerators in a row from kBatteryVoltage on, in the order of the names above.
  // For i = 4 the page is the second brake recovery tab, the table is kBatteryVoltage + 4 and the
  // name is ucBrakePressureR.
  for (int i = 0; i < 6; ++i) {
    QWidget* page = (i < 3 ? tabBatteryTables_ : tabBrakeRecoveryTables_)->widget(i % 3);
    gridAt(static_cast<Table>(kBatteryVoltage + i), page, new QVBoxLayout(page), 5295, innerNames[i]);
  }

  auto* descLabel = new QLabel("&Description:", this);
  txtDescription_ = new QPlainTextEdit(this);
  txtDescription_->setObjectName("txtDescription");
  // Room for three lines of text plus 10 pixels: a line spacing of 16 gives a height of 58. It is
  // measured once, with the font in use while building.
  txtDescription_->setFixedHeight(txtDescription_->fontMetrics().lineSpacing() * 3 + 10);
  descLabel->setBuddy(txtDescription_);
  layout->addWidget(descLabel);
  layout->addWidget(txtDescription_);

  // The clicked signal comes from the user and not from setChecked, so showing an object's values
  // does not write them back to it. The first argument tells the storage pair from the brake
  // recovery pair, the second is the new value of the flag.
  connect(optModelBattery_, &QRadioButton::clicked, this, [this] { OptionClicked(true, true); });
  connect(optModelFixed_, &QRadioButton::clicked, this, [this] { OptionClicked(true, false); });
  connect(optBrakeRecoveryModel_, &QRadioButton::clicked, this, [this] { OptionClicked(false, true); });
  connect(optBrakeRecoveryBasic_, &QRadioButton::clicked, this, [this] { OptionClicked(false, false); });
  // Connected after all tabs have been added, because adding the first page already changes the
  // current tab and would call UIStateRefresh on a half-built editor.
  connect(tabMain_, &QTabWidget::currentChanged, this, [this](int tab) { UIStateRefresh(tab); });
  built_ = true;
}

// Build creates the form, so this and the two accessors below may be used only after the first
// Init.
NumberBox& InputEnergy::Box(const std::string& key) const { return form_->Box(key); }

QCheckBox& InputEnergy::Check(const std::string& key) const { return form_->Check(key); }

QLabel& InputEnergy::UnitsLabel(const std::string& key) const { return form_->Units(key); }

// Prepares the editor for an object and may be called again for another one, reusing the controls.
// It sets up titles, units and visibility but loads no values; those come with DataGet.
void InputEnergy::Init(frmInput& aoParent, velmora::DataComponent& aoEditObject) {
  fileSpec_ = FileKindOf<velmora::Energy>().editor.fileFilter;
  name_ = "Energy Module";
  // Comes before Build, which hands energy_ to the model. An object of another type raises an
  // error here, before the host or any control is touched.
  EditObjectSet(aoEditObject);
  host_ = &aoParent;
  aoParent.RefreshUI(eUIStateEdit);
  if (!built_) Build();
  loading_ = true;
  // Every opening starts on the first tabs, whichever were left open for the previous object.
  tabMain_->setCurrentIndex(kGeneral);
  tabBatteryTables_->setCurrentIndex(0);
  tabBrakeRecoveryTables_->setCurrentIndex(0);
  // The boost's gear ratio and front share only for a boost independent of the engine; the rows after
  // them close up.
  independent_ = energy_->IsIndependentPowerDelivery();
  // Decided anew for each object, since the controls are reused and may still be arranged for the
  // one before.
  for (const char* key : kIndependentKeys) form_->SetOffered(key, independent_);
  // The motor's switch only for a full motor-generator; the tables below it close up.
  SetShown(*chkUseMotorWhenPowerLimited_, energy_->IsExtraPowerSource());
  const auto& specs = GridSpecs();
  // Row, column and page titles are set here once per opening; the numbers themselves are put in
  // by DataGet through the same index.
  for (int t = 0; t < kTables; ++t)
    grids_[t]->Init(specs[t].type, charts_[t], false, specs[t].rowTitle, specs[t].rowClass, specs[t].columnTitle,
                    specs[t].columnClass, specs[t].pageData);
  grids_[kMotorTorque]->AdjustPageLabel(0, "M&ap:", false);
  grids_[kMotorTorque]->AdjustPageCombo(480, 735);
  form_->ShowLabels();
  loading_ = false;
}

// The type is checked before energy_ is assigned, so after a refusal the editor still points at
// its former object. The object is not owned: it must outlive its use here. At the first call
// there is no model yet, and Build passes the object on instead.
void InputEnergy::EditObjectSet(velmora::DataComponent& aoEditObject) {
  auto* energy = dynamic_cast<velmora::Energy*>(&aoEditObject);
  if (energy == nullptr) platform::Raise(13, "InputEnergy.EditObjectSet", "Type mismatch");
  energy_ = energy;
  if (model_ != nullptr) model_->SetComponent(*energy_);
}

// Gives a default energy object that the caller owns; the editor does not switch to it until it is
// handed in through EditObjectSet or Init.
std::unique_ptr<velmora::DataComponent> InputEnergy::NewObject() const { return std::make_unique<velmora::Energy>(); }

// Copies the object's values into the controls, the tables in the units currently set. Frames and
// tabs do not follow here; Refresh does that.
bool InputEnergy::DataGet() {
  loading_ = true;
  const velmora::UnitsConverter& units = host_->Environment().Units();
  // The text is remembered so that DataSet can tell whether the description differs from what was
  // loaded.
  shownDescription_ = energy_->Description();
  txtDescription_->setPlainText(QString::fromStdString(shownDescription_));
  form_->Show();
  optBrakeRecoveryModel_->setChecked(energy_->UseBrakeRecoveryModel());
  optBrakeRecoveryBasic_->setChecked(!optBrakeRecoveryModel_->isChecked());
  optModelBattery_->setChecked(energy_->UseBatteryModel());
  optModelFixed_->setChecked(!optModelBattery_->isChecked());
  const auto& specs = GridSpecs();
  for (int t = 0; t < kTables; ++t) grids_[t]->DataTableLet(specs[t].get(*energy_, units));
  loading_ = false;
  return true;
}

// Writes the controls into the object and returns false once the user has been told what was
// refused. Values stored before the failure stay in the edited object, so a false result means it
// may be partly updated and must not be committed.
bool InputEnergy::DataSet() {
  EditorEnvironment& env = host_->Environment();
  const velmora::UnitsConverter& units = env.Units();
  // Holds the name of the part being stored, for the general handler below. It has to be moved on
  // before each step that can fail, or the message would name the wrong part.
  std::string field = "Description";
  try {
    const std::string description = txtDescription_->toPlainText().toStdString();
    if (description != shownDescription_) energy_->SetDescription(description);
    field = "the energy system";
    form_->Store();
    energy_->SetUseBrakeRecoveryModel(optBrakeRecoveryModel_->isChecked());
    energy_->SetUseBatteryModel(optModelBattery_->isChecked());
    const auto& specs = GridSpecs();
    for (int t = 0; t < kTables; ++t) {
      // A table the user did not touch is left as it is in the object, so its values do not make a
      // needless trip through the displayed units. An edited one is written back whole.
      if (!grids_[t]->IsEdited()) continue;
      field = specs[t].field;
      specs[t].set(*energy_, units, grids_[t]->DataTableGet());
    }
    field = "the energy system";
    // Done inside the try block so that an error in bringing the object up to date also ends in a
    // message and a false result.
    energy_->Refresh();
    return true;
  } catch (const fieldtext::Refused& refused) {
    // This error carries its own field and text, so the message can quote what was typed. It must
    // be caught ahead of the general handler, which knows only the part's name.
    fieldtext::RefuseField(env, refused.field, refused.text, refused.why);
    return false;
  } catch (...) {
    // The error has to be fetched while it is being handled, so this call belongs inside the catch
    // block.
    const platform::Error e = platform::CurrentError();
    fieldtext::RefuseField(env, field, "", e.Description());
    return false;
  }
}

// Brings the tabs, frames and option buttons into line with the object's flags, without reading
// values from the other controls.
void InputEnergy::Refresh() {
  energy_->Refresh();
  loading_ = true;
  // The object is refreshed first because these tabs depend on its answers. The motor tab stays
  // usable if either source applies and is disabled when neither does.
  tabMain_->setTabEnabled(kMotor, energy_->IsEnginePowerSource() || energy_->IsExtraPowerSource());
  tabMain_->setTabEnabled(kBattery, energy_->UseBatteryModel());
  tabMain_->setTabEnabled(kBrakeRecovery, energy_->UseBrakeRecoveryModel());
  StorageModelShow();
  BrakeRecoveryModelShow();
  loading_ = false;
  // Disabling the tab in front makes the tab widget move to another one, so the current index is
  // read again at the end.
  UIStateRefresh(tabMain_->currentIndex());
}

// Takes the choice from the object, not from the buttons, so it serves a click as well as a
// freshly loaded object.
void InputEnergy::StorageModelShow() {
  const bool battery = energy_->UseBatteryModel();
  optModelBattery_->setChecked(battery);
  // Both buttons must be set: the checked button of an exclusive pair ignores setChecked(false).
  // When the object goes back to fixed efficiencies, the call above changes nothing and this one
  // makes the switch.
  optModelFixed_->setChecked(!battery);
  SetShown(*fraModelBattery_, battery);
  SetShown(*fraModelFixed_, !battery);
  tabMain_->setTabEnabled(kBattery, battery);
  UIStateRefresh(tabMain_->currentIndex());
}

void InputEnergy::BrakeRecoveryModelShow() {
  const bool model = energy_->UseBrakeRecoveryModel();
  optBrakeRecoveryModel_->setChecked(model);
  // Needed for the same reason as in StorageModelShow: checking this button is what clears the
  // other one.
  optBrakeRecoveryBasic_->setChecked(!model);
  SetShown(*fraBrakeRecoveryModel_, model);
  SetShown(*fraBrakeRecoveryBasic_, !model);
  tabMain_->setTabEnabled(kBrakeRecovery, model);
  UIStateRefresh(tabMain_->currentIndex());
}

// Stores the flag in the edited object at once instead of waiting for DataSet, because the frames
// and tabs are chosen from the object. Other fields typed so far stay in their controls.
void InputEnergy::OptionClicked(bool battery, bool value) {
  if (loading_) return;
  try {
    if (battery) {
      energy_->SetUseBatteryModel(value);
      StorageModelShow();
    } else {
      energy_->SetUseBrakeRecoveryModel(value);
      BrakeRecoveryModelShow();
    }
  } catch (...) {
    const platform::Error e = platform::CurrentError();
    // The message names the handler by the button: battery true with value false gives
    // optModelFixed_Click.
    const char* procedure = battery ? (value ? "optModelBattery_Click" : "optModelFixed_Click")
                                    : (value ? "optBrakeRecoveryModel_Click" : "optBrakeRecoveryBasic_Click");
    host_->Environment().messages.MessageShow("Error " + std::to_string(e.Number()) + " (" + e.Description() +
                                                  ") in procedure " + procedure + " of UserControl InputEnergy",
                                              0, "");
  }
}

// The table commands are offered only on pages that hold a table. The general and storage pages
// pass 0, as does an index of -1 when no tab is current.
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
    // The inner tabs follow the enumerators, so the third battery tab, index 2, gives the
    // discharge loss grid. An index of -1, meaning no current tab, is raised to 0 and gives the
    // first grid.
    case kBattery: return grids_[kBatteryVoltage + std::max(tabBatteryTables_->currentIndex(), 0)];
    case kBrakeRecovery: return grids_[kBrakePressureF + std::max(tabBrakeRecoveryTables_->currentIndex(), 0)];
    default: return nullptr;
  }
}

// Runs a copy, paste or resize command on the table in front. Pages without a table and action
// codes not listed do nothing, and an error is reported as a warning instead of reaching the
// caller.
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
