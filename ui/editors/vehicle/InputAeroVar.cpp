// The aero map editor.
#include "editors/vehicle/InputAeroVar.h"

#include <QContextMenuEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSaveFile>
#include <QVBoxLayout>

#include <exception>

#include "editors/framework/EditorEnvironment.h"
#include "editors/framework/VelmoraGrid.h"
#include "editors/framework/frmInput.h"
#include "editors/vehicle/AeroMapPlot.h"
#include "foundation/UnitsClasses.h"
#include "foundation/UnitsConverter.h"
#include "platform/Error.h"
#include "shell/FileKinds.h"
#include "shell/MMessage.h"
#include "shell/widgets/WindowServices.h"
#include "vehicle/AeroVariable.h"
#include "widget/SurfaceWidget.h"

namespace velmoraui::editors {

namespace {

// The grid's and the plot's smallest sizes, given in twips (15 to the pixel).
constexpr int kTwips = 15;

/// Runs one step of the plot's set-up; a failure of the plot control does not stop the next step.
template <class F>
void Step(F&& f) noexcept {
  // The function is noexcept, so a step may throw only types derived from std::exception; another
  // type would end the program.
  try {
    f();
  } catch (const std::exception&) {
    // The plot control's failures are passed over: the plot shows what the steps that worked gave it.
  }
}

}  // namespace

InputAeroVar::InputAeroVar(QWidget* parent) : QWidget(parent) { setObjectName("InputAeroVar"); }

InputAeroVar::~InputAeroVar() = default;

// Runs once, from the first Init, and needs host_ to be set by then. Later calls of Init reuse the
// controls made here.
void InputAeroVar::Build() {
  EditorEnvironment& env = host_->Environment();
  // The grid on the left, the plot and its type on the right, the description below both.
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* sides = new QHBoxLayout;
  layout->addLayout(sides, 1);
  ucAeroGrid_ = new VelmoraGrid(env, this);
  ucAeroGrid_->setObjectName("ucAeroGrid");
  // The sizes come to 360 by 328 pixels (5400 / 15 and 4920 / 15); the plot below gets 392 by 288.
  ucAeroGrid_->setMinimumSize(5400 / kTwips, 4920 / kTwips);
  sides->addWidget(ucAeroGrid_, 1);
  // The page is remembered as well as drawn, because the plot type buttons and DataGet redraw it
  // later without being told which page is in view.
  ucAeroGrid_->PageChanged.Subscribe([this](int32_t index, const std::string& name) {
    pageIndex_ = index;
    pageName_ = name;
    PlotRefresh(pageIndex_);
  });
  Surface1_ = new bksurface::widget::SurfaceWidget(this);
  Surface1_->setObjectName("Surface1");
  Surface1_->setMinimumSize(5880 / kTwips, 4320 / kTwips);
  Step([this] { Surface1_->Control().SetBorderStyle(1); });
  auto* fraPlotType = new QGroupBox("Plot Type", this);
  auto* plotType = new QHBoxLayout(fraPlotType);
  opt2D_ = new QRadioButton("2D ", fraPlotType);
  opt2D_->setObjectName("opt2D");
  opt3D_ = new QRadioButton("3D", fraPlotType);
  opt3D_->setObjectName("opt3D");
  plotType->addWidget(opt2D_);
  plotType->addWidget(opt3D_);
  plotType->addStretch(1);
  auto* plot = new QVBoxLayout;
  plot->addWidget(Surface1_, 1);
  plot->addWidget(fraPlotType);
  sides->addLayout(plot, 1);
  // Switching the type toggles both buttons, one off and one on. Reacting to the one that goes on
  // gives a single redraw for each switch.
  connect(opt2D_, &QRadioButton::toggled, this, [this](bool on) {
    if (on) PlotRefresh(pageIndex_);
  });
  connect(opt3D_, &QRadioButton::toggled, this, [this](bool on) {
    if (on) PlotRefresh(pageIndex_);
  });
  auto* descLabel = new QLabel("&Description:", this);
  txtDescription_ = new QPlainTextEdit(this);
  txtDescription_->setObjectName("txtDescription");
  txtDescription_->setFixedHeight(txtDescription_->fontMetrics().lineSpacing() * 4 + 10);
  descLabel->setBuddy(txtDescription_);
  layout->addWidget(descLabel);
  layout->addWidget(txtDescription_);
  built_ = true;
}

// Has to be called from within a catch block, as it reports the error being handled at that
// moment. Before a host is known there is nowhere to show a message, so the error is dropped.
void InputAeroVar::ReportError(const std::string& procedure) {
  const platform::Error e = platform::CurrentError();
  if (host_ == nullptr) return;
  host_->Environment().messages.MessageShow("Error " + std::to_string(e.Number()) + " (" + e.Description() +
                                                ") in procedure " + procedure + " of User Control InputAeroVar",
                                            0, "");
}

void InputAeroVar::Init(frmInput& aoParent, velmora::DataComponent& aoEditObject) {
  try {
    // While this is set PlotRefresh returns at once, so neither setting up the table nor choosing
    // the 2D button draws a plot. The first drawing comes from DataGet.
    loading_ = true;
    fileSpec_ = FileKindOf<velmora::AeroVariable>().editor.fileFilter;
    name_ = "AeroVariable Component";
    // The host is needed by the steps that follow: EditObjectSet reports through it and Build
    // takes the environment from it.
    host_ = &aoParent;
    EditObjectSet(aoEditObject);
    aoParent.RefreshUI(eUIStateEdit);
    if (!built_) Build();
    // Three entries describe each page, in the order downforce, drag and front share. The table is
    // set up anew at each Init, while the controls are built once.
    ucAeroGrid_->Init(eTableTypeNamedPages, nullptr, true, "Front RH", velmora::eUCDisplacement, "Rear RH",
                      velmora::eUCDisplacement,
                      {{"Downforce"}, {"", 1}, {"", velmora::eUCScalar_fp},
                       {"Drag"}, {"", 2}, {"", velmora::eUCScalar_fp},
                       {"% Front"}, {"", 3}, {"", velmora::eUCScalar_fp}});
    opt2D_->setChecked(true);
    loading_ = false;
  } catch (...) {
    // The flag must come down on failure too, or the plot would stay blocked from then on.
    loading_ = false;
    ReportError("IInputUI_Init");
  }
}

// An object of another type is reported and map_ keeps its earlier value; the caller gets no
// exception.
void InputAeroVar::EditObjectSet(velmora::DataComponent& aoEditObject) {
  auto* map = dynamic_cast<velmora::AeroVariable*>(&aoEditObject);
  if (map == nullptr) {
    try {
      // The error is raised and caught on the spot so that ReportError finds it as the current
      // error.
      platform::Raise(13, "InputAeroVar.EditObjectSet", "Type mismatch");
    } catch (...) {
      ReportError("IInputUI_EditObjectSet");
    }
    return;
  }
  map_ = map;
}

std::unique_ptr<velmora::DataComponent> InputAeroVar::NewObject() const {
  return std::make_unique<velmora::AeroVariable>();
}

bool InputAeroVar::DataGet() {
  try {
    EditorEnvironment& env = host_->Environment();
    // The text is kept so that DataSet can tell whether the user has changed the description.
    shownDescription_ = map_->Description();
    txtDescription_->setPlainText(QString::fromStdString(shownDescription_));
    // The ride heights are asked for in the user's displacement units. DataSet passes the same
    // unit class back with the table, so both directions must go on using the same one.
    ucAeroGrid_->DataTableLet(map_->AeroDataTables(env.Units().Units(velmora::eUCDisplacement)));
    PlotRefresh(pageIndex_);
    return true;
  } catch (...) {
    ReportError("IInputUI_DataGet");
    return false;
  }
}

// Writes back only what differs: the description when its text is not the one DataGet read, the
// tables when the grid counts as edited. A failure is answered with false and no message, unlike
// in DataGet.
bool InputAeroVar::DataSet() {
  try {
    const std::string description = txtDescription_->toPlainText().toStdString();
    if (description != shownDescription_) map_->SetDescription(description);
    // An untouched table keeps its numbers as they are held, whatever the display units round.
    if (ucAeroGrid_->IsEdited())
      map_->SetAeroDataTables(ucAeroGrid_->DataTableGet(),
                              host_->Environment().Units().Units(velmora::eUCDisplacement));
    return true;
  } catch (...) {
    return false;
  }
}

void InputAeroVar::Refresh() {
  if (host_ != nullptr) host_->RefreshUI(eUIStateEdit);
}

void InputAeroVar::Action(int32_t aeAction) {
  try {
    switch (aeAction) {
      case eActionCopy: ucAeroGrid_->PageCopy(); break;
      case eActionPaste: ucAeroGrid_->PagePaste(); break;
      case eActionResize: ucAeroGrid_->ResizeTable(); break;
      default: break;
    }
  } catch (const platform::Error&) {
    // A table command that fails leaves the table as it was, without a message.
  }
}

// The numbers come from the table control and not from map_, so edits that are not yet stored are
// drawn too.
void InputAeroVar::PlotRefresh(int32_t page) {
  // The table control is null until Build has run, and a refresh asked for before that does
  // nothing.
  if (loading_ || ucAeroGrid_ == nullptr) return;
  std::optional<aeromap::PlotGrid> grid;
  Step([&] { grid = aeromap::GridOfPage(ucAeroGrid_->DataTableGet(), page); });
  bksurface::Surface& s = Surface1_->Control();
  // The reset stands before the test of grid, so a page that gives no grid leaves an empty plot
  // and not the picture of the page before. It also means that the settings below are applied
  // again at each refresh.
  Step([&] { s.Reset(); });
  plotHasData_ = false;
  if (!grid) return;
  Step([&] {
    s.DataSets().Item(0).DataAsRectangularGridSet(grid->x, grid->nx, grid->y, grid->ny, grid->z);
    // Set inside the same step as the hand-over: if that throws, this line is skipped and the flag
    // stays false.
    plotHasData_ = true;
  });
  Step([&] { s.DataSets().Item(0).ViewMain().SetTransparencyOn(true); });
  Step([&] { s.Axes().SetUseMasterProperties(true); });
  Step([&] { s.Axes().SetKeepXYAspectRatio(true); });
  // The rear ride height runs along x and the front one along y.
  Step([&] { s.Axes().XAxis().SetTitle("RRH"); });
  Step([&] { s.Axes().YAxis().SetTitle("FRH"); });
  Step([&] { s.Axes().SetLabelsFormatMaster(host_->Environment().Units().Frmt(velmora::eUCDisplacement)); });
  Step([&] { s.Contouring().SetInterpolateColors(true); });
  // The two types differ in zoom, and the 3-D view is also turned by 30. Whatever is not checked
  // as 2D is drawn as 3D.
  if (opt2D_->isChecked()) {
    Step([&] { s.SetPlotType(bksurface::bkcPlotType2D); });
    Step([&] { s.SetZoom(0.9); });
  } else {
    Step([&] { s.SetPlotType(bksurface::bkcPlotType3D); });
    Step([&] { s.SetRotationZ(30); });
    Step([&] { s.SetZoom(1.0); });
  }
  // The control is refreshed first, then the widget is asked to repaint itself with the result.
  Step([&] { s.Refresh(); });
  Surface1_->update();
}

bool InputAeroVar::PlotCopy() {
  try {
    // The picture is drawn afresh so that the control has a frame to hand over.
    Surface1_->grab();
    return Surface1_->Control().CopyToClipboard();
  } catch (...) {
    return false;
  }
}

bool InputAeroVar::PlotSave() {
  EditorEnvironment& env = host_->Environment();
  FileDialogRequest request;
  request.kind = eFileDialogSaveAs;
  request.filter = "PNG files (*.PNG)|*.png";
  request.folder = env.ProjectFolder();
  request.fileName = "aeromap.png";
  const std::optional<std::string> path = env.windows.FileNameDialog(this, request);
  // Cancelling is no error, so false is returned without a message.
  if (!path || path->empty()) return false;
  const QImage picture = Surface1_->grab().toImage();
  QSaveFile file(QString::fromStdString(*path));
  // The tests run in order and stop at the first failure, so no file is opened for an empty
  // picture. QSaveFile writes to a temporary file and replaces the target in commit(), which
  // leaves an existing picture intact if an earlier step fails.
  if (picture.isNull() || !file.open(QIODevice::WriteOnly) || !picture.save(&file, "PNG") || !file.commit()) {
    env.messages.MessageShow("The plot could not be saved as " + *path, 48, "");
    return false;
  }
  return true;
}

void InputAeroVar::contextMenuEvent(QContextMenuEvent* event) {
  // The plot is a direct child of this widget, so its geometry and the event position use the same
  // coordinates. Clicks beside the plot, or before Build, bring up no menu.
  if (Surface1_ == nullptr || !Surface1_->geometry().contains(event->pos())) return;
  QMenu menu(this);
  menu.addAction("&Copy Plot", this, [this] { PlotCopy(); });
  menu.addAction("&Save Plot As...", this, [this] { PlotSave(); });
  menu.exec(event->globalPos());
}

}  // namespace velmoraui::editors
