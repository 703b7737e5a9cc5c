// Environment: ambient conditions, the standard-atmosphere pressure and altitude relation, the air
// density model, the ".env" file and the self-tests.
#include "track/Environment.h"

#include <cmath>
#include <filesystem>
#include <utility>

#include "foundation/EngineErrors.h"
#include "foundation/MLibDataClass.h"
#include "platform/Error.h"
#include "platform/NumberText.h"
#include "platform/Numbers.h"
#include "platform/Text.h"
#include "utilities/CFileStream.h"

namespace velmora {

namespace {

constexpr const char* kCrLf = "\r\n";
constexpr const char* kRefreshSource = "Environment.Refresh";

// Standard atmosphere: sea-level temperature [K], lapse rate [K/m], pressure exponent, sea-level pressure [Pa].
constexpr double kSeaLevelTemperature = 288.15;
constexpr double kLapseRate = 0.0065;
constexpr double kPressureExponent = 5.255876113;
constexpr double kSeaLevelPressure = 101325.0;
// The density model's freezing point [K] and the density of dry air there at standard pressure [kg/m3].
constexpr double kFreezingPoint = 273.16;
constexpr double kDensityAtFreezing = 1.292;

/// Raises a failure of Refresh: an input outside the range in which the atmosphere model has a value.
[[noreturn]] void RaiseRefreshFailure(const std::string& what) {
  platform::Raise(err::kArgumentOutOfRange, kRefreshSource, what);
}

}  // namespace

Environment::Environment() { Initialise(); }

bool Environment::DataRead(const std::string& asFilePath) {
  const bool read = DataComponent::DataRead(asFilePath);  // raises, leaving the environment as it was, on failure
  // The file is read into a re-initialised environment, whose density is that of the defaults.
  density_ = Environment().density_;
  return read;
}

void Environment::ResetData() {
  // UseAltitude is the user's choice of input and survives a re-initialisation.
  const bool useAltitude = data_.useAltitude;
  Component<Environment>::ResetData();
  data_.useAltitude = useAltitude;
}

const FieldList<Environment::Data>& Environment::Fields() {
  using F = FieldList<Data>;
  // "ENV 2.0" lacks some of these keys: an absent number reads as 0 and an absent switch as False.
  // Altitude and its switch take no part in the comparison (see DiffersFromSnapshot).
  static const F fields{
      F::Number("ALTITUDE", kAltitude).NotCompared().Caption("&Elevation:"),
      F::Number("PRESSURE", kPressure).Compare(3).AbsentReads(0).Caption("P&ressure:").Check(FieldCheck::Above(0)),
      F::Number("TEMPERATURE", kTemperature).Compare(3).AbsentReads(0).Caption("&Temperature:"),
      F::Number("RELATIVE HUMIDITY", kRelativeHumidity).Compare(5)
          .Caption("Relative H&umidity:").Check(FieldCheck::Within(0, 1)),
      F::Number("DIRECTION", &Data::windDirection).Compare(3).Caption("D&irection:").UnitsLabel("degrees")
          .Tip("Counter-clockwise from North on the Track map"),
      F::Flag("USE ALTITUDE", &Data::useAltitude).NotCompared().AbsentReads(0),
      F::Number("WINDSPEED", kWindSpeed).Compare(3).Caption("S&peed:"),
  };
  return fields;
}

double Environment::Altitude(int32_t aeUnitsName) const { return kAltitude.Get(data_, Units(), aeUnitsName); }

void Environment::SetAltitude(double arAltitude, int32_t aeUnitsName) {
  kAltitude.Set(data_, arAltitude, Units(), aeUnitsName);
}

double Environment::Pressure(int32_t aeUnitsName) const { return kPressure.Get(data_, Units(), aeUnitsName); }

void Environment::SetPressure(double arPressure, int32_t aeUnitsName) {
  kPressure.Set(data_, arPressure, Units(), aeUnitsName);
}

double Environment::Temperature(int32_t aeUnitsName) const { return kTemperature.Get(data_, Units(), aeUnitsName); }

void Environment::SetTemperature(double arTemperature, int32_t aeUnitsName) {
  kTemperature.Set(data_, arTemperature, Units(), aeUnitsName);
}

double Environment::WindSpeed(int32_t aeUnitsName) const { return kWindSpeed.Get(data_, Units(), aeUnitsName); }

void Environment::SetWindSpeed(double arWindSpeed, int32_t aeUnitsName) {
  kWindSpeed.Set(data_, arWindSpeed, Units(), aeUnitsName);
}

void Environment::SetUseAltitude(bool abUseAltitude) {
  data_.useAltitude = abUseAltitude;
}

bool Environment::DiffersFromSnapshot(const DataComponent& snapshot) const {
  // The comparison leaves altitude and its switch out, yet an edit of them is an unsaved change.
  const auto& saved = static_cast<const Environment&>(snapshot);
  return IsDifferent(snapshot) || MLibDataClass::NumbersDiffer(data_.altitude, saved.data_.altitude, 3) ||
         data_.useAltitude != saved.data_.useAltitude;
}

void Environment::Refresh() {
  // Everything is worked out first and stored together, so a failure leaves no mixture of new and old values.
  double pressure = data_.pressure;
  double altitude = data_.altitude;
  const double t = data_.temperature;
  const double relativeHumidity = data_.relativeHumidity;
  if (data_.useAltitude) {
    const double base = kSeaLevelTemperature - kLapseRate * altitude;
    if (!(base > 0.0) || !std::isfinite(altitude))
      RaiseRefreshFailure("The altitude " + platform::NumberText(altitude) +
                          " m lies beyond the standard atmosphere, which ends below " +
                          platform::NumberText(kSeaLevelTemperature / kLapseRate) + " m");
    try {
      pressure = platform::CheckedFinite(std::pow(kSeaLevelTemperature / base, -kPressureExponent) * kSeaLevelPressure / 100.0);
    } catch (const platform::Error& e) {
      RaiseRefreshFailure("No pressure follows from the altitude " + platform::NumberText(altitude) + " m: " + e.Description());
    }
  } else {
    if (!(pressure >= 0.0) || !std::isfinite(pressure))
      RaiseRefreshFailure("No altitude follows from the pressure " + platform::NumberText(pressure) +
                          " mbar: it must not be negative");
    altitude = platform::CheckedFinite((std::pow(pressure * 100.0 / kSeaLevelPressure, 1.0 / kPressureExponent) - 1.0) *
                                       (-kSeaLevelTemperature / kLapseRate));
  }
  if (!(t + kFreezingPoint > 0.0) || !std::isfinite(t))
    RaiseRefreshFailure("The temperature " + platform::NumberText(t) + " °C is at or below absolute zero");
  double vapour = 0.0;  // saturation vapour pressure [Pa]
  try {
    vapour = platform::CheckedExp(platform::CheckedDivide(17.438 * t, t + 239.78) + 6.4147);
  } catch (const platform::Error& e) {
    // Dry air needs no vapour term; humid air without one would get the density of dry air.
    if (relativeHumidity != 0.0)
      RaiseRefreshFailure("The saturation vapour pressure cannot be worked out at " + platform::NumberText(t) +
                          " °C: " + e.Description());
  }
  const double density = (kFreezingPoint / (t + kFreezingPoint)) * kDensityAtFreezing *
                         (pressure * 100.0 / kSeaLevelPressure) *
                         ((kSeaLevelPressure - 0.378 * relativeHumidity * vapour) / kSeaLevelPressure);
  if (!std::isfinite(density) || density < 0.0)
    RaiseRefreshFailure("The air density at " + platform::NumberText(t) + " °C, " + platform::NumberText(pressure) +
                        " mbar and relative humidity " + platform::NumberText(relativeHumidity) +
                        " comes out as " + platform::NumberText(density) + " kg/m3");
  data_.pressure = pressure;
  data_.altitude = altitude;
  density_ = density;
}

void Environment::Validate(std::string& problems) const {
  if (!(data_.pressure > 0.0)) problems += std::string("* Pressure value must be greater than 0") + kCrLf;
  if (!(data_.relativeHumidity >= 0.0 && data_.relativeHumidity <= 1.0))
    problems += std::string("* Relative humidity value must be between 0 and 100") + kCrLf;
}

// --- self-tests ---------------------------------------------------------------------------------

namespace {

/// The first sample: an initialised environment with pressure, humidity, temperature and wind set.
void MakeTestEnvironment(Environment& env) {
  env.Initialise();
  env.SetPressure(1013.0, eUCPressure_mBar);
  env.SetRelativeHumidity(0.5);
  env.SetTemperature(15.0, eUCTemperature_degC);
  env.SetWindDirection(15.0);
  env.SetWindSpeed(30.0, eUCSpeed_m_per_s);
}

/// The second sample: the first one stated in inches of water, degrees Fahrenheit and miles per hour,
/// with an altitude and its switch set (neither takes part in the comparison).
void MakeTestEnvironmentOtherUnits(Environment& env) {
  env.Initialise();
  env.SetAltitude(100.1, eUCDistance_m);
  env.SetPressure(406.682, eUCPressure_in_H20);
  env.SetRelativeHumidity(0.5);
  env.SetTemperature(59.0, eUCTemperature_degF);
  env.SetUseAltitude(true);
  env.SetWindDirection(15.0);
  env.SetWindSpeed(67.108, eUCSpeed_mph);
}

}  // namespace

bool Environment::SelfTest_Density() {
  struct Row {
    double temperature;  // [°C]
    double pressure;     // [mbar]
    double humidity;     // [fraction]
    double density;      // [kg/m3]
  };
  static constexpr Row kRows[] = {
      {0, 1013.25, 0, 1.292}, {25, 1013.25, 0, 1.184}, {6, 1000, 0.5, 1.246}, {30, 1000, 0.5, 1.14}, {15, 1013.25, 0, 1.225},
  };
  Environment env;
  for (const Row& row : kRows) {
    env.SetTemperature(row.temperature, eUCTemperature_degC);
    env.SetPressure(row.pressure, eUCPressure_mBar);
    env.SetRelativeHumidity(row.humidity);
    env.Refresh();
    if (std::fabs(env.Density(eUCDensity_kg_per_m3) - row.density) > 0.001) return false;
  }
  return true;
}

bool Environment::SelfTest_PressureAndAltitude(const MLibDataClass::SelfTestRun& run) {
  const std::string path = run.ScratchFolder() + "selftest.env";
  bool ok = false;
  try {
    Environment first;
    first.SetTemperature(15.0, eUCTemperature_degC);
    first.SetPressure(1013.25, eUCPressure_mBar);
    first.SetRelativeHumidity(0.0);
    first.Refresh();
    if (std::fabs(first.Density(eUCDensity_kg_per_m3) - 1.225) <= 0.001) {
      first.SetAltitude(11000.0, eUCDistance_m);
      first.SetUseAltitude(true);
      first.DataWrite(path);
      Environment second;
      second.DataRead(path);
      second.Refresh();
      const bool at11000 = std::fabs(second.Pressure(eUCPressure_mBar) - 226.32) <= 0.001;
      second.SetAltitude(0.0, eUCDistance_m);
      second.Refresh();
      const bool atSeaLevel = std::fabs(second.Pressure(eUCPressure_mBar) - 1013.25) <= 0.1;
      ok = at11000 && atSeaLevel;
    }
  } catch (...) {
    ok = false;
  }
  std::error_code ec;
  if (std::filesystem::is_regular_file(path, ec)) std::filesystem::remove(path, ec);
  return ok;
}

void Environment::TestsRun(const MLibDataClass::SelfTestRun& run, bku::TestList& failed, bku::TestList& passed) {
  // A test that raises has not answered true, so it is filed under failed; the next test still runs.
  auto file = [&](const char* name, const auto& test) {
    bool ok = false;
    try {
      ok = test();
    } catch (...) {
      ok = false;
    }
    (ok ? passed : failed).push_back(name);
  };
  file("Environment.SelfTest_Density", [this] { return SelfTest_Density(); });
  file("Environment.SelfTest_PressureAndAltitude", [&] { return SelfTest_PressureAndAltitude(run); });
  try {
    Environment sample, second;
    MakeTestEnvironment(sample);
    MLibDataClass::SelfTestSerialise(run, "Environment.env", failed, passed, sample, second);
  } catch (...) {
    failed.push_back("SelfTest_Serialise_Environment.env");
  }
  try {
    Environment sample, second;
    MakeTestEnvironmentOtherUnits(sample);
    MLibDataClass::SelfTestSerialise(run, "Environment.env", failed, passed, sample, second);
  } catch (...) {
    failed.push_back("SelfTest_Serialise_Environment.env");
  }
}

}  // namespace velmora
