// The axes pages: the master settings of all three axes, and one axis.
#include <array>

#include <QButtonGroup>
#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "control/Surface.h"
#include "control/pages/SubPages.h"

namespace bksurface::pages {

using namespace page_values;

// Builds two property pages, one for the settings shared by the three axes with their scales, and
// one for a single axis. The constructors create the controls and the lists that tie property
// names to them; Init then supplies the live object and fills the controls through DataGet, and
// DataSet writes them back. The lists are grouped by the order of writing, with fonts and type
// choices handled between them. Fonts are held as page copies until DataSet, while the line
// buttons reach the live line directly. Init has to come before any other use, because the
// constructors leave the pages without an object to edit.
PPAxes::PPAxes(IPageServices& services, QWidget* parent) : SubPage(services, parent) {
  auto* outer = new QVBoxLayout(this);
  auto* master = Group("Master Properties");
  auto* masterLayout = new QVBoxLayout(master);
  chkUseMasterPropertiesAxes_ = Check("chkUseMasterPropertiesAxes", "Use master properties");
  masterLayout->addWidget(chkUseMasterPropertiesAxes_);
  auto* label = Group("Label", master);
  auto* labelForm = new QFormLayout(label);
  chkLabelsVisible_ = Check("chkLabelsVisible", "Visible");
  labelForm->addRow(chkLabelsVisible_);
  labLabelFont_ = FontLabel(labelForm, "labLabelFont", "cmdLabelFont", "Font:", labelsFont_);
  masterLayout->addWidget(label);
  auto* title = Group("Title", master);
  auto* titleForm = new QFormLayout(title);
  chkTitleVisible_ = Check("chkTitleVisible", "Visible");
  titleForm->addRow(chkTitleVisible_);
  labTitleFont_ = FontLabel(titleForm, "labTitleFont", "cmdTitleFont", "Font:", titleFont_);
  masterLayout->addWidget(title);
  auto* line = Group("Line", master);
  auto* lineRow = new QVBoxLayout(line);
  // The line is looked up when the function is called, not here, because surface_ is only set in
  // Init.
  lineRow->addWidget(LineButton("cmdFormatLine", [this]() -> Line& { return surface_->Axes().AxisLineMaster(); }));
  masterLayout->addWidget(line);
  outer->addWidget(master);
  auto* scales = Group("Display Scales");
  auto* scalesForm = new QFormLayout(scales);
  txtXScale_ = Text(scalesForm, "txtXScale", "X:");
  txtYScale_ = Text(scalesForm, "txtYScale", "Y:");
  txtZScale_ = Text(scalesForm, "txtZScale", "Z:");
  chkKeepXYRatio_ = Check("chkKeepXYRatio", "Keep X-Y aspect ratio");
  scalesForm->addRow(chkKeepXYRatio_);
  outer->addWidget(scales);
  outer->addStretch(1);
  // In the order the page applies them, the fonts between.
  scaleBound_ = {{"Zoom", nullptr, nullptr, txtXScale_}, {"Zoom", nullptr, nullptr, txtYScale_},
                 {"Zoom", nullptr, nullptr, txtZScale_}};
  ratioBound_ = {{"KeepXYAspectRatio", chkKeepXYRatio_}};
  labelsBound_ = {{"LabelsVisibleMaster", chkLabelsVisible_}};
  // UseMasterProperties stands last in the last list, so the master fonts and visibility flags are
  // already stored when it is written.
  titleBound_ = {{"TitleVisibleMaster", chkTitleVisible_}, {"UseMasterProperties", chkUseMasterPropertiesAxes_}};
}

namespace {
// The three axes in the order of the scale boxes.
std::array<Axis*, 3> AxesOf(Axes& axes) { return {&axes.XAxis(), &axes.YAxis(), &axes.ZAxis()}; }
}  // namespace

void PPAxes::Init(bksurface::Surface& surface) {
  surface_ = &surface;
  DataGet();
}

// Each group is read from one snapshot of the format, while the fonts come from the live objects
// and are copied into the page, so that choosing a font leaves the axes alone until DataSet.
void PPAxes::DataGet() {
  Axes& axes = surface_->Axes();
  labelsFont_ = PageFont{};
  titleFont_ = PageFont{};
  const auto each = AxesOf(axes);
  // The three entries all name Zoom; the index alone pairs a box with its axis, so entry 1 shows
  // the Y axis. AxesOf and scaleBound_ must therefore keep the same order.
  for (size_t i = 0; i < each.size(); ++i) ShowBound({scaleBound_[i]}, Axis::Properties(), each[i]->Format());
  const AxesFormat f = axes.Format();
  ShowBound(ratioBound_, Axes::Properties(), f);
  MPropertyPageUtils::CopyFont(axes.LabelsFontMaster(), labelsFont_);
  ShowFont(labLabelFont_, labelsFont_);
  ShowBound(labelsBound_, Axes::Properties(), f);
  MPropertyPageUtils::CopyFont(axes.TitleFontMaster(), titleFont_);
  ShowFont(labTitleFont_, titleFont_);
  ShowBound(titleBound_, Axes::Properties(), f);
}

void PPAxes::DataSet() {
  Axes& axes = surface_->Axes();
  const auto each = AxesOf(axes);
  // The scales are written while the axes still hold their previous aspect-ratio flag; the flag
  // follows after the loop.
  for (size_t i = 0; i < each.size(); ++i) {
    Axis& axis = *each[i];
    ApplyBound({scaleBound_[i]}, Axis::Properties(), [&axis](auto member, auto value) { axis.Let(member, value); });
  }
  // The members differ in type, so the function is generic. It goes through LetMaster, whereas the
  // scales above go through each axis' own Let.
  const auto let = [&axes](auto member, auto value) { axes.LetMaster(member, value); };
  ApplyBound(ratioBound_, Axes::Properties(), let);
  MPropertyPageUtils::CopyFont(labelsFont_, axes.LabelsFontMaster());
  ApplyBound(labelsBound_, Axes::Properties(), let);
  MPropertyPageUtils::CopyFont(titleFont_, axes.TitleFontMaster());
  ApplyBound(titleBound_, Axes::Properties(), let);
}

// ---- PPAxis ----

PPAxis::PPAxis(IPageServices& services, QWidget* parent) : SubPage(services, parent) {
  auto* outer = new QVBoxLayout(this);
  auto* range = Group("Range");
  auto* rangeForm = new QFormLayout(range);
  auto* typeBox = Group("AutoRange Type", range);
  auto* typeRow = new QHBoxLayout(typeBox);
  // The button ids are the enumeration values themselves, which lets DataSet store checkedId()
  // without a translation.
  autoRange_ = new QButtonGroup(this);
  typeRow->addWidget(Option(autoRange_, bkcAutoRangeOff, "optAxisAutoRangeOff", "Off"));
  typeRow->addWidget(Option(autoRange_, bkcAutoRangeExact, "optAxisAutoRangeExact", "Exact"));
  typeRow->addWidget(Option(autoRange_, bkcAutoRangeRounded, "optAxisAutoRangeRounded", "Rounded"));
  rangeForm->addRow(typeBox);
  txtMin_ = Text(rangeForm, "txtMin", "Min:");
  txtMax_ = Text(rangeForm, "txtMax", "Max:");
  outer->addWidget(range);
  auto* interval = Group("Major Interval");
  auto* intervalForm = new QFormLayout(interval);
  auto* intervalBox = Group("Interval Type", interval);
  auto* intervalRow = new QHBoxLayout(intervalBox);
  intervalType_ = new QButtonGroup(this);
  intervalRow->addWidget(
      Option(intervalType_, bkcIntervalTypeByInterval, "optAxisAutoIntervalByInterval", "By Interval"));
  intervalRow->addWidget(Option(intervalType_, bkcIntervalTypeByIntervalCount, "optAxisAutoIntervalByIntervalCount",
                                "By Interval Count"));
  intervalForm->addRow(intervalBox);
  txtInterval_ = Text(intervalForm, "txtInterval", "Interval:");
  txtAutoIntervalCount_ = Text(intervalForm, "txtAutoIntervalCount", "Count:");
  outer->addWidget(interval);
  auto* title = Group("Title");
  auto* titleForm = new QFormLayout(title);
  chkTitleVisible_ = Check("chkTitleVisible", "Visible");
  titleForm->addRow(chkTitleVisible_);
  labTitleFont_ = FontLabel(titleForm, "labTitleFont", "cmdTitleFont", "Font:", titleFont_);
  txtTitle_ = Text(titleForm, "txtTitle", "Title:");
  outer->addWidget(title);
  auto* labels = Group("Labels");
  auto* labelsForm = new QFormLayout(labels);
  chkLabelsVisible_ = Check("chkLabelsVisible", "Visible");
  labelsForm->addRow(chkLabelsVisible_);
  txtLabelFormat_ = Text(labelsForm, "txtLabelFormat", "Label format:");
  labLabelFont_ = FontLabel(labelsForm, "labLabelFont", "cmdLabelFont", "Label font:", labelsFont_);
  outer->addWidget(labels);
  auto* line = Group("Line");
  auto* lineRow = new QVBoxLayout(line);
  // The line kept at Init: the bound axis' own line.
  cmdFormatLine_ = LineButton("cmdFormatLine", [this]() -> Line& { return axis_->AxisLine(); });
  lineRow->addWidget(cmdFormatLine_);
  outer->addWidget(line);
  outer->addStretch(1);
  // FontLabel returns the label only, so its button is fetched by object name. The names must
  // match those passed above, or the pointer is null and EnableMasterDependentControls would
  // dereference it.
  cmdTitleFont_ = findChild<QPushButton*>(QStringLiteral("cmdTitleFont"));
  cmdLabelFont_ = findChild<QPushButton*>(QStringLiteral("cmdLabelFont"));
  // In the order the page applies them, the range type, the interval type and the fonts between; the
  // interval and the count go in the order the interval type asks for.
  rangeBound_ = {{"Min", nullptr, nullptr, txtMin_}, {"Max", nullptr, nullptr, txtMax_}};
  // The same two entries are kept in two orders, so that the value belonging to the chosen
  // interval type is written last.
  byIntervalBound_ = {{"MajorIntervalCount", nullptr, nullptr, txtAutoIntervalCount_},
                      {"MajorInterval", nullptr, nullptr, txtInterval_}};
  byCountBound_ = {byIntervalBound_[1], byIntervalBound_[0]};
  labelsBound_ = {{"LabelsFormat", nullptr, nullptr, txtLabelFormat_}, {"LabelsVisible", chkLabelsVisible_}};
  titleBound_ = {{"TitleVisible", chkTitleVisible_}, {"Title", nullptr, nullptr, txtTitle_}};

  // A switch between two options toggles both buttons, one off and one on; acting on the second
  // alone gives one notice per switch.
  connect(autoRange_, &QButtonGroup::idToggled, this, [this](int, bool on) {
    if (!on) return;
    emit Changed();
    UpdateRangeControls();
  });
  connect(intervalType_, &QButtonGroup::idToggled, this, [this](int, bool on) {
    if (!on) return;
    emit Changed();
    UpdateIntervalControls();
  });
  // textChanged also fires when DataGet fills the boxes, which is why RangeEdited checks the
  // loading flag.
  connect(txtMin_, &QLineEdit::textChanged, this, [this] { RangeEdited(); });
  connect(txtMax_, &QLineEdit::textChanged, this, [this] { RangeEdited(); });
}

// The page keeps plain pointers, so the surface and the axis must outlive its use. Whether the
// master-dependent controls are enabled is decided here and is not re-evaluated by DataSet.
void PPAxis::Init(bksurface::Surface& surface, bksurface::Axis& axis) {
  surface_ = &surface;
  axis_ = &axis;
  DataGet();
  EnableMasterDependentControls(!surface.Axes().UseMasterProperties());
}

void PPAxis::RangeEdited() {
  // Editing the range by hand turns the axis' automatic range off at once.
  if (loading_ || axis_ == nullptr) return;
  // The live axis is changed ahead of DataSet. If it is Rounded and the user picks Off and types a
  // minimum, the button is already Off but the axis is not; this line brings it along, so that
  // DataSet later writes Min and Max to an axis whose automatic range is off.
  if (axis_->AutoRangeType() != bkcAutoRangeOff) axis_->SetAutoRangeType(bkcAutoRangeOff);
  if (!autoRange_->button(bkcAutoRangeOff)->isChecked()) autoRange_->button(bkcAutoRangeOff)->setChecked(true);
}

void PPAxis::UpdateRangeControls() {
  const bool off = autoRange_->checkedId() == bkcAutoRangeOff;
  txtMin_->setEnabled(off);
  txtMax_->setEnabled(off);
}

// With no option checked the id is -1, which enables the count box and disables the interval box.
void PPAxis::UpdateIntervalControls() {
  const bool byInterval = intervalType_->checkedId() == bkcIntervalTypeByInterval;
  txtInterval_->setEnabled(byInterval);
  txtAutoIntervalCount_->setEnabled(!byInterval);
}

// The title text, the range and the interval are left out, so they stay editable for an axis that
// follows the master settings.
void PPAxis::EnableMasterDependentControls(bool enabled) {
  for (QWidget* w : std::initializer_list<QWidget*>{chkLabelsVisible_, txtLabelFormat_, cmdLabelFont_,
                                                     cmdFormatLine_, cmdTitleFont_, chkTitleVisible_})
    w->setEnabled(enabled);
}

void PPAxis::DataGet() {
  const Axis& axis = *axis_;
  const AxisFormat f = axis.Format();
  // Without this flag, filling the Min and Max boxes would run RangeEdited and turn off the
  // automatic range of the axis being shown.
  loading_ = true;
  ShowBound(rangeBound_, Axis::Properties(), f);
  // A value other than 0 or 1 shows as Rounded, 2 and 7 alike, so the button looked up below is
  // always one of the three created.
  const int range = axis.AutoRangeType() == 0 ? bkcAutoRangeOff
                    : axis.AutoRangeType() == 1 ? bkcAutoRangeExact
                                                : bkcAutoRangeRounded;
  autoRange_->button(range)->setChecked(true);
  // Called explicitly because setChecked emits no signal when the button is already checked.
  UpdateRangeControls();
  ShowBound(byCountBound_, Axis::Properties(), f);
  intervalType_
      ->button(axis.MajorIntervalType() == bkcIntervalTypeByInterval ? bkcIntervalTypeByInterval
                                                                       : bkcIntervalTypeByIntervalCount)
      ->setChecked(true);
  UpdateIntervalControls();
  MPropertyPageUtils::CopyFont(axis.LabelsFont(), labelsFont_);
  ShowFont(labLabelFont_, labelsFont_);
  ShowBound(labelsBound_, Axis::Properties(), f);
  MPropertyPageUtils::CopyFont(axis.TitleFont(), titleFont_);
  ShowFont(labTitleFont_, titleFont_);
  ShowBound(titleBound_, Axis::Properties(), f);
  loading_ = false;
}

void PPAxis::DataSet() {
  Axis& axis = *axis_;
  const auto let = [&axis](auto member, auto value) { axis.Let(member, value); };
  const FormatProperties<AxisFormat>& declared = Axis::Properties();
  ApplyBound(rangeBound_, declared, let);
  // With no option checked the id is -1, and the axis keeps its type.
  if (autoRange_->checkedId() >= 0) axis.Let(declared.MemberOf<int32_t>("AutoRangeType"), autoRange_->checkedId());
  const bool byInterval = intervalType_->checkedId() == bkcIntervalTypeByInterval;
  axis.Let(declared.MemberOf<int32_t>("MajorIntervalType"),
           byInterval ? bkcIntervalTypeByInterval : bkcIntervalTypeByIntervalCount);
  // With 2.5 in the interval box and 5 in the count box, By Interval writes 5 and then 2.5, while
  // By Interval Count writes 2.5 and then 5. The interval type has been stored just before.
  ApplyBound(byInterval ? byIntervalBound_ : byCountBound_, declared, let);
  MPropertyPageUtils::CopyFont(labelsFont_, axis.LabelsFont());
  ApplyBound(labelsBound_, declared, let);
  MPropertyPageUtils::CopyFont(titleFont_, axis.TitleFont());
  ApplyBound(titleBound_, declared, let);
  // Reads everything back, so the page shows the values the axis actually holds after the writes.
  DataGet();
}

}  // namespace bksurface::pages
