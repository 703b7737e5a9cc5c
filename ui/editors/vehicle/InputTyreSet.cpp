// The tyre set editor.
#include "editors/vehicle/InputTyreSet.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QVBoxLayout>

#include "editors/framework/EditorEnvironment.h"
#include "editors/framework/FieldText.h"
#include "editors/framework/MLibInputForm.h"
#include "editors/framework/NumberBox.h"
#include "editors/framework/PropertyForm.h"
#include "editors/framework/PropertyModel.h"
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
// Shows one tyre set in the host's editor window and writes it back. Init comes first: it takes
// the component and the host, builds the widgets once and fills the tyre lists. DataGet then
// copies the set into the controls, and DataSet returns the controls' contents to the set. Corners
// are numbered 4 to 7 in calls and 0 to 3 in the arrays, with even indexes on the left and odd
// ones on the right. Without asymmetric entry, change signals from the lists and toe-in boxes copy
// left to right.
const char* const kCornerNames[] = {"front left", "front right", "rear left", "rear right"};
const char* const kToeInKeys[] = {"TOE IN4", "TOE IN5", "TOE IN6", "TOE IN7"};
}  // namespace

InputTyreSet::InputTyreSet(QWidget* parent) : QWidget(parent) { setObjectName("InputTyreSet"); }

InputTyreSet::~InputTyreSet() = default;

// Both conditions must hold for the external pattern: the external model with interface 209 still
// gives "*.td1", and with 210 it gives "*.stt".
std::string InputTyreSet::TyreFilePattern(bool altTyreUse, int32_t interfaceVersion) {
  return altTyreUse && interfaceVersion >= 210 ? "*.stt" : "*.td1";
}

// Corner 6 gives index 2 and so "TOE IN6". ToeInBox hands the result straight to the form, so its
// callers keep the corner within 4 to 7.
const char* InputTyreSet::ToeInKey(int corner) { return corner >= 4 && corner <= 7 ? kToeInKeys[corner - 4] : ""; }

// Build lays out the key's line before each call, and the arrows are then set beside that box.
// They step by 1 between the two limits.
SpinButton* InputTyreSet::PercentSpin(PropertyGrid& grid, const char* key, double minimum, double maximum) {
  auto* spin = new SpinButton(&grid.Parent());
  spin->Bind(&form_->Box(key), 1, minimum, maximum);
  grid.Beside(key, spin);
  return spin;
}

// Runs once, from Init, after the host and the tyre set are known, since the model takes its units
// from one and its values from the other.
void InputTyreSet::Build() {
  model_ = new PropertyModel(host_->Environment().Units(), this);
  // Every box is read tolerantly: a text that is no number is stored as 0, and the host's validity check
  // judges the values.
  model_->SetTextRule(PropertyModel::TextRule::Zero);
  model_->SetComponent(*tyreSet_);
  form_ = new PropertyForm(*model_, this);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  tabTyres_ = new QTabWidget(this);
  tabTyres_->setObjectName("tabTyres");
  ShowTabsWhole(*tabTyres_);
  layout->addWidget(tabTyres_);
  for (int axle = 0; axle < 2; ++axle) {
    auto* page = new QWidget;
    tabTyres_->addTab(page, axle == 0 ? "&Front" : "&Rear");
    PropertyGrid grid(*form_, *page, 2);
    grid.Headings({"Left", "Right"});
    // Axle 0 covers indexes 0 and 1, axle 1 covers 2 and 3. Adding 4 gives the corner, so the rear
    // lists are named cboTyres6 and cboTyres7.
    const int left = axle * 2, right = left + 1;
    for (int i : {left, right}) {
      cboTyres_[i] = new QComboBox(page);
      cboTyres_[i]->setObjectName(QString("cboTyres%1").arg(i + 4));
      connect(cboTyres_[i], &QComboBox::currentIndexChanged, this, [this] { RightSideMirrorLists(); });
    }
    const int line = grid.Derived("&Tyre:", cboTyres_[left]);
    grid.Layout().addWidget(cboTyres_[right], line, 2);
    grid.Line({kToeInKeys[left], kToeInKeys[right]});
    for (int i : {left, right}) {
      txtToeIn_[i] = &form_->Box(kToeInKeys[i]);
      spnSpin_[i] = new SpinButton(page);
      spnSpin_[i]->SetClickHandler([this, i](int direction) { ToeInStep(i + 4, direction); });
      grid.Beside(kToeInKeys[i], spnSpin_[i]);
      // The mirror walks both axles, so no toe-in text may change until the loop has made all four
      // boxes.
      connect(txtToeIn_[i], &QLineEdit::textChanged, this, [this] { RightSideMirrorToeIn(); });
    }
    auto* frame = new QFrame(page);
    frame->setObjectName(axle == 0 ? "fraAxleGripF" : "fraAxleGripR");
    PropertyGrid grip(*form_, *frame, 1);
    grip.Layout().setContentsMargins(0, 0, 0, 0);
    const char* key = axle == 0 ? "GRIP MOD AXLE 1" : "GRIP MOD AXLE 2";
    grip.Line({key});
    PercentSpin(grip, key, 1, 200);
    grid.Wide(frame);
    grid.End();
    (axle == 0 ? fraAxleGripF_ : fraAxleGripR_) = frame;
  }
  fraGeneral_ = new QGroupBox("General", this);
  fraGeneral_->setObjectName("fraGeneral");
  PropertyGrid general(*form_, *fraGeneral_, 1);
  general.Line({"CORNER DRAG"});
  spnSpin2_ = PercentSpin(general, "CORNER DRAG", 0, 100);
  general.Line({"GRIP MOD"});
  PercentSpin(general, "GRIP MOD", 1, 200);
  layout->addWidget(fraGeneral_);
  auto* descLabel = new QLabel("&Description:", this);
  txtDescription_ = new QPlainTextEdit(this);
  txtDescription_->setObjectName("txtDescription");
  txtDescription_->setFixedHeight(txtDescription_->fontMetrics().lineSpacing() * 3 + 10);
  descLabel->setBuddy(txtDescription_);
  layout->addWidget(descLabel);
  layout->addWidget(txtDescription_);
  built_ = true;
}

NumberBox& InputTyreSet::Box(const std::string& key) const { return form_->Box(key); }

QLabel& InputTyreSet::UnitsLabel(const std::string& key) const { return form_->Units(key); }

// Before Init there is no host, and the answer is false.
bool InputTyreSet::Asymmetric() const { return host_ != nullptr && host_->Environment().app.Asymmetric; }

// The component is set before Build, which binds the model to it. On a later Init the widgets are
// kept, and EditObjectSet alone moves the model to the new component.
void InputTyreSet::Init(frmInput& aoParent, velmora::DataComponent& aoEditObject) {
  fileSpec_ = FileKindOf<velmora::TyreSet>().editor.fileFilter;
  name_ = "TyreSet Module";
  EditObjectSet(aoEditObject);
  host_ = &aoParent;
  aoParent.RefreshUI(0);
  if (!built_) Build();
  EditorEnvironment& env = aoParent.Environment();
  tabTyres_->setCurrentIndex(0);
  // A host without these callbacks counts as version 0, and the tyre set itself then tells whether
  // the external model is used.
  const int32_t version = env.altTyreInterfaceVersion ? env.altTyreInterfaceVersion() : 0;
  const std::string pattern = TyreFilePattern(env.altTyreUse ? env.altTyreUse() : tyreSet_->AltTyreUse(), version);
  for (QComboBox* list : cboTyres_) {
    // Filling a list changes its current index; unblocked, that would start the mirroring while
    // other lists still hold their old entries.
    const QSignalBlocker quiet(list);
    MLibInputForm::ComponentFileListFill(*list, env.ProjectFolder(), pattern);
  }
  const bool asymmetric = Asymmetric();
  // Indexes 1 and 3 are the right-hand corners, which take no input of their own while they follow
  // the left.
  for (int i : {1, 3}) {
    cboTyres_[i]->setEnabled(asymmetric);
    txtToeIn_[i]->setEnabled(asymmetric);
    spnSpin_[i]->setEnabled(asymmetric);
  }
  const bool general = env.app.AppMode != 2;
  SetShown(*fraGeneral_, general);
  SetShown(*fraAxleGripF_, general);
  SetShown(*fraAxleGripR_, general);
  form_->ShowLabels();
}

// A component of another type raises error 13 before anything is replaced, so the editor keeps its
// previous set. At the first call the model does not exist yet, and Build binds it.
void InputTyreSet::EditObjectSet(velmora::DataComponent& aoEditObject) {
  auto* set = dynamic_cast<velmora::TyreSet*>(&aoEditObject);
  if (set == nullptr) platform::Raise(13, "InputTyreSet.EditObjectSet", "Type mismatch");
  tyreSet_ = set;
  if (model_ != nullptr) model_->SetComponent(*tyreSet_);
}

std::unique_ptr<velmora::DataComponent> InputTyreSet::NewObject() const { return std::make_unique<velmora::TyreSet>(); }

// Keeps the description as shown, for DataSet to compare with. A missing tyre file is reported but
// does not stop the loading, and the result is still true.
bool InputTyreSet::DataGet() {
  EditorEnvironment& env = host_->Environment();
  shownDescription_ = tyreSet_->Description();
  txtDescription_->setPlainText(QString::fromStdString(shownDescription_));
  for (int corner = 4; corner <= 7; ++corner) {
    const std::string name = tyreSet_->TyreComponentName(corner);
    QComboBox& list = TyreList(corner);
    if (!MLibInputForm::SelectItemInList(env, &list, name)) {
      // The list shows " none", whatever it showed before, and the message names the file the set names.
      list.setCurrentIndex(0);
      MLibInputForm::ComponentFileMissingMessage(env, "Tyre", name, "Tyre Set");
    }
  }
  form_->Show();
  return true;
}

bool InputTyreSet::DataSet() {
  EditorEnvironment& env = host_->Environment();
  // Names the step in progress, so that the handler below can tell the user which entry was
  // refused.
  std::string field = "Description";
  try {
    velmora::TyreSet& s = *tyreSet_;
    const std::string description = txtDescription_->toPlainText().toStdString();
    if (description != shownDescription_) s.SetDescription(description);
    field = "the tyre set";
    form_->Store();
    for (int corner = 4; corner <= 7; ++corner) {
      field = std::string("the ") + kCornerNames[corner - 4] + " tyre";
      const std::string chosen = TyreList(corner).currentText().toStdString();
      // The comparison treats the list's none entry as an empty name and ignores case, so an
      // unchanged choice is not written again.
      if (!platform::EqualsIgnoreCase(MLibInputForm::NoneToEmpty(chosen), s.TyreComponentName(corner)))
        s.SetTyreComponentName(corner, chosen);
      // A right-hand box that follows the left one shows the left one's number without being typed into:
      // it stores that number.
      field = std::string("the ") + kCornerNames[corner - 4] + " toe-in";
      const int row = model_->NeedRow(kToeInKeys[corner - 4]);
      const NumberBox& toe = ToeInBox(corner);
      if (toe.Value() != model_->ShownValue(row)) model_->StoreShown(row, toe.Value());
    }
    field = "the tyre files";
    // Runs after all four names are in place. A failure here is reported under the tyre files and
    // makes DataSet return false.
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
      // Matched by text, not by index; a text the right-hand list lacks leaves its choice alone.
      // Setting the index signals again, but that nested call finds equal texts and stops.
      const int at = cboTyres_[i + 1]->findText(cboTyres_[i]->currentText());
      if (at >= 0) cboTyres_[i + 1]->setCurrentIndex(at);
    }
}

void InputTyreSet::RightSideMirrorToeIn() {
  if (Asymmetric()) return;
  for (int i : {0, 2})
    if (txtToeIn_[i + 1]->text() != txtToeIn_[i]->text()) {
      // An unedited left box passes its number together with its text, so the right one need not
      // derive the number from the text. An edited box passes its text alone.
      if (!txtToeIn_[i]->Changed())
        txtToeIn_[i + 1]->SetValueShown(txtToeIn_[i]->Value(), txtToeIn_[i]->text());
      else
        txtToeIn_[i + 1]->setText(txtToeIn_[i]->text());
    }
}

// Only the sign of the direction counts: 0.3 with direction 5 becomes 0.4. Setting the text of a
// left-hand box also triggers the mirroring to the right.
void InputTyreSet::ToeInStep(int corner, int direction) {
  if (corner < 4 || corner > 7 || direction == 0) return;
  NumberBox& box = ToeInBox(corner);
  const double value = fieldtext::TolerantNumber(box.text().toStdString()) + 0.1 * (direction > 0 ? 1 : -1);
  box.setText(QString::fromStdString(platform::NumberText(value)));
}

}  // namespace velmoraui::editors
