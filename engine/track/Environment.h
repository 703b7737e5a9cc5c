// Environment: the ambient conditions of an event (pressure or the altitude it follows from, air
// temperature, humidity, wind) and the air density derived from them, with its ".env" file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/DataComponent.h"
#include "foundation/FieldAccess.h"
#include "foundation/UnitsClasses.h"
#include "utilities/Common.h"

namespace velmora {

namespace MLibDataClass {
class SelfTestRun;
}

class Environment : public Component<Environment> {
public:
  /// What the environment file holds (internal units).
  struct Data {
    double altitude = 0;          ///< [m]
    double pressure = 1013.25;    ///< [mbar]
    double temperature = 15;      ///< [°C]
    double relativeHumidity = 0;  ///< [fraction]
    double windDirection = 0;     ///< [deg]
    bool useAltitude = false;
    double windSpeed = 0;  ///< [m/s]
  };
  /// The environment file's fields.
  static const FieldList<Data>& Fields();
  /// The values with units, as their accessors, the file's fields and the sweep catalogue reach them.
  static constexpr Quantity<Data> kAltitude{&Data::altitude, {eUCDistance}};
  static constexpr Quantity<Data> kPressure{&Data::pressure, {eUCPressure}};
  static constexpr Quantity<Data> kTemperature{&Data::temperature, {eUCTemperature}};
  static constexpr Quantity<Data> kWindSpeed{&Data::windSpeed, {eUCSpeed}};
  /// Held as a fraction and shown in percent; its accessors take no unit.
  static constexpr Quantity<Data> kRelativeHumidity{&Data::relativeHumidity, {eUCScalar_percent}};

  /// A new environment at the defaults (15 °C, 1013.25 mbar, dry, still air), refreshed.
  Environment();

  /// "Environment".
  const char* Name() const override { return "Environment"; }
  /// Reads an environment file; true on success. The read starts from a re-initialised environment, so
  /// until the next Refresh the density is that of the defaults.
  bool DataRead(const std::string& asFilePath) override;

  /// Altitude in the given distance unit (default [m]).
  double Altitude(int32_t aeUnitsName = eUCDistance_m) const;
  /// Sets the altitude, given in a distance unit (default [m]); a change makes the environment dirty.
  void SetAltitude(double arAltitude, int32_t aeUnitsName = eUCDistance_m);
  /// Air pressure in the given pressure unit (default [mbar]).
  double Pressure(int32_t aeUnitsName = eUCPressure_mBar) const;
  /// Sets the air pressure, given in a pressure unit (default [mbar]).
  void SetPressure(double arPressure, int32_t aeUnitsName = eUCPressure_mBar);
  /// Air temperature in the given temperature unit (default [°C]).
  double Temperature(int32_t aeUnitsName = eUCTemperature_degC) const;
  /// Sets the air temperature, given in a temperature unit (default [°C]).
  void SetTemperature(double arTemperature, int32_t aeUnitsName = eUCTemperature_degC);
  /// Relative humidity [fraction, 0 to 1].
  double RelativeHumidity() const noexcept { return kRelativeHumidity.Held(data_); }
  /// Sets the relative humidity [fraction, 0 to 1].
  void SetRelativeHumidity(double arRelativeHumidity) noexcept { kRelativeHumidity.SetHeld(data_, arRelativeHumidity); }
  /// Wind speed in the given speed unit (default [m/s]).
  double WindSpeed(int32_t aeUnitsName = eUCSpeed_m_per_s) const;
  /// Sets the wind speed, given in a speed unit (default [m/s]).
  void SetWindSpeed(double arWindSpeed, int32_t aeUnitsName = eUCSpeed_m_per_s);
  /// Wind direction [deg], measured against the track's segment directions.
  double WindDirection() const noexcept { return data_.windDirection; }
  /// Sets the wind direction [deg].
  void SetWindDirection(double arWindDirection) noexcept { data_.windDirection = arWindDirection; }
  /// True: Refresh derives the pressure from the altitude; false: the altitude from the pressure.
  bool UseAltitude() const noexcept { return data_.useAltitude; }
  /// Chooses what Refresh derives; a change makes the environment dirty.
  void SetUseAltitude(bool abUseAltitude);
  /// Air density [kg/m3] of the last Refresh; the density class has no other unit.
  double Density(int32_t aeUnitsName = eUCDensity_kg_per_m3) const noexcept {
    (void)aeUnitsName;
    return density_;
  }

  /// Derives the pressure (or the altitude) and the air density. Raises (source "Environment.Refresh")
  /// and changes nothing when they cannot be derived: an altitude beyond the standard atmosphere, a
  /// negative pressure, a temperature at or below absolute zero or outside the humidity model.
  void Refresh() override;

  /// Runs the environment's self-tests, adding each test's name to `failed` or `passed`.
  void TestsRun(const MLibDataClass::SelfTestRun& run, bku::TestList& failed, bku::TestList& passed);

  /// The environment file's current version.
  static constexpr std::string_view kFileVersion = "ENV 3.0";

protected:
  std::string_view CurrentVersion() const override { return kFileVersion; }
  bool StateLetReadsTextAlone() const override { return true; }
  /// An object is as a new one once initialised unless it keeps the altitude switch on (its reset keeps it).
  const std::string* InitialisedState() const override {
    return !data_.useAltitude ? &InitialisedStateOf<Environment>() : nullptr;
  }
  std::vector<std::string> CompatibleVersions() const override { return {"ENV 2.0"}; }
  void ResetData() override;
  /// A file read depends on the file's text alone: its data replaced whole (the density is that of the defaults after it).
  bool KeepsReads() const override { return true; }
  bool DiffersFromSnapshot(const DataComponent& snapshot) const override;
  void Validate(std::string& problems) const override;

private:
  bool SelfTest_Density();
  bool SelfTest_PressureAndAltitude(const MLibDataClass::SelfTestRun& run);

  friend class Component<Environment>;
  Data data_;
  double density_ = 0;  // [kg/m3], written only by Refresh
};

}  // namespace velmora
