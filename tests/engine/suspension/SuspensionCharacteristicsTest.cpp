// The suspension characteristics the solvers ask for: fixed values and geometry lookups, compliance,
// installation deflection, anti-roll bar and centre-spring forces, velocity and steering ratios.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>

#include "platform/Error.h"
#include "suspension/CDSusStrut.h"
#include "suspension/SuspBumpRubber.h"
#include "suspension/SuspVariable.h"
#include "suspension/Suspension.h"

using platform::Bounds;
using platform::DoubleArray;
using velmora::Suspension;

namespace {

// Returns 0 when nothing is thrown, so comparing with 381 or 9 also fails if the call succeeds.
// Exceptions of other types pass through to the test framework.
int ErrorNumber(const std::function<void()>& f) {
  try {
    f();
  } catch (const platform::Error& e) {
    return e.Number();
  }
  return 0;
}

// About 0.2394. In the fixed anti-roll bar cases the expected force is then rate times travel
// difference, 500 * (15 - 10) = 2500.
const double kRatio = std::sqrt(0.18 / 3.141592654);

// Geometry whose pages are page + 0.1 * (strut length - 300) + 0.01 * rack, the velocity ratio 1.25 and
// the anti-roll bar ratio 2 everywhere, over strut lengths 300 and 320 and rack travels -10, 0, 10.
DoubleArray Geometry() {
  // Row 0 and column 0 of every page hold the axes, strut lengths down and rack travels across,
  // which is why the data starts at index 1.
  DoubleArray t(Bounds{0, 2}, Bounds{0, 3}, Bounds{0, 12});
  const double lengths[] = {300, 320};
  const double racks[] = {-10, 0, 10};
  // For example page 4 at length 320 and rack 10 holds 4 + 0.1 * 20 + 0.01 * 10 = 6.1. Different
  // page numbers make it visible which page a characteristic was read from.
  for (int32_t k = 1; k <= 12; ++k)
    for (int32_t i = 0; i <= 2; ++i)
      for (int32_t j = 0; j <= 3; ++j) {
        // The corner entry belongs to neither axis and keeps its initial value.
        if (i == 0 && j == 0) continue;
        if (j == 0) t(i, 0, k) = lengths[i - 1];
        else if (i == 0) t(0, j, k) = racks[j - 1];
        else t(i, j, k) = k == 2 ? 1.25 : k == 11 ? 2.0 : k + 0.1 * (lengths[i - 1] - 300) + 0.01 * racks[j - 1];
      }
  return t;
}

// All four corners get the same tables, so a difference between left and right comes from the
// suspension's own mirroring. The axles 1 and 2 get none and keep their default geometry.
std::unique_ptr<Suspension> WithGeometry() {
  auto s = std::make_unique<Suspension>();
  s->SetIsFixedCharacteristics(false);
  for (int32_t corner = 4; corner <= 7; ++corner) s->SuspVariable(corner).SetSuspensionDataTables(Geometry());
  s->Refresh();
  return s;
}

}  // namespace

// A new suspension answers with fixed values without being switched to them. Positions 0 to 9
// cover the axles, the corners and numbers that are neither; the length 123 and rack -4 must have
// no effect on the result.
TEST(SuspensionCharacteristics, FixedAntiValuesAnswerOnlyTheirEndOfTheCar) {
  Suspension s;
  s.SetAntiDiveFixed(12);
  s.SetAntiLiftFixed(13);
  s.SetAntiRiseFixed(14);
  s.SetAntiSquatFixed(15);
  const std::set<int32_t> front = {1, 4, 5}, rear = {2, 6, 7}, both = {1, 2, 4, 5, 6, 7};
  const struct {
    const char* name;
    std::set<int32_t> accepted;
    double value;
    // Pointers to the members let one loop check all five, as they share a signature.
    double (Suspension::*get)(int32_t, double, double) const;
  } cases[] = {{"AntiDive", front, 12, &Suspension::AntiDive},
               {"AntiLift", front, 13, &Suspension::AntiLift},
               {"AntiRise", rear, 14, &Suspension::AntiRise},
               {"AntiSquat", rear, 15, &Suspension::AntiSquat},
               {"AntiRoll", both, 0, &Suspension::AntiRoll}};
  for (const auto& c : cases)
    for (int32_t p = 0; p <= 9; ++p) {
      if (c.accepted.count(p)) EXPECT_EQ((s.*c.get)(p, 123, -4), c.value) << c.name << " " << p;
      else EXPECT_EQ(ErrorNumber([&] { (s.*c.get)(p, 123, -4); }), 381) << c.name << " " << p;
    }
  // Position 9 is accepted here and gives 0, whereas with geometry CasterTrail refuses even the
  // axle position 1.
  EXPECT_EQ(s.CasterTrail(300, 0, 9), 0);
  EXPECT_EQ(s.KingpinOffset(300, 0, 3), 0);
  EXPECT_EQ(s.SteeringRatio(velmora::ePosLH, 300, 10), 1);
  EXPECT_EQ(s.SteeringRatio(velmora::ePosRH, 300, 10), 1);
  s.SetCamberSetup(5, -2.25);
  // In fixed mode the kinematic camber is the setup camber, whatever the length and rack.
  EXPECT_EQ(s.CamberKinematic(280, 5, 5), -2.25);
  EXPECT_EQ(ErrorNumber([&] { s.CamberKinematic(280, 5, 3); }), 381);
}

TEST(SuspensionCharacteristics, GeometryCharacteristicsComeFromTheCornersTables) {
  auto s = WithGeometry();
  // Length 310 lies halfway between the table's rows and rack 5 halfway between its columns, so
  // this checks interpolation: 4 + 0.1 * 10 + 0.01 * 5 = 5.05. The right corner reads with the
  // rack sign reversed and gets 4.95.
  EXPECT_NEAR(s->AntiDive(4, 310, 5), 4 + 1 + 0.05, 1e-12);
  EXPECT_NEAR(s->AntiDive(5, 310, 5), 4 + 1 - 0.05, 1e-12) << "the right corner mirrors the left-hand data";
  EXPECT_NEAR(s->AntiSquat(7, 300, 0), 7, 1e-12);
  EXPECT_NEAR(s->AntiRoll(6, 320, 10), 8 + 2 + 0.1, 1e-12);
  EXPECT_NEAR(s->CasterTrail(300, 0, 4), 9, 1e-12);
  EXPECT_NEAR(s->KingpinOffset(300, 0, 6), 10, 1e-12);
  EXPECT_NEAR(s->CamberKinematic(300, 0, 4), 3, 1e-12) << "no offset before the setup build";
  // The same bad position gives error 9 with geometry but 381 in fixed mode.
  EXPECT_EQ(ErrorNumber([&] { s->CamberKinematic(300, 0, 3); }), 9);
  EXPECT_EQ(ErrorNumber([&] { s->CasterTrail(300, 0, 1); }), 381);
  EXPECT_EQ(s->AntiDive(1, 310, 5), 0) << "the axle's own geometry holds zeros";
}

TEST(SuspensionCharacteristics, VelocityRatioOfTheAxlesIsAlwaysFixed) {
  auto s = WithGeometry();
  s->SetVelocityRatioFixed(1, 1.7);
  s->SetVelocityRatioFixed(4, 0.9);
  EXPECT_EQ(s->VelRatio(310, 0, 1), 1.7);
  EXPECT_EQ(s->VelRatio(310, 0, 2), 1);
  // The table's 1.25 wins over the fixed 0.9 at this corner until the mode is switched below,
  // which takes effect without another Refresh.
  EXPECT_EQ(s->VelRatio(310, 0, 4), 1.25);
  EXPECT_EQ(s->VelRatio(310, 0, 3), 0) << "position 3's default geometry";
  EXPECT_EQ(ErrorNumber([&] { s->VelRatio(310, 0, 8); }), 381);
  s->SetIsFixedCharacteristics(true);
  EXPECT_EQ(s->VelRatio(310, 0, 4), 0.9);
  EXPECT_EQ(ErrorNumber([&] { s->VelRatio(310, 0, 3); }), 381);
}

// Stiffnesses are set per axle and asked for per corner. At corner 4 the camber terms are 100/1000
// + 200/2000 + 50/500 = 0.3.
TEST(SuspensionCharacteristics, ComplianceAddsEachDirectionAndMirrorsLateralLoads) {
  Suspension s;
  s.SetCamberStiffnessForce(0, 1, 1000);
  s.SetCamberStiffnessForce(1, 1, 2000);
  // A stiffness of 0 means no compliance in that direction: the load of 300 adds nothing instead
  // of being divided by zero.
  s.SetCamberStiffnessForce(2, 1, 0);
  s.SetCamberStiffnessMoment(5, 1, 500);
  s.SetToeStiffnessForce(1, 2, 400);
  EXPECT_NEAR(s.CamberCompliance(100, 200, 300, 50, 4), 0.3, 1e-12);
  // The three terms of 0.1 now sum to -0.1, so two of them change sign on the right. The toe
  // check, -200/400 at corner 7, shows that the second load is one of them.
  EXPECT_NEAR(s.CamberCompliance(100, 200, 300, 50, 5), -0.1, 1e-12);
  EXPECT_EQ(s.CamberCompliance(100, 200, 300, 50, 6), 0) << "the rear axle has no camber stiffness";
  EXPECT_NEAR(s.ToeCompliance(100, 200, 300, 50, 7), -0.5, 1e-12);
  EXPECT_EQ(ErrorNumber([&] { s.CamberCompliance(1, 1, 1, 1, 2); }), 9);
}

TEST(SuspensionCharacteristics, InstallationDeflectionIsForceOverRate) {
  Suspension s;
  s.SetVerticalInstallationRate(4, 500);
  EXPECT_EQ(s.InstallationDeflection(5000, 4), 10);
  // The rate was set for corner 4 only; an unset one gives no deflection, not a division by zero.
  EXPECT_EQ(s.InstallationDeflection(5000, 5), 0) << "no installation rate";
  EXPECT_EQ(ErrorNumber([&] { s.InstallationDeflection(5000, 2); }), 381);
}

// The input is the ratio times right travel minus left and is the same for both corners of an
// axle. The force takes that sign on the right and the opposite one on the left.
TEST(SuspensionCharacteristics, FixedAntiRollBarForceFromTheWheelTravels) {
  Suspension s;
  s.SetARBTorsionalRate(1, 500);
  s.SetARBTorsionalRate(2, 400);
  s.SetARBRatio(1, kRatio);
  s.SetARBRatio(2, kRatio);
  s.Refresh();
  DoubleArray state(Bounds{1, 298});
  const struct {
    int32_t corner;
    double left, right, force, input;
  } cases[] = {{5, 10, 15, 2500, kRatio * 5},
               {4, 10, 15, -2500, kRatio * 5},
               {7, 10, 15, 2000, kRatio * 5},
               {6, 10, 15, -2000, kRatio * 5},
               {5, 15, 10, -2500, kRatio * -5}};
  for (const auto& c : cases) {
    // Reset for every row, so a value left by the previous call cannot satisfy the check.
    double input = 0;
    const double force = s.ForceAntiRollBar(c.corner, c.left, c.right, input, state, -1, 0, 0);
    EXPECT_NEAR(force, c.force, 1e-6) << c.corner;
    EXPECT_EQ(input, c.input) << c.corner;
  }
  double input = 0;
  EXPECT_EQ(ErrorNumber([&] { s.ForceAntiRollBar(1, 0, 0, input, state, -1, 0, 0); }), 381);
}

// The wheel travels are passed as 0, so the input can only come from the strut lengths: 13 on the
// right at 310 less 12 on the left at 300. The force is rate times input over the ratio, 300 * 1 /
// 2 = 150.
TEST(SuspensionCharacteristics, GeometryAntiRollBarForceFromTheInputAngles) {
  auto s = WithGeometry();
  s->SetARBTorsionalRate(1, 300);
  s->Refresh();
  DoubleArray state(Bounds{1, 298});
  double input = 0;
  // Input angle page 12: 12 + 0.1 * (length - 300) + 0.01 * corner rack; ratio 2.
  const double right = s->ForceAntiRollBar(5, 0, 0, input, state, 300, 310, 0);
  EXPECT_NEAR(input, 1.0, 1e-12);
  EXPECT_NEAR(right, 300 * 1.0 / 2, 1e-9);
  const double left = s->ForceAntiRollBar(4, 0, 0, input, state, 300, 310, 0);
  EXPECT_NEAR(left, -150, 1e-9);
}

// Deflection is the mean compression less the reference, over the ratio, plus the droop travel:
// (10 - 2) / 2 + 2 = 6. The force is rate times deflection over the ratio, halved: 500 * 6 / 2 / 2
// = 750. At setup the compressions are ignored, which leaves the droop travel of 2.
TEST(SuspensionCharacteristics, CentreSpringActsOnceTheGapHasClosed) {
  Suspension s;
  s.SetVelocityRatioFixed(1, 2);
  s.SetSpringRate(1, 500);
  s.SetDroopTravel(1, 2);
  s.Refresh();
  s.Strut(1).SetCentreTravelRef(2);
  const struct {
    double left, right;
    bool atSetup;
    double force, deflection;
  } cases[] = {{10, 10, false, 750, 6}, {10, 18, false, 1000, 8}, {50, 50, true, 250, 2}, {2, 2, false, 250, 2}, {-2, -2, false, 0, 0}};
  for (const auto& c : cases) {
    double deflection = 99;
    EXPECT_EQ(s.ForceCentreSpring(1, c.left, c.right, 0, c.atSetup, deflection), c.force) << c.left << " " << c.right;
    EXPECT_EQ(deflection, c.deflection) << c.left << " " << c.right;
  }
  // The gap is taken off the deflection, 2 - 3 = -1. The negative value is still reported, but an
  // open gap carries no force.
  s.SetDroopGapCentre(1, 3);
  double deflection = 99;
  EXPECT_EQ(s.ForceCentreSpring(1, 0, 0, 0, true, deflection), 0);
  EXPECT_EQ(deflection, -1);
  // A centre element with a fixed ratio of 0 takes no part and leaves the deflection alone.
  s.SetVelocityRatioFixed(2, 0);
  s.SetSpringRate(2, 500);
  s.Refresh();
  deflection = 99;
  EXPECT_EQ(s.ForceCentreSpring(2, 10, 10, 0, false, deflection), 0);
  EXPECT_EQ(deflection, 99);
  EXPECT_EQ(ErrorNumber([&] { s.ForceCentreSpring(4, 0, 0, 0, true, deflection); }), 381);
}

TEST(SuspensionCharacteristics, CentreBumpRubberAddsItsForceNearFullBump) {
  Suspension s;
  s.SetVelocityRatioFixed(2, 1);
  s.SetBumpTravel(2, 10);
  s.SetDroopTravel(2, 2);
  s.Refresh();
  DoubleArray pairs(Bounds{0, 1}, Bounds{0, 1});
  // Column 0 is force and column 1 displacement: 300 at 3 mm, or 100 per mm. The expected 400
  // comes from 4 mm of compression, beyond the table's last point.
  pairs(1, 0) = 300;
  pairs(1, 1) = 3;
  s.BumpRubber(2).SetForceDisplacementTable(pairs);
  s.BumpRubber(2).SetFreeHeight(5);
  s.Strut(2).SetCentreTravelRef(2);
  double deflection = 0;
  // Mean compression 11 mm: 9 mm from setup, 11 mm from the centre's droop; the rubber touches at 7 mm.
  EXPECT_DOUBLE_EQ(s.ForceCentreSpring(2, 11, 11, 0, false, deflection), 400.0 / 2);
  EXPECT_EQ(deflection, 11);
  // The mean is 7 mm, just where the rubber touches, so its compression is still zero.
  EXPECT_EQ(s.ForceCentreSpring(2, 6, 8, 0, false, deflection), 0) << "no spring rate and the rubber free";
}

TEST(SuspensionCharacteristics, ACentreElementEngagesUnlessItsForceIsZeroWhateverTheCompressions) {
  // The vertical solver skips a centre element that does not engage: its force must then be 0 and its
  // deflection left alone at any compression; one that engages writes the deflection.
  struct Case {
    // To engage, an element needs a ratio above 0 and either a spring rate or a bump rubber with
    // free height. The first two rows fail on the ratio, the third has neither spring nor rubber.
    double ratio, rate, freeHeight;
    bool engages;
  } cases[] = {{0, 500, 5, false}, {-1, 500, 0, false}, {1, 0, 0, false}, {1, 500, 0, true}, {1, 0, 5, true}};
  for (const auto& c : cases) {
    Suspension s;
    s.SetVelocityRatioFixed(velmora::ePosF, c.ratio);
    s.SetSpringRate(velmora::ePosF, c.rate);
    s.SetBumpTravel(velmora::ePosF, 10);
    s.SetDroopTravel(velmora::ePosF, 2);
    s.Refresh();
    s.BumpRubber(velmora::ePosF).SetFreeHeight(c.freeHeight);
    EXPECT_EQ(s.CentreSpringEngages(velmora::ePosF), c.engages) << c.ratio << " " << c.rate << " " << c.freeHeight;
    for (const double compression : {-5.0, 0.0, 6.0, 20.0}) {
      // With compressions from -5 to 20 and a ratio of 1, no real deflection comes near 99, so
      // finding it afterwards means nothing was written.
      double deflection = 99;
      const double force = s.ForceCentreSpring(velmora::ePosF, compression, compression, 0, false, deflection);
      if (!c.engages) {
        EXPECT_EQ(force, 0) << c.ratio << " " << compression;
        EXPECT_EQ(deflection, 99) << c.ratio << " " << compression;
      } else {
        EXPECT_NE(deflection, 99) << c.ratio << " " << compression;
      }
    }
  }
  EXPECT_EQ(ErrorNumber([] { Suspension().CentreSpringEngages(velmora::ePosFL); }), 381);
}
