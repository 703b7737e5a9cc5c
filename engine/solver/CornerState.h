// The record the vertical model keeps for each of its eight positions (the two axles, the centre of
// mass and the four corners), and the set of eight such records that every step of the model shares.
#pragma once

#include <array>
#include <cstdint>

#include "foundation/Positions.h"

namespace velmora {

/// The vertical state of one position. Lengths and displacements [mm], forces [N], angles [deg].
/// Twenty doubles in this order; a new record is all zero.
struct CornerState {
  double RideHeight = 0.0;      ///< Ride height [mm]; of the T entry, the ride height under the centre of mass
  double HubDisp = 0.0;         ///< Hub displacement above full droop [mm]
  double VStrutDisp = 0.0;      ///< Strut (damper) displacement from full droop [mm]
  double ARBAngle = 0.0;        ///< Anti-roll-bar input angle [deg]; axle entries only
  double CentreDisp = 0.0;      ///< Centre damper displacement from the centre spring's droop gap [mm]; axle entries only
  double TyreDisp = 0.0;        ///< Tyre displacement [mm]
  double InstallDisp = 0.0;     ///< Installation displacement [mm]
  double LoadedRadius = 0.0;    ///< Tyre loaded radius [mm]
  double ForceARB = 0.0;        ///< Rod load, anti-roll-bar part [N]
  double F3Spr = 0.0;           ///< Rod load, centre (third) spring part [N]
  double FVstrut = 0.0;         ///< Rod load, strut part [N]
  double ForceTotal = 0.0;      ///< Total vertical load between tyre and ground [N]
  double ForceLink = 0.0;       ///< Jacking force carried by the suspension links [N]
  double ForceUnspr = 0.0;      ///< Vertical load of the corner's unsprung mass [N]
  double AngleAntiDive = 0.0;   ///< Anti-dive angle [deg]; front corners
  double AngleAntiLift = 0.0;   ///< Anti-lift angle [deg]; front corners
  double AngleAntiRise = 0.0;   ///< Anti-rise angle [deg]; rear corners
  double AngleAntiRoll = 0.0;   ///< Anti-roll angle [deg]; all corners
  double AngleAntiSquat = 0.0;  ///< Anti-squat angle [deg]; rear corners
  double LateralAccel = 0.0;    ///< T entry only: the lateral acceleration asked for [m/s²], not turned into the car's axes
};

static_assert(sizeof(CornerState) == 20 * sizeof(double), "a corner state is twenty doubles");

/// One record per EPosition 0 to 7: 1 front axle, 2 rear axle, 3 centre of mass, 4 to 7 FL, FR, RL, RR;
/// entry 0 is not used. Value-initialise it (`CornerStateSet set{};`) for all zeros.
using CornerStateSet = std::array<CornerState, 8>;

/// Six load components on the car: forces [N] and moments [N·mm] in the car's axes.
struct LoadSet {
  double Fx = 0.0;  ///< Longitudinal force [N]
  double Fy = 0.0;  ///< Lateral force [N]
  double Fz = 0.0;  ///< Vertical force, down positive [N]
  double Mx = 0.0;  ///< Roll moment [N·mm]
  double My = 0.0;  ///< Pitch moment [N·mm]
  double Mz = 0.0;  ///< Yaw moment [N·mm]

  LoadSet& operator+=(const LoadSet& o) noexcept {
    Fx += o.Fx;
    Fy += o.Fy;
    Fz += o.Fz;
    Mx += o.Mx;
    My += o.My;
    Mz += o.Mz;
    return *this;
  }
};

}  // namespace velmora
