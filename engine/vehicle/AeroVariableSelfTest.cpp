// The aero map's self-tests and the two sample maps they write and read back.
#include "foundation/MLibDataClass.h"
#include "vehicle/AeroVariable.h"

namespace velmora {

namespace {

using platform::Bounds;

constexpr double kMillimetresPerInch = 25.4;

// Values of the sample map by page, front ordinate (rows) and rear ordinate (columns).
constexpr double kSampleValues[3][2][3] = {
    {{2.7, 2.5, 2.2}, {2.6, 2.3, 2.1}},    // downforce coefficient
    {{0.6, 0.6, 0.5}, {0.6, 0.61, 0.7}},   // drag coefficient
    {{2.5, 1.5, 1.5}, {1.1, 1.6, 1.1}},    // front balance [%]
};
constexpr double kSampleFront[2] = {0, 5};     // [mm]
constexpr double kSampleRear[3] = {0, 5, 10};  // [mm]

/// The sample map with its ordinates given in a displacement unit (`lengthDivisor` millimetres each).
std::unique_ptr<AeroVariable> SampleMap(double lengthDivisor, int32_t lengthUnits) {
  auto map = std::make_unique<AeroVariable>();
  map->SetDescription("sample ext");
  map->SetFrontWingAngleRef(2.1);
  map->SetFrontWingCxRate(3.1);
  map->SetFrontWingCzfRate(4.1);
  map->SetFrontWingCzrRate(5.1);
  platform::DoubleArray table(Bounds{0, 2}, Bounds{0, 3}, Bounds{0, 3});
  for (int32_t p = 1; p <= 3; ++p) {
    for (int32_t i = 1; i <= 2; ++i) table(i, 0, p) = kSampleFront[i - 1] / lengthDivisor;
    for (int32_t j = 1; j <= 3; ++j) table(0, j, p) = kSampleRear[j - 1] / lengthDivisor;
    for (int32_t i = 1; i <= 2; ++i)
      for (int32_t j = 1; j <= 3; ++j) table(i, j, p) = kSampleValues[p - 1][i - 1][j - 1];
  }
  map->SetAeroDataTables(table, lengthUnits);
  return map;
}

}  // namespace

std::unique_ptr<AeroVariable> AeroVariable::CreateSampleAeroVariable1() { return SampleMap(1.0, eUCDisplacement_mm); }

std::unique_ptr<AeroVariable> AeroVariable::CreateSampleAeroVariable2() {
  return SampleMap(kMillimetresPerInch, eUCDisplacement_in);
}

void AeroVariable::TestsRun(const MLibDataClass::SelfTestRun& run, bku::TestList& failed, bku::TestList& passed) {
  AeroVariable readBack;
  std::unique_ptr<AeroVariable> sample = CreateSampleAeroVariable1();
  MLibDataClass::SelfTestSerialise(run, "ext aero.ext", failed, passed, *sample, readBack);
  sample = CreateSampleAeroVariable2();
  MLibDataClass::SelfTestSerialise(run, "ext aero2.ext", failed, passed, *sample, readBack);
}

}  // namespace velmora
