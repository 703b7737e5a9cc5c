// The lap of the sample single-seater (with its energy system) as a race engineer would try it: the lap
// time converges with the segment length on the sample's road course and on a Grand Prix course of 528
// arcs, and the lap solves at every resolution; the energy store balances.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>
#include <unistd.h>

#include "EventFiles.h"
#include "TestSupport.h"
#include "event/SimEvent.h"
#include "TestEngine.h"
#include "foundation/ChannelIndex.h"
#include "powertrain/Energy.h"
#include "solver/LapDriver.h"
#include "solver/LapEnergyLink.h"
#include "solver/LapSolver.h"
#include "solver/MEnergy.h"
#include "solver/MPowertrain.h"
#include "foundation/ResultsInfo.h"
#include "track/Track.h"
#include "vehicle/Chassis.h"
#include "utilities/CFile.h"
#include "utilities/CLog.h"

namespace ch = velmora::ch;

namespace {

enum class Course { kSample, kGrandPrix };

using testing_support::event_files::CoursePiece;

class SampleLap : public ::testing::Test {
protected:
  testing_support::TestEngine engine_;  // the test's own engine state

  void SetUp() override {
    engine_.SetRunMode(4);
    event_ = std::make_shared<velmora::SimEvent>(engine_);
    std::string status;
    ASSERT_TRUE(event_->DataReadAll(std::string(VELMORA_SAMPLES_DIR) + "/single-seater/sample.evt", status)) << status;
    engine_.SetCurrentEvent(event_);
    bku::CLog& log = engine_.RunLog();
    log.Initialise(dir_.File("log.txt"), 5000000, false, false, platform::Variant("test"));
    log.StartLogging();
  }

  /// Lays the course, cut into about `segments` segments.
  void Lay(Course course, int32_t segments) {
    velmora::Track& track = event_->TrackModule();
    if (course == Course::kGrandPrix) testing_support::event_files::BuildGrandPrixCircuit(track, segments);
    else track.SetResolution(segments);
    event_->Refresh();
    track.Refresh();
    event_->SetRPLapType(velmora::eLapRoadCourseFlying);
    event_->BecameCurrent();
  }
  /// Lays a course of the pieces, cut into about `segments` segments.
  void Lay(const std::vector<CoursePiece>& pieces, int32_t segments) {
    velmora::Track& track = event_->TrackModule();
    track.SetElementDataTable(testing_support::event_files::CourseElementTable(pieces));
    track.SetResolution(segments);
    event_->Refresh();
    track.Refresh();
    event_->SetRPLapType(velmora::eLapRoadCourseFlying);
    event_->BecameCurrent();
  }
  /// A flying lap of the course as it is laid; the error number (0 when none).
  int32_t RunLap() {
    return testing_support::Catch([&] { velmora::Lap::RunLap(engine_.Run(), *event_, results_, reference_); })
        .number;
  }
  int32_t Segments() const { return event_->TrackModule().SegmentCount(); }
  double LapTime() const { return results_(ch::QTIS, Segments()); }
  /// What a flying lap through the lap driver with the run's own models cost: its states and the passes'
  /// counts.
  struct LapCounts {
    int64_t states = 0;
    velmora::Lap::LapSolver::PassStateCounts passes;
  };
  /// A flying lap of the course as it is laid, through the lap driver with the run's own models taking the
  /// shortcuts given; it must solve.
  LapCounts RunLapWith(const velmora::LapShortcuts& shortcuts) {
    velmora::MPowertrain powertrain(engine_.Run(), *event_);
    velmora::MEnergy energy(engine_.Run(), *event_);
    energy.AttachPowertrain(powertrain);
    velmora::LapContext context(engine_.Run(), *event_, powertrain, nullptr, shortcuts);
    velmora::MEnergyLapLink link(energy, context);
    context.energy = &link;
    velmora::Lap::LapSolver solver(context, &energy);
    const auto r = testing_support::Catch([&] {
      velmora::Lap::DoLapMain(engine_.Run(), *event_, velmora::Lap::MakeLapSteps(solver, context, &energy), results_,
                              reference_);
    });
    EXPECT_EQ(r.number, 0) << r.source << ": " << r.description;
    return LapCounts{context.counters.states, solver.PassStates()};
  }

  testing_support::ScratchFolder dir_;
  std::shared_ptr<velmora::SimEvent> event_;
  velmora::LapResultsTable results_, reference_;
};

// The lap time at 1,000 segments is within 0.3 % of the time at 20,000, and every resolution between solves.
TEST_F(SampleLap, TheLapSolvesAtEveryResolutionAndConvergesWithTheSegmentLength) {
  for (const Course course : {Course::kSample, Course::kGrandPrix}) {
    const char* name = course == Course::kSample ? "sample" : "grand prix";
    double first = 0, last = 0;
    for (const int32_t segments : {1000, 2000, 5000, 10000, 20000}) {
      Lay(course, segments);
      ASSERT_EQ(RunLap(), 0) << name << " at " << segments << " segments";
      if (segments == 1000) first = LapTime();
      last = LapTime();
    }
    EXPECT_NEAR(first, last, 0.003 * last) << name;
  }
}

// Every braking row's brakes act within its tyres' grip and its tyre forces give its deceleration: each
// wheel's longitudinal force is within what its tyre has left beside its lateral force, and where the brakes
// act the wheels' forces less the resistances are the car's mass (with its front wheels' rotating inertia)
// times the row's deceleration. Before, a braking row completed at a new deceleration by its brakes alone
// dropped its driveline's force from its wheels: at 20,000 segments a dozen rows at the start of the braking
// zones showed wheels braked to 1.7 times their grip and forces that did not give their deceleration.
TEST_F(SampleLap, EveryBrakingRowBrakesWithinItsGripAndItsTyreForcesGiveItsDeceleration) {
  const velmora::Chassis& chassis = event_->ChassisModule();
  ASSERT_EQ(chassis.DriveType(), velmora::Chassis::kDriveRearWheel) << "the front wheels are undriven";
  for (const Course course : {Course::kSample, Course::kGrandPrix}) {
    for (const int32_t segments : {1000, 20000}) {
      SCOPED_TRACE(std::string(course == Course::kSample ? "sample" : "grand prix") + " at " +
                   std::to_string(segments) + " segments");
      Lay(course, segments);
      ASSERT_EQ(RunLap(), 0);
      int32_t braked = 0;
      for (int32_t s = 1; s <= Segments(); ++s) {
        if (std::lround(results_(ch::QSEN, s)) != velmora::eSenseBraking) continue;
        double wheels = 0;
        for (std::size_t k = 0; k < 4; ++k) {
          const double fx = results_(ch::TX_FL + k, s);
          wheels += fx;
          EXPECT_LE(std::fabs(fx), 1.001 * results_(ch::TXA_FL + k, s) + 1.0) << "N at wheel " << k << ", segment " << s;
        }
        if (!(results_(ch::XB_T, s) > 0)) continue;
        ++braked;
        const auto gear = static_cast<int32_t>(std::lround(results_(ch::GE, s)));
        const double mass = chassis.TotalMassGrid(velmora::ePosT, velmora::eUCMass_kg) +
                            engine_.Results().EquivalentMass(velmora::ePosF, gear);
        EXPECT_NEAR(mass * results_(ch::AX, s), wheels - results_(ch::XR, s), 1.0) << "N at segment " << s;
      }
      EXPECT_GT(braked, segments / 20) << "rows braked";
    }
  }
}

// The flying lap starts on the exit of the last corner, so the braking into that corner, solved last, re-times
// the rows the lap began with: the boost clocks then wrap at the first row after that braking, and the end-of-lap
// analysis takes the difference there for the wrap-around it is, not for an inconsistency.
TEST_F(SampleLap, TheEndOfLapBoostAnalysisFindsTheSampleLapConsistent) {
  for (const int32_t segments : {1000, 2000, 5000}) {
    Lay(Course::kSample, segments);
    ASSERT_EQ(RunLap(), 0) << segments << " segments";
  }
  engine_.RunLog().StopLogging();
  std::string log;
  ASSERT_TRUE(bku::CFile().FileReadAsString(dir_.File("log.txt"), log, true));
  EXPECT_NE(log.find("Car has braked back past starting position"), std::string::npos) << log;
  EXPECT_EQ(log.find("end-of-lap boost"), std::string::npos) << log;
  EXPECT_EQ(log.find("End-of-lap boost"), std::string::npos) << log;  // not even the small differences
  EXPECT_EQ(log.find("End-of-lap analysis"), std::string::npos) << log;
}

// The store's energy falls by what the motor-generator draws and rises by what it recovers under braking,
// held at the store's maximum: each segment's transfer is the generator's power (torque times shaft speed,
// plus its losses) and the store's loss over the segment's time, and the store's energy at each segment's
// end is that at the end of the segment before less the transfer, round the lap from the initial energy.
TEST_F(SampleLap, TheEnergyStoreBalancesSegmentBySegment) {
  Lay(Course::kSample, 1000);
  ASSERT_EQ(RunLap(), 0);
  const velmora::Energy& energy = event_->EnergyModule();
  const double kPi = 3.141592654;
  const double full = energy.MaxStoredEnergy();
  double e = energy.InitialStoredEnergy(), drawn = 0, recovered = 0, spilled = 0;
  for (int32_t s = 1; s <= Segments(); ++s) {
    const double omega = 2 * kPi * results_(ch::RPM, s) / 60;
    EXPECT_NEAR(results_(ch::ETMG, s), results_(ch::ETBO, s) + results_(ch::ETRE, s) + results_(ch::ETBR, s), 1e-9)
        << "segment " << s;
    EXPECT_NEAR(results_(ch::EPMG, s), results_(ch::ETMG, s) * omega + results_(ch::EPLM, s), 1e-6) << "segment " << s;
    const double transfer = (results_(ch::EPMG, s) + results_(ch::EPLS, s)) * results_(ch::QTI, s);
    EXPECT_NEAR(results_(ch::EXFR, s), transfer, 1e-6 + 1e-9 * std::fabs(transfer)) << "segment " << s;
    (transfer > 0 ? drawn : recovered) += std::fabs(transfer);
    e -= transfer;
    if (e > full) spilled += e - full, e = full;
    EXPECT_NEAR(results_(ch::ESOE, s), e, 1.0) << "J at the end of segment " << s;
  }
  EXPECT_GT(recovered, 0.2e6) << "J recovered under braking";
  EXPECT_NEAR(results_(ch::ESOE, Segments()), energy.InitialStoredEnergy() - drawn + recovered - spilled, 1.0)
      << "J: the lap's balance";
}


// The boost deploys on the straights that follow its onsets: where the drive out of a slow corner is still
// limited by the rear tyres' grip it is held, not spent, and it runs from where the grip can take its
// thrust, adding its torque to the engine's; an onset that follows the last boost closer than the boost
// interval is refused by the energy rules. The store gives the energy that the boost takes, so that it ends
// the lap well below where it began.
TEST_F(SampleLap, TheBoostDeploysOnTheStraightsAfterEachOnset) {
  Lay(Course::kSample, 1000);
  ASSERT_EQ(RunLap(), 0);
  const velmora::Track& track = event_->TrackModule();
  const velmora::Energy& energy = event_->EnergyModule();
  const double kPi = 3.141592654;
  const auto sense = [&](int32_t s) { return static_cast<int32_t>(std::lround(results_(ch::QSEN, s))); };
  int32_t onsets = 0, deployed = 0;
  double boostEnergy = 0, lastBoost = -1e9;
  for (int32_t s = 1; s <= Segments(); ++s) {
    const double boost = results_(ch::ETBO, s);
    EXPECT_GE(boost, 0) << "segment " << s;
    if (boost > 0) {
      EXPECT_EQ(std::lround(results_(ch::EFBS, s)), velmora::eBoostStatusBoosting) << "segment " << s;
      EXPECT_EQ(sense(s), velmora::eSenseAccelerating) << "segment " << s << ": on the straights";
      boostEnergy += boost * 2 * kPi * results_(ch::RPM, s) / 60 * results_(ch::QTI, s);
    }
    if ((track.SegmentEnergyFunction(s) & velmora::eEnergyFunctionBoost) != 0) {
      ++onsets;
      bool runs = false;
      for (int32_t k = s, n = 0; n < 200 && sense(k) != velmora::eSenseBraking; k = track.NextSegment(k), ++n)
        runs = runs || results_(ch::ETBO, k) > 0;
      deployed += runs;
      if (!runs) {
        EXPECT_LT(results_(ch::QTIS, s) - results_(ch::QTI, s) - lastBoost, energy.BoostInterval())
            << "s after the last boost: the onset at segment " << s << " is refused only for its interval";
      }
    }
    if (boost > 0) lastBoost = results_(ch::QTIS, s);
  }
  EXPECT_EQ(onsets, 4);
  EXPECT_GE(deployed, 3) << "of the onsets deploy";
  EXPECT_GT(boostEnergy, 1.0e6) << "J of boost over the lap";
  EXPECT_LT(boostEnergy, energy.InitialStoredEnergy() - energy.MinStoredEnergy() + 1.0e6);
  EXPECT_LT(results_(ch::ESOE, Segments()), energy.InitialStoredEnergy() - 1.0e6) << "J left in the store";
  EXPECT_GT(results_(ch::ESOE, Segments()), energy.MinStoredEnergy()) << "J left in the store";
}

// A flying lap starts after its slowest corner, where its first rows are solved before the end of the lap
// that comes before them: from a boost clock that assumes a long time since the last boost. Where the lap's
// own boost ends closer than the boost interval before an onset after the start, that onset must not fill
// the time left up to a whole duration again: the boost of the straight before the hairpin and the one after
// it are then one activation, whose time they share. Before, the onset after the start took a whole new
// duration on the seeded clock, and the end-of-lap check took it for a new activation, so that the two
// straights boosted for 16.1 s together where the rules allow 10 s.
TEST_F(SampleLap, AnOnsetAfterTheFlyingStartTakesTheIntervalFromTheLapsOwnLastBoost) {
  velmora::Energy& energy = event_->EnergyModule();
  energy.SetBoostInterval(12);
  energy.Refresh();
  const double kPi = 3.14159265358979;
  const int32_t kBoostOn = velmora::eEnergyFunctionBoost;
  const int32_t kBoostOff = 1000 * velmora::eEnergyFunctionBoost;
  // A straight with an onset 300 m along it, a hairpin (the tightest corner: the flying lap starts at its
  // exit), a straight with an onset right after the start, and a wide turn back.
  Lay({{300, 0},
       {600, 0, 1, kBoostOn, 120000},
       {kPi * 20, 20, 1, kBoostOff},
       {1600, 0, 1, kBoostOn, 120000},
       {kPi * 50, 50, 1, kBoostOff}},
      250);
  {
    const testing_support::Raised raised =
        testing_support::Catch([&] { velmora::Lap::RunLap(engine_.Run(), *event_, results_, reference_); });
    ASSERT_EQ(raised.number, 0) << raised.description;
  }
  const velmora::Track& track = event_->TrackModule();
  const int32_t start = track.StartSegmentIndex();
  const auto boosts = [&](int32_t s) {
    return std::lround(results_(ch::EFBS, s)) >= velmora::eBoostStatusBoosting &&
           (std::lround(results_(ch::EFUN, s)) & velmora::eEnergyFunctionBoost) != 0;
  };
  const auto onset = [&](int32_t s) { return (track.SegmentEnergyFunction(s) & velmora::eEnergyFunctionBoost) != 0; };
  // In lap order from the row after the start: the onset after the start, the time since the boost before
  // it (the lap's own last boost, on the straight before the hairpin) and the boost time of each straight.
  int32_t afterStart = -1;
  double since = 0, before = 0, after = 0, longest = 0;
  bool lastBoostSeen = false;
  double* straight = nullptr;  // the boost time of the straight whose onset was passed last
  for (int32_t k = 0, s = track.NextSegment(start); k < Segments(); ++k, s = track.NextSegment(s)) {
    if (onset(s)) {
      straight = afterStart < 0 ? &after : &before;
      if (afterStart < 0) afterStart = s;
    }
    if (boosts(s)) {
      ASSERT_NE(straight, nullptr) << "segment " << s << " boosts before any onset";
      *straight += results_(ch::QTI, s);
      longest = std::max(longest, results_(ch::QTI, s));
    }
  }
  ASSERT_GT(afterStart, 0);
  for (int32_t s = track.PreviousSegment(afterStart); s != afterStart && !lastBoostSeen; s = track.PreviousSegment(s)) {
    if (boosts(s)) lastBoostSeen = true;
    else since += results_(ch::QTI, s);
  }
  ASSERT_TRUE(lastBoostSeen);
  EXPECT_LT(since, energy.BoostInterval()) << "s from the last boost to the onset after the start";
  EXPECT_GT(before, 1.0) << "s of boost before the hairpin";
  EXPECT_GT(after, 0.5) << "s of boost after the start: what the activation had left";
  // The clock of the row on which the time runs out stops at 0: the activation's rows hold at most one row more.
  EXPECT_LT(before + after, energy.BoostDuration() + longest) << "s of one activation: " << before << " + " << after;
  EXPECT_NEAR(results_(ch::EFBD, afterStart), energy.BoostDuration() - before, 1e-6)
      << "s left at the onset after the start";
}

}  // namespace

namespace {

// A braking back from an apex at its limit along one of the sample's arcs of one radius runs out of grip
// every few rows, at apexes of their own that repeat the same rows period by period; the rows it writes as
// such repeats are those it would solve, with the energy system in use: at 1,000 and 5,000 segments, on the
// sample's course and on the Grand Prix course, the lap with repeats written is the lap with every row solved
// in every channel of every row, and the sample's arcs take repeats.
TEST_F(SampleLap, TheRowsABrakingBackWritesAsRepeatsAreThoseItWouldSolve) {
  // A flying lap, repeats written or not; the rows written as repeats.
  const auto lap = [&](bool repeats) {
    return RunLapWith({.repeatsWritten = repeats}).passes.repeatedRows;
  };
  int64_t sampleRepeats = 0;
  for (const Course course : {Course::kSample, Course::kGrandPrix}) {
    for (const int32_t segments : {1000, 5000}) {
      SCOPED_TRACE(std::string(course == Course::kSample ? "sample" : "grand prix") + " at " +
                   std::to_string(segments) + " segments");
      Lay(course, segments);
      lap(false);
      const velmora::LapResultsTable solved = results_;
      const int64_t repeated = lap(true);
      if (course == Course::kSample) sampleRepeats += repeated;
      int32_t differ = 0;
      std::string where;
      for (int32_t s = 1; s <= Segments(); ++s)
        for (int32_t k = 1; k <= ch::kCount; ++k) {
          const double a = solved(k, s), b = results_(k, s);
          if (std::memcmp(&a, &b, sizeof a) != 0 && ++differ <= 5)
            where += " row " + std::to_string(s) + " channel " + std::to_string(k) + ": " + std::to_string(a) +
                     " / " + std::to_string(b);
        }
      EXPECT_EQ(differ, 0) << where;
    }
  }
  EXPECT_GT(sampleRepeats, 0);
}

}  // namespace
