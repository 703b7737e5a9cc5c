// The chassis and wheel paths of a solved lap.
#include <array>
#include <cmath>
#include <cstdint>

#include "event/SimEvent.h"
#include "external/RunEnvironment.h"
#include "foundation/ChannelIndex.h"
#include "foundation/DataChannels.h"
#include "foundation/Positions.h"
#include "platform/Numbers.h"
#include "solver/LapChannels.h"
#include "solver/LapRows.h"
#include "solver/MChassis.h"
#include "solver/VerticalContext.h"
#include "suspension/Suspension.h"
#include "track/Track.h"
#include "vehicle/Chassis.h"
#include "vehicle/Tyre.h"
#include "vehicle/TyreSet.h"

namespace velmora::Lap {

namespace {

/// The wheel channels of a corner: X, Y, Z, yaw; and the tyre deflection that sets its height.
struct WheelChannels {
  int32_t x, y, z, rz, deflection;
};
constexpr std::array<WheelChannels, 4> kWheels{{{ch::WFL_X, ch::WFL_Y, ch::WFL_Z, ch::WFL_RZ, ch::DT_FL},
                                                {ch::WFR_X, ch::WFR_Y, ch::WFR_Z, ch::WFR_RZ, ch::DT_FR},
                                                {ch::WRL_X, ch::WRL_Y, ch::WRL_Z, ch::WRL_RZ, ch::DT_RL},
                                                {ch::WRR_X, ch::WRR_Y, ch::WRR_Z, ch::WRR_RZ, ch::DT_RR}}};

/// Radians to degrees the model's way: divided by the degree in radians.
double Degrees(double radians) { return radians / kDegToRad; }

}  // namespace

void CalcChassisAndWheelPaths(RunEnvironment& engine, SimEvent& event, LapResultsTable& results) {
  const Track& track = event.TrackModule();
  const Chassis& chassis = event.ChassisModule();
  TyreSet& tyres = event.TyreSetModule();
  const Suspension& suspension = event.SuspensionModule();

  // Fixed for the lap: toe-in, wheel positions in the car (x forward from the centre of mass of the car
  // as run, y to the right), the unloaded tyre radii.
  std::array<double, 4> toeIn{};
  for (int32_t k = 0; k < 4; ++k) toeIn[k] = tyres.ToeIn(ePosFL + k);
  const double frontShare = chassis.MassPropFrontGrid();
  const double wheelbase = chassis.Wheelbase(eUCDisplacement_mm);
  const double trackF = chassis.Track(ePosF, eUCDisplacement_mm);
  const double trackR = chassis.Track(ePosR, eUCDisplacement_mm);
  const std::array<double, 4> wheelX{(1 - frontShare) * wheelbase, (1 - frontShare) * wheelbase,
                                     -frontShare * wheelbase, -frontShare * wheelbase};
  const std::array<double, 4> wheelY{-trackF / 2, trackF / 2, -trackR / 2, trackR / 2};
  platform::DoubleArray zeroRow(platform::Bounds{1, engine.Channels().Count()});
  std::array<double, 4> unloadedRadius{};
  for (int32_t k = 0; k < 4; ++k)
    unloadedRadius[k] = tyres.Tyres(ePosFL + k).LoadedRadius(0.0, 0.0, suspension.CamberSetup(ePosFL + k), zeroRow);
  const VerticalContext context = VerticalContext::FromEvent(engine, event);

  int32_t wraps = 0;  // whole turns taken off the heading so that the yaw runs on through north
  double headingBefore = 0.0;  // the heading of the segment before (i - 1)
  const int32_t upper = results.UBound(2);
  const rows::LapCells at(results);
  for (int32_t i = 1; i <= upper; ++i) {
    at(ch::CH_X, i) = track.SegmentX(i, eUCDistance_m) * 1000;
    at(ch::CH_Y, i) = track.SegmentY(i, eUCDistance_m) * 1000;
    double h = MChassis::SprungCGHeight(context, at(ch::RH_F, i), at(ch::RH_R, i));
    at(ch::CH_Z, i) = track.SegmentZ(i, eUCDistance_m) * 1000 + h;

    at(ch::CH_RX, i) = -Degrees(std::atan(platform::CheckedDivide(at(ch::AR_F, i), trackF)));
    at(ch::CH_RX, i) = at(ch::CH_RX, i) + track.SegmentBanking(i);
    at(ch::CH_RY, i) = Degrees(std::atan(platform::CheckedDivide(at(ch::RH_RA, i), wheelbase)));
    at(ch::CH_RY, i) = track.SegmentGradient(i) - at(ch::CH_RY, i);

    const double heading = track.SegmentHeading(i);
    at(ch::CH_RZ, i) = heading;
    if (i > 1) {
      const double step = heading - headingBefore;
      if (step > 180)
        --wraps;
      else if (step < -180)
        ++wraps;
    }
    headingBefore = heading;
    at(ch::CH_RZ, i) = at(ch::CH_RZ, i) + 360.0 * wraps;

    h = MChassis::SprungCGHeight(context, at(ch::RH_F, i), at(ch::RH_R, i));
    for (int32_t k = 0; k < 4; ++k) {
      const WheelChannels& w = kWheels[k];
      at(w.x, i) = wheelX[k];
      at(w.y, i) = wheelY[k];
      at(w.z, i) = unloadedRadius[k] - at(w.deflection, i) - h;
    }
    at(ch::WFL_RZ, i) = at(ch::ST, i) - toeIn[0];
    at(ch::WFR_RZ, i) = at(ch::ST, i) + toeIn[1];
    at(ch::WRL_RZ, i) = -toeIn[2];
    at(ch::WRR_RZ, i) = toeIn[3];
  }
}

}  // namespace velmora::Lap
