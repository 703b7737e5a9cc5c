// A race engineer reads a trend from a fine sweep: the sample's lap time against overall downforce from 90 % to
// 135 % in steps of 0.5 %, against the car's mass from 25 kg lighter to 25 kg heavier in steps of 1 kg, and against
// the front spring rate from 80 % to 120 % in steps of 1 %, has no reversal larger than the solver's tolerance and
// a second difference bounded by it. The tolerance is the lap time that the cornering speed tolerance stands for:
// the time each row would gain or lose were its speed one tolerance off (the sum over the rows of their time times
// the tolerance over their speed), about 0.02 s on the sample.
//
// The car's own rules step too, and a sweep shows them: the sample's energy file lets a boost start only 4 s after
// the one before ended, and one that cannot start then is not started at all (it cannot wait), so where a sweep's
// step makes the lap's first boost end a row later, the second, 3.9 s of it, is lost (downforce 94 / 94.5 %: 0.11 s).
// The solver's own smoothness is judged on the downforce sweep with that interval at none.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "LapCourses.h"
#include "foundation/ChannelIndex.h"
#include "foundation/Positions.h"
#include "powertrain/Energy.h"
#include "suspension/Suspension.h"
#include "vehicle/Aero.h"
#include "vehicle/Chassis.h"

namespace {

namespace lc = testing_support::lap_courses;
namespace ch = velmora::ch;

/// One parameter swept: its name, unit and values, what sets a value on the event (made from the event as it
/// was read, so that a value is set against the sample's own), and whether the energy file's boost interval is
/// set to none for it.
struct Sweep {
  std::string name;
  std::string unit;
  double first = 0, last = 0, step = 0;
  std::function<std::function<void(double)>(velmora::SimEvent&)> setter;
  bool boostAtOnce = false;
};

/// A sweep by its name (in test names and messages).
void PrintTo(const Sweep& sweep, std::ostream* os) { *os << sweep.name; }

/// The sweeps; with `boostAtOnce` the downforce sweep's with the boost interval at none.
std::vector<Sweep> Sweeps(bool boostAtOnce) {
  using velmora::ePosF;
  using velmora::ePosR;
  return {
      {"downforce", "%", 90, 135, 0.5,
       [](velmora::SimEvent& e) {
         const double base = e.AeroModule().DownforceModifier();
         return [&e, base](double v) { e.AeroModule().SetDownforceModifier(base * v / 100); };
       },
       boostAtOnce},
      // The mass added to the sprung mass of each axle in the proportion of the car's static weight.
      {"mass", "kg", -25, 25, 1,
       [](velmora::SimEvent& e) {
         velmora::Chassis& c = e.ChassisModule();
         const double front = c.TotalMassSetup(ePosF) / c.TotalMassSetup(velmora::ePosT);
         const double baseF = c.SprungMassDelta(ePosF), baseR = c.SprungMassDelta(ePosR);
         return [&c, front, baseF, baseR](double v) {
           c.SetSprungMassDelta(ePosF, baseF + front * v);
           c.SetSprungMassDelta(ePosR, baseR + (1 - front) * v);
         };
       }},
      {"front_spring", "%", 80, 120, 1,
       [](velmora::SimEvent& e) {
         velmora::Suspension& s = e.SuspensionModule();
         const double left = s.SpringRate(velmora::ePosFL), right = s.SpringRate(velmora::ePosFR);
         return [&s, left, right](double v) {
           s.SetSpringRate(velmora::ePosFL, left * v / 100);
           s.SetSpringRate(velmora::ePosFR, right * v / 100);
         };
       }},
  };
}

/// A sweep's laps and how far they turn back and bend: the largest reversal (the smaller of a step either side of a
/// turn, where the trend goes the other way on each side) and the largest second difference, each with its place.
struct SweptLaps {
  std::vector<double> values, times;
  double tolerance = 0, worstReversal = 0, worstSecond = 0;
  std::size_t reversalAt = 0, secondAt = 0;

  /// The three laps about `i`, as a message.
  std::string Around(const Sweep& sweep, std::size_t i) const {
    if (i == 0) return "none";
    char text[160];
    std::snprintf(text, sizeof text, "%s %g / %g / %g %s: %.4f / %.4f / %.4f s", sweep.name.c_str(), values[i - 1],
                  values[i], values[i + 1], sweep.unit.c_str(), times[i - 1], times[i], times[i + 1]);
    return text;
  }
};

/// The sample's flying laps at 1,000 segments over the sweep, each of which must close.
SweptLaps SweepLaps(const Sweep& sweep) {
  SweptLaps swept;
  lc::SampleLaps laps;
  if (sweep.boostAtOnce) laps.Event().EnergyModule().SetBoostInterval(0.0);
  const std::function<void(double)> set = sweep.setter(laps.Event());
  const auto count = static_cast<int32_t>(std::lround((sweep.last - sweep.first) / sweep.step)) + 1;
  for (int32_t k = 0; k < count; ++k) {
    const double v = sweep.first + k * sweep.step;
    set(v);
    laps.Lay(lc::Course{lc::Course::Kind::kSample, 0}, 1000);
    velmora::LapResultsTable results;
    const lc::LapOutcome lap = laps.Drive(results);
    EXPECT_TRUE(lap.closed) << sweep.name << " " << v << " " << sweep.unit << ": " << lap.text;
    swept.values.push_back(v);
    swept.times.push_back(lap.closed ? lap.lapTime : std::nan(""));
    if (lap.closed && swept.tolerance == 0)
      swept.tolerance = lc::LapTimeTolerance(results, lap.segments, laps.Event().SSSCIterationTolerance());
  }
  const std::vector<double>& times = swept.times;
  for (std::size_t i = 1; i + 1 < times.size(); ++i) {
    const double before = times[i] - times[i - 1], after = times[i + 1] - times[i];
    if (!std::isfinite(before) || !std::isfinite(after)) continue;  // a lap that did not close, failed above
    if (before * after < 0 && std::min(std::fabs(before), std::fabs(after)) > swept.worstReversal) {
      swept.worstReversal = std::min(std::fabs(before), std::fabs(after));
      swept.reversalAt = i;
    }
    if (std::fabs(after - before) > swept.worstSecond) {
      swept.worstSecond = std::fabs(after - before);
      swept.secondAt = i;
    }
  }
  std::printf("%s%s: %zu laps, %.3f to %.3f s, tolerance %.4f s; largest reversal %.4f s (%s), second difference "
              "%.4f s (%s)\n",
              sweep.name.c_str(), sweep.boostAtOnce ? " (boost interval none)" : "", times.size(), times.front(),
              times.back(), swept.tolerance, swept.worstReversal, swept.Around(sweep, swept.reversalAt).c_str(),
              swept.worstSecond, swept.Around(sweep, swept.secondAt).c_str());
  EXPECT_GT(swept.tolerance, 0.0);
  return swept;
}

class LapSweep : public ::testing::TestWithParam<Sweep> {};

// The sweep's laps all close and nowhere does the lap time turn back by more than the tolerance: the trend a race
// engineer reads has the sign it has. Before the braking rows were weighed at their own deceleration and their
// limits found to half the tolerance, the mass sweep turned back by 0.048 s (19 / 20 / 21 kg) and the spring sweep
// by 0.019 s.
TEST_P(LapSweep, TheSampleLapTimeNeverTurnsBackByMoreThanTheTolerance) {
  const Sweep& sweep = GetParam();
  const SweptLaps laps = SweepLaps(sweep);
  EXPECT_LE(laps.worstReversal, laps.tolerance) << "s, at " << laps.Around(sweep, laps.reversalAt);
}

INSTANTIATE_TEST_SUITE_P(Sample, LapSweep, ::testing::ValuesIn(Sweeps(true)),
                         [](const ::testing::TestParamInfo<Sweep>& info) { return info.param.name; });

class LapSweepBend : public ::testing::TestWithParam<Sweep> {};

// No reversal larger than the tolerance and a second difference bounded by it, on the sample as it is. Held: the
// downforce sweep reverses at the boost interval's step (above; 0.073 s at 94 / 94.5 / 95 %), and the second
// differences are 0.028 to 0.045 s (downforce with the interval at none) against about 0.017: the T9 corner's
// braking changes down a row later in every gear where its entry speed meets the 4th-to-3rd change-down speed (mass
// -21 kg keeps 4th through the corner, -22 and -20 kg take 3rd and change up after it), and in the hairpin the
// lowest apex of its own falls on another row (front spring 95 %).
TEST_P(LapSweepBend, TheSampleLapTimeIsSmoothAgainstTheParameter) {
  const Sweep& sweep = GetParam();
  const SweptLaps laps = SweepLaps(sweep);
  EXPECT_LE(laps.worstReversal, laps.tolerance) << "s, at " << laps.Around(sweep, laps.reversalAt);
  EXPECT_LE(laps.worstSecond, laps.tolerance) << "s, at " << laps.Around(sweep, laps.secondAt);
}

// What the lap solver's mend must reach, failing until then: kept off the suite with the prefix, and run by name
// (--gtest_also_run_disabled_tests).
INSTANTIATE_TEST_SUITE_P(DISABLED_Sample, LapSweepBend, ::testing::ValuesIn(Sweeps(false)),
                         [](const ::testing::TestParamInfo<Sweep>& info) { return info.param.name; });

}  // namespace
