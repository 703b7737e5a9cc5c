// The planar balance of the sample single-seater on its own: the axles' lateral demand, a search that
// ends for any slip-angle tolerance and ends on the walk's own trial, a failed balance that leaves the row
// alone, a wheel without load, and the grade force.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "LapStateFixture.h"
#include "TestSupport.h"
#include "event/SimEvent.h"
#include "suspension/SuspSteering.h"
#include "suspension/SuspVariable.h"
#include "suspension/Suspension.h"
#include "vehicle/Chassis.h"
#include "vehicle/Tyre.h"
#include "vehicle/TyreSet.h"

namespace ch = velmora::ch;
using testing_support::Bits;
using solver_testing::LapStateTest;
using velmora::MCarXY;
using velmora::StateRow;

namespace {

class PlanarStateTest : public LapStateTest {
protected:
  /// A balanced cornering state on the corner at a lateral acceleration [m/s²].
  StateRow Solved(double ay) {
    const double invR = std::fabs(Event().TrackModule().SegmentInvRadius(curve_));
    velmora::StateRequest r = Request(curve_, velmora::eSenseCornering, std::sqrt(ay / invR));
    StateRow row{};
    EXPECT_TRUE(velmora::Lap::CalcState(Context(), r, row));
    return row;
  }
  /// The tables of an axle search at `solved`'s wheels: its loads scaled by `loadScale`, its cambers and struts.
  static velmora::PlanarTables TablesAt(const StateRow& solved, double loadScale) {
    velmora::PlanarTables t;
    t.loadL[velmora::ePosF] = loadScale * solved[ch::ZT_FL];
    t.loadL[velmora::ePosR] = loadScale * solved[ch::ZT_RL];
    t.loadR[velmora::ePosF] = loadScale * solved[ch::ZT_FR];
    t.loadR[velmora::ePosR] = loadScale * solved[ch::ZT_RR];
    t.camberL[velmora::ePosF] = solved[ch::CA_FL];
    t.camberL[velmora::ePosR] = solved[ch::CA_RL];
    t.camberR[velmora::ePosF] = solved[ch::CA_FR];
    t.camberR[velmora::ePosR] = solved[ch::CA_RR];
    for (int32_t i = velmora::ePosFL; i <= velmora::ePosRR; ++i)
      t.strut[i] = solved[ch::SL_FL + static_cast<std::size_t>(i - velmora::ePosFL)];
    return t;
  }
  /// `TablesAt`'s tables with each wheel's toe set apart from its partner's by `toeApart` [deg] (and staggered by
  /// `stagger` a corner), so that the two wheels' peaks lie apart, and a longitudinal force of its own on each wheel.
  static velmora::PlanarTables TablesWithToeApart(const StateRow& solved, double loadScale, double toeApart,
                                                  double stagger = 0.0) {
    velmora::PlanarTables t = TablesAt(solved, loadScale);
    for (int32_t i = velmora::ePosFL; i <= velmora::ePosRR; ++i) {
      const bool leftWheel = i == velmora::ePosFL || i == velmora::ePosRL;
      t.toe[i] = (leftWheel ? -0.5 : 0.5) * toeApart + stagger * (i - 5.5);
      t.forceX[i] = 150.0 * (i - 5);
    }
    return t;
  }
  /// One axle search on tables of its own, and what it reports.
  struct AxleSearch {
    velmora::PlanarTables t;
    double error = 0, steer = 0, rack = 0;
    velmora::EAxleOutcome outcome = velmora::EAxleOutcome::None;
  };
  /// A search told to look nowhere in particular.
  static constexpr double kNone = std::numeric_limits<double>::quiet_NaN();
  /// The search of `axle` on `from` at `solved`'s row on the test's curve toward `demand` [N], the front axle with
  /// the rear's slip angle held at 1.2 deg, looking near `near` (none where it is not a number).
  AxleSearch SearchAxle(const velmora::PlanarContext& c, const StateRow& solved, const velmora::PlanarTables& from,
                        int32_t axle, double demand, velmora::EAxleSearch way, double near = kNone) {
    AxleSearch s{from};
    s.t.demand[axle] = demand;
    s.t.searchNear[axle == velmora::ePosF ? 0 : 1] = near;
    const double curvature = Event().TrackModule().SegmentInvRadius(curve_);
    MCarXY::FindAxleLimitState(c, curve_, axle, axle == velmora::ePosF ? 1.2 : 0.0, curvature, solved, s.t, s.steer,
                               s.rack, s.error, s.outcome, way);
    return s;
  }
  /// Expects a search of `axle` that met its demand to end as `want` did, bit for bit: on the same slip angle and
  /// rack travel, with the same error, the axle's capacity and most force, and every wheel's lateral force and grip
  /// left for drive.
  static void ExpectSameEnd(const AxleSearch& got, const AxleSearch& want, int32_t axle, const std::string& where) {
    EXPECT_EQ(Bits(got.t.slip[axle]), Bits(want.t.slip[axle])) << where;
    EXPECT_EQ(Bits(got.rack), Bits(want.rack)) << where;
    EXPECT_EQ(Bits(got.error), Bits(want.error)) << where;
    EXPECT_EQ(Bits(got.t.capacity[axle]), Bits(want.t.capacity[axle])) << where;
    EXPECT_EQ(Bits(got.t.reached[axle]), Bits(want.t.reached[axle])) << where;
    for (int32_t i = velmora::ePosFL; i <= velmora::ePosRR; ++i) {
      EXPECT_EQ(Bits(got.t.lateral[i]), Bits(want.t.lateral[i])) << where << " wheel " << i;
      EXPECT_EQ(Bits(got.t.availableX[i]), Bits(want.t.availableX[i])) << where << " wheel " << i;
    }
  }
  /// Reshapes every tyre's lateral force table [N] with `edit(table, counts)`.
  template <class Edit>
  void EditLateralForces(const Edit& edit) {
    for (int32_t corner = velmora::ePosFL; corner <= velmora::ePosRR; ++corner) {
      velmora::Tyre& tyre = Event().TyreSetModule().Tyres(corner);
      platform::DoubleArray table = tyre.LateralForceDataTable(velmora::eUCForce_N);
      edit(table, tyre.LateralForceCounts());
      tyre.SetLateralForceDataTable(table, velmora::eUCForce_N);
      tyre.Refresh();
    }
  }
  /// A balance into tables of its own, with its grip tables.
  struct Balance {
    bool solved = false;
    StateRow row{};
    velmora::PlanarTables tables;
    velmora::AxleGripTable capacity{};
    velmora::CornerGripTable available{};
  };
  /// Each wheel's toe [deg] and longitudinal force [N], unlike at every wheel.
  static void UnlikeWheels(velmora::PositionValues& toe, velmora::PositionValues& forceX) {
    for (int32_t i = velmora::ePosFL; i <= velmora::ePosRR; ++i) {
      toe[i] = 0.05 * (i - 5.5);
      forceX[i] = 300.0 * (i - 4);
    }
  }
  /// The balance of `from`'s wheels on the corner at a lateral acceleration [m/s²] and tyre yaw moment [N·mm],
  /// with each wheel's toe [deg] and longitudinal force [N], into `b` (its tables as they stand).
  void BalanceAt(const StateRow& from, double ay, double yaw, const velmora::PositionValues& toe,
                 const velmora::PositionValues& forceX, Balance& b) {
    b.row = from;
    velmora::StateRequest r = Request(curve_, velmora::eSenseCornering, from[ch::SP]);
    const double curvature = Event().TrackModule().SegmentInvRadius(curve_);
    b.solved = MCarXY::CalcPlanarState(Context().planar, r, b.row, ay, 0, 0, curvature, yaw, toe, forceX, b.capacity,
                                       b.available, &b.tables);
  }
  bool Planar(StateRow& row, double ay, velmora::PlanarTables* tables = nullptr) {
    velmora::StateRequest r = Request(curve_, velmora::eSenseCornering, row[ch::SP]);
    velmora::AxleGripTable capacity;
    velmora::CornerGripTable available;
    const double curvature = Event().TrackModule().SegmentInvRadius(curve_);
    return MCarXY::CalcPlanarState(Context().planar, r, row, std::copysign(ay, curvature), 0, 0, curvature, 0,
                                   velmora::PositionValues{}, velmora::PositionValues{}, capacity, available, tables);
  }
};

TEST_F(PlanarStateTest, AxleDemandIsTheMassAcrossTheBankedPathPlusTheYawCouple) {
  const velmora::Chassis& c = Event().ChassisModule();
  const double mF = c.TotalMassGrid(velmora::ePosF);
  const double mR = c.TotalMassGrid(velmora::ePosR);
  const double w = c.Wheelbase();
  std::array<double, 3> d{};
  MCarXY::CalcAxleLateralDemand(Context().planar, 0, 12, 0, d);
  EXPECT_NEAR(d[velmora::ePosF] + d[velmora::ePosR], (mF + mR) * 12, 1e-9);
  EXPECT_NEAR(d[velmora::ePosF] / d[velmora::ePosR], mF / mR, 1e-12);
  // A yaw moment moves force between the axles without changing their sum.
  std::array<double, 3> m{};
  MCarXY::CalcAxleLateralDemand(Context().planar, 3.4e6, 12, 0, m);
  EXPECT_NEAR(m[velmora::ePosF], d[velmora::ePosF] - 3.4e6 / w, 1e-9);
  EXPECT_NEAR(m[velmora::ePosR], d[velmora::ePosR] + 3.4e6 / w, 1e-9);
  // On a bank of 10 degrees at the lateral acceleration that the bank carries alone, no force is needed.
  const double ay = 9.80665 * std::tan(10 * M_PI / 180);
  MCarXY::CalcAxleLateralDemand(Context().planar, 0, ay, 10, m);
  EXPECT_NEAR(m[velmora::ePosF], 0, 1e-3);
  EXPECT_NEAR(m[velmora::ePosR], 0, 1e-3);
}

TEST_F(PlanarStateTest, EachBalancesBankAndGradeTakeTheirOwnSinesAndCosinesWhateverTheBalanceBeforeAsked) {
  // The balances keep the last road angles' sines and cosines. In a run of balances whose bank and grade are
  // asked again, moved by one bit, turned to the other zero, taken to the other side, not a number and back,
  // each balance's axle demands and grade force are those of its own angles, bit for bit (the demand as the
  // mass across the banked path less the yaw couple; the grade force as the car's weight on the grade's sine).
  const velmora::PlanarContext& c = Context().planar;
  const velmora::Chassis& chassis = Event().ChassisModule();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<double> angles = {4.0, 4.0, std::nextafter(4.0, 5.0), 4.0, 0.0, -0.0, 0.0, -4.0,
                                      -4.0, nan, nan, 4.0, 1e-300, 35.0, 4.0};
  const double ay = 11.0;
  const double yawMoment = 2.5e6;
  for (std::size_t k = 0; k < angles.size(); ++k) {
    const double angle = angles[k];
    const std::string at = "balance " + std::to_string(k) + ", angle " + std::to_string(angle);
    std::array<double, 3> d{};
    MCarXY::CalcAxleLateralDemand(c, yawMoment, ay, angle, d);
    const double theta = angle * velmora::kDegToRad;
    const double across = std::cos(theta) * ay - std::sin(theta) * velmora::kGravity;
    const double couple = yawMoment / c.geometry.wheelbase;
    EXPECT_EQ(Bits(d[velmora::ePosF]), Bits(across * chassis.TotalMassGrid(velmora::ePosF) - couple)) << at;
    EXPECT_EQ(Bits(d[velmora::ePosR]), Bits(across * chassis.TotalMassGrid(velmora::ePosR) + couple)) << at;
    EXPECT_EQ(Bits(c.totalMass * velmora::kGravity * c.road.GradeSine(angle)),
              Bits(MCarXY::GradeForce(c.totalMass, angle)))
        << at;
  }
}

TEST_F(PlanarStateTest, ATyreYawMomentOnKeptCosinesAndSinesIsTheMomentOnItsOwnWhateverTheMomentBeforeTook) {
  // A keep answers a yaw moment's cosines and sines from the last moment's where an angle is the same bit for
  // bit. Through a run of moments on one keep (the same angles again, one wheel or the position angle moved by
  // one bit, the position angle taking a wheel's angle and a wheel the position's, the two zeros, a wheel
  // without force, an angle not a number, and back) each moment is the one found without a keep, bit for bit.
  const velmora::CarGeometry& g = Context().planar.geometry;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // One bit at 60 degrees moves the cosine and sine (a bit at a few degrees may leave them as they are).
  const double up = std::nextafter(60.0, 61.0);
  struct Moment {
    velmora::CornerValues fx;
    velmora::CornerValues fy;
    velmora::CornerValues angle;
    double position;
  };
  const velmora::CornerValues fx{900.0, -700.0, 2500.0, 2300.0};
  const velmora::CornerValues fy{3100.0, 2900.0, 3600.0, 3300.0};
  const std::vector<Moment> run = {
      {fx, fy, {2.0, 1.5, -1.0, -1.25}, -1.0},
      {fx, fy, {2.0, 1.5, -1.0, -1.25}, -1.0},
      {fx, fy, {60.0, 1.5, -1.0, -1.25}, -60.0},
      {fx, fy, {up, 1.5, -1.0, -1.25}, -60.0},
      {fx, fy, {60.0, 1.5, -1.0, -1.25}, std::nextafter(-60.0, 0.0)},
      {fx, fy, {60.0, 1.5, -1.0, -1.25}, -60.0},
      {fx, fy, {-1.0, 1.5, 2.0, -1.25}, 1.5},
      {fx, fy, {0.0, -0.0, 0.0, -0.0}, -0.0},
      {fx, fy, {-0.0, 0.0, -0.0, 0.0}, 0.0},
      {{0.0, -700.0, 2500.0, 2300.0}, {0.0, 2900.0, 3600.0, 3300.0}, {7.0, 1.5, -1.0, -1.25}, -1.0},
      {fx, fy, {7.0, 1.5, -1.0, -1.25}, -1.0},
      {fx, fy, {nan, 1.5, nan, -1.25}, nan},
      {fx, fy, {2.0, 1.5, -1.0, -1.25}, -1.0},
      {fx, velmora::CornerValues{}, {2.0, 1.5, -1.0, -1.25}, -1.0},
  };
  velmora::TyreYawMomentKeep keep;
  for (std::size_t k = 0; k < run.size(); ++k) {
    const Moment& m = run[k];
    const double own = MCarXY::CalcTyreYawMomentCorrection(g, m.fx, m.fy, m.angle, m.position);
    const double kept = MCarXY::CalcTyreYawMomentCorrection(g, m.fx, m.fy, m.angle, m.position, &keep);
    EXPECT_EQ(Bits(kept), Bits(own)) << "moment " << k;
  }
}

TEST_F(PlanarStateTest, SearchEndsForEveryTolerance) {
  StateRow reference = Solved(10);
  velmora::PlanarTables tables;
  for (const double tol : {0.01, 0.1, 0.5, 0.0, -1.0}) {
    Event().SetSSSlipAngleTolerance(tol);
    StateRow row = reference;
    ASSERT_TRUE(Planar(row, 10, &tables)) << tol;
    EXPECT_LT(tables.trials, 2 * MCarXY::kMaxAxleTrials) << tol;
    // The same balance to within the coarser step.
    EXPECT_NEAR(row[ch::SA_R], reference[ch::SA_R], std::max(tol, 0.1) + 0.01) << tol;
    EXPECT_NEAR(row[ch::SA_F], reference[ch::SA_F], std::max(tol, 0.1) + 0.01) << tol;
  }
}

TEST_F(PlanarStateTest, TablesUsedAgainAnswerAsNewOnes) {
  // A balance into tables that hold another solution (a balanced state at another lateral acceleration, then a
  // failed one) writes the row and tables a new set gets: the outcome of an axle it never searched included.
  // Without kept trials, so that every trial is computed.
  velmora::PlanarContext planar = Context().planar;
  planar.memo = nullptr;
  const double curvature = Event().TrackModule().SegmentInvRadius(curve_);
  struct Balance {
    bool solved = false;
    StateRow row{};
    velmora::AxleGripTable capacity{};
    velmora::CornerGripTable available{};
  };
  const auto balance = [&](const StateRow& from, double ay, velmora::PlanarTables& tables) {
    Balance b;
    b.row = from;
    velmora::StateRequest r = Request(curve_, velmora::eSenseCornering, from[ch::SP]);
    b.solved = MCarXY::CalcPlanarState(planar, r, b.row, std::copysign(ay, curvature), 0, 0, curvature, 0,
                                       velmora::PositionValues{}, velmora::PositionValues{}, b.capacity, b.available,
                                       &tables);
    return b;
  };
  const StateRow at10 = Solved(10);
  const StateRow at4 = Solved(4);
  velmora::PlanarTables used;
  ASSERT_TRUE(balance(at10, 10, used).solved);
  for (const auto& [from, ay] : {std::pair{at4, 4.0}, std::pair{at10, 60.0}, std::pair{at10, 10.0}}) {
    velmora::PlanarTables fresh;
    const Balance a = balance(from, ay, used);
    const Balance b = balance(from, ay, fresh);
    EXPECT_EQ(a.solved, b.solved) << ay;
    EXPECT_EQ(std::memcmp(a.row.data(), b.row.data(), sizeof a.row), 0) << ay;
    EXPECT_EQ(std::memcmp(a.capacity.values.data(), b.capacity.values.data(), sizeof a.capacity.values), 0) << ay;
    EXPECT_EQ(std::memcmp(a.available.values.data(), b.available.values.data(), sizeof a.available.values), 0) << ay;
    EXPECT_EQ(used.trials, fresh.trials) << ay;
    for (int32_t axle : {velmora::ePosF, velmora::ePosR}) {
      EXPECT_EQ(used.outcome[axle], fresh.outcome[axle]) << ay << " " << axle;
      EXPECT_EQ(std::bit_cast<uint64_t>(used.error[axle]), std::bit_cast<uint64_t>(fresh.error[axle])) << ay;
    }
  }
}

TEST_F(PlanarStateTest, AFailedBalanceWritesNothing) {
  StateRow row = Solved(10);
  const StateRow before = row;
  velmora::PlanarTables tables;
  EXPECT_FALSE(Planar(row, 60, &tables));  // six g: beyond any tyre of the car
  EXPECT_EQ(row, before);
  EXPECT_NE(tables.outcome[velmora::ePosR], velmora::EAxleOutcome::Ok);
  // The rear failed, so the front was never searched.
  EXPECT_EQ(tables.outcome[velmora::ePosF], velmora::EAxleOutcome::None);
}

TEST_F(PlanarStateTest, AWheelWithoutLoadUsesNoGrip) {
  StateRow row = Solved(3);
  row[ch::ZT_FL] = 0;
  ASSERT_TRUE(Planar(row, 3));
  velmora::MCarXY::CalcWheelFrictionUse(row);
  EXPECT_EQ(row[ch::MU_FL], 0);
  EXPECT_GT(row[ch::MU_FR], 0);
  row = Solved(3);
  row[ch::ZT_FL] = 0;
  row[ch::ZT_FR] = 0;
  Planar(row, 0.001);  // whatever the balance finds, no division by a zero axle load
  EXPECT_FALSE(std::isnan(row[ch::MU_F]));
  EXPECT_FALSE(std::isinf(row[ch::MU_F]));
}

TEST_F(PlanarStateTest, ComplianceRollCamberAndForceAngle) {
  const velmora::Suspension& susp = Event().SuspensionModule();
  const velmora::PlanarContext& c = Context().planar;
  const double strut = Request(curve_, 3, 20).StrutLength[0];
  struct Out {
    double total = 0, compliant = 0, toe = 0, compliantToe = 0;
  };
  const auto corner = [&](int32_t k, double roll, double angle) {
    Out o;
    MCarXY::CalcCornerCompliance(c, k, 800, -2500, 3000, 40, strut, 1.5, angle, roll, 1600, o.total, o.compliant,
                                 o.toe, o.compliantToe);
    return o;
  };
  for (const int32_t k : {velmora::ePosFL, velmora::ePosFR, velmora::ePosRL, velmora::ePosRR}) {
    // No roll: kinematic plus compliant camber; the force angle 0 hands the tyre forces on unchanged.
    const Out flat = corner(k, 0, 0);
    EXPECT_DOUBLE_EQ(flat.compliant, susp.CamberCompliance(800, -2500, 3000, 40, k));
    EXPECT_DOUBLE_EQ(flat.total, susp.CamberKinematic(strut, 1.5, k) + flat.compliant);
    EXPECT_DOUBLE_EQ(flat.compliantToe, susp.ToeCompliance(800, -2500, 3000, 40, k));
    EXPECT_DOUBLE_EQ(flat.toe, Event().TyreSetModule().ToeIn(k) + flat.compliantToe);
    // A roll of 16 mm over a 1600 mm track is 0.573 degrees, taken with opposite signs left and right.
    const double side = (k == velmora::ePosFL || k == velmora::ePosRL) ? -1 : 1;
    EXPECT_NEAR(corner(k, 16, 0).total - flat.total, side * 0.5729578, 1e-6);
    // Turning the forces by 90 degrees makes the lateral force longitudinal.
    double x = 0;
    double y = 0;
    MCarXY::RotateVector(800, -2500, 90, x, y);
    EXPECT_DOUBLE_EQ(corner(k, 0, 90).compliant, susp.CamberCompliance(x, y, 3000, 40, k));
  }
}

TEST_F(PlanarStateTest, EachCornersComplianceTurnsItsForcesByItsOwnAngleWhateverItTurnedThemByBefore) {
  // The compliance keeps each corner's last force angle with its cosine and sine. Through a run of corners and
  // angles on one context (the same angle again, one bit either way at 60 degrees, another corner's angle, the
  // two zeros, not a number, and back) each corner's compliant camber and toe are those of the forces turned by its
  // own angle, bit for bit. The sample's stiffnesses take no longitudinal or lateral force: these take both.
  velmora::Suspension& susp = Event().SuspensionModule();
  for (const int32_t axle : {velmora::ePosF, velmora::ePosR}) {
    for (const int32_t axis : {0, 1}) {
      susp.SetCamberStiffnessForce(axis, axle, axis == 0 ? 9000.0 : 7000.0);
      susp.SetToeStiffnessForce(axis, axle, axis == 0 ? 41000.0 : 23000.0);
    }
  }
  const velmora::PlanarContext& c = Context().planar;
  const double strut = Request(curve_, 3, 20).StrutLength[0];
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const int32_t fl = velmora::ePosFL;
  const int32_t rr = velmora::ePosRR;
  const std::pair<int32_t, double> run[] = {
      {fl, 2.0},  {fl, 2.0},  {rr, 2.0},  {fl, 60.0}, {fl, std::nextafter(60.0, 61.0)}, {fl, 60.0},
      {rr, std::nextafter(60.0, 59.0)}, {velmora::ePosFR, -1.5}, {velmora::ePosRL, -1.5}, {fl, 0.0}, {fl, -0.0},
      {rr, nan},  {rr, 60.0}, {fl, 2.0}};
  for (std::size_t n = 0; n < std::size(run); ++n) {
    const auto [k, angle] = run[n];
    double total = 0, compliant = 0, toe = 0, compliantToe = 0;
    MCarXY::CalcCornerCompliance(c, k, 800, -2500, 3000, 40, strut, 1.5, angle, 0, 1600, total, compliant, toe,
                                 compliantToe);
    double x = 0;
    double y = 0;
    MCarXY::RotateVector(800, -2500, angle, x, y);
    EXPECT_EQ(Bits(compliant), Bits(susp.CamberCompliance(x, y, 3000, 40, k))) << "ask " << n;
    EXPECT_EQ(Bits(compliantToe), Bits(susp.ToeCompliance(x, y, 3000, 40, k))) << "ask " << n;
  }
}

TEST_F(PlanarStateTest, KeptTrialsAnswerBitForBitAsAFreshSearch) {
  // The yaw-moment iteration asks the same balance with another demand: the kept trials must give what a search
  // without them gives, channel for channel and in the tables, also after an input changed by one bit.
  const StateRow solved = Solved(14);
  velmora::PlanarContext fresh = Context().planar;
  fresh.memo = nullptr;
  ASSERT_NE(Context().planar.memo, nullptr);
  const double curvature = Event().TrackModule().SegmentInvRadius(curve_);
  velmora::PositionValues toe{};
  velmora::PositionValues forceX{};
  for (int32_t i = velmora::ePosFL; i <= velmora::ePosRR; ++i) {
    toe[i] = 0.05 * (i - 5.5);
    forceX[i] = 300.0 * (i - 4);
  }
  // A memo cleared before every balance answers only the trials a search asks twice itself.
  velmora::AxleTrialMemo own;
  velmora::PlanarContext cleared = Context().planar;
  cleared.memo = &own;
  int64_t keptCalls = 0;
  int64_t freshCalls = 0;
  int64_t clearedCalls = 0;
  for (const double yaw : {0.0, 4.0e5, -2.5e5, 4.0e5, 1.0e3, 0.0}) {
    for (const bool lighter : {false, true}) {
      velmora::StateRequest r = Request(curve_, velmora::eSenseCornering, solved[ch::SP]);
      StateRow kept = solved;
      if (lighter) {  // one bit less on a wheel of each axle
        kept[ch::ZT_RL] = std::nextafter(solved[ch::ZT_RL], 0.0);
        kept[ch::ZT_FR] = std::nextafter(solved[ch::ZT_FR], 0.0);
      }
      StateRow alone = kept;
      velmora::AxleGripTable capacityK, capacityA;
      velmora::CornerGripTable availableK, availableA;
      velmora::PlanarTables tablesK, tablesA;
      const int64_t k0 = Context().planar.tyreCalls;
      const int64_t a0 = fresh.tyreCalls;
      const bool okK = MCarXY::CalcPlanarState(Context().planar, r, kept, 14, 0, 0, curvature, yaw, toe, forceX,
                                               capacityK, availableK, &tablesK);
      const bool okA =
          MCarXY::CalcPlanarState(fresh, r, alone, 14, 0, 0, curvature, yaw, toe, forceX, capacityA, availableA, &tablesA);
      keptCalls += Context().planar.tyreCalls - k0;
      freshCalls += fresh.tyreCalls - a0;
      {
        own.Clear();
        StateRow once = kept;
        velmora::AxleGripTable capacityC;
        velmora::CornerGripTable availableC;
        const int64_t c0 = cleared.tyreCalls;
        MCarXY::CalcPlanarState(cleared, r, once, 14, 0, 0, curvature, yaw, toe, forceX, capacityC, availableC);
        clearedCalls += cleared.tyreCalls - c0;
      }
      ASSERT_TRUE(okA) << yaw;
      EXPECT_EQ(okK, okA) << yaw;
      EXPECT_EQ(0, std::memcmp(kept.data(), alone.data(), sizeof kept)) << yaw << " " << lighter;
      EXPECT_EQ(tablesK.trials, tablesA.trials) << yaw;
      for (int32_t i = velmora::ePosFL; i <= velmora::ePosRR; ++i) {
        EXPECT_EQ(std::bit_cast<uint64_t>(tablesK.slip[i]), std::bit_cast<uint64_t>(tablesA.slip[i])) << yaw << " " << i;
        EXPECT_EQ(std::bit_cast<uint64_t>(tablesK.lateral[i]), std::bit_cast<uint64_t>(tablesA.lateral[i])) << yaw;
        EXPECT_EQ(std::bit_cast<uint64_t>(availableK[i]), std::bit_cast<uint64_t>(availableA[i])) << yaw;
      }
      for (const int32_t axle : {velmora::ePosF, velmora::ePosR}) {
        EXPECT_EQ(std::bit_cast<uint64_t>(capacityK[axle]), std::bit_cast<uint64_t>(capacityA[axle])) << yaw;
        EXPECT_EQ(tablesK.outcome[axle], tablesA.outcome[axle]) << yaw;
      }
    }
  }
  // Loads that alternate from one balance to the next forget the trials every time.
  EXPECT_EQ(keptCalls, clearedCalls);
  EXPECT_LE(keptCalls, freshCalls);
  // The same inputs again and again: the repeats are answered from the kept trials.
  keptCalls = freshCalls = 0;
  for (const double yaw : {0.0, 4.0e5, 0.0, 4.0e5}) {
    velmora::StateRequest r = Request(curve_, velmora::eSenseCornering, solved[ch::SP]);
    StateRow kept = solved;
    StateRow alone = solved;
    velmora::AxleGripTable capacity;
    velmora::CornerGripTable available;
    const int64_t k0 = Context().planar.tyreCalls;
    const int64_t a0 = fresh.tyreCalls;
    MCarXY::CalcPlanarState(Context().planar, r, kept, 14, 0, 0, curvature, yaw, toe, forceX, capacity, available);
    MCarXY::CalcPlanarState(fresh, r, alone, 14, 0, 0, curvature, yaw, toe, forceX, capacity, available);
    keptCalls += Context().planar.tyreCalls - k0;
    freshCalls += fresh.tyreCalls - a0;
    EXPECT_EQ(0, std::memcmp(kept.data(), alone.data(), sizeof kept)) << yaw;
  }
  EXPECT_LT(keptCalls, freshCalls / 2);
}

// A balance at another tyre yaw moment made from the balance before at the same wheels is the balance searched at
// that moment wherever it is made, in every channel and table it writes; where it is refused it writes nothing, and
// a search there ends on another trial. From balances at 8 and 14 m/s² with longitudinal forces and toe, at the
// sample's slip-angle tolerance and a tenth of it: yaw moments that put each axle's demand a thousandth of a newton
// inside and outside the force tolerance about each trial its search's end turned on, and steps of 1 to 4e5 N·mm
// either way; each made from the balance before and, as the yaw-moment iteration makes them one after another,
// from the last one made.
TEST_F(PlanarStateTest, ABalanceMadeFromTheOneBeforeIsTheBalanceSearchedAtItsYawMoment) {
  const velmora::PlanarContext& planar = Context().planar;
  const double curvature = Event().TrackModule().SegmentInvRadius(curve_);
  const double wheelbase = planar.geometry.wheelbase;
  const double sampleTolerance = Event().SSSlipAngleTolerance();
  velmora::PositionValues toe{};
  velmora::PositionValues forceX{};
  UnlikeWheels(toe, forceX);
  constexpr double kStart = 1.0e5;  // [N·mm]
  const auto search = [&](const StateRow& from, double ay, double yaw, Balance& b) {
    BalanceAt(from, ay, yaw, toe, forceX, b);
  };
  const auto sameBits = [](double a, double b) { return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b); };
  int32_t made = 0;
  int32_t refused = 0;
  for (const double tolerance : {sampleTolerance, sampleTolerance / 10}) {
    Event().SetSSSlipAngleTolerance(tolerance);
    for (const double lateral : {8.0, 14.0}) {
      SCOPED_TRACE("at " + std::to_string(lateral) + " m/s², tolerance " + std::to_string(tolerance));
      const StateRow solved = Solved(lateral);
      const double ay = std::copysign(lateral, curvature);
      auto before = std::make_unique<Balance>();
      search(solved, ay, kStart, *before);
      ASSERT_TRUE(before->solved);
      std::array<double, 3> unturned{};  // each axle's demand without a yaw moment
      MCarXY::CalcAxleLateralDemand(planar, 0, ay, 0, unturned);
      std::vector<double> moments;
      for (const double step : {1.0, 10.0, 1e2, 1e3, 1e4, 1e5, 4e5}) {
        moments.push_back(kStart + step);
        moments.push_back(kStart - step);
      }
      for (const int32_t axle : {velmora::ePosR, velmora::ePosF}) {
        const velmora::AxleSearchEnd& end = before->tables.ends[axle];
        ASSERT_TRUE(end.known) << axle;
        std::vector<double> forces{end.origin, end.belowCoarse, end.coarse};
        if (end.atFine) forces.insert(forces.end(), {end.belowFine, end.fine});
        for (const double force : forces) {
          for (const double edge : {-MCarXY::kLateralForceTolerance, 0.0, MCarXY::kLateralForceTolerance}) {
            for (const double nudge : {-1e-3, 1e-3}) {
              const double demand = force + edge + nudge;
              // The front's demand is its share less the couple, the rear's its share plus it.
              moments.push_back((axle == velmora::ePosF ? unturned[axle] - demand : demand - unturned[axle]) * wheelbase);
            }
          }
        }
      }
      auto chain = std::make_unique<Balance>(*before);  // the balances one after another
      for (const double yaw : moments) {
        SCOPED_TRACE("at " + std::to_string(yaw) + " N·mm");
        auto searched = std::make_unique<Balance>();
        search(solved, ay, yaw, *searched);
        auto kept = std::make_unique<Balance>(*before);
        if (!MCarXY::RebalancePlanarState(planar, kept->row, ay, 0, yaw, kept->tables)) {
          ++refused;
          EXPECT_EQ(std::memcmp(kept->row.data(), before->row.data(), sizeof kept->row), 0);
          EXPECT_TRUE(!searched->solved ||
                      !sameBits(searched->tables.slip[velmora::ePosR], before->tables.slip[velmora::ePosR]) ||
                      !sameBits(searched->tables.slip[velmora::ePosF], before->tables.slip[velmora::ePosF]))
              << "a search at the new demand ends on the trials the balance before ended on";
        } else {
          ++made;
          ASSERT_TRUE(searched->solved);
          EXPECT_EQ(std::memcmp(kept->row.data(), searched->row.data(), sizeof kept->row), 0);
          for (const int32_t axle : {velmora::ePosR, velmora::ePosF}) {
            EXPECT_TRUE(sameBits(kept->tables.demand[axle], searched->tables.demand[axle])) << axle;
            EXPECT_TRUE(sameBits(kept->tables.error[axle], searched->tables.error[axle])) << axle;
            EXPECT_TRUE(sameBits(kept->tables.ends[axle].Force(), searched->tables.ends[axle].Force())) << axle;
          }
        }
        if (!searched->solved) continue;
        if (!MCarXY::RebalancePlanarState(planar, chain->row, ay, 0, yaw, chain->tables)) search(solved, ay, yaw, *chain);
        ASSERT_TRUE(chain->solved);
        EXPECT_EQ(std::memcmp(chain->row.data(), searched->row.data(), sizeof chain->row), 0) << "one after another";
        EXPECT_EQ(std::memcmp(chain->capacity.values.data(), searched->capacity.values.data(),
                              sizeof chain->capacity.values), 0);
        EXPECT_EQ(std::memcmp(chain->available.values.data(), searched->available.values.data(),
                              sizeof chain->available.values), 0);
      }
    }
  }
  Event().SetSSSlipAngleTolerance(sampleTolerance);
  EXPECT_GT(made, 20);
  EXPECT_GT(refused, 20);
}

// The slip angles a balance's searches look near after the balance before, that balance's moved by each axle's
// change of demand over its search's slope at its end, lie near where the searches at the new demand end (within a
// quarter of the move and two fine steps), and the searches end there as they end looking near the balance
// before's own slip angles, bit for bit, in fewer trials over the table. Yaw moments 1e3 to 4e5 N·mm either way of
// balances at 8 and 14 m/s² with longitudinal forces and toe; an axle whose end is not known keeps its slip angle.
TEST_F(PlanarStateTest, TheSlipAnglesALaterBalanceLooksNearMoveWithTheDemandToWhereItsSearchesEnd) {
  const velmora::PlanarContext& planar = Context().planar;
  const double curvature = Event().TrackModule().SegmentInvRadius(curve_);
  const double fine = Event().SSSlipAngleTolerance();
  velmora::PositionValues toe{};
  velmora::PositionValues forceX{};
  UnlikeWheels(toe, forceX);
  constexpr double kStart = 1.0e5;  // [N·mm]
  const auto search = [&](const StateRow& from, double ay, double yaw, Balance& b) {
    BalanceAt(from, ay, yaw, toe, forceX, b);
  };
  int64_t trialsForecast = 0;
  int64_t trialsBefore = 0;
  int32_t compared = 0;
  for (const double lateral : {8.0, 14.0}) {
    SCOPED_TRACE("at " + std::to_string(lateral) + " m/s²");
    const StateRow solved = Solved(lateral);
    const double ay = std::copysign(lateral, curvature);
    auto before = std::make_unique<Balance>();
    search(solved, ay, kStart, *before);
    ASSERT_TRUE(before->solved);
    const std::array<double, 2> own{before->tables.slip[velmora::ePosF], before->tables.slip[velmora::ePosR]};
    before->tables.searchNear = own;
    {  // without a known end the slip angle stays
      auto unknown = std::make_unique<Balance>(*before);
      unknown->tables.ends[velmora::ePosF].known = false;
      MCarXY::ForecastSearchNear(planar, ay, 0, kStart + 1e5, unknown->tables);
      EXPECT_EQ(std::bit_cast<uint64_t>(unknown->tables.searchNear[0]), std::bit_cast<uint64_t>(own[0]));
      EXPECT_NE(std::bit_cast<uint64_t>(unknown->tables.searchNear[1]), std::bit_cast<uint64_t>(own[1]));
    }
    for (const double step : {1e3, 1e4, 5e4, 1e5, 2e5, 4e5}) {
      for (const double sign : {-1.0, 1.0}) {
        const double yaw = kStart + sign * step;
        SCOPED_TRACE("at " + std::to_string(yaw) + " N·mm");
        auto forecast = std::make_unique<Balance>(*before);
        MCarXY::ForecastSearchNear(planar, ay, 0, yaw, forecast->tables);
        const std::array<double, 2> near = forecast->tables.searchNear;
        auto plain = std::make_unique<Balance>(*before);
        search(solved, ay, yaw, *forecast);
        search(solved, ay, yaw, *plain);
        ASSERT_EQ(forecast->solved, plain->solved);
        if (!forecast->solved) continue;
        ++compared;
        EXPECT_EQ(std::memcmp(forecast->row.data(), plain->row.data(), sizeof plain->row), 0);
        trialsForecast += forecast->tables.trials;
        trialsBefore += plain->tables.trials;
        for (const int32_t axle : {velmora::ePosF, velmora::ePosR}) {
          const std::size_t k = axle == velmora::ePosF ? 0 : 1;
          const double end = forecast->tables.slip[axle];
          EXPECT_LE(std::fabs(near[k] - end), 0.25 * std::fabs(end - own[k]) + 2 * fine)
              << axle << ": looked near " << near[k] << "°, ended at " << end << "° from " << own[k] << "°";
        }
      }
    }
  }
  EXPECT_GT(compared, 16);
  EXPECT_LT(trialsForecast, trialsBefore);
}

// The first balance of a state seeded from the state before looks near the slip angles that state's balance ended on;
// where the tables hold that balance's search ends, each moves to where the end moves with the demand at the new
// loads. On a table of balances (at 8 and 14 m/s², with longitudinal forces and toe) followed by one with every
// load scaled by 0.85 to 1.15 and the lateral acceleration by 0.9 to 1.1, the balance ends as one whose tables have
// forgotten the ends (which looks near the slip angles themselves), bit for bit, in fewer trials over the table;
// and a balance at the very loads before, as within a state, makes the same trials as that one.
TEST_F(PlanarStateTest, TheFirstBalanceAtNewLoadsLooksWhereTheEndBeforeMovesToWithTheDemandAndLoads) {
  const double curvature = Event().TrackModule().SegmentInvRadius(curve_);
  velmora::PositionValues toe{};
  velmora::PositionValues forceX{};
  UnlikeWheels(toe, forceX);
  int64_t trialsMoved = 0;
  int64_t trialsForgotten = 0;
  int32_t compared = 0;
  for (const double lateral : {8.0, 14.0}) {
    const StateRow solved = Solved(lateral);
    const double ay = std::copysign(lateral, curvature);
    auto before = std::make_unique<Balance>();
    BalanceAt(solved, ay, 0, toe, forceX, *before);
    ASSERT_TRUE(before->solved);
    // As a state seeded from the balance's row sets them.
    before->tables.searchNear = {before->row[ch::SA_F], before->row[ch::SA_R]};
    for (const double loadScale : {0.85, 0.95, 1.0, 1.05, 1.15}) {
      for (const double ayScale : {0.9, 1.0, 1.1}) {
        if (loadScale == 1.0 && ayScale == 1.0) continue;
        SCOPED_TRACE("at " + std::to_string(lateral) + " m/s², loads x" + std::to_string(loadScale) +
                     ", lateral acceleration x" + std::to_string(ayScale));
        StateRow next = solved;
        for (std::size_t k = 0; k < 4; ++k) next[ch::ZT_FL + k] *= loadScale;
        auto moved = std::make_unique<Balance>(*before);
        auto forgotten = std::make_unique<Balance>(*before);
        for (auto& end : forgotten->tables.keptEnds) end.known = false;
        BalanceAt(next, ayScale * ay, 0, toe, forceX, *moved);
        BalanceAt(next, ayScale * ay, 0, toe, forceX, *forgotten);
        ASSERT_EQ(moved->solved, forgotten->solved);
        if (!moved->solved) continue;
        ++compared;
        EXPECT_EQ(std::memcmp(moved->row.data(), forgotten->row.data(), sizeof forgotten->row), 0);
        for (const int32_t axle : {velmora::ePosF, velmora::ePosR})
          EXPECT_EQ(std::bit_cast<uint64_t>(moved->tables.slip[axle]), std::bit_cast<uint64_t>(forgotten->tables.slip[axle]));
        if (loadScale == 1.0) {  // the loads as before: nothing moves
          EXPECT_EQ(moved->tables.trials, forgotten->tables.trials);
          continue;
        }
        trialsMoved += moved->tables.trials;
        trialsForgotten += forgotten->tables.trials;
      }
    }
  }
  EXPECT_GT(compared, 20);
  EXPECT_LT(trialsMoved * 10, trialsForgotten * 9) << "looking where the end moves to saves a tenth of the trials";
}

TEST_F(PlanarStateTest, KeptPathAnglesFollowTheCarsGeometry) {
  // The kept rear path angles are taken with the geometry a rear search starts with, and its trials read them
  // without asking again: a balance after the wheelbase, the rear track or the mass split changed (and back) must
  // be a balance without a memo at that geometry, bit for bit. The loads move by a bit from one to the next, so
  // that no kept trial answers and only the path angles could be stale.
  const StateRow solved = Solved(14);
  const double curvature = Event().TrackModule().SegmentInvRadius(curve_);
  const velmora::CarGeometry sample = Context().planar.geometry;
  struct Case {
    const char* name;
    double wheelbase, trackR, massPropFront;
  };
  const Case cases[] = {{"sample", 0, 0, 0},          {"longer wheelbase", 50, 0, 0}, {"narrower rear", 0, -40, 0},
                        {"more weight in front", 0, 0, 0.02}, {"all three", 50, -40, 0.02},  {"sample again", 0, 0, 0}};
  StateRow start = solved;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    velmora::PlanarContext kept = Context().planar;
    kept.geometry.wheelbase = sample.wheelbase + k.wheelbase;
    kept.geometry.trackR = sample.trackR + k.trackR;
    kept.geometry.massPropFront = sample.massPropFront + k.massPropFront;
    velmora::PlanarContext fresh = kept;
    fresh.memo = nullptr;
    ASSERT_NE(kept.memo, nullptr);
    start[ch::ZT_RL] = std::nextafter(start[ch::ZT_RL], 0.0);
    start[ch::ZT_FL] = std::nextafter(start[ch::ZT_FL], 0.0);
    StateRow withMemo = start;
    StateRow without = start;
    velmora::StateRequest r = Request(curve_, velmora::eSenseCornering, solved[ch::SP]);
    velmora::AxleGripTable capacity;
    velmora::CornerGripTable available;
    const bool okK = MCarXY::CalcPlanarState(kept, r, withMemo, 14, 0, 0, curvature, 0, velmora::PositionValues{},
                                             velmora::PositionValues{}, capacity, available);
    const bool okF = MCarXY::CalcPlanarState(fresh, r, without, 14, 0, 0, curvature, 0, velmora::PositionValues{},
                                             velmora::PositionValues{}, capacity, available);
    ASSERT_TRUE(okF);
    EXPECT_EQ(okK, okF);
    EXPECT_EQ(0, std::memcmp(withMemo.data(), without.data(), sizeof withMemo));
    EXPECT_EQ(std::bit_cast<uint64_t>(withMemo[ch::SA_R]), std::bit_cast<uint64_t>(without[ch::SA_R]));
  }
}

TEST_F(PlanarStateTest, KeptSteeringFollowsTheFrontStrutLengths) {
  // The memo keeps the front steering lookups from one front search to the next while the struts' lengths are
  // the same; a search at other lengths (one strut, the other, both about the same mean, one bit) must steer as
  // a search without a memo does, also after lengths it has seen before and after loads alone changed.
  const StateRow solved = Solved(14);
  const double fl = solved[ch::SL_FL];
  const double fr = solved[ch::SL_FR];
  // Front steering that depends on the struts' lengths: two strut rows, the wheels turning more on the longer.
  velmora::Suspension& suspension = Event().SuspensionModule();
  for (const int32_t corner : {velmora::ePosFL, velmora::ePosFR}) {
    platform::DoubleArray table(platform::Bounds{0, 2}, platform::Bounds{0, 3});
    const std::array<double, 3> racks{-60, 0, 60};
    const std::array<std::array<double, 3>, 2> angles{{{-9, 0, 8}, {-12, 0, 11}}};
    for (int32_t j = 1; j <= 3; ++j) table(0, j) = racks[static_cast<std::size_t>(j - 1)];
    for (int32_t i = 1; i <= 2; ++i) {
      table(i, 0) = fl + (i == 1 ? -50.0 : 50.0);
      for (int32_t j = 1; j <= 3; ++j)
        table(i, j) = angles[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(j - 1)];
    }
    velmora::SuspVariable& geometry = suspension.SuspVariable(corner);
    geometry.SetSteeringGeometryType(velmora::eSteeringGeometryUserDefined);
    geometry.SetSteerDataTable(table);
    geometry.Refresh();
  }
  suspension.Steering().BuildSteeringTables(suspension);
  velmora::PlanarContext kept = Context().planar;
  ASSERT_NE(kept.memo, nullptr);
  kept.memo->Clear();
  velmora::PlanarContext fresh = Context().planar;
  fresh.memo = nullptr;
  const double curvature = Event().TrackModule().SegmentInvRadius(curve_);
  struct Case {
    const char* name;
    double strutFL, strutFR, loadScale;
  };
  const std::vector<Case> cases{
      {"as solved", fl, fr, 1.0},
      {"as solved, lighter", fl, fr, 0.9},
      {"left longer", fl + 4.0, fr, 0.9},
      {"right longer", fl + 4.0, fr + 4.0, 0.9},
      {"about the same mean", fl + 8.0, fr, 0.9},
      {"back as solved", fl, fr, 0.9},
      {"left one bit longer", std::nextafter(fl, 1e9), fr, 0.9},
      {"as solved, heavier", fl, fr, 1.1},
  };
  double previousSteerFL = 0;
  double previousSteerFR = 0;
  int32_t steerChanged = 0;
  for (const Case& k : cases) {
    velmora::PlanarTables t;
    t.loadL[velmora::ePosF] = k.loadScale * solved[ch::ZT_FL];
    t.loadR[velmora::ePosF] = k.loadScale * solved[ch::ZT_FR];
    t.camberL[velmora::ePosF] = solved[ch::CA_FL];
    t.camberR[velmora::ePosF] = solved[ch::CA_FR];
    t.strut[velmora::ePosFL] = k.strutFL;
    t.strut[velmora::ePosFR] = k.strutFR;
    t.strut[velmora::ePosRL] = solved[ch::SL_RL];
    t.strut[velmora::ePosRR] = solved[ch::SL_RR];
    t.demand[velmora::ePosF] = 0.6 * k.loadScale * (solved[ch::ZT_FL] + solved[ch::ZT_FR]);
    // Twice with the memo: the second answered from the kept trials.
    for (int32_t repeat = 0; repeat < 2; ++repeat) {
      velmora::PlanarTables a = t;
      velmora::PlanarTables b = t;
      double steerA = 0, rackA = 0, errorA = 0, steerB = 0, rackB = 0, errorB = 0;
      velmora::EAxleOutcome outcomeA{}, outcomeB{};
      MCarXY::FindAxleLimitState(kept, curve_, velmora::ePosF, 1.2, curvature, solved, a, steerA, rackA, errorA,
                                 outcomeA);
      MCarXY::FindAxleLimitState(fresh, curve_, velmora::ePosF, 1.2, curvature, solved, b, steerB, rackB, errorB,
                                 outcomeB);
      ASSERT_EQ(outcomeB, velmora::EAxleOutcome::Ok) << k.name;
      EXPECT_EQ(outcomeA, outcomeB) << k.name;
      EXPECT_EQ(Bits(rackA), Bits(rackB)) << k.name << " " << repeat;
      EXPECT_EQ(Bits(errorA), Bits(errorB)) << k.name << " " << repeat;
      for (const int32_t i : {velmora::ePosFL, velmora::ePosFR}) {
        EXPECT_EQ(Bits(a.wheelSteer[i]), Bits(b.wheelSteer[i])) << k.name << " " << repeat << " corner " << i;
        EXPECT_EQ(Bits(a.slip[i]), Bits(b.slip[i])) << k.name << " " << repeat << " corner " << i;
        EXPECT_EQ(Bits(a.lateral[i]), Bits(b.lateral[i])) << k.name << " " << repeat << " corner " << i;
      }
      if (repeat == 0) {
        // At the same trial a stale lookup would steer the wheels as at the lengths before.
        velmora::PlanarTables atSame = t;
        double rack = 0, force = 0, capacity = 0;
        MCarXY::CalcAxleTrialState(fresh, 1.0, curvature, velmora::ePosF, 1.2, 2.0, steerB, solved, atSame, rack,
                                   force, capacity);
        if (Bits(atSame.wheelSteer[velmora::ePosFL]) != Bits(previousSteerFL) ||
            Bits(atSame.wheelSteer[velmora::ePosFR]) != Bits(previousSteerFR))
          ++steerChanged;
        previousSteerFL = atSame.wheelSteer[velmora::ePosFL];
        previousSteerFR = atSame.wheelSteer[velmora::ePosFR];
      }
    }
  }
  // The lengths of the table change the wheels' steer (so a lookup kept past them would show).
  EXPECT_GE(steerChanged, 4);
}

/// One axle's search in both ways on a table of axle states: the wheel values of a solved corner with the
/// loads scaled (none, light, as solved, heavy), a demand as a share of the axle's peak force (well below,
/// near and just below the peak, just beyond it where the force falls again before the tyres run out of slip
/// angle, far beyond), either sign, three slip-angle tolerances (0 refines at the smallest fine step).
/// The bracketing search also from a table of slip angles it is told to look near first: the walk's own end,
/// a fine and a coarse step either side of it, further below and above, its mirror, well past the force's peak
/// on either side (where a step ends the walk only as the tyres run out of slip angle), and none that is a
/// number. From each it ends on the walk's own trial; from the walk's own end it makes fewer trials.
TEST_F(PlanarStateTest, BracketingSearchEndsOnTheWalksOwnTrial) {
  const StateRow solved = Solved(14);
  velmora::PlanarContext c = Context().planar;
  c.memo = nullptr;  // each search makes its own trials
  const double curvature = Event().TrackModule().SegmentInvRadius(curve_);
  const auto tablesAt = [&](double loadScale) {
    velmora::PlanarTables t = TablesAt(solved, loadScale);
    for (int32_t i = velmora::ePosFL; i <= velmora::ePosRR; ++i) t.forceX[i] = 150.0 * (i - 5);
    return t;
  };
  const auto kinematic = [&](int32_t axle) {
    return axle == velmora::ePosF ? Event().ChassisModule().Wheelbase() * curvature / velmora::kDegToRad / 1000.0
                                  : 0.0;
  };
  // The axle's force at a trial, as the searches find it.
  const auto forceAt = [&](velmora::PlanarTables t, int32_t axle, double heldRearSlip, double trial) {
    double rack = 0, force = 0, capacity = 0;
    const double rearSlip = axle == velmora::ePosF ? heldRearSlip : trial;
    MCarXY::CalcAxleTrialState(c, 1.0, curvature, axle, rearSlip, trial, kinematic(axle), solved, t, rack, force,
                               capacity);
    return force;
  };
  struct Search {
    velmora::PlanarTables t;
    double error = 0;
    velmora::EAxleOutcome outcome = velmora::EAxleOutcome::None;
  };
  const auto search = [&](const velmora::PlanarTables& from, int32_t axle, double heldRearSlip, double demand,
                          velmora::EAxleSearch way, double near = std::numeric_limits<double>::quiet_NaN()) {
    Search s{from, 0, velmora::EAxleOutcome::None};
    s.t.demand[axle] = demand;
    s.t.searchNear[axle == velmora::ePosF ? 0 : 1] = near;
    double steer = 0, rack = 0;
    MCarXY::FindAxleLimitState(c, curve_, axle, heldRearSlip, curvature, solved, s.t, steer, rack, s.error,
                               s.outcome, way);
    return s;
  };

  int64_t walkTrials = 0;
  int64_t bracketTrials = 0;
  int64_t ownEndBracketTrials = 0;  // of the searches ended "ok", without and then near the walk's own end
  int64_t ownEndNearTrials = 0;
  std::array<int32_t, 4> outcomes{};
  const auto runTable = [&] {
    for (const double loadScale : {0.0, 0.35, 1.0, 1.6}) {
      for (const int32_t axle : {velmora::ePosR, velmora::ePosF}) {
        const double held = axle == velmora::ePosF ? 1.2 : 0.0;
        for (const double sign : {1.0, -1.0}) {
          // The peak of the force in the demand's direction, every 0.05 degrees from -16 to 16 degrees.
          double peak = 0;
          for (int32_t k = -320; k <= 320; ++k)
            peak = std::max(peak, sign * forceAt(tablesAt(loadScale), axle, held, 0.05 * k));
          if (peak <= 0) peak = 1000;  // no load: any demand
          for (const double tol : {0.01, 0.0, 0.5}) {
            // The walk's coarse trials lie on multiples of its coarse step: the highest force among them, met by
            // one or two trials about the peak (which growing strides could step over) or by none.
            const double coarse = std::max(tol, MCarXY::kMinCoarseStep);
            double gridPeak = 0;
            for (int32_t k = -static_cast<int32_t>(16 / coarse); k <= static_cast<int32_t>(16 / coarse); ++k)
              gridPeak = std::max(gridPeak, sign * forceAt(tablesAt(loadScale), axle, held, k * coarse));
            std::vector<double> demands;
            for (const double share : {0.2, 0.9, 0.995, 1.02, 1.5}) demands.push_back(sign * share * peak);
            if (gridPeak > 0) {
              demands.push_back(sign * (gridPeak - 1));
              demands.push_back(sign * (gridPeak + 3));
            }
            for (const double demand : demands) {
              Event().SetSSSlipAngleTolerance(tol);
              const velmora::PlanarTables t = tablesAt(loadScale);
              const Search w = search(t, axle, held, demand, velmora::EAxleSearch::Walk);
              const Search b = search(t, axle, held, demand, velmora::EAxleSearch::Bracketing);
              walkTrials += w.t.trials;
              bracketTrials += b.t.trials;
              ++outcomes[static_cast<std::size_t>(w.outcome)];
              const std::string where = "load x" + std::to_string(loadScale) + " axle " + std::to_string(axle) +
                                        " demand " + std::to_string(demand) + " tol " + std::to_string(tol);
              // Ending on the walk's own last trial: the same slip angle, error, capacity and wheel values, bit for bit.
              const auto endsAsTheWalk = [&](const Search& b, const std::string& from) {
                ASSERT_EQ(b.outcome, w.outcome) << where << from;
                EXPECT_EQ(Bits(b.t.slip[axle]), Bits(w.t.slip[axle]))
                    << where << from << ": " << b.t.slip[axle] << " against " << w.t.slip[axle];
                EXPECT_EQ(Bits(b.error), Bits(w.error)) << where << from;
                EXPECT_EQ(Bits(b.t.capacity[axle]), Bits(w.t.capacity[axle])) << where << from;
                for (int32_t i = velmora::ePosFL; i <= velmora::ePosRR; ++i) {
                  EXPECT_EQ(Bits(b.t.lateral[i]), Bits(w.t.lateral[i])) << where << from;
                  EXPECT_EQ(Bits(b.t.availableX[i]), Bits(w.t.availableX[i])) << where << from;
                }
              };
              endsAsTheWalk(b, "");
              const double end = w.t.slip[axle];
              const double fine = std::max(tol, MCarXY::kMinFineStep);
              const double nears[] = {end,        end - fine, end + fine, end - coarse,
                                      end + coarse, end - 5 * coarse, end + 3 * coarse, 0.5 * end,
                                      -end,       16.0,       -16.0,      std::numeric_limits<double>::infinity(),
                                      std::numeric_limits<double>::quiet_NaN()};
              for (const double near : nears) {
                const Search n = search(t, axle, held, demand, velmora::EAxleSearch::Bracketing, near);
                endsAsTheWalk(n, " looked for near " + std::to_string(near));
                if (near == end && w.outcome == velmora::EAxleOutcome::Ok) {
                  ownEndBracketTrials += b.t.trials;
                  ownEndNearTrials += n.t.trials;
                }
              }
            }
          }
        }
      }
    }
  };
  runTable();
  // The same with tyres whose force peaks sharply at 5 degrees (the rows there 12 % up): strides that grow on
  // the way to it could pass over a peak that alone meets the demand.
  EditLateralForces([](platform::DoubleArray& table, const velmora::Tyre::TableCounts& n) {
    for (int32_t k = 1; k <= n.pages; ++k)
      for (int32_t i = 1; i <= n.rows; ++i)
        if (std::fabs(std::fabs(table(i, 0, k)) - 5.0) < 1e-9)
          for (int32_t j = 1; j <= n.cols; ++j) table(i, j, k) *= 1.12;
  });
  runTable();
  // The table reaches every ending.
  EXPECT_GT(outcomes[static_cast<std::size_t>(velmora::EAxleOutcome::Ok)], 0);
  EXPECT_GT(outcomes[static_cast<std::size_t>(velmora::EAxleOutcome::SlipAngleLimited)], 0);
  EXPECT_GT(outcomes[static_cast<std::size_t>(velmora::EAxleOutcome::Saturated)], 0);
  EXPECT_LT(bracketTrials * 3, walkTrials);
  EXPECT_LT(ownEndNearTrials * 10, ownEndBracketTrials * 7) << "near the walk's own end the search makes fewer trials";
}

/// A search told to look near a slip angle a few coarse steps off the walk's end, either way (1, 2, 3, 5 and 8
/// steps), on the wheels of a solved corner with the loads scaled, each axle, either sign and demands from well
/// below to near the axle's peak force: it ends on the walk's own trial, and makes few trials more than from the
/// walk's own end, however far that end lies from the first trial: 1 at a step off, and at most 1 + 2 log2 of the
/// steps off. A guess above the end is taken down from there, not searched for again from the first trial.
TEST_F(PlanarStateTest, ASearchLookingNearAFewStepsOffTheWalksEndTakesFewTrialsMore) {
  const StateRow solved = Solved(14);
  velmora::PlanarContext c = Context().planar;
  c.memo = nullptr;  // every trial made is counted
  const double curvature = Event().TrackModule().SegmentInvRadius(curve_);
  const double coarse = std::max(Event().SSSlipAngleTolerance(), MCarXY::kMinCoarseStep);
  struct Search {
    velmora::PlanarTables t;
    double error = 0;
    velmora::EAxleOutcome outcome = velmora::EAxleOutcome::None;
  };
  const auto search = [&](double loadScale, int32_t axle, double demand, velmora::EAxleSearch way,
                          double near = std::numeric_limits<double>::quiet_NaN()) {
    Search s{TablesAt(solved, loadScale)};
    for (int32_t i = velmora::ePosFL; i <= velmora::ePosRR; ++i) s.t.forceX[i] = 150.0 * (i - 5);
    s.t.demand[axle] = demand;
    s.t.searchNear[axle == velmora::ePosF ? 0 : 1] = near;
    double steer = 0, rack = 0;
    MCarXY::FindAxleLimitState(c, curve_, axle, axle == velmora::ePosF ? 1.2 : 0.0, curvature, solved, s.t, steer,
                               rack, s.error, s.outcome, way);
    return s;
  };
  int32_t farFromTheOrigin = 0;  // searches whose end lies 20 coarse steps or more from their first trial
  int32_t compared = 0;
  for (const double loadScale : {0.35, 1.0, 1.6}) {
    for (const int32_t axle : {velmora::ePosR, velmora::ePosF}) {
      for (const double sign : {1.0, -1.0}) {
        const double peak = search(loadScale, axle, sign * 1e6, velmora::EAxleSearch::Walk).t.reached[axle];
        for (const double share : {0.3, 0.6, 0.9, 0.98}) {
          const double demand = sign * share * peak;
          const Search w = search(loadScale, axle, demand, velmora::EAxleSearch::Walk);
          ASSERT_EQ(w.outcome, velmora::EAxleOutcome::Ok);
          const double end = w.t.slip[axle];
          const Search own = search(loadScale, axle, demand, velmora::EAxleSearch::Bracketing, end);
          const double first = search(loadScale, axle, 0.0, velmora::EAxleSearch::Walk).t.slip[axle];
          if (std::fabs(end - first) < 6 * coarse) continue;  // too near the first trial to look near
          if (std::fabs(end - first) >= 20 * coarse) ++farFromTheOrigin;
          for (const int32_t off : {1, 2, 3, 5, 8}) {
            for (const double way : {1.0, -1.0}) {
              const double near = end + way * off * coarse;
              const std::string where = "load x" + std::to_string(loadScale) + " axle " + std::to_string(axle) +
                                        " demand " + std::to_string(demand) + " near " + std::to_string(near) +
                                        " end " + std::to_string(end);
              const Search n = search(loadScale, axle, demand, velmora::EAxleSearch::Bracketing, near);
              ++compared;
              ASSERT_EQ(n.outcome, w.outcome) << where;
              EXPECT_EQ(Bits(n.t.slip[axle]), Bits(end)) << where;
              EXPECT_EQ(Bits(n.error), Bits(w.error)) << where;
              EXPECT_EQ(Bits(n.t.capacity[axle]), Bits(w.t.capacity[axle])) << where;
              const int64_t allowed = off == 1 ? 1 : 1 + 2 * static_cast<int64_t>(std::ceil(std::log2(off)));
              EXPECT_LE(n.t.trials - own.t.trials, allowed) << where << ": " << n.t.trials << " trials against "
                                                             << own.t.trials << " from the end";
            }
          }
        }
      }
    }
  }
  EXPECT_GT(compared, 100);
  EXPECT_GT(farFromTheOrigin, 4);
}

/// The searches that cannot meet their demand against the full walk, on a table of axle states: loads scaled
/// (light, as solved, heavy), each axle, either sign, longitudinal forces none, driving or braking (which turn the
/// axle's force up again as the wheels head further round), demands beyond the axle's peak force (just, well and
/// far beyond, and just beyond the highest force of the walk's coarse trials), three slip-angle tolerances, with
/// and without kept trials (asked twice with them: the second search answers from what the first kept), on the
/// sample's tyres and on tyres whose force holds up beyond their peak to the end of their data. Every refused
/// search reports what the walk reports: its outcome, the slip, error and capacity of the walk's last trial, its
/// wheels' values, and the most force toward the demand among the walk's own trials, never one of a trial beyond
/// the walk's end (where the driving force turns the axle's force up again as the wheels run out of slip angle).
TEST_F(PlanarStateTest, ARefusedSearchReportsWhatTheFullWalkReports) {
  const StateRow solved = Solved(14);
  const double curvature = Event().TrackModule().SegmentInvRadius(curve_);
  velmora::PlanarContext alone = Context().planar;
  alone.memo = nullptr;
  velmora::AxleTrialMemo own;
  velmora::PlanarContext kept = Context().planar;
  kept.memo = &own;
  const auto tablesAt = [&](double loadScale, double forceX) {
    velmora::PlanarTables t = TablesAt(solved, loadScale);
    for (int32_t i = velmora::ePosFL; i <= velmora::ePosRR; ++i) {
      t.toe[i] = 0.02 * (i - 5.5);
      t.forceX[i] = forceX;
    }
    return t;
  };
  struct Search {
    velmora::PlanarTables t;
    double error = 0, steer = 0, rack = 0;
    velmora::EAxleOutcome outcome = velmora::EAxleOutcome::None;
  };
  const auto search = [&](const velmora::PlanarContext& c, const velmora::PlanarTables& from, int32_t axle,
                          double held, double demand, velmora::EAxleSearch way) {
    Search s{from};
    s.t.demand[axle] = demand;
    MCarXY::FindAxleLimitState(c, curve_, axle, held, curvature, solved, s.t, s.steer, s.rack, s.error, s.outcome,
                               way);
    return s;
  };
  std::array<int32_t, 4> refused{};
  int32_t heldUpBeyondTheWalk = 0;  // searches whose force beyond the walk's end rises over the walk's most
  const auto runTable = [&] {
    for (const double loadScale : {0.35, 1.0, 1.6}) {
      for (const int32_t axle : {velmora::ePosR, velmora::ePosF}) {
        const double held = axle == velmora::ePosF ? 1.2 : 0.0;
        for (const double forceX : {0.0, 2500.0, -2500.0}) {
          for (const double sign : {1.0, -1.0}) {
            for (const double tol : {0.01, 0.0, 0.5}) {
              Event().SetSSSlipAngleTolerance(tol);
              const velmora::PlanarTables t = tablesAt(loadScale, forceX);
              // The walk with a demand it cannot meet gives the most force of its trials (none toward the demand: a
              // driving or braking force the axle's tyres cannot turn).
              const double walkPeak = search(alone, t, axle, held, sign * 1e6, velmora::EAxleSearch::Walk).t.reached[axle];
              if (!(walkPeak > 0.0)) continue;
              for (const double demand : {1.003 * walkPeak, 1.05 * walkPeak, 1.5 * walkPeak, walkPeak + 3.0}) {
                const Search w = search(alone, t, axle, held, sign * demand, velmora::EAxleSearch::Walk);
                if (w.outcome == velmora::EAxleOutcome::Ok) continue;
                ++refused[static_cast<std::size_t>(w.outcome)];
                own.Clear();
                const std::string where = "load x" + std::to_string(loadScale) + " axle " + std::to_string(axle) +
                                          " forceX " + std::to_string(forceX) + " demand " +
                                          std::to_string(sign * demand) + " tol " + std::to_string(tol) + " outcome " +
                                          std::to_string(static_cast<int>(w.outcome));
                for (const auto& [c, from] : {std::pair{&alone, " alone"}, std::pair{&kept, " kept"},
                                              std::pair{&kept, " kept again"}}) {
                  const Search b = search(*c, t, axle, held, sign * demand, velmora::EAxleSearch::Bracketing);
                  ASSERT_EQ(b.outcome, w.outcome) << where << from;
                  EXPECT_EQ(Bits(b.t.slip[axle]), Bits(w.t.slip[axle])) << where << from;
                  EXPECT_EQ(Bits(b.error), Bits(w.error)) << where << from;
                  EXPECT_EQ(Bits(b.t.capacity[axle]), Bits(w.t.capacity[axle])) << where << from;
                  // No trial beyond the walk's end counts; on the finest coarse grid every trial about the force's
                  // peak is made (on a coarser one the strides out may pass over the walk's highest trial).
                  EXPECT_LE(b.t.reached[axle], w.t.reached[axle]) << where << from;
                  if (tol <= MCarXY::kMinCoarseStep) {
                    EXPECT_EQ(Bits(b.t.reached[axle]), Bits(w.t.reached[axle]))
                        << where << from << ": " << b.t.reached[axle] << " against " << w.t.reached[axle];
                  }
                  EXPECT_EQ(Bits(b.rack), Bits(w.rack)) << where << from;
                  for (int32_t i = velmora::ePosFL; i <= velmora::ePosRR; ++i) {
                    EXPECT_EQ(Bits(b.t.slip[i]), Bits(w.t.slip[i])) << where << from << " wheel " << i;
                    EXPECT_EQ(Bits(b.t.lateral[i]), Bits(w.t.lateral[i])) << where << from << " wheel " << i;
                    EXPECT_EQ(Bits(b.t.availableX[i]), Bits(w.t.availableX[i])) << where << from << " wheel " << i;
                    EXPECT_EQ(Bits(b.t.wheelSteer[i]), Bits(w.t.wheelSteer[i])) << where << from << " wheel " << i;
                    EXPECT_EQ(Bits(b.t.heading[i]), Bits(w.t.heading[i])) << where << from << " wheel " << i;
                    EXPECT_EQ(Bits(b.t.scrub[i]), Bits(w.t.scrub[i])) << where << from << " wheel " << i;
                  }
                }
                // Whether the force a few coarse steps past the walk's end rises over the most it reached.
                double rack = 0, force = 0, capacity = 0;
                velmora::PlanarTables past = t;
                const double step = std::max(tol, MCarXY::kMinCoarseStep);
                const double trial = w.t.slip[axle] + sign * 3.0 * step;
                MCarXY::CalcAxleTrialState(alone, 1.0, curvature, axle, axle == velmora::ePosF ? held : trial, trial,
                                           w.steer, solved, past, rack, force, capacity);
                if (sign * force > w.t.reached[axle]) ++heldUpBeyondTheWalk;
              }
            }
          }
        }
      }
    }
  };
  runTable();
  // Tyres whose force beyond their peak holds up to the end of their data (each row past the peak as high as it).
  EditLateralForces([](platform::DoubleArray& table, const velmora::Tyre::TableCounts& n) {
    for (int32_t k = 1; k <= n.pages; ++k)
      for (int32_t j = 1; j <= n.cols; ++j) {
        int32_t top = 1;  // the row of the column's largest force toward positive slip
        for (int32_t i = 1; i <= n.rows; ++i)
          if (table(i, j, k) > table(top, j, k)) top = i;
        for (int32_t i = top + 1; i <= n.rows; ++i) table(i, j, k) = std::max(table(i, j, k), 0.98 * table(top, j, k));
        int32_t bottom = 1;  // and toward negative slip
        for (int32_t i = 1; i <= n.rows; ++i)
          if (table(i, j, k) < table(bottom, j, k)) bottom = i;
        for (int32_t i = 1; i < bottom; ++i) table(i, j, k) = std::min(table(i, j, k), 0.98 * table(bottom, j, k));
      }
  });
  runTable();
  // The table reaches both refusals, and searches whose force rises again beyond the walk's end.
  EXPECT_GT(refused[static_cast<std::size_t>(velmora::EAxleOutcome::SlipAngleLimited)], 0);
  EXPECT_GT(refused[static_cast<std::size_t>(velmora::EAxleOutcome::Saturated)], 0);
  EXPECT_GT(heldUpBeyondTheWalk, 0);
}

/// A search ended once a refusal is certain against the full walk and the full bracketing search, on a table of
/// axle states: loads scaled (light, as solved, heavy), each axle, either sign, the wheels alike or with their peaks
/// apart (toe that heads them 3 degrees apart), two slip-angle tolerances, demands beyond the axle's peak force (just,
/// well and far beyond, and just beyond the highest force of the walk's coarse trials) and below it (where it meets
/// them), told to look near nothing, near the walk's end, half way to it, far past the peak and at the first trial.
/// Where the walk meets the demand the search ends as the bracketing search, in every value; where the walk is
/// refused the search is refused, with the most force reached of both the walk and the bracketing search, bit for
/// bit. It never makes more trials than the bracketing search, and over the refusals markedly fewer.
TEST_F(PlanarStateTest, ASearchEndedOnceRefusedReportsWhatTheWalkReportsOfARefusalWithFewerTrials) {
  const StateRow solved = Solved(14);
  velmora::PlanarContext c = Context().planar;
  c.memo = nullptr;  // every trial made is counted
  const auto tablesAt = [&](double loadScale, double toeApart) {
    return TablesWithToeApart(solved, loadScale, toeApart, 0.02);
  };
  using Search = AxleSearch;
  const auto search = [&](const velmora::PlanarTables& from, int32_t axle, double demand, velmora::EAxleSearch way,
                          double near) { return SearchAxle(c, solved, from, axle, demand, way, near); };
  int64_t refusedTrials = 0;      // of the refusals, ended once certain
  int64_t refusedFullTrials = 0;  // and in full
  int32_t refusals = 0;
  int32_t endedShort = 0;  // refusals that ended on fewer trials
  int32_t met = 0;
  for (const double loadScale : {0.35, 1.0, 1.6}) {
    for (const int32_t axle : {velmora::ePosR, velmora::ePosF}) {
      for (const double toeApart : {0.0, 3.0}) {
        for (const double sign : {1.0, -1.0}) {
          for (const double tol : {0.01, 0.5}) {
            Event().SetSSSlipAngleTolerance(tol);
            const velmora::PlanarTables t = tablesAt(loadScale, toeApart);
            const double walkPeak =
                search(t, axle, sign * 1e6, velmora::EAxleSearch::Walk, kNone).t.reached[axle];
            ASSERT_GT(walkPeak, 0.0);
            for (const double share : {0.6, 0.97, 1.003, 1.05, 1.5, 0.0}) {
              const double demand = sign * (share > 0.0 ? share * walkPeak : walkPeak + 3.0);
              const Search w = search(t, axle, demand, velmora::EAxleSearch::Walk, kNone);
              const double end = w.t.slip[axle];
              for (const double near : {kNone, end, 0.5 * end, sign * 16.0, 0.0}) {
                const std::string where = "load x" + std::to_string(loadScale) + " axle " + std::to_string(axle) +
                                          " toe apart " + std::to_string(toeApart) + " demand " +
                                          std::to_string(demand) + " tol " + std::to_string(tol) + " near " +
                                          std::to_string(near);
                const Search full = search(t, axle, demand, velmora::EAxleSearch::Bracketing, near);
                const Search b = search(t, axle, demand, velmora::EAxleSearch::BracketingToRefusal, near);
                EXPECT_LE(b.t.trials, full.t.trials) << where;
                if (w.outcome == velmora::EAxleOutcome::Ok) {
                  ++met;
                  ASSERT_EQ(b.outcome, velmora::EAxleOutcome::Ok) << where;
                  EXPECT_EQ(b.t.trials, full.t.trials) << where;
                  ExpectSameEnd(b, full, axle, where);
                  continue;
                }
                ++refusals;
                EXPECT_NE(b.outcome, velmora::EAxleOutcome::Ok) << where;
                EXPECT_EQ(Bits(b.t.reached[axle]), Bits(full.t.reached[axle]))
                    << where << ": " << b.t.reached[axle] << " against " << full.t.reached[axle];
                // On the finest coarse grid every trial about the force's peak is made, as the walk makes it.
                if (tol <= MCarXY::kMinCoarseStep) {
                  EXPECT_EQ(Bits(b.t.reached[axle]), Bits(w.t.reached[axle]))
                      << where << ": " << b.t.reached[axle] << " against the walk's " << w.t.reached[axle];
                }
                refusedTrials += b.t.trials;
                refusedFullTrials += full.t.trials;
                if (b.t.trials < full.t.trials) ++endedShort;
              }
            }
          }
        }
      }
    }
  }
  EXPECT_GT(met, 50);
  EXPECT_GT(refusals, 100);
  EXPECT_GT(endedShort * 2, refusals) << "most refusals end before the tyres run out of slip angle";
  EXPECT_LT(refusedTrials * 4, refusedFullTrials * 3) << refusedTrials << " trials against " << refusedFullTrials;
}

/// A search told to look near a slip angle short of the force's peak, where the force rises beyond it and turns: on
/// a table of axle states (loads scaled, each axle, either sign, the wheels alike or with their peaks apart, two
/// slip-angle tolerances), demands beyond the axle's peak force and below it, told to look at shares of the way from
/// the first trial to the force's peak (and beyond it, where the search starts again from its first trial), both
/// searches report what the walk reports: the full search every value of the walk's last trial and the most force
/// reached, the one ended once refused the outcome and the most force reached. Short of the peak the step looked
/// near is gone on from: the refusals take fewer trials over the table than told nothing.
TEST_F(PlanarStateTest, ASearchGoneOnFromShortOfThePeakReportsWhatTheWalkReports) {
  const StateRow solved = Solved(14);
  velmora::PlanarContext c = Context().planar;
  c.memo = nullptr;  // every trial made is counted
  const auto tablesAt = [&](double loadScale, double toeApart) {
    return TablesWithToeApart(solved, loadScale, toeApart);
  };
  using Search = AxleSearch;
  const auto search = [&](const velmora::PlanarTables& from, int32_t axle, double demand, velmora::EAxleSearch way,
                          double near) { return SearchAxle(c, solved, from, axle, demand, way, near); };
  int64_t nearTrials = 0;  // of the refusals told to look short of the peak
  int64_t noneTrials = 0;  // and told nothing
  int32_t refusals = 0;
  int32_t met = 0;
  for (const double loadScale : {0.35, 1.0, 1.6}) {
    for (const int32_t axle : {velmora::ePosR, velmora::ePosF}) {
      for (const double toeApart : {0.0, 3.0}) {
        for (const double sign : {1.0, -1.0}) {
          for (const double tol : {0.01, 0.0}) {
            Event().SetSSSlipAngleTolerance(tol);
            const velmora::PlanarTables t = tablesAt(loadScale, toeApart);
            const double walkPeak = search(t, axle, sign * 1e6, velmora::EAxleSearch::Walk, kNone).t.reached[axle];
            ASSERT_GT(walkPeak, 0.0);
            const double first = search(t, axle, 0.0, velmora::EAxleSearch::Walk, kNone).t.slip[axle];
            // Where the walk first meets nearly all of its peak force: a little short of the peak.
            const double peakSlip = search(t, axle, sign * 0.999 * walkPeak, velmora::EAxleSearch::Walk, kNone).t.slip[axle];
            for (const double share : {0.6, 0.97, 1.003, 1.05, 1.5}) {
              const double demand = sign * share * walkPeak;
              const Search w = search(t, axle, demand, velmora::EAxleSearch::Walk, kNone);
              const Search none = search(t, axle, demand, velmora::EAxleSearch::BracketingToRefusal, kNone);
              for (const double way : {0.3, 0.6, 0.85, 1.4}) {
                const double near = first + way * (peakSlip - first);
                const std::string where = "load x" + std::to_string(loadScale) + " axle " + std::to_string(axle) +
                                          " toe apart " + std::to_string(toeApart) + " demand " +
                                          std::to_string(demand) + " tol " + std::to_string(tol) + " near " +
                                          std::to_string(near);
                const Search full = search(t, axle, demand, velmora::EAxleSearch::Bracketing, near);
                const Search b = search(t, axle, demand, velmora::EAxleSearch::BracketingToRefusal, near);
                ASSERT_EQ(full.outcome, w.outcome) << where;
                EXPECT_EQ(Bits(full.t.slip[axle]), Bits(w.t.slip[axle])) << where;
                EXPECT_EQ(Bits(full.error), Bits(w.error)) << where;
                EXPECT_EQ(Bits(full.t.capacity[axle]), Bits(w.t.capacity[axle])) << where;
                EXPECT_EQ(Bits(full.rack), Bits(w.rack)) << where;
                for (int32_t i = velmora::ePosFL; i <= velmora::ePosRR; ++i) {
                  EXPECT_EQ(Bits(full.t.lateral[i]), Bits(w.t.lateral[i])) << where << " wheel " << i;
                  EXPECT_EQ(Bits(full.t.availableX[i]), Bits(w.t.availableX[i])) << where << " wheel " << i;
                }
                if (w.outcome == velmora::EAxleOutcome::Ok) {
                  ++met;
                  ASSERT_EQ(b.outcome, velmora::EAxleOutcome::Ok) << where;
                  EXPECT_EQ(Bits(b.t.slip[axle]), Bits(w.t.slip[axle])) << where;
                  EXPECT_EQ(Bits(b.error), Bits(w.error)) << where;
                  continue;
                }
                ++refusals;
                EXPECT_NE(b.outcome, velmora::EAxleOutcome::Ok) << where;
                EXPECT_EQ(Bits(full.t.reached[axle]), Bits(w.t.reached[axle]))
                    << where << ": " << full.t.reached[axle] << " against the walk's " << w.t.reached[axle];
                EXPECT_EQ(Bits(b.t.reached[axle]), Bits(w.t.reached[axle]))
                    << where << ": " << b.t.reached[axle] << " against the walk's " << w.t.reached[axle];
                if (way < 1.0) {
                  nearTrials += b.t.trials;
                  noneTrials += none.t.trials;
                }
              }
            }
          }
        }
      }
    }
  }
  EXPECT_GT(met, 50);
  EXPECT_GT(refusals, 100);
  EXPECT_LT(nearTrials, noneTrials) << nearTrials << " trials against " << noneTrials << " told nothing";
}

/// A search striding out toward a peak of the force that falls short of its demand, told nothing: on a table of axle
/// states (loads scaled, each axle, either sign, the wheels alike or with their peaks apart), demands just, well
/// and far beyond the axle's peak force, at the sample's slip-angle tolerance. As the force flattens toward its peak
/// the strides are held short, so the grid steps about the peak, every one of which is tried where the force turns,
/// are few: beyond the strides of 8 it takes out to the walk's highest grid step, the search makes at most 14 trials,
/// and over the table fewer than 11 on average (strides of 8 up to the turn leave up to 15 steps between the two
/// strides about the peak to try: 16 more on average over this table). The refusal and the most force reached are
/// the walk's.
TEST_F(PlanarStateTest, AStrideTowardAFlatteningPeakIsHeldShortSoFewStepsAboutThePeakAreTried) {
  const StateRow solved = Solved(14);
  const double curvature = Event().TrackModule().SegmentInvRadius(curve_);
  velmora::PlanarContext c = Context().planar;
  c.memo = nullptr;  // every trial made is counted
  const auto tablesAt = [&](double loadScale, double toeApart) {
    return TablesWithToeApart(solved, loadScale, toeApart);
  };
  using Search = AxleSearch;
  const auto search = [&](const velmora::PlanarTables& from, int32_t axle, double demand, velmora::EAxleSearch way) {
    return SearchAxle(c, solved, from, axle, demand, way);
  };
  int32_t compared = 0;
  int32_t farFromTheOrigin = 0;  // peaks 24 grid steps or more from the first trial
  int64_t beyondStrides = 0;     // trials beyond the strides of 8 out to the peak, over the table
  for (const double loadScale : {0.35, 1.0, 1.6}) {
    for (const int32_t axle : {velmora::ePosR, velmora::ePosF}) {
      const double held = axle == velmora::ePosF ? 1.2 : 0.0;
      for (const double toeApart : {0.0, 3.0}) {
        for (const double sign : {1.0, -1.0}) {
          const velmora::PlanarTables t = tablesAt(loadScale, toeApart);
          const double walkPeak = search(t, axle, sign * 1e6, velmora::EAxleSearch::Walk).t.reached[axle];
          ASSERT_GT(walkPeak, 0.0);
          for (const double share : {1.003, 1.05, 1.5}) {
            const double demand = sign * share * walkPeak;
            const Search w = search(t, axle, demand, velmora::EAxleSearch::Walk);
            ASSERT_NE(w.outcome, velmora::EAxleOutcome::Ok);
            const Search b = search(t, axle, demand, velmora::EAxleSearch::BracketingToRefusal);
            const std::string where = "load x" + std::to_string(loadScale) + " axle " + std::to_string(axle) +
                                      " toe apart " + std::to_string(toeApart) + " demand " + std::to_string(demand);
            ASSERT_NE(b.outcome, velmora::EAxleOutcome::Ok) << where;
            EXPECT_EQ(Bits(b.t.reached[axle]), Bits(w.t.reached[axle])) << where;
            // The walk's highest grid step (the search's grid sums its steps as the walk does), up to its end.
            velmora::AxleSearchGrid grid = b.t.coarseGrids[axle == velmora::ePosF ? 0 : 1];
            int64_t kPeak = 0;
            double most = -std::numeric_limits<double>::infinity();
            for (int64_t k = 0; sign * (grid(k) - w.t.slip[axle]) <= 1e-9; ++k) {
              velmora::PlanarTables at = t;
              double rack = 0, force = 0, capacity = 0;
              const double trial = grid(k);
              MCarXY::CalcAxleTrialState(c, 1.0, curvature, axle, axle == velmora::ePosF ? held : trial, trial,
                                         w.steer, solved, at, rack, force, capacity);
              if (sign * force > most) {
                most = sign * force;
                kPeak = k;
              }
            }
            if (kPeak >= 24) ++farFromTheOrigin;
            const int64_t strides = (kPeak + 7) / 8;
            EXPECT_LE(b.t.trials, strides + 14) << where << ": the walk's highest grid step is " << kPeak << " steps out";
            beyondStrides += b.t.trials - strides;
            ++compared;
          }
        }
      }
    }
  }
  EXPECT_GT(compared, 30);
  EXPECT_GT(farFromTheOrigin, 8);
  EXPECT_LT(beyondStrides, 11 * compared) << beyondStrides << " trials beyond the strides over " << compared;
}

/// A search whose step looked near brackets its end, at once, stepping down from above it or with the step above it:
/// on a table of axle states (loads scaled, each axle, either sign, the wheels alike or with their peaks apart, two
/// slip-angle tolerances) and demands from well below to near the axle's peak force, told to look near the walk's own
/// end, 1, 2 and 5 coarse steps beyond it and a step short of it, the search never tries its first trial (the trials
/// kept hold none there), ends on the walk's own trial bit for bit (slip, error, capacity, rack, the wheels), and
/// records its end so that a demand its record classes as ending alike (demands a little either side, the other
/// side, nearly none) is one at which the walk ends on that very trial. Told to look 3 steps short of the end, it
/// tries its first trial as before.
TEST_F(PlanarStateTest, ASearchBracketingItsEndNearWhereItLooksNeverTriesItsFirstTrial) {
  const StateRow solved = Solved(14);
  velmora::PlanarContext alone = Context().planar;
  alone.memo = nullptr;
  int32_t untried = 0;  // searches that did not try their first trial
  int32_t tried = 0;    // told to look short of the end, searches that did
  int32_t alike = 0;    // demands classed as ending alike
  for (const double tol : {0.01, 0.0}) {
    Event().SetSSSlipAngleTolerance(tol);
    const double coarse = std::max(tol, MCarXY::kMinCoarseStep);
    for (const double loadScale : {0.35, 1.0, 1.6}) {
      for (const int32_t axle : {velmora::ePosR, velmora::ePosF}) {
        const double held = axle == velmora::ePosF ? 1.2 : 0.0;
        for (const double toeApart : {0.0, 3.0}) {
          for (const double sign : {1.0, -1.0}) {
            const velmora::PlanarTables t = TablesWithToeApart(solved, loadScale, toeApart);
            const double peak = SearchAxle(alone, solved, t, axle, sign * 1e6, velmora::EAxleSearch::Walk).t.reached[axle];
            for (const double share : {0.3, 0.6, 0.9, 0.98}) {
              const double demand = sign * share * peak;
              const AxleSearch w = SearchAxle(alone, solved, t, axle, demand, velmora::EAxleSearch::Walk);
              ASSERT_EQ(w.outcome, velmora::EAxleOutcome::Ok);
              const double end = w.t.slip[axle];
              // The first trial, where the bracketing search's grid starts.
              velmora::AxleSearchGrid grid =
                  SearchAxle(alone, solved, t, axle, demand, velmora::EAxleSearch::Bracketing).t.coarseGrids[axle == velmora::ePosF ? 0 : 1];
              const double first = grid(0);
              if (std::fabs(end - first) < 12 * coarse) continue;  // too near the first trial to look near
              for (const double off : {0.0, 1.0, 2.0, 5.0, -1.0, -3.0}) {
                const double near = end + sign * off * coarse;
                const std::string where = "load x" + std::to_string(loadScale) + " axle " + std::to_string(axle) +
                                          " toe apart " + std::to_string(toeApart) + " demand " +
                                          std::to_string(demand) + " tol " + std::to_string(tol) + " near " +
                                          std::to_string(near);
                velmora::AxleTrialMemo memo;
                velmora::PlanarContext c = Context().planar;
                c.memo = &memo;
                const AxleSearch b = SearchAxle(c, solved, t, axle, demand, velmora::EAxleSearch::BracketingToRefusal, near);
                ASSERT_EQ(b.outcome, velmora::EAxleOutcome::Ok) << where;
                EXPECT_EQ(Bits(b.t.slip[axle]), Bits(end)) << where;
                EXPECT_EQ(Bits(b.error), Bits(w.error)) << where;
                EXPECT_EQ(Bits(b.t.capacity[axle]), Bits(w.t.capacity[axle])) << where;
                EXPECT_EQ(Bits(b.rack), Bits(w.rack)) << where;
                for (int32_t i = velmora::ePosFL; i <= velmora::ePosRR; ++i) {
                  EXPECT_EQ(Bits(b.t.lateral[i]), Bits(w.t.lateral[i])) << where << " wheel " << i;
                  EXPECT_EQ(Bits(b.t.availableX[i]), Bits(w.t.availableX[i])) << where << " wheel " << i;
                }
                const bool firstTried = memo.Kept(axle, axle == velmora::ePosF ? held : first, first);
                if (off < -1.0) {
                  EXPECT_TRUE(firstTried) << where;
                  tried += firstTried ? 1 : 0;
                  continue;
                }
                EXPECT_FALSE(firstTried) << where;
                untried += firstTried ? 0 : 1;
                // What the end's record classes as ending alike ends so.
                const velmora::AxleSearchEnd& e = b.t.ends[axle];
                ASSERT_TRUE(e.known) << where;
                for (const double other : {0.8 * demand, 0.99 * demand, 0.999 * demand, 0.9999 * demand, demand,
                                           1.0001 * demand, 1.001 * demand, 1.01 * demand, 1.2 * demand, -demand,
                                           sign * 1.0, 0.0}) {
                  if (!MCarXY::EndsAlike(e, other)) continue;
                  ++alike;
                  const AxleSearch o = SearchAxle(alone, solved, t, axle, other, velmora::EAxleSearch::Walk);
                  ASSERT_EQ(o.outcome, velmora::EAxleOutcome::Ok) << where << " other demand " << other;
                  EXPECT_EQ(Bits(o.t.slip[axle]), Bits(end)) << where << " other demand " << other;
                  EXPECT_EQ(Bits(o.t.lateral[axle == velmora::ePosF ? velmora::ePosFL : velmora::ePosRL]),
                            Bits(w.t.lateral[axle == velmora::ePosF ? velmora::ePosFL : velmora::ePosRL]))
                      << where << " other demand " << other;
                }
              }
            }
          }
        }
      }
    }
  }
  EXPECT_GT(untried, 400);
  EXPECT_GT(tried, 100);
  EXPECT_GT(alike, 1000);
}

/// A search ended once refused after one that was, at loads 3 % up and down: on a table of axle states (loads scaled,
/// each axle, either sign, the wheels alike or with their peaks apart), the first search refused just beyond the
/// axle's peak force keeps the grid step of its most force; the second, at the other loads, toward demands from well
/// below to far beyond the axle's peak force there, looking near nothing and near a slip angle short of the peak, is
/// told where the first found the peak and a slip angle 1, 3 and 8 coarse steps either side of that. Where the walk
/// meets the demand the search ends on the full search's own trial, bit for bit (slip, error, capacity, the wheels);
/// where it does not, it is refused with the walk's most force reached and keeps the step of that force. Told where
/// the first found the peak, the refusals take under 40 % of the trials they take told nothing.
TEST_F(PlanarStateTest, ARefusalAfterOneAtOtherLoadsLooksAboutThePeakItFoundAndReportsWhatTheWalkReports) {
  const StateRow solved = Solved(14);
  velmora::PlanarContext c = Context().planar;
  c.memo = nullptr;  // every trial made is counted
  const double coarse = std::max(Event().SSSlipAngleTolerance(), MCarXY::kMinCoarseStep);
  using Search = AxleSearch;
  const auto search = [&](const velmora::PlanarTables& from, int32_t axle, double demand, velmora::EAxleSearch way,
                          double near) { return SearchAxle(c, solved, from, axle, demand, way, near); };
  int64_t toldTrials = 0;  // of the refusals told where the search before found the peak
  int64_t noneTrials = 0;  // and told nothing
  int32_t refusals = 0;
  int32_t met = 0;
  for (const double loadScale : {0.35, 1.0, 1.6}) {
    for (const int32_t axle : {velmora::ePosR, velmora::ePosF}) {
      for (const double toeApart : {0.0, 3.0}) {
        for (const double sign : {1.0, -1.0}) {
          const std::size_t slot = (axle == velmora::ePosF ? 0 : 2) + (sign > 0.0 ? 1 : 0);
          const velmora::PlanarTables t0 = TablesWithToeApart(solved, loadScale, toeApart);
          const double peak0 = search(t0, axle, sign * 1e6, velmora::EAxleSearch::Walk, kNone).t.reached[axle];
          const Search before = search(t0, axle, sign * 1.05 * peak0, velmora::EAxleSearch::BracketingToRefusal, kNone);
          ASSERT_NE(before.outcome, velmora::EAxleOutcome::Ok);
          const velmora::PlanarTables::KeptPeak kept = before.t.keptPeaks[slot];
          ASSERT_TRUE(kept.known);
          EXPECT_EQ(Bits(sign * kept.force), Bits(before.t.reached[axle])) << "the step of the most force reached";
          for (const double loadNext : {1.03, 0.97}) {
            velmora::PlanarTables next = TablesWithToeApart(solved, loadNext * loadScale, toeApart);
            const double peak = search(next, axle, sign * 1e6, velmora::EAxleSearch::Walk, kNone).t.reached[axle];
            const double first = search(next, axle, 0.0, velmora::EAxleSearch::Walk, kNone).t.slip[axle];
            for (const double share : {0.6, 0.97, 0.995, 1.003, 1.05, 1.5}) {
              const double demand = sign * share * peak;
              const Search w = search(next, axle, demand, velmora::EAxleSearch::Walk, kNone);
              for (const double near : {kNone, first + 0.5 * (kept.slip - first)}) {
                const Search full = search(next, axle, demand, velmora::EAxleSearch::Bracketing, near);
                const Search none = search(next, axle, demand, velmora::EAxleSearch::BracketingToRefusal, near);
                for (const double off : {0.0, -1.0, 1.0, -3.0, 3.0, -8.0, 8.0}) {
                  const std::string where = "load x" + std::to_string(loadScale * loadNext) + " axle " +
                                            std::to_string(axle) + " toe apart " + std::to_string(toeApart) +
                                            " demand " + std::to_string(demand) + " near " + std::to_string(near) +
                                            " told " + std::to_string(off) + " steps from " + std::to_string(kept.slip);
                  velmora::PlanarTables told = next;
                  told.keptPeaks[slot] = kept;
                  told.keptPeaks[slot].slip = kept.slip + sign * off * coarse;
                  const Search b = search(told, axle, demand, velmora::EAxleSearch::BracketingToRefusal, near);
                  if (w.outcome == velmora::EAxleOutcome::Ok) {
                    ++met;
                    ASSERT_EQ(full.outcome, velmora::EAxleOutcome::Ok) << where;
                    ASSERT_EQ(b.outcome, velmora::EAxleOutcome::Ok) << where;
                    ExpectSameEnd(b, full, axle, where);
                    continue;
                  }
                  ++refusals;
                  EXPECT_NE(b.outcome, velmora::EAxleOutcome::Ok) << where;
                  EXPECT_EQ(Bits(b.t.reached[axle]), Bits(w.t.reached[axle]))
                      << where << ": " << b.t.reached[axle] << " against the walk's " << w.t.reached[axle];
                  ASSERT_TRUE(b.t.keptPeaks[slot].known) << where;
                  EXPECT_EQ(Bits(sign * b.t.keptPeaks[slot].force), Bits(w.t.reached[axle])) << where;
                  if (off == 0.0) {
                    toldTrials += b.t.trials;
                    noneTrials += none.t.trials;
                  }
                }
              }
            }
          }
        }
      }
    }
  }
  EXPECT_GT(met, 1000);
  EXPECT_GT(refusals, 1000);
  EXPECT_LT(toldTrials * 5, noneTrials * 2) << toldTrials << " trials against " << noneTrials << " told nothing";
}

/// A search beyond the axle's peak force after one that ran out of slip angle: on a table of axle states (loads
/// scaled, each axle, either sign, demands beyond the peak), a search that ended with the tyres out of slip angle is
/// followed by one at loads 3 % up and the demand moved. Told where the first ended (the tables keep it), and told a
/// slip angle a few coarse steps either side of that, the second reports what the full walk at its inputs reports,
/// bit for bit (outcome, slip, error, capacity, the most force reached, the wheels); told where the first ended, it
/// makes fewer trials over the table than told nothing.
TEST_F(PlanarStateTest, ASearchAfterOneThatRanOutOfSlipAngleLooksThereFirstAndReportsWhatTheWalkReports) {
  const StateRow solved = Solved(14);
  const double curvature = Event().TrackModule().SegmentInvRadius(curve_);
  velmora::PlanarContext c = Context().planar;
  c.memo = nullptr;  // every trial made is counted
  const double coarse = std::max(Event().SSSlipAngleTolerance(), MCarXY::kMinCoarseStep);
  const auto tablesAt = [&](double loadScale) {
    velmora::PlanarTables t = TablesAt(solved, loadScale);
    for (int32_t i = velmora::ePosFL; i <= velmora::ePosRR; ++i) t.forceX[i] = 150.0 * (i - 5);
    return t;
  };
  struct Search {
    velmora::PlanarTables t;
    double error = 0, steer = 0, rack = 0;
    velmora::EAxleOutcome outcome = velmora::EAxleOutcome::None;
  };
  const auto search = [&](const velmora::PlanarTables& from, int32_t axle, double demand, velmora::EAxleSearch way) {
    Search s{from};
    s.t.demand[axle] = demand;
    MCarXY::FindAxleLimitState(c, curve_, axle, axle == velmora::ePosF ? 1.2 : 0.0, curvature, solved, s.t, s.steer,
                               s.rack, s.error, s.outcome, way);
    return s;
  };
  int64_t trialsKept = 0;
  int64_t trialsNone = 0;
  int32_t compared = 0;
  for (const double loadScale : {0.35, 1.0, 1.6}) {
    for (const int32_t axle : {velmora::ePosR, velmora::ePosF}) {
      const std::size_t a = axle == velmora::ePosF ? 0 : 1;
      for (const double sign : {1.0, -1.0}) {
        const double peak = search(tablesAt(loadScale), axle, sign * 1e6, velmora::EAxleSearch::Walk).t.reached[axle];
        for (const double share : {1.05, 1.5}) {
          const Search first = search(tablesAt(loadScale), axle, sign * share * peak, velmora::EAxleSearch::Bracketing);
          if (first.outcome != velmora::EAxleOutcome::SlipAngleLimited) continue;
          const double limit = first.t.keptLimits[a];
          ASSERT_EQ(Bits(limit), Bits(first.t.slip[axle]));
          const velmora::PlanarTables next = tablesAt(1.03 * loadScale);
          const double demand = sign * share * 1.02 * peak;
          const Search w = search(next, axle, demand, velmora::EAxleSearch::Walk);
          ASSERT_EQ(w.outcome, velmora::EAxleOutcome::SlipAngleLimited);
          for (const double off : {0.0, -3.0, -1.0, 1.0, 3.0, std::numeric_limits<double>::quiet_NaN()}) {
            const std::string where = "load x" + std::to_string(loadScale) + " axle " + std::to_string(axle) +
                                      " demand " + std::to_string(demand) + " told " + std::to_string(off) +
                                      " steps from " + std::to_string(limit);
            velmora::PlanarTables told = next;
            told.keptLimits[a] = limit + sign * off * coarse;
            const Search b = search(told, axle, demand, velmora::EAxleSearch::Bracketing);
            ASSERT_EQ(b.outcome, w.outcome) << where;
            EXPECT_EQ(Bits(b.t.slip[axle]), Bits(w.t.slip[axle])) << where;
            EXPECT_EQ(Bits(b.error), Bits(w.error)) << where;
            EXPECT_EQ(Bits(b.t.capacity[axle]), Bits(w.t.capacity[axle])) << where;
            EXPECT_EQ(Bits(b.t.reached[axle]), Bits(w.t.reached[axle])) << where;
            EXPECT_EQ(Bits(b.rack), Bits(w.rack)) << where;
            for (int32_t i = velmora::ePosFL; i <= velmora::ePosRR; ++i) {
              EXPECT_EQ(Bits(b.t.slip[i]), Bits(w.t.slip[i])) << where << " wheel " << i;
              EXPECT_EQ(Bits(b.t.lateral[i]), Bits(w.t.lateral[i])) << where << " wheel " << i;
            }
            EXPECT_EQ(Bits(b.t.keptLimits[a]), Bits(w.t.slip[axle])) << where << ": it keeps where it ended";
            if (off == 0.0) {
              ++compared;
              trialsKept += b.t.trials;
            } else if (std::isnan(off)) {
              trialsNone += b.t.trials;
            }
          }
        }
      }
    }
  }
  EXPECT_GT(compared, 4);
  EXPECT_LT(trialsKept * 10, trialsNone * 9) << "told where the search before ran out of slip angle";
}

TEST(AxleSearchGrid, EachValueIsTheStepsSummedInTurnAndAGridStartedAgainKeepsOnlyItsOwn) {
  // The value k steps on, as a walk from `from` sums it.
  const auto walked = [](double from, double by, int64_t k) {
    double x = from;
    for (int64_t i = 0; i < k; ++i) x += by;
    return x;
  };
  struct Ask {
    double from, by;
    int64_t k;
  };
  // One grid through every ask: out and back along it, past the values it holds (256), started again at the
  // same grid, at another first value, at another increment, at the first value's other zero, and back.
  const Ask asks[] = {{0.3, 0.1, 5},    {0.3, 0.1, 2},     {0.3, 0.1, 300},  {0.3, 0.1, 255}, {0.3, 0.1, 40},
                      {0.7, 0.1, 40},   {0.7, -0.1, 40},   {0.7, -0.1, 3},   {0.0, 0.001, 90}, {-0.0, 0.001, 90},
                      {0.0, -0.0, 7},   {0.3, 0.1, 41},    {0.3, 0.1, 0},    {1e-9, 0.25, 256}, {1e-9, 0.25, 257}};
  velmora::AxleSearchGrid grid;
  for (const Ask& a : asks) {
    grid.Start(a.from, a.by);
    EXPECT_EQ(std::bit_cast<uint64_t>(grid(a.k)), std::bit_cast<uint64_t>(walked(a.from, a.by, a.k)))
        << a.from << " by " << a.by << ", step " << a.k;
  }
}

TEST(KeptTrigTables, EachAngleIsAnsweredWithItsOwnCosineAndSineWhateverItsSlotHeldBefore) {
  // Two tables asked through one run of angles: a rear search's grid out and back (the angles again), angles that
  // share a slot taken in turn, one bit either side of an angle, the two zeros (the slots start at +0, whose sine's
  // sign differs from -0's), infinities and not a number. Every answer is the angle's own cosine and sine, bit for
  // bit, as std::cos and std::sin give them.
  const auto slot = [](double a) { return velmora::KeptCosSinTable::Slot(Bits(a)); };
  std::vector<double> run;
  for (int k = -40; k <= 40; ++k) run.push_back(-0.4 + 0.1 * k);
  for (int k = 40; k >= -40; --k) run.push_back(-0.4 + 0.1 * k);
  // Angles sharing a slot with 2.5 deg, found by stepping a bit at a time, each followed by 2.5 again.
  std::vector<double> sharing;
  for (double a = 2.5; sharing.size() < 3; a = std::nextafter(a, 3.0))
    if (a != 2.5 && slot(a) == slot(2.5)) sharing.push_back(a);
  for (const double a : sharing) {
    run.push_back(a);
    run.push_back(2.5);
    run.push_back(a);
  }
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  for (const double a : {-0.0, 0.0, -0.0, 60.0, std::nextafter(60.0, 61.0), std::nextafter(60.0, 59.0), 60.0,
                         -60.0, inf, -inf, nan, 1e-300, -1e-300, 1e300, 3.0, -0.0})
    run.push_back(a);
  velmora::KeptCosSinTable both;
  velmora::KeptCosTable cosines;
  for (std::size_t k = 0; k < run.size(); ++k) {
    const double a = run[k];
    const double radians = a * velmora::kDegToRad;
    double cs = 0.0;
    double sn = 0.0;
    both.Of(a, cs, sn);
    const std::string at = "ask " + std::to_string(k) + ", angle " + std::to_string(a);
    EXPECT_EQ(Bits(cs), Bits(std::cos(radians))) << at;
    EXPECT_EQ(Bits(sn), Bits(std::sin(radians))) << at;
    EXPECT_EQ(Bits(cosines.Of(a)), Bits(std::cos(radians))) << at;
  }
}

TEST(PlanarGradeForce, WeightAlongTheGrade) {
  EXPECT_NEAR(MCarXY::GradeForce(700, 2), 700 * 9.80665 * std::sin(2 * M_PI / 180), 1e-4);  // the model's own degree factor
  EXPECT_NEAR(MCarXY::GradeForce(700, -2), -MCarXY::GradeForce(700, 2), 1e-9);
  EXPECT_EQ(MCarXY::GradeForce(700, 0), 0);
}

}  // namespace
