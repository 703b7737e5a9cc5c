// The vertical state of the whole car for one steady vehicle state: the body balanced in pitch, heave and
// roll against the loads the four suspension corners carry, and from the balanced attitude the ride-height,
// suspension, strut, velocity-ratio, anti-geometry, wheel-load and aero-load channels of the state row.
#pragma once

#include <array>
#include <cstdint>

#include "solver/CornerState.h"
#include "solver/MChassis.h"
#include "solver/MSuspension.h"
#include "solver/StateRow.h"
#include "solver/VerticalContext.h"

namespace velmora::MCarZ {

/// What one vertical state is solved for. Speeds [m/s], accelerations [m/s²] along and across the path,
/// angles [deg], lengths [mm]; tables by position (corners 4 to 7).
struct VerticalStateInputs {
  double headWind = 0.0;       ///< Wind against the car; speed + head wind is the air speed
  double speed = 0.0;          ///< Speed along the path
  double ax = 0.0;             ///< Longitudinal acceleration along the path
  double ay = 0.0;             ///< Lateral acceleration across the path
  double gradient = 0.0;       ///< Track gradient
  double bank = 0.0;           ///< Track bank
  double normalAccel = 0.0;    ///< Acceleration normal to the track
  double refPlaneRollF = 0.0;  ///< Value for the front reference-plane roll channel until the state is solved [mm]
  double slipAngleR = 0.0;     ///< Rear slip angle: turns the path accelerations into the car's axes
  double steerAngle = 0.0;     ///< Steer angle
  double rackTravel = 0.0;     ///< Rack travel of the steering
  PositionValues camber{};       ///< Camber of each wheel
  PositionValues strutLength{};  ///< Strut length of each position (anti-geometry lookups)
  PositionValues forceX{};       ///< Longitudinal force of each tyre, drive and braking [N]
  PositionValues forceY{};       ///< Lateral force of each tyre [N]
  PositionValues rideHeight{};   ///< Ride heights to start from; 0 asks for the static ride height (written back)
  /// Hub displacements at those ride heights to start each corner's first hub search from (a solved state's, at
  /// its own ride heights); 0, or a static ride height, starts it cold
  PositionValues hubDisp{};
  PositionValues wheelSteer{};   ///< Road-wheel steer angle of each corner
  PositionValues braking{};      ///< Braking part of each tyre's longitudinal force [N]
};

/// Work counted over one vertical state.
struct VerticalCounters {
  MSuspension::AxleCounters axle;  ///< Corner evaluations
  int64_t trials = 0;              ///< Trial attitudes (chassis loads and four corners each)
};

/// Settings of one equilibrium's root search.
struct EquilibriumSettings {
  double xTolerance = 0.04;  ///< [mm]
  double firstStep = 1.0;    ///< [mm]; taken in the direction that lowers the residual
  double maxStep = 12.0;     ///< [mm]; the longest step before the root is bracketed
};

/// Solves the vertical state; true when the equilibrium was found and the result channels were written.
/// Without an equilibrium only the request channels, the equilibrium counters and the chassis-load
/// channels of the last trial attitude are written. Errors of the components pass on; inside the
/// equilibrium every error but a cancel is logged and makes the result false.
bool CalcVerticalState(const VerticalContext& c, VerticalStateInputs& in, StateRow& row,
                       VerticalCounters* counters = nullptr);

/// Balances the body from the start set's ride heights: heave, roll and pitch at once (Newton steps on their
/// measured rates) until all three residuals are within their tolerances, or, when that fails, pitch, heave
/// and roll in turn until the corner ride heights settle; writes the step total of both (QNTS) and the
/// tolerance adjustments (QNTA). `ax` and `ay` in the car's axes.
bool CalcTransferState2(const VerticalContext& c, const MChassis::TrialInputs& in, const VerticalStateInputs& tables,
                        const CornerStateSet& start, CornerStateSet& work, StateRow& row,
                        VerticalCounters* counters = nullptr);

/// The three single-degree-of-freedom equilibria.
enum class EEquilibrium { Heave, Roll, Pitch };

/// One equilibrium on the working set; `steps` receives the root steps it made. True when the residual
/// came within its tolerance (or to exactly 0) or the root was bracketed within the x tolerance; the set
/// holds the corner states of the last trial. `rate`: the residual's rate per mm to start the search from
/// (0: none known), and on return the rate the search measured last.
bool CalcEquilibrium(EEquilibrium kind, const VerticalContext& c, const MChassis::TrialInputs& in,
                     const VerticalStateInputs& tables, CornerStateSet& work, StateRow& row, int32_t& steps,
                     VerticalCounters* counters = nullptr, double* rate = nullptr);

/// The rates of the heave [N], roll and pitch [N·mm] residuals (rows) per mm of the heave, roll (at the front
/// track) and pitch (at the wheelbase) increments (columns), as the four corners' loads give them.
using EquilibriumRates = std::array<std::array<double, 3>, 3>;
/// The coupled step d of the increments with rates · d = −f for the residuals f (heave [N], roll and pitch [N·mm]),
/// by Gaussian elimination with partial pivoting on the rows scaled by the residuals' tolerances. False when the
/// largest scaled rate is not a positive finite number, when a pivot is not over 1e-9 of it (the rates (nearly)
/// singular), or when the step is not finite.
bool NewtonStep(const EquilibriumRates& rates, const std::array<double, 3>& f, std::array<double, 3>& d);

/// The equilibrium rates of the corners' loads at the attitude the set holds, from the corners' own
/// stiffnesses: each corner's last hub search in the state measured the rate of its hub force against its
/// tyre force in hub height, the tyre's rate at its deflection splits off the hub's own rate, and hub, tyre
/// and installation in series give the corner's rate in ride height (a wheel in the air has none). The
/// chassis loads are taken as fixed. False (rates untouched) without the state's prepared lookups or before
/// every corner was solved on them.
bool CornerRates(const VerticalContext& c, const CornerStateSet& set, EquilibriumRates& rates);

/// Copies the fields the equilibrium starts from (ride height, hub, tyre and installation displacements,
/// loaded radius, rod, tyre, link and unsprung loads, lateral acceleration) of every position.
void CopyStartCornerStates(CornerStateSet& work, const CornerStateSet& start);
/// Whether the four corners' ride heights after heave lie within 4 × tolerance [mm] (summed) of those
/// after roll and of those after pitch.
bool RideHeightsSettled(double tolerance, const CornerStateSet& heave, const CornerStateSet& roll,
                        const CornerStateSet& pitch);

/// Builds the event's suspension's strut tables from its chassis and tyre set; errors pass on.
void PrepareVirtualStruts(SimEvent& event);

}  // namespace velmora::MCarZ
