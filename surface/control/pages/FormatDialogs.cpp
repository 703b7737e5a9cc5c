// The line, label and data-marker dialogs.
#include "control/pages/FormatDialogs.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <cmath>

#include "control/Surface.h"
#include "format/Line.h"
#include "format/Marker.h"
#include "format/View.h"
#include "platform/Error.h"
#include "platform/NumberText.h"

namespace bksurface::pages {

namespace {

using MPropertyPageUtils::BooleanToCheck;
using MPropertyPageUtils::CheckToBoolean;

// Qt::Checked has the value 2 and 1 means partially checked, so the 1 from BooleanToCheck is
// mapped by hand; a plain cast would show a half-ticked box.
Qt::CheckState CheckState(bool value) { return BooleanToCheck(value) == 1 ? Qt::Checked : Qt::Unchecked; }
// Passes on Qt's own number for the state, 2 for a ticked box and 0 for an empty one.
bool Checked(const QCheckBox* box) { return CheckToBoolean(static_cast<int32_t>(box->checkState())); }

}  // namespace

// A derived dialog builds its widgets in its constructor, then Bind sets the edited object and the
// control and loads the widgets, and only then is the dialog run. The edited object changes only
// in Save, reached through OK or Apply. The services are held by reference and must outlive the
// dialog.
FormatDialog::FormatDialog(IPageServices& services, const char* caption, QWidget* parent)
    : QDialog(parent), services_(services) {
  setWindowTitle(QString::fromUtf8(caption));
  setModal(true);
}

// The Apply button exists only once AddButtons has run, hence the null test; the flag is kept
// either way.
void FormatDialog::SetChanged(bool changed) {
  changed_ = changed;
  if (apply_ != nullptr) apply_->setEnabled(changed);
}

// Filling the widgets fires the same change signals as typing does, so loading_ marks that time.
// SetChanged(false) comes last so that a freshly loaded dialog starts with Apply disabled.
void FormatDialog::LoadControls() {
  loading_ = true;
  Load();
  loading_ = false;
  SetChanged(false);
}

// The order matters: the redraw must see the saved values, and the changed flag is reset only when
// both steps succeeded. If Save or Refresh throws, the edits still count as unsaved and Apply
// keeps its state.
void FormatDialog::SaveControls() {
  Save();
  if (control_ != nullptr) control_->Refresh();
  SetChanged(false);
}

// Called by each derived constructor after its own widgets are laid out, so the buttons end up at
// the bottom. The object name of the OK button is a parameter because the dialogs spell it
// differently (cmdOK and cmdOk), and lookups by object name are case-sensitive.
void FormatDialog::AddButtons(QBoxLayout* layout, const char* okName) {
  auto* row = new QHBoxLayout;
  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setObjectName(QString::fromUtf8(okName));
  ok->setDefault(true);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  cancel->setObjectName(QStringLiteral("cmdClose"));
  apply_ = new QPushButton(QStringLiteral("Apply"), this);
  apply_->setObjectName(QStringLiteral("cmdApply"));
  // Push buttons in a dialog are auto-default unless told otherwise, and Enter would then press
  // whichever of them has the focus. Switching it off for Apply and Cancel leaves Enter to OK.
  apply_->setAutoDefault(false);
  cancel->setAutoDefault(false);
  row->addWidget(ok);
  row->addWidget(cancel);
  row->addWidget(apply_);
  layout->addLayout(row);
  // An error of the edited object or of the redraw is shown; the dialog stays open then.
  auto guarded = [this](bool close) {
    // Qt does not support exceptions leaving a slot, so everything is caught here. accept() stands
    // after SaveControls so that a throw skips it.
    try {
      SaveControls();
      if (close) accept();
    } catch (...) {
      const platform::Error e = platform::CurrentError();
      services_.ShowMessage(
          QStringLiteral("Error %1 (%2)").arg(e.Number()).arg(QString::fromStdString(e.Description())), this);
    }
  };
  // The lambdas copy guarded, which is a local of this function and gone by the time a button is
  // clicked.
  connect(ok, &QPushButton::clicked, this, [guarded] { guarded(true); });
  connect(apply_, &QPushButton::clicked, this, [guarded] { guarded(false); });
  // Cancel only closes the dialog: what an earlier Apply wrote to the edited object stays.
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  SetChanged(false);
}

// Compares the colour before and after the picker, so choosing the same colour again does not
// enable Apply. Only the swatch changes here; the edited object gets the colour in Save.
void FormatDialog::PickColor(ColorSwatch& swatch) {
  const int32_t before = swatch.Color();
  if (MPropertyPageUtils::PickColor(services_, swatch) != before && !loading_) SetChanged(true);
}

// Builds the two groups that frmLabel and frmDataMarkers share. The widgets belong to their Qt
// parents, so the returned struct only carries pointers. Edge visibility, fill visibility and
// colour are wired here, but the edge's Format button is left to the caller, because each dialog
// opens a different line.
FormatDialog::EdgeAndFill FormatDialog::AddEdgeAndFill(QBoxLayout* layout) {
  EdgeAndFill groups;
  auto* edge = new QGroupBox(QStringLiteral("Edge"), this);
  edge->setObjectName(QStringLiteral("frmFrame"));
  auto* edgeRow = new QHBoxLayout(edge);
  groups.edgeVisible = new QCheckBox(QStringLiteral("Visible"), edge);
  groups.edgeVisible->setObjectName(QStringLiteral("chkEdgeVisible"));
  groups.edgeFormat = new QPushButton(QStringLiteral("Format..."), edge);
  groups.edgeFormat->setObjectName(QStringLiteral("cmdEdgeFormat"));
  groups.edgeFormat->setAutoDefault(false);
  edgeRow->addWidget(groups.edgeVisible);
  edgeRow->addWidget(groups.edgeFormat);
  layout->addWidget(edge);
  auto* fill = new QGroupBox(QStringLiteral("Fill"), this);
  fill->setObjectName(QStringLiteral("fraFrame"));
  auto* fillForm = new QFormLayout(fill);
  groups.fillVisible = new QCheckBox(QStringLiteral("Visible"), fill);
  groups.fillVisible->setObjectName(QStringLiteral("chkFillVisible"));
  fillForm->addRow(groups.fillVisible);
  groups.fillColor = new ColorSwatch(fill);
  groups.fillColor->setObjectName(QStringLiteral("labColor"));
  auto* cmdColor = new QPushButton(QStringLiteral("..."), fill);
  cmdColor->setObjectName(QStringLiteral("cmdColor"));
  cmdColor->setAutoDefault(false);
  auto* colorRow = new QHBoxLayout;
  colorRow->addWidget(groups.fillColor, 1);
  colorRow->addWidget(cmdColor);
  fillForm->addRow(QStringLiteral("Fill color:"), colorRow);
  layout->addWidget(fill);
  connect(groups.edgeVisible, &QCheckBox::stateChanged, this, [this] { Edited(); });
  connect(groups.fillVisible, &QCheckBox::stateChanged, this, [this] { Edited(); });
  // The lambdas capture the widget pointer by value; groups itself is a local that does not
  // outlive the call.
  ColorSwatch* swatch = groups.fillColor;
  connect(cmdColor, &QPushButton::clicked, this, [this, swatch] { PickColor(*swatch); });
  swatch->onClick = [this, swatch] { PickColor(*swatch); };
  return groups;
}

// ---- frmLine ----

frmLine::frmLine(IPageServices& services, QWidget* parent) : FormatDialog(services, "Line", parent) {
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  txtWidth_ = new QLineEdit(this);
  txtWidth_->setObjectName(QStringLiteral("txtWidth"));
  form->addRow(QStringLiteral("Width:"), txtWidth_);
  labColor_ = new ColorSwatch(this);
  labColor_->setObjectName(QStringLiteral("labColor"));
  auto* cmdColor = new QPushButton(QStringLiteral("..."), this);
  cmdColor->setObjectName(QStringLiteral("cmdColor"));
  cmdColor->setAutoDefault(false);
  auto* colorRow = new QHBoxLayout;
  colorRow->addWidget(labColor_, 1);
  colorRow->addWidget(cmdColor);
  form->addRow(QStringLiteral("Color:"), colorRow);
  lstStyle_ = new QComboBox(this);
  lstStyle_->setObjectName(QStringLiteral("lstStyle"));
  // The position in this list is the draw style number: Load selects the entry by DrawStyle() and
  // Save writes the index back, so "bkcDrawStylDot" stands for 2. Reordering the entries would
  // change the saved styles.
  for (const char* entry :
       {"bkcDrawStylSolid", "bkcDrawStylDash", "bkcDrawStylDot", "bkcDrawStylDashDot", "bkcDrawStylDashDotDot"})
    lstStyle_->addItem(QString::fromUtf8(entry));
  form->addRow(QStringLiteral("Style:"), lstStyle_);
  layout->addLayout(form);
  AddButtons(layout, "cmdOK");
  connect(txtWidth_, &QLineEdit::textChanged, this, [this] { Edited(); });
  // Connected after the entries were added, since the first addItem moves the current index from
  // -1 to 0 and would already report an edit.
  connect(lstStyle_, &QComboBox::currentIndexChanged, this, [this] { Edited(); });
  connect(cmdColor, &QPushButton::clicked, this, [this] { PickColor(*labColor_); });
  labColor_->onDoubleClick = [this] { PickColor(*labColor_); };
}

// The dialog lives on the stack for the length of Exec, so the line and the control need to
// outlive only this call.
void frmLine::Raise(IPageServices& services, bksurface::Line& line, bksurface::Surface& control, QWidget* parent) {
  frmLine dialog(services, parent);
  dialog.Bind(line, control);
  services.Exec(dialog);
}

// Both pointers are set before LoadControls, since Load reads through line_ at once. Neither
// object is owned.
void frmLine::Bind(bksurface::Line& line, bksurface::Surface& control) {
  line_ = &line;
  control_ = &control;
  LoadControls();
}

void frmLine::Load() {
  labColor_->SetColor(line_->Color());
  lstStyle_->setCurrentIndex(line_->DrawStyle());
  txtWidth_->setText(QString::number(line_->Width()));
}

void frmLine::Save() {
  line_->SetColor(labColor_->Color());
  // With no current entry the search gives -1, and the line keeps its style.
  const int style = lstStyle_->findText(lstStyle_->currentText(), Qt::MatchExactly | Qt::MatchCaseSensitive);
  if (style >= 0) line_->SetDrawStyle(style);
  // A width that is no number leaves the line's width as it is.
  double width = 0.0;
  if (MPropertyPageUtils::TryTextToDouble(txtWidth_->text(), width)) {
    // The width passes through single precision and is then rounded, by default with halves going
    // to the even neighbour: 2.5 becomes 2 and 3.5 becomes 4.
    const float single = static_cast<float>(width);
    const double rounded = std::nearbyint(static_cast<double>(single));
    // Checked before the cast, because converting an out-of-range double to an integer is
    // undefined; the negated form refuses NaN as well. The text 2147483647 becomes 2147483648 in
    // single precision and is refused. The error reaches the handler in AddButtons, which shows
    // it.
    if (!(rounded >= -2147483648.0 && rounded <= 2147483647.0))
      platform::Raise(platform::err::kOverflow, "frmLine.SaveControls");
    line_->SetWidth(static_cast<int32_t>(rounded));
  }
}

// ---- frmLabel ----

frmLabel::frmLabel(IPageServices& services, QWidget* parent) : FormatDialog(services, "Label", parent) {
  auto* layout = new QVBoxLayout(this);
  const EdgeAndFill groups = AddEdgeAndFill(layout);
  chkEdgeVisible_ = groups.edgeVisible;
  chkFillVisible_ = groups.fillVisible;
  labColor_ = groups.fillColor;
  AddButtons(layout, "cmdOK");
  // view_ and control_ are read at the click, since Bind runs only after the constructor. The line
  // dialog writes straight into the view's edge line and refreshes the control itself, so its
  // changes stay even when this dialog is cancelled.
  connect(groups.edgeFormat, &QPushButton::clicked, this,
          [this] { frmLine::Raise(services_, view_->ContourLabelsEdgeLine(), *control_, this); });
}

void frmLabel::Raise(IPageServices& services, bksurface::View& view, bksurface::Surface& control, QWidget* parent) {
  frmLabel dialog(services, parent);
  dialog.Bind(view, control);
  services.Exec(dialog);
}

void frmLabel::Bind(bksurface::View& view, bksurface::Surface& control) {
  view_ = &view;
  control_ = &control;
  LoadControls();
}

void frmLabel::Load() {
  labColor_->SetColor(view_->ContourLabelsFillColor());
  chkFillVisible_->setCheckState(CheckState(view_->ContourLabelsFillVisible()));
  chkEdgeVisible_->setCheckState(CheckState(view_->ContourLabelsEdgeVisible()));
}

// Writes all three settings without a redraw in between; SaveControls refreshes the control once
// afterwards.
void frmLabel::Save() {
  view_->SetContourLabelsFillColor(labColor_->Color());
  view_->SetContourLabelsFillVisible(Checked(chkFillVisible_));
  view_->SetContourLabelsEdgeVisible(Checked(chkEdgeVisible_));
}

// ---- frmDataMarkers ----

frmDataMarkers::frmDataMarkers(IPageServices& services, QWidget* parent)
    : FormatDialog(services, "Data Markers", parent) {
  auto* layout = new QVBoxLayout(this);
  auto* shape = new QGroupBox(QStringLiteral("Shape"), this);
  shape->setObjectName(QStringLiteral("Frame1"));
  auto* shapeForm = new QFormLayout(shape);
  lstStyle_ = new QComboBox(shape);
  lstStyle_->setObjectName(QStringLiteral("lstStyle"));
  // The shape numbers have gaps, so each entry carries its number as item data instead of relying
  // on its position: "2D Circle" is entry 4 but shape 12.
  static constexpr struct {
    const char* text;
    int data;
  } kShapes[] = {{"3D Cube", 0},    {"3D Pyramid", 1}, {"2D Square", 10}, {"2D Triangle", 11},
                 {"2D Circle", 12}, {"2D Plus", 13},   {"2D Cross", 14}};
  for (const auto& s : kShapes) lstStyle_->addItem(QString::fromUtf8(s.text), s.data);
  shapeForm->addRow(QStringLiteral("Shape:"), lstStyle_);
  txtSize_ = new QLineEdit(shape);
  txtSize_->setObjectName(QStringLiteral("txtSize"));
  shapeForm->addRow(QStringLiteral("Size:"), txtSize_);
  layout->addWidget(shape);
  const EdgeAndFill groups = AddEdgeAndFill(layout);
  chkEdgeVisible_ = groups.edgeVisible;
  chkFillVisible_ = groups.fillVisible;
  labColor_ = groups.fillColor;
  AddButtons(layout, "cmdOk");
  connect(lstStyle_, &QComboBox::currentIndexChanged, this, [this] { Edited(); });
  connect(txtSize_, &QLineEdit::textChanged, this, [this] { Edited(); });
  // As in frmLabel, the line dialog works directly on the edge line of the view's master marker,
  // independently of OK or Cancel here.
  connect(groups.edgeFormat, &QPushButton::clicked, this,
          [this] { frmLine::Raise(services_, view_->DataMarkersMaster().EdgeLine(), *control_, this); });
}

void frmDataMarkers::Raise(IPageServices& services, bksurface::View& view, bksurface::Surface& control,
                           QWidget* parent) {
  frmDataMarkers dialog(services, parent);
  dialog.Bind(view, control);
  services.Exec(dialog);
}

void frmDataMarkers::Bind(bksurface::View& view, bksurface::Surface& control) {
  view_ = &view;
  control_ = &control;
  LoadControls();
}

void frmDataMarkers::Load() {
  const Marker& marker = view_->DataMarkersMaster();
  labColor_->SetColor(marker.FillColor());
  // Selects by the stored shape number, not by position: shape 10 is found at entry 2.
  MPropertyPageUtils::ComboSelectByData(*lstStyle_, marker.Shape());
  txtSize_->setText(MPropertyPageUtils::NumberBoxText(marker.Size()));
  chkEdgeVisible_->setCheckState(CheckState(marker.EdgeVisible()));
  chkFillVisible_->setCheckState(CheckState(marker.FillVisible()));
}

void frmDataMarkers::Save() {
  // This must stay a reference: the setters have to reach the view's own marker, and a copy would
  // lose the edits.
  Marker& marker = view_->DataMarkersMaster();
  marker.SetFillColor(labColor_->Color());
  const int entry = lstStyle_->findText(lstStyle_->currentText(), Qt::MatchExactly | Qt::MatchCaseSensitive);
  // Turns the entry back into its shape number, so "2D Plus" at entry 5 saves 13. Without a
  // matching entry the marker keeps its shape.
  if (entry >= 0) marker.SetShape(lstStyle_->itemData(entry).toInt());
  // Unlike the line width, the size is passed on without rounding to a whole number here.
  marker.SetSize(MPropertyPageUtils::TextToDouble(txtSize_->text()));
  marker.SetEdgeVisible(Checked(chkEdgeVisible_));
  marker.SetFillVisible(Checked(chkFillVisible_));
}

}  // namespace bksurface::pages
