// The accelerating and braking segment solvers on the hand-calculable single-seater: the state at the
// segment obeys the segment's kinematics from the neighbour's speed (across the lap's ends too), a forward
// solve that finds no state answers by lap type, the neighbour row is rewritten only when the search moved
// the acceleration, braking into an apex starts from the apex's own start speed, and a restart requested
// while the state is searched ends the solve with nothing written; no solver allocates; with the energy
// system in use a lap's first forward solve starts from the initial stored energy.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "AllocationCounter.h"
#include "LapSolverFixture.h"
#include "LapStateFixture.h"
#include "event/SimEvent.h"
#include "solver/LapEnergyLink.h"
#include "solver/MEnergy.h"

namespace ch = velmora::ch;
using velmora::LapResultsTable;

namespace {

class SegmentSolvers : public solver_testing::LapSolverTest {
protected:
  void SetUp() override {
    LapSolverTest::SetUp();
    if (HasFatalFailure()) return;
    // A straight, a tight corner and a straight again.
    BuildTrack({{300, 0}, {40, -30}, {300, 0}}, 10);
    MakeSolver();
    const velmora::Track& track = Event().TrackModule();
    for (int32_t s = 1; s <= track.SegmentCount() && corner_ == 0; ++s)
      if (track.SegmentInvRadius(s) != 0) corner_ = s;
    ASSERT_GT(corner_, 1);
  }

  /// A solved state at a speed in the segment's row: a cornering state, as a pass would have left it.
  void SeedRow(int32_t segment, double speed, int32_t sense) {
    velmora::StateRow row{};
    velmora::Lap::CopyTrackChannels(results_, segment, row);
    velmora::StateRequest r = velmora::Lap::FillCorneringRequest(segment, 0);
    r.Speed = speed;
    r.DrivenWheelSpeed = speed;
    ASSERT_TRUE(velmora::Lap::CalcState(*context_, r, row));
    row[ch::QSEN] = sense;
    row[ch::SP] = speed;
    velmora::Lap::CopyResultsRow(velmora::Lap::eCopyRowToTable, row, results_, segment);
  }
  std::vector<double> Row(int32_t segment) const {
    const double* r = velmora::LapResultsRow(results_, segment);
    return std::vector<double>(r, r + ch::kCount);
  }
  double Length(int32_t s) const { return Event().TrackModule().SegmentLength(s); }

  int32_t corner_ = 0;
};

TEST_F(SegmentSolvers, ForwardAndBackwardStatesFollowTheSegmentKinematicsAcrossTheLapsEnds) {
  const int32_t n = Event().TrackModule().SegmentCount();
  struct Case {
    const char* what;
    int32_t segment;
    int32_t neighbour;
    bool forward;
  };
  for (const Case& c : {Case{"forward from the last segment into the first", 1, n, true},
                        Case{"forward along the straight", 5, 4, true},
                        Case{"backward from the first segment into the last", n, 1, false},
                        Case{"backward along the straight", 4, 5, false}}) {
    SCOPED_TRACE(c.what);
    SeedRow(c.neighbour, 40, c.forward ? velmora::eSenseAccelerating : velmora::eSenseBraking);
    const double before = results_(ch::LDIS, c.segment);
    const int32_t status = c.forward ? solver_->SegmentAccelerate(c.segment, results_)
                                     : solver_->SegmentBrake(c.segment, 4, results_);
    ASSERT_EQ(status, velmora::eSegmentSolved);
    const double v = results_(ch::SP, c.segment);
    const double a = results_(ch::AX, c.segment);
    EXPECT_EQ(results_(ch::QSEN, c.segment), c.forward ? 1 : 2);
    EXPECT_EQ(results_(ch::LDIS, c.segment), before) << "the track channels stay in the row";
    // Full throttle at 40 m/s pulls well (3 to 12 m/s²); braking from it decelerates by grip and drag.
    if (c.forward) {
      EXPECT_GT(a, 3);
      EXPECT_LT(a, 12);
      EXPECT_NEAR(v * v, 40.0 * 40.0 + 2 * a * Length(c.segment), 1e-6) << "exit speed from the neighbour's";
    } else {
      EXPECT_LT(a, -kMu * solver_testing::kG);
      EXPECT_GT(a, -6 * solver_testing::kG);
      EXPECT_NEAR(v * v, 40.0 * 40.0 - 2 * a * Length(c.segment), 1e-6) << "start speed from the neighbour's";
    }
    EXPECT_NEAR(results_(ch::QTI, c.segment), 2 * Length(c.segment) / (v + 40.0), 1e-9);
  }
}

TEST_F(SegmentSolvers, AForwardSolveThatFindsNoStateAnswersByLapType) {
  // Far too fast for the corner: no accelerating state exists there.
  SeedRow(corner_ - 1, 60, velmora::eSenseAccelerating);
  const std::vector<double> untouched = Row(corner_);
  for (const int32_t lapType : {velmora::eLapRoadCourseRollingStart, velmora::eLapRoadCourseFlying}) {
    Event().SetRPLapType(lapType);
    EXPECT_EQ(solver_->SegmentAccelerate(corner_, results_), velmora::eSegmentNoAccelState);
    EXPECT_EQ(Row(corner_), untouched) << "a road course turns to the cornering search with the row untouched";
  }
  Event().SetRPLapType(velmora::eLapSpeedwayRollingStart);
  ASSERT_EQ(solver_->SegmentAccelerate(corner_, results_), velmora::eSegmentSpeedReduced);
  EXPECT_EQ(results_(ch::QSYN, corner_), 4);
  EXPECT_EQ(results_(ch::QSEN, corner_), 1);
  // The speed came down to what the corner allows: the lateral acceleration is within the grip.
  const double v = results_(ch::SP, corner_);
  EXPECT_LT(v, 60);
  EXPECT_LT(v * v / 30.0, 4.5 * solver_testing::kG);
}

TEST_F(SegmentSolvers, OnlyAMovedAccelerationRewritesTheNeighbourRow) {
  struct Case {
    const char* what;
    double neighbourAccel;  // the acceleration the forward solve first tries
    double synthesized;
  };
  for (const Case& c : {Case{"found at the neighbour's acceleration", 0.0, 0}, Case{"searched", 1000.0, 2}}) {
    SCOPED_TRACE(c.what);
    SeedRow(4, 40, velmora::eSenseAccelerating);
    results_(ch::AX, 4) = c.neighbourAccel;
    const std::vector<double> neighbour = Row(4);
    ASSERT_EQ(solver_->SegmentAccelerate(5, results_), velmora::eSegmentSolved);
    EXPECT_EQ(results_(ch::QSYN, 5), c.synthesized);
    if (c.synthesized == 2) {
      // The neighbour now ends at the speed with which the new state starts.
      EXPECT_NE(Row(4), neighbour);
      EXPECT_NE(results_(ch::AX, 4), 1000);
      const double v4 = results_(ch::SP, 4), v5 = results_(ch::SP, 5);
      EXPECT_NEAR(v5 * v5, v4 * v4 + 2 * results_(ch::AX, 5) * Length(5), 1e-6);
    } else {
      EXPECT_EQ(Row(4), neighbour);
    }
  }
}

TEST_F(SegmentSolvers, BrakingIntoAnApexStartsFromTheApexsOwnStartSpeed) {
  for (const double apexAccel : {0.0, 0.8}) {
    SCOPED_TRACE(apexAccel);
    SeedRow(corner_, 18, velmora::eSenseCornering);
    results_(ch::AX, corner_) = apexAccel;
    const double entry = results_(ch::SP, corner_) - results_(ch::QTI, corner_) * apexAccel;
    ASSERT_EQ(solver_->SegmentBrake(corner_ - 1, 3, results_), velmora::eSegmentSolved);
    const double v = results_(ch::SP, corner_ - 1);
    EXPECT_NEAR(v * v, entry * entry - 2 * results_(ch::AX, corner_ - 1) * Length(corner_ - 1), 1e-6);
  }
}

TEST_F(SegmentSolvers, ARestartRequestedWhileSearchingEndsTheForwardSolveWithNothingWritten) {
  SeedRow(4, 40, velmora::eSenseAccelerating);
  results_(ch::AX, 4) = 1000;  // the first try fails, so the search refreshes the energy
  // An energy system taking part through a stand-in that asks for a restart from its refresh.
  Event().SetPowertrainType(2);
  Event().EnergyModule().Refresh();
  solver_testing::RecordingEnergy energy;
  energy.requestRestart = true;
  velmora::LapContext context(engine_.Run(), Event(), *powertrain_, &energy);
  energy.restart = &context.restart;
  velmora::Lap::LapSolver solver(context, nullptr);
  const std::vector<double> before = Row(5), neighbour = Row(4);
  EXPECT_EQ(solver.SegmentAccelerate(5, results_), velmora::eSegmentRestartRequested);
  EXPECT_GT(energy.refreshes, 0);
  EXPECT_EQ(Row(5), before);
  EXPECT_EQ(Row(4), neighbour);
  EXPECT_TRUE(context.restart.pending) << "the request stays in the run's own record";
}

TEST_F(SegmentSolvers, NoSolverAllocates) {
  SeedRow(4, 40, velmora::eSenseAccelerating);
  SeedRow(corner_, 18, velmora::eSenseCornering);
  ASSERT_EQ(solver_->SegmentAccelerate(5, results_), velmora::eSegmentSolved);  // warm
  const std::size_t before = allocation_counter::Count();
  EXPECT_EQ(solver_->SegmentAccelerate(6, results_), velmora::eSegmentSolved);
  EXPECT_EQ(solver_->SegmentBrake(corner_ - 1, 3, results_), velmora::eSegmentSolved);
  EXPECT_EQ(allocation_counter::Count(), before);
  solver_->SegmentCorner(corner_ + 1, 0, 0, results_);
  EXPECT_EQ(allocation_counter::Count(), before) << "the cornering search's trials copy no table";
}

/// The sample car with its energy system and the run's energy management.
class SegmentEnergy : public solver_testing::SampleCar {
protected:
  void SetUp() override {
    SampleCar::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Event().EnergyModule().IsInUse());
    powertrain_ = std::make_unique<velmora::MPowertrain>(engine_.Run(), Event());
    energy_ = std::make_unique<velmora::MEnergy>(engine_.Run(), Event());
    energy_->AttachPowertrain(*powertrain_);
    powertrain_->InitPowertrain();
    energy_->InitEnergyManagement();
    context_ = std::make_unique<velmora::LapContext>(engine_.Run(), Event(), *powertrain_);
    link_ = std::make_unique<velmora::MEnergyLapLink>(*energy_, *context_);
    context_->energy = link_.get();
    solver_ = std::make_unique<velmora::Lap::LapSolver>(*context_, energy_.get());
    velmora::PrepareLapResults(results_, Event().TrackModule().SegmentCount());
    velmora::Lap::PreProcessTrackResults(Event().TrackModule(), results_);
  }
  std::unique_ptr<velmora::MPowertrain> powertrain_;
  std::unique_ptr<velmora::MEnergy> energy_;
  std::unique_ptr<velmora::MEnergyLapLink> link_;
  std::unique_ptr<velmora::LapContext> context_;
  std::unique_ptr<velmora::Lap::LapSolver> solver_;
  velmora::LapResultsTable results_;
};

TEST_F(SegmentEnergy, ALapsFirstForwardSolveStartsFromTheInitialStoredEnergy) {
  const double initial = Event().EnergyModule().InitialStoredEnergy();
  ASSERT_GT(initial, 1e5);
  struct Case {
    const char* what;
    double previousSense;
    double expected;  // stored energy the state starts from
  };
  for (const Case& c : {Case{"a row never solved", 0, initial}, Case{"a solved row with an empty store", 1, 0}}) {
    SCOPED_TRACE(c.what);
    results_(ch::QSEN, 1) = c.previousSense;
    results_(ch::ESOE, 1) = 0;
    results_(ch::SP, 1) = 40;
    results_(ch::THR, 1) = 1;
    ASSERT_EQ(solver_->SegmentAccelerate(2, results_), velmora::eSegmentSolved);
    // The store after the segment is the store before it less what the segment drew.
    EXPECT_NEAR(results_(ch::ESOE, 2) + results_(ch::EXFR, 2), c.expected, 1e-6 * initial);
  }
}

}  // namespace
