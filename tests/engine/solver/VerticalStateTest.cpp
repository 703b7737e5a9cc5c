// The vertical state of the sample single-seater held against physics: corner weights at rest, the
// vertical balance of weight and downforce in every state, longitudinal and lateral load transfer by hand
// calculation (the lateral split as the roll stiffnesses say), downforce with speed squared lowering the
// car; and what the state writes when it is found, when it is not, and when it is retried from static.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <numbers>
#include <string>
#include <utility>

#include "SampleCar.h"
#include "TestSupport.h"
#include "foundation/ChannelIndex.h"
#include "platform/Error.h"
#include "solver/MCarZ.h"
#include "solver/MChassis.h"
#include "solver/MSuspension.h"
#include "solver/VerticalLookups.h"
#include "suspension/CDSusStrut.h"
#include "suspension/SuspBumpRubber.h"
#include "suspension/SuspVariable.h"
#include "suspension/Suspension.h"
#include "track/Environment.h"
#include "track/Track.h"
#include "utilities/CTrigonometry.h"
#include "vehicle/Aero.h"
#include "vehicle/Chassis.h"
#include "vehicle/Tyre.h"
#include "vehicle/TyreSet.h"

using testing_support::Bits;
using namespace velmora;
using solver_testing::kG;

namespace {

/// x with a x = b for a 3 × 3 matrix (Cramer's rule).
std::array<double, 3> Solve3(const MCarZ::EquilibriumRates& a, const std::array<double, 3>& b) {
  const auto det = [](const MCarZ::EquilibriumRates& m) {
    return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
  };
  const double d = det(a);
  std::array<double, 3> x{};
  for (int32_t k = 0; k < 3; ++k) {
    MCarZ::EquilibriumRates m = a;
    for (int32_t r = 0; r < 3; ++r) m[r][k] = b[r];
    x[k] = det(m) / d;
  }
  return x;
}

/// The link loads of a trial at strut lengths `lengths` and rack travel `rack`, with drive, braking and lateral
/// forces of its own on every corner (so that every anti-geometry kind is read) and ride heights of their own.
CornerStateSet LinkLoadsAt(const VerticalContext& c, const PositionValues& lengths, double rack) {
  PositionValues forceX{};
  PositionValues forceY{};
  PositionValues braking{};
  for (int32_t i = ePosFL; i <= ePosRR; ++i) {
    forceX[i] = 1500.0 + 100.0 * i;
    braking[i] = 600.0 + 50.0 * i;
    forceY[i] = 2000.0 - 80.0 * i;
  }
  const MChassis::TrialTables t{&lengths, &forceX, &forceY, &braking, nullptr};
  CornerStateSet set{};
  for (int32_t i = ePosFL; i <= ePosRR; ++i) set[i].RideHeight = 30.0 + 1.5 * i;
  set[ePosF].RideHeight = (set[ePosFL].RideHeight + set[ePosFR].RideHeight) / 2.0;
  set[ePosR].RideHeight = (set[ePosRL].RideHeight + set[ePosRR].RideHeight) / 2.0;
  MChassis::CalcLinkLoads(c, rack, t, set);
  return set;
}

/// A corner's link load and anti-geometry angles in `a` are those of `b`, bit for bit.
void ExpectSameLinks(const CornerState& a, const CornerState& b, const std::string& at) {
  EXPECT_EQ(Bits(a.ForceLink), Bits(b.ForceLink)) << at;
  EXPECT_EQ(Bits(a.AngleAntiRoll), Bits(b.AngleAntiRoll)) << at;
  EXPECT_EQ(Bits(a.AngleAntiLift), Bits(b.AngleAntiLift)) << at;
  EXPECT_EQ(Bits(a.AngleAntiDive), Bits(b.AngleAntiDive)) << at;
  EXPECT_EQ(Bits(a.AngleAntiSquat), Bits(b.AngleAntiSquat)) << at;
  EXPECT_EQ(Bits(a.AngleAntiRise), Bits(b.AngleAntiRise)) << at;
}

class VerticalState : public solver_testing::SampleCar {
protected:
  /// Solves a state of the sweep's kind; fails the test when it is not found.
  StateRow Solve(double speed, double ax, double ay, MCarZ::VerticalCounters* counters = nullptr) {
    auto in = Request(speed, ax, ay);
    StateRow row{};
    EXPECT_TRUE(MCarZ::CalcVerticalState(Context(), in, row, counters)) << speed << " " << ax << " " << ay;
    return row;
  }
  double Mass() { return Event().ChassisModule().TotalMassGrid(ePosT); }
  /// The sprung mass's centre of gravity above the ground [mm] at the state's axle ride heights.
  double SprungCG(const StateRow& row) {
    const Chassis& c = Event().ChassisModule();
    return row[ch::RH_F] + (row[ch::RH_R] - row[ch::RH_F]) * c.SprungMassPropFrontGrid() + c.SprungMassCGHeightRef();
  }
};

TEST_F(VerticalState, AtRestEveryCornerCarriesItsCornerWeightAtTheStaticRideHeight) {
  const StateRow row = Solve(0, 0, 0);
  const Chassis& chassis = Event().ChassisModule();
  for (int32_t k = 0; k < 4; ++k) {
    EXPECT_NEAR(row[ch::ZT_FL + k], chassis.TotalMassGrid(ePosFL + k) * kG, 5.0) << k;
    EXPECT_NEAR(row[ch::RH_FL + k], Event().SuspensionModule().Strut(ePosFL + k).RideHeightStatic(), 0.2) << k;
    EXPECT_EQ(row[ch::ZL_FL + k], 0.0) << "no tyre forces, no jacking";
  }
  EXPECT_EQ(row[ch::ZA_T], 0.0);
  EXPECT_EQ(row[ch::QNTA], 0.0);
  EXPECT_NEAR(row[ch::PctF_ZT], chassis.MassPropFrontGrid(), 0.002);
  EXPECT_NEAR(row[ch::PctL_ZT], 0.5, 0.001);
}

TEST_F(VerticalState, CornerLoadsCarryWeightAndDownforceInEveryState) {
  struct Case {
    double speed, ax, ay;
  };
  for (const Case& s : {Case{0, 0, 0}, Case{0, -10, 0}, Case{0, 0, 20}, Case{30, 8, 0}, Case{45, -25, 12},
                        Case{60, 0, 25}, Case{85, -40, 0}, Case{85, 5, 30}}) {
    const StateRow row = Solve(s.speed, s.ax, s.ay);
    const double sum = row[ch::ZT_FL] + row[ch::ZT_FR] + row[ch::ZT_RL] + row[ch::ZT_RR];
    EXPECT_NEAR(row[ch::ZT_T], sum, 1e-9);
    EXPECT_NEAR(sum, Mass() * kG + row[ch::ZA_T], 12.0) << s.speed << " " << s.ax << " " << s.ay;
    for (int32_t k = 0; k < 4; ++k) EXPECT_GE(row[ch::ZT_FL + k], 0.0) << "a tyre only pushes";
    EXPECT_EQ(row[ch::SP], s.speed);
    EXPECT_EQ(row[ch::AX], s.ax);
    EXPECT_EQ(row[ch::AY], s.ay);
  }
}

TEST_F(VerticalState, ALiftedWheelCarriesNothingAndItsAxlePartnerTakesTheLoad) {
  // Two g of cornering at a standstill of the aero: the inside front wheel leaves the ground.
  const StateRow row = Solve(0, 0, 20);
  EXPECT_EQ(row[ch::ZT_FL], 0.0);
  EXPECT_GT(row[ch::ZT_FR], 2 * Event().ChassisModule().TotalMassGrid(ePosFR) * kG * 0.9);
  const Tyre& tyre = Event().TyreSetModule().Tyres(ePosFL);
  platform::DoubleArray sv(platform::Bounds{1, ch::kCount});
  const CDSusStrut& strut = Event().SuspensionModule().Strut(ePosFL);
  const double liftHeight = tyre.LoadedRadius(0, 0, Event().SuspensionModule().CamberSetup(ePosFL), sv) -
                            strut.HubPositionFullDroop(0) - strut.RideHeightOffset();
  EXPECT_GT(row[ch::RH_FL], liftHeight - 0.5);
  EXPECT_NEAR(row[ch::ZT_T], Mass() * kG, 12.0);
}

TEST_F(VerticalState, BrakingTransfersLoadForwardByTheCentreOfGravityHeightOverTheWheelbase) {
  const StateRow still = Solve(0, 0, 0);
  const StateRow braking = Solve(0, -12, 0);
  const Chassis& c = Event().ChassisModule();
  const double wheelbase = c.Wheelbase();
  // The inertia of the sprung and unsprung masses about the contact patches.
  const double moment = c.SprungMassGrid(ePosT) * 12 * SprungCG(braking) +
                        (c.UnsprungMassGrid(ePosFL) + c.UnsprungMassGrid(ePosFR)) * 12 * c.UnsprungMassCGHeight(ePosF) +
                        (c.UnsprungMassGrid(ePosRL) + c.UnsprungMassGrid(ePosRR)) * 12 * c.UnsprungMassCGHeight(ePosR);
  const double transfer = braking[ch::ZT_F] - still[ch::ZT_F];
  EXPECT_NEAR(transfer, moment / wheelbase, 8.0);
  EXPECT_NEAR(braking[ch::ZT_R] - still[ch::ZT_R], -transfer, 8.0);
  EXPECT_LT(braking[ch::RH_F], still[ch::RH_F]) << "the nose dives";
  EXPECT_GT(braking[ch::RH_R], still[ch::RH_R]);
}

TEST_F(VerticalState, LateralTransferIsSplitAsTheRollStiffnessesSay) {
  // Hand calculation of each axle's roll stiffness at the ground: per wheel the spring's wheel rate and
  // the bar's rate in roll, in series with the tyre's vertical rate, over the axle's track.
  Suspension& s = Event().SuspensionModule();
  const Chassis& c = Event().ChassisModule();
  platform::DoubleArray sv(platform::Bounds{1, ch::kCount});
  double stiffness[2] = {0, 0};
  for (const int32_t corner : {ePosFL, ePosRL}) {
    const int a = corner == ePosFL ? 0 : 1;
    const double setup = s.StrutLengthSetup(corner);
    const double vr = s.VelRatio(setup, 0, corner);
    const double wheelRate = s.Strut(corner).SpringRate() / (vr * vr);
    double barInput = 0;
    const double d = 1;  // [mm] of strut travel each way
    const double barRate = std::abs(s.ForceAntiRollBar(corner, 0, 0, barInput, sv, setup - d, setup + d, 0)) / (vr * d);
    const double load = c.TotalMassGrid(corner) * kG;
    Tyre& tyre = Event().TyreSetModule().Tyres(corner);
    const double camber = s.CamberSetup(corner);
    const double tyreRate = 400 / (tyre.LoadedRadius(0, load - 200, camber, sv) - tyre.LoadedRadius(0, load + 200, camber, sv));
    const double perWheel = (wheelRate + barRate) * tyreRate / (wheelRate + barRate + tyreRate);
    const double track = c.Track(a == 0 ? ePosF : ePosR);
    stiffness[a] = perWheel * track * track;
  }
  const double frontShare = stiffness[0] / (stiffness[0] + stiffness[1]);
  ASSERT_GT(frontShare, 0.45);
  ASSERT_LT(frontShare, 0.75);
  for (const double ay : {-4.0, 4.0}) {
    const StateRow row = Solve(0, 0, ay);
    EXPECT_NEAR(row[ch::PctF_MXG], frontShare, 0.01) << ay;
    // The whole roll moment of the masses is carried by the load differences across the axles.
    const double moment = c.SprungMassGrid(ePosT) * ay * SprungCG(row) +
                          (c.UnsprungMassGrid(ePosFL) + c.UnsprungMassGrid(ePosFR)) * ay * c.UnsprungMassCGHeight(ePosF) +
                          (c.UnsprungMassGrid(ePosRL) + c.UnsprungMassGrid(ePosRR)) * ay * c.UnsprungMassCGHeight(ePosR);
    const double carried = row[ch::ZTD_F] * c.Track(ePosF) / 2 + row[ch::ZTD_R] * c.Track(ePosR) / 2;
    EXPECT_NEAR(carried, moment, 6000.0) << ay;
    EXPECT_EQ(row[ch::ZTD_F] > 0, ay > 0) << "the outside wheels take the load";
  }
}

TEST_F(VerticalState, DownforceGrowsWithTheSquareOfSpeedAndLowersTheCar) {
  const Aero& aero = Event().AeroModule();
  const double density = Event().EnvironmentModule().Density();
  double previousFront = 1e9;
  double previousRear = 1e9;
  double downforce40 = 0;
  for (const double v : {20.0, 40.0, 60.0, 80.0}) {
    const StateRow row = Solve(v, 0, 0);
    // The force is the dynamic pressure times the area times the coefficient at the car's ride heights.
    EXPECT_NEAR(row[ch::ZA_T], 0.5 * density * v * v * aero.RefArea() * row[ch::Cl], 1e-6 * row[ch::ZA_T]) << v;
    EXPECT_LT(row[ch::RH_F], previousFront) << v;
    EXPECT_LT(row[ch::RH_R], previousRear) << v;
    previousFront = row[ch::RH_F];
    previousRear = row[ch::RH_R];
    EXPECT_NEAR(row[ch::ZA_F] + row[ch::ZA_R], row[ch::ZA_T], 1e-9);
    EXPECT_NEAR(row[ch::ZA_F], row[ch::PctF_ZA] * row[ch::ZA_T], 1e-9);
    const double norm = std::pow(engine_.Units().VNorm() / v, 2);
    EXPECT_NEAR(row[ch::ZAN_T], norm * row[ch::ZA_T], 1e-9 * row[ch::ZA_T]);
    if (v == 40.0) downforce40 = row[ch::ZA_T];
    if (v == 80.0) {
      EXPECT_GT(row[ch::ZA_T] / downforce40, 3.6);
      EXPECT_LT(row[ch::ZA_T] / downforce40, 4.4);
    }
  }
  const StateRow still = Solve(0, 0, 0);
  for (int32_t k = ch::ZAN_FL; k <= ch::ZAN_T; ++k) EXPECT_EQ(still[k], 0.0);
  EXPECT_EQ(still[ch::XAN], 0.0);
}

TEST_F(VerticalState, TheRearSlipAngleTurnsThePathAccelerationsIntoTheCarsAxes) {
  // Ninety degrees of slip: acceleration along the path acts across the car.
  auto along = Request(0, 6, 0);
  along.slipAngleR = 90;
  StateRow turned{};
  ASSERT_TRUE(MCarZ::CalcVerticalState(Context(), along, turned));
  const StateRow across = Solve(0, 0, 6);
  for (int32_t k = 0; k < 4; ++k) EXPECT_NEAR(turned[ch::ZT_FL + k], across[ch::ZT_FL + k], 10.0) << k;
  EXPECT_EQ(turned[ch::AX], 6.0) << "the channels keep the path's values";
  EXPECT_EQ(turned[ch::AY], 0.0);
  EXPECT_EQ(turned[ch::SA_R], 90.0);
}

TEST_F(VerticalState, AStateWithoutEquilibriumWritesOnlyTheRequestAndTheLastTrial) {
  Event().SetSSEquilibriumLoops(0);  // nothing but a first trial in balance can succeed
  auto in = Request(50, 0, 10);
  in.refPlaneRollF = 1.5;
  in.steerAngle = 3;
  in.slipAngleR = 0.5;
  in.wheelSteer[ePosFL] = 2.5;
  in.wheelSteer[ePosFR] = 2.0;
  StateRow row{};
  row.fill(-7.0);
  EXPECT_FALSE(MCarZ::CalcVerticalState(Context(), in, row));
  EXPECT_EQ(row[ch::AR_F], 1.5);
  EXPECT_EQ(row[ch::ST], 3.0);
  EXPECT_EQ(row[ch::SA_R], 0.5);
  EXPECT_EQ(row[ch::SW_FL], 2.5);
  EXPECT_EQ(row[ch::SW_FR], 2.0);
  EXPECT_EQ(row[ch::QNTS], 0.0);
  EXPECT_EQ(row[ch::QNTA], 0.0);
  EXPECT_GT(row[ch::ZA_T], 0.0) << "the chassis loads of the last trial";
  EXPECT_EQ(row[ch::SPA], 50.0);
  for (int32_t k : {ch::SP, ch::AX, ch::AY, ch::ZT_T, ch::ZT_FL, ch::RH_FL, ch::RH_RA, ch::DD_FL, ch::SL_FL, ch::VR_FL,
                    ch::AO_FL, ch::ZAN_T, ch::XAN, ch::PctF_MXG, ch::AR_R, ch::DC_F})
    EXPECT_EQ(row[k], -7.0) << k;
}

TEST_F(VerticalState, AFailedStateIsRetriedFromTheStaticRideHeightsOnlyWhenTheEventSaysSo) {
  for (const bool retry : {false, true}) {
    Event().SetSSRetryFromStatic(retry);
    auto in = Request(0, 0, 0);
    for (int32_t i = ePosFL; i <= ePosRR; ++i) in.rideHeight[i] = 500;  // every wheel in the air
    StateRow row{};
    EXPECT_EQ(MCarZ::CalcVerticalState(Context(), in, row), retry);
    if (retry) {
      EXPECT_NEAR(row[ch::ZT_T], Mass() * kG, 12.0);
    }
  }
}

TEST_F(VerticalState, ZeroStartRideHeightsAskForTheStaticOnesAndGetThemBack) {
  auto in = Request(30, 0, 0);
  in.rideHeight = PositionValues{};
  in.rideHeight[ePosRL] = 77;
  StateRow row{};
  ASSERT_TRUE(MCarZ::CalcVerticalState(Context(), in, row));
  for (int32_t i : {ePosFL, ePosFR, ePosRR})
    EXPECT_EQ(in.rideHeight[i], Event().SuspensionModule().Strut(i).RideHeightStatic()) << i;
  EXPECT_EQ(in.rideHeight[ePosRL], 77.0);
}

TEST_F(VerticalState, TheStepTotalCountsEveryRootStepOnce) {
  // Every trial but the first of each equilibrium call is a root step; a total that counted the steps
  // carried from pass to pass again would exceed the trials.
  for (const double ay : {0.0, 15.0, 25.0}) {
    MCarZ::VerticalCounters n;
    const StateRow row = Solve(40, -10, ay, &n);
    EXPECT_LE(row[ch::QNTS], static_cast<double>(n.trials)) << ay;
    EXPECT_GE(row[ch::QNTS], static_cast<double>(n.trials) / 2 - 3) << ay;
  }
}

TEST_F(VerticalState, ACoupledSearchCutShortByItsStepLimitHandsOverToTheEquilibriaInTurn) {
  // Three steps do not take the three balances at once from the static ride heights to these states of two
  // and three g of cornering; the equilibria in turn, three steps each, still balance the car, and to what the
  // full limit finds.
  for (const double ay : {20.0, -30.0}) {
    const StateRow full = Solve(40, -5, ay);
    const int32_t limit = 3;
    Event().SetSSEquilibriumLoops(limit);
    MCarZ::VerticalCounters n;
    const StateRow cut = Solve(40, -5, ay, &n);
    Event().SetSSEquilibriumLoops(35);
    EXPECT_GT(n.trials, limit + 1) << "the equilibria in turn ran after the coupled search";
    EXPECT_LE(cut[ch::QNTS], static_cast<double>(n.trials)) << "both searches' steps counted once";
    EXPECT_GT(cut[ch::QNTS], static_cast<double>(limit)) << "the coupled search's steps are in the total";
    EXPECT_NEAR(cut[ch::ZT_T], Mass() * kG + cut[ch::ZA_T], 12.0) << ay;
    for (int32_t k = 0; k < 4; ++k) {
      EXPECT_NEAR(cut[ch::RH_FL + k], full[ch::RH_FL + k], 0.4) << ay << " " << k;
      EXPECT_NEAR(cut[ch::ZT_FL + k], full[ch::ZT_FL + k], 40.0) << ay << " " << k;
    }
  }
}

TEST_F(VerticalState, AHeaveSearchThatOvershootsIntoWheelLiftGoesOnFromTheLastGoodAttitude) {
  // The car pressed down by d: the heave search lifts it in growing steps, and from these depths a step
  // overshoots until every wheel hangs free. The retry is measured from the last trial whose corners were
  // solved, so the corners must stand there again, not at the failed attitude.
  const VerticalContext c = Context();
  for (const double d : {55.0, 70.0, 90.0, 110.0, 125.0, 160.0, 200.0}) {
    auto in = Request(0, 0, 0);
    CornerStateSet work{};
    for (int32_t i = ePosFL; i <= ePosRR; ++i) work[i].RideHeight = in.rideHeight[i] - d;
    work[ePosF].RideHeight = work[ePosFL].RideHeight;
    work[ePosR].RideHeight = work[ePosRL].RideHeight;
    StateRow row{};
    int32_t steps = 0;
    ASSERT_TRUE(MCarZ::CalcEquilibrium(MCarZ::EEquilibrium::Heave, c, MChassis::TrialInputs{}, in, work, row, steps))
        << d;
    const double carried = work[ePosFL].ForceTotal + work[ePosFR].ForceTotal + work[ePosRL].ForceTotal +
                           work[ePosRR].ForceTotal;
    EXPECT_NEAR(carried, Mass() * kG, 20.0) << d;
    EXPECT_GT(steps, 0);
  }
}

TEST_F(VerticalState, TheCornersStiffnessesGiveTheRatesAtWhichTheirLoadsBalanceTheBody) {
  // The coupled balance starts its Newton steps on the rates the corners' own stiffnesses give. Measured
  // by moving the body 0.5 mm either way in each increment and solving the corners again, at the static
  // attitude and at one rolled and pitched (the left and the front raised).
  VerticalContext c = Context();
  const auto in = Request(0, 0, 0);
  // The corner loads' part of the heave, roll and pitch residuals (the chassis loads held at 0).
  const auto carried = [&](const CornerStateSet& s) {
    const double f = s[ePosFL].ForceTotal + s[ePosFR].ForceTotal;
    const double r = s[ePosRL].ForceTotal + s[ePosRR].ForceTotal;
    return std::array<double, 3>{
        -(f + r),
        -((s[ePosFR].ForceTotal - s[ePosFL].ForceTotal) * c.trackF / 2.0 +
          (s[ePosRR].ForceTotal - s[ePosRL].ForceTotal) * c.trackR / 2.0),
        -(r * c.wheelbase * c.massPropFront - f * c.wheelbase * (1.0 - c.massPropFront))};
  };
  for (const double lean : {0.0, 6.0}) {
    const VerticalLookups lookups(c, in.speed, in.rackTravel, in.camber);
    ASSERT_TRUE(lookups.ready);
    c.lookups = &lookups;
    CornerStateSet set{};
    for (int32_t i = ePosFL; i <= ePosRR; ++i)
      set[i].RideHeight = in.rideHeight[i] + (i == ePosFL || i == ePosRL ? lean : -lean) + (i <= ePosFR ? lean : 0.0);
    set[ePosF].RideHeight = (set[ePosFL].RideHeight + set[ePosFR].RideHeight) / 2.0;
    set[ePosR].RideHeight = (set[ePosRL].RideHeight + set[ePosRR].RideHeight) / 2.0;
    StateRow row{};
    std::string status;
    ASSERT_TRUE(MSuspension::CalcAxleStates(c, in.speed, in.camber, in.rackTravel, set, row, status)) << status;
    MCarZ::EquilibriumRates rates{};
    ASSERT_TRUE(MCarZ::CornerRates(c, set, rates));
    MCarZ::EquilibriumRates measured{};
    for (int32_t k = 0; k < 3; ++k) {
      std::array<std::array<double, 3>, 2> f{};
      for (int32_t side = 0; side < 2; ++side) {
        const double h = side == 0 ? -0.5 : 0.5;
        CornerStateSet moved = set;
        MChassis::DisplaceCorners(c, k == 0 ? h : 0.0, k == 1 ? h / c.trackF : 0.0, k == 2 ? h / c.wheelbase : 0.0,
                                  moved);
        ASSERT_TRUE(MSuspension::CalcAxleStates(c, in.speed, in.camber, in.rackTravel, moved, row, status)) << status;
        f[side] = carried(moved);
      }
      for (int32_t r = 0; r < 3; ++r) measured[r][k] = f[1][r] - f[0][r];
    }
    // Each rate where the measured one is large has its sign and size.
    for (int32_t k = 0; k < 3; ++k) {
      EXPECT_LT(rates[k][k], 0.0) << lean << " " << k << ": each residual falls as its increment grows";
      EXPECT_NEAR(rates[k][k] / measured[k][k], 1.0, 0.3) << lean << " " << k;
    }
    // A Newton step on these rates takes a residual of any one kind (at its tolerance) most of the way to the
    // balance the measured rates put it at: what is left is under half of it in every residual.
    constexpr std::array<double, 3> kScale = {5.0, 5000.0, 10000.0};
    for (int32_t k = 0; k < 3; ++k) {
      std::array<double, 3> f{};
      f[k] = kScale[k];
      const std::array<double, 3> d = Solve3(rates, f);
      for (int32_t r = 0; r < 3; ++r) {
        const double left = f[r] - (measured[r][0] * d[0] + measured[r][1] * d[1] + measured[r][2] * d[2]);
        EXPECT_LT(std::fabs(left), 0.5 * kScale[r]) << lean << ": residual " << k << ", left in " << r;
      }
    }
  }
}

TEST_F(VerticalState, ChassisLoadsKeptForAStateAnswerAsFoundWhateverInputChanges) {
  // A state's trials share the mass loads (bank, grade, accelerations) and the anti-geometry lookups (strut
  // lengths, rack travel) through a keep. After a trial at the base inputs, a trial with one input moved (by
  // one bit, and by a step that shows in the loads) gives what a trial without a keep gives, bit for bit, at a
  // rolled and pitched attitude; drive and braking on every corner ask for every kind of anti-geometry.
  const VerticalContext c = Context();
  const auto base = Request(40.0, -6.0, 12.0);
  MChassis::TrialInputs in;
  in.speed = 40.0;
  in.ax = -6.0;
  in.ay = 12.0;
  in.gradient = 2.0;
  in.bank = 3.0;
  in.normalAccel = 1.5;
  in.rackTravel = 4.0;
  MCarZ::VerticalStateInputs tables = base;
  for (int32_t i = ePosFL; i <= ePosRR; ++i) {
    tables.forceX[i] = 1500.0 + 100.0 * i;
    tables.braking[i] = 600.0 + 50.0 * i;
    tables.forceY[i] = 2000.0 - 80.0 * i;
    tables.strutLength[i] -= 3.0 + i;
  }
  CornerStateSet attitude{};
  for (int32_t i = ePosFL; i <= ePosRR; ++i)
    attitude[i].RideHeight = base.rideHeight[i] + (i == ePosFL || i == ePosRL ? 2.0 : -2.0) + (i <= ePosFR ? -1.0 : 0.0);
  attitude[ePosF].RideHeight = (attitude[ePosFL].RideHeight + attitude[ePosFR].RideHeight) / 2.0;
  attitude[ePosR].RideHeight = (attitude[ePosRL].RideHeight + attitude[ePosRR].RideHeight) / 2.0;

  struct Result {
    LoadSet loads;
    CornerStateSet set;
  };
  const auto loadsAt = [&](const MChassis::TrialInputs& x, const MCarZ::VerticalStateInputs& tx, MChassis::TrialKeep* keep) {
    const MChassis::TrialTables t{&tx.strutLength, &tx.forceX, &tx.forceY, &tx.braking, keep};
    Result r{LoadSet{}, attitude};
    StateRow row{};
    row[ch::QSEN] = 0.0;
    MChassis::CalcChassisLoads(c, x, t, r.set, r.loads, row);
    return r;
  };
  const auto same = [](const Result& a, const Result& b) {
    bool equal = Bits(a.loads.Fx) == Bits(b.loads.Fx) && Bits(a.loads.Fy) == Bits(b.loads.Fy) &&
                 Bits(a.loads.Fz) == Bits(b.loads.Fz) && Bits(a.loads.Mx) == Bits(b.loads.Mx) &&
                 Bits(a.loads.My) == Bits(b.loads.My) && Bits(a.loads.Mz) == Bits(b.loads.Mz);
    for (int32_t i = ePosFL; i <= ePosRR; ++i) {
      const CornerState& p = a.set[i];
      const CornerState& q = b.set[i];
      equal = equal && Bits(p.ForceLink) == Bits(q.ForceLink) && Bits(p.ForceUnspr) == Bits(q.ForceUnspr) &&
              Bits(p.AngleAntiRoll) == Bits(q.AngleAntiRoll) && Bits(p.AngleAntiLift) == Bits(q.AngleAntiLift) &&
              Bits(p.AngleAntiDive) == Bits(q.AngleAntiDive) && Bits(p.AngleAntiSquat) == Bits(q.AngleAntiSquat) &&
              Bits(p.AngleAntiRise) == Bits(q.AngleAntiRise);
    }
    return equal;
  };
  const Result fresh = loadsAt(in, tables, nullptr);
  {
    MChassis::TrialKeep keep;
    EXPECT_TRUE(same(loadsAt(in, tables, &keep), fresh)) << "the first trial finds what it keeps";
    EXPECT_TRUE(keep.massKnown && keep.linkKnown[0] && keep.linkKnown[4]) << "the keep holds what was found";
    EXPECT_TRUE(same(loadsAt(in, tables, &keep), fresh)) << "the next answers from the keep";
  }

  // Each input by name, moved by `step` (0: one bit up).
  struct Change {
    const char* input;
    double step;
  };
  // (The sample's anti-geometry does not change with the rack travel, so the rack is not in the table.)
  const std::array<Change, 16> changes = {{{"bank", 0.0},     {"bank", 1.0},     {"gradient", 0.0}, {"gradient", 1.0},
                                           {"ax", 0.0},       {"ax", 2.0},       {"ay", 0.0},       {"ay", 2.0},
                                           {"normal", 0.0},   {"normal", 2.0},   {"strut FL", 0.0}, {"strut FL", 8.0},
                                           {"strut FR", 8.0}, {"strut RL", 8.0}, {"strut RR", 0.0}, {"strut RR", 8.0}}};
  for (const Change& change : changes) {
    MChassis::TrialInputs x = in;
    MCarZ::VerticalStateInputs tx = tables;
    const std::string name = change.input;
    double* v = name == "bank"       ? &x.bank
                : name == "gradient" ? &x.gradient
                : name == "ax"       ? &x.ax
                : name == "ay"       ? &x.ay
                : name == "normal"   ? &x.normalAccel
                : name == "strut FL" ? &tx.strutLength[ePosFL]
                : name == "strut FR" ? &tx.strutLength[ePosFR]
                : name == "strut RL" ? &tx.strutLength[ePosRL]
                                     : &tx.strutLength[ePosRR];
    *v = change.step == 0.0 ? std::nextafter(*v, 1e300) : *v + change.step;
    MChassis::TrialKeep keep;
    ASSERT_TRUE(same(loadsAt(in, tables, &keep), fresh));
    const Result moved = loadsAt(x, tx, nullptr);
    if (change.step != 0.0) {
      EXPECT_FALSE(same(moved, fresh)) << name << ": the step shows in the loads";
    }
    EXPECT_TRUE(same(loadsAt(x, tx, &keep), moved)) << name << " by " << change.step;
    EXPECT_TRUE(same(loadsAt(in, tables, &keep), fresh)) << name << " by " << change.step << ", and back";
  }
}

TEST_F(VerticalState, DisplacedCornersStandWhereTheLibrarysArcSinesPutThemBitForBitInsideAndBeyondTheirRange) {
  // Displacing the corners takes the arc sines of the attitude's pitch and roll itself inside ±1 and leaves the
  // rest to the library (its clamping at and beyond ±1, its error for a value that is not a number). Against the
  // displacement on the library's arc sines throughout, over attitudes level, leaning, at ±1 and beyond, tiny and
  // not a number, every position's ride height comes out the same in every bit, or the same error is raised. At ±1
  // the increments turn the body well back from upright, where the sine shows the library's pi/2 to its last bit.
  const VerticalContext c = Context();
  const auto reference = [&](double heave, double roll, double pitch, CornerStateSet& set) {
    const bku::CTrigonometry trig;
    CornerState& fl = set[ePosFL];
    CornerState& fr = set[ePosFR];
    CornerState& rl = set[ePosRL];
    CornerState& rr = set[ePosRR];
    const double front = (fl.RideHeight + fr.RideHeight) / 2.0;
    const double rear = (rl.RideHeight + rr.RideHeight) / 2.0;
    set[ePosT].RideHeight = front + (rear - front) * (1.0 - c.massPropFront);
    const double pitch0 = trig.ArcSin((front - rear) / c.wheelbase);
    const double roll0 = trig.ArcSin((fl.RideHeight - fr.RideHeight) / c.trackF);
    const double centre = (front + rear) / 2.0;
    const double d = c.wheelbase * std::sin(pitch0 + pitch);
    fl.RideHeight = fr.RideHeight = centre + d / 2.0;
    rl.RideHeight = rr.RideHeight = centre - d / 2.0;
    const double s = std::sin(roll0 + roll);
    fl.RideHeight += s * c.trackF / 2.0 - heave;
    fr.RideHeight += -(s * c.trackF / 2.0) - heave;
    rl.RideHeight += s * c.trackR / 2.0 - heave;
    rr.RideHeight += -(s * c.trackR / 2.0) - heave;
    set[ePosF].RideHeight = (fl.RideHeight + fr.RideHeight) / 2.0;
    set[ePosR].RideHeight = (rl.RideHeight + rr.RideHeight) / 2.0;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* what;
    std::array<double, 4> rideHeight;  // FL, FR, RL, RR
    std::array<double, 3> increment;   // heave, roll, pitch
  };
  const Case cases[] = {
      {"level", {40, 40, 40, 40}, {1.5, 0.002, -0.001}},
      {"leaning and pitched", {45, 35, 52, 44}, {-0.7, -0.004, 0.003}},
      {"tiny heights", {1e-300, -1e-300, 0, 5e-324}, {0, 0, 0}},
      {"rolled to nearly the track", {0.999999 * c.trackF, 0, 0, 0}, {0.5, -0.8, 0.001}},
      {"rolled to +1 of the track", {c.trackF, 0, 0, 0}, {0.5, -0.8, 0.001}},
      {"rolled to -1 of the track", {0, c.trackF, 0, 0}, {0.5, 0.8, 0.001}},
      {"rolled beyond the track", {2.0 * c.trackF, 0, 0, 0}, {0, 0, 0}},
      {"pitched to +1 of the wheelbase", {c.wheelbase, c.wheelbase, 0, 0}, {0, -0.002, -0.8}},
      {"pitched beyond the wheelbase", {0, 0, 3.0 * c.wheelbase, 3.0 * c.wheelbase}, {0, 0, 0}},
      {"a height that is not a number", {nan, 40, 40, 40}, {0, 0, 0}},
  };
  for (const Case& k : cases) {
    CornerStateSet set{};
    for (int32_t i = ePosFL; i <= ePosRR; ++i) set[i].RideHeight = k.rideHeight[i - ePosFL];
    CornerStateSet expected = set;
    const auto& [heave, roll, pitch] = k.increment;
    const int32_t raised =
        testing_support::Catch([&] { MChassis::DisplaceCorners(c, heave, roll, pitch, set); }).number;
    const int32_t expectedRaised = testing_support::Catch([&] { reference(heave, roll, pitch, expected); }).number;
    EXPECT_EQ(raised, expectedRaised) << k.what;
    for (int32_t p = ePosF; p <= ePosRR; ++p)
      EXPECT_EQ(Bits(set[p].RideHeight), Bits(expected[p].RideHeight)) << k.what << ", position " << p;
  }
}

TEST_F(VerticalState, ChassisLoadsKeptForAStateTakeTheAeroOffsetsOfTheSegmentTheRowNames) {
  // The keep holds the aero offsets of the segment a trial's row names. On a square of four segments, each with
  // its own offsets, trials that go from segment to segment, off the track and back on one keep give what trials
  // without a keep give, bit for bit: the loads and the aero channels.
  auto track = std::make_unique<Track>();
  platform::DoubleArray elements(platform::Bounds{0, 3}, platform::Bounds{0, 15});
  const double corners[4][2] = {{100, 0}, {100, 100}, {0, 100}, {0, 0}};
  for (int32_t r = 0; r < 4; ++r) {
    elements(r, Track::eColX) = corners[r][0];
    elements(r, Track::eColY) = corners[r][1];
    elements(r, Track::eColGrip) = 1;
    elements(r, Track::eColOffsetCzF) = 0.1 * (r + 1);
    elements(r, Track::eColOffsetCzR) = -0.05 * (r + 1);
    elements(r, Track::eColOffsetCx) = 0.02 * (r + 1);
  }
  track->SetElementDataTable(elements);
  track->SetResolution(4);
  track->Refresh();
  ASSERT_EQ(track->SegmentCount(), 4);
  ASSERT_NE(track->SegmentOffsetCzF(1), track->SegmentOffsetCzF(3));
  VerticalContext c = Context();
  c.track = track.get();
  const auto base = Request(60.0, 0.0, 0.0);
  MChassis::TrialInputs in;
  in.speed = 60.0;
  struct Result {
    LoadSet loads;
    std::array<double, 5> aero;
  };
  const auto loadsAt = [&](double sense, double segment, MChassis::TrialKeep* keep) {
    const MChassis::TrialTables t{&base.strutLength, &base.forceX, &base.forceY, &base.braking, keep};
    CornerStateSet set{};
    for (int32_t i = ePosFL; i <= ePosRR; ++i) set[i].RideHeight = base.rideHeight[i];
    set[ePosF].RideHeight = (set[ePosFL].RideHeight + set[ePosFR].RideHeight) / 2.0;
    set[ePosR].RideHeight = (set[ePosRL].RideHeight + set[ePosRR].RideHeight) / 2.0;
    StateRow row{};
    row[ch::QSEN] = sense;
    row[ch::QSEG] = segment;
    Result r{};
    MChassis::CalcChassisLoads(c, in, t, set, r.loads, row);
    r.aero = {row[ch::Clf], row[ch::Clr], row[ch::Cd], row[ch::ZA_T], row[ch::XA]};
    return r;
  };
  const auto bits = [](const Result& r) {
    const auto b = [](double v) { return std::bit_cast<uint64_t>(v); };
    return std::array<uint64_t, 11>{b(r.loads.Fx), b(r.loads.Fy), b(r.loads.Fz), b(r.loads.Mx), b(r.loads.My),
                                    b(r.loads.Mz), b(r.aero[0]),  b(r.aero[1]),  b(r.aero[2]),  b(r.aero[3]),
                                    b(r.aero[4])};
  };
  EXPECT_NE(bits(loadsAt(1, 1, nullptr)), bits(loadsAt(1, 3, nullptr))) << "the offsets show in the loads";
  struct Step {
    double sense, segment;
  };
  const Step steps[] = {{1, 1}, {1, 1}, {1, 3}, {1, 3}, {0, 3}, {-1, 3}, {1, 3}, {1, 1}, {1, 2}, {1, 4}, {1, 1}};
  MChassis::TrialKeep keep;
  for (const Step& step : steps)
    EXPECT_EQ(bits(loadsAt(step.sense, step.segment, &keep)), bits(loadsAt(step.sense, step.segment, nullptr)))
        << "sense " << step.sense << ", segment " << step.segment;
}

TEST_F(VerticalState, TheLinkLoadsOnTheStatesCornerLookupsAreTheSuspensionsOwnWhereverTheStrutLengthsLie) {
  // A corner whose geometry has one rack-travel column reads its anti-geometry pages from the state's prepared
  // lookups. The link loads and every anti-geometry angle of a trial on those lookups (kept across rack travels
  // or the state's own) are the ones a trial that asks the suspension gives, bit for bit: strut lengths at the
  // ends of the geometry, beyond them, between rows, one bit apart and not a number, at several rack travels,
  // with drive and braking on every corner so that every kind is read (on its own page: a page read for
  // another kind or corner shows).
  const VerticalContext plain = Context();
  const Suspension& s = Event().SuspensionModule();
  CornerRackKeep keep;
  int32_t prepared = 0;
  for (const double rack : {6.0, -30.0, 0.0, 45.0}) {
    for (const bool kept : {true, false}) {
      VerticalContext c = Context();
      c.rackKeep = kept ? &keep : nullptr;
      const PositionValues camber{};
      const VerticalLookups lookups(c, 40.0, rack, camber);
      ASSERT_TRUE(lookups.ready);
      c.lookups = &lookups;
      for (int32_t i = ePosFL; i <= ePosRR; ++i) prepared += lookups.corners[i]->Rack().anti.has_value() ? 1 : 0;
      for (const double from : {0.0, 0.5, 7.25, 31.0, 64.0, 130.0, 400.0, -15.0}) {
        for (const bool nudged : {false, true}) {
          PositionValues lengths{};
          for (int32_t i = ePosFL; i <= ePosRR; ++i) {
            const double length = s.Strut(i).StrutLengthMax() - from - 0.3 * i;
            lengths[i] = nudged ? std::nextafter(length, 1e300) : length;
          }
          const CornerStateSet a = LinkLoadsAt(c, lengths, rack);
          const CornerStateSet b = LinkLoadsAt(plain, lengths, rack);
          for (int32_t i = ePosFL; i <= ePosRR; ++i) {
            const std::string at = "corner " + std::to_string(i) + " at " + std::to_string(from) + " below the " +
                                   "longest, rack " + std::to_string(rack) + (kept ? ", kept" : "");
            ExpectSameLinks(a[i], b[i], at);
          }
        }
      }
      PositionValues lengths{};
      lengths.fill(std::numeric_limits<double>::quiet_NaN());
      const CornerStateSet a = LinkLoadsAt(c, lengths, rack);
      const CornerStateSet b = LinkLoadsAt(plain, lengths, rack);
      for (int32_t i = ePosFL; i <= ePosRR; ++i)
        EXPECT_EQ(Bits(a[i].ForceLink), Bits(b[i].ForceLink)) << "not a number, corner " << i << ", rack " << rack;
    }
  }
  // The sample's rear geometry has one rack-travel column and the front's five: the rear pages are prepared.
  EXPECT_EQ(prepared, 4 * 2 * 2);
}

TEST_F(VerticalState, TheLinkLoadsThroughPagesKeptAcrossStatesAreTheSuspensionsOwnAtAnyRackTravel) {
  // A context that keeps its corners' anti-geometry pages across states reads every corner the state's lookups
  // hold no page of through them, at whatever strut lengths and rack travels the states bring. The link loads
  // and every angle are the ones a trial that asks the suspension gives, bit for bit. The front pages here move
  // with the rack travel and the strut length (and each front corner's by its own amount), so a cell kept from
  // an earlier lookup, a rack travel not turned to the corner's side, or another corner's or kind's page shows;
  // the rear's single rack column is read at any rack travel.
  Suspension& s = Event().SuspensionModule();
  ASSERT_FALSE(s.IsFixedCharacteristics());
  std::array<platform::DoubleArray, 2> originals;
  for (const int32_t corner : {ePosFL, ePosFR}) {
    SuspVariable& geometry = s.Strut(corner).SuspVariable();
    platform::DoubleArray tables = geometry.SuspensionDataTables();
    originals[corner == ePosFL ? 0 : 1] = tables;
    for (int32_t k = eSVPageAntiDive; k <= eSVPageAntiRoll; ++k)
      for (int32_t i = 1; i <= tables.UBound(1); ++i)
        for (int32_t j = 1; j <= tables.UBound(2); ++j)
          tables(i, j, k) += (0.01 * (corner - 3) + 0.002 * k) * tables(0, j, k) + 0.001 * i * j;
    geometry.SetSuspensionDataTables(tables);
  }
  ASSERT_NE(s.AntiRoll(ePosFL, 400.0, 6.0), s.AntiRoll(ePosFL, 400.0, -6.0));
  ASSERT_NE(s.AntiRoll(ePosFL, 400.0, 6.0), s.AntiRoll(ePosFR, 400.0, 6.0));
  const VerticalContext plain = Context();
  MChassis::LinkPageKeep pages;
  VerticalContext c = Context();
  c.linkPages = &pages;
  // The states of a lap: rack travels on and between the columns, beyond the ends, both zeros and back again,
  // each with strut lengths on and between the rows, beyond them and not a number.
  const double rackColumn = s.Strut(ePosFL).SuspVariable().SuspensionDataTables()(0, 2, eSVPageAntiRoll);
  const double racks[] = {6.0, 6.5, rackColumn, -rackColumn, -30.0, 0.0, -0.0, 1e6, -1e6, 45.0, 6.0};
  for (const double rack : racks) {
    constexpr double kNotANumber = std::numeric_limits<double>::quiet_NaN();
    for (const double from : {0.0, 0.5, 7.25, 31.0, 64.0, 130.0, 400.0, -15.0, kNotANumber}) {
      PositionValues lengths{};
      for (int32_t i = ePosFL; i <= ePosRR; ++i) lengths[i] = s.Strut(i).StrutLengthMax() - from - 0.3 * i;
      const CornerStateSet a = LinkLoadsAt(c, lengths, rack);
      const CornerStateSet b = LinkLoadsAt(plain, lengths, rack);
      for (int32_t i = ePosFL; i <= ePosRR; ++i) {
        const std::string at = "corner " + std::to_string(i) + " at " + std::to_string(from) +
                               " below the longest, rack " + std::to_string(rack);
        ExpectSameLinks(a[i], b[i], at);
      }
    }
  }
  for (const int32_t corner : {ePosFL, ePosFR})
    s.Strut(corner).SuspVariable().SetSuspensionDataTables(originals[corner == ePosFL ? 0 : 1]);
}

TEST_F(VerticalState, EachCornersLinkLoadTakesItsOwnAnglesTangentWhetherItsAxlePartnersAngleIsTheSameOrNot) {
  // An axle's two corners share a jacking tangent only where their angles are the same in every bit. Each
  // corner's link load is its drive, braking and lateral forces on the tangents of its own anti-lift or
  // anti-squat, anti-dive or anti-rise and anti-roll angles, summed as the chassis sums them, exactly: with the
  // car standing alike left and right (every pair of angles the same), with one corner's strut apart, with the
  // body rolled, and with both. The forces differ on every corner, so a partner's tangent taken for a corner's
  // own shows in its load.
  const VerticalContext c = Context();
  const Suspension& s = Event().SuspensionModule();
  const auto tanDeg = [](double degrees) { return std::tan(degrees * kDegToRad); };
  struct Case {
    const char* name;
    int32_t apartCorner;  // whose strut is 4 mm shorter (0: none)
    double roll;          // left ride heights up, right down [mm]
  };
  const std::array<Case, 5> cases = {{{"alike", 0, 0.0},
                                      {"front left strut apart", ePosFL, 0.0},
                                      {"rear right strut apart", ePosRR, 0.0},
                                      {"rolled", 0, 1.5},
                                      {"rolled, front right strut apart", ePosFR, -2.0}}};
  int32_t pairsAlike = 0;
  int32_t pairsApart = 0;
  for (const Case& k : cases) {
    PositionValues lengths{};
    PositionValues forceX{};
    PositionValues forceY{};
    PositionValues braking{};
    CornerStateSet set{};
    for (int32_t i = ePosFL; i <= ePosRR; ++i) {
      const bool front = i <= ePosFR;
      const bool left = i == ePosFL || i == ePosRL;
      lengths[i] = s.Strut(i).StrutLengthMax() - (front ? 20.0 : 25.0) - (i == k.apartCorner ? 4.0 : 0.0);
      forceX[i] = 1500.0 + 100.0 * i;
      braking[i] = 600.0 + 50.0 * i;
      forceY[i] = 2000.0 - 80.0 * i;
      set[i].RideHeight = (front ? 30.0 : 45.0) + (left ? k.roll : -k.roll);
    }
    set[ePosF].RideHeight = (set[ePosFL].RideHeight + set[ePosFR].RideHeight) / 2.0;
    set[ePosR].RideHeight = (set[ePosRL].RideHeight + set[ePosRR].RideHeight) / 2.0;
    const MChassis::TrialTables t{&lengths, &forceX, &forceY, &braking, nullptr};
    MChassis::CalcLinkLoads(c, 0.0, t, set);

    for (const auto& [first, second] : {std::pair{ePosFL, ePosFR}, std::pair{ePosRL, ePosRR}}) {
      const bool front = first == ePosFL;
      const auto pitch = [&](const CornerState& q) {
        return front ? std::array{q.AngleAntiLift, q.AngleAntiDive} : std::array{q.AngleAntiSquat, q.AngleAntiRise};
      };
      for (const std::size_t a : {0u, 1u})
        (Bits(pitch(set[first])[a]) == Bits(pitch(set[second])[a]) ? pairsAlike : pairsApart)++;
      (Bits(set[first].AngleAntiRoll) == Bits(set[second].AngleAntiRoll) ? pairsAlike : pairsApart)++;
    }
    for (int32_t i = ePosFL; i <= ePosRR; ++i) {
      const CornerState& q = set[i];
      const bool front = i <= ePosFR;
      const bool left = i == ePosFL || i == ePosRL;
      const double drive = forceX[i] - braking[i];
      double pitch = 0.0;
      if (front) {
        pitch -= drive * tanDeg(q.AngleAntiLift);
        pitch -= braking[i] * tanDeg(q.AngleAntiDive);
      } else {
        pitch += drive * tanDeg(q.AngleAntiSquat);
        pitch += braking[i] * tanDeg(q.AngleAntiRise);
      }
      const double roll = (left ? -forceY[i] : forceY[i]) * tanDeg(q.AngleAntiRoll);
      EXPECT_EQ(Bits(q.ForceLink), Bits(pitch + roll)) << k.name << ", corner " << i;
    }
  }
  // Both ways of an axle's pair are taken.
  EXPECT_GT(pairsAlike, 0);
  EXPECT_GT(pairsApart, 0);
}

TEST_F(VerticalState, TheMassLoadsOnABankedAndGradedRoadAreTheWeightAndTheLateralInertiaTurnedByTheRoad) {
  // The weight of the whole car on a road banked and graded (each alone, both, either sign) and a lateral
  // acceleration in the road's plane: along the car the weight's grade component, across it the lateral
  // inertia on the bank's cosine less the weight's bank component, and normal to the road the weight on both
  // cosines with the lateral inertia on the bank's sine. A bank read as a grade, or a sine for a cosine, shows.
  // A trial's chassis loads (standing, so without aerodynamic loads) are the two masses' loads the functions
  // give on their own, bit for bit, and each corner's unsprung load too.
  const VerticalContext c = Context();
  double mass = c.sprungMass;
  for (int32_t i = ePosFL; i <= ePosRR; ++i) mass += c.unsprungMass[i];
  struct Road {
    double bank;
    double grade;
    double ay;
  };
  const std::array<Road, 7> roads = {{{0.0, 0.0, 0.0},
                                      {8.0, 0.0, 0.0},
                                      {0.0, 6.0, 0.0},
                                      {8.0, -3.0, 0.0},
                                      {-5.0, 10.0, 0.0},
                                      {12.0, 4.0, 15.0},
                                      {-7.0, -2.0, -9.0}}};
  for (const Road& r : roads) {
    const std::string at = "bank " + std::to_string(r.bank) + ", grade " + std::to_string(r.grade) + ", ay " +
                           std::to_string(r.ay);
    CornerStateSet set{};
    for (int32_t i = ePosFL; i <= ePosRR; ++i) set[i].RideHeight = 35.0;
    set[ePosF].RideHeight = set[ePosR].RideHeight = 35.0;
    LoadSet sprung;
    LoadSet unsprung;
    MChassis::CalcSprungMassLoads(c, r.bank, r.grade, 0.0, r.ay, 0.0, set, sprung);
    CornerStateSet own = set;
    MChassis::CalcUnsprungMassLoads(c, r.bank, r.grade, 0.0, r.ay, 0.0, own, unsprung);
    const double theta = r.bank * std::numbers::pi / 180.0;
    const double gamma = r.grade * std::numbers::pi / 180.0;
    const double w = mass * kG;
    const double tol = 1e-6 * w;
    EXPECT_NEAR(sprung.Fx + unsprung.Fx, -w * std::sin(gamma), tol) << at;
    EXPECT_NEAR(sprung.Fy + unsprung.Fy, mass * r.ay * std::cos(theta) - w * std::sin(theta), tol) << at;
    EXPECT_NEAR(sprung.Fz + unsprung.Fz, w * std::cos(theta) * std::cos(gamma) + mass * r.ay * std::sin(theta), tol)
        << at;

    MChassis::TrialInputs in;
    in.bank = r.bank;
    in.gradient = r.grade;
    in.ay = r.ay;
    const PositionValues lengths = Request(0.0, 0.0, 0.0).strutLength;
    const PositionValues none{};
    const MChassis::TrialTables t{&lengths, &none, &none, &none, nullptr};
    LoadSet loads;
    StateRow row{};
    CornerStateSet trial = set;
    MChassis::CalcChassisLoads(c, in, t, trial, loads, row);
    EXPECT_EQ(loads.Fx, sprung.Fx + unsprung.Fx) << at;
    EXPECT_EQ(loads.Fy, sprung.Fy + unsprung.Fy) << at;
    EXPECT_EQ(loads.Fz, sprung.Fz + unsprung.Fz) << at;
    for (int32_t i = ePosFL; i <= ePosRR; ++i)
      EXPECT_EQ(std::bit_cast<uint64_t>(trial[i].ForceUnspr), std::bit_cast<uint64_t>(own[i].ForceUnspr)) << at;
  }
}

TEST_F(VerticalState, CornerLookupsKeptAtARackTravelAreFoundAgainWhenItChangesByABit) {
  // The corner lookups that depend on the rack travel alone are kept across states, for the last rack travels
  // asked for. States solved in turn at rack travels that repeat, move by one bit, move further and come back
  // find them again exactly when the rack travel differs in some bit from every kept one (the one asked for
  // longest ago giving way to a new one once the keep is full), or the keep was cleared; they give every channel
  // a context without the keep gives, bit for bit, and a kept rack travel's parts are the very ones found for it.
  // (The sample's corners do not change with the rack travel, so the channels cannot show a part kept at another
  // one: the finds and the parts' places do.)
  static_assert(CornerRackKeep::kKeptRacks == 8, "the steps fill the keep and go past it");
  VerticalContext own = Context();
  VerticalContext kept = Context();
  CornerRackKeep keep;
  kept.rackKeep = &keep;
  const auto solve = [&](const VerticalContext& c, double rack) {
    auto in = Request(45.0, 3.0, 14.0);
    in.rackTravel = rack;
    for (int32_t i = ePosFL; i <= ePosRR; ++i) in.forceY[i] = 2500.0;
    StateRow row{};
    EXPECT_TRUE(MCarZ::CalcVerticalState(c, in, row)) << rack;
    return row;
  };
  const auto same = [](const StateRow& a, const StateRow& b) {
    for (std::size_t k = 0; k < a.size(); ++k)
      if (std::bit_cast<uint64_t>(a[k]) != std::bit_cast<uint64_t>(b[k])) return false;
    return true;
  };
  const double up = std::nextafter(6.0, 1e300);
  struct Step {
    double rack;
    int64_t finds;        // after the state
    int64_t cornerFinds;  // after the state: the sample's rear geometry has one rack-travel column, the front five
  };
  const std::array<Step, 21> steps = {{{6.0, 1, 4},
                                        {6.0, 1, 4},
                                        {up, 2, 6},
                                        {6.0, 2, 6},  // kept with the one after it
                                        {40.0, 3, 8},
                                        {40.0, 3, 8},
                                        {0.0, 4, 10},
                                        {-0.0, 5, 12},
                                        {-40.0, 6, 14},
                                        {-40.0, 6, 14},
                                        {1.0, 7, 16},
                                        {2.0, 8, 18},   // the keep is full
                                        {6.0, 8, 18},   // asked for again: now the last to give way
                                        {3.0, 9, 20},   // in place of `up`, asked for longest ago
                                        {4.0, 10, 22},  // in place of 40
                                        {6.0, 10, 22},  // kept, though found before `up` and 40
                                        {40.0, 11, 24},  // in place of 0
                                        {up, 12, 26},    // in place of -0
                                        {-40.0, 12, 26},
                                        {0.0, 13, 28},    // in place of 1
                                        {-0.0, 14, 30}}};  // in place of 2
  // Where each rack travel's front-left parts were found, and the rear-left parts found once for every one.
  std::map<uint64_t, const CornerRackPart*> placed;
  const CornerRackPart* rear = nullptr;
  for (const Step& step : steps) {
    const int64_t before = keep.Finds();
    EXPECT_TRUE(same(solve(kept, step.rack), solve(own, step.rack))) << step.rack;
    EXPECT_EQ(keep.Finds(), step.finds) << step.rack;
    EXPECT_EQ(keep.CornerFinds(), step.cornerFinds) << step.rack;
    const CornerRackKeep::Parts parts = keep.At(kept, step.rack);  // the rack travel asked for last: kept
    EXPECT_EQ(keep.Finds(), step.finds) << step.rack;
    const uint64_t bits = std::bit_cast<uint64_t>(step.rack);
    if (keep.Finds() == before) {
      EXPECT_EQ(parts[ePosFL], placed[bits]) << step.rack;
    }
    placed[bits] = parts[ePosFL];
    if (rear == nullptr) rear = parts[ePosRL];
    EXPECT_EQ(parts[ePosRL], rear) << step.rack;
  }
  keep.Clear();
  EXPECT_TRUE(same(solve(kept, -40.0), solve(own, -40.0)));
  EXPECT_EQ(keep.Finds(), 15) << "found again after Clear";
  EXPECT_EQ(keep.CornerFinds(), 34) << "all four corners found again after Clear";
}

TEST_F(VerticalState, TheKeptPartsAreThoseFoundAfreshAndTakeTheSuspensionsInstallationRatesAsTheyWereUntilCleared) {
  // What each corner takes of the suspension alone is found once for it: at every rack travel the kept parts are
  // those a corner's parts found afresh hold, bit for bit (travel ends, installation rate, set-up hub and the
  // lookups prepared for a rack-free corner alone), while the installation rates stay as the keep found them
  // until it is cleared, when the suspension's new ones are taken by every corner.
  Suspension& s = Event().SuspensionModule();
  const VerticalContext c = Context();
  CornerRackKeep keep;
  std::array<double, 8> rates{};
  for (int32_t i = ePosFL; i <= ePosRR; ++i) rates[i] = s.VerticalInstallationRate(i, eUCSpringRate_N_per_mm);
  const auto check = [&](double rack, const std::array<double, 8>& want, const char* when) {
    const CornerRackKeep::Parts parts = keep.At(c, rack);
    for (int32_t i = ePosFL; i <= ePosRR; ++i) {
      const CornerRackPart fresh(c, i, rack);
      const CornerRackPart& k = *parts[i];
      const std::string at = std::string(when) + ", corner " + std::to_string(i) + " at " + std::to_string(rack);
      EXPECT_EQ(Bits(k.installationRate), Bits(want[i])) << at;
      EXPECT_EQ(Bits(k.hubDroop), Bits(fresh.hubDroop)) << at;
      EXPECT_EQ(Bits(k.hubBump), Bits(fresh.hubBump)) << at;
      EXPECT_EQ(Bits(k.setupHubDisp), Bits(fresh.setupHubDisp)) << at;
      EXPECT_EQ(k.velocityRatio.has_value(), fresh.velocityRatio.has_value()) << at;
      EXPECT_EQ(k.anti.has_value(), fresh.anti.has_value()) << at;
    }
  };
  for (const double rack : {6.0, -20.0, 35.0}) check(rack, rates, "as found");
  std::array<double, 8> changed = rates;
  for (int32_t i = ePosFL; i <= ePosRR; ++i) {
    changed[i] = 2.0 * rates[i] + i;
    s.SetVerticalInstallationRate(i, changed[i], eUCSpringRate_N_per_mm);
  }
  // A rack travel not kept finds the front corners' parts again, with the rates as the keep found them.
  for (const double rack : {12.0, 6.0}) check(rack, rates, "kept");
  keep.Clear();
  for (const double rack : {12.0, -20.0}) check(rack, changed, "cleared");
  for (int32_t i = ePosFL; i <= ePosRR; ++i) s.SetVerticalInstallationRate(i, rates[i], eUCSpringRate_N_per_mm);
}

TEST_F(VerticalState, TheKeepChecksTheBarPagesRowsOnceAndLeavesRowsThatDoNotRiseToTheSuspension) {
  // At each new rack travel a keep takes the front corners' anti-roll bar pages' rows as it checked them when it
  // first saw the suspension. Rows that do not rise on either bar page (two swapped, or one not a number) leave
  // the bar to the suspension's own routine; rows spoiled on a page the bar does not read change nothing. At
  // rack travels in turn, the front-left bar the keep holds answers as ForceAntiRollBar (or raises as it does)
  // along a walk of the corner's lengths both ways.
  struct Case {
    const char* name;
    int32_t page;  // 0: none spoiled
    bool notANumber;
    bool rise;
  };
  const std::array<Case, 5> cases = {{{"none", 0, false, true},
                                      {"input angle swapped", eSVPageARBInputAngle, false, false},
                                      {"ratio swapped", eSVPageARBRatio, false, false},
                                      {"input angle not a number", eSVPageARBInputAngle, true, false},
                                      {"camber swapped", eSVPageCamber, false, true}}};
  Suspension& s = Event().SuspensionModule();
  SuspVariable& geometry = s.Strut(ePosFL).SuspVariable();
  const platform::DoubleArray original = geometry.SuspensionDataTables();
  platform::DoubleArray sv(platform::Bounds{1, 298});
  const double setup = s.Strut(ePosFL).StrutLengthSetup();
  const double partner = setup - 4.5;
  // The value, or the error number (negated) where the routine raises.
  const auto answer = [](auto&& f) {
    try {
      return f();
    } catch (const platform::Error& e) {
      return -static_cast<double>(e.Number());
    }
  };
  for (const Case& c : cases) {
    platform::DoubleArray t = original;
    if (c.page != 0) {
      if (c.notANumber) {
        t(4, 0, c.page) = std::numeric_limits<double>::quiet_NaN();
      } else {
        std::swap(t(3, 0, c.page), t(5, 0, c.page));
      }
    }
    geometry.SetSuspensionDataTables(t);
    const VerticalContext context = Context();
    EXPECT_EQ(CornerRackPart::BarRowsRise(context, ePosFL), c.rise) << c.name;
    CornerRackKeep keep;
    for (const double rack : {6.0, -20.0, 35.0, 6.0}) {
      const CornerRackPart& part = *keep.At(context, rack)[ePosFL];
      const Suspension::AntiRollBarLookup::Binding bar = part.antiRollBar.Bind(partner);
      for (const double d : {0.0, -12.0, 9.5, -3.0, 14.0, 13.9, -22.0, 2.5, 0.0}) {
        double inKept = -1;  // left as it is where the routine raises
        double inGeneral = -1;
        const double kept = answer([&] { return part.antiRollBar(bar, 0, 0, inKept, sv, setup + d, partner); });
        const double general =
            answer([&] { return s.ForceAntiRollBar(ePosFL, 0, 0, inGeneral, sv, setup + d, partner, rack); });
        EXPECT_EQ(std::bit_cast<uint64_t>(kept), std::bit_cast<uint64_t>(general)) << c.name << " " << rack << " " << d;
        EXPECT_EQ(std::bit_cast<uint64_t>(inKept), std::bit_cast<uint64_t>(inGeneral)) << c.name << " " << rack << " " << d;
      }
    }
  }
  geometry.SetSuspensionDataTables(original);
}

TEST_F(VerticalState, TheSuspensionsFixedPartsAreItsOwnAnswersAtEachPositionUntilTheKeepIsCleared) {
  // Each position's strut travel less its bump rubber's free height, the centre droop gaps, the centre springs'
  // engagement and the corners' set-up cambers, given distinct values so that a part read at another position
  // shows; the clearance channels of a state solved with the keep are the travels less the damper displacements; a
  // keep finds them again only after Clear.
  Suspension& s = Event().SuspensionModule();
  const auto travel = [&](int32_t p) {
    if (p == ePosF || p == ePosR) return s.BumpTravel(p) + s.DroopTravel(p) - s.BumpRubber(p).FreeHeight();
    const CDSusStrut& strut = s.Strut(p);
    return strut.BumpTravel() + strut.DroopTravel() - strut.BumpRubber().FreeHeight();
  };
  const auto matches = [&](const SuspensionFixedParts& parts, const std::string& when) {
    for (int32_t p : {ePosF, ePosR, ePosFL, ePosFR, ePosRL, ePosRR})
      EXPECT_EQ(std::bit_cast<uint64_t>(parts.travelLessRubber[p]), std::bit_cast<uint64_t>(travel(p)))
          << when << ": position " << p;
    for (int32_t axle : {ePosF, ePosR}) {
      EXPECT_EQ(parts.droopGapCentre[axle], s.DroopGapCentre(axle)) << when << ": axle " << axle;
      EXPECT_EQ(parts.centreEngages[axle], s.CentreSpringEngages(axle)) << when << ": axle " << axle;
    }
    for (int32_t p = ePosFL; p <= ePosRR; ++p)
      EXPECT_EQ(std::bit_cast<uint64_t>(parts.camberSetup[p]), std::bit_cast<uint64_t>(s.CamberSetup(p)))
          << when << ": corner " << p;
  };
  VerticalContext kept = Context();
  CornerRackKeep keep;
  kept.rackKeep = &keep;
  auto in = Request(45.0, -8.0, 14.0);
  StateRow row{};
  ASSERT_TRUE(MCarZ::CalcVerticalState(kept, in, row));
  for (int32_t k = 0; k < 4; ++k)
    EXPECT_EQ(row[ch::DC_FL + k], travel(ePosFL + k) - row[ch::DD_FL + k]) << "corner " << k;
  EXPECT_EQ(row[ch::DC_F], travel(ePosF) - row[ch::DD_F]);
  EXPECT_EQ(row[ch::DC_R], travel(ePosR) - row[ch::DD_R]);
  matches(keep.FixedParts(kept), "the sample");

  const std::array<int32_t, 6> positions = {ePosF, ePosR, ePosFL, ePosFR, ePosRL, ePosRR};
  for (std::size_t k = 0; k < positions.size(); ++k)
    s.BumpRubber(positions[k]).SetFreeHeight(3.0 + static_cast<double>(k));
  s.SetDroopGapCentre(ePosF, 1.5);
  s.SetDroopGapCentre(ePosR, 2.5);
  for (int32_t p = ePosFL; p <= ePosRR; ++p) s.SetCamberSetup(p, -1.0 - 0.25 * (p - ePosFL));
  matches(SuspensionFixedParts(kept), "its own parts after the edits");
  const double before = keep.FixedParts(kept).travelLessRubber[ePosRR];
  EXPECT_NE(before, travel(ePosRR)) << "kept until cleared";
  keep.Clear();
  matches(keep.FixedParts(kept), "after Clear");
}

TEST_F(VerticalState, EachCornersVelocityRatioIsTheSuspensionsAtItsStrutLengthAndRackTravel) {
  // The velocity ratio channels of states in turn (with the corner keep and without, and with the page keep), their
  // strut lengths moving far and back and the rack travel changing, are the suspension's own answers bit for bit at
  // every corner (the rear's kept across rack travels, the front's found at each, or kept in the page keep across
  // states at any rack travel, each lookup starting where the last state's ended).
  VerticalContext own = Context();
  VerticalContext kept = Context();
  CornerRackKeep keep;
  kept.rackKeep = &keep;
  VerticalContext paged = Context();
  CornerRackKeep pagedKeep;
  MChassis::LinkPageKeep pages;
  paged.rackKeep = &pagedKeep;
  paged.linkPages = &pages;
  const Suspension& s = Event().SuspensionModule();
  struct Step {
    double speed, ax, ay, rack;
  };
  const std::array<Step, 7> steps = {{{45.0, 3.0, 14.0, 6.0},
                                       {80.0, -20.0, 0.0, 6.0},
                                       {20.0, 4.0, -22.0, -30.0},
                                       {20.0, 4.0, 22.0, 30.0},
                                       {60.0, 0.0, 30.0, 30.0},
                                       {10.0, 8.0, 0.0, 0.0},
                                       {45.0, 3.0, 14.0, 6.0}}};
  for (const Step& step : steps) {
    for (const VerticalContext* c : {&kept, &own, &paged}) {
      auto in = Request(step.speed, step.ax, step.ay);
      in.rackTravel = step.rack;
      for (int32_t i = ePosFL; i <= ePosRR; ++i) in.forceY[i] = 120.0 * step.ay;
      StateRow row{};
      ASSERT_TRUE(MCarZ::CalcVerticalState(*c, in, row)) << step.speed << " " << step.ax << " " << step.ay;
      for (int32_t k = 0; k < 4; ++k)
        EXPECT_EQ(std::bit_cast<uint64_t>(row[ch::VR_FL + k]),
                  std::bit_cast<uint64_t>(s.VelRatio(row[ch::SL_FL + k], step.rack, ePosFL + k)))
            << "corner " << k << " at " << step.speed << " " << step.ax << " " << step.ay << " " << step.rack;
    }
  }
}

TEST_F(VerticalState, CornerLookupsKeptAcrossStatesAnswerAsFreshOnesWhereverTheLastStateLeftThem) {
  // The kept corner lookups are read where they are kept, so each state's row searches start where the last
  // state's ended. States in turn whose corners move far apart and back (heave with speed, roll both ways,
  // pitch under braking and drive, a wheel near lifting) give every channel that states with lookups of their
  // own give, bit for bit, and the parts are found once.
  VerticalContext own = Context();
  VerticalContext kept = Context();
  CornerRackKeep keep;
  kept.rackKeep = &keep;
  struct Step {
    double speed, ax, ay;
  };
  const std::array<Step, 9> steps = {{{45.0, 3.0, 14.0},
                                       {80.0, -20.0, 0.0},
                                       {80.0, -20.0, 0.0},
                                       {20.0, 4.0, -22.0},
                                       {20.0, 4.0, 22.0},
                                       {std::nextafter(20.0, 0.0), 4.0, 22.0},
                                       {60.0, 0.0, 30.0},
                                       {10.0, 8.0, 0.0},
                                       {45.0, 3.0, 14.0}}};
  for (const Step& step : steps) {
    const auto solve = [&](const VerticalContext& c) {
      auto in = Request(step.speed, step.ax, step.ay);
      in.rackTravel = 6.0;
      for (int32_t i = ePosFL; i <= ePosRR; ++i) in.forceY[i] = 120.0 * step.ay;
      StateRow row{};
      EXPECT_TRUE(MCarZ::CalcVerticalState(c, in, row)) << step.speed << " " << step.ax << " " << step.ay;
      return row;
    };
    const StateRow a = solve(kept);
    const StateRow b = solve(own);
    for (std::size_t k = 0; k < a.size(); ++k)
      ASSERT_EQ(std::bit_cast<uint64_t>(a[k]), std::bit_cast<uint64_t>(b[k]))
          << "channel " << k << " at " << step.speed << " " << step.ax << " " << step.ay;
  }
  EXPECT_EQ(keep.Finds(), 1);
}

namespace {

/// The hub displacements of a row, by position, to start a state's hub searches from.
PositionValues HubsOf(const StateRow& row) {
  PositionValues hubs{};
  for (int32_t k = 0; k < 4; ++k) hubs[ePosFL + k] = row[ch::DH_FL + k];
  return hubs;
}

/// The first channel at which two rows differ in their bits; the row's size where none does.
std::size_t FirstDifference(const StateRow& a, const StateRow& b) {
  for (std::size_t k = 0; k < a.size(); ++k)
    if (std::bit_cast<uint64_t>(a[k]) != std::bit_cast<uint64_t>(b[k])) return k;
  return a.size();
}

}  // namespace

TEST_F(VerticalState, AStateStartedFromItsSeedsHubsLandsWhereItsColdStartLandsWithFewerCornerEvaluations) {
  // A seed row gives a state its ride heights and the hub displacements it had at them: each corner's first hub
  // search starts at the seed's hub (taking a rate from the corner's spring and tyre where that start misses)
  // rather than at the strut's set-up length with none. Seeds from the state itself and from states a segment or
  // more away (speed, braking, drive and cornering moved, a wheel near lifting) must land within the searches'
  // tolerances of the same seed's cold start, with fewer corner evaluations in all; a state seeded with its own
  // row is found at its first trial.
  struct Case {
    double speed, ax, ay;     // the state
    double dSpeed, dAx, dAy;  // the seed's state less the state's
  };
  const Case cases[] = {{50, 0, 25, 0, 0, 0},           {75, -35, 0, 0, 0, 0},     {30, 8, 12, 0, 0, 0},
                        {50, 0, 25, 0.4, 0, 0.4},       {75, -35, 0, 0.6, 1.5, 0}, {30, 8, 12, 0.3, -0.5, 0.8},
                        {60, -15, 20, -0.5, 2.0, -1.0}, {85, 3, 0, 1.0, 0.5, 0},   {40, 0, -30, 0, 0, 1.5},
                        {20, 4, 22, 0.2, 0, -0.5},      {60, -15, 20, 3.0, 6.0, 4.0}};
  int64_t coldEvaluations = 0;
  int64_t warmEvaluations = 0;
  for (const Case& s : cases) {
    const std::string at = std::to_string(s.speed) + " " + std::to_string(s.ax) + " " + std::to_string(s.ay) +
                           " seeded from " + std::to_string(s.dSpeed) + " " + std::to_string(s.dAx) + " " +
                           std::to_string(s.dAy) + " away";
    const StateRow seed = Solve(s.speed + s.dSpeed, s.ax + s.dAx, s.ay + s.dAy);
    auto in = Request(s.speed, s.ax, s.ay);
    for (int32_t k = 0; k < 4; ++k) in.rideHeight[ePosFL + k] = seed[ch::RH_FL + k];
    const auto solve = [&](bool warm, MCarZ::VerticalCounters& n) {
      auto request = in;
      if (warm) request.hubDisp = HubsOf(seed);
      StateRow row{};
      EXPECT_TRUE(MCarZ::CalcVerticalState(Context(), request, row, &n)) << at;
      return row;
    };
    MCarZ::VerticalCounters cold;
    MCarZ::VerticalCounters warm;
    const StateRow a = solve(false, cold);
    const StateRow b = solve(true, warm);
    coldEvaluations += cold.axle.cornerEvaluations;
    warmEvaluations += warm.axle.cornerEvaluations;
    if (s.dSpeed == 0.0 && s.dAx == 0.0 && s.dAy == 0.0) {
      EXPECT_EQ(warm.trials, 1) << at;
    }
    EXPECT_NEAR(b[ch::ZT_T], Mass() * kG + b[ch::ZA_T], 12.0) << at;
    for (int32_t k = 0; k < 4; ++k) {
      EXPECT_NEAR(b[ch::RH_FL + k], a[ch::RH_FL + k], 0.1) << at << ", corner " << k;
      EXPECT_NEAR(b[ch::DH_FL + k], a[ch::DH_FL + k], 0.1) << at << ", corner " << k;
      EXPECT_NEAR(b[ch::ZT_FL + k], a[ch::ZT_FL + k], 10.0) << at << ", corner " << k;
    }
  }
  EXPECT_LT(warmEvaluations * 3, coldEvaluations * 2) << warmEvaluations << " against " << coldEvaluations;
}

TEST_F(VerticalState, AStatesHubStartIsItsRequestsOwnAndWhereTheRequestGivesNoneItIsTheColdStart) {
  // The hub start and its rate come from the request alone: a seeded state solved again after others, with the
  // corner lookups kept across them or not, gives the same bits. Where the request gives a corner no hub to start
  // from (none, not a number, or the corner at its static ride height) the state is the cold start's bit for bit,
  // and so is a state retried from static after its seeded start failed. A hub beyond either end of the travel
  // starts from that end.
  VerticalContext kept = Context();
  CornerRackKeep keep;
  kept.rackKeep = &keep;
  const StateRow seed = Solve(60, -15, 20);
  auto seeded = Request(60, -13, 21);
  for (int32_t k = 0; k < 4; ++k) seeded.rideHeight[ePosFL + k] = seed[ch::RH_FL + k];
  seeded.hubDisp = HubsOf(seed);
  const auto solve = [&](const VerticalContext& c, MCarZ::VerticalStateInputs in) {
    StateRow row{};
    EXPECT_TRUE(MCarZ::CalcVerticalState(c, in, row));
    return row;
  };
  const StateRow first = solve(kept, seeded);
  for (const double ay : {-25.0, 5.0}) {
    auto other = Request(30, 8, ay);
    const StateRow between = solve(kept, other);
    for (int32_t k = 0; k < 4; ++k) other.rideHeight[ePosFL + k] = between[ch::RH_FL + k] + 3.0;
    other.hubDisp = HubsOf(between);
    solve(kept, other);
  }
  EXPECT_EQ(FirstDifference(solve(kept, seeded), first), first.size()) << "after other states, kept lookups";
  EXPECT_EQ(FirstDifference(solve(Context(), seeded), first), first.size()) << "lookups of its own";

  // Requests that give some corner no hub, each against the same request with that corner's hub 0.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct NoHub {
    const char* what;
    PositionValues rideHeight;  // 0: the corner's static ride height
    PositionValues hubDisp;
    PositionValues coldHubDisp;
  };
  const PositionValues rh = seeded.rideHeight;
  const PositionValues hubs = seeded.hubDisp;
  PositionValues nanHubs = hubs;
  nanHubs[ePosFL] = nanHubs[ePosRR] = nan;
  PositionValues coldOfNan = hubs;
  coldOfNan[ePosFL] = coldOfNan[ePosRR] = 0.0;
  PositionValues staticFront = rh;
  staticFront[ePosFL] = staticFront[ePosFR] = 0.0;
  PositionValues coldOfStaticFront = hubs;
  coldOfStaticFront[ePosFL] = coldOfStaticFront[ePosFR] = 0.0;
  const NoHub noHubs[] = {{"no hubs", rh, PositionValues{}, PositionValues{}},
                          {"two hubs not a number", rh, nanHubs, coldOfNan},
                          {"every corner static", PositionValues{}, hubs, PositionValues{}},
                          {"the front static", staticFront, hubs, coldOfStaticFront}};
  for (const NoHub& c : noHubs) {
    auto given = seeded;
    given.rideHeight = c.rideHeight;
    given.hubDisp = c.hubDisp;
    auto cold = given;
    cold.hubDisp = c.coldHubDisp;
    EXPECT_EQ(FirstDifference(solve(kept, given), solve(kept, cold)), first.size()) << c.what;
  }
  {
    // Every wheel in the air: the seeded start fails, and the retry from static starts cold.
    Event().SetSSRetryFromStatic(true);
    auto given = Request(0, 0, 0);
    for (int32_t i = ePosFL; i <= ePosRR; ++i) given.rideHeight[i] = 500.0;
    given.hubDisp = hubs;
    auto cold = given;
    cold.hubDisp = PositionValues{};
    const VerticalContext retrying = Context();
    EXPECT_EQ(FirstDifference(solve(retrying, given), solve(retrying, cold)), first.size()) << "retried from static";
    Event().SetSSRetryFromStatic(false);
  }
  for (const double beyond : {-1000.0, 1000.0}) {
    auto given = seeded;
    for (int32_t i = ePosFL; i <= ePosRR; ++i) given.hubDisp[i] = beyond;
    const StateRow row = solve(kept, given);
    for (int32_t k = 0; k < 4; ++k) {
      EXPECT_NEAR(row[ch::RH_FL + k], first[ch::RH_FL + k], 0.1) << beyond << ", corner " << k;
      EXPECT_NEAR(row[ch::ZT_FL + k], first[ch::ZT_FL + k], 10.0) << beyond << ", corner " << k;
    }
  }
}

TEST_F(VerticalState, AStateRolledBeyondAnyBalanceFailsWithItsCoupledSearchWithoutTheEquilibriaInTurn) {
  // Cornering at fifteen g and more rolls the body with a moment well past what all of the car's vertical load
  // could resist at the track: no attitude balances it, and neither the coupled search's steps, halved into
  // lifting wheels, nor the equilibria in turn after it, which spent some forty trials in all finding that out, are
  // run. Each such state fails at its first trial, whose loads already roll it so, from the static ride heights
  // and from a seed's, either way round and braking or driving; a state of three g whose coupled search is cut
  // short still hands over to the equilibria in turn (the test of the cut coupled search).
  struct Case {
    double speed, ax, ay;
    bool seeded;  // from the ride heights and hubs of the state at two and a half g of cornering the same way
  };
  const Case cases[] = {{90, 0, 205, false}, {90, -1, -205, true}, {70, -20, 150, false},
                        {60, 8, -160, true},  {85, 3, 300, false}};
  for (const Case& s : cases) {
    const std::string at = std::to_string(s.speed) + " " + std::to_string(s.ax) + " " + std::to_string(s.ay);
    auto in = Request(s.speed, s.ax, s.ay);
    if (s.seeded) {
      const StateRow seed = Solve(s.speed, s.ax, std::copysign(25.0, s.ay));
      for (int32_t k = 0; k < 4; ++k) in.rideHeight[ePosFL + k] = seed[ch::RH_FL + k];
      in.hubDisp = HubsOf(seed);
    }
    MCarZ::VerticalCounters n;
    StateRow row{};
    EXPECT_FALSE(MCarZ::CalcVerticalState(Context(), in, row, &n)) << at;
    // Every trial but the first a step of the coupled search: each equilibrium in turn would add a first trial
    // that is not one of its steps.
    EXPECT_EQ(static_cast<double>(n.trials), row[ch::QNTS] + 1.0) << at << ": the equilibria in turn ran";
    EXPECT_EQ(n.trials, 1) << at;
    EXPECT_EQ(n.axle.cornerSolutions, 0) << at << ": the corners were solved at loads beyond any balance";
  }
}

TEST_F(VerticalState, ACoupledSearchStopsWhereItsSettledLoadsRollTheBodyBeyondAnyBalanceOnlyPastTheLastStateThatBalances) {
  // Between about seven g and the first trial's overturning margin, a cornering search's trial states settle on their
  // springs in the coupled search's first steps and are still rolled beyond any balance there: they fail at such a
  // step, without the equilibria in turn. The stop must never take a state the equilibria in turn would balance. For
  // each case the highest lateral acceleration the state balances at is found to 0.05 m/s²; every state past it that
  // the stop fails must not balance in turn either, run here on their own from the same start, and the state a third
  // past it must fail without them. The cases span little and much downforce (the fast state's downforce grows by a
  // tenth as it settles from static), braking and driving, either way round, from static and from a seed's ride
  // heights and hubs.
  struct Case {
    double speed, ax;
    double sign;  // which way round
    bool seeded;  // from the state at two and a half g of cornering the same way
  };
  const Case cases[] = {{30, 0, 1, false},  {30, -8, -1, true}, {66, 3, 1, false}, {66, -6, -1, true},
                        {80, 2, -1, false}, {80, -8, 1, true},  {100, 0, 1, false}};
  const auto request = [&](const Case& s, double ay) {
    auto in = Request(s.speed, s.ax, s.sign * ay);
    if (s.seeded) {
      const StateRow seed = Solve(s.speed, s.ax, s.sign * 25.0);
      for (int32_t k = 0; k < 4; ++k) in.rideHeight[ePosFL + k] = seed[ch::RH_FL + k];
      in.hubDisp = HubsOf(seed);
    }
    return in;
  };
  // Pitch, heave and roll balanced in turn from the request's start, on the state's prepared lookups, until the ride
  // heights settle, as the state balances them after a coupled search that gives up: the same passes, the
  // tolerance doubled as often, each equilibrium's search started on the rate its last one measured.
  const auto balancesInTurn = [&](const MCarZ::VerticalStateInputs& in) {
    VerticalContext c = Context();
    const VerticalLookups lookups(c, in.speed, in.rackTravel, in.camber);
    c.lookups = &lookups;
    CornerStateSet start{};
    for (int32_t i = ePosFL; i <= ePosRR; ++i) {
      start[i].RideHeight = in.rideHeight[i];
      start[i].HubDisp = in.hubDisp[i];
      if (lookups.ready) lookups.corners[i]->hubSeeded = in.hubDisp[i] != 0.0;
    }
    start[ePosF].RideHeight = (start[ePosFL].RideHeight + start[ePosFR].RideHeight) / 2.0;
    start[ePosR].RideHeight = (start[ePosRL].RideHeight + start[ePosRR].RideHeight) / 2.0;
    start[ePosT].LateralAccel = in.ay;
    MChassis::TrialInputs trial;
    trial.speed = in.speed;
    trial.ax = in.ax;
    trial.ay = in.ay;
    CornerStateSet work{};
    MCarZ::CopyStartCornerStates(work, start);
    StateRow row{};
    std::array<double, 3> rates{};
    double tolerance = 0.1;
    int32_t passLimit = 50;
    int32_t adjustments = 0;
    for (int32_t pass = 1;; ++pass) {
      int32_t steps = 0;
      if (!MCarZ::CalcEquilibrium(MCarZ::EEquilibrium::Pitch, c, trial, in, work, row, steps, nullptr, &rates[0]))
        return false;
      const CornerStateSet pitch = work;
      bool last = false;
      if (pass > passLimit) {
        if (++adjustments > c.toleranceAdjustments) {
          last = true;
        } else {
          tolerance *= 2.0;
          passLimit += 10;
        }
      }
      if (!MCarZ::CalcEquilibrium(MCarZ::EEquilibrium::Heave, c, trial, in, work, row, steps, nullptr, &rates[1]))
        return false;
      const CornerStateSet heave = work;
      if (!MCarZ::CalcEquilibrium(MCarZ::EEquilibrium::Roll, c, trial, in, work, row, steps, nullptr, &rates[2]))
        return false;
      if (MCarZ::RideHeightsSettled(tolerance, heave, work, pitch)) return true;
      if (last) return false;
    }
  };
  const auto balances = [&](const Case& s, double ay, MCarZ::VerticalCounters* n, StateRow& row) {
    auto in = request(s, ay);
    row = StateRow{};
    return MCarZ::CalcVerticalState(Context(), in, row, n);
  };
  for (const Case& s : cases) {
    const std::string at = std::to_string(s.speed) + " " + std::to_string(s.ax) + " " + std::to_string(s.sign);
    double lo = 25.0;  // balances
    double hi = 200.0;  // rolled beyond any balance at its first trial
    StateRow row{};
    ASSERT_TRUE(balances(s, lo, nullptr, row)) << at;
    ASSERT_FALSE(balances(s, hi, nullptr, row)) << at;
    while (hi - lo > 0.05) {
      const double mid = (lo + hi) / 2.0;
      (balances(s, mid, nullptr, row) ? lo : hi) = mid;
    }
    EXPECT_GT(lo, 2.5 * kG) << at;
    // Past the last state that balances, every state the settled step stops must have no balance in turn either; a
    // third past it, where the lap's cornering searches try their states, the first trial's margin lets the state
    // through and a settled step stops it.
    int32_t stopped = 0;
    for (const double past : {1.0, 1.02, 1.05, 1.1, 1.15, 1.2, 1.3}) {
      const double ay = past * hi;
      MCarZ::VerticalCounters n;
      if (balances(s, ay, &n, row)) continue;
      // Every trial but the first a step of the coupled search: each equilibrium in turn adds a first trial that is
      // not one of its steps.
      if (n.trials == 1 || static_cast<double>(n.trials) != row[ch::QNTS] + 1.0) continue;
      ++stopped;
      EXPECT_FALSE(balancesInTurn(request(s, ay))) << at << " at " << ay << ": stopped where it balances in turn";
    }
    EXPECT_GE(stopped, 1) << at;
    MCarZ::VerticalCounters n;
    EXPECT_FALSE(balances(s, 1.3 * hi, &n, row)) << at;
    EXPECT_GT(n.trials, 1) << at << ": stopped at the first trial";
    EXPECT_LE(n.trials, 12) << at;
    EXPECT_EQ(static_cast<double>(n.trials), row[ch::QNTS] + 1.0) << at << ": the equilibria in turn ran";
  }
}

TEST_F(VerticalState, ACoupledStepThatLeavesTheResidualsLargerIsHalvedRatherThanLeftToSwingAboutTheBalance) {
  // States of a lap's corner at 2.3 g, seeded from a state of much less cornering, braking and driving: the first
  // steps roll the body some 30 mm, and near the balance the corners' rates change across a full step, so that full
  // steps swing about the balance, each leaving the residuals larger than the last, until the coupled search runs out
  // of steps and the equilibria in turn take over (some 60 steps more, landing up to half a mm away). Halving such a
  // step closes on the balance: the coupled search alone balances the state, where it balances from the static ride
  // heights and cold hubs.
  struct Case {
    double speed, ax, ay;
  };
  const Case cases[] = {{36.35, 6.943, -24.28}, {35.09, -5.001, -22.63}, {35.27, -3.321, -22.86}};
  for (const Case& s : cases) {
    const std::string at = std::to_string(s.speed) + " " + std::to_string(s.ax) + " " + std::to_string(s.ay);
    auto in = Request(s.speed, s.ax, s.ay);
    in.gradient = -0.01428;
    in.bank = -1.0;
    in.slipAngleR = 1.05;
    in.steerAngle = 35.0;
    in.rackTravel = 7.778;
    in.camber = {0, 0, 0, 0, -3.471, -2.661, -1.926, -1.032};
    in.strutLength = {0, 0, 0, 0, 250.43, 246.42, 247.86, 244.02};
    in.forceX = {0, 0, 0, 0, 0.0, 0.0, 1600.6, 4831.7};
    in.forceY = {0, 0, 0, 0, 1140.5, 3993.0, 1884.0, 5781.6};
    in.wheelSteer = {0, 0, 0, 0, 2.570, 2.408, -0.2, 0.2};
    MCarZ::VerticalStateInputs cold = in;
    in.rideHeight = {0, 0, 0, 0, 48.68, 35.125, 86.261, 73.130};
    in.hubDisp = {0, 0, 0, 0, 6.958, 13.740, 6.273, 12.043};
    MCarZ::VerticalCounters n;
    StateRow row{};
    ASSERT_TRUE(MCarZ::CalcVerticalState(Context(), in, row, &n)) << at;
    // Every trial but the first a step of the coupled search: each equilibrium in turn would add a first trial that
    // is not one of its steps.
    EXPECT_EQ(static_cast<double>(n.trials), row[ch::QNTS] + 1.0) << at << ": the equilibria in turn ran";
    EXPECT_EQ(row[ch::QNTA], 0.0) << at;
    EXPECT_LE(n.trials, 30) << at;
    StateRow fromStatic{};
    ASSERT_TRUE(MCarZ::CalcVerticalState(Context(), cold, fromStatic)) << at;
    for (int32_t k = 0; k < 4; ++k) {
      EXPECT_NEAR(row[ch::RH_FL + k], fromStatic[ch::RH_FL + k], 0.4) << at << " " << k;
      EXPECT_NEAR(row[ch::ZT_FL + k], fromStatic[ch::ZT_FL + k], 40.0) << at << " " << k;
    }
  }
}

TEST_F(VerticalState, ACoupledStepCutToTheLongestGrowsWhereTheRatesHoldSoAStateSeededFromTheOtherWayRoundClosesSooner) {
  // Seeded from the state cornering as hard the other way, the body rolls some 50 mm: the first steps are cut to the
  // longest (12 mm), and where each closes on the balance as the corners' rates say, the next may be twice as long
  // (to 48 mm). The state is balanced by the coupled search alone in at most seven trials (nine with the steps kept
  // at 12 mm), where it balances from the static ride heights and cold hubs.
  struct Case {
    double speed, ax, ay;
  };
  const Case cases[] = {{30, 0, 28},   {30, 8, -28},  {30, -15, 22}, {50, -15, -28},
                        {50, 0, 28},   {50, 8, -22},  {70, -15, 28}, {70, 0, -28}};
  for (const Case& s : cases) {
    const std::string at = std::to_string(s.speed) + " " + std::to_string(s.ax) + " " + std::to_string(s.ay);
    const StateRow seed = Solve(s.speed, 0, -s.ay);
    auto in = Request(s.speed, s.ax, s.ay);
    for (int32_t k = 0; k < 4; ++k) in.rideHeight[ePosFL + k] = seed[ch::RH_FL + k];
    in.hubDisp = HubsOf(seed);
    MCarZ::VerticalCounters n;
    StateRow row{};
    ASSERT_TRUE(MCarZ::CalcVerticalState(Context(), in, row, &n)) << at;
    EXPECT_EQ(static_cast<double>(n.trials), row[ch::QNTS] + 1.0) << at << ": the equilibria in turn ran";
    EXPECT_LE(n.trials, 7) << at;
    const StateRow fromStatic = Solve(s.speed, s.ax, s.ay);
    for (int32_t k = 0; k < 4; ++k) {
      EXPECT_NEAR(row[ch::RH_FL + k], fromStatic[ch::RH_FL + k], 0.4) << at << " " << k;
      EXPECT_NEAR(row[ch::ZT_FL + k], fromStatic[ch::ZT_FL + k], 40.0) << at << " " << k;
    }
  }
}

/// The coupled step by Gaussian elimination with partial pivoting as written out in full: every column of each row
/// below the pivot eliminated, the pivot's own among them.
bool ReferenceNewtonStep(const MCarZ::EquilibriumRates& jacobian, const std::array<double, 3>& f,
                         std::array<double, 3>& d) {
  constexpr std::array<double, 3> kTolerance = {5.0, 5000.0, 10000.0};
  std::array<std::array<double, 4>, 3> a{};
  double scale = 0.0;
  for (std::size_t r = 0; r < 3; ++r) {
    for (std::size_t k = 0; k < 3; ++k) {
      a[r][k] = jacobian[r][k] / kTolerance[r];
      scale = std::max(scale, std::fabs(a[r][k]));
    }
    a[r][3] = -f[r] / kTolerance[r];
  }
  if (!(scale > 0.0) || !std::isfinite(scale)) return false;
  for (std::size_t k = 0; k < 3; ++k) {
    std::size_t pivot = k;
    for (std::size_t r = k + 1; r < 3; ++r)
      if (std::fabs(a[r][k]) > std::fabs(a[pivot][k])) pivot = r;
    if (!(std::fabs(a[pivot][k]) > 1e-9 * scale)) return false;
    std::swap(a[k], a[pivot]);
    for (std::size_t r = k + 1; r < 3; ++r) {
      const double m = a[r][k] / a[k][k];
      for (std::size_t j = k; j < 4; ++j) a[r][j] -= m * a[k][j];
    }
  }
  for (std::size_t k = 3; k-- > 0;) {
    double v = a[k][3];
    for (std::size_t j = k + 1; j < 3; ++j) v -= a[k][j] * d[j];
    d[k] = v / a[k][k];
  }
  return std::isfinite(d[0]) && std::isfinite(d[1]) && std::isfinite(d[2]);
}

TEST(TransferState, TheCoupledStepIsTheFullEliminationsBitForBitWhereverItsPivotsLie) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* what;
    MCarZ::EquilibriumRates rates;
    std::array<double, 3> f;
    bool solved;
  };
  const Case cases[] = {
      {"a state's rates: no row changes place",
       {{{-412.3, 37.1, -95.7}, {1.9e3, -1.17e5, 4.4e2}, {-3.1e4, 2.2e3, -1.43e6}}}, {123.4, -5.6e4, 2.1e5}, true},
      {"the pitch row pivots the first column, the heave row the second",
       {{{1.3, 2.9, -3.7}, {4.1e3, 5.3e2, 6.7e3}, {9.1e4, 8.3e1, 7.9e2}}}, {-7.5, 3.3e3, -1.1e4}, true},
      {"the first row pivots the first column, the pitch row the second",
       {{{-41.0, 2.5, 3.5}, {1.7e3, 2.0e2, -6.1e3}, {-2.3e4, 9.7e4, 1.9e3}}}, {2.0, -4.0e3, 6.0e3}, true},
      {"a tie for the first pivot keeps the upper row",
       {{{5.0, 1.5, -2.5}, {-5.0e3, 3.5e3, 4.5e2}, {1.0e3, -7.0e2, 8.5e4}}}, {1.0, 1.0e3, -1.0e3}, true},
      {"no residual: a step of zeros, signed as the elimination signs them",
       {{{-300.0, 10.0, 20.0}, {500.0, -8.0e4, 900.0}, {-700.0, 600.0, -9.0e5}}}, {0.0, -0.0, 0.0}, true},
      {"a pivot just over a billionth of the largest rate", {{{1.0, 0.0, 0.0}, {0.0, 1.1e-6, 0.0}, {0.0, 0.0, 10.0}}},
       {1.0, 1.0, 1.0}, true},
      {"the pitch row twice the roll row", {{{-400.0, 30.0, 50.0}, {2.0e3, -9.0e4, 3.0e3}, {4.0e3, -1.8e5, 6.0e3}}},
       {10.0, 20.0, 30.0}, false},
      {"no rates at all", {}, {1.0, 2.0, 3.0}, false},
      {"a rate that is infinite", {{{-400.0, kInf, 0.0}, {0.0, -9.0e4, 0.0}, {0.0, 0.0, -1.0e6}}}, {1.0, 1.0, 1.0},
       false},
      {"a coupling that is not a number", {{{-400.0, 0.0, kNaN}, {0.0, -9.0e4, 0.0}, {0.0, 0.0, -1.0e6}}},
       {1.0, 1.0, 1.0}, false},
      {"a residual too large for a finite step", {{{-1.0e-3, 0.0, 0.0}, {0.0, -9.0e4, 0.0}, {0.0, 0.0, -1.0e6}}},
       {1.0e306, 1.0, 1.0}, false},
  };
  const auto bits = [](const std::array<double, 3>& v) {
    return std::array<uint64_t, 3>{std::bit_cast<uint64_t>(v[0]), std::bit_cast<uint64_t>(v[1]),
                                   std::bit_cast<uint64_t>(v[2])};
  };
  for (const Case& k : cases) {
    std::array<double, 3> expected = {7.0, 7.0, 7.0};
    std::array<double, 3> step = expected;
    const bool reference = ReferenceNewtonStep(k.rates, k.f, expected);
    EXPECT_EQ(reference, k.solved) << k.what << ": the case is not the one it says";
    EXPECT_EQ(MCarZ::NewtonStep(k.rates, k.f, step), reference) << k.what;
    EXPECT_EQ(bits(step), bits(expected)) << k.what;
  }
}

TEST(TransferState, RideHeightsSettleWithinFourTolerancesSummedOverTheCorners) {
  CornerStateSet heave{}, roll{}, pitch{};
  for (int32_t i = ePosFL; i <= ePosRR; ++i) heave[i].RideHeight = roll[i].RideHeight = pitch[i].RideHeight = 40;
  EXPECT_TRUE(MCarZ::RideHeightsSettled(0.1, heave, roll, pitch));
  roll[ePosFL].RideHeight = 40.25;
  roll[ePosRR].RideHeight = 39.75;  // 0.5 summed: above 4 x 0.1
  EXPECT_FALSE(MCarZ::RideHeightsSettled(0.1, heave, roll, pitch));
  EXPECT_TRUE(MCarZ::RideHeightsSettled(0.125, heave, roll, pitch)) << "the bound itself settles";
  roll = heave;
  pitch[ePosRL].RideHeight = 40.5;
  EXPECT_FALSE(MCarZ::RideHeightsSettled(0.1, heave, roll, pitch));
  heave[ePosFL].RideHeight = -5;  // the axle and T entries take no part
  heave[ePosT].RideHeight = 99;
  roll = heave;
  pitch = heave;
  EXPECT_TRUE(MCarZ::RideHeightsSettled(0.0, heave, roll, pitch));
}

}  // namespace

TEST_F(VerticalState, ACornerTurningTheOtherWayIsItsMirrorImage) {
  // The sample car is the same on both sides, so a state at -ay is the one at +ay seen in a mirror: each corner's
  // loads, ride height and suspension travel are its opposite partner's, and the load differences across the axles
  // change sign. The suspension solves an axle's two corners in turn, the turn's direction choosing which goes
  // first, so a state that lost the direction on the way to its corners would solve them in one order on both hands
  // and stand apart from its mirror by about the suspension's tolerance.
  const Suspension& s = Event().SuspensionModule();
  const Chassis& c = Event().ChassisModule();
  for (int32_t i : {ePosFL, ePosRL}) {
    ASSERT_EQ(s.CamberSetup(i), s.CamberSetup(i + 1));
    ASSERT_EQ(s.Strut(i).RideHeightStatic(), s.Strut(i + 1).RideHeightStatic());
    ASSERT_EQ(c.TotalMassGrid(i), c.TotalMassGrid(i + 1));
  }
  struct Case {
    double speed, ax, ay;  // [m/s], [m/s²], [m/s²]
  };
  for (const Case& k : {Case{0, 0, 4}, Case{40, 0, 12}, Case{60, -20, 25}, Case{25, 6, 9}}) {
    const StateRow left = Solve(k.speed, k.ax, k.ay);
    const StateRow right = Solve(k.speed, k.ax, -k.ay);
    SCOPED_TRACE(testing::Message() << k.speed << " m/s, ax " << k.ax << " m/s², ay " << k.ay << " m/s²");
    for (const std::size_t first : {ch::ZT_FL, ch::ZR_FL, ch::ZL_FL, ch::RH_FL, ch::DT_FL, ch::TLR_FL, ch::DD_FL,
                                    ch::DH_FL, ch::SL_FL}) {
      for (const std::size_t axle : {std::size_t{0}, std::size_t{2}}) {
        EXPECT_NEAR(left[first + axle], right[first + axle + 1], 1e-9 * (1 + std::fabs(left[first + axle])))
            << "channel " << first + axle;
        EXPECT_NEAR(left[first + axle + 1], right[first + axle], 1e-9 * (1 + std::fabs(left[first + axle + 1])))
            << "channel " << first + axle + 1;
      }
    }
    EXPECT_NEAR(left[ch::ZTD_F], -right[ch::ZTD_F], 1e-9 * std::fabs(left[ch::ZTD_F]));
    EXPECT_NEAR(left[ch::ZTD_R], -right[ch::ZTD_R], 1e-9 * std::fabs(left[ch::ZTD_R]));
    EXPECT_GT(std::fabs(left[ch::ZTD_F]), 100.0) << "the case transfers load across the front";
  }
}
