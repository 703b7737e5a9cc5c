// Where the editors not yet made of a property form (PropertyForm.h) read and write the scalar values of
// the components they edit: each value by its field key, its units class and its accessors (numbers in
// the units code the editor passes, whole numbers and flags as they are, an index for values kept per
// axle or corner). An editor made of a property form takes its values from the component's own field
// declarations instead.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/UnitsClasses.h"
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
