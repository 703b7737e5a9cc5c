// The car's planar mechanics: for now the force that a longitudinal acceleration needs, counting the
// undriven axle's rotating inertia with the car's mass.
#pragma once

namespace velmora {

class MPowertrain;

class MCarXY {
public:
  /// Force [N] that gives the acceleration [m/s2] in a gear (rounded to the nearest whole number,
  /// halves to even): the total mass as run [kg] of the powertrain's event plus the undriven axle's
  /// equivalent mass in that gear, times the acceleration.
  static double ForceFromAccel(const MPowertrain& powertrain, double gear, double accel);
};

}  // namespace velmora
