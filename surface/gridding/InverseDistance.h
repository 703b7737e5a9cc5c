// Settings of the inverse-distance resampler: the power the weights apply to the squared distance.
#pragma once

#include <string>
#include <string_view>

#include "format/FormatProperties.h"
#include "platform/Event.h"

namespace bksurface {

class PropertyBag;

/// What the inverse-distance settings keep in the property bag.
struct InverseDistanceFormat {
  double weightingPower = 2.0;
  bool operator==(const InverseDistanceFormat&) const = default;
};

class InverseDistance {
public:
  /// "Weighting" (2).
  static const FormatProperties<InverseDistanceFormat>& Properties();
  InverseDistance() = default;
  InverseDistance(const InverseDistance&) = delete;
  InverseDistance& operator=(const InverseDistance&) = delete;

  /// Raised after a change with the persisted name ("Weighting").
  platform::Event<const std::string&> PropertyChanged;

  /// Exponent applied to the squared distance (weights 1 / r^(2p)).
  double WeightingPower() const { return weightingPower_; }
  /// An equal value does nothing; a value below 0 (beyond 2.2e-16) raises error 5 and is not stored.
  void SetWeightingPower(double value);
  /// A let by the declared property: the value goes to that property's setter above (error 5 from
  /// "bkSurface.InverseDistance" for a member the declaration does not hold).
  void Let(double InverseDistanceFormat::*member, double value);
  template <class T>
  void Let(T InverseDistanceFormat::*, const T&) {
    RaiseInvalidValue("InverseDistance");
  }

  /// For the resampling settings: the default power 2, no event.
  void ApplyDefaults() { weightingPower_ = 2.0; }
  /// prefix + "Weighting" (double, default 2).
  void WriteProperties(std::string_view prefix, PropertyBag& bag) const;
  /// The same key, stored unchecked, no event; a read that fails changes nothing.
  void ReadProperties(std::string_view prefix, const PropertyBag& bag) { SetFormat(ReadFormat(prefix, bag)); }
  static InverseDistanceFormat ReadFormat(std::string_view prefix, const PropertyBag& bag);
  InverseDistanceFormat Format() const noexcept { return InverseDistanceFormat{weightingPower_}; }
  /// Stores the values as they are; no event.
  void SetFormat(const InverseDistanceFormat& format) noexcept { weightingPower_ = format.weightingPower; }

private:
  double weightingPower_ = 0.0;
};

}  // namespace bksurface
