// The balanced vertical states of the sample single-seater over a grid of speed, longitudinal and lateral
// acceleration and track state (wheel lift and the droop stop among them), held against reference results.
// The reference table (VerticalReference.inc) was solved by the vertical model as it stood when it searched
// every root by hunting for a bracket and refining it by Ridders' method; the solver of today must find the
// same states, and fail the same ones, within the tolerances the equilibrium works to.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "SampleCar.h"
#include "foundation/ChannelIndex.h"
#include "solver/MCarZ.h"
#include "vehicle/Chassis.h"

using namespace velmora;

namespace {

/// The track states of the grid.
struct TrackState {
  double gradient, bank, normalAccel;  // [deg], [deg], [m/s²]
  double slipAngleR, headWind;         // [deg], [m/s]
  bool tyreForces;                     // the tyres carry the accelerations (link jacking)
};
constexpr TrackState kTrackStates[] = {
    {0, 0, 0, 0, 0, false},   // level, no tyre forces
    {0, 0, 0, 0, 0, true},    // level, the tyres carry the accelerations
    {6, 10, 0, 0, 0, true},   // uphill on a banked turn
    {0, 0, 15, 2, 5, true},   // a compression, slip angle and head wind
    {-4, 0, -5, 0, 0, true},  // downhill over a crest
};
constexpr double kSpeeds[] = {0, 45, 90};
constexpr double kLongitudinal[] = {-35, 0, 10};
constexpr double kLateral[] = {-15, 0, 12, 26};

/// The channels compared.
constexpr int32_t kCompared[] = {ch::RH_FL, ch::RH_FR, ch::RH_RL, ch::RH_RR, ch::ZT_FL, ch::ZT_FR, ch::ZT_RL,
                                 ch::ZT_RR, ch::DH_FL, ch::DH_FR, ch::DH_RL, ch::DH_RR, ch::ZA_T,  ch::ARBX_F,
                                 ch::ARBX_R};
constexpr std::size_t kComparedCount = std::size(kCompared);

/// One state of the grid and what the reference solver found for it.
struct Reference {
  int32_t track;  ///< index into kTrackStates
  double speed, ax, ay;
  bool solved;
  double values[kComparedCount];  ///< the channels of kCompared, when solved
};

class VerticalReference : public solver_testing::SampleCar {
protected:
  /// Solves one state of the grid as the sweep asks it, from the static ride heights.
  bool Solve(int32_t track, double speed, double ax, double ay, StateRow& row, MCarZ::VerticalCounters* n = nullptr) {
    const TrackState& t = kTrackStates[track];
    auto in = Request(speed, ax, ay);
    in.gradient = t.gradient;
    in.bank = t.bank;
    in.normalAccel = t.normalAccel;
    in.slipAngleR = t.slipAngleR;
    in.headWind = t.headWind;
    if (t.tyreForces) {
      const Chassis& c = Event().ChassisModule();
      for (int32_t i = ePosFL; i <= ePosRR; ++i) {
        const double m = c.TotalMassGrid(i);
        in.forceX[i] = m * ax;
        in.forceY[i] = m * ay;
        in.braking[i] = ax < 0 ? m * ax : 0.0;
      }
    }
    row = StateRow{};
    return MCarZ::CalcVerticalState(Context(), in, row, n);
  }
};

constexpr Reference kReferences[] = {
#include "VerticalReference.inc"
};

/// How far a channel may lie from the reference: lengths [mm] as far as the ride-height settling test
/// lets a corner move between two settled passes (4 × 0.1 mm), forces [N] as far as the corner and bar
/// loads follow such a move.
double Tolerance(int32_t channel) {
  switch (channel) {
    case ch::RH_FL: case ch::RH_FR: case ch::RH_RL: case ch::RH_RR:
    case ch::DH_FL: case ch::DH_FR: case ch::DH_RL: case ch::DH_RR: return 0.4;
    default: return 40.0;
  }
}

TEST_F(VerticalReference, EveryStateOfTheGridIsFoundOrFailedAsTheReferenceSolverFoundIt) {
  ASSERT_EQ(std::size(kReferences),
            std::size(kTrackStates) * std::size(kSpeeds) * std::size(kLongitudinal) * std::size(kLateral));
  int32_t lifted = 0;
  int32_t onDroopStop = 0;
  int32_t failed = 0;
  for (const Reference& r : kReferences) {
    StateRow row{};
    const bool solved = Solve(r.track, r.speed, r.ax, r.ay, row);
    ASSERT_EQ(solved, r.solved) << "track " << r.track << ", " << r.speed << " m/s, AX " << r.ax << ", AY " << r.ay;
    if (!solved) {
      ++failed;
      continue;
    }
    for (std::size_t k = 0; k < kComparedCount; ++k)
      EXPECT_NEAR(row[kCompared[k]], r.values[k], Tolerance(kCompared[k]))
          << "channel " << kCompared[k] << ", track " << r.track << ", " << r.speed << " m/s, AX " << r.ax << ", AY "
          << r.ay;
    bool lift = false;
    bool droop = false;
    for (int32_t k = 0; k < 4; ++k) {
      lift = lift || r.values[4 + k] == 0.0;
      droop = droop || r.values[8 + k] < 0.1;
    }
    lifted += lift;
    onDroopStop += droop;
  }
  // The grid reaches the corners of the model it is meant to hold: lifted wheels, struts on their droop
  // stops, and states that cannot be balanced.
  EXPECT_GE(lifted, 5);
  EXPECT_GE(onDroopStop, 2);
  EXPECT_GE(failed, 10);
}

}  // namespace
