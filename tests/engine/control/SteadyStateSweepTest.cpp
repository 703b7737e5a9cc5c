// The steady-state sweep of the sample single-seater run through the entry object: the states from
// minimum to maximum at the step, the channels of each state, progress, a cancel, the event's run
// parameters left as the user set them, refused ranges, and a state that cannot be balanced.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "control/EngineSession.h"
#include "control/SimControl.h"
#include "event/SimEvent.h"
#include "external/EngineServices.h"
#include "foundation/ChannelIndex.h"
#include "foundation/EngineErrors.h"
#include "foundation/Positions.h"
#include "platform/SafeArray.h"
#include "track/Environment.h"
#include "vehicle/Chassis.h"

using namespace velmora;
using testing_support::Catch;
using testing_support::EnvScope;
using testing_support::ReadBytes;
using testing_support::ScratchFolder;

namespace {

// Drives whole runs through the control object: each test sets run parameters on an opened event,
// calls RunStart and reads back an array with one row per channel and one column per state. Event
// handlers record progress and finished runs in fixture members, so a test can tell a completed
// sweep from one that was refused or cancelled, both of which leave RunStart by an exception.
// Parameters have to be in place before RunStart, and the results are read after it. The constant
// is standard gravity in m/s², which turns the car's mass into its weight.
constexpr double kG = 9.80665;

class Sweep : public ::testing::Test {
protected:
  void SetUp() override {
    control_.Initialise();
    // The event is opened from a copy: its folder becomes the project folder that takes the run's logs.
    std::filesystem::copy(std::string(VELMORA_SAMPLES_DIR) + "/single-seater", project_.Path(),
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    control_.SetProjectFolder(project_.Path());
    auto event = std::make_shared<SimEvent>(control_.Services());
    std::string status;
    control_.Session().SetRunMode(2);
    // A fatal failure in SetUp keeps the test body from running, so no test goes on with an event
    // that was not read.
    ASSERT_TRUE(event->DataReadAll(project_.File("sample.evt"), status)) << status;
    event->Refresh();
    control_.SetSimEvent(event);
    control_.SetRunMode(2);
    // Both handlers capture the fixture and only add to its members. A test that starts several
    // runs has to clear progress_ itself.
    control_.RunProgress.Subscribe([this](double p) { progress_.push_back(p); });
    control_.RunOver.Subscribe([this](const std::string&) { ++runsOver_; });
  }

  SimEvent& Event() { return *control_.SimEvent(); }
  /// Sweeps speed from `min` to `max` at `step`, the accelerations held at 0.
  void SpeedSweep(double min, double max, double step) {
    // Only the minima of the two accelerations are set, because a quantity that is not swept is
    // held at its minimum. Their maxima and steps stay as the event has them.
    SimEvent& e = Event();
    e.SetRPVariable(0);
    e.SetRPSpeedMin(min);
    e.SetRPSpeedMax(max);
    e.SetRPSpeedStep(step);
    e.SetRPLatMin(0);
    e.SetRPLongMin(0);
  }
  platform::DoubleArray Results() { return control_.ResultsStates(0); }
  // States lie along the second dimension and are numbered from 1, so its upper bound is also
  // their count.
  static int32_t States(const platform::DoubleArray& r) { return r.UBound(2); }

  // Declaration order matters here: home_ must exist before the two environment scopes take paths
  // from it, and both scopes are set before control_ is constructed. Destruction runs in reverse,
  // so control_ is gone before the project folder and the environment scopes are.
  ScratchFolder home_;
  EnvScope settings_{"VELMORA_SETTINGS_DIR", home_.File("settings")};
  EnvScope data_{"XDG_DATA_HOME", home_.File("data")};
  ScratchFolder project_;
  SimControl control_;
  std::vector<double> progress_;
  int runsOver_ = 0;
};

TEST_F(Sweep, ASpeedSweepSolvesEveryStateFromMinimumToMaximumAndFillsItsColumn) {
  SpeedSweep(10, 50, 10);
  Event().SetRPLatMax(15);  // not swept: the sweep holds it at its minimum and leaves the event's value
  Event().SetRPLongMax(-8);
  Event().SetRPAngleBank(2);
  Event().SetRPAngleGrade(-1);
  Event().EnvironmentModule().SetWindSpeed(3);
  control_.RunStart();
  EXPECT_TRUE(control_.IsDataGood());
  EXPECT_EQ(runsOver_, 1);
  EXPECT_EQ(Event().RPLatMax(), 15.0);
  EXPECT_EQ(Event().RPLongMax(), -8.0);
  EXPECT_EQ(Event().RPSpeedMax(), 50.0);
  // Progress is the share of states already behind the sweep: with five states the values are 0/5
  // to 4/5 in percent, and 100 is not reported.
  EXPECT_EQ(progress_, (std::vector<double>{0, 20, 40, 60, 80}));

  const platform::DoubleArray r = Results();
  ASSERT_EQ(r.LBound(1), 1);
  ASSERT_EQ(r.UBound(1), ch::kCount);
  ASSERT_EQ(r.LBound(2), 1);
  // From 10 to 50 in steps of 10, both ends included, gives (50 - 10) / 10 + 1 = 5 states.
  ASSERT_EQ(States(r), 5);
  const double weight = Event().ChassisModule().TotalMassGrid(ePosT) * kG;
  // Starting at 0 makes the first state's downforce have to be positive; after that each state
  // must exceed the one before it, as speed rises.
  double previousDownforce = 0;
  for (int32_t s = 1; s <= 5; ++s) {
    EXPECT_EQ(r(ch::SP, s), 10.0 * s);
    EXPECT_EQ(r(ch::AY, s), 0.0);
    EXPECT_EQ(r(ch::AX, s), 0.0);
    for (int32_t c : {ch::QSEG, ch::LDIS, ch::QTIS}) EXPECT_EQ(r(c, s), s) << c;
    EXPECT_EQ(r(ch::QTI, s), 1.0);
    EXPECT_EQ(r(ch::SPW, s), 3.0);
    EXPECT_EQ(r(ch::SPA, s), 10.0 * s + 3.0) << "the wind blows against the car";
    // With no lateral acceleration, speed squared over acceleration has no finite value; the
    // radius channel then holds 30000.
    EXPECT_EQ(r(ch::TR_R, s), 30000.0);
    EXPECT_EQ(r(ch::TR_V, s), 30000.0);
    EXPECT_EQ(r(ch::TR_B, s), 2.0);
    EXPECT_EQ(r(ch::TR_G, s), -1.0);
    EXPECT_EQ(r(ch::QSEN, s), 0.0) << "solved";
    EXPECT_GT(r(ch::ZA_T, s), previousDownforce);
    previousDownforce = r(ch::ZA_T, s);
    // On a banked and graded road the tyres carry the weight's normal part and the downforce.
    const double normalWeight = weight * std::cos(2 * 0.017453293) * std::cos(-1 * 0.017453293);
    // The bank of 2 and the grade of -1 are turned from degrees to radians, leaving about 0.99924
    // of the weight normal to the road. The sum may differ from the tyre load by up to 12.
    EXPECT_NEAR(r(ch::ZT_T, s), normalWeight + r(ch::ZA_T, s), 12.0) << s;
  }
}

TEST_F(Sweep, TheStatesFollowTheRangeAndTheEventKeepsItsRunParameters) {
  struct Case {
    const char* name;
    int32_t variable;
    double min, max, step;  // of the swept variable (speed for variables other than 1 and 2)
    std::vector<double> expected;
  };
  // The first case stops at 9 because the next state, 12, would pass the maximum of 10. A negative
  // step is accepted when it leads from minimum to maximum, as in 12, 6, 0. With equal ends the
  // direction of the step does not matter, and one state results.
  const std::vector<Case> cases = {
      {"last state below the maximum", 0, 0, 10, 3, {0, 3, 6, 9}},
      {"a step of 0 sweeps in steps of 1", 0, 20, 23, 0, {20, 21, 22, 23}},
      {"lateral, downwards", 1, 12, 0, -6, {12, 6, 0}},
      {"longitudinal", 2, -10, 5, 7.5, {-10, -2.5, 5}},
      {"nothing swept: one state at the minima", 3, 25, 60, 5, {25}},
      {"minimum and maximum equal", 0, 30, 30, -4, {30}},
  };
  for (const Case& c : cases) {
    SimEvent& e = Event();
    e.SetRPVariable(c.variable);
    e.SetRPSpeedMin(c.variable == 0 || c.variable == 3 ? c.min : 25);
    e.SetRPSpeedMax(c.variable == 0 || c.variable == 3 ? c.max : 60);
    e.SetRPSpeedStep(c.variable == 0 || c.variable == 3 ? c.step : -5);  // a step of a variable not swept is not used
    e.SetRPLatMin(c.variable == 1 ? c.min : 0);
    // Quantities that are not swept get a maximum different from their minimum, so a run that
    // wrongly used the maximum would show up in the channels checked below.
    e.SetRPLatMax(c.variable == 1 ? c.max : 9);
    e.SetRPLatStep(c.variable == 1 ? c.step : 0);
    e.SetRPLongMin(c.variable == 2 ? c.min : 0);
    e.SetRPLongMax(c.variable == 2 ? c.max : -9);
    e.SetRPLongStep(c.variable == 2 ? c.step : 0);
    // Read back from the event after the setters and before the run, so the later comparison shows
    // only what the run itself changed.
    const double speedMax = e.RPSpeedMax(), latMax = e.RPLatMax(), longMax = e.RPLongMax();
    const double speedStep = e.RPSpeedStep(), latStep = e.RPLatStep(), longStep = e.RPLongStep();
    // The same event and handlers serve all the cases, so reports of the previous run must go
    // before the count is compared.
    progress_.clear();
    control_.RunStart();
    const platform::DoubleArray r = Results();
    // Has to be fatal: the loop below indexes the expected values by state number.
    ASSERT_EQ(States(r), static_cast<int32_t>(c.expected.size())) << c.name;
    const int32_t channel = c.variable == 1 ? ch::AY : (c.variable == 2 ? ch::AX : ch::SP);
    for (int32_t s = 1; s <= States(r); ++s) {
      EXPECT_DOUBLE_EQ(r(channel, s), c.expected[s - 1]) << c.name << " " << s;
      if (c.variable == 1 || c.variable == 2) {
        EXPECT_EQ(r(ch::SP, s), 25.0) << c.name << ": speed at its minimum";
      }
      EXPECT_EQ(r(c.variable == 1 ? ch::AX : ch::AY, s), 0.0) << c.name;
    }
    EXPECT_EQ(progress_.size(), c.expected.size());
    EXPECT_EQ(e.RPSpeedMax(), speedMax) << c.name;
    EXPECT_EQ(e.RPLatMax(), latMax) << c.name;
    EXPECT_EQ(e.RPLongMax(), longMax) << c.name;
    EXPECT_EQ(e.RPSpeedStep(), speedStep) << c.name;
    EXPECT_EQ(e.RPLatStep(), latStep) << c.name;
    EXPECT_EQ(e.RPLongStep(), longStep) << c.name;
  }
}

TEST_F(Sweep, TheTurnRadiusOfAStateIsItsSpeedSquaredOverItsLateralAcceleration) {
  SimEvent& e = Event();
  e.SetRPVariable(1);
  e.SetRPSpeedMin(20);
  e.SetRPLatMin(0);
  e.SetRPLatMax(10);
  e.SetRPLatStep(10);
  e.SetRPLongMin(0);
  control_.RunStart();
  const platform::DoubleArray r = Results();
  ASSERT_EQ(States(r), 2);
  EXPECT_EQ(r(ch::TR_R, 1), 30000.0);
  // 20 squared over 10 is 40, while the first state, at zero lateral acceleration, keeps 30000.
  EXPECT_EQ(r(ch::TR_R, 2), 40.0);
  EXPECT_GT(r(ch::ZTD_F, 2), 0.0) << "the outside wheels are loaded";
}

TEST_F(Sweep, AStepLeadingAwayFromTheMaximumIsRefused) {
  // A step of -10 from 10 moves away from 50, so the maximum could not be reached.
  SpeedSweep(10, 50, -10);
  const auto raised = Catch([&] { control_.RunStart(); });
  EXPECT_EQ(raised.number, err::kDerivedTablesFailed);
  EXPECT_EQ(raised.source, "StartMain.RunStateRange");
  EXPECT_NE(raised.description.find("speed step"), std::string::npos) << raised.description;
  EXPECT_FALSE(control_.IsDataGood());
  // A refused run raises no run-over event, and the step that caused the refusal stays in the
  // event.
  EXPECT_EQ(runsOver_, 0);
  EXPECT_EQ(Event().RPSpeedStep(), -10.0);
}

TEST_F(Sweep, AStateThatCannotBeBalancedIsStoredMarkedAsFailedWithNothingOfTheStateBefore) {
  // Only a state in balance at its first trial can be found: the car at rest is, cornering is not.
  Event().SetSSEquilibriumLoops(0);
  Event().SetSSRetryFromStatic(false);
  Event().SetRPVariable(1);
  Event().SetRPSpeedMin(0);
  Event().SetRPLatMin(0);
  Event().SetRPLatMax(8);
  Event().SetRPLatStep(8);
  Event().SetRPLongMin(0);
  control_.RunStart();
  EXPECT_TRUE(control_.IsDataGood()) << "the sweep runs to its end";
  const platform::DoubleArray r = Results();
  ASSERT_EQ(States(r), 2);
  EXPECT_EQ(r(ch::QSEN, 1), 0.0);
  EXPECT_GT(r(ch::ZT_T, 1), 0.0);
  EXPECT_EQ(r(ch::QSEN, 2), -1.0);
  // The state's own inputs and number are stored even though it failed; only the solved channels
  // are left at 0.
  EXPECT_EQ(r(ch::AY, 2), 8.0);
  EXPECT_EQ(r(ch::QSEG, 2), 2.0);
  for (int32_t c : {ch::ZT_T, ch::ZT_FL, ch::RH_FL, ch::RH_RA, ch::DD_FL, ch::VR_FL, ch::PctF_ZT})
    EXPECT_EQ(r(c, 2), 0.0) << c << ": a channel written only for a solved state keeps nothing of state 1";
  const std::string log = ReadBytes(project_.File("log.txt"));
  EXPECT_NE(log.find("Could not complete calculations for state: Speed = "), std::string::npos) << log;
  // The second search begins one character into the first "Speed = ", past the start of the first
  // message, so it can only match a second failure.
  EXPECT_EQ(log.find("Could not complete calculations for state: Speed = ", log.find("Speed = ") + 1),
            std::string::npos)
      << "one state failed";
}

TEST_F(Sweep, ACancelEndsTheSweepAndLeavesTheDataNotGood) {
  SpeedSweep(0, 40, 10);
  EngineSession& session = control_.Session();
  int polls = 0;
  session.SetMessagePump([&] {
    // At three polls per state, the fourth is the first poll of the second state. If the number of
    // polls per state changes, this count and the expected progress size have to change with it.
    if (++polls == 4) control_.RunCancel();  // three polls per state of a speed sweep
  });
  const auto raised = Catch([&] { control_.RunStart(); });
  // The pump refers to the local poll counter, while the session belongs to the fixture and
  // outlives this function, so the pump is removed before the counter goes.
  session.SetMessagePump(nullptr);
  EXPECT_EQ(raised.number, err::kRunCancelled);
  EXPECT_FALSE(control_.IsDataGood());
  EXPECT_EQ(progress_.size(), 2u) << "the second state was stored, the cancel came at its poll";
  EXPECT_EQ(runsOver_, 0);
}

}  // namespace
