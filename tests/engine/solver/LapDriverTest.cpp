// The lap driver's frame on the sample car with passes that stand in for the solvers: the table shaped and
// prepared per lap, the start of each lap type, the speedway warm-up lap with its braking authority and
// its fast laps until the lap closes on itself, the errors passed on unchanged.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "SampleCar.h"
#include "TestSupport.h"
#include "foundation/ChannelIndex.h"
#include "foundation/EngineErrors.h"
#include "platform/Error.h"
#include "solver/LapDriver.h"
#include "solver/LapResults.h"
#include "track/Track.h"
#include "utilities/CLog.h"
#include "vehicle/Chassis.h"

using namespace velmora;
using testing_support::Catch;

namespace {

/// Collects the status texts the engine raises.
class StatusTexts : public EngineEventTarget {
public:
  void RaiseLogMessage(const std::string&, bku::ELogAction) override {}
  void RaiseRunOver(const std::string&) override {}
  void RaiseStatusMessage(const std::string& s) override { texts.push_back(s); }
  void RaiseTrackPosition(int32_t) override {}
  void RaiseRunProgress(double) override {}
  // Kept in the order raised, so front() is the first text of a run. A test that runs the driver
  // more than once has to clear this itself, otherwise a text from an earlier run still counts.
  std::vector<std::string> texts;
};

class LapDriver : public solver_testing::SampleCar {
protected:
  void SetUp() override {
    SampleCar::SetUp();
    // The engine holds a pointer to status_ from here on, so TearDown takes it back before the
    // fixture's members are destroyed.
    engine_.SetEntryObject(&status_);
    bku::CLog& log = engine_.RunLog();  // the run driver's log of the run
    log.Initialise(dir_.File("log.txt"), 50000, true, false, platform::Variant("test"));
    log.StartLogging();
    // The car's own authority. The speedway tests expect this value on the fast laps and again
    // after the run, so it must differ from Lap::kWarmUpBrakingAuthority for them to prove
    // anything.
    Event().ChassisModule().SetBrakingAuthorityMax(12000);
    Event().SetRPRollingStartSpeed(40);
    // Preparations the models would do, noted in order.
    steps_.preparePowertrain = [this] { calls_.push_back("powertrain"); };
    steps_.prepareEnergy = [this] { calls_.push_back("energy"); };
    steps_.prepareStruts = [this] { calls_.push_back("struts"); };
    steps_.reportLowStateOfCharge = [this](LapResultsTable&) { calls_.push_back("low charge"); };
  }
  void TearDown() override {
    engine_.SetEntryObject(nullptr);
    SampleCar::TearDown();
  }
  int32_t Segments() { return Event().TrackModule().SegmentCount(); }
  // Gives the number of the error raised, or 0 when the lap ran through. steps_ is read at the
  // call, so a test can replace a step between two runs.
  int32_t Run() {
    return Catch([&] { Lap::DoLapMain(engine_.Run(), Event(), steps_, results_, reference_); }).number;
  }
  // Matches a whole text, at any position in the run; it says nothing about order.
  bool Raised(const std::string& text) const {
    for (const auto& t : status_.texts)
      if (t == text) return true;
    return false;
  }

  testing_support::ScratchFolder dir_;
  StatusTexts status_;
  Lap::LapSteps steps_;
  std::vector<std::string> calls_;
  LapResultsTable results_, reference_;
};

TEST_F(LapDriver, ARollingStartAcceleratesSegmentOneFromTheRollingSpeedAtFullThrottle) {
  Event().SetRPLapType(eLapRoadCourseRollingStart);
  const int32_t n = Segments();
  // Three segments and a 77 in the second are leftovers to be detected: had the driver reused the
  // table, its upper bound would still be 3 or the 77 would show up in the speed checked below.
  PrepareLapResults(results_, 3);  // the last run's table, of another shape
  results_(ch::SP, 2) = 77;
  // No run gives -1 here, so a step that was not called fails the checks below.
  double entrySpeed = -1, entryThrottle = -1, firstDistance = -1;
  steps_.segmentAccelerate = [&](int32_t segment, LapResultsTable& t) {
    calls_.push_back("accelerate " + std::to_string(segment));
    // The state the lap starts from is handed over in the last segment's column, since that is the
    // segment before segment 1 on the circuit.
    entrySpeed = t(ch::SP, n);
    entryThrottle = t(ch::THR, n);
    firstDistance = t(ch::LDIS, 1);
    return 1;
  };
  steps_.roadCourse = [&](LapResultsTable& t, int32_t start) {
    calls_.push_back("road course " + std::to_string(start));
    // Only the segment times are written, so the running sum checked at the last segment (50
    // segments would give 5.0 s) can come only from the driver's work after this pass.
    for (int32_t i = 1; i <= n; ++i) t(ch::QTI, i) = 0.1;
  };
  ASSERT_EQ(Run(), 0);
  EXPECT_EQ(calls_, (std::vector<std::string>{"powertrain", "energy", "struts", "accelerate 1", "road course 1",
                                              "low charge"}));
  EXPECT_EQ(entrySpeed, 40);
  EXPECT_EQ(entryThrottle, 1.0);
  EXPECT_GT(firstDistance, 0) << "the track channels are there before the first segment";
  ASSERT_EQ(results_.UBound(2), n) << "a fresh table of the track's segments";
  EXPECT_EQ(results_(ch::SP, 2), 0);
  EXPECT_NEAR(results_(ch::QTIS, n), 0.1 * n, 1e-9) << "post-processed";
  EXPECT_EQ(status_.texts.front(), "Running simulation...");
  EXPECT_TRUE(Raised("Running simulation: Road Course - Rolling start..."));
}

TEST_F(LapDriver, AFlyingLapStartsWithTheCorneringSearchOnTheTracksStartSegment) {
  Event().SetRPLapType(eLapRoadCourseFlying);
  const int32_t k = Event().TrackModule().StartSegmentIndex();
  ASSERT_GE(k, 1);
  std::vector<std::string> order;
  steps_.prepareFlyingStart = [&](int32_t start, LapResultsTable&) { order.push_back("energy start " + std::to_string(start)); };
  steps_.segmentCorner = [&](int32_t segment, int32_t gear, double cap, LapResultsTable& t) {
    // std::to_string writes a double with six decimals, so a cap of zero reads "0.000000" in the
    // expected list.
    order.push_back("corner " + std::to_string(segment) + " " + std::to_string(gear) + " " + std::to_string(cap));
    // The full throttle has to be in the segment before the start by the time the search is
    // called, which is why it is checked inside the step.
    EXPECT_EQ(t(ch::THR, Event().TrackModule().PreviousSegment(k)), 1.0);
  };
  steps_.roadCourse = [&](LapResultsTable&, int32_t start) { order.push_back("road course " + std::to_string(start)); };
  ASSERT_EQ(Run(), 0);
  EXPECT_EQ(order, (std::vector<std::string>{"energy start " + std::to_string(k), "corner " + std::to_string(k) + " 0 0.000000",
                                             "road course " + std::to_string(k)}));
  EXPECT_TRUE(Raised("Running simulation: Road Course - Flying lap..."));
  EXPECT_EQ(Lap::FindStartSegment(Event()), k);
}

TEST_F(LapDriver, TheSpeedwayWarmUpRunsOnFullBrakingAuthorityAndTheFastLapsEndWhenTheLapClosesOnItself) {
  Event().SetRPLapType(eLapSpeedwayFlying);
  Event().SetSSSpeedwayWarmUpTolerance(0.25);
  const int32_t n = Segments();
  struct Case {
    const char* what;
    int32_t lapsMax;
    std::vector<double> gaps;  // end-of-lap speed less start speed after each fast lap [m/s]
    int32_t fastLaps;
    int32_t error;
  };
  // The number is above the largest int32_t, so it is cast to the negative value that the error
  // carries.
  const int32_t tooMany = static_cast<int32_t>(0x80048438u);
  // The gap is signed and the tolerance of 0.25 counts as settled: 3.0 and 0.5 go on, 0.25 ends
  // the laps, and so does -4.0. The maximum includes the warm-up lap, so 3 allows two fast laps
  // and the third gap, 1.0, is not reached. These gaps are exact in binary, so 50.25 less 50 is
  // exactly 0.25.
  for (const Case& c : {Case{"settled at once", 5, {0.125}, 1, 0},
                        Case{"settled on the third, at the tolerance", 5, {3.0, 0.5, 0.25}, 3, 0},
                        Case{"start faster than the end", 5, {-4.0}, 1, 0},
                        Case{"never settles", 3, {3.0, 2.0, 1.0}, 2, tooMany},
                        Case{"no fast lap allowed", 1, {}, 0, tooMany}}) {
    SCOPED_TRACE(c.what);
    status_.texts.clear();
    Event().SetSSSpeedwayLapsMax(c.lapsMax);
    // One entry for each call of the pass, the warm-up lap first.
    std::vector<double> authority;
    int32_t fast = 0;
    steps_.speedway = [&](LapResultsTable& t, int32_t start, int32_t pass) {
      EXPECT_EQ(start, 1);
      authority.push_back(Event().ChassisModule().BrakingAuthorityMax());
      // Every fast lap comes as pass 2 and the warm-up lap does not, so fast counts the fast laps
      // alone.
      if (pass == 2) {
        // at() throws if the driver runs more fast laps than the case lists, instead of reading
        // past the end.
        const double gap = c.gaps.at(static_cast<std::size_t>(fast++));
        t(ch::SP, 1) = 50;
        t(ch::SP, n) = 50 + gap;
      }
    };
    EXPECT_EQ(Run(), c.error);
    EXPECT_EQ(fast, c.fastLaps);
    ASSERT_FALSE(authority.empty());
    EXPECT_EQ(authority[0], Lap::kWarmUpBrakingAuthority);
    for (std::size_t i = 1; i < authority.size(); ++i) EXPECT_EQ(authority[i], 12000) << "fast laps brake as the car does";
    // This holds for the cases that end in an error too.
    EXPECT_EQ(Event().ChassisModule().BrakingAuthorityMax(), 12000);
    EXPECT_TRUE(Raised("Running simulation: Speedway - Flying lap - Warm up lap..."));
    // Checked both ways: after two fast laps the texts for laps 1 and 2 must be there and the one
    // for lap 3 must not.
    for (int32_t lap = 1; lap <= 3; ++lap)
      EXPECT_EQ(Raised("Running simulation: Speedway - Flying lap - Fast lap " + std::to_string(lap) + "..."),
                lap <= c.fastLaps)
          << lap;
  }
}

TEST_F(LapDriver, AnErrorInTheWarmUpLapPassesUnchangedAndGivesTheBrakingAuthorityBack) {
  Event().SetRPLapType(eLapSpeedwayFlying);
  // The first call is the warm-up lap, so the error is raised while the braking authority is still
  // the warm-up's.
  steps_.speedway = [](LapResultsTable&, int32_t, int32_t) {
    platform::Raise(err::kRunCancelled, "StartMain.CheckCancel", "Cancel requested");
  };
  // Run() keeps only the number; the source and description are needed here to show that the
  // driver did not put its own in their place.
  const auto r = Catch([&] { Lap::DoLapMain(engine_.Run(), Event(), steps_, results_, reference_); });
  EXPECT_EQ(r.number, err::kRunCancelled);
  EXPECT_EQ(r.source, "StartMain.CheckCancel");
  EXPECT_EQ(r.description, "Cancel requested");
  EXPECT_EQ(Event().ChassisModule().BrakingAuthorityMax(), 12000);
}

TEST_F(LapDriver, ASpeedwayRollingStartRunsOnePassAndALapWithoutItsSolversSaysSo) {
  Event().SetRPLapType(eLapSpeedwayRollingStart);
  std::vector<int32_t> passes;
  steps_.speedway = [&](LapResultsTable& t, int32_t, int32_t pass) {
    passes.push_back(pass);
    // As on the road course, the rolling speed waits in the last segment's column before the pass
    // begins.
    EXPECT_EQ(t(ch::SP, Segments()), 40);
  };
  ASSERT_EQ(Run(), 0);
  EXPECT_EQ(passes, std::vector<int32_t>{1});
  EXPECT_TRUE(Raised("Running simulation: Speedway - Rolling start..."));

  // An empty step must end in the driver's own error that names what is lacking, not in the
  // exception of calling an empty std::function.
  steps_.speedway = nullptr;
  const auto r = Catch([&] { Lap::DoLapMain(engine_.Run(), Event(), steps_, results_, reference_); });
  EXPECT_EQ(r.number, err::kRunModeNotAvailable);
  EXPECT_EQ(r.source, "Lap.DoLapMain");
  EXPECT_NE(r.description.find("speedway pass"), std::string::npos) << r.description;
}

}  // namespace
