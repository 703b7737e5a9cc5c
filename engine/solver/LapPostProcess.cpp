// The post-processing of a solved lap.
#include <cstdint>
#include <string>

#include "event/SimEvent.h"
#include "external/RunEnvironment.h"
#include "foundation/ChannelIndex.h"
#include "foundation/DataChannel.h"
#include "foundation/DataChannels.h"
#include "foundation/Positions.h"
#include "foundation/ResultsInfo.h"
#include "platform/Numbers.h"
#include "powertrain/Energy.h"
#include "powertrain/Engine.h"
#include "solver/LapChannels.h"
#include "solver/LapRows.h"
#include "solver/MCarXY.h"
#include "suspension/Suspension.h"
#include "track/Track.h"
#include "vehicle/Chassis.h"

namespace velmora::Lap {

namespace {

using rows::Skipping;

/// Pi to the ten digits of the engine power formula.
constexpr double kPi = 3.141592654;

/// Whether the reference run is a lap of the same segments, so that its time sum compares row by row.
bool ComparesWith(const LapResultsTable& reference, int32_t upper) {
  return reference.Rank() == 2 && reference.Contains(ch::QTIS, 1) && reference.UBound(2) == upper &&
         reference.LBound(2) == 1;
}

}  // namespace

void PostProcessLapResults(RunEnvironment& engine, SimEvent& event, LapResultsTable& results,
                           const LapResultsTable& reference, ETrackChannels trackChannels) {
  const Track& track = event.TrackModule();
  const Chassis& chassis = event.ChassisModule();
  const Engine& powerUnit = event.EngineModule();
  const Suspension& suspension = event.SuspensionModule();
  const bool electricSource = event.EnergyModule().IsEnginePowerSource();
  double revLimitTime = 0.0;
  engine.Results().SetTimeOnRevLimit(0.0);

  const bool writeTrack = trackChannels != eTrackChannelsKept;
  // The last segment is the previous segment of the first: the sums start from it.
  if (writeTrack) Skipping([&] { results(ch::LDIS, track.SegmentCount()) = 0.0; });
  Skipping([&] { results(ch::QTIS, track.SegmentCount()) = 0.0; });

  int32_t upper = 0;
  Skipping([&] { upper = results.UBound(2); });
  const bool compare = engine.IsDataGood() && ComparesWith(reference, upper);

  const double xF = chassis.RHMeasurementPointX(ePosF, eUCDisplacement_mm);
  const double xR = chassis.RHMeasurementPointX(ePosR, eUCDisplacement_mm);
  const double yF = chassis.RHMeasurementPointY(ePosF, eUCDisplacement_mm);
  const double yR = chassis.RHMeasurementPointY(ePosR, eUCDisplacement_mm);
  const double wheelbase = chassis.Wheelbase(eUCDisplacement_mm);
  const double trackF = chassis.Track(ePosF, eUCDisplacement_mm);
  const double trackR = chassis.Track(ePosR, eUCDisplacement_mm);

  // Values carried from row to row: a statement that fails leaves the previous row's value.
  double dF = 0, dR = 0, eF = 0, eR = 0, power = 0, fuelMass = 0, fuelRate = 0;

  const rows::LapCells at(results);

  // The hand-wheel torque's suspension lookups, kept over the rows at one rack travel.
  HandWheelTorqueKeep handWheelKeep;
  for (int32_t i = 1; i <= upper; ++i) {
    if (writeTrack) rows::WriteLapDistance(track, at, i);
    Skipping([&] { at(ch::QTIS, i) = at(ch::QTIS, track.PreviousSegment(i)) + at(ch::QTI, i); });
    Skipping([&] {
      if (at(ch::QTI, i) == 0.0 && engine.FirstZeroTimeWarning())
        engine.RunLog().AddEntry("Time taken for segment " + std::to_string(i) +
                                     " = 0. This indicates a problem in the simulation. This warning will not be "
                                     "repeated.",
                                 bku::logException);
    });
    if (writeTrack) rows::WriteTrackShape(track, at, i);
    if (compare) Skipping([&] { at(ch::TDIFF, i) = at(ch::QTIS, i) - reference(ch::QTIS, i); });

    // Ride heights at the measurement points: every offset from the heights as the solver left them.
    Skipping([&] { dF = platform::CheckedDivide((at(ch::RH_R, i) - at(ch::RH_F, i)) * xF, wheelbase); });
    Skipping([&] { dR = platform::CheckedDivide((at(ch::RH_R, i) - at(ch::RH_F, i)) * xR, wheelbase); });
    if (yF != 0)
      Skipping([&] {
        eF = platform::CheckedDivide((at(ch::RH_FR, i) - at(ch::RH_FL, i)) / 2 * (trackF - 2 * yF), trackF);
      });
    if (yR != 0)
      Skipping([&] {
        eR = platform::CheckedDivide((at(ch::RH_RR, i) - at(ch::RH_RL, i)) / 2 * (trackR - 2 * yR), trackR);
      });
    Skipping([&] { at(ch::RH_F, i) -= dF; });
    Skipping([&] { at(ch::RH_R, i) -= dR; });
    Skipping([&] { at(ch::RH_FL, i) = at(ch::RH_FL, i) - dF + eF; });
    Skipping([&] { at(ch::RH_FR, i) = at(ch::RH_FR, i) - dF - eF; });
    Skipping([&] { at(ch::RH_RL, i) = at(ch::RH_RL, i) - dR + eR; });
    Skipping([&] { at(ch::RH_RR, i) = at(ch::RH_RR, i) - dR - eR; });

    // Engine power and energy; the energy sums over row numbers.
    Skipping([&] { power = 2 * kPi * (at(ch::RPM, i) / 60) * at(ch::ET, i); });
    Skipping([&] {
      const double energy = power * at(ch::QTI, i);
      at(ch::EE, i) = i > 1 ? energy + at(ch::EE, i - 1) : energy;
    });
    Skipping([&] { at(ch::EP, i) = power; });
    Skipping([&] {
      if (at(ch::LMT, i) != 0) revLimitTime += at(ch::QTI, i);
    });

    // Fuel: none when the electric machine is the car's power source.
    if (!electricSource)
      Skipping([&] {
        double mass = 0, flow = 0;
        powerUnit.FindFuelConsumption(at(ch::RPM, i), at(ch::THR, i), at(ch::QTI, i), at(ch::EP, i), mass, flow);
        fuelMass = mass;
        fuelRate = flow;
      });
    Skipping([&] { at(ch::FCT, i) = i > 1 ? fuelMass + at(ch::FCT, i - 1) : fuelMass; });
    Skipping([&] { at(ch::FCR, i) = fuelRate; });

    Skipping([&] {
      at(ch::QSEG, i) = i;
      if (i % 2 == 1) at(ch::QTCK, i) = 1;
    });
    if (writeTrack) rows::WriteHeading(track, at, i);
    Skipping([&] { at(ch::SA_D, i) = at(ch::SA_F, i) - at(ch::SA_R, i); });
    Skipping([&] {
      at(ch::HWT, i) = MCarXY::CalcHandWheelTorque(suspension, at(ch::RT, i), at(ch::SL_FL, i), at(ch::SL_FR, i),
                                                   at(ch::SW_FL, i), at(ch::SW_FR, i), at(ch::TX_FL, i),
                                                   at(ch::TX_FR, i), at(ch::TY_FL, i), at(ch::TY_FR, i),
                                                   at(ch::SAT_FL, i), at(ch::SAT_FR, i), &handWheelKeep);
    });
  }
  engine.Results().SetTimeOnRevLimit(revLimitTime);

  // Channels that the run mode hides read -99 in every row.
  Skipping([&] {
    for (const auto& channel : engine.Channels()) {
      if (channel->IsVisible()) continue;
      const int32_t column = channel->Index();
      Skipping([&] {
        for (int32_t i = 1; i <= upper; ++i) results(column, i) = kHiddenChannel;
      });
    }
  });

  Skipping([&] { CalcChassisAndWheelPaths(engine, event, results); });
}

}  // namespace velmora::Lap
