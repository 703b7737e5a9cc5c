// Energy management's segment records: building a record from the track's code and the record
// before it, ending a boost, the record queries, the set-up of a lap's records with their untouched
// copy, restoring them across the start line, and the powertrain reading its demand types from here.
#include <gtest/gtest.h>

#include <cmath>

#include "MEnergyTestLap.h"
#include "solver/MPowertrain.h"

using testing_support::EnergyCode;
using testing_support::EnergyTestLap;
using velmora::MEnergy;
using velmora::SegmentEnergyState;
namespace ch = velmora::ch;

namespace {

constexpr int32_t kBoost = velmora::eEnergyFunctionBoost;
constexpr int32_t kLift = velmora::eEnergyFunctionLift;
constexpr int32_t kRegen = velmora::eEnergyFunctionRegen;
constexpr int32_t kPriority = velmora::eEnergyFunctionPriority;

// Fields without a parameter, such as BoostTimeLeft and MotorMap, keep the struct's own defaults,
// so a test that depends on a clock or a motor result sets it on the returned record.
SegmentEnergyState Record(int32_t active, double boost = 0, double lift = 0, double regen = 0, double level = 0,
                          int32_t status = 0) {
  SegmentEnergyState r;
  r.ActiveFunctions = active;
  r.BoostDemand = boost;
  r.LiftOffDemand = lift;
  r.RegenDemand = regen;
  r.BoostLevel = level;
  r.BoostStatus = status;
  return r;
}

}  // namespace

TEST(MEnergyRecords, ApplyBuildsEachFunctionFromTheCodeAndThePreviousRecord) {
  // One code applied to one previous record. The data value becomes the demand or level of
  // whatever the code switches on, and the fields from active to status are what the new record
  // must hold.
  struct Case {
    const char* what;
    int32_t type;
    int32_t code;
    double data;
    SegmentEnergyState previous;
    int32_t active;
    double boost, lift, regen, level;
    int32_t status;
  };
  // The thousands of a code switch functions off and the remainder switches them on. Code 1001
  // therefore ends the carried boost of 50 and starts one of 80 at the same segment. A boost
  // carried on gets status 2 even when the previous record had 5, and one switched off without a
  // successor gets 0. A priority level waits as a negative number, -3, until the next boost turns
  // it into 3.
  const Case cases[] = {
      {"code 0 carries everything", velmora::ePowertrainAllElectric, 0, 7, Record(kBoost | kLift, 50, 20, 0, 2, 5),
       kBoost | kLift, 50, 20, 0, 2, 2},
      {"boost off and on at one segment takes the new demand", velmora::ePowertrainBoostThroughEngine, 1001, 80,
       Record(kBoost, 50, 0, 0, 0, 5), kBoost, 80, 0, 0, 0, 2},
      {"boost off ends it", velmora::ePowertrainBoostThroughEngine, 1000, 0, Record(kBoost, 50, 0, 0, 0, 2), 0, 0, 0,
       0, 0, 0},
      {"lift-off needs the all-electric car", velmora::ePowertrainBoostThroughEngine, 2, 30, Record(0), 0, 0, 0, 0, 0,
       0},
      {"nor is a carried one switched off elsewhere", velmora::ePowertrainBoostThroughEngine, 4000, 0,
       Record(kBoost, 10), kBoost, 10, 0, 0, 0, 2},
      {"boost with regeneration drops a carried lift-off", velmora::ePowertrainAllElectric, kBoost | kRegen, 60,
       Record(kLift, 0, 25), kBoost | kRegen, 60, 0, 60, 0, 2},
      {"regeneration drops a carried lift-off", velmora::ePowertrainAllElectric, kRegen, -40, Record(kLift, 0, 25),
       kRegen, 0, 0, -40, 0, 0},
      {"priority ends a carried boost and pends its level", velmora::ePowertrainBoostThroughEngine, kPriority, 3,
       Record(kBoost, 50, 0, 0, 0, 2), kPriority, 0, 0, 0, -3, 2},
      {"the next boost takes the pending level", velmora::ePowertrainBoostThroughEngine, kBoost, 70,
       Record(kPriority, 0, 0, 0, -3), kBoost, 70, 0, 0, 3, 2},
  };
  for (const Case& c : cases) {
    // The code sits at segment 3 but the previous record is handed in directly, so each case
    // controls what is carried without a code at segment 2.
    EnergyTestLap lap(8, {{3, EnergyCode{c.code, c.data}}}, c.type);
    SegmentEnergyState r;
    lap.model->ApplySegmentEnergyFunction(3, c.previous, r);
    EXPECT_EQ(r.ActiveFunctions, c.active) << c.what;
    EXPECT_EQ(r.BoostDemand, c.boost) << c.what;
    EXPECT_EQ(r.LiftOffDemand, c.lift) << c.what;
    EXPECT_EQ(r.RegenDemand, c.regen) << c.what;
    EXPECT_EQ(r.BoostLevel, c.level) << c.what;
    EXPECT_EQ(r.BoostStatus, c.status) << c.what;
    EXPECT_EQ(r.BoostTimeLeft, 0) << c.what;  // clocks are not carried here
    EXPECT_EQ(r.MotorMap, -1) << c.what;
  }
}

TEST(MEnergyRecords, ConventionalCarBuildsEmptyRecords) {
  EnergyTestLap lap(8, {{1, EnergyCode{1, 50}}}, velmora::ePowertrainConventional);
  SegmentEnergyState r;
  // A stale demand in the output record: the 0 expected below proves that it is overwritten even
  // when the car has no electric functions, and that the boost of 50 in the previous record is not
  // carried.
  r.BoostDemand = 9;
  lap.model->ApplySegmentEnergyFunction(1, Record(kBoost, 50, 0, 0, 0, 5), r);
  EXPECT_EQ(r.ActiveFunctions, 0);
  EXPECT_EQ(r.BoostDemand, 0);
  EXPECT_EQ(r.BoostStatus, 0);
  EXPECT_EQ(r.DenialReason, -1);
}

// Ending a boost either holds it for later or cancels it. Holding needs time left, no request to
// clear, and a permission that fits: waiting for a boost not yet started, splitting for one partly
// used or without its boost bit. With a duration of 1 s, 1.0 left means unstarted and 0.4 left
// means 0.6 s used.
TEST(MEnergyRecords, EndBoostHoldsOnlyWhatMayWaitOrSplit) {
  struct Case {
    bool wait, split, clear;
    int32_t active;
    double timeLeft;
    int32_t status;
    bool held;
    int32_t statusAfter;
  };
  // Duration 1 s.
  const Case cases[] = {
      {true, false, false, kBoost, 1.0, 5, true, 3},    // unstarted and may wait
      {false, true, false, kBoost, 1.0, 5, false, 2},   // split needs time used or no boost bit
      {false, true, false, kBoost, 0.4, 5, true, 3},    // part used: split
      {false, true, false, 0, 0.4, 0, true, 1},         // no boost bit: split, held for later
      {true, true, true, kBoost, 0.4, 5, false, 2},     // clearing the demand always cancels
      {true, true, false, kBoost, 0.0, 5, false, 2},    // nothing left to hold
  };
  for (const Case& c : cases) {
    EnergyTestLap lap(8);
    lap.energy().SetBoostActivationCanWait(c.wait);
    lap.energy().SetBoostDurationCanSplit(c.split);
    SegmentEnergyState r = Record(c.active, 40, 0, 0, 2, c.status);
    r.BoostTimeLeft = c.timeLeft;
    r.BoostTorque = 33;
    // The motor torque goes to zero whether the boost is held or not. Status afterwards tells the
    // outcomes apart: 3 for a held boost with its bit set, 1 for one held without the bit, 2 for a
    // cancelled one.
    lap.model->EndBoost(r, c.clear);
    EXPECT_EQ(r.BoostTorque, 0);
    EXPECT_EQ(r.BoostStatus, c.statusAfter);
    // Holding never sets the bit: a record that came in without it is held by its remaining time
    // alone.
    EXPECT_EQ((r.ActiveFunctions & kBoost) != 0, c.held && (c.active & kBoost) != 0);
    EXPECT_EQ(r.BoostTimeLeft, c.held ? c.timeLeft : 0);
    // Demand and level go only when clearing is asked for. A boost cancelled for any other reason
    // keeps both, here 40 and 2, while its time drops to 0.
    EXPECT_EQ(r.BoostDemand, c.clear ? 0 : 40);
    EXPECT_EQ(r.BoostLevel, c.clear ? 0 : 2);
  }
}

TEST(MEnergyRecords, QueriesAndTexts) {
  EnergyTestLap lap(8);
  EXPECT_EQ(MEnergy::BoostDenialText(5), "total boost time exceeded");
  EXPECT_EQ(MEnergy::BoostDenialText(0), "logic error");
  EXPECT_EQ(MEnergy::BoostDenialText(10), "reason unknown");
  EXPECT_EQ(MEnergy::BoostDenialText(-1), "reason unknown");
  // The second argument is the regeneration demand type, and it decides which sign counts. A
  // demand of 500 is active under type 1 but not under type 2, the torque type, where recovery is
  // negative, as with -50. The function bit must be set as well.
  EXPECT_TRUE(MEnergy::IsRegenActive(Record(kRegen, 0, 0, 500), 1));
  EXPECT_FALSE(MEnergy::IsRegenActive(Record(kRegen, 0, 0, 500), 2));
  EXPECT_TRUE(MEnergy::IsRegenActive(Record(kRegen, 0, 0, -50), 2));
  EXPECT_FALSE(MEnergy::IsRegenActive(Record(0, 0, 0, -50), 2));
  // Boosting takes three things together: the boost bit, a demand other than zero and status 5. A
  // held boost, status 3, has the first two and still does not count.
  EXPECT_TRUE(MEnergy::IsBoosting(Record(kBoost, 10, 0, 0, 0, 5)));
  EXPECT_FALSE(MEnergy::IsBoosting(Record(kBoost, 10, 0, 0, 0, 3)));
  EXPECT_FALSE(MEnergy::IsBoosting(Record(kBoost, 0, 0, 0, 0, 5)));
  SegmentEnergyState r = Record(kBoost, 10);
  // Onset means that the whole duration, 1 s here, is still left; at 0.5 s the boost is already
  // under way. The status of 0 in this record does not matter.
  r.BoostTimeLeft = 1;
  EXPECT_TRUE(lap.model->IsBoostAtOnset(r));
  r.BoostTimeLeft = 0.5;
  EXPECT_FALSE(lap.model->IsBoostAtOnset(r));
}

TEST(MEnergyRecords, BoostValuesInTheResultsFollowTheDemandType) {
  EnergyTestLap lap(8);
  // The type has to be set before InitEnergyManagement, which fixes it for the calls that follow.
  // Type 1 sends the demand to EFBP and leaves EFBT at zero.
  lap.track().SetBoostDemandType(1);
  lap.model->InitEnergyManagement();
  auto table = lap.Table();
  double* row = EnergyTestLap::Row(table, 4);
  lap.model->StoreBoostDemand(4, 90000, table);
  EXPECT_EQ(row[ch::EFBP], 90000);
  EXPECT_EQ(row[ch::EFBT], 0);
  row[ch::EFBD] = 0.5;
  row[ch::EFBS] = 5;
  // A second function beside boost shows that clearing takes out the boost bit alone. Status goes
  // from 5 to 2, the same value EndBoost gives a cancelled boost.
  row[ch::EFUN] = kBoost | kPriority;
  lap.model->ClearBoostInResults(4, table);
  EXPECT_EQ(row[ch::EFBD], 0);
  EXPECT_EQ(row[ch::EFBS], 2);
  EXPECT_EQ(row[ch::EFUN], kPriority);
  EXPECT_EQ(row[ch::EFBP], 0);
}

TEST(MEnergySetUp, FunctionsInForceAtTheLapEndCarryAcrossTheStartLine) {
  // Boost switched on at the last segment only: after the second sweep segment 1 carries it.
  EnergyTestLap lap(12, {{12, EnergyCode{kBoost, 55}}, {6, EnergyCode{kRegen * 1000, 0}}});
  // The first sweep begins with nothing in force, so only segment 12 ends with the boost. The
  // second starts from that record and carries 55 through segments 1 to 11. The code at segment 6
  // switches off regeneration only, so it does not interrupt the boost.
  lap.model->InitEnergyManagement();
  for (int32_t s = 1; s <= 12; ++s) {
    EXPECT_EQ(lap.model->SegmentState(s).ActiveFunctions, kBoost) << s;
    EXPECT_EQ(lap.model->SegmentState(s).BoostDemand, 55) << s;
    EXPECT_EQ(lap.model->InitialSegmentState(s).BoostDemand, 55) << s;
  }
  EXPECT_EQ(lap.model->BoostSegmentCount(), 12);
  EXPECT_EQ(lap.model->LapStartSegment(), -1);
  EXPECT_EQ(lap.model->IntervalSeed(), -1);
}

// The stored energy is the initial charge times the full store, with the charge taken as 0.25 at
// least. A charge of 0.5 gives 2e6, so the full store is 4e6; a charge of 0.1 would give 0.4e6 and
// is raised to 1e6.
TEST(MEnergySetUp, CornerStoredEnergyIsAQuarterStoreAtLeast) {
  EnergyTestLap lap(8);
  lap.energy().SetStoredChargeInitial(0.1);
  lap.energy().Refresh();
  lap.model->InitEnergyManagement();
  EXPECT_DOUBLE_EQ(lap.model->CornerStoredEnergy(), 1e6);
  lap.energy().SetStoredChargeInitial(0.5);
  lap.energy().Refresh();
  lap.model->InitEnergyManagement();
  EXPECT_DOUBLE_EQ(lap.model->CornerStoredEnergy(), 2e6);
}

TEST(MEnergySetUp, RestoreWalksInLapOrderAcrossTheStartLine) {
  EnergyTestLap lap(12, {{2, EnergyCode{kBoost, 40}}, {5, EnergyCode{1000, 0}}});
  lap.model->InitEnergyManagement();
  // The set-up demands on this lap are 0 or 40, so -7 can only survive in a record that was not
  // restored. The mark goes into the working record and leaves the untouched copy alone.
  auto mark = [&](int32_t s) { lap.model->SegmentState(s).BoostDemand = -7; };
  auto restored = [&](int32_t s) { return lap.model->SegmentState(s).BoostDemand != -7; };
  for (int32_t s = 1; s <= 12; ++s) mark(s);
  // A stretch from 10 past the start up to (not including) 3.
  lap.model->RestoreSegmentStates(10, 3);
  // The walk covers 10, 11, 12, 1 and 2. The end segment is excluded, so 3 still holds the mark.
  for (int32_t s = 1; s <= 12; ++s) EXPECT_EQ(restored(s), s >= 10 || s <= 2) << s;
  EXPECT_EQ(lap.model->SegmentState(2).BoostDemand, 40);
  // Equal ends: the whole lap.
  for (int32_t s = 1; s <= 12; ++s) mark(s);
  // With an excluded end, equal ends could also be read as an empty stretch; the rule is that they
  // mean all 12 segments.
  lap.model->RestoreSegmentStates(7, 7);
  for (int32_t s = 1; s <= 12; ++s) EXPECT_TRUE(restored(s)) << s;
}

TEST(MEnergySetUp, ReadingARecordBackFromARow) {
  EnergyTestLap lap(8);
  lap.track().SetUseRegenTorqueDemand(true);
  lap.model->InitEnergyManagement();
  auto table = lap.Table();
  SegmentEnergyState written = Record(kBoost | kRegen, 45, 0, -30, 2, 5);
  written.MotorControl = 3;
  written.BoostTimeLeft = 0.7;
  written.TimeSinceBoost = 4;
  written.BoostTorque = 44;
  written.MotorMap = 1;
  written.MotorTorque = 12;
  lap.WriteRecord(table, 5, written, 1, 0.5);
  SegmentEnergyState r;
  // These two values are set beforehand because reading a row must leave them as they are: they
  // are still 9 and 6 afterwards, so a caller has to fill them itself.
  r.FunctionsOn = 9;
  r.DenialReason = 6;
  // With the last argument false the motor's results in the row are passed over: the torque of 44
  // and map 1 written above do not appear, while demands, clocks and status do. The second read,
  // with true, brings them in.
  lap.model->ReadSegmentEnergyState(5, table, r, false);
  EXPECT_EQ(r.ActiveFunctions, kBoost | kRegen);
  EXPECT_EQ(r.BoostDemand, 45);
  EXPECT_EQ(r.RegenDemand, -30);
  EXPECT_EQ(r.MotorControl, 3);
  EXPECT_EQ(r.BoostTimeLeft, 0.7);
  EXPECT_EQ(r.TimeSinceBoost, 4);
  EXPECT_EQ(r.BoostStatus, 5);
  EXPECT_EQ(r.BoostTorque, 0);
  EXPECT_EQ(r.MotorMap, -1);
  EXPECT_EQ(r.FunctionsOn, 9);
  EXPECT_EQ(r.DenialReason, 6);
  lap.model->ReadSegmentEnergyState(5, table, r, true);
  EXPECT_EQ(r.BoostTorque, 44);
  EXPECT_EQ(r.MotorMap, 1);
  EXPECT_EQ(r.MotorTorque, 12);
}

TEST(MEnergySetUp, PowertrainTakesTheDemandTypesFromEnergyManagement) {
  EnergyTestLap lap(8);
  velmora::MPowertrain powertrain(lap.engine.Run(), *lap.event);
  // The powertrain must be attached before InitEnergyManagement runs, since that call hands over
  // the demand types. The torque setting for regeneration arrives as type 2.
  lap.model->AttachPowertrain(powertrain);
  lap.track().SetBoostDemandType(2);
  lap.track().SetUseRegenTorqueDemand(true);
  lap.model->InitEnergyManagement();
  EXPECT_EQ(powertrain.DemandTypes().boost, 2);
  EXPECT_EQ(powertrain.DemandTypes().regen, 2);
  // A later preparation of the powertrain keeps the types energy management fixed.
  lap.track().SetBoostDemandType(0);
  powertrain.InitPowertrain();
  EXPECT_EQ(powertrain.DemandTypes().boost, 2);
}

TEST(MEnergySetUp, RecordsAreRebuiltFromABoostOnsetOrTheCornerApexBehindTheStart) {
  {
    // All straight, no boost onset: after a full walk, the segment after the start segment.
    EnergyTestLap lap(12);
    // The walk goes backwards from 5 over 4 to 1, then 12 down to 6. Finding nothing, it stops at
    // the last segment it can reach before coming round to 5 again.
    EXPECT_EQ(lap.model->FindEnergyRestartSegment(5), 6);
  }
  {
    EnergyTestLap lap(12, {{9, EnergyCode{kBoost, 30}}});
    // The boost stays in force all round the lap, yet only the segment that switches it on ends
    // the walk: 4 to 1, then 12, 11, 10 and 9.
    EXPECT_EQ(lap.model->FindEnergyRestartSegment(5), 9);  // across the start line
  }
  {
    // The stadium circuit: a start on the straight after the first bend goes back to that bend's
    // entry, where its constant curvature first peaks.
    EnergyTestLap lap(8);
    testing_support::event_files::BuildCircuit(lap.track(), 80);
    lap.track().Refresh();
    const velmora::Track& t = lap.track();
    int32_t entry = -1, exit = -1;
    for (int32_t s = 1; s <= t.SegmentCount(); ++s) {
      // A bend is a segment at or above the corner curvature in either direction. The entry is the
      // first such segment behind a straight one, and the exit is the first straight segment after
      // it.
      const bool bend = std::fabs(t.SegmentInvRadius(s)) >= MEnergy::kCornerCurvature;
      const bool bendBefore = std::fabs(t.SegmentInvRadius(t.PreviousSegment(s))) >= MEnergy::kCornerCurvature;
      if (bend && !bendBefore && entry < 0) entry = s;
      if (!bend && bendBefore && entry > 0 && exit < 0) exit = s;
    }
    ASSERT_GT(entry, 1);
    ASSERT_GT(exit, entry);
    EXPECT_EQ(lap.model->FindEnergyRestartSegment(exit + 2), entry);
    // A constant-radius bend has no single highest point, so a segment whose neighbours are just
    // as curved has to count as a peak.
    EXPECT_TRUE(lap.model->IsCurvaturePeak(entry + 1));
    // Started inside the bend: back through it and the straight before it, to the other bend's entry.
    const int32_t other = lap.model->FindEnergyRestartSegment(entry + 3);
    EXPECT_NE(other, entry);
    EXPECT_GE(std::fabs(t.SegmentInvRadius(other)), MEnergy::kCornerCurvature);
    // A curved segment with a straight one before it is a bend's entry, and since it is not the
    // first bend's it must be the other's.
    EXPECT_LT(std::fabs(t.SegmentInvRadius(t.PreviousSegment(other))), MEnergy::kCornerCurvature);
  }
}

TEST(MEnergySetUp, APassStartRebuildsTheRecordsFromTheLastForwardSegment) {
  EnergyTestLap lap(12, {{2, EnergyCode{kBoost, 40}}, {9, EnergyCode{1000, 0}}});
  lap.model->InitEnergyManagement();
  auto table = lap.Table();
  // Segments 1 to 4 solved forward, the boost holding 0.6 s at segment 4.
  for (int32_t s = 1; s <= 4; ++s) {
    SegmentEnergyState r = lap.model->SegmentState(s);
    // Segment 4 alone has time left and status 5, so the values found later at 5 to 7 can only
    // have come from the last solved row.
    r.BoostTimeLeft = s == 4 ? 0.6 : 0;
    r.BoostStatus = s == 4 ? 5 : 2;
    lap.WriteRecord(table, s, r, 1, 0.5);
  }
  lap.model->PrepareLapStart(-1, 7, table);
  EXPECT_EQ(lap.model->SegmentState(4).BoostTimeLeft, 0.6);
  for (int32_t s = 5; s <= 7; ++s) {
    // Unlike a plain ApplySegmentEnergyFunction, which leaves the clock at 0, the rebuild carries
    // the remaining 0.6 s forward. The boost that was running at segment 4 arrives as a held one,
    // status 3, up to and including start segment 7.
    EXPECT_EQ(lap.model->SegmentState(s).BoostTimeLeft, 0.6) << s;
    EXPECT_EQ(lap.model->SegmentState(s).BoostStatus, 3) << s;
    EXPECT_EQ(lap.model->SegmentState(s).ActiveFunctions, kBoost) << s;
  }
  EXPECT_EQ(lap.model->SegmentState(8).BoostTimeLeft, 0);  // beyond the start segment: untouched
}
