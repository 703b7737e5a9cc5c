// The bump rubber editor.
#include "editors/framework/InputSuspBumpRubber.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "editors/framework/EditorEnvironment.h"
#include "editors/framework/NumberBox.h"
#include "editors/framework/PropertyForm.h"
#include "editors/framework/PropertyModel.h"
#include "editors/framework/TableChart.h"
#include "editors/framework/VelmoraGrid.h"
#include "editors/framework/frmInput.h"
#include "foundation/UnitsClasses.h"
#include "foundation/UnitsConverter.h"
#include "platform/Error.h"
#include "shell/FileKinds.h"
#include "suspension/SuspBumpRubber.h"

namespace velmoraui::editors {

InputSuspBumpRubber::InputSuspBumpRubber(QWidget* parent) : QWidget(parent) { setObjectName("InputSuspBumpRubber"); }

InputSuspBumpRubber::~InputSuspBumpRubber() = default;

void InputSuspBumpRubber::Build() {
  EditorEnvironment& env = host_->Environment();
  model_ = new PropertyModel(env.Units(), this);
  // A free height typed as a text that is no number is stored as 0; the host's validity check judges it.
  model_->SetTextRule(PropertyModel::TextRule::Zero);
  model_->SetComponent(*rubber_);
  form_ = new PropertyForm(*model_, this);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  // The table and its chart side by side, each with room for a few columns and a dozen rows of text.
  auto* tables = new QHBoxLayout;
  layout->addLayout(tables, 1);
  const QFontMetrics fm = fontMetrics();
  ucForceDisp_ = new VelmoraGrid(env, this);
  ucForceDisp_->setObjectName("ucForceDisp");
  ucForceDisp_->setMinimumSize(fm.averageCharWidth() * 30, fm.lineSpacing() * 18);
  chtChart_ = new TableChart(this);
  chtChart_->setObjectName("chtChart");
  chtChart_->setMinimumSize(fm.averageCharWidth() * 44, fm.lineSpacing() * 18);
  tables->addWidget(ucForceDisp_, 2);
  tables->addWidget(chtChart_, 3);

  auto* heightArea = new QWidget(this);
  PropertyGrid height(*form_, *heightArea, 1);
  height.Line({"HEIGHT"});
  height.Layout().setContentsMargins(0, 0, 0, 0);
  layout->addWidget(heightArea);
  txtHeight_ = &form_->Box("HEIGHT");
  txtHeight_->setObjectName("txtHeight");
  labUnits_ = &form_->Units("HEIGHT");
  labUnits_->setObjectName("labUnits");

  auto* commentLabel = new QLabel("&Description:", this);
  txtComment_ = new QPlainTextEdit(this);
  txtComment_->setObjectName("txtComment");
  txtComment_->setFixedHeight(fm.lineSpacing() * 3 + 10);
  commentLabel->setBuddy(txtComment_);
  layout->addWidget(commentLabel);
  layout->addWidget(txtComment_);
}

void InputSuspBumpRubber::Init(frmInput& aoParent, velmora::DataComponent& aoEditObject) {
  fileSpec_ = FileKindOf<velmora::SuspBumpRubber>().editor.fileFilter;
  name_ = "Bump Rubber Component";
  EditObjectSet(aoEditObject);
  host_ = &aoParent;
  aoParent.RefreshUI(eUIStateEdit);
  if (model_ == nullptr) Build();
  form_->ShowLabels();
  ucForceDisp_->Init(eTableTypeXY, chtChart_, false, "", velmora::eUCScalar_fp, "Force", velmora::eUCForce,
                     {{"Displacement", 0}, {"", velmora::eUCDisplacement}});
}

void InputSuspBumpRubber::EditObjectSet(velmora::DataComponent& aoEditObject) {
  auto* rubber = dynamic_cast<velmora::SuspBumpRubber*>(&aoEditObject);
  if (rubber == nullptr) platform::Raise(13, "InputSuspBumpRubber.EditObjectSet", "Type mismatch");
  rubber_ = rubber;
  if (model_ != nullptr) model_->SetComponent(*rubber_);
}

bool InputSuspBumpRubber::DataGet() {
  velmora::UnitsConverter& units = host_->Environment().Units();
  const int32_t force = units.Units(velmora::eUCForce), displacement = units.Units(velmora::eUCDisplacement);
  shownComment_ = rubber_->Description();
  txtComment_->setPlainText(QString::fromStdString(shownComment_));
  // The pairs are rows of the model too, made anew by a file read into the rubber or a reset of it: the
  // model takes them as they now are.
  model_->SetComponent(*rubber_);
  form_->Show();
  ucForceDisp_->DataTableLet(rubber_->ForceDisplacementTable(force, displacement));
  return true;
}

bool InputSuspBumpRubber::DataSet() {
  try {
    velmora::UnitsConverter& units = host_->Environment().Units();
    const int32_t force = units.Units(velmora::eUCForce), displacement = units.Units(velmora::eUCDisplacement);
    const std::string comment = txtComment_->toPlainText().toStdString();
    // Values left as shown stay exactly as they are in the component; changed ones are taken from the controls.
    if (comment != shownComment_) rubber_->SetDescription(comment);
    form_->Store();
    if (ucForceDisp_->IsEdited()) {
      rubber_->SetForceDisplacementTable(ucForceDisp_->DataTableGet(), force, displacement);
      // The model walks the pairs as fields too: it takes the new ones.
      model_->SetComponent(*rubber_);
    }
    return true;
  } catch (const platform::Error&) {
    // A table the rubber refused: the store did not complete, which the host reports; the editor adds no
    // message of its own.
    return false;
  }
}

void InputSuspBumpRubber::Action(int32_t aeAction) {
  try {
    switch (aeAction) {
      case eActionCopy: ucForceDisp_->PageCopy(); break;
      case eActionPaste: ucForceDisp_->PagePaste(); break;
      case eActionResize: ucForceDisp_->ResizeTable(); break;
      default: break;
    }
  } catch (const platform::Error&) {
    // A table command that fails is ignored: the table stays as it was (a failed copy says so itself).
  }
}

std::unique_ptr<velmora::DataComponent> InputSuspBumpRubber::NewObject() const {
  return std::make_unique<velmora::SuspBumpRubber>();
}

}  // namespace velmoraui::editors
