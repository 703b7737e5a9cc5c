// The engine data module: defaults, properties with their units, the torque-map and fuel tables,
// the powertrain type, the derived maximum-power rpm, the comparison of two engines and the hand-over
// of file, dirtiness and scalar properties to the external engine model.
#include "powertrain/Engine.h"

#include <cmath>
#include <utility>

#include "external/ExternalLibraries.h"
#include "external/ComponentEnvironment.h"
#include "foundation/ComponentTables.h"
#include "foundation/EngineErrors.h"
#include "foundation/MLibDataClass.h"
#include "platform/Error.h"

namespace velmora {

namespace {

/// Unit code of the scalar class: ordinates (rpm, throttle, page numbers) pass unchanged.
constexpr int32_t kScalar = 0;

/// The default map: one row, one column, one page, all zero but the page ordinate 1.
platform::DoubleArray DefaultMap() {
  // The bounds are inclusive, which gives two cells in each direction. This is the smallest shape
  // CheckMapShape accepts, and it agrees with the counts of 1 that a fresh Data starts with.
  platform::DoubleArray map(platform::Bounds{0, 1}, platform::Bounds{0, 1}, platform::Bounds{0, 1});
  map(0, 0, 1) = 1;
  return map;
}

[[noreturn]] void RaiseTableShape(const char* source, const std::string& description) {
  platform::Raise(platform::err::kInvalidPropertyValue, source, description);
}

// Only upper bounds are compared, so both arrays must already be known to have three dimensions
// from 0. The setters call CheckMapShape first for that reason.
bool SameShape(const platform::DoubleArray& a, const platform::DoubleArray& b) {
  return a.UBound(1) == b.UBound(1) && a.UBound(2) == b.UBound(2) && a.UBound(3) == b.UBound(3);
}

}  // namespace

// --- the external engine library -------------------------------------------------------------------

XMEngine2& Engine::Library() const { return wired::Libraries(WiredEnvironment(), "Engine", "Engine").Engine(); }

int32_t Engine::Client() const { return wired::LibraryClient(WiredEnvironment(), eModelLibraryEngine); }

// --- construction -----------------------------------------------------------------------------------

Engine::Engine() {
  Initialise();
  // Setting the type also sets inUse_, so the two agree from the start.
  SetPowertrainType(ePowertrainConventional);
}

std::unique_ptr<DataComponent> Engine::NewObject() const {
  auto fresh = std::make_unique<Engine>();
  // Only the powertrain type is carried over. The event links and the external-model switches of
  // the new engine keep their defaults.
  fresh->SetPowertrainType(powertrainType_);
  return fresh;
}

void Engine::ResetData() {
  // The external model is switched off along with the data, so after a reset the accessors answer
  // from the engine's own values.
  altEngineReady_ = false;
  altEngineUse_ = false;
  // One entry matches the single default map assigned below.
  maxPowerRpm_.assign(1, 0.0);
  altMaxPowerRpmFetched_ = false;
  Component<Engine>::ResetData();
  // A fresh Data has an empty map list, while TorqueDataTable and StoreMaps take the first map
  // without asking. Adding the default map after the base reset keeps the rule that there is at
  // least one.
  data_.maps.assign(1, DefaultMap());
}

// --- component contract with the external hand-over --------------------------------------------------

bool Engine::DataRead(const std::string& asFilePath) {
  if (!altEngineUse_) return DataComponent::DataRead(asFilePath);
  try {
    // A refusal by the library is passed on as false, and no path change is announced.
    if (!Library().DataRead(Client(), asFilePath)) return false;
  } catch (...) {
    // The error is raised again under this method's name, so the caller sees the same source
    // whichever model did the reading.
    platform::Reraise("Engine.DataRead");
  }
  // The library's read bypasses the base class, so the path change has to be announced here, and
  // only after success.
  FilepathChanged.Raise(asFilePath);
  return true;
}

bool Engine::DataWrite(const std::string& asFilePath) {
  if (!altEngineUse_) return DataComponent::DataWrite(asFilePath);
  try {
    // Writing mirrors DataRead: false is returned without an event, an error is raised again under
    // this source, and success announces the path.
    if (!Library().DataWrite(Client(), asFilePath)) return false;
  } catch (...) {
    platform::Reraise("Engine.DataWrite");
  }
  FilepathChanged.Raise(asFilePath);
  return true;
}

std::string Engine::Filepath() const {
  if (altEngineUse_) return Library().GetFilepath(Client());
  return DataComponent::Filepath();
}

bool Engine::IsDirty() const {
  if (altEngineUse_) return Library().GetIsDirty(Client());
  return DataComponent::IsDirty();
}

void Engine::SetIsDirty(bool abIsDirty) {
  // While the library answers IsDirty, a flag stored here would not be seen, so the call is
  // dropped.
  if (altEngineUse_) return;
  DataComponent::SetIsDirty(abIsDirty);
}

bool Engine::DataDiffers(const DataComponent& otherComponent) const {
  // The other engine is not looked at in this case, as the library's data cannot be compared field
  // by field.
  if (altEngineUse_) return Library().GetIsDirty(Client());
  return Component<Engine>::DataDiffers(otherComponent);
}

// --- scalar properties -----------------------------------------------------------------------------

double Engine::AirboxEfficiency() const {
  // The getters switch to the library but the setters do not: a value set while the external model
  // is in use is stored and shows only once that model is switched off.
  return altEngineUse_ ? Library().GetAirboxEfficiency(Client()) : data_.airboxEfficiency;
}

double Engine::InertiaEngine(int32_t aeUnitsName) const {
  const double value = altEngineUse_ ? Library().GetInertiaEngine(Client()) : data_.inertiaEngine;
  // Both sources are taken to be in internal units, so one conversion serves either.
  return kInertiaEngine.units.Out(Units(), value, aeUnitsName);
}

void Engine::SetInertiaEngine(int32_t aeUnitsName, double value) { kInertiaEngine.Set(data_, value, Units(), aeUnitsName); }

int32_t Engine::MaxRpm() const { return altEngineUse_ ? Library().GetMaxRpm(Client()) : data_.maxRpm; }

int32_t Engine::MinRpm() const { return altEngineUse_ ? Library().GetMinRpm(Client()) : data_.minRpm; }

double Engine::OutputModifier() const {
  return altEngineUse_ ? Library().GetOutputModifier(Client()) : data_.outputModifier;
}

void Engine::SetPowertrainType(int32_t type) {
  // The check comes before both assignments, so a refused type leaves the type and inUse_ as they
  // were.
  if (!IsPowertrainType(type)) {
    platform::Raise(err::kArgumentOutOfRange, "Engine.PowertrainType",
                    "Invalid powertrain type " + std::to_string(type) + ": the type must be 0 to 4");
  }
  powertrainType_ = static_cast<EPowertrainType>(type);
  inUse_ = powertrainType_ != ePowertrainAllElectric;
}

// --- tables -----------------------------------------------------------------------------------------

platform::DoubleArray Engine::BSFCDataTable(int32_t aeUnitsName) const {
  // The table is stored in this unit, so it is returned as it is. Otherwise only the body is
  // converted, with rpm and throttle passing through as scalars.
  if (aeUnitsName == eUCBSFC_g_per_kW_h) return data_.bsfc;
  return MLibDataClass::CExtTable2d(Units(), data_.bsfc, eUCScalar_fp, kScalar, eUCScalar_fp, kScalar, eUCBSFC, aeUnitsName);
}

void Engine::SetBSFCDataTable(int32_t aeUnitsName, const platform::DoubleArray& table) {
  if (table.Rank() != 2) RaiseTableShape("Engine.BSFCDataTable", "The table must have two dimensions");
  // The new table is completed before the stored one is replaced, so an error in the conversion
  // leaves the old table in place.
  platform::DoubleArray stored =
      aeUnitsName == eUCBSFC_g_per_kW_h
          ? table
          : MLibDataClass::CIntTable2d(Units(), table, eUCScalar_fp, kScalar, eUCScalar_fp, kScalar, eUCBSFC, aeUnitsName);
  data_.bsfc = std::move(stored);
}

void Engine::CheckMapShape(const platform::DoubleArray& table) {
  // The rank is tested first, so the bound of a third dimension is not asked of a table that has
  // none.
  if (table.Rank() != 3 || table.LBound(1) != 0 || table.LBound(2) != 0 || table.LBound(3) != 0)
    RaiseTableShape("Engine.TorqueDataTables", "The table must have three dimensions from 0");
  // Page 0 carries no torque, so a table needs an upper bound of at least 1 to hold one usable
  // page.
  if (table.UBound(3) < 1) RaiseTableShape("Engine.TorqueDataTables", "Third dimension of array must be at least 1");
}

platform::DoubleArray Engine::MapIn(int32_t aeTorqueUnitsName, const platform::DoubleArray& table) const {
  platform::DoubleArray map =
      aeTorqueUnitsName == eUCTorque_N_m
          ? table
          : MLibDataClass::CIntTable3d(Units(), table, eUCScalar_fp, kScalar, eUCScalar_fp, kScalar, eUCScalar_fp,
                                       kScalar, eUCTorque, aeTorqueUnitsName);
  // Whatever the caller put in the corner cells is overwritten: a table with three pages gets 1, 2
  // and 3. The corner of page 0 is left alone.
  for (int32_t p = 1; p <= map.UBound(3); ++p) map(0, 0, p) = p;
  return map;
}

platform::DoubleArray Engine::MapOut(int32_t aeTorqueUnitsName, const platform::DoubleArray& table) const {
  if (aeTorqueUnitsName == eUCTorque_N_m) return table;
  return MLibDataClass::CExtTable3d(Units(), table, eUCScalar_fp, kScalar, eUCScalar_fp, kScalar, eUCScalar_fp, kScalar,
                                    eUCTorque, aeTorqueUnitsName);
}

// The list must not be empty, and its maps must share one shape, because the counts are read from
// the first map alone. They are read before the move, which empties the list.
void Engine::StoreMaps(Data& d, TorqueMapList maps) {
  d.rpmCount = maps.front().UBound(1);
  d.throttleCount = maps.front().UBound(2);
  d.pageCount = maps.front().UBound(3);
  d.maps = std::move(maps);
}

void Engine::StorePage(Data& d, const platform::DoubleArray& page) {
  const int32_t rows = page.UBound(1);
  const int32_t cols = page.UBound(2);
  platform::DoubleArray map(platform::Bounds{0, rows}, platform::Bounds{0, cols}, platform::Bounds{0, 1});
  // Row 0 and column 0 are copied too, so the rpm and throttle ordinates come along with the
  // torques. Page 0 is left at zero.
  for (int32_t t = 0; t <= cols; ++t)
    for (int32_t r = 0; r <= rows; ++r) map(r, t, 1) = page(r, t);
  // This follows the copy because the loop has just written the 2-D table's own corner here, and
  // the cell must hold the page ordinate.
  map(0, 0, 1) = 1;
  TorqueMapList maps;
  maps.push_back(std::move(map));
  StoreMaps(d, std::move(maps));
}

platform::DoubleArray Engine::TorqueDataTable(int32_t aeTorqueUnitsName) const {
  const platform::DoubleArray& map = data_.maps.front();
  platform::DoubleArray page(platform::Bounds{0, data_.rpmCount}, platform::Bounds{0, data_.throttleCount});
  // The corner cell returns the page ordinate, so a table stored with 0 in its corner reads back
  // with 1 there.
  for (int32_t t = 0; t <= data_.throttleCount; ++t)
    for (int32_t r = 0; r <= data_.rpmCount; ++r) page(r, t) = map(r, t, 1);
  if (aeTorqueUnitsName == eUCTorque_N_m) return page;
  return MLibDataClass::CExtTable2d(Units(), page, eUCScalar_fp, kScalar, eUCScalar_fp, kScalar, eUCTorque,
                                    aeTorqueUnitsName);
}

void Engine::SetTorqueDataTable(int32_t aeTorqueUnitsName, const platform::DoubleArray& table) {
  if (table.Rank() != 2 || table.LBound(1) != 0 || table.LBound(2) != 0)
    RaiseTableShape("Engine.TorqueDataTable", "The table must have two dimensions from 0");
  const platform::DoubleArray page =
      aeTorqueUnitsName == eUCTorque_N_m
          ? table
          : MLibDataClass::CIntTable2d(Units(), table, eUCScalar_fp, kScalar, eUCScalar_fp, kScalar, eUCTorque,
                                       aeTorqueUnitsName);
  // All the maps are replaced, not just map 0: an engine with three maps has one afterwards.
  StorePage(data_, page);
}

platform::DoubleArray Engine::TorqueDataTables(int32_t aeTorqueUnitsName) const {
  return MapOut(aeTorqueUnitsName, data_.maps.front());
}

void Engine::SetTorqueDataTables(int32_t aeTorqueUnitsName, const platform::DoubleArray& table) {
  CheckMapShape(table);
  // Every map shares the rows, columns and pages of map 0: a map of another shape beside others would
  // be read with the wrong counts by the lookups and the file.
  if (data_.maps.size() > 1 && !SameShape(table, data_.maps[1]))
    RaiseTableShape("Engine.TorqueDataTables", "The table must have the rows, columns and pages of the other maps");
  // The change is made on a copy of the list, so a failing conversion leaves the stored maps and
  // counts untouched.
  TorqueMapList maps = data_.maps;
  maps.front() = MapIn(aeTorqueUnitsName, table);
  StoreMaps(data_, std::move(maps));
}

TorqueMapList Engine::TorqueDataTablesMulti(int32_t aeTorqueUnitsName) const {
  TorqueMapList maps;
  maps.reserve(data_.maps.size());
  for (const platform::DoubleArray& map : data_.maps) maps.push_back(MapOut(aeTorqueUnitsName, map));
  return maps;
}

void Engine::SetTorqueDataTablesMulti(int32_t aeTorqueUnitsName, const TorqueMapList& maps) {
  if (maps.empty()) RaiseTableShape("Engine.TorqueDataTablesMulti", "There must be at least one map");
  // Every map is checked before any is converted, so one bad map rejects the whole list and the
  // engine stays as it was. Map 0 passes CheckMapShape first, which makes it fit to compare the
  // others with.
  for (const platform::DoubleArray& map : maps) {
    CheckMapShape(map);
    if (!SameShape(map, maps.front()))
      RaiseTableShape("Engine.TorqueDataTablesMulti", "Every map must have the rows, columns and pages of map 0");
  }
  TorqueMapList converted;
  converted.reserve(maps.size());
  for (const platform::DoubleArray& map : maps) converted.push_back(MapIn(aeTorqueUnitsName, map));
  StoreMaps(data_, std::move(converted));
}

// --- derived values ---------------------------------------------------------------------------------

void Engine::Refresh() {
  inUse_ = powertrainType_ != ePowertrainAllElectric;
  if (altEngineUse_) {
    // The library's value is not fetched here. Clearing the flag makes the next request ask for it
    // again.
    altMaxPowerRpmFetched_ = false;
    return;
  }
  // A map without a positive power at any row keeps 0.
  std::vector<double> best(data_.maps.size(), 0.0);
  for (std::size_t m = 0; m < data_.maps.size(); ++m) {
    const platform::DoubleArray& map = data_.maps[m];
    double bestPower = 0;
    for (int32_t r = 1; r <= data_.rpmCount; ++r) {
      const double rpm = map(r, 0, 1);
      // Power is taken at full throttle on the last page. The constant factor between rpm times
      // torque and watts is left out since only the ranking matters: 6000 x 300 = 1,800,000 beats
      // 7000 x 250 = 1,750,000, so 6000 is chosen.
      const double power = rpm * map(r, data_.throttleCount, data_.pageCount);
      // The strict comparison keeps the earlier row when two rows give equal power.
      if (power > bestPower) {
        bestPower = power;
        best[m] = rpm;
      }
    }
    // The peak may lie beyond what the engine is allowed to reach: a peak at 7000 with a maximum
    // of 6500 gives 6500. While the maximum rpm is still 0, the result is 0 too.
    if (best[m] > data_.maxRpm) best[m] = data_.maxRpm;
  }
  maxPowerRpm_ = std::move(best);
  // The list now holds the engine's own values, so a switch to the external model must not take
  // entry 0 for a value already fetched from the library.
  altMaxPowerRpmFetched_ = false;
}

}  // namespace velmora
