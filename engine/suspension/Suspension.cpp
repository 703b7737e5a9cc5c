// The suspension data module: its properties with their position and unit rules, the component
// names and their pending-read flags, the owned strut, steering and inventory objects, the
// component read and the refresh that copies the setup into the struts.
#include "suspension/Suspension.h"

#include "external/StartMain.h"
#include "foundation/EngineErrors.h"
#include "foundation/MLibDataClass.h"
#include "foundation/MServices.h"
#include "platform/Error.h"
#include "suspension/CDSusStrut.h"
#include "suspension/SuspBumpRubber.h"
#include "suspension/SuspInventory.h"
#include "suspension/SuspSteering.h"
#include "suspension/SuspVariable.h"

namespace velmora {

namespace {

[[noreturn]] void RaiseInvalidPosition() {
  platform::Raise(platform::err::kInvalidPropertyArrayIndex, StartMain::Get().ApplicationName(),
                  "Invalid position argument");
}

bool IsAxle(int32_t p) noexcept { return p == ePosF || p == ePosR; }
bool IsCorner(int32_t p) noexcept { return p >= ePosFL && p <= ePosRR; }
bool IsStrutPosition(int32_t p) noexcept { return IsAxle(p) || IsCorner(p); }
bool IsSetupRideHeightCorner(int32_t p) noexcept { return p >= ePosFL && p <= ePosRL; }
bool IsForceAxis(int32_t a) noexcept { return a >= 0 && a <= 2; }
constexpr int32_t kMomentAxis = 5;

std::size_t Index(int32_t p) noexcept { return static_cast<std::size_t>(p); }

void RequireAxle(int32_t p) {
  if (!IsAxle(p)) RaiseInvalidPosition();
}
void RequireCorner(int32_t p) {
  if (!IsCorner(p)) RaiseInvalidPosition();
}
void RequireStrutPosition(int32_t p) {
  if (!IsStrutPosition(p)) RaiseInvalidPosition();
}
void RequireForceAxis(int32_t axis, int32_t p) {
  if (!IsForceAxis(axis) || !IsAxle(p)) RaiseInvalidPosition();
}
void RequireMomentAxis(int32_t axis, int32_t p) {
  if (axis != kMomentAxis || !IsAxle(p)) RaiseInvalidPosition();
}

double Out(double held, int32_t unitsClass, int32_t units) { return Units().CExtVal(held, unitsClass, units); }
double In(double value, int32_t unitsClass, int32_t units) { return Units().CIntVal(value, unitsClass, units); }

// Quantities per millimetre convert with the displacement class the other way round.
double OutPerLength(double held, int32_t units) { return Units().CIntVal(held, eUCDisplacement, units); }
double InPerLength(double value, int32_t units) { return Units().CExtVal(value, eUCDisplacement, units); }

}  // namespace

Suspension::Suspension() { Initialise(); }

Suspension::~Suspension() = default;

void Suspension::ResetData() {
  antiDiveFixed_ = 0;
  antiLiftFixed_ = 0;
  antiRiseFixed_ = 0;
  antiSquatFixed_ = 0;
  antiRollFixed_ = 0;
  arbTorsionalRate_ = {};
  arbTorsionalRateInUse_ = {};
  arbRatio_ = {};
  arbName_ = {};
  bumpRubberComponentName_ = {};
  bumpTravel_ = {};
  camberStiffnessForce_ = {};
  camberStiffnessMoment_ = {};
  camberSetup_ = {};
  damperPreload_ = {};
  droopTravel_ = {};
  droopGapCentre_ = {};
  verticalInstallationRate_ = {};
  rideHeightSetup_ = {};
  rollCentreHeightRef_ = {};
  springPreload_ = {};
  springRate_ = {};
  springName_ = {};
  strutLengthSetup_ = {};
  suspVariableComponentName_ = {};
  toeStiffnessForce_ = {};
  toeStiffnessMoment_ = {};
  velocityRatioFixed_ = {};
  isFixedCharacteristics_ = true;
  SetSuspInventoryComponentName(std::string());
  velocityRatioFixed_[ePosF] = 1;
  velocityRatioFixed_[ePosR] = 1;
  for (int32_t p = ePosF; p <= ePosRR; ++p) {
    struts_[Index(p)] = std::make_unique<CDSusStrut>();
    struts_[Index(p)]->SetPosition(p);
  }
  steering_ = std::make_unique<SuspSteering>();
  inventory_ = std::make_unique<velmora::SuspInventory>();
  rackRatio_ = 1;
}

Suspension& Suspension::operator=(Suspension&& other) noexcept {
  DataComponent::operator=(std::move(other));
  antiDiveFixed_ = other.antiDiveFixed_;
  antiLiftFixed_ = other.antiLiftFixed_;
  antiRiseFixed_ = other.antiRiseFixed_;
  antiSquatFixed_ = other.antiSquatFixed_;
  arbTorsionalRate_ = other.arbTorsionalRate_;
  arbRatio_ = other.arbRatio_;
  arbName_ = std::move(other.arbName_);
  bumpTravel_ = other.bumpTravel_;
  camberStiffnessForce_ = other.camberStiffnessForce_;
  camberStiffnessMoment_ = other.camberStiffnessMoment_;
  camberSetup_ = other.camberSetup_;
  damperPreload_ = other.damperPreload_;
  droopTravel_ = other.droopTravel_;
  droopGapCentre_ = other.droopGapCentre_;
  verticalInstallationRate_ = other.verticalInstallationRate_;
  isFixedCharacteristics_ = other.isFixedCharacteristics_;
  rackRatio_ = other.rackRatio_;
  for (int32_t p = ePosFL; p <= ePosRL; ++p) rideHeightSetup_[Index(p)] = other.rideHeightSetup_[Index(p)];
  rollCentreHeightRef_ = other.rollCentreHeightRef_;
  springPreload_ = other.springPreload_;
  springRate_ = other.springRate_;
  springName_ = std::move(other.springName_);
  strutLengthSetup_ = other.strutLengthSetup_;
  toeStiffnessForce_ = other.toeStiffnessForce_;
  toeStiffnessMoment_ = other.toeStiffnessMoment_;
  velocityRatioFixed_ = other.velocityRatioFixed_;
  // The names go through their setters, so that a changed name marks its component for reading while the
  // components already loaded here stay.
  for (int32_t p = ePosF; p <= ePosRR; ++p) {
    if (p == ePosT) continue;
    const std::string& rubber = other.bumpRubberComponentName_[Index(p)];
    if (rubber != bumpRubberComponentName_[Index(p)]) {
      bumpRubberComponentName_[Index(p)] = MServices::BlankIfNone(rubber);
      bumpRubberChanged_[Index(p)] = true;
    }
    const std::string& geometry = other.suspVariableComponentName_[Index(p)];
    if (IsCorner(p) && geometry != suspVariableComponentName_[Index(p)]) {
      suspVariableComponentName_[Index(p)] = MServices::BlankIfNone(geometry);
      suspVariableChanged_[Index(p)] = true;
    }
  }
  if (other.suspInventoryComponentName_ != suspInventoryComponentName_) {
    suspInventoryComponentName_ = MServices::BlankIfNone(other.suspInventoryComponentName_);
    suspInventoryChanged_ = true;
  }
  return *this;
}

// --- properties ---------------------------------------------------------------------------------

double Suspension::VelocityRatioFixed(int32_t anPosition) const {
  RequireStrutPosition(anPosition);
  return velocityRatioFixed_[Index(anPosition)];
}

void Suspension::SetVelocityRatioFixed(int32_t anPosition, double value) {
  RequireStrutPosition(anPosition);
  velocityRatioFixed_[Index(anPosition)] = value;
}

double Suspension::RollCentreHeightRef(int32_t anPosition, int32_t aeUnitsName) const {
  RequireAxle(anPosition);
  return Out(rollCentreHeightRef_[Index(anPosition)], eUCDisplacement, aeUnitsName);
}

void Suspension::SetRollCentreHeightRef(int32_t anPosition, double value, int32_t aeUnitsName) {
  RequireAxle(anPosition);
  rollCentreHeightRef_[Index(anPosition)] = In(value, eUCDisplacement, aeUnitsName);
}

const std::string& Suspension::ARBName(int32_t anPosition) const {
  RequireAxle(anPosition);
  return arbName_[Index(anPosition)];
}

void Suspension::SetARBName(int32_t anPosition, std::string value) {
  RequireAxle(anPosition);
  arbName_[Index(anPosition)] = std::move(value);
}

double Suspension::ARBRate(int32_t, int32_t) const {
  platform::Raise(platform::err::kInvalidPropertyValue, StartMain::Get().ApplicationName(),
                  "Suspension.ARBRate no longer supported");
}

void Suspension::SetARBRate(int32_t, double, int32_t) {
  platform::Raise(platform::err::kInvalidPropertyValue, StartMain::Get().ApplicationName(),
                  "Suspension.ARBRate no longer supported");
}

double Suspension::ARBRatio(int32_t anPosition, int32_t aeUnitsName) const {
  RequireAxle(anPosition);
  return OutPerLength(arbRatio_[Index(anPosition)], aeUnitsName);
}

void Suspension::SetARBRatio(int32_t anPosition, double value, int32_t aeUnitsName) {
  RequireAxle(anPosition);
  arbRatio_[Index(anPosition)] = InPerLength(value, aeUnitsName);
}

double Suspension::ARBTorsionalRate(int32_t anPosition, int32_t aeUnitsName) const {
  RequireAxle(anPosition);
  return Out(arbTorsionalRate_[Index(anPosition)], eUCTorsionalSpringRate, aeUnitsName);
}

void Suspension::SetARBTorsionalRate(int32_t anPosition, double value, int32_t aeUnitsName) {
  RequireAxle(anPosition);
  arbTorsionalRate_[Index(anPosition)] = In(value, eUCTorsionalSpringRate, aeUnitsName);
}

double Suspension::BumpTravel(int32_t anPosition, int32_t aeUnitsName) const {
  RequireStrutPosition(anPosition);
  return Out(bumpTravel_[Index(anPosition)], eUCDisplacement, aeUnitsName);
}

void Suspension::SetBumpTravel(int32_t anPosition, double value, int32_t aeUnitsName) {
  RequireStrutPosition(anPosition);
  bumpTravel_[Index(anPosition)] = In(value, eUCDisplacement, aeUnitsName);
}

double Suspension::DroopTravel(int32_t anPosition, int32_t aeUnitsName) const {
  RequireStrutPosition(anPosition);
  return Out(droopTravel_[Index(anPosition)], eUCDisplacement, aeUnitsName);
}

void Suspension::SetDroopTravel(int32_t anPosition, double value, int32_t aeUnitsName) {
  RequireStrutPosition(anPosition);
  droopTravel_[Index(anPosition)] = In(value, eUCDisplacement, aeUnitsName);
}

double Suspension::SpringRate(int32_t anPosition, int32_t aeUnitsName) const {
  RequireStrutPosition(anPosition);
  return Out(springRate_[Index(anPosition)], eUCSpringRate, aeUnitsName);
}

void Suspension::SetSpringRate(int32_t anPosition, double value, int32_t aeUnitsName) {
  RequireStrutPosition(anPosition);
  springRate_[Index(anPosition)] = In(value, eUCSpringRate, aeUnitsName);
}

const std::string& Suspension::SpringName(int32_t anPosition) const {
  RequireStrutPosition(anPosition);
  return springName_[Index(anPosition)];
}

void Suspension::SetSpringName(int32_t anPosition, std::string value) {
  RequireStrutPosition(anPosition);
  springName_[Index(anPosition)] = std::move(value);
}

double Suspension::StrutLengthSetup(int32_t anPosition, int32_t aeUnitsName) const {
  RequireStrutPosition(anPosition);
  return Out(strutLengthSetup_[Index(anPosition)], eUCDisplacement, aeUnitsName);
}

void Suspension::SetStrutLengthSetup(int32_t anPosition, double value, int32_t aeUnitsName) {
  RequireStrutPosition(anPosition);
  strutLengthSetup_[Index(anPosition)] = In(value, eUCDisplacement, aeUnitsName);
}

double Suspension::CamberSetup(int32_t anPosition) const {
  RequireCorner(anPosition);
  return camberSetup_[Index(anPosition)];
}

void Suspension::SetCamberSetup(int32_t anPosition, double value) {
  RequireCorner(anPosition);
  camberSetup_[Index(anPosition)] = value;
}

double Suspension::DamperPreload(int32_t anPosition, int32_t aeUnitsName) const {
  RequireCorner(anPosition);
  return Out(damperPreload_[Index(anPosition)], eUCForce, aeUnitsName);
}

void Suspension::SetDamperPreload(int32_t anPosition, double value, int32_t aeUnitsName) {
  RequireCorner(anPosition);
  damperPreload_[Index(anPosition)] = In(value, eUCForce, aeUnitsName);
}

double Suspension::SpringPreload(int32_t anPosition, int32_t aeUnitsName) const {
  RequireCorner(anPosition);
  return Out(springPreload_[Index(anPosition)], eUCForce, aeUnitsName);
}

void Suspension::SetSpringPreload(int32_t anPosition, double value, int32_t aeUnitsName) {
  RequireCorner(anPosition);
  springPreload_[Index(anPosition)] = In(value, eUCForce, aeUnitsName);
}

double Suspension::VerticalInstallationRate(int32_t anPosition, int32_t aeUnitsName) const {
  RequireCorner(anPosition);
  return Out(verticalInstallationRate_[Index(anPosition)], eUCSpringRate, aeUnitsName);
}

void Suspension::SetVerticalInstallationRate(int32_t anPosition, double value, int32_t aeUnitsName) {
  RequireCorner(anPosition);
  verticalInstallationRate_[Index(anPosition)] = In(value, eUCSpringRate, aeUnitsName);
}

double Suspension::RideHeightSetup(int32_t anPosition, int32_t aeUnitsName) const {
  if (!IsSetupRideHeightCorner(anPosition)) RaiseInvalidPosition();
  return Out(rideHeightSetup_[Index(anPosition)], eUCDisplacement, aeUnitsName);
}

void Suspension::SetRideHeightSetup(int32_t anPosition, double value, int32_t aeUnitsName) {
  if (!IsSetupRideHeightCorner(anPosition)) RaiseInvalidPosition();
  rideHeightSetup_[Index(anPosition)] = In(value, eUCDisplacement, aeUnitsName);
}

double Suspension::DroopGapCentre(int32_t anPosition, int32_t aeUnitsName) const {
  RequireAxle(anPosition);
  return Out(droopGapCentre_[Index(anPosition)], eUCDisplacement, aeUnitsName);
}

void Suspension::SetDroopGapCentre(int32_t anPosition, double value, int32_t aeUnitsName) {
  RequireAxle(anPosition);
  droopGapCentre_[Index(anPosition)] = In(value, eUCDisplacement, aeUnitsName);
}

double Suspension::CamberStiffnessForce(int32_t anAxis, int32_t anPosition, int32_t aeUnitsName) const {
  RequireForceAxis(anAxis, anPosition);
  return Out(camberStiffnessForce_[static_cast<std::size_t>(anAxis)][Index(anPosition)], eUCAngularSpringRate,
             aeUnitsName);
}

void Suspension::SetCamberStiffnessForce(int32_t anAxis, int32_t anPosition, double value, int32_t aeUnitsName) {
  RequireForceAxis(anAxis, anPosition);
  camberStiffnessForce_[static_cast<std::size_t>(anAxis)][Index(anPosition)] =
      In(value, eUCAngularSpringRate, aeUnitsName);
}

double Suspension::CamberStiffnessMoment(int32_t anAxis, int32_t anPosition, int32_t aeUnitsName) const {
  RequireMomentAxis(anAxis, anPosition);
  return Out(camberStiffnessMoment_[Index(anPosition)], eUCTorsionalSpringRate, aeUnitsName);
}

void Suspension::SetCamberStiffnessMoment(int32_t anAxis, int32_t anPosition, double value, int32_t aeUnitsName) {
  RequireMomentAxis(anAxis, anPosition);
  camberStiffnessMoment_[Index(anPosition)] = In(value, eUCTorsionalSpringRate, aeUnitsName);
}

double Suspension::ToeStiffnessForce(int32_t anAxis, int32_t anPosition, int32_t aeUnitsName) const {
  RequireForceAxis(anAxis, anPosition);
  return Out(toeStiffnessForce_[static_cast<std::size_t>(anAxis)][Index(anPosition)], eUCAngularSpringRate,
             aeUnitsName);
}

void Suspension::SetToeStiffnessForce(int32_t anAxis, int32_t anPosition, double value, int32_t aeUnitsName) {
  RequireForceAxis(anAxis, anPosition);
  toeStiffnessForce_[static_cast<std::size_t>(anAxis)][Index(anPosition)] = In(value, eUCAngularSpringRate, aeUnitsName);
}

double Suspension::ToeStiffnessMoment(int32_t anAxis, int32_t anPosition, int32_t aeUnitsName) const {
  RequireMomentAxis(anAxis, anPosition);
  return Out(toeStiffnessMoment_[Index(anPosition)], eUCTorsionalSpringRate, aeUnitsName);
}

void Suspension::SetToeStiffnessMoment(int32_t anAxis, int32_t anPosition, double value, int32_t aeUnitsName) {
  RequireMomentAxis(anAxis, anPosition);
  toeStiffnessMoment_[Index(anPosition)] = In(value, eUCTorsionalSpringRate, aeUnitsName);
}

double Suspension::RackRatio(int32_t aeUnitsName) const { return OutPerLength(rackRatio_, aeUnitsName); }

void Suspension::SetRackRatio(double value, int32_t aeUnitsName) { rackRatio_ = InPerLength(value, aeUnitsName); }

// --- components ---------------------------------------------------------------------------------

const std::string& Suspension::BumpRubberComponentName(int32_t anPosition) const {
  RequireStrutPosition(anPosition);
  return bumpRubberComponentName_[Index(anPosition)];
}

void Suspension::SetBumpRubberComponentName(int32_t anPosition, const std::string& value) {
  RequireStrutPosition(anPosition);
  // Titles are file names and compare as the file system does: a change of letter case is a change.
  if (value == bumpRubberComponentName_[Index(anPosition)]) return;
  bumpRubberComponentName_[Index(anPosition)] = MServices::BlankIfNone(value);
  bumpRubberChanged_[Index(anPosition)] = true;
}

const std::string& Suspension::SuspVariableComponentName(int32_t anPosition) const {
  RequireCorner(anPosition);
  return suspVariableComponentName_[Index(anPosition)];
}

void Suspension::SetSuspVariableComponentName(int32_t anPosition, const std::string& value) {
  RequireCorner(anPosition);
  if (value == suspVariableComponentName_[Index(anPosition)]) return;
  suspVariableComponentName_[Index(anPosition)] = MServices::BlankIfNone(value);
  suspVariableChanged_[Index(anPosition)] = true;
}

void Suspension::SetSuspInventoryComponentName(const std::string& value) {
  if (value == suspInventoryComponentName_) return;
  suspInventoryComponentName_ = MServices::BlankIfNone(value);
  suspInventoryChanged_ = true;
}

SuspBumpRubber& Suspension::BumpRubber(int32_t anPosition) const {
  RequireStrutPosition(anPosition);
  return struts_[Index(anPosition)]->BumpRubber();
}

SuspVariable& Suspension::SuspVariable(int32_t anPosition) const {
  RequireCorner(anPosition);
  return struts_[Index(anPosition)]->SuspVariable();
}

void Suspension::SetSuspInventory(std::unique_ptr<velmora::SuspInventory> inventory) {
  inventory_ = inventory ? std::move(inventory) : std::make_unique<velmora::SuspInventory>();
}

bool Suspension::HasSuspInventory() const { return !MServices::BlankIfNone(suspInventoryComponentName_).empty(); }

CDSusStrut& Suspension::Strut(int32_t anPosition) const {
  if (anPosition < ePosF || anPosition > ePosRR) RaiseInvalidPosition();
  return *struts_[Index(anPosition)];
}

bool Suspension::BumpRubberChanged(int32_t anPosition) const {
  if (anPosition < ePosF || anPosition > ePosRR) platform::RaiseSubscriptOutOfRange();
  return bumpRubberChanged_[Index(anPosition)];
}

void Suspension::SetBumpRubberChanged(int32_t anPosition, bool value) {
  if (anPosition < ePosF || anPosition > ePosRR) platform::RaiseSubscriptOutOfRange();
  bumpRubberChanged_[Index(anPosition)] = value;
}

bool Suspension::SuspVariableChanged(int32_t anPosition) const {
  if (!IsCorner(anPosition)) platform::RaiseSubscriptOutOfRange();
  return suspVariableChanged_[Index(anPosition)];
}

void Suspension::SetSuspVariableChanged(int32_t anPosition, bool value) {
  if (!IsCorner(anPosition)) platform::RaiseSubscriptOutOfRange();
  suspVariableChanged_[Index(anPosition)] = value;
}

double Suspension::CamberSetupOffset(int32_t anPosition) const {
  if (!IsCorner(anPosition)) platform::RaiseSubscriptOutOfRange();
  return camberSetupOffset_[Index(anPosition)];
}

double Suspension::ARBTorsionalRateInUse(int32_t anPosition) const {
  if (!IsAxle(anPosition)) platform::RaiseSubscriptOutOfRange();
  return arbTorsionalRateInUse_[Index(anPosition)];
}

void Suspension::ComponentsRead() {
  const std::string& folder = StartMain::Get().ProjectFolder();
  std::string failures;
  // One component: a bare file title in the project folder, an empty title giving a default component.
  const auto load = [&](const std::string& title, const char* extension, DataComponent& component,
                        const std::string& label) {
    std::string problem;
    if (title.empty()) {
      component.Initialise();
      return;
    }
    std::string path;
    try {
      path = MLibDataClass::ComponentFilePath(folder, title, extension);
    } catch (...) {
      failures += "\t" + label + " file = " + folder + title + "." + extension + "\r";
      return;
    }
    if (!MLibDataClass::LoadComponent(path, component, label, problem)) failures += problem;
  };

  if (suspInventoryChanged_) {
    load(suspInventoryComponentName_, "sin", *inventory_, "Suspension Inventory");
    suspInventoryChanged_ = false;
  }
  for (int32_t corner = ePosFL; corner <= ePosRR; ++corner) {
    CDSusStrut& strut = *struts_[Index(corner)];
    if (bumpRubberChanged_[Index(corner)]) {
      load(bumpRubberComponentName_[Index(corner)], "rub", strut.BumpRubber(),
           MLibDataClass::PositionName(corner, false) + " Bump Rubber");
      bumpRubberChanged_[Index(corner)] = false;
    }
    // With fixed characteristics the geometry waits until the tables are switched on.
    if (!isFixedCharacteristics_ && suspVariableChanged_[Index(corner)]) {
      load(suspVariableComponentName_[Index(corner)], "svr", strut.SuspVariable(), "Susp Variable");
      suspVariableChanged_[Index(corner)] = false;
    }
  }
  for (int32_t axle = ePosF; axle <= ePosR; ++axle) {
    if (bumpRubberChanged_[Index(axle)]) {
      load(bumpRubberComponentName_[Index(axle)], "rub", struts_[Index(axle)]->BumpRubber(),
           MLibDataClass::PositionName(axle, false) + " Bump Rubber");
      bumpRubberChanged_[Index(axle)] = false;
    }
  }
  if (!failures.empty()) {
    platform::Raise(err::kComponentFilesUnreadable, "Suspension.ComponentsRead",
                    MLibDataClass::ComponentReadProblemsMessage("Suspension", failures));
  }
}

void Suspension::Refresh() {
  if (!holdComponentsRead_) ComponentsRead();
  const bool inventory = HasSuspInventory();
  const auto springRateOf = [&](int32_t p) {
    if (!inventory) return springRate_[Index(p)];
    const InventoryItem* item = inventory_->FindSpringItem(springName_[Index(p)]);
    return item != nullptr ? item->Value() : 0.0;
  };
  for (int32_t corner = ePosFL; corner <= ePosRR; ++corner) {
    CDSusStrut& strut = *struts_[Index(corner)];
    strut.SetBumpTravel(bumpTravel_[Index(corner)]);
    strut.SetDroopTravel(droopTravel_[Index(corner)]);
    strut.SetSpringRate(springRateOf(corner));
    strut.SetDamperPreload(damperPreload_[Index(corner)]);
    strut.SetSpringPreload(springPreload_[Index(corner)]);
    strut.SetRideHeightSetup(rideHeightSetup_[Index(corner)]);
    strut.SetStrutLengthSetup(strutLengthSetup_[Index(corner)]);
    strut.SetIsFixedCharacteristics(isFixedCharacteristics_);
  }
  for (int32_t axle = ePosF; axle <= ePosR; ++axle) {
    CDSusStrut& strut = *struts_[Index(axle)];
    strut.SetBumpTravel(bumpTravel_[Index(axle)]);
    strut.SetDroopTravel(droopTravel_[Index(axle)]);
    strut.SetSpringRate(springRateOf(axle));
    strut.SetStrutLengthSetup(strutLengthSetup_[Index(axle)]);
    strut.SetIsFixedCharacteristics(true);  // an axle's centre element always works with its fixed ratio
    if (inventory) {
      const InventoryItem* bar = inventory_->FindARBItem(arbName_[Index(axle)]);
      arbTorsionalRateInUse_[Index(axle)] = bar != nullptr ? bar->Value() : 0.0;
    } else {
      arbTorsionalRateInUse_[Index(axle)] = arbTorsionalRate_[Index(axle)];
    }
  }
  steering_->BuildSteeringTables(*this);
}

}  // namespace velmora
