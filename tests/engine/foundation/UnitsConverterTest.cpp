// The units converter: defaults, conversions both ways, unit names, failed selections and the
// units file.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <new>
#include <utility>

#include "AllocationCounter.h"
#include "TestSupport.h"
#include "foundation/EngineErrors.h"
#include "foundation/UnitsConverter.h"
#include "platform/Error.h"

using testing_support::RaisedBy;

namespace velmora {
/// Reaches the converter's record to give a class a zero factor, which no unit of the table has.
struct UnitsConverterTestAccess {
  // Writes straight into the record, past SetUnits and its checks. The selected unit stays the
  // same and only its factor changes.
  static void SetFactor(UnitsConverter& converter, int32_t cls, double factor) {
    converter.muFundUnits[cls].cfactor = factor;
  }
};
}  // namespace velmora

using platform::Variant;
using namespace velmora;  // the converter and the units enumerations


namespace {


// The text ends in a carriage return and the expected messages add another before the value, so a
// blank line separates the two.
const std::string kNotInClass =
    "The following unit enum values were not recognised as belonging to the units class in brackets: \r";

}  // namespace

// Pins the unit, name and display format that a new converter has for each class. Scalars have no
// units to choose from, so their unit is 0.
TEST(UnitsConverter, NewConverterShowsTheDefaultUnitsOfEveryClass) {
  struct Row {
    int32_t cls;
    int32_t units;
    const char* name;
    const char* frmt;
  };
  const Row rows[] = {
      {eUCScalar_fp, 0, "", "General Number"},
      {eUCScalar_0dp, 0, "", "0"},
      {eUCScalar_2dp, 0, "", "0.00"},
      {eUCScalar_3dp, 0, "", "0.000"},
      {eUCScalar_percent, 0, "%", "0.0"},
      {eUCAcceleration, eUCAcceleration_g, "g", "0.00"},
      {eUCAngle, eUCAngle_deg, "deg", "0.00"},
      {eUCAngularSpringRate, eUCAngularSpringRate_N_per_deg, "N/deg", "0.00"},
      {eUCDisplacement, eUCDisplacement_mm, "mm", "0.0"},
      {eUCBSFC, eUCBSFC_g_per_kW_h, "g/kW.h", "0.0"},
      {eUCCurrent, eUCCurrent_A, "A", "0.00"},
      {eUCDensity, eUCDensity_kg_per_m3, "kg/m3", "0.000"},
      {eUCDistance, eUCDistance_m, "m", "0.0"},
      {eUCEnergy, eUCEnergy_MJ, "MJ", "0.000"},
      {eUCForce, eUCForce_N, "N", "###0"},
      {eUCMass, eUCMass_kg, "kg", "0.0"},
      {eUCMassFlowRate, eUCMassFlowRate_kg_per_h, "kg/h", "0.0"},
      {eUCPower, eUCPower_BHP, "BHP", "0.0"},
      {eUCPressure, eUCPressure_mBar, "mbar", "0.0"},
      {eUCRotationalInertia, eUCRotationalInertia_kg_m2, "kg.m2", "0.000"},
      {eUCSpeed, eUCSpeed_kph, "kph", "##0.00"},
      {eUCSpringRate, eUCSpringRate_kg_per_mm, "kg/mm", "####0.00"},
      {eUCTemperature, eUCTemperature_degC, "deg C", "0.0"},
      {eUCTime, eUCTime_sec, "sec", "0.00"},
      {eUCTorque, eUCTorque_N_m, "N.m", "0.0"},
      {eUCTorsionalSpringRate, eUCTorsionalSpringRate_N_m_per_deg, "N.m/deg", "0.00"},
      {eUCVoltage, eUCVoltage_V, "V", "0.00"},
  };
  // Ties the table to the enumeration: a class added without a row here stops the test. The count
  // is 27, which is why 27 serves as the first invalid class index elsewhere in these tests.
  ASSERT_EQ(std::size(rows), static_cast<std::size_t>(_eUCLastPlusOne));
  const UnitsConverter c;
  for (const Row& r : rows) {
    SCOPED_TRACE(UnitsConverter::UnitsClassName(r.cls));
    EXPECT_EQ(c.Units(r.cls), r.units);
    EXPECT_EQ(c.UnitsName(r.cls), r.name);
    EXPECT_EQ(c.Frmt(r.cls), r.frmt);
  }
  EXPECT_EQ(c.CFactor(eUCSpeed), 3.6);
  EXPECT_EQ(c.CFactor(eUCScalar_percent), 100.0);
  EXPECT_EQ(c.VNorm(), 67.04);
  EXPECT_EQ(UnitsConverter::UnitsClassName(eUCAcceleration), "Accleration");
  EXPECT_EQ(UnitsConverter::UnitsClassName(eUCTorsionalSpringRate), "Torsional Spring Rate");
  // A class name can be asked for with any index, and outside the classes it is empty. The other
  // members raise a subscript error for the same indices.
  EXPECT_EQ(UnitsConverter::UnitsClassName(27), "");
  EXPECT_EQ(UnitsConverter::UnitsClassName(-1), "");
}

// Values are held in internal units: the outward conversion multiplies by the factor, the inward
// one divides by it. For speed, 20 m/s times 3.6 is 72 kph. The inward conversion accepts a number
// or a text.
TEST(UnitsConverter, ConvertsToAndFromDisplayUnits) {
  const UnitsConverter c;
  EXPECT_DOUBLE_EQ(c.CExtVal(20, eUCSpeed, eUCSpeed_kph), 72);
  EXPECT_DOUBLE_EQ(c.CExtVal(20, eUCSpeed), 72);  // -1: the selected kph
  // Metres per second is the internal unit, so the value must come back exactly, without rounding
  // from a factor.
  EXPECT_EQ(c.CExtVal(20, eUCSpeed, eUCSpeed_m_per_s), 20);
  EXPECT_EQ(c.CExtStr(Variant(20.0), eUCSpeed), "72.00");
  EXPECT_DOUBLE_EQ(c.CIntVal(72.0, eUCSpeed), 20);
  EXPECT_DOUBLE_EQ(c.CIntVal(Variant("72"), eUCSpeed), 20);

  EXPECT_EQ(c.CExtVal(0.5, eUCScalar_percent, 0), 50);
  EXPECT_EQ(c.CIntVal(50.0, eUCScalar_percent), 0.5);
  EXPECT_EQ(c.CExtStr(Variant(0.123), eUCScalar_percent), "12.3");
  EXPECT_EQ(c.CExtVal(0.5, eUCScalar_fp, 0), 0.5);

  // Temperature is the one affine conversion.
  EXPECT_DOUBLE_EQ(c.CExtVal(100, eUCTemperature, eUCTemperature_degF), 212);
  EXPECT_DOUBLE_EQ(c.CExtVal(0, eUCTemperature, eUCTemperature_degF), 32);
  EXPECT_DOUBLE_EQ(c.CIntVal(212.0, eUCTemperature, eUCTemperature_degF), 100);
  EXPECT_DOUBLE_EQ(c.CIntVal(Variant("-40"), eUCTemperature, eUCTemperature_degF), -40);
  EXPECT_EQ(c.CIntVal(Variant("20"), eUCTemperature), 20);
  EXPECT_EQ(c.CExtVal(20, eUCTemperature, eUCTemperature_degC), 20);

  // Selecting a unit changes the display conversion.
  UnitsConverter f;
  f.SetUnits(eUCTemperature, eUCTemperature_degF);
  EXPECT_EQ(f.CExtStr(Variant(100.0), eUCTemperature), "212.0");
  EXPECT_DOUBLE_EQ(f.CIntVal(Variant("212"), eUCTemperature), 100);
  f.SetUnits(eUCDistance, eUCDistance_km);
  // The format follows the unit as well as the factor: 1234 m is 1.234 km, shown with two
  // decimals, whereas the default format for metres has one.
  EXPECT_EQ(f.CExtStr(Variant(1234.0), eUCDistance), "1.23");
}

// Checks the factor table against outside figures rather than against itself. Each row is
// converted outwards and then back.
TEST(UnitsConverter, FactorsAgreeWithIndependentPhysicalValues) {
  // 1 internal unit expressed in the given unit, from published conversion values.
  struct Row {
    int32_t cls;
    int32_t units;
    double expected;
  };
  const Row rows[] = {
      {eUCAcceleration, eUCAcceleration_g, 0.1019716213},
      {eUCAcceleration, eUCAcceleration_in_per_s2, 39.37007874},
      {eUCAngularSpringRate, eUCAngularSpringRate_lb_per_deg, 0.2248089431},
      {eUCDisplacement, eUCDisplacement_in, 0.03937007874},
      {eUCBSFC, eUCBSFC_lb_per_bhp_h, 0.001643986806},  // 1 lb/hp.h is 608.3 g/kW.h
      {eUCDistance, eUCDistance_ft, 3.280839895},
      {eUCDistance, eUCDistance_miles, 0.0006213711922},
      {eUCEnergy, eUCEnergy_kW_h, 2.777777778e-07},
      {eUCForce, eUCForce_lb, 0.2248089431},
      {eUCForce, eUCForce_kg, 0.1019716213},
      {eUCMass, eUCMass_lb, 2.204622622},
      {eUCMassFlowRate, eUCMassFlowRate_lb_per_h, 2.204622622},
      {eUCPower, eUCPower_BHP, 0.001341022090},
      {eUCPower, eUCPower_PS, 0.001359621617},
      {eUCPower, eUCPower_kg_mm2_per_s3, 1e6},
      {eUCPressure, eUCPressure_in_H20, 0.401463076},
      {eUCPressure, eUCPressure_in_Hg, 0.02952998307},
      {eUCPressure, eUCPressure_N_per_mm2, 1e-4},
      {eUCPressure, eUCPressure_kg_per_mm2, 1.019716213e-05},
      {eUCPressure, eUCPressure_psi, 0.01450377377},
      {eUCRotationalInertia, eUCRotationalInertia_kg_mm2, 1e6},
      {eUCRotationalInertia, eUCRotationalInertia_lb_in2, 3417.171898},
      {eUCRotationalInertia, eUCRotationalInertia_lb_ft2, 23.7303604},
      {eUCRotationalInertia, eUCRotationalInertia_slug_ft2, 0.7375621493},
      {eUCSpeed, eUCSpeed_in_per_s, 39.37007874},
      {eUCSpeed, eUCSpeed_mph, 2.236936292},
      {eUCSpringRate, eUCSpringRate_lb_per_in, 5.710147155},
      {eUCSpringRate, eUCSpringRate_kg_per_mm, 0.1019716213},
      {eUCTorque, eUCTorque_N_mm, 1000},
      {eUCTorque, eUCTorque_lb_ft, 0.7375621493},
      {eUCTorque, eUCTorque_lb_in, 8.850745791},
      {eUCTorque, eUCTorque_kg_mm, 101.9716213},
      {eUCTorsionalSpringRate, eUCTorsionalSpringRate_lb_ft_per_deg, 0.7375621493},
      {eUCCurrent, eUCCurrent_mA, 1000},
      {eUCCurrent, eUCCurrent_kA, 0.001},
      {eUCVoltage, eUCVoltage_mV, 1000},
      {eUCVoltage, eUCVoltage_kV, 0.001},
  };
  const UnitsConverter c;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.units);
    const double ext = c.CExtVal(1.0, r.cls, r.units);
    // The tolerance is relative because the expected values run from about 2.8e-7 to 1e6; a fixed
    // one would be meaningless for the small factors or too strict for the large ones.
    EXPECT_NEAR(ext, r.expected, std::fabs(r.expected) * 1e-6);
    // The way back starts from the computed value, not the rounded table figure, so it can be held
    // to a much tighter tolerance.
    EXPECT_NEAR(c.CIntVal(ext, r.cls, r.units), 1.0, 1e-12);
  }
}

TEST(UnitsConverter, DisplayTextRoundsHalfAwayFromZeroOnTheDecimalValue) {
  struct Row {
    int32_t cls;
    double value;
    const char* text;
  };
  const Row rows[] = {
      {eUCScalar_2dp, 0.125, "0.13"},
      {eUCScalar_2dp, 1.005, "1.01"},  // binary 1.00499..., decimal 1.005
      {eUCScalar_0dp, 2.5, "3"},       // not 2: no rounding to even here
      {eUCScalar_0dp, -2.5, "-3"},
      {eUCScalar_3dp, 0.0005, "0.001"},
      {eUCScalar_fp, 0.1 + 0.2, "0.3"},
      {eUCForce, 1234.5, "1235"},
      {eUCForce, 0.4, "0"},
  };
  const UnitsConverter c;
  for (const Row& r : rows) EXPECT_EQ(c.CExtStr(Variant(r.value), r.cls), r.text) << r.value;
}

TEST(UnitsConverter, TextsAreReadAndWrittenInTheUsersNumberFormat) {
  // The scope object sets the decimal separator until the test ends. Both directions have to
  // follow it: 72 kph is written with a comma, and a text with a comma is read as a number.
  testing_support::DecimalSeparatorScope comma(',');
  const UnitsConverter c;
  EXPECT_EQ(c.CExtStr(Variant(20.0), eUCSpeed), "72,00");
  EXPECT_DOUBLE_EQ(c.CIntVal(Variant("72,0"), eUCSpeed), 20);
}

TEST(UnitsConverter, EmptyAndNonNumericTexts) {
  const UnitsConverter c;
  // An empty text counts as zero instead of raising a type mismatch, so a blank entry is a valid
  // value.
  EXPECT_EQ(c.CIntVal(Variant(""), eUCForce, eUCForce_kg), 0);
  EXPECT_EQ(RaisedBy([&] { c.CIntVal(Variant("elephant"), eUCForce, eUCForce_kg); }).Number(),
            platform::err::kTypeMismatch);
  // Newtons are the internal unit and need no factor, yet the text is still checked: skipping the
  // arithmetic must not skip the validation.
  EXPECT_EQ(RaisedBy([&] { c.CIntVal(Variant("elephant"), eUCForce, eUCForce_N); }).Number(),
            platform::err::kTypeMismatch);
}

// A name is first reduced to its short form and then looked up in the given class only. That is
// why "lb" can be a mass in one row and a force in another, and why the name read back is the
// display name rather than the one passed in.
TEST(UnitsConverter, UnitNamesAreNormalisedAndMatchedCaseSensitively) {
  struct Row {
    int32_t cls;
    const char* name;
    int32_t units;
    const char* displayName;
  };
  const Row accepted[] = {
      {eUCPressure, "millibar", eUCPressure_mBar, "mbar"},
      {eUCPressure, "mBar", eUCPressure_mBar, "mbar"},
      {eUCPressure, "inch H2O", eUCPressure_in_H20, "in H2O"},
      {eUCPressure, "pound_force/inch2", eUCPressure_psi, "psi"},
      {eUCEnergy, "kWh", eUCEnergy_kW_h, "kW.h"},
      {eUCMass, "lbs", eUCMass_lb, "lb"},
      {eUCMass, "pound_mass", eUCMass_lb, "lb"},
      {eUCForce, "lb", eUCForce_lb, "lb"},
      {eUCForce, "newton", eUCForce_N, "N"},
      {eUCDistance, "millimetre", eUCDistance_mm, "mm"},
      {eUCDisplacement, "millimeter", eUCDisplacement_mm, "mm"},
      {eUCSpeed, "metre/second", eUCSpeed_m_per_s, "m/s"},
      {eUCSpeed, "m/sec", eUCSpeed_m_per_s, "m/s"},
      {eUCAngle, "degree", eUCAngle_deg, "deg"},
      {eUCTorque, "Newton.metre", eUCTorque_N_m, "N.m"},
      {eUCTorque, "ftlb", eUCTorque_lb_ft, "lb.ft"},
      {eUCPower, "kg.m2/s3", eUCPower_W, "W"},
      {eUCRotationalInertia, "kilogram.metre2", eUCRotationalInertia_kg_m2, "kg.m2"},
  };
  for (const Row& r : accepted) {
    SCOPED_TRACE(r.name);
    // A fresh converter for each row keeps one row's selection from hiding a failure in the next.
    UnitsConverter c;
    c.SetUnitsName(r.cls, r.name);
    EXPECT_EQ(c.Units(r.cls), r.units);
    EXPECT_EQ(c.UnitsName(r.cls), r.displayName);
  }

  // The message quotes the name as it stands after normalising. In "inches H2O" the leading "inch"
  // is shortened to "in", leaving "ines H2O", and "sec" is reported as "s".
  struct Bad {
    int32_t cls;
    const char* name;
    const char* description;
  };
  const Bad refused[] = {
      {eUCPressure, "inches H2O", "\rines H2O (Pressure)"},  // "inch" goes first
      {eUCTime, "sec", "\rs (Time)"},                        // time accepts no name at all
      {eUCScalar_percent, "%", "\r% (Scalar Percent)"},
      {eUCSpeed, "KPH", "\rKPH (Speed)"},
      {eUCMassFlowRate, "kg/s", "\rkg/s (Mass Flow Rate)"},
  };
  for (const Bad& b : refused) {
    SCOPED_TRACE(b.name);
    UnitsConverter c;
    const int32_t before = c.Units(b.cls);
    // The lookup has to fail before anything is stored, so the class keeps the unit it had.
    const platform::Error e = RaisedBy([&] { c.SetUnitsName(b.cls, b.name); });
    EXPECT_EQ(e.Number(), err::kUnitsNotRecognised);
    EXPECT_EQ(e.Source(), "UnitsConverter.ConvertUnitsNameToEnum");
    EXPECT_EQ(e.Description(), b.description);
    EXPECT_EQ(c.Units(b.cls), before);
  }
  EXPECT_EQ(UnitsConverter::NormaliseUnitsName("kilogram.millimetre/second"), "kg.mm/s");
}

TEST(UnitsConverter, AFailedSelectionLeavesTheClassAsItWas) {
  UnitsConverter c;
  c.SetUnits(eUCSpeed, eUCSpeed_mph);
  // This unit has an enumeration value but the class does not accept it, so it is refused like any
  // foreign value. Unit, name and factor are then checked one by one, since a selection that
  // failed halfway could leave them out of step.
  const platform::Error e = RaisedBy([&] { c.SetUnits(eUCMassFlowRate, eUCMassFlowRate_kg_per_s); });
  EXPECT_EQ(e.Number(), err::kUnitsNotRecognised);
  EXPECT_EQ(e.Source(), "UnitsConverter.Units (Let)");
  EXPECT_EQ(e.Description(), kNotInClass + "\r2002 (Mass Flow Rate)");
  EXPECT_EQ(c.Units(eUCMassFlowRate), eUCMassFlowRate_kg_per_h);
  EXPECT_EQ(c.UnitsName(eUCMassFlowRate), "kg/h");
  EXPECT_EQ(c.CFactor(eUCMassFlowRate), 1.0);

  // A unit of another class, used for one conversion only, fails the same way and changes nothing.
  const platform::Error ext = RaisedBy([&] { c.CExtVal(1, eUCSpeed, eUCDistance_m); });
  EXPECT_EQ(ext.Number(), err::kUnitsNotRecognised);
  EXPECT_EQ(ext.Source(), "UnitsConverter.Units (Let)");
  EXPECT_EQ(ext.Description(), kNotInClass + "\r503 (Speed)");
  const platform::Error in = RaisedBy([&] { c.CIntVal(Variant("1"), eUCBSFC, 9999); });
  EXPECT_EQ(in.Description(), kNotInClass + "\r9999 (BSFC)");
  // Both the text and the unit are wrong here, and the unit error is the one raised, so the unit
  // is checked before the text is read.
  EXPECT_EQ(RaisedBy([&] { c.CIntVal(Variant("abc"), eUCBSFC, 9999); }).Number(), err::kUnitsNotRecognised);
  EXPECT_EQ(c.Units(eUCSpeed), eUCSpeed_mph);
  EXPECT_EQ(c.UnitsName(eUCSpeed), "mph");
  EXPECT_DOUBLE_EQ(c.CFactor(eUCSpeed), 3600 / 1609.344);
  EXPECT_EQ(c.Units(eUCBSFC), eUCBSFC_g_per_kW_h);

  // A successful temporary unit does not stay selected either.
  EXPECT_DOUBLE_EQ(c.CExtVal(1, eUCSpeed, eUCSpeed_kph), 3.6);
  EXPECT_EQ(c.Units(eUCSpeed), eUCSpeed_mph);
}

// Covers both ends of the range, below 0 and from 27 up, through the reading, writing and
// converting members, so that no index reaches past the array of records. Number and text
// overloads of the inward conversion are both tried.
TEST(UnitsConverter, ClassIndexOutsideTheClassesIsASubscriptError) {
  UnitsConverter c;
  const std::function<void()> calls[] = {
      [&] { c.CExtVal(1, _eUCLastPlusOne); },
      [&] { c.CIntVal(1.0, -1); },
      [&] { c.CIntVal(Variant("1"), 27); },
      [&] { c.CExtStr(Variant(1.0), 27); },
      [&] { c.CFactor(-2); },
      [&] { c.Frmt(27); },
      [&] { c.Units(27); },
      [&] { c.SetUnits(27, 0); },
      [&] { c.UnitsName(-1); },
      [&] { c.SetUnitsName(27, "m"); },
  };
  for (const auto& call : calls) EXPECT_EQ(RaisedBy(call).Number(), platform::err::kSubscriptOutOfRange);
}

TEST(UnitsConverter, ZeroFactorIsReportedAndLeavesTheUnitSelected) {
  UnitsConverter c;
  // The inward conversion divides by the factor, so a zero has to be caught before the division or
  // it would yield infinity.
  velmora::UnitsConverterTestAccess::SetFactor(c, eUCPower, 0.0);
  // The text form and the number form must both report it. The class number 17 in the message is
  // the index of power.
  const platform::Error e = RaisedBy([&] { c.CIntVal(Variant("1"), eUCPower); });
  EXPECT_EQ(e.Number(), err::kZeroUnitsFactor);
  EXPECT_EQ(e.Source(), "UnitsConverter.CIntVal");
  EXPECT_EQ(e.Description(),
            "muFundUnits(aeUnitsClasssType).cfactor = 0\raeUnitsClasssType = 17\r"
            "This indicates a problem with units. Report this to your distributor.");
  EXPECT_EQ(RaisedBy([&] { c.CIntVal(1.0, eUCPower); }).Number(), err::kZeroUnitsFactor);
  EXPECT_EQ(c.Units(eUCPower), eUCPower_BHP);
  // The internal unit and the other units of the class do not use the selected unit's factor.
  EXPECT_EQ(c.CIntVal(5.0, eUCPower, eUCPower_W), 5.0);
  EXPECT_DOUBLE_EQ(c.CIntVal(5.0, eUCPower, eUCPower_kW), 5000.0);
}

// The conversions must not touch the heap. Only members that return numbers are called, with the
// selected unit and with units given for one call.
TEST(UnitsConverter, NumberConversionsAllocateNothing) {
  UnitsConverter c;
  c.SetUnits(eUCTemperature, eUCTemperature_degF);
  const std::pair<int32_t, int32_t> someUnits[] = {
      {eUCSpeed, eUCSpeed_mph},          {eUCSpeed, eUCSpeed_m_per_s},       {eUCTemperature, eUCTemperature_degC},
      {eUCTemperature, eUCTemperature_degF}, {eUCPower, eUCPower_kW},       {eUCScalar_percent, 0},
  };
  double sum = 0;
  // The converter and the table of units are set up before this count is taken, so their own
  // allocations are left out of the difference.
  const std::size_t before = allocation_counter::Count();
  for (int32_t cls = 0; cls < _eUCLastPlusOne; ++cls) {
    sum += c.CExtVal(1.5, cls) + c.CIntVal(1.5, cls) + c.CFactor(cls) + c.Units(cls);
  }
  for (const auto& [cls, units] : someUnits) {
    sum += c.CExtVal(2.5, cls, units) + c.CIntVal(2.5, cls, units);
  }
  EXPECT_EQ(allocation_counter::Count() - before, 0u);
  // Using the sum keeps the conversions from being dropped as unused, and shows that none of them
  // gave an infinity or NaN.
  EXPECT_TRUE(std::isfinite(sum));
}

TEST(UnitsConverter, SelfTestPasses) {
  const UnitsConverter c;
  bku::TestList failed;
  bku::TestList passed;
  c.TestsRun(failed, passed);
  EXPECT_TRUE(failed.empty());
  // An empty list of failures would also come from a self-test that ran nothing, so the passed
  // list has to hold exactly this name.
  EXPECT_EQ(passed, bku::TestList{"UnitsConverter.test_ConversionFactors"});
}

// --- the units file ---------------------------------------------------------------------------

namespace {
// Wraps fields in the header that the converter writes: the decimal separator and the version. The
// fields end in their own line break, so the one added here leaves an empty line at the end of the
// file.
std::string UnitsFile(const std::string& fields) {
  return "[DEC SEP]\t.\r\n[FILEVERSION]\tUNITS 1.0\r\n" + fields + "\r\n";
}
}  // namespace

// Compares the whole file byte for byte, so the order of the fields, the tabs and the CRLF line
// ends are all part of the format. The scalars, angle, density and time have no field.
TEST(UnitsFile, DefaultsAreWrittenFieldByField) {
  testing_support::ScratchFolder folder;
  const UnitsConverter c;
  c.UnitsWrite(folder.File("units.dat"));
  EXPECT_EQ(testing_support::ReadBytes(folder.File("units.dat")),
            UnitsFile("[Accel]\tg\r\n[AngularSpringRate]\tN/deg\r\n[BSFC]\tg/kW.h\r\n[Current]\tA\r\n"
                      "[Displacement]\tmm\r\n[Distance]\tm\r\n[Energy]\tMJ\r\n[Force]\tN\r\n[Mass]\tkg\r\n"
                      "[MassFlowRate]\tkg/h\r\n[Power]\tBHP\r\n[Pressure]\tmbar\r\n[RotInertia]\tkg.m2\r\n"
                      "[SRate]\tkg/mm\r\n[Speed]\tkph\r\n[Temperature]\tdeg C\r\n[Torque]\tN.m\r\n"
                      "[TorsionalSpringRate]\tN.m/deg\r\n[Voltage]\tV\r\n[VNorm]\t67.04\r\n"));
}

// Units are stored by name, so each one chosen here has to produce a display name that the reader
// accepts again. Several are far from the defaults, to show that the reader really applied the
// file.
TEST(UnitsFile, WrittenUnitsReadBackIntoAnotherConverter) {
  testing_support::ScratchFolder folder;
  UnitsConverter written;
  written.SetUnits(eUCSpeed, eUCSpeed_mph);
  written.SetUnits(eUCMass, eUCMass_lb);
  written.SetUnits(eUCPressure, eUCPressure_in_H20);
  written.SetUnits(eUCTemperature, eUCTemperature_degF);
  written.SetUnits(eUCPower, eUCPower_kg_mm2_per_s3);
  written.SetUnits(eUCRotationalInertia, eUCRotationalInertia_slug_ft2);
  written.SetVNorm(50.5);
  {
    // This scope closes before the file is read, so 50.5 is written under one separator and read
    // under another. It must survive because the file format does not depend on the user's
    // setting.
    testing_support::DecimalSeparatorScope comma(',');  // written where the separator is a comma
    written.UnitsWrite(folder.File("units.dat"));
  }
  UnitsConverter read;
  read.UnitsRead(folder.File("units.dat"));
  for (int32_t cls = 0; cls < _eUCLastPlusOne; ++cls) {
    // Every class is compared, including those with no field in the file; they match because
    // neither converter changed them.
    EXPECT_EQ(read.Units(cls), written.Units(cls)) << UnitsConverter::UnitsClassName(cls);
  }
  EXPECT_EQ(read.VNorm(), 50.5);
}

TEST(UnitsFile, MissingFieldsKeepTheCurrentUnits) {
  testing_support::ScratchFolder folder;
  testing_support::WriteBytes(folder.File("units.dat"), UnitsFile("[Speed]\tmph\r\n"));
  UnitsConverter c;
  c.SetUnits(eUCForce, eUCForce_kg);
  c.SetVNorm(40);
  // A copy taken before reading serves as the reference. Force and the reference speed are moved
  // off their defaults first, so a reader that reset absent fields to the defaults would be
  // noticed.
  UnitsConverter expected = c;
  c.UnitsRead(folder.File("units.dat"));
  EXPECT_EQ(c.Units(eUCSpeed), eUCSpeed_mph);
  for (int32_t cls = 0; cls < _eUCLastPlusOne; ++cls) {
    if (cls == eUCSpeed) continue;
    EXPECT_EQ(c.Units(cls), expected.Units(cls)) << UnitsConverter::UnitsClassName(cls);
  }
  EXPECT_EQ(c.VNorm(), 40);

  // A file without any version is taken as a units file.
  testing_support::WriteBytes(folder.File("bare.dat"), "[Mass]\tlbs\r\n");
  c.UnitsRead(folder.File("bare.dat"));
  EXPECT_EQ(c.Units(eUCMass), eUCMass_lb);
}

// Reading is all or nothing. The bad mass name comes after two good fields and before VNorm, so
// the checks show that neither the earlier nor the later fields were applied.
TEST(UnitsFile, AFileWithABadNameChangesNothing) {
  testing_support::ScratchFolder folder;
  testing_support::WriteBytes(folder.File("units.dat"),
                              UnitsFile("[Accel]\tm/s2\r\n[Distance]\tkm\r\n[Mass]\tstone\r\n[VNorm]\t10\r\n"));
  UnitsConverter c;
  const platform::Error e = RaisedBy([&] { c.UnitsRead(folder.File("units.dat")); });
  EXPECT_EQ(e.Number(), err::kUnitsNotRecognised);
  // The source names the reading procedure, although the same bad name given to SetUnitsName is
  // reported from ConvertUnitsNameToEnum.
  EXPECT_EQ(e.Source(), "UnitsConverter.UnitsRead");
  EXPECT_EQ(e.Description(), "\rstone (Mass)");
  EXPECT_EQ(c.Units(eUCAcceleration), eUCAcceleration_g);  // read before the bad field, not applied
  EXPECT_EQ(c.Units(eUCDistance), eUCDistance_m);
  EXPECT_EQ(c.Units(eUCMass), eUCMass_kg);
  EXPECT_EQ(c.VNorm(), 67.04);
}

// The version is compared as text, ignoring case: "UNITS 1.00" is refused although the number is
// equal, and so are the bare number and a text that is only the tail of the right one.
TEST(UnitsFile, OnlyAUnitsFileIsRead) {
  struct Row {
    const char* version;
    bool accepted;
  };
  const Row rows[] = {
      {"UNITS 1.0", true}, {"units 1.0", true},   {"TRACK 2.10", false},
      {"1.0", false},      {"UNITS 1.00", false}, {"S 1.0", false},
  };
  testing_support::ScratchFolder folder;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.version);
    testing_support::WriteBytes(folder.File("units.dat"), std::string("[DEC SEP]\t.\r\n[FILEVERSION]\t") + r.version +
                                                              "\r\n[Speed]\tmph\r\n");
    UnitsConverter c;
    if (r.accepted) {
      c.UnitsRead(folder.File("units.dat"));
      EXPECT_EQ(c.Units(eUCSpeed), eUCSpeed_mph);
    } else {
      const platform::Error e = RaisedBy([&] { c.UnitsRead(folder.File("units.dat")); });
      EXPECT_EQ(e.Number(), err::kIncompatibleFileVersion);
      EXPECT_EQ(e.Source(), "UnitsConverter.UnitsRead");
      // The message quotes the version found, so the user can see what kind of file was chosen.
      EXPECT_NE(e.Description().find(std::string("File version available = ") + r.version), std::string::npos);
      EXPECT_EQ(c.Units(eUCSpeed), eUCSpeed_kph);
    }
  }
}

TEST(UnitsFile, UnreadableOrMissingFilesChangeNothing) {
  testing_support::ScratchFolder folder;
  // The sink has to exist before the first read so that it receives the messages sent during the
  // calls.
  testing_support::RecordingSink sink;
  UnitsConverter c;
  c.UnitsRead(folder.File("missing.dat"));
  // A file that does not exist is passed over silently and the converter keeps its units. An empty
  // file does exist, and gives one message without raising an error.
  EXPECT_TRUE(sink.Messages().empty());
  testing_support::WriteBytes(folder.File("empty.dat"), "");
  c.UnitsRead(folder.File("empty.dat"));
  EXPECT_EQ(sink.Messages().size(), 1u);  // the stream's own read message
  EXPECT_EQ(c.Units(eUCSpeed), eUCSpeed_kph);
  EXPECT_EQ(c.VNorm(), 67.04);
}

TEST(UnitsFile, AFileThatCannotBeOpenedChangesNothing) {
  // Removing permissions does nothing for some users, such as root on Unix systems. The file would
  // then open normally, so the test is skipped there.
  VELMORA_SKIP_UNLESS_PERMISSIONS_BIND();
  testing_support::ScratchFolder folder;
  testing_support::RecordingSink sink;
  const std::string path = folder.File("units.dat");
  testing_support::WriteBytes(path, UnitsFile("[Speed]\tmph\r\n"));
  std::filesystem::permissions(path, std::filesystem::perms::none);
  UnitsConverter c;
  c.UnitsRead(path);
  // Access is given back before the assertion, because a failed ASSERT leaves the test at once and
  // would leave the file locked.
  std::filesystem::permissions(path, std::filesystem::perms::owner_all);
  ASSERT_EQ(sink.Messages().size(), 1u);
  EXPECT_EQ(sink.Messages()[0].prompt, "An error occurred while reading file: " + path);
  EXPECT_EQ(c.Units(eUCSpeed), eUCSpeed_kph);
}

TEST(UnitsFile, WriteFailureNamesTheSavingProcedure) {
  testing_support::ScratchFolder folder;
  const UnitsConverter c;
  // The parent folder does not exist, so the file cannot be created. Unlike a failed read, which
  // only reports a message, a failed write is raised to the caller. The error number is checked
  // only for not being 0.
  const platform::Error e = RaisedBy([&] { c.UnitsWrite(folder.File("no such folder/units.dat")); });
  EXPECT_EQ(e.Source(), "Channels.SaveUnits");
  EXPECT_NE(e.Number(), 0);
}

TEST(UnitsFile, AReferenceSpeedThatIsNoNumberIsRefusedNamingFieldAndFile) {
  // The saved file selects mph and holds a word for VNorm: nothing of it is applied.
  const std::string file =
      (std::filesystem::path(__FILE__).parent_path() / "data" / "units-vnorm-not-a-number.dat").string();
  UnitsConverter c;
  // With 40 instead of the default 67.04, the final check can tell an untouched value from one
  // that was reset.
  c.SetVNorm(40);
  const platform::Error e = RaisedBy([&] { c.UnitsRead(file); });
  EXPECT_EQ(e.Number(), platform::err::kTypeMismatch);
  EXPECT_EQ(e.Source(), "UnitsConverter.UnitsRead");
  // The message quotes the field and the word found, and the next check looks for the path, so the
  // user can find the entry to correct.
  EXPECT_NE(e.Description().find("\"VNorm\" holds \"fast\", which is not a number"), std::string::npos)
      << e.Description();
  EXPECT_NE(e.Description().find(file), std::string::npos) << e.Description();
  EXPECT_EQ(c.VNorm(), 40);
  EXPECT_EQ(c.Units(eUCSpeed), eUCSpeed_kph);
}
