// The units dialog's steps.
#include "shell/UnitsDialog.h"

#include <cmath>

#include "foundation/UnitsClasses.h"
#include "foundation/UnitsConverter.h"
#include "platform/Error.h"
#include "platform/NumberText.h"

namespace velmoraui {

namespace {

// Multiplies a speed in m/s into the named unit; "m/s" itself, like a name not listed here, falls
// through to 1.
double SpeedFactorOf(const std::string& unit) {
  if (unit == "mph") return 2.2369;
  if (unit == "kph") return 3.6;
  return 1.0;
}

}  // namespace

// A position in a frame's options is the index that UnitsSelection keeps for the class. UnitsShow
// and UnitsApply both look it up here, so reordering options changes what an index already held in
// a selection means.
const std::vector<UnitsFrame>& UnitsFrames() {
  static const std::vector<UnitsFrame> frames = {
      {"Acceleration", velmora::eUCAcceleration, {{"m/s2", "m/s2"}, {"g", "g"}}},
      {"Displacement", velmora::eUCDisplacement, {{"in", "in"}, {"mm", "mm"}}},
      {"Angular Spring Rate", velmora::eUCAngularSpringRate, {{"N/deg", "N/deg"}, {"lb/deg", "lb/deg"}}},
      {"Force", velmora::eUCForce, {{"lb", "lb"}, {"kg", "kg"}, {"N", "N"}}},
      {"BSFC", velmora::eUCBSFC, {{"g/kW.hr", "g/kW.h"}, {"lb/bhp.hr", "lb/hp.h"}}},
      {"Distance", velmora::eUCDistance, {{"ft", "ft"}, {"m", "m"}}},
      {"Mass", velmora::eUCMass, {{"kg", "kg"}, {"lb", "lb"}}},
      {"Mass Flow Rate", velmora::eUCMassFlowRate, {{"kg/hr", "kg/h"}, {"lb/hr", "lb/h"}}},
      {"Power", velmora::eUCPower, {{"kW", "kW"}, {"BHP", "BHP"}, {"PS", "PS"}}},
      {"Pressure", velmora::eUCPressure, {{"mBar", "mbar"}, {"in H20", "in H2O"}, {"in Hg", "in Hg"}, {"psi", "psi"}}},
      {"Rotational Inertia", velmora::eUCRotationalInertia,
       {{"kg.mm2", "kg.mm2"}, {"kg.m2", "kg.m2"}, {"lb.in2", "lb.in2"}, {"lb.ft2", "lb.ft2"}, {"slug.ft2", "slug.ft2"}}},
      {"Speed", velmora::eUCSpeed, {{"mph", "mph"}, {"kph", "kph"}, {"m/s", "m/s"}}},
      {"Spring Rate", velmora::eUCSpringRate, {{"lb/in", "lb/in"}, {"kg/mm", "kg/mm"}, {"N/mm", "N/mm"}}},
      {"Temperature", velmora::eUCTemperature, {{"deg C", "deg C"}, {"deg F", "deg F"}}},
      {"Torque", velmora::eUCTorque, {{"N.m", "N.m"}, {"lb.ft", "lb.ft"}}},
      {"Torsional Spring Rate", velmora::eUCTorsionalSpringRate, {{"N.m/deg", "N.m/deg"}, {"lb.ft/deg", "lb.ft/deg"}}},
      {"Energy", velmora::eUCEnergy, {{"MJ", "MJ"}, {"kW.h", "kW.h"}}},
  };
  return frames;
}

// UnitsApply walks this list, not the frames, so a class added to the frames must be added here
// too or its choice is never applied.
const std::vector<int32_t>& UnitsApplyOrder() {
  using namespace velmora;
  static const std::vector<int32_t> order = {
      eUCAcceleration, eUCDisplacement, eUCBSFC,        eUCDistance,     eUCEnergy,      eUCForce,
      eUCMass,         eUCMassFlowRate, eUCPower,       eUCPressure,     eUCRotationalInertia,
      eUCSpringRate,   eUCSpeed,        eUCTemperature, eUCTorque,       eUCAngularSpringRate,
      eUCTorsionalSpringRate};
  return order;
}

UnitsSelection UnitsShow(const velmora::UnitsConverter& units) {
  UnitsSelection s;
  for (const UnitsFrame& frame : UnitsFrames()) {
    const std::string present = units.UnitsName(frame.unitsClass);
    // Stays -1 when the converter's unit is not among the options; UnitsApply skips a negative
    // index, so such a class keeps its unit.
    int chosen = -1;
    for (std::size_t i = 0; i < frame.options.size(); ++i)
      if (present == frame.options[i].unitName) chosen = static_cast<int>(i);
    s.selected[frame.unitsClass] = chosen;
  }
  s.vNormUnit = units.UnitsName(velmora::eUCSpeed);
  // This text stands only when the speed unit has no option; otherwise UnitsChooseSpeed below
  // replaces it, so that the first text is made the same way as after a later choice.
  s.vNormText = units.CExtStr(platform::Variant(units.VNorm()), velmora::eUCSpeed);
  const int speed = s.selected[velmora::eUCSpeed];
  if (speed >= 0) {
    for (const UnitsFrame& frame : UnitsFrames())
      if (frame.unitsClass == velmora::eUCSpeed)
        UnitsChooseSpeed(units, s, frame.options[static_cast<std::size_t>(speed)].unitName);
  }
  s.vNormEdited = false;
  return s;
}

// Works from the converter's stored speed, not from the text in the box, so changing units back
// and forth adds no rounding, but a number typed before is dropped. A stored 50 m/s becomes 180
// for kph.
void UnitsChooseSpeed(const velmora::UnitsConverter& units, UnitsSelection& selection, const std::string& speedUnit) {
  selection.vNormText = platform::FormatNumber(units.VNorm() * SpeedFactorOf(speedUnit), units.Frmt(velmora::eUCSpeed));
  selection.vNormUnit = speedUnit;
  selection.vNormEdited = false;
}

// An empty answer means there is nowhere to write. Otherwise the slash is added only when missing:
// "/data/car" and "/data/car/" both give "/data/car/units.dat".
std::string UnitsFilePath(const std::string& projectFolder) {
  if (projectFolder.empty() || projectFolder.front() != '/') return std::string();
  return projectFolder + (projectFolder.back() == '/' ? "" : "/") + "units.dat";
}

UnitsApplyResult UnitsApply(velmora::UnitsConverter& units, const UnitsSelection& selection,
                            const std::string& projectFolder, const UnitsApplyHooks& hooks) {
  UnitsApplyResult result;
  // Everything on a copy first, so that a refusal leaves the converter exactly as it was.
  velmora::UnitsConverter chosen = units;
  try {
    for (int32_t unitsClass : UnitsApplyOrder()) {
      const auto it = selection.selected.find(unitsClass);
      // A class without an entry, or with none chosen, keeps the unit it has.
      if (it == selection.selected.end() || it->second < 0) continue;
      for (const UnitsFrame& frame : UnitsFrames())
        if (frame.unitsClass == unitsClass && it->second < static_cast<int>(frame.options.size()))
          chosen.SetUnitsName(unitsClass, frame.options[static_cast<std::size_t>(it->second)].unitName);
    }
  } catch (...) {
    result.message = "The units could not be applied: " + platform::CurrentError().Description();
    return result;
  }
  // An untouched text is not read back: it went through the display format and may have lost
  // digits, which would shift the stored speed.
  if (selection.vNormEdited) {
    double typed = 0;
    // Taken from the copy after the units were set, so the typed number counts in the newly chosen
    // speed unit: 180 with a factor of 3.6 is stored as 50.
    const double factor = chosen.CFactor(velmora::eUCSpeed);
    // The finite checks are needed besides the comparisons, because NaN compares false with "<= 0"
    // and would pass.
    if (!platform::TryParseNumber(selection.vNormText, typed) || !std::isfinite(typed) || typed <= 0 ||
        !std::isfinite(factor) || factor <= 0) {
      result.message = "The normalising speed must be a positive number.";
      return result;
    }
    chosen.SetVNorm(typed / factor);
  }
  // The caller's converter changes here for the first time; the hooks and the file below rely on
  // it holding the new units.
  units = chosen;
  result.applied = true;
  if (hooks.resetChannelUnits) hooks.resetChannelUnits();
  const std::string file = UnitsFilePath(projectFolder);
  if (file.empty()) {
    // Without a project folder the save is skipped silently; only a folder that cannot be used
    // gets a message.
    if (!projectFolder.empty())
      result.message = "The units were not saved: the project folder \"" + projectFolder + "\" is not an absolute folder.";
  } else {
    try {
      units.UnitsWrite(file);
    } catch (...) {
      // A failed save does not undo the change: applied stays true, the message tells of the file,
      // and the display is still refreshed.
      result.message = "The units could not be saved in " + file + ":\r" + platform::CurrentError().Description();
    }
  }
  if (hooks.refreshDisplay) hooks.refreshDisplay();
  return result;
}

}  // namespace velmoraui
