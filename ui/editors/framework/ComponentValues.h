// Where the editors not yet made of a property form (PropertyForm.h) read and write the scalar values of
// the components they edit: each value by its field key, its units class and its accessors (numbers in
// the units code the editor passes, whole numbers and flags as they are, an index for values kept per
// axle or corner). An editor made of a property form takes its values from the component's own field
// declarations instead.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/UnitsClasses.h"

namespace velmoraui::editors::values {

/// A number: got and set in the units code given (ignored for a value without a units class).
template <class C>
struct Number {
  const char* key;
  int32_t unitsClass;  ///< -1: none
  double (*get)(const C&, int32_t index, int32_t units);
  void (*set)(C&, int32_t index, int32_t units, double value);
};
/// A whole number.
template <class C>
struct Whole {
  const char* key;
  int32_t (*get)(const C&, int32_t index);
  void (*set)(C&, int32_t index, int32_t value);
};
/// A flag.
template <class C>
struct Flag {
  const char* key;
  bool (*get)(const C&, int32_t index);
  void (*set)(C&, int32_t index, bool value);
};
/// A text.
template <class C>
struct Text {
  const char* key;
  std::string (*get)(const C&, int32_t index);
  void (*set)(C&, int32_t index, const std::string& value);
};

template <class C>
double Get(const Number<C>& v, const C& c, int32_t units, int32_t index = 0) { return v.get(c, index, units); }
template <class C>
void Set(const Number<C>& v, C& c, int32_t units, double value, int32_t index = 0) { v.set(c, index, units, value); }
template <class C>
int32_t Get(const Whole<C>& v, const C& c, int32_t index = 0) { return v.get(c, index); }
template <class C>
void Set(const Whole<C>& v, C& c, int32_t value, int32_t index = 0) { v.set(c, index, value); }
template <class C>
bool Get(const Flag<C>& v, const C& c, int32_t index = 0) { return v.get(c, index); }
template <class C>
void Set(const Flag<C>& v, C& c, bool value, int32_t index = 0) { v.set(c, index, value); }
template <class C>
std::string Get(const Text<C>& v, const C& c, int32_t index = 0) { return v.get(c, index); }
template <class C>
void Set(const Text<C>& v, C& c, const std::string& value, int32_t index = 0) { v.set(c, index, value); }

}  // namespace velmoraui::editors::values
