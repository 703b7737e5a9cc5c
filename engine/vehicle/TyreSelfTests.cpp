// The tyre's self-tests: the three test tyres built from fixed tyre-file texts, the sample tyres of the
// file tests, and the numeric tests of the built-in tyre model's load scaling, friction, combined-force,
// loaded-radius and vertical-force queries.
#include <cmath>
#include <filesystem>
#include <functional>
#include <iterator>
#include <memory>
#include <string>

#include "foundation/MLibDataClass.h"
#include "foundation/UnitsClasses.h"
#include "platform/SafeArray.h"
#include "utilities/CFileStream.h"
#include "vehicle/Tyre.h"

namespace velmora {

namespace {

// Compares the answers of the tyre model with expected values held in tables, and hands three
// sample tyres to the shared serialise test. TestsRun is the entry: it runs the six numeric tests
// in order, then FileTestsRun, and sorts the outcomes into passed and failed. The friction,
// scaling and combined-force tests write a text to the scratch folder and read it into a tyre, so
// they depend on file reading too; the radius and vertical-force tests use a tyre filled through
// its setters. The expected numbers follow from the data below, so changing a cell means working
// out the checks that use it again.
constexpr const char* kCrLf = "\r\n";

// --- the test tyres' texts ----------------------------------------------------------------------

// One row of the three pages: the slip angle and the forces at 1471, 2943 and 4905 N, each cell as
// the text writes it (some with blanks around the number).
struct PageRow {
  const char* slip;
  // Indexed by page, then by load: page[0][2] of the first row is 6453, the force on page 1 at
  // slip -7 and 4905 N.
  const char* page[3][3];
};

// The pages mirror one another: page 3 at a slip angle is the negative of page 1 at the opposite
// angle (page 1 at -7 starts with 2642, page 3 at 7 with -2642), and page 2 mirrors itself. The
// left and right expectations of the camber tests rely on this, so a cell must be changed together
// with its mirror cell. The 29 rows, -7 to 7 in steps of 0.5, must agree with the slip angle count
// that PagedTyreText writes.
constexpr PageRow kPageRows[] = {
    {"-7", {{"2642", "4357", "6453"}, {"3347", "5729", "8416"}, {"3216", "5087", "7472"}}},
    {"-6.5", {{"2607", "4289", "6330"}, {"3312", "5661", "8293"}, {"3175", "5016", "7411"}}},
    {"-6", {{"2539", "4223", "6170"}, {"3244", "5595", "8133"}, {"3122", "4986", "7284"}}},
    {"-5.5", {{"2467", "4134", "5970"}, {"3172", "5506", "7933"}, {"3068", "4957", "7124"}}},
    {"-5", {{"2418", "4062", "5815"}, {"3123", "5434", "7778"}, {"3012", "4942", "7013"}}},
    {"-4.5", {{"2332", "3952", "5668"}, {"3037", "5324", "7631"}, {"2940", "4884", "6926"}}},
    {"-4", {{"2206", "3763", "5403"}, {"2911", "5135", "7366"}, {"2837", "4759", "6835"}}},
    {"-3.5", {{"2031", "3485", "5006"}, {"2736", "4857", "6969"}, {"2733", "4592", "6685"}}},
    {"-3", {{"1836", "3150", "4486"}, {"2541", "4522", "6449"}, {"2603", "4373", "6436"}}},
    {"-2.5", {{"1628", "2756", "3888"}, {"2333", "4128", "5851"}, {"2441", "4112", "6058"}}},
    {"-2", {{"1355", "2254", "3150"}, {"2060", "3626", "5113"}, {"2227", "3792", "5569"}}},
    {"-1.5", {{"1001", "1592", "2162"}, {"1706", "2964", "4125"}, {"1954", "3382", "4948"}}},
    {"-1", {{"553", " 756", " 957"}, {"1258", "2128", "2920"}, {"1628", "2841", "4162"}}},
    {"-0.5", {{"-40", " -296", "-498"}, {"665", "1076", "1465"}, {"1229", "2187", "3168"}}},
    {"0", {{"-705", "-1372", "-1963"}, {"0", "0", "0"}, {"705", "1372", "1963"}}},
    {"0.5 ", {{"-1229", " -2187", " -3168"}, {"-665", "-1076", "-1465"}, {"40", "296", "498"}}},
    {"1", {{" -1628", " -2841", " -4162"}, {"-1258", "-2128", "-2920"}, {"-553", "-756", "-957"}}},
    {"1.5", {{"-1954", " -3382", " -4948"}, {"-1706", "-2964", "-4125"}, {"-1001", "-1592", "-2162"}}},
    {"2", {{" -2227", " -3792", " -5569"}, {"-2060", "-3626", "-5113"}, {"-1355", "-2254", "-3150"}}},
    {"2.5", {{" -2441", " -4112", " -6058"}, {"-2333", "-4128", "-5851"}, {"-1628", "-2756", "-3888"}}},
    {"3", {{" -2603", " -4373", " -6436"}, {"-2541", "-4522", "-6449"}, {"-1836", "-3150", "-4486"}}},
    {"3.5", {{" -2733", " -4592", " -6685"}, {"-2736", "-4857", "-6969"}, {"-2031", "-3485", "-5006"}}},
    {"4", {{" -2837", " -4759", " -6835"}, {"-2911", "-5135", "-7366"}, {"-2206", "-3763", "-5403"}}},
    {"4.5 ", {{"-2940", " -4884", " -6926"}, {"-3037", "-5324", "-7631"}, {"-2332", "-3952", "-5668"}}},
    {"5 ", {{"-3012", " -4942", " -7013"}, {"-3123", "-5434", "-7778"}, {"-2418", "-4062", "-5815"}}},
    {"5.5", {{" -3068", " -4957", " -7124"}, {"-3172", "-5506", "-7933"}, {"-2467", "-4134", "-5970"}}},
    {"6", {{" -3122", " -4986", " -7284"}, {"-3244", "-5595", "-8133"}, {"-2539", "-4223", "-6170"}}},
    {"6.5 ", {{"-3175", " -5016", " -7411"}, {"-3312", "-5661", "-8293"}, {"-2607", "-4289", "-6330"}}},
    {"7", {{" -3216", " -5087", " -7472"}, {"-3347", "-5729", "-8416"}, {"-2642", "-4357", "-6453"}}},
};

// The small text: one curve of nine (slip angle, force) points at the reference load.
std::string SmallTyreText() {
  // Only slip angles from 0 up are given, with positive forces. LateralMuSAETest expects the curve
  // to be mirrored for negative angles and the sign turned: 3000 at 1 here is checked as -3000 at
  // slip 1 and 3000 at slip -1.
  static constexpr int kPoints[9][2] = {{0, 0},     {1, 3000},  {2, 6500},  {3, 9100}, {4, 9800},
                                        {5, 10200}, {6, 10000}, {7, 9800}, {8, 9600}};
  std::string text = std::string("[FILEVERSION]   TYRE DATA 2.0") + kCrLf + "[DESCRIPTION]   test data" + kCrLf;
  for (const char* line : {"[REF LOAD] 6000", "[SHAPE FACTOR] 1", "[LOSS COEFF] -0.25", "[RADIUS] 338", "[K TYRE] 334",
                           "[DATA COUNT] 9"})
    text += std::string(line) + kCrLf;
  // Item keys count from 1 while the array counts from 0, so [ITEM 3] carries 2 and 6500. The
  // number of items must match the [DATA COUNT] line above.
  for (int n = 1; n <= 9; ++n)
    text += "[ITEM " + std::to_string(n) + "]\t" + std::to_string(kPoints[n - 1][0]) + "\t" +
            std::to_string(kPoints[n - 1][1]) + kCrLf;
  return text;
}

// The detailed text (page 1 alone, camber 0) or the camber text (the three pages, cambers -1, 0, 1).
std::string PagedTyreText(bool threePages) {
  std::string text;
  for (const char* line : {"[DESCRIPTION]", "[SHAPE FACTOR] 1", "[LOSS COEFF] -0.22", "[RADIUS] 300", "[K TYRE] 350.3717",
                           "[SLIP RATIO REF] 0", "[SLIP ANGLE DATA COUNT] 29", "[VERTICAL FORCE DATA COUNT] 3"})
    text += std::string(line) + kCrLf;
  text += std::string(threePages ? "[CAMBER DATA COUNT] 3" : "[CAMBER DATA COUNT] 1") + kCrLf;
  static constexpr const char* kCambers[3] = {"-1", "0", "1"};
  for (int page = 0; page < (threePages ? 3 : 1); ++page) {
    text += "[LATERAL FORCE DATA PAGE " + std::to_string(page + 1) + "]" + kCrLf;
    // The page's heading row: its camber, then the three loads that label the columns. The
    // single-page text labels page 1 as camber 0 although the three-page text gives the same
    // forces to camber -1. That leaves a lopsided tyre at camber 0, with -705 N at zero slip and
    // 1471 N load, which makes a mix-up of left and right visible.
    text += std::string(threePages ? kCambers[page] : "0") + "\t1471\t2943\t4905" + kCrLf;
    for (const PageRow& row : kPageRows)
      text += std::string(row.slip) + "\t" + row.page[page][0] + "\t" + row.page[page][1] + "\t" + row.page[page][2] + kCrLf;
  }
  // The version stands last here and first in SmallTyreText, so the two texts cover both
  // placements.
  text += std::string("[DEC SEP]   .") + kCrLf + "[FILEVERSION]   TYRE DATA 2.0" + kCrLf;
  return text;
}

// Writes the text as the test tyre file of the run's scratch folder, reads it into a new refreshed tyre and
// removes the file. Errors of the write and the read pass to the caller.
std::unique_ptr<Tyre> TestingTyreFromText(const MLibDataClass::SelfTestRun& run, const std::string& text,
                                          bool leftSide) {
  // The folder and the name are joined without a separator, so ScratchFolder must end with one.
  // The file name is the same for each call, so calls that share a folder must not overlap.
  const std::string path = run.ScratchFolder() + "FEMaxForce.tst";
  bku::CFileStream stream;
  stream.Initialise("TYRE DATA 2.0", {});
  stream.SetContents(text);
  stream.FileWrite(path, false);
  auto tyre = std::make_unique<Tyre>();
  tyre->DataRead(path);
  tyre->Refresh();
  // Comes after Refresh, as do the later SetSide calls in the tests, which do not refresh again:
  // the side has to take effect on queries by itself.
  if (leftSide) tyre->SetSide(1);
  std::error_code ec;
  // The error_code forms keep a failed removal from throwing, so a tyre that was read is still
  // returned.
  if (std::filesystem::is_regular_file(path, ec)) std::filesystem::remove(path, ec);
  return tyre;
}

// --- the sample tyres of the file tests -----------------------------------------------------------

constexpr double kSampleSlips[4] = {-8.33, -7.5, -6.67, -5.83};
constexpr double kSampleLoads[2] = {1000.8, 1997.2};
constexpr double kSampleCambers[3] = {-1, 0, 1};
// Indexed by camber, then load, then slip angle: kSampleForces[0][0][1] is 2210.7, for camber -1,
// load 1000.8 and slip -7.5.
constexpr double kSampleForces[3][2][4] = {
    {{2170.7, 2210.7, 2255.2, 2304.1}, {4239.1, 4319.2, 4403.7, 4497.1}},
    {{2240, 2278, 2319, 2359}, {4361, 4434, 4513, 4592}},
    {{2322, 2355, 2387, 2415}, {4507, 4571, 4635, 4691}},
};
constexpr double kShapeLoads[2] = {1000, 2000};
// One row for each load, one column for each camber: 0.95 belongs to load 1000 and camber 1.
constexpr double kShapeFactors[2][3] = {{0.98, 0.97, 0.95}, {1, 0.99, 0.98}};

// The shape-factor table with its loads divided by `loadDivisor`, handed over in `forceUnits`, read back
// and handed over again; the shape factor then does not come from the fixed value.
void SetSampleShapeFactors(Tyre& tyre, double loadDivisor, int32_t forceUnits) {
  // Row 0 holds the cambers and column 0 the loads, so the factors start at (1, 1). The bounds
  // include both ends, giving 3 by 4 cells; cell (0, 0) has no meaning here and is not set.
  platform::DoubleArray table(platform::Bounds{0, 2}, platform::Bounds{0, 3});
  for (int32_t c = 1; c <= 3; ++c) table(0, c) = kSampleCambers[c - 1];
  for (int32_t r = 1; r <= 2; ++r) {
    table(r, 0) = kShapeLoads[r - 1] / loadDivisor;
    for (int32_t c = 1; c <= 3; ++c) table(r, c) = kShapeFactors[r - 1][c - 1];
  }
  tyre.SetFEShapeFactorTable(table, forceUnits);
  // Passing the table through its getter and back brings the unit conversion in both directions
  // into the sample: an error in either one would show up in the stored data.
  tyre.SetFEShapeFactorTable(tyre.FEShapeFactorTable(forceUnits), forceUnits);
  tyre.SetIsFixedFEShapeFactor(false);
}

// The lateral-force table with its loads and forces divided by `forceDivisor`, handed over in
// `forceUnits`, read back and handed over again.
void SetSampleLateralForces(Tyre& tyre, double forceDivisor, int32_t forceUnits) {
  platform::DoubleArray table(platform::Bounds{0, 4}, platform::Bounds{0, 2}, platform::Bounds{0, 3});
  for (int32_t p = 1; p <= 3; ++p) {
    // The corner cell of each page carries its camber; row 0 holds the loads and column 0 the slip
    // angles, repeated on each page.
    table(0, 0, p) = kSampleCambers[p - 1];
    for (int32_t c = 1; c <= 2; ++c) table(0, c, p) = kSampleLoads[c - 1] / forceDivisor;
    for (int32_t r = 1; r <= 4; ++r) {
      table(r, 0, p) = kSampleSlips[r - 1];
      // The table runs slip, load, page while kSampleForces runs page, load, slip, so the indices
      // are reversed. Only loads and forces are divided; angles and cambers are the same in both
      // unit systems.
      for (int32_t c = 1; c <= 2; ++c) table(r, c, p) = kSampleForces[p - 1][c - 1][r - 1] / forceDivisor;
    }
  }
  tyre.SetLateralForceDataTable(table, forceUnits);
  tyre.SetLateralForceDataTable(tyre.LateralForceDataTable(forceUnits), forceUnits);
}

// Tyre A's coefficients, with the rolling radius and spring rate in the units given.
void SetSampleCoefficients(Tyre& tyre, double radius, int32_t radiusUnits, double springRate, int32_t springRateUnits) {
  tyre.SetDescription("sample data file");
  tyre.SetFELossCoefficient(-0.22);
  tyre.SetFEShapeFactorFixed(1);
  tyre.SetRollingRadius(radius, radiusUnits);
  tyre.SetRollingResistanceCoeff(0.01);
  tyre.SetSlipAngleModifier(1);
  tyre.SetSlipRatioFixed(0.02);
  tyre.SetSpringRate(springRate, springRateUnits);
}

// --- the numeric tests ----------------------------------------------------------------------------

// Whether a result lies within the tolerance of the expected value (a difference equal to it passes).
bool Near(double value, double expected, double tolerance) { return std::fabs(value - expected) <= tolerance; }

bool FEScaleFactorTest(const MLibDataClass::SelfTestRun& run) {
  const std::unique_ptr<Tyre> tyre = Tyre::CreateTestingTyreCamber(run);
  // Within the tyre's loads, 1471 to 4905 N, the factor is 1. Outside them it is the load over the
  // nearest end, raised to the loss coefficient -0.22: 735.5 is half of 1471 and gives 0.5^-0.22 =
  // 1.1647, and 9810 is twice 4905 and gives 2^-0.22 = 0.8586. Load 0, where that power has no
  // finite value, must give 0.
  const struct {
    double load, expected, tolerance;
  } checks[] = {{0, 0, 0.1}, {735.5, 1.165, 0.001}, {1471, 1, 0.001}, {3500, 1, 0.001}, {4905, 1, 0.001}, {9810, 0.858, 0.001}};
  for (const auto& c : checks)
    if (!Near(tyre->FEScaleFactor(c.load), c.expected, c.tolerance)) return false;
  return true;
}

bool LateralMuMaxSAETest(const MLibDataClass::SelfTestRun& run) {
  const std::unique_ptr<Tyre> tyre = Tyre::CreateTestingTyreCamber(run);
  // The tyre arrives set to side 1. Side 2 uses the table as written, so the expected peaks can be
  // read straight from the pages.
  tyre->SetSide(2);
  // Coefficient checks (load 0 and 1) compare the coefficient, the others the coefficient x load.
  const struct {
    // Between two loads the coefficient is interpolated, not the force. At 1472 N it lies just
    // under 2642 / 1471, and times the load gives 2643.5; interpolating the forces 2642 and 4357
    // would give 2643.2 and miss the tolerance. Cambers beyond the pages take the outermost page,
    // so 2 answers as 1, and -0.5 gives the mean of two pages: (2642 + 3347) / 2 = 2994.5.
    double load, camber;
    bool byLoad;
    double negative, positive;
  } checks[] = {
      {0, -1, false, 0, 0},
      {1, -1, false, 8.9, -10.9},
      {1471, -1, true, 2642, -3216},
      {1471 / 2.0, -1, true, 1321 * 1.1647, -1608 * 1.1647},
      {1470, -1, true, 2640.6, -3214.3},
      {1472, -1, true, 2643.5, -3217.8},
      {4905, -1, true, 6453, -7472},
      {9810, -1, true, 11080.57536, -12830.32064},
      {1471, 1, true, 3216, -2642},
      {1471, 2, true, 3216, -2642},
      {1471, -0.5, true, 2994.5, -3281.5},
  };
  // A negative direction asks for the peak at negative slip angles, where the force is positive,
  // and a positive direction for the negative peak: 2642 and -3216 on page 1 at 1471 N.
  for (const double direction : {-1.0, 1.0})
    for (const auto& c : checks) {
      const double mu = tyre->LateralMuMaxSAE(c.load, direction, c.camber);
      const double value = c.byLoad ? mu * c.load : mu;
      if (!Near(value, direction < 0 ? c.negative : c.positive, 0.1)) return false;
    }
  return true;
}

// Runs every check of a table on side 1, then on side 2, each part with its own tyre.
bool BothSides(const MLibDataClass::SelfTestRun& run,
               const std::function<std::unique_ptr<Tyre>(const MLibDataClass::SelfTestRun&)>& make,
               const std::function<bool(const Tyre&, int32_t)>& checks) {
  // One tyre serves both sides, so a query must not leave anything behind that changes a later
  // answer. The first failing check ends the run.
  const std::unique_ptr<Tyre> tyre = make(run);
  for (const int32_t side : {1, 2}) {
    tyre->SetSide(side);
    if (!checks(*tyre, side)) return false;
  }
  return true;
}

bool LateralMuSAETest(const MLibDataClass::SelfTestRun& run) {
  struct Check {
    double slip, load, camber, left, right;
  };
  // Force checks: coefficient x load within 0.1.
  const auto forces = [](const Check* first, const Check* last) {
    // The lambda keeps only the two pointers, so the check tables must outlive it; that is why
    // they are static.
    return [first, last](const Tyre& tyre, int32_t side) {
      for (const Check* c = first; c != last; ++c)
        if (!Near(tyre.LateralMuSAE(c->slip, c->load, c->camber) * c->load, side == 1 ? c->left : c->right, 0.1))
          return false;
      return true;
    };
  };
  // The curve is held at its ends, so slip 9 answers as 8. Away from the reference load the force
  // goes with the load and with the load ratio to the power -0.25: at 12000 N, 3000 x 2 x 2^-0.25
  // is about 5045.4.
  static constexpr Check kSmall[] = {{0, 6000, 0, 0, 0},         {-1, 6000, 0, 3000, 3000},       {1, 6000, 0, -3000, -3000},
                                     {8, 6000, 0, -9600, -9600}, {9, 6000, 0, -9600, -9600},      {-10, 6000, 0, 9600, 9600},
                                     {1, 12000, 0, -5045.3, -5045.3}, {1, 3000, 0, -1783.8, -1783.8}, {7.5, 6000, 0, -9700, -9700},
                                     {1, 0, 0, 0, 0}};
  // The right side reads the table as written; the left side takes the negative of the force at
  // the opposite slip angle. At slip 1 and 1471 N the right gives -1628, while the left turns the
  // 553 at slip -1 into -553.
  static constexpr Check kDetailed[] = {{0, 1471, 0, 705, -705},     {-1, 1471, 0, 1628, 553},       {1, 1471, 0, -553, -1628},
                                        {1, 0, 0, 0, 0},             {1, 735, 0, -321.9, -947.6},    {1, 4905, 0, -957, -4162},
                                        {1, 9810, 0, -1643.2, -7146.7}};
  static constexpr Check kCamber[] = {{0, 1471, 0, 0, 0},           {-1, 1471, 0, 1258, 1258},      {1, 1471, 0, -1258, -1258},
                                      {1, 0, 0, 0, 0},              {1, 735, 0, -732.29, -732.29},  {1, 4905, 0, -2920, -2920},
                                      {1, 9810, 0, -5014.02, -5014.02}, {1, 1471, -1, -553, -1628}, {1, 1471, -2, -553, -1628},
                                      {1, 1471, 1, -1628, -553},    {1, 1471, 2, -1628, -553},      {1, 1471, -0.5, -905.5, -1443}};
  // Part A begins with the exact zero coefficient at no load.
  const auto small = [&](const Tyre& tyre, int32_t side) {
    // The force checks multiply by the load, so at load 0 they cannot tell one finite coefficient
    // from another. This compares the coefficient itself, and without a tolerance.
    return tyre.LateralMuSAE(0, 0, 0) == 0 && forces(std::begin(kSmall), std::end(kSmall))(tyre, side);
  };
  return BothSides(run, Tyre::CreateTestingTyre, small) &&
         BothSides(run, Tyre::CreateTestingTyreDetailed, forces(std::begin(kDetailed), std::end(kDetailed))) &&
         BothSides(run, Tyre::CreateTestingTyreCamber, forces(std::begin(kCamber), std::end(kCamber)));
}

bool LongitudinalForceMaxCombinedTest(const MLibDataClass::SelfTestRun& run) {
  struct Check {
    double load, lateral;
    bool exact;
    double left, right;
  };
  const auto checks = [](const Check* first, const Check* last) {
    return [first, last](const Tyre& tyre, int32_t side) {
      for (const Check* c = first; c != last; ++c) {
        ETyreStatus status = eTyreStatusOk;
        const double value = tyre.LongitudinalForceMaxCombined(c->load, 0, c->lateral, status);
        const double expected = side == 1 ? c->left : c->right;
        if (c->exact ? value != expected : !Near(value, expected, 0.1)) return false;
      }
      return true;
    };
  };
  // The lateral and longitudinal forces share a circle whose radius is the peak lateral force,
  // here 10200. At 7212.489, which is 10200 / sqrt(2), the same amount is left lengthwise. A
  // lateral force outside the circle, such as 11000, answers -1.
  static constexpr Check kSmall[] = {
      {0, 0, true, 0, 0}, {6000, 0, true, 10200, 10200}, {6000, 7212.489, false, 7212.489, 7212.489}, {6000, 11000, false, -1, -1}};
  // With unequal peaks the circle moves off centre. On the right at 1471 N they are 2642 and
  // -3216, so the radius is 2929 and the centre -287; with no lateral force sqrt(2929^2 - 287^2) =
  // 2914.905 remains. The left side has its centre at 287. On the rim the answer is 0, one newton
  // inside it 76.535 and one newton outside it -1.
  static constexpr Check kDetailed[] = {{0, 0, true, 0, 0},          {1471, 0, false, 2914.905, 2914.905},
                                        {1471, -287, false, 2872.2, 2929}, {1471, -3216, false, -1, 0},
                                        {1471, -3215, false, -1, 76.535},  {1471, -3217, false, -1, -1},
                                        {1471, 2642, false, 1741.56, 0},   {1471, 2641, false, 1742.9, 76.535},
                                        {1471, 2643, false, 1740.2, -1}};
  return BothSides(run, Tyre::CreateTestingTyre, checks(std::begin(kSmall), std::end(kSmall))) &&
         BothSides(run, Tyre::CreateTestingTyreDetailed, checks(std::begin(kDetailed), std::end(kDetailed)));
}

bool LoadedRadiusTest(const MLibDataClass::SelfTestRun&) {
  const std::unique_ptr<Tyre> tyre = Tyre::CreateSampleTyreLoadedRadius();
  platform::DoubleArray extra;
  // Values between table entries are interpolated and values outside are held at the nearest entry
  // on all three axes. At speed 75 and load 1000 the answer lies midway between 327 and 329, and
  // load 3000 answers as 2000 with 320.
  const struct {
    double speed, load, camber, expected;
  } checks[] = {{0, -1000, -1, 330}, {0, 0, -1, 330},     {0, 500, -1, 327.5},  {0, 2000, -1, 320},  {0, 3000, -1, 320},
                {0, 1000, -2, 325},  {0, 1000, -1, 325},  {0, 1000, 0.5, 326.5}, {0, 1000, 1, 327},   {0, 1000, 2, 327},
                {-100, 1000, 0, 326}, {0, 1000, 0, 326},  {50, 1000, 0, 327},   {75, 1000, 0, 328},  {100, 1000, 0, 329},
                {200, 1000, 0, 329}, {200, 5000, 10, 328}, {-500, -2000, -10, 330}};
  for (const auto& c : checks)
    if (!Near(tyre->LoadedRadius(c.speed, c.load, c.camber, extra), c.expected, 0.001)) return false;
  return true;
}

bool TyreForceTest(const MLibDataClass::SelfTestRun&) {
  const std::unique_ptr<Tyre> tyre = Tyre::CreateSampleTyreLoadedRadius();
  platform::DoubleArray extra;
  // The deflection is measured from the radius at zero load, and no deflection or a negative one
  // gives 0. Unlike the radius, the force carries on past the last load: 15 mm at 5 mm per 1000 N
  // gives 3000. Between speeds the forces are interpolated, not the radii: at 75 the result is the
  // mean of 1250 and 2500, which is 1875, where interpolated radii would give about 1667.
  const struct {
    double speed, deflection, camber, expected;
  } checks[] = {{0, -10, -1, 0},   {0, 0, -1, 0},     {0, 2.5, -1, 500},   {0, 10, -1, 2000},  {0, 15, -1, 3000},
                {0, 5, -2, 1000},  {0, 5, -1, 1000},  {0, 5, 0.5, 1000},   {0, 5, 1, 1000},    {0, 5, 2, 1000},
                {-100, 5, 0, 1000}, {0, 5, 0, 1000},  {50, 5, 0, 1250},    {75, 5, 0, 1875},   {100, 5, 0, 2500},
                {150, 5, 0, 2500}, {200, 20, 10, 10000}, {-500, -5, -10, 0}};
  for (const auto& c : checks)
    if (!Near(tyre->TyreForce(c.speed, c.deflection, c.camber, extra), c.expected, 0.001)) return false;
  return true;
}

}  // namespace

// --- test tyres ---------------------------------------------------------------------------------

std::unique_ptr<Tyre> Tyre::CreateTestingTyre(const MLibDataClass::SelfTestRun& run) {
  return TestingTyreFromText(run, SmallTyreText(), false);
}

std::unique_ptr<Tyre> Tyre::CreateTestingTyreDetailed(const MLibDataClass::SelfTestRun& run) {
  return TestingTyreFromText(run, PagedTyreText(false), true);
}

std::unique_ptr<Tyre> Tyre::CreateTestingTyreCamber(const MLibDataClass::SelfTestRun& run) {
  return TestingTyreFromText(run, PagedTyreText(true), true);
}

// --- sample tyres -------------------------------------------------------------------------------

std::unique_ptr<Tyre> Tyre::CreateSampleTyre() {
  auto tyre = std::make_unique<Tyre>();
  SetSampleShapeFactors(*tyre, 1, eUCForce_N);
  SetSampleLateralForces(*tyre, 1, eUCForce_N);
  SetSampleCoefficients(*tyre, 329.3, eUCDisplacement_mm, 301.3, eUCSpringRate_N_per_mm);
  return tyre;
}

std::unique_ptr<Tyre> Tyre::CreateSampleTyreImperial() {
  auto tyre = std::make_unique<Tyre>();
  // The two tables' loads are divided by slightly different factors, as the imperial data were made.
  SetSampleShapeFactors(*tyre, 4.448221615, eUCForce_lb);
  SetSampleLateralForces(*tyre, 4.448222, eUCForce_lb);
  // The same radius and spring rate as in CreateSampleTyre, converted: 329.3 mm is about 12.96 in
  // and 301.3 N/mm about 1720.5 lb/in. FileTestsRun pairs both samples with one file, so they must
  // go on describing the same tyre.
  SetSampleCoefficients(*tyre, 329.3 / 25.4, eUCDisplacement_in, 25.4 / 4.448222 * 301.3, eUCSpringRate_lb_per_in);
  return tyre;
}

std::unique_ptr<Tyre> Tyre::CreateSampleTyreLoadedRadius() {
  std::unique_ptr<Tyre> tyre = CreateSampleTyre();
  // Both tables and the coefficients are set again after this call, so the sample does not rely on
  // what Initialise leaves of them.
  tyre->Initialise();
  SetSampleShapeFactors(*tyre, 1, eUCForce_N);
  SetSampleLateralForces(*tyre, 1, eUCForce_N);
  static constexpr double kSpeeds[3] = {0, 50, 100};
  static constexpr double kLoads[3] = {0, 1000, 2000};
  // Indexed by camber, then speed, then load. Each camber step adds 1 mm throughout, so camber
  // changes the loaded radius but not the force for a given deflection, as TyreForceTest expects.
  static constexpr double kRadii[3][3][3] = {
      {{330, 325, 320}, {330, 326, 322}, {330, 328, 326}},
      {{331, 326, 321}, {331, 327, 323}, {331, 329, 327}},
      {{332, 327, 322}, {332, 328, 324}, {332, 330, 328}},
  };
  platform::DoubleArray table(platform::Bounds{0, 3}, platform::Bounds{0, 3}, platform::Bounds{0, 3});
  for (int32_t p = 1; p <= 3; ++p) {
    table(0, 0, p) = kSampleCambers[p - 1];
    for (int32_t c = 1; c <= 3; ++c) table(0, c, p) = kLoads[c - 1];
    for (int32_t r = 1; r <= 3; ++r) {
      table(r, 0, p) = kSpeeds[r - 1];
      for (int32_t c = 1; c <= 3; ++c) table(r, c, p) = kRadii[p - 1][r - 1][c - 1];
    }
  }
  tyre->SetLoadedRadiusDataTable(table, eUCForce_N, eUCSpeed_m_per_s, eUCDisplacement_mm);
  tyre->SetLoadedRadiusDataTable(tyre->LoadedRadiusDataTable(eUCForce_N, eUCSpeed_m_per_s, eUCDisplacement_mm),
                                 eUCForce_N, eUCSpeed_m_per_s, eUCDisplacement_mm);
  // The vertical force then comes from the radius table: 5 mm at speed 0 gives 1000 N, where the
  // fixed rate of 301.3 N/mm set below would give 1506.5.
  tyre->SetIsFixedSpringRate(false);
  SetSampleCoefficients(*tyre, 330, eUCDisplacement_mm, 301.3, eUCSpringRate_N_per_mm);
  // Last, once the tables and coefficients are in place.
  tyre->Refresh();
  return tyre;
}

// --- the entry ----------------------------------------------------------------------------------

void Tyre::FileTestsRun(const MLibDataClass::SelfTestRun& run, bku::TestList& failed, bku::TestList& passed) {
  // One object is passed to all three serialise tests.
  Tyre copy;
  const struct {
    const char* file;
    std::unique_ptr<Tyre> (*sample)();
  } tests[] = {{"tyre.td1", &Tyre::CreateSampleTyre},
               {"tyre.td1", &Tyre::CreateSampleTyreImperial},
               {"tyre2.td1", &Tyre::CreateSampleTyreLoadedRadius}};
  for (const auto& t : tests) {
    try {
      // The sample is built inside the try, so a setter that throws counts against this test
      // alone. The temporary pointer lives until the call returns, which keeps the sample alive
      // while it is used.
      MLibDataClass::SelfTestSerialise(run, t.file, failed, passed, *t.sample(), copy);
    } catch (...) {
      // A sample that cannot be built fails its test; the next one still runs.
      run.FileError(std::string("SelfTest_Serialise_") + t.file, failed);
    }
  }
}

void Tyre::TestsRun(const MLibDataClass::SelfTestRun& run, bku::TestList& failed, bku::TestList& passed) const {
  // The names are what the passed and failed lists report. A new numeric test needs only its
  // function and a row here; the tests run in this order.
  const struct {
    const char* name;
    bool (*test)(const MLibDataClass::SelfTestRun&);
  } tests[] = {{"Tyre.SelfTest_LateralMuSAE", &LateralMuSAETest},
               {"Tyre.SelfTest_LongitudinalForceMaxCombined", &LongitudinalForceMaxCombinedTest},
               {"Tyre.SelfTest_FEScaleFactor", &FEScaleFactorTest},
               {"Tyre.SelfTest_LateralMuMaxSAE", &LateralMuMaxSAETest},
               {"Tyre.SelfTest_LoadedRadius", &LoadedRadiusTest},
               {"Tyre.SelfTest_TyreForce", &TyreForceTest}};
  for (const auto& t : tests) {
    try {
      // A test that returns false is listed as failed here and noted with a message; one that
      // throws skips both lines and is filed by the handler instead.
      const bool ok = t.test(run);
      (ok ? passed : failed).push_back(t.name);
      if (!ok) run.NoteFailure(t.name, "a value of the built-in tyre model is not the one expected");
    } catch (...) {
      // A test that raises (its tyre cannot be built) has failed; the next one still runs.
      run.FileError(t.name, failed);
    }
  }
  // Runs after the loop whatever its results were, since failures and exceptions of the numeric
  // tests do not leave it.
  FileTestsRun(run, failed, passed);
}

}  // namespace velmora
