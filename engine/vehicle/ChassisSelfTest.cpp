// The chassis self-tests and the sample chassis they and the suspension self-tests build.
#include "foundation/MLibDataClass.h"
#include "vehicle/Chassis.h"

namespace velmora {

namespace {

// Unit factors of the imperial sample: pounds per kilogram, millimetres per inch, newtons per pound-force.
constexpr double kPoundsPerKilogram = 2.20462;
constexpr double kMillimetresPerInch = 25.4;
constexpr double kNewtonsPerPoundForce = 4.448221615;

// Sets the sample chassis through the lets, with masses, lengths and forces given in the units named.
void SetSample(Chassis& c, double massFactor, int32_t massUnits, double lengthDivisor, int32_t lengthUnits,
               double forceDivisor, int32_t forceUnits) {
  // Values are written once in kilograms, millimetres and newtons and restated here. Mass is
  // multiplied because its factor counts pounds per kilogram (5 kg gives 11.0231 lb); length and
  // force are divided because theirs count the small unit in the large one (300 mm gives about
  // 11.811 in).
  const auto mass = [&](double kg) { return kg * massFactor; };
  const auto length = [&](double mm) { return mm / lengthDivisor; };
  const auto force = [&](double n) { return n / forceDivisor; };
  c.Initialise();
  // Passed without a unit, so both samples hand over the same number, as they do for the throttle
  // rate and the fuel volume offset.
  c.SetAxleInertia(ePosF, 1.234);
  c.SetAxleInertia(ePosR, 4.321);
  c.SetBrakingAuthorityMax(force(50000), forceUnits);
  c.SetBrakingMinThrottle(0.1);
  c.SetBrakingPropFront(0.6);
  // A force per second: only the force part is converted, so 5000 becomes about 1124.04 in
  // pounds-force.
  c.SetBrakingRollOffRate(force(5000), forceUnits);
  c.SetDescription("sample chassis file");
  c.SetFuelDensity(mass(1), massUnits);
  c.SetFuelMassPropFront(0.41);
  c.SetFuelVolumeDelta(45);
  c.SetIsABS(false);
  c.SetRHMeasurementPointX(ePosF, length(10), lengthUnits);
  c.SetRHMeasurementPointX(ePosR, length(20), lengthUnits);
  c.SetRHMeasurementPointY(ePosF, length(30), lengthUnits);
  c.SetRHMeasurementPointY(ePosR, length(40), lengthUnits);
  c.SetSetupWheelRadius(ePosF, length(300), lengthUnits);
  c.SetSetupWheelRadius(ePosR, length(330), lengthUnits);
  c.SetSetupWheelsAreUsed(true);
  c.SetSprungMassCGHeightRef(length(380), lengthUnits);
  c.SetSprungMassDelta(ePosF, mass(5), massUnits);
  c.SetSprungMassDelta(ePosR, mass(6), massUnits);
  c.SetThrottleRollOnRate(60);
  // All four corners differ, so a mix-up between any two of them gives a different chassis.
  c.SetTotalMassSetup(ePosFL, mass(212.7), massUnits);
  c.SetTotalMassSetup(ePosFR, mass(213.7), massUnits);
  c.SetTotalMassSetup(ePosRL, mass(297.3), massUnits);
  c.SetTotalMassSetup(ePosRR, mass(298.3), massUnits);
  c.SetTrack(ePosF, length(1627.9), lengthUnits);
  c.SetTrack(ePosR, length(1581.9), lengthUnits);
  c.SetUnsprungMassCGHeight(ePosF, length(319), lengthUnits);
  c.SetUnsprungMassCGHeight(ePosR, length(345.4), lengthUnits);
  c.SetUnsprungMassDelta(ePosFL, mass(0.5), massUnits);
  c.SetUnsprungMassDelta(ePosRL, mass(1), massUnits);
  // Only the left corners are set, since Refresh mirrors them to the right. The file holds axle
  // values, so 23 kg here is written as 46.
  c.SetUnsprungMassSetup(ePosFL, mass(23), massUnits);
  c.SetUnsprungMassSetup(ePosRL, mass(33), massUnits);
  c.SetWheelbase(length(2178.1), lengthUnits);
}

}  // namespace

std::unique_ptr<Chassis> Chassis::CreateSampleChassis() {
  auto c = std::make_unique<Chassis>();
  SetSample(*c, 1, eUCMass_kg, 1, eUCDisplacement_mm, 1, eUCForce_N);
  return c;
}

std::unique_ptr<Chassis> Chassis::CreateSampleChassisImperial() {
  auto c = std::make_unique<Chassis>();
  // The pound factor is rounded, so masses may differ from the metric sample's by about one part
  // in a million; comparing the two needs a tolerance.
  SetSample(*c, kPoundsPerKilogram, eUCMass_lb, kMillimetresPerInch, eUCDisplacement_in, kNewtonsPerPoundForce,
            eUCForce_lb);
  return c;
}

// Builds a left-right symmetric car with easily checked numbers: corners total 700 with 280 in
// front (40%), and taking off 125 unsprung leaves 575 sprung, again 40% in front (230).
std::unique_ptr<Chassis> Chassis::CreateSuspensionTestChassis() {
  auto c = std::make_unique<Chassis>();
  c->SetTotalMassSetup(ePosFL, 140);
  c->SetTotalMassSetup(ePosFR, 140);
  c->SetTotalMassSetup(ePosRL, 210);
  c->SetTotalMassSetup(ePosRR, 210);
  c->SetUnsprungMassSetup(ePosFL, 25);
  c->SetUnsprungMassSetup(ePosRL, 37.5);
  c->SetAxleInertia(ePosF, 0);
  c->SetAxleInertia(ePosR, 0);
  c->SetFuelDensity(1);
  c->SetFuelMassPropFront(0.6);
  c->SetFuelVolumeDelta(0);
  // With setup wheels unused, Validate accepts the zero radii below; switched on, it would report
  // both.
  c->SetSetupWheelsAreUsed(false);
  c->SetSetupWheelRadius(ePosF, 0);
  c->SetSetupWheelRadius(ePosR, 0);
  c->SetUnsprungMassDelta(ePosFL, 0);
  c->SetUnsprungMassDelta(ePosRL, 0);
  c->SetSprungMassDelta(ePosF, 0);
  c->SetSprungMassDelta(ePosR, 0);
  c->SetDriveType(kDriveFrontWheel);
  c->SetWheelbase(2800);
  c->SetSprungMassCGHeightRef(300);
  c->SetTrack(ePosF, 2000);
  c->SetTrack(ePosR, 2000);
  c->SetUnsprungMassCGHeight(ePosF, 300);
  c->SetUnsprungMassCGHeight(ePosR, 300);
  c->SetRHMeasurementPointX(ePosF, 0);
  c->SetRHMeasurementPointX(ePosR, 0);
  c->SetRHMeasurementPointY(ePosF, 0);
  c->SetRHMeasurementPointY(ePosR, 0);
  c->SetBrakingAuthorityMax(10000);
  c->SetBrakingPropFront(0.6);
  c->SetBrakingMinThrottle(0);
  // Must follow the setters: the right-hand unsprung masses and other derived values are worked
  // out from what they stored.
  c->Refresh();
  return c;
}

void Chassis::TestsRun(const MLibDataClass::SelfTestRun& run, bku::TestList& failed, bku::TestList& passed) {
  Chassis blank;
  blank.Initialise();
  // Both tests file the same name: the imperial sample must read back equal to the reference too.
  MLibDataClass::SelfTestSerialise(run, "chassis.cha", failed, passed, *CreateSampleChassis(), blank);
  // The sample is a temporary that is destroyed when this statement ends, while the blank chassis
  // serves both runs.
  MLibDataClass::SelfTestSerialise(run, "chassis.cha", failed, passed, *CreateSampleChassisImperial(), blank);
}

}  // namespace velmora
