// Whole-table unit conversions of 2-D and 3-D ordinate tables.
#include <gtest/gtest.h>

#include <functional>

#include "foundation/ComponentTables.h"
#include "foundation/EngineErrors.h"
#include "foundation/UnitsConverter.h"
#include "platform/Error.h"

namespace lib = velmora::MLibDataClass;
using namespace velmora;  // the converter and the units enumerations
using platform::Bounds;
using platform::DoubleArray;

namespace {

// Builds small tables with known numbers, converts them whole and compares cell by cell with
// values worked out by hand. Column 0 holds the row ordinates, row 0 the column ordinates, and the
// rest is the body; a 3-D table adds pages, with the page ordinate in the page's corner cell. The
// Ext functions go from internal units to the chosen ones and the Int functions go back. Their
// arguments are pairs of quantity class and unit, in the order rows, columns, pages where there
// are any, and body.
constexpr double kLbf = 4.4482216152605;  // N per pound force
constexpr double kCorner = 999.0;         // a cell that carries no ordinate

// Gives the number of the platform error an action raises. An action that raises nothing records a
// failure of its own and yields 0, so a missing error cannot pass unnoticed.
int32_t RaisedNumber(const std::function<void()>& action) {
  try {
    action();
  } catch (const platform::Error& e) {
    return e.Number();
  }
  ADD_FAILURE() << "no error raised";
  return 0;
}

/// Rows 0..3, columns 0..2: row ordinates 10, 20, 30 [mm], column ordinates 1000, 2000 [m], body i*100 + j [N].
DoubleArray Table2d() {
  DoubleArray t(Bounds{0, 3}, Bounds{0, 2});
  t(0, 0) = kCorner;
  for (int32_t i = 1; i <= 3; ++i) t(i, 0) = 10.0 * i;
  for (int32_t j = 1; j <= 2; ++j) t(0, j) = 1000.0 * j;
  // Row and column can be read off the value, as in 201 for row 2, column 1 and 102 for row 1,
  // column 2, so a swapped index shows up in the comparison.
  for (int32_t i = 1; i <= 3; ++i)
    for (int32_t j = 1; j <= 2; ++j) t(i, j) = 100.0 * i + j;
  return t;
}

/// Pages 0..2 of a 2-row, 3-column table; page 0 is filled with markers that must stay as they are.
DoubleArray Table3d() {
  DoubleArray t(Bounds{0, 2}, Bounds{0, 3}, Bounds{0, 2});
  // Page 0 is filled completely, ordinate cells included, so a conversion that starts one page too
  // early changes a marker.
  for (int32_t i = 0; i <= 2; ++i)
    for (int32_t j = 0; j <= 3; ++j) t(i, j, 0) = -7.0;
  for (int32_t k = 1; k <= 2; ++k) {
    // The corner cell carries data here, unlike in a 2-D table where it is left alone: 10 on page
    // 1 and 20 on page 2.
    t(0, 0, k) = 10.0 * k;  // page ordinate [m/s]
    for (int32_t i = 1; i <= 2; ++i) t(i, 0, k) = 5.0 * i;             // [mm]
    for (int32_t j = 1; j <= 3; ++j) t(0, j, k) = 2.0 * j;             // [deg]
    // Row, column and page all enter the value: the first body cell of page 1 is 20 + 3 + 1 = 24
    // and the last of page 2 is 40 + 6 + 3 = 49.
    for (int32_t i = 1; i <= 2; ++i)
      for (int32_t j = 1; j <= 3; ++j) t(i, j, k) = 20.0 * k + 3.0 * i + j;  // [deg C]
  }
  return t;
}

}  // namespace

TEST(ComponentTables, Ext2dConvertsEachAxisOnceAndLeavesCornerAndArgument) {
  const UnitsConverter c;
  const DoubleArray in = Table2d();
  const DoubleArray out = lib::CExtTable2d(c, in, eUCDisplacement, eUCDisplacement_in, eUCDistance, eUCDistance_km,
                                           eUCForce, eUCForce_lb);
  // Comparing with a newly built table shows that the conversion worked on a copy and did not
  // write into its argument.
  EXPECT_EQ(in, Table2d());
  ASSERT_EQ(out.UBound(1), 3);
  ASSERT_EQ(out.UBound(2), 2);
  EXPECT_EQ(out(0, 0), kCorner);
  // Each of the three loops checks one unit pair. A row ordinate of 10 mm becomes 10 / 25.4 in,
  // 1000 m becomes 1 km, and a body cell of 101 N becomes about 22.7 lb. An axis converted twice,
  // or with the body's factor, would miss these values.
  for (int32_t i = 1; i <= 3; ++i) EXPECT_DOUBLE_EQ(out(i, 0), 10.0 * i / 25.4);
  for (int32_t j = 1; j <= 2; ++j) EXPECT_DOUBLE_EQ(out(0, j), 1.0 * j);
  for (int32_t i = 1; i <= 3; ++i)
    for (int32_t j = 1; j <= 2; ++j) EXPECT_DOUBLE_EQ(out(i, j), (100.0 * i + j) / kLbf) << i << "," << j;
}

TEST(ComponentTables, Int2dConvertsBackAndMinusOneMeansTheDisplayUnit) {
  UnitsConverter c;
  // Sets the display unit that the -1 for the body resolves to. Speed is left alone, so the -1 for
  // the column ordinate resolves to the converter's default.
  c.SetUnits(eUCForce, eUCForce_kg);
  DoubleArray shown(Bounds{0, 2}, Bounds{0, 1});
  shown(0, 0) = kCorner;
  shown(1, 0) = 1;    // in
  shown(2, 0) = 2;    // in
  shown(0, 1) = 72;   // kph, the default speed display unit
  shown(1, 1) = 1;    // kg force
  shown(2, 1) = 10;   // kg force
  const DoubleArray internal =
      lib::CIntTable2d(c, shown, eUCDisplacement, eUCDisplacement_in, eUCSpeed, -1, eUCForce, -1);
  EXPECT_EQ(internal(0, 0), kCorner);
  EXPECT_DOUBLE_EQ(internal(1, 0), 25.4);
  EXPECT_DOUBLE_EQ(internal(2, 0), 50.8);
  // 72 kph divided by 3.6 is 20 m/s.
  EXPECT_DOUBLE_EQ(internal(0, 1), 20);
  // One kilogram force is 9.80665 N, so the changed display unit was used for the body.
  EXPECT_DOUBLE_EQ(internal(1, 1), 9.80665);
  EXPECT_DOUBLE_EQ(internal(2, 1), 98.0665);
}

TEST(ComponentTables, Ext3dConvertsEveryPageAndRoundTripsThroughInt3d) {
  const UnitsConverter c;
  const DoubleArray in = Table3d();
  const DoubleArray out = lib::CExtTable3d(c, in, eUCDisplacement, eUCDisplacement_in, eUCAngle, eUCAngle_deg,
                                           eUCSpeed, eUCSpeed_kph, eUCTemperature, eUCTemperature_degF);
  EXPECT_EQ(in, Table3d());
  for (int32_t i = 0; i <= 2; ++i)
    for (int32_t j = 0; j <= 3; ++j) EXPECT_EQ(out(i, j, 0), -7.0);  // page 0 is never converted
  for (int32_t k = 1; k <= 2; ++k) {
    // The page ordinate goes from m/s to kph: 10 * 3.6 = 36 on page 1 and 72 on page 2.
    EXPECT_DOUBLE_EQ(out(0, 0, k), 36.0 * k);
    for (int32_t i = 1; i <= 2; ++i) EXPECT_DOUBLE_EQ(out(i, 0, k), 5.0 * i / 25.4);
    // Compared exactly, because the angles are already in degrees and have to come through without
    // any rounding.
    for (int32_t j = 1; j <= 3; ++j) EXPECT_EQ(out(0, j, k), 2.0 * j);
    // Temperature needs an offset as well as a factor: 24 deg C on page 1 gives 24 * 1.8 + 32 =
    // 75.2 deg F.
    for (int32_t i = 1; i <= 2; ++i)
      for (int32_t j = 1; j <= 3; ++j) EXPECT_DOUBLE_EQ(out(i, j, k), (20.0 * k + 3.0 * i + j) * 1.8 + 32);
  }
  const DoubleArray back = lib::CIntTable3d(c, out, eUCDisplacement, eUCDisplacement_in, eUCAngle, eUCAngle_deg,
                                            eUCSpeed, eUCSpeed_kph, eUCTemperature, eUCTemperature_degF);
  // A small tolerance replaces the exact comparison, since dividing and multiplying back may
  // change the last bits. The loops start at 0, so the ordinates and the markers of page 0 are
  // covered too.
  for (int32_t i = 0; i <= 2; ++i)
    for (int32_t j = 0; j <= 3; ++j)
      for (int32_t k = 0; k <= 2; ++k) EXPECT_NEAR(back(i, j, k), in(i, j, k), 1e-12) << i << j << k;
}

TEST(ComponentTables, TablesWithoutElementsAndForeignUnitsRaise) {
  const UnitsConverter c;
  const DoubleArray unallocated;
  const DoubleArray oneDim = DoubleArray::FromList({1, 2, 3});
  const DoubleArray twoDim = Table2d();
  // The first four calls pass a table that is unallocated or has the wrong number of dimensions.
  // The last has a proper 2-D table, so its class number 27 is what raises the error.
  const std::function<void()> subscriptErrors[] = {
      [&] { lib::CExtTable2d(c, unallocated, eUCMass, -1, eUCMass, -1, eUCMass, -1); },
      [&] { lib::CIntTable2d(c, oneDim, eUCMass, -1, eUCMass, -1, eUCMass, -1); },
      [&] { lib::CExtTable3d(c, twoDim, eUCMass, -1, eUCMass, -1, eUCMass, -1, eUCMass, -1); },
      [&] { lib::CIntTable3d(c, unallocated, eUCMass, -1, eUCMass, -1, eUCMass, -1, eUCMass, -1); },
      [&] { lib::CExtTable2d(c, twoDim, 27, -1, eUCMass, -1, eUCMass, -1); },
  };
  for (const auto& call : subscriptErrors) EXPECT_EQ(RaisedNumber(call), platform::err::kSubscriptOutOfRange);

  DoubleArray table = Table2d();
  // The units for both axes fit their class; the body asks for a speed unit in the mass class, and
  // that alone has to stop the conversion.
  EXPECT_EQ(RaisedNumber([&] {
              lib::CIntTable2d(c, table, eUCMass, eUCMass_kg, eUCMass, eUCMass_kg, eUCMass, eUCSpeed_kph);
            }),
            err::kUnitsNotRecognised);
  // The valid axis units must not have been applied before the error was raised.
  EXPECT_EQ(table, Table2d());

  // The corner alone holds nothing to convert, so no unit is looked at.
  DoubleArray corner(Bounds{0, 0}, Bounds{0, 0});
  corner(0, 0) = kCorner;
  EXPECT_EQ(lib::CExtTable2d(c, corner, eUCMass, 1, eUCMass, 2, eUCMass, 3), corner);
}
