// Each shortcut of the lap solver turned off in turn against the lap with all of them on, on the sample's road
// course and the Grand Prix course at 1,000 and 5,000 segments: the shortcuts that find what their full search
// finds give the same lap bit for bit in every channel of every row, the trials seeded from the last state found,
// the apexes of their own that take the limit found above them on their run, the held braking searches that
// start from the limit found a few rows away, the slowing trial states settled by secant steps and the trials of
// speeds the car slows at started from the best such state's deceleration give the lap time within what the
// cornering speed tolerance stands for, and a shortcut met on these laps saves states or axle trials on one of them
// at least (a switch that reaches nothing would pass the comparison alone).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>

#include "LapCourses.h"
#include "foundation/ChannelIndex.h"

namespace {

namespace lc = testing_support::lap_courses;
namespace ch = velmora::ch;

/// How a lap with a shortcut off agrees with the lap with all on.
enum class Agreement {
  kBitForBit,       ///< every channel of every row
  kLapTimeWithinTolerance,  ///< the lap time within the time the cornering speed tolerance stands for
};

/// One shortcut: its name, its switch, how the laps agree, and whether a row of these laps meets it.
struct Shortcut {
  const char* name;
  bool velmora::LapShortcuts::*on;
  Agreement agreement;
  bool metOnTheseLaps;
};

void PrintTo(const Shortcut& s, std::ostream* os) { *os << s.name; }

// The braking rows' entry checks (`entryRefusalEarly`, `entryLimitGuessed`, `entryRefusalTried`) are not met on
// these laps: every braking row's state is weighed at the deceleration its forces give (a held state settles at its
// own), so it stands for its row and the start-speed bisection is not asked for. Their own tests (the braking rows'
// entry checks in the cornering tests) show them finding the full bisection's answer.
const Shortcut kShortcuts[] = {
    {"entryRefusalEarly", &velmora::LapShortcuts::entryRefusalEarly, Agreement::kBitForBit, false},
    {"entryLimitGuessed", &velmora::LapShortcuts::entryLimitGuessed, Agreement::kBitForBit, false},
    {"entryRefusalTried", &velmora::LapShortcuts::entryRefusalTried, Agreement::kBitForBit, false},
    {"cornerTrialsKept", &velmora::LapShortcuts::cornerTrialsKept, Agreement::kBitForBit, true},
    {"axleSearchesNear", &velmora::LapShortcuts::axleSearchesNear, Agreement::kBitForBit, true},
    {"balancesKept", &velmora::LapShortcuts::balancesKept, Agreement::kBitForBit, true},
    {"repeatsWritten", &velmora::LapShortcuts::repeatsWritten, Agreement::kBitForBit, true},
    {"trialStatesReused", &velmora::LapShortcuts::trialStatesReused, Agreement::kBitForBit, true},
    {"cornerTrialsSeeded", &velmora::LapShortcuts::cornerTrialsSeeded, Agreement::kLapTimeWithinTolerance, true},
    {"ownApexLimitsTaken", &velmora::LapShortcuts::ownApexLimitsTaken, Agreement::kLapTimeWithinTolerance, true},
    {"heldLimitsGuessed", &velmora::LapShortcuts::heldLimitsGuessed, Agreement::kLapTimeWithinTolerance, true},
    {"slowingSecantSteps", &velmora::LapShortcuts::slowingSecantSteps, Agreement::kLapTimeWithinTolerance, true},
    {"slowingTrialsFromBest", &velmora::LapShortcuts::slowingTrialsFromBest, Agreement::kLapTimeWithinTolerance,
     true},
};

/// What a lap cost: its states and the axle trials of their planar balances.
struct Work {
  int64_t states = 0;
  int64_t axleTrials = 0;
};

class LapShortcuts : public testing::TestWithParam<Shortcut> {
protected:
  static void SetUpTestSuite() { laps_ = std::make_unique<lc::SampleLaps>(); }
  static void TearDownTestSuite() { laps_.reset(); }
  /// A flying lap on the track as it is laid, taking the shortcuts given; it must close.
  static Work Drive(velmora::LapResultsTable& results, const velmora::LapShortcuts& shortcuts) {
    std::unique_ptr<lc::LapModels> models;
    const lc::LapOutcome out = laps_->Drive(results, &models, shortcuts);
    EXPECT_TRUE(out.closed) << out.error << ": " << out.text;
    return {models->Context().counters.states, models->Context().counters.axleTrials};
  }
  static std::unique_ptr<lc::SampleLaps> laps_;
};

std::unique_ptr<lc::SampleLaps> LapShortcuts::laps_;

TEST_P(LapShortcuts, TheLapWithAShortcutOffIsTheLapWithAllOn) {
  const Shortcut& shortcut = GetParam();
  velmora::LapShortcuts off;
  off.*shortcut.on = false;
  int32_t savedOn = 0;
  for (const lc::Course course : {lc::Course{lc::Course::Kind::kSample, 0}, lc::Course{lc::Course::Kind::kGrandPrix, 0}}) {
    for (const int32_t segments : {1000, 5000}) {
      SCOPED_TRACE(course.Name() + " at " + std::to_string(segments) + " segments");
      laps_->Lay(course, segments);
      const int32_t n = laps_->Track().SegmentCount();
      velmora::LapResultsTable all, without;
      const Work allWork = Drive(all, {});
      const Work withoutWork = Drive(without, off);
      if (HasFailure()) return;
      if (shortcut.agreement == Agreement::kBitForBit) {
        int32_t differ = 0;
        std::string where;
        for (int32_t s = 1; s <= n; ++s)
          for (int32_t k = 1; k <= ch::kCount; ++k) {
            const double a = all(k, s), b = without(k, s);
            if (std::memcmp(&a, &b, sizeof a) != 0 && ++differ <= 5)
              where += " row " + std::to_string(s) + " channel " + std::to_string(k) + ": " + std::to_string(a) +
                       " / " + std::to_string(b);
          }
        EXPECT_EQ(differ, 0) << where;
      } else {
        const double tolerance = lc::LapTimeTolerance(all, n, laps_->Event().SSSCIterationTolerance());
        ASSERT_GT(tolerance, 0);
        EXPECT_NEAR(without(ch::QTIS, n), all(ch::QTIS, n), tolerance);
      }
      savedOn += allWork.states < withoutWork.states || allWork.axleTrials < withoutWork.axleTrials;
    }
  }
  if (shortcut.metOnTheseLaps) {
    EXPECT_GT(savedOn, 0) << "the shortcut saves states or axle trials on a lap";
  }
}

INSTANTIATE_TEST_SUITE_P(EachOffInTurn, LapShortcuts, testing::ValuesIn(kShortcuts),
                         [](const testing::TestParamInfo<Shortcut>& info) { return std::string(info.param.name); });

}  // namespace
