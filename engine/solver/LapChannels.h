// The lap's derived channels: the track channels written into every row before the lap, the
// post-processing of a solved lap (time and distance sums, the time difference to the reference run,
// ride heights at the measurement points, engine power, energy and fuel, bookkeeping, the hidden
// channels) and the chassis and wheel paths that end it.
#pragma once

#include "solver/LapResults.h"

namespace velmora {

class SimEvent;
class RunEnvironment;
class Track;

namespace Lap {

/// Value of the turn and vertical radius channels of a segment without curvature [m].
inline constexpr double kStraightRadius = 30000.0;
/// Value of every row of a channel that the run mode hides.
inline constexpr double kHiddenChannel = -99.0;

/// Writes the track channels (LDIS, TR_H, TR_R, TR_B, TR_G, TR_Z, TR_V, TR_EF, TR_ED) of every row of the
/// table from the track: LDIS is the lap distance at the end of the segment, a radius without curvature is
/// kStraightRadius. A statement that fails (a row beyond the track's segments) is skipped; nothing raises.
void PreProcessTrackResults(const Track& track, LapResultsTable& results);

/// Writes the chassis reference point's position and attitude (CH_X to CH_RZ) and each wheel centre's
/// position relative to it and its yaw (W.._X, W.._Y, W.._Z, W.._RZ) into every row of a solved lap, from
/// the row's ride heights, reference-plane roll, rake, tyre deflections and steer angle. The heading is
/// made continuous over the lap. The wheels' roll and pitch channels are left alone. The first failure
/// (a wheelbase or front track of 0, a row beyond the track's segments) ends it and is raised; the rows
/// before keep their paths.
void CalcChassisAndWheelPaths(RunEnvironment& engine, SimEvent& event, LapResultsTable& results);

/// Whether the post-processing writes the track channels of every row or leaves them as they are.
enum ETrackChannels : int32_t {
  eTrackChannelsWritten = 1,  ///< Written again from the track, as PreProcessTrackResults writes them
  eTrackChannelsKept = 2      ///< Left as the rows hold them: written before the lap and kept by its passes
};

/// Finishes a solved lap in place: the track channels again (unless `trackChannels` is eTrackChannelsKept,
/// which leaves LDIS, TR_H, TR_R, TR_B, TR_G, TR_Z, TR_V, TR_EF and TR_ED of every row as they are), the time
/// sum QTIS, TDIFF against the reference run when it is a lap of as many segments (nothing otherwise), ride
/// heights moved to the chassis's measurement points, engine power, energy and fuel (through the engine's fuel
/// routine unless the electric machine is the power source), QSEG and QTCK, SA_D, the rev-limit time (to
/// ResultsInfo), -99 in every row of the channels hidden in the current run mode, then the paths. Every
/// failing statement is skipped and nothing raises. The first segment found with a time of exactly 0 is
/// written to the run log once in the run's session (RunEnvironment::FirstZeroTimeWarning).
void PostProcessLapResults(RunEnvironment& engine, SimEvent& event, LapResultsTable& results,
                           const LapResultsTable& reference, ETrackChannels trackChannels = eTrackChannelsWritten);

}  // namespace Lap

}  // namespace velmora
