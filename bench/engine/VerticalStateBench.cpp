// Speed of one balanced vertical state of the sample single-seater (the lap solver asks for hundreds per
// corner): the states of a lap's kinds (cornering, braking, accelerating, combined, at speed), each solved
// from the static ride heights as the steady-state sweep asks. Reports the corner evaluations, trial
// attitudes and heap allocations per state; the allocations must be none.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "AllocationCounter.h"
#include "TestEngine.h"
#include "event/SimEvent.h"
#include "foundation/Positions.h"
#include "solver/MCarZ.h"
#include "suspension/CDSusStrut.h"
#include "suspension/Suspension.h"

namespace {

using velmora::MCarZ::VerticalStateInputs;

struct Case {
  double speed, ax, ay;  // [m/s], [m/s²]
};
constexpr Case kCases[] = {{50, 0, 25}, {75, -35, 0}, {30, 8, 12}, {60, -15, 20}, {85, 3, 0}, {40, 0, 30}};

struct SampleCar {
  SampleCar() {
    event = std::make_shared<velmora::SimEvent>(engine);
    std::string status;
    if (!event->DataReadAll(std::string(VELMORA_SAMPLES_DIR) + "/single-seater/sample.evt", status)) {
      std::fprintf(stderr, "The sample event cannot be opened: %s\n", status.c_str());
      std::abort();
    }
    event->Refresh();
    engine.SetCurrentEvent(event);
    event->BecameCurrent();
    velmora::MCarZ::PrepareVirtualStruts(*event);
    velmora::Suspension& s = event->SuspensionModule();
    for (int32_t i = velmora::ePosFL; i <= velmora::ePosRR; ++i) {
      start.rideHeight[i] = s.Strut(i).RideHeightStatic();
      start.camber[i] = s.CamberSetup(i);
      start.strutLength[i] = s.Strut(i).StrutLengthSetup();
    }
  }
  testing_support::TestEngine engine;  // the car's own engine state, before its event
  std::shared_ptr<velmora::SimEvent> event;
  VerticalStateInputs start;
};

void BM_BalancedVerticalState(benchmark::State& state) {
  SampleCar car;
  const velmora::VerticalContext context = velmora::VerticalContext::FromEvent(car.engine.Run(), *car.event);
  velmora::StateRow row{};
  velmora::MCarZ::VerticalCounters counters;
  std::size_t n = 0;
  std::size_t failed = 0;
  VerticalStateInputs in = car.start;
  velmora::MCarZ::CalcVerticalState(context, in, row);  // the first call sizes the thread's row view
  const std::size_t before = allocation_counter::Count();
  for (auto _ : state) {
    const Case& c = kCases[n % std::size(kCases)];
    in = car.start;
    in.speed = c.speed;
    in.ax = c.ax;
    in.ay = c.ay;
    if (!velmora::MCarZ::CalcVerticalState(context, in, row, &counters)) ++failed;
    benchmark::DoNotOptimize(row);
    ++n;
  }
  const double states = static_cast<double>(n);
  state.counters["allocs/state"] = static_cast<double>(allocation_counter::Count() - before) / states;
  state.counters["corner evals/state"] = static_cast<double>(counters.axle.cornerEvaluations) / states;
  state.counters["corner solutions/state"] = static_cast<double>(counters.axle.cornerSolutions) / states;
  state.counters["trials/state"] = static_cast<double>(counters.trials) / states;
  state.counters["failed"] = static_cast<double>(failed);
}
BENCHMARK(BM_BalancedVerticalState)->Unit(benchmark::kMicrosecond);

}  // namespace
