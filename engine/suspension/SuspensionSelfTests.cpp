// The suspension's self-tests: the sample suspensions, the test suspension built on the suspension
// test chassis, the anti-roll bar, centre-spring, ride-height and steer-angle checks and the file
// tests against the reference files of the self-test folder, older versions included.
#include <cmath>
#include <memory>

#include "foundation/DataChannels.h"
#include "foundation/MLibDataClass.h"
#include "foundation/MServices.h"
#include "foundation/NumericTools.h"
#include "suspension/CDSusStrut.h"
#include "suspension/SuspSteering.h"
#include "suspension/Suspension.h"
#include "utilities/CMathUtils.h"
#include "vehicle/Chassis.h"
#include "vehicle/Tyre.h"
#include "vehicle/TyreSet.h"

namespace velmora {

namespace {

// Builds suspensions with known settings and compares what they calculate or read from file with
// expected values. One routine makes both the metric and the imperial sample, dividing metric
// figures by a conversion factor. The test runner calls the calculation tests through a table and
// files each name under passed or failed; the file tests then file their own results. The
// anti-roll bar and ride-height tests change the suspension they are called on, while the others
// work on suspensions of their own. Settings reach the struts through Refresh, so a setter comes
// before Refresh and Refresh before Build.
constexpr double kMillimetresPerInch = 25.4;
constexpr double kNewtonsPerPound = 4.448222;
// These factors are metric units per imperial unit, so a metric figure is divided by them: 25.1 mm
// / 25.4 gives about 0.988 in.
constexpr double kNewtonMetresPerPoundFoot = 1.3558180656;

// The anti-roll bar ratio with which the fixed bar force is the bar rate times the difference of the wheel travels.
double LinearARBRatio() { return std::sqrt(0.18 / 3.141592654); }

// The sample in the units given: `length` mm per unit of `lengthUnits`, and so on; `exact` picks the
// internal sample's rates (the imperial one carries their converted digits and no compliance).
std::unique_ptr<Suspension> MakeSample(double length, int32_t lengthUnits, double force, int32_t forceUnits,
                                       double rate, int32_t rateUnits, double torsional, int32_t torsionalUnits,
                                       bool exact) {
  auto s = std::make_unique<Suspension>();
  s->Initialise();
  s->SetDescription("sample data file");
  s->SetAntiDiveFixed(1.1);
  s->SetAntiLiftFixed(0);
  s->SetAntiRiseFixed(2.2);
  s->SetAntiSquatFixed(3.3);
  s->SetARBTorsionalRate(ePosF, (exact ? 50.01392 : 50.013915) / torsional, torsionalUnits);
  s->SetARBTorsionalRate(ePosR, 39.2266 / torsional, torsionalUnits);
  for (int32_t m : {ePosF, ePosR}) s->SetARBRatio(m, LinearARBRatio(), eUCDisplacement_mm);
  // The corner tables are in mm, N and N/mm, in the order front left, front right, rear left, rear
  // right.
  const double bumpTravel[] = {25.1, 25.1, 51.6, 51.6};
  const double camber[] = {2, -4, 2.8, -2.8};
  const double droopTravel[] = {3.8, 3.3, 4.6, 0};
  // Only the rear right spring is preloaded, and it is also the only corner with zero droop
  // travel, because Validate reports a corner where both are non-zero.
  const double springPreload[] = {0, 0, 0, 40};
  const double springRate[] = {315.2838, 367.9455, 280.2741, 315.283};
  const double springRateImperial[] = {315.2837975, 367.945508, 280.274057, 315.2837975};
  const double strutLength[] = {309.9, 309.9, 393.7, 393.7};
  const double velocityRatio[] = {1.03, 1.03, 1.08, 1.12};
  for (int32_t c = ePosFL; c <= ePosRR; ++c) {
    // Turns the corner number into a table index from 0 to 3, which relies on the four corner
    // constants being consecutive.
    const int i = c - ePosFL;
    s->SetBumpRubberComponentName(c, "ref self test bumprubber");
    s->SetBumpTravel(c, bumpTravel[i] / length, lengthUnits);
    s->SetCamberSetup(c, camber[i]);
    s->SetDamperPreload(c, 178 / force, forceUnits);
    s->SetDroopTravel(c, droopTravel[i] / length, lengthUnits);
    s->SetSpringPreload(c, springPreload[i] / force, forceUnits);
    // The undivided imperial figure is still in N/mm; dividing by the rate factor makes it lb/in,
    // so 315.2837975 / 0.17513 gives about 1800.3.
    s->SetSpringRate(c, (exact ? springRate[i] : springRateImperial[i]) / rate, rateUnits);
    s->SetStrutLengthSetup(c, strutLength[i] / length, lengthUnits);
    s->SetSuspVariableComponentName(c, c == ePosFR ? "ref self test suspvar RH" : "ref self test suspvar");
    s->SetVelocityRatioFixed(c, velocityRatio[i]);
  }
  if (exact) {
    s->SetCamberStiffnessForce(1, ePosF, 0.0001);
    s->SetToeStiffnessForce(1, ePosF, 0.0001);
    s->SetCamberStiffnessForce(1, ePosR, 0.0002);
    s->SetToeStiffnessForce(1, ePosR, 0.0002);
  }
  s->SetDroopTravel(ePosF, 3 / length, lengthUnits);
  s->SetDroopTravel(ePosR, 25 / length, lengthUnits);
  // With fixed characteristics off, the camber comes from the SuspVariable components named above,
  // and Validate asks for those names instead of a fixed velocity ratio at the corners.
  s->SetIsFixedCharacteristics(false);
  // Three ride heights are enough: they define the reference plane, from which
  // CalcRHSetupRefFromUser works out the rear right corner.
  s->SetRideHeightSetup(ePosFL, 29.2 / length, lengthUnits);
  s->SetRideHeightSetup(ePosFR, 34.3 / length, lengthUnits);
  s->SetRideHeightSetup(ePosRL, 51.1 / length, lengthUnits);
  s->SetRollCentreHeightRef(ePosF, -2.8 / length, lengthUnits);
  s->SetRollCentreHeightRef(ePosR, 71.4 / length, lengthUnits);
  for (int32_t m : {ePosF, ePosR}) {
    s->SetSpringRate(m, 294.1995 / rate, rateUnits);
    s->SetStrutLengthSetup(m, 300 / length, lengthUnits);
  }
  return s;
}

// The tyre set of the test suspension: the test tyre at every corner, grip modifiers 1.
std::unique_ptr<TyreSet> TestTyres(const MLibDataClass::SelfTestRun& run) {
  auto tyres = std::make_unique<TyreSet>();
  tyres->SetGripModifierAxle(ePosF, 1);
  tyres->SetGripModifierAxle(ePosR, 1);
  // Each corner gets a tyre from its own call, so the four corners are filled separately.
  for (int32_t corner = ePosFL; corner <= ePosRR; ++corner) tyres->SetTyres(corner, Tyre::CreateTestingTyre(run));
  return tyres;
}

}  // namespace

// All factors are 1, so the figures of MakeSample go in as they stand, in mm, N, N/mm and N m/deg.
std::unique_ptr<Suspension> Suspension::CreateSampleSuspension() {
  return MakeSample(1, eUCDisplacement_mm, 1, eUCForce_N, 1, eUCSpringRate_N_per_mm, 1,
                    eUCTorsionalSpringRate_N_m_per_deg, true);
}

std::unique_ptr<Suspension> Suspension::CreateSampleSuspensionImperial() {
  // The spring rate factor is derived from the other two: one lb/in is 4.448222 N over 25.4 mm,
  // about 0.1751 N/mm.
  return MakeSample(kMillimetresPerInch, eUCDisplacement_in, kNewtonsPerPound, eUCForce_lb,
                    kNewtonsPerPound / kMillimetresPerInch, eUCSpringRate_lb_per_in, kNewtonMetresPerPoundFoot,
                    eUCTorsionalSpringRate_lb_ft_per_deg, false);
}

std::unique_ptr<Suspension> MSuspension::CreateTestSuspension(const MLibDataClass::SelfTestRun& run) {
  auto s = std::make_unique<Suspension>();
  // Fixed characteristics make BuildCorner use a camber offset of 0 instead of asking a
  // SuspVariable component for the camber.
  s->SetIsFixedCharacteristics(true);
  for (int32_t m : {ePosR, ePosF}) {
    s->SetARBTorsionalRate(m, 0);
    s->SetARBRatio(m, LinearARBRatio());
  }
  for (int32_t m : {ePosF, ePosR}) {
    s->SetDroopTravel(m, 2);
    s->SetStrutLengthSetup(m, 100);
  }
  // The front centre spring starts with rate 0; SelfTest_ForceCentreSpring gives it a rate of 500
  // after the build and relies on the velocity ratio of 2 set here.
  s->SetSpringRate(ePosF, 0);
  s->SetVelocityRatioFixed(ePosF, 2);
  s->SetSpringRate(ePosR, 500);
  s->SetVelocityRatioFixed(ePosR, 0);
  for (int32_t c = ePosFL; c <= ePosRR; ++c) {
    s->SetBumpTravel(c, 30);
    s->SetDroopTravel(c, 2);
    s->SetSpringRate(c, 400);
    s->SetDamperPreload(c, 0);
    s->SetSpringPreload(c, 0);
    s->SetStrutLengthSetup(c, 200);
    s->SetVelocityRatioFixed(c, 1);
    s->SetVerticalInstallationRate(c, 4000);
  }
  // Both front heights are equal, so the plane is level from side to side and the rear right
  // reference comes out the same as the rear left.
  s->SetRideHeightSetup(ePosFL, 30);
  s->SetRideHeightSetup(ePosFR, 30);
  s->SetRideHeightSetup(ePosRL, 40);
  // Build reads lengths, rates and preloads from the struts, so Refresh must first copy the
  // settings above into them.
  s->Refresh();
  const std::unique_ptr<Chassis> chassis = Chassis::CreateSuspensionTestChassis();
  const std::unique_ptr<TyreSet> tyres = TestTyres(run);
  s->Build(*chassis, *tyres, false);
  return s;
}

// --- the tests ----------------------------------------------------------------------------------

void Suspension::TestsRun(const MLibDataClass::SelfTestRun& run, bku::TestList& failed, bku::TestList& passed) {
  // A test listed here must return true for a pass and take the run as its only argument; its name
  // is what appears in the result lists.
  const struct {
    const char* name;
    bool (Suspension::*test)(const MLibDataClass::SelfTestRun&);
  } tests[] = {{"Suspension.SelfTest_ForceAntiRollBar", &Suspension::SelfTest_ForceAntiRollBar},
               {"Suspension.SelfTest_ForceCentreSpring", &Suspension::SelfTest_ForceCentreSpring},
               {"Suspension.SelfTest_CalcRHSetupRefFromUser", &Suspension::SelfTest_CalcRHSetupRefFromUser},
               {"Suspension.SelfTest_SteerAngles", &Suspension::SelfTest_SteerAngles}};
  for (const auto& t : tests) {
    try {
      ((this->*t.test)(run) ? passed : failed).push_back(t.name);
    } catch (...) {
      // A test that raises has failed; the next one still runs.
      run.FileError(t.name, failed);
    }
  }
  // Kept out of the table because it returns nothing: it adds several entries to the lists itself.
  SelfTest_Serialise_Suspension_Legacy(run, failed, passed);
}

bool Suspension::SelfTest_ForceAntiRollBar(const MLibDataClass::SelfTestRun&) {
  SetARBTorsionalRate(ePosF, 500);
  SetARBTorsionalRate(ePosR, 400);
  SetARBRatio(ePosF, LinearARBRatio());
  SetARBRatio(ePosR, LinearARBRatio());
  // The new bar rates and ratios are set before this Refresh so that the force calculation below
  // works with them.
  Refresh();
  platform::DoubleArray row(platform::Bounds{1, DataChannels::kBuiltInCount});
  // The expected force is rate times right minus left travel, positive at the right wheel and
  // negative at the left: 500 * (15 - 10) = 2500 at the front right. The input keeps the sign of
  // right minus left at either wheel, so it is 5 for both front corners and -5 when the travels
  // are swapped.
  const struct {
    int32_t position;
    double left, right, force, input;
  } cases[] = {{ePosFR, 10, 15, 2500, 5}, {ePosFL, 10, 15, -2500, 5}, {ePosRR, 10, 15, 2000, 5},
               {ePosRL, 10, 15, -2000, 5}, {ePosFR, 15, 10, -2500, -5}};
  const bku::CMathUtils& math = MathTools();
  for (const auto& c : cases) {
    double input = 0;
    // A negative left strut length keeps the external anti-roll bar model out.
    const double force = ForceAntiRollBar(c.position, c.left, c.right, input, row, -1, 0, 0);
    if (!math.NumbersAreEqual(platform::Variant(force), platform::Variant(c.force), 6)) return false;
    // This comparison is exact, unlike that of the force, so the input has to be the very same
    // product of ratio and travel difference.
    if (input != LinearARBRatio() * c.input) return false;
  }
  return true;
}

bool Suspension::SelfTest_ForceCentreSpring(const MLibDataClass::SelfTestRun& run) {
  const std::unique_ptr<Suspension> s = MSuspension::CreateTestSuspension(run);
  s->SetSpringRate(ePosF, 500);
  // The rate is set on the strut as well as on the suspension because no Refresh follows to copy
  // it across.
  s->Strut(ePosF).SetSpringRate(500);
  const struct {
    // The expected deflection is half the mean wheel travel plus 1, and the force a quarter of
    // rate times deflection. Travels of 10 and 18 have a mean of 14, giving 14 / 2 + 1 = 8 and 500
    // * 8 / 4 = 1000.
    double left, right, force, deflection;
  } cases[] = {{10, 10, 750, 6}, {10, 18, 1000, 8}};
  for (const auto& c : cases) {
    double deflection = 0;
    const double force = s->ForceCentreSpring(ePosF, c.left, c.right, 0, false, deflection);
    if (force != c.force || deflection != c.deflection) return false;
  }
  return true;
}

bool Suspension::SelfTest_CalcRHSetupRefFromUser(const MLibDataClass::SelfTestRun&) {
  Chassis chassis;
  chassis.SetWheelbase(3000);
  chassis.SetTrack(ePosF, 800);
  chassis.SetTrack(ePosR, 900);
  // The heights go straight to the struts, which is where CalcRHSetupRefFromUser reads them. The
  // rear right is not set because the calculation does not read it.
  Strut(ePosFL).SetRideHeightSetup(30);
  Strut(ePosFR).SetRideHeightSetup(30);
  Strut(ePosRL).SetRideHeightSetup(50);
  // In the second case both points lie 300 mm ahead of their axles. The plane rises 20 mm over
  // 3000 mm, so 2 mm over 300 mm, and the axle heights become 32 and 52. The third case moves the
  // points sideways only, which changes nothing on a plane that is level across.
  const struct {
    double x1, y1, x2, y2;
    double expected[4];
  } cases[] = {{0, 0, 0, 0, {30, 30, 50, 50}}, {300, 0, 300, 0, {32, 32, 52, 52}}, {0, 444.4, 0, 500, {30, 30, 50, 50}}};
  for (const auto& c : cases) {
    chassis.SetRHMeasurementPointX(ePosF, c.x1);
    chassis.SetRHMeasurementPointY(ePosF, c.y1);
    chassis.SetRHMeasurementPointX(ePosR, c.x2);
    chassis.SetRHMeasurementPointY(ePosR, c.y2);
    chassis.Refresh();
    CalcRHSetupRefFromUser(chassis);
    for (int32_t corner = ePosFL; corner <= ePosRR; ++corner)
      if (Strut(corner).RideHeightSetupRef() != c.expected[corner - ePosFL]) return false;
  }
  // A plane tilted sideways at the front carries the tilt to the rear.
  chassis.Refresh();
  // The measurement points of the last case above still apply here, 444.4 mm to the side at the
  // front and 500 mm at the rear; the expected figures depend on them.
  Strut(ePosFL).SetRideHeightSetup(30);
  Strut(ePosFR).SetRideHeightSetup(38);
  Strut(ePosRL).SetRideHeightSetup(50);
  CalcRHSetupRefFromUser(chassis);
  // The front rises 8 mm over 888.8 mm, about 0.009 per mm towards the right. At the front wheels,
  // 400 mm out, that gives 34 - 3.6 = 30.4 and 34 + 3.6 = 37.6. At the rear, from 50 at 500 mm
  // left, it gives 50 + 50 * 0.009 = 50.45 and 50 + 950 * 0.009 = 58.55.
  const double tilted[] = {30.4, 37.6, 50.45, 58.55};
  for (int32_t corner = ePosFL; corner <= ePosRR; ++corner)
    if (!(std::fabs(Strut(corner).RideHeightSetupRef() - tilted[corner - ePosFL]) < 0.01)) return false;
  chassis.Refresh();
  return true;
}

bool Suspension::SelfTest_SteerAngles(const MLibDataClass::SelfTestRun&) {
  const std::unique_ptr<Suspension> s = CreateSampleSuspension();
  // The environment has to be set before Refresh, which uses it to find the files.
  s->SetEnvironment(WiredEnvironment());
  s->Refresh();  // reads the geometry files of the self-test folder
  const struct {
    // The angles grow in proportion to the rack travel up to 20 and then stay put: -10 gives -4.75
    // on the left, -20 gives -9.5, and so does -40. Left and right swap their sizes when the rack
    // moves the other way.
    double rack, left, right;
  } cases[] = {{-40, -9.5, -10.5}, {-20, -9.5, -10.5}, {-10, -4.75, -5.25}, {10, 5.25, 4.75}};
  for (const auto& c : cases) {
    bool clipped = false;
    if (!MServices::NearlyEqual(s->Steering().WheelSteerAngle(ePosFL, 0, c.rack, clipped), c.left, 0.0001)) return false;
    if (!MServices::NearlyEqual(s->Steering().WheelSteerAngle(ePosFR, 0, c.rack, clipped), c.right, 0.0001)) return false;
  }
  return true;
}

void Suspension::SelfTest_Serialise_Suspension_Legacy(const MLibDataClass::SelfTestRun& run, bku::TestList& failed,
                                                      bku::TestList& passed) {
  Suspension read;
  read.SetEnvironment(WiredEnvironment());  // older files name their tables in the project folder
  // The elements of a braced list are const, so the samples are bound by reference; a unique_ptr
  // could not be copied or moved out of it.
  for (const std::unique_ptr<Suspension>& sample : {CreateSampleSuspension(), CreateSampleSuspensionImperial()}) {
    sample->SetEnvironment(WiredEnvironment());
    MLibDataClass::SelfTestSerialise(run, "suspension.sus", failed, passed, *sample, read);
  }
  const std::string& folder = run.Folder();
  const std::string name = "SelfTest_Serialise_Suspension_Legacy";
  // A file that cannot be read fails its test; the next file is still tried.
  const auto legacy = [&](const std::string& file, bool converted) {
    try {
      read.DataRead(folder + file);
      // Both older files are compared with the imperial sample, built afresh for each file because
      // the converted case renames its components.
      std::unique_ptr<Suspension> expected = CreateSampleSuspensionImperial();
      if (converted)
        for (int32_t c = ePosFL; c <= ePosRR; ++c)
          expected->SetSuspVariableComponentName(c, "autoconversion " + MLibDataClass::PositionName(c, false));
      const bool differs = expected->IsDifferent(read);
      (differs ? failed : passed).push_back(name);
      // Both files report under the same test name, so the note carries the file name to tell them
      // apart.
      if (differs) run.NoteFailure(name, file + " differs from the sample");
    } catch (...) {
      run.FileError(name, failed);
    }
  };
  // Version 3.2 gave the corners rocker and camber tables, which come back as converted geometry.
  legacy("ref self test suspension v3.2.sus", true);
  // This file is compared with the component names of the sample unchanged.
  legacy("ref self test suspension v3.3.sus", false);
}

}  // namespace velmora
