// The chassis's side of the component contract: the ".cha" file layout (written as "CHASSIS 3.1",
// "CHASSIS 3.0" and "CHASSIS 2.0" read), the comparison of two chassis and the validation report.
#include <cmath>
#include <string>

#include "foundation/EngineErrors.h"
#include "foundation/MLibDataClass.h"
#include "platform/Error.h"
#include "platform/Text.h"
#include "platform/Variant.h"
#include "utilities/CFileStream.h"
#include "utilities/CMathUtils.h"
#include "vehicle/Chassis.h"

namespace velmora {

namespace {

using platform::Variant;

constexpr const char* kCrLf = "\r\n";

[[noreturn]] void RaiseField(int32_t number, const char* key, const std::string& what) {
  platform::Raise(number, "", std::string("The field \"") + key + "\" " + what);
}

// A number field: its default when absent or empty, 0 when its text is not a number.
double ReadNumber(bku::CFileStream& fs, const char* key, double defaultValue) {
  const Variant v = fs.GetFieldNumber(key, Variant(defaultValue));
  if (v.IsArray()) RaiseField(platform::err::kTypeMismatch, key, "holds more than one value");
  return v.ToDouble();
}

// A flag field: a number (0 false, any other true) or True/False in any letter case. Absent or empty
// gives the default; a flag without a default must be present. Anything else is a type mismatch.
bool ReadFlag(bku::CFileStream& fs, const char* key, const bool* defaultValue) {
  const Variant v = fs.GetFieldString(key);
  if (v.IsArray()) RaiseField(platform::err::kTypeMismatch, key, "holds more than one value");
  const std::string text = v.ToString();
  if (text.empty()) {
    if (defaultValue != nullptr) return *defaultValue;
    RaiseField(platform::err::kTypeMismatch, key, "is missing; it must hold a truth value");
  }
  try {
    return Variant(text).ToBool();
  } catch (...) {
    RaiseField(platform::err::kTypeMismatch, key, "does not hold a truth value: \"" + text + "\"");
  }
}

bool ReadFlag(bku::CFileStream& fs, const char* key, bool defaultValue) { return ReadFlag(fs, key, &defaultValue); }

int32_t ReadWholeNumber(bku::CFileStream& fs, const char* key, double defaultValue) {
  const double value = ReadNumber(fs, key, defaultValue);
  try {
    return Variant(value).ToLong();
  } catch (...) {
    const platform::Error e = platform::CurrentError();
    RaiseField(e.Number(), key, "does not hold a whole number: " + e.Description());
  }
}

bool Differ(double a, double b, int ndp) noexcept { return MLibDataClass::NumbersDiffer(a, b, ndp); }

}  // namespace

void Chassis::WriteFields(bku::CFileStream& fs) const {
  const auto number = [&fs](const char* key, double value) { fs.AddField(key, Variant(value)); };
  const auto flag = [&fs](const char* key, bool value) { fs.AddField(key, Variant(int32_t{value ? -1 : 0})); };
  number("WHEELBASE", wheelbase_);
  number("F TRACK", track_[ePosF]);
  number("R TRACK", track_[ePosR]);
  number("CG HEIGHT", sprungMassCGHeightRef_);
  number("PF BRAKING", brakingPropFront_);
  number("THROTTLE MIN BRAKING", brakingMinThrottle_);
  number("MAX BRAKE AUTHORITY", brakingAuthorityMax_);
  flag("IS ABS", isABS_);
  fs.AddField("DRIVE TYPE", Variant(driveType_));
  number("PF AWD TORQUE SPLIT", centreDiffTorqueSplitFixed_);
  flag("IS ACTIVE CENTRE DIFF", isActiveCentreDiff_);
  number("UCG HEIGHT F", unsprungMassCGHeight_[ePosF]);
  number("UCG HEIGHT R", unsprungMassCGHeight_[ePosR]);
  number("CORNER MASS4", totalMassSetup_[ePosFL]);
  number("CORNER MASS5", totalMassSetup_[ePosFR]);
  number("CORNER MASS6", totalMassSetup_[ePosRL]);
  number("CORNER MASS7", totalMassSetup_[ePosRR]);
  number("I AXLE F", axleInertia_[ePosF]);
  number("I AXLE R", axleInertia_[ePosR]);
  flag("LAZY_CHANGE_STRATEGY", lazyGearChange_);
  number("ROLL_ON_BRAKES", brakingRollOffRate_);
  number("ROLL_ON_THROTTLE", throttleRollOnRate_);
  flag("SETUPWHEELSUSED", setupWheelsAreUsed_);
  number("SETUP WHEEL RADIUS F", setupWheelRadius_[ePosF]);
  number("SETUP WHEEL RADIUS R", setupWheelRadius_[ePosR]);
  number("S MASS DELTA F", sprungMassDelta_[ePosF]);
  number("S MASS DELTA R", sprungMassDelta_[ePosR]);
  // The file holds the unsprung values per axle: twice the corner value.
  number("U MASS SETUP F", 2 * unsprungMassSetup_[ePosFL]);
  number("U MASS SETUP R", 2 * unsprungMassSetup_[ePosRL]);
  number("U MASS DELTA F", 2 * unsprungMassDelta_[ePosFL]);
  number("U MASS DELTA R", 2 * unsprungMassDelta_[ePosRL]);
  number("FUEL DENSITY", fuelDensity_);
  number("PF FUEL", fuelMassPropFront_);
  number("FUEL VOL", fuelVolumeDelta_);
  number("RH_POINT_X F", rhPointX_[ePosF]);
  number("RH_POINT_Y F", rhPointY_[ePosF]);
  number("RH_POINT_X R", rhPointX_[ePosR]);
  number("RH_POINT_Y R", rhPointY_[ePosR]);
}

void Chassis::ReadFields(const ReadContext& context) {
  bku::CFileStream& fs = context.stream;
  // Files written before "CHASSIS 3.1" may lack the keys added later: those read as a new chassis's values.
  const bool older = MLibDataClass::CompareVersionNumbers(MLibDataClass::VersionNumberOf(context.version), "3.1") < 0;
  const bool isVersion20 = platform::EqualsIgnoreCase(context.version, "CHASSIS 2.0");

  brakingAuthorityMax_ = ReadNumber(fs, "MAX BRAKE AUTHORITY", 100000);
  brakingPropFront_ = ReadNumber(fs, "PF BRAKING", 0);
  brakingMinThrottle_ = ReadNumber(fs, "THROTTLE MIN BRAKING", 0);
  // Older files may lack the fuel keys: their density reads as a new chassis's; a current file carries it.
  fuelDensity_ = ReadNumber(fs, "FUEL DENSITY", older ? 1 : 0);
  fuelMassPropFront_ = ReadNumber(fs, "PF FUEL", 0);
  fuelVolumeDelta_ = ReadNumber(fs, "FUEL VOL", 0);
  axleInertia_[ePosF] = ReadNumber(fs, "I AXLE F", 0);
  axleInertia_[ePosR] = ReadNumber(fs, "I AXLE R", 0);
  isABS_ = ReadFlag(fs, "IS ABS", false);
  driveType_ = ReadWholeNumber(fs, "DRIVE TYPE", -1);
  centreDiffTorqueSplitFixed_ = ReadNumber(fs, "PF AWD TORQUE SPLIT", 0);
  isActiveCentreDiff_ = ReadFlag(fs, "IS ACTIVE CENTRE DIFF", false);

  // Files without a drive type say only whether the car is front-wheel driven.
  if (driveType_ == -1) driveType_ = ReadFlag(fs, "IS FWD", false) ? kDriveFrontWheel : kDriveRearWheel;

  lazyGearChange_ = ReadFlag(fs, "LAZY_CHANGE_STRATEGY", false);
  const bool noSetupWheels = false;
  setupWheelsAreUsed_ = ReadFlag(fs, "SETUPWHEELSUSED", older ? &noSetupWheels : nullptr);
  rhPointX_[ePosF] = ReadNumber(fs, "RH_POINT_X F", 0);
  rhPointY_[ePosF] = std::fabs(ReadNumber(fs, "RH_POINT_Y F", 0));
  rhPointX_[ePosR] = ReadNumber(fs, "RH_POINT_X R", 0);
  rhPointY_[ePosR] = std::fabs(ReadNumber(fs, "RH_POINT_Y R", 0));
  brakingRollOffRate_ = ReadNumber(fs, "ROLL_ON_BRAKES", 0);
  throttleRollOnRate_ = ReadNumber(fs, "ROLL_ON_THROTTLE", 0);
  setupWheelRadius_[ePosF] = ReadNumber(fs, "SETUP WHEEL RADIUS F", 0);
  setupWheelRadius_[ePosR] = ReadNumber(fs, "SETUP WHEEL RADIUS R", 0);
  sprungMassDelta_[ePosF] = ReadNumber(fs, "S MASS DELTA F", 0);
  sprungMassDelta_[ePosR] = ReadNumber(fs, "S MASS DELTA R", 0);
  sprungMassCGHeightRef_ = ReadNumber(fs, "CG HEIGHT", 0);
  track_[ePosF] = ReadNumber(fs, "F TRACK", 0);
  track_[ePosR] = ReadNumber(fs, "R TRACK", 0);
  unsprungMassCGHeight_[ePosF] = ReadNumber(fs, "UCG HEIGHT F", 0);
  unsprungMassCGHeight_[ePosR] = ReadNumber(fs, "UCG HEIGHT R", 0);
  unsprungMassDelta_[ePosFL] = ReadNumber(fs, "U MASS DELTA F", 0) / 2;
  unsprungMassDelta_[ePosRL] = ReadNumber(fs, "U MASS DELTA R", 0) / 2;
  unsprungMassSetup_[ePosFL] = ReadNumber(fs, "U MASS SETUP F", 0) / 2;
  unsprungMassSetup_[ePosRL] = ReadNumber(fs, "U MASS SETUP R", 0) / 2;
  wheelbase_ = ReadNumber(fs, "WHEELBASE", 0);

  if (isVersion20) {
    // The oldest files hold the total setup mass and its front share, split equally left to right.
    const double frontShare = ReadNumber(fs, "PF MASS SETUP", 0);
    const double total = ReadNumber(fs, "TOTAL MASS SETUP", 0);
    totalMassSetup_[ePosFL] = total * frontShare / 2;
    totalMassSetup_[ePosFR] = totalMassSetup_[ePosFL];
    totalMassSetup_[ePosRL] = total * (1 - frontShare) / 2;
    totalMassSetup_[ePosRR] = totalMassSetup_[ePosRL];
  } else {
    totalMassSetup_[ePosFL] = ReadNumber(fs, "CORNER MASS4", 0);
    totalMassSetup_[ePosFR] = ReadNumber(fs, "CORNER MASS5", 0);
    totalMassSetup_[ePosRL] = ReadNumber(fs, "CORNER MASS6", 0);
    totalMassSetup_[ePosRR] = ReadNumber(fs, "CORNER MASS7", 0);
  }
}

bool Chassis::IsDifferent(const DataComponent& aoRefObject) const {
  try {
    return DataComponent::IsDifferent(aoRefObject);
  } catch (...) {
    const platform::Error e = platform::CurrentError();
    platform::Raise(err::kLogNotInitialised, "Chassis.IsDifferent",
                    std::string("An error occurred while comparing data values") + kCrLf + "Error was: " +
                        e.Description() + kCrLf);
  }
}

bool Chassis::DataDiffers(const DataComponent& other) const {
  const Chassis& ref = static_cast<const Chassis&>(other);  // the base has checked the class
  if (Differ(centreDiffTorqueSplitFixed_, ref.centreDiffTorqueSplitFixed_, 5)) return true;
  if (Differ(brakingAuthorityMax_, ref.brakingAuthorityMax_, 3)) return true;
  if (Differ(brakingPropFront_, ref.brakingPropFront_, 5)) return true;
  if (Differ(brakingMinThrottle_, ref.brakingMinThrottle_, 5)) return true;
  if (Differ(brakingRollOffRate_, ref.brakingRollOffRate_, 3)) return true;
  if (Differ(fuelDensity_, ref.fuelDensity_, 3)) return true;
  if (Differ(fuelMassPropFront_, ref.fuelMassPropFront_, 5)) return true;
  if (Differ(fuelVolumeDelta_, ref.fuelVolumeDelta_, 3)) return true;
  if (isABS_ != ref.isABS_ || driveType_ != ref.driveType_ || isActiveCentreDiff_ != ref.isActiveCentreDiff_ ||
      lazyGearChange_ != ref.lazyGearChange_ || setupWheelsAreUsed_ != ref.setupWheelsAreUsed_)
    return true;
  if (Differ(setupWheelRadius_[ePosF], ref.setupWheelRadius_[ePosF], 3)) return true;
  if (Differ(setupWheelRadius_[ePosR], ref.setupWheelRadius_[ePosR], 3)) return true;
  if (Differ(sprungMassCGHeightRef_, ref.sprungMassCGHeightRef_, 3)) return true;
  if (Differ(throttleRollOnRate_, ref.throttleRollOnRate_, 5)) return true;
  if (Differ(wheelbase_, ref.wheelbase_, 3)) return true;
  for (const int32_t axle : {ePosF, ePosR}) {
    const std::size_t a = static_cast<std::size_t>(axle);
    if (Differ(axleInertia_[a], ref.axleInertia_[a], 5)) return true;
    if (Differ(rhPointX_[a], ref.rhPointX_[a], 3)) return true;
    if (Differ(rhPointY_[a], ref.rhPointY_[a], 3)) return true;
    if (Differ(track_[a], ref.track_[a], 3)) return true;
    if (Differ(unsprungMassCGHeight_[a], ref.unsprungMassCGHeight_[a], 3)) return true;
  }
  if (Differ(sprungMassDelta_[ePosF], ref.sprungMassDelta_[ePosF], 3)) return true;
  if (Differ(sprungMassDelta_[ePosR], ref.sprungMassDelta_[ePosR], 3)) return true;
  for (const int32_t corner : {ePosFL, ePosFR, ePosRL, ePosRR}) {
    const std::size_t c = static_cast<std::size_t>(corner);
    if (Differ(totalMassSetup_[c], ref.totalMassSetup_[c], 3)) return true;
    if (Differ(unsprungMassDelta_[c], ref.unsprungMassDelta_[c], 3)) return true;
    if ((corner == ePosFL || corner == ePosRL) && Differ(unsprungMassSetup_[c], ref.unsprungMassSetup_[c], 3))
      return true;
  }
  return false;
}

void Chassis::Validate(std::string& problems) const {
  if (driveType_ == kDriveAllWheel && !isActiveCentreDiff_)
    MLibDataClass::CheckInBounds(Variant(centreDiffTorqueSplitFixed_), "Centre diff. torque proportion front", problems,
                                 bku::evcBetween + bku::evcInclusive, Variant(0.0), Variant(1.0));
  const auto problem = [&problems](const std::string& line) { problems += "* " + line + kCrLf; };
  if (brakingAuthorityMax_ < 0) problem("Max brake authority must be greater than or equal to 0");
  // The fraction is shown as a percentage by the editor.
  if (brakingPropFront_ > 1 || !(brakingPropFront_ > 0)) problem("%F Braking must be between 0 and 100");
  if (brakingMinThrottle_ > 1 || brakingMinThrottle_ < 0) problem("Min throttle must be between 0 and 100");
  if (fuelDensity_ < 0) problem("Fuel density must be greater than or equal to 0");
  if (axleInertia_[ePosF] < 0 || axleInertia_[ePosR] < 0) problem("Axle inertias must be greater than or equal to 0");
  if (setupWheelsAreUsed_ && !(setupWheelRadius_[ePosF] > 0)) problem("Front setup wheel radius must be greater than 0");
  if (setupWheelsAreUsed_ && !(setupWheelRadius_[ePosR] > 0)) problem("Rear setup wheel radius must be greater than 0");
  for (const int32_t corner : {ePosFL, ePosFR, ePosRL, ePosRR}) {
    const std::size_t c = static_cast<std::size_t>(corner);
    const std::string name = MLibDataClass::PositionName(corner, false);
    if (!(totalMassSetup_[c] > 0)) problem("Corner weight (Setup) " + name + " must be greater than 0");
    if (unsprungMassSetup_[c] < 0) problem("Unsprung mass (Setup) " + name + " must be greater than 0");
  }
  if (!(track_[ePosF] > 0) || !(track_[ePosR] > 0)) problem("Front and rear tracks must be greater than 0");
  if (unsprungMassCGHeight_[ePosF] < 0 || unsprungMassCGHeight_[ePosR] < 0)
    problem("Unsprung mass cg height must be greater than 0");
  if (!(wheelbase_ > 0)) problem("Wheelbase must be greater than 0");
}

}  // namespace velmora
