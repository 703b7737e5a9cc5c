// The engine's self-test runner: every built-in self-test of the engine in a fixed order, the
// checksum, table interpolation and units tests first, then the data modules and the event.
#include "control/EngineSelfTests.h"

#include "event/SimEvent.h"
#include "external/StartMain.h"
#include "foundation/MHandshakeCrc.h"
#include "foundation/MLibDataClass.h"
#include "foundation/MMaths.h"
#include "foundation/UnitsConverter.h"
#include "powertrain/Engine.h"
#include "powertrain/Gearbox.h"
#include "suspension/SuspBumpRubber.h"
#include "track/Environment.h"
#include "vehicle/AeroVariable.h"
#include "vehicle/Chassis.h"

namespace velmora::MTestRunner {

bool RunSelfTests(int32_t anOptions, bku::TestList& failed, bku::TestList& passed) {
  (void)anOptions;
  failed.clear();
  passed.clear();
  // The reference files' components name their sub-components by title in the project folder.
  StartMain::Get().SetProjectFolder(MLibDataClass::SelfTestFolder());
  MHandshakeCrc::TestsRun(failed, passed);
  MMaths::TestsRun(failed, passed);
  Units().TestsRun(failed, passed);
  Environment().TestsRun(failed, passed);
  Chassis::TestsRun(failed, passed);
  AeroVariable().TestsRun(failed, passed);
  SuspBumpRubber::TestsRun(failed, passed);
  Engine::TestsRun(failed, passed);
  Gearbox().TestsRun(failed, passed);
  SimEvent::TestsRun(failed, passed);
  return failed.empty();
}

bool RunSelfTests(int32_t anOptions) {
  bku::TestList failed;
  bku::TestList passed;
  return RunSelfTests(anOptions, failed, passed);
}

}  // namespace velmora::MTestRunner
