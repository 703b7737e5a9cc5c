// The suspension editor.
#include "editors/vehicle/InputSuspension.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QStringList>
#include <QVBoxLayout>

#include <optional>
#include <string_view>
#include <vector>

#include "editors/framework/EditorEnvironment.h"
#include "editors/framework/MLibInputForm.h"
#include "editors/framework/NumberBox.h"
#include "editors/framework/PropertyForm.h"
#include "editors/framework/PropertyModel.h"
#include "editors/framework/frmInput.h"
#include "foundation/ComponentFields.h"
#include "foundation/Positions.h"
#include "foundation/UnitsClasses.h"
#include "foundation/UnitsConverter.h"
#include "platform/Error.h"
#include "platform/Text.h"
#include "shell/AppSetting.h"
#include "shell/FileKinds.h"
#include "shell/MMessage.h"
#include "suspension/SuspBumpRubber.h"
#include "suspension/SuspInventory.h"
#include "suspension/Suspension.h"

namespace velmoraui::editors {

namespace {

using velmora::Suspension;
using velmora::ePosF;
using velmora::ePosFL;
using velmora::ePosR;
using velmora::ePosRL;
using velmora::ePosRR;

/// The key of a field numbered by its position: "K SPRING 4".
std::string Key(const char* word, int position) { return std::string(word) + " " + std::to_string(position); }
/// The key of a compliance stiffness of an axle: "TOE STIFFNESS FORCE 1: 2" (axis 5 the moment).
std::string AxisKey(const char* word, int axis, int axle) {
  return std::string(word) + " " + std::to_string(axis) + ": " + std::to_string(axle);
}
/// The key of a spring rate, a corner's or a centre element's.
std::string SpringKey(int position) {
  return position < ePosFL ? Key("K SPRING CENTRE", position) : Key("K SPRING", position);
}

/// The words of the boxes whose right-hand corners follow the left-hand ones without asymmetric entry.
const char* const kMirrored[] = {"RH STATIC", "DL STATIC", "MAX TRAVEL", "DROOP TRAVEL", "K SPRING",
                                 "P SPRING",  "P DAMPER",  "VEL RATIO",  "CAMBER"};
const int kCorners[] = {ePosFL, velmora::ePosFR, ePosRL, ePosRR};
const int kAxles[] = {ePosF, ePosR};
/// Every position with a strut: the centre elements, then the corners.
const int kPositions[] = {ePosF, ePosR, ePosFL, velmora::ePosFR, ePosRL, ePosRR};

std::size_t At(int position) { return static_cast<std::size_t>(position); }

/// A framed label showing a value the editor derives, wide enough for a number of twelve digits.
QLabel* ValueLabel(const QString& name, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setObjectName(name);
  MLibInputForm::ValueFrameSet(*label);
  label->setMinimumWidth(label->fontMetrics().horizontalAdvance(QString(12, QLatin1Char('0'))) + 8);
  return label;
}

/// Sets a label's text only where that changes it (each change lays out the window around it again).
void SetText(QLabel& label, const QString& text) {
  if (label.text() != text) label.setText(text);
}

}  // namespace

InputSuspension::InputSuspension(QWidget* parent) : QWidget(parent) { setObjectName("InputSuspension"); }

InputSuspension::~InputSuspension() = default;

QString InputSuspension::DeclaredCaption(const std::string& key) const { return model_->Caption(model_->NeedRow(key)); }

QComboBox* InputSuspension::NewList(const std::string& key, QWidget* parent) {
  auto* list = new QComboBox(parent);
  list->setObjectName(QString::fromStdString(key));
  // As wide as its longest entry when first shown (the file lists are filled before), and never narrower
  // than a name of a dozen letters: the inventory's names may come only after the user chose an inventory.
  // (A list that followed its entries all the time would cost more to make than the rest of the editor.)
  list->setMinimumContentsLength(12);
  lists_[key] = list;
  return list;
}

void InputSuspension::Build() {
  model_ = new PropertyModel(host_->Environment().Units(), this);
  // Every box is read tolerantly: a text that is no number is stored as 0, and the host's validity check
  // judges the values.
  model_->SetTextRule(PropertyModel::TextRule::Zero);
  model_->SetComponent(*suspension_);
  form_ = new PropertyForm(*model_, this);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  // Above the tabs: the characteristics and the inventory.
  auto* top = new QHBoxLayout;
  layout->addLayout(top);
  auto* options = new QVBoxLayout;
  top->addLayout(options);
  optVariable_[0] = new QRadioButton("Use Variable Component", this);
  optVariable_[0]->setObjectName("optVariable0");
  optVariable_[1] = new QRadioButton("Use Fixed Values", this);
  optVariable_[1]->setObjectName("optVariable1");
  options->addWidget(optVariable_[0]);
  options->addWidget(optVariable_[1]);
  top->addStretch(1);
  auto* inventoryLabel = new QLabel(DeclaredCaption("SUSP INVENTORY FILE"), this);
  cboSuspInventory_ = NewList("SUSP INVENTORY FILE", this);
  inventoryLabel->setBuddy(cboSuspInventory_);
  top->addWidget(inventoryLabel, 0, Qt::AlignTop);
  top->addWidget(cboSuspInventory_, 0, Qt::AlignTop);

  tabTab_ = new QTabWidget(this);
  tabTab_->setObjectName("tabTab");
  ShowTabsWhole(*tabTab_);
  layout->addWidget(tabTab_, 1);

  // The axle tabs: columns Left, Centre (the axle's centre element, or the axle itself) and Right.
  for (int axle : kAxles) {
    auto* page = new QWidget;
    tabTab_->addTab(page, axle == ePosF ? "&Front" : "&Rear");
    auto* pageLayout = new QVBoxLayout(page);
    auto* area = new QWidget(page);
    pageLayout->addWidget(area);
    const int l = axle == ePosF ? ePosFL : ePosRL, r = l + 1;
    PropertyGrid grid(*form_, *area, 3);
    QGridLayout& cells = grid.Layout();
    cells.setContentsMargins(0, 0, 0, 0);
    const int column[8] = {0, 2, 2, 0, 1, 3, 1, 3};  // by position: left 1, centre 2, right 3
    // A line of lists (or derived labels) under the caption, one per position given.
    const auto listLine = [&](const QString& caption, std::initializer_list<std::pair<int, QWidget*>> widgets) {
      const int line = grid.Derived(caption, widgets.begin()->second);
      for (const auto& [p, w] : widgets)
        if (w != widgets.begin()->second) cells.addWidget(w, line, column[p]);
      return line;
    };
    grid.Headings({"Left", "Centre", "Right"});
    // The rear-right setup ride height follows from the other three: it has no box.
    grid.Line({Key("RH STATIC", l), "", r == ePosRR ? std::string() : Key("RH STATIC", r)});
    grid.Line({Key("DL STATIC", l), Key("DL STATIC CENTRE", axle), Key("DL STATIC", r)});
    grid.Line({Key("MAX TRAVEL", l), Key("MAX TRAVEL", axle), Key("MAX TRAVEL", r)});
    grid.Line({Key("DROOP TRAVEL", l), Key("DROOP TRAVEL CENTRE", axle), Key("DROOP TRAVEL", r)});
    grid.Line({"", Key("DROOP GAP CENTRE", axle), ""});
    // With an inventory the springs are names from it, in the boxes' places.
    const int springLine = grid.Line({SpringKey(l), SpringKey(axle), SpringKey(r)});
    for (int p : {l, axle, r}) {
      cboSpringName_[At(p)] = NewList(p == axle ? Key("SPRING NAME CENTRE", p) : Key("SPRING NAME", p), area);
      cells.addWidget(cboSpringName_[At(p)], springLine, column[p]);
    }
    grid.Line({Key("P SPRING", l), "", Key("P SPRING", r)});
    grid.Line({Key("P DAMPER", l), "", Key("P DAMPER", r)});
    for (int p : {l, axle, r}) cboRubber_[At(p)] = NewList(Key("BUMP RUBBER FILE", p), area);
    listLine(DeclaredCaption(Key("BUMP RUBBER FILE", l)),
             {{l, cboRubber_[At(l)]}, {axle, cboRubber_[At(axle)]}, {r, cboRubber_[At(r)]}});
    for (int p : {l, axle, r}) labBumpGap_[At(p)] = ValueLabel(QString("labBumpGap%1").arg(p), area);
    const int gapLine = listLine("Bump rubber gap:", {{l, labBumpGap_[At(l)]}, {axle, labBumpGap_[At(axle)]},
                                                      {r, labBumpGap_[At(r)]}});
    labGapUnits_[At(axle)] = new QLabel(area);
    cells.addWidget(labGapUnits_[At(axle)], gapLine, grid.UnitsColumn());
    grid.Line({Key("VEL RATIO", l), Key("VEL RATIO CENTRE", axle), Key("VEL RATIO", r)});
    grid.Line({Key("CAMBER", l), "", Key("CAMBER", r)});
    for (int p : {l, r}) cboSuspVar_[At(p)] = NewList(Key("SUSPVAR FILE", p), area);
    const int geometryLine =
        listLine(DeclaredCaption(Key("SUSPVAR FILE", l)), {{l, cboSuspVar_[At(l)]}, {r, cboSuspVar_[At(r)]}});
    labSuspVar_[At(axle)] = qobject_cast<QLabel*>(cells.itemAtPosition(geometryLine, 0)->widget());
    // With an inventory the bar is a name from it, in the box's place.
    const int barLine = grid.Line({"", Key("ARB TORSIONAL RATE", axle), ""});
    cboARBName_[At(axle)] = NewList(Key("ARB NAME", axle), area);
    cells.addWidget(cboARBName_[At(axle)], barLine, column[axle]);
    grid.Line({"", Key("ARB RATIO", axle), ""});
    if (axle == ePosF) grid.Line({"", "RACK RATIO", ""});

    // The anti values and the roll centre of fixed characteristics, below the columns.
    QWidget*& frame = axle == ePosF ? fraFAnti_ : fraRAnti_;
    frame = new QWidget(page);
    frame->setObjectName(axle == ePosF ? "fraFAnti" : "fraRAnti");
    PropertyGrid anti(*form_, *frame, 1);
    anti.Layout().setContentsMargins(0, 0, 0, 0);
    anti.Line({axle == ePosF ? "ANTI DIVE" : "ANTI RISE"});
    anti.Line({axle == ePosF ? "ANTI LIFT" : "ANTI SQUAT"});
    anti.Line({axle == ePosF ? "RC HEIGHT F" : "RC HEIGHT R"});
    pageLayout->addWidget(frame);
    pageLayout->addStretch(1);
  }

  // The compliances: the vertical installation stiffness of the corners, the camber and toe stiffnesses of
  // the axles.
  {
    auto* page = new QWidget;
    tabTab_->addTab(page, "&Compliances");
    auto* pageLayout = new QVBoxLayout(page);
    auto* vertical = new QGroupBox("Vertical installation stiffness", page);
    pageLayout->addWidget(vertical);
    PropertyGrid grid(*form_, *vertical, 2);
    grid.Headings({"Front", "Rear"});
    grid.Line("&Left", {Key("K INSTALL", ePosFL), Key("K INSTALL", ePosRL)});
    grid.Line("Ri&ght", {Key("K INSTALL", velmora::ePosFR), Key("K INSTALL", ePosRR)});
    for (const char* kind : {"CAMBER", "TOE"}) {
      auto* frame = new QGroupBox(std::string_view(kind) == "CAMBER" ? "Camber" : "Toe", page);
      pageLayout->addWidget(frame);
      PropertyGrid stiffness(*form_, *frame, 2);
      stiffness.Headings({"Front", "Rear"});
      const std::string force = std::string(kind) + " STIFFNESS FORCE", moment = std::string(kind) + " STIFFNESS MOMENT";
      for (int axis = 0; axis <= 2; ++axis)
        stiffness.Line({AxisKey(force.c_str(), axis, ePosF), AxisKey(force.c_str(), axis, ePosR)});
      stiffness.Line({AxisKey(moment.c_str(), 5, ePosF), AxisKey(moment.c_str(), 5, ePosR)});
    }
    pageLayout->addStretch(1);
  }

  auto* bottom = new QGridLayout;
  layout->addLayout(bottom);
  auto* descLabel = new QLabel("&Description:", this);
  txtDescription_ = new QPlainTextEdit(this);
  txtDescription_->setObjectName("txtDescription");
  txtDescription_->setFixedHeight(txtDescription_->fontMetrics().lineSpacing() * 4 + 10);
  descLabel->setBuddy(txtDescription_);
  labDriveType_ = new QLabel("Drive Type", this);
  labDriveType_->setObjectName("labDriveType");
  bottom->addWidget(descLabel, 0, 0);
  bottom->addWidget(labDriveType_, 0, 1, Qt::AlignRight);
  bottom->addWidget(txtDescription_, 1, 0, 1, 2);

  // Handlers: none of them acts while the controls are being filled.
  for (const char* word : kMirrored)
    for (int p : {ePosFL, ePosRL}) {
      const std::string left = Key(word, p), right = Key(word, p + 1);
      if (!form_->Placed(left) || !form_->Placed(right)) continue;
      NumberBox* a = &Box(left);
      NumberBox* b = &Box(right);
      connect(a, &QLineEdit::textChanged, this, [this, a, b] {
        if (!loading_) RightSideMirror(*a, *b);
      });
    }
  for (int p : kPositions) {
    const std::string travel = Key("MAX TRAVEL", p);
    travelBoxes_[At(p)] = &Box(travel);
    travelDecimals_[At(p)] = model_->Info(model_->NeedRow(travel)).decimals;
    connect(travelBoxes_[At(p)], &QLineEdit::textChanged, this, [this, p] {
      if (!loading_) BumpRubberGapShow(p);
    });
    QComboBox* rubber = cboRubber_[At(p)];
    connect(rubber, &QComboBox::activated, this, [this, p] {
      if (!loading_) RightSideMirrorList(cboRubber_, p);
    });
    connect(rubber, &QComboBox::currentIndexChanged, this, [this, p, rubber] {
      if (loading_) return;
      BumpRubberGapShow(p);
      ComboTipSet(*rubber);
    });
    for (Lists* lists : {&cboSpringName_, &cboSuspVar_})
      if (QComboBox* l = (*lists)[At(p)]) {
        connect(l, &QComboBox::activated, this, [this, p, lists] {
          if (!loading_) RightSideMirrorList(*lists, p);
        });
        connect(l, &QComboBox::currentIndexChanged, this, [l] { ComboTipSet(*l); });
      }
  }
  for (int axle : kAxles) {
    QComboBox* l = cboARBName_[At(axle)];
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

NumberBox& InputSuspension::Box(const std::string& key) const { return form_->Box(key); }

QComboBox& InputSuspension::List(const std::string& key) const {
  const auto it = lists_.find(key);
  if (it == lists_.end()) platform::Raise(9, "InputSuspension.List", "Subscript out of range: " + key);
  return *it->second;
}

QLabel& InputSuspension::ARBCaption(int axle) const { return form_->Caption(Key("ARB TORSIONAL RATE", axle)); }

QLabel& InputSuspension::SpringCaption() const { return form_->Caption(Key("K SPRING", ePosFL)); }

QLabel& InputSuspension::AntiLiftLabel() const { return form_->Caption("ANTI LIFT"); }

QLabel& InputSuspension::AntiSquatLabel() const { return form_->Caption("ANTI SQUAT"); }

QLabel& InputSuspension::UnitsLabel(const std::string& key) const { return form_->Units(key); }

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
  for (int p : kPositions) {
    MLibInputForm::ComponentFileListFill(*cboRubber_[At(p)], folder, "*.rub");
    if (QComboBox* l = cboSuspVar_[At(p)]) MLibInputForm::ComponentFileListFill(*l, folder, "*.svr");
  }
  MLibInputForm::ComponentFileListFill(*cboSuspInventory_, folder, "*.sin");
  rubberCache_.Clear();
  form_->ShowLabels();
  // The gaps are travels: in the travels' units.
  for (int axle : kAxles) {
    const int left = axle == ePosF ? ePosFL : ePosRL;
    SetText(*labGapUnits_[At(axle)], model_->UnitsText(model_->NeedRow(Key("MAX TRAVEL", left))));
  }
  const bool asymmetric = Asymmetric();
  for (int p : {velmora::ePosFR, ePosRR}) {
    for (const char* word : kMirrored)
      if (form_->Placed(Key(word, p))) Box(Key(word, p)).setEnabled(asymmetric);
    for (Lists* lists : {&cboRubber_, &cboSpringName_, &cboSuspVar_}) (*lists)[At(p)]->setEnabled(asymmetric);
  }
  loading_ = false;
}

void InputSuspension::EditObjectSet(velmora::DataComponent& aoEditObject) {
  auto* suspension = dynamic_cast<Suspension*>(&aoEditObject);
  if (suspension == nullptr) platform::Raise(13, "InputSuspension.EditObjectSet", "Type mismatch");
  suspension_ = suspension;
  if (model_ != nullptr) model_->SetComponent(*suspension_);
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
  const Suspension& s = *suspension_;
  const std::string folder = env.ProjectFolder();
  for (int p : kCorners) MLibInputForm::ComponentFileListFill(*cboSuspVar_[At(p)], folder, "*.svr");
  shownLists_.clear();
  shownDescription_ = s.Description();
  txtDescription_->setPlainText(QString::fromStdString(shownDescription_));
  const bool fixed = s.IsFixedCharacteristics();
  optVariable_[1]->setChecked(fixed);
  optVariable_[0]->setChecked(!fixed);
  form_->Show();
  for (int p : kCorners) {
    const std::string& rubber = s.BumpRubberComponentName(p);
    if (!SelectComponent(*cboRubber_[At(p)], rubber))
      MLibInputForm::ComponentFileMissingMessage(env, "Bumprubber", rubber, "Suspension");
    QComboBox& geometry = *cboSuspVar_[At(p)];
    if (!fixed) {
      const std::string& name = s.SuspVariableComponentName(p);
      if (!SelectComponent(geometry, name)) MLibInputForm::ComponentFileMissingMessage(env, "SuspVar", name, "Suspension");
    } else {
      geometry.setCurrentIndex(0);
      shownLists_[&geometry] = geometry.currentText().toStdString();
    }
  }
  for (int p : kAxles) {
    const std::string& rubber = s.BumpRubberComponentName(p);
    if (!SelectComponent(*cboRubber_[At(p)], rubber))
      MLibInputForm::ComponentFileMissingMessage(env, "Bumprubber", rubber, "Suspension");
  }
  const std::string inventory = s.SuspInventoryComponentName();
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
    const std::string description = txtDescription_->toPlainText().toStdString();
    if (description != shownDescription_) s.SetDescription(description);
    const bool fixed = !optVariable_[0]->isChecked();
    s.SetIsFixedCharacteristics(fixed);
    // A box left alone keeps the value exactly as it came; a changed one is read from its text.
    form_->Store();
    const auto shown = [this](QComboBox* l) {
      const auto it = shownLists_.find(l);
      return it == shownLists_.end() ? std::string("\n") : it->second;
    };
    for (int p : kPositions) {
      QComboBox* rubber = cboRubber_[At(p)];
      StoreName(*rubber, shown(rubber), s.BumpRubberComponentName(p),
                [&s, p](const std::string& v) { s.SetBumpRubberComponentName(p, v); }, false);
      if (QComboBox* geometry = cboSuspVar_[At(p)])
        StoreName(*geometry, shown(geometry), s.SuspVariableComponentName(p),
                  [&s, p](const std::string& v) { s.SetSuspVariableComponentName(p, v); }, fixed);
      // Names come from the inventory's lists, which show the names kept or, for one the inventory no
      // longer holds, its first entry; without entries (no inventory read) the names stay as they are.
      QComboBox* spring = cboSpringName_[At(p)];
      if (spring->count() > 0 && spring->currentText().toStdString() != s.SpringName(p))
        s.SetSpringName(p, spring->currentText().toStdString());
      if (QComboBox* bar = cboARBName_[At(p)])
        if (bar->count() > 0 && bar->currentText().toStdString() != s.ARBName(p))
          s.SetARBName(p, bar->currentText().toStdString());
    }
    StoreName(*cboSuspInventory_, shown(cboSuspInventory_), s.SuspInventoryComponentName(),
              [&s](const std::string& v) { s.SetSuspInventoryComponentName(v); }, false);
    s.Refresh();
    return true;
  } catch (const platform::Error&) {
    // A value the suspension refused: the store did not complete, which the host reports; the editor adds
    // no message of its own.
    return false;
  }
}

void InputSuspension::Refresh() {
  // Fixed characteristics show the corners' ratios and the anti values, geometry the corners' files.
  const bool variable = optVariable_[0]->isChecked();
  for (int axle : kAxles) {
    SetShown(*labSuspVar_[At(axle)], variable);
    const std::string ratio = Key("ARB RATIO", axle);
    for (QWidget* w : {static_cast<QWidget*>(&form_->Caption(ratio)), static_cast<QWidget*>(&Box(ratio)),
                       static_cast<QWidget*>(&UnitsLabel(ratio))})
      SetShown(*w, !variable);
  }
  for (int p : kCorners) {
    SetShown(*cboSuspVar_[At(p)], variable);
    SetShown(Box(Key("VEL RATIO", p)), !variable);
  }
  SetShown(*fraFAnti_, !variable);
  SetShown(*fraRAnti_, !variable);

  // The anti angles the chassis's drive type acts through.
  if (host_ != nullptr && host_->Environment().chassisDriveType) {
    const auto line = [this](const char* key, bool shown) {
      for (QWidget* w : {static_cast<QWidget*>(&form_->Caption(key)), static_cast<QWidget*>(&Box(key)),
                         static_cast<QWidget*>(&UnitsLabel(key))})
        SetShown(*w, shown);
    };
    const struct {
      bool lift, squat;
      const char* text;
    } drives[] = {{false, true, "Drive type is RWD"}, {true, false, "Drive type is FWD"}, {true, true, "Drive type is 4WD"}};
    const int drive = host_->Environment().chassisDriveType();
    if (drive >= 0 && drive <= 2) {
      line("ANTI LIFT", drives[drive].lift);
      line("ANTI SQUAT", drives[drive].squat);
      SetText(*labDriveType_, drives[drive].text);
    }
  }
  for (Lists* lists : {&cboRubber_, &cboSuspVar_})
    for (QComboBox* l : *lists)
      if (l != nullptr) ComboTipSet(*l);
  for (int p : kPositions) BumpRubberGapShow(p);

  // With an inventory the springs and bars are names from it, in the rates' places.
  const bool inventory = InventoryInUse();
  for (int axle : kAxles) {
    const std::string rate = Key("ARB TORSIONAL RATE", axle);
    QLabel& bar = form_->Caption(rate);
    SetText(bar, DeclaredCaption(inventory ? Key("ARB NAME", axle) : rate));
    bar.setBuddy(inventory ? static_cast<QWidget*>(cboARBName_[At(axle)]) : &Box(rate));
    SetShown(UnitsLabel(rate), !inventory);
    SetShown(Box(rate), !inventory);
    SetShown(*cboARBName_[At(axle)], inventory);
    // The spring line of each tab, named and labelled by its left corner.
    const int left = axle == ePosF ? ePosFL : ePosRL;
    QLabel& spring = form_->Caption(SpringKey(left));
    SetText(spring, DeclaredCaption(inventory ? Key("SPRING NAME", left) : SpringKey(left)));
    spring.setBuddy(inventory ? static_cast<QWidget*>(cboSpringName_[At(left)]) : &Box(SpringKey(left)));
    SetShown(UnitsLabel(SpringKey(left)), !inventory);
  }
  for (int p : kPositions) {
    SetShown(*cboSpringName_[At(p)], inventory);
    SetShown(Box(SpringKey(p)), !inventory);
  }
  if (host_ != nullptr) host_->RefreshUI(0);
}

bool InputSuspension::InventoryInUse() const {
  return !MLibInputForm::NoneToEmpty(cboSuspInventory_->currentText().toStdString()).empty();
}

void InputSuspension::RightSideMirror(NumberBox& left, NumberBox& right) {
  if (Asymmetric()) return;
  if (right.text() != left.text()) right.setText(left.text());
}

void InputSuspension::RightSideMirrorList(Lists& lists, int left) {
  if (Asymmetric() || (left != ePosFL && left != ePosRL)) return;
  QComboBox* a = lists[At(left)];
  QComboBox* b = lists[At(left + 1)];
  if (a != nullptr && b != nullptr && b->count() > 0 && a->currentIndex() < b->count())
    b->setCurrentIndex(a->currentIndex());
}

void InputSuspension::ComboTipSet(QComboBox& combo) { combo.setToolTip(combo.currentText()); }

void InputSuspension::BumpRubberGapShow(int position) {
  if (loading_) return;
  QComboBox* list = cboRubber_[At(position)];
  QLabel* gap = labBumpGap_[At(position)];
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
          if (platform::EqualsIgnoreCase(n, suspension_->BumpRubberComponentName(position)))
            return suspension_->BumpRubber(position).FreeHeight(displacement);
          velmora::SuspBumpRubber rubber;
          bool read = false;
          try {
            read = rubber.DataRead(env.ProjectFolder() + n + ".rub");
          } catch (const platform::Error&) {
            read = false;  // a file that cannot be read is said below, as for a read that failed
          }
          if (!read) return std::nullopt;
          return rubber.FreeHeight(displacement);
        });
    if (!height) {
      env.messages.MessageShow("Unable to load Bump Rubber " + name, 48, "");
      gap->clear();
      return;
    }
    // The gap is shown as the travel is, to the travel's decimals.
    SetText(*gap, QString::fromStdString(suspension_view::BumpGapText(travelBoxes_[At(position)]->Value(), *height,
                                                                      travelDecimals_[At(position)])));
  } catch (const platform::Error&) {
    gap->clear();  // a gap that cannot be worked out (a travel or height the units refuse) is not shown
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
  if (platform::EqualsIgnoreCase(text, suspension_->SuspInventoryComponentName())) {
    inventory = &suspension_->SuspInventory();
  } else {
    auto read = std::make_unique<velmora::SuspInventory>();
    bool ok = false;
    try {
      ok = read->DataRead(env.ProjectFolder() + text + ".sin");
    } catch (const platform::Error&) {
      ok = false;  // a file that cannot be read is said below, as for a read that failed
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
  for (int axle : kAxles) refill(*cboARBName_[At(axle)], bars);
  for (int p : kPositions) refill(*cboSpringName_[At(p)], springs);
  Refresh();
}

void InputSuspension::InventoryNamesSelect() {
  EditorEnvironment& env = host_->Environment();
  std::vector<std::string> missing;
  const auto select = [&](QComboBox& list, const std::string& name) {
    if (!MLibInputForm::SelectItemInList(env, &list, name)) missing.push_back(name);
  };
  for (int axle : kAxles) {
    select(*cboARBName_[At(axle)], suspension_->ARBName(axle));
    select(*cboSpringName_[At(axle)], suspension_->SpringName(axle));
  }
  for (int p : kCorners) select(*cboSpringName_[At(p)], suspension_->SpringName(p));
  const std::string message = suspension_view::MissingInventoryItemsMessage(missing);
  if (!message.empty()) env.messages.MessageShow(message, 64, "");
}

}  // namespace velmoraui::editors
