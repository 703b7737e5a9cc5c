// The tyre component editor.
#include "editors/vehicle/InputTyre.h"

#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include <optional>

#include "editors/framework/ComponentValues.h"
#include "editors/framework/EditorEnvironment.h"
#include "editors/framework/FieldText.h"
#include "editors/framework/NumberBox.h"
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
constexpr int kTwips = 15;
QRect Twips(int left, int top, int width, int height) {
  return QRect(left / kTwips, top / kTwips, width / kTwips, height / kTwips);
}
namespace tv = values::tyre;
using velmora::eUCAngle;
using velmora::eUCDisplacement;
using velmora::eUCForce;
using velmora::eUCSpeed;
using velmora::eUCTorque;
constexpr int kShape = 0, kLoaded = 1, kRolling = 2;
}  // namespace

InputTyre::InputTyre(QWidget* parent) : QWidget(parent) {
  setObjectName("InputTyre");
  setFixedSize(10335 / kTwips, 7710 / kTwips);
}

InputTyre::~InputTyre() = default;

void InputTyre::Build() {
  EditorEnvironment& env = host_->Environment();
  tabTab_ = new QTabWidget(this);
  tabTab_->setObjectName("tabTab");
  tabTab_->setGeometry(Twips(0, 0, 10335, 6495));
  const char* captions[] = {"&General", "Lateral &Force", "&Shape Factor", "&Aligning Torque", "&Loaded Radius",
                            "&Rolling Radius"};
  std::array<QWidget*, 6> pages{};
  for (int i = 0; i < 6; ++i) {
    pages[i] = new QWidget;
    tabTab_->addTab(pages[i], captions[i]);
  }
  const auto box = [](QWidget* parent, const char* name, const char* caption, const char* unit, int top) {
    auto* label = new QLabel(caption, parent);
    label->setGeometry(Twips(480, top, 2700, 285));
    auto* b = new NumberBox(parent);
    b->setObjectName(name);
    b->setGeometry(Twips(3240, top, 1000, 285));
    label->setBuddy(b);
    if (unit != nullptr) (new QLabel(unit, parent))->setGeometry(Twips(4320, top, 1200, 285));
    return b;
  };
  txtSlipRatioRefPC_ = box(pages[kGeneral], "txtSlipRatioRefPC", "L&ongitudinal slip:", "%", 480);
  txtRollingResistance_ = box(pages[kGeneral], "txtRollingResistance", "Rolling resistance &coefficient: ", nullptr, 960);
  txtLossCoeff_ = box(pages[kGeneral], "txtLossCoeff", "&Loss coefficient:", nullptr, 1440);
  txtSlipAngleModifier_ = box(pages[kGeneral], "txtSlipAngleModifier", "Cornering stiffness &modifier:", "%", 1920);

  const auto gridPair = [this, &env](int index, QWidget* parent, QRect gridRect, QRect chartRect, const char* name) {
    auto* grid = new VelmoraGrid(env, parent);
    grid->setObjectName(name);
    grid->setGeometry(gridRect);
    charts_[index] = new TableChart(parent);
    charts_[index]->setGeometry(chartRect);
    return grid;
  };
  ucLateralForce_ = gridPair(0, pages[kLateralForce], Twips(60, 120, 4935, 5400), Twips(5100, 480, 5055, 5040),
                             "ucLateralForce");
  chkViewAsCoeffs_ = new QCheckBox("View as coefficients (data cannot be edited)", pages[kLateralForce]);
  chkViewAsCoeffs_->setObjectName("chkViewAsCoeffs");
  chkViewAsCoeffs_->setGeometry(Twips(5100, 120, 5000, 285));

  auto* shapeFrame = new QGroupBox("Shape Factor", pages[kShapeFactor]);
  shapeFrame->setGeometry(Twips(60, 60, 3000, 700));
  optShapeFactorFixed_ = new QRadioButton("Fixed", shapeFrame);
  optShapeFactorFixed_->setGeometry(Twips(120, 300, 1200, 285));
  optShapeFactorVariable_ = new QRadioButton("Variable", shapeFrame);
  optShapeFactorVariable_->setGeometry(Twips(1440, 300, 1400, 285));
  fraFixedShapeFactor_ = new QFrame(pages[kShapeFactor]);
  fraFixedShapeFactor_->setGeometry(Twips(0, 900, 10000, 600));
  txtShapeFactor_ = box(fraFixedShapeFactor_, "txtShapeFactor", "&Shape factor:", nullptr, 120);
  fraVariableShapeFactor_ = new QFrame(pages[kShapeFactor]);
  fraVariableShapeFactor_->setGeometry(Twips(0, 900, 10200, 5100));
  ucShapeFactor_ = gridPair(1, fraVariableShapeFactor_, Twips(60, 0, 4935, 5040), Twips(5100, 0, 5055, 5040),
                            "ucShapeFactor");

  ucSATTable_ = gridPair(2, pages[kAligningTorque], Twips(60, 120, 4935, 5400), Twips(5100, 120, 5055, 5400),
                         "ucSATTable");

  const auto radiusTab = [&](QWidget* page, int index, const char* frameTitle, const char* fixedCaption,
                             const char* variableCaption, QGroupBox*& frame, QRadioButton*& fixed,
                             QRadioButton*& variable, QFrame*& fixedFrame, QFrame*& variableFrame, VelmoraGrid*& grid,
                             const char* gridName) {
    frame = new QGroupBox(frameTitle, page);
    frame->setGeometry(Twips(60, 60, 3000, 700));
    fixed = new QRadioButton(fixedCaption, frame);
    fixed->setGeometry(Twips(120, 300, 1200, 285));
    variable = new QRadioButton(variableCaption, frame);
    variable->setGeometry(Twips(1440, 300, 1400, 285));
    fixedFrame = new QFrame(page);
    fixedFrame->setGeometry(Twips(0, 900, 10000, 600));
    variableFrame = new QFrame(page);
    variableFrame->setGeometry(Twips(0, 900, 10200, 5100));
    grid = gridPair(index, variableFrame, Twips(60, 0, 4935, 5040), Twips(5100, 0, 5055, 5040), gridName);
  };
  radiusTab(pages[kLoadedRadius], 3, "Spring Rate", "&Fixed", "&Variable", fraLoadedRadius_, optLoadedRadiusFixed_,
            optLoadedRadiusVariable_, fraFixedLoadedRadius_, fraVariableLoadedRadius_, ucLoadedRadius_,
            "ucLoadedRadius");
  txtKtyre_ = box(fraFixedLoadedRadius_, "txtKtyre", "&Tyre rate:", nullptr, 120);
  labSRateUnits_ = new QLabel(fraFixedLoadedRadius_);
  labSRateUnits_->setGeometry(Twips(4320, 120, 1200, 285));
  fraExternalLoadedRadius_ = new QFrame(pages[kLoadedRadius]);
  fraExternalLoadedRadius_->setGeometry(Twips(0, 120, 10000, 700));
  auto* stateLabel = new QLabel("&Loaded radius file for external tyre model:", fraExternalLoadedRadius_);
  stateLabel->setGeometry(Twips(120, 120, 3600, 285));
  txtLoadedRadiusFilename_ = new QLineEdit(fraExternalLoadedRadius_);
  txtLoadedRadiusFilename_->setObjectName("txtLoadedRadiusFilename");
  txtLoadedRadiusFilename_->setGeometry(Twips(3720, 120, 3000, 285));
  stateLabel->setBuddy(txtLoadedRadiusFilename_);
  cmdLoadedRadiusFileNameBrowser_ = new QPushButton("...", fraExternalLoadedRadius_);
  cmdLoadedRadiusFileNameBrowser_->setObjectName("cmdLoadedRadiusFileNameBrowser");
  cmdLoadedRadiusFileNameBrowser_->setGeometry(Twips(6780, 100, 450, 325));
  radiusTab(pages[kRollingRadius], 4, "&Rolling Radius Type", "Fixed", "Variable", fraRollingRadius_,
            optRollingRadiusFixed_, optRollingRadiusVariable_, fraFixedRollingRadius_, fraVariableRollingRadius_,
            ucRollingRadius_, "ucRollingRadius");
  txtRollingRad_ = box(fraFixedRollingRadius_, "txtRollingRad", "&Rolling radius:", nullptr, 120);
  labDispUnits_ = new QLabel(fraFixedRollingRadius_);
  labDispUnits_->setGeometry(Twips(4320, 120, 1200, 285));
  labExternalRollingRadius_ = new QLabel("See Loaded Radius tab for external model properties", pages[kRollingRadius]);
  labExternalRollingRadius_->setGeometry(Twips(120, 240, 6000, 285));

  auto* descLabel = new QLabel("&Description:", this);
  descLabel->setGeometry(Twips(0, 6600, 1200, 240));
  txtDescription_ = new QPlainTextEdit(this);
  txtDescription_->setObjectName("txtDescription");
  txtDescription_->setGeometry(Twips(0, 6840, 10275, 852));
  descLabel->setBuddy(txtDescription_);

  connect(optShapeFactorFixed_, &QRadioButton::clicked, this, [this] { OptionClicked(kShape, true); });
  connect(optShapeFactorVariable_, &QRadioButton::clicked, this, [this] { OptionClicked(kShape, false); });
  connect(optLoadedRadiusFixed_, &QRadioButton::clicked, this, [this] { OptionClicked(kLoaded, true); });
  connect(optLoadedRadiusVariable_, &QRadioButton::clicked, this, [this] { OptionClicked(kLoaded, false); });
  connect(optRollingRadiusFixed_, &QRadioButton::clicked, this, [this] { OptionClicked(kRolling, true); });
  connect(optRollingRadiusVariable_, &QRadioButton::clicked, this, [this] { OptionClicked(kRolling, false); });
  connect(chkViewAsCoeffs_, &QCheckBox::clicked, this, [this](bool on) { CoefficientViewChanged(on); });
  connect(tabTab_, &QTabWidget::currentChanged, this, [this](int tab) { UIStateSet(tab); });
  connect(cmdLoadedRadiusFileNameBrowser_, &QPushButton::clicked, this, [this] { StateFileBrowse(); });
  built_ = true;
}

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

void InputTyre::Init(frmInput& aoParent, velmora::DataComponent& aoEditObject) {
  fileSpec_ = FileKindOf<velmora::Tyre>().editor.fileFilter;
  name_ = "Tyre Component";
  EditObjectSet(aoEditObject);
  host_ = &aoParent;
  aoParent.RefreshUI(eUIStateEdit);
  if (!built_) Build();
  updating_ = true;
  tabTab_->setCurrentIndex(kGeneral);
  const auto paged = [](VelmoraGrid* grid, TableChart* chart, bool plotRows, const char* row, int32_t rowClass,
                        const char* value, int32_t valueClass) {
    grid->Init(eTableTypeEditablePages, chart, plotRows, row, rowClass, "Vertical Load", eUCForce,
               {{"Camber Angle", 0}, {"", eUCAngle}, {value, 0}, {"", valueClass}});
  };
  paged(ucLateralForce_, charts_[0], false, "Slip Angle", eUCAngle, "Lateral Force", eUCForce);
  ucShapeFactor_->Init(eTableType2D, charts_[1], false, "Camber Angle", eUCAngle, "Vertical Load", eUCForce,
                       {{"Shape Factor", 0}, {"", velmora::eUCScalar_fp}});
  paged(ucSATTable_, charts_[2], false, "Slip Angle", eUCAngle, "Aligning Torque", eUCTorque);
  paged(ucLoadedRadius_, charts_[3], true, "Speed", eUCSpeed, "Loaded Radius", eUCDisplacement);
  paged(ucRollingRadius_, charts_[4], true, "Speed", eUCSpeed, "Rolling Radius", eUCDisplacement);
  const velmora::UnitsConverter& units = host_->Environment().Units();
  labSRateUnits_->setText(QString::fromStdString(units.UnitsName(velmora::eUCSpringRate)));
  labDispUnits_->setText(QString::fromStdString(units.UnitsName(eUCDisplacement)));
  updating_ = false;
}

void InputTyre::EditObjectSet(velmora::DataComponent& aoEditObject) {
  auto* tyre = dynamic_cast<velmora::Tyre*>(&aoEditObject);
  if (tyre == nullptr) platform::Raise(13, "InputTyre.EditObjectSet", "Type mismatch");
  tyre_ = tyre;
}

std::unique_ptr<velmora::DataComponent> InputTyre::NewObject() const { return std::make_unique<velmora::Tyre>(); }

bool InputTyre::DataGet() {
  const velmora::UnitsConverter& units = host_->Environment().Units();
  const int32_t force = units.Units(eUCForce), speed = units.Units(eUCSpeed), disp = units.Units(eUCDisplacement),
                torque = units.Units(eUCTorque);
  velmora::Tyre& t = *tyre_;
  shownDescription_ = t.Description();
  txtDescription_->setPlainText(QString::fromStdString(shownDescription_));
  txtLossCoeff_->SetValue(values::Get(tv::FELossCoefficient, t, 0));
  optLoadedRadiusFixed_->setChecked(values::Get(tv::IsFixedSpringRate, t));
  txtKtyre_->SetValue(values::Get(tv::SpringRate, t, units.Units(velmora::eUCSpringRate)));
  txtRollingResistance_->SetValue(values::Get(tv::RollingResistanceCoeff, t, 0));
  shownStateFile_ = values::Get(tv::LoadedRadiusComponentName, t);
  txtLoadedRadiusFilename_->setText(QString::fromStdString(shownStateFile_));
  txtSlipRatioRefPC_->SetValue(values::Get(tv::SlipRatioFixed, t, 0) * 100);
  ucLoadedRadius_->DataTableLet(t.LoadedRadiusDataTable(force, speed, disp));
  optRollingRadiusFixed_->setChecked(values::Get(tv::IsFixedRollingRadius, t));
  txtRollingRad_->SetValue(values::Get(tv::RollingRadius, t, disp));
  ucRollingRadius_->DataTableLet(t.RollingRadiusDataTable(force, speed, disp));
  txtShapeFactor_->SetValue(values::Get(tv::FEShapeFactorFixed, t, 0));
  optShapeFactorFixed_->setChecked(values::Get(tv::IsFixedFEShapeFactor, t));
  txtSlipAngleModifier_->SetValue(values::Get(tv::SlipAngleModifier, t, 0) * 100);
  ucLateralForce_->DataTableLet(t.LateralForceDataTable(force));
  ucSATTable_->DataTableLet(t.AligningTorqueDataTable(force, torque));
  ucShapeFactor_->DataTableLet(Services::ArrayTranspose(t.FEShapeFactorTable(force)));
  imported_.fill(false);
  return true;
}

bool InputTyre::DataSet() {
  EditorEnvironment& env = host_->Environment();
  const velmora::UnitsConverter& units = env.Units();
  const int32_t force = units.Units(eUCForce), speed = units.Units(eUCSpeed), disp = units.Units(eUCDisplacement),
                torque = units.Units(eUCTorque);
  velmora::Tyre& t = *tyre_;
  std::string field = "Description";
  const auto number = [&field](NumberBox* box, const char* name, double scale, auto&& store) {
    field = name;
    if (box->Changed()) store(fieldtext::TolerantNumber(box->text().toStdString()) / scale);
  };
  try {
    const std::string description = txtDescription_->toPlainText().toStdString();
    if (description != shownDescription_) t.SetDescription(description);
    values::Set(tv::IsFixedFEShapeFactor, t, optShapeFactorFixed_->isChecked());
    number(txtShapeFactor_, "Shape factor", 1, [&t](double v) { values::Set(tv::FEShapeFactorFixed, t, 0, v); });
    number(txtLossCoeff_, "Loss coefficient", 1, [&t](double v) { values::Set(tv::FELossCoefficient, t, 0, v); });
    values::Set(tv::IsFixedSpringRate, t, optLoadedRadiusFixed_->isChecked());
    number(txtKtyre_, "Tyre rate", 1,
           [&](double v) { values::Set(tv::SpringRate, t, units.Units(velmora::eUCSpringRate), v); });
    number(txtRollingResistance_, "Rolling resistance coefficient", 1,
           [&t](double v) { values::Set(tv::RollingResistanceCoeff, t, 0, v); });
    field = "Loaded radius file for external tyre model";
    const std::string stateFile = txtLoadedRadiusFilename_->text().toStdString();
    if (stateFile != shownStateFile_) values::Set(tv::LoadedRadiusComponentName, t, stateFile);
    field = "the loaded radius table";
    if (ucLoadedRadius_->IsEdited()) t.SetLoadedRadiusDataTable(ucLoadedRadius_->DataTableGet(), force, speed, disp);
    number(txtRollingRad_, "Rolling radius", 1, [&](double v) { values::Set(tv::RollingRadius, t, disp, v); });
    field = "the rolling radius table";
    if (ucRollingRadius_->IsEdited()) t.SetRollingRadiusDataTable(ucRollingRadius_->DataTableGet(), force, speed, disp);
    number(txtSlipRatioRefPC_, "Longitudinal slip", 100, [&t](double v) { values::Set(tv::SlipRatioFixed, t, 0, v); });
    number(txtSlipAngleModifier_, "Cornering stiffness modifier", 100,
           [&t](double v) { values::Set(tv::SlipAngleModifier, t, 0, v); });
    field = "the lateral force table";
    if (!viewAsCoeffs_ && (ucLateralForce_->IsEdited() || imported_[0]))
      t.SetLateralForceDataTable(ucLateralForce_->DataTableGet(), force);
    field = "the shape factor table";
    if (ucShapeFactor_->IsEdited() || imported_[1])
      t.SetFEShapeFactorTable(Services::ArrayTranspose(ucShapeFactor_->DataTableGet()), force);
    field = "the aligning torque table";
    if (ucSATTable_->IsEdited() || imported_[2]) t.SetAligningTorqueDataTable(ucSATTable_->DataTableGet(), force, torque);
    field = "the tyre";
    t.Refresh();
    return true;
  } catch (...) {
    const platform::Error e = platform::CurrentError();
    fieldtext::RefuseField(env, field, "", e.Description());
    return false;
  }
}

void InputTyre::Refresh() {
  updating_ = true;
  ShapeFactorOptionShow();
  LoadedRadiusOptionShow();
  RollingRadiusOptionShow();
  updating_ = false;
  UIStateSet(tabTab_->currentIndex());
}

void InputTyre::ShapeFactorOptionShow() {
  const bool fixed = values::Get(tv::IsFixedFEShapeFactor, *tyre_);
  optShapeFactorFixed_->setChecked(fixed);
  optShapeFactorVariable_->setChecked(!fixed);
  fraFixedShapeFactor_->setVisible(fixed);
  fraVariableShapeFactor_->setVisible(!fixed);
  UIStateSet(tabTab_->currentIndex());
}

void InputTyre::LoadedRadiusOptionShow() {
  const bool x = AltTyreUse(), f = values::Get(tv::IsFixedSpringRate, *tyre_);
  optLoadedRadiusFixed_->setChecked(f);
  optLoadedRadiusVariable_->setChecked(!f);
  fraLoadedRadius_->setVisible(!x);
  fraFixedLoadedRadius_->setVisible(f && !x);
  fraVariableLoadedRadius_->setVisible(!f && !x);
  fraExternalLoadedRadius_->setVisible(x);
  UIStateSet(tabTab_->currentIndex());
}

void InputTyre::RollingRadiusOptionShow() {
  const bool x = AltTyreUse(), f = values::Get(tv::IsFixedRollingRadius, *tyre_);
  optRollingRadiusFixed_->setChecked(f);
  optRollingRadiusVariable_->setChecked(!f);
  fraRollingRadius_->setVisible(!x);
  fraFixedRollingRadius_->setVisible(f && !x);
  fraVariableRollingRadius_->setVisible(!f && !x);
  labExternalRollingRadius_->setVisible(x);
  UIStateSet(tabTab_->currentIndex());
}

bool InputTyre::AltTyreUse() const {
  const EditorEnvironment& env = host_->Environment();
  return env.altTyreUse ? env.altTyreUse() : tyre_->AltTyreUse();
}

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

void InputTyre::Warn(const std::string& source) {
  const platform::Error e = platform::CurrentError();
  host_->Environment().messages.Report(source, "", "", eSevWarning, &e);
}

void InputTyre::OptionClicked(int which, bool fixed) {
  if (updating_) return;
  try {
    switch (which) {
      case kShape:
        values::Set(tv::IsFixedFEShapeFactor, *tyre_, fixed);
        ShapeFactorOptionShow();
        break;
      case kLoaded:
        values::Set(tv::IsFixedSpringRate, *tyre_, fixed);
        LoadedRadiusOptionShow();
        break;
      default:
        values::Set(tv::IsFixedRollingRadius, *tyre_, fixed);
        RollingRadiusOptionShow();
        break;
    }
  } catch (...) {
    Warn(which == kShape ? (fixed ? "frmInputTyre2.optShapeFactorFixed_Click" : "frmInputTyre2.optShapeFactorVariable_Click")
                         : "InputTyre.OptionClick");
  }
}

platform::DoubleArray InputTyre::Coefficients(const platform::DoubleArray& forces) {
  platform::DoubleArray mu = forces;
  if (mu.Rank() != 3) return mu;
  for (int32_t k = 1; k <= mu.UBound(3); ++k)
    for (int32_t j = 1; j <= mu.UBound(2); ++j) {
      const double load = forces(0, j, k);
      for (int32_t i = 1; i <= mu.UBound(1); ++i) {
        const double value = load > 0 ? forces(i, j, k) / load : 0;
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
      viewAsCoeffs_ = true;
      ucLateralForce_->DataTableLet(Coefficients(ucLateralForce_->DataTableGet()));
      ucLateralForce_->SetEnabled(false);
    } else {
      // The other tabs' edits are stored before everything is shown again from the tyre.
      DataSet();
      viewAsCoeffs_ = false;
      DataGet();
      Refresh();
      ucLateralForce_->SetEnabled(true);
    }
  } catch (...) {
    Warn("frmInputTyre2.chkViewAsCoeffs_Click");
  }
}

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

void InputTyre::ImportTyreModel() {
  EditorEnvironment& env = host_->Environment();
  try {
    // The imported forces must reach the tyre: the coefficient view goes first.
    if (viewAsCoeffs_) {
      chkViewAsCoeffs_->setChecked(false);
      CoefficientViewChanged(false);
    }
    if (!tyreModel_) tyreModel_ = std::make_unique<frmTyreModel>(env, env.Units(), this);
    tyreModel_->Raise();
    if (tyreModel_->Cancelled()) return;
    // Every table is taken and checked before any grid changes: all of them, or none.
    const platform::DoubleArray lateral = tyreModel_->LateralForceTable();
    std::optional<platform::DoubleArray> shape, torque;
    if (tyreModel_->GotShapeFactor()) shape = Services::ArrayTranspose(tyreModel_->ShapeFactorTable());
    if (tyreModel_->GotAligningTorque()) torque = tyreModel_->AligningTorqueTable();
    if (lateral.Rank() != 3 || (shape && shape->Rank() != 2) || (torque && torque->Rank() != 3))
      platform::Raise(13, "ImportTyreModel", "The tyre model gave a table of another shape");
    const platform::DoubleArray lateralBefore = ucLateralForce_->DataTableGet();
    const platform::DoubleArray shapeBefore = ucShapeFactor_->DataTableGet();
    try {
      ucLateralForce_->DataTableLet(lateral);
      if (shape) ucShapeFactor_->DataTableLet(*shape);
      if (torque) ucSATTable_->DataTableLet(*torque);
    } catch (...) {
      ucLateralForce_->DataTableLet(lateralBefore);
      ucShapeFactor_->DataTableLet(shapeBefore);
      throw;
    }
    std::string list = "* Lateral Force\r\n";
    imported_[0] = true;
    if (shape) {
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

void InputTyre::StateFileBrowse() {
  if (!stateFile_) stateFile_ = std::make_unique<TyreStateFile>();
  const std::optional<std::string> name =
      stateFile_->Edit(host_->Environment(), txtLoadedRadiusFilename_->text().toStdString());
  if (name) txtLoadedRadiusFilename_->setText(QString::fromStdString(*name));
}

}  // namespace velmoraui::editors
