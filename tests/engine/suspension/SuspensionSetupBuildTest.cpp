// The suspension's setup build: the ride-height reference plane, spring loads, droop-travel checks,
// static ride heights from the tyres and installation, centre-travel references, the strut tables of
// every corner, the log lines, the failures and the undoing of a failed build.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "TestEngine.h"
#include "TestSupport.h"
#include "foundation/EngineErrors.h"
#include "platform/Error.h"
#include "suspension/CDSusStrut.h"
#include "suspension/SuspBumpRubber.h"
#include "suspension/SuspVariable.h"
#include "suspension/Suspension.h"
#include "utilities/CLog.h"
#include "vehicle/Chassis.h"
#include "vehicle/TyreSet.h"

using testing_support::Catch;
using testing_support::Raised;

using platform::Bounds;
using platform::DoubleArray;
using velmora::Chassis;
using velmora::Suspension;
using velmora::TyreSet;

namespace {

constexpr double kG = 9.80665;

// A fresh engine with a run log whose lines the test collects.
class Engine {
public:
  Engine() {
    state.Units().SetUnits(velmora::eUCDisplacement, velmora::eUCDisplacement_mm);
    state.SetDiagnosticsFolder(dir_.File("diagnostics/"));
    bku::CLog& log = state.RunLog();
    log.Initialise(dir_.File("log.txt"), 50000, true, false, platform::Variant("test"));
    log.StartLogging();
    log.EntryLogged.Subscribe([this](const std::string& line, bku::ELogAction level) { lines.push_back({line, level}); });
  }
  std::string Diagnostics(const std::string& name) const { return dir_.File("diagnostics/" + name); }
  /// Whether a line holding `text` was logged at `level`.
  bool Logged(const std::string& text, bku::ELogAction level) const {
    for (const auto& [line, at] : lines)
      if (at == level && line.find(text) != std::string::npos) return true;
    return false;
  }
  /// The test's own engine state, whose run log and diagnostics folder the builds write to.
  testing_support::TestEngine state;
  std::vector<std::pair<std::string, bku::ELogAction>> lines;

private:
  testing_support::ScratchFolder dir_;
  testing_support::DecimalSeparatorScope dot_{'.'};
};

// Corners 140 kg (FL, FR) and 210 kg (RL, RR) with 25 and 37.5 kg unsprung, wheelbase 2800 mm, tracks 2000 mm,
// ride heights measured at the wheels.
std::unique_ptr<Chassis> TestChassis() { return Chassis::CreateSuspensionTestChassis(); }

// Four tyres of unloaded radius 300 mm and vertical rate 200 N/mm.
std::unique_ptr<TyreSet> TestTyres(testing_support::TestEngine& engine) {
  auto tyres = std::make_unique<TyreSet>();
  tyres->SetEnvironment(&engine);
  for (int32_t corner = velmora::ePosFL; corner <= velmora::ePosRR; ++corner) {
    velmora::Tyre& tyre = tyres->Tyres(corner);
    tyre.SetIsFixedSpringRate(true);
    tyre.SetRollingRadius(300);
    tyre.SetSpringRate(200);
  }
  return tyres;
}

// Corners with bump travel 30 mm, droop 2 mm, spring 400 N/mm, setup strut length 200 mm, velocity ratio 1 and
// installation rate 4000 N/mm; setup ride heights 30, 30, 40 mm; axles without centre springs.
std::unique_ptr<Suspension> TestSuspension(testing_support::TestEngine& engine) {
  auto s = std::make_unique<Suspension>();
  s->SetEnvironment(&engine);
  for (int32_t corner = velmora::ePosFL; corner <= velmora::ePosRR; ++corner) {
    s->SetBumpTravel(corner, 30);
    s->SetDroopTravel(corner, 2);
    s->SetSpringRate(corner, 400);
    s->SetStrutLengthSetup(corner, 200);
    s->SetVelocityRatioFixed(corner, 1);
    s->SetVerticalInstallationRate(corner, 4000);
  }
  s->SetRideHeightSetup(4, 30);
  s->SetRideHeightSetup(5, 30);
  s->SetRideHeightSetup(6, 40);
  for (int32_t axle : {1, 2}) s->SetStrutLengthSetup(axle, 100);
  s->Refresh();
  return s;
}

}  // namespace

TEST(SuspensionSetupBuild, RideHeightPlaneThroughThreeMeasuredPoints) {
  Engine engine;
  const struct {
    double track1, track2, wheelbase, x1, y1, x2, y2, fl, fr, rl;
    double expected[4];
    double tolerance;
  } cases[] = {
      {1500, 1500, 3000, 0, 0, 0, 0, 30, 30, 40, {30, 30, 40, 40}, 0},
      {1500, 1500, 3000, 0, 0, 0, 0, 30, 34, 40, {30, 34, 40, 44}, 1e-12},
      {800, 900, 3000, 300, 0, 300, 0, 30, 30, 50, {32, 32, 52, 52}, 1e-12},
      {800, 900, 3000, 0, 444.4, 0, 500, 30, 30, 50, {30, 30, 50, 50}, 1e-12},
      {800, 900, 3000, 0, 444.4, 0, 500, 30, 38, 50, {30.4, 37.6, 50.45, 58.55}, 0.01},
  };
  for (const auto& c : cases) {
    Chassis chassis;
    chassis.SetTrack(1, c.track1);
    chassis.SetTrack(2, c.track2);
    chassis.SetWheelbase(c.wheelbase);
    chassis.SetRHMeasurementPointX(1, c.x1);
    chassis.SetRHMeasurementPointY(1, c.y1);
    chassis.SetRHMeasurementPointX(2, c.x2);
    chassis.SetRHMeasurementPointY(2, c.y2);
    chassis.Refresh();
    Suspension s;
    s.SetEnvironment(&engine.state);
    s.Strut(4).SetRideHeightSetup(c.fl);
    s.Strut(5).SetRideHeightSetup(c.fr);
    s.Strut(6).SetRideHeightSetup(c.rl);
    s.CalcRHSetupRefFromUser(chassis);
    for (int32_t corner = 4; corner <= 7; ++corner)
      EXPECT_NEAR(s.Strut(corner).RideHeightSetupRef(), c.expected[corner - 4], c.tolerance)
          << "corner " << corner << ", front point " << c.x1 << ", " << c.y1 << ", FR " << c.fr;
  }
}

TEST(SuspensionSetupBuild, MeasurementPointsOnOneLineCannotMakeAPlane) {
  Engine engine;
  Chassis chassis;  // tracks 0: all three points lie on the centre line
  chassis.SetWheelbase(3000);
  chassis.Refresh();
  Suspension s;
  s.SetEnvironment(&engine.state);
  EXPECT_NE(Catch([&] { s.CalcRHSetupRefFromUser(chassis); }).number, 0);
}

TEST(SuspensionSetupBuild, BuildsEveryCornerFromTheSetupLoads) {
  Engine engine;
  auto chassis = TestChassis();
  auto tyres = TestTyres(engine.state);
  auto s = TestSuspension(engine.state);
  s->Build(*chassis, *tyres, false);
  const double springForce = (140 - 25) * kG;  // velocity ratio 1, no centre spring, no rubber, no damper preload
  const velmora::CDSusStrut& fl = s->Strut(4);
  EXPECT_NEAR(fl.SpringForceAtFullDroop(), springForce - 400 * 2, 1e-9);
  EXPECT_EQ(fl.StrutTables().nStrut, 33);
  EXPECT_EQ(fl.DroopTravel(), 2) << "the spring allows the droop travel entered";
  // Hub height at setup: tyre radius under the corner's weight less the installation deflection.
  const double load = 140 * kG;
  const double hubSetup = 300 - load / 200 - load / 4000;
  EXPECT_NEAR(fl.RideHeightOffset(), hubSetup - 30, 1e-9);
  EXPECT_NEAR(fl.RideHeightStatic(), 30, 1e-9) << "grid and setup loads are equal";
  EXPECT_NEAR(s->Strut(7).RideHeightSetupRef(), 40, 1e-12);
  EXPECT_EQ(s->Strut(7).StrutTables().nStrut, 33);
  EXPECT_NEAR(s->Strut(7).SpringForceAtFullDroop(), (210 - 37.5) * kG - 800, 1e-9);
  // Centre-travel references: each corner's droop travel, each axle the mean of its corners.
  for (int32_t p : {1, 2, 4, 5, 6, 7}) EXPECT_DOUBLE_EQ(s->Strut(p).CentreTravelRef(), 2) << p;
  EXPECT_TRUE(engine.Logged("into Suspension.Build", bku::logDiagnostic));
  EXPECT_FALSE(engine.Logged("Entered values have been altered", bku::logNormal));
}

TEST(SuspensionSetupBuild, DroopTravelBeyondTheSpringIsReducedAndLogged) {
  Engine engine;
  Suspension s;
  s.SetEnvironment(&engine.state);
  s.Strut(4).SetDroopTravel(5);
  std::string message;
  s.CheckCornerDroopTravel(2.5, 4, message);
  EXPECT_EQ(s.Strut(4).DroopTravel(), 2.5);
  EXPECT_EQ(message,
            "Droop travel entered for Front left corner = 5.0mm\rDroop travel possible before spring is loose = "
            "2.5mm\r\r");
  s.Strut(7).SetDroopTravel(5);
  s.CheckCornerDroopTravel(2.57, 7, message);
  EXPECT_EQ(s.Strut(7).DroopTravel(), 2.5) << "rounded down to 0.1 mm";
  EXPECT_NE(message.find("Droop travel entered for Rear right corner = 5.0mm\r"), std::string::npos);
  s.Strut(5).SetDroopTravel(2);
  const std::string before = message;
  s.CheckCornerDroopTravel(2, 5, message);
  EXPECT_EQ(message, before) << "a droop travel the spring allows is left alone";
  EXPECT_EQ(s.DroopTravel(4), 0) << "the suspension keeps the value entered";

  // Through the build: front springs of 100 N/mm leave 1127.76 N / 100 = 11.28 mm of droop; 15 mm were entered.
  auto chassis = TestChassis();
  auto tyres = TestTyres(engine.state);
  auto t = TestSuspension(engine.state);
  for (int32_t corner : {4, 5}) {
    t->SetSpringRate(corner, 100);
    t->SetDroopTravel(corner, 15);
  }
  t->Refresh();
  t->Build(*chassis, *tyres, false);
  EXPECT_DOUBLE_EQ(t->Strut(4).DroopTravel(), 11.2);
  EXPECT_DOUBLE_EQ(t->Strut(5).DroopTravel(), 11.2);
  EXPECT_EQ(t->DroopTravel(4), 15);
  EXPECT_EQ(t->Strut(4).StrutTables().nStrut, 43) << "the tables use the reduced travel";
  EXPECT_NEAR(t->Strut(4).CentreTravelRef(), 11.2, 1e-9);
  EXPECT_NEAR(t->Strut(1).CentreTravelRef(), 11.2, 1e-9);
  EXPECT_DOUBLE_EQ(t->Strut(2).CentreTravelRef(), 2);
  EXPECT_TRUE(engine.Logged("Droop travel entered for Front left corner = 15.0mm", bku::logNormal));
  EXPECT_TRUE(engine.Logged("Droop travel entered for Front right corner = 15.0mm", bku::logNormal));
  EXPECT_TRUE(engine.Logged("Entered values have been altered to match possible values", bku::logNormal));
}

TEST(SuspensionSetupBuild, SetupSpringForceMayBeSlightlyNegativeOnly) {
  const struct {
    double margin;  // setup spring force [N]
    bool builds;
  } cases[] = {{-0.5, true}, {-1.5, false}};
  for (const auto& c : cases) {
    Engine engine;
    auto chassis = TestChassis();
    auto tyres = TestTyres(engine.state);
    auto s = TestSuspension(engine.state);
    // The damper preload takes up all of the front-left corner's load and the margin more; with a spring
    // preload, the droop travel must be 0.
    s->SetDamperPreload(4, (140 - 25) * kG - c.margin);
    s->SetSpringPreload(4, 10);
    s->SetDroopTravel(4, 0);
    s->Refresh();
    const Raised r = Catch([&] { s->Build(*chassis, *tyres, false); });
    if (c.builds) {
      EXPECT_EQ(r.number, 0) << r.description;
      EXPECT_NEAR(s->Strut(4).SpringForceAtFullDroop(), 10 + c.margin, 1e-6);
      continue;
    }
    EXPECT_EQ(r.number, velmora::err::kDerivedTablesFailed);
    EXPECT_EQ(r.source, "Suspension.Build");
    EXPECT_EQ(r.description,
              "There was an error initialising the suspension data. Error was: Setup spring force is too high - "
              "spring will be extended. Reduce bump rubber stiffness or free height, or reduce centre spring "
              "contribution");
  }
}

TEST(SuspensionSetupBuild, ARubberPressedAtSetupTakesItsShareOfTheLoad) {
  Engine engine;
  auto chassis = TestChassis();
  auto tyres = TestTyres(engine.state);
  DoubleArray pairs(Bounds{0, 1}, Bounds{0, 1});
  pairs(1, 0) = 300;
  pairs(1, 1) = 3;
  double free = 0;
  double pressed = 0;
  for (double bump : {30.0, 8.0}) {
    auto s = TestSuspension(engine.state);
    s->SetBumpTravel(4, bump);
    s->Refresh();
    s->BumpRubber(4).SetForceDisplacementTable(pairs);
    s->BumpRubber(4).SetFreeHeight(10);
    s->Build(*chassis, *tyres, false);
    (bump == 30 ? free : pressed) = s->Strut(4).SpringForceAtFullDroop();
  }
  EXPECT_NEAR(free, (140 - 25) * kG - 800, 1e-9) << "free height 10 mm within a bump travel of 30 mm";
  EXPECT_NEAR(free - pressed, 200, 1e-9) << "2 mm of rubber compression at setup";
}

TEST(SuspensionSetupBuild, SetupWheelsGiveTheStaticRideHeight) {
  Engine engine;
  auto chassis = TestChassis();
  chassis->SetSetupWheelsAreUsed(true);
  chassis->SetSetupWheelRadius(1, 290);
  chassis->SetSetupWheelRadius(2, 295);
  chassis->SetSprungMassDelta(1, 20);  // 10 kg more at each front corner as run
  chassis->Refresh();
  auto tyres = TestTyres(engine.state);
  auto s = TestSuspension(engine.state);
  s->Build(*chassis, *tyres, false);
  const double setupLoad = chassis->TotalMassSetup(4) * kG;
  const double gridLoad = chassis->TotalMassGrid(4) * kG;
  ASSERT_GT(gridLoad, setupLoad);
  const double hubSetup = 290 - setupLoad / 4000;
  const double hubGrid = 300 - gridLoad / 200 - gridLoad / 4000;
  EXPECT_NEAR(s->Strut(4).RideHeightStatic(), 30 - (hubSetup - hubGrid), 1e-9);
  EXPECT_NEAR(s->Strut(4).RideHeightOffset(), hubSetup - 30, 1e-9);
}

TEST(SuspensionSetupBuild, CentreSpringsShareTheAxleLoadUpToItsWeight) {
  Engine engine;
  auto chassis = TestChassis();
  auto tyres = TestTyres(engine.state);
  {
    // A centre spring with a fixed ratio of 0 takes no part, whatever its spring.
    auto s = TestSuspension(engine.state);
    s->SetVelocityRatioFixed(1, 0);
    s->SetSpringRate(1, 1e6);
    s->SetDroopTravel(1, 50);
    s->Refresh();
    EXPECT_EQ(Catch([&] { s->Build(*chassis, *tyres, false); }).number, 0);
  }
  {
    // Front centre spring: ratio 2, 100 N/mm, 4 mm of droop travel: 400 N over 2 x 2 = 100 N per wheel.
    auto s = TestSuspension(engine.state);
    s->SetVelocityRatioFixed(1, 2);
    s->SetSpringRate(1, 100);
    s->SetDroopTravel(1, 4);
    s->Refresh();
    EXPECT_DOUBLE_EQ(s->CheckCentreDroopTravel(*chassis, 1), 100);
    s->Build(*chassis, *tyres, false);
    EXPECT_NEAR(s->Strut(4).SpringForceAtFullDroop(), (140 - 25) * kG - 100 - 800, 1e-9);
  }
  {
    // A centre spring stronger than the axle's sprung weight (2 x 115 kg) cannot be set up.
    auto s = TestSuspension(engine.state);
    s->SetVelocityRatioFixed(1, 1);
    s->SetSpringRate(1, 1000);
    s->SetDroopTravel(1, 5);
    s->Refresh();
    const Raised check = Catch([&] { s->CheckCentreDroopTravel(*chassis, 1); });
    EXPECT_EQ(check.number, velmora::err::kDerivedTablesFailed);
    EXPECT_EQ(check.source, "Suspension.CheckCentreDroopTravel");
    const std::string text =
        "Front centre strut force under setup conditions is greater than axle weight. Try decreasing the droop "
        "travel, increasing the spring gap at droop or, if you are using a bump rubber, increasing the bump travel.";
    EXPECT_EQ(check.description, text);
    const Raised build = Catch([&] { s->Build(*chassis, *tyres, false); });
    EXPECT_EQ(build.description, "There was an error initialising the suspension data. Error was: " + text);
  }
}

TEST(SuspensionSetupBuild, AFailedBuildLeavesEveryStrutAsItWas) {
  Engine engine;
  auto chassis = TestChassis();
  auto tyres = TestTyres(engine.state);
  auto s = TestSuspension(engine.state);
  s->Build(*chassis, *tyres, false);
  const double wheelForce = s->Strut(4).WheelForce(190, 0);
  const double offset = s->Strut(4).RideHeightOffset();
  // Now the front-left droop travel is reduced on the way, and the rear-left corner fails.
  s->SetSpringRate(4, 100);
  s->SetDroopTravel(4, 15);
  s->SetRideHeightSetup(4, 45);
  s->SetDamperPreload(6, 1e5);
  s->Refresh();
  const Raised r = Catch([&] { s->Build(*chassis, *tyres, false); });
  EXPECT_EQ(r.number, velmora::err::kDerivedTablesFailed);
  const velmora::CDSusStrut& fl = s->Strut(4);
  EXPECT_EQ(fl.DroopTravel(), 15) << "the droop reduction is undone";
  EXPECT_EQ(fl.StrutTables().nStrut, 33) << "the tables of the last good build stay in use";
  EXPECT_EQ(fl.WheelForce(190, 0), wheelForce);
  EXPECT_EQ(fl.RideHeightOffset(), offset);
  EXPECT_DOUBLE_EQ(fl.RideHeightSetupRef(), 30);
  EXPECT_FALSE(engine.Logged("Entered values have been altered", bku::logNormal)) << "nothing was altered";
}

TEST(SuspensionSetupBuild, GeometryCamberOffsetMakesTheKinematicCamberTheSetupCamber) {
  Engine engine;
  auto chassis = TestChassis();
  auto tyres = TestTyres(engine.state);
  auto s = TestSuspension(engine.state);
  // Geometry over strut lengths 160 to 210 mm: hub falling 1:1, ratio 1, camber 0.02 deg per mm.
  DoubleArray g(Bounds{0, 2}, Bounds{0, 1}, Bounds{0, 12});
  for (int32_t k = 1; k <= 12; ++k) {
    g(1, 0, k) = 160;
    g(2, 0, k) = 210;
    g(1, 1, k) = k == 1 ? 50 : k == 3 ? -1 : 1;
    g(2, 1, k) = k == 1 ? 0 : k == 3 ? 0 : 1;
  }
  for (int32_t corner = 4; corner <= 7; ++corner) {
    s->SuspVariable(corner).SetSuspensionDataTables(g);
    s->SetCamberSetup(corner, -2.5);
  }
  s->SetIsFixedCharacteristics(false);
  s->Refresh();
  s->Build(*chassis, *tyres, true);
  EXPECT_NEAR(s->CamberSetupOffset(4), -2.5 - (-0.2), 1e-12);
  EXPECT_NEAR(s->CamberKinematic(200, 0, 4), -2.5, 1e-12);
  EXPECT_NEAR(s->CamberKinematic(210, 0, 4), -2.3, 1e-12);
  EXPECT_NEAR(s->Strut(4).HubPositionSetup(), 10, 1e-12);
  for (const char* name : {"VST-Front Left.txt", "VST-Front Right.txt", "VST-Rear Left.txt", "VST-Rear Right.txt"})
    EXPECT_TRUE(std::filesystem::exists(engine.Diagnostics(name))) << name;
}
