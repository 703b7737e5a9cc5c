// The catalogue's rows with their module access. A row of a value its component declares is made from
// the declared field (its kind, units class and percentage, and the field hook that gives key, default,
// check, decimals and caption) and reads and writes through the declaration, or through the module's
// accessor where that answers more than the declared value (the engine and a tyre's rolling radius answer
// their external models' values while those are used; a suspension axle's compliance stiffness is an
// element of a table of force axes); the other rows (files, components, and the aero balance and wind
// direction, whose rows give a units class their fields do not declare) go through the modules' accessors.
// The refresh that follows a write is the catalogue's (SweepParams.cpp).
#include "sweeps/core/SweepValueTable.h"

#include <algorithm>
#include <unordered_map>

#include "event/SimEvent.h"
#include "foundation/ComponentFields.h"
#include "foundation/Positions.h"
#include "platform/Error.h"
#include "powertrain/Engine.h"
#include "powertrain/Gearbox.h"
#include "suspension/Suspension.h"
#include "sweeps/core/SweepParams.h"
#include "track/Environment.h"
#include "track/Track.h"
#include "vehicle/Aero.h"
#include "vehicle/Chassis.h"
#include "vehicle/Tyre.h"
#include "vehicle/TyreSet.h"

namespace velmoraui {
namespace {

using namespace velmora;

// Turns a getter's pointer into a reference, or raises when it is null, so the row accessors below
// can use a module without testing it. T is deduced from the pointer, so one template serves each
// module getter. The test runs on every access and not when the table is built: a row may exist
// while its module is not loaded.
template <class T>
T& Need(T* module, const char* name) {
  // The std::string around the first piece is required, since adding two plain character pointers
  // does not compile. Eng passes "engine", which gives "No engine module is loaded". The return
  // after it counts on Raise not coming back, because it dereferences the same pointer.
  if (module == nullptr) platform::Raise(91, "CSweepParam.Value", std::string("No ") + name + " module is loaded");
  return *module;
}
// These getters serve the row macros in two ways: `mod(m)` calls one to reach the loaded module,
// and `decltype(&mod)` takes its type to learn the component class. So each must stay a single
// plain function that returns a reference; an overload would make `&mod` ambiguous, and a lambda
// or a pointer return would not match ComponentOfGetter.
Aero& Aer(const ModuleRefs& m) { return Need(m.Aero(), "aero"); }
Chassis& Cha(const ModuleRefs& m) { return Need(m.Chassis(), "chassis"); }
velmora::Engine& Eng(const ModuleRefs& m) { return Need(m.Engine(), "engine"); }
Gearbox& Gbx(const ModuleRefs& m) { return Need(m.Gearbox(), "gearbox"); }
Suspension& Sus(const ModuleRefs& m) { return Need(m.Suspension(), "suspension"); }
// The tyre set plays two parts here: it is the component behind rows such as 503 to 509, and it is
// the way to the single tyres, which Tyr below picks out of it.
TyreSet& Tys(const ModuleRefs& m) { return Need(m.TyreSet(), "tyre set"); }
Environment& Env(const ModuleRefs& m) { return Need(m.Environment(), "environment"); }
velmora::Track& Trk(const ModuleRefs& m) { return Need(m.Track(), "track"); }
// Goes through Tys, so without a tyre set a tyre row raises the tyre set's message. It needs a
// position as well as the modules, so it does not fit the `mod(m)` form of VALUE and HELD; that is
// why the tyres have row macros of their own.
Tyre& Tyr(const ModuleRefs& m, int32_t position) { return Tys(m).Tyres(position); }

/// Reads a module file into the module; a read that answers false raises, naming the file.
void ReadModule(DataComponent& module, const std::string& path) {
  // A module-file row's setter returns nothing, so a false answer would be lost here and the
  // caller would go on as if the file had been taken. Raising is what carries the failure out,
  // with the path in quotes. The read goes straight into the loaded module, with no copy kept here
  // to go back to.
  if (!module.DataRead(path))
    platform::Raise(platform::err::kPathFileAccessError, std::string(module.Name()) + ".DataRead",
                    "The file \"" + path + "\" was not read");
}

/// The component type a module getter answers (Aer: Aero).
template <class F>
struct ComponentOfGetter;
// Matches a pointer to a function that returns a reference to C, whatever its parameters. The
// primary template above has no body, so another shape of getter stops the build instead of giving
// a wrong component type. From C++17 a noexcept function has a different pointer type and would
// not match either.
template <class C, class... A>
struct ComponentOfGetter<C& (*)(A...)> {
  using Type = C;
};
// Lets a row macro name the component from the getter alone: ComponentOf<decltype(&Cha)> is
// Chassis, which then becomes the C of DeclaredField. A row therefore cannot look up its
// declaration in one component and read its value from another.
template <class F>
using ComponentOf = typename ComponentOfGetter<F>::Type;

/// The declaration of a component's declared value, found through the handle in a probe of its data.
template <class C, class Q>
const FieldInfo* DeclaredField(const Q& q, int32_t at) {
  // The probe's values do not matter, only the addresses inside it, so the lookup needs no loaded
  // module. It is a function static, built once for each pair of component and handle type and
  // shared by the rows that use that pair.
  static const typename C::Data probe{};
  // The field is recognised by its address, so the object handed over and the address must belong
  // to the same probe. This also needs Held to answer a reference into the probe; the address of a
  // copy would match no field. A null answer is passed on, and DeclaredRow turns it into an error.
  return C::Fields().InfoOf(probe, &q.Held(probe, at));
}
// The form for a handle of a single value. The argument count chooses between the two: VALUE and
// HELD pass an element and get the one above, while VALUE1, HELD1 and the tyre macros pass the
// handle alone and come here.
template <class C, class Q>
const FieldInfo* DeclaredField(const Q& q) {
  // A different object from the probe of the overload above. That does no harm, since each
  // function compares addresses within its own probe.
  static const typename C::Data probe{};
  // The outer parentheses are needed: `&` binds tighter than `.*`, so without them the address of
  // the probe itself would be taken first. `q.member` needs none, because the dot binds tighter
  // still.
  return C::Fields().InfoOf(probe, &(probe.*q.member));
}
/// The declaration of a component's file field at a member of its data.
template <class C, class T>
const FieldInfo* DeclaredMember(T C::Data::*member) {
  // C appears here only inside `C::Data`, from which the compiler cannot deduce it, so the caller
  // has to spell it out, as in DeclaredMember<velmora::Engine>(...); T follows from the member. It
  // serves ENGINE_VALUE, which names a data member directly and has no handle to pass.
  static const typename C::Data probe{};
  // The same address lookup as for the handles, with the same null answer when no field is
  // declared at that member.
  return C::Fields().InfoOf(probe, &(probe.*member));
}

}  // namespace

// A real row whose member is read and written with an expression of the modules m, the value v and the
// unit code u; a whole-number row alike; a module-file row by its module; a component row by its name.
#define VROW(num, name, grp, type, units, pct, getExpr, setStmt)                                            \
  SweepValueRow {                                                                                           \
    num, name, grp, type, units, pct,                                                                       \
        [](const ModuleRefs& m, [[maybe_unused]] int32_t u) -> double { return getExpr; },                   \
        [](const ModuleRefs& m, [[maybe_unused]] double v, [[maybe_unused]] int32_t u) { setStmt; }, nullptr, \
        nullptr                                                                                             \
  }
// The units class is written by hand here (4 for row 8, 6 for row 606) and the percentage is off,
// because no declaration is consulted. The row also gets no field hook, so what DeclaredRow fills
// in after the text accessors stays at its default. Code that uses the hook must allow for rows
// without one.
#define REAL(num, name, grp, units, getExpr, setStmt) VROW(num, name, grp, 1, units, false, getExpr, setStmt)
// Both number accessors are null and the two text accessors take their place, so a caller has to
// look at the row's type before it calls one. Setting the value loads the file: the path goes to
// ReadModule, which raises when the read is refused. Reading the value answers the path the module
// itself reports.
#define MODFILE(num, name, grp, mod)                                                                \
  SweepValueRow {                                                                                   \
    num, name, grp, 3, 0, false, nullptr, nullptr,                                                  \
        [](const ModuleRefs& m) -> std::string { return mod(m).Filepath(); },                        \
        [](const ModuleRefs& m, const std::string& v) { ReadModule(mod(m), v); }                     \
  }
// Like a module-file row this has text accessors only, but the text is a component name handed to
// the module's own setter. The stated return type makes the getter answer a string of its own,
// whatever the module returns. Commas in the two expressions must stand inside parentheses, as in
// SetTyreComponentName(ePosFL, v), or the preprocessor would split the argument.
#define COMP(num, name, grp, getExpr, setStmt)                                                      \
  SweepValueRow {                                                                                   \
    num, name, grp, 4, 0, false, nullptr, nullptr,                                                  \
        [](const ModuleRefs& m) -> std::string { return getExpr; },                                  \
        [](const ModuleRefs& m, const std::string& v) { setStmt; }                                   \
  }

// The catalogue's units class of a declared field: its own, or the plain scalar class for one without.
constexpr int32_t CatalogueClass(int32_t unitsClass) {
  // Any negative class counts as none, so -1 becomes eUCScalar_fp. Zero is a class like the others
  // and passes unchanged.
  return unitsClass < 0 ? static_cast<int32_t>(eUCScalar_fp) : unitsClass;
}

/// How a declared row reaches its value: converted in the unit of the call (the accessor takes a unit), or
/// as held (the accessor takes none), a fraction then shown in percent where the field's class says so.
enum class Reach { kConverted, kHeld };

/// A number row made from the component's declaration of its value: its kind (a whole number for an integer
/// field), its units class and its percentage come from the declared field; the row keeps its number, name,
/// group and how it reaches the value. A row whose value no declaration holds is a fault of this table.
SweepValueRow DeclaredRow(int32_t number, const char* name, int32_t group, Reach reach,
                          const FieldInfo* (*field)(), double (*get)(const ModuleRefs&, int32_t),
                          void (*set)(const ModuleRefs&, double, int32_t)) {
  // The hook is called once now, to fix the row's type, class and percentage, and is also stored
  // in the row so that the declaration can be fetched again later. It takes no arguments and
  // touches no loaded module, which is what lets the table be built before anything is loaded.
  const FieldInfo* info = field();
  // This must come before the uses of `info` below. It fires while the table is being built, so
  // one row without a declaration stops the whole catalogue and not just that row; the message
  // carries the row's caption to find it by.
  if (info == nullptr)
    platform::Raise(platform::err::kInternalError, "SweepValueRows",
                    std::string("No declared field holds the value of \"") + name + "\"");
  // Every kind other than Integer makes a real row. Whole or real, the setter takes a double, so a
  // row with an integer target has to cast for itself: the Min rpm and Max rpm rows do, and a
  // value of 12000.9 is passed on as 12000.
  const bool whole = info->kind == FieldKind::Integer;
  // Both conditions matter. A held value reaches the caller unscaled, so a fraction of 0.55 needs
  // the flag to be shown as 55. A converted value has already been put in the unit of the call,
  // and flagging it too would apply the factor of 100 twice.
  const bool percent = reach == Reach::kHeld && info->unitsClass == eUCScalar_percent;
  // The initialisers go by position, so their order must follow the members of SweepValueRow. The
  // two nulls are the text accessors, which a number row does not have. The last one records
  // whether the accessors heed the unit code: true for Reach::kConverted, false for Reach::kHeld.
  return SweepValueRow{number, name, group, whole ? eSweepWhole : eSweepReal, CatalogueClass(info->unitsClass),
                       percent, get, set, nullptr, nullptr, field, reach == Reach::kConverted};
}

// A number row of a component's declared value q (FieldAccess.h), read and written through its declaration
// as the module's own accessor does: converted in the unit u (VALUE: element `at`; VALUE1: a single value),
// or as held where the accessor takes no unit (HELD: element `at`; HELD1: a single value); TYRE_VALUE and
// TYRE_HELD: a tyre's single value, converted or as held.
#define VALUE(num, name, grp, mod, q, at)                                                          \
  DeclaredRow(                                                                                    \
      num, name, grp, Reach::kConverted, [] { return DeclaredField<ComponentOf<decltype(&mod)>>(q, at); }, \
      [](const ModuleRefs& m, int32_t u) -> double { return mod(m).DeclaredValue(q, at, u); },    \
      [](const ModuleRefs& m, double v, int32_t u) { mod(m).SetDeclaredValue(q, at, v, u); })
// The macro pastes its arguments into three separate lambdas, so none of them captures anything,
// and each can turn into the plain function pointer that DeclaredRow takes. The arguments must
// therefore be constants, such as Chassis::kWheelbase or an enumerator; a local variable would
// need a capture and would not compile.
#define VALUE1(num, name, grp, mod, q)                                                                     \
  DeclaredRow(                                                                                            \
      num, name, grp, Reach::kConverted, [] { return DeclaredField<ComponentOf<decltype(&mod)>>(q); },     \
      [](const ModuleRefs& m, int32_t u) -> double { return mod(m).DeclaredValue(q, u); },                \
      [](const ModuleRefs& m, double v, int32_t u) { mod(m).SetDeclaredValue(q, v, u); })
// The unit code is accepted and ignored, since each row must offer the same signature. A caller
// that asks for Static camber FL in two different units gets the same number twice, and what it
// writes is passed on unscaled.
#define HELD(num, name, grp, mod, q, at)                                                                \
  DeclaredRow(                                                                                         \
      num, name, grp, Reach::kHeld, [] { return DeclaredField<ComponentOf<decltype(&mod)>>(q, at); },   \
      [](const ModuleRefs& m, int32_t) -> double { return mod(m).DeclaredHeld(q, at); },                \
      [](const ModuleRefs& m, double v, int32_t) { mod(m).SetDeclaredHeld(q, at, v); })
// The single-value form, without an element. Many of these rows are factors or proportions;
// whether one shows as a percentage is not stated in the row but follows from its field's units
// class, so a change of that class in the component changes the row as well.
#define HELD1(num, name, grp, mod, q)                                                                   \
  DeclaredRow(                                                                                         \
      num, name, grp, Reach::kHeld, [] { return DeclaredField<ComponentOf<decltype(&mod)>>(q); },       \
      [](const ModuleRefs& m, int32_t) -> double { return mod(m).DeclaredHeld(q); },                    \
      [](const ModuleRefs& m, double v, int32_t) { mod(m).SetDeclaredHeld(q, v); })
// Here the position chooses the tyre, while the handle names one value inside it; in VALUE the
// position is an element within one component. The declaration does not depend on the position, so
// the four corner rows of a value share it. The tyre is looked up again at each call, so the row
// acts on whichever tyre the set answers at that moment.
#define TYRE_VALUE(num, name, position, q)                                                                   \
  DeclaredRow(                                                                                              \
      num, name, 5, Reach::kConverted, [] { return DeclaredField<Tyre>(q); },                               \
      [](const ModuleRefs& m, int32_t u) -> double { return Tyr(m, position).DeclaredValue(q, u); },        \
      [](const ModuleRefs& m, double v, int32_t u) { Tyr(m, position).SetDeclaredValue(q, v, u); })
// The held form of the macro above, with the group likewise fixed at 5. Choose between this and
// HELD by where the value lives: the axle grip modifiers are elements of the tyre set itself and
// use HELD with Tys, while the slip and loss values belong to each tyre and come through here.
#define TYRE_HELD(num, name, position, q)                                                                \
  DeclaredRow(                                                                                           \
      num, name, 5, Reach::kHeld, [] { return DeclaredField<Tyre>(q); },                                 \
      [](const ModuleRefs& m, int32_t) -> double { return Tyr(m, position).DeclaredHeld(q); },           \
      [](const ModuleRefs& m, double v, int32_t) { Tyr(m, position).SetDeclaredHeld(q, v); })
// An engine value: declared by the engine's file field at `member`, read and written through the engine's
// accessor, which answers the external engine model's value while that model is in use.
#define ENGINE_VALUE(num, name, reach, member, getExpr, setStmt)                                           \
  DeclaredRow(                                                                                            \
      num, name, 2, reach, [] { return DeclaredMember<velmora::Engine>(&velmora::Engine::Data::member); }, \
      [](const ModuleRefs& m, [[maybe_unused]] int32_t u) -> double { return getExpr; },                   \
      [](const ModuleRefs& m, [[maybe_unused]] double v, [[maybe_unused]] int32_t u) { setStmt; })
// A suspension axle's compliance stiffness for force axis `axis` (Camber or Toe): declared by the entry at
// its element of the axis table, read and written through the suspension's accessor, converted.
#define STIFFNESS_FORCE(num, name, what, table, axis, position)                                             \
  DeclaredRow(                                                                                             \
      num, name, 4, Reach::kConverted,                                                                     \
      [] {                                                                                                 \
        static const Suspension::Data probe{};                                                             \
        return Suspension::Fields().InfoOf(probe, &probe.table[axis][static_cast<std::size_t>(position)]); \
      },                                                                                                   \
      [](const ModuleRefs& m, int32_t u) -> double { return Sus(m).what##StiffnessForce(axis, position, u); }, \
      [](const ModuleRefs& m, double v, int32_t u) { Sus(m).Set##what##StiffnessForce(axis, position, v, u); })
// A tyre's rolling radius: declared by the tyre file's field, read through the tyre's accessor, which answers
// the external library's radius while the tyre is partly in external use.
#define TYRE_ROLLING_RADIUS(num, name, position)                                                             \
  DeclaredRow(                                                                                              \
      num, name, 5, Reach::kConverted, [] { return DeclaredField<Tyre>(Tyre::kRollingRadius); },            \
      [](const ModuleRefs& m, int32_t u) -> double { return Tyr(m, position).RollingRadius(u); },          \
      [](const ModuleRefs& m, double v, int32_t u) { Tyr(m, position).SetRollingRadius(v, u); })

// The rows are not in number order (118 follows 103, and 411 comes before 410), so a number must
// not be used as an index or for a binary search; SweepValueRowOf does the lookup. The hundreds of
// a number equal its group: 457 is in group 4, and 1 to 14 are in group 0. The position given to a
// row is the element it reads and does not follow from its caption: row 126 ends in F but uses
// ePosFL, and ePosF is an axle for the inertias but the centre element, FC, for the spring rates.
const std::vector<SweepValueRow>& SweepValueRows() {
  // Built at the first call and constant afterwards, so the addresses of its rows stay valid for
  // SweepValueRowOf to keep. If a row raises by exception, the static stays unbuilt and the next
  // call tries again. Take care with argument order when adding rows: SetInertiaEngine takes the
  // unit before the value, SetRollingRadius the value before the unit, and as int32_t and double
  // convert to each other, a swap would compile without an error.
  static const std::vector<SweepValueRow> rows = {
      // Aero
      MODFILE(1, "Aero module file", 0, Aer),
      COMP(2, "Aero Trim component", 0, Aer(m).AeroTrimSetComponentName(), Aer(m).SetAeroTrimSetComponentName(v)),
      COMP(3, "Variable aero component", 0, Aer(m).AeroVariableComponentName(),
           Aer(m).SetAeroVariableComponentName(v)),
      HELD1(4, "Downforce modifier overall", 0, Aer, Aero::kDownforceModifier),
      HELD1(5, "Downforce modifier front", 0, Aer, Aero::kDownforceModifierFront),
      HELD1(6, "Downforce modifier rear", 0, Aer, Aero::kDownforceModifierRear),
      HELD1(7, "Drag modifier", 0, Aer, Aero::kDragModifier),
      REAL(8, "Fixed aero %F", 0, 4, Aer(m).FixedBalance(), Aer(m).SetFixedBalance(v)),
      HELD1(9, "Fixed aero Cx", 0, Aer, Aero::kFixedCx),
      HELD1(10, "Fixed aero Cz", 0, Aer, Aero::kFixedCz),
      HELD1(11, "Front wing angle", 0, Aer, Aero::kFrontWingAngle),
      HELD1(12, "Wind tunnel offset Cx", 0, Aer, Aero::kWTOffsetCx),
      HELD1(13, "Wind tunnel offset Czf", 0, Aer, Aero::kWTOffsetCzf),
      HELD1(14, "Wind tunnel offset Czr", 0, Aer, Aero::kWTOffsetCzr),
      // Chassis
      MODFILE(101, "Chassis module file", 1, Cha),
      VALUE(102, "Axle rotational inertia F", 1, Cha, Chassis::kAxleInertia, ePosF),
      VALUE(103, "Axle rotational inertia R", 1, Cha, Chassis::kAxleInertia, ePosR),
      VALUE(118, "Total mass (Setup) FL", 1, Cha, Chassis::kTotalMassSetup, ePosFL),
      VALUE(119, "Total mass (Setup) FR", 1, Cha, Chassis::kTotalMassSetup, ePosFR),
      VALUE(120, "Total mass (Setup) RL", 1, Cha, Chassis::kTotalMassSetup, ePosRL),
      VALUE(121, "Total mass (Setup) RR", 1, Cha, Chassis::kTotalMassSetup, ePosRR),
      VALUE(128, "Unsprung mass (Setup) FL", 1, Cha, Chassis::kUnsprungMassSetup, ePosFL),
      VALUE(129, "Unsprung mass (Setup) RL", 1, Cha, Chassis::kUnsprungMassSetup, ePosRL),
      VALUE1(109, "Fuel density", 1, Cha, Chassis::kFuelDensity),
      HELD1(110, "% front fuel CG", 1, Cha, Chassis::kFuelMassPropFront),
      HELD1(111, "Fuel vol offset (Grid-Setup)", 1, Cha, Chassis::kFuelVolumeDelta),
      VALUE(112, "Setup wheel radius F", 1, Cha, Chassis::kSetupWheelRadius, ePosF),
      VALUE(113, "Setup wheel radius R", 1, Cha, Chassis::kSetupWheelRadius, ePosR),
      VALUE(115, "Sprung mass offset (Grid-Setup) F", 1, Cha, Chassis::kSprungMassDelta, ePosF),
      VALUE(116, "Sprung mass offset (Grid-Setup) R", 1, Cha, Chassis::kSprungMassDelta, ePosR),
      VALUE(126, "Unsprung mass offset (Grid-Setup) F", 1, Cha, Chassis::kUnsprungMassDelta, ePosFL),
      VALUE(127, "Unsprung mass offset (Grid-Setup) R", 1, Cha, Chassis::kUnsprungMassDelta, ePosRL),
      VALUE1(114, "Sprung CG height", 1, Cha, Chassis::kSprungMassCGHeightRef),
      VALUE(122, "Track F", 1, Cha, Chassis::kTrack, ePosF),
      VALUE(123, "Track R", 1, Cha, Chassis::kTrack, ePosR),
      VALUE(124, "Unsprung CG height F", 1, Cha, Chassis::kUnsprungMassCGHeight, ePosF),
      VALUE(125, "Unsprung CG height R", 1, Cha, Chassis::kUnsprungMassCGHeight, ePosR),
      VALUE1(130, "Wheelbase", 1, Cha, Chassis::kWheelbase),
      HELD1(105, "Min throttle under braking", 1, Cha, Chassis::kBrakingMinThrottle),
      HELD1(117, "Throttle roll on rate", 1, Cha, Chassis::kThrottleRollOnRate),
      HELD1(106, "% front braking", 1, Cha, Chassis::kBrakingPropFront),
      VALUE1(104, "Max brake authority", 1, Cha, Chassis::kBrakingAuthorityMax),
      VALUE1(107, "Brake roll off rate", 1, Cha, Chassis::kBrakingRollOffRate),
      HELD1(108, "% front torque proportion", 1, Cha, Chassis::kCentreDiffTorqueSplitFixed),
      // Engine
      MODFILE(201, "Engine module file", 2, Eng),
      ENGINE_VALUE(202, "Airbox efficiency", Reach::kHeld, airboxEfficiency, Eng(m).AirboxEfficiency(),
                   Eng(m).SetAirboxEfficiency(v)),
      ENGINE_VALUE(206, "Engine output modifier", Reach::kHeld, outputModifier, Eng(m).OutputModifier(),
                   Eng(m).SetOutputModifier(v)),
      ENGINE_VALUE(203, "Engine rotational inertia", Reach::kConverted, inertiaEngine, Eng(m).InertiaEngine(u),
                   Eng(m).SetInertiaEngine(u, v)),
      ENGINE_VALUE(205, "Min rpm", Reach::kHeld, minRpm, Eng(m).MinRpm(), Eng(m).SetMinRpm(static_cast<int32_t>(v))),
      ENGINE_VALUE(204, "Max rpm", Reach::kHeld, maxRpm, Eng(m).MaxRpm(), Eng(m).SetMaxRpm(static_cast<int32_t>(v))),
      // Gearbox
      MODFILE(301, "Gearbox module file", 3, Gbx),
      HELD1(303, "Mechanical efficiency", 3, Gbx, Gearbox::kMechanicalEfficiency),
      HELD1(302, "Min time in gear", 3, Gbx, Gearbox::kChangeDelay),
      // Suspension
      MODFILE(401, "Suspension module file", 4, Sus),
      COMP(411, "Bump rubber component FL", 4, Sus(m).BumpRubberComponentName(ePosFL), Sus(m).SetBumpRubberComponentName(ePosFL, v)),
      COMP(410, "Bump rubber component FC", 4, Sus(m).BumpRubberComponentName(ePosF), Sus(m).SetBumpRubberComponentName(ePosF, v)),
      COMP(412, "Bump rubber component FR", 4, Sus(m).BumpRubberComponentName(ePosFR), Sus(m).SetBumpRubberComponentName(ePosFR, v)),
      COMP(414, "Bump rubber component RL", 4, Sus(m).BumpRubberComponentName(ePosRL), Sus(m).SetBumpRubberComponentName(ePosRL, v)),
      COMP(413, "Bump rubber component RC", 4, Sus(m).BumpRubberComponentName(ePosR), Sus(m).SetBumpRubberComponentName(ePosR, v)),
      COMP(415, "Bump rubber component RR", 4, Sus(m).BumpRubberComponentName(ePosRR), Sus(m).SetBumpRubberComponentName(ePosRR, v)),
      COMP(468, "Variable susp component FL", 4, Sus(m).SuspVariableComponentName(ePosFL), Sus(m).SetSuspVariableComponentName(ePosFL, v)),
      COMP(469, "Variable susp component FR", 4, Sus(m).SuspVariableComponentName(ePosFR), Sus(m).SetSuspVariableComponentName(ePosFR, v)),
      COMP(470, "Variable susp component RL", 4, Sus(m).SuspVariableComponentName(ePosRL), Sus(m).SetSuspVariableComponentName(ePosRL, v)),
      COMP(471, "Variable susp component RR", 4, Sus(m).SuspVariableComponentName(ePosRR), Sus(m).SetSuspVariableComponentName(ePosRR, v)),
      HELD1(402, "Anti-dive angle", 4, Sus, Suspension::kAntiDiveFixed),
      HELD1(403, "Anti-life angle", 4, Sus, Suspension::kAntiLiftFixed),
      HELD1(404, "Anti-rise angle", 4, Sus, Suspension::kAntiRiseFixed),
      HELD1(405, "Anti-squat angle", 4, Sus, Suspension::kAntiSquatFixed),
      VALUE(408, "ARB rate F", 4, Sus, Suspension::kARBTorsionalRate, ePosF),
      VALUE(409, "ARB rate R", 4, Sus, Suspension::kARBTorsionalRate, ePosR),
      VALUE(406, "ARB ratio F", 4, Sus, Suspension::kARBRatio, ePosF),
      VALUE(407, "ARB ratio R", 4, Sus, Suspension::kARBRatio, ePosR),
      VALUE(432, "Camber Mz stiffness F", 4, Sus, Suspension::kCamberStiffnessMoment, ePosF),
      VALUE(433, "Camber Mz stiffness R", 4, Sus, Suspension::kCamberStiffnessMoment, ePosR),
      STIFFNESS_FORCE(426, "Camber X stiffness F", Camber, camberStiffnessForce, 0, ePosF),
      STIFFNESS_FORCE(427, "Camber X stiffness R", Camber, camberStiffnessForce, 0, ePosR),
      STIFFNESS_FORCE(428, "Camber Y stiffness F", Camber, camberStiffnessForce, 1, ePosF),
      STIFFNESS_FORCE(429, "Camber Y stiffness R", Camber, camberStiffnessForce, 1, ePosR),
      STIFFNESS_FORCE(430, "Camber Z stiffness F", Camber, camberStiffnessForce, 2, ePosF),
      STIFFNESS_FORCE(431, "Camber Z stiffness R", Camber, camberStiffnessForce, 2, ePosR),
      VALUE(434, "Damper preload FL", 4, Sus, Suspension::kDamperPreload, ePosFL),
      VALUE(435, "Damper preload FR", 4, Sus, Suspension::kDamperPreload, ePosFR),
      VALUE(436, "Damper preload RL", 4, Sus, Suspension::kDamperPreload, ePosRL),
      VALUE(437, "Damper preload RR", 4, Sus, Suspension::kDamperPreload, ePosRR),
      VALUE(438, "Droop gap centre F", 4, Sus, Suspension::kDroopGapCentre, ePosF),
      VALUE(439, "Droop gap centre R", 4, Sus, Suspension::kDroopGapCentre, ePosR),
      VALUE(417, "Max strut bump FL", 4, Sus, Suspension::kBumpTravel, ePosFL),
      VALUE(416, "Max strut bump FC", 4, Sus, Suspension::kBumpTravel, ePosF),
      VALUE(418, "Max strut bump FR", 4, Sus, Suspension::kBumpTravel, ePosFR),
      VALUE(420, "Max strut bump RL", 4, Sus, Suspension::kBumpTravel, ePosRL),
      VALUE(419, "Max strut bump RC", 4, Sus, Suspension::kBumpTravel, ePosR),
      VALUE(421, "Max strut bump RR", 4, Sus, Suspension::kBumpTravel, ePosRR),
      VALUE(441, "Max strut droop FL", 4, Sus, Suspension::kDroopTravel, ePosFL),
      VALUE(440, "Max strut droop FC", 4, Sus, Suspension::kDroopTravel, ePosF),
      VALUE(442, "Max strut droop FR", 4, Sus, Suspension::kDroopTravel, ePosFR),
      VALUE(444, "Max strut droop RL", 4, Sus, Suspension::kDroopTravel, ePosRL),
      VALUE(443, "Max strut droop RC", 4, Sus, Suspension::kDroopTravel, ePosR),
      VALUE(445, "Max strut droop RR", 4, Sus, Suspension::kDroopTravel, ePosRR),
      VALUE1(446, "Rack ratio", 4, Sus, Suspension::kRackRatio),
      VALUE(450, "Roll centre height F", 4, Sus, Suspension::kRollCentreHeightRef, ePosF),
      VALUE(451, "Roll centre height R", 4, Sus, Suspension::kRollCentreHeightRef, ePosR),
      VALUE(447, "Setup ride height FL", 4, Sus, Suspension::kRideHeightSetup, ePosFL),
      VALUE(448, "Setup ride height FR", 4, Sus, Suspension::kRideHeightSetup, ePosFR),
      VALUE(449, "Setup ride height RL", 4, Sus, Suspension::kRideHeightSetup, ePosRL),
      VALUE(463, "Setup strut length FL", 4, Sus, Suspension::kStrutLengthSetup, ePosFL),
      VALUE(462, "Setup strut length FC", 4, Sus, Suspension::kStrutLengthSetup, ePosF),
      VALUE(464, "Setup strut length FR", 4, Sus, Suspension::kStrutLengthSetup, ePosFR),
      VALUE(466, "Setup strut length RL", 4, Sus, Suspension::kStrutLengthSetup, ePosRL),
      VALUE(465, "Setup strut length RC", 4, Sus, Suspension::kStrutLengthSetup, ePosR),
      VALUE(467, "Setup strut length RR", 4, Sus, Suspension::kStrutLengthSetup, ePosRR),
      VALUE(452, "Spring preload FL", 4, Sus, Suspension::kSpringPreload, ePosFL),
      VALUE(453, "Spring preload FR", 4, Sus, Suspension::kSpringPreload, ePosFR),
      VALUE(454, "Spring preload RL", 4, Sus, Suspension::kSpringPreload, ePosRL),
      VALUE(455, "Spring preload RR", 4, Sus, Suspension::kSpringPreload, ePosRR),
      VALUE(457, "Spring rate FL", 4, Sus, Suspension::kSpringRate, ePosFL),
      VALUE(456, "Spring rate FC", 4, Sus, Suspension::kSpringRate, ePosF),
      VALUE(458, "Spring rate FR", 4, Sus, Suspension::kSpringRate, ePosFR),
      VALUE(460, "Spring rate RL", 4, Sus, Suspension::kSpringRate, ePosRL),
      VALUE(459, "Spring rate RC", 4, Sus, Suspension::kSpringRate, ePosR),
      VALUE(461, "Spring rate RR", 4, Sus, Suspension::kSpringRate, ePosRR),
      HELD(422, "Static camber FL", 4, Sus, Suspension::kCamberSetup, ePosFL),
      HELD(423, "Static camber FR", 4, Sus, Suspension::kCamberSetup, ePosFR),
      HELD(424, "Static camber RL", 4, Sus, Suspension::kCamberSetup, ePosRL),
      HELD(425, "Static camber RR", 4, Sus, Suspension::kCamberSetup, ePosRR),
      VALUE(478, "Toe Mz stiffness F", 4, Sus, Suspension::kToeStiffnessMoment, ePosF),
      VALUE(479, "Toe Mz stiffness R", 4, Sus, Suspension::kToeStiffnessMoment, ePosR),
      STIFFNESS_FORCE(472, "Toe X stiffness F", Toe, toeStiffnessForce, 0, ePosF),
      STIFFNESS_FORCE(473, "Toe X stiffness R", Toe, toeStiffnessForce, 0, ePosR),
      STIFFNESS_FORCE(474, "Toe Y stiffness F", Toe, toeStiffnessForce, 1, ePosF),
      STIFFNESS_FORCE(475, "Toe Y stiffness R", Toe, toeStiffnessForce, 1, ePosR),
      STIFFNESS_FORCE(476, "Toe Z stiffness F", Toe, toeStiffnessForce, 2, ePosF),
      STIFFNESS_FORCE(477, "Toe Z stiffness R", Toe, toeStiffnessForce, 2, ePosR),
      HELD(481, "Velocity ratio FL", 4, Sus, Suspension::kVelocityRatioFixed, ePosFL),
      HELD(480, "Velocity ratio FC", 4, Sus, Suspension::kVelocityRatioFixed, ePosF),
      HELD(482, "Velocity ratio FR", 4, Sus, Suspension::kVelocityRatioFixed, ePosFR),
      HELD(484, "Velocity ratio RL", 4, Sus, Suspension::kVelocityRatioFixed, ePosRL),
      HELD(483, "Velocity ratio RC", 4, Sus, Suspension::kVelocityRatioFixed, ePosR),
      HELD(485, "Velocity ratio RR", 4, Sus, Suspension::kVelocityRatioFixed, ePosRR),
      VALUE(486, "Vertical installation stiffness FL", 4, Sus, Suspension::kVerticalInstallationRate, ePosFL),
      VALUE(487, "Vertical installation stiffness FR", 4, Sus, Suspension::kVerticalInstallationRate, ePosFR),
      VALUE(488, "Vertical installation stiffness RL", 4, Sus, Suspension::kVerticalInstallationRate, ePosRL),
      VALUE(489, "Vertical installation stiffness RR", 4, Sus, Suspension::kVerticalInstallationRate, ePosRR),
      // Tyres
      MODFILE(501, "TyreSet module file", 5, Tys),
      COMP(510, "Tyre component FL", 5, Tys(m).TyreComponentName(ePosFL), Tys(m).SetTyreComponentName(ePosFL, v)),
      COMP(511, "Tyre component FR", 5, Tys(m).TyreComponentName(ePosFR), Tys(m).SetTyreComponentName(ePosFR, v)),
      COMP(512, "Tyre component RL", 5, Tys(m).TyreComponentName(ePosRL), Tys(m).SetTyreComponentName(ePosRL, v)),
      COMP(513, "Tyre component RR", 5, Tys(m).TyreComponentName(ePosRR), Tys(m).SetTyreComponentName(ePosRR, v)),
      HELD(503, "Axle grip modifier F", 5, Tys, TyreSet::kGripModifierAxle, ePosF),
      HELD(504, "Axle grip modifier R", 5, Tys, TyreSet::kGripModifierAxle, ePosR),
      HELD1(502, "Cornering drag", 5, Tys, TyreSet::kCorneringDragFactor),
      HELD1(505, "Overall grip modifier", 5, Tys, TyreSet::kGripModifierGlobal),
      HELD(506, "Toe in FL", 5, Tys, TyreSet::kToeIn, ePosFL),
      HELD(507, "Toe in FR", 5, Tys, TyreSet::kToeIn, ePosFR),
      HELD(508, "Toe in RL", 5, Tys, TyreSet::kToeIn, ePosRL),
      HELD(509, "Toe in RR", 5, Tys, TyreSet::kToeIn, ePosRR),
      TYRE_HELD(530, "Tyre cornering stiffness modifier FL", ePosFL, Tyre::kSlipAngleModifier),
      TYRE_HELD(531, "Tyre cornering stiffness modifier FR", ePosFR, Tyre::kSlipAngleModifier),
      TYRE_HELD(532, "Tyre cornering stiffness modifier RL", ePosRL, Tyre::kSlipAngleModifier),
      TYRE_HELD(533, "Tyre cornering stiffness modifier RR", ePosRR, Tyre::kSlipAngleModifier),
      TYRE_HELD(534, "Tyre longitudinal slip FL", ePosFL, Tyre::kSlipRatioFixed),
      TYRE_HELD(535, "Tyre longitudinal slip FR", ePosFR, Tyre::kSlipRatioFixed),
      TYRE_HELD(536, "Tyre longitudinal slip RL", ePosRL, Tyre::kSlipRatioFixed),
      TYRE_HELD(537, "Tyre longitudinal slip RR", ePosRR, Tyre::kSlipRatioFixed),
      TYRE_HELD(514, "Tyre loss coefficient FL", ePosFL, Tyre::kFELossCoefficient),
      TYRE_HELD(515, "Tyre loss coefficient FR", ePosFR, Tyre::kFELossCoefficient),
      TYRE_HELD(516, "Tyre loss coefficient RL", ePosRL, Tyre::kFELossCoefficient),
      TYRE_HELD(517, "Tyre loss coefficient RR", ePosRR, Tyre::kFELossCoefficient),
      TYRE_HELD(518, "Tyre shape factor FL", ePosFL, Tyre::kFEShapeFactorFixed),
      TYRE_HELD(519, "Tyre shape factor FR", ePosFR, Tyre::kFEShapeFactorFixed),
      TYRE_HELD(520, "Tyre shape factor RL", ePosRL, Tyre::kFEShapeFactorFixed),
      TYRE_HELD(521, "Tyre shape factor RR", ePosRR, Tyre::kFEShapeFactorFixed),
      TYRE_VALUE(538, "Tyre rate FL", ePosFL, Tyre::kSpringRate),
      TYRE_VALUE(539, "Tyre rate FR", ePosFR, Tyre::kSpringRate),
      TYRE_VALUE(540, "Tyre rate RL", ePosRL, Tyre::kSpringRate),
      TYRE_VALUE(541, "Tyre rate RR", ePosRR, Tyre::kSpringRate),
      TYRE_ROLLING_RADIUS(522, "Tyre rolling radius FL", ePosFL),
      TYRE_ROLLING_RADIUS(523, "Tyre rolling radius FR", ePosFR),
      TYRE_ROLLING_RADIUS(524, "Tyre rolling radius RL", ePosRL),
      TYRE_ROLLING_RADIUS(525, "Tyre rolling radius RR", ePosRR),
      TYRE_HELD(526, "Tyre rolling resistance coefficient FL", ePosFL, Tyre::kRollingResistanceCoeff),
      TYRE_HELD(527, "Tyre rolling resistance coefficient FR", ePosFR, Tyre::kRollingResistanceCoeff),
      TYRE_HELD(528, "Tyre rolling resistance coefficient RL", ePosRL, Tyre::kRollingResistanceCoeff),
      TYRE_HELD(529, "Tyre rolling resistance coefficient RR", ePosRR, Tyre::kRollingResistanceCoeff),
      // Environment
      MODFILE(601, "Environment module file", 6, Env),
      VALUE1(602, "Altitude", 6, Env, Environment::kAltitude),
      VALUE1(603, "Pressure", 6, Env, Environment::kPressure),
      HELD1(604, "Relative Humidity", 6, Env, Environment::kRelativeHumidity),
      VALUE1(605, "Temperature", 6, Env, Environment::kTemperature),
      REAL(606, "Wind Direction", 6, 6, Env(m).WindDirection(), Env(m).SetWindDirection(v)),
      VALUE1(607, "Wind Speed", 6, Env, Environment::kWindSpeed),
      // Track
      MODFILE(701, "Track module file", 7, Trk),
  };
  // Answers the table itself and not a copy. Callers that keep a pointer to a row should bind this
  // result to a reference, since a copied vector would hold its rows at other addresses and free
  // them with the copy.
  return rows;
}

#undef VROW
#undef REAL
#undef MODFILE
#undef COMP
#undef VALUE
#undef VALUE1
#undef HELD
#undef HELD1
#undef ENGINE_VALUE
#undef TYRE_VALUE
#undef TYRE_HELD
#undef STIFFNESS_FORCE
#undef TYRE_ROLLING_RADIUS

// Finds a row by its catalogue number through an index built at first use: 457 gives "Spring rate
// FL", while 131, which no row carries, gives null. Callers must test for null before using the
// row.
const SweepValueRow* SweepValueRowOf(int32_t number) {
  // The lambda is called on the spot, so the index is filled once, as part of initialising the
  // static, and can be const from then on. Its call to SweepValueRows builds the table first if
  // nobody has asked for it yet, and an error raised there leaves the index unbuilt too.
  static const std::unordered_map<int32_t, const SweepValueRow*> byNumber = [] {
    std::unordered_map<int32_t, const SweepValueRow*> map;
    // The loop variable must stay a reference: its address is kept, and with a copy it would point
    // to a local that is gone after each turn. emplace leaves an existing entry alone, so if two
    // rows carried one number the earlier would be found and the later would be reachable only by
    // walking the table.
    for (const SweepValueRow& row : SweepValueRows()) map.emplace(row.number, &row);
    // Handing the map out of the lambda does not disturb its entries, because they point into the
    // table's vector and not into the map.
    return map;
  }();
  // Uses find because the map is const and a lookup must not add anything; operator[] would insert
  // a null entry for an unknown number.
  const auto it = byNumber.find(number);
  // An unknown number is an ordinary answer here and raises nothing, unlike a missing module or
  // declaration. The row stays owned by the table, so the caller must not delete it.
  return it == byNumber.end() ? nullptr : it->second;
}

}  // namespace velmoraui
