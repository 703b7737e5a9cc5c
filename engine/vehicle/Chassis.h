// The chassis component: the car's mass properties, dimensions and braking, drive-layout and
// throttle settings, with the masses as run (per corner, per axle and in total) derived by Refresh
// for the solvers, and its ".cha" file, comparison, validation and self-tests.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/DataComponent.h"
#include "foundation/Positions.h"
#include "foundation/UnitsClasses.h"
#include "utilities/Common.h"

namespace velmora {

/// Mass properties, dimensions and braking, drive and throttle settings of the car.
///
/// Masses are entered as measured on the setup pad (the setup state) together with the changes to
/// the car as it runs (the grid state); Refresh derives the masses as run. Positional properties
/// take EPosition codes; a position outside a property's list raises error 381 and changes nothing.
/// Values are held in internal units (mm, kg, N, kg.m2); the optional `aeUnitsName` argument names
/// the unit of the value passed or answered (default: the internal unit, passed unconverted).
/// Lets, State let and DataRead never refresh: the derived values (and the mirrored and summed
/// setup masses) describe the inputs of the last Refresh, and after a State let or DataRead those
/// of a new chassis, until Refresh runs again.
class Chassis : public Component<Chassis> {
public:
  /// Drive layout codes of DriveType.
  static constexpr int32_t kDriveRearWheel = 0;   ///< rear-wheel drive
  static constexpr int32_t kDriveFrontWheel = 1;  ///< front-wheel drive
  static constexpr int32_t kDriveAllWheel = 2;    ///< all-wheel drive
  /// The file version written.
  static constexpr std::string_view kFileVersion = "CHASSIS 3.1";

  /// A chassis at its defaults.
  Chassis() { Initialise(); }

  /// "Chassis".
  const char* Name() const override { return "Chassis"; }
  /// True when any compared value differs from the other chassis's; error 1000 when the comparison fails.
  bool IsDifferent(const DataComponent& aoRefObject) const override;

  // --- stored inputs --------------------------------------------------------------------------

  /// Rotational inertia [kg.m2] of the rotating parts of the axle (F or R).
  double AxleInertia(int32_t anPosition, int32_t aeUnitsName = eUCRotationalInertia_kg_m2) const;
  void SetAxleInertia(int32_t anPosition, double value, int32_t aeUnitsName = eUCRotationalInertia_kg_m2);
  /// Largest total braking force [N].
  double BrakingAuthorityMax(int32_t aeUnitsName = eUCForce_N) const;
  void SetBrakingAuthorityMax(double value, int32_t aeUnitsName = eUCForce_N);
  /// Throttle still applied under braking (fraction of full throttle).
  double BrakingMinThrottle() const noexcept { return brakingMinThrottle_; }
  void SetBrakingMinThrottle(double value) noexcept { brakingMinThrottle_ = value; }
  /// Front share of the braking force (fraction).
  double BrakingPropFront() const noexcept { return brakingPropFront_; }
  void SetBrakingPropFront(double value) noexcept { brakingPropFront_ = value; }
  /// Rate of change of the braking force [N/s].
  double BrakingRollOffRate(int32_t aeUnitsName = eUCForce_N) const;
  void SetBrakingRollOffRate(double value, int32_t aeUnitsName = eUCForce_N);
  /// Front share of the drive torque of an all-wheel-drive car without active centre differential (fraction).
  double CentreDiffTorqueSplitFixed() const noexcept { return centreDiffTorqueSplitFixed_; }
  void SetCentreDiffTorqueSplitFixed(double value) noexcept { centreDiffTorqueSplitFixed_ = value; }
  /// Drive layout: kDriveRearWheel, kDriveFrontWheel or kDriveAllWheel.
  int32_t DriveType() const noexcept { return driveType_; }
  void SetDriveType(int32_t value) noexcept { driveType_ = value; }
  /// Mass of one unit of fuel volume [kg per volume unit]; only the mass part is converted.
  double FuelDensity(int32_t aeUnitsName = eUCMass_kg) const;
  void SetFuelDensity(double value, int32_t aeUnitsName = eUCMass_kg);
  /// Front share of the fuel mass (fraction).
  double FuelMassPropFront() const noexcept { return fuelMassPropFront_; }
  void SetFuelMassPropFront(double value) noexcept { fuelMassPropFront_ = value; }
  /// Fuel volume as run minus as set up [volume unit of FuelDensity, never converted].
  double FuelVolumeDelta() const noexcept { return fuelVolumeDelta_; }
  void SetFuelVolumeDelta(double value) noexcept { fuelVolumeDelta_ = value; }
  /// Anti-lock braking fitted.
  bool IsABS() const noexcept { return isABS_; }
  void SetIsABS(bool value) noexcept { isABS_ = value; }
  /// Active front torque proportioning of an all-wheel-drive car.
  bool IsActiveCentreDiff() const noexcept { return isActiveCentreDiff_; }
  void SetIsActiveCentreDiff(bool value) noexcept { isActiveCentreDiff_ = value; }
  /// Lazy gear-change strategy of the powertrain model (kept by Initialise).
  bool LazyGearChange() const noexcept { return lazyGearChange_; }
  void SetLazyGearChange(bool value) noexcept { lazyGearChange_ = value; }
  /// Distance [mm] of the axle's (F or R) ride-height measurement point from the axle.
  double RHMeasurementPointX(int32_t anPosition, int32_t aeUnitsName = eUCDisplacement_mm) const;
  void SetRHMeasurementPointX(int32_t anPosition, double value, int32_t aeUnitsName = eUCDisplacement_mm);
  /// Distance [mm] of the axle's (F or R) ride-height measurement point from the centreline; stored as its absolute value.
  double RHMeasurementPointY(int32_t anPosition, int32_t aeUnitsName = eUCDisplacement_mm) const;
  void SetRHMeasurementPointY(int32_t anPosition, double value, int32_t aeUnitsName = eUCDisplacement_mm);
  /// Radius [mm] of the wheels (F or R) fitted for the setup measurement.
  double SetupWheelRadius(int32_t anPosition, int32_t aeUnitsName = eUCDisplacement_mm) const;
  void SetSetupWheelRadius(int32_t anPosition, double value, int32_t aeUnitsName = eUCDisplacement_mm);
  /// The setup masses were measured on setup wheels, so the unsprung mass changes apply.
  bool SetupWheelsAreUsed() const noexcept { return setupWheelsAreUsed_; }
  void SetSetupWheelsAreUsed(bool value) noexcept { setupWheelsAreUsed_ = value; }
  /// Height [mm] of the sprung-mass centre of gravity in the reference state.
  double SprungMassCGHeightRef(int32_t aeUnitsName = eUCDisplacement_mm) const;
  void SetSprungMassCGHeightRef(double value, int32_t aeUnitsName = eUCDisplacement_mm);
  /// Sprung mass [kg] of the axle (F or R) as run minus as set up.
  double SprungMassDelta(int32_t anPosition, int32_t aeUnitsName = eUCMass_kg) const;
  void SetSprungMassDelta(int32_t anPosition, double value, int32_t aeUnitsName = eUCMass_kg);
  /// Rate at which throttle is applied (fraction of full throttle per second).
  double ThrottleRollOnRate() const noexcept { return throttleRollOnRate_; }
  void SetThrottleRollOnRate(double value) noexcept { throttleRollOnRate_ = value; }
  /// Mass [kg] as set up: corners FL to RR as entered; F, R and T as derived by Refresh.
  double TotalMassSetup(int32_t anPosition, int32_t aeUnitsName = eUCMass_kg) const;
  /// Sets a corner's (FL, FR, RL or RR) mass [kg] as set up.
  void SetTotalMassSetup(int32_t anPosition, double value, int32_t aeUnitsName = eUCMass_kg);
  /// Track width [mm] of the axle (F or R).
  double Track(int32_t anPosition, int32_t aeUnitsName = eUCDisplacement_mm) const;
  void SetTrack(int32_t anPosition, double value, int32_t aeUnitsName = eUCDisplacement_mm);
  /// Height [mm] of the axle's (F or R) unsprung-mass centre of gravity.
  double UnsprungMassCGHeight(int32_t anPosition, int32_t aeUnitsName = eUCDisplacement_mm) const;
  void SetUnsprungMassCGHeight(int32_t anPosition, double value, int32_t aeUnitsName = eUCDisplacement_mm);
  /// Unsprung mass change [kg] of one corner, race wheels against setup wheels: FL and RL as set;
  /// FR, RR, F and R are never written and answer 0.
  double UnsprungMassDelta(int32_t anPosition, int32_t aeUnitsName = eUCMass_kg) const;
  /// Sets the change [kg] of one corner of the front (at FL) or rear (at RL) axle.
  void SetUnsprungMassDelta(int32_t anPosition, double value, int32_t aeUnitsName = eUCMass_kg);
  /// Unsprung mass [kg] as set up: FL and RL as set; FR, RR (mirrored) and F, R (axle) as of the last Refresh.
  double UnsprungMassSetup(int32_t anPosition, int32_t aeUnitsName = eUCMass_kg) const;
  /// Sets the mass [kg] of one corner of the front (at FL) or rear (at RL) axle.
  void SetUnsprungMassSetup(int32_t anPosition, double value, int32_t aeUnitsName = eUCMass_kg);
  /// Wheelbase [mm].
  double Wheelbase(int32_t aeUnitsName = eUCDisplacement_mm) const;
  void SetWheelbase(double value, int32_t aeUnitsName = eUCDisplacement_mm);

  // --- derived by Refresh -----------------------------------------------------------------------

  /// Mass [kg] as run at a corner, on an axle or in total (any of the seven positions).
  double TotalMassGrid(int32_t anPosition, int32_t aeUnitsName = eUCMass_kg) const;
  /// Derives the masses as run, the sprung and unsprung split and the front shares from the inputs.
  void Refresh() override;

  // --- engine-internal queries for the solvers: internal units, no position test, no allocation ---

  /// Sprung mass [kg] as run (F, R or T).
  double SprungMassGrid(int32_t anPosition) const noexcept { return At(sprungMassGrid_, anPosition); }
  /// Front share of the sprung mass as run (fraction; 0 when the sprung mass is not positive).
  double SprungMassPropFrontGrid() const noexcept { return sprungMassPropFrontGrid_; }
  /// Sprung mass [kg] as set up (F, R or T).
  double SprungMassSetup(int32_t anPosition) const noexcept { return At(sprungMassSetup_, anPosition); }
  /// Front share of the total mass as run (fraction; 0 when the total is not positive).
  double MassPropFrontGrid() const noexcept { return massPropFrontGrid_; }
  /// Unsprung mass [kg] as run (FL, FR, RL, RR, F or R).
  double UnsprungMassGrid(int32_t anPosition) const noexcept { return At(unsprungMassGrid_, anPosition); }
  /// Pitch angle [deg] for the heights [mm] at the front and rear axle; positive when the rear is higher.
  double PitchAngle(double front, double rear) const;
  /// Roll angle [deg] for the heights [mm] at the front-left and front-right corner; positive when the left is higher.
  double RollAngle(double left, double right) const;

  // --- self-tests -------------------------------------------------------------------------------

  /// Runs the chassis self-tests, adding each test's name to `failed` or `passed`.
  static void TestsRun(bku::TestList& failed, bku::TestList& passed);
  /// The sample chassis of the self-tests, set in SI units.
  static std::unique_ptr<Chassis> CreateSampleChassis();
  /// The same sample set in pounds, inches and pounds-force.
  static std::unique_ptr<Chassis> CreateSampleChassisImperial();
  /// A refreshed chassis with the fixed values of the suspension self-tests.
  static std::unique_ptr<Chassis> CreateSuspensionTestChassis();

protected:
  std::string_view CurrentVersion() const override { return kFileVersion; }
  std::vector<std::string> CompatibleVersions() const override { return {"CHASSIS 2.0", "CHASSIS 3.0"}; }
  void ResetData() override;
  void WriteFields(bku::CFileStream& stream) const override;
  void ReadFields(const ReadContext& context) override;
  bool DataDiffers(const DataComponent& other) const override;
  void Validate(std::string& problems) const override;
  int DashCount() const override { return 12; }

private:
  using PositionTable = std::array<double, 8>;  // indexed by EPosition; element 0 unused

  static double At(const PositionTable& table, int32_t position) noexcept {
    return static_cast<uint32_t>(position) < table.size() ? table[static_cast<std::size_t>(position)] : 0.0;
  }

  // Stored inputs, internal units.
  PositionTable axleInertia_{};
  PositionTable rhPointX_{};
  PositionTable rhPointY_{};
  PositionTable setupWheelRadius_{};
  PositionTable sprungMassDelta_{};
  PositionTable track_{};
  PositionTable unsprungMassCGHeight_{};
  PositionTable totalMassSetup_{};      // corners entered; F, R, T derived
  PositionTable unsprungMassSetup_{};   // FL, RL entered; FR, RR, F, R derived
  PositionTable unsprungMassDelta_{};   // FL, RL only
  double brakingAuthorityMax_ = 0;
  double brakingMinThrottle_ = 0;
  double brakingPropFront_ = 0;
  double brakingRollOffRate_ = 0;
  double centreDiffTorqueSplitFixed_ = 0;
  int32_t driveType_ = 0;
  double fuelDensity_ = 0;
  double fuelMassPropFront_ = 0;
  double fuelVolumeDelta_ = 0;
  bool isABS_ = false;
  bool isActiveCentreDiff_ = false;
  bool lazyGearChange_ = false;
  bool setupWheelsAreUsed_ = false;
  double sprungMassCGHeightRef_ = 0;
  double throttleRollOnRate_ = 0;
  double wheelbase_ = 0;

  // Derived by Refresh.
  PositionTable unsprungMassGrid_{};
  PositionTable sprungMassSetup_{};
  PositionTable totalMassGrid_{};
  PositionTable sprungMassGrid_{};
  double massPropFrontGrid_ = 0;
  double sprungMassPropFrontGrid_ = 0;
};

}  // namespace velmora
