// The steady-state sweep.
#include "control/SteadyStateSweep.h"

#include <cmath>
#include <exception>
#include <limits>
#include <string>

#include "event/SimEvent.h"
#include "external/RunEnvironment.h"
#include "foundation/ChannelIndex.h"
#include "foundation/EngineErrors.h"
#include "foundation/Positions.h"
#include "foundation/UnitsClasses.h"
#include "foundation/UnitsConverter.h"
#include "platform/Error.h"
#include "platform/Variant.h"
#include "solver/LapResults.h"
#include "solver/MCarZ.h"
#include "suspension/CDSusStrut.h"
#include "suspension/Suspension.h"
#include "track/Environment.h"

namespace velmora::SteadyStateSweep {

namespace {

// Sweeps speed, lateral or longitudinal acceleration over the event's range and solves the car's
// vertical state at each point. RunStateRange wraps Sweep and translates its errors; Sweep takes
// its step counts from RangeOf, sizes the results table, then fills one row per state. A state
// that cannot be balanced is marked and logged, and the sweep goes on. The data-good flag is set
// only when the loops finish.
constexpr const char* kSource = "StartMain.RunStateRange";
/// Turn and vertical radius of a state without curvature [m].
constexpr double kStraight = 30000.0;
/// Slack that keeps a maximum reached by whole steps inside the sweep [m/s or m/s²].
constexpr double kSlack = 0.0001;
/// Value of the segment-sense channel that marks a state the vertical model could not balance.
constexpr double kStateFailed = -1.0;

/// One swept range: from `min` in `step`s, `count` steps in all (0 for a variable not swept).
struct Range {
  double min = 0.0;
  double step = 1.0;
  // Counts the steps after `min`, so a swept range yields count + 1 states.
  int64_t count = 0;
};

/// The range of one variable as the sweep runs it; the event keeps its own values.
Range RangeOf(const char* name, double min, double max, double step, bool swept) {
  Range r;
  r.min = min;
  // A zero step would divide by zero below.
  r.step = step == 0.0 ? 1.0 : step;
  if (!swept) return r;  // the variable stays at its minimum
  // Only the swept variable is checked; the other two return above with a count of 0.
  if (!std::isfinite(min) || !std::isfinite(max) || !std::isfinite(r.step))
    platform::Raise(err::kDerivedTablesFailed, kSource, std::string("The ") + name + " range is not a number");
  const double span = max - min;
  // A span within the slack has no direction to check, so equal minimum and maximum pass with
  // either sign of step.
  if (std::fabs(span) > kSlack && (span > 0.0) != (r.step > 0.0))
    platform::Raise(err::kDerivedTablesFailed, kSource,
                    std::string("The ") + name + " step leads away from the maximum: give it the sign of maximum - minimum");
  // The slack follows the step's sign so that rounding cannot drop the last state. From 10 to 50
  // by 10 gives floor(40.0001 / 10) = 4 steps, hence five states; 50 to 10 by -10 also gives 4.
  const double steps = std::floor((span + (r.step > 0.0 ? kSlack : -kSlack)) / r.step);
  // Written as a negated comparison so that NaN fails too; it must precede the cast, which is
  // undefined for values outside the integer's range.
  if (!(steps < static_cast<double>(std::numeric_limits<int32_t>::max() - 1)))
    platform::Raise(err::kDerivedTablesFailed, kSource, std::string("The ") + name + " sweep has too many states");
  r.count = steps > 0.0 ? static_cast<int64_t>(steps) : 0;
  return r;
}

void Sweep(RunEnvironment& engine, SimEvent& event, platform::DoubleArray& results) {
  bku::CLog& log = engine.RunLog();
  const bool logging = !log.Filepath().empty();
  if (logging) log.AddEntry(std::string("into ") + kSource, bku::logDiagnostic);

  // Any value other than 0, 1 or 2 sweeps nothing and leaves a single state at the three minimums.
  const int32_t variable = event.RPVariable();
  const Range speed = RangeOf("speed", event.RPSpeedMin(), event.RPSpeedMax(), event.RPSpeedStep(), variable == 0);
  const Range lat = RangeOf("lateral acceleration", event.RPLatMin(), event.RPLatMax(), event.RPLatStep(), variable == 1);
  const Range lon =
      RangeOf("longitudinal acceleration", event.RPLongMin(), event.RPLongMax(), event.RPLongStep(), variable == 2);
  // At most one count is above zero, so the sum plus one is the number of passes through the
  // nested loops.
  const int64_t states64 = speed.count + lat.count + lon.count + 1;
  if (states64 >= std::numeric_limits<int32_t>::max())
    platform::Raise(err::kDerivedTablesFailed, kSource, "The sweep has too many states");
  const auto states = static_cast<int32_t>(states64);

  PrepareLapResults(results, states);
  StateRow row{};
  MCarZ::PrepareVirtualStruts(event);

  // The solver starts every state from the car's static ride heights, set-up cambers and strut lengths.
  MCarZ::VerticalStateInputs start;
  Suspension& suspension = event.SuspensionModule();
  for (int32_t i = ePosFL; i <= ePosRR; ++i) {
    const CDSusStrut& strut = suspension.Strut(i);
    start.rideHeight[i] = strut.RideHeightStatic();
    start.camber[i] = suspension.CamberSetup(i);
    start.strutLength[i] = strut.StrutLengthSetup();
  }
  start.headWind = event.EnvironmentModule().WindSpeed();
  start.gradient = event.RPAngleGrade();
  start.bank = event.RPAngleBank();
  const VerticalContext context = VerticalContext::FromEvent(engine, event);
  const UnitsConverter& units = engine.Units();

  for (int64_t j = 0; j <= speed.count; ++j) {
    const double v = speed.min + static_cast<double>(j) * speed.step;
    for (int64_t k = 0; k <= lat.count; ++k) {
      const double y = lat.min + static_cast<double>(k) * lat.step;
      for (int64_t i = 0; i <= lon.count; ++i) {
        const double x = lon.min + static_cast<double>(i) * lon.step;
        // Rows are numbered from 1. With only one index ever above zero, the sum is unique: the
        // fourth lateral step (k = 4) is state 5.
        const auto state = static_cast<int32_t>(j + k + i + 1);
        row.fill(0.0);  // nothing of the state before stays in the row
        row[ch::SP] = v;
        row[ch::SPW] = start.headWind;
        row[ch::AY] = y;
        row[ch::AX] = x;
        row[ch::AC] = 0.0;
        // A sweep has no track position or elapsed time, so the state number fills these three
        // channels and rises by one per row.
        row[ch::QSEG] = state;
        row[ch::LDIS] = state;
        row[ch::QTIS] = state;
        row[ch::QTI] = 1.0;
        // Radius from v² / y: 30 m/s at 10 m/s² gives 90 m, and a negative y gives a negative
        // radius. Zero y takes the straight-line value instead of dividing by zero.
        row[ch::TR_R] = y != 0.0 ? v * v / y : kStraight;
        row[ch::TR_B] = start.bank;
        row[ch::TR_G] = start.gradient;
        row[ch::TR_V] = kStraight;
        // A fresh copy, so each state starts from the static set-up and not from its neighbour's
        // values.
        MCarZ::VerticalStateInputs in = start;
        in.speed = v;
        in.ax = x;
        in.ay = y;
        // A failed state still gets its row below, so the table keeps one row per state; readers
        // must check the marker.
        if (!MCarZ::CalcVerticalState(context, in, row)) {
          row[ch::QSEN] = kStateFailed;
          if (logging)
            log.AddEntry("Could not complete calculations for state: Speed = " +
                             units.CExtStr(platform::Variant(v), eUCSpeed) +
                             ", Lat accel = " + units.CExtStr(platform::Variant(y), eUCAcceleration) +
                             ", Long acc = " + units.CExtStr(platform::Variant(x), eUCAcceleration),
                         bku::logException);
        }
        // Counts the states before this one, so five states report 0, 20, 40, 60 and 80, never
        // 100.
        engine.RaiseRunProgress(static_cast<double>(j + k + i) * 100.0 / states);
        Lap::CopyResultsRow(Lap::eCopyRowToTable, row, results, state);
        engine.CheckCancel();
      }
      engine.CheckCancel();
    }
    engine.CheckCancel();
  }
  // Reached only when no error or cancellation left the loops; states marked as failed do not
  // prevent it.
  engine.SetDataGood(true);
}

}  // namespace

void RunStateRange(RunEnvironment& engine, SimEvent& event, platform::DoubleArray& results) {
  try {
    Sweep(engine, event, results);
  } catch (const platform::Error& e) {
    // Cancellation keeps its own number so that callers can tell it from a failure. Other errors
    // are raised again under one number, keeping only their description.
    if (e.Number() == err::kRunCancelled) throw;
    platform::Raise(err::kDerivedTablesFailed, kSource, e.Description());
  } catch (const std::exception& e) {
    platform::Raise(err::kDerivedTablesFailed, kSource, e.what());
  }
}

}  // namespace velmora::SteadyStateSweep
