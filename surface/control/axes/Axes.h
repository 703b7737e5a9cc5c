// Axes: the control's three axes and the master formatting that, while UseMasterProperties is
// set, overrides the axes' own line, label and title settings; also KeepXYAspectRatio, which the
// control's box fit, tick vectors and label spacing read.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "control/axes/Axis.h"
#include "format/Font.h"
#include "format/Line.h"
#include "format/ObjectHolder.h"
#include "platform/Event.h"

namespace bksurface {

class PropertyBag;

/// The persisted scalar values of the axes object.
struct AxesFormat {
  bool keepXYAspectRatio = false;
  std::string labelsFormatMaster = "0.00";
  bool labelsVisibleMaster = true;
  bool useMasterProperties = true;
  bool titleVisibleMaster = true;
  LineFormat axisLineMaster;
};

class Axes {
public:
  static constexpr std::string_view kSource = "bkSurface.Axes";

  /// After a formatting change, with its persisted name ("KeepXYAspectRatio", "AxisLine.Width", ...).
  platform::Event<const std::string&> PropertyChanged;
  /// After a change of a master font (the font's property name) or of an axis' own font
  /// ("XAxis." followed by it).
  platform::Event<const std::string&> FontChanged;

  /// The three axes bound to this object; formatting only by ApplyDefaults or ReadProperties.
  Axes();
  Axes(const Axes&) = delete;
  Axes& operator=(const Axes&) = delete;

  Line& AxisLineMaster() noexcept { return axisLineMaster_; }
  const Line& AxisLineMaster() const noexcept { return axisLineMaster_; }
  bool KeepXYAspectRatio() const noexcept { return keepXYAspectRatio_; }
  /// Raises "KeepXYAspectRatio".
  void SetKeepXYAspectRatio(bool keep);
  Font& LabelsFontMaster() noexcept { return labelsFontMaster_; }
  const Font& LabelsFontMaster() const noexcept { return labelsFontMaster_; }
  const std::string& LabelsFormatMaster() const noexcept { return labelsFormatMaster_; }
  /// Pushes the masters; raises "LabelFormatMaster".
  void SetLabelsFormatMaster(std::string format);
  bool LabelsVisibleMaster() const noexcept { return labelsVisibleMaster_; }
  /// Pushes the masters; raises "LabelsVisibleMaster".
  void SetLabelsVisibleMaster(bool visible);
  Font& TitleFontMaster() noexcept { return titleFontMaster_; }
  const Font& TitleFontMaster() const noexcept { return titleFontMaster_; }
  bool TitleVisibleMaster() const noexcept { return titleVisibleMaster_; }
  /// Pushes the masters; raises "TitleVisibleMaster".
  void SetTitleVisibleMaster(bool visible);
  bool UseMasterProperties() const noexcept { return useMasterProperties_; }
  /// Pushes the masters; raises "UseMasterProperties".
  void SetUseMasterProperties(bool use);
  Axis& XAxis() noexcept { return xAxis_; }
  Axis& YAxis() noexcept { return yAxis_; }
  Axis& ZAxis() noexcept { return zAxis_; }
  const Axis& XAxis() const noexcept { return xAxis_; }
  const Axis& YAxis() const noexcept { return yAxis_; }
  const Axis& ZAxis() const noexcept { return zAxis_; }

  // Internal operations of the control.
  const std::shared_ptr<CObjectHolder<const Axes>>& GetHolder() const noexcept { return holder_.Holder(); }
  /// Defaults of the masters and the axes (titles "X", "Y", "Z"), then the masters pushed. No event.
  void ApplyDefaults();
  void WriteProperties(std::string_view prefix, PropertyBag& bag) const;
  /// Reads everything first; a master line style outside the enumeration is refused with error
  /// 380 naming its key, and any failed read changes nothing. Then stores, pushes the masters and
  /// clears the updating flag (on every path). No event.
  void ReadProperties(std::string_view prefix, const PropertyBag& bag);
  /// Copies the masters into the three axes while UseMasterProperties is set; raises nothing itself.
  void ApplyMasterProperties();
  /// A master let: stores, pushes the masters and raises the name.
  template <class T>
  void SetMaster(T& field, T value, const char* name);
  /// Whether the updating flag is set (the handlers do nothing then).
  bool Updating() const noexcept { return updating_; }

private:
  void OnMasterLineChanged(const std::string& name);
  void OnMasterFontChanged(const std::string& name);

  bool updating_ = false;
  bool keepXYAspectRatio_ = false;
  std::string labelsFormatMaster_;
  bool labelsVisibleMaster_ = false;
  bool titleVisibleMaster_ = false;
  bool useMasterProperties_ = false;
  HolderAnswer<const Axes> holder_{this};
  Line axisLineMaster_;
  Font labelsFontMaster_;
  Font titleFontMaster_;
  Axis xAxis_, yAxis_, zAxis_;
};

}  // namespace bksurface
