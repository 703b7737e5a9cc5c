// Every lap closes as one drive, at every resolution, and converges: the sample single-seater on its own road
// course, on the Grand Prix course and on the courses made from a seed. A course's test drives it at 1,000 and
// 20,000 segments and at eight resolutions drawn for it (from its own seed) from 1,100 to 10,000 in steps of 100:
// the whole sweep, every 100 from 1,000 to 10,000 for every course, costs some five seconds of CPU a course (two
// minutes for all) and is the benchmark's (bench/engine/LapResolutionBench.cpp); ten resolutions cost well under a
// second a course, and each course is a test of its own, run beside the others.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "GeneratedCircuits.h"
#include "LapCourses.h"

namespace {

namespace lc = testing_support::lap_courses;

/// Resolutions drawn for each course besides 1,000 and 20,000.
constexpr int32_t kDrawn = 8;

/// The resolutions a course is driven at: 1,000, 20,000 and kDrawn others from 1,100 to 10,000 in steps of 100,
/// drawn from a seed of the course's own (the same every run).
std::vector<int32_t> CourseResolutions(const lc::Course& course) {
  testing_support::generated_circuits::CourseRandom rnd(0xA11CE000ull + static_cast<uint64_t>(course.kind) * 1000 +
                                                        static_cast<uint64_t>(course.seed));
  std::vector<int32_t> grid;
  for (int32_t n = 1100; n <= 10000; n += 100) grid.push_back(n);
  std::vector<int32_t> out{1000, 20000};
  for (int32_t k = 0; k < kDrawn; ++k) {
    const auto i = static_cast<std::size_t>(rnd.Pick(static_cast<int32_t>(grid.size())));
    out.push_back(grid[i]);
    grid.erase(grid.begin() + static_cast<std::ptrdiff_t>(i));
  }
  std::sort(out.begin(), out.end());
  return out;
}

class LapResolutionSweep : public ::testing::TestWithParam<lc::Course> {};

// At each resolution the lap raises nothing (a pass that alternates without closing is stopped with an error) and is
// one drive: no step in speed between two rows beyond two cornering speed tolerances, and no row where the braking
// met the forward curve braking half as hard again as the hardest braking row of the lap (a braking zone left out:
// the car goes from a straight's speed to a hairpin's in one segment, and the lap is timed seconds short). The lap at 1,000
// segments is within 0.3 % of the lap at 20,000.
TEST_P(LapResolutionSweep, TheLapClosesAsOneDriveAtEveryResolutionAndConverges) {
  const lc::Course& course = GetParam();
  lc::SampleLaps laps;
  double coarse = 0, fine = 0;
  for (const int32_t resolution : CourseResolutions(course)) {
    SCOPED_TRACE(course.Name() + " at " + std::to_string(resolution));
    const lc::LapOutcome lap = laps.Drive(course, resolution);
    EXPECT_TRUE(lap.closed) << lap.text;
    if (!lap.closed) continue;
    const lc::LapContinuity& c = lap.continuity;
    EXPECT_TRUE(c.OneDrive(laps.Event()))
        << "largest step " << c.jump << " m/s after row " << c.jumpAt << "; row " << c.meetingAt << " brakes from "
        << c.meetingEntry << " to " << c.meetingExit << " m/s at " << c.meetingBraking
        << " m/s2, the hardest braking row at " << c.hardestBraking << " m/s2";
    if (resolution == 1000) coarse = lap.lapTime;
    if (resolution == 20000) fine = lap.lapTime;
  }
  if (coarse > 0 && fine > 0) {
    EXPECT_NEAR(coarse, fine, 0.003 * fine) << "s at 1,000 against 20,000 segments";
  }
}

/// The courses made from a seed whose laps do not yet close as one drive and converge at the resolutions drawn for
/// them: what the lap solver's mend must reach, failing until then. None at present: every course closes as one
/// drive and converges.
bool StillOpen(const lc::Course&) { return false; }

std::vector<lc::Course> Courses(bool open) {
  std::vector<lc::Course> out;
  for (const lc::Course& course : lc::AllCourses())
    if (StillOpen(course) == open) out.push_back(course);
  return out;
}

INSTANTIATE_TEST_SUITE_P(Courses, LapResolutionSweep, ::testing::ValuesIn(Courses(false)),
                         [](const ::testing::TestParamInfo<lc::Course>& info) { return info.param.Name(); });
// Kept off the suite with the prefix until they pass, and run by name (--gtest_also_run_disabled_tests).
INSTANTIATE_TEST_SUITE_P(DISABLED_Open, LapResolutionSweep, ::testing::ValuesIn(Courses(true)),
                         [](const ::testing::TestParamInfo<lc::Course>& info) { return info.param.Name(); });

}  // namespace
