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

PPView::PPView(IPageServices& services, QWidget* parent) : SubPage(services, parent) {
  auto* outer = new QGridLayout(this);
  auto* labels = Group("Contour Labels");
  auto* labelsForm = new QFormLayout(labels);
  chkContourLabelsVisible_ = Check("chkContourLabelsVisible", "Visible");
  chkContourLabelRotation_ = Check("chkContourLabelRotation", "Rotate");
  labelsForm->addRow(chkContourLabelsVisible_);
  labelsForm->addRow(chkContourLabelRotation_);
  auto* labelFormat = Button("cmdFormatContourLabels", "Format...");
  connect(labelFormat, &QPushButton::clicked, this, [this] {
    if (view_ != nullptr) frmLabel::Raise(services_, *view_, *surface_, this);
  });
  labelsForm->addRow(labelFormat);
  txtContourLabelDensity_ = Text(labelsForm, "txtContourLabelDensity", "Density:");
  txtContourLabelLevelSkipping_ = Text(labelsForm, "txtContourLabelLevelSkipping", "Level skipping:");
  outer->addWidget(labels, 0, 0, 2, 1);
  chkVisible_ = Check("chkVisible", "Visible");
  chkContourFillVisible_ = Check("chkContourFillVisible", "Contour fill visible");
  outer->addWidget(chkVisible_, 2, 0);
  outer->addWidget(chkContourFillVisible_, 3, 0);
  auto* lines = Group("Contour Lines");
  auto* linesForm = new QVBoxLayout(lines);
  chkContourLinesVisible_ = Check("chkContourLinesVisible", "Visible");
  chkUseMasterProperties_ = Check("chkUseMasterProperties", "Use master properties");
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
}

void PPView::Init(bksurface::Surface& surface, bksurface::View& view) {
  surface_ = &surface;
  view_ = &view;
  DataGet();
}

void PPView::UpdateContourLinesFormat() {
  cmdFormatContourLines_->setEnabled(chkUseMasterProperties_->checkState() == Qt::Checked);
}

void PPView::DataGet() {
  const View& v = *view_;
  SetWhole(txtContourLabelDensity_, v.ContourLabelsDensity());
  SetWhole(txtContourLabelLevelSkipping_, v.ContourLabelsLevelSkipping());
  chkContourFillVisible_->setCheckState(CheckOf(v.ContourFillVisible()));
  chkContourLinesVisible_->setCheckState(CheckOf(v.ContourLinesVisible()));
  chkContourLabelsVisible_->setCheckState(CheckOf(v.ContourLabelsVisible()));
  chkContourLabelRotation_->setCheckState(CheckOf(v.ContourLabelsRotation()));
  chkDataHullVisible_->setCheckState(CheckOf(v.DataHullVisible()));
  chkDataMarkersVisible_->setCheckState(CheckOf(v.DataMarkersMaster().Visible()));
  chkMeshVisible_->setCheckState(CheckOf(v.MeshVisible()));
  chkUseMasterProperties_->setCheckState(CheckOf(v.UseMasterProperties()));
  UpdateContourLinesFormat();
  chkUserHullVisible_->setCheckState(CheckOf(v.UserHullVisible()));
  chkClipToUserHull_->setCheckState(CheckOf(v.UserHullClipping()));
  chkTransparencyOn_->setCheckState(CheckOf(v.TransparencyOn()));
  SetFloat(txtTransparency_, v.Transparency());
  chkVisible_->setCheckState(CheckOf(v.Visible()));
}

void PPView::DataSet() {
  View& v = *view_;
  v.SetContourLabelsDensity(Whole(txtContourLabelDensity_));
  v.SetContourLabelsLevelSkipping(Whole(txtContourLabelLevelSkipping_));
  v.SetContourFillVisible(Flag(chkContourFillVisible_));
  v.SetContourLinesVisible(Flag(chkContourLinesVisible_));
  v.SetContourLabelsVisible(Flag(chkContourLabelsVisible_));
  v.SetContourLabelsRotation(Flag(chkContourLabelRotation_));
  v.SetDataHullVisible(Flag(chkDataHullVisible_));
  v.DataMarkersMaster().SetVisible(Flag(chkDataMarkersVisible_));
  v.SetMeshVisible(Flag(chkMeshVisible_));
  v.SetUseMasterProperties(Flag(chkUseMasterProperties_));
  v.SetUserHullVisible(Flag(chkUserHullVisible_));
  v.SetUserHullClipping(Flag(chkClipToUserHull_));
  v.SetTransparencyOn(Flag(chkTransparencyOn_));
  if (v.TransparencyOn()) v.SetTransparency(Float(txtTransparency_));
  v.SetVisible(Flag(chkVisible_));
}

}  // namespace bksurface::pages
