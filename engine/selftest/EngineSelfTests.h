// The engine's self-test runner, as the entry object and the self-test program call it. It is defined by
// the self-test layer (engine/selftest), which calls the tests of every layer below it.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "utilities/Common.h"

namespace velmora {
class EngineServices;
class SimEvent;
}  // namespace velmora

namespace velmora::MTestRunner {

/// What one run of the suite filed: the failed and the passed test names in the order filed (a name
/// stands once per run of its test), and why tests failed where that is known (test name, reason).
struct SelfTestOutcome {
  bku::TestList failed;
  bku::TestList passed;
  std::vector<std::pair<std::string, std::string>> reasons;
};

/// Runs the engine's built-in self-tests, the entries of the model classes and modules in their fixed
/// order, on the reference files of the services' self-test folder (EngineServices::SelfTestFolder), with
/// their project folder set to it and the scratch files in a scratch folder of the run's own; the
/// powertrain's tests run on `currentEvent` (the current event of the entry object that runs them; none: an
/// event of their own). True when no test failed and, with `abRequirePassed`, at least one passed. Never
/// raises: an entry that stops on an error is filed under failed as "<entry>.TestsRun" with the reason, and
/// the run goes on with the next entry. The services are left as they were found: project folder, run log
/// object and its file, units, and the current event's external tyre switch. Runs of two services side by
/// side share nothing: each has its own reference folder, scratch folder and reasons.
bool RunSelfTests(EngineServices& services, SimEvent* currentEvent, bool abRequirePassed);
/// As RunSelfTests, handing back the names filed and the reasons of the failures.
bool RunSelfTests(EngineServices& services, SimEvent* currentEvent, bool abRequirePassed, SelfTestOutcome& outcome);

}  // namespace velmora::MTestRunner
