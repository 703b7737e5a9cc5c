// Energy management's boost logic on a driven lap and on single decisions: the lap total and the
// activations, waiting for the interval, the duration renewed at an onset, the demand limits, the
// stored-energy floor, the recheck of a changed segment time, protected stretches and the priority
// repair's restart requests.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MEnergyTestLap.h"

using testing_support::EnergyCode;
using testing_support::EnergyTestLap;
using velmora::BoostDecisionContext;
using velmora::MEnergy;
using velmora::SegmentEnergyState;
namespace ch = velmora::ch;

namespace {

constexpr int32_t kBoost = velmora::eEnergyFunctionBoost;

/// Records the restart requests the energy manager makes.
class RestartRecorder : public velmora::EnergyLapLink {
public:
  bool RequestRestart(int32_t segment, int32_t restartSegment, const std::string& reason) override {
    requests.push_back({segment, restartSegment, reason});
    return accept;
  }
  std::string SegmentReferenceText(int32_t segment, int32_t rangeEnd) override {
    return std::to_string(segment) + ".." + std::to_string(rangeEnd);
  }
  struct Request {
    int32_t segment, restart;
    std::string reason;
  };
  std::vector<Request> requests;
  bool accept = true;
};

/// A boost onset at `on` switched off at `off`, torque demand `demand`.
std::vector<std::pair<int32_t, EnergyCode>> Boosts(std::initializer_list<std::pair<int32_t, int32_t>> stretches,
                                                   double demand = 50) {
  std::vector<std::pair<int32_t, EnergyCode>> codes;
  for (const auto& [on, off] : stretches) {
    codes.push_back({on, EnergyCode{kBoost, demand}});
    codes.push_back({off, EnergyCode{1000, 0}});
  }
  return codes;
}

/// Boost time granted over the lap [s] and the longest run of boosting segments [s].
double BoostTime(EnergyTestLap&, velmora::LapResultsTable& table, int32_t n) {
  double t = 0;
  for (int32_t s = 1; s <= n; ++s)
    if (EnergyTestLap::Row(table, s)[ch::EFBS] >= 5) t += EnergyTestLap::Row(table, s)[ch::QTI];
  return t;
}

/// A context and a record for one decision of a carried or starting boost.
struct Decision {
  BoostDecisionContext context;
  SegmentEnergyState record;
  int32_t denial = -1;
  Decision(int32_t segment, bool onset, double timeLeft, double since, double demand = 50) {
    context.segment = segment;
    context.previousSegment = segment - 1;
    context.onset = onset;
    record.ActiveFunctions = kBoost;
    record.FunctionsOn = onset ? kBoost : 0;
    record.BoostDemand = demand;
    record.BoostTimeLeft = timeLeft;
    record.TimeSinceBoost = since;
    record.BoostStatus = 2;
  }
};

}  // namespace

TEST(MEnergyBoost, TheLapTotalRefusesTheSegmentAfterItRunsOut) {
  EnergyTestLap lap(40, {{1, EnergyCode{kBoost, 50}}});
  lap.energy().SetBoostDuration(30);
  lap.energy().Refresh();
  lap.model->InitEnergyManagement();
  auto table = lap.Table();
  lap.DriveForward(table, 0.5);
  for (int32_t s = 1; s <= 20; ++s) EXPECT_EQ(EnergyTestLap::Row(table, s)[ch::EFBS], 5) << s;
  EXPECT_EQ(lap.model->SegmentState(21).DenialReason, velmora::eBoostDenialTotalTime);
  EXPECT_LT(EnergyTestLap::Row(table, 21)[ch::EFBS], 5);
  // Physics: never more boost than the lap allows.
  EXPECT_LE(BoostTime(lap, table, 40), 10 + 1e-9);
}

TEST(MEnergyBoost, ActivationsCountOnlyOnsetsThatBoosted) {
  // Three onsets of 1 s boost (segments of 0.5 s), two activations per lap.
  const auto codes = Boosts({{3, 5}, {13, 15}, {23, 25}});
  {
    EnergyTestLap lap(40, codes);
    lap.energy().SetBoostActivations(2);
    lap.energy().Refresh();
    lap.model->InitEnergyManagement();
    auto table = lap.Table();
    lap.DriveForward(table, 0.5);
    EXPECT_EQ(EnergyTestLap::Row(table, 3)[ch::EFBS], 5);
    EXPECT_EQ(EnergyTestLap::Row(table, 13)[ch::EFBS], 5);
    EXPECT_LT(EnergyTestLap::Row(table, 23)[ch::EFBS], 5);
    EXPECT_EQ(lap.model->SegmentState(23).DenialReason, velmora::eBoostDenialActivations);
  }
  {
    // The first onset finds the store at its minimum: the third onset may still boost.
    EnergyTestLap lap(40, codes);
    lap.energy().SetBoostActivations(2);
    lap.energy().Refresh();
    lap.model->InitEnergyManagement();
    auto table = lap.Table();
    for (int32_t s = 1; s <= 40; ++s) {
      SegmentEnergyState r;
      lap.model->PrepareAccelerateSegment(s, table, r);
      lap.WriteRecord(table, s, r, 1, 0.5);
      EnergyTestLap::Row(table, s)[ch::ESOE] = s == 2 ? lap.energy().MinStoredEnergy() : 2e6;
    }
    EXPECT_EQ(lap.model->SegmentState(3).DenialReason, velmora::eBoostDenialStoredEnergy);
    EXPECT_EQ(EnergyTestLap::Row(table, 13)[ch::EFBS], 5);
    EXPECT_EQ(EnergyTestLap::Row(table, 23)[ch::EFBS], 5);
  }
}

TEST(MEnergyBoost, GrantedBoostRunsNoLongerThanItsDurationAndRespectsTheInterval) {
  // Onsets 3 segments apart with a 2 s interval: the second onset comes too early.
  EnergyTestLap lap(40, Boosts({{3, 9}, {11, 16}, {30, 36}}));
  lap.energy().SetBoostInterval(2);
  lap.energy().Refresh();
  lap.model->InitEnergyManagement();
  auto table = lap.Table();
  lap.DriveForward(table, 0.25);
  auto boosting = [&](int32_t s) { return EnergyTestLap::Row(table, s)[ch::EFBS] >= 5; };
  // 1 s of 0.25 s segments: four boosting segments from the onset, then timed out.
  for (int32_t s = 3; s <= 6; ++s) EXPECT_TRUE(boosting(s)) << s;
  EXPECT_FALSE(boosting(7));
  EXPECT_EQ(lap.model->SegmentState(7).DenialReason, velmora::eBoostDenialTimedOut);
  // Segment 11 lies 1 s after the boost ended.
  EXPECT_FALSE(boosting(11));
  EXPECT_EQ(lap.model->SegmentState(11).DenialReason, velmora::eBoostDenialInterval);
  for (int32_t s = 30; s <= 33; ++s) EXPECT_TRUE(boosting(s)) << s;
  // Physics along the lap: every run of boosting segments within the duration, runs apart by the interval.
  double run = 0, gap = 1e9;
  for (int32_t s = 1; s <= 40; ++s) {
    const double t = EnergyTestLap::Row(table, s)[ch::QTI];
    if (boosting(s)) {
      if (run == 0) {
        EXPECT_GE(gap, 2 - 1e-9) << s;
      }
      run += t;
      EXPECT_LE(run, 1 + 1e-9) << s;
      gap = 0;
    } else {
      run = 0;
      gap += t;
    }
  }
}

TEST(MEnergyBoost, TimingChecks) {
  EnergyTestLap lap(8, Boosts({{3, 4}}));
  lap.energy().SetBoostInterval(2);
  lap.energy().SetBoostDuration(3);
  lap.energy().Refresh();
  lap.model->InitEnergyManagement();
  ASSERT_EQ(lap.model->BoostSegmentCount(), 1);
  {
    // A carried boost that has not begun waits for the interval, keeping its time.
    Decision d(4, false, 3, 1);
    EXPECT_FALSE(lap.model->CheckBoostTiming(d.context, d.record, d.denial));
    EXPECT_EQ(d.denial, velmora::eBoostDenialInterval);
    EXPECT_EQ(d.record.BoostTimeLeft, 3);
    EXPECT_EQ(d.record.ActiveFunctions, kBoost);
  }
  {
    // An onset with time left: the full duration again (with one boost segment, even after a short interval).
    Decision d(3, true, 1.2, 0.5);
    EXPECT_TRUE(lap.model->CheckBoostTiming(d.context, d.record, d.denial));
    EXPECT_EQ(d.record.BoostTimeLeft, 3);
  }
  {
    // An onset without time left too early, without waiting: ended and refused.
    Decision d(3, true, 0, 0.5);
    EXPECT_FALSE(lap.model->CheckBoostTiming(d.context, d.record, d.denial));
    EXPECT_EQ(d.denial, velmora::eBoostDenialInterval);
    EXPECT_EQ(d.record.ActiveFunctions & kBoost, 0);
    EXPECT_EQ(d.context.stopSegment, 3);
  }
  // With two boost segments a short interval keeps the time left as it was.
  EnergyTestLap two(8, Boosts({{3, 4}, {6, 7}}));
  two.energy().SetBoostInterval(2);
  two.energy().SetBoostDuration(3);
  two.energy().Refresh();
  two.model->InitEnergyManagement();
  Decision d(3, true, 1.2, 0.5);
  EXPECT_TRUE(two.model->CheckBoostTiming(d.context, d.record, d.denial));
  EXPECT_EQ(d.record.BoostTimeLeft, 1.2);
}

TEST(MEnergyBoost, DemandsAreLimitedOrRefused) {
  struct Case {
    int32_t type;
    double demand;
    bool granted;
    double after;
  };
  const Case cases[] = {
      {1, 150000, true, 120000},  // power limited to the maximum
      {0, 150, true, 100},        // torque limited to the maximum
      {0, 0, false, 0},           // nothing demanded
      {2, 0, false, 0},           // map 0 of none
  };
  for (const Case& c : cases) {
    EnergyTestLap lap(8, Boosts({{3, 5}}));
    lap.track().SetBoostDemandType(c.type);
    lap.model->InitEnergyManagement();
    Decision d(3, true, 0, 5, c.demand);
    EXPECT_EQ(lap.model->CheckBoostTiming(d.context, d.record, d.denial), c.granted) << c.type << " " << c.demand;
    EXPECT_EQ(d.denial, c.granted ? 0 : velmora::eBoostDenialInvalid);
    EXPECT_EQ(d.record.BoostDemand, c.after);
  }
}

TEST(MEnergyBoost, StoredEnergyAtTheMinimumRefuses) {
  EnergyTestLap lap(8, Boosts({{3, 5}}));
  lap.model->InitEnergyManagement();
  auto table = lap.Table();
  EnergyTestLap::Row(table, 2)[ch::ESOE] = lap.energy().MinStoredEnergy();
  Decision d(3, true, 0, 5);
  EXPECT_FALSE(lap.model->CheckBoostStart(table, d.context, d.record, d.denial));
  EXPECT_EQ(d.denial, velmora::eBoostDenialStoredEnergy);
  EXPECT_EQ(d.context.stopSegment, 0);
  // A recheck after a stop on stored energy cannot reprocess; after a stop at the segment it checks again.
  EXPECT_FALSE(lap.model->RecheckBoost(0.5, d.context, d.record, d.denial));
  EXPECT_EQ(d.denial, velmora::eBoostDenialNoReprocessing);
  Decision again(3, true, 0, 5);
  again.context.stopSegment = 3;
  EXPECT_TRUE(lap.model->RecheckBoost(0.5, again.context, again.record, again.denial));
  EXPECT_EQ(again.context.decisionTime, 0.5);
  EnergyTestLap::Row(table, 2)[ch::ESOE] = lap.energy().MinStoredEnergy() + 1;
  Decision above(3, true, 0, 5);
  EXPECT_TRUE(lap.model->CheckBoostStart(table, above.context, above.record, above.denial));
}

TEST(MEnergyBoost, RefreshRedecidesOnlyTheSegmentLastPreparedForward) {
  EnergyTestLap lap(40, {{1, EnergyCode{kBoost, 50}}});
  lap.energy().SetBoostDuration(30);
  lap.energy().Refresh();
  lap.model->InitEnergyManagement();
  auto table = lap.Table();
  lap.DriveForward(table, 0.5, 2e6, 19);
  SegmentEnergyState r;
  lap.model->PrepareAccelerateSegment(20, table, r);
  ASSERT_EQ(r.BoostStatus, 5);
  ASSERT_EQ(lap.model->DecisionContext().decisionTime, 0.5);
  // The same time: nothing happens.
  SegmentEnergyState same = r;
  same.BoostTorque = 12;
  lap.model->RefreshSegmentEnergyFunction(20, 0.5, same);
  EXPECT_EQ(same.BoostTorque, 12);
  // Another segment: nothing happens.
  lap.model->RefreshSegmentEnergyFunction(19, 0.7, same);
  EXPECT_EQ(same.BoostTorque, 12);
  // A longer previous segment uses the lap total up (9.5 s left before segment 19).
  lap.model->RefreshSegmentEnergyFunction(20, 9.6, same);
  EXPECT_EQ(same.BoostTorque, 0);
  EXPECT_EQ(same.DenialReason, velmora::eBoostDenialTotalTime);
  EXPECT_EQ(lap.model->SegmentState(20).DenialReason, velmora::eBoostDenialTotalTime);
  // After a braking preparation no refresh happens.
  SegmentEnergyState braking;
  lap.model->PrepareBrakeSegment(20, braking);
  SegmentEnergyState untouched = r;
  untouched.BoostTorque = 12;
  lap.model->RefreshSegmentEnergyFunction(20, 0.2, untouched);
  EXPECT_EQ(untouched.BoostTorque, 12);
}

TEST(MEnergyBoost, RowsReSolvedBehindTheSegmentCountInTheLapTotal) {
  // The running lap total must follow rows rewritten after they were first decided.
  EnergyTestLap lap(40, {{1, EnergyCode{kBoost, 50}}});
  lap.energy().SetBoostDuration(30);
  lap.energy().Refresh();
  lap.model->InitEnergyManagement();
  auto table = lap.Table();
  lap.DriveForward(table, 0.5, 2e6, 10);
  // Segments 5 to 10 are solved again by braking back, each twice as long and still boosting.
  for (int32_t s = 10; s >= 5; --s) {
    SegmentEnergyState r;
    lap.model->PrepareBrakeSegment(s, r);
    EnergyTestLap::Row(table, s)[ch::QTI] = 1.0;
  }
  // 4 x 0.5 + 6 x 1 = 8 s used: segment 11 boosts, and 15 is the first refused.
  for (int32_t s = 11; s <= 20; ++s) {
    SegmentEnergyState r;
    lap.model->PrepareAccelerateSegment(s, table, r);
    lap.WriteRecord(table, s, r, 1, 0.5);
    EnergyTestLap::Row(table, s)[ch::ESOE] = 2e6;
  }
  for (int32_t s = 11; s <= 14; ++s) EXPECT_EQ(EnergyTestLap::Row(table, s)[ch::EFBS], 5) << s;
  EXPECT_EQ(lap.model->SegmentState(15).DenialReason, velmora::eBoostDenialTotalTime);
  EXPECT_LE(BoostTime(lap, table, 40), 10 + 1e-9);
}

TEST(MEnergyBoost, ProtectedStretchesAndRestartRequests) {
  EnergyTestLap lap(20, Boosts({{3, 6}, {12, 15}}));
  RestartRecorder link;
  lap.model->SetLapLink(&link);
  lap.model->InitEnergyManagement();
  auto table = lap.Table();
  // A pass that began at segment 8 with a corner: the stretch from 17 lies before it.
  SegmentEnergyState start;
  lap.model->PrepareCornerSegment(8, start);
  ASSERT_EQ(lap.model->LapStartSegment(), 8);
  for (int32_t s = 8; s <= 14; ++s) {
    SegmentEnergyState r = lap.model->SegmentState(s);
    r.BoostTimeLeft = 0.5;
    lap.WriteRecord(table, s, r, s == 8 ? 3 : 1, 0.5);
  }
  // The unsolved rows from 17 round to 7 hold times of an earlier pass.
  for (int32_t s : {17, 18, 19, 20, 1, 2, 3, 4, 5, 6, 7}) EnergyTestLap::Row(table, s)[ch::QTI] = 0.25;
  EnergyTestLap::Row(table, 17)[ch::EFBI] = 1;
  EXPECT_TRUE(lap.model->RequestBoostRestart(17, 12, 2, table, true, "gaining required boost interval time"));
  ASSERT_EQ(link.requests.size(), 1u);
  EXPECT_EQ(link.requests[0].segment, 12);
  EXPECT_EQ(link.requests[0].restart, 9);  // after the lap start segment solved at the corner
  // The stretch 17 .. 11 crosses the start line.
  EXPECT_TRUE(lap.model->IsSegmentProtected(18, 1));
  EXPECT_TRUE(lap.model->IsSegmentProtected(2, 1));
  EXPECT_TRUE(lap.model->IsSegmentProtected(11, 1));
  EXPECT_FALSE(lap.model->IsSegmentProtected(12, 1));
  EXPECT_FALSE(lap.model->IsSegmentProtected(16, 1));
  EXPECT_FALSE(lap.model->IsSegmentProtected(2, 2));
  // The clocks are carried from 17 to the segment before the restart point, 8.
  EXPECT_DOUBLE_EQ(EnergyTestLap::Row(table, 8)[ch::EFBI], 1 + 11 * 0.25);
  // The same stretch again: a higher level raises it without a restart, a lower one is refused.
  EXPECT_TRUE(lap.model->RequestBoostRestart(17, 12, 3, table, true, "again"));
  EXPECT_FALSE(lap.model->RequestBoostRestart(17, 12, 3, table, true, "again"));
  EXPECT_EQ(link.requests.size(), 1u);
  EXPECT_EQ(lap.model->ProtectedStretchCount(), 1);
  EXPECT_EQ(lap.model->Stretch(0).level, 3);
  // A stretch from 12 to 19 whose restart point (9, after the lap start 8) lies past the start line
  // in lap order: the clocks stop at the stretch's end, which comes first, not at segment 8.
  for (int32_t s = 12; s <= 19; ++s) {
    EnergyTestLap::Row(table, s)[ch::QSEN] = 0;
    EnergyTestLap::Row(table, s)[ch::QTI] = 0.25;
    EnergyTestLap::Row(table, s)[ch::EFBI] = -1;
  }
  EnergyTestLap::Row(table, 12)[ch::EFBI] = 0;
  EnergyTestLap::Row(table, 8)[ch::EFBI] = -1;
  EXPECT_TRUE(lap.model->RequestBoostRestart(12, 20, 1, table, true, "gaining some extra boost interval time"));
  EXPECT_EQ(link.requests.back().restart, 9);
  EXPECT_DOUBLE_EQ(EnergyTestLap::Row(table, 19)[ch::EFBI], 7 * 0.25);
  EXPECT_EQ(EnergyTestLap::Row(table, 8)[ch::EFBI], -1);
  // At most 16 stretches.
  for (int32_t i = 0; i < 14; ++i) EXPECT_TRUE(lap.model->RequestBoostRestart(1 + i, 18, 1, table, false, ""));
  EXPECT_FALSE(lap.model->RequestBoostRestart(1, 5, 9, table, false, ""));
}

TEST(MEnergyBoost, PriorityRepairSuppressesAnEarlierLowerBoost) {
  // A level-0 boost at 3 and a priority-2 boost at 12; one activation per lap.
  std::vector<std::pair<int32_t, EnergyCode>> codes = Boosts({{3, 6}});
  codes.push_back({11, EnergyCode{velmora::eEnergyFunctionPriority, 2}});
  codes.push_back({12, EnergyCode{kBoost, 60}});
  codes.push_back({14, EnergyCode{1000, 0}});
  EnergyTestLap lap(20, codes);
  lap.energy().SetBoostActivations(1);
  lap.energy().Refresh();
  RestartRecorder link;
  lap.model->SetLapLink(&link);
  lap.model->InitEnergyManagement();
  ASSERT_EQ(lap.model->SegmentState(12).BoostLevel, 2);
  auto table = lap.Table();
  lap.DriveForward(table, 0.5, 2e6, 12);
  ASSERT_EQ(EnergyTestLap::Row(table, 3)[ch::EFBS], 5);
  ASSERT_EQ(link.requests.size(), 1u);
  EXPECT_EQ(link.requests[0].segment, 12);
  EXPECT_EQ(link.requests[0].restart, 3);
  EXPECT_EQ(link.requests[0].reason, "suppressing a complete boost activation");
  EXPECT_TRUE(lap.model->IsSegmentProtected(3, 0));
  EXPECT_TRUE(lap.model->IsSegmentProtected(11, 0));
  // After the restart the lower boost is refused in the protected stretch, and the priority boost runs.
  lap.model->RestoreSegmentStates(3, 13);
  for (int32_t s = 3; s <= 12; ++s) EnergyTestLap::Row(table, s)[ch::QSEN] = 0;
  for (int32_t s = 3; s <= 13; ++s) {
    SegmentEnergyState r;
    lap.model->PrepareAccelerateSegment(s, table, r);
    lap.WriteRecord(table, s, r, 1, 0.5);
    EnergyTestLap::Row(table, s)[ch::ESOE] = 2e6;
  }
  EXPECT_EQ(lap.model->SegmentState(3).DenialReason, velmora::eBoostDenialHigherPriority);
  EXPECT_EQ(EnergyTestLap::Row(table, 12)[ch::EFBS], 5);
  EXPECT_EQ(link.requests.size(), 1u);
}
