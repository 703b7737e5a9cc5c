// The declared quantities the components' accessors share: their units rule and their index rules.
#include <gtest/gtest.h>

#include <array>
#include <cstddef>

#include "AllocationCounter.h"
#include "TestSupport.h"
#include "foundation/FieldAccess.h"
#include "foundation/UnitsConverter.h"
#include "platform/Error.h"

using testing_support::RaisedBy;
using namespace velmora;

namespace {

struct Held {
  double length = 0;
  std::array<double, 8> perPosition{};
  std::array<double, 4> perCorner{};
};

constexpr IndexedQuantity<Held, double, 8> kAxleLength{&Held::perPosition, {eUCDisplacement}, positions::Axle};
// Read at any corner, set only at the left ones; element 0 holds corner 4.
constexpr IndexedQuantity<Held, double, 4> kCornerValue{&Held::perCorner, {eUCDisplacement}, positions::Corner,
                                                        RaiseInvalidPosition, "", positions::LeftCorner, 4};

}  // namespace

TEST(FieldAccess, TheUnitsRuleConvertsEachWayAndAPerUnitValueTheOtherWayRound) {
  const UnitsConverter& units = UnitsConverter::Defaults();
  struct Case {
    UnitsRule rule;
    double held;
    int32_t unit;
    double shown;
  };
  // 25.4 mm to the inch: 254 mm are 10 in; 2 degrees per mm are 50.8 degrees per inch.
  const Case cases[] = {
      {{}, 3.5, eUCDisplacement_in, 3.5},                       // no class: as it is
      {{eUCDisplacement}, 254, eUCDisplacement_in, 10},
      {{eUCDisplacement}, 254, eUCDisplacement_mm, 254},
      {{eUCDisplacement, true}, 2, eUCDisplacement_in, 50.8},
      {{eUCDisplacement, true}, 2, eUCDisplacement_mm, 2},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(c.rule.Out(units, c.held, c.unit), c.shown, 1e-9) << c.rule.unitsClass << " " << c.unit;
    EXPECT_NEAR(c.rule.In(units, c.shown, c.unit), c.held, 1e-9) << c.rule.unitsClass << " " << c.unit;
  }
  // A unit of another class is refused as the converter refuses it.
  EXPECT_NE(RaisedBy([&] { (void)UnitsRule{eUCDisplacement}.Out(units, 1, eUCForce_N); }).Number(), 0);
}

TEST(FieldAccess, AnIndexTheQuantityDoesNotTakeIsRefusedAndStoresNothing) {
  const UnitsConverter& units = UnitsConverter::Defaults();
  Held d;
  kAxleLength.Set(d, 2, 10, units, eUCDisplacement_in);
  EXPECT_NEAR(d.perPosition[2], 254, 1e-9);
  EXPECT_NEAR(kAxleLength.Get(d, 2, units, eUCDisplacement_in), 10, 1e-9);
  for (const int32_t p : {0, 3, 4, 7, 8, -1}) {
    EXPECT_EQ(RaisedBy([&] { kAxleLength.Set(d, p, 1, units, eUCDisplacement_mm); }).Number(),
              platform::err::kInvalidPropertyArrayIndex)
        << p;
    EXPECT_EQ(RaisedBy([&] { (void)kAxleLength.Get(d, p, units, eUCDisplacement_mm); }).Number(),
              platform::err::kInvalidPropertyArrayIndex)
        << p;
  }
  // A bad position is refused before a bad unit is looked at, and a bad unit stores nothing.
  EXPECT_EQ(RaisedBy([&] { kAxleLength.Set(d, 5, 1, units, eUCForce_N); }).Number(),
            platform::err::kInvalidPropertyArrayIndex);
  EXPECT_NE(RaisedBy([&] { kAxleLength.Set(d, 1, 1, units, eUCForce_N); }).Number(), 0);
  EXPECT_EQ(d.perPosition, (std::array<double, 8>{0, 0, 254, 0, 0, 0, 0, 0}));

  // The set rule apart from the read rule, and numbering from the first element's number.
  d.perCorner = {1, 2, 3, 4};
  EXPECT_EQ(kCornerValue.Held(d, 5), 2);
  EXPECT_EQ(kCornerValue.Held(d, 7), 4);
  kCornerValue.SetHeld(d, 6, 30);
  EXPECT_EQ(RaisedBy([&] { kCornerValue.SetHeld(d, 5, 20); }).Number(), platform::err::kInvalidPropertyArrayIndex);
  EXPECT_EQ(RaisedBy([&] { (void)kCornerValue.Held(d, 3); }).Number(), platform::err::kInvalidPropertyArrayIndex);
  EXPECT_EQ(d.perCorner, (std::array<double, 4>{1, 2, 30, 4}));
}

TEST(FieldAccess, ReadingAndSettingThroughTheDeclarationAllocatesNothing) {
  const UnitsConverter& units = UnitsConverter::Defaults();
  Held d;
  double sum = 0;
  const std::size_t before = allocation_counter::Count();
  for (int32_t i = 0; i < 100; ++i) {
    kAxleLength.Set(d, 1, i, units, eUCDisplacement_in);
    sum += kAxleLength.Get(d, 1, units, eUCDisplacement_in);
    sum += Quantity<Held>{&Held::length, {eUCDisplacement}}.Get(d, units, eUCDisplacement_in);
  }
  EXPECT_EQ(allocation_counter::Count() - before, 0u);
  EXPECT_GT(sum, 0);
}
