// The general page: the control's appearance, lighting, header, cursor and data-set count. Its boxes
// are bound to the declared properties of the control, its legend, cursor and header by key.
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "control/Surface.h"
#include "control/pages/SubPages.h"

namespace bksurface::pages {

namespace page_values {

// The utility gets Qt's state as a number: 0 for unchecked, 1 for partially checked, 2 for
// checked.
bool Flag(const QCheckBox* box) { return MPropertyPageUtils::CheckToBoolean(static_cast<int32_t>(box->checkState())); }
double Float(const QLineEdit* box) { return MPropertyPageUtils::TextToDouble(box->text()); }
int32_t Whole(const QLineEdit* box) { return static_cast<int32_t>(MPropertyPageUtils::TextToLong(box->text())); }
void SetFloat(QLineEdit* box, double value) { box->setText(MPropertyPageUtils::NumberBoxText(value)); }
void SetWhole(QLineEdit* box, int32_t value) { box->setText(QString::number(value)); }

namespace {
// A box of the wrong kind for its property: error 5 naming the key.
template <class W>
W* Need(const BoundBox& box, W* widget) {
  // Callers use the returned pointer at once, so they depend on RaiseInvalidValue not returning.
  // An int32_t property bound only to a check box, for example, has neither swatch nor text box
  // and ends here.
  if (widget == nullptr) RaiseInvalidValue(box.key);
  return widget;
}
}  // namespace

// The ShowBox overloads are chosen by the type of the property's value, and that type decides
// which place of the BoundBox must be filled: the flag for bool, the text box for double and
// string, the swatch or text box for int32_t.
void ShowBox(const BoundBox& box, bool value) { Need(box, box.flag)->setCheckState(CheckOf(value)); }
void ShowBox(const BoundBox& box, int32_t value) {
  // Colours and whole numbers share the type int32_t, so the filled place tells them apart. The
  // swatch is tested first and wins if both are set.
  if (box.color != nullptr)
    box.color->SetColor(value);
  else
    SetWhole(Need(box, box.text), value);
}
void ShowBox(const BoundBox& box, double value) { SetFloat(Need(box, box.text), value); }
void ShowBox(const BoundBox& box, const std::string& value) {
  Need(box, box.text)->setText(QString::fromStdString(value));
}
// BoxValue is the reading side of ShowBox. All its variants take the same parameter and differ
// only in the result, which overloading can't tell apart, so the caller names the type as a
// template argument. Each specialization must use the same kind of box as the matching ShowBox.
template <>
bool BoxValue<bool>(const BoundBox& box) {
  return Flag(Need(box, box.flag));
}
template <>
int32_t BoxValue<int32_t>(const BoundBox& box) {
  // Same choice as in ShowBox: a swatch gives its colour, otherwise the text is read as a whole
  // number.
  return box.color != nullptr ? box.color->Color() : Whole(Need(box, box.text));
}
template <>
double BoxValue<double>(const BoundBox& box) {
  return Float(Need(box, box.text));
}
template <>
std::string BoxValue<std::string>(const BoundBox& box) {
  // toStdString gives UTF-8 and setText in ShowBox goes through fromStdString, which expects it,
  // so text outside ASCII survives the round trip.
  return Need(box, box.text)->text().toStdString();
}

}  // namespace page_values

using namespace page_values;

// Builds the two tabs, then the binding lists, then the signals of the option buttons. The lists
// follow the order of applying, not the place on the page: Zoom stands near the top of the
// Appearance tab but belongs to lightingBound_, which is written last of the lists.
PPSurface::PPSurface(IPageServices& services, QWidget* parent) : SubPage(services, parent) {
  auto* outer = new QVBoxLayout(this);
  tabMain_ = new QTabWidget(this);
  tabMain_->setObjectName(QStringLiteral("tabMain"));
  outer->addWidget(tabMain_);

  // Appearance tab.
  auto* fraAppearance = new QWidget(this);
  fraAppearance->setObjectName(QStringLiteral("fraAppearance"));
  auto* app = new QVBoxLayout(fraAppearance);
  auto* typeBox = Group("Plot Type", fraAppearance);
  auto* typeRow = new QHBoxLayout(typeBox);
  // The buttons' ids are the enum values, so checkedId() can be stored as the plot type without a
  // table.
  plotType_ = new QButtonGroup(this);
  typeRow->addWidget(Option(plotType_, bkcPlotType3D, "rad3D", "3D"));
  typeRow->addWidget(Option(plotType_, bkcPlotType2D, "rad2D", "2D"));
  // Gives the group a checked button from the start. The group is exclusive, so the user can
  // switch the choice but not clear it.
  plotType_->button(bkcPlotType3D)->setChecked(true);
  app->addWidget(typeBox);
  auto* appForm = new QFormLayout;
  txtZoom_ = Text(appForm, "txtZoom", "Zoom:");
  app->addLayout(appForm);
  auto* rotBox = Group("Rotation", fraAppearance);
  auto* rotForm = new QFormLayout(rotBox);
  txtXRot_ = Text(rotForm, "txtXRot", "X:");
  txtYRot_ = Text(rotForm, "txtYRot", "Y:");
  txtZRot_ = Text(rotForm, "txtZRot", "Z:");
  app->addWidget(rotBox);
  auto* offBox = Group("Offset", fraAppearance);
  auto* offForm = new QFormLayout(offBox);
  txtHPosition_ = Text(offForm, "txtHPosition", "Horizontal:");
  txtVPosition_ = Text(offForm, "txtVPosition", "Vertical:");
  app->addWidget(offBox);
  auto* colorForm = new QFormLayout;
  labSurfaceForeColor_ = Swatch(colorForm, "labSurfaceForeColor", "cmdSurfaceForeColor", "ForeColor:");
  labSurfaceBackColor_ = Swatch(colorForm, "labSurfaceBackColor", "cmdSurfaceBackColor", "BackColor:");
  // Each entry carries its enum value as item data. DataGet selects by that data and DataSet
  // stores it, so here, unlike on the resampling page, the order of entries is free.
  cboAppearance_ = List("cboAppearance");
  cboAppearance_->addItem(QStringLiteral("3D"), static_cast<int>(bkc3d));
  cboAppearance_->addItem(QStringLiteral("Flat"), static_cast<int>(bkcFlat));
  colorForm->addRow(QStringLiteral("Appearance:"), cboAppearance_);
  cboBorderStyle_ = List("cboBorderStyle");
  cboBorderStyle_->addItem(QStringLiteral("None"), static_cast<int>(bkcNone));
  cboBorderStyle_->addItem(QStringLiteral("Fixed Single"), static_cast<int>(bkcFixedSingle));
  colorForm->addRow(QStringLiteral("Border Style:"), cboBorderStyle_);
  app->addLayout(colorForm);
  auto* legendBox = Group("Legend", fraAppearance);
  auto* legendRow = new QVBoxLayout(legendBox);
  chkLegendVisible_ = Check("chkLegendVisible", "Visible");
  legendRow->addWidget(chkLegendVisible_);
  app->addWidget(legendBox);
  auto* lightBox = Group("Lighting", fraAppearance);
  auto* lightForm = new QFormLayout(lightBox);
  chkLightingOn_ = Check("chkLightingOn", "Lighting on");
  lightForm->addRow(chkLightingOn_);
  txtSpotlightIntensity_ = Text(lightForm, "txtSpotlightIntensity", "Spot intensity:");
  txtAmbientIntensity_ = Text(lightForm, "txtAmbientIntensity", "Ambient intensity:");
  txtShininess_ = Text(lightForm, "txtShininess", "Shininess:");
  app->addWidget(lightBox);
  tabMain_->addTab(fraAppearance, QStringLiteral("Appearance"));

  // General tab.
  auto* fraGeneral = new QWidget(this);
  fraGeneral->setObjectName(QStringLiteral("fraGeneral"));
  auto* gen = new QVBoxLayout(fraGeneral);
  auto* headerBox = Group("Header", fraGeneral);
  auto* headerForm = new QFormLayout(headerBox);
  chkTitleVisible_ = Check("chkTitleVisible", "Visible");
  headerForm->addRow(chkTitleVisible_);
  txtPlotTitle_ = Text(headerForm, "txtPlotTitle", "");
  // titleFont_ is the page's own copy of the header font. DataGet fills it, and the header
  // receives it only in DataSet.
  labTitleFont_ = FontLabel(headerForm, "labTitleFont", "cmdTitleFont", "Font:", titleFont_);
  gen->addWidget(headerBox);
  chkAutoRefresh_ = Check("chkAutoRefresh", "AutoRefresh");
  chkEnabled_ = Check("chkEnabled", "Enabled");
  gen->addWidget(chkAutoRefresh_);
  gen->addWidget(chkEnabled_);
  auto* setsBox = Group("Data Sets", fraGeneral);
  auto* setsForm = new QFormLayout(setsBox);
  txtDataSetCount_ = Text(setsForm, "txtDataSetCount", "Count:");
  gen->addWidget(setsBox);
  auto* cursorBox = Group("Cursor", fraGeneral);
  auto* cursorForm = new QFormLayout(cursorBox);
  chkCursorVisible_ = Check("chkCursorVisible", "Visible");
  cursorForm->addRow(chkCursorVisible_);
  cursorForm->addRow(LineButton("cmdFormatCursorLine", [this]() -> Line& { return surface_->Cursor().Line(); }));
  // No mode is checked here. Until DataGet finds a button for the cursor's mode, checkedId() is
  // -1, which DataSet tests for.
  cursorMode_ = new QButtonGroup(this);
  auto* modeRow = new QHBoxLayout;
  modeRow->addWidget(Option(cursorMode_, bkcCursorModeTrackMouse, "optCursorModeTrackMouse", "Track Mouse"));
  modeRow->addWidget(Option(cursorMode_, bkcCursorModeManual, "optCursorModeManual", "Manual"));
  cursorForm->addRow(QStringLiteral("Mode:"), modeRow);
  txtCursorX_ = Text(cursorForm, "txtCursorX", "X:");
  txtCursorY_ = Text(cursorForm, "txtCursorY", "Y:");
  txtCursorZ_ = Text(cursorForm, "txtCursorZ", "Z:");
  gen->addWidget(cursorBox);
  auto* sample = Button("cmdShowSampleData", "Show Sample Data");
  connect(sample, &QPushButton::clicked, this, [this] {
    // Works on the surface at once, without waiting for DataSet. The test covers a click before
    // Init has supplied a surface.
    if (surface_ != nullptr) Guarded([this] { surface_->ShowSampleData(); });
  });
  gen->addWidget(sample);
  gen->addStretch(1);
  tabMain_->addTab(fraGeneral, QStringLiteral("General"));

  // In the order the page applies them, the lists, the option buttons and the font between.
  refreshBound_ = {{"AutoRefresh", chkAutoRefresh_}};
  ownBound_ = {{"HorizontalOffset", nullptr, nullptr, txtHPosition_},
               {"VerticalOffset", nullptr, nullptr, txtVPosition_},
               {"Enabled", chkEnabled_},
               {"ForeColor", nullptr, labSurfaceForeColor_},
               {"BackColor", nullptr, labSurfaceBackColor_}};
  legendBound_ = {{"Visible", chkLegendVisible_}};
  cursorBound_ = {{"Visible", chkCursorVisible_},
                  {"XValue", nullptr, nullptr, txtCursorX_},
                  {"YValue", nullptr, nullptr, txtCursorY_},
                  {"ZValue", nullptr, nullptr, txtCursorZ_}};
  headerBound_ = {{"Caption", nullptr, nullptr, txtPlotTitle_}, {"Visible", chkTitleVisible_}};
  rotationBound_ = {{"XRotation", nullptr, nullptr, txtXRot_},
                    {"YRotation", nullptr, nullptr, txtYRot_},
                    {"ZRotation", nullptr, nullptr, txtZRot_}};
  lightingBound_ = {{"Zoom", nullptr, nullptr, txtZoom_},
                    {"LightingOn", chkLightingOn_},
                    {"LightingIntensitySpotlight", nullptr, nullptr, txtSpotlightIntensity_},
                    {"LightingIntensityAmbient", nullptr, nullptr, txtAmbientIntensity_},
                    {"LightingMaterialShininess", nullptr, nullptr, txtShininess_}};

  // A switch from 3D to 2D toggles two buttons: 3D reports off and 2D reports on. Only the second
  // is passed on, so one switch emits Changed once. The connection comes after the default button
  // was checked above, so building the page emits nothing from here. idToggled also follows
  // changes made by code, not just clicks.
  connect(plotType_, &QButtonGroup::idToggled, this, [this](int, bool on) {
    if (on) emit Changed();
  });
  connect(cursorMode_, &QButtonGroup::idToggled, this, [this](int, bool on) {
    if (on) emit Changed();
  });
}

// The surface is held by pointer and must outlive the page's use of it. DataGet and DataSet need
// this call first.
void PPSurface::Init(bksurface::Surface& surface) {
  surface_ = &surface;
  DataGet();
}

// Fills the page from one snapshot of the surface's own settings, plus separate snapshots of its
// legend, cursor and header.
void PPSurface::DataGet() {
  Surface& s = *surface_;
  const SurfaceFormat f = s.Format();
  // Starts from a fresh font, so nothing of a font shown earlier is left when the header's font is
  // copied in.
  titleFont_ = PageFont{};
  ShowBound(refreshBound_, Surface::Properties(), f);
  MPropertyPageUtils::ComboSelectByData(*cboAppearance_, s.Appearance());
  MPropertyPageUtils::ComboSelectByData(*cboBorderStyle_, s.BorderStyle());
  ShowBound(ownBound_, Surface::Properties(), f);
  ShowBound(legendBound_, Legend::Properties(), s.Legend().Format());
  ShowBound(cursorBound_, Cursor::Properties(), s.Cursor().Format());
  // button() returns null for an id that has no button. For a mode outside the two offered, the
  // check mark stays where it was.
  if (QAbstractButton* b = cursorMode_->button(s.Cursor().Mode())) b->setChecked(true);
  ShowBound(headerBound_, Caption::Properties(), s.Header().Format());
  MPropertyPageUtils::CopyFont(s.Header().Font(), titleFont_);
  ShowFont(labTitleFont_, titleFont_);
  ShowBound(rotationBound_, Surface::Properties(), f);
  // Every plot type other than 2D is shown as 3D, so the id always belongs to one of the two
  // buttons and needs no null test.
  plotType_->button(s.PlotType() == bkcPlotType2D ? bkcPlotType2D : bkcPlotType3D)->setChecked(true);
  ShowBound(lightingBound_, Surface::Properties(), f);
  SetWhole(txtDataSetCount_, s.DataSets().Count());
}

// Applies the page in a fixed order: AutoRefresh, the two lists, the control's own properties,
// legend, cursor, header with its font, rotation, plot type, lighting, and finally the data-set
// count.
void PPSurface::DataSet() {
  Surface& s = *surface_;
  const FormatProperties<SurfaceFormat>& declared = Surface::Properties();
  const auto let = [&s](auto member, auto value) { s.Let(member, value); };
  ApplyBound(refreshBound_, declared, let);
  // Without a selected entry the index is -1 and there is no item data to store, so the property
  // is left alone. MemberOf turns the key into the member pointer that Let takes.
  if (cboAppearance_->currentIndex() >= 0)
    s.Let(declared.MemberOf<int32_t>("Appearance"), cboAppearance_->currentData().toInt());
  if (cboBorderStyle_->currentIndex() >= 0)
    s.Let(declared.MemberOf<int32_t>("BorderStyle"), cboBorderStyle_->currentData().toInt());
  ApplyBound(ownBound_, declared, let);
  bksurface::Legend& legend = s.Legend();
  ApplyBound(legendBound_, Legend::Properties(), [&legend](auto member, auto value) { legend.Let(member, value); });
  bksurface::Cursor& cursor = s.Cursor();
  ApplyBound(cursorBound_, Cursor::Properties(), [&cursor](auto member, auto value) { cursor.Let(member, value); });
  // Written after the cursor's visibility and X, Y and Z values; skipped when no mode button is
  // checked.
  if (cursorMode_->checkedId() >= 0) cursor.Let(Cursor::Properties().MemberOf<int32_t>("Mode"), cursorMode_->checkedId());
  Caption& header = s.Header();
  ApplyBound(headerBound_, Caption::Properties(), [&header](auto member, auto value) { header.Let(member, value); });
  // The first argument is the source and the second the target, the reverse of the call in
  // DataGet.
  MPropertyPageUtils::CopyFont(titleFont_, header.Font());
  ApplyBound(rotationBound_, declared, let);
  // The plot type is read through PlotType() in DataGet but written under the key "ViewType".
  if (plotType_->checkedId() >= 0) s.Let(declared.MemberOf<int32_t>("ViewType"), plotType_->checkedId());
  ApplyBound(lightingBound_, declared, let);
  const int32_t count = Whole(txtDataSetCount_);
  // A count below 1 is not applied; the box goes back to the current count. With three data sets,
  // entering 0 leaves all three and shows 3 again.
  if (count < 1) SetWhole(txtDataSetCount_, s.DataSets().Count());
  else s.DataSets().SetCount(count);
}

}  // namespace bksurface::pages
