// Positions on the car: axles, corners and sides.
#pragma once

#include <cstdint>

namespace velmora {

enum EPosition : int32_t {
  ePosF = 1,   ///< front axle
  ePosR = 2,   ///< rear axle
  ePosT = 3,   ///< total
  ePosFL = 4,  ///< front left corner
  ePosFR = 5,  ///< front right corner
  ePosRL = 6,  ///< rear left corner
  ePosRR = 7,  ///< rear right corner
  ePosLH = 8,  ///< left-hand side
  ePosRH = 9,  ///< right-hand side
};

}  // namespace velmora
