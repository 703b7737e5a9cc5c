// The car's powertrain layout, shared by the engine and energy components and the powertrain model.
#pragma once

#include <cstdint>

namespace velmora {

/// How the car is driven: engine only, electric only, or engine with an electric machine.
enum EPowertrainType : int32_t {
  ePowertrainConventional = 0,            ///< engine only
  ePowertrainAllElectric = 1,             ///< the electric machine alone drives the car
  ePowertrainBoostThroughEngine = 2,      ///< engine with electric boost through the engine powertrain
  ePowertrainBoostIndependent = 3,        ///< engine with electric boost independent of the engine powertrain
  ePowertrainFullMotorGenerator = 4,      ///< engine with a full electric motor-generator through the engine powertrain
};

/// True for the values 0 to 4 that name a powertrain type.
constexpr bool IsPowertrainType(int32_t value) { return value >= 0 && value <= 4; }

}  // namespace velmora
