// Where auto-run requests are found. The engine's auto run writes its request into this folder and
// watches it there until the program has deleted it; both sides must name the same folder, so this is
// the program's one place for it and must follow the engine's choice.
#pragma once

#include <string>

namespace velmora {
class SimControl;
}

namespace velmoraui {

/// The request file's name.
inline constexpr const char* kAutoRunRequestFile = "autorun.txt";

/// The private per-user folder of auto-run requests, ending in "/": the engine's own
/// (SimControl::AutoRunRequestFolder), where its writer of "autorun.txt" puts the request.
std::string AutoRunRequestFolder(const velmora::SimControl& engine);

}  // namespace velmoraui
