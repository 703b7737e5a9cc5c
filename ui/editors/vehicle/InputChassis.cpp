// The chassis editor.
#include "editors/vehicle/InputChassis.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QVBoxLayout>

#include "editors/framework/EditorEnvironment.h"
#include "editors/framework/NumberBox.h"
#include "editors/framework/PropertyForm.h"
#include "editors/framework/PropertyModel.h"
#include "editors/framework/frmInput.h"
#include "editors/framework/MLibInputForm.h"
#include "foundation/ComponentFields.h"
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

using velmora::Chassis;

/// The corner masses by position code (4 front left to 7 rear right).
const char* const kCornerKeys[8] = {"", "", "", "", "CORNER MASS4", "CORNER MASS5", "CORNER MASS6", "CORNER MASS7"};
/// The boxes whose every change refreshes the grid masses at once.
const char* const kLiveKeys[] = {"CORNER MASS4",   "CORNER MASS5",   "CORNER MASS6",   "CORNER MASS7",
                                 "U MASS SETUP F", "U MASS SETUP R", "U MASS DELTA F", "U MASS DELTA R",
                                 "S MASS DELTA F", "S MASS DELTA R", "FUEL DENSITY",   "FUEL VOL",
                                 "PF FUEL",        "CG HEIGHT"};

/// A framed label showing a value the editor derives, wide enough for a number of twelve digits.
QLabel* ValueLabel(const QString& name) {
  // The label starts without a parent; the caller gives it one or puts it into a layout.
  auto* label = new QLabel("0");
  label->setObjectName(name);
  MLibInputForm::ValueFrameSet(*label);
  label->setMinimumWidth(label->fontMetrics().horizontalAdvance(QString(12, QLatin1Char('0'))) + 8);
  return label;
}

}  // namespace

namespace chassis_view {

std::string FrontMassPercentText(double frontKg, double totalKg) {
  // Written as a negated comparison so that a total that is not a number also gives "0", as zero
  // and negative totals do. Otherwise 312 kg in front of 650 kg in all gives 100 * 312 / 650,
  // shown as "48.0".
  if (!(totalKg > 0)) return "0";
  return platform::FormatNumber(100 * frontKg / totalKg, "0.0");
}

// Gives the right-hand corner of a left-hand one: 4 becomes 5 and 6 becomes 7. For other positions
// the result is 0, which is no corner.
int MirroredCorner(int corner) {
  if (corner == velmora::ePosFL) return velmora::ePosFR;
  if (corner == velmora::ePosRL) return velmora::ePosRR;
  return 0;
}

}  // namespace chassis_view

InputChassis::InputChassis(QWidget* parent) : QWidget(parent) { setObjectName("InputChassis"); }

InputChassis::~InputChassis() = default;

// Runs once, from the first Init, and needs both host_ and chassis_ to be set, since the model
// takes its units from the one and its component from the other.
void InputChassis::Build() {
  model_ = new PropertyModel(host_->Environment().Units(), this);
  // Every box is read tolerantly: a text that is no number is stored as 0, and the host's validity check
  // judges the values.
  model_->SetTextRule(PropertyModel::TextRule::Zero);
  model_->SetComponent(*chassis_);
  form_ = new PropertyForm(*model_, this);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  tabTab_ = new QTabWidget(this);
  tabTab_->setObjectName("tabTab");
  ShowTabsWhole(*tabTab_);
  layout->addWidget(tabTab_);
  QWidget* pages[4];
  QVBoxLayout* pageLayouts[4];
  const char* captions[4] = {"&Mass", "Mass &Offsets", "Dim&ensions", "D&rivetrain && Brakes"};
  // The captions must stay in the order of the tab constants, as those constants index pages and
  // pageLayouts below.
  for (int t = 0; t < 4; ++t) {
    pages[t] = new QWidget;
    pageLayouts[t] = new QVBoxLayout(pages[t]);
    tabTab_->addTab(pages[t], captions[t]);
  }
  // A frame (titled) or a plain area of a page with a grid of fields.
  const auto area = [&](int tab, const char* title, int valueColumns) {
    QWidget* w = title != nullptr ? new QGroupBox(title, pages[tab]) : new QWidget(pages[tab]);
    pageLayouts[tab]->addWidget(w);
    return PropertyGrid(*form_, *w, valueColumns);
  };
  // Called once for the mass page and once for the offsets page, so the same two derived values
  // stand on both. The index i picks the pair of labels, and Show fills the two pairs alike.
  const auto gridMasses = [this](PropertyGrid& grid, int i) {
    labGridMassTotal_[i] = ValueLabel(QString("labGridMassTotal%1").arg(i));
    labGridMassUnits_[i] = new QLabel(&grid.Parent());
    // Derived returns the row it used, which lets the units label be placed in that same row.
    const int line = grid.Derived("Total mass (Grid):", labGridMassTotal_[i]);
    grid.Layout().addWidget(labGridMassUnits_[i], line, grid.UnitsColumn());
    labPcFMassGrid_[i] = ValueLabel(QString("labPcFMassGrid%1").arg(i));
    grid.Derived("% front mass (Grid):", labPcFMassGrid_[i]);
  };

  // Mass.
  {
    PropertyGrid corner = area(kMass, "&Corner mass", 2);
    corner.CaptionLine("CORNER MASS4", {"Front", "Rear"});
    corner.Line("Left", {"CORNER MASS4", "CORNER MASS6"});
    corner.Line("Right", {"CORNER MASS5", "CORNER MASS7"});
    PropertyGrid grid = area(kMass, nullptr, 2);
    grid.CaptionLine("U MASS SETUP F");
    // These two labels repeat the setup masses beside their own boxes; Show copies the box texts
    // into them.
    labUMassFSetup_ = ValueLabel("labUMassFSetup");
    labUMassRSetup_ = ValueLabel("labUMassRSetup");
    labUMassFSetup_->setParent(&grid.Parent());
    labUMassRSetup_->setParent(&grid.Parent());
    grid.Layout().addWidget(labUMassFSetup_, grid.Line("Front", {"U MASS SETUP F"}), 2);
    grid.Layout().addWidget(labUMassRSetup_, grid.Line("Rear", {"U MASS SETUP R"}), 2);
    grid.Headings({"Front", "Rear"});
    grid.Line({"I AXLE F", "I AXLE R"});
    gridMasses(grid, 0);
  }
  // Mass offsets.
  {
    PropertyGrid fuel = area(kOffsets, "Fuel", 1);
    fuel.Line({"FUEL DENSITY"});
    fuel.Line({"PF FUEL"});
    fuel.Line({"FUEL VOL"});
    PropertyGrid grid = area(kOffsets, nullptr, 2);
    grid.Flag("SETUPWHEELSUSED");
    grid.Headings({"Front", "Rear"});
    grid.Line({"U MASS DELTA F", "U MASS DELTA R"});
    grid.Line({"SETUP WHEEL RADIUS F", "SETUP WHEEL RADIUS R"});
    grid.Line({"S MASS DELTA F", "S MASS DELTA R"});
    gridMasses(grid, 1);
  }
  // Dimensions.
  {
    PropertyGrid grid = area(kDimensions, nullptr, 2);
    grid.Headings({"Front", "Rear"});
    grid.Line({"WHEELBASE"});
    grid.Line({"F TRACK", "R TRACK"});
    grid.Line({"CG HEIGHT"});
    grid.Line({"UCG HEIGHT F", "UCG HEIGHT R"});
    grid.Line({"RH_POINT_X F", "RH_POINT_X R"});
    grid.Line({"RH_POINT_Y F", "RH_POINT_Y R"});
  }
  // Drivetrain and brakes.
  {
    PropertyGrid throttle = area(kDrivetrain, "Throttle", 1);
    throttle.Line({"THROTTLE MIN BRAKING"});
    throttle.Line({"ROLL_ON_THROTTLE"});
    PropertyGrid drive = area(kDrivetrain, "Drivetrain", 1);
    drive.Line({"DRIVE TYPE"});
    drive.Flag("IS ACTIVE CENTRE DIFF");
    drive.Line({"PF AWD TORQUE SPLIT"});
    PropertyGrid brakes = area(kDrivetrain, "Brakes", 1);
    brakes.Flag("IS ABS");
    brakes.Line({"PF BRAKING"});
    brakes.Line({"MAX BRAKE AUTHORITY"});
    brakes.Line({"ROLL_ON_BRAKES"});
    PropertyGrid misc = area(kDrivetrain, "Misc", 1);
    misc.Flag("LAZY_CHANGE_STRATEGY");
  }
  // The stretch takes up the spare height, so the frames stay at the top of each page.
  for (QVBoxLayout* l : pageLayouts) l->addStretch(1);
  // The array is indexed by position code, so this loop fills entries 4 to 7 and no others.
  for (int c = velmora::ePosFL; c <= velmora::ePosRR; ++c) txtCornerMass_[c] = &form_->Box(kCornerKeys[c]);

  auto* descLabel = new QLabel("&Description:", this);
  txtDescription_ = new QPlainTextEdit(this);
  txtDescription_->setObjectName("txtDescription");
  txtDescription_->setFixedHeight(txtDescription_->fontMetrics().lineSpacing() * 4 + 10);
  descLabel->setBuddy(txtDescription_);
  layout->addWidget(descLabel);
  layout->addWidget(txtDescription_);

  // textChanged also fires when the form fills its boxes; MassesLiveRefresh holds those calls off
  // with loading_ and liveGuard_. The box is passed along so that its text and caret can be put
  // back.
  for (const char* key : kLiveKeys) {
    NumberBox* b = &form_->Box(key);
    connect(b, &QLineEdit::textChanged, this, [this, b] { MassesLiveRefresh(b); });
  }
  // activated and clicked follow user actions and not values set by code, so filling the form does
  // not run Refresh. DataGet calls it explicitly for that reason.
  connect(&DriveTypeList(), &QComboBox::activated, this, [this] { Refresh(); });
  connect(&Check("IS ACTIVE CENTRE DIFF"), &QCheckBox::clicked, this, [this] { Refresh(); });
  connect(&Check("SETUPWHEELSUSED"), &QCheckBox::clicked, this, [this] { Refresh(); });
  connect(&Check("IS ABS"), &QCheckBox::clicked, this, [this] { AbsClicked(); });
  built_ = true;
}

NumberBox& InputChassis::Box(const std::string& key) const { return form_->Box(key); }

QCheckBox& InputChassis::Check(const std::string& key) const { return form_->Check(key); }

QComboBox& InputChassis::DriveTypeList() const { return form_->Choice("DRIVE TYPE"); }

QLabel& InputChassis::UnitsLabel(const std::string& key) const { return form_->Units(key); }

bool InputChassis::Asymmetric() const { return host_ != nullptr && host_->Environment().app.Asymmetric; }

void InputChassis::Init(frmInput& aoParent, velmora::DataComponent& aoEditObject) {
  fileSpec_ = FileKindOf<velmora::Chassis>().editor.fileFilter;
  name_ = "Chassis Module";
  // Comes before Build, which dereferences chassis_. An object of the wrong type raises here,
  // before the new host is taken over.
  EditObjectSet(aoEditObject);
  host_ = &aoParent;
  aoParent.RefreshUI(0);
  if (!built_) Build();
  // Changes to the boxes made during the set-up below must not start a live refresh, which would
  // store the form into the chassis.
  loading_ = true;
  tabTab_->setCurrentIndex(kMass);
  const QString mass = QString::fromStdString(aoParent.Environment().Units().UnitsName(velmora::eUCMass));
  for (QLabel* units : labGridMassUnits_) units->setText(mass);
  form_->ShowLabels();
  const bool asymmetric = Asymmetric();
  // Unless the car is asymmetric the right-hand corners are locked, and MassesLiveRefresh fills
  // them from the left-hand ones.
  txtCornerMass_[velmora::ePosFR]->setEnabled(asymmetric);
  txtCornerMass_[velmora::ePosRR]->setEnabled(asymmetric);
  // The drivetrain page is hidden in application mode 2.
  const bool drivetrain = aoParent.Environment().app.AppMode != 2;
  if (tabTab_->isTabVisible(kDrivetrain) != drivetrain) tabTab_->setTabVisible(kDrivetrain, drivetrain);
  DriveTypeList().setCurrentIndex(0);
  loading_ = false;
}

void InputChassis::EditObjectSet(velmora::DataComponent& aoEditObject) {
  auto* chassis = dynamic_cast<Chassis*>(&aoEditObject);
  // Raises to the caller and shows no message; chassis_ keeps its earlier object.
  if (chassis == nullptr) platform::Raise(13, "InputChassis.EditObjectSet", "Type mismatch");
  chassis_ = chassis;
  // Before the first Build there is no model yet, and Build then attaches the component itself.
  if (model_ != nullptr) model_->SetComponent(*chassis_);
}

std::unique_ptr<velmora::DataComponent> InputChassis::NewObject() const { return std::make_unique<Chassis>(); }

// Fills the controls from chassis_. Callers set loading_ around it, because the texts it sets
// would otherwise set off live refreshes.
void InputChassis::Show() {
  shownDescription_ = chassis_->Description();
  // Setting the text moves the caret and drops the undo history, so the box is left alone when it
  // already holds this text.
  if (txtDescription_->toPlainText().toStdString() != shownDescription_)
    txtDescription_->setPlainText(QString::fromStdString(shownDescription_));
  form_->Show();
  // The grid masses are shown as the setup masses they are derived from.
  const int32_t decimals = model_->Info(model_->NeedRow("CORNER MASS4")).decimals;
  const int32_t massUnits = host_->Environment().Units().Units(velmora::eUCMass);
  const QString total =
      QString::fromStdString(velmora::ShownNumberText(chassis_->TotalMassGrid(velmora::ePosT, massUnits), decimals));
  // Both masses are taken in kilograms here: the share is a ratio, so the display units do not
  // matter as long as the two agree.
  const QString percent = QString::fromStdString(chassis_view::FrontMassPercentText(
      chassis_->TotalMassGrid(velmora::ePosF, velmora::eUCMass_kg), chassis_->TotalMassGrid(velmora::ePosT, velmora::eUCMass_kg)));
  for (int i = 0; i < 2; ++i) {
    labGridMassTotal_[i]->setText(total);
    labPcFMassGrid_[i]->setText(percent);
  }
  labUMassFSetup_->setText(Box("U MASS SETUP F").text());
  labUMassRSetup_->setText(Box("U MASS SETUP R").text());
}

bool InputChassis::DataGet() {
  loading_ = true;
  try {
    Show();
  } catch (...) {
    loading_ = false;
    // Passed on to the caller once the flag is down; left set, it would block later live
    // refreshes.
    throw;
  }
  loading_ = false;
  // Must follow the reset of loading_, because it ends in MassesLiveRefresh, which does nothing
  // while the flag is set.
  Refresh();
  return true;
}

void InputChassis::Store() {
  const std::string description = txtDescription_->toPlainText().toStdString();
  if (description != shownDescription_) chassis_->SetDescription(description);
  // A box left alone keeps the value exactly as it came; a changed one is read from its text.
  form_->Store();
}

bool InputChassis::DataSet() {
  // The entries go into the chassis first, so that its own Refresh works with the new values.
  Store();
  chassis_->Refresh();
  return true;
}

// Sets which boxes can be edited from the choices made, then brings the masses up to date and
// tells the host.
void InputChassis::Refresh() {
  const bool allWheel = DriveTypeList().currentIndex() == Chassis::kDriveAllWheel;
  QCheckBox& active = Check("IS ACTIVE CENTRE DIFF");
  // The torque split can be typed for all-wheel drive without an active centre differential. With
  // all-wheel drive and the differential ticked, the split is locked but the tick stays editable;
  // with another drive type both are locked.
  Box("PF AWD TORQUE SPLIT").setEnabled(allWheel && !active.isChecked());
  active.setEnabled(allWheel);
  const bool setupWheels = Check("SETUPWHEELSUSED").isChecked();
  for (const char* key : {"U MASS DELTA F", "U MASS DELTA R", "SETUP WHEEL RADIUS F", "SETUP WHEEL RADIUS R"})
    Box(key).setEnabled(setupWheels);
  Box("PF BRAKING").setEnabled(!Check("IS ABS").isChecked());
  // Null means that no box is being typed into: no corner is mirrored, no caret is restored, and
  // an error reaches the caller.
  MassesLiveRefresh(nullptr);
  if (host_ != nullptr) host_->RefreshUI(0);
}

// Ticking ABS affects the brake share box alone, so the masses are not worked out again.
void InputChassis::AbsClicked() { Box("PF BRAKING").setEnabled(!Check("IS ABS").isChecked()); }

// Stores the whole form, lets the chassis update itself and shows the result. It follows that
// chassis_ takes on typed values at each change in a live box, well before DataSet is called.
void InputChassis::MassesLiveRefresh(NumberBox* box) {
  if (loading_ || liveGuard_) return;
  // Texts set further down fire textChanged and come back into this method; the guard makes those
  // nested calls return at once.
  liveGuard_ = true;
  try {
    // The right-hand corner follows the left-hand one only as the user types into it: opening a car whose
    // right corners differ keeps them as they are.
    if (!Asymmetric() && box != nullptr)
      for (int left : {velmora::ePosFL, velmora::ePosRL})
        if (box == txtCornerMass_[left]) {
          // Typing 160 into front left (4) puts 160 into front right (5). The comparison skips the
          // write when the texts already agree.
          NumberBox* right = txtCornerMass_[chassis_view::MirroredCorner(left)];
          if (right->text() != box->text()) right->setText(box->text());
        }
    // Taken before Show, which may rewrite the box in its display format; a half-typed "12." could
    // otherwise lose its point under the user's hands.
    const QString typed = box != nullptr ? box->text() : QString();
    const int caret = box != nullptr ? box->cursorPosition() : 0;
    Store();
    chassis_->Refresh();
    // Held just around Show; the texts put back afterwards are covered by liveGuard_, which is
    // still set.
    loading_ = true;
    Show();
    loading_ = false;
    if (box != nullptr) {
      box->setText(typed);
      box->setCursorPosition(caret);
    }
    // Counts completed refreshes; one that throws on the way is left out.
    ++liveRefreshes_;
  } catch (...) {
    // Both flags are cleared on failure, or later keystrokes would be ignored.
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
