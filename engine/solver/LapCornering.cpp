// The cornering-speed search's entry on the solver (the search itself is a CornerSearch), the inputs a segment
// gives its states, and the estimate of a segment's limit from the tyres' peak grip that guesses where it starts.
#include <array>
#include <cmath>

#include "event/SimEvent.h"
#include "foundation/ChannelIndex.h"
#include "foundation/UnitsClasses.h"
#include "solver/CornerSearch.h"
#include "solver/LapSolver.h"
#include "solver/LapState.h"
#include "track/Track.h"
#include "vehicle/Chassis.h"
#include "vehicle/Tyre.h"
#include "vehicle/TyreSet.h"

namespace velmora::Lap {

namespace {

/// How far off a cornering limit estimated from the tyres' peak grip may be, as a share of it.
constexpr double kEstimateSpread = 0.02;

}  // namespace

std::array<double, LapSolver::SteadyRefusal::kInputs> LapSolver::CornerInputs(int32_t anSegment,
                                                                             int32_t anGear) const {
  const Track& track = TrackModule();
  return {track.SegmentInvRadius(anSegment, eUCDistance_m),
          track.SegmentInvVerticalRadius(anSegment, eUCDistance_m),
          track.SegmentBanking(anSegment),
          track.SegmentGradient(anSegment),
          CalcHeadwind(c_.event, anSegment),
          track.SegmentGripModifierLocal(anSegment),
          track.SegmentOffsetCx(anSegment),
          track.SegmentOffsetCzF(anSegment),
          track.SegmentOffsetCzR(anSegment),
          static_cast<double>(track.SegmentGear(anSegment)),
          static_cast<double>(track.SegmentEngineMap(anSegment)),
          static_cast<double>(track.SegmentEnergyFunction(anSegment)),
          static_cast<double>(anGear)};
}

CornerGuess LapSolver::CornerEstimate(int32_t anSegment, const LapResultsTable& results, int32_t solved) const {
  const Track& track = TrackModule();
  const double k = std::fabs(track.SegmentInvRadius(anSegment, eUCDistance_m));
  const TyreSet& tyres = *c_.vertical.tyres;
  if (!(k > 0.0) || !std::isfinite(k) || tyres.IsAltTyreActive()) return {};
  const Chassis& chassis = c_.event.ChassisModule();
  const double mass[2] = {chassis.TotalMassGrid(ePosF, eUCMass_kg), chassis.TotalMassGrid(ePosR, eUCMass_kg)};
  // The solved row's downforce at its speed, and its front share: a coefficient of the speed's square.
  double lift[2] = {0.0, 0.0};
  if (solved >= 1 && solved <= track.SegmentCount()) {
    const double speed = results(ch::SP, solved);
    const double downforce = results(ch::ZA_T, solved);
    const double front = results(ch::PctF_ZA, solved);
    if (results(ch::QSEN, solved) > 0.0 && speed > 0.0 && std::isfinite(speed) && downforce > 0.0 &&
        std::isfinite(downforce) && front >= 0.0 && front <= 1.0) {
      lift[0] = front * downforce / (speed * speed);
      lift[1] = (1.0 - front) * downforce / (speed * speed);
    }
  }
  const double grip = tyres.GripModifierGlobal() * track.SegmentGripModifierLocal(anSegment);
  const std::array<int32_t, 2> left{ePosFL, ePosRL};
  const std::array<int32_t, 2> right{ePosFR, ePosRR};
  // Whether each axle's tyres, sharing its weight and downforce evenly, take its share of the centripetal force.
  const auto holds = [&](double v) {
    const double v2 = v * v;
    for (std::size_t a = 0; a < 2; ++a) {
      const int32_t axle = a == 0 ? ePosF : ePosR;
      const double load = mass[a] * kGravity + lift[a] * v2;
      const double mu = 0.5 * (std::fabs(tyres.Tyres(left[a]).LateralMuMaxSAE(0.5 * load, 1.0, 0.0)) +
                               std::fabs(tyres.Tyres(right[a]).LateralMuMaxSAE(0.5 * load, 1.0, 0.0))) *
                        grip * tyres.GripModifierAxle(axle);
      if (!(mu * load >= mass[a] * v2 * k)) return false;
    }
    return true;
  };
  double low = 1.0;
  double high = CornerSearch::kTopSpeed;
  if (!holds(low)) return {};
  if (holds(high)) return {high, kEstimateSpread * high};
  while (high - low > 0.01 * low) (holds(0.5 * (low + high)) ? low : high) = 0.5 * (low + high);
  const double v = 0.5 * (low + high);
  return {v, kEstimateSpread * v};
}

void LapSolver::SegmentCorner(int32_t anSegment, int32_t anGear, double cap, LapResultsTable& results,
                              double guess, double spread) {
  CornerSearch(*this, anSegment, anGear, cap, results).Run(guess, spread);
}

}  // namespace velmora::Lap
