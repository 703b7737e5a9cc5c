// The sample single-seater (with its energy system) driven round the courses a race engineer tries a lap solver
// on: its own road course, the Grand Prix course of 528 arcs and the courses made from a seed, a flying lap at a
// number of segments, with what the lap gave (closed or the error it raised, the lap time, its cost). The run's
// models are kept after the lap, so that the solver's own entry points can be called on the lap's table.
// Header-only, for the tests and the benchmarks.
#pragma once

#include <time.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "EventFiles.h"
#include "GeneratedCircuits.h"
#include "event/SimEvent.h"
#include "TestEngine.h"
#include "foundation/ChannelIndex.h"
#include "platform/Error.h"
#include "powertrain/Energy.h"
#include "solver/LapDriver.h"
#include "solver/LapEnergyLink.h"
#include "solver/LapSolver.h"
#include "solver/MEnergy.h"
#include "solver/MPowertrain.h"
#include "track/Track.h"
#include "utilities/CLog.h"

namespace testing_support::lap_courses {

/// One course of the harness.
struct Course {
  enum class Kind { kSample, kGrandPrix, kGenerated };
  Kind kind = Kind::kSample;
  int32_t seed = 0;  ///< the generated course's seed
  std::string Name() const {
    switch (kind) {
      case Kind::kSample: return "sample";
      case Kind::kGrandPrix: return "grand_prix";
      case Kind::kGenerated: return "seed_" + std::to_string(seed);
    }
    return "";
  }
};

/// A course by its name (in test names and messages).
inline void PrintTo(const Course& course, std::ostream* os) { *os << course.Name(); }

/// The sample's road course, the Grand Prix course and the generated courses, in that order.
inline std::vector<Course> AllCourses() {
  std::vector<Course> courses{{Course::Kind::kSample, 0}, {Course::Kind::kGrandPrix, 0}};
  for (int32_t seed = 1; seed <= generated_circuits::kCourseCount; ++seed)
    courses.push_back({Course::Kind::kGenerated, seed});
  return courses;
}

/// The resolutions of the sweep: 1,000 to 10,000 in steps of 100, and 20,000.
inline std::vector<int32_t> SweepResolutions() {
  std::vector<int32_t> r;
  for (int32_t n = 1000; n <= 10000; n += 100) r.push_back(n);
  r.push_back(20000);
  return r;
}

/// CPU time of the calling thread [ms].
inline double ThreadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

/// Whether a lap is one drive: where each row's segment starts and ends it is at the speed the rows beside it
/// have there, and a row where the braking met the forward curve brakes no harder than the car can. A lap that steps
/// in speed between two rows, or brakes from a straight's speed to a corner's in one segment, is timed over a drive
/// no car makes.
struct LapContinuity {
  double jump = 0;          ///< the largest step in speed between two rows [m/s]
  int32_t jumpAt = 0;       ///< the row before it
  double meetingBraking = 0;  ///< the hardest braking a meeting row asks [m/s²]
  int32_t meetingAt = 0;
  double meetingEntry = 0;  ///< that meeting row's speeds at its ends [m/s]
  double meetingExit = 0;
  double hardestBraking = 0;  ///< the hardest braking of the lap's braking rows [m/s²]
  double overBraking = 0;   ///< the most a meeting row asks beyond the braking row's after it [m/s²]
  int32_t overBrakingAt = 0;
  /// Whether the lap is one drive: no step above two cornering speed tolerances of the event (the rows on each
  /// side within one of their own limits), no meeting row braking half as hard again as the lap's hardest braking
  /// row. The car brakes harder the faster it goes (its downforce), and a meeting row is often faster than the
  /// braking rows beside it, by up to a third harder on the courses here at 1,000 segments, whose braking rows
  /// average their segments; a braking zone left out asks two to thirty times as much.
  bool OneDrive(const velmora::SimEvent& event) const {
    return jump <= 2 * event.SSSCIterationTolerance() && meetingBraking <= kMeetingBrakingShare * hardestBraking;
  }
  static constexpr double kMeetingBrakingShare = 1.5;
};

/// The sense of a row (1 accelerating, 2 braking, 3 cornering).
inline int32_t RowSense(const velmora::LapResultsTable& t, int32_t s) {
  return static_cast<int32_t>(std::lround(t(velmora::ch::QSEN, s)));
}
/// The speed [m/s] at the start and at the end of a row's segment: a braking row holds the speed at its start, the
/// others at their end, each row its own acceleration and time.
inline double RowStartSpeed(const velmora::LapResultsTable& t, int32_t s) {
  namespace ch = velmora::ch;
  return RowSense(t, s) == velmora::eSenseBraking ? t(ch::SP, s) : t(ch::SP, s) - t(ch::AX, s) * t(ch::QTI, s);
}
inline double RowEndSpeed(const velmora::LapResultsTable& t, int32_t s) {
  namespace ch = velmora::ch;
  return RowSense(t, s) == velmora::eSenseBraking ? t(ch::SP, s) + t(ch::AX, s) * t(ch::QTI, s) : t(ch::SP, s);
}
/// The lap time [s] that the cornering speed tolerance [m/s] stands for on a lap: the time each row would gain or
/// lose were its speed one tolerance off (the sum over the rows of their time times the tolerance over their speed).
inline double LapTimeTolerance(const velmora::LapResultsTable& t, int32_t segments, double speedTolerance) {
  double sum = 0;
  for (int32_t s = 1; s <= segments; ++s) {
    const double start = RowStartSpeed(t, s), end = RowEndSpeed(t, s);
    const double v = std::sqrt(0.5 * (start * start + end * end));
    if (v > 0) sum += t(velmora::ch::QTI, s) * speedTolerance / v;
  }
  return sum;
}

/// The continuity of a lap on the track. A meeting row (accelerating, between an accelerating or cornering row and
/// a braking or cornering one) keeps its forward state's speed and acceleration and is timed from the rows beside
/// it: its ends are those rows' speeds, and braking from the one to the other over its length asks at least
/// (entry² - exit²) / (2 length). The braking row after it should take all of that (it is timed at that row's
/// rate); what it asks beyond is kept apart, a smaller fault than braking beyond the car.
inline LapContinuity Continuity(const velmora::Track& track, const velmora::LapResultsTable& t) {
  using velmora::eSenseAccelerating;
  using velmora::eSenseBraking;
  using velmora::eSenseCornering;
  LapContinuity out;
  const int32_t n = track.SegmentCount();
  const auto meeting = [&](int32_t s) {
    const int32_t before = RowSense(t, track.PreviousSegment(s)), after = RowSense(t, track.NextSegment(s));
    return RowSense(t, s) == eSenseAccelerating && (before == eSenseAccelerating || before == eSenseCornering) &&
           (after == eSenseBraking || after == eSenseCornering);
  };
  for (int32_t s = 1; s <= n; ++s)
    if (RowSense(t, s) == eSenseBraking) out.hardestBraking = std::max(out.hardestBraking, -t(velmora::ch::AX, s));
  for (int32_t s = 1; s <= n; ++s) {
    const int32_t next = track.NextSegment(s);
    if (meeting(s)) {
      const double entry = RowEndSpeed(t, track.PreviousSegment(s)), exit = RowStartSpeed(t, next);
      const double braking = (entry * entry - exit * exit) / (2 * track.SegmentLength(s));
      if (braking > out.meetingBraking) {
        out.meetingBraking = braking;
        out.meetingAt = s;
        out.meetingEntry = entry;
        out.meetingExit = exit;
      }
      const double after = RowSense(t, next) == eSenseBraking ? -t(velmora::ch::AX, next) : 0.0;
      if (braking - after > out.overBraking) {
        out.overBraking = braking - after;
        out.overBrakingAt = s;
      }
      continue;
    }
    if (meeting(next)) continue;
    const double jump = std::fabs(RowEndSpeed(t, s) - RowStartSpeed(t, next));
    if (jump > out.jump) {
      out.jump = jump;
      out.jumpAt = s;
    }
  }
  return out;
}

/// What one lap gave.
struct LapOutcome {
  int32_t resolution = 0;  ///< the resolution asked for
  int32_t segments = 0;    ///< the segments the track was cut into
  bool closed = false;     ///< the lap solved (it raised nothing)
  int32_t error = 0;       ///< what it raised, where it did not
  std::string text;
  double lapTime = 0;  ///< [s], where it closed
  double cpuMs = 0;    ///< the lap's CPU time [ms]
  int64_t states = 0;  ///< vehicle states evaluated
  LapContinuity continuity;  ///< where it closed
};

/// The run's models of one lap on an event (as a lap run makes them, taking the shortcuts given), kept after the
/// lap.
class LapModels {
public:
  LapModels(testing_support::TestEngine& engine, velmora::SimEvent& event, const velmora::LapShortcuts& shortcuts = {})
      : engine_(engine), event_(event), powertrain_(engine.Run(), event) {
    if (event.EnergyModule().IsInUse()) {
      energy_ = std::make_unique<velmora::MEnergy>(engine.Run(), event);
      energy_->AttachPowertrain(powertrain_);
    }
    context_ = std::make_unique<velmora::LapContext>(engine.Run(), event, powertrain_, nullptr, shortcuts);
    if (energy_ != nullptr) {
      link_ = std::make_unique<velmora::MEnergyLapLink>(*energy_, *context_);
      context_->energy = link_.get();
    }
    solver_ = std::make_unique<velmora::Lap::LapSolver>(*context_, energy_.get());
  }
  LapModels(const LapModels&) = delete;
  LapModels& operator=(const LapModels&) = delete;

  /// A flying lap into `results`; what it raised (number 0 when nothing).
  platform::Error Run(velmora::LapResultsTable& results) {
    const velmora::LapResultsTable reference;
    try {
      velmora::Lap::DoLapMain(engine_.Run(), event_, velmora::Lap::MakeLapSteps(*solver_, *context_, energy_.get()),
                              results, reference);
    } catch (...) {
      engine_.SetDataGood(false);
      return platform::CurrentError();
    }
    return platform::Error(0, "", "");
  }

  velmora::MPowertrain& Powertrain() { return powertrain_; }
  velmora::MEnergy* Energy() { return energy_.get(); }
  velmora::LapContext& Context() { return *context_; }
  velmora::Lap::LapSolver& Solver() { return *solver_; }

private:
  testing_support::TestEngine& engine_;
  velmora::SimEvent& event_;
  velmora::MPowertrain powertrain_;
  std::unique_ptr<velmora::MEnergy> energy_;
  std::unique_ptr<velmora::LapContext> context_;
  std::unique_ptr<velmora::MEnergyLapLink> link_;
  std::unique_ptr<velmora::Lap::LapSolver> solver_;
};

/// The sample event opened once, its run log in a folder of its own (removed with it), laid on any course of
/// the harness at any resolution and driven round it.
class SampleLaps {
public:
  SampleLaps() {
    char name[] = "/tmp/velmora-lap-courses-XXXXXX";
    const char* made = mkdtemp(name);
    if (made == nullptr) throw std::runtime_error("no folder for the run log");
    folder_ = made;
    engine_.SetRunMode(4);
    event_ = std::make_shared<velmora::SimEvent>(engine_);
    std::string status;
    if (!event_->DataReadAll(std::string(VELMORA_SAMPLES_DIR) + "/single-seater/sample.evt", status))
      throw std::runtime_error("the sample event cannot be opened: " + status);
    event_->Refresh();
    sampleTable_ = event_->TrackModule().ElementDataTable();
    engine_.SetCurrentEvent(event_);
    bku::CLog& log = engine_.RunLog();
    log.Initialise(folder_ + "/log.txt", 50000, false, false, platform::Variant("laps"));
    log.StartLogging();
  }
  ~SampleLaps() {
    engine_.RunLog().StopLogging();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  SampleLaps(const SampleLaps&) = delete;
  SampleLaps& operator=(const SampleLaps&) = delete;

  testing_support::TestEngine& Engine() { return engine_; }
  velmora::SimEvent& Event() { return *event_; }
  const velmora::Track& Track() const { return event_->TrackModule(); }

  /// Lays the course, cut into about `segments` segments, as the event's track (refreshed, current).
  void Lay(const Course& course, int32_t segments) {
    velmora::Track& track = event_->TrackModule();
    switch (course.kind) {
      case Course::Kind::kSample:
        track.SetElementDataTable(sampleTable_);
        track.SetResolution(segments);
        break;
      case Course::Kind::kGrandPrix: event_files::BuildGrandPrixCircuit(track, segments); break;
      case Course::Kind::kGenerated: generated_circuits::BuildGeneratedCircuit(track, course.seed, segments); break;
    }
    Relay();
  }
  /// Lays a course of the element table given (see event_files::CourseElementTable), cut into `segments`.
  void Lay(const platform::DoubleArray& table, int32_t segments) {
    velmora::Track& track = event_->TrackModule();
    track.SetElementDataTable(table);
    track.SetResolution(segments);
    Relay();
  }
  /// The event refreshed after one of its modules changed, the track as it is laid.
  void Relay() {
    event_->Refresh();
    event_->TrackModule().Refresh();
    event_->SetRPLapType(velmora::eLapRoadCourseFlying);
    event_->BecameCurrent();
  }

  /// A flying lap on the track as it is laid, into `results`, with fresh models taking the shortcuts given (kept
  /// in `models` when given).
  LapOutcome Drive(velmora::LapResultsTable& results, std::unique_ptr<LapModels>* models = nullptr,
                   const velmora::LapShortcuts& shortcuts = {}) {
    LapOutcome out;
    out.resolution = event_->TrackModule().Resolution();
    out.segments = event_->TrackModule().SegmentCount();
    const double start = ThreadCpuMs();
    auto own = std::make_unique<LapModels>(engine_, *event_, shortcuts);
    const platform::Error raised = own->Run(results);
    out.cpuMs = ThreadCpuMs() - start;
    out.states = own->Context().counters.states;
    out.error = raised.Number();
    out.text = raised.Description();
    out.closed = out.error == 0;
    if (out.closed) {
      out.lapTime = results(velmora::ch::QTIS, out.segments);
      out.continuity = Continuity(event_->TrackModule(), results);
    }
    if (models != nullptr) *models = std::move(own);
    return out;
  }
  /// A flying lap of the course at the resolution.
  LapOutcome Drive(const Course& course, int32_t segments) {
    Lay(course, segments);
    velmora::LapResultsTable results;
    return Drive(results);
  }

private:
  testing_support::TestEngine engine_;  // declared first so that it outlives the event
  std::shared_ptr<velmora::SimEvent> event_;
  platform::DoubleArray sampleTable_;
  std::string folder_;
};

}  // namespace testing_support::lap_courses
