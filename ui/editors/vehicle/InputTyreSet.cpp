// The tyre set editor.
#include "editors/vehicle/InputTyreSet.h"

#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTabWidget>

#include "editors/framework/ComponentValues.h"
#include "editors/framework/EditorEnvironment.h"
#include "editors/framework/FieldText.h"
#include "editors/framework/MLibInputForm.h"
#include "editors/framework/NumberBox.h"
#include "editors/framework/SpinButton.h"
#include "editors/framework/frmInput.h"
#include "platform/Error.h"
#include "platform/NumberText.h"
#include "platform/Text.h"
#include "shell/AppSetting.h"
#include "shell/FileKinds.h"
#include "vehicle/TyreSet.h"

namespace velmoraui::editors {

namespace {
constexpr int kTwips = 15;
QRect Twips(int left, int top, int width, int height) {
  return QRect(left / kTwips, top / kTwips, width / kTwips, height / kTwips);
}
namespace tv = values::tyreset;
const char* const kCornerNames[] = {"front left", "front right", "rear left", "rear right"};
}  // namespace

InputTyreSet::InputTyreSet(QWidget* parent) : QWidget(parent) {
  setObjectName("InputTyreSet");
  setFixedSize(7800 / kTwips, 5700 / kTwips);
}

InputTyreSet::~InputTyreSet() = default;

std::string InputTyreSet::TyreFilePattern(bool altTyreUse, int32_t interfaceVersion) {
  return altTyreUse && interfaceVersion >= 210 ? "*.stt" : "*.td1";
}

void InputTyreSet::Build() {
  tabTyres_ = new QTabWidget(this);
  tabTyres_->setObjectName("tabTyres");
  tabTyres_->setGeometry(Twips(0, 0, 7800, 2760));
  for (int axle = 0; axle < 2; ++axle) {
    auto* page = new QWidget;
    tabTyres_->addTab(page, axle == 0 ? "&Front" : "&Rear");
    auto* left = new QLabel("Left", page);
    auto* right = new QLabel("Right", page);
    QFont bold = left->font();
    bold.setBold(true);
    left->setFont(bold);
    right->setFont(bold);
    left->setGeometry(Twips(1200, 120, 2400, 285));
    right->setGeometry(Twips(4440, 120, 2400, 285));
    auto* tyreLabel = new QLabel("&Tyre:", page);
    tyreLabel->setGeometry(Twips(120, 480, 1000, 285));
    auto* toeLabel = new QLabel("Toe &in:", page);
    toeLabel->setGeometry(Twips(120, 960, 1000, 285));
    for (int side = 0; side < 2; ++side) {
      const int i = axle * 2 + side, x = side == 0 ? 1200 : 4440;
      cboTyres_[i] = new QComboBox(page);
      cboTyres_[i]->setObjectName(QString("cboTyres%1").arg(i + 4));
      cboTyres_[i]->setGeometry(Twips(x, 450, 3000, 330));
      txtToeIn_[i] = new NumberBox(page);
      txtToeIn_[i]->setObjectName(QString("txtToeIn%1").arg(i + 4));
      txtToeIn_[i]->setGeometry(Twips(x, 960, 900, 285));
      spnSpin_[i] = new SpinButton(page);
      spnSpin_[i]->setGeometry(Twips(x + 900, 960, 255, 285));
      spnSpin_[i]->SetClickHandler([this, i](int direction) { ToeInStep(i + 4, direction); });
      (new QLabel("deg", page))->setGeometry(Twips(x + 1200, 960, 500, 285));
      connect(cboTyres_[i], &QComboBox::currentIndexChanged, this, [this] { RightSideMirrorLists(); });
      connect(txtToeIn_[i], &QLineEdit::textChanged, this, [this] { RightSideMirrorToeIn(); });
    }
    tyreLabel->setBuddy(cboTyres_[axle * 2]);
    toeLabel->setBuddy(txtToeIn_[axle * 2]);
    auto* frame = new QFrame(page);
    frame->setObjectName(axle == 0 ? "fraAxleGripF" : "fraAxleGripR");
    frame->setGeometry(Twips(0, 1440, 7600, 500));
    auto* gripLabel = new QLabel("&Axle grip modifier:", frame);
    gripLabel->setGeometry(Twips(120, 60, 1800, 285));
    auto* box = new NumberBox(frame);
    box->setGeometry(Twips(1920, 60, 900, 285));
    box->setObjectName(axle == 0 ? "txtGripModiferAxleF" : "txtGripModiferAxleR");
    gripLabel->setBuddy(box);
    auto* spin = new SpinButton(frame);
    spin->setGeometry(Twips(2820, 60, 255, 285));
    spin->Bind(box, 1, 1, 200);
    (new QLabel("%", frame))->setGeometry(Twips(3120, 60, 300, 285));
    (axle == 0 ? fraAxleGripF_ : fraAxleGripR_) = frame;
    (axle == 0 ? txtGripModiferAxleF_ : txtGripModiferAxleR_) = box;
  }
  fraGeneral_ = new QGroupBox("General", this);
  fraGeneral_->setObjectName("fraGeneral");
  fraGeneral_->setGeometry(Twips(0, 2880, 7800, 1140));
  const auto row = [this](const char* caption, int top, double minimum, double maximum, SpinButton** spinOut) {
    auto* label = new QLabel(caption, fraGeneral_);
    label->setGeometry(Twips(120, top, 1800, 285));
    auto* box = new NumberBox(fraGeneral_);
    box->setGeometry(Twips(1920, top, 900, 285));
    label->setBuddy(box);
    auto* spin = new SpinButton(fraGeneral_);
    spin->setGeometry(Twips(2820, top, 255, 285));
    spin->Bind(box, 1, minimum, maximum);
    if (spinOut != nullptr) *spinOut = spin;
    (new QLabel("%", fraGeneral_))->setGeometry(Twips(3120, top, 300, 285));
    return box;
  };
  txtDragFactor_ = row("&Cornering drag:", 300, 0, 100, &spnSpin2_);
  txtDragFactor_->setObjectName("txtDragFactor");
  txtGripModifier_ = row("Overall &grip modifier:", 700, 1, 200, nullptr);
  txtGripModifier_->setObjectName("txtGripModifier");
  auto* descLabel = new QLabel("&Description:", this);
  descLabel->setGeometry(Twips(0, 4140, 1200, 240));
  txtDescription_ = new QPlainTextEdit(this);
  txtDescription_->setObjectName("txtDescription");
  txtDescription_->setGeometry(Twips(0, 4380, 7800, 852));
  descLabel->setBuddy(txtDescription_);
  built_ = true;
}

bool InputTyreSet::Asymmetric() const { return host_ != nullptr && host_->Environment().app.Asymmetric; }

void InputTyreSet::Init(frmInput& aoParent, velmora::DataComponent& aoEditObject) {
  fileSpec_ = FileKindOf<velmora::TyreSet>().editor.fileFilter;
  name_ = "TyreSet Module";
  EditObjectSet(aoEditObject);
  host_ = &aoParent;
  aoParent.RefreshUI(0);
  if (!built_) Build();
  EditorEnvironment& env = aoParent.Environment();
  tabTyres_->setCurrentIndex(0);
  const int32_t version = env.altTyreInterfaceVersion ? env.altTyreInterfaceVersion() : 0;
  const std::string pattern = TyreFilePattern(env.altTyreUse ? env.altTyreUse() : tyreSet_->AltTyreUse(), version);
  for (QComboBox* list : cboTyres_) {
    const QSignalBlocker quiet(list);
    MLibInputForm::ComponentFileListFill(*list, env.ProjectFolder(), pattern);
  }
  const bool asymmetric = Asymmetric();
  for (int i : {1, 3}) {
    cboTyres_[i]->setEnabled(asymmetric);
    txtToeIn_[i]->setEnabled(asymmetric);
    spnSpin_[i]->setEnabled(asymmetric);
  }
  const bool general = env.app.AppMode != 2;
  fraGeneral_->setVisible(general);
  fraAxleGripF_->setVisible(general);
  fraAxleGripR_->setVisible(general);
}

void InputTyreSet::EditObjectSet(velmora::DataComponent& aoEditObject) {
  auto* set = dynamic_cast<velmora::TyreSet*>(&aoEditObject);
  if (set == nullptr) platform::Raise(13, "InputTyreSet.EditObjectSet", "Type mismatch");
  tyreSet_ = set;
}

std::unique_ptr<velmora::DataComponent> InputTyreSet::NewObject() const { return std::make_unique<velmora::TyreSet>(); }

bool InputTyreSet::DataGet() {
  EditorEnvironment& env = host_->Environment();
  shownDescription_ = tyreSet_->Description();
  txtDescription_->setPlainText(QString::fromStdString(shownDescription_));
  for (int corner = 4; corner <= 7; ++corner) {
    const std::string name = values::Get(tv::TyreComponentName, *tyreSet_, corner);
    QComboBox& list = TyreList(corner);
    if (!MLibInputForm::SelectItemInList(env, &list, name)) {
      // The list shows " none", whatever it showed before, and the message names the file the set names.
      list.setCurrentIndex(0);
      MLibInputForm::ComponentFileMissingMessage(env, "Tyre", name, "Tyre Set");
    }
  }
  const auto percent = [](NumberBox& box, double value, bool formatted) {
    if (formatted)
      box.SetValueShown(value * 100, QString::fromStdString(platform::FormatNumber(value * 100, "0.0")));
    else
      box.SetValue(value * 100);
  };
  percent(*txtDragFactor_, values::Get(tv::CorneringDragFactor, *tyreSet_, 0), true);
  percent(*txtGripModifier_, values::Get(tv::GripModifierGlobal, *tyreSet_, 0), true);
  percent(*txtGripModiferAxleF_, values::Get(tv::GripModifierAxle, *tyreSet_, 0, 1), false);
  percent(*txtGripModiferAxleR_, values::Get(tv::GripModifierAxle, *tyreSet_, 0, 2), false);
  for (int corner = 4; corner <= 7; ++corner) ToeInBox(corner).SetValue(values::Get(tv::ToeIn, *tyreSet_, 0, corner));
  return true;
}

bool InputTyreSet::DataSet() {
  EditorEnvironment& env = host_->Environment();
  std::string field = "Description";
  try {
    velmora::TyreSet& s = *tyreSet_;
    const std::string description = txtDescription_->toPlainText().toStdString();
    if (description != shownDescription_) s.SetDescription(description);
    const auto percent = [&field](NumberBox& box, const char* name, auto&& store) {
      field = name;
      if (box.Changed()) store(fieldtext::TolerantNumber(box.text().toStdString()) / 100);
    };
    percent(*txtDragFactor_, "Cornering drag", [&s](double v) { values::Set(tv::CorneringDragFactor, s, 0, v); });
    percent(*txtGripModifier_, "Overall grip modifier", [&s](double v) { values::Set(tv::GripModifierGlobal, s, 0, v); });
    percent(*txtGripModiferAxleF_, "the front axle grip modifier",
            [&s](double v) { values::Set(tv::GripModifierAxle, s, 0, v, 1); });
    percent(*txtGripModiferAxleR_, "the rear axle grip modifier",
            [&s](double v) { values::Set(tv::GripModifierAxle, s, 0, v, 2); });
    for (int corner = 4; corner <= 7; ++corner) {
      field = std::string("the ") + kCornerNames[corner - 4] + " tyre";
      const std::string chosen = TyreList(corner).currentText().toStdString();
      if (!platform::EqualsIgnoreCase(MLibInputForm::NoneToEmpty(chosen), values::Get(tv::TyreComponentName, s, corner)))
        values::Set(tv::TyreComponentName, s, chosen, corner);
      field = std::string("the ") + kCornerNames[corner - 4] + " toe-in";
      NumberBox& toe = ToeInBox(corner);
      // A box left alone gives back its number exactly; a right-hand box that follows the left one differs.
      if (toe.Value() != values::Get(tv::ToeIn, s, 0, corner)) values::Set(tv::ToeIn, s, 0, toe.Value(), corner);
    }
    field = "the tyre files";
    s.Refresh();
    return true;
  } catch (...) {
    const platform::Error e = platform::CurrentError();
    fieldtext::RefuseField(env, field, "", e.Description());
    return false;
  }
}

void InputTyreSet::Refresh() { RightSideMirrorLists(); }

void InputTyreSet::RightSideMirrorLists() {
  if (Asymmetric()) return;
  for (int i : {0, 2})
    if (cboTyres_[i + 1]->currentText() != cboTyres_[i]->currentText()) {
      const int at = cboTyres_[i + 1]->findText(cboTyres_[i]->currentText());
      if (at >= 0) cboTyres_[i + 1]->setCurrentIndex(at);
    }
}

void InputTyreSet::RightSideMirrorToeIn() {
  if (Asymmetric()) return;
  for (int i : {0, 2})
    if (txtToeIn_[i + 1]->text() != txtToeIn_[i]->text()) {
      if (!txtToeIn_[i]->Changed())
        txtToeIn_[i + 1]->SetValue(txtToeIn_[i]->Value());
      else
        txtToeIn_[i + 1]->setText(txtToeIn_[i]->text());
    }
}

void InputTyreSet::ToeInStep(int corner, int direction) {
  if (corner < 4 || corner > 7 || direction == 0) return;
  NumberBox& box = ToeInBox(corner);
  const double value = fieldtext::TolerantNumber(box.text().toStdString()) + 0.1 * (direction > 0 ? 1 : -1);
  box.setText(QString::fromStdString(platform::NumberText(value)));
}

}  // namespace velmoraui::editors
