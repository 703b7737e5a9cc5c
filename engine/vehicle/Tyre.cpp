// The tyre's data and model state: defaults, the unit-converting table and scalar properties, the
// external-model switches, attachment to the current event, cloning, and the external tyre library.
#include "vehicle/Tyre.h"

#include <utility>

#include "external/ExternalLibraries.h"
#include "external/ModuleEventLinks.h"
#include "external/ComponentEnvironment.h"
#include "foundation/ComponentTables.h"
#include "foundation/MLibDataClass.h"
#include "platform/Error.h"
#include "vehicle/TyreSet.h"

namespace velmora {

namespace {

/// The interface versions that hand the tyre to the external library: fully from 210, partially at 200.
constexpr int32_t kFullAltInterface = 210;
constexpr int32_t kPartialAltInterface = 200;

bool IsTableFromZero(const platform::DoubleArray& table, int rank) {
  if (table.Rank() != rank) return false;
  for (int d = 1; d <= rank; ++d)
    if (table.LBound(d) != 0) return false;
  return true;
}

Tyre::TableCounts CountsOf(const platform::DoubleArray& table) {
  Tyre::TableCounts counts;
  counts.rows = table.UBound(1);
  counts.cols = table.UBound(2);
  counts.pages = table.Rank() == 3 ? table.UBound(3) : 0;
  return counts;
}

// Unconverted ordinate groups (angles, shape factors) pass through the angle class in degrees, which is identity.
constexpr int32_t kAsIsClass = eUCAngle;
constexpr int32_t kAsIs = eUCAngle_deg;

// The loaded and rolling radius tables: rows of speed, columns of force, pages as they are, radii.
platform::DoubleArray RadiusTableOut(const UnitsConverter& units, const platform::DoubleArray& table, int32_t force,
                                     int32_t speed, int32_t displacement) {
  if (force == eUCForce_N && speed == eUCSpeed_m_per_s && displacement == eUCDisplacement_mm) return table;
  return MLibDataClass::CExtTable3d(units, table, eUCSpeed, speed, eUCForce, force, kAsIsClass, kAsIs, eUCDisplacement,
                                    displacement);
}

// A table taken in with the counts it is read back with.
void Store(platform::DoubleArray stored, platform::DoubleArray& table, Tyre::TableCounts& counts) {
  counts = CountsOf(stored);
  table = std::move(stored);
}

platform::DoubleArray RadiusTableIn(const UnitsConverter& units, const platform::DoubleArray& table, int32_t force,
                                    int32_t speed, int32_t displacement) {
  return MLibDataClass::CIntTable3d(units, table, eUCSpeed, speed, eUCForce, force, kAsIsClass, kAsIs, eUCDisplacement,
                                    displacement);
}

}  // namespace

const char* TyreStatusText(ETyreStatus status) noexcept {
  switch (status) {
    case eTyreStatusOk: return "ok";
    case eTyreStatusLimit: return "limit";
    case eTyreStatusSaturated: return "saturated";
  }
  return "";
}

// --- construction and defaults -----------------------------------------------------------------------

Tyre::Tyre() {
  // As constructed the tyre holds what Initialise's reset gives it (its own model, no loaded-radius title,
  // empty derived tables): only the snapshot is still to be taken.
  TakeInitialSnapshot();
}

Tyre::~Tyre() = default;

void Tyre::TakeData(DataComponent&& other) {
  Component<Tyre>::TakeData(std::move(other));
  ForgetModelState();
}

void Tyre::CopyData(const DataComponent& other) {
  Component<Tyre>::CopyData(other);
  ForgetModelState();
}

void Tyre::ForgetModelState() {
  // Reading a file text re-initialises the tyre: external use off, derived lateral tables empty.
  fullAltUse_ = false;
  partialAltUse_ = false;
  savedAltState_.clear();
  altSnapshot_.clear();
  lateralForceScaled_.Erase();
  lateralMu_.Erase();
  lateralMuServable_ = false;
  lateralMuPagesShared_ = false;
  peakMu_.Erase();
  peakPagesShared_ = false;
  peaksOnLateralMuOrdinates_ = false;
  peaksLocated_ = MMaths::TwoPagesLocated();
  aligningPagesShared_ = false;
}

std::vector<std::string> Tyre::CompatibleVersions() const {
  return {"TYRE DATA 1.1", "TYRE DATA 2.0", "TYRE DATA 2.1", "TYRE DATA 2.2", "TYRE DATA 2.3", "TYRE DATA 2.4"};
}

void Tyre::ResetData() {
  SetAltTyreUse(false);
  savedAltState_.clear();
  altSnapshot_.clear();
  std::string loadedRadiusName = std::move(data_.loadedRadiusComponentName);
  Component<Tyre>::ResetData();
  data_.loadedRadiusComponentName = std::move(loadedRadiusName);
  lateralForceScaled_.Erase();
  lateralMu_.Erase();
  lateralMuServable_ = false;
  lateralMuPagesShared_ = false;
  peakMu_.Erase();
  peakPagesShared_ = false;
  peaksOnLateralMuOrdinates_ = false;
  peaksLocated_ = MMaths::TwoPagesLocated();
  aligningPagesShared_ = false;
}

void Tyre::Initialise(const platform::VariantArray& avParamarray) {
  (void)avParamarray;
  // Unlike other components the tyre is not refreshed here: the derived lateral tables stay empty
  // until the next Refresh, and the slip-angle limit and deflection data stay as they are.
  ResetData();
  SetDescription(std::string());
  SetFilepath(std::string());
  TakeInitialSnapshot();
}

std::string Tyre::TyreName() const { return MLibDataClass::PositionName(corner_, true) + " Tyre"; }

// --- model state ----------------------------------------------------------------------------------------

void Tyre::SetAltTyreUse(bool abUse) {
  const int32_t version = InterfaceVersion();
  fullAltUse_ = abUse && version >= kFullAltInterface;
  partialAltUse_ = abUse && version == kPartialAltInterface;
}

bool Tyre::IsDetached() const noexcept {
  const ModuleEventLinks* links = owner_ != nullptr ? owner_->EventLinks() : nullptr;
  return links == nullptr || !links->AttachesTyres(owner_);
}

XMTyre2& Tyre::Library() const { return wired::Libraries(WiredEnvironment(), "Tyre", "Tyre").Tyre(); }

int32_t Tyre::Client() const { return wired::LibraryClient(WiredEnvironment(), eModelLibraryTyre); }

int32_t Tyre::InterfaceVersion() const { return wired::LibraryInterfaceVersion(WiredEnvironment(), eModelLibraryTyre); }

// --- tables ---------------------------------------------------------------------------------------------

platform::DoubleArray Tyre::LateralForceDataTable(int32_t aeForceUnitsName) const {
  if (aeForceUnitsName == eUCForce_N) return data_.lateralForce;
  return MLibDataClass::CExtTable3d(Units(), data_.lateralForce, kAsIsClass, kAsIs, eUCForce, aeForceUnitsName,
                                    kAsIsClass, kAsIs, eUCForce, aeForceUnitsName);
}

void Tyre::SetLateralForceDataTable(const platform::DoubleArray& table, int32_t aeForceUnitsName) {
  if (!IsTableFromZero(table, 3)) return;  // a table that does not fit leaves the property as it is
  platform::DoubleArray stored =
      aeForceUnitsName == eUCForce_N
          ? table
          : MLibDataClass::CIntTable3d(Units(), table, kAsIsClass, kAsIs, eUCForce, aeForceUnitsName, kAsIsClass,
                                       kAsIs, eUCForce, aeForceUnitsName);
  data_.lateralForceCounts = CountsOf(stored);
  data_.lateralForce = std::move(stored);
}

platform::DoubleArray Tyre::AligningTorqueDataTable(int32_t aeForceUnitsName, int32_t aeTorqueUnitsName) const {
  return MLibDataClass::CExtTable3d(Units(), data_.aligningTorque, eUCAngle, kCurrentDisplayUnits, eUCForce,
                                    aeForceUnitsName, eUCAngle, kCurrentDisplayUnits, eUCTorque, aeTorqueUnitsName);
}

void Tyre::SetAligningTorqueDataTable(const platform::DoubleArray& table, int32_t aeForceUnitsName,
                                      int32_t aeTorqueUnitsName) {
  if (!IsTableFromZero(table, 3))
    platform::Raise(platform::err::kSubscriptOutOfRange, "Tyre.AligningTorqueDataTable",
                    "The aligning torque table must be three-dimensional with every index from 0");
  platform::DoubleArray stored =
      MLibDataClass::CIntTable3d(Units(), table, eUCAngle, kCurrentDisplayUnits, eUCForce, aeForceUnitsName,
                                 eUCAngle, kCurrentDisplayUnits, eUCTorque, aeTorqueUnitsName);
  data_.aligningTorqueCounts = CountsOf(stored);
  data_.aligningTorque = std::move(stored);
  aligningPagesShared_ = false;  // until the next Refresh finds it again
}

platform::DoubleArray Tyre::LoadedRadiusDataTable(int32_t aeForceUnitsName, int32_t aeSpeedUnitsName,
                                                  int32_t aeDisplacementUnitsName) const {
  return RadiusTableOut(Units(), data_.loadedRadius, aeForceUnitsName, aeSpeedUnitsName, aeDisplacementUnitsName);
}

void Tyre::SetLoadedRadiusDataTable(const platform::DoubleArray& table, int32_t aeForceUnitsName,
                                    int32_t aeSpeedUnitsName, int32_t aeDisplacementUnitsName) {
  if (!IsTableFromZero(table, 3)) return;
  Store(RadiusTableIn(Units(), table, aeForceUnitsName, aeSpeedUnitsName, aeDisplacementUnitsName), data_.loadedRadius,
        data_.loadedRadiusCounts);
}

platform::DoubleArray Tyre::RollingRadiusDataTable(int32_t aeForceUnitsName, int32_t aeSpeedUnitsName,
                                                   int32_t aeDisplacementUnitsName) const {
  return RadiusTableOut(Units(), data_.rollingRadiusTable, aeForceUnitsName, aeSpeedUnitsName, aeDisplacementUnitsName);
}

void Tyre::SetRollingRadiusDataTable(const platform::DoubleArray& table, int32_t aeForceUnitsName,
                                     int32_t aeSpeedUnitsName, int32_t aeDisplacementUnitsName) {
  if (!IsTableFromZero(table, 3)) return;
  Store(RadiusTableIn(Units(), table, aeForceUnitsName, aeSpeedUnitsName, aeDisplacementUnitsName),
        data_.rollingRadiusTable, data_.rollingRadiusCounts);
}

platform::DoubleArray Tyre::FEShapeFactorTable(int32_t aeForceUnitsName) const {
  if (aeForceUnitsName == eUCForce_N) return data_.shapeFactor;
  return MLibDataClass::CExtTable2d(Units(), data_.shapeFactor, eUCForce, aeForceUnitsName, kAsIsClass, kAsIs,
                                    kAsIsClass, kAsIs);
}

void Tyre::SetFEShapeFactorTable(const platform::DoubleArray& table, int32_t aeForceUnitsName) {
  if (!IsTableFromZero(table, 2)) return;
  platform::DoubleArray stored =
      aeForceUnitsName == eUCForce_N
          ? table
          : MLibDataClass::CIntTable2d(Units(), table, eUCForce, aeForceUnitsName, kAsIsClass, kAsIs, kAsIsClass,
                                       kAsIs);
  data_.shapeFactorCounts = CountsOf(stored);
  data_.shapeFactor = std::move(stored);
}

// --- unit-converting scalars -------------------------------------------------------------------------

double Tyre::SpringRate(int32_t aeUnitsName) const { return kSpringRate.Get(data_, Units(), aeUnitsName); }

void Tyre::SetSpringRate(double value, int32_t aeUnitsName) { kSpringRate.Set(data_, value, Units(), aeUnitsName); }

double Tyre::RollingRadius(int32_t aeUnitsName) const {
  double radius = data_.rollingRadius;
  if (partialAltUse_) radius = Library().GetRollingRadius(Client(), corner_);
  return kRollingRadius.units.Out(Units(), radius, aeUnitsName);
}

void Tyre::SetRollingRadius(double value, int32_t aeUnitsName) { kRollingRadius.Set(data_, value, Units(), aeUnitsName); }

// --- cloning --------------------------------------------------------------------------------------------

std::unique_ptr<Tyre> Tyre::Clone() const {
  auto copy = std::make_unique<Tyre>();
  copy->SetEnvironment(WiredEnvironment());  // it reads what this one would, in the same environment
  // Each step is skipped when it fails: a clone is always returned.
  const auto step = [](auto&& body) {
    try {
      body();
    } catch (...) {
    }
  };
  step([&] { copy->SetAltTyreUse(AltTyreUse()); });
  step([&] { copy->SetCorner(corner_); });
  step([&] { copy->SetState(State()); });
  step([&] { copy->Refresh(); });
  step([&] { copy->SetIsDirty(IsDirty()); });
  step([&] { copy->SyncAltState(); });
  return copy;
}

}  // namespace velmora
