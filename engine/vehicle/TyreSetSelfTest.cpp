// The tyre set's self-test: the sample set written and read back against its reference file.
#include <memory>

#include "foundation/MLibDataClass.h"
#include "foundation/Positions.h"
#include "vehicle/TyreSet.h"

namespace velmora {

// Builds a sample tyre set through the ordinary setters, then passes it to the shared
// serialisation self-test together with a second set at its defaults that receives what is read
// back.
std::unique_ptr<TyreSet> TyreSet::CreateSampleTyreSet() {
  auto set = std::make_unique<TyreSet>();
  set->SetCorneringDragFactor(0.01);
  set->SetDescription("sample tyre data");
  set->SetGripModifierAxle(ePosF, 0.89);
  set->SetGripModifierAxle(ePosR, 1);
  set->SetGripModifierGlobal(0.99);
  set->SetToeIn(ePosFL, -0.18);
  set->SetToeIn(ePosFR, -0.18);
  set->SetToeIn(ePosRL, -0.48);
  set->SetToeIn(ePosRR, 0.79);
  // Each new name marks its corner pending, and no Refresh is called here, so the set is returned
  // with its four tyres still at their defaults.
  set->SetTyreComponentName(ePosFL, "sampletyreLF");
  set->SetTyreComponentName(ePosFR, "sampletyreRF");
  set->SetTyreComponentName(ePosRL, "sampletyreLR");
  set->SetTyreComponentName(ePosRR, "sampletyreRR");
  return set;
}

void TyreSet::TestsRun(const MLibDataClass::SelfTestRun& run, bku::TestList& failed, bku::TestList& passed) const {
  TyreSet copy;
  // Both local sets get this set's environment before the serialisation starts.
  copy.SetEnvironment(WiredEnvironment());
  const std::unique_ptr<TyreSet> sample = CreateSampleTyreSet();
  sample->SetEnvironment(WiredEnvironment());
  MLibDataClass::SelfTestSerialise(run, "tyreset.tyr", failed, passed, *sample, copy);
}

}  // namespace velmora
