// The tyre model without external libraries: loaded radius and vertical force (fixed rate and deflection
// curves), rolling radius and resistance, slip, the lateral friction tables, the friction ellipse, the
// aligning torque, and the failures of Refresh and of queries on data that were never refreshed.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "TestSupport.h"
#include "foundation/EngineErrors.h"
#include "foundation/MMaths.h"
#include "platform/Error.h"
#include "vehicle/Tyre.h"

using testing_support::Table3dFromPages;

using platform::DoubleArray;
using testing_support::ErrorNumberOf;
using testing_support::RaisedBy;
using velmora::Tyre;

namespace {

// Slip angles -10 to 10 deg, loads 2000 and 6000 N, cambers 0 and 2 deg; SAE signs and not symmetric.
DoubleArray LateralTable() {
  return Table3dFromPages({{{0, 2000, 6000},
                   {-10, 3000, 7800},
                   {-5, 2400, 6600},
                   {0, 200, 300},
                   {5, -2200, -6000},
                   {10, -2800, -7200}},
                  {{2, 2000, 6000},
                   {-10, 3200, 8400},
                   {-5, 2600, 7200},
                   {0, 400, 600},
                   {5, -2000, -5400},
                   {10, -2600, -6600}}});
}

// Speeds 0 and 50 m/s, loads 0, 2500 and 7500 N, cambers 0 and 2 deg.
DoubleArray LoadedRadiusTable() {
  return Table3dFromPages({{{0, 0, 2500, 7500}, {0, 330, 320, 300}, {50, 332, 323, 305}},
                  {{2, 0, 2500, 7500}, {0, 330, 318, 296}, {50, 332, 321, 301}}});
}

Tyre& Lateral(Tyre& t) {
  t.SetLateralForceDataTable(LateralTable());
  t.SetFEShapeFactorFixed(0.8);
  t.Refresh();
  return t;
}

class TyreModel : public ::testing::Test {
protected:
  DoubleArray sv;  // the state vector, read only by external libraries
};

}  // namespace

// --- radius and vertical force ------------------------------------------------------------------------------

TEST_F(TyreModel, FixedSpringRate) {
  Tyre t;
  t.SetRollingRadius(330);
  t.SetSpringRate(250);
  EXPECT_EQ(t.LoadedRadius(10, 2500, 0, sv), 320);
  EXPECT_EQ(t.LoadedRadius(10, -400, 0, sv), 330);  // a negative load counts as none
  EXPECT_EQ(t.TyreForce(10, 10, 0, sv), 2500);
  EXPECT_EQ(t.TyreForce(-5, 10, 0, sv), 2500);
  EXPECT_EQ(t.TyreForce(10, 0, 0, sv), 0);
  EXPECT_EQ(t.TyreForce(10, -3, 0, sv), 0);
  t.SetSpringRate(0);
  EXPECT_EQ(t.LoadedRadius(10, 0, 0, sv), 330);
  EXPECT_EQ(ErrorNumberOf([&] { t.LoadedRadius(10, 100, 0, sv); }), platform::err::kDivisionByZero);
}

TEST_F(TyreModel, TheFreeRadiusRangeHoldsEveryAnswerAtNoLoadAndIsRefusedWhereALookupCouldRaise) {
  // Load axes that start at no load, above it, about it and below it: the range holds the answer at no load of
  // every speed and camber on the axes, between them, beyond them and not a number, and is no wider than those
  // answers but for its rounding margin. A value that is not finite in a column a lookup at no load reads, or an
  // ordinate that is not finite, refuses it; one in a column it never reads does not. (About no load the range
  // is that of the two columns the answers blend.)
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  constexpr double kInf = std::numeric_limits<double>::infinity();
  const auto table = [](const std::vector<double>& loads, double spoiled, std::size_t spoiledColumn,
                        double spoiledSpeed) {
    std::vector<std::vector<std::vector<double>>> pages;
    for (const double camber : {-2.0, 0.5, 3.0}) {
      std::vector<std::vector<double>> page{{camber}};
      page[0].insert(page[0].end(), loads.begin(), loads.end());
      for (const double speed : {0.0, 40.0, spoiledSpeed}) {
        std::vector<double> row{speed};
        for (std::size_t j = 0; j < loads.size(); ++j)
          row.push_back(j + 1 == spoiledColumn && speed == spoiledSpeed ? spoiled
                                                                        : 330 + speed / 20 + camber * 0.7 - loads[j] / 300);
        page.push_back(row);
      }
      pages.push_back(page);
    }
    return Table3dFromPages(pages);
  };
  struct Case {
    const char* name;
    std::vector<double> loads;
    double spoiled;             // a value put at the highest speed of one column (0: none)
    std::size_t spoiledColumn;  // 1-based
    double highestSpeed;
    bool bounded;
    bool oneColumn;  // the answers at no load read one load column (the range is theirs)
  };
  const std::vector<Case> cases = {
      {"from no load", {0, 2500, 7500}, 0, 0, 80, true, true},
      {"above no load", {500, 2500, 7500}, 0, 0, 80, true, true},
      {"about no load", {-1000, 1000, 5000}, 0, 0, 80, true, false},
      {"below no load", {-3000, -1000}, 0, 0, 80, true, true},
      {"one load", {2500}, 0, 0, 80, true, true},
      {"not a number where no load reads", {0, 2500, 7500}, kNaN, 1, 80, false, true},
      {"infinite where no load reads", {-1000, 1000, 5000}, kInf, 2, 80, false, false},
      {"huge where no load reads", {500, 2500}, 2e300, 1, 80, false, true},
      {"not a number where no load never reads", {0, 2500, 7500}, kNaN, 3, 80, true, true},
      {"an infinite speed", {0, 2500, 7500}, 0, 0, kInf, false, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Tyre t;
    t.SetIsFixedSpringRate(false);
    t.SetLoadedRadiusDataTable(table(k.loads, k.spoiled, k.spoiledColumn, k.highestSpeed));
    double lowest = 0.0;
    double highest = 0.0;
    ASSERT_EQ(t.FreeRadiusRange(lowest, highest), k.bounded);
    if (!k.bounded) continue;
    double least = kInf;
    double most = -kInf;
    for (const double speed : {-10.0, 0.0, 13.0, 40.0, 61.5, 80.0, 120.0, kNaN}) {
      for (const double camber : {-5.0, -2.0, -0.4, 0.5, 1.9, 3.0, 7.0, kNaN}) {
        const double r = t.LoadedRadius(speed, 0.0, camber, sv);
        EXPECT_GE(r, lowest) << "speed " << speed << ", camber " << camber;
        EXPECT_LE(r, highest) << "speed " << speed << ", camber " << camber;
        least = std::min(least, r);
        most = std::max(most, r);
      }
    }
    if (k.oneColumn) {
      EXPECT_NEAR(lowest, least, 1e-6);
      EXPECT_NEAR(highest, most, 1e-6);
    } else {
      // The columns at -1000 and 1000 N lie 3.33 mm either side of the answers.
      EXPECT_NEAR(lowest, least - 10.0 / 3.0, 1e-6);
      EXPECT_NEAR(highest, most + 10.0 / 3.0, 1e-6);
    }
  }

  Tyre fixed;
  fixed.SetRollingRadius(330);
  fixed.SetSpringRate(250);
  double lowest = 0.0;
  double highest = 0.0;
  ASSERT_TRUE(fixed.FreeRadiusRange(lowest, highest));
  EXPECT_EQ(lowest, 330);
  EXPECT_EQ(highest, 330);
}

TEST_F(TyreModel, VerticalForceFromTheDeflectionCurves) {
  Tyre t;
  t.SetIsFixedSpringRate(false);
  t.SetLoadedRadiusDataTable(LoadedRadiusTable());
  // Never refreshed: no curves to read.
  EXPECT_EQ(ErrorNumberOf([&] { t.TyreForce(0, 10, 0, sv); }), platform::err::kSubscriptOutOfRange);
  t.Refresh();
  EXPECT_EQ(t.DeflectionLoadAxis(), DoubleArray::FromList({0, 2500, 7500}));
  EXPECT_EQ(t.DeflectionSpeedAxis(), DoubleArray::FromList({0, 50}));
  EXPECT_EQ(t.DeflectionCamberAxis(), DoubleArray::FromList({0, 2}));
  EXPECT_EQ(t.DeflectionCurve(1, 1), DoubleArray::FromList({0, 11, 31}));

  struct Case {
    double camber, speed, deflection, load;
  };
  const Case cases[] = {
      {0, 0, 10, 2500},   // on a point of the curve
      {0, 0, 5, 1250},    // between points
      {0, 0, 40, 10000},  // beyond the last deflection: the last segment extended
      {0, 100, 9, 2500},  // above the last speed: the last row
      {0, -5, 10, 2500},  // a negative speed counts as 0
      {0, 25, 9, 2375},   // between speeds
      {-1, 0, 10, 2500},  // below the first camber: the first page
      {1, 0, 12, 2750},   // between cambers
      {3, 50, 11, 2500},  // above the last camber: the last page
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "camber " << c.camber << " speed " << c.speed << " deflection " << c.deflection);
    EXPECT_NEAR(t.TyreForce(c.speed, c.deflection, c.camber, sv), c.load, 1e-9);
  }
  // The loaded radius comes from the table itself.
  EXPECT_NEAR(t.LoadedRadius(25, 5000, 1, sv), 310.5, 1e-12);
  EXPECT_NEAR(t.LoadedRadius(0, -1, 0, sv), 330, 1e-12);
}

TEST_F(TyreModel, PreparedVerticalForceIsTyreForceWhereAValueOnTheWayIsNotFinite) {
  // The prepared lookup must answer (or raise) as TyreForce does where a value on its way is not finite:
  // loads so far apart that the first segment's load step overflows, then the last segment extended until the
  // load overflows (in a fresh span, and in the span that answered a finite load just before); and a last
  // deflection so large that the segment's deflection step overflows while its load step does not.
  struct Case {
    DoubleArray radius;
    std::vector<double> deflections;
  };
  const Case cases[] = {
      {Table3dFromPages({{{0, -1.5e308, 1e308, 1.2e308}, {0, 340, 330, 300}, {50, 342, 333, 305}},
                         {{2, -1.5e308, 1e308, 1.2e308}, {0, 340, 328, 296}, {50, 342, 331, 301}}}),
       {5, 40, 60, 1e307, 12, 2e307}},
      {Table3dFromPages({{{0, 0, 2500, 7500}, {0, 1e308, 9e307, -1e308}, {50, 1e308, 8e307, -1e308}},
                         {{2, 0, 2500, 7500}, {0, 1e308, 9e307, -1e308}, {50, 1e308, 8e307, -1e308}}}),
       {5e306, 3e307, 2e307, 1e300}},
  };
  int32_t generalErrors = 0;
  for (const Case& c : cases) {
    Tyre t;
    t.SetIsFixedSpringRate(false);
    t.SetLoadedRadiusDataTable(c.radius);
    t.Refresh();
    const Tyre::ForceLookup lookup(t, 25, 1, sv);
    for (const double d : c.deflections) {
      SCOPED_TRACE(testing::Message() << "deflection " << d);
      double general = 0;
      const int32_t generalError = ErrorNumberOf([&] { general = t.TyreForce(25, d, 1, sv); });
      double fast = 0;
      EXPECT_EQ(ErrorNumberOf([&] { fast = lookup(d); }), generalError);
      if (generalError == 0) {
        EXPECT_EQ(std::bit_cast<uint64_t>(fast), std::bit_cast<uint64_t>(general));
      } else {
        ++generalErrors;
      }
    }
  }
  EXPECT_GT(generalErrors, 0);  // the general routine refuses some of them: the short way met them
}

TEST_F(TyreModel, PreparedVerticalForceIsTyreForceWhereTheBlendedCurvesLieInDifferentIntervals) {
  // Seven loads, three speeds and three cambers whose deflection curves lie far apart (from 0.25 to 4 mm per kN),
  // so that one deflection falls in a different interval of each of the four curves a lookup blends; a walk back
  // and forth over every interval, on the points and beyond both ends. A tyre that took this one's refresh
  // answers the same. At each step of the walk, lookups aside from it (a rate's either side, one far off) answer
  // the same as well, and the walk goes on as if they had not been made.
  const std::vector<double> loads = {0, 1000, 2000, 4000, 6000, 9000, 12000};
  const std::vector<std::vector<std::vector<double>>> deflections = {
      {{0, 1, 2, 4, 6, 9, 12}, {0, 3, 6, 12, 18, 27, 36}, {0, 0.5, 1, 2, 3, 4.5, 6}},
      {{0, 2, 5, 9, 14, 20, 27}, {0, 0.25, 0.5, 1.5, 2.5, 4, 5.5}, {0, 4, 8, 16, 24, 36, 48}},
      {{0, 1.5, 3, 6, 9, 13.5, 18}, {0, 4.5, 9, 18, 27, 40.5, 54}, {0, 0.75, 1.5, 3, 4.5, 6.75, 9}}};
  const double speeds[] = {0, 40, 80};
  const double cambers[] = {-3, 0, 3};
  std::vector<std::vector<std::vector<double>>> pages;
  for (int32_t k = 0; k < 3; ++k) {
    std::vector<std::vector<double>> page{{cambers[k]}};
    page[0].insert(page[0].end(), loads.begin(), loads.end());
    for (int32_t i = 0; i < 3; ++i) {
      std::vector<double> row{speeds[i]};
      for (const double d : deflections[k][i]) row.push_back(330 + speeds[i] / 40 - d);
      page.push_back(row);
    }
    pages.push_back(page);
  }
  Tyre t;
  t.SetIsFixedSpringRate(false);
  t.SetLoadedRadiusDataTable(Table3dFromPages(pages));
  t.Refresh();
  Tyre taken;
  taken.SetIsFixedSpringRate(false);
  taken.SetLoadedRadiusDataTable(Table3dFromPages(pages));
  taken.TakeRefreshOf(t);
  const double walk[] = {0.25, 3, 0.5, 12, 40, 1, 27, 5.5, 0.1, 48, 60, 2, 18, 4.5, 9, 0.75, 36, 1.5, 100, 13.5};
  for (const Tyre* tyre : {&t, &taken}) {
    for (const double speed : {10.0, 40.0, 60.0, 95.0}) {
      for (const double camber : {-3.0, -1.5, 1.0, 3.0, 5.0}) {
        const Tyre::ForceLookup lookup(*tyre, speed, camber, sv);
        for (const double d : walk) {
          SCOPED_TRACE(testing::Message() << (tyre == &t ? "refreshed" : "taken") << " speed " << speed << " camber "
                                          << camber << " deflection " << d);
          EXPECT_EQ(std::bit_cast<uint64_t>(lookup(d)), std::bit_cast<uint64_t>(t.TyreForce(speed, d, camber, sv)));
          for (const double aside : {d - 0.25, d + 0.25, d + 0.001, d + 9.5}) {
            SCOPED_TRACE(testing::Message() << "aside at " << aside);
            EXPECT_EQ(std::bit_cast<uint64_t>(lookup.Aside(aside)),
                      std::bit_cast<uint64_t>(t.TyreForce(speed, aside, camber, sv)));
          }
        }
      }
    }
  }
}

TEST_F(TyreModel, PreparedVerticalForceReadsTheCurvesOfTheTyresLastRefreshWhateverTheirShape) {
  // The short way reads the curves by the counts checked when they were drawn: a tyre refreshed again with a table
  // of another shape (more or fewer speeds, cambers and loads), or taking the refresh of a tyre of another shape,
  // must read its new curves. Stale counts would read another curve (or beyond the curves) and give another load.
  struct Shape {
    std::vector<double> speeds, cambers, loads;
  };
  const auto table = [](const Shape& shape) {
    std::vector<std::vector<std::vector<double>>> pages;
    for (std::size_t k = 0; k < shape.cambers.size(); ++k) {
      std::vector<std::vector<double>> page{{shape.cambers[k]}};
      page[0].insert(page[0].end(), shape.loads.begin(), shape.loads.end());
      for (std::size_t i = 0; i < shape.speeds.size(); ++i) {
        std::vector<double> row{shape.speeds[i]};
        // Each curve its own stiffness (from 0.5 to about 4 mm per kN), a little stiffer at each load.
        const double perKn = 0.5 + 0.9 * static_cast<double>(k) + 0.6 * static_cast<double>(i);
        for (std::size_t j = 0; j < shape.loads.size(); ++j)
          row.push_back(330 + shape.speeds[i] / 40 - perKn * shape.loads[j] / 1000 * (1 - 0.02 * static_cast<double>(j)));
        page.push_back(row);
      }
      pages.push_back(page);
    }
    return Table3dFromPages(pages);
  };
  const Shape large{{0, 40, 80}, {-3, 0, 3}, {0, 1000, 2000, 4000, 6000, 9000, 12000}};
  const Shape small{{20}, {-1, 2}, {0, 3000, 7000, 11000}};
  const Shape wide{{0, 30, 60, 90, 120}, {1}, {0, 5000, 10000}};
  const auto refresh = [&](Tyre& t, const Shape& shape) {
    t.SetIsFixedSpringRate(false);
    t.SetLoadedRadiusDataTable(table(shape));
    t.Refresh();
  };
  struct Case {
    const char* what;
    std::vector<const Shape*> refreshes;  // refreshed with each in turn
    const Shape* taken;                   // then takes the refresh of a tyre of this shape (none: not)
  };
  const Case cases[] = {
      {"large, then small", {&large, &small}, nullptr},
      {"small, then large", {&small, &large}, nullptr},
      {"large, then wide", {&large, &wide}, nullptr},
      {"small, taking large", {&small}, &large},
      {"large, taking wide", {&large}, &wide},
      {"wide, taking small", {&wide}, &small},
  };
  const double walk[] = {0.25, 3, 12, 40, 1, 27, 5.5, 0.1, 48, 2, 18, 9, 0.75, 36, 100};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Tyre t;
    for (const Shape* shape : c.refreshes) refresh(t, *shape);
    Tyre source;
    if (c.taken != nullptr) {
      refresh(source, *c.taken);
      t.SetLoadedRadiusDataTable(table(*c.taken));
      t.TakeRefreshOf(source);
    }
    // The answers of a tyre refreshed once with the last shape, the general way.
    Tyre fresh;
    refresh(fresh, c.taken != nullptr ? *c.taken : *c.refreshes.back());
    for (const double speed : {10.0, 45.0, 100.0}) {
      for (const double camber : {-2.0, 0.5, 2.5}) {
        const Tyre::ForceLookup lookup(t, speed, camber, sv);
        for (const double d : walk) {
          SCOPED_TRACE(testing::Message() << "speed " << speed << " camber " << camber << " deflection " << d);
          EXPECT_EQ(std::bit_cast<uint64_t>(lookup(d)), std::bit_cast<uint64_t>(fresh.TyreForce(speed, d, camber, sv)));
        }
      }
    }
  }
}

TEST_F(TyreModel, RefreshReportsTablesItCannotBuild) {
  struct Case {
    const char* what;
    DoubleArray radius;
    DoubleArray lateral;
  };
  const Case cases[] = {
      {"one vertical load", Table3dFromPages({{{0, 0}, {0, 330}}}), LateralTable()},
      {"radius not falling with load", Table3dFromPages({{{0, 0, 2500, 7500}, {0, 330, 320, 320}}}), LateralTable()},
      {"no slip angles", LoadedRadiusTable(), DoubleArray({0, 0}, {0, 2}, {0, 1})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Tyre t;
    t.SetCorner(velmora::ePosFL);
    t.SetIsFixedSpringRate(false);
    t.SetLoadedRadiusDataTable(c.radius);
    t.SetLateralForceDataTable(c.lateral);
    const platform::Error e = RaisedBy([&] { t.Refresh(); });
    EXPECT_EQ(e.Number(), velmora::err::kDerivedTablesFailed);
    EXPECT_EQ(e.Source(), "Tyre.Refresh");
    EXPECT_EQ(e.Description().rfind("FL Tyre: ", 0), 0u) << e.Description();
  }
  // The step that can be built still is.
  Tyre t;
  t.SetIsFixedSpringRate(false);
  t.SetLoadedRadiusDataTable(cases[1].radius);
  t.SetLateralForceDataTable(LateralTable());
  EXPECT_EQ(ErrorNumberOf([&] { t.Refresh(); }), velmora::err::kDerivedTablesFailed);
  EXPECT_TRUE(t.LateralMuTable().IsAllocated());
}

TEST_F(TyreModel, RollingRadiusResistanceAndSlip) {
  Tyre t;
  t.SetRollingRadius(330);
  EXPECT_EQ(t.FindRollingRadius(40, 3000, 1, sv), 330);
  t.SetIsFixedRollingRadius(false);
  t.SetRollingRadiusDataTable(Table3dFromPages({{{0, 2000, 6000}, {0, 320, 312}, {80, 324, 316}}}));
  EXPECT_NEAR(t.FindRollingRadius(40, 4000, 0, sv), 318, 1e-12);
  EXPECT_NEAR(t.FindRollingRadius(100, 9000, 0, sv), 316, 1e-12);  // held at the table's ends

  t.SetRollingResistanceCoeff(0.015);
  EXPECT_NEAR(t.FindRollingResistance(30, 4000, 0, sv), 60, 1e-12);

  t.SetSlipRatioFixed(0.05);
  EXPECT_EQ(t.SlipRatio(0, 0), 0.05);
  EXPECT_EQ(t.SlipRatio(80, 9000), 0.05);
  EXPECT_DOUBLE_EQ(t.WheelSpeedWithSlip(50, 4000), 52.5);
}

// --- lateral model ------------------------------------------------------------------------------------------

TEST_F(TyreModel, DerivedLateralTables) {
  Tyre t;
  t.SetSlipAngleModifier(1.1);
  Lateral(t);
  // Slip angles from -10 to 10 scaled by 1.1.
  EXPECT_NEAR(t.SlipAngleMax(), 11, 1e-12);
  EXPECT_NEAR(t.LateralForceScaledTable()(1, 0, 2), -11, 1e-12);
  EXPECT_EQ(t.LateralForceScaledTable()(0, 2, 2), 6000);  // loads as they were
  EXPECT_NEAR(t.LateralMuTable()(1, 0, 1), -11, 1e-12);
  EXPECT_DOUBLE_EQ(t.LateralMuCell(1, 1, 1), 1.5);
  EXPECT_DOUBLE_EQ(t.LateralMuCell(4, 2, 2), -0.9);
  EXPECT_EQ(t.LateralMuCell(0, 0, 2), 2);
  // Peaks: page 1 direction -1 (largest), page 2 direction +1 (smallest).
  const DoubleArray& p = t.PeakMuTable();
  EXPECT_EQ(p.LBound(3), 1);
  EXPECT_EQ(p(0, 0, 1), -1);
  EXPECT_EQ(p(0, 0, 2), 1);
  EXPECT_EQ(p(2, 0, 1), 6000);
  EXPECT_EQ(p(0, 2, 2), 2);
  EXPECT_DOUBLE_EQ(p(1, 1, 1), 1.5);
  EXPECT_DOUBLE_EQ(p(1, 1, 2), -1.4);
  EXPECT_DOUBLE_EQ(p(2, 2, 1), 1.4);
  EXPECT_DOUBLE_EQ(p(2, 2, 2), -1.1);

  // Slip angles from -12 to +10 deg: the smaller end, scaled.
  Tyre asymmetric;
  asymmetric.SetSlipAngleModifier(1.1);
  asymmetric.SetLateralForceDataTable(Table3dFromPages({{{0, 4000}, {-12, 5000}, {0, 0}, {10, -5000}}}));
  asymmetric.Refresh();
  EXPECT_NEAR(asymmetric.SlipAngleMax(), 11, 1e-12);

  // A load ordinate of 0 gives a coefficient of 0 in every row of its column.
  Tyre zeroLoad;
  zeroLoad.SetLateralForceDataTable(Table3dFromPages({{{0, 0, 4000}, {-5, 900, 5000}, {5, -900, -5000}}}));
  zeroLoad.Refresh();
  EXPECT_EQ(zeroLoad.LateralMuCell(1, 1, 1), 0);
  EXPECT_EQ(zeroLoad.LateralMuCell(2, 1, 1), 0);
  EXPECT_DOUBLE_EQ(zeroLoad.LateralMuCell(2, 2, 1), -1.25);
}

TEST_F(TyreModel, LateralFrictionAndForce) {
  Tyre t;
  t.SetFELossCoefficient(-0.2);
  Lateral(t);
  EXPECT_DOUBLE_EQ(t.LateralMuSAE(-5, 2000, 0), 1.2);
  EXPECT_NEAR(t.LateralMuSAE(2.5, 4000, 1), -0.44375, 1e-12);
  EXPECT_NEAR(t.LateralForce(2.5, 4000, 1), -0.44375 * 4000, 1e-9);
  EXPECT_EQ(t.LateralMuSAE(-5, 0, 0), 0);
  EXPECT_EQ(t.LateralForce(-5, -10, 0), 0);
  // A load beyond the columns scales the coefficient of the last column.
  EXPECT_NEAR(t.LateralMuSAE(-10, 9000, 0), 1.3 * std::pow(1.5, -0.2), 1e-12);
  // A slip angle beyond the rows is held, not scaled.
  EXPECT_DOUBLE_EQ(t.LateralMuSAE(-20, 2000, 0), 1.5);

  // A left-hand tyre is the mirror of a right-hand one; a tyre whose side was never set is right-handed.
  Tyre left;
  Lateral(left);
  left.SetSide(1);
  for (const double alpha : {-7.5, -5.0, 0.0, 2.5, 9.0}) {
    for (const double load : {2000.0, 3500.0}) {
      SCOPED_TRACE(testing::Message() << alpha << " deg, " << load << " N");
      EXPECT_DOUBLE_EQ(left.LateralMuSAE(alpha, load, 0.5), -t.LateralMuSAE(-alpha, load, 0.5));
      EXPECT_NE(left.LateralMuSAE(alpha, load, 0.5), t.LateralMuSAE(alpha, load, 0.5));
    }
  }
  left.SetSide(2);
  EXPECT_EQ(left.LateralMuSAE(2.5, 3000, 0), t.LateralMuSAE(2.5, 3000, 0));
}

TEST_F(TyreModel, GripScalingOutsideTheLoadRange) {
  Tyre t;
  t.SetFELossCoefficient(-0.22);
  t.SetLateralForceDataTable(Table3dFromPages({{{0, 1471, 4905}, {-5, 1800, 5000}, {5, -1800, -5000}}}));
  t.Refresh();
  struct Case {
    double load, factor;
  };
  const Case cases[] = {{735.5, std::pow(0.5, -0.22)}, {9810, std::pow(2.0, -0.22)}, {1471, 1}, {3000, 1},
                        {4905, 1}, {0, 0}, {-100, 0}};
  for (const Case& c : cases) EXPECT_NEAR(t.FEScaleFactor(c.load), c.factor, 1e-12) << c.load;
  EXPECT_NEAR(t.FEScaleFactor(735.5), 1.165, 0.001);
  EXPECT_NEAR(t.FEScaleFactor(9810), 0.858, 0.001);
}

TEST_F(TyreModel, PeakFrictionByDirection) {
  Tyre t;
  Lateral(t);
  EXPECT_DOUBLE_EQ(t.LateralMuMaxSAE(2000, 1, 0), -1.4);
  EXPECT_DOUBLE_EQ(t.LateralMuMaxSAE(2000, -1, 0), 1.5);
  EXPECT_DOUBLE_EQ(t.LateralMuMaxSAE(2000, 0, 0), -1.4);  // no direction: the +1 page
  EXPECT_DOUBLE_EQ(t.LateralMuMaxSAE(2000, -0.3, 0), 1.5);
  EXPECT_NEAR(t.LateralMuMaxSAE(4000, 1, 1), (-1.4 - 1.2 - 1.3 - 1.1) / 4, 1e-12);
  t.SetSide(1);
  EXPECT_DOUBLE_EQ(t.LateralMuMaxSAE(2000, 1, 0), 1.5);  // the direction reversed, the value not negated
}

TEST_F(TyreModel, TheEllipsesPeaksAreEachDirectionsPeakFrictionBitForBit) {
  // Loads inside the table (2000 and 6000 N at its columns), between and beyond them (the grip scaled), none;
  // cambers on, between and beyond the pages; both sides, whose directions turn round.
  Tyre right;
  Lateral(right);
  right.SetFELossCoefficient(-0.22);
  right.Refresh();
  Tyre left;
  Lateral(left);
  left.SetFELossCoefficient(-0.22);
  left.SetSide(1);
  left.Refresh();
  for (const Tyre* t : {&right, &left}) {
    for (const double load : {2000.0, 3100.5, 6000.0, 900.0, 11000.0, 0.0, -50.0}) {
      for (const double camber : {0.0, 0.7, 2.0, -3.0, 5.0}) {
        SCOPED_TRACE(testing::Message() << (t == &left ? "left" : "right") << ", load " << load << ", camber "
                                        << camber);
        const Tyre::Ellipse e = t->EllipseAt(load, camber);
        const double positive = load > 0 ? t->LateralMuMaxSAE(load, 1, camber) : 0.0;
        const double negative = load > 0 ? t->LateralMuMaxSAE(load, -1, camber) : 0.0;
        EXPECT_EQ(std::bit_cast<uint64_t>(e.peakPositive), std::bit_cast<uint64_t>(positive));
        EXPECT_EQ(std::bit_cast<uint64_t>(e.peakNegative), std::bit_cast<uint64_t>(negative));
        const double a = (std::fabs(positive) + std::fabs(negative)) / 2 * 0.8;
        EXPECT_EQ(std::bit_cast<uint64_t>(e.halfWidth2), std::bit_cast<uint64_t>(a * a));
        EXPECT_EQ(std::bit_cast<uint64_t>(e.centre), std::bit_cast<uint64_t>((positive + negative) / 2));
      }
    }
  }
  // The two directions differ at this load (-1.4 and 1.5 on the right), so a swap would show.
  EXPECT_NE(right.EllipseAt(2000, 0).peakPositive, right.EllipseAt(2000, 0).peakNegative);
  EXPECT_EQ(left.EllipseAt(2000, 0).peakPositive, right.EllipseAt(2000, 0).peakNegative);
}

TEST_F(TyreModel, FrictionEllipse) {
  Tyre t;
  Lateral(t);  // at 2000 N and camber 0 the coefficients run from -1.4 to 1.5: centre 0.05, half width 1.45
  velmora::ETyreStatus status = velmora::eTyreStatusSaturated;
  EXPECT_NEAR(t.LongitudinalForceMaxCombined(2000, 0, 100, status), 2000 * 0.8 * 1.45, 1e-9);
  EXPECT_EQ(status, velmora::eTyreStatusOk);
  EXPECT_NEAR(t.LongitudinalForceMaxCombined(2000, 0, 1000, status), 2000 * std::sqrt(1.16 * 1.16 - 0.36 * 0.36), 1e-9);
  EXPECT_EQ(t.LongitudinalForceMaxCombined(2000, 0, 6000, status), -1);
  EXPECT_EQ(status, velmora::eTyreStatusSaturated);
  EXPECT_EQ(t.LongitudinalForceMaxCombined(0, 0, 500, status), 0);
  EXPECT_EQ(status, velmora::eTyreStatusLimit);
  EXPECT_STREQ(velmora::TyreStatusText(status), "limit");

  // A left-hand tyre at Fy answers as a right-hand one at -Fy.
  Tyre left;
  Lateral(left);
  left.SetSide(1);
  for (const double fy : {-2500.0, -300.0, 0.0, 800.0}) {
    velmora::ETyreStatus a = velmora::eTyreStatusOk, b = velmora::eTyreStatusOk;
    EXPECT_DOUBLE_EQ(left.LongitudinalForceMaxCombined(3000, 1, fy, a), t.LongitudinalForceMaxCombined(3000, 1, -fy, b));
    EXPECT_EQ(a, b);
  }

  // The combined query: the lateral force at the slip angle, then the ellipse.
  double fy = 0, fx = 0;
  EXPECT_EQ(t.FindLatLongMaxForces(-5, 2000, 0, sv, fy, fx), velmora::eTyreStatusOk);
  EXPECT_DOUBLE_EQ(fy, 2400);
  EXPECT_DOUBLE_EQ(fx, t.LongitudinalForceMaxCombined(2000, 0, 2400, status));
}

TEST_F(TyreModel, SlipSweepReusesTheEllipseOfItsLoadAndCamber) {
  // A search over slip angles at one load and camber finds the ellipse on its first query and keeps it:
  // every answer must be the one a query of its own gives, on either side, inside and outside the table's
  // load range (where the peaks are scaled) and without load.
  Tyre right;
  Lateral(right);
  Tyre left;
  Lateral(left);
  left.SetSide(1);
  for (const Tyre* t : {&right, &left}) {
    for (const auto& [load, camber] : {std::pair{2000.0, 0.0}, std::pair{4500.0, 1.5}, std::pair{9000.0, 2.0},
                                       std::pair{0.0, 0.0}}) {
      SCOPED_TRACE(testing::Message() << "side " << (t == &left ? "left" : "right") << ", load " << load);
      Tyre::Ellipse ellipse;
      for (const double alpha : {-12.0, -5.0, -1.0, 0.0, 2.5, 7.0, 11.0}) {
        double fy = 0, fx = 0, fyAlone = 0, fxAlone = 0;
        const auto status = t->FindLatLongMaxForces(alpha, load, camber, ellipse, sv, fy, fx);
        EXPECT_TRUE(ellipse.known);
        EXPECT_EQ(status, t->FindLatLongMaxForces(alpha, load, camber, sv, fyAlone, fxAlone));
        EXPECT_EQ(fy, fyAlone);
        EXPECT_EQ(fx, fxAlone);
      }
    }
  }
  // By hand at 2000 N and camber 0 (centre 0.05, half width 1.45, shape 0.8), -5 deg gives 2400 N
  // laterally: the ellipse leaves 2000 * sqrt(1.16² - (0.8 * (1.2 - 0.05))²).
  Tyre::Ellipse ellipse;
  double fy = 0, fx = 0;
  right.FindLatLongMaxForces(5, 2000, 0, ellipse, sv, fy, fx);  // the ellipse found at another slip angle
  EXPECT_EQ(right.FindLatLongMaxForces(-5, 2000, 0, ellipse, sv, fy, fx), velmora::eTyreStatusOk);
  EXPECT_DOUBLE_EQ(fy, 2400);
  EXPECT_NEAR(fx, 2000 * std::sqrt(1.16 * 1.16 - 0.92 * 0.92), 1e-9);
}

TEST_F(TyreModel, TheFirstQueryOfAnEllipseIsTheQueryOfItsOwnBitForBit) {
  // A search's first query prepares the lateral table (with the load's scale factor) and takes its force from it:
  // force, remaining force, status and the ellipse's shape, peaks, width and centre are those a query of its own
  // and EllipseAt give, bit for bit, and so are the search's later queries at other slip angles, on either side,
  // on and between the table's loads and cambers, beyond its load range (scaled) and its slip angles, and without
  // load (nothing prepared).
  Tyre right;
  Lateral(right);
  Tyre left;
  Lateral(left);
  left.SetSide(1);
  Tyre scaled;  // grip scaled beyond the load range
  scaled.SetFELossCoefficient(-0.22);
  Lateral(scaled);
  ASSERT_NE(scaled.FEScaleFactor(9000), 1.0);
  const auto bits = [](double v) { return std::bit_cast<uint64_t>(v); };
  for (const Tyre* t : {&right, &left, &scaled}) {
    for (const double load : {-50.0, 0.0, 1500.0, 2000.0, 3333.3, 6000.0, 9000.0}) {
      for (const double camber : {-1.0, 0.0, 0.7, 2.0, 3.0}) {
        for (const double alpha : {-14.0, -10.0, -4.2, 0.0, 0.3, 5.0, 12.5}) {
          SCOPED_TRACE(testing::Message() << (t == &left ? "left" : t == &right ? "right" : "scaled") << " load " << load << " camber "
                                          << camber << " alpha " << alpha);
          Tyre::Ellipse ellipse;
          double fy = -1, fx = -1, fyAlone = -2, fxAlone = -2;
          const auto status = t->FindLatLongMaxForces(alpha, load, camber, ellipse, sv, fy, fx);
          EXPECT_EQ(status, t->FindLatLongMaxForces(alpha, load, camber, sv, fyAlone, fxAlone));
          EXPECT_EQ(bits(fy), bits(fyAlone));
          EXPECT_EQ(bits(fy), bits(t->LateralForce(alpha, load, camber)));
          EXPECT_EQ(bits(fx), bits(fxAlone));
          const Tyre::Ellipse expected = t->EllipseAt(load, camber);
          EXPECT_TRUE(ellipse.known);
          EXPECT_EQ(ellipse.lateralMu.Serves(), load > 0);
          EXPECT_EQ(bits(ellipse.shape), bits(expected.shape));
          EXPECT_EQ(bits(ellipse.peakPositive), bits(expected.peakPositive));
          EXPECT_EQ(bits(ellipse.peakNegative), bits(expected.peakNegative));
          EXPECT_EQ(bits(ellipse.halfWidth2), bits(expected.halfWidth2));
          EXPECT_EQ(bits(ellipse.centre), bits(expected.centre));
          // Every later query of the search at another slip angle is the query of its own too.
          for (const double other : {alpha + 0.37, -alpha - 3.1, alpha}) {
            const auto later = t->FindLatLongMaxForces(other, load, camber, ellipse, sv, fy, fx);
            EXPECT_EQ(later, t->FindLatLongMaxForces(other, load, camber, sv, fyAlone, fxAlone)) << other;
            EXPECT_EQ(bits(fy), bits(fyAlone)) << other;
            EXPECT_EQ(bits(fx), bits(fxAlone)) << other;
          }
        }
      }
    }
  }
}

TEST_F(TyreModel, AnEllipseFoundAgainInPlaceIsTheEllipseOfItsOwnLoadAndCamber) {
  // An axle search finds its ellipse in the one it found the last search's in, marked unknown: after a search at
  // one load and camber, one at another (none, below none, on and between the pages, beyond the loads), the
  // first query and every part of the ellipse are those of a new ellipse, bit for bit. Also on a tyre whose camber
  // pages take other slip angles, whose two pages' rows a lookup between them cannot share.
  Tyre right;
  Lateral(right);
  Tyre left;
  Lateral(left);
  left.SetSide(1);
  Tyre ownRows;
  ownRows.SetLateralForceDataTable(Table3dFromPages({{{0, 2000, 6000}, {-10, 3000, 7800}, {-5, 2400, 6600},
                                                      {0, 200, 300}, {5, -2200, -6000}, {10, -2800, -7200}},
                                                     {{2, 2000, 6000}, {-12, 3300, 8600}, {-4, 2500, 7000},
                                                      {0.5, 300, 500}, {4, -1900, -5300}, {11, -2700, -6800}}}));
  ownRows.Refresh();
  const auto bits = [](double v) { return std::bit_cast<uint64_t>(v); };
  const std::pair<double, double> searches[] = {{2000, 0},  {0, 0.7},    {3333.3, 0.7}, {-50, 2},  {6000, 1.3},
                                                {9000, 2},  {3333.3, 0.7}, {0, 0},      {1500, 3}, {2000, 0}};
  for (const Tyre* t : {&right, &left, &ownRows}) {
    Tyre::Ellipse kept;
    for (const auto& [load, camber] : searches) {
      SCOPED_TRACE(testing::Message() << (t == &left ? "left" : t == &right ? "right" : "own rows") << " load "
                                      << load << " camber " << camber);
      kept.known = false;
      Tyre::Ellipse fresh;
      double fy = -1, fx = -1, fyFresh = -2, fxFresh = -2;
      for (const double alpha : {3.3, -7.1, 0.2, 10.5}) {
        const auto status = t->FindLatLongMaxForces(alpha, load, camber, kept, sv, fy, fx);
        EXPECT_EQ(status, t->FindLatLongMaxForces(alpha, load, camber, fresh, sv, fyFresh, fxFresh)) << alpha;
        EXPECT_EQ(bits(fy), bits(fyFresh)) << alpha;
        EXPECT_EQ(bits(fx), bits(fxFresh)) << alpha;
        EXPECT_EQ(bits(fy), bits(t->LateralForce(alpha, load, camber))) << alpha;
      }
      EXPECT_EQ(kept.lateralMu.Serves(), fresh.lateralMu.Serves());
      EXPECT_EQ(bits(kept.shape), bits(fresh.shape));
      EXPECT_EQ(bits(kept.peakPositive), bits(fresh.peakPositive));
      EXPECT_EQ(bits(kept.peakNegative), bits(fresh.peakNegative));
      EXPECT_EQ(bits(kept.halfWidth2), bits(fresh.halfWidth2));
      EXPECT_EQ(bits(kept.centre), bits(fresh.centre));
      EXPECT_EQ(bits(kept.scale), bits(fresh.scale));
    }
  }
}

TEST_F(TyreModel, AnEllipseFoundInPlaceForAnotherTyreIsThatTyresOwn) {
  // An ellipse that served a search of one tyre is found for the next search on another whose lateral table has
  // fewer slip angles: the last search of the tyre with thirteen ended in its top interval, beyond the five
  // slip angles of the other. Each search's queries, ending near the top, in the middle and below the slip
  // angles, are those of a new ellipse and of the general lookup, bit for bit.
  std::vector<std::vector<std::vector<double>>> pages;
  for (const double camber : {0.0, 2.0}) {
    std::vector<std::vector<double>> page{{camber, 2000, 6000}};
    for (double alpha = -12; alpha <= 12; alpha += 2)
      page.push_back({alpha, -alpha * (260 + camber * 7) + 40, -alpha * (700 - camber * 11) + 90});
    pages.push_back(page);
  }
  Tyre many;
  many.SetLateralForceDataTable(Table3dFromPages(pages));
  many.SetFEShapeFactorFixed(0.8);
  many.Refresh();
  Tyre five;
  Lateral(five);
  const auto bits = [](double v) { return std::bit_cast<uint64_t>(v); };
  struct Search {
    const Tyre* tyre;
    double load, camber;
    std::vector<double> alphas;
  };
  const Search searches[] = {{&many, 3000, 0.5, {-3.1, 4.4, 9.6, 11.5}},  {&five, 2500, 1.0, {8.0, -2.2, 9.9}},
                             {&many, 5500, 1.7, {11.9, 0.3, -6.6}},       {&five, 4000, 0.2, {-12.0, 6.1, 9.5}},
                             {&many, 2000, 2.0, {-13.0, 2.2, 11.0, 12.5}}, {&five, 6000, 2.0, {0.1, -9.9}}};
  Tyre::Ellipse kept;
  for (const Search& search : searches) {
    SCOPED_TRACE(testing::Message() << (search.tyre == &many ? "thirteen" : "five") << " slip angles, load "
                                    << search.load << " camber " << search.camber);
    kept.known = false;
    Tyre::Ellipse fresh;
    for (const double alpha : search.alphas) {
      double fy = -1, fx = -1, fyFresh = -2, fxFresh = -2;
      const auto status = search.tyre->FindLatLongMaxForces(alpha, search.load, search.camber, kept, sv, fy, fx);
      EXPECT_EQ(status,
                search.tyre->FindLatLongMaxForces(alpha, search.load, search.camber, fresh, sv, fyFresh, fxFresh));
      EXPECT_EQ(bits(fy), bits(fyFresh)) << alpha;
      EXPECT_EQ(bits(fx), bits(fxFresh)) << alpha;
      EXPECT_EQ(bits(fy), bits(search.tyre->LateralForce(alpha, search.load, search.camber))) << alpha;
    }
  }
}

TEST_F(TyreModel, FrictionEllipseBandEndsExactly) {
  // At 1 N the coefficients are the table's forces: -a to a gives half width a and centre 0, so with shape
  // factor 1 the radicand is a * a - Fy * Fy. These pairs make it exactly 0.001 and -0.001.
  struct Case {
    double fy;
    double radicand;
    velmora::ETyreStatus status;  // at the band's end
    double result;
    velmora::ETyreStatus smallerForce;  // at a slightly smaller lateral force
  };
  const Case cases[] = {
      {1.0 / 64, 0.001, velmora::eTyreStatusLimit, 0, velmora::eTyreStatusOk},
      {33.0 / 1024, -0.001, velmora::eTyreStatusSaturated, -1, velmora::eTyreStatusLimit},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.radicand);
    const double a = std::sqrt(c.fy * c.fy + c.radicand);
    ASSERT_EQ(a * a - c.fy * c.fy, c.radicand);
    Tyre t;
    t.SetLateralForceDataTable(Table3dFromPages({{{0, 1}, {-1, a}, {1, -a}}}));
    t.SetFEShapeFactorFixed(1);
    t.Refresh();
    velmora::ETyreStatus status = velmora::eTyreStatusOk;
    EXPECT_EQ(t.LongitudinalForceMaxCombined(1, 0, c.fy, status), c.result);
    EXPECT_EQ(status, c.status);
    t.LongitudinalForceMaxCombined(1, 0, c.fy * 0.99, status);
    EXPECT_EQ(status, c.smallerForce);
  }
}

TEST_F(TyreModel, ShapeFactorTable) {
  Tyre t;
  t.SetIsFixedFEShapeFactor(false);
  t.SetFEShapeFactorFixed(5);  // not used while the table applies
  DoubleArray shape({0, 2}, {0, 2});
  shape(1, 0) = 2000;
  shape(2, 0) = 6000;
  shape(0, 1) = 0;
  shape(0, 2) = 2;
  shape(1, 1) = 0.9;
  shape(1, 2) = 0.95;
  shape(2, 1) = 0.8;
  shape(2, 2) = 0.85;
  t.SetFEShapeFactorTable(shape);
  EXPECT_NEAR(t.FEShapeFactor(4000, 1), 0.875, 1e-12);
  EXPECT_DOUBLE_EQ(t.FEShapeFactor(9000, -1), 0.8);
  t.SetIsFixedFEShapeFactor(true);
  EXPECT_EQ(t.FEShapeFactor(4000, 1), 5);
}

TEST_F(TyreModel, AligningTorque) {
  Tyre t;
  // One load column and one camber page: no torque whatever the slip angle.
  t.SetAligningTorqueDataTable(Table3dFromPages({{{0, 4000}, {-8, -50}, {0, 0}, {8, 50}}}));
  for (const double alpha : {-8.0, -3.0, 4.0}) EXPECT_EQ(t.FindAligningTorque(alpha, 4000, 0, sv), 0);
  t.SetAligningTorqueDataTable(Table3dFromPages({{{0, 2000, 6000}, {-10, -20, -60}, {0, 0, 0}, {10, 20, 60}}}));
  EXPECT_NEAR(t.FindAligningTorque(5, 4000, 0, sv), 20, 1e-12);
  EXPECT_NEAR(t.FindAligningTorque(-15, 9000, 3, sv), -60, 1e-12);
}

TEST_F(TyreModel, AligningTorqueAfterEachWriteOfItsTableIsTheLookupOfThatTable) {
  // A refreshed tyre whose camber pages share their slip angles and loads locates them once for both pages. Each
  // way of writing the table, here with a table whose second page has loads of its own, leaves it answering as a
  // tyre given that table and never refreshed, bit for bit, before and after its next Refresh; as does taking
  // the refresh of a tyre whose pages share theirs.
  const DoubleArray shared = Table3dFromPages({{{0, 2000, 6000}, {-10, -20, -70}, {0, 1, 2}, {10, 25, 60}},
                                               {{2, 2000, 6000}, {-10, -26, -80}, {0, 3, 5}, {10, 30, 66}}});
  const DoubleArray ownLoads = Table3dFromPages({{{0, 2000, 6000}, {-10, -20, -70}, {0, 1, 2}, {10, 25, 60}},
                                                 {{2, 2500, 7000}, {-10, -26, -80}, {0, 3, 5}, {10, 30, 66}}});
  testing_support::ScratchFolder dir;
  Tyre source;
  source.SetAligningTorqueDataTable(ownLoads);
  const std::string file = dir.File("own-loads.td1");
  ASSERT_TRUE(source.DataWrite(file));
  Tyre refreshedShared;
  refreshedShared.SetAligningTorqueDataTable(shared);
  Lateral(refreshedShared);
  struct Write {
    const char* what;
    std::function<void(Tyre&)> write;
  };
  const Write writes[] = {
      {"set", [&](Tyre& t) { t.SetAligningTorqueDataTable(ownLoads); }},
      {"read from a file", [&](Tyre& t) { ASSERT_TRUE(t.DataRead(file)); }},
      {"taken from another tyre's read", [&](Tyre& t) { t.TakeReadOf(source); }},
      {"set, then another's refresh taken",
       [&](Tyre& t) {
         t.SetAligningTorqueDataTable(ownLoads);
         t.TakeRefreshOf(refreshedShared);
       }},
  };
  const auto bits = [](double v) { return std::bit_cast<uint64_t>(v); };
  const auto expectAnswers = [&](const Tyre& t, const Tyre& reference) {
    for (const double alpha : {-12.0, -4.0, 0.0, 3.5, 10.0})
      for (const double load : {1000.0, 2000.0, 2400.0, 4000.0, 6500.0, 9000.0})
        for (const double camber : {-1.0, 0.0, 0.5, 1.7, 2.0, 3.0})
          EXPECT_EQ(bits(t.FindAligningTorque(alpha, load, camber, sv)),
                    bits(reference.FindAligningTorque(alpha, load, camber, sv)))
              << alpha << " deg, " << load << " N, " << camber << " deg";
  };
  Tyre neverRefreshed;
  neverRefreshed.SetAligningTorqueDataTable(shared);
  expectAnswers(refreshedShared, neverRefreshed);
  Tyre ownLoadsNeverRefreshed;
  ownLoadsNeverRefreshed.SetAligningTorqueDataTable(ownLoads);
  for (const Write& w : writes) {
    SCOPED_TRACE(w.what);
    Tyre t;
    t.SetAligningTorqueDataTable(shared);
    Lateral(t);
    w.write(t);
    expectAnswers(t, ownLoadsNeverRefreshed);
    Lateral(t);
    expectAnswers(t, ownLoadsNeverRefreshed);
  }
}

TEST_F(TyreModel, AligningTorqueOfARefreshedTyreIsTheTableLookupWhetherOrNotItsSlipAnglesRise) {
  // Camber pages sharing their slip angles and loads, the slip angles rising or not (out of order, or the same
  // twice): a refreshed tyre answers as the general table lookup, bit for bit, at slip angles over the whole range
  // and beyond, on and between the loads and cambers. A search that takes the slip angles as rising where they do
  // not finds another interval for some of them.
  const auto pagesOn = [](const std::vector<double>& slips) {
    std::vector<std::vector<std::vector<double>>> pages;
    for (const double camber : {-2.0, 1.0}) {
      std::vector<std::vector<double>> page = {{camber, 1500, 4000, 9000}};
      for (std::size_t i = 0; i < slips.size(); ++i) {
        const double s = slips[i];
        page.push_back({s, 7.3 * s + 0.1 * camber * static_cast<double>(i), 19.7 * s - camber / 3.0,
                        41.3 * s + static_cast<double>(i * i) / 7.0});
      }
      pages.push_back(page);
    }
    return Table3dFromPages(pages);
  };
  const std::vector<double> slipTables[] = {{-12, -8, -3, -1, 0, 0.5, 2, 6, 11},
                                            {-12, 4, 6, -1, 2, 8, 0.5, 9, 11},
                                            {-12, -8, -3, -3, 0, 0.5, 2, 6, 11}};
  const auto bits = [](double v) { return std::bit_cast<uint64_t>(v); };
  for (const auto& slips : slipTables) {
    const DoubleArray table = pagesOn(slips);
    Tyre t;
    t.SetAligningTorqueDataTable(table);
    Lateral(t);
    ASSERT_EQ(t.AligningTorqueCounts().rows, 9);
    for (double alpha = -14; alpha <= 14; alpha += 0.25)
      for (const double load : {1000.0, 1500.0, 2600.0, 9000.0, 9500.0})
        for (const double camber : {-3.0, -2.0, 0.25, 1.0, 2.0}) {
          int32_t status = 0;
          EXPECT_EQ(bits(t.FindAligningTorque(alpha, load, camber, sv)),
                    bits(velmora::MMaths::Interpolate3dTableDbl(table, alpha, load, camber, 9, 3, 2, status)))
              << slips[1] << " second slip angle; " << alpha << " deg, " << load << " N, " << camber << " deg";
        }
  }
}

TEST_F(TyreModel, LateralQueriesOnATyreNeverRefreshedRaise9) {
  Tyre t;
  t.SetLateralForceDataTable(LateralTable());
  velmora::ETyreStatus status = velmora::eTyreStatusOk;
  EXPECT_EQ(ErrorNumberOf([&] { t.LateralForce(-5, 2000, 0); }), platform::err::kSubscriptOutOfRange);
  EXPECT_EQ(ErrorNumberOf([&] { t.LongitudinalForceMaxCombined(2000, 0, 0, status); }),
            platform::err::kSubscriptOutOfRange);
  EXPECT_EQ(t.LateralForce(-5, 0, 0), 0);  // no load needs no table
  // A search's first query raises as the lateral force does, before any of the ellipse is found.
  Tyre::Ellipse ellipse;
  double fy = 0, fx = 0;
  EXPECT_EQ(ErrorNumberOf([&] { t.FindLatLongMaxForces(-5, 2000, 0, ellipse, sv, fy, fx); }),
            platform::err::kSubscriptOutOfRange);
  EXPECT_FALSE(ellipse.known);
  // A refreshed tyre whose data are read again is as one never refreshed.
  t.Refresh();
  EXPECT_DOUBLE_EQ(t.LateralForce(-5, 2000, 0), 2400);
  t.SetState(t.State());
  EXPECT_EQ(ErrorNumberOf([&] { t.LateralForce(-5, 2000, 0); }), platform::err::kSubscriptOutOfRange);
}
