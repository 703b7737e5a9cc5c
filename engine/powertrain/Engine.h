// The engine data module: torque maps (one page per gear, torque over rpm and throttle), the fuel
// consumption table, rpm limits, inertia and the air corrections of torque, its ".eng" file, its
// validation and self-tests, and the torque, throttle and fuel lookups the powertrain asks for every
// vehicle state, handed to the external engine model library while the event uses it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/DataComponent.h"
#include "foundation/FieldAccess.h"
#include "foundation/UnitsClasses.h"
#include "platform/SafeArray.h"
#include "powertrain/PowertrainType.h"
#include "utilities/Common.h"

namespace velmora {

namespace MLibDataClass {
class SelfTestRun;
}

struct ModuleEventLinks;

class XMEngine2;

/// The torque maps in their exchange form: map m (from 0) at index m, each a 3-D ordinate table.
using TorqueMapList = std::vector<platform::DoubleArray>;

/// The engine of an event.
///
/// A torque map is a 3-D ordinate table (rpm r = 0..R, throttle t = 0..T, page p = 0..P, all from 0): cell
/// (r, 0, p) the rpm of row r, (0, t, p) the throttle [fraction] of column t, (0, 0, p) the page ordinate p,
/// (r, t, p) the torque [N.m]; page p is gear p, page 0 holds zeros. Every map has the same R, T and P. The
/// fuel table is a 2-D ordinate table: rpm down column 0, throttle [fraction] across row 0, BSFC [g/kW.h].
/// While AltEngineUse is on, the rpm limits, inertia, airbox efficiency, output modifier, file, dirtiness,
/// validity, torque, throttle and maximum-power rpm are the external engine model's; the lets, the tables
/// and State always work on the engine's own data.
class Engine : public Component<Engine> {
public:
  /// What the engine file holds (internal units). A read takes these only: the powertrain type, the
  /// external-model switches and the derived maximum-power rpm stay.
  struct Data {
    double airboxEfficiency = 0;  ///< [fraction]
    double inertiaEngine = 0;     ///< [kg.m2]
    int32_t maxRpm = 0;           ///< [rpm]
    int32_t minRpm = 0;           ///< [rpm]
    double outputModifier = 1;
    bool noEnvCompensation = false;
    int32_t rpmCount = 1;         ///< R
    int32_t throttleCount = 1;    ///< T
    int32_t pageCount = 1;        ///< P
    TorqueMapList maps;           ///< torque [N.m]; one default map after a reset
    platform::DoubleArray bsfc{platform::Bounds{0, 1}, platform::Bounds{0, 1}};  ///< BSFC [g/kW.h]
  };
  /// The engine file's fields.
  static const FieldList<Data>& Fields();
  /// The engine's own rotational inertia with its units, as its accessors and its file field reach it.
  static constexpr Quantity<Data> kInertiaEngine{&Data::inertiaEngine, {eUCRotationalInertia}};

  /// A conventional (type 0) engine at its defaults.
  Engine();

  // --- public properties (automation order) ---
  /// Share of the oncoming air's dynamic pressure the intake adds to the intake pressure [fraction].
  double AirboxEfficiency() const;
  void SetAirboxEfficiency(double value) noexcept { data_.airboxEfficiency = value; }
  /// The fuel table: rpm down column 0, throttle [fraction] across row 0, BSFC [aeUnitsName].
  platform::DoubleArray BSFCDataTable(int32_t aeUnitsName = eUCBSFC_g_per_kW_h) const;
  /// Stores the fuel table (body converted to g/kW.h) and its row and column counts; error 380 unless it is 2-D.
  void SetBSFCDataTable(int32_t aeUnitsName, const platform::DoubleArray& table);
  /// Reads the engine file (external model in use: the library reads it); true on success. Source "Engine.DataRead".
  bool DataRead(const std::string& asFilePath) override;
  /// Writes the engine file (external model in use: the library writes it); true on success. Source "Engine.DataWrite".
  bool DataWrite(const std::string& asFilePath) override;
  /// Errors of a text taken in name the engine's read ("Engine.DataRead"), as its file reads do.
  std::string StateLetErrorSource() const override { return "Engine.DataRead"; }
  /// The file path: the external model's while it is in use, else that of the last read or write.
  std::string Filepath() const override;
  /// Rotational inertia of the engine [aeUnitsName].
  double InertiaEngine(int32_t aeUnitsName = eUCRotationalInertia_kg_m2) const;
  void SetInertiaEngine(int32_t aeUnitsName, double value);
  /// Whether the engine holds changes not read from or written to its file (external model: the library's answer).
  bool IsDirty() const override;
  /// True marks the engine changed, false clean as it is; nothing while the external model is in use.
  void SetIsDirty(bool abIsDirty) override;
  /// Whether the engine takes part in the powertrain: false for the all-electric type.
  bool IsInUse() const noexcept { return inUse_; }
  /// Number of torque maps (M).
  int32_t MapCount() const noexcept { return static_cast<int32_t>(data_.maps.size()); }
  /// Rpm of maximum power of map 0.
  int32_t MaxPowerRpm() const { return MaxPowerRpmOfMap(0); }
  /// Maximum engine speed [rpm].
  int32_t MaxRpm() const;
  void SetMaxRpm(int32_t value) noexcept { data_.maxRpm = value; }
  /// Minimum engine speed [rpm].
  int32_t MinRpm() const;
  void SetMinRpm(int32_t value) noexcept { data_.minRpm = value; }
  /// "Engine".
  const char* Name() const override { return "Engine"; }
  /// Torque is not corrected for air density.
  bool NoEnvCompensation() const noexcept { return data_.noEnvCompensation; }
  void SetNoEnvCompensation(bool value) noexcept { data_.noEnvCompensation = value; }
  /// Factor on every delivered torque (1: as mapped).
  double OutputModifier() const;
  void SetOutputModifier(double value) noexcept { data_.outputModifier = value; }
  /// Derives IsInUse and the maximum-power rpm of every map (external model: forgets the fetched value).
  void Refresh() override;
  /// Number of rpm rows of every page (R).
  int32_t RPMDataCount() const noexcept { return data_.rpmCount; }
  /// Number of throttle columns of every page (T).
  int32_t ThrottleDataCount() const noexcept { return data_.throttleCount; }
  /// Page 1 of map 0 as a 2-D table (0..R, 0..T), torque [aeTorqueUnitsName].
  platform::DoubleArray TorqueDataTable(int32_t aeTorqueUnitsName = eUCTorque_N_m) const;
  /// Makes a 2-D table (torque [aeTorqueUnitsName]) the only map, of one page; error 380 unless it is 2-D.
  void SetTorqueDataTable(int32_t aeTorqueUnitsName, const platform::DoubleArray& table);
  /// Map 0 as a 3-D table, torque [aeTorqueUnitsName].
  platform::DoubleArray TorqueDataTables(int32_t aeTorqueUnitsName = eUCTorque_N_m) const;
  /// Makes a 3-D table (torque [aeTorqueUnitsName]) map 0, page ordinates set to the page numbers. Error 380
  /// (nothing changed) without a page, or when other maps exist and the table has not their rows, columns
  /// and pages.
  void SetTorqueDataTables(int32_t aeTorqueUnitsName, const platform::DoubleArray& table);
  /// All maps, torque [aeTorqueUnitsName].
  TorqueMapList TorqueDataTablesMulti(int32_t aeTorqueUnitsName = eUCTorque_N_m) const;
  /// Replaces every map (torque [aeTorqueUnitsName]); error 380 (nothing changed) for an empty list, a map
  /// without a page or maps of different shapes.
  void SetTorqueDataTablesMulti(int32_t aeTorqueUnitsName, const TorqueMapList& maps);
  /// Number of pages of every map (P).
  int32_t TorquePageCount() const noexcept { return data_.pageCount; }

  // --- engine-internal operations ---
  /// Whether the external engine model stands in for the engine data (set by the event; stores the flag only).
  bool AltEngineUse() const noexcept { return altEngineUse_; }
  void SetAltEngineUse(bool value) noexcept { altEngineUse_ = value; }
  /// The links of the event that wired this module (none until an event wires it; a copy is unwired). The
  /// event keeps them alive while the module is its own.
  const ModuleEventLinks* EventLinks() const noexcept { return eventLinks_; }
  void SetEventLinks(const ModuleEventLinks* links) noexcept { eventLinks_ = links; }
  /// Whether the external model accepted the ambient conditions (torque then gets no density correction).
  bool AltEngineReady() const noexcept { return altEngineReady_; }
  void SetAltEngineReady(bool value) noexcept { altEngineReady_ = value; }
  /// The event's powertrain type.
  EPowertrainType PowertrainType() const noexcept { return powertrainType_; }
  /// Sets the powertrain type and IsInUse; error 8004843F (source "Engine.PowertrainType") outside 0 to 4,
  /// nothing changed.
  void SetPowertrainType(int32_t type);

  // --- lookups (engine-internal; no allocation) ---
  /// Mapped torque [N.m] of map `map` on page `page` (the gear) at `rpm` and `throttle` [fraction], held at the
  /// map's edges. Error 8004843F for a map above the last, 9 for a negative one. The state vector (by channel)
  /// and the rev-limiter flag go to the external model only.
  double FindEngineTorque(int32_t map, int32_t page, double rpm, double throttle, bool& revLimiter,
                          platform::DoubleArray& stateVector) const;
  /// Throttle [fraction] at which map `map` gives `torque` [N.m] at `rpm` on page `page`; error 9 for an unknown
  /// map or a negative page.
  double FindEngineThrottle(int32_t map, int32_t page, double rpm, double torque,
                            platform::DoubleArray& stateVector) const;
  /// Factor on torque for air density [kg/m3] relative to 1.225 (1 without compensation or once the external
  /// model accepted the ambient conditions).
  double FindDensityFactor(double density) const;
  /// Delivered over mapped torque at air density [kg/m3] and speed [m/s]: ram air, density and output modifier.
  double FindTorqueFactor(double density, double speed) const;
  /// Mapped torque [N.m] giving a delivered torque [N.m] at air density [kg/m3] and speed [m/s]; error 11
  /// when the torque factor is 0.
  double FindMapTorque(double torque, double density, double speed) const;
  /// Delivered torque [N.m] of a mapped torque [N.m] at air density [kg/m3] and speed [m/s].
  double FindActualTorque(double torque, double density, double speed) const;
  /// Fuel used [kg] over `time` [s] and fuel flow [kg/h] at `rpm`, `throttle` [fraction] and engine power [W].
  void FindFuelConsumption(double rpm, double throttle, double time, double power, double& mass, double& flow) const;
  /// Rpm of maximum power of a map (external model: the library's, fetched once per Refresh); error 9 for an
  /// unknown map, 80048436 when the library cannot give it.
  int32_t MaxPowerRpmOfMap(int32_t map) const;

  // --- self-tests ---
  /// Runs the engine's self-tests, adding each test's name to `failed` or `passed`.
  static void TestsRun(const MLibDataClass::SelfTestRun& run, bku::TestList& failed, bku::TestList& passed);
  /// The torque lookup against fixed values on sample engine 1; `name` receives the test's name.
  static bool SelfTest_FindEngineTorque(std::string& name);
  /// The throttle lookup against fixed values on the throttle test engine; `name` receives the test's name.
  static bool SelfTest_FindEngineThrottle(const MLibDataClass::SelfTestRun& run, std::string& name);
  /// The write-and-read-back and version-upgrade tests against the reference files of the run's folder.
  static void SelfTestFiles(const MLibDataClass::SelfTestRun& run, bku::TestList& failed, bku::TestList& passed);
  /// True when every torque case of the self-test holds on `engine` (map 0, page 2).
  static bool TorqueCasesHold(const Engine& engine);
  /// True when every throttle case of the self-test holds on `engine` (map 0, page 1).
  static bool ThrottleCasesHold(const Engine& engine);
  /// Sample engine 1: three rpm rows, two throttle columns, three pages, a 3 x 2 fuel table.
  static std::unique_ptr<Engine> CreateSampleEngine();
  /// Sample engine 2: sample engine 1 given in lb.ft and lb/bhp.h.
  static std::unique_ptr<Engine> CreateSampleEngineImperial();
  /// The throttle test engine: one page of 18 rpm rows, refreshed, written to and read back from the run's
  /// scratch folder.
  static std::unique_ptr<Engine> CreateThrottleSampleEngine(const MLibDataClass::SelfTestRun& run);

protected:
  std::string_view CurrentVersion() const override { return "ENGINE 2.3"; }
  bool StateLetReadsTextAlone() const override { return true; }
  /// Every object is alike once initialised: its powertrain type and links are not in its text.
  const std::string* InitialisedState() const override { return &InitialisedStateOf<Engine>(); }
  std::vector<std::string> CompatibleVersions() const override {
    return {"ENGINE 2.0", "ENGINE 2.1", "ENGINE 2.2"};
  }
  void ResetData() override;
  /// Its own model's file read depends on the file's text alone (its powertrain type is no part of it): its
  /// data replaced whole. The external model's read goes to the library and never reaches it.
  bool KeepsReads() const override { return true; }
  /// The declared fields; an output modifier of 0 reads as 1.
  void ReadFields(const ReadContext& context) override;
  /// The declared comparison; while the external model is in use, the model's dirtiness.
  bool DataDiffers(const DataComponent& other) const override;
  bool CompareDescription() const override { return !altEngineUse_; }
  void Validate(std::string& problems) const override;
  int DashCount() const override { return 11; }
  /// A default Engine of this engine's powertrain type (the type is the event's, not the file's).
  std::unique_ptr<DataComponent> NewObject() const override;

private:
  /// The external engine model library of the environment the module was wired with (80048435 when it
  /// was wired with none).
  XMEngine2& Library() const;
  /// The client identifier of the external engine library.
  int32_t Client() const;
  /// Error 380 unless the table is 3-D from 0 with at least one page.
  static void CheckMapShape(const platform::DoubleArray& table);
  /// A map table in internal units with its page ordinates set to the page numbers.
  platform::DoubleArray MapIn(int32_t aeTorqueUnitsName, const platform::DoubleArray& table) const;
  /// A map table converted out to the unit.
  platform::DoubleArray MapOut(int32_t aeTorqueUnitsName, const platform::DoubleArray& table) const;
  /// Takes a checked, converted map list and the counts of its first map.
  static void StoreMaps(Data& d, TorqueMapList maps);
  /// Makes a 2-D table (torque [N.m]) the only map of `d`, of one page.
  static void StorePage(Data& d, const platform::DoubleArray& page);
  /// The torque data in every layout of the file: counts and maps.
  static void WriteTorqueData(const Data& d, bku::CFileStream& fs);
  static void ReadTorqueData(Data& d, const ReadContext& context);
  static bool TorqueDataDiffers(const Data& a, const Data& b);
  /// The validation of the engine's own data.
  void ValidateOwnData(std::string& problems) const;
  /// Page `page` clamped to 1 .. P.
  int32_t ClampPage(int32_t page) const noexcept;

  // Model state: the event's, kept through State let and Initialise.
  EPowertrainType powertrainType_ = ePowertrainConventional;
  bool inUse_ = true;
  const ModuleEventLinks* eventLinks_ = nullptr;
  bool altEngineUse_ = false;
  bool altEngineReady_ = false;

  // Derived by Refresh; entry 0 caches the external model's value while it is in use.
  mutable std::vector<double> maxPowerRpm_{0.0};  ///< per map [rpm]
  mutable bool altMaxPowerRpmFetched_ = false;

  friend class Component<Engine>;
  Data data_;
};

}  // namespace velmora
