// The energy system's file text: "ENERGY 1.2" written; "ENERGY 1.0" and "ENERGY 1.1" read, with
// the values they lack filled in.
#include <string>

#include "foundation/MLibDataClass.h"
#include "foundation/MServices.h"
#include "platform/Error.h"
#include "platform/Numbers.h"
#include "platform/Variant.h"
#include "powertrain/Energy.h"
#include "utilities/CFileStream.h"

namespace velmora {

namespace {

const char* const kMapKey = "MOTOR TORQUE DATA MAP ";

platform::Variant FlagValue(bool value) { return platform::Variant(value ? -1 : 0); }

void AddTable(bku::CFileStream& fs, const std::string& name, const platform::DoubleArray& table) {
  if (!fs.AddTable2d(name, platform::Variant::FromDoubles(table))) {
    platform::Raise(platform::err::kInvalidPropertyValue, "", "The table \"" + name + "\" could not be written");
  }
}

/// Reads the fields of one text by name.
class FieldSource {
public:
  explicit FieldSource(bku::CFileStream& fs) : fs_(fs) {}
  /// A number; absent or not a number: 0 (or the default given).
  double Number(const char* name, double defaultValue = 0) {
    return fs_.GetFieldNumber(name, platform::Variant(defaultValue)).ToDouble();
  }
  /// A whole number, rounded half to even.
  int32_t Whole(const char* name, double defaultValue = 0) { return platform::ToLongRounded(Number(name, defaultValue)); }
  /// A flag: any non-zero number is true; absent is false.
  bool Flag(const char* name) {
    return MLibDataClass::NumberOrZero(fs_.GetFieldString(name, platform::Variant(0))) != 0.0;
  }
  /// A table; absent: the single cell (0, 0) holding 0. A table field that cannot be read is an error.
  platform::DoubleArray Table(const std::string& name) {
    const platform::Variant t = fs_.GetTable2d(name);
    if (!t.IsArray() && fs_.FieldExists(name)) MLibDataClass::RaiseUnreadableField(name);
    return MServices::VariantToTable2d(t);
  }

private:
  bku::CFileStream& fs_;
};

}  // namespace

void Energy::WriteFields(bku::CFileStream& fs) const {
  using platform::Variant;
  fs.AddField("MOTOR INERTIA", Variant(motorInertia_));
  fs.AddField("MOTOR MAX RPM", Variant(motorMaxRpm_));
  fs.AddField("USE MOTOR WHEN POWER LIMITED", FlagValue(useMotorWhenPowerLimited_));
  fs.AddField("MOTOR TORQUE MAP COUNT", Variant(MotorMapCount()));
  for (int32_t k = 0; k < MotorMapCount(); ++k) AddTable(fs, kMapKey + std::to_string(k), maps_[static_cast<std::size_t>(k)]);
  fs.AddField("INDEPENDENT OVERALL GEAR RATIO", Variant(independentOverallGearRatio_));
  fs.AddField("INDEPENDENT POWER DELIVERY TORQUE SPLIT", Variant(independentPowerDeliveryTorqueSplit_));
  AddTable(fs, "GENERATOR TORQUE DATA", GeneratorTorqueTable());
  AddTable(fs, "MGU POWER LOSS DATA", MGUPowerLossTable());
  fs.AddField("USE AXLE RECOVERY F", FlagValue(useAxleRecovery_[0]));
  fs.AddField("USE AXLE RECOVERY R", FlagValue(useAxleRecovery_[1]));
  fs.AddField("USE BRAKE RECOVERY MODEL", FlagValue(useBrakeRecoveryModel_));
  AddTable(fs, "BRAKE PRESSURE DATA F", BrakePressureTable(ePosF));
  AddTable(fs, "BRAKE PRESSURE DATA R", BrakePressureTable(ePosR));
  AddTable(fs, "BRAKE RECOVERY TORQUE DATA", BrakeRecoveryTorqueTable());
  fs.AddField("STORED ENERGY MAX", Variant(storedEnergyMax_));
  fs.AddField("STORED CHARGE MAX", Variant(storedChargeMax_));
  fs.AddField("STORED CHARGE MIN", Variant(storedChargeMin_));
  fs.AddField("STORED CHARGE INITIAL", Variant(storedChargeInitial_));
  fs.AddField("USE BATTERY MODEL", FlagValue(useBatteryModel_));
  fs.AddField("BATTERY INTERNAL RESISTANCE", Variant(batteryInternalResistance_));
  AddTable(fs, "BATTERY OPEN VOLTAGE DATA", BatteryOpenVoltageTable());
  AddTable(fs, "BATTERY CHARGE POWER LOSS DATA", BatteryChargePowerLossTable());
  AddTable(fs, "BATTERY DISCHARGE POWER LOSS DATA", BatteryDischargePowerLossTable());
  fs.AddField("FIXED CHARGE EFFICIENCY", Variant(fixedChargeEfficiency_));
  fs.AddField("FIXED DISCHARGE EFFICIENCY", Variant(fixedDischargeEfficiency_));
  fs.AddField("BOOST POWER MAX", Variant(boostPowerMax_));
  fs.AddField("BOOST TORQUE MAX", Variant(boostTorqueMax_));
  fs.AddField("BOOST SECONDS MAX", Variant(boostSecondsMax_));
  fs.AddField("BOOST ACTIVATIONS", Variant(boostActivations_));
  fs.AddField("BOOST DURATION", Variant(boostDuration_));
  fs.AddField("BOOST INTERVAL", Variant(boostInterval_));
  fs.AddField("BOOST ACTIVATION CAN WAIT", FlagValue(boostActivationCanWait_));
  fs.AddField("BOOST DURATION CAN SPLIT", FlagValue(boostDurationCanSplit_));
  fs.AddField("CANCEL BOOST WHEN GRIP LIMITED", FlagValue(cancelBoostWhenGripLimited_));
  fs.AddField("CANCEL REGEN WHEN BRAKING", FlagValue(cancelRegenWhenBraking_));
}

void Energy::ReadFields(const ReadContext& context) {
  FieldSource f(context.stream);
  // 1.2 added the map list, the independent drive and the newer boost rules; 1.1 the brake
  // recovery model and the generator torques as negative numbers.
  const std::string version = MLibDataClass::VersionNumberOf(context.version);
  const bool before11 = MLibDataClass::CompareVersionNumbers(version, "1.1") < 0;
  const bool before12 = MLibDataClass::CompareVersionNumbers(version, "1.2") < 0;

  motorInertia_ = f.Number("MOTOR INERTIA");
  motorMaxRpm_ = f.Whole("MOTOR MAX RPM");
  if (before12) {
    SetMotorTorqueTable(eUCTorque_N_m, f.Table("MOTOR TORQUE DATA"));
    independentOverallGearRatio_ = 1;
    independentPowerDeliveryTorqueSplit_ = 0;
  } else {
    const int32_t count = f.Whole("MOTOR TORQUE MAP COUNT", 1);
    if (count < 1) {
      platform::Raise(platform::err::kInvalidPropertyValue, "",
                      "The field \"MOTOR TORQUE MAP COUNT\" must be at least 1");
    }
    std::vector<platform::DoubleArray> maps;
    for (int32_t k = 0; k < count; ++k) {
      const std::string key = kMapKey + std::to_string(k);
      platform::DoubleArray map = f.Table(key);
      // Every lookup and comparison takes the rows and columns of map 0: a map of other bounds is refused.
      if (k > 0 && (map.UBound(1) != maps[0].UBound(1) || map.UBound(2) != maps[0].UBound(2))) {
        platform::Raise(platform::err::kInvalidPropertyValue, "",
                        "The table \"" + key + "\" must have the rows and columns of map 0");
      }
      maps.push_back(std::move(map));
    }
    mapRows_ = maps[0].UBound(1);
    mapCols_ = maps[0].UBound(2);
    maps_ = std::move(maps);
    independentOverallGearRatio_ = f.Number("INDEPENDENT OVERALL GEAR RATIO");
    independentPowerDeliveryTorqueSplit_ = f.Number("INDEPENDENT POWER DELIVERY TORQUE SPLIT");
  }
  if (before11) {
    LoadLegacyGeneratorTable(f.Table("GENERATOR TORQUE DATA"));
  } else {
    SetGeneratorTorqueTable(eUCTorque_N_m, f.Table("GENERATOR TORQUE DATA"));
  }
  SetMGUPowerLossTable(eUCTorque_N_m, eUCPower_W, f.Table("MGU POWER LOSS DATA"));
  useAxleRecovery_[0] = f.Flag("USE AXLE RECOVERY F");
  useAxleRecovery_[1] = f.Flag("USE AXLE RECOVERY R");
  if (!before11) {
    // Older texts keep the defaults: no recovery model, one-point pressure curves, a zero torque table.
    useBrakeRecoveryModel_ = f.Flag("USE BRAKE RECOVERY MODEL");
    SetBrakePressureTable(ePosF, eUCForce_N, eUCPressure_mBar, f.Table("BRAKE PRESSURE DATA F"));
    SetBrakePressureTable(ePosR, eUCForce_N, eUCPressure_mBar, f.Table("BRAKE PRESSURE DATA R"));
    SetBrakeRecoveryTorqueTable(eUCPressure_mBar, eUCTorque_N_m, f.Table("BRAKE RECOVERY TORQUE DATA"));
  }
  storedEnergyMax_ = f.Number("STORED ENERGY MAX");
  storedChargeMax_ = f.Number("STORED CHARGE MAX");
  storedChargeMin_ = f.Number("STORED CHARGE MIN");
  storedChargeInitial_ = f.Number("STORED CHARGE INITIAL");
  useBatteryModel_ = f.Flag("USE BATTERY MODEL");
  batteryInternalResistance_ = f.Number("BATTERY INTERNAL RESISTANCE");
  SetBatteryOpenVoltageTable(eUCVoltage_V, f.Table("BATTERY OPEN VOLTAGE DATA"));
  SetBatteryChargePowerLossTable(eUCCurrent_A, eUCPower_W, f.Table("BATTERY CHARGE POWER LOSS DATA"));
  SetBatteryDischargePowerLossTable(eUCCurrent_A, eUCPower_W, f.Table("BATTERY DISCHARGE POWER LOSS DATA"));
  fixedChargeEfficiency_ = f.Number("FIXED CHARGE EFFICIENCY");
  fixedDischargeEfficiency_ = f.Number("FIXED DISCHARGE EFFICIENCY");
  boostTorqueMax_ = f.Number("BOOST TORQUE MAX");
  boostSecondsMax_ = f.Number("BOOST SECONDS MAX");
  boostActivations_ = f.Whole("BOOST ACTIVATIONS");
  boostDuration_ = f.Number("BOOST DURATION");
  if (before12) {
    useMotorWhenPowerLimited_ = false;
    boostPowerMax_ = 0;
    boostInterval_ = 0;
    boostActivationCanWait_ = false;
    boostDurationCanSplit_ = false;
    cancelBoostWhenGripLimited_ = false;
  } else {
    useMotorWhenPowerLimited_ = f.Flag("USE MOTOR WHEN POWER LIMITED");
    boostPowerMax_ = f.Number("BOOST POWER MAX");
    boostInterval_ = f.Number("BOOST INTERVAL");
    boostActivationCanWait_ = f.Flag("BOOST ACTIVATION CAN WAIT");
    boostDurationCanSplit_ = f.Flag("BOOST DURATION CAN SPLIT");
    cancelBoostWhenGripLimited_ = f.Flag("CANCEL BOOST WHEN GRIP LIMITED");
  }
  cancelRegenWhenBraking_ = f.Flag("CANCEL REGEN WHEN BRAKING");
}

}  // namespace velmora
