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
#include "foundation/FieldAccess.h"
#include "foundation/Positions.h"
#include "foundation/UnitsClasses.h"
#include "utilities/Common.h"

namespace velmora {

namespace MLibDataClass {
class SelfTestRun;
}

/// Mass properties, dimensions and braking, drive and throttle settings of the car.
///
/// Masses are entered as measured on the setup pad (the setup state) together with the changes to
/// the car as it runs (the grid state); Refresh derives the masses as run. Positional properties
/// take EPosition codes; a position outside a property's list raises error 381 and changes nothing.
/// Values are held in internal units (mm, kg, N, kg.m2); the optional `aeUnitsName` argument names
/// the unit of the value passed or answered (default: the internal unit, passed unconverted).
/// Lets, State let and DataRead never refresh: the derived values (and the mirrored and summed
/// setup masses) describe the inputs of the last Refresh (after a DataRead those of a new chassis)
/// until Refresh runs again.
class Chassis : public Component<Chassis> {
public:
  /// Drive layout codes of DriveType.
  static constexpr int32_t kDriveRearWheel = 0;   ///< rear-wheel drive
  static constexpr int32_t kDriveFrontWheel = 1;  ///< front-wheel drive
  static constexpr int32_t kDriveAllWheel = 2;    ///< all-wheel drive
  /// The file version written.
  static constexpr std::string_view kFileVersion = "CHASSIS 3.1";

  using PositionTable = std::array<double, 8>;  ///< indexed by EPosition; element 0 unused

  /// What the chassis file holds (internal units): per-axle values at F and R, corner values at FL to
  /// RR; the unsprung values of an axle at FL and RL (one corner's mass).
  struct Data {
    PositionTable axleInertia{};
    PositionTable rhPointX{};
    PositionTable rhPointY{};
    PositionTable setupWheelRadius{};
    PositionTable sprungMassDelta{};
    PositionTable track{};
    PositionTable unsprungMassCGHeight{};
    PositionTable totalMassSetup{};     ///< corners
    PositionTable unsprungMassSetup{};  ///< FL and RL
    PositionTable unsprungMassDelta{};  ///< FL and RL
    double brakingAuthorityMax = 100000;
    double brakingMinThrottle = 0;
    double brakingPropFront = 0.6;
    double brakingRollOffRate = 0;
    double centreDiffTorqueSplitFixed = 0;
    int32_t driveType = kDriveRearWheel;
    double fuelDensity = 1;
    double fuelMassPropFront = 0;
    double fuelVolumeDelta = 0;
    bool isABS = false;
    bool isActiveCentreDiff = false;
    bool lazyGearChange = false;
    bool setupWheelsAreUsed = false;
    double sprungMassCGHeightRef = 0;
    double throttleRollOnRate = 0;
    double wheelbase = 0;
  };
  /// The values with units and positions, as the accessors, the file's fields and the sweep catalogue
  /// reach them.
  using PositionValue = IndexedQuantity<Data, double, 8>;
  static constexpr PositionValue kAxleInertia{&Data::axleInertia, {eUCRotationalInertia}, positions::Axle};
  static constexpr PositionValue kRHMeasurementPointX{&Data::rhPointX, {eUCDisplacement}, positions::Axle};
  static constexpr PositionValue kRHMeasurementPointY{&Data::rhPointY, {eUCDisplacement}, positions::Axle};
  static constexpr PositionValue kSetupWheelRadius{&Data::setupWheelRadius, {eUCDisplacement}, positions::Axle};
  static constexpr PositionValue kSprungMassDelta{&Data::sprungMassDelta, {eUCMass}, positions::Axle};
  static constexpr PositionValue kTrack{&Data::track, {eUCDisplacement}, positions::Axle};
  static constexpr PositionValue kUnsprungMassCGHeight{&Data::unsprungMassCGHeight, {eUCDisplacement},
                                                       positions::Axle};
  /// Set at the corners; the axles and the total are derived (TotalMassSetup).
  static constexpr PositionValue kTotalMassSetup{&Data::totalMassSetup, {eUCMass}, positions::Corner};
  /// Set at FL and RL, one corner's mass of each axle; the other positions are derived (UnsprungMassSetup).
  static constexpr PositionValue kUnsprungMassSetup{&Data::unsprungMassSetup, {eUCMass}, positions::LeftCorner};
  /// Read at any axle or corner as held, set at FL and RL.
  static constexpr PositionValue kUnsprungMassDelta{&Data::unsprungMassDelta, {eUCMass}, positions::AxleOrCorner,
                                                    RaiseInvalidPosition, "", positions::LeftCorner};
  static constexpr Quantity<Data> kBrakingAuthorityMax{&Data::brakingAuthorityMax, {eUCForce}};
  static constexpr Quantity<Data> kBrakingRollOffRate{&Data::brakingRollOffRate, {eUCForce}};
  /// Only the mass part of the density is converted.
  static constexpr Quantity<Data> kFuelDensity{&Data::fuelDensity, {eUCMass}};
  static constexpr Quantity<Data> kSprungMassCGHeightRef{&Data::sprungMassCGHeightRef, {eUCDisplacement}};
  static constexpr Quantity<Data> kWheelbase{&Data::wheelbase, {eUCDisplacement}};
  /// A volume, held and given as it is.
  static constexpr Quantity<Data> kFuelVolumeDelta{&Data::fuelVolumeDelta};
  /// The fractions, shown in percent; their accessors take no unit.
  static constexpr Quantity<Data> kBrakingMinThrottle{&Data::brakingMinThrottle, {eUCScalar_percent}};
  static constexpr Quantity<Data> kBrakingPropFront{&Data::brakingPropFront, {eUCScalar_percent}};
  static constexpr Quantity<Data> kCentreDiffTorqueSplitFixed{&Data::centreDiffTorqueSplitFixed, {eUCScalar_percent}};
  static constexpr Quantity<Data> kFuelMassPropFront{&Data::fuelMassPropFront, {eUCScalar_percent}};
  /// A fraction of full throttle per second, shown in percent per second.
  static constexpr Quantity<Data> kThrottleRollOnRate{&Data::throttleRollOnRate, {eUCScalar_percent}};
  /// The captions of the drive type codes, kDriveRearWheel first.
  static constexpr const char* kDriveTypeNames[] = {"Rear wheel drive", "Front wheel drive", "All wheel drive"};

  /// The chassis file's fields.
  static const FieldList<Data>& Fields();

  /// A chassis at its defaults.
  Chassis() { Initialise(); }

  /// "Chassis".
  const char* Name() const override { return "Chassis"; }
  /// True when any compared value differs from the other chassis's; error 1000 when the comparison fails.
  bool IsDifferent(const DataComponent& aoRefObject) const override;
  /// Reads a chassis file; true on success. The read starts from a new chassis, so until the next
  /// Refresh the derived values are those of a new chassis.
  bool DataRead(const std::string& asFilePath) override;

  // --- stored inputs --------------------------------------------------------------------------

  /// Rotational inertia [kg.m2] of the rotating parts of the axle (F or R).
  double AxleInertia(int32_t anPosition, int32_t aeUnitsName = eUCRotationalInertia_kg_m2) const;
  void SetAxleInertia(int32_t anPosition, double value, int32_t aeUnitsName = eUCRotationalInertia_kg_m2);
  /// Largest total braking force [N].
  double BrakingAuthorityMax(int32_t aeUnitsName = eUCForce_N) const;
  void SetBrakingAuthorityMax(double value, int32_t aeUnitsName = eUCForce_N);
  /// Throttle still applied under braking (fraction of full throttle).
  double BrakingMinThrottle() const noexcept { return data_.brakingMinThrottle; }
  void SetBrakingMinThrottle(double value) noexcept { data_.brakingMinThrottle = value; }
  /// Front share of the braking force (fraction).
  double BrakingPropFront() const noexcept { return data_.brakingPropFront; }
  void SetBrakingPropFront(double value) noexcept { data_.brakingPropFront = value; }
  /// Rate of change of the braking force [N/s].
  double BrakingRollOffRate(int32_t aeUnitsName = eUCForce_N) const;
  void SetBrakingRollOffRate(double value, int32_t aeUnitsName = eUCForce_N);
  /// Front share of the drive torque of an all-wheel-drive car without active centre differential (fraction).
  double CentreDiffTorqueSplitFixed() const noexcept { return data_.centreDiffTorqueSplitFixed; }
  void SetCentreDiffTorqueSplitFixed(double value) noexcept { data_.centreDiffTorqueSplitFixed = value; }
  /// Drive layout: kDriveRearWheel, kDriveFrontWheel or kDriveAllWheel.
  int32_t DriveType() const noexcept { return data_.driveType; }
  void SetDriveType(int32_t value) noexcept { data_.driveType = value; }
  /// Mass of one unit of fuel volume [kg per volume unit]; only the mass part is converted.
  double FuelDensity(int32_t aeUnitsName = eUCMass_kg) const;
  void SetFuelDensity(double value, int32_t aeUnitsName = eUCMass_kg);
  /// Front share of the fuel mass (fraction).
  double FuelMassPropFront() const noexcept { return data_.fuelMassPropFront; }
  void SetFuelMassPropFront(double value) noexcept { data_.fuelMassPropFront = value; }
  /// Fuel volume as run minus as set up [volume unit of FuelDensity, never converted].
  double FuelVolumeDelta() const noexcept { return kFuelVolumeDelta.Held(data_); }
  void SetFuelVolumeDelta(double value) noexcept { kFuelVolumeDelta.SetHeld(data_, value); }
  /// Anti-lock braking fitted.
  bool IsABS() const noexcept { return data_.isABS; }
  void SetIsABS(bool value) noexcept { data_.isABS = value; }
  /// Active front torque proportioning of an all-wheel-drive car.
  bool IsActiveCentreDiff() const noexcept { return data_.isActiveCentreDiff; }
  void SetIsActiveCentreDiff(bool value) noexcept { data_.isActiveCentreDiff = value; }
  /// Lazy gear-change strategy of the powertrain model (kept by Initialise).
  bool LazyGearChange() const noexcept { return data_.lazyGearChange; }
  void SetLazyGearChange(bool value) noexcept { data_.lazyGearChange = value; }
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
  bool SetupWheelsAreUsed() const noexcept { return data_.setupWheelsAreUsed; }
  void SetSetupWheelsAreUsed(bool value) noexcept { data_.setupWheelsAreUsed = value; }
  /// Height [mm] of the sprung-mass centre of gravity in the reference state.
  double SprungMassCGHeightRef(int32_t aeUnitsName = eUCDisplacement_mm) const;
  void SetSprungMassCGHeightRef(double value, int32_t aeUnitsName = eUCDisplacement_mm);
  /// Sprung mass [kg] of the axle (F or R) as run minus as set up.
  double SprungMassDelta(int32_t anPosition, int32_t aeUnitsName = eUCMass_kg) const;
  void SetSprungMassDelta(int32_t anPosition, double value, int32_t aeUnitsName = eUCMass_kg);
  /// Rate at which throttle is applied (fraction of full throttle per second).
  double ThrottleRollOnRate() const noexcept { return data_.throttleRollOnRate; }
  void SetThrottleRollOnRate(double value) noexcept { data_.throttleRollOnRate = value; }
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
  static void TestsRun(const MLibDataClass::SelfTestRun& run, bku::TestList& failed, bku::TestList& passed);
  /// The sample chassis of the self-tests, set in SI units.
  static std::unique_ptr<Chassis> CreateSampleChassis();
  /// The same sample set in pounds, inches and pounds-force.
  static std::unique_ptr<Chassis> CreateSampleChassisImperial();
  /// A refreshed chassis with the fixed values of the suspension self-tests.
  static std::unique_ptr<Chassis> CreateSuspensionTestChassis();

protected:
  std::string_view CurrentVersion() const override { return kFileVersion; }
  bool StateLetReadsTextAlone() const override { return true; }
  /// An object is as a new one once initialised unless it keeps a lazy gear change (its reset keeps it).
  const std::string* InitialisedState() const override {
    return !data_.lazyGearChange ? &InitialisedStateOf<Chassis>() : nullptr;
  }
  std::vector<std::string> CompatibleVersions() const override { return {"CHASSIS 2.0", "CHASSIS 3.0"}; }
  void ResetData() override;
  /// A file read depends on the file's text alone: its data replaced whole (the derived values are cleared after it).
  bool KeepsReads() const override { return true; }
  /// The declared fields, then what older files say in other keys: the drive type of files without one,
  /// the corner masses of "CHASSIS 2.0".
  void ReadFields(const ReadContext& context) override;
  void Validate(std::string& problems) const override;
  int DashCount() const override { return 12; }

private:
  static double At(const PositionTable& table, int32_t position) noexcept {
    return static_cast<uint32_t>(position) < table.size() ? table[static_cast<std::size_t>(position)] : 0.0;
  }
  /// Sets every derived value to 0, as on a new chassis before its first Refresh.
  void ClearDerived();

  friend class Component<Chassis>;
  Data data_;

  // Derived by Refresh.
  PositionTable totalMassSetupSums_{};     // F, R and T
  PositionTable unsprungMassSetupMirror_{};  // FR and RR (mirrored), F and R (axle)
  PositionTable unsprungMassGrid_{};
  PositionTable sprungMassSetup_{};
  PositionTable totalMassGrid_{};
  PositionTable sprungMassGrid_{};
  double massPropFrontGrid_ = 0;
  double sprungMassPropFrontGrid_ = 0;
};

}  // namespace velmora
