// The event editor.
#include "editors/event/InputEvent.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <initializer_list>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "editors/event/EventChoices.h"
#include "editors/framework/EditorEnvironment.h"
#include "editors/framework/FieldText.h"
#include "editors/framework/NumberBox.h"
#include "editors/framework/PropertyForm.h"
#include "editors/framework/PropertyModel.h"
#include "editors/framework/frmInput.h"
#include "event/SimEvent.h"
#include "foundation/ComponentFields.h"
#include "foundation/UnitsClasses.h"
#include "foundation/UnitsConverter.h"
#include "platform/Error.h"
#include "shell/AppSetting.h"
#include "shell/FileKinds.h"
#include "shell/MException.h"
#include "shell/MMessage.h"

namespace velmoraui::editors {

namespace {

using velmora::SimEvent;

/// The solver settings' keys, by InputEvent::ESolverBox.
const char* const kSolverKeys[InputEvent::kSolverBoxes] = {"SSSlipAngleTolerance",
                                                           "SSSpeedwayWarmUpTolerance",
                                                           "SSSpeedwayLapsMax",
                                                           "SSMinimumAllowedCornerSpeed",
                                                           "SSEquilibriumLoops",
                                                           "SSAXIterationTolerance",
                                                           "SSSCIterationTolerance",
                                                           "SSRHToleranceAdjustments",
                                                           "SSGeneral.CornerMaxStateIterations",
                                                           "SSGeneral.CornerThrottleSettling",
                                                           "SSGeneral.CornerRideHeightSettling"};
/// The solver's switches shown as check boxes of their own.
const char* const kSolverFlags[] = {"SSIterateUTYM", "SSRetryFromStatic"};
/// The corner solver's speed rounding: on when not 0, written -1 or 0 from its check box.
constexpr const char* kCspKey = "SSGeneral.CornerRoundSpeeds";
/// The corner solver's trials: held as a number, typed as a whole one.
constexpr const char* kCsLoopsKey = "SSGeneral.CornerMaxStateIterations";
/// The solver settings the engine compares as held, whatever the user's units.
const char* const kHeldKeys[] = {"SSAXIterationTolerance", "SSSCIterationTolerance"};

/// The sweep's values of tab 1: variable by min, max, step.
const char* const kSweepKeys[3][3] = {{"MIN SPEED", "MAX SPEED", "STEP SPEED"},
                                      {"MIN LAT", "MAX LAT", "STEP LAT"},
                                      {"MIN LONG", "MAX LONG", "STEP LONG"}};

const char* const kLibraryCaptions[4] = {"&Aero:", "E&ngine:", "&Tyre:", "&Generic:"};
const char* const kLibraryNames[4] = {"Aero", "Engine", "Tyre", "Generic"};

bool UseOf(const SimEvent& e, int row) {
  switch (row) {
    case InputEvent::eAero: return e.AltAeroUse();
    case InputEvent::eEngine: return e.AltEngineUse();
    case InputEvent::eTyre: return e.AltTyreUse();
    default: return e.ExtGenericUse();
  }
}
void SetUseOf(SimEvent& e, int row, bool use) {
  switch (row) {
    case InputEvent::eAero: e.SetAltAeroUse(use); break;
    case InputEvent::eEngine: e.SetAltEngineUse(use); break;
    case InputEvent::eTyre: e.SetAltTyreUse(use); break;
    default: e.SetExtGenericUse(use);
  }
}

/// The numbers, whole numbers and flags of a component's declared fields, by key.
class FieldValues final : public velmora::FieldVisitor {
public:
  explicit FieldValues(velmora::DataComponent& component) { component.VisitFields(*this); }
  void Number(const velmora::FieldInfo& info, double& value) override { values_.emplace_back(info.key, &value); }
  void Integer(const velmora::FieldInfo& info, int32_t& value) override { values_.emplace_back(info.key, &value); }
  void Flag(const velmora::FieldInfo& info, bool& value) override { values_.emplace_back(info.key, &value); }
  void Text(const velmora::FieldInfo&, std::string&) override {}
  void Table(const velmora::FieldInfo&, platform::DoubleArray&) override {}
  /// Gives one field the value the same field holds in `from`.
  void Take(const FieldValues& from, std::string_view key) {
    std::visit([&](auto* to) { *to = *std::get<decltype(to)>(from.Find(key)); }, Find(key));
  }

private:
  using Value = std::variant<double*, int32_t*, bool*>;
  Value Find(std::string_view key) const {
    for (const auto& [k, v] : values_)
      if (k == key) return v;
    platform::Raise(platform::err::kSubscriptOutOfRange, "InputEvent",
                    "The event declares no field \"" + std::string(key) + "\"");
  }
  std::vector<std::pair<std::string, Value>> values_;
};

/// A page of the tab control: its layout holds its frames from the top.
QVBoxLayout* Page(QTabWidget& tabs, const QString& caption) {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  tabs.addTab(page, caption);
  return layout;
}

}  // namespace

InputEvent::InputEvent(QWidget* parent) : QWidget(parent) { setObjectName("InputEvent"); }

InputEvent::~InputEvent() = default;

void InputEvent::Build() {
  const velmora::UnitsConverter& units = host_->Environment().Units();
  // Every box is read tolerantly: a text that is no number is stored as 0, a whole number's rounded.
  model_ = new PropertyModel(units, this);
  model_->SetTextRule(PropertyModel::TextRule::Zero);
  model_->SetComponent(*event_);
  lap_ = new PropertyForm(*model_, this);
  sweep_ = new PropertyForm(*model_, this);
  solverModel_ = new PropertyModel(units, this);
  solverModel_->SetTextRule(PropertyModel::TextRule::Zero);
  for (const char* key : kHeldKeys) solverModel_->ShowAsHeld(key);
  solverModel_->SetComponent(*event_);
  solver_ = new PropertyForm(*solverModel_, this);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  tabMain_ = new QTabWidget(this);
  tabMain_->setObjectName("tabMain");
  ShowTabsWhole(*tabMain_);
  layout->addWidget(tabMain_);
  QVBoxLayout* lapPage = Page(*tabMain_, "&Run Settings");
  QVBoxLayout* sweepPage = Page(*tabMain_, "&Run Settings");
  QVBoxLayout* solverPage = Page(*tabMain_, "Sol&ver Settings");
  QVBoxLayout* externalPage = Page(*tabMain_, "&External Models");
  QVBoxLayout* powertrainPage = Page(*tabMain_, "Po&wertrain");

  // Tab 0: the lap run.
  {
    auto* lapType = new QGroupBox("Lap Type");
    lapPage->addWidget(lapType);
    auto* lapLayout = new QHBoxLayout(lapType);
    auto* options = new QVBoxLayout;
    lapLayout->addLayout(options);
    optRollingStart_ = new QRadioButton("Rolli&ng start", lapType);
    optFlyingLap_ = new QRadioButton("&Flying lap", lapType);
    optFlyingLap_->setChecked(true);
    options->addWidget(optRollingStart_);
    options->addWidget(optFlyingLap_);
    auto* start = new QWidget(lapType);
    lapLayout->addWidget(start, 0, Qt::AlignTop);
    PropertyGrid grid(*lap_, *start);
    grid.Layout().setContentsMargins(0, 0, 0, 0);
    grid.Line({"ROLLING START SPEED"});
    auto* trackType = new QGroupBox("Track Type");
    auto* trackRow = new QHBoxLayout;
    trackRow->addWidget(trackType);
    trackRow->addStretch(1);
    lapPage->addLayout(trackRow);
    auto* trackLayout = new QVBoxLayout(trackType);
    optSpeedway_ = new QRadioButton("S&peedway", trackType);
    optSpeedway_->setChecked(true);
    optRoadCourse_ = new QRadioButton("Road &course", trackType);
    trackLayout->addWidget(optSpeedway_);
    trackLayout->addWidget(optRoadCourse_);
    lapPage->addStretch(1);
  }

  // Tab 1: the steady-state sweep, its frames' titles and headings bold.
  {
    QFont bold = font();
    bold.setBold(true);
    // The frames' contents in the plain font (set as such, so that it is not taken from the bold frame).
    QFont plain = font();
    plain.setBold(false);
    auto* driving = new QGroupBox("Driving Variable");
    driving->setFont(bold);
    sweepPage->addWidget(driving);
    auto* inside = new QWidget(driving);
    inside->setFont(plain);
    (new QVBoxLayout(driving))->addWidget(inside);
    PropertyGrid grid(*sweep_, *inside, 3);
    grid.Layout().setContentsMargins(0, 0, 0, 0);
    auto* variable = new QLabel("Variable", inside);
    variable->setFont(bold);
    grid.Layout().addWidget(variable, grid.Headings({"Min", "Max", "Step"}), 0);
    for (int v = 0; v < 3; ++v) {
      const int line = grid.Line(QString(), {kSweepKeys[v][eMin], kSweepKeys[v][eMax], kSweepKeys[v][eStep]});
      optVariable_[v] = new QRadioButton(model_->Caption(model_->NeedRow(kSweepKeys[v][eMin])), inside);
      grid.Layout().addWidget(optVariable_[v], line, 0);
    }
    // The time history has no values of its own; its row is kept hidden.
    optVariable_[3] = new QRadioButton("&Time history", inside);
    cmdImport_ = new QPushButton("&Import...", inside);
    labHistoryFile_ = new QLabel(inside);
    labHistoryFile_->setFrameStyle(QFrame::Box);
    const int history = grid.NextLine();
    grid.Layout().addWidget(optVariable_[3], history, 0);
    grid.Layout().addWidget(cmdImport_, history, 1);
    grid.Layout().addWidget(labHistoryFile_, history, 2, 1, 2);
    for (QWidget* w : std::initializer_list<QWidget*>{optVariable_[3], cmdImport_, labHistoryFile_})
      SetShown(*w, false);
    optVariable_[0]->setChecked(true);

    auto* surface = new QGroupBox("Track Surface Orientation");
    surface->setFont(bold);
    auto* surfaceRow = new QHBoxLayout;
    surfaceRow->addStretch(1);
    surfaceRow->addWidget(surface);
    sweepPage->addLayout(surfaceRow);
    auto* angles = new QWidget(surface);
    angles->setFont(plain);
    (new QVBoxLayout(surface))->addWidget(angles);
    PropertyGrid angleGrid(*sweep_, *angles);
    angleGrid.Layout().setContentsMargins(0, 0, 0, 0);
    angleGrid.Line({"ANGLE BANK"});
    angleGrid.Line({"ANGLE GRADE"});
    sweepPage->addStretch(1);
  }

  // Tab 2: the solver settings.
  {
    auto* page = new QWidget;
    solverPage->addWidget(page);
    BuildSolverPage(*page);
    solverPage->addStretch(1);
  }

  // Tab 3: the external models, a table of the libraries.
  {
    auto* external = new QFrame;
    externalPage->addWidget(external);
    auto* grid = new QGridLayout(external);
    const char* columnHeads[3] = {"Use:", "Available:", "Ident:"};
    for (int c = 0; c < 3; ++c) grid->addWidget(new QLabel(columnHeads[c], external), 0, c + 1);
    const char* useNames[4] = {"chkUseAeroDLL", "chkUseEngineDLL", "chkUseTyreDll", "chkUseGenericDLL"};
    for (int r = 0; r < 4; ++r) {
      auto* label = new QLabel(kLibraryCaptions[r], external);
      chkUse_[r] = new QCheckBox(external);
      chkUse_[r]->setObjectName(useNames[r]);
      label->setBuddy(chkUse_[r]);
      chkAvailable_[r] = new QCheckBox(external);
      chkAvailable_[r]->setEnabled(false);
      labIdent_[r] = new QLabel(external);
      labIdent_[r]->setFrameStyle(QFrame::Box);
      labIdent_[r]->setMinimumWidth(labIdent_[r]->fontMetrics().horizontalAdvance(QString(24, QLatin1Char('x'))));
      grid->addWidget(label, r + 1, 0);
      grid->addWidget(chkUse_[r], r + 1, 1);
      grid->addWidget(chkAvailable_[r], r + 1, 2);
      grid->addWidget(labIdent_[r], r + 1, 3);
    }
    grid->setColumnStretch(3, 1);
    labExternalNote_ = new QLabel;
    labExternalNote_->setObjectName("labExternalNote");
    labExternalNote_->setWordWrap(true);
    externalPage->addWidget(labExternalNote_);
    externalPage->addStretch(1);
  }

  // Tab 4: the powertrain type, its options the declared choices.
  {
    const int row = model_->NeedRow("POWERTRAIN TYPE");
    auto* powertrain = new QGroupBox(model_->Caption(row));
    auto* options = new QVBoxLayout(powertrain);
    powertrainGroup_ = new QButtonGroup(this);
    const QStringList types = model_->data(model_->index(row, PropertyModel::kValueColumn), PropertyModel::ChoicesRole)
                                  .toStringList();
    for (int t = 0; t < 5; ++t) {
      optPowertrainType_[t] = new QRadioButton(types.value(t), powertrain);
      options->addWidget(optPowertrainType_[t]);
      powertrainGroup_->addButton(optPowertrainType_[t], t);
    }
    powertrainPage->addWidget(powertrain);
    powertrainPage->addStretch(1);
  }

  auto* descLabel = new QLabel("&Description:", this);
  txtDescription_ = new QPlainTextEdit(this);
  txtDescription_->setObjectName("txtDescription");
  txtDescription_->setFixedHeight(txtDescription_->fontMetrics().lineSpacing() * 4 + 10);
  descLabel->setBuddy(txtDescription_);
  layout->addWidget(descLabel);
  layout->addWidget(txtDescription_);

  for (QRadioButton* option : {optRollingStart_, optFlyingLap_, optSpeedway_, optRoadCourse_, optVariable_[0],
                               optVariable_[1], optVariable_[2], optVariable_[3]})
    connect(option, &QRadioButton::toggled, this, [this] { ToggleBoxes(); });
  connect(cmdReset_, &QPushButton::clicked, this, [this] { ResetClicked(); });
  built_ = true;
}

void InputEvent::BuildSolverPage(QWidget& page) {
  auto* layout = new QVBoxLayout(&page);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* top = new QHBoxLayout;
  layout->addLayout(top);
  auto* first = new QWidget(&page);
  top->addWidget(first);
  PropertyGrid grid(*solver_, *first);
  grid.Layout().setContentsMargins(0, 0, 0, 0);
  for (int box : {eSlipAngleTolerance, eSpeedwayTolerance, eSpeedwayLapsMax, eMinCornerSpeed})
    grid.Line({kSolverKeys[box]});
  cmdReset_ = new QPushButton("Rese&t...", &page);
  cmdReset_->setObjectName("cmdReset");
  top->addWidget(cmdReset_, 0, Qt::AlignTop);

  auto* advanced = new QGroupBox("Advanced settings", &page);
  layout->addWidget(advanced);
  auto* inside = new QVBoxLayout(advanced);
  auto* flags = new QWidget(advanced);
  inside->addWidget(flags);
  auto* flagRow = new QHBoxLayout(flags);
  flagRow->setContentsMargins(0, 0, 0, 0);
  for (const char* key : kSolverFlags) flagRow->addWidget(&solver_->Place(key, flags));
  chkCSPRounding_ = new QCheckBox(solverModel_->Caption(solverModel_->NeedRow(kCspKey)), flags);
  chkCSPRounding_->setObjectName("chkCSPRounding");
  flagRow->addWidget(chkCSPRounding_);
  flagRow->addStretch(1);
  auto* columns = new QHBoxLayout;
  inside->addLayout(columns);
  auto* left = new QWidget(advanced);
  auto* right = new QWidget(advanced);
  columns->addWidget(left, 0, Qt::AlignTop);
  columns->addWidget(right, 0, Qt::AlignTop);
  PropertyGrid leftGrid(*solver_, *left);
  leftGrid.Layout().setContentsMargins(0, 0, 0, 0);
  for (int box : {eEquilibriumLoops, eAXTolerance, eSCTolerance, eRHAdjustments}) leftGrid.Line({kSolverKeys[box]});
  PropertyGrid rightGrid(*solver_, *right);
  rightGrid.Layout().setContentsMargins(0, 0, 0, 0);
  for (int box : {eCSLoops, eCTHTolerance, eCRHTolerance}) rightGrid.Line({kSolverKeys[box]});
}

NumberBox& InputEvent::Box(const std::string& key) const {
  for (PropertyForm* form : {lap_, sweep_, solver_})
    if (form->Placed(key)) return form->Box(key);
  return solver_->Box(key);  // raises, naming the key
}

QLabel& InputEvent::UnitsLabel(const std::string& key) const {
  for (PropertyForm* form : {lap_, sweep_, solver_})
    if (form->Placed(key)) return form->Units(key);
  return solver_->Units(key);  // raises, naming the key
}

NumberBox& InputEvent::SweepBox(int variable, int part) const {
  return sweep_->Box(kSweepKeys[variable][part]);
}

NumberBox& InputEvent::SolverBox(int box) const { return solver_->Box(kSolverKeys[box]); }

QCheckBox& InputEvent::IterateUTYMBox() const { return solver_->Check("SSIterateUTYM"); }

QCheckBox& InputEvent::RetryFromStaticBox() const { return solver_->Check("SSRetryFromStatic"); }

int32_t InputEvent::Mode() const { return host_->Environment().app.AppMode; }

void InputEvent::Init(frmInput& aoParent, velmora::DataComponent& aoEditObject) {
  fileSpec_ = FileKindOf<velmora::SimEvent>().editor.fileFilter;
  name_ = "Event";
  EditObjectSet(aoEditObject);
  host_ = &aoParent;
  aoParent.RefreshUI(0);
  busy_ = true;
  if (!built_) Build();
  if (!tabMain_->isTabVisible(4)) tabMain_->setTabVisible(4, true);
  for (PropertyForm* form : {lap_, sweep_, solver_}) form->ShowLabels();
  busy_ = false;
}

void InputEvent::EditObjectSet(velmora::DataComponent& aoEditObject) {
  auto* event = dynamic_cast<SimEvent*>(&aoEditObject);
  if (event == nullptr) platform::Raise(13, "InputEvent.EditObjectSet", "Type mismatch");
  event_ = event;
  if (model_ != nullptr) model_->SetComponent(*event_);
  if (solverModel_ != nullptr && reset_ == nullptr) solverModel_->SetComponent(*event_);
}

std::unique_ptr<velmora::DataComponent> InputEvent::NewObject() const {
  return std::make_unique<SimEvent>(event_->Services());
}

bool InputEvent::DataGet() {
  busy_ = false;
  try {
    SimEvent& e = *event_;
    shownDescription_ = e.Description();
    txtDescription_->setPlainText(QString::fromStdString(shownDescription_));
    const int32_t mode = Mode();
    if (mode == 2) {
      sweep_->Show();
      const int32_t variable = e.RPVariable();
      if (variable >= 0 && variable <= 3) optVariable_[variable]->setChecked(true);
    } else if (mode == 4) {
      lap_->Show();
      if (const auto options = eventchoices::OptionsOfLapType(e.RPLapType())) {
        (options->rollingStart ? optRollingStart_ : optFlyingLap_)->setChecked(true);
        (options->speedway ? optSpeedway_ : optRoadCourse_)->setChecked(true);
      }
    }
    SolverSettingsGet(e);
    reset_.reset();
    for (int r = 0; r < 4; ++r) {
      shownUse_[r] = UseOf(e, r);
      chkUse_[r]->setChecked(shownUse_[r]);
    }
    const int32_t type = e.PowertrainType();
    if (type >= 0 && type <= 4) optPowertrainType_[type]->setChecked(true);
    busy_ = false;
    return true;
  } catch (const platform::Error&) {
    // The host says that the event could not be shown, and closes.
    busy_ = false;
    return false;
  }
}

void InputEvent::SolverSettingsGet(SimEvent& event) {
  busy_ = true;
  if (solverModel_->Component() != &event) solverModel_->SetComponent(event);
  solver_->Show();
  shownCSP_ = event.SSGeneralValues(3) != 0;
  chkCSPRounding_->setChecked(shownCSP_);
  busy_ = false;
}

void InputEvent::SolverSettingsSet(SimEvent& event) {
  // The page shows the edited event or, after a reset, a new one: its changed boxes are stored there, and a
  // new one's settings are then given to the edited event whole.
  SimEvent& shown = reset_ != nullptr ? *reset_ : event;
  NumberBox& csLoops = solver_->Box(kCsLoopsKey);
  const bool csChanged = csLoops.Changed();
  // A box the user left alone keeps the stored value exactly (no round trip through display units).
  solver_->Store();
  // The corner solver's trials are typed as a whole number, though held as a number.
  if (csChanged) shown.SetSSGeneralValues(2, fieldtext::TolerantWhole(csLoops.text().toStdString()));
  if (reset_ != nullptr) {
    FieldValues to(event);
    const FieldValues from(*reset_);
    for (const char* key : kSolverKeys) to.Take(from, key);
    for (const char* key : kSolverFlags) to.Take(from, key);
  }
  // The stored CSP switch may be any number but 0 when on; only a changed tick writes -1 or 0.
  if (chkCSPRounding_->isChecked() != shownCSP_ || reset_ != nullptr)
    event.SetSSGeneralValues(3, chkCSPRounding_->isChecked() ? -1 : 0);
}

bool InputEvent::DataSet() {
  busy_ = true;
  SimEvent& e = *event_;
  pendingChannel_.clear();
  pendingRefresh_ = false;
  const std::string description = txtDescription_->toPlainText().toStdString();
  if (description != shownDescription_) e.SetDescription(description);
  const int32_t mode = Mode();
  if (mode == 2) {
    sweep_->Store();
    for (int v = 0; v < 4; ++v) {
      if (!optVariable_[v]->isChecked()) continue;
      e.SetRPVariable(v);
      pendingChannel_ = eventchoices::ChannelOfVariable(v);
      break;
    }
  } else if (mode == 4) {
    lap_->Store();
    if ((optRollingStart_->isChecked() || optFlyingLap_->isChecked()) &&
        (optSpeedway_->isChecked() || optRoadCourse_->isChecked()))
      e.SetRPLapType(eventchoices::LapTypeOf({optRollingStart_->isChecked(), optSpeedway_->isChecked()}));
  }
  SolverSettingsSet(e);
  for (int r = 0; r < 4; ++r) {
    // A switch the user did not change is not set again: the library would be asked for the saved ident.
    const bool use = chkUse_[r]->isChecked();
    if (use == UseOf(e, r) && use == shownUse_[r]) continue;
    try {
      SetUseOf(e, r, use);
    } catch (const platform::Error& err) {
      // A library that refuses the event is said, and the dialog stays open with the switch shown off.
      chkUse_[r]->setChecked(false);
      fieldtext::RefuseField(host_->Environment(), std::string("the ") + kLibraryNames[r] + " Use switch", "on",
                             err.Description());
      return false;
    }
  }
  pendingRefresh_ = true;
  const int type = powertrainGroup_->checkedId();
  if (type >= 0) e.SetPowertrainType(type);
  return true;
}

void InputEvent::Committed() {
  EditorEnvironment& env = host_->Environment();
  if (!pendingChannel_.empty() && env.clearScaleLink) env.clearScaleLink(pendingChannel_);
  if (pendingRefresh_ && env.eventLoadedRefresh) env.eventLoadedRefresh();
  pendingChannel_.clear();
  pendingRefresh_ = false;
}

void InputEvent::Refresh() {
  if (busy_) return;
  EditorEnvironment& env = host_->Environment();
  const int32_t mode = Mode();
  // The page of the other mode is withdrawn: neither shown nor reachable.
  const auto offer = [this](int tab, bool offered) {
    if (tabMain_->isTabVisible(tab) != offered) tabMain_->setTabVisible(tab, offered);
    tabMain_->setTabEnabled(tab, offered);
  };
  if (mode == 2) {
    offer(1, true);
    tabMain_->setCurrentIndex(1);
    offer(0, false);
  } else if (mode == 4) {
    offer(0, true);
    tabMain_->setCurrentIndex(0);
    offer(1, false);
  }
  for (PropertyForm* form : {lap_, sweep_, solver_}) form->ShowLabels();
  QString note;
  for (int r = 0; r < 4; ++r) {
    const bool available = env.externalAvailable && env.externalAvailable(r);
    chkUse_[r]->setEnabled(available);
    chkAvailable_[r]->setChecked(available);
    labIdent_[r]->setText(env.externalIdent ? QString::fromStdString(env.externalIdent(r)) : QString());
    // A library that is not there cannot be in use: its switch shows cleared and OK saves it off.
    if (!available && chkUse_[r]->isChecked()) {
      chkUse_[r]->setChecked(false);
      note += QString("The external %1 model is not available: its Use switch is cleared and OK saves it off.\n")
                  .arg(kLibraryNames[r]);
    }
  }
  labExternalNote_->setText(note.trimmed());
  ToggleBoxes();
}

void InputEvent::ToggleBoxes() {
  try {
    StartSpeedBox().setEnabled(
        eventchoices::StartSpeedApplies({optRollingStart_->isChecked(), optSpeedway_->isChecked()}));
    const bool history = optVariable_[3]->isChecked();
    for (int v = 0; v < 3; ++v) {
      SweepBox(v, eMin).setEnabled(!history);
      const bool swept = optVariable_[v]->isChecked();
      SweepBox(v, eMax).setEnabled(swept);
      SweepBox(v, eStep).setEnabled(swept);
    }
    cmdImport_->setEnabled(history);
  } catch (const platform::Error& e) {
    host_->Environment().messages.MessageShow(
        ProcedureErrorText(e.Number(), e.Description(), 0, "ToggleBoxes", "UserControl", "InputEvent"), 0, "");
  }
}

void InputEvent::ResetClicked() {
  if (host_->Environment().messages.MessageShow("This will reset Solver Settings to default values. Continue?", 36,
                                                "") != 6)
    return;
  // The page moves to the new event before the one of an earlier reset goes.
  auto fresh = std::make_unique<SimEvent>(event_->Services());
  SolverSettingsGet(*fresh);
  std::swap(reset_, fresh);
}

}  // namespace velmoraui::editors
