// The suspension geometry editor.
#include "editors/vehicle/InputSuspVariable.h"

#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>

#include "editors/framework/EditorEnvironment.h"
#include "editors/framework/TableChart.h"
#include "editors/framework/TableTypes.h"
#include "editors/framework/frmInput.h"
#include "foundation/Positions.h"
#include "foundation/UnitsClasses.h"
#include "foundation/UnitsConverter.h"
#include "platform/Error.h"
#include "shell/FileKinds.h"
#include "shell/MMessage.h"
#include "suspension/SuspVariable.h"

namespace velmoraui::editors {

namespace {
constexpr int kTwips = 15;
QRect Twips(int left, int top, int width, int height) {
  return QRect(left / kTwips, top / kTwips, width / kTwips, height / kTwips);
}
using velmora::SuspVariable;
}  // namespace

namespace suspvar_view {

std::vector<VelmoraGrid::PageItem> CharacteristicPages() {
  using namespace velmora;
  const std::pair<const char*, int32_t> pages[] = {
      {"Hub Position", eUCDisplacement}, {"Velocity Ratio", eUCScalar_fp}, {"Camber Angle", eUCAngle},
      {"Anti-Dive", eUCAngle},           {"Anti-Lift", eUCAngle},          {"Anti-Rise", eUCAngle},
      {"Anti-Squat", eUCAngle},          {"Anti-Roll", eUCAngle},          {"Caster Offset", eUCDisplacement},
      {"Kingpin Offset", eUCDisplacement}, {"ARB Ratio", eUCScalar_fp},    {"ARB Input Angle", eUCAngle}};
  std::vector<VelmoraGrid::PageItem> data;
  int32_t page = 1;
  for (const auto& [name, cls] : pages) {
    data.push_back({name, 0});
    data.push_back({"", page++});
    data.push_back({"", cls});
  }
  return data;
}

int32_t ShownSteeringType(int32_t type) {
  if (type == velmora::eSteeringGeometryParallel || type == velmora::eSteeringGeometryAckermann)
    return velmora::eSteeringGeometryParallel;
  if (type == velmora::eSteeringGeometryUserDefined) return velmora::eSteeringGeometryUserDefined;
  return -1;
}

}  // namespace suspvar_view

InputSuspVariable::InputSuspVariable(QWidget* parent) : QWidget(parent) {
  setObjectName("InputSuspVariable");
  setFixedSize(10200 / kTwips, 7200 / kTwips);
}

InputSuspVariable::~InputSuspVariable() = default;

void InputSuspVariable::Build() {
  EditorEnvironment& env = host_->Environment();
  fraHand_ = new QGroupBox("Data Format", this);
  fraHand_->setObjectName("fraHand");
  fraHand_->setGeometry(Twips(0, 0, 4200, 600));
  optHand_[0] = new QRadioButton("Left hand", fraHand_);
  optHand_[0]->setObjectName("optHand0");
  optHand_[0]->setGeometry(Twips(120, 240, 1800, 285));
  optHand_[1] = new QRadioButton("Right hand", fraHand_);
  optHand_[1]->setObjectName("optHand1");
  optHand_[1]->setGeometry(Twips(2100, 240, 1800, 285));

  tabMain_ = new QTabWidget(this);
  tabMain_->setObjectName("tabMain");
  tabMain_->setGeometry(Twips(0, 660, 10200, 5280));
  const auto toggle = [](QWidget* parent, const char* name, int left, int top) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(QString::fromUtf8("\xe2\x87\x84"));
    button->setToolTip("Toggle graph X axis");
    button->setGeometry(Twips(left, top, 330, 330));
    return button;
  };
  auto* characteristics = new QWidget;
  tabMain_->addTab(characteristics, "Variable Characteristics");
  ucSuspChar_ = new VelmoraGrid(env, characteristics);
  ucSuspChar_->setObjectName("ucSuspChar");
  ucSuspChar_->setGeometry(Twips(60, 60, 5400, 4740));
  chtSuspVar_ = new TableChart(characteristics);
  chtSuspVar_->setObjectName("chtSuspVar");
  chtSuspVar_->setGeometry(Twips(5520, 60, 4500, 4740));
  cmdToggleXAxisSusp_ = toggle(characteristics, "cmdToggleXAxisSusp", 9660, 4440);

  auto* steering = new QWidget;
  tabMain_->addTab(steering, "Steering Characteristics");
  auto* geometry = new QGroupBox("Steering Geometry", steering);
  geometry->setGeometry(Twips(60, 60, 4200, 600));
  optSteerGeoFixed_ = new QRadioButton("Parallel", geometry);
  optSteerGeoFixed_->setObjectName("optSteerGeoFixed");
  optSteerGeoFixed_->setGeometry(Twips(120, 240, 1800, 285));
  optSteerGeoVariable_ = new QRadioButton("User Defined", geometry);
  optSteerGeoVariable_->setObjectName("optSteerGeoVariable");
  optSteerGeoVariable_->setGeometry(Twips(2100, 240, 1800, 285));
  ucSteerGrid_ = new VelmoraGrid(env, steering);
  ucSteerGrid_->setObjectName("ucSteerGrid");
  ucSteerGrid_->setGeometry(Twips(60, 720, 5400, 4080));
  graSteer2D_ = new TableChart(steering);
  graSteer2D_->setObjectName("graSteer2D");
  graSteer2D_->setGeometry(Twips(5520, 720, 4500, 4080));
  cmdToggleXAxisSteer_ = toggle(steering, "cmdToggleXAxisSteer", 9660, 4440);

  auto* descLabel = new QLabel("&Description:", this);
  descLabel->setGeometry(Twips(0, 6000, 1200, 240));
  txtDescription_ = new QPlainTextEdit(this);
  txtDescription_->setObjectName("txtDescription");
  txtDescription_->setGeometry(Twips(0, 6240, 10200, 900));
  descLabel->setBuddy(txtDescription_);

  connect(optSteerGeoFixed_, &QRadioButton::clicked, this,
          [this] { SteeringOptionClicked(velmora::eSteeringGeometryParallel, "optSteerGeoFixed_Click"); });
  connect(optSteerGeoVariable_, &QRadioButton::clicked, this,
          [this] { SteeringOptionClicked(velmora::eSteeringGeometryUserDefined, "optSteerGeoVariable_Click"); });
  connect(cmdToggleXAxisSusp_, &QToolButton::clicked, this, [this] {
    plotRowsSusp_ = !plotRowsSusp_;
    ucSuspChar_->Replot(plotRowsSusp_);
  });
  connect(cmdToggleXAxisSteer_, &QToolButton::clicked, this, [this] {
    plotRowsSteer_ = !plotRowsSteer_;
    ucSteerGrid_->Replot(plotRowsSteer_);
  });
  built_ = true;
}

void InputSuspVariable::Init(frmInput& aoParent, velmora::DataComponent& aoEditObject) {
  fileSpec_ = FileKindOf<velmora::SuspVariable>().editor.fileFilter;
  name_ = "Suspension Variable Component";
  EditObjectSet(aoEditObject);
  host_ = &aoParent;
  aoParent.RefreshUI(eUIStateEdit);
  if (!built_) Build();
  plotRowsSusp_ = false;
  plotRowsSteer_ = true;
  using velmora::eUCDisplacement;
  ucSteerGrid_->Init(eTableType2D, graSteer2D_, true, "Strut Length", eUCDisplacement, "Rack Travel", eUCDisplacement,
                     {{"Road Wheel Angle", velmora::eUCAngle}});
  ucSuspChar_->Init(eTableTypeNamedPages, chtSuspVar_, false, "Strut Length", eUCDisplacement, "Rack Travel",
                    eUCDisplacement, suspvar_view::CharacteristicPages());
  tabMain_->setCurrentIndex(kCharacteristics);
}

void InputSuspVariable::EditObjectSet(velmora::DataComponent& aoEditObject) {
  auto* geometry = dynamic_cast<SuspVariable*>(&aoEditObject);
  if (geometry == nullptr) platform::Raise(13, "InputSuspVariable.EditObjectSet", "Type mismatch");
  geometry_ = geometry;
}

std::unique_ptr<velmora::DataComponent> InputSuspVariable::NewObject() const {
  return std::make_unique<SuspVariable>();
}

void InputSuspVariable::Action(int32_t aeAction) {
  try {
    VelmoraGrid& grid = tabMain_->currentIndex() == kSteering ? *ucSteerGrid_ : *ucSuspChar_;
    switch (aeAction) {
      case eActionCopy: grid.PageCopy(); break;
      case eActionPaste: grid.PagePaste(); break;
      case eActionResize: grid.ResizeTable(); break;
      default: break;
    }
  } catch (...) {
  }
}

void InputSuspVariable::SteeringGeometryShow() {
  optSteerGeoFixed_->setAutoExclusive(false);
  optSteerGeoVariable_->setAutoExclusive(false);
  optSteerGeoFixed_->setChecked(false);
  optSteerGeoVariable_->setChecked(false);
  const int32_t shown = suspvar_view::ShownSteeringType(geometry_->SteeringGeometryType());
  optSteerGeoFixed_->setChecked(shown == velmora::eSteeringGeometryParallel);
  optSteerGeoVariable_->setChecked(shown == velmora::eSteeringGeometryUserDefined);
  optSteerGeoFixed_->setAutoExclusive(true);
  optSteerGeoVariable_->setAutoExclusive(true);
  const bool user = shown == velmora::eSteeringGeometryUserDefined;
  ucSteerGrid_->setVisible(user);
  fraHand_->setVisible(user);
  graSteer2D_->setVisible(user);
}

void InputSuspVariable::SteeringOptionClicked(int32_t type, const char* procedure) {
  if (busy_) return;
  busy_ = true;
  try {
    if (geometry_->SteeringGeometryType() != type) geometry_->SetSteeringGeometryType(type);
    SteeringGeometryShow();
  } catch (...) {
    const platform::Error e = platform::CurrentError();
    host_->Environment().messages.MessageShow("Error " + std::to_string(e.Number()) + " (" + e.Description() +
                                                  ") in procedure " + procedure + " of UserControl InputSuspVar",
                                              0, "");
  }
  busy_ = false;
}

bool InputSuspVariable::DataGet() {
  const int32_t displacement = host_->Environment().Units().Units(velmora::eUCDisplacement);
  shownDescription_ = geometry_->Description();
  txtDescription_->setPlainText(QString::fromStdString(shownDescription_));
  ucSuspChar_->DataTableLet(geometry_->SuspensionDataTables(displacement));
  SteeringGeometryShow();
  ucSteerGrid_->DataTableLet(geometry_->SteerDataTable(displacement));
  // The engine takes no Ackermann type: it is kept as Parallel.
  const int32_t type = optSteerGeoFixed_->isChecked() ? velmora::eSteeringGeometryParallel
                                                      : velmora::eSteeringGeometryUserDefined;
  if (geometry_->SteeringGeometryType() != type) geometry_->SetSteeringGeometryType(type);
  (geometry_->Hand() == velmora::ePosLH ? optHand_[0] : optHand_[1])->setChecked(true);
  return true;
}

bool InputSuspVariable::DataSet() {
  try {
    const int32_t displacement = host_->Environment().Units().Units(velmora::eUCDisplacement);
    const std::string description = txtDescription_->toPlainText().toStdString();
    if (description != shownDescription_) geometry_->SetDescription(description);
    if (ucSuspChar_->IsEdited()) geometry_->SetSuspensionDataTables(ucSuspChar_->DataTableGet(), displacement);
    if (ucSteerGrid_->IsEdited()) geometry_->SetSteerDataTable(ucSteerGrid_->DataTableGet(), displacement);
    const int32_t hand = optHand_[0]->isChecked() ? velmora::ePosLH : velmora::ePosRH;
    if (geometry_->Hand() != hand) geometry_->SetHand(hand);
    return true;
  } catch (...) {
    return false;
  }
}

void InputSuspVariable::Refresh() {
  tabMain_->setVisible(true);
  fraHand_->setVisible(true);
  if (host_ != nullptr) host_->RefreshUI(eUIStateEdit);
}

}  // namespace velmoraui::editors
