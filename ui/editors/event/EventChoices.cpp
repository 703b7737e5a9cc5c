// The event editor's choices.
#include "editors/event/EventChoices.h"

namespace velmoraui::editors::eventchoices {

// An empty result leaves the choice to the caller: InputEvent::DataGet then keeps its option
// buttons as they stand.
std::optional<LapOptions> OptionsOfLapType(int32_t lapType) {
  switch (lapType) {
    case 4: return LapOptions{true, false};
    case 5: return LapOptions{false, false};
    case 6: return LapOptions{false, true};
    case 7: return LapOptions{true, true};
    default: return std::nullopt;
  }
}

// The inverse of OptionsOfLapType. The order differs by track: rolling comes first on the road
// course (4, 5) but last on the speedway (6, 7).
int32_t LapTypeOf(const LapOptions& options) {
  if (!options.speedway) return options.rollingStart ? 4 : 5;
  return options.rollingStart ? 7 : 6;
}

bool StartSpeedApplies(const LapOptions& options) { return options.speedway || options.rollingStart; }

std::string ChannelOfVariable(int32_t variable) {
  switch (variable) {
    case 0: return "SP";
    case 1: return "AY";
    case 2: return "AX";
    default: return std::string();
  }
}

}  // namespace velmoraui::editors::eventchoices
