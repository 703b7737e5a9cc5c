// The energy-recovery data module: the electric motor-generator (torque maps, speed limit, inertia,
// losses), the independent electric drive, brake-energy recovery, the energy store (battery model or
// fixed efficiencies) and the boost rules, with their derived values and the lookups the powertrain
// and energy-management models make for every vehicle state.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/DataComponent.h"
#include "foundation/FieldAccess.h"
#include "foundation/Positions.h"
#include "foundation/UnitsClasses.h"
#include "platform/SafeArray.h"
#include "powertrain/PowertrainType.h"

namespace velmora {

class Energy : public Component<Energy> {
public:
  /// A curve of points 0 to count - 1 (one point (0, 0) by default).
  struct Curve {
    platform::DoubleArray x = platform::DoubleArray::FromList({0.0});  ///< abscissae
    platform::DoubleArray y = platform::DoubleArray::FromList({0.0});  ///< ordinates
    int32_t Count() const { return x.IsAllocated() ? x.Count() : 0; }
  };
  /// What the energy file holds (internal units).
  struct Data {
    double motorInertia = 0;  ///< [kg.m2]
    int32_t motorMaxRpm = 0;  ///< [rpm]
    std::vector<platform::DoubleArray> maps{platform::DoubleArray({0, 1}, {0, 1})};  ///< torque maps [N.m]
    int32_t mapRows = 1;      ///< last row index of every map
    int32_t mapCols = 1;      ///< last column index of every map
    bool useMotorWhenPowerLimited = false;
    double independentOverallGearRatio = 1;
    double independentPowerDeliveryTorqueSplit = 0;  ///< [fraction]
    Curve generator;                                 ///< rpm, torque limit [N.m]
    platform::DoubleArray mguLoss{{0, 1}, {0, 1}};   ///< rpm x torque [N.m] -> loss [W]
    std::array<bool, 2> useAxleRecovery{};           ///< front, rear
    bool useBrakeRecoveryModel = false;
    std::array<Curve, 2> brakePressure;                         ///< front, rear: force [N], pressure [mbar]
    platform::DoubleArray brakeRecoveryTorque{{0, 1}, {0, 1}};  ///< rpm x pressure [mbar] -> torque [N.m]
    double storedEnergyMax = 0;                                 ///< [J]
    double storedChargeMax = 1;                                 ///< [fraction]
    double storedChargeMin = 0;                                 ///< [fraction]
    double storedChargeInitial = 0;                             ///< [fraction]
    bool useBatteryModel = false;
    double batteryInternalResistance = 0;         ///< [ohm]
    Curve openVoltage;                            ///< SOC, voltage [V]
    platform::DoubleArray chargeLoss{{0, 1}, {0, 1}};     ///< current [A] x SOC -> loss [W]
    platform::DoubleArray dischargeLoss{{0, 1}, {0, 1}};  ///< current [A] x SOC -> loss [W]
    double fixedChargeEfficiency = 0;             ///< [fraction]
    double fixedDischargeEfficiency = 0;          ///< [fraction]
    double boostPowerMax = 0;                     ///< [W]
    double boostTorqueMax = 0;                    ///< [N.m]
    double boostSecondsMax = 0;                   ///< [s]
    int32_t boostActivations = 0;
    double boostDuration = 0;                     ///< [s]
    double boostInterval = 0;                     ///< [s]
    bool boostActivationCanWait = false;
    bool boostDurationCanSplit = false;
    bool cancelBoostWhenGripLimited = false;
    bool cancelRegenWhenBraking = false;
  };
  /// The energy file's fields.
  static const FieldList<Data>& Fields();
  /// The values with units, as their accessors and the file's fields reach them.
  static constexpr Quantity<Data> kBoostTorqueMax{&Data::boostTorqueMax, {eUCTorque}};
  static constexpr Quantity<Data> kBoostPowerMax{&Data::boostPowerMax, {eUCPower}};
  static constexpr Quantity<Data> kMotorInertia{&Data::motorInertia, {eUCRotationalInertia}};
  static constexpr Quantity<Data> kStoredEnergyMax{&Data::storedEnergyMax, {eUCEnergy}};

  /// A conventional (type 0) energy system at its defaults.
  Energy();

  // --- public properties (automation order) ---
  /// Store power loss while charging: current [A, aeCurrentUnitsName] down column 0, SOC across row 0, loss [W, aePowerUnitsName].
  platform::DoubleArray BatteryChargePowerLossTable(int32_t aeCurrentUnitsName = eUCCurrent_A,
                                                    int32_t aePowerUnitsName = eUCPower_W) const;
  void SetBatteryChargePowerLossTable(int32_t aeCurrentUnitsName, int32_t aePowerUnitsName,
                                      const platform::DoubleArray& table);
  /// Store power loss while discharging, laid out as the charge table.
  platform::DoubleArray BatteryDischargePowerLossTable(int32_t aeCurrentUnitsName = eUCCurrent_A,
                                                       int32_t aePowerUnitsName = eUCPower_W) const;
  void SetBatteryDischargePowerLossTable(int32_t aeCurrentUnitsName, int32_t aePowerUnitsName,
                                         const platform::DoubleArray& table);
  /// Internal resistance of the battery [ohm].
  double BatteryInternalResistance() const noexcept { return data_.batteryInternalResistance; }
  void SetBatteryInternalResistance(double value) noexcept { data_.batteryInternalResistance = value; }
  /// Open-circuit voltage curve as a two-column table (rows from 0): SOC [fraction], voltage [V, aeUnitsName].
  platform::DoubleArray BatteryOpenVoltageTable(int32_t aeUnitsName = eUCVoltage_V) const;
  void SetBatteryOpenVoltageTable(int32_t aeUnitsName, const platform::DoubleArray& table);
  /// Number of boost activations allowed per lap.
  int32_t BoostActivations() const noexcept { return data_.boostActivations; }
  void SetBoostActivations(int32_t value) noexcept { data_.boostActivations = value; }
  /// Duration of one boost [s].
  double BoostDuration() const noexcept { return data_.boostDuration; }
  void SetBoostDuration(double value) noexcept { data_.boostDuration = value; }
  /// Total boost time allowed per lap [s].
  double BoostSecondsMax() const noexcept { return data_.boostSecondsMax; }
  void SetBoostSecondsMax(double value) noexcept { data_.boostSecondsMax = value; }
  /// Boost torque limit [N.m, aeUnitsName].
  double BoostTorqueMax(int32_t aeUnitsName = eUCTorque_N_m) const;
  void SetBoostTorqueMax(int32_t aeUnitsName, double value);
  /// Store efficiency while charging, used without the battery model [fraction].
  double FixedChargeEfficiency() const noexcept { return data_.fixedChargeEfficiency; }
  void SetFixedChargeEfficiency(double value) noexcept { data_.fixedChargeEfficiency = value; }
  /// Store efficiency while discharging, used without the battery model [fraction].
  double FixedDischargeEfficiency() const noexcept { return data_.fixedDischargeEfficiency; }
  void SetFixedDischargeEfficiency(double value) noexcept { data_.fixedDischargeEfficiency = value; }
  /// Generator torque limit curve as a two-column table (rows from 0): rpm, torque [N.m, aeUnitsName] (negative).
  platform::DoubleArray GeneratorTorqueTable(int32_t aeUnitsName = eUCTorque_N_m) const;
  void SetGeneratorTorqueTable(int32_t aeUnitsName, const platform::DoubleArray& table);
  /// True when the electric machine alone drives the car (powertrain type 1).
  bool IsEnginePowerSource() const noexcept { return enginePowerSource_; }
  /// True when the energy system takes part (powertrain type not 0).
  bool IsInUse() const noexcept { return inUse_; }
  /// MGU power loss: rpm down column 0, MGU torque [N.m, aeTorqueUnitsName] across row 0, loss [W, aePowerUnitsName].
  platform::DoubleArray MGUPowerLossTable(int32_t aeTorqueUnitsName = eUCTorque_N_m,
                                          int32_t aePowerUnitsName = eUCPower_W) const;
  void SetMGUPowerLossTable(int32_t aeTorqueUnitsName, int32_t aePowerUnitsName, const platform::DoubleArray& table);
  /// Rotational inertia of the MGU [kg.m2, aeUnitsName].
  double MotorInertia(int32_t aeUnitsName = eUCRotationalInertia_kg_m2) const;
  void SetMotorInertia(int32_t aeUnitsName, double value);
  /// MGU speed limit [rpm].
  int32_t MotorMaxRpm() const noexcept { return data_.motorMaxRpm; }
  void SetMotorMaxRpm(int32_t value) noexcept { data_.motorMaxRpm = value; }
  /// Torque map 0: rpm down column 0, throttle [0 to 1] across row 0, torque [N.m, aeUnitsName].
  platform::DoubleArray MotorTorqueTable(int32_t aeUnitsName = eUCTorque_N_m) const;
  /// Makes the table the only torque map (rows and columns from its bounds).
  void SetMotorTorqueTable(int32_t aeUnitsName, const platform::DoubleArray& table);
  /// Upper usable proportion of the store's capacity [fraction].
  double StoredChargeMax() const noexcept { return data_.storedChargeMax; }
  void SetStoredChargeMax(double value) noexcept { data_.storedChargeMax = value; }
  /// Lower usable proportion of the store's capacity [fraction].
  double StoredChargeMin() const noexcept { return data_.storedChargeMin; }
  void SetStoredChargeMin(double value) noexcept { data_.storedChargeMin = value; }
  /// Proportion of the capacity stored at the start of a lap [fraction].
  double StoredChargeInitial() const noexcept { return data_.storedChargeInitial; }
  void SetStoredChargeInitial(double value) noexcept { data_.storedChargeInitial = value; }
  /// Capacity of the energy store [J, aeUnitsName].
  double StoredEnergyMax(int32_t aeUnitsName = eUCEnergy_J) const;
  void SetStoredEnergyMax(int32_t aeUnitsName, double value);
  /// Whether the MGU takes back the braking energy of axle `anPosition` (1 front, 2 rear); error 381 otherwise.
  bool UseAxleRecovery(int32_t anPosition) const;
  void SetUseAxleRecovery(int32_t anPosition, bool value);
  /// Battery model instead of the fixed efficiencies.
  bool UseBatteryModel() const noexcept { return data_.useBatteryModel; }
  void SetUseBatteryModel(bool value) noexcept { data_.useBatteryModel = value; }
  /// A boost activation may wait.
  bool BoostActivationCanWait() const noexcept { return data_.boostActivationCanWait; }
  void SetBoostActivationCanWait(bool value) noexcept { data_.boostActivationCanWait = value; }
  /// A boost duration may be split.
  bool BoostDurationCanSplit() const noexcept { return data_.boostDurationCanSplit; }
  void SetBoostDurationCanSplit(bool value) noexcept { data_.boostDurationCanSplit = value; }
  /// Minimum time between boosts [s].
  double BoostInterval() const noexcept { return data_.boostInterval; }
  void SetBoostInterval(double value) noexcept { data_.boostInterval = value; }
  /// Boost power limit [W, aeUnitsName].
  double BoostPowerMax(int32_t aeUnitsName = eUCPower_W) const;
  void SetBoostPowerMax(int32_t aeUnitsName, double value);
  /// Brake pressure curve of axle `anPosition` (1 front, 2 rear) as a two-column table (rows from 0):
  /// force [N, aeForceUnitsName], pressure [mbar, aePressureUnitsName]; error 381 for another position.
  platform::DoubleArray BrakePressureTable(int32_t anPosition, int32_t aeForceUnitsName = eUCForce_N,
                                           int32_t aePressureUnitsName = eUCPressure_mBar) const;
  void SetBrakePressureTable(int32_t anPosition, int32_t aeForceUnitsName, int32_t aePressureUnitsName,
                             const platform::DoubleArray& table);
  /// MGU recovery torque: rpm down column 0, brake pressure [mbar, aePressureUnitsName] across row 0, torque [N.m, aeTorqueUnitsName].
  platform::DoubleArray BrakeRecoveryTorqueTable(int32_t aePressureUnitsName = eUCPressure_mBar,
                                                 int32_t aeTorqueUnitsName = eUCTorque_N_m) const;
  void SetBrakeRecoveryTorqueTable(int32_t aePressureUnitsName, int32_t aeTorqueUnitsName,
                                   const platform::DoubleArray& table);
  /// A boost ends when the car is grip limited.
  bool CancelBoostWhenGripLimited() const noexcept { return data_.cancelBoostWhenGripLimited; }
  void SetCancelBoostWhenGripLimited(bool value) noexcept { data_.cancelBoostWhenGripLimited = value; }
  /// Regeneration demanded by the track is cancelled while braking.
  bool CancelRegenWhenBraking() const noexcept { return data_.cancelRegenWhenBraking; }
  void SetCancelRegenWhenBraking(bool value) noexcept { data_.cancelRegenWhenBraking = value; }
  /// Overall ratio from the independent electric drive to the wheels.
  double IndependentOverallGearRatio() const noexcept { return data_.independentOverallGearRatio; }
  void SetIndependentOverallGearRatio(double value) noexcept { data_.independentOverallGearRatio = value; }
  /// Front share of the independent electric drive's torque [fraction].
  double IndependentPowerDeliveryTorqueSplit() const noexcept { return data_.independentPowerDeliveryTorqueSplit; }
  void SetIndependentPowerDeliveryTorqueSplit(double value) noexcept { data_.independentPowerDeliveryTorqueSplit = value; }
  /// True for powertrain type 4 (a full motor-generator through the engine powertrain).
  bool IsExtraPowerSource() const noexcept { return extraPowerSource_; }
  /// True for powertrain type 3 (boost independent of the engine powertrain).
  bool IsIndependentPowerDelivery() const noexcept { return independentPowerDelivery_; }
  /// Number of torque maps.
  int32_t MotorMapCount() const noexcept { return static_cast<int32_t>(data_.maps.size()); }
  /// All torque maps as one 3-D table (rows, columns, map 0 to count - 1), torque [N.m, aeUnitsName].
  platform::DoubleArray MotorTorqueTablesMultiMap(int32_t aeUnitsName = eUCTorque_N_m) const;
  /// Replaces the maps by the pages of a 3-D table (pages from 0; rows and columns from its bounds).
  void SetMotorTorqueTablesMultiMap(int32_t aeUnitsName, const platform::DoubleArray& table);
  /// Recovery follows the brake pressure and recovery torque tables.
  bool UseBrakeRecoveryModel() const noexcept { return data_.useBrakeRecoveryModel; }
  void SetUseBrakeRecoveryModel(bool value) noexcept { data_.useBrakeRecoveryModel = value; }
  /// Use the MGU when the engine is power limited.
  bool UseMotorWhenPowerLimited() const noexcept { return data_.useMotorWhenPowerLimited; }
  void SetUseMotorWhenPowerLimited(bool value) noexcept { data_.useMotorWhenPowerLimited = value; }
  /// "Energy".
  const char* Name() const override { return "Energy"; }
  /// Rebuilds the type flags and derived values; never raises (a step that fails is skipped).
  void Refresh() override;
  /// A kept read made by an energy system of this one's powertrain type.
  bool TakesKeptRead(const DataComponent& kept) const override;

  // --- engine-internal operations ---
  /// The event's powertrain type.
  EPowertrainType PowertrainType() const noexcept { return powertrainType_; }
  /// Sets the powertrain type and its flags; error 8004843F outside 0 to 4 (nothing changes).
  void SetPowertrainType(int32_t type);
  /// True for powertrain types 1 and 4: the torque maps drive the car.
  bool UsesMotorMaps() const noexcept { return usesMotorMaps_; }
  /// Whether a boost can be given, as of the last Refresh.
  bool IsBoostAvailable() const noexcept { return derived_.boostAvailable; }
  /// Stored energy at the start of a lap [J], as of the last Refresh.
  double InitialStoredEnergy() const noexcept { return derived_.initialStoredEnergy; }
  /// Highest usable stored energy [J], as of the last Refresh.
  double MaxStoredEnergy() const noexcept { return derived_.maxStoredEnergy; }
  /// Lowest usable stored energy [J], as of the last Refresh.
  double MinStoredEnergy() const noexcept { return derived_.minStoredEnergy; }
  /// Max-power speed of map 0 [rpm] when the motor maps are used, else 0.
  int32_t MaxPowerRpm() const;
  /// Max-power speed of a map [rpm] (halves to even) when the motor maps are used, else 0; error 9 for an unknown map.
  int32_t MaxPowerRpmOfMap(int32_t map) const;

  // --- lookups (engine-internal; no allocation) ---
  /// MGU torque [N.m] of map `map` at `rpm` and `throttle` [0 to 1], held at the map's edges; 0 without motor maps.
  double FindMotorTorque(int32_t map, double rpm, double throttle) const;
  /// Throttle [0 to 1] at which map `map` gives `torque` [N.m] at `rpm`; 0 without motor maps.
  double FindMotorThrottle(int32_t map, double rpm, double torque) const;
  /// Generator torque limit [N.m] (negative) at `rpm`, the curve's end segments extended.
  double FindGeneratorTorqueLimit(double rpm) const;
  /// MGU power loss [W] at `rpm` and MGU torque [N.m], held at the table's edges.
  double FindMGUPowerLoss(double rpm, double torque) const;
  /// Store power loss [W] for MGU electrical power `power` [W] (positive discharging) with `storedEnergy` [J]
  /// in the store; the battery model also gives the terminal voltage [V] and current [A], else both 0.
  double FindBatteryPowerLoss(double power, double storedEnergy, double& voltage, double& current) const;
  /// Brake pressure [mbar] of axle `axle` (1 front, 2 rear) at brake force `force` [N]; error 381 for another axle.
  double FindBrakePressure(int32_t axle, double force) const;
  /// MGU recovery torque [N.m] at `rpm` and the mean of the front and rear brake pressures [mbar].
  double FindBrakeRecoveryTorque(double rpm, double frontPressure, double rearPressure) const;

protected:
  std::string_view CurrentVersion() const override { return "ENERGY 1.2"; }
  bool StateLetReadsTextAlone() const override { return true; }
  /// Every object is alike once initialised: its powertrain type is not in its text.
  const std::string* InitialisedState() const override { return &InitialisedStateOf<Energy>(); }
  std::vector<std::string> CompatibleVersions() const override { return {"ENERGY 1.0", "ENERGY 1.1"}; }
  /// The declared comparison; an error while comparing is raised as error 1000.
  bool DataDiffers(const DataComponent& other) const override;
  /// Takes another energy system's data and the values its Refresh derived; the powertrain type stays.
  void TakeData(DataComponent&& other) override;
  /// Its file read gives the data of the text and the values derived for a new energy system (its new object's
  /// powertrain type is set after those were derived, and TakeData keeps this one's type): a kept read is
  /// taken as TakeData takes a read, and only from an object of the same powertrain type (TakesKeptRead).
  bool KeepsReads() const override { return true; }
  /// Copies the data and the derived values, as TakeData takes them; the powertrain type stays.
  void CopyData(const DataComponent& other) override;
  void Validate(std::string& problems) const override;
  int DashCount() const override { return 11; }
  /// A default Energy of this object's powertrain type (the type is the event's, not the file's).
  std::unique_ptr<DataComponent> NewObject() const override;

private:
  /// The curve as a two-column table, the ordinates converted out to `yUnits` of `yClass` (x to `xUnits` of `xClass`)
  /// with `units` (the component's own for its accessors; the defaults for the file's named units).
  static platform::DoubleArray CurveTable(const Curve& curve, int32_t xClass, int32_t xUnits, int32_t yClass,
                                          int32_t yUnits, const UnitsConverter& units = UnitsConverter::Defaults());
  /// A curve from a two-column table (n = last row index + 1 points), converted in to internal units.
  static Curve TableCurve(const platform::DoubleArray& table, int32_t xClass, int32_t xUnits, int32_t yClass,
                          int32_t yUnits, const UnitsConverter& units = UnitsConverter::Defaults());
  /// An old generator curve whose torques were stored as positive numbers.
  static Curve LegacyGeneratorCurve(const platform::DoubleArray& table);
  void UpdateTypeFlags() noexcept;
  /// Error 381 unless the position is an axle (1 or 2); the array index otherwise.
  static std::size_t AxleIndex(int32_t anPosition);
  /// Error 9 unless the map exists.
  const platform::DoubleArray& Map(int32_t map) const;

  /// What Refresh derives from the data.
  struct Derived {
    std::vector<double> maxPowerRpm;  ///< per map [rpm]
    bool boostAvailable = false;
    double initialStoredEnergy = 0;   ///< [J]
    double maxStoredEnergy = 0;       ///< [J]
    double minStoredEnergy = 0;       ///< [J]
    double chargeLossFactor = 0;      ///< -(1 - eta) / eta of charging
    double dischargeLossFactor = 0;   ///< (1 - eta) / eta of discharging
  };

  // Powertrain type and its flags: the event's, kept through State let and Initialise.
  EPowertrainType powertrainType_ = ePowertrainConventional;
  bool inUse_ = false;
  bool usesMotorMaps_ = false;
  bool enginePowerSource_ = false;
  bool extraPowerSource_ = false;
  bool independentPowerDelivery_ = false;

  friend class Component<Energy>;
  Data data_;
  Derived derived_;
};

}  // namespace velmora
