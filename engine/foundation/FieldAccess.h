// What a component's accessors and its file declaration share of one value of its `Data`: the member,
// its units and the positions or gears it takes. Each accessor reads and sets its value through this one
// declaration (converting with the declared units class), and the file entries take member and units
// from it too, so neither is written again by hand.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "foundation/UnitsConverter.h"

namespace velmora {

/// How a declared number converts between the internal value held and a unit of its class.
struct UnitsRule {
  int32_t unitsClass = -1;  ///< EUnitsClass; -1: held and given as it is
  bool perUnit = false;     ///< a quantity per unit of the class (degrees per millimetre): converts the other way round

  /// The held value in unit `units` of the class (-1: the selected display unit).
  double Out(const UnitsConverter& converter, double held, int32_t units) const {
    if (unitsClass < 0) return held;
    return perUnit ? converter.CIntVal(held, unitsClass, units) : converter.CExtVal(held, unitsClass, units);
  }
  /// A value given in unit `units`, as held.
  double In(const UnitsConverter& converter, double value, int32_t units) const {
    if (unitsClass < 0) return value;
    return perUnit ? converter.CExtVal(value, unitsClass, units) : converter.CIntVal(value, unitsClass, units);
  }
};

/// A number member of `D` with its units.
template <class D>
struct Quantity {
  double D::*member;
  UnitsRule units{};

  double Get(const D& d, const UnitsConverter& converter, int32_t u) const { return units.Out(converter, d.*member, u); }
  void Set(D& d, double value, const UnitsConverter& converter, int32_t u) const {
    d.*member = units.In(converter, value, u);
  }
  /// The value as held, unconverted.
  const double& Held(const D& d) const { return d.*member; }
  void SetHeld(D& d, double value) const { d.*member = value; }
};

/// Raises error 381 "Invalid position argument" (the accessors of positional values); `name` and `index`
/// are not part of the message.
[[noreturn]] void RaiseInvalidPosition(const char* name, int32_t index);

/// The element rules of the positional values.
namespace positions {
constexpr bool Axle(int32_t p) noexcept { return p == 1 || p == 2; }       // ePosF, ePosR
constexpr bool Corner(int32_t p) noexcept { return p >= 4 && p <= 7; }     // ePosFL to ePosRR
constexpr bool AxleOrCorner(int32_t p) noexcept { return Axle(p) || Corner(p); }
constexpr bool CornerButRearRight(int32_t p) noexcept { return p >= 4 && p <= 6; }
constexpr bool LeftCorner(int32_t p) noexcept { return p == 4 || p == 6; }  // ePosFL, ePosRL
}  // namespace positions

/// Elements of an array member of `D` numbered by a position code or a gear number (element `first` holds
/// number `first`; numbers below it are not held), with their units and the numbers they take: `takes`
/// when read, `setTakes` when set (null: as read). A number not taken raises through `refuse`, named by
/// `name`, and nothing is stored.
template <class D, class T, std::size_t N>
struct IndexedQuantity {
  std::array<T, N> D::*member;
  UnitsRule units{};
  bool (*takes)(int32_t index) = nullptr;
  void (*refuse)(const char* name, int32_t index) = RaiseInvalidPosition;
  const char* name = "";
  bool (*setTakes)(int32_t index) = nullptr;
  int32_t first = 0;

  /// The element of number `index` as held; raises for a number not taken when read.
  const T& Held(const D& d, int32_t index) const {
    if (!takes(index)) Refuse(index);
    return (d.*member)[static_cast<std::size_t>(index - first)];
  }
  /// Stores `value` as held at number `index`; raises for a number not taken when set.
  void SetHeld(D& d, int32_t index, T value) const {
    if (!(setTakes != nullptr ? setTakes : takes)(index)) Refuse(index);
    (d.*member)[static_cast<std::size_t>(index - first)] = std::move(value);
  }
  /// The element in unit `u` of its class.
  double Get(const D& d, int32_t index, const UnitsConverter& converter, int32_t u) const {
    return units.Out(converter, Held(d, index), u);
  }
  /// Sets the element from a value in unit `u` (checked before anything is converted).
  void Set(D& d, int32_t index, double value, const UnitsConverter& converter, int32_t u) const {
    if (!(setTakes != nullptr ? setTakes : takes)(index)) Refuse(index);
    (d.*member)[static_cast<std::size_t>(index - first)] = units.In(converter, value, u);
  }

private:
  [[noreturn]] void Refuse(int32_t index) const {
    refuse(name, index);
    RaiseInvalidPosition(name, index);  // a refusal that returned: still nothing is stored
  }
};

}  // namespace velmora
