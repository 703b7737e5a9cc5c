// One entry of the program's output channel catalogue: the engine's descriptor of a result channel with
// the display settings only the program needs (units factor and format in force, plot scale, colour,
// same-as link, display group, shown mark). No GUI toolkit here.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace velmora {
class DataChannel;
}

namespace velmoraui {

class COutputChannels;

/// The display group of imported measured-data channels.
inline constexpr int32_t kImportedGroup = 7;

class COutputChannel {
public:
  /// A new entry: every field zero, empty or false.
  COutputChannel() = default;

  /// True when the next plot fits Min and Max to the data (and then switches this off).
  bool AutoScale() const noexcept { return autoScale_; }
  void SetAutoScale(bool on) noexcept { autoScale_ = on; }
  /// Factor from internal units to the display units of the channel's units class (cached).
  double CFactor() const noexcept { return cFactor_; }
  void SetCFactor(double factor) noexcept { cFactor_ = factor; }
  /// Plot colour as a Windows colour value 0x00BBGGRR (red in the low byte).
  int32_t Color() const noexcept { return color_; }
  void SetColor(int32_t colour) noexcept { color_ = colour; }
  /// Number format pattern of the channel's values (cached, or the linked channel's).
  const std::string& Frmt() const noexcept { return frmt_; }
  void SetFrmt(std::string format) { frmt_ = std::move(format); }
  /// Display group 0 to 9.
  int32_t Group() const noexcept { return group_; }
  /// The channel's index in the engine (first index of the results matrix); 0 before Init.
  int32_t Index() const;
  /// Keeps the engine channel and sets the group; called once, by the catalogue.
  void Init(std::shared_ptr<velmora::DataChannel> engineChannel, int32_t group);
  /// True for a channel of imported measured data (group 7).
  bool IsImported() const noexcept { return group_ == kImportedGroup; }
  /// Whether the channel carries data in the engine's current run mode.
  bool IsValid() const;
  /// The name shown to the user (the engine's).
  std::string LongName() const;
  /// Upper limit of the plot scale [display units].
  double Max() const noexcept { return max_; }
  void SetMax(double v) noexcept { max_ = v; scaleFactor_ = cFactor_; }
  /// Lower limit of the plot scale [display units].
  double Min() const noexcept { return min_; }
  void SetMin(double v) noexcept { min_ = v; scaleFactor_ = cFactor_; }
  /// Short name of the channel whose scale and format this one takes; empty for none. Stored unchanged.
  const std::string& SameAs() const noexcept { return sameAs_; }
  void SetSameAs(std::string name) { sameAs_ = std::move(name); }
  /// The engine's short name ("Clf" for the entry catalogued as "CLF").
  std::string ShortName() const;
  /// -1 while the channel is shown in the current view, 0 otherwise.
  int16_t Status() const noexcept { return static_cast<int16_t>(status_); }
  void SetStatus(int16_t status) noexcept { status_ = status; }
  /// The name of the current display units of the channel's units class; for an imported channel whose file
  /// states units its class cannot take, those units as the file states them.
  std::string UnitsName() const;
  /// The units an imported file states for a channel kept in the scalar class (none: the class's name).
  void SetStatedUnits(std::optional<std::string> units) { statedUnits_ = std::move(units); }
  /// The channel's units class (EUnitsClass).
  int32_t UnitsType() const;

  /// The engine's descriptor itself (for the catalogue).
  const std::shared_ptr<velmora::DataChannel>& BaseChannel() const noexcept { return engine_; }

private:
  friend class COutputChannels;

  /// Sets the scale with the factor of the units it is expressed in.
  void SetScale(double min, double max, double unitsFactor) noexcept {
    min_ = min;
    max_ = max;
    scaleFactor_ = unitsFactor;
  }

  std::shared_ptr<velmora::DataChannel> engine_;
  std::optional<std::string> statedUnits_;
  double cFactor_ = 0;
  std::string frmt_;
  std::string sameAs_;
  int32_t group_ = 0;
  double min_ = 0;
  double max_ = 0;
  int32_t color_ = 0;
  int32_t status_ = 0;
  bool autoScale_ = false;
  /// The units factor in which Min and Max are expressed (0: not known yet, taken as the cached one).
  double scaleFactor_ = 0;
};

}  // namespace velmoraui
