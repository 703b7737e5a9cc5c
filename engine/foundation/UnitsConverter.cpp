// The units converter: the fixed table of units per class, conversion both ways, unit names, and
// the units file "units.dat".
#include "foundation/UnitsConverter.h"

#include <cctype>
#include <utility>
#include <vector>

#include "foundation/EngineErrors.h"
#include "foundation/MLibDataClass.h"
#include "platform/Error.h"
#include "platform/NumberText.h"
#include "utilities/CFileStream.h"
#include "utilities/CMathUtils.h"

namespace velmora {

namespace {

/// One unit of the conversion table.
struct UnitRow {
  // Written as the number of an EUnitsClass value. MakeClassRows indexes its result with it, so it
  // must lie in 0 to 26.
  int32_t cls;
  // Unique within its class only: the scalar classes share code 0, so a code is looked up together
  // with its class.
  int32_t code;
  const char* name;    // display name
  // CExtVal multiplies by this and CIntVal divides by it, so 1000 mm per m turns 2 m into 2000 mm.
  // The row of a class's internal unit has 1 here. For deg F the value is a placeholder that must
  // stay non-zero, because CIntVal checks the factor before it applies the affine formula.
  double cfactor;      // display units per internal unit
  const char* frmt;    // display format
  // Unused places are null pointers, which ConvertUnitsNameToEnum must skip. The "in H2O" row
  // fills all eight places, so one more spelling there needs a larger array.
  std::array<const char*, 8> accepted;  // names ConvertUnitsNameToEnum maps to the code, in order
};

// Rows grouped by class, in class order; within a class in the order names are searched.
constexpr UnitRow kRows[] = {
    {0, 0, "", 1, "General Number", {}},
    {1, 0, "", 1, "0", {}},
    {2, 0, "", 1, "0.00", {}},
    {3, 0, "", 1, "0.000", {}},
    {4, 0, "%", 100, "0.0", {}},
    {5, 100, "g", 1 / 9.80665, "0.00", {"g"}},
    {5, 101, "in/s2", 1 / 0.0254, "0.00", {"in/s2"}},
    {5, 102, "m/s2", 1, "0.00", {"m/s2"}},
    {5, 103, "mm/s2", 1000, "0.00", {"mm/s2"}},
    {6, 200, "deg", 1, "0.00", {"deg"}},
    {7, 1800, "N/deg", 1, "0.00", {"N/deg"}},
    {7, 1801, "lb/deg", 1 / 4.4482216152605, "0.00", {"lb/deg"}},
    {8, 400, "in", 1 / 25.4, "0.00", {"in"}},
    {8, 401, "mm", 1, "0.0", {"mm"}},
    {9, 2100, "g/kW.h", 1, "0.0", {"g/kW.h"}},
    // lb per g (1 / 453.59237) times kW per hp (0.7457): 1 lb/hp.h is 608.3 g/kW.h.
    {9, 2101, "lb/hp.h", (1 / 0.45359237) * 745.6998715822702 * (1.0 / 1000) * (1.0 / 1000), "0.00", {"lb/hp.h"}},
    {10, 2300, "mA", 1000, "0.0", {"mA"}},
    {10, 2301, "A", 1, "0.00", {"A"}},
    {10, 2302, "kA", 0.001, "0.000", {"kA"}},
    {11, 300, "kg/m3", 1, "0.000", {"kg/m3"}},
    {12, 500, "mm", 1000, "0.0", {"mm"}},
    {12, 501, "in", 1 / 0.0254, "0.00", {"in"}},
    {12, 502, "ft", 1 / 0.3048, "0.0", {"ft"}},
    {12, 503, "m", 1, "0.0", {"m"}},
    {12, 504, "km", 0.001, "0.00", {"km"}},
    {12, 505, "miles", 1 / 1609.344, "0.00", {"miles"}},
    {13, 2200, "J", 1, "0", {"J"}},
    {13, 2201, "MJ", 0.000001, "0.000", {"MJ"}},
    {13, 2202, "kW.h", 1.0 / 3600000, "0.000", {"kW.h", "kWh"}},
    {14, 600, "lb", 1 / 4.4482216152605, "###0", {"lb", "lbs"}},
    {14, 601, "kg", 1 / 9.80665, "###0.0", {"kg"}},
    {14, 602, "N", 1, "###0", {"N"}},
    {15, 800, "lb", 1 / 0.45359237, "0.0", {"lbs", "lb"}},
    {15, 801, "kg", 1, "0.0", {"kg"}},
    {16, 2000, "kg/h", 1, "0.0", {"kg/h"}},
    {16, 2001, "lb/h", 1 / 0.45359237, "0.0", {"lb/h"}},
    {17, 1000, "kg.mm2/s3", 1000000, "0.0", {"kgmm2/s3", "kg.mm2/s3"}},
    {17, 1001, "W", 1, "0", {"W", "kgm2/s3", "kg.m2/s3"}},
    {17, 1002, "BHP", 1 / 745.6998715822702, "0.0", {"BHP"}},
    {17, 1003, "PS", 1 / 735.49875, "0.0", {"PS"}},
    {17, 1004, "kW", 0.001, "0.0", {"kW"}},
    {18, 1100, "mbar", 1, "0.0", {"mBar", "mbar", "millibar"}},
    {18, 1101, "in H2O", 1 / 2.4908891, "0.00",
     {"in. H20", "in.H20", "inH20", "in H20", "in. H2O", "inH2O", "in H2O", "in.H2O"}},
    {18, 1102, "in Hg", 0.02953, "0.000", {"in. Hg", "inHg", "in Hg", "in.Hg"}},
    {18, 1103, "N/mm2", 0.0001, "0.00000", {"N/mm2"}},
    {18, 1104, "kg/mm2", 1 / 98066.5, "0.000000", {"kg/mm2"}},
    {18, 1105, "psi", 0.064516 / 4.4482216152605, "0.000", {"lbs/in2", "lb/in2", "psi"}},
    {19, 1200, "kg.m2", 1, "0.000", {"kg.m2", "kgm2"}},
    {19, 1201, "kg.mm2", 1000000, "0", {"kg.mm2", "kgmm2"}},
    {19, 1202, "lb.in2", 1 / 0.0002926396534292, "0", {"lb.in2", "lbsin2", "lbin2"}},
    {19, 1203, "lb.ft2", 1 / 0.042140110093804806, "0.00", {"lb.ft2", "lbft2"}},
    {19, 1204, "slug.ft2", 1 / 1.3558179483314003, "0.000", {"slug.ft2", "slugft2"}},
    {20, 1300, "mm/s", 1000, "0.00", {"mm/s"}},
    {20, 1301, "in/s", 1 / 0.0254, "0.0", {"in/s"}},
    {20, 1302, "m/s", 1, "##0.00", {"m/s"}},
    {20, 1303, "kph", 3.6, "##0.00", {"kph"}},
    {20, 1304, "mph", 3600 / 1609.344, "##0.00", {"mph"}},
    {21, 1400, "lb/in", 25.4 / 4.4482216152605, "####0", {"lb/in", "lbs/in"}},
    {21, 1401, "kg/mm", 1 / 9.80665, "####0.00", {"kg/mm"}},
    {21, 1402, "N/mm", 1, "####0.0", {"N/mm"}},
    {22, 1500, "deg C", 1, "0.0", {"deg C"}},
    {22, 1501, "deg F", 1, "0.0", {"deg F"}},  // affine: see CExtVal and CIntVal
    {23, 1600, "sec", 1, "0.00", {}},
    {24, 1700, "N.mm", 1000, "0", {"Nmm", "N.mm"}},
    {24, 1701, "N.m", 1, "0.0", {"Nm", "N.m"}},
    {24, 1702, "kg.mm", 1000 / 9.80665, "0.0", {"kgmm", "kg.mm"}},
    {24, 1703, "lb.ft", 1 / 1.3558179483314006, "0.0", {"lb.ft", "lbft", "ftlb"}},
    {24, 1704, "lb.in", 1 / 0.1129848290276167, "0.0", {"lb.in", "inlbs", "lbsin", "lbin"}},
    {25, 1900, "N.m/deg", 1, "0.00", {"N.m/deg"}},
    {25, 1901, "lb.ft/deg", 1 / 1.3558179483314003, "0.00", {"lb.ft/deg"}},
    {26, 2400, "mV", 1000, "0.0", {"mV"}},
    {26, 2401, "V", 1, "0.00", {"V"}},
    {26, 2402, "kV", 0.001, "0.000", {"kV"}},
};
// Taken from the table itself, so a new row is counted without any other change.
constexpr int32_t kRowCount = static_cast<int32_t>(sizeof(kRows) / sizeof(kRows[0]));

/// What is fixed per class: its name, internal unit, units-file field and default display unit.
struct ClassInfo {
  // Text for messages only; units are never looked up by it.
  const char* name;
  // CExtVal and CIntVal return a value unchanged for this code unless it is 0. The scalar classes
  // hold 0 and therefore go through their factor.
  int32_t intUnits;
  // Must be a code that kRows lists for the class, since the constructor selects it and Reset
  // raises an error for a code it cannot find.
  int32_t defaultUnits;
};

// Indexed directly by class number, so the entries must stay in the order of EUnitsClass; swapping
// two would give both classes the wrong name, internal unit and default.
constexpr ClassInfo kClasses[_eUCLastPlusOne] = {
    {"Scalar Floating Point", 0, 0},
    {"Scalar 0dp", 0, 0},
    {"Scalar 2dp", 0, 0},
    {"Scalar 3dp", 0, 0},
    {"Scalar Percent", 0, 0},
    {"Accleration", eUCAcceleration_m_per_s2, eUCAcceleration_g},
    {"Angle", eUCAngle_deg, eUCAngle_deg},
    {"Angular Spring Rate", eUCAngularSpringRate_N_per_deg, eUCAngularSpringRate_N_per_deg},
    {"Displacement", eUCDisplacement_mm, eUCDisplacement_mm},
    {"BSFC", eUCBSFC_g_per_kW_h, eUCBSFC_g_per_kW_h},
    {"Current", eUCCurrent_A, eUCCurrent_A},
    {"Density", eUCDensity_kg_per_m3, eUCDensity_kg_per_m3},
    {"Distance", eUCDistance_m, eUCDistance_m},
    {"Energy", eUCEnergy_J, eUCEnergy_MJ},
    {"Force", eUCForce_N, eUCForce_N},
    {"Mass", eUCMass_kg, eUCMass_kg},
    {"Mass Flow Rate", eUCMassFlowRate_kg_per_h, eUCMassFlowRate_kg_per_h},
    {"Power", eUCPower_W, eUCPower_BHP},
    {"Pressure", eUCPressure_mBar, eUCPressure_mBar},
    {"Rotational Inertia", eUCRotationalInertia_kg_m2, eUCRotationalInertia_kg_m2},
    {"Speed", eUCSpeed_m_per_s, eUCSpeed_kph},
    {"Spring Rate", eUCSpringRate_N_per_mm, eUCSpringRate_kg_per_mm},
    {"Temperature", eUCTemperature_degC, eUCTemperature_degC},
    {"Time", eUCTime_sec, eUCTime_sec},
    {"Torque", eUCTorque_N_m, eUCTorque_N_m},
    {"Torsional Spring Rate", eUCTorsionalSpringRate_N_m_per_deg, eUCTorsionalSpringRate_N_m_per_deg},
    {"Voltage", eUCVoltage_V, eUCVoltage_V},
};

/// The rows of one class: first index into kRows and count.
struct ClassRows {
  // Lookups scan from here for `count` rows without checking the class of each row, which is why
  // the rows of a class must be adjacent in kRows.
  int32_t first = 0;
  int32_t count = 0;
};

// Builds the index in one backward pass. Each row overwrites `first`, so the value that remains is
// the lowest index of the class. The acceleration rows sit at indexes 5 to 8: `first` becomes 8,
// 7, 6 and finally 5, while `count` reaches 4.
constexpr std::array<ClassRows, _eUCLastPlusOne> MakeClassRows() {
  std::array<ClassRows, _eUCLastPlusOne> rows{};
  for (int32_t i = kRowCount - 1; i >= 0; --i) {
    rows[kRows[i].cls].first = i;
    ++rows[kRows[i].cls].count;
  }
  return rows;
}
// Evaluated at compile time, so a row whose class number is out of range stops the build instead
// of writing outside the array.
constexpr std::array<ClassRows, _eUCLastPlusOne> kClassRows = MakeClassRows();

/// The fields of the units file, in file order: field name and class.
struct FileField {
  // This text is the key both when writing and when reading, so renaming one cuts the link to
  // units files already saved.
  const char* field;
  int32_t cls;
};
// Lists the classes that offer a choice of unit. The scalars, angle, density and time have one
// unit each and are not stored. A new class with several units needs an entry here, or its
// selection is lost between UnitsWrite and UnitsRead.
constexpr FileField kFileFields[] = {
    {"Accel", eUCAcceleration},
    {"AngularSpringRate", eUCAngularSpringRate},
    {"BSFC", eUCBSFC},
    {"Current", eUCCurrent},
    {"Displacement", eUCDisplacement},
    {"Distance", eUCDistance},
    {"Energy", eUCEnergy},
    {"Force", eUCForce},
    {"Mass", eUCMass},
    {"MassFlowRate", eUCMassFlowRate},
    {"Power", eUCPower},
    {"Pressure", eUCPressure},
    {"RotInertia", eUCRotationalInertia},
    {"SRate", eUCSpringRate},
    {"Speed", eUCSpeed},
    {"Temperature", eUCTemperature},
    {"Torque", eUCTorque},
    {"TorsionalSpringRate", eUCTorsionalSpringRate},
    {"Voltage", eUCVoltage},
};

// Fahrenheit = Celsius * 1.8 + 32, so 100 deg C is 212 deg F. One factor per row cannot express
// the offset, hence the separate branch in both conversions.
constexpr double kFahrenheitScale = 1.8;
constexpr double kFahrenheitOffset = 32.0;

// Has to run before a class number is used as an index, because the lookups below do no range
// check. The value -1 is refused too; Reset handles its "all classes" meaning before calling this.
inline void CheckClass(int32_t aeUnitsClass) {
  if (aeUnitsClass < 0 || aeUnitsClass >= _eUCLastPlusOne) platform::RaiseSubscriptOutOfRange();
}

/// The row of a code within its class; a class of a single unit takes any code. nullptr when none.
const UnitRow* FindRow(int32_t aeUnitsClass, int32_t code) noexcept {
  // The class must already have been checked by the caller.
  const ClassRows& rows = kClassRows[aeUnitsClass];
  // The code is not compared here, so asking for angle with code 999 still yields the "deg" row.
  // Callers therefore cannot use a non-null result as proof that the code is valid for such a
  // class.
  if (rows.count == 1) return &kRows[rows.first];
  for (int32_t i = rows.first; i < rows.first + rows.count; ++i) {
    if (kRows[i].code == code) return &kRows[i];
  }
  return nullptr;
}

// `list` is one or more results of CodeListEntry, each of which brings its own leading line break.
[[noreturn]] void RaiseCodesNotRecognised(const char* source, const std::string& list) {
  platform::Raise(err::kUnitsNotRecognised, source,
                  "The following unit enum values were not recognised as belonging to the units class in brackets: "
                  "\r" + list);
}

// For temperature and code 1502 this gives a line break followed by "1502 (Temperature)".
std::string CodeListEntry(int32_t aeUnitsClass, int32_t code) {
  return "\r" + std::to_string(code) + " (" + UnitsConverter::UnitsClassName(aeUnitsClass) + ")";
}

// Replaces from left to right in place. `what` must not be empty: an empty text is found at every
// position and the loop would not end.
void ReplaceAll(std::string& text, std::string_view what, std::string_view with) {
  std::size_t pos = 0;
  while ((pos = text.find(what, pos)) != std::string::npos) {
    text.replace(pos, what.size(), with);
    // Continuing behind the inserted text keeps a replacement from being searched again, so the
    // loop ends even when `with` contains `what`.
    pos += with.size();
  }
}

// Strips spaces only; tabs and line breaks at the ends stay.
std::string TrimBlanks(const std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  // Text made only of spaces has no first character to cut from, and substr would throw for that
  // position. UnitsRead then sees an empty version, which it accepts.
  if (first == std::string::npos) return {};
  const std::size_t last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // The cast is required because toupper is undefined for negative values, which a plain char
    // above 127 can have.
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

}  // namespace

// Built on the first call and kept until the program ends, so the reference stays valid. It is
// const, so a caller that wants other units must work on its own copy.
const UnitsConverter& UnitsConverter::Defaults() {
  static const UnitsConverter defaults;
  return defaults;
}

UnitsConverter::UnitsConverter() {
  // The codes go in first because Reset derives factor, format and name from the code already
  // stored in each record.
  for (int32_t c = 0; c < _eUCLastPlusOne; ++c) muFundUnits[c].units = kClasses[c].defaultUnits;
  Reset(-1);
}

// Refreshes everything in a record that depends on its selected code; the code itself is not
// changed. Pass -1 for all classes or one class number.
void UnitsConverter::Reset(int32_t aeUnitsClass) {
  int32_t first = 0;
  int32_t last = _eUCLastPlusOne - 1;
  // Here -1 is a class argument meaning all classes, unlike the -1 of a units argument, which
  // means the current display unit.
  if (aeUnitsClass != -1) {
    CheckClass(aeUnitsClass);
    first = last = aeUnitsClass;
  }
  // Unknown codes are gathered so that a single error can name them all.
  std::string notRecognised;
  for (int32_t c = first; c <= last; ++c) {
    FundUnitsRecord& record = muFundUnits[c];
    record.intUnits = kClasses[c].intUnits;
    const UnitRow* row = FindRow(c, record.units);
    if (row == nullptr) {
      notRecognised += CodeListEntry(c, record.units);
      // The record keeps its earlier factor, format and name, which SetUnits relies on when it
      // puts the old code back.
      continue;
    }
    record.cfactor = row->cfactor;
    record.frmt = row->frmt;
    record.unitsName = row->name;
  }
  // Raised after the loop, so the classes with valid codes have been refreshed even when another
  // one fails.
  if (!notRecognised.empty()) RaiseCodesNotRecognised("UnitsConverter.Reset", notRecognised);
}

// Looks up the factor for a unit without selecting it. The class must be checked and -1 already
// replaced by a real code.
double UnitsConverter::FactorOf(int32_t aeUnitsClass, int32_t units) const {
  const FundUnitsRecord& record = muFundUnits[aeUnitsClass];
  // The selected unit needs no search, as Reset has cached its factor in the record.
  if (units == record.units) return record.cfactor;
  // Another unit is used for this call only and the selected one stays as it is; an unknown code
  // fails as selecting it would, from "Units (Let)".
  const UnitRow* row = FindRow(aeUnitsClass, units);
  if (row == nullptr) RaiseCodesNotRecognised("UnitsConverter.Units (Let)", CodeListEntry(aeUnitsClass, units));
  return row->cfactor;
}

// Converts from the internal unit to a display unit: 10 m/s in kph is 10 * 3.6 = 36.
double UnitsConverter::CExtVal(double arInputValue, int32_t aeUnitsClass, int32_t aeUnits) const {
  CheckClass(aeUnitsClass);
  const FundUnitsRecord& record = muFundUnits[aeUnitsClass];
  const int32_t units = aeUnits == kCurrentDisplayUnits ? record.units : aeUnits;
  // The test for 0 keeps scalars off this shortcut. For the percentage class both codes are 0, and
  // without the test 0.25 would come back as 0.25 instead of 25.
  if (units == record.intUnits && units != 0) return arInputValue;
  // Fetched before the temperature branch so that an unknown temperature code raises an error
  // instead of being treated as Fahrenheit.
  const double factor = FactorOf(aeUnitsClass, units);
  if (aeUnitsClass == eUCTemperature && units != eUCTemperature_degC) {
    return arInputValue * kFahrenheitScale + kFahrenheitOffset;
  }
  return arInputValue * factor;
}

// The inverse of CExtVal: 36 kph becomes 36 / 3.6 = 10 m/s.
double UnitsConverter::CIntVal(double arInputValue, int32_t aeUnitsClass, int32_t aeUnits) const {
  CheckClass(aeUnitsClass);
  const FundUnitsRecord& record = muFundUnits[aeUnitsClass];
  const int32_t units = aeUnits == kCurrentDisplayUnits ? record.units : aeUnits;
  if (units == record.intUnits && units != 0) return arInputValue;
  const double factor = FactorOf(aeUnitsClass, units);
  // Floating-point division by zero would quietly produce an infinity or NaN that spreads through
  // later results, so it is reported here.
  if (factor == 0.0) {
    platform::Raise(err::kZeroUnitsFactor, "UnitsConverter.CIntVal",
                    "muFundUnits(aeUnitsClasssType).cfactor = 0\raeUnitsClasssType = " + std::to_string(aeUnitsClass) +
                        "\rThis indicates a problem with units. Report this to your distributor.");
  }
  if (aeUnitsClass == eUCTemperature && units != eUCTemperature_degC) {
    // The offset comes off before scaling, in reverse order to CExtVal: (212 - 32) / 1.8 = 100.
    return (arInputValue - kFahrenheitOffset) / kFahrenheitScale;
  }
  return arInputValue / factor;
}

// Accepts a value as entered, possibly text. Empty text counts as 0 in the display unit, not the
// internal one, so with deg F selected it becomes (0 - 32) / 1.8, about -17.8 deg C.
double UnitsConverter::CIntVal(const platform::Variant& avInputValue, int32_t aeUnitsClass, int32_t aeUnits) const {
  CheckClass(aeUnitsClass);
  const FundUnitsRecord& record = muFundUnits[aeUnitsClass];
  const int32_t units = aeUnits == kCurrentDisplayUnits ? record.units : aeUnits;
  if (units == record.intUnits && units != 0) return avInputValue.ToDouble();
  FactorOf(aeUnitsClass, units);  // an unknown unit fails before the value is looked at
  const bool emptyText = avInputValue.IsString() && avInputValue.StringRef().empty();
  // The resolved code is passed on, so both steps work with the same unit even when the caller
  // gave -1.
  return CIntVal(emptyText ? 0.0 : avInputValue.ToDouble(), aeUnitsClass, units);
}

std::string UnitsConverter::CExtStr(const platform::Variant& avValue, int32_t aeUnitsClass) const {
  // C++ does not fix the order in which the arguments below are evaluated, so the class is checked
  // before the format is indexed with it.
  CheckClass(aeUnitsClass);
  // The display text rounds as the platform's formatter does: half away from zero on the value's
  // 15-digit decimal form (0.125 and 1.005 at "0.00" give "0.13" and "1.01"); nothing here rounds
  // half to even.
  return platform::FormatNumber(CExtVal(avValue.ToDouble(), aeUnitsClass, kCurrentDisplayUnits),
                                muFundUnits[aeUnitsClass].frmt);
}

// The factor alone does not convert temperature: with deg F selected it is 1 and carries no
// offset. Use CExtVal or CIntVal for that class.
double UnitsConverter::CFactor(int32_t aeUnitsClass) const {
  CheckClass(aeUnitsClass);
  return muFundUnits[aeUnitsClass].cfactor;
}

std::string UnitsConverter::Frmt(int32_t aeUnitsClass) const {
  CheckClass(aeUnitsClass);
  return std::string(muFundUnits[aeUnitsClass].frmt);
}

int32_t UnitsConverter::Units(int32_t aeUnitsClass) const {
  CheckClass(aeUnitsClass);
  return muFundUnits[aeUnitsClass].units;
}

// Selects a display unit, or leaves the record as it was and raises an error. The value -1 has no
// special meaning here; for a class with several units it fails as an unknown code.
void UnitsConverter::SetUnits(int32_t aeUnitsClass, int32_t aeUnits) {
  CheckClass(aeUnitsClass);
  FundUnitsRecord& record = muFundUnits[aeUnitsClass];
  // Skips the lookup, since the cached factor, format and name already belong to this code.
  if (record.units == aeUnits) return;
  const int32_t previous = record.units;
  // Stored before the call because Reset reads the code from the record.
  record.units = aeUnits;
  try {
    Reset(aeUnitsClass);
  } catch (...) {
    record.units = previous;  // factor, format and name were left as they were
    platform::Reraise("UnitsConverter.Units (Let)");
  }
}

std::string UnitsConverter::UnitsName(int32_t aeUnitsClass) const {
  CheckClass(aeUnitsClass);
  return std::string(muFundUnits[aeUnitsClass].unitsName);
}

// The text is normalised, matched within the class and then selected. For displacement,
// "millimetre" becomes "mm", which gives code 401. An unknown name fails in the matching step,
// before the selection is touched.
void UnitsConverter::SetUnitsName(int32_t aeUnitsClass, const std::string& asUnitsName) {
  CheckClass(aeUnitsClass);
  SetUnits(aeUnitsClass, ConvertUnitsNameToEnum(aeUnitsClass, NormaliseUnitsName(asUnitsName)));
}

std::string UnitsConverter::UnitsClassName(int32_t aeUnitsClass) {
  // Returns empty text instead of raising an error, so a message can be built even for a class
  // number that is out of range.
  if (aeUnitsClass < 0 || aeUnitsClass >= _eUCLastPlusOne) return {};
  return kClasses[aeUnitsClass].name;
}

// Rewrites spelled-out unit names into the abbreviations of the table, wherever they occur in the
// text and with case respected. "metre/second" becomes "m/s". Text that contains none of the words
// passes through unchanged.
std::string UnitsConverter::NormaliseUnitsName(std::string asUnitsName) {
  static constexpr std::pair<std::string_view, std::string_view> kReplacements[] = {
      {"kilogram", "kg"}, {"pound_mass", "lbs"}, {"milli", "m"},  {"metre", "m"},
      {"meter", "m"},     {"inch", "in"},        {"degree", "deg"}, {"second", "s"},
      {"sec", "s"},       {"newton", "N"},       {"Newton", "N"}, {"pound_force", "lbs"},
  };
  // Each pass works on the result of the one before, so the order of the list matters. "second"
  // must precede "sec", or "second" would turn into "sond".
  for (const auto& [what, with] : kReplacements) ReplaceAll(asUnitsName, what, with);
  return asUnitsName;
}

// Finds the code for an exact, case-sensitive name. The class decides the meaning: "kg" is 601 for
// force and 801 for mass. The text is not normalised here; SetUnitsName does that beforehand.
int32_t UnitsConverter::ConvertUnitsNameToEnum(int32_t aeUnitsClass, const std::string& asUnitsName) {
  CheckClass(aeUnitsClass);
  // Classes 0 to 4 and 23 have no accepted names, so they never match.
  const ClassRows& rows = kClassRows[aeUnitsClass];
  for (int32_t i = rows.first; i < rows.first + rows.count; ++i) {
    for (const char* accepted : kRows[i].accepted) {
      // The null test must come first, because comparing a std::string with a null pointer is
      // undefined.
      if (accepted != nullptr && asUnitsName == accepted) return kRows[i].code;
    }
  }
  // Reached when no row matched; the function has no "not found" return value for callers to test.
  platform::Raise(err::kUnitsNotRecognised, "UnitsConverter.ConvertUnitsNameToEnum",
                  "\r" + asUnitsName + " (" + UnitsClassName(aeUnitsClass) + ")");
}

// Loads the display units and VNorm from a units file, all or nothing: an error part way leaves
// this converter as it was.
void UnitsConverter::UnitsRead(const std::string& asFilePath) {
  bku::CFileStream stream;
  stream.Initialise(std::string(kFileVersion), std::vector<std::string>{});
  std::string text;
  // A missing file changes nothing; an unreadable one is reported by the stream and changes nothing.
  if (!stream.FileRead(asFilePath, text)) return;
  try {
    // Only a units file is read: a file that names another version (compared whole, not as a
    // part of a longer text) is refused. A file without a version is taken as a units file.
    const std::string version = TrimBlanks(stream.FileVersion());
    // An absent version is tested first, since comparing it with the required one would refuse the
    // file. Letter case is ignored.
    if (!version.empty() && !EqualsIgnoringCase(version, kFileVersion)) {
      platform::Raise(err::kIncompatibleFileVersion, "UnitsConverter.UnitsRead",
                      "UnitsConverter\r\nWrong file version\r\n\r\nFile version required = " + std::string(kFileVersion) +
                          "\r\nFile version available = " + version);
    }
    // The file is applied to a copy that replaces this converter only when every field was accepted.
    // Its fields are read by the engine's one set of field readers; a field that is not of its kind is
    // refused, naming the field and the file.
    const auto namingTheFile = [&asFilePath](const auto& read) {
      // Wraps only the field readers. The error number is kept, so callers can still tell errors
      // apart, while the description gains the file path.
      try {
        read();
      } catch (...) {
        const platform::Error e = platform::CurrentError();
        throw platform::Error(e.Number(), "", e.Description() + " (file \"" + asFilePath + "\")");
      }
    };
    UnitsConverter read(*this);
    for (const FileField& f : kFileFields) {
      // Starts as the unit now in force, so if the reader leaves it untouched, SetUnitsName
      // resolves it to the same code and nothing changes.
      std::string name = read.UnitsName(f.cls);
      namingTheFile([&] { MLibDataClass::ReadTextField(stream, f.field, name); });
      // A name the class does not accept raises an error here, and the copy is dropped together
      // with the fields already applied to it.
      read.SetUnitsName(f.cls, name);
    }
    // Begins with the present value for the same reason as the unit names above.
    double vNorm = read.VNorm();
    namingTheFile([&] { MLibDataClass::ReadNumberField(stream, "VNorm", vNorm); });
    read.SetVNorm(vNorm);
    *this = read;
  } catch (...) {
    platform::Reraise("UnitsConverter.UnitsRead");
  }
}

// Stores the display names, not the numeric codes. For the classes in kFileFields each display
// name is also an accepted name, so UnitsRead can turn it back into the same code.
void UnitsConverter::UnitsWrite(const std::string& asFilePath) const {
  try {
    bku::CFileStream stream;
    // The same version constant that UnitsRead compares with, so changing it makes files written
    // earlier unreadable.
    stream.Initialise(std::string(kFileVersion), std::vector<std::string>{});
    for (const FileField& f : kFileFields) stream.AddField(f.field, platform::Variant(UnitsName(f.cls)));
    stream.AddField("VNorm", platform::Variant(vNorm_));
    stream.FileWrite(asFilePath, false);
  } catch (...) {
    platform::Reraise("Channels.SaveUnits");
  }
}

// Selects each unit by name, converts one input to the internal unit and compares the result with
// a known value, which exercises name matching and factors together.
bool UnitsConverter::test_ConversionFactors(std::string& name) const {
  // Set before anything can fail, so TestsRun has a name to report whatever the outcome.
  name = "UnitsConverter.test_ConversionFactors";
  struct Case {
    int32_t cls;
    const char* unitsName;
    // Held as text so that the check runs through the Variant form of CIntVal.
    const char* input;
    double expected;  // internal value
    // Passed to NumbersAreEqual with the two values, as the expected figures are rounded to
    // differing degrees.
    int32_t places;
  };
  // Several entries use alternative spellings on purpose of coverage: "in. H20" and "in H2O" must
  // both take 100 to 249.0889 mbar.
  static const Case kCases[] = {
      {eUCAcceleration, "mm/s2", "1", 0.001, 4},
      {eUCAcceleration, "in/s2", "1", 0.0254, 4},
      {eUCAcceleration, "m/s2", "1", 1, 3},
      {eUCAcceleration, "g", "1", 9.80665, 3},
      {eUCBSFC, "g/kW.h", "1", 1, 3},
      {eUCCurrent, "mA", "1", 0.001, 4},
      {eUCCurrent, "A", "1", 1, 4},
      {eUCCurrent, "kA", "1", 1000, 4},
      {eUCDisplacement, "mm", "1", 1, 3},
      {eUCDisplacement, "in", "1", 25.4, 3},
      {eUCDistance, "mm", "1", 0.001, 4},
      {eUCDistance, "in", "1", 0.0254, 5},
      {eUCDistance, "ft", "1", 0.3048, 5},
      {eUCDistance, "km", "1", 1000, 3},
      {eUCDistance, "miles", "1", 1609.344, 3},
      {eUCEnergy, "MJ", "1", 1000000, 4},
      {eUCEnergy, "J", "1", 1, 4},
      {eUCEnergy, "kW.h", "1", 3600000, 4},
      {eUCForce, "N", "1", 1, 3},
      {eUCForce, "lbs", "1", 4.44822, 5},
      {eUCForce, "kg", "1", 9.80665, 5},
      {eUCMass, "kg", "1", 1, 4},
      {eUCMass, "lbs", "1", 0.4536, 4},
      {eUCPower, "kW", "1", 1000, 4},
      {eUCPower, "W", "1", 1, 4},
      {eUCPower, "BHP", "1", 745.6998, 4},
      {eUCPower, "PS", "1", 735.4987, 4},
      {eUCPressure, "mbar", "1", 1, 6},
      {eUCPressure, "in. H20", "100", 249.0889, 4},
      {eUCPressure, "in H2O", "100", 249.0889, 4},
      {eUCPressure, "N/mm2", "1", 10000, 3},
      {eUCPressure, "kg/mm2", "1", 98066.5, 2},
      {eUCPressure, "lbs/in2", "1", 68.9476, 4},
      {eUCPressure, "in. Hg", "1", 33.8639, 4},
      {eUCSpeed, "mm/s", "1", 0.001, 3},
      {eUCSpeed, "in/s", "1", 0.0254, 4},
      {eUCSpeed, "m/s", "1", 1, 4},
      {eUCSpeed, "mph", "1", 0.447039, 5},
      {eUCSpeed, "kph", "1", 0.277777, 5},
      {eUCSpringRate, "lb/in", "1", 0.1751, 4},
      {eUCSpringRate, "kg/mm", "1", 9.80665, 5},
      {eUCSpringRate, "N/mm", "1", 1, 3},
      {eUCTorque, "Nmm", "1", 0.001, 4},
      {eUCTorque, "N.m", "1", 1, 4},
      {eUCTorque, "kg.mm", "1", 0.00980665, 4},
      {eUCTorque, "lbft", "1", 1.3558, 4},
      {eUCTorque, "lbsin", "1", 1.3558 / 12, 4},
      {eUCVoltage, "mV", "1", 0.001, 4},
      {eUCVoltage, "V", "1", 1, 4},
      {eUCVoltage, "kV", "1", 1000, 4},
  };
  try {
    // A separate converter is used because the loop changes the selected units; the object under
    // call keeps its own.
    UnitsConverter converter;
    const bku::CMathUtils maths;
    for (const Case& c : kCases) {
      converter.SetUnitsName(c.cls, c.unitsName);
      const double internal = converter.CIntVal(platform::Variant(c.input), c.cls);
      if (!maths.NumbersAreEqual(internal, c.expected, c.places)) return false;
    }
    return true;
  } catch (...) {
    // An error, such as a name that is not recognised, counts as a failed test and does not reach
    // the caller.
    return false;
  }
}

// Adds the test's name to exactly one of the two lists and leaves their existing entries alone, so
// several classes can report into the same pair.
void UnitsConverter::TestsRun(bku::TestList& failed, bku::TestList& passed) const {
  std::string name;
  if (test_ConversionFactors(name)) {
    passed.push_back(name);
  } else {
    failed.push_back(name);
  }
}

}  // namespace velmora
