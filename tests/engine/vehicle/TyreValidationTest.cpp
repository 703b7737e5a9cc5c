// The tyre's validation report, its comparison within the tolerances of the tyre data, its dirtiness, its
// clone, and the unit conversions and shape checks of its table and scalar properties.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "DeclaredChecks.h"
#include "TestSupport.h"
#include "platform/Error.h"
#include "vehicle/Tyre.h"

using testing_support::Table3dFromPages;

using platform::DoubleArray;
using testing_support::ErrorNumberOf;
using velmora::Tyre;

namespace {

// Bounds are inclusive and start at 0, so {{0, -1.5, 0}, {2000, 0.9, 0}} becomes rows 0 to 1 and
// columns 0 to 2. The width comes from the first row, so there must be at least one row and no row
// may be shorter than it.
DoubleArray Table2d(const std::vector<std::vector<double>>& rows) {
  DoubleArray t({0, static_cast<int32_t>(rows.size()) - 1}, {0, static_cast<int32_t>(rows[0].size()) - 1});
  for (std::size_t i = 0; i < rows.size(); ++i)
    for (std::size_t j = 0; j < rows[0].size(); ++j) t(static_cast<int32_t>(i), static_cast<int32_t>(j)) = rows[i][j];
  return t;
}

/// A tyre that passes every check.
void MakeValid(Tyre& t) {
  t.SetSpringRate(250);
  t.SetFEShapeFactorFixed(0.9);
  t.SetRollingRadius(330);
  // The loss coefficient has to be negative, and the rolling resistance below has to stay under
  // 0.1, or the report gains a line.
  t.SetFELossCoefficient(-0.2);
  t.SetRollingResistanceCoeff(0.015);
  // Row 0 holds the camber 0 and the loads 2000 and 6000; column 0 holds the slip angles -10, 0
  // and 10. Loads are positive and both ordinates rise, which the validation demands, and the last
  // slip angle is the maximum of 10 that the clone test expects.
  t.SetLateralForceDataTable(Table3dFromPages({{{0, 2000, 6000}, {-10, 3000, 7000}, {0, 0, 0}, {10, -3000, -7000}}}));
}

/// The problem lines of a report ("" when valid).
std::string Problems(const Tyre& t) {
  // A sentinel rather than an empty string, so that a validation which writes to the status of a
  // valid tyre is noticed.
  std::string status = "untouched";
  if (t.IsValid(status)) return status == "untouched" ? "" : "status changed although valid";
  const std::string heading = "Tyre Data\r\n----------------\r\n";
  // rfind with position 0 matches only at the very start. The returned text equals no expected
  // report, so a missing heading fails the caller's comparison and shows the status.
  if (status.rfind(heading, 0) != 0) return "no heading: " + status;
  return status.substr(heading.size());
}

// Holds no state; each test builds its own tyres, so the order of the tests does not matter.
class TyreChecks : public ::testing::Test {};

}  // namespace

TEST_F(TyreChecks, NewTyreFailsWithExactlyTheseLines) {
  Tyre t;
  // The whole text is compared, so the order of the lines, the double spaces and the line ends
  // count as well as which checks fail.
  EXPECT_EQ(Problems(t),
            "* Tyre spring rate must be greater than  0\r\n"
            "* No of slip angles must be greater than  1\r\n"
            "* Fixed shape factor must be greater than  0\r\n"
            "* Vertical Load ordinate value 0 must be greater than  0\r\n"
            "* Rolling radius must be greater than  0\r\n");
  Tyre valid;
  MakeValid(valid);
  EXPECT_EQ(Problems(valid), "");
}

TEST_F(TyreChecks, DeclaredChecksAreTheBoundsOfTheValidation) {
  // A valid tyre with fixed values, the state in which every declared bound is applied.
  Tyre t;
  MakeValid(t);
  // The tables take part only when their switch is off, so this stops the test if MakeValid ever
  // leaves one of the three values to its table.
  ASSERT_TRUE(t.IsFixedSpringRate() && t.IsFixedFEShapeFactor() && t.IsFixedRollingRadius());
  EXPECT_EQ(testing_support::ExpectDeclaredChecksAreTheValidityChecks(t),
            (std::set<std::string>{"LOSS COEFF", "SHAPE FACTOR", "K TYRE", "ROLLING RESISTANCE COEFF", "SLIP RATIO REF",
                                   "SLIP ANGLE MODIFIER", "RADIUS"}));
}

TEST_F(TyreChecks, EachFaultGivesItsLine) {
  struct Case {
    const char* what;
    std::function<void(Tyre&)> fault;
    std::string lines;
  };
  // Each entry breaks a valid tyre in one place, so the expected text holds that fault's lines and
  // nothing else. Entries at a limit fix which side it belongs to: slip ratio 0 gives no line,
  // while spring rate 0 and rolling resistance 0.1 do.
  const std::vector<Case> cases = {
      {"slip ratio 0 passes", [](Tyre& t) { t.SetSlipRatioFixed(0); }, ""},
      {"negative slip ratio", [](Tyre& t) { t.SetSlipRatioFixed(-0.01); }, "* Slip ratio must be greater than  0\r\n"},
      {"rolling resistance 0.1", [](Tyre& t) { t.SetRollingResistanceCoeff(0.1); },
       "* Rolling resistance coeff must be less than  .1\r\n"},
      {"positive loss coefficient", [](Tyre& t) { t.SetFELossCoefficient(0.5); },
       "* Loss coefficient must be less than  0\r\n"},
      {"slip angle modifier 0", [](Tyre& t) { t.SetSlipAngleModifier(0); },
       "* Slip angle modifier must be greater than  0\r\n"},
      {"zero spring rate", [](Tyre& t) { t.SetSpringRate(0); }, "* Tyre spring rate must be greater than  0\r\n"},
      {"negative rolling radius", [](Tyre& t) { t.SetRollingRadius(-1); }, "* Rolling radius must be greater than  0\r\n"},
      {"one slip angle",
       [](Tyre& t) { t.SetLateralForceDataTable(Table3dFromPages({{{0, 2000}, {0, 0}}})); },
       "* No of slip angles must be greater than  1\r\n"},
      {"falling cambers",
       [](Tyre& t) {
         // Two pages with cambers -1 and then -2. The slip angles rise within both pages, so only
         // the camber order is reported, the message naming the value and its predecessor.
         t.SetLateralForceDataTable(Table3dFromPages({{{-1, 2000}, {-5, 2000}, {5, -2000}}, {{-2, 2000}, {-5, 2000}, {5, -2000}}}));
       },
       "* Camber ordinate value -2 must be greater than -1\r\n"},
      {"falling loads",
       [](Tyre& t) { t.SetLateralForceDataTable(Table3dFromPages({{{0, 6000, 2000}, {-5, 6000, 2000}, {5, -6000, -2000}}})); },
       "* Vertical Load ordinate value 2000 must be greater than  6000\r\n"},
      {"falling slip angles",
       [](Tyre& t) { t.SetLateralForceDataTable(Table3dFromPages({{{0, 2000}, {5, -2000}, {-5, 2000}}})); },
       "* Slip Angle ordinate value -5 must be greater than  5\r\n"},
      {"shape factor table",
       [](Tyre& t) {
         // The factor table is checked only with the fixed value switched off. Of its two factors,
         // 0.9 passes and the 0 at load 2000 and slip angle 0 is reported; the zeros in row 0 are
         // ordinates.
         t.SetIsFixedFEShapeFactor(false);
         t.SetFEShapeFactorTable(Table2d({{0, -1.5, 0}, {2000, 0.9, 0}}));
       },
       "* Shape Factor table value 0(Vertical Load=2000, Slip Angle=0) must be greater than  0\r\n"},
      {"first loaded-radius load not 0, two speeds",
       [](Tyre& t) {
         t.SetIsFixedSpringRate(false);
         // The first load is 100 instead of 0. Both speed rows share that one ordinate, yet it is
         // reported once for each speed.
         t.SetLoadedRadiusDataTable(Table3dFromPages({{{0.5, 100, 4000}, {0, 330, 318}, {50, 332, 320}}}));
       },
       "* Loaded radius table first Vertical Load ordinate value (Camber=0.5, Speed=0,) must be equal to or between  0 and 0\r\n"
       "* Loaded radius table first Vertical Load ordinate value (Camber=0.5, Speed=50,) must be equal to or between  0 and 0\r\n"},
      {"loaded radius, speeds, loads and radii",
       [](Tyre& t) {
         t.SetIsFixedSpringRate(false);
         // The report goes speed by speed: at 20 the load -4000 and the radius -5 fail, then the
         // speed 10 fails for following 20, then the same load is reported again. The radii 332
         // and 320 of the second row pass.
         t.SetLoadedRadiusDataTable(Table3dFromPages({{{0, 0, -4000}, {20, 330, -5}, {10, 332, 320}}}));
       },
       "* Loaded radius table Vertical Load ordinate value index 2 (Camber=0, Speed=20,) must be greater than  0\r\n"
       "* Loaded radius table radius value -5 (Camber=0, Speed=20, Vert Load=-4000)  must be greater than  0\r\n"
       "* Loaded radius table Speed ordinate value 10 must be greater than  20\r\n"
       "* Loaded radius table Vertical Load ordinate value index 2 (Camber=0, Speed=10,) must be greater than  0\r\n"},
      {"no loaded-radius speeds",
       [](Tyre& t) {
         t.SetIsFixedSpringRate(false);
         // Rows 0 to 0 leave just the ordinate row. With no speed to go through, the load and
         // radius checks add nothing to the line about the count.
         t.SetLoadedRadiusDataTable(DoubleArray({0, 0}, {0, 1}, {0, 1}));
       },
       "* No of speeds must be greater than  0\r\n"},
      {"first rolling-radius load is not tested",
       [](Tyre& t) {
         t.SetIsFixedRollingRadius(false);
         // The same table shape that the loaded radius rejects for its first load of 100; the
         // rolling radius accepts it.
         t.SetRollingRadiusDataTable(Table3dFromPages({{{0, 100, 4000}, {0, 330, 318}, {50, 332, 320}}}));
       },
       ""},
      {"rolling radius table",
       [](Tyre& t) {
         t.SetIsFixedRollingRadius(false);
         // Page one has load 0 at index 2 and radius 0 beneath it, giving two lines; page two is
         // sound in itself, but its camber 0 follows 1.
         t.SetRollingRadiusDataTable(Table3dFromPages({{{1, 100, 0}, {0, 330, 0}}, {{0, 100, 4000}, {0, 330, 318}}}));
       },
       "* Rolling radius table Vertical Load ordinate value index 2 (Camber=1, Speed=0,) must be greater than  0\r\n"
       "* Rolling radius table radius value 0 (Camber=1, Speed=0, Vert Load=0)  must be greater than  0\r\n"
       "* Rolling radius table Camber ordinate value 0 must be greater than  1\r\n"},
      {"aligning-torque slip angles, two bad pages, one line",
       [](Tyre& t) {
         // Slip angles fall from 5 to -5 on both pages. Unlike the radius tables, this check
         // reports once for the whole table and names no value.
         t.SetAligningTorqueDataTable(Table3dFromPages({{{0, 2000}, {5, 10}, {-5, -10}}, {{1, 2000}, {5, 10}, {-5, -10}}}));
       },
       "* Column Aligning Torque Slip Angle ordinates is not monotonic Positive\r\n"},
      {"aligning-torque loads",
       [](Tyre& t) { t.SetAligningTorqueDataTable(Table3dFromPages({{{0, 6000, 2000}, {-5, -10, -5}, {5, 10, 5}}})); },
       "* Row Aligning Torque Vertical Load ordinates is not monotonic Positive\r\n"},
  };
  for (const Case& c : cases) {
    // All cases share the one expectation below, so the trace is what tells which case failed.
    SCOPED_TRACE(c.what);
    Tyre t;
    // A fresh valid tyre for each case keeps faults from adding up.
    MakeValid(t);
    c.fault(t);
    EXPECT_EQ(Problems(t), c.lines);
  }
}

TEST_F(TyreChecks, ComparisonTolerances) {
  struct Case {
    const char* what;
    std::function<void(Tyre&)> change;
    bool different;
  };
  // Pairs of cases enclose a tolerance from both sides: a spring rate off by 0.0005 counts as
  // equal and one off by 0.002 as different, so the limit lies between. A table whose fixed value
  // is in use is left out of the comparison.
  const std::vector<Case> cases = {
      {"spring rate by 0.0005 N/mm", [](Tyre& t) { t.SetSpringRate(250.0005); }, false},
      {"spring rate by 0.002 N/mm", [](Tyre& t) { t.SetSpringRate(250.002); }, true},
      {"loss coefficient by 1e-6", [](Tyre& t) { t.SetFELossCoefficient(-0.200001); }, false},
      {"loss coefficient by 1e-4", [](Tyre& t) { t.SetFELossCoefficient(-0.2001); }, true},
      {"description", [](Tyre& t) { t.SetDescription("other"); }, true},
      {"loaded-radius name case", [](Tyre& t) { t.SetLoadedRadiusComponentName("Radius"); }, true},
      {"lateral force by 0.0005 N",
       [](Tyre& t) {
         DoubleArray f = t.LateralForceDataTable();
         // Cell (1, 1, 1) is the first force, 3000 N at slip angle -10 and load 2000; row 0 and
         // column 0 are ordinates. The edit is made on a local array, so it has to be set back.
         f(1, 1, 1) += 0.0005;
         t.SetLateralForceDataTable(f);
       },
       false},
      {"lateral force by 0.002 N",
       [](Tyre& t) {
         DoubleArray f = t.LateralForceDataTable();
         f(1, 1, 1) += 0.002;
         t.SetLateralForceDataTable(f);
       },
       true},
      {"lateral table of other bounds",
       [](Tyre& t) { t.SetLateralForceDataTable(Table3dFromPages({{{0, 2000}, {-10, 3000}, {10, -3000}}})); }, true},
      {"rolling-radius table while fixed",
       [](Tyre& t) { t.SetRollingRadiusDataTable(Table3dFromPages({{{0, 2000}, {0, 320}}})); }, false},
      {"loaded-radius table while fixed",
       [](Tyre& t) { t.SetLoadedRadiusDataTable(Table3dFromPages({{{0, 2000}, {0, 320}}})); }, false},
      {"shape-factor table while fixed", [](Tyre& t) { t.SetFEShapeFactorTable(Table2d({{0, 1}, {2000, 0.5}})); },
       false},
      {"shape-factor switch", [](Tyre& t) { t.SetIsFixedFEShapeFactor(false); }, true},
      {"aligning torque", [](Tyre& t) { t.SetAligningTorqueDataTable(Table3dFromPages({{{0, 1}, {0, 5}}})); }, true},
      {"slip angle modifier by 1e-5", [](Tyre& t) { t.SetSlipAngleModifier(1.00002); }, true},
      {"corner and side", [](Tyre& t) {
         // Where the tyre is mounted is not part of its data, so neither setting makes it
         // different.
         t.SetCorner(velmora::ePosRR);
         t.SetSide(2);
       }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Tyre a;
    Tyre b;
    MakeValid(a);
    MakeValid(b);
    c.change(b);
    EXPECT_EQ(a.IsDifferent(b), c.different);
    // Asked in both directions, since the result must not depend on which tyre does the comparing.
    EXPECT_EQ(b.IsDifferent(a), c.different);
  }
  // The rolling-radius tables count once the rolling radius comes from them.
  Tyre a;
  Tyre b;
  // Both tyres are switched, so that the table set below is the only difference between them.
  a.SetIsFixedRollingRadius(false);
  b.SetIsFixedRollingRadius(false);
  b.SetRollingRadiusDataTable(Table3dFromPages({{{0, 2000}, {0, 320}}}));
  EXPECT_TRUE(a.IsDifferent(b));
}

TEST_F(TyreChecks, Dirtiness) {
  testing_support::ScratchFolder dir;
  Tyre t;
  EXPECT_FALSE(t.IsDirty());
  MakeValid(t);
  EXPECT_TRUE(t.IsDirty());
  // Writing makes the current values the reference for later dirtiness. The remaining checks build
  // on that, hence the assertion.
  ASSERT_TRUE(t.DataWrite(dir.File("t.td1")));
  EXPECT_FALSE(t.IsDirty());
  t.SetSpringRate(250.0004);  // within the comparison's tolerance
  EXPECT_FALSE(t.IsDirty());
  // Off by 0.01 from the written 250, beyond the tolerance.
  t.SetSpringRate(250.01);
  EXPECT_TRUE(t.IsDirty());
  // Back at the written value, so a comparison finds no change and only the explicit mark on the
  // next line can make the tyre dirty.
  t.SetSpringRate(250);
  t.SetIsDirty(true);
  EXPECT_TRUE(t.IsDirty());
  t.SetIsDirty(false);
  EXPECT_FALSE(t.IsDirty());
  // Clearing the mark does not switch off detection: a later edit counts again.
  t.SetDescription("changed");
  EXPECT_TRUE(t.IsDirty());
  Tyre fresh;
  fresh.SetIsDirty(true);  // marked changed although it holds the defaults
  EXPECT_TRUE(fresh.IsDirty());
}

TEST_F(TyreChecks, CloneCarriesDataCornerAndDirtinessAndIsRefreshed) {
  Tyre t;
  MakeValid(t);
  t.SetCorner(velmora::ePosRL);
  t.SetSide(1);
  // MakeValid leaves the tyre dirty, and the clone takes that over, so it is cleared here before
  // cloning.
  t.SetIsDirty(false);
  const std::unique_ptr<Tyre> c = t.Clone();
  EXPECT_FALSE(c->IsDifferent(t));
  EXPECT_EQ(c->Corner(), velmora::ePosRL);
  // The name follows from the corner that was copied.
  EXPECT_EQ(c->TyreName(), "RL Tyre");
  EXPECT_FALSE(c->IsDirty());
  EXPECT_TRUE(c->IsDetached());
  // Nothing in this test sets the mu table or the maximum slip angle. Finding them in the clone
  // shows that its derived values were worked out from the copied lateral table, whose slip angles
  // run from -10 to 10.
  EXPECT_TRUE(c->LateralMuTable().IsAllocated());
  EXPECT_EQ(c->SlipAngleMax(), 10);
  t.SetDescription("edited");
  // A second clone, taken after the edit, carries the changed state.
  EXPECT_TRUE(t.Clone()->IsDirty());
}

TEST_F(TyreChecks, TablePropertiesConvertTheirUnits) {
  constexpr double kLbPerN = 0.224809;  // approximately; compared against the converter's own factor
  Tyre t;
  const DoubleArray lateral = Table3dFromPages({{{-1, 2000, 6000}, {-10, 3000, 7000}, {10, -3000, -7000}}});
  t.SetLateralForceDataTable(lateral);
  const DoubleArray inLb = t.LateralForceDataTable(velmora::eUCForce_lb);
  // The factor is measured on one load, 2000 N giving about 449.6 lb, and then reused, so the
  // later checks can be far tighter than the approximate constant allows.
  const double factor = inLb(0, 1, 1) / 2000;
  EXPECT_NEAR(factor, kLbPerN, 1e-4);
  EXPECT_EQ(inLb(1, 0, 1), -10);  // slip angles and cambers are not converted
  EXPECT_EQ(inLb(0, 0, 1), -1);
  // Forces convert with the same factor as the loads: -7000 N gives about -1573.7 lb.
  EXPECT_NEAR(inLb(2, 2, 1), -7000 * factor, 1e-9);
  // A let in pounds stores newtons.
  Tyre u;
  u.SetLateralForceDataTable(inLb, velmora::eUCForce_lb);
  // Covers ordinates as well as forces, so a slip angle or camber wrongly converted on the way in
  // would show up too.
  for (int32_t i = 0; i <= 2; ++i)
    for (int32_t j = 0; j <= 2; ++j) EXPECT_NEAR(u.LateralForceDataTable()(i, j, 1), lateral(i, j, 1), 1e-9);

  // Loaded radius: speeds, loads and radii each in their own unit; cambers as they are.
  t.SetLoadedRadiusDataTable(Table3dFromPages({{{1.5, 0, 4000}, {20, 330, 318}}}));
  const DoubleArray r = t.LoadedRadiusDataTable(velmora::eUCForce_lb, velmora::eUCSpeed_mph, velmora::eUCDisplacement_in);
  EXPECT_EQ(r(0, 0, 1), 1.5);
  // The speed is held in metres per second: 20 becomes about 44.74 mph.
  EXPECT_NEAR(r(1, 0, 1), 20 * 2.2369363, 1e-5);
  EXPECT_NEAR(r(0, 2, 1), 4000 * factor, 1e-9);
  // The radius is held in millimetres: 318 becomes about 12.52 in.
  EXPECT_NEAR(r(1, 2, 1), 318 / 25.4, 1e-9);

  // Shape factors: only the load ordinates are converted.
  t.SetFEShapeFactorTable(Table2d({{0, -2, 2}, {2000, 0.9, 0.8}}));
  const DoubleArray s = t.FEShapeFactorTable(velmora::eUCForce_lb);
  // In this two-dimensional table column 0 holds the loads and row 0 the slip angles, which must
  // come back exactly, as must the factors.
  EXPECT_NEAR(s(1, 0), 2000 * factor, 1e-9);
  EXPECT_EQ(s(0, 1), -2);
  EXPECT_EQ(s(1, 2), 0.8);

  // Scalars with units.
  t.SetSpringRate(250);
  // This is the unit the rate is held in, so the value comes back exactly and needs no tolerance.
  EXPECT_EQ(t.SpringRate(velmora::eUCSpringRate_N_per_mm), 250);
  t.SetRollingRadius(13, velmora::eUCDisplacement_in);
  // 13 in is stored as 330.2 mm.
  EXPECT_NEAR(t.RollingRadius(), 13 * 25.4, 1e-9);
  EXPECT_NEAR(t.RollingRadius(velmora::eUCDisplacement_in), 13, 1e-12);
}

TEST_F(TyreChecks, TablesThatDoNotFitChangeNothing) {
  Tyre t;
  const DoubleArray lateral = Table3dFromPages({{{0, 2000}, {-10, 3000}, {10, -3000}}});
  t.SetLateralForceDataTable(lateral);
  // Three dimensions as required, but the first runs from 1 to 2 instead of starting at 0.
  DoubleArray fromOne({1, 2}, {0, 1}, {0, 1});
  t.SetLateralForceDataTable(fromOne);
  // Starts at 0 but has two dimensions where three are needed.
  t.SetLateralForceDataTable(DoubleArray({0, 3}, {0, 3}));
  EXPECT_EQ(t.LateralForceDataTable(), lateral);
  // Rows are counted without the ordinate row: bounds 0 to 2 give 2 slip angles. The count must
  // survive the refused tables along with the data.
  EXPECT_EQ(t.LateralForceCounts().rows, 2);
  t.SetLoadedRadiusDataTable(fromOne);
  t.SetRollingRadiusDataTable(DoubleArray({0, 4}));
  // Here only the second dimension has the wrong lower bound.
  t.SetFEShapeFactorTable(DoubleArray({0, 1}, {1, 2}));
  // The three refused tables leave the tables of a new tyre in place, with bounds 0 to 1 in each
  // dimension.
  EXPECT_EQ(t.LoadedRadiusDataTable(), DoubleArray({0, 1}, {0, 1}, {0, 1}));
  EXPECT_EQ(t.RollingRadiusDataTable(), DoubleArray({0, 1}, {0, 1}, {0, 1}));
  EXPECT_EQ(t.FEShapeFactorTable(), DoubleArray({0, 1}, {0, 1}));
  // The aligning-torque let raises instead, and changes nothing either.
  EXPECT_EQ(ErrorNumberOf([&] { t.SetAligningTorqueDataTable(fromOne); }), platform::err::kSubscriptOutOfRange);
  EXPECT_EQ(t.AligningTorqueDataTable(), DoubleArray({0, 1}, {0, 1}, {0, 1}));
  // One row beside the ordinate row, the count of a new tyre, so the error came before the counts
  // were touched.
  EXPECT_EQ(t.AligningTorqueCounts().rows, 1);
}
