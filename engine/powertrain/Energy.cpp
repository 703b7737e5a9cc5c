// The energy-recovery data module: defaults, properties with their units, the powertrain-type
// flags, the derived values of Refresh and the comparison of two energy systems.
#include "powertrain/Energy.h"

#include <cmath>
#include <string>

#include "external/StartMain.h"
#include "foundation/ComponentTables.h"
#include "foundation/EngineErrors.h"
#include "foundation/MLibDataClass.h"
#include "platform/Error.h"
#include "platform/Numbers.h"

namespace velmora {

namespace {

/// A 2-D table of zeros with rows and columns 0 and 1.
platform::DoubleArray ZeroTable() { return platform::DoubleArray({0, 1}, {0, 1}); }

/// The table converted out of internal units when any units argument is not the internal unit.
platform::DoubleArray TableOut(const platform::DoubleArray& table, int32_t rowClass, int32_t rowUnits,
                               int32_t rowInternal, int32_t colClass, int32_t colUnits, int32_t colInternal,
                               int32_t bodyClass, int32_t bodyUnits, int32_t bodyInternal) {
  if (rowUnits == rowInternal && colUnits == colInternal && bodyUnits == bodyInternal) return table;
  return MLibDataClass::CExtTable2d(Units(), table, rowClass, rowUnits, colClass, colUnits, bodyClass, bodyUnits);
}

/// The table converted into internal units when any units argument is not the internal unit.
platform::DoubleArray TableIn(const platform::DoubleArray& table, int32_t rowClass, int32_t rowUnits,
                              int32_t rowInternal, int32_t colClass, int32_t colUnits, int32_t colInternal,
                              int32_t bodyClass, int32_t bodyUnits, int32_t bodyInternal) {
  if (table.Rank() != 2) platform::Raise(platform::err::kInvalidPropertyValue, "Energy", "The table must have two dimensions");
  if (rowUnits == rowInternal && colUnits == colInternal && bodyUnits == bodyInternal) return table;
  return MLibDataClass::CIntTable2d(Units(), table, rowClass, rowUnits, colClass, colUnits, bodyClass, bodyUnits);
}

/// Unit code of a scalar-class ordinate axis.
constexpr int32_t kScalar = 0;

}  // namespace

Energy::Energy() {
  Initialise();
  SetPowertrainType(ePowertrainConventional);
}

Energy& Energy::operator=(Energy&& other) noexcept {
  // The powertrain type and its flags belong to the event and stay; the data and the values derived
  // from them are taken over.
  DataComponent::operator=(std::move(other));
  maxPowerRpm_ = std::move(other.maxPowerRpm_);
  boostAvailable_ = other.boostAvailable_;
  initialStoredEnergy_ = other.initialStoredEnergy_;
  maxStoredEnergy_ = other.maxStoredEnergy_;
  minStoredEnergy_ = other.minStoredEnergy_;
  chargeLossFactor_ = other.chargeLossFactor_;
  dischargeLossFactor_ = other.dischargeLossFactor_;
  motorInertia_ = other.motorInertia_;
  motorMaxRpm_ = other.motorMaxRpm_;
  maps_ = std::move(other.maps_);
  mapRows_ = other.mapRows_;
  mapCols_ = other.mapCols_;
  useMotorWhenPowerLimited_ = other.useMotorWhenPowerLimited_;
  independentOverallGearRatio_ = other.independentOverallGearRatio_;
  independentPowerDeliveryTorqueSplit_ = other.independentPowerDeliveryTorqueSplit_;
  generator_ = std::move(other.generator_);
  mguLoss_ = std::move(other.mguLoss_);
  useAxleRecovery_ = other.useAxleRecovery_;
  useBrakeRecoveryModel_ = other.useBrakeRecoveryModel_;
  brakePressure_ = std::move(other.brakePressure_);
  brakeRecoveryTorque_ = std::move(other.brakeRecoveryTorque_);
  storedEnergyMax_ = other.storedEnergyMax_;
  storedChargeMax_ = other.storedChargeMax_;
  storedChargeMin_ = other.storedChargeMin_;
  storedChargeInitial_ = other.storedChargeInitial_;
  useBatteryModel_ = other.useBatteryModel_;
  batteryInternalResistance_ = other.batteryInternalResistance_;
  openVoltage_ = std::move(other.openVoltage_);
  chargeLoss_ = std::move(other.chargeLoss_);
  dischargeLoss_ = std::move(other.dischargeLoss_);
  fixedChargeEfficiency_ = other.fixedChargeEfficiency_;
  fixedDischargeEfficiency_ = other.fixedDischargeEfficiency_;
  boostPowerMax_ = other.boostPowerMax_;
  boostTorqueMax_ = other.boostTorqueMax_;
  boostSecondsMax_ = other.boostSecondsMax_;
  boostActivations_ = other.boostActivations_;
  boostDuration_ = other.boostDuration_;
  boostInterval_ = other.boostInterval_;
  boostActivationCanWait_ = other.boostActivationCanWait_;
  boostDurationCanSplit_ = other.boostDurationCanSplit_;
  cancelBoostWhenGripLimited_ = other.cancelBoostWhenGripLimited_;
  cancelRegenWhenBraking_ = other.cancelRegenWhenBraking_;
  return *this;
}

std::unique_ptr<DataComponent> Energy::NewObject() const {
  auto fresh = std::make_unique<Energy>();
  fresh->SetPowertrainType(powertrainType_);
  return fresh;
}

void Energy::ResetData() {
  motorInertia_ = 0;
  motorMaxRpm_ = 0;
  maps_.assign(1, ZeroTable());
  mapRows_ = 1;
  mapCols_ = 1;
  useMotorWhenPowerLimited_ = false;
  independentOverallGearRatio_ = 1;
  independentPowerDeliveryTorqueSplit_ = 0;
  generator_ = Curve{platform::DoubleArray::FromList({0.0}), platform::DoubleArray::FromList({0.0})};
  mguLoss_ = ZeroTable();
  useAxleRecovery_ = {false, false};
  useBrakeRecoveryModel_ = false;
  for (Curve& c : brakePressure_) c = Curve{platform::DoubleArray::FromList({0.0}), platform::DoubleArray::FromList({0.0})};
  brakeRecoveryTorque_ = ZeroTable();
  storedEnergyMax_ = 0;
  storedChargeMax_ = 1;
  storedChargeMin_ = 0;
  storedChargeInitial_ = 0;
  useBatteryModel_ = false;
  batteryInternalResistance_ = 0;
  openVoltage_ = Curve{platform::DoubleArray::FromList({0.0}), platform::DoubleArray::FromList({0.0})};
  chargeLoss_ = ZeroTable();
  dischargeLoss_ = ZeroTable();
  fixedChargeEfficiency_ = 0;
  fixedDischargeEfficiency_ = 0;
  boostPowerMax_ = 0;
  boostTorqueMax_ = 0;
  boostSecondsMax_ = 0;
  boostActivations_ = 0;
  boostDuration_ = 0;
  boostInterval_ = 0;
  boostActivationCanWait_ = false;
  boostDurationCanSplit_ = false;
  cancelBoostWhenGripLimited_ = false;
  cancelRegenWhenBraking_ = false;
}

// --- powertrain type and derived values ---------------------------------------------------------

void Energy::UpdateTypeFlags() noexcept {
  const int32_t t = powertrainType_;
  inUse_ = t != ePowertrainConventional;
  enginePowerSource_ = t == ePowertrainAllElectric;
  extraPowerSource_ = t == ePowertrainFullMotorGenerator;
  usesMotorMaps_ = t == ePowertrainAllElectric || t == ePowertrainFullMotorGenerator;
  independentPowerDelivery_ = t == ePowertrainBoostIndependent;
}

void Energy::SetPowertrainType(int32_t type) {
  if (!IsPowertrainType(type)) {
    platform::Raise(err::kArgumentOutOfRange, "Energy.PowertrainType",
                    "Invalid powertrain type " + std::to_string(type) + ": the type must be 0 to 4");
  }
  powertrainType_ = static_cast<EPowertrainType>(type);
  UpdateTypeFlags();
}

void Energy::Refresh() {
  UpdateTypeFlags();
  boostAvailable_ = inUse_ && (boostPowerMax_ > 0 || boostTorqueMax_ > 0) && boostSecondsMax_ > 0 &&
                    boostActivations_ > 0 && boostDuration_ > 0;
  initialStoredEnergy_ = storedEnergyMax_ * storedChargeInitial_;
  maxStoredEnergy_ = storedEnergyMax_ * storedChargeMax_;
  minStoredEnergy_ = storedEnergyMax_ * storedChargeMin_;
  try {
    maxPowerRpm_.assign(maps_.size(), 0.0);
    if (enginePowerSource_) {
      for (std::size_t k = 0; k < maps_.size(); ++k) {
        const platform::DoubleArray& a = maps_[k];
        double best = -9999999;
        for (int32_t i = 1; i <= mapRows_; ++i) {
          const double power = a(i, 0) * a(i, mapCols_);
          if (power > best) {  // strictly: the first of equal maxima wins
            best = power;
            maxPowerRpm_[k] = a(i, 0);
          }
        }
        if (maxPowerRpm_[k] > motorMaxRpm_) maxPowerRpm_[k] = motorMaxRpm_;
      }
    }
  } catch (...) {
    // A map smaller than the stated rows or columns: the remaining entries stay 0.
  }
  // An efficiency of 0 gives an infinite factor; the lookups refuse to use it.
  chargeLossFactor_ = -(1 - fixedChargeEfficiency_) / fixedChargeEfficiency_;
  dischargeLossFactor_ = (1 - fixedDischargeEfficiency_) / fixedDischargeEfficiency_;
}

int32_t Energy::MaxPowerRpm() const { return usesMotorMaps_ ? MaxPowerRpmOfMap(0) : 0; }

int32_t Energy::MaxPowerRpmOfMap(int32_t map) const {
  if (map < 0 || map >= MotorMapCount()) platform::Raise(platform::err::kSubscriptOutOfRange, "Energy.MaxPowerRpmOfMap");
  if (!usesMotorMaps_) return 0;
  if (static_cast<std::size_t>(map) >= maxPowerRpm_.size())
    platform::Raise(platform::err::kSubscriptOutOfRange, "Energy.MaxPowerRpmOfMap");
  return platform::ToLongRounded(maxPowerRpm_[static_cast<std::size_t>(map)]);
}

// --- scalar properties with units ---------------------------------------------------------------

double Energy::BoostTorqueMax(int32_t aeUnitsName) const { return Units().CExtVal(boostTorqueMax_, eUCTorque, aeUnitsName); }
void Energy::SetBoostTorqueMax(int32_t aeUnitsName, double value) {
  boostTorqueMax_ = Units().CIntVal(value, eUCTorque, aeUnitsName);
}
double Energy::BoostPowerMax(int32_t aeUnitsName) const { return Units().CExtVal(boostPowerMax_, eUCPower, aeUnitsName); }
void Energy::SetBoostPowerMax(int32_t aeUnitsName, double value) {
  boostPowerMax_ = Units().CIntVal(value, eUCPower, aeUnitsName);
}
double Energy::MotorInertia(int32_t aeUnitsName) const {
  return Units().CExtVal(motorInertia_, eUCRotationalInertia, aeUnitsName);
}
void Energy::SetMotorInertia(int32_t aeUnitsName, double value) {
  motorInertia_ = Units().CIntVal(value, eUCRotationalInertia, aeUnitsName);
}
double Energy::StoredEnergyMax(int32_t aeUnitsName) const {
  return Units().CExtVal(storedEnergyMax_, eUCEnergy, aeUnitsName);
}
void Energy::SetStoredEnergyMax(int32_t aeUnitsName, double value) {
  storedEnergyMax_ = Units().CIntVal(value, eUCEnergy, aeUnitsName);
}

std::size_t Energy::AxleIndex(int32_t anPosition) {
  if (anPosition != ePosF && anPosition != ePosR) {
    platform::Raise(platform::err::kInvalidPropertyArrayIndex, StartMain::Get().ApplicationName(),
                    "Invalid position argument");
  }
  return static_cast<std::size_t>(anPosition - 1);
}

bool Energy::UseAxleRecovery(int32_t anPosition) const { return useAxleRecovery_[AxleIndex(anPosition)]; }
void Energy::SetUseAxleRecovery(int32_t anPosition, bool value) { useAxleRecovery_[AxleIndex(anPosition)] = value; }

// --- curves -------------------------------------------------------------------------------------

platform::DoubleArray Energy::CurveTable(const Curve& curve, int32_t xClass, int32_t xUnits, int32_t yClass,
                                         int32_t yUnits) {
  const int32_t n = curve.Count();
  platform::DoubleArray table({0, n - 1}, {0, 1});
  const UnitsConverter& units = Units();
  for (int32_t k = 0; k < n; ++k) {
    table(k, 0) = xClass == eUCScalar_fp ? curve.x(k) : units.CExtVal(curve.x(k), xClass, xUnits);
    table(k, 1) = units.CExtVal(curve.y(k), yClass, yUnits);
  }
  return table;
}

Energy::Curve Energy::TableCurve(const platform::DoubleArray& table, int32_t xClass, int32_t xUnits, int32_t yClass,
                                 int32_t yUnits) {
  if (table.Rank() != 2) platform::Raise(platform::err::kSubscriptOutOfRange, "Energy", "The curve must be a two-column table");
  const int32_t n = table.UBound(1) + 1;
  Curve c{platform::DoubleArray({0, n - 1}), platform::DoubleArray({0, n - 1})};
  const UnitsConverter& units = Units();
  for (int32_t k = 0; k < n; ++k) {
    c.x(k) = xClass == eUCScalar_fp ? table(k, 0) : units.CIntVal(table(k, 0), xClass, xUnits);
    c.y(k) = units.CIntVal(table(k, 1), yClass, yUnits);
  }
  return c;
}

platform::DoubleArray Energy::GeneratorTorqueTable(int32_t aeUnitsName) const {
  return CurveTable(generator_, eUCScalar_fp, kScalar, eUCTorque, aeUnitsName);
}
void Energy::SetGeneratorTorqueTable(int32_t aeUnitsName, const platform::DoubleArray& table) {
  generator_ = TableCurve(table, eUCScalar_fp, kScalar, eUCTorque, aeUnitsName);
}

void Energy::LoadLegacyGeneratorTable(const platform::DoubleArray& table) {
  Curve c = TableCurve(table, eUCScalar_fp, kScalar, eUCTorque, eUCTorque_N_m);
  for (int32_t k = 0; k < c.Count(); ++k) c.y(k) = -c.y(k);
  generator_ = std::move(c);
}

platform::DoubleArray Energy::BatteryOpenVoltageTable(int32_t aeUnitsName) const {
  return CurveTable(openVoltage_, eUCScalar_fp, kScalar, eUCVoltage, aeUnitsName);
}
void Energy::SetBatteryOpenVoltageTable(int32_t aeUnitsName, const platform::DoubleArray& table) {
  openVoltage_ = TableCurve(table, eUCScalar_fp, kScalar, eUCVoltage, aeUnitsName);
}

platform::DoubleArray Energy::BrakePressureTable(int32_t anPosition, int32_t aeForceUnitsName,
                                                 int32_t aePressureUnitsName) const {
  return CurveTable(brakePressure_[AxleIndex(anPosition)], eUCForce, aeForceUnitsName, eUCPressure, aePressureUnitsName);
}
void Energy::SetBrakePressureTable(int32_t anPosition, int32_t aeForceUnitsName, int32_t aePressureUnitsName,
                                   const platform::DoubleArray& table) {
  const std::size_t axle = AxleIndex(anPosition);
  brakePressure_[axle] = TableCurve(table, eUCForce, aeForceUnitsName, eUCPressure, aePressureUnitsName);
}

// --- 2-D tables ---------------------------------------------------------------------------------

platform::DoubleArray Energy::BatteryChargePowerLossTable(int32_t aeCurrentUnitsName, int32_t aePowerUnitsName) const {
  return TableOut(chargeLoss_, eUCCurrent, aeCurrentUnitsName, eUCCurrent_A, eUCScalar_fp, kScalar, kScalar, eUCPower,
                  aePowerUnitsName, eUCPower_W);
}
void Energy::SetBatteryChargePowerLossTable(int32_t aeCurrentUnitsName, int32_t aePowerUnitsName,
                                            const platform::DoubleArray& table) {
  chargeLoss_ = TableIn(table, eUCCurrent, aeCurrentUnitsName, eUCCurrent_A, eUCScalar_fp, kScalar, kScalar, eUCPower,
                        aePowerUnitsName, eUCPower_W);
}
platform::DoubleArray Energy::BatteryDischargePowerLossTable(int32_t aeCurrentUnitsName,
                                                             int32_t aePowerUnitsName) const {
  return TableOut(dischargeLoss_, eUCCurrent, aeCurrentUnitsName, eUCCurrent_A, eUCScalar_fp, kScalar, kScalar,
                  eUCPower, aePowerUnitsName, eUCPower_W);
}
void Energy::SetBatteryDischargePowerLossTable(int32_t aeCurrentUnitsName, int32_t aePowerUnitsName,
                                               const platform::DoubleArray& table) {
  dischargeLoss_ = TableIn(table, eUCCurrent, aeCurrentUnitsName, eUCCurrent_A, eUCScalar_fp, kScalar, kScalar,
                           eUCPower, aePowerUnitsName, eUCPower_W);
}
platform::DoubleArray Energy::MGUPowerLossTable(int32_t aeTorqueUnitsName, int32_t aePowerUnitsName) const {
  return TableOut(mguLoss_, eUCScalar_fp, kScalar, kScalar, eUCTorque, aeTorqueUnitsName, eUCTorque_N_m, eUCPower,
                  aePowerUnitsName, eUCPower_W);
}
void Energy::SetMGUPowerLossTable(int32_t aeTorqueUnitsName, int32_t aePowerUnitsName,
                                  const platform::DoubleArray& table) {
  mguLoss_ = TableIn(table, eUCScalar_fp, kScalar, kScalar, eUCTorque, aeTorqueUnitsName, eUCTorque_N_m, eUCPower,
                     aePowerUnitsName, eUCPower_W);
}
platform::DoubleArray Energy::BrakeRecoveryTorqueTable(int32_t aePressureUnitsName, int32_t aeTorqueUnitsName) const {
  return TableOut(brakeRecoveryTorque_, eUCScalar_fp, kScalar, kScalar, eUCPressure, aePressureUnitsName,
                  eUCPressure_mBar, eUCTorque, aeTorqueUnitsName, eUCTorque_N_m);
}
void Energy::SetBrakeRecoveryTorqueTable(int32_t aePressureUnitsName, int32_t aeTorqueUnitsName,
                                         const platform::DoubleArray& table) {
  brakeRecoveryTorque_ = TableIn(table, eUCScalar_fp, kScalar, kScalar, eUCPressure, aePressureUnitsName,
                                 eUCPressure_mBar, eUCTorque, aeTorqueUnitsName, eUCTorque_N_m);
}

// --- torque maps --------------------------------------------------------------------------------

const platform::DoubleArray& Energy::Map(int32_t map) const {
  if (map < 0 || map >= MotorMapCount()) platform::RaiseSubscriptOutOfRange();
  return maps_[static_cast<std::size_t>(map)];
}

platform::DoubleArray Energy::MotorTorqueTable(int32_t aeUnitsName) const {
  return TableOut(Map(0), eUCScalar_fp, kScalar, kScalar, eUCScalar_fp, kScalar, kScalar, eUCTorque, aeUnitsName,
                  eUCTorque_N_m);
}

void Energy::SetMotorTorqueTable(int32_t aeUnitsName, const platform::DoubleArray& table) {
  platform::DoubleArray map = TableIn(table, eUCScalar_fp, kScalar, kScalar, eUCScalar_fp, kScalar, kScalar,
                                      eUCTorque, aeUnitsName, eUCTorque_N_m);
  mapRows_ = map.UBound(1);
  mapCols_ = map.UBound(2);
  maps_.assign(1, std::move(map));
}

platform::DoubleArray Energy::MotorTorqueTablesMultiMap(int32_t aeUnitsName) const {
  const int32_t count = MotorMapCount();
  platform::DoubleArray table({0, mapRows_}, {0, mapCols_}, {0, count - 1});
  for (int32_t k = 0; k < count; ++k) {
    const platform::DoubleArray converted =
        TableOut(Map(k), eUCScalar_fp, kScalar, kScalar, eUCScalar_fp, kScalar, kScalar, eUCTorque, aeUnitsName,
                 eUCTorque_N_m);
    for (int32_t j = 0; j <= mapCols_; ++j)
      for (int32_t i = 0; i <= mapRows_; ++i) table(i, j, k) = converted(i, j);
  }
  return table;
}

void Energy::SetMotorTorqueTablesMultiMap(int32_t aeUnitsName, const platform::DoubleArray& table) {
  if (table.Rank() != 3) platform::Raise(platform::err::kInvalidPropertyValue, "Energy.MotorTorqueTablesMultiMap", "The table must have three dimensions");
  const int32_t rows = table.UBound(1);
  const int32_t cols = table.UBound(2);
  const int32_t count = table.UBound(3) + 1;
  std::vector<platform::DoubleArray> maps;
  maps.reserve(static_cast<std::size_t>(count > 0 ? count : 0));
  for (int32_t k = 0; k < count; ++k) {
    platform::DoubleArray page({0, rows}, {0, cols});
    for (int32_t j = 0; j <= cols; ++j)
      for (int32_t i = 0; i <= rows; ++i) page(i, j) = table(i, j, k);
    maps.push_back(TableIn(page, eUCScalar_fp, kScalar, kScalar, eUCScalar_fp, kScalar, kScalar, eUCTorque,
                           aeUnitsName, eUCTorque_N_m));
  }
  if (maps.empty()) platform::Raise(platform::err::kInvalidPropertyValue, "Energy.MotorTorqueTablesMultiMap", "There must be at least one torque map");
  maps_ = std::move(maps);
  mapRows_ = rows;
  mapCols_ = cols;
}

// --- comparison ---------------------------------------------------------------------------------

bool Energy::DataDiffers(const DataComponent& otherComponent) const {
  const Energy& o = static_cast<const Energy&>(otherComponent);
  using MLibDataClass::NumbersDiffer;
  using MLibDataClass::TablesDiffer;
  try {
    if (NumbersDiffer(motorInertia_, o.motorInertia_, 6) || motorMaxRpm_ != o.motorMaxRpm_) return true;
    if (TablesDiffer(MotorTorqueTablesMultiMap(), o.MotorTorqueTablesMultiMap(), 3)) return true;
    if (useMotorWhenPowerLimited_ != o.useMotorWhenPowerLimited_) return true;
    if (NumbersDiffer(independentOverallGearRatio_, o.independentOverallGearRatio_, 5) ||
        NumbersDiffer(independentPowerDeliveryTorqueSplit_, o.independentPowerDeliveryTorqueSplit_, 5))
      return true;
    if (TablesDiffer(GeneratorTorqueTable(), o.GeneratorTorqueTable(), 3) ||
        TablesDiffer(MGUPowerLossTable(), o.MGUPowerLossTable(), 3))
      return true;
    if (useAxleRecovery_ != o.useAxleRecovery_ || useBrakeRecoveryModel_ != o.useBrakeRecoveryModel_) return true;
    if (TablesDiffer(BrakePressureTable(ePosF), o.BrakePressureTable(ePosF), 3) ||
        TablesDiffer(BrakePressureTable(ePosR), o.BrakePressureTable(ePosR), 3) ||
        TablesDiffer(BrakeRecoveryTorqueTable(), o.BrakeRecoveryTorqueTable(), 3))
      return true;
    if (NumbersDiffer(storedEnergyMax_, o.storedEnergyMax_, 3) || NumbersDiffer(storedChargeMax_, o.storedChargeMax_, 5) ||
        NumbersDiffer(storedChargeMin_, o.storedChargeMin_, 5) ||
        NumbersDiffer(storedChargeInitial_, o.storedChargeInitial_, 5))
      return true;
    if (useBatteryModel_ != o.useBatteryModel_ ||
        NumbersDiffer(batteryInternalResistance_, o.batteryInternalResistance_, 5))
      return true;
    if (TablesDiffer(BatteryOpenVoltageTable(), o.BatteryOpenVoltageTable(), 3) ||
        TablesDiffer(chargeLoss_, o.chargeLoss_, 3) || TablesDiffer(dischargeLoss_, o.dischargeLoss_, 3))
      return true;
    if (NumbersDiffer(fixedChargeEfficiency_, o.fixedChargeEfficiency_, 5) ||
        NumbersDiffer(fixedDischargeEfficiency_, o.fixedDischargeEfficiency_, 5))
      return true;
    if (NumbersDiffer(boostPowerMax_, o.boostPowerMax_, 3) || NumbersDiffer(boostTorqueMax_, o.boostTorqueMax_, 3) ||
        NumbersDiffer(boostSecondsMax_, o.boostSecondsMax_, 5) || boostActivations_ != o.boostActivations_ ||
        NumbersDiffer(boostDuration_, o.boostDuration_, 5) || NumbersDiffer(boostInterval_, o.boostInterval_, 5))
      return true;
    return boostActivationCanWait_ != o.boostActivationCanWait_ || boostDurationCanSplit_ != o.boostDurationCanSplit_ ||
           cancelBoostWhenGripLimited_ != o.cancelBoostWhenGripLimited_ ||
           cancelRegenWhenBraking_ != o.cancelRegenWhenBraking_;
  } catch (...) {
    const platform::Error e = platform::CurrentError();
    platform::Raise(err::kLogNotInitialised, "Energy.IsDifferent",
                    "An error occurred while comparing data values\r\nError was: " + e.Description() + "\r\n");
  }
}

}  // namespace velmora
