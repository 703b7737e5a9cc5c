// The energy-recovery data module: defaults, properties with their units, the powertrain-type
// flags, the derived values of Refresh and the comparison of two energy systems.
#include "powertrain/Energy.h"

#include <cmath>
#include <string>

#include "foundation/ComponentTables.h"
#include "foundation/EngineErrors.h"
#include "foundation/EngineLibrary.h"
#include "foundation/MLibDataClass.h"
#include "platform/Error.h"
#include "platform/Numbers.h"

namespace velmora {

namespace {

/// Unit code of a scalar-class ordinate axis.
constexpr int32_t kScalar = 0;

/// The units of a 2-D table's rows, columns and cells: the class and internal unit of each.
struct TableAxes {
  // All six members share one type and the constants below fill them by position, so a swapped
  // pair would still compile. Keep the order row, column, body, with the class before the internal
  // unit in each.
  int32_t rowClass, rowInternal, colClass, colInternal, bodyClass, bodyInternal;
};
// The state-of-charge axis is a scalar whose internal unit is kScalar. Callers pass kScalar for
// it, so that axis never forces a conversion by itself.
constexpr TableAxes kBatteryLossAxes{eUCCurrent, eUCCurrent_A, eUCScalar_fp, kScalar, eUCPower, eUCPower_W};
// Speed in rpm is treated as a plain scalar here and in the two constants below, so the accessors
// offer no unit argument for it.
constexpr TableAxes kMGULossAxes{eUCScalar_fp, kScalar, eUCTorque, eUCTorque_N_m, eUCPower, eUCPower_W};
constexpr TableAxes kBrakeRecoveryAxes{eUCScalar_fp, kScalar, eUCPressure, eUCPressure_mBar, eUCTorque, eUCTorque_N_m};
constexpr TableAxes kTorqueMapAxes{eUCScalar_fp, kScalar, eUCScalar_fp, kScalar, eUCTorque, eUCTorque_N_m};

/// The table converted out of internal units when any units argument is not the internal unit.
platform::DoubleArray TableOut(const UnitsConverter& converter, const platform::DoubleArray& table, const TableAxes& a,
                               int32_t rowUnits, int32_t colUnits, int32_t bodyUnits) {
  // All three units must be internal to take this shortcut. One differing unit sends the whole
  // table through the converter, which gets the unit of every axis.
  if (rowUnits == a.rowInternal && colUnits == a.colInternal && bodyUnits == a.bodyInternal) return table;
  return MLibDataClass::CExtTable2d(converter, table, a.rowClass, rowUnits, a.colClass, colUnits, a.bodyClass, bodyUnits);
}

/// The table converted into internal units when any units argument is not the internal unit.
platform::DoubleArray TableIn(const UnitsConverter& converter, const platform::DoubleArray& table, const TableAxes& a,
                              int32_t rowUnits, int32_t colUnits, int32_t bodyUnits) {
  // The rank is checked before the shortcut, so a table of the wrong shape is refused even when no
  // conversion is needed.
  if (table.Rank() != 2) platform::Raise(platform::err::kInvalidPropertyValue, "Energy", "The table must have two dimensions");
  if (rowUnits == a.rowInternal && colUnits == a.colInternal && bodyUnits == a.bodyInternal) return table;
  return MLibDataClass::CIntTable2d(converter, table, a.rowClass, rowUnits, a.colClass, colUnits, a.bodyClass, bodyUnits);
}

}  // namespace

// The data are initialised first, then the type is set through SetPowertrainType so that the flags
// are derived from it. For the conventional type all five flags end up false.
Energy::Energy() {
  InitialiseConstructed();
  SetPowertrainType(ePowertrainConventional);
}

void Energy::TakeData(DataComponent&& other) {
  // The powertrain type and its flags belong to the event and stay; the data and the values derived
  // from them are taken over.
  derived_ = std::move(static_cast<Energy&>(other).derived_);
  Component<Energy>::TakeData(std::move(other));
}

void Energy::CopyData(const DataComponent& other) {
  // The derived values are copied along with the data, so the copy need not run Refresh to have
  // them. The powertrain type and flags are left alone, as in TakeData.
  derived_ = static_cast<const Energy&>(other).derived_;
  Component<Energy>::CopyData(other);
}

// Refresh uses the type when it derives boost availability and the max-power speeds, so values
// derived under one type do not fit an object of another. The cast requires that the kept
// component is an Energy.
bool Energy::TakesKeptRead(const DataComponent& kept) const {
  return static_cast<const Energy&>(kept).powertrainType_ == powertrainType_;
}

// The constructor leaves the new object conventional, so this object's type must be set
// afterwards. That call updates the flags but not the derived values, which change only on a
// Refresh or when taken from another object.
std::unique_ptr<DataComponent> Energy::NewObject() const {
  auto fresh = std::make_unique<Energy>();
  fresh->SetPowertrainType(powertrainType_);
  return fresh;
}

// --- powertrain type and derived values ---------------------------------------------------------

void Energy::UpdateTypeFlags() noexcept {
  // The flags overlap: all-electric sets inUse_, enginePowerSource_ and usesMotorMaps_, while the
  // full motor-generator sets inUse_, extraPowerSource_ and usesMotorMaps_. A non-conventional
  // type not named below sets inUse_ alone.
  const int32_t t = powertrainType_;
  inUse_ = t != ePowertrainConventional;
  enginePowerSource_ = t == ePowertrainAllElectric;
  extraPowerSource_ = t == ePowertrainFullMotorGenerator;
  usesMotorMaps_ = t == ePowertrainAllElectric || t == ePowertrainFullMotorGenerator;
  independentPowerDelivery_ = t == ePowertrainBoostIndependent;
}

void Energy::SetPowertrainType(int32_t type) {
  // The check comes before the assignment, so a refused type leaves both the old type and its
  // flags in place.
  if (!IsPowertrainType(type)) {
    platform::Raise(err::kArgumentOutOfRange, "Energy.PowertrainType",
                    "Invalid powertrain type " + std::to_string(type) + ": the type must be 0 to 4");
  }
  powertrainType_ = static_cast<EPowertrainType>(type);
  UpdateTypeFlags();
}

void Energy::Refresh() {
  // The flags must be current before the next steps, because boost availability reads inUse_ and
  // the search for max-power speeds reads enginePowerSource_.
  UpdateTypeFlags();
  // Either a power limit or a torque limit above zero is enough, but total time, activations and
  // duration must all be positive. With 60000 W, 0 N.m, 30 s, 3 activations and 5 s a boost is
  // available; with 0 activations it is not.
  derived_.boostAvailable = inUse_ && (data_.boostPowerMax > 0 || data_.boostTorqueMax > 0) && data_.boostSecondsMax > 0 &&
                    data_.boostActivations > 0 && data_.boostDuration > 0;
  // Each stored energy is the capacity times a fraction. A capacity of 4000000 J with an initial
  // charge of 0.5 gives 2000000 J.
  derived_.initialStoredEnergy = data_.storedEnergyMax * data_.storedChargeInitial;
  derived_.maxStoredEnergy = data_.storedEnergyMax * data_.storedChargeMax;
  derived_.minStoredEnergy = data_.storedEnergyMax * data_.storedChargeMin;
  try {
    // Every map gets an entry of 0 before the search, so the vector matches the map count even
    // when the search is not run or is cut short.
    derived_.maxPowerRpm.assign(data_.maps.size(), 0.0);
    if (enginePowerSource_) {
      for (std::size_t k = 0; k < data_.maps.size(); ++k) {
        const platform::DoubleArray& a = data_.maps[k];
        double best = -9999999;
        // Row 0 and column 0 hold the axes, so the search starts at row 1 and reads torque from
        // the last column, the last throttle point. Speed times torque is proportional to power,
        // which is enough to rank rows: 4000 x 200 = 800000, 6000 x 150 = 900000 and 8000 x 100 =
        // 800000 select 6000 rpm.
        for (int32_t i = 1; i <= data_.mapRows; ++i) {
          const double power = a(i, 0) * a(i, data_.mapCols);
          if (power > best) {  // strictly: the first of equal maxima wins
            best = power;
            derived_.maxPowerRpm[k] = a(i, 0);
          }
        }
        // The speed found is capped at the motor's limit: 6000 rpm with a limit of 5000 becomes
        // 5000. A limit of 0 therefore gives 0 for a positive speed.
        if (derived_.maxPowerRpm[k] > data_.motorMaxRpm) derived_.maxPowerRpm[k] = data_.motorMaxRpm;
      }
    }
  } catch (...) {
    // A map smaller than the stated rows or columns: the remaining entries stay 0.
  }
  // An efficiency of 0 gives an infinite factor; the lookups refuse to use it.
  derived_.chargeLossFactor = -(1 - data_.fixedChargeEfficiency) / data_.fixedChargeEfficiency;
  // The factors express loss relative to the energy left after it. An efficiency of 0.8 gives 0.2
  // / 0.8 = 0.25 here and -0.25 for charging; an efficiency of 1 gives no loss.
  derived_.dischargeLossFactor = (1 - data_.fixedDischargeEfficiency) / data_.fixedDischargeEfficiency;
}

int32_t Energy::MaxPowerRpm() const { return usesMotorMaps_ ? MaxPowerRpmOfMap(0) : 0; }

int32_t Energy::MaxPowerRpmOfMap(int32_t map) const {
  // The index is checked before the type, so an unknown map raises even for a type whose answer
  // would be 0.
  if (map < 0 || map >= MotorMapCount()) platform::Raise(platform::err::kSubscriptOutOfRange, "Energy.MaxPowerRpmOfMap");
  if (!usesMotorMaps_) return 0;
  // The derived vector has the size of the last Refresh. A map added since then passes the first
  // check but has no entry yet, and this check raises instead of reading past the end.
  if (static_cast<std::size_t>(map) >= derived_.maxPowerRpm.size())
    platform::Raise(platform::err::kSubscriptOutOfRange, "Energy.MaxPowerRpmOfMap");
  return platform::ToLongRounded(derived_.maxPowerRpm[static_cast<std::size_t>(map)]);
}

// --- scalar properties with units ---------------------------------------------------------------

double Energy::BoostTorqueMax(int32_t aeUnitsName) const { return kBoostTorqueMax.Get(data_, Units(), aeUnitsName); }
// The setters here take the unit before the value, while Set takes the value first, so watch the
// order when adding another.
void Energy::SetBoostTorqueMax(int32_t aeUnitsName, double value) { kBoostTorqueMax.Set(data_, value, Units(), aeUnitsName); }
double Energy::BoostPowerMax(int32_t aeUnitsName) const { return kBoostPowerMax.Get(data_, Units(), aeUnitsName); }
void Energy::SetBoostPowerMax(int32_t aeUnitsName, double value) { kBoostPowerMax.Set(data_, value, Units(), aeUnitsName); }
double Energy::MotorInertia(int32_t aeUnitsName) const { return kMotorInertia.Get(data_, Units(), aeUnitsName); }
void Energy::SetMotorInertia(int32_t aeUnitsName, double value) { kMotorInertia.Set(data_, value, Units(), aeUnitsName); }
double Energy::StoredEnergyMax(int32_t aeUnitsName) const { return kStoredEnergyMax.Get(data_, Units(), aeUnitsName); }
// Only the data change here. The initial, maximum and minimum stored energies keep their old
// values until the next Refresh.
void Energy::SetStoredEnergyMax(int32_t aeUnitsName, double value) { kStoredEnergyMax.Set(data_, value, Units(), aeUnitsName); }

std::size_t Energy::AxleIndex(int32_t anPosition) {
  if (anPosition != ePosF && anPosition != ePosR) {
    platform::Raise(platform::err::kInvalidPropertyArrayIndex, kApplicationName,
                    "Invalid position argument");
  }
  // Positions count from 1 and the arrays from 0, so front (1) becomes index 0 and rear (2)
  // becomes index 1.
  return static_cast<std::size_t>(anPosition - 1);
}

bool Energy::UseAxleRecovery(int32_t anPosition) const { return data_.useAxleRecovery[AxleIndex(anPosition)]; }
void Energy::SetUseAxleRecovery(int32_t anPosition, bool value) { data_.useAxleRecovery[AxleIndex(anPosition)] = value; }

// --- curves -------------------------------------------------------------------------------------

platform::DoubleArray Energy::CurveTable(const Curve& curve, int32_t xClass, int32_t xUnits, int32_t yClass,
                                         int32_t yUnits, const UnitsConverter& units) {
  const int32_t n = curve.Count();
  // Both bounds are inclusive: a curve of 3 points gives rows 0 to 2 and columns 0 to 1.
  platform::DoubleArray table({0, n - 1}, {0, 1});
  for (int32_t k = 0; k < n; ++k) {
    // A scalar abscissa, such as rpm or state of charge, is copied as it stands and xUnits is
    // ignored. The ordinate always goes through the converter.
    table(k, 0) = xClass == eUCScalar_fp ? curve.x(k) : units.CExtVal(curve.x(k), xClass, xUnits);
    table(k, 1) = units.CExtVal(curve.y(k), yClass, yUnits);
  }
  return table;
}

Energy::Curve Energy::TableCurve(const platform::DoubleArray& table, int32_t xClass, int32_t xUnits, int32_t yClass,
                                 int32_t yUnits, const UnitsConverter& units) {
  if (table.Rank() != 2) platform::Raise(platform::err::kSubscriptOutOfRange, "Energy", "The curve must be a two-column table");
  // Rows are counted from 0, so an upper bound of 4 means 5 points.
  const int32_t n = table.UBound(1) + 1;
  Curve c{platform::DoubleArray({0, n - 1}), platform::DoubleArray({0, n - 1})};
  for (int32_t k = 0; k < n; ++k) {
    c.x(k) = xClass == eUCScalar_fp ? table(k, 0) : units.CIntVal(table(k, 0), xClass, xUnits);
    c.y(k) = units.CIntVal(table(k, 1), yClass, yUnits);
  }
  return c;
}

platform::DoubleArray Energy::GeneratorTorqueTable(int32_t aeUnitsName) const {
  return CurveTable(data_.generator, eUCScalar_fp, kScalar, eUCTorque, aeUnitsName, Units());
}
void Energy::SetGeneratorTorqueTable(int32_t aeUnitsName, const platform::DoubleArray& table) {
  // The curve is built completely before it is assigned, so a table that raises during conversion
  // leaves the old curve in place. The other curve setters work the same way.
  data_.generator = TableCurve(table, eUCScalar_fp, kScalar, eUCTorque, aeUnitsName, Units());
}

Energy::Curve Energy::LegacyGeneratorCurve(const platform::DoubleArray& table) {
  Curve c = TableCurve(table, eUCScalar_fp, kScalar, eUCTorque, eUCTorque_N_m);
  // The generator limit is held as a negative torque, so a stored 120 N.m becomes -120 N.m. This
  // must be applied only to tables that still hold positive values, since a second pass would flip
  // them back.
  for (int32_t k = 0; k < c.Count(); ++k) c.y(k) = -c.y(k);
  return c;
}

platform::DoubleArray Energy::BatteryOpenVoltageTable(int32_t aeUnitsName) const {
  return CurveTable(data_.openVoltage, eUCScalar_fp, kScalar, eUCVoltage, aeUnitsName, Units());
}
void Energy::SetBatteryOpenVoltageTable(int32_t aeUnitsName, const platform::DoubleArray& table) {
  data_.openVoltage = TableCurve(table, eUCScalar_fp, kScalar, eUCVoltage, aeUnitsName, Units());
}

platform::DoubleArray Energy::BrakePressureTable(int32_t anPosition, int32_t aeForceUnitsName,
                                                 int32_t aePressureUnitsName) const {
  // Unlike the other curves, this one has units on both columns, so force is converted as well as
  // pressure.
  return CurveTable(data_.brakePressure[AxleIndex(anPosition)], eUCForce, aeForceUnitsName, eUCPressure,
                    aePressureUnitsName, Units());
}
void Energy::SetBrakePressureTable(int32_t anPosition, int32_t aeForceUnitsName, int32_t aePressureUnitsName,
                                   const platform::DoubleArray& table) {
  // The position is resolved first, so a wrong one raises before the table is converted.
  const std::size_t axle = AxleIndex(anPosition);
  data_.brakePressure[axle] = TableCurve(table, eUCForce, aeForceUnitsName, eUCPressure, aePressureUnitsName, Units());
}

// --- 2-D tables ---------------------------------------------------------------------------------

platform::DoubleArray Energy::BatteryChargePowerLossTable(int32_t aeCurrentUnitsName, int32_t aePowerUnitsName) const {
  return TableOut(Units(), data_.chargeLoss, kBatteryLossAxes, aeCurrentUnitsName, kScalar, aePowerUnitsName);
}
void Energy::SetBatteryChargePowerLossTable(int32_t aeCurrentUnitsName, int32_t aePowerUnitsName,
                                            const platform::DoubleArray& table) {
  data_.chargeLoss = TableIn(Units(), table, kBatteryLossAxes, aeCurrentUnitsName, kScalar, aePowerUnitsName);
}
platform::DoubleArray Energy::BatteryDischargePowerLossTable(int32_t aeCurrentUnitsName,
                                                             int32_t aePowerUnitsName) const {
  return TableOut(Units(), data_.dischargeLoss, kBatteryLossAxes, aeCurrentUnitsName, kScalar, aePowerUnitsName);
}
void Energy::SetBatteryDischargePowerLossTable(int32_t aeCurrentUnitsName, int32_t aePowerUnitsName,
                                               const platform::DoubleArray& table) {
  data_.dischargeLoss = TableIn(Units(), table, kBatteryLossAxes, aeCurrentUnitsName, kScalar, aePowerUnitsName);
}
platform::DoubleArray Energy::MGUPowerLossTable(int32_t aeTorqueUnitsName, int32_t aePowerUnitsName) const {
  // The torque unit belongs to the columns here, whereas in the battery tables the caller's first
  // unit belongs to the rows. The kScalar argument moves accordingly.
  return TableOut(Units(), data_.mguLoss, kMGULossAxes, kScalar, aeTorqueUnitsName, aePowerUnitsName);
}
void Energy::SetMGUPowerLossTable(int32_t aeTorqueUnitsName, int32_t aePowerUnitsName,
                                  const platform::DoubleArray& table) {
  data_.mguLoss = TableIn(Units(), table, kMGULossAxes, kScalar, aeTorqueUnitsName, aePowerUnitsName);
}
platform::DoubleArray Energy::BrakeRecoveryTorqueTable(int32_t aePressureUnitsName, int32_t aeTorqueUnitsName) const {
  return TableOut(Units(), data_.brakeRecoveryTorque, kBrakeRecoveryAxes, kScalar, aePressureUnitsName, aeTorqueUnitsName);
}
void Energy::SetBrakeRecoveryTorqueTable(int32_t aePressureUnitsName, int32_t aeTorqueUnitsName,
                                         const platform::DoubleArray& table) {
  data_.brakeRecoveryTorque =
      TableIn(Units(), table, kBrakeRecoveryAxes, kScalar, aePressureUnitsName, aeTorqueUnitsName);
}

// --- torque maps --------------------------------------------------------------------------------

const platform::DoubleArray& Energy::Map(int32_t map) const {
  // This check guards the unchecked vector access below it.
  if (map < 0 || map >= MotorMapCount()) platform::RaiseSubscriptOutOfRange();
  return data_.maps[static_cast<std::size_t>(map)];
}

platform::DoubleArray Energy::MotorTorqueTable(int32_t aeUnitsName) const {
  return TableOut(Units(), Map(0), kTorqueMapAxes, kScalar, kScalar, aeUnitsName);
}

void Energy::SetMotorTorqueTable(int32_t aeUnitsName, const platform::DoubleArray& table) {
  // Conversion, including the rank check, finishes in a local table before any member changes, so
  // a refused table leaves the old maps and bounds intact.
  platform::DoubleArray map = TableIn(Units(), table, kTorqueMapAxes, kScalar, kScalar, aeUnitsName);
  // The bounds must be read before the table is moved into the vector, since a moved-from table
  // can no longer be relied on for them.
  data_.mapRows = map.UBound(1);
  data_.mapCols = map.UBound(2);
  data_.maps.assign(1, std::move(map));
}

platform::DoubleArray Energy::MotorTorqueTablesMultiMap(int32_t aeUnitsName) const {
  const int32_t count = MotorMapCount();
  // All maps share one set of bounds, so they fit as pages of one table. Two maps with last row 5
  // and last column 3 give bounds 0 to 5, 0 to 3 and 0 to 1.
  platform::DoubleArray table({0, data_.mapRows}, {0, data_.mapCols}, {0, count - 1});
  for (int32_t k = 0; k < count; ++k) {
    const platform::DoubleArray converted = TableOut(Units(), Map(k), kTorqueMapAxes, kScalar, kScalar, aeUnitsName);
    // Both loops start at 0 so that the speed and throttle axes are copied with the torques.
    for (int32_t j = 0; j <= data_.mapCols; ++j)
      for (int32_t i = 0; i <= data_.mapRows; ++i) table(i, j, k) = converted(i, j);
  }
  return table;
}

void Energy::SetMotorTorqueTablesMultiMap(int32_t aeUnitsName, const platform::DoubleArray& table) {
  if (table.Rank() != 3) platform::Raise(platform::err::kInvalidPropertyValue, "Energy.MotorTorqueTablesMultiMap", "The table must have three dimensions");
  const int32_t rows = table.UBound(1);
  const int32_t cols = table.UBound(2);
  const int32_t count = table.UBound(3) + 1;
  // The new maps are collected in a local vector, so an error on a later page does not leave a mix
  // of old and new maps.
  std::vector<platform::DoubleArray> maps;
  // A negative count is turned into 0 first, because casting it to an unsigned size would ask for
  // an enormous reservation.
  maps.reserve(static_cast<std::size_t>(count > 0 ? count : 0));
  for (int32_t k = 0; k < count; ++k) {
    platform::DoubleArray page({0, rows}, {0, cols});
    for (int32_t j = 0; j <= cols; ++j)
      for (int32_t i = 0; i <= rows; ++i) page(i, j) = table(i, j, k);
    // Each page is converted as an ordinary 2-D map, so only the torque cells depend on the unit
    // argument.
    maps.push_back(TableIn(Units(), page, kTorqueMapAxes, kScalar, kScalar, aeUnitsName));
  }
  // An empty set is refused before anything is stored, because MotorTorqueTable and MaxPowerRpm
  // rely on map 0.
  if (maps.empty()) platform::Raise(platform::err::kInvalidPropertyValue, "Energy.MotorTorqueTablesMultiMap", "There must be at least one torque map");
  data_.maps = std::move(maps);
  // The shared bounds must change together with the maps, since Refresh and
  // MotorTorqueTablesMultiMap use them to index every map.
  data_.mapRows = rows;
  data_.mapCols = cols;
}

// --- comparison ---------------------------------------------------------------------------------

bool Energy::DataDiffers(const DataComponent& otherComponent) const {
  try {
    return Component<Energy>::DataDiffers(otherComponent);
  } catch (...) {
    // The current error is read inside the handler, while it is still being handled, so its
    // description can be carried into the new error. Callers see a single error code for a failed
    // comparison, with the original cause in the text.
    const platform::Error e = platform::CurrentError();
    platform::Raise(err::kLogNotInitialised, "Energy.IsDifferent",
                    "An error occurred while comparing data values\r\nError was: " + e.Description() + "\r\n");
  }
}

}  // namespace velmora
