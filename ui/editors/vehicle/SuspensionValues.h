// The suspension values the suspension editor shows, declared once each in the manner of
// editors/framework/ComponentValues.h: a name for messages, the units class and the accessors, the
// position (or, for the compliance stiffnesses, the box index 4 × (axle − 1) + axis) as the index.
#pragma once

#include <string>

#include "editors/framework/ComponentValues.h"
#include "suspension/Suspension.h"

namespace velmoraui::editors::values::suspension {

using velmora::Suspension;

// Describes each suspension value as a constant object that carries a message key, a units class
// and two lambdas, so a caller can read and write it through the object without naming its
// accessors. The macros differ in whether the accessors take an index, a unit, both or neither,
// and they are undefined again at the end. A value's name must match its accessors, since the
// getter is called by that name and the setter by it with Set in front. The setter lambdas receive
// the unit before the value, but pass the value first.
#define VELMORA_SUSPENSION_AT(name, key, cls)                                                                 \
  inline const Number<Suspension> name{key, cls,                                                              \
                                       [](const Suspension& s, int32_t i, int32_t u) { return s.name(i, u); }, \
                                       [](Suspension& s, int32_t i, int32_t u, double v) { s.Set##name(i, v, u); }}
// For accessors that take a position but no unit: the units class is -1, and the unit a caller
// passes is ignored, so the number goes through as it is.
#define VELMORA_SUSPENSION_PLAIN_AT(name, key)                                                            \
  inline const Number<Suspension> name{key, -1, [](const Suspension& s, int32_t i, int32_t) { return s.name(i); }, \
                                       [](Suspension& s, int32_t i, int32_t, double v) { s.Set##name(i, v); }}
// For a value held once for the whole suspension: index and unit are both ignored, so every index
// reads and writes the same number.
#define VELMORA_SUSPENSION_PLAIN(name, key)                                                              \
  inline const Number<Suspension> name{key, -1, [](const Suspension& s, int32_t, int32_t) { return s.name(); }, \
                                       [](Suspension& s, int32_t, int32_t, double v) { s.Set##name(v); }}
// The std::string around the getter makes the lambda return a string by value, whichever string
// type the accessor returns.
#define VELMORA_SUSPENSION_NAME_AT(name, key)                                                                  \
  inline const Text<Suspension> name{key, [](const Suspension& s, int32_t i) { return std::string(s.name(i)); }, \
                                     [](Suspension& s, int32_t i, const std::string& v) { s.Set##name(i, v); }}

// As an example, this one reads with s.BumpTravel(i, u) and writes with s.SetBumpTravel(i, v, u).
VELMORA_SUSPENSION_AT(BumpTravel, "BUMP TRAVEL", velmora::eUCDisplacement);
VELMORA_SUSPENSION_AT(DroopTravel, "DROOP TRAVEL", velmora::eUCDisplacement);
VELMORA_SUSPENSION_AT(SpringRate, "SPRING RATE", velmora::eUCSpringRate);
VELMORA_SUSPENSION_AT(VerticalInstallationRate, "VERTICAL INSTALLATION RATE", velmora::eUCSpringRate);
VELMORA_SUSPENSION_AT(DamperPreload, "DAMPER PRELOAD", velmora::eUCForce);
VELMORA_SUSPENSION_AT(SpringPreload, "SPRING PRELOAD", velmora::eUCForce);
VELMORA_SUSPENSION_AT(RideHeightSetup, "RIDE HEIGHT SETUP", velmora::eUCDisplacement);
VELMORA_SUSPENSION_AT(StrutLengthSetup, "STRUT LENGTH SETUP", velmora::eUCDisplacement);
VELMORA_SUSPENSION_AT(ARBTorsionalRate, "ARB TORSIONAL RATE", velmora::eUCTorsionalSpringRate);
/// Degrees per unit of the displacement class given.
VELMORA_SUSPENSION_AT(ARBRatio, "ARB RATIO", velmora::eUCDisplacement);
VELMORA_SUSPENSION_AT(DroopGapCentre, "DROOP GAP CENTRE", velmora::eUCDisplacement);
VELMORA_SUSPENSION_AT(RollCentreHeightRef, "ROLL CENTRE HEIGHT REF", velmora::eUCDisplacement);
// From here the accessors take no unit, so a value that needs conversion does not belong in this
// group.
VELMORA_SUSPENSION_PLAIN_AT(VelocityRatioFixed, "VELOCITY RATIO FIXED");
VELMORA_SUSPENSION_PLAIN_AT(CamberSetup, "CAMBER SETUP");
// The four anti values have no position either; an index passed with them has no effect.
VELMORA_SUSPENSION_PLAIN(AntiDiveFixed, "ANTI DIVE FIXED");
VELMORA_SUSPENSION_PLAIN(AntiLiftFixed, "ANTI LIFT FIXED");
VELMORA_SUSPENSION_PLAIN(AntiRiseFixed, "ANTI RISE FIXED");
VELMORA_SUSPENSION_PLAIN(AntiSquatFixed, "ANTI SQUAT FIXED");
/// Degrees per unit of the displacement class given.
inline const Number<Suspension> RackRatio{"RACK RATIO", velmora::eUCDisplacement,
                                          [](const Suspension& s, int32_t, int32_t u) { return s.RackRatio(u); },
                                          [](Suspension& s, int32_t, int32_t u, double v) { s.SetRackRatio(v, u); }};

/// The compliance box index k = 4 × (axle − 1) + axis: axes 0 to 2 are the forces, 3 the moment (axis 5).
constexpr int32_t ComplianceAxle(int32_t k) { return k / 4 + 1; }
// For k = 6 the axle is 6 / 4 + 1 = 2 and the axis 6 % 4 = 2; for k = 7 the axle is again 2, but
// the remainder 3 becomes axis 5. k must not be negative, because division and remainder round
// towards zero and would give a wrong axle and a negative axis.
constexpr int32_t ComplianceAxis(int32_t k) { return k % 4 == 3 ? 5 : k % 4; }
// Tells which of the paired values below an index belongs to: k = 3 and 7 are moments, k = 0 to 2
// and 4 to 6 forces.
constexpr bool ComplianceIsMoment(int32_t k) { return k % 4 == 3; }
// Here the index is the box index k, not a position. It is split into axis and axle before the
// call, and the accessors take the axis first.
#define VELMORA_SUSPENSION_COMPLIANCE(name, key, cls)                                                              \
  inline const Number<Suspension> name{                                                                            \
      key, cls,                                                                                                    \
      [](const Suspension& s, int32_t k, int32_t u) { return s.name(ComplianceAxis(k), ComplianceAxle(k), u); }, \
      [](Suspension& s, int32_t k, int32_t u, double v) { s.Set##name(ComplianceAxis(k), ComplianceAxle(k), v, u); }}
// Force and moment stiffnesses are separate values because their units classes differ. Both split
// k in the same way, so the caller picks the one that fits the index.
VELMORA_SUSPENSION_COMPLIANCE(CamberStiffnessForce, "CAMBER STIFFNESS FORCE", velmora::eUCAngularSpringRate);
VELMORA_SUSPENSION_COMPLIANCE(CamberStiffnessMoment, "CAMBER STIFFNESS MOMENT", velmora::eUCTorsionalSpringRate);
VELMORA_SUSPENSION_COMPLIANCE(ToeStiffnessForce, "TOE STIFFNESS FORCE", velmora::eUCAngularSpringRate);
VELMORA_SUSPENSION_COMPLIANCE(ToeStiffnessMoment, "TOE STIFFNESS MOMENT", velmora::eUCTorsionalSpringRate);

VELMORA_SUSPENSION_NAME_AT(SpringName, "SPRING NAME");
VELMORA_SUSPENSION_NAME_AT(ARBName, "ARB NAME");
VELMORA_SUSPENSION_NAME_AT(BumpRubberComponentName, "BUMP RUBBER COMPONENT NAME");
VELMORA_SUSPENSION_NAME_AT(SuspVariableComponentName, "SUSP VARIABLE COMPONENT NAME");
// Written out because its accessors take no index, which the name macro would pass on.
inline const Text<Suspension> SuspInventoryComponentName{
    "SUSP INVENTORY COMPONENT NAME", [](const Suspension& s, int32_t) { return s.SuspInventoryComponentName(); },
    [](Suspension& s, int32_t, const std::string& v) { s.SetSuspInventoryComponentName(v); }};
// The only flag among these values; like the component name above, it belongs to the whole
// suspension and ignores the index.
inline const Flag<Suspension> IsFixedCharacteristics{
    "IS FIXED CHARACTERISTICS", [](const Suspension& s, int32_t) { return s.IsFixedCharacteristics(); },
    [](Suspension& s, int32_t, bool v) { s.SetIsFixedCharacteristics(v); }};

#undef VELMORA_SUSPENSION_AT
#undef VELMORA_SUSPENSION_PLAIN_AT
#undef VELMORA_SUSPENSION_PLAIN
#undef VELMORA_SUSPENSION_NAME_AT
#undef VELMORA_SUSPENSION_COMPLIANCE

}  // namespace velmoraui::editors::values::suspension
