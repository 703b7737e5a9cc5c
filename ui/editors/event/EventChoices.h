// The event editor's choices without windows: the lap type of the two option groups (lap option and track
// option) and back, and the output channel that carries each swept variable.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace velmoraui::editors::eventchoices {

/// The lap and track options of a lap type.
struct LapOptions {
  bool rollingStart = false;  ///< else flying lap
  bool speedway = false;      ///< else road course
};

/// The options that show a lap type 4 to 7; none for any other number.
std::optional<LapOptions> OptionsOfLapType(int32_t lapType);
/// The lap type of a pair of options: 4 rolling start on a road course, 5 flying lap on a road course,
/// 6 flying lap on a speedway, 7 rolling start on a speedway.
int32_t LapTypeOf(const LapOptions& options);
/// Whether the start speed applies: to rolling starts and to both speedway laps (every lap type but 5).
bool StartSpeedApplies(const LapOptions& options);

/// The short name of the output channel that carries a swept variable (0 speed "SP", 1 lateral acceleration
/// "AY", 2 longitudinal acceleration "AX"); empty for the time history (3) and any other number.
std::string ChannelOfVariable(int32_t variable);

}  // namespace velmoraui::editors::eventchoices
