// One lap run: the run's models made on the current event and the lap driver's steps wired to them.
#include <memory>

#include "event/SimEvent.h"
#include "external/RunEnvironment.h"
#include "powertrain/Energy.h"
#include "solver/LapEnergyLink.h"
#include "solver/LapSegment.h"
#include "solver/LapSolver.h"
#include "solver/MCarZ.h"
#include "solver/MEnergy.h"
#include "solver/MPowertrain.h"

namespace velmora::Lap {

LapSteps MakeLapSteps(LapSolver& solver, LapContext& context, MEnergy* energy) {
  LapSteps steps;
  // The event's data stay as they are while the lap runs: a state's balances may share their powertrain state.
  steps.preparePowertrain = [&context] {
    context.powertrain.InitPowertrain();
    context.powertrain.KeepTrialStates(true);
  };
  if (energy != nullptr) {
    steps.prepareEnergy = [energy] { energy->InitEnergyManagement(); };
    steps.prepareFlyingStart = [energy](int32_t start, LapResultsTable& results) {
      energy->PrepareLapStart(-1, start, results);
    };
    steps.reportLowStateOfCharge = [energy](LapResultsTable& results) { energy->ReportLowStateOfCharge(results); };
  }
  steps.prepareStruts = [&context] {
    MCarZ::PrepareVirtualStruts(context.event);
    context.Refresh();  // the vertical and planar contexts see the struts just built
  };
  steps.segmentAccelerate = [&solver](int32_t segment, LapResultsTable& results) {
    return solver.SegmentAccelerate(segment, results);
  };
  steps.segmentCorner = [&solver](int32_t segment, int32_t gear, double cap, LapResultsTable& results) {
    // The lap's first search: no row solved yet to take the downforce from.
    const CornerGuess estimate = solver.CornerEstimate(segment, results, 0);
    solver.SegmentCorner(segment, gear, cap, results, estimate.speed, estimate.spread);
  };
  steps.roadCourse = [&solver](LapResultsTable& results, int32_t start) { solver.DoLapRoadCourse(results, start); };
  steps.speedway = [&solver](LapResultsTable& results, int32_t start, int32_t pass) {
    solver.DoLapSpeedway(results, start, pass);
  };
  return steps;
}

void RunLap(RunEnvironment& engine, SimEvent& event, LapResultsTable& results, const LapResultsTable& reference) {
  MPowertrain powertrain(engine, event);
  std::unique_ptr<MEnergy> energy;
  if (event.EnergyModule().IsInUse()) {
    energy = std::make_unique<MEnergy>(engine, event);
    energy->AttachPowertrain(powertrain);
  }
  LapContext context(engine, event, powertrain);
  std::unique_ptr<MEnergyLapLink> link;
  if (energy != nullptr) {
    link = std::make_unique<MEnergyLapLink>(*energy, context);
    context.energy = link.get();
  }
  LapSolver solver(context, energy.get());
  try {
    DoLapMain(engine, event, MakeLapSteps(solver, context, energy.get()), results, reference);
  } catch (...) {
    // A pass that finished a lap (the speedway warm-up lap) has marked the results good: a run that then
    // fails has none.
    engine.SetDataGood(false);
    throw;
  }
}

}  // namespace velmora::Lap
