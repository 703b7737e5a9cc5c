// The event editor.
#include "editors/event/InputEvent.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include <cmath>

#include "editors/event/EventChoices.h"
#include "editors/framework/EditorEnvironment.h"
#include "editors/framework/FieldText.h"
#include "editors/framework/NumberBox.h"
#include "editors/framework/frmInput.h"
#include "event/SimEvent.h"
#include "foundation/UnitsClasses.h"
#include "foundation/UnitsConverter.h"
#include "platform/Error.h"
#include "shell/AppSetting.h"
#include "shell/FileKinds.h"
#include "shell/MException.h"
#include "shell/MMessage.h"

namespace velmoraui::editors {

namespace {
// A twip is 1/1440 inch, so 15 of them make one pixel at 96 dots per inch. The positions in Build
// are given in twips.
constexpr int kTwips = 15;
// Each number is divided on its own and the fraction dropped: a height of 2772 gives 184 pixels,
// not 184.8.
QRect Twips(int left, int top, int width, int height) {
  return QRect(left / kTwips, top / kTwips, width / kTwips, height / kTwips);
}

using velmora::SimEvent;

/// One solver setting of tab 2: caption, units (none, degrees or the speed class), how it is read and
/// written (speed values in the unit code given), and whether the box holds a whole number.
struct SolverSetting {
  // The ampersand marks the shortcut key; it leads to the box because Build makes the box the
  // label's buddy.
  const char* caption;
  const char* objectName;
  int units;  ///< 0 none, 1 "deg", 2 speed
  bool whole;
  // Plain function pointers suffice because the table's lambdas capture nothing. Settings that are
  // not speeds ignore the unit code.
  double (*get)(const SimEvent&, int32_t speedUnits);
  void (*set)(SimEvent&, int32_t speedUnits, double value);
};

// The same index picks a row here and a box in txtSolver_, so the rows must keep the order of the
// box constants such as eSlipAngleTolerance. A row out of place would appear at another setting's
// position, and the exception SolverSettingsGet makes for eCSLoops would hit the wrong one. Among
// the general values, 0 is the CTH tolerance, 1 the CRH tolerance, 2 the CS loops and 3 the CSP
// switch.
const SolverSetting kSolverSettings[InputEvent::kSolverBoxes] = {
    {"Slip an&gle tolerance:", "txtSlipAngleTolerance", 1, false,
     [](const SimEvent& e, int32_t) { return e.SSSlipAngleTolerance(); },
     [](SimEvent& e, int32_t, double v) { e.SetSSSlipAngleTolerance(v); }},
    {"&Speedway warm up tolerance:", "txtSpeedwayTolerance", 2, false,
     [](const SimEvent& e, int32_t u) { return e.DeclaredValue(SimEvent::kSSSpeedwayWarmUpTolerance, u); },
     [](SimEvent& e, int32_t u, double v) { e.SetDeclaredValue(SimEvent::kSSSpeedwayWarmUpTolerance, v, u); }},
    {"Speedway laps &max:", "txtSpeedwayLapsMax", 0, true,
     [](const SimEvent& e, int32_t) { return static_cast<double>(e.SSSpeedwayLapsMax()); },
     [](SimEvent& e, int32_t, double v) { e.SetSSSpeedwayLapsMax(static_cast<int32_t>(v)); }},
    {"Minim&um allowed corner speed", "txtMinAllowedCornerSpeed", 2, false,
     [](const SimEvent& e, int32_t u) { return e.DeclaredValue(SimEvent::kSSMinimumAllowedCornerSpeed, u); },
     [](SimEvent& e, int32_t u, double v) { e.SetDeclaredValue(SimEvent::kSSMinimumAllowedCornerSpeed, v, u); }},
    {"Equili&brium loops:", "txtEquilibriumLoops", 0, true,
     [](const SimEvent& e, int32_t) { return static_cast<double>(e.SSEquilibriumLoops()); },
     [](SimEvent& e, int32_t, double v) { e.SetSSEquilibriumLoops(static_cast<int32_t>(v)); }},
    {"A&X iteration tolerance:", "txtAXIterationTolerance", 0, false,
     [](const SimEvent& e, int32_t) { return e.SSAXIterationTolerance(); },
     [](SimEvent& e, int32_t, double v) { e.SetSSAXIterationTolerance(v); }},
    {"SC iter&ation tolerance:", "txtSCTolerance", 0, false,
     [](const SimEvent& e, int32_t) { return e.SSSCIterationTolerance(); },
     [](SimEvent& e, int32_t, double v) { e.SetSSSCIterationTolerance(v); }},
    {"RH tolera&nce adjustments:", "txtRHToleranceAdjustments", 0, true,
     [](const SimEvent& e, int32_t) { return static_cast<double>(e.SSRHToleranceAdjustments()); },
     [](SimEvent& e, int32_t, double v) { e.SetSSRHToleranceAdjustments(static_cast<int32_t>(v)); }},
    {"CS iteration loo&ps:", "txtCSIterationLoops", 0, true,
     [](const SimEvent& e, int32_t) { return e.SSGeneralValues(2); },
     [](SimEvent& e, int32_t, double v) { e.SetSSGeneralValues(2, v); }},
    {"CTH &iteration tolerance:", "txtCTHIterationTolerance", 0, false,
     [](const SimEvent& e, int32_t) { return e.SSGeneralValues(0); },
     [](SimEvent& e, int32_t, double v) { e.SetSSGeneralValues(0, v); }},
    {"CRH iteration to&lerance:", "txtCRHIterationTolerance", 0, false,
     [](const SimEvent& e, int32_t) { return e.SSGeneralValues(1); },
     [](SimEvent& e, int32_t, double v) { e.SetSSGeneralValues(1, v); }},
};

/// The sweep values of tab 1 as the event declares them: variable by min, max, step.
const velmora::Quantity<SimEvent::Data>* const kSweep[3][3] = {
    {&SimEvent::kRPSpeedMin, &SimEvent::kRPSpeedMax, &SimEvent::kRPSpeedStep},
    {&SimEvent::kRPLatMin, &SimEvent::kRPLatMax, &SimEvent::kRPLatStep},
    {&SimEvent::kRPLongMin, &SimEvent::kRPLongMax, &SimEvent::kRPLongStep},
};

// Captions, names, Use switches and the index given to externalAvailable and externalIdent share
// one row order, so a library must keep the same row in all of them.
const char* const kLibraryCaptions[4] = {"&Aero:", "E&ngine:", "&Tyre:", "&Generic:"};
const char* const kLibraryNames[4] = {"Aero", "Engine", "Tyre", "Generic"};

// The generic library answers for any row without a case of its own, so a further library needs a
// case both here and in SetUseOf.
bool UseOf(const SimEvent& e, int row) {
  switch (row) {
    case InputEvent::eAero: return e.AltAeroUse();
    case InputEvent::eEngine: return e.AltEngineUse();
    case InputEvent::eTyre: return e.AltTyreUse();
    default: return e.ExtGenericUse();
  }
}
// Switching a library on may throw when the library refuses the event; DataSet catches that row by
// row.
void SetUseOf(SimEvent& e, int row, bool use) {
  switch (row) {
    case InputEvent::eAero: e.SetAltAeroUse(use); break;
    case InputEvent::eEngine: e.SetAltEngineUse(use); break;
    case InputEvent::eTyre: e.SetAltTyreUse(use); break;
    default: e.SetExtGenericUse(use);
  }
}

/// The number a whole-number box writes: its text rounded, halves to even.
double WholeOf(const NumberBox& box) { return fieldtext::TolerantWhole(box.text().toStdString()); }
}  // namespace

// The size comes to 393 by 402 pixels. It is fixed because the controls stand at set coordinates,
// with no layout to move them.
InputEvent::InputEvent(QWidget* parent) : QWidget(parent) {
  setObjectName("InputEvent");
  setFixedSize(5895 / kTwips, 6030 / kTwips);
}

InputEvent::~InputEvent() = default;

// Runs once per editor, from Init while built_ is false. The controls belong to their Qt parents
// and are deleted with the editor. The event's values are not read here: DataGet fills them in,
// and Refresh sets the units, pages and library states.
void InputEvent::Build() {
  tabMain_ = new QTabWidget(this);
  tabMain_->setObjectName("tabMain");
  tabMain_->setGeometry(Twips(0, 0, 5895, 4815));
  // The first two pages can share a caption because Refresh offers just one of them: page 0 in
  // mode 4, page 1 in mode 2.
  const QString captions[5] = {"&Run Settings", "&Run Settings", "Sol&ver Settings", "&External Models", "Po&wertrain"};
  QWidget* pages[5];
  for (int i = 0; i < 5; ++i) {
    pages[i] = new QWidget;
    tabMain_->addTab(pages[i], captions[i]);
  }
  // Refresh writes the texts by index: 0 to 3 get the speed unit (swept speed, speedway tolerance,
  // start speed, minimum corner speed), 4 and 5 the acceleration unit. A new label must take an
  // index of the matching kind.
  const auto unitsLabel = [this](QWidget* parent, int index, int left, int top) {
    units_[index] = new QLabel(parent);
    units_[index]->setGeometry(Twips(left, top, 900, 285));
  };

  // Tab 0: the lap run.
  auto* lapFrame = new QWidget(pages[0]);
  lapFrame->setGeometry(Twips(240, 720, 5295, 2772));
  // Radio buttons exclude one another among the children of one parent, so lap type and track type
  // need separate group boxes to hold one choice each.
  auto* lapType = new QGroupBox("Lap Type", lapFrame);
  lapType->setGeometry(Twips(0, 0, 5055, 1215));
  optRollingStart_ = new QRadioButton("Rolli&ng start", lapType);
  optRollingStart_->setGeometry(Twips(240, 300, 1800, 285));
  optFlyingLap_ = new QRadioButton("&Flying lap", lapType);
  optFlyingLap_->setGeometry(Twips(240, 720, 1800, 285));
  // With the speedway ticked below, the page starts out as lap type 6; DataGet replaces that only
  // for a stored type from 4 to 7.
  optFlyingLap_->setChecked(true);
  auto* startLabel = new QLabel("St&art speed:", lapType);
  startLabel->setGeometry(Twips(2280, 300, 1100, 285));
  txtRollingStartSpeed_ = new NumberBox(lapType);
  txtRollingStartSpeed_->setObjectName("txtRollingStartSpeed");
  txtRollingStartSpeed_->setGeometry(Twips(3420, 300, 800, 285));
  startLabel->setBuddy(txtRollingStartSpeed_);
  unitsLabel(lapType, 2, 4300, 300);
  auto* trackType = new QGroupBox("Track Type", lapFrame);
  trackType->setGeometry(Twips(0, 1440, 2412, 1212));
  optSpeedway_ = new QRadioButton("S&peedway", trackType);
  optSpeedway_->setGeometry(Twips(240, 300, 1800, 285));
  optSpeedway_->setChecked(true);
  optRoadCourse_ = new QRadioButton("Road &course", trackType);
  optRoadCourse_->setGeometry(Twips(240, 720, 1800, 285));

  // Tab 1: the steady-state sweep.
  auto* sweepFrame = new QWidget(pages[1]);
  sweepFrame->setGeometry(Twips(120, 120, 5600, 4100));
  QFont bold = sweepFrame->font();
  bold.setBold(true);
  auto* driving = new QGroupBox("Driving Variable", sweepFrame);
  driving->setFont(bold);
  driving->setGeometry(Twips(0, 0, 5412, 2532));
  const char* heads[4] = {"Variable", "Min", "Max", "Step"};
  const int columnLeft[4] = {120, 2520, 3360, 4200};
  for (int c = 0; c < 4; ++c) {
    auto* head = new QLabel(heads[c], driving);
    head->setFont(bold);
    head->setGeometry(Twips(columnLeft[c], 300, 800, 240));
  }
  const char* variables[4] = {"S&peed", "L&ateral acceleration", "Lo&ngitudinal acceleration", "&Time history"};
  // Child controls inherit the group box's bold font, so each control in the rows is given the
  // editor's plain font explicitly.
  QFont plain = font();
  for (int v = 0; v < 4; ++v) {
    const int top = 600 + v * 420;
    optVariable_[v] = new QRadioButton(variables[v], driving);
    optVariable_[v]->setFont(plain);
    optVariable_[v]->setGeometry(Twips(120, top, 2380, 285));
    // The time history row has an option button but no Min, Max or Step boxes and no units label.
    if (v == 3) break;
    for (int p = 0; p < 3; ++p) {
      txtSweep_[v][p] = new NumberBox(driving);
      txtSweep_[v][p]->setFont(plain);
      txtSweep_[v][p]->setGeometry(Twips(columnLeft[p + 1], top, 780, 285));
    }
    // Rows 0, 1 and 2 take labels 0, 4 and 5, because labels 1 to 3 belong to other speed values.
    unitsLabel(driving, v == 0 ? 0 : 3 + v, 4980, top);
    units_[v == 0 ? 0 : 3 + v]->setFont(plain);
  }
  optVariable_[0]->setChecked(true);
  const char* sweepNames[3][3] = {{"txtMinSpeed", "txtMaxSpeed", "txtStepSpeed"},
                                  {"txtMinLat", "txtMaxLat", "txtStepLat"},
                                  {"txtMinLong", "txtMaxLong", "txtStepLong"}};
  for (int v = 0; v < 3; ++v)
    for (int p = 0; p < 3; ++p) txtSweep_[v][p]->setObjectName(sweepNames[v][p]);
  cmdImport_ = new QPushButton("&Import...", driving);
  cmdImport_->setGeometry(Twips(2520, 1860, 900, 330));
  cmdImport_->setVisible(false);
  labHistoryFile_ = new QLabel(driving);
  labHistoryFile_->setFrameStyle(QFrame::Box);
  labHistoryFile_->setGeometry(Twips(3480, 1860, 1800, 330));
  labHistoryFile_->setVisible(false);
  // The hidden button still takes part in the choice: DataGet ticks it for a stored variable 3,
  // and DataSet then writes 3 back.
  optVariable_[3]->setVisible(false);
  auto* surface = new QGroupBox("Track Surface Orientation", sweepFrame);
  surface->setFont(bold);
  surface->setGeometry(Twips(2280, 2640, 3132, 1212));
  // The box is passed as a reference to the member pointer, so the call itself fills txtBankAngle_
  // or txtGradeAngle_.
  const auto angleRow = [&](const char* caption, NumberBox*& box, const char* objectName, int top) {
    auto* label = new QLabel(caption, surface);
    label->setFont(plain);
    label->setGeometry(Twips(120, top, 1300, 285));
    box = new NumberBox(surface);
    box->setObjectName(objectName);
    box->setFont(plain);
    box->setGeometry(Twips(1440, top, 900, 285));
    label->setBuddy(box);
    auto* deg = new QLabel("deg", surface);
    deg->setFont(plain);
    deg->setGeometry(Twips(2400, top, 500, 285));
  };
  angleRow("&Bank angle:", txtBankAngle_, "txtBankAngle", 300);
  angleRow("&Grade angle:", txtGradeAngle_, "txtGradeAngle", 720);

  // Tab 2: the solver settings.
  const auto solverRow = [&](QWidget* parent, int box, int left, int top, int captionWidth) {
    // The row's box comes from the same index as its setting, so one call ties caption, position,
    // getter and setter together.
    const SolverSetting& s = kSolverSettings[box];
    auto* label = new QLabel(s.caption, parent);
    label->setGeometry(Twips(left, top, captionWidth, 285));
    txtSolver_[box] = new NumberBox(parent);
    txtSolver_[box]->setObjectName(s.objectName);
    txtSolver_[box]->setGeometry(Twips(left + captionWidth, top, 720, 285));
    label->setBuddy(txtSolver_[box]);
    // Only degrees get a fixed label. The label starts 780 twips after the box's left edge, which
    // leaves 60 twips (4 pixels) behind a box 720 wide.
    if (s.units == 1) (new QLabel("deg", parent))->setGeometry(Twips(left + captionWidth + 780, top, 600, 285));
  };
  solverRow(pages[2], eSlipAngleTolerance, 120, 120, 2280);
  solverRow(pages[2], eSpeedwayTolerance, 120, 480, 2280);
  // The speed unit follows the user's units, so it needs a label Refresh can rewrite. Its left
  // edge is where solverRow would put "deg": 120 + 2280 + 780 = 3180.
  unitsLabel(pages[2], 1, 3180, 480);
  solverRow(pages[2], eSpeedwayLapsMax, 120, 840, 2280);
  solverRow(pages[2], eMinCornerSpeed, 120, 1200, 2280);
  unitsLabel(pages[2], 3, 3180, 1200);
  cmdReset_ = new QPushButton("Rese&t...", pages[2]);
  cmdReset_->setObjectName("cmdReset");
  cmdReset_->setGeometry(Twips(4560, 120, 1095, 375));
  auto* advanced = new QGroupBox("Advanced settings", pages[2]);
  advanced->setGeometry(Twips(120, 1620, 5535, 2655));
  chkIterateUTYM_ = new QCheckBox("Iterate UT&YM", advanced);
  chkIterateUTYM_->setGeometry(Twips(120, 300, 1700, 285));
  chkRetryFromStatic_ = new QCheckBox("Retry &from static", advanced);
  chkRetryFromStatic_->setGeometry(Twips(1860, 300, 1800, 285));
  chkCSPRounding_ = new QCheckBox("&CSP rounding", advanced);
  chkCSPRounding_->setGeometry(Twips(3720, 300, 1700, 285));
  // Both columns list box constants, so the order on the page is free of the order in
  // kSolverSettings. Rows are 420 twips apart: 780, 1200, 1620 and, on the left, 2040.
  const int left[] = {eEquilibriumLoops, eAXTolerance, eSCTolerance, eRHAdjustments};
  for (int i = 0; i < 4; ++i) solverRow(advanced, left[i], 120, 780 + i * 420, 1800);
  const int right[] = {eCSLoops, eCTHTolerance, eCRHTolerance};
  for (int i = 0; i < 3; ++i) solverRow(advanced, right[i], 2760, 780 + i * 420, 1920);

  // Tab 3: the external models.
  auto* external = new QFrame(pages[3]);
  external->setGeometry(Twips(120, 720, 5655, 2175));
  const char* columnHeads[3] = {"Use:", "Available:", "Ident:"};
  const int headLeft[3] = {1200, 1920, 2880};
  for (int c = 0; c < 3; ++c) (new QLabel(columnHeads[c], external))->setGeometry(Twips(headLeft[c], 120, 900, 240));
  const char* useNames[4] = {"chkUseAeroDLL", "chkUseEngineDLL", "chkUseTyreDll", "chkUseGenericDLL"};
  for (int r = 0; r < 4; ++r) {
    const int top = 480 + r * 420;
    auto* label = new QLabel(kLibraryCaptions[r], external);
    label->setGeometry(Twips(120, top, 1000, 285));
    chkUse_[r] = new QCheckBox(external);
    chkUse_[r]->setObjectName(useNames[r]);
    chkUse_[r]->setGeometry(Twips(1260, top, 300, 285));
    label->setBuddy(chkUse_[r]);
    chkAvailable_[r] = new QCheckBox(external);
    // Disabled for good, since it only reports what Refresh learns about the library.
    chkAvailable_[r]->setEnabled(false);
    chkAvailable_[r]->setGeometry(Twips(2040, top, 300, 285));
    labIdent_[r] = new QLabel(external);
    labIdent_[r]->setFrameStyle(QFrame::Box);
    labIdent_[r]->setGeometry(Twips(2880, top, 2640, 285));
  }
  labExternalNote_ = new QLabel(pages[3]);
  labExternalNote_->setObjectName("labExternalNote");
  labExternalNote_->setWordWrap(true);
  labExternalNote_->setGeometry(Twips(120, 3000, 5655, 1000));

  // Tab 4: the powertrain type.
  auto* powertrain = new QGroupBox("Powertrain Type", pages[4]);
  powertrain->setGeometry(Twips(120, 120, 3735, 3015));
  // The group gives each button the event's own type number, 0 to 4, as its id, so DataSet can
  // read the choice with checkedId.
  powertrainGroup_ = new QButtonGroup(this);
  const char* types[5] = {"&Conventional (ICE only)", "&All electric", "ICE + electric &boost acting through ICE powertrain",
                          "ICE + electric boost acting i&ndependently of ICE powertrain",
                          "ICE + full electric &MGU acting through ICE powertrain"};
  for (int t = 0; t < 5; ++t) {
    optPowertrainType_[t] = new QRadioButton(types[t], powertrain);
    optPowertrainType_[t]->setGeometry(Twips(120, 300 + t * 540, 3500, 480));
    powertrainGroup_->addButton(optPowertrainType_[t], t);
  }

  auto* descLabel = new QLabel("&Description:", this);
  descLabel->setGeometry(Twips(0, 4880, 1200, 240));
  txtDescription_ = new QPlainTextEdit(this);
  txtDescription_->setObjectName("txtDescription");
  txtDescription_->setGeometry(Twips(0, 5120, 5895, 852));
  descLabel->setBuddy(txtDescription_);

  // Connected last: the setChecked calls above would otherwise run ToggleBoxes before all the
  // boxes it touches exist. One change of option fires toggled twice, for the button going off and
  // the one going on; ToggleBoxes works everything out from the current state, so the last call
  // decides.
  for (QRadioButton* option : {optRollingStart_, optFlyingLap_, optSpeedway_, optRoadCourse_, optVariable_[0],
                               optVariable_[1], optVariable_[2], optVariable_[3]})
    connect(option, &QRadioButton::toggled, this, [this] { ToggleBoxes(); });
  connect(cmdReset_, &QPushButton::clicked, this, [this] { ResetClicked(); });
  built_ = true;
}

// Read afresh on each call, and usable only after Init has set host_. The editor knows mode 2
// (steady-state sweep) and mode 4 (lap run); in any other mode neither run page is read or
// written.
int32_t InputEvent::Mode() const { return host_->Environment().app.AppMode; }

// The event is checked first, so a wrong object raises before the host is replaced. Build needs to
// run only once, so a later Init reuses the same controls for another event.
void InputEvent::Init(frmInput& aoParent, velmora::DataComponent& aoEditObject) {
  fileSpec_ = FileKindOf<velmora::SimEvent>().editor.fileFilter;
  name_ = "Event";
  EditObjectSet(aoEditObject);
  host_ = &aoParent;
  aoParent.RefreshUI(0);
  busy_ = true;
  if (!built_) Build();
  tabMain_->setTabVisible(4, true);
  busy_ = false;
}

// Keeps a pointer, not a copy: the caller's event must outlive its use here. On a mismatch the
// earlier event stays in place. The controls are not reloaded; that takes a DataGet.
void InputEvent::EditObjectSet(velmora::DataComponent& aoEditObject) {
  auto* event = dynamic_cast<SimEvent*>(&aoEditObject);
  if (event == nullptr) platform::Raise(13, "InputEvent.EditObjectSet", "Type mismatch");
  event_ = event;
}

// The new event shares the services of the current one, so an event must have been set before.
std::unique_ptr<velmora::DataComponent> InputEvent::NewObject() const {
  return std::make_unique<SimEvent>(event_->Services());
}

// Copies the event into the controls and notes what was shown, so that DataSet can tell the user's
// changes from untouched values. Only the run page of the current mode is filled. Any exception
// ends the load part way and is reported as false.
bool InputEvent::DataGet() {
  busy_ = false;
  try {
    const velmora::UnitsConverter& units = host_->Environment().Units();
    const SimEvent& e = *event_;
    shownDescription_ = e.Description();
    txtDescription_->setPlainText(QString::fromStdString(shownDescription_));
    const int32_t mode = Mode();
    if (mode == 2) {
      // One unit class for each sweep row: speed for the first, acceleration for the other two.
      // DataSet must use the same list, or a number would be stored in another unit than it was
      // shown in.
      const int32_t classes[3] = {velmora::eUCSpeed, velmora::eUCAcceleration, velmora::eUCAcceleration};
      for (int v = 0; v < 3; ++v)
        for (int p = 0; p < 3; ++p) txtSweep_[v][p]->SetValue(e.DeclaredValue(*kSweep[v][p], units.Units(classes[v])));
      txtBankAngle_->SetValue(e.RPAngleBank());
      txtGradeAngle_->SetValue(e.RPAngleGrade());
      const int32_t variable = e.RPVariable();
      // A variable outside 0 to 3 has no button and leaves the present choice.
      if (variable >= 0 && variable <= 3) optVariable_[variable]->setChecked(true);
    } else if (mode == 4) {
      txtRollingStartSpeed_->SetValue(e.DeclaredValue(SimEvent::kRPRollingStartSpeed, units.Units(velmora::eUCSpeed)));
      if (const auto options = eventchoices::OptionsOfLapType(e.RPLapType())) {
        (options->rollingStart ? optRollingStart_ : optFlyingLap_)->setChecked(true);
        (options->speedway ? optSpeedway_ : optRoadCourse_)->setChecked(true);
      }
    }
    SolverSettingsGet(e);
    // The boxes now show the event's own values, so an earlier reset no longer forces them all to
    // be written.
    solverReset_ = false;
    for (int r = 0; r < 4; ++r) {
      // Noted before Refresh can clear the switch of an unavailable library, so this keeps the
      // state as stored.
      shownUse_[r] = UseOf(e, r);
      chkUse_[r]->setChecked(shownUse_[r]);
    }
    const int32_t type = e.PowertrainType();
    if (type >= 0 && type <= 4) optPowertrainType_[type]->setChecked(true);
    busy_ = false;
    return true;
  } catch (...) {
    busy_ = false;
    return false;
  }
}

// Takes the event as a parameter because it serves two sources: DataGet passes the edited event,
// ResetClicked a fresh one with default values.
void InputEvent::SolverSettingsGet(const SimEvent& event) {
  busy_ = true;
  const int32_t speed = host_->Environment().Units().Units(velmora::eUCSpeed);
  for (int b = 0; b < kSolverBoxes; ++b) {
    const double value = kSolverSettings[b].get(event, speed);
    // The box is handed the full value along with a text without decimals, so 12 loops read "12".
    // The CS loops are left out: they sit among the general values beside the tolerances and are
    // shown like any other number, though still written whole.
    if (kSolverSettings[b].whole && b != eCSLoops)
      txtSolver_[b]->SetValueShown(value, QString::number(static_cast<int64_t>(value)));
    else
      txtSolver_[b]->SetValue(value);
  }
  // Any number but 0 shows as ticked; the tick is remembered because the number itself cannot be
  // rebuilt from it.
  shownCSP_ = event.SSGeneralValues(3) != 0;
  chkCSPRounding_->setChecked(shownCSP_);
  chkIterateUTYM_->setChecked(event.SSIterateUTYM());
  chkRetryFromStatic_->setChecked(event.SSRetryFromStatic());
  busy_ = false;
}

// Writes the solver page into the event. The speed unit must still be the one the boxes were
// filled with.
void InputEvent::SolverSettingsSet(SimEvent& event) {
  const int32_t speed = host_->Environment().Units().Units(velmora::eUCSpeed);
  // A box the user left alone keeps the stored value exactly (no round trip through display units).
  for (int b = 0; b < kSolverBoxes; ++b) {
    const NumberBox& box = *txtSolver_[b];
    // After a reset every box is written whatever Changed() says, since the numbers shown come
    // from the fresh event and not from the edited one.
    if (!box.Changed() && !solverReset_) continue;
    // Whole settings go through WholeOf, so 2.5 is stored as 2 and 3.5 as 4.
    kSolverSettings[b].set(event, speed, kSolverSettings[b].whole ? WholeOf(box) : box.Value());
  }
  // The stored CSP switch may be any number but 0 when on; only a changed tick writes -1 or 0.
  if (chkCSPRounding_->isChecked() != shownCSP_ || solverReset_) event.SetSSGeneralValues(3, chkCSPRounding_->isChecked() ? -1 : 0);
  // These two are plain on/off values, so writing them back unchanged loses nothing.
  event.SetSSRetryFromStatic(chkRetryFromStatic_->isChecked());
  event.SetSSIterateUTYM(chkIterateUTYM_->isChecked());
}

// Writes straight into the event, in the order description, run page, solver, libraries,
// powertrain. When a library refuses, the result is false and what was written before it stays in
// the event.
bool InputEvent::DataSet() {
  busy_ = true;
  const velmora::UnitsConverter& units = host_->Environment().Units();
  SimEvent& e = *event_;
  // Drops what an earlier attempt left behind, so that Committed acts only on the outcome of this
  // one.
  pendingChannel_.clear();
  pendingRefresh_ = false;
  const std::string description = txtDescription_->toPlainText().toStdString();
  if (description != shownDescription_) e.SetDescription(description);
  const int32_t mode = Mode();
  if (mode == 2) {
    const int32_t classes[3] = {velmora::eUCSpeed, velmora::eUCAcceleration, velmora::eUCAcceleration};
    for (int v = 0; v < 3; ++v)
      for (int p = 0; p < 3; ++p)
        if (txtSweep_[v][p]->Changed())
          e.SetDeclaredValue(*kSweep[v][p], txtSweep_[v][p]->Value(), units.Units(classes[v]));
    if (txtBankAngle_->Changed()) e.SetRPAngleBank(txtBankAngle_->Value());
    if (txtGradeAngle_->Changed()) e.SetRPAngleGrade(txtGradeAngle_->Value());
    // The first ticked option decides. Ticking the lateral row stores 1 and leaves "AY" for
    // Committed; the time history stores 3 and leaves an empty name, so no channel is passed on.
    for (int v = 0; v < 4; ++v) {
      if (!optVariable_[v]->isChecked()) continue;
      e.SetRPVariable(v);
      pendingChannel_ = eventchoices::ChannelOfVariable(v);
      break;
    }
  } else if (mode == 4) {
    if (txtRollingStartSpeed_->Changed())
      e.SetDeclaredValue(SimEvent::kRPRollingStartSpeed, txtRollingStartSpeed_->Value(), units.Units(velmora::eUCSpeed));
    // The lap type needs an answer from both groups. Rolling start with road course gives {true,
    // false}, stored as 4.
    if ((optRollingStart_->isChecked() || optFlyingLap_->isChecked()) &&
        (optSpeedway_->isChecked() || optRoadCourse_->isChecked()))
      e.SetRPLapType(eventchoices::LapTypeOf({optRollingStart_->isChecked(), optSpeedway_->isChecked()}));
  }
  SolverSettingsSet(e);
  for (int r = 0; r < 4; ++r) {
    // A switch the user did not change is not set again: the library would be asked for the saved ident.
    const bool use = chkUse_[r]->isChecked();
    // Both comparisons must agree before a row is skipped. A stored switch that Refresh cleared
    // has use false against true in the event, so it goes on to be saved off.
    if (use == UseOf(e, r) && use == shownUse_[r]) continue;
    try {
      SetUseOf(e, r, use);
    } catch (...) {
      // A library that refuses the event is said, and the dialog stays open with the switch shown off.
      const platform::Error err = platform::CurrentError();
      chkUse_[r]->setChecked(false);
      fieldtext::RefuseField(host_->Environment(), std::string("the ") + kLibraryNames[r] + " Use switch", "on",
                             err.Description());
      // Leaves before the powertrain type is written and with pendingRefresh_ still false; the
      // next DataSet starts the pending values anew.
      return false;
    }
  }
  // Set only once every library has accepted its switch.
  pendingRefresh_ = true;
  // checkedId is -1 while no button is ticked; the stored type then stays as it is.
  const int type = powertrainGroup_->checkedId();
  if (type >= 0) e.SetPowertrainType(type);
  return true;
}

// Carries out what DataSet put aside, so it belongs after a DataSet that returned true. Either
// callback may be unset and is then passed over. The pending values are cleared at the end, so a
// second call does nothing.
void InputEvent::Committed() {
  EditorEnvironment& env = host_->Environment();
  if (!pendingChannel_.empty() && env.clearScaleLink) env.clearScaleLink(pendingChannel_);
  if (pendingRefresh_ && env.eventLoadedRefresh) env.eventLoadedRefresh();
  pendingChannel_.clear();
  pendingRefresh_ = false;
}

// Fits the pages, unit names and library states to the host. It does not reread the event's
// numbers, which is DataGet's work.
void InputEvent::Refresh() {
  if (busy_) return;
  EditorEnvironment& env = host_->Environment();
  const int32_t mode = Mode();
  // The page of the other mode is withdrawn: neither shown nor reachable.
  const auto offer = [this](int tab, bool offered) {
    tabMain_->setTabVisible(tab, offered);
    tabMain_->setTabEnabled(tab, offered);
  };
  // The order matters: the wanted page is offered and made current before the other is hidden,
  // because QTabWidget picks a page by itself when the current one disappears.
  if (mode == 2) {
    offer(1, true);
    tabMain_->setCurrentIndex(1);
    offer(0, false);
  } else if (mode == 4) {
    offer(0, true);
    tabMain_->setCurrentIndex(0);
    offer(1, false);
  }
  const velmora::UnitsConverter& units = env.Units();
  const QString accel = QString::fromStdString(units.UnitsName(velmora::eUCAcceleration));
  const QString speed = QString::fromStdString(units.UnitsName(velmora::eUCSpeed));
  for (int i = 0; i < 4; ++i) units_[i]->setText(speed);
  units_[4]->setText(accel);
  units_[5]->setText(accel);
  QString note;
  for (int r = 0; r < 4; ++r) {
    // Without a callback to ask, every library counts as unavailable.
    const bool available = env.externalAvailable && env.externalAvailable(r);
    chkUse_[r]->setEnabled(available);
    chkAvailable_[r]->setChecked(available);
    labIdent_[r]->setText(env.externalIdent ? QString::fromStdString(env.externalIdent(r)) : QString());
    // A library that is not there cannot be in use: its switch shows cleared and OK saves it off.
    if (!available && chkUse_[r]->isChecked()) {
      // Only the control changes here. The event still holds the switch as on until DataSet finds
      // the difference.
      chkUse_[r]->setChecked(false);
      note += QString("The external %1 model is not available: its Use switch is cleared and OK saves it off.\n")
                  .arg(kLibraryNames[r]);
    }
  }
  // Each cleared library added a line of its own; trimming removes the last line break. With none
  // cleared, an earlier note is wiped.
  labExternalNote_->setText(note.trimmed());
  // Ends by bringing the enabled boxes into line with the options, even if no option button
  // changed.
  ToggleBoxes();
}

void InputEvent::ToggleBoxes() {
  try {
    // Only a flying lap on the road course closes the start speed box; the initial flying lap on
    // the speedway leaves it open.
    txtRollingStartSpeed_->setEnabled(
        eventchoices::StartSpeedApplies({optRollingStart_->isChecked(), optSpeedway_->isChecked()}));
    const bool history = optVariable_[3]->isChecked();
    for (int v = 0; v < 3; ++v) {
      // Min stays open in all three rows unless the time history is chosen, while Max and Step
      // open only in the swept row. With lateral acceleration chosen, row 1 has all three boxes
      // open and rows 0 and 2 just their Min.
      txtSweep_[v][eMin]->setEnabled(!history);
      const bool swept = optVariable_[v]->isChecked();
      txtSweep_[v][eMax]->setEnabled(swept);
      txtSweep_[v][eStep]->setEnabled(swept);
    }
    cmdImport_->setEnabled(history);
  } catch (...) {
    // This runs from Qt signals, and an exception must not leave a slot, so any error ends here as
    // a message.
    const platform::Error e = platform::CurrentError();
    host_->Environment().messages.MessageShow(
        ProcedureErrorText(e.Number(), e.Description(), 0, "ToggleBoxes", "UserControl", "InputEvent"), 0, "");
  }
}

// Puts the default solver values into the controls alone; the edited event keeps its own until
// DataSet runs. Any answer but 6 changes nothing.
void InputEvent::ResetClicked() {
  if (host_->Environment().messages.MessageShow("This will reset Solver Settings to default values. Continue?", 36,
                                                "") != 6)
    return;
  // A newly constructed event supplies the defaults, so no second list of them has to be kept
  // here.
  const SimEvent fresh(event_->Services());
  SolverSettingsGet(fresh);
  // Tells DataSet to write every solver box. It holds until DataGet loads the event again.
  solverReset_ = true;
}

}  // namespace velmoraui::editors
