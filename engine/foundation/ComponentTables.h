// Whole-table unit conversions of the components' ordinate tables, for the editors: row ordinates,
// column ordinates, page ordinates and body each convert with their own units class and unit.
#pragma once

#include <cstdint>

#include "platform/SafeArray.h"

namespace velmora {

class UnitsConverter;

namespace MLibDataClass {

/// A copy of a 2-D ordinate table (from 0) converted from internal to the given units: row ordinates
/// (i, 0), column ordinates (0, j), body (i, j); the corner (0, 0) is left as it is. Each pair is a
/// units class and a unit code (-1: the class's display unit). Error 9 for a table without elements.
platform::DoubleArray CExtTable2d(const UnitsConverter& converter, const platform::DoubleArray& table,
                                  int32_t aeRowUnitsClass, int32_t aeRowUnits, int32_t aeColUnitsClass,
                                  int32_t aeColUnits, int32_t aeBodyUnitsClass, int32_t aeBodyUnits);
/// As CExtTable2d from the given units to internal units.
platform::DoubleArray CIntTable2d(const UnitsConverter& converter, const platform::DoubleArray& table,
                                  int32_t aeRowUnitsClass, int32_t aeRowUnits, int32_t aeColUnitsClass,
                                  int32_t aeColUnits, int32_t aeBodyUnitsClass, int32_t aeBodyUnits);
/// A copy of a 3-D ordinate table converted from internal to the given units, pages 1 on: row
/// ordinates (i, 0, k), column ordinates (0, j, k), page ordinates (0, 0, k), body (i, j, k); page 0
/// is left as it is. Error 9 for a table without three dimensions of elements.
platform::DoubleArray CExtTable3d(const UnitsConverter& converter, const platform::DoubleArray& table,
                                  int32_t aeRowUnitsClass, int32_t aeRowUnits, int32_t aeColUnitsClass,
                                  int32_t aeColUnits, int32_t aePageUnitsClass, int32_t aePageUnits,
                                  int32_t aeBodyUnitsClass, int32_t aeBodyUnits);
/// As CExtTable3d from the given units to internal units.
platform::DoubleArray CIntTable3d(const UnitsConverter& converter, const platform::DoubleArray& table,
                                  int32_t aeRowUnitsClass, int32_t aeRowUnits, int32_t aeColUnitsClass,
                                  int32_t aeColUnits, int32_t aePageUnitsClass, int32_t aePageUnits,
                                  int32_t aeBodyUnitsClass, int32_t aeBodyUnits);

}  // namespace MLibDataClass
}  // namespace velmora
