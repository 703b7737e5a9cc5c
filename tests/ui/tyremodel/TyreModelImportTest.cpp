// The tyre-model import without windows: the point rule of a range, the two checks with their problem
// lines, and the three tables built over the ranges in the user's units.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "editors/tyremodel/TyreModelImport.h"
#include "foundation/UnitsClasses.h"
#include "foundation/UnitsConverter.h"
#include "platform/Error.h"

namespace {

using namespace velmoraui::tyremodel;
using Lines = std::vector<std::string>;

// A range that runs upward gets From, the points one step apart after it, and To itself as the
// last point, so To counts even when the step does not land on it. Results below zero are codes
// for a range that cannot be counted.
TEST(PointCount, CountsAndCodes) {
  struct Case {
    double from, to, step;
    int32_t count;
  };
  // From 0 to 1 by 0.3 gives 0, 0.3, 0.6, 0.9 and 1, five points. By 0.33 the third step would end
  // at 0.99, so close to To that To takes its place and four remain. From above To is -1 whatever
  // the step's sign; otherwise a negative step is -2, and a zero step is -3 unless From equals To,
  // which is one point. The limit is inclusive: 0 to 99999 by 1 is exactly 100000 points. The span
  // of -1e308 to 1e308 is itself beyond a double and must still end in the code.
  const Case cases[] = {
      {-10, 10, 1, 21},  {0, 1, 0.3, 5},       {0, 1, 0.33, 4},   {0, 0.3, 0.1, 4},  {-1, 1, 5, 2},
      {0, 0, 0, 1},      {2, 2, 1, 1},         {5, 1, 1, -1},     {5, 1, -1, -1},    {0, 1, -1, -2},
      {0, 1, 0, -3},     {0, 1, 1e-9, kRangeTooMany},             {-1e308, 1e308, 1, kRangeTooMany},
      {0, 100000 - 1, 1, 100000},                                 {0, 100000, 1, kRangeTooMany},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PointCount(c.from, c.to, c.step), c.count) << c.from << " to " << c.to << " step " << c.step;
}

// The index counts from 1, as the tables do, whose index 0 holds the headings.
TEST(PointValue, FirstIsFromAndLastIsTo) {
  EXPECT_EQ(PointValue(1, 0, 0.3, 0.1, 4), 0.0);
  EXPECT_EQ(PointValue(3, 0, 0.3, 0.1, 4), 0.2);
  // Three steps of 0.1 add up to 0.30000000000000004 in doubles, so the exact comparison holds
  // only if the last point is To itself and not From plus the steps.
  EXPECT_EQ(PointValue(4, 0, 0.3, 0.1, 4), 0.3);
  // Here the last point replaces 0.99, which makes the final interval 0.34 and not 0.33.
  EXPECT_EQ(PointValue(4, 0, 1, 0.33, 4), 1.0);
  EXPECT_EQ(PointValue(3, 0, 1, 0.33, 4), 0.66);
  EXPECT_EQ(PointValue(21, -10, 10, 1, 21), 10.0);
  // An index outside 1 to count is held to the nearer end of the range.
  EXPECT_EQ(PointValue(0, -10, 10, 1, 21), -10.0);
  EXPECT_EQ(PointValue(99, -10, 10, 1, 21), 10.0);
}

// Unreadable text and numbers too large for a double both become 0, so the range and model checks
// can find them with their tests for zero. What was typed is lost at this point, which is why
// CheckModelValues names non-finite numbers separately.
TEST(ReadValue, TextThatIsNoFiniteNumberIsZero) {
  EXPECT_EQ(ReadValue("1.5"), 1.5);
  EXPECT_EQ(ReadValue("-2e3"), -2000);
  for (const char* text : {"", "abc", "1e309", "-1e309", "1,2,3"}) EXPECT_EQ(ReadValue(text), 0.0) << text;
}

// The order slip, load, camber is the one CheckValueRanges expects, and each text triple is From,
// To, step. The defaults give five loads and the single camber angle 0, so a test that names only
// the slip range gets one slip-by-load layer.
std::array<RangeTexts, 3> Ranges(RangeTexts slip, RangeTexts load = {"1000", "5000", "1000"},
                                 RangeTexts camber = {"0", "0", "0"}) {
  return {slip, load, camber};
}

// For each range the From/To problem comes before the step problem, in the order slip, load,
// camber. Problems of the counts and of the table size show up where those basic rules hold.
TEST(CheckValueRanges, ProblemLinesInOrder) {
  struct Case {
    const char* what;
    std::array<RangeTexts, 3> ranges;
    Lines problems;
  };
  // In the case with everything wrong, the load's To and step are no numbers and read as 0, so
  // they fail the same rules as typed zeros. Camber is the looser range: From may equal To and the
  // step may be 0, but 0 to 3 with step 0 has no valid count and is refused for that. In the size
  // case no range is too long by itself: 10001 slip angles, 1000 loads and 2 cambers make 20002000
  // values, above the limit of 4000000.
  const Case cases[] = {
      {"valid", Ranges({"-10", "10", "1"}), {}},
      {"slip not through zero", Ranges({"0", "10", "1"}), {"* Slip angle must run from negative to positive angle"}},
      {"slip step 0: the count problems wait", Ranges({"-10", "10", "0"}), {"* Slip angle step must be > 0"}},
      {"load From equal To", Ranges({"-10", "10", "1"}, {"3000", "3000", "100"}),
       {"* Normal load must be > 0 and increasing"}},
      {"everything wrong",
       Ranges({"5", "-5", "-1"}, {"0", "letters", ""}, {"2", "1", "-1"}),
       {"* Slip angle must run from negative to positive angle", "* Slip angle step must be > 0",
        "* Normal load must be > 0 and increasing", "* Normal load step must be > 0",
        "* Camber angle 'To' must be >= 'From'", "* Camber angle step must be >= 0"}},
      {"a wide step still gives two slip angles", Ranges({"-1", "1", "5"}), {}},
      {"camber from equal to with a step", Ranges({"-1", "1", "1"}, {"1000", "5000", "1000"}, {"2", "2", "1"}), {}},
      {"camber range without a step", Ranges({"-1", "1", "1"}, {"1000", "5000", "1000"}, {"0", "3", "0"}),
       {"* Must be >= 1 camber angles"}},
      {"tiny slip step", Ranges({"-10", "10", "1e-9"}), {"* Must be <= 100000 slip angles"}},
      {"huge load range", Ranges({"-1", "1", "1"}, {"1", "1e308", "1"}), {"* Must be <= 100000 normal loads"}},
      {"tables too big", Ranges({"-50", "50", "0.01"}, {"1", "1000", "1"}, {"0", "1", "1"}),
       {"* Tables must hold <= 4000000 values"}},
      {"1e309 step reads as 0", Ranges({"-10", "10", "1e309"}), {"* Slip angle step must be > 0"}},
  };
  for (const Case& c : cases) {
    TyreModelImport import;
    CheckMessage message;
    // The result and the list must agree: true exactly when no problem was added.
    EXPECT_EQ(import.CheckValueRanges(c.ranges, message), c.problems.empty()) << c.what;
    EXPECT_EQ(message.problems, c.problems) << c.what;
  }
}

// A slip range that starts at 0 is refused, yet its 11 points are counted and kept, as are the 3
// loads and 5 cambers. A stored count is therefore no sign that the check passed.
TEST(CheckValueRanges, CountsAreStoredEvenWhenTheCheckFails) {
  TyreModelImport import;
  CheckMessage message;
  EXPECT_FALSE(import.CheckValueRanges(Ranges({"0", "10", "1"}, {"1000", "3000", "1000"}, {"-2", "2", "1"}), message));
  EXPECT_EQ(import.Range(eRangeSlip).count, 11);
  EXPECT_EQ(import.Range(eRangeLoad).count, 3);
  EXPECT_EQ(import.Range(eRangeCamber).count, 5);
  // The text is the heading, an empty line and then one line for each problem, with CRLF endings,
  // the last line included.
  EXPECT_EQ(message.Text(),
            "Input value ranges are invalid:\r\n\r\n* Slip angle must run from negative to positive angle\r\n");
}

using Values = std::map<std::string, std::string>;

/// A version's four tables from named values; every other cell empty.
TyreModelImport::TableTexts Tables(int32_t version, const Values& values) {
  TyreModelImport::TableTexts tables;
  for (int32_t t = 0; t < kCoefTableCount; ++t)
    for (Coef c : TableRows(version, t)) {
      // The lookup goes from the version's rows to the names, so a value whose name has no row in
      // this version never reaches the check. The case of pKy6 set to nan under eMF52 depends on
      // that.
      const auto it = values.find(std::string(CoefName(c)));
      tables[static_cast<std::size_t>(t)].push_back(it == values.end() ? std::string() : it->second);
    }
  return tables;
}

/// Basics with every scaling factor 1 (as Clear Tables leaves them) and a lateral set.
Values Usable() {
  Values v;
  // This needs the scaling factors to stand in one unbroken run of Coef from LFz0 to Lgaz. A
  // coefficient inserted between them would also be set to 1 here.
  for (int32_t i = static_cast<int32_t>(Coef::LFz0); i <= static_cast<int32_t>(Coef::Lgaz); ++i)
    v[std::string(CoefName(static_cast<Coef>(i)))] = "1";
  v["Fz0"] = "4000";
  v["pCy1"] = "1.3";
  v["pDy1"] = "1";
  v["pKy1"] = "-20";
  v["pKy2"] = "2";
  v["pKy4"] = "2";  // offered by the 6.x versions only
  return v;
}

// The set is taken by value, so the changes go into a copy. A name already present is overwritten
// and a new one is added.
Values With(Values v, const Values& changes) {
  for (const auto& [k, x] : changes) v[k] = x;
  return v;
}

TEST(CheckModelValues, ProblemLinesInOrder) {
  struct Case {
    const char* what;
    bool chosen;
    int32_t version;
    Values values;
    Lines problems;
  };
  const Values none;
  // A table counts as not defined when all its cells read as 0. The case of zeros and letters
  // works under eMF52 because the pKy4 of 2 that Usable sets has no row there; in a 6.x version
  // that cell would be a non-zero lateral value. LEx and LEy must lie above 0 and up to 1
  // inclusive, hence the pair 1 and 1.0001. Non-finite numbers are reported after the other
  // problems, so an Fz0 of 1e309 gets two lines: one for the 0 it reads as and one for the text
  // itself.
  const Case cases[] = {
      {"no model, empty tables", false, eMF50, none,
       {"* No model chosen", "* Basics & scaling not defined", "* Lateral coefficients not defined"}},
      {"usable", true, eMF52, Usable(), {}},
      {"lateral of zeros and letters", true, eMF52,
       With(Usable(), {{"pCy1", "0"}, {"pDy1", "abc"}, {"pKy1", ""}, {"pKy2", "0.0"}}),
       {"* Lateral coefficients not defined"}},
      {"LEx 1 passes", true, eMF60, With(Usable(), {{"LEx", "1"}}), {}},
      {"LEx above 1", true, eMF60, With(Usable(), {{"LEx", "1.0001"}}), {"* LEx must be > 0 and <= 1"}},
      {"LEy 0", true, eMF60, With(Usable(), {{"LEy", "0"}}), {"* LEy must be > 0 and <= 1"}},
      {"every basic check", true, eMF61,
       With(Usable(), {{"Fz0", ""}, {"LFz0", "0"}, {"LCx", "0"}, {"Lmux", "0"}, {"LEx", "-1"}, {"LKx", "x"},
                       {"LCy", "0"}, {"Lmuy", "0"}, {"LEy", "2"}, {"LKy", "0"}}),
       {"* Fz0 must not be 0", "* LFz0 must not be 0", "* LCx must not be 0", "* Lmux must not be 0",
        "* LEx must be > 0 and <= 1", "* LKx must not be 0", "* LCy must not be 0", "* Lmuy must not be 0",
        "* LEy must be > 0 and <= 1", "* LKy must not be 0"}},
      {"Fz0 beyond a double reads as 0 and is named", true, eMF52, With(Usable(), {{"Fz0", "1e309"}}),
       {"* Fz0 must not be 0", "* Fz0 must be a finite number, not \"1e309\""}},
      {"numbers no double holds, last and in row order", true, eMF52,
       With(Usable(), {{"pDy2", "nan"}, {"LHx", "-inf"}, {"qBz1", "1e400"}, {"R0", "0.3"}}),
       {"* LHx must be a finite number, not \"-inf\"", "* pDy2 must be a finite number, not \"nan\"",
        "* qBz1 must be a finite number, not \"1e400\""}},
      {"a coefficient the version does not offer is not read", true, eMF52, With(Usable(), {{"pKy6", "nan"}}), {}},
      {"aligning without R0", true, eMF52, With(Usable(), {{"qBz1", "10"}}),
       {"* R0 must not be 0 for aligning torque calculation"}},
      {"aligning table empty: R0 0 passes", true, eMF52, Usable(), {}},
      {"6.1 pressure terms need P0 with an aligning table", true, eMF61,
       With(Usable(), {{"R0", "0.3"}, {"qBz1", "10"}, {"ppz1", "0.1"}}),
       {"* P0 must not be 0 when any of ppx*, ppy*, ppz* are non-zero"}},
      // Without aligning data the lateral pressure terms would be dropped silently: they are checked too.
      {"6.1 lateral pressure terms need P0", true, eMF61, With(Usable(), {{"ppy1", "0.2"}}),
       {"* P0 must not be 0 when any of ppx*, ppy*, ppz* are non-zero"}},
      {"6.1 longitudinal pressure terms need P0", true, eMF61, With(Usable(), {{"pDx1", "1"}, {"ppx3", "0.2"}}),
       {"* P0 must not be 0 when any of ppx*, ppy*, ppz* are non-zero"}},
      {"6.1 without pressure terms passes without P0", true, eMF61, With(Usable(), {{"R0", "0.3"}, {"qBz1", "10"}}),
       {}},
      {"6.1 with P0 passes", true, eMF61, With(Usable(), {{"Pi0", "2e5"}, {"Pi", "2.2e5"}, {"ppy1", "0.2"}}), {}},
  };
  for (const Case& c : cases) {
    TyreModelImport import;
    CheckMessage message;
    EXPECT_EQ(import.CheckModelValues(c.chosen, c.version, Tables(c.version, c.values), message), c.problems.empty())
        << c.what;
    EXPECT_EQ(message.problems, c.problems) << c.what;
  }
}

// The same import is checked twice, because a value left from the first check could only show up
// in the second.
TEST(CheckModelValues, AnEmptyTableKeepsNothingOfAnEarlierCheck) {
  TyreModelImport import;
  CheckMessage message;
  ASSERT_TRUE(import.CheckModelValues(
      true, eMF61, Tables(eMF61, With(Usable(), {{"Pi0", "2e5"}, {"pDx1", "1"}, {"ppx1", "0.3"}})), message));
  EXPECT_TRUE(import.LongitudinalGiven());
  EXPECT_EQ(import.Coefficients()[Coef::ppx1], 0.3);
  // The longitudinal table emptied and no nominal pressure: no pressure term is left.
  EXPECT_TRUE(import.CheckModelValues(true, eMF61, Tables(eMF61, Usable()), message)) << message.Text();
  EXPECT_FALSE(import.LongitudinalGiven());
  EXPECT_EQ(import.Coefficients()[Coef::ppx1], 0.0);
  // A check that passes still sets the heading, so a text that is not empty does not mean failure;
  // the result or the problem list tells.
  EXPECT_EQ(message.Text(), "Model values are invalid:\r\n\r\n");
}

TEST(CheckModelValues, GivenFlagsAndScaledNominalLoad) {
  TyreModelImport import;
  CheckMessage message;
  ASSERT_TRUE(import.CheckModelValues(true, eMF52, Tables(eMF52, With(Usable(), {{"LFz0", "1.25"}, {"pDx1", "0"},
                                                                                {"qBz1", "abc"}})),
                                      message));
  // A table is given by the values it reads as, not by the presence of text: a typed 0 and the
  // letters abc leave both tables not given.
  EXPECT_FALSE(import.LongitudinalGiven());
  EXPECT_FALSE(import.AligningGiven());
  // The nominal load times its scaling factor: 4000 * 1.25.
  EXPECT_EQ(import.Fz0Scaled(), 5000.0);
  // One non-zero cell anywhere in a table is enough to make it given, here pVx2 and a negative
  // qHz4. R0 has to come along, since an aligning table that is given requires it.
  ASSERT_TRUE(import.CheckModelValues(
      true, eMF52, Tables(eMF52, With(Usable(), {{"R0", "0.3"}, {"pVx2", "0.01"}, {"qHz4", "-1"}})), message));
  EXPECT_TRUE(import.LongitudinalGiven());
  EXPECT_TRUE(import.AligningGiven());
}

TEST(CheckModelValues, NumbersNoFiniteDoubleHolds) {
  struct Case {
    std::string text;
    bool nonFinite;
  };
  // The size of the exponent does not decide: 0.000001e310 is 1e304 and fits, while a 1 with 400
  // zeros has no exponent and does not. Numbers too small for a double, such as 1e-400, are not
  // reported, and neither is text that is no number, which is simply read as 0.
  const Case cases[] = {
      {"1e309", true},  {"-1e400", true}, {" 1E+309 ", true}, {"nan", true},  {"NaN", true},   {"inf", true},
      {"-Infinity", true}, {"1e308", false}, {"-1.7e308", false}, {"1e-400", false}, {"0.0000001e-400", false},
      {"0.000001e310", false}, {"abc", false}, {"", false},      {"1,5", false}, {"12x", false},
      {"1" + std::string(400, '0'), true},
  };
  for (const Case& c : cases) EXPECT_EQ(TyreModelImport::IsNonFiniteNumber(c.text), c.nonFinite) << c.text;
  // With a comma as decimal separator, 1,5e309 is a number and too large, whereas under the
  // separator used above 1,5 was just text.
  testing_support::DecimalSeparatorScope comma(',');
  EXPECT_TRUE(TyreModelImport::IsNonFiniteNumber("1,5e309"));
  EXPECT_FALSE(TyreModelImport::IsNonFiniteNumber("1,5e3"));
}

/// An import checked with a lateral, longitudinal and aligning set over the given ranges.
TyreModelImport Checked(const std::array<RangeTexts, 3>& ranges, const Values& values, int32_t version = eMF61) {
  // Both checks have to run before BuildTables: one stores the points of the ranges, the other the
  // coefficients and which tables are given. A failed check is reported as a test failure, but the
  // import is returned all the same.
  TyreModelImport import;
  CheckMessage message;
  EXPECT_TRUE(import.CheckValueRanges(ranges, message)) << message.Text();
  EXPECT_TRUE(import.CheckModelValues(true, version, Tables(version, values), message)) << message.Text();
  return import;
}

// The non-zero pDx1 makes the shape factor table given, and qBz1 together with R0 the aligning
// torque table, so BuildTables fills all three tables.
Values Full() {
  return With(Usable(), {{"R0", "0.3"}, {"pDx1", "1.1"}, {"pDx2", "-0.05"}, {"qBz1", "10"}, {"qCz1", "1.2"},
                         {"qDz1", "0.1"}, {"qDz6", "0.01"}, {"pHy1", "0.003"}, {"pVy1", "0.03"}, {"pDy2", "-0.1"}});
}

// Index 0 of each dimension is kept for headings and the results start at 1. Five slip angles,
// three loads and three cambers therefore give upper bounds of 5, 3 and 3.
TEST(BuildTables, LayoutHeadersAndValues) {
  velmora::UnitsConverter units;
  TyreModelImport import = Checked(Ranges({"-4", "4", "2"}, {"1000", "3000", "1000"}, {"-2", "2", "2"}), Full());
  import.BuildTables(eSignISO, units);
  ASSERT_TRUE(import.GotShapeFactor());
  ASSERT_TRUE(import.GotAligningTorque());
  const platform::DoubleArray& fy = import.LateralForceTable();
  const platform::DoubleArray& mz = import.AligningTorqueTable();
  const platform::DoubleArray& sf = import.ShapeFactorTable();
  ASSERT_EQ(fy.Rank(), 3);
  EXPECT_EQ(fy.UBound(1), 5);
  EXPECT_EQ(fy.UBound(2), 3);
  EXPECT_EQ(fy.UBound(3), 3);
  EXPECT_EQ(sf.UBound(1), 3);
  EXPECT_EQ(sf.UBound(2), 3);
  const MagicFormula model = import.Model(eSignISO);
  // The leading 0 in each array is a filler, so that the table's own indices can be used to look
  // up the point.
  const double slips[] = {0, -4, -2, 0, 2, 4}, loads[] = {0, 1000, 2000, 3000}, cambers[] = {0, -2, 0, 2};
  for (int32_t k = 0; k <= 3; ++k)
    for (int32_t j = 0; j <= 3; ++j)
      for (int32_t i = 0; i <= 5; ++i) {
        double expectFy = 0, expectMz = 0;
        // Layer 0 holds nothing but zeros. Every later layer carries its camber angle in the
        // corner (0, 0), the slip angles along the first index and the loads along the second.
        if (k >= 1) {
          if (i >= 1 && j >= 1) {
            expectFy = model.CalcFy(loads[j], cambers[k], slips[i]);
            expectMz = model.CalcMz(loads[j], cambers[k], slips[i]);
          } else if (j == 0 && i == 0) {
            expectFy = expectMz = cambers[k];
          } else if (j == 0) {
            expectFy = expectMz = slips[i];
          } else {
            expectFy = expectMz = loads[j];
          }
        }
        // The comparison is exact on purpose: with this converter the table must hold just what
        // the model returns for the same point, with no rounding by a unit conversion.
        EXPECT_EQ(fy(i, j, k), expectFy) << i << "," << j << "," << k;
        EXPECT_EQ(mz(i, j, k), expectMz) << i << "," << j << "," << k;
      }
  EXPECT_EQ(sf(0, 0), 0.0);
  for (int32_t j = 1; j <= 3; ++j) EXPECT_EQ(sf(j, 0), loads[j]);
  for (int32_t k = 1; k <= 3; ++k) EXPECT_EQ(sf(0, k), cambers[k]);
  // This table has no slip dimension: the load is the first index and the camber the second, so
  // (2, 3) is 2000 N at 2 degrees.
  EXPECT_EQ(sf(2, 3), model.CalcShapeFactor(2000, 2));
  // Physics: opposite slip angles push the tyre opposite ways, and the force grows with the load.
  EXPECT_LT(fy(5, 3, 2) * fy(1, 3, 2), 0.0);
  EXPECT_GT(std::fabs(fy(5, 3, 2)), std::fabs(fy(5, 1, 2)));
}

// The loads are typed in the display unit, and the tables return headings, forces and torques in
// it. The equations must still see newtons, or converting the results back would not give the
// values of the first import.
TEST(BuildTables, DisplayUnitsGiveTheSameForcesInNewtons) {
  velmora::UnitsConverter newtons, pounds;
  pounds.SetUnits(velmora::eUCForce, velmora::eUCForce_lb);
  pounds.SetUnits(velmora::eUCTorque, velmora::eUCTorque_lb_ft);
  TyreModelImport a = Checked(Ranges({"-4", "4", "4"}, {"1000", "3000", "1000"}), Full());
  a.BuildTables(eSignISO, newtons);
  // The same loads typed in pounds.
  const double lb = pounds.CExtVal(1000, velmora::eUCForce, velmora::eUCForce_lb);
  // std::to_string keeps six decimals, so 1000 N goes in as about 224.808943 lb and not as the
  // exact value. That is why the forces below are compared within a relative 1e-6.
  TyreModelImport b = Checked(Ranges({"-4", "4", "4"}, {std::to_string(lb), std::to_string(3 * lb),
                                                        std::to_string(lb)}), Full());
  b.BuildTables(eSignISO, pounds);
  ASSERT_EQ(b.LateralForceTable().UBound(2), 3);
  for (int32_t j = 1; j <= 3; ++j) {
    // The heading is compared with the load as it was typed, rounding included, not with the
    // unrounded one.
    EXPECT_NEAR(b.LateralForceTable()(0, j, 1), std::stod(std::to_string(j * lb)), 1e-9 * lb);
    const double fyN = pounds.CIntVal(b.LateralForceTable()(3, j, 1), velmora::eUCForce, velmora::eUCForce_lb);
    EXPECT_NEAR(fyN, a.LateralForceTable()(3, j, 1), 1e-6 * std::fabs(a.LateralForceTable()(3, j, 1)));
    const double mzNm = pounds.CIntVal(b.AligningTorqueTable()(3, j, 1), velmora::eUCTorque, velmora::eUCTorque_lb_ft);
    EXPECT_NEAR(mzNm, a.AligningTorqueTable()(3, j, 1), 1e-6 * std::fabs(a.AligningTorqueTable()(3, j, 1)));
  }
}

// A table that is not given keeps its number of dimensions and shrinks to one element, so element
// 0 can still be read. The Got flags tell such a placeholder from a real result.
TEST(BuildTables, TablesNotGivenAreSingleZeros) {
  velmora::UnitsConverter units;
  TyreModelImport import = Checked(Ranges({"-4", "4", "4"}), Usable(), eMF52);
  import.BuildTables(eSignSAE, units);
  EXPECT_FALSE(import.GotShapeFactor());
  EXPECT_FALSE(import.GotAligningTorque());
  EXPECT_EQ(import.ShapeFactorTable().Rank(), 2);
  EXPECT_EQ(import.ShapeFactorTable().size(), 1u);
  EXPECT_EQ(import.ShapeFactorTable()(0, 0), 0.0);
  EXPECT_EQ(import.AligningTorqueTable().Rank(), 3);
  EXPECT_EQ(import.AligningTorqueTable().size(), 1u);
  EXPECT_EQ(import.LateralForceTable().UBound(1), 3);
}

TEST(BuildTables, AnArithmeticFaultStopsTheBuild) {
  velmora::UnitsConverter units;
  // A pCy1 of 0 passes CheckModelValues because other lateral cells are not 0. The fault appears
  // only in the evaluation, where By divides by the product of the shape factor and the peak
  // force.
  TyreModelImport import = Checked(Ranges({"-4", "4", "4"}), With(Full(), {{"pCy1", "0"}, {"pEy1", "0.1"}}));
  try {
    import.BuildTables(eSignISO, units);
    FAIL() << "no error";
  } catch (const platform::Error& e) {
    EXPECT_EQ(e.Number(), platform::err::kDivisionByZero);
    // The quantity, the coefficients it takes and the point it stopped at.
    const std::string& d = e.Description();
    EXPECT_EQ(d.rfind("Division by zero working out the lateral stiffness factor By, which takes ", 0), 0u) << d;
    EXPECT_NE(d.find("pCy1 = 0, "), std::string::npos) << d;
    EXPECT_EQ(d.substr(d.size() - std::string(" at slip angle -4 deg, normal load 1000 N, camber angle 0 deg").size()),
              " at slip angle -4 deg, normal load 1000 N, camber angle 0 deg");
  }
  // The lateral table was started; the others were not reached and are the single zeros of before.
  EXPECT_EQ(import.LateralForceTable().UBound(1), 3);
  EXPECT_EQ(import.AligningTorqueTable().size(), 1u);
  // The points not reached, and the one that failed, must not leave an infinity or a NaN behind.
  for (double v : import.LateralForceTable()) EXPECT_TRUE(std::isfinite(v));
}

TEST(CheckAtRanges, NamesTheCoefficientThatMakesAnEvaluationFailAndWhere) {
  velmora::UnitsConverter units;
  struct Case {
    const char* what;
    Values values;
    std::array<RangeTexts, 3> ranges;
    int32_t convention;
    Lines problems;
  };
  // The point named when an evaluation fails at the start of all three ranges.
  const std::string first = " at slip angle -4 deg, normal load 1000 N, camber angle 0 deg";
  // With pDy1 at 1e305, 1000 N gives 1e308, which fits, and 2000 N would already overflow; the
  // expected line names 5000 N, so the ends of the load range are tried before the loads between
  // them. Inner loads are tried too: with pDy1 0 and pDy2 1 the peak force vanishes only at 4000
  // N, the middle of 2000, 4000 and 6000, while 2000, 4500 and 7000 miss it. LKy and pKy1 at 1e200
  // fit alone but multiply to 1e400, so both are named, in table order.
  const Case cases[] = {
      {"usable", Full(), Ranges({"-4", "4", "4"}), eSignISO, {}},
      {"a zero that divides", With(Usable(), {{"pCy1", "0"}}), Ranges({"-4", "4", "4"}), eSignISO,
       {"* pCy1 = 0 makes the lateral stiffness factor By divide by zero" + first}},
      {"an empty cell", With(Usable(), {{"pCy1", ""}}), Ranges({"-4", "4", "4"}), eSignISO,
       {"* pCy1 (an empty cell, read as 0) makes the lateral stiffness factor By divide by zero" + first}},
      {"a size that overflows at the largest load", With(Usable(), {{"pDy1", "1e305"}}), Ranges({"-4", "4", "4"}),
       eSignISO, {"* pDy1 = 1E+305 makes the peak lateral force Dy overflow at slip angle -4 deg, normal load 5000 N, "
                  "camber angle 0 deg"}},
      {"two that overflow together", With(Usable(), {{"pKy1", "1e200"}, {"LKy", "1e200"}}), Ranges({"-4", "4", "4"}),
       eSignISO, {"* LKy = 1E+200, pKy1 = 1E+200 make the cornering stiffness Kya overflow" + first}},
      // The peak force is 0 only at the nominal load, where dfz is 0: a point of the range, so it is tried.
      {"the nominal load", With(Usable(), {{"pDy1", "0"}, {"pDy2", "1"}}), Ranges({"-4", "4", "4"}, {"2000", "6000", "2000"}),
       eSignISO,
       {"* pDy1 = 0 makes the lateral stiffness factor By divide by zero at slip angle -4 deg, normal load 4000 N, "
        "camber angle 0 deg"}},
      {"a range without the nominal load", With(Usable(), {{"pDy1", "0"}, {"pDy2", "1"}}),
       Ranges({"-4", "4", "4"}, {"2000", "7000", "2500"}), eSignISO, {}},
      {"the aligning torque when its table is given", With(Full(), {{"qDz1", "1e308"}}), Ranges({"-4", "4", "4"}),
       eSignSAE, {"* qDz1 = 1E+308 makes the peak pneumatic trail Dt overflow" + first}},
      {"the shape factor when the longitudinal table is given", With(Full(), {{"pDx1", "1e305"}}),
       Ranges({"-4", "4", "4"}), eSignISO,
       {"* pDx1 = 1E+305 makes the peak longitudinal force Dx overflow at normal load 5000 N, camber angle 0 deg"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TyreModelImport import;
    CheckMessage message;
    ASSERT_TRUE(import.CheckValueRanges(c.ranges, message));
    // The values have to pass this check first, which shows that CheckAtRanges finds problems that
    // the tests of single cells let through.
    ASSERT_TRUE(import.CheckModelValues(true, eMF52, Tables(eMF52, c.values), message)) << message.Text();
    EXPECT_EQ(import.CheckAtRanges(c.convention, units, message), c.problems.empty());
    EXPECT_EQ(message.heading, kModelHeading);
    EXPECT_EQ(message.problems, c.problems);
    // What passes the check builds.
    if (c.problems.empty()) {
      EXPECT_NO_THROW(import.BuildTables(c.convention, units));
    }
  }
  // Nothing to try before the ranges were checked.
  TyreModelImport unchecked;
  CheckMessage message;
  // True here means only that no point was tried, so the result says something about the
  // coefficients only after both other checks have run.
  EXPECT_TRUE(unchecked.CheckAtRanges(eSignISO, units, message));
}

TEST(BuildTables, GotFlagsFollowTheLatestRangeCheck) {
  velmora::UnitsConverter units;
  TyreModelImport import = Checked(Ranges({"-4", "4", "4"}), Full());
  import.BuildTables(eSignISO, units);
  ASSERT_TRUE(import.GotAligningTorque());
  CheckMessage message;
  EXPECT_TRUE(import.CheckValueRanges(Ranges({"-4", "4", "2"}), message));
  // The built table has 3 slip angles and the new range 5, so it no longer fits the ranges and
  // must not be offered as a result.
  EXPECT_FALSE(import.GotAligningTorque());
  EXPECT_TRUE(import.GotShapeFactor());  // over loads and cambers only
  // The slip step is back at its first value, but the loads are now different, and the shape
  // factor table depends on them.
  EXPECT_TRUE(import.CheckValueRanges(Ranges({"-4", "4", "4"}, {"1000", "2000", "500"}), message));
  EXPECT_FALSE(import.GotShapeFactor());
}

}  // namespace
