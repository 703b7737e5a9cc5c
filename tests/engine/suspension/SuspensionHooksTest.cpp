// The external generic model's share of the suspension forces: the centre-spring hook gets each axle's
// deflection in its own place and adds that axle's force, the anti-roll bar hook adds its force to the
// bar's own, and a negative left strut length keeps the anti-roll bar hook out.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "../external/BridgeTestSupport.h"
#include "external/ExtGeneric.h"
#include "external/ExternalLibraries.h"
#include "external/MGenericDll.h"
#include "suspension/CDSusStrut.h"
#include "suspension/Suspension.h"

using bridge_test::EnvScope;
using platform::Bounds;
using platform::DoubleArray;
using velmora::Suspension;
namespace handshake = velmora::handshake;

namespace {

const std::string kPrefix = bridge_test::Prefix("ExtGeneric");
const std::string kFolder = bridge_test::FakeFolder("full");

// The fake generic library, started as a client of the given kind with the given capability flags, in use
// by the event's module. The fake answers hook 401 with (2 x front, 3 x rear) and hook 503 with
// 1000 x position + left + right strut length + rack travel + the sum of the state array.
class Generic {
public:
  Generic(int32_t kind, uint32_t seed, const char* caps) {
    velmora::HandshakeValues values;
    values.polynomial = 0x8408u;
    values.centreSpringSeed = 0x11111111u;
    values.chassisSeed = 0x22222222u;
    values.powertrainSeed = 0x33333333u;
    for (const char* key : {"INIT", "CHALLENGE", "HOOK_NOT_DOUBLE", "RESULT_401", "RESULT_503"}) env_.Unset(kPrefix + key);
    env_.Set(kPrefix + "KIND", std::to_string(kind));
    env_.Set(kPrefix + "POLYNOMIAL", std::to_string(values.polynomial));
    env_.Set(kPrefix + "SEED", std::to_string(seed));
    env_.Set(kPrefix + "CAPS", caps);
    library_.SetHandshakeValues(values);
    library_.StartUp("VelmoraCalc 2.1.3", velmora::ExternalLibraries::ResultsStateCallback(),
                     velmora::ExternalLibraries::SimEventCallback(), 0);
    module_.SetLibrary(&library_);
    module_.SetInUse(true);
  }
  velmora::ExtGeneric& Module() { return module_; }
  int32_t Calls(int32_t code) const {
    bridge_test::FakeProbe probe(kFolder + "libExtGeneric.so");
    return probe.Get<int32_t(int32_t)>("FakeGenericCallCount")(code);
  }

private:
  EnvScope env_;
  velmora::MGenericDll library_{kFolder};
  velmora::ExtGeneric module_;
};

}  // namespace

TEST(SuspensionHooks, CentreSpringHookTakesEachAxlesDeflectionInItsOwnPlace) {
  Generic generic(handshake::kCentreSpringClientKind, 0x11111111u, "1000");
  ASSERT_TRUE(generic.Module().CentreSpringHookAvailable());
  Suspension s;
  for (int32_t axle : {velmora::ePosF, velmora::ePosR}) {
    s.SetVelocityRatioFixed(axle, 2);
    s.SetSpringRate(axle, 500);
    s.SetDroopTravel(axle, 2);
  }
  s.Refresh();
  for (int32_t axle : {velmora::ePosF, velmora::ePosR}) s.Strut(axle).SetCentreTravelRef(2);
  s.SetExtGeneric(&generic.Module());
  // Compressions (10, 10): this axle's spring deflects 6 mm (3000 N); the other axle's deflection is 1.5 mm.
  // The hook's front force is 2 x the front deflection, its rear force 3 x the rear deflection.
  const struct {
    int32_t axle;
    double hookForce;
  } cases[] = {{velmora::ePosF, 2 * 6.0}, {velmora::ePosR, 3 * 6.0}};
  for (const auto& c : cases) {
    double deflection = 0;
    EXPECT_DOUBLE_EQ(s.ForceCentreSpring(c.axle, 10, 10, 1.5, false, deflection), (3000 + c.hookForce) / 4) << c.axle;
    EXPECT_EQ(deflection, 6) << c.axle;
  }
  EXPECT_EQ(generic.Calls(401), 2);
}

TEST(SuspensionHooks, AntiRollBarHookAddsItsForceUnlessTheLeftStrutLengthIsNegative) {
  Generic generic(handshake::kChassisClientKind, 0x22222222u, "1011");
  ASSERT_TRUE(generic.Module().AntiRollBarHookAvailable());
  Suspension s;
  const double ratio = std::sqrt(0.18 / 3.141592654);
  s.SetARBTorsionalRate(1, 500);
  s.SetARBRatio(1, ratio);
  s.Refresh();
  s.SetExtGeneric(&generic.Module());
  DoubleArray state(Bounds{1, 2});
  state(1) = 1;
  state(2) = 2;
  // The bar's own force (2500 N at FR, -2500 N at FL for 10 and 15 mm), then the hook's, which is not turned
  // with the side: 1000 x corner + 300 + 310 + 0.5 + 3.
  const struct {
    int32_t corner;
    double leftLength, force;
  } cases[] = {{velmora::ePosFR, 300, 2500 + 5613.5}, {velmora::ePosFL, 300, -2500 + 4613.5}, {velmora::ePosFR, -1, 2500}};
  for (const auto& c : cases) {
    double input = 0;
    EXPECT_NEAR(s.ForceAntiRollBar(c.corner, 10, 15, input, state, c.leftLength, c.leftLength + 10, 0.5), c.force, 1e-6)
        << c.corner << " " << c.leftLength;
  }
  EXPECT_EQ(generic.Calls(503), 2) << "the negative left strut length made no call";
}
