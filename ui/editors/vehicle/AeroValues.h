// The aero module's values as the aero editor reads and writes them, declared once in the manner of
// editors/framework/ComponentValues.h: the field key of the aero file and the accessors. None of them takes a units argument
// (coefficients, factors and offsets are plain numbers, the balance in percent, the reference area in
// square metres and the wing angle in degrees).
#pragma once

#include <string>

#include "editors/framework/ComponentValues.h"
#include "vehicle/Aero.h"

namespace velmoraui::editors::values::aero {

using velmora::Aero;

#define VELMORA_AERO_PLAIN(name, key)                                                              \
  inline const Number<Aero> name{key, -1, [](const Aero& a, int32_t, int32_t) { return a.name(); }, \
                                 [](Aero& a, int32_t, int32_t, double v) { a.Set##name(v); }}
VELMORA_AERO_PLAIN(RefArea, "REFAREA");
VELMORA_AERO_PLAIN(FixedCz, "CL");
VELMORA_AERO_PLAIN(FixedCx, "CD");
VELMORA_AERO_PLAIN(FixedBalance, "PCF");
VELMORA_AERO_PLAIN(WTOffsetCzf, "CLF WT OFFSET");
VELMORA_AERO_PLAIN(WTOffsetCzr, "CLR WT OFFSET");
VELMORA_AERO_PLAIN(WTOffsetCx, "CD WT OFFSET");
VELMORA_AERO_PLAIN(DownforceModifier, "CL MOD");
VELMORA_AERO_PLAIN(DownforceModifierFront, "CLF MOD");
VELMORA_AERO_PLAIN(DownforceModifierRear, "CLR MOD");
VELMORA_AERO_PLAIN(DragModifier, "CD MOD");
VELMORA_AERO_PLAIN(FrontWingAngle, "FW ANGLE");
#undef VELMORA_AERO_PLAIN
inline const Flag<Aero> IsFixedAero{"FIXEDAERO", [](const Aero& a, int32_t) { return a.IsFixedAero(); },
                                    [](Aero& a, int32_t, bool v) { a.SetIsFixedAero(v); }};
inline const Text<Aero> AeroVariableComponentName{
    "AEROMAP", [](const Aero& a, int32_t) { return a.AeroVariableComponentName(); },
    [](Aero& a, int32_t, const std::string& v) { a.SetAeroVariableComponentName(v); }};
inline const Text<Aero> AeroTrimSetComponentName{
    "TRIM FILE", [](const Aero& a, int32_t) { return a.AeroTrimSetComponentName(); },
    [](Aero& a, int32_t, const std::string& v) { a.SetAeroTrimSetComponentName(v); }};

}  // namespace velmoraui::editors::values::aero
