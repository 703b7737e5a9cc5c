// The planar model's small routines: wheel positions about the centre of mass, the tyre yaw moment and
// its mirror images, the rotation of tyre forces, the wheel path angles, force and acceleration, and the
// self-test entry with the comparisons it makes.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <iterator>
#include <limits>
#include <memory>

#include "PowertrainTestCar.h"
#include "SampleCar.h"
#include "TestEngine.h"
#include "TestSupport.h"
#include "foundation/MLibDataClass.h"
#include "foundation/Positions.h"
#include "solver/MCarXY.h"
#include "solver/MPowertrain.h"
#include "suspension/SuspVariable.h"
#include "suspension/Suspension.h"
#include "vehicle/Chassis.h"

using testing_support::Bits;
using velmora::CarGeometry;
using velmora::CornerValues;
using velmora::MCarXY;
using velmora::WheelPositionTable;
using velmora::ePosF;
using velmora::ePosLH;
using velmora::ePosR;
using velmora::ePosRH;

namespace {

CarGeometry Fixture() { return MCarXY::SelfTestGeometry(); }

TEST(MCarXYWheelPositions, FixtureGivesTheWorkedValuesAndMirrorsAtTheOppositeAngle) {
  const CarGeometry g = Fixture();
  EXPECT_NEAR(g.massPropFront, 0.4, 1e-12);  // 240 of 600 kg on the front corners
  WheelPositionTable p;
  MCarXY::CalcWheelPositions(g, 10, p);  // the worked values are cut to 0.1 mm
  EXPECT_NEAR(p.At(ePosF, ePosLH, 1), 1928.9, 0.1);
  EXPECT_NEAR(p.At(ePosF, ePosLH, 2), 573.7, 0.1);
  EXPECT_NEAR(p.At(ePosF, ePosRH, 1), 1616.3, 0.1);
  EXPECT_NEAR(p.At(ePosF, ePosRH, 2), 1198.8, 0.1);
  EXPECT_NEAR(p.At(ePosR, ePosLH, 2), 1193.1, 0.1);
  EXPECT_NEAR(p.At(ePosR, ePosRH, 2), 776.4, 0.1);
  // At zero angle the entries are the plain lever arms: a = 1800, b = 1200, half tracks 900 and 1000.
  WheelPositionTable z;
  MCarXY::CalcWheelPositions(g, 0, z);
  EXPECT_NEAR(z.At(ePosF, ePosLH, 1), 1800, 1e-9);
  EXPECT_NEAR(z.At(ePosF, ePosRH, 2), 900, 1e-9);
  EXPECT_NEAR(z.At(ePosR, ePosLH, 1), 1200, 1e-9);
  EXPECT_NEAR(z.At(ePosR, ePosRH, 2), 1000, 1e-9);
  WheelPositionTable m;
  MCarXY::CalcWheelPositions(g, -10, m);
  for (const int32_t axle : {ePosF, ePosR})
    for (const int32_t coord : {1, 2}) {
      EXPECT_NEAR(m.At(axle, ePosLH, coord), p.At(axle, ePosRH, coord), 1e-9);
      EXPECT_NEAR(m.At(axle, ePosRH, coord), p.At(axle, ePosLH, coord), 1e-9);
    }
  EXPECT_EQ(testing_support::ErrorNumberOf([&] { (void)p.At(3, ePosLH, 1); }), 9);
}

TEST(MCarXYWheelPositions, SelfTestComparisonRefusesAnEntryOffByTwoTenths) {
  WheelPositionTable expected;
  MCarXY::CalcWheelPositions(Fixture(), 10, expected);
  EXPECT_TRUE(MCarXY::WheelPositionsAgree(expected, expected));
  for (const double offset : {-0.2, 0.2}) {
    for (std::size_t i = 0; i < expected.values.size(); ++i) {
      WheelPositionTable actual = expected;
      actual.values[i] += offset;
      EXPECT_FALSE(MCarXY::WheelPositionsAgree(expected, actual)) << "entry " << i << " offset " << offset;
    }
  }
}

// One force of 100 N on one wheel at a wheel angle, the others 0.
double Moment(bool lateral, std::size_t wheel, double force, double wheelAngle, double positionAngle) {
  CornerValues fx{};
  CornerValues fy{};
  CornerValues angle{};
  (lateral ? fy : fx)[wheel] = force;
  angle[wheel] = wheelAngle;
  return MCarXY::CalcTyreYawMomentCorrection(Fixture(), fx, fy, angle, positionAngle);
}

TEST(MCarXYYawMoment, SingleForcesGiveTheWorkedMoments) {
  struct Case {
    bool lateral;
    std::size_t wheel;
    double expected;
  };
  const Case cases[] = {{false, 0, -93127}, {false, 1, 86844}, {false, 2, -97890}, {false, 3, 102079},
                        {true, 0, 178401},  {true, 1, 181543}, {true, 2, -121726}, {true, 3, -118236}};
  for (const Case& c : cases)
    EXPECT_NEAR(Moment(c.lateral, c.wheel, 100, 11, 10), c.expected, 1.0) << c.lateral << " wheel " << c.wheel;
}

TEST(MCarXYYawMoment, MirrorImagesNegateTheMoment) {
  // The force moved to the other wheel of the axle, the angles negated (and a lateral force negated too).
  const std::pair<std::size_t, std::size_t> mirror[] = {{0, 1}, {1, 0}, {2, 3}, {3, 2}};
  for (const auto& [wheel, other] : mirror) {
    EXPECT_NEAR(Moment(false, other, 100, -11, -10), -Moment(false, wheel, 100, 11, 10), 1e-6);
    EXPECT_NEAR(Moment(true, other, -100, -11, -10), -Moment(true, wheel, 100, 11, 10), 1e-6);
  }
  // Forces add: two wheels loaded together give the sum of their single moments.
  CornerValues fx{100, 0, 0, 50};
  CornerValues angle{11, 0, 0, 11};
  EXPECT_NEAR(MCarXY::CalcTyreYawMomentCorrection(Fixture(), fx, CornerValues{}, angle, 10),
              Moment(false, 0, 100, 11, 10) + Moment(false, 3, 50, 11, 10), 1e-6);
}

TEST(MCarXYYawMoment, AWheelWithoutForcesAddsNothingWhateverItsAngleBitForBit) {
  // Every wheel's cosine and sine taken, as the moment is written out: a wheel whose forces are both zero
  // (of either sign) at a finite angle may leave them out, any other may not.
  const auto everyWheel = [](const CarGeometry& g, const CornerValues& fx, const CornerValues& fy,
                             const CornerValues& angle, double positionAngle) {
    WheelPositionTable p;
    MCarXY::CalcWheelPositions(g, positionAngle, p);
    std::array<double, 4> cs{};
    std::array<double, 4> sn{};
    for (std::size_t k = 0; k < 4; ++k) {
      cs[k] = std::cos(angle[k] * velmora::kDegToRad);
      sn[k] = std::sin(angle[k] * velmora::kDegToRad);
    }
    const auto P = [&p](int32_t axle, int32_t side, int32_t coord) { return p.At(axle, side, coord); };
    double m = 0.0;
    m += fx[0] * (-cs[0] * P(1, 8, 2) - sn[0] * P(1, 8, 1));
    m += fx[1] * (cs[1] * P(1, 9, 2) - sn[1] * P(1, 9, 1));
    m += fx[2] * (-cs[2] * P(2, 8, 2) + sn[2] * P(2, 8, 1));
    m += fx[3] * (sn[3] * P(2, 9, 1) + cs[3] * P(2, 9, 2));
    m += fy[0] * (cs[0] * P(1, 8, 1) - sn[0] * P(1, 8, 2));
    m += fy[1] * (cs[1] * P(1, 9, 1) + sn[1] * P(1, 9, 2));
    m += fy[2] * (-cs[2] * P(2, 8, 1) - sn[2] * P(2, 8, 2));
    m += fy[3] * (-cs[3] * P(2, 9, 1) + sn[3] * P(2, 9, 2));
    return m;
  };
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  constexpr double kInf = std::numeric_limits<double>::infinity();
  // Each wheel's forces and angle from these, in turn over the wheels, so that every wheel meets each.
  struct Wheel {
    double fx, fy, angle;
  };
  const Wheel wheels[] = {{0.0, 0.0, 11.0},      {-0.0, 0.0, -3.5},  {0.0, -0.0, 1e6},     {-0.0, -0.0, 0.0},
                          {0.0, 0.0, kNaN},      {0.0, 0.0, kInf},   {-0.0, 0.0, -kInf},   {0.0, 250.0, 7.0},
                          {-1300.0, 0.0, -2.0},  {5e-324, 0.0, 4.0}, {0.0, -5e-324, 90.0}, {812.5, -640.25, 33.0},
                          {0.0, 0.0, 180.0},     {-0.0, 0.0, 1e-300}};
  const std::size_t n = std::size(wheels);
  int32_t cases = 0;
  for (const double positionAngle : {0.0, 10.0, -7.25}) {
    for (std::size_t first = 0; first < n; ++first) {
      for (std::size_t step = 1; step <= 5; ++step) {
        CornerValues fx{}, fy{}, angle{};
        for (std::size_t k = 0; k < 4; ++k) {
          const Wheel& w = wheels[(first + k * step) % n];
          fx[k] = w.fx;
          fy[k] = w.fy;
          angle[k] = w.angle;
        }
        const double expected = everyWheel(Fixture(), fx, fy, angle, positionAngle);
        const double moment = MCarXY::CalcTyreYawMomentCorrection(Fixture(), fx, fy, angle, positionAngle);
        ++cases;
        if (std::isnan(expected)) {
          EXPECT_TRUE(std::isnan(moment)) << first << " " << step << " " << positionAngle;
        } else {
          EXPECT_EQ(std::bit_cast<uint64_t>(moment), std::bit_cast<uint64_t>(expected))
              << first << " " << step << " " << positionAngle << ": " << moment << " against " << expected;
        }
      }
    }
  }
  EXPECT_EQ(cases, 3 * 14 * 5);
  // No force anywhere is a moment of +0 at any angles.
  const double none = MCarXY::CalcTyreYawMomentCorrection(Fixture(), CornerValues{-0.0, 0.0, -0.0, -0.0},
                                                          CornerValues{0.0, -0.0, -0.0, 0.0},
                                                          CornerValues{3.0, -8.0, 0.5, 2.0}, 10.0);
  EXPECT_EQ(std::bit_cast<uint64_t>(none), std::bit_cast<uint64_t>(0.0));
}

TEST(MCarXYRotation, TurnsByTheAngleAndLeavesForcesAloneAtZero) {
  double x = 0;
  double y = 0;
  MCarXY::RotateVector(300, -40, 0, x, y);
  EXPECT_DOUBLE_EQ(x, 300);
  EXPECT_DOUBLE_EQ(y, -40);
  MCarXY::RotateVector(100, 0, 90, x, y);
  EXPECT_NEAR(x, 0, 1e-5);
  EXPECT_NEAR(y, 100, 1e-9);
}

class MCarXYHandWheel : public solver_testing::SampleCar {};

TEST_F(MCarXYHandWheel, TheTorqueIsTheFrontWheelsOwnTorquesAtTheSuspensionsRackRatioAsItStands) {
  // The hand-wheel torque reads the rack ratio once for both wheels: it is the two sides' own torques summed,
  // bit for bit, over rack travels, strut lengths, steer angles and forces of both signs; and it reads the ratio
  // the suspension holds at each call (a doubled ratio halves every torque exactly).
  velmora::Suspension& s = Event().SuspensionModule();
  const double setup = s.Strut(velmora::ePosFL).StrutLengthSetup();
  struct Wheel {
    double steer, fx, fy, aligning;
  };
  struct Case {
    double rack, strutFL, strutFR;
    Wheel left, right;
  };
  const Case cases[] = {{0, setup, setup, {0, 0, 0, 0}, {0, 0, 0, 0}},
                        {12.5, setup - 3, setup + 4.5, {4.2, -800, 5200, 61}, {3.1, -750, 4900, 55}},
                        {-30, setup + 9, setup - 11, {-6.5, 1200, -6100, -80}, {-7.9, 1100, -6400, -92}},
                        {55, setup - 40, setup + 40, {14, -2500, 300, 4}, {11, 2600, -200, -3}}};
  for (const double ratio : {1.0, 2.0}) {
    if (ratio != 1.0) s.SetRackRatio(s.RackRatio(velmora::eUCDisplacement_mm) * ratio, velmora::eUCDisplacement_mm);
    for (const Case& c : cases) {
      const double left = MCarXY::CalcSideSteeringTorque(s, ePosLH, c.strutFL, c.rack, c.left.steer, c.left.fx,
                                                         c.left.fy, c.left.aligning);
      const double right = MCarXY::CalcSideSteeringTorque(s, ePosRH, c.strutFR, c.rack, c.right.steer, c.right.fx,
                                                          c.right.fy, c.right.aligning);
      const double torque = MCarXY::CalcHandWheelTorque(s, c.rack, c.strutFL, c.strutFR, c.left.steer, c.right.steer,
                                                        c.left.fx, c.right.fx, c.left.fy, c.right.fy, c.left.aligning,
                                                        c.right.aligning);
      EXPECT_EQ(std::bit_cast<uint64_t>(torque), std::bit_cast<uint64_t>(left + right)) << ratio << " " << c.rack;
      if (ratio == 1.0) continue;
      // The same wheels at the ratio before: each side's torque was twice as large.
      s.SetRackRatio(s.RackRatio(velmora::eUCDisplacement_mm) / ratio, velmora::eUCDisplacement_mm);
      const double before = MCarXY::CalcHandWheelTorque(s, c.rack, c.strutFL, c.strutFR, c.left.steer, c.right.steer,
                                                        c.left.fx, c.right.fx, c.left.fy, c.right.fy, c.left.aligning,
                                                        c.right.aligning);
      s.SetRackRatio(s.RackRatio(velmora::eUCDisplacement_mm) * ratio, velmora::eUCDisplacement_mm);
      EXPECT_EQ(std::bit_cast<uint64_t>(torque), std::bit_cast<uint64_t>(before / 2)) << c.rack;
      if (c.rack != 0) {
        EXPECT_NE(torque, 0.0) << c.rack;
      }
    }
  }
}

TEST_F(MCarXYHandWheel, RowsReadingThroughAKeepGetTheSuspensionsOwnTorqueAndPrepareLookupsOnceARunAtOneRackTravelGoesOn) {
  // A walk of rows as a lap gives them: runs at one rack travel with the strut lengths moving within and across
  // the tables' rows (and beyond their ends), a rack travel left and come back to, and -0 against 0. Each row's
  // torque through the keep is the one without it, bit for bit; the first row at a new rack travel (in any bit)
  // is answered by the suspension, the second prepares the three lookups of both sides, and the rest prepare none.
  velmora::Suspension& s = Event().SuspensionModule();
  ASSERT_FALSE(s.IsFixedCharacteristics());
  ASSERT_GE(s.Steering().ColumnCount(), 2);
  const double setup = s.Strut(velmora::ePosFL).StrutLengthSetup();
  struct Row {
    double rack, strutFL, strutFR;
    int32_t prepared;  // lookups prepared at this row
  };
  const Row rows[] = {{0.0, setup, setup, 0},
                      {0.0, setup - 0.3, setup + 0.2, 6},
                      {0.0, setup + 25, setup - 35, 0},
                      {-0.0, setup + 25, setup - 35, 0},
                      {14.25, setup - 2, setup + 3, 0},
                      {14.25, setup - 2, setup + 3, 6},
                      {14.25, setup - 2.5, setup + 3.5, 0},
                      {14.25, setup - 500, setup + 500, 0},
                      {14.25, setup + 500, setup - 500, 0},
                      {14.25, setup + 7, setup - 6, 0},
                      {-22.0, setup + 7, setup - 6, 0},
                      {-22.0, setup + 8, setup - 6.5, 6},
                      {14.25, setup + 8, setup - 6.5, 0},
                      {14.25, setup + 9, setup - 7.5, 6},
                      {1e6, setup, setup, 0},
                      {1e6, setup + 1, setup - 1, 6},
                      {1e6, setup + 2, setup - 2, 0}};
  velmora::HandWheelTorqueKeep keep;
  int64_t made = 0;
  int32_t n = 0;
  for (const Row& r : rows) {
    const double steerFL = 0.1 * r.rack + 0.01 * n;
    const double steerFR = 0.09 * r.rack - 0.02 * n;
    const double plain = MCarXY::CalcHandWheelTorque(s, r.rack, r.strutFL, r.strutFR, steerFL, steerFR, -700, 650,
                                                     4800 - 90.0 * n, -5100, 40, -35);
    const double kept = MCarXY::CalcHandWheelTorque(s, r.rack, r.strutFL, r.strutFR, steerFL, steerFR, -700, 650,
                                                    4800 - 90.0 * n, -5100, 40, -35, &keep);
    EXPECT_EQ(std::bit_cast<uint64_t>(kept), std::bit_cast<uint64_t>(plain)) << "row " << n;
    made += r.prepared;
    EXPECT_EQ(keep.Made(), made) << "row " << n;
    ++n;
  }
  // The sides read their own tables: the two wheels at one rack travel and strut length give different torques.
  const double left = MCarXY::CalcSideSteeringTorque(s, ePosLH, setup, 14.25, 1.0, -700, 4800, 40);
  const double right = MCarXY::CalcSideSteeringTorque(s, ePosRH, setup, 14.25, 1.0, -700, 4800, 40);
  EXPECT_NE(left, right);

  // With fixed characteristics the keep is not read (the suspension answers 0, 0 and 1 without its tables).
  s.SetIsFixedCharacteristics(true);
  const double plain = MCarXY::CalcHandWheelTorque(s, 3.5, setup, setup, 0.4, 0.3, -700, 650, 4800, -5100, 40, -35);
  const double kept =
      MCarXY::CalcHandWheelTorque(s, 3.5, setup, setup, 0.4, 0.3, -700, 650, 4800, -5100, 40, -35, &keep);
  s.SetIsFixedCharacteristics(false);
  EXPECT_EQ(std::bit_cast<uint64_t>(kept), std::bit_cast<uint64_t>(plain));
  EXPECT_EQ(keep.Made(), made);
}

TEST_F(MCarXYHandWheel, EachCornersKinematicCamberThroughItsKeptLookupIsTheSuspensionsOwnWhateverItWasAskedBefore) {
  // The compliance keeps each corner's camber lookup at the last rack travel it was asked at, prepared on the
  // second asking there. Through a run of corners, strut lengths and rack travels on one context (a run at one
  // rack travel, another corner's between, one bit either way, the two zeros, lengths and travels beyond the
  // tables, and back) each corner's total camber is the suspension's own kinematic camber plus the compliant
  // one, bit for bit.
  velmora::Suspension& susp = Event().SuspensionModule();
  ASSERT_FALSE(susp.IsFixedCharacteristics());
  const int32_t fl = velmora::ePosFL;
  const int32_t fr = velmora::ePosFR;
  const int32_t rl = velmora::ePosRL;
  // The sample's front camber does not move with the rack travel: here it does (more at longer struts), so a
  // lookup kept at another travel, or of the other front side (whose travel the tables see negated), would show.
  velmora::SuspVariable& geometry = susp.Strut(fl).SuspVariable();
  const platform::DoubleArray original = geometry.SuspensionDataTables();
  platform::DoubleArray tables = original;
  for (int32_t i = 1; i <= tables.UBound(1); ++i)
    for (int32_t j = 1; j <= tables.UBound(2); ++j)
      tables(i, j, velmora::eSVPageCamber) += 0.01 * i * tables(0, j, velmora::eSVPageCamber);
  geometry.SetSuspensionDataTables(tables);
  const velmora::VerticalContext vertical = Context();
  const velmora::PlanarContext c = velmora::PlanarContext::FromEvent(Event(), vertical);
  const double strut = susp.Strut(fl).StrutLengthSetup();
  ASSERT_NE(susp.CamberKinematic(strut, 1.5, fl), susp.CamberKinematic(strut, 4.0, fl));
  ASSERT_NE(susp.CamberKinematic(strut, 1.5, fl), susp.CamberKinematic(strut, 1.5, fr));
  struct Ask {
    int32_t corner;
    double strut;
    double rack;
  };
  const double up = std::nextafter(1.5, 2.0);
  const Ask run[] = {{fl, strut, 1.5},        {fl, strut, 1.5},      {fl, strut + 3.25, 1.5}, {fr, strut, 1.5},
                     {fr, strut - 7.0, 1.5},  {fl, strut - 7.0, 1.5}, {fl, strut, up},         {fl, strut + 1.0, up},
                     {fl, strut + 1.0, 1.5},  {fl, strut, 1.5},      {fl, strut, 4.0},        {fl, strut, 4.0},
                     {fl, strut, -4.0},       {fl, strut, -4.0},     {rl, strut, 0.0},        {rl, strut, -0.0},
                     {rl, strut + 2.0, -0.0}, {rl, strut, 0.0},      {fr, strut, 1.5},        {fr, strut + 500.0, 1.5},
                     {fr, strut - 500.0, 1.5}, {fr, strut, 900.0},   {fr, strut, 900.0},      {fl, strut, 1.5}};
  for (std::size_t n = 0; n < std::size(run); ++n) {
    const Ask& a = run[n];
    double total = 0, compliant = 0, toe = 0, compliantToe = 0;
    MCarXY::CalcCornerCompliance(c, a.corner, 800, -2500, 3000, 40, a.strut, a.rack, 0, 0, 1600, total, compliant,
                                 toe, compliantToe);
    EXPECT_EQ(Bits(total), Bits(susp.CamberKinematic(a.strut, a.rack, a.corner) + compliant + 0.0)) << "ask " << n;
  }
  // With fixed characteristics the lookup is not read (the suspension answers its set-up camber), and once the
  // tables are back a kept lookup answers as they do.
  const auto total = [&](int32_t corner, double length, double rack) {
    double t = 0, compliant = 0, toe = 0, compliantToe = 0;
    MCarXY::CalcCornerCompliance(c, corner, 800, -2500, 3000, 40, length, rack, 0, 0, 1600, t, compliant, toe,
                                 compliantToe);
    return t - compliant;
  };
  susp.SetIsFixedCharacteristics(true);
  EXPECT_EQ(Bits(total(fl, strut + 4.0, 1.5)), Bits(susp.CamberKinematic(strut + 4.0, 1.5, fl)));
  susp.SetIsFixedCharacteristics(false);
  EXPECT_EQ(Bits(total(fl, strut + 4.0, 1.5)), Bits(susp.CamberKinematic(strut + 4.0, 1.5, fl)));
  EXPECT_EQ(Bits(total(fl, strut + 5.0, 1.5)), Bits(susp.CamberKinematic(strut + 5.0, 1.5, fl)));
  geometry.SetSuspensionDataTables(original);
}

TEST_F(MCarXYHandWheel, RackTravelsMetForTheFirstTimeAreReadAtAnyRackTravelAsTheSuspensionReadsThem) {
  // A keep answers a rack travel it meets for the first time through each page prepared for any rack travel,
  // whose searches start from the cell the last lookup found. Here the front camber, caster and kingpin pages move
  // with the rack travel and the strut length, each front corner's by its own amount, and every row comes at a
  // new rack travel (on and between the columns, beyond the ends, both zeros, and back): each hand-wheel torque and
  // kinematic camber is the suspension's own, bit for bit, so a cell kept from an earlier lookup, a rack travel not
  // turned to the corner's side or another page shows, and no lookup at one rack travel is prepared.
  velmora::Suspension& susp = Event().SuspensionModule();
  ASSERT_FALSE(susp.IsFixedCharacteristics());
  const int32_t fl = velmora::ePosFL;
  const int32_t fr = velmora::ePosFR;
  std::array<platform::DoubleArray, 2> originals;
  for (const int32_t corner : {fl, fr}) {
    velmora::SuspVariable& geometry = susp.Strut(corner).SuspVariable();
    platform::DoubleArray tables = geometry.SuspensionDataTables();
    originals[corner == fl ? 0 : 1] = tables;
    for (const int32_t k : {velmora::eSVPageCamber, velmora::eSVPageCasterOffset, velmora::eSVPageKingpinOffset})
      for (int32_t i = 1; i <= tables.UBound(1); ++i)
        for (int32_t j = 1; j <= tables.UBound(2); ++j)
          tables(i, j, k) += (0.01 * (corner - 3) + 0.002 * k) * tables(0, j, k) + 0.001 * i * j;
    geometry.SetSuspensionDataTables(tables);
  }
  const double strut = susp.Strut(fl).StrutLengthSetup();
  ASSERT_NE(susp.KingpinOffset(strut, 6.0, fl), susp.KingpinOffset(strut, -6.0, fl));
  ASSERT_NE(susp.CasterTrail(strut, 6.0, fr), susp.CasterTrail(strut, -6.0, fr));
  ASSERT_NE(susp.CamberKinematic(strut, 6.0, fr), susp.CamberKinematic(strut, -6.0, fr));
  const velmora::VerticalContext vertical = Context();
  const velmora::PlanarContext c = velmora::PlanarContext::FromEvent(Event(), vertical);
  const double column = susp.Strut(fl).SuspVariable().SuspensionDataTables()(0, 2, velmora::eSVPageCamber);
  const double racks[] = {6.0, 6.5, column, -column, -30.0, 0.0, -0.0, 1e6, -1e6, 45.0, 6.0, -6.0};
  velmora::HandWheelTorqueKeep keep;
  int32_t n = 0;
  for (const double rack : racks) {
    for (const double from : {0.0, 3.25, -7.0, 500.0, -500.0}) {
      // A new rack travel at every row: the next lookup's strut lengths move while its rack travel stays new.
      const double r = rack + 1e-9 * n;
      const double strutFL = strut + from + 0.1 * n;
      const double strutFR = strut - from + 0.05 * n;
      const double plain = MCarXY::CalcHandWheelTorque(susp, r, strutFL, strutFR, 0.1 * r, 0.09 * r, -700, 650,
                                                       4800 - 90.0 * n, -5100, 40, -35);
      const double kept = MCarXY::CalcHandWheelTorque(susp, r, strutFL, strutFR, 0.1 * r, 0.09 * r, -700, 650,
                                                      4800 - 90.0 * n, -5100, 40, -35, &keep);
      EXPECT_EQ(Bits(kept), Bits(plain)) << "row " << n << " at rack " << r;
      for (const int32_t corner : {fl, fr}) {
        const double length = corner == fl ? strutFL : strutFR;
        double total = 0, compliant = 0, toe = 0, compliantToe = 0;
        MCarXY::CalcCornerCompliance(c, corner, 800, -2500, 3000, 40, length, r, 0, 0, 1600, total, compliant, toe,
                                     compliantToe);
        EXPECT_EQ(Bits(total), Bits(susp.CamberKinematic(length, r, corner) + compliant + 0.0))
            << "corner " << corner << ", row " << n << " at rack " << r;
      }
      ++n;
    }
  }
  EXPECT_EQ(keep.Made(), 0);
  for (const int32_t corner : {fl, fr})
    susp.Strut(corner).SuspVariable().SetSuspensionDataTables(originals[corner == fl ? 0 : 1]);
}

TEST(MCarXYPathAngles, StraightGivesNoAngleAndTheSignOfTheSlipIsNotUsed) {
  const CarGeometry g = Fixture();
  std::array<double, 10> a{};
  a.fill(7);
  MCarXY::CalcWheelPathAngles(g, 3, ePosF, 0, a);
  EXPECT_EQ(a[ePosLH], 0);
  EXPECT_EQ(a[ePosRH], 0);
  for (const int32_t axle : {ePosF, ePosR}) {
    std::array<double, 10> pos{};
    std::array<double, 10> neg{};
    MCarXY::CalcWheelPathAngles(g, 2.5, axle, 0.02, pos);
    MCarXY::CalcWheelPathAngles(g, -2.5, axle, 0.02, neg);
    EXPECT_EQ(pos[ePosLH], neg[ePosLH]);
    EXPECT_EQ(pos[ePosRH], neg[ePosRH]);
  }
  // On a 50 m turn at zero slip the front wheels' paths point inward of the car by about atan(a / R):
  // the Ackermann geometry of the path, the inner wheel (side 9 on a positive curvature) more.
  std::array<double, 10> f{};
  MCarXY::CalcWheelPathAngles(g, 0, ePosF, 0.02, f);
  EXPECT_NEAR(f[ePosRH], -std::atan(1800.0 / (50000.0 + 900.0)) * 180 / M_PI, 1e-4);
  EXPECT_NEAR(f[ePosLH], -std::atan(1800.0 / (50000.0 - 900.0)) * 180 / M_PI, 1e-4);
  std::array<double, 10> r{};
  MCarXY::CalcWheelPathAngles(g, 0, ePosR, 0.02, r);
  EXPECT_GT(r[ePosRH], 0);  // the rear wheels' paths point the other way
}

TEST(MCarXYForce, AccelerationIsTheInverseOfForceWithGearsRoundedHalfToEven) {
  testing_support::TestEngine engine;
  auto event = std::make_shared<velmora::SimEvent>(engine);
  testing_support::PowertrainTestCar::Fill(*event);
  velmora::MPowertrain model(engine.Run(), *event);
  model.InitPowertrain();
  const double mass = event->ChassisModule().TotalMassGrid(velmora::ePosT) + model.UndrivenEquivalentMass(2);
  EXPECT_NEAR(MCarXY::AccelFromForce(model, 2, mass * 3), 3, 1e-12);
  EXPECT_NEAR(MCarXY::AccelFromForce(model, 2, MCarXY::ForceFromAccel(model, 2, -4.5)), -4.5, 1e-12);
  // 4.5 is gear 4 (the top gear); 5.5 would be gear 6, which the car does not have.
  EXPECT_EQ(testing_support::ErrorNumberOf([&] { MCarXY::AccelFromForce(model, 4.5, 1); }), 0);
  EXPECT_EQ(testing_support::ErrorNumberOf([&] { MCarXY::AccelFromForce(model, 5.5, 1); }), 9);
}

TEST(MCarXYSelfTests, AllThreePassInTheirOrder) {
  testing_support::ScratchFolder scratch;  // where the test tyres are written and read back
  const velmora::MLibDataClass::SelfTestRun run(std::string(), scratch.Path());
  bku::TestList failed;
  bku::TestList passed;
  MCarXY::TestsRun(run, failed, passed);
  EXPECT_TRUE(std::filesystem::is_empty(scratch.Path()));
  EXPECT_TRUE(failed.empty()) << (failed.empty() ? "" : failed.front());
  ASSERT_EQ(passed.size(), 3u);
  EXPECT_EQ(passed[0], "MCarXY.SelfTest_FindTyreLimitState");
  EXPECT_EQ(passed[1], "SelfTest_CalcWheelPositions");
  EXPECT_EQ(passed[2], "SelfTest_CalcTyreYawMomentCorrection");
}

}  // namespace
