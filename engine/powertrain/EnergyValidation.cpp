// The energy system's validity check: one "* " line per problem found in the data of a car whose
// energy system is in use.
#include <cmath>
#include <string>

#include "foundation/MLibDataClass.h"
#include "platform/NumberText.h"
#include "platform/Variant.h"
#include "powertrain/Energy.h"
#include "utilities/CMathUtils.h"

namespace velmora {

namespace {

using platform::Variant;
constexpr const char* kCrLf = "\r\n";
// The comparison codes are summed with the inclusive flag to move the boundary: this one rejects 0
// itself, while kZeroOrAbove accepts it.
constexpr int32_t kAboveZero = bku::evcGreaterThan;
constexpr int32_t kZeroOrAbove = bku::evcGreaterThan + bku::evcInclusive;
constexpr int32_t kZeroToOne = bku::evcBetween + bku::evcInclusive;
constexpr int32_t kRising = bku::emsPositive;

/// An efficiency must lie above 0 and at most 1: 0 would make the loss infinite.
void CheckEfficiency(double value, const std::string& name, std::string& status) {
  // The early return keeps one bad value to one line: -0.2 fails the range and gets no second
  // message, while 0 passes the inclusive range and is caught by the next test.
  if (!MLibDataClass::CheckInBounds(Variant(value), name, status, kZeroToOne, Variant(0.0), Variant(1.0))) return;
  if (!(value > 0)) status += "* " + name + " must be greater than " + platform::SignedNumberText(0) + kCrLf;
}

/// Two-column curve checks shared by the brake pressure curves.
void CheckBrakePressureCurve(const platform::DoubleArray& curve, const std::string& prefix, const std::string& side,
                             std::string& status) {
  // The curve has no heading row, so its points run from 0 to the upper bound and two points mean
  // an upper bound of 1. The ordinate tables further down need 2 for the same count.
  const int32_t last = curve.UBound(1);
  if (last < 1) {
    status += "* There must be at least two force data points in " + side + " brake pressure table" + kCrLf;
    return;
  }
  // The bounds and order checks take a one-dimensional array, so column 0 (force) and column 1
  // (pressure) are split into arrays of their own.
  platform::DoubleArray forces({0, last}), pressures({0, last});
  for (int32_t k = 0; k <= last; ++k) {
    forces(k) = curve(k, 0);
    pressures(k) = curve(k, 1);
  }
  MLibDataClass::CheckArrayInBounds(forces, prefix + " brake pressure table force", status, kZeroOrAbove, Variant(0.0));
  // Only the forces have to rise, since FindBrakePressure interpolates over force and reads the
  // pressure off. The pressures are merely kept from being negative.
  MLibDataClass::CheckMonotonic(forces, kRising, prefix + " brake pressure table force ordinates", status);
  MLibDataClass::CheckArrayInBounds(pressures, prefix + " brake pressure table pressure", status, kZeroOrAbove,
                                    Variant(0.0));
}

/// Current and SOC ordinates and the first row of a battery power loss table.
void CheckBatteryLossTable(const platform::DoubleArray& table, const std::string& lower, const std::string& upper,
                           std::string& status) {
  // Row 0 and column 0 hold the ordinates and the data starts at index 1, so an upper bound of 2
  // is the least that gives two currents.
  if (table.UBound(1) >= 2) {
    // Currents are magnitudes in both tables: FindBatteryPowerLoss looks a charging current of -50
    // up at 50 in the charge table, so a negative ordinate has no place in either.
    MLibDataClass::CheckColumnInBounds(table, 0, 1, "Current", lower, status, kZeroOrAbove, Variant(0.0));
    MLibDataClass::CheckColumnMonotonic(table, 0, 1, kRising, upper + " current ordinates", status);
  } else {
    status += "* There must be at least two current data points in " + lower + kCrLf;
  }
  if (table.UBound(2) >= 2) {
    // SOC is a fraction of the maximum stored energy, the form in which the lookup computes it,
    // hence the limits 0 and 1.
    MLibDataClass::CheckRowInBounds(table, 0, 1, "SOC", lower, status, kZeroToOne, Variant(0.0), Variant(1.0));
    MLibDataClass::CheckRowMonotonic(table, 0, 1, kRising, upper + " SOC ordinates", status);
  } else {
    status += "* There must be at least two SOC data points in " + lower + kCrLf;
  }
  MLibDataClass::CheckFirstRowInBounds(table, upper + " values", status, kZeroOrAbove, Variant(0.0));
}

}  // namespace

// Each group of checks goes on after a failure in an earlier one, so a single call gathers the
// problems of the whole data set. Limits that depend on a second table are compared only when that
// table has enough points to be interpolated.
void Energy::Validate(std::string& status) const {
  // An energy system out of use reports nothing, whatever its data holds.
  if (!inUse_) return;
  // With fewer than two points there is no curve to take a limit from. The torque comparisons
  // below are then skipped and the short table is reported once, in its own section.
  const bool generatorCurve = data_.generator.Count() >= 2;

  // Without motor maps the motor lookups return 0 and read no table, so the motor data is left
  // unchecked.
  if (usesMotorMaps_) {
    MLibDataClass::CheckInBounds(Variant(data_.motorInertia), "Motor inertia", status, kZeroOrAbove, Variant(0.0));
    MLibDataClass::CheckInBounds(Variant(data_.motorMaxRpm), "Motor max rpm", status, kAboveZero, Variant(0.0));
    for (int32_t k = 0; k < MotorMapCount(); ++k) {
      const platform::DoubleArray& a = data_.maps[static_cast<std::size_t>(k)];
      const std::string s = " for map " + std::to_string(k);
      // The row and column counts are shared by all the maps. A count that is too small is
      // therefore reported for map 0 only, instead of once per map.
      if (data_.mapRows >= 2) {
        MLibDataClass::CheckColumnInBounds(a, 0, 1, "RPM", "motor torque table" + s, status, kAboveZero, Variant(0.0));
        MLibDataClass::CheckColumnMonotonic(a, 0, 1, kRising, "Motor torque table RPM ordinates" + s, status);
      } else if (k == 0) {
        status += std::string("* There must be at least two RPM data points in motor torque table") + kCrLf;
      }
      if (data_.mapCols >= 2) {
        // Throttle is stored as a fraction although the messages speak of percent: a last column
        // of 0.95 is reported as not being 100%. The comparisons are exact, so the ordinates span
        // the full pedal range.
        if (a(0, 1) != 0) status += "* First throttle value in motor torque table" + s + " must be 0%" + kCrLf;
        if (a(0, data_.mapCols) != 1) status += "* Last throttle value in motor torque table" + s + " must be 100%" + kCrLf;
        MLibDataClass::CheckRowInBounds(a, 0, 1, "Throttle", "motor torque table" + s, status, kZeroToOne, Variant(0.0),
                                        Variant(1.0));
        MLibDataClass::CheckRowMonotonic(a, 0, 1, kRising, "Motor torque table throttle ordinates" + s, status);
      } else if (k == 0) {
        status += std::string("* There must be at least two throttle data points in motor torque table") + kCrLf;
      }
      if (generatorCurve) {
        // Both loops start at 1 because column 0 holds the rpm and row 0 the throttle.
        for (int32_t l = 1; l <= data_.mapRows; ++l) {
          // The limit depends on rpm alone, so one lookup serves the whole row. An rpm outside the
          // generator curve gets an extrapolated limit.
          const double limit = FindGeneratorTorqueLimit(a(l, 0));
          for (int32_t m = 1; m <= data_.mapCols; ++m) {
            // Generating torque is negative, so the limit is a floor: with a limit of -100, a
            // value of -120 is reported and -80 passes. The negated comparison also reports a NaN,
            // which a plain "less than" would let through.
            if (!(a(l, m) >= limit)) {
              status += "* Motor torque table value " + platform::NumberText(a(l, m)) + " in row " + std::to_string(l) +
                        " of map " + std::to_string(k) + " exceeds generator torque limit " +
                        platform::NumberText(limit) + kCrLf;
            }
          }
        }
      }
    }
  }

  // These two values are checked only while independent power delivery is switched on.
  if (independentPowerDelivery_) {
    MLibDataClass::CheckInBounds(Variant(data_.independentOverallGearRatio), "Independent overall gear ratio", status,
                                 kAboveZero, Variant(0.0));
    MLibDataClass::CheckInBounds(Variant(data_.independentPowerDeliveryTorqueSplit), "Independent power delivery torque split",
                                 status, kZeroToOne, Variant(0.0), Variant(1.0));
  }

  // The generator curve is required whether or not motor maps are used.
  if (generatorCurve) {
    MLibDataClass::CheckArrayInBounds(data_.generator.x, "Generator torque table RPM", status, kAboveZero, Variant(0.0));
    MLibDataClass::CheckMonotonic(data_.generator.x, kRising, "Generator torque table RPM ordinates", status);
  } else {
    status += std::string("* There must be at least two RPM data points in generator torque table") + kCrLf;
  }
  // This table is measured by its own upper bounds, as FindMGUPowerLoss does, not by the row and
  // column counts of the motor maps.
  if (data_.mguLoss.UBound(1) >= 2) {
    MLibDataClass::CheckColumnInBounds(data_.mguLoss, 0, 1, "RPM", "MGU power loss table", status, kAboveZero, Variant(0.0));
    MLibDataClass::CheckColumnMonotonic(data_.mguLoss, 0, 1, kRising, "MGU power loss table RPM ordinates", status);
  } else {
    status += std::string("* There must be at least two RPM data points in MGU power loss table") + kCrLf;
  }
  if (data_.mguLoss.UBound(2) >= 2) {
    // Negative torques (generating) are allowed: the torque ordinates have no bound.
    MLibDataClass::CheckRowMonotonic(data_.mguLoss, 0, 1, kRising, "MGU power loss table torque ordinates", status);
  } else {
    status += std::string("* There must be at least two torque data points in MGU power loss table") + kCrLf;
  }
  MLibDataClass::CheckFirstRowInBounds(data_.mguLoss, "MGU power loss table values", status, kZeroOrAbove, Variant(0.0));

  if (data_.useBrakeRecoveryModel) {
    // The axle name is passed twice because some messages open with it and others carry it in
    // mid-sentence.
    CheckBrakePressureCurve(BrakePressureTable(ePosF), "Front", "front", status);
    CheckBrakePressureCurve(BrakePressureTable(ePosR), "Rear", "rear", status);
    const platform::DoubleArray& t = data_.brakeRecoveryTorque;
    if (t.UBound(1) >= 2) {
      MLibDataClass::CheckColumnInBounds(t, 0, 1, "RPM", "Brake recovery torque table", status, kAboveZero, Variant(0.0));
      MLibDataClass::CheckColumnMonotonic(t, 0, 1, kRising, "Brake recovery torque table RPM ordinates", status);
    } else {
      status += std::string("* There must be at least two RPM data points in brake recovery torque table") + kCrLf;
    }
    if (t.UBound(2) >= 2) {
      // The lookup uses the mean of the front and rear pressures, for example 50 for 60 and 40.
      // Both curves are held at zero or above, and so is this ordinate.
      MLibDataClass::CheckRowInBounds(t, 0, 1, "Pressure", "Brake recovery torque table", status, kZeroOrAbove,
                                      Variant(0.0));
      MLibDataClass::CheckRowMonotonic(t, 0, 1, kRising, "Brake recovery torque table pressure ordinates", status);
    } else {
      status += std::string("* There must be at least two pressure data points in brake recovery torque table") + kCrLf;
    }
    if (generatorCurve) {
      for (int32_t j = 1; j <= t.UBound(1); ++j) {
        const double limit = FindGeneratorTorqueLimit(t(j, 0));
        for (int32_t i = 1; i <= t.UBound(2); ++i) {
          // Recovered torque follows the sign rule of the motor maps: a value below the generator
          // limit at the row's rpm is reported, and so is a NaN.
          if (!(t(j, i) >= limit)) {
            status += "* Brake recovery torque table value " + platform::NumberText(t(j, i)) + " in row " +
                      std::to_string(j) + " exceeds generator torque limit " + platform::NumberText(limit) + kCrLf;
          }
        }
      }
    }
  }

  // Zero is refused because FindBatteryPowerLoss divides the stored energy by this value to get
  // the SOC.
  MLibDataClass::CheckInBounds(Variant(data_.storedEnergyMax), "Maximum stored energy", status, kAboveZero, Variant(0.0));
  MLibDataClass::CheckInBounds(Variant(data_.storedChargeMax), "Maximum usable stored charge proportion", status, kZeroToOne,
                               Variant(0.0), Variant(1.0));
  MLibDataClass::CheckInBounds(Variant(data_.storedChargeMin), "Minimum usable stored charge proportion", status, kZeroToOne,
                               Variant(0.0), Variant(1.0));
  MLibDataClass::CheckInBounds(Variant(data_.storedChargeInitial), "Initial stored charge", status, kZeroToOne, Variant(0.0),
                               Variant(1.0));
  // Equal limits fail as well: 0.5 and 0.5 would leave no usable charge between them.
  if (!(data_.storedChargeMax > data_.storedChargeMin))
    status += std::string("* Maximum usable stored charge must be greater than minimum") + kCrLf;

  // Only the loss model in use is checked, with the same switch that FindBatteryPowerLoss branches
  // on.
  if (data_.useBatteryModel) {
    // A resistance of 0 is valid: the lookup then takes the current as power over open voltage and
    // never reaches the formula that divides by the resistance.
    MLibDataClass::CheckInBounds(Variant(data_.batteryInternalResistance), "Battery internal resistance", status,
                                 kZeroOrAbove, Variant(0.0));
    const int32_t points = data_.openVoltage.Count();
    if (points >= 2) {
      // With exact end points at 0 and 1, every SOC from empty to full lies within the curve and
      // needs no extrapolation.
      if (data_.openVoltage.x(0) != 0)
        status += std::string("* First SOC value in battery open voltage table must be 0%") + kCrLf;
      if (data_.openVoltage.x(points - 1) != 1)
        status += std::string("* Last SOC value in battery open voltage table must be 100%") + kCrLf;
      MLibDataClass::CheckArrayInBounds(data_.openVoltage.x, "Battery open voltage table SOC", status, kZeroToOne,
                                        Variant(0.0), Variant(1.0));
      MLibDataClass::CheckMonotonic(data_.openVoltage.x, kRising, "Battery open voltage table SOC ordinates", status);
    } else {
      status += std::string("* There must be at least two data points in battery open voltage table") + kCrLf;
    }
    // The voltage must stay above 0 because it is the divisor for the current when the internal
    // resistance is 0.
    MLibDataClass::CheckArrayInBounds(data_.openVoltage.y, "Battery open voltage table voltage", status, kAboveZero,
                                      Variant(0.0));
    CheckBatteryLossTable(data_.chargeLoss, "battery charge power loss table", "Battery charge power loss table", status);
    CheckBatteryLossTable(data_.dischargeLoss, "battery discharge power loss table", "Battery discharge power loss table",
                          status);
  } else {
    // The lookup raises a division error when an efficiency leaves no finite loss factor, so a
    // zero is reported here first.
    CheckEfficiency(data_.fixedChargeEfficiency, "Fixed charge efficiency", status);
    CheckEfficiency(data_.fixedDischargeEfficiency, "Fixed discharge efficiency", status);
  }

  // Zero is accepted for each boost setting, so a car with no boost allowance passes.
  MLibDataClass::CheckInBounds(Variant(data_.boostPowerMax), "Maximum boost power", status, kZeroOrAbove, Variant(0.0));
  MLibDataClass::CheckInBounds(Variant(data_.boostTorqueMax), "Maximum boost torque", status, kZeroOrAbove, Variant(0.0));
  MLibDataClass::CheckInBounds(Variant(data_.boostSecondsMax), "Maximum boost seconds per lap", status, kZeroOrAbove,
                               Variant(0.0));
  MLibDataClass::CheckInBounds(Variant(data_.boostActivations), "Number of boost activations", status, kZeroOrAbove,
                               Variant(0.0));
  MLibDataClass::CheckInBounds(Variant(data_.boostDuration), "Boost duration", status, kZeroOrAbove, Variant(0.0));
  MLibDataClass::CheckInBounds(Variant(data_.boostInterval), "Boost interval", status, kZeroOrAbove, Variant(0.0));
}

}  // namespace velmora
