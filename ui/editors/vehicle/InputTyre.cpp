// The tyre component editor.
#include "editors/vehicle/InputTyre.h"

#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <optional>

#include "editors/framework/EditorEnvironment.h"
#include "editors/framework/FieldText.h"
#include "editors/framework/NumberBox.h"
#include "editors/framework/PropertyForm.h"
#include "editors/framework/PropertyModel.h"
#include "editors/framework/TableChart.h"
#include "editors/framework/TableTypes.h"
#include "editors/framework/VelmoraGrid.h"
#include "editors/framework/frmInput.h"
#include "editors/tyremodel/widgets/frmTyreModel.h"
#include "editors/vehicle/TyreStateFile.h"
#include "foundation/UnitsClasses.h"
#include "foundation/UnitsConverter.h"
#include "platform/Error.h"
#include "platform/NumberText.h"
#include "shell/FileKinds.h"
#include "shell/MMessage.h"
#include "shell/Services.h"
#include "vehicle/Tyre.h"

namespace velmoraui::editors {

namespace {
// The tables' and charts' smallest sizes, given in twips (15 to the pixel).
constexpr int kTwips = 15;
using velmora::eUCAngle;
using velmora::eUCDisplacement;
using velmora::eUCForce;
using velmora::eUCSpeed;
using velmora::eUCTorque;
// These numbers tell OptionClicked which flag a button belongs to. They are separate from the tab
// constants, and kRolling is handled by the default branch there.
constexpr int kShape = 0, kLoaded = 1, kRolling = 2;
// The one key serves the form's text box, the button placed beside it and StateFileBox, so all
// three must go on using the same string.
const char* const kStateFileKey = "LOADED RADIUS COMPONENT NAME";
}  // namespace

InputTyre::InputTyre(QWidget* parent) : QWidget(parent) { setObjectName("InputTyre"); }

// Defaulted here rather than inline because frmTyreModel and TyreStateFile are complete types at
// this point, which destroying the owning pointers to them requires.
InputTyre::~InputTyre() = default;

// Creates the model, the form and all six pages once. It reads host_ and tyre_, so Init must have
// set both before calling it.
void InputTyre::Build() {
  EditorEnvironment& env = host_->Environment();
  model_ = new PropertyModel(env.Units(), this);
  // Every box is read tolerantly: a text that is no number is stored as 0, and the host's validity check
  // judges the values.
  model_->SetTextRule(PropertyModel::TextRule::Zero);
  // EditObjectSet could not do this on its first call, because the model did not exist yet; later
  // calls pass the new tyre on themselves.
  model_->SetComponent(*tyre_);
  form_ = new PropertyForm(*model_, this);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  tabTab_ = new QTabWidget(this);
  tabTab_->setObjectName("tabTab");
  ShowTabsWhole(*tabTab_);
  layout->addWidget(tabTab_);
  // The order must match the tab constants, since the pages are filled through
  // pages[kLateralForce] and the like, and UIStateSet and CurrentGrid switch on the same indexes.
  const char* captions[] = {"&General", "Lateral &Force", "&Shape Factor", "&Aligning Torque", "&Loaded Radius",
                            "&Rolling Radius"};
  std::array<QWidget*, 6> pages{};
  std::array<QVBoxLayout*, 6> pageLayouts{};
  for (int i = 0; i < 6; ++i) {
    pages[i] = new QWidget;
    // The general page is laid out by its grid of fields, the others by a column of their own.
    if (i != kGeneral) pageLayouts[i] = new QVBoxLayout(pages[i]);
    tabTab_->addTab(pages[i], captions[i]);
  }
  // A table and its chart side by side, the chart under a widget of its own when given.
  const auto gridPair = [this, &env](int index, QWidget* parent, QBoxLayout* into, const char* name,
                                     QWidget* aboveChart) {
    // The index given here also picks the chart in Init: 0 lateral force, 1 shape factor, 2
    // aligning torque, 3 loaded radius, 4 rolling radius. The first three numbers are used for
    // imported_ as well, so renumbering has to be done in all these places.
    auto* grid = new VelmoraGrid(env, parent);
    grid->setObjectName(name);
    // In pixels this is 4935 / 15 = 329 by 5040 / 15 = 336; the chart next to it gets at least 337
    // by 336.
    grid->setMinimumSize(4935 / kTwips, 5040 / kTwips);
    charts_[index] = new TableChart(parent);
    charts_[index]->setMinimumSize(5055 / kTwips, 5040 / kTwips);
    auto* row = new QHBoxLayout;
    row->addWidget(grid, 1);
    auto* chart = new QVBoxLayout;
    if (aboveChart != nullptr) chart->addWidget(aboveChart);
    chart->addWidget(charts_[index], 1);
    row->addLayout(chart, 1);
    into->addLayout(row, 1);
    return grid;
  };
  // A frame without a border holding the fields of one choice.
  const auto plain = [this](QWidget* page, QBoxLayout* into, const char* name) {
    auto* frame = new QFrame(page);
    frame->setObjectName(name);
    into->addWidget(frame);
    return frame;
  };
  // The Fixed and Variable option buttons of a flag in a frame; the flag's caption is that of Fixed.
  const auto options = [this](QWidget* page, QBoxLayout* into, const char* title, const char* key,
                              const char* variableCaption, QRadioButton*& fixed, QRadioButton*& variable) {
    auto* frame = new QGroupBox(title, page);
    auto* row = new QHBoxLayout(frame);
    // Both buttons have the group box as parent, so Qt makes them exclusive with each other and
    // with no other pair on the page. The caller's pointers are filled through the reference
    // parameters.
    fixed = new QRadioButton(model_->Caption(model_->NeedRow(key)), frame);
    variable = new QRadioButton(variableCaption, frame);
    row->addWidget(fixed);
    row->addWidget(variable);
    row->addStretch(1);
    auto* line = new QHBoxLayout;
    line->addWidget(frame);
    line->addStretch(1);
    into->addLayout(line);
    return frame;
  };

  // General.
  {
    PropertyGrid general(*form_, *pages[kGeneral], 1);
    for (const char* key : {"SLIP RATIO REF", "ROLLING RESISTANCE COEFF", "LOSS COEFF", "SLIP ANGLE MODIFIER"})
      general.Line({key});
    general.End();
  }
  // Lateral force.
  chkViewAsCoeffs_ = new QCheckBox("View as coefficients (data cannot be edited)", pages[kLateralForce]);
  chkViewAsCoeffs_->setObjectName("chkViewAsCoeffs");
  ucLateralForce_ = gridPair(0, pages[kLateralForce], pageLayouts[kLateralForce], "ucLateralForce", chkViewAsCoeffs_);
  // Shape factor.
  {
    QVBoxLayout* page = pageLayouts[kShapeFactor];
    options(pages[kShapeFactor], page, "Shape Factor", "FIXED SHAPE FACTOR", "Variable", optShapeFactorFixed_,
            optShapeFactorVariable_);
    fraFixedShapeFactor_ = plain(pages[kShapeFactor], page, "fraFixedShapeFactor");
    PropertyGrid fixed(*form_, *fraFixedShapeFactor_, 1);
    fixed.Line({"SHAPE FACTOR"});
    fraVariableShapeFactor_ = plain(pages[kShapeFactor], page, "fraVariableShapeFactor");
    auto* variable = new QVBoxLayout(fraVariableShapeFactor_);
    variable->setContentsMargins(0, 0, 0, 0);
    ucShapeFactor_ = gridPair(1, fraVariableShapeFactor_, variable, "ucShapeFactor", nullptr);
    // Takes up the spare height, so that the small fixed frame stays at the top of the page while
    // the table's frame is hidden.
    page->addStretch(1);
  }
  // Aligning torque.
  ucSATTable_ = gridPair(2, pages[kAligningTorque], pageLayouts[kAligningTorque], "ucSATTable", nullptr);
  // Loaded radius: a tyre rate, a table or the external model's state file.
  {
    // Three frames share this page below the option buttons, and LoadedRadiusOptionShow leaves one
    // of them visible at a time.
    QVBoxLayout* page = pageLayouts[kLoadedRadius];
    fraLoadedRadius_ = options(pages[kLoadedRadius], page, "Spring Rate", "FIXED SPRING RATE", "&Variable",
                               optLoadedRadiusFixed_, optLoadedRadiusVariable_);
    fraLoadedRadius_->setObjectName("fraLoadedRadius");
    fraFixedLoadedRadius_ = plain(pages[kLoadedRadius], page, "fraFixedLoadedRadius");
    PropertyGrid fixed(*form_, *fraFixedLoadedRadius_, 1);
    fixed.Line({"K TYRE"});
    fraVariableLoadedRadius_ = plain(pages[kLoadedRadius], page, "fraVariableLoadedRadius");
    auto* variable = new QVBoxLayout(fraVariableLoadedRadius_);
    variable->setContentsMargins(0, 0, 0, 0);
    ucLoadedRadius_ = gridPair(3, fraVariableLoadedRadius_, variable, "ucLoadedRadius", nullptr);
    fraExternalLoadedRadius_ = plain(pages[kLoadedRadius], page, "fraExternalLoadedRadius");
    PropertyGrid external(*form_, *fraExternalLoadedRadius_, 1);
    external.Line({kStateFileKey});
    cmdLoadedRadiusFileNameBrowser_ = new QPushButton("...", fraExternalLoadedRadius_);
    cmdLoadedRadiusFileNameBrowser_->setObjectName("cmdLoadedRadiusFileNameBrowser");
    external.Beside(kStateFileKey, cmdLoadedRadiusFileNameBrowser_);
    page->addStretch(1);
  }
  // Rolling radius: a radius or a table.
  {
    QVBoxLayout* page = pageLayouts[kRollingRadius];
    // Takes the place of the option buttons and both frames when an external tyre model is in use,
    // as the state file is chosen on the other tab.
    labExternalRollingRadius_ = new QLabel("See Loaded Radius tab for external model properties", pages[kRollingRadius]);
    labExternalRollingRadius_->setObjectName("labExternalRollingRadius");
    page->addWidget(labExternalRollingRadius_);
    fraRollingRadius_ = options(pages[kRollingRadius], page, "&Rolling Radius Type", "FIXED ROLLING RADIUS", "Variable",
                                optRollingRadiusFixed_, optRollingRadiusVariable_);
    fraRollingRadius_->setObjectName("fraRollingRadius");
    fraFixedRollingRadius_ = plain(pages[kRollingRadius], page, "fraFixedRollingRadius");
    PropertyGrid fixed(*form_, *fraFixedRollingRadius_, 1);
    fixed.Line({"RADIUS"});
    fraVariableRollingRadius_ = plain(pages[kRollingRadius], page, "fraVariableRollingRadius");
    auto* variable = new QVBoxLayout(fraVariableRollingRadius_);
    variable->setContentsMargins(0, 0, 0, 0);
    ucRollingRadius_ = gridPair(4, fraVariableRollingRadius_, variable, "ucRollingRadius", nullptr);
    page->addStretch(1);
  }

  auto* descLabel = new QLabel("&Description:", this);
  txtDescription_ = new QPlainTextEdit(this);
  txtDescription_->setObjectName("txtDescription");
  // Room for three lines of text plus 10 pixels for the border and margins: a line spacing of 16
  // gives a height of 58.
  txtDescription_->setFixedHeight(txtDescription_->fontMetrics().lineSpacing() * 3 + 10);
  descLabel->setBuddy(txtDescription_);
  layout->addWidget(descLabel);
  layout->addWidget(txtDescription_);

  // The clicked signal comes from the user's action and not from setChecked, so DataGet and the
  // OptionShow methods can set the buttons without writing the flags back to the tyre.
  connect(optShapeFactorFixed_, &QRadioButton::clicked, this, [this] { OptionClicked(kShape, true); });
  connect(optShapeFactorVariable_, &QRadioButton::clicked, this, [this] { OptionClicked(kShape, false); });
  connect(optLoadedRadiusFixed_, &QRadioButton::clicked, this, [this] { OptionClicked(kLoaded, true); });
  connect(optLoadedRadiusVariable_, &QRadioButton::clicked, this, [this] { OptionClicked(kLoaded, false); });
  connect(optRollingRadiusFixed_, &QRadioButton::clicked, this, [this] { OptionClicked(kRolling, true); });
  connect(optRollingRadiusVariable_, &QRadioButton::clicked, this, [this] { OptionClicked(kRolling, false); });
  connect(chkViewAsCoeffs_, &QCheckBox::clicked, this, [this](bool on) { CoefficientViewChanged(on); });
  // Connected after the pages were added, because adding the first page already changes the
  // current tab and would call UIStateSet on a half-built editor.
  connect(tabTab_, &QTabWidget::currentChanged, this, [this](int tab) { UIStateSet(tab); });
  connect(cmdLoadedRadiusFileNameBrowser_, &QPushButton::clicked, this, [this] { StateFileBrowse(); });
  // Init tests this, so that opening the editor again reuses the controls instead of laying out a
  // second set.
  built_ = true;
}

// The form is created in Build, so this accessor and the two after it may be used only once Init
// has run.
NumberBox& InputTyre::Box(const std::string& key) const { return form_->Box(key); }

QLabel& InputTyre::UnitsLabel(const std::string& key) const { return form_->Units(key); }

QLineEdit& InputTyre::StateFileBox() const { return form_->TextBox(kStateFileKey); }

// Finds a frame by its object name. An unknown name throws std::out_of_range instead of returning
// a null reference; a known one must not be asked for before Build, when the pointers are not yet
// set.
QWidget& InputTyre::Frame(const std::string& name) const {
  QWidget* found = nullptr;
  const std::pair<const char*, QWidget*> frames[] = {
      {"fraFixedShapeFactor", fraFixedShapeFactor_},       {"fraVariableShapeFactor", fraVariableShapeFactor_},
      {"fraLoadedRadius", fraLoadedRadius_},               {"fraFixedLoadedRadius", fraFixedLoadedRadius_},
      {"fraVariableLoadedRadius", fraVariableLoadedRadius_}, {"fraExternalLoadedRadius", fraExternalLoadedRadius_},
      {"fraRollingRadius", fraRollingRadius_},             {"fraFixedRollingRadius", fraFixedRollingRadius_},
      {"fraVariableRollingRadius", fraVariableRollingRadius_}, {"labExternalRollingRadius", labExternalRollingRadius_}};
  for (const auto& [n, w] : frames)
    if (name == n) found = w;
  if (found == nullptr) throw std::out_of_range(name);
  return *found;
}

// Order matters here: the tyre and the host are set first because Build uses both, and the grids
// are set up after Build has created them. No values are shown yet; DataGet does that.
void InputTyre::Init(frmInput& aoParent, velmora::DataComponent& aoEditObject) {
  fileSpec_ = FileKindOf<velmora::Tyre>().editor.fileFilter;
  name_ = "Tyre Component";
  EditObjectSet(aoEditObject);
  host_ = &aoParent;
  aoParent.RefreshUI(eUIStateEdit);
  if (!built_) Build();
  // While this is set OptionClicked returns at once, so nothing done during the set-up can write a
  // flag to the tyre.
  updating_ = true;
  tabTab_->setCurrentIndex(kGeneral);
  // Sets up a table with one page per camber angle, vertical loads across and the row quantity
  // down. In the list of titles each caption is followed by an entry that carries only its units
  // class.
  const auto paged = [](VelmoraGrid* grid, TableChart* chart, bool plotRows, const char* row, int32_t rowClass,
                        const char* value, int32_t valueClass) {
    grid->Init(eTableTypeEditablePages, chart, plotRows, row, rowClass, "Vertical Load", eUCForce,
               {{"Camber Angle", 0}, {"", eUCAngle}, {value, 0}, {"", valueClass}});
  };
  paged(ucLateralForce_, charts_[0], false, "Slip Angle", eUCAngle, "Lateral Force", eUCForce);
  // The shape factor has no third quantity, so its table is a plain two-dimensional one with
  // camber angles down and vertical loads across.
  ucShapeFactor_->Init(eTableType2D, charts_[1], false, "Camber Angle", eUCAngle, "Vertical Load", eUCForce,
                       {{"Shape Factor", 0}, {"", velmora::eUCScalar_fp}});
  paged(ucSATTable_, charts_[2], false, "Slip Angle", eUCAngle, "Aligning Torque", eUCTorque);
  // The two radius tables pass true for plotRows, unlike the force, torque and shape factor
  // tables.
  paged(ucLoadedRadius_, charts_[3], true, "Speed", eUCSpeed, "Loaded Radius", eUCDisplacement);
  paged(ucRollingRadius_, charts_[4], true, "Speed", eUCSpeed, "Rolling Radius", eUCDisplacement);
  form_->ShowLabels();
  updating_ = false;
}

// Keeps a pointer to the caller's object without owning it, so the tyre must outlive its use here.
// An object of another type raises error 13 before tyre_ changes, which leaves the former tyre in
// place.
void InputTyre::EditObjectSet(velmora::DataComponent& aoEditObject) {
  auto* tyre = dynamic_cast<velmora::Tyre*>(&aoEditObject);
  if (tyre == nullptr) platform::Raise(13, "InputTyre.EditObjectSet", "Type mismatch");
  tyre_ = tyre;
  if (model_ != nullptr) model_->SetComponent(*tyre_);
}

std::unique_ptr<velmora::DataComponent> InputTyre::NewObject() const { return std::make_unique<velmora::Tyre>(); }

// Shows the tyre in the current display units. Every grid is overwritten, so edits not yet stored
// by DataSet are lost; CoefficientViewChanged therefore stores first.
bool InputTyre::DataGet() {
  const velmora::UnitsConverter& units = host_->Environment().Units();
  const int32_t force = units.Units(eUCForce), speed = units.Units(eUCSpeed), disp = units.Units(eUCDisplacement),
                torque = units.Units(eUCTorque);
  const velmora::Tyre& t = *tyre_;
  // Kept as the reference DataSet compares with, so that a description left alone is not written
  // back.
  shownDescription_ = t.Description();
  // Setting the text would reset the cursor and the undo history, so it is done only when the text
  // differs.
  if (txtDescription_->toPlainText().toStdString() != shownDescription_)
    txtDescription_->setPlainText(QString::fromStdString(shownDescription_));
  form_->Show();
  // Only the Fixed buttons are set here; Refresh sets their Variable partners.
  optLoadedRadiusFixed_->setChecked(t.IsFixedSpringRate());
  optRollingRadiusFixed_->setChecked(t.IsFixedRollingRadius());
  optShapeFactorFixed_->setChecked(t.IsFixedFEShapeFactor());
  ucLoadedRadius_->DataTableLet(t.LoadedRadiusDataTable(force, speed, disp));
  ucRollingRadius_->DataTableLet(t.RollingRadiusDataTable(force, speed, disp));
  ucLateralForce_->DataTableLet(t.LateralForceDataTable(force));
  ucSATTable_->DataTableLet(t.AligningTorqueDataTable(force, torque));
  // The grid holds the tyre's table with rows and columns exchanged. DataSet exchanges them again
  // before storing, and an imported table gets the same treatment.
  ucShapeFactor_->DataTableLet(Services::ArrayTranspose(t.FEShapeFactorTable(force)));
  // The grids now show what the tyre holds, so no import is waiting to be stored.
  imported_.fill(false);
  return true;
}

// Writes what changed back to the tyre, step by step. A failure is reported to the user and gives
// false, but the steps completed before it stay in the tyre; nothing is rolled back.
bool InputTyre::DataSet() {
  EditorEnvironment& env = host_->Environment();
  const velmora::UnitsConverter& units = env.Units();
  const int32_t force = units.Units(eUCForce), speed = units.Units(eUCSpeed), disp = units.Units(eUCDisplacement),
                torque = units.Units(eUCTorque);
  velmora::Tyre& t = *tyre_;
  // Names the step in progress. It is updated before each step, so that the handler below can tell
  // the user which part was refused.
  std::string field = "Description";
  try {
    const std::string description = txtDescription_->toPlainText().toStdString();
    if (description != shownDescription_) t.SetDescription(description);
    // The flags the Fixed buttons show, then every box the user changed (each number before its table),
    // then the tables. The rolling radius flag is written by its buttons' clicks only.
    field = "the shape factor";
    if (optShapeFactorFixed_->isChecked() != t.IsFixedFEShapeFactor())
      t.SetIsFixedFEShapeFactor(optShapeFactorFixed_->isChecked());
    field = "the spring rate";
    if (optLoadedRadiusFixed_->isChecked() != t.IsFixedSpringRate()) t.SetIsFixedSpringRate(optLoadedRadiusFixed_->isChecked());
    field = "the tyre";
    form_->Store();
    field = "the loaded radius table";
    if (ucLoadedRadius_->IsEdited()) t.SetLoadedRadiusDataTable(ucLoadedRadius_->DataTableGet(), force, speed, disp);
    field = "the rolling radius table";
    if (ucRollingRadius_->IsEdited()) t.SetRollingRadiusDataTable(ucRollingRadius_->DataTableGet(), force, speed, disp);
    field = "the lateral force table";
    // In the coefficient view the grid holds ratios, not forces, and storing it would put 1.25
    // where 5000 belongs. The imported_ flag gets an imported table stored whether or not the grid
    // reports itself as edited.
    if (!viewAsCoeffs_ && (ucLateralForce_->IsEdited() || imported_[0]))
      t.SetLateralForceDataTable(ucLateralForce_->DataTableGet(), force);
    field = "the shape factor table";
    if (ucShapeFactor_->IsEdited() || imported_[1])
      t.SetFEShapeFactorTable(Services::ArrayTranspose(ucShapeFactor_->DataTableGet()), force);
    field = "the aligning torque table";
    if (ucSATTable_->IsEdited() || imported_[2]) t.SetAligningTorqueDataTable(ucSATTable_->DataTableGet(), force, torque);
    field = "the tyre";
    // Runs after all the values are in, so it works on the complete new state; an error raised
    // here is still reported and makes the call fail.
    t.Refresh();
    return true;
  } catch (...) {
    const platform::Error e = platform::CurrentError();
    fieldtext::RefuseField(env, field, "", e.Description());
    return false;
  }
}

// Brings buttons and frames into line with the tyre's flags. It loads no numbers or tables, so it
// belongs after DataGet when the values have changed too.
void InputTyre::Refresh() {
  updating_ = true;
  ShapeFactorOptionShow();
  LoadedRadiusOptionShow();
  RollingRadiusOptionShow();
  updating_ = false;
  UIStateSet(tabTab_->currentIndex());
}

// The flag is read from the tyre, not from the buttons, so a click has to write it before calling
// this. The buttons are set before UIStateSet, which reads them.
void InputTyre::ShapeFactorOptionShow() {
  const bool fixed = tyre_->IsFixedFEShapeFactor();
  optShapeFactorFixed_->setChecked(fixed);
  optShapeFactorVariable_->setChecked(!fixed);
  SetShown(*fraFixedShapeFactor_, fixed);
  SetShown(*fraVariableShapeFactor_, !fixed);
  UIStateSet(tabTab_->currentIndex());
}

void InputTyre::LoadedRadiusOptionShow() {
  // An external model outranks the flag: with x true just the state file frame shows, whatever f
  // is. With x false the option buttons show, together with the tyre rate when f is true or the
  // table when it is false.
  const bool x = AltTyreUse(), f = tyre_->IsFixedSpringRate();
  optLoadedRadiusFixed_->setChecked(f);
  optLoadedRadiusVariable_->setChecked(!f);
  SetShown(*fraLoadedRadius_, !x);
  SetShown(*fraFixedLoadedRadius_, f && !x);
  SetShown(*fraVariableLoadedRadius_, !f && !x);
  SetShown(*fraExternalLoadedRadius_, x);
  UIStateSet(tabTab_->currentIndex());
}

// Follows the same pattern as the loaded radius, except that an external model leaves a label
// pointing to the other tab instead of a frame of its own.
void InputTyre::RollingRadiusOptionShow() {
  const bool x = AltTyreUse(), f = tyre_->IsFixedRollingRadius();
  optRollingRadiusFixed_->setChecked(f);
  optRollingRadiusVariable_->setChecked(!f);
  SetShown(*fraRollingRadius_, !x);
  SetShown(*fraFixedRollingRadius_, f && !x);
  SetShown(*fraVariableRollingRadius_, !f && !x);
  SetShown(*labExternalRollingRadius_, x);
  UIStateSet(tabTab_->currentIndex());
}

bool InputTyre::AltTyreUse() const {
  const EditorEnvironment& env = host_->Environment();
  // A function supplied by the environment decides when there is one; otherwise the tyre's own
  // setting does.
  return env.altTyreUse ? env.altTyreUse() : tyre_->AltTyreUse();
}

// Tells the host whether the current tab offers a table to edit. The General tab and a quantity
// set to Fixed give 0. The option buttons are read here, so they must be up to date before the
// call.
void InputTyre::UIStateSet(int tab) {
  if (host_ == nullptr) return;
  int32_t state = 0;
  switch (tab) {
    case kLateralForce:
    case kAligningTorque: state = eUIStateEdit; break;
    case kShapeFactor: state = optShapeFactorFixed_->isChecked() ? 0 : eUIStateEdit; break;
    case kLoadedRadius: state = optLoadedRadiusFixed_->isChecked() ? 0 : eUIStateEdit; break;
    case kRollingRadius: state = optRollingRadiusFixed_->isChecked() ? 0 : eUIStateEdit; break;
    default: break;
  }
  host_->RefreshUI(state);
}

// Must be called from within a catch block, because it reads the exception being handled.
void InputTyre::Warn(const std::string& source) {
  const platform::Error e = platform::CurrentError();
  host_->Environment().messages.Report(source, "", "", eSevWarning, &e);
}

// Writes the flag to the tyre at once, without waiting for DataSet, then shows the matching frame.
// When the tyre refuses the value, the exception skips the display step and is reported as a
// warning.
void InputTyre::OptionClicked(int which, bool fixed) {
  if (updating_) return;
  try {
    switch (which) {
      case kShape:
        tyre_->SetIsFixedFEShapeFactor(fixed);
        ShapeFactorOptionShow();
        break;
      case kLoaded:
        tyre_->SetIsFixedSpringRate(fixed);
        LoadedRadiusOptionShow();
        break;
      default:
        tyre_->SetIsFixedRollingRadius(fixed);
        RollingRadiusOptionShow();
        break;
    }
  } catch (...) {
    Warn(which == kShape ? (fixed ? "frmInputTyre2.optShapeFactorFixed_Click" : "frmInputTyre2.optShapeFactorVariable_Click")
                         : "InputTyre.OptionClick");
  }
}

// Turns a table of forces into forces divided by vertical load, for display. Index 0 of rows and
// columns holds the headings, which are copied unchanged, and a table that is not
// three-dimensional is returned as it is.
platform::DoubleArray InputTyre::Coefficients(const platform::DoubleArray& forces) {
  platform::DoubleArray mu = forces;
  if (mu.Rank() != 3) return mu;
  for (int32_t k = 1; k <= mu.UBound(3); ++k)
    for (int32_t j = 1; j <= mu.UBound(2); ++j) {
      // Row 0 holds the vertical load of column j on page k, the divisor for that whole column.
      const double load = forces(0, j, k);
      for (int32_t i = 1; i <= mu.UBound(1); ++i) {
        // A load of zero or less gives 0 instead of a division by zero.
        const double value = load > 0 ? forces(i, j, k) / load : 0;
        // Formatting and reading back rounds to three decimals: a force of 5000 at a load of 3000
        // gives 1.6667, which is kept as 1.667.
        mu(i, j, k) = fieldtext::TolerantNumber(platform::FormatNumber(value, "0.000"));
      }
    }
  return mu;
}

void InputTyre::CoefficientViewChanged(bool on) {
  try {
    if (on) {
      // Everything shown goes into the tyre first, the lateral force edits too, so that switching the view
      // back shows them.
      DataSet();
      // Set after DataSet, which leaves the lateral force table out while this is true; set
      // earlier, the user's force edits would be lost.
      viewAsCoeffs_ = true;
      ucLateralForce_->DataTableLet(Coefficients(ucLateralForce_->DataTableGet()));
      // The rounded ratios cannot be turned back into the exact forces, so the table is locked
      // while they are shown.
      ucLateralForce_->SetEnabled(false);
    } else {
      // The other tabs' edits are stored before everything is shown again from the tyre.
      DataSet();
      // Cleared only after DataSet, so that the coefficients still in the grid are not stored as
      // forces.
      viewAsCoeffs_ = false;
      DataGet();
      Refresh();
      ucLateralForce_->SetEnabled(true);
    }
  } catch (...) {
    Warn("frmInputTyre2.chkViewAsCoeffs_Click");
  }
}

// Gives null on the General tab, which has no table; Action then does nothing.
VelmoraGrid* InputTyre::CurrentGrid() const {
  switch (tabTab_->currentIndex()) {
    case kLateralForce: return ucLateralForce_;
    case kShapeFactor: return ucShapeFactor_;
    case kAligningTorque: return ucSATTable_;
    case kLoadedRadius: return ucLoadedRadius_;
    case kRollingRadius: return ucRollingRadius_;
    default: return nullptr;
  }
}

void InputTyre::Action(int32_t aeAction) {
  try {
    // Import does not depend on the current tab, so it is handled before a grid is looked for and
    // works from the General tab too.
    if (aeAction == eActionImport) {
      ImportTyreModel();
      return;
    }
    VelmoraGrid* grid = CurrentGrid();
    if (grid == nullptr) return;
    switch (aeAction) {
      case eActionCopy: grid->PageCopy(); break;
      case eActionPaste: grid->PagePaste(); break;
      case eActionResize: grid->ResizeTable(); break;
      default: break;
    }
  } catch (...) {
    Warn("InputTyre.IInputUI_Action");
  }
}

// Takes tables from the tyre model window into the grids. The numbers reach the tyre at the next
// DataSet, through the imported_ flags; only the shape factor flag is written straight away.
void InputTyre::ImportTyreModel() {
  EditorEnvironment& env = host_->Environment();
  try {
    // The imported forces must reach the tyre: the coefficient view goes first.
    if (viewAsCoeffs_) {
      // Unchecking from code sends no clicked signal, so the change of view has to be called
      // explicitly. It also reloads the grids and clears imported_, which is why it comes before
      // any table is taken.
      chkViewAsCoeffs_->setChecked(false);
      CoefficientViewChanged(false);
    }
    // Made at the first import and kept, so later imports reopen the same window.
    if (!tyreModel_) tyreModel_ = std::make_unique<frmTyreModel>(env, env.Units(), this);
    tyreModel_->Raise();
    if (tyreModel_->Cancelled()) return;
    // Every table is taken and checked before any grid changes: all of them, or none.
    const platform::DoubleArray lateral = tyreModel_->LateralForceTable();
    // Left empty when the model has no such table; the matching grid and its imported_ flag then
    // stay as they were.
    std::optional<platform::DoubleArray> shape, torque;
    if (tyreModel_->GotShapeFactor()) shape = Services::ArrayTranspose(tyreModel_->ShapeFactorTable());
    if (tyreModel_->GotAligningTorque()) torque = tyreModel_->AligningTorqueTable();
    // The paged tables need three dimensions and the shape factor two. Raising here leaves all the
    // grids as they were.
    if (lateral.Rank() != 3 || (shape && shape->Rank() != 2) || (torque && torque->Rank() != 3))
      platform::Raise(13, "ImportTyreModel", "The tyre model gave a table of another shape");
    // Copies for putting the grids back if a later one refuses its table. The aligning torque
    // needs none, as it is filled last and no other fill can fail after it.
    const platform::DoubleArray lateralBefore = ucLateralForce_->DataTableGet();
    const platform::DoubleArray shapeBefore = ucShapeFactor_->DataTableGet();
    try {
      ucLateralForce_->DataTableLet(lateral);
      if (shape) ucShapeFactor_->DataTableLet(*shape);
      if (torque) ucSATTable_->DataTableLet(*torque);
    } catch (...) {
      ucLateralForce_->DataTableLet(lateralBefore);
      ucShapeFactor_->DataTableLet(shapeBefore);
      // Passed on to the outer handler, which reports the failed import; the flags below are then
      // never set.
      throw;
    }
    std::string list = "* Lateral Force\r\n";
    imported_[0] = true;
    if (shape) {
      // An imported shape factor is a table, so the tyre is switched to Variable. Setting the
      // button sends no click, hence the direct call that writes the flag and shows the table's
      // frame.
      optShapeFactorVariable_->setChecked(true);
      OptionClicked(kShape, false);
      imported_[1] = true;
      list += "* Shape Factor\r\n";
    }
    if (torque) {
      imported_[2] = true;
      list += "* Aligning Torque\r\n";
    }
    env.messages.MessageShow("The following tables have been imported from the tyre model:\r\n\r\n" + list, 0, "");
  } catch (...) {
    const platform::Error e = platform::CurrentError();
    env.messages.Report("ImportTyreModel", "There was an error importing the tyre model.", "", eSevWarning, &e);
  }
}

// Passes the name now in the box to the state file editor and puts the returned one in its place.
// When no name comes back the box is left alone. The helper is created at first use and kept.
void InputTyre::StateFileBrowse() {
  if (!stateFile_) stateFile_ = std::make_unique<TyreStateFile>();
  const std::optional<std::string> name =
      stateFile_->Edit(host_->Environment(), StateFileBox().text().toStdString());
  if (name) StateFileBox().setText(QString::fromStdString(*name));
}

}  // namespace velmoraui::editors
