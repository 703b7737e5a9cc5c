// The suspension corners of the sample single-seater: a corner balanced between its hub force and its
// tyre, resting on its droop stop, refused at its minimum ride height; wheel lift detected and one
// lifted wheel's loads moved to its axle partner; and the axle states as a whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "SampleCar.h"
#include "foundation/ChannelIndex.h"
#include "foundation/MServices.h"
#include "solver/MCarZ.h"
#include "solver/MSuspension.h"
#include "solver/VerticalLookups.h"
#include "suspension/CDSusStrut.h"
#include "suspension/SuspBumpRubber.h"
#include "suspension/Suspension.h"
#include "vehicle/Chassis.h"
#include "vehicle/Tyre.h"
#include "vehicle/TyreSet.h"

using namespace velmora;
using solver_testing::kG;

namespace {

class AxleStates : public solver_testing::SampleCar {
protected:
  /// The ride height [mm] above which the corner's wheel hangs free of the ground.
  double LiftHeight(int32_t corner) {
    const CDSusStrut& s = Event().SuspensionModule().Strut(corner);
    platform::DoubleArray sv(platform::Bounds{1, ch::kCount});
    const double free = Event().TyreSetModule().Tyres(corner).LoadedRadius(
        0, 0, Event().SuspensionModule().CamberSetup(corner), sv);
    return free - s.HubPositionFullDroop(0) - s.RideHeightOffset();
  }
  /// Every corner's set-up camber [deg].
  PositionValues SetupCambers() {
    PositionValues camber{};
    for (int32_t i = ePosFL; i <= ePosRR; ++i) camber[i] = Event().SuspensionModule().CamberSetup(i);
    return camber;
  }
  /// A set at the static ride heights with the unsprung weights and a jacking force on every corner.
  CornerStateSet StaticSet() {
    CornerStateSet set{};
    for (int32_t i = ePosFL; i <= ePosRR; ++i) {
      set[i].RideHeight = Event().SuspensionModule().Strut(i).RideHeightStatic();
      set[i].ForceUnspr = Event().ChassisModule().UnsprungMassGrid(i) * kG;
      set[i].ForceLink = 10.0 * i;
    }
    return set;
  }
};

TEST_F(AxleStates, OneLiftedWheelHandsItsLoadsToItsAxlePartnerAndTwoOnAnAxleOrSideAreRefused) {
  struct Case {
    std::vector<int32_t> lifted;
    bool result;
    int32_t moved;  // the corner whose loads moved (0: none)
  };
  const std::vector<Case> cases = {
      {{}, true, 0},
      {{ePosFL}, true, ePosFL},
      {{ePosRR}, true, ePosRR},
      {{ePosFL, ePosRR}, true, ePosFL},  // one corner per call, in the order FL, FR, RL, RR
      {{ePosFR, ePosRL}, true, ePosFR},
      {{ePosFL, ePosFR}, false, 0},  // pitched over
      {{ePosRL, ePosRR}, false, 0},
      {{ePosFL, ePosRL}, false, 0},  // rolled over
      {{ePosFR, ePosRR}, false, 0},
  };
  const VerticalContext c = Context();
  for (const Case& k : cases) {
    CornerStateSet set = StaticSet();
    for (int32_t i : k.lifted) set[i].RideHeight = LiftHeight(i) + 0.5;
    const CornerStateSet before = set;
    StateRow row{};
    EXPECT_EQ(MSuspension::CheckAndFixWheelLift(c, 0, 0, set, row), k.result) << k.lifted.size();
    for (int32_t i = ePosFL; i <= ePosRR; ++i) {
      const int32_t partner = MServices::OtherCornerOfAxle(k.moved);
      if (i == k.moved) {
        EXPECT_EQ(set[i].ForceLink, 0.0);
        EXPECT_EQ(set[i].ForceUnspr, 0.0);
      } else if (k.moved != 0 && i == partner) {
        EXPECT_EQ(set[i].ForceLink, before[i].ForceLink + before[k.moved].ForceLink);
        EXPECT_EQ(set[i].ForceUnspr, before[i].ForceUnspr + before[k.moved].ForceUnspr);
      } else {
        EXPECT_EQ(set[i].ForceLink, before[i].ForceLink) << i;
        EXPECT_EQ(set[i].ForceUnspr, before[i].ForceUnspr) << i;
      }
    }
  }
}

TEST_F(AxleStates, TheStatesLiftCheckDecidesAsTheComponentsDoAboutEveryLiftHeightAndLooksUpOnlyNearIt) {
  // The state's lookups bound each corner's lift height by its tyre's free radius range and look it up only for
  // a ride height between the bounds. Ride heights far below, just below, at, just above and far above the lift
  // height (and not a number) on one corner at a time give the wheel-lift check's answer and loads that asking
  // the components gives, bit for bit, at two speeds and rack travels; those far from it leave the lift height
  // unlooked up.
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  const Suspension& s = Event().SuspensionModule();
  platform::DoubleArray sv(platform::Bounds{1, ch::kCount});
  for (const double speed : {0.0, 60.0}) {
    const double rack = speed == 0.0 ? 0.0 : 6.0;
    VerticalContext plain = Context();
    VerticalContext prepared = Context();
    CornerRackKeep keep;
    prepared.rackKeep = &keep;
    for (int32_t corner = ePosFL; corner <= ePosRR; ++corner) {
      const CDSusStrut& strut = s.Strut(corner);
      const double lift = Event().TyreSetModule().Tyres(corner).LoadedRadius(speed, 0, s.CamberSetup(corner), sv) -
                          strut.HubPositionFullDroop(rack) - strut.RideHeightOffset();
      struct Height {
        double rideHeight;
        bool far;  // decided by the bounds alone
      };
      const std::vector<Height> heights = {{lift - 60.0, true},
                                           {lift - 1e-9, false},
                                           {std::nextafter(lift, -1e300), false},
                                           {lift, false},
                                           {std::nextafter(lift, 1e300), false},
                                           {lift + 1e-9, false},
                                           {lift + 60.0, true},
                                           {kNaN, false}};
      for (const Height& h : heights) {
        const PositionValues camber{};
        const VerticalLookups lookups(prepared, speed, rack, camber);
        ASSERT_TRUE(lookups.ready);
        prepared.lookups = &lookups;
        CornerStateSet a = StaticSet();
        a[corner].RideHeight = h.rideHeight;
        CornerStateSet b = a;
        StateRow row{};
        const bool withLookups = MSuspension::CheckAndFixWheelLift(prepared, speed, rack, a, row);
        const bool withComponents = MSuspension::CheckAndFixWheelLift(plain, speed, rack, b, row);
        const std::string at = "corner " + std::to_string(corner) + " at " + std::to_string(h.rideHeight - lift) +
                               " from its lift height, speed " + std::to_string(speed);
        EXPECT_EQ(withLookups, withComponents) << at;
        for (int32_t i = ePosFL; i <= ePosRR; ++i) {
          EXPECT_EQ(std::bit_cast<uint64_t>(a[i].ForceLink), std::bit_cast<uint64_t>(b[i].ForceLink)) << at;
          EXPECT_EQ(std::bit_cast<uint64_t>(a[i].ForceUnspr), std::bit_cast<uint64_t>(b[i].ForceUnspr)) << at;
        }
        if (h.far) {
          EXPECT_FALSE(lookups.corners[corner]->liftKnown) << at << ": decided by the bounds";
        }
        prepared.lookups = nullptr;
      }
    }
  }
}

TEST_F(AxleStates, ACornerBalancesItsHubForceAgainstItsTyre) {
  const VerticalContext c = Context();
  for (int32_t corner = ePosFL; corner <= ePosRR; ++corner) {
    CornerStateSet set = StaticSet();
    StateRow row{};
    std::string status;
    const Tyre& tyre = Event().TyreSetModule().Tyres(corner);
    ASSERT_TRUE(MSuspension::CalcCornerState3(c, corner, 0, 0, Event().SuspensionModule().CamberSetup(corner), 0,
                                              tyre, set, row, status))
        << status;
    const CornerState& s = set[corner];
    const double hubForce = s.ForceARB + s.FVstrut + s.F3Spr + s.ForceLink + s.ForceUnspr;
    EXPECT_NEAR(s.ForceTotal, hubForce, 5.0) << corner;
    EXPECT_GT(s.HubDisp, 0.1) << "off the stops";
    EXPECT_GT(s.TyreDisp, 0.0);
    platform::DoubleArray sv(platform::Bounds{1, ch::kCount});
    const double free = tyre.LoadedRadius(0, 0, Event().SuspensionModule().CamberSetup(corner), sv);
    EXPECT_NEAR(s.LoadedRadius + s.TyreDisp, free, 1e-9) << "the tyre is squashed by its deflection";
  }
}

TEST_F(AxleStates, AWheelJustTouchingRestsOnItsDroopStop) {
  // Half a millimetre of tyre contact carries less than the strut's force at full droop.
  const VerticalContext c = Context();
  CornerStateSet set = StaticSet();
  set[ePosFL].RideHeight = LiftHeight(ePosFL) - 0.5;
  StateRow row{};
  std::string status;
  ASSERT_TRUE(MSuspension::CalcCornerState3(c, ePosFL, 0, 0, Event().SuspensionModule().CamberSetup(ePosFL), 0,
                                            Event().TyreSetModule().Tyres(ePosFL), set, row, status))
      << status;
  const CornerState& s = set[ePosFL];
  EXPECT_LT(s.HubDisp, 0.1);
  EXPECT_GT(s.ForceTotal, 0.0);
  EXPECT_LT(s.ForceTotal, s.ForceARB + s.FVstrut + s.F3Spr + s.ForceLink + s.ForceUnspr - 5.0);
}

TEST_F(AxleStates, ACornerAtItsMinimumRideHeightIsRefused) {
  const VerticalContext c = Context();
  const CDSusStrut& strut = Event().SuspensionModule().Strut(ePosRR);
  const double minimum = -strut.HubPositionFullBump(0) - strut.RideHeightOffset();
  for (const double rideHeight : {minimum, minimum - 1.0}) {
    CornerStateSet set = StaticSet();
    set[ePosRR].RideHeight = rideHeight;
    StateRow row{};
    std::string status;
    EXPECT_FALSE(MSuspension::CalcCornerState3(c, ePosRR, 0, 0, 0, 0, Event().TyreSetModule().Tyres(ePosRR), set, row,
                                               status));
    EXPECT_EQ(status, "CCS: FAILED because aaAxleState(anCorner).RideHeight < rh_min");
  }
}

TEST_F(AxleStates, BothAxlesSettleAndCarryTheirCornersSums) {
  const VerticalContext c = Context();
  for (const double lateral : {3.0, -3.0}) {
    CornerStateSet set = StaticSet();
    set[ePosT].LateralAccel = lateral;  // chooses which corner of an axle goes first
    set[ePosFL].RideHeight -= 4;        // a rolled and pitched body
    set[ePosRL].RideHeight -= 2;
    const PositionValues camber = SetupCambers();
    StateRow row{};
    std::string status;
    MSuspension::AxleCounters n;
    ASSERT_TRUE(MSuspension::CalcAxleStates(c, 0, camber, 0, set, row, status, &n)) << status;
    EXPECT_GT(n.cornerEvaluations, 0);
    for (int32_t axle : {ePosF, ePosR}) {
      const int32_t left = axle == ePosF ? ePosFL : ePosRL;
      EXPECT_EQ(set[axle].ForceTotal, set[left].ForceTotal + set[left + 1].ForceTotal);
      EXPECT_EQ(set[axle].FVstrut, set[left].FVstrut + set[left + 1].FVstrut);
      EXPECT_EQ(set[axle].ForceARB, set[left].ForceARB + set[left + 1].ForceARB);
      // The bar pushes the lower (more compressed) side down and the other up by as much.
      EXPECT_NEAR(set[left].ForceARB, -set[left + 1].ForceARB, 1e-6);
      EXPECT_GT(set[left].ForceARB, 0.0) << "the left side sits lower";
      for (int32_t i : {left, left + 1}) {
        const CornerState& s = set[i];
        EXPECT_NEAR(s.ForceTotal, s.ForceARB + s.FVstrut + s.F3Spr + s.ForceLink + s.ForceUnspr, 5.0) << i;
      }
    }
  }
}

TEST_F(AxleStates, ACornerOnTheStatesLookupsAnswersAsOnItsOwnWhetherTheCentreSpringOrFixedCharacteristicsTakePart) {
  // A corner's first search on the state's prepared lookups starts where one on lookups of its own starts (the hub
  // the set gives) and must land where that one lands, bit for bit in every field it writes and with as many
  // evaluations, whether or not a centre spring engages on either axle and with fixed characteristics (the axle's
  // hub displacements then work the bar); neither may leave the centre spring's force out where it engages, nor
  // may the axles' passes on the state's lookups.
  struct Case {
    const char* what;
    int32_t centre;  // the axle whose centre spring engages (0: none)
    bool fixed;      // fixed characteristics
  };
  const Case cases[] = {{"neither", 0, false},
                        {"a front centre spring", ePosF, false},
                        {"a rear centre spring", ePosR, false},
                        {"fixed characteristics", 0, true}};
  const PositionValues camber = SetupCambers();
  for (const Case& m : cases) {
    SCOPED_TRACE(m.what);
    Suspension& susp = Event().SuspensionModule();
    for (int32_t axle : {ePosF, ePosR}) susp.Strut(axle).SetSpringRate(axle == m.centre ? 40.0 : 0.0);
    susp.SetIsFixedCharacteristics(m.fixed);
    ASSERT_NO_THROW(MCarZ::PrepareVirtualStruts(Event()));
    for (int32_t axle : {ePosF, ePosR}) ASSERT_EQ(susp.CentreSpringEngages(axle), axle == m.centre);
    for (int32_t corner = ePosFL; corner <= ePosRR; ++corner) {
      SCOPED_TRACE(corner);
      VerticalContext own = Context();
      ASSERT_EQ(own.fixedCharacteristics, m.fixed);
      VerticalContext prepared = own;
      const VerticalLookups lookups(prepared, 30, 0, camber);
      ASSERT_TRUE(lookups.ready);
      prepared.lookups = &lookups;
      own.lookups = nullptr;
      CornerStateSet set = StaticSet();
      const std::array<double, 4> hubs = {12.0, 20.0, 9.0, 15.0};
      for (int32_t i = ePosFL; i <= ePosRR; ++i) {
        set[i].HubDisp = hubs[static_cast<std::size_t>(i - ePosFL)];
        set[i].VStrutDisp = 3.0 + i;
      }
      CornerStateSet ownSet = set;
      const Tyre& tyre = Event().TyreSetModule().Tyres(corner);
      StateRow row{};
      std::string status;
      MSuspension::AxleCounters n;
      MSuspension::AxleCounters nOwn;
      ASSERT_TRUE(MSuspension::CalcCornerState3(prepared, corner, 30, 0, camber[corner], 0, tyre, set, row, status, &n))
          << status;
      ASSERT_TRUE(
          MSuspension::CalcCornerState3(own, corner, 30, 0, camber[corner], 0, tyre, ownSet, row, status, &nOwn))
          << status;
      EXPECT_EQ(n.cornerEvaluations, nOwn.cornerEvaluations);
      const int32_t axle = corner <= ePosFR ? ePosF : ePosR;
      const CornerState& a = set[corner];
      const CornerState& b = ownSet[corner];
      const double got[] = {a.HubDisp,     a.FVstrut,  a.ForceARB,     a.VStrutDisp, a.F3Spr,
                            a.InstallDisp, a.TyreDisp, a.LoadedRadius, a.ForceTotal, set[axle].ARBAngle,
                            set[axle].CentreDisp};
      const double want[] = {b.HubDisp,     b.FVstrut,  b.ForceARB,     b.VStrutDisp, b.F3Spr,
                             b.InstallDisp, b.TyreDisp, b.LoadedRadius, b.ForceTotal, ownSet[axle].ARBAngle,
                             ownSet[axle].CentreDisp};
      for (std::size_t k = 0; k < std::size(got); ++k)
        EXPECT_EQ(std::bit_cast<uint64_t>(got[k]), std::bit_cast<uint64_t>(want[k])) << "field " << k;
      if (axle == m.centre) {
        EXPECT_NE(a.F3Spr, 0.0) << "the centre spring carries";
      }
    }
    VerticalContext c = Context();
    const VerticalLookups lookups(c, 30, 0, camber);
    ASSERT_TRUE(lookups.ready);
    c.lookups = &lookups;
    CornerStateSet set = StaticSet();
    StateRow row{};
    std::string status;
    ASSERT_TRUE(MSuspension::CalcAxleStates(c, 30, camber, 0, set, row, status)) << status;
    for (int32_t corner = ePosFL; corner <= ePosRR; ++corner)
      EXPECT_EQ(set[corner].F3Spr != 0.0, (corner <= ePosFR ? ePosF : ePosR) == m.centre) << corner;
  }
}

TEST_F(AxleStates, ACornerAskedAgainWhereNothingMovedAnswersAsItsLastEvaluationDid) {
  // On the state's prepared lookups a corner asked again at the same ride height, partner and loads takes
  // its last evaluation's answer instead of evaluating: every field it writes comes back bit for bit, the
  // axle's bar input among them (which the partner's evaluations overwrite), however the set was left.
  VerticalContext c = Context();
  const PositionValues camber = SetupCambers();
  const VerticalLookups lookups(c, 30, 0, camber);
  ASSERT_TRUE(lookups.ready);
  c.lookups = &lookups;
  const Tyre& tyre = Event().TyreSetModule().Tyres(ePosFL);
  CornerStateSet set = StaticSet();
  set[ePosFR].HubDisp = 20;  // the partner's strut length the bar works against
  StateRow row{};
  std::string status;
  MSuspension::AxleCounters n;
  ASSERT_TRUE(MSuspension::CalcCornerState3(c, ePosFL, 30, 0, camber[ePosFL], 0, tyre, set, row, status, &n));
  const CornerState first = set[ePosFL];
  const double barInput = set[ePosF].ARBAngle;
  ASSERT_NE(barInput, 0.0);
  const int64_t evaluations = n.cornerEvaluations;

  CornerState& s = set[ePosFL];
  s.HubDisp = s.FVstrut = s.ForceARB = s.VStrutDisp = s.F3Spr = s.InstallDisp = s.TyreDisp = s.LoadedRadius =
      s.ForceTotal = -1;
  set[ePosF].ARBAngle = -1;
  ASSERT_TRUE(MSuspension::CalcCornerState3(c, ePosFL, 30, 0, camber[ePosFL], 0, tyre, set, row, status, &n));
  EXPECT_EQ(n.cornerEvaluations, evaluations) << "answered without evaluating";
  EXPECT_EQ(set[ePosF].ARBAngle, barInput);
  const double got[] = {s.HubDisp, s.FVstrut, s.ForceARB, s.VStrutDisp, s.F3Spr, s.InstallDisp, s.TyreDisp,
                        s.LoadedRadius, s.ForceTotal};
  const double want[] = {first.HubDisp,     first.FVstrut,  first.ForceARB,     first.VStrutDisp, first.F3Spr,
                         first.InstallDisp, first.TyreDisp, first.LoadedRadius, first.ForceTotal};
  for (std::size_t k = 0; k < std::size(got); ++k) EXPECT_EQ(got[k], want[k]) << k;

  // Anything it depends on that moved makes it evaluate again: the partner, its loads, its ride height.
  const auto evaluatesAgain = [&](auto change) {
    CornerStateSet moved = set;
    change(moved);
    const int64_t before = n.cornerEvaluations;
    EXPECT_TRUE(MSuspension::CalcCornerState3(c, ePosFL, 30, 0, camber[ePosFL], 0, tyre, moved, row, status, &n));
    return n.cornerEvaluations > before;
  };
  EXPECT_TRUE(evaluatesAgain([](CornerStateSet& m) { m[ePosFR].HubDisp += 1; }));
  EXPECT_TRUE(evaluatesAgain([](CornerStateSet& m) { m[ePosFL].ForceLink += 1; }));
  EXPECT_TRUE(evaluatesAgain([](CornerStateSet& m) { m[ePosFL].ForceUnspr += 1; }));
  EXPECT_TRUE(evaluatesAgain([](CornerStateSet& m) { m[ePosFL].RideHeight += 0.5; }));
}

TEST_F(AxleStates, ACornerIsAskedAgainWithoutEvaluatingExactlyWhereItsPartnersStrutLengthIsTheSameBitForBit) {
  // The bar works against the partner's strut length: a corner asked again with its partner's hub moved, by a
  // millimetre or by one bit either way, answers from its last evaluation exactly where the partner's strut length
  // there is that evaluation's bit for bit, and evaluates again wherever it differs (a key that took near lengths
  // as equal would answer for another bar load), landing where a search from that start on lookups of the corner's
  // own lands.
  VerticalContext c = Context();
  const PositionValues camber = SetupCambers();
  const VerticalLookups lookups(c, 30, 0, camber);
  ASSERT_TRUE(lookups.ready);
  c.lookups = &lookups;
  const VerticalLookups::Corner& k = *lookups.corners[ePosFL];
  const VerticalLookups::Corner& partner = *lookups.corners[ePosFR];
  const Tyre& tyre = Event().TyreSetModule().Tyres(ePosFL);
  StateRow row{};
  std::string status;
  struct Case {
    const char* what;
    double hub;  // the partner's hub displacement the corner is asked again at [mm]
  };
  const double at = 20;
  const Case cases[] = {{"unmoved", at},
                        {"one bit up", std::nextafter(at, 100.0)},
                        {"one bit down", std::nextafter(at, 0.0)},
                        {"a nanometre up", at + 1e-6},
                        {"a micrometre down", at - 1e-3},
                        {"a millimetre up", at + 1}};
  int32_t repeats = 0;
  int32_t searches = 0;
  for (const Case& m : cases) {
    CornerStateSet set = StaticSet();
    set[ePosFR].HubDisp = at;
    MSuspension::AxleCounters n;
    ASSERT_TRUE(MSuspension::CalcCornerState3(c, ePosFL, 30, 0, camber[ePosFL], 0, tyre, set, row, status, &n));
    ASSERT_LE(std::fabs(k.last.residual), 5.0) << m.what;
    const double lengthBefore = k.last.otherLength;
    const CornerState before = set[ePosFL];
    set[ePosFR].HubDisp = m.hub;
    const bool sameLength = partner.strutLength(partner.hubDroop + m.hub) == lengthBefore;
    // A search from the same start with the same partner and loads, on lookups of the corner's own.
    CornerStateSet own = set;
    const int64_t evaluations = n.cornerEvaluations;
    ASSERT_TRUE(MSuspension::CalcCornerState3(c, ePosFL, 30, 0, camber[ePosFL], 0, tyre, set, row, status, &n));
    if (sameLength) {
      ++repeats;
      EXPECT_EQ(n.cornerEvaluations, evaluations) << m.what << ": the same strut length, answered as before";
      EXPECT_EQ(set[ePosFL].HubDisp, before.HubDisp) << m.what;
      EXPECT_EQ(set[ePosFL].ForceTotal, before.ForceTotal) << m.what;
      EXPECT_EQ(set[ePosFL].ForceARB, before.ForceARB) << m.what;
    } else {
      ++searches;
      EXPECT_GT(n.cornerEvaluations, evaluations) << m.what << ": another strut length, evaluated again";
      const VerticalContext unprepared = Context();
      ASSERT_TRUE(MSuspension::CalcCornerState3(unprepared, ePosFL, 30, 0, camber[ePosFL], 0, tyre, own, row, status));
      EXPECT_NEAR(set[ePosFL].ForceTotal, own[ePosFL].ForceTotal, 10.0) << m.what;
      EXPECT_NEAR(set[ePosFL].HubDisp, own[ePosFL].HubDisp, 0.05) << m.what;
    }
  }
  EXPECT_GE(repeats, 1);
  EXPECT_GE(searches, 2);
}

TEST_F(AxleStates, ARepeatedCornerStopsOnlyWhereItsLastEvaluationMetTheToleranceAndKeepsItsSolutionAsTheSearchWould) {
  // A corner asked again where nothing moved answers from its last evaluation without a search only because that
  // evaluation met the hub force tolerance: the search would have stopped there. It leaves the corner's solution
  // as the search leaves it (the start it predicted used up, its rate, hub and ride heights, how far it follows
  // the body and its loads as they were); a last evaluation outside the tolerance (5 N) searches on.
  VerticalContext c = Context();
  const PositionValues camber = SetupCambers();
  const VerticalLookups lookups(c, 30, 0, camber);
  ASSERT_TRUE(lookups.ready);
  c.lookups = &lookups;
  const VerticalLookups::Corner& k = *lookups.corners[ePosFL];
  const Tyre& tyre = Event().TyreSetModule().Tyres(ePosFL);
  CornerStateSet set = StaticSet();
  set[ePosFR].HubDisp = 20;
  StateRow row{};
  std::string status;
  MSuspension::AxleCounters n;
  ASSERT_TRUE(MSuspension::CalcCornerState3(c, ePosFL, 30, 0, camber[ePosFL], 0, tyre, set, row, status, &n));
  ASSERT_TRUE(k.solved);
  ASSERT_LE(std::fabs(k.last.residual), 5.0);
  const double solution[] = {k.rate, k.lastHubHeight, k.lastRideHeight, k.follow, k.lastLoads};

  // Predicted where it last settled: the repeat uses the prediction up.
  k.predicted = true;
  k.predictedHubHeight = k.lastHubHeight;
  const int64_t evaluations = n.cornerEvaluations;
  const int64_t solutions = n.cornerSolutions;
  ASSERT_TRUE(MSuspension::CalcCornerState3(c, ePosFL, 30, 0, camber[ePosFL], 0, tyre, set, row, status, &n));
  EXPECT_EQ(n.cornerEvaluations, evaluations);
  EXPECT_EQ(n.cornerSolutions, solutions + 1);
  EXPECT_FALSE(k.predicted);
  const double repeated[] = {k.rate, k.lastHubHeight, k.lastRideHeight, k.follow, k.lastLoads};
  for (std::size_t i = 0; i < std::size(solution); ++i) EXPECT_EQ(repeated[i], solution[i]) << i;

  // The same evaluation held to have missed the tolerance: the search goes on from it.
  for (const double residual : {5.5, -7.0}) {
    k.last.residual = residual;
    const int64_t before = n.cornerEvaluations;
    ASSERT_TRUE(MSuspension::CalcCornerState3(c, ePosFL, 30, 0, camber[ePosFL], 0, tyre, set, row, status, &n));
    EXPECT_GT(n.cornerEvaluations, before) << residual;
  }
}

TEST_F(AxleStates, AnAxlesLaterPassesAnswerACornerWithoutItsSearchExactlyAsTheSearchWould) {
  // From an axle's second pass on, a corner whose partner's hub has not moved since its last solution is answered
  // from its last evaluation without a search. The axles must come out as the corners' own solutions give them,
  // asked pass by pass the same way (the second corner placed where its search starts, then the two in turn until
  // they settle): the same set bit for bit, the same evaluations and solutions counted, and each corner's kept
  // solution the same, over a run of attitudes within one state (each starting from the last one's solutions).
  // The run is made on the sample car and again with rear packers that are all but solid (50 kN at their first
  // millimetre): where a rear strut comes to rest just past its packer's contact, the wheel force rises there about
  // 150 times as fast as before it (some 23 kN/mm of hub travel against 145), and a search can end on its bracket
  // (0.01 mm wide) with a residual far above the tolerance (5 N). A corner asked again after such a search, its
  // partner's hub unmoved, must search on, not be answered from that evaluation; the packer run has to ask one so.
  struct Car {
    const char* what;
    double packerForce;  // [N] at the rear packers' first millimetre; 0: the sample's packers
  };
  for (const Car& car : {Car{"the sample car", 0}, Car{"stiff rear packers", 50000}}) {
    SCOPED_TRACE(car.what);
    if (car.packerForce > 0) {
      platform::DoubleArray pairs(platform::Bounds{0, 1}, platform::Bounds{0, 1});
      pairs(1, 0) = car.packerForce;
      pairs(1, 1) = 1.0;
      for (int32_t i : {ePosRL, ePosRR})
        Event().SuspensionModule().Strut(i).BumpRubber().SetForceDisplacementTable(pairs);
      ASSERT_NO_THROW(MCarZ::PrepareVirtualStruts(Event()));
    }
    VerticalContext c = Context();
    const PositionValues camber = SetupCambers();
    constexpr double speed = 30;
    const VerticalLookups byAxle(c, speed, 0, camber);
    const VerticalLookups byCorner(c, speed, 0, camber);
    ASSERT_TRUE(byAxle.ready);
    ASSERT_TRUE(byCorner.ready);
    VerticalContext axleContext = c;
    axleContext.lookups = &byAxle;
    VerticalContext cornerContext = c;
    cornerContext.lookups = &byCorner;

    // CalcAxleStates's passes, each corner solved on its own (no stiffnesses are measured, so nothing is predicted).
    // Counted: the corners asked again in a later pass with their partner's hub where their last evaluation had it
    // and that evaluation's residual outside the tolerance.
    int32_t askedAfterUnmetTolerance = 0;
    const auto cornerByCorner = [&](CornerStateSet& set, MSuspension::AxleCounters& n) {
      StateRow row{};
      std::string status;
      if (!MSuspension::CheckAndFixWheelLift(cornerContext, speed, 0, set, row)) return false;
      for (int32_t axle : {ePosF, ePosR}) {
        const int32_t left = axle == ePosF ? ePosFL : ePosRL;
        const bool leftFirst = set[ePosT].LateralAccel >= 0.0;
        const int32_t first = leftFirst ? left : left + 1;
        const int32_t second = leftFirst ? left + 1 : left;
        const VerticalLookups::Corner& k = *byCorner.corners[second];
        CornerState& placed = set[second];
        if (!k.solved) {
          if (placed.HubDisp == 0.0) placed.HubDisp = k.setupHubDisp;
        } else {
          const double hub = k.NextHubHeight(placed.RideHeight) - placed.RideHeight - k.offset;
          placed.HubDisp = std::clamp(hub - k.hubDroop, 0.0, k.hubBump - k.hubDroop);
        }
        int32_t pass = 0;
        const auto solve = [&](int32_t corner) {
          const VerticalLookups::Corner::Evaluation& m = byCorner.corners[corner]->last;
          if (pass > 1 && m.valid && m.otherHubDisp == set[MServices::OtherCornerOfAxle(corner)].HubDisp &&
              std::fabs(m.residual) > 5.0)
            ++askedAfterUnmetTolerance;
          return MSuspension::CalcCornerState3(cornerContext, corner, speed, 0, camber[corner], 0,
                                               Event().TyreSetModule().Tyres(corner), set, row, status, &n);
        };
        constexpr double settle = 0.02;  // [mm]
        double previousFirst = 0.0;
        double previousSecond = 0.0;
        for (pass = 1;; ++pass) {
          if (pass > MSuspension::kAxlePassLimit || !solve(first)) return false;
          const double measureFirst = set[first].LoadedRadius - set[first].InstallDisp;
          const double changeFirst = previousFirst - measureFirst;
          previousFirst = measureFirst;
          if (std::fabs(changeFirst) < settle && changeFirst != 0.0) break;
          if (!solve(second)) return false;
          const double measureSecond = set[second].LoadedRadius - set[second].InstallDisp;
          const double changeSecond = previousSecond - measureSecond;
          previousSecond = measureSecond;
          if (std::fabs(changeFirst) <= settle && std::fabs(changeSecond) <= settle) break;
        }
        CornerState& sum = set[axle];
        sum.ForceARB = set[left].ForceARB + set[left + 1].ForceARB;
        sum.F3Spr = set[left].F3Spr + set[left + 1].F3Spr;
        sum.FVstrut = set[left].FVstrut + set[left + 1].FVstrut;
        sum.ForceTotal = set[left].ForceTotal + set[left + 1].ForceTotal;
      }
      return true;
    };

    struct Attitude {
      const char* what;
      double lateral;             // [m/s²]: its sign chooses which corner of an axle goes first
      double dFL, dFR, dRL, dRR;  // ride-height changes [mm] from the attitude before
      double loadFL;              // link load added at the front left [N]
    };
    const Attitude attitudes[] = {{"static", 0, 0, 0, 0, 0, 0},
                                  {"rolled onto the left", 3, -4, 0, -2, 0, 0},
                                  {"rolled back a little", 3, 0.7, -0.3, 0.4, 0, 0},
                                  {"rolled onto the right", -3, 5, -4, 3, -2, 0},
                                  {"heaved", -3, -2, -2, -2, -2, 0},
                                  {"loaded at the front left", 3, 0, 0, 0, 0, 400},
                                  {"unmoved", 3, 0, 0, 0, 0, 0},
                                  {"compressed", 3, -25, -22, -25, -22, 0},
                                  {"compressed further onto the right", -3, -8, -5, -8, -5, 0},
                                  {"risen at the rear to its packers' contact", -3, 0, 0, 26, 24, 0}};
    CornerStateSet axleSet = StaticSet();
    CornerStateSet cornerSet = axleSet;
    MSuspension::AxleCounters axleCount;
    MSuspension::AxleCounters cornerCount;
    for (const Attitude& a : attitudes) {
      for (CornerStateSet* set : {&axleSet, &cornerSet}) {
        CornerStateSet& s = *set;
        s[ePosT].LateralAccel = a.lateral;
        s[ePosFL].RideHeight += a.dFL;
        s[ePosFR].RideHeight += a.dFR;
        s[ePosRL].RideHeight += a.dRL;
        s[ePosRR].RideHeight += a.dRR;
        s[ePosFL].ForceLink += a.loadFL;
      }
      StateRow row{};
      std::string status;
      ASSERT_TRUE(MSuspension::CalcAxleStates(axleContext, speed, camber, 0, axleSet, row, status, &axleCount))
          << a.what << ": " << status;
      ASSERT_TRUE(cornerByCorner(cornerSet, cornerCount)) << a.what;
      for (int32_t i = ePosF; i <= ePosRR; ++i) {
        const auto got = std::bit_cast<std::array<uint64_t, 20>>(axleSet[i]);
        const auto want = std::bit_cast<std::array<uint64_t, 20>>(cornerSet[i]);
        for (std::size_t f = 0; f < got.size(); ++f)
          EXPECT_EQ(got[f], want[f]) << a.what << ": entry " << i << " field " << f;
      }
      EXPECT_EQ(axleCount.cornerEvaluations, cornerCount.cornerEvaluations) << a.what;
      EXPECT_EQ(axleCount.cornerSolutions, cornerCount.cornerSolutions) << a.what;
      for (int32_t i = ePosFL; i <= ePosRR; ++i) {
        const VerticalLookups::Corner& p = *byAxle.corners[i];
        const VerticalLookups::Corner& q = *byCorner.corners[i];
        const double got[] = {p.rate, p.lastHubHeight, p.lastRideHeight, p.follow, p.lastLoads, p.last.hubHeight};
        const double want[] = {q.rate, q.lastHubHeight, q.lastRideHeight, q.follow, q.lastLoads, q.last.hubHeight};
        for (std::size_t f = 0; f < std::size(got); ++f)
          EXPECT_EQ(got[f], want[f]) << a.what << ": corner " << i << " kept value " << f;
      }
    }
    // The run went past the first pass (so the corners asked again were answered either way).
    EXPECT_GT(axleCount.cornerSolutions, 4 * static_cast<int64_t>(std::size(attitudes)) + 8);
    if (car.packerForce > 0) {
      EXPECT_GT(askedAfterUnmetTolerance, 0) << "no corner was asked again after a search that missed the tolerance";
    }
  }
}

TEST_F(AxleStates, ACornerAskedAtItsLastHubAndRideHeightsKeepsItsStrutLengthAndAnswersAsAFullEvaluation) {
  // A corner asked again at the hub and ride heights of its last evaluation, with its partner or its loads moved,
  // takes that evaluation's strut length and wheel force instead of looking them up; anywhere else it looks
  // them up. Either way it must answer as a search whose first evaluation looks everything up: the same corner
  // and axle entries bit for bit, the same evaluations counted and the same kept solution, asked twice in turn
  // (the second time from an evaluation that took them over). The reference corner is the same corner, with the
  // same history, whose last evaluation is forgotten before each ask.
  VerticalContext c = Context();
  const PositionValues camber = SetupCambers();
  const Tyre& tyre = Event().TyreSetModule().Tyres(ePosFL);
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* what;
    double partner;    // the partner's hub moved [mm]
    double load;       // link load added [N]
    double ride;       // ride height moved [mm]
    double follow;     // how far the hub follows the body (NaN: as measured)
    double predicted;  // the predicted start moved from the last hub height [mm] (NaN: none predicted)
    bool sameHub;      // whether the first evaluation is at the last one's hub and ride heights
  };
  const Case cases[] = {{"partner moved", 1, 0, 0, nan, nan, true},
                        {"partner moved back", -3, 0, 0, nan, nan, true},
                        {"loads moved", 0, 150, 0, nan, nan, true},
                        {"partner and loads moved", 2, -80, 0, nan, nan, true},
                        {"body moved, the hub kept at its height", 1, 0, 1.5, 0, nan, false},
                        {"body moved, the hub following it", 1, 0, -1.5, nan, nan, false},
                        {"hub predicted elsewhere", 1, 0, 0, nan, 0.4, false}};
  for (const Case& m : cases) {
    const VerticalLookups tried(c, 30, 0, camber);
    const VerticalLookups reference(c, 30, 0, camber);
    ASSERT_TRUE(tried.ready);
    ASSERT_TRUE(reference.ready);
    VerticalContext triedContext = c;
    triedContext.lookups = &tried;
    VerticalContext referenceContext = c;
    referenceContext.lookups = &reference;
    const VerticalLookups::Corner& kt = *tried.corners[ePosFL];
    const VerticalLookups::Corner& kr = *reference.corners[ePosFL];
    CornerStateSet triedSet = StaticSet();
    triedSet[ePosFR].HubDisp = 20;
    CornerStateSet referenceSet = triedSet;
    StateRow row{};
    std::string status;
    MSuspension::AxleCounters nt;
    MSuspension::AxleCounters nr;
    ASSERT_TRUE(MSuspension::CalcCornerState3(triedContext, ePosFL, 30, 0, camber[ePosFL], 0, tyre, triedSet, row,
                                              status, &nt));
    ASSERT_TRUE(MSuspension::CalcCornerState3(referenceContext, ePosFL, 30, 0, camber[ePosFL], 0, tyre,
                                              referenceSet, row, status, &nr));
    for (int32_t ask = 1; ask <= 2; ++ask) {
      for (CornerStateSet* set : {&triedSet, &referenceSet}) {
        CornerStateSet& s = *set;
        s[ePosFR].HubDisp += ask == 1 ? m.partner : 0.5;
        if (ask == 1) {
          s[ePosFL].ForceLink += m.load;
          s[ePosFL].RideHeight += m.ride;
        }
      }
      for (const VerticalLookups::Corner* k : {&kt, &kr}) {
        if (ask == 1 && !std::isnan(m.follow)) k->follow = m.follow;
        if (ask == 1 && !std::isnan(m.predicted)) {
          k->predicted = true;
          k->predictedHubHeight = k->lastHubHeight + m.predicted;
        }
      }
      kr.last.valid = false;
      const double rideHeight = triedSet[ePosFL].RideHeight;
      const double start = std::clamp(kt.NextHubHeight(rideHeight), kt.hubDroop + rideHeight + kt.offset,
                                      kt.hubBump + rideHeight + kt.offset);
      const bool sameHub = kt.last.valid && kt.last.hubHeight == start && kt.last.rideHeight == rideHeight;
      if (ask == 1) {
        EXPECT_EQ(sameHub, m.sameHub) << m.what;
      }
      ASSERT_TRUE(MSuspension::CalcCornerState3(triedContext, ePosFL, 30, 0, camber[ePosFL], 0, tyre, triedSet, row,
                                                status, &nt))
          << m.what << " ask " << ask;
      ASSERT_TRUE(MSuspension::CalcCornerState3(referenceContext, ePosFL, 30, 0, camber[ePosFL], 0, tyre,
                                                referenceSet, row, status, &nr))
          << m.what << " ask " << ask;
      for (int32_t i : {static_cast<int32_t>(ePosF), static_cast<int32_t>(ePosFL)}) {
        const auto got = std::bit_cast<std::array<uint64_t, 20>>(triedSet[i]);
        const auto want = std::bit_cast<std::array<uint64_t, 20>>(referenceSet[i]);
        for (std::size_t f = 0; f < got.size(); ++f)
          EXPECT_EQ(got[f], want[f]) << m.what << " ask " << ask << ": entry " << i << " field " << f;
      }
      EXPECT_EQ(nt.cornerEvaluations, nr.cornerEvaluations) << m.what << " ask " << ask;
      const double got[] = {kt.rate,          kt.lastHubHeight,  kt.lastRideHeight, kt.follow,
                            kt.last.hubHeight, kt.last.length,   kt.last.fVstrut,   kt.last.residual};
      const double want[] = {kr.rate,          kr.lastHubHeight,  kr.lastRideHeight, kr.follow,
                             kr.last.hubHeight, kr.last.length,   kr.last.fVstrut,   kr.last.residual};
      for (std::size_t f = 0; f < std::size(got); ++f)
        EXPECT_EQ(std::bit_cast<uint64_t>(got[f]), std::bit_cast<uint64_t>(want[f]))
            << m.what << " ask " << ask << ": kept value " << f;
    }
  }
}

TEST_F(AxleStates, ACornerTakesItsPartnersStrutLengthFromThePartnersLastEvaluationOnlyAtThatHubBitForBit) {
  // A corner's bar works against its partner's strut length at the partner's hub displacement. Where the partner's
  // last evaluation put its hub at that very position (the droop position plus the displacement, bit for bit)
  // the length is that evaluation's, not looked up; a displacement one bit off, set from outside or rounded on
  // its way from the hub position looks it up. The two corners of the front axle asked in turn through moves of
  // the body, the loads and, by hand, the partner's hub must come out as a reference whose partner's last
  // evaluation is hidden at each ask: every entry bit for bit, the same evaluations and the same kept solutions.
  VerticalContext c = Context();
  const PositionValues camber = SetupCambers();
  constexpr double speed = 30;
  const VerticalLookups tried(c, speed, 0, camber);
  const VerticalLookups reference(c, speed, 0, camber);
  ASSERT_TRUE(tried.ready);
  ASSERT_TRUE(reference.ready);
  VerticalContext triedContext = c;
  triedContext.lookups = &tried;
  VerticalContext referenceContext = c;
  referenceContext.lookups = &reference;
  struct Move {
    const char* what;
    double dFL, dFR;    // ride-height changes [mm]
    double loadFL;      // link load added at the front left [N]
    double partnerHub;  // added by hand to the second corner's hub displacement before the first ask [mm]
    bool oneBit;        // the second corner's hub moved up by one bit by hand instead
  };
  const Move moves[] = {{"static", 0, 0, 0, 0, false},
                        {"rolled onto the left", -4, 1, 0, 0, false},
                        {"loaded", 0, 0, 300, 0, false},
                        {"partner's hub moved by hand", 0, 0, 0, 0.7, false},
                        {"partner's hub one bit up", 0, 0, 0, 0, true},
                        {"heaved", -3, -3, 0, 0, false},
                        {"raised far", 30, 60, 0, 0, false},
                        {"back down", -30, -60, -200, 0, false}};
  CornerStateSet triedSet = StaticSet();
  CornerStateSet referenceSet = triedSet;
  MSuspension::AxleCounters nt;
  MSuspension::AxleCounters nr;
  int32_t taken = 0;
  int32_t lookedUp = 0;
  for (const Move& m : moves) {
    for (CornerStateSet* set : {&triedSet, &referenceSet}) {
      CornerStateSet& s = *set;
      s[ePosFL].RideHeight += m.dFL;
      s[ePosFR].RideHeight += m.dFR;
      s[ePosFL].ForceLink += m.loadFL;
      s[ePosFR].HubDisp += m.partnerHub;
      if (m.oneBit) s[ePosFR].HubDisp = std::nextafter(s[ePosFR].HubDisp, 1e9);
    }
    for (int32_t ask = 0; ask < 6; ++ask) {
      const int32_t corner = ask % 2 == 0 ? ePosFL : ePosFR;
      const int32_t partner = corner == ePosFL ? ePosFR : ePosFL;
      const VerticalLookups::Corner& o = *tried.corners[partner];
      const VerticalLookups::Corner::Evaluation& p = o.last;
      if (p.valid && p.hubHeight - p.rideHeight - o.offset == o.hubDroop + triedSet[partner].HubDisp)
        ++taken;
      else
        ++lookedUp;
      const VerticalLookups::Corner::Evaluation hidden = reference.corners[partner]->last;
      reference.corners[partner]->last.valid = false;
      StateRow row{};
      std::string status;
      const Tyre& tyre = Event().TyreSetModule().Tyres(corner);
      ASSERT_TRUE(MSuspension::CalcCornerState3(triedContext, corner, speed, 0, camber[corner], 0, tyre, triedSet,
                                                row, status, &nt))
          << m.what << " ask " << ask;
      ASSERT_TRUE(MSuspension::CalcCornerState3(referenceContext, corner, speed, 0, camber[corner], 0, tyre,
                                                referenceSet, row, status, &nr))
          << m.what << " ask " << ask;
      reference.corners[partner]->last = hidden;
      for (int32_t i : {static_cast<int32_t>(ePosF), static_cast<int32_t>(ePosFL), static_cast<int32_t>(ePosFR)}) {
        const auto got = std::bit_cast<std::array<uint64_t, 20>>(triedSet[i]);
        const auto want = std::bit_cast<std::array<uint64_t, 20>>(referenceSet[i]);
        for (std::size_t f = 0; f < got.size(); ++f)
          EXPECT_EQ(got[f], want[f]) << m.what << " ask " << ask << ": entry " << i << " field " << f;
      }
      EXPECT_EQ(nt.cornerEvaluations, nr.cornerEvaluations) << m.what << " ask " << ask;
      const VerticalLookups::Corner& kt = *tried.corners[corner];
      const VerticalLookups::Corner& kr = *reference.corners[corner];
      const double got[] = {kt.rate, kt.lastHubHeight, kt.last.otherLength, kt.last.length, kt.last.residual};
      const double want[] = {kr.rate, kr.lastHubHeight, kr.last.otherLength, kr.last.length, kr.last.residual};
      for (std::size_t f = 0; f < std::size(got); ++f)
        EXPECT_EQ(std::bit_cast<uint64_t>(got[f]), std::bit_cast<uint64_t>(want[f]))
            << m.what << " ask " << ask << ": kept value " << f;
    }
  }
  // Both ways were met: lengths taken from the partner and lengths looked up.
  EXPECT_GE(taken, 10);
  EXPECT_GE(lookedUp, 8);
}

TEST_F(AxleStates, BothHubsOfAnAxleStartWhereTheirStiffnessesSayTheyWillSettle) {
  // Once the corners are solved and their stiffnesses measured, a new attitude and new loads put each axle's
  // hub searches where the springs, the bar and the tyres say the two hubs settle together: nearer the new
  // solution than a hub that keeps its place under the body, for the body heaving, rolling and loaded.
  VerticalContext c = Context();
  const PositionValues camber = SetupCambers();
  struct Move {
    const char* what;
    double dFL, dFR, dRL, dRR;  // ride-height changes [mm]
    double loadFL;              // link load added at the front left [N]
  };
  const Move moves[] = {{"heave", -3, -3, -3, -3, 0}, {"roll", -2.5, 2.5, -2, 2, 0}, {"load", 0, 0, 0, 0, 400}};
  for (const Move& m : moves) {
    const VerticalLookups lookups(c, 40, 0, camber);
    ASSERT_TRUE(lookups.ready);
    c.lookups = &lookups;
    CornerStateSet set = StaticSet();
    set[ePosT].LateralAccel = 5;
    StateRow row{};
    std::string status;
    ASSERT_TRUE(MSuspension::CalcAxleStates(c, 40, camber, 0, set, row, status)) << status;
    MCarZ::EquilibriumRates rates{};
    ASSERT_TRUE(MCarZ::CornerRates(c, set, rates));
    std::array<double, 8> before{};
    for (int32_t i = ePosFL; i <= ePosRR; ++i) before[i] = lookups.corners[i]->lastHubHeight;
    const double d[] = {m.dFL, m.dFR, m.dRL, m.dRR};
    for (int32_t k = 0; k < 4; ++k) set[ePosFL + k].RideHeight += d[k];
    set[ePosFL].ForceLink += m.loadFL;
    ASSERT_TRUE(MSuspension::CalcAxleStates(c, 40, camber, 0, set, row, status)) << status;
    double predictedMiss = 0;
    double followMiss = 0;
    for (int32_t k = 0; k < 4; ++k) {
      const VerticalLookups::Corner& corner = *lookups.corners[ePosFL + k];
      const double settled = corner.lastHubHeight;
      predictedMiss += std::fabs(corner.predictedHubHeight - settled);
      followMiss += std::fabs(before[ePosFL + k] + d[k] - settled);
    }
    EXPECT_LT(predictedMiss, 0.25 * followMiss) << m.what;
    EXPECT_LT(predictedMiss, 0.4) << m.what << ": within a few tenths of a millimetre over the four corners";
  }
}

}  // namespace
