// Axes: the control's three axes and the master formatting that, while UseMasterProperties is
// set, overrides the axes' own line, label and title settings; also KeepXYAspectRatio, which the
// control's box fit, tick vectors and label spacing read.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "control/axes/Axis.h"
#include "format/Font.h"
#include "format/Line.h"
#include "format/ObjectHolder.h"
#include "platform/Event.h"

namespace bksurface {

class PropertyBag;

/// The persisted values of the axes object, its axes apart (their defaults are declared in
/// Axes::Properties; the fonts and the line in it are the axes' own objects' values).
struct AxesFormat {
  bool keepXYAspectRatio = false;
  FontFormat labelsFontMaster;
  std::string labelsFormatMaster;
  bool labelsVisibleMaster = false;
  bool useMasterProperties = false;
  FontFormat titleFontMaster;
  bool titleVisibleMaster = false;
  LineFormat axisLineMaster;
  bool operator==(const AxesFormat&) const = default;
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
  /// "KeepXYAspectRatio" (off), the labels' master font under "LabelFontMaster.", "LabelFormatMaster"
  /// ("0.00"), "LabelsVisibleMaster", "UseMasterProperties" (on), the title's master font under
  /// "TitleFontMaster" (no dot), "TitleVisibleMaster" (on), "AxisLine." (the line's defaults), in this
  /// order; the axes follow under "XAxis.", "YAxis.", "ZAxis.". The fonts as the axis' own.
  static const FormatProperties<AxesFormat>& Properties();
  /// The masters' values.
  AxesFormat Format() const;

  Line& AxisLineMaster() noexcept { return axisLineMaster_; }
  const Line& AxisLineMaster() const noexcept { return axisLineMaster_; }
  bool KeepXYAspectRatio() const noexcept { return s_.keepXYAspectRatio; }
  /// Raises "KeepXYAspectRatio".
  void SetKeepXYAspectRatio(bool keep);
  Font& LabelsFontMaster() noexcept { return labelsFontMaster_; }
  const Font& LabelsFontMaster() const noexcept { return labelsFontMaster_; }
  const std::string& LabelsFormatMaster() const noexcept { return s_.labelsFormatMaster; }
  /// Pushes the masters; raises "LabelFormatMaster".
  void SetLabelsFormatMaster(std::string format);
  bool LabelsVisibleMaster() const noexcept { return s_.labelsVisibleMaster; }
  /// Pushes the masters; raises "LabelsVisibleMaster".
  void SetLabelsVisibleMaster(bool visible);
  Font& TitleFontMaster() noexcept { return titleFontMaster_; }
  const Font& TitleFontMaster() const noexcept { return titleFontMaster_; }
  bool TitleVisibleMaster() const noexcept { return s_.titleVisibleMaster; }
  /// Pushes the masters; raises "TitleVisibleMaster".
  void SetTitleVisibleMaster(bool visible);
  bool UseMasterProperties() const noexcept { return s_.useMasterProperties; }
  /// Pushes the masters; raises "UseMasterProperties".
  void SetUseMasterProperties(bool use);
  /// The let of a declared master property, as the lets above: stores, pushes the masters (not for
  /// "KeepXYAspectRatio") and raises the declared name (the property pages bind their boxes through it).
  template <class T, class V>
  void LetMaster(T AxesFormat::*member, V value) {
    const std::string& change = Properties().Store(s_, member, std::move(value));
    if constexpr (std::is_same_v<T, bool>) {
      if (member != &AxesFormat::keepXYAspectRatio) ApplyMasterProperties();
    } else {
      ApplyMasterProperties();
    }
    PropertyChanged.Raise(change);
  }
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
  /// Stores the masters' values (the fonts through their lets, the line as it is); no event.
  void StoreFormat(const AxesFormat& format);

  bool updating_ = false;
  /// The masters' own values (the fonts and the line in it are not used: the objects hold their own).
  AxesFormat s_;
  HolderAnswer<const Axes> holder_{this};
  Line axisLineMaster_;
  Font labelsFontMaster_;
  Font titleFontMaster_;
  Axis xAxis_, yAxis_, zAxis_;
};

}  // namespace bksurface
