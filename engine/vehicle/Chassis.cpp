// The chassis's properties with their position and unit handling, the derivation of the masses as
// run, and the pitch and roll angles the vehicle mechanics ask for.
#include "vehicle/Chassis.h"

#include <cmath>

#include "foundation/EngineLibrary.h"
#include "platform/Error.h"
#include "utilities/CTrigonometry.h"

namespace velmora {

namespace {

// Degrees per radian of the engine's geometry (pi taken as 3.141592654).
constexpr double kDegreesPerRadian = 360.0 / 2.0 / 3.141592654;

[[noreturn]] void RaiseInvalidPosition() {
  platform::Raise(platform::err::kInvalidPropertyArrayIndex, kApplicationName,
                  "Invalid position argument");
}

bool IsAxle(int32_t p) noexcept { return p == ePosF || p == ePosR; }
bool IsCorner(int32_t p) noexcept { return p >= ePosFL && p <= ePosRR; }
bool IsLeftCorner(int32_t p) noexcept { return p == ePosFL || p == ePosRL; }
bool IsAnyPosition(int32_t p) noexcept { return p >= ePosF && p <= ePosRR; }
bool IsAxleOrCorner(int32_t p) noexcept { return IsAxle(p) || IsCorner(p); }

std::size_t Index(int32_t p) noexcept { return static_cast<std::size_t>(p); }

// The engine-wide trigonometry routines (stateless, so one instance serves every chassis).
const bku::CTrigonometry& Trigonometry() {
  static const bku::CTrigonometry trig;
  return trig;
}

}  // namespace

// --- stored inputs ----------------------------------------------------------------------------

double Chassis::AxleInertia(int32_t anPosition, int32_t aeUnitsName) const {
  return kAxleInertia.Get(data_, anPosition, Units(), aeUnitsName);
}

void Chassis::SetAxleInertia(int32_t anPosition, double value, int32_t aeUnitsName) {
  kAxleInertia.Set(data_, anPosition, value, Units(), aeUnitsName);
}

double Chassis::BrakingAuthorityMax(int32_t aeUnitsName) const { return kBrakingAuthorityMax.Get(data_, Units(), aeUnitsName); }

void Chassis::SetBrakingAuthorityMax(double value, int32_t aeUnitsName) {
  kBrakingAuthorityMax.Set(data_, value, Units(), aeUnitsName);
}

double Chassis::BrakingRollOffRate(int32_t aeUnitsName) const { return kBrakingRollOffRate.Get(data_, Units(), aeUnitsName); }

void Chassis::SetBrakingRollOffRate(double value, int32_t aeUnitsName) {
  kBrakingRollOffRate.Set(data_, value, Units(), aeUnitsName);
}

double Chassis::FuelDensity(int32_t aeUnitsName) const { return kFuelDensity.Get(data_, Units(), aeUnitsName); }

void Chassis::SetFuelDensity(double value, int32_t aeUnitsName) { kFuelDensity.Set(data_, value, Units(), aeUnitsName); }

double Chassis::RHMeasurementPointX(int32_t anPosition, int32_t aeUnitsName) const {
  return kRHMeasurementPointX.Get(data_, anPosition, Units(), aeUnitsName);
}

void Chassis::SetRHMeasurementPointX(int32_t anPosition, double value, int32_t aeUnitsName) {
  kRHMeasurementPointX.Set(data_, anPosition, value, Units(), aeUnitsName);
}

double Chassis::RHMeasurementPointY(int32_t anPosition, int32_t aeUnitsName) const {
  return kRHMeasurementPointY.Get(data_, anPosition, Units(), aeUnitsName);
}

void Chassis::SetRHMeasurementPointY(int32_t anPosition, double value, int32_t aeUnitsName) {
  kRHMeasurementPointY.Set(data_, anPosition, value, Units(), aeUnitsName);
  double& held = data_.rhPointY[Index(anPosition)];
  held = std::fabs(held);
}

double Chassis::SetupWheelRadius(int32_t anPosition, int32_t aeUnitsName) const {
  return kSetupWheelRadius.Get(data_, anPosition, Units(), aeUnitsName);
}

void Chassis::SetSetupWheelRadius(int32_t anPosition, double value, int32_t aeUnitsName) {
  kSetupWheelRadius.Set(data_, anPosition, value, Units(), aeUnitsName);
}

double Chassis::SprungMassCGHeightRef(int32_t aeUnitsName) const {
  return kSprungMassCGHeightRef.Get(data_, Units(), aeUnitsName);
}

void Chassis::SetSprungMassCGHeightRef(double value, int32_t aeUnitsName) {
  kSprungMassCGHeightRef.Set(data_, value, Units(), aeUnitsName);
}

double Chassis::SprungMassDelta(int32_t anPosition, int32_t aeUnitsName) const {
  return kSprungMassDelta.Get(data_, anPosition, Units(), aeUnitsName);
}

void Chassis::SetSprungMassDelta(int32_t anPosition, double value, int32_t aeUnitsName) {
  kSprungMassDelta.Set(data_, anPosition, value, Units(), aeUnitsName);
}

double Chassis::TotalMassSetup(int32_t anPosition, int32_t aeUnitsName) const {
  // The corners as set; the axles and the total as Refresh summed them.
  if (!IsAnyPosition(anPosition)) RaiseInvalidPosition();
  if (IsCorner(anPosition)) return kTotalMassSetup.Get(data_, anPosition, Units(), aeUnitsName);
  return kTotalMassSetup.units.Out(Units(), totalMassSetupSums_[Index(anPosition)], aeUnitsName);
}

void Chassis::SetTotalMassSetup(int32_t anPosition, double value, int32_t aeUnitsName) {
  kTotalMassSetup.Set(data_, anPosition, value, Units(), aeUnitsName);
}

double Chassis::Track(int32_t anPosition, int32_t aeUnitsName) const {
  return kTrack.Get(data_, anPosition, Units(), aeUnitsName);
}

void Chassis::SetTrack(int32_t anPosition, double value, int32_t aeUnitsName) {
  kTrack.Set(data_, anPosition, value, Units(), aeUnitsName);
}

double Chassis::UnsprungMassCGHeight(int32_t anPosition, int32_t aeUnitsName) const {
  return kUnsprungMassCGHeight.Get(data_, anPosition, Units(), aeUnitsName);
}

void Chassis::SetUnsprungMassCGHeight(int32_t anPosition, double value, int32_t aeUnitsName) {
  kUnsprungMassCGHeight.Set(data_, anPosition, value, Units(), aeUnitsName);
}

double Chassis::UnsprungMassDelta(int32_t anPosition, int32_t aeUnitsName) const {
  return kUnsprungMassDelta.Get(data_, anPosition, Units(), aeUnitsName);
}

void Chassis::SetUnsprungMassDelta(int32_t anPosition, double value, int32_t aeUnitsName) {
  kUnsprungMassDelta.Set(data_, anPosition, value, Units(), aeUnitsName);
}

double Chassis::UnsprungMassSetup(int32_t anPosition, int32_t aeUnitsName) const {
  // FL and RL as set; the other positions as Refresh mirrored them.
  if (IsLeftCorner(anPosition)) return kUnsprungMassSetup.Get(data_, anPosition, Units(), aeUnitsName);
  if (!IsAxleOrCorner(anPosition)) RaiseInvalidPosition();
  return kUnsprungMassSetup.units.Out(Units(), unsprungMassSetupMirror_[Index(anPosition)], aeUnitsName);
}

void Chassis::SetUnsprungMassSetup(int32_t anPosition, double value, int32_t aeUnitsName) {
  kUnsprungMassSetup.Set(data_, anPosition, value, Units(), aeUnitsName);
}

double Chassis::Wheelbase(int32_t aeUnitsName) const { return kWheelbase.Get(data_, Units(), aeUnitsName); }

void Chassis::SetWheelbase(double value, int32_t aeUnitsName) { kWheelbase.Set(data_, value, Units(), aeUnitsName); }

// --- defaults and derived values ----------------------------------------------------------------

void Chassis::ResetData() {
  // LazyGearChange keeps its value: it belongs to the powertrain strategy, not to the car's data.
  const bool lazy = data_.lazyGearChange;
  Component<Chassis>::ResetData();
  data_.lazyGearChange = lazy;
  ClearDerived();
}

void Chassis::ClearDerived() {
  totalMassSetupSums_ = {};
  unsprungMassSetupMirror_ = {};
  unsprungMassGrid_ = {};
  sprungMassSetup_ = {};
  totalMassGrid_ = {};
  sprungMassGrid_ = {};
  massPropFrontGrid_ = 0;
  sprungMassPropFrontGrid_ = 0;
}

void Chassis::Refresh() {
  PositionTable ums = data_.unsprungMassSetup;
  PositionTable& umg = unsprungMassGrid_;
  PositionTable tms = data_.totalMassSetup;
  PositionTable& sms = sprungMassSetup_;
  PositionTable& tmg = totalMassGrid_;
  PositionTable& smg = sprungMassGrid_;
  const PositionTable& umd = data_.unsprungMassDelta;

  // The setup unsprung mass is entered per corner of the left side and applies to both corners of the axle.
  ums[ePosFR] = ums[ePosFL];
  ums[ePosRR] = ums[ePosRL];
  ums[ePosF] = 2 * ums[ePosFL];
  ums[ePosR] = 2 * ums[ePosRL];

  // Race wheels replace the setup wheels only when the car was measured on setup wheels.
  if (data_.setupWheelsAreUsed) {
    umg[ePosFL] = ums[ePosFL] + umd[ePosFL];
    umg[ePosRL] = ums[ePosRL] + umd[ePosRL];
  } else {
    umg[ePosFL] = ums[ePosFL];
    umg[ePosRL] = ums[ePosRL];
  }
  umg[ePosFR] = umg[ePosFL];
  umg[ePosRR] = umg[ePosRL];
  umg[ePosF] = umg[ePosFL] + umg[ePosFR];
  umg[ePosR] = umg[ePosRL] + umg[ePosRR];

  tms[ePosF] = tms[ePosFL] + tms[ePosFR];
  tms[ePosR] = tms[ePosRL] + tms[ePosRR];
  tms[ePosT] = tms[ePosF] + tms[ePosR];

  sms[ePosF] = tms[ePosF] - (ums[ePosFL] + ums[ePosFR]);
  sms[ePosR] = tms[ePosR] - (ums[ePosRL] + ums[ePosRR]);
  sms[ePosT] = sms[ePosF] + sms[ePosR];

  const double fuelMass = data_.fuelVolumeDelta * data_.fuelDensity;
  const double frontFuel = data_.fuelMassPropFront * fuelMass;
  const double rearFuel = fuelMass - frontFuel;

  // The sprung mass as run of an axle is split equally between its corners.
  const double frontHalf = (sms[ePosF] + data_.sprungMassDelta[ePosF] + frontFuel) / 2;
  const double rearHalf = (sms[ePosR] + data_.sprungMassDelta[ePosR] + rearFuel) / 2;
  tmg[ePosFL] = frontHalf + umg[ePosFL];
  tmg[ePosFR] = frontHalf + umg[ePosFR];
  tmg[ePosRL] = rearHalf + umg[ePosRL];
  tmg[ePosRR] = rearHalf + umg[ePosRR];
  tmg[ePosF] = tmg[ePosFL] + tmg[ePosFR];
  tmg[ePosR] = tmg[ePosRL] + tmg[ePosRR];
  tmg[ePosT] = tmg[ePosF] + tmg[ePosR];

  massPropFrontGrid_ = tmg[ePosT] > 0 ? tmg[ePosF] / tmg[ePosT] : 0.0;

  smg[ePosF] = tmg[ePosF] - umg[ePosF];
  smg[ePosR] = tmg[ePosR] - umg[ePosR];
  smg[ePosT] = smg[ePosF] + smg[ePosR];

  sprungMassPropFrontGrid_ = smg[ePosT] > 0 ? smg[ePosF] / smg[ePosT] : 0.0;
  totalMassSetupSums_ = tms;
  unsprungMassSetupMirror_ = ums;
}

double Chassis::TotalMassGrid(int32_t anPosition, int32_t aeUnitsName) const {
  if (!IsAnyPosition(anPosition)) RaiseInvalidPosition();
  return kTotalMassSetup.units.Out(Units(), totalMassGrid_[Index(anPosition)], aeUnitsName);
}

namespace {

/// The angle [deg] of the point (x, y), x first, as the library's two-argument arc tangent gives it. Where x is
/// positive and y / x finite (a body's pitch over its wheelbase, its roll over its track) that is the arc tangent
/// of y / x, taken here: the vertical state asks for both at every trial attitude. Every other point goes to the
/// library, for its quadrants and its errors.
double AngleDegrees(double x, double y) {
  const double slope = y / x;
  if (x > 0.0 && std::isfinite(slope)) return std::atan(slope) * kDegreesPerRadian;
  return Trigonometry().ArcTan2(x, y) * kDegreesPerRadian;
}

}  // namespace

double Chassis::PitchAngle(double front, double rear) const { return AngleDegrees(data_.wheelbase, rear - front); }

double Chassis::RollAngle(double left, double right) const { return AngleDegrees(data_.track[ePosF], left - right); }

}  // namespace velmora
