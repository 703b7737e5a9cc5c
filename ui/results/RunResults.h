// The results of one run are the engine's results object (control/RunResults.h), which a run returns: the
// program's current and reference results, the run history and the window's results model share it.
#pragma once

#include "control/RunResults.h"

namespace velmoraui {

using RunResults = velmora::RunResults;
/// A results object as it is shared: never changed by anyone holding it.
using SharedResults = velmora::SharedResults;

}  // namespace velmoraui
