// Axes and master axis formatting.
#include "control/axes/Axes.h"

#include "control/axes/MasterProperties.h"
#include "format/MLibFontUtils.h"
#include "format/PropertyBag.h"
#include "platform/Error.h"

namespace bksurface {

// Built once, on first use. The keys' spelling, dots included, is what WriteProperties and
// ReadProperties use, so changing one cuts off bags already saved.
const FormatProperties<AxesFormat>& Axes::Properties() {
  static const FormatProperties<AxesFormat> properties = [] {
    using F = AxesFormat;
    FormatProperties<F> p("Axes");
    p.Add("KeepXYAspectRatio", &F::keepXYAspectRatio, false);
    AddAxisFont<&F::labelsFontMaster>(p, "LabelFontMaster.", false);
    p.Add("LabelFormatMaster", &F::labelsFormatMaster, "0.00");
    p.Add("LabelsVisibleMaster", &F::labelsVisibleMaster, true);
    p.Add("UseMasterProperties", &F::useMasterProperties, true);
    AddAxisFont<&F::titleFontMaster>(p, "TitleFontMaster", true);
    p.Add("TitleVisibleMaster", &F::titleVisibleMaster, true);
    p.Child("AxisLine.", &F::axisLineMaster, Line::Properties());
    return p;
  }();
  return properties;
}

Axes::Axes() {
  xAxis_.SetHolder(*this);
  yAxis_.SetHolder(*this);
  zAxis_.SetHolder(*this);
  axisLineMaster_.PropertyChanged.Subscribe([this](const std::string& name) { OnMasterLineChanged(name); });
  labelsFontMaster_.PropertyChanged.Subscribe([this](const std::string& name) { OnMasterFontChanged(name); });
  titleFontMaster_.PropertyChanged.Subscribe([this](const std::string& name) { OnMasterFontChanged(name); });
  // Passes on an axis' font event under that axis' prefix, so that "Name" from the X axis would
  // arrive as "XAxis.Name". Nothing is passed on during a store or a push.
  const auto forward = [this](const char* key) {
    return [this, key](const std::string& name) {
      if (!updating_) FontChanged.Raise(key + name);
    };
  };
  xAxis_.FontChanged.Subscribe(forward("XAxis."));
  yAxis_.FontChanged.Subscribe(forward("YAxis."));
  zAxis_.FontChanged.Subscribe(forward("ZAxis."));
}

// Pushes no masters, because the axes hold no copy of this value.
void Axes::SetKeepXYAspectRatio(bool keep) {
  s_.keepXYAspectRatio = keep;
  PropertyChanged.Raise("KeepXYAspectRatio");
}

template <class T>
void Axes::SetMaster(T& field, T value, const char* name) {
  // Stored, pushed, then announced: a listener finds the three axes already up to date. The event
  // comes even when the value is the same as before.
  field = std::move(value);
  ApplyMasterProperties();
  PropertyChanged.Raise(name);
}

void Axes::SetLabelsFormatMaster(std::string format) { SetMaster(s_.labelsFormatMaster, std::move(format), "LabelFormatMaster"); }

void Axes::SetLabelsVisibleMaster(bool visible) { SetMaster(s_.labelsVisibleMaster, visible, "LabelsVisibleMaster"); }

void Axes::SetTitleVisibleMaster(bool visible) { SetMaster(s_.titleVisibleMaster, visible, "TitleVisibleMaster"); }

void Axes::SetUseMasterProperties(bool use) { SetMaster(s_.useMasterProperties, use, "UseMasterProperties"); }

void Axes::OnMasterLineChanged(const std::string& name) {
  // The flag is set while values are stored or defaults applied; without this test a half-stored
  // set of masters would be pushed and announced.
  if (updating_) return;
  ApplyMasterProperties();
  PropertyChanged.Raise("AxisLine." + name);
}

void Axes::OnMasterFontChanged(const std::string& name) {
  if (updating_) return;
  ApplyMasterProperties();
  FontChanged.Raise(name);
}

void Axes::ApplyMasterProperties() {
  // The axes' label and title setters ignore calls while UsesMasterProperties answers true, so the
  // flag has to be off while the first function runs. The second copies the fonts with it on
  // again.
  PushMasters(
      s_.useMasterProperties, {&xAxis_, &yAxis_, &zAxis_},
      [this](Axis& axis) {
        CopyLineFormat(axisLineMaster_, axis.AxisLine());
        axis.SetLabelsVisible(s_.labelsVisibleMaster);
        axis.SetLabelsFormat(s_.labelsFormatMaster);
        axis.SetTitleVisible(s_.titleVisibleMaster);
      },
      [this](Axis& axis) {
        // The fonts after the flag is back on, their echoes held off.
        const FlagScope updating(updating_);
        MPropertyPageUtils::CopyFont(labelsFontMaster_, axis.LabelsFont());
        MPropertyPageUtils::CopyFont(titleFontMaster_, axis.TitleFont());
      });
}

void Axes::ApplyDefaults() {
  const FlagScope updating(updating_);
  AxesFormat f = Format();
  Properties().ApplyInitial(f);
  StoreFormat(f);
  Axis* axes[3] = {&xAxis_, &yAxis_, &zAxis_};
  const char* titles[3] = {"X", "Y", "Z"};
  for (int i = 0; i < 3; ++i) {
    axes[i]->ApplyDefaults();
    // Has to follow the axis' own defaults, which set an empty title.
    axes[i]->SetTitle(titles[i]);
  }
  axisLineMaster_.ApplyDefaults();
  // Comes last: master properties are on by default, so the master line replaces the width of 2
  // that each axis has just taken as its own default.
  ApplyMasterProperties();
}

void Axes::WriteProperties(std::string_view prefix, PropertyBag& bag) const {
  Properties().Write(prefix, bag, Format());
  xAxis_.WriteProperties(Key(prefix, "XAxis."), bag);
  yAxis_.WriteProperties(Key(prefix, "YAxis."), bag);
  zAxis_.WriteProperties(Key(prefix, "ZAxis."), bag);
}

void Axes::ReadProperties(std::string_view prefix, const PropertyBag& bag) {
  // Everything is read before anything is stored.
  AxesFormat start = Format();
  // Fonts start from the preset name and size, and the title from bold, instead of the values now
  // in use.
  PresetAxisFont(start.labelsFontMaster, false);
  PresetAxisFont(start.titleFontMaster, true);
  const AxesFormat f = Properties().Read(prefix, bag, std::move(start));
  // The push would meet the line's refusal after part of it was done: refuse the bag instead.
  if (f.useMasterProperties) CheckMasterLineStyle(f.axisLineMaster, Key(prefix, "AxisLine."), kSource);
  // ReadFormat returns a value and leaves the axis alone, so an error in the Z axis cannot leave X
  // and Y already changed.
  const AxisFormat x = xAxis_.ReadFormat(Key(prefix, "XAxis."), bag);
  const AxisFormat y = yAxis_.ReadFormat(Key(prefix, "YAxis."), bag);
  const AxisFormat z = zAxis_.ReadFormat(Key(prefix, "ZAxis."), bag);

  const FlagScope updating(updating_);
  // The masters go in first and are pushed last, so with UseMasterProperties set they override the
  // line, label and title settings just read for each axis.
  StoreFormat(f);
  xAxis_.StoreFormat(x);
  yAxis_.StoreFormat(y);
  zAxis_.StoreFormat(z);
  ApplyMasterProperties();
}

AxesFormat Axes::Format() const {
  // The fonts and line inside s_ may be out of date, since edits go straight to the objects; their
  // present values replace them in the copy.
  AxesFormat f = s_;
  f.labelsFontMaster = labelsFontMaster_.Format();
  f.titleFontMaster = titleFontMaster_.Format();
  f.axisLineMaster = axisLineMaster_.Format();
  return f;
}

void Axes::StoreFormat(const AxesFormat& f) {
  // Assigning the fonts and the line can raise their change events, which the handlers must ignore
  // until all values are in.
  const FlagScope updating(updating_);
  s_ = f;
  MLibFontUtils::AssignFontFormat(f.labelsFontMaster, labelsFontMaster_);
  MLibFontUtils::AssignFontFormat(f.titleFontMaster, titleFontMaster_);
  axisLineMaster_.SetFormat(f.axisLineMaster);
}

}  // namespace bksurface
