// The suspension geometry editor.
#include "editors/vehicle/InputSuspVariable.h"

#include <QBoxLayout>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>

#include "editors/framework/EditorEnvironment.h"
#include "editors/framework/PropertyForm.h"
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
using velmora::SuspVariable;
}  // namespace

namespace suspvar_view {

// The pages form one flat list with three items to a page: the name, the page number and the units
// class. Camber Angle, the third page, becomes {"Camber Angle", 0}, {"", 3}, {"", eUCAngle}, and
// the 12 pages make 36 items. Numbers count from 1 in the order of the array, so moving a row
// renumbers the pages around it.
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

// Ackermann shares the Parallel option, as the editor has only two. An unknown type gives -1,
// which matches neither option, so SteeringGeometryShow() then checks none.
int32_t ShownSteeringType(int32_t type) {
  if (type == velmora::eSteeringGeometryParallel || type == velmora::eSteeringGeometryAckermann)
    return velmora::eSteeringGeometryParallel;
  if (type == velmora::eSteeringGeometryUserDefined) return velmora::eSteeringGeometryUserDefined;
  return -1;
}

}  // namespace suspvar_view

InputSuspVariable::InputSuspVariable(QWidget* parent) : QWidget(parent) { setObjectName("InputSuspVariable"); }

InputSuspVariable::~InputSuspVariable() = default;

// Needs host_ to be set, since both grids are made with the host's environment. Runs once; Init()
// sets the grids up again at each call.
void InputSuspVariable::Build() {
  EditorEnvironment& env = host_->Environment();
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  // Two options side by side in a frame of their own, the room after them left free.
  const auto options = [](QGroupBox* frame, QRadioButton* a, QRadioButton* b) {
    // As high as its options, whatever the room the tab gives (the table below it may be hidden).
    frame->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto* row = new QHBoxLayout(frame);
    row->addWidget(a);
    row->addWidget(b);
    row->addStretch(1);
  };
  // Radio buttons exclude each other within one parent, so each pair gets a frame of its own:
  // choosing a hand leaves the steering geometry alone.
  fraHand_ = new QGroupBox("Data Format", this);
  fraHand_->setObjectName("fraHand");
  optHand_[0] = new QRadioButton("Left hand", fraHand_);
  optHand_[0]->setObjectName("optHand0");
  optHand_[1] = new QRadioButton("Right hand", fraHand_);
  optHand_[1]->setObjectName("optHand1");
  options(fraHand_, optHand_[0], optHand_[1]);
  auto* handRow = new QHBoxLayout;
  handRow->addWidget(fraHand_);
  handRow->addStretch(1);
  layout->addLayout(handRow);

  tabMain_ = new QTabWidget(this);
  tabMain_->setObjectName("tabMain");
  ShowTabsWhole(*tabMain_);
  layout->addWidget(tabMain_, 1);
  // Each table beside its chart, the chart's x-axis toggle under the chart's right-hand corner; each with
  // room for a few columns and a dozen rows of text.
  const QFontMetrics fm = fontMetrics();
  // Shared by both tabs so that their layout stays the same. The toggle is passed as a reference
  // to the pointer because the button is made here and the member has to receive it. Table and
  // chart share the width 3 to 2.
  const auto tableAndChart = [&fm](QBoxLayout& into, VelmoraGrid* grid, TableChart* chart, QToolButton*& toggle,
                                   const char* toggleName) {
    grid->setMinimumSize(fm.averageCharWidth() * 64, fm.lineSpacing() * 18);
    chart->setMinimumSize(fm.averageCharWidth() * 40, fm.lineSpacing() * 18);
    toggle = new QToolButton(chart->parentWidget());
    toggle->setObjectName(toggleName);
    toggle->setText(QString::fromUtf8("\xe2\x87\x84"));
    toggle->setToolTip("Toggle graph X axis");
    auto* row = new QHBoxLayout;
    into.addLayout(row, 1);
    row->addWidget(grid, 3);
    auto* side = new QVBoxLayout;
    row->addLayout(side, 2);
    side->addWidget(chart, 1);
    side->addWidget(toggle, 0, Qt::AlignRight);
  };
  auto* characteristics = new QWidget;
  tabMain_->addTab(characteristics, "Variable Characteristics");
  auto* characteristicsLayout = new QVBoxLayout(characteristics);
  ucSuspChar_ = new VelmoraGrid(env, characteristics);
  ucSuspChar_->setObjectName("ucSuspChar");
  chtSuspVar_ = new TableChart(characteristics);
  chtSuspVar_->setObjectName("chtSuspVar");
  tableAndChart(*characteristicsLayout, ucSuspChar_, chtSuspVar_, cmdToggleXAxisSusp_, "cmdToggleXAxisSusp");

  auto* steering = new QWidget;
  tabMain_->addTab(steering, "Steering Characteristics");
  auto* steeringLayout = new QVBoxLayout(steering);
  auto* geometry = new QGroupBox("Steering Geometry", steering);
  optSteerGeoFixed_ = new QRadioButton("Parallel", geometry);
  optSteerGeoFixed_->setObjectName("optSteerGeoFixed");
  optSteerGeoVariable_ = new QRadioButton("User Defined", geometry);
  optSteerGeoVariable_->setObjectName("optSteerGeoVariable");
  options(geometry, optSteerGeoFixed_, optSteerGeoVariable_);
  auto* geometryRow = new QHBoxLayout;
  geometryRow->addWidget(geometry);
  geometryRow->addStretch(1);
  steeringLayout->addLayout(geometryRow);
  ucSteerGrid_ = new VelmoraGrid(env, steering);
  ucSteerGrid_->setObjectName("ucSteerGrid");
  graSteer2D_ = new TableChart(steering);
  graSteer2D_->setObjectName("graSteer2D");
  tableAndChart(*steeringLayout, ucSteerGrid_, graSteer2D_, cmdToggleXAxisSteer_, "cmdToggleXAxisSteer");

  auto* descLabel = new QLabel("&Description:", this);
  txtDescription_ = new QPlainTextEdit(this);
  txtDescription_->setObjectName("txtDescription");
  txtDescription_->setFixedHeight(fm.lineSpacing() * 3 + 10);
  descLabel->setBuddy(txtDescription_);
  layout->addWidget(descLabel);
  layout->addWidget(txtDescription_);

  // clicked comes from the user, not from setChecked(), so SteeringGeometryShow() can set the
  // buttons without starting these handlers. The second argument is the procedure name that an
  // error message shows.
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

// The order matters: the type check comes before the host is taken, the host before Build(), which
// reads its environment, and Build() before the grids are initialised. A second call keeps the
// controls and sets up the grids, the toggles and the tab anew.
void InputSuspVariable::Init(frmInput& aoParent, velmora::DataComponent& aoEditObject) {
  fileSpec_ = FileKindOf<velmora::SuspVariable>().editor.fileFilter;
  name_ = "Suspension Variable Component";
  EditObjectSet(aoEditObject);
  host_ = &aoParent;
  aoParent.RefreshUI(eUIStateEdit);
  if (!built_) Build();
  // These start at the same values as the flags passed to the grids' Init() below, false for the
  // characteristics and true for the steering. Keep each pair equal, so that a toggle starts from
  // what its grid was told.
  plotRowsSusp_ = false;
  plotRowsSteer_ = true;
  using velmora::eUCDisplacement;
  // The steering table has a single page, with the road wheel angle as its values; the
  // characteristics table has the named pages. Both run over strut length and rack travel in
  // displacement units.
  ucSteerGrid_->Init(eTableType2D, graSteer2D_, true, "Strut Length", eUCDisplacement, "Rack Travel", eUCDisplacement,
                     {{"Road Wheel Angle", 0}, {"", velmora::eUCAngle}});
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

// The command goes to the table of the tab in front; any tab other than the steering one means the
// characteristics. Actions other than copy, paste and resize do nothing.
void InputSuspVariable::Action(int32_t aeAction) {
  try {
    VelmoraGrid& grid = tabMain_->currentIndex() == kSteering ? *ucSteerGrid_ : *ucSuspChar_;
    switch (aeAction) {
      case eActionCopy: grid.PageCopy(); break;
      case eActionPaste: grid.PagePaste(); break;
      case eActionResize: grid.ResizeTable(); break;
      default: break;
    }
  } catch (const platform::Error&) {
    // A table command that fails is ignored: the table stays as it was (a failed copy says so itself).
  }
}

void InputSuspVariable::SteeringGeometryShow() {
  // An exclusive group does not let its checked button be unchecked in code. Exclusion is
  // therefore off while both are cleared and set, which allows neither to be checked, and back on
  // afterwards for the user's clicks.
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
  SetShown(*ucSteerGrid_, user);
  SetShown(*fraHand_, user);
  SetShown(*graSteer2D_, user);
}

// busy_ drops a click that arrives while an earlier one is still being handled, for instance while
// the message is open. The catch takes every exception of the change, so the flag is cleared after
// such a failure too.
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

// Both tables are read in the user's displacement unit, and DataSet() names that unit again when
// it hands them back. The order counts: SteeringGeometryShow() sets the buttons from the stored
// type, and the type written back below is read from those buttons.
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
  // For Ackermann the Parallel option is checked, the types differ, and the geometry is changed to
  // Parallel already while loading. A Parallel or user-defined geometry is left untouched.
  if (geometry_->SteeringGeometryType() != type) geometry_->SetSteeringGeometryType(type);
  (geometry_->Hand() == velmora::ePosLH ? optHand_[0] : optHand_[1])->setChecked(true);
  return true;
}

// Each part is written only when it changed. A table that was not edited is not sent back, so its
// values do not make the round trip through the grid and the units.
bool InputSuspVariable::DataSet() {
  try {
    const int32_t displacement = host_->Environment().Units().Units(velmora::eUCDisplacement);
    const std::string description = txtDescription_->toPlainText().toStdString();
    if (description != shownDescription_) geometry_->SetDescription(description);
    if (ucSuspChar_->IsEdited()) geometry_->SetSuspensionDataTables(ucSuspChar_->DataTableGet(), displacement);
    if (ucSteerGrid_->IsEdited()) geometry_->SetSteerDataTable(ucSteerGrid_->DataTableGet(), displacement);
    // The hand comes after the tables, so it is not reached when a table is refused; parts written
    // before the refusal stay written.
    const int32_t hand = optHand_[0]->isChecked() ? velmora::ePosLH : velmora::ePosRH;
    if (geometry_->Hand() != hand) geometry_->SetHand(hand);
    return true;
  } catch (const platform::Error&) {
    // A table the geometry refused: the store did not complete, which the host reports; the editor adds no
    // message of its own.
    return false;
  }
}

// Needs the controls that Build() makes. The host is then asked to show its edit state.
void InputSuspVariable::Refresh() {
  SetShown(*tabMain_, true);
  SetShown(*fraHand_, true);
  if (host_ != nullptr) host_->RefreshUI(eUIStateEdit);
}

}  // namespace velmoraui::editors
