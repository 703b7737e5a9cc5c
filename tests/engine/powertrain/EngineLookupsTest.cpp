// The engine's lookups: mapped torque and the throttle for a torque at held ends and between
// ordinates, map and page selection, the air-density and ram-air factor, fuel flow and fuel used,
// and that no lookup answers an infinite or undefined number.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <memory>
#include <new>

#include "AllocationCounter.h"
#include "TestSupport.h"
#include "foundation/EngineErrors.h"
#include "platform/Error.h"
#include "powertrain/Engine.h"

using platform::Bounds;
using platform::DoubleArray;
using testing_support::ErrorNumberOf;
using testing_support::RaisedBy;
using velmora::Engine;


namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Passes an empty state vector and drops the limiter flag, since the tests here look at the
// engine's own tables and only at the torque.
double Torque(const Engine& e, int32_t map, int32_t page, double rpm, double throttle) {
  DoubleArray sv;
  bool limiter = false;
  return e.FindEngineTorque(map, page, rpm, throttle, limiter, sv);
}

double Throttle(const Engine& e, int32_t map, int32_t page, double rpm, double torque) {
  DoubleArray sv;
  return e.FindEngineThrottle(map, page, rpm, torque, sv);
}

/// The throttle test engine without the trip through the self-test folder.
std::unique_ptr<Engine> ThrottleEngine() {
  // Each row is rpm, torque at closed throttle and torque at full throttle. The rpm steps narrow
  // from 500 to 250 between 6000 and 7000, so a lookup cannot assume even spacing.
  static constexpr double kRows[18][3] = {
      {500, -20, 120},  {1000, -42, 270}, {1500, -44, 400}, {2000, -46, 490}, {2500, -48, 526}, {3000, -50, 620},
      {3500, -50, 716}, {4000, -50, 808}, {4500, -50, 910}, {5000, -50, 950}, {5500, -50, 970}, {6000, -50, 936},
      {6250, -50, 924}, {6500, -52, 910}, {6750, -56, 854}, {7000, -60, 740}, {7500, -64, 690}, {8000, -68, 650},
  };
  auto e = std::make_unique<Engine>();
  DoubleArray t(Bounds{0, 18}, Bounds{0, 2});
  // Sets the full-throttle ordinate. The closed-throttle ordinate in column 1 stays 0, and 19 rows
  // are needed because row 0 holds these ordinates.
  t(0, 2) = 1;
  for (int32_t r = 1; r <= 18; ++r)
    for (int32_t c = 0; c <= 2; ++c) t(r, c) = kRows[r - 1][c];
  e->SetTorqueDataTable(velmora::eUCTorque_N_m, t);
  return e;
}

}  // namespace

TEST(EngineLookups, TorqueHoldsTheEndsAndInterpolatesBetweenOrdinates) {
  const auto e = Engine::CreateSampleEngine();
  struct Case {
    double rpm, throttle, torque;
  };
  // Rpm 10 is held at the 2000 row and gives 94, and 9000 is held at the 8000 row and gives 220.9.
  // Throttle is held in the same way: -0.5 reads as 0 and 1.5 as 1.
  const Case cases[] = {
      {10, 1, 94},       {2000, 1, 94},      {8000, 1, 220.9},    {9000, 1, 220.9},  {6000, 1, 174.05},
      {2000, -0.5, -10.5}, {2000, 0, -10.5}, {6000, 1.5, 174.05}, {6000, 0.5, 80.65}, {3000, 0.25, 19.4},
  };
  for (const Case& c : cases) EXPECT_NEAR(Torque(*e, 0, 2, c.rpm, c.throttle), c.torque, 1e-9) << c.rpm << " " << c.throttle;
}

TEST(EngineLookups, ThrottleForATorqueHoldsTheEndsOfTheSearch) {
  const auto e = ThrottleEngine();
  struct Case {
    double rpm, torque, throttle;
  };
  // At 5200 rpm full throttle gives 950 + 0.4 * 20 = 958 and closed throttle -50, so a torque of
  // 650 needs (650 + 50) / (958 + 50) = 0.6944444. Torques outside the range at that rpm are held:
  // -70 gives 0 and 990 gives 1.
  const Case cases[] = {
      {10, -20, 0},        {500, -20, 0},    {8000, 650, 1},  {9000, 650, 1},  {5200, 650, 0.6944444},
      {5500, -70, 0},      {5500, -50, 0},   {5500, 970, 1},  {5500, 990, 1},  {5500, 460, 0.5},
      {5550, 460, 0.5016722},
  };
  for (const Case& c : cases) EXPECT_NEAR(Throttle(*e, 0, 1, c.rpm, c.torque), c.throttle, 1e-7) << c.rpm << " " << c.torque;
  // The throttle found gives the torque back.
  EXPECT_NEAR(Torque(*e, 0, 1, 5550, Throttle(*e, 0, 1, 5550, 460)), 460, 1e-9);
}

TEST(EngineLookups, RpmZeroReadsAsOneHundredInTheTorqueLookupOnly) {
  auto e = ThrottleEngine();
  // Below the first ordinate both read the first row: move it above 100 rpm so that 0 and 100 differ.
  DoubleArray t = e->TorqueDataTable();
  // The first ordinate is now 50 rpm and the next 1000, so 100 rpm lies between them. If rpm 0
  // were taken as it is, it would be held at the first row and give 120, not about 127.9.
  t(1, 0) = 50;
  e->SetTorqueDataTable(velmora::eUCTorque_N_m, t);
  EXPECT_EQ(Torque(*e, 0, 1, 0, 1), Torque(*e, 0, 1, 100, 1));
  EXPECT_NEAR(Torque(*e, 0, 1, 100, 1), 120 + 50.0 / 950 * 150, 1e-9);
  // At 100 rpm a torque of 120 would need only about 0.947 throttle, so an answer of exactly 1
  // shows that this lookup does not replace rpm 0.
  EXPECT_EQ(Throttle(*e, 0, 1, 0, 120), 1);  // rpm 0 is the first row, which gives 120 at full throttle
}

TEST(EngineLookups, MapIndexOutsideTheMapsIsRefused) {
  const auto e = Engine::CreateSampleEngine();
  const platform::Error above = RaisedBy([&] { Torque(*e, 1, 1, 3000, 1); });
  // Only the torque lookup with an index above the last map has its own error and message. A
  // negative index, and either kind of bad index in the throttle lookup, raises the plain
  // subscript error.
  EXPECT_EQ(above.Number(), velmora::err::kArgumentOutOfRange);
  EXPECT_EQ(above.Source(), "Engine.FindEngineTorque");
  EXPECT_EQ(above.Description(), "Engine map index requested is 1 but highest index available is 0");
  EXPECT_EQ(ErrorNumberOf([&] { Torque(*e, -1, 1, 3000, 1); }), platform::err::kSubscriptOutOfRange);
  EXPECT_EQ(ErrorNumberOf([&] { Throttle(*e, 1, 1, 3000, 50); }), platform::err::kSubscriptOutOfRange);
  EXPECT_EQ(ErrorNumberOf([&] { Throttle(*e, -1, 1, 3000, 50); }), platform::err::kSubscriptOutOfRange);
}

TEST(EngineLookups, PagesAreClampedToTheMap) {
  const auto e = Engine::CreateSampleEngine();
  // Full throttle at 2000 rpm: 93, 94, 95 on pages 1 to 3.
  struct Case {
    int32_t page;
    double torque;
  };
  // Pages below 1, even negative ones, read page 1, and pages above 3 read page 3.
  const Case cases[] = {{0, 93}, {1, 93}, {2, 94}, {3, 95}, {4, 95}, {99, 95}, {-2, 93}};
  for (const Case& c : cases) EXPECT_NEAR(Torque(*e, 0, c.page, 2000, 1), c.torque, 1e-9) << c.page;
  // The throttle lookup clamps too, but a negative page is no page.
  EXPECT_NEAR(Throttle(*e, 0, 0, 2000, 93), 1, 1e-12);
  EXPECT_NEAR(Throttle(*e, 0, 7, 2000, 95), 1, 1e-12);
  // On page 3 closed throttle gives -11.5 and full throttle 95, so 93 needs 104.5 / 106.5, about
  // 0.981.
  EXPECT_NEAR(Throttle(*e, 0, 3, 2000, 93), (93 + 11.5) / (95 + 11.5), 1e-12);
  EXPECT_EQ(ErrorNumberOf([&] { Throttle(*e, 0, -1, 2000, 93); }), platform::err::kSubscriptOutOfRange);
}

TEST(EngineLookups, EachMapAnswersForItself) {
  auto e = Engine::CreateSampleEngine();
  velmora::TorqueMapList maps = e->TorqueDataTablesMulti();
  DoubleArray second = maps[0];
  for (int32_t p = 1; p <= 3; ++p)
    for (int32_t r = 1; r <= 3; ++r) second(r, 2, p) *= 2;
  // Only the full-throttle column of the second map was doubled, on all three pages. The first map
  // is passed back as it was, so 174.05 against 348.1 shows which map answered.
  e->SetTorqueDataTablesMulti(velmora::eUCTorque_N_m, {maps[0], second});
  EXPECT_NEAR(Torque(*e, 0, 2, 6000, 1), 174.05, 1e-9);
  EXPECT_NEAR(Torque(*e, 1, 2, 6000, 1), 348.1, 1e-9);
  EXPECT_NEAR(Throttle(*e, 1, 2, 6000, 348.1), 1, 1e-12);
}

TEST(EngineLookups, DensityAndRamAirFactors) {
  auto e = std::make_unique<Engine>();
  EXPECT_DOUBLE_EQ(e->FindDensityFactor(1.225), 1);
  // The density factor is the density divided by 1.225: 0.98 / 1.225 = 0.8.
  EXPECT_DOUBLE_EQ(e->FindDensityFactor(0.98), 0.8);
  EXPECT_DOUBLE_EQ(e->FindTorqueFactor(1.225, 0), 1);
  e->SetAirboxEfficiency(1);
  EXPECT_DOUBLE_EQ(e->FindTorqueFactor(1.225, 50), (0.5 * 1.225 * 2500 + 101000) / 101000);
  e->SetOutputModifier(0.9);
  // All three factors multiply: ram air (1225 + 101000) / 101000, about 1.0121, times density 0.8
  // times the output modifier 0.9 gives about 0.729.
  EXPECT_DOUBLE_EQ(e->FindTorqueFactor(0.98, 50), (0.5 * 0.98 * 2500 + 101000) / 101000 * 0.8 * 0.9);

  // Without density compensation (or once the external model took the ambient conditions) density counts
  // only through the ram air.
  e->SetNoEnvCompensation(true);
  EXPECT_EQ(e->FindDensityFactor(0.5), 1);
  EXPECT_DOUBLE_EQ(e->FindTorqueFactor(0.98, 50), (0.5 * 0.98 * 2500 + 101000) / 101000 * 0.9);
  EXPECT_GT(e->FindTorqueFactor(0.98, 60), e->FindTorqueFactor(0.98, 50));
  e->SetNoEnvCompensation(false);
  // The ready flag switches density compensation off by itself, so the engine's own setting is put
  // back first to test the two apart.
  e->SetAltEngineReady(true);
  EXPECT_EQ(e->FindDensityFactor(0.5), 1);

  // Mapped and delivered torque are each other's inverse.
  e->SetAltEngineReady(false);
  const double delivered = e->FindActualTorque(200, 1.1, 40);
  EXPECT_DOUBLE_EQ(delivered, 200 * e->FindTorqueFactor(1.1, 40));
  EXPECT_NEAR(e->FindMapTorque(delivered, 1.1, 40), 200, 1e-12);
}

TEST(EngineLookups, NoLookupAnswersAnInfiniteOrUndefinedNumber) {
  auto e = Engine::CreateSampleEngine();
  // A modifier of 0 makes the whole torque factor 0, and finding the mapped torque divides by that
  // factor. Density 0 below does the same through the density factor.
  e->SetOutputModifier(0);
  const platform::Error zero = RaisedBy([&] { e->FindMapTorque(100, 1.225, 10); });
  EXPECT_EQ(zero.Number(), platform::err::kDivisionByZero);
  EXPECT_EQ(zero.Source(), "Engine.FindMapTorque");
  e->SetOutputModifier(1);
  EXPECT_EQ(ErrorNumberOf([&] { e->FindMapTorque(100, 0, 10); }), platform::err::kDivisionByZero);

  struct Case {
    const char* what;
    std::function<void()> call;
  };
  // Declared before the table because the lambdas hold references to them.
  double mass = 0, flow = 0;
  // Each call has a NaN, an infinity or a product too large for a double. In the huge-torque case
  // the ram air at speed 3000 gives a factor of about 6.5, which carries 1e308 past the largest
  // double. All are expected to raise the overflow error instead of returning the result.
  const Case cases[] = {
      {"density NaN", [&] { e->FindDensityFactor(kNaN); }},
      {"torque factor at infinite speed", [&] { e->FindTorqueFactor(1.225, kInf); }},
      {"torque factor at NaN speed", [&] { e->FindTorqueFactor(1.225, kNaN); }},
      {"actual torque of a huge torque", [&] { e->FindActualTorque(1e308, 1.225, 3000); }},
      {"map torque at NaN density", [&] { e->FindMapTorque(100, kNaN, 10); }},
      {"fuel at infinite power", [&] { e->FindFuelConsumption(2000, 1, 1, kInf, mass, flow); }},
      {"fuel over a NaN time", [&] { e->FindFuelConsumption(2000, 1, kNaN, 1000, mass, flow); }},
      {"throttle at NaN rpm", [&] { Throttle(*e, 0, 1, kNaN, 50); }},
  };
  for (const Case& c : cases) EXPECT_EQ(ErrorNumberOf(c.call), platform::err::kOverflow) << c.what;

  // Arguments beyond the ordinates are held, not extrapolated: always a finite torque.
  EXPECT_NEAR(Torque(*e, 0, 2, kInf, 1), 220.9, 1e-9);
  EXPECT_NEAR(Torque(*e, 0, 2, -kInf, kInf), 94, 1e-9);
  // For NaN the test asks only for a finite answer and fixes no value. The lookups differ here:
  // NaN rpm is accepted for torque but is an overflow error in the throttle lookup above.
  EXPECT_TRUE(std::isfinite(Torque(*e, 0, 2, kNaN, kNaN)));
  EXPECT_TRUE(std::isfinite(Throttle(*e, 0, 1, 3000, kNaN)));
}

TEST(EngineLookups, FuelFlowAndMassFromTheFuelTable) {
  const Engine plain;
  double mass = -1, flow = -1;
  plain.FindFuelConsumption(3000, 1, 36, 100000, mass, flow);
  EXPECT_EQ(mass, 0);
  EXPECT_EQ(flow, 0);

  const auto e = Engine::CreateSampleEngine();
  struct Case {
    double rpm, throttle, time, power, flow;
  };
  // Flow is in kg/h: 100 kW at 100 g/kW.h is 10000 g/h, or 10. Rpm and throttle outside the fuel
  // table are held at its edges, and zero power burns nothing.
  const Case cases[] = {
      {1000, 0.5, 36, 100000, 10},   // 100 kW at 100 g/kW.h
      {1500, 0.75, 36, 100000, 25},  // bilinear: 250 g/kW.h
      {500, 0, 3600, 50000, 5},      // below both ordinates: held at 100
      {9000, 2, 18, 10000, 6},       // above both: held at 600
      {2000, 1, 10, 0, 0},
  };
  for (const Case& c : cases) {
    e->FindFuelConsumption(c.rpm, c.throttle, c.time, c.power, mass, flow);
    // The time is in seconds, so the mass is flow times time / 3600. In the first case 36 s is
    // 0.01 h, which at 10 kg/h gives 0.1 kg.
    EXPECT_NEAR(flow, c.flow, 1e-9) << c.rpm;
    EXPECT_NEAR(mass, c.time / 3600 * c.flow, 1e-12) << c.rpm;
  }
  e->FindFuelConsumption(1000, 0.5, 36, 100000, mass, flow);
  EXPECT_NEAR(mass, 0.1, 1e-12);
}

TEST(EngineLookups, MaxPowerRpmIsTheWholeNumberOfItsEntry) {
  Engine e;
  e.SetMaxRpm(9000);
  DoubleArray t(Bounds{0, 2}, Bounds{0, 2});
  t(0, 2) = 1;
  t(1, 0) = 4500.5;
  // Rpm times torque decides: 4500.5 * 200 is far above 6000 * 100, so the first row is the
  // maximum and its half rpm has to be rounded.
  t(1, 2) = 200;
  t(2, 0) = 6000;
  t(2, 2) = 100;
  e.SetTorqueDataTable(velmora::eUCTorque_N_m, t);
  e.Refresh();
  EXPECT_EQ(e.MaxPowerRpm(), 4500);  // halves go to the even number
  t(1, 0) = 4501.5;
  e.SetTorqueDataTable(velmora::eUCTorque_N_m, t);
  e.Refresh();
  // 4501.5 goes up to 4502 where 4500.5 went down to 4500, so neither cutting off nor always
  // rounding up would pass both checks.
  EXPECT_EQ(e.MaxPowerRpm(), 4502);
}

TEST(EngineLookups, PerStateLookupsAllocateNothing) {
  const auto e = Engine::CreateSampleEngine();
  // The state vector and the engine are built before the first count, so only the lookups
  // themselves are measured.
  DoubleArray sv(Bounds{1, 298});
  bool limiter = false;
  double sum = 0, mass = 0, flow = 0;
  const std::size_t before = allocation_counter::Count();
  // The rounds run from 1500 to 8863 rpm and ask for pages up to 4, so the held ends and the
  // clamped page are covered as well as the plain interpolation.
  for (int32_t n = 0; n < 200; ++n) {
    const double rpm = 1500 + 37.0 * n;
    sum += e->FindEngineTorque(0, 1 + n % 4, rpm, (n % 11) / 10.0, limiter, sv);
    sum += e->FindEngineThrottle(0, 1 + n % 3, rpm, -20 + n, sv);
    sum += e->FindActualTorque(100 + n, 1.18, n * 0.4);
    sum += e->FindMapTorque(100 + n, 1.18, n * 0.4);
    e->FindFuelConsumption(rpm, 0.6, 0.05, 50000, mass, flow);
    sum += mass + flow;
  }
  EXPECT_EQ(allocation_counter::Count() - before, 0u);
  EXPECT_TRUE(std::isfinite(sum));
}
