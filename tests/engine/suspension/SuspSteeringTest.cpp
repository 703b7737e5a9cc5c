// The steering model: defaults, the mean steer-angle grid and rack-for-steer table, wheel steer
// angles front and rear, the steering ratio and the hand-wheel angle.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <functional>
#include <vector>

#include "platform/Error.h"
#include "suspension/SuspSteering.h"
#include "suspension/SuspVariable.h"
#include "suspension/Suspension.h"

using platform::Bounds;
using platform::DoubleArray;
using velmora::SuspSteering;
using velmora::Suspension;

namespace {

// A steering table over strut lengths 300 + 10 i (rows i = 1..rows) and the rack travels given, each angle
// from `angle`.
DoubleArray SteeringTable(int32_t rows, const std::vector<double>& racks,
                          const std::function<double(int32_t row, double rack)>& angle) {
  const int32_t m = static_cast<int32_t>(racks.size());
  DoubleArray t(Bounds{0, rows}, Bounds{0, m});
  for (int32_t j = 1; j <= m; ++j) t(0, j) = racks[j - 1];
  for (int32_t i = 1; i <= rows; ++i) {
    t(i, 0) = 300 + 10 * i;
    for (int32_t j = 1; j <= m; ++j) t(i, j) = angle(i, racks[j - 1]);
  }
  return t;
}

// Gives every corner user-defined steering from the table (left-hand data) and refreshes the suspension.
void UseSteering(Suspension& s, const DoubleArray& table) {
  for (int32_t corner = velmora::ePosFL; corner <= velmora::ePosRR; ++corner) {
    velmora::SuspVariable& g = s.SuspVariable(corner);
    g.SetSteeringGeometryType(velmora::eSteeringGeometryUserDefined);
    g.SetSteerDataTable(table);
    g.Refresh();
  }
  s.Refresh();
}

}  // namespace

TEST(SuspSteering, WithoutSteeringTablesTheAnglesPassThrough) {
  SuspSteering fresh;
  bool clipped = true;
  EXPECT_EQ(fresh.SteeringRatio(velmora::ePosLH, 300, 5), 1);
  EXPECT_EQ(fresh.RackTravelForSteer(300, 3, clipped), 3);
  EXPECT_FALSE(clipped);
  clipped = true;
  EXPECT_EQ(fresh.WheelSteerAngle(velmora::ePosRL, 300, 3, clipped), 3);
  EXPECT_FALSE(clipped);

  Suspension s;  // default geometry: one rack column
  const SuspSteering& steering = s.Steering();
  EXPECT_EQ(steering.ColumnCount(), 1);
  EXPECT_EQ(steering.SteeringRatio(velmora::ePosRH, 300, 5), 1);
  EXPECT_EQ(steering.RackTravelForSteer(300, 3, clipped), 3);
  EXPECT_EQ(steering.WheelSteerAngle(velmora::ePosFL, 300, 3, clipped), 3);
  EXPECT_FALSE(clipped);
  EXPECT_EQ(steering.WheelSteerAngle(velmora::ePosT, 300, 3, clipped), 0);
}

TEST(SuspSteering, LinearSteeringGivesTheGridTheRackTravelsAndTheRatio) {
  Suspension s;
  UseSteering(s, SteeringTable(3, {-50, 0, 50}, [](int32_t, double rack) { return 0.1 * rack; }));
  const SuspSteering& steering = s.Steering();
  const DoubleArray& grid = steering.RackForSteerTable();
  EXPECT_EQ(grid(0, 1), -5);
  EXPECT_EQ(grid(0, 2), 0);
  EXPECT_EQ(grid(0, 3), 5);
  bool clipped = true;
  for (double length : {290.0, 315.0, 400.0}) {
    EXPECT_DOUBLE_EQ(steering.RackTravelForSteer(length, 2.5, clipped), 25) << length;
    EXPECT_FALSE(clipped);
    EXPECT_DOUBLE_EQ(steering.RackTravelForSteer(length, 7, clipped), 50) << length;
    EXPECT_TRUE(clipped);
    EXPECT_DOUBLE_EQ(steering.SteeringRatio(velmora::ePosLH, length, -20), 0.1);
    EXPECT_DOUBLE_EQ(steering.SteeringRatio(velmora::ePosRH, length, 20), 0.1);
  }
  EXPECT_DOUBLE_EQ(steering.WheelSteerAngle(velmora::ePosFL, 315, 25, clipped), 2.5);
  EXPECT_FALSE(clipped);
  EXPECT_DOUBLE_EQ(steering.WheelSteerAngle(velmora::ePosFR, 315, 80, clipped), 5);
  EXPECT_TRUE(clipped) << "rack travel beyond the table";
}

TEST(SuspSteering, TheGridComesFromTheMiddleRowRoundedUp) {
  const struct {
    int32_t rows, middle;
  } cases[] = {{5, 3}, {4, 2}, {1, 1}, {2, 1}};
  for (const auto& c : cases) {
    Suspension s;
    // The angle per mm of rack grows with the row, so each row's mean angles differ.
    UseSteering(s, SteeringTable(c.rows, {-10, 0, 10}, [](int32_t row, double rack) { return (0.1 + 0.01 * row) * rack; }));
    const DoubleArray& grid = s.Steering().RackForSteerTable();
    EXPECT_DOUBLE_EQ(grid(0, 3), (0.1 + 0.01 * c.middle) * 10) << c.rows;
    EXPECT_DOUBLE_EQ(grid(c.middle, 3), 10) << "the middle row reaches its own angles at its rack ordinates";
  }
}

TEST(SuspSteering, BumpSteerShiftsTheRackTravelAwayFromTheMiddleRow) {
  Suspension s;
  // Both front wheels steer 0.2 degrees further for every row of strut length (the right wheel's table given
  // as right-hand data, so that it is not mirrored).
  s.SuspVariable(velmora::ePosFR).SetHand(velmora::ePosRH);
  UseSteering(s, SteeringTable(3, {-20, 0, 20}, [](int32_t row, double rack) { return 0.1 * rack + 0.2 * (row - 2); }));
  const SuspSteering& steering = s.Steering();
  bool clipped = false;
  EXPECT_DOUBLE_EQ(steering.RackTravelForSteer(320, 0, clipped), 0);
  EXPECT_DOUBLE_EQ(steering.RackTravelForSteer(330, 0, clipped), -2);
  EXPECT_DOUBLE_EQ(steering.RackTravelForSteer(310, 0, clipped), 2);
}

TEST(SuspSteering, RearWheelsUseTheirOwnTableAndTheMirrorForTheRightSide) {
  Suspension s;
  // Front parallel (one column), rear user-defined with an offset: a rear steer of 0.5 degrees at zero rack.
  const DoubleArray rear = SteeringTable(1, {-10, 0, 10}, [](int32_t, double rack) { return 0.05 * rack + 0.5; });
  for (int32_t corner : {velmora::ePosRL, velmora::ePosRR}) {
    velmora::SuspVariable& g = s.SuspVariable(corner);
    g.SetSteeringGeometryType(velmora::eSteeringGeometryUserDefined);
    g.SetSteerDataTable(rear);
    g.Refresh();
  }
  s.Refresh();
  const SuspSteering& steering = s.Steering();
  EXPECT_EQ(steering.RearColumnCount(), 3);
  bool clipped = false;
  EXPECT_DOUBLE_EQ(steering.WheelSteerAngle(velmora::ePosRL, 310, 0, clipped), 0.5);
  EXPECT_DOUBLE_EQ(steering.WheelSteerAngle(velmora::ePosRR, 310, 0, clipped), -0.5);
  EXPECT_DOUBLE_EQ(steering.WheelSteerAngle(velmora::ePosRL, 310, 10, clipped), 1.0);
  EXPECT_DOUBLE_EQ(steering.WheelSteerAngle(velmora::ePosFL, 310, 10, clipped), 10) << "front without tables";
}

TEST(SuspSteering, HandWheelAngleFollowsTheRackRatio) {
  Suspension s;
  s.SetRackRatio(0.5);
  s.Refresh();
  EXPECT_EQ(s.Steering().HandWheelAngle(90), 45);
  EXPECT_EQ(s.Steering().RackRatio(), 0.5);
}

TEST(SuspSteering, RepeatedRackOrdinatesFailTheRefreshAndKeepTheTables) {
  Suspension s;
  ASSERT_EQ(s.Steering().ColumnCount(), 1);
  // Two equal rack ordinates with different angles: the ratio over that interval divides by zero.
  DoubleArray table = SteeringTable(2, {-10, 0, 0}, [](int32_t, double rack) { return 0.1 * rack; });
  table(1, 3) = 1;
  table(2, 3) = 1;
  s.SuspVariable(velmora::ePosFL).SetSteerDataTable(table);
  s.SuspVariable(velmora::ePosFR).SetSteerDataTable(table);
  try {
    s.Refresh();
    FAIL() << "no error";
  } catch (const platform::Error& e) {
    EXPECT_EQ(e.Number(), 11) << e.Description();
  }
  EXPECT_EQ(s.Steering().ColumnCount(), 1) << "a failed build leaves the tables in use";
}

TEST(SuspSteering, TheFrontLookupAnswersAsTheGeneralRoutinesBitForBit) {
  // Bump steer and a curved rack, the right wheel's own table: the lookup prepared at the struts' lengths gives
  // every rack travel, wheel angle and clipping the general routines give, inside the tables and beyond them.
  Suspension s;
  s.SuspVariable(velmora::ePosFR).SetHand(velmora::ePosRH);
  UseSteering(s, SteeringTable(4, {-30, -12, 0, 9, 30}, [](int32_t row, double rack) {
                return 0.1 * rack + 0.0007 * rack * std::fabs(rack) + 0.13 * (row - 2);
              }));
  const SuspSteering& steering = s.Steering();
  ASSERT_EQ(steering.ColumnCount(), 5);
  for (const double strutL : {305.0, 317.5, 330.0, 352.0}) {
    const double strutR = strutL + 3.25;
    const double mean = (strutL + strutR) / 2;
    const SuspSteering::FrontLookup lookup(steering, mean, strutL, strutR);
    for (const double angle : {0.0, 0.4, -1.7, 2.95, 7.5, -9.0, 0.4, 1e-9}) {
      bool clipped = false;
      bool expectedClipped = false;
      const double rack = lookup.RackTravelForSteer(angle, clipped);
      EXPECT_EQ(std::bit_cast<uint64_t>(rack),
                std::bit_cast<uint64_t>(steering.RackTravelForSteer(mean, angle, expectedClipped)))
          << strutL << " " << angle;
      EXPECT_EQ(clipped, expectedClipped) << strutL << " " << angle;
      for (const int32_t corner : {velmora::ePosFL, velmora::ePosFR}) {
        const double strut = corner == velmora::ePosFL ? strutL : strutR;
        for (const double travel : {rack, -rack, 31.0, -12.0}) {
          const double wheel = lookup.WheelSteerAngle(corner, travel, clipped);
          EXPECT_EQ(std::bit_cast<uint64_t>(wheel),
                    std::bit_cast<uint64_t>(steering.WheelSteerAngle(corner, strut, travel, expectedClipped)))
              << strutL << " " << corner << " " << travel;
          EXPECT_EQ(clipped, expectedClipped) << strutL << " " << corner << " " << travel;
        }
      }
    }
  }
  // Without steering tables the angles pass through, as the general routines pass them.
  const SuspSteering fresh;
  bool clipped = true;
  const SuspSteering::FrontLookup none(fresh, 300, 300, 300);
  EXPECT_EQ(none.RackTravelForSteer(3, clipped), 3);
  EXPECT_FALSE(clipped);
  clipped = true;
  EXPECT_EQ(none.WheelSteerAngle(velmora::ePosFR, 4, clipped), 4);
  EXPECT_FALSE(clipped);
}
