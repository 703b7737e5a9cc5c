// The one place where the editors read and write the scalar values of the components they edit: each
// value is declared once by its field key, its units class and its accessors (numbers in the units code
// the editor passes, whole numbers and flags as they are, an index for values kept per gear, axle or
// corner). The editors go through these declarations only, never through the accessors themselves.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/UnitsClasses.h"
#include "powertrain/Energy.h"
#include "powertrain/Engine.h"
#include "powertrain/Gearbox.h"
#include "vehicle/Tyre.h"
#include "vehicle/TyreSet.h"

namespace velmoraui::editors::values {

/// A number: got and set in the units code given (ignored for a value without a units class).
template <class C>
struct Number {
  const char* key;
  int32_t unitsClass;  ///< -1: none
  double (*get)(const C&, int32_t index, int32_t units);
  void (*set)(C&, int32_t index, int32_t units, double value);
};
/// A whole number.
template <class C>
struct Whole {
  const char* key;
  int32_t (*get)(const C&, int32_t index);
  void (*set)(C&, int32_t index, int32_t value);
};
/// A flag.
template <class C>
struct Flag {
  const char* key;
  bool (*get)(const C&, int32_t index);
  void (*set)(C&, int32_t index, bool value);
};
/// A text.
template <class C>
struct Text {
  const char* key;
  std::string (*get)(const C&, int32_t index);
  void (*set)(C&, int32_t index, const std::string& value);
};

template <class C>
double Get(const Number<C>& v, const C& c, int32_t units, int32_t index = 0) { return v.get(c, index, units); }
template <class C>
void Set(const Number<C>& v, C& c, int32_t units, double value, int32_t index = 0) { v.set(c, index, units, value); }
template <class C>
int32_t Get(const Whole<C>& v, const C& c, int32_t index = 0) { return v.get(c, index); }
template <class C>
void Set(const Whole<C>& v, C& c, int32_t value, int32_t index = 0) { v.set(c, index, value); }
template <class C>
bool Get(const Flag<C>& v, const C& c, int32_t index = 0) { return v.get(c, index); }
template <class C>
void Set(const Flag<C>& v, C& c, bool value, int32_t index = 0) { v.set(c, index, value); }
template <class C>
std::string Get(const Text<C>& v, const C& c, int32_t index = 0) { return v.get(c, index); }
template <class C>
void Set(const Text<C>& v, C& c, const std::string& value, int32_t index = 0) { v.set(c, index, value); }

// --- Gearbox ---
namespace gearbox {
using velmora::Gearbox;
inline const Whole<Gearbox> ChangeGearCount{"CHANGE GEAR COUNT", [](const Gearbox& g, int32_t) { return g.ChangeGearCount(); },
                                            [](Gearbox& g, int32_t, int32_t v) { g.SetChangeGearCount(v); }};
inline const Whole<Gearbox> TeethIn{"TEETH IN", [](const Gearbox& g, int32_t i) {
  switch (i) {
    case Gearbox::kInputPair: return g.InputGearTeethIn();
    case Gearbox::kTransferPair: return g.TransferTeethIn();
    case Gearbox::kFinalDrivePair: return g.FinalDriveTeethIn();
    default: return g.ChangeGearTeethIn(i);
  }
}, [](Gearbox& g, int32_t i, int32_t v) {
  switch (i) {
    case Gearbox::kInputPair: g.SetInputGearTeethIn(v); break;
    case Gearbox::kTransferPair: g.SetTransferTeethIn(v); break;
    case Gearbox::kFinalDrivePair: g.SetFinalDriveTeethIn(v); break;
    default: g.SetChangeGearTeethIn(i, v);
  }
}};
inline const Whole<Gearbox> TeethOut{"TEETH OUT", [](const Gearbox& g, int32_t i) {
  switch (i) {
    case Gearbox::kInputPair: return g.InputGearTeethOut();
    case Gearbox::kTransferPair: return g.TransferTeethOut();
    case Gearbox::kFinalDrivePair: return g.FinalDriveTeethOut();
    default: return g.ChangeGearTeethOut(i);
  }
}, [](Gearbox& g, int32_t i, int32_t v) {
  switch (i) {
    case Gearbox::kInputPair: g.SetInputGearTeethOut(v); break;
    case Gearbox::kTransferPair: g.SetTransferTeethOut(v); break;
    case Gearbox::kFinalDrivePair: g.SetFinalDriveTeethOut(v); break;
    default: g.SetChangeGearTeethOut(i, v);
  }
}};
inline const Whole<Gearbox> ChangeUpRPM{"CHANGE UP RPM", [](const Gearbox& g, int32_t i) { return g.ChangeUpRPM(i); },
                                        [](Gearbox& g, int32_t i, int32_t v) { g.SetChangeUpRPM(i, v); }};
inline const Whole<Gearbox> ChangeDownRPM{"CHANGE DOWN RPM", [](const Gearbox& g, int32_t i) { return g.ChangeDownRPM(i); },
                                          [](Gearbox& g, int32_t i, int32_t v) { g.SetChangeDownRPM(i, v); }};
inline const Number<Gearbox> ChangeTimes{"CHANGE TIMES", -1,
                                         [](const Gearbox& g, int32_t i, int32_t) { return g.ChangeTimes(i); },
                                         [](Gearbox& g, int32_t i, int32_t, double v) { g.SetChangeTimes(i, v); }};
inline const Number<Gearbox> MechanicalEfficiency{
    "MECHANICAL EFFICIENCY", -1, [](const Gearbox& g, int32_t, int32_t) { return g.MechanicalEfficiency(); },
    [](Gearbox& g, int32_t, int32_t, double v) { g.SetMechanicalEfficiency(v); }};
inline const Number<Gearbox> ChangeDelay{"CHANGE DELAY", -1, [](const Gearbox& g, int32_t, int32_t) { return g.ChangeDelay(); },
                                         [](Gearbox& g, int32_t, int32_t, double v) { g.SetChangeDelay(v); }};
inline const Flag<Gearbox> IsCVT{"IS CVT", [](const Gearbox& g, int32_t) { return g.IsCVT(); },
                                 [](Gearbox& g, int32_t, bool v) { g.SetIsCVT(v); }};
}  // namespace gearbox

// --- Engine ---
namespace engine {
using velmora::Engine;
inline const Whole<Engine> MinRpm{"MIN RPM", [](const Engine& e, int32_t) { return e.MinRpm(); },
                                  [](Engine& e, int32_t, int32_t v) { e.SetMinRpm(v); }};
inline const Whole<Engine> MaxRpm{"MAX RPM", [](const Engine& e, int32_t) { return e.MaxRpm(); },
                                  [](Engine& e, int32_t, int32_t v) { e.SetMaxRpm(v); }};
inline const Number<Engine> InertiaEngine{"INERTIA ENGINE", velmora::eUCRotationalInertia,
                                          [](const Engine& e, int32_t, int32_t u) { return e.InertiaEngine(u); },
                                          [](Engine& e, int32_t, int32_t u, double v) { e.SetInertiaEngine(u, v); }};
inline const Number<Engine> AirboxEfficiency{"AIRBOX EFFICIENCY", -1,
                                             [](const Engine& e, int32_t, int32_t) { return e.AirboxEfficiency(); },
                                             [](Engine& e, int32_t, int32_t, double v) { e.SetAirboxEfficiency(v); }};
inline const Number<Engine> OutputModifier{"OUTPUT MODIFIER", -1,
                                           [](const Engine& e, int32_t, int32_t) { return e.OutputModifier(); },
                                           [](Engine& e, int32_t, int32_t, double v) { e.SetOutputModifier(v); }};
inline const Flag<Engine> NoEnvCompensation{"NO ENV COMPENSATION", [](const Engine& e, int32_t) { return e.NoEnvCompensation(); },
                                            [](Engine& e, int32_t, bool v) { e.SetNoEnvCompensation(v); }};
}  // namespace engine

// --- Energy ---
namespace energy {
using velmora::Energy;
#define VELMORA_ENERGY_PLAIN(name, key)                                                              \
  inline const Number<Energy> name{key, -1, [](const Energy& e, int32_t, int32_t) { return e.name(); }, \
                                   [](Energy& e, int32_t, int32_t, double v) { e.Set##name(v); }}
#define VELMORA_ENERGY_UNITS(name, key, cls)                                                          \
  inline const Number<Energy> name{key, cls, [](const Energy& e, int32_t, int32_t u) { return e.name(u); }, \
                                   [](Energy& e, int32_t, int32_t u, double v) { e.Set##name(u, v); }}
#define VELMORA_ENERGY_FLAG(name, key)                                                              \
  inline const Flag<Energy> name{key, [](const Energy& e, int32_t) { return e.name(); }, \
                                 [](Energy& e, int32_t, bool v) { e.Set##name(v); }}
VELMORA_ENERGY_UNITS(BoostTorqueMax, "BOOST TORQUE MAX", velmora::eUCTorque);
VELMORA_ENERGY_UNITS(BoostPowerMax, "BOOST POWER MAX", velmora::eUCPower);
inline const Whole<Energy> BoostActivations{"BOOST ACTIVATIONS", [](const Energy& e, int32_t) { return e.BoostActivations(); },
                                            [](Energy& e, int32_t, int32_t v) { e.SetBoostActivations(v); }};
VELMORA_ENERGY_PLAIN(BoostDuration, "BOOST DURATION");
VELMORA_ENERGY_PLAIN(BoostSecondsMax, "BOOST SECONDS MAX");
VELMORA_ENERGY_PLAIN(BoostInterval, "BOOST INTERVAL");
VELMORA_ENERGY_PLAIN(IndependentOverallGearRatio, "INDEPENDENT OVERALL GEAR RATIO");
VELMORA_ENERGY_PLAIN(IndependentPowerDeliveryTorqueSplit, "INDEPENDENT POWER DELIVERY TORQUE SPLIT");
VELMORA_ENERGY_FLAG(BoostDurationCanSplit, "BOOST DURATION CAN SPLIT");
VELMORA_ENERGY_FLAG(BoostActivationCanWait, "BOOST ACTIVATION CAN WAIT");
VELMORA_ENERGY_FLAG(CancelBoostWhenGripLimited, "CANCEL BOOST WHEN GRIP LIMITED");
VELMORA_ENERGY_FLAG(UseBrakeRecoveryModel, "USE BRAKE RECOVERY MODEL");
inline const Flag<Energy> UseAxleRecovery{"USE AXLE RECOVERY", [](const Energy& e, int32_t i) { return e.UseAxleRecovery(i); },
                                          [](Energy& e, int32_t i, bool v) { e.SetUseAxleRecovery(i, v); }};
VELMORA_ENERGY_FLAG(CancelRegenWhenBraking, "CANCEL REGEN WHEN BRAKING");
inline const Whole<Energy> MotorMaxRpm{"MOTOR MAX RPM", [](const Energy& e, int32_t) { return e.MotorMaxRpm(); },
                                       [](Energy& e, int32_t, int32_t v) { e.SetMotorMaxRpm(v); }};
VELMORA_ENERGY_UNITS(MotorInertia, "MOTOR INERTIA", velmora::eUCRotationalInertia);
VELMORA_ENERGY_FLAG(UseMotorWhenPowerLimited, "USE MOTOR WHEN POWER LIMITED");
VELMORA_ENERGY_PLAIN(StoredChargeInitial, "STORED CHARGE INITIAL");
VELMORA_ENERGY_UNITS(StoredEnergyMax, "STORED ENERGY MAX", velmora::eUCEnergy);
VELMORA_ENERGY_PLAIN(StoredChargeMin, "STORED CHARGE MIN");
VELMORA_ENERGY_PLAIN(StoredChargeMax, "STORED CHARGE MAX");
VELMORA_ENERGY_FLAG(UseBatteryModel, "USE BATTERY MODEL");
VELMORA_ENERGY_PLAIN(FixedChargeEfficiency, "FIXED CHARGE EFFICIENCY");
VELMORA_ENERGY_PLAIN(FixedDischargeEfficiency, "FIXED DISCHARGE EFFICIENCY");
VELMORA_ENERGY_PLAIN(BatteryInternalResistance, "BATTERY INTERNAL RESISTANCE");
#undef VELMORA_ENERGY_PLAIN
#undef VELMORA_ENERGY_UNITS
#undef VELMORA_ENERGY_FLAG
}  // namespace energy

// --- Tyre ---
namespace tyre {
using velmora::Tyre;
#define VELMORA_TYRE_PLAIN(name, key)                                                                \
  inline const Number<Tyre> name{key, -1, [](const Tyre& t, int32_t, int32_t) { return t.name(); }, \
                                 [](Tyre& t, int32_t, int32_t, double v) { t.Set##name(v); }}
#define VELMORA_TYRE_FLAG(name, key)                                                          \
  inline const Flag<Tyre> name{key, [](const Tyre& t, int32_t) { return t.name(); }, \
                               [](Tyre& t, int32_t, bool v) { t.Set##name(v); }}
VELMORA_TYRE_PLAIN(SlipRatioFixed, "SLIP RATIO FIXED");
VELMORA_TYRE_PLAIN(RollingResistanceCoeff, "ROLLING RESISTANCE COEFF");
VELMORA_TYRE_PLAIN(FELossCoefficient, "FE LOSS COEFFICIENT");
VELMORA_TYRE_PLAIN(SlipAngleModifier, "SLIP ANGLE MODIFIER");
VELMORA_TYRE_PLAIN(FEShapeFactorFixed, "FE SHAPE FACTOR FIXED");
inline const Number<Tyre> SpringRate{"SPRING RATE", velmora::eUCSpringRate,
                                     [](const Tyre& t, int32_t, int32_t u) { return t.SpringRate(u); },
                                     [](Tyre& t, int32_t, int32_t u, double v) { t.SetSpringRate(v, u); }};
inline const Number<Tyre> RollingRadius{"ROLLING RADIUS", velmora::eUCDisplacement,
                                        [](const Tyre& t, int32_t, int32_t u) { return t.RollingRadius(u); },
                                        [](Tyre& t, int32_t, int32_t u, double v) { t.SetRollingRadius(v, u); }};
VELMORA_TYRE_FLAG(IsFixedFEShapeFactor, "IS FIXED FE SHAPE FACTOR");
VELMORA_TYRE_FLAG(IsFixedSpringRate, "IS FIXED SPRING RATE");
VELMORA_TYRE_FLAG(IsFixedRollingRadius, "IS FIXED ROLLING RADIUS");
inline const Text<Tyre> LoadedRadiusComponentName{
    "LOADED RADIUS COMPONENT NAME", [](const Tyre& t, int32_t) { return t.LoadedRadiusComponentName(); },
    [](Tyre& t, int32_t, const std::string& v) { t.SetLoadedRadiusComponentName(v); }};
#undef VELMORA_TYRE_PLAIN
#undef VELMORA_TYRE_FLAG
}  // namespace tyre

// --- TyreSet ---
namespace tyreset {
using velmora::TyreSet;
inline const Number<TyreSet> CorneringDragFactor{
    "CORNERING DRAG FACTOR", -1, [](const TyreSet& s, int32_t, int32_t) { return s.CorneringDragFactor(); },
    [](TyreSet& s, int32_t, int32_t, double v) { s.SetCorneringDragFactor(v); }};
inline const Number<TyreSet> GripModifierGlobal{
    "GRIP MODIFIER GLOBAL", -1, [](const TyreSet& s, int32_t, int32_t) { return s.GripModifierGlobal(); },
    [](TyreSet& s, int32_t, int32_t, double v) { s.SetGripModifierGlobal(v); }};
inline const Number<TyreSet> GripModifierAxle{
    "GRIP MODIFIER AXLE", -1, [](const TyreSet& s, int32_t i, int32_t) { return s.GripModifierAxle(i); },
    [](TyreSet& s, int32_t i, int32_t, double v) { s.SetGripModifierAxle(i, v); }};
inline const Number<TyreSet> ToeIn{"TOE IN", -1, [](const TyreSet& s, int32_t i, int32_t) { return s.ToeIn(i); },
                                   [](TyreSet& s, int32_t i, int32_t, double v) { s.SetToeIn(i, v); }};
inline const Text<TyreSet> TyreComponentName{
    "TYRE COMPONENT NAME", [](const TyreSet& s, int32_t i) { return s.TyreComponentName(i); },
    [](TyreSet& s, int32_t i, const std::string& v) { s.SetTyreComponentName(i, v); }};
}  // namespace tyreset

}  // namespace velmoraui::editors::values
