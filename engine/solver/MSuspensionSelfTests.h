// The suspension mechanics self-tests: the corner and axle solvers on the test suspension, and the strut
// tables of the reference suspension of the self-test folder against their reference dumps.
#pragma once

#include <string>

#include "solver/CornerState.h"
#include "utilities/Common.h"

namespace velmora {
class EngineServices;
namespace MLibDataClass {
class SelfTestRun;
}
}  // namespace velmora

namespace velmora::MSuspension {

/// Runs the three tests in order, filing each name under passed or failed. The services' run log is pointed
/// at "test.log" of the self-test scratch folder for the tests; the log file it names at the end is removed.
void TestsRun(EngineServices& engine, const MLibDataClass::SelfTestRun& run, bku::TestList& failed,
              bku::TestList& passed);

/// The corner solver at five ride heights of the test suspension's front corners, with and without the
/// anti-roll bar; `name` is set first. True when every solve and comparison held.
bool SelfTest_CalcCornerState3(EngineServices& engine, const MLibDataClass::SelfTestRun& run, std::string& name);
/// The axle solver on the test suspension's front axle, level and with the anti-roll bar across unequal
/// ride heights; `name` is set first.
bool SelfTest_CalcAxleStates(EngineServices& engine, const MLibDataClass::SelfTestRun& run, std::string& name);
/// Builds the strut tables of the reference suspension, chassis and tyre set of the self-test folder and
/// compares their dumps with the reference dumps "self test VST-<position>.txt"; `name` is set first.
bool SelfTest_BuildVirtualStrut(EngineServices& engine, const MLibDataClass::SelfTestRun& run, std::string& name);

/// The height of a corner's wheel centre above the ground [mm]: hub height plus installation deflection,
/// at most the unloaded tyre radius, which the corner record keeps as the tyre's loaded radius.
inline double WheelCentreHeight(const CornerState& s) noexcept { return s.LoadedRadius; }

}  // namespace velmora::MSuspension
