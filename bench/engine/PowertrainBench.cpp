// Speed of the powertrain's answer for one vehicle state, as the lap solver asks it for every state it
// tries: gear choice with the power-source state alone, and the whole thrust at the wheels (rolling
// radii, gear choice, torque, thrust authority, throttle, result channels) accelerating, grip-limited
// and braking, with the heap allocations counted per call.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <memory>

#include "AllocationCounter.h"
#include "PowertrainTestCar.h"
#include "TestEngine.h"
#include "foundation/ChannelIndex.h"
#include "solver/MPowertrain.h"

namespace {

namespace ch = velmora::ch;

// Held by pointer so that the engine and event keep their addresses when a Bench is moved; the
// event and the model are built from references to them. Reverse destruction takes the model
// first, then the event, then the engine.
struct Bench {
  // Before its event.
  std::unique_ptr<testing_support::TestEngine> engine = std::make_unique<testing_support::TestEngine>();
  std::unique_ptr<velmora::SimEvent> event;
  std::unique_ptr<velmora::MPowertrain> model;
};

// Built on the first call and shared by every benchmark here, so the set-up is paid once and
// outside the timed loops. The event is filled before the powertrain is made from it, and
// InitPowertrain comes last.
Bench& Car() {
  static Bench bench = [] {
    Bench b;
    b.event = std::make_unique<velmora::SimEvent>(*b.engine);
    testing_support::PowertrainTestCar::Fill(*b.event);
    b.model = std::make_unique<velmora::MPowertrain>(b.engine->Run(), *b.event);
    b.model->InitPowertrain();
    return b;
  }();
  return bench;
}

/// Speeds across every gear, so that each call chooses afresh.
constexpr double kSpeeds[] = {8, 21, 30, 37, 44, 55, 68, 83};

// One fixed state in which only sense and speed vary. Driven wheel speed equals car speed, and
// gear 2 is given at every speed, from 8 to 83.
velmora::StateRequest Request(int32_t sense, double speed) {
  velmora::StateRequest r{};
  r.Segment = 1;
  r.Sense = sense;
  r.Throttle = 0.6;
  r.BrakeForce = 4000;
  r.Gear = 2;
  r.GearChangeTime = 1;
  r.SegmentTime = 0.05;
  r.Speed = r.DrivenWheelSpeed = speed;
  r.AX = sense == velmora::eSenseBraking ? -9 : 2;
  r.TotalLoad = {1470, 1470, 1470, 1470};
  return r;
}

// Runs the whole thrust calculation for one sense. Front axle grip stays at 9000, so rearGrip is
// what sets the accelerating cases apart.
void RunThrust(benchmark::State& state, int32_t sense, double rearGrip) {
  Bench& b = Car();
  velmora::AxleGripTable axles;
  axles[velmora::ePosF] = 9000;
  axles[velmora::ePosR] = rearGrip;
  velmora::CornerGripTable corners;
  // Each corner gets half its axle's grip: the front pair 4500, and the rear pair 1250 when
  // rearGrip is 2500. The test relies on both front positions coming before ePosRL.
  for (int32_t c = velmora::ePosFL; c <= velmora::ePosRR; ++c) corners[c] = c < velmora::ePosRL ? 4500 : rearGrip / 2;
  velmora::StateRow row{};
  row[ch::QSEG] = 1;
  row[ch::XR] = 800;
  // The same 1470 per corner as TotalLoad in Request, so row and request agree on the loads.
  for (int32_t c = ch::ZT_FL; c <= ch::ZT_RR; ++c) row[c] = 1470;
  std::size_t n = 0;
  const std::size_t before = allocation_counter::Count();
  for (auto _ : state) {
    // The mask cycles through the speeds and works only while kSpeeds has eight entries, a power
    // of two.
    velmora::StateRequest request = Request(sense, kSpeeds[n & 7]);
    b.model->CalcPowertrainThrust(request, axles, corners, row);
    benchmark::DoNotOptimize(row[ch::XN]);
    ++n;
  }
  // The raw difference is given here; kAvgIterations divides it by the number of iterations.
  state.counters["allocs/call"] =
      benchmark::Counter(static_cast<double>(allocation_counter::Count() - before), benchmark::Counter::kAvgIterations);
}

void BM_PowertrainStateGearChoice(benchmark::State& state) {
  Bench& b = Car();
  velmora::StateRow row{};
  row[ch::QSEG] = 1;
  const velmora::CornerValues zero{};
  std::size_t n = 0;
  const std::size_t before = allocation_counter::Count();
  for (auto _ : state) {
    const double v = kSpeeds[n & 7];
    // The radii depend on speed, so they are worked out again each pass and their cost is included
    // in the time.
    const velmora::RollingRadii radii = b.model->CalcRollingRadii(v, zero, zero, row);
    velmora::SegmentEnergyState energy{};
    velmora::PowertrainStateResult result;
    // Passed as a variable, so it is set back to 1 each pass, just as energy and result start
    // afresh.
    double throttle = 1;
    b.model->CalcPowertrainState(v, 2, velmora::eSenseAccelerating, 2, 0, 1, false, throttle, 0, 0, energy, radii,
                                 row, result);
    benchmark::DoNotOptimize(result.wheelThrust);
    ++n;
  }
  state.counters["allocs/call"] =
      benchmark::Counter(static_cast<double>(allocation_counter::Count() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PowertrainStateGearChoice);

void BM_PowertrainThrustAccelerating(benchmark::State& state) { RunThrust(state, velmora::eSenseAccelerating, 20000); }
BENCHMARK(BM_PowertrainThrustAccelerating);

// The same call as the accelerating case with an eighth of its rear grip, 2500 against 20000.
void BM_PowertrainThrustGripLimited(benchmark::State& state) { RunThrust(state, velmora::eSenseAccelerating, 2500); }
BENCHMARK(BM_PowertrainThrustGripLimited);

void BM_PowertrainThrustBraking(benchmark::State& state) { RunThrust(state, velmora::eSenseBraking, 9000); }
BENCHMARK(BM_PowertrainThrustBraking);

}  // namespace
