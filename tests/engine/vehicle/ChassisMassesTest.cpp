// The chassis's properties (positions, units, defaults) and the masses, shares and angles it derives.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <string>
#include <functional>
#include <set>

#include "TestSupport.h"
#include "foundation/EngineLibrary.h"
#include "platform/Error.h"
#include "utilities/CTrigonometry.h"
#include "vehicle/Chassis.h"

using testing_support::Catch;
using testing_support::Raised;

using namespace velmora;


TEST(ChassisMasses, NewChassisHoldsTheDefaultsAndNoMass) {
  Chassis c;
  EXPECT_EQ(c.BrakingAuthorityMax(), 100000);
  EXPECT_EQ(c.BrakingPropFront(), 0.6);
  EXPECT_EQ(c.FuelDensity(), 1);
  EXPECT_EQ(c.DriveType(), Chassis::kDriveRearWheel);
  EXPECT_FALSE(c.SetupWheelsAreUsed());
  EXPECT_FALSE(c.LazyGearChange());
  for (int32_t p = ePosF; p <= ePosRR; ++p) {
    EXPECT_EQ(c.TotalMassSetup(p), 0) << p;
    EXPECT_EQ(c.TotalMassGrid(p), 0) << p;
    EXPECT_EQ(c.SprungMassGrid(p), 0) << p;
    EXPECT_EQ(c.UnsprungMassGrid(p), 0) << p;
  }
  EXPECT_EQ(c.MassPropFrontGrid(), 0);
  EXPECT_EQ(c.SprungMassPropFrontGrid(), 0);
}

TEST(ChassisMasses, InitialiseResetsEverythingButTheLazyGearChange) {
  Chassis c;
  c.SetLazyGearChange(true);
  c.SetWheelbase(2500);
  c.SetBrakingPropFront(0.5);
  c.SetTotalMassSetup(ePosFL, 200);
  c.Refresh();
  c.Initialise();
  EXPECT_TRUE(c.LazyGearChange());
  EXPECT_EQ(c.Wheelbase(), 0);
  EXPECT_EQ(c.BrakingPropFront(), 0.6);
  EXPECT_EQ(c.TotalMassSetup(ePosFL), 0);
  EXPECT_EQ(c.TotalMassGrid(ePosT), 0);
}

TEST(ChassisMasses, SampleChassisDerivesTheMassesAsRun) {
  auto c = Chassis::CreateSampleChassis();
  c->Refresh();
  struct Case {
    const char* what;
    double actual;
    double expected;
  };
  const Case cases[] = {
      {"TMS F", c->TotalMassSetup(ePosF), 426.4},
      {"TMS R", c->TotalMassSetup(ePosR), 595.6},
      {"TMS T", c->TotalMassSetup(ePosT), 1022},
      {"UMS FR", c->UnsprungMassSetup(ePosFR), 23},
      {"UMS RR", c->UnsprungMassSetup(ePosRR), 33},
      {"UMS F", c->UnsprungMassSetup(ePosF), 46},
      {"UMS R", c->UnsprungMassSetup(ePosR), 66},
      {"UMG FL", c->UnsprungMassGrid(ePosFL), 23.5},
      {"UMG FR", c->UnsprungMassGrid(ePosFR), 23.5},
      {"UMG RL", c->UnsprungMassGrid(ePosRL), 34},
      {"UMG RR", c->UnsprungMassGrid(ePosRR), 34},
      {"UMG F", c->UnsprungMassGrid(ePosF), 47},
      {"UMG R", c->UnsprungMassGrid(ePosR), 68},
      {"SMS F", c->SprungMassSetup(ePosF), 380.4},
      {"SMS R", c->SprungMassSetup(ePosR), 529.6},
      {"SMS T", c->SprungMassSetup(ePosT), 910},
      {"TMG FL", c->TotalMassGrid(ePosFL), 225.425},
      {"TMG FR", c->TotalMassGrid(ePosFR), 225.425},
      {"TMG RL", c->TotalMassGrid(ePosRL), 315.075},
      {"TMG RR", c->TotalMassGrid(ePosRR), 315.075},
      {"TMG F", c->TotalMassGrid(ePosF), 450.85},
      {"TMG R", c->TotalMassGrid(ePosR), 630.15},
      {"TMG T", c->TotalMassGrid(ePosT), 1081},
      {"mass share", c->MassPropFrontGrid(), 450.85 / 1081},
      {"SMG F", c->SprungMassGrid(ePosF), 403.85},
      {"SMG R", c->SprungMassGrid(ePosR), 562.15},
      {"SMG T", c->SprungMassGrid(ePosT), 966},
      {"sprung share", c->SprungMassPropFrontGrid(), 403.85 / 966},
  };
  for (const Case& k : cases) EXPECT_NEAR(k.actual, k.expected, 1e-9) << k.what;
  EXPECT_NEAR(c->MassPropFrontGrid(), 0.41707, 5e-6);
  EXPECT_NEAR(c->SprungMassPropFrontGrid(), 0.41806, 5e-6);

  // Without setup wheels the unsprung changes do not apply.
  c->SetSetupWheelsAreUsed(false);
  c->Refresh();
  for (int32_t p : {ePosFL, ePosFR, ePosRL, ePosRR, ePosF, ePosR})
    EXPECT_DOUBLE_EQ(c->UnsprungMassGrid(p), c->UnsprungMassSetup(p)) << p;
  EXPECT_NEAR(c->TotalMassGrid(ePosT), 1078, 1e-9);
}

TEST(ChassisMasses, CornersOfAnAxleRunWithEqualMassesWhateverTheSetupSplit) {
  Chassis c;
  c.SetTotalMassSetup(ePosFL, 150);
  c.SetTotalMassSetup(ePosFR, 170);
  c.SetTotalMassSetup(ePosRL, 200);
  c.SetTotalMassSetup(ePosRR, 260);
  c.SetUnsprungMassSetup(ePosFL, 20);
  c.SetUnsprungMassSetup(ePosRL, 30);
  c.SetFuelVolumeDelta(10);
  c.SetFuelDensity(0.75);
  c.SetFuelMassPropFront(0.2);
  c.Refresh();
  EXPECT_DOUBLE_EQ(c.TotalMassGrid(ePosFL), c.TotalMassGrid(ePosFR));
  EXPECT_DOUBLE_EQ(c.TotalMassGrid(ePosRL), c.TotalMassGrid(ePosRR));
  EXPECT_NEAR(c.TotalMassGrid(ePosF), 320 + 1.5, 1e-9);
  EXPECT_NEAR(c.TotalMassGrid(ePosR), 460 + 6, 1e-9);
  EXPECT_NEAR(c.TotalMassGrid(ePosT), 787.5, 1e-9);
}

TEST(ChassisMasses, SharesAreZeroWhenTheTotalIsNotPositive) {
  Chassis c;
  c.SetTotalMassSetup(ePosFL, 10);
  c.SetTotalMassSetup(ePosFR, 10);
  c.SetSprungMassDelta(ePosR, -40);  // total as run -20 kg
  c.Refresh();
  EXPECT_LT(c.TotalMassGrid(ePosT), 0);
  EXPECT_EQ(c.MassPropFrontGrid(), 0);
  EXPECT_EQ(c.SprungMassPropFrontGrid(), 0);
}

TEST(ChassisMasses, DerivedValuesChangeOnlyOnRefresh) {
  auto c = Chassis::CreateSampleChassis();
  c->Refresh();
  c->SetTotalMassSetup(ePosFL, 300);
  c->SetUnsprungMassSetup(ePosFL, 40);
  EXPECT_NEAR(c->TotalMassGrid(ePosFL), 225.425, 1e-9);
  EXPECT_NEAR(c->TotalMassSetup(ePosF), 426.4, 1e-9);
  EXPECT_EQ(c->UnsprungMassSetup(ePosFR), 23);
  c->Refresh();
  EXPECT_EQ(c->UnsprungMassSetup(ePosFR), 40);
  EXPECT_NEAR(c->TotalMassSetup(ePosF), 513.7, 1e-9);
}

TEST(ChassisMasses, UnsprungValuesAreEnteredAtTheLeftCorners) {
  Chassis c;
  c.SetUnsprungMassDelta(ePosFL, 0.5);
  c.SetUnsprungMassSetup(ePosFL, 23);
  EXPECT_EQ(c.UnsprungMassSetup(ePosFR), 0) << "mirrored only by Refresh";
  c.Refresh();
  EXPECT_EQ(c.UnsprungMassSetup(ePosFR), 23);
  EXPECT_EQ(c.UnsprungMassDelta(ePosFL), 0.5);
  for (int32_t p : {ePosFR, ePosRR, ePosF, ePosR}) EXPECT_EQ(c.UnsprungMassDelta(p), 0) << p;
}

TEST(ChassisMasses, PositionsOutsideAPropertysListRaise381AndChangeNothing) {
  using Get = std::function<double(Chassis&, int32_t)>;
  using Let = std::function<void(Chassis&, int32_t, double)>;
  struct Property {
    const char* name;
    Get get;
    Let let;
    std::set<int32_t> gets;
    std::set<int32_t> lets;
  };
  const std::set<int32_t> axles{ePosF, ePosR};
  const std::set<int32_t> all{ePosF, ePosR, ePosT, ePosFL, ePosFR, ePosRL, ePosRR};
  const std::set<int32_t> corners{ePosFL, ePosFR, ePosRL, ePosRR};
  const std::set<int32_t> noTotal{ePosF, ePosR, ePosFL, ePosFR, ePosRL, ePosRR};
  const std::set<int32_t> leftCorners{ePosFL, ePosRL};
  const Property properties[] = {
      {"AxleInertia", [](Chassis& c, int32_t p) { return c.AxleInertia(p); },
       [](Chassis& c, int32_t p, double v) { c.SetAxleInertia(p, v); }, axles, axles},
      {"RHMeasurementPointX", [](Chassis& c, int32_t p) { return c.RHMeasurementPointX(p); },
       [](Chassis& c, int32_t p, double v) { c.SetRHMeasurementPointX(p, v); }, axles, axles},
      {"RHMeasurementPointY", [](Chassis& c, int32_t p) { return c.RHMeasurementPointY(p); },
       [](Chassis& c, int32_t p, double v) { c.SetRHMeasurementPointY(p, v); }, axles, axles},
      {"SetupWheelRadius", [](Chassis& c, int32_t p) { return c.SetupWheelRadius(p); },
       [](Chassis& c, int32_t p, double v) { c.SetSetupWheelRadius(p, v); }, axles, axles},
      {"SprungMassDelta", [](Chassis& c, int32_t p) { return c.SprungMassDelta(p); },
       [](Chassis& c, int32_t p, double v) { c.SetSprungMassDelta(p, v); }, axles, axles},
      {"Track", [](Chassis& c, int32_t p) { return c.Track(p); },
       [](Chassis& c, int32_t p, double v) { c.SetTrack(p, v); }, axles, axles},
      {"UnsprungMassCGHeight", [](Chassis& c, int32_t p) { return c.UnsprungMassCGHeight(p); },
       [](Chassis& c, int32_t p, double v) { c.SetUnsprungMassCGHeight(p, v); }, axles, axles},
      {"TotalMassSetup", [](Chassis& c, int32_t p) { return c.TotalMassSetup(p); },
       [](Chassis& c, int32_t p, double v) { c.SetTotalMassSetup(p, v); }, all, corners},
      {"TotalMassGrid", [](Chassis& c, int32_t p) { return c.TotalMassGrid(p); }, nullptr, all, {}},
      {"UnsprungMassDelta", [](Chassis& c, int32_t p) { return c.UnsprungMassDelta(p); },
       [](Chassis& c, int32_t p, double v) { c.SetUnsprungMassDelta(p, v); }, noTotal, leftCorners},
      {"UnsprungMassSetup", [](Chassis& c, int32_t p) { return c.UnsprungMassSetup(p); },
       [](Chassis& c, int32_t p, double v) { c.SetUnsprungMassSetup(p, v); }, noTotal, leftCorners},
  };
  for (const Property& prop : properties) {
    for (int32_t p = -1; p <= 10; ++p) {
      Chassis c;
      const std::string before = c.State();
      const Raised onGet = Catch([&] { prop.get(c, p); });
      EXPECT_EQ(onGet.number, prop.gets.count(p) ? 0 : 381) << prop.name << " get at " << p;
      if (prop.let) {
        const Raised onLet = Catch([&] { prop.let(c, p, 7.5); });
        const bool allowed = prop.lets.count(p) != 0;
        EXPECT_EQ(onLet.number, allowed ? 0 : 381) << prop.name << " let at " << p;
        if (allowed) {
          EXPECT_EQ(prop.get(c, p), 7.5) << prop.name << " at " << p;
        } else {
          EXPECT_EQ(c.State(), before) << prop.name << " let at " << p << " changed the chassis";
        }
      }
    }
  }
  const Raised r = Catch([] { Chassis().SetTotalMassSetup(ePosF, 1); });
  EXPECT_EQ(r.source, std::string(velmora::kApplicationName));
  EXPECT_EQ(r.description, "Invalid position argument");
}

TEST(ChassisMasses, TheLateralMeasurementPointIsStoredAsItsDistance) {
  Chassis c;
  c.SetRHMeasurementPointY(ePosF, -30);
  c.SetRHMeasurementPointX(ePosF, -30);
  EXPECT_EQ(c.RHMeasurementPointY(ePosF), 30);
  EXPECT_EQ(c.RHMeasurementPointX(ePosF), -30);
  c.SetRHMeasurementPointY(ePosR, -1, eUCDisplacement_in);
  EXPECT_DOUBLE_EQ(c.RHMeasurementPointY(ePosR), 25.4);
}

TEST(ChassisMasses, ValuesAreHeldInInternalUnitsAndConvertedAtTheProperties) {
  Chassis c;
  c.SetTotalMassSetup(ePosFL, 100, eUCMass_lb);
  EXPECT_NEAR(c.TotalMassSetup(ePosFL, eUCMass_kg), 45.359237, 1e-9);
  EXPECT_NEAR(c.TotalMassSetup(ePosFL, eUCMass_lb), 100, 1e-9);
  c.SetTotalMassSetup(ePosFR, 212.7, eUCMass_kg);
  EXPECT_EQ(c.TotalMassSetup(ePosFR), 212.7);
  c.SetWheelbase(100, eUCDisplacement_in);
  EXPECT_NEAR(c.Wheelbase(), 2540, 1e-9);
  c.SetBrakingAuthorityMax(1000, eUCForce_lb);
  EXPECT_NEAR(c.BrakingAuthorityMax(), 4448.2216152605, 1e-6);
  EXPECT_NEAR(c.BrakingAuthorityMax(eUCForce_lb), 1000, 1e-9);
  // Only the mass part of the fuel density is converted.
  c.SetFuelDensity(2.20462262185, eUCMass_lb);
  EXPECT_NEAR(c.FuelDensity(), 1, 1e-9);
  c.SetAxleInertia(ePosF, 2, eUCRotationalInertia_kg_m2);
  EXPECT_EQ(c.AxleInertia(ePosF), 2);
  // A unit of another class is refused by the converter and stores nothing.
  EXPECT_NE(Catch([&] { c.SetTrack(ePosF, 5, eUCMass_kg); }).number, 0);
  EXPECT_EQ(c.Track(ePosF), 0);
}

TEST(ChassisMasses, PitchAndRollAnglesFollowTheHeightDifferences) {
  Chassis c;
  c.SetWheelbase(2800);
  c.SetTrack(ePosF, 2000);
  c.SetTrack(ePosR, 1000);  // the roll angle uses the front track only
  struct Case {
    double a, b, pitch, roll;
  };
  const Case cases[] = {
      {0, 28, 0.5729387, -0.8020885},
      {28, 0, -0.5729387, 0.8020885},
      {20, 0, -0.4092486, 0.5729387},
      {0, 20, 0.4092486, -0.5729387},
      {0, 0, 0, 0},
  };
  for (const Case& k : cases) {
    EXPECT_NEAR(c.PitchAngle(k.a, k.b), k.pitch, 1e-6) << k.a << " " << k.b;
    EXPECT_NEAR(c.RollAngle(k.a, k.b), k.roll, 1e-6) << k.a << " " << k.b;
  }
}

TEST(ChassisMasses, PitchAndRollAnglesAreTheLibrarysArcTangentsBitForBitInEveryQuadrantAndEveryError) {
  // The angles take the arc tangent of the slope themselves where the wheelbase and track are positive and the
  // slope finite; everywhere else the library's two-argument arc tangent answers, and raises. Both ways give its
  // answer in every bit, or its error, over lengths of either sign and zero and differences of every kind.
  constexpr double kDegreesPerRadian = 360.0 / 2.0 / 3.141592654;
  constexpr double kInf = std::numeric_limits<double>::infinity();
  const bku::CTrigonometry trig;
  struct Lengths {
    double wheelbase, track;
  };
  const Lengths lengths[] = {{2800, 2000}, {0, 0}, {-2800, -2000}, {1e-300, 1e-300}};
  struct Heights {
    double a, b;
  };
  const Heights heights[] = {{0, 28},         {28, 0},   {0, 0},    {-0.0, 0.0}, {0.0, -0.0}, {1e-320, 0}, {-3.5, 1e-9},
                             {1e308, -1e308}, {kInf, 0}, {0, kInf}, {std::numeric_limits<double>::quiet_NaN(), 0}};
  const auto bits = [](double v) { return std::bit_cast<uint64_t>(v); };
  for (const Lengths& l : lengths) {
    Chassis c;
    c.SetWheelbase(l.wheelbase);
    c.SetTrack(ePosF, l.track);
    ASSERT_EQ(bits(c.Wheelbase()), bits(l.wheelbase));
    for (const Heights& h : heights) {
      const std::string at = std::to_string(l.wheelbase) + " " + std::to_string(h.a) + " " + std::to_string(h.b);
      double pitch = 0, roll = 0, expectedPitch = 0, expectedRoll = 0;
      const Raised pitchRaised = Catch([&] { pitch = c.PitchAngle(h.a, h.b); });
      const Raised rollRaised = Catch([&] { roll = c.RollAngle(h.a, h.b); });
      const Raised expectedPitchRaised =
          Catch([&] { expectedPitch = trig.ArcTan2(l.wheelbase, h.b - h.a) * kDegreesPerRadian; });
      const Raised expectedRollRaised =
          Catch([&] { expectedRoll = trig.ArcTan2(l.track, h.a - h.b) * kDegreesPerRadian; });
      EXPECT_EQ(pitchRaised.number, expectedPitchRaised.number) << at;
      EXPECT_EQ(rollRaised.number, expectedRollRaised.number) << at;
      EXPECT_EQ(bits(pitch), bits(expectedPitch)) << at;
      EXPECT_EQ(bits(roll), bits(expectedRoll)) << at;
    }
  }
}

TEST(ChassisMasses, SuspensionTestChassisRunsAtItsSetupMasses) {
  auto c = Chassis::CreateSuspensionTestChassis();
  EXPECT_NEAR(c->TotalMassGrid(ePosFL), 140, 1e-9);
  EXPECT_NEAR(c->TotalMassGrid(ePosFR), 140, 1e-9);
  EXPECT_NEAR(c->TotalMassGrid(ePosRL), 210, 1e-9);
  EXPECT_NEAR(c->TotalMassGrid(ePosRR), 210, 1e-9);
  EXPECT_NEAR(c->MassPropFrontGrid(), 0.4, 1e-12);
  EXPECT_EQ(c->DriveType(), Chassis::kDriveFrontWheel);
  EXPECT_EQ(c->BrakingAuthorityMax(), 10000);
  EXPECT_TRUE(c->IsValid());
}
