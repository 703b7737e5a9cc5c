// The engine's lookups for every vehicle state: mapped torque and the throttle for a torque from the
// torque maps, the air-density and ram-air torque factor, fuel flow from the BSFC table and the rpm of
// maximum power. They read the stored tables in place, allocate nothing, and never answer an infinite
// or undefined number: such a value raises error 6.
#include <cmath>
#include <string>

#include "external/ExternalLibraries.h"
#include "foundation/EngineErrors.h"
#include "foundation/MMaths.h"
#include "platform/Error.h"
#include "platform/Numbers.h"
#include "powertrain/Engine.h"

namespace velmora {

namespace {

/// Density [kg/m3] at which mapped torque is delivered unchanged.
constexpr double kReferenceDensity = 1.225;
/// Reference intake pressure [Pa] of the ram-air term.
constexpr double kReferencePressure = 101000.0;

/// The value, or error 6 (source given) when it is infinite or undefined.
double Finite(double value, const char* source) {
  if (!std::isfinite(value)) platform::Raise(platform::err::kOverflow, source);
  return value;
}

}  // namespace

int32_t Engine::ClampPage(int32_t page) const noexcept {
  if (page > data_.pageCount) return data_.pageCount;
  if (page == 0) return 1;
  return page;
}

double Engine::FindEngineTorque(int32_t map, int32_t page, double rpm, double throttle, bool& revLimiter,
                                platform::DoubleArray& stateVector) const {
  if (altEngineUse_) {
    return Finite(Library().FindEngineTorque(Client(), stateVector, rpm, throttle, revLimiter),
                  "Engine.FindEngineTorque");
  }
  if (map > MapCount() - 1) {
    platform::Raise(err::kArgumentOutOfRange, "Engine.FindEngineTorque",
                    "Engine map index requested is " + std::to_string(map) + " but highest index available is " +
                        std::to_string(MapCount() - 1));
  }
  if (map < 0) platform::Raise(platform::err::kSubscriptOutOfRange, "Engine.FindEngineTorque");
  if (rpm == 0) rpm = 100;
  int32_t status = 0;
  return MMaths::Interpolate3dTableDbl(data_.maps[static_cast<std::size_t>(map)], rpm, throttle, ClampPage(page), data_.rpmCount,
                                       data_.throttleCount, data_.pageCount, status);
}

double Engine::FindEngineThrottle(int32_t map, int32_t page, double rpm, double torque,
                                  platform::DoubleArray& stateVector) const {
  if (altEngineUse_) {
    return Finite(Library().FindEngineThrottle(Client(), stateVector, rpm, torque), "Engine.FindEngineThrottle");
  }
  if (map < 0 || map >= MapCount()) platform::Raise(platform::err::kSubscriptOutOfRange, "Engine.FindEngineThrottle");
  int32_t status = 0;
  return MMaths::BackInterpolatePageDblCol(data_.maps[static_cast<std::size_t>(map)], ClampPage(page), rpm, torque,
                                           data_.rpmCount, data_.throttleCount, status);
}

double Engine::FindDensityFactor(double density) const {
  if (altEngineReady_ || data_.noEnvCompensation) return 1;
  return Finite(density / kReferenceDensity, "Engine.FindDensityFactor");
}

double Engine::FindTorqueFactor(double density, double speed) const {
  const double ramAir = (0.5 * density * speed * speed * AirboxEfficiency() + kReferencePressure) / kReferencePressure;
  return Finite(ramAir * FindDensityFactor(density) * OutputModifier(), "Engine.FindTorqueFactor");
}

double Engine::FindMapTorque(double torque, double density, double speed) const {
  try {
    return platform::CheckedDivide(torque, FindTorqueFactor(density, speed));
  } catch (...) {
    platform::Reraise("Engine.FindMapTorque");
  }
}

double Engine::FindActualTorque(double torque, double density, double speed) const {
  return Finite(torque * FindTorqueFactor(density, speed), "Engine.FindActualTorque");
}

void Engine::FindFuelConsumption(double rpm, double throttle, double time, double power, double& mass,
                                 double& flow) const {
  double bsfc = 0;  // [g/kW.h]
  if (data_.bsfc.UBound(1) > 1 || data_.bsfc.UBound(2) > 1) {
    int32_t status = 0;
    bsfc = MMaths::InterpolateTableDbl(data_.bsfc, rpm, throttle, data_.bsfc.UBound(1), data_.bsfc.UBound(2), status);
  }
  const double rate = Finite(power / 1000 * bsfc / 1000, "Engine.FindFuelConsumption");  // [kg/h]
  mass = Finite(time / 3600 * rate, "Engine.FindFuelConsumption");
  flow = rate;
}

int32_t Engine::MaxPowerRpmOfMap(int32_t map) const {
  if (altEngineUse_) {
    map = 0;
    if (!altMaxPowerRpmFetched_) {
      try {
        maxPowerRpm_[0] = Library().GetMaxPowerRpm(Client());
      } catch (...) {
        const platform::Error e = platform::CurrentError();
        platform::Raise(err::kExternalDataIncompatible, "Engine.MaxPowerRpm",
                        "There was an error finding MaxPowerRPM, required for CVT option (error was: " +
                            e.Description() + ")");
      }
      altMaxPowerRpmFetched_ = true;
    }
  }
  if (map < 0 || static_cast<std::size_t>(map) >= maxPowerRpm_.size())
    platform::Raise(platform::err::kSubscriptOutOfRange, "Engine.MaxPowerRpm");
  return platform::ToLongRounded(maxPowerRpm_[static_cast<std::size_t>(map)]);
}

}  // namespace velmora
