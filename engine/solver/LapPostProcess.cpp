// The post-processing of a solved lap.
#include <atomic>
#include <cstdint>
#include <string>

#include "event/SimEvent.h"
#include "external/EngineContext.h"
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

/// Whether the zero segment time warning was written since the engine was loaded.
std::atomic<bool> zeroTimeWarned{false};

/// Pi to the ten digits of the engine power formula.
constexpr double kPi = 3.141592654;

/// Whether the reference run is a lap of the same segments, so that its time sum compares row by row.
bool ComparesWith(const LapResultsTable& reference, int32_t upper) {
  return reference.Rank() == 2 && reference.Contains(ch::QTIS, 1) && reference.UBound(2) == upper &&
         reference.LBound(2) == 1;
}

}  // namespace

void ForgetZeroTimeWarning() noexcept { zeroTimeWarned = false; }

void PostProcessLapResults(EngineContext& engine, SimEvent& event, LapResultsTable& results,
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

  for (int32_t i = 1; i <= upper; ++i) {
    if (writeTrack) rows::WriteLapDistance(track, results, i);
    Skipping([&] { results(ch::QTIS, i) = results(ch::QTIS, track.PreviousSegment(i)) + results(ch::QTI, i); });
    Skipping([&] {
      if (results(ch::QTI, i) == 0.0 && !zeroTimeWarned.exchange(true))
        engine.RunLog().AddEntry("Time taken for segment " + std::to_string(i) +
                                     " = 0. This indicates a problem in the simulation. This warning will not be "
                                     "repeated.",
                                 bku::logException);
    });
    if (writeTrack) rows::WriteTrackShape(track, results, i);
    if (compare) Skipping([&] { results(ch::TDIFF, i) = results(ch::QTIS, i) - reference(ch::QTIS, i); });

    // Ride heights at the measurement points: every offset from the heights as the solver left them.
    Skipping([&] { dF = platform::CheckedDivide((results(ch::RH_R, i) - results(ch::RH_F, i)) * xF, wheelbase); });
    Skipping([&] { dR = platform::CheckedDivide((results(ch::RH_R, i) - results(ch::RH_F, i)) * xR, wheelbase); });
    if (yF != 0)
      Skipping([&] {
        eF = platform::CheckedDivide((results(ch::RH_FR, i) - results(ch::RH_FL, i)) / 2 * (trackF - 2 * yF), trackF);
      });
    if (yR != 0)
      Skipping([&] {
        eR = platform::CheckedDivide((results(ch::RH_RR, i) - results(ch::RH_RL, i)) / 2 * (trackR - 2 * yR), trackR);
      });
    Skipping([&] { results(ch::RH_F, i) -= dF; });
    Skipping([&] { results(ch::RH_R, i) -= dR; });
    Skipping([&] { results(ch::RH_FL, i) = results(ch::RH_FL, i) - dF + eF; });
    Skipping([&] { results(ch::RH_FR, i) = results(ch::RH_FR, i) - dF - eF; });
    Skipping([&] { results(ch::RH_RL, i) = results(ch::RH_RL, i) - dR + eR; });
    Skipping([&] { results(ch::RH_RR, i) = results(ch::RH_RR, i) - dR - eR; });

    // Engine power and energy; the energy sums over row numbers.
    Skipping([&] { power = 2 * kPi * (results(ch::RPM, i) / 60) * results(ch::ET, i); });
    Skipping([&] {
      const double energy = power * results(ch::QTI, i);
      results(ch::EE, i) = i > 1 ? energy + results(ch::EE, i - 1) : energy;
    });
    Skipping([&] { results(ch::EP, i) = power; });
    Skipping([&] {
      if (results(ch::LMT, i) != 0) revLimitTime += results(ch::QTI, i);
    });

    // Fuel: none when the electric machine is the car's power source.
    if (!electricSource)
      Skipping([&] {
        double mass = 0, flow = 0;
        powerUnit.FindFuelConsumption(results(ch::RPM, i), results(ch::THR, i), results(ch::QTI, i),
                                      results(ch::EP, i), mass, flow);
        fuelMass = mass;
        fuelRate = flow;
      });
    Skipping([&] { results(ch::FCT, i) = i > 1 ? fuelMass + results(ch::FCT, i - 1) : fuelMass; });
    Skipping([&] { results(ch::FCR, i) = fuelRate; });

    Skipping([&] {
      results(ch::QSEG, i) = i;
      if (i % 2 == 1) results(ch::QTCK, i) = 1;
    });
    if (writeTrack) rows::WriteHeading(track, results, i);
    Skipping([&] { results(ch::SA_D, i) = results(ch::SA_F, i) - results(ch::SA_R, i); });
    Skipping([&] {
      results(ch::HWT, i) = MCarXY::CalcHandWheelTorque(
          suspension, results(ch::RT, i), results(ch::SL_FL, i), results(ch::SL_FR, i), results(ch::SW_FL, i),
          results(ch::SW_FR, i), results(ch::TX_FL, i), results(ch::TX_FR, i), results(ch::TY_FL, i),
          results(ch::TY_FR, i), results(ch::SAT_FL, i), results(ch::SAT_FR, i));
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
