// MLibScale: the rounding rules of the axis scales. An axis range follows its data rounded outwards
// to whole intervals, and an interval is chosen from the mantissas 1, 2, 3, 4, 5, 8, 10, 20, 30
// times a power of ten so that the range holds at most the asked-for number of intervals.
#pragma once

#include <cstdint>
#include <string>

#include "platform/SafeArray.h"

namespace bksurface {

class MLibScale {
public:
  MLibScale() = delete;

  /// The interval mantissas, tried in this order at each power of ten.
  static constexpr double kIntervalMantissas[9] = {1, 2, 3, 4, 5, 8, 10, 20, 30};
  /// A quotient this close to a whole number counts as that number.
  static constexpr double kIndexTolerance = 1.192092896e-07;

  /// Min and Max rounded outwards to multiples of Interval (Interval > 0); a product that would
  /// overflow gives +-the largest double.
  static void AutoRange(double min, double max, double interval, double& rangeMin, double& rangeMax);
  /// A rounded interval and range for at most intervalCount intervals over the (widened) data.
  /// keepRange false pads the range to exactly intervalCount intervals, split below and above;
  /// addMargin adds an interval at an end closer than a thousandth of the range to the data.
  /// When the nine mantissas of the first power of ten all give too many intervals the search goes
  /// on at the next powers of ten, so every finite range gets an interval, also for one interval;
  /// one interval over a range around 0 (such as -628.19 ... 147.58), which no interval gives,
  /// becomes two intervals of the first candidate not below the span.
  /// Error 5 (source "bkSurface.MLibScale") for a count below 1 or limits that are not finite.
  static void AutoRangeAndInterval(double min, double max, int32_t intervalCount, bool keepRange, bool addMargin,
                                   double& rangeMin, double& rangeMax, double& interval);
  /// Widens a zero or nearly zero range around its value: 5 ... 5 becomes 4.95 ... 5.05.
  static void WidenDegenerateRange(double& min, double& max);
  /// floor(min / interval) and ceiling(max / interval), a quotient within kIndexTolerance of a
  /// whole number counting as that number.
  static void GetIntervalIndices(double min, double max, double interval, double& lowIndex, double& highIndex);

  /// Runs both self-tests into entries index and index + 1 of the tables; counter ends at the last.
  /// An error inside a test is written as its message with the result "False".
  static void RunSelfTest(int16_t index, int16_t& counter, platform::StringArray& names, platform::StringArray& results,
                          platform::StringArray& messages);
  /// The self-tests: each writes its name and answers whether every case gave exactly the expected values.
  static bool SelfTest_AutoRange(std::string& name);
  static bool SelfTest_AutoRangeAndInterval(std::string& name);
};

}  // namespace bksurface
