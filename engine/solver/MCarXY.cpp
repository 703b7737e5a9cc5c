// The force a longitudinal acceleration needs.
#include "solver/MCarXY.h"

#include "event/SimEvent.h"
#include "foundation/Positions.h"
#include "platform/Numbers.h"
#include "solver/MPowertrain.h"
#include "vehicle/Chassis.h"

namespace velmora {

double MCarXY::ForceFromAccel(const MPowertrain& powertrain, double gear, double accel) {
  const double mass = powertrain.Event().ChassisModule().TotalMassGrid(ePosT, eUCMass_kg);
  const double equivalent = powertrain.UndrivenEquivalentMass(platform::ToLongRounded(gear));
  return (mass + equivalent) * accel;
}

}  // namespace velmora
