// The energy system's lookups: MGU torque and throttle, generator limit, MGU loss, brake pressure and
// recovery torque, and the store loss of the battery model and of the fixed efficiencies.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "TestSupport.h"
#include "foundation/EngineErrors.h"
#include "platform/Error.h"
#include "powertrain/Energy.h"

using testing_support::Catch;
using testing_support::Raised;

using testing_support::Table2d;

using platform::DoubleArray;
using velmora::Energy;

namespace {

/// Two maps (rpm 1000 and 5000, throttle 0 and 1); map 1 gives twice the torque of map 0.
void SetTwoMaps(Energy& e) {
  // Rows 1 and 2 are speeds, columns 1 and 2 are throttles, and the third index is the map,
  // counted from 0. The throttle ordinate at (0, 1) is not written and counts as 0.
  DoubleArray maps({0, 2}, {0, 2}, {0, 1});
  for (int32_t k = 0; k < 2; ++k) {
    maps(0, 2, k) = 1;
    maps(1, 0, k) = 1000;
    maps(2, 0, k) = 5000;
    const double f = k + 1.0;
    maps(1, 1, k) = -10 * f;
    maps(1, 2, k) = 100 * f;
    maps(2, 1, k) = -30 * f;
    maps(2, 2, k) = 200 * f;
  }
  e.SetMotorTorqueTablesMultiMap(velmora::eUCTorque_N_m, maps);
}

/// A 4 MJ battery: open voltage 600 V empty to 800 V full; losses rising with current.
void SetBattery(Energy& e, double resistance) {
  // At half charge the open voltage is 700 V. The loss at 500 A is then 1900 W when charging and
  // 2350 W when discharging, the means of the two charge columns; the expected values of the
  // battery tests rest on these figures.
  e.SetUseBatteryModel(true);
  e.SetStoredEnergyMax(velmora::eUCEnergy_J, 4e6);
  e.SetBatteryInternalResistance(resistance);
  e.SetBatteryOpenVoltageTable(velmora::eUCVoltage_V, Table2d({{0, 600}, {1, 800}}));
  e.SetBatteryChargePowerLossTable(velmora::eUCCurrent_A, velmora::eUCPower_W,
                                   Table2d({{0, 0, 1}, {0, 0, 0}, {500, 2000, 1800}}));
  e.SetBatteryDischargePowerLossTable(velmora::eUCCurrent_A, velmora::eUCPower_W,
                                      Table2d({{0, 0, 1}, {0, 0, 0}, {500, 2500, 2200}}));
}

}  // namespace

TEST(EnergyLookups, MotorTorqueInterpolatesAndHoldsAtTheEdges) {
  Energy e;
  SetTwoMaps(e);
  e.SetPowertrainType(velmora::ePowertrainFullMotorGenerator);
  struct Case {
    int32_t map;
    double rpm, throttle, torque;
  };
  // 3000 rpm lies midway between the rows, so map 0 gives -20 at throttle 0 and 150 at throttle 1,
  // and half throttle gives 65. At 9000 rpm the 5000 row is held: halfway from -30 to 200 is 85.
  // Throttles of -0.5 and 1.5 are held at 0 and 1 in the same way.
  const Case cases[] = {{0, 3000, 0.5, 65},   {1, 3000, 0.5, 130}, {0, 1000, 1, 100},   {0, 9000, 1, 200},
                        {0, 9000, 0.5, 85},   {0, 1000, -0.5, -10}, {0, 500, 1.5, 100}, {1, 5000, 0, -60}};
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(e.FindMotorTorque(c.map, c.rpm, c.throttle), c.torque) << c.rpm << " " << c.throttle;

  // The throttle that gives a torque; beyond the map's torques the throttle of the nearest end.
  EXPECT_NEAR(e.FindMotorThrottle(0, 3000, 65), 0.5, 1e-12);
  // At 3000 rpm map 1 runs from -40 to 300, a span of 340, so 65 needs a throttle of 105 / 340,
  // about 0.31.
  EXPECT_NEAR(e.FindMotorThrottle(1, 3000, 65), (65.0 + 40) / 340, 1e-12);
  EXPECT_EQ(e.FindMotorThrottle(0, 3000, 500), 1);
  EXPECT_EQ(e.FindMotorThrottle(0, 3000, -100), 0);

  for (int32_t bad : {2, -1}) {
    EXPECT_EQ(Catch([&] { e.FindMotorTorque(bad, 3000, 0.5); }).number, platform::err::kSubscriptOutOfRange) << bad;
    EXPECT_EQ(Catch([&] { e.FindMotorThrottle(bad, 3000, 5); }).number, platform::err::kSubscriptOutOfRange) << bad;
  }
}

TEST(EnergyLookups, WithoutMotorMapsTorqueAndThrottleAreZero) {
  Energy e;
  SetTwoMaps(e);
  // These types do not use motor maps, so the answer is 0 before the map index is looked at: index
  // 99 raises no error here, though it lies beyond the two maps.
  for (int32_t type : {0, 2, 3}) {
    e.SetPowertrainType(type);
    EXPECT_EQ(e.FindMotorTorque(0, 3000, 0.5), 0) << type;
    EXPECT_EQ(e.FindMotorTorque(99, 3000, 0.5), 0) << type;
    EXPECT_EQ(e.FindMotorThrottle(99, 3000, 65), 0) << type;
  }
  // The maps stay stored while another type is set, so changing the type is enough to bring the
  // torque back.
  e.SetPowertrainType(velmora::ePowertrainAllElectric);
  EXPECT_DOUBLE_EQ(e.FindMotorTorque(0, 3000, 0.5), 65);
}

TEST(EnergyLookups, GeneratorLimitExtendsItsEndSegments) {
  Energy e;
  e.SetGeneratorTorqueTable(velmora::eUCTorque_N_m, Table2d({{1000, -150}, {12000, -100}}));
  // The curve rises by 50 over 11000 rpm. 6500 is halfway, giving -125; 23000 is two spans from
  // the first point, giving -50; and 0 rpm lies 1000 below it, giving 50 / 11 less than -150.
  // Unlike the motor maps, the line goes on beyond its end points.
  EXPECT_DOUBLE_EQ(e.FindGeneratorTorqueLimit(6500), -125);
  EXPECT_DOUBLE_EQ(e.FindGeneratorTorqueLimit(23000), -50);
  EXPECT_DOUBLE_EQ(e.FindGeneratorTorqueLimit(0), -150 - 50.0 / 11);
}

TEST(EnergyLookups, MguLossIsBilinearAndHeldAtTheEdges) {
  Energy e;
  e.SetMGUPowerLossTable(velmora::eUCTorque_N_m, velmora::eUCPower_W,
                         Table2d({{0, -100, 100}, {1000, 400, 600}, {11000, 800, 1000}}));
  // Torque 0 is midway between the columns, giving 500 at 1000 rpm and 900 at 11000 rpm; 6000 rpm
  // is midway between those rows, hence 700.
  EXPECT_DOUBLE_EQ(e.FindMGUPowerLoss(6000, 0), 700);
  EXPECT_DOUBLE_EQ(e.FindMGUPowerLoss(20000, 300), 1000);
  EXPECT_DOUBLE_EQ(e.FindMGUPowerLoss(0, -500), 400);
  EXPECT_DOUBLE_EQ(e.FindMGUPowerLoss(1000, 50), 550);
}

TEST(EnergyLookups, BrakePressureAndRecoveryTorque) {
  Energy e;
  e.SetBrakePressureTable(velmora::ePosF, velmora::eUCForce_N, velmora::eUCPressure_mBar, Table2d({{0, 0}, {10000, 40000}}));
  e.SetBrakePressureTable(velmora::ePosR, velmora::eUCForce_N, velmora::eUCPressure_mBar, Table2d({{0, 0}, {8000, 16000}}));
  // The front curve gives 4 mbar per newton and the rear one 2, so the same 2500 N reads 10000 in
  // front and 5000 at the rear.
  EXPECT_DOUBLE_EQ(e.FindBrakePressure(velmora::ePosF, 2500), 10000);
  EXPECT_DOUBLE_EQ(e.FindBrakePressure(velmora::ePosF, 12000), 48000) << "extended beyond the last point";
  EXPECT_DOUBLE_EQ(e.FindBrakePressure(velmora::ePosR, 2500), 5000);
  for (int32_t axle : {0, 3, 4}) {
    const Raised r = Catch([&] { e.FindBrakePressure(axle, 100); });
    EXPECT_EQ(r.number, platform::err::kInvalidPropertyArrayIndex) << axle;
    EXPECT_EQ(r.description, "Invalid position argument");
  }
  // The recovery torque is read at the mean of the two pressures: 20 and 10 read 15.
  e.SetBrakeRecoveryTorqueTable(velmora::eUCPressure_mBar, velmora::eUCTorque_N_m,
                                Table2d({{0, 0, 30}, {1000, 0, -30}, {11000, 0, -60}}));
  EXPECT_DOUBLE_EQ(e.FindBrakeRecoveryTorque(1000, 20, 10), -15);
  // A pressure of 30 selects the last column, and 6000 rpm is midway between -30 and -60. Beyond
  // the table, as in the next case, the corner value is held.
  EXPECT_DOUBLE_EQ(e.FindBrakeRecoveryTorque(6000, 30, 30), -45);
  EXPECT_DOUBLE_EQ(e.FindBrakeRecoveryTorque(20000, 90, 90), -60);
}

TEST(EnergyLookups, BatteryModelFindsTheCurrentForThePower) {
  struct Case {
    const char* what;
    double resistance, power, voltage, current, loss;
  };
  // Half charged: open voltage 700 V.
  const Case cases[] = {
      {"no resistance", 0, 70000, 700, 100, 470},            // discharge loss 2350 W at 500 A, 0.5 SOC
      {"capability limit", 0.25, 490000, 350, 1400, 2350},  // 4 R P = Voc^2: s = 0, I = Voc / 2R, loss held
      {"idle", 0.25, 0, 700, 0, 0},
  };
  for (const Case& c : cases) {
    Energy e;
    SetBattery(e, c.resistance);
    // Starting both outputs at -1 shows that the idle case really writes a current of 0.
    double v = -1, i = -1;
    const double loss = e.FindBatteryPowerLoss(c.power, 2e6, v, i);
    EXPECT_DOUBLE_EQ(v, c.voltage) << c.what;
    EXPECT_DOUBLE_EQ(i, c.current) << c.what;
    EXPECT_DOUBLE_EQ(loss, c.loss) << c.what;
  }
}

TEST(EnergyLookups, ChargingReadsTheChargeTableAtThePositiveCurrent) {
  Energy e;
  SetBattery(e, 0.25);
  double v = 0, i = 0;
  // Negative power charges the battery, so the current is negative and the terminal voltage rises
  // above the open 700 V. Here the current is about -136.2 A at 734.1 V, and the table read at
  // 136.2 A gives a loss of about 518 W.
  const double loss = e.FindBatteryPowerLoss(-100000, 2e6, v, i);
  EXPECT_LT(i, 0);
  EXPECT_NEAR(v * i, -100000, 1e-6) << "the terminal power is the power asked for";
  EXPECT_NEAR(v, 700 - 0.25 * i, 1e-9);
  EXPECT_NEAR(loss, 1900 * -i / 500, 1e-9) << "charge table: 1900 W at 500 A and 0.5 SOC";
}

TEST(EnergyLookups, PowerBeyondTheBatteryIsAnErrorAndWritesNothing) {
  Energy e;
  SetBattery(e, 0.25);
  double v = -1, i = -1;
  // The most the battery can deliver is 700 squared over 4 x 0.25, which is 490000 W, so one watt
  // more has no real current as its answer. The outputs keep their -1 because they are not written
  // before the failure.
  const Raised r = Catch([&] { e.FindBatteryPowerLoss(490001, 2e6, v, i); });
  EXPECT_EQ(r.number, velmora::err::kDerivedTablesFailed);
  EXPECT_EQ(r.source, "Energy.FindBatteryPowerLoss");
  EXPECT_EQ(r.description, "MGU power consumption exceeds battery capability");
  EXPECT_EQ(v, -1);
  EXPECT_EQ(i, -1);
}

TEST(EnergyLookups, FixedEfficienciesGiveTheLossOfEitherDirection) {
  Energy e;
  e.SetFixedChargeEfficiency(0.9);
  e.SetFixedDischargeEfficiency(0.8);
  // The loss factors are worked out from the efficiencies in Refresh, so it has to run after the
  // setters and before the lookup.
  e.Refresh();
  double v = -1, i = -1;
  // Charging loses 1000 x (1 / 0.9 - 1), about 111.1 W, and discharging 1000 x (1 / 0.8 - 1), or
  // 250 W. Without the battery model there is no voltage or current to give, so both outputs are
  // set to 0.
  EXPECT_NEAR(e.FindBatteryPowerLoss(-1000, 0, v, i), 111.1, 0.05);
  EXPECT_EQ(v, 0);
  EXPECT_EQ(i, 0);
  EXPECT_DOUBLE_EQ(e.FindBatteryPowerLoss(1000, 0, v, i), 250);
  EXPECT_DOUBLE_EQ(e.FindBatteryPowerLoss(0, 0, v, i), 0);
}

TEST(EnergyLookups, NoLossIsEverInfiniteOrNotANumber) {
  struct Case {
    const char* what;
    std::function<void(Energy&)> setUp;
    double power;
  };
  // The first three cases set one efficiency and leave the other at its default of zero. Idling
  // counts too: no power times an infinite factor would not be a number, so it must raise an error
  // rather than answer 0.
  const Case cases[] = {
      {"charging at zero efficiency", [](Energy& e) { e.SetFixedDischargeEfficiency(0.8); }, -1000},
      {"discharging at zero efficiency", [](Energy& e) { e.SetFixedChargeEfficiency(0.8); }, 1000},
      {"idle at zero efficiency", [](Energy& e) { e.SetFixedChargeEfficiency(0.8); }, 0},
      {"battery of no capacity", [](Energy& e) { SetBattery(e, 0.25); e.SetStoredEnergyMax(velmora::eUCEnergy_J, 0); }, 1000},
      {"no open voltage and no resistance",
       [](Energy& e) {
         SetBattery(e, 0);
         e.SetBatteryOpenVoltageTable(velmora::eUCVoltage_V, Table2d({{0, 0}, {1, 0}}));
       },
       1000},
  };
  for (const Case& c : cases) {
    Energy e;
    c.setUp(e);
    // Refresh accepts a zero efficiency without an error; the division by zero is raised by the
    // lookup that needs the factor.
    e.Refresh();
    double v = -1, i = -1;
    double loss = 0;
    const Raised r = Catch([&] { loss = e.FindBatteryPowerLoss(c.power, 2e6, v, i); });
    EXPECT_EQ(r.number, platform::err::kDivisionByZero) << c.what << ": loss " << loss;
    EXPECT_EQ(v, -1) << c.what;
  }
}
