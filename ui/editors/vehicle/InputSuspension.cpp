// The suspension editor.
#include "editors/vehicle/InputSuspension.h"

#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabWidget>

#include "editors/framework/EditorEnvironment.h"
#include "editors/framework/FieldText.h"
#include "editors/framework/MLibInputForm.h"
#include "editors/framework/NumberBox.h"
#include "editors/framework/frmInput.h"
#include "editors/vehicle/SuspensionValues.h"
#include "foundation/Positions.h"
#include "foundation/UnitsClasses.h"
#include "foundation/UnitsConverter.h"
#include "platform/Error.h"
#include "platform/NumberText.h"
#include "platform/Text.h"
#include "shell/AppSetting.h"
#include "shell/FileKinds.h"
#include "shell/MMessage.h"
#include "suspension/SuspBumpRubber.h"
#include "suspension/SuspInventory.h"
#include "suspension/Suspension.h"

namespace velmoraui::editors {

namespace {
constexpr int kTwips = 15;
QRect Twips(int left, int top, int width, int height) {
  return QRect(left / kTwips, top / kTwips, width / kTwips, height / kTwips);
}
using velmora::Suspension;
namespace sv = values::suspension;
constexpr int kCaptionLeft = 120, kColumnLeft = 2760, kColumnPitch = 1200, kBoxWidth = 1080, kRowHeight = 285,
              kRowPitch = 330, kFirstRow = 360;
constexpr int kUnitsLeft = kColumnLeft + 3 * kColumnPitch;
/// The arrays whose right-hand corners follow the left-hand ones without asymmetric entry.
const char* const kMirroredBoxes[] = {"txtRHStatic", "txtDLStatic", "txtMaxTravel", "txtRebound", "txtKspring",
                                      "txtPspring",  "txtPdamper",  "txtVelRatio",  "txtCamber"};
const int kCorners[] = {velmora::ePosFL, velmora::ePosFR, velmora::ePosRL, velmora::ePosRR};
const int kAxles[] = {velmora::ePosF, velmora::ePosR};
}  // namespace

struct InputSuspension::Scalar {
  std::string array;
  int index = 0;
  NumberBox* box = nullptr;
  const values::Number<Suspension>* number = nullptr;
};

InputSuspension::InputSuspension(QWidget* parent) : QWidget(parent) {
  setObjectName("InputSuspension");
  setFixedSize(8400 / kTwips, 9450 / kTwips);
}

InputSuspension::~InputSuspension() = default;

void InputSuspension::Build() {
  optVariable_[0] = new QRadioButton("Use Variable Component", this);
  optVariable_[0]->setObjectName("optVariable0");
  optVariable_[0]->setGeometry(Twips(120, 60, 2700, 285));
  optVariable_[1] = new QRadioButton("Use Fixed Values", this);
  optVariable_[1]->setObjectName("optVariable1");
  optVariable_[1]->setGeometry(Twips(120, 360, 2700, 285));
  auto* inventoryLabel = new QLabel("Suspension &Inventory file:", this);
  inventoryLabel->setGeometry(Twips(3000, 60, 2400, 285));
  cboSuspInventory_ = new QComboBox(this);
  cboSuspInventory_->setObjectName("cboSuspInventory");
  cboSuspInventory_->setGeometry(Twips(5400, 30, 2880, 330));
  inventoryLabel->setBuddy(cboSuspInventory_);

  tabTab_ = new QTabWidget(this);
  tabTab_->setObjectName("tabTab");
  tabTab_->setGeometry(Twips(0, 720, 8400, 7380));

  const auto caption = [](QWidget* parent, const char* text, int left, int top, int width = 2600) {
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
  const auto units = [this](QWidget* parent, const std::string& name, int index, int left, int top) {
    auto* label = new QLabel("units", parent);
    label->setObjectName(QString::fromStdString(name) + QString::number(index));
    label->setGeometry(Twips(left, top, 1500, kRowHeight));
    unitsLabels_[name].emplace_back(index, label);
    return label;
  };
  const auto box = [this](QWidget* parent, const std::string& array, int index, int left, int top,
                          const values::Number<Suspension>* number) {
    auto* b = new NumberBox(parent);
    b->setObjectName(QString::fromStdString(array) + QString::number(index));
    b->setGeometry(Twips(left, top, kBoxWidth, kRowHeight));
    b->setText("0");
    boxes_[array][static_cast<std::size_t>(index)] = b;
    if (number != nullptr) scalars_.push_back(Scalar{array, index, b, number});
    return b;
  };
  const auto list = [](QWidget* parent, const std::string& array, int index, int left, int top, int width) {
    auto* l = new QComboBox(parent);
    l->setObjectName(QString::fromStdString(array) + QString::number(index));
    l->setGeometry(Twips(left, top - 20, width, kRowHeight + 40));
    return l;
  };

  // The axle tabs: columns Left, Centre, Right.
  for (int axle : kAxles) {
    auto* page = new QWidget;
    tabTab_->addTab(page, axle == velmora::ePosF ? "&Front" : "&Rear");
    const int left = axle == velmora::ePosF ? velmora::ePosFL : velmora::ePosRL, right = left + 1;
    const int column[8] = {0, 1, 1, 0, 0, 2, 0, 2};  // by position: left 0, centre 1, right 2
    const auto x = [&column](int position) { return kColumnLeft + column[position] * kColumnPitch; };
    heading(page, "Left", x(left), 60);
    heading(page, "Centre", x(axle), 60);
    heading(page, "Right", x(right), 60);
    int row = 0;
    const auto top = [&row] { return kFirstRow + row * kRowPitch; };
    const auto rowOf = [&](const char* text, const std::string& array, bool centre, bool corners,
                           const values::Number<Suspension>* number, const char* unitsName, int unitsIndex = -1) {
      QLabel* label = caption(page, text, kCaptionLeft, top());
      NumberBox* first = nullptr;
      for (int p : {left, axle, right}) {
        if ((p == axle && !centre) || (p != axle && !corners)) continue;
        NumberBox* b = box(page, array, p, x(p), top(), number);
        if (first == nullptr) first = b;
      }
      if (first != nullptr) label->setBuddy(first);
      if (unitsName != nullptr) units(page, unitsName, unitsIndex < 0 ? axle : unitsIndex, kUnitsLeft, top());
      ++row;
      return label;
    };
    rowOf("&Setup ride height:", "txtRHStatic", false, true, &sv::RideHeightSetup, "labDistUnits");
    rowOf("Setup strut &length:", "txtDLStatic", true, true, &sv::StrutLengthSetup, "labDistUnits");
    rowOf("Max strut &bump:", "txtMaxTravel", true, true, &sv::BumpTravel, "labDistUnits");
    rowOf("Max strut droo&p:", "txtRebound", true, true, &sv::DroopTravel, "labDistUnits");
    rowOf("Droo&p gap:", "txtSpringGap", true, false, &sv::DroopGapCentre, "labDistUnits");
    QLabel* spring = rowOf(axle == velmora::ePosF ? "Sprin&g rate:" : "Sprin&g rate:", "txtKspring", true, true,
                           &sv::SpringRate, "labSRateUnits");
    if (axle == velmora::ePosF) labSpring_ = spring;
    for (int p : {left, axle, right}) {
      cboSpringName_[p] = list(page, "cboSpringName", p, x(p), kFirstRow + (row - 1) * kRowPitch, kBoxWidth + 60);
      cboSpringName_[p]->setVisible(false);
    }
    rowOf("Spring pr&eload:", "txtPspring", false, true, &sv::SpringPreload, "labForceUnits");
    rowOf("Da&mper preload:", "txtPdamper", false, true, &sv::DamperPreload, "labForceUnits");
    QLabel* rubber = caption(page, "B&ump rubber:", kCaptionLeft, top());
    for (int p : {left, axle, right}) {
      cboRubber_[p] = list(page, "cboRubber", p, x(p), top(), kBoxWidth + 60);
    }
    rubber->setBuddy(cboRubber_[left]);
    ++row;
    caption(page, "Bump rubber gap:", kCaptionLeft, top());
    for (int p : {left, axle, right}) {
      labBumpGap_[p] = new QLabel(page);
      labBumpGap_[p]->setObjectName(QString("labBumpGap%1").arg(p));
      labBumpGap_[p]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
      labBumpGap_[p]->setGeometry(Twips(x(p), top(), kBoxWidth, kRowHeight));
    }
    units(page, "labDistUnits", axle, kUnitsLeft, top());
    ++row;
    rowOf("Velocit&y ratio:", "txtVelRatio", true, true, &sv::VelocityRatioFixed, nullptr);
    rowOf("&Static camber:", "txtCamber", false, true, &sv::CamberSetup, nullptr);
    caption(page, "deg", kUnitsLeft, top() - kRowPitch, 600);
    labSuspVar_[axle] = caption(page, "&Variable susp file:", kCaptionLeft, top());
    for (int p : {left, right}) cboSuspVar_[p] = list(page, "cboSuspVar", p, x(p), top(), kBoxWidth + 60);
    labSuspVar_[axle]->setBuddy(cboSuspVar_[left]);
    ++row;
    labARB_[axle] = rowOf("&ARB rate:", "txtKarb", true, false, &sv::ARBTorsionalRate, "labARBRateUnits");
    cboARBName_[axle] = list(page, "cboARBName", axle, x(axle), top() - kRowPitch, kBoxWidth + 60);
    cboARBName_[axle]->setVisible(false);
    labARBRatio_[axle] = rowOf("ARB r&atio:", "txtARBRatio", true, false, &sv::ARBRatio, "labDegPerDispUnits");
    if (axle == velmora::ePosF) rowOf("Rac&k ratio:", "txtRackRatio", true, false, nullptr, "labDegPerDispUnits", 0);
    // The anti values and the roll centre, below the columns.
    auto* frame = new QFrame(page);
    frame->setObjectName(axle == velmora::ePosF ? "fraFAnti" : "fraRAnti");
    frame->setGeometry(Twips(0, top() + 60, 8200, 3 * kRowPitch + 60));
    const auto antiRow = [&](int r, const char* text, const std::string& array, int index,
                             const values::Number<Suspension>* number, const char* unitsText) {
      QLabel* label = caption(frame, text, kCaptionLeft, r * kRowPitch);
      label->setBuddy(box(frame, array, index, kColumnLeft + kColumnPitch, r * kRowPitch, number));
      if (unitsText != nullptr)
        caption(frame, unitsText, kUnitsLeft, r * kRowPitch, 600);
      else
        units(frame, "labDistUnits", axle, kUnitsLeft, r * kRowPitch);
      return label;
    };
    if (axle == velmora::ePosF) {
      antiRow(0, "A&nti-dive angle (Reference):", "txtFAntiDiveAngle", 0, &sv::AntiDiveFixed, "deg");
      labAntiLift_ = antiRow(1, "Anti-lif&t angle (Reference):", "txtFAntiLiftAngle", 0, &sv::AntiLiftFixed, "deg");
      fraFAnti_ = frame;
    } else {
      antiRow(0, "A&nti-rise angle (Reference):", "txtRAntiRiseAngle", 0, &sv::AntiRiseFixed, "deg");
      labAntiSquat_ = antiRow(1, "Anti-s&quat angle (Reference):", "txtRAntiSquatAngle", 0, &sv::AntiSquatFixed, "deg");
      fraRAnti_ = frame;
    }
    antiRow(2, "Roll cen&tre height (Reference):", "txtRCheight", axle, &sv::RollCentreHeightRef, nullptr);
  }
  // The rear right ride height follows from the other three: it is neither shown nor stored.
  std::erase_if(scalars_, [](const Scalar& s) { return s.array == "txtRHStatic" && s.index == velmora::ePosRR; });
  // The rack ratio is a single value (index 0) declared once.
  scalars_.push_back(Scalar{"txtRackRatio", 0, boxes_["txtRackRatio"][velmora::ePosF], &sv::RackRatio});
  boxes_["txtRackRatio"][0] = boxes_["txtRackRatio"][velmora::ePosF];

  // Compliances.
  auto* page = new QWidget;
  tabTab_->addTab(page, "&Compliances");
  auto* vertical = new QGroupBox("Vertical installation stiffness", page);
  vertical->setGeometry(Twips(60, 60, 8160, 1140));
  heading(vertical, "Front", kColumnLeft, 240);
  heading(vertical, "Rear", kColumnLeft + kColumnPitch, 240);
  caption(vertical, "&Left", kCaptionLeft, 500)->setBuddy(
      box(vertical, "txtKVertical", velmora::ePosFL, kColumnLeft, 500, &sv::VerticalInstallationRate));
  box(vertical, "txtKVertical", velmora::ePosRL, kColumnLeft + kColumnPitch, 500, &sv::VerticalInstallationRate);
  caption(vertical, "Ri&ght", kCaptionLeft, 830)->setBuddy(
      box(vertical, "txtKVertical", velmora::ePosFR, kColumnLeft, 830, &sv::VerticalInstallationRate));
  box(vertical, "txtKVertical", velmora::ePosRR, kColumnLeft + kColumnPitch, 830, &sv::VerticalInstallationRate);
  units(vertical, "labSRateUnits", 0, kUnitsLeft - kColumnPitch, 500);
  const auto compliance = [&](const char* title, const std::string& array, int frameTop,
                              const char* const rowCaptions[4], const values::Number<Suspension>& force,
                              const values::Number<Suspension>& moment) {
    auto* frame = new QGroupBox(title, page);
    frame->setGeometry(Twips(60, frameTop, 8160, 1680));
    heading(frame, "Front", kColumnLeft, 240);
    heading(frame, "Rear", kColumnLeft + kColumnPitch, 240);
    for (int axis = 0; axis < 4; ++axis) {
      const int rowTop = 500 + axis * kRowPitch;
      QLabel* label = caption(frame, rowCaptions[axis], kCaptionLeft, rowTop);
      for (int axleIndex = 0; axleIndex < 2; ++axleIndex) {
        const int k = 4 * axleIndex + axis;
        NumberBox* b = box(frame, array, k, kColumnLeft + axleIndex * kColumnPitch, rowTop,
                           sv::ComplianceIsMoment(k) ? &moment : &force);
        if (axleIndex == 0) label->setBuddy(b);
      }
      units(frame, axis == 3 ? "labTorquePerDegree" : "labForcePerDegree", axis, kUnitsLeft - kColumnPitch, rowTop);
    }
  };
  const char* const camberRows[4] = {"&X stiffness:", "&Y stiffness:", "&Z stiffness:", "&Mz stiffness:"};
  const char* const toeRows[4] = {"X &stiffness:", "Y s&tiffness:", "Z stiff&ness:", "Mz stiffn&ess:"};
  compliance("Camber", "txtCamberRate", 1320, camberRows, sv::CamberStiffnessForce, sv::CamberStiffnessMoment);
  compliance("Toe", "txtToeRate", 3120, toeRows, sv::ToeStiffnessForce, sv::ToeStiffnessMoment);

  auto* descLabel = new QLabel("&Description:", this);
  descLabel->setGeometry(Twips(0, 8160, 1200, 240));
  txtDescription_ = new QPlainTextEdit(this);
  txtDescription_->setObjectName("txtDescription");
  txtDescription_->setGeometry(Twips(0, 8400, 6000, 1020));
  descLabel->setBuddy(txtDescription_);
  labDriveType_ = new QLabel("Drive Type", this);
  labDriveType_->setObjectName("labDriveType");
  labDriveType_->setGeometry(Twips(6120, 8400, 2200, 285));

  // Handlers: none of them acts while the controls are being filled.
  for (const char* array : kMirroredBoxes)
    for (int p : {velmora::ePosFL, velmora::ePosRL}) {
      NumberBox* b = boxes_[array][static_cast<std::size_t>(p)];
      const std::string name = array;
      connect(b, &QLineEdit::textChanged, this, [this, name, p] {
        if (!loading_) RightSideMirror(name, p);
      });
    }
  for (int p = 1; p <= 7; ++p) {
    if (p == 3) continue;
    if (NumberBox* b = boxes_["txtMaxTravel"][static_cast<std::size_t>(p)])
      connect(b, &QLineEdit::textChanged, this, [this, p] {
        if (!loading_) BumpRubberGapShow(p);
      });
    if (QComboBox* l = cboRubber_[static_cast<std::size_t>(p)]) {
      connect(l, &QComboBox::activated, this, [this, p] {
        if (loading_) return;
        RightSideMirrorList(cboRubber_, p);
      });
      connect(l, &QComboBox::currentIndexChanged, this, [this, p, l] {
        if (loading_) return;
        BumpRubberGapShow(p);
        ComboTipSet(*l);
      });
    }
    for (Lists* lists : {&cboSpringName_, &cboSuspVar_})
      if (QComboBox* l = (*lists)[static_cast<std::size_t>(p)]) {
        connect(l, &QComboBox::activated, this, [this, p, lists] {
          if (!loading_) RightSideMirrorList(*lists, p);
        });
        connect(l, &QComboBox::currentIndexChanged, this, [l] { ComboTipSet(*l); });
      }
  }
  for (int axle : kAxles) {
    QComboBox* l = cboARBName_[static_cast<std::size_t>(axle)];
    connect(l, &QComboBox::currentIndexChanged, this, [l] { ComboTipSet(*l); });
  }
  connect(cboSuspInventory_, &QComboBox::activated, this, [this] {
    if (loading_) return;
    InventoryListsLoad();
    ComboTipSet(*cboSuspInventory_);
  });
  for (QRadioButton* option : optVariable_)
    connect(option, &QRadioButton::clicked, this, [this] {
      if (!loading_) Refresh();
    });
  built_ = true;
}

NumberBox& InputSuspension::Box(const std::string& array, int index) const {
  const auto it = boxes_.find(array);
  if (it == boxes_.end() || index < 0 || index > 7 || it->second[static_cast<std::size_t>(index)] == nullptr)
    platform::Raise(9, "InputSuspension.Box", "Subscript out of range: " + array + std::to_string(index));
  return *it->second[static_cast<std::size_t>(index)];
}

QComboBox& InputSuspension::List(const std::string& array, int index) const {
  const Lists* lists = array == "cboRubber"       ? &cboRubber_
                       : array == "cboSpringName" ? &cboSpringName_
                       : array == "cboSuspVar"    ? &cboSuspVar_
                       : array == "cboARBName"    ? &cboARBName_
                                                  : nullptr;
  if (lists == nullptr || index < 0 || index > 7 || (*lists)[static_cast<std::size_t>(index)] == nullptr)
    platform::Raise(9, "InputSuspension.List", "Subscript out of range: " + array + std::to_string(index));
  return *(*lists)[static_cast<std::size_t>(index)];
}

QLabel& InputSuspension::UnitsLabel(const std::string& name, int index) const {
  const auto it = unitsLabels_.find(name);
  if (it != unitsLabels_.end())
    for (const auto& [i, label] : it->second)
      if (i == index) return *label;
  platform::Raise(9, "InputSuspension.UnitsLabel", "Subscript out of range: " + name + std::to_string(index));
}

bool InputSuspension::Asymmetric() const { return host_ != nullptr && host_->Environment().app.Asymmetric; }

void InputSuspension::Init(frmInput& aoParent, velmora::DataComponent& aoEditObject) {
  fileSpec_ = FileKindOf<velmora::Suspension>().editor.fileFilter;
  name_ = "Suspension Module";
  EditObjectSet(aoEditObject);
  host_ = &aoParent;
  aoParent.RefreshUI(0);
  if (!built_) Build();
  loading_ = true;
  EditorEnvironment& env = aoParent.Environment();
  tabTab_->setCurrentIndex(kFront);
  const std::string folder = env.ProjectFolder();
  for (int p = 1; p <= 7; ++p) {
    if (QComboBox* l = cboRubber_[static_cast<std::size_t>(p)]) MLibInputForm::ComponentFileListFill(*l, folder, "*.rub");
    if (QComboBox* l = cboSuspVar_[static_cast<std::size_t>(p)]) MLibInputForm::ComponentFileListFill(*l, folder, "*.svr");
  }
  MLibInputForm::ComponentFileListFill(*cboSuspInventory_, folder, "*.sin");
  rubberCache_.Clear();
  const velmora::UnitsConverter& units = env.Units();
  const auto name = [&units](int32_t cls) { return QString::fromStdString(units.UnitsName(cls)); };
  const std::pair<const char*, QString> texts[] = {
      {"labForceUnits", name(velmora::eUCForce)},
      {"labDistUnits", name(velmora::eUCDisplacement)},
      {"labSRateUnits", name(velmora::eUCSpringRate)},
      {"labDegPerDispUnits", "deg/" + name(velmora::eUCDisplacement)},
      {"labForcePerDegree", name(velmora::eUCAngularSpringRate)},
      {"labTorquePerDegree", name(velmora::eUCTorsionalSpringRate)},
      {"labARBRateUnits", name(velmora::eUCTorsionalSpringRate)}};
  for (const auto& [labelName, text] : texts)
    for (const auto& [index, label] : unitsLabels_[labelName]) label->setText(text);
  const bool asymmetric = Asymmetric();
  for (int p : {velmora::ePosFR, velmora::ePosRR}) {
    for (const char* array : kMirroredBoxes)
      if (NumberBox* b = boxes_[array][static_cast<std::size_t>(p)]) b->setEnabled(asymmetric);
    for (Lists* lists : {&cboRubber_, &cboSpringName_, &cboSuspVar_})
      (*lists)[static_cast<std::size_t>(p)]->setEnabled(asymmetric);
  }
  Box("txtRHStatic", velmora::ePosRR).setVisible(false);
  loading_ = false;
}

void InputSuspension::EditObjectSet(velmora::DataComponent& aoEditObject) {
  auto* suspension = dynamic_cast<Suspension*>(&aoEditObject);
  if (suspension == nullptr) platform::Raise(13, "InputSuspension.EditObjectSet", "Type mismatch");
  suspension_ = suspension;
}

std::unique_ptr<velmora::DataComponent> InputSuspension::NewObject() const { return std::make_unique<Suspension>(); }

bool InputSuspension::SelectComponent(QComboBox& list, const std::string& name) {
  const bool found = MLibInputForm::SelectItemInList(host_->Environment(), &list, name);
  if (!found) list.setCurrentIndex(0);
  shownLists_[&list] = list.currentText().toStdString();
  return found;
}

bool InputSuspension::DataGet() {
  loading_ = true;
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{loading_};
  EditorEnvironment& env = host_->Environment();
  const velmora::UnitsConverter& units = env.Units();
  const std::string folder = env.ProjectFolder();
  for (int p : kCorners) MLibInputForm::ComponentFileListFill(*cboSuspVar_[static_cast<std::size_t>(p)], folder, "*.svr");
  shownLists_.clear();
  shownDescription_ = suspension_->Description();
  txtDescription_->setPlainText(QString::fromStdString(shownDescription_));
  const bool fixed = values::Get(sv::IsFixedCharacteristics, *suspension_);
  optVariable_[1]->setChecked(fixed);
  optVariable_[0]->setChecked(!fixed);
  for (const Scalar& s : scalars_) {
    const int32_t code = s.number->unitsClass >= 0 ? units.Units(s.number->unitsClass) : 0;
    s.box->SetValue(values::Get(*s.number, *suspension_, code, s.index));
  }
  for (int p : kCorners) {
    const std::string rubber = values::Get(sv::BumpRubberComponentName, *suspension_, p);
    if (!SelectComponent(*cboRubber_[static_cast<std::size_t>(p)], rubber))
      MLibInputForm::ComponentFileMissingMessage(env, "Bumprubber", rubber, "Suspension");
    QComboBox& geometry = *cboSuspVar_[static_cast<std::size_t>(p)];
    if (!fixed) {
      const std::string name = values::Get(sv::SuspVariableComponentName, *suspension_, p);
      if (!SelectComponent(geometry, name)) MLibInputForm::ComponentFileMissingMessage(env, "SuspVar", name, "Suspension");
    } else {
      geometry.setCurrentIndex(0);
      shownLists_[&geometry] = geometry.currentText().toStdString();
    }
  }
  for (int p : kAxles) {
    const std::string rubber = values::Get(sv::BumpRubberComponentName, *suspension_, p);
    if (!SelectComponent(*cboRubber_[static_cast<std::size_t>(p)], rubber))
      MLibInputForm::ComponentFileMissingMessage(env, "Bumprubber", rubber, "Suspension");
  }
  const std::string inventory = values::Get(sv::SuspInventoryComponentName, *suspension_);
  if (!inventory.empty()) {
    if (MLibInputForm::SelectItemInList(env, cboSuspInventory_, inventory)) {
      loading_ = false;
      InventoryListsLoad();
      InventoryNamesSelect();
      loading_ = true;
    } else {
      cboSuspInventory_->setCurrentIndex(0);
      // The message names the file as the suspension names it.
      MLibInputForm::ComponentFileMissingMessage(env, "Suspension Inventory", inventory, "Suspension");
    }
  } else {
    cboSuspInventory_->setCurrentIndex(0);
  }
  shownLists_[cboSuspInventory_] = cboSuspInventory_->currentText().toStdString();
  for (Lists* lists : {&cboSpringName_, &cboARBName_})
    for (QComboBox* l : *lists)
      if (l != nullptr) shownLists_[l] = l->currentText().toStdString();
  loading_ = false;
  Refresh();
  return true;
}

void InputSuspension::StoreName(QComboBox& list, const std::string& shown, const std::string& current,
                                const std::function<void(const std::string&)>& store, bool always) {
  const std::string text = list.currentText().toStdString();
  // A list left as DataGet showed it keeps the name as it was: a file missing from the project folder is
  // shown as " none" and must not be dropped by OK.
  if (!always && text == shown) return;
  const std::string name = MLibInputForm::NoneToEmpty(text);
  if (name != current) store(name);
}

bool InputSuspension::DataSet() {
  try {
    Suspension& s = *suspension_;
    const velmora::UnitsConverter& units = host_->Environment().Units();
    const std::string description = txtDescription_->toPlainText().toStdString();
    if (description != shownDescription_) s.SetDescription(description);
    const bool fixed = !optVariable_[0]->isChecked();
    values::Set(sv::IsFixedCharacteristics, s, fixed);
    for (const Scalar& sc : scalars_) {
      if (!sc.box->Changed()) continue;
      const int32_t code = sc.number->unitsClass >= 0 ? units.Units(sc.number->unitsClass) : 0;
      values::Set(*sc.number, s, code, fieldtext::TolerantNumber(sc.box->text().toStdString()), sc.index);
    }
    const auto shown = [this](QComboBox* l) {
      const auto it = shownLists_.find(l);
      return it == shownLists_.end() ? std::string("\n") : it->second;
    };
    for (int p = 1; p <= 7; ++p) {
      if (p == 3) continue;
      QComboBox* rubber = cboRubber_[static_cast<std::size_t>(p)];
      StoreName(*rubber, shown(rubber), values::Get(sv::BumpRubberComponentName, s, p),
                [&s, p](const std::string& v) { values::Set(sv::BumpRubberComponentName, s, v, p); }, false);
      if (QComboBox* geometry = cboSuspVar_[static_cast<std::size_t>(p)])
        StoreName(*geometry, shown(geometry), values::Get(sv::SuspVariableComponentName, s, p),
                  [&s, p](const std::string& v) { values::Set(sv::SuspVariableComponentName, s, v, p); }, fixed);
      // Names come from the inventory's lists, which show the names kept or, for one the inventory no
      // longer holds, its first entry; without entries (no inventory read) the names stay as they are.
      QComboBox* spring = cboSpringName_[static_cast<std::size_t>(p)];
      if (spring->count() > 0 && spring->currentText().toStdString() != values::Get(sv::SpringName, s, p))
        values::Set(sv::SpringName, s, spring->currentText().toStdString(), p);
      if (QComboBox* bar = cboARBName_[static_cast<std::size_t>(p)])
        if (bar->count() > 0 && bar->currentText().toStdString() != values::Get(sv::ARBName, s, p))
          values::Set(sv::ARBName, s, bar->currentText().toStdString(), p);
    }
    StoreName(*cboSuspInventory_, shown(cboSuspInventory_), values::Get(sv::SuspInventoryComponentName, s),
              [&s](const std::string& v) { values::Set(sv::SuspInventoryComponentName, s, v); }, false);
    s.Refresh();
    return true;
  } catch (...) {
    return false;
  }
}

void InputSuspension::Refresh() {
  const bool variable = optVariable_[0]->isChecked();
  for (int axle : kAxles) {
    labSuspVar_[static_cast<std::size_t>(axle)]->setVisible(variable);
    labARBRatio_[static_cast<std::size_t>(axle)]->setVisible(!variable);
    Box("txtARBRatio", axle).setVisible(!variable);
    UnitsLabel("labDegPerDispUnits", axle).setVisible(!variable);
  }
  for (int p : kCorners) {
    cboSuspVar_[static_cast<std::size_t>(p)]->setVisible(variable);
    Box("txtVelRatio", p).setVisible(!variable);
  }
  fraFAnti_->setVisible(!variable);
  fraRAnti_->setVisible(!variable);

  if (host_ != nullptr && host_->Environment().chassisDriveType) {
    switch (host_->Environment().chassisDriveType()) {
      case 0:
        labAntiLift_->setVisible(false);
        Box("txtFAntiLiftAngle").setVisible(false);
        labAntiSquat_->setVisible(true);
        Box("txtRAntiSquatAngle").setVisible(true);
        labDriveType_->setText("Drive type is RWD");
        break;
      case 1:
        labAntiLift_->setVisible(true);
        Box("txtFAntiLiftAngle").setVisible(true);
        labAntiSquat_->setVisible(false);
        Box("txtRAntiSquatAngle").setVisible(false);
        labDriveType_->setText("Drive type is FWD");
        break;
      case 2:
        labAntiLift_->setVisible(true);
        Box("txtFAntiLiftAngle").setVisible(true);
        labAntiSquat_->setVisible(true);
        Box("txtRAntiSquatAngle").setVisible(true);
        labDriveType_->setText("Drive type is 4WD");
        break;
      default: break;
    }
  }
  for (Lists* lists : {&cboRubber_, &cboSuspVar_})
    for (QComboBox* l : *lists)
      if (l != nullptr) ComboTipSet(*l);
  for (int p = 1; p <= 7; ++p)
    if (p != 3) BumpRubberGapShow(p);

  const bool inventory = InventoryInUse();
  for (int axle : kAxles) {
    const auto a = static_cast<std::size_t>(axle);
    labARB_[a]->setText(inventory ? "&ARB name:" : "&ARB rate:");
    UnitsLabel("labARBRateUnits", axle).setVisible(!inventory);
    Box("txtKarb", axle).setVisible(!inventory);
    cboARBName_[a]->setVisible(inventory);
    UnitsLabel("labSRateUnits", axle).setVisible(!inventory);
  }
  for (int p = 1; p <= 7; ++p) {
    if (p == 3) continue;
    cboSpringName_[static_cast<std::size_t>(p)]->setVisible(inventory);
    Box("txtKspring", p).setVisible(!inventory);
  }
  labSpring_->setText(inventory ? "Sprin&g name:" : "Sprin&g rate:");
  if (host_ != nullptr) host_->RefreshUI(0);
}

bool InputSuspension::InventoryInUse() const {
  return !MLibInputForm::NoneToEmpty(cboSuspInventory_->currentText().toStdString()).empty();
}

void InputSuspension::RightSideMirror(const std::string& array, int left) {
  if (Asymmetric()) return;
  try {
    NumberBox* a = boxes_[array][static_cast<std::size_t>(left)];
    NumberBox* b = boxes_[array][static_cast<std::size_t>(left + 1)];
    if (a != nullptr && b != nullptr && b->text() != a->text()) b->setText(a->text());
  } catch (...) {
  }
}

void InputSuspension::RightSideMirrorList(Lists& lists, int left) {
  if (Asymmetric() || (left != velmora::ePosFL && left != velmora::ePosRL)) return;
  QComboBox* a = lists[static_cast<std::size_t>(left)];
  QComboBox* b = lists[static_cast<std::size_t>(left + 1)];
  if (a != nullptr && b != nullptr && b->count() > 0 && a->currentIndex() < b->count())
    b->setCurrentIndex(a->currentIndex());
}

void InputSuspension::ComboTipSet(QComboBox& combo) { combo.setToolTip(combo.currentText()); }

void InputSuspension::BumpRubberGapShow(int position) {
  if (loading_) return;
  QComboBox* list = cboRubber_[static_cast<std::size_t>(position)];
  QLabel* gap = labBumpGap_[static_cast<std::size_t>(position)];
  if (list == nullptr || gap == nullptr) return;
  try {
    const std::string name = MLibInputForm::NoneToEmpty(list->currentText().toStdString());
    if (name.empty()) {
      gap->clear();
      return;
    }
    EditorEnvironment& env = host_->Environment();
    const int32_t displacement = env.Units().Units(velmora::eUCDisplacement);
    const std::optional<double> height =
        rubberCache_.FreeHeight(position, name, [&](const std::string& n) -> std::optional<double> {
          if (platform::EqualsIgnoreCase(n, values::Get(sv::BumpRubberComponentName, *suspension_, position)))
            return suspension_->BumpRubber(position).FreeHeight(displacement);
          velmora::SuspBumpRubber rubber;
          bool read = false;
          try {
            read = rubber.DataRead(env.ProjectFolder() + n + ".rub");
          } catch (...) {
            read = false;
          }
          if (!read) return std::nullopt;
          return rubber.FreeHeight(displacement);
        });
    if (!height) {
      env.messages.MessageShow("Unable to load Bump Rubber " + name, 48, "");
      gap->clear();
      return;
    }
    gap->setText(QString::fromStdString(
        suspension_view::BumpGapText(Box("txtMaxTravel", position).Value(), *height)));
  } catch (...) {
    gap->clear();
  }
}

void InputSuspension::InventoryListsLoad() {
  EditorEnvironment& env = host_->Environment();
  const std::string text = MLibInputForm::NoneToEmpty(cboSuspInventory_->currentText().toStdString());
  if (text.empty()) {
    Refresh();
    return;
  }
  const velmora::SuspInventory* inventory = nullptr;
  if (platform::EqualsIgnoreCase(text, values::Get(sv::SuspInventoryComponentName, *suspension_))) {
    inventory = &suspension_->SuspInventory();
  } else {
    auto read = std::make_unique<velmora::SuspInventory>();
    bool ok = false;
    try {
      ok = read->DataRead(env.ProjectFolder() + text + ".sin");
    } catch (...) {
      ok = false;
    }
    if (!ok) {
      env.messages.MessageShow("Unable to load Suspension Inventory " + text, 48, "");
      return;
    }
    chosenInventory_ = std::move(read);
    inventory = chosenInventory_.get();
  }
  const auto names = [](const velmora::InventoryItemArray& items) {
    QStringList list;
    for (int32_t i = 1; i <= items.UBound(1); ++i)
      if (items(i)) list << QString::fromStdString(items(i)->Name());
    return list;
  };
  const QStringList springs = names(inventory->SpringInventoryItems());
  const QStringList bars = names(inventory->ARBInventoryItems());
  const auto refill = [](QComboBox& list, const QStringList& entries) {
    list.clear();
    list.addItems(entries);
    if (list.count() > 0) list.setCurrentIndex(0);
  };
  for (int axle : kAxles) {
    refill(*cboARBName_[static_cast<std::size_t>(axle)], bars);
    refill(*cboSpringName_[static_cast<std::size_t>(axle)], springs);
  }
  for (int p : kCorners) refill(*cboSpringName_[static_cast<std::size_t>(p)], springs);
  Refresh();
}

void InputSuspension::InventoryNamesSelect() {
  EditorEnvironment& env = host_->Environment();
  std::vector<std::string> missing;
  const auto select = [&](QComboBox& list, const std::string& name) {
    if (!MLibInputForm::SelectItemInList(env, &list, name)) missing.push_back(name);
  };
  for (int axle : kAxles) {
    select(*cboARBName_[static_cast<std::size_t>(axle)], values::Get(sv::ARBName, *suspension_, axle));
    select(*cboSpringName_[static_cast<std::size_t>(axle)], values::Get(sv::SpringName, *suspension_, axle));
  }
  for (int p : kCorners) select(*cboSpringName_[static_cast<std::size_t>(p)], values::Get(sv::SpringName, *suspension_, p));
  const std::string message = suspension_view::MissingInventoryItemsMessage(missing);
  if (!message.empty()) env.messages.MessageShow(message, 64, "");
}

}  // namespace velmoraui::editors
