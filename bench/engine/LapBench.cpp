// Speed of a whole lap: the sample single-seater (with its energy system) on the 5 km test circuit, on its own road
// course and on a 5.3 km Grand Prix course of 528 arcs with tightening and opening corners, a flying lap from the
// empty table to the post-processed results, at 5 m, 1 m and 0.25 m segments and at 1,000 to 20,000 segments.
// Reports the lap time, the time per segment, the states (CalcState calls) and cornering trials per segment, the
// planar balances per state (all, and by kind of state with the states of each kind per segment), the vertical
// states' equilibrium steps per state and the states left unsettled at the last balance, the rows a braking back wrote as
// repeats, the braking rows it wrote from a cornering search's trial states, and where the states went that the
// finished lap does not hold (rows written over, the braking rows met by the forward curve, refusals); the cost of a
// lap should grow linearly with its segments. It also splits the
// lap's own CPU time between the solving (the cornering search at the start and the road-course pass) and the rest
// of the lap (the models made, the results table shaped, the track channels, the energy and strut preparations, the
// post-processing), counts the page faults of the lap (fresh memory first written: with one iteration a benchmark is
// a lap in a new process, as a lap run from the command line is) and the memory it made resident (all of which the
// system zeroed first), and gives the mean segment length, which on a course of many short arcs is below the
// spacing asked for.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "EventFiles.h"
#include "TestEngine.h"
#include "event/SimEvent.h"
#include "powertrain/Energy.h"
#include "solver/LapDriver.h"
#include "solver/LapEnergyLink.h"
#include "solver/LapSolver.h"
#include "solver/MEnergy.h"
#include "solver/MPowertrain.h"
#include "track/Track.h"
#include "utilities/CLog.h"

namespace {

enum class Course { kStadium, kSample, kGrandPrix };

/// CPU time of the calling thread [ms].
double ThreadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

/// Page faults of the calling thread so far (minor and major).
int64_t ThreadPageFaults() {
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  return static_cast<int64_t>(usage.ru_minflt) + static_cast<int64_t>(usage.ru_majflt);
}

/// The process's resident memory [bytes] (what the system has backed, zeroed first when it was fresh).
int64_t ResidentBytes() {
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return static_cast<int64_t>(resident) * static_cast<int64_t>(sysconf(_SC_PAGESIZE));
}

/// The run log's folder, made once and removed with what the laps wrote in it when the process ends.
struct LogFolder {
  std::string path;
  LogFolder() {
    char name[] = "/tmp/velmora-lap-bench-XXXXXX";
    const char* made = mkdtemp(name);
    path = made != nullptr ? made : "";
  }
  ~LogFolder() {
    std::error_code ignored;
    if (!path.empty()) std::filesystem::remove_all(path, ignored);
  }
};

/// The sample event on the 5 km test circuit, on its own 4.6 km circuit or on the Grand Prix course, cut
/// into `segments`, the current event of the engine state given.
std::shared_ptr<velmora::SimEvent> OpenSample(testing_support::TestEngine& engine, int32_t segments, Course course) {
  engine.SetRunMode(4);
  auto event = std::make_shared<velmora::SimEvent>(engine);
  std::string status;
  if (!event->DataReadAll(std::string(VELMORA_SAMPLES_DIR) + "/single-seater/sample.evt", status)) {
    std::fprintf(stderr, "The sample event cannot be opened: %s\n", status.c_str());
    std::abort();
  }
  if (course == Course::kStadium)
    testing_support::event_files::BuildCircuit(event->TrackModule(), segments);
  else if (course == Course::kGrandPrix)
    testing_support::event_files::BuildGrandPrixCircuit(event->TrackModule(), segments);
  else
    event->TrackModule().SetResolution(segments);
  event->Refresh();
  event->TrackModule().Refresh();
  event->SetRPLapType(velmora::eLapRoadCourseFlying);
  engine.SetCurrentEvent(event);
  event->BecameCurrent();
  // The driver writes to the run log, as in a run (diagnostics off).
  static const LogFolder folder;
  bku::CLog& log = engine.RunLog();
  log.Initialise((folder.path.empty() ? std::string("/tmp") : folder.path) + "/log.txt", 50000, false, false,
                 platform::Variant("bench"));
  log.StartLogging();
  return event;
}

void RunLaps(benchmark::State& state, Course course, int32_t segmentsAimed) {
  testing_support::TestEngine engine;  // the laps' own engine state
  auto event = OpenSample(engine, segmentsAimed, course);
  const int32_t n = event->TrackModule().SegmentCount();
  velmora::LapResultsTable results, reference;
  int64_t states = 0, balances = 0, unsettled = 0, trials = 0, laps = 0;
  int64_t apexStates = 0, ownApexStates = 0, ownApexSearches = 0;
  int64_t cornerTrialStates = 0, cornerTrialBalances = 0, cornerBrakingStates = 0, cornerAwayStates = 0;
  int64_t searchesFromCap = 0, keptTrials = 0, limitsTaken = 0;
  int64_t brakingTests = 0, awayTests = 0, awayRefusals = 0;
  int64_t bleedSearches = 0, bleedsRefused = 0, bleedStates = 0, arcBrakingStates = 0;
  int64_t accelStates = 0, accelBalances = 0;
  int64_t brakingBalanced = 0, brakingBalances = 0, heldBalanced = 0, heldBalances = 0, corneringBalanced = 0,
          corneringBalances = 0, verticalStates = 0, verticalSteps = 0;
  int64_t forwardStates = 0, brakingStates = 0, entryStates = 0, brakingSettles = 0, repeatedRows = 0;
  int64_t heldSearches = 0, heldStates = 0, heldGuessed = 0;
  velmora::Lap::LapSolver::PassStateCounts spent;  // where the pass's states went, summed over the laps
  int64_t pageFaults = 0, reusedTrials = 0, residentGrowth = 0;
  int64_t keptBalances = 0, axleTrials = 0;
  double lapMs = 0.0, solveMs = 0.0;
  for (auto _ : state) {
    const int64_t residentBefore = ResidentBytes();  // read outside the lap's time
    const double lapStart = ThreadCpuMs();
    const int64_t faultsBefore = ThreadPageFaults();
    velmora::MPowertrain powertrain(engine.Run(), *event);
    velmora::MEnergy energy(engine.Run(), *event);
    energy.AttachPowertrain(powertrain);
    velmora::LapContext context(engine.Run(), *event, powertrain);
    velmora::MEnergyLapLink link(energy, context);
    context.energy = &link;
    velmora::Lap::LapSolver solver(context, &energy);
    velmora::Lap::LapSteps steps = velmora::Lap::MakeLapSteps(solver, context, &energy);
    // The solving steps of a flying road-course lap, timed where the driver calls them (once a lap each).
    steps.segmentCorner = [&solveMs, corner = std::move(steps.segmentCorner)](
                              int32_t segment, int32_t gear, double cap, velmora::LapResultsTable& table) {
      const double start = ThreadCpuMs();
      corner(segment, gear, cap, table);
      solveMs += ThreadCpuMs() - start;
    };
    steps.roadCourse = [&solveMs, pass = std::move(steps.roadCourse)](velmora::LapResultsTable& table, int32_t start) {
      const double begin = ThreadCpuMs();
      pass(table, start);
      solveMs += ThreadCpuMs() - begin;
    };
    velmora::Lap::DoLapMain(engine.Run(), *event, steps, results, reference);
    lapMs += ThreadCpuMs() - lapStart;
    pageFaults += ThreadPageFaults() - faultsBefore;
    residentGrowth = std::max(residentGrowth, ResidentBytes() - residentBefore);
    states += context.counters.states;
    balances += context.counters.planarStates;
    keptBalances += context.counters.keptBalances;
    axleTrials += context.counters.axleTrials;
    unsettled += context.counters.unsettledStates;
    trials += solver.CorneringTrials();
    apexStates += solver.CornerSearches().apexStates;
    ownApexStates += solver.CornerSearches().ownApexStates;
    ownApexSearches += solver.CornerSearches().ownApexSearches;
    cornerTrialStates += solver.CornerSearches().trialStates;
    cornerTrialBalances += solver.CornerSearches().trialBalances;
    cornerBrakingStates += solver.CornerSearches().brakingTestStates;
    cornerAwayStates += solver.CornerSearches().awayTestStates;
    searchesFromCap += solver.CornerSearches().searchesFromCap;
    brakingTests += solver.CornerSearches().brakingTests;
    awayTests += solver.CornerSearches().awayTests;
    awayRefusals += solver.CornerSearches().awayRefusals;
    bleedSearches += solver.CornerSearches().bleedSearches;
    bleedsRefused += solver.CornerSearches().bleedsRefused;
    bleedStates += solver.CornerSearches().bleedStates;
    arcBrakingStates += solver.CornerSearches().arcBrakingStates;
    keptTrials += solver.CornerSearches().keptTrials;
    limitsTaken += solver.CornerSearches().ownApexLimitsTaken;
    forwardStates += solver.PassStates().forwardStates;
    accelStates += context.counters.accelStates;
    accelBalances += context.counters.accelBalances;
    brakingBalanced += context.counters.brakingBalancedStates;
    brakingBalances += context.counters.brakingBalances;
    heldBalanced += context.counters.heldBalancedStates;
    heldBalances += context.counters.heldBalances;
    corneringBalanced += context.counters.corneringBalancedStates;
    corneringBalances += context.counters.corneringBalances;
    verticalStates += context.counters.verticalStates;
    verticalSteps += context.counters.verticalSteps;
    brakingStates += solver.PassStates().brakingStates;
    repeatedRows += solver.PassStates().repeatedRows;
    spent.forwardOverwritten += solver.PassStates().forwardOverwritten;
    spent.brakingOverwritten += solver.PassStates().brakingOverwritten;
    spent.apexOverwritten += solver.PassStates().apexOverwritten;
    spent.meetingStates += solver.PassStates().meetingStates;
    spent.forwardRefused += solver.PassStates().forwardRefused;
    spent.brakingRefused += solver.PassStates().brakingRefused;
    entryStates += context.counters.entryStates;
    brakingSettles += context.counters.brakingSettles;
    heldSearches += context.counters.heldBrakingSearches;
    heldStates += context.counters.heldBrakingStates;
    heldGuessed += context.counters.heldBrakingGuessed;
    reusedTrials += solver.ReusedTrialStates();
    ++laps;
  }
  const double segments = static_cast<double>(n) * static_cast<double>(laps);
  state.counters["segments"] = n;
  state.counters["segment_m"] = event->TrackModule().TrackLength() / static_cast<double>(n);  // the mean [m]
  state.counters["lap_time_s"] = results(velmora::ch::QTIS, n);
  state.counters["states_per_segment"] = static_cast<double>(states) / segments;
  // The planar balances a state solves (the tyre yaw-moment iteration's).
  state.counters["balances_per_state"] = states > 0 ? static_cast<double>(balances) / static_cast<double>(states) : 0.0;
  const auto perState = [](int64_t balances, int64_t balanced) {
    return balanced > 0 ? static_cast<double>(balances) / static_cast<double>(balanced) : 0.0;
  };
  // The accelerating states' own (the forward rows' and their acceleration searches').
  state.counters["accelerating_balances_per_state"] = perState(accelBalances, accelStates);
  // The braking states' braked as hard as their grip allows, the held braking states' (those that hold their
  // deceleration: the held searches', the start-speed checks') and the cornering states', each over the states of
  // its kind whose balances were made: a coarse lap holds more of the dearer kinds, and each kind's own cost
  // shows apart from that mix.
  state.counters["braking_balances_per_state"] = perState(brakingBalances, brakingBalanced);
  state.counters["held_balances_per_state"] = perState(heldBalances, heldBalanced);
  state.counters["cornering_balances_per_state"] = perState(corneringBalances, corneringBalanced);
  state.counters["balanced_states_per_segment"] =
      static_cast<double>(accelStates + brakingBalanced + heldBalanced + corneringBalanced) / segments;
  state.counters["accelerating_states_per_segment"] = static_cast<double>(accelStates) / segments;
  state.counters["braking_balanced_states_per_segment"] = static_cast<double>(brakingBalanced) / segments;
  state.counters["held_balanced_states_per_segment"] = static_cast<double>(heldBalanced) / segments;
  state.counters["cornering_balanced_states_per_segment"] = static_cast<double>(corneringBalanced) / segments;
  // The vertical states' equilibrium steps from their seed's attitude (a state seeded far from its own attitude
  // takes more).
  state.counters["vertical_steps_per_state"] = perState(verticalSteps, verticalStates);
  // Of those, the ones made from the balance before without searching (its axle searches' ends held at the new
  // demand), and the axle trials of the searched ones.
  state.counters["kept_balances_per_state"] =
      states > 0 ? static_cast<double>(keptBalances) / static_cast<double>(states) : 0.0;
  state.counters["axle_trials_per_searched_balance"] =
      balances > keptBalances ? static_cast<double>(axleTrials) / static_cast<double>(balances - keptBalances) : 0.0;
  // The states a lap leaves at the iteration's last balance without settling.
  state.counters["unsettled_states"] = static_cast<double>(unsettled) / static_cast<double>(laps);
  state.counters["corner_trials_per_segment"] = static_cast<double>(trials) / segments;
  // The cornering searches' share of the states: at the corners' apexes and at the segments of a braking
  // back that became apexes of their own (with how many of those a lap makes).
  state.counters["apex_states_per_segment"] = static_cast<double>(apexStates) / segments;
  state.counters["own_apex_states_per_segment"] = static_cast<double>(ownApexStates) / segments;
  state.counters["own_apexes"] = static_cast<double>(ownApexSearches) / static_cast<double>(laps);
  // The apexes of their own, a lap, that took the limit the apex of their own above them on their run found.
  state.counters["own_apex_limits_taken"] = static_cast<double>(limitsTaken) / static_cast<double>(laps);
  // What every cornering search of the lap spent its states on (a fixed cost of each corner, shared by more
  // segments the finer the lap): the trials' own states with their planar balances per state, the braking
  // into the trial rows and the accelerating away from them, and the searches a lap runs from the cap down.
  state.counters["corner_trial_states_per_segment"] = static_cast<double>(cornerTrialStates) / segments;
  state.counters["corner_trial_balances_per_state"] =
      cornerTrialStates > 0 ? static_cast<double>(cornerTrialBalances) / static_cast<double>(cornerTrialStates) : 0.0;
  state.counters["corner_braking_test_states_per_segment"] = static_cast<double>(cornerBrakingStates) / segments;
  state.counters["corner_away_test_states_per_segment"] = static_cast<double>(cornerAwayStates) / segments;
  // The braking tests tried into trial rows, and the away tests with those that refused, a lap.
  state.counters["corner_braking_tests"] = static_cast<double>(brakingTests) / static_cast<double>(laps);
  state.counters["corner_away_tests"] = static_cast<double>(awayTests) / static_cast<double>(laps);
  state.counters["corner_away_refusals"] = static_cast<double>(awayRefusals) / static_cast<double>(laps);
  // The searches above the speed held for the speeds the car bleeds down to, a lap, with those that found none,
  // their states (trials and tests), and the braking back through the arc behind their slowing trial rows.
  state.counters["corner_bleed_searches"] = static_cast<double>(bleedSearches) / static_cast<double>(laps);
  state.counters["corner_bleeds_refused"] = static_cast<double>(bleedsRefused) / static_cast<double>(laps);
  state.counters["corner_bleed_states_per_segment"] = static_cast<double>(bleedStates) / segments;
  state.counters["corner_arc_braking_states_per_segment"] = static_cast<double>(arcBrakingStates) / segments;
  state.counters["corner_searches_from_cap"] = static_cast<double>(searchesFromCap) / static_cast<double>(laps);
  state.counters["corner_kept_trials"] = static_cast<double>(keptTrials) / static_cast<double>(laps);
  // The passes' own share: the segments solved forward, and braked back (the checks of the braking rows'
  // start speeds, made there and in the cornering searches' braking tests, also on their own).
  state.counters["forward_states_per_segment"] = static_cast<double>(forwardStates) / segments;
  state.counters["braking_states_per_segment"] = static_cast<double>(brakingStates) / segments;
  state.counters["entry_states_per_segment"] = static_cast<double>(entryStates) / segments;
  // The braking rows' re-evaluations at the deceleration their state braked with (in the braking back and the
  // cornering searches' braking tests).
  state.counters["braking_settles_per_segment"] = static_cast<double>(brakingSettles) / segments;
  // The braking rows refused braking as hard as their grip allows and searched with states that hold their
  // deceleration instead (in the braking back and the cornering searches' braking tests), a lap, and their states.
  state.counters["held_braking_searches"] = static_cast<double>(heldSearches) / static_cast<double>(laps);
  state.counters["held_braking_states_per_segment"] = static_cast<double>(heldStates) / segments;
  // Those of them that started from the limit a row a few rows away found.
  state.counters["held_braking_guessed"] = static_cast<double>(heldGuessed) / static_cast<double>(laps);
  // Where the pass's states went that the finished lap does not hold: forward rows braked over or cornered,
  // braking rows solved again forward, apex rows (a corner's or of their own) solved again, the braking rows
  // where the braking met the forward curve (their forward state kept), and the solves refused.
  state.counters["forward_overwritten_per_segment"] = static_cast<double>(spent.forwardOverwritten) / segments;
  state.counters["braking_overwritten_per_segment"] = static_cast<double>(spent.brakingOverwritten) / segments;
  state.counters["apex_overwritten_per_segment"] = static_cast<double>(spent.apexOverwritten) / segments;
  state.counters["meeting_states_per_segment"] = static_cast<double>(spent.meetingStates) / segments;
  state.counters["forward_refused_per_segment"] = static_cast<double>(spent.forwardRefused) / segments;
  state.counters["braking_refused_per_segment"] = static_cast<double>(spent.brakingRefused) / segments;
  // Where the lap's CPU time goes: the solving, and the rest of the lap; with the page faults of a lap.
  state.counters["solve_ms"] = solveMs / static_cast<double>(laps);
  state.counters["other_ms"] = (lapMs - solveMs) / static_cast<double>(laps);
  state.counters["page_faults"] = static_cast<double>(pageFaults) / static_cast<double>(laps);
  // The memory the lap made resident (fresh memory the system zeroed for it), the largest of the laps [MiB].
  state.counters["resident_growth_mib"] = static_cast<double>(residentGrowth) / (1024.0 * 1024.0);
  // The rows a braking back wrote as repeats of the rows above them rather than solving them.
  state.counters["repeated_rows_per_segment"] = static_cast<double>(repeatedRows) / segments;
  // The braking rows written from the state a cornering search's braking test solved there, a lap.
  state.counters["reused_trial_states"] = static_cast<double>(reusedTrials) / static_cast<double>(laps);
  // The braking backs that went on from near the foot of a long run of apexes of their own, a lap.
  state.counters["time_per_segment"] =
      benchmark::Counter(segments, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

/// Segments for a spacing given in centimetres.
int32_t Segments(const benchmark::State& state, double length) {
  return static_cast<int32_t>(length / (static_cast<double>(state.range(0)) / 100.0));
}

/// The 5 km stadium of the test support (two straights, two 200 m half circles): mostly flat out.
void BM_CircuitLap(benchmark::State& state) { RunLaps(state, Course::kStadium, Segments(state, 5000)); }
/// The sample's own road course (twelve corners from 17 to 250 m radius, braking zones, boost).
void BM_SampleLap(benchmark::State& state) { RunLaps(state, Course::kSample, Segments(state, 4612.5)); }
/// The Grand Prix course (528 arcs, 5.3 km).
void BM_GrandPrixLap(benchmark::State& state) { RunLaps(state, Course::kGrandPrix, Segments(state, 5300)); }
/// The sample's road course and the Grand Prix course at a number of segments: the lap time converges and
/// the time per segment stays flat.
void BM_SampleLapSegments(benchmark::State& state) {
  RunLaps(state, Course::kSample, static_cast<int32_t>(state.range(0)));
}
void BM_GrandPrixLapSegments(benchmark::State& state) {
  RunLaps(state, Course::kGrandPrix, static_cast<int32_t>(state.range(0)));
}

}  // namespace

// Segment spacing in centimetres.
BENCHMARK(BM_CircuitLap)->Arg(500)->Arg(100)->Arg(25)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SampleLap)->Arg(500)->Arg(100)->Arg(25)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_GrandPrixLap)->Arg(500)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(1);
// Segments.
BENCHMARK(BM_SampleLapSegments)->Arg(1000)->Arg(2000)->Arg(5000)->Arg(10000)->Arg(20000)
    ->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_GrandPrixLapSegments)->Arg(1000)->Arg(2000)->Arg(5000)->Arg(10000)->Arg(20000)
    ->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
