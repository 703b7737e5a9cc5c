// Whole-table unit conversions: a copy of the table is converted cell by cell through the units
// converter, ordinates first, body last.
#include "foundation/ComponentTables.h"

#include "foundation/UnitsConverter.h"

namespace velmora::MLibDataClass {

namespace {

/// Direction of a conversion: to display units, or back to internal units.
enum EConvertDirection : int32_t {
  eToExternal = 0,
  // Convert compares only against eToExternal, so this value, like any other nonzero one, selects
  // the internal conversion.
  eToInternal = -1,
};

/// A units class and unit code.
struct UnitsPair {
  // The wrappers fill this by position from two int32_t arguments, class first. Swapping the
  // fields or the arguments would still compile but pass the wrong codes to the converter.
  int32_t unitsClass;
  int32_t units;
};

inline double Convert(const UnitsConverter& converter, double value, UnitsPair pair, int32_t direction) {
  return direction == eToExternal ? converter.CExtVal(value, pair.unitsClass, pair.units)
                                  : converter.CIntVal(value, pair.unitsClass, pair.units);
}

// Converts in place. Column 0 holds the row ordinates, row 0 the column ordinates, and indices
// from 1 up the body; the corner (0, 0) is left as it is. With upper bounds 2 and 3, that is 2
// row, 3 column and 6 body conversions, 11 of the 12 cells.
void ConvertTable2d(const UnitsConverter& converter, platform::DoubleArray& table, UnitsPair row, UnitsPair col,
                    UnitsPair body, int32_t direction) {
  // UBound gives the last valid index, not a count, hence the inclusive loops. A bound of 0 skips
  // the loops over that dimension.
  const int32_t lastRow = table.UBound(1);
  const int32_t lastCol = table.UBound(2);
  for (int32_t i = 1; i <= lastRow; ++i) table(i, 0) = Convert(converter, table(i, 0), row, direction);
  for (int32_t j = 1; j <= lastCol; ++j) table(0, j) = Convert(converter, table(0, j), col, direction);
  for (int32_t i = 1; i <= lastRow; ++i) {
    for (int32_t j = 1; j <= lastCol; ++j) table(i, j) = Convert(converter, table(i, j), body, direction);
  }
}

// Each page from 1 up is laid out like a 2D table with its own row and column ordinates, and its
// corner (0, 0, k) holds the page ordinate. Page 0 is neither read nor written.
void ConvertTable3d(const UnitsConverter& converter, platform::DoubleArray& table, UnitsPair row, UnitsPair col,
                    UnitsPair page, UnitsPair body, int32_t direction) {
  const int32_t lastRow = table.UBound(1);
  const int32_t lastCol = table.UBound(2);
  const int32_t lastPage = table.UBound(3);
  // Row ordinates are stored again on every page, so converting a single page would leave the
  // others in the old units.
  for (int32_t k = 1; k <= lastPage; ++k) {
    for (int32_t i = 1; i <= lastRow; ++i) table(i, 0, k) = Convert(converter, table(i, 0, k), row, direction);
  }
  for (int32_t k = 1; k <= lastPage; ++k) {
    for (int32_t j = 1; j <= lastCol; ++j) table(0, j, k) = Convert(converter, table(0, j, k), col, direction);
  }
  // The row and column loops start at 1 and so skip this corner, which leaves it to be converted
  // once, in page units.
  for (int32_t k = 1; k <= lastPage; ++k) table(0, 0, k) = Convert(converter, table(0, 0, k), page, direction);
  // The body takes what the ordinate passes left, so no cell is converted twice. With bounds 2, 3
  // and 2, the passes make 4, 6, 2 and 12 conversions, covering all 24 cells of pages 1 and 2.
  for (int32_t k = 1; k <= lastPage; ++k) {
    for (int32_t i = 1; i <= lastRow; ++i) {
      for (int32_t j = 1; j <= lastCol; ++j) {
        table(i, j, k) = Convert(converter, table(i, j, k), body, direction);
      }
    }
  }
}

}  // namespace

platform::DoubleArray CExtTable2d(const UnitsConverter& converter, const platform::DoubleArray& table,
                                  int32_t aeRowUnitsClass, int32_t aeRowUnits, int32_t aeColUnitsClass,
                                  int32_t aeColUnits, int32_t aeBodyUnitsClass, int32_t aeBodyUnits) {
  // The helper overwrites its argument, so it works on this local rather than on the caller's
  // const table.
  platform::DoubleArray result = table;
  ConvertTable2d(converter, result, {aeRowUnitsClass, aeRowUnits}, {aeColUnitsClass, aeColUnits},
                 {aeBodyUnitsClass, aeBodyUnits}, eToExternal);
  return result;
}

platform::DoubleArray CIntTable2d(const UnitsConverter& converter, const platform::DoubleArray& table,
                                  int32_t aeRowUnitsClass, int32_t aeRowUnits, int32_t aeColUnitsClass,
                                  int32_t aeColUnits, int32_t aeBodyUnitsClass, int32_t aeBodyUnits) {
  platform::DoubleArray result = table;
  ConvertTable2d(converter, result, {aeRowUnitsClass, aeRowUnits}, {aeColUnitsClass, aeColUnits},
                 {aeBodyUnitsClass, aeBodyUnits}, eToInternal);
  return result;
}

platform::DoubleArray CExtTable3d(const UnitsConverter& converter, const platform::DoubleArray& table,
                                  int32_t aeRowUnitsClass, int32_t aeRowUnits, int32_t aeColUnitsClass,
                                  int32_t aeColUnits, int32_t aePageUnitsClass, int32_t aePageUnits,
                                  int32_t aeBodyUnitsClass, int32_t aeBodyUnits) {
  platform::DoubleArray result = table;
  ConvertTable3d(converter, result, {aeRowUnitsClass, aeRowUnits}, {aeColUnitsClass, aeColUnits},
                 {aePageUnitsClass, aePageUnits}, {aeBodyUnitsClass, aeBodyUnits}, eToExternal);
  return result;
}

platform::DoubleArray CIntTable3d(const UnitsConverter& converter, const platform::DoubleArray& table,
                                  int32_t aeRowUnitsClass, int32_t aeRowUnits, int32_t aeColUnitsClass,
                                  int32_t aeColUnits, int32_t aePageUnitsClass, int32_t aePageUnits,
                                  int32_t aeBodyUnitsClass, int32_t aeBodyUnits) {
  // Starts from values in the given external units; the same classes and units must be passed as
  // in CExtTable3d for the two calls to mirror each other.
  platform::DoubleArray result = table;
  ConvertTable3d(converter, result, {aeRowUnitsClass, aeRowUnits}, {aeColUnitsClass, aeColUnits},
                 {aePageUnitsClass, aePageUnits}, {aeBodyUnitsClass, aeBodyUnits}, eToInternal);
  return result;
}

}  // namespace velmora::MLibDataClass
