// A race engineer reads a trend from a fine sweep: the sample's lap time against overall downforce from 90 % to
// 135 % in steps of 0.5 %, against the car's mass from 25 kg lighter to 25 kg heavier in steps of 1 kg, and against
// the front spring rate from 80 % to 120 % in steps of 1 %, has no reversal larger than the solver's tolerance and
// a second difference bounded by it. The tolerance is the lap time that the cornering speed tolerance stands for:
// the time each row would gain or lose were its speed one tolerance off (the sum over the rows of their time times
// the tolerance over their speed), about 0.02 s on the sample.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "LapCourses.h"
#include "foundation/ChannelIndex.h"
#include "foundation/Positions.h"
#include "suspension/Suspension.h"
#include "vehicle/Aero.h"
#include "vehicle/Chassis.h"

namespace {

namespace lc = testing_support::lap_courses;
namespace ch = velmora::ch;

/// One parameter swept: its name, unit and values, and what sets a value on the event (made from the event as it
/// was read, so that a value is set against the sample's own).
struct Sweep {
  std::string name;
  std::string unit;
  double first = 0, last = 0, step = 0;
  std::function<std::function<void(double)>(velmora::SimEvent&)> setter;
};

/// A sweep by its name (in test names and messages).
void PrintTo(const Sweep& sweep, std::ostream* os) { *os << sweep.name; }

std::vector<Sweep> Sweeps() {
  using velmora::ePosF;
  using velmora::ePosR;
  return {
      {"downforce", "%", 90, 135, 0.5,
       [](velmora::SimEvent& e) {
         const double base = e.AeroModule().DownforceModifier();
         return [&e, base](double v) { e.AeroModule().SetDownforceModifier(base * v / 100); };
       }},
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

class LapSweep : public ::testing::TestWithParam<Sweep> {};

// The sweep's laps all close; nowhere does the lap time turn back by more than the tolerance (the smaller of a
// step either side of a turn, where the trend goes the other way on each side) or its step change by more than it.
TEST_P(LapSweep, TheSampleLapTimeIsSmoothAgainstTheParameter) {
  const Sweep& sweep = GetParam();
  lc::SampleLaps laps;
  std::vector<double> values, times;
  double tolerance = 0;
  const std::function<void(double)> set = sweep.setter(laps.Event());
  const auto count = static_cast<int32_t>(std::lround((sweep.last - sweep.first) / sweep.step)) + 1;
  for (int32_t k = 0; k < count; ++k) {
    const double v = sweep.first + k * sweep.step;
    set(v);
    laps.Lay(lc::Course{lc::Course::Kind::kSample, 0}, 1000);
    velmora::LapResultsTable results;
    const lc::LapOutcome lap = laps.Drive(results);
    EXPECT_TRUE(lap.closed) << sweep.name << " " << v << " " << sweep.unit << ": " << lap.text;
    values.push_back(v);
    times.push_back(lap.closed ? lap.lapTime : std::nan(""));
    if (lap.closed && tolerance == 0)
      tolerance = lc::LapTimeTolerance(results, lap.segments, laps.Event().SSSCIterationTolerance());
  }
  double worstReversal = 0, worstSecond = 0;
  std::size_t reversalAt = 0, secondAt = 0;
  for (std::size_t i = 1; i + 1 < times.size(); ++i) {
    const double before = times[i] - times[i - 1], after = times[i + 1] - times[i];
    if (!std::isfinite(before) || !std::isfinite(after)) continue;  // a lap that did not close, failed above
    if (before * after < 0 && std::min(std::fabs(before), std::fabs(after)) > worstReversal) {
      worstReversal = std::min(std::fabs(before), std::fabs(after));
      reversalAt = i;
    }
    if (std::fabs(after - before) > worstSecond) {
      worstSecond = std::fabs(after - before);
      secondAt = i;
    }
  }
  const auto around = [&](std::size_t i) {
    char text[160];
    std::snprintf(text, sizeof text, "%s %g / %g / %g %s: %.4f / %.4f / %.4f s", sweep.name.c_str(), values[i - 1],
                  values[i], values[i + 1], sweep.unit.c_str(), times[i - 1], times[i], times[i + 1]);
    return std::string(text);
  };
  std::printf("%s: %zu laps, %.3f to %.3f s, tolerance %.4f s; largest reversal %.4f s (%s), second difference "
              "%.4f s (%s)\n",
              sweep.name.c_str(), times.size(), times.front(), times.back(), tolerance, worstReversal,
              reversalAt > 0 ? around(reversalAt).c_str() : "none", worstSecond,
              secondAt > 0 ? around(secondAt).c_str() : "none");
  EXPECT_LE(worstReversal, tolerance) << "s, at " << (reversalAt > 0 ? around(reversalAt) : "");
  EXPECT_LE(worstSecond, tolerance) << "s, at " << (secondAt > 0 ? around(secondAt) : "");
}

// What the lap solver's mend must reach, failing until then (a fine sweep still steps by more than the tolerance):
// kept off the suite with the prefix, and run by name (--gtest_also_run_disabled_tests).
INSTANTIATE_TEST_SUITE_P(DISABLED_Sample, LapSweep, ::testing::ValuesIn(Sweeps()),
                         [](const ::testing::TestParamInfo<Sweep>& info) { return info.param.name; });

}  // namespace
