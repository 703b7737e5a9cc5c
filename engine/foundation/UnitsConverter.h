// The engine's units system: every physical quantity is held in one internal unit per units class
// and converted to and from the user's display units here. Also keeps, per class, the selected
// display unit with its format and name, the normalising speed VNorm, and the units file.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/UnitsClasses.h"
#include "platform/Variant.h"
#include "utilities/Common.h"

namespace velmora {

/// What the converter holds for one units class.
struct FundUnitsRecord {
  /// Display units per internal unit of the selected unit: display value = internal value * cfactor.
  double cfactor = 1.0;
  /// The class's internal unit code.
  int32_t intUnits = 0;
  /// Display format pattern of the selected unit ("0.00", "###0", "General Number").
  std::string_view frmt;
  /// The selected display unit code.
  int32_t units = 0;
  /// Display name of the selected unit ("kph").
  std::string_view unitsName;
};

/// Converts values between internal and display units, per units class.
class UnitsConverter {
public:
  /// A converter with the default display units of every class and VNorm 67.04.
  UnitsConverter();
  /// One such converter that nothing changes: what a component no engine wired converts with.
  static const UnitsConverter& Defaults();

  /// The internal value converted to the class's selected unit and formatted with its display format.
  std::string CExtStr(const platform::Variant& avValue, int32_t aeUnitsClass) const;
  /// An internal value converted to unit `aeUnits` of the class (-1: the selected display unit).
  /// Error 8004843C for a unit code that is not of the class. Allocates nothing.
  double CExtVal(double arInputValue, int32_t aeUnitsClass, int32_t aeUnits = kCurrentDisplayUnits) const;
  /// `cfactor` of the class's selected unit.
  double CFactor(int32_t aeUnitsClass) const;
  /// A value in unit `aeUnits` (-1: the selected display unit), a number or numeric text, converted to
  /// internal units; an empty text counts as 0 unless the unit is the internal one. Error 13 for
  /// non-numeric text, 8004843C for a unit code not of the class, 50000 for a zero factor.
  double CIntVal(const platform::Variant& avInputValue, int32_t aeUnitsClass,
                 int32_t aeUnits = kCurrentDisplayUnits) const;
  /// As CIntVal of a number, for the models' paths: allocates nothing.
  double CIntVal(double arInputValue, int32_t aeUnitsClass, int32_t aeUnits = kCurrentDisplayUnits) const;
  /// Display format pattern of the class's selected unit.
  std::string Frmt(int32_t aeUnitsClass) const;
  /// The class's selected display unit code.
  int32_t Units(int32_t aeUnitsClass) const;
  /// Selects a display unit code; error 8004843C (source "UnitsConverter.Units (Let)") for a code not
  /// of the class, which leaves the class as it was.
  void SetUnits(int32_t aeUnitsClass, int32_t aeUnits);
  /// Display name of the class's selected unit.
  std::string UnitsName(int32_t aeUnitsClass) const;
  /// Selects the display unit by name (normalised first); error 8004843C for a name not of the class.
  void SetUnitsName(int32_t aeUnitsClass, const std::string& asUnitsName);
  /// Reads the selected units and VNorm from a units file. A file that cannot be read changes nothing;
  /// a file of another type, or any failure while applying it, raises and changes nothing.
  void UnitsRead(const std::string& asFilePath);
  /// Writes the selected units and VNorm to a units file, replacing it.
  void UnitsWrite(const std::string& asFilePath) const;
  /// Reference speed [m/s] of the normalised aerodynamic channels; held without unit conversion.
  double VNorm() const noexcept { return vNorm_; }
  /// Sets the reference speed [m/s] of the normalised aerodynamic channels.
  void SetVNorm(double arVNorm) noexcept { vNorm_ = arVNorm; }

  /// Runs the converter's self-tests, adding each test's name to `failed` or `passed`.
  void TestsRun(bku::TestList& failed, bku::TestList& passed) const;

  /// The class name ("Speed"); "" for a number outside 0 to 26.
  static std::string UnitsClassName(int32_t aeUnitsClass);
  /// The unit name with long words replaced by their symbols ("millibar" -> "mbar").
  static std::string NormaliseUnitsName(std::string asUnitsName);
  /// The unit code that the class accepts for a (normalised) name; error 8004843C when none does.
  static int32_t ConvertUnitsNameToEnum(int32_t aeUnitsClass, const std::string& asUnitsName);

  /// Version of the units file.
  static constexpr std::string_view kFileVersion = "UNITS 1.0";
  /// Default reference speed [m/s] of the normalised aerodynamic channels.
  static constexpr double kDefaultVNorm = 67.04;

private:
  friend struct UnitsConverterTestAccess;

  /// Re-derives factor, format and name of one class (or of all for -1) from the selected codes.
  void Reset(int32_t aeUnitsClass);
  /// The factor that converts to unit `units` of the class (resolving -1); raises for a foreign code.
  double FactorOf(int32_t aeUnitsClass, int32_t units) const;
  /// The conversion test of every unit the user can choose; the test's name in `name`.
  bool test_ConversionFactors(std::string& name) const;

  std::array<FundUnitsRecord, _eUCLastPlusOne> muFundUnits;
  double vNorm_ = kDefaultVNorm;
};

}  // namespace velmora
