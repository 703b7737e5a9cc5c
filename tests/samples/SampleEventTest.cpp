// The sample event of samples/single-seater: rebuilt by its generator byte for byte, opened whole and valid,
// and its car and circuit read back through the engine and held against what a race engineer expects of a
// modern hybrid single-seater, including hand calculations of top speed and steady cornering speed.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "SampleRun.h"
#include "TestSupport.h"
#include "control/SimControl.h"
#include "event/SimEvent.h"
#include "foundation/ChannelIndex.h"
#include "TestEngine.h"
#include "foundation/Positions.h"
#include "foundation/UnitsClasses.h"
#include "platform/SafeArray.h"
#include "powertrain/Energy.h"
#include "powertrain/Engine.h"
#include "powertrain/Gearbox.h"
#include "suspension/CDSusStrut.h"
#include "suspension/SuspBumpRubber.h"
#include "suspension/SuspVariable.h"
#include "suspension/Suspension.h"
#include "track/Environment.h"
#include "track/Track.h"
#include "vehicle/Aero.h"
#include "vehicle/Chassis.h"
#include "vehicle/Tyre.h"
#include "vehicle/TyreSet.h"

extern char** environ;

using namespace velmora;
using testing_support::ReadBytes;
using testing_support::ScratchFolder;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kG = 9.80665;
constexpr double kKmh = 3.6;

const std::string kSampleFolder = VELMORA_SAMPLE_DIR;
const std::string kEventPath = kSampleFolder + "/sample.evt";

/// The regular files of a folder by name with their bytes, the README left out.
std::map<std::string, std::string> FilesOf(const std::string& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (entry.is_regular_file() && name != "README.md") files[name] = ReadBytes(entry.path().string());
  }
  return files;
}

/// Runs the generator on a folder; its exit status (-1 when it could not run or did not exit).
int RunGenerator(const std::string& folder) {
  std::string program = VELMORA_MAKE_SAMPLE;
  std::vector<char*> argv = {program.data(), const_cast<char*>(folder.c_str()), nullptr};
  pid_t pid = 0;
  if (::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

/// How a run of the generator in a working folder ended.
struct GeneratorRun {
  int exitStatus = -1;
  std::string out, err;
};

/// Runs the generator with the arguments from inside `folder`, its output and errors into files there.
GeneratorRun RunGeneratorIn(const std::string& folder, std::vector<std::string> args) {
  std::string program = VELMORA_MAKE_SAMPLE;
  std::vector<char*> argv = {program.data()};
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const std::string out = folder + "/../generator-out.txt";
  const std::string err = folder + "/../generator-err.txt";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  GeneratorRun run;
  pid_t pid = 0;
  const int rc = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return run;
  int status = 0;
  if (::waitpid(pid, &status, 0) == pid && WIFEXITED(status)) run.exitStatus = WEXITSTATUS(status);
  run.out = ReadBytes(out);
  run.err = ReadBytes(err);
  return run;
}

TEST(SampleEventFiles, TheGeneratorTakesOnlyItsOwnSwitchesAndNeverASwitchForAFolder) {
  ScratchFolder scratch;
  const std::string work = scratch.File("work");
  std::filesystem::create_directories(work);
  const std::string usage = "Usage: velmora-make-sample FOLDER";
  struct Case {
    const char* what;
    std::vector<std::string> args;
    int exitStatus;
    bool usageOnOut;  // else on standard error
    const char* complaint;
  };
  const Case cases[] = {
      {"--help", {"--help"}, 0, true, ""},
      {"-h", {"-h"}, 0, true, ""},
      {"--help after a folder", {"folder", "--help"}, 0, true, ""},
      {"an unknown long switch", {"--force"}, 2, false, "velmora-make-sample: unknown switch --force\n"},
      {"an unknown short switch before a folder", {"-x", "folder"}, 2, false, "velmora-make-sample: unknown switch -x\n"},
      {"no folder", {}, 2, false, ""},
      {"two folders", {"one", "two"}, 2, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const GeneratorRun run = RunGeneratorIn(work, c.args);
    EXPECT_EQ(run.exitStatus, c.exitStatus) << run.err;
    EXPECT_NE((c.usageOnOut ? run.out : run.err).find(usage), std::string::npos) << run.out << run.err;
    EXPECT_NE(run.err.find(c.complaint), std::string::npos) << run.err;
    if (c.usageOnOut) {
      EXPECT_EQ(run.err, "");
    }
    EXPECT_TRUE(std::filesystem::is_empty(work)) << "nothing is written";
  }
  // A folder whose name begins with "-" is reached by a path that does not.
  const GeneratorRun run = RunGeneratorIn(work, {"./-dash"});
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_TRUE(std::filesystem::exists(work + "/-dash/sample.evt"));
}

TEST(SampleEventFiles, TheGeneratorRebuildsTheCommittedFilesByteForByte) {
  ScratchFolder scratch;
  const std::string folder = scratch.File("rebuilt");
  ASSERT_EQ(RunGenerator(folder), 0);
  const auto committed = FilesOf(kSampleFolder);
  const auto rebuilt = FilesOf(folder);
  ASSERT_FALSE(committed.empty());
  std::vector<std::string> committedNames, rebuiltNames;
  for (const auto& [name, bytes] : committed) committedNames.push_back(name);
  for (const auto& [name, bytes] : rebuilt) rebuiltNames.push_back(name);
  ASSERT_EQ(committedNames, rebuiltNames) << "the generator writes exactly the committed files";
  for (const auto& [name, bytes] : committed)
    EXPECT_TRUE(bytes == rebuilt.at(name)) << name << " differs from what the generator writes: run "
                                           << "velmora-make-sample samples/single-seater and commit the result";
}

class SampleEvent : public ::testing::Test {
protected:
  void SetUp() override {
    std::string status = "stale";
    ASSERT_TRUE(event_.DataReadAll(kEventPath, status)) << status;
    ASSERT_EQ(status, "");
    event_.Refresh();
  }

  double Density() const { return event_.EnvironmentModule().Density(); }
  double Mass() const { return event_.ChassisModule().TotalMassGrid(ePosT); }
  /// Downforce area ClA [m2], drag area CdA [m2] and front share of downforce [%] at ride heights [mm].
  void AeroAt(double front, double rear, double& cla, double& cda, double& balance) {
    Aero& aero = event_.AeroModule();
    AeroCoeffs c;
    aero.FindAeroCoeffs(front, rear, 50, 0, 0, 0, row_, c);
    cla = c.Cz * aero.RefArea();
    cda = c.Cx * aero.RefArea();
    balance = c.Balance;
  }
  double SetupRideHeight(int32_t corner) const { return event_.SuspensionModule().RideHeightSetup(corner); }
  /// Engine speed [rpm] in top gear at a road speed [m/s], with the driven tyres' rolling radius and slip.
  double TopGearRpm(double speed) {
    const Gearbox& gearbox = event_.GearboxModule();
    Tyre& rear = event_.TyreSetModule().Tyres(ePosRL);
    const double radius = rear.FindRollingRadius(speed, 2000, -1.5, row_) / 1000;
    return gearbox.OverallRatio(gearbox.ChangeGearCount()) * rear.WheelSpeedWithSlip(speed, 2000) / radius * 60 /
           (2 * kPi);
  }
  /// Power [W] at the wheels at full throttle and a road speed [m/s] in top gear, the boost added when asked
  /// for; none beyond the top gear's limiter (its change-up speed).
  double WheelPowerInTopGear(double speed, bool boost) {
    const Engine& engine = event_.EngineModule();
    const Gearbox& gearbox = event_.GearboxModule();
    const int32_t top = gearbox.ChangeGearCount();
    const double rpm = TopGearRpm(speed);
    if (rpm > gearbox.ChangeUpRPM(top)) return 0;
    bool limiter = false;
    const double torque = engine.FindActualTorque(engine.FindEngineTorque(0, top, rpm, 1, limiter, row_), Density(),
                                                  speed);
    double power = torque * rpm * 2 * kPi / 60;
    if (boost) power += event_.EnergyModule().BoostPowerMax();
    return power * gearbox.MechanicalEfficiency();
  }
  /// Power [W] that drag and rolling resistance take at a road speed [m/s], with the aero at setup ride heights.
  double ResistancePower(double speed) {
    double cla = 0, cda = 0, balance = 0;
    AeroAt(SetupRideHeight(ePosFL), SetupRideHeight(ePosRL), cla, cda, balance);
    const double q = 0.5 * Density() * speed * speed;
    const double normal = Mass() * kG + cla * q;
    Tyre& tyre = event_.TyreSetModule().Tyres(ePosFL);
    const double rolling = tyre.FindRollingResistance(speed, normal / 4, -2, row_) * 4;
    return speed * (cda * q + rolling);
  }
  /// Top speed [m/s] where the power at the wheels meets drag and rolling resistance.
  double TopSpeed(bool boost) {
    double lo = 30, hi = 130;
    for (int i = 0; i < 60; ++i) {
      const double v = 0.5 * (lo + hi);
      (WheelPowerInTopGear(v, boost) > ResistancePower(v) ? lo : hi) = v;
    }
    return 0.5 * (lo + hi);
  }
  /// Steady cornering speed [m/s] on a radius [m]: each axle's two tyres at their static share plus the
  /// downforce (aero at setup ride heights), at the tyres' peak friction for that load, the first axle to
  /// saturate setting the speed (no load transfer, no longitudinal force).
  double CorneringSpeed(double radius) {
    const Chassis& chassis = event_.ChassisModule();
    double cla = 0, cda = 0, balance = 0;
    AeroAt(SetupRideHeight(ePosFL), SetupRideHeight(ePosRL), cla, cda, balance);
    double v = 10;
    for (int i = 0; i < 200; ++i) {
      const double downforce = 0.5 * Density() * cla * v * v;
      double accel = 1e9;
      for (const int32_t corner : {ePosFL, ePosRL}) {
        const bool front = corner == ePosFL;
        const double axleMass = chassis.TotalMassGrid(front ? ePosF : ePosR);
        const double load = (axleMass * kG + downforce * (front ? balance : 100 - balance) / 100) / 2;
        const double camber = event_.SuspensionModule().CamberSetup(corner);
        const double mu = std::abs(event_.TyreSetModule().Tyres(corner).LateralMuMaxSAE(load, 1, camber));
        accel = std::min(accel, 2 * mu * load / axleMass);
      }
      v = 0.5 * v + 0.5 * std::sqrt(accel * radius);
    }
    return v;
  }

  testing_support::TestEngine engine_;  // the test's own engine state
  SimEvent event_{engine_};
  platform::DoubleArray row_{platform::Bounds{0, 300}};
};

TEST_F(SampleEvent, OpensWholeValidAndBuildsItsSuspensionAsEntered) {
  std::string report = "stale";
  EXPECT_TRUE(event_.IsValidAll(report)) << report;
  EXPECT_EQ(report, "");
  EXPECT_EQ(event_.PowertrainType(), ePowertrainBoostThroughEngine);
  EXPECT_EQ(event_.RPLapType(), eLapRoadCourseFlying);
  // Every module comes from the sample's own folder.
  for (const std::string& name : {event_.AeroModuleName(), event_.ChassisModuleName(), event_.EnergyModuleName(),
                                  event_.EngineModuleName(), event_.EnvironmentModuleName(),
                                  event_.GearboxModuleName(), event_.SuspensionModuleName(),
                                  event_.TrackModuleName(), event_.TyreSetModuleName()}) {
    EXPECT_FALSE(name.empty());
    EXPECT_EQ(name.find('/'), std::string::npos) << name;
    EXPECT_TRUE(std::filesystem::is_regular_file(kSampleFolder + "/" + name)) << name;
  }
  // The components each module names were read: four tyres of two kinds, geometry and rubbers at every corner.
  const TyreSet& tyres = event_.TyreSetModule();
  const Suspension& suspension = event_.SuspensionModule();
  for (int32_t p = ePosFL; p <= ePosRR; ++p) {
    EXPECT_GT(tyres.Tyres(p).SlipAngleMax(), 0) << p;
    EXPECT_GT(suspension.SuspVariable(p).StrutCount(), 1) << p;
    EXPECT_GT(suspension.BumpRubber(p).PointCount(), 1) << p;
  }
  EXPECT_NE(tyres.TyreComponentName(ePosFL), tyres.TyreComponentName(ePosRL));
  EXPECT_FALSE(event_.AeroModule().IsFixedAero());
  EXPECT_FALSE(suspension.IsFixedCharacteristics());
  // The setup build accepts springs, rubbers and geometry against the car's weight without changing a travel.
  ASSERT_NO_THROW(event_.BuildSuspension(false));
  for (int32_t p = ePosFL; p <= ePosRR; ++p) EXPECT_DOUBLE_EQ(suspension.Strut(p).DroopTravel(), suspension.DroopTravel(p));
}

TEST_F(SampleEvent, MassesAndDimensionsAreThoseOfAModernSingleSeater) {
  const Chassis& c = event_.ChassisModule();
  EXPECT_NEAR(Mass(), 700, 10) << "kg with driver";
  EXPECT_GE(c.MassPropFrontGrid(), 0.44);
  EXPECT_LE(c.MassPropFrontGrid(), 0.47);
  EXPECT_DOUBLE_EQ(c.TotalMassGrid(ePosFL), c.TotalMassGrid(ePosFR));
  const double unsprung = c.UnsprungMassGrid(ePosF) + c.UnsprungMassGrid(ePosR);
  EXPECT_GE(unsprung / Mass(), 0.08);
  EXPECT_LE(unsprung / Mass(), 0.14);
  EXPECT_GE(c.Wheelbase(), 3000);
  EXPECT_LE(c.Wheelbase(), 3600);
  for (const int32_t axle : {ePosF, ePosR}) {
    EXPECT_GE(c.Track(axle), 1500) << axle;
    EXPECT_LE(c.Track(axle), 1700) << axle;
  }
  EXPECT_GE(c.SprungMassCGHeightRef(), 230);
  EXPECT_LE(c.SprungMassCGHeightRef(), 330);
  EXPECT_EQ(c.DriveType(), Chassis::kDriveRearWheel);
  // Braking authority of 5 to 7 g, more on the front.
  EXPECT_GE(c.BrakingAuthorityMax() / (Mass() * kG), 5);
  EXPECT_LE(c.BrakingAuthorityMax() / (Mass() * kG), 7);
  EXPECT_GT(c.BrakingPropFront(), 0.5);
  // Ambient conditions of the event, and an air density that an independent humid-air calculation confirms.
  const Environment& air = event_.EnvironmentModule();
  EXPECT_DOUBLE_EQ(air.Temperature(), 20);
  EXPECT_DOUBLE_EQ(air.Pressure(), 1013);
  const double vapour = air.RelativeHumidity() * 610.78 * std::pow(10, 7.5 * 20 / (20 + 237.3));  // [Pa]
  const double density = (101300 - 0.378 * vapour) / (287.05 * 293.15);
  EXPECT_NEAR(Density(), density, 0.005 * density);
}

TEST_F(SampleEvent, SuspensionGivesTheRideFrequenciesAndRollStiffnessOfADownforceCar) {
  Suspension& suspension = event_.SuspensionModule();
  const Chassis& chassis = event_.ChassisModule();
  ASSERT_NO_THROW(event_.BuildSuspension(false));
  double rollStiffness[2] = {0, 0};  // [N.m/deg], front and rear
  double rollCentre[2] = {0, 0};     // [mm] above the ground, from the anti-roll angle over the half track
  for (const int32_t corner : {ePosFL, ePosRL}) {
    const int a = corner == ePosFL ? 0 : 1;
    const double setup = suspension.StrutLengthSetup(corner);
    const double vr = suspension.VelRatio(setup, 0, corner);
    const double wheelRate = suspension.Strut(corner).SpringRate() / (vr * vr);  // [N/mm]
    const double sprung = chassis.TotalMassGrid(corner) - chassis.UnsprungMassGrid(corner);
    const double load = chassis.TotalMassGrid(corner) * kG;
    Tyre& tyre = event_.TyreSetModule().Tyres(corner);
    const double camber = suspension.CamberSetup(corner);
    const double tyreRate =
        1000 / (tyre.LoadedRadius(0, load - 500, camber, row_) - tyre.LoadedRadius(0, load + 500, camber, row_));
    const double series = wheelRate * tyreRate / (wheelRate + tyreRate);
    const double springFrequency = std::sqrt(wheelRate * 1000 / sprung) / (2 * kPi);
    const double rideFrequency = std::sqrt(series * 1000 / sprung) / (2 * kPi);
    EXPECT_GE(springFrequency, 3.5) << corner;
    EXPECT_LE(springFrequency, 6.0) << corner;
    EXPECT_GE(rideFrequency, 3.0) << corner;
    EXPECT_LE(rideFrequency, 5.0) << corner;
    EXPECT_GE(tyreRate, 250) << corner;
    EXPECT_LE(tyreRate, 500) << corner;
    // The wheel rate rises in bump: the velocity ratio falls as the strut shortens.
    EXPECT_LT(suspension.VelRatio(setup - 10, 0, corner), vr) << corner;
    // The rubber is free at setup and reached within the bump travel.
    const double rubberFree = suspension.BumpTravel(corner) - suspension.BumpRubber(corner).FreeHeight();
    EXPECT_GT(rubberFree, 0) << corner;
    EXPECT_GT(suspension.BumpRubber(corner).FindForce(suspension.BumpTravel(corner) - rubberFree), 1000) << corner;

    // Roll: the bar's force for a few millimetres of opposite wheel travel, from its own geometry pages.
    const double d = 2;  // [mm] of strut travel
    double barInput = 0;
    platform::DoubleArray state(platform::Bounds{0, 300});
    const double leftForce =
        suspension.ForceAntiRollBar(corner, 0, 0, barInput, state, setup - d, setup + d, 0);
    const double rightForce =
        suspension.ForceAntiRollBar(corner + 1, 0, 0, barInput, state, setup - d, setup + d, 0);
    EXPECT_NEAR(leftForce, -rightForce, 1e-6 * std::abs(leftForce)) << "the bar acts equally on both sides";
    const double wheelTravel = vr * d;
    const double barRate = std::abs(leftForce) / wheelTravel;  // [N/mm] per wheel in roll
    EXPECT_GT(barRate, 0.3 * wheelRate) << corner;
    EXPECT_LT(barRate, 2.0 * wheelRate) << corner;
    const double halfTrack = chassis.Track(a == 0 ? ePosF : ePosR) / 2000;  // [m]
    rollStiffness[a] = 2 * (wheelRate + barRate) * 1000 * halfTrack * halfTrack * kPi / 180;
    rollCentre[a] = std::tan(suspension.AntiRoll(corner, setup, 0) * kPi / 180) * halfTrack * 1000;
    EXPECT_GT(rollCentre[a], 0) << corner;
    EXPECT_LT(rollCentre[a], 120) << corner;
  }
  const double share = rollStiffness[0] / (rollStiffness[0] + rollStiffness[1]);
  EXPECT_GE(share, 0.5) << "front-biased roll stiffness";
  EXPECT_LE(share, 0.68);
  // Roll gradient of a stiff downforce car: the sprung weight's moment about the roll axis per g.
  const double sprungMass = chassis.SprungMassGrid(ePosT);
  const double front = chassis.SprungMassPropFrontGrid();
  const double rollAxis = front * rollCentre[0] + (1 - front) * rollCentre[1];
  const double gradient = sprungMass * kG * (chassis.SprungMassCGHeightRef() - rollAxis) / 1000 /
                          (rollStiffness[0] + rollStiffness[1]);
  EXPECT_GE(gradient, 0.05) << "deg/g";
  EXPECT_LE(gradient, 0.3) << "deg/g";
}

TEST_F(SampleEvent, TyresGripAboutOnePointSevenFallingWithLoadOnA330mmRadius) {
  for (const int32_t corner : {ePosFL, ePosRL}) {
    Tyre& tyre = event_.TyreSetModule().Tyres(corner);
    const double camber = event_.SuspensionModule().CamberSetup(corner);
    double last = 10;
    for (const double load : {1000.0, 1500.0, 3000.0, 4500.0, 6000.0, 8000.0, 10000.0}) {
      const double mu = std::abs(tyre.LateralMuMaxSAE(load, 1, camber));
      EXPECT_LT(mu, last) << "peak friction falls with load: " << corner << " at " << load;
      EXPECT_NEAR(mu, std::abs(tyre.LateralMuMaxSAE(load, -1, camber)), 0.01) << "symmetric in slip";
      last = mu;
    }
    const double light = std::abs(tyre.LateralMuMaxSAE(1500, 1, camber));
    const double heavy = std::abs(tyre.LateralMuMaxSAE(10000, 1, camber));
    EXPECT_GE(light, 1.6) << corner;
    EXPECT_LE(light, 1.9) << corner;
    EXPECT_GE(1 - heavy / light, 0.10) << corner;
    EXPECT_LE(1 - heavy / light, 0.25) << corner;
    // Peak slip angle of a racing slick, the force falling a little beyond it.
    const double load = event_.ChassisModule().TotalMassGrid(corner) * kG * 2;
    double peakSlip = 0, peakForce = 0;
    for (double slip = 0.25; slip <= 15; slip += 0.25) {
      const double fy = std::abs(tyre.LateralForce(slip, load, camber));
      if (fy > peakForce) peakForce = fy, peakSlip = slip;
    }
    EXPECT_GE(peakSlip, 4) << corner;
    EXPECT_LE(peakSlip, 9) << corner;
    EXPECT_LT(std::abs(tyre.LateralForce(15, load, camber)), 0.97 * peakForce) << corner;
    EXPECT_GT(std::abs(tyre.LateralForce(15, load, camber)), 0.8 * peakForce) << corner;
    // Radii and rolling resistance.
    const double staticLoad = event_.ChassisModule().TotalMassGrid(corner) * kG;
    EXPECT_GE(tyre.LoadedRadius(0, staticLoad, camber, row_), 325) << corner;
    EXPECT_LE(tyre.LoadedRadius(0, staticLoad, camber, row_), 340) << corner;
    EXPECT_GE(tyre.LoadedRadius(80, 3 * staticLoad, camber, row_), 315) << "at speed under downforce";
    EXPECT_NEAR(tyre.FindRollingRadius(50, staticLoad, camber, row_), 330, 10) << corner;
    const double crr = tyre.FindRollingResistance(50, staticLoad, camber, row_) / staticLoad;
    EXPECT_GE(crr, 0.008) << corner;
    EXPECT_LE(crr, 0.02) << corner;
  }
}

TEST_F(SampleEvent, AeroMapGivesGroundEffectDownforceAndDragWithRealisticSensitivity) {
  const double front = SetupRideHeight(ePosFL), rear = SetupRideHeight(ePosRL);
  double cla = 0, cda = 0, balance = 0;
  AeroAt(front, rear, cla, cda, balance);
  EXPECT_GE(cla, 3.5) << "m2";
  EXPECT_LE(cla, 4.5) << "m2";
  EXPECT_GE(cda, 1.0) << "m2";
  EXPECT_LE(cda, 1.3) << "m2";
  EXPECT_GE(cla / cda, 3.0);
  EXPECT_LE(cla / cda, 4.5);
  EXPECT_GE(balance, 40);
  EXPECT_LE(balance, 50);
  // Sitting 15 mm lower at the front, as at speed, gains a little downforce and moves it forward.
  double lowCla = 0, lowCda = 0, lowBalance = 0;
  AeroAt(front - 15, rear, lowCla, lowCda, lowBalance);
  EXPECT_GE(lowCla / cla - 1, 0.01);
  EXPECT_LE(lowCla / cla - 1, 0.10);
  EXPECT_GE(lowBalance - balance, 0.5);
  EXPECT_LE(lowBalance - balance, 4);
  // Over the ride heights the car runs at, the downforce stays within 15 % of its setup value; close to the
  // ground at the front the floor stalls.
  double best = 0;
  for (double f = 15; f <= 50; f += 5) {
    for (double r = 40; r <= 110; r += 10) {
      double c = 0, d = 0, b = 0;
      AeroAt(f, r, c, d, b);
      EXPECT_NEAR(c, cla, 0.15 * cla) << f << " / " << r;
      best = std::max(best, c);
    }
  }
  double stall = 0;
  AeroAt(5, rear, stall, cda, balance);
  EXPECT_LT(stall, 0.85 * best);
  // The forces follow from the coefficients and the event's air: 2 to 3 times the car's weight at 300 km/h.
  Aero& aero = event_.AeroModule();
  AeroCoeffs c;
  aero.FindAeroCoeffs(front, rear, 300 / kKmh, 0, 0, 0, row_, c);
  AeroForces forces;
  aero.FindAeroForces(c, 300 / kKmh, forces);
  const double q = 0.5 * Density() * std::pow(300 / kKmh, 2);
  EXPECT_NEAR(forces.Fz, cla * q, 1e-6 * forces.Fz);
  EXPECT_GE(forces.Fz / (Mass() * kG), 2);
  EXPECT_LE(forces.Fz / (Mass() * kG), 3);
}

TEST_F(SampleEvent, PowertrainGives550kWOnEightGearsAndA120kWHybridBoost) {
  const Engine& engine = event_.EngineModule();
  double peakPower = 0, peakRpm = 0;
  for (double rpm = engine.MinRpm(); rpm <= engine.MaxRpm(); rpm += 50) {
    bool limiter = false;
    const double torque = engine.FindActualTorque(engine.FindEngineTorque(0, 8, rpm, 1, limiter, row_), Density(), 60);
    const double power = torque * rpm * 2 * kPi / 60;
    if (power > peakPower) peakPower = power, peakRpm = rpm;
  }
  EXPECT_NEAR(peakPower, 550e3, 0.03 * 550e3) << "W";
  EXPECT_GE(peakRpm, 10500);
  EXPECT_LE(peakRpm, 12500);
  EXPECT_NEAR(engine.MaxPowerRpm(), peakRpm, 500);
  EXPECT_GE(engine.MaxRpm(), 12000);
  EXPECT_LE(engine.MaxRpm(), 15500);
  // Closed throttle brakes the engine; part throttle gives part torque.
  bool limiter = false;
  EXPECT_LT(engine.FindEngineTorque(0, 1, 10000, 0, limiter, row_), 0);
  EXPECT_LT(engine.FindEngineTorque(0, 1, 10000, 0.5, limiter, row_), engine.FindEngineTorque(0, 1, 10000, 1, limiter, row_));
  // About 100 kg/h of fuel at peak power.
  double mass = 0, flow = 0;
  engine.FindFuelConsumption(peakRpm, 1, 1, peakPower, mass, flow);
  EXPECT_GE(flow, 90) << "kg/h";
  EXPECT_LE(flow, 105) << "kg/h";

  // Eight gears closing up towards the top, 80 to 120 km/h in first and 330 to 370 km/h in eighth.
  const Gearbox& gearbox = event_.GearboxModule();
  ASSERT_EQ(gearbox.ChangeGearCount(), 8);
  Tyre& rear = event_.TyreSetModule().Tyres(ePosRL);
  const double radius = rear.FindRollingRadius(50, 2000, -1.5, row_) / 1000;
  const auto speedAt = [&](int32_t gear, double rpm) {
    return rpm * 2 * kPi / 60 / gearbox.OverallRatio(gear) * radius / (1 + rear.SlipRatio(50, 2000)) * kKmh;
  };
  double lastStep = 10;
  for (int32_t g = 1; g < 8; ++g) {
    const double step = gearbox.OverallRatio(g) / gearbox.OverallRatio(g + 1);
    EXPECT_GE(step, 1.1) << g;
    EXPECT_LE(step, 1.35) << g;
    EXPECT_LE(step, lastStep + 1e-9) << "the steps close up towards the top: " << g;
    lastStep = step;
    // An upshift lands in the power band; a downshift stays below the limiter.
    EXPECT_GE(gearbox.ChangeUpRPM(g) / step, 9500) << g;
    EXPECT_LE(gearbox.ChangeDownRPM(g), engine.MaxRpm()) << g;
  }
  EXPECT_GE(speedAt(1, gearbox.ChangeUpRPM(1)), 80);
  EXPECT_LE(speedAt(1, gearbox.ChangeUpRPM(1)), 120);
  EXPECT_GE(speedAt(8, gearbox.ChangeUpRPM(8)), 330);
  EXPECT_LE(speedAt(8, gearbox.ChangeUpRPM(8)), 370);
  EXPECT_LT(gearbox.ChangeUpRPM(8), engine.MaxRpm()) << "the top gear's limiter below the engine's";
  EXPECT_GE(gearbox.MechanicalEfficiency(), 0.9);
  EXPECT_LT(gearbox.MechanicalEfficiency(), 1);

  // The hybrid: a 120 kW machine, a 4 MJ usable store, boost rules that fit the store, recovery at the rear.
  const Energy& energy = event_.EnergyModule();
  ASSERT_TRUE(energy.IsInUse());
  EXPECT_TRUE(energy.IsBoostAvailable());
  EXPECT_NEAR(energy.BoostPowerMax(), 120e3, 10e3);
  const double generatorPower = energy.FindGeneratorTorqueLimit(11000) * 11000 * 2 * kPi / 60;
  EXPECT_NEAR(generatorPower, -120e3, 12e3);
  EXPECT_LT(energy.FindGeneratorTorqueLimit(3000), 0);
  const double usable = energy.MaxStoredEnergy() - energy.MinStoredEnergy();
  EXPECT_NEAR(usable, 4e6, 0.5e6) << "J";
  EXPECT_LE(energy.BoostSecondsMax() * energy.BoostPowerMax(), 1.05 * usable) << "a lap's boost fits the store";
  EXPECT_GE(energy.BoostDuration() * energy.BoostActivations(), energy.BoostSecondsMax());
  EXPECT_TRUE(energy.UseAxleRecovery(ePosR));
  EXPECT_DOUBLE_EQ(energy.InitialStoredEnergy(), energy.MaxStoredEnergy());
}

TEST_F(SampleEvent, CircuitIsAClosedSmoothRoadCourseWithSlowMediumAndFastCorners) {
  const Track& track = event_.TrackModule();
  EXPECT_GE(track.TrackLength(), 4000) << "m";
  EXPECT_LE(track.TrackLength(), 5000) << "m";
  const int32_t n = track.SegmentCount();
  ASSERT_GT(n, 2);
  EXPECT_LE(track.TrackLength() / n, 6) << "m per segment";
  // Closed in plan and in height.
  EXPECT_NEAR(track.SegmentX(n), track.SegmentX(0), 0.05);
  EXPECT_NEAR(track.SegmentY(n), track.SegmentY(0), 0.05);
  EXPECT_NEAR(track.SegmentZ(n), track.SegmentZ(0), 0.05);
  // Smooth: the chord of each segment turns from the one before by what the curvatures of the two give, so no
  // element starts off the tangent of the one before; one clockwise turn in all.
  const auto chord = [&](int32_t s) {
    const int32_t before = s == 1 ? 0 : s - 1;
    return std::atan2(track.SegmentY(s) - track.SegmentY(before), track.SegmentX(s) - track.SegmentX(before));
  };
  double turning = 0, worst = 0;
  int32_t worstSegment = 0;
  for (int32_t s = 1; s <= n; ++s) {
    const int32_t next = s == n ? 1 : s + 1;
    const double change = std::remainder(chord(next) - chord(s), 2 * kPi);
    const double expected = 0.5 * (track.SegmentInvRadius(s) * track.SegmentLength(s) +
                                   track.SegmentInvRadius(next) * track.SegmentLength(next));
    if (std::abs(change - expected) > worst) worst = std::abs(change - expected), worstSegment = s;
    turning += change;
  }
  EXPECT_LT(worst * 180 / kPi, 0.2) << "deg off the tangent after segment " << worstSegment;
  EXPECT_NEAR(turning * 180 / kPi, -360, 0.5);

  // Corners: runs of arcs turning the same way.
  const platform::DoubleArray elements = track.ElementDataTable();
  const int32_t count = track.ElementCount();
  struct Corner {
    double radius = 1e9;  // tightest [m]
    double angle = 0;     // [deg]
  };
  std::vector<Corner> corners;
  double straight = 0, longestStraight = 0, sign = 0;
  for (int32_t e = 1; e <= count; ++e) {
    const double r = elements(e - 1, Track::eColRadius);
    const double length = track.ElementLength(e);
    if (r == 0) {
      straight += length;
      longestStraight = std::max(longestStraight, straight);
      sign = 0;
      continue;
    }
    straight = 0;
    if ((r > 0 ? 1 : -1) != sign) corners.push_back({});
    sign = r > 0 ? 1 : -1;
    corners.back().radius = std::min(corners.back().radius, std::abs(r));
    corners.back().angle += length / std::abs(r) * 180 / kPi;
  }
  int slow = 0, medium = 0, fast = 0;
  double tightest = 1e9;
  for (const Corner& c : corners) {
    EXPECT_GE(c.angle, 20) << "a corner, not a kink";
    tightest = std::min(tightest, c.radius);
    (c.radius < 50 ? slow : c.radius < 100 ? medium : fast)++;
  }
  EXPECT_GE(corners.size(), 10u);
  EXPECT_LE(corners.size(), 16u);
  EXPECT_GE(tightest, 12) << "m, the hairpin";
  EXPECT_LE(tightest, 25) << "m, the hairpin";
  EXPECT_GE(slow, 3);
  EXPECT_GE(medium, 2);
  EXPECT_GE(fast, 3);
  EXPECT_GE(longestStraight, 700) << "m";
  EXPECT_LE(longestStraight, 1100) << "m";
  // Elevation: tens of metres, on grades a road course has.
  double low = 0, high = 0;
  for (int32_t s = 0; s <= n; ++s) low = std::min(low, track.SegmentZ(s)), high = std::max(high, track.SegmentZ(s));
  EXPECT_GE(high - low, 20) << "m";
  EXPECT_LE(high - low, 60) << "m";
  for (int32_t e = 0; e < count; ++e) EXPECT_LE(std::abs(elements(e, Track::eColGrade)), 6) << "element " << e + 1;
  // Boost onsets where straights begin, each demanding a power the energy system allows.
  int onsets = 0;
  for (int32_t s = 1; s <= n; ++s) {
    if (track.SegmentEnergyFunction(s) % 1000 != 1) continue;
    ++onsets;
    EXPECT_EQ(track.SegmentInvRadius(s), 0) << "segment " << s;
    EXPECT_GT(track.SegmentEnergyData(s), 0);
    EXPECT_LE(track.SegmentEnergyData(s), event_.EnergyModule().BoostPowerMax());
  }
  EXPECT_EQ(onsets, event_.EnergyModule().BoostActivations());
  EXPECT_EQ(track.BoostDemandType(), 1) << "power demand";
}

TEST_F(SampleEvent, HandCalculatedTopAndCorneringSpeedsArePlausible) {
  // Top speed where the power at the wheels meets drag and rolling resistance.
  const double withoutBoost = TopSpeed(false) * kKmh;
  const double withBoost = TopSpeed(true) * kKmh;
  EXPECT_GE(withoutBoost, 310) << "km/h";
  EXPECT_LE(withoutBoost, 335) << "km/h";
  EXPECT_GE(withBoost, 330) << "km/h";
  EXPECT_LE(withBoost, 355) << "km/h";
  // Power, not the limiter, sets it: the gearing still has revs to give.
  const Gearbox& gearbox = event_.GearboxModule();
  EXPECT_LT(TopGearRpm(withBoost / kKmh), gearbox.ChangeUpRPM(gearbox.ChangeGearCount()));
  EXPECT_GT(TopGearRpm(withBoost / kKmh), event_.EngineModule().MaxPowerRpm()) << "eighth is not so long that the car tops out below peak power";
  // Steady cornering speed from grip and downforce: the hairpin, a slow corner and a fast sweeper of the
  // circuit, each lateral acceleration that of a downforce car.
  const Track& track = event_.TrackModule();
  double tightest = 1e9;
  for (int32_t e = 1; e <= track.ElementCount(); ++e) {
    const double r = std::abs(track.ElementDataTable()(e - 1, Track::eColRadius));
    if (r > 0) tightest = std::min(tightest, r);
  }
  const struct {
    double radius, low, high;  // [m], [km/h]
  } cases[] = {{tightest, 55, 80}, {40, 95, 125}, {110, 220, 290}};
  for (const auto& c : cases) {
    const double v = CorneringSpeed(c.radius);
    EXPECT_GE(v * kKmh, c.low) << "R " << c.radius;
    EXPECT_LE(v * kKmh, c.high) << "R " << c.radius;
    EXPECT_GE(v * v / c.radius / kG, 1.8) << "R " << c.radius;
    EXPECT_LE(v * v / c.radius / kG, 5.5) << "R " << c.radius;
  }
}

// The lap of the sample, run as the main job runs it: a flying lap as fast as the car's class laps a 4.6 km
// road course, its top speed short of the hand-calculated limit on a straight too short to reach it, its
// slowest point at the hairpin near the hand-calculated steady speed there, and a flying start from the
// speed the lap ends with.
TEST_F(SampleEvent, ItsFlyingLapIsThatOfAModernHybridSingleSeater) {
  const double withBoost = TopSpeed(true) * kKmh;
  const Track& sampleTrack = event_.TrackModule();
  double tightest = 1e9;
  for (int32_t e = 1; e <= sampleTrack.ElementCount(); ++e) {
    const double r = std::abs(sampleTrack.ElementDataTable()(e - 1, Track::eColRadius));
    if (r > 0) tightest = std::min(tightest, r);
  }
  const double hairpin = CorneringSpeed(tightest) * kKmh;

  // The engine's start-up makes its folders in the user's data folder: a scratch one, not the real one.
  ScratchFolder home;
  testing_support::EnvScope settings("VELMORA_SETTINGS_DIR", home.File("settings"));
  testing_support::EnvScope data("XDG_DATA_HOME", home.File("data"));
  SimControl control;
  control.Initialise();
  ScratchFolder project;  // the run writes its logs into the project folder, never into the sample's own
  ASSERT_TRUE(testing_support::OpenOneStateSweep(control, project.Path(), true));
  control.SetRunMode(4);
  control.RunStart();
  ASSERT_TRUE(control.IsDataGood());
  const platform::DoubleArray lap = control.ResultsStates(0);
  const int32_t n = control.Session().CurrentEvent()->TrackModule().SegmentCount();
  ASSERT_EQ(lap.UBound(2), n);

  double time = 0, top = 0, slowest = 1e9;
  int32_t slowestSegment = 0;
  for (int32_t s = 1; s <= n; ++s) {
    time += lap(ch::QTI, s);
    top = std::max(top, lap(ch::SP, s));
    if (lap(ch::SP, s) < slowest) slowest = lap(ch::SP, s), slowestSegment = s;
  }
  top *= kKmh;
  slowest *= kKmh;
  EXPECT_GE(time, 78) << "s: about 200 km/h on average";
  EXPECT_LE(time, 90) << "s";
  EXPECT_GE(top, 0.85 * withBoost) << "km/h on the 936 m main straight";
  EXPECT_LE(top, withBoost) << "km/h: never beyond the balance of power and drag";
  EXPECT_NEAR(slowest, hairpin, 0.12 * hairpin) << "km/h at segment " << slowestSegment;
  EXPECT_LT(std::abs(sampleTrack.SegmentInvRadius(slowestSegment)), 1.05 / tightest)
      << "the slowest point lies in the hairpin";
  EXPECT_GT(std::abs(sampleTrack.SegmentInvRadius(slowestSegment)), 0.5 / tightest);
  // A flying lap starts at the speed it ends with: the first segment accelerates out of the last one's state.
  ASSERT_EQ(lap(ch::QSEN, 1), 1) << "the lap starts on the main straight";
  const double firstLength = lap(ch::LDIS, 1);
  EXPECT_NEAR(lap(ch::SP, 1) * lap(ch::SP, 1),
              lap(ch::SP, n) * lap(ch::SP, n) + 2 * lap(ch::AX, 1) * firstLength, 1e-6 * lap(ch::SP, 1) * lap(ch::SP, 1));
}

}  // namespace
