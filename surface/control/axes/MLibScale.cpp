// Axis scale rounding.
#include "control/axes/MLibScale.h"

#include <cmath>

#include "gridding/MLibMaths.h"
#include "platform/Error.h"
#include "platform/Numbers.h"

namespace bksurface {

namespace {

// Rounds axis limits outwards to whole multiples of an interval and, on request, searches for the
// interval too. GetIntervalIndices expresses the limits as interval counts from zero, and
// SafeProduct turns those counts back into limits. AutoRangeAndInterval first widens a flat range,
// then tries growing steps through GetIntervalIndices until few enough intervals remain, and last
// adjusts the ends. No state is kept between calls.
double Sign(double v) { return v > 0.0 ? 1.0 : (v < 0.0 ? -1.0 : 0.0); }

// index * interval, or +-the largest double where the product would overflow.
double SafeProduct(double interval, double index) {
  if (MLibMaths::IsMultiplicationSafe(interval, index)) return index * interval;
  return Sign(index) * Sign(interval) * MLibMaths::kLargestDouble;
}

}  // namespace

void MLibScale::GetIntervalIndices(double min, double max, double interval, double& lowIndex, double& highIndex) {
  const double q = min / interval;
  double low = std::trunc(q);
  // Truncation moves towards zero, so a negative minimum needs one step more: -2.1 at interval 2
  // gives -1, then -2. An exact -2 also lands on -2 here, and the tolerance test below brings it
  // back to -1.
  if (min < 0.0) low -= 1.0;
  if (std::fabs(low + 1.0 - q) < kIndexTolerance) low += 1.0;

  const double r = max / interval;
  double high = std::trunc(r + 1.0);
  // Below -1 the sum r + 1 is negative and truncates upwards, one too high: -1.5 gives 0,
  // corrected to -1.
  if (r < -1.0) high -= 1.0;
  if (std::fabs(r + 1.0 - high) < kIndexTolerance) high -= 1.0;

  lowIndex = low;
  highIndex = high;
}

void MLibScale::AutoRange(double min, double max, double interval, double& rangeMin, double& rangeMax) {
  double low = 0.0, high = 0.0;
  GetIntervalIndices(min, max, interval, low, high);
  rangeMin = SafeProduct(interval, low);
  rangeMax = SafeProduct(interval, high);
}

void MLibScale::WidenDegenerateRange(double& min, double& max) {
  // The second test makes equal limits widen whatever the epsilon is.
  if (std::fabs(max - min) >= MLibMaths::RelativeEpsilon(max) && max != min) return;
  // Half of one tenth of the value's leading power of ten: 500 gives e = 1 and h = 5, so 495 to
  // 505. Zero has no logarithm and takes e = -1.
  const double e = max == 0.0 ? -1.0 : std::trunc(std::log10(std::fabs(max))) - 1.0;
  const double h = std::pow(10.0, e) / 2.0;
  if (MLibMaths::kLargestDouble - h > max) {
    max += h;
    min -= h;
  } else {
    // Adding h would pass the largest double, so the whole width goes below the value.
    min -= 2.0 * h;
  }
}

void MLibScale::AutoRangeAndInterval(double min, double max, int32_t intervalCount, bool keepRange, bool addMargin,
                                     double& rangeMin, double& rangeMax, double& interval) {
  if (intervalCount < 1 || !std::isfinite(min) || !std::isfinite(max))
    platform::Raise(platform::err::kInvalidProcedureCall, "bkSurface.MLibScale");
  WidenDegenerateRange(min, max);
  const double n = intervalCount;
  const double tolerance = (max - min) * 0.001;
  const double raw = (max - min) / n;

  double e = MLibMaths::Ceiling(raw) == 0.0 ? 1.0 : std::trunc(std::log10(raw));
  // A negative logarithm truncates upwards, which could start the search above raw. For -0.001 to
  // 0.04 in 5, raw is 0.0082 and e goes from -2 to -3; 0.008 still needs 6 intervals, so 0.01 is
  // taken.
  if (raw < 1.0) e -= 1.0;

  // The candidates: the nine mantissas at 10^e, then 4 to 30 at each higher power of ten (1, 2
  // and 3 there repeat 10, 20 and 30 of the power below); a range on one side of 0 fits one
  // interval once the candidate passes its far end. A range around 0 holds two intervals of any
  // candidate not below its span (zero is a multiple of every one), so with one interval asked for
  // the search ends at the first such candidate with two.
  double low = 0.0, high = 0.0, step = 0.0;
  int32_t k = 0;
  for (;;) {
    const double power = std::pow(10.0, e);
    const double mantissa = kIntervalMantissas[k];
    step = std::isfinite(power) && MLibMaths::IsMultiplicationSafe(power, mantissa)
               ? power * mantissa
               : Sign(power) * MLibMaths::kLargestDouble;
    GetIntervalIndices(min, max, step, low, high);
    const double count = platform::RoundHalfEven(high - low);
    if (count <= n || (min < 0.0 && max > 0.0 && step >= max - min)) break;
    if (++k == 9) {
      k = 3;
      e += 1.0;
    }
  }

  double lo = SafeProduct(step, low);
  double hi = SafeProduct(step, high);
  if (!keepRange) {
    const double spare = n - platform::RoundHalfEven(high - low);
    // Half-even rounding places an odd spare interval: -4 to 12 in 5 takes step 4 with one spare,
    // 0.5 rounds to 0, and the range grows only above, to 16.
    const double s = platform::RoundHalfEven(spare / 2.0);
    lo -= s * step;
    hi = n * step + lo;
  }
  // With step 4, data from -4 to 16 touches both ends and gets -8 to 20, so the margin can exceed
  // intervalCount.
  if (addMargin) {
    if (std::fabs(lo - min) < tolerance) lo -= step;
    if (std::fabs(hi - max) < tolerance) hi += step;
  }
  // The index tolerance can place an end just inside the data; the data limit then replaces it,
  // and that end is no longer an exact multiple of the step.
  if (lo > min) lo = min;
  if (hi < max) hi = max;
  rangeMin = lo;
  rangeMax = hi;
  interval = step;
}

void MLibScale::RunSelfTest(int16_t index, int16_t& counter, platform::StringArray& names,
                            platform::StringArray& results, platform::StringArray& messages) {
  using Test = bool (*)(std::string&);
  const Test tests[2] = {&SelfTest_AutoRange, &SelfTest_AutoRangeAndInterval};
  counter = index;
  for (int i = 0; i < 2; ++i) {
    if (i > 0) ++counter;
    MLibMaths::FileSelfTestCase(tests[i], counter, names, results, messages);
  }
}

bool MLibScale::SelfTest_AutoRange(std::string& name) {
  name = "MLibScale.SelfTest_AutoRange";
  struct Case {
    double min, max, interval, rangeMin, rangeMax;
  };
  static constexpr Case cases[] = {
      {0, 10, 2, 0, 10},    {0.9, 10, 2, 0, 10},   {-2, 10, 2, -2, 10},      {-2.1, 10, 2, -4, 10},
      {-2, 10, 3, -3, 12},  {-3, 12, 3, -3, 12},   {-2, 9, 2.1, -2.1, 10.5},
  };
  for (const Case& c : cases) {
    double lo = 0.0, hi = 0.0;
    AutoRange(c.min, c.max, c.interval, lo, hi);
    // The comparison is exact, so a change in the order of the arithmetic can fail a case through
    // rounding alone.
    if (lo != c.rangeMin || hi != c.rangeMax) return false;
  }
  return true;
}

bool MLibScale::SelfTest_AutoRangeAndInterval(std::string& name) {
  name = "MLibScale.SelfTest_AutoRangeAndInterval";
  struct Case {
    double min, max;
    int32_t n;
    bool keepRange, addMargin;
    double rangeMin, rangeMax, interval;
  };
  // The last two rows differ only in keepRange: the same data ends at 16 when padded and at 12
  // when kept.
  static constexpr Case cases[] = {
      {0, 10, 5, false, false, 0, 10, 2},
      {0.1, 9.9, 5, false, false, 0, 10, 2},
      {-0.1, 3.9, 5, false, false, -1, 4, 1},
      {-0.1, 7, 5, false, false, -2, 8, 2},
      {-0.1, 10.1, 5, false, false, -3, 12, 3},
      {-1, 15, 5, false, false, -4, 16, 4},
      {-1, 20, 5, false, false, -5, 20, 5},
      {-1, 31, 5, false, false, -8, 32, 8},
      {-1, 40, 5, false, false, -10, 40, 10},
      {-1, 70, 5, false, false, -20, 80, 20},
      {-1.14, 1.36, 3, false, false, -2, 4, 2},
      {1.9, 2.8, 1, false, false, 0, 3, 3},
      {1.9, 3.8, 1, false, false, 0, 4, 4},
      {-100, 4000, 5, false, false, -1000, 4000, 1000},
      {100, 4200, 5, false, false, 0, 5000, 1000},
      {-0.001, 0.04, 5, false, false, -0.01, 0.04, 0.01},
      {-4, 16, 5, false, true, -8, 20, 4},
      {-4, 12, 5, false, false, -4, 16, 4},
      {-4, 12, 5, true, false, -4, 12, 4},
  };
  for (const Case& c : cases) {
    double lo = 0.0, hi = 0.0, interval = 0.0;
    AutoRangeAndInterval(c.min, c.max, c.n, c.keepRange, c.addMargin, lo, hi, interval);
    if (lo != c.rangeMin || hi != c.rangeMax || interval != c.interval) return false;
  }
  return true;
}

}  // namespace bksurface
