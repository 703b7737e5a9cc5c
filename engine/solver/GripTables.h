// The longitudinal tyre force that each axle and each corner of a trial state can still take, as the
// planar balance finds it and the powertrain shares its thrust and brake force within it.
#pragma once

#include <array>
#include <cstdint>

#include "foundation/Positions.h"
#include "platform/Error.h"

namespace velmora {

/// Longitudinal force [N] each axle can still take, indexed by position (1 front, 2 rear).
struct AxleGripTable {
  std::array<double, 2> values{};  ///< front, rear [N]

  /// The axle's entry; error 9 for a position other than 1 or 2.
  double& operator[](int32_t anPosition) { return values[Index(anPosition)]; }
  double operator[](int32_t anPosition) const { return values[Index(anPosition)]; }

private:
  static std::size_t Index(int32_t anPosition) {
    if (anPosition != ePosF && anPosition != ePosR) platform::Raise(platform::err::kSubscriptOutOfRange, "AxleGripTable");
    return static_cast<std::size_t>(anPosition - ePosF);
  }
};

/// Longitudinal force [N] each corner can still take, indexed by position (4 FL to 7 RR).
struct CornerGripTable {
  std::array<double, 4> values{};  ///< FL, FR, RL, RR [N]

  /// The corner's entry; error 9 for a position outside 4 to 7.
  double& operator[](int32_t anPosition) { return values[Index(anPosition)]; }
  double operator[](int32_t anPosition) const { return values[Index(anPosition)]; }

private:
  static std::size_t Index(int32_t anPosition) {
    if (anPosition < ePosFL || anPosition > ePosRR)
      platform::Raise(platform::err::kSubscriptOutOfRange, "CornerGripTable");
    return static_cast<std::size_t>(anPosition - ePosFL);
  }
};

}  // namespace velmora
