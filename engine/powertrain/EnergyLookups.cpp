// The energy system's lookups for every vehicle state: MGU torque and throttle from the maps, the
// generator limit, MGU and store losses, brake pressures and the recovered braking torque. They read
// the tables in place and allocate nothing.
#include <cmath>

#include "foundation/EngineErrors.h"
#include "foundation/MMaths.h"
#include "foundation/NumericTools.h"
#include "platform/Error.h"
#include "platform/Numbers.h"
#include "powertrain/Energy.h"
#include "utilities/CInterpolate.h"

namespace velmora {

namespace {

const bku::CInterpolate& Interpolator() { return Interpolation(); }

}  // namespace

double Energy::FindMotorTorque(int32_t map, double rpm, double throttle) const {
  if (!usesMotorMaps_) return 0;
  int32_t status = 0;
  return MMaths::InterpolateTableDbl(Map(map), rpm, throttle, data_.mapRows, data_.mapCols, status);
}

double Energy::FindMotorThrottle(int32_t map, double rpm, double torque) const {
  if (!usesMotorMaps_) return 0;
  int32_t status = 0;
  return MMaths::BackInterpolateTableDbl(Map(map), rpm, torque, data_.mapRows, data_.mapCols, status);
}

double Energy::FindGeneratorTorqueLimit(double rpm) const {
  return Interpolator().OneDLinearInterpolate(bku::eInterpExtrapolate, data_.generator.x, data_.generator.y, rpm);
}

double Energy::FindMGUPowerLoss(double rpm, double torque) const {
  int32_t status = 0;
  return MMaths::InterpolateTableDbl(data_.mguLoss, rpm, torque, data_.mguLoss.UBound(1), data_.mguLoss.UBound(2), status);
}

double Energy::FindBrakePressure(int32_t axle, double force) const {
  const Curve& curve = data_.brakePressure[AxleIndex(axle)];
  return Interpolator().OneDLinearInterpolate(bku::eInterpExtrapolate, curve.x, curve.y, force);
}

double Energy::FindBrakeRecoveryTorque(double rpm, double frontPressure, double rearPressure) const {
  int32_t status = 0;
  return MMaths::InterpolateTableDbl(data_.brakeRecoveryTorque, rpm, 0.5 * (frontPressure + rearPressure),
                                     data_.brakeRecoveryTorque.UBound(1), data_.brakeRecoveryTorque.UBound(2), status);
}

double Energy::FindBatteryPowerLoss(double power, double storedEnergy, double& voltage, double& current) const {
  if (!data_.useBatteryModel) {
    const double factor = power < 0 ? derived_.chargeLossFactor : derived_.dischargeLossFactor;
    // A zero efficiency leaves no finite loss factor: refused rather than giving an infinite loss.
    if (!std::isfinite(factor)) platform::Raise(platform::err::kDivisionByZero, "Energy.FindBatteryPowerLoss");
    const double loss = platform::CheckedFinite(power * factor);
    voltage = 0;
    current = 0;
    return loss;
  }
  const double soc = platform::CheckedDivide(storedEnergy, data_.storedEnergyMax);
  const double openVoltage = Interpolator().OneDLinearInterpolate(bku::eInterpExtrapolate, data_.openVoltage.x, data_.openVoltage.y, soc);
  const double r = data_.batteryInternalResistance;
  double i = 0;
  if (r == 0) {
    i = platform::CheckedDivide(power, openVoltage);
  } else {
    // The current for which the terminal power (Voc - R I) I equals the power asked for.
    const double vocSquared = openVoltage * openVoltage;
    if (4 * r * power > vocSquared) {
      platform::Raise(err::kDerivedTablesFailed, "Energy.FindBatteryPowerLoss",
                      "MGU power consumption exceeds battery capability");
    }
    const double s = std::sqrt(vocSquared - 4 * r * power);
    i = (power >= 0 && openVoltage < s) ? (openVoltage + s) / (2 * r) : (openVoltage - s) / (2 * r);
    i = platform::CheckedFinite(i);
  }
  int32_t status = 0;
  const double loss =
      i < 0 ? MMaths::InterpolateTableDbl(data_.chargeLoss, -i, soc, data_.chargeLoss.UBound(1), data_.chargeLoss.UBound(2), status)
            : MMaths::InterpolateTableDbl(data_.dischargeLoss, i, soc, data_.dischargeLoss.UBound(1), data_.dischargeLoss.UBound(2),
                                          status);
  voltage = openVoltage - i * r;
  current = i;
  return loss;
}

}  // namespace velmora
