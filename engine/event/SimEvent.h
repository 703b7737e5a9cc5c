// SimEvent: the unit of work of a run: one object of each of the ten data modules of a car on a
// track, the run parameters (RP...), the solver settings (SS...), the powertrain type and the
// switches that hand models to the external libraries. It follows the component contract for its
// own settings, reads and writes its event file (".evt") with the module files beside it and packs
// the whole event into one dump file (".dmp").
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "external/ModuleEventLinks.h"
#include "foundation/DataComponent.h"
#include "foundation/FieldAccess.h"
#include "foundation/UnitsClasses.h"
#include "platform/Error.h"
#include "platform/Event.h"
#include "utilities/Common.h"

namespace velmora {

namespace MLibDataClass {
class SelfTestRun;
}

class Aero;
class Chassis;
class Energy;
class Engine;
class EngineServices;
class Environment;
class ExtGeneric;
class Gearbox;
class Suspension;
class Track;
class TyreSet;

/// Lap types of a lap run (RPLapType).
enum ELapType : int32_t {
  eLapRoadCourseRollingStart = 4,  ///< road course with a rolling start
  eLapRoadCourseFlying = 5,        ///< road course, flying lap
  eLapSpeedwayFlying = 6,          ///< speedway, flying lap
  eLapSpeedwayRollingStart = 7,    ///< speedway with a rolling start
};

/// The event. Speeds are held in [m/s] and accelerations in [m/s2]; the properties that take a units
/// argument convert from and to that unit of the speed or acceleration class (default: internal).
///
/// The modules belong to the event; their getters give the objects themselves. A module object is
/// replaced only by CloneAll (on the copy), by a module setter, or when DataReadAll reads a whole event
/// (the new modules take the place of the old ones only once everything was read): take module references
/// from the event again after those.
class SimEvent : public Component<SimEvent> {
public:
  /// The event file version written.
  static constexpr std::string_view kFileVersion = "EVENT 2.2";

  /// The event's own file data.
  struct Data {
    std::string aeroName;         ///< "AERO": file name of the aero module beside the event file
    std::string chassisName;      ///< "CHASSIS"
    std::string energyName;       ///< "ENERGY"
    std::string engineName;       ///< "ENGINE"
    std::string environmentName;  ///< "ENVIRONMENT"
    std::string gearboxName;      ///< "GEARBOX"
    std::string suspensionName;   ///< "SUSPENSION"
    std::string trackName;        ///< "TRACK"
    std::string tyreSetName;      ///< "TYRES"
    std::string genericName;      ///< "GENERIC": the generic library's data file (written while it is in use)
    bool altAeroUse = false;      ///< the external aero model stands in
    bool altEngineUse = false;    ///< the external engine model stands in
    bool altTyreUse = false;      ///< the external tyre model stands in
    bool extGenericUse = false;   ///< the generic library takes part
    std::string aeroIdent;        ///< identifier of the aero library the event was last switched to
    std::string engineIdent;      ///< ... of the engine library
    std::string tyreIdent;        ///< ... of the tyre library
    std::string genericIdent;     ///< ... of the generic library
    int32_t powertrainType = 0;   ///< EPowertrainType
    int32_t lapType = eLapRoadCourseFlying;
    double angleBank = 0;         ///< bank angle of the sweep's states (stored unchanged)
    double angleGrade = 0;        ///< grade angle of the sweep's states (stored unchanged)
    double latMax = 0;            ///< [m/s2]
    double longMax = 0;           ///< [m/s2]
    double speedMax = 67.055;     ///< [m/s]
    double latMin = 0;            ///< [m/s2]
    double longMin = 0;           ///< [m/s2]
    double speedMin = 0;          ///< [m/s]
    double latStep = 0;           ///< [m/s2]
    double longStep = 0;          ///< [m/s2]
    double speedStep = 1;         ///< [m/s]
    double rollingStartSpeed = 0; ///< [m/s]
    int32_t variable = 0;         ///< swept variable: 0 speed, 1 lateral, 2 longitudinal acceleration
    std::array<double, 4> general{0.001, 0.1, 10, -1};  ///< SSGeneralValues 0 to 3
    double axTolerance = 0.2;             ///< [m/s2]
    double scTolerance = 0.01;            ///< [m/s]
    int32_t equilibriumLoops = 35;
    bool iterateUTYM = true;
    double minimumCornerSpeed = 5;        ///< [m/s]
    bool retryFromStatic = false;
    int32_t rhToleranceAdjustments = 4;
    double slipAngleTolerance = 0.01;     ///< [deg]
    double speedwayWarmUpTolerance = 0.22;  ///< [m/s]
    int32_t speedwayLapsMax = 5;
  };
  /// The event file's fields in file order.
  static const FieldList<Data>& Fields();
  /// The run parameters and settings with units, as their accessors and the file's fields reach them.
  static constexpr Quantity<Data> kRPRollingStartSpeed{&Data::rollingStartSpeed, {eUCSpeed}};
  static constexpr Quantity<Data> kRPSpeedMin{&Data::speedMin, {eUCSpeed}};
  static constexpr Quantity<Data> kRPSpeedMax{&Data::speedMax, {eUCSpeed}};
  static constexpr Quantity<Data> kRPSpeedStep{&Data::speedStep, {eUCSpeed}};
  static constexpr Quantity<Data> kRPLatMin{&Data::latMin, {eUCAcceleration}};
  static constexpr Quantity<Data> kRPLatMax{&Data::latMax, {eUCAcceleration}};
  static constexpr Quantity<Data> kRPLatStep{&Data::latStep, {eUCAcceleration}};
  static constexpr Quantity<Data> kRPLongMin{&Data::longMin, {eUCAcceleration}};
  static constexpr Quantity<Data> kRPLongMax{&Data::longMax, {eUCAcceleration}};
  static constexpr Quantity<Data> kRPLongStep{&Data::longStep, {eUCAcceleration}};
  static constexpr Quantity<Data> kSSMinimumAllowedCornerSpeed{&Data::minimumCornerSpeed, {eUCSpeed}};
  static constexpr Quantity<Data> kSSSpeedwayWarmUpTolerance{&Data::speedwayWarmUpTolerance, {eUCSpeed}};

  /// A new event of an engine's services, with one new object of each module at its defaults, wired to them
  /// (their project folder, run log, external libraries, and their session's run mode), which must outlive it.
  /// The events it makes (the fresh event of a read, its copies) are of the same services.
  explicit SimEvent(EngineServices& engine);
  ~SimEvent() override;

  /// "SimEvent".
  const char* Name() const override { return "SimEvent"; }

  // --- modules -------------------------------------------------------------------------------------

  /// The event's ten modules, in the order of the event file.
  enum class ModuleKind : int32_t {
    kAero, kChassis, kEnergy, kEngine, kEnvironment, kGearbox, kSuspension, kTrack, kTyreSet, kGeneric
  };
  static constexpr int32_t kModuleCount = 10;
  /// What the event knows of one of its modules (SimEventModules.cpp holds the table of all ten).
  struct ModuleInfo {
    ModuleKind kind;
    const char* word;         ///< the module's name: "Aero", "TyreSet", "ExtGeneric"
    const char* key;          ///< the event file's field naming the module's file: "AERO"
    std::string Data::*name;  ///< that field's value
    const char* title;        ///< the module's line in the comparison and unsaved-changes reports
    const char* fileWhat;     ///< how the list of the files a run reads names its file: "aero"
    bool lapOnly;             ///< read, saved and checked for a lap run only
    bool optional;            ///< an event may name no file for it (opening then reads none)
  };
  /// Every module's row, in the order of ModuleKind.
  static const std::array<ModuleInfo, kModuleCount>& ModuleTable();
  static const ModuleInfo& Module(ModuleKind kind) { return ModuleTable()[static_cast<std::size_t>(kind)]; }
  /// A module as a data component (none for the generic library's module, which is none).
  DataComponent* ModuleComponent(ModuleKind kind);
  const DataComponent* ModuleComponent(ModuleKind kind) const;
  /// A module as its own type, by its kind: the object in the kind's slot of the table, as it stands
  /// now (none while the slot is empty).
  template <ModuleKind K>
  auto* ModuleObject() noexcept {
    return (this->*Slot<K>()).get();
  }
  template <ModuleKind K>
  const auto* ModuleObject() const noexcept {
    return static_cast<const std::remove_reference_t<decltype(*(this->*Slot<K>()))>*>((this->*Slot<K>()).get());
  }

  Aero& AeroModule() noexcept { return *aero_; }
  const Aero& AeroModule() const noexcept { return *aero_; }
  Chassis& ChassisModule() noexcept { return *chassis_; }
  const Chassis& ChassisModule() const noexcept { return *chassis_; }
  Energy& EnergyModule() noexcept { return *energy_; }
  const Energy& EnergyModule() const noexcept { return *energy_; }
  Engine& EngineModule() noexcept { return *engine_; }
  const Engine& EngineModule() const noexcept { return *engine_; }
  Environment& EnvironmentModule() noexcept { return *environment_; }
  const Environment& EnvironmentModule() const noexcept { return *environment_; }
  ExtGeneric& ExtGenericModule() noexcept { return *generic_; }
  const ExtGeneric& ExtGenericModule() const noexcept { return *generic_; }
  Gearbox& GearboxModule() noexcept { return *gearbox_; }
  const Gearbox& GearboxModule() const noexcept { return *gearbox_; }
  Suspension& SuspensionModule() noexcept { return *suspension_; }
  const Suspension& SuspensionModule() const noexcept { return *suspension_; }
  Track& TrackModule() noexcept { return *track_; }
  const Track& TrackModule() const noexcept { return *track_; }
  TyreSet& TyreSetModule() noexcept { return *tyreSet_; }
  const TyreSet& TyreSetModule() const noexcept { return *tyreSet_; }

  /// Replace a module object (engine-internal: copies of an event). The event listens to the new object's
  /// FilepathChanged, wires it to the other modules and gives it the event's switches and powertrain type;
  /// a new tyre set's tyres reconcile their external state. The module names stay as they are.
  void SetAeroModule(std::unique_ptr<Aero> module);
  void SetChassisModule(std::unique_ptr<Chassis> module);
  void SetEnergyModule(std::unique_ptr<Energy> module);
  void SetEngineModule(std::unique_ptr<Engine> module);
  void SetEnvironmentModule(std::unique_ptr<Environment> module);
  void SetGearboxModule(std::unique_ptr<Gearbox> module);
  void SetSuspensionModule(std::unique_ptr<Suspension> module);
  void SetTrackModule(std::unique_ptr<Track> module);
  void SetTyreSetModule(std::unique_ptr<TyreSet> module);

  /// A module's file name (with extension, without folder) beside the event file, by its kind.
  const std::string& ModuleName(ModuleKind kind) const noexcept { return data_.*Module(kind).name; }
  void SetModuleName(ModuleKind kind, std::string value) { data_.*Module(kind).name = std::move(value); }

  /// File names (with extension, without folder) of the module files beside the event file. Any text is
  /// stored; a module's own read or write sets its name to its file's name.
  const std::string& AeroModuleName() const noexcept { return data_.aeroName; }
  void SetAeroModuleName(std::string value) { data_.aeroName = std::move(value); }
  const std::string& ChassisModuleName() const noexcept { return data_.chassisName; }
  void SetChassisModuleName(std::string value) { data_.chassisName = std::move(value); }
  const std::string& EnergyModuleName() const noexcept { return data_.energyName; }
  void SetEnergyModuleName(std::string value) { data_.energyName = std::move(value); }
  const std::string& EngineModuleName() const noexcept { return data_.engineName; }
  void SetEngineModuleName(std::string value) { data_.engineName = std::move(value); }
  const std::string& EnvironmentModuleName() const noexcept { return data_.environmentName; }
  void SetEnvironmentModuleName(std::string value) { data_.environmentName = std::move(value); }
  const std::string& ExtGenericModuleName() const noexcept { return data_.genericName; }
  void SetExtGenericModuleName(std::string value) { data_.genericName = std::move(value); }
  const std::string& GearboxModuleName() const noexcept { return data_.gearboxName; }
  void SetGearboxModuleName(std::string value) { data_.gearboxName = std::move(value); }
  const std::string& SuspensionModuleName() const noexcept { return data_.suspensionName; }
  void SetSuspensionModuleName(std::string value) { data_.suspensionName = std::move(value); }
  const std::string& TrackModuleName() const noexcept { return data_.trackName; }
  void SetTrackModuleName(std::string value) { data_.trackName = std::move(value); }
  const std::string& TyreSetModuleName() const noexcept { return data_.tyreSetName; }
  void SetTyreSetModuleName(std::string value) { data_.tyreSetName = std::move(value); }

  // --- external libraries --------------------------------------------------------------------------

  /// Whether the external aero, engine and tyre models and the generic library take part.
  bool AltAeroUse() const noexcept { return data_.altAeroUse; }
  bool AltEngineUse() const noexcept { return data_.altEngineUse; }
  bool AltTyreUse() const noexcept { return data_.altTyreUse; }
  bool ExtGenericUse() const noexcept { return data_.extGenericUse; }
  /// Switch a library on or off for this event (and the module it stands in for). Switching on asks the
  /// library whether it accepts the identifier saved with the event (an empty one is the library's own):
  /// error 80048435 when the library is not available, 80048436 when it refuses; the switch stays off.
  /// Switching off never fails.
  void SetAltAeroUse(bool abUse);
  void SetAltEngineUse(bool abUse);
  void SetAltTyreUse(bool abUse);
  void SetExtGenericUse(bool abUse);
  /// The identifiers of the libraries the event was last switched to (not compared).
  const std::string& AltAeroIdent() const noexcept { return data_.aeroIdent; }
  const std::string& AltEngineIdent() const noexcept { return data_.engineIdent; }
  const std::string& AltTyreIdent() const noexcept { return data_.tyreIdent; }
  const std::string& ExtGenericIdent() const noexcept { return data_.genericIdent; }
  /// What the last State let or read reported of switches it left off because their library was missing
  /// or refused the event ("" when none): one line per switch.
  const std::string& SwitchNotice() const noexcept { return switchNotice_; }
  /// Hands the environment's ambient conditions to every external model in use and stores their answers
  /// in the modules' ready flags (cleared first).
  void AltRefresh();

  // --- settings --------------------------------------------------------------------------------------

  /// The car's powertrain (EPowertrainType 0 to 4), passed to the energy and then the engine module.
  /// Error 8004843F for another value (nothing changes).
  int32_t PowertrainType() const noexcept { return data_.powertrainType; }
  void SetPowertrainType(int32_t value);
  /// Lap type of a lap run, 4 to 7 (ELapType); error 8004843F for another value (nothing changes).
  int32_t RPLapType() const noexcept { return data_.lapType; }
  void SetRPLapType(int32_t value);
  /// The steady-state sweep's variable: 0 speed, 1 lateral, 2 longitudinal acceleration (others sweep nothing).
  int32_t RPVariable() const noexcept { return data_.variable; }
  void SetRPVariable(int32_t value) noexcept { data_.variable = value; }
  /// Bank and grade angles of the sweep's states (no units).
  double RPAngleBank() const noexcept { return data_.angleBank; }
  void SetRPAngleBank(double value) noexcept { data_.angleBank = value; }
  double RPAngleGrade() const noexcept { return data_.angleGrade; }
  void SetRPAngleGrade(double value) noexcept { data_.angleGrade = value; }
  /// Speeds of the sweep and the rolling start (EUnitsClassSpeed).
  double RPRollingStartSpeed(int32_t aeUnitsName = eUCSpeed_m_per_s) const;
  void SetRPRollingStartSpeed(double value, int32_t aeUnitsName = eUCSpeed_m_per_s);
  double RPSpeedMin(int32_t aeUnitsName = eUCSpeed_m_per_s) const;
  void SetRPSpeedMin(double value, int32_t aeUnitsName = eUCSpeed_m_per_s);
  double RPSpeedMax(int32_t aeUnitsName = eUCSpeed_m_per_s) const;
  void SetRPSpeedMax(double value, int32_t aeUnitsName = eUCSpeed_m_per_s);
  double RPSpeedStep(int32_t aeUnitsName = eUCSpeed_m_per_s) const;
  void SetRPSpeedStep(double value, int32_t aeUnitsName = eUCSpeed_m_per_s);
  /// Accelerations of the sweep (EUnitsClassAcceleration).
  double RPLatMin(int32_t aeUnitsName = eUCAcceleration_m_per_s2) const;
  void SetRPLatMin(double value, int32_t aeUnitsName = eUCAcceleration_m_per_s2);
  double RPLatMax(int32_t aeUnitsName = eUCAcceleration_m_per_s2) const;
  void SetRPLatMax(double value, int32_t aeUnitsName = eUCAcceleration_m_per_s2);
  double RPLatStep(int32_t aeUnitsName = eUCAcceleration_m_per_s2) const;
  void SetRPLatStep(double value, int32_t aeUnitsName = eUCAcceleration_m_per_s2);
  double RPLongMin(int32_t aeUnitsName = eUCAcceleration_m_per_s2) const;
  void SetRPLongMin(double value, int32_t aeUnitsName = eUCAcceleration_m_per_s2);
  double RPLongMax(int32_t aeUnitsName = eUCAcceleration_m_per_s2) const;
  void SetRPLongMax(double value, int32_t aeUnitsName = eUCAcceleration_m_per_s2);
  double RPLongStep(int32_t aeUnitsName = eUCAcceleration_m_per_s2) const;
  void SetRPLongStep(double value, int32_t aeUnitsName = eUCAcceleration_m_per_s2);

  /// Width [m/s2] of the acceleration bracket that ends the longitudinal-acceleration search.
  double SSAXIterationTolerance() const noexcept { return data_.axTolerance; }
  void SetSSAXIterationTolerance(double value) noexcept { data_.axTolerance = value; }
  /// Finest step [m/s] of the cornering-speed search.
  double SSSCIterationTolerance() const noexcept { return data_.scTolerance; }
  void SetSSSCIterationTolerance(double value) noexcept { data_.scTolerance = value; }
  /// Step limit of each root search of the vertical equilibrium.
  int32_t SSEquilibriumLoops() const noexcept { return data_.equilibriumLoops; }
  void SetSSEquilibriumLoops(int32_t value) noexcept { data_.equilibriumLoops = value; }
  /// Whether every state evaluation iterates the tyre yaw-moment correction.
  bool SSIterateUTYM() const noexcept { return data_.iterateUTYM; }
  void SetSSIterateUTYM(bool value) noexcept { data_.iterateUTYM = value; }
  /// Lowest cornering speed the solver accepts (EUnitsClassSpeed).
  double SSMinimumAllowedCornerSpeed(int32_t aeUnitsName = eUCSpeed_m_per_s) const;
  void SetSSMinimumAllowedCornerSpeed(double value, int32_t aeUnitsName = eUCSpeed_m_per_s);
  /// Whether a failed vertical equilibrium is solved once more from the static state.
  bool SSRetryFromStatic() const noexcept { return data_.retryFromStatic; }
  void SetSSRetryFromStatic(bool value) noexcept { data_.retryFromStatic = value; }
  /// How many times the vertical equilibrium may double its ride-height tolerance.
  int32_t SSRHToleranceAdjustments() const noexcept { return data_.rhToleranceAdjustments; }
  void SetSSRHToleranceAdjustments(int32_t value) noexcept { data_.rhToleranceAdjustments = value; }
  /// Slip-angle change [deg] below which the yaw-moment iteration stops.
  double SSSlipAngleTolerance() const noexcept { return data_.slipAngleTolerance; }
  void SetSSSlipAngleTolerance(double value) noexcept { data_.slipAngleTolerance = value; }
  /// Most laps of a speedway run, the warm-up lap included.
  int32_t SSSpeedwayLapsMax() const noexcept { return data_.speedwayLapsMax; }
  void SetSSSpeedwayLapsMax(int32_t value) noexcept { data_.speedwayLapsMax = value; }
  /// Speed difference across the start line below which the speedway laps stop (EUnitsClassSpeed).
  double SSSpeedwayWarmUpTolerance(int32_t aeUnitsName = eUCSpeed_m_per_s) const;
  void SetSSSpeedwayWarmUpTolerance(double value, int32_t aeUnitsName = eUCSpeed_m_per_s);
  /// The corner solver's settings 0 to 3: throttle settling tolerance, ride-height settling tolerance [mm],
  /// most states per corner trial, corner speed rounding (on when not 0). Error 9 for another index.
  double SSGeneralValues(int32_t anValueIdx) const;
  void SetSSGeneralValues(int32_t anValueIdx, double value);

  // --- component contract ------------------------------------------------------------------------------

  /// Resets the settings, names and switches to their defaults (the modules' own flags are left to their
  /// Initialise) and initialises every module in place.
  void Initialise(const platform::VariantArray& avParamarray = {}) override;
  /// Reads an event text. The whole version must be "EVENT 2.2", "EVENT 2.0" or "EVENT 2.1" (error 80048442
  /// otherwise); a field that is not of its kind raises 13 naming it; a lap or powertrain type out of range
  /// raises 8004843F. A switch whose library is missing or refuses the event is left off and reported in
  /// SwitchNotice. On any error the event is as it was (source "SimEvent.State").
  void SetState(const std::string& asState) override;
  /// Reads the event file alone: the event is initialised (modules too) and takes the file's settings and
  /// names; "FILEPATH" is information only. On failure the event is as it was (source "SimEvent.DataRead").
  bool DataRead(const std::string& asFilePath) override;
  /// Writes the event file alone, its "FILEPATH" the path written to; false (nothing changed) when the file
  /// could not be written.
  bool DataWrite(const std::string& asFilePath) override;
  /// Opens an event with its module files from the event file's folder, which becomes the project folder.
  /// Everything is read into a new event first: only when that worked does this event take it over (the
  /// project folder is put back otherwise), so a failed read leaves this event as it was. False with the
  /// reason in `asStatus` when the event file or a module file could not be read; also false (the event
  /// read, with the switches off) when switches were left off for a missing library.
  bool DataReadAll(const std::string& asFilePath, std::string& asStatus);
  /// Reads the module files named by the event from the event file's folder, in place; false with the list
  /// of files that failed. A name that is not a bare file name of that folder fails its module.
  bool ModulesRead(std::string& asStatus);
  /// Saves the event file and every module and component file that takes part into the event file's
  /// folder. False without writing when a module has no file name (`abFailOptional` false) or, unless
  /// `abForceWrite`, when a file of another folder would overwrite one of the same name there
  /// (`abFailOptional` true). Module and component files are written first and the event file last; false
  /// with the files that failed when any write fails.
  bool DataWriteAll(const std::string& asFilePath, bool abForceWrite, std::string& asStatus, bool& abFailOptional);
  /// Writes one module or component to a path unless it already is that file without unsaved changes.
  /// The object's DataWrite result (true also when nothing needed writing).
  bool ObjectWrite(DataComponent& aoObject, const std::string& asFilePath);
  /// Packs the event and every named module and component into one dump file, each text as it stands in
  /// memory (unsaved edits included); components not yet read come from their files. The file is replaced
  /// only once the whole dump is written. True on success.
  bool DataWriteDump(const std::string& asFilePath);
  /// Unpacks a dump file into separate files in an existing folder and sets Filepath to the unpacked event
  /// file; reads nothing into the event. The dump is checked whole before anything is written: each section
  /// a bare file name starting a line, one event, the modules it names present. An existing file is
  /// overwritten only when `abOverwrite`. False (nothing written) for a dump without sections.
  bool DataReadDump(const std::string& asSourceFilePath, const std::string& asTargetFolder, bool abOverwrite = false);

  /// Whether the event's own settings or module names differ from another event's ("Event Module" in
  /// `asStatus`, else ""). Error 1000 (source "SimEvent.IsDifferent") on failure.
  bool IsDifferent(const SimEvent& aoRefObject, std::string& asStatus) const;
  bool IsDifferent(const DataComponent& aoRefObject) const override;
  /// IsDifferent, then every module and component compared with the other event's, one line per part that
  /// differs. Error 1000 (source "SimEvent.IsDifferentAll") on failure.
  bool IsDifferentAll(const SimEvent& aoRefObject, std::string& asStatus) const;
  /// The unsaved changes of the event itself and of every module and component, one line each.
  bool IsDirtyAll(std::string& asStatus) const;
  /// The event's own settings, the modules and components in use and the rules joining modules, as one
  /// report; never raises.
  bool IsValidAll(std::string& asStatus) const;
  /// Recomputes every module's derived data, then AltRefresh. A module that fails does not stop the others:
  /// one error 8004843B (source "SimEvent.Refresh") lists every failure.
  void Refresh() override;
  /// A new event with this one's settings, names and switches and fresh modules, refreshed, with this one's
  /// dirtiness.
  std::unique_ptr<SimEvent> Clone() const;
  std::unique_ptr<DataComponent> CloneComponent() const override;
  /// A Clone holding copies of every module and component (whatever the run mode); no file is read.
  std::unique_ptr<SimEvent> CloneAll() const;

  // --- for the solvers and the entry object ----------------------------------------------------------------

  /// The suspension's setup build with this event's own chassis and tyre set.
  void BuildSuspension(bool abWriteDumps);
  /// Hands the engine's generic library to this event's generic module and reconciles its tyres' external
  /// state, now that its tyres are attached; called when the event becomes the engine's current event.
  void BecameCurrent();
  /// What this event's modules read of it (its switches, tyre set and generic module), as they were wired.
  const ModuleEventLinks& ModuleLinks() const noexcept { return moduleLinks_; }
  /// Wires the event and its modules (and every module it is given later) to its engine's converter.
  void SetUnits(const UnitsConverter* units) noexcept override;
  /// The engine's services the event was made with, or was wired to since (SetServices).
  EngineServices& Services() const noexcept { return *services_; }
  /// Wires the event and its modules (and every module it is given later) to an engine's services, whose
  /// environment they then reach.
  void SetServices(EngineServices& engine) noexcept;
  /// An event's environment is its services': it is wired to others only by SetServices, and an
  /// environment handed to it alone changes nothing.
  void SetEnvironment(ComponentEnvironment* environment) noexcept override;
  /// Whether this is the current event of its services' session.
  bool IsCurrent() const noexcept;

  /// The sample event of the self-tests, of an engine's services.
  static std::unique_ptr<SimEvent> SampleCreate(EngineServices& engine);
  /// The write-and-read-back self-test of the sample event ("event.evt"), on events of the services.
  static void TestsRun(EngineServices& engine, const MLibDataClass::SelfTestRun& run, bku::TestList& failed,
                       bku::TestList& passed);

protected:
  std::string_view CurrentVersion() const override { return kFileVersion; }
  std::vector<std::string> CompatibleVersions() const override { return {"EVENT 2.0", "EVENT 2.1"}; }
  void Validate(std::string& problems) const override;
  /// Every event is alike once initialised: its text holds its own settings, names, switches and identifiers
  /// alone, all at their defaults (the modules are texts of their own).
  const std::string* InitialisedState() const override;

private:
  friend class Component<SimEvent>;
  struct Parsed;
  /// A module's row with what the event does with it (SimEventModules.cpp).
  struct ModuleRow;
  static const ModuleRow& Row(ModuleKind kind);
  /// The modules in the order an event reads, saves and checks them: those of every run, those of a lap
  /// run, then the generic library's; and in the order of the comparison and unsaved-changes reports.
  static const std::array<ModuleKind, kModuleCount>& ReadOrder();
  static const std::array<ModuleKind, kModuleCount>& ReportOrder();
  template <ModuleKind K>
  static ModuleRow MakeRow(void (*adopt)(SimEvent&));
  /// The slot that holds the module of a kind.
  template <ModuleKind K>
  static constexpr auto Slot() noexcept {
    if constexpr (K == ModuleKind::kAero) return &SimEvent::aero_;
    else if constexpr (K == ModuleKind::kChassis) return &SimEvent::chassis_;
    else if constexpr (K == ModuleKind::kEnergy) return &SimEvent::energy_;
    else if constexpr (K == ModuleKind::kEngine) return &SimEvent::engine_;
    else if constexpr (K == ModuleKind::kEnvironment) return &SimEvent::environment_;
    else if constexpr (K == ModuleKind::kGearbox) return &SimEvent::gearbox_;
    else if constexpr (K == ModuleKind::kSuspension) return &SimEvent::suspension_;
    else if constexpr (K == ModuleKind::kTrack) return &SimEvent::track_;
    else if constexpr (K == ModuleKind::kTyreSet) return &SimEvent::tyreSet_;
    else return &SimEvent::generic_;
  }

  /// Puts a new module object in its slot (error 91 for none) and adopts it.
  template <class M>
  void TakeModule(std::unique_ptr<M>& slot, std::unique_ptr<M> module, ModuleKind kind);
  void RequireModule(bool given, ModuleKind kind) const;
  /// Listens to a new module object and wires it as its kind wants.
  void Adopt(ModuleKind kind);

  /// An event text read and checked against `current`, whose values the keys the text lacks keep. Its own
  /// checks put their refusal in `refusal` (none read); what the field readers raise passes on.
  std::optional<Parsed> Parse(const std::string& text, const Data& current,
                              std::optional<platform::Error>& refusal) const;
  /// The event file read and parsed against `current`; none read, with the refusal in `refusal` (source
  /// "SimEvent.DataRead", naming the file), rather than raised.
  std::optional<Parsed> ReadFile(const std::string& asFilePath, const Data& current,
                                 std::optional<platform::Error>& refusal) const;
  /// Initialise but for the event's snapshot.
  void Reset();
  /// Takes over an event file read: the modules at their defaults, the file's data, its path, clean.
  /// `asMade`: the event is as its constructor left it, whose modules are at their defaults already.
  void CommitFile(Parsed&& parsed, const std::string& asFilePath, bool asMade = false);
  void Commit(Parsed&& parsed, bool keepFilepath);
  void ApplySwitchesToModules();
  void ListenTo(ModuleKind kind);
  void WireModules();
  void WireEngineState() noexcept;
  void LinksChanged();
  void TakeOver(SimEvent&& other);
  std::vector<std::pair<std::string, std::string>> DumpSections() const;
  /// A new event of the same services (Component<SimEvent>::NewObject).
  std::unique_ptr<DataComponent> NewObjectOfItsEngine() const { return std::make_unique<SimEvent>(*services_); }

  /// The services the event was made with (never none).
  EngineServices* services_ = nullptr;

  // Before the modules that read it, so that it outlives them.
  ModuleEventLinks moduleLinks_;
  std::unique_ptr<Aero> aero_;
  std::unique_ptr<Chassis> chassis_;
  std::unique_ptr<Energy> energy_;
  std::unique_ptr<Engine> engine_;
  std::unique_ptr<Environment> environment_;
  std::unique_ptr<Gearbox> gearbox_;
  std::unique_ptr<Suspension> suspension_;
  std::unique_ptr<Track> track_;
  std::unique_ptr<TyreSet> tyreSet_;
  std::unique_ptr<ExtGeneric> generic_;
  /// The event's subscriptions to its modules' FilepathChanged, by ModuleKind.
  std::array<platform::Event<const std::string&>::Token, kModuleCount> listeners_{};
  Data data_;
  std::string switchNotice_;
};

}  // namespace velmora
