// The catalogue's rows: every sweepable parameter with its number, name, group, kind, units class and
// scale, and the one place where the catalogue reads and writes module values (its get and its set).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "session/StartMain.h"

namespace velmora {
struct FieldInfo;
}

namespace velmoraui {

struct SweepValueRow {
  int32_t number;
  const char* name;
  int32_t group;
  int32_t type;
  int32_t unitsType;
  /// The engine holds a fraction that the parameter shows as a percentage.
  bool percent;
  /// Real and whole-number rows: the member read and written with the current unit code u.
  double (*getNumber)(const ModuleRefs& m, int32_t u);
  void (*setNumber)(const ModuleRefs& m, double value, int32_t u);
  /// File rows: the module's file path or the component name; the set reads the module file or names the
  /// component (the refresh that follows reads it).
  std::string (*getText)(const ModuleRefs& m);
  void (*setText)(const ModuleRefs& m, const std::string& value);
  /// The component's declaration of the value, where the row is a declared field (its key, default, check,
  /// decimals and caption); none for the others.
  const velmora::FieldInfo* (*field)() = nullptr;
  /// A declared row's value is read and written in the unit of the call (converted by its field's units);
  /// false: as held.
  bool converted = false;
};

/// The rows in catalogue order.
const std::vector<SweepValueRow>& SweepValueRows();
/// The row of a parameter number; none when no row has it.
const SweepValueRow* SweepValueRowOf(int32_t number);

}  // namespace velmoraui
