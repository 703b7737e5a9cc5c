// The event's modules, its settings and switches, the hand-over to the external libraries, refresh,
// the wiring of its modules (to each other, to the event's links and to its units converter), and its
// sample and self-test.
#include "event/SimEvent.h"

#include <utility>

#include "event/EventFileNames.h"
#include "event/SimEventModules.h"

#include "external/ExtGeneric.h"
#include "external/ExternalLibraries.h"
#include "external/MGenericDll.h"
#include "external/EngineServices.h"
#include "foundation/EngineErrors.h"
#include "foundation/MLibDataClass.h"
#include "foundation/Positions.h"
#include "platform/Error.h"
#include "powertrain/Energy.h"
#include "powertrain/Engine.h"
#include "powertrain/Gearbox.h"
#include "suspension/Suspension.h"
#include "track/Environment.h"
#include "track/Track.h"
#include "vehicle/Aero.h"
#include "vehicle/Chassis.h"
#include "vehicle/Tyre.h"
#include "vehicle/TyreSet.h"

namespace velmora {

namespace {

/// Compared exactly: 10^-400 is 0, so any difference counts.
constexpr int32_t kExact = 400;
/// The argument array of the sample's and the self-test's Initialise: (missing, true).
platform::VariantArray SampleArguments() {
  return platform::VariantArray::FromList({platform::Variant::Missing(), platform::Variant(true)});
}

}  // namespace

// --- the file's fields ----------------------------------------------------------------------------

const FieldList<SimEvent::Data>& SimEvent::Fields() {
  using F = FieldList<Data>;
  // Built once, on the first call, and shared by all events. The order of the entries is the order
  // in the file. Compare(3) tolerates a difference of about 0.001 and Compare(kExact) none. The
  // library identifiers are not compared, so two events that differ only in those count as equal.
  static const F fields{
      F::Text("AERO", &Data::aeroName),
      F::Text("CHASSIS", &Data::chassisName),
      F::Text("ENERGY", &Data::energyName).WrittenWhen([](const Data& d) { return !d.energyName.empty(); }),
      F::Text("ENGINE", &Data::engineName).WrittenWhen([](const Data& d) { return !d.engineName.empty(); }),
      F::Text("ENVIRONMENT", &Data::environmentName),
      F::Text("GEARBOX", &Data::gearboxName),
      F::Text("SUSPENSION", &Data::suspensionName),
      F::Text("TRACK", &Data::trackName),
      F::Text("TYRES", &Data::tyreSetName),
      F::Flag("USE EXTERNAL AERO DLL", &Data::altAeroUse),
      F::Flag("USE EXTERNAL ENGINE DLL", &Data::altEngineUse),
      F::Flag("USE EXTERNAL TYRE DLL", &Data::altTyreUse),
      F::Flag("USE EXTERNAL GENERIC DLL", &Data::extGenericUse),
      F::Text("AERO IDENT", &Data::aeroIdent).NotCompared().WrittenWhen([](const Data& d) { return d.altAeroUse; }),
      F::Text("ENGINE IDENT", &Data::engineIdent).NotCompared().WrittenWhen([](const Data& d) { return d.altEngineUse; }),
      F::Text("TYRE IDENT", &Data::tyreIdent).NotCompared().WrittenWhen([](const Data& d) { return d.altTyreUse; }),
      // The generic library's data file counts only while the library takes part; it is read after the
      // switch has been decided (see Parse).
      F::Custom(
          "GENERIC",
          [](const Data& d, bku::CFileStream& fs) {
            // While the library is off its file name stays in memory but is not written. The
            // comparison below likewise ignores the names when the first event has the library
            // off; a difference in the switch itself is found by its own field.
            if (!d.extGenericUse) return;
            FieldInfo info;
            info.key = "GENERIC";
            fields::WriteText(fs, info, d.genericName);
          },
          [](Data&, const ReadContext&) {},
          [](const Data& a, const Data& b) { return a.extGenericUse && a.genericName != b.genericName; }),
      F::Text("GENERIC IDENT", &Data::genericIdent).NotCompared().WrittenWhen([](const Data& d) { return d.extGenericUse; }),
      F::Integer("POWERTRAIN TYPE", &Data::powertrainType),
      F::Integer("LAP TYPE", &Data::lapType),
      F::Number("ANGLE BANK", &Data::angleBank).Compare(3),
      F::Number("ANGLE GRADE", &Data::angleGrade).Compare(3),
      F::Number("MAX LAT", kRPLatMax).Compare(3),
      F::Number("MAX LONG", kRPLongMax).Compare(3),
      F::Number("MAX SPEED", kRPSpeedMax).Compare(3),
      F::Number("MIN LAT", kRPLatMin).Compare(3),
      F::Number("MIN LONG", kRPLongMin).Compare(3),
      F::Number("MIN SPEED", kRPSpeedMin).Compare(3),
      F::Number("STEP LAT", kRPLatStep).Compare(3),
      F::Number("STEP LONG", kRPLongStep).Compare(3),
      F::Number("STEP SPEED", kRPSpeedStep).Compare(3),
      F::Number("ROLLING START SPEED", kRPRollingStartSpeed).Compare(3),
      F::Integer("STATE VARIABLE", &Data::variable),
      F::Number("SSGeneral.CornerThrottleSettling", &Data::general, 0).Compare(6),
      F::Number("SSGeneral.CornerRideHeightSettling", &Data::general, 1).Compare(5),
      F::Number("SSGeneral.CornerMaxStateIterations", &Data::general, 2).Compare(kExact),
      F::Number("SSGeneral.CornerRoundSpeeds", &Data::general, 3).Compare(kExact),
      F::Number("SSAXIterationTolerance", &Data::axTolerance).Units(eUCAcceleration).Compare(5),
      F::Number("SSSCIterationTolerance", &Data::scTolerance).Units(eUCSpeed).Compare(5),
      F::Integer("SSEquilibriumLoops", &Data::equilibriumLoops),
      F::Flag("SSIterateUTYM", &Data::iterateUTYM),
      F::Number("SSMinimumAllowedCornerSpeed", kSSMinimumAllowedCornerSpeed).Compare(3),
      F::Flag("SSRetryFromStatic", &Data::retryFromStatic),
      F::Integer("SSRHToleranceAdjustments", &Data::rhToleranceAdjustments),
      F::Number("SSSlipAngleTolerance", &Data::slipAngleTolerance).Units(eUCAngle).Compare(5),
      F::Number("SSSpeedwayWarmUpTolerance", kSSSpeedwayWarmUpTolerance).Compare(5),
      F::Integer("SSSpeedwayLapsMax", &Data::speedwayLapsMax),
  };
  return fields;
}

// --- modules ----------------------------------------------------------------------------------------

SimEvent::SimEvent(EngineServices& engine) : services_(&engine) {
  // All ten modules must exist before WireModules, which hands plain pointers to some of them to
  // the others.
  for (const ModuleInfo& module : ModuleTable()) Row(module.kind).make(*this, engine);
  Component<SimEvent>::SetEnvironment(&engine);
  // The query holds this event's address. That stays good because SimEvent has no implicit copy or
  // move: it owns its modules through unique_ptr and declares its destructor.
  moduleLinks_.isCurrent = [this] { return IsCurrent(); };
  for (const ModuleInfo& module : ModuleTable()) ListenTo(module.kind);
  WireModules();
  // Each module as made holds what its Initialise gives it, and the wiring changes none of that (no default
  // module names a file to read from the project folder, nor uses a library); the event's data, description,
  // path and notice are their defaults as constructed. Only the event's own snapshot is still to be taken.
  TakeInitialSnapshot();
}

// Defined here, where the module types are complete; the header only declares them, and unique_ptr
// needs the full type to delete its object.
SimEvent::~SimEvent() = default;

// The modules receive plain pointers to their siblings and own none of them. After a module object
// is replaced its neighbours must be wired again, or they keep the address of a destroyed object.
void SimEvent::WireModules() {
  AeroEventLinks links;
  links.environment = environment_.get();
  links.chassis = chassis_.get();
  links.generic = generic_.get();
  // Aero asks the event for the switch through this query instead of holding a copy, so a change
  // in data_ reaches it without new wiring.
  links.eventAltAeroUse = [this] { return data_.altAeroUse; };
  aero_->SetEventLinks(std::move(links));
  suspension_->SetExtGeneric(generic_.get());
  // Older suspension files convert their anti-roll bars with this event's own chassis.
  suspension_->SetConversionChassis(chassis_.get());
  generic_->SetEventUseQuery([this] { return data_.extGenericUse; });
  // The engine and the tyre set get the address of one shared struct. It stays the same for the
  // event's whole life, so later changes need only LinksChanged to refill the contents.
  engine_->SetEventLinks(&moduleLinks_);
  tyreSet_->SetEventLinks(&moduleLinks_);
  LinksChanged();
  WireEngineState();
}

void SimEvent::SetUnits(const UnitsConverter* units) noexcept {
  // The base class must store the converter first, because WireEngineState reads it back through
  // WiredUnits before passing it to the modules.
  Component<SimEvent>::SetUnits(units);
  WireEngineState();
}

void SimEvent::SetServices(EngineServices& engine) noexcept {
  services_ = &engine;
  // The qualified call reaches the base class's setter. The event's own override ignores its
  // argument, so a plain call would leave the old environment in place and WireEngineState would
  // hand that to the modules.
  Component<SimEvent>::SetEnvironment(&engine);
  WireEngineState();
}

void SimEvent::SetEnvironment(ComponentEnvironment* environment) noexcept { (void)environment; }

void SimEvent::WireEngineState() noexcept {
  const UnitsConverter* units = WiredUnits();
  ComponentEnvironment* environment = WiredEnvironment();
  for (const ModuleInfo& info : ModuleTable()) {
    DataComponent* module = Row(info.kind).component(*this);
    if (module == nullptr) continue;
    module->SetUnits(units);
    module->SetEnvironment(environment);
  }
}

void SimEvent::ApplySwitchesToModules() {
  // The modules keep switches of their own, so those in data_ have to be pushed down to them. No
  // library is asked here whether it accepts the event; that check belongs to the setters such as
  // SetAltAeroUse.
  aero_->SetAltAeroUse(data_.altAeroUse);
  engine_->SetAltEngineUse(data_.altEngineUse);
  // The tyre set re-initialises its tyres when the switch changes under the full external interface, so
  // it is told only of a change.
  if (tyreSet_->AltTyreUse() != data_.altTyreUse) tyreSet_->SetAltTyreUse(data_.altTyreUse);
  // The generic module gets its library before it is told whether to use it.
  generic_->SetLibrary(&Services().External().Generic());
  generic_->SetInUse(data_.extGenericUse);
}

// --- external libraries -------------------------------------------------------------------------------

void SimEvent::SetAltAeroUse(bool abUse) {
  // Both the event and the module go off before the library is asked, so an error from the check
  // below leaves the two agreeing on off, even if the switch was on before.
  data_.altAeroUse = false;
  aero_->SetAltAeroUse(false);
  ExternalLibraries& libraries = Services().External();
  // An event without an identifier takes the library's present one, also when it is only being
  // switched off. The check that follows then compares the library with itself.
  if (data_.aeroIdent.empty()) data_.aeroIdent = libraries.Ident(eModelLibraryAero);
  if (!abUse) return;
  // The check works on a copy, so the identifier saved with the event survives a refusal. Only
  // after acceptance does the last line replace it with that of the library now in use.
  std::string ident = data_.aeroIdent;
  libraries.CheckCompatibleForEvent(eModelLibraryAero, ident);
  data_.altAeroUse = true;
  aero_->SetAltAeroUse(true);
  data_.aeroIdent = libraries.Ident(eModelLibraryAero);
}

void SimEvent::SetAltEngineUse(bool abUse) {
  data_.altEngineUse = false;
  engine_->SetAltEngineUse(false);
  // The engine module reads the switch from the shared links too. They are refreshed here with
  // off, before the check can raise, and once more at the end when the switch has gone on.
  LinksChanged();
  ExternalLibraries& libraries = Services().External();
  if (data_.engineIdent.empty()) data_.engineIdent = libraries.Ident(eModelLibraryEngine);
  if (!abUse) return;
  std::string ident = data_.engineIdent;
  libraries.CheckCompatibleForEvent(eModelLibraryEngine, ident);
  data_.altEngineUse = true;
  engine_->SetAltEngineUse(true);
  data_.engineIdent = libraries.Ident(eModelLibraryEngine);
  LinksChanged();
}

void SimEvent::SetAltTyreUse(bool abUse) {
  // The old value is kept because data_ is cleared at once, while the tyre set is told nothing
  // yet: telling it of a change can re-initialise its tyres. The catch block needs the old value
  // to decide whether the set must hear of going off.
  const bool was = data_.altTyreUse;
  data_.altTyreUse = false;
  ExternalLibraries& libraries = Services().External();
  if (data_.tyreIdent.empty()) data_.tyreIdent = libraries.Ident(eModelLibraryTyre);
  bool on = false;
  try {
    if (abUse) {
      std::string ident = data_.tyreIdent;
      libraries.CheckCompatibleForEvent(eModelLibraryTyre, ident);
      on = true;
      // Reading the identifier is still inside the try, so an error here also ends with the switch
      // off, although the check had passed.
      data_.tyreIdent = libraries.Ident(eModelLibraryTyre);
    }
  } catch (...) {
    // Off as the let left it; the tyre set hears of the change only once.
    if (was) tyreSet_->SetAltTyreUse(false);
    // The links still show the old switch at this point and have to say off before the error
    // passes on.
    LinksChanged();
    throw;
  }
  data_.altTyreUse = on;
  // Asking for on while the tyre set is already on sends it nothing, so its tyres stay as they
  // are. The aero and engine setters differ: they switch their module off and on again.
  if (tyreSet_->AltTyreUse() != on) tyreSet_->SetAltTyreUse(on);
  LinksChanged();
}

void SimEvent::SetExtGenericUse(bool abUse) {
  data_.extGenericUse = false;
  generic_->SetInUse(false);
  MGenericDll& library = Services().External().Generic();
  // The library is handed over on each call, also when switching off, so the module has it before
  // SetInUse(true) can be reached.
  generic_->SetLibrary(&library);
  if (data_.genericIdent.empty()) data_.genericIdent = library.Ident();
  if (!abUse) return;
  library.CheckCompatibleForEvent(data_.genericIdent);
  data_.extGenericUse = true;
  generic_->SetInUse(true);
  data_.genericIdent = library.Ident();
}

void SimEvent::AltRefresh() {
  const Environment& environment = *environment_;
  // All three flags are cleared before anything can fail. If reading the environment or one
  // library raises, the models that have not answered yet stay not ready instead of keeping an
  // answer given for earlier conditions.
  aero_->SetAltAeroReady(false);
  engine_->SetAltEngineReady(false);
  tyreSet_->SetAltTyreReady(false);
  const bool aero = aero_->AltAeroUse(), engine = engine_->AltEngineUse(), tyre = tyreSet_->AltTyreUse();
  // With no external model in use the environment is not read and no library is called.
  if (!aero && !engine && !tyre) return;
  const double humidity = environment.RelativeHumidity();
  // The libraries get pressure in mbar, temperature in degrees Celsius and wind speed in m/s,
  // whatever units are used elsewhere; a change of unit here would change what they compute with.
  const double pressure = environment.Pressure(eUCPressure_mBar);
  const double temperature = environment.Temperature(eUCTemperature_degC);
  const double windSpeed = environment.WindSpeed(eUCSpeed_m_per_s);
  const double windDirection = environment.WindDirection();
  ExternalLibraries& libraries = Services().External();
  // Passes the same ambient values to whichever library is named, under that library's own client
  // identifier. An answer other than 0 counts as ready.
  const auto initEnvironment = [&](EModelLibrary library) {
    return libraries.Library(library).InitEnvironment(libraries.ClientIdentifier(library), humidity, pressure,
                                                      temperature, windSpeed, windDirection) != 0;
  };
  if (aero) aero_->SetAltAeroReady(initEnvironment(eModelLibraryAero));
  if (engine) engine_->SetAltEngineReady(initEnvironment(eModelLibraryEngine));
  if (tyre) tyreSet_->SetAltTyreReady(initEnvironment(eModelLibraryTyre));
}

// --- settings -------------------------------------------------------------------------------------------

void SimEvent::SetPowertrainType(int32_t value) {
  // The type is held in three places, the event, the energy module and the engine module, so it is
  // checked before the first of them is touched.
  if (!IsPowertrainType(value))
    platform::Raise(err::kArgumentOutOfRange, "SimEvent.PowertrainType", "Powertrain type must be between 0 and 4");
  data_.powertrainType = value;
  energy_->SetPowertrainType(value);
  engine_->SetPowertrainType(value);
}

void SimEvent::SetRPLapType(int32_t value) {
  // A test of the two ends is enough because ELapType runs from 4 to 7 without gaps. A new lap
  // type outside that range needs this test and its message changed together.
  if (value < eLapRoadCourseRollingStart || value > eLapSpeedwayRollingStart)
    platform::Raise(err::kArgumentOutOfRange, "SimEvent.RPLapType", "Lap type must be between 4 and 7");
  data_.lapType = value;
}

// These pairs keep m/s and m/s2 in data_ and convert on the way in and out with the event's
// converter; a speed given as 36 km/h would be held as 10. The file's fields use the same Quantity
// constants, so file and accessors share one definition of each value's unit class.
double SimEvent::RPRollingStartSpeed(int32_t u) const { return kRPRollingStartSpeed.Get(data_, Units(), u); }
void SimEvent::SetRPRollingStartSpeed(double v, int32_t u) { kRPRollingStartSpeed.Set(data_, v, Units(), u); }
double SimEvent::RPSpeedMin(int32_t u) const { return kRPSpeedMin.Get(data_, Units(), u); }
void SimEvent::SetRPSpeedMin(double v, int32_t u) { kRPSpeedMin.Set(data_, v, Units(), u); }
double SimEvent::RPSpeedMax(int32_t u) const { return kRPSpeedMax.Get(data_, Units(), u); }
void SimEvent::SetRPSpeedMax(double v, int32_t u) { kRPSpeedMax.Set(data_, v, Units(), u); }
double SimEvent::RPSpeedStep(int32_t u) const { return kRPSpeedStep.Get(data_, Units(), u); }
void SimEvent::SetRPSpeedStep(double v, int32_t u) { kRPSpeedStep.Set(data_, v, Units(), u); }
double SimEvent::RPLatMin(int32_t u) const { return kRPLatMin.Get(data_, Units(), u); }
void SimEvent::SetRPLatMin(double v, int32_t u) { kRPLatMin.Set(data_, v, Units(), u); }
double SimEvent::RPLatMax(int32_t u) const { return kRPLatMax.Get(data_, Units(), u); }
void SimEvent::SetRPLatMax(double v, int32_t u) { kRPLatMax.Set(data_, v, Units(), u); }
double SimEvent::RPLatStep(int32_t u) const { return kRPLatStep.Get(data_, Units(), u); }
void SimEvent::SetRPLatStep(double v, int32_t u) { kRPLatStep.Set(data_, v, Units(), u); }
double SimEvent::RPLongMin(int32_t u) const { return kRPLongMin.Get(data_, Units(), u); }
void SimEvent::SetRPLongMin(double v, int32_t u) { kRPLongMin.Set(data_, v, Units(), u); }
double SimEvent::RPLongMax(int32_t u) const { return kRPLongMax.Get(data_, Units(), u); }
void SimEvent::SetRPLongMax(double v, int32_t u) { kRPLongMax.Set(data_, v, Units(), u); }
double SimEvent::RPLongStep(int32_t u) const { return kRPLongStep.Get(data_, Units(), u); }
void SimEvent::SetRPLongStep(double v, int32_t u) { kRPLongStep.Set(data_, v, Units(), u); }
double SimEvent::SSMinimumAllowedCornerSpeed(int32_t u) const { return kSSMinimumAllowedCornerSpeed.Get(data_, Units(), u); }
void SimEvent::SetSSMinimumAllowedCornerSpeed(double v, int32_t u) { kSSMinimumAllowedCornerSpeed.Set(data_, v, Units(), u); }
double SimEvent::SSSpeedwayWarmUpTolerance(int32_t u) const { return kSSSpeedwayWarmUpTolerance.Get(data_, Units(), u); }
void SimEvent::SetSSSpeedwayWarmUpTolerance(double v, int32_t u) { kSSSpeedwayWarmUpTolerance.Set(data_, v, Units(), u); }

double SimEvent::SSGeneralValues(int32_t anValueIdx) const {
  // The test comes before the cast, which would turn -1 into a huge index, and std::array does not
  // check its subscript.
  if (anValueIdx < 0 || anValueIdx > 3) platform::RaiseSubscriptOutOfRange();
  return data_.general[static_cast<std::size_t>(anValueIdx)];
}

void SimEvent::SetSSGeneralValues(int32_t anValueIdx, double value) {
  if (anValueIdx < 0 || anValueIdx > 3) platform::RaiseSubscriptOutOfRange();
  data_.general[static_cast<std::size_t>(anValueIdx)] = value;
}

// --- initialise, refresh ------------------------------------------------------------------------------

void SimEvent::Initialise(const platform::VariantArray& avParamarray) {
  (void)avParamarray;
  // Has to come before the snapshot, which must describe the event at its defaults.
  Reset();
  // An event made to be read into (the fresh event of an open) takes no text of its defaults.
  TakeInitialSnapshot();
}

const std::string* SimEvent::InitialisedState() const {
  // Written once, by the first event that takes it as its snapshot: Initialise and the constructor ask for it
  // only of an event as Initialise leaves it, whose text is that of every such event.
  static const std::string text = State();
  // The text belongs to the function, not to the event, so the pointer stays valid after this
  // event is gone. A first call on an event with other settings would fix the wrong text for the
  // rest of the program.
  return &text;
}

void SimEvent::Reset() {
  SetDescription(std::string());
  SetFilepath(std::string());
  switchNotice_.clear();
  // The module objects are initialised where they are, not replaced, so references to them and the
  // pointers set by WireModules stay good.
  for (const ModuleInfo& module : ModuleTable()) Row(module.kind).initialise(*this);
  // Settings, names, switches and identifiers at their defaults (after the modules, whose Initialise
  // announced their empty paths). The switches are set directly: the modules' own flags are their
  // Initialise's business.
  ResetData();
  // ResetData has put the switches back, but the links hold copies of two of them and would still
  // show the old values.
  LinksChanged();
}

void SimEvent::Refresh() {
  std::string failures;
  // Runs one refresh and turns an error into a line of text, so the remaining modules still get
  // their turn. Two failures A and B end up as one string, A and B each followed by a carriage
  // return.
  const auto step = [&failures](auto&& refresh) {
    try {
      refresh();
    } catch (...) {
      failures += platform::CurrentError().Description() + "\r";
    }
  };
  for (const ModuleInfo& info : ModuleTable())
    if (DataComponent* module = Row(info.kind).component(*this)) step([module] { module->Refresh(); });
  // Comes after the modules because it passes on values of the environment module, whose own
  // refresh has then run. It is also attempted when a module has failed.
  step([&] { AltRefresh(); });
  // Raised only now, when everything has been tried, so the caller sees all failures in one error.
  if (!failures.empty()) platform::Raise(err::kModulesRefreshFailed, "SimEvent.Refresh", failures);
}

void SimEvent::BuildSuspension(bool abWriteDumps) { suspension_->Build(*chassis_, *tyreSet_, abWriteDumps); }

bool SimEvent::IsCurrent() const noexcept { return Services().IsCurrentEvent(this); }

// Refills the struct that the engine and the tyre set read. It must be called after a change of
// the engine or tyre switch and after the tyre set or generic module is replaced; otherwise they
// go on with an old flag or a pointer to a destroyed object. The aero switch is not in it, since
// aero asks through its own query.
void SimEvent::LinksChanged() {
  moduleLinks_.altEngineUse = data_.altEngineUse;
  moduleLinks_.altTyreUse = data_.altTyreUse;
  moduleLinks_.tyreSet = tyreSet_.get();
  moduleLinks_.generic = generic_.get();
}

void SimEvent::BecameCurrent() {
  // The links and the generic library are brought up to date first, so that the tyres reconcile
  // their external state against present values.
  LinksChanged();
  generic_->SetLibrary(&Services().External().Generic());
  for (int32_t p = ePosFL; p <= ePosRR; ++p) tyreSet_->Tyres(p).SyncAltState();
}

// --- sample and self-test ------------------------------------------------------------------------------

std::unique_ptr<SimEvent> SimEvent::SampleCreate(EngineServices& engine) {
  auto event = std::make_unique<SimEvent>(engine);
  // Initialise resets names and settings, so it has to precede everything set below.
  event->Initialise(SampleArguments());
  event->SetDescription("sample event");
  event->SetAeroModuleName("aero.aro");
  event->SetChassisModuleName("chassis.cha");
  // The energy and engine names are written to the file only when not empty; naming them here
  // brings both fields into the self-test.
  event->SetEnergyModuleName("energy.egy");
  event->SetEngineModuleName("engine.eng");
  event->SetEnvironmentModuleName("environment.env");
  event->SetGearboxModuleName("gearbox.gbx");
  event->SetSuspensionModuleName("suspension.sus");
  event->SetTrackModuleName("track.trk");
  event->SetTyreSetModuleName("tyreset.tyr");
  event->SetRPAngleBank(1.1);
  event->SetRPAngleGrade(2.2);
  // The units are given explicitly, in the units data_ holds, so the sample's numbers are stored
  // as they stand.
  event->SetRPLatMax(9.9, eUCAcceleration_m_per_s2);
  event->SetRPLatMin(1.1, eUCAcceleration_m_per_s2);
  event->SetRPLatStep(0.4, eUCAcceleration_m_per_s2);
  event->SetRPLongMax(8.8, eUCAcceleration_m_per_s2);
  event->SetRPLongMin(2.2, eUCAcceleration_m_per_s2);
  event->SetRPLongStep(0.5, eUCAcceleration_m_per_s2);
  // Set apart from the default 67.055 by 0.015, well over the 0.001 at which speeds are compared,
  // so a value lost on the way through the file would show as a difference.
  event->SetRPSpeedMax(67.04, eUCSpeed_m_per_s);
  event->SetRPSpeedMin(3.3, eUCSpeed_m_per_s);
  event->SetRPSpeedStep(0.6, eUCSpeed_m_per_s);
  event->SetRPRollingStartSpeed(10.1, eUCSpeed_m_per_s);
  event->SetRPLapType(eLapRoadCourseFlying);
  event->SetRPVariable(2);
  return event;
}

void SimEvent::TestsRun(EngineServices& engine, const MLibDataClass::SelfTestRun& run, bku::TestList& failed,
                        bku::TestList& passed) {
  // The event to read into starts at its defaults, not as a copy of the sample. A sample value
  // found in it afterwards must therefore have come through the file.
  SimEvent second(engine);
  second.Initialise(SampleArguments());
  const std::unique_ptr<SimEvent> sample = SampleCreate(engine);
  MLibDataClass::SelfTestSerialise(run, "event.evt", failed, passed, *sample, second);
}

}  // namespace velmora
