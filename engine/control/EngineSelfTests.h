// The engine's self-test runner, as the entry object calls it. It is defined by the self-test layer
// (engine/selftest), which calls the tests of every layer below it.
#pragma once

#include <cstdint>

#include "utilities/Common.h"

namespace velmora::MTestRunner {

/// Sets the project folder to the engine's self-test folder and runs every built-in self-test in its
/// fixed order, the checksum, table interpolation and units tests first; true when none failed.
/// `anOptions` is accepted for the caller and not used.
bool RunSelfTests(int32_t anOptions);
/// As RunSelfTests, handing back the names of the failed and the passed tests.
bool RunSelfTests(int32_t anOptions, bku::TestList& failed, bku::TestList& passed);

}  // namespace velmora::MTestRunner
