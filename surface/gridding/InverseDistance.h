// Settings of the inverse-distance resampler: the power the weights apply to the squared distance.
#pragma once

#include <string>

#include "platform/Event.h"

namespace bksurface {

class InverseDistance {
public:
  InverseDistance() = default;
  InverseDistance(const InverseDistance&) = delete;
  InverseDistance& operator=(const InverseDistance&) = delete;

  /// Raised after a change with the persisted name ("Weighting").
  platform::Event<const std::string&> PropertyChanged;

  /// Exponent applied to the squared distance (weights 1 / r^(2p)).
  double WeightingPower() const { return weightingPower_; }
  /// An equal value does nothing; a value below 0 (beyond 2.2e-16) raises error 5 and is not stored.
  void SetWeightingPower(double value);

  /// For the resampling settings: the default power 2, no event.
  void ApplyDefaults() { weightingPower_ = 2.0; }

private:
  double weightingPower_ = 0.0;
};

}  // namespace bksurface
