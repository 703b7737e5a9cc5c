// The aero module's model side: its properties, Refresh with the component reads and the offsets,
// the coefficient and force queries of every vehicle state, and the external aero model's road.
#include "vehicle/Aero.h"

#include <algorithm>
#include <utility>

#include "external/ExtGeneric.h"
#include "external/ExternalLibraries.h"
#include "external/MGenericDll.h"
#include "external/ComponentEnvironment.h"
#include "foundation/EngineErrors.h"
#include "foundation/MLibDataClass.h"
#include "foundation/MServices.h"
#include "foundation/Positions.h"
#include "platform/Error.h"
#include "platform/Numbers.h"
#include "track/Environment.h"
#include "vehicle/Chassis.h"

namespace velmora {

namespace {

using platform::Bounds;

/// Error number of a link the module needs but its event did not set.
constexpr int32_t kObjectNotSet = 91;
/// Radians per degree of the engine's geometry.
constexpr double kRadiansPerDegree = 0.017453293;

// State-vector channels the external model's packed input takes.
constexpr int32_t kChannelRefPlaneRollF = 62;
constexpr int32_t kChannelRideHeightF = 126;
constexpr int32_t kChannelRideHeightR = 127;
constexpr int32_t kChannelSteerAngle = 131;
constexpr int32_t kChannelSlipAngleR = 138;

[[noreturn]] void RaiseNotLinked(const char* what) {
  platform::Raise(kObjectNotSet, "", std::string("The aero module has no ") + what + " of its event");
}

/// A 1-D copy of trim selections indexed from 0 (the file writes element 0 and reads from 1).
platform::StringArray SelectionsFrom(const platform::StringArray& selections, const char* source) {
  if (selections.Rank() != 1) platform::Raise(platform::err::kSubscriptOutOfRange, source);
  if (selections.LBound() == 0) return selections;
  platform::StringArray out(Bounds{0, std::max(selections.UBound(), 0)});
  for (int32_t i = std::max(selections.LBound(), 0); i <= selections.UBound(); ++i) out(i) = selections(i);
  return out;
}

/// The path of a component named by a file title in the project folder; false (with the path as
/// it would read) when the title is not a bare file title.
bool ComponentPath(const std::string& folder, const std::string& title, const char* extension, std::string& path) {
  path = folder + title + "." + extension;
  try {
    path = MLibDataClass::ComponentFilePath(folder, title, extension);
    return true;
  } catch (...) {
    return false;
  }
}

std::string FailureLine(const std::string& label, const std::string& path) {
  return "\t" + label + " file = " + path + "\r";
}

}  // namespace

// Equal to Initialise on a constructed module: its reset would make the components that are made here, and
// reset data and flags that are as constructed already (no component name to empty marks one pending).
Aero::Aero()
    : aeroVariable_(std::make_unique<velmora::AeroVariable>()), aeroTrimSet_(std::make_unique<velmora::AeroTrimSet>()) {
  InitialiseConstructed();
}

bool Aero::HoldsComponentFile(const DataComponent& component, const std::string& title,
                              const char* extension) const {
  std::string path;
  if (title.empty() || !ComponentPath(wired::ProjectFolder(WiredEnvironment()), title, extension, path)) return false;
  return component.Filepath() == path && !component.IsDirty();
}

ExternalLibraries& Aero::Libraries() const { return wired::Libraries(WiredEnvironment(), "Aero", "Aero"); }

void Aero::ResetData() {
  // The components are reset in place, so that references to them stay valid.
  if (aeroVariable_) aeroVariable_->Initialise();
  else aeroVariable_ = std::make_unique<velmora::AeroVariable>();
  aeroVariable_->SetUnits(WiredUnits());
  if (aeroTrimSet_) aeroTrimSet_->Initialise();
  else aeroTrimSet_ = std::make_unique<velmora::AeroTrimSet>();
  altAeroReady_ = false;
  altAeroUse_ = false;
  // Emptying a component's name marks it pending, as its let does.
  if (!data_.aeroVariableName.empty()) aeroVariablePending_ = true;
  if (!data_.aeroTrimSetName.empty()) aeroTrimSetPending_ = true;
  Component<Aero>::ResetData();
}

void Aero::SetAeroVariableComponentName(const std::string& value) {
  std::string name = MServices::BlankIfNone(value);
  if (name == data_.aeroVariableName) return;
  data_.aeroVariableName = std::move(name);
  aeroVariablePending_ = true;
}

void Aero::SetAeroTrimSetComponentName(const std::string& value) {
  std::string name = MServices::BlankIfNone(value);
  if (name == data_.aeroTrimSetName) return;
  data_.aeroTrimSetName = std::move(name);
  aeroTrimSetPending_ = true;
}

void Aero::SetAeroTrimListSelections(const platform::StringArray& selections) {
  data_.trimListSelections = SelectionsFrom(selections, "Aero.AeroTrimListSelections");
}

void Aero::SetAeroTrimGridSelections(const platform::StringArray& selections) {
  data_.trimGridSelections = SelectionsFrom(selections, "Aero.AeroTrimGridSelections");
}

void Aero::SetAeroTrimSet(std::unique_ptr<velmora::AeroTrimSet> trimSet) {
  if (!trimSet) platform::Raise(kObjectNotSet, "Aero.AeroTrimSet");
  aeroTrimSet_ = std::move(trimSet);
}

void Aero::SetAeroVariable(std::unique_ptr<velmora::AeroVariable> map) {
  if (!map) platform::Raise(kObjectNotSet, "Aero.AeroVariable");
  aeroVariable_ = std::move(map);
  aeroVariable_->SetUnits(WiredUnits());
}

void Aero::SetUnits(const UnitsConverter* units) noexcept {
  Component<Aero>::SetUnits(units);
  if (aeroVariable_) aeroVariable_->SetUnits(units);
}

void Aero::Refresh() {
  if (altAeroUse_) return;
  ComponentsRead();
  // The selections' results are reported by the validity check, not here.
  std::string missing;
  aeroTrimSet_->TrimListSelect(data_.trimListSelections, missing);
  aeroTrimSet_->TrimGridSelect(data_.trimGridSelections, missing);
  offsetCzf_ = aeroTrimSet_->DeltaCzf();
  offsetCzr_ = aeroTrimSet_->DeltaCzr();
  offsetCx_ = aeroTrimSet_->DeltaCx();
  // The front-wing deltas count for fixed aero too.
  aeroVariable_->SetFrontWingAngle(data_.frontWingAngle);
  aeroVariable_->Refresh();
  offsetCzf_ += aeroVariable_->FrontWingDeltaCzf();
  offsetCzr_ += aeroVariable_->FrontWingDeltaCzr();
  offsetCx_ += aeroVariable_->FrontWingDeltaCx();
  offsetCzf_ += data_.wtOffsetCzf;
  offsetCzr_ += data_.wtOffsetCzr;
  offsetCx_ += data_.wtOffsetCx;
  clipWarningLogged_ = false;
}

void Aero::ComponentsRead() {
  const std::string folder = wired::ProjectFolder(WiredEnvironment());
  std::string problems;
  if (aeroVariablePending_) {
    aeroVariablePending_ = false;
    const std::string label = "Variable Aero Data";
    std::string path;
    if (data_.aeroVariableName.empty()) {
      aeroVariable_->Initialise();
    } else if (!ComponentPath(folder, data_.aeroVariableName, "EXT", path)) {
      problems += FailureLine(label, path);
    } else {
      // The map's own read, which also takes a first-generation map.
      try {
        aeroVariable_->DataRead(path);
        aeroVariable_->Refresh();
      } catch (...) {
        problems += FailureLine(label, path);
      }
    }
  }
  if (aeroTrimSetPending_) {
    aeroTrimSetPending_ = false;
    const std::string label = "Aero Trim";
    std::string path;
    std::string line;
    if (data_.aeroTrimSetName.empty()) {
      aeroTrimSet_->Initialise();
    } else if (!ComponentPath(folder, data_.aeroTrimSetName, "TRM", path)) {
      problems += FailureLine(label, path);
    } else if (!MLibDataClass::LoadComponent(path, *aeroTrimSet_, label, line)) {
      problems += line;
    }
  }
  if (!problems.empty())
    platform::Raise(err::kComponentFilesUnreadable, "Aero.ComponentsRead",
                    MLibDataClass::ComponentReadProblemsMessage("Aero", problems));
}

void Aero::LogClipWarning() {
  // The run log may not be open (outside a run): the warning is then dropped, never raised.
  wired::LogRunEntry(WiredEnvironment(), std::string(kClipWarning), bku::logException);
}

void Aero::PackRideHeightInput(const platform::DoubleArray& stateVector, double arAirSpeed, double arFrontTrack,
                               platform::DoubleArray& packed) {
  if (!packed.Contains(0) || !packed.Contains(5) || packed.LBound() != 0 || packed.UBound() != 5)
    packed.ReDim(Bounds{0, 5});
  packed(0) = stateVector(kChannelRideHeightF);
  packed(1) = stateVector(kChannelRideHeightR);
  packed(2) = stateVector(kChannelSlipAngleR);
  packed(3) = platform::CheckedDivide(stateVector(kChannelRefPlaneRollF), arFrontTrack) / kRadiansPerDegree;
  packed(4) = stateVector(kChannelSteerAngle);
  packed(5) = arAirSpeed;
}

void Aero::FindAeroCoeffs(double arFrontRideHeight, double arRearRideHeight, double arAirSpeed,
                          double arSegmentOffsetCzf, double arSegmentOffsetCzr, double arSegmentOffsetCx,
                          platform::DoubleArray& stateVector, AeroCoeffs& coeffs) {
  double czf = 0, czr = 0, cx = 0;
  if (!altAeroUse_) {
    double lift = 0, drag = 0, balance = 0;
    if (data_.isFixedAero) {
      lift = data_.fixedCz;
      drag = data_.fixedCx;
      balance = data_.fixedBalance;
    } else {
      bool clipped = false;
      aeroVariable_->AeroCoeffsAtRideHeights(arFrontRideHeight, arRearRideHeight, lift, drag, balance, clipped);
      if (clipped && !clipWarningLogged_) {
        LogClipWarning();
        clipWarningLogged_ = true;
      }
    }
    if (links_.generic != nullptr && links_.generic->AeroHookAvailable() && links_.generic->Library() != nullptr) {
      double dragDelta = 0, liftDelta = 0, balanceDelta = 0;
      if (links_.generic->Library()->CallAeroHook(stateVector, dragDelta, liftDelta, balanceDelta)) {
        drag += dragDelta;
        lift += liftDelta;
        balance += balanceDelta;
      }
    }
    czf = balance * lift / 100;
    czr = lift - czf;
    cx = drag;
  } else {
    ExternalLibraries& libraries = Libraries();
    XMAero2& library = libraries.Aero();
    const int32_t client = libraries.ClientIdentifier(eModelLibraryAero);
    if (UsesRideHeightInput(library.GetIdent(0))) {
      if (links_.chassis == nullptr) RaiseNotLinked("chassis");
      PackRideHeightInput(stateVector, arAirSpeed, links_.chassis->Track(ePosF, eUCDisplacement_mm), packedInput_);
      library.FindAeroCoeffs(client, packedInput_, czf, czr, cx);
    } else {
      library.FindAeroCoeffs(client, stateVector, czf, czr, cx);
    }
  }
  coeffs.CzF = (offsetCzf_ + czf + arSegmentOffsetCzf) * data_.downforceModifierFront * data_.downforceModifier;
  coeffs.CzR = (offsetCzr_ + czr + arSegmentOffsetCzr) * data_.downforceModifierRear * data_.downforceModifier;
  coeffs.Cx = (offsetCx_ + cx + arSegmentOffsetCx) * data_.dragModifier;
  coeffs.Cz = coeffs.CzF + coeffs.CzR;
  if (coeffs.Cz != 0) coeffs.Balance = coeffs.CzF / coeffs.Cz * 100;
  if (coeffs.Cx != 0) coeffs.LiftDrag = coeffs.Cz / coeffs.Cx;
}

void Aero::FindAeroForces(const AeroCoeffs& coeffs, double arAirSpeed, AeroForces& forces) const {
  double density = 0;
  if (AltAeroReady()) {
    ExternalLibraries& libraries = Libraries();
    density = libraries.Aero().GetDensity(libraries.ClientIdentifier(eModelLibraryAero));
  } else {
    if (links_.environment == nullptr) RaiseNotLinked("environment");
    density = links_.environment->Density(eUCDensity_kg_per_m3);
  }
  const double q = density * 0.5 * arAirSpeed * arAirSpeed;
  const double sign = arAirSpeed > 0 ? 1.0 : (arAirSpeed < 0 ? -1.0 : 0.0);
  forces.Fz = (coeffs.CzF + coeffs.CzR) * (RefArea() * q);
  forces.Fx = RefArea() * q * coeffs.Cx * sign;
}

}  // namespace velmora
