// Filling a vehicle state request: from the neighbour's row when accelerating and braking, and the
// cornering trial's fixed values.
#include <gtest/gtest.h>

#include "foundation/ChannelIndex.h"
#include "solver/StateRequest.h"

namespace ch = velmora::ch;

namespace {

// Builds a made-up row, not a solved state: the numbers mean nothing physically and serve only to
// show which channel a request field was read from.
velmora::StateRow Neighbour() {
  velmora::StateRow n{};
  // Channel c holds 1000 + c, so channel 280 reads 1280 and a field filled from the wrong channel
  // fails its check. Index 0 is skipped and stays 0. The values are whole numbers, so the exact
  // comparisons below hold even for a field stored as an integer.
  for (std::size_t c = 1; c < n.size(); ++c) n[c] = 1000.0 + static_cast<double>(c);  // every channel its own value
  // A half in place of the channel's own value, so that the rounding of the mark can be tested.
  n[ch::QSYN] = 2.5;
  return n;
}

TEST(StateRequestFill, AcceleratingAndBrakingCopyTheNeighbour) {
  const velmora::StateRow n = Neighbour();
  // Both senses must copy the same fields; the two that depend on the sense, the mark and the gear
  // hint, have their own test.
  for (const int32_t sense : {velmora::eSenseAccelerating, velmora::eSenseBraking}) {
    const velmora::StateRequest r = velmora::Lap::FillStateRequest(n, 17, sense, 3);
    EXPECT_EQ(r.Segment, 17);
    EXPECT_EQ(r.Sense, sense);
    EXPECT_EQ(r.AX, n[ch::AX]);
    EXPECT_EQ(r.BrakeForce, n[ch::XB_T]);
    EXPECT_EQ(r.Gear, n[ch::GE]);
    EXPECT_EQ(r.GearChangeTime, n[ch::GCT]);
    EXPECT_FALSE(r.FreeGearChoice);
    EXPECT_EQ(r.RefPlaneRollF, n[ch::AR_F]);
    EXPECT_EQ(r.SteerAngle, n[ch::ST]);
    EXPECT_EQ(r.RackTravel, n[ch::RT]);
    EXPECT_EQ(r.SlipAngleR, n[ch::SA_R]);
    EXPECT_EQ(r.SlipAngleF, n[ch::SA_F]);
    // Adding k to the FL channel relies on each group's four wheel channels being consecutive.
    for (std::size_t k = 0; k < 4; ++k) {
      EXPECT_EQ(r.SlipAngle[k], n[ch::SA_FL + k]);
      EXPECT_EQ(r.Camber[k], n[ch::CA_FL + k]);
      EXPECT_EQ(r.RideHeight[k], n[ch::RH_FL + k]);
      EXPECT_EQ(r.HubDisp[k], n[ch::DH_FL + k]);
      EXPECT_EQ(r.StrutLength[k], n[ch::SL_FL + k]);
      EXPECT_EQ(r.WheelSteer[k], n[ch::SW_FL + k]);
      EXPECT_EQ(r.TyreGripUsedX[k], n[ch::TX_FL + k]);
      EXPECT_EQ(r.TyreForceY[k], n[ch::TY_FL + k]);
      EXPECT_EQ(r.TotalLoad[k], n[ch::ZT_FL + k]);
    }
    // These channels lie six apart (280 + 6k), so they cannot join the loop above.
    EXPECT_EQ(r.WheelYaw[0], n[280]);
    EXPECT_EQ(r.WheelYaw[1], n[286]);
    EXPECT_EQ(r.WheelYaw[2], n[292]);
    EXPECT_EQ(r.WheelYaw[3], n[298]);
    EXPECT_EQ(r.StoredEnergy, n[ch::ESOE]);
    EXPECT_EQ(r.GearRatio, n[ch::GR]);
    EXPECT_EQ(r.RollingRadiusF, n[157]);
    EXPECT_EQ(r.RollingRadiusR, n[158]);
    EXPECT_EQ(r.RollingRadiusT, n[159]);
    EXPECT_EQ(r.MguBrakeTorque, n[ch::ETBR]);
    EXPECT_EQ(r.EngineThrust, n[ch::XE_T]);
    EXPECT_EQ(r.EngineTorqueFrontShare, n[18]);
    EXPECT_EQ(r.SegmentTime, n[ch::QTI]);
    EXPECT_EQ(r.Throttle, n[ch::THR]);
    EXPECT_EQ(r.Speed, n[ch::SP]);
    EXPECT_EQ(r.DrivenWheelSpeed, n[ch::SPT]);
  }
}

TEST(StateRequestFill, SynthesizedMarkAndGearHintFollowTheSense) {
  velmora::StateRow n = Neighbour();
  const velmora::StateRequest up = velmora::Lap::FillStateRequest(n, 5, velmora::eSenseAccelerating, 3);
  EXPECT_EQ(up.Synthesized, 2);  // 2.5 rounds to the even neighbour
  EXPECT_EQ(up.GearHint, 0);
  // 3.5 rounds up to 4 where 2.5 went down to 2: together they rule out both truncation and
  // rounding halves up.
  n[ch::QSYN] = 3.5;
  EXPECT_EQ(velmora::Lap::FillStateRequest(n, 5, velmora::eSenseAccelerating, 3).Synthesized, 4);
  const velmora::StateRequest down = velmora::Lap::FillStateRequest(n, 5, velmora::eSenseBraking, 3);
  EXPECT_EQ(down.Synthesized, 0);  // whatever the neighbour's mark
  EXPECT_EQ(down.GearHint, 3);
}

// No neighbour row goes in, so there is nothing to seed from and the solver's starting values are
// zero.
TEST(StateRequestFill, CorneringTrialHasFixedValuesAndZerosElsewhere) {
  const velmora::StateRequest r = velmora::Lap::FillCorneringRequest(9, 4);
  EXPECT_EQ(r.Segment, 9);
  EXPECT_EQ(r.Sense, velmora::eSenseCornering);
  EXPECT_EQ(r.AX, 0);
  EXPECT_EQ(r.GearHint, 4);
  EXPECT_EQ(r.GearChangeTime, -1);
  EXPECT_TRUE(r.FreeGearChoice);
  // Everything else is zero: compare with a zero record with the same fixed fields.
  velmora::StateRequest z{};
  z.Segment = 9;
  z.Sense = velmora::eSenseCornering;
  z.GearHint = 4;
  z.GearChangeTime = -1;
  z.FreeGearChoice = true;
  // Records are compared field by field, so a field added to the request needs its own line here.
  EXPECT_EQ(r.BrakeForce, z.BrakeForce);
  EXPECT_EQ(r.Gear, 0);
  EXPECT_EQ(r.Speed, 0);
  EXPECT_EQ(r.StoredEnergy, 0);
  EXPECT_EQ(r.SegmentTime, 0);
  EXPECT_EQ(r.Synthesized, 0);
  EXPECT_EQ(r.SlipAngle, z.SlipAngle);
  EXPECT_EQ(r.Camber, z.Camber);
  EXPECT_EQ(r.WheelYaw, z.WheelYaw);
  EXPECT_EQ(r.DrivenWheelSpeed, 0);
}

}  // namespace
