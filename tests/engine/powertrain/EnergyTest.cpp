// The energy system: defaults, powertrain-type flags, derived values, units, comparison and change
// tracking, the file text of every version, and the validity check.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ComponentFieldWalk.h"
#include "DeclaredChecks.h"
#include "TestSupport.h"
#include "foundation/EngineErrors.h"
#include "foundation/EngineLibrary.h"
#include "foundation/UnitsConverter.h"
#include "platform/Error.h"
#include "powertrain/Energy.h"

using testing_support::Catch;
using testing_support::Raised;

using testing_support::Table2d;

using platform::DoubleArray;
using velmora::Energy;

namespace {

// The path starts from this source file, so the fixtures are found whatever the working folder is,
// as long as the source tree is there when the tests run.
std::string Fixture(const std::string& name) {
  return (std::filesystem::path(__FILE__).parent_path() / "data" / "energy" / name).string();
}

/// A 2-D ordinate table from rows of values (row 0 the column ordinates, cell (0, 0) first).
/// The complete hybrid of "v1.2 two maps.egy": valid as powertrain type 4.
std::unique_ptr<Energy> SampleEnergy() {
  // The powertrain type is not set here, so the result is still conventional, and IsValid would
  // pass it unchecked. A test that needs checks, flags or derived values sets the type first, and
  // calls Refresh for the derived values.
  auto e = std::make_unique<Energy>();
  e->SetDescription("hybrid test");
  e->SetMotorInertia(velmora::eUCRotationalInertia_kg_m2, 0.02);
  e->SetMotorMaxRpm(12000);
  // Rows 1 to 3 are speeds, columns 1 and 2 are throttle 0 and 1, and the third index is the map.
  // t0 holds the closed-throttle torques and t1 the full-throttle ones, both by map and then by
  // speed, so (2, 2, 1) is 160.
  DoubleArray maps({0, 3}, {0, 2}, {0, 1});
  const double rpm[] = {2000, 6000, 12000};
  const double t0[2][3] = {{-50, -60, -70}, {-40, -50, -60}};
  const double t1[2][3] = {{100, 120, 80}, {150, 160, 90}};
  for (int32_t k = 0; k < 2; ++k) {
    maps(0, 1, k) = 0;
    maps(0, 2, k) = 1;
    for (int32_t i = 1; i <= 3; ++i) {
      maps(i, 0, k) = rpm[i - 1];
      maps(i, 1, k) = t0[k][i - 1];
      maps(i, 2, k) = t1[k][i - 1];
    }
  }
  e->SetMotorTorqueTablesMultiMap(velmora::eUCTorque_N_m, maps);
  e->SetUseMotorWhenPowerLimited(true);
  e->SetIndependentOverallGearRatio(8.5);
  e->SetIndependentPowerDeliveryTorqueSplit(0.4);
  // The limit runs from -150 at 1000 rpm to -100 at 12000 rpm. The most negative motor torque is
  // -70 and the recovery torques reach -100 at 1000 rpm and -90 at 12000 rpm, so the sample stays
  // within it. Changing these values can break the validity tests.
  e->SetGeneratorTorqueTable(velmora::eUCTorque_N_m, Table2d({{1000, -150}, {12000, -100}}));
  e->SetMGUPowerLossTable(velmora::eUCTorque_N_m, velmora::eUCPower_W,
                          Table2d({{0, -200, 200}, {1000, 500, 500}, {12000, 1500, 1500}}));
  // The rear axle alone recovers energy, so the comparison test can change each axle's flag on its
  // own.
  e->SetUseAxleRecovery(velmora::ePosR, true);
  e->SetUseBrakeRecoveryModel(true);
  e->SetBrakePressureTable(velmora::ePosF, velmora::eUCForce_N, velmora::eUCPressure_mBar, Table2d({{0, 0}, {10000, 40000}}));
  e->SetBrakePressureTable(velmora::ePosR, velmora::eUCForce_N, velmora::eUCPressure_mBar, Table2d({{0, 0}, {8000, 30000}}));
  e->SetBrakeRecoveryTorqueTable(velmora::eUCPressure_mBar, velmora::eUCTorque_N_m,
                                 Table2d({{0, 0, 50000}, {1000, -10, -100}, {12000, -10, -90}}));
  e->SetStoredEnergyMax(velmora::eUCEnergy_J, 4e6);
  e->SetStoredChargeMax(0.9);
  e->SetStoredChargeMin(0.1);
  e->SetStoredChargeInitial(0.5);
  e->SetUseBatteryModel(true);
  e->SetBatteryInternalResistance(0.05);
  e->SetBatteryOpenVoltageTable(velmora::eUCVoltage_V, Table2d({{0, 600}, {1, 800}}));
  e->SetBatteryChargePowerLossTable(velmora::eUCCurrent_A, velmora::eUCPower_W,
                                    Table2d({{0, 0, 1}, {0, 0, 0}, {500, 2000, 1800}}));
  e->SetBatteryDischargePowerLossTable(velmora::eUCCurrent_A, velmora::eUCPower_W,
                                       Table2d({{0, 0, 1}, {0, 0, 0}, {500, 2500, 2200}}));
  e->SetFixedChargeEfficiency(0.95);
  e->SetFixedDischargeEfficiency(0.9);
  e->SetBoostPowerMax(velmora::eUCPower_W, 120000);
  // A boost torque of 0 is valid and leaves the power limit to act alone, so boost is still
  // available after Refresh.
  e->SetBoostTorqueMax(velmora::eUCTorque_N_m, 0);
  e->SetBoostSecondsMax(33.3);
  e->SetBoostActivations(4);
  e->SetBoostDuration(6);
  e->SetBoostInterval(2);
  e->SetBoostActivationCanWait(true);
  e->SetCancelBoostWhenGripLimited(true);
  e->SetCancelRegenWhenBraking(true);
  return e;
}

std::string ProblemLines(const std::string& status) {
  // A failed check puts this heading in front of its problem lines. It is checked and cut off
  // here, so the tests can compare the problem lines alone.
  const std::string heading = "Energy Data\r\n-----------\r\n";
  EXPECT_EQ(status.rfind(heading, 0), 0u) << status;
  return status.substr(heading.size());
}

}  // namespace

// --- component ------------------------------------------------------------------------------------

TEST(Energy, NewObjectIsAConventionalDefault) {
  Energy e;
  EXPECT_STREQ(e.Name(), "Energy");
  EXPECT_FALSE(e.IsInUse());
  EXPECT_EQ(e.PowertrainType(), velmora::ePowertrainConventional);
  EXPECT_EQ(e.MotorMapCount(), 1);
  EXPECT_EQ(e.StoredChargeMax(), 1);
  EXPECT_EQ(e.IndependentOverallGearRatio(), 1);
  EXPECT_FALSE(e.IsDirty());
  // Curves have no heading row, so their points start at row 0 and an upper bound of 0 means one
  // point. In the map below, row 0 and column 0 hold the ordinates, so upper bounds of 1 mean a
  // body of one cell.
  EXPECT_EQ(e.GeneratorTorqueTable().UBound(1), 0) << "one generator point";
  const DoubleArray map = e.MotorTorqueTable();
  EXPECT_EQ(map.UBound(1), 1);
  EXPECT_EQ(map.UBound(2), 1);
}

TEST(Energy, PowertrainTypeSetsItsFlags) {
  struct Case {
    int32_t type;
    bool inUse, maps, engineSource, extraSource, independent;
  };
  const Case cases[] = {{0, false, false, false, false, false},
                        {1, true, true, true, false, false},
                        {2, true, false, false, false, false},
                        {3, true, false, false, false, true},
                        {4, true, true, false, true, false}};
  Energy e;
  for (const Case& c : cases) {
    e.SetPowertrainType(c.type);
    EXPECT_EQ(e.IsInUse(), c.inUse) << c.type;
    EXPECT_EQ(e.UsesMotorMaps(), c.maps) << c.type;
    EXPECT_EQ(e.IsEnginePowerSource(), c.engineSource) << c.type;
    EXPECT_EQ(e.IsExtraPowerSource(), c.extraSource) << c.type;
    EXPECT_EQ(e.IsIndependentPowerDelivery(), c.independent) << c.type;
  }
  // The loop above ends with type 4, so a refused value has to leave both that type and the flags
  // derived from it in place.
  for (int32_t bad : {5, -1}) {
    const Raised r = Catch([&] { e.SetPowertrainType(bad); });
    EXPECT_EQ(r.number, velmora::err::kArgumentOutOfRange) << bad;
    EXPECT_EQ(r.source, "Energy.PowertrainType") << bad;
    EXPECT_NE(r.description.find(std::to_string(bad)), std::string::npos) << r.description;
    EXPECT_NE(r.description.find("0 to 4"), std::string::npos) << r.description;
    EXPECT_EQ(e.PowertrainType(), velmora::ePowertrainFullMotorGenerator) << "the type stays";
    EXPECT_TRUE(e.IsExtraPowerSource());
  }
}

TEST(Energy, TypeSurvivesInitialiseReadingAndCloning) {
  testing_support::ScratchFolder dir;
  auto e = SampleEnergy();
  e->SetPowertrainType(velmora::ePowertrainFullMotorGenerator);
  ASSERT_TRUE(e->DataWrite(dir.File("h.egy")));
  // Initialise resets the stored data but not the powertrain type. Reading a file or setting a
  // state also leaves the type alone, because it belongs to the object's use and not to its text.
  e->Initialise();
  EXPECT_EQ(e->PowertrainType(), velmora::ePowertrainFullMotorGenerator);
  ASSERT_TRUE(e->DataRead(dir.File("h.egy")));
  EXPECT_TRUE(e->IsExtraPowerSource());
  e->SetState(e->State());
  EXPECT_TRUE(e->IsExtraPowerSource());

  // The clone is checked as the event's type: an invalid value is reported on the clone too.
  e->SetMotorMaxRpm(0);
  auto c = e->Clone();
  EXPECT_EQ(c->PowertrainType(), velmora::ePowertrainFullMotorGenerator);
  std::string status;
  EXPECT_FALSE(c->IsValid(status));
  EXPECT_NE(status.find("* Motor max rpm must be greater than  0"), std::string::npos) << status;
  EXPECT_FALSE(e->IsDifferent(*c));
}

TEST(Energy, BoostIsAvailableOnlyWithEveryLimitSet) {
  struct Case {
    const char* what;
    int32_t type;
    double power, torque, seconds;
    int32_t activations;
    double duration;
    bool available;
  };
  // Boost needs a type other than conventional, at least one of the power and torque limits, and
  // all three of seconds, activations and duration. The cases "power only" and "torque only" show
  // that either limit is enough, while a single zero among the other three rules boost out.
  const Case cases[] = {{"all set", 2, 1000, 50, 30, 3, 5, true},
                        {"power only", 2, 1000, 0, 30, 3, 5, true},
                        {"torque only", 3, 0, 50, 30, 3, 5, true},
                        {"neither limit", 2, 0, 0, 30, 3, 5, false},
                        {"no seconds", 2, 1000, 50, 0, 3, 5, false},
                        {"no activations", 2, 1000, 50, 30, 0, 5, false},
                        {"no duration", 2, 1000, 50, 30, 3, 0, false},
                        {"conventional", 0, 1000, 50, 30, 3, 5, false}};
  for (const Case& c : cases) {
    Energy e;
    e.SetPowertrainType(c.type);
    e.SetBoostPowerMax(velmora::eUCPower_W, c.power);
    e.SetBoostTorqueMax(velmora::eUCTorque_N_m, c.torque);
    e.SetBoostSecondsMax(c.seconds);
    e.SetBoostActivations(c.activations);
    e.SetBoostDuration(c.duration);
    EXPECT_FALSE(e.IsBoostAvailable()) << c.what << ": not before Refresh";
    // Availability is a derived value: the setters alone do not change it, and a caller that skips
    // Refresh sees the earlier answer.
    e.Refresh();
    EXPECT_EQ(e.IsBoostAvailable(), c.available) << c.what;
  }
}

TEST(Energy, StoredEnergyLimitsAndLossFactorsComeFromRefresh) {
  Energy e;
  e.SetStoredEnergyMax(velmora::eUCEnergy_MJ, 4);
  e.SetStoredChargeInitial(0.5);
  e.SetStoredChargeMax(0.9);
  e.SetStoredChargeMin(0.1);
  // The charge limits are fractions of the stored energy maximum. With 4 MJ, the fractions 0.5,
  // 0.9 and 0.1 become 2, 3.6 and 0.4 MJ, held in joules whatever unit the maximum was set in.
  e.Refresh();
  EXPECT_DOUBLE_EQ(e.StoredEnergyMax(), 4e6);
  EXPECT_DOUBLE_EQ(e.InitialStoredEnergy(), 2e6);
  EXPECT_DOUBLE_EQ(e.MaxStoredEnergy(), 3.6e6);
  EXPECT_DOUBLE_EQ(e.MinStoredEnergy(), 0.4e6);
  e.SetFixedChargeEfficiency(0);  // an infinite factor, but no error from Refresh
  EXPECT_NO_THROW(e.Refresh());
}

TEST(Energy, MaxPowerRpmIsFoundOnlyForTheAllElectricCar) {
  // Full-throttle torque by map: map 0 has two equal power maxima (3000 x 240 = 6000 x 120), map 1
  // its maximum at 12000 rpm, above the motor's speed limit.
  const double rpm[2][3] = {{3000, 6000, 9000}, {3000, 6000, 12000}};
  // Power is compared as speed times torque. Map 0 gives 720000, 720000 and 450000, so the first
  // two tie. Map 1 gives 300000, 600000 and 1200000, so its best point is 12000 rpm, which is then
  // cut to the limit of 11000.
  const double torque[2][3] = {{240, 120, 50}, {100, 100, 100}};
  DoubleArray maps({0, 3}, {0, 2}, {0, 1});
  for (int32_t k = 0; k < 2; ++k) {
    // The throttle 0 column keeps its unset values, since the search for the power maximum reads
    // the full-throttle torques.
    maps(0, 2, k) = 1;
    for (int32_t i = 1; i <= 3; ++i) {
      maps(i, 0, k) = rpm[k][i - 1];
      maps(i, 2, k) = torque[k][i - 1];
    }
  }
  Energy e;
  e.SetMotorTorqueTablesMultiMap(velmora::eUCTorque_N_m, maps);
  e.SetMotorMaxRpm(11000);
  e.SetPowertrainType(velmora::ePowertrainAllElectric);
  e.Refresh();
  EXPECT_EQ(e.MaxPowerRpmOfMap(0), 3000) << "the first of equal maxima";
  EXPECT_EQ(e.MaxPowerRpmOfMap(1), 11000) << "held at the motor's speed limit";
  EXPECT_EQ(e.MaxPowerRpm(), 3000);
  EXPECT_EQ(Catch([&] { e.MaxPowerRpmOfMap(2); }).number, platform::err::kSubscriptOutOfRange);
  EXPECT_EQ(Catch([&] { e.MaxPowerRpmOfMap(-1); }).number, platform::err::kSubscriptOutOfRange);

  // The first point of map 0 is now 2500.5 x 400 = 1000200, more than the 720000 of the next one,
  // so the maximum moves to 2500.5. Rounding half to even gives 2500, where rounding half up would
  // give 2501.
  maps(1, 0, 0) = 2500.5;
  maps(1, 2, 0) = 400;
  e.SetMotorTorqueTablesMultiMap(velmora::eUCTorque_N_m, maps);
  e.Refresh();
  EXPECT_EQ(e.MaxPowerRpmOfMap(0), 2500) << "rounded half to even";

  // This type uses motor maps as well, but Refresh finds the speeds for the all-electric type
  // alone. It also clears the earlier results, so the values found above do not linger.
  e.SetPowertrainType(velmora::ePowertrainFullMotorGenerator);
  e.Refresh();
  EXPECT_EQ(e.MaxPowerRpm(), 0);
  EXPECT_EQ(e.MaxPowerRpmOfMap(1), 0);
}

TEST(Energy, PropertiesConvertThroughTheirUnits) {
  Energy e;
  e.SetBoostTorqueMax(velmora::eUCTorque_lb_ft, 100);
  EXPECT_NEAR(e.BoostTorqueMax(), 135.58, 0.01);
  EXPECT_NEAR(e.BoostTorqueMax(velmora::eUCTorque_lb_ft), 100, 1e-9);
  e.SetBoostPowerMax(velmora::eUCPower_kW, 120);
  EXPECT_DOUBLE_EQ(e.BoostPowerMax(), 120000);
  e.SetMotorInertia(velmora::eUCRotationalInertia_kg_mm2, 20000);
  EXPECT_NEAR(e.MotorInertia(), 0.02, 1e-12);

  // The unit given applies to the torques in the body. Row 0 holds throttles and column 0 speeds,
  // and both are stored as they come: 100000 N mm becomes 100 N m, while 9000 rpm stays 9000.
  e.SetMotorTorqueTable(velmora::eUCTorque_N_mm, Table2d({{0, 0, 1}, {1000, -5000, 100000}, {9000, -6000, 90000}}));
  const DoubleArray internal = e.MotorTorqueTable();
  EXPECT_DOUBLE_EQ(internal(1, 2), 100) << "body converted";
  EXPECT_DOUBLE_EQ(internal(2, 0), 9000) << "rpm ordinates unchanged";
  EXPECT_DOUBLE_EQ(internal(0, 2), 1) << "throttle ordinates unchanged";
  EXPECT_DOUBLE_EQ(e.MotorTorqueTable(velmora::eUCTorque_N_mm)(2, 1), -6000);

  // Both columns of this curve have units: 100 kg of force is 980.665 N, and 4 N per square mm is
  // 40 bar, or 40000 mbar.
  e.SetBrakePressureTable(velmora::ePosF, velmora::eUCForce_kg, velmora::eUCPressure_N_per_mm2, Table2d({{0, 0}, {100, 4}}));
  const DoubleArray curve = e.BrakePressureTable(velmora::ePosF);
  EXPECT_NEAR(curve(1, 0), 980.665, 1e-9);
  EXPECT_NEAR(curve(1, 1), 40000, 1e-9);
  e.SetGeneratorTorqueTable(velmora::eUCTorque_N_mm, Table2d({{1000, -150000}, {9000, -90000}}));
  EXPECT_DOUBLE_EQ(e.GeneratorTorqueTable()(0, 0), 1000);
  EXPECT_DOUBLE_EQ(e.GeneratorTorqueTable()(1, 1), -90);
  // Two units are at work here: the torque unit converts the ordinates in row 0 and the power unit
  // the body. So -2000 N mm becomes -2 N m and 4 kW becomes 4000 W, while the speed of 9000 in
  // column 0 is not touched.
  e.SetMGUPowerLossTable(velmora::eUCTorque_N_mm, velmora::eUCPower_kW, Table2d({{0, -2000, 2000}, {0, 1, 2}, {9000, 3, 4}}));
  const DoubleArray loss = e.MGUPowerLossTable();
  EXPECT_DOUBLE_EQ(loss(0, 1), -2);
  EXPECT_DOUBLE_EQ(loss(2, 2), 4000);
  EXPECT_DOUBLE_EQ(loss(2, 0), 9000);
}

TEST(Energy, PositionsAndTableShapesAreChecked) {
  Energy e;
  // Front and rear are the two valid positions. Other numbers are refused with the application's
  // name as the error source, not with the name of the property.
  for (int32_t position : {0, 3, 4}) {
    const Raised r = Catch([&] { e.SetUseAxleRecovery(position, true); });
    EXPECT_EQ(r.number, platform::err::kInvalidPropertyArrayIndex) << position;
    EXPECT_EQ(r.source, std::string(velmora::kApplicationName));
    EXPECT_EQ(r.description, "Invalid position argument");
    EXPECT_EQ(Catch([&] { e.BrakePressureTable(position); }).number, platform::err::kInvalidPropertyArrayIndex);
  }
  e.SetUseAxleRecovery(velmora::ePosR, true);
  EXPECT_FALSE(e.UseAxleRecovery(velmora::ePosF));
  EXPECT_TRUE(e.UseAxleRecovery(velmora::ePosR));

  // A curve given as a single column fails with 9 and keeps the previous curve.
  e.SetGeneratorTorqueTable(velmora::eUCTorque_N_m, Table2d({{1000, -10}, {2000, -20}}));
  const Raised r = Catch([&] { e.SetGeneratorTorqueTable(velmora::eUCTorque_N_m, DoubleArray({0, 2}, {0, 0})); });
  EXPECT_EQ(r.number, platform::err::kSubscriptOutOfRange);
  EXPECT_EQ(e.GeneratorTorqueTable()(1, 1), -20);
}

TEST(Energy, MapsTravelAsOneThreeDimensionalTable) {
  auto e = SampleEnergy();
  EXPECT_EQ(e->MotorMapCount(), 2);
  const DoubleArray lbft = e->MotorTorqueTablesMultiMap(velmora::eUCTorque_lb_ft);
  EXPECT_EQ(lbft.UBound(3), 1);
  // The expected value goes through the converter itself, so the exact comparison checks that the
  // right cell is converted with the right unit. The speed ordinate beside it must come out as the
  // plain 6000.
  EXPECT_DOUBLE_EQ(lbft(2, 2, 1), velmora::UnitsConverter::Defaults().CExtVal(160, velmora::eUCTorque, velmora::eUCTorque_lb_ft));
  EXPECT_DOUBLE_EQ(lbft(2, 0, 1), 6000);
  Energy other;
  other.SetMotorTorqueTablesMultiMap(velmora::eUCTorque_lb_ft, lbft);
  EXPECT_EQ(other.MotorMapCount(), 2);
  // Newton metres were turned into pound feet and back, so the value may differ in its last digits
  // and is compared with a tolerance.
  EXPECT_NEAR(other.MotorTorqueTablesMultiMap()(2, 2, 1), 160, 1e-9);
  // The single-map let replaces every map.
  other.SetMotorTorqueTable(velmora::eUCTorque_N_m, Table2d({{0, 0, 0.5, 1}, {1000, 1, 2, 3}}));
  EXPECT_EQ(other.MotorMapCount(), 1);
  EXPECT_EQ(other.MotorTorqueTablesMultiMap().UBound(2), 3);
}

TEST(Energy, ComparisonCoversEveryStoredValue) {
  struct Case {
    const char* what;
    std::function<void(Energy&)> change;
    bool differs;
  };
  // Each change is made to a fresh sample, so a case shows the effect of one value alone. Pairs
  // such as 0.0004 and 0.01 on a map value lie on either side of the tolerance. A new stored value
  // needs a case here, because a value left out of the comparison would otherwise go unnoticed.
  const std::vector<Case> cases = {
      {"description", [](Energy& e) { e.SetDescription("other"); }, true},
      {"inertia within 6 places", [](Energy& e) { e.SetMotorInertia(1200, 0.0200004); }, false},
      {"inertia", [](Energy& e) { e.SetMotorInertia(1200, 0.020002); }, true},
      {"max rpm", [](Energy& e) { e.SetMotorMaxRpm(12001); }, true},
      {"map value within 3 places", [](Energy& e) {
         // The maps are read out whole, changed in the local array and set again; changing the
         // array alone would leave the object as it was. 160 against 160.0004 counts as equal at
         // three places.
         DoubleArray m = e.MotorTorqueTablesMultiMap();
         m(2, 2, 1) += 0.0004;
         e.SetMotorTorqueTablesMultiMap(1701, m);
       }, false},
      {"map value", [](Energy& e) {
         DoubleArray m = e.MotorTorqueTablesMultiMap();
         m(2, 2, 1) += 0.01;
         e.SetMotorTorqueTablesMultiMap(1701, m);
       }, true},
      {"one map fewer", [](Energy& e) { e.SetMotorTorqueTable(1701, e.MotorTorqueTable()); }, true},
      {"motor when limited", [](Energy& e) { e.SetUseMotorWhenPowerLimited(false); }, true},
      {"gear ratio", [](Energy& e) { e.SetIndependentOverallGearRatio(8.50002); }, true},
      {"split", [](Energy& e) { e.SetIndependentPowerDeliveryTorqueSplit(0.41); }, true},
      {"generator", [](Energy& e) { e.SetGeneratorTorqueTable(1701, Table2d({{1000, -150}, {12000, -101}})); }, true},
      {"generator point fewer", [](Energy& e) { e.SetGeneratorTorqueTable(1701, Table2d({{1000, -150}})); }, true},
      {"mgu loss", [](Energy& e) {
         // One body value goes from 500 to 501, which shows that the cells of the table are
         // compared and not just its bounds and ordinates.
         e.SetMGUPowerLossTable(1701, 1001, Table2d({{0, -200, 200}, {1000, 500, 501}, {12000, 1500, 1500}}));
       }, true},
      {"mgu loss row fewer", [](Energy& e) { e.SetMGUPowerLossTable(1701, 1001, Table2d({{0, -200, 200}, {1000, 500, 500}})); }, true},
      {"front recovery", [](Energy& e) { e.SetUseAxleRecovery(1, true); }, true},
      {"rear recovery", [](Energy& e) { e.SetUseAxleRecovery(2, false); }, true},
      {"recovery model", [](Energy& e) { e.SetUseBrakeRecoveryModel(false); }, true},
      {"front pressure", [](Energy& e) { e.SetBrakePressureTable(1, 602, 1100, Table2d({{0, 0}, {10000, 40001}})); }, true},
      {"rear pressure", [](Energy& e) { e.SetBrakePressureTable(2, 602, 1100, Table2d({{0, 0}, {8001, 30000}})); }, true},
      {"recovery torque", [](Energy& e) {
         e.SetBrakeRecoveryTorqueTable(1100, 1701, Table2d({{0, 0, 50000}, {1000, -10, -100}, {12000, -11, -90}}));
       }, true},
      {"energy within 3 places", [](Energy& e) { e.SetStoredEnergyMax(2200, 4e6 + 0.0004); }, false},
      {"energy", [](Energy& e) { e.SetStoredEnergyMax(2200, 4e6 + 0.01); }, true},
      {"charge max", [](Energy& e) { e.SetStoredChargeMax(0.89); }, true},
      {"charge min", [](Energy& e) { e.SetStoredChargeMin(0.11); }, true},
      {"charge initial", [](Energy& e) { e.SetStoredChargeInitial(0.50002); }, true},
      {"battery model", [](Energy& e) { e.SetUseBatteryModel(false); }, true},
      {"resistance", [](Energy& e) { e.SetBatteryInternalResistance(0.051); }, true},
      {"open voltage", [](Energy& e) { e.SetBatteryOpenVoltageTable(2401, Table2d({{0, 600}, {1, 801}})); }, true},
      {"charge loss", [](Energy& e) { e.SetBatteryChargePowerLossTable(2301, 1001, Table2d({{0, 0, 1}, {0, 0, 0}, {500, 2000, 1801}})); }, true},
      {"discharge loss", [](Energy& e) { e.SetBatteryDischargePowerLossTable(2301, 1001, Table2d({{0, 0, 1}, {0, 0, 0}, {501, 2500, 2200}})); }, true},
      {"charge efficiency", [](Energy& e) { e.SetFixedChargeEfficiency(0.96); }, true},
      {"discharge efficiency", [](Energy& e) { e.SetFixedDischargeEfficiency(0.91); }, true},
      {"boost power", [](Energy& e) { e.SetBoostPowerMax(1001, 120000.01); }, true},
      {"boost torque", [](Energy& e) { e.SetBoostTorqueMax(1701, 0.01); }, true},
      {"boost seconds", [](Energy& e) { e.SetBoostSecondsMax(33.31); }, true},
      {"activations", [](Energy& e) { e.SetBoostActivations(5); }, true},
      {"duration", [](Energy& e) { e.SetBoostDuration(6.1); }, true},
      {"interval", [](Energy& e) { e.SetBoostInterval(2.1); }, true},
      {"can wait", [](Energy& e) { e.SetBoostActivationCanWait(false); }, true},
      {"can split", [](Energy& e) { e.SetBoostDurationCanSplit(true); }, true},
      {"cancel boost", [](Energy& e) { e.SetCancelBoostWhenGripLimited(false); }, true},
      {"cancel regen", [](Energy& e) { e.SetCancelRegenWhenBraking(false); }, true},
      {"powertrain type", [](Energy& e) { e.SetPowertrainType(3); }, false},
  };
  auto a = SampleEnergy();
  for (const Case& c : cases) {
    auto b = SampleEnergy();
    c.change(*b);
    EXPECT_EQ(a->IsDifferent(*b), c.differs) << c.what;
    // Both directions are tried because of the cases with fewer maps, points or rows: a comparison
    // that walked just the smaller table would find no difference from one side.
    EXPECT_EQ(b->IsDifferent(*a), c.differs) << c.what << " (the other way round)";
  }
}

TEST(Energy, DirtinessAndItsMarks) {
  testing_support::ScratchFolder dir;
  auto e = SampleEnergy();
  // The sample was filled through its setters and not saved, so it starts dirty. Writing the file
  // makes it clean, and the next change makes it dirty again.
  EXPECT_TRUE(e->IsDirty());
  ASSERT_TRUE(e->DataWrite(dir.File("e.egy")));
  EXPECT_FALSE(e->IsDirty());
  EXPECT_FALSE(e->IsDifferent(*e->Clone()));
  e->SetBoostInterval(3);
  EXPECT_TRUE(e->IsDirty());
  // The mark can be set by hand in both directions. Clearing it hides the unsaved boost interval,
  // and setting it makes the object dirty without a further change; a clone made then is dirty
  // too.
  e->SetIsDirty(false);
  EXPECT_FALSE(e->IsDirty());
  e->SetIsDirty(true);
  EXPECT_TRUE(e->IsDirty());
  EXPECT_TRUE(e->Clone()->IsDirty());
}

// --- file text ------------------------------------------------------------------------------------

TEST(EnergyFile, TextsReadBackEqual) {
  Energy fresh, other;
  // Even an object holding nothing but defaults must survive the trip through its text.
  other.SetState(fresh.State());
  EXPECT_FALSE(fresh.IsDifferent(other));

  testing_support::ScratchFolder dir;
  auto e = SampleEnergy();
  ASSERT_TRUE(e->DataWrite(dir.File("h.egy")));
  Energy back;
  ASSERT_TRUE(back.DataRead(dir.File("h.egy")));
  EXPECT_FALSE(e->IsDifferent(back));
  EXPECT_EQ(back.MotorMapCount(), 2);
  EXPECT_EQ(back.Filepath(), dir.File("h.egy"));
  const std::string bytes = testing_support::ReadBytes(dir.File("h.egy"));
  EXPECT_NE(bytes.find("[FILEVERSION]\tENERGY 1.2\r\n"), std::string::npos);
  // A table is written one row to a line with tabs between cells, starting with its corner cell
  // and throttles. The map number counts from 0, so this is the second map: at 2000 rpm it gives
  // -40 with the throttle closed and 150 with it open.
  EXPECT_NE(bytes.find("[MOTOR TORQUE DATA MAP 1]\t\r\n0\t0\t1\r\n2000\t-40\t150\r\n"), std::string::npos) << bytes;
  EXPECT_NE(bytes.find("[GENERATOR TORQUE DATA]\t\r\n1000\t-150\r\n12000\t-100\r\n"), std::string::npos);
  EXPECT_NE(bytes.find("[USE BATTERY MODEL]\t-1\r\n"), std::string::npos);
  EXPECT_LT(bytes.find("[BOOST POWER MAX]"), bytes.find("[BOOST TORQUE MAX]"));
  EXPECT_LT(bytes.find("[CANCEL BOOST WHEN GRIP LIMITED]"), bytes.find("[CANCEL REGEN WHEN BRAKING]"));
}

TEST(EnergyFile, HandWrittenCurrentFileMatchesTheSample) {
  Energy e;
  std::vector<std::string> paths;
  // The subscription comes before the read, and the whole list of announced paths is compared, so
  // an announcement made twice would fail just as a missing one would.
  e.FilepathChanged.Subscribe([&](const std::string& p) { paths.push_back(p); });
  ASSERT_TRUE(e.DataRead(Fixture("v1.2 two maps.egy")));
  EXPECT_FALSE(e.IsDifferent(*SampleEnergy()));
  EXPECT_TRUE(e.UseMotorWhenPowerLimited()) << "a flag of 1 is true";
  EXPECT_EQ(paths, std::vector<std::string>{Fixture("v1.2 two maps.egy")});
  // Derived values are those of the defaults until Refresh.
  e.SetPowertrainType(velmora::ePowertrainFullMotorGenerator);
  // The file holds 4 MJ at a charge of 0.5, but the derived energy stays 0 until Refresh. Code
  // that reads a file and uses derived values straight away would work with the old ones.
  EXPECT_EQ(e.InitialStoredEnergy(), 0);
  EXPECT_FALSE(e.IsBoostAvailable());
  e.Refresh();
  EXPECT_DOUBLE_EQ(e.InitialStoredEnergy(), 2e6);
  EXPECT_TRUE(e.IsBoostAvailable());

  // SetState announces the path of the text's own field.
  Energy f;
  std::string announced = "none";
  f.FilepathChanged.Subscribe([&](const std::string& p) { announced = p; });
  // The text carries a path of its own, and SetState takes that one. DataRead, above, puts the
  // path of the file it read in its place.
  f.SetState(testing_support::ReadBytes(Fixture("v1.2 two maps.egy")));
  EXPECT_EQ(announced, "/elsewhere/hybrid.egy");
  EXPECT_EQ(f.Filepath(), "/elsewhere/hybrid.egy");
}

TEST(EnergyFile, OlderVersionsFillWhatTheyLack) {
  struct Case {
    const char* file;
    double generatorAt5000, generatorAt10000;
    bool recoveryModel;
    double frontPressureForce;  // last force point of the front curve
  };
  // Version 1.0 gets no recovery model, a front pressure curve that ends at force 0 and a recovery
  // torque table with one row. Version 1.1 gets the model, a curve up to 10000 and two rows. The
  // sign of the generator torques differs between the two as well, so the versions cannot share
  // one expectation.
  const Case cases[] = {{"v1.0.egy", -100, -150, false, 0}, {"v1.1.egy", 100, 150, true, 10000}};
  for (const Case& c : cases) {
    Energy e;
    ASSERT_TRUE(e.DataRead(Fixture(c.file))) << c.file;
    const DoubleArray g = e.GeneratorTorqueTable();
    EXPECT_EQ(g(0, 0), 5000) << c.file;
    EXPECT_EQ(g(0, 1), c.generatorAt5000) << c.file;
    EXPECT_EQ(g(1, 1), c.generatorAt10000) << c.file;
    EXPECT_EQ(e.UseBrakeRecoveryModel(), c.recoveryModel) << c.file;
    const DoubleArray front = e.BrakePressureTable(velmora::ePosF);
    EXPECT_EQ(front(front.UBound(1), 0), c.frontPressureForce) << c.file;
    EXPECT_EQ(e.BrakeRecoveryTorqueTable().UBound(1), c.recoveryModel ? 2 : 1) << c.file;
    // One map from "MOTOR TORQUE DATA"; the fields of 1.2 take their fixed values.
    EXPECT_EQ(e.MotorMapCount(), 1) << c.file;
    EXPECT_EQ(e.MotorTorqueTable()(2, 2), 80) << c.file;
    // An overall ratio that the file lacks becomes 1, while the torque split, the boost power and
    // the interval become 0 and the flags false.
    EXPECT_EQ(e.IndependentOverallGearRatio(), 1) << c.file;
    EXPECT_EQ(e.IndependentPowerDeliveryTorqueSplit(), 0) << c.file;
    EXPECT_FALSE(e.UseMotorWhenPowerLimited()) << c.file;
    EXPECT_EQ(e.BoostPowerMax(), 0) << c.file;
    EXPECT_EQ(e.BoostInterval(), 0) << c.file;
    EXPECT_FALSE(e.BoostActivationCanWait()) << c.file;
    // Fields every version has.
    EXPECT_EQ(e.BoostTorqueMax(), 60) << c.file;
    EXPECT_EQ(e.BoostActivations(), 4) << c.file;
    EXPECT_DOUBLE_EQ(e.StoredChargeMax(), 0.9) << c.file;
    EXPECT_DOUBLE_EQ(e.FixedDischargeEfficiency(), 0.9) << c.file;
  }
  Energy e0;
  e0.DataRead(Fixture("v1.0.egy"));
  EXPECT_TRUE(e0.CancelRegenWhenBraking()) << "a flag of 1 is true";
  EXPECT_TRUE(e0.UseAxleRecovery(velmora::ePosR));
  EXPECT_EQ(e0.Filepath(), Fixture("v1.0.egy"));
}

TEST(EnergyFile, MapListReadsFromItsFields) {
  const std::string text = SampleEnergy()->State();
  // Without the count one map is read: the one numbered 0.
  std::string noCount = text;
  const std::size_t at = noCount.find("[MOTOR TORQUE MAP COUNT]\t2\r\n");
  ASSERT_NE(at, std::string::npos);
  // Just the count line goes and the field of map 1 stays in the text, so the single map read
  // shows that the count decides how many maps are taken. The 100 is map 0's full-throttle torque
  // at 2000 rpm.
  noCount.erase(at, std::string("[MOTOR TORQUE MAP COUNT]\t2\r\n").size());
  Energy e;
  e.SetState(noCount);
  EXPECT_EQ(e.MotorMapCount(), 1);
  EXPECT_EQ(e.MotorTorqueTable()(1, 2), 100);

  // A count below 1 fails; a map whose bounds differ from map 0 is refused.
  std::string zero = text;
  // The position found in the full text also holds for this copy, because the erasing above was
  // done on another one.
  zero.replace(at, std::string("[MOTOR TORQUE MAP COUNT]\t2").size(), "[MOTOR TORQUE MAP COUNT]\t0");
  Raised r = Catch([&] { e.SetState(zero); });
  EXPECT_NE(r.number, 0);
  EXPECT_EQ(r.source, "Energy.State");
  std::string ragged = text;
  // This row belongs to map 1 alone, as map 0 has -60 and 120 at 6000 rpm. Taking it out leaves
  // two speeds against the three of map 0, and maps that share one three-dimensional table must
  // have equal bounds.
  const std::string map1Row = "6000\t-50\t160\r\n";
  ASSERT_NE(ragged.find(map1Row), std::string::npos);
  ragged.erase(ragged.find(map1Row), map1Row.size());
  r = Catch([&] { e.SetState(ragged); });
  EXPECT_EQ(r.source, "Energy.State");
  EXPECT_NE(r.description.find("MOTOR TORQUE DATA MAP 1"), std::string::npos) << r.description;
  EXPECT_EQ(e.MotorMapCount(), 1) << "a failed text changes nothing";
}

TEST(EnergyFile, CurvesMustBePresentTablesMayBeAbsent) {
  const std::string text = SampleEnergy()->State();
  // Cuts from the field's opening bracket up to the next one, so the name goes together with all
  // rows of its table. This works while no value within the field contains a bracket.
  auto without = [&](const std::string& field) {
    const std::size_t start = text.find("[" + field + "]");
    const std::size_t end = text.find("[", start + 1);
    std::string t = text;
    t.erase(start, end - start);
    return t;
  };
  for (const char* curve : {"GENERATOR TORQUE DATA", "BRAKE PRESSURE DATA F", "BATTERY OPEN VOLTAGE DATA"}) {
    Energy e;
    const Raised r = Catch([&] { e.SetState(without(curve)); });
    EXPECT_EQ(r.number, platform::err::kSubscriptOutOfRange) << curve;
    EXPECT_EQ(r.source, "Energy.State") << curve;
    // The sample's text has a description, so an empty one shows that nothing was taken over
    // before the missing curve was noticed.
    EXPECT_EQ(e.Description(), "") << curve;
  }
  Energy e;
  // A missing table is read as a single cell holding 0, which has no ordinates and no body. The
  // read succeeds, and it is left to IsValid to report the missing data points.
  e.SetState(without("MGU POWER LOSS DATA"));
  EXPECT_EQ(e.MGUPowerLossTable().UBound(1), 0);
  EXPECT_EQ(e.MGUPowerLossTable()(0, 0), 0);
}

TEST(EnergyFile, VersionsAreWholeTexts) {
  const std::string text = SampleEnergy()->State();
  // The version has to match as text: 1.20 is refused although it equals 1.2 as a number, and so
  // are newer and older numbers and another component's name. The 10 below is the length of the
  // text "ENERGY 1.2".
  for (const char* version : {"ENERGY 1.3", "ENERGY 0.9", "ENERGY 1.20", "GEARBOX 1.2"}) {
    std::string t = text;
    t.replace(t.find("ENERGY 1.2"), 10, version);
    Energy e;
    const Raised r = Catch([&] { e.SetState(t); });
    EXPECT_EQ(r.number, velmora::err::kIncompatibleFileVersion) << version;
    EXPECT_EQ(r.source, "Energy.State") << version;
    EXPECT_EQ(r.description.rfind("Energy\r\n", 0), 0u) << r.description;
    // The text holds two maps, so a count still at the default of 1 shows that the refusal comes
    // before the maps are stored.
    EXPECT_EQ(e.MotorMapCount(), 1) << version;
  }
}

// --- validity -------------------------------------------------------------------------------------

TEST(EnergyValidity, ConventionalCarIsNotChecked) {
  Energy e;
  // A charge limit of -4 would fail for an electric type. Here the result is true and the caller's
  // text is left alone, so a valid result for a conventional car says nothing about its stored
  // values.
  e.SetStoredChargeMax(-4);
  std::string status = "untouched";
  EXPECT_TRUE(e.IsValid(status));
  EXPECT_EQ(status, "untouched");
}

TEST(EnergyValidity, DefaultBoostCarListsItsMissingData) {
  Energy e;
  e.SetPowertrainType(velmora::ePowertrainBoostThroughEngine);
  std::string status;
  EXPECT_FALSE(e.IsValid(status));
  // The lines come in a fixed order: the generator table, the loss table, the stored energy and
  // then the efficiencies. Callers see this exact text, so moving a check changes the report. The
  // efficiencies are listed because the battery model is off by default.
  EXPECT_EQ(ProblemLines(status),
            "* There must be at least two RPM data points in generator torque table\r\n"
            "* There must be at least two RPM data points in MGU power loss table\r\n"
            "* There must be at least two torque data points in MGU power loss table\r\n"
            "* Maximum stored energy must be greater than  0\r\n"
            "* Fixed charge efficiency must be greater than  0\r\n"
            "* Fixed discharge efficiency must be greater than  0\r\n");
}

TEST(EnergyValidity, CompleteSampleIsValidForEveryElectricType) {
  for (int32_t type = 1; type <= 4; ++type) {
    auto e = SampleEnergy();
    e->SetPowertrainType(type);
    // A valid result does not clear or change the text, so a caller that passes in an old report
    // gets it back; the return value is what tells the two apart.
    std::string status = "untouched";
    EXPECT_TRUE(e->IsValid(status)) << type << "\n" << status;
    EXPECT_EQ(status, "untouched");
  }
}

TEST(EnergyValidity, FixedEfficienciesMustLieAboveZeroAndAtMostOne) {
  struct Case {
    double efficiency;
    const char* line;  // nullptr: valid
  };
  // Each bad value yields exactly one line. Zero and not-a-number get the "greater than" line,
  // while -0.1 and 1.2 get the range line, so a negative value is not reported twice. The upper
  // limit of 1 is itself allowed.
  const Case cases[] = {{1, nullptr},
                        {0.5, nullptr},
                        {0, "* Fixed charge efficiency must be greater than  0\r\n"},
                        {std::nan(""), "* Fixed charge efficiency must be greater than  0\r\n"},
                        {-0.1, "* Fixed charge efficiency must be equal to or between  0 and 1\r\n"},
                        {1.2, "* Fixed charge efficiency must be equal to or between  0 and 1\r\n"}};
  for (const Case& c : cases) {
    auto e = SampleEnergy();
    e->SetPowertrainType(velmora::ePowertrainBoostThroughEngine);
    // The sample uses the battery model, and with it the fixed efficiencies are skipped. It is
    // switched off so that the value under test is looked at.
    e->SetUseBatteryModel(false);
    e->SetFixedChargeEfficiency(c.efficiency);
    std::string status;
    EXPECT_EQ(e->IsValid(status), c.line == nullptr) << c.efficiency;
    if (c.line) {
      EXPECT_EQ(ProblemLines(status), c.line) << c.efficiency;
    }
  }
  // With the battery model the fixed efficiencies are not used and not checked.
  auto e = SampleEnergy();
  e->SetPowertrainType(velmora::ePowertrainBoostThroughEngine);
  e->SetFixedChargeEfficiency(0);
  EXPECT_TRUE(e->IsValid());
}

TEST(EnergyValidity, ChecksFollowTheOptionsInUse) {
  struct Case {
    const char* what;
    int32_t type;
    std::function<void(Energy&)> change;
    std::string lines;
  };
  // Each case starts from the valid sample and gives the complete expected report, so it also
  // shows that no other line appears. An empty text means that the changed system must still be
  // valid, which is how the cases show that data not in use is left unchecked.
  const std::vector<Case> cases = {
      {"charge limits equal", 2, [](Energy& e) { e.SetStoredChargeMin(0.9); },
       "* Maximum usable stored charge must be greater than minimum\r\n"},
      {"maps of one rpm row, reported once", 4,
       [](Energy& e) {
         // All three maps have a single speed row. The maps share their bounds, so one line covers
         // them all instead of one for each map.
         DoubleArray maps({0, 1}, {0, 2}, {0, 2});
         for (int32_t k = 0; k <= 2; ++k) {
           maps(0, 2, k) = 1;
           maps(1, 0, k) = 5000;
         }
         e.SetMotorTorqueTablesMultiMap(1701, maps);
       },
       "* There must be at least two RPM data points in motor torque table\r\n"},
      {"map value beyond the generator limit", 4,
       [](Energy& e) {
         // Cell (3, 1, 1) is the closed-throttle torque at 12000 rpm of map 1. The generator curve
         // is made flat at -150 so that the limit in the message does not depend on the speed; the
         // sample's own curve would give -100 there.
         DoubleArray maps = e.MotorTorqueTablesMultiMap();
         maps(3, 1, 1) = -200;
         e.SetMotorTorqueTablesMultiMap(1701, maps);
         e.SetGeneratorTorqueTable(1701, Table2d({{1000, -150}, {12000, -150}}));
       },
       "* Motor torque table value -200 in row 3 of map 1 exceeds generator torque limit -150\r\n"},
      {"the limit itself passes", 4,
       [](Energy& e) {
         // The same cell is now set exactly to the limit, which is allowed: a torque fails when it
         // lies beyond -150, not when it equals it.
         DoubleArray maps = e.MotorTorqueTablesMultiMap();
         maps(3, 1, 1) = -150;
         e.SetMotorTorqueTablesMultiMap(1701, maps);
         e.SetGeneratorTorqueTable(1701, Table2d({{1000, -150}, {12000, -150}}));
       },
       ""},
      {"maps unchecked without motor maps", 3,
       [](Energy& e) {
         // A first throttle of 0.2 is an error for a type that uses the maps. Type 3 does not use
         // them, so they may hold anything here.
         DoubleArray maps = e.MotorTorqueTablesMultiMap();
         maps(0, 1, 0) = 0.2;
         e.SetMotorTorqueTablesMultiMap(1701, maps);
       },
       ""},
      {"throttle ordinates", 1,
       [](Energy& e) {
         // Map 1 now has the throttles 0.2 and 1.5. Both ends are wrong, which gives two lines.
         // 0.2 still lies between 0 and 1, so the range check adds a line for column 2 alone. Map
         // 0 is untouched and adds nothing.
         DoubleArray maps = e.MotorTorqueTablesMultiMap();
         maps(0, 1, 1) = 0.2;
         maps(0, 2, 1) = 1.5;
         e.SetMotorTorqueTablesMultiMap(1701, maps);
       },
       "* First throttle value in motor torque table for map 1 must be 0%\r\n"
       "* Last throttle value in motor torque table for map 1 must be 100%\r\n"
       "* Throttle value  2 of motor torque table for map 1 must be equal to or between  0 and 1\r\n"},
      {"one generator point skips the limit checks", 4,
       [](Energy& e) {
         // With a limit of 0 the sample's negative torques would all lie beyond it. The limit
         // checks need a curve of at least two points, so the report holds the cause and not a
         // long list of consequences.
         e.SetGeneratorTorqueTable(1701, Table2d({{1000, 0}}));
       },
       "* There must be at least two RPM data points in generator torque table\r\n"},
      {"independent drive", 3,
       [](Energy& e) {
         e.SetIndependentOverallGearRatio(0);
         e.SetIndependentPowerDeliveryTorqueSplit(1.1);
       },
       "* Independent overall gear ratio must be greater than  0\r\n"
       "* Independent power delivery torque split must be equal to or between  0 and 1\r\n"},
      {"independent drive unchecked for other types", 2,
       [](Energy& e) { e.SetIndependentOverallGearRatio(0); }, ""},
      {"only the first failing value of the first loss row", 2,
       [](Energy& e) {
         // All four losses are negative, yet one line is written, without a row or column. A user
         // who corrects one value may therefore meet the same line again.
         e.SetMGUPowerLossTable(1701, 1001, Table2d({{0, -200, 200}, {1000, -5, -6}, {12000, -7, -8}}));
       },
       "* MGU power loss table values must be greater than  0\r\n"},
      {"recovery torque beyond the limit", 2,
       [](Energy& e) {
         // At 1000 rpm the sample's generator limit is -150, so -160 lies beyond it. The row in
         // the message is the table's row index, with the ordinates in row 0.
         e.SetBrakeRecoveryTorqueTable(1100, 1701, Table2d({{0, 0, 50000}, {1000, -10, -160}, {12000, -10, -90}}));
       },
       "* Brake recovery torque table value -160 in row 1 exceeds generator torque limit -150\r\n"},
      {"recovery tables unchecked without the model", 2,
       [](Energy& e) {
         // The front curve has a single point, which would be reported if the recovery model were
         // on.
         e.SetUseBrakeRecoveryModel(false);
         e.SetBrakePressureTable(1, 602, 1100, Table2d({{0, 0}}));
       },
       ""},
      {"front pressure curve", 2,
       [](Energy& e) { e.SetBrakePressureTable(1, 602, 1100, Table2d({{0, 0}, {-5, -1}})); },
       "* Front brake pressure table force value  1 must be greater than  0\r\n"
       "* Front brake pressure table force ordinates must be monotonic positive\r\n"
       "* Front brake pressure table pressure value  1 must be greater than  0\r\n"},
      {"rear pressure curve of one point", 2,
       [](Energy& e) { e.SetBrakePressureTable(2, 602, 1100, Table2d({{0, 0}})); },
       "* There must be at least two force data points in rear brake pressure table\r\n"},
      {"battery tables unchecked without the model", 2,
       [](Energy& e) {
         // Switching the battery model off brings the fixed efficiencies into the check instead.
         // The sample sets them to 0.95 and 0.9, so they pass and the report stays empty.
         e.SetUseBatteryModel(false);
         e.SetBatteryOpenVoltageTable(2401, Table2d({{0, 0}}));
       },
       ""},
      {"open voltage curve", 2,
       [](Energy& e) { e.SetBatteryOpenVoltageTable(2401, Table2d({{0.1, 600}, {0.9, 0}})); },
       "* First SOC value in battery open voltage table must be 0%\r\n"
       "* Last SOC value in battery open voltage table must be 100%\r\n"
       "* Battery open voltage table voltage value  1 must be greater than  0\r\n"},
      {"battery loss table of one row", 2,
       [](Energy& e) { e.SetBatteryChargePowerLossTable(2301, 1001, Table2d({{0, 0, 1}, {0, -1, 0}})); },
       "* There must be at least two current data points in battery charge power loss table\r\n"
       "* Battery charge power loss table values must be greater than  0\r\n"},
      {"boost values", 2,
       [](Energy& e) {
         // The text says "greater than 0", yet the sample is valid with a boost torque of 0, so
         // for boost values it takes a negative number to be sure of a line.
         e.SetBoostActivations(-1);
         e.SetBoostInterval(-2);
       },
       "* Number of boost activations must be greater than  0\r\n* Boost interval must be greater than  0\r\n"},
  };
  for (const Case& c : cases) {
    auto e = SampleEnergy();
    e->SetPowertrainType(c.type);
    c.change(*e);
    std::string status;
    const bool valid = e->IsValid(status);
    // The report is printed when the result is not the expected one; without it a case that fails
    // unexpectedly would not show which check objected.
    EXPECT_EQ(valid, c.lines.empty()) << c.what << "\n" << status;
    if (!valid) {
      EXPECT_EQ(ProblemLines(status), c.lines) << c.what;
    }
  }
}

TEST(EnergyFile, EveryDeclaredFieldRoundTrips) {
  testing_support::CheckEveryDeclaredFieldRoundTrips(*SampleEnergy());
}

TEST(EnergyFile, FieldsAreReadByTheEnginesOnePolicy) {
  const std::string text = SampleEnergy()->State();
  const auto with = [&](const std::string& line, const std::string& replacement) {
    std::string t = text;
    const std::size_t at = t.find(line);
    EXPECT_NE(at, std::string::npos) << line;
    // Replacing at a position that was not found would throw an exception. With this guard a line
    // missing from the sample's text fails the expectation above, which names it, and the test
    // goes on.
    if (at != std::string::npos) t.replace(at, line.size(), replacement);
    return t;
  };
  // A number that is no number read as 0 before; it is refused now, naming the field.
  struct Refused {
    const char* line;
    const char* replacement;
    const char* named;
  };
  // A refused field must be named in the error, so that a user can find it in the file. In the
  // last case the count is a proper number but more than the text could hold, and it is refused
  // for that reason.
  const Refused refused[] = {
      {"[STORED ENERGY MAX]\t4000000", "[STORED ENERGY MAX]\tfull", "\"STORED ENERGY MAX\" holds \"full\""},
      {"[BOOST ACTIVATIONS]\t4", "[BOOST ACTIVATIONS]\tfour", "\"BOOST ACTIVATIONS\""},
      {"[USE BATTERY MODEL]\t-1", "[USE BATTERY MODEL]\tyes", "\"USE BATTERY MODEL\""},
      {"[MOTOR TORQUE MAP COUNT]\t2", "[MOTOR TORQUE MAP COUNT]\t10000000",
       "\"MOTOR TORQUE MAP COUNT\" holds the count 10000000, more than the text can hold"},
  };
  for (const Refused& c : refused) {
    Energy e;
    const Raised r = Catch([&] { e.SetState(with(c.line, c.replacement)); });
    EXPECT_NE(r.number, 0) << c.replacement;
    EXPECT_EQ(r.source, "Energy.State") << c.replacement;
    EXPECT_NE(r.description.find(c.named), std::string::npos) << r.description;
    EXPECT_EQ(e.Description(), "") << c.replacement;
  }
  // Flags read the words True and False as every flag of a file does (the word was read as false).
  Energy e;
  // The words are read whatever the case of their letters, as "False" here and "TRUE" below show,
  // next to the number -1 that the engine writes itself.
  e.SetState(with("[USE BATTERY MODEL]\t-1", "[USE BATTERY MODEL]\tFalse"));
  EXPECT_FALSE(e.UseBatteryModel());
  e.SetState(with("[CANCEL REGEN WHEN BRAKING]\t-1", "[CANCEL REGEN WHEN BRAKING]\tTRUE"));
  EXPECT_TRUE(e.CancelRegenWhenBraking());
}

TEST(EnergyFile, AFileThatCannotBeTakenWholeIsRefusedBeforeAnythingChanges) {
  struct Case {
    const char* file;
    int32_t number;
    const char* named;
  };
  // The first two files hold 3.4E+39 and -3.4E+39, which lie beyond the single-precision range of
  // about 3.4E+38 in either direction and are refused as overflow. The third fails with the
  // subscript error, because of its map count.
  const Case cases[] = {
      {"v1.2 loss beyond single.egy", platform::err::kOverflow, "\"MGU POWER LOSS DATA\" holds \"3.4E+39\" at row"},
      {"v1.2 torque beyond single.egy", platform::err::kOverflow,
       "\"MOTOR TORQUE DATA MAP 1\" holds \"-3.4E+39\" at row"},
      {"v1.2 map count ten million.egy", platform::err::kSubscriptOutOfRange,
       "\"MOTOR TORQUE MAP COUNT\" holds the count 10000000"},
  };
  testing_support::ScratchFolder dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    auto e = SampleEnergy();
    // Writing first gives the object a path and makes it clean, so that the checks at the end can
    // tell whether the refused read changed the path or the dirty mark.
    ASSERT_TRUE(e->DataWrite(dir.File("good.egy")));
    const std::string before = e->State();
    const Raised r = Catch([&] { e->DataRead(Fixture(c.file)); });
    EXPECT_EQ(r.number, c.number) << r.description;
    EXPECT_EQ(r.source, "Energy.DataRead");
    EXPECT_NE(r.description.find(c.named), std::string::npos) << r.description;
    EXPECT_NE(r.description.find(Fixture(c.file)), std::string::npos) << r.description;
    // Comparing the whole text covers every field it holds at once. A reader that stored fields
    // one by one as it went would fail here, as the first ones would already have been replaced.
    EXPECT_EQ(e->State(), before);
    EXPECT_EQ(e->Filepath(), dir.File("good.egy"));
    EXPECT_FALSE(e->IsDirty());
  }
}

TEST(Energy, DeclaredChecksAreTheBoundsOfTheValidationWhereItAppliesThem) {
  // Each check is tried in a system whose powertrain and models make the validation apply it.
  const std::set<std::string> always = {"STORED ENERGY MAX", "STORED CHARGE MAX", "STORED CHARGE MIN",
                                        "STORED CHARGE INITIAL", "BOOST POWER MAX", "BOOST TORQUE MAX",
                                        "BOOST SECONDS MAX", "BOOST ACTIVATIONS", "BOOST DURATION", "BOOST INTERVAL"};
  // The needs exclude each other: the battery resistance is checked with the battery model on and
  // the fixed efficiencies with it off, and the gear ratio and torque split need the independent
  // type. No single system applies every check, so three are used.
  struct Case {
    int32_t type;
    bool battery;
    std::set<std::string> applied;
  } cases[] = {
      {velmora::ePowertrainFullMotorGenerator, true, {"MOTOR INERTIA", "MOTOR MAX RPM", "BATTERY INTERNAL RESISTANCE"}},
      {velmora::ePowertrainAllElectric, false, {"FIXED CHARGE EFFICIENCY", "FIXED DISCHARGE EFFICIENCY"}},
      {velmora::ePowertrainBoostIndependent, true,
       {"INDEPENDENT OVERALL GEAR RATIO", "INDEPENDENT POWER DELIVERY TORQUE SPLIT"}},
  };
  std::set<std::string> tried, declared;
  for (Case& c : cases) {
    SCOPED_TRACE(c.type);
    std::unique_ptr<Energy> e = SampleEnergy();
    e->SetPowertrainType(c.type);
    e->SetUseBatteryModel(c.battery);
    e->Refresh();
    // The common checks are added to the case's own set, which is why the loop takes its cases by
    // a reference that can be changed.
    c.applied.insert(always.begin(), always.end());
    // The declared names are replaced on each turn while the tried ones add up, so the comparison
    // after the loop sets the union of the three systems against the declared checks. A newly
    // declared check that no case applies makes that comparison fail.
    declared = testing_support::ExpectDeclaredChecksAreTheValidityChecks(*e, c.applied);
    tried.insert(c.applied.begin(), c.applied.end());
  }
  EXPECT_EQ(tried, declared) << "every declared check is tried where it applies";
}
