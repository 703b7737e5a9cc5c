// The lap driver.
#include "solver/LapDriver.h"

#include <string>

#include "event/SimEvent.h"
#include "external/RunEnvironment.h"
#include "foundation/ChannelIndex.h"
#include "foundation/EngineErrors.h"
#include "platform/Error.h"
#include "powertrain/Energy.h"
#include "solver/LapChannels.h"
#include "solver/MCarZ.h"
#include "track/Track.h"
#include "utilities/CLog.h"
#include "vehicle/Chassis.h"

namespace velmora::Lap {

namespace {

constexpr const char* kSource = "Lap.DoLapMain";
/// Too many speedway laps.
constexpr int32_t kTooManySpeedwayLaps = static_cast<int32_t>(0x80048438u);

/// The step, or 80048440 when the lap needs one that this build does not have.
template <class Step>
const Step& Needed(const Step& step, const char* what) {
  if (!step)
    platform::Raise(err::kRunModeNotAvailable, kSource,
                    std::string("The lap simulation needs ") + what + ", which is not part of this build of the engine");
  return step;
}

}  // namespace

int32_t FindStartSegment(const SimEvent& event) {
  switch (event.RPLapType()) {
    case eLapRoadCourseRollingStart:
    case eLapSpeedwayFlying:
    case eLapSpeedwayRollingStart:
      return 1;
    default:
      return event.TrackModule().StartSegmentIndex();
  }
}

void DoLapMain(RunEnvironment& engine, SimEvent& event, const LapSteps& steps, LapResultsTable& results,
               const LapResultsTable& reference) {
  bku::CLog& log = engine.RunLog();
  const Track& track = event.TrackModule();
  Chassis& chassis = event.ChassisModule();
  const int32_t lapType = event.RPLapType();
  bool warmUp = false;  // the warm-up lap runs on the saved braking authority
  double savedAuthority = 0.0;
  try {
    log.AddEntry("into DoLapMain ", bku::logDiagnostic);
    engine.RaiseStatusMessage("Running simulation...");
    PrepareLapResults(results, track.SegmentCount());
    PreProcessTrackResults(track, results);
    Needed(steps.preparePowertrain, "the powertrain model")();
    const bool energy = event.EnergyModule().IsInUse();
    if (energy) Needed(steps.prepareEnergy, "the energy management")();
    if (steps.prepareStruts)
      steps.prepareStruts();
    else
      MCarZ::PrepareVirtualStruts(event);

    const int32_t start = FindStartSegment(event);
    log.AddEntry("Start seg = " + std::to_string(start), bku::logDiagnostic);
    const int32_t before = track.PreviousSegment(start);
    results(ch::THR, before) = 1.0;
    results(ch::SP, before) = event.RPRollingStartSpeed(eUCSpeed_m_per_s);

    switch (lapType) {
      case eLapRoadCourseRollingStart:
        engine.RaiseStatusMessage("Running simulation: Road Course - Rolling start...");
        Needed(steps.segmentAccelerate, "the accelerating segment")(start, results);
        Needed(steps.roadCourse, "the road-course pass")(results, start);
        break;
      case eLapRoadCourseFlying:
        engine.RaiseStatusMessage("Running simulation: Road Course - Flying lap...");
        if (energy) Needed(steps.prepareFlyingStart, "the energy management")(start, results);
        Needed(steps.segmentCorner, "the cornering-speed search")(start, 0, 0.0, results);
        Needed(steps.roadCourse, "the road-course pass")(results, start);
        break;
      case eLapSpeedwayFlying: {
        const auto& speedway = Needed(steps.speedway, "the speedway pass");
        int32_t laps = 1;
        engine.RaiseStatusMessage("Running simulation: Speedway - Flying lap - Warm up lap...");
        savedAuthority = chassis.BrakingAuthorityMax(eUCForce_N);
        warmUp = true;
        chassis.SetBrakingAuthorityMax(kWarmUpBrakingAuthority, eUCForce_N);
        speedway(results, start, 1);
        chassis.SetBrakingAuthorityMax(savedAuthority, eUCForce_N);
        warmUp = false;
        // The fast laps, until the lap ends no faster than it starts (within the tolerance); the event's
        // lap limit counts the warm-up lap and bounds the repetition.
        const double tolerance = event.SSSpeedwayWarmUpTolerance(eUCSpeed_m_per_s);
        for (;;) {
          ++laps;
          if (event.SSSpeedwayLapsMax() < laps)
            platform::Raise(kTooManySpeedwayLaps, kSource, "Max allowed speedway lap count exceeded");
          engine.RaiseStatusMessage("Running simulation: Speedway - Flying lap - Fast lap " + std::to_string(laps - 1) +
                                    "...");
          speedway(results, start, 2);
          if (!(results(ch::SP, before) - results(ch::SP, start) > tolerance)) break;
        }
        break;
      }
      case eLapSpeedwayRollingStart:
        engine.RaiseStatusMessage("Running simulation: Speedway - Rolling start...");
        Needed(steps.speedway, "the speedway pass")(results, start, 1);
        break;
      default:
        platform::Raise(err::kChannelCountMismatch, kSource, "Unhandled Select Case guAppInfo.RunParams.LapType");
    }

    // The passes leave every row's track channels as written above (a row is written only from a state that took
    // them from it, from the row itself kept earlier, or from a row alike in them): they are not written again.
    PostProcessLapResults(engine, event, results, reference, eTrackChannelsKept);
    if (energy) Needed(steps.reportLowStateOfCharge, "the energy management")(results);
  } catch (...) {
    if (warmUp) {
      try {
        chassis.SetBrakingAuthorityMax(savedAuthority, eUCForce_N);
      } catch (...) {
      }
    }
    throw;  // unchanged: number, source and description as raised
  }
}

}  // namespace velmora::Lap
