// The engine's built-in self-tests: the torque and throttle lookups against fixed values, and the
// engine file written and read back against the reference files of the self-test folder.
#include <cmath>
#include <filesystem>
#include <system_error>

#include "foundation/MLibDataClass.h"
#include "powertrain/Engine.h"

namespace velmora {

namespace {

struct TorqueCase {
  double rpm;
  double throttle;
  double torque;  ///< expected [N.m]
};

/// Sample engine 1, map 0, page 2: held ends in rpm and throttle, and interpolation between them.
constexpr TorqueCase kTorqueCases[] = {
    {10, 1, 94},       {2000, 1, 94},      {8000, 1, 220.9},  {9000, 1, 220.9},  {6000, 1, 174.05},
    {2000, -0.5, -10.5}, {2000, 0, -10.5}, {6000, 1.5, 174.05}, {6000, 0.5, 80.65},
};
constexpr double kTorqueTolerance = 0.1;

struct ThrottleCase {
  double rpm;
  double torque;    ///< [N.m]
  double throttle;  ///< expected [fraction]
};

/// The throttle test engine, map 0, page 1: held ends in rpm, the ends of the throttle search, and interpolation.
constexpr ThrottleCase kThrottleCases[] = {
    {10, -20, 0},       {500, -20, 0},    {8000, 650, 1},   {9000, 650, 1},     {5200, 650, 0.6944444}, {5500, -70, 0},
    {5500, -50, 0},     {5500, 970, 1},   {5500, 990, 1},   {5500, 460, 0.5},   {5550, 460, 0.5016722},
};
constexpr double kThrottleTolerance = 0.00001;

/// Sample engine torques [N.m]: page, rpm row (2000, 4000, 8000), throttle column (0, 1).
constexpr double kSampleTorqueNm[3][3][2] = {
    {{-9.5, 93}, {-10.5, 126.2}, {-13, 219.9}},
    {{-10.5, 94}, {-11.5, 127.2}, {-14, 220.9}},
    {{-11.5, 95}, {-12.5, 128.2}, {-15, 221.9}},
};
/// The same torques in lb.ft.
constexpr double kSampleTorqueLbFt[3][3][2] = {
    {{-7.00682, 68.59308}, {-7.74438, 93.080072}, {-9.58828, 162.189444}},
    {{-7.74438, 69.33064}, {-8.48194, 93.817632}, {-10.32584, 162.927004}},
    {{-8.48194, 70.0682}, {-9.2195, 94.555192}, {-11.0634, 163.664564}},
};
/// Sample fuel table: rpm row (1000, 2000, 3000), throttle column (0.5, 1), in g/kW.h and in lb/bhp.h
/// (1 g/kW.h is 0.001643986806 lb/bhp.h).
constexpr double kSampleBsfcMetric[3][2] = {{100, 200}, {300, 400}, {500, 600}};
constexpr double kSampleBsfcImperial[3][2] = {
    {0.1643986806, 0.3287973612}, {0.4931960418, 0.6575947224}, {0.821993403, 0.9863920836}};

/// Throttle test engine: rpm, closed-throttle and full-throttle torque [N.m] of each row.
constexpr double kThrottleEngineRows[18][3] = {
    {500, -20, 120},  {1000, -42, 270}, {1500, -44, 400}, {2000, -46, 490}, {2500, -48, 526}, {3000, -50, 620},
    {3500, -50, 716}, {4000, -50, 808}, {4500, -50, 910}, {5000, -50, 950}, {5500, -50, 970}, {6000, -50, 936},
    {6250, -50, 924}, {6500, -52, 910}, {6750, -56, 854}, {7000, -60, 740}, {7500, -64, 690}, {8000, -68, 650},
};

/// Sample engine 1 or 2: the scalars, then the torque map and fuel table in the given units.
std::unique_ptr<Engine> MakeSample(const double (&torques)[3][3][2], int32_t torqueUnits, const double (&bsfc)[3][2],
                                   int32_t bsfcUnits) {
  auto engine = std::make_unique<Engine>();
  engine->SetAirboxEfficiency(0.1);
  engine->SetDescription("test engine");
  engine->SetInertiaEngine(eUCRotationalInertia_kg_m2, 0.00008);
  engine->SetMaxRpm(8500);
  engine->SetMinRpm(4000);
  engine->SetOutputModifier(1);
  engine->SetNoEnvCompensation(false);

  constexpr double kRpm[3] = {2000, 4000, 8000};
  platform::DoubleArray map(platform::Bounds{0, 3}, platform::Bounds{0, 2}, platform::Bounds{0, 3});
  for (int32_t p = 1; p <= 3; ++p) {
    map(0, 1, p) = 0;
    map(0, 2, p) = 1;
    for (int32_t r = 1; r <= 3; ++r) {
      map(r, 0, p) = kRpm[r - 1];
      for (int32_t t = 1; t <= 2; ++t) map(r, t, p) = torques[p - 1][r - 1][t - 1];
    }
  }
  engine->SetTorqueDataTables(torqueUnits, map);

  platform::DoubleArray fuel(platform::Bounds{0, 3}, platform::Bounds{0, 2});
  fuel(0, 1) = 0.5;
  fuel(0, 2) = 1;
  for (int32_t r = 1; r <= 3; ++r) {
    fuel(r, 0) = 1000.0 * r;
    for (int32_t t = 1; t <= 2; ++t) fuel(r, t) = bsfc[r - 1][t - 1];
  }
  engine->SetBSFCDataTable(bsfcUnits, fuel);
  return engine;
}

}  // namespace

std::unique_ptr<Engine> Engine::CreateSampleEngine() {
  return MakeSample(kSampleTorqueNm, eUCTorque_N_m, kSampleBsfcMetric, eUCBSFC_g_per_kW_h);
}

std::unique_ptr<Engine> Engine::CreateSampleEngineImperial() {
  return MakeSample(kSampleTorqueLbFt, eUCTorque_lb_ft, kSampleBsfcImperial, eUCBSFC_lb_per_bhp_h);
}

std::unique_ptr<Engine> Engine::CreateThrottleSampleEngine(const MLibDataClass::SelfTestRun& run) {
  auto engine = std::make_unique<Engine>();
  engine->SetAirboxEfficiency(1);
  engine->SetInertiaEngine(eUCRotationalInertia_kg_m2, 1);
  engine->SetMaxRpm(8000);
  engine->SetMinRpm(0);
  engine->SetOutputModifier(1);
  platform::DoubleArray table(platform::Bounds{0, 18}, platform::Bounds{0, 2});
  table(0, 1) = 0;
  table(0, 2) = 1;
  for (int32_t r = 1; r <= 18; ++r)
    for (int32_t c = 0; c <= 2; ++c) table(r, c) = kThrottleEngineRows[r - 1][c];
  engine->SetTorqueDataTable(eUCTorque_N_m, table);
  engine->Refresh();

  // The engine makes the trip through its file, so the lookups see what a read engine holds.
  const std::string path = run.ScratchFolder() + "TeXMEngine2.tst";
  engine->DataWrite(path);
  engine->DataRead(path);
  engine->Refresh();
  std::error_code ec;
  std::filesystem::remove(path, ec);
  return engine;
}

bool Engine::TorqueCasesHold(const Engine& engine) {
  platform::DoubleArray stateVector;
  for (const TorqueCase& c : kTorqueCases) {
    bool revLimiter = false;
    const double torque = engine.FindEngineTorque(0, 2, c.rpm, c.throttle, revLimiter, stateVector);
    if (!(std::fabs(torque - c.torque) <= kTorqueTolerance)) return false;
  }
  return true;
}

bool Engine::ThrottleCasesHold(const Engine& engine) {
  platform::DoubleArray stateVector;
  for (const ThrottleCase& c : kThrottleCases) {
    const double throttle = engine.FindEngineThrottle(0, 1, c.rpm, c.torque, stateVector);
    if (!(std::fabs(throttle - c.throttle) <= kThrottleTolerance)) return false;
  }
  return true;
}

bool Engine::SelfTest_FindEngineTorque(std::string& name) {
  name = "Engine.SelfTest_FindEngineTorque";
  return TorqueCasesHold(*CreateSampleEngine());
}

bool Engine::SelfTest_FindEngineThrottle(const MLibDataClass::SelfTestRun& run, std::string& name) {
  name = "Engine.SelfTest_FindEngineThrottle";
  return ThrottleCasesHold(*CreateThrottleSampleEngine(run));
}

void Engine::SelfTestFiles(const MLibDataClass::SelfTestRun& run, bku::TestList& failed, bku::TestList& passed) {
  Engine fresh;
  fresh.Initialise();
  MLibDataClass::SelfTestSerialise(run, "Engine.eng", failed, passed, *CreateSampleEngine(), fresh);
  MLibDataClass::SelfTestSerialise(run, "Engine.eng", failed, passed, *CreateSampleEngineImperial(), fresh);
  MLibDataClass::SelfTestVersionUpgrade(run, "Engine", "eng", "2.0 old", "2.0 new", failed, passed,
                                        *CreateSampleEngineImperial(), fresh);
}

void Engine::TestsRun(const MLibDataClass::SelfTestRun& run, bku::TestList& failed, bku::TestList& passed) {
  std::string name;
  const bool torqueOk = SelfTest_FindEngineTorque(name);
  (torqueOk ? passed : failed).push_back(name);
  const bool throttleOk = SelfTest_FindEngineThrottle(run, name);
  (throttleOk ? passed : failed).push_back(name);
  SelfTestFiles(run, failed, passed);
}

}  // namespace velmora
