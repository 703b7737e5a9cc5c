// The lap at every resolution: the sample single-seater (with its energy system) on its own road course, on the
// Grand Prix course of 528 arcs and on the 20 courses made from a seed, a flying lap at every resolution from 1,000
// to 10,000 segments in steps of 100 and at 20,000. For each course it prints a table of the laps (whether each
// closed, with the error's text where not, the lap time, the CPU time, the time per segment, and whether the lap is
// one drive: its largest step in speed between two rows, the hardest braking a row where the braking met the
// forward curve asks with the hardest braking row of the lap beside it, and what that row asks beyond the braking
// row after it), then the resolutions that did not close and those that are not one drive, the
// convergence of the lap at 1,000 segments against 20,000 and the time per segment at 1,000, 2,000, 5,000 and
// 20,000 with the most and least over the sweep; the counters carry the same. A lap at 1,000 segments runs first,
// untimed, so that the first lap timed does not pay for the process's first touches of its memory, and the time per
// segment at the four resolutions is the least of three laps more at each (a lap of the sweep is timed once, and a
// busy machine can slow any one lap).
// One benchmark per course (`--benchmark_filter=ResolutionSweep/grand_prix`), one pass each; the whole sweep takes
// several minutes of CPU, about 100 laps a course.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "LapCourses.h"

namespace {

namespace lc = testing_support::lap_courses;

/// The resolutions in `list` (steps of 100 apart where they run on) written as ranges: "1400-1600, 2200".
std::string Ranges(const std::vector<int32_t>& list) {
  std::string out;
  for (std::size_t i = 0; i < list.size();) {
    std::size_t j = i;
    while (j + 1 < list.size() && list[j + 1] == list[j] + 100) ++j;
    if (!out.empty()) out += ", ";
    out += std::to_string(list[i]);
    if (j > i) out += "-" + std::to_string(list[j]);
    i = j + 1;
  }
  return out.empty() ? "none" : out;
}

/// The error's text cut to its first 90 characters.
std::string Short(const std::string& text) { return text.size() > 90 ? text.substr(0, 87) + "..." : text; }

void BM_ResolutionSweep(benchmark::State& state, const lc::Course course) {
  lc::SampleLaps laps;
  laps.Drive(course, 1000);
  std::vector<lc::LapOutcome> outcomes;
  for (auto _ : state) {
    outcomes.clear();
    for (const int32_t resolution : lc::SweepResolutions()) outcomes.push_back(laps.Drive(course, resolution));
  }
  std::printf("\n%s: the lap at every resolution\n", course.Name().c_str());
  std::printf("%10s %8s %6s %10s %10s %9s %10s %9s %7s %9s %7s %8s %7s  %s\n", "resolution", "segments", "closes", "lap [s]",
              "cpu [ms]", "us/seg", "states/seg", "jump", "row", "meeting", "row", "hardest", "beyond", "error");
  std::vector<int32_t> open, broken;
  double t1000 = 0, t20000 = 0, most = 0, least = 1e300;
  for (const lc::LapOutcome& o : outcomes) {
    const double us = 1000.0 * o.cpuMs / o.segments;
    const lc::LapContinuity& c = o.continuity;
    std::printf("%10d %8d %6s %10.3f %10.1f %9.2f %10.2f %9.3f %7d %9.1f %7d %8.1f %7.2f  %s\n", o.resolution,
                o.segments, o.closed ? "yes" : "no", o.lapTime, o.cpuMs, us, static_cast<double>(o.states) / o.segments,
                c.jump, c.jumpAt, c.meetingBraking, c.meetingAt, c.hardestBraking, c.overBraking,
                Short(o.text).c_str());
    if (!o.closed) open.push_back(o.resolution);
    if (o.closed && !c.OneDrive(laps.Event())) broken.push_back(o.resolution);
    if (o.closed) {
      most = std::max(most, us);
      least = std::min(least, us);
    }
    if (o.resolution == 1000) t1000 = o.lapTime;
    if (o.resolution == 20000) t20000 = o.lapTime;
  }
  // The least of three laps more at each of the four resolutions.
  std::map<int32_t, double> least4;
  for (const int32_t resolution : {1000, 2000, 5000, 20000}) {
    double best = 1e300;
    for (int32_t k = 0; k < 3; ++k) {
      const lc::LapOutcome o = laps.Drive(course, resolution);
      best = std::min(best, 1000.0 * o.cpuMs / o.segments);
    }
    least4[resolution] = best;
  }
  const double convergence = t1000 > 0 && t20000 > 0 ? 100.0 * (t1000 - t20000) / t20000 : NAN;
  std::printf("%s: %zu of %zu resolutions do not close: %s\n", course.Name().c_str(), open.size(), outcomes.size(),
              Ranges(open).c_str());
  std::printf("%s: %zu closed laps are not one drive: %s\n", course.Name().c_str(), broken.size(),
              Ranges(broken).c_str());
  std::printf("%s: lap at 1,000 %.3f s, at 20,000 %.3f s: %+.3f %%\n", course.Name().c_str(), t1000, t20000,
              convergence);
  std::printf("%s: us per segment at 1,000 %.2f, 2,000 %.2f, 5,000 %.2f, 20,000 %.2f (the least of three laps; "
              "%.2fx from the least to the most); the sweep's closed laps %.2f to %.2f (%.2fx)\n",
              course.Name().c_str(), least4[1000], least4[2000], least4[5000], least4[20000],
              std::max({least4[1000], least4[2000], least4[5000], least4[20000]}) /
                  std::min({least4[1000], least4[2000], least4[5000], least4[20000]}),
              least, most, least > 0 && most > 0 ? most / least : NAN);
  std::fflush(stdout);
  state.counters["open"] = static_cast<double>(open.size());
  state.counters["broken"] = static_cast<double>(broken.size());
  state.counters["convergence_pct"] = convergence;
  state.counters["us_per_segment_1000"] = least4[1000];
  state.counters["us_per_segment_2000"] = least4[2000];
  state.counters["us_per_segment_5000"] = least4[5000];
  state.counters["us_per_segment_20000"] = least4[20000];
  state.counters["per_segment_spread"] = least > 0 ? most / least : 0.0;
}

const bool kRegistered = [] {
  for (const lc::Course& course : lc::AllCourses())
    benchmark::RegisterBenchmark(("ResolutionSweep/" + course.Name()).c_str(), BM_ResolutionSweep, course)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
  return true;
}();

}  // namespace

BENCHMARK_MAIN();
