// The catalogue's rows with their module access. Each row reads and writes its member through today's
// public accessors of the modules; the refresh that follows a write is the catalogue's (SweepParams.cpp).
#include "sweeps/core/SweepValueTable.h"

#include <algorithm>
#include <unordered_map>

#include "event/SimEvent.h"
#include "foundation/Positions.h"
#include "platform/Error.h"
#include "powertrain/Engine.h"
#include "powertrain/Gearbox.h"
#include "suspension/Suspension.h"
#include "track/Environment.h"
#include "track/Track.h"
#include "vehicle/Aero.h"
#include "vehicle/Chassis.h"
#include "vehicle/Tyre.h"
#include "vehicle/TyreSet.h"

namespace velmoraui {
namespace {

using namespace velmora;

template <class T>
T& Need(T* module, const char* name) {
  if (module == nullptr) platform::Raise(91, "CSweepParam.Value", std::string("No ") + name + " module is loaded");
  return *module;
}
Aero& Aer(const ModuleRefs& m) { return Need(m.aero, "aero"); }
Chassis& Cha(const ModuleRefs& m) { return Need(m.chassis, "chassis"); }
velmora::Engine& Eng(const ModuleRefs& m) { return Need(m.engine, "engine"); }
Gearbox& Gbx(const ModuleRefs& m) { return Need(m.gearbox, "gearbox"); }
Suspension& Sus(const ModuleRefs& m) { return Need(m.suspension, "suspension"); }
TyreSet& Tys(const ModuleRefs& m) { return Need(m.tyreSet, "tyre set"); }
Environment& Env(const ModuleRefs& m) { return Need(m.environment, "environment"); }
velmora::Track& Trk(const ModuleRefs& m) { return Need(m.track, "track"); }
Tyre& Tyr(const ModuleRefs& m, int32_t position) { return Tys(m).Tyres(position); }

/// Reads a module file into the module; a read that answers false raises, naming the file.
void ReadModule(DataComponent& module, const std::string& path) {
  if (!module.DataRead(path))
    platform::Raise(platform::err::kPathFileAccessError, std::string(module.Name()) + ".DataRead",
                    "The file \"" + path + "\" was not read");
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
#define REAL(num, name, grp, units, getExpr, setStmt) VROW(num, name, grp, 1, units, false, getExpr, setStmt)
#define PCT(num, name, grp, getExpr, setStmt) VROW(num, name, grp, 1, 4, true, getExpr, setStmt)
#define WHOLE(num, name, grp, getExpr, setStmt) VROW(num, name, grp, 2, 0, false, getExpr, setStmt)
#define MODFILE(num, name, grp, mod)                                                                \
  SweepValueRow {                                                                                   \
    num, name, grp, 3, 0, false, nullptr, nullptr,                                                  \
        [](const ModuleRefs& m) -> std::string { return mod(m).Filepath(); },                        \
        [](const ModuleRefs& m, const std::string& v) { ReadModule(mod(m), v); }                     \
  }
#define COMP(num, name, grp, getExpr, setStmt)                                                      \
  SweepValueRow {                                                                                   \
    num, name, grp, 4, 0, false, nullptr, nullptr,                                                  \
        [](const ModuleRefs& m) -> std::string { return getExpr; },                                  \
        [](const ModuleRefs& m, const std::string& v) { setStmt; }                                   \
  }

const std::vector<SweepValueRow>& SweepValueRows() {
  static const std::vector<SweepValueRow> rows = {
      // Aero
      MODFILE(1, "Aero module file", 0, Aer),
      COMP(2, "Aero Trim component", 0, Aer(m).AeroTrimSetComponentName(), Aer(m).SetAeroTrimSetComponentName(v)),
      COMP(3, "Variable aero component", 0, Aer(m).AeroVariableComponentName(),
           Aer(m).SetAeroVariableComponentName(v)),
      PCT(4, "Downforce modifier overall", 0, Aer(m).DownforceModifier(), Aer(m).SetDownforceModifier(v)),
      PCT(5, "Downforce modifier front", 0, Aer(m).DownforceModifierFront(), Aer(m).SetDownforceModifierFront(v)),
      PCT(6, "Downforce modifier rear", 0, Aer(m).DownforceModifierRear(), Aer(m).SetDownforceModifierRear(v)),
      PCT(7, "Drag modifier", 0, Aer(m).DragModifier(), Aer(m).SetDragModifier(v)),
      REAL(8, "Fixed aero %F", 0, 4, Aer(m).FixedBalance(), Aer(m).SetFixedBalance(v)),
      REAL(9, "Fixed aero Cx", 0, 0, Aer(m).FixedCx(), Aer(m).SetFixedCx(v)),
      REAL(10, "Fixed aero Cz", 0, 0, Aer(m).FixedCz(), Aer(m).SetFixedCz(v)),
      REAL(11, "Front wing angle", 0, 6, Aer(m).FrontWingAngle(), Aer(m).SetFrontWingAngle(v)),
      REAL(12, "Wind tunnel offset Cx", 0, 0, Aer(m).WTOffsetCx(), Aer(m).SetWTOffsetCx(v)),
      REAL(13, "Wind tunnel offset Czf", 0, 0, Aer(m).WTOffsetCzf(), Aer(m).SetWTOffsetCzf(v)),
      REAL(14, "Wind tunnel offset Czr", 0, 0, Aer(m).WTOffsetCzr(), Aer(m).SetWTOffsetCzr(v)),
      // Chassis
      MODFILE(101, "Chassis module file", 1, Cha),
      REAL(102, "Axle rotational inertia F", 1, 19, Cha(m).AxleInertia(ePosF, u), Cha(m).SetAxleInertia(ePosF, v, u)),
      REAL(103, "Axle rotational inertia R", 1, 19, Cha(m).AxleInertia(ePosR, u), Cha(m).SetAxleInertia(ePosR, v, u)),
      REAL(118, "Total mass (Setup) FL", 1, 15, Cha(m).TotalMassSetup(ePosFL, u), Cha(m).SetTotalMassSetup(ePosFL, v, u)),
      REAL(119, "Total mass (Setup) FR", 1, 15, Cha(m).TotalMassSetup(ePosFR, u), Cha(m).SetTotalMassSetup(ePosFR, v, u)),
      REAL(120, "Total mass (Setup) RL", 1, 15, Cha(m).TotalMassSetup(ePosRL, u), Cha(m).SetTotalMassSetup(ePosRL, v, u)),
      REAL(121, "Total mass (Setup) RR", 1, 15, Cha(m).TotalMassSetup(ePosRR, u), Cha(m).SetTotalMassSetup(ePosRR, v, u)),
      REAL(128, "Unsprung mass (Setup) FL", 1, 15, Cha(m).UnsprungMassSetup(ePosFL, u),
           Cha(m).SetUnsprungMassSetup(ePosFL, v, u)),
      REAL(129, "Unsprung mass (Setup) RL", 1, 15, Cha(m).UnsprungMassSetup(ePosRL, u),
           Cha(m).SetUnsprungMassSetup(ePosRL, v, u)),
      REAL(109, "Fuel density", 1, 15, Cha(m).FuelDensity(u), Cha(m).SetFuelDensity(v, u)),
      PCT(110, "% front fuel CG", 1, Cha(m).FuelMassPropFront(), Cha(m).SetFuelMassPropFront(v)),
      REAL(111, "Fuel vol offset (Grid-Setup)", 1, 0, Cha(m).FuelVolumeDelta(), Cha(m).SetFuelVolumeDelta(v)),
      REAL(112, "Setup wheel radius F", 1, 8, Cha(m).SetupWheelRadius(ePosF, u), Cha(m).SetSetupWheelRadius(ePosF, v, u)),
      REAL(113, "Setup wheel radius R", 1, 8, Cha(m).SetupWheelRadius(ePosR, u), Cha(m).SetSetupWheelRadius(ePosR, v, u)),
      REAL(115, "Sprung mass offset (Grid-Setup) F", 1, 15, Cha(m).SprungMassDelta(ePosF, u),
           Cha(m).SetSprungMassDelta(ePosF, v, u)),
      REAL(116, "Sprung mass offset (Grid-Setup) R", 1, 15, Cha(m).SprungMassDelta(ePosR, u),
           Cha(m).SetSprungMassDelta(ePosR, v, u)),
      REAL(126, "Unsprung mass offset (Grid-Setup) F", 1, 15, Cha(m).UnsprungMassDelta(ePosFL, u),
           Cha(m).SetUnsprungMassDelta(ePosFL, v, u)),
      REAL(127, "Unsprung mass offset (Grid-Setup) R", 1, 15, Cha(m).UnsprungMassDelta(ePosRL, u),
           Cha(m).SetUnsprungMassDelta(ePosRL, v, u)),
      REAL(114, "Sprung CG height", 1, 8, Cha(m).SprungMassCGHeightRef(u), Cha(m).SetSprungMassCGHeightRef(v, u)),
      REAL(122, "Track F", 1, 8, Cha(m).Track(ePosF, u), Cha(m).SetTrack(ePosF, v, u)),
      REAL(123, "Track R", 1, 8, Cha(m).Track(ePosR, u), Cha(m).SetTrack(ePosR, v, u)),
      REAL(124, "Unsprung CG height F", 1, 8, Cha(m).UnsprungMassCGHeight(ePosF, u),
           Cha(m).SetUnsprungMassCGHeight(ePosF, v, u)),
      REAL(125, "Unsprung CG height R", 1, 8, Cha(m).UnsprungMassCGHeight(ePosR, u),
           Cha(m).SetUnsprungMassCGHeight(ePosR, v, u)),
      REAL(130, "Wheelbase", 1, 8, Cha(m).Wheelbase(u), Cha(m).SetWheelbase(v, u)),
      PCT(105, "Min throttle under braking", 1, Cha(m).BrakingMinThrottle(), Cha(m).SetBrakingMinThrottle(v)),
      PCT(117, "Throttle roll on rate", 1, Cha(m).ThrottleRollOnRate(), Cha(m).SetThrottleRollOnRate(v)),
      PCT(106, "% front braking", 1, Cha(m).BrakingPropFront(), Cha(m).SetBrakingPropFront(v)),
      REAL(104, "Max brake authority", 1, 14, Cha(m).BrakingAuthorityMax(u), Cha(m).SetBrakingAuthorityMax(v, u)),
      REAL(107, "Brake roll off rate", 1, 14, Cha(m).BrakingRollOffRate(u), Cha(m).SetBrakingRollOffRate(v, u)),
      PCT(108, "% front torque proportion", 1, Cha(m).CentreDiffTorqueSplitFixed(),
          Cha(m).SetCentreDiffTorqueSplitFixed(v)),
      // Engine
      MODFILE(201, "Engine module file", 2, Eng),
      PCT(202, "Airbox efficiency", 2, Eng(m).AirboxEfficiency(), Eng(m).SetAirboxEfficiency(v)),
      PCT(206, "Engine output modifier", 2, Eng(m).OutputModifier(), Eng(m).SetOutputModifier(v)),
      REAL(203, "Engine rotational inertia", 2, 19, Eng(m).InertiaEngine(u), Eng(m).SetInertiaEngine(u, v)),
      WHOLE(205, "Min rpm", 2, Eng(m).MinRpm(), Eng(m).SetMinRpm(static_cast<int32_t>(v))),
      WHOLE(204, "Max rpm", 2, Eng(m).MaxRpm(), Eng(m).SetMaxRpm(static_cast<int32_t>(v))),
      // Gearbox
      MODFILE(301, "Gearbox module file", 3, Gbx),
      PCT(303, "Mechanical efficiency", 3, Gbx(m).MechanicalEfficiency(), Gbx(m).SetMechanicalEfficiency(v)),
      REAL(302, "Min time in gear", 3, 23, Gbx(m).ChangeDelay(), Gbx(m).SetChangeDelay(v)),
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
      REAL(402, "Anti-dive angle", 4, 6, Sus(m).AntiDiveFixed(), Sus(m).SetAntiDiveFixed(v)),
      REAL(403, "Anti-life angle", 4, 6, Sus(m).AntiLiftFixed(), Sus(m).SetAntiLiftFixed(v)),
      REAL(404, "Anti-rise angle", 4, 6, Sus(m).AntiRiseFixed(), Sus(m).SetAntiRiseFixed(v)),
      REAL(405, "Anti-squat angle", 4, 6, Sus(m).AntiSquatFixed(), Sus(m).SetAntiSquatFixed(v)),
      REAL(408, "ARB rate F", 4, 25, Sus(m).ARBTorsionalRate(ePosF, u), Sus(m).SetARBTorsionalRate(ePosF, v, u)),
      REAL(409, "ARB rate R", 4, 25, Sus(m).ARBTorsionalRate(ePosR, u), Sus(m).SetARBTorsionalRate(ePosR, v, u)),
      REAL(406, "ARB ratio F", 4, 8, Sus(m).ARBRatio(ePosF, u), Sus(m).SetARBRatio(ePosF, v, u)),
      REAL(407, "ARB ratio R", 4, 8, Sus(m).ARBRatio(ePosR, u), Sus(m).SetARBRatio(ePosR, v, u)),
      REAL(432, "Camber Mz stiffness F", 4, 25, Sus(m).CamberStiffnessMoment(5, ePosF, u), Sus(m).SetCamberStiffnessMoment(5, ePosF, v, u)),
      REAL(433, "Camber Mz stiffness R", 4, 25, Sus(m).CamberStiffnessMoment(5, ePosR, u), Sus(m).SetCamberStiffnessMoment(5, ePosR, v, u)),
      REAL(426, "Camber X stiffness F", 4, 7, Sus(m).CamberStiffnessForce(0, ePosF, u), Sus(m).SetCamberStiffnessForce(0, ePosF, v, u)),
      REAL(427, "Camber X stiffness R", 4, 7, Sus(m).CamberStiffnessForce(0, ePosR, u), Sus(m).SetCamberStiffnessForce(0, ePosR, v, u)),
      REAL(428, "Camber Y stiffness F", 4, 7, Sus(m).CamberStiffnessForce(1, ePosF, u), Sus(m).SetCamberStiffnessForce(1, ePosF, v, u)),
      REAL(429, "Camber Y stiffness R", 4, 7, Sus(m).CamberStiffnessForce(1, ePosR, u), Sus(m).SetCamberStiffnessForce(1, ePosR, v, u)),
      REAL(430, "Camber Z stiffness F", 4, 7, Sus(m).CamberStiffnessForce(2, ePosF, u), Sus(m).SetCamberStiffnessForce(2, ePosF, v, u)),
      REAL(431, "Camber Z stiffness R", 4, 7, Sus(m).CamberStiffnessForce(2, ePosR, u), Sus(m).SetCamberStiffnessForce(2, ePosR, v, u)),
      REAL(434, "Damper preload FL", 4, 14, Sus(m).DamperPreload(ePosFL, u), Sus(m).SetDamperPreload(ePosFL, v, u)),
      REAL(435, "Damper preload FR", 4, 14, Sus(m).DamperPreload(ePosFR, u), Sus(m).SetDamperPreload(ePosFR, v, u)),
      REAL(436, "Damper preload RL", 4, 14, Sus(m).DamperPreload(ePosRL, u), Sus(m).SetDamperPreload(ePosRL, v, u)),
      REAL(437, "Damper preload RR", 4, 14, Sus(m).DamperPreload(ePosRR, u), Sus(m).SetDamperPreload(ePosRR, v, u)),
      REAL(438, "Droop gap centre F", 4, 8, Sus(m).DroopGapCentre(ePosF, u), Sus(m).SetDroopGapCentre(ePosF, v, u)),
      REAL(439, "Droop gap centre R", 4, 8, Sus(m).DroopGapCentre(ePosR, u), Sus(m).SetDroopGapCentre(ePosR, v, u)),
      REAL(417, "Max strut bump FL", 4, 8, Sus(m).BumpTravel(ePosFL, u), Sus(m).SetBumpTravel(ePosFL, v, u)),
      REAL(416, "Max strut bump FC", 4, 8, Sus(m).BumpTravel(ePosF, u), Sus(m).SetBumpTravel(ePosF, v, u)),
      REAL(418, "Max strut bump FR", 4, 8, Sus(m).BumpTravel(ePosFR, u), Sus(m).SetBumpTravel(ePosFR, v, u)),
      REAL(420, "Max strut bump RL", 4, 8, Sus(m).BumpTravel(ePosRL, u), Sus(m).SetBumpTravel(ePosRL, v, u)),
      REAL(419, "Max strut bump RC", 4, 8, Sus(m).BumpTravel(ePosR, u), Sus(m).SetBumpTravel(ePosR, v, u)),
      REAL(421, "Max strut bump RR", 4, 8, Sus(m).BumpTravel(ePosRR, u), Sus(m).SetBumpTravel(ePosRR, v, u)),
      REAL(441, "Max strut droop FL", 4, 8, Sus(m).DroopTravel(ePosFL, u), Sus(m).SetDroopTravel(ePosFL, v, u)),
      REAL(440, "Max strut droop FC", 4, 8, Sus(m).DroopTravel(ePosF, u), Sus(m).SetDroopTravel(ePosF, v, u)),
      REAL(442, "Max strut droop FR", 4, 8, Sus(m).DroopTravel(ePosFR, u), Sus(m).SetDroopTravel(ePosFR, v, u)),
      REAL(444, "Max strut droop RL", 4, 8, Sus(m).DroopTravel(ePosRL, u), Sus(m).SetDroopTravel(ePosRL, v, u)),
      REAL(443, "Max strut droop RC", 4, 8, Sus(m).DroopTravel(ePosR, u), Sus(m).SetDroopTravel(ePosR, v, u)),
      REAL(445, "Max strut droop RR", 4, 8, Sus(m).DroopTravel(ePosRR, u), Sus(m).SetDroopTravel(ePosRR, v, u)),
      REAL(446, "Rack ratio", 4, 8, Sus(m).RackRatio(u), Sus(m).SetRackRatio(v, u)),
      REAL(450, "Roll centre height F", 4, 8, Sus(m).RollCentreHeightRef(ePosF, u), Sus(m).SetRollCentreHeightRef(ePosF, v, u)),
      REAL(451, "Roll centre height R", 4, 8, Sus(m).RollCentreHeightRef(ePosR, u), Sus(m).SetRollCentreHeightRef(ePosR, v, u)),
      REAL(447, "Setup ride height FL", 4, 8, Sus(m).RideHeightSetup(ePosFL, u), Sus(m).SetRideHeightSetup(ePosFL, v, u)),
      REAL(448, "Setup ride height FR", 4, 8, Sus(m).RideHeightSetup(ePosFR, u), Sus(m).SetRideHeightSetup(ePosFR, v, u)),
      REAL(449, "Setup ride height RL", 4, 8, Sus(m).RideHeightSetup(ePosRL, u), Sus(m).SetRideHeightSetup(ePosRL, v, u)),
      REAL(463, "Setup strut length FL", 4, 8, Sus(m).StrutLengthSetup(ePosFL, u), Sus(m).SetStrutLengthSetup(ePosFL, v, u)),
      REAL(462, "Setup strut length FC", 4, 8, Sus(m).StrutLengthSetup(ePosF, u), Sus(m).SetStrutLengthSetup(ePosF, v, u)),
      REAL(464, "Setup strut length FR", 4, 8, Sus(m).StrutLengthSetup(ePosFR, u), Sus(m).SetStrutLengthSetup(ePosFR, v, u)),
      REAL(466, "Setup strut length RL", 4, 8, Sus(m).StrutLengthSetup(ePosRL, u), Sus(m).SetStrutLengthSetup(ePosRL, v, u)),
      REAL(465, "Setup strut length RC", 4, 8, Sus(m).StrutLengthSetup(ePosR, u), Sus(m).SetStrutLengthSetup(ePosR, v, u)),
      REAL(467, "Setup strut length RR", 4, 8, Sus(m).StrutLengthSetup(ePosRR, u), Sus(m).SetStrutLengthSetup(ePosRR, v, u)),
      REAL(452, "Spring preload FL", 4, 14, Sus(m).SpringPreload(ePosFL, u), Sus(m).SetSpringPreload(ePosFL, v, u)),
      REAL(453, "Spring preload FR", 4, 14, Sus(m).SpringPreload(ePosFR, u), Sus(m).SetSpringPreload(ePosFR, v, u)),
      REAL(454, "Spring preload RL", 4, 14, Sus(m).SpringPreload(ePosRL, u), Sus(m).SetSpringPreload(ePosRL, v, u)),
      REAL(455, "Spring preload RR", 4, 14, Sus(m).SpringPreload(ePosRR, u), Sus(m).SetSpringPreload(ePosRR, v, u)),
      REAL(457, "Spring rate FL", 4, 21, Sus(m).SpringRate(ePosFL, u), Sus(m).SetSpringRate(ePosFL, v, u)),
      REAL(456, "Spring rate FC", 4, 21, Sus(m).SpringRate(ePosF, u), Sus(m).SetSpringRate(ePosF, v, u)),
      REAL(458, "Spring rate FR", 4, 21, Sus(m).SpringRate(ePosFR, u), Sus(m).SetSpringRate(ePosFR, v, u)),
      REAL(460, "Spring rate RL", 4, 21, Sus(m).SpringRate(ePosRL, u), Sus(m).SetSpringRate(ePosRL, v, u)),
      REAL(459, "Spring rate RC", 4, 21, Sus(m).SpringRate(ePosR, u), Sus(m).SetSpringRate(ePosR, v, u)),
      REAL(461, "Spring rate RR", 4, 21, Sus(m).SpringRate(ePosRR, u), Sus(m).SetSpringRate(ePosRR, v, u)),
      REAL(422, "Static camber FL", 4, 6, Sus(m).CamberSetup(ePosFL), Sus(m).SetCamberSetup(ePosFL, v)),
      REAL(423, "Static camber FR", 4, 6, Sus(m).CamberSetup(ePosFR), Sus(m).SetCamberSetup(ePosFR, v)),
      REAL(424, "Static camber RL", 4, 6, Sus(m).CamberSetup(ePosRL), Sus(m).SetCamberSetup(ePosRL, v)),
      REAL(425, "Static camber RR", 4, 6, Sus(m).CamberSetup(ePosRR), Sus(m).SetCamberSetup(ePosRR, v)),
      REAL(478, "Toe Mz stiffness F", 4, 25, Sus(m).ToeStiffnessMoment(5, ePosF, u), Sus(m).SetToeStiffnessMoment(5, ePosF, v, u)),
      REAL(479, "Toe Mz stiffness R", 4, 25, Sus(m).ToeStiffnessMoment(5, ePosR, u), Sus(m).SetToeStiffnessMoment(5, ePosR, v, u)),
      REAL(472, "Toe X stiffness F", 4, 7, Sus(m).ToeStiffnessForce(0, ePosF, u), Sus(m).SetToeStiffnessForce(0, ePosF, v, u)),
      REAL(473, "Toe X stiffness R", 4, 7, Sus(m).ToeStiffnessForce(0, ePosR, u), Sus(m).SetToeStiffnessForce(0, ePosR, v, u)),
      REAL(474, "Toe Y stiffness F", 4, 7, Sus(m).ToeStiffnessForce(1, ePosF, u), Sus(m).SetToeStiffnessForce(1, ePosF, v, u)),
      REAL(475, "Toe Y stiffness R", 4, 7, Sus(m).ToeStiffnessForce(1, ePosR, u), Sus(m).SetToeStiffnessForce(1, ePosR, v, u)),
      REAL(476, "Toe Z stiffness F", 4, 7, Sus(m).ToeStiffnessForce(2, ePosF, u), Sus(m).SetToeStiffnessForce(2, ePosF, v, u)),
      REAL(477, "Toe Z stiffness R", 4, 7, Sus(m).ToeStiffnessForce(2, ePosR, u), Sus(m).SetToeStiffnessForce(2, ePosR, v, u)),
      REAL(481, "Velocity ratio FL", 4, 0, Sus(m).VelocityRatioFixed(ePosFL), Sus(m).SetVelocityRatioFixed(ePosFL, v)),
      REAL(480, "Velocity ratio FC", 4, 0, Sus(m).VelocityRatioFixed(ePosF), Sus(m).SetVelocityRatioFixed(ePosF, v)),
      REAL(482, "Velocity ratio FR", 4, 0, Sus(m).VelocityRatioFixed(ePosFR), Sus(m).SetVelocityRatioFixed(ePosFR, v)),
      REAL(484, "Velocity ratio RL", 4, 0, Sus(m).VelocityRatioFixed(ePosRL), Sus(m).SetVelocityRatioFixed(ePosRL, v)),
      REAL(483, "Velocity ratio RC", 4, 0, Sus(m).VelocityRatioFixed(ePosR), Sus(m).SetVelocityRatioFixed(ePosR, v)),
      REAL(485, "Velocity ratio RR", 4, 0, Sus(m).VelocityRatioFixed(ePosRR), Sus(m).SetVelocityRatioFixed(ePosRR, v)),
      REAL(486, "Vertical installation stiffness FL", 4, 21, Sus(m).VerticalInstallationRate(ePosFL, u),
           Sus(m).SetVerticalInstallationRate(ePosFL, v, u)),
      REAL(487, "Vertical installation stiffness FR", 4, 21, Sus(m).VerticalInstallationRate(ePosFR, u),
           Sus(m).SetVerticalInstallationRate(ePosFR, v, u)),
      REAL(488, "Vertical installation stiffness RL", 4, 21, Sus(m).VerticalInstallationRate(ePosRL, u),
           Sus(m).SetVerticalInstallationRate(ePosRL, v, u)),
      REAL(489, "Vertical installation stiffness RR", 4, 21, Sus(m).VerticalInstallationRate(ePosRR, u),
           Sus(m).SetVerticalInstallationRate(ePosRR, v, u)),
      // Tyres
      MODFILE(501, "TyreSet module file", 5, Tys),
      COMP(510, "Tyre component FL", 5, Tys(m).TyreComponentName(ePosFL), Tys(m).SetTyreComponentName(ePosFL, v)),
      COMP(511, "Tyre component FR", 5, Tys(m).TyreComponentName(ePosFR), Tys(m).SetTyreComponentName(ePosFR, v)),
      COMP(512, "Tyre component RL", 5, Tys(m).TyreComponentName(ePosRL), Tys(m).SetTyreComponentName(ePosRL, v)),
      COMP(513, "Tyre component RR", 5, Tys(m).TyreComponentName(ePosRR), Tys(m).SetTyreComponentName(ePosRR, v)),
      PCT(503, "Axle grip modifier F", 5, Tys(m).GripModifierAxle(ePosF), Tys(m).SetGripModifierAxle(ePosF, v)),
      PCT(504, "Axle grip modifier R", 5, Tys(m).GripModifierAxle(ePosR), Tys(m).SetGripModifierAxle(ePosR, v)),
      PCT(502, "Cornering drag", 5, Tys(m).CorneringDragFactor(), Tys(m).SetCorneringDragFactor(v)),
      PCT(505, "Overall grip modifier", 5, Tys(m).GripModifierGlobal(), Tys(m).SetGripModifierGlobal(v)),
      REAL(506, "Toe in FL", 5, 6, Tys(m).ToeIn(ePosFL), Tys(m).SetToeIn(ePosFL, v)),
      REAL(507, "Toe in FR", 5, 6, Tys(m).ToeIn(ePosFR), Tys(m).SetToeIn(ePosFR, v)),
      REAL(508, "Toe in RL", 5, 6, Tys(m).ToeIn(ePosRL), Tys(m).SetToeIn(ePosRL, v)),
      REAL(509, "Toe in RR", 5, 6, Tys(m).ToeIn(ePosRR), Tys(m).SetToeIn(ePosRR, v)),
      PCT(530, "Tyre cornering stiffness modifier FL", 5, Tyr(m, ePosFL).SlipAngleModifier(), Tyr(m, ePosFL).SetSlipAngleModifier(v)),
      PCT(531, "Tyre cornering stiffness modifier FR", 5, Tyr(m, ePosFR).SlipAngleModifier(), Tyr(m, ePosFR).SetSlipAngleModifier(v)),
      PCT(532, "Tyre cornering stiffness modifier RL", 5, Tyr(m, ePosRL).SlipAngleModifier(), Tyr(m, ePosRL).SetSlipAngleModifier(v)),
      PCT(533, "Tyre cornering stiffness modifier RR", 5, Tyr(m, ePosRR).SlipAngleModifier(), Tyr(m, ePosRR).SetSlipAngleModifier(v)),
      PCT(534, "Tyre longitudinal slip FL", 5, Tyr(m, ePosFL).SlipRatioFixed(), Tyr(m, ePosFL).SetSlipRatioFixed(v)),
      PCT(535, "Tyre longitudinal slip FR", 5, Tyr(m, ePosFR).SlipRatioFixed(), Tyr(m, ePosFR).SetSlipRatioFixed(v)),
      PCT(536, "Tyre longitudinal slip RL", 5, Tyr(m, ePosRL).SlipRatioFixed(), Tyr(m, ePosRL).SetSlipRatioFixed(v)),
      PCT(537, "Tyre longitudinal slip RR", 5, Tyr(m, ePosRR).SlipRatioFixed(), Tyr(m, ePosRR).SetSlipRatioFixed(v)),
      REAL(514, "Tyre loss coefficient FL", 5, 0, Tyr(m, ePosFL).FELossCoefficient(), Tyr(m, ePosFL).SetFELossCoefficient(v)),
      REAL(515, "Tyre loss coefficient FR", 5, 0, Tyr(m, ePosFR).FELossCoefficient(), Tyr(m, ePosFR).SetFELossCoefficient(v)),
      REAL(516, "Tyre loss coefficient RL", 5, 0, Tyr(m, ePosRL).FELossCoefficient(), Tyr(m, ePosRL).SetFELossCoefficient(v)),
      REAL(517, "Tyre loss coefficient RR", 5, 0, Tyr(m, ePosRR).FELossCoefficient(), Tyr(m, ePosRR).SetFELossCoefficient(v)),
      REAL(518, "Tyre shape factor FL", 5, 0, Tyr(m, ePosFL).FEShapeFactorFixed(), Tyr(m, ePosFL).SetFEShapeFactorFixed(v)),
      REAL(519, "Tyre shape factor FR", 5, 0, Tyr(m, ePosFR).FEShapeFactorFixed(), Tyr(m, ePosFR).SetFEShapeFactorFixed(v)),
      REAL(520, "Tyre shape factor RL", 5, 0, Tyr(m, ePosRL).FEShapeFactorFixed(), Tyr(m, ePosRL).SetFEShapeFactorFixed(v)),
      REAL(521, "Tyre shape factor RR", 5, 0, Tyr(m, ePosRR).FEShapeFactorFixed(), Tyr(m, ePosRR).SetFEShapeFactorFixed(v)),
      REAL(538, "Tyre rate FL", 5, 21, Tyr(m, ePosFL).SpringRate(u), Tyr(m, ePosFL).SetSpringRate(v, u)),
      REAL(539, "Tyre rate FR", 5, 21, Tyr(m, ePosFR).SpringRate(u), Tyr(m, ePosFR).SetSpringRate(v, u)),
      REAL(540, "Tyre rate RL", 5, 21, Tyr(m, ePosRL).SpringRate(u), Tyr(m, ePosRL).SetSpringRate(v, u)),
      REAL(541, "Tyre rate RR", 5, 21, Tyr(m, ePosRR).SpringRate(u), Tyr(m, ePosRR).SetSpringRate(v, u)),
      REAL(522, "Tyre rolling radius FL", 5, 8, Tyr(m, ePosFL).RollingRadius(u), Tyr(m, ePosFL).SetRollingRadius(v, u)),
      REAL(523, "Tyre rolling radius FR", 5, 8, Tyr(m, ePosFR).RollingRadius(u), Tyr(m, ePosFR).SetRollingRadius(v, u)),
      REAL(524, "Tyre rolling radius RL", 5, 8, Tyr(m, ePosRL).RollingRadius(u), Tyr(m, ePosRL).SetRollingRadius(v, u)),
      REAL(525, "Tyre rolling radius RR", 5, 8, Tyr(m, ePosRR).RollingRadius(u), Tyr(m, ePosRR).SetRollingRadius(v, u)),
      REAL(526, "Tyre rolling resistance coefficient FL", 5, 0, Tyr(m, ePosFL).RollingResistanceCoeff(),
           Tyr(m, ePosFL).SetRollingResistanceCoeff(v)),
      REAL(527, "Tyre rolling resistance coefficient FR", 5, 0, Tyr(m, ePosFR).RollingResistanceCoeff(),
           Tyr(m, ePosFR).SetRollingResistanceCoeff(v)),
      REAL(528, "Tyre rolling resistance coefficient RL", 5, 0, Tyr(m, ePosRL).RollingResistanceCoeff(),
           Tyr(m, ePosRL).SetRollingResistanceCoeff(v)),
      REAL(529, "Tyre rolling resistance coefficient RR", 5, 0, Tyr(m, ePosRR).RollingResistanceCoeff(),
           Tyr(m, ePosRR).SetRollingResistanceCoeff(v)),
      // Environment
      MODFILE(601, "Environment module file", 6, Env),
      REAL(602, "Altitude", 6, 12, Env(m).Altitude(u), Env(m).SetAltitude(v, u)),
      REAL(603, "Pressure", 6, 18, Env(m).Pressure(u), Env(m).SetPressure(v, u)),
      PCT(604, "Relative Humidity", 6, Env(m).RelativeHumidity(), Env(m).SetRelativeHumidity(v)),
      REAL(605, "Temperature", 6, 22, Env(m).Temperature(u), Env(m).SetTemperature(v, u)),
      REAL(606, "Wind Direction", 6, 6, Env(m).WindDirection(), Env(m).SetWindDirection(v)),
      REAL(607, "Wind Speed", 6, 20, Env(m).WindSpeed(u), Env(m).SetWindSpeed(v, u)),
      // Track
      MODFILE(701, "Track module file", 7, Trk),
  };
  return rows;
}

#undef VROW
#undef REAL
#undef PCT
#undef WHOLE
#undef MODFILE
#undef COMP

const SweepValueRow* SweepValueRowOf(int32_t number) {
  static const std::unordered_map<int32_t, const SweepValueRow*> byNumber = [] {
    std::unordered_map<int32_t, const SweepValueRow*> map;
    for (const SweepValueRow& row : SweepValueRows()) map.emplace(row.number, &row);
    return map;
  }();
  const auto it = byNumber.find(number);
  return it == byNumber.end() ? nullptr : it->second;
}

}  // namespace velmoraui
