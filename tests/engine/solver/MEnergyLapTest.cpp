// Energy management's energy state of a vehicle state, the braking and cornering preparations, and
// the end-of-lap reconciliation: stored energy along the lap against a hand balance, the checks of
// decisions that depended on it, the boost clocks of a re-solved stretch, the end-of-lap boost
// analysis and the low state-of-charge report.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "MEnergyTestLap.h"
#include "TestSupport.h"
#include "foundation/UnitsConverter.h"

using testing_support::EnergyCode;
using testing_support::EnergyTestLap;
using velmora::MEnergy;
using velmora::SegmentEnergyState;
using testing_support::TestEngine;
using velmora::StateRow;
namespace ch = velmora::ch;

namespace {

constexpr int32_t kBoost = velmora::eEnergyFunctionBoost;
constexpr int32_t kRegen = velmora::eEnergyFunctionRegen;
constexpr double kPi = 3.141592654;

/// The run log opened in a scratch folder, read back whole.
class RunLog {
public:
  explicit RunLog(testing_support::TestEngine& engine) : engine_(engine) {
    bku::CLog& log = engine_.RunLog();
    log.Initialise(folder_.File("log.txt"), 50000, false, false, platform::Variant("run"));
    log.StartLogging();
  }
  std::string Text() const { return engine_.RunLog().Text(); }
  bool Has(const std::string& s) const { return Text().find(s) != std::string::npos; }

private:
  testing_support::TestEngine& engine_;
  testing_support::ScratchFolder folder_;
};

class NamedPlaces : public velmora::EnergyLapLink {
public:
  bool RequestRestart(int32_t, int32_t, const std::string&) override { return false; }
  std::string SegmentReferenceText(int32_t segment, int32_t end) override {
    return "<" + std::to_string(segment) + "," + std::to_string(end) + ">";
  }
};

}  // namespace

TEST(MEnergyState, MachineTorquePowerAndStoreOfOneState) {
  struct Case {
    int32_t type;
    double segment, sense;
    double expectedTorque;  // ETBO 20 + base + ETRE 5 + ETBR -10
    double expectedStore;   // from 2.5 MJ passed in; the store starts at 2 MJ
  };
  // 6000 rpm, segment time 0.1 s, engine torque 100, motor torque 40, discharge efficiency 0.8.
  const double w = 2 * kPi * 6000 / 60;
  auto drawn = [&](double torque) { return torque * w / 0.8 * 0.1; };
  const Case cases[] = {
      {velmora::ePowertrainBoostThroughEngine, 5, 1, 15, 2.5e6 - drawn(15)},
      {velmora::ePowertrainAllElectric, 5, 1, 115, 2.5e6 - drawn(115)},
      {velmora::ePowertrainFullMotorGenerator, 5, 1, 55, 2.5e6 - drawn(55)},
      {velmora::ePowertrainFullMotorGenerator, 5, 2, 55, 2.5e6 + drawn(55)},  // braking back adds
      {velmora::ePowertrainAllElectric, 1, 1, 115, 2e6 - drawn(115)},          // segment 1 from the start
      {velmora::ePowertrainAllElectric, 1, 2, 115, 2e6},
  };
  for (const Case& c : cases) {
    EnergyTestLap lap(8, {}, c.type);
    lap.energy().SetFixedDischargeEfficiency(0.8);
    lap.energy().Refresh();
    StateRow row{};
    row[ch::QSEG] = c.segment;
    row[ch::QSEN] = c.sense;
    row[ch::QTI] = 0.1;
    row[ch::RPM] = 6000;
    row[ch::ET] = 100;
    row[ch::EMET] = 40;
    row[ch::ETBO] = 20;
    row[ch::ETRE] = 5;
    row[ch::ETBR] = -10;
    lap.model->CalcEnergyState(2.5e6, row);
    EXPECT_DOUBLE_EQ(row[ch::ETMG], c.expectedTorque) << c.type;
    EXPECT_NEAR(row[ch::EPMG], c.expectedTorque * w, 1e-6) << c.type;
    EXPECT_NEAR(row[ch::EPLS], 0.25 * c.expectedTorque * w, 1e-6) << c.type;
    EXPECT_NEAR(row[ch::ESOE], c.expectedStore, 1e-6) << c.type << " " << c.segment << " " << c.sense;
    EXPECT_NEAR(row[ch::ESOC], row[ch::ESOE] / 4e6, 1e-12);
  }
}

TEST(MEnergyState, BrakingAndCorneringHoldTheBoostAndDropLiftOffAndRegeneration) {
  for (const bool cancel : {false, true}) {
    EnergyTestLap lap(8, {{2, EnergyCode{kBoost | kRegen, 30}}}, velmora::ePowertrainAllElectric);
    lap.energy().SetCancelRegenWhenBraking(cancel);
    lap.energy().SetBoostDurationCanSplit(true);
    lap.energy().Refresh();
    lap.model->InitEnergyManagement();
    lap.model->SegmentState(4).BoostTimeLeft = 0.5;
    lap.model->SegmentState(4).BoostStatus = 5;
    SegmentEnergyState braking, cornering;
    lap.model->PrepareBrakeSegment(4, braking);
    EXPECT_EQ((braking.ActiveFunctions & kRegen) != 0, !cancel);
    EXPECT_EQ(braking.BoostStatus, 3);  // held: part of its time is used and it may split
    EXPECT_EQ(braking.BoostTimeLeft, 0.5);
    lap.model->PrepareCornerSegment(4, cornering);
    EXPECT_EQ(cornering.ActiveFunctions & kRegen, 0);
    EXPECT_EQ(cornering.BoostStatus, 3);
  }
}

TEST(MEnergyState, ACornerSearchLeavesTheRecordsOfTheLapAsTheyWere) {
  // The search's trial states change their record; the segment's record and the next forward
  // decision must not see it.
  auto decide = [](bool search) {
    EnergyTestLap lap(12, {{3, EnergyCode{kBoost, 50}}, {6, EnergyCode{1000, 0}}});
    lap.model->InitEnergyManagement();
    auto table = lap.Table();
    lap.DriveForward(table, 0.25, 2e6, 3);
    const SegmentEnergyState before = lap.model->SegmentState(4);
    if (search) {
      for (int trial = 0; trial < 3; ++trial) {
        SegmentEnergyState r;
        lap.model->PrepareCornerSegment(4, r);
        r.BoostTorque = 80;  // what the powertrain writes
        r.BoostTimeLeft = 0;
        r.ActiveFunctions = 0;
      }
    }
    const SegmentEnergyState& after = lap.model->SegmentState(4);
    EXPECT_EQ(after.ActiveFunctions, before.ActiveFunctions);
    EXPECT_EQ(after.BoostTimeLeft, before.BoostTimeLeft);
    EXPECT_EQ(after.BoostTorque, before.BoostTorque);
    SegmentEnergyState r;
    lap.model->PrepareAccelerateSegment(4, table, r);
    return r;
  };
  const SegmentEnergyState plain = decide(false);
  const SegmentEnergyState searched = decide(true);
  EXPECT_EQ(searched.BoostStatus, plain.BoostStatus);
  EXPECT_EQ(searched.BoostTimeLeft, plain.BoostTimeLeft);
  EXPECT_EQ(searched.ActiveFunctions, plain.ActiveFunctions);
  EXPECT_EQ(plain.BoostStatus, 5);
}

TEST(MEnergyLapEnd, StoredEnergyBalancesOverTheLap) {
  // Deploying 50 kW on boosting segments at 80 % discharge efficiency and recovering 30 kW on the
  // others at 90 % charge efficiency, from 2 MJ.
  EnergyTestLap lap(40, {{1, EnergyCode{kBoost, 50}}, {11, EnergyCode{1000, 0}}});
  lap.energy().SetFixedDischargeEfficiency(0.8);
  lap.energy().SetFixedChargeEfficiency(0.9);
  lap.energy().Refresh();
  lap.model->InitEnergyManagement();
  auto table = lap.Table();
  lap.DriveForward(table, 0.5);
  double deployed = 0, recovered = 0, losses = 0;
  for (int32_t s = 1; s <= 40; ++s) {
    double* row = EnergyTestLap::Row(table, s);
    const bool boosting = row[ch::EFBS] >= 5;
    row[ch::EPMG] = boosting ? 50000 : -30000;
    const double e = std::fabs(row[ch::EPMG]) * row[ch::QTI];
    (boosting ? deployed : recovered) += e;
    losses += boosting ? e * 0.25 : e * (0.1 / 0.9);
  }
  ASSERT_GT(deployed, 0);
  RunLog log(lap.engine);
  EXPECT_EQ(lap.model->RecalcLapEnergy(lap.energy().InitialStoredEnergy(), 1, 40, table), -1);
  const double end = EnergyTestLap::Row(table, 40)[ch::ESOE];
  EXPECT_NEAR(end, 2e6 + recovered - deployed - losses, 1e-6);
  EXPECT_NEAR(EnergyTestLap::Row(table, 40)[ch::ESOC], end / 4e6, 1e-12);
  EXPECT_FALSE(log.Has("End-of-lap energy"));
  // A store that would pass its maximum while recovering is held there.
  lap.energy().SetStoredChargeInitial(0.89);
  lap.energy().Refresh();
  lap.model->RecalcLapEnergy(lap.energy().InitialStoredEnergy(), 1, 40, table);
  for (int32_t s = 1; s <= 40; ++s) EXPECT_LE(EnergyTestLap::Row(table, s)[ch::ESOE], 0.9 * 4e6 + 1e-6) << s;
  EXPECT_DOUBLE_EQ(EnergyTestLap::Row(table, 40)[ch::ESOE], 0.9 * 4e6);
}

TEST(MEnergyLapEnd, WholeLapRecalculationStopsABoostTheStoreCannotFeed) {
  EnergyTestLap lap(20, {{11, EnergyCode{kBoost, 50}}, {15, EnergyCode{1000, 0}}});
  lap.energy().SetBoostDuration(5);
  lap.energy().Refresh();
  lap.model->InitEnergyManagement();
  auto table = lap.Table();
  lap.DriveForward(table, 0.5);
  ASSERT_EQ(EnergyTestLap::Row(table, 11)[ch::EFBS], 5);
  // The passes believed the store full enough; the lap in order drains it before segment 13.
  for (int32_t s = 1; s <= 20; ++s) EnergyTestLap::Row(table, s)[ch::EPMG] = s <= 12 ? 300000 : 0;
  RunLog log(lap.engine);
  // A partial recalculation never checks.
  EXPECT_EQ(lap.model->RecalcLapEnergy(2e6, 5, 20, table), -1);
  EXPECT_FALSE(log.Has("End-of-lap"));
  for (int32_t s = 1; s <= 20; ++s) EnergyTestLap::Row(table, s)[ch::ESOE] = 2e6;
  // 2 MJ less 150 kJ per segment: 0.35 MJ after segment 11, so segment 12 is the first boosting
  // segment fed from below the 0.4 MJ minimum.
  EXPECT_EQ(lap.model->RecalcLapEnergy(2e6, 1, 20, table), 12);
  EXPECT_TRUE(log.Has("End-of-lap energy recalculation stops boost at segment 12"));
  EXPECT_FALSE(log.Has("at segment 13"));  // the first finding wins
}

TEST(MEnergyLapEnd, BoostClocksAlongAReSolvedStretch) {
  EnergyTestLap lap(20, {{5, EnergyCode{kBoost, 50}}, {12, EnergyCode{1000, 0}}});
  lap.energy().SetBoostDuration(2);
  lap.energy().Refresh();
  lap.model->InitEnergyManagement();
  auto table = lap.Table();
  lap.DriveForward(table, 0.5);
  // Segments 6 to 8 were re-solved by braking: longer, their clocks and statuses left as they were.
  for (int32_t s = 6; s <= 8; ++s) EnergyTestLap::Row(table, s)[ch::QTI] = 0.8;
  EnergyTestLap::Row(table, 7)[ch::EFBS] = 3;
  lap.model->RecalcBoostTiming(6, 9, table);
  EXPECT_DOUBLE_EQ(EnergyTestLap::Row(table, 6)[ch::EFBD], 1.5);
  EXPECT_DOUBLE_EQ(EnergyTestLap::Row(table, 7)[ch::EFBD], 0.7);
  EXPECT_DOUBLE_EQ(EnergyTestLap::Row(table, 8)[ch::EFBD], 0.7);  // 7 did not boost
  EXPECT_EQ(EnergyTestLap::Row(table, 8)[ch::EFBI], 0.8);
  EXPECT_DOUBLE_EQ(EnergyTestLap::Row(table, 9)[ch::EFBD], 0);
  EXPECT_EQ(EnergyTestLap::Row(table, 9)[ch::EFBS], 2);  // no time left: the boost is only demanded
}

TEST(MEnergyLapEnd, EndOfLapBoostAnalysis) {
  EnergyTestLap lap(20, {{5, EnergyCode{kBoost, 50}}, {12, EnergyCode{1000, 0}}});
  lap.energy().SetBoostDuration(2);
  lap.energy().Refresh();
  lap.model->InitEnergyManagement();
  auto table = lap.Table();
  lap.DriveForward(table, 0.5);
  RunLog log(lap.engine);
  int32_t restart = 0;
  int32_t g = 0;
  EXPECT_LE(lap.model->CheckEndOfLapBoost(g, table), 3);
  lap.model->AnalyseEndOfLapBoost(table, restart);
  EXPECT_EQ(restart, -1);
  EXPECT_FALSE(log.Has("end-of-lap boost"));
  // A small difference is accepted and reported; a larger one names the segment.
  EnergyTestLap::Row(table, 15)[ch::EFBI] += 0.05;
  lap.model->AnalyseEndOfLapBoost(table, restart);
  EXPECT_EQ(restart, -1);
  EXPECT_TRUE(log.Has("End-of-lap boost inconsistencies found (code 8)"));
  EnergyTestLap::Row(table, 15)[ch::EFBI] += 0.45;
  lap.model->AnalyseEndOfLapBoost(table, restart);
  EXPECT_EQ(restart, -1);
  EXPECT_TRUE(log.Has("Significant end-of-lap boost inconsistency found at segment 15 (code 20)"));
  EnergyTestLap::Row(table, 15)[ch::EFBI] -= 0.5;
  EnergyTestLap::Row(table, 7)[ch::EFBD] += 3;
  lap.model->AnalyseEndOfLapBoost(table, restart);
  EXPECT_TRUE(log.Has("Significant end-of-lap boost inconsistency found at segment 7 (code 100)"));
}

// A flying lap's first rows are decided before the end of the lap before them is known, from a seeded
// time since the last boost. An onset among them that filled its time left up to a whole duration, where the
// lap's own clocks say too little time had passed since its last boost, or that started an activation that
// cannot wait, does not hold: the analysis names it for the lap to be solved again from there. Before, the
// check took the full duration for a new activation and the seeded interval for the clocks' wrap-around at
// the lap start, and let it stand where the onset's row was held by the grip (it caught only a boost running
// on the onset's own row).
TEST(MEnergyLapEnd, AnOnsetAfterTheLapStartThatFilledItsTimeWithinTheIntervalIsSolvedAgain) {
  struct Case {
    const char* what;
    double interval;  // [s]
    int32_t offAt;    // the first boost ends here: at 5 with 1 s of its 2 s left, at 7 used up
    bool canWait;
    int32_t status;   // of the onset's row: 5 boosting, 3 held by the grip
    int32_t restartAt;  // -1 none
  };
  const Case cases[] = {
      {"time left filled up 2 s after the last boost, interval 3 s", 3, 5, false, 5, 9},
      {"the same, the onset held by the grip", 3, 5, false, 3, 9},
      {"time left filled up 2 s after the last boost, interval 1.5 s", 1.5, 5, false, 3, -1},
      {"a new activation 1 s after the last boost, interval 3 s", 3, 7, false, 3, 9},
      {"a new activation 1 s after the last boost, interval 0.5 s", 0.5, 7, false, 3, -1},
      // An activation that can wait holds its time at the onset; it boosts too early on the next row.
      {"a new activation that can wait 1 s after the last boost, interval 3 s", 3, 7, true, 3, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EnergyTestLap lap(20, {{3, EnergyCode{kBoost, 50}},
                           {c.offAt, EnergyCode{1000, 0}},
                           {9, EnergyCode{kBoost, 50}},
                           {13, EnergyCode{1000, 0}}});
    lap.energy().SetBoostDuration(2);
    lap.energy().SetBoostInterval(c.interval);
    lap.energy().SetBoostActivationCanWait(c.canWait);
    lap.energy().Refresh();
    lap.model->InitEnergyManagement();
    auto table = lap.Table();
    for (int32_t s = 1; s <= 20; ++s) EnergyTestLap::Row(table, s)[ch::ESOE] = 2e6;
    // The flying lap starts at 8 and runs round to 7, 0.5 s a segment.
    for (int32_t k = 0, s = 8; k < 20; ++k, s = lap.track().NextSegment(s)) {
      SegmentEnergyState r;
      lap.model->PrepareAccelerateSegment(s, table, r);
      if (s == 9) {
        ASSERT_EQ(r.BoostTimeLeft, 2) << "the onset after the start took a whole duration";
        ASSERT_EQ(r.BoostStatus, velmora::eBoostStatusBoosting);
        r.BoostStatus = c.status;
      }
      lap.WriteRecord(table, s, r, velmora::eSenseAccelerating, 0.5);
    }
    RunLog log(lap.engine);
    int32_t restart = 0;
    lap.model->AnalyseEndOfLapBoost(table, restart);
    EXPECT_EQ(restart, c.restartAt);
    if (c.restartAt > 0) {
      EXPECT_TRUE(log.Has("End-of-lap analysis: interval too short for boost at segment " +
                          std::to_string(c.restartAt) + " (code 10000)"))
          << log.Text();
    } else {
      EXPECT_FALSE(log.Has("nd-of-lap")) << log.Text();
    }
  }
}

TEST(MEnergyLapEnd, LowStateOfChargeReport) {
  struct Case {
    std::vector<int32_t> low;
    std::string zones;  // the text after ": "
    std::string count;
  };
  const Case cases[] = {
      {{3, 4, 8, 12, 13}, "<3,4>, <8,8>, ...", " in 3 zones"},
      {{17, 18, 19, 20}, "<17,20>", ""},
      {{1, 20}, "<1,1>, <20,20>", " in 2 zones"},
  };
  for (const Case& c : cases) {
    EnergyTestLap lap(20);
    NamedPlaces places;
    lap.model->SetLapLink(&places);
    lap.model->InitEnergyManagement();
    auto table = lap.Table();
    for (int32_t s = 1; s <= 20; ++s) {
      EnergyTestLap::Row(table, s)[ch::ESOE] = 1e6;
      EnergyTestLap::Row(table, s)[ch::QTI] = 0.5;
    }
    for (int32_t s : c.low) EnergyTestLap::Row(table, s)[ch::ESOE] = 0.3e6;
    EnergyTestLap::Row(table, 20)[ch::QTIS] = 10;
    RunLog log(lap.engine);
    lap.model->ReportLowStateOfCharge(table);
    const auto& units = lap.engine.Units();
    const double time = 0.5 * static_cast<double>(c.low.size());
    const std::string expected = "SOC was below minimum for " + units.CExtStr(platform::Variant(time), velmora::eUCTime) +
                                 " " + units.UnitsName(velmora::eUCTime) + " (" +
                                 units.CExtStr(platform::Variant(time / 10), velmora::eUCScalar_percent) +
                                 "% of the lap)" + c.count + ": " + c.zones;
    EXPECT_TRUE(log.Has(expected)) << log.Text() << "\nexpected " << expected;
  }
  // No zone, no report.
  EnergyTestLap lap(20);
  lap.model->InitEnergyManagement();
  auto table = lap.Table();
  for (int32_t s = 1; s <= 20; ++s) EnergyTestLap::Row(table, s)[ch::ESOE] = 1e6;
  RunLog log(lap.engine);
  lap.model->ReportLowStateOfCharge(table);
  EXPECT_FALSE(log.Has("SOC"));
}

TEST(MEnergyLapEnd, LowStateOfChargeNamesPlacesByDistanceWithoutALink) {
  EnergyTestLap lap(20);
  lap.model->InitEnergyManagement();
  auto table = lap.Table();
  for (int32_t s = 1; s <= 20; ++s) EnergyTestLap::Row(table, s)[ch::ESOE] = s >= 18 ? 0 : 1e6;
  RunLog log(lap.engine);
  lap.model->ReportLowStateOfCharge(table);
  EXPECT_TRUE(log.Has(": segment 18 to end (distance ")) << log.Text();
  EXPECT_TRUE(log.Has(" onwards)")) << log.Text();
  EXPECT_FALSE(log.Has("% of the lap"));  // no lap time
}

TEST(MEnergyLapEnd, StretchesAcrossTheStartLineAreWalkedInLapOrder) {
  EnergyTestLap lap(20);
  lap.model->InitEnergyManagement();
  auto table = lap.Table();
  for (int32_t s = 1; s <= 20; ++s) {
    EnergyTestLap::Row(table, s)[ch::QTI] = 0.5;
    EnergyTestLap::Row(table, s)[ch::EFBI] = -1;  // stale
    EnergyTestLap::Row(table, s)[ch::EPMG] = 1000;
    EnergyTestLap::Row(table, s)[ch::ESOE] = 2e6;
  }
  EnergyTestLap::Row(table, 17)[ch::EFBI] = 3;
  // The clocks of 18 .. 2: each 0.5 s on from the one before.
  lap.model->RecalcBoostTiming(18, 2, table);
  EXPECT_DOUBLE_EQ(EnergyTestLap::Row(table, 20)[ch::EFBI], 4.5);
  EXPECT_DOUBLE_EQ(EnergyTestLap::Row(table, 2)[ch::EFBI], 5.5);
  EXPECT_EQ(EnergyTestLap::Row(table, 3)[ch::EFBI], -1);
  EXPECT_EQ(EnergyTestLap::Row(table, 17)[ch::EFBI], 3);
  // The stored energy of 19 .. 3 from 2 MJ before 19, restarting at the store's start at segment 1.
  EXPECT_EQ(lap.model->RecalcLapEnergy(2e6, 19, 3, table), -1);
  EXPECT_DOUBLE_EQ(EnergyTestLap::Row(table, 20)[ch::ESOE], 2e6 - 1000);
  EXPECT_DOUBLE_EQ(EnergyTestLap::Row(table, 3)[ch::ESOE], lap.energy().InitialStoredEnergy() - 1500);
  EXPECT_EQ(EnergyTestLap::Row(table, 4)[ch::ESOE], 2e6);
}

// A lap's opening rows count the time since the last boost from the seed of the lap start (ten intervals), not
// from the end of the lap before them: the check takes what differs at the lap start as a shift that the rows
// after it carry until the next boost resets the clock, whatever the offset, and puts those rows on the lap's own
// clocks. The same offset starting on a row after the lap start is a finding at that row, by its size and sign.
TEST(MEnergyLapEnd, AnOffsetIntervalFromTheLapStartIsCarriedAndFromAnyOtherRowIsAFinding) {
  constexpr int32_t kOnset = 5;  // the boost's first row, the last that counts from the seed
  struct Case {
    int32_t firstOffset;  // the first row whose time since the last boost is offset; the rows up to the onset too
    double offset;        // [s]
    int32_t finding;      // the flag that ends the check at the first offset row (0 none)
  };
  const Case cases[] = {
      {1, 0.5, 0},       {1, 2.0, 0},         {1, -2.0, 0},        // at the lap start: part of its shift
      {2, 0.05, 0x8},    {2, 0.5, 0x20},      {2, 2.0, 0x200},     // after it: off by under 0.1 s, under 1 s, more
      {2, -2.0, 0x800},  {kOnset, 0.5, 0x20},                      // shorter by more than 1 s; at the onset itself
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("offset " + std::to_string(c.offset) + " s from row " + std::to_string(c.firstOffset));
    EnergyTestLap lap(20, {{kOnset, EnergyCode{kBoost, 50}}, {12, EnergyCode{1000, 0}}});
    lap.energy().SetBoostDuration(2);
    lap.energy().Refresh();
    lap.model->InitEnergyManagement();
    auto table = lap.Table();
    lap.DriveForward(table, 0.5);
    auto plain = table;
    int32_t plainAt = 0;
    ASSERT_LE(lap.model->CheckEndOfLapBoost(plainAt, plain), 3);
    // The seeded clock differs from the lap's own at the start: the plain lap's rows are put on the lap's clocks.
    ASSERT_GT(EnergyTestLap::Row(table, 1)[ch::EFBI] - EnergyTestLap::Row(plain, 1)[ch::EFBI], 1.0);
    for (int32_t s = c.firstOffset; s <= kOnset; ++s) EnergyTestLap::Row(table, s)[ch::EFBI] += c.offset;
    int32_t at = 0;
    const int32_t flags = lap.model->CheckEndOfLapBoost(at, table);
    EXPECT_EQ(flags & ~0x3, c.finding);
    EXPECT_EQ(at, c.finding >= 0x10 ? c.firstOffset : -1);  // the findings from 0x10 on end the check
    if (c.finding != 0) continue;
    for (int32_t s = 1; s <= kOnset + 1; ++s)
      EXPECT_NEAR(EnergyTestLap::Row(table, s)[ch::EFBI], EnergyTestLap::Row(plain, s)[ch::EFBI], 1e-9) << s;
  }
}
