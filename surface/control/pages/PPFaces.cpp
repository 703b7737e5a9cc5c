// The faces pages: the master settings of the three faces of the axis box, and one face. Their boxes
// are bound to the faces' and the face's declared properties by key.
#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "control/Surface.h"
#include "control/pages/SubPages.h"

namespace bksurface::pages {

using namespace page_values;

// Each entry of bound_ is positional: property key, check box, colour swatch, text box. A colour
// therefore has nullptr in the check box place. DataGet and DataSet both take their boxes from
// this list, so a box missing from it is neither shown nor applied.
PPFaces::PPFaces(IPageServices& services, QWidget* parent) : SubPage(services, parent) {
  auto* outer = new QVBoxLayout(this);
  auto* master = Group("Master Properties");
  auto* masterLayout = new QVBoxLayout(master);
  chkUseMasterPropertiesFaces_ = Check("chkUseMasterPropertiesFaces", "Use master properties");
  masterLayout->addWidget(chkUseMasterPropertiesFaces_);
  auto* edge = Group("Edge", master);
  auto* edgeRow = new QHBoxLayout(edge);
  chkEdgeVisible_ = Check("chkEdgeVisible", "Visible");
  edgeRow->addWidget(chkEdgeVisible_);
  // The line is reached through a lambda because surface_ is set only by Init, after this
  // constructor has run. The lambda returns a reference to the master line, so line formats pass
  // through neither bound_ nor DataSet.
  edgeRow->addWidget(LineButton("cmdEdgeFormat", [this]() -> Line& { return surface_->Faces().EdgeLineMaster(); }));
  masterLayout->addWidget(edge);
  auto* grid = Group("Grid", master);
  auto* gridRow = new QHBoxLayout(grid);
  chkGridVisible_ = Check("chkGridVisible", "Visible");
  gridRow->addWidget(chkGridVisible_);
  gridRow->addWidget(
      LineButton("cmdGridFormat", [this]() -> Line& { return surface_->Faces().MajorGridLineMaster(); }));
  masterLayout->addWidget(grid);
  auto* fill = Group("Fill", master);
  auto* fillForm = new QFormLayout(fill);
  chkFillVisible_ = Check("chkFillVisible", "Visible");
  fillForm->addRow(chkFillVisible_);
  labFillColor_ = Swatch(fillForm, "labFillColor", "cmdFillColor", "Fill color:");
  masterLayout->addWidget(fill);
  outer->addWidget(master);
  outer->addStretch(1);
  // In the order the page applies them.
  bound_ = {{"EdgeVisibleMaster", chkEdgeVisible_},
            {"MajorGridVisibleMaster", chkGridVisible_},
            {"FillColorMaster", nullptr, labFillColor_},
            {"FillVisibleMaster", chkFillVisible_},
            {"UseMasterProperties", chkUseMasterPropertiesFaces_}};
}

// Keeps a pointer, not a copy, so the surface must outlive the page's use of it. Init has to come
// before DataGet and DataSet, which dereference surface_ without a test.
void PPFaces::Init(bksurface::Surface& surface) {
  surface_ = &surface;
  DataGet();
}

void PPFaces::DataGet() { ShowBound(bound_, Faces::Properties(), surface_->Faces().Format()); }

// The lambda is generic because the list mixes bool settings with an int32_t colour; each entry
// reaches LetMaster with its own member and value type. The list puts UseMasterProperties last,
// after the four master values.
void PPFaces::DataSet() {
  Faces& f = surface_->Faces();
  ApplyBound(bound_, Faces::Properties(), [&f](auto member, auto value) { f.LetMaster(member, value); });
}

// ---- PPFace ----

PPFace::PPFace(IPageServices& services, QWidget* parent) : SubPage(services, parent) {
  auto* outer = new QVBoxLayout(this);
  auto* edge = Group("Edge");
  auto* edgeRow = new QHBoxLayout(edge);
  chkEdgeVisible_ = Check("chkEdgeVisible", "Visible");
  edgeRow->addWidget(chkEdgeVisible_);
  // face_ is read when the lambda is called, so the button follows a later Init to another face.
  auto* edgeFormat = LineButton("cmdEdgeFormat", [this]() -> Line& { return face_->EdgeLine(); });
  edgeRow->addWidget(edgeFormat);
  outer->addWidget(edge);
  auto* grid = Group("Grid");
  auto* gridRow = new QHBoxLayout(grid);
  chkGridVisible_ = Check("chkGridVisible", "Visible");
  gridRow->addWidget(chkGridVisible_);
  auto* gridFormat = LineButton("cmdGridFormat", [this]() -> Line& { return face_->MajorGridLine(); });
  gridRow->addWidget(gridFormat);
  outer->addWidget(grid);
  auto* fill = Group("Fill");
  auto* fillForm = new QFormLayout(fill);
  chkFillVisible_ = Check("chkFillVisible", "Visible");
  fillForm->addRow(chkFillVisible_);
  labFillColor_ = Swatch(fillForm, "labFillColor", "cmdFillColor", "Fill color:");
  outer->addWidget(fill);
  outer->addStretch(1);
  // In the order the page applies them.
  bound_ = {{"FillColor", nullptr, labFillColor_},
            {"FillVisible", chkFillVisible_},
            {"EdgeVisible", chkEdgeVisible_},
            {"MajorGridVisible", chkGridVisible_}};
  // Swatch returns only the colour label, so its button is looked up by object name. The name must
  // stay the same as in the Swatch call: findChild returns null for an unknown name, and
  // EnableFaceControls uses every entry untested.
  faceControls_ = {edge,      grid,       fill, chkEdgeVisible_, chkGridVisible_, chkFillVisible_, edgeFormat,
                   gridFormat, findChild<QPushButton*>(QStringLiteral("cmdFillColor"))};
}

void PPFace::Init(bksurface::Surface& surface, bksurface::Face& face) {
  surface_ = &surface;
  face_ = &face;
  DataGet();
  // A face can be edited on its own only while the master properties are off. DataGet doesn't
  // touch the enabled state, so it is set here separately.
  EnableFaceControls(!surface.Faces().UseMasterProperties());
}

void PPFace::EnableFaceControls(bool enabled) {
  for (QWidget* w : faceControls_) w->setEnabled(enabled);
}

void PPFace::DataGet() { ShowBound(bound_, Face::Properties(), face_->Format()); }

void PPFace::DataSet() {
  Face& face = *face_;
  ApplyBound(bound_, Face::Properties(), [&face](auto member, auto value) { face.Let(member, value); });
  // Reads the face back, so the boxes show what it holds after the values were applied.
  DataGet();
}

}  // namespace bksurface::pages
