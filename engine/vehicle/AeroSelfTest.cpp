// The aero module's self-test: the sample module written and read back against its reference file.
#include <memory>

#include "foundation/MLibDataClass.h"
#include "vehicle/Aero.h"

namespace velmora {

// The coefficients, balance and reference area differ from what their absent keys read as, such as
// balance 35 against 50, so a field lost from the file shows up in a comparison.
std::unique_ptr<Aero> Aero::CreateSampleAero() {
  auto aero = std::make_unique<Aero>();
  aero->SetAeroVariableComponentName("ref self test ext aero");
  aero->SetAeroTrimSetComponentName("ref self test trm aero");
  aero->SetFixedBalance(35);
  aero->SetFixedCx(1.2);
  aero->SetFixedCz(3);
  aero->SetDescription("sample aero file");
  // Held as a fraction; the field's file scale of 100 turns 0.87 into 87 in the file.
  aero->SetDragModifier(0.87);
  aero->SetFrontWingAngle(1);
  // The fixed coefficients and balance are still written, since the field list ignores this flag.
  aero->SetIsFixedAero(false);
  aero->SetDownforceModifier(1);
  aero->SetRefArea(1.8);
  aero->SetWTOffsetCx(0.3);
  aero->SetWTOffsetCzf(0.1);
  aero->SetWTOffsetCzr(0.2);
  return aero;
}

void Aero::TestsRun(const MLibDataClass::SelfTestRun& run, bku::TestList& failed, bku::TestList& passed) const {
  Aero copy;
  copy.SetEnvironment(WiredEnvironment());
  const std::unique_ptr<Aero> sample = CreateSampleAero();
  sample->SetEnvironment(WiredEnvironment());
  MLibDataClass::SelfTestSerialise(run, "aero.aro", failed, passed, *sample, copy);
}

}  // namespace velmora
