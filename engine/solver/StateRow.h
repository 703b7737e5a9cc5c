// One vehicle state as the solvers build it: the value of every built-in result channel, addressed
// by channel column (element 0 is unused, so that row[ch::QSEN] is channel 266).
#pragma once

#include <array>

#include "foundation/ChannelIndex.h"

namespace velmora {

/// The values of one state, channel columns 1 to ch::kCount, in internal units.
using StateRow = std::array<double, ch::kCount + 1>;

}  // namespace velmora
