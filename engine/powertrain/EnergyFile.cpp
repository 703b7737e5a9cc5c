// The energy system's file text: "ENERGY 1.2" written; "ENERGY 1.0" and "ENERGY 1.1" read, with
// the values they lack filled in.
#include <string>

#include "foundation/FieldIndex.h"
#include "foundation/MLibDataClass.h"
#include "foundation/MServices.h"
#include "foundation/UnitsClasses.h"
#include "platform/Error.h"
#include "platform/Variant.h"
#include "powertrain/Energy.h"
#include "utilities/CFileStream.h"

namespace velmora {

namespace {

using Data = Energy::Data;

// The key ends in a space because the map number is appended directly: map 0 is stored under
// "MOTOR TORQUE DATA MAP 0". writeMaps and readMaps both build their keys from this prefix, so
// changing it would make maps in existing 1.2 texts read as absent.
const char* const kMapKey = "MOTOR TORQUE DATA MAP ";
/// Unit code of a scalar-class ordinate axis.
constexpr int32_t kScalar = 0;

// The FieldInfo holds only a pointer into key, so key has to live until the write returns.
// writeMaps passes a temporary string, which is enough because a temporary lasts to the end of the
// calling statement.
void PutTable(bku::CFileStream& fs, const std::string& key, const platform::DoubleArray& table) {
  FieldInfo info;
  info.key = key.c_str();
  fields::WriteTable2d(fs, info, table);
}

/// A 2-D table field; absent: the single cell (0, 0) holding 0.
platform::DoubleArray GetTable(const ReadContext& context, const char* key) {
  FieldInfo info;
  info.key = key;
  info.absentSet = true;
  platform::DoubleArray table;
  fields::ReadTable2d(context, info, table);
  return table;
}

// The one place that sets the 3 for the motor maps and for the curve comparisons made below. The
// fields declared with F::Table2d carry their own Compare(3) in the list, so a change here does
// not reach them.
bool TablesDiffer(const platform::DoubleArray& a, const platform::DoubleArray& b) {
  return MLibDataClass::TablesDiffer(a, b, 3);
}

}  // namespace

// Each entry ties a key to a part of Data. Plain members are described by a member pointer and
// chained settings; those needing more than one table, a conversion or a version rule go through
// F::Custom, which takes three functions in the order write, read, compare. A change to what one
// of the three handles normally has to be made in the other two as well, or a text will not read
// back as it was written.
const FieldList<Energy::Data>& Energy::Fields() {
  using F = FieldList<Data>;
  // The torque maps: "MOTOR TORQUE MAP COUNT" maps numbered from 0; before 1.2 the one table
  // "MOTOR TORQUE DATA". Every lookup and comparison takes the rows and columns of map 0, so a map
  // of other bounds is refused.
  const auto writeMaps = [](const Data& d, bku::CFileStream& fs) {
    fs.AddField("MOTOR TORQUE MAP COUNT", platform::Variant(static_cast<int32_t>(d.maps.size())));
    // Numbering starts at 0 and has no gaps, as the reader expects: with two maps the count is 2
    // and the keys end in "MAP 0" and "MAP 1".
    for (std::size_t k = 0; k < d.maps.size(); ++k) PutTable(fs, kMapKey + std::to_string(k), d.maps[k]);
  };
  // The maps are gathered in a local vector and d is assigned only at the end, so a map refused
  // halfway, say the third of four, does not leave d with new maps beside old row and column
  // bounds.
  const auto readMaps = [](Data& d, const ReadContext& context) {
    std::vector<platform::DoubleArray> maps;
    if (!context.VersionHolds("1.2", nullptr)) {
      // GetTable returns a table even when the key is absent, so this branch yields exactly one
      // map and maps[0] below exists.
      maps.push_back(GetTable(context, "MOTOR TORQUE DATA"));
    } else {
      // One index serves the count and all the numbered tables, so the loop does not go back to
      // the context for each map.
      const FieldIndex index(context);
      const int32_t count = index.ReadCount("MOTOR TORQUE MAP COUNT", 1);
      // At least one map must exist because the bounds are taken from maps[0] below. The test also
      // comes before reserve, where a negative count cast to size_t would become a huge size.
      if (count < 1) {
        platform::Raise(platform::err::kInvalidPropertyValue, "",
                        "The field \"MOTOR TORQUE MAP COUNT\" must be at least 1");
      }
      maps.reserve(static_cast<std::size_t>(count));
      for (int32_t k = 0; k < count; ++k) {
        const std::string key = kMapKey + std::to_string(k);
        platform::DoubleArray map;
        // A false result covers two cases, told apart by Exists: a key that is present but cannot
        // be read is an error, while a missing key gives a single zero cell. That cell still has
        // to pass the bounds test below: if map 0 has upper bounds 10 and 5 and map 1 is missing,
        // map 1 comes out as 0 and 0 and the text is refused.
        if (!index.Table2dNumbers(key, map)) {
          if (index.Exists(key)) MLibDataClass::RaiseUnreadableField(key);
          map = platform::DoubleArray(platform::Bounds{0, 0}, platform::Bounds{0, 0});
        }
        fields::CheckCellsWritable(key, map);
        // The k > 0 test must come first: while map 0 is being read the vector is still empty and
        // maps[0] does not exist.
        if (k > 0 && (map.UBound(1) != maps[0].UBound(1) || map.UBound(2) != maps[0].UBound(2))) {
          platform::Raise(platform::err::kInvalidPropertyValue, "",
                          "The table \"" + key + "\" must have the rows and columns of map 0");
        }
        maps.push_back(std::move(map));
      }
    }
    // These are upper bounds, not counts: a map of the single cell (0, 0) gives 0 for both. They
    // are read before the vector is moved into d, after which maps must not be indexed.
    d.mapRows = maps[0].UBound(1);
    d.mapCols = maps[0].UBound(2);
    d.maps = std::move(maps);
  };
  const auto mapsDiffer = [](const Data& a, const Data& b) {
    // Comparing the sizes first keeps b.maps[k] in range in the loop below. Differing bounds also
    // settle the answer before any cell is compared.
    if (a.maps.size() != b.maps.size() || a.mapRows != b.mapRows || a.mapCols != b.mapCols) return true;
    for (std::size_t k = 0; k < a.maps.size(); ++k)
      if (TablesDiffer(a.maps[k], b.maps[k])) return true;
    return false;
  };

  // A curve is written as its two-column table: the abscissa in column 0, the ordinate in column 1.
  // An absent one reads as a single cell, which no curve can be made of.
  const auto curve = [](const char* key, Curve Data::*member, int32_t xClass, int32_t xUnits, int32_t yClass,
                        int32_t yUnits, const char* since) {
    // The functions capture by value because the static list that keeps them outlives this call
    // and its locals. The key is captured as a bare pointer, so it must be a string literal or
    // otherwise last as long as the list.
    return F::Custom(
        key,
        [=](const Data& d, bku::CFileStream& fs) { PutTable(fs, key, CurveTable(d.*member, xClass, xUnits, yClass, yUnits)); },
        [=](Data& d, const ReadContext& context) {
          // Returning early leaves the member as it was, so an older text keeps the default. A
          // null since means the curve is read from texts of any version.
          if (since != nullptr && !context.VersionHolds(since, nullptr)) return;
          d.*member = TableCurve(GetTable(context, key), xClass, xUnits, yClass, yUnits);
        },
        [=](const Data& a, const Data& b) {
          // Both curves are turned into tables in the units of the file, so the difference is
          // judged on the numbers that would be written, not on the internal ones.
          return TablesDiffer(CurveTable(a.*member, xClass, xUnits, yClass, yUnits),
                              CurveTable(b.*member, xClass, xUnits, yClass, yUnits));
        });
  };
  const auto brakeCurve = [](const char* key, std::size_t axle) {
    return F::Custom(
        key,
        [=](const Data& d, bku::CFileStream& fs) {
          // Forces go out in newtons and pressures in millibar. The read and compare functions
          // name the same units; changing them in one place alone would rescale the curve on
          // reading.
          PutTable(fs, key, CurveTable(d.brakePressure[axle], eUCForce, eUCForce_N, eUCPressure, eUCPressure_mBar));
        },
        [=](Data& d, const ReadContext& context) {
          // Older texts keep the one-point curve of the defaults.
          if (!context.VersionHolds("1.1", nullptr)) return;
          d.brakePressure[axle] =
              TableCurve(GetTable(context, key), eUCForce, eUCForce_N, eUCPressure, eUCPressure_mBar);
        },
        [=](const Data& a, const Data& b) {
          return TablesDiffer(CurveTable(a.brakePressure[axle], eUCForce, eUCForce_N, eUCPressure, eUCPressure_mBar),
                              CurveTable(b.brakePressure[axle], eUCForce, eUCForce_N, eUCPressure, eUCPressure_mBar));
        });
  };
  // Before 1.1 the generator torques were stored as positive numbers.
  const auto generator = F::Custom(
      "GENERATOR TORQUE DATA",
      [](const Data& d, bku::CFileStream& fs) {
        // The torques are written as the curve holds them, whatever version they came from. Saving
        // an old text therefore converts it for good, and the next read takes the 1.1 branch
        // below.
        PutTable(fs, "GENERATOR TORQUE DATA", CurveTable(d.generator, eUCScalar_fp, kScalar, eUCTorque, eUCTorque_N_m));
      },
      [](Data& d, const ReadContext& context) {
        // Unlike the brake curves, this table is read from texts of every version; the version
        // decides only how it becomes a curve.
        const platform::DoubleArray table = GetTable(context, "GENERATOR TORQUE DATA");
        d.generator = context.VersionHolds("1.1", nullptr)
                          ? TableCurve(table, eUCScalar_fp, kScalar, eUCTorque, eUCTorque_N_m)
                          : LegacyGeneratorCurve(table);
      },
      [](const Data& a, const Data& b) {
        return TablesDiffer(CurveTable(a.generator, eUCScalar_fp, kScalar, eUCTorque, eUCTorque_N_m),
                            CurveTable(b.generator, eUCScalar_fp, kScalar, eUCTorque, eUCTorque_N_m));
      });

  // Absent numbers read as 0 and absent tables as a single zero cell, whatever the defaults of a new
  // energy system; the fields that came with 1.1 and 1.2 keep the defaults in older texts. The checks are
  // those Validate applies where it applies them at all: the motor's with motor maps, the independent
  // delivery's with that powertrain, the battery's and the fixed efficiencies' with their model.
  using C = FieldCheck;
  // Built once, on the first call, and shared by later ones, so nothing in it may depend on a
  // particular Data object. The brake curves and the axle recovery flags use index 0 for the F key
  // and 1 for the R key, and the two must stay in step.
  static const F fields{
      F::Number("MOTOR INERTIA", kMotorInertia).Compare(6).Caption("Rotational &inertia:").Check(C::AtLeast(0)),
      F::Integer("MOTOR MAX RPM", &Data::motorMaxRpm).Caption("Max &rpm:").Check(C::Above(0)),
      F::Flag("USE MOTOR WHEN POWER LIMITED", &Data::useMotorWhenPowerLimited).Since("1.2")
          .Caption("&Use motor with engine when power-limited"),
      // Custom: the torque maps, one table per map of the count.
      F::Custom("MOTOR TORQUE MAP COUNT", writeMaps, readMaps, mapsDiffer),
      F::Number("INDEPENDENT OVERALL GEAR RATIO", &Data::independentOverallGearRatio)
          .Compare(5)
          .AbsentReads(0)
          .Since("1.2")
          .Caption("Overall gear ratio (out/in):")
          .Check(C::Above(0)),
      F::Number("INDEPENDENT POWER DELIVERY TORQUE SPLIT", &Data::independentPowerDeliveryTorqueSplit)
          .Units(eUCScalar_percent)
          .Compare(5)
          .Since("1.2")
          .Caption("% front boost tor&que:")
          .Check(C::Within(0, 1)),
      generator,
      F::Table2d("MGU POWER LOSS DATA", &Data::mguLoss).Compare(3).AbsentReads(0),
      F::Field(FieldKind::Flag, "USE AXLE RECOVERY F", &Data::useAxleRecovery, 0)
          .Caption("Reco&ver energy from front axle braking"),
      F::Field(FieldKind::Flag, "USE AXLE RECOVERY R", &Data::useAxleRecovery, 1)
          .Caption("&Recover energy from rear axle braking"),
      F::Flag("USE BRAKE RECOVERY MODEL", &Data::useBrakeRecoveryModel).Since("1.1").Caption("Brake recover&y model"),
      brakeCurve("BRAKE PRESSURE DATA F", 0),
      brakeCurve("BRAKE PRESSURE DATA R", 1),
      F::Table2d("BRAKE RECOVERY TORQUE DATA", &Data::brakeRecoveryTorque).Compare(3).AbsentReads(0).Since("1.1"),
      F::Number("STORED ENERGY MAX", kStoredEnergyMax).Compare(3).Caption("M&ax stored energy:").Check(C::Above(0)),
      F::Number("STORED CHARGE MAX", &Data::storedChargeMax).Units(eUCScalar_percent).Compare(5).AbsentReads(0)
          .Caption("Ma&x usable SOC:").Check(C::Within(0, 1)),
      F::Number("STORED CHARGE MIN", &Data::storedChargeMin).Units(eUCScalar_percent).Compare(5)
          .Caption("Min &usable SOC:").Check(C::Within(0, 1)),
      F::Number("STORED CHARGE INITIAL", &Data::storedChargeInitial).Units(eUCScalar_percent).Compare(5)
          .Caption("Starting charge le&vel:").Check(C::Within(0, 1)),
      F::Flag("USE BATTERY MODEL", &Data::useBatteryModel).Caption("&Battery model"),
      F::Number("BATTERY INTERNAL RESISTANCE", &Data::batteryInternalResistance).Compare(5)
          .Caption("Internal &resistance:").UnitsLabel("ohms").Check(C::AtLeast(0)),
      curve("BATTERY OPEN VOLTAGE DATA", &Data::openVoltage, eUCScalar_fp, kScalar, eUCVoltage, eUCVoltage_V, nullptr),
      F::Table2d("BATTERY CHARGE POWER LOSS DATA", &Data::chargeLoss).Compare(3).AbsentReads(0),
      F::Table2d("BATTERY DISCHARGE POWER LOSS DATA", &Data::dischargeLoss).Compare(3).AbsentReads(0),
      F::Number("FIXED CHARGE EFFICIENCY", &Data::fixedChargeEfficiency).Units(eUCScalar_percent).Compare(5)
          .Caption("&Charge efficiency:").Check(C::AboveUpTo(0, 1)),
      F::Number("FIXED DISCHARGE EFFICIENCY", &Data::fixedDischargeEfficiency).Units(eUCScalar_percent).Compare(5)
          .Caption("Discharge efficienc&y:").Check(C::AboveUpTo(0, 1)),
      F::Number("BOOST POWER MAX", kBoostPowerMax).Compare(3).Since("1.2").Caption("Max boost &power:")
          .Check(C::AtLeast(0)),
      F::Number("BOOST TORQUE MAX", kBoostTorqueMax).Compare(3).Caption("M&ax boost torque:").Check(C::AtLeast(0)),
      F::Number("BOOST SECONDS MAX", &Data::boostSecondsMax).Units(eUCTime).Compare(5).Caption("Ma&x total boost time:")
          .UnitsLabel("secs").Check(C::AtLeast(0)),
      F::Integer("BOOST ACTIVATIONS", &Data::boostActivations).Caption("Max n&umber of boosts:").Check(C::AtLeast(0)),
      F::Number("BOOST DURATION", &Data::boostDuration).Units(eUCTime).Compare(5).Caption("Length of ea&ch boost:")
          .UnitsLabel("secs").Check(C::AtLeast(0)),
      F::Number("BOOST INTERVAL", &Data::boostInterval).Units(eUCTime).Compare(5).Since("1.2")
          .Caption("Min &interval between boosts:").UnitsLabel("secs").Check(C::AtLeast(0)),
      F::Flag("BOOST ACTIVATION CAN WAIT", &Data::boostActivationCanWait).Since("1.2")
          .Caption("Activation can wait until boost is available"),
      F::Flag("BOOST DURATION CAN SPLIT", &Data::boostDurationCanSplit).Since("1.2")
          .Caption("Boost length can be split across activations"),
      F::Flag("CANCEL BOOST WHEN GRIP LIMITED", &Data::cancelBoostWhenGripLimited).Since("1.2")
          .Caption("Cancel boost when grip-limited"),
      F::Flag("CANCEL REGEN WHEN BRAKING", &Data::cancelRegenWhenBraking).Caption("Cancel regeneration &when braking starts"),
  };
  // The reference stays valid after the return because the list is static; callers need no copy.
  return fields;
}

}  // namespace velmora
