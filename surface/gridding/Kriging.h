// Settings of the kriging resampler: the semivariogram model and its nugget, range and sill, block
// kriging, and whether the range follows the resampling rectangle.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "format/FormatProperties.h"
#include "platform/Event.h"

namespace bksurface {

class PropertyBag;

/// Semivariogram models, numbered as the kriging library takes them.
enum EKrigingModelSemiVariogramType : int32_t {
  bkcKrigingMSVLinear = 0,
  bkcKrigingMSVSpherical = 1,
  bkcKrigingMSVExponential = 2,
  bkcKrigingMSVGaussian = 3,
};

/// What the kriging settings keep in the property bag: all of them.
struct KrigingFormat {
  bool autoSetRange = false;
  bool blockMode = false;
  EKrigingModelSemiVariogramType model = bkcKrigingMSVLinear;
  double nugget = 0.0;
  double range = 0.0;
  double sill = 0.0;
  bool operator==(const KrigingFormat&) const = default;
};

/// A new object holds zeros and false; ApplyDefaults gives it its defaults. Every setter stores
/// any value and raises PropertyChanged with the property's name when the value changed.
class Kriging {
public:
  Kriging() = default;
  Kriging(const Kriging&) = delete;
  Kriging& operator=(const Kriging&) = delete;

  platform::Event<const std::string&> PropertyChanged;

  /// The range is set from the resampling rectangle's diagonal before each calculation.
  bool AutoSetRange() const { return autoSetRange_; }
  void SetAutoSetRange(bool value);
  /// Block kriging in the library.
  bool BlockMode() const { return blockMode_; }
  void SetBlockMode(bool value);
  /// Semivariogram model (stored unchecked).
  EKrigingModelSemiVariogramType ModelSemiVariogram() const { return model_; }
  void SetModelSemiVariogram(EKrigingModelSemiVariogramType value);
  /// Nugget c0 [z units squared].
  double Nugget() const { return nugget_; }
  void SetNugget(double value);
  /// Variogram range [data units].
  double Range() const { return range_; }
  void SetRange(double value);
  /// Total sill, nugget plus partial sill [z units squared].
  double Sill() const { return sill_; }
  void SetSill(double value);
  /// Lets by the declared property: each value goes to that property's setter above (error 5 from
  /// "bkSurface.Kriging" for a member the declaration does not hold).
  void Let(bool KrigingFormat::*member, bool value);
  void Let(EKrigingModelSemiVariogramType KrigingFormat::*member, EKrigingModelSemiVariogramType value);
  void Let(double KrigingFormat::*member, double value);
  template <class T>
  void Let(T KrigingFormat::*, const T&) {
    RaiseInvalidValue("Kriging");
  }

  /// For the resampling settings: AutoSetRange and BlockMode true, the linear model, nugget 1,
  /// range 1, sill 2; no events.
  void ApplyDefaults();
  /// prefix + "AutoSetRange", "BlockMode", "ModelSemiVariogram", "Nugget", "Range", "Sill".
  void WriteProperties(std::string_view prefix, PropertyBag& bag) const;
  /// The same keys, stored unchecked, no event; a read that fails changes nothing.
  void ReadProperties(std::string_view prefix, const PropertyBag& bag) { SetFormat(ReadFormat(prefix, bag)); }
  static KrigingFormat ReadFormat(std::string_view prefix, const PropertyBag& bag) { return Properties().Read(prefix, bag); }
  /// "AutoSetRange" (true), "BlockMode" (true), "ModelSemiVariogram" (linear), "Nugget" (1),
  /// "Range" (1), "Sill" (2), in this order.
  static const FormatProperties<KrigingFormat>& Properties();
  KrigingFormat Format() const noexcept;
  /// Stores the values as they are; no event.
  void SetFormat(const KrigingFormat& format) noexcept;

private:
  bool autoSetRange_ = false;
  bool blockMode_ = false;
  EKrigingModelSemiVariogramType model_ = bkcKrigingMSVLinear;
  double nugget_ = 0.0;
  double range_ = 0.0;
  double sill_ = 0.0;
};

}  // namespace bksurface
