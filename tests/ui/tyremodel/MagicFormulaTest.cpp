// The pure-slip Magic Formula of the tyre-model import against reference values that mf_reference.py
// works out from the published equations, and its checked arithmetic; the coefficient rows of each
// version and their fixed values.
#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "AllocationCounter.h"
#include "editors/tyremodel/MagicFormula.h"
#include "editors/tyremodel/TyreModelImport.h"
#include "platform/Error.h"
#include "platform/NumberText.h"

namespace {

using namespace velmoraui::tyremodel;

struct RefPoint {
  double load, camber, slip;
  std::string fy, mz, sf;  // a number's text, or "error"
};
struct RefCase {
  std::string name;
  int32_t version = 0;
  int32_t convention = eSignISO;
  std::map<std::string, std::string> coefs;
  std::vector<RefPoint> points;
};

std::vector<RefCase> ReadReference() {
  std::ifstream in(VELMORA_MF_REFERENCE);
  std::vector<RefCase> cases;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream s(line);
    std::string kind;
    s >> kind;
    if (kind == "case") {
      RefCase c;
      std::string convention;
      s >> c.name >> c.version >> convention;
      c.convention = convention == "SAE" ? eSignSAE : eSignISO;
      cases.push_back(c);
    } else if (kind == "coef") {
      std::string name, value;
      s >> name >> value;
      cases.back().coefs[name] = value;
    } else if (kind == "point") {
      RefPoint p;
      s >> p.load >> p.camber >> p.slip >> p.fy >> p.mz >> p.sf;
      cases.back().points.push_back(p);
    }
  }
  return cases;
}

/// The value cells of a version's four tables from named values (names it lacks: empty cells).
TyreModelImport::TableTexts Tables(int32_t version, const std::map<std::string, std::string>& values) {
  TyreModelImport::TableTexts tables;
  for (int32_t t = 0; t < kCoefTableCount; ++t)
    for (Coef c : TableRows(version, t)) {
      const auto it = values.find(std::string(CoefName(c)));
      tables[static_cast<std::size_t>(t)].push_back(it == values.end() ? std::string() : it->second);
    }
  return tables;
}

void ExpectNear(const std::string& expected, double actual, const std::string& what) {
  const double e = std::stod(expected);
  if (e == 0.0) {
    EXPECT_EQ(actual, 0.0) << what;
    return;
  }
  EXPECT_LE(std::fabs(actual - e), 1e-9 * std::fabs(e)) << what << ": expected " << expected << ", got " << actual;
}

template <class F>
void ExpectValue(const std::string& expected, F&& f, const std::string& what) {
  if (expected == "error") {
    try {
      const double v = f();
      ADD_FAILURE() << what << ": expected an error, got " << v;
    } catch (const platform::Error& e) {
      EXPECT_TRUE(e.Number() == platform::err::kDivisionByZero || e.Number() == platform::err::kOverflow) << what;
    }
    return;
  }
  double v = 0;
  try {
    v = f();
  } catch (const platform::Error& e) {
    ADD_FAILURE() << what << ": error " << e.Number() << " " << e.Description();
    return;
  }
  ExpectNear(expected, v, what);
}

TEST(MagicFormulaReference, EveryCaseMatchesTheReferenceScript) {
  const std::vector<RefCase> cases = ReadReference();
  ASSERT_GE(cases.size(), 25u) << "reference file " << VELMORA_MF_REFERENCE;
  int errors = 0, zeros = 0;
  for (const RefCase& c : cases) {
    TyreModelImport import;
    CheckMessage message;
    // The coefficients go in as the dialog's cells; a set the check refuses (a pressure set without Pi0) is
    // read all the same, which is what the equations see.
    import.CheckModelValues(true, c.version, Tables(c.version, c.coefs), message);
    const MagicFormula model = import.Model(c.convention);
    for (const RefPoint& p : c.points) {
      const std::string at = c.name + " at " + std::to_string(p.load) + " N, " + std::to_string(p.camber) +
                             " deg camber, " + std::to_string(p.slip) + " deg slip";
      ExpectValue(p.fy, [&] { return model.CalcFy(p.load, p.camber, p.slip); }, "Fy " + at);
      ExpectValue(p.mz, [&] { return model.CalcMz(p.load, p.camber, p.slip); }, "Mz " + at);
      ExpectValue(p.sf, [&] { return model.CalcShapeFactor(p.load, p.camber); }, "shape factor " + at);
      errors += (p.fy == "error") + (p.mz == "error");
      zeros += p.fy != "error" && std::stod(p.fy) == 0.0;
    }
  }
  // The file covers the failures and the exactly-zero force it was written for.
  EXPECT_GT(errors, 0);
  EXPECT_GT(zeros, 0);
}

TEST(MagicFormulaReference, TheRealTyreBehavesLikeATyre) {
  // The published 185/80 R14 set: friction near 1, a pneumatic trail of centimetres, opposite slip angles
  // opposite forces, and at small slip an aligning torque of the lateral force's sign under these factors.
  for (const RefCase& c : ReadReference()) {
    if (c.name != "chrono_185_80R14_v1_ISO") continue;
    TyreModelImport import;
    CheckMessage message;
    ASSERT_TRUE(import.CheckModelValues(true, c.version, Tables(c.version, c.coefs), message)) << message.Text();
    const MagicFormula m = import.Model(c.convention);
    const double fz = 4000;
    const double peak = std::fabs(m.CalcFy(fz, 0, 12)) / fz;
    EXPECT_GT(peak, 0.7);
    EXPECT_LT(peak, 1.2);
    const double fy = m.CalcFy(fz, 0, 2), mz = m.CalcMz(fz, 0, 2);
    EXPECT_LT(fy * m.CalcFy(fz, 0, -2), 0.0);
    EXPECT_GT(std::fabs(mz / fy), 0.01);
    EXPECT_LT(std::fabs(mz / fy), 0.1);
    EXPECT_GT(fy * mz, 0.0);
    return;
  }
  FAIL() << "no case of the real tyre";
}

TEST(MagicFormula, DegToRadUsesTheModelsPi) {
  EXPECT_EQ(DegToRad(180.0), 3.141592654);
  EXPECT_GT(DegToRad(180.0) - 3.14159265358979323846, 3e-10);
  EXPECT_EQ(DegToRad(0.0), 0.0);
}

TEST(MagicFormula, SignFactorsOfTheTwoConventions) {
  const SignFactors iso = SignFactorsOf(eSignISO), sae = SignFactorsOf(eSignSAE);
  EXPECT_EQ((std::vector<double>{iso.fz, iso.alpha, iso.fy, iso.mz}), (std::vector<double>{1, -1, -1, 1}));
  EXPECT_EQ((std::vector<double>{sae.fz, sae.alpha, sae.fy, sae.mz}), (std::vector<double>{-1, 1, 1, -1}));
}

/// A small set whose every step is hand-checkable: Cy 1, Dy = Fz, By = Kya / Fz, no shifts, no curvature.
CoefficientSet PlainSet() {
  CoefficientSet c;
  for (int32_t i = 0; i < kCoefCount; ++i) c.values[static_cast<std::size_t>(i)] = FixedValue(static_cast<Coef>(i));
  c[Coef::Fz0] = 4000;
  c[Coef::LFz0] = 1;
  for (Coef s : {Coef::LCy, Coef::Lmuy, Coef::LEy, Coef::LKy, Coef::LHy, Coef::LVy}) c[s] = 1;
  c[Coef::pCy1] = 1;
  c[Coef::pDy1] = 1;
  c[Coef::pKy1] = 10;
  c[Coef::pKy2] = 1;
  return c;
}

TEST(MagicFormula, HandCalculatedLateralForce) {
  // Fz = Fz0: Kya = 10 * 4000 * sin(2 * atan(1)) = 40000 N/rad; By = 10; Fy0 = Fz * sin(atan(By * alpha)).
  const MagicFormula iso(eMF52, PlainSet(), 4000, SignFactorsOf(eSignISO));
  const double alpha = -DegToRad(2.0);  // the ISO slip sign
  EXPECT_NEAR(iso.CalcFy(4000, 0, 2.0), -4000 * std::sin(std::atan(10 * alpha)), 1e-9);
  EXPECT_EQ(iso.CalcFy(4000, 0, 0.0), 0.0);
  // The peak is the load: far beyond the peak slip the force approaches Fz.
  EXPECT_NEAR(std::fabs(iso.CalcFy(4000, 0, 89.0)), 4000, 20);
}

TEST(MagicFormula, PressureTermsActOnlyIn61WithANominalPressure) {
  CoefficientSet c = PlainSet();
  c[Coef::Pi0] = 2e5;
  c[Coef::Pi] = 2.5e5;
  c[Coef::ppy1] = 0.4;
  c[Coef::ppy3] = -0.2;
  CoefficientSet none = c;
  none[Coef::ppy1] = 0;
  none[Coef::ppy3] = 0;
  const SignFactors s = SignFactorsOf(eSignISO);
  EXPECT_NE(MagicFormula(eMF61, c, 4000, s).CalcFy(3000, 1, 3), MagicFormula(eMF61, none, 4000, s).CalcFy(3000, 1, 3));
  EXPECT_EQ(MagicFormula(eMF60, c, 4000, s).CalcFy(3000, 1, 3), MagicFormula(eMF60, none, 4000, s).CalcFy(3000, 1, 3));
  CoefficientSet noNominal = c;
  noNominal[Coef::Pi0] = 0;
  none[Coef::Pi0] = 0;
  EXPECT_EQ(MagicFormula(eMF61, noNominal, 4000, s).CalcFy(3000, 1, 3),
            MagicFormula(eMF61, none, 4000, s).CalcFy(3000, 1, 3));
}

TEST(MagicFormula, ArithmeticFaultsRaiseAndNothingInfiniteComesOut) {
  const SignFactors s = SignFactorsOf(eSignISO);
  struct Case {
    const char* what;
    Coef coef;
    double value;
    double load;
    int32_t number;
    Quantity quantity;
    std::string description;  ///< how the error's description begins
  };
  const Case cases[] = {
      {"Cy 0: By divides by zero", Coef::pCy1, 0, 3000, platform::err::kDivisionByZero, Quantity::By,
       "Division by zero working out the lateral stiffness factor By, which takes "},
      {"pKy2 0: the load ratio divides by zero", Coef::pKy2, 0, 3000, platform::err::kDivisionByZero, Quantity::Kya,
       "Division by zero working out the cornering stiffness Kya, which takes "},
      {"a huge load overflows the peak force", Coef::pDy2, 1, 1e308, platform::err::kOverflow, Quantity::Dy,
       "Overflow working out the peak lateral force Dy, which takes "},
      {"a huge coefficient overflows", Coef::pKy1, 1e306, 3000, platform::err::kOverflow, Quantity::Kya,
       "Overflow working out the cornering stiffness Kya, which takes "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CoefficientSet set = PlainSet();
    set[c.coef] = c.value;
    const MagicFormula model(eMF52, set, 4000, s);
    try {
      const double v = model.CalcFy(c.load, 1, 3);
      ADD_FAILURE() << "gave " << v;
    } catch (const platform::Error& e) {
      EXPECT_EQ(e.Number(), c.number);
      EXPECT_EQ(FailedQuantity(e), c.quantity) << e.Source();
      EXPECT_EQ(e.Description().rfind(c.description, 0), 0u) << e.Description();
      // The coefficient that made it fail is among those named, with its value.
      EXPECT_NE(e.Description().find(std::string(CoefName(c.coef)) + " = " + platform::NumberText(c.value)),
                std::string::npos)
          << e.Description();
    }
  }
  // An error that is none of the equations' names no quantity.
  EXPECT_EQ(FailedQuantity(platform::Error(6, "TyreModelImport.BuildTables", "Overflow")), std::nullopt);
  // A zero nominal load is a division by zero, not a NaN.
  EXPECT_THROW(MagicFormula(eMF61, PlainSet(), 0, s).CalcShapeFactor(3000, 0), platform::Error);
}

TEST(MagicFormula, EachQuantityTakesTheCoefficientsItsVersionOffers) {
  const auto has = [](Quantity q, int32_t version, Coef c) {
    const std::vector<Coef> list = QuantityCoefficients(q, version);
    return std::find(list.begin(), list.end(), c) != list.end();
  };
  // The lateral stiffness factor takes the shape factor's, the peak force's and the stiffness's coefficients.
  for (Coef c : {Coef::pCy1, Coef::LCy, Coef::pDy1, Coef::Lmuy, Coef::pKy1, Coef::pKy2, Coef::LKy, Coef::Fz0})
    EXPECT_TRUE(has(Quantity::By, eMF52, c)) << CoefName(c);
  EXPECT_FALSE(has(Quantity::By, eMF52, Coef::pEy1));
  // Only what the version offers: the pressures in 6.1 alone, pKy4 in the 6.x versions.
  EXPECT_FALSE(has(Quantity::Dy, eMF52, Coef::Pi0));
  EXPECT_TRUE(has(Quantity::Dy, eMF61, Coef::Pi0));
  EXPECT_FALSE(has(Quantity::Kya, eMF52, Coef::pKy4));
  EXPECT_TRUE(has(Quantity::Kya, eMF60, Coef::pKy4));
  // The 6.x horizontal shift is worked out through the camber stiffness, the 5.x one through pHy3.
  EXPECT_TRUE(has(Quantity::SHy, eMF60, Coef::pKy6));
  EXPECT_FALSE(has(Quantity::SHy, eMF60, Coef::pHy3));
  EXPECT_TRUE(has(Quantity::SHy, eMF52, Coef::pHy3));
  // In table order, each once.
  const std::vector<Coef> mz = QuantityCoefficients(Quantity::Mz, eMF61);
  EXPECT_TRUE(std::is_sorted(mz.begin(), mz.end()));
  EXPECT_EQ(std::adjacent_find(mz.begin(), mz.end()), mz.end());
  for (int32_t q = 0; q < static_cast<int32_t>(Quantity::Count); ++q) {
    EXPECT_FALSE(QuantitySymbol(static_cast<Quantity>(q)).empty());
    EXPECT_FALSE(QuantityName(static_cast<Quantity>(q)).empty());
  }
}

TEST(MagicFormula, ShapeFactorIsZeroForNoLateralPeak) {
  CoefficientSet c = PlainSet();
  c[Coef::Lmux] = 1;
  c[Coef::pDx1] = 1.2;
  EXPECT_NEAR(MagicFormula(eMF52, c, 4000, SignFactorsOf(eSignISO)).CalcShapeFactor(3000, 2), 1.2, 1e-12);
  c[Coef::pDy1] = 0;
  EXPECT_EQ(MagicFormula(eMF52, c, 4000, SignFactorsOf(eSignISO)).CalcShapeFactor(3000, 2), 0.0);
  // Under SAE the load is negated: the ratio of the two peaks stays positive.
  c[Coef::pDy1] = 1;
  EXPECT_GT(MagicFormula(eMF52, c, 4000, SignFactorsOf(eSignSAE)).CalcShapeFactor(3000, 2), 0.0);
}

TEST(MagicFormula, AnEvaluationAllocatesNothing) {
  CoefficientSet c = PlainSet();
  c[Coef::R0] = 0.3;
  c[Coef::qBz1] = 10;
  c[Coef::qCz1] = 1.2;
  c[Coef::qDz1] = 0.1;
  c[Coef::pDx1] = 1;
  const MagicFormula model(eMF61, c, 4000, SignFactorsOf(eSignISO));
  double sum = 0;
  const std::size_t before = allocation_counter::Count();
  for (int i = -10; i <= 10; ++i) sum += model.CalcFy(3000, 1, i) + model.CalcMz(3000, 1, i) + model.CalcShapeFactor(3000, i);
  EXPECT_EQ(allocation_counter::Count(), before);
  EXPECT_TRUE(std::isfinite(sum));
}

TEST(CoefficientRows, RowCountsAndPositionsOfEachVersion) {
  const int32_t counts[4][4] = {{19, 18, 14, 25}, {20, 18, 15, 25}, {19, 23, 15, 27}, {21, 28, 19, 29}};
  for (int32_t v = 0; v < 4; ++v)
    for (int32_t t = 0; t < 4; ++t)
      EXPECT_EQ(static_cast<int32_t>(TableRows(v, t).size()), counts[v][t]) << "version " << v << " table " << t;
  struct Row {
    int32_t version, table, row;
    const char* name;
  };
  const Row rows[] = {
      {0, 0, 2, "LFz0"},  {0, 0, 18, "Lgaz"}, {1, 0, 9, "Lgax"},  {1, 0, 19, "Lgaz"}, {2, 0, 13, "LKyC"},
      {2, 0, 18, "LMr"},  {3, 0, 2, "Pi0"},   {3, 0, 3, "Pi"},    {3, 0, 4, "LFz0"},  {3, 0, 20, "LMr"},
      {0, 1, 8, "pKy1"},  {0, 1, 17, "pVy4"}, {2, 1, 8, "pEy5"},  {2, 1, 12, "pKy4"}, {3, 1, 27, "ppy5"},
      {0, 2, 3, "pEx1"},  {1, 2, 3, "pDx3"},  {3, 2, 18, "ppx4"}, {0, 3, 16, "qEz1"}, {2, 3, 16, "qDz10"},
      {3, 3, 28, "ppz2"}, {1, 3, 24, "qHz4"},
  };
  for (const Row& r : rows)
    EXPECT_EQ(CoefName(TableRows(r.version, r.table)[static_cast<std::size_t>(r.row)]), r.name)
        << "version " << r.version << " table " << r.table << " row " << r.row;
  EXPECT_TRUE(TableRows(4, 0).empty());
  EXPECT_TRUE(TableRows(0, 4).empty());
}

TEST(CoefficientRows, FixedValuesOfWhatAVersionLacks) {
  // A full 5.0/5.1 set read through the check.
  std::map<std::string, std::string> values;
  for (int32_t i = 0; i < kCoefCount; ++i) values[std::string(CoefName(static_cast<Coef>(i)))] = "0.5";
  TyreModelImport import;
  CheckMessage message;
  EXPECT_TRUE(import.CheckModelValues(true, eMF50, Tables(eMF50, values), message)) << message.Text();
  const CoefficientSet& c = import.Coefficients();
  EXPECT_EQ(c[Coef::pKy4], 2);
  EXPECT_EQ(c[Coef::Lgax], 1);
  EXPECT_EQ(c[Coef::LKyC], 1);
  EXPECT_EQ(c[Coef::LKzC], 1);
  EXPECT_EQ(c[Coef::pDx3], 0);
  EXPECT_EQ(c[Coef::Pi0], 0);
  EXPECT_EQ(c[Coef::Pi], 0);
  EXPECT_EQ(c[Coef::qDz10], 0);
  EXPECT_EQ(c[Coef::Lgay], 0.5);
  EXPECT_EQ(import.Fz0Scaled(), 0.25);
  ASSERT_TRUE(import.CheckModelValues(true, eMF60, Tables(eMF60, values), message));
  EXPECT_EQ(import.Coefficients()[Coef::Lgay], 1);
  EXPECT_EQ(import.Coefficients()[Coef::Lgaz], 1);
  EXPECT_EQ(import.Coefficients()[Coef::pKy4], 0.5);
  EXPECT_EQ(import.Coefficients()[Coef::ppy1], 0);
}

}  // namespace
