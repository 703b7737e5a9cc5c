// The bump rubber editor.
#include "editors/framework/InputSuspBumpRubber.h"

#include <QLabel>
#include <QPlainTextEdit>

#include "editors/framework/EditorEnvironment.h"
#include "editors/framework/NumberBox.h"
#include "editors/framework/TableChart.h"
#include "editors/framework/VelmoraGrid.h"
#include "editors/framework/frmInput.h"
#include "foundation/UnitsClasses.h"
#include "foundation/UnitsConverter.h"
#include "platform/Error.h"
#include "shell/FileKinds.h"
#include "suspension/SuspBumpRubber.h"

namespace velmoraui::editors {

namespace {
constexpr int kTwips = 15;
QRect Twips(int left, int top, int width, int height) {
  return QRect(left / kTwips, top / kTwips, width / kTwips, height / kTwips);
}
}  // namespace

InputSuspBumpRubber::InputSuspBumpRubber(QWidget* parent) : QWidget(parent) {
  setObjectName("InputSuspBumpRubber");
  setFixedSize(8550 / kTwips, 6855 / kTwips);
}

InputSuspBumpRubber::~InputSuspBumpRubber() = default;

void InputSuspBumpRubber::Init(frmInput& aoParent, velmora::DataComponent& aoEditObject) {
  fileSpec_ = FileKindOf<velmora::SuspBumpRubber>().editor.fileFilter;
  name_ = "Bump Rubber Component";
  EditObjectSet(aoEditObject);
  host_ = &aoParent;
  aoParent.RefreshUI(eUIStateEdit);

  ucForceDisp_ = new VelmoraGrid(aoParent.Environment(), this);
  ucForceDisp_->setObjectName("ucForceDisp");
  ucForceDisp_->setGeometry(Twips(120, 0, 3255, 5175));
  chtChart_ = new TableChart(this);
  chtChart_->setObjectName("chtChart");
  chtChart_->setGeometry(Twips(3600, 0, 4815, 5175));
  auto* heightLabel = new QLabel("Free &height:", this);
  heightLabel->move(0, 5280 / kTwips);
  txtHeight_ = new NumberBox(this);
  txtHeight_->setObjectName("txtHeight");
  txtHeight_->setGeometry(Twips(1080, 5280, 1095, 285));
  heightLabel->setBuddy(txtHeight_);
  labUnits_ = new QLabel("units", this);
  labUnits_->setObjectName("labUnits");
  labUnits_->move(2280 / kTwips, 5280 / kTwips);
  auto* commentLabel = new QLabel("&Description:", this);
  commentLabel->move(0, 5760 / kTwips);
  txtComment_ = new QPlainTextEdit(this);
  txtComment_->setObjectName("txtComment");
  txtComment_->setGeometry(Twips(0, 6000, 8475, 852));
  commentLabel->setBuddy(txtComment_);

  labUnits_->setText(QString::fromStdString(aoParent.Environment().Units().UnitsName(velmora::eUCDisplacement)));
  labUnits_->adjustSize();
  ucForceDisp_->Init(eTableTypeXY, chtChart_, false, "", velmora::eUCScalar_fp, "Force", velmora::eUCForce,
                     {{"Displacement", 0}, {"", velmora::eUCDisplacement}});
  for (QWidget* w : findChildren<QWidget*>()) w->show();
}

void InputSuspBumpRubber::EditObjectSet(velmora::DataComponent& aoEditObject) {
  rubber_ = dynamic_cast<velmora::SuspBumpRubber*>(&aoEditObject);
  if (rubber_ == nullptr) platform::Raise(13, "InputSuspBumpRubber.EditObjectSet", "Type mismatch");
}

bool InputSuspBumpRubber::DataGet() {
  velmora::UnitsConverter& units = host_->Environment().Units();
  const int32_t force = units.Units(velmora::eUCForce), displacement = units.Units(velmora::eUCDisplacement);
  shownComment_ = rubber_->Description();
  txtComment_->setPlainText(QString::fromStdString(shownComment_));
  txtHeight_->SetValue(rubber_->FreeHeight(displacement));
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
    if (txtHeight_->Changed()) rubber_->SetFreeHeight(txtHeight_->Value(), displacement);
    if (ucForceDisp_->IsEdited()) rubber_->SetForceDisplacementTable(ucForceDisp_->DataTableGet(), force, displacement);
    return true;
  } catch (...) {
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
  } catch (...) {
  }
}

std::unique_ptr<velmora::DataComponent> InputSuspBumpRubber::NewObject() const {
  return std::make_unique<velmora::SuspBumpRubber>();
}

}  // namespace velmoraui::editors
