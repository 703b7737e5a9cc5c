// The geometry file's self-tests: the sample geometry written and read back in millimetres and in
// inches against the reference file, and the older format versions read against each other.
#include <memory>

#include "foundation/MLibDataClass.h"
#include "foundation/UnitsClasses.h"
#include "platform/SafeArray.h"
#include "suspension/SuspVariable.h"

namespace velmora {

namespace {

constexpr double kStrutLengths[3] = {260.2, 263.4, 266.6};  // [mm]
constexpr double kRackTravels[2] = {-5, 0};                 // [mm]
// The values of pages 1 to 12 by rack travel (r = 1, 2) and strut length (s = 1 to 3).
constexpr double kPages[12][2][3] = {
    {{13.165, 9.965, 6.701}, {14.165, 10.965, 7.701}},
    {{1.1, 1.2, 1.3}, {2.1, 2.2, 2.3}},
    {{1, 1, 1}, {2, 2, 2}},
    {{3, 3, 3}, {4, 4, 4}},
    {{5, 5, 5}, {6, 6, 6}},
    {{7, 7, 7}, {8, 8, 8}},
    {{9, 9, 9}, {10, 10, 10}},
    {{11, 11, 11}, {12, 12, 12}},
    {{13, 13, 13}, {14, 14, 14}},
    {{15, 15, 15}, {15, 15, 15}},
    {{1, 1, 1}, {1, 1, 1}},
    {{13.165, 9.965, 6.701}, {14.165, 10.965, 7.701}},
};

// Whether a page holds lengths, which the geometry table's units apply to (hub position, caster and
// kingpin offsets).
bool IsLengthPage(int32_t page) {
  return page == eSVPageHubPosition || page == eSVPageCasterOffset || page == eSVPageKingpinOffset;
}

// The sample with its geometry ordinates and length pages divided by `lengthDivisor` and handed over in
// `lengthUnits`; the steering table always in millimetres.
std::unique_ptr<SuspVariable> Sample(double lengthDivisor, int32_t lengthUnits) {
  auto sample = std::make_unique<SuspVariable>();
  sample->SetDescription("sample data");
  platform::DoubleArray geometry(platform::Bounds{0, 3}, platform::Bounds{0, 2}, platform::Bounds{0, eSVPageCount});
  for (int32_t page = 1; page <= eSVPageCount; ++page) {
    for (int32_t s = 1; s <= 3; ++s) geometry(s, 0, page) = kStrutLengths[s - 1] / lengthDivisor;
    for (int32_t r = 1; r <= 2; ++r) geometry(0, r, page) = kRackTravels[r - 1] / lengthDivisor;
  }
  for (int32_t page = 1; page <= eSVPageCount; ++page) {
    const double divisor = IsLengthPage(page) ? lengthDivisor : 1.0;
    for (int32_t s = 1; s <= 3; ++s)
      for (int32_t r = 1; r <= 2; ++r) geometry(s, r, page) = kPages[page - 1][r - 1][s - 1] / divisor;
  }
  sample->SetSuspensionDataTables(geometry, lengthUnits);
  sample->SetSuspensionDataTables(sample->SuspensionDataTables(lengthUnits), lengthUnits);
  platform::DoubleArray steer(platform::Bounds{0, 1}, platform::Bounds{0, 3});
  const double racks[3] = {-20, 0, 20};
  const double angles[3] = {-9.5, 0, 10.5};
  for (int32_t j = 1; j <= 3; ++j) {
    steer(0, j) = racks[j - 1];
    steer(1, j) = angles[j - 1];
  }
  sample->SetSteerDataTable(steer, eUCDisplacement_mm);
  sample->SetSteerDataTable(sample->SteerDataTable(eUCDisplacement_mm), eUCDisplacement_mm);
  sample->SetSteeringGeometryType(eSteeringGeometryUserDefined);
  return sample;
}

}  // namespace

std::unique_ptr<SuspVariable> SuspVariable::CreateTestSuspVariable() { return Sample(1.0, eUCDisplacement_mm); }

std::unique_ptr<SuspVariable> SuspVariable::CreateTestSuspVariableInches() { return Sample(25.4, eUCDisplacement_in); }

void SuspVariable::TestsRun(const MLibDataClass::SelfTestRun& run, bku::TestList& failed, bku::TestList& passed) const {
  SuspVariable copy;
  MLibDataClass::SelfTestSerialise(run, "suspvar.svr", failed, passed, *CreateTestSuspVariable(), copy);
  std::unique_ptr<SuspVariable> inches = CreateTestSuspVariableInches();
  MLibDataClass::SelfTestSerialise(run, "suspvar.svr", failed, passed, *inches, copy);
  MLibDataClass::SelfTestVersionUpgrade(run, "SuspVariable", "svr", "1.0", "1.1", failed, passed, *inches, copy);
  MLibDataClass::SelfTestVersionUpgrade(run, "SuspVariable", "svr", "1.1", "2.0", failed, passed, *inches, copy);
}

}  // namespace velmora
