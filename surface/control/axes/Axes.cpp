// Axes and master axis formatting.
#include "control/axes/Axes.h"

#include "control/axes/MasterProperties.h"
#include "format/MLibFontUtils.h"
#include "format/PropertyBag.h"
#include "platform/Error.h"

namespace bksurface {

namespace {

void PresetMasterFont(Font& font, bool bold) {
  font.SetName("Arial");
  font.SetSize(8.0);
  if (bold) font.SetBold(true);
}


}  // namespace

Axes::Axes() {
  xAxis_.SetHolder(*this);
  yAxis_.SetHolder(*this);
  zAxis_.SetHolder(*this);
  axisLineMaster_.PropertyChanged.Subscribe([this](const std::string& name) { OnMasterLineChanged(name); });
  labelsFontMaster_.PropertyChanged.Subscribe([this](const std::string& name) { OnMasterFontChanged(name); });
  titleFontMaster_.PropertyChanged.Subscribe([this](const std::string& name) { OnMasterFontChanged(name); });
  const auto forward = [this](const char* key) {
    return [this, key](const std::string& name) {
      if (!updating_) FontChanged.Raise(key + name);
    };
  };
  xAxis_.FontChanged.Subscribe(forward("XAxis."));
  yAxis_.FontChanged.Subscribe(forward("YAxis."));
  zAxis_.FontChanged.Subscribe(forward("ZAxis."));
}

void Axes::SetKeepXYAspectRatio(bool keep) {
  keepXYAspectRatio_ = keep;
  PropertyChanged.Raise("KeepXYAspectRatio");
}

template <class T>
void Axes::SetMaster(T& field, T value, const char* name) {
  field = std::move(value);
  ApplyMasterProperties();
  PropertyChanged.Raise(name);
}

void Axes::SetLabelsFormatMaster(std::string format) { SetMaster(labelsFormatMaster_, std::move(format), "LabelFormatMaster"); }

void Axes::SetLabelsVisibleMaster(bool visible) { SetMaster(labelsVisibleMaster_, visible, "LabelsVisibleMaster"); }

void Axes::SetTitleVisibleMaster(bool visible) { SetMaster(titleVisibleMaster_, visible, "TitleVisibleMaster"); }

void Axes::SetUseMasterProperties(bool use) { SetMaster(useMasterProperties_, use, "UseMasterProperties"); }

void Axes::OnMasterLineChanged(const std::string& name) {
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
  PushMasters(
      useMasterProperties_, {&xAxis_, &yAxis_, &zAxis_},
      [this](Axis& axis) {
        CopyLineFormat(axisLineMaster_, axis.AxisLine());
        axis.SetLabelsVisible(labelsVisibleMaster_);
        axis.SetLabelsFormat(labelsFormatMaster_);
        axis.SetTitleVisible(titleVisibleMaster_);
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
  PresetMasterFont(labelsFontMaster_, false);
  PresetMasterFont(titleFontMaster_, true);
  keepXYAspectRatio_ = false;
  labelsFormatMaster_ = "0.00";
  labelsVisibleMaster_ = true;
  titleVisibleMaster_ = true;
  useMasterProperties_ = true;
  axisLineMaster_.ApplyDefaults();
  Axis* axes[3] = {&xAxis_, &yAxis_, &zAxis_};
  const char* titles[3] = {"X", "Y", "Z"};
  for (int i = 0; i < 3; ++i) {
    axes[i]->ApplyDefaults();
    axes[i]->SetTitle(titles[i]);
  }
  axisLineMaster_.ApplyDefaults();
  ApplyMasterProperties();
}

void Axes::WriteProperties(std::string_view prefix, PropertyBag& bag) const {
  bag.WriteBoolean(Key(prefix, "KeepXYAspectRatio"), keepXYAspectRatio_);
  MLibFontUtils::WriteFont(labelsFontMaster_, Key(prefix, "LabelFontMaster."), bag);
  bag.WriteString(Key(prefix, "LabelFormatMaster"), labelsFormatMaster_);
  bag.WriteBoolean(Key(prefix, "LabelsVisibleMaster"), labelsVisibleMaster_);
  bag.WriteBoolean(Key(prefix, "UseMasterProperties"), useMasterProperties_);
  MLibFontUtils::WriteFont(titleFontMaster_, Key(prefix, "TitleFontMaster"), bag);
  bag.WriteBoolean(Key(prefix, "TitleVisibleMaster"), titleVisibleMaster_);
  axisLineMaster_.WriteProperties(Key(prefix, "AxisLine."), bag);
  xAxis_.WriteProperties(Key(prefix, "XAxis."), bag);
  yAxis_.WriteProperties(Key(prefix, "YAxis."), bag);
  zAxis_.WriteProperties(Key(prefix, "ZAxis."), bag);
}

void Axes::ReadProperties(std::string_view prefix, const PropertyBag& bag) {
  // Everything is read before anything is stored.
  Font labelsFont, titleFont;
  AssignFont(labelsFontMaster_, labelsFont);
  PresetMasterFont(labelsFont, false);
  MLibFontUtils::ReadFont(labelsFont, Key(prefix, "LabelFontMaster."), bag);
  AssignFont(titleFontMaster_, titleFont);
  PresetMasterFont(titleFont, true);
  MLibFontUtils::ReadFont(titleFont, Key(prefix, "TitleFontMaster"), bag);
  AxesFormat f;
  f.keepXYAspectRatio = bag.ReadBoolean(Key(prefix, "KeepXYAspectRatio"), false);
  f.labelsFormatMaster = bag.ReadString(Key(prefix, "LabelFormatMaster"), "0.00");
  f.labelsVisibleMaster = bag.ReadBoolean(Key(prefix, "LabelsVisibleMaster"), true);
  f.useMasterProperties = bag.ReadBoolean(Key(prefix, "UseMasterProperties"), true);
  f.titleVisibleMaster = bag.ReadBoolean(Key(prefix, "TitleVisibleMaster"), true);
  f.axisLineMaster = Line::ReadFormat(Key(prefix, "AxisLine."), bag);
  // The push would meet the line's refusal after part of it was done: refuse the bag instead.
  if (f.useMasterProperties) CheckMasterLineStyle(f.axisLineMaster, Key(prefix, "AxisLine."), kSource);
  const Axis::ReadResult x = xAxis_.ReadFormat(Key(prefix, "XAxis."), bag);
  const Axis::ReadResult y = yAxis_.ReadFormat(Key(prefix, "YAxis."), bag);
  const Axis::ReadResult z = zAxis_.ReadFormat(Key(prefix, "ZAxis."), bag);

  const FlagScope updating(updating_);
  AssignFont(labelsFont, labelsFontMaster_);
  AssignFont(titleFont, titleFontMaster_);
  keepXYAspectRatio_ = f.keepXYAspectRatio;
  labelsFormatMaster_ = f.labelsFormatMaster;
  labelsVisibleMaster_ = f.labelsVisibleMaster;
  useMasterProperties_ = f.useMasterProperties;
  titleVisibleMaster_ = f.titleVisibleMaster;
  axisLineMaster_.SetFormat(f.axisLineMaster);
  xAxis_.StoreFormat(x);
  yAxis_.StoreFormat(y);
  zAxis_.StoreFormat(z);
  ApplyMasterProperties();
}

}  // namespace bksurface
