// The axes pages: the master settings of all three axes, and one axis.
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
}

void PPAxes::Init(bksurface::Surface& surface) {
  surface_ = &surface;
  DataGet();
}

void PPAxes::DataGet() {
  Axes& axes = surface_->Axes();
  labelsFont_ = PageFont{};
  titleFont_ = PageFont{};
  SetFloat(txtXScale_, axes.XAxis().Zoom());
  SetFloat(txtYScale_, axes.YAxis().Zoom());
  SetFloat(txtZScale_, axes.ZAxis().Zoom());
  chkKeepXYRatio_->setCheckState(CheckOf(axes.KeepXYAspectRatio()));
  MPropertyPageUtils::CopyFont(axes.LabelsFontMaster(), labelsFont_);
  ShowFont(labLabelFont_, labelsFont_);
  chkLabelsVisible_->setCheckState(CheckOf(axes.LabelsVisibleMaster()));
  MPropertyPageUtils::CopyFont(axes.TitleFontMaster(), titleFont_);
  ShowFont(labTitleFont_, titleFont_);
  chkTitleVisible_->setCheckState(CheckOf(axes.TitleVisibleMaster()));
  chkUseMasterPropertiesAxes_->setCheckState(CheckOf(axes.UseMasterProperties()));
}

void PPAxes::DataSet() {
  Axes& axes = surface_->Axes();
  axes.XAxis().SetZoom(Float(txtXScale_));
  axes.YAxis().SetZoom(Float(txtYScale_));
  axes.ZAxis().SetZoom(Float(txtZScale_));
  axes.SetKeepXYAspectRatio(Flag(chkKeepXYRatio_));
  MPropertyPageUtils::CopyFont(labelsFont_, axes.LabelsFontMaster());
  axes.SetLabelsVisibleMaster(Flag(chkLabelsVisible_));
  MPropertyPageUtils::CopyFont(titleFont_, axes.TitleFontMaster());
  axes.SetTitleVisibleMaster(Flag(chkTitleVisible_));
  axes.SetUseMasterProperties(Flag(chkUseMasterPropertiesAxes_));
}

// ---- PPAxis ----

PPAxis::PPAxis(IPageServices& services, QWidget* parent) : SubPage(services, parent) {
  auto* outer = new QVBoxLayout(this);
  auto* range = Group("Range");
  auto* rangeForm = new QFormLayout(range);
  auto* typeBox = Group("AutoRange Type", range);
  auto* typeRow = new QHBoxLayout(typeBox);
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
  cmdTitleFont_ = findChild<QPushButton*>(QStringLiteral("cmdTitleFont"));
  cmdLabelFont_ = findChild<QPushButton*>(QStringLiteral("cmdLabelFont"));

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
  connect(txtMin_, &QLineEdit::textChanged, this, [this] { RangeEdited(); });
  connect(txtMax_, &QLineEdit::textChanged, this, [this] { RangeEdited(); });
}

void PPAxis::Init(bksurface::Surface& surface, bksurface::Axis& axis) {
  surface_ = &surface;
  axis_ = &axis;
  DataGet();
  EnableMasterDependentControls(!surface.Axes().UseMasterProperties());
}

void PPAxis::RangeEdited() {
  // Editing the range by hand turns the axis' automatic range off at once.
  if (loading_ || axis_ == nullptr) return;
  if (axis_->AutoRangeType() != bkcAutoRangeOff) axis_->SetAutoRangeType(bkcAutoRangeOff);
  if (!autoRange_->button(bkcAutoRangeOff)->isChecked()) autoRange_->button(bkcAutoRangeOff)->setChecked(true);
}

void PPAxis::UpdateRangeControls() {
  const bool off = autoRange_->checkedId() == bkcAutoRangeOff;
  txtMin_->setEnabled(off);
  txtMax_->setEnabled(off);
}

void PPAxis::UpdateIntervalControls() {
  const bool byInterval = intervalType_->checkedId() == bkcIntervalTypeByInterval;
  txtInterval_->setEnabled(byInterval);
  txtAutoIntervalCount_->setEnabled(!byInterval);
}

void PPAxis::EnableMasterDependentControls(bool enabled) {
  for (QWidget* w : std::initializer_list<QWidget*>{chkLabelsVisible_, txtLabelFormat_, cmdLabelFont_,
                                                     cmdFormatLine_, cmdTitleFont_, chkTitleVisible_})
    w->setEnabled(enabled);
}

void PPAxis::DataGet() {
  const Axis& axis = *axis_;
  loading_ = true;
  SetFloat(txtMin_, axis.Min());
  SetFloat(txtMax_, axis.Max());
  const int range = axis.AutoRangeType() == 0 ? bkcAutoRangeOff
                    : axis.AutoRangeType() == 1 ? bkcAutoRangeExact
                                                : bkcAutoRangeRounded;
  autoRange_->button(range)->setChecked(true);
  UpdateRangeControls();
  SetFloat(txtInterval_, axis.MajorInterval());
  SetWhole(txtAutoIntervalCount_, axis.MajorIntervalCount());
  intervalType_
      ->button(axis.MajorIntervalType() == bkcIntervalTypeByInterval ? bkcIntervalTypeByInterval
                                                                       : bkcIntervalTypeByIntervalCount)
      ->setChecked(true);
  UpdateIntervalControls();
  MPropertyPageUtils::CopyFont(axis.LabelsFont(), labelsFont_);
  ShowFont(labLabelFont_, labelsFont_);
  chkLabelsVisible_->setCheckState(CheckOf(axis.LabelsVisible()));
  txtLabelFormat_->setText(QString::fromStdString(axis.LabelsFormat()));
  MPropertyPageUtils::CopyFont(axis.TitleFont(), titleFont_);
  ShowFont(labTitleFont_, titleFont_);
  txtTitle_->setText(QString::fromStdString(axis.Title()));
  chkTitleVisible_->setCheckState(CheckOf(axis.TitleVisible()));
  loading_ = false;
}

void PPAxis::DataSet() {
  Axis& axis = *axis_;
  axis.SetMin(Float(txtMin_));
  axis.SetMax(Float(txtMax_));
  if (autoRange_->checkedId() >= 0) axis.SetAutoRangeType(autoRange_->checkedId());
  if (intervalType_->checkedId() == bkcIntervalTypeByInterval) {
    axis.SetMajorIntervalType(bkcIntervalTypeByInterval);
    axis.SetMajorIntervalCount(Whole(txtAutoIntervalCount_));
    axis.SetMajorInterval(Float(txtInterval_));
  } else {
    axis.SetMajorIntervalType(bkcIntervalTypeByIntervalCount);
    axis.SetMajorInterval(Float(txtInterval_));
    axis.SetMajorIntervalCount(Whole(txtAutoIntervalCount_));
  }
  MPropertyPageUtils::CopyFont(labelsFont_, axis.LabelsFont());
  axis.SetLabelsFormat(txtLabelFormat_->text().toStdString());
  axis.SetLabelsVisible(Flag(chkLabelsVisible_));
  MPropertyPageUtils::CopyFont(titleFont_, axis.TitleFont());
  axis.SetTitleVisible(Flag(chkTitleVisible_));
  axis.SetTitle(txtTitle_->text().toStdString());
  DataGet();
}

}  // namespace bksurface::pages
