// Speed of one vehicle state of the lap solver on the sample single-seater: the vertical state, aligning
// torques, compliance, planar balance, powertrain thrust, kinematics and driven wheel, for states of a
// lap's kinds (cornering at the limit's side, braking and accelerating on a straight). Reports the vertical
// states, planar balances, axle trials, tyre evaluations and heap allocations per state; the allocations
// must be none. Energy management is a stand-in that does nothing.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "AllocationCounter.h"
#include "TestEngine.h"
#include "event/SimEvent.h"
#include "foundation/Positions.h"
#include "solver/LapState.h"
#include "solver/MCarZ.h"
#include "solver/MPowertrain.h"
#include "suspension/CDSusStrut.h"
#include "suspension/Suspension.h"
#include "track/Track.h"

namespace {

// Passed by address to the LapContext below, so it is declared before the context and outlives it.
// Both void overrides leave their output arguments as they were, and a new segment state comes
// back value-initialised.
class NoEnergy : public velmora::LapEnergy {
public:
  void CalcEnergyState(double, velmora::StateRow&) override {}
  void RefreshSegmentEnergyFunction(int32_t, double, velmora::SegmentEnergyState&) override {}
  velmora::SegmentEnergyState NewSegmentEnergyState() override { return {}; }
};

// Loads the sample event, builds a powertrain on it and picks one straight and one curved segment
// for the requests. The members depend on one another in declaration order, so destruction runs
// powertrain, event, engine.
struct SampleCar {
  SampleCar() {
    event = std::make_shared<velmora::SimEvent>(engine);
    std::string status;
    // Neither benchmark can run without the event, so a failed read prints its status and ends the
    // process.
    if (!event->DataReadAll(std::string(VELMORA_SAMPLES_DIR) + "/single-seater/sample.evt", status)) {
      std::fprintf(stderr, "The sample event cannot be opened: %s\n", status.c_str());
      std::abort();
    }
    event->Refresh();
    engine.SetCurrentEvent(event);
    event->BecameCurrent();
    velmora::MCarZ::PrepareVirtualStruts(*event);
    powertrain = std::make_unique<velmora::MPowertrain>(engine.Run(), *event);
    powertrain->InitPowertrain();
    const velmora::Track& t = event->TrackModule();
    for (int32_t s = 1; s <= t.SegmentCount(); ++s) {
      // Segments count from 1, so 0 marks "not found yet" and the first match is kept. Only an
      // inverse radius of exactly 0 counts as straight.
      if (straight == 0 && t.SegmentInvRadius(s) == 0) straight = s;
      // The first bend tighter than a radius of 150, turning either way: an inverse radius of
      // -0.01 gives 100 and passes, 0.005 gives 200 and does not. On a straight the division gives
      // infinity, which fails the test.
      if (curve == 0 && std::fabs(1.0 / t.SegmentInvRadius(s)) < 150) curve = s;
    }
  }
  // Builds a request from the car's static ride heights, set-up cambers and set-up strut lengths.
  // Fields not set here stay zero, and only cornering requests leave the gear choice free.
  velmora::StateRequest Request(int32_t segment, int32_t sense, double speed, double ax) const {
    velmora::StateRequest r{};
    r.Segment = segment;
    r.Sense = sense;
    r.Speed = speed;
    r.AX = ax;
    r.FreeGearChoice = sense == velmora::eSenseCornering;
    velmora::Suspension& s = event->SuspensionModule();
    for (std::size_t k = 0; k < 4; ++k) {
      // The request's arrays count corners from 0 while the strut and camber lookups take position
      // values, so the four positions from ePosFL must be consecutive.
      const int32_t i = velmora::ePosFL + static_cast<int32_t>(k);
      r.RideHeight[k] = s.Strut(i).RideHeightStatic();
      r.Camber[k] = s.CamberSetup(i);
      r.StrutLength[k] = s.Strut(i).StrutLengthSetup();
    }
    return r;
  }
  testing_support::TestEngine engine;  // the car's own engine state, before its event
  std::shared_ptr<velmora::SimEvent> event;
  std::unique_ptr<velmora::MPowertrain> powertrain;
  int32_t straight = 0;
  int32_t curve = 0;
};

void BM_VehicleState(benchmark::State& state) {
  SampleCar car;
  NoEnergy energy;
  velmora::LapContext context(car.engine.Run(), *car.event, *car.powertrain, &energy);
  // The sign only gives the direction of the bend; without fabs a negative value would make the
  // square roots below NaN.
  const double invR = std::fabs(car.event->TrackModule().SegmentInvRadius(car.curve));
  // Cornering speeds come from v = sqrt(a / invR), so lateral acceleration is 8 and then 15
  // whatever the radius: at a radius of 100 the speeds are about 28.3 and 38.7.
  const velmora::StateRequest requests[] = {
      car.Request(car.curve, velmora::eSenseCornering, std::sqrt(8 / invR), 0),
      car.Request(car.curve, velmora::eSenseCornering, std::sqrt(15 / invR), 0),
      car.Request(car.straight, velmora::eSenseBraking, 70, -30),
      car.Request(car.straight, velmora::eSenseAccelerating, 40, 8),
  };
  velmora::StateRow row{};
  velmora::StateRequest r = requests[0];
  velmora::Lap::CalcState(context, r, row);  // the first call sizes the thread's row view
  // Clears what the warm-up call counted, so that the per-state figures cover the timed loop
  // alone.
  context.counters = {};
  context.planar.tyreCalls = 0;
  std::size_t n = 0;
  std::size_t failed = 0;
  const std::size_t before = allocation_counter::Count();
  for (auto _ : state) {
    // A fresh copy each pass, so nothing written to r carries into the next state. The remainder
    // cycles through the four requests in turn, and the reported time is their mean.
    r = requests[n % std::size(requests)];
    if (!velmora::Lap::CalcState(context, r, row)) ++failed;
    benchmark::DoNotOptimize(row);
    ++n;
  }
  const double states = static_cast<double>(n);
  // Count() is read before the other counters are added, as their map entries may allocate.
  state.counters["allocs/state"] = static_cast<double>(allocation_counter::Count() - before) / states;
  state.counters["vertical/state"] = static_cast<double>(context.counters.verticalStates) / states;
  state.counters["planar/state"] = static_cast<double>(context.counters.planarStates) / states;
  state.counters["axle trials/state"] = static_cast<double>(context.counters.axleTrials) / states;
  state.counters["tyre calls/state"] = static_cast<double>(context.TyreCalls()) / states;
  // A total over the run, not a rate; failed states also count in n and so in the averages above.
  state.counters["failed"] = static_cast<double>(failed);
}
BENCHMARK(BM_VehicleState)->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {

// The planar balance alone, on the row of a solved cornering state.
void BM_PlanarBalance(benchmark::State& state) {
  SampleCar car;
  NoEnergy energy;
  velmora::LapContext context(car.engine.Run(), *car.event, *car.powertrain, &energy);
  const double curvature = car.event->TrackModule().SegmentInvRadius(car.curve);
  // Speed for a lateral acceleration of 12. The curvature keeps its sign, so the speed * speed *
  // curvature passed to the balance is +12 or -12 with the direction of the bend.
  const double speed = std::sqrt(12 / std::fabs(curvature));
  velmora::StateRequest r = car.Request(car.curve, velmora::eSenseCornering, speed, 0);
  velmora::StateRow solved{};
  if (!velmora::Lap::CalcState(context, r, solved)) state.SkipWithError("no cornering state");
  velmora::AxleGripTable capacity;
  velmora::CornerGripTable available;
  velmora::PlanarTables tables;
  int64_t trials = 0;
  std::size_t n = 0;
  const std::size_t before = allocation_counter::Count();
  for (auto _ : state) {
    // Each balance starts from the same solved row rather than from the previous result; the copy
    // is part of the time measured.
    velmora::StateRow row = solved;
    velmora::MCarXY::CalcPlanarState(context.planar, r, row, speed * speed * curvature, 0, 0, curvature, 0,
                                     velmora::PositionValues{}, velmora::PositionValues{}, capacity, available,
                                     &tables);
    // Summed after every pass, because the same tables object is handed to each balance.
    trials += tables.trials;
    benchmark::DoNotOptimize(row);
    ++n;
  }
  state.counters["allocs/balance"] = static_cast<double>(allocation_counter::Count() - before) / static_cast<double>(n);
  state.counters["axle trials/balance"] = static_cast<double>(trials) / static_cast<double>(n);
}
BENCHMARK(BM_PlanarBalance)->Unit(benchmark::kMicrosecond);

}  // namespace
