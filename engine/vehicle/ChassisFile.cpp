// The chassis's side of the component contract: the ".cha" file's declared fields (written as
// "CHASSIS 3.1", "CHASSIS 3.0" and "CHASSIS 2.0" read), the comparison's error and the validation report.
#include <cmath>
#include <string>

#include "foundation/EngineErrors.h"
#include "foundation/MLibDataClass.h"
#include "foundation/UnitsClasses.h"
#include "platform/Error.h"
#include "platform/Text.h"
#include "platform/Variant.h"
#include "utilities/CFileStream.h"
#include "utilities/CMathUtils.h"
#include "vehicle/Chassis.h"

namespace velmora {

namespace {

using platform::Variant;
using Data = Chassis::Data;

constexpr const char* kCrLf = "\r\n";

}  // namespace

const FieldList<Chassis::Data>& Chassis::Fields() {
  using F = FieldList<Data>;
  using C = FieldCheck;
  // Keys added in "CHASSIS 3.1" that older files may lack read as a new chassis's values: their
  // entries up to "3.0" read them with that default, those from "3.1" on with the file's. The checks
  // are the bounds Validate applies whatever the other values; the fractions are shown in percent.
  static const F fields{
      F::Number("WHEELBASE", kWheelbase).Compare(3).Caption("&Wheelbase:").Check(C::Above(0)),
      F::Number("F TRACK", kTrack, ePosF).Compare(3).Caption("&Track:").Check(C::Above(0)),
      F::Number("R TRACK", kTrack, ePosR).Compare(3).Caption("&Track:").Check(C::Above(0)),
      F::Number("CG HEIGHT", kSprungMassCGHeightRef).Compare(3).Caption("Sprung &CG height (Reference):"),
      F::Number("PF BRAKING", kBrakingPropFront).Compare(5).AbsentReads(0)
          .Caption("% fr&ont braking:").UnitsLabel("").Check(C::AboveUpTo(0, 1)),
      F::Number("THROTTLE MIN BRAKING", kBrakingMinThrottle).Compare(5)
          .Caption("Min &throttle under braking:").Check(C::Within(0, 1)),
      F::Number("MAX BRAKE AUTHORITY", kBrakingAuthorityMax).Compare(3).Caption("Max &brake authority:")
          .Check(C::AtLeast(0)),
      F::Flag("IS ABS", &Data::isABS).Caption("&ABS"),
      // Absent, the drive type is taken from "IS FWD" (ReadFields).
      F::Integer("DRIVE TYPE", &Data::driveType).AbsentReads(-1).Caption("Drive type:").Choices(kDriveTypeNames),
      F::Number("PF AWD TORQUE SPLIT", kCentreDiffTorqueSplitFixed).Compare(5).Caption("% front torque proportion:"),
      F::Flag("IS ACTIVE CENTRE DIFF", &Data::isActiveCentreDiff).Caption("Active front torque proportioning"),
      F::Number("UCG HEIGHT F", kUnsprungMassCGHeight, ePosF).Compare(3).Caption("&Unsprung CG height :")
          .Check(C::AtLeast(0)),
      F::Number("UCG HEIGHT R", kUnsprungMassCGHeight, ePosR).Compare(3).Caption("&Unsprung CG height :")
          .Check(C::AtLeast(0)),
      // "CHASSIS 2.0" holds the total and its front share instead (ReadFields).
      F::Number("CORNER MASS4", kTotalMassSetup, ePosFL).Compare(3).Since("3.0").Caption("&Total mass (Setup):")
          .Check(C::Above(0)),
      F::Number("CORNER MASS5", kTotalMassSetup, ePosFR).Compare(3).Since("3.0").Caption("&Total mass (Setup):")
          .Check(C::Above(0)),
      F::Number("CORNER MASS6", kTotalMassSetup, ePosRL).Compare(3).Since("3.0").Caption("&Total mass (Setup):")
          .Check(C::Above(0)),
      F::Number("CORNER MASS7", kTotalMassSetup, ePosRR).Compare(3).Since("3.0").Caption("&Total mass (Setup):")
          .Check(C::Above(0)),
      F::Number("I AXLE F", kAxleInertia, ePosF).Compare(5).Caption("&Axle rotational inertia:").Check(C::AtLeast(0)),
      F::Number("I AXLE R", kAxleInertia, ePosR).Compare(5).Caption("&Axle rotational inertia:").Check(C::AtLeast(0)),
      F::Flag("LAZY_CHANGE_STRATEGY", &Data::lazyGearChange).Caption("Lazy gear change strategy"),
      F::Number("ROLL_ON_BRAKES", kBrakingRollOffRate).Compare(3).Caption("Bra&ke roll off rate:").UnitsLabel("%u / s"),
      F::Number("ROLL_ON_THROTTLE", kThrottleRollOnRate).Compare(5).Caption("T&hrottle roll on rate:")
          .UnitsLabel("%u / s"),
      F::Flag("SETUPWHEELSUSED", &Data::setupWheelsAreUsed).Until("3.0"),
      F::Flag("SETUPWHEELSUSED", &Data::setupWheelsAreUsed).Since("3.1").Required().Caption("Setup &wheels used"),
      F::Number("SETUP WHEEL RADIUS F", kSetupWheelRadius, ePosF).Compare(3).Caption("Setup wheel &radius:"),
      F::Number("SETUP WHEEL RADIUS R", kSetupWheelRadius, ePosR).Compare(3).Caption("Setup wheel &radius:"),
      F::Number("S MASS DELTA F", kSprungMassDelta, ePosF).Compare(3).Caption("S&prung mass offset (Grid-Setup):"),
      F::Number("S MASS DELTA R", kSprungMassDelta, ePosR).Compare(3).Caption("S&prung mass offset (Grid-Setup):"),
      // The file holds the unsprung values per axle: twice the corner value.
      F::Number("U MASS SETUP F", kUnsprungMassSetup, ePosFL).Compare(3).FileScale(2)
          .Caption("&Unsprung mass (Setup):").Check(C::AtLeast(0)),
      F::Number("U MASS SETUP R", kUnsprungMassSetup, ePosRL).Compare(3).FileScale(2)
          .Caption("&Unsprung mass (Setup):").Check(C::AtLeast(0)),
      F::Number("U MASS DELTA F", kUnsprungMassDelta, ePosFL).Compare(3).FileScale(2)
          .Caption("&Unsprung mass offset (Grid-Setup):"),
      F::Number("U MASS DELTA R", kUnsprungMassDelta, ePosRL).Compare(3).FileScale(2)
          .Caption("&Unsprung mass offset (Grid-Setup):"),
      F::Number("FUEL DENSITY", kFuelDensity).Until("3.0"),
      F::Number("FUEL DENSITY", kFuelDensity).Compare(3).AbsentReads(0).Since("3.1").Caption("Fuel &density:")
          .UnitsLabel("%u/vol").Check(C::AtLeast(0)),
      F::Number("PF FUEL", kFuelMassPropFront).Compare(5).Caption("% front fuel &CG:").UnitsLabel(""),
      F::Number("FUEL VOL", kFuelVolumeDelta).Compare(3).Caption("Fuel vol &offset (Grid-Setup):").UnitsLabel("vol"),
      // The lateral distances are held as their absolute values.
      F::Number("RH_POINT_X F", kRHMeasurementPointX, ePosF).Compare(3).Caption("Ride height point distance from &axle:")
          .Tip("Longitudinal distance from front axle, positive forwards"),
      F::Number("RH_POINT_Y F", kRHMeasurementPointY, ePosF).Compare(3).Magnitude()
          .Caption("Ride height point distance from c&entreline:").Tip("Lateral distance from centreline, always positive"),
      F::Number("RH_POINT_X R", kRHMeasurementPointX, ePosR).Compare(3).Caption("Ride height point distance from &axle:")
          .Tip("Longitudinal distance from rear axle, positive forwards"),
      F::Number("RH_POINT_Y R", kRHMeasurementPointY, ePosR).Compare(3).Magnitude()
          .Caption("Ride height point distance from c&entreline:").Tip("Lateral distance from centreline, always positive"),
  };
  return fields;
}

void Chassis::ReadFields(const ReadContext& context) {
  Component<Chassis>::ReadFields(context);
  bku::CFileStream& fs = context.stream;
  Data& d = data_;
  // Files without a drive type say only whether the car is front-wheel driven.
  if (d.driveType == -1) {
    bool frontWheelDrive = false;
    MLibDataClass::ReadFlagField(fs, "IS FWD", frontWheelDrive);
    d.driveType = frontWheelDrive ? kDriveFrontWheel : kDriveRearWheel;
  }
  if (!context.VersionHolds("3.0", nullptr)) {
    // The oldest files hold the total setup mass and its front share, split equally left to right.
    double frontShare = 0;
    double total = 0;
    MLibDataClass::ReadNumberField(fs, "PF MASS SETUP", frontShare);
    MLibDataClass::ReadNumberField(fs, "TOTAL MASS SETUP", total);
    d.totalMassSetup[ePosFL] = total * frontShare / 2;
    d.totalMassSetup[ePosFR] = d.totalMassSetup[ePosFL];
    d.totalMassSetup[ePosRL] = total * (1 - frontShare) / 2;
    d.totalMassSetup[ePosRR] = d.totalMassSetup[ePosRL];
  }
}

bool Chassis::DataRead(const std::string& asFilePath) {
  const bool read = DataComponent::DataRead(asFilePath);  // raises, leaving the chassis as it was, on failure
  // The file is read into a new chassis, whose derived values are 0 until Refresh.
  ClearDerived();
  return read;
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

void Chassis::Validate(std::string& problems) const {
  if (data_.driveType == kDriveAllWheel && !data_.isActiveCentreDiff)
    MLibDataClass::CheckInBounds(Variant(data_.centreDiffTorqueSplitFixed), "Centre diff. torque proportion front", problems,
                                 bku::evcBetween + bku::evcInclusive, Variant(0.0), Variant(1.0));
  const auto problem = [&problems](const std::string& line) { problems += "* " + line + kCrLf; };
  if (data_.brakingAuthorityMax < 0) problem("Max brake authority must be greater than or equal to 0");
  // The fraction is shown as a percentage by the editor.
  if (data_.brakingPropFront > 1 || !(data_.brakingPropFront > 0)) problem("%F Braking must be between 0 and 100");
  if (data_.brakingMinThrottle > 1 || data_.brakingMinThrottle < 0) problem("Min throttle must be between 0 and 100");
  if (data_.fuelDensity < 0) problem("Fuel density must be greater than or equal to 0");
  if (data_.axleInertia[ePosF] < 0 || data_.axleInertia[ePosR] < 0) problem("Axle inertias must be greater than or equal to 0");
  if (data_.setupWheelsAreUsed && !(data_.setupWheelRadius[ePosF] > 0)) problem("Front setup wheel radius must be greater than 0");
  if (data_.setupWheelsAreUsed && !(data_.setupWheelRadius[ePosR] > 0)) problem("Rear setup wheel radius must be greater than 0");
  for (const int32_t corner : {ePosFL, ePosFR, ePosRL, ePosRR}) {
    const std::size_t c = static_cast<std::size_t>(corner);
    const std::string name = MLibDataClass::PositionName(corner, false);
    if (!(data_.totalMassSetup[c] > 0)) problem("Corner weight (Setup) " + name + " must be greater than 0");
    // The right-hand corners hold the mirrored masses of the last Refresh.
    const double unsprung = corner == ePosFL || corner == ePosRL ? data_.unsprungMassSetup[c] : unsprungMassSetupMirror_[c];
    if (unsprung < 0) problem("Unsprung mass (Setup) " + name + " must be greater than 0");
  }
  if (!(data_.track[ePosF] > 0) || !(data_.track[ePosR] > 0)) problem("Front and rear tracks must be greater than 0");
  if (data_.unsprungMassCGHeight[ePosF] < 0 || data_.unsprungMassCGHeight[ePosR] < 0)
    problem("Unsprung mass cg height must be greater than 0");
  if (!(data_.wheelbase > 0)) problem("Wheelbase must be greater than 0");
}

}  // namespace velmora
