// The view page: visibility of one view of a data set and of its parts, user-hull clipping and
// transparency, and the format dialogs of its lines, labels and markers.
#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "control/Surface.h"
#include "control/pages/FormatDialogs.h"
#include "control/pages/SubPages.h"

namespace bksurface::pages {

using namespace page_values;

namespace {

/// The view's declared property that a control stands for: its object name without the prefix
/// ("chk", "txt") is the property's key.
template <class T>
T ViewFormat::*Bound(const QWidget* control) {
  // mid(3) drops the first three characters: "chkMeshVisible" gives the key "MeshVisible". The
  // object names passed to Check and Text are therefore part of the binding, and renaming one
  // changes the property it looks for. T must be the property's declared type.
  return View::Properties().MemberOf<T>(control->objectName().mid(3).toStdString());
}

}  // namespace

PPView::PPView(IPageServices& services, QWidget* parent) : SubPage(services, parent) {
  auto* outer = new QGridLayout(this);
  auto* labels = Group("Contour Labels");
  auto* labelsForm = new QFormLayout(labels);
  chkContourLabelsVisible_ = Check("chkContourLabelsVisible", "Visible");
  // Not among boundFlags_: the rotation has its own getter and setter on the view, which DataGet
  // and DataSet call directly. The data markers' visibility, which belongs to the marker object,
  // is treated the same way.
  chkContourLabelRotation_ = Check("chkContourLabelRotation", "Rotate");
  labelsForm->addRow(chkContourLabelsVisible_);
  labelsForm->addRow(chkContourLabelRotation_);
  auto* labelFormat = Button("cmdFormatContourLabels", "Format...");
  connect(labelFormat, &QPushButton::clicked, this, [this] {
    // Init sets view_ and surface_ together, so testing one covers both for a click before Init.
    if (view_ != nullptr) frmLabel::Raise(services_, *view_, *surface_, this);
  });
  labelsForm->addRow(labelFormat);
  txtContourLabelDensity_ = Text(labelsForm, "txtContourLabelDensity", "Density:");
  txtContourLabelLevelSkipping_ = Text(labelsForm, "txtContourLabelLevelSkipping", "Level skipping:");
  // Spans rows 0 and 1 of the left column, beside the Mesh and Data Markers groups on the right.
  outer->addWidget(labels, 0, 0, 2, 1);
  chkVisible_ = Check("chkVisible", "Visible");
  chkContourFillVisible_ = Check("chkContourFillVisible", "Contour fill visible");
  outer->addWidget(chkVisible_, 2, 0);
  outer->addWidget(chkContourFillVisible_, 3, 0);
  auto* lines = Group("Contour Lines");
  auto* linesForm = new QVBoxLayout(lines);
  chkContourLinesVisible_ = Check("chkContourLinesVisible", "Visible");
  chkUseMasterProperties_ = Check("chkUseMasterProperties", "Use master properties");
  // Kept as a member because UpdateContourLinesFormat switches it on and off. view_ is read when
  // the lambda is called, so a later Init redirects the button to the new view.
  cmdFormatContourLines_ =
      LineButton("cmdFormatContourLines", [this]() -> Line& { return view_->ContourLinesMaster(); });
  linesForm->addWidget(chkContourLinesVisible_);
  linesForm->addWidget(chkUseMasterProperties_);
  linesForm->addWidget(cmdFormatContourLines_);
  outer->addWidget(lines, 4, 0);
  auto* mesh = Group("Mesh");
  auto* meshRow = new QHBoxLayout(mesh);
  chkMeshVisible_ = Check("chkMeshVisible", "Visible");
  meshRow->addWidget(chkMeshVisible_);
  meshRow->addWidget(LineButton("cmdFormatMeshLine", [this]() -> Line& { return view_->MeshLine(); }));
  outer->addWidget(mesh, 0, 1);
  auto* markers = Group("Data Markers");
  auto* markersRow = new QHBoxLayout(markers);
  chkDataMarkersVisible_ = Check("chkDataMarkersVisible", "Visible");
  markersRow->addWidget(chkDataMarkersVisible_);
  auto* markerFormat = Button("cmdFormatDataMarkers", "Format...");
  connect(markerFormat, &QPushButton::clicked, this, [this] {
    if (view_ != nullptr) frmDataMarkers::Raise(services_, *view_, *surface_, this);
  });
  markersRow->addWidget(markerFormat);
  outer->addWidget(markers, 1, 1);
  auto* transparency = Group("Transparency");
  auto* transparencyForm = new QFormLayout(transparency);
  chkTransparencyOn_ = Check("chkTransparencyOn", "Visible");
  transparencyForm->addRow(chkTransparencyOn_);
  txtTransparency_ = Text(transparencyForm, "txtTransparency", "Level:");
  outer->addWidget(transparency, 2, 1, 2, 1);
  auto* dataHull = Group("Data Hull");
  auto* dataHullRow = new QHBoxLayout(dataHull);
  chkDataHullVisible_ = Check("chkDataHullVisible", "Visible");
  dataHullRow->addWidget(chkDataHullVisible_);
  dataHullRow->addWidget(LineButton("cmdFormatDataHullLine", [this]() -> Line& { return view_->DataHullLine(); }));
  outer->addWidget(dataHull, 4, 1);
  auto* userHull = Group("User Hull");
  auto* userHullForm = new QVBoxLayout(userHull);
  chkUserHullVisible_ = Check("chkUserHullVisible", "Visible");
  chkClipToUserHull_ = Check("chkClipToUserHull", "User hull clipping");
  userHullForm->addWidget(chkUserHullVisible_);
  userHullForm->addWidget(chkClipToUserHull_);
  userHullForm->addWidget(LineButton("cmdFormatUserHullLine", [this]() -> Line& { return view_->UserHullLine(); }));
  outer->addWidget(userHull, 5, 1);
  connect(chkUseMasterProperties_, &QCheckBox::stateChanged, this, [this] { UpdateContourLinesFormat(); });
  boundWholes_ = {txtContourLabelDensity_, txtContourLabelLevelSkipping_};
  // A box may be listed only if its object name without the prefix is a bool property of
  // ViewFormat. chkVisible_ meets that but is left out, because DataSet has to write it after
  // everything else.
  boundFlags_ = {chkContourFillVisible_, chkContourLinesVisible_, chkContourLabelsVisible_,
                 chkDataHullVisible_,    chkMeshVisible_,         chkUseMasterProperties_,
                 chkUserHullVisible_,    chkClipToUserHull_,      chkTransparencyOn_};
}

// Holds both objects by pointer, so they must outlive the page's use of them; a further call moves
// the page to another view.
void PPView::Init(bksurface::Surface& surface, bksurface::View& view) {
  surface_ = &surface;
  view_ = &view;
  DataGet();
}

// The button edits the master contour line, so it is available only while the master properties
// are checked.
void PPView::UpdateContourLinesFormat() {
  cmdFormatContourLines_->setEnabled(chkUseMasterProperties_->checkState() == Qt::Checked);
}

void PPView::DataGet() {
  const View& v = *view_;
  const ViewFormat f = v.Format();
  // Bound gives a pointer to a member of ViewFormat, which is applied to the snapshot f here and
  // handed to Let in DataSet.
  for (QLineEdit* box : boundWholes_) SetWhole(box, f.*Bound<int32_t>(box));
  for (QCheckBox* box : boundFlags_) box->setCheckState(CheckOf(f.*Bound<bool>(box)));
  chkVisible_->setCheckState(CheckOf(f.*Bound<bool>(chkVisible_)));
  chkContourLabelRotation_->setCheckState(CheckOf(v.ContourLabelsRotation()));
  chkDataMarkersVisible_->setCheckState(CheckOf(v.DataMarkersMaster().Visible()));
  // stateChanged comes only when the state really changes. If the flag was loaded with the value
  // the box already had, this call is what sets the button.
  UpdateContourLinesFormat();
  SetFloat(txtTransparency_, v.Transparency());
}

// The order matters in two places: the flags, TransparencyOn among them, come before the
// transparency level, and the view's own visibility comes last.
void PPView::DataSet() {
  View& v = *view_;
  for (QLineEdit* box : boundWholes_) v.Let(Bound<int32_t>(box), Whole(box));
  v.SetContourLabelsRotation(Flag(chkContourLabelRotation_));
  v.DataMarkersMaster().SetVisible(Flag(chkDataMarkersVisible_));
  // After this loop v.TransparencyOn() answers with the box's new state, so a user can turn
  // transparency on and enter a level in one step.
  for (QCheckBox* box : boundFlags_) v.Let(Bound<bool>(box), Flag(box));
  // The level is taken only while transparency is on (after its box was applied); a level the
  // view refuses leaves the view's visibility as it was.
  if (v.TransparencyOn()) v.SetTransparency(Float(txtTransparency_));
  v.Let(Bound<bool>(chkVisible_), Flag(chkVisible_));
}

}  // namespace bksurface::pages
